/*
 * Serialises a CFilePCF into the binary particle format in two phases. prepare() rebuilds the
 * document's string dictionary from the names and strings in use, builds a hash from element
 * pointers to positions, and passes every attribute through check(). check() refuses what the
 * format cannot carry and records in m_lookups, in attribute order, each element position and
 * string index the output will need. encodeInto() then writes the header, dictionary, element
 * headers and attribute bodies through a Sink, consuming m_lookups with one running counter, so
 * both walks must visit attributes in the same order. write() runs both phases into a byte array;
 * encode() writes to a device only after a successful prepare().
 */
#include "PCFWriter.h"

#include "CFilePCF.h"
#include "PCFErrors.h"
#include "PCFFormat.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

// Name numbers below this find their dictionary position in a vector; the
// rare larger ones (a session that met very many names) in a hash.
constexpr quint32 DirectNameSlots = quint32(1) << 18;
// Marks a free slot in the hash tables below and a text that is not in the dictionary.
constexpr int NoPosition = -1;

quint64 mix(const void *pointer)
{
    // Shifting by three drops low bits that heap alignment tends to leave equal. The
    // multiplication carries the rest into the high bits, which buildPositions() and positionOf()
    // take by shifting right by m_shift.
    return (quint64(reinterpret_cast<quintptr>(pointer)) >> 3) * 0x9E3779B97F4A7C15ull;
}

} // namespace

// The bytes on their way out: gathered in a buffer of fixed size that goes to
// the device, or to a byte array, whenever it is full. A quarter megabyte
// stays in the processor's cache between two writes.
class PCFWriter::Sink
{
public:
    // Also the size above which put() sends data straight on instead of copying it through the
    // buffer.
    static constexpr qint64 Capacity = qint64(1) << 18;

    Sink(QIODevice *device, QByteArray *array)
        : m_buffer(new char[Capacity])
        , m_device(device)
        , m_array(array)
    {}

    void put(const void *data, qint64 n)
    {
        // There are three cases. The data fits in the rest of the buffer; it fits in an empty
        // buffer after a flush; or it is larger than the whole buffer and goes out directly after
        // what was already buffered, which keeps the byte order. For example, a 300000-byte binary
        // bypasses the buffer.
        if (n <= Capacity - m_used) {
            std::memcpy(m_buffer.get() + m_used, data, size_t(n));
            m_used += n;
            return;
        }
        flush();
        if (n <= Capacity) {
            std::memcpy(m_buffer.get(), data, size_t(n));
            m_used = n;
        } else {
            deliver(static_cast<const char *>(data), n);
        }
    }
    void u8(quint8 value) { put(&value, 1); }
    void u16(quint16 value)
    {
        uchar bytes[2];
        qToLittleEndian(value, bytes);
        put(bytes, 2);
    }
    void i32(qint32 value)
    {
        uchar bytes[4];
        // Every multi-byte number is written little-endian, as PCFByteSource reads it.
        qToLittleEndian(quint32(value), bytes);
        put(bytes, 4);
    }
    void f32(float value)
    {
        quint32 bits;
        // memcpy takes the float's bit pattern without any numeric conversion.
        std::memcpy(&bits, &value, 4);
        i32(qint32(bits));
    }
    // The text's 8-bit characters (others as '?', as toLatin1() gives them)
    // and a NUL. A NUL inside the text would end it early and shift
    // everything after it, so the text stops there.
    void text(const QString &value)
    {
        const ushort *at = value.utf16();
        const ushort *end = at + value.size();
        while (at < end) {
            // The buffer is filled in runs as long as both the free room and the remaining text
            // allow, so a long text can span several flushes.
            if (m_used == Capacity)
                flush();
            char *out = m_buffer.get() + m_used;
            const qint64 room = qMin<qint64>(Capacity - m_used, end - at);
            for (qint64 i = 0; i < room; ++i) {
                const ushort c = at[i];
                if (c == 0) {
                    // The characters before the NUL are already in the buffer; counting them and
                    // writing the terminator ends the text there.
                    m_used += i;
                    u8(0);
                    return;
                }
                out[i] = c < 0x100 ? char(c) : '?';
            }
            m_used += room;
            at += room;
        }
        u8(0);
    }
    // Sends what is left; true when everything went out.
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    void flush()
    {
        deliver(m_buffer.get(), m_used);
        m_used = 0;
    }
    void deliver(const char *data, qint64 n)
    {
        // Once a device write comes up short, m_ok stays false and later data is dropped, so
        // finish() reports the failure. Appending to a byte array never clears it.
        if (n <= 0 || !m_ok)
            return;
        if (m_device)
            m_ok = m_device->write(data, n) == n;
        else
            m_array->append(data, int(n));
    }

    std::unique_ptr<char[]> m_buffer;
    qint64 m_used = 0;
    QIODevice *m_device;
    QByteArray *m_array;
    bool m_ok = true;
};

PCFWriter::PCFWriter(CFilePCF *document, int version)
    : m_document(document)
    , m_version(version)
    , m_stringTable(PCFFormat::usesStringTable(version))
{}

PCFWriter::~PCFWriter() = default;

bool PCFWriter::fail(const QString &message)
{
    m_error = message;
    return false;
}

int PCFWriter::intern(const QString &text)
{
    // One QString shared by several attributes has one data pointer, so repeating it skips
    // hashing. rebuildDictionary() resets this cache whenever the table is cleared.
    if (text.constData() == m_lastText && text.size() == m_lastLength)
        return m_lastIndex;
    int index = findText(text);
    if (index == NoPosition) {
        // A new entry's index is the dictionary size before the append.
        index = int(m_document->strings.size());
        addText(text);
    }
    m_lastText = text.constData();
    m_lastLength = text.size();
    m_lastIndex = index;
    return m_lastIndex;
}

int PCFWriter::findText(const QString &text) const
{
    if (m_textSlots.empty())
        return NoPosition;
    // The slot count is always a power of two (64, then doubled), so masking wraps the probe.
    const size_t mask = m_textSlots.size() - 1;
    const QStringList &strings = m_document->strings;
    for (size_t at = StringKeyHash()(text) & mask;; at = (at + 1) & mask) {
        const int slot = m_textSlots[at];
        // Probing stops at the first free slot, which means the text is absent, or at a slot whose
        // string is equal.
        if (slot == NoPosition || strings.at(slot) == text)
            return slot;
    }
}

void PCFWriter::addText(const QString &text)
{
    QStringList &strings = m_document->strings;
    strings.append(text);
    // At most half full, so that every probe ends soon at a free slot.
    if (size_t(strings.size()) * 2 > m_textSlots.size()) {
        m_textSlots.assign(std::max<size_t>(64, m_textSlots.size() * 2), NoPosition);
        // The newest string is left out here and placed once below.
        for (int i = 0; i < strings.size() - 1; ++i)
            placeText(i);
    }
    placeText(int(strings.size()) - 1);
}

void PCFWriter::placeText(int position)
{
    const size_t mask = m_textSlots.size() - 1;
    size_t at = StringKeyHash()(m_document->strings.at(position)) & mask;
    while (m_textSlots[at] != NoPosition)
        at = (at + 1) & mask;
    m_textSlots[at] = position;
}

int PCFWriter::enterName(quint32 id)
{
    // Numbers at or above DirectNameSlots go through intern() on every call.
    if (id >= DirectNameSlots)
        return intern(DMXNames::text(id));
    // The vector grows to the highest number used so far; the gaps stay NoPosition.
    if (id >= m_nameSlots.size())
        m_nameSlots.resize(size_t(id) + 1, NoPosition);
    int &slot = m_nameSlots[id];
    if (slot == NoPosition)
        slot = intern(DMXNames::text(id));
    return slot;
}

qsizetype PCFWriter::rebuildDictionary()
{
    qsizetype lookups = 0;
    // Every index is recomputed, so indices left from an earlier read or write never reach the
    // output. m_lastText must be cleared with the strings, because its pointer could otherwise
    // match a text whose index has changed.
    m_document->strings.clear();
    m_textSlots.clear();
    m_nameSlots.clear();
    m_lastText = nullptr;
    m_lastLength = -1;
    // Entries enter the dictionary in first-use order: each element's type, then its name in table
    // formats, then its attributes' names and, with the table, their string values.
    for (DMXElement *element : std::as_const(m_document->elements)) {
        element->typeIndex = quint16(internName(element->type.id()));
        if (m_stringTable)
            element->nameIndex = quint16(intern(element->name));
        for (const DMXAttribute *attribute : element->attributes) {
            if (!attribute)
                continue;
            internName(attribute->nameId());
            const uint type = attribute->type();
            // The returned count only sizes m_lookups. It counts one per ELEMENT, one per
            // element-array item and, with the table, one per string, matching what check()
            // appends.
            if (type == ATTRIBUTE_ELEMENT) {
                ++lookups;
            } else if (type == ATTRIBUTE_ELEMENT_ARRAY && attribute->elementList()) {
                lookups += attribute->elementList()->size();
            } else if (m_stringTable && type == ATTRIBUTE_STRING && attribute->value()) {
                intern(*static_cast<const QString *>(attribute->value()));
                ++lookups;
            }
        }
    }
    return lookups;
}

void PCFWriter::buildPositions()
{
    const QList<DMXElement *> &elements = m_document->elements;
    // The table is a power of two, at least 16 and at least twice the element count, which keeps
    // it at most half full. For example, 100 elements give 256 slots and m_shift 56, so the top 8
    // bits of mix() pick the first slot.
    int tableSize = 16;
    while (tableSize < elements.size() * 2)
        tableSize *= 2;
    m_positions.fill(NoPosition, tableSize);
    m_shift = 64;
    for (int bits = tableSize; bits > 1; bits /= 2)
        --m_shift;
    const quint64 mask = quint64(tableSize - 1);
    for (int i = 0; i < elements.size(); ++i) {
        // mix() >> m_shift is already below tableSize, so the first slot needs no mask; later
        // probes wrap with it.
        for (quint64 at = mix(elements[i]) >> m_shift;; at = (at + 1) & mask) {
            int &slot = m_positions[int(at)];
            if (slot == NoPosition) {
                slot = i;
                break;
            }
            // A repeat keeps its first position.
            if (elements[slot] == elements[i])
                break;
        }
    }
}

bool PCFWriter::positionOf(const DMXElement *element, int *position) const
{
    const QList<DMXElement *> &elements = m_document->elements;
    const quint64 mask = quint64(m_positions.size() - 1);
    for (quint64 at = mix(element) >> m_shift;; at = (at + 1) & mask) {
        const int slot = m_positions[int(at)];
        // A free slot ends the probe: the pointer is not among the document's elements.
        if (slot == NoPosition)
            return false;
        if (elements[slot] == element) {
            *position = slot;
            return true;
        }
    }
}

bool PCFWriter::elementPosition(const DMXElement *element, int *position) const
{
    // A null target is written as the NullElement position, which the reader turns back into no
    // target.
    if (!element) {
        *position = PCFFormat::NullElement;
        return true;
    }
    return positionOf(element, position);
}

bool PCFWriter::prepare()
{
    // Cleared first, so a failed prepare() also blocks encode().
    m_prepared = false;
    if (!m_document)
        return fail(QString::fromLatin1(PCFError::WriteNoData));
    if (!PCFFormat::headerText(m_version))
        return fail(QString::fromLatin1(PCFError::WriteInvalidVersion));
    const QList<DMXElement *> &elements = m_document->elements;
    // A null element cannot be given a header, so it fails like missing data.
    if (elements.contains(nullptr))
        return fail(QString::fromLatin1(PCFError::WriteNoData));

    const qsizetype lookups = rebuildDictionary();
    const int entries = m_document->strings.size();
    // The limit follows the width of the dictionary count: 16 bits without the string table, 32
    // bits with it.
    if (entries > (m_stringTable ? PCFFormat::MaxLongDictionary : PCFFormat::MaxShortDictionary))
        return fail(QString::fromLatin1(PCFError::WriteTooManyStrings));

    buildPositions();
    // check() appends in the same order encodeAttribute() will read, element by element and
    // attribute by attribute.
    m_lookups.clear();
    m_lookups.reserve(lookups);
    for (int i = 0; i < elements.size(); ++i) {
        int j = 0;
        for (const DMXAttribute *attribute : elements[i]->attributes) {
            if (!check(i, j++, attribute))
                return false;
        }
    }
    m_prepared = true;
    return true;
}

bool PCFWriter::check(int elementIndex, int attributeIndex, const DMXAttribute *attribute)
{
    const uint type = attribute ? attribute->type() : uint(ATTRIBUTE_UNKNOWN);
    // A null ELEMENT is the null reference, the one value that may be null.
    if (type == ATTRIBUTE_UNKNOWN || type >= DMX::TypeCount ||
        (!attribute->value() && type != ATTRIBUTE_ELEMENT))
        return fail(
            QString::fromLatin1(PCFError::WriteUnknownType).arg(elementIndex).arg(attributeIndex));
    int position = NoPosition;
    // An ELEMENT whose target is not in the document's element list has no position to write, so
    // it fails.
    if (type == ATTRIBUTE_ELEMENT) {
        if (!elementPosition(attribute->element(), &position))
            return fail(QString::fromLatin1(PCFError::WriteUnreferenced)
                            .arg(elementIndex)
                            .arg(attributeIndex));
        m_lookups.append(position);
    } else if (type == ATTRIBUTE_ELEMENT_ARRAY) {
        const DMXElementList *list = attribute->elementList();
        for (int k = 0; k < list->size(); ++k) {
            if (!elementPosition(list->at(k), &position))
                return fail(QString::fromLatin1(PCFError::WriteUnreferencedItem)
                                .arg(elementIndex)
                                .arg(attributeIndex)
                                .arg(k));
            m_lookups.append(position);
        }
    } else if (type == ATTRIBUTE_STRING && m_stringTable) {
        const QString &text = *static_cast<const QString *>(attribute->value());
        // The dictionary index is found now so that encoding can write it straight from m_lookups.
        const int index = findText(text);
        if (index < 0)
            return fail(QString::fromLatin1(PCFError::WriteStringMissing)
                            .arg(text)
                            .arg(elementIndex)
                            .arg(attributeIndex));
        m_lookups.append(index);
    } else if (type == ATTRIBUTE_STRING_ARRAY && m_stringTable) {
        // Table formats give string arrays no encoding here, so they are refused.
        return fail(QString::fromLatin1(PCFError::WriteStringArray));
    } else if (const DMXValueList *list = attribute->valueList()) {
        // encodeScalar() reads every item of a value list, so a null item is refused here.
        if (list->contains(nullptr))
            return fail(QString::fromLatin1(PCFError::WriteUnknownType)
                            .arg(elementIndex)
                            .arg(attributeIndex));
    }
    return true;
}

bool PCFWriter::write(QByteArray *out)
{
    if (!prepare())
        return false;
    // *out changes only after encoding has run into this local array.
    QByteArray bytes;
    Sink sink(nullptr, &bytes);
    encodeInto(sink);
    *out = bytes;
    return true;
}

bool PCFWriter::encode(QIODevice *device)
{
    // Writes nothing unless the last prepare() succeeded.
    if (!m_prepared || !device)
        return false;
    Sink sink(device, nullptr);
    return encodeInto(sink);
}

bool PCFWriter::encodeInto(Sink &out)
{
    const char *header = PCFFormat::headerText(m_version);
    out.put(header, qint64(std::strlen(header)));
    // The terminator follows the header text, which the reader takes as one line.
    out.u16(PCFFormat::HeaderTerminator);

    const QStringList &strings = m_document->strings;
    // The count's width mirrors readDictionary(): int32 with the string table, 16 bits without it.
    if (m_stringTable)
        out.i32(strings.size());
    else
        out.u16(quint16(strings.size()));
    for (const QString &text : strings)
        out.text(text);

    const QList<DMXElement *> &elements = m_document->elements;
    out.i32(elements.size());
    for (const DMXElement *element : elements) {
        out.u16(element->typeIndex);
        if (m_stringTable)
            out.u16(element->nameIndex);
        else
            out.text(element->name);
        const QUuid &guid = element->guid;
        // Little-endian data1, data2 and data3 followed by the 8 bytes of data4, the layout
        // readElementHeaders() decodes.
        out.i32(qint32(guid.data1));
        out.u16(guid.data2);
        out.u16(guid.data3);
        out.put(guid.data4, 8);
    }
    // One counter runs over all elements, because m_lookups holds every element's entries in a
    // single sequence.
    int lookup = 0;
    for (const DMXElement *element : elements) {
        out.i32(element->attributes.size());
        for (const DMXAttribute *attribute : element->attributes)
            encodeAttribute(out, attribute, &lookup);
    }
    return out.finish();
}

void PCFWriter::encodeAttribute(Sink &out, const DMXAttribute *attribute, int *lookup)
{
    const uint type = attribute->type();
    out.u16(quint16(internName(attribute->nameId())));
    out.u8(quint8(type));
    if (type == ATTRIBUTE_ELEMENT) {
        out.i32(m_lookups.constData()[(*lookup)++]);
    } else if (const DMXElementList *elements = attribute->elementList()) {
        out.i32(elements->size());
        for (int k = 0; k < elements->size(); ++k)
            out.i32(m_lookups.constData()[(*lookup)++]);
    } else if (type == ATTRIBUTE_STRING && m_stringTable) {
        // In table formats a string is written as its 16-bit dictionary index; otherwise it
        // reaches encodeScalar() as inline text.
        out.u16(quint16(m_lookups.constData()[(*lookup)++]));
    } else if (const DMXValueList *items = attribute->valueList()) {
        out.i32(items->size());
        // Each item is written with the item type, which is ArrayOffset below the array type.
        for (const void *item : *items)
            encodeScalar(out, type - DMX::ArrayOffset, item);
    } else {
        encodeScalar(out, type, attribute->value());
    }
}

void PCFWriter::encodeScalar(Sink &out, uint type, const void *value)
{
    switch (type) {
    case ATTRIBUTE_INTEGER:
        out.i32(*static_cast<const qint32 *>(value));
        return;
    case ATTRIBUTE_BOOLEAN:
        out.u8(*static_cast<const bool *>(value) ? 1 : 0);
        return;
    case ATTRIBUTE_STRING:
        out.text(*static_cast<const QString *>(value));
        return;
    case ATTRIBUTE_BINARY: {
        const auto *bytes = static_cast<const DMXBinary *>(value);
        out.i32(bytes->size());
        out.put(bytes->constData(), bytes->size());
        return;
    }
    case ATTRIBUTE_TIME:
        // Seconds go back to the int32 tick count that the reader converts from.
        out.i32(DMX::secondsToTicks(*static_cast<const float *>(value)));
        return;
    case ATTRIBUTE_COLOR:
        // A color is its four raw bytes, which readFixed() copies back unchanged.
        out.put(static_cast<const DMXColor *>(value)->data(), 4);
        return;
    default: {
        const int floats = DMX::floatCount(type);
        const auto *components = static_cast<const float *>(value);
        // Each component is written as a little-endian float, in the order readFixed() reads them
        // back.
        for (int i = 0; i < floats; ++i)
            out.f32(components[i]);
        return;
    }
    }
}
