/*
 * Opens files on the user's behalf by walking FolderHandle::locate with a Route guide, which
 * applies LinkRule to each link and records the owners of other users' links as lenders. Once
 * there is a lender, every folder the walk asks about must let each lender search. The regular
 * file reached must also be readable by each lender, with every folder from its own up to "/"
 * searchable for them. Only then is the held entry opened through HeldEntry::open(). Listed
 * entries that are no links never follow a link and are matched to the id the listing recorded.
 */
#include "ReadForUser.h"

#include "AccessCheck.h"
#include "LinkRule.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Deeper than any path the system resolves (PATH_MAX holds half as many).
constexpr int MaxDepth = 4096;

bool failed(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#ifdef Q_OS_UNIX
// Every folder from `folder` up to "/", as the access check judges them.
bool foldersUp(int folder, QVector<AccessCheck::Object> &chain)
{
    // The walk climbs from a duplicate, so the caller's `folder` stays open while each step closes
    // the descriptor it leaves.
    int at = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    for (int depth = 0; at >= 0 && depth < MaxDepth; ++depth) {
        const std::optional<AccessCheck::Object> object = AccessCheck::objectOf(at);
        // ".." is opened only after the current folder could be judged; it is only looked at and
        // climbed from.
        const int up = object ? ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        const DurableFile::FileId here = DurableFile::idOf(at), above = DurableFile::idOf(up);
        ::close(at);
        if (!object || up < 0) {
            if (up >= 0)
                ::close(up);
            return false;
        }
        chain.append(*object);
        // The top is reached where ".." is the same folder as the current one: at "/" both ids are
        // equal, and "/" is the last folder in the chain.
        if (here == above) {
            ::close(up);
            return true;
        }
        at = up;
    }
    // Past MaxDepth the chain is incomplete, so the answer is false, as for a folder that could
    // not be judged.
    if (at >= 0)
        ::close(at);
    return false;
}
#endif

// Follows links as the system does for this user, notes whose links they are
// where they are neither this user's nor root's, and lets the walk go on only
// through folders every such user may pass.
struct Route : FolderHandle::Guide
{
#ifdef Q_OS_UNIX
    const uid_t me = ::geteuid();
#endif
    QVector<quint32> &lenders;
    QVector<AccessCheck::Asker> askers;

    explicit Route(QVector<quint32> &who)
        : lenders(who)
    {}

    bool follows(int folder, const DurableFile::FileState &link) override
    {
        if (!LinkRule::follows(folder, link))
            return false;
#ifdef Q_OS_UNIX
        // Links of this user and of root add no lender; each other owner is recorded once, with
        // its Asker at the same index.
        if (link.user != me && link.user != 0 && !lenders.contains(link.user)) {
            lenders.append(link.user);
            askers.append(AccessCheck::known(link.user));
        }
#endif
        return true;
    }

    bool passes(int folder) override
    {
        // Without lenders no folder is held back.
        if (askers.isEmpty())
            return true;
        const std::optional<AccessCheck::Object> object = AccessCheck::objectOf(folder);
        // A folder that cannot be judged refuses the walk.
        return object && allowed(*object, AccessCheck::Search);
    }

    bool allowed(const AccessCheck::Object &object, quint32 rights) const
    {
        // Every lender must have the rights; one refusal refuses for all.
        for (const AccessCheck::Asker &asker : askers) {
            if (!AccessCheck::allows(object, asker, rights))
                return false;
        }
        return true;
    }

    // True where every lender may read the file held as `file` in the folder
    // open as `folder`. False where that cannot be told (a folder on the way
    // or a list that cannot be read).
    bool lendersMayRead(int folder, int file) const
    {
        if (askers.isEmpty())
            return true;
#ifdef Q_OS_UNIX
        QVector<AccessCheck::Object> folders;
        const std::optional<AccessCheck::Object> read = AccessCheck::objectOf(file);
        // The file's own read right is checked first. foldersUp() then gives every folder from the
        // file's own up to "/", and each must let every lender search, including folders the walk
        // never passed.
        if (!read || !allowed(*read, AccessCheck::Read) || !foldersUp(folder, folders))
            return false;
        for (const AccessCheck::Object &on : folders) {
            if (!allowed(on, AccessCheck::Search))
                return false;
        }
        return true;
#else
        Q_UNUSED(folder)
        Q_UNUSED(file)
        return false;
#endif
    }
};

bool refusedForLender(ReadForUser::Reached &reached, QString *reason)
{
    reached.refusedForLender = true;
    return failed(reason, QString::fromLatin1(ReadForUser::OthersLinkReason));
}

} // namespace

namespace ReadForUser {

namespace {

bool openLocated(QFile &file, const FolderHandle *from, const QString &path, QString *reason,
                 Reached *reached)
{
    // Without a caller's Reached, a local one collects the same facts and is dropped.
    Reached own;
    Reached &r = reached ? *reached : own;
    Route route(r.lenders);
    FolderHandle::Target target =
        from ? FolderHandle::locate(*from, path, route) : FolderHandle::locate(path, route);
    // Folder, name and state are handed over before any check, so a caller learns where the walk
    // ended also when it is refused.
    r.folder = std::move(target.folder);
    r.name = target.name;
    r.state = target.entry.state();
    if (!target.refusedLink.isEmpty())
        return failed(reason, QString::fromLatin1(LinkRule::NotFollowedReason));
    // Said the same whatever the names beyond hold.
    if (target.refusedOnTheWay)
        return refusedForLender(r, reason);
    // A folder that could not be opened gives its own reason, ahead of the missing entry.
    if (!r.folder.isOpen())
        return failed(reason, r.folder.openError());
    if (!target.entry.isOpen())
        return failed(reason, systemReason(ENOENT));
    if (!r.state.isRegular())
        return failed(reason, HeldEntry::notRegularReason(r.state));
    // Lender rights are checked last, on the exact held file and its folder.
    if (!route.lendersMayRead(r.folder.handle(), target.entry.handle()))
        return refusedForLender(r, reason);
    // Opening as the held entry refuses a file put at the name after the look.
    return target.entry.open(file, QIODevice::ReadOnly, reason);
}

} // namespace

bool openFollowingLinks(QFile &file, const QString &path, QString *reason, Reached *reached)
{
    return openLocated(file, nullptr, path, reason, reached);
}

bool openFollowingLinks(QFile &file, const FolderHandle &from, const QString &path, QString *reason,
                        Reached *reached)
{
    return openLocated(file, &from, path, reason, reached);
}

bool openListedFile(QFile &file, const FolderHandle &folder, const QString &name,
                    const DurableFile::FileId &id, QString *reason)
{
    // An empty name is answered as a missing entry before any system call.
    if (name.isEmpty())
        return failed(reason, systemReason(ENOENT));
#ifdef Q_OS_UNIX
    const QByteArray entryName = QFile::encodeName(name);
    // Held without following: a link at the name is then refused as not a regular file.
    const HeldEntry entry(folder.handle(), entryName, false);
    if (!entry.isOpen())
        return failed(reason, systemReason(errno));
    if (!entry.state().isRegular())
        return failed(reason, HeldEntry::notRegularReason(entry.state()));
    // An invalid id skips the identity check, so any regular file under the name is opened.
    if (id.isValid() && entry.state().id != id)
        return failed(reason, QString::fromLatin1(NotListedReason));
    return entry.open(file, QIODevice::ReadOnly, reason);
#else
    Q_UNUSED(id)
    return folder.open(file, name, QIODevice::ReadOnly, reason);
#endif
}

bool openListedEntry(QFile &file, const FolderHandle &folder, const FolderHandle::Entry &entry,
                     QString *reason)
{
    // Only a listed link goes through the walk and its lender checks; anything else is opened
    // without following.
    return entry.state.isLink() ? openFollowingLinks(file, folder, entry.name, reason)
                                : openListedFile(file, folder, entry.name, entry.state.id, reason);
}

} // namespace ReadForUser
