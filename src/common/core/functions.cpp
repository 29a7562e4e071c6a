/*
 * Free helpers for trimming and comparing paths, reading lines and NUL- or byte-terminated text
 * from devices, parsing "key value // comment" lines, formatting numbers, copying or filling
 * devices, creating folders and rounding to powers of two. The path helpers strip separators and
 * white space at both ends, compare case-insensitively with either slash, and rewrite backslashes
 * as single slashes; the byte overloads cut at the first NUL and pass through Latin-1. Key/value
 * lines have two readers: splitKeyValueLine walks the characters by hand, while
 * tokenizeKeyValueLine and parseKeyValue share the regular-expression tokenizer forEachToken. No
 * state lives between calls apart from that tokenizer's compiled expression.
 */
#include "functions.h"

#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QRegularExpression>

namespace {

// Either slash counts as a separator, so paths written with Windows separators are handled alike.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool isSeparatorOrSpace(QChar c)
{
    return isSeparator(c) || isAsciiSpace(c);
}

// Strips separators and white space from both ends. An absolute path keeps
// its leading "/", otherwise "/home/x" would silently become relative.
QString stripPathEnds(const QString &path)
{
    int begin = 0;
    int end = path.size();
    while (end > 0 && isSeparatorOrSpace(path.at(end - 1)))
        --end;
    while (begin < end && isAsciiSpace(path.at(begin)))
        ++begin;
    const bool absolute = begin < end && path.at(begin) == QLatin1Char('/');
    while (begin < end && isSeparatorOrSpace(path.at(begin)))
        ++begin;
    // A path of nothing but separators and spaces, such as "/ /", yields an empty string.
    if (begin >= end)
        return QString(QLatin1String(""));
    const QString inner = path.mid(begin, end - begin);
    return absolute ? QLatin1Char('/') + inner : inner;
}

bool isByteSpace(char c)
{
    // Bytes 7 to 13 and the space count as white space for the std::string reader.
    return (c >= 7 && c <= 13) || c == ' ';
}

// One leading and one trailing double quote, where present.
template <typename Text>
void unquote(Text &text)
{
    // A text of one character is left alone, so a lone quote survives; a pair "" becomes empty,
    // and "a loses only its opening quote.
    if (text.size() > 1) {
        if (text[0] == '"')
            text.erase(0, 1);
        if (!text.empty() && text[text.size() - 1] == '"')
            text.erase(text.size() - 1, 1);
    }
}

void unquote(QString &text)
{
    if (text.size() > 1) {
        if (text.startsWith(QLatin1Char('"')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char('"')))
            text.chop(1);
    }
}

// Each token of the line as tokenizeKeyValueLine gives it, and whether it was
// written from a double quote.
template <typename Take>
void forEachToken(const QString &line, Take take)
{
    // Alternatives tried in order at each place: a double-quoted run with at least one character
    // inside (spaces kept), a "//" comment running to the end of the line, or a run of non-space
    // characters. A "//" inside a run, as in a//b, stays part of that run, and an empty pair "" is
    // taken as a plain run. The static keeps one compiled expression for all calls.
    static const QRegularExpression token(QStringLiteral("(\"[^\"]+\"|//.*$|(\\S)+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = token.globalMatch(line);
    while (it.hasNext()) {
        QString text = it.next().captured(1);
        // The quote flag is read before the quotes are stripped, so an unclosed "abc also counts
        // as quoted and yields abc.
        const bool quoted = text.startsWith(QLatin1Char('"'));
        if (text.endsWith(QLatin1Char('"')))
            text.chop(1);
        if (text.startsWith(QLatin1Char('"')))
            text.remove(0, 1);
        // Outer white space is trimmed too, so a quoted "  a  " yields a, and a comment loses its
        // trailing spaces.
        take(trimmedAscii(text), quoted);
    }
}

} // namespace

QString trimmedAscii(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (end > 0 && isAsciiSpace(text.at(end - 1)))
        --end;
    while (begin < end && isAsciiSpace(text.at(begin)))
        ++begin;
    // Returns the same string when nothing needs trimming.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

void trimPath(QString &path)
{
    // A path of one character is kept as it is, so "/" stays the root instead of becoming empty.
    if (path.size() <= 1)
        return;
    path = stripPathEnds(path);
}

QString trimmedPath(const QString &path)
{
    QString result = path;
    trimPath(result);
    return result;
}

bool pathsEqual(const QString &a, const QString &b)
{
    // Characters are compared, not normalized paths: paths of different length never match, so
    // "a//b" and "a/b" differ.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(i);
        // Letters match regardless of case and either slash matches either slash, so "C:\Dir"
        // equals "c:/dir".
        if (ca.toLower() == cb.toLower())
            continue;
        if (isSeparator(ca) && isSeparator(cb))
            continue;
        return false;
    }
    return true;
}

void normalizePath(QString &path)
{
    if (path.isEmpty())
        return;
    QString text = stripPathEnds(path);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString result;
    result.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        // Collapses any run of slashes to one.
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/')))
            continue;
        result.append(c);
    }
    path = result;
}

void normalizePath(QByteArray &path)
{
    // Only the text before the first NUL is used; each byte maps to one Latin-1 character and
    // back.
    const int nul = path.indexOf('\0');
    QString text = QString::fromLatin1(nul < 0 ? path : path.left(nul));
    normalizePath(text);
    path = text.toLatin1();
}

QByteArray readLine(QIODevice *device)
{
    QByteArray line;
    // End of input and an empty line both give an empty array; only atEnd() tells them apart.
    if (!device || !device->isOpen() || !device->isReadable() || device->atEnd())
        return line;

    char c = 0;
    bool terminated = false;
    while (device->getChar(&c)) {
        // A NUL, LF or CR ends the line and is not stored; a line that reaches the end of data
        // without one is returned as read.
        if (c == '\0' || c == '\n' || c == '\r') {
            terminated = true;
            break;
        }
        line.append(c);
        if (device->atEnd())
            break;
    }
    // Only a CR can start a two-byte ending; a lone CR still ends the line.
    if (terminated && c == '\r' && !device->atEnd()) {
        // Swallow the LF of a CR LF pair. A sequential device is only peeked,
        // so nothing is lost when the LF has not arrived yet.
        char next = 0;
        if (device->isSequential()) {
            if (device->peek(&next, 1) == 1 && next == '\n')
                device->getChar(&next);
        } else if (device->getChar(&next) && next != '\n') {
            // A random-access device reads one byte ahead and puts it back when it is not the LF.
            device->ungetChar(next);
        }
    }
    return line;
}

QString readTerminatedString(QDataStream &stream, char terminator, quint16 capacityHint)
{
    QString result;
    // The hint only reserves space; it never limits the length.
    if (capacityHint)
        result.reserve(capacityHint);
    char c = 0;
    // Reads byte by byte until the terminator, which is consumed but not stored, or until the
    // stream runs dry; each byte becomes the Latin-1 character with the same code.
    while (stream.readRawData(&c, 1) == 1) {
        if (c == terminator)
            break;
        result.append(QChar(uchar(c)));
    }
    return result;
}

bool splitKeyValueLine(const QString &line, QString &key, QString &value)
{
    const int n = line.size();
    int i = 0;
    while (i < n && isAsciiSpace(line.at(i)))
        ++i;
    // A blank line, or one starting with "//", gives a null key and value and returns false.
    if (i >= n || QStringView(line).mid(i, 2) == QLatin1String("//")) {
        key = QString();
        value = QString();
        return false;
    }
    int start = i;
    while (i < n && !isAsciiSpace(line.at(i)))
        ++i;
    key = line.mid(start, i - start);
    // The key is one run of non-space characters, so a quoted key holding a space is cut at the
    // space and only its outer quotes are removed.
    unquote(key);

    while (i < n && isAsciiSpace(line.at(i)))
        ++i;
    // A key with no value keeps the key, leaves the value null and returns false.
    if (i >= n || QStringView(line).mid(i, 2) == QLatin1String("//")) {
        value = QString();
        return false;
    }
    start = i;
    // A quoted value runs to the next quote and may hold spaces: for name "a b" // c the value is
    // a b. An unclosed quote gives a null value and false, with the key still set.
    if (line.at(i) == QLatin1Char('"')) {
        const int close = line.indexOf(QLatin1Char('"'), i + 1);
        if (close < 0) {
            value = QString();
            return false;
        }
        // The closing quote is kept here so unquote strips both ends; "" ends as an empty value.
        value = line.mid(start, close - start + 1);
    } else {
        while (i < n && !isAsciiSpace(line.at(i)))
            ++i;
        value = line.mid(start, i - start);
    }
    unquote(value);
    return true;
}

bool splitKeyValueLine(const std::string &line, std::string &key, std::string &value)
{
    // Same steps as the QString overload, with isByteSpace deciding what is white space.
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && isByteSpace(line[i]))
        ++i;
    if (i >= n || line.compare(i, 2, "//") == 0) {
        key.clear();
        value.clear();
        return false;
    }
    size_t start = i;
    while (i < n && !isByteSpace(line[i]))
        ++i;
    key = line.substr(start, i - start);
    unquote(key);

    while (i < n && isByteSpace(line[i]))
        ++i;
    // Unlike the QString overload, a key with no value sets the value to "?" and returns false.
    if (i >= n || line.compare(i, 2, "//") == 0) {
        value = "?";
        return false;
    }
    start = i;
    if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
            value.clear();
            return false;
        }
        value = line.substr(start, close - start + 1);
    } else {
        while (i < n && !isByteSpace(line[i]))
            ++i;
        value = line.substr(start, i - start);
    }
    unquote(value);
    return true;
}

QStringList tokenizeKeyValueLine(const QString &line)
{
    QStringList tokens;
    // Comment tokens starting with "//" are kept and the quote flag is dropped, so a quoted "//x"
    // and a real comment look the same here.
    forEachToken(line, [&tokens](const QString &text, bool) { tokens.append(text); });
    return tokens;
}

void parseKeyValue(const QString &line, QString &key, QString &value, QString &comment,
                   QuotedSlashes quoted)
{
    // All three outputs start null, so a part that is not found stays null instead of empty.
    key = QString();
    value = QString();
    comment = QString();
    int found = 0;
    forEachToken(line, [&](const QString &token, bool wasQuoted) {
        // A token starting with "//" is the comment unless it came from quotes while quoted is
        // QuotedSlashes::Text; then it can be the key or value. A later comment token replaces an
        // earlier one, and tokens after the second non-comment one are ignored. Example: set "a b"
        // // note gives key set, value a b, comment // note.
        if (token.startsWith(QLatin1String("//")) &&
            !(wasQuoted && quoted == QuotedSlashes::Text)) {
            comment = token;
        } else if (found == 0) {
            key = token;
            ++found;
        } else if (found == 1) {
            value = token;
            ++found;
        }
    });
}

// Drops the comment and leaves quoted at its default.
void parseKeyValue(const QString &line, QString &key, QString &value)
{
    QString comment;
    parseKeyValue(line, key, value, comment);
}

void parseKeyValue(const QByteArray &line, QByteArray &key, QByteArray &value, QuotedSlashes quoted)
{
    // Text after the first NUL is ignored, and bytes pass through Latin-1 both ways.
    const int nul = line.indexOf('\0');
    QString textKey;
    QString textValue;
    QString comment;
    parseKeyValue(QString::fromLatin1(nul < 0 ? line : line.left(nul)), textKey, textValue, comment,
                  quoted);
    // Null means "not found"; found but empty must stay distinguishable.
    const auto toBytes = [](const QString &text) {
        if (text.isNull())
            return QByteArray();
        return text.isEmpty() ? QByteArray("") : text.toLatin1();
    };
    key = toBytes(textKey);
    value = toBytes(textValue);
}

QString formatFloat(double value, int precision)
{
    // A negative precision means six decimals.
    if (precision < 0)
        precision = 6;
    QString text = QString::number(value, 'f', precision);
    // Trailing zeros are only dropped after a dot; without one, as at precision 0, stripping would
    // eat the zeros of 100, so the text comes back unchanged. Example: 2.5 at precision 3 is
    // 2.500, then 2.5; 3.0 ends as 3.
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString formatGroupedNumber(quint64 value)
{
    const QString digits = QString::number(value);
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three:
        // 1234567 has 7 digits, so commas go before the digits at 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result.append(QLatin1Char(','));
        result.append(digits.at(i));
    }
    return result;
}

QString extensionFromFilter(const QString &filter)
{
    // Only the first "*." counts: "Images (*.png *.jpg)" gives png. Without "*." the result is
    // null, and "*.*" gives *.
    const int star = filter.indexOf(QLatin1String("*."));
    if (star < 0)
        return QString();
    QString text = filter.mid(star + 2);
    const int space = text.indexOf(QLatin1Char(' '));
    if (space >= 0)
        text.truncate(space);
    const int paren = text.indexOf(QLatin1Char(')'));
    if (paren >= 0)
        text.truncate(paren);
    return text;
}

bool copyDevice(QIODevice *source, QIODevice *target, qint64 count, QString *error)
{
    if (count < 0)
        count = source ? qMax<qint64>(0, source->size() - source->pos()) : 0;
    const auto fail = [&](const char *text, qint64 remaining) {
        // The error text gets the remaining and total counts filled in, only when the caller asked
        // for it.
        if (error)
            *error = QString::fromLatin1(text).arg(quint64(remaining)).arg(quint64(count));
        return false;
    };
    // Missing devices fail only when there is something to copy; a zero count succeeds even with
    // null pointers.
    if (count > 0 && !source)
        return fail(DeviceError::ShortRead, count);
    if (count > 0 && !target)
        return fail(DeviceError::ShortWrite, count);

    char buffer[1024];
    qint64 remaining = count;
    while (remaining > 0) {
        const qint64 chunk = qMin<qint64>(remaining, sizeof buffer);
        // Copies in 1024-byte chunks, so 2500 bytes go as 1024, 1024 and 452; a short read or
        // write stops at once, reports what remained before that chunk and leaves earlier chunks
        // written.
        if (source->read(buffer, chunk) != chunk)
            return fail(DeviceError::ShortRead, remaining);
        if (target->write(buffer, chunk) != chunk)
            return fail(DeviceError::ShortWrite, remaining);
        remaining -= chunk;
    }
    return true;
}

bool writePattern(const QByteArray &pattern, QIODevice *device, int count)
{
    // With nothing to write the call succeeds without touching the device, even a null one.
    if (pattern.isEmpty() || count <= 0)
        return true;
    if (!device || !device->isOpen() || !device->isWritable())
        return false;

    char buffer[4096];
    qint64 written = 0;
    while (written < count) {
        const int chunk = int(qMin<qint64>(count - written, sizeof buffer));
        for (int i = 0; i < chunk; ++i)
            buffer[i] = pattern.at(int((written + i) % pattern.size()));
        if (device->write(buffer, chunk) != chunk)
            return false;
        written += chunk;
    }
    return true;
}

bool makePath(const QString &path, bool isFile)
{
    // Paths from configuration and scripts may use Windows separators.
    QString folder = path;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isFile) {
        const int slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return true; // a bare file name lives in the current folder
        // Only the part before the last slash is created; for a file right under the root, such as
        // /x, that folder is "/".
        folder = folder.left(slash);
        if (folder.isEmpty())
            folder = QStringLiteral("/");
    }
    // An empty folder path fails instead of being handed to mkpath.
    if (folder.isEmpty())
        return false;
    // mkpath creates every missing level, relative to the current folder for a relative path, and
    // succeeds when the folder already exists.
    return QDir().mkpath(folder);
}

namespace {

constexpr quint64 TopPower = quint64(1) << 63;

bool isPowerOfTwo(quint64 value)
{
    return value && !(value & (value - 1));
}

quint64 highestBit(quint64 value)
{
    // Needs a nonzero value, and each caller here returns early on zero. Example: 5 has 61 leading
    // zero bits, giving 1 << 2 = 4.
    return quint64(1) << (63 - qCountLeadingZeroBits(value));
}

} // namespace

quint64 nextPowerOfTwo(quint64 value, bool strict)
{
    // Zero rounds up to 1.
    if (value == 0)
        return 1;
    // With strict, a power of two moves on to the next one: 8 gives 16, while 8 without strict
    // stays 8; 5 gives 8 either way.
    if (isPowerOfTwo(value) && !strict)
        return value;
    // Nothing above 2^63 fits: saturate rather than wrap to 0.
    if (value >= TopPower)
        return TopPower;
    return highestBit(value) << 1;
}

quint64 previousPowerOfTwo(quint64 value, bool strict)
{
    if (value == 0)
        return 1;
    // Strict halves a power of two, but 1 stays 1 since no smaller power exists; 5 gives 4.
    if (isPowerOfTwo(value))
        return strict && value > 1 ? value >> 1 : value;
    return highestBit(value);
}

quint64 nearestPowerOfTwo(quint64 value)
{
    if (value == 0)
        return 1;
    if (isPowerOfTwo(value))
        return value;
    const quint64 below = previousPowerOfTwo(value);
    const quint64 above = nextPowerOfTwo(value);
    if (above <= below)
        return below; // saturated above 2^63
    // Ties go up: 6 lies 2 from both 4 and 8 and gives 8, while 5 gives 4.
    return value - below < above - value ? below : above;
}

int powerOfTwoExponent(quint64 value)
{
    // Zero and non-powers give -1; otherwise the count of trailing zero bits, so 8 gives 3.
    if (!isPowerOfTwo(value))
        return -1;
    return int(qCountTrailingZeroBits(value));
}
