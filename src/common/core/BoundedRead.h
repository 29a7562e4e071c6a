#pragma once

#include <QByteArray>
#include <QtGlobal>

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

// The open file's size as the system gives it (fstat on its descriptor), for
// a regular file; -1 for anything else (a pipe, a device), whose size says
// nothing.
qint64 sizeOf(const QFileDevice &file);

enum class Result
{
    Read,
    // More than the bound from the position on; nothing kept.
    TooLarge,
    // The device failed (its errorString() says why); nothing kept.
    Failed,
};
// Everything from the file's position to its end into `bytes`, which is set
// only where the answer is Read.
Result readWhole(QFileDevice &file, qint64 bound, QByteArray &bytes);

} // namespace BoundedRead
