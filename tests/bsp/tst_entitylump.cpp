/*
 * Tests how the entity lump is read and written. EntityLump::parse turns block text into CEntity
 * records and build writes them back as text that ends in a NUL. readLumpFile reads the same text
 * behind a lump-file header and reports errors as text. The helpers describe and entities turn
 * record lists into "k=v;k=v|…" strings and back, so each case is one short line of text.
 * CEntity's two ways of storing pairs, as Latin-1 or as wide text, are exercised by the pair and
 * search tests. Normalizing, damaged input and conversion to a map document are tested last.
 */
#include "BspErrors.h"
#include "BspFixture.h"
#include "EntityLump.h"
#include "EntityMapSource.h"
#include "EntitySearch.h"
#include "Fuzz.h"

#include <QtTest>

namespace E = BspErrors;

namespace {

// A literal's bytes, NULs included.
template <int N>
QByteArray raw(const char (&text)[N])
{
    // N - 1 drops the literal's closing NUL but keeps any NUL written inside it, which the lump
    // text needs at its end.
    return QByteArray(text, N - 1);
}

// Entities as "k=v;k=v", one after another separated by '|'.
QString describe(const QVector<CEntity> &entities)
{
    QStringList blocks;
    for (const CEntity &entity : entities)
        blocks << pairsText(entity);
    return blocks.join(QLatin1Char('|'));
}

// The reverse, for fixtures.
QVector<CEntity> entities(const QString &description)
{
    QVector<CEntity> list;
    // Empty blocks are skipped, so "" describes no entities. The first '=' splits a pair, so a
    // value may contain '=' but a key cannot.
    for (const QString &block : description.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        CEntity entity;
        for (const QString &pair : block.split(QLatin1Char(';'))) {
            const int at = pair.indexOf(QLatin1Char('='));
            entity.insertKeyValue(pair.left(at), pair.mid(at + 1));
        }
        list << entity;
    }
    return list;
}

// The pointers point into list, so it must outlive them. A call such as view(entities(…)) holds
// only until the end of that full expression.
QVector<const CEntity *> view(const QVector<CEntity> &list)
{
    QVector<const CEntity *> pointers;
    for (const CEntity &entity : list)
        pointers << &entity;
    return pointers;
}

// A lump file by hand (version 7, map revision 99).
QByteArray lumpFile(qint32 headerSize, qint32 index, qint32 length, const QByteArray &text)
{
    // headerSize 28 puts 8 zero bytes between the five header integers and the text.
    return LumpMaps::lumpFile(headerSize, index, 7, length, 99,
                              QByteArray(headerSize - 20, '\0') + text);
}

// Mixes LF and CRLF lines, a quoted value with "//" in it and an output value, and ends in a NUL;
// it is the seed for the damage test.
const QByteArray SampleText =
    raw("{\n\"classname\" \"worldspawn\"\n\"message\" \"a//b\"\n}\n"
        "{\r\n\"origin\" \"1 2 3\"\r\n\"OnTrigger\" \"t,Kill,,0,-1\"\r\n}\n\0");

} // namespace

class TestEntityLump : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void buildsAndReadsBack();
    void insertsAtClampedPositions();
    void keepsPairs_data();
    void keepsPairs();
    void filtersEitherStorage_data();
    void filtersEitherStorage();
    void normalizes_data();
    void normalizes();
    void readsLumpFiles_data();
    void readsLumpFiles();
    void readsFromDevices();
    void survivesDamagedText();
    void convertsMapSources();
};

void TestEntityLump::parses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    // Repeated keys stay as separate pairs, in their order.
    QTest::newRow("two blocks, duplicate keys kept")
        << QByteArray(
               "{\n\"classname\" \"light\"\n\"On\" \"a\"\n\"On\" \"b\"\n}\n{\n\"x\" \"1\"\n}\n")
        << "classname=light;On=a;On=b|x=1";
    QTest::newRow("empty values kept")
        << QByteArray("{\n\"a\" \"\"\n\"b\" \" \"\n\"c\"\"\"\n\"\" \"d\"\n}\n") << "a=;b=;c=;=d";
    QTest::newRow("quoted texts starting with //")
        << QByteArray("{\n\"//k\" \"// v\"\n\t\"url\"\t\"//a/b\" \n\"t\" \"//@x\" // c\n}\n")
        << "//k=// v;url=//a/b;t=//@x";
    // According to the expected text, a line starting with '{' inside an open block is read as a
    // pair: its first word becomes the key and the rest, quotes and all, the value.
    QTest::newRow("brace on a pair line")
        << QByteArray("{\n{ \"classname\" \"x\"\n\"k\" \"v\" }\n}\n")
        << "{=classname\" \"x;k=\"v\" }";
    QTest::newRow("comments") << QByteArray(
                                     "{ // open\n{\n\"a\" \"b//c\" // d\n// \"e\" \"f\"\n}\n")
                              << "a=b//c";
    QTest::newRow("quoted blanks trimmed") << QByteArray("{\n\" a \" \" 1 2 \"\n}\n") << "a=1 2";
    QTest::newRow("bare words") << QByteArray("{\nkey value more\n}\n") << "key=value more";
    // More than one text after the key: all of it is the value, but a comment.
    QTest::newRow("quotes escaped with backslashes")
        << QByteArray("{\n\"e\" \"a \\\"b\\\" \\\\ c.\"\n\"k\"\t\" 1\" \"2 \" // x\n}\n")
        << "e=a \\\"b\\\" \\\\ c.;k= 1\" \"2 ";
    // Per the expected text, "b=2" is the only block that is opened and then closed before the
    // next one starts; empty and unfinished blocks give nothing.
    QTest::newRow("empty, reopened and unclosed blocks dropped")
        << QByteArray("{\n}\n{\n\"a\" \"1\"\n{\n\"b\" \"2\"\n}\n{\n\"c\" \"3\"\n") << "b=2";
    QTest::newRow("stray lines ignored")
        << QByteArray("}\n\"a\" \"1\"\n{\nlone\n\"{\"\n\"b\" \"2\"\n}\n}\n") << "b=2";
    QTest::newRow("CR, CR LF and NUL ends")
        << raw("{\r\"a\" \"1\"\r\n\"b\" \"2\"\0}\0") << "a=1;b=2";
    QTest::newRow("blanks round braces") << QByteArray(" \t{ \n\"a\" \"1\"\n  }\t\n") << "a=1";
    QTest::newRow("Latin-1") << QByteArray("{\n\"k\xe9\" \"\xff\"\n}\n")
                             << QString::fromUtf8("ké=ÿ");
    // 0x85 and 0xA0 are read neither as blanks nor as line ends. The line "\x85 \xC2\xA0x"
    // therefore splits only at the plain space, and each byte becomes one Latin-1 character.
    QTest::newRow("UTF-8 ends in 0x85 and 0xA0")
        << QByteArray("{\n\"\xA0k\" \"\xE5\x86\x85\"\t// c\n\x85 \xC2\xA0x\n}\n")
        << QString::fromLatin1("\xA0k=\xE5\x86\x85;\x85=\xC2\xA0x");
    QTest::newRow("just the NUL") << raw("\0") << "";
    QTest::newRow("quoted values over line ends, their ends kept")
        << QByteArray(
               "{\n\"message\" \"one\ntwo\"\n\"m2\" \"a\r\n b\r\"\n\"ke\ny\"\t\"v\" // c\n}\n")
        << "message=one\ntwo;m2=a\r\n b\r;ke\ny=v";
    // The quote opened on "open" is not continued past the NUL, so the next line starts a pair of
    // its own.
    QTest::newRow("quote closed only past a NUL opens nothing")
        << raw("{\n\"k\" \"open\n\0\"b\" \"2\"\n}\n") << "k=open;b=2";
    QTest::newRow("quotes in comments and words open nothing")
        << QByteArray("{\n\"a\" \"1\" // it's \"quoted\nb x\"y\n\"c\" \"3\"\n}\n")
        << "a=1;b=x\"y;c=3";
    // Each block is gathered where the one before it was: nothing of a long
    // block is left in a short one after it, closed or reopened.
    QByteArray longBlock = "{\n";
    QStringList longPairs;
    for (int i = 0; i < 12; ++i) {
        // Value i has 40·i copies of one letter, so key11's value has 440 bytes.
        const QByteArray value(40 * i, char('a' + i));
        longBlock += "\"key" + QByteArray::number(i) + "\" \"" + value + "\"\n";
        longPairs << QStringLiteral("key%1=").arg(i) + QString::fromLatin1(value);
    }
    // The second long block is never closed before the next "{", so it is dropped as a reopened
    // block, and "y" must come out with an empty value.
    QTest::newRow("short blocks after a long one")
        << longBlock + "}\n{\n\"x\" \"1\"\n}\n" + longBlock + "{\n\"y\" \"\"\n}\n"
        << longPairs.join(';') + "|x=1|y=";
}

void TestEntityLump::parses()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(EntityLump::parse(text)), expected);
}

void TestEntityLump::buildsAndReadsBack()
{
    const QVector<CEntity> world = entities(QStringLiteral("classname=worldspawn;mapversion=1"));
    QCOMPARE(EntityLump::build(view(world)),
             raw("{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"1\"\n}\n\0"));
    // No entities still gives the closing NUL.
    QCOMPARE(EntityLump::build({}), QByteArray(1, '\0'));

    // One '?' per character above U+00FF, a surrogate pair being one.
    QVector<CEntity> wide(1);
    wide[0].insertKeyValue(QString::fromUtf8("é€"), QString::fromUtf8("a😀b"));
    // "é" is stored as byte 0xE9 and "€" as '?'; "😀" is two UTF-16 units but becomes one '?'.
    QCOMPARE(EntityLump::build(view(wide)), raw("{\n\"\xe9?\" \"a?b\"\n}\n\0"));
    // The editor names the first such character; Latin-1 ones it takes.
    QCOMPARE(EntityLump::unstorable(wide[0].keyAt(0)), QString::fromUtf8("€"));
    QVERIFY(EntityLump::unstorable(QString::fromLatin1("\xe9\xff")).isNull());

    // Order of entities and pairs, empty values and repeats survive.
    const QString list = QStringLiteral("b=2;a=;b=3|classname=light;targetname=l1|c=x y");
    const QByteArray text = EntityLump::build(view(entities(list)));
    QCOMPARE(describe(EntityLump::parse(text)), list);
    // lumpFileBytes puts a 20-byte header in front: index 0, version 0, length equal to the text's
    // size, revision 0.
    QCOMPARE(EntityLump::lumpFileBytes(text), LumpMaps::lumpFile(20, 0, 0, text.size(), 0, text));

    // A value written over lines by another tool, or holding quotes the
    // engine reads no escapes in, comes back as it was read.
    for (const QByteArray &kept :
         {raw("{\n\"classname\" \"game_text\"\n\"message\" \"Line one\r\nline two\n\"\n}\n\0"),
          raw("{\n\"escape_test\" \"a string which \\\"has quotes\\\" and \\\\ in it.\"\n}\n\0"),
          raw("{\n\"\xA0k\" \"voil\xC3\xA0\"\n\"message\" \"\xE5\x86\x85\"\n}\n\0")})
        QCOMPARE(EntityLump::build(view(EntityLump::parse(kept))), kept);

    // Room none, too small, exact or ample: each block's text, then the NUL.
    QVector<CEntity> mixed = entities(list) + wide;
    // A 5000-character value makes one entity far larger than the others, which tests the room
    // hints below.
    mixed[1].insertKeyValue(QStringLiteral("message"), QString(5000, QLatin1Char('m')));
    QByteArray blocks;
    // Starts at 1 for the closing NUL, then adds each entity's textBound.
    qint64 exact = 1;
    for (const CEntity &entity : mixed) {
        EntityLump::appendText(blocks, entity);
        exact += EntityLump::textBound(entity);
    }
    blocks += '\0';
    // Whatever room is given, whether none, too little, exact or ample, the output bytes must be
    // the same. Progress must be called once per entity, counting 1 to 4.
    for (const qint64 room : {qint64(-1), qint64(0), qint64(1), exact - 1, exact, 3 * exact}) {
        QVector<int> steps;
        const auto progress = [&steps](int n) { steps << n; };
        QCOMPARE(EntityLump::build(view(mixed), progress, room), blocks);
        QCOMPARE(steps, QVector<int>({1, 2, 3, 4}));
    }
}

void TestEntityLump::insertsAtClampedPositions()
{
    CEntity e;
    // Trace: b goes in first; a at -7 is put before it, giving a,b; c at -1 is appended, giving
    // a,b,c; a=4 at 1 goes before b.
    e.insertKeyValue(QStringLiteral("b"), QStringLiteral("2"), 5);  // beyond the end: appended
    e.insertKeyValue(QStringLiteral("a"), QStringLiteral("1"), -7); // negative: first
    e.insertKeyValue(QStringLiteral("c"), QStringLiteral("3"), -1); // -1: appended
    e.insertKeyValue(QStringLiteral("a"), QStringLiteral("4"), 1);
    QCOMPARE(pairsText(e), QStringLiteral("a=1;a=4;b=2;c=3"));
}

void TestEntityLump::keepsPairs_data()
{
    // Each row's keys are distinct, so removeKey below takes out only one pair.
    QTest::addColumn<QString>("list"); // distinct keys

    static const char *const rows[][2] = {
        {"Latin-1", "classname=light;origin=1 2 3;_light=255 255 200;\u00e9=\u00ff"},
        {"wide value in the middle", "classname=info;a=1;msg=5 \u20ac;b=\u00fc;c=;d=x"},
        {"wide key first", "\u20ac=x;k=v;z="},
        {"surrogate pair last", "a=1;b=2;c=\U0001F600"},
        {"empty texts", "=;a=;x=b"}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[1]);
}

void TestEntityLump::keepsPairs()
{
    QFETCH(QString, list);
    const QStringList pairs = list.split(QLatin1Char(';'));
    CEntity entity;
    int size = 0;
    // Pairs at odd indexes go through appendLatin1 wherever Latin-1 holds them, and the rest
    // through insertKeyValue, so one entity mixes both paths.
    for (int i = 0; i < pairs.size(); ++i) {
        const QString key = pairs[i].section(QLatin1Char('='), 0, 0);
        const QString value = pairs[i].section(QLatin1Char('='), 1);
        // textSize counts characters of keys and values, without separators.
        size += int(key.size() + value.size());
        // Every other pair as the reader adds it, where Latin-1 holds it.
        const QByteArray k = key.toLatin1(), v = value.toLatin1();
        if (i % 2 && EntityLump::unstorable(key + value).isNull())
            entity.appendLatin1(QLatin1String(k), QLatin1String(v));
        else
            entity.insertKeyValue(key, value);
    }
    QCOMPARE(pairsText(entity), list);
    QCOMPARE(entity.textSize(), size);
    QCOMPARE(pairsText(entity.compacted()), list);
    for (int i = 0; i < pairs.size(); ++i) {
        const QString key = entity.keyAt(i), value = entity.valueAt(i);
        QVERIFY(entity.hasKeyValue(key, value));
        // The same pair is also looked up through a UTF-8 view, so both kinds of key argument find
        // it.
        QVERIFY(entity.hasKeyValue(QUtf8StringView(key.toUtf8()), value));
        QVERIFY(!entity.hasKeyValue(key, value + QLatin1Char('x')));
    }
    for (const int i : {0, int(pairs.size()) / 2, int(pairs.size()) - 1}) {
        CEntity less = entity.compacted();
        less.removeKey(less.keyAt(i));
        QStringList rest = pairs;
        rest.removeAt(i);
        QCOMPARE(pairsText(less), rest.join(QLatin1Char(';')));
        // pairs[i] includes its '=', so removing it takes away one character more than textSize
        // counted, and 1 is added back.
        QCOMPARE(less.textSize(), size - int(pairs[i].size()) + 1);
        // A wide value put in place keeps the pairs round it.
        less.setValueAt(0, QStringLiteral("\u20ac\u20ac"));
        rest[0] = rest[0].section(QLatin1Char('='), 0, 0) + QStringLiteral("=\u20ac\u20ac");
        QCOMPARE(pairsText(less), rest.join(QLatin1Char(';')));
    }
    // Cleared, nothing of what it held is left.
    entity.clear();
    QCOMPARE(entity.textSize(), 0);
    entity.appendLatin1(QLatin1String("k"), QLatin1String("\xe9"));
    QCOMPARE(pairsText(entity), QString::fromUtf8("k=\u00e9"));
}

void TestEntityLump::filtersEitherStorage_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("found");

    namespace S = EntitySearch;
    // whole drops Substring from the default flags, so the query must match the entire value.
    constexpr int noCase = S::DefaultFlags, withCase = noCase | S::CaseSensitive,
                  whole = noCase & ~S::Substring;
    // Against "kitchen_stra\u00dfe_\u00ff_\u00b5_\u00e5".
    static const struct
    {
        const char *name, *query;
        int flags;
        bool found;
    } rows[] = {{"capital sharp s", "\u1E9E", noCase, true},
                {"capital y diaeresis", "\u0178", noCase, true},
                {"long s", "\u017F", noCase, true},
                {"capital mu", "\u039C", noCase, true},
                {"small mu", "\u03BC", noCase, true},
                {"Kelvin sign", "\u212Aitchen", noCase, true},
                {"Angstrom sign", "\u212B", noCase, true},
                {"Kelvin sign, case counts", "\u212Aitchen", withCase, false},
                {"micro sign, case counts", "\u00b5", withCase, true},
                {"not there", "\u20AC", noCase, false},
                {"whole value", "\u212AITCHEN_STRA\u1E9EE_\u0178_\u039C_\u212B", whole, true},
                {"whole value, case counts", "KITCHEN_STRA\u00dfE_\u00ff_\u00b5_\u00e5",
                 whole | S::CaseSensitive, false},
                {"whole value is not part", "\u212Aitchen", whole, false}};
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.query) << row.flags << row.found;
}

void TestEntityLump::filtersEitherStorage()
{
    QFETCH(QString, query);
    QFETCH(int, flags);
    QFETCH(bool, found);
    // Stored through appendLatin1, so this copy holds its pairs as Latin-1.
    CEntity latin1;
    latin1.appendLatin1(QLatin1String("classname"), QLatin1String("info_target"));
    latin1.appendLatin1(QLatin1String("targetname"), QLatin1String("kitchen_stra\xdf"
                                                                   "e_\xff_\xb5_\xe5"));
    // The same pairs in UTF-16, as after a text beyond Latin-1 came and went:
    // no other pair decides the answer.
    CEntity wide = latin1;
    // Writing a wide value and then the old one back changes the storage of the whole entity,
    // which the check on pair 1 confirms.
    wide.setValueAt(0, QStringLiteral("\u20ac"));
    wide.setValueAt(0, QStringLiteral("info_target"));
    QVERIFY(!wide.valueView(1).visit(
        [](auto view) { return std::is_same_v<decltype(view), QLatin1String>; }));
    QCOMPARE(EntitySearch::matches(latin1, query, flags), found);
    QCOMPARE(EntitySearch::matches(wide, query, flags), found);
}

void TestEntityLump::normalizes_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("given");

    QTest::newRow("three worlds in a row")
        << "x=1|classname=worldspawn;n=1|classname=worldspawn;n=2|classname=worldspawn;n=3|a=1"
        << "x=1;classname=info_null|classname=worldspawn;n=1|a=1;classname=info_null" << true;
    QTest::newRow("letter case is no world")
        << "classname=WorldSpawn|classname=worldspawn|classname=worldspawn"
        << "classname=WorldSpawn|classname=worldspawn" << false;
    QTest::newRow("first classname decides")
        << "classname=worldspawn|classname=light;classname=worldspawn"
        << "classname=worldspawn|classname=light;classname=worldspawn" << false;
}

void TestEntityLump::normalizes()
{
    QFETCH(QString, list);
    QFETCH(QString, expected);
    QFETCH(bool, given);
    QVector<CEntity> records = entities(list);
    QCOMPARE(EntityLump::normalize(records), given);
    QCOMPARE(describe(records), expected);
}

void TestEntityLump::readsLumpFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("read"); // the entities, or the error

    const QByteArray text = raw("{\n\"a\" \"1\"\n}\n\0");
    const int l = text.size();
    QTest::newRow("written form") << lumpFile(20, 0, l, text) << "a=1";
    // The length covers only the text; the NUL padding after it parses as empty lines.
    QTest::newRow("custom size: padding read as empty lines")
        << lumpFile(20, 0, l, text + QByteArray(100, '\0')) << "a=1";
    QTest::newRow("larger header skipped") << lumpFile(28, 0, l, text) << "a=1";
    // The header says length 0, yet both blocks are read, so the parser goes by the bytes and not
    // by the length.
    QTest::newRow("text past the length read")
        << lumpFile(20, 0, 0, text + "{\n\"b\" \"2\"\n}\n") << "a=1|b=2";
    // Bytes without a file name.
    const QString notLump = QString::fromLatin1(E::EntityNotLumpFile).arg("The file");
    QTest::newRow("header size below 20")
        << lumpFile(20, 0, l, text).replace(0, 1, "\x13") << E::EntityStartOfData;
    const QString cut = QString::fromLatin1(E::EntityLumpFileCut).arg("The file");
    // The header claims l + 1 bytes but only l follow; the message names both numbers.
    QTest::newRow("one byte short") << lumpFile(20, 0, l + 1, text) << cut.arg(l + 1).arg(l);
    QTest::newRow("negative length") << lumpFile(20, 0, -1, text) << notLump;
    // 20 + 0x7ffffff0 does not fit in 32 bits; the expected message reports a cut file, not a
    // wrapped sum.
    QTest::newRow("sum past 32 bits")
        << lumpFile(20, 0, 0x7ffffff0, text) << cut.arg(0x7ffffff0).arg(l);
    QTest::newRow("header past the end")
        << LumpMaps::lumpFile(40, 0, 7, 0, 99, text.left(5)) << notLump;
    QTest::newRow("shorter than a header") << QByteArray(12, '\0') << notLump;
    QTest::newRow("lump index 40") << lumpFile(20, 40, l, text) << E::NotEntityLump;
}

void TestEntityLump::readsLumpFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, read);
    QVector<CEntity> list;
    QString error;
    const bool ok = EntityLump::readLumpFile(file, list, error);
    QCOMPARE(ok ? describe(list) : error, read);
    // A failed read leaves the list empty, and a successful one leaves the error empty.
    QVERIFY(ok ? error.isEmpty() : list.isEmpty());
}

// The window reads files through these; whole files are read in its tests.
void TestEntityLump::readsFromDevices()
{
    // From the device's position up to the end position, where it is left.
    QByteArray bytes = "junk" + raw("{\n\"a\" \"1\"\n}\n{\n\"b\" \"2\"\n}\n\0");
    QBuffer buffer(&bytes);
    // Position 4 skips "junk"; the first block, "{\n\"a\" \"1\"\n}\n", is 12 bytes long, so it
    // ends at 16.
    QVERIFY(buffer.open(QIODevice::ReadOnly) && buffer.seek(4));
    QCOMPARE(describe(EntityLump::parse(&buffer, 4 + 12)), QStringLiteral("a=1"));
    // The device is left at the end position given, and the next parse starts there.
    QCOMPARE(buffer.pos(), qint64(16));
    // An end past the data reads to the device's end.
    QCOMPARE(describe(EntityLump::parse(&buffer, 1 << 30)), QStringLiteral("b=2"));
}

void TestEntityLump::survivesDamagedText()
{
    // Fuzz calls this on each damaged copy; no result is compared, so the test checks only that
    // parse returns.
    const auto parse = [](const QByteArray &bytes) { EntityLump::parse(bytes); };
    Fuzz::truncations(SampleText, parse);
    Fuzz::byteFlips(SampleText, 400, 28, parse);
    const QByteArray file = lumpFile(20, 0, SampleText.size(), SampleText);
    const auto read = [](const QByteArray &bytes) {
        QVector<CEntity> list;
        QString error;
        EntityLump::readLumpFile(bytes, list, error);
    };
    Fuzz::truncations(file, read);
    Fuzz::byteFlips(file, 400, 29, read);
}

void TestEntityLump::convertsMapSources()
{
    // Control character 033 separates output fields, and commas separate them where it is absent.
    const QVector<CEntity> list = entities(QStringLiteral(
        "classname=WORLDSPAWN;skyname=sky;OnMapSpawn=a,b,c,d,e;OnNewGame=r\033Use\033p,q\0330\033-1"
        "|classname=func_door;model=*1;OnOpen=x,y,z,0,-1"
        "|classname=prop;model=models/a.mdl;c1=a,b;c3=a,b,c,d;c4=a,b,c,d,e;c5=a,b,c,d,e,f"
        ";e4=t\033Kill\033\0330\033-1;e5=\033\033\033\033\033"
        "|classname=x;MODEL=*"));
    // "model" is passed as the key to check. The door and "x" are absent from doc.entities; both
    // model values begin with '*', and "x" spells the key MODEL.
    const CFileVMF doc = EntityMapSource::toDocument(view(list), {QStringLiteral("model")});
    const auto bytes = [](const char *text) { return QByteArray(text).split(' ').toVector(); };
    // The uppercase "WORLDSPAWN" entity still becomes the document's world, as it comes first.
    QCOMPARE(doc.world.keyValues, bytes("classname WORLDSPAWN skyname sky"));
    QCOMPARE(doc.world.connections,
             bytes("OnMapSpawn a,b,c,d,e OnNewGame r\033Use\033p,q\0330\033-1"));
    QCOMPARE(doc.entities.size(), 1);
    const VMFEntity &prop = doc.entities[0];
    QCOMPARE(prop.body.keyValues,
             bytes("classname prop model models/a.mdl c1 a,b c3 a,b,c,d c5 a,b,c,d,e,f e5 "
                   "\033\033\033\033\033"));
    // c4 and e4 have five fields each and become connections. c1, c3 and c5 have 2, 4 and 6, and
    // e5 has six empty fields, so those stay key values.
    QCOMPARE(prop.body.connections, bytes("c4 a,b,c,d,e e4 t\033Kill\033\0330\033-1"));
}

QTEST_GUILESS_MAIN(TestEntityLump)
#include "tst_entitylump.moc"
