/*
 * Reads and writes a detail-prop listing, made of nested detail, type, group and prop blocks with
 * quoted key-value lines, as a CFileVBSP tree. readVbspFile reads at most one byte past the size
 * limit and passes the bytes to readVbspData. That function drops a UTF-8 mark, cuts lines at '\n'
 * and feeds them in order to a Reader, which builds the tree and clamps each value; Reader::finish
 * follows the last line and refuses incomplete files. vbspBytes runs a Writer that prints the tree
 * with tabs and CRLF ends, and writeVbspFile saves those bytes.
 */
#include "VbspFile.h"

#include "CFileVBSP.h"
#include "CSaveFile.h"
#include "FolderHandle.h"
#include "GamedataErrors.h"
#include "NamedFile.h"
#include "functions.h"

#include <QFile>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <memory>

namespace {

// --- Numbers in the C locale ---------------------------------------------------

// Qt sets the C library's locale from the environment, where a decimal comma
// would make "0.5" read as 0; the file format always uses a full stop.
locale_t cLocale()
{
    // Made once on first use and kept for the life of the process; the static's initialisation is
    // thread-safe.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// As atof reads it (leading white space, longest valid prefix, 0 when none),
// but not a number counts as none.
double parseReal(const char *text)
{
    // The text "nan" gives NaN, which fails every comparison in clampReal and would pass through
    // unclamped.
    const double value = strtod_l(text, nullptr, cLocale());
    return std::isnan(value) ? 0.0 : value;
}

// As atoi reads it, without the overflow: out-of-range text saturates.
long long parseInteger(const char *text)
{
    // strtoll_l gives LLONG_MAX or LLONG_MIN on overflow, and clampInteger then brings that into
    // range: "99999999999999999999" as a sprite coordinate ends at the maximum.
    return strtoll_l(text, nullptr, 10, cLocale());
}

float clampReal(double value, double low, double high)
{
    // Compared as double before narrowing, so 1e300 for a density becomes FLT_MAX rather than an
    // out-of-range float conversion.
    return float(value < low ? low : (value > high ? high : value));
}

int32_t clampInteger(long long value, int32_t low, int32_t high)
{
    return int32_t(value < low ? low : (value > high ? high : value));
}

// As sprintf's "%g" writes it in the C locale: six significant digits, no
// trailing zeros.
std::string formatReal(float value)
{
    char buffer[64];
    // General format with precision 6 matches "%g": 0.5f gives "0.5", 180.0f gives "180" and
    // 1234567.0f gives "1.23457e+06"; six digits hide float error, so 0.1f gives "0.1".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string formatInteger(int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// --- Reading -------------------------------------------------------------------

struct RealKey
{
    const char *key;
    float CDetailProp::*field;
    float low;
    float high;
};

// Angles are only brought into 0..360 here; minimum against maximum is
// settled once the prop is complete, so the order of the two lines does not
// matter.
const RealKey RealKeys[] = {
    {"spriterandomscale", &CDetailProp::spriterandomscale, 0.0f, 1.0f},
    {"amount", &CDetailProp::amount, 0.0f, 1.0f},
    {"minangle", &CDetailProp::minangle, 0.0f, VbspFile::MaxAngle},
    {"maxangle", &CDetailProp::maxangle, 0.0f, VbspFile::MaxAngle},
    {"shape_angle", &CDetailProp::shape_angle, 0.0f, VbspFile::MaxAngle},
    {"shape_size", &CDetailProp::shape_size, 0.0f, 1.0f},
    {"sway", &CDetailProp::sway, 0.0f, 1.0f},
};

// Blank-separated pieces of a value, each NUL-terminated for the parsers.
std::vector<std::vector<char>> numberPieces(const std::string &value)
{
    // Only spaces separate pieces and empty pieces are dropped; one byte is reserved per piece for
    // the terminator.
    std::vector<std::vector<char>> pieces =
        splitBytes(value.data(), value.data() + value.size(), ' ', false, 1);
    for (std::vector<char> &piece : pieces)
        piece.push_back('\0');
    return pieces;
}

void setSprite(CDetailProp &prop, const std::string &value)
{
    int32_t CDetailProp::*const fields[] = {&CDetailProp::xOrigin, &CDetailProp::yOrigin,
                                            &CDetailProp::xWidth, &CDetailProp::yHeight,
                                            &CDetailProp::textureDimension};
    const std::vector<std::vector<char>> pieces = numberPieces(value);
    // "1 2 32 32 64" sets all five fields, each clamped; fewer pieces leave the rest unchanged,
    // and extra pieces are ignored.
    for (std::size_t i = 0; i < pieces.size() && i < std::size(fields); ++i) {
        prop.*fields[i] =
            clampInteger(parseInteger(pieces[i].data()), 0, VbspFile::MaxSpriteCoordinate);
    }
}

// The sprite's origin as a fraction of its size, then its width and height in
// world units ("0.5 0 32 32"): only the origin has an upper bound.
void setSpriteSize(CDetailProp &prop, const std::string &value)
{
    const RealKey fields[] = {{nullptr, &CDetailProp::uOrigin, 0.0f, 1.0f},
                              {nullptr, &CDetailProp::vOrigin, 0.0f, 1.0f},
                              {nullptr, &CDetailProp::uWidth, 0.0f, VbspFile::MaxSpriteSize},
                              {nullptr, &CDetailProp::vHeight, 0.0f, VbspFile::MaxSpriteSize}};
    const std::vector<std::vector<char>> pieces = numberPieces(value);
    // Unlike sprite, anything but exactly four pieces ignores the whole line and leaves all four
    // fields unchanged.
    if (pieces.size() != std::size(fields))
        return;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        prop.*fields[i].field =
            clampReal(parseReal(pieces[i].data()), fields[i].low, fields[i].high);
}

void setPropValue(CDetailProp &prop, const std::string &key, const std::string &value)
{
    // Keys match exactly and case-sensitively, and the clamped real keys are tried first.
    for (const RealKey &real : RealKeys) {
        if (key == real.key) {
            prop.*real.field = clampReal(parseReal(value.c_str()), real.low, real.high);
            return;
        }
    }
    // Any other key is ignored and is not kept for writing back.
    if (key == "model")
        prop.model = value;
    else if (key == "sprite_shape")
        prop.sprite_shape = value;
    else if (key == "sprite")
        setSprite(prop, value);
    else if (key == "spritesize")
        setSpriteSize(prop, value);
    else if (key == "detailOrientation")
        prop.detailOrientation =
            clampInteger(parseInteger(value.c_str()), 0, VbspFile::MaxOrientation);
    else if (key == "upright")
        prop.upright = parseInteger(value.c_str()) != 0;
}

// The reader's place in the nesting, one level per open block.
class Reader
{
public:
    explicit Reader(CFileVBSP &document)
        : m_document(document)
    {}

    // Line `number` (from 1) of the file. False once the file holds more
    // records than a listing plausibly can.
    bool line(const std::string &text, std::size_t number);
    // Empty when the file read whole; otherwise why it is refused: a file
    // with text but no "detail" block, or one that ends inside a block, would
    // be saved back without what the reader did not take.
    QString finish();

private:
    // One value per nesting depth, from outside any block to inside a prop; the values also index
    // m_openings.
    enum class Level
    {
        Outside,
        Detail,
        Type,
        Group,
        Prop
    };
    // Where each open block began, for the message when it never closes.
    struct Opening
    {
        std::string name;
        std::size_t line = 0;
    };

    void open(Level level, const std::string &name, std::size_t number);
    void close();
    void completeProp();
    // Types, groups and props share one count, checked before each allocation, so the limit also
    // bounds memory.
    bool countRecord() { return ++m_records <= VbspFile::MaxRecords; }

    CFileVBSP &m_document;
    Level m_level = Level::Outside;
    // The innermost record open at each level; each is used only while its level or a deeper one
    // is open.
    CDetailType *m_type = nullptr;
    CDetailGroup *m_group = nullptr;
    CDetailProp *m_prop = nullptr;
    std::size_t m_records = 0;
    Opening m_openings[int(Level::Prop) + 1];
    bool m_sawDetail = false;
    // Line numbers start at 1, so 0 means no text has been seen yet.
    std::size_t m_firstText = 0;
};

void Reader::open(Level level, const std::string &name, std::size_t number)
{
    m_level = level;
    m_openings[int(level)] = {name, number};
}

bool Reader::line(const std::string &text, std::size_t number)
{
    std::string key;
    std::string value;
    const bool hasValue = splitKeyValueLine(text, key, value);
    // A word alone leaves "?" as the value; a word before an unclosed quote
    // leaves it empty, and that line holds more than a name.
    const bool lone = !hasValue && !key.empty() && value == "?";
    // Outside a block, only a lone "detail" opens one; any other text is only noted, for the
    // no-detail error.
    if (m_level == Level::Outside) {
        if (lone && key == "detail") {
            m_sawDetail = true;
            open(Level::Detail, key, number);
        } else if (m_firstText == 0 && (!key.empty() || !value.empty())) {
            // Blank and comment lines leave both empty.
            m_firstText = number;
        }
        return true;
    }
    // "}" closes the innermost open block at any depth.
    if (key == "}") {
        close();
        return true;
    }
    // Brace lines are lone words too, so they are excluded: a block opens on its name line, and
    // "grass" followed by "{" opens grass at the "grass" line.
    const bool name = lone && key != "{";
    switch (m_level) {
    case Level::Outside:
        break;
    case Level::Detail:
        if (name) {
            if (!countRecord())
                return false;
            m_type = new CDetailType;
            m_type->name = key;
            m_document.types.push_back(m_type);
            open(Level::Type, key, number);
        }
        break;
    case Level::Type:
        // Only lines directly in a type set its density, and a negative density becomes 0.
        if (hasValue && key == "density") {
            m_type->density = clampReal(parseReal(value.c_str()), 0.0, FLT_MAX);
        } else if (name) {
            if (!countRecord())
                return false;
            m_group = new CDetailGroup;
            m_group->name = key;
            m_type->groups.push_back(m_group);
            open(Level::Group, key, number);
        }
        break;
    case Level::Group:
        // A group's alpha is clamped to 0..1.
        if (hasValue && key == "alpha") {
            m_group->alpha = clampReal(parseReal(value.c_str()), 0.0, 1.0);
        } else if (name) {
            if (!countRecord())
                return false;
            m_prop = new CDetailProp;
            m_prop->name = key;
            m_group->props.push_back(m_prop);
            open(Level::Prop, key, number);
        }
        break;
    case Level::Prop:
        // Inside a prop only key-value lines count; lone words are ignored.
        if (hasValue)
            setPropValue(*m_prop, key, value);
        break;
    }
    return true;
}

void Reader::close()
{
    switch (m_level) {
    case Level::Outside:
        break;
    case Level::Detail:
        m_level = Level::Outside;
        break;
    case Level::Type:
        m_level = Level::Detail;
        break;
    case Level::Group:
        m_level = Level::Type;
        break;
    case Level::Prop:
        // The prop is completed when its block closes, so the angle rule sees the final values
        // whatever order the keys came in.
        completeProp();
        m_level = Level::Group;
        break;
    }
}

QString Reader::finish()
{
    if (m_level == Level::Prop)
        completeProp();
    // Tested first: text without a detail block names its first text line; an empty or
    // comment-only file passes with no types.
    if (!m_sawDetail && m_firstText != 0)
        return QString::fromLatin1(GamedataError::VbspNoDetailBlock).arg(m_firstText);
    if (m_level != Level::Outside) {
        const Opening &opening = m_openings[int(m_level)];
        return QString::fromLatin1(GamedataError::VbspBlockNotClosed)
            .arg(QString::fromLatin1(opening.name.data(), int(opening.name.size())))
            .arg(opening.line);
    }
    return QString();
}

void Reader::completeProp()
{
    // A minangle of 90 with a maxangle of 30 becomes 30 to 30.
    if (m_prop->minangle > m_prop->maxangle)
        m_prop->minangle = m_prop->maxangle;
}

void setError(QString *error, const QString &text)
{
    // A null error pointer means the caller wants no message.
    if (error)
        *error = text;
}

// --- Writing -------------------------------------------------------------------

class Writer
{
public:
    explicit Writer(bool shapeSupport)
        : m_shapeSupport(shapeSupport)
    {}

    void document(const CFileVBSP &document);
    const std::string &text() const { return m_text; }

private:
    void type(const CDetailType &type);
    void group(const CDetailGroup &group);
    void prop(const CDetailProp &prop);
    template <typename Child>
    void block(int tabs, const std::string &name, const char *key, float value,
               const std::vector<Child *> &children, void (Writer::*child)(const Child &));
    void line(int tabs, const std::string &text);
    void keyLine(int tabs, const char *key, const std::string &value);
    void emptyLine() { m_text += "\r\n"; }

    bool m_shapeSupport;
    std::string m_text;
};

void Writer::line(int tabs, const std::string &text)
{
    // One tab per depth: detail at 0, types at 1, groups at 2, props at 3 and their keys at 4.
    m_text.append(std::size_t(tabs), '\t');
    m_text += text;
    m_text += "\r\n";
}

void Writer::keyLine(int tabs, const char *key, const std::string &value)
{
    // Both the key and the value go between double quotes: "amount" "0.5".
    line(tabs, std::string("\"") + key + "\" \"" + value + '"');
}

void Writer::document(const CFileVBSP &document)
{
    // The detail block is written even when there are no types.
    line(0, "detail");
    line(0, "{");
    bool first = true;
    // Null entries are skipped, and an empty line separates types but does not come before the
    // first.
    for (const CDetailType *each : document.types) {
        if (!each)
            continue;
        if (!first)
            emptyLine();
        first = false;
        type(*each);
    }
    line(0, "}");
}

// A type or group: its name, its one value, then an empty line and its
// children when it has any.
template <typename Child>
void Writer::block(int tabs, const std::string &name, const char *key, float value,
                   const std::vector<Child *> &children, void (Writer::*child)(const Child &))
{
    // A type grass with density 0.5 gives "grass", "{", "density" "0.5" and "}" lines at one, one,
    // two and one tabs.
    line(tabs, name);
    line(tabs, "{");
    keyLine(tabs + 1, key, formatReal(value));
    if (!children.empty())
        emptyLine();
    for (const Child *each : children) {
        if (each)
            (this->*child)(*each);
    }
    line(tabs, "}");
}

void Writer::type(const CDetailType &type)
{
    block(1, type.name, "density", type.density, type.groups, &Writer::group);
}

void Writer::group(const CDetailGroup &group)
{
    block(2, group.name, "alpha", group.alpha, group.props, &Writer::prop);
}

void Writer::prop(const CDetailProp &prop)
{
    line(3, prop.name);
    line(3, "{");
    // A model prop writes only its model and amount of the prop-specific keys.
    if (prop.isModel()) {
        keyLine(4, "model", prop.model);
        keyLine(4, "amount", formatReal(prop.amount));
    } else {
        if (m_shapeSupport && !prop.sprite_shape.empty())
            keyLine(4, "sprite_shape", prop.sprite_shape);
        // A sprite prop always writes all five integers and all four reals.
        keyLine(4, "sprite",
                formatInteger(prop.xOrigin) + ' ' + formatInteger(prop.yOrigin) + ' ' +
                    formatInteger(prop.xWidth) + ' ' + formatInteger(prop.yHeight) + ' ' +
                    formatInteger(prop.textureDimension));
        keyLine(4, "spritesize",
                formatReal(prop.uOrigin) + ' ' + formatReal(prop.vOrigin) + ' ' +
                    formatReal(prop.uWidth) + ' ' + formatReal(prop.vHeight));
        keyLine(4, "spriterandomscale", formatReal(prop.spriterandomscale));
        keyLine(4, "amount", formatReal(prop.amount));
        keyLine(4, "detailOrientation", formatInteger(prop.detailOrientation));
        // Only the triangle shape has an angle and an offset.
        if (m_shapeSupport && prop.sprite_shape == "tri") {
            keyLine(4, "shape_angle", formatReal(prop.shape_angle));
            keyLine(4, "shape_size", formatReal(prop.shape_size));
        }
        if (m_shapeSupport)
            keyLine(4, "sway", formatReal(prop.sway));
    }
    // An angle of exactly 180 is left out of the file.
    if (prop.minangle != 180.0f)
        keyLine(4, "minangle", formatReal(prop.minangle));
    if (prop.maxangle != 180.0f)
        keyLine(4, "maxangle", formatReal(prop.maxangle));
    if (prop.upright)
        keyLine(4, "upright", "1");
    line(3, "}");
}

} // namespace

CFileVBSP *readVbspFile(const std::string &path, QString *error)
{
    NamedFile file(QFile::decodeName(path.c_str()));
    // An empty path and a path that does not open give the same error.
    if (path.empty() ||
        !FolderHandle::openPath(file, QFile::decodeName(path.c_str()), QIODevice::ReadOnly)) {
        setError(error, QString::fromLatin1(GamedataError::VbspUnableToOpen));
        return nullptr;
    }
    // Bounded read: a device or a pipe reports no size and may never end.
    const QByteArray bytes = file.read(VbspFile::MaxFileBytes + 1);
    return readVbspData(bytes, path, error);
}

CFileVBSP *readVbspData(const QByteArray &bytes, const std::string &path, QString *error)
{
    // Bytes over the limit are refused before any parsing.
    if (bytes.size() > VbspFile::MaxFileBytes) {
        setError(error,
                 QString::fromLatin1(GamedataError::VbspTooLarge).arg(VbspFile::MaxFileBytes));
        return nullptr;
    }
    // The unique_ptr discards the partial document on every early return; only success releases
    // it.
    auto document = std::make_unique<CFileVBSP>(path);
    Reader reader(*document);
    const char *const data = bytes.constData();
    const std::size_t size = std::size_t(bytes.size());
    std::size_t start = 0;
    if (bytes.startsWith(VbspFile::Utf8Mark)) {
        document->byteOrderMark = true;
        start = std::strlen(VbspFile::Utf8Mark);
    }
    // Lines end at '\n' only, so CRLF text keeps its '\r'; a last line without '\n' is still read,
    // and "a\nb\n" gives two lines, not three.
    for (std::size_t number = 1; start < size; ++number) {
        const void *feed = std::memchr(data + start, '\n', size - start);
        const std::size_t end = feed ? std::size_t(static_cast<const char *>(feed) - data) : size;
        // False means the record limit was passed.
        if (!reader.line(std::string(data + start, end - start), number)) {
            setError(
                error,
                QString::fromLatin1(GamedataError::VbspTooManyRecords).arg(VbspFile::MaxRecords));
            return nullptr;
        }
        start = end + 1;
    }
    const QString refused = reader.finish();
    if (!refused.isEmpty()) {
        setError(error, refused);
        return nullptr;
    }
    return document.release();
}

QByteArray vbspBytes(const CFileVBSP &document)
{
    Writer writer(document.detailShapeSupport);
    writer.document(document);
    const QByteArray text(writer.text().data(), int(writer.text().size()));
    // The mark is prepended only when byteOrderMark is set, as readVbspData sets it for a marked
    // file.
    return document.byteOrderMark ? VbspFile::Utf8Mark + text : text;
}

bool writeVbspFile(const CFileVBSP &document, const std::string &path, QString *error)
{
    if (path.empty()) {
        setError(error, QString::fromLatin1(GamedataError::VbspInvalidPath));
        return false;
    }
    return CSaveFile::writeAll(QFile::decodeName(path.c_str()), vbspBytes(document), error);
}

std::vector<std::vector<char>> splitBytes(const char *begin, const char *end, char delimiter,
                                          bool keepEmpty, int32_t extra)
{
    std::vector<std::vector<char>> pieces;
    // The number of extra bytes reserved per piece; a negative count reserves none.
    const std::size_t room = extra > 0 ? std::size_t(extra) : 0;
    const auto append = [&](const char *from, const char *to) {
        pieces.emplace_back();
        pieces.back().reserve(std::size_t(to - from) + room);
        pieces.back().assign(from, to);
    };
    const char *start = begin;
    for (const char *at = begin; at != end; ++at) {
        if (*at != delimiter)
            continue;
        // keepEmpty decides adjacent and leading delimiters: "a  b" split at ' ' gives "a","b"
        // without it and "a","","b" with it.
        if (keepEmpty || at != start)
            append(start, at);
        start = at + 1;
    }
    // A trailing delimiter never adds an empty last piece, even with keepEmpty: "a " gives only
    // "a".
    if (start != end)
        append(start, end);
    return pieces;
}
