/*
 * Serializes zip records into byte arrays: a local file header, a central directory header and the
 * end of central directory record. Each function opens a RecordStream over an empty array, writes
 * the signature and fixed fields in the record's order, then appends the variable-length bytes
 * (name, extra field, comment). Both headers write the same run of fields through
 * writeSharedFields, so its order must fit both layouts.
 */
#include "ZipRecordWriter.h"

#include <QDataStream>
#include <QIODevice>

namespace Z = ZipFormat;

namespace {

// The fields both headers share, from the flags to the extra field length.
void writeSharedFields(QDataStream &s, const CZipLocalFileHeader &h)
{
    // The lengths written are the header's own fields, not the sizes of fileName and extraField,
    // so a caller keeps them equal.
    s << h.flags << h.compression << h.time << h.date << h.crc32 << h.compressedSize
      << h.uncompressedSize << h.fileNameLength << h.extraFieldLength;
}

void writeBytes(QDataStream &s, const QByteArray &bytes)
{
    s.writeRawData(bytes.constData(), bytes.size());
}

struct RecordStream
{
    // Reserves the whole record's size up front, and uses little-endian order because zip stores
    // every integer that way.
    explicit RecordStream(QByteArray &out, int size)
        : stream(&out, QIODevice::WriteOnly)
    {
        out.reserve(size);
        stream.setByteOrder(QDataStream::LittleEndian);
    }
    QDataStream stream;
};

} // namespace

namespace ZipRecordWriter {

QByteArray localHeader(const CZipLocalFileHeader &h)
{
    QByteArray out;
    RecordStream r(out, Z::LocalHeaderSize + h.fileName.size() + h.extraField.size());
    r.stream << Z::LocalSignature << h.versionNeeded;
    writeSharedFields(r.stream, h);
    writeBytes(r.stream, h.fileName);
    writeBytes(r.stream, h.extraField);
    return out;
}

QByteArray centralHeader(const CZipCentralDirectoryHeader &h)
{
    QByteArray out;
    RecordStream r(out, Z::CentralHeaderSize + h.fileName.size() + h.extraField.size() +
                            h.comment.size());
    r.stream << Z::CentralSignature << h.versionMadeBy << h.versionNeeded;
    writeSharedFields(r.stream, h);
    // These follow the shared fields and come before the name, as the central header's layout
    // requires.
    r.stream << h.commentLength << h.diskNumberStart << h.internalAttributes << h.externalAttributes
             << h.localHeaderOffset;
    writeBytes(r.stream, h.fileName);
    writeBytes(r.stream, h.extraField);
    writeBytes(r.stream, h.comment);
    return out;
}

QByteArray endRecord(quint16 diskNumber, quint16 directoryDisk, quint16 entriesOnDisk,
                     quint16 totalEntries, quint32 directorySize, quint32 directoryOffset,
                     const QByteArray &comment)
{
    QByteArray out;
    RecordStream r(out, Z::EndRecordSize + comment.size());
    r.stream << Z::EndSignature << diskNumber << directoryDisk << entriesOnDisk << totalEntries
             << directorySize << directoryOffset << quint16(comment.size());
    writeBytes(r.stream, comment);
    return out;
}

} // namespace ZipRecordWriter
