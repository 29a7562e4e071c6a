/*
 * Builds the particle benchmark's inputs and its baseline reader. `generate` and `namedAgain`
 * assemble in-memory documents out of DMX elements and attributes, appending every element they
 * create to the document's flat element list as well as to the list that holds it. `walk` is the
 * baseline: it steps once over the bytes of a binary DMX file through a bounds-checked Cursor,
 * counting strings, elements and attributes without building anything. The cursor latches failure,
 * so later reads become no-ops once any read runs past the end.
 */
#include "ParticleBenchData.h"

#include "CFilePCF.h"

#include <QRandomGenerator>
#include <QVector>

#include <cstring>

namespace {

DMXAttribute *newList(const QString &name)
{
    auto *list = new DMXAttribute;
    list->setName(name);
    list->setValue(ATTRIBUTE_ELEMENT_ARRAY, new DMXElementList);
    return list;
}

DMXAttribute *newFloat(const QString &name, float value)
{
    auto *attribute = new DMXAttribute;
    attribute->setName(name);
    attribute->setValue(ATTRIBUTE_FLOAT, new float(value));
    return attribute;
}

// A bounds-checked cursor for the baseline walk: the checks any reader of an
// untrusted file makes, and nothing more.
class Cursor
{
public:
    explicit Cursor(const QByteArray &bytes)
        : m_at(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {}
    bool ok() const { return m_ok; }
    bool skip(qint64 n)
    {
        // A negative or oversized length marks the cursor failed for good. Every later call then
        // returns at once, and `ok()` stays false.
        if (!m_ok || n < 0 || n > m_end - m_at)
            return m_ok = false;
        m_at += n;
        return true;
    }
    quint32 u(int size)
    {
        quint32 value = 0;
        // When fewer than `size` bytes remain, `value` stays 0, and the `skip` that follows marks
        // the failure.
        if (m_ok && size <= m_end - m_at)
            std::memcpy(&value, m_at, size_t(size)); // little-endian machine
        skip(size);
        return value;
    }
    qint32 i32() { return qint32(u(4)); }
    void string()
    {
        // Searches only up to the end of the buffer; a string without a terminating NUL fails the
        // cursor.
        const char *nul =
            m_ok ? static_cast<const char *>(std::memchr(m_at, 0, size_t(m_end - m_at))) : nullptr;
        if (!nul)
            m_ok = false;
        else
            m_at = nul + 1;
    }

private:
    const char *m_at;
    const char *m_end;
    bool m_ok = true;
};

// Size of one fixed-size value of the item type, or 0 for the others.
int fixedSize(uint type)
{
    switch (type) {
    case ATTRIBUTE_ELEMENT:
    case ATTRIBUTE_INTEGER:
    case ATTRIBUTE_TIME:
    case ATTRIBUTE_COLOR:
        return 4;
    case ATTRIBUTE_BOOLEAN:
        return 1;
    default:
        // Types that carry float components take four bytes per component.
        return DMX::floatCount(type) * 4;
    }
}

bool walkValue(Cursor &in, uint type, bool indexed)
{
    if (type == ATTRIBUTE_STRING) {
        if (indexed)
            in.skip(2);
        else
            in.string();
    } else if (type == ATTRIBUTE_BINARY) {
        // A binary value is a 32-bit length followed by that many bytes. A negative length fails
        // the cursor through `skip`.
        in.skip(in.i32());
    } else if (const int size = fixedSize(type)) {
        in.skip(size);
    } else {
        // A type with no known size and no special case makes the whole walk fail, since its
        // length cannot be stepped over.
        return false;
    }
    return in.ok();
}

} // namespace

namespace ParticleBenchData {

Document generate(const CFilePCF *templates, int elementCount, quint32 seed)
{
    QRandomGenerator random(seed);
    auto guid = [&random] {
        quint32 w[4];
        random.fillRange(w);
        // The four random words are sliced into a UUID's 32-bit, two 16-bit and eight 8-bit
        // fields, so the seed alone fixes every GUID.
        return QUuid(w[0], ushort(w[1]), ushort(w[1] >> 16), uchar(w[2]), uchar(w[2] >> 8),
                     uchar(w[2] >> 16), uchar(w[2] >> 24), uchar(w[3]), uchar(w[3] >> 8),
                     uchar(w[3] >> 16), uchar(w[3] >> 24));
    };
    Document document(newDmxRoot(3));
    document->root()->guid = guid();
    const DMXElement *model = templates->findParticleSystem(QStringLiteral("default"));
    QVector<QPair<int, const DMXElement *>> functions;
    // Pairs each function of the template with the index of the attribute list holding it. The
    // generated system keeps the same attribute order, so the index still points at the matching
    // list there.
    for (int i = 0; i < model->attributes.size(); ++i) {
        if (const DMXElementList *list = model->attributes[i]->elementList()) {
            for (const DMXElement *function : *list)
                functions.append({i, function});
        }
    }
    const QString extraName = QStringLiteral("hand-made parameter");
    DMXElement *previous = nullptr;
    int next = 0;
    // Stops as soon as the element count is reached, even partway through a system. For example,
    // with 60 elements: system 0 and its 27 functions make 28. System 1, its 27 functions and a
    // child entry bring the total to 57. System 2 then takes only two functions, reaching 60, and
    // gets no child entry.
    for (int s = 0; document->elements.size() < elementCount; ++s) {
        auto *system = new DMXElement;
        system->type = model->type;
        system->name = QStringLiteral("system_%1").arg(s);
        system->guid = guid();
        for (const DMXAttribute *attribute : model->attributes) {
            if (attribute->type() == ATTRIBUTE_ELEMENT_ARRAY)
                system->attributes.append(newList(attribute->name()));
            else
                system->attributes.append(attribute->clone());
        }
        document->systemList()->append(system);
        document->elements.append(system);
        for (int k = 0; k < 27 && document->elements.size() < elementCount; ++k) {
            // `next` runs on across systems, so the functions keep cycling through the whole
            // template pool instead of restarting for each system.
            const auto &source = functions[next++ % functions.size()];
            DMXElement *copy = source.second->clone();
            copy->guid = guid();
            copy->attributes.append(newFloat(extraName, 1));
            system->attributes[source.first]->elementList()->append(copy);
            document->elements.append(copy);
        }
        // The first system has no previous one and so gets no child entry.
        if (previous && document->elements.size() < elementCount) {
            auto *entry = new DMXElement;
            entry->type = QStringLiteral("DmeParticleChild");
            entry->name = previous->name;
            entry->guid = guid();
            entry->attributes.append(newDmxAttribute(ATTRIBUTE_ELEMENT, previous, "child"));
            entry->attributes.append(newFloat(QStringLiteral("delay"), 0.5f));
            system->attribute(QStringLiteral("children"))->elementList()->append(entry);
            document->elements.append(entry);
        }
        previous = system;
    }
    return document;
}

Document namedAgain(int unknownCount)
{
    Document document(newDmxRoot(3));
    auto *system = new DMXElement;
    system->type = QStringLiteral("DmeParticleSystemDefinition");
    system->name = QStringLiteral("system");
    DMXAttribute *operators = newList(QStringLiteral("operators"));
    system->attributes.append(operators);
    document->systemList()->append(system);
    document->elements.append(system);
    auto *index = new DMXElement;
    index->type = QStringLiteral("DmElement");
    index->name = QStringLiteral("index");
    DMXAttribute *named = newList(QStringLiteral("functions"));
    // The same function pointers are also appended to "operators". This list is marked as not
    // owning its value, leaving the "operators" list as the one that holds them.
    named->setOwnsValue(false);
    index->attributes.append(named);
    auto add = [&](const QString &name) {
        auto *function = new DMXElement;
        function->type = QStringLiteral("DmeParticleOperator");
        function->name = name;
        operators->elementList()->append(function);
        named->elementList()->append(function);
        document->elements.append(function);
    };
    // A "Movement Basic" is added before every third unknown. For example, an `unknownCount` of 4
    // gives: Movement Basic, unknown 0, unknown 1, unknown 2, Movement Basic, unknown 3.
    for (int i = 0; i < unknownCount; ++i) {
        if (i % 3 == 0)
            add(QStringLiteral("Movement Basic"));
        add(QStringLiteral("unknown %1").arg(i));
    }
    document->elements.append(index);
    // The index element is kept in the element list but marked unowned, so no system list holds
    // it.
    document->setUnowned({index});
    return document;
}

bool walk(const QByteArray &bytes, Counts *counts)
{
    // The text header ends at the first NUL, and the records start right after it.
    const int headerEnd = bytes.indexOf('\0');
    if (headerEnd < 0)
        return false;
    // Encoding 4 selects indexed strings: a 32-bit string count, and names given as 2-byte indices
    // into that table. The other encodings use a 16-bit count and inline names.
    const bool indexed = bytes.startsWith("<!-- dmx encoding binary 4 ");
    Cursor in(bytes);
    in.skip(headerEnd + 1);
    counts->strings = indexed ? in.i32() : qint32(in.u(2));
    for (qint64 i = 0; i < counts->strings && in.ok(); ++i)
        in.string();
    counts->elements = in.i32();
    // Each element header is a 2-byte type index, then its name (an index or an inline string),
    // then a 16-byte GUID.
    for (qint64 i = 0; i < counts->elements && in.ok(); ++i) {
        in.skip(2);
        if (indexed)
            in.skip(2);
        else
            in.string();
        in.skip(16);
    }
    counts->attributes = 0;
    for (qint64 i = 0; i < counts->elements && in.ok(); ++i) {
        const qint32 attributes = in.i32();
        counts->attributes += attributes;
        for (qint32 j = 0; j < attributes && in.ok(); ++j) {
            // Each attribute record is a 2-byte name index, then a one-byte type, then the value.
            in.skip(2);
            const uint type = in.u(1);
            if (!DMX::isArray(type)) {
                if (!walkValue(in, type, indexed))
                    return false;
                continue;
            }
            const qint32 items = in.i32();
            const int size = fixedSize(type - DMX::ArrayOffset);
            if (size > 0) {
                // Arrays of fixed-size items are skipped in one step. The product is widened to 64
                // bits so a large item count cannot overflow an int, and a negative count fails
                // `skip`.
                in.skip(qint64(items) * size);
                continue;
            }
            for (qint32 k = 0; k < items && in.ok(); ++k) {
                if (!walkValue(in, type - DMX::ArrayOffset, indexed))
                    return false;
            }
        }
    }
    return in.ok();
}

} // namespace ParticleBenchData
