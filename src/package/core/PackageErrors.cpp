/*
 * Builds the error and warning texts that need values filled in, each by placing its arguments
 * into a fixed pattern with QString::arg. Several reuse the pattern constants declared beside
 * them, so the fixed and filled forms of one message read alike. withReason is the common tail: it
 * adds a bracketed reason only when one is given, and deviceReason supplies such reasons from a
 * device. The only state kept between calls is the default error text cached in deviceReason. The
 * Bsp group holds the map and pakfile texts.
 */
#include "PackageErrors.h"

#include "functions.h"

#include <QBuffer>
#include <QFileDevice>

namespace PackageErrors {

QString unableToCreateLeaf(const QString &path)
{
    return QStringLiteral("Delegate Error: Unable to create leaf at \"%1\"").arg(path);
}

QString invalidName(const QString &name)
{
    return QStringLiteral("Request Error: Invalid name \"%1\".").arg(name);
}

QString unableToRename(const QString &path, const QString &name)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" that happens to appear inside
    // the path is not replaced by the name.
    return QStringLiteral("Delegate Error: Unable to rename \"%1\" to \"%2\"").arg(path, name);
}

QString unlistedWarnings(int count)
{
    // The count is printed as given; 3 gives "Package Warning: 3 further warnings are not listed".
    return QStringLiteral("Package Warning: %1 further warnings are not listed").arg(count);
}

QString withReason(const QString &text, const QString &reason)
{
    // Only the bracketed suffix goes through arg, so a '%' already in the text is never read as a
    // placeholder. "Unable to open" with "Permission denied" gives "Unable to open (Permission
    // denied)"; an empty reason leaves the text unchanged.
    return reason.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(reason);
}

QString packagePartOpen(const QString &part, const QString &reason)
{
    // The PackageOpen text, the quoted part, then the reason if any: part "b.dat" with "Permission
    // denied" gives "File Error: Unable to open package \"b.dat\" (Permission denied)".
    return withReason(QString::fromLatin1(PackageOpen) + QStringLiteral(" \"%1\"").arg(part),
                      reason);
}

QString folderClash(const char *kind, const QString &path)
{
    // The kind is a Latin-1 C string; kind and path are filled in one pass.
    return QStringLiteral("%1 Warning: \"%2\" clashes with a file or folder of the same path and "
                          "is left out")
        .arg(QLatin1String(kind), path);
}

QString unsafePaths(int count, const QStringList &named)
{
    QStringList quoted;
    // Each name is quoted as given; none is escaped or shortened.
    for (const QString &name : named)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    QString list = quoted.join(QStringLiteral(", "));
    // When more files were counted than named, the rest are summed up: count 6 with two names
    // gives "\"a\", \"b\" and 4 more". With count at most the number of names, every name is
    // listed and no tail is added.
    if (count > named.size())
        list += QStringLiteral(" and %1 more").arg(count - named.size());
    // Only a count of exactly 1 takes the singular phrase; 0 reads "0 files are left out because
    // their paths".
    const QString what =
        count == 1 ? QStringLiteral("1 file is left out because its path")
                   : QStringLiteral("%1 files are left out because their paths").arg(count);
    return QStringLiteral("Package Warning: %1 cannot be extracted safely: %2").arg(what, list);
}

QString shortWrite(qint64 missing, qint64 total, const QString &reason)
{
    // The chained arg calls fill the pattern's lowest placeholder with the missing byte count and
    // the next with the total, both printed unsigned.
    const QString text =
        QString::fromLatin1(DeviceError::ShortWrite).arg(quint64(missing)).arg(quint64(total));
    return withReason(text, reason);
}

QString deviceReason(const QIODevice *device)
{
    // For a file device its error code decides: with NoError the answer is empty, whatever
    // errorString holds.
    if (const auto *file = qobject_cast<const QFileDevice *>(device))
        return file->error() == QFileDevice::NoError ? QString() : file->errorString();
    // A device that never set a reason answers with this text.
    static const QString unset = QBuffer().errorString();
    const QString reason = device ? device->errorString() : QString();
    return reason == unset ? QString() : reason;
}

QString referencedReplaced(const QString &local, const QString &path)
{
    // Local and path fill %1 and %2 of the shared pattern in one pass.
    return QString::fromLatin1(ReferencedReplaced).arg(local, path);
}

QString referencedThroughOthersLink(const QString &local, const QString &path)
{
    return QString::fromLatin1(ReferencedThroughOthersLink).arg(local, path);
}

namespace Bsp {

QString lumpOutsideFile(int lump)
{
    return QStringLiteral("Read Error: Lump %1 lies outside the file").arg(lump);
}

QString entryOutsidePakfile(const QString &name)
{
    return QStringLiteral("Read Error: Data of pakfile file \"%1\" lies outside the pakfile")
        .arg(name);
}

QString overlappingEntry(const QString &name)
{
    return QStringLiteral("Read Error: Pakfile file \"%1\" shares its bytes with another file")
        .arg(name);
}

QString compressedEntry(const QString &name, int method)
{
    QString how;
    // The named methods are listed as shown; any other number is printed, so 99 gives "method 99".
    switch (method) {
    case 8:
        how = QStringLiteral("deflate");
        break;
    case 9:
        how = QStringLiteral("deflate64");
        break;
    case 12:
        how = QStringLiteral("bzip2");
        break;
    case 14:
        how = QStringLiteral("LZMA");
        break;
    default:
        how = QStringLiteral("method %1").arg(method);
        break;
    }
    return QStringLiteral("Read Error: Pakfile file \"%1\" is compressed (%2) and cannot be read")
        .arg(name, how);
}

QString hiddenPakfileFile(const QString &dropped, const QString &kept)
{
    return QStringLiteral("Pakfile Warning: \"%1\" is hidden by \"%2\", which has the same path")
        .arg(dropped, kept);
}

QString nestedTooDeeply(const QString &name)
{
    return QStringLiteral("Pakfile Warning: \"%1\" is nested too deeply and is left out").arg(name);
}

QString headersDisagree(const QString &name)
{
    return QStringLiteral("Pakfile Warning: \"%1\" has a local header that disagrees with its "
                          "directory entry on how it is stored, and is left out")
        .arg(name);
}

QString lumpWrite(int lump, const QString &name, const QString &error)
{
    // The lump number fills %1 first; name and error then fill %2 and %3 together. Lump 40, name
    // "x" and error "disk full" give "Write Error: Unable to write lump 40 (x)\ndisk full".
    return QStringLiteral("Write Error: Unable to write lump %1 (%2)\n%3")
        .arg(lump)
        .arg(name, error);
}

QString readBack(const QString &error)
{
    return QStringLiteral("Write Error: New map does not read back\n%1").arg(error);
}

QString gameLumpOutside(int index)
{
    return QStringLiteral("Read Error: Game lump %1 lies outside lump 35").arg(index);
}

QString temporaryOpen(const QString &folder, const QString &reason)
{
    return withReason(QString::fromLatin1(TemporaryOpen) +
                          QStringLiteral(" in the folder \"%1\"").arg(folder),
                      reason);
}

QString swapFailed(const QString &reason, bool reopened)
{
    // The reason always follows the first line, which is the same for both outcomes.
    const QString swap = withReason(QString::fromLatin1(SwapUndone), reason);
    if (reopened)
        return swap;
    // Without reopening, everything of SwapFailed from its first newline on is appended, so reason
    // "busy" gives "File Error: Unable to swap finished files (busy)\nDelegate Error: Flush
    // finished successfully, but delegate is no longer valid".
    const QString lost = QString::fromLatin1(SwapFailed);
    return swap + lost.mid(lost.indexOf(QLatin1Char('\n')));
}

QString backupFailed(const QString &backup, const QString &reason)
{
    return QStringLiteral("File Error: Unable to make the backup \"%1\" (%2)").arg(backup, reason);
}

QString backupElsewhere(const QString &backup)
{
    return QStringLiteral("File Warning: The old map is kept as \"%1\", since others hold the "
                          "backup's own names")
        .arg(backup);
}

QString otherFolder(const QString &folder)
{
    return QString::fromLatin1(OtherFolder).arg(folder);
}

QString notReplaceable(const QString &map, const QString &reason)
{
    return withReason(QString::fromLatin1(NotReplaceable).arg(map), reason);
}

// Lumps are kept in the given order; an empty list gives an empty string.
static QString lumpList(const QVector<int> &lumps)
{
    QStringList numbers;
    for (int lump : lumps)
        numbers << QString::number(lump);
    return numbers.join(QStringLiteral(", "));
}

QString cutLumps(const QVector<int> &lumps, const QStringList &unread)
{
    // A single lump picks "lump" and "it is", any other count "lumps" and "they are": {8} gives
    // "inside lump 8; it is read up to its end".
    const bool one = lumps.size() == 1;
    QStringList lines(QStringLiteral("Map Warning: The map file is cut short inside lump%1 %2; %3 "
                                     "read up to its end, and the map cannot be saved")
                          .arg(one ? QString() : QStringLiteral("s"), lumpList(lumps),
                               one ? QStringLiteral("it is") : QStringLiteral("they are")));
    // Each unread line is added below the first; an empty list leaves one line.
    lines += unread;
    return lines.join(QLatin1Char('\n'));
}

QString cutMapNotSaved(const QVector<int> &lumps)
{
    // Same plural rule as cutLumps: {8, 40} gives "inside lumps 8, 40".
    return QStringLiteral("Delegate Error: The map file is cut short inside lump%1 %2 and cannot "
                          "be saved")
        .arg(lumps.size() == 1 ? QString() : QStringLiteral("s"), lumpList(lumps));
}

QString notLatin1(const QString &path)
{
    return QStringLiteral("Delegate Error: Pakfile path \"%1\" has characters outside Latin-1, "
                          "which a pakfile name cannot hold")
        .arg(path);
}

QString texdataStringMissing(int index)
{
    return QStringLiteral("Delegate Error: Texture name table refers to string %1, which the new "
                          "list does not have")
        .arg(index);
}

QString referencedOpen(const QString &local, const QString &path)
{
    return QStringLiteral("File Error: Unable to open \"%1\" referenced by \"%2\"")
        .arg(local, path);
}

QString referencedRead(const QString &local, const QString &path)
{
    return QStringLiteral("Read Error: Incomplete read of \"%1\" referenced by \"%2\"")
        .arg(local, path);
}

QString referencedTooLarge(const QString &local, const QString &path)
{
    return QString::fromLatin1(ReferencedTooLarge).arg(local, path);
}

QString pakfileRead(const QString &path, const QString &error)
{
    return QStringLiteral("Read Error: Unable to read pakfile file \"%1\"\n%2").arg(path, error);
}

QString localEntryWrite(const QString &path)
{
    return QStringLiteral("Write Error: Incomplete write of local directory entry for \"%1\"")
        .arg(path);
}

QString centralEntryWrite(const QString &path)
{
    return QStringLiteral(
               "Write Error: Incomplete write of pakfile central directory entry for \"%1\"")
        .arg(path);
}

QString nameTooLong(const QString &path)
{
    return QStringLiteral("Write Error: Pakfile file name too long for \"%1\"").arg(path);
}

} // namespace Bsp
} // namespace PackageErrors
