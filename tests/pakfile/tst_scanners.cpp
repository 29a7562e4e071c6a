#include "CDelegateBSP.h"
#include "CFilePCF.h"
#include "CPackageHierarchyNode.h"
#include "CScanFoundList.h"
#include "CScanRecord.h"
#include "ContentScan.h"
#include "DmxBuild.h"
#include "FailingNew.h"
#include "FileBytes.h"
#include "FileChangesWhileRead.h"
#include "GameFolder.h"
#include "MapBuilder.h"
#include "MaterialScanner.h"
#include "PCFErrors.h"
#include "ParticleScanner.h"
#include "PcfBuilder.h"
#include "PlantedNames.h"
#include "ScanDirectory.h"
#include "ScanPath.h"
#include "SoundScanner.h"

#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace MapFixtures;
namespace C = ContentScan;

namespace {

// An empty sound-character key matches no character.
const QStringList SoundCharacters = {"*", ")", "#", ""};

MaterialKeys materialKeys()
{
    MaterialKeys k;
    k.materialKeys = QStringList{"$bottommaterial", "$fallbackmaterial"};
    k.textureKeys = QStringList{"$basetexture", "$bumpmap"};
    k.textureExceptions = {QStringList{"_rt_Camera"}, QStringList()};
    return k;
}

// Each key kind, an exclusion in other capitals, suffixes already present, a
// mutual include, a sprite sibling, an unsafe value, an unreadable script and
// a key inside a nested block.
const QByteArray Wall = "\"LightmappedGeneric\"\r\n{\r\n"
                        "\t\"$basetexture\" \"brick/wall_diffuse.VTF\"\r\n"
                        "\t\"$basetexture\" \"_RT_camera\"\r\n"
                        "\t\"$bumpmap\" \"\\\\Brick\\\\\\\\wall_normal\\\\ \"\r\n"
                        "\t\"include\" \"materials/brick/base.vmt\"\r\n"
                        "\t\"$bottommaterial\" \"brick/wall_bottom.VMT\"\r\n"
                        "\t\"$fallbackmaterial\" \"effects/glow\"\r\n"
                        "\t\"$fallbackmaterial\" \"effects/spark\"\r\n"
                        "\t\"$bumpmap\" \"../../../etc/passwd\"\r\n"
                        "\t\"$bottommaterial\" \"Brick/Locked\"\r\n"
                        "\t\"Proxies\"\r\n\t{\r\n\t\t\"AnimatedTexture\"\r\n\t\t{\r\n"
                        "\t\t\t\"$basetexture\" \"brick/anim\"\r\n\t\t}\r\n\t}\r\n}\r\n";

// A particle file (binary 3, pcf 2) with one system and its material, its
// root as the engine's own editor writes it ("editorType" first).
QByteArray particleFile(const QByteArray &system, const QByteArray &material)
{
    PcfBuilder b(2);
    b.header();
    b.dictionary({"DmElement", "editorType", "particleSystemDefinitions",
                  "DmeParticleSystemDefinition", "material"});
    b.i32(2);
    b.element("DmElement", "root", 0);
    b.element("DmeParticleSystemDefinition", system, 1);
    b.i32(2).attribute("editorType", ATTRIBUTE_STRING).text("pet");
    b.attribute("particleSystemDefinitions", ATTRIBUTE_ELEMENT_ARRAY).i32(1).i32(1);
    b.i32(1);
    b.attribute("material", ATTRIBUTE_STRING).text(material);
    return b.data();
}

DMXElement *system(CFilePCF *document, const QString &name, const QString &material = {})
{
    DMXElement *s =
        DmxBuild::addSystem(document, DmxBuild::element("DmeParticleSystemDefinition", name));
    if (!material.isNull())
        DmxBuild::add(s, "material", ATTRIBUTE_STRING, new QString(material));
    return s;
}

void addChildren(DMXElement *parent, const QList<DMXElement *> &children)
{
    QList<DMXElement *> entries;
    for (DMXElement *child : children)
        entries.append(DmxBuild::childEntry(child));
    DmxBuild::addList(parent, "children", entries);
}

// The content scan's map, one entity per line of interest: a model twice in
// other capitals, a brush model, a key that is both a model and a sprite key,
// a sound, a key that is both a sound and a scene key, a scene key that is
// also a special key, a special template used twice, a particle system and an
// unsafe model. Also a packed script naming a texture that is packed too, four
// texture names (two ending in the script suffix, not added again) and two
// static props, one with bytes after its NUL. All three sources can be
// stored compressed, the game lump flagged.
QByteArray contentMap(bool compressed = false)
{
    MapFixture m;
    m.lumps[0] = "{\n\"classname\" \"worldspawn\"\n\"skyname\" \"sky_day\"\n"
                 "\"detailmaterial\" \"detail/detailsprites\"\n}\n"
                 "{\n\"model\" \"models/props/crate.mdl\"\n}\n"
                 "{\n\"model\" \"MODELS/Props/Crate.mdl\"\n}\n"
                 "{\n\"model\" \"*1\"\n}\n"
                 "{\n\"model\" \"materials/dual.vmt\"\n}\n"
                 "{\n\"message\" \"ambient\\\\wind.wav\"\n}\n"
                 "{\n\"both\" \"music/theme.mp3\"\n}\n"
                 "{\n\"scenefile\" \"scenes/intro.vcd\"\n}\n"
                 "{\n\"vscripts\" \"a.nut\"\n}\n{\n\"vscripts\" \"b.nut\"\n}\n"
                 "{\n\"effect_name\" \"fire_small\"\n}\n"
                 "{\n\"model\" \"../../etc/passwd.mdl\"\n}\n";
    m.lumps[43] = QByteArray("Brick/Wall01\0Big/Huge\0Rock/Cliff.vmt\0Rock/Moss.VMT\0", 51);
    m.gameLumps = {
        {Sprp, 0, 10,
         staticProps({QByteArray("models/Props/barrel.mdl\0junk", 28), "models/props/crate.mdl"})}};
    ZipFixture z;
    z.add("materials/packed.vmt", "\"$basetexture\" \"packed/tex\"\n");
    z.add("materials/packed/tex.vtf", "t");
    m.lumps[40] = z.build();
    if (compressed) {
        compressLump(m, 0);
        compressLump(m, 43);
        m.gameLumps[0] = {Sprp, 1, 10, MapFixtures::compressed(m.gameLumps[0].data, 260)};
    }
    return m.build();
}

C::Configuration contentConfiguration()
{
    C::Configuration c;
    c.studioKeys = QStringList{"model"};
    c.spriteKeys = QStringList{"Model"};
    c.soundKeys = QStringList{"message", "both"};
    c.sceneKeys = QStringList{"BOTH", "scenefile"};
    c.particleKeys = QStringList{"effect_name"};
    c.specialKeys = QStringList{"scenefile", "VScripts"};
    c.specialTemplates = QStringList{"never/*", "scripts/vscripts/*"};
    c.mapFiles = QStringList{"maps/*_extra.cfg", "MAPS/*_extra.cfg", "scripts/soundscapes_*.txt"};
    c.mapFileKinds = QStringList{"Other", "Other", "Soundscape"};
    c.materialKeys = materialKeys();
    c.soundCharacters = SoundCharacters;
    return c;
}

const QString ScriptReason = QStringLiteral(" (too large to be a script)");
const QString MapReason = QStringLiteral(" (larger than a map can hold)");

// Files in other capitals than the map names them; Huge.vmt is too large to
// be a script, dual.vmt is no model.
void fillContentGame(const GameFolder &game)
{
    game.write("materials/Brick/Wall01.vmt", "\"$basetexture\" \"brick/wall01\"\n");
    game.write("materials/Brick/Wall01.VTF", "vtf");
    game.write("materials/Big/Huge.vmt", QByteArray(), MaxScriptBytes + 1);
    game.write("materials/Rock/Cliff.vmt", "");
    game.write("materials/Rock/Moss.VMT", "");
    game.write("materials/Skybox/SKY_DAYup.vmt", "");
    game.write("materials/dual.vmt", "\"$basetexture\" \"dual\"\n");
    game.write("sound/Ambient/Wind.wav", "RIFF");
    // Sound characters are stripped, two of three at most.
    game.write("scripts/soundscapes_map.txt", "\"Weapon.Shot\"\r\n{\r\n\t\"rndwave\"\r\n\t{\r\n"
                                              "\t\t\"wave\" \"*)weapons/shot.wav\"\r\n"
                                              "\t\t\"Wave\" \"#*)ambient/three.wav\"\r\n"
                                              "\t\t\"wave\" \"*)\"\r\n"
                                              "\t\t\"wave\"\r\n"
                                              "\t\t\"wave\" \"weapons\\\\Shot.wav\"\r\n"
                                              "\t\t\"wave\" \"*../../etc/passwd\"\r\n"
                                              "\t}\r\n}\r\n");
    game.write("particles/Fire.pcf", particleFile("fire_small", "effects/flame.vmt"));
}

// What a scan of every phase finds in fillContentGame()'s folder, and logs.
QStringList mapFilesFound()
{
    return {"maps/map_extra.cfg", "MAPS/map_extra.cfg", "scripts/soundscapes_map.txt",
            "sound/weapons/shot.wav", "sound/)ambient/three.wav"};
}

QStringList everyPhaseFound()
{
    QStringList sky = {"materials/Skybox/SKY_DAYup.vmt"};
    for (const char *side : {"dn", "lf", "rt", "ft", "bk"})
        sky << QString("materials/skybox/sky_day%1.vmt").arg(side);
    const QStringList entities = {"materials/detail/detailsprites.vmt",
                                  "models/props/crate.mdl",
                                  "materials/dual.vmt",
                                  "sound/Ambient/Wind.wav",
                                  "sound/music/theme.mp3",
                                  "scenes/intro.vcd",
                                  "scripts/vscripts/a.nut",
                                  "scripts/vscripts/b.nut",
                                  "materials/effects/flame.vmt"};
    return QStringList{"materials/packed/tex.vtf",   "materials/Brick/Wall01.vmt",
                       "materials/Brick/Wall01.VTF", "materials/Big/Huge.vmt",
                       "materials/Rock/Cliff.vmt",   "materials/Rock/Moss.VMT"} +
           sky + entities + QStringList{"models/Props/barrel.mdl"} + mapFilesFound();
}

QStringList everyPhaseErrors()
{
    return {"Read Error: Unable to read \".../materials/Big/Huge.vmt\"" + ScriptReason,
            "Read Error: Unable to read \".../materials/dual.vmt\"",
            "Read Error: Refusing unsafe path \"../../etc/passwd.mdl\""};
}

// With `failing`, the scan's first allocation of that many bytes fails.
C::Result scanOf(const GameFolder &game, quint16 mask, std::size_t failing = 0)
{
    MapFile file(contentMap());
    CDelegateBSP map;
    if (!map.open(file.path(), true))
        return {};
    FailingNew::failNext(failing);
    return C::run(map, mask, game.base(), contentConfiguration());
}

// A pipe at `relative`, in place of any file there.
bool pipeAt(const GameFolder &game, const QString &relative)
{
    const QString path = game.base() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

const QString PipeReason = QStringLiteral(" (a named pipe, not a regular file)");
const QString ChangedReason = QStringLiteral(" (changed while it was read)");
const QString MemoryReason = QStringLiteral(" (not enough memory)");

} // namespace

class TestScanners : public QObject
{
    Q_OBJECT

private slots:
    void splitLinesTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("lf and crlf") << QByteArray("a\r\nb\n") << QList<QByteArray>{"a", "b", ""};
        QTest::newRow("lone cr stays") << QByteArray("a\rb") << QList<QByteArray>{"a\rb"};
        QTest::newRow("one cr eaten") << QByteArray("a\r\r\nb") << QList<QByteArray>{"a\r", "b"};
        QTest::newRow("after nul ignored")
            << QByteArray("a\nb\0c\nd", 7) << QList<QByteArray>{"a", "b"};
    }
    void splitLinesTable()
    {
        QFETCH(QByteArray, bytes);
        QTEST(splitLines(bytes)->lines.toList(), "lines");
    }

    // Separators collapse; a followable path stays below the game folder ("|"
    // separates too).
    void pathTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("collapsed");
        QTest::addColumn<bool>("followable");
        const auto add = [](const char *name, const char *path, const char *collapsed, bool ok) {
            QTest::newRow(name) << QString(path) << QString(collapsed) << ok;
        };
        add("each kind doubled", "a\\\\b||c//d", "a/b/c/d", false);
        add("mixed runs, ends, blanks", "/a\\|/ b |", "/a/ b /", false);
        add("dots inside names", "materials/a..b/.x.vmt", "materials/a..b/.x.vmt", true);
        add("parent behind bars", "materials/..|..|x.vmt", "materials/../../x.vmt", false);
        add("current", "./materials/a.vmt", "./materials/a.vmt", false);
        add("empty part", "materials/", "materials/", false);
        add("drive", "c:/windows/a.vmt", "c:/windows/a.vmt", false);
    }
    void pathTexts()
    {
        QFETCH(QString, path);
        QTEST(ScanPath::isFollowable(path), "followable");
        collapseSeparators(path);
        QTEST(path, "collapsed");
    }

    void materialScript()
    {
        GameFolder game;
        game.write("materials/Brick/Wall.vmt", Wall);
        game.write("materials/Brick/Base.vmt", "\"include\" \"materials/Brick/wall.vmt\"\n"
                                               "\"$basetexture\" \"brick/base\"\n");
        game.write("materials/Brick/Wall_Bottom.vmt", "\"$bumpmap\" \"brick/bottom_normal\"");
        game.write("materials/Brick/Wall_Diffuse.vtf", "VTF");
        game.write("materials/Effects/Glow.spr", "\"$basetexture\" \"effects/glow_sprite\"");
        game.write("materials/Effects/Spark.spr", "\"$basetexture\" \"effects/spark_sprite\"");
        game.write("materials/Brick/Locked.vmt", QByteArray(), MaxScriptBytes + 1);

        // As the content scan leaves it: the script itself and one material
        // already found, whose sprite sibling is then not looked for.
        CScanFoundList list;
        list.add("materials/brick/wall.vmt");
        list.add("materials/effects/spark.vmt");
        QStringList log;
        scanMaterialScript(*splitLines(Wall), list, materialKeys(), game.base(), &log);
        QCOMPARE(list.paths(),
                 (QStringList{"materials/brick/wall.vmt", "materials/effects/spark.vmt",
                              "materials/Brick/Wall_Diffuse.vtf", "materials/Brick/wall_normal.vtf",
                              "materials/Brick/Base.vmt", "materials/brick/base.vtf",
                              "materials/Brick/Wall_Bottom.vmt",
                              "materials/brick/bottom_normal.vtf", "materials/effects/glow.vmt",
                              "materials/Effects/Glow.spr", "materials/effects/glow_sprite.vtf",
                              "materials/Brick/Locked.vmt", "materials/brick/anim.vtf"}));
        QCOMPARE(log, (QStringList{
                          "Read Error: Refusing unsafe path \"materials/../../../etc/passwd.vtf\"",
                          "Read Error: Unable to read \".../materials/Brick/Locked.vmt\"" +
                              ScriptReason}));
        // Each folder is listed once however many names, in whatever capitals,
        // are looked up in it.
        QCOMPARE(list.listings().listingCount(), 4); // base, materials, Brick, Effects
    }

    void longChainStops()
    {
        // Each script includes the next: the scan stops at the nesting limit.
        GameFolder game;
        for (int i = 0; i < CScanFoundList::MaxNesting + 5; ++i)
            game.write(QString("materials/c%1.vmt").arg(i),
                       QString("\"include\" \"materials/c%1.vmt\"").arg(i + 1).toLatin1());
        CScanFoundList list;
        QStringList log;
        scanMaterialScript(*splitLines("\"include\" \"materials/c0.vmt\""), list, materialKeys(),
                           game.base(), &log);
        QCOMPARE(list.size(), CScanFoundList::MaxNesting + 1);
        QCOMPARE(log, QStringList{QString("Read Error: References nested too deeply at "
                                          "\"materials/c%1.vmt\"")
                                      .arg(CScanFoundList::MaxNesting)});
    }

    void particleSystems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("system and cyclic children")
            << "A" << QStringList{"materials/effects/a.vmt", "materials/effects/b.vmt"}
            << QStringList();
        QTest::newRow("every system")
            << ""
            << QStringList{"materials/effects/a.vmt", "materials/effects/b.vmt",
                           "materials/effects/d.vmt"}
            << QStringList{"Read Error: Unable to read \"...materials/effects/d.vmt\"" +
                           ScriptReason};
        QTest::newRow("unknown system") << "Z" << QStringList() << QStringList();
    }
    void particleSystems()
    {
        QFETCH(QString, name);
        // A names B and C, B names C (shared), C names A (a cycle); C's
        // material is not a string; D is no child of A.
        const std::unique_ptr<CFilePCF> document(newDmxRoot(2));
        DMXElement *a = system(document.get(), "A", "effects\\a.vmt");
        DMXElement *b = system(document.get(), "B", "/\\effects//b.vmt");
        DMXElement *c = system(document.get(), "C");
        system(document.get(), "D", "effects/d.vmt");
        DmxBuild::addFloat(c, "material", 1);
        addChildren(a, {b, c});
        addChildren(b, {c});
        addChildren(c, {a});

        GameFolder game;
        game.write("materials/effects/d.vmt", QByteArray(), MaxScriptBytes + 1);
        CScanFoundList list;
        QStringList log;
        scanParticleSystems(*document, list, materialKeys(), game.base(), name, &log);
        QTEST(list.paths(), "found");
        QTEST(log, "errors");
    }

    void manifest()
    {
        GameFolder game;
        game.write("particles/Fire.pcf", particleFile("fire", "effects/Flame.vmt"));
        game.write("particles/junk.pcf", "not a particle file");
        game.write("materials/Effects/flame.vmt", "\"$basetexture\" \"effects/flame\"");
        game.write("maps/test_manifest.txt", "particles_manifest\n{\n"
                                             "\t\"file\" \"!particles/fire.pcf\"\n"
                                             "\t\"file\" \"particles/FIRE.pcf\"\n"
                                             "\t\"file\" \"particles/missing.pcf\"\n"
                                             "\t\"file\" \"particles/junk.pcf\"\n"
                                             "\t\"file\" \"particles/Pipe.pcf\"\n"
                                             "\t\"file\" \"particles/Huge.pcf\"\n"
                                             "\t\"file\" \"!\"\n"
                                             "\t\"file\" \"../outside.pcf\"\n"
                                             "}\n");
        QVERIFY(pipeAt(game, "particles/Pipe.pcf"));
        if (!writeSparseFile(game.base() + "particles/Huge.pcf", HugeFileBytes))
            QSKIP("The file system refuses a sparse file of a terabyte");
        CScanFoundList found;
        QStringList log;
        QVERIFY(scanParticleManifestFile(game.base() + "maps/test_manifest.txt", found,
                                         materialKeys(), game.base(), &log));
        QCOMPARE(found.paths(), (QStringList{"particles/Fire.pcf", "materials/Effects/flame.vmt",
                                             "materials/effects/flame.vtf"}));
        QCOMPARE(log,
                 (QStringList{PCFError::ReadUnknownFormat,
                              "Read Error: Unable to read \".../particles/Pipe.pcf\"" + PipeReason,
                              "Read Error: Unable to read \".../particles/Huge.pcf\"" + MapReason,
                              "Read Error: Refusing unsafe path \"../outside.pcf\""}));
    }

    void contentScan_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("errors");
        const QStringList mapFiles = mapFilesFound();
        QTest::newRow("every phase")
            << int(C::DefaultMask) << everyPhaseFound() << everyPhaseErrors();
        QTest::newRow("mask 0") << 0 << QStringList() << QStringList();
        QTest::newRow("special files alone")
            << int(C::SpecialFiles) << QStringList() << QStringList();
        QTest::newRow("map files alone") << int(C::MapSpecificFiles) << mapFiles << QStringList();
        // A compressed source gives no names, only a line that says why.
        const QString notRead =
            "Read Error: %1 of \"map.bsp\" is compressed (LZMA) and cannot be scanned";
        QTest::newRow("compressed sources")
            << int(C::DefaultMask) << QStringList{"materials/packed/tex.vtf"} + mapFiles
            << QStringList{notRead.arg("Lump 43 (TexdataStringData)"),
                           notRead.arg("Lump 0 (Entities)"), notRead.arg("Game lump \"sprp\"")};
    }
    void contentScan()
    {
        QFETCH(int, mask);
        GameFolder game;
        fillContentGame(game);
        MapFile file(contentMap(QTest::currentDataTag() == QByteArray("compressed sources")));
        CDelegateBSP map;
        QVERIFY(map.open(file.path(), true));
        const C::Result result = C::run(map, quint16(mask), game.base(), contentConfiguration());
        QTEST(result.found.paths(), "found");
        QTEST(result.errors, "errors");

        // A row is packed only for a pakfile file, never a lump, and has a
        // size only below a game folder.
        QVERIFY(C::row(map, "materials/packed/tex.vtf", game.base()).packed);
        QVERIFY(!C::row(map, map.node(0)->path(true), game.base()).packed);
        QCOMPARE(C::row(map, "sound/Ambient/Wind.wav", game.base()).size, qint64(4));
        // Nor from the working folder or the root, where this path exists too.
        const QString wind =
            QDir::current().relativeFilePath(game.base() + "sound/Ambient/Wind.wav");
        QCOMPARE(C::row(map, wind, QString()).size, qint64(-1));
    }

    // A pipe at a file the scan reads is named with why, never waited on; a
    // file larger than any of its kind (a sparse terabyte) is named with why,
    // never read; a script that changes at every read is named with why, never
    // scanned as what it never held; so is a file memory runs out for. The
    // scan goes on and finds all else.
    void unreadFilesAreNamed_data()
    {
        QTest::addColumn<QString>("file");
        // What is at the file's name: a pipe, a huge file, a changing one; or
        // "no memory" where memory runs out while it is read.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lost");
        // Where the file's line goes among everyPhaseErrors().
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("error");
        const QString error = "Read Error: Unable to read \".../%1\"";
        const auto add = [&error](const char *name, const QString &file, const QStringList &lost,
                                  int at, const QString &reason = PipeReason) {
            const char *kind = reason == PipeReason      ? "pipe"
                               : reason == ChangedReason ? "changing"
                               : reason == MemoryReason  ? "no memory"
                                                         : "huge";
            QTest::newRow(name) << file << kind << lost << at << error.arg(file) + reason;
        };
        const QStringList sounds = {"sound/weapons/shot.wav", "sound/)ambient/three.wav"};
        // The particle files are read before anything else.
        add("particle file", "particles/Fire.pcf", {"materials/effects/flame.vmt"}, 0);
        add("material script", "materials/Brick/Wall01.vmt", {"materials/Brick/Wall01.VTF"}, 0);
        add("model", "models/Props/barrel.mdl", {}, 3);
        add("sound script", "scripts/soundscapes_map.txt", sounds, 3);
        add("huge particle file", "particles/Fire.pcf", {"materials/effects/flame.vmt"}, 0,
            MapReason);
        add("huge material script", "materials/Brick/Wall01.vmt", {"materials/Brick/Wall01.VTF"}, 0,
            ScriptReason);
        add("huge model", "models/Props/barrel.mdl", {}, 3, MapReason);
        add("huge sound script", "scripts/soundscapes_map.txt", sounds, 3, ScriptReason);
        add("changing material script", "materials/Brick/Wall01.vmt",
            {"materials/Brick/Wall01.VTF"}, 0, ChangedReason);
        add("changing sound script", "scripts/soundscapes_map.txt", sounds, 3, ChangedReason);
        add("particle file without memory", "particles/Fire.pcf", {"materials/effects/flame.vmt"},
            0, MemoryReason);
        // A particle system's material is logged without the "/".
        QTest::newRow("particle material")
            << "materials/effects/flame.vmt"
            << "pipe" << QStringList() << 2
            << "Read Error: Unable to read \"...materials/effects/flame.vmt\"" + PipeReason;
    }
    void unreadFilesAreNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QStringList, lost);
        QFETCH(int, at);
        QFETCH(QString, error);
        GameFolder game;
        fillContentGame(game);
        if (kind == "pipe")
            QVERIFY(pipeAt(game, file));
        else if (kind == "huge" && !writeSparseFile(game.base() + file, HugeFileBytes))
            QSKIP("The file system refuses a sparse file of a terabyte");
        const FileChangesWhileRead changing(game.base() + file, -1, "\n",
                                            kind == "changing" ? -1 : 0);
        // The scan's first allocation of a particle document's size is the
        // document for the particle file.
        const C::Result result =
            scanOf(game, C::DefaultMask, kind == "no memory" ? sizeof(CFilePCF) : 0);
        QVERIFY(!FailingNew::callOff());
        QStringList found = everyPhaseFound();
        for (const QString &path : lost)
            found.removeOne(path);
        QStringList errors = everyPhaseErrors();
        errors.insert(at, error);
        QCOMPARE(result.found.paths(), found);
        QCOMPARE(result.errors, errors);
    }

    // Particle files are read by name without regard to case (the suffix in
    // any case), hidden ones not at all: the first to define a system names
    // its material first.
    void particleFileOrder()
    {
        GameFolder game;
        for (const char *name : {"B.pcf", "a.pcf", "c.PCF", ".hidden.pcf"}) {
            const QByteArray material = "effects/" + QByteArray(name).left(1) + ".vmt";
            game.write(QString("particles/") + name, particleFile("fire_small", material));
        }
        QCOMPARE(scanOf(game, C::Particles).found.paths(),
                 (QStringList{"materials/effects/a.vmt", "materials/effects/B.vmt",
                              "materials/effects/c.vmt"}));
    }

    // The content scan takes the links among the particle files; another
    // user's only where that user may read the file it leads to.
    void particleLinks_data()
    {
        QTest::addColumn<bool>("theirs");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("read");
        QTest::newRow("own link to a private file") << false << "private/fire.pcf" << true;
        QTest::newRow("their link to a private file") << true << "private/fire.pcf" << false;
        QTest::newRow("their link to a public file") << true << "public/fire.pcf" << true;
    }
    void particleLinks()
    {
        QFETCH(bool, theirs);
        QFETCH(QString, target);
        QFETCH(bool, read);
        if (::geteuid() != 0)
            QSKIP("Needs a link of another user: run as root");
        GameFolder game;
        const QByteArray fire = particleFile("fire_small", "effects/flame.vmt");
        // Others may pass the game folder, as a home folder, but not the
        // private one (its file is readable, the folder closed).
        QVERIFY(::chmod(QFile::encodeName(game.dir.path()), 0711) == 0);
        game.write("public/fire.pcf", fire);
        game.write("private/fire.pcf", fire);
        QVERIFY(::chmod(QFile::encodeName(game.base() + "private"), 0700) == 0);
        QVERIFY(QDir().mkpath(game.base() + "particles"));
        QVERIFY(
            PlantedNames::link(game.base() + target, game.base() + "particles/Fire.pcf", theirs));

        const C::Result result = scanOf(game, C::Particles);
        QCOMPARE(result.found.paths(),
                 read ? QStringList{"materials/effects/flame.vmt"} : QStringList());
        QCOMPARE(result.errors,
                 read ? QStringList()
                      : QStringList{"Read Error: Unable to read \".../particles/Fire.pcf\" "
                                    "(reached through another user's link, to a file that user "
                                    "may not read)"});
    }

    void gameFolderTexts_data()
    {
        QTest::addColumn<QByteArray>("vproject");
        QTest::addColumn<QString>("field");
        QTest::newRow("windows") << QByteArray("c:\\Games\\\\HL2\\hl2\\") << "C:/Games/HL2/hl2";
        QTest::newRow("unset") << QByteArray() << "";
        QTest::newRow("posix") << QByteArray(" /home/u/game/ ") << "/home/u/game";
        QTest::newRow("network") << QByteArray("\\\\server\\share\\game") << "//server/share/game";
    }
    void gameFolderTexts()
    {
        QFETCH(QByteArray, vproject);
        const QString field = ScanDirectory::fromProject(vproject);
        QTEST(field, "field");
        QCOMPARE(ScanDirectory::base(field), field.isEmpty() ? field : field + '/');
        qputenv("VPROJECT", vproject);
        if (vproject.isNull())
            qunsetenv("VPROJECT");
        QTEST(ScanDirectory::fromEnvironment(), "field");
    }
};

QTEST_GUILESS_MAIN(TestScanners)
#include "tst_scanners.moc"
