/*
 * Reads what the system keeps of a file (identity, owner, group, mode, type) through stat, lstat,
 * fstat and fstatat, hands an old file's rights on to a replacement, gives a new file its folder's
 * rights, and pushes data to the disk. A save is expected to write every byte, then call
 * takeOwnership() or takeNewFileRights(), then sync(), before the file takes a name. Off Unix,
 * most calls keep only whether a name exists, and rights are reported as handed on without being
 * set.
 */
#include "DurableFile.h"

#include "AccessList.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Always false, so callers can write `return failed(...)` or `ok || failed(...)`.
bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

#ifdef Q_OS_UNIX
// Reads errno, so it must come straight after the failing call, before anything else can change
// errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

} // namespace

namespace DurableFile {

#ifdef Q_OS_UNIX
FileState stateFrom(const struct stat &info)
{
    // The 07777 mask keeps permission, set-id and sticky bits, and S_IFMT keeps the type: st_mode
    // 0100644 gives mode 0644 and type S_IFREG.
    return FileState{FileId{quint64(info.st_dev), quint64(info.st_ino)}, quint32(info.st_uid),
                     quint32(info.st_gid), quint32(info.st_mode & 07777),
                     quint32(info.st_mode & S_IFMT)};
}
#endif

bool FileState::isRegular() const
{
#ifdef Q_OS_UNIX
    // A default state (nothing at the name) has type 0 and an invalid id, so it is never regular.
    return id.isValid() && type == S_IFREG;
#else
    return id.isValid();
#endif
}

bool FileState::isFolder() const
{
#ifdef Q_OS_UNIX
    return id.isValid() && type == S_IFDIR;
#else
    return false;
#endif
}

QString kindOf(const FileState &state)
{
    // Kept for any type not listed below, and for every state off Unix.
    const char *kind = "a special file";
#ifdef Q_OS_UNIX
    switch (state.type) {
    case S_IFREG:
        kind = "a regular file";
        break;
    case S_IFDIR:
        kind = "a folder";
        break;
    case S_IFLNK:
        kind = "a symbolic link";
        break;
    case S_IFIFO:
        kind = "a named pipe";
        break;
    case S_IFSOCK:
        kind = "a socket";
        break;
    case S_IFCHR:
        kind = "a character device";
        break;
    case S_IFBLK:
        kind = "a block device";
        break;
    }
#else
    Q_UNUSED(state)
#endif
    return QLatin1String(kind);
}

bool FileState::isLink() const
{
#ifdef Q_OS_UNIX
    return id.isValid() && type == S_IFLNK;
#else
    return false;
#endif
}

FileState stateOf(int handle)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (handle >= 0 && ::fstat(handle, &info) == 0)
        return stateFrom(info);
#else
    Q_UNUSED(handle)
#endif
    return FileState();
}

FileState stateAt(const QString &path, bool followLinks)
{
    FileState state;
#ifdef Q_OS_UNIX
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    // stat reports what a link points to; lstat reports the link itself.
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) == 0)
        state = stateFrom(info);
#else
    // Off Unix only existence is recorded: a fixed id with inode 1, so any two existing names
    // compare as the same file.
    Q_UNUSED(followLinks)
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        state.id = FileId{0, 1};
#endif
    return state;
}

FileState stateAt(int folder, const QString &name)
{
#ifdef Q_OS_UNIX
    struct stat info;
    // A negative handle yields an invalid state without asking the system.
    if (folder >= 0 &&
        ::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return stateFrom(info);
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
#endif
    return FileState();
}

FileId idOf(const QFileDevice &file)
{
    return stateOf(file.handle()).id;
}

FileId idOf(int handle)
{
    return stateOf(handle).id;
}

FileId idAt(const QString &path, bool followLinks)
{
    return stateAt(path, followLinks).id;
}

Ownership takeOwnership(int handle, const FileState &old, const QByteArray &accessList,
                        QString *error)
{
#ifdef Q_OS_UNIX
    // Sets EBADF so that systemError() has a reason when there is no handle or no old file to take
    // rights from.
    if (handle < 0 || !old.id.isValid()) {
        errno = EBADF;
        failed(error, systemError());
        return Ownership::Failed;
    }
    // Only root gives a file away; anyone may give their own file a group
    // they belong to. Neither is a failure: the list stands for them.
    if (::fchown(handle, uid_t(old.user), gid_t(old.group)) != 0)
        ::fchown(handle, uid_t(-1), gid_t(old.group));
    // Read again after fchown, since only the system says which owner and group were actually
    // kept.
    const FileState now = stateOf(handle);
    quint32 mode = old.mode;
    // For example, old mode 04755 with owner 1000, written by another user who is not root: fchown
    // fails, now.user differs, and the mode becomes 0755.
    if (now.user != old.user)
        mode &= ~quint32(S_ISUID);
    if (now.group != old.group)
        mode &= ~quint32(S_ISGID);
    // Last: a change of owner clears set-id bits. Who had access keeps it,
    // and nobody gains any, whoever owns it now; where that cannot be given,
    // the file is not to be saved.
    const QByteArray list =
        AccessList::handedOn(accessList, old.mode, {old.user, old.group}, {now.user, now.group});
    // The mode is set after fchown because a change of owner can clear set-id bits; the list is
    // given after the mode.
    if (::fchmod(handle, mode_t(mode)) != 0 || !AccessList::give(handle, list, mode)) {
        failed(error, systemError());
        return Ownership::Failed;
    }
    // Kept only when both owner and group match the old file.
    return now.user == old.user && now.group == old.group ? Ownership::Kept : Ownership::HandedOn;
#else
    Q_UNUSED(handle)
    Q_UNUSED(old)
    Q_UNUSED(accessList)
    Q_UNUSED(error)
    return Ownership::HandedOn;
#endif
}

bool takeNewFileRights(int handle, const QByteArray &folderDefaults, QString *error)
{
#ifdef Q_OS_UNIX
    // An empty list means the folder has no default list, so the mode from the umask applies
    // instead.
    const QByteArray list = AccessList::inherited(folderDefaults, 0666);
    const bool given = list.isEmpty() ? ::fchmod(handle, mode_t(newFileMode())) == 0
                                      : AccessList::give(handle, list, newFileMode());
    return given || failed(error, systemError());
#else
    Q_UNUSED(handle)
    Q_UNUSED(folderDefaults)
    Q_UNUSED(error)
    return true;
#endif
}

quint32 newFileMode()
{
#ifdef Q_OS_UNIX
    // The umask is read where the system shows it: setting it to learn it
    // changes it for every thread meanwhile. Else it is set, for that moment,
    // to one that can only make a file of another thread more private.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            bool ok = false;
            // For example, "Umask:\t0022" is parsed as octal 022, giving 0666 & ~022 = 0644.
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return 0666 & ~mask;
        }
    }
    // 077 is set, then the old mask is put back at once.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~quint32(mask);
#else
    return 0666;
#endif
}

QString userTag()
{
#ifdef Q_OS_UNIX
    return QString::number(::geteuid());
#else
    return QString();
#endif
}

bool openDuplicate(QFile &file, const QFileDevice &of, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    // The duplicate is closed on exec; on success the QFile closes it through AutoCloseHandle,
    // otherwise it is closed here.
    const int handle = of.handle() >= 0 ? ::fcntl(of.handle(), F_DUPFD_CLOEXEC, 0) : -1;
    if (handle < 0)
        return false;
    if (file.open(handle, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(handle);
#else
    Q_UNUSED(file)
    Q_UNUSED(of)
    Q_UNUSED(mode)
#endif
    return false;
}

QString writeFailureReason(QFileDevice &file)
{
    // The text of a device that never set a reason.
    static const QString unset = QFile().errorString();
    if (file.error() != QFileDevice::NoError && file.errorString() != unset)
        return file.errorString();
#ifdef Q_OS_UNIX
    struct stat info;
    const int fd = file.handle();
    // Probes one byte at the current end; if that write succeeds, the result is empty because
    // writing works again.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && ::pwrite(fd, "", 1, info.st_size) < 0)
        return systemError();
#endif
    return QString();
}

bool sync(QFileDevice &file, QString *error)
{
    // Qt's buffer must reach the system first, or fsync would leave those bytes out.
    if (!file.flush())
        return failed(error, file.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return failed(error, systemError());
#endif
    return true;
}

void startWriteback(QFileDevice &file, qint64 from, qint64 to)
{
#ifdef Q_OS_LINUX
    // An empty or reversed range does nothing; the request starts writeback and does not wait for
    // it.
    if (to > from && file.flush())
        ::sync_file_range(file.handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file)
    Q_UNUSED(from)
    Q_UNUSED(to)
#endif
}

} // namespace DurableFile
