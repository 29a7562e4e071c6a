#include "CExtractionFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed in a row before a chain counts as one that never ends, as
// the system counts them.
constexpr int MaxLinks = 40;
// Tries at a name that others keep changing between a look and a step.
constexpr int MaxTries = 8;

// Set `reason` and give the invalid handle.
int refused(QString *reason, const char *text, const QString &shown)
{
    if (reason)
        *reason = QString::fromLatin1(text).arg(shown);
    return -1;
}

int failed(QString *reason, int code)
{
    if (reason)
        *reason = qt_error_string(code);
    return -1;
}

QStringList partsOf(const QString &relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = relative.split(separators, Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

// A link in a folder that no one but this user may change is this user's to
// keep: no one else can have put it there or turned it elsewhere.
bool followable(int folder, const struct stat &link)
{
    struct stat info;
    return link.st_uid == ::geteuid() && ::fstat(folder, &info) == 0 &&
           info.st_uid == ::geteuid() && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

// The folder `name` in `folder`, opened; made first where it is missing and
// `make`. -1 with `reason` set where it is no folder of this user's, or one
// reached through a link not the user's own.
int stepInto(int folder, const QString &name, bool make, const QString &shown, QString *reason)
{
    if (name == QLatin1String("..") || name.contains(QChar(0)))
        return failed(reason, EINVAL);
    const QByteArray encoded = QFile::encodeName(name);
    const char *n = encoded.constData();
    for (int i = 0; i < MaxTries; ++i) {
        const int opened = ::openat(folder, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (opened >= 0) {
            if (::fstat(opened, &info) == 0 && info.st_uid == ::geteuid())
                return opened;
            ::close(opened);
            return refused(reason, CExtractionFolder::OthersFolder, shown);
        }
        const int code = errno;
        if (::fstatat(folder, n, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            if (!followable(folder, info))
                return refused(reason, CExtractionFolder::OthersLink, shown);
            // The user's own link leads where the user chose, as the chosen
            // folder does.
            const int linked = ::openat(folder, n, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            return linked >= 0 ? linked : failed(reason, errno);
        }
        if (code != ENOENT || !make)
            return failed(reason, code);
        // One made by someone else meanwhile is looked at again.
        if (::mkdirat(folder, n, 0777) != 0 && errno != EEXIST)
            return failed(reason, errno);
    }
    return failed(reason, EAGAIN);
}

// The folder that the user's own link `name` in `folder` names the file in,
// opened, and that file's name there; `folder` is closed. -1 with `code` set
// where the link names no file in a folder.
int throughLink(int folder, QByteArray &name, int &code)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), target.size());
    int next = -1;
    code = length < 0 ? errno : ENAMETOOLONG;
    if (length > 0 && length < target.size()) {
        target.truncate(int(length));
        const int slash = target.lastIndexOf('/');
        name = target.mid(slash + 1);
        const QByteArray where = slash < 0 ? QByteArray(".") : target.left(qMax(slash, 1));
        code = EISDIR;
        if (!name.isEmpty() && name != "." && name != "..") {
            // An absolute folder is opened as it is, whatever `folder` is.
            next = ::openat(folder, where.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            code = errno;
        }
    }
    ::close(folder);
    return next;
}

} // namespace

CExtractionFolder::CExtractionFolder(const QString &path)
    : m_path(path)
{
    m_handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_handle < 0)
        failed(&m_error, errno);
}

CExtractionFolder::~CExtractionFolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

int CExtractionFolder::openFolder(const QStringList &parts, bool make, QString *reason) const
{
    if (m_handle < 0)
        return refused(reason, "%1", m_error);
    int folder = ::fcntl(m_handle, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        return failed(reason, errno);
    QString shown;
    for (const QString &part : parts) {
        shown += shown.isEmpty() ? part : QLatin1Char('/') + part;
        const int next = stepInto(folder, part, make, shown, reason);
        ::close(folder);
        if (next < 0)
            return -1;
        folder = next;
    }
    return folder;
}

bool CExtractionFolder::makePath(const QString &relative, QString *reason) const
{
    const int folder = openFolder(partsOf(relative), true, reason);
    if (folder >= 0)
        ::close(folder);
    return folder >= 0;
}

bool CExtractionFolder::locate(const QString &relative, Place &place, QString *reason) const
{
    QStringList parts = partsOf(relative);
    if (parts.isEmpty() || parts.last() == QLatin1String("..") || parts.last().contains(QChar(0)))
        return failed(reason, EINVAL) >= 0;
    const QString shown = parts.join(QLatin1Char('/'));
    QByteArray name = QFile::encodeName(parts.takeLast());
    int folder = openFolder(parts, false, reason);
    if (folder < 0)
        return false;
    int code = ELOOP;
    for (int links = 0; links <= MaxLinks && folder >= 0; ++links) {
        struct stat info;
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            code = errno;
            if (code != ENOENT)
                break;
            place = Place{folder, name, DurableFile::FileState()};
            return true;
        }
        if (S_ISDIR(info.st_mode)) {
            code = EISDIR;
            break;
        }
        const bool link = S_ISLNK(info.st_mode);
        const char *refusal = link ? (followable(folder, info) ? nullptr : OthersLink)
                                   : (info.st_uid != ::geteuid() ? OthersFile : nullptr);
        if (refusal) {
            ::close(folder);
            return refused(reason, refusal, shown) >= 0;
        }
        if (!link) {
            const DurableFile::FileId id{quint64(info.st_dev), quint64(info.st_ino)};
            place = Place{folder, name,
                          DurableFile::FileState{id, quint32(info.st_uid), quint32(info.st_gid),
                                                 quint32(info.st_mode & 07777)}};
            return true;
        }
        folder = throughLink(folder, name, code);
    }
    if (folder >= 0)
        ::close(folder);
    return failed(reason, code) >= 0;
}
