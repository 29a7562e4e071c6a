#pragma once

#include "BoundedRead.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <new>
#include <utility>

class CDirectoryListings;
class CScanFoundList;
class QFileDevice;

// Path steps every dependency scanner shares.
namespace ScanPath {

// The bytes up to the first NUL as Latin-1 text. Name fields of binary files
// (static-prop names, include names) are NUL-padded; the content scan cuts
// static-prop model names with this before it uses them.
QString textBeforeNul(const QByteArray &bytes);

// Clean-up of a value read from a file: separators and white space trimmed at
// both ends (a leading "/" too: the scanners build paths relative to the game
// folder), "\" turned into "/", doubled separators collapsed.
void clean(QString &path);
// The same on the bytes up to the first NUL.
void clean(QByteArray &path);
// collapseSeparators, then the leading "/" a scanner put in front dropped.
QString collapsed(const QString &path);

// True for a relative path whose every part names something inside its folder:
// no empty, "." or ".." part, no leading separator, no drive ("c:").
bool isFollowable(const QString &path);

// The entry under which a built path is recorded: with a game folder, the path
// as spelled on disk when every part of it is found there without regard to
// case; otherwise the path as built. The folders are looked up in the scan's
// listings.
QString resolved(const QString &path, const QString &baseDirectory, CDirectoryListings &listings);

// The entry for a path built from a file's contents, or a null string when
// nothing is to be recorded: the path is refused as unsafe (logged), or the
// list already holds it (compared without regard to case, before the disk is
// asked; a resolved path differs from the built one only in case).
QString admit(const QString &path, const CScanFoundList &found, const QString &baseDirectory,
              QStringList *errors);

// True when a game folder is given and base + entry names anything but a
// folder (links followed): a file the scan reads, or names as one it could
// not read (a pipe, a device, a link it may not follow).
bool namesNonFolder(const QString &baseDirectory, const QString &entry);

// Appends the text, with %1 replaced by the entry, when there is a list; then
// the reason in brackets, where one is given.
void log(QStringList *errors, const char *text, const QString &entry,
         const QString &reason = QString());

// The whole file when it opens as ReadForUser opens a file (never waiting on
// a pipe, never through a link it may not follow), is no larger than
// MaxScriptBytes and reads without error; otherwise false, with `reason` the
// opener's where the file did not open, TooLargeForScript where it is
// larger, BoundedRead's ChangedReason where it kept changing while it was
// read, and empty where the read failed.
bool readWhole(const QString &path, QByteArray &bytes, QString *reason = nullptr);

// Largest model, collision model or particle file the scan reads: their
// readers count in signed 32 bits, and a map, which would hold the file,
// can be no larger either.
constexpr qint64 MaxMapFileBytes = 0x7FFFFFFF;
// False, with `reason` TooLargeForMap, where the open `file` is larger than
// MaxMapFileBytes: it is then not read.
bool fitsInMap(const QFileDevice &file, QString *reason);

// Runs step(args...), the step that reads and scans the file `entry`. Where
// memory runs out on the way, logs `text` for the entry with that reason and
// returns false: one file never ends the scan.
template <typename Step, typename... Args>
bool withinMemory(QStringList *errors, const char *text, const QString &entry, Step &&step,
                  Args &&...args)
{
    try {
        std::invoke(std::forward<Step>(step), std::forward<Args>(args)...);
        return true;
    } catch (const std::bad_alloc &) {
        log(errors, text, entry, QString::fromLatin1(BoundedRead::NoMemoryReason));
        return false;
    }
}

} // namespace ScanPath
