#include "CExtractionFile.h"

#include "CSaveFile.h"
#include "SiblingName.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// New names tried before a folder is taken to be full of them.
constexpr int FreshNameTries = 32;

// The text a device gives when nothing set a reason.
const QString &unsetReason()
{
    static const QString text = QFile().errorString();
    return text;
}

// What a new file's mode is when it is made with "rw" for all: the user's
// file creation mask taken off. Read where the system shows it, as setting
// the mask to read it would change it for every thread meanwhile; else set
// to a narrower one for that moment, which can only make a file of another
// thread more private.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (line.startsWith("Umask:") && ok)
                    return mode_t(0666 & ~mask);
            }
        }
        const mode_t mask = ::umask(077);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Gives the temporary file `from` the name `to` in `folder`: where nothing
// has it, or where the user's own file `old` still has it. Any other file
// that took the name meanwhile keeps it.
bool putInPlace(int folder, const QByteArray &from, const QByteArray &to,
                const DurableFile::FileId &old)
{
    struct stat info;
    if (::fstatat(folder, to.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (DurableFile::FileId{quint64(info.st_dev), quint64(info.st_ino)} != old) {
            errno = EEXIST;
            return false;
        }
        return ::renameat(folder, from.constData(), folder, to.constData()) == 0;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // Where the file system has no such rename, a link refuses a taken name
    // as well.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return false;
    ::unlinkat(folder, from.constData(), 0);
    return true;
}

} // namespace

CExtractionFile::CExtractionFile(const CExtractionFolder &folder, const QString &relative)
    : m_folder(folder)
    , m_relative(relative)
{}

CExtractionFile::~CExtractionFile()
{
    if (isOpen())
        close();
    drop();
}

QString CExtractionFile::fileName() const
{
    QString relative = m_relative;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return m_folder.path() + QLatin1Char('/') + relative;
}

bool CExtractionFile::open(OpenMode mode)
{
    m_folderRefused = m_writeFailed = false;
    drop();
    QString reason;
    if (!m_folder.locate(m_relative, m_place, &reason)) {
        setErrorString(reason);
        return false;
    }
    // Closed to others until the file has its last byte and its mode.
    const QString beside = m_folder.path() + QLatin1Char('/') + QFile::decodeName(m_place.name);
    int handle = -1;
    for (int i = 0; i < FreshNameTries && handle < 0; ++i) {
        m_temporary = QFile::encodeName(QFileInfo(SiblingName::temporary(beside)).fileName());
        handle = ::openat(m_place.folder, m_temporary.constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    if (handle < 0) {
        const int code = errno;
        m_temporary.clear();
        drop();
        m_folderRefused = code == EACCES || code == EPERM || code == EROFS;
        setErrorString(m_folderRefused ? CSaveFile::folderMessage(fileName())
                                       : qt_error_string(code));
        return false;
    }
    if (!QFile::open(handle, mode | QIODevice::WriteOnly, AutoCloseHandle)) {
        ::close(handle);
        const QString failed = errorString();
        drop();
        setErrorString(failed);
        return false;
    }
    return true;
}

qint64 CExtractionFile::writeData(const char *data, qint64 length)
{
    if (m_writeFailed)
        return -1;
    const qint64 written = QFile::writeData(data, length);
    if (written == length)
        return written;
    m_writeFailed = true;
    // A short write leaves no reason: the temporary file, dropped anyway, is
    // asked for it.
    const QString reason = DurableFile::writeFailureReason(*this);
    if (!reason.isEmpty())
        setErrorString(reason);
    return -1;
}

bool CExtractionFile::commit()
{
    if (!isOpen() || m_place.folder < 0)
        return false;
    bool placed = !m_writeFailed && flush();
    QString reason = placed ? QString() : errorString();
    if (placed) {
        // After the last byte, as it lets others read the file; before the
        // sync, so that the disk has it with the bytes.
        if (m_place.old.id.isValid())
            DurableFile::takeOwnership(handle(), m_place.old);
        else
            ::fchmod(handle(), newFileMode());
        placed = DurableFile::sync(*this, &reason);
    }
    if (placed && putInPlace(m_place.folder, m_temporary, m_place.name, m_place.old.id)) {
        m_temporary.clear();
        ::fsync(m_place.folder);
    } else if (placed) {
        placed = false;
        reason = qt_error_string(errno);
    }
    close();
    drop();
    if (!placed)
        setErrorString(reason);
    return placed;
}

void CExtractionFile::cancelWriting()
{
    const QString reason = errorString();
    if (isOpen())
        close();
    drop();
    setErrorString(reason == unsetReason() ? QString() : reason);
}

void CExtractionFile::drop()
{
    if (m_place.folder < 0)
        return;
    if (!m_temporary.isEmpty())
        ::unlinkat(m_place.folder, m_temporary.constData(), 0);
    m_temporary.clear();
    ::close(m_place.folder);
    m_place.folder = -1;
}

QString CExtractionFile::folderOr(const QString &text) const
{
    return m_folderRefused ? errorString() : text;
}

QString CExtractionFile::failure(const QString &text) const
{
    const QString reason = errorString();
    const bool said = reason.isEmpty() || reason == unsetReason() || text.endsWith(reason);
    return m_folderRefused ? reason : said ? text : QStringLiteral("%1 (%2)").arg(text, reason);
}
