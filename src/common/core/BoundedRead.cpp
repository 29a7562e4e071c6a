#include "BoundedRead.h"

#include <QFileDevice>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace BoundedRead {

namespace {
// The least the buffer grows by where the size is unknown (a pipe, a device)
// or the file grew while it was read.
constexpr qint64 Step = qint64(1) << 16;
} // namespace

qint64 sizeOf(const QFileDevice &file)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
#else
    return file.isSequential() ? -1 : file.size();
#endif
}

Result readWhole(QFileDevice &file, qint64 bound, QByteArray &bytes)
{
    const qint64 size = sizeOf(file);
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

} // namespace BoundedRead
