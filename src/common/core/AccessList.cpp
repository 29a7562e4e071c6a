#include "AccessList.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <map>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

constexpr char Attribute[] = "system.posix_acl_access";
constexpr char DefaultAttribute[] = "system.posix_acl_default";
// The stored form: a version, then entries of a tag, permissions and an id,
// sorted by tag and then id.
constexpr quint32 Version = 2;
constexpr int HeaderSize = 4;
constexpr int EntrySize = 8;
constexpr quint16 UserObject = 0x01;
constexpr quint16 User = 0x02;
constexpr quint16 GroupObject = 0x04;
constexpr quint16 Group = 0x08;
constexpr quint16 Mask = 0x10;
constexpr quint16 Other = 0x20;
// The id of entries that name nobody.
constexpr quint32 NoId = 0xffffffff;
// Far beyond what any file system keeps in one list.
constexpr ssize_t MaxSize = 1 << 16;

#ifdef Q_OS_LINUX
QByteArray procPath(int handle)
{
    return "/proc/self/fd/" + QByteArray::number(handle);
}

// fgetxattr(), and through /proc for a handle that only finds its file.
ssize_t readList(int handle, const char *attribute, char *data, size_t size)
{
    const ssize_t length = ::fgetxattr(handle, attribute, data, size);
    if (length >= 0 || errno != EBADF)
        return length;
    return ::getxattr(procPath(handle).constData(), attribute, data, size);
}
#endif

QByteArray read(int handle, const char *attribute)
{
#ifdef Q_OS_LINUX
    // The size first; a list that grows meanwhile is asked for again.
    for (int tries = 0; handle >= 0 && tries < 4; ++tries) {
        const ssize_t size = readList(handle, attribute, nullptr, 0);
        if (size <= 0 || size > MaxSize)
            return QByteArray();
        QByteArray list(int(size), '\0');
        const ssize_t length = readList(handle, attribute, list.data(), size_t(size));
        if (length >= 0) {
            list.truncate(int(length));
            return list;
        }
        if (errno != ERANGE)
            return QByteArray();
    }
#else
    Q_UNUSED(handle)
    Q_UNUSED(attribute)
#endif
    return QByteArray();
}

// A list's entries as they are stored; nothing where it is not a list.
struct Entry
{
    quint16 tag = 0;
    quint16 rights = 0;
    quint32 id = NoId;
};

std::optional<std::vector<Entry>> entriesOf(const QByteArray &list)
{
    if (list.size() < HeaderSize || (list.size() - HeaderSize) % EntrySize != 0 ||
        qFromLittleEndian<quint32>(list.constData()) != Version)
        return std::nullopt;
    std::vector<Entry> entries;
    for (int at = HeaderSize; at < list.size(); at += EntrySize) {
        const char *entry = list.constData() + at;
        entries.push_back(Entry{qFromLittleEndian<quint16>(entry),
                                quint16(qFromLittleEndian<quint16>(entry + 2) & 07),
                                qFromLittleEndian<quint32>(entry + 4)});
    }
    return entries;
}

QByteArray listOf(const std::vector<Entry> &entries)
{
    QByteArray list(HeaderSize, '\0');
    qToLittleEndian<quint32>(Version, list.data());
    for (const Entry &e : entries) {
        char entry[EntrySize];
        qToLittleEndian<quint16>(e.tag, entry);
        qToLittleEndian<quint16>(e.rights, entry + 2);
        qToLittleEndian<quint32>(e.id, entry + 4);
        list.append(entry, EntrySize);
    }
    return list;
}

// Rights of an entry that has no id: the first such entry's.
std::optional<quint16> rightsOf(const std::vector<Entry> &entries, quint16 tag)
{
    for (const Entry &e : entries) {
        if (e.tag == tag)
            return e.rights;
    }
    return std::nullopt;
}

} // namespace

namespace AccessList {

QByteArray of(int handle)
{
    return read(handle, Attribute);
}

QByteArray at(int folder, const QString &name)
{
#ifdef Q_OS_LINUX
    // Opened to read where this user may (no /proc needed), else only found.
    const QByteArray encoded = QFile::encodeName(name);
    int handle =
        ::openat(folder, encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        handle = ::openat(folder, encoded.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return QByteArray();
    const QByteArray list = of(handle);
    ::close(handle);
    return list;
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    return QByteArray();
#endif
}

bool give(int handle, const QByteArray &list, quint32 mode)
{
#ifdef Q_OS_LINUX
    if (list.isEmpty())
        return ::fremovexattr(handle, Attribute) == 0 || errno == ENODATA || errno == ENOTSUP;
    if (::fsetxattr(handle, Attribute, list.constData(), size_t(list.size()), 0) == 0)
        return true;
    if (errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    return ::fchmod(handle, mode_t(narrowedMode(mode, list))) == 0;
#else
    Q_UNUSED(handle)
    Q_UNUSED(list)
    Q_UNUSED(mode)
    return list.isEmpty();
#endif
}

quint32 narrowedMode(quint32 mode, const QByteArray &list)
{
    const auto entries = entriesOf(list);
    const auto group = entries ? rightsOf(*entries, GroupObject) : std::nullopt;
    return group ? mode & ~(~(quint32(*group) << 3) & 070) : mode;
}

QByteArray handedOn(const QByteArray &list, quint32 mode, const Owners &old, const Owners &now)
{
    if (now == old)
        return list;
    const auto given = list.isEmpty() ? std::vector<Entry>{{UserObject, quint16((mode >> 6) & 07)},
                                                           {GroupObject, quint16((mode >> 3) & 07)},
                                                           {Other, quint16(mode & 07)}}
                                      : entriesOf(list);
    const auto owner = given ? rightsOf(*given, UserObject) : std::nullopt;
    const auto other = given ? rightsOf(*given, Other) : std::nullopt;
    if (!owner || !other)
        return list;
    // Each named entry with what it gave under the old mask; the owning
    // group's entry as one for that group (a member has the union).
    const quint16 mask = rightsOf(*given, Mask).value_or(07);
    std::map<quint32, quint16> users, groups;
    for (const Entry &e : *given) {
        if (e.tag == User)
            users[e.id] |= e.rights & mask;
        else if (e.tag == Group || e.tag == GroupObject)
            groups[e.tag == Group ? e.id : old.group] |= e.rights & mask;
    }
    // The old owner keeps their own rights; the new owner's entry is theirs.
    if (now.user != old.user)
        users[old.user] = *owner;
    users.erase(now.user);
    // The new group has no more than it had: its own entry, else what others had.
    const auto own = groups.find(now.group);
    const quint16 group = own != groups.end() ? own->second : *other;
    if (own != groups.end())
        groups.erase(own);

    std::vector<Entry> entries{{UserObject, *owner}};
    quint16 named = group;
    for (const auto &[id, rights] : users) {
        entries.push_back({User, rights, id});
        named |= rights;
    }
    entries.push_back({GroupObject, group});
    for (const auto &[id, rights] : groups) {
        entries.push_back({Group, rights, id});
        named |= rights;
    }
    // The system wants a mask wherever a list names anyone.
    if (!users.empty() || !groups.empty())
        entries.push_back({Mask, named});
    entries.push_back({Other, *other});
    return listOf(entries);
}

QByteArray defaultsOf(int folder)
{
    return read(folder, DefaultAttribute);
}

QByteArray inherited(const QByteArray &defaults, quint32 mode)
{
    auto entries = entriesOf(defaults);
    if (!entries || entries->empty())
        return QByteArray();
    // As the kernel makes a file's list from its folder's: the group's
    // rights count only where there is no mask.
    const bool masked = rightsOf(*entries, Mask).has_value();
    for (Entry &e : *entries) {
        if (e.tag == UserObject)
            e.rights &= (mode >> 6) & 07;
        else if (e.tag == Mask || (e.tag == GroupObject && !masked))
            e.rights &= (mode >> 3) & 07;
        else if (e.tag == Other)
            e.rights &= mode & 07;
    }
    return listOf(*entries);
}

} // namespace AccessList
