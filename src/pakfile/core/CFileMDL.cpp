/*
 * Loads a binary model file into CFileMDL's public fields: a fixed 408-byte header, an optional
 * second header, texture records with their names, texture folder names, keyvalue text lines and
 * included-model records. MDLReader runs these steps in order through one CBinaryReader spanning
 * the whole device, since every table is found by an offset taken from the header. Each table read
 * first collects the raw records and only then seeks to the strings they point at, so table reads
 * and string reads never interleave. Texture and folder names pass through ScanPath::clean;
 * include names are kept as read. Writing is not supported.
 */
#include "CFileMDL.h"

#include "CBinaryReader.h"
#include "ScanPath.h"

#include <QIODevice>

namespace {

namespace MDLLayout {
constexpr quint32 Signature = 0x54534449; // "IDST"
// The fixed fields add up to this: signature, version and checksum take 12 bytes, the 64-byte name
// and the length word reach 80, six 12-byte vectors reach 152, 44 ints reach 328, a float 332, 11
// ints 376, four single bytes 380, 3 ints 392, a float 396 and 3 ints 408.
constexpr qint64 HeaderSize = 408;
constexpr qint64 NameSize = 64;
constexpr qint64 Header2Size = 256;
constexpr qint64 TextureRecordSize = 64;
constexpr qint64 DirectoryOffsetSize = 4;
constexpr qint64 IncludeRecordSize = 8;
} // namespace MDLLayout

using IntField = qint32 MDLHeader::*;
using VectorField = CVector3 MDLHeader::*;

// Runs of fields in file order, starting at the byte offset in the name.
const VectorField VectorsAt80[] = {
    &MDLHeader::eyePosition, &MDLHeader::illuminationPosition,   &MDLHeader::hullMinimum,
    &MDLHeader::hullMaximum, &MDLHeader::viewBoundingBoxMinimum, &MDLHeader::viewBoundingBoxMaximum,
};
// 44 fields of 4 bytes end at 328; the float mass fills 328 to 332, where the next run starts.
const IntField IntsAt152[] = {
    &MDLHeader::flags,
    &MDLHeader::boneCount,
    &MDLHeader::boneOffset,
    &MDLHeader::boneControllerCount,
    &MDLHeader::boneControllerOffset,
    &MDLHeader::hitboxCount,
    &MDLHeader::hitboxOffset,
    &MDLHeader::localAnimationCount,
    &MDLHeader::localAnimationOffset,
    &MDLHeader::localSequenceCount,
    &MDLHeader::localSequenceOffset,
    &MDLHeader::activityListVersion,
    &MDLHeader::eventsIndexed,
    &MDLHeader::textureCount,
    &MDLHeader::textureOffset,
    &MDLHeader::textureDirectoryCount,
    &MDLHeader::textureDirectoryOffset,
    &MDLHeader::skinReferenceCount,
    &MDLHeader::skinFamilyOffset,
    &MDLHeader::skinReferenceOffset,
    &MDLHeader::bodyPartCount,
    &MDLHeader::bodyPartOffset,
    &MDLHeader::attachmentCount,
    &MDLHeader::attachmentOffset,
    &MDLHeader::localNodeCount,
    &MDLHeader::localNodeOffset,
    &MDLHeader::localNodeNameOffset,
    &MDLHeader::flexDescriptionCount,
    &MDLHeader::flexDescriptionOffset,
    &MDLHeader::flexControllerCount,
    &MDLHeader::flexControllerOffset,
    &MDLHeader::flexRuleCount,
    &MDLHeader::flexRuleOffset,
    &MDLHeader::inverseKinematicChainCount,
    &MDLHeader::inverseKinematicChainOffset,
    &MDLHeader::mouthsCount,
    &MDLHeader::mouthsOffset,
    &MDLHeader::localPoseParameterCount,
    &MDLHeader::localPoseParameterOffset,
    &MDLHeader::surfacePropOffset,
    &MDLHeader::keyvalueOffset,
    &MDLHeader::keyvalueCount,
    &MDLHeader::inverseKinematicLockCount,
    &MDLHeader::inverseKinematicLockOffset,
};
// These 11 ints end at 376, followed by the four single-byte fields up to 380.
const IntField IntsAt332[] = {
    &MDLHeader::contents,
    &MDLHeader::includeModelCount,
    &MDLHeader::includeModelOffset,
    &MDLHeader::virtualModel,
    &MDLHeader::animationBlockNameOffset,
    &MDLHeader::animationBlockCount,
    &MDLHeader::animationBlockOffset,
    &MDLHeader::animationBlockModel,
    &MDLHeader::boneTableNameOffset,
    &MDLHeader::vertexBase,
    &MDLHeader::offsetBase,
};
const IntField IntsAt380[] = {
    &MDLHeader::reservedInteger,
    &MDLHeader::flexControllerUiCount,
    &MDLHeader::flexControllerUiOffset,
};
// These 3 ints end exactly at HeaderSize, which readHeader relies on when it checks the length up
// front.
const IntField IntsAt396[] = {
    &MDLHeader::reservedAfterScale,
    &MDLHeader::studioHdr2Offset,
    &MDLHeader::reservedTail,
};

// Reads the model from a reader whose position 0 is the start of the file.
class MDLReader
{
public:
    // Holds references only, so the reader and the model must outlive it; read() uses it as a
    // temporary.
    MDLReader(CBinaryReader &in, CFileMDL &model)
        : m_in(in)
        , m_model(model)
    {}

    bool run()
    {
        // Later steps take their offsets from the header, so it comes first; the chain stops at
        // the first failing step, and whatever earlier steps filled stays in the model.
        return readHeader() && readHeader2() && readTextures() && readTextureDirectories() &&
               readKeyvalues() && readIncludeModels();
    }

private:
    bool readHeader()
    {
        // The signature is tested before the length, so a file of another kind fails at once; the
        // other 404 header bytes are checked in one go before any field is read.
        if (m_in.u32() != MDLLayout::Signature || !m_in.canRead(MDLLayout::HeaderSize - 4))
            return false;
        MDLHeader &h = m_model.header;
        h.version = m_in.i32();
        h.checksum = m_in.i32();
        // The whole 64-byte field is kept, padding included; nothing cuts it at a NUL.
        h.name = m_in.bytes(MDLLayout::NameSize);
        h.fileLength = m_in.i32();
        // The runs are read in array order, which has to match the file: adding or moving a member
        // shifts every field after it.
        for (VectorField field : VectorsAt80) {
            CVector3 &v = h.*field;
            v.x = m_in.f32();
            v.y = m_in.f32();
            v.z = m_in.f32();
        }
        for (IntField field : IntsAt152)
            h.*field = m_in.i32();
        h.mass = m_in.f32();
        for (IntField field : IntsAt332)
            h.*field = m_in.i32();
        h.directionalDotProduct = m_in.i8();
        h.rootLod = m_in.i8();
        h.allowedRootLods = m_in.i8();
        h.reservedByte = m_in.i8();
        for (IntField field : IntsAt380)
            h.*field = m_in.i32();
        h.vertexAnimationScale = m_in.f32();
        for (IntField field : IntsAt396)
            h.*field = m_in.i32();
        // Checked once after all the reads, so the header fields are already written even when
        // this returns false.
        return m_in.ok();
    }

    bool readHeader2()
    {
        const qint64 offset = m_model.header.studioHdr2Offset;
        // Zero marks a model without a second header, which then keeps the default value that
        // read() gave it.
        if (offset == 0)
            return true;
        // The offset counts from the start of the file, and all 256 bytes must be present before
        // anything is read.
        if (!m_in.seek(offset) || !m_in.canRead(MDLLayout::Header2Size))
            return false;
        MDLHeader2 &h = m_model.header2;
        for (qint32 &value : h.leadingIntegers)
            value = m_in.i32();
        h.floatValue = m_in.f32();
        h.integerValue = m_in.i32();
        for (qint32 &value : h.reserved)
            value = m_in.i32();
        return m_in.ok();
    }

    // Positions the reader at a table of `count` records, after checking that
    // the whole table is there and the count is plausible. An empty table's
    // offset means nothing and is not looked at.
    bool seekTable(qint64 offset, qint64 count, qint64 recordSize, qint64 maxCount)
    {
        if (count == 0)
            return true;
        return count > 0 && count <= maxCount && m_in.seek(offset) &&
               m_in.canHold(count, recordSize);
    }

    // The NUL-ended string at a position, cut at MaxNameLength; empty when the
    // position is outside the data.
    QByteArray stringAt(qint64 position)
    {
        if (position < 0 || position >= m_in.size())
            return QByteArray();
        // This moves the reader, which is why every table is read in full before any of its
        // strings are resolved.
        m_in.seek(position);
        // At most MaxNameLength bytes, fewer near the end: a position 10 bytes before the end
        // yields at most 10 bytes.
        QByteArray text = m_in.bytes(qMin(CFileMDL::MaxNameLength, m_in.remaining()));
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        return text;
    }

    QByteArray normalisedStringAt(qint64 position)
    {
        QByteArray text = stringAt(position);
        ScanPath::clean(text);
        return text;
    }

    bool readTextures()
    {
        const MDLHeader &h = m_model.header;
        if (!seekTable(h.textureOffset, h.textureCount, MDLLayout::TextureRecordSize,
                       CFileMDL::MaxTextures))
            return false;
        // Positions are gathered first because resolving a name seeks away from the table.
        QVector<qint64> namePositions;
        namePositions.reserve(h.textureCount);
        m_model.textureRecords.reserve(h.textureCount);
        for (qint32 i = 0; i < h.textureCount; ++i) {
            const qint64 position = m_in.pos();
            MDLTextureRecord record;
            for (qint32 &value : record)
                value = m_in.i32();
            m_model.textureRecords.append(record);
            // record[0] counts from the record's own start; the quint32 cast turns a negative
            // value into a huge one, e.g. -16 at position 1000 gives 4294968280, which stringAt
            // treats as outside the data and answers with an empty name.
            namePositions.append(position + quint32(record[0]));
        }
        if (!m_in.ok())
            return false;
        // Every record yields a name, empty when unresolved, so textureNames lines up index by
        // index with textureRecords.
        for (qint64 position : std::as_const(namePositions))
            m_model.textureNames.append(normalisedStringAt(position));
        return true;
    }

    bool readTextureDirectories()
    {
        const MDLHeader &h = m_model.header;
        if (!seekTable(h.textureDirectoryOffset, h.textureDirectoryCount,
                       MDLLayout::DirectoryOffsetSize, CFileMDL::MaxTextureDirectories))
            return false;
        m_model.textureDirectoryOffsets.reserve(h.textureDirectoryCount);
        for (qint32 i = 0; i < h.textureDirectoryCount; ++i)
            m_model.textureDirectoryOffsets.append(m_in.i32());
        if (!m_in.ok())
            return false;
        // Unlike texture names, these offsets count from the start of the file, not from a record.
        for (qint32 offset : std::as_const(m_model.textureDirectoryOffsets))
            m_model.textureDirectories.append(normalisedStringAt(offset));
        return true;
    }

    // Complete lines only: the text after the last LF is not kept, and the
    // text ends at its first NUL.
    bool readKeyvalues()
    {
        const MDLHeader &h = m_model.header;
        if (h.keyvalueCount == 0)
            return true;
        if (h.keyvalueCount < 0 || !m_in.seek(h.keyvalueOffset))
            return false;
        // Here keyvalueCount is a length in bytes, not a number of entries.
        QByteArray text = m_in.bytes(h.keyvalueCount);
        if (!m_in.ok())
            return false;
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        const int lastLf = text.lastIndexOf('\n');
        if (lastLf < 0)
            return true;
        // For "a\n\nb\nc" the last LF is at 4 and left(4) is "a\n\nb", giving a, an empty line and
        // b; the empty line is skipped and the unfinished c is dropped.
        const QList<QByteArray> lines = text.left(lastLf).split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                m_model.keyvalueLines.append(QString::fromLatin1(line));
        }
        return true;
    }

    bool readIncludeModels()
    {
        const MDLHeader &h = m_model.header;
        if (!seekTable(h.includeModelOffset, h.includeModelCount, MDLLayout::IncludeRecordSize,
                       CFileMDL::MaxIncludeModels))
            return false;
        for (qint32 i = 0; i < h.includeModelCount; ++i) {
            MDLIncludeModel include;
            // The record's start, since nameOffset counts from it.
            include.position = m_in.pos();
            include.labelOffset = m_in.i32();
            include.nameOffset = m_in.i32();
            m_model.includeModels.append(include);
        }
        if (!m_in.ok())
            return false;
        // Resolved after the loop for the same reason as texture names, but without cleaning.
        for (MDLIncludeModel &include : m_model.includeModels)
            include.name = stringAt(include.position + include.nameOffset);
        return true;
    }

    CBinaryReader &m_in;
    CFileMDL &m_model;
};

} // namespace

CFileMDL::CFileMDL() = default;

CFileMDL::~CFileMDL() = default;

bool CFileMDL::read(QDataStream &stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Everything is reset first, so a repeated read never mixes in data from an earlier one.
    header = MDLHeader();
    header2 = MDLHeader2();
    textureRecords.clear();
    textureNames.clear();
    textureDirectoryOffsets.clear();
    textureDirectories.clear();
    keyvalueLines.clear();
    includeModels.clear();

    QIODevice *device = stream.device();
    if (!device || !device->isReadable())
        return false;
    // Offsets count from the start of the file, so the reader looks at the
    // whole device; the loaders hand over files and buffers, both seekable.
    if (device->isSequential())
        return false;
    CBinaryReader in(device);
    return MDLReader(in, *this).run();
}

bool CFileMDL::write(QDataStream &stream)
{
    Q_UNUSED(stream);
    // Always reports failure and writes nothing to the stream.
    return false;
}
