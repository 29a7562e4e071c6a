#include "AccessListSave.h"
#include "ByteBuilder.h"
#include "CDelegateBSP.h"
#include "CPackageHierarchyNode.h"
#include "ChildRun.h"
#include "DurableFile.h"
#include "FileChangesWhileRead.h"
#include "FlushSyncronizer.h"
#include "FolderHandle.h"
#include "Fuzz.h"
#include "LinkRule.h"
#include "ListGivingFails.h"
#include "MapBuilder.h"
#include "NoProc.h"
#include "OpenWatch.h"
#include "OwnedSave.h"
#include "PackageErrors.h"
#include "PlantedNames.h"
#include "ReferencedFile.h"
#include "WarningCapture.h"
#include "functions.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace E = PackageErrors;
using namespace MapFixtures;
using Step = CDelegateBSP::FlushStep;

Q_DECLARE_METATYPE(CDelegateBSP::FlushStep)

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The temporary files of saves left in the folder of `map`.
QStringList temporaries(const QString &map)
{
    return QDir(QFileInfo(map).path())
        .entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::System | QDir::Hidden);
}

// The lump table of a written map, read straight from its bytes.
struct MapView
{
    explicit MapView(const QByteArray &data, bool recordsB = false)
        : bytes(data)
        , layoutB(recordsB)
    {}
    qint32 at(int offset) const { return littleEndianAt<qint32>(bytes, offset); }
    qint32 version() const { return at(4); }
    qint32 field(int lump, int column) const { return at(8 + 16 * lump + 4 * column); }
    qint32 offset(int lump) const { return field(lump, layoutB ? 1 : 0); }
    qint32 length(int lump) const { return field(lump, layoutB ? 2 : 1); }
    qint32 lumpVersion(int lump) const { return field(lump, layoutB ? 0 : 2); }
    QByteArray fourCC(int lump) const { return bytes.mid(8 + 16 * lump + 12, 4); }
    QByteArray lump(int lump) const { return bytes.mid(offset(lump), length(lump)); }

    QByteArray bytes;
    bool layoutB;
};

// Game-lump directory of lump 35 with every offset moved by delta.
QByteArray shiftedGameLumps(const QByteArray &lump35, qint32 delta)
{
    QByteArray out = lump35;
    const qint32 count = littleEndianAt<qint32>(out, 0);
    for (int i = 0; i < count; ++i) {
        char *offset = out.data() + 4 + 16 * i + 8;
        qToLittleEndian<qint32>(qFromLittleEndian<qint32>(offset) + delta, offset);
    }
    return out;
}

// The typical map with pakfile names as a flush writes them and real CRCs,
// so that its pakfile is exactly what a flush of it must give back.
MapFixture canonicalMap(int version, bool layoutB, ZipFixture *zipOut = nullptr)
{
    MapFixture m = typicalMap();
    m.version = version;
    m.layoutB = layoutB;
    ZipFixture z;
    z.add("materials/a.vmt", "alpha").crc = 0xd0e0396a;
    z.add("materials/Sub/b.vtf", QByteArray(100, 'b')).crc = 0x250162db;
    z.add("readme.txt", "r").crc = 0x6c09ff9d;
    z.archiveComment = "made by hand";
    m.lumps[40] = z.build();
    // Lumps out of number order, the pakfile in the middle, so that the
    // rewrite must follow the old offsets.
    m.order = {3, 40, 0, 35, 1, 43, 53, 2};
    for (int i = 4; i < 64; ++i) {
        if (!m.order.contains(i))
            m.order.append(i);
    }
    if (zipOut)
        *zipOut = z;
    return m;
}

// A map delegate whose flush asks `fault` before each step: true fails it.
class FaultyMap : public CDelegateBSP
{
public:
    std::function<bool(Step, int)> fault;
    void failAt(Step step, int item)
    {
        fault = [step, item](Step s, int i) { return s == step && i == item; };
    }

protected:
    bool flushFault(Step s, int i) const override { return fault && fault(s, i); }
};

// The state of a delegate's pending edits, to show that a failed flush left
// them alone.
QStringList editState(CDelegateBSP &d)
{
    QStringList state;
    for (int i = 0; i < d.nodeCount(); ++i) {
        const CPackageHierarchyNode *n = d.node(i);
        if (!n) {
            state << QStringLiteral("%1 -").arg(i);
            continue;
        }
        state << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(i)
                     .arg(n->path(true))
                     .arg(n->pendingData ? QString::fromLatin1(n->pendingData->toHex()) : "none")
                     .arg(n->deleted)
                     .arg(n->entryIndex);
    }
    return state;
}

// Flushes, expecting it to fail with `message` alone, told as an error.
void expectFailedFlush(CDelegateBSP &d, const QString &message)
{
    FlushSyncronizer s;
    QVERIFY(!d.flush(&s));
    QCOMPARE(d.lastError(), message);
    QVERIFY(s.isFailed() && !s.isFinished());
    QCOMPARE(s.messages().size(), 1);
    QCOMPARE(s.messages().last().text, message);
    QVERIFY(s.messages().last().isError);
}

// python3's zipfile verdict on an archive: every entry and testzip's answer.
QJsonObject pythonZip(const QString &archive)
{
    static const char script[] =
        "import json, sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(json.dumps({'bad': z.testzip(), 'comment': z.comment.decode('latin-1'),\n"
        "  'entries': [[i.filename, i.flag_bits, i.compress_type, i.create_version,\n"
        "               i.extract_version, list(i.date_time), i.file_size,\n"
        "               z.read(i).decode('latin-1')] for i in z.infolist()]}))\n";
    QProcess p;
    p.start("python3", {"-c", script, archive});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QJsonObject{{"error", QString::fromLocal8Bit(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool unzipAccepts(const QString &archive, QString *output)
{
    QProcess p;
    p.start("unzip", {"-t", archive});
    const bool ok = p.waitForFinished(30000) && p.exitCode() == 0;
    *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return ok;
}

// Builds a zip with the zip tool from the given files; empty when it fails.
QByteArray zipTool(const QString &dir, const QStringList &options,
                   const QList<QPair<QString, QByteArray>> &files, bool piped)
{
    QStringList names;
    for (const auto &f : files) {
        QDir(dir).mkpath(QFileInfo(dir + "/" + f.first).path());
        writeFile(dir + "/" + f.first, f.second);
        names << f.first;
    }
    QProcess p;
    p.setWorkingDirectory(dir);
    const QString target = dir + "/tool.zip";
    QFile::remove(target);
    // A pipe makes zip write data descriptors.
    p.start("zip", options + QStringList{piped ? QString("-") : target} + names);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray();
    return piped ? p.readAllStandardOutput() : readFile(target);
}

// Every record of a zip as (name, stored bytes), read by the zip format
// alone, in central directory order.
QList<QPair<QByteArray, QByteArray>> zipListing(const QByteArray &zip)
{
    QList<QPair<QByteArray, QByteArray>> records;
    const int end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return records;
    auto u16 = [&](int at) { return int(littleEndianAt<quint16>(zip, at)); };
    auto u32 = [&](int at) { return int(littleEndianAt<quint32>(zip, at)); };
    int at = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        const int nameLength = u16(at + 28);
        const int local = u32(at + 42);
        const int data = local + 30 + u16(local + 26) + u16(local + 28);
        records.append({zip.mid(at + 46, nameLength), zip.mid(data, u32(at + 20))});
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return records;
}

// A pakfile as another tool makes it: `zip -0 -r` (folder records included)
// or python3's zipfile (folder records, names differing in case, folders
// included, beside a file of the folder, a deflated file). Empty when the
// tool is missing.
QByteArray toolArchive(const QString &tool, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    if (tool == "zip") {
        QDir(dir).mkpath("materials/sub");
        writeFile(dir + "/materials/a.vmt", "shader");
        writeFile(dir + "/materials/sub/b.vtf", QByteArray(300, 'v'));
        writeFile(dir + "/top.txt", "top");
        p.start("zip", {"-0", "-r", "-q", "out.zip", "materials", "top.txt"});
    } else {
        static const char script[] =
            "import zipfile\n"
            "with zipfile.ZipFile('out.zip', 'w') as z:\n"
            "    z.writestr('maps/', b'')\n"
            "    z.writestr('maps/x.txt', b'first')\n"
            "    z.writestr('maps/y.txt', b'beside')\n"
            "    z.writestr('Maps/X.TXT', b'second')\n"
            "    z.writestr('docs/long.txt', b'words ' * 200, zipfile.ZIP_DEFLATED)\n"
            "    z.writestr('top.txt', b'top')\n";
        p.start("python3", {"-c", script});
    }
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return readFile(dir + "/out.zip");
}

// A file added by reference in another user's folder (or the saver's own):
// what stands at its name when it is added, and what is put there later.
enum ReferenceChange
{
    OthersLinkAfter,    // their file, then their link to root's private file
    SecondNameAfter,    // their file, then a second name of root's private file
    OthersLinkBefore,   // their link to root's private file from the start
    OwnSavedAnew,       // root's own file, then a new one renamed over it
    OwnLink,            // root's own link to its own file, saved anew
    TheirsSavedAnew,    // their file, saved anew by them
    OthersLinkToTheirs, // their link to their own file, saved anew by them
    OthersLinkToPublic, // their link to a file everyone may read
    // Their link to that public file by way of root's private folder:
    ThroughPrivateFolder,  // through a folder it holds and back up ("..")
    ThroughPrivateMissing, // through a name it does not hold and back up
    ThroughPrivateLink,    // through root's private link to it
    OthersLinkToPipe,      // their link to a pipe of root's: refused unopened
    OthersLinkShared,      // their link to that public file, in a folder like /tmp
    // Their link from the start to root's file in a folder they may pass,
    // which the system judges by more than its mode bits:
    EntryDenies,  // 644, its list giving them nothing
    GroupDenies,  // 0604, its group theirs
    FolderDenies, // 644, its folder's list giving them nothing
    MaskCuts,     // their entry may read, the list's mask nothing
    EntryGrants,  // 640, their entry may read
    // Root's own file in a folder of root's that others may write, then:
    TeammatesSave,     // a save of a teammate's who may write the folder
    TeammatesHardLink, // a teammate's second name of root's private file
    StrangersSave,     // a file of a user the system does not know
};

// Makes `path` (in a folder of its own, which others may pass) root's file
// holding "listed" that the row's access list or mode judges.
bool listedFile(int change, const QString &path)
{
    using AccessListSave::fromText;
    const QString folder = QFileInfo(path).path();
    const QByteArray name = QFile::encodeName(path), folderName = QFile::encodeName(folder);
    const QByteArray list =
        change == EntryDenies ? fromText("user::rw-,user:65534:---,group::r--,mask::r--,other::r--")
        : change == MaskCuts  ? fromText("user::rw-,user:65534:r--,group::r--,mask::---,other::---")
        : change == EntryGrants
            ? fromText("user::rw-,user:65534:r--,group::r--,mask::r--,other::---")
            : QByteArray();
    const QByteArray folderList =
        change == FolderDenies
            ? fromText("user::rwx,user:65534:---,group::r-x,mask::r-x,other::r-x")
            : QByteArray();
    QFile out(path);
    return QDir().mkpath(folder) && ::chmod(folderName.constData(), 0755) == 0 &&
           out.open(QIODevice::WriteOnly) && out.write("listed") == 6 && (out.close(), true) &&
           ::chown(name.constData(), 0, change == GroupDenies ? PlantedNames::Nobody : 0) == 0 &&
           ::chmod(name.constData(), change == GroupDenies ? 0604 : 0644) == 0 &&
           AccessListSave::takesLists(path) &&
           (list.isEmpty() || ::setxattr(name.constData(), AccessListSave::Attribute,
                                         list.constData(), size_t(list.size()), 0) == 0) &&
           (folderList.isEmpty() ||
            ::setxattr(folderName.constData(), AccessListSave::Attribute, folderList.constData(),
                       size_t(folderList.size()), 0) == 0);
}

// Opens the map, adds a file and saves it.
bool saveWithAFile(const QString &path)
{
    CDelegateBSP d;
    return d.open(path, false) && d.addFile(QByteArray("x"), false, "x.txt") && d.flush(nullptr);
}

} // namespace

class TestBspFlush : public QObject
{
    Q_OBJECT

private slots:
    void noOpFlushKeepsEveryLump_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("layoutB");
        QTest::newRow("19") << 19 << false;
        QTest::newRow("20") << 20 << false;
        QTest::newRow("21 layout B") << 21 << true;
        QTest::newRow("21 layout A") << 21 << false;
    }

    void noOpFlushKeepsEveryLump()
    {
        QFETCH(int, version);
        QFETCH(bool, layoutB);
        ZipFixture z;
        MapFixture m = canonicalMap(version, layoutB, &z);
        const QByteArray original = m.build();
        MapFile file(original);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), true));
        const int internal = d.version();

        FlushSyncronizer s;
        QSignalSpy totals(&s, &FlushSyncronizer::totalChanged);
        QVERIFY2(d.flush(&s), qPrintable(d.lastError()));
        QCOMPARE(totals.size(), 1);
        QCOMPARE(s.total(), 64 + 2 * 3);
        QCOMPARE(s.itemsProcessed(), 64 + 2 * 3);
        QVERIFY(s.isFinished() && !s.isFailed());
        QVERIFY(s.messages().isEmpty());

        QCOMPARE(readFile(file.path() + ".backup"), original);
        QVERIFY(temporaries(file.path()).isEmpty());
        const MapView out(readFile(file.path()), layoutB);
        const MapView in(original, layoutB);
        QCOMPARE(out.version(), version);
        QCOMPARE(out.at(0), 0x50534256);
        QCOMPARE(out.at(1032), m.revision);

        // Packed from the header on, in old file order, the pakfile last.
        qint32 at = 1036;
        for (int lump : std::as_const(m.order)) {
            if (lump == 40)
                continue;
            QCOMPARE(out.offset(lump), at);
            at += out.length(lump);
            QCOMPARE(out.lumpVersion(lump), in.lumpVersion(lump));
            QCOMPARE(out.fourCC(lump), in.fourCC(lump));
            if (lump != 35)
                QCOMPARE(out.lump(lump), m.lumps[lump]);
        }
        QCOMPARE(out.lump(35), shiftedGameLumps(m.lumps[35], out.offset(35) - in.offset(35)));
        QCOMPARE(out.offset(40), at);
        QCOMPARE(out.offset(40) + out.length(40), out.bytes.size());
        // Names as written, real CRCs, nothing else: exactly the fixture.
        QCOMPARE(out.lump(40), z.build());

        // The delegate goes on with the new file, read-write.
        QVERIFY(d.isOpen() && !d.isReadOnly());
        QCOMPARE(d.version(), internal);
        QCOMPARE(d.lumpInfo(40, 1), out.offset(40));
        QCOMPARE(d.gameLumps().size(), 3);
        QCOMPARE(d.gameLumps()[2].data, QByteArray(8, 'd'));
        std::unique_ptr<QByteArray> b(d.readStored(d.findFile("materials/sub/b.vtf")));
        QVERIFY(b);
        QCOMPARE(*b, QByteArray(100, 'b'));

        // A second flush of the result gives it back byte for byte, empty
        // lumps that share an offset with the next lump included.
        QVERIFY(d.flush(nullptr));
        QCOMPARE(readFile(file.path()), out.bytes);
        QCOMPARE(readFile(file.path() + ".backup"), out.bytes);
    }

    void editsLandWithTheirNamesAndBytes()
    {
        QTemporaryDir dir;
        const QString local = dir.filePath("local.bin");
        writeFile(local, "before");
        MapFixture m = typicalMap();
        MapFile file(m.build());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));

        QVERIFY(d.setData(QByteArray("HDRHDR"), false, d.node(53)));
        QVERIFY(d.remove(d.node(1)));
        // No game lumps, then bytes the directory does not account for.
        const QByteArray gameLumps("\0\0\0\0pending", 11);
        QVERIFY(d.setData(gameLumps, false, d.node(35)));
        QVERIFY(d.setData(QByteArray("new readme"), false, d.findFile("readme.txt")));
        QVERIFY(d.remove("materials/a.vmt"));
        CPackageHierarchyNode *added = d.addFile(QByteArray("hello"), false, "added/new.txt");
        QVERIFY(added);
        CPackageHierarchyNode *ref = d.addFile(local.toLocal8Bit() + '\0', true, "added/ref.bin");
        QVERIFY(ref);
        // Referenced files are read when the flush runs.
        writeFile(local, "after, and longer");
        // An in-memory file removed again leaves an empty slot behind.
        QVERIFY(!d.remove(d.addFile(QByteArray("gone"), false, "added/gone.txt")));

        FlushSyncronizer s;
        QVERIFY2(d.flush(&s), qPrintable(d.lastError()));
        QCOMPARE(s.total(), 64 + 2 * 4);
        QCOMPARE(s.itemsProcessed(), 64 + 2 * 4);

        const MapView out(readFile(file.path()));
        QCOMPARE(out.lump(53), QByteArray("HDRHDR"));
        QCOMPARE(out.lump(35), gameLumps);
        // A deleted lump ends empty where its turn came.
        QCOMPARE(out.length(1), 0);
        QCOMPARE(out.offset(1), out.offset(0) + out.length(0));
        QCOMPARE(out.offset(2), out.offset(1));

        // The delegate's tree follows the archive: indexes close up behind
        // the deleted file, pending data is now stored data.
        QVERIFY(!d.findNode("materials/a.vmt"));
        QCOMPARE(d.nodeCount(), 64 + 4);
        QCOMPARE(d.findFile("materials/sub/b.vtf")->entryIndex, 64);
        QCOMPARE(d.findFile("readme.txt")->entryIndex, 65);
        QCOMPARE(added->entryIndex, 66);
        QCOMPARE(ref->entryIndex, 67);
        QVERIFY(!added->pendingData && !ref->pendingData && !added->modified);
        QCOMPARE(d.size(67), 17);
        // Lump nodes keep what they had.
        QVERIFY(d.node(53)->pendingData);
        QVERIFY(d.node(1)->deleted);

        // A fresh look at the new file.
        CDelegateBSP fresh;
        QVERIFY2(fresh.open(file.path(), true), qPrintable(fresh.lastError()));
        QCOMPARE(fresh.pakfileEntries().size(), 4);
        const QStringList expected{"materials/Sub/b.vtf", "readme.txt", "added/new.txt",
                                   "added/ref.bin"};
        const QList<QByteArray> bytes{QByteArray(100, 'b'), "new readme", "hello",
                                      "after, and longer"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fresh.node(64 + i)->path(true), expected[i]);
            std::unique_ptr<QByteArray> data(fresh.readStored(64 + i));
            QVERIFY(data);
            QCOMPARE(*data, bytes[i]);
        }
        const CZipCentralDirectoryHeader &fresh3 = fresh.pakfileEntries()[2]->central;
        QCOMPARE(fresh3.versionNeeded, quint16(10));
        QCOMPARE(fresh3.versionMadeBy, quint16(20));
        QCOMPARE(fresh3.time, quint16(0));
        QCOMPARE(fresh3.date, quint16(0));
        QCOMPARE(fresh3.crc32, 0x3610a686u);
        QCOMPARE(fresh.pakfileEntries()[1]->local.crc32, 0x658f1e1bu);
        QCOMPARE(fresh.zipComment(), QByteArray("made by hand"));

        // Lumps still pending are written again, with the same bytes.
        QVERIFY(d.flush(nullptr));
        QCOMPARE(MapView(readFile(file.path())).lump(53), QByteArray("HDRHDR"));
    }

    void emptyPakfileGetsItsEndRecord()
    {
        // No pakfile at all.
        MapFixture plain;
        plain.lumps[1] = QByteArray(64, 'x');
        MapFile first(plain.build());
        CDelegateBSP d;
        QVERIFY(d.open(first.path(), false));
        FlushSyncronizer s;
        QVERIFY(d.flush(&s));
        QCOMPARE(s.itemsProcessed(), 64);
        ZipFixture none;
        QCOMPARE(MapView(readFile(first.path())).lump(40), none.build());
        QCOMPARE(none.build().size(), 22);

        // Every file deleted: the comment stays.
        MapFile second(typicalMap().build());
        QVERIFY(d.open(second.path(), false));
        for (int i = 64; i < 67; ++i)
            QVERIFY(d.remove(d.node(i)));
        QVERIFY(d.flush(nullptr));
        none.archiveComment = "made by hand";
        QCOMPARE(MapView(readFile(second.path())).lump(40), none.build());
        QCOMPARE(d.nodeCount(), 64);
        QCOMPARE(d.root()->fileCount(), 64);
    }

    void wholePakfileLumpIsWritten()
    {
        MapFile file(typicalMap().build());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        ZipFixture other;
        other.add("other/one.txt", "1");
        other.add("two.txt", "22");
        const QByteArray archive = other.build();
        QVERIFY(d.setData(archive, false, d.node(40)));
        FlushSyncronizer s;
        QVERIFY2(d.flush(&s), qPrintable(d.lastError()));
        QCOMPARE(s.total(), 64);
        QCOMPARE(s.itemsProcessed(), 64);
        const MapView out(readFile(file.path()));
        QCOMPARE(out.lump(40), archive);
        QCOMPARE(out.offset(40) + out.length(40), out.bytes.size());
        // The new archive's files are the pakfile now.
        QVERIFY(!d.findNode("readme.txt"));
        QVERIFY(!d.findNode("materials"));
        QCOMPARE(d.nodeCount(), 66);
        QCOMPARE(d.findFile("other/one.txt")->entryIndex, 64);
        std::unique_ptr<QByteArray> two(d.readStored(65));
        QVERIFY(two);
        QCOMPARE(*two, QByteArray("22"));

        // Bytes that are no archive still land; only the listing is empty.
        QVERIFY(d.setData(QByteArray("not a zip"), false, d.node(40)));
        QVERIFY(d.flush(&s));
        QCOMPARE(MapView(readFile(file.path())).lump(40), QByteArray("not a zip"));
        QCOMPARE(d.nodeCount(), 64);
        QCOMPARE(s.messages().last().text, QString(E::Bsp::NoEndRecord));
        QVERIFY(!s.messages().last().isError);
    }

    void injectedFailuresLeaveEverything_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("message");
        const QString shortWrite = QString::fromLatin1(DeviceError::ShortWrite).arg(9).arg(9);
        const QString shortRead = QString::fromLatin1(DeviceError::ShortRead).arg(5).arg(5);
        QTest::newRow("temporary file")
            << Step::TemporaryFile << 0 << E::Bsp::temporaryOpen("<folder>", QString());
        QTest::newRow("header space") << Step::Header << 0 << E::Bsp::HeaderWrite;
        QTest::newRow("lump 5") << Step::Lump << 5
                                << "Write Error: Unable to write lump 5 (Nodes)\n" + shortWrite;
        QTest::newRow("stored read")
            << Step::StoredRead << 0
            << "Read Error: Unable to read pakfile file \"materials/a.vmt\"\n" + shortRead;
        QTest::newRow("referenced read")
            << Step::ReferencedRead << 3 << E::Bsp::referencedRead("<local>", "added/ref.bin");
        QTest::newRow("local entry")
            << Step::LocalEntry << 1
            << "Write Error: Incomplete write of local directory entry for "
               "\"materials/Sub/b.vtf\"";
        QTest::newRow("central entry")
            << Step::CentralEntry << 2
            << "Write Error: Incomplete write of pakfile central directory entry for "
               "\"added/new.txt\"";
        QTest::newRow("end record") << Step::EndRecord << 0 << E::Bsp::EndRecordWrite;
        QTest::newRow("header") << Step::Header << 1 << E::Bsp::HeaderWrite;
        QTest::newRow("finish") << Step::FinishTemporary << 0 << E::Bsp::TemporaryFinish;
        QTest::newRow("sync") << Step::SyncTemporary << 0 << E::Bsp::TemporarySync;
        QTest::newRow("read back")
            << Step::ReadBack << 0 << E::Bsp::readBack(QString::fromLatin1(E::FileOpen));
        // The map's path and folder are filled in by the test.
        QTest::newRow("backup") << Step::Backup << 0
                                << E::Bsp::backupFailed("<backup>", "Unknown error");
        QTest::newRow("backup takes its name")
            << Step::Backup << 1 << E::Bsp::backupFailed("<backup>", "Unknown error");
        QTest::newRow("replace") << Step::Replace << 0
                                 << E::withReason(E::Bsp::SwapUndone, "Unknown error");
    }

    void injectedFailuresLeaveEverything()
    {
        QFETCH(Step, step);
        QFETCH(int, item);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString local = dir.filePath("local.bin");
        writeFile(local, "referenced");
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        FaultyMap d;
        QVERIFY(d.open(file.path(), false));
        QVERIFY(d.setData(QByteArray("new nodes"), false, d.node(5)));
        QVERIFY(d.remove("readme.txt"));
        QVERIFY(d.addFile(QByteArray("hello"), false, "added/new.txt"));
        QVERIFY(d.addFile(local.toLocal8Bit() + '\0', true, "added/ref.bin"));
        const QStringList before = editState(d);
        message.replace("<backup>", file.path() + ".backup")
            .replace("<folder>", QFileInfo(file.path()).absolutePath())
            .replace("<local>", local);
        // An earlier save's backup, which a save that fails keeps.
        writeFile(file.path() + ".backup", "earlier");

        d.failAt(step, item);
        expectFailedFlush(d, message);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(readFile(file.path()), original);
        QVERIFY(temporaries(file.path()).isEmpty());
        QCOMPARE(readFile(file.path() + ".backup"), QByteArray("earlier"));
        QCOMPARE(editState(d), before);
        QVERIFY(d.isOpen());
        std::unique_ptr<QByteArray> stored(d.readStored(66));
        QVERIFY(stored);
        QCOMPARE(*stored, QByteArray("r"));

        // Nothing was lost: the same edits flush once the fault is gone, and
        // leave nothing beside the map but its backup.
        d.fault = nullptr;
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QCOMPARE(MapView(readFile(file.path())).lump(5), QByteArray("new nodes"));
        QCOMPARE(readFile(file.path() + ".backup"), original);
        QVERIFY(temporaries(file.path()).isEmpty());
    }

    void reopenFailureAfterTheSwap_data()
    {
        QTest::addColumn<bool>("readOnlyToo");
        QTest::newRow("read-write only") << false;
        QTest::newRow("read-only too") << true;
    }

    void reopenFailureAfterTheSwap()
    {
        QFETCH(bool, readOnlyToo);
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        FaultyMap d;
        QVERIFY(d.open(file.path(), false));
        QVERIFY(d.addFile(QByteArray("new"), false, "new.txt"));
        d.fault = [readOnlyToo](Step s, int item) {
            return s == Step::Reopen && (item == 0 || readOnlyToo);
        };
        FlushSyncronizer s;
        if (readOnlyToo) {
            // Nothing left to read the map with: the delegate says so.
            QVERIFY(!d.flush(&s));
            QCOMPARE(d.lastError(), QString(E::Bsp::SwapFailed));
            QVERIFY(!d.isOpen());
        } else {
            // The map is saved; a delegate that can read it goes on with it.
            QVERIFY(d.flush(&s));
            QVERIFY(s.isFinished());
            QCOMPARE(s.messages().last().text, QString(E::Bsp::ReopenedReadOnly));
            QVERIFY(!s.messages().last().isError);
            QVERIFY(d.isOpen() && d.isReadOnly());
            QCOMPARE(d.findFile("new.txt")->entryIndex, 67);
            std::unique_ptr<QByteArray> added(d.readStored(67));
            QVERIFY(added);
            QCOMPARE(*added, QByteArray("new"));
        }
        // The new map is in place and whole; the old one is the backup.
        QCOMPARE(readFile(file.path() + ".backup"), original);
        CDelegateBSP fresh;
        QVERIFY(fresh.open(file.path(), true));
        QCOMPARE(fresh.pakfileEntries().size(), 4);
        QVERIFY(temporaries(file.path()).isEmpty());
    }

    // A disk that fills up (a file size limit, in a child process): the
    // message keeps the system's reason, the map stays as it was.
    void fullDiskKeepsTheReason()
    {
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        ChildRun::Limits limits;
        limits.fileSize = original.size() + 100;
        const ChildRun::Result result = ChildRun::run(limits, [&] {
            CDelegateBSP d;
            if (!d.open(file.path(), false) ||
                !d.setData(QByteArray(original.size(), 'n'), false, d.node(5)) || d.flush(nullptr))
                return false;
            if (d.lastError().endsWith(" (File too large)"))
                return true;
            qWarning("%s", qPrintable(d.lastError()));
            return false;
        });
        if (result == ChildRun::Unavailable)
            QSKIP("This machine does not let the test limit file sizes");
        QCOMPARE(result, ChildRun::Succeeded);
        QCOMPARE(readFile(file.path()), original);
        QVERIFY(temporaries(file.path()).isEmpty());
    }

    // Where the rights the new map must hand on cannot be given (a full disk
    // or a quota), the save fails with the system's reason and the map keeps
    // its bytes and list; a file system without lists saves as always.
    void rightsThatCannotBeGivenFailTheFlush_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("no room") << ENOSPC;
        QTest::newRow("no lists here") << ENOTSUP;
    }

    void rightsThatCannotBeGivenFailTheFlush()
    {
        QFETCH(int, code);
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        const QByteArray name = QFile::encodeName(file.path());
        const QByteArray list = AccessListSave::memberList();
        if (!AccessListSave::takesLists(file.path()))
            QSKIP("This file system takes no access lists");
        QVERIFY(::setxattr(name.constData(), AccessListSave::Attribute, list.constData(),
                           size_t(list.size()), 0) == 0);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false) && d.addFile(QByteArray("x"), false, "x.txt"));
        const ListGivingFails fails(code);
        if (code == ENOTSUP) {
            QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
            QVERIFY(readFile(file.path()) != original);
            return;
        }
        expectFailedFlush(d, "Write Error: Unable to finish temporary file (No space left on "
                             "device)");
        QCOMPARE(readFile(file.path()), original);
        QCOMPARE(AccessListSave::listOf(file.path()).toHex(), list.toHex());
        QVERIFY(temporaries(file.path()).isEmpty());
    }

    void realFailures()
    {
        QTemporaryDir dir;
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));

        // A folder where saves once put their temporary file is in no one's way.
        QVERIFY(QDir().mkdir(file.path() + ".tmp"));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QVERIFY(QDir().rmdir(file.path() + ".tmp"));
        writeFile(file.path(), original);
        QVERIFY(d.open(file.path(), false));

        // A lump's local file is gone.
        const QString missing = dir.filePath("missing.lmp");
        QVERIFY(d.setData(missing.toLocal8Bit(), true, d.node(0)));
        QVERIFY(!d.flush(nullptr));
        QCOMPARE(d.lastError(), QString("Write Error: Unable to write lump 0 (Entities)\n"
                                        "Read Error: Unable to open referenced file (No such "
                                        "file or directory)"));
        QVERIFY(d.revert(d.node(0)));

        // A pakfile file's local file is gone.
        CPackageHierarchyNode *n = d.addFile(missing.toLocal8Bit(), true, "x/missing.txt");
        QVERIFY(!d.flush(nullptr));
        QCOMPARE(d.lastError(), QString("File Error: Unable to open \"%1\" referenced by "
                                        "\"x/missing.txt\" (No such file or directory)")
                                    .arg(missing));
        QVERIFY(!d.remove(n));

        // The backup name is a folder that cannot be removed: no backup can
        // be made, so the map is not replaced and stays open.
        QVERIFY(QFile::remove(file.path() + ".backup"));
        QVERIFY(QDir().mkpath(file.path() + ".backup/inside"));
        QVERIFY(!d.flush(nullptr));
        const QString backupError = E::Bsp::backupFailed(file.path() + ".backup", "why");
        QVERIFY2(d.lastError().startsWith(backupError.left(backupError.size() - 4)),
                 qPrintable(d.lastError()));
        QVERIFY(d.isOpen());
        QVERIFY(temporaries(file.path()).isEmpty());
        QCOMPARE(readFile(file.path()), original);
        QVERIFY(QDir(file.path() + ".backup").removeRecursively());

        // The map lost its tail under the delegate: reading a lump fails.
        QFile::resize(file.path(), original.size() - 4);
        QVERIFY(!d.flush(nullptr));
        QVERIFY2(d.lastError().startsWith("Write Error: Unable to write lump 53 (LightingHDR)\n"
                                          "Read Error: "),
                 qPrintable(d.lastError()));
        QVERIFY(temporaries(file.path()).isEmpty());
    }

    // A file added by reference is read at the save as the file added or one
    // the user could have meant, never as another user's way to root's
    // private file: that save is refused, naming the entry and the file, and
    // writes nothing.
    void referencedFilesAreReadAsAdded_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("lump");
        // The entry's bytes after the save; empty where it is refused.
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("noProc");
        const QByteArray refused;
        NoProc::bothWays([&](const QString &end, bool noProc) {
            // Without /proc a held file's list cannot be read without opening
            // it: another user's link to it is refused, whatever it may read.
            const auto row = [&](const char *name, ReferenceChange change, bool lump,
                                 const QByteArray &saved) {
                const bool lent = change == OthersLinkToTheirs || change == OthersLinkToPublic ||
                                  change == EntryGrants;
                QTest::newRow(qPrintable(name + end))
                    << int(change) << lump << (noProc && lent ? refused : saved) << noProc;
            };
            row("their link for their file", OthersLinkAfter, false, refused);
            row("lump: their link for their file", OthersLinkAfter, true, refused);
            row("a second name for their file", SecondNameAfter, false, refused);
            row("their link to a private file", OthersLinkBefore, false, refused);
            row("own file saved anew", OwnSavedAnew, false, "new");
            row("own link, its file saved anew", OwnLink, false, "new");
            row("their file saved anew", TheirsSavedAnew, false, "new");
            row("their link to their file", OthersLinkToTheirs, false, "new");
            row("their link to a public file", OthersLinkToPublic, false, "all");
            row("their link through a private folder and back", ThroughPrivateFolder, false,
                refused);
            row("their link through a name a private folder lacks", ThroughPrivateMissing, false,
                refused);
            row("lump: their link through a private link", ThroughPrivateLink, true, refused);
            row("their link to a pipe", OthersLinkToPipe, false, refused);
            row("their link in a shared folder", OthersLinkShared, false, refused);
            row("their link, an entry shuts them out", EntryDenies, false, refused);
            row("lump: their link, their group shut out", GroupDenies, true, refused);
            row("their link, the folder's entry shuts them out", FolderDenies, false, refused);
            row("their link, their entry cut by the mask", MaskCuts, false, refused);
            row("their link, their entry may read", EntryGrants, false, "listed");
            row("a teammate's save", TeammatesSave, false, "new");
            row("a teammate's second name of a private file", TeammatesHardLink, false, refused);
            row("a stranger's save", StrangersSave, false, refused);
        });
    }

    void referencedFilesAreReadAsAdded()
    {
        QFETCH(int, change);
        QFETCH(bool, lump);
        QFETCH(QByteArray, saved);
        QFETCH(bool, noProc);
        if (::geteuid() != 0)
            QSKIP("Needs files of another user: run as root");
        using namespace PlantedNames;
        const NoProc without(noProc);
        QTemporaryDir dir;
        const QString theirs = dir.filePath("theirs"), mine = dir.filePath("mine");
        const QString secret = dir.filePath("private/secret"), real = theirs + "/real";
        // Others may pass the test's folder, as a home folder, but not the
        // private one (its file is readable, the folder closed).
        QVERIFY(::chmod(QFile::encodeName(dir.path()), 0711) == 0 && QDir().mkdir(mine) &&
                ::mkdir(qPrintable(dir.filePath("private")), 0700) == 0 &&
                file(secret, "PRIVATE") && file(dir.filePath("public"), "all") &&
                QDir().mkdir(theirs) && ::chown(QFile::encodeName(theirs), Nobody, Nobody) == 0);
        const bool team = change >= TeammatesSave;
        const bool own = change == OwnSavedAnew || change == OwnLink || team;
        const bool judged = change >= EntryDenies && change <= EntryGrants;
        const QString local = (own ? mine : theirs) + "/tex.txt";
        const QString listed = dir.filePath("listed/f");
        const bool throughPrivate = change >= ThroughPrivateFolder && change <= ThroughPrivateLink;
        const QString pipe = dir.filePath("pipe");
        const QString linked =
            change == OthersLinkBefore        ? secret
            : change == OthersLinkToTheirs    ? real
            : judged                          ? listed
            : change == ThroughPrivateFolder  ? dir.filePath("private/sub/../../public")
            : change == ThroughPrivateMissing ? dir.filePath("private/none/../../public")
            : change == ThroughPrivateLink    ? dir.filePath("private/cur")
            : change == OthersLinkToPipe      ? pipe
                                              : dir.filePath("public");
        if (judged && !listedFile(change, listed))
            QSKIP("This file system takes no access lists");
        QVERIFY(QDir().mkdir(dir.filePath("private/sub")) &&
                link(dir.filePath("public"), dir.filePath("private/cur")) &&
                ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // A folder of root's that the row's teammate (nobody, its group
        // nogroup) may write, or one that anyone may.
        if (team)
            QVERIFY(::chown(QFile::encodeName(mine), 0, PlantedNames::Nobody) == 0 &&
                    ::chmod(QFile::encodeName(mine), change == StrangersSave ? 0777 : 02770) == 0);
        const bool linkedBefore = change == OthersLinkBefore || change == OthersLinkToTheirs ||
                                  change == OthersLinkToPublic || judged || throughPrivate ||
                                  change == OthersLinkToPipe || change == OthersLinkShared;
        // A folder of root's that anyone may write, sticky: the system
        // follows no link of another user's there.
        if (change == OthersLinkShared)
            QVERIFY(::chown(QFile::encodeName(theirs), 0, 0) == 0 && share(theirs));
        if (linkedBefore)
            QVERIFY(file(real, "old", true) && link(linked, local, true));
        else
            QVERIFY(file(local, "old", !own));
        const QString added = change == OwnLink ? mine + "/link" : local;
        QVERIFY(added == local || link(local, added));

        MapFile map(typicalMap().build());
        const QByteArray before = readFile(map.path());
        CDelegateBSP d;
        QVERIFY(d.open(map.path(), false));
        // As the pakfile editor adds a file from disk, and BSP Info a lump.
        const QByteArray reference = QFile::encodeName(added) + '\0';
        CPackageHierarchyNode *n = lump ? d.node(0) : d.addFile(reference, true, "tex.txt");
        QVERIFY(n && (!lump || d.setData(reference.chopped(1), true, n)));

        const QString fresh = dir.filePath("fresh");
        if (change == OthersLinkAfter)
            QVERIFY(QFile::remove(local) && link(secret, local, true));
        else if (change == SecondNameAfter || change == TeammatesHardLink)
            QVERIFY(QFile::remove(local) && ::link(qPrintable(secret), qPrintable(local)) == 0);
        else if (change == TeammatesSave || change == StrangersSave)
            QVERIFY(file(fresh, "new") &&
                    ::chown(QFile::encodeName(fresh),
                            change == StrangersSave ? 1237 : PlantedNames::Nobody, 0) == 0 &&
                    ::rename(qPrintable(fresh), qPrintable(local)) == 0);
        else if (!linkedBefore || change == OthersLinkToTheirs)
            QVERIFY(file(fresh, saved, !own) &&
                    ::rename(qPrintable(fresh),
                             qPrintable(change == OthersLinkToTheirs ? real : local)) == 0);

        if (saved.isEmpty()) {
            // A link through root's private folder is refused before its end,
            // whatever its names hold; a pipe is refused before it is opened.
            const QString reason = change == OthersLinkToPipe ? "a named pipe, not a regular file"
                                   : change == OthersLinkShared
                                       ? QString(LinkRule::NotFollowedReason)
                                       : QString();
            const bool lent = change == OthersLinkBefore || change == OthersLinkAfter || judged ||
                              throughPrivate || change == OthersLinkToPublic;
            const QString message =
                !reason.isEmpty()
                    ? E::withReason(E::Bsp::referencedOpen(added, n->path(true)), reason)
                    : QString::fromLatin1(lent ? E::ReferencedThroughOthersLink
                                               : E::ReferencedReplaced)
                          .arg(added, n->path(true));
            const OpenWatch watch(pipe);
            expectFailedFlush(d, lump ? "Write Error: Unable to write lump 0 (Entities)\n" + message
                                      : message);
            QVERIFY(watch.isWatching() && !watch.wasOpened());
            QVERIFY(!std::unique_ptr<QByteArray>(d.readCurrent(n)));
            QCOMPARE(d.lastError(),
                     reason.isEmpty() ? message : E::withReason(E::ReferencedFileOpen, reason));
            QCOMPARE(readFile(map.path()), before);
            QVERIFY(temporaries(map.path()).isEmpty());
            for (const QFileInfo &info : QDir(QFileInfo(map.path()).path()).entryInfoList())
                QVERIFY(!readFile(info.filePath()).contains("PRIVATE") &&
                        !readFile(info.filePath()).contains("listed"));
            return;
        }
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        CDelegateBSP reopened;
        QVERIFY(reopened.open(map.path(), true));
        const std::unique_ptr<QByteArray> bytes(reopened.readCurrent(QStringLiteral("tex.txt")));
        QVERIFY(bytes && *bytes == saved);
    }

    // The user's own link and a teammate's link to the user's private file
    // change places over and over in a team folder while the file is read:
    // each read is of the link it looked at, so the private bytes are never
    // read as if through the user's own link.
    void exchangedLinksNeverPassForTheUsersOwn()
    {
        if (::geteuid() != 0)
            QSKIP("Needs files of another user: run as root");
        using namespace PlantedNames;
        QTemporaryDir dir;
        const QString team = dir.filePath("team"), own = team + "/tex.txt";
        const QByteArray ownName = QFile::encodeName(own), bait = QFile::encodeName(team + "/bait");
        QVERIFY(::chmod(QFile::encodeName(dir.path()), 0711) == 0 &&
                ::mkdir(qPrintable(dir.filePath("private")), 0700) == 0 &&
                file(dir.filePath("private/secret"), "PRIVATE") && QDir().mkdir(team) &&
                ::chmod(QFile::encodeName(team), 0777) == 0 && file(dir.filePath("ok"), "ok") &&
                link(dir.filePath("ok"), own) &&
                link(dir.filePath("private/secret"), team + "/bait", true));
        const ReferencedFile added(own);
        std::atomic<bool> done{false};
        std::thread exchanger([&] {
            while (!done)
                ::renameat2(AT_FDCWD, ownName.constData(), AT_FDCWD, bait.constData(),
                            RENAME_EXCHANGE);
        });
        int privateReads = 0, reads = 0;
        for (int i = 0; i < 4000; ++i) {
            QFile file;
            if (added.open(file, own) != ReferencedFile::Opened::Yes)
                continue;
            ++reads;
            privateReads += file.readAll() == "PRIVATE";
        }
        done = true;
        exchanger.join();
        QCOMPARE(privateReads, 0);
        QVERIFY(reads > 0);
    }

    // A saver who is not root is held to the same rule: another user's link
    // to the saver's own file, which an entry of its list keeps from that
    // user, is not read into the map; without the entry it is.
    void referencedFileOfAnOrdinarySaver_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::newRow("their entry shuts them out") << true;
        QTest::newRow("others may read") << false;
    }

    void referencedFileOfAnOrdinarySaver()
    {
        QFETCH(bool, entry);
        if (::geteuid() != 0)
            QSKIP("Needs files of other users: run as root");
        constexpr uid_t Saver = 1234;
        QTemporaryDir dir;
        const QString mine = dir.filePath("mine"), theirs = dir.filePath("theirs");
        const QString own = mine + "/own.txt", local = theirs + "/tex.txt";
        const QString map = mine + "/map.bsp";
        const QByteArray list =
            AccessListSave::fromText("user::rw-,user:65534:---,group::r--,mask::r--,other::r--");
        QVERIFY(::chmod(QFile::encodeName(dir.path()), 0711) == 0 && QDir().mkdir(mine) &&
                QDir().mkdir(theirs) && PlantedNames::file(own, "OWN") &&
                PlantedNames::link(own, local, true));
        writeFile(map, typicalMap().build());
        for (const QString &path : {mine, own, map})
            QVERIFY(::chown(QFile::encodeName(path), Saver, Saver) == 0);
        QVERIFY(::chown(QFile::encodeName(theirs), PlantedNames::Nobody, PlantedNames::Nobody) ==
                0);
        if (entry && (!AccessListSave::takesLists(own) ||
                      ::setxattr(QFile::encodeName(own).constData(), AccessListSave::Attribute,
                                 list.constData(), size_t(list.size()), 0) != 0))
            QSKIP("This file system takes no access lists");
        const QString refusal =
            QString::fromLatin1(E::ReferencedThroughOthersLink).arg(local, "tex.txt");
        ChildRun::Limits saver{true};
        saver.user = Saver;
        const ChildRun::Result result = ChildRun::run(saver, [&] {
            CDelegateBSP d;
            if (!d.open(map, false) || !d.addFile(QFile::encodeName(local) + '\0', true, "tex.txt"))
                return false;
            const bool saved = d.flush(nullptr);
            if (saved == entry || (entry && d.lastError() != refusal))
                qWarning("%s", qPrintable(d.lastError()));
            return saved != entry && (!entry || d.lastError() == refusal);
        });
        if (result == ChildRun::Unavailable)
            QSKIP("This machine does not let the test change its user");
        QCOMPARE(result, ChildRun::Succeeded);
        QCOMPARE(readFile(map).contains("OWN"), !entry);
    }

    void linksNeverTurnTheSaveAside()
    {
        // Links and second names planted where saves once put their temporary
        // file stay as they are, their files untouched; a map opened through
        // a link saves the file it names.
        MapFile file(typicalMap().build());
        QTemporaryDir other;
        const QString victim = other.filePath("victim.txt"), opened = other.filePath("link.bsp");
        writeFile(victim, "victim");
        QVERIFY(QFile::link(file.path(), opened) && QFile::link(victim, file.path() + ".tmp"));
        CDelegateBSP d;
        QVERIFY(d.open(opened, false) && d.addFile(QByteArray("new"), false, "added.txt"));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QVERIFY(QFile::remove(file.path() + ".tmp"));
        QCOMPARE(::link(qPrintable(victim), qPrintable(file.path() + ".tmp")), 0);
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QCOMPARE(readFile(victim), QByteArray("victim"));
        QCOMPARE(readFile(file.path() + ".tmp"), QByteArray("victim"));
        QVERIFY(readFile(file.path()).contains("added.txt"));
        QCOMPARE(temporaries(file.path()), QStringList{"map.bsp.tmp"});
        QVERIFY(QFileInfo(opened).isSymLink());
        QCOMPARE(QDir(other.path()).entryList(QDir::Files),
                 QStringList({"link.bsp", "victim.txt"}));

        // Another user's link in a shared folder is not followed by the
        // system for the saver (whatever it lets the open do): the save is
        // refused and names it.
        if (::geteuid() != 0)
            return;
        const QString shared = QFileInfo(other.path()).canonicalFilePath() + "/shared";
        const QString planted = shared + "/planted.bsp";
        const QByteArray before = readFile(file.path());
        QVERIFY(QDir().mkdir(shared) && ::chmod(qPrintable(shared), 01777) == 0 &&
                QFile::link(file.path(), planted) &&
                ::lchown(qPrintable(planted), 65534, 65534) == 0);
        CDelegateBSP through;
        QVERIFY(through.open(planted, false) && through.addFile("x", false, "x.txt"));
        expectFailedFlush(through, LinkRule::notFollowed(planted));
        QCOMPARE(readFile(file.path()), before);
        QCOMPARE(temporaries(file.path()), QStringList{"map.bsp.tmp"});
    }

    void limitsAreCheckedBeforeWriting()
    {
        MapFile file(typicalMap().build());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        QTemporaryDir dir;

        // A local file of 3 GiB (sparse) would push the map past 2 GiB.
        const QString huge = dir.filePath("huge.bin");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(3) << 30));
        }
        QVERIFY(d.setData(huge.toLocal8Bit(), true, d.node(8)));
        QVERIFY(!d.flush(nullptr));
        QCOMPARE(d.lastError(), QString(E::Bsp::MapTooLarge));
        QVERIFY(temporaries(file.path()).isEmpty());
        QVERIFY(d.revert(d.node(8)));

        // The end record counts files in 16 bits.
        for (int i = 0; i < 65536 - 3; ++i)
            QVERIFY(d.addFile(QByteArray(), false, QStringLiteral("many/%1").arg(i)));
        QVERIFY(!d.flush(nullptr));
        QCOMPARE(d.lastError(), QString(E::Bsp::TooManyPakfileFiles));
        QVERIFY(temporaries(file.path()).isEmpty());
        QVERIFY(!d.remove(d.findNode("many/0")));
        FlushSyncronizer s;
        QVERIFY(d.flush(&s));
        QCOMPARE(s.total(), 64 + 2 * 65535);
        QCOMPARE(d.pakfileEntries().size(), 65535);
    }

    // A referenced file that changed since it was added is read as it is
    // when the map is written: cut while it was copied, it is read again (a
    // lump, streamed, is refused), so no bytes it never held reach the map;
    // changing at every read, or grown past what the map can hold, it is
    // refused by name, and the map keeps its bytes.
    void referencedFilesChangedSinceAdded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lump");
        // The entry's bytes after the save, or (%1: the file) the message.
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("message");
        const QString changed = " (changed while it was read)";
        QTest::newRow("cut while read") << "cut" << false << QByteArray("ref") << QString();
        QTest::newRow("written to at every read")
            << "growing" << false << QByteArray()
            << E::Bsp::referencedRead("%1", "added/ref.bin") + changed;
        QTest::newRow("lump: cut while read")
            << "cut" << true << QByteArray()
            << "Write Error: Unable to write lump 0 (Entities)\nRead Error: Incomplete read" +
                   changed;
        QTest::newRow("grown past 2 GiB")
            << "huge" << false << QByteArray() << E::Bsp::referencedTooLarge("%1", "added/ref.bin");
        QTest::newRow("lump: grown past 2 GiB")
            << "huge" << true << QByteArray()
            << E::Bsp::referencedTooLarge("%1", "lumps/Entities.lmp");
    }

    void referencedFilesChangedSinceAdded()
    {
        QFETCH(QString, change);
        QFETCH(bool, lump);
        QFETCH(QByteArray, saved);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString local = dir.filePath("local.bin");
        writeFile(local, "referenced");
        MapFile file(typicalMap().build());
        const QByteArray before = readFile(file.path());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        const QByteArray reference = QFile::encodeName(local);
        CPackageHierarchyNode *n =
            lump ? d.node(0) : d.addFile(reference + '\0', true, "added/ref.bin");
        QVERIFY(n && (!lump || d.setData(reference, true, n)));
        if (change == "huge" && !QFile::resize(local, qint64(3) << 30))
            QSKIP("The file system refuses a sparse file of 3 GiB");
        const FileChangesWhileRead changing(local, change == "cut" ? 3 : -1,
                                            change == "growing" ? "more" : "",
                                            change == "cut" ? 1 : -1);
        if (saved.isEmpty()) {
            message.replace("%1", local);
            // Refused before it is copied: never more written than the map
            // could hold.
            if (change == "huge") {
                ChildRun::Limits limits;
                limits.fileSize = qint64(1) << 30;
                QCOMPARE(ChildRun::run(
                             limits, [&] { return !d.flush(nullptr) && d.lastError() == message; }),
                         ChildRun::Succeeded);
            }
            expectFailedFlush(d, message);
            QCOMPARE(readFile(file.path()), before);
            QVERIFY(temporaries(file.path()).isEmpty());
            // Nor is it read into memory, as the content scan would.
            if (change == "huge") {
                QVERIFY(!std::unique_ptr<QByteArray>(d.readCurrent(n)));
                QCOMPARE(d.lastError(),
                         E::withReason(E::ReadIncompleteRead, E::LargerThanAMapReason));
            }
            return;
        }
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        CDelegateBSP reopened;
        QVERIFY(reopened.open(file.path(), true));
        const std::unique_ptr<QByteArray> bytes(
            reopened.readCurrent(QStringLiteral("added/ref.bin")));
        QVERIFY(bytes);
        QCOMPARE(*bytes, saved);
    }

    void flushOfDamagedMaps()
    {
        const QByteArray valid = typicalMap().build();
        QTemporaryDir dir;
        const QString path = dir.filePath("fuzz.bsp");
        int flushed = 0;
        Fuzz::byteFlips(valid, 150, 11, [&](const QByteArray &bytes) {
            writeFile(path, bytes);
            QFile::remove(path + ".backup");
            CDelegateBSP d;
            if (!d.open(path, false))
                return;
            QVector<QByteArray> lumps;
            for (int i = 0; i < 64; ++i) {
                std::unique_ptr<QByteArray> lump(d.readStored(i));
                lumps.append(lump ? *lump : QByteArray("<unreadable>"));
            }
            if (!d.flush(nullptr)) {
                QCOMPARE(readFile(path), bytes);
                QVERIFY(temporaries(path).isEmpty());
                return;
            }
            ++flushed;
            // What was read before is read back from the new map.
            CDelegateBSP again;
            QVERIFY2(again.open(path, true), qPrintable(again.lastError()));
            for (int i = 0; i < 64; ++i) {
                if (i == 35 || i == 40)
                    continue;
                std::unique_ptr<QByteArray> lump(again.readStored(i));
                QVERIFY(lump);
                QCOMPARE(*lump, lumps[i]);
            }
        });
        QVERIFY(flushed > 0);
    }

    void mapsThatWouldNotReadBackAreKept_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString outside = E::Bsp::readBack(E::Bsp::gameLumpOutside(0));
        QTest::newRow("stored offset into the header") << "header" << outside;
        QTest::newRow("staged with absolute offsets") << "staged" << outside;
        QTest::newRow("last game lump past the new end")
            << "tail" << E::Bsp::readBack(QString::fromLatin1(E::ReadIncompleteRead));
    }

    void mapsThatWouldNotReadBackAreKept()
    {
        // Game lumps that do not move with lump 35 land on other bytes, or
        // past the end of the shorter map: the flush must not report
        // success, and leaves the map and the edits as they were.
        QFETCH(QString, fault);
        QFETCH(QString, message);
        MapFixture m = typicalMap();
        QByteArray bytes = m.build();
        // The first game lump points into the header, which is rewritten.
        if (fault == "header")
            qToLittleEndian<qint32>(20, bytes.data() + m.offsets[35] + 4 + 8);
        // The last game lump runs from inside lump 35 to the end of the file;
        // without lump 1 the rewritten map is 40 bytes shorter.
        if (fault == "tail") {
            qToLittleEndian<qint32>(bytes.size() - m.gameLumpOffsets[2],
                                    bytes.data() + m.offsets[35] + 4 + 16 * 2 + 12);
        }
        MapFile file(bytes);
        CDelegateBSP d;
        QVERIFY2(d.open(file.path(), false), qPrintable(d.lastError()));
        if (fault == "tail")
            QVERIFY(d.remove(d.node(1)));
        else
            QVERIFY(d.setData(QByteArray("x"), false, d.node(1)));
        // Offsets as they lie in the file, not counted from the lump.
        if (fault == "staged")
            QVERIFY(d.setData(m.lumps[35], false, d.node(35)));
        const QStringList before = editState(d);

        expectFailedFlush(d, message);
        QCOMPARE(readFile(file.path()), bytes);
        QVERIFY(temporaries(file.path()).isEmpty());
        QVERIFY(!QFile::exists(file.path() + ".backup"));
        QCOMPARE(editState(d), before);
        QVERIFY(d.isOpen());
    }

    void extractAndReplaceEveryLumpChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("relative");
        QTest::newRow("version 20") << typicalMap().build() << false;
        QTest::newRow("version 21, layout B") << canonicalMap(21, true).build() << false;
        // Some builds count game-lump offsets from lump 35's first byte.
        MapFixture m = typicalMap();
        QByteArray relative = m.build();
        for (int i = 0; i < m.gameLumps.size(); ++i) {
            qToLittleEndian<qint32>(m.gameLumpOffsets[i] - m.offsets[35],
                                    relative.data() + m.offsets[35] + 4 + 16 * i + 8);
        }
        QTest::newRow("relative game-lump offsets") << relative << true;
    }

    void extractAndReplaceEveryLumpChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, relative);
        MapFile file(bytes);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        QCOMPARE(d.gameLumpOffsetsRelative(), relative);
        QCOMPARE(d.staticPropModelNames().size(), 2);
        QCOMPARE(d.gameLumps()[2].data, QByteArray(8, 'd'));
        QVERIFY(d.flush(nullptr));
        const QByteArray written = readFile(file.path());

        // Every lump as extracted (lump 35's offsets then count from its
        // first byte), given back: the map comes out the same.
        for (int i = 0; i < 64; ++i) {
            std::unique_ptr<QByteArray> lump(d.readStored(i));
            QVERIFY2(lump, qPrintable(d.lastError()));
            QVERIFY(d.setData(*lump, false, d.node(i)));
        }
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QCOMPARE(readFile(file.path()), written);
        // Still staged (all but the pakfile), written again at the same place.
        QVERIFY(d.node(35)->pendingData && !d.node(40)->pendingData);
        QVERIFY(d.flush(nullptr));
        QCOMPARE(readFile(file.path()), written);
        QCOMPARE(d.gameLumps()[2].data, QByteArray(8, 'd'));
    }

    void recordsWithoutNodesSurviveEveryFlush_data()
    {
        QTest::addColumn<QString>("source");
        // A file renamed in case only, and the name it is saved under.
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("by hand") << "hand" << QStringList{"sounds/a.wav", "SOUNDS/A.WAV"};
        QTest::newRow("zip -0 -r") << "zip" << QStringList{"top.txt", "TOP.TXT"};
        QTest::newRow("python zipfile") << "python" << QStringList{"maps/x.txt", "Maps/x.txt"};
    }

    void recordsWithoutNodesSurviveEveryFlush()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, renamed);
        QTemporaryDir dir;
        QByteArray archive;
        if (source == "hand") {
            archive = oddNamesPakfile().build();
        } else {
            archive = toolArchive(source, dir.path());
            if (archive.isEmpty())
                QSKIP("the tool is not installed");
        }
        MapFixture m = typicalMap();
        m.lumps[40] = archive;
        MapFile file(m.build());
        CDelegateBSP d;
        QVERIFY2(d.open(file.path(), false), qPrintable(d.lastError()));
        QVERIFY(d.nodeCount() > d.root()->fileCount());
        const auto before = zipListing(archive);

        // A no-op flush keeps every record, those without a node included,
        // and every other lump.
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        MapView out(readFile(file.path()));
        QCOMPARE(zipListing(out.lump(40)), before);
        for (int i = 0; i < 64; ++i) {
            if (i != 35 && i != 40)
                QCOMPARE(out.lump(i), m.lumps[i]);
        }
        // And so does every later flush with edits.
        QVERIFY(d.addFile(QByteArray("added"), false, "added.txt"));
        CPackageHierarchyNode *n = d.findFile(renamed[0]);
        QVERIFY(d.rename(n, renamed[1].section('/', -1)));
        auto expected = before;
        expected[n->entryIndex - 64].first = renamed[1].toLatin1();
        QVERIFY(d.flush(nullptr));
        out = MapView(readFile(file.path()));
        expected.append(qMakePair(QByteArray("added.txt"), QByteArray("added")));
        QCOMPARE(zipListing(out.lump(40)), expected);
        CDelegateBSP fresh;
        QVERIFY(fresh.open(file.path(), true));
        QCOMPARE(fresh.pakfileEntries().size(), expected.size());
        QCOMPARE(fresh.nodeCount(), d.nodeCount());
    }

    void headersThatDisagreeAreKeptAsRead_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("directory says method 256") << true << 10 << 256;
        QTest::newRow("local header says deflate") << false << 8 << 8;
        QTest::newRow("directory says encrypted") << true << 8 << 1;
    }

    void headersThatDisagreeAreKeptAsRead()
    {
        // Read by one header and written by the other, the file would change
        // its meaning: it is left out of the tree, and every flush writes its
        // headers and bytes back as they were.
        QFETCH(bool, central);
        QFETCH(int, field);
        QFETCH(int, value);
        ZipFixture z;
        MapFixture m = typicalMap(&z);
        const int entry = z.directoryOffset + 46 + z.entries[0].name.size();
        const int entrySize = 46 + z.entries[1].name.size();
        ByteBuilder zip;
        zip.bytes(m.lumps[40])
            .patchU16((central ? entry : z.localOffsets[1]) + field, quint16(value));
        m.lumps[40] = zip.data();
        const QByteArray local =
            zip.data().mid(z.localOffsets[1], z.localOffsets[2] - z.localOffsets[1]);
        // The directory entry without its local header offset.
        const auto withoutOffset = [](const QByteArray &e) { return e.left(42) + e.mid(46); };
        const QByteArray directoryEntry = withoutOffset(zip.data().mid(entry, entrySize));
        MapFile file(m.build());
        const QString warning = E::Bsp::headersDisagree("materials/Sub/b.vtf");

        CDelegateBSP d;
        {
            WarningCapture w;
            QVERIFY(d.open(file.path(), false));
            QCOMPARE(w.lines(), QStringList{warning});
        }
        QVERIFY(!d.findNode("materials/Sub/b.vtf"));
        QCOMPARE(d.root()->fileCount(), 64 + 2);
        QVERIFY(d.addFile(QByteArray("added"), false, "added.txt"));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        const QByteArray written = readFile(file.path());
        const QByteArray pak = MapView(written).lump(40);
        // Behind "materials/a.vmt" with its 5 bytes, as second file and entry;
        // the end record and its 12-byte comment close the lump.
        QCOMPARE(pak.mid(50, local.size()), local);
        const int directory = littleEndianAt<qint32>(pak, pak.size() - 34 + 16);
        QCOMPARE(withoutOffset(pak.mid(directory + 46 + 15, entrySize)), directoryEntry);
        QCOMPARE(zipListing(pak).size(), 4);

        CDelegateBSP again;
        {
            WarningCapture w;
            QVERIFY(again.open(file.path(), false));
            QCOMPARE(w.lines(), QStringList{warning});
        }
        QVERIFY(again.flush(nullptr));
        QCOMPARE(readFile(file.path()), written);
    }

    void setAsideRecordsYieldToTheTree_data()
    {
        QTest::addColumn<QStringList>("names");
        // "remove:path", "rename:path>name", "refuse:path>name" (a rename
        // refused) or "add:path", in order.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("kept");
        // "Folder" is set aside: "FOLDER/a.txt" made the folder first.
        const QStringList folder{"FOLDER/a.txt", "Folder", "folder\\b.txt"};
        QTest::newRow("file where the folder's first file was")
            << folder << QStringList{"remove:FOLDER/a.txt"} << "folder/b.txt";
        QTest::newRow("file added below the set-aside file's path")
            << folder
            << QStringList{"remove:FOLDER/a.txt", "remove:folder/b.txt", "add:folder/new.txt"}
            << "folder/new.txt";
        // "two.txt" is set aside: "TWO.TXT" hides it. Its name is taken.
        QTest::newRow("file added at a hidden file's path")
            << QStringList{"one.txt", "two.txt", "TWO.TXT"}
            << QStringList{"rename:TWO.TXT>three.txt", "refuse:one.txt>two.txt", "add:two.txt"}
            << "two.txt";
        QTest::newRow("file renamed in case only")
            << QStringList{"upper.vmt", "UPPER.VMT"}
            << QStringList{"refuse:UPPER.VMT>upper.vmt", "rename:UPPER.VMT>Upper.vmt"}
            << "upper.vmt";
        QTest::newRow("folder renamed in case only")
            << QStringList{"a/x.txt", "A/x.txt"} << QStringList{"refuse:A>a", "rename:A>b"}
            << "b/x.txt";
    }

    void setAsideRecordsYieldToTheTree()
    {
        // Opened again, the saved map shows the file where the tree had it:
        // the set-aside record is not written where it would take the path.
        QFETCH(QStringList, names);
        QFETCH(QStringList, edits);
        QFETCH(QString, kept);
        MapFixture m = typicalMap();
        ZipFixture z;
        for (const QString &name : names)
            z.add(name.toLatin1(), "bytes of " + name.toLatin1());
        m.lumps[40] = z.build();
        MapFile file(m.build());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        for (const QString &edit : edits) {
            const QString verb = edit.section(':', 0, 0);
            const QString path = edit.section(':', 1).section('>', 0, 0);
            if (verb == "remove")
                QVERIFY(d.remove(path));
            else if (verb == "rename")
                QVERIFY(d.rename(d.findNode(path), edit.section('>', 1)));
            else if (verb == "refuse")
                QVERIFY(!d.rename(d.findNode(path), edit.section('>', 1)) &&
                        d.lastError() == E::unableToRename(path, edit.section('>', 1)));
            else
                QVERIFY(d.addFile(QByteArray("added"), false, path));
        }
        const std::unique_ptr<QByteArray> bytes(d.readCurrent(kept));
        QVERIFY(bytes);
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));

        CDelegateBSP again;
        QVERIFY(again.open(file.path(), true));
        const std::unique_ptr<QByteArray> reread(again.readCurrent(kept));
        QVERIFY(reread);
        QCOMPARE(*reread, *bytes);
        QCOMPARE(again.pakfileEntries().size(), d.pakfileEntries().size());
    }

    void killAtAnyStepLeavesAWholeMap()
    {
        const QByteArray original = typicalMap().build();
        MapFile file(original);
        const QString folder = QFileInfo(file.path()).path();
        FaultyMap d;
        QVERIFY(d.open(file.path(), false));
        // A backup from an earlier save stands before this one starts.
        QVERIFY(d.flush(nullptr));
        const QByteArray before = readFile(file.path());
        QVERIFY(d.addFile(QByteArray("new"), false, "added.txt"));
        QVERIFY(QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ReadUser));
        // What a kill just before each step leaves on disk, leftovers included.
        QVector<QMap<QString, QByteArray>> snapshots;
        // The new map is closed to group and others while it is written.
        QStringList readable;
        d.fault = [&](Step step, int) {
            QMap<QString, QByteArray> files;
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                files[name] = readFile(folder + "/" + name);
                const QFileInfo info(folder + "/" + name);
                if (step <= Step::FinishTemporary && name.endsWith(".tmp") &&
                    (info.permissions() & 0x00FF))
                    readable << name;
            }
            snapshots.append(files);
            return false;
        };
        QVERIFY(d.flush(nullptr));
        QCOMPARE(readable, QStringList());
        QCOMPARE(QFileInfo(file.path()).permissions() & 0x0FFF, QFile::Permissions(0x0640));
        const QByteArray flushed = readFile(file.path());

        int oldMaps = 0;
        for (int i = 0; i < snapshots.size(); ++i) {
            const QMap<QString, QByteArray> &files = snapshots[i];
            // The map's path holds a whole map, old or new, and a backup
            // stands at every moment: the earlier one until the map before
            // this save takes its name, which it does once the new map is in
            // place; until then the old map is whole under another name.
            const QByteArray map = files.value("map.bsp");
            QVERIFY2(map == before || map == flushed, qPrintable(QString::number(i)));
            oldMaps += map == before;
            const QByteArray backup = files.value("map.bsp.backup");
            const bool oldAside = map == before || files.key(before).endsWith(".tmp");
            QVERIFY2(backup == before || (backup == original && oldAside),
                     qPrintable(QString::number(i)));
            // The next session opens it and saves, and the leftovers go.
            QTemporaryDir after;
            for (auto it = files.begin(); it != files.end(); ++it)
                writeFile(after.filePath(it.key()), it.value());
            CDelegateBSP next;
            QVERIFY(next.open(after.filePath("map.bsp"), false));
            QVERIFY(next.addFile(QByteArray("later"), false, "later.txt"));
            QVERIFY2(next.flush(nullptr), qPrintable(next.lastError()));
            QCOMPARE(readFile(after.filePath("map.bsp.backup")), map);
            QVERIFY(temporaries(after.filePath("map.bsp")).isEmpty());
            CDelegateBSP check;
            QVERIFY(check.open(after.filePath("map.bsp"), true));
            QVERIFY(check.findFile("later.txt"));
        }
        // Snapshots were taken on both sides of the replacement.
        QVERIFY(oldMaps > 0 && oldMaps < snapshots.size());
    }

    // While one save of a map runs (writing, and once the new map has its
    // name) a second one, in this process or another, is refused at once.
    void secondSaveOfAMapIsRefused()
    {
        MapFile file(typicalMap().build());
        FaultyMap first;
        CDelegateBSP second;
        QVERIFY(first.open(file.path(), false) && second.open(file.path(), false));
        QVERIFY(first.addFile(QByteArray("first"), false, "first.txt"));
        QVERIFY(second.addFile(QByteArray("second"), false, "second.txt"));
        QStringList refused;
        first.fault = [&](Step step, int item) {
            if ((step == Step::Header && item == 1) || step == Step::Reopen) {
                refused << (second.flush(nullptr) ? QString("saved") : second.lastError());
                // Another copy of the program, one that opened the map to
                // read it only.
                refused << QString::number(ChildRun::run({}, [&] {
                    CDelegateBSP d;
                    return d.open(file.path(), true) && !d.flush(nullptr) &&
                           d.lastError() == E::Bsp::SaveInProgress;
                }));
            }
            return false;
        };
        QVERIFY2(first.flush(nullptr), qPrintable(first.lastError()));
        const QString busy(E::Bsp::SaveInProgress);
        QCOMPARE(refused, QStringList({busy, "1", busy, "1"}));
        // Once the first is done, the second, written from the map as it was
        // before, would drop the first one's edits.
        QVERIFY(!second.flush(nullptr));
        QCOMPARE(second.lastError(), QString(E::Bsp::MapReplaced));
        QVERIFY(readFile(file.path()).contains("first.txt"));
        QVERIFY(!readFile(file.path()).contains("second.txt"));
    }

    // A save killed part way blocks no later save, which removes its new
    // file, or the old map it moved out on its way to the backup's name,
    // long names too, but no link, pipe, file a live save holds or other
    // name. Kills before each step are checked above.
    void killedSaveDoesNotBlockTheNext_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Step>("step");
        for (const QString &name : {QString("map.bsp"), QString(251, 'm') + ".bsp"}) {
            QTest::addRow("%d, writing", int(name.size())) << name << Step::Header;
            QTest::addRow("%d, backing up", int(name.size())) << name << Step::Backup;
        }
    }

    void killedSaveDoesNotBlockTheNext()
    {
        QFETCH(QString, name);
        QFETCH(Step, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(name), victim = dir.filePath("victim");
        writeFile(path, typicalMap().build());
        QCOMPARE(ChildRun::run({},
                               [&] {
                                   FaultyMap d;
                                   d.fault = [step](Step s, int i) {
                                       return s == step && i == 1 && ::raise(SIGKILL);
                                   };
                                   return d.open(path, false) && d.flush(nullptr);
                               }),
                 ChildRun::Failed);
        // The new map, or the old one that the new took the name from.
        QCOMPARE(temporaries(path).size(), 1);
        QStringList kept{"map.bsp.a1B2c.tmp", "map.bsp.a1-2c3.tmp", "other.bsp.a1B2c3.tmp",
                         "map.bsp.held00.tmp"};
        for (const QString &file : kept + QStringList{"victim", "map.bsp.read00.tmp"})
            writeFile(dir.filePath(file), "kept");
        // A live save's lock; a reader's locks keep nothing.
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        const int held = ::open(qPrintable(dir.filePath(kept.last())), O_RDWR);
        const int read = ::open(qPrintable(dir.filePath("map.bsp.read00.tmp")), O_RDONLY);
        QVERIFY(held >= 0 && ::fcntl(held, F_OFD_SETLK, &whole) == 0);
        QVERIFY(read >= 0 && ::flock(read, LOCK_SH) == 0);
        kept << "map.bsp.link00.tmp"
             << "map.bsp.pipe00.tmp";
        QVERIFY(QFile::link(victim, dir.filePath(kept[4])) &&
                ::mkfifo(qPrintable(dir.filePath(kept[5])), 0600) == 0);
        // Only a leftover of "map.bsp"'s saves: beside a long name it stays.
        if (name != "map.bsp")
            kept << "map.bsp.read00.tmp";
        // Another user's file is no leftover of this user's saves, whatever
        // its name.
        if (::geteuid() == 0) {
            kept << "map.bsp.nobody.tmp";
            writeFile(dir.filePath(kept.last()), "theirs");
            QVERIFY(::chown(qPrintable(dir.filePath(kept.last())), 65534, 65534) == 0);
        }

        CDelegateBSP d;
        const bool saved = d.open(path, false) &&
                           d.addFile(QByteArray("later"), false, "later.txt") && d.flush(nullptr);
        ::close(held);
        ::close(read);
        QVERIFY2(saved, qPrintable(d.lastError()));
        QStringList left = temporaries(path);
        left.sort();
        kept.sort();
        QCOMPARE(left, kept);
        QCOMPARE(readFile(victim), QByteArray("kept"));
    }

    // In a shared folder (sticky, as /tmp is, or a group's sticky folder) a
    // user replaces only their own files. Another's map, though writable, is
    // refused before anything is written, with the system's reason, at every
    // save; one's own map beside another's backup saves, its backup beside
    // theirs, or where others hold that name too, under a new name of its
    // own, which the output gives.
    void sharedFolderSaves_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("ownName");
        QTest::newRow("sticky, all may write") << 01777 << false << "free";
        QTest::newRow("sticky, the group may write") << 03770 << true << "free";
        QTest::newRow("sticky, both backup names taken by a file") << 01777 << false << "file";
        QTest::newRow("sticky, both backup names taken by a folder") << 03770 << true << "folder";
    }

    void sharedFolderSaves()
    {
        QFETCH(int, mode);
        QFETCH(bool, member);
        QFETCH(QString, ownName);
        const group *games = ::getgrnam("games");
        if (::geteuid() != 0 || !games)
            QSKIP("Needs files of other users and a group besides root's: run as root");
        QTemporaryDir dir;
        const QByteArray original = typicalMap().build();
        const QString others = dir.filePath("others.bsp"), own = dir.filePath("own.bsp");
        const QString ownBackup = own + ".65534.backup";
        writeFile(others, original);
        writeFile(own, original);
        writeFile(own + ".backup", "theirs");
        if (ownName == "file")
            writeFile(ownBackup, "theirs too");
        else if (ownName == "folder")
            QVERIFY(QDir().mkdir(ownBackup));
        QVERIFY(::chown(QFile::encodeName(dir.path()), 0, games->gr_gid) == 0 &&
                ::chmod(QFile::encodeName(dir.path()), mode) == 0 &&
                ::chown(QFile::encodeName(others), 65533, games->gr_gid) == 0 &&
                ::chmod(QFile::encodeName(others), 0666) == 0 &&
                ::chown(QFile::encodeName(own + ".backup"), 65533, 65533) == 0 &&
                (ownName == "free" || ::chown(QFile::encodeName(ownBackup), 65533, 65533) == 0) &&
                ::chown(QFile::encodeName(own), 65534, 65534) == 0);
        const QString refused = E::Bsp::notReplaceable(others, "Operation not permitted");
        ChildRun::Limits nobody{true};
        nobody.group = member ? games->gr_gid : gid_t(-1);
        const ChildRun::Result result = ChildRun::run(nobody, [&] {
            for (const char *added : {"one.txt", "two.txt"}) {
                CDelegateBSP theirs, mine;
                if (!theirs.open(others, false) || !theirs.addFile("x", false, added) ||
                    theirs.flush(nullptr) || theirs.lastError() != refused)
                    return false;
                const QByteArray before = readFile(own);
                FlushSyncronizer s;
                if (!mine.open(own, false) || !mine.addFile("x", false, added) || !mine.flush(&s))
                    return false;
                // Where the backup went, if not to this user's own name: the
                // output says.
                QString kept = ownBackup;
                if (ownName != "free") {
                    const QString told = s.messages().value(0).text;
                    kept = told.section('"', 1, 1);
                    if (told != E::Bsp::backupElsewhere(kept) || kept == ownBackup)
                        return false;
                }
                if (readFile(kept) != before)
                    return false;
            }
            return true;
        });
        if (result == ChildRun::Unavailable)
            QSKIP("This machine does not let the test change its user");
        QCOMPARE(result, ChildRun::Succeeded);
        QCOMPARE(readFile(others), original);
        QCOMPARE(readFile(own + ".backup"), QByteArray("theirs"));
        if (ownName == "file")
            QCOMPARE(readFile(ownBackup), QByteArray("theirs too"));
        // Nothing was written for the refused saves.
        QVERIFY(!QFileInfo::exists(others + ".backup"));
        QVERIFY(temporaries(others).isEmpty());
    }

    // A map deleted while open is saved anew from its open file, with no
    // backup, in the folder it was opened from; into a folder that went or
    // another at its path, never, nor through anything put at its name.
    // Nothing else is written, and the refused save holds no lock: with the
    // folder put back, the map saves.
    void mapGoneFromItsName_data()
    {
        // The row's name is the change made while the map is open.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("files");
        const QString gone = E::withReason(E::FileOpen, "No such file or directory");
        const QString other = E::Bsp::otherFolder("<dir>/maps");
        const QString replaced(E::Bsp::MapReplaced);
        QTest::newRow("deleted") << QString() << "maps/map.bsp=saved private/secret=secret";
        QTest::newRow("folder renamed") << gone << "moved/map.bsp=old private/secret=secret";
        QTest::newRow("folder renamed, a new one in its place")
            << other << "moved/map.bsp=old private/secret=secret";
        QTest::newRow("folder renamed, a link in its place")
            << other << "moved/map.bsp=old private/secret=secret";
        QTest::newRow("link at its name")
            << replaced << "maps/away.bsp=old maps/map.bsp=secret private/secret=secret";
        QTest::newRow("dangling link at its name")
            << replaced << "maps/away.bsp=old private/secret=secret";
    }

    void mapGoneFromItsName()
    {
        QFETCH(QString, message);
        QFETCH(QString, files);
        const QString change = QTest::currentDataTag();
        QTemporaryDir dir;
        const QString folder = dir.filePath("maps"), map = folder + "/map.bsp";
        const QString moved = dir.filePath("moved"), secret = dir.filePath("private/secret");
        const QByteArray old = typicalMap().build();
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(QFileInfo(secret).path()));
        writeFile(map, old);
        writeFile(secret, "secret");
        CDelegateBSP d;
        FaultyMap failing;
        QVERIFY(d.open(map, false) && d.addFile(QByteArray("new"), false, "added.txt"));
        QVERIFY(failing.open(map, false));
        if (change == "deleted") {
            QVERIFY(QFile::remove(map));
            // A save of the deleted map that failed keeps no lock on it.
            failing.failAt(Step::Header, 1);
            QVERIFY(!failing.flush(nullptr));
        } else if (change.startsWith("folder")) {
            QVERIFY(QDir().rename(folder, moved));
            if (change.endsWith("new one in its place"))
                QVERIFY(QDir().mkdir(folder));
            else if (change.endsWith("link in its place"))
                QVERIFY(QFile::link(QFileInfo(secret).path(), folder));
        } else {
            QVERIFY(QDir().rename(map, folder + "/away.bsp"));
            QVERIFY(QFile::link(
                change.startsWith("dangling") ? dir.filePath("private/new") : secret, map));
        }
        if (message.isEmpty())
            QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        else
            expectFailedFlush(d, message.replace("<dir>", dir.path()));

        QStringList found;
        for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QByteArray bytes = readFile(it.next());
            const QByteArray kind = bytes == old                  ? QByteArray("old")
                                    : bytes.contains("added.txt") ? QByteArray("saved")
                                                                  : bytes;
            found << QDir(dir.path()).relativeFilePath(it.filePath()) + "=" + kind;
        }
        found.sort();
        QCOMPARE(found.join(' '), files);
        if (!change.startsWith("folder"))
            return;
        // The folder back in its place: the same open map saves.
        QVERIFY(QDir().rmdir(folder) || QFile::remove(folder) || !QFileInfo::exists(folder));
        QVERIFY(QDir().rename(moved, folder));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        QVERIFY(readFile(map).contains("added.txt"));
    }

    // The map's folder moved away, or another folder or a link put at its
    // path, at a step of the save: the save fails saying so, and the map in
    // the moved folder is as it was, with nothing beside it.
    void folderMovedDuringTheSave_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("inItsPlace");
        const QList<QPair<Step, int>> steps{
            {Step::Lump, 5},          {Step::Header, 1},   {Step::FinishTemporary, 0},
            {Step::SyncTemporary, 0}, {Step::ReadBack, 0}, {Step::Backup, 0},
            {Step::Backup, 1},        {Step::Replace, 0}};
        for (const auto &step : steps) {
            for (const char *place : {"nothing", "folder", "link"})
                QTest::addRow("step %d.%d, %s", int(step.first), step.second, place)
                    << step.first << step.second << place;
        }
    }

    void folderMovedDuringTheSave()
    {
        QFETCH(Step, step);
        QFETCH(int, item);
        QFETCH(QString, inItsPlace);
        QTemporaryDir dir;
        const QString folder = dir.filePath("maps"), moved = dir.filePath("moved");
        const QByteArray old = typicalMap().build();
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(dir.filePath("other")));
        writeFile(folder + "/map.bsp", old);
        FaultyMap d;
        QVERIFY(d.open(folder + "/map.bsp", false));
        QVERIFY(d.setData(QByteArray("new nodes"), false, d.node(5)));
        d.fault = [&](Step s, int i) {
            if (s == step && i == item) {
                QDir().rename(folder, moved);
                if (inItsPlace == "folder")
                    QDir().mkdir(folder);
                else if (inItsPlace == "link")
                    QFile::link(dir.filePath("other"), folder);
            }
            return false;
        };
        const QString text = QString::fromLatin1(FolderHandle::MovedText).arg(folder);
        expectFailedFlush(d,
                          inItsPlace == "nothing" ? text + " (No such file or directory)" : text);
        // Moved after the new map took the name, the old one is put back.
        QCOMPARE(QDir(moved).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"map.bsp"});
        QCOMPARE(readFile(moved + "/map.bsp"), old);
        QCOMPARE(QDir(dir.filePath("other")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        if (inItsPlace == "folder")
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // A map of another user or group keeps its owner, group and mode where
    // the saver may give them.
    void ownerAndGroupKept_data() { OwnedSave::addRows(); }

    void ownerAndGroupKept()
    {
        MapFile file(typicalMap().build());
        OwnedSave::check(file.path(), [&] { return saveWithAFile(file.path()); });
    }

    // Names taken at the last steps of a save, as another user may in a
    // folder they share: only the file the save wrote takes the map's name,
    // and only from the map it opened; the backup is that map whatever its
    // names hold, read back and kept through their own handles, never by
    // name (a pipe at a name blocks nothing), and takes its name only once
    // the new map has the map's: a refused save keeps the earlier backup.
    // Once the new map has its name, the delegate holds the file it wrote.
    // What others put anywhere stays.
    void namesTakenUnderTheSave_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        const QString temporary(E::Bsp::TemporaryReplaced), map(E::Bsp::MapReplaced);
        QTest::newRow("pipe at the temporary's name")
            << Step::ReadBack << "temporary away, a pipe in its place" << temporary;
        QTest::newRow("another map at the temporary's name")
            << Step::Replace << "another map at the temporary's name" << temporary;
        QTest::newRow("link at the map's name, replacing")
            << Step::Replace << "map away, a link in its place" << map;
        QTest::newRow("another file at the map's name, replacing")
            << Step::Replace << "map away, a file in its place" << map;
        QTest::newRow("link at the old map's name, backing up")
            << Step::Backup << "old map away, a link in its place" << QString();
        QTest::newRow("another file at the old map's name, backing up")
            << Step::Backup << "old map away, a file in its place" << QString();
        QTest::newRow("another file at the map's name once saved")
            << Step::Reopen << "map away, a file in its place" << QString();
    }

    void namesTakenUnderTheSave()
    {
        QFETCH(Step, step);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("map.bsp"), away = dir.filePath("away");
        const QString secret = dir.filePath("private/secret");
        const QByteArray original = typicalMap().build();
        const QByteArray planted = canonicalMap(20, false).build();
        QVERIFY(QDir().mkpath(dir.filePath("private")));
        writeFile(path, original);
        writeFile(path + ".backup", "earlier");
        writeFile(secret, "secret");
        FaultyMap d;
        QVERIFY(d.open(path, false) && d.addFile(QByteArray("new"), false, "new.txt"));
        QString temporary;
        bool changed = false;
        const bool linked = change.endsWith("a link in its place");
        d.fault = [&](Step s, int item) {
            if (s != step || item != 0 || !temporary.isEmpty())
                return false;
            // At the backup, the old map has the temporary's name.
            temporary = dir.filePath(temporaries(path).value(0));
            const QString taken = change.startsWith("map away") ? path : temporary;
            if (change.startsWith("temporary")) {
                changed = QFile::rename(temporary, away) &&
                          ::mkfifo(QFile::encodeName(temporary), 0666) == 0;
            } else if (change.startsWith("another map")) {
                changed = QFile::remove(temporary);
                writeFile(temporary, planted);
            } else {
                changed = QFile::rename(taken, away) && (!linked || QFile::link(secret, taken));
                if (!linked)
                    writeFile(taken, "theirs");
            }
            return false;
        };
        if (message.isEmpty())
            QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        else
            expectFailedFlush(d, message);
        QVERIFY(changed);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(readFile(secret), QByteArray("secret"));
        if (message.isEmpty()) {
            // Saved: the backup is the map that was opened, whatever its
            // names held, and the delegate reads the new map.
            QCOMPARE(readFile(path + ".backup"), original);
            QVERIFY(!QFileInfo(path + ".backup").isSymLink());
            const QString saved = step == Step::Reopen ? away : path;
            QVERIFY(readFile(saved).contains("new.txt"));
            if (step == Step::Backup)
                QCOMPARE(readFile(away), original);
            std::unique_ptr<QByteArray> added(d.readStored(d.findFile("new.txt")->entryIndex));
            QVERIFY(added && *added == "new");
            // What the other put in place stays theirs.
            const QString theirs = step == Step::Reopen ? path : temporary;
            QCOMPARE(QFileInfo(theirs).isSymLink(), linked);
            QCOMPARE(readFile(theirs), linked ? QByteArray("secret") : QByteArray("theirs"));
            return;
        }
        // Refused: nothing moved, and the earlier backup stands.
        QCOMPARE(readFile(path + ".backup"), QByteArray("earlier"));
        if (!change.startsWith("map away")) {
            QCOMPARE(readFile(path), original);
            struct stat info = {};
            if (change.startsWith("temporary"))
                QVERIFY(::lstat(QFile::encodeName(temporary), &info) == 0 &&
                        S_ISFIFO(info.st_mode));
            else
                QCOMPARE(readFile(temporary), planted);
            // The map is as it was: the same edits save once the name is free.
            QVERIFY(QFile::remove(temporary));
            d.fault = nullptr;
            QVERIFY2(d.isOpen() && d.flush(nullptr), qPrintable(d.lastError()));
            QVERIFY(readFile(path).contains("new.txt"));
            QCOMPARE(readFile(path + ".backup"), original);
            return;
        }
        QCOMPARE(readFile(away), original);
        QCOMPARE(QFileInfo(path).isSymLink(), linked);
        if (!linked)
            QCOMPARE(readFile(path), QByteArray("theirs"));
        QCOMPARE(QDir(dir.path()).entryList({"*.tmp"}, QDir::AllEntries | QDir::System),
                 QStringList());
    }

    // Nobody gains access to a saved map, and nobody who had it loses it.
    void accessListKept_data() { AccessListSave::addRows(); }

    void accessListKept()
    {
        MapFile file(typicalMap().build());
        AccessListSave::check(file.path(), [&] { return saveWithAFile(file.path()); });
    }

    // The backup is the old map itself where the file system exchanges
    // names. Where it does not, it is a second name made ahead, and one that
    // must be a copy (the system lets no one but its owner link a
    // set-user-id file) hands on no right the saver lacks; a copy that runs
    // out of room says why.
    void copiedBackup_data()
    {
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("backup");
        QTest::newRow("the old map itself") << true << false << "0:G 4775 1";
        QTest::newRow("copied") << false << false << "65534:G 775 1";
        QTest::newRow("no room for the copy") << false << true << QString();
    }

    void copiedBackup()
    {
        QFETCH(bool, exchange);
        QFETCH(bool, full);
        QFETCH(QString, backup);
        const group *games = ::getgrnam("games");
        if (::geteuid() != 0 || !games || readFile("/proc/sys/fs/protected_hardlinks") != "1\n")
            QSKIP("Needs root, a group besides root's and protected hard links");
        QTemporaryDir dir;
        const QString path = dir.filePath("map.bsp");
        const QByteArray original = typicalMap().build();
        writeFile(path, original);
        QVERIFY(::chmod(QFile::encodeName(dir.path()), 0777) == 0 &&
                ::chown(QFile::encodeName(path), 0, games->gr_gid) == 0 &&
                ::chmod(QFile::encodeName(path), 04775) == 0);
        ChildRun::Limits member{true, games->gr_gid};
        // Room for the new map, which is smaller, but not for a copy of the old.
        member.fileSize = full ? original.size() - 1 : -1;
        const QString message =
            E::Bsp::backupFailed(path + ".backup", QString::fromLocal8Bit(std::strerror(EFBIG)));
        const ChildRun::Result result = ChildRun::run(member, [&] {
            FolderHandle::setExchangeForTesting(exchange);
            CDelegateBSP d;
            if (!d.open(path, false) || !d.remove("readme.txt"))
                return false;
            const bool saved = d.flush(nullptr);
            if (saved != full && (saved || d.lastError() == message))
                return true;
            qWarning("%s", qPrintable(d.lastError()));
            return false;
        });
        if (result == ChildRun::Unavailable)
            QSKIP("This machine does not let the test change its user");
        QCOMPARE(result, ChildRun::Succeeded);
        auto owned = [](const QString &file) {
            struct stat info = {};
            ::lstat(QFile::encodeName(file).constData(), &info);
            return QStringLiteral("%1:%2 %3 %4")
                .arg(info.st_uid)
                .arg(info.st_gid)
                .arg(info.st_mode & 07777, 0, 8)
                .arg(info.st_nlink);
        };
        if (full) {
            QCOMPARE(readFile(path), original);
            QVERIFY(!QFileInfo::exists(path + ".backup"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System),
                     QStringList{"map.bsp"});
            // The reason, asked again in the parent: the child's words go to its log.
            CDelegateBSP d;
            QVERIFY(d.open(path, true));
            QVERIFY(!message.isEmpty());
            return;
        }
        QCOMPARE(readFile(path + ".backup"), original);
        const QString group = QString::number(games->gr_gid);
        QCOMPARE(owned(path + ".backup"), backup.replace('G', group));
        QCOMPARE(owned(path), "65534:" + group + " 775 1");
        // The old owner, root, keeps its rights by name in the new map and
        // in a copy; the old map itself is as it was.
        const QByteArray rootNamed =
            AccessListSave::fromText("user::rwx,user:0:rwx,group::rwx,mask::rwx,other::r-x");
        if (AccessListSave::takesLists(path)) {
            QCOMPARE(AccessListSave::listOf(path + ".backup").toHex(),
                     exchange ? QByteArray() : rootNamed.toHex());
            QCOMPARE(AccessListSave::listOf(path).toHex(), rootNamed.toHex());
        }
    }

    // Anyone who may read a map may lock it for reading: that holds no save
    // off.
    void readersLocksDoNotBlockSaves()
    {
        MapFile file(typicalMap().build());
        const int reader = ::open(QFile::encodeName(file.path()).constData(), O_RDONLY);
        struct flock shared = {};
        shared.l_type = F_RDLCK;
        QVERIFY(reader >= 0 && ::flock(reader, LOCK_SH) == 0 &&
                ::fcntl(reader, F_OFD_SETLK, &shared) == 0);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false) && d.addFile(QByteArray("x"), false, "x.txt"));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        ::close(reader);
        QVERIFY(readFile(file.path()).contains("x.txt"));
    }

    // Another user swaps the map's folder, over and over, for a link to a
    // private folder (or a new folder of theirs) while the map is opened and
    // saved: whatever the moment, the map is saved only in the folder it was
    // opened from, and nothing is ever made in the private folder.
    void foldersSwappedWhileOpeningAndSaving_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link in its place") << true;
        QTest::newRow("a new folder in its place") << false;
    }

    void foldersSwappedWhileOpeningAndSaving()
    {
        QFETCH(bool, link);
        if (::geteuid() != 0)
            QSKIP("Needs files of other users: run as root");
        QTemporaryDir dir;
        const QString theirs = dir.filePath("theirs"), folder = theirs + "/maps";
        const QString hidden = theirs + "/real", secret = dir.filePath("private");
        QVERIFY(QDir().mkpath(folder) && QDir().mkdir(secret));
        writeFile(folder + "/m.bsp", typicalMap().build());
        for (const QString &path : {theirs, folder, folder + "/m.bsp"})
            QVERIFY(::chown(QFile::encodeName(path), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(secret), 0700) == 0 &&
                ::chmod(QFile::encodeName(dir.path()), 0755) == 0);
        const DurableFile::FileId own = DurableFile::idAt(folder);
        std::fflush(stdout);
        const pid_t swapper = ::fork();
        if (swapper == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(1);
            const QByteArray at = QFile::encodeName(folder), aside = QFile::encodeName(hidden);
            for (;;) {
                ::rename(at.constData(), aside.constData());
                if (link)
                    ::symlink(QFile::encodeName(secret).constData(), at.constData());
                else
                    ::mkdir(at.constData(), 0777);
                ::usleep(200);
                ::unlink(at.constData());
                ::rmdir(at.constData());
                ::rename(aside.constData(), at.constData());
                ::usleep(200);
            }
        }
        QVERIFY(swapper > 0);
        int saved = 0;
        for (int i = 0; i < 100; ++i) {
            CDelegateBSP d;
            saved += d.open(folder + "/m.bsp", false) &&
                     d.addFile(QByteArray("x"), false, QStringLiteral("x%1.txt").arg(i)) &&
                     d.flush(nullptr);
        }
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
        QCOMPARE(QDir(secret).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                        QDir::NoDotAndDotDot),
                 QStringList());
        // Only ever into the map's own folder, under whichever name it has now.
        QStringList made;
        for (QDirIterator it(theirs, QDir::Files | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();) {
            it.next();
            made << (DurableFile::idAt(it.fileInfo().path()) == own ? "" : it.fileInfo().path()) +
                        it.fileName();
        }
        made.sort();
        QCOMPARE(made, saved ? QStringList({"m.bsp", "m.bsp.backup"}) : QStringList{"m.bsp"});
    }

    // Every name the file system takes saves again and again; a backup name
    // too long to take (past 248 bytes) is cut short, never inside a letter.
    void longNamesSaveTwice_data()
    {
        QTest::addColumn<QString>("name");
        for (int length : {240, 248, 249, 255})
            QTest::newRow(qPrintable(QString::number(length))) << QString(length - 4, 'm') + ".bsp";
        QTest::newRow("255, two-byte letters") << QString(120, QChar(0xe9)) + "mmmmmmmmmmm.bsp";
    }

    void longNamesSaveTwice()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), typicalMap().build());
        CDelegateBSP d;
        QVERIFY2(d.open(dir.filePath(name), false), qPrintable(d.lastError()));
        for (const char *added : {"one.txt", "two.txt"}) {
            const QByteArray before = readFile(dir.filePath(name));
            QVERIFY(d.addFile(QByteArray(added), false, added));
            QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
            const QStringList files = QDir(dir.path()).entryList(QDir::Files);
            const QString backup = files.filter(".backup").value(0);
            QCOMPARE(files.size(), 2);
            QCOMPARE(backup == name + ".backup", name.toUtf8().size() <= 248);
            QVERIFY(!backup.contains(QChar::ReplacementCharacter));
            QCOMPARE(readFile(dir.filePath(backup)), before);
        }
    }

    void pakfileEditsBesideAWholeNewPakfile_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("none") << "none" << true;
        QTest::newRow("added, removed again") << "added and removed" << true;
        QTest::newRow("new bytes") << "bytes" << false;
        QTest::newRow("deleted") << "delete" << false;
        QTest::newRow("added") << "add" << false;
        QTest::newRow("renamed") << "rename" << false;
    }

    void pakfileEditsBesideAWholeNewPakfile()
    {
        QFETCH(QString, edit);
        QFETCH(bool, allowed);
        // Names the tree files differently ("materials\\Sub//b.vtf") and a
        // record without a node are no edits.
        ZipFixture z;
        MapFixture m = typicalMap(&z);
        z.add("Materials/", "");
        m.lumps[40] = z.build();
        const QByteArray original = m.build();
        MapFile file(original);
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        if (edit == "added and removed")
            QVERIFY(!d.remove(d.addFile(QByteArray("gone"), false, "gone.txt")));
        if (edit == "bytes")
            QVERIFY(d.setData(QByteArray("new"), false, d.findFile("readme.txt")));
        if (edit == "delete")
            QVERIFY(d.remove("readme.txt"));
        if (edit == "add")
            QVERIFY(d.addFile(QByteArray("x"), false, "x.txt"));
        if (edit == "rename")
            QVERIFY(d.rename(d.findNode("materials/sub"), "Other"));
        ZipFixture other;
        other.add("other/one.txt", "1");
        QVERIFY(d.setData(other.build(), false, d.node(40)));

        if (!allowed) {
            // Both cannot apply; neither is dropped without a word.
            FlushSyncronizer s;
            QVERIFY(!d.flush(&s));
            QCOMPARE(d.lastError(), QString(E::Bsp::PakfileEditsWithWholeLump));
            QVERIFY(s.isFailed());
            QCOMPARE(readFile(file.path()), original);
            QVERIFY(temporaries(file.path()).isEmpty());
            return;
        }
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        // The new archive is the pakfile now, and edits of it are kept by
        // the next flush.
        QVERIFY(!d.node(40)->pendingData);
        QVERIFY(d.addFile(QByteArray("later"), false, "later.txt"));
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        CDelegateBSP fresh;
        QVERIFY(fresh.open(file.path(), true));
        QCOMPARE(fresh.pakfileEntries().size(), 2);
        std::unique_ptr<QByteArray> one(fresh.readCurrent("other/one.txt"));
        std::unique_ptr<QByteArray> later(fresh.readCurrent("later.txt"));
        QVERIFY(one && later);
        QCOMPARE(*one + *later, QByteArray("1later"));
    }

    void pakfileNamesMustBeLatin1()
    {
        MapFile file(typicalMap().build());
        CDelegateBSP d;
        QVERIFY(d.open(file.path(), false));
        // Written as "?", two such names would collide and one hide the other.
        const QString japanese = QString::fromUtf8("materials/\u65e5\u672c.vmt");
        QVERIFY(!d.addFile(QByteArray("x"), false, japanese));
        QCOMPARE(d.lastError(), E::Bsp::notLatin1(japanese));
        QCOMPARE(d.nodeCount(), 67);
        CPackageHierarchyNode *readme = d.findFile("readme.txt");
        const QString other = QString::fromUtf8("\u65e5.txt");
        QVERIFY(!d.rename(readme, other));
        QCOMPARE(d.lastError(), E::Bsp::notLatin1(other));
        QCOMPARE(readme->name(), QString("readme.txt"));
        // Lumps keep their names; a name is one path component.
        QVERIFY(!d.rename(d.node(0), "x.lmp"));
        QVERIFY(!d.rename(d.findNode("materials"), "a/b"));
        // Latin-1 beyond ASCII is fine.
        const QString cafe = QString::fromUtf8("caf\u00e9.vmt");
        QVERIFY(d.addFile(QByteArray("e"), false, "materials/" + cafe));
        QVERIFY(d.rename(d.findNode("materials"), "Textures"));
        // A node renamed behind the delegate's back is refused by the flush.
        readme->setName(other);
        QVERIFY(!d.flush(nullptr));
        QCOMPARE(d.lastError(), E::Bsp::notLatin1(other));
        readme->setName("README.txt");
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));
        CDelegateBSP fresh;
        QVERIFY(fresh.open(file.path(), true));
        QCOMPARE(fresh.node(66)->path(true), QString("README.txt"));
        QCOMPARE(fresh.node(67)->path(true), "Textures/" + cafe);
        QCOMPARE(fresh.pakfileEntries()[3]->central.fileName, QByteArray("Textures/caf\xe9.vmt"));
    }

    void outsideToolsAcceptThePakfile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("piped");
        QTest::addColumn<bool>("edit");
        QTest::newRow("stored, no-op") << QStringList{"-0", "-D", "-X"} << false << false;
        QTest::newRow("stored, edited") << QStringList{"-0", "-D"} << false << true;
        QTest::newRow("descriptors, edited") << QStringList{"-0", "-D"} << true << true;
        QTest::newRow("deflated, no-op") << QStringList{"-D"} << false << false;
        QTest::newRow("deflated, edited") << QStringList{"-D"} << true << true;
    }

    void outsideToolsAcceptThePakfile()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, piped);
        QFETCH(bool, edit);
        if (QStandardPaths::findExecutable("zip").isEmpty() ||
            QStandardPaths::findExecutable("unzip").isEmpty() ||
            QStandardPaths::findExecutable("python3").isEmpty())
            QSKIP("zip, unzip or python3 is not installed");
        QTemporaryDir dir;
        const QList<QPair<QString, QByteArray>> files{
            {"materials/a.vmt", QByteArray(2000, 'a')},
            {"materials/sub/b.vtf", QByteArray("vtf bytes ") + QByteArray(3000, 'v')},
            {"top.txt", "top"}};
        const QByteArray archive = zipTool(dir.path(), options, files, piped);
        QVERIFY(!archive.isEmpty());
        MapFixture m = typicalMap();
        m.lumps[40] = archive;
        MapFile file(m.build());
        CDelegateBSP d;
        QVERIFY2(d.open(file.path(), false), qPrintable(d.lastError()));
        QMap<QString, QByteArray> expected;
        for (const auto &f : files)
            expected[f.first] = f.second;
        if (edit) {
            QVERIFY(d.setData(QByteArray("replaced"), false, d.findFile("materials/a.vmt")));
            QVERIFY(d.remove("top.txt"));
            QVERIFY(d.addFile(QByteArray("added file"), false, "new/added.txt"));
            expected["materials/a.vmt"] = "replaced";
            expected.remove("top.txt");
            expected["new/added.txt"] = "added file";
        }
        QVERIFY2(d.flush(nullptr), qPrintable(d.lastError()));

        const QString pak = dir.filePath("written.zip");
        writeFile(pak, MapView(readFile(file.path())).lump(40));
        QString output;
        QVERIFY2(unzipAccepts(pak, &output), qPrintable(output));
        const QJsonObject verdict = pythonZip(pak);
        QVERIFY2(!verdict.contains("error"), qPrintable(verdict["error"].toString()));
        QVERIFY2(verdict["bad"].isNull(), qPrintable(verdict["bad"].toString()));
        const QJsonArray entries = verdict["entries"].toArray();
        QCOMPARE(entries.size(), expected.size());
        for (const QJsonValue &v : entries) {
            const QJsonArray e = v.toArray();
            const QString name = e[0].toString();
            QVERIFY2(expected.contains(name), qPrintable(name));
            QCOMPARE(e[7].toString().toLatin1(), expected[name]);
            // No data descriptors are written.
            QCOMPARE(e[1].toInt() & 8, 0);
            const bool replaced = edit && name != "materials/sub/b.vtf";
            if (replaced)
                QCOMPARE(e[2].toInt(), 0);
            if (name == "new/added.txt") {
                QCOMPARE(e[3].toInt(), 20);
                QCOMPARE(e[4].toInt(), 10);
                QCOMPARE(e[5].toArray()[0].toInt(), 1980);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestBspFlush)
#include "tst_bspflush.moc"
