#include "SaveLock.h"

#include "DurableFile.h"
#include "FolderHandle.h"
#include "HandlePath.h"
#include "HeldEntry.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef F_OFD_SETLK
struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

bool lockHandle(int handle, short type)
{
    struct flock lock = wholeFile(type);
    return ::fcntl(handle, F_OFD_SETLK, &lock) == 0;
}

// A handle of the lock's own, open for writing, on the regular file open as
// `handle`; -1 where there is none. The file's own where it writes (the
// file's may be closed long before the lock goes), else the file opened
// again, for writing, through /proc: as the system lets this user. Without
// /proc, its name `name` in `folder` (where given) while it names that file.
int writableHandle(int handle, const FolderHandle *folder, const QString &name)
{
    struct stat info;
    if (handle < 0 || ::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY)
        return ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    int opened = ::open(HandlePath::of(handle).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT && folder && folder->isOpen() && !HandlePath::available()) {
        const HeldEntry entry(folder->handle(), QFile::encodeName(name), false);
        QFile file;
        if (entry.state().id == DurableFile::stateFrom(info).id &&
            entry.open(file, QIODevice::ReadWrite))
            opened = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    }
    if (opened >= 0 && DurableFile::idOf(opened) != DurableFile::idOf(handle)) {
        ::close(opened);
        return -1;
    }
    return opened;
}
#endif

} // namespace

SaveLock::SaveLock(const QFileDevice &opened, const FolderHandle *folder, const QString &name)
{
#ifdef F_OFD_SETLK
    hold(writableHandle(opened.handle(), folder, name));
#else
    Q_UNUSED(opened)
    Q_UNUSED(folder)
    Q_UNUSED(name)
#endif
}

SaveLock::SaveLock(const QString &path)
{
#ifdef F_OFD_SETLK
    const FolderHandle::Target target = FolderHandle::locate(path);
    // The very file located, never what a link put at its name since names.
    QFile file;
    if (target.folder.isOpen() && target.entry.open(file, QIODevice::ReadWrite))
        hold(::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0));
#else
    Q_UNUSED(path)
#endif
}

void SaveLock::hold(int handle)
{
#ifdef F_OFD_SETLK
    if (handle < 0)
        return;
    if (lockHandle(handle, F_WRLCK)) {
        m_handles.append(handle);
        m_state = Held;
        return;
    }
    // Only a save's lock keeps a save out: a reader's is no save.
    const int code = errno;
    m_state = (code == EAGAIN || code == EACCES) && heldBySave(handle) ? Busy : Unavailable;
    ::close(handle);
#else
    Q_UNUSED(handle)
#endif
}

SaveLock::~SaveLock()
{
#ifdef F_OFD_SETLK
    for (int fd : std::as_const(m_handles)) {
        // Unlocked before it is closed: a handle shared with the open map
        // would keep the lock for as long as the map is open.
        lockHandle(fd, F_UNLCK);
        ::close(fd);
    }
#endif
}

bool SaveLock::heldBySave(int handle)
{
#ifdef F_OFD_SETLK
    struct flock probe = wholeFile(F_WRLCK);
    return ::fcntl(handle, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
#else
    Q_UNUSED(handle)
    return false;
#endif
}

bool SaveLock::holds(const DurableFile::FileId &id) const
{
    for (int fd : m_handles) {
        if (DurableFile::idOf(fd) == id)
            return true;
    }
    return false;
}

void SaveLock::alsoHold(const QFileDevice &file)
{
#ifdef F_OFD_SETLK
    const int fd = file.handle() >= 0 ? ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0)
        return;
    // A new file no one else knows of: nothing holds it, and where the file
    // system has no locks there is nothing to take.
    lockHandle(fd, F_WRLCK);
    m_handles.append(fd);
#else
    Q_UNUSED(file)
#endif
}
