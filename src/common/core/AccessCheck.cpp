#include "AccessCheck.h"

#include "AccessList.h"
#include "AccessListEntries.h"

#include <vector>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace AccessListEntries;

namespace {

// Far beyond what any user is in; a database that says more is not believed.
constexpr int MaxGroups = 1 << 16;
constexpr size_t MaxRecord = 1 << 20;

bool grants(quint32 given, quint32 rights)
{
    return (rights & ~given & 07) == 0;
}

// The system's judgement for a user in exactly `groups`.
bool judged(const AccessCheck::Object &object, const std::vector<Entry> *entries, quint32 user,
            const QVector<quint32> &groups, quint32 rights)
{
    if (user == object.user)
        return grants((object.mode >> 6) & 07, rights);
    // The list counts only where the group class has a bit (its mask).
    if (entries && (object.mode & 070)) {
        const quint16 mask = rightsOf(*entries, Mask).value_or(07);
        bool inAGroup = false;
        for (const Entry &e : *entries) {
            // The system refuses a list it does not know.
            if (!(e.tag & (UserObject | User | GroupObject | Group | Mask | Other)) ||
                (e.tag & (e.tag - 1)))
                return false;
            if (e.tag == User && e.id == user)
                return grants(e.rights & mask, rights);
            const bool group = (e.tag == GroupObject && groups.contains(object.group)) ||
                               (e.tag == Group && groups.contains(e.id));
            // One entry must grant all: rights of two groups do not add up.
            if (group && grants(e.rights, rights))
                return grants(e.rights & mask, rights);
            inAGroup = inAGroup || group;
            if (e.tag == Other)
                return !inAGroup && grants(e.rights, rights);
        }
        return false;
    }
    const quint32 bits = groups.contains(object.group) ? object.mode >> 3 : object.mode;
    return grants(bits & 07, rights);
}

} // namespace

namespace AccessCheck {

bool allows(const Object &object, const Asker &asker, quint32 rights)
{
    if (asker.user == 0)
        return true;
    const auto entries = object.list.isEmpty() ? std::nullopt : entriesOf(object.list);
    if (!object.list.isEmpty() && !entries)
        return false;
    const std::vector<Entry> *listed = entries ? &*entries : nullptr;
    if (asker.groups)
        return judged(object, listed, asker.user, *asker.groups, rights);
    // Every mix of groups: a user in several is granted wherever one of them
    // is, so in none and in each alone are the mixes that grant least.
    QVector<quint32> each{object.group};
    for (const Entry &e : entries ? *entries : std::vector<Entry>()) {
        if (e.tag == Group)
            each.append(e.id);
    }
    if (!judged(object, listed, asker.user, {}, rights))
        return false;
    for (const quint32 group : each) {
        if (!judged(object, listed, asker.user, {group}, rights))
            return false;
    }
    return true;
}

std::optional<Object> objectOf(int handle)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::fstat(handle, &info) != 0)
        return std::nullopt;
    const std::optional<QByteArray> list = AccessList::read(handle);
    if (!list)
        return std::nullopt;
    return Object{quint32(info.st_uid), quint32(info.st_gid), quint32(info.st_mode & 07777), *list};
#else
    Q_UNUSED(handle)
    return std::nullopt;
#endif
}

Asker known(quint32 user)
{
    Asker asker{user, std::nullopt};
#ifdef Q_OS_UNIX
    // Reentrant calls: the content scan judges on a thread of its own.
    std::vector<char> buffer(1024);
    struct passwd entry, *found = nullptr;
    int code = 0;
    while ((code = ::getpwuid_r(uid_t(user), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < MaxRecord)
        buffer.resize(buffer.size() * 2);
    if (code != 0 || !found)
        return asker;
    int count = 32;
    std::vector<gid_t> groups;
    for (int tries = 0; tries < 8 && count <= MaxGroups; ++tries) {
        groups.resize(size_t(count));
        const int wanted = count;
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0) {
            asker.groups = QVector<quint32>(groups.begin(), groups.begin() + count);
            return asker;
        }
        // The count it needs, where it says; else twice as many.
        count = qMax(count, wanted * 2);
    }
#endif
    return asker;
}

} // namespace AccessCheck
