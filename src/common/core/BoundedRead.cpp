#include "BoundedRead.h"

#include <QFileDevice>

#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace BoundedRead {

namespace {
// The least the buffer grows by where the size is unknown (a pipe, a device)
// or the file grew while it was read.
constexpr qint64 Step = qint64(1) << 16;
// Reads of a file that changed meanwhile before it is given up: one change
// (a save, a truncation) is read past; a file that is being written all
// the while is not.
constexpr int Tries = 3;

std::function<void(QFileDevice &)> &readHook()
{
    static std::function<void(QFileDevice &)> hook;
    return hook;
}

// One read from the file's position to its end, the buffer sized from
// `size` (-1: unknown).
Result readOnce(QFileDevice &file, qint64 size, qint64 bound, QByteArray &bytes)
{
    const qint64 left = size < 0 ? -1 : qMax<qint64>(0, size - file.pos());
    if (left > bound)
        return Result::TooLarge;
    // One byte more than the size says, to see a file that grew.
    QByteArray data(qMin(bound, left < 0 ? Step : left) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled > bound)
                return Result::TooLarge;
            data.resize(qMin(bound + 1, filled + qMax(filled, Step)));
        }
        const qint64 got = file.read(data.data() + filled, data.size() - filled);
        if (got < 0)
            return Result::Failed;
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    bytes = data;
    return Result::Read;
}

} // namespace

Look Look::of(const QFileDevice &file)
{
    Look look;
#ifdef Q_OS_UNIX
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return look;
    look.size = qint64(info.st_size);
#ifdef Q_OS_DARWIN
    look.seconds = qint64(info.st_ctimespec.tv_sec);
    look.nanoseconds = qint64(info.st_ctimespec.tv_nsec);
#else
    look.seconds = qint64(info.st_ctim.tv_sec);
    look.nanoseconds = qint64(info.st_ctim.tv_nsec);
#endif
#else
    look.size = file.isSequential() ? -1 : file.size();
#endif
    return look;
}

bool changedSince(QFileDevice &file, const Look &before)
{
    if (readHook())
        readHook()(file);
    return before.size >= 0 && Look::of(file) != before;
}

qint64 sizeOf(const QFileDevice &file)
{
    return Look::of(file).size;
}

Result readWhole(QFileDevice &file, qint64 bound, QByteArray &bytes)
{
    const qint64 start = file.pos();
    for (int tried = 0; tried < Tries; ++tried) {
        // Only a regular file is read again, and it can seek.
        if (tried > 0 && !file.seek(start))
            return Result::Failed;
        const Look before = Look::of(file);
        QByteArray data;
        const Result read = readOnce(file, before.size, bound, data);
        if (read != Result::Read)
            return read;
        if (!changedSince(file, before)) {
            bytes = data;
            return Result::Read;
        }
    }
    return Result::Changed;
}

QString reasonOf(Result result, const QFileDevice &file, const QString &tooLarge)
{
    switch (result) {
    case Result::Read:
        break;
    case Result::TooLarge:
        return tooLarge;
    case Result::Changed:
        return QString::fromLatin1(ChangedReason);
    case Result::Failed:
        return file.errorString();
    }
    return QString();
}

void setReadHookForTesting(std::function<void(QFileDevice &)> hook)
{
    readHook() = std::move(hook);
}

} // namespace BoundedRead
