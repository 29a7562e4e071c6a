#include "AccessList.h"

#include "AccessListEntries.h"
#include "HandlePath.h"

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
// Far beyond what any file system keeps in one list.
constexpr ssize_t MaxSize = 1 << 16;
// For tests: the system's answer to every list given or read (0: its own).
int givingFails = 0;
int readingFails = 0;

#ifdef Q_OS_LINUX
// The list kept as `attribute` of the file `path` names, or else of the open
// `handle`, asked for its size first; a list that grows meanwhile is asked
// for again. Empty for none; nothing, with errno set, where the system would
// not say.
std::optional<QByteArray> ask(int handle, const QByteArray &path, const char *attribute)
{
    const auto read = [&](char *data, size_t size) -> ssize_t {
        if (readingFails != 0) {
            errno = readingFails;
            return -1;
        }
        return path.isEmpty() ? ::fgetxattr(handle, attribute, data, size)
                              : ::getxattr(path.constData(), attribute, data, size);
    };
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = read(nullptr, 0);
        // No list, or a file system that keeps none; any other failure (an
        // I/O error, a handle that reads nothing) says nothing of the list.
        if (size < 0 && (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP))
            return QByteArray();
        if (size == 0)
            return QByteArray();
        if (size > MaxSize)
            errno = E2BIG;
        if (size < 0 || size > MaxSize)
            return std::nullopt;
        QByteArray list(int(size), '\0');
        const ssize_t length = read(list.data(), size_t(size));
        if (length >= 0) {
            list.truncate(int(length));
            return list;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}
#endif

// The list kept as `attribute`, empty for none; nothing, with errno set,
// where the system would not say. `unreached`, where given, tells a handle
// that only finds its file and no way to read through it: a folder this
// user may not list, without /proc.
std::optional<QByteArray> readAttribute(int handle, const char *attribute,
                                        bool *unreached = nullptr)
{
    if (unreached)
        *unreached = false;
#ifdef Q_OS_LINUX
    if (handle < 0) {
        errno = EBADF;
        return std::nullopt;
    }
    std::optional<QByteArray> list = ask(handle, QByteArray(), attribute);
    if (list || errno != EBADF)
        return list;
    // A handle that only finds its file reads nothing: a folder is opened
    // again as itself, which needs no /proc (only the right to list it);
    // anything else is found again through /proc.
    const int folder = ::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        list = ask(folder, QByteArray(), attribute);
        const int code = errno;
        ::close(folder);
        errno = code;
        return list;
    }
    const int folderCode = errno;
    list = ask(handle, HandlePath::of(handle), attribute);
    if (!list && errno == ENOENT && !HandlePath::available()) {
        if (unreached)
            *unreached = true;
        // The folder's own reason where it would not open; a file's handle
        // is one that reads nothing.
        errno = folderCode == ENOTDIR ? EBADF : folderCode;
    }
    return list;
#else
    Q_UNUSED(handle)
    Q_UNUSED(attribute)
    return QByteArray();
#endif
}

} // namespace

using namespace AccessListEntries;

namespace AccessList {

std::optional<QByteArray> read(int handle)
{
    return readAttribute(handle, Attribute);
}

bool give(int handle, const QByteArray &list, quint32 mode)
{
#ifdef Q_OS_LINUX
    if (givingFails != 0 && givingFails != ENOTSUP) {
        errno = givingFails;
        return false;
    }
    if (list.isEmpty())
        return ::fremovexattr(handle, Attribute) == 0 || errno == ENODATA || errno == ENOTSUP;
    if (givingFails == 0 &&
        ::fsetxattr(handle, Attribute, list.constData(), size_t(list.size()), 0) == 0)
        return true;
    if (givingFails == 0 && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    return ::fchmod(handle, mode_t(narrowedMode(mode, list))) == 0;
#else
    Q_UNUSED(handle)
    Q_UNUSED(list)
    Q_UNUSED(mode)
    return list.isEmpty();
#endif
}

void setGivingFailureForTesting(int code)
{
    givingFails = code;
}

void setReadingFailureForTesting(int code)
{
    readingFails = code;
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
    auto given = list.isEmpty() ? std::vector<Entry>{{UserObject, quint16((mode >> 6) & 07)},
                                                     {GroupObject, quint16((mode >> 3) & 07)},
                                                     {Other, quint16(mode & 07)}}
                                : entriesOf(list);
    const auto owner = given ? rightsOf(*given, UserObject) : std::nullopt;
    const auto other = given ? rightsOf(*given, Other) : std::nullopt;
    if (!owner || !other)
        return list;
    // Each named entry with what it gave under the old mask. Under an empty
    // mask the system looks at no entry: only owner and others count.
    const quint16 mask = rightsOf(*given, Mask).value_or(07);
    if (mask == 0)
        given = std::vector<Entry>{{UserObject, *owner}, {GroupObject, 0}, {Other, *other}};
    std::map<quint32, quint16> users, groups;
    for (const Entry &e : *given) {
        const quint16 rights = e.rights & mask;
        // A user named twice: the system looks only at the first entry.
        if (e.tag == User)
            users.emplace(e.id, rights);
        if (e.tag != Group && e.tag != GroupObject)
            continue;
        // A group with two entries (the owning group named again): the
        // system grants a request where one of them grants all of it, which
        // no single entry can say; it gets what both grant, and a member
        // may lose what only one gave.
        const auto [at, added] = groups.emplace(e.tag == Group ? e.id : old.group, rights);
        if (!added)
            at->second &= rights;
    }
    // The old owner keeps their own rights; the new owner's entry is theirs.
    if (now.user != old.user)
        users[old.user] = *owner;
    users.erase(now.user);
    // The new group has no more than it had: its own entry where it had one.
    // Else what others had, less any right a group entry of the old file
    // lacked: the system unites the rights of every group entry a user
    // matches, so a member of the new group and a group shut out would gain.
    const auto own = groups.find(now.group);
    quint16 group = *other;
    if (own != groups.end()) {
        group = own->second;
        groups.erase(own);
    } else {
        for (const auto &entry : groups)
            group &= entry.second;
    }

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
    // The system wants a mask wherever a list names anyone, and looks at no
    // entry under an empty one: where every entry gives nothing, one as wide
    // as "other" keeps the entries that shut someone out from it.
    if (!users.empty() || !groups.empty())
        entries.push_back({Mask, named ? named : *other});
    entries.push_back({Other, *other});
    return listOf(entries);
}

std::optional<QByteArray> defaultsOf(int folder)
{
    bool unreached = false;
    std::optional<QByteArray> defaults = readAttribute(folder, DefaultAttribute, &unreached);
#ifdef Q_OS_LINUX
    if (defaults || !unreached)
        return defaults;
    // A file made there that no name shows, as a new file is made, gets what
    // the default list gives it: its list, or a list of its mode alone where
    // the system narrowed that instead (by a list of three entries, or by the
    // umask where there is none). inherited() gives either back as it is.
    const int code = errno;
    const int made = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (made < 0) {
        errno = code;
        return std::nullopt;
    }
    struct stat info;
    defaults = ::fstat(made, &info) == 0 ? read(made) : std::nullopt;
    ::close(made);
    if (defaults && defaults->isEmpty())
        defaults = listOf({{UserObject, quint16((info.st_mode >> 6) & 07)},
                           {GroupObject, quint16((info.st_mode >> 3) & 07)},
                           {Other, quint16(info.st_mode & 07)}});
    if (!defaults)
        errno = code;
#endif
    return defaults;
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
