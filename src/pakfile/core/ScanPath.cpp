/*
 * Shared path helpers for the dependency scanners. Text taken from file bytes is cut at the first
 * NUL and cleaned into a path relative to the game folder. isFollowable then checks it cannot
 * leave that folder, admit drops duplicates and refused paths, and resolved maps what is left to
 * its spelling on disk. readWhole and fitsInMap bound what is read from disk, and log collects
 * messages only when the caller passes a list.
 */
#include "ScanPath.h"

#include "CPath.h"
#include "CScanFoundList.h"
#include "CScanRecord.h"
#include "DurableFile.h"
#include "PakfileErrors.h"
#include "ReadForUser.h"
#include "functions.h"

#include <QFile>
#include <QVector>

namespace ScanPath {

QString textBeforeNul(const QByteArray &bytes)
{
    // With no NUL, indexOf gives -1 and the whole array is used; for example "abc\0\0" gives
    // "abc".
    const int nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

void clean(QString &path)
{
    normalizePath(path);
    // normalizePath keeps the "/" of an absolute path; a value from a file
    // names something below the game folder.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
}

void clean(QByteArray &path)
{
    // Only the part before the first NUL is cleaned, and anything after it is dropped from `path`.
    QString text = textBeforeNul(path);
    clean(text);
    path = text.toLatin1();
}

QString collapsed(const QString &path)
{
    QString text = path;
    collapseSeparators(text);
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    return text;
}

bool isFollowable(const QString &path)
{
    // CPath splits at "|" as well, so it counts as a separator here too.
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/')).replace(QLatin1Char('|'), QLatin1Char('/'));
    // A path rooted with "\" becomes "/..." after the replace and is refused like any absolute
    // path.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return false;
    // Only the first two characters are checked, so "c:" followed by anything is refused, for
    // example "c:/x" or "c:x".
    if (text.size() >= 2 && text.at(1) == QLatin1Char(':') && text.at(0).isLetter())
        return false;
    // The split keeps empty parts, so "a//b" and a trailing "a/" both yield an empty part and are
    // refused below.
    const QVector<QStringView> parts = QStringView(text).split(QLatin1Char('/'));
    for (const QStringView &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QChar(0)))
            return false;
    }
    return true;
}

QString resolved(const QString &path, const QString &baseDirectory, CDirectoryListings &listings)
{
    // Without a game folder there is nothing to look up, so the path is kept as built.
    if (baseDirectory.isEmpty())
        return path;
    const CPath onDisk = CPath(path, true).resolve(baseDirectory, false, listings);
    // When resolve finds no match on disk, the built path is recorded as it is.
    return onDisk.isEmpty() ? path : onDisk.toString();
}

QString admit(const QString &path, const CScanFoundList &found, const QString &baseDirectory,
              QStringList *errors)
{
    // The safety check comes before the duplicate check, so an unsafe path is logged each time it
    // turns up.
    if (!isFollowable(path)) {
        log(errors, PakfileError::UnsafePath, path);
        return QString();
    }
    // Testing the list first spares a disk lookup for an entry that is already recorded.
    if (found.contains(path))
        return QString();
    return resolved(path, baseDirectory, found.listings());
}

bool namesNonFolder(const QString &baseDirectory, const QString &entry)
{
    if (baseDirectory.isEmpty())
        return false;
    const DurableFile::FileState state = DurableFile::stateAt(baseDirectory + entry, true);
    // An invalid id means nothing exists at that name; a folder is not recorded as a file.
    return state.id.isValid() && !state.isFolder();
}

void log(QStringList *errors, const char *text, const QString &entry, const QString &reason)
{
    if (!errors)
        return;
    QString line = QString::fromLatin1(text).arg(entry);
    if (!reason.isEmpty())
        line += QString::fromLatin1(PakfileError::ReadReason).arg(reason);
    errors->append(line);
}

bool readWhole(const QString &path, QByteArray &bytes, QString *reason)
{
    QFile file;
    if (!ReadForUser::openFollowingLinks(file, path, reason))
        return false;
    const BoundedRead::Result read = BoundedRead::readWhole(file, MaxScriptBytes, bytes);
    // A plain read failure leaves the reason empty; every other result is put into words by
    // BoundedRead::reasonOf.
    if (reason)
        *reason = read == BoundedRead::Result::Failed
                      ? QString()
                      : BoundedRead::reasonOf(read, file,
                                              QString::fromLatin1(PakfileError::TooLargeForScript));
    return read == BoundedRead::Result::Read;
}

bool fitsInMap(const QFileDevice &file, QString *reason)
{
    // A file of exactly MaxMapFileBytes still fits.
    if (BoundedRead::sizeOf(file) <= MaxMapFileBytes)
        return true;
    if (reason)
        *reason = QString::fromLatin1(PakfileError::TooLargeForMap);
    return false;
}

} // namespace ScanPath
