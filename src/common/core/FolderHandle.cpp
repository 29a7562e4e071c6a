#include "FolderHandle.h"

#include "AccessList.h"
#include "LinkRule.h"
#include "SiblingName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 CopyChunk = 1 << 20;
const QString TemporaryEnd = QStringLiteral(".tmp");
// Whether names may be exchanged where the system can (tests turn it off).
bool exchangeAllowed = true;
// How often a name that keeps changing under a save is looked at again.
constexpr int ReplaceTries = 4;
// New names tried before a folder is taken to be full of them.
constexpr int FreshNameTries = 32;

#ifdef Q_OS_UNIX
// A handle that works in the folder but reads nothing of it: a folder this
// user may pass through but not list is still one to save in.
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
#endif

QString reasonOf(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool failedWith(QString *error, int code)
{
    return failed(error, reasonOf(code));
}

#ifdef Q_OS_UNIX
QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// Nothing but "." or empty parts left: the part before them is the last.
bool onlyTrailing(const QList<QByteArray> &parts)
{
    for (const QByteArray &part : parts) {
        if (!part.isEmpty() && part != ".")
            return false;
    }
    return true;
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    if (name == "..")
        return folder.left(qMax(folder.lastIndexOf('/'), 1));
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Only the folder's owner renames or removes a file in a shared (sticky)
// folder: a second name of another user's file there would be one that this
// user can neither move onto the backup's name nor take away again.
bool othersInSharedFolder(int folder, const struct stat &file)
{
    const uid_t me = ::geteuid();
    struct stat shared;
    return me != 0 && file.st_uid != me && ::fstat(folder, &shared) == 0 &&
           (shared.st_mode & S_ISVTX) && shared.st_uid != me;
}
#endif

} // namespace

FolderHandle::FolderHandle(const QString &path)
    : m_path(path)
{
#ifdef Q_OS_UNIX
    m_handle = ::open(encoded(path).constData(), FolderFlags);
    if (m_handle < 0)
        fail(errno);
#endif
}

FolderHandle::~FolderHandle()
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

FolderHandle::FolderHandle(FolderHandle &&other) noexcept
{
    *this = std::move(other);
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        std::swap(m_handle, other.m_handle);
        m_path.swap(other.m_path);
        m_error.swap(other.m_error);
        std::swap(m_errorCode, other.m_errorCode);
    }
    return *this;
}

void FolderHandle::fail(int code)
{
#ifdef Q_OS_UNIX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
    m_handle = -1;
    m_errorCode = code;
    m_error = reasonOf(code);
}

namespace {

// Links followed as the system follows them for a save.
struct SystemRule : FolderHandle::Guide
{
    bool follows(int folder, const QByteArray &name) override
    {
        return LinkRule::followsAt(folder, name);
    }
};

} // namespace

FolderHandle::Target FolderHandle::locate(const QString &path)
{
    SystemRule rule;
    return locate(path, rule);
}

FolderHandle::Target FolderHandle::locate(const QString &path, Guide &guide)
{
    Target target;
#ifdef Q_OS_UNIX
    // Walked a part at a time, each folder opened from the one before and
    // never through a link, so that what is checked is what is used.
    QByteArray absolute = encoded(path);
    if (!absolute.startsWith('/'))
        absolute = encoded(QDir::currentPath()) + '/' + absolute;
    QList<QByteArray> pending = absolute.split('/');
    FolderHandle &folder = target.folder;
    QByteArray at("/");
    folder.m_handle = ::open("/", FolderFlags);
    if (folder.isOpen())
        guide.entered(folder.m_handle);
    int links = 0;
    QByteArray leaf;
    while (folder.isOpen() && leaf.isEmpty()) {
        if (onlyTrailing(pending)) {
            folder.fail(EISDIR);
            break;
        }
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        struct stat info;
        if (::fstatat(folder.m_handle, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && onlyTrailing(pending))
                leaf = name;
            else
                folder.fail(errno);
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!guide.follows(folder.m_handle, name)) {
                target.refusedLink = QFile::decodeName(joined(at, name));
                folder.fail(EACCES);
                break;
            }
            const QByteArray to = ++links <= MaxLinks ? folder.linkAt(name) : "";
            if (to.isEmpty()) {
                folder.fail(links <= MaxLinks ? errno : ELOOP);
            } else if (to.startsWith('/')) {
                folder = FolderHandle(QStringLiteral("/"));
                at = "/";
                if (folder.isOpen())
                    guide.entered(folder.m_handle);
            }
            pending = to.split('/') + pending;
            continue;
        }
        if (onlyTrailing(pending)) {
            leaf = name;
            continue;
        }
        const int next = ::openat(folder.m_handle, name.constData(), FolderFlags | O_NOFOLLOW);
        if (next < 0) {
            // A folder that turned into a link since is looked at again.
            if (errno == ELOOP && ++links <= MaxLinks)
                pending.prepend(name);
            else
                folder.fail(errno);
            continue;
        }
        ::close(folder.m_handle);
        folder.m_handle = next;
        at = joined(at, name);
        guide.entered(next);
    }
    folder.m_path = QFile::decodeName(at);
    target.name = QFile::decodeName(leaf);
#else
    Q_UNUSED(guide)
    const QFileInfo info(path);
    target.folder = FolderHandle(info.absolutePath());
    target.name = info.fileName();
#endif
    if (target.folder.isOpen())
        target.old = target.folder.stateAt(target.name);
    return target;
}

QString FolderHandle::filePath(const QString &name) const
{
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

DurableFile::FileId FolderHandle::id() const
{
    return DurableFile::idOf(m_handle);
}

bool FolderHandle::atItsPath(QString *reason) const
{
    int code = 0;
    bool here = false;
#ifdef Q_OS_UNIX
    struct stat named;
    if (::stat(encoded(m_path).constData(), &named) != 0)
        code = errno;
    else if (!S_ISDIR(named.st_mode))
        code = ENOTDIR;
    else
        here = DurableFile::FileId{quint64(named.st_dev), quint64(named.st_ino)} == id();
#else
    here = QFileInfo(m_path).isDir();
#endif
    if (reason)
        *reason = code ? reasonOf(code) : QString();
    return here;
}

QString FolderHandle::movedMessage() const
{
    QString reason;
    atItsPath(&reason);
    const QString text = QString::fromLatin1(MovedText).arg(QDir::toNativeSeparators(m_path));
    return reason.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(reason);
}

DurableFile::FileState FolderHandle::stateAt(const QString &name) const
{
#ifdef Q_OS_UNIX
    return DurableFile::stateAt(m_handle, name);
#else
    return DurableFile::stateAt(filePath(name));
#endif
}

QByteArray FolderHandle::linkAt(const QByteArray &name) const
{
#ifdef Q_OS_UNIX
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(m_handle, name.constData(), target.data(), target.size());
    if (length > 0 && length < target.size()) {
        target.truncate(int(length));
        return target;
    }
    errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
#else
    Q_UNUSED(name)
#endif
    return QByteArray();
}

FolderHandle FolderHandle::folderAt(const QByteArray &path, bool followLinks) const
{
    FolderHandle folder;
    const QString named = QFile::decodeName(path);
    folder.m_path = path == "." ? m_path : QDir::isAbsolutePath(named) ? named : filePath(named);
#ifdef Q_OS_UNIX
    folder.m_handle =
        ::openat(m_handle, path.constData(), FolderFlags | (followLinks ? 0 : O_NOFOLLOW));
    if (folder.m_handle < 0)
        folder.fail(errno);
#else
    Q_UNUSED(followLinks)
    folder = FolderHandle(folder.m_path);
#endif
    return folder;
}

bool FolderHandle::isOthersFile(const QString &name) const
{
    const DurableFile::FileState state = stateAt(name);
#ifdef Q_OS_UNIX
    return state.id.isValid() && state.user != ::geteuid();
#else
    return false;
#endif
}

bool FolderHandle::create(QFile &file, const QString &name, quint32 mode,
                          QIODevice::OpenMode openMode, QString *error) const
{
#ifdef Q_OS_UNIX
    const int access = openMode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    const int fd = ::openat(m_handle, encoded(name).constData(),
                            access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return failedWith(error, errno);
    if (file.open(fd, openMode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    ::unlinkat(m_handle, encoded(name).constData(), 0);
    return failed(error, file.errorString());
#else
    Q_UNUSED(mode)
    file.setFileName(filePath(name));
    return file.open(openMode | QIODevice::NewOnly) || failed(error, file.errorString());
#endif
}

namespace {

// Calls `make` with new names beside `target` ending in `end` until one is
// free: false from `make` with the name then taken means another file had it.
QString freshName(const FolderHandle &folder, const QString &target, const QString &end,
                  QString *error, const std::function<bool(const QString &, QString *)> &make)
{
    for (int i = 0; i < FreshNameTries; ++i) {
        const QString name = QFileInfo(SiblingName::fresh(folder.filePath(target), end)).fileName();
        QString reason;
        if (make(name, &reason))
            return name;
        if (!folder.stateAt(name).id.isValid()) {
            failed(error, reason);
            return QString();
        }
    }
    failedWith(error, EEXIST);
    return QString();
}

} // namespace

QString FolderHandle::createBeside(QFile &file, const QString &target, quint32 mode,
                                   QIODevice::OpenMode openMode, QString *error) const
{
    return freshName(*this, target, TemporaryEnd, error, [&](const QString &name, QString *reason) {
        return create(file, name, mode, openMode, reason);
    });
}

bool FolderHandle::remove(const QString &name, const DurableFile::FileId &id) const
{
#ifdef Q_OS_UNIX
    return stateAt(name).id == id && ::unlinkat(m_handle, encoded(name).constData(), 0) == 0;
#else
    return stateAt(name).id == id && QFile::remove(filePath(name));
#endif
}

bool FolderHandle::replace(const QString &from, const QString &to, QString *error) const
{
#ifdef Q_OS_UNIX
    if (::renameat(m_handle, encoded(from).constData(), m_handle, encoded(to).constData()) != 0)
        return failedWith(error, errno);
    return true;
#else
    // No atomic replacement through Qt's public API here: the old file goes
    // first, so a crash in between leaves only the new file under `from`.
    QFile::remove(filePath(to));
    QFile source(filePath(from));
    return source.rename(filePath(to)) || failed(error, source.errorString());
#endif
}

bool FolderHandle::placeNew(const QString &from, const QString &to, QString *error) const
{
#ifdef Q_OS_UNIX
    const QByteArray source = encoded(from), target = encoded(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(m_handle, source.constData(), m_handle, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return failedWith(error, errno);
#endif
    // Where the file system has no such rename, a link refuses a taken name
    // as well.
    if (::linkat(m_handle, source.constData(), m_handle, target.constData(), 0) != 0)
        return failedWith(error, errno);
    ::unlinkat(m_handle, source.constData(), 0);
    return true;
#else
    QFile source(filePath(from));
    return source.rename(filePath(to)) || failed(error, source.errorString());
#endif
}

FolderHandle::Swap FolderHandle::exchange(const QString &from, const DurableFile::FileId &made,
                                          const QString &to, const DurableFile::FileId &old,
                                          QString *error) const
{
    // Checked first, so that as a rule no other file is ever moved.
    if (stateAt(from).id != made)
        return Swap::SourceReplaced;
    if (stateAt(to).id != old)
        return Swap::TargetReplaced;
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    if (!exchangeAllowed)
        return Swap::Unsupported;
    const QByteArray source = encoded(from), target = encoded(to);
    if (::renameat2(m_handle, source.constData(), m_handle, target.constData(), RENAME_EXCHANGE) !=
        0) {
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP)
            return Swap::Unsupported;
        failedWith(error, errno);
        return stateAt(from).id != made ? Swap::SourceReplaced : Swap::Failed;
    }
    // Once the file meant has the name, it keeps it: whatever `from` holds
    // by now stays there. Exchanging back would hand `to` to what someone put
    // at `from` after the exchange.
    if (stateAt(to).id == made)
        return Swap::Done;
    // Another file was put at `from` before the exchange and went in: each
    // name gets back what it had.
    ::renameat2(m_handle, source.constData(), m_handle, target.constData(), RENAME_EXCHANGE);
    return Swap::SourceReplaced;
#else
    Q_UNUSED(error)
    return Swap::Unsupported;
#endif
}

FolderHandle::Swap FolderHandle::replaceExactly(const QString &from,
                                                const DurableFile::FileId &made, const QString &to,
                                                const DurableFile::FileId &old,
                                                QString *error) const
{
    if (!old.isValid()) {
        if (stateAt(from).id != made)
            return Swap::SourceReplaced;
        if (stateAt(to).id.isValid())
            return Swap::TargetReplaced;
        // Only while nothing has the name; then what took it is checked.
        if (!placeNew(from, to, error))
            return stateAt(to).id.isValid()   ? Swap::TargetReplaced
                   : stateAt(from).id != made ? Swap::SourceReplaced
                                              : Swap::Failed;
        if (stateAt(to).id == made)
            return Swap::Done;
        placeNew(to, from);
        return Swap::SourceReplaced;
    }
    const Swap swap = exchange(from, made, to, old, error);
    if (swap == Swap::Done)
        remove(from, old);
    if (swap != Swap::Unsupported)
        return swap;
    // No exchange on this file system: the checks exchange() made stand.
    if (replace(from, to, error))
        return Swap::Done;
    return stateAt(from).id != made ? Swap::SourceReplaced : Swap::Failed;
}

FolderHandle::Swap FolderHandle::replaceWhatever(const QString &from,
                                                 const DurableFile::FileId &made, const QString &to,
                                                 QString *error) const
{
    Swap swap = Swap::TargetReplaced;
    for (int i = 0; i < ReplaceTries && swap == Swap::TargetReplaced; ++i) {
        const DurableFile::FileState now = stateAt(to);
        // A rename would refuse it too; an exchange would move it aside.
        if (now.isFolder()) {
            failedWith(error, EISDIR);
            return Swap::Failed;
        }
        swap = replaceExactly(from, made, to, now.id, error);
    }
    return swap;
}

FolderHandle::Swap FolderHandle::placeBeside(const QString &from, const DurableFile::FileId &made,
                                             const QString &target, const QString &end,
                                             QString *placed, QString *error) const
{
    Swap swap = Swap::Failed;
    const QString name = freshName(*this, target, end, error, [&](const QString &fresh, QString *) {
        swap = replaceExactly(from, made, fresh, DurableFile::FileId(), error);
        // Only a taken name is worth another; a moved source ends it.
        return swap != Swap::TargetReplaced;
    });
    if (placed)
        *placed = swap == Swap::Done ? name : QString();
    return name.isEmpty() ? Swap::Failed : swap;
}

void FolderHandle::setExchangeForTesting(bool available)
{
    exchangeAllowed = available;
}

namespace {

// Opens an existing regular file as `file` with `openMode`, `name` taken
// from the folder open as `folder`: a folder, pipe, socket or device is
// refused, and never waited on.
bool openExisting(QFile &file, int folder, const QByteArray &name, int flags,
                  QIODevice::OpenMode openMode, QString *error)
{
#ifdef Q_OS_UNIX
    const int access = openMode.testFlag(QIODevice::WriteOnly)
                           ? (openMode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY)
                           : O_RDONLY;
    const int fd = ::openat(folder, name.constData(), access | flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failedWith(error, errno);
    struct stat info;
    const int code = ::fstat(fd, &info) != 0  ? errno
                     : S_ISDIR(info.st_mode)  ? EISDIR
                     : !S_ISREG(info.st_mode) ? EINVAL
                                              : 0;
    if (code == 0 &&
        file.open(fd, openMode & ~QIODevice::ExistingOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return code ? failedWith(error, code) : failed(error, file.errorString());
#else
    Q_UNUSED(folder)
    Q_UNUSED(flags)
    file.setFileName(QFile::decodeName(name));
    return file.open(openMode | QIODevice::ExistingOnly) || failed(error, file.errorString());
#endif
}

} // namespace

bool FolderHandle::open(QFile &file, const QString &name, QIODevice::OpenMode openMode,
                        QString *error) const
{
#ifdef Q_OS_UNIX
    return openExisting(file, m_handle, encoded(name), O_NOFOLLOW, openMode, error);
#else
    return openExisting(file, -1, QFile::encodeName(filePath(name)), 0, openMode, error);
#endif
}

bool FolderHandle::openPath(QFile &file, const QString &path, QIODevice::OpenMode openMode,
                            QString *error)
{
#ifdef Q_OS_UNIX
    return openExisting(file, AT_FDCWD, encoded(path), 0, openMode, error);
#else
    return openExisting(file, -1, QFile::encodeName(path), 0, openMode, error);
#endif
}

bool FolderHandle::mayReplace(const DurableFile::FileState &entry) const
{
#ifdef Q_OS_UNIX
    const uid_t me = ::geteuid();
    struct stat folder;
    return me == 0 || !entry.id.isValid() || entry.user == me || ::fstat(m_handle, &folder) != 0 ||
           !(folder.st_mode & S_ISVTX) || folder.st_uid == me;
#else
    Q_UNUSED(entry)
    return true;
#endif
}

bool FolderHandle::linkOrCopy(int handle, const QString &to, QString *error,
                              DurableFile::FileId &made) const
{
#ifdef Q_OS_LINUX
    struct stat file;
    if (::fstat(handle, &file) != 0)
        return failedWith(error, errno);
    if (!othersInSharedFolder(m_handle, file)) {
        const QByteArray name = encoded(to);
        // The open file itself, never what its name holds now: directly
        // where this user may, else through its entry in /proc.
        made = DurableFile::stateFrom(file).id;
        if (::linkat(handle, "", m_handle, name.constData(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(handle)).constData(),
                     m_handle, name.constData(), AT_SYMLINK_FOLLOW) == 0)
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
    // clears set-id bits.
    if (copied)
        DurableFile::takeOwnership(target.handle(), state, AccessList::of(handle));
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

bool FolderHandle::sync() const
{
#ifdef Q_OS_UNIX
    // A handle that only finds names cannot sync them.
    const int fd = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
#else
    return true;
#endif
}
