/*
 * Tests reading and writing binary particle files through PCFDelegate and CFilePCF: byte-for-byte
 * round trips in encodings 1 to 3, through memory and through files, exact read and write error
 * messages, ownership of element references in damaged graphs, dictionary size limits, time
 * conversion, and robustness against truncated or altered bytes. Test bytes come from PcfBuilder,
 * which writes in order a header, a string dictionary, the element count and element headers, then
 * each element's attribute count and attributes. The helpers in the anonymous namespace assemble
 * such files. Most tests read with a fresh delegate, inspect the CFilePCF, then write it back and
 * compare hex dumps with the input.
 */
#include "CFilePCF.h"
#include "CSaveFile.h"
#include "DMXAttribute.h"
#include "DMXElement.h"
#include "DmxBuild.h"
#include "FileBytes.h"
#include "Fuzz.h"
#include "PCFDelegate.h"
#include "PcfBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

using Document = std::unique_ptr<CFilePCF>;

// Returns the document even when the read fails, so callers can still inspect fields such as
// format. Error and ok are filled only when their pointers are non-null. A new delegate per call
// means no error text carries over from an earlier read.
Document readBytes(const QByteArray &bytes, QString *error = nullptr, bool *ok = nullptr)
{
    Document document(new CFilePCF);
    PCFDelegate delegate;
    const bool success = delegate.readData(bytes, document.get());
    if (error)
        *error = delegate.error();
    if (ok)
        *ok = success;
    return document;
}

// The start of a small file: header, a dictionary of the names these cases
// use, the element headers (root, then systems "sys").
PcfBuilder smallStart(int encoding, int elementCount = 2,
                      const QList<QByteArray> &names = {"value", "child"})
{
    PcfBuilder b(encoding);
    b.header();
    // Dictionary positions are fixed: 0 is DmElement, 1 is particleSystemDefinitions, 2 is
    // DmeParticleSystemDefinition, and the given names start at 3. With the default names,
    // encoding 1 has five entries, so index 5 is the first out of range. The indexed encoding
    // appends root and sys at 5 and 6.
    QList<QByteArray> dictionary{"DmElement", "particleSystemDefinitions",
                                 "DmeParticleSystemDefinition"};
    dictionary << names;
    if (b.indexed())
        dictionary << "root"
                   << "sys";
    b.dictionary(dictionary);
    // The element count precedes the element headers, and every element after position 0 is a
    // DmeParticleSystemDefinition named sys.
    b.i32(elementCount);
    b.element("DmElement", "root", 0);
    for (int i = 1; i < elementCount; ++i)
        b.element("DmeParticleSystemDefinition", "sys", i);
    return b;
}

// Root body with the system list [1].
void rootBody(PcfBuilder &b)
{
    // One attribute: the list particleSystemDefinitions holding the single item 1, which makes
    // element 1 the only listed system.
    b.i32(1);
    b.attribute("particleSystemDefinitions", 15).i32(1).i32(1);
}

// A file of several MiB, longer than what the reader takes from a file at a
// time: a system with a long name (inline or in the dictionary), a long
// BINARY and STRING, and many small operators whose records straddle every
// boundary.
QByteArray largeFile(int encoding)
{
    const QByteArray longName(1200 * 1000, 'n');
    const QByteArray text(300 * 1000, 't');
    QByteArray binary(1536 * 1024, '\0');
    // The index times 7 wraps modulo 256, so the binary holds every byte value, zeros included,
    // rather than one repeated byte; for example, i = 37 gives 259, stored as 3.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    const int operators = 40000;
    PcfBuilder b(encoding);
    b.header();
    QList<QByteArray> dictionary = PcfFixture::rootAndSystem(b, longName);
    dictionary << "binary"
               << "text";
    // In the indexed encoding the string attribute's text becomes a dictionary entry, so the
    // dictionary itself carries a 300 000-byte string.
    if (b.indexed())
        dictionary << text;
    dictionary << "operators"
               << "DmeParticleOperator";
    if (b.indexed())
        dictionary << "op";
    dictionary << "rate";
    b.dictionary(dictionary);
    // Two fixed elements plus one per operator gives 40 002, the count largeFileThroughFile
    // checks.
    b.i32(2 + operators);
    b.element("DmElement", "root", 0);
    b.element("DmeParticleSystemDefinition", longName, 1);
    for (int i = 0; i < operators; ++i)
        b.element("DmeParticleOperator", "op", 2 + i);
    rootBody(b);
    // The system body has three attributes: the binary with its length prefix, the text, and the
    // operator list naming positions 2 to 40 001.
    b.i32(3);
    b.attribute("binary", 6).i32(binary.size()).bytes(binary);
    b.attribute("text", 5).text(text);
    b.attribute("operators", 15).i32(operators);
    for (int i = 0; i < operators; ++i)
        b.i32(2 + i);
    // Each operator body is one float attribute rate equal to its index, so the many small records
    // land across chunk boundaries at many offsets.
    for (int i = 0; i < operators; ++i)
        b.i32(1).attribute("rate", 3).f32(float(i));
    return b.data();
}

// A root as the engine's own editor writes it ("editorType" before the
// system list), a "DmeParticleChild" whose child is the null reference -1 and
// an "operators" list holding it as an item.
QByteArray editorRootFile(int encoding)
{
    PcfBuilder b(encoding);
    // The dictionary comes from one space-separated string, and split keeps the entries in order.
    QList<QByteArray> dictionary =
        QByteArray("DmElement root editorType pet particleSystemDefinitions "
                   "DmeParticleSystemDefinition fire children operators DmeParticleChild "
                   "smoke delay child")
            .split(' ');
    // Element names and texts stand inline outside encoding 3.
    for (const char *text : {"root", "pet", "fire", "smoke"}) {
        if (!b.indexed())
            dictionary.removeOne(text);
    }
    b.header().dictionary(dictionary);
    b.i32(3).element("DmElement", "root", 0).element("DmeParticleSystemDefinition", "fire", 1);
    b.element("DmeParticleChild", "smoke", 2);
    // The root body puts editorType ahead of the system list. The round-trip rows require this to
    // read and write back unchanged in every encoding.
    b.i32(2).attribute("editorType", 5).text("pet");
    b.attribute("particleSystemDefinitions", 15).i32(1).i32(1);
    // System fire: children lists element 2, and operators holds the single null item -1.
    b.i32(2).attribute("children", 15).i32(1).i32(2).attribute("operators", 15).i32(1).i32(-1);
    b.i32(2).attribute("delay", 3).f32(0).attribute("child", 1).i32(-1);
    return b.data();
}

// Reads the value through a float pointer. This is only meaningful for attributes whose stored
// value is a float, as the float and time attributes here are.
float asFloat(const DMXAttribute *attribute)
{
    return *static_cast<const float *>(attribute->value());
}

} // namespace

// Qt Test case. Each private slot runs as a test function, and a slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestPcfFile : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeRoundTrip_data();
    void everyTypeRoundTrip();
    void everyTypeValues();
    void stringArrayReadInEncoding3();
    void roundTripThroughFile();
    void largeFileThroughFile_data();
    void largeFileThroughFile();
    void readErrors_data();
    void readErrors();
    void headerVariants();
    void rootWithoutAttributes();
    void trimmedDictionaryStrings();
    void ownershipOfDamagedReferences();
    void childLinksDoNotOwn();
    void ownershipClaims_data();
    void ownershipClaims();
    void repeatedDictionaryNames();
    void writeErrors_data();
    void writeErrors();
    void failedWriteKeepsOldFile();
    void dictionaryLimit_data();
    void dictionaryLimit();
    void writeFollowsRequestedVersion();
    void timeTicks_data();
    void timeTicks();
    void robustness_data();
    void robustness();
};

void TestPcfFile::everyTypeRoundTrip_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("systemAttributes");
    QTest::addColumn<QString>("system");
    // Encoding e takes its row name from names[e - 1].
    const char *const names[] = {"binary 2 pcf 1", "binary 3 pcf 2", "binary 4 pcf 2"};
    for (int encoding = 1; encoding <= 3; ++encoding) {
        // Each encoding gets two rows: the full fixture with four elements, and the editor-style
        // file with three elements whose system fire has two attributes.
        QTest::newRow(names[encoding - 1])
            << encoding << PcfFixture::everyTypeFile(encoding) << 4
            << PcfFixture::everyType(encoding).size() << QStringLiteral("sys");
        QTest::addRow("editor root, null references, %s", names[encoding - 1])
            << encoding << editorRootFile(encoding) << 3 << 2 << QStringLiteral("fire");
    }
}

void TestPcfFile::everyTypeRoundTrip()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, fixture);
    QFETCH(int, elements);
    QFETCH(int, systemAttributes);
    QFETCH(QString, system);
    QString error;
    bool ok = false;
    Document document = readBytes(fixture, &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    // format holds the encoding number the reader detected, here 1 to 3.
    QCOMPARE(document->format, encoding);
    QCOMPARE(document->elements.size(), elements);
    QCOMPARE(document->elements[1]->attributes.size(), systemAttributes);
    QCOMPARE(document->findParticleSystem(system), document->elements[1]);

    PCFDelegate delegate;
    QByteArray written;
    // Writing in the same encoding must reproduce the input exactly. Comparing hex strings makes a
    // mismatch print as readable digits.
    QVERIFY2(delegate.writeData(document.get(), encoding, &written), qPrintable(delegate.error()));
    QCOMPARE(written.toHex(), fixture.toHex());
    // After a successful write, this fresh delegate holds no error text.
    QVERIFY(delegate.error().isEmpty());
}

void TestPcfFile::everyTypeValues()
{
    // Only encoding 2 is checked value by value; the round-trip rows cover the other encodings'
    // bytes.
    Document document = readBytes(PcfFixture::everyTypeFile(2));
    QCOMPARE(document->elements.size(), 4);
    DMXElement *root = document->elements[0];
    DMXElement *system = document->elements[1];
    QCOMPARE(root->type, QStringLiteral("DmElement"));
    QCOMPARE(root->name, QStringLiteral("root"));
    QCOMPARE(system->name, QStringLiteral("sys"));
    // data1 to data3 are stored little-endian.
    QCOMPARE(root->guid.toRfc4122().toHex(), QByteArray("03020100050407060809") + "0a0b0c0d0e0f");
    QCOMPARE(document->findParticleSystem(QStringLiteral("sys")), system);

    // Looks up an attribute by name on the system element.
    auto at = [&](const char *name) { return system->attribute(QString::fromLatin1(name)); };
    QCOMPARE(at("element")->element(), document->elements[2]);
    // Here the plain element reference owns its target, unlike the links checked in the ownership
    // tests.
    QVERIFY(at("element")->ownsValue());
    QCOMPARE(at("element_array")->elementList()->value(0), document->elements[3]);
    // value() returns an untyped pointer, so each cast must match the attribute's type, for
    // example qint32 for integer and QString for string.
    QCOMPARE(*static_cast<qint32 *>(at("integer")->value()), -123456);
    QCOMPARE(asFloat(at("float")), 1.5f);
    QCOMPARE(*static_cast<bool *>(at("boolean")->value()), true);
    QCOMPARE(*static_cast<QString *>(at("string")->value()), QStringLiteral("sys"));
    QCOMPARE(*static_cast<DMXBinary *>(at("binary")->value()), QByteArray("\x0A\xFF\x00", 3));
    // Times are stored as whole ten-thousandths of a second (see timeTicks), so 1.2345 reads back
    // as 1.2345f and the second time_array item as 1.2352f.
    QCOMPARE(asFloat(at("time")), 1.2345f);
    QCOMPARE(*static_cast<DMXColor *>(at("color")->value()), (DMXColor{{1, 2, 3, 4}}));
    // valueString prints the sixteen matrix floats, and below the three angles, in order and
    // separated by single spaces.
    QCOMPARE(at("matrix")->valueString(),
             QStringLiteral("0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 5.5 6 6.5 7 7.5"));
    QCOMPARE(at("qangle")->valueString(), QStringLiteral("90 180 -45"));
    const DMXValueList *times = at("time_array")->valueList();
    QCOMPARE(times->size(), 2);
    QCOMPARE(*static_cast<float *>(times->at(1)), 1.2352f);
    const DMXValueList *binaries = at("binary_array")->valueList();
    QCOMPARE(static_cast<DMXBinary *>(binaries->at(1))->size(), 4);
    const DMXValueList *strings = at("string_array")->valueList();
    QCOMPARE(*static_cast<QString *>(strings->at(1)), QStringLiteral("b"));
}

void TestPcfFile::stringArrayReadInEncoding3()
{
    // Encoding 3 reads STRING_ARRAY items as dictionary indices, but no
    // writer of it keeps them.
    PcfBuilder b = smallStart(3);
    rootBody(b);
    // The attribute is a two-item string array whose items are u16 dictionary indices. With
    // encoding 3's dictionary these are sys at 6 and child at 4, so item 1 reads as child.
    b.i32(1).attribute("value", 19).i32(2).u16(b.index("sys")).u16(b.index("child"));
    QString error;
    bool ok = false;
    Document document = readBytes(b.data(), &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    // The system's only attribute is the string array, hence attributes[0].
    const DMXValueList *items = document->elements[1]->attributes[0]->valueList();
    QCOMPARE(*static_cast<QString *>(items->at(1)), QStringLiteral("child"));

    PCFDelegate delegate;
    QByteArray out;
    QVERIFY(!delegate.writeData(document.get(), 3, &out));
    QCOMPARE(
        delegate.error(),
        QStringLiteral(
            "Write Error: ATTRIBUTE_STRING_ARRAY not yet supported for format Binary 4 PCF 2"));
    // The other encodings write them inline.
    QVERIFY(delegate.writeData(document.get(), 2, &out));
}

void TestPcfFile::roundTripThroughFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.pcf"));
    const QByteArray fixture = PcfFixture::everyTypeFile(3);
    QVERIFY(writeFile(path, fixture));
    CFilePCF document;
    PCFDelegate delegate;
    // Path-based read and write must give the same bytes that the in-memory calls give on the
    // fixture.
    QVERIFY(delegate.read(path, &document));
    const QString out = dir.filePath(QStringLiteral("out.pcf"));
    // Writing with document.format keeps the encoding the file was read in.
    QVERIFY(delegate.write(out, &document, document.format));
    QCOMPARE(readFile(out).toHex(), fixture.toHex());

    // The document class itself goes the same way.
    QString error;
    std::unique_ptr<CFilePCF> loaded(CFilePCF::fromByteArray(fixture, error));
    // A null pointer counts as failure, and error is printed.
    QVERIFY2(loaded, qPrintable(error));
    QByteArray again;
    QVERIFY(loaded->write(&again));
    QCOMPARE(again.toHex(), fixture.toHex());

    // A path that does not exist fails with its own message before any parsing.
    QVERIFY(!delegate.read(dir.filePath(QStringLiteral("missing.pcf")), &document));
    QCOMPARE(delegate.error(), QStringLiteral("Read Error: Unable to open file"));
}

void TestPcfFile::largeFileThroughFile_data()
{
    QTest::addColumn<int>("encoding");
    // Encodings 1 and 3 cover both layouts: names and texts inline, and names and texts as
    // dictionary indices.
    QTest::newRow("binary 2 pcf 1") << 1;
    QTest::newRow("binary 4 pcf 2") << 3;
}

void TestPcfFile::largeFileThroughFile()
{
    // Read from a file a chunk at a time and written a chunk at a time, the
    // file comes back byte for byte.
    QFETCH(int, encoding);
    const QByteArray fixture = largeFile(encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.pcf"));
    QVERIFY(writeFile(path, fixture));
    PCFDelegate delegate;
    CFilePCF document;
    QVERIFY2(delegate.read(path, &document), qPrintable(delegate.error()));
    QCOMPARE(document.elements.size(), 40002);
    const QString out = dir.filePath(QStringLiteral("out.pcf"));
    QVERIFY2(delegate.write(out, &document, encoding), qPrintable(delegate.error()));
    // Compared directly rather than as hex, so a failure does not print megabytes of digits.
    QVERIFY(readFile(out) == fixture);

    // A file cut anywhere, within a long record or between chunks, fails as
    // the same bytes held in memory do.
    for (int cut = 37; cut < fixture.size(); cut += fixture.size() / 29 + 4099) {
        const QByteArray prefix = fixture.left(cut);
        QString expected;
        bool ok = true;
        // The in-memory read of the same prefix supplies the expected message, and its document is
        // dropped at once.
        readBytes(prefix, &expected, &ok);
        QVERIFY(!ok);
        QVERIFY(writeFile(path, prefix));
        CFilePCF cutDocument;
        QVERIFY(!delegate.read(path, &cutDocument));
        // Chunked reading from a file may not change which error a short file reports.
        QCOMPARE(delegate.error(), expected);
    }
}

void TestPcfFile::readErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("format");
    // Each row records the builder's bytes and its encoding, which is the format the failed read
    // must still report.
    const auto row = [](const char *name, const PcfBuilder &b, const char *message) {
        QTest::newRow(name) << b.data() << QString::fromLatin1(message) << b.encoding();
    };
    // root gives a header and a dictionary holding only DmElement, so any index above 0 is out of
    // bounds.
    const auto root = [](int encoding) {
        PcfBuilder b(encoding);
        b.header().dictionary({"DmElement"});
        return b;
    };
    // A file whose root lists the system, up to the system's body.
    const auto system = [](int encoding) {
        PcfBuilder b = smallStart(encoding);
        rootBody(b);
        return b;
    };
    const QString unrecognized = QStringLiteral("Read Error: Invalid or unrecognized format");
    const char *const end = "Read Error: Unexpected end of file";

    // When the header is not recognized, format stays 0.
    QTest::newRow("empty file") << QByteArray() << unrecognized << 0;
    QTest::newRow("unknown header")
        << QByteArray("<!-- dmx encoding keyvalues2 1 format pcf 1 -->\n\0", 50) << unrecognized
        << 0;
    row("dmx 1 header", PcfBuilder(-1).header().u16(1).cstring("DmElement"),
        "Read Error: Format recognized but not supported");
    // Encoding 1 writes the dictionary size as u16 and encoding 3 as i32, hence the different
    // widths in these rows.
    row("empty dictionary", PcfBuilder(1).header().u16(0), "Read Error: Empty string dictionary");
    row("negative dictionary", PcfBuilder(3).header().i32(-2),
        "Read Error: Invalid string dictionary size");
    // The announced size alone does not end the read; it fails as end of file once the single
    // string present is used up.
    row("huge dictionary", PcfBuilder(3).header().i32(0x7FFFFFFF).cstring("a"), end);
    row("string without NUL",
        PcfBuilder(1).header().u16(2).cstring("DmElement").bytes("unterminated"), end);
    row("no elements", root(2).i32(0), "Read Error: Empty element array");
    row("negative elements", root(2).i32(-1), "Read Error: Invalid element count");
    // 0x10000000 elements are announced but only one header follows, so the read runs out of
    // bytes.
    row("huge element count", root(2).i32(0x10000000).element("DmElement", "root", 0), end);
    // With root's one-entry dictionary, type index 1 is just past the end.
    row("type index", root(1).i32(1).u16(1).cstring("root").guid(0).i32(0),
        "Read Error: Element type name index out of bounds");
    // In encoding 3 the element name is a u16 index, and 0xFFFF is far past the single entry.
    row("name index", root(3).i32(1).u16(0).u16(0xFFFF).guid(0).i32(0),
        "Read Error: Element name index out of bounds");
    row("attribute name index", smallStart(1).i32(1).u16(77).u8(2).i32(0),
        "Read Error: Attribute name index out of bounds");
    // smallStart(1) has five entries: 77 is far out, and 5 equals the size. Both must be refused.
    row("attribute name index at the size", smallStart(1).i32(1).u16(5).u8(2).i32(0),
        "Read Error: Attribute name index out of bounds");
    // smallStart(2) has elements 0 and 1, so the list item 2 is one past the last element.
    row("element position past the end",
        smallStart(2).i32(1).attribute("particleSystemDefinitions", 15).i32(1).i32(2),
        "Read Error: Element index out of bounds");
    // -1 is the null reference; no other negative position is.
    row("negative element position", system(2).i32(1).attribute("value", 1).i32(-2),
        "Read Error: Element index out of bounds");
    // Item -1 is accepted, and the next item, -3, is rejected.
    row("negative element item", system(3).i32(1).attribute("value", 15).i32(2).i32(-1).i32(-3),
        "Read Error: Element index out of bounds");
    // In encoding 3 a string is a u16 index, and with seven dictionary entries, 9 is out of range.
    row("string index", system(3).i32(1).attribute("value", 5).u16(9),
        "Read Error: String index out of bounds");
    row("string array index", system(3).i32(1).attribute("value", 19).i32(1).u16(9),
        "Read Error: String index out of bounds");
    // The first attribute reads normally, but the second has the unknown type code 40. The message
    // counts from zero, so it names element 1 (the system) and attribute 1 (its second).
    row("unknown type code",
        system(1).i32(2).attribute("value", 2).i32(5).attribute("value", 40).i32(0),
        "ERROR: Unable to set value: Element: 1 Attribute: 1");
    row("first attribute misnamed",
        smallStart(1).i32(1).attribute("value", 15).i32(1).i32(1).i32(0),
        "Read Error: Unexpected attribute");
    // The root's first attribute must be particleSystemDefinitions and a list. A different name or
    // a non-list type gives the same message.
    row("first attribute not a list",
        smallStart(1).i32(1).attribute("particleSystemDefinitions", 1).i32(1).i32(0),
        "Read Error: Unexpected attribute");
    // There is no root body: the root's attribute count itself is -3.
    row("negative attribute count", smallStart(1).i32(-3), "Read Error: Invalid count");
    row("negative array count", system(1).i32(1).attribute("value", 16).i32(-1),
        "Read Error: Invalid count");
    row("negative binary size", system(1).i32(1).attribute("value", 6).i32(-1),
        "Read Error: Invalid count");
    // Counts near the largest i32, followed by one item, end as end of file, like the huge
    // dictionary.
    row("huge array count", system(1).i32(1).attribute("value", 28).i32(0x7FFFFFFF).f32(1), end);
    row("huge binary size", system(1).i32(1).attribute("value", 6).i32(0x7FFFFFF0).u8(1), end);
    row("huge attribute count", system(1).i32(0x7FFFFFFF).attribute("value", 2), end);
    // A matrix needs sixteen floats, so two floats run out of bytes.
    row("short matrix", system(1).i32(1).attribute("value", 14).f32(1).f32(2), end);
    // Large announced element lists over a short file fail before anything
    // is reserved, in every encoding.
    row("huge element list 1", system(1).i32(1).attribute("value", 15).i32(0x7FFFFFFF), end);
    row("huge element list 2", system(2).i32(1).attribute("value", 15).i32(0x7FFFFFFF), end);
    row("huge element list 3", system(3).i32(1).attribute("value", 15).i32(0x7FFFFFFF), end);
}

void TestPcfFile::readErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, format);
    QString error;
    bool ok = true;
    Document document = readBytes(bytes, &error, &ok);
    QVERIFY(!ok);
    QCOMPARE(error, message);
    // A failed read still leaves format set from a recognized header.
    QCOMPARE(document->format, format);
}

void TestPcfFile::headerVariants()
{
    // White space around the header text is trimmed before it is compared.
    for (const QByteArray &tail : {QByteArray("  \r\n"), QByteArray("\n")}) {
        PcfBuilder b(2);
        // The header text is written by hand with two leading spaces and the given tail, then the
        // NUL that ends it.
        b.bytes("  " + PcfBuilder::headerText(2) + tail).u8(0);
        b.dictionary({"DmElement", "particleSystemDefinitions"});
        b.i32(1).element("DmElement", "root", 0);
        // The root's system list is empty, with count 0, and still reads successfully.
        b.i32(1).attribute("particleSystemDefinitions", 15).i32(0);
        QString error;
        bool ok = false;
        Document document = readBytes(b.data(), &error, &ok);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(document->format, 2);
    }
}

void TestPcfFile::rootWithoutAttributes()
{
    PcfBuilder b(1);
    b.header().dictionary({"DmElement"});
    // The root's attribute count is 0, so the read succeeds without a system list and both lookups
    // return null.
    b.i32(1).element("DmElement", "root", 0).i32(0);
    bool ok = false;
    Document document = readBytes(b.data(), nullptr, &ok);
    QVERIFY(ok);
    QVERIFY(!document->systemList());
    QVERIFY(!document->findParticleSystem(QStringLiteral("root")));
}

void TestPcfFile::trimmedDictionaryStrings()
{
    PcfBuilder b(1);
    // A name in UTF-8 ending in C3 A0 or E5 86 85 keeps its last byte.
    b.header().dictionary({" DmElement ", "particleSystemDefinitions\t", "DmElement\xC3\xA0"});
    // The element header is written by hand: type index 2, the third dictionary entry, then a name
    // with leading and trailing spaces.
    b.i32(1).u16(2).cstring("  root\xE5\x86\x85 ").guid(0);
    // Root body: one attribute named by index 1, an empty list.
    b.i32(1).u16(1).u8(15).i32(0);
    Document document = readBytes(b.data());
    QCOMPARE(document->strings, (QStringList{"DmElement", "particleSystemDefinitions",
                                             QString::fromLatin1("DmElement\xC3\xA0")}));
    QCOMPARE(document->elements[0]->name, QString::fromLatin1("root\xE5\x86\x85"));
    QCOMPARE(document->elements[0]->typeIndex, quint16(2));
    // stringCount matches the three entries read.
    QCOMPARE(document->stringCount, 3);
}

void TestPcfFile::ownershipOfDamagedReferences()
{
    // The system list names element 1 twice; element 1 owns itself and the
    // root; elements 2 and 3 own each other. Each element must still be freed
    // once, and the file writes back unchanged.
    PcfBuilder b = smallStart(1, 4, {"value"});
    // Root: the system list [1, 1].
    b.i32(1).attribute("particleSystemDefinitions", 15).i32(2).i32(1).i32(1);
    // Element 1: a reference to itself, then a one-item list pointing back at the root.
    b.i32(2).attribute("value", 1).i32(1).attribute("value", 15).i32(1).i32(0);
    // Elements 2 and 3 each reference the other.
    b.i32(1).attribute("value", 1).i32(3);
    b.i32(1).attribute("value", 1).i32(2);
    const QByteArray bytes = b.data();

    QString error;
    bool ok = false;
    Document document = readBytes(bytes, &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    const QList<DMXElement *> &elements = document->elements;
    // The repeated list owns nothing, and neither does the self-reference or the link back to the
    // root. Of the pair 2 and 3 exactly one side owns; the test does not fix which.
    QVERIFY(!elements[0]->attributes[0]->ownsValue());
    QVERIFY(!elements[1]->attributes[0]->ownsValue());
    QVERIFY(!elements[1]->attributes[1]->ownsValue());
    QVERIFY(elements[2]->attributes[0]->ownsValue() != elements[3]->attributes[0]->ownsValue());

    PCFDelegate delegate;
    QByteArray out;
    // Ownership flags do not change the bytes, so the damaged graph writes back as read.
    QVERIFY(delegate.writeData(document.get(), 1, &out));
    QCOMPARE(out.toHex(), bytes.toHex());

    // The walks end on the cycles.
    QCOMPARE(elements[2]->flattenTree().size(), 2);
    std::unique_ptr<DMXElement> copy(elements[2]->clone());
    // The clone reproduces the cycle among copies: the copied target points back to the copy, not
    // to the original.
    QCOMPARE(copy->attributes[0]->element()->attributes[0]->element(), copy.get());
    // renewGuid with true on the self-referencing element must finish.
    elements[1]->renewGuid(true);
    QVERIFY(document->removeElement(elements[2], true));
    // Removing element 2 leaves 2 of the 4 elements, so element 3 goes with it.
    QCOMPARE(document->elements.size(), 2);
}

void TestPcfFile::childLinksDoNotOwn()
{
    // The elements are root, 1 and 2. Root lists [1, 2], element 1 has child and value both
    // pointing at 2, and element 2 has no attributes.
    PcfBuilder b = smallStart(1, 3);
    b.i32(1).attribute("particleSystemDefinitions", 15).i32(2).i32(1).i32(2);
    b.i32(2).attribute("child", 1).i32(2).attribute("value", 1).i32(2);
    b.i32(0);
    Document document = readBytes(b.data());
    const DMXElement *system = document->elements[1];
    // The child link does not own element 2.
    QVERIFY(!system->attribute(QStringLiteral("child"))->ownsValue());
    // The list claimed element 2 first; the later owning reference is plain.
    QVERIFY(!system->attribute(QStringLiteral("value"))->ownsValue());
    // The root's list owns its items.
    QVERIFY(document->elements[0]->attributes[0]->ownsValue());
}

void TestPcfFile::ownershipClaims_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Per element, whether its first attribute owns its value: 'o' owns,
    // '-' does not, ' ' not looked at.
    QTest::addColumn<QString>("owns");
    // The root's list names element 2 twice and is refused: elements 1 and 2
    // are free again for the later claims.
    PcfBuilder refused = smallStart(1, 4);
    // Root list [1, 2, 2], which repeats 2.
    refused.i32(1).attribute("particleSystemDefinitions", 15).i32(3).i32(1).i32(2).i32(2);
    // Element 1 lists [2], element 2 has no attributes, and element 3 references 1.
    refused.i32(1).attribute("value", 15).i32(1).i32(2);
    refused.i32(0);
    refused.i32(1).attribute("value", 1).i32(1);
    // Pattern -o o: the refused root list owns nothing, so element 1's list and element 3's
    // reference each own their targets.
    QTest::newRow("refused claim gives its targets back") << refused.data() << "-o o";
    // 1 owns 2 and 5, 3 owns 1, 4 owns 3: 5 owning 4 would close a cycle
    // four elements long.
    PcfBuilder chain = smallStart(1, 6);
    // The root list is empty, so no claims come from the root.
    chain.i32(1).attribute("particleSystemDefinitions", 15).i32(0);
    chain.i32(1).attribute("value", 15).i32(2).i32(2).i32(5);
    chain.i32(0);
    // Elements 3, 4 and 5 reference 1, 3 and 4 in turn.
    for (int owned : {1, 3, 4})
        chain.i32(1).attribute("value", 1).i32(owned);
    // Element 1's list owns, and 3 and 4 own their targets. Element 5 does not, since 1 to 5 to 4
    // to 3 to 1 would close.
    QTest::newRow("cycle through a chain of owners") << chain.data() << " o oo-";
}

void TestPcfFile::ownershipClaims()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, owns);
    QString error;
    bool ok = false;
    Document document = readBytes(bytes, &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    // Only positions not marked with a space are checked, each against the first attribute of the
    // element at that position.
    for (int i = 0; i < owns.size(); ++i) {
        if (owns[i] != QLatin1Char(' '))
            QCOMPARE(document->elements[i]->attributes[0]->ownsValue(), owns[i] == 'o');
    }
}

void TestPcfFile::repeatedDictionaryNames()
{
    // Names listed twice, and one used for a type and an attribute: each
    // position gives its own text, on first use and after.
    PcfBuilder b(1);
    // Positions 0 to 5 hold DmElement, particleSystemDefinitions, value, rate, value, DmElement,
    // so value and DmElement each appear twice.
    b.header().dictionary(
        {"DmElement", "particleSystemDefinitions", "value", "rate", "value", "DmElement"});
    // Root takes type index 5 and the system type index 0, both DmElement.
    b.i32(2).u16(5).cstring("root").guid(0).u16(0).cstring("sys").guid(1);
    // Root: the system list under name 1, then integers 7 and 8 under names 4 (value) and 3
    // (rate).
    b.i32(3).u16(1).u8(15).i32(1).i32(1).u16(4).u8(2).i32(7).u16(3).u8(2).i32(8);
    b.i32(4);
    // System: four integers named by indices 2, 4, 5 and 3, each storing its own index.
    for (const quint16 name : {2, 4, 5, 3})
        b.u16(name).u8(2).i32(name);
    Document document = readBytes(b.data());
    const QList<DMXElement *> &elements = document->elements;
    QCOMPARE(elements[0]->type.text(), QString("DmElement"));
    QCOMPARE(elements[1]->type, elements[0]->type);
    QStringList names;
    for (const DMXElement *element : elements) {
        for (const DMXAttribute *attribute : element->attributes)
            names << attribute->name();
    }
    // Each name follows its index: 4 reads as value like 2 does, and 5 reads as DmElement even
    // though that text also names a type.
    QCOMPARE(names, QStringList({"particleSystemDefinitions", "value", "rate", "value", "value",
                                 "DmElement", "rate"}));
}

void TestPcfFile::writeErrors_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("message");
    // Fault 0 adds nothing broken, so the version alone must cause the failure, and both 0 and 7
    // are refused.
    QTest::newRow("version 0") << 0 << 0 << "Write Error: Invalid version specified";
    QTest::newRow("version 7") << 0 << 7 << "Write Error: Invalid version specified";
    QTest::newRow("type 0") << 1 << 2
                            << "Write Error: Attribute of unknown type: Element: 1   Attribute: 1";
    QTest::newRow("unreferenced element")
        << 2 << 2 << "Write Error: Unreferenced element: Element: 1   Attribute: 1";
    // The spacing in the expected messages differs between the attribute and item forms and is
    // compared exactly.
    QTest::newRow("unreferenced item")
        << 3 << 1 << "Write Error: Unreferenced element: Element: 1    Attribute: 1   Item: 1";
}

void TestPcfFile::writeErrors()
{
    QFETCH(int, fault);
    QFETCH(int, version);
    QFETCH(QString, message);
    // unlisted is never added to the document, so a list naming it has an unreferenced item.
    DMXElement unlisted;
    Document document(newDmxRoot(2));
    DMXElement *system = DmxBuild::addSystem(
        document.get(), DmxBuild::element(QStringLiteral("DmeParticleSystemDefinition"), "sys"));
    DmxBuild::add(system, "value", ATTRIBUTE_INTEGER, new qint32(3));
    // Fault 1: an attribute with a name but no type set.
    if (fault == 1) {
        system->attributes.append(new DMXAttribute);
        system->attributes.last()->setName(QStringLiteral("faulty"));
    } else if (fault == 2) {
        // Fault 2: a reference to a new element the document does not hold.
        DmxBuild::add(system, "faulty", ATTRIBUTE_ELEMENT, new DMXElement);
    } else if (fault == 3) {
        // Fault 3: a list whose item 0 is the system and item 1 the unlisted element.
        DmxBuild::add(system, "faulty", ATTRIBUTE_ELEMENT_ARRAY,
                      new DMXElementList{system, &unlisted}, false);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pcf"));
    PCFDelegate delegate;
    QVERIFY(!delegate.write(path, document.get(), version));
    QCOMPARE(delegate.error(), message);
    // A refused write creates no file at the target path.
    QVERIFY(!QFile::exists(path));

    // A null document is refused with its own message.
    QVERIFY(!delegate.write(path, nullptr, 1));
    QCOMPARE(delegate.error(), QStringLiteral("Write Error: No data specified"));
}

void TestPcfFile::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.pcf"));
    QVERIFY(writeFile(path, "old contents"));
    Document document(newDmxRoot(1));
    // An attribute with a name and no type makes the write fail.
    auto *broken = new DMXAttribute;
    broken->setName(QStringLiteral("broken"));
    document->root()->attributes.append(broken);
    PCFDelegate delegate;
    QVERIFY(!delegate.write(path, document.get(), 1));
    // The failed write leaves the existing file's bytes untouched.
    QCOMPARE(readFile(path), QByteArray("old contents"));

    // A target whose folder takes no temporary file: the folder is named.
    document->root()->attributes.removeAt(document->root()->attributes.size() - 1);
    delete broken;
    const QString missing = dir.filePath(QStringLiteral("missing/x.pcf"));
    QVERIFY(!delegate.write(missing, document.get(), 1));
    // The error text is exactly CSaveFile::folderMessage for the target path.
    QCOMPARE(delegate.error(), CSaveFile::folderMessage(missing));
    // A later success keeps the last failure's text.
    QVERIFY(delegate.write(path, document.get(), 1));
    QCOMPARE(delegate.error(), CSaveFile::folderMessage(missing));
}

void TestPcfFile::dictionaryLimit_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("accepted");
    // The rows test 32767 accepted and 32768 refused in encodings 1 and 2, then 65536 accepted and
    // 65537 refused in encoding 3.
    QTest::newRow("encoding 1, 32767") << 1 << 32767 << true;
    QTest::newRow("encoding 2, 32768") << 2 << 32768 << false;
    QTest::newRow("encoding 3, 65536") << 3 << 65536 << true;
    QTest::newRow("encoding 3, 65537") << 3 << 65537 << false;
}

void TestPcfFile::dictionaryLimit()
{
    QFETCH(int, version);
    QFETCH(int, entries);
    QFETCH(bool, accepted);
    // The root's type and its list's name, then one attribute name each.
    Document document(newDmxRoot(version));
    // Integer attributes named 2 up to entries - 1 add entries - 2 new names. With 65536 the
    // dictionary reaches 2 + 65534 = 65536.
    for (int i = 2; i < entries; ++i)
        DmxBuild::add(document->root(), QString::number(i), ATTRIBUTE_INTEGER, new qint32(i));
    // Encoding 3 puts element names in the dictionary, so naming the root 2 reuses an entry
    // already counted instead of adding one.
    if (version == 3)
        document->root()->name = QStringLiteral("2");
    PCFDelegate delegate;
    QByteArray out;
    QCOMPARE(delegate.writeData(document.get(), version, &out), accepted);
    if (!accepted)
        QCOMPARE(delegate.error(),
                 QStringLiteral("Write Error: String dictionary contains too many entries"));
    else
        QCOMPARE(document->strings.size(), entries);
}

void TestPcfFile::writeFollowsRequestedVersion()
{
    // A document read as encoding 3, written as encoding 1: names and strings
    // inline and a u16 dictionary size, whatever `format` says.
    Document document = readBytes(PcfFixture::everyTypeFile(3));
    // The encoding 3 fixture carries string but no string_array, since encoding 3 does not write
    // that type.
    QVERIFY(document->elements[1]->attribute(QStringLiteral("string")));
    DMXAttribute *stringArray = document->elements[1]->attribute(QStringLiteral("string_array"));
    QVERIFY(!stringArray);
    auto *items =
        new DMXValueList{new QString(QStringLiteral("a")), new QString(QStringLiteral("b"))};
    auto *added = new DMXAttribute;
    added->setName(QStringLiteral("string_array"));
    added->setValue(ATTRIBUTE_STRING_ARRAY, items);
    // Put it where the encoding 1 fixture has it: after "string".
    DMXElement *system = document->elements[1];
    // Inserted 14 positions past string, so the attribute order matches the encoding 1 fixture's
    // bytes.
    system->attributes.insert(
        system->attributes.indexOf(system->attribute(QStringLiteral("string"))) + 14, added);
    PCFDelegate delegate;
    QByteArray out;
    QVERIFY2(delegate.writeData(document.get(), 1, &out), qPrintable(delegate.error()));
    QCOMPARE(out.toHex(), PcfFixture::everyTypeFile(1).toHex());
    // Writing does not change the document's recorded format.
    QCOMPARE(document->format, 3);
}

void TestPcfFile::timeTicks_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<qint32>("ticks");
    // Ticks are ten-thousandths of a second: 1.2345 s becomes 12345, -2.5 s becomes -25000, and
    // 0.0007 s becomes 7.
    QTest::newRow("0.12345") << 0.12345f << 1234;
    QTest::newRow("-0.00005") << -0.00005f << 0;
    QTest::newRow("0.0007") << 0.0007f << 7;
    QTest::newRow("1.2345") << 1.2345f << 12345;
    QTest::newRow("-2.5") << -2.5f << -25000;
    QTest::newRow("0.3") << 0.3f << 3000;
}

void TestPcfFile::timeTicks()
{
    QFETCH(float, seconds);
    QFETCH(qint32, ticks);
    Document document(newDmxRoot(1));
    DmxBuild::add(document->root(), "t", ATTRIBUTE_TIME, new float(seconds));
    PCFDelegate delegate;
    QByteArray out;
    QVERIFY(delegate.writeData(document.get(), 1, &out));
    qint32 written = 0;
    // The tick value is taken from the output's last four bytes, copied into an int rather than
    // read through a cast pointer, then converted from little-endian.
    std::memcpy(&written, out.constData() + out.size() - 4, 4);
    QCOMPARE(qFromLittleEndian(written), ticks);

    // What is read back is written back unchanged, save after save.
    Document again = readBytes(out);
    QByteArray second;
    // Reading turns ticks back into seconds, and writing those seconds must give the same ticks
    // again.
    QVERIFY(delegate.writeData(again.get(), 1, &second));
    QCOMPARE(second.toHex(), out.toHex());
}

void TestPcfFile::robustness_data()
{
    // Same rows as the round-trip test: for each of the three encodings, the fixture and the
    // editor-style file.
    everyTypeRoundTrip_data();
}

void TestPcfFile::robustness()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, fixture);
    // The intact system is the conversion's template.
    const Document reference = readBytes(fixture);
    const DMXElement *model = reference->elements[1];
    int successes = 0;
    // Called on each damaged copy. A failed read only needs a message, while a successful one goes
    // through writing, walking, copying and conversion.
    auto load = [&](const QByteArray &bytes) {
        bool ok = false;
        QString error;
        Document document = readBytes(bytes, &error, &ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        ++successes;
        // Whatever reads must write (or refuse cleanly) and be freed once.
        PCFDelegate delegate;
        QByteArray out;
        if (!delegate.writeData(document.get(), encoding, &out))
            QVERIFY(!delegate.error().isEmpty());
        // The walk from the root must end even when the damaged graph has cycles.
        document->elements.value(0)->flattenTree();
        // The other walks over a damaged graph end and free what they make.
        if (DMXElementList *systems = document->systemList()) {
            QList<DMXElement *> copies;
            // Copies are deleted only when copySystems reports success.
            if (document->copySystems(*systems, &copies))
                qDeleteAll(copies);
        }
        // convert, with the intact system as model, must return a null result on the damaged
        // document.
        QVERIFY(delegate.convert(document.get(), encoding, model).isNull());
        // After conversion, the document must still write or refuse with a message.
        if (!delegate.writeData(document.get(), encoding, &out))
            QVERIFY(!delegate.error().isEmpty());
    };
    Fuzz::truncations(fixture, load);
    // Every prefix is short of something.
    QCOMPARE(successes, 0);
    // Altered copies need not fail; each must only fail with a message or survive the steps in
    // load.
    Fuzz::byteFlips(fixture, 600, 1000 + quint32(encoding), load);
}

// Runs the tests without a GUI application object. The moc include supplies the Q_OBJECT code for
// this class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPcfFile)
#include "tst_pcffile.moc"
