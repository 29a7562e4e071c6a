/*
 * Parses a binary particle file into a CFilePCF in one forward pass. The header line picks the
 * format, followed by the string dictionary, every element's type, name and GUID, and then each
 * element's attributes in file order. All element headers are read before any body, so an
 * attribute can refer to an element by position whether it comes earlier or later. Counts and
 * indices are checked against the remaining bytes and the tables already read, and the first
 * failure stops the pass with its message in m_error. As each element-referring attribute is read,
 * claim() decides ownership using m_forest as a union-find over positions, and read() then hands
 * every unclaimed element except the root to the document.
 */
#include "PCFReader.h"

#include "CFilePCF.h"
#include "PCFErrors.h"
#include "PCFFormat.h"
#include "functions.h"

#include <QUuid>

namespace {

// An ELEMENT attribute with this name never owns its target; readAttribute() checks it before
// calling claim().
const QString childName = QStringLiteral("child");

// Inline texts kept for sharing: enough for the names a file repeats, not a
// second copy of a file of distinct texts.
constexpr int SharedTexts = 4096;
// A longer inline text is still returned, but it is converted again on each read instead of being
// kept in m_texts.
constexpr int SharedTextLength = 64;

// Smallest encoding of one array item, to refuse counts the file cannot hold.
int minimumItemSize(uint itemType, bool stringTable)
{
    // Only a lower bound for canHold(). A boolean is one byte, and a string is a two-byte index
    // with the table or at least its NUL without it. A color is four bytes. Other types take four
    // bytes per float, or four when they have no floats, as for the int32 of an integer, time or
    // element position. For example, 1000 items of a three-float type need at least 12000 bytes
    // left.
    switch (itemType) {
    case ATTRIBUTE_BOOLEAN:
        return 1;
    case ATTRIBUTE_STRING:
        return stringTable ? 2 : 1;
    case ATTRIBUTE_COLOR:
        return 4;
    default: {
        const int floats = DMX::floatCount(itemType);
        return floats > 0 ? floats * 4 : 4;
    }
    }
}

// Frees a partly read array without touching the elements it names.
void discardArray(uint type, void *list)
{
    // An element array holds pointers into m_document->elements, which the document frees, so only
    // the list itself is deleted here.
    if (type == ATTRIBUTE_ELEMENT_ARRAY)
        delete static_cast<DMXElementList *>(list);
    else
        DMX::deleteValue(type, list);
}

// Room for one fixed-size value as readFixed() leaves it.
union Scratch {
    // readFixed() writes only the member its type needs; setInlineValue() and copyScalar() then
    // read the same storage according to that type.
    float floats[16];
    qint32 integer;
    bool boolean;
    quint8 bytes[4];
};

} // namespace

PCFReader::PCFReader(const QByteArray &bytes, CFilePCF *document)
    : m_document(document)
    , m_in(bytes)
{}

PCFReader::PCFReader(QIODevice *device, CFilePCF *document)
    : m_document(document)
    , m_in(device)
{}

bool PCFReader::read()
{
    const bool ok = readContents();
    // Whatever was read is freed with the document, also after a failure.
    QList<DMXElement *> unowned;
    // Position 0, the root, is left out because claim() never takes it as a target. Both bounds
    // are needed: m_forest is sized before elements are appended, so after a failure inside the
    // element headers the element list can be shorter.
    for (int i = 1; i < m_forest.size() && i < m_document->elements.size(); ++i) {
        if (m_forest[i] == i)
            unowned.append(m_document->elements[i]);
    }
    m_document->setUnowned(unowned);
    return ok;
}

bool PCFReader::fail(const char *message)
{
    m_error = QString::fromLatin1(message);
    return false;
}

bool PCFReader::readContents()
{
    // Each stage leaves m_in at the start of the next one, so this order is fixed; whichever stage
    // fails has already set m_error.
    if (!readHeader() || !readDictionary() || !readElementHeaders() || !readElementBodies())
        return false;
    // The system list may stand anywhere among the root's attributes (the
    // engine's editor writes its own first).
    const DMXElement *root = m_document->root();
    // A root with no attributes passes. A root with attributes must hold a system list.
    if (root && !root->attributes.isEmpty() && !m_document->systemList())
        return fail(PCFError::ReadUnexpectedAttribute);
    return true;
}

bool PCFReader::readHeader()
{
    // The header is a single text line, trimmed before it is compared with each known header text.
    const QString header = trimmedAscii(QString::fromLatin1(m_in.takeLine()));
    const int codes[] = {PCFFormat::Binary2Pcf1, PCFFormat::Binary3Pcf2, PCFFormat::Binary4Pcf2,
                         PCFFormat::Binary2Dmx1};
    int format = PCFFormat::None;
    for (int code : codes) {
        if (header == QLatin1String(PCFFormat::headerText(code)))
            format = code;
    }
    // The format is recorded before either refusal, so after a failed read the document holds
    // Binary2Dmx1 or None.
    m_document->format = format;
    if (format == PCFFormat::Binary2Dmx1)
        return fail(PCFError::ReadUnsupported);
    if (format == PCFFormat::None)
        return fail(PCFError::ReadUnknownFormat);
    // From here on this flag alone separates the formats: it chooses index or inline text for
    // names and strings, and the width of the dictionary count.
    m_stringTable = PCFFormat::usesStringTable(format);
    return true;
}

QString PCFReader::readText()
{
    int length = 0;
    const char *at = m_in.takeString(&length);
    if (!at)
        return QString();
    // fromRawData wraps the bytes for the lookup without copying them; only a text that gets
    // stored in the map is copied.
    const auto shared = m_texts.find(QByteArray::fromRawData(at, length));
    if (shared != m_texts.end())
        return shared->second;
    // UTF-8 text read as Latin-1 may end in 0x85 or 0xA0: not white space.
    const QString text = trimmedAscii(QString::fromLatin1(at, length));
    // For example, a 10-byte name seen 500 times is converted once and its QString is shared by
    // the other 499 reads.
    if (length <= SharedTextLength && m_texts.size() < SharedTexts)
        m_texts.emplace(QByteArray(at, length), text);
    return text;
}

bool PCFReader::enterName(int index, quint32 *id)
{
    // A number at or above Capacity means the name table has no room left.
    const quint32 entered = DMXNames::intern(m_document->strings.at(index));
    if (entered >= DMXNames::Capacity)
        return fail(PCFError::ReadTooManyNames);
    // Caching by dictionary index means each entry is interned at most once per read, however many
    // attributes use it.
    m_nameIds[size_t(index)] = entered;
    *id = entered;
    return true;
}

bool PCFReader::readDictionary()
{
    // With the string table the count is a signed int32; otherwise it is an unsigned 16-bit value,
    // so only the first can be negative.
    const qint64 count = m_stringTable ? qint64(m_in.i32()) : qint64(m_in.u16());
    if (!m_in.ok())
        return endOfFile();
    m_document->stringCount = int(count);
    if (count == 0)
        return fail(PCFError::ReadEmptyDictionary);
    if (count < 0)
        return fail(PCFError::ReadInvalidDictionary);
    // Every entry takes at least one byte (its NUL), so a count larger than the remaining bytes is
    // refused before reserve() allocates for it.
    if (!m_in.canHold(count, 1))
        return endOfFile();
    m_document->strings.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        int length = 0;
        const char *at = m_in.takeString(&length);
        if (!at)
            return endOfFile();
        m_document->strings.append(trimmedAscii(QString::fromLatin1(at, length)));
    }
    // Sized only now, with one slot per dictionary entry. readAttribute() bounds-checks against
    // this size before calling nameId().
    m_nameIds.assign(size_t(count), NoName);
    return true;
}

bool PCFReader::dictionaryEntry(QString *target, const char *outOfBounds)
{
    // Indices are 16 bits even when the count is 32 bits, so only the first 65536 entries can be
    // named here.
    const quint16 index = m_in.u16();
    if (!m_in.ok())
        return endOfFile();
    if (index >= m_document->strings.size())
        return fail(outOfBounds);
    *target = m_document->strings.at(index);
    return true;
}

bool PCFReader::readElementHeaders()
{
    const qint32 count = m_in.i32();
    if (!m_in.ok())
        return endOfFile();
    m_document->elementCount = count;
    if (count == 0)
        return fail(PCFError::ReadEmptyElements);
    if (count < 0)
        return fail(PCFError::ReadInvalidElementCount);
    const int headerSize =
        m_stringTable ? PCFFormat::MinElementHeaderIndexed : PCFFormat::MinElementHeaderInline;
    // Refuses a count that the remaining bytes cannot hold at the minimum header size, before the
    // element list and m_forest are sized for it.
    if (!m_in.canHold(count, headerSize))
        return endOfFile();

    m_document->elements.reserve(count);
    m_forest.resize(count);
    const int dictionarySize = m_document->strings.size();
    for (int i = 0; i < count; ++i) {
        // Each element starts as its own ownership root until an attribute claims it.
        m_forest[i] = i;
        // The GUID comes last in the header: no random one is made first.
        auto *element = new DMXElement(QUuid());
        // The element is appended before its fields are read, so a failure inside its header still
        // leaves it in the document to be freed.
        m_document->elements.append(element);
        element->typeIndex = m_in.u16();
        if (!m_in.ok())
            return endOfFile();
        // nameId() does no bounds check of its own, so the index is checked against the dictionary
        // first.
        if (element->typeIndex >= dictionarySize)
            return fail(PCFError::ReadTypeIndex);
        quint32 typeId = 0;
        if (!nameId(element->typeIndex, &typeId))
            return false;
        element->type.setId(typeId);
        if (m_stringTable) {
            element->nameIndex = m_in.u16();
            if (!m_in.ok())
                return endOfFile();
            if (element->nameIndex >= dictionarySize)
                return fail(PCFError::ReadNameIndex);
            element->name = m_document->strings.at(element->nameIndex);
        } else {
            // Inline formats carry the element name as text instead of as a dictionary index.
            element->name = readText();
        }
        const auto *guid = reinterpret_cast<const uchar *>(m_in.take(PCFFormat::GuidSize));
        if (!guid)
            return endOfFile();
        // The 16 bytes are little-endian fields of 4, 2 and 2 bytes followed by 8 single bytes,
        // the layout PCFWriter emits from data1, data2, data3 and data4.
        element->guid =
            QUuid(qFromLittleEndian<quint32>(guid), qFromLittleEndian<quint16>(guid + 4),
                  qFromLittleEndian<quint16>(guid + 6), guid[8], guid[9], guid[10], guid[11],
                  guid[12], guid[13], guid[14], guid[15]);
    }
    return true;
}

bool PCFReader::readElementBodies()
{
    const int count = m_document->elements.size();
    for (int i = 0; i < count; ++i) {
        DMXElement *element = m_document->elements[i];
        const qint32 attributes = m_in.i32();
        if (!m_in.ok())
            return endOfFile();
        if (attributes < 0)
            return fail(PCFError::ReadInvalidCount);
        // Each attribute takes at least MinAttributeSize bytes, so a huge count fails here instead
        // of in reserveRun().
        if (!m_in.canHold(attributes, PCFFormat::MinAttributeSize))
            return endOfFile();
        // The element's attributes side by side, each made as it is read.
        element->attributes.reserveRun(attributes);
        for (int j = 0; j < attributes; ++j) {
            // emplace() gives the next attribute slot in place. The element index feeds claim()
            // and error messages; the attribute index is used only in messages.
            if (!readAttribute(i, j, element->attributes.emplace()))
                return false;
        }
    }
    return true;
}

bool PCFReader::readAttribute(int elementIndex, int attributeIndex, DMXAttribute *attribute)
{
    const quint16 nameIndex = m_in.u16();
    if (!m_in.ok())
        return endOfFile();
    // m_nameIds has one entry per dictionary string, so this check also keeps nameId() in range.
    if (nameIndex >= m_nameIds.size())
        return fail(PCFError::ReadAttributeIndex);
    quint32 id = 0;
    if (!nameId(nameIndex, &id))
        return false;
    attribute->setNameId(id);
    const uint type = m_in.u8();
    if (!m_in.ok())
        return endOfFile();

    // m_targets then holds only this attribute's element positions, which claim() takes as one
    // group.
    m_targets.clear();
    bool stored = true;
    if (!readValue(attribute, type, &stored))
        return false;
    // Decide ownership before anything else can fail, so that a half-read
    // document frees each element once.
    if (stored && DMX::refersToElements(type)) {
        // For example, if element 3 has an ELEMENT attribute named child pointing at 7, it keeps 7
        // as a plain reference, and 7 stays free for another attribute to claim. Otherwise claim()
        // succeeds for all targets or none, so an array either owns every element it lists or none
        // of them.
        if (type == ATTRIBUTE_ELEMENT && attribute->name() == childName)
            attribute->setOwnsValue(false);
        else
            attribute->setOwnsValue(claim(elementIndex, m_targets));
    }
    // Only an unknown type code or a value refused by setValue() reaches here; the message carries
    // the element and attribute numbers.
    if (!stored) {
        m_error = QString::fromLatin1(PCFError::ReadSetValue).arg(elementIndex).arg(attributeIndex);
        return false;
    }
    return true;
}

bool PCFReader::readValue(DMXAttribute *attribute, uint type, bool *stored)
{
    // An UNKNOWN attribute has no bytes after its type code and is left without a value.
    if (type == ATTRIBUTE_UNKNOWN)
        return true;
    if (DMXAttribute::storedInside(type)) {
        // The common case: a number read straight into the attribute.
        Scratch scratch;
        if (!readFixed(type, &scratch))
            return false;
        attribute->setInlineValue(type, &scratch);
        return true;
    }
    if (type >= DMX::TypeCount) {
        // An unknown code carries one int32 and gives no value, which the
        // caller reports.
        m_in.i32();
        if (!m_in.ok())
            return endOfFile();
        *stored = false;
        return true;
    }
    void *value = nullptr;
    if (!(DMX::isArray(type) ? readArray(type, &value) : readItem(type, &value)))
        return false;
    *stored = attribute->setValue(type, value);
    return true;
}

bool PCFReader::readFixed(uint type, void *scratch)
{
    auto *out = static_cast<Scratch *>(scratch);
    switch (type) {
    case ATTRIBUTE_INTEGER:
        out->integer = m_in.i32();
        break;
    case ATTRIBUTE_BOOLEAN:
        out->boolean = m_in.u8() != 0;
        break;
    case ATTRIBUTE_TIME:
        // Time is an int32 tick count in the file and a float number of seconds in memory;
        // encodeScalar() converts back when writing.
        out->floats[0] = DMX::ticksToSeconds(m_in.i32());
        break;
    case ATTRIBUTE_COLOR: {
        const char *at = m_in.take(4);
        if (at)
            std::memcpy(out->bytes, at, 4);
        break;
    }
    default: {
        const int floats = DMX::floatCount(type);
        const char *at = m_in.take(qint64(floats) * 4);
        // When take() finds too few bytes, at is null, nothing is copied, and the failure shows
        // through m_in.ok() below.
        for (int i = 0; at && i < floats; ++i)
            out->floats[i] = qFromLittleEndian<float>(at + 4 * i);
        break;
    }
    }
    // endOfFile() always returns false after setting its message, so this returns true only when
    // every byte was present.
    return m_in.ok() || endOfFile();
}

bool PCFReader::readItem(uint type, void **value)
{
    *value = nullptr;
    switch (type) {
    case ATTRIBUTE_ELEMENT: {
        const qint32 position = m_in.i32();
        if (!m_in.ok())
            return endOfFile();
        // The null reference leaves value null and adds nothing to m_targets, so it never takes
        // part in ownership.
        if (position == PCFFormat::NullElement)
            return true;
        if (position < 0 || position >= m_document->elements.size())
            return fail(PCFError::ReadElementIndex);
        // The position is recorded even when it names the root or an element that is already
        // owned; claim() settles that afterwards.
        m_targets.append(position);
        *value = m_document->elements[position];
        return true;
    }
    case ATTRIBUTE_STRING: {
        QString text;
        if (m_stringTable) {
            if (!dictionaryEntry(&text, PCFError::ReadStringIndex))
                return false;
        } else {
            text = readText();
            if (!m_in.ok())
                return endOfFile();
        }
        *value = new QString(text);
        return true;
    }
    case ATTRIBUTE_BINARY: {
        const qint32 size = m_in.i32();
        if (!m_in.ok())
            return endOfFile();
        if (size < 0)
            return fail(PCFError::ReadInvalidCount);
        // Negative sizes are refused above; take() returns null when fewer than size bytes remain.
        const char *at = m_in.take(size);
        if (!at)
            return endOfFile();
        *value = new DMXBinary(at, size);
        return true;
    }
    default: {
        Scratch scratch;
        if (!readFixed(type, &scratch))
            return false;
        *value = DMX::copyScalar(type, &scratch);
        return true;
    }
    }
}

bool PCFReader::readArray(uint type, void **value)
{
    // An array type code sits ArrayOffset above its item type, so this gives the code readItem()
    // expects.
    const uint itemType = type - DMX::ArrayOffset;
    const qint32 count = m_in.i32();
    if (!m_in.ok())
        return endOfFile();
    if (count < 0)
        return fail(PCFError::ReadInvalidCount);
    // For example, with the table, 40000 strings need at least 80000 bytes left; anything fewer
    // fails before the list is allocated.
    if (!m_in.canHold(count, minimumItemSize(itemType, m_stringTable)))
        return endOfFile();

    void *list = newDmxAttributeValue(type);
    if (type == ATTRIBUTE_ELEMENT_ARRAY)
        static_cast<DMXElementList *>(list)->reserve(count);
    else
        static_cast<DMXValueList *>(list)->reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        // Each ELEMENT item appends its position to m_targets, so the later claim covers every
        // item of an element array.
        void *item = nullptr;
        if (!readItem(itemType, &item)) {
            // The half-built list is freed here because it never reaches the attribute.
            discardArray(type, list);
            return false;
        }
        if (type == ATTRIBUTE_ELEMENT_ARRAY)
            static_cast<DMXElementList *>(list)->append(static_cast<DMXElement *>(item));
        else
            static_cast<DMXValueList *>(list)->append(item);
    }
    *value = list;
    return true;
}

int PCFReader::ownershipRoot(int element)
{
    // Follows links up to the root, then points every element passed on the way straight at it.
    // For example, with 3→2, 2→1 and 1→1, the root of 3 is 1, and afterwards both 3 and 2 point at
    // 1.
    int top = element;
    while (m_forest[top] != top)
        top = m_forest[top];
    while (m_forest[element] != top) {
        const int next = m_forest[element];
        m_forest[element] = top;
        element = next;
    }
    return top;
}

bool PCFReader::claim(int owner, const QVector<int> &targets)
{
    // An unowned element heads its own ownership tree; owning it from inside
    // that tree would close a cycle.
    const int ownerRoot = ownershipRoot(owner);
    // An owned element is no root of its own. Each target joins the owner's
    // tree once it passes, so that one listed twice finds itself owned; a
    // refusal takes this claim's targets out again.
    for (int i = 0; i < targets.size(); ++i) {
        const int target = targets[i];
        // Element 0 is the root, which nothing may own. For example, if element 2 owns 5, then
        // m_forest[5] is 2; when 5 later refers to 2, the owner root is 2, which is the target
        // itself, so the claim is refused.
        if (target == 0 || m_forest[target] != target || target == ownerRoot) {
            // For example, with targets 4 and 4, the first joins and the second finds itself
            // owned. The first is then reset, so this attribute owns neither.
            for (int j = 0; j < i; ++j)
                m_forest[targets[j]] = targets[j];
            return false;
        }
        // Linking to the owner's root instead of the owner is enough, because only roots are
        // compared in the cycle test.
        m_forest[target] = ownerRoot;
    }
    return true;
}
