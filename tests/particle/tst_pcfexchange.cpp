/*
 * Tests PCFExchange on documents built by the fixture: merging chosen particle systems into
 * another document, exporting them to files, and repairing repeated GUIDs. mergeSystems takes the
 * source document, the chosen systems, a target, a preserve-GUIDs flag, the template documents,
 * kept lists, a warning string and an optional conversion report. The checks cover unique copy
 * names, child systems that come along, conversion to the target's encoding, GUID handling, and
 * targets that are refused. init builds a fresh template list before each test and cleanup deletes
 * it, so no test sees templates another test changed.
 */
#include "ExchangeFixture.h"
#include "PCFErrors.h"
#include "PCFExchange.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ExchangeFixture;

namespace {

using Document = std::unique_ptr<CFilePCF>;

// Looks up each name with findParticleSystem and keeps the results in the order of names, so they
// can be passed straight to mergeSystems as the chosen systems.
QList<DMXElement *> systemsNamed(const CFilePCF *document, const QStringList &names)
{
    QList<DMXElement *> out;
    for (const QString &name : names)
        out << document->findParticleSystem(name);
    return out;
}

// Every element the root owns, directly or not, each once.
QSet<DMXElement *> ownedFromRoot(const CFilePCF *document)
{
    // The root is inserted by hand because flattenTree yields only the elements its attributes
    // reach. Because the result is a set, an element reached through several owning attributes
    // counts once.
    QSet<DMXElement *> out{document->root()};
    for (const DMXReference &reference : document->root()->flattenTree()) {
        // Plain references are skipped: only an owning attribute puts its element in the set.
        if (reference.attribute->ownsValue())
            out.insert(reference.element);
    }
    return out;
}

// A system as real files carry it beyond the fixture template: a parameter
// and a function nothing names, and a function and a parameter of a known
// one that `keptLists()` names.
DMXElement *realLooking(const QString &name)
{
    using namespace DmxBuild;
    // Starts from the fixture's system and adds a parameter and two functions. Only "kept param"
    // and "Kept Function" are named by keptLists, so the rest count as unknown when the copy
    // changes encoding.
    DMXElement *out = system(name);
    addFloat(out, "bogus", 1);
    // The first operator is the one keptLists calls "Movement Basic", as the report in
    // targetKeepsWhatItHeld shows.
    DMXElement *mover = out->attribute("operators")->elementList()->first();
    addFloat(mover, "kept param", 2);
    addFloat(mover, "unknown param", 3);
    // "Kept Function" matches the lowercase "kept function" row of keptLists, and across encodings
    // it survives with its "its own" parameter, as that report shows.
    for (const char *function : {"Kept Function", "Unknown Function"}) {
        DMXElement *item = element("DmeParticleOperator", function);
        addFloat(item, "its own", 4);
        out->attribute("operators")->elementList()->append(item);
    }
    return out;
}

QVector<PCFKeptList> keptLists()
{
    // The list is indexed by format, so it holds four entries. Index 0 stays empty and formats 1
    // to 3 each get the same table.
    QVector<PCFKeptList> out(4);
    QString error;
    // Each table has a header row and two rows: one keeps a single parameter of a named function,
    // and one, with empty parameter columns, keeps a whole function.
    for (int format = 1; format <= 3; ++format)
        out[format].add("function_kind\tfunction_name\tparameter_name\tdmx_type\tevidence\n"
                        "operator\tMovement Basic\tkept param\tfloat\t\n"
                        "operator\tkept function\t\t\t\n",
                        "kept.tsv", &error);
    return out;
}

} // namespace

class TestPcfExchange : public QObject
{
    Q_OBJECT

private slots:
    // Every slot uses m_templates, so it is built anew before each test.
    void init() { m_templates = templates(); }
    void cleanup() { qDeleteAll(m_templates); }

    void uniqueNames_data();
    void uniqueNames();
    void childSystemsComeAlong();
    void targetKeepsWhatItHeld_data();
    void targetKeepsWhatItHeld();
    void guidsPreservedOrRenewed();
    void refusedTargets_data();
    void refusedTargets();
    void nothingToCopy();
    void conformFailureKeepsCopies();
    void exportToNewAndExistingFile();
    void exportToUnreadableFile();
    void ensureUniqueGuids();

private:
    QList<CFilePCF *> m_templates;
};

void TestPcfExchange::uniqueNames_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QStringList>("after");

    const auto row = [](const char *name, const QStringList &present, const QStringList &imported,
                        const QStringList &after) {
        QTest::newRow(name) << present << imported << after;
    };
    // A free name is used as it stands, and the copy goes after the existing systems.
    row("free name", {"smoke"}, {"fire"}, {"smoke", "fire"});
    // Suffixes are counted up past every taken one: "fire" and "fire_1" are taken, so the copy
    // becomes "fire_2".
    row("fire and fire_1 taken", {"fire", "fire_1"}, {"fire"}, {"fire", "fire_1", "fire_2"});
    row("case-sensitive", {"Fire"}, {"fire"}, {"Fire", "fire"});
    // Copies are unique among themselves too.
    row("x and x_1 into x", {"x"}, {"x", "x_1"}, {"x", "x_1", "x_1_1"});
    // The name must be used as literal text: "a%1" becomes "a%1_1" and is never filled in as a
    // format pattern.
    row("placeholder text in a name", {"a%1"}, {"a%1"}, {"a%1", "a%1_1"});
}

void TestPcfExchange::uniqueNames()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, imported);
    QFETCH(QStringList, after);
    // Both documents are built in format 2, so these rows test naming only and no conversion.
    Document source(document(2, imported));
    Document target(document(2, present));
    QString warning;
    QVERIFY(PCFExchange::mergeSystems(source.get(), systemsNamed(source.get(), imported),
                                      target.get(), false, m_templates, {}, nullptr, &warning));
    QCOMPARE(systemNames(target.get()), after);
    // The merge copies: the source keeps its systems and their names.
    QCOMPARE(systemNames(source.get()), imported);
}

void TestPcfExchange::childSystemsComeAlong()
{
    Document source(document(2, {"fire", "smoke", "sparks", "other"}));
    DMXElement *fire = source->findParticleSystem("fire");
    DMXElement *smoke = source->findParticleSystem("smoke");
    // fire links to smoke and smoke links to sparks, so choosing fire reaches sparks only as a
    // grandchild.
    link(fire, smoke, source.get());
    link(smoke, source->findParticleSystem("sparks"), source.get());
    // Links to anything but a system, as a damaged file holds them: an entry
    // naming itself, and one naming another system's operator.
    link(fire, fire, source.get());
    // The entry made by this link is the last element of the source. Pointing its child link at
    // itself makes it name a child entry, which is not a system.
    DMXElement *itself = source->elements.last();
    itself->attributes[0]->setPointer(itself);
    link(smoke, source->elementsNamed("Movement Basic").last(), source.get());
    Document target(document(2, {"smoke"}));

    // smoke is reached twice (chosen and as a child) and copied once; only
    // systems are copied as systems, and the entries naming anything else go
    // as entries naming nothing do.
    QString warning;
    PCFConversionReport report;
    QVERIFY(PCFExchange::mergeSystems(source.get(), {fire, smoke}, target.get(), false, m_templates,
                                      {}, nullptr, &warning, &report));
    // smoke is chosen and is also fire's child, yet it is copied once, as "smoke_1", because the
    // target already has "smoke". sparks comes along only as a descendant.
    QCOMPARE(systemNames(target.get()), (QStringList{"smoke", "fire", "smoke_1", "sparks"}));
    QCOMPARE(conversionReportLines(report, "x"),
             (QStringList{"Format Conversion: \"x\", system \"fire\": dropped 1 function(s): "
                          "children \"fire\"",
                          "Format Conversion: \"x\", system \"smoke_1\": dropped 1 function(s): "
                          "children \"Movement Basic\""}));

    DMXElement *copiedFire = target->findParticleSystem("fire");
    DMXElement *copiedSmoke = target->findParticleSystem("smoke_1");
    // With no depth limit, the walk returns smoke_1 and then its own child sparks: two entries.
    const DMXReferenceList children = copiedFire->childSystems(DMX::NoDepthLimit, 0);
    QCOMPARE(children.size(), 2);
    QCOMPARE(children[0].element, copiedSmoke);
    QCOMPARE(children[1].element, target->findParticleSystem("sparks"));

    // The flat list holds exactly what the root owns, and the file reads back.
    const QSet<DMXElement *> listed(target->elements.cbegin(), target->elements.cend());
    // Equal sizes mean no element is listed twice in the flat list. The next check shows the list
    // holds exactly what the root owns.
    QCOMPARE(listed.size(), target->elements.size());
    QCOMPARE(listed, ownedFromRoot(target.get()));
    const QByteArray written = bytes(target.get());
    QVERIFY(!written.isEmpty());
    CFilePCF back;
    PCFDelegate delegate;
    QVERIFY(delegate.readData(written, &back));
    QCOMPARE(systemNames(&back), systemNames(target.get()));
}

void TestPcfExchange::targetKeepsWhatItHeld_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::newRow("into a copy of itself") << 2 << 2;
    QTest::newRow("into another encoding") << 1 << 2;
}

void TestPcfExchange::targetKeepsWhatItHeld()
{
    QFETCH(int, source);
    QFETCH(int, target);
    // source and target are encodings, so the second row moves the copy from format 1 to format 2.
    Document from(newDmxRoot(source));
    DmxBuild::addSystem(from.get(), realLooking("fire"));
    Document into(newDmxRoot(target));
    DMXElement *own = DmxBuild::addSystem(into.get(), realLooking("fire"));
    // A GUID the target repeats, and a parameter of the template it lacks,
    // are its own business.
    own->attribute("operators")->elementList()->first()->guid = own->guid;
    // The first attribute of the target's own "fire" is removed, which leaves it missing a
    // template parameter. The merge must not add that parameter back.
    delete own->attributes.takeFirst();
    // held and guids are taken before the merge, so the merge can be shown not to touch the
    // target's own systems, including the GUID the target repeats.
    const QStringList held = DmxBuild::dump(own);
    QList<QUuid> guids;
    for (const DMXElement *element : into->elements)
        guids << element->guid;
    const int ownCount = into->elements.size();

    QString warning;
    PCFConversionReport report;
    QVERIFY(PCFExchange::mergeSystems(from.get(), systemsNamed(from.get(), {"fire"}), into.get(),
                                      false, m_templates, keptLists(), nullptr, &warning, &report));
    QCOMPARE(DmxBuild::dump(own), held);
    for (int i = 0; i < ownCount; ++i)
        QCOMPARE(into->elements[i]->guid, guids[i]);
    // Only the new elements and the root must be unique. The target's own repeated GUID is left as
    // it was.
    QVERIFY(guidsUnique(into->elements.mid(ownCount) << into->root()));

    // The copy is whole in its own encoding; in another it loses what that
    // encoding's games do not know, and says exactly that.
    const QStringList copied = DmxBuild::dump(into->findParticleSystem("fire_1"));
    if (source == target) {
        // Within one encoding nothing is dropped, so the copy dumps the same as the source system
        // apart from its name, and the report stays empty.
        QCOMPARE(copied, DmxBuild::dump(from->findParticleSystem("fire")));
        QVERIFY(report.isEmpty());
        return;
    }
    // "Kept Function" and "kept param" survive because keptLists names them. "its own" is never
    // reported, so a kept function keeps all its parameters.
    QCOMPARE(conversionReportLines(report, "x"),
             QStringList{"Format Conversion: \"x\", system \"fire_1\": dropped 1 function(s): "
                         "operators \"Unknown Function\"; dropped 2 parameter(s): \"bogus\" of the "
                         "system, \"unknown param\" of \"Movement Basic\""});
}

void TestPcfExchange::guidsPreservedOrRenewed()
{
    Document source(document(2, {"fire"}));
    const QList<DMXElement *> chosen = systemsNamed(source.get(), {"fire"});
    QSet<QUuid> sourceGuids;
    for (const DMXElement *element : source->elements)
        sourceGuids.insert(element->guid);

    // An empty target, merged into twice with preserve off, so the second copy becomes "fire_1".
    Document renewed(document(2, {}));
    QString warning;
    for (int i = 0; i < 2; ++i)
        QVERIFY(PCFExchange::mergeSystems(source.get(), chosen, renewed.get(), false, m_templates,
                                          {}, nullptr, &warning));
    QCOMPARE(systemNames(renewed.get()), (QStringList{"fire", "fire_1"}));
    QVERIFY(guidsUnique(renewed->elements));
    // The systems themselves always get new GUIDs; what they own only where
    // the target already has the GUID.
    for (const DMXElement *copy : systemsNamed(renewed.get(), {"fire", "fire_1"}))
        QVERIFY(!sourceGuids.contains(copy->guid));

    // Preserved GUIDs are kept, even where that makes duplicates.
    Document kept(document(2, {}));
    // With preserve on, both merges keep the source system's GUID, so the two copies share one
    // GUID and the list is no longer unique.
    for (int i = 0; i < 2; ++i)
        QVERIFY(PCFExchange::mergeSystems(source.get(), chosen, kept.get(), true, m_templates, {},
                                          nullptr, &warning));
    const DMXElement *first = kept->findParticleSystem("fire");
    const DMXElement *second = kept->findParticleSystem("fire_1");
    QCOMPARE(first->guid, chosen[0]->guid);
    QCOMPARE(second->guid, chosen[0]->guid);
    QVERIFY(!guidsUnique(kept->elements));
}

void TestPcfExchange::refusedTargets_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("format 0") << 0;
    QTest::newRow("root without a system list") << 1;
    QTest::newRow("root without attributes") << 2;
    QTest::newRow("no target") << 3;
}

void TestPcfExchange::refusedTargets()
{
    QFETCH(int, kind);
    Document source(document(2, {"fire"}));
    Document target(document(2, {"smoke"}));
    DMXElement *root = target->root();
    // Each kind damages the target in a different way. Kind 3 keeps the target intact but passes
    // null in its place.
    if (kind == 0) {
        target->format = 0;
    } else if (kind == 1) {
        // The row label calls this a root without a system list. Renaming the root's first
        // attribute to "name" takes away the list's name.
        root->attributes.first()->setName(QStringLiteral("name"));
    } else if (kind == 2) {
        qDeleteAll(root->attributes);
        root->attributes.clear();
        // With all its attributes gone the root owns nothing, so the flat list is cut back to the
        // root alone.
        target->elements = {root};
    }
    const int elementCount = target->elements.size();
    QString warning;
    QVERIFY(!PCFExchange::mergeSystems(source.get(), systemsNamed(source.get(), {"fire"}),
                                       kind == 3 ? nullptr : target.get(), false, m_templates, {},
                                       nullptr, &warning));
    // Every kind gives the same warning, and the unchanged element count shows the refusal comes
    // before any copying.
    QCOMPARE(warning, QString::fromLatin1(PCFError::ExportFormat));
    QCOMPARE(target->elements.size(), elementCount);
}

void TestPcfExchange::nothingToCopy()
{
    Document source(document(2, {"fire"}));
    Document target(document(2, {"smoke"}));
    // An operator element is a valid element but not a system, so it is one of the three inputs
    // that copy nothing.
    DMXElement *op = source->elementsOfType("DmeParticleOperator").value(0);
    QVERIFY(op);
    QString warning;
    // Not a system, a foreign system, an empty list: true, target untouched.
    QVERIFY(PCFExchange::mergeSystems(source.get(), {op}, target.get(), false, m_templates, {},
                                      nullptr, &warning));
    // These systems belong to the target, not to the source, so the merge skips them.
    QVERIFY(PCFExchange::mergeSystems(source.get(), systemsNamed(target.get(), {"smoke"}),
                                      target.get(), false, m_templates, {}, nullptr, &warning));
    QVERIFY(PCFExchange::mergeSystems(source.get(), {}, target.get(), false, m_templates, {},
                                      nullptr, &warning));
    // A merge that copies nothing still succeeds and leaves the warning null.
    QVERIFY(warning.isNull());
    QCOMPARE(systemNames(target.get()), QStringList{"smoke"});
}

void TestPcfExchange::conformFailureKeepsCopies()
{
    Document source(document(2, {"fire"}));
    Document target(document(3, {}));
    // The target is format 3, but the list has only indices 0 to 2, so no template exists for
    // format 3 and conforming the copy fails.
    const QList<CFilePCF *> partial{nullptr, m_templates[1], m_templates[2]};
    QString warning;
    QVERIFY(!PCFExchange::mergeSystems(source.get(), systemsNamed(source.get(), {"fire"}),
                                       target.get(), false, partial, {}, nullptr, &warning));
    QCOMPARE(warning, QString::fromLatin1(PCFError::FormatTemplate));
    // The merge returns false, yet the copy stays in the target and is not rolled back.
    QCOMPARE(systemNames(target.get()), QStringList{"fire"});
}

void TestPcfExchange::exportToNewAndExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pcf");
    Document source(document(1, {"fire", "smoke", "other"}));
    link(source->findParticleSystem("fire"), source->findParticleSystem("smoke"), source.get());
    const QByteArray sourceBefore = bytes(source.get());
    QString warning;

    // The file does not exist yet, so the new document takes the source's format 1. Preserve on
    // keeps fire's GUID, and smoke comes along as fire's child.
    QVERIFY(PCFExchange::exportSystems(path, source.get(), systemsNamed(source.get(), {"fire"}),
                                       true, m_templates, {}, nullptr, &warning));
    Document fresh(readDocument(path));
    QVERIFY(fresh);
    QCOMPARE(fresh->format, 1);
    QCOMPARE(systemNames(fresh.get()), (QStringList{"fire", "smoke"}));
    QCOMPARE(fresh->findParticleSystem("fire")->guid, source->findParticleSystem("fire")->guid);

    // Into an existing file of another encoding: what was there stays.
    QVERIFY(writeDocument(path, document(3, {"fire", "kept"})));
    // The existing file is format 3, so the merge runs into it and the copies are converted to its
    // encoding. Preserve is off here, so every GUID in the result is unique.
    QVERIFY(PCFExchange::exportSystems(path, source.get(), systemsNamed(source.get(), {"fire"}),
                                       false, m_templates, {}, nullptr, &warning));
    Document merged(readDocument(path));
    QVERIFY(merged);
    QCOMPARE(merged->format, 3);
    // The existing systems keep their names and come first. The new "fire" is renamed "fire_1",
    // and its child "smoke" follows it.
    QCOMPARE(systemNames(merged.get()), (QStringList{"fire", "kept", "fire_1", "smoke"}));
    QVERIFY(guidsUnique(merged->elements));
    // The exported document itself is not changed.
    QCOMPARE(bytes(source.get()), sourceBefore);
}

void TestPcfExchange::exportToUnreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.pcf");
    // The header asks for encoding and format versions the reader refuses, so the export must fail
    // at reading the file.
    const QByteArray junk("<!-- dmx encoding binary 9 format pcf 9 -->\n");
    QVERIFY(writeFile(path, junk));
    Document source(document(2, {"fire"}));
    QString warning;
    QVERIFY(!PCFExchange::exportSystems(path, source.get(), systemsNamed(source.get(), {"fire"}),
                                        false, m_templates, {}, nullptr, &warning));
    QCOMPARE(warning, QString::fromLatin1(PCFError::ReadUnknownFormat));
    // A file that could not be read is left byte for byte as it was.
    QCOMPARE(readFile(path), junk);

    // A target the merge refuses is not written either.
    const QString empty = dir.filePath("new.pcf");
    // A new file takes the source's format, as the first export shows, so format 0 makes the merge
    // refuse even with nothing chosen. Since no file is written, the path must not exist
    // afterwards.
    source->format = 0;
    QVERIFY(!PCFExchange::exportSystems(empty, source.get(), {}, false, m_templates, {}, nullptr,
                                        &warning));
    QCOMPARE(warning, QString::fromLatin1(PCFError::ExportFormat));
    QVERIFY(!QFile::exists(empty));
}

void TestPcfExchange::ensureUniqueGuids()
{
    Document clean(document(2, {"fire", "smoke"}));
    QStringList before;
    for (const DMXElement *element : clean->elements)
        before << element->guid.toString();
    // False means nothing was changed: every GUID keeps its old text.
    QVERIFY(!PCFExchange::ensureUniqueGuids(clean.get()));
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(clean->elements[i]->guid.toString(), before[i]);

    DMXElement *fire = clean->findParticleSystem("fire");
    DMXElement *smoke = clean->findParticleSystem("smoke");
    const QUuid fireGuid = fire->guid;
    // smoke now repeats fire's GUID and the root's GUID is null. The call returns true, fire keeps
    // its GUID and smoke gets a new one.
    smoke->guid = fireGuid;
    clean->root()->guid = QUuid();
    QVERIFY(PCFExchange::ensureUniqueGuids(clean.get()));
    QCOMPARE(fire->guid, fireGuid);
    QVERIFY(smoke->guid != fireGuid);
    QVERIFY(guidsUnique(clean->elements));
}

QTEST_GUILESS_MAIN(TestPcfExchange)
#include "tst_pcfexchange.moc"
