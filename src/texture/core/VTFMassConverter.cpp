// The bulk conversion's preparation, walk and the per-file steps every
// conversion shares; the conversions themselves are in
// VTFMassConversions.cpp.

#include "VTFMassConverter.h"

#include "BoundedRead.h"
#include "CExtractionFile.h"
#include "CFileVTF.h"
#include "HeldEntry.h"
#include "ReadForUser.h"
#include "VTFErrors.h"
#include "VTFMassSink.h"
#include "functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {
// isTextureFormat compares names to this without regard to case, so "vtf" and "Vtf" both count as
// the texture format.
const QString TextureFormat = QStringLiteral("VTF");

// The folder as the file system names it, or its clean absolute path when it
// does not exist (yet).
QString resolvedDirectory(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist, so the cleaned absolute path is
    // used instead. Two spellings of a missing folder, such as "t/./a" and "t/a", then still
    // compare equal.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

VTFMassConverter::VTFMassConverter(const VTFMassOptions &options, VTFMassSink *sink)
    : m_options(options)
    , m_sink(sink)
{}

VTFMassConverter::~VTFMassConverter() = default;

bool VTFMassConverter::isTextureFormat(const QString &format)
{
    return format.compare(TextureFormat, Qt::CaseInsensitive) == 0;
}

// For example, values {1, 2, 3, 4} give the bytes 1, 3, 2, 4 from the lowest up, which is the word
// 0x04020301.
quint32 VTFMassConverter::levelOfDetailWord(const std::array<quint8, 4> &values)
{
    // The window keeps PC X, X360 X, PC Y, X360 Y; the resource holds both PC
    // clamps first.
    return quint32(values[0]) | quint32(values[2]) << 8 | quint32(values[1]) << 16 |
           quint32(values[3]) << 24;
}

void VTFMassConverter::applyResource(CFileVTF &document, quint32 tag,
                                     const VTFMassResourceRule &rule, quint32 value)
{
    VTFResource *resource = document.findResource(tag);
    // An unchecked rule removes the resource. The pointer found above is not used after the
    // removal.
    if (!rule.enabled) {
        if (resource)
            document.removeResource(tag);
        return;
    }
    if (resource) {
        if (rule.modify)
            resource->data = value;
    } else if (rule.modify == rule.all) {
        // rule.modify == rule.all holds both for Modify with All and for Skip with Existing. In
        // both cases the added resource gets `value`.
        document.addResource(tag)->data = value;
    }
}

std::unique_ptr<CExtractionFile> VTFMassConverter::newOutput(const CExtractionFolder &folder,
                                                             const QString &relative) const
{
    return std::make_unique<CExtractionFile>(folder, relative);
}

std::unique_ptr<CExtractionFile> VTFMassConverter::outputFile(const QString &path) const
{
    // `path` must lie below m_target and prepare() must have opened m_folder. Every output goes
    // through the virtual newOutput, so an override sees all of them.
    return newOutput(*m_folder, QDir(m_target).relativeFilePath(path));
}

void VTFMassConverter::report(const char *text, const QString &name)
{
    if (!m_sink)
        return;
    // A null name leaves the text unformatted, for messages that have no %1 to fill.
    const QString line = QString::fromLatin1(text);
    m_sink->log(name.isNull() ? line : line.arg(name));
}

void VTFMassConverter::report(const char *text, const QString &name, const QString &reason)
{
    if (m_sink)
        m_sink->log(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(text).arg(name), reason));
}

void VTFMassConverter::reportSave(const CExtractionFile &file, const char *text,
                                  const QString &output)
{
    // The file's failure() turns the formatted message into the logged line.
    if (m_sink)
        m_sink->log(file.failure(QString::fromLatin1(text).arg(quotedTarget(output))));
}

QString VTFMassConverter::quotedSource(const QString &path) const
{
    // For example, with m_source "/a/src", the path "/a/src/sub/x.vtf" is shown as ".../sub/x.vtf"
    // in quotes.
    return QStringLiteral("\".../%1\"").arg(QDir(m_source).relativeFilePath(path));
}

QString VTFMassConverter::quotedTarget(const QString &path) const
{
    return QStringLiteral("\".../%1\"").arg(QDir(m_target).relativeFilePath(path));
}

bool VTFMassConverter::sameDirectory() const
{
    // An empty folder option never counts as the same folder, even though both empty strings would
    // resolve to one path.
    return !m_options.sourceDirectory.isEmpty() && !m_options.targetDirectory.isEmpty() &&
           resolvedDirectory(m_options.sourceDirectory) ==
               resolvedDirectory(m_options.targetDirectory);
}

bool VTFMassConverter::isSplitExport() const
{
    // Only texture to image with at least one exportAll flag set is a split export. Each image
    // then gets its own name, so no single output is claimed or checked per source.
    if (!isTextureFormat(m_options.sourceFormat) || isTextureFormat(m_options.targetFormat))
        return false;
    for (bool all : m_options.exportAll) {
        if (all)
            return true;
    }
    return false;
}

bool VTFMassConverter::run()
{
    if (!prepare())
        return false;
    walk();
    return true;
}

bool VTFMassConverter::prepare()
{
    // Substring mode becomes a wildcard mask: the filter "rock" becomes "*rock*".
    const QString text = m_options.filterMode == VTFMassOptions::Substring
                             ? QStringLiteral("*%1*").arg(m_options.filterText)
                             : m_options.filterText;
    bool valid = false;
    if (m_options.filterMode == VTFMassOptions::RegEx) {
        // anchoredPattern makes the expression match the whole base name, as the wildcard mask
        // does.
        m_pattern.setPattern(QRegularExpression::anchoredPattern(text));
        m_pattern.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        valid = m_pattern.isValid();
    } else {
        m_mask = WildcardMatcher(text, Qt::CaseInsensitive, WildcardMatcher::Syntax::FileMask);
        valid = m_mask.isValid();
    }
    if (!valid) {
        if (m_sink)
            m_sink->refuse(QString::fromLatin1(VTFMassText::InvalidFilter));
        return false;
    }
    const bool sourceTexture = isTextureFormat(m_options.sourceFormat);
    const bool targetTexture = isTextureFormat(m_options.targetFormat);
    if (!sourceTexture && !targetTexture)
        return false;
    const bool inPlace = sameDirectory();
    // Texture to texture in the same folder writes each output over its own source, so it is
    // refused unless overwriting is allowed.
    if (sourceTexture && targetTexture && inPlace && !m_options.overwrite) {
        if (m_sink)
            m_sink->refuse(QString::fromLatin1(VTFMassText::InPlaceNeedsOverwrite));
        return false;
    }

    const QFileInfo source(m_options.sourceDirectory);
    if (m_options.sourceDirectory.isEmpty() || !source.isDir() || !source.isReadable()) {
        report(VTFMassText::SourceNotReadable);
        return false;
    }
    m_source = QDir::cleanPath(source.absoluteFilePath());
    // Held now, so that the walk lists the folder that was checked.
    m_sourceFolder = FolderHandle(m_source);
    if (!m_sourceFolder.isOpen()) {
        report(VTFMassText::SourceNotReadable);
        return false;
    }
    if (m_options.targetDirectory.isEmpty()) {
        report(VTFMassText::NoTarget);
        return false;
    }
    // The target folder is created before m_folder opens it.
    if (!makePath(m_options.targetDirectory)) {
        report(VTFMassText::TargetNotCreated);
        return false;
    }
    // One spelling for one folder, so that an output names its source
    // exactly when they are the same file.
    m_target = inPlace ? m_source
                       : QDir::cleanPath(QFileInfo(m_options.targetDirectory).absoluteFilePath());
    m_folder = std::make_unique<CExtractionFolder>(m_target);
    if (!m_folder->isOpen()) {
        report(VTFMassText::TargetNotCreated);
        return false;
    }
    // The claims and written images of any earlier run of this object are dropped, so they do not
    // carry over.
    m_owners.clear();
    m_written.clear();
    return true;
}

void VTFMassConverter::walk()
{
    // A target inside the source would otherwise be walked, outputs and all.
    const DurableFile::FileId target = DurableFile::idAt(m_target, true);
    m_listing =
        std::make_unique<VTFMassListing>(m_sourceFolder, m_source, m_options.recursive, target);
    // The hook runs after the listing and before any claim or conversion.
    listed();
    const QVector<VTFMassListing::Item> &items = m_listing->items();
    // Every output is claimed against the full listing before the first conversion, so which
    // source owns an output does not depend on when it is converted.
    claimOutputs(items);
    for (int index = 0; index < items.size(); ++index) {
        // A stop is checked only between items, so the conversion in hand runs to its end.
        if (m_sink && m_sink->stopRequested())
            return;
        if (items.at(index).isFolder())
            visitDirectory(index);
        else
            convertFile(index);
    }
}

void VTFMassConverter::visitDirectory(int index)
{
    const QString &path = m_listing->items().at(index).path;
    // A folder whose base name is empty, such as ".cache", is never entered. Without recursion no
    // folder is entered either.
    if (!m_options.recursive || QFileInfo(path).baseName().isEmpty())
        return;
    QString reason;
    // enter() also pushes the folder's handle, which the files listed below it are then opened
    // through.
    switch (m_listing->enter(index, &reason)) {
    case VTFMassListing::Visit::Unreached:
        return;
    case VTFMassListing::Visit::Unreadable:
        report(VTFMassText::DirectoryNotReadable, quotedSource(path));
        return;
    case VTFMassListing::Visit::NotListed:
        report(VTFMassText::DirectoryNotReadable, quotedSource(path), reason);
        return;
    case VTFMassListing::Visit::Entered:
        break;
    }
    // A folder that cannot be made shows up as the outputs that cannot be
    // written into it.
    if (m_options.preserveStructure)
        m_folder->makePath(QDir(m_source).relativeFilePath(path));
}

VTFMassConverter::Match VTFMassConverter::matchOf(const QString &name) const
{
    const QFileInfo file(name);
    // The suffix is compared without regard to case, and only the complete base name is filtered:
    // for "rock.old.vtf" that is "rock.old".
    if (file.suffix().compare(m_options.sourceFormat, Qt::CaseInsensitive) != 0)
        return Match::No;
    if (m_options.filterMode != VTFMassOptions::RegEx)
        return m_mask.matchesWhole(file.completeBaseName()) ? Match::Yes : Match::No;
    // A match or resource limit leaves the match invalid: not a "no".
    const QRegularExpressionMatch match = m_pattern.match(file.completeBaseName());
    return !match.isValid() ? Match::Undecided : match.hasMatch() ? Match::Yes : Match::No;
}

QString VTFMassConverter::outputDirectory(const QString &relativePath) const
{
    if (!m_options.recursive || !m_options.preserveStructure)
        return QString();
    const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
    // For example, "sub/dir/x.vtf" gives "sub/dir/". A top-level "x.vtf" has no slash (-1), and
    // the check slash > 0 also rejects a leading slash, so both give an empty string.
    return slash > 0 ? relativePath.left(slash + 1) : QString();
}

QString VTFMassConverter::outputFor(const QString &relativePath) const
{
    // For example, with m_target "/t", the relative path "sub/rock.tga" and the target format
    // "VTF", the output is "/t/sub/rock.vtf" when the structure is kept and "/t/rock.vtf"
    // otherwise. The extension is always lower case.
    return m_target + QLatin1Char('/') + outputDirectory(relativePath) +
           QFileInfo(relativePath).completeBaseName() + QLatin1Char('.') +
           m_options.targetFormat.toLower();
}

void VTFMassConverter::claimOutputs(const QVector<VTFMassListing::Item> &items)
{
    if (isSplitExport())
        return;
    // A texture rewritten in place owns its own name, whatever comes first;
    // other outputs go to the first source that names them.
    QVector<QPair<QString, QString>> others;
    for (const VTFMassListing::Item &item : items) {
        if (!item.isRegular() || matchOf(item.entry.name) != Match::Yes)
            continue;
        const QString output = outputFor(QDir(m_source).relativeFilePath(item.path));
        // The output equals the source only when m_target is spelled exactly as m_source (in
        // place) and the extension is the same.
        if (output == item.path)
            m_owners.insert(output, output);
        else
            others.append({output, item.path});
    }
    for (const auto &other : std::as_const(others)) {
        // For example, "a.tga" and "sub/a.tga" without kept structure both name "/t/a.vtf". The
        // one listed first owns it, and the other is refused in convertFile. A name the filter
        // left undecided is never claimed.
        if (!m_owners.contains(other.first))
            m_owners.insert(other.first, other.second);
    }
}

bool VTFMassConverter::outputTaken(const QString &output, const QString &source) const
{
    const auto owner = m_owners.constFind(output);
    // An output nobody claimed, such as every output of a split export, is never taken.
    return owner != m_owners.constEnd() && *owner != source;
}

void VTFMassConverter::convertFile(int index)
{
    const VTFMassListing::Item &item = m_listing->items().at(index);
    const Match match = matchOf(item.entry.name);
    // An undecided name is logged with the filter and then skipped, like a name that does not
    // match.
    if (match == Match::Undecided && m_sink)
        m_sink->log(QString::fromLatin1(VTFMassText::TooComplex)
                        .arg(m_options.filterText, quotedSource(item.path)));
    if (match != Match::Yes)
        return;
    // In a folder that was not entered: said once, for the folder.
    const FolderHandle *folder = m_listing->enterFolderOf(index);
    if (!folder)
        return;
    const QString &path = item.path;
    // Never opened: a device may act on an open, a pipe may never answer.
    if (!item.isRegular()) {
        report(VTFMassText::UnableToOpenSource, quotedSource(path),
               HeldEntry::notRegularReason(item.entry.state));
        return;
    }
    // m_current lets the conversions name the file in their messages while it is in hand.
    const QString relativePath = QDir(m_source).relativeFilePath(path);
    m_current = path;
    if (m_sink)
        m_sink->setCurrent(QStringLiteral(".../") + relativePath);
    QFile source;
    QString reason;
    if (!ReadForUser::openListedFile(source, *folder, item.entry.name, item.entry.state.id,
                                     &reason)) {
        report(VTFMassText::UnableToOpenSource, quotedSource(path), reason);
        return;
    }
    QString output;
    if (!isSplitExport()) {
        output = outputFor(relativePath);
        // An existing output is refused without overwrite. An output another source owns is
        // refused even with overwrite.
        if ((!m_options.overwrite && QFileInfo::exists(output)) || outputTaken(output, path)) {
            report(VTFMassText::DestinationExistsFor, quotedSource(path));
            return;
        }
    }
    const bool sourceTexture = isTextureFormat(m_options.sourceFormat);
    // One file that asks for more memory than there is ends only its own
    // conversion; the output's temporary goes with it.
    try {
        if (sourceTexture && isTextureFormat(m_options.targetFormat))
            textureToTexture(source, output);
        else if (sourceTexture)
            textureToImages(source, relativePath, output);
        else
            imageToTexture(source, output);
    } catch (const std::bad_alloc &) {
        report(VTFMassText::UnableToConvert, quotedSource(path),
               QString::fromLatin1(BoundedRead::NoMemoryReason));
    }
}
