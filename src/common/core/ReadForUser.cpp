#include "ReadForUser.h"

#include "AccessCheck.h"
#include "LinkRule.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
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

#ifdef Q_OS_UNIX
// Follows links as the system does for this user, and notes whose links
// they are where they are neither this user's nor root's.
struct Route : FolderHandle::Guide
{
    const uid_t me = ::geteuid();
    QVector<quint32> &lenders;

    explicit Route(QVector<quint32> &who)
        : lenders(who)
    {}

    bool follows(int folder, const QByteArray &name) override
    {
        struct stat link;
        if (!LinkRule::followsAt(folder, name) ||
            ::fstatat(folder, name.constData(), &link, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (link.st_uid != me && link.st_uid != 0 && !lenders.contains(link.st_uid))
            lenders.append(link.st_uid);
        return true;
    }
};

// Every folder from `folder` up to "/", as the access check judges them.
bool foldersUp(int folder, QVector<AccessCheck::Object> &chain)
{
    int at = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    for (int depth = 0; at >= 0 && depth < MaxDepth; ++depth) {
        const std::optional<AccessCheck::Object> object = AccessCheck::objectOf(at);
        const int up = object ? ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        const DurableFile::FileId here = DurableFile::idOf(at), above = DurableFile::idOf(up);
        ::close(at);
        if (!object || up < 0) {
            if (up >= 0)
                ::close(up);
            return false;
        }
        chain.append(*object);
        if (here == above) {
            ::close(up);
            return true;
        }
        at = up;
    }
    if (at >= 0)
        ::close(at);
    return false;
}
#endif

} // namespace

namespace ReadForUser {

QString notRegularReason(const DurableFile::FileState &state)
{
    return QStringLiteral("%1, not a regular file").arg(DurableFile::kindOf(state));
}

bool othersMayRead(const QVector<quint32> &users, int folder, int file)
{
#ifdef Q_OS_UNIX
    if (users.isEmpty())
        return true;
    QVector<AccessCheck::Object> folders;
    const std::optional<AccessCheck::Object> read = AccessCheck::objectOf(file);
    if (!read || !foldersUp(folder, folders))
        return false;
    for (const quint32 user : users) {
        const AccessCheck::Asker asker = AccessCheck::known(user);
        if (!AccessCheck::allows(*read, asker, AccessCheck::Read))
            return false;
        for (const AccessCheck::Object &on : folders) {
            if (!AccessCheck::allows(on, asker, AccessCheck::Search))
                return false;
        }
    }
    return true;
#else
    Q_UNUSED(folder)
    Q_UNUSED(file)
    return users.isEmpty();
#endif
}

namespace {

// Opens what `target` found, for open().
Verdict opened(QFile &file, FolderHandle::Target &target, Reached &reached, QString *reason)
{
    reached.folder = std::move(target.folder);
    reached.name = target.name;
    if (!target.refusedLink.isEmpty()) {
        failed(reason, LinkRule::notFollowed(target.refusedLink));
        return Verdict::Failed;
    }
    if (!reached.folder.isOpen()) {
        failed(reason, reached.folder.openError());
        return Verdict::Failed;
    }
    if (!openListed(file, reached.folder, reached.name, DurableFile::FileId(), reason))
        return Verdict::Failed;
    reached.state = DurableFile::stateOf(file.handle());
    if (!othersMayRead(reached.lenders, reached.folder.handle(), file.handle())) {
        file.close();
        failed(reason, QString::fromLatin1(OthersLinkReason));
        return Verdict::OthersLink;
    }
    return Verdict::Read;
}

} // namespace

Verdict open(QFile &file, const FolderHandle &from, const QString &path, Reached &reached,
             QString *reason)
{
#ifdef Q_OS_UNIX
    Route route(reached.lenders);
    FolderHandle::Target target = FolderHandle::locate(from, path, route);
#else
    Q_UNUSED(from)
    FolderHandle::Target target = FolderHandle::locate(path);
#endif
    return opened(file, target, reached, reason);
}

Verdict open(QFile &file, const QString &path, Reached &reached, QString *reason)
{
#ifdef Q_OS_UNIX
    Route route(reached.lenders);
    FolderHandle::Target target = FolderHandle::locate(path, route);
#else
    FolderHandle::Target target = FolderHandle::locate(path);
#endif
    return opened(file, target, reached, reason);
}

bool open(QFile &file, const QString &path, QString *reason)
{
    Reached reached;
    return open(file, path, reached, reason) == Verdict::Read;
}

bool open(QFile &file, const FolderHandle &from, const QString &path, QString *reason)
{
    Reached reached;
    return open(file, from, path, reached, reason) == Verdict::Read;
}

bool openListed(QFile &file, const FolderHandle &folder, const QString &name,
                const DurableFile::FileId &id, QString *reason)
{
    QString why;
    if (name.isEmpty() || !folder.open(file, name, QIODevice::ReadOnly, &why)) {
        // Said as what it is, where it is something else than a file.
        const DurableFile::FileState state = folder.stateAt(name);
        return failed(reason, state.id.isValid() && !state.isRegular() ? notRegularReason(state)
                              : why.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                              : why);
    }
    if (id.isValid() && DurableFile::idOf(file) != id) {
        file.close();
        return failed(reason, QString::fromLatin1(NotListedReason));
    }
    return true;
}

bool openEntry(QFile &file, const FolderHandle &folder, const FolderHandle::Entry &entry,
               QString *reason)
{
    return entry.state.isLink() ? open(file, folder, entry.name, reason)
                                : openListed(file, folder, entry.name, entry.state.id, reason);
}

} // namespace ReadForUser
