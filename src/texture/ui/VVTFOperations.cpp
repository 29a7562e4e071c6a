/*
 * Runs the range commands of the texture window. Each command builds a range widget from the tree
 * selection, clamped to the document's counts. askRange then hands that widget to a modal dialog
 * and copies its bounds into an ImageRange. The single document call comes after that, followed by
 * a re-decode of the shown image and setWindowModified. The Edit-menu slots first reset
 * treeSelection to its default, so the dialog starts from the whole texture and the selection
 * stays that way afterwards.
 */
#include "VVTF.h"

#include "CFileVTF.h"
#include "CPrompt.h"
#include "QWidgetDialog.h"
#include "VVTFEditRules.h"
#include "VVTFImageRangeWidget.h"
#include "functions.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>

// The commands that work on a range of images: image from image, spheremaps,
// gamma, reflectivity and mipmaps (export has a file of its own,
// VVTFExport.cpp). Each asks for its range in a dialog, asks anything further
// only after Ok, then calls one document operation.

namespace {
using VVTFEditRules::ImageRange;

// Filters are numbered 1 to FilterCount, and askResampleFilter lists their names in that order.
constexpr int FilterCount = 29;
// This is an index into the list, not a filter number: item 11 preselects filter 12.
constexpr int MitchellItem = 11;
// Face index 6 is the one after the six faces 0 to 5, so it is the face a spheremap generation may
// add or rewrite.
constexpr int SpheremapFace = 6;
// The largest gamma the number box allows: the largest float.
constexpr double GammaMaximum = 3.4028234663852886e38;
constexpr int GammaDecimals = 6;
} // namespace

// Returns the filter as the list position plus one, so the first name is filter 1. If the dialog
// is cancelled or the answer is not in the list, `filter` is left untouched.
bool VVTF::askResampleFilter(int &filter)
{
    QStringList names;
    for (int number = 1; number <= FilterCount; ++number)
        names << vtfFilterName(number);
    bool ok = false;
    const QString answer = CPrompt::getItem(this, windowTitle(), tr("Resample Filter:"), names,
                                            MitchellItem, false, &ok);
    const int item = names.indexOf(answer);
    if (!ok || item < 0)
        return false;
    filter = item + 1;
    return true;
}

// A negative mipmap start is refused just as Cancel is, so callers only ever receive a range with
// a real first level.
bool VVTF::askRange(VVTFImageRangeWidget *range, ImageRange &chosen)
{
    // The dialog takes the widget over; its bounds are read before it goes.
    QWidgetDialog dialog(range, this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (CPrompt::exec(&dialog) != QDialog::Accepted || range->mipmapStart() < 0)
        return false;
    chosen.mipStart = range->mipmapStart();
    chosen.mipEnd = range->mipmapEnd();
    chosen.frameStart = range->frameStart;
    chosen.frameEnd = range->frameEnd;
    chosen.faceStart = range->faceStart;
    chosen.faceEnd = range->faceEnd;
    chosen.sliceStart = range->sliceStart;
    chosen.sliceEnd = range->sliceEnd;
    return true;
}

// Returns an unparented widget. It only gets an owner when askRange puts it in a dialog, so every
// caller must pass it on. The int bounds are narrowed to the widget's field types.
VVTFImageRangeWidget *VVTF::rangeWidget(const VVTFRules::TreeSelection &selection,
                                        bool mipmapGeneration)
{
    const ImageRange r = VVTFEditRules::rangeFromSelection(selection, VVTFRules::counts(m_document),
                                                           mipmapGeneration);
    return new VVTFImageRangeWidget(m_document, quint8(r.mipStart), quint8(r.mipEnd),
                                    quint16(r.frameStart), quint16(r.frameEnd), quint8(r.faceStart),
                                    quint8(r.faceEnd), quint16(r.sliceStart), quint16(r.sliceEnd));
}

// The Edit menu's forms start from the whole texture, and leave the tree
// selection so.

void VVTF::vtfMenuGenerateSpheremaps()
{
    // Resetting first means the form opens on the whole texture, and the tree selection keeps that
    // reset state.
    treeSelection = VVTFRules::TreeSelection();
    vtfGenerateSpheremaps();
}

void VVTF::vtfMenuCorrectGamma()
{
    treeSelection = VVTFRules::TreeSelection();
    vtfCorrectGamma();
}

void VVTF::vtfMenuComputeReflectivity()
{
    treeSelection = VVTFRules::TreeSelection();
    vtfComputeReflectivity();
}

void VVTF::vtfMenuGenerateMipmaps()
{
    treeSelection = VVTFRules::TreeSelection();
    vtfGenerateMipmaps();
}

void VVTF::vtfGenerateSpheremaps()
{
    if (!m_document)
        return;
    VVTFImageRangeWidget *range = rangeWidget(treeSelection, false);
    // Every face of each position takes part.
    range->faceStartEdit->clear();
    range->faceEndEdit->clear();
    ImageRange r;
    if (!askRange(range, r))
        return;
    // The face bounds were cleared in the widget and are not passed here; only mipmap, frame and
    // slice bounds limit the generation.
    m_document->generateSpheremaps(r.mipStart, r.mipEnd, r.frameStart, r.frameEnd, r.sliceStart,
                                   r.sliceEnd);
    vtfRebuildImageTree();
    // The spheremap face may have been added.
    showFaceCountTicks(VVTFRules::commands(*m_document).faceCountTick);
    // Only a view showing face 6 needs re-decoding, since that is the face this operation writes.
    if (m_currentFace == SpheremapFace)
        reselectShownImage();
    setWindowModified(true);
}

void VVTF::vtfCorrectGamma()
{
    if (!m_document)
        return;
    ImageRange r;
    if (!askRange(rangeWidget(treeSelection, false), r))
        return;
    QInputDialog question(this);
    question.setWindowTitle(windowTitle());
    question.setLabelText(tr("Gamma Correction:"));
    question.setInputMode(QInputDialog::DoubleInput);
    question.setDoubleDecimals(GammaDecimals);
    // The upper bound is the largest float, so the float conversion at the call below cannot
    // overflow.
    question.setDoubleRange(0.0, GammaMaximum);
    question.setDoubleValue(1.0);
    if (CPrompt::exec(&question) != QDialog::Accepted)
        return;
    m_document->applyGammaCorrection(float(question.doubleValue()), r.mipStart, r.mipEnd,
                                     r.frameStart, r.frameEnd, r.faceStart, r.faceEnd, r.sliceStart,
                                     r.sliceEnd);
    // The shown image is re-decoded whether or not it falls inside the range; the same happens
    // after mipmap generation.
    reselectShownImage();
    setWindowModified(true);
}

void VVTF::vtfComputeReflectivity()
{
    if (!m_document)
        return;
    ImageRange r;
    if (!askRange(rangeWidget(treeSelection, false), r))
        return;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    m_document->computeReflectivity(rgb[0], rgb[1], rgb[2], r.mipStart, r.mipEnd, r.frameStart,
                                    r.frameEnd, r.faceStart, r.faceEnd, r.sliceStart, r.sliceEnd);
    // Each component is clamped to 0..1 before it is stored and shown; for example, a computed 1.3
    // becomes 1.0.
    for (float &value : rgb)
        value = qBound(0.0f, value, 1.0f);
    m_document->setReflectivity(rgb[0], rgb[1], rgb[2]);
    reflectivityRedEdit->setText(formatFloat(rgb[0], 6));
    reflectivityGreenEdit->setText(formatFloat(rgb[1], 6));
    reflectivityBlueEdit->setText(formatFloat(rgb[2], 6));
    setWindowModified(true);
}

void VVTF::vtfGenerateMipmaps()
{
    if (!m_document)
        return;
    ImageRange r;
    if (!askRange(rangeWidget(treeSelection, true), r))
        return;
    // Offers one entry per level, with the last one preselected. The chosen entry's position in
    // the list is passed on as the source level.
    const QStringList levels = VVTFEditRules::levelSizes(*m_document, m_document->mipmapCount());
    bool ok = false;
    const QString answer = CPrompt::getItem(this, windowTitle(), tr("Source Mipmap:"), levels,
                                            levels.size() - 1, false, &ok);
    const int source = levels.indexOf(answer);
    int filter = 0;
    // The filter is asked only once a source level has been chosen, because the || stops at the
    // first failure.
    if (!ok || source < 0 || !askResampleFilter(filter))
        return;
    m_document->generateMipmaps(source, r.mipStart, r.mipEnd, r.frameStart, r.frameEnd, r.faceStart,
                                r.faceEnd, r.sliceStart, r.sliceEnd, filter);
    reselectShownImage();
    setWindowModified(true);
}

void VVTF::vtfTreeFromImage()
{
    if (!m_document)
        return;
    // The tree's all-mipmaps node stands for the thumbnail. For every other selection,
    // concretePosition turns the selection into one image inside the counts, and that image is the
    // target.
    const bool thumbnail = treeSelection.mipmap == VVTFRules::TreeSelection::AllMipmaps;
    const VVTFEditRules::Position target =
        VVTFEditRules::concretePosition(treeSelection, VVTFRules::counts(m_document));
    auto *range =
        new VVTFImageRangeWidget(m_document, quint8(target.mipmap), quint8(target.mipmap),
                                 quint16(target.frame), quint16(target.frame), quint8(target.face),
                                 quint8(target.face), quint16(target.slice), quint16(target.slice));
    // The user names the source in the start fields.
    if (thumbnail)
        range->hideRangeEnd();
    else
        range->lockRangeEnd();
    ImageRange r;
    if (!askRange(range, r))
        return;
    const VVTFEditRules::Position source{r.mipStart, r.frameStart, r.faceStart, r.sliceStart};

    if (thumbnail) {
        if (!m_document->generateLowResImage(source.mipmap, source.frame, source.face,
                                             source.slice))
            return;
        // The box's entries sit one ahead of the low-resolution format values, hence the +1.
        thumbnailFormatBox->setCurrentIndex(int(m_document->lowResImageFormat()) + 1);
        // The view is repainted only while the thumbnail is on show.
        if (!m_imageShown)
            vtfShowThumbnail();
        setWindowModified(true);
        return;
    }
    // Copying an image onto itself is dropped before any filter is asked for.
    if (source == target)
        return;
    int filter = 0;
    if (!askResampleFilter(filter))
        return;
    if (!m_document->copyImage(source.mipmap, source.frame, source.face, source.slice,
                               target.mipmap, target.frame, target.face, target.slice, filter))
        return;
    // The view is refreshed only when it shows the target image.
    refreshIfShown(target.mipmap, target.frame, target.face, target.slice);
    setWindowModified(true);
}
