#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QFileDevice;

// Reading into memory a whole file the user did not pick: however large the
// file is or grows, no more than a bound the reader justifies is held. The
// size the system gives for the open file refuses one over the bound before
// anything is allocated; it is never trusted alone (the file may grow while
// it is read), so at most bound + 1 bytes are read.
namespace BoundedRead {

// The reason a file is given where memory ran out while it was read or
// worked on; after the tool's own text, in brackets, as every reason.
constexpr const char NoMemoryReason[] = "not enough memory";
// The same for a file that changed each time it was read: no read of it
// holds what the file held at any one time.
constexpr const char ChangedReason[] = "changed while it was read";

// The open file's size as the system gives it (fstat on its descriptor), for
// a regular file; -1 for anything else (a pipe, a device), whose size says
// nothing.
qint64 sizeOf(const QFileDevice &file);

// What one look at an open regular file shows: its size and change time.
// The system's read() is not atomic against another writer: a read that
// overlaps a truncation can give the old length, zeros or old bytes beyond
// the new end. Only bytes read between two equal looks are what the file
// held.
struct Look
{
    // -1 for anything but a regular file, which cannot be checked.
    qint64 size = -1;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    static Look of(const QFileDevice &file);
    bool operator==(const Look &other) const
    {
        return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
    bool operator!=(const Look &other) const { return !(*this == other); }
};
// True where the regular file, looked at again after it was read, is not as
// `before` showed it; false for what cannot be checked.
bool changedSince(QFileDevice &file, const Look &before);

enum class Result
{
    Read,
    // More than the bound from the position on; nothing kept.
    TooLarge,
    // The device failed (its errorString() says why); nothing kept.
    Failed,
    // The file changed while it was read, each of a few times it was read
    // from the same position (ChangedReason); nothing kept.
    Changed,
};
// Everything from the file's position to its end into `bytes`, which is set
// only where the answer is Read: read again where the file changed while it
// was read, so that it is what the file held once.
Result readWhole(QFileDevice &file, qint64 bound, QByteArray &bytes);

// Why `result` is no Read, as a reason after a tool's own text: `tooLarge`
// for TooLarge, ChangedReason, or the device's own reason; empty for Read.
QString reasonOf(Result result, const QFileDevice &file, const QString &tooLarge);

// For tests: `hook` runs on the file after each read, before changedSince()
// looks at it again (a test changes the file there, as another process would
// while it is read); an empty one lifts it.
void setReadHookForTesting(std::function<void(QFileDevice &)> hook);

} // namespace BoundedRead
