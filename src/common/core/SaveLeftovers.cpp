#include "SaveLeftovers.h"

#include "DurableFile.h"
#include "FolderHandle.h"
#include "SaveLock.h"
#include "SiblingName.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The regular file `name` of the folder open as `folder`, not through a link,
// made by a save of this user's; invalid for anything else.
DurableFile::FileId ownLeftoverAt(int folder, const QByteArray &name, quint32 targetOwner)
{
    struct stat info;
    const uid_t me = ::geteuid();
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || (info.st_uid != me && (me != 0 || info.st_uid != targetOwner)))
        return DurableFile::FileId();
    return DurableFile::FileId{quint64(info.st_dev), quint64(info.st_ino)};
}

bool removeLeftover(int folder, const QByteArray &name, const SaveLock &lock, quint32 targetOwner)
{
    const DurableFile::FileId named = ownLeftoverAt(folder, name, targetOwner);
    if (!named.isValid())
        return false;
    // Not blocking on a pipe put there since; the file must be the one seen.
    const int fd =
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const DurableFile::FileId id = DurableFile::idOf(fd);
    const bool unheld = id == named && (lock.holds(id) || !SaveLock::heldBySave(fd));
    const bool removed = unheld && ownLeftoverAt(folder, name, targetOwner) == id &&
                         ::unlinkat(folder, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}
#endif

} // namespace

namespace SaveLeftovers {

int remove(const FolderHandle &folder, const QString &target, const SaveLock &lock,
           quint32 targetOwner)
{
    int removed = 0;
#ifdef Q_OS_UNIX
    if (lock.state() != SaveLock::Held || !folder.isOpen())
        return 0;
    const QString path = folder.filePath(target);
    // The names first: the folder changes as they go.
    QVector<QByteArray> names;
    const int listed = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name != QFile::encodeName(target) &&
                SiblingName::isTemporary(path, QFile::decodeName(name)))
                names.append(name);
        }
        ::closedir(entries);
    } else if (listed >= 0) {
        ::close(listed);
    }
    for (const QByteArray &name : std::as_const(names))
        removed += removeLeftover(folder.handle(), name, lock, targetOwner);
#else
    Q_UNUSED(folder)
    Q_UNUSED(target)
    Q_UNUSED(lock)
    Q_UNUSED(targetOwner)
#endif
    return removed;
}

} // namespace SaveLeftovers
