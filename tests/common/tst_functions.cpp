/*
 * Qt Test cases for the shared helper functions: key hashing, path trimming, normalizing and
 * comparing, reading lines and terminated strings, splitting key/value lines, formatting numbers,
 * taking an extension from a file-dialog filter, copying between devices, writing a repeated
 * pattern, making folders and power-of-two arithmetic. Most checks are data-driven: a *_data slot
 * declares columns and adds rows, then the slot of the same name runs once per row, fetches its
 * columns and compares the helper's result with the expected column. Devices are QBuffers over
 * local byte arrays, with a LimitedDevice where a write has to fail.
 */
#include "LimitedDevice.h"
#include "StringKeyHash.h"
#include "functions.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <limits>

namespace {
// Rows of text columns: the row's name, then one C string per column
// (nullptr: a null QString).
void addTextRows(std::initializer_list<std::initializer_list<const char *>> rows)
{
    // The first entry of each inner list is only the row's name, so each row needs one more entry
    // than there are columns; the remaining entries are streamed in column order.
    for (const auto &row : rows) {
        // The row's data is streamed into this reference, so the entries must match the types and
        // order of the addColumn calls made just before.
        QTestData &data = QTest::newRow(*row.begin());
        for (auto it = row.begin() + 1; it != row.end(); ++it)
            data << QString(*it);
    }
}
} // namespace

class TestFunctions : public QObject
{
    Q_OBJECT

private slots:
    void stringKeyHashSeesEveryByte();
    void trimPath_data();
    void trimPath();
    void normalizePath_data();
    void normalizePath();
    void pathsEqual();
    void readLine_data();
    void readLine();
    void readLineCrLfOnFile();
    void readTerminatedString();
    void splitKeyValueLine_data();
    void splitKeyValueLine();
    void tokenizeAndParse();
    void parseKeyValueBytes();
    void formatFloat_data();
    void formatFloat();
    void formatGroupedNumber_data();
    void formatGroupedNumber();
    void extensionFromFilter_data();
    void extensionFromFilter();
    void copyDevice();
    void copyDeviceFailures();
    void writePattern();
    void makePath();
    void powersOfTwo_data();
    void powersOfTwo();
};

// Two properties are checked per key: appending one byte changes the hash, and flipping the low
// bit of any single byte changes it.
void TestFunctions::stringKeyHashSeesEveryByte()
{
    // Every byte of a key of any length counts, the last of a partial word
    // included; a string and its bytes as a byte array hash alike.
    const StringKeyHash hash;
    // Lengths 0 through 40 take each remainder modulo 8 several times, so keys that end part way
    // through a word are covered for every tail size.
    for (int length = 0; length <= 40; ++length) {
        const QByteArray key(length, 'k');
        const std::size_t plain = hash(key);
        QVERIFY(hash(key + 'k') != plain);
        for (int i = 0; i < length; ++i) {
            QByteArray changed = key;
            // XOR with 1 flips the lowest bit, turning 'k' into 'j' at position i and leaving
            // every other byte as it was.
            changed[i] = char(changed[i] ^ 1);
            // The message gives the position and key length, so a failure points at the byte the
            // hash ignored.
            QVERIFY2(hash(changed) != plain,
                     qPrintable(QStringLiteral("%1 of %2").arg(i).arg(length)));
        }
        const QString text = QString::fromLatin1(key);
        // The string's UTF-16 storage is hashed as raw bytes: a key of length 3 gives 3 *
        // sizeof(QChar) = 6 bytes.
        QCOMPARE(hash(text), StringKeyHash::bytes(text.constData(), text.size() * sizeof(QChar)));
    }
}

void TestFunctions::trimPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The rows show the rules: surrounding whitespace and separators go, yet a lone "/" or "\\"
    // stays while "/\\" becomes empty, and an absolute path keeps one leading slash, so " //home/"
    // gives "/home".
    addTextRows({{"lone slash", "/", "/"},
                 {"lone backslash", "\\", "\\"},
                 {"two separators", "/\\", ""},
                 {"space letter slash", " a/", "a"},
                 {"windows", " \\maps\\x.bsp\\ ", "maps\\x.bsp"},
                 {"absolute keeps root", "/home/user/ ", "/home/user"},
                 {"absolute doubled", " //home/", "/home"},
                 {"drive", "D:/Games/", "D:/Games"},
                 {"NEL and no-break space kept", "\xC2\x85/a\xC2\xA0 ", "\xC2\x85/a\xC2\xA0"},
                 {"empty", "", ""}});
}

void TestFunctions::trimPath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // trimmedPath returns a copy and leaves text as it is; the in-place form runs afterwards on
    // the same text, so both forms are checked against the same row.
    QCOMPARE(trimmedPath(text), expected);
    ::trimPath(text);
    QCOMPARE(text, expected);
}

void TestFunctions::normalizePath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Unlike trimPath, a lone "/" here gives an empty result, and inner runs of either separator
    // collapse into one "/".
    addTextRows({{"backslash doubled trailing space", "\\materials//brick\\\\x.vmt ",
                  "materials/brick/x.vmt"},
                 {"all separators", " /\\/ ", ""},
                 {"lone slash", "/", ""},
                 {"absolute", "/usr//share\\x/", "/usr/share/x"},
                 {"empty", "", ""}});
}

void TestFunctions::normalizePath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // A NUL and seven more bytes are appended to the byte form, so its comparison with the
    // NUL-free expected text requires the byte overload to stop at the first NUL and cut the rest;
    // "/" becomes "/\0garbage" before, "" after.
    QByteArray bytes = text.toLatin1() + QByteArray("\0garbage", 8);
    ::normalizePath(text);
    QCOMPARE(text, expected);
    ::normalizePath(bytes);
    QCOMPARE(bytes, expected.toLatin1());
}

void TestFunctions::pathsEqual()
{
    // Case and separator kind are both ignored, while "." is not taken as a separator and a prefix
    // does not count as equal.
    QVERIFY(::pathsEqual("Materials/Brick.VMT", "materials\\brick.vmt"));
    QVERIFY(::pathsEqual("", ""));
    QVERIFY(!::pathsEqual("a/b", "a/bc"));
    QVERIFY(!::pathsEqual("a.b", "a/b"));
}

void TestFunctions::readLine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    // CR, LF, CRLF and NUL each end a line; CRLF counts as one terminator, but two CRs give an
    // empty line between them.
    QTest::newRow("crlf") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
    QTest::newRow("lone cr and lf") << QByteArray("a\rb\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("nul ends a line") << QByteArray("x\0y", 3) << QStringList{"x", "y"};
    QTest::newRow("empty lines") << QByteArray("\n\nz") << QStringList{"", "", "z"};
    QTest::newRow("cr cr") << QByteArray("a\r\rb") << QStringList{"a", "", "b"};
    QTest::newRow("long line") << QByteArray(300, 'q') + "\nend"
                               << QStringList{QString(300, 'q'), "end"};
}

void TestFunctions::readLine()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    QBuffer buffer(&data);
    // On a buffer that is not open yet the result is empty.
    QVERIFY(::readLine(&buffer).isEmpty()); // not open
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList got;
    // Reading until atEnd means a last line with no terminator is still returned, and the rows
    // with empty lines must give their empty strings.
    while (!buffer.atEnd())
        got << QString::fromLatin1(::readLine(&buffer));
    QCOMPARE(got, lines);
    // Once at the end, a further call gives an empty result.
    QVERIFY(::readLine(&buffer).isEmpty());
}

void TestFunctions::readLineCrLfOnFile()
{
    // A real file device, unlike the QBuffer rows, so CRLF handling is checked against a file too.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("first\r\nsecond\r\nthird");
    // The write leaves the position at the end, so the file is rewound before reading.
    file.seek(0);
    QCOMPARE(::readLine(&file), QByteArray("first"));
    QCOMPARE(::readLine(&file), QByteArray("second"));
    QCOMPARE(::readLine(&file), QByteArray("third"));
    // Reaching the end means the CRLF pairs were consumed in full and the last line was read up to
    // the end of data.
    QVERIFY(file.atEnd());
}

void TestFunctions::readTerminatedString()
{
    // The explicit length 19 keeps the NUL: "name" (4) + NUL (1) + "rest" (4) + LF (1) + "last
    // line" (9).
    QByteArray data("name\0rest\nlast line", 19);
    QDataStream stream(data);
    QCOMPARE(::readTerminatedString(stream, 0), QStringLiteral("name"));
    // Position 5 shows the terminator is consumed along with the four text bytes.
    QCOMPARE(stream.device()->pos(), qint64(5));
    // With 10 as the terminator, the LF now ends the string.
    QCOMPARE(::readTerminatedString(stream, 10, 64), QStringLiteral("rest"));
    // This one has no LF left; reading stops at the end of the data.
    QCOMPARE(::readTerminatedString(stream, 10, 64), QStringLiteral("last line"));
    // At the end of the stream the result is empty.
    QCOMPARE(::readTerminatedString(stream, 10), QString());

    // A single byte above 0x7F comes back as the code point of the same value, so the bytes are
    // read as Latin-1.
    QByteArray latin("caf\xe9\0", 5);
    QDataStream latinStream(latin);
    QCOMPARE(::readTerminatedString(latinStream, 0), QStringLiteral("caf\u00e9"));
}

void TestFunctions::splitKeyValueLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stdValue"); // where the std::string twin differs

    // Quoted key and value drop their quotes, keep inner spaces, and the trailing comment is
    // ignored.
    QTest::newRow("quoted key and path")
        << "  \"$basetexture\"\t\"brick/wall 01\" // c" << true << "$basetexture"
        << "brick/wall 01"
        << "brick/wall 01";
    QTest::newRow("one-char value at end") << "key 1" << true << "key"
                                           << "1"
                                           << "1";
    // With only a key found, the QString form gives a null value while the std::string form gives
    // "?".
    QTest::newRow("key alone") << "key   " << false << "key" << QString() << "?";
    QTest::newRow("key then comment") << "key //x" << false << "key" << QString() << "?";
    QTest::newRow("blank") << " \t " << false << QString() << QString() << QString();
    QTest::newRow("comment") << "// key value" << false << QString() << QString() << QString();
    // An unclosed quote fails and leaves the value null, though the key is still returned.
    QTest::newRow("unclosed quote") << "key \"open" << false << "key" << QString() << QString();
    QTest::newRow("empty quoted value") << "key \"\"" << true << "key"
                                        << ""
                                        << "";
    QTest::newRow("quote inside key") << "a\"b c" << true << "a\"b"
                                      << "c"
                                      << "c";
    QTest::newRow("trailing words ignored") << "k v w" << true << "k"
                                            << "v"
                                            << "v";
}

void TestFunctions::splitKeyValueLine()
{
    QFETCH(QString, line);
    QFETCH(bool, result);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, stdValue);

    // Both outputs start as "old", so a row whose outputs were left untouched would fail; every
    // row expects them overwritten.
    QString k = QStringLiteral("old");
    QString v = QStringLiteral("old");
    QCOMPARE(::splitKeyValueLine(line, k, v), result);
    QCOMPARE(k, key);
    QCOMPARE(v, value);
    // QCOMPARE on QString treats null and empty as equal, so null-ness is checked separately.
    QCOMPARE(v.isNull(), value.isNull());

    std::string sk = "old";
    std::string sv = "old";
    QCOMPARE(::splitKeyValueLine(line.toStdString(), sk, sv), result);
    // std::string has no null state, so a null expectation is compared as "".
    QCOMPARE(QString::fromStdString(sk), key.isNull() ? QString("") : key);
    QCOMPARE(QString::fromStdString(sv), stdValue.isNull() ? QString("") : stdValue);
}

void TestFunctions::tokenizeAndParse()
{
    // Quoted tokens keep their spaces, "" gives an empty token, and from "//" on the rest of the
    // line is one token with its inner spacing kept and the trailing space dropped.
    QCOMPARE(tokenizeKeyValueLine("  \"key one\"  \"\"  bare //  trailing note "),
             (QStringList{"key one", "", "bare", "//  trailing note"}));
    QCOMPARE(tokenizeKeyValueLine(""), QStringList());

    QString key, value, comment;
    // The third unquoted word "extra" is dropped, and the comment comes back without its trailing
    // space.
    parseKeyValue("\"model\" \"models/x.mdl\" extra // note ", key, value, comment);
    QCOMPARE(key, QStringLiteral("model"));
    QCOMPARE(value, QStringLiteral("models/x.mdl"));
    QCOMPARE(comment, QStringLiteral("// note"));

    // The two-argument form with no value leaves the value null.
    parseKeyValue("onlykey", key, value);
    QCOMPARE(key, QStringLiteral("onlykey"));
    QVERIFY(value.isNull());
    // A quoted "//" text is a comment, but not in entity text.
    const QString output = QStringLiteral("\"On\" \"//t\033Kill\033\0330\033-1\" // c");
    // In the default mode the quoted value starting with "//" is read as a comment, so no value is
    // found.
    parseKeyValue(output, key, value, comment);
    QVERIFY(value.isNull());
    // With QuotedSlashes::Text the quoted text is the value, and the trailing comment is still
    // split off.
    parseKeyValue(output, key, value, comment, QuotedSlashes::Text);
    QCOMPARE(value + comment, QStringLiteral("//t\033Kill\033\0330\033-1// c"));
}

void TestFunctions::parseKeyValueBytes()
{
    QByteArray key, value;
    // The explicit length keeps the NUL and the bytes after it in the array; the value must still
    // be the empty quoted text, non-null, and not what follows the NUL.
    parseKeyValue(QByteArray("\"k\" \"\"\0\"hidden\"", 14), key, value);
    QCOMPARE(key, QByteArray("k"));
    QVERIFY(!value.isNull());
    QVERIFY(value.isEmpty());

    parseKeyValue(QByteArray("k"), key, value);
    QCOMPARE(key, QByteArray("k"));
    QVERIFY(value.isNull());

    // The key from the call before must not survive: a comment-only line resets both outputs to
    // null.
    parseKeyValue(QByteArray("  // only a comment"), key, value);
    QVERIFY(key.isNull());
    QVERIFY(value.isNull());
}

void TestFunctions::formatFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");
    // Precision caps the decimals, then trailing zeros and a bare trailing point go, so 2.0 at 3
    // gives "2" and -10.250 at 4 gives "-10.25".
    QTest::newRow("100 at 0") << 100.0 << 0 << "100";
    QTest::newRow("0.5 at 2") << 0.5 << 2 << "0.5";
    QTest::newRow("2.0 at 3") << 2.0 << 3 << "2";
    QTest::newRow("1.5 at 6") << 1.5 << 6 << "1.5";
    // With -1, six decimals are used: 0.1234567 rounds to 0.123457.
    QTest::newRow("default six") << 0.1234567 << -1 << "0.123457";
    QTest::newRow("negative") << -10.250 << 4 << "-10.25";
    QTest::newRow("zero") << 0.0 << 6 << "0";
}

void TestFunctions::formatFloat()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    // QTEST fetches the "expected" column itself and compares.
    QTEST(::formatFloat(value, precision), "expected");
}

void TestFunctions::formatGroupedNumber_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << quint64(0) << "0";
    QTest::newRow("123") << quint64(123) << "123";
    QTest::newRow("999") << quint64(999) << "999";
    // A comma goes in every three digits from the right, and only from four digits up.
    QTest::newRow("1000") << quint64(1000) << "1,000";
    QTest::newRow("1234") << quint64(1234) << "1,234";
    QTest::newRow("1234567") << quint64(1234567) << "1,234,567";
    // The largest quint64 has 20 digits, so six commas.
    QTest::newRow("max") << std::numeric_limits<quint64>::max() << "18,446,744,073,709,551,615";
}

void TestFunctions::formatGroupedNumber()
{
    QFETCH(quint64, value);
    QTEST(::formatGroupedNumber(value), "expected");
}

void TestFunctions::extensionFromFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // The first pattern of the first filter is taken without its "*.", "*.*" gives "*", and a
    // filter with no extension gives a null string (the nullptr cell).
    addTextRows({{"first of many",
                  "Valve Material Type (*.vmt);;Valve Texture File (*.vtf);;Valve Materials "
                  "(*.vmt *.vtf)",
                  "vmt"},
                 {"all files", "All Files (*.*)", "*"},
                 {"two in one", "Images (*.png *.jpg)", "png"},
                 {"none", "Everything (*)", nullptr}});
}

void TestFunctions::extensionFromFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    const QString got = ::extensionFromFilter(filter);
    QCOMPARE(got, expected);
    // Null and empty compare equal in QCOMPARE, so the "none" row's null result is checked here.
    QCOMPARE(got.isNull(), expected.isNull());
}

void TestFunctions::copyDevice()
{
    // Byte i holds i * 7 cut to a char, so bytes taken from the wrong offset show up in the
    // comparison.
    QByteArray source(3000, '\0');
    for (int i = 0; i < source.size(); ++i)
        source[i] = char(i * 7);
    QBuffer in(&source);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Copying starts at the current position, not at 0.
    in.seek(1000);

    QByteArray out;
    QBuffer target(&out);
    QVERIFY(target.open(QIODevice::WriteOnly));
    QString error;
    // A size of -1 copies to the end: 3000 - 1000 = 2000 bytes.
    QVERIFY(::copyDevice(&in, &target, -1, &error));
    QCOMPARE(out, source.mid(1000));
    QVERIFY(error.isEmpty());

    // At the end of the input, a request for zero bytes still succeeds.
    QVERIFY(::copyDevice(&in, &target, 0, &error)); // at the end, nothing asked
    in.seek(5);
    out.clear();
    // out was cleared under the open buffer, so the write position is reset to match.
    target.seek(0);
    // A null error pointer is accepted.
    QVERIFY(::copyDevice(&in, &target, 10, nullptr));
    QCOMPARE(out, source.mid(5, 10));
    // The input advances by exactly the bytes asked: 5 + 10 = 15.
    QCOMPARE(in.pos(), qint64(15));
}

void TestFunctions::copyDeviceFailures()
{
    QByteArray source(2500, 'x');
    QBuffer in(&source);
    QVERIFY(in.open(QIODevice::ReadOnly));
    in.seek(1000);
    QByteArray out;
    QBuffer target(&out);
    QVERIFY(target.open(QIODevice::WriteOnly));

    // 1500 left, 2000 asked: the second chunk comes up short with 976 to go.
    QString error;
    QVERIFY(!::copyDevice(&in, &target, 2000, &error));
    // The numbers show the first chunk moved 2000 - 976 = 1024 bytes before the short read.
    QCOMPARE(error, QStringLiteral("Read Error: Unable to read 976 of 2000 bytes"));
    // A further one-byte request still fails, with no error text to fill.
    QVERIFY(!::copyDevice(&in, &target, 1, nullptr)); // no error text asked for

    in.seek(0);
    LimitedDevice limited(1500);
    QVERIFY(!::copyDevice(&in, &limited, 2500, &error));
    // 1476 of 2500 unwritten means 1024 bytes were counted as written before the failing chunk.
    QCOMPARE(error, QStringLiteral("Write Error: Unable to write 1476 of 2500 bytes"));
}

void TestFunctions::writePattern()
{
    QByteArray out;
    QBuffer buffer(&out);
    // Writing to a device that is not open fails.
    QVERIFY(!::writePattern("ab", &buffer, 3)); // not open
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The pattern repeats and the last copy is cut to fit: "abc" + "abc" + "a" = 7 bytes.
    QVERIFY(::writePattern("abc", &buffer, 7));
    QCOMPARE(out, QByteArray("abcabca"));
    // A one-byte pattern repeated 5000 times is appended after the first 7 bytes, giving 5007.
    QVERIFY(::writePattern(QByteArray(1, '\0'), &buffer, 5000));
    QCOMPARE(out.size(), 5007);
    QCOMPARE(out.mid(7), QByteArray(5000, '\0'));
    // An empty pattern or a count of 0 still succeeds but writes nothing, so the size stays 5007.
    QVERIFY(::writePattern(QByteArray(), &buffer, 4));
    QVERIFY(::writePattern("x", &buffer, 0));
    QCOMPARE(out.size(), 5007);

    QByteArray data;
    QBuffer readOnly(&data);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    // A read-only device and a LimitedDevice too small for four bytes both make it fail.
    QVERIFY(!::writePattern("x", &readOnly, 1));
    LimitedDevice limited(3);
    QVERIFY(!::writePattern("xy", &limited, 4));
}

void TestFunctions::makePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every missing level of a nested path is created.
    QVERIFY(::makePath(dir.filePath("a/b/c")));
    QVERIFY(QFileInfo(dir.filePath("a/b/c")).isDir());
    QVERIFY(::makePath(dir.filePath("a/b/c"))); // already there
    // With true the last element is treated as a file name: its folders are made, the file itself
    // is not.
    QVERIFY(::makePath(dir.filePath("x/y/file.txt"), true));
    QVERIFY(QFileInfo(dir.filePath("x/y")).isDir());
    QVERIFY(!QFileInfo::exists(dir.filePath("x/y/file.txt")));
    // Backslashes count as separators here too.
    QVERIFY(::makePath(dir.filePath("w") + "\\z\\file.txt", true));
    QVERIFY(QFileInfo(dir.filePath("w/z")).isDir());

    // Below a plain file nothing can be made.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where a folder is needed makes it fail, as does a null path.
    QVERIFY(!::makePath(dir.filePath("blocker/sub")));
    QVERIFY(!::makePath(QString()));
}

void TestFunctions::powersOfTwo_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<quint64>("next");
    QTest::addColumn<quint64>("nextStrict");
    QTest::addColumn<quint64>("previous");
    QTest::addColumn<quint64>("previousStrict");
    QTest::addColumn<quint64>("nearest");
    QTest::addColumn<int>("exponent");

    // 2^63 is the largest power of two a quint64 holds, so every result above it is capped there.
    const quint64 top = quint64(1) << 63;
    const quint64 max = std::numeric_limits<quint64>::max();
    // Rules traced by the rows: next is the smallest power of two at or above the value, strict
    // strictly above; previous is the largest at or below, strict strictly below but never under
    // 1; nearest rounds ties up (6 is 2 from 4 and 8, giving 8; 40 gives 32); exponent is -1 for
    // anything not a power of two, 0 included.
    QTest::newRow("0") << quint64(0) << quint64(1) << quint64(1) << quint64(1) << quint64(1)
                       << quint64(1) << -1;
    QTest::newRow("1") << quint64(1) << quint64(1) << quint64(2) << quint64(1) << quint64(1)
                       << quint64(1) << 0;
    QTest::newRow("6") << quint64(6) << quint64(8) << quint64(8) << quint64(4) << quint64(4)
                       << quint64(8) << -1;
    QTest::newRow("40") << quint64(40) << quint64(64) << quint64(64) << quint64(32) << quint64(32)
                        << quint64(32) << -1;
    QTest::newRow("48 tie") << quint64(48) << quint64(64) << quint64(64) << quint64(32)
                            << quint64(32) << quint64(64) << -1;
    QTest::newRow("64") << quint64(64) << quint64(64) << quint64(128) << quint64(64) << quint64(32)
                        << quint64(64) << 6;
    QTest::newRow("2^40") << (quint64(1) << 40) << (quint64(1) << 40) << (quint64(1) << 41)
                          << (quint64(1) << 40) << (quint64(1) << 39) << (quint64(1) << 40) << 40;
    QTest::newRow("2^63") << top << top << top << top << (top >> 1) << top << 63;
    QTest::newRow("above 2^63") << top + 1 << top << top << top << top << top << -1;
    // The next power above the maximum would overflow, so 2^63 is returned instead.
    QTest::newRow("max") << max << top << top << top << top << top << -1;
}

void TestFunctions::powersOfTwo()
{
    QFETCH(quint64, value);
    QTEST(nextPowerOfTwo(value), "next");
    QTEST(nextPowerOfTwo(value, true), "nextStrict");
    QTEST(previousPowerOfTwo(value), "previous");
    QTEST(previousPowerOfTwo(value, true), "previousStrict");
    QTEST(nearestPowerOfTwo(value), "nearest");
    QTEST(powerOfTwoExponent(value), "exponent");
}

// Runs on a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestFunctions)
#include "tst_functions.moc"
