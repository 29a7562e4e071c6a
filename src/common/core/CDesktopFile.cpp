/*
 * Opens a local file with the desktop's default application, but on Unix other than macOS and
 * Android it first asks whether any application is associated with the file's MIME type, that
 * type's aliases or its ancestors. Associations come from the "Default Applications" and "Added
 * Associations" groups of the mimeapps.list files in the config and application folders. Only
 * where those name none are the .desktop files' MimeType keys searched. A test swaps the opener
 * through setOpener, which is held in a function-local static.
 */
#include "CDesktopFile.h"

#include "ReadForUser.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Shared by setOpener() and open(); while it is empty, QDesktopServices opens the file.
CDesktopFile::Opener &openerOverride()
{
    static CDesktopFile::Opener opener;
    return opener;
}

// The "key=value" lines of one group of a desktop-entry style file, handed
// to `take` with the key and the value's ";"-separated parts.
void readGroup(const QString &path, const QString &group,
               const std::function<void(const QString &, const QStringList &)> &take)
{
    // Never waited on, whatever a folder of applications holds; lines are
    // trimmed, so no text mode is needed.
    QFile file;
    // A list or desktop file that is missing or cannot be opened adds nothing; most of the listed
    // places usually do not exist.
    if (!ReadForUser::openFollowingLinks(file, path))
        return;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every header switches the group, so a later header with the same name enters it again.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // "equals <= 0" skips lines with no "=" and lines whose key is empty, such as "=x".
        if (!inGroup || equals <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        // "text/plain=a.desktop;b.desktop;" gives key "text/plain" and the parts "a.desktop" and
        // "b.desktop"; the empty part after the last ";" is dropped.
        take(line.left(equals).trimmed(),
             line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    }
}
} // namespace

void CDesktopFile::setOpener(Opener opener)
{
    openerOverride() = std::move(opener);
}

CDesktopFile::Result CDesktopFile::open(const QString &path)
{
    if (path.isEmpty())
        return NoFile;
    const QFileInfo info(path);
    // A folder or a missing path gives NoFile.
    if (!info.isFile())
        return NoFile;
    const QString absolutePath = info.absoluteFilePath();
    // Checked before the opener, so an override is never asked to open a file that has no
    // application.
    if (!hasApplication(absolutePath))
        return NoApplication;
    const Opener &opener = openerOverride();
    const bool opened = opener ? opener(absolutePath)
                               : QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
    return opened ? Opened : NotOpened;
}

bool CDesktopFile::hasApplication(const QString &absolutePath)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const QMimeType type = QMimeDatabase().mimeTypeForFile(absolutePath);
    QStringList names{type.name()};
    // With the ancestors, a subtype such as text/x-csrc counts when only text/plain has an
    // application.
    names << type.aliases() << type.allAncestors();
    return !associations(names).isEmpty();
#else
    Q_UNUSED(absolutePath)
    return true;
#endif
}

QStringList CDesktopFile::associations(const QStringList &mimeTypes)
{
    const QSet<QString> wanted(mimeTypes.cbegin(), mimeTypes.cend());
    QStringList found;
    // Takes the desktop file names a wanted type maps to; only whether any are found matters.
    const auto collect = [&](const QString &key, const QStringList &values) {
        if (wanted.contains(key))
            found << values;
    };
    // Takes the wanted type names that a desktop entry's MimeType key lists.
    const auto listsMimeType = [&](const QString &key, const QStringList &values) {
        if (key != QLatin1String("MimeType"))
            return;
        for (const QString &value : values) {
            if (wanted.contains(value))
                found << value;
        }
    };

    // User settings first, then the system's; every place counts, as any
    // association is enough.
    QStringList lists;
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << folder + QStringLiteral("/mimeapps.list");
    const QStringList applicationFolders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &folder : applicationFolders)
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString &list : std::as_const(lists)) {
        readGroup(list, QStringLiteral("Default Applications"), collect);
        readGroup(list, QStringLiteral("Added Associations"), collect);
    }
    // The walk through every desktop file below the application folders is made only where no list
    // names the type.
    if (!found.isEmpty())
        return found;

    for (const QString &folder : applicationFolders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // The search stops at the first desktop file that lists a wanted type.
        while (it.hasNext() && found.isEmpty())
            readGroup(it.next(), QStringLiteral("Desktop Entry"), listsMimeType);
        if (!found.isEmpty())
            break;
    }
    return found;
}
