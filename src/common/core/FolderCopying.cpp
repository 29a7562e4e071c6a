#include "FolderHandle.h"

#include "AccessList.h"
#include "FolderHandleDetail.h"
#include "HandlePath.h"
#include "LinkRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace FolderHandleDetail;

namespace {

constexpr qint64 CopyChunk = 1 << 20;

// Opens an existing regular file as `file` with `openMode`, `name` taken
// from the folder open as `folder`: looked at first without opening it, so
// that a folder, pipe, socket or device is refused before anything opens it.
bool openExisting(QFile &file, int folder, const QByteArray &name, bool followLast,
                  QIODevice::OpenMode openMode, QString *error)
{
#ifdef Q_OS_UNIX
    const HeldEntry entry(folder, name, followLast);
    if (!entry.isOpen())
        return failedWith(error, errno);
    return entry.open(file, openMode, error);
#else
    Q_UNUSED(folder)
    Q_UNUSED(followLast)
    file.setFileName(QFile::decodeName(name));
    return file.open(openMode | QIODevice::ExistingOnly) || failed(error, file.errorString());
#endif
}

} // namespace

bool FolderHandle::open(QFile &file, const QString &name, QIODevice::OpenMode openMode,
                        QString *error) const
{
#ifdef Q_OS_UNIX
    return openExisting(file, m_handle, encoded(name), false, openMode, error);
#else
    return openExisting(file, -1, QFile::encodeName(filePath(name)), false, openMode, error);
#endif
}

bool FolderHandle::openFollowingLast(QFile &file, const QString &name, QIODevice::OpenMode openMode,
                                     QString *error) const
{
#ifdef Q_OS_UNIX
    if (!HandlePath::available())
        return openLocated(locate(*this, name), file, openMode, error);
    return openExisting(file, m_handle, encoded(name), true, openMode, error);
#else
    return openExisting(file, -1, QFile::encodeName(filePath(name)), true, openMode, error);
#endif
}

bool FolderHandle::openPath(QFile &file, const QString &path, QIODevice::OpenMode openMode,
                            QString *error)
{
#ifdef Q_OS_UNIX
    if (!HandlePath::available())
        return openLocated(locate(path), file, openMode, error);
    return openExisting(file, AT_FDCWD, encoded(path), true, openMode, error);
#else
    return openExisting(file, -1, QFile::encodeName(path), true, openMode, error);
#endif
}

bool FolderHandle::openLocated(const Target &target, QFile &file, QIODevice::OpenMode openMode,
                               QString *error)
{
    // Without /proc a file is opened again only by its last name, never
    // through a link there: every link on the way was followed by the walk,
    // as the system follows it.
    if (!target.refusedLink.isEmpty())
        return failed(error, QString::fromLatin1(LinkRule::NotFollowedReason));
    if (!target.folder.isOpen())
        return failed(error, target.folder.openError());
    if (!target.entry.isOpen())
        return failedWith(error, ENOENT);
    return target.entry.open(file, openMode, error);
}

bool FolderHandle::linkOrCopy(int handle, const QString &to, QString *error,
                              DurableFile::FileId &made) const
{
#ifdef Q_OS_LINUX
    struct stat file;
    if (::fstat(handle, &file) != 0)
        return failedWith(error, errno);
    // A second name of another user's file in a shared folder would be one
    // that this user can neither move onto the backup's name nor take away.
    if (mayReplace(DurableFile::stateFrom(file))) {
        const QByteArray name = encoded(to);
        // The open file itself, never what its name holds now: directly
        // where this user may, else through its entry in /proc.
        made = DurableFile::stateFrom(file).id;
        if (::linkat(handle, "", m_handle, name.constData(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, HandlePath::of(handle).constData(), m_handle, name.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Only a file system without hard links (or no /proc) is worth a
        // copy; anything else (the name is taken, no room) would fail the
        // copy too.
        if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
            errno != EOPNOTSUPP && errno != ENOENT)
            return failedWith(error, errno);
    }
#endif
    return copy(handle, to, error, made);
}

bool FolderHandle::copy(int handle, const QString &to, QString *error,
                        DurableFile::FileId &made) const
{
#ifdef Q_OS_UNIX
    // Closed to others until it is whole: then it takes the file's own
    // owner, mode and list.
    const DurableFile::FileState state = DurableFile::stateOf(handle);
    QFile target;
    if (!create(target, to, state.mode & 0600, QIODevice::WriteOnly, error))
        return false;
    QByteArray chunk(int(CopyChunk), '\0');
    int code = 0;
    for (off_t at = 0; code == 0;) {
        const ssize_t got = ::pread(handle, chunk.data(), size_t(chunk.size()), at);
        if (got == 0)
            break;
        if (got < 0) {
            code = errno == EINTR ? 0 : errno;
            continue;
        }
        at += got;
        for (ssize_t put = 0; code == 0 && put < got;) {
            const ssize_t wrote =
                ::write(target.handle(), chunk.constData() + put, size_t(got - put));
            // A write that takes nothing has no room left.
            code = wrote > 0 || (wrote < 0 && errno == EINTR) ? 0 : wrote < 0 ? errno : ENOSPC;
            put += qMax<ssize_t>(wrote, 0);
        }
    }
    bool copied = code == 0 || failedWith(error, code);
    // Owner and mode after the last byte: a write by another than root
    // clears set-id bits. A copy that cannot hand on its rights is none.
    const std::optional<QByteArray> list = copied ? AccessList::read(handle) : std::nullopt;
    if (copied && !list)
        copied = failedWith(error, errno);
    copied = copied && DurableFile::takeOwnership(target.handle(), state, *list, error) !=
                           DurableFile::Ownership::Failed;
    copied = copied && DurableFile::sync(target, error);
    made = DurableFile::idOf(target);
    target.close();
    if (!copied)
        remove(to, made);
    return copied;
#else
    Q_UNUSED(handle)
    Q_UNUSED(to)
    Q_UNUSED(made)
    return failedWith(error, ENOTSUP);
#endif
}

QString FolderHandle::linkOrCopyBeside(int handle, const QString &name, QString *error,
                                       DurableFile::FileId *made) const
{
    DurableFile::FileId second;
    const QString fresh =
        freshName(*this, name, TemporaryEnd, error, [&](const QString &candidate, QString *reason) {
            return linkOrCopy(handle, candidate, reason, second);
        });
    if (made)
        *made = fresh.isEmpty() ? DurableFile::FileId() : second;
    return fresh;
}
