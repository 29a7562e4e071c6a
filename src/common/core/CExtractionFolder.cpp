#include "CExtractionFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries at a name that others keep changing between a look and a step.
constexpr int MaxTries = 8;

// Sets `reason` and fails.
bool refused(QString *reason, const char *text, const QString &shown)
{
    if (reason)
        *reason = QString::fromLatin1(text).arg(shown);
    return false;
}

bool failed(QString *reason, int code)
{
    if (reason)
        *reason = qt_error_string(code);
    return false;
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
bool followable(const FolderHandle &folder, quint32 linkOwner)
{
    struct stat info;
    return linkOwner == ::geteuid() && ::fstat(folder.handle(), &info) == 0 &&
           info.st_uid == ::geteuid() && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

// Moves `folder` on to its folder `name`, made first where it is missing and
// `make`. False with `reason` set where it is no folder of this user's, or one
// reached through a link not the user's own.
bool stepInto(FolderHandle &folder, const QString &name, bool make, const QString &shown,
              QString *reason)
{
    if (name == QLatin1String("..") || name.contains(QChar(0)))
        return failed(reason, EINVAL);
    const QByteArray n = QFile::encodeName(name);
    for (int i = 0; i < MaxTries; ++i) {
        FolderHandle opened = folder.folderAt(n, false);
        struct stat info;
        if (opened.isOpen()) {
            if (::fstat(opened.handle(), &info) != 0 || info.st_uid != ::geteuid())
                return refused(reason, CExtractionFolder::OthersFolder, shown);
            folder = std::move(opened);
            return true;
        }
        const int code = opened.openErrorCode();
        if (::fstatat(folder.handle(), n.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode)) {
            if (!followable(folder, info.st_uid))
                return refused(reason, CExtractionFolder::OthersLink, shown);
            // The user's own link leads where the user chose, as the chosen
            // folder does.
            folder = folder.folderAt(n, true);
            return folder.isOpen() || failed(reason, folder.openErrorCode());
        }
        if (code != ENOENT || !make)
            return failed(reason, code);
        // One made by someone else meanwhile is looked at again.
        if (::mkdirat(folder.handle(), n.constData(), 0777) != 0 && errno != EEXIST)
            return failed(reason, errno);
    }
    return failed(reason, EAGAIN);
}

// Moves `folder` and `name` on to the folder that the user's own link
// `link`, found as `name` in `folder`, names the file in, and that file's
// name there. False with `code` set where the link names no file in a
// folder.
bool throughLink(FolderHandle &folder, QByteArray &name, const HeldEntry &link, int &code)
{
    const QByteArray target = link.linkTarget();
    if (target.isEmpty()) {
        code = errno;
        return false;
    }
    const int slash = target.lastIndexOf('/');
    name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        code = EISDIR;
        return false;
    }
    // An absolute folder is opened as it is, whatever `folder` is.
    folder = folder.folderAt(slash < 0 ? QByteArray(".") : target.left(qMax(slash, 1)), true);
    code = folder.openErrorCode();
    return folder.isOpen();
}

} // namespace

CExtractionFolder::CExtractionFolder(const QString &path)
    : m_folder(path)
{}

bool CExtractionFolder::openFolder(const QStringList &parts, bool make, FolderHandle &folder,
                                   QString *reason) const
{
    if (!m_folder.isOpen())
        return refused(reason, "%1", m_folder.openError());
    folder = m_folder.folderAt(".", true);
    if (!folder.isOpen())
        return failed(reason, folder.openErrorCode());
    QString shown;
    for (const QString &part : parts) {
        shown += shown.isEmpty() ? part : QLatin1Char('/') + part;
        if (!stepInto(folder, part, make, shown, reason))
            return false;
    }
    return true;
}

bool CExtractionFolder::makePath(const QString &relative, QString *reason) const
{
    FolderHandle folder;
    return openFolder(partsOf(relative), true, folder, reason);
}

bool CExtractionFolder::locate(const QString &relative, FolderHandle::Target &place,
                               QString *reason) const
{
    QStringList parts = partsOf(relative);
    if (parts.isEmpty() || parts.last() == QLatin1String("..") || parts.last().contains(QChar(0)))
        return failed(reason, EINVAL);
    const QString shown = parts.join(QLatin1Char('/'));
    QByteArray name = QFile::encodeName(parts.takeLast());
    FolderHandle folder;
    if (!openFolder(parts, false, folder, reason))
        return false;
    for (int links = 0; links <= FolderHandle::MaxLinks; ++links) {
        // One look at the name: what it holds is judged, kept and followed
        // as that look found it.
        HeldEntry entry(folder.handle(), name, false);
        if (!entry.isOpen() && errno != ENOENT)
            return failed(reason, errno);
        const DurableFile::FileState &state = entry.state();
        if (state.isFolder())
            return failed(reason, EISDIR);
        const bool link = state.isLink();
        if (link ? !followable(folder, state.user)
                 : entry.isOpen() && state.user != quint32(::geteuid()))
            return refused(reason, link ? OthersLink : OthersFile, shown);
        if (!link) {
            // The state as checked: only this very file is replaced later.
            place.name = QFile::decodeName(name);
            place.entry = std::move(entry);
            place.folder = std::move(folder);
            return true;
        }
        int code = 0;
        if (!throughLink(folder, name, entry, code))
            return failed(reason, code);
    }
    return failed(reason, ELOOP);
}
