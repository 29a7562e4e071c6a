#include "ReferencedFile.h"

#include "FolderHandle.h"
#include "LinkRule.h"

#include <QFile>
#include <QVector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The way to a referenced file: whose links it took besides this user's and
// root's (the user's own, the system's as /lib), and whether everyone may
// pass every folder since the first of them.
struct Route : FolderHandle::Guide
{
    const uid_t me = ::geteuid();
    QVector<uid_t> lenders;
    bool openToAll = true;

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

    void entered(int folder) override
    {
        struct stat info;
        if (!lenders.isEmpty() && (::fstat(folder, &info) != 0 || !(info.st_mode & S_IXOTH)))
            openToAll = false;
    }
};

// A second name of `file` in a folder that anyone besides its owner may
// write: where the system does not guard hard links, that is how another
// user puts a file they may not read at a name they chose.
bool secondName(const struct stat &file, const struct stat &folder)
{
    return file.st_nlink > 1 &&
           (folder.st_uid != file.st_uid || (folder.st_mode & (S_IWGRP | S_IWOTH)));
}
#endif

} // namespace

ReferencedFile::ReferencedFile(const QString &path)
{
    QFile file;
    if (FolderHandle::openPath(file, path, QIODevice::ReadOnly)) {
        const DurableFile::FileState state = DurableFile::stateOf(file.handle());
        m_id = state.id;
        m_owner = state.user;
    }
}

ReferencedFile::Opened ReferencedFile::open(QFile &file, const QString &path) const
{
#ifdef Q_OS_UNIX
    Route route;
    const FolderHandle::Target target = FolderHandle::locate(path, route);
    struct stat info, folder;
    if (!target.folder.isOpen() || target.name.isEmpty() ||
        !target.folder.open(file, target.name, QIODevice::ReadOnly))
        return Opened::Failed;
    if (::fstat(file.handle(), &info) != 0 || ::fstat(target.folder.handle(), &folder) != 0) {
        file.close();
        return Opened::Failed;
    }
    const bool added = DurableFile::stateFrom(info).id == m_id;
    Opened verdict = Opened::Yes;
    if (!route.lenders.isEmpty()) {
        const bool theirs = route.lenders.size() == 1 && info.st_uid == route.lenders.first();
        if (!theirs && !(route.openToAll && (info.st_mode & S_IROTH)))
            verdict = added ? Opened::ThroughOthersLink : Opened::NotTheAdded;
    } else if (!added) {
        const bool owners = info.st_uid == route.me || (m_id.isValid() && info.st_uid == m_owner);
        if (!owners || secondName(info, folder))
            verdict = Opened::NotTheAdded;
    }
    if (verdict != Opened::Yes)
        file.close();
    return verdict;
#else
    return FolderHandle::openPath(file, path, QIODevice::ReadOnly) ? Opened::Yes : Opened::Failed;
#endif
}
