#include "FolderHandle.h"

#include "FolderHandleDetail.h"
#include "SiblingName.h"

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

// Whether names may be exchanged where the system can (tests turn it off).
bool exchangeAllowed = true;
// How often a name that keeps changing under a save is looked at again.
constexpr int ReplaceTries = 4;
// New names tried before a folder is taken to be full of them.
constexpr int FreshNameTries = 32;

} // namespace

QString FolderHandleDetail::freshName(const FolderHandle &folder, const QString &target,
                                      const QString &end, QString *error,
                                      const std::function<bool(const QString &, QString *)> &make)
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
