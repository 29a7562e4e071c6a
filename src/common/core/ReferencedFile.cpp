#include "ReferencedFile.h"

#include "AccessCheck.h"
#include "FolderHandle.h"
#include "ReadForUser.h"

#include <QFile>
#include <QVector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// A second name of `file` in a folder that anyone besides its owner may
// write: where the system does not guard hard links, that is how another
// user puts a file they may not read at a name they chose.
bool secondName(const struct stat &file, const struct stat &folder)
{
    return file.st_nlink > 1 &&
           (folder.st_uid != file.st_uid || (folder.st_mode & (S_IWGRP | S_IWOTH)));
}

// A teammate's save of the file: a file of a single name whose owner may
// write the folder, as the system judges it from what its databases say of
// that owner. An owner it cannot tell that of put nothing there as an edit.
bool teammatesSave(const struct stat &file, int folder)
{
    if (file.st_nlink != 1)
        return false;
    const AccessCheck::Asker owner = AccessCheck::known(file.st_uid);
    const std::optional<AccessCheck::Object> shared = AccessCheck::objectOf(folder);
    return owner.groups && shared &&
           AccessCheck::allows(*shared, owner, AccessCheck::Write | AccessCheck::Search);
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

ReferencedFile::Opened ReferencedFile::open(QFile &file, const QString &path, QString *reason) const
{
    ReadForUser::Reached reached;
    if (!ReadForUser::openFollowingLinks(file, path, reason, &reached)) {
        // Refused on the way, it is through another's link whatever it leads
        // to; refused at its end, it is the file added or another.
        if (!reached.refusedForLender)
            return Opened::Failed;
        return reached.state.id.isValid() && reached.state.id != m_id ? Opened::NotTheAdded
                                                                      : Opened::ThroughOthersLink;
    }
    const bool added = reached.state.id == m_id;
#ifdef Q_OS_UNIX
    // Through others' links, what they may read themselves is theirs to give.
    if (added || !reached.lenders.isEmpty())
        return Opened::Yes;
    struct stat info, folder;
    bool meant =
        ::fstat(file.handle(), &info) == 0 && ::fstat(reached.folder.handle(), &folder) == 0;
    if (meant) {
        const bool owners =
            info.st_uid == ::geteuid() || (m_id.isValid() && info.st_uid == m_owner);
        meant = owners ? !secondName(info, folder) : teammatesSave(info, reached.folder.handle());
    }
    if (!meant) {
        file.close();
        return Opened::NotTheAdded;
    }
#endif
    return Opened::Yes;
}
