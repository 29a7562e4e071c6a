/*
 * Tests PCFManifest, which loads the particle files listed for a folder, scans a map's entity lump
 * for effect_name values and writes a manifest beside the map naming the files that define those
 * systems. Most tests build a Scene, a temporary tree of particle files and a map. They then call
 * run, or load and scanMap directly, and check the loaded and used files, the manifest bytes and
 * what the RecordingSink recorded. The sink records messages with error flags, progress ranges,
 * values and labels, and run reports to it in order: one loading step per listed file, then the
 * scan, then the write.
 */
#include "ExchangeFixture.h"
#include "Fuzz.h"
#include "MapBuilder.h"
#include "PCFErrors.h"
#include "PCFManifest.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace ExchangeFixture;

namespace {

// Entities naming systems: "fire" (defined in two files), "ghost" (in none,
// twice), a key in other capitals and, after the first NUL, one more name.
const QByteArray entities("{\n\"classname\" \"worldspawn\"\n}\n"
                          "{\n\"classname\" \"info_particle_system\"\n\"effect_name\" \"fire\"\n}\n"
                          "{\n\"Effect_Name\" \"smoke\"\r\n\"effect_name\" \"ghost\"\n}\n"
                          "{\n\"effect_name\" ghost\n}\n"
                          "\0{\n\"effect_name\" \"late\"\n}\n",
                          188);

// Places the entity lump at index 0 of an otherwise default map fixture, so each test changes only
// the entities a scan reads.
QByteArray mapWith(const QByteArray &entityLump)
{
    MapFixture map;
    map.lumps[0] = entityLump;
    return map.build();
}

// The QTemporaryDir member removes every file the constructor creates when the Scene goes out of
// scope.
struct Scene
{
    QTemporaryDir dir;
    QString folder;
    QString mapPath;

    Scene()
    {
        // This creates a directory whose name ends in .pcf, and the listing must skip it. The
        // listing also leaves out notes.txt and link.pcf, so particleFiles gives only a.pcf to
        // d.pcf.
        QDir(dir.path()).mkpath("particles/sub.pcf");
        QDir(dir.path()).mkpath("maps");
        folder = dir.filePath("particles");
        mapPath = dir.filePath("maps/test.bsp");
        // b.pcf is written before a.pcf, so the sorted order of the listing cannot come from
        // creation order. Both files define "fire", so both reach the manifest.
        writeDocument(folder + "/b.pcf", document(2, {"fire", "other"}));
        writeDocument(folder + "/a.pcf", document(1, {"fire"}));
        writeDocument(folder + "/c.pcf", document(3, {"smoke", "late"}));
        // Loading this text fails with ReadUnknownFormat, so d.pcf is never counted as loaded.
        writeFile(folder + "/d.pcf", "junk");
        writeFile(folder + "/notes.txt", "not a particle file");
        QFile::link(folder + "/a.pcf", folder + "/link.pcf");
        writeFile(mapPath, mapWith(entities));
    }
    QString manifest() const { return dir.filePath("maps/test_manifest.txt"); }
};

} // namespace

class TestPcfManifest : public QObject
{
    Q_OBJECT

private slots:
    void manifestPath_data();
    void manifestPath();
    void listing();
    void wholeRun();
    void unreadableParticleFiles_data();
    void unreadableParticleFiles();
    void nothingToManifest();
    void unreadableMapOrManifest();
    void damagedMaps();
};

void TestPcfManifest::manifestPath_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("manifest");
    // A ".bsp" suffix in any case is replaced. Any other suffix, or a bare "bsp" without the dot,
    // is kept and gets "_manifest.txt" appended.
    for (const QStringList &row : {QStringList{"/m/de_x.bsp", "/m/de_x_manifest.txt"},
                                   QStringList{"/m/de_x.BSP", "/m/de_x_manifest.txt"},
                                   QStringList{"/m/de_x.map", "/m/de_x.map_manifest.txt"},
                                   QStringList{"/m/bsp", "/m/bsp_manifest.txt"}})
        QTest::newRow(qPrintable(row[0])) << row[0] << row[1];
}

void TestPcfManifest::manifestPath()
{
    QFETCH(QString, map);
    QFETCH(QString, manifest);
    QCOMPARE(PCFManifest::manifestPath(map), manifest);
}

void TestPcfManifest::listing()
{
    Scene scene;
    QCOMPARE(PCFManifest::particleFiles(scene.folder),
             (QStringList{"a.pcf", "b.pcf", "c.pcf", "d.pcf"}));
    // By name with regard to case, the suffix in any case, no hidden file.
    for (const char *name : {"E.pcf", "upper.PCF", ".hidden.pcf"})
        QVERIFY(writeFile(scene.folder + '/' + name, "junk"));
    // Sorting is case-sensitive, so "E.pcf" precedes "a.pcf". "upper.PCF" is listed despite its
    // upper-case suffix, and ".hidden.pcf" is not.
    QCOMPARE(PCFManifest::particleFiles(scene.folder),
             (QStringList{"E.pcf", "a.pcf", "b.pcf", "c.pcf", "d.pcf", "upper.PCF"}));
    QVERIFY(PCFManifest::particleFiles(scene.dir.filePath("maps")).isEmpty());
    QVERIFY(PCFManifest::particleFiles(QString()).isEmpty());
}

void TestPcfManifest::wholeRun()
{
    Scene scene;
    // An older manifest is replaced.
    QVERIFY(writeFile(scene.manifest(), QByteArray(500, 'o')));
    RecordingSink sink;
    PCFManifest manifest(&sink);
    manifest.run(scene.mapPath, scene.folder, PCFManifest::particleFiles(scene.folder));

    // c.pcf loads but is unused. The map names "smoke" only under "Effect_Name", and "late" only
    // after the NUL.
    QCOMPARE(manifest.loadedFiles(), (QStringList{"a.pcf", "b.pcf", "c.pcf"}));
    QCOMPARE(manifest.usedFiles(), (QStringList{"a.pcf", "b.pcf"}));
    // Manifest paths join the folder's name with each used file in listing order. The older
    // 500-byte file is replaced whole.
    QCOMPARE(readFile(scene.manifest()), QByteArray("particles_manifest\n"
                                                    "{\n"
                                                    "\tfile\t\"particles/a.pcf\"\n"
                                                    "\tfile\t\"particles/b.pcf\"\n"
                                                    "}\n"));
    const QString bad = scene.folder + "/d.pcf";
    // The d.pcf error comes first because loading precedes the scan. "ghost" is reported once per
    // entity that names it, quoted or not.
    QCOMPARE(sink.messages,
             (QStringList{"\"" + bad + "\" : " + QString::fromLatin1(PCFError::ReadUnknownFormat),
                          "System \"ghost\" not found.", "System \"ghost\" not found.",
                          "Wrote \"" + scene.manifest() + "\""}));
    QCOMPARE(sink.errors, (QList<bool>{true, true, true, false}));
    QCOMPARE(sink.labels.mid(0, 4),
             (QStringList{"Loading \"" + scene.folder + "/a.pcf\"",
                          "Loading \"" + scene.folder + "/b.pcf\"",
                          "Loading \"" + scene.folder + "/c.pcf\"", "Loading \"" + bad + "\""}));
    QCOMPARE(sink.labels.last(), QStringLiteral("Scanning..."));
    // There is one range per phase: 0 to the 4 listed files while loading, then 0 to the lump's
    // byte count while scanning.
    QCOMPARE(sink.ranges, (QList<QPair<int, int>>{{0, 4}, {0, int(entities.size())}}));
    // Values step once per listed file, d.pcf included, so progress counts attempts rather than
    // successful loads.
    QCOMPARE(sink.values.mid(0, 4), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(sink.values.last(), int(entities.size()));
    // The scan positions grow and stop at the NUL.
    const QList<int> scan = sink.values.mid(4, sink.values.size() - 5);
    QVERIFY(!scan.isEmpty());
    QVERIFY(std::is_sorted(scan.begin(), scan.end()));
    // The last scan position is the NUL's index, which shows the scan stops there.
    QCOMPARE(scan.last(), int(entities.indexOf('\0')));
}

void TestPcfManifest::unreadableParticleFiles_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("beforeListing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe after listing") << true << false << "a named pipe, not a regular file";
    QTest::newRow("pipe when listed") << true << true << "a named pipe, not a regular file";
    QTest::newRow("link after listing") << false << false << "a symbolic link, not a regular file";
}

// A pipe or a link at a particle file's name is named with why and never
// waited on or followed; the other files still make the manifest.
void TestPcfManifest::unreadableParticleFiles()
{
    QFETCH(bool, pipe);
    QFETCH(bool, beforeListing);
    QFETCH(QString, reason);
    Scene scene;
    const QString b = scene.folder + "/b.pcf";
    // Replaces b.pcf with a named pipe or a link to a.pcf, and yields false if any step fails.
    const auto plant = [&] {
        return QFile::remove(b) && (pipe ? ::mkfifo(QFile::encodeName(b).constData(), 0644) == 0
                                         : QFile::link(scene.folder + "/a.pcf", b));
    };
    // With beforeListing the pipe already exists during listing, yet b.pcf is still listed, so run
    // itself must refuse it.
    QVERIFY(!beforeListing || plant());
    const QStringList names = PCFManifest::particleFiles(scene.folder);
    QCOMPARE(names, (QStringList{"a.pcf", "b.pcf", "c.pcf", "d.pcf"}));
    QVERIFY(beforeListing || plant());

    RecordingSink sink;
    PCFManifest manifest(&sink);
    manifest.run(scene.mapPath, scene.folder, names);
    // b.pcf is refused and d.pcf is junk, leaving a and c. The refusal is the first message
    // because b is listed before d.
    QCOMPARE(manifest.loadedFiles(), (QStringList{"a.pcf", "c.pcf"}));
    QCOMPARE(sink.messages.first(),
             "\"" + b + "\" : Read Error: Unable to open file (" + reason + ")");
    QCOMPARE(readFile(scene.manifest()),
             QByteArray("particles_manifest\n{\n\tfile\t\"particles/a.pcf\"\n}\n"));
}

void TestPcfManifest::nothingToManifest()
{
    Scene scene;
    const QByteArray older("older manifest");
    QVERIFY(writeFile(scene.manifest(), older));
    writeFile(scene.mapPath, mapWith("{\n\"effect_name\" \"ghost\"\n}\n"));
    RecordingSink sink;
    PCFManifest manifest(&sink);
    manifest.run(scene.mapPath, scene.folder, {"a.pcf"});
    QCOMPARE(sink.messages, (QStringList{"System \"ghost\" not found.", "No files to manifest."}));
    // With no file used there is nothing to write, so the older manifest is left untouched.
    QCOMPARE(readFile(scene.manifest()), older);

    // An empty entity lump names nothing either.
    writeFile(scene.mapPath, mapWith(QByteArray()));
    RecordingSink empty;
    PCFManifest again(&empty);
    again.run(scene.mapPath, scene.folder, {"a.pcf"});
    QCOMPARE(empty.messages, QStringList{"No files to manifest."});
}

void TestPcfManifest::unreadableMapOrManifest()
{
    Scene scene;
    // No file loads: the map is not even opened.
    RecordingSink none;
    PCFManifest noFiles(&none);
    // No file loads, so the only message is d.pcf's error and the missing map is never reported.
    noFiles.run(scene.dir.filePath("missing.bsp"), scene.folder, {"d.pcf"});
    QCOMPARE(none.messages.size(), 1);

    RecordingSink sink;
    PCFManifest missingMap(&sink);
    // a.pcf loads, so the map is opened. Its failure is the only message, and no manifest is
    // written.
    missingMap.run(scene.dir.filePath("missing.bsp"), scene.folder, {"a.pcf"});
    QCOMPARE(sink.messages, QStringList{"File Error: Unable to open"});
    QVERIFY(!QFile::exists(scene.dir.filePath("missing_manifest.txt")));

    // A folder where the manifest should go.
    QVERIFY(QDir(scene.dir.path()).mkpath("maps/test_manifest.txt"));
    RecordingSink blocked;
    PCFManifest manifest(&blocked);
    manifest.run(scene.mapPath, scene.folder, {"a.pcf"});
    QCOMPARE(blocked.messages.last(),
             "Unable to write \"" + scene.manifest() + "\" (Filename refers to a directory)");
    QCOMPARE(blocked.errors.last(), true);
}

void TestPcfManifest::damagedMaps()
{
    Scene scene;
    const QByteArray valid = mapWith(entities);
    PCFManifest manifest(nullptr);
    // load returns how many files loaded. Their systems stay loaded for every scan below, even
    // with a null sink.
    QCOMPARE(manifest.load(scene.folder, {"a.pcf", "b.pcf"}), 2);
    auto scan = [&](const QByteArray &bytes) {
        writeFile(scene.mapPath, bytes);
        manifest.scanMap(scene.mapPath);
    };
    // The test scans every truncation of a valid map and 300 byte flips with a fixed seed, and
    // passes when each call returns.
    Fuzz::truncations(valid, scan);
    Fuzz::byteFlips(valid, 300, 0x5ca9, scan);
    // Whatever the entity bytes, the scan ends.
    Fuzz::byteFlips(entities, 500, 0xe771,
                    [&](const QByteArray &bytes) { manifest.scanEntities(bytes); });
    QVERIFY(manifest.scanMap(scene.dir.filePath("missing.bsp")) == false);
}

QTEST_GUILESS_MAIN(TestPcfManifest)
#include "tst_pcfmanifest.moc"
