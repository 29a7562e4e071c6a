#include "VVTF.h"

#include "CExtractionFile.h"
#include "CFileVTF.h"
#include "CPrompt.h"
#include "CSaveFile.h"
#include "MainWindowDialogs.h"
#include "VVTFEditRules.h"
#include "VVTFTexts.h"
#include "functions.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>

// Exporting images: one to a file the user names, or a range of them into a
// folder the user picks, written there as an extraction writes its files.

namespace {
using VVTFEditRules::ImageRange;

// Colour with alpha, not over a checkerboard: what an exported image holds.
constexpr int ExportChannels = VTF_CHANNEL_COLOR | VTF_CHANNEL_KEEP_ALPHA;

// The image at p as an export writes it, at its own level's size whatever the
// view shows; null where the texture holds no image there or it does not
// decode.
QImage exportedPicture(const CFileVTF &document, const VVTFEditRules::Position &p)
{
    QByteArray rgba;
    if (!document.decodeImage(p.mipmap, p.frame, p.face, p.slice, rgba))
        return QImage();
    return vtfQImageFromImage(rgba, document.mipmapWidth(p.mipmap), document.mipmapHeight(p.mipmap),
                              ExportChannels, false);
}

// Encodes the picture into the opened save in the format its name's suffix
// names, and lets it take the name once whole. Otherwise the save is dropped,
// an old file left as it was, and `writerReason` holds the writer's reason
// where encoding failed (the system's, if any, stays the file's).
bool encodePicture(CSaveFile &file, const QImage &picture, QString &writerReason)
{
    QImageWriter writer(&file, QFileInfo(file.fileName()).suffix().toLower().toLatin1());
    if (writer.write(picture))
        return file.commit();
    writerReason = writer.errorString();
    file.cancelWriting();
    return false;
}

// Writes the picture as `relative` below the chosen folder; the line that
// names it and why it was left out, empty when it was written.
QString extractPicture(const CExtractionFolder &folder, const QString &relative,
                       const QImage &picture)
{
    CExtractionFile file(folder, relative);
    if (!file.open(QIODevice::WriteOnly))
        return file.failure(QString::fromLatin1(VVTFText::ExportUnopened).arg(file.fileName()));
    QString writerReason;
    if (encodePicture(file, picture, writerReason))
        return QString();
    const QString text = QString::fromLatin1(VVTFText::ExportUnwritten).arg(file.fileName());
    const QString line = file.failure(text);
    // The writer's reason where the system gave none (a format without its
    // plugin).
    if (line == text && !writerReason.isEmpty())
        return text + QStringLiteral(" (%1)").arg(writerReason);
    return line;
}
} // namespace

bool VVTF::writePicture(const QImage &picture, const QString &path)
{
    // An existing picture is replaced only by a complete one.
    CSaveFile file(path);
    QString error;
    QString writerReason;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (!encodePicture(file, picture, writerReason))
        error = writerReason.isNull() ? file.errorString() : file.failure(writerReason);
    if (error.isEmpty())
        return true;
    CPrompt::information(this, windowTitle(), error);
    return false;
}

void VVTF::exportImages(const ImageRange &r, const QString &directory, const QString &extension)
{
    // Held from here on: each image is the user's own new file, or replaces
    // only the user's own; another user's file, link or folder at a name
    // keeps it, and that image is left out.
    const CExtractionFolder folder(directory);
    // A texture never saved has no file name yet: its shown name stands in.
    const QString base = textureName();
    QStringList leftOut;
    VVTFEditRules::Position p;
    for (p.mipmap = r.mipStart; p.mipmap <= r.mipEnd; ++p.mipmap)
        for (p.frame = r.frameStart; p.frame <= r.frameEnd; ++p.frame)
            for (p.face = r.faceStart; p.face <= r.faceEnd; ++p.face)
                for (p.slice = r.sliceStart; p.slice <= r.sliceEnd; ++p.slice) {
                    // Positions the texture does not hold (the slice fields
                    // are not limited) are skipped.
                    const QImage picture = exportedPicture(*m_document, p);
                    if (picture.isNull())
                        continue;
                    const QString line = extractPicture(
                        folder, VVTFEditRules::exportFileName(QString(), base, p, extension),
                        picture);
                    if (line.isEmpty())
                        continue;
                    qWarning().noquote() << line;
                    leftOut << line;
                }
    // Once for the whole range, whatever failed: the rest was written.
    if (!leftOut.isEmpty())
        CPrompt::information(this, windowTitle(), leftOut.join(QLatin1Char('\n')));
}

void VVTF::vtfExport()
{
    if (!m_document)
        return;
    // The whole texture.
    ImageRange r;
    if (!askRange(rangeWidget(VVTFRules::TreeSelection(), false), r))
        return;
    const QString filter = QLatin1String(VVTFText::ExportFilter);

    if (r.single()) {
        // One image: the chosen one, made as each image of a range is.
        const QImage picture =
            exportedPicture(*m_document, {r.mipStart, r.frameStart, r.faceStart, r.sliceStart});
        if (picture.isNull()) {
            // A slice the texture lacks (the slice fields are not limited),
            // or a format without a decoder: nothing to write, and said so.
            CPrompt::information(this, windowTitle(),
                                 QString::fromLatin1(VVTFText::ExportUndecodable)
                                     .arg(r.mipStart)
                                     .arg(r.frameStart)
                                     .arg(r.faceStart)
                                     .arg(r.sliceStart));
            return;
        }
        const QString path = MainWindowDialogs::saveFileName(
            this, QLatin1String(VVTFText::SaveImageCaption), filter);
        if (!path.isEmpty())
            writePicture(picture, path);
        return;
    }

    const QString directory =
        MainWindowDialogs::existingDirectory(this, QLatin1String(VVTFText::SaveImagesCaption));
    if (directory.isEmpty())
        return;
    const QStringList formats = filter.split(QStringLiteral(";;"));
    bool ok = false;
    const QString format =
        CPrompt::getItem(this, windowTitle(), tr("Image Format:"), formats, 0, false, &ok);
    if (!ok || !formats.contains(format))
        return;
    exportImages(r, directory, QLatin1Char('.') + extensionFromFilter(format));
}
