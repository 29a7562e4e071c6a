#include "VTFMagick.h"

#include <type_traits>
#include <vector>

namespace {
// The four channels travel as C, M, Y and K: ImageMagick 6 and 7 both filter
// the channels of a CMYK image each on its own, with no alpha to weight the
// others by, and both take and give them as typed buffers in that order.
const char *const ChannelOrder = "CMYK";

// Rows handed out of an image per call, so the 16-bit copy stays small.
constexpr qint64 RowsPerBand = 64;

// An image of the size holding the buffer's 8-bit channels in the order
// above; each becomes quantum value x 257, as ImageMagick scales a byte.
Magick::Image makeImage(int width, int height, const uchar *channels)
{
    try {
        Magick::Image image;
        image.read(size_t(width), size_t(height), ChannelOrder, Magick::CharPixel, channels);
        return image;
    } catch (const Magick::Exception &) {
        return Magick::Image();
    }
}

// The high byte of a 16-bit quantum: a level ImageMagick left unchanged
// comes back as it went in, and a filtered one as it always came back.
uchar narrow(quint16 value)
{
    return uchar(value >> 8);
}

// The one name that differs between the two versions: FilterTypes in 6,
// FilterType in 7.
using Filter = std::decay_t<decltype(std::declval<const Magick::Image &>().filterType())>;
} // namespace

Magick::Image vtfMagickFromImage(const QByteArray &rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || qint64(width) * height * 4 > qint64(rgba.size()))
        return Magick::Image();
    return makeImage(width, height, reinterpret_cast<const uchar *>(rgba.constData()));
}

QByteArray vtfImageFromMagick(const Magick::Image &image)
{
    try {
        const qint64 width = qint64(image.columns());
        const qint64 height = qint64(image.rows());
        if (width <= 0 || height <= 0 || width * height * 4 > qint64(0x7FFFFFFF) - 64)
            return QByteArray();
        QByteArray rgba(int(width * height * 4), Qt::Uninitialized);
        auto *out = reinterpret_cast<uchar *>(rgba.data());
        std::vector<quint16> band(size_t(width * qMin(height, RowsPerBand) * 4));
        // write() is not const in Magick++ 6, though it only reads.
        Magick::Image source(image);
        for (qint64 y = 0; y < height; y += RowsPerBand) {
            const qint64 rows = qMin(RowsPerBand, height - y);
            source.write(0, ssize_t(y), size_t(width), size_t(rows), ChannelOrder,
                         Magick::ShortPixel, band.data());
            for (qint64 i = 0; i < width * rows * 4; ++i)
                *out++ = narrow(band[size_t(i)]);
        }
        return rgba;
    } catch (const Magick::Exception &) {
        return QByteArray();
    }
}

Magick::Image vtfMagickFromQImage(const QImage &image)
{
    if (image.isNull())
        return Magick::Image();
    // Bytes R, G, B, A on every machine, rows without padding at 4 bytes a
    // pixel.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    return makeImage(rgba.width(), rgba.height(), rgba.constBits());
}

bool vtfResizeMagick(Magick::Image &image, int width, int height, int filter)
{
    if (width <= 0 || height <= 0 || !image.isValid())
        return false;
    try {
        if (filter >= 1 && filter <= 29)
            image.filterType(Filter(filter));
        Magick::Geometry size{size_t(width), size_t(height)};
        size.aspect(true);
        image.resize(size);
        return image.columns() == size_t(width) && image.rows() == size_t(height);
    } catch (const Magick::Exception &) {
        return false;
    }
}
