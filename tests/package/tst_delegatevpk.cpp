/*
 * Checks how CDelegateVPK opens VPK directory files and reads their entries, using packages built
 * in a temporary folder from VpkTree records wrapped by VpkFixture::directory. Each check writes
 * archive parts 0 and 12 next to the directory file with writePackage, opens it, and then compares
 * parsed fields, node lookups, sizes and read results. The readAll helper turns a failed read into
 * a "<failed: ...>" string holding lastError, so failures can be compared as bytes. Scenarios
 * include header versions, how parts are named and found, files swapped or replaced with pipes
 * during use, truncated or hostile trees, fuzzed input, and preload bytes of every size.
 */
#include "ArchiveErrors.h"
#include "CDelegateVPK.h"
#include "CPackageHierarchyNode.h"
#include "CVPKDirectoryEntry.h"
#include "FlushSyncronizer.h"
#include "Fuzz.h"
#include "HeldEntry.h"
#include "NoProc.h"
#include "OpenWatch.h"
#include "PackageErrors.h"
#include "PlantedNames.h"
#include "ReadForUser.h"
#include "VpkFixture.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Archive 0 serves readme (offset 0, length 11, "hello world") and noext (offset 11, length 3,
// "abc"). It is 14 bytes long, so reads past that end fail.
const QByteArray Archive0 = "hello worldabc";
// Archive 12 serves notes at offset 4, length 5, which gives "ABCDE" after skipping "0123".
const QByteArray Archive12 = "0123ABCDEFGH";
// Data stored after the tree in the directory file. Offsets count from its start, so top.txt at
// offset 2, length 6 skips "xx" and reads "inside".
const QByteArray Embedded = "xxinside";

// Bitwise CRC-32 (zip polynomial): the value a packer stores for each file.
quint32 crcOf(const QByteArray &bytes)
{
    // The register starts at all ones and is complemented on return, as in the standard CRC-32.
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        // This is the reflected form, so the low bit of each byte goes in first and the register
        // shifts right.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

// Every kind of storage: archive 0, archive 12 after preload bytes, data in
// the directory file, preload bytes only (its archive does not exist), a blank
// path, a blank extension.
QByteArray standardTree()
{
    // Each file call takes the name, archive index, offset, length, preload bytes and CRC, and it
    // applies to the last ext and path set. Record order fixes each entry's index.
    VpkTree t;
    t.ext("txt")
        .path("docs")
        .file("readme", 0, 0, 11, {}, crcOf("hello world"))
        .file("notes", 12, 4, 5, "pre:", crcOf("pre:ABCDE"))
        .path(" ")
        .file("top", VpkTree::InDirectory, 2, 6, {}, crcOf("inside"));
    // Archive 5 is never written. The entry still reads because its length is 0, so only its
    // preload bytes are needed.
    t.ext("cfg").path("/cfg/sub/").file("preonly", 5, 0, 0, "PRELOAD ONLY", crcOf("PRELOAD ONLY"));
    // An extension of " " gives names with no dot, so this entry is found as "bin/noext". A path
    // of " " puts top.txt at the root.
    t.ext(" ").path("bin").file("noext", 0, 11, 3, {}, crcOf("abc"));
    return t.finish();
}

// Expected pairs the path that findFile accepts with the whole content of the entry: preload bytes
// followed by the stored data.
struct Expected
{
    QString path;
    QByteArray bytes;
};

// Kept in the same order as the records in standardTree, so element i matches entryIndex i and
// storedSize(i).
const QVector<Expected> StandardFiles = {
    {"docs/readme.txt", "hello world"},
    {"docs/notes.txt", "pre:ABCDE"},
    {"top.txt", "inside"},
    {"cfg/sub/preonly.cfg", "PRELOAD ONLY"},
    {"bin/noext", "abc"},
};

// readCurrent hands back an owned buffer or null. The unique_ptr frees it, and a null result
// becomes a string built from lastError.
QByteArray readAll(CDelegateVPK &vpk, const QString &path)
{
    std::unique_ptr<QByteArray> bytes(vpk.readCurrent(path));
    return bytes ? *bytes : QByteArray("<failed: " + vpk.lastError().toLatin1() + ">");
}

// A device whose every write fails.
class RefusingDevice : public QIODevice
{
protected:
    // Both overrides report an error, so any write to this device fails. It is used to check how a
    // failed write of preload bytes is reported.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// Each slot runs on its own package in a fresh QTemporaryDir. The _data slots feed rows through
// QFETCH.
class TestDelegateVPK : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryKindOfStorage_data();
    void readsEveryKindOfStorage();
    void footerLengthIsANoticeNotADialog();
    void refusesVersionThree();
    void archiveNamesAndTheirFailures();
    void partsAreReadAsOpened_data();
    void partsAreReadAsOpened();
    void directoryExchangedWithALinkToAPipe_data();
    void directoryExchangedWithALinkToAPipe();
    void offsetsAreCheckedAgainstTheArchive_data();
    void offsetsAreCheckedAgainstTheArchive();
    void treeCutShortKeepsEarlierEntries_data();
    void treeCutShortKeepsEarlierEntries();
    void treeShapes();
    void unsignedDirectoryIsABareTree();
    void requestsAndFlush();
    void survivesDamagedDirectories();
    void opensLargeDirectory_data();
    void opensLargeDirectory();
    void stringsLongerThanTheReadBuffer();
    void preloadBytesOfEverySize_data();
    void preloadBytesOfEverySize();

private:
    // Writes both archive parts and then the directory file, and returns the directory's path.
    // Files already at those names are overwritten, so one folder can be reused for several opens.
    // The part names can be changed to check case and base-name matching.
    QString writePackage(const QTemporaryDir &dir, const QString &dirName, const QByteArray &bytes,
                         const QString &archive0 = "pak01_000.vpk",
                         const QString &archive12 = "pak01_012.vpk")
    {
        VpkFixture::writeFile(dir.filePath(archive0), Archive0);
        VpkFixture::writeFile(dir.filePath(archive12), Archive12);
        const QString path = dir.filePath(dirName);
        VpkFixture::writeFile(path, bytes);
        return path;
    }
};

// The third row writes the directory and both parts in mixed case, so the part lookup has to
// ignore case in both the base name and ".vpk".
void TestDelegateVPK::readsEveryKindOfStorage_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<QString>("dirName");
    QTest::addColumn<QString>("archive0");
    QTest::addColumn<QString>("archive12");
    const QString dir("pak01_dir.vpk"), a0("pak01_000.vpk"), a12("pak01_012.vpk");
    QTest::newRow("v1") << 1u << dir << a0 << a12;
    QTest::newRow("v2") << 2u << dir << a0 << a12;
    QTest::newRow("v2 names in other case")
        << 2u << QString("pak01_DIR.vpk") << QString("PAK01_000.vpk") << QString("pak01_012.VPK");
}

void TestDelegateVPK::readsEveryKindOfStorage()
{
    QFETCH(quint32, version);
    QFETCH(QString, dirName);
    QFETCH(QString, archive0);
    QFETCH(QString, archive12);
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, dirName, VpkFixture::directory(version, standardTree(), Embedded),
                     archive0, archive12);

    CDelegateVPK vpk;
    QVERIFY2(vpk.open(path, false), qPrintable(vpk.lastError()));
    QCOMPARE(vpk.type(), 4);
    QCOMPARE(vpk.version(), version);
    // A tree read to its end marker counts as complete.
    QVERIFY(vpk.isComplete());
    QCOMPARE(vpk.fileName(), path);
    QCOMPARE(vpk.entries().size(), StandardFiles.size());
    // Every record in standardTree is kept, so there is one node per entry.
    QCOMPARE(vpk.nodeCount(), StandardFiles.size());
    QCOMPARE(vpk.root()->name(), QString("root"));
    QCOMPARE(vpk.root()->counts(), qMakePair(4, 5)); // docs, cfg, cfg/sub, bin

    for (int i = 0; i < StandardFiles.size(); ++i) {
        const Expected &e = StandardFiles[i];
        CPackageHierarchyNode *node = vpk.findFile(e.path);
        QVERIFY2(node, qPrintable(e.path));
        // Entry indexes follow record order, so findFile must land on the node that carries record
        // i.
        QCOMPARE(node->entryIndex, i);
        QCOMPARE(node->path(true), e.path);
        // Stored size includes preload bytes: for notes, 4 ("pre:") plus 5 gives 9.
        QCOMPARE(vpk.storedSize(i), e.bytes.size());
        QCOMPARE(vpk.sizeOnDisk(i), e.bytes.size());
        QCOMPARE(readAll(vpk, e.path), e.bytes);
        QCOMPARE(vpk.entries()[i]->crc, crcOf(e.bytes));
    }
    // Entry 2 (top.txt) was written with VpkTree::InDirectory, so its data comes from the
    // directory file itself.
    QCOMPARE(vpk.entries()[2]->archiveIndex, CVPKDirectoryEntry::DirectoryArchive);
    // The root's size sums every file, preload included: 11 + 9 + 6 + 12 + 3 = 41.
    QCOMPARE(vpk.size(vpk.root()), qint64(11 + 9 + 6 + 12 + 3));
    // Reads leave the file pointed at the archive last used; the directory
    // name stays what was opened.
    QCOMPARE(vpk.fileName(), path);
}

// Version 2 has an extra header field. A nonzero footer length is reported through the notice
// signal as a name/value pair, once per open.
void TestDelegateVPK::footerLengthIsANoticeNotADialog()
{
    QTemporaryDir dir;
    const QString v2 = writePackage(dir, "pak01_dir.vpk",
                                    VpkFixture::directory(2, standardTree(), Embedded, 4242));
    CDelegateVPK vpk;
    QSignalSpy spy(&vpk, &CDelegateVPK::notice);
    QVERIFY(vpk.open(v2, true));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("Footer Length"));
    QCOMPARE(spy.at(0).at(1).toString(), QString("4242"));
    // The footer length read from the header is kept and can be fetched with headerExtra(1).
    QCOMPARE(vpk.headerExtra(1), 4242u);
    QVERIFY(vpk.open(v2, true));
    QCOMPARE(spy.count(), 2);

    // Rewritten as version 1, which has no footer field, so reopening emits no further notice.
    VpkFixture::writeFile(v2, VpkFixture::directory(1, standardTree()));
    QVERIFY(vpk.open(v2, true));
    QCOMPARE(spy.count(), 2);
}

// An unsupported version fails the open with TooNew, emits no notice, and leaves no open file and
// no root node.
void TestDelegateVPK::refusesVersionThree()
{
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(3, standardTree(), Embedded));
    CDelegateVPK vpk;
    QSignalSpy spy(&vpk, &CDelegateVPK::notice);
    QVERIFY(!vpk.open(path, true));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::TooNew));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!vpk.isOpen());
    QVERIFY(!vpk.root());
}

void TestDelegateVPK::archiveNamesAndTheirFailures()
{
    QTemporaryDir dir;
    const QByteArray bytes = VpkFixture::directory(1, standardTree(), Embedded);

    // Parts are "<base>_<index, three digits or more>.vpk" beside the
    // directory, the base its name up to "_dir.vpk" in any case: each entry
    // reads from its own part, and one that is no file is named in full.
    VpkTree numbered;
    // Entries in archives 3, 12 and 123 show that an index with more than three digits is spelled
    // out in full. Archive 0's bytes are written as "pak01_003.vpk", so "a" reads "hello" and "b"
    // reads "ABCD" from part 12 at offset 4.
    numbered.ext("bin").path("p").file("a", 3, 0, 5).file("b", 12, 4, 4).file("c", 123, 0, 1);
    CDelegateVPK vpk;
    QVERIFY(vpk.open(writePackage(dir, "pak01_DIR.vpk", VpkFixture::directory(1, numbered.finish()),
                                  "pak01_003.vpk"),
                     true));
    // A folder at the name of part 123 makes that part fail to open. The error carries the full
    // part path and the not-a-regular-file reason.
    QVERIFY(QDir(dir.path()).mkdir("pak01_123.vpk"));
    QCOMPARE(readAll(vpk, "p/a.bin"), Archive0.left(5));
    QCOMPARE(readAll(vpk, "p/b.bin"), QByteArray("ABCD"));
    // The reason text is built from an entry whose mode is S_IFDIR, with every other field zero.
    const QString folder = HeldEntry::notRegularReason({{}, 0, 0, 0, S_IFDIR});
    QCOMPARE(readAll(vpk, "p/c.bin"),
             "<failed: " +
                 PackageErrors::packagePartOpen(dir.filePath("pak01_123.vpk"), folder).toUtf8() +
                 ">");

    // A missing archive fails only the entries stored in it.
    const QString path = writePackage(dir, "pak01_DIR.vpk", bytes);
    QVERIFY(vpk.open(path, true));
    // Part 12 is removed after a successful open. Only notes, stored there, fails, which shows
    // parts are opened when they are read and not during the open.
    QVERIFY(QFile::remove(dir.filePath("pak01_012.vpk")));
    QCOMPARE(readAll(vpk, "docs/notes.txt"),
             QByteArray("<failed: File Error: Package does not exist>"));
    QCOMPARE(readAll(vpk, "docs/readme.txt"), QByteArray("hello world"));
    QCOMPARE(readAll(vpk, "cfg/sub/preonly.cfg"), QByteArray("PRELOAD ONLY"));

    // A directory named only "_dir.vpk" has parts named "_012.vpk".
    const QString bare = writePackage(dir, "_dir.vpk", bytes, "_000.vpk", "_012.vpk");
    QVERIFY(vpk.open(bare, true));
    QCOMPARE(readAll(vpk, "docs/notes.txt"), QByteArray("pre:ABCDE"));

    // Without "_dir.vpk" in its name a directory cannot name archives, but its
    // own data and preload bytes stay readable.
    const QString single = dir.filePath("single.vpk");
    VpkFixture::writeFile(single, bytes);
    QVERIFY(vpk.open(single, true));
    QVERIFY(!vpk.isMultiArchive());
    QCOMPARE(
        readAll(vpk, "docs/readme.txt"),
        QByteArray("<failed: Request Error: File name not compatible with archive segmentation>"));
    QCOMPARE(readAll(vpk, "top.txt"), QByteArray("inside"));
    QCOMPARE(readAll(vpk, "cfg/sub/preonly.cfg"), QByteArray("PRELOAD ONLY"));

    // "_dir.vpk" in a folder name does not make archives outside the folder,
    // not even where such a part is there.
    QVERIFY(QDir(dir.path()).mkdir("x_dir.vpk"));
    // A real "x_000.vpk" sits beside the folder, yet it must not be used: only the directory
    // file's own name can make the package multi-archive.
    QVERIFY(VpkFixture::writeFile(dir.filePath("x_000.vpk"), Archive0));
    const QString nested = dir.filePath("x_dir.vpk/plain.vpk");
    VpkFixture::writeFile(nested, bytes);
    QVERIFY(vpk.open(nested, true));
    QVERIFY(!vpk.isMultiArchive());
    QCOMPARE(
        readAll(vpk, "docs/readme.txt"),
        QByteArray("<failed: Request Error: File name not compatible with archive segmentation>"));
}

namespace {

// What is at the name of archive 0, or happens to it, in a team folder
// (setgid, shared with another user's group).
enum PartChange
{
    // Archive 0's name is this user's link into a 0700 folder, which the user can read.
    OwnLink,
    TheirFile,
    TheirLinkToPublic,
    TheirLinkToPrivate,
    TheirLinkToPrivateInOtherCase,
    // The link's target passes through the private folder and climbs back out to the public part,
    // so every step along the path is checked, not just where it ends.
    TheirLinkThroughPrivate,
    TheirLinkToPipe,
    Pipe,
    PipeInOtherCase,
    // After a read, archive 0 is renamed over with different bytes; the part already held must
    // keep being read.
    PartSwappedAfterRead,
    // After the open, the directory file is renamed over with other embedded data; entry data must
    // still come from the file that was opened.
    DirectorySwappedAfterOpen,
};

} // namespace

// Every case runs twice through NoProc::bothWays, which passes a row-name suffix and the flag. An
// empty reason means archive 0 is expected to read "hello world".
void TestDelegateVPK::partsAreReadAsOpened_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("partName");
    // Empty where the entry of archive 0 reads as ever.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("noProc");
    const QString part("pak01_000.vpk"), otherCase("PAK01_000.VPK"), read;
    // The reason expected when archive 0's name resolves to a FIFO.
    const QString pipe = HeldEntry::notRegularReason({{}, 0, 0, 0, S_IFIFO});
    const QString othersLink(ReadForUser::OthersLinkReason);
    NoProc::bothWays([&](const QString &end, bool noProc) {
        const auto row = [&](const char *name, int change, const QString &partName,
                             const QString &reason) {
            // Without /proc the list of a part another user's link leads to
            // cannot be read unopened: it is refused.
            QTest::newRow(qPrintable(name + end))
                << change << partName
                << (noProc && change == TheirLinkToPublic ? othersLink : reason) << noProc;
        };
        row("own link into a private folder", OwnLink, part, read);
        row("their file", TheirFile, part, read);
        row("their link to a public file", TheirLinkToPublic, part, read);
        row("their link to a private file", TheirLinkToPrivate, part, othersLink);
        row("their link to a private file, in other case", TheirLinkToPrivateInOtherCase, otherCase,
            othersLink);
        row("their link to a public part through a private folder", TheirLinkThroughPrivate, part,
            othersLink);
        row("their link to a pipe", TheirLinkToPipe, part, pipe);
        row("pipe", Pipe, part, pipe);
        row("pipe in other case", PipeInOtherCase, otherCase, pipe);
        row("part renamed over after a read", PartSwappedAfterRead, part, read);
        row("directory renamed over after the open", DirectorySwappedAfterOpen, part, read);
    });
}

void TestDelegateVPK::partsAreReadAsOpened()
{
    QFETCH(int, change);
    QFETCH(QString, partName);
    QFETCH(QString, reason);
    QFETCH(bool, noProc);
    using namespace PlantedNames;
    const NoProc without(noProc);
    // The cases that need files or links owned by another user, which only root can create.
    const bool theirs = change == TheirFile || change == TheirLinkToPublic ||
                        change == TheirLinkToPrivate || change == TheirLinkToPrivateInOtherCase ||
                        change == TheirLinkThroughPrivate || change == TheirLinkToPipe;
    if (theirs && ::geteuid() != 0)
        QSKIP("Needs files of another user: run as root");
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, standardTree(), Embedded));
    const QString part = dir.filePath(partName);
    // A team folder that the other user's group may enter, with a folder of
    // this user's that they may not and one that anyone may.
    const QString secret = dir.filePath("private/part"), open = dir.filePath("public/part");
    // writePackage's archive 0 is removed so each case can place its own kind of object at that
    // name. The private folder (0700) and public folder (0755) hold the link targets.
    QVERIFY(QFile::remove(dir.filePath("pak01_000.vpk")) &&
            ::mkdir(QFile::encodeName(dir.filePath("private")), 0700) == 0 &&
            ::mkdir(QFile::encodeName(dir.filePath("public")), 0755) == 0 &&
            file(secret, "PRIVATE BYTES") && file(open, Archive0));
    // As root, the package folder gets group Nobody and mode 02770 (setgid, group-writable), the
    // shape of a shared team folder.
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(dir.path()), 0, Nobody) == 0 &&
                ::chmod(QFile::encodeName(dir.path()), 02770) == 0);
    // The third argument to link is true exactly in the cases where the link must belong to the
    // other user.
    if (change == OwnLink)
        QVERIFY(VpkFixture::writeFile(secret, Archive0) && link(secret, part));
    else if (change == TheirLinkToPublic)
        QVERIFY(link(open, part, true));
    else if (change == TheirLinkToPrivate || change == TheirLinkToPrivateInOtherCase)
        QVERIFY(link(secret, part, true));
    else if (change == TheirLinkThroughPrivate)
        QVERIFY(QDir().mkdir(dir.filePath("private/sub")) &&
                link(dir.filePath("private/sub/../../public/part"), part, true));
    else if (change == TheirLinkToPipe)
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("public/pipe")).constData(), 0600) == 0 &&
                link(dir.filePath("public/pipe"), part, true));
    else if (change == Pipe || change == PipeInOtherCase)
        QCOMPARE(::mkfifo(QFile::encodeName(part).constData(), 0666), 0);
    else
        QVERIFY(file(part, Archive0, theirs));

    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    // Writes a new file and renames it over the name. The name then points at a new file while any
    // descriptor opened earlier still reads the old one.
    const auto swap = [&](const QString &name, const QByteArray &bytes) {
        return VpkFixture::writeFile(dir.filePath("new"), bytes) &&
               ::rename(QFile::encodeName(dir.filePath("new")), QFile::encodeName(name)) == 0;
    };
    if (change == PartSwappedAfterRead) {
        // Reading first makes archive 0 held before the swap, so later reads must give "hello
        // world", not "HELLO WORLD".
        QCOMPARE(readAll(vpk, "docs/readme.txt"), QByteArray("hello world"));
        QVERIFY(swap(part, "HELLO WORLDABC"));
    } else if (change == DirectorySwappedAfterOpen) {
        // If the directory were read again by name, top.txt would come out of "xxOUTSIDE"; the
        // check at the read of top.txt expects "inside".
        QVERIFY(swap(path, VpkFixture::directory(1, standardTree(), "xxOUTSIDE")));
    }

    const QByteArray expected =
        reason.isEmpty()
            ? QByteArray("hello world")
            : "<failed: " + PackageErrors::packagePartOpen(part, reason).toUtf8() + ">";
    // Twice: a part that fails, fails alike; one that was read stays the file
    // it was. The other archives and the directory's own data read on,
    // after a read of archive 0. A pipe is never opened.
    const OpenWatch watch(change == TheirLinkToPipe ? dir.filePath("public/pipe") : part);
    QCOMPARE(readAll(vpk, "docs/readme.txt"), expected);
    // Only for pipe reasons: the watch must be active and must have seen no open of the FIFO.
    QVERIFY(!reason.startsWith("a named pipe") || (watch.isWatching() && !watch.wasOpened()));
    QCOMPARE(readAll(vpk, "top.txt"), QByteArray("inside"));
    QCOMPARE(readAll(vpk, "docs/notes.txt"), QByteArray("pre:ABCDE"));
    QCOMPARE(readAll(vpk, "docs/readme.txt"), expected);
}

// The directory file and a link to a pipe change places over and over
// while the package is opened: each open is of what its look found, with
// /proc or without it, and the pipe is never opened.
void TestDelegateVPK::directoryExchangedWithALinkToAPipe_data()
{
    QTest::addColumn<bool>("noProc");
    NoProc::bothWays([](const QString &end, bool noProc) {
        QTest::newRow(qPrintable("exchanged" + end)) << noProc;
    });
}

void TestDelegateVPK::directoryExchangedWithALinkToAPipe()
{
    QFETCH(bool, noProc);
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, standardTree(), Embedded));
    const QString pipe = dir.filePath("pipe"), bait = dir.filePath("bait");
    // bait is a symlink to a FIFO, so any open that follows it would block or read the pipe.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, bait));
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(bait);
    const NoProc without(noProc);
    const OpenWatch watch(pipe);
    std::atomic<bool> done{false};
    // Swaps the directory and the link atomically in a loop, so each open finds either the real
    // directory or a link to the pipe at the path.
    std::thread exchanger([&] {
        while (!done)
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    });
    int opened = 0;
    // Across 2000 opens, some must succeed, and the FIFO must never be opened, whatever the
    // timing.
    for (int i = 0; i < 2000; ++i) {
        CDelegateVPK vpk;
        opened += vpk.open(path, true);
    }
    // The thread is stopped and joined before the checks, so no exchange runs while results are
    // read.
    done = true;
    exchanger.join();
    QVERIFY(watch.isWatching());
    QVERIFY(!watch.wasOpened());
    QVERIFY(opened > 0);
}

void TestDelegateVPK::offsetsAreCheckedAgainstTheArchive_data()
{
    QTest::addColumn<quint16>("archive");
    QTest::addColumn<quint32>("offset");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<QString>("error");
    // Offset 0x7FFFFFF0 lies beyond archive 0's 14 bytes, which gives a seek error.
    QTest::newRow("offset past archive end")
        << quint16(0) << 0x7FFFFFF0u << 4u << QString(PackageErrors::StreamSeekError);
    // From offset 10 only 4 bytes remain, far short of the length asked for, which gives an
    // incomplete read.
    QTest::newRow("length past archive end")
        << quint16(0) << 10u << 0xFFFFFFF0u << QString(PackageErrors::StreamIncompleteRead);
    // The tree has no data after it, so 4096 bytes of directory data cannot be read.
    QTest::newRow("directory data past file end")
        << CVPKDirectoryEntry::DirectoryArchive << 0u << 4096u
        << QString(PackageErrors::StreamIncompleteRead);
}

void TestDelegateVPK::offsetsAreCheckedAgainstTheArchive()
{
    QFETCH(quint16, archive);
    QFETCH(quint32, offset);
    QFETCH(quint32, length);
    QFETCH(QString, error);
    QTemporaryDir dir;
    VpkTree t;
    t.ext("bin").path("p").file("big", archive, offset, length);
    const QString path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, t.finish()));
    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    const int only = 0;
    // storedSize is an int clamped at INT_MAX: 0xFFFFFFF0 gives INT_MAX, while 4 and 4096 come
    // back as they are.
    QCOMPARE(vpk.storedSize(only), int(qMin<qint64>(length, INT_MAX)));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(!vpk.writeStored(&out, 0));
    QCOMPARE(vpk.lastError(), error);
    // Nothing reaches the device on failure, not even the 4 bytes that exist after offset 10.
    QVERIFY(out.data().isEmpty());
}

void TestDelegateVPK::treeCutShortKeepsEarlierEntries_data()
{
    QTest::addColumn<QByteArray>("file");
    // A tree cut right after its first record, then `tail`, in a signed file.
    const auto cut = [](const QByteArray &tail, bool signature = true) {
        VpkTree t;
        t.ext("txt").path("a").file("first", 0, 0, 5);
        const QByteArray tree = t.finish().chopped(3) + tail;
        return signature ? VpkFixture::directory(1, tree) : tree;
    };
    // The second record claims 200 preload bytes; 3 follow.
    ByteBuilder record;
    // Fields after the name are CRC, preload count 200, archive index, offset, length and the
    // 0xFFFF terminator. Only 3 preload bytes follow before the file ends.
    record.cstring("second").u32(0).u16(200).u16(0).u32(0).u32(0).u16(0xFFFF).bytes("abc");
    QTest::newRow("preload bytes") << cut(record.data());
    // The file stops where the next file name under "a" would start.
    QTest::newRow("where a file name would begin") << cut({});
    // The empty name ends path "a", and folder name "b/c" runs into the end of the file without
    // its NUL.
    QTest::newRow("inside a folder name") << cut(QByteArray("\0b/c", 4));
    // Two NULs close both the file list and the path list, and extension "cf" is cut short.
    QTest::newRow("inside an extension") << cut(QByteArray("\0\0cf", 4));
    QTest::newRow("without the signature") << cut({}, false);
}

void TestDelegateVPK::treeCutShortKeepsEarlierEntries()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = writePackage(dir, "pak01_dir.vpk", file);
    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    // The open still succeeds. It marks the tree incomplete, reports ReadIncompleteRead and keeps
    // the one whole record.
    QVERIFY(!vpk.isComplete());
    QCOMPARE(vpk.lastError(), QString(PackageErrors::ReadIncompleteRead));
    QCOMPARE(vpk.entries().size(), 1);
    QCOMPARE(readAll(vpk, "a/first.txt"), QByteArray("hello"));
}

void TestDelegateVPK::treeShapes()
{
    QTemporaryDir dir;
    CDelegateVPK vpk;

    // A path listed twice names one file carrying the later record.
    VpkTree dup;
    // Paths match without regard to case, so "A/SAME.txt" is the same file as "a/same.txt".
    dup.ext("txt")
        .path("a")
        .file("same", 0, 0, 5)
        .file("other", 0, 6, 5)
        .path("A")
        .file("SAME", 0, 11, 3);
    QString path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, dup.finish()));
    QVERIFY(vpk.open(path, true));
    // nodeCount counts record slots. Slot 0 lost its node to record 2, the later "SAME" record,
    // which reads "abc" at offset 11.
    QCOMPARE(vpk.nodeCount(), 3);
    QVERIFY(!vpk.node(0));
    QCOMPARE(vpk.node(2), vpk.findFile("a/same.txt"));
    QCOMPARE(vpk.root()->counts(), qMakePair(1, 2));
    QCOMPARE(readAll(vpk, "a/same.txt"), QByteArray("abc"));

    // Names that would climb out of an extraction folder, and paths too long
    // for one, are left out, and the open says so once.
    VpkTree unsafe;
    // Set aside: passwd, y, up, the long name, "p/" (blank name and blank extension) and "p/..".
    // Kept in fine: f, " " (as ".txt"), g and h.
    unsafe.ext("txt")
        .path("../../etc")
        .file("passwd", 0, 0, 5)
        .path("ok/./x")
        .file("y", 0, 0, 5)
        .path("fine")
        .file("f", 0, 0, 5)
        .file(" ", 0, 0, 1)
        .file("../../up", 0, 0, 1)
        .file("g", 0, 0, 1)
        .file("h", 0, 0, 1)
        .path("long")
        .file(QByteArray(1100, 'n'), 0, 0, 1);
    unsafe.ext(" ").path("p").file(" ", 0, 0, 1).file("..", 0, 0, 1);
    path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, unsafe.finish()));
    QVERIFY(vpk.open(path, true));
    // The warning names the first five set-aside paths in record order and summarises the sixth as
    // "and 1 more".
    QCOMPARE(vpk.setAsideCount(), 6);
    // All ten records keep their slots, including the six set aside.
    QCOMPARE(vpk.nodeCount(), 10);
    QVERIFY(vpk.findFile("fine/f.txt"));
    // A name of " " becomes empty but keeps its extension, so it is found as "fine/.txt".
    QVERIFY(vpk.findFile("fine/.txt"));
    QCOMPARE(vpk.root()->counts(), qMakePair(1, 4));
    QCOMPARE(vpk.warnings(),
             QStringList("Package Warning: 6 files are left out because their paths "
                         "cannot be extracted safely: \"../../etc/passwd.txt\", "
                         "\"ok/./x/y.txt\", \"fine/../../up.txt\", \"long/" +
                         QString(195, 'n') + "\", \"p/\" and 1 more"));

    // UTF-8 names keep their last bytes: 0x85 and 0xA0 are no white space.
    VpkTree utf8;
    utf8.ext("txt").path("voil\xC3\xA0").file("\xE5\x86\x85", 0, 0, 5);
    path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, utf8.finish()));
    QVERIFY(vpk.open(path, true));
    QCOMPARE(readAll(vpk, QString::fromLatin1("voil\xC3\xA0/\xE5\x86\x85.txt")),
             QByteArray("hello"));

    // Paths nested deeper than any real package are set aside, and a hostile
    // one of 100,000 levels costs no time.
    VpkTree deep;
    QByteArray levels;
    // "ok" sits at the deepest level allowed. "deeper", one level below it, and the 100,000-level
    // path are both set aside, so only node 0 exists.
    for (int i = 0; i < CDelegateVPK::MaxTreeDepth - 1; ++i)
        levels += "d/";
    deep.ext("txt").path(levels).file("ok", 0, 0, 5).path(levels + "x").file("deeper", 0, 0, 5);
    QByteArray hostile;
    for (int i = 0; i < 100000; ++i)
        hostile += "a/";
    deep.path(hostile).file("f", 0, 0, 5);
    path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, deep.finish()));
    QVERIFY(vpk.open(path, true));
    QCOMPARE(vpk.setAsideCount(), 2);
    QVERIFY(vpk.node(0) && !vpk.node(1) && !vpk.node(2));
    QCOMPARE(readAll(vpk, QString(levels) + "ok.txt"), QByteArray("hello"));

    // A file where a folder is needed, and the other way round: those
    // entries are set aside with a warning, the rest of the archive opens.
    VpkTree clash;
    // Record 1 needs "a/b" as a folder after record 0 made it a file. Record 3 makes "d/e" a file
    // after record 2 used it as a folder. Only these two are set aside.
    clash.ext(" ").path("a").file("b", 0, 0, 1).path("a/b").file("c", 0, 0, 1);
    clash.path("d/e").file("f", 0, 0, 1).path("d").file("e", 0, 0, 1).path("g").file("h", 0, 0, 1);
    path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, clash.finish()));
    QVERIFY2(vpk.open(path, true), qPrintable(vpk.lastError()));
    QCOMPARE(vpk.setAsideCount(), 2);
    QVERIFY(vpk.node(0) && !vpk.node(1) && vpk.node(2) && !vpk.node(3) && vpk.node(4));
    QCOMPARE(vpk.warnings(), QStringList({PackageErrors::folderClash("Package", "a/b/c"),
                                          PackageErrors::folderClash("Package", "d/e")}));
    QCOMPARE(readAll(vpk, "g/h"), QByteArray("h"));
}

void TestDelegateVPK::unsignedDirectoryIsABareTree()
{
    QTemporaryDir dir;
    // The directory holds only a bare tree with no header. It still opens, reporting version 0 and
    // no signature.
    const QString path = writePackage(dir, "pak01_dir.vpk", standardTree());
    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    QVERIFY(!vpk.hasSignature());
    QCOMPARE(vpk.version(), 0u);
    QCOMPARE(vpk.entries().size(), StandardFiles.size());
    QCOMPARE(readAll(vpk, "docs/notes.txt"), QByteArray("pre:ABCDE"));

    // A file whose tree gives no whole record is no directory.
    VpkFixture::writeFile(path, "a text file\n");
    QVERIFY(!vpk.open(path, true));
    QCOMPARE(vpk.lastError(), QString(ArchiveErrors::VpkHeader));
}

void TestDelegateVPK::requestsAndFlush()
{
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, standardTree(), Embedded));
    CDelegateVPK vpk;
    // An empty path and a missing file fail with different errors.
    QVERIFY(!vpk.open(QString(), true));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::InvalidFilePath));
    QVERIFY(!vpk.open(dir.filePath("missing_dir.vpk"), true));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::FileOpen));

    // After this open the package reports itself read-only. The calls below are checked in order:
    // no device, device not open, device not writable, index out of range.
    QVERIFY(vpk.open(path, false));
    QVERIFY(vpk.isReadOnly());
    QBuffer closed;
    QVERIFY(!vpk.writeStored(nullptr, 0));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::DeviceInvalid));
    QVERIFY(!vpk.writeStored(&closed, 0));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::DeviceNotOpen));
    closed.open(QIODevice::ReadOnly);
    QVERIFY(!vpk.writeStored(&closed, 0));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::DeviceNotWritable));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(!vpk.writeStored(&out, StandardFiles.size()));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::FileIndexOutOfBounds));
    QCOMPARE(vpk.storedSize(-1), 0);

    // Preload bytes that cannot be written fail the read.
    RefusingDevice refusing;
    refusing.open(QIODevice::WriteOnly);
    QVERIFY(!vpk.writeStored(&refusing, 3));
    QCOMPARE(vpk.lastError(), QString(PackageErrors::StreamIncompleteWrite));

    // Pending data counts for the size on disk.
    CPackageHierarchyNode *node = vpk.findFile("top.txt");
    // Pending data replaces the size on disk (100), while storedSize still gives the 6 bytes in
    // the package.
    QVERIFY(vpk.setData(QByteArray(100, 'x'), false, node));
    QCOMPARE(vpk.sizeOnDisk(node->entryIndex), 100);
    QCOMPARE(vpk.storedSize(node->entryIndex), 6);

    // flush fails with NoFlushLogic, marks the synchroniser failed, and also returns false when
    // given no synchroniser.
    FlushSyncronizer sync;
    QVERIFY(!vpk.flush(&sync));
    QVERIFY(sync.isFailed());
    QCOMPARE(vpk.lastError(), QString(PackageErrors::NoFlushLogic));
    QVERIFY(!vpk.flush(nullptr));
}

void TestDelegateVPK::survivesDamagedDirectories()
{
    QTemporaryDir dir;
    const QByteArray valid = VpkFixture::directory(2, standardTree(), Embedded);
    const QString path = writePackage(dir, "pak01_dir.vpk", valid);
    CDelegateVPK vpk;
    // Each damaged file is written over the directory and opened. If the open succeeds, every
    // entry is read and freed and the root is sized. Only completing without a crash is checked.
    auto load = [&](const QByteArray &bytes) {
        VpkFixture::writeFile(path, bytes);
        if (!vpk.open(path, true))
            return;
        for (int i = 0; i < vpk.entries().size(); ++i)
            delete vpk.readStored(i);
        vpk.size(vpk.root());
    };
    Fuzz::truncations(valid, load);
    Fuzz::byteFlips(valid, 400, 0x5EED0008, load);
}

void TestDelegateVPK::opensLargeDirectory_data()
{
    QTest::addColumn<int>("folders");
    QTest::newRow("100 folders of 1000") << 100;
    QTest::newRow("one folder of 100,000") << 1;
}

void TestDelegateVPK::opensLargeDirectory()
{
    QFETCH(int, folders);
    // Both rows have 100,000 files in total: 100 folders of 1000 files, or one folder of 100,000.
    const int perFolder = 100000 / folders;
    QTemporaryDir dir;
    VpkTree t;
    t.ext("vmt");
    for (int folder = 0; folder < folders; ++folder) {
        t.path("materials/set" + QByteArray::number(folder));
        for (int file = 0; file < perFolder; ++file)
            t.file("material_" + QByteArray::number(file), quint16(folder % 3), quint32(file), 10);
    }
    const QString path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(2, t.finish()));

    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    QCOMPARE(vpk.nodeCount(), 100000);
    QCOMPARE(vpk.root()->fileCount(), 100000);
    // Upper-case "MATERIALS/Set" still finds the last file, which shows lookup ignores case in
    // folder names.
    QVERIFY(vpk.findFile(
        QString("MATERIALS/Set%1/material_%2.vmt").arg(folders - 1).arg(perFolder - 1)));
    // Records that straddle the reader's pieces come out whole.
    for (int i = 0; i < 100000; ++i) {
        const CVPKDirectoryEntry *e = vpk.entries()[i];
        // For entry i, the folder is i / perFolder and the file is i % perFolder. With 1000 per
        // folder, entry 2500 has offset 500 and archive 2 % 3 = 2.
        QCOMPARE(e->offset, quint32(i % perFolder));
        QCOMPARE(e->archiveIndex, quint16(i / perFolder % 3));
        QCOMPARE(e->fileName, QString("material_%1.vmt").arg(i % perFolder));
    }
}

void TestDelegateVPK::stringsLongerThanTheReadBuffer()
{
    // A name and a folder far longer than the piece the tree is read in, and
    // a last name that runs to the end of the file without its NUL.
    const QByteArray longName(700000, 'n');
    // The folder is 600,001 bytes long and contains one slash.
    const QByteArray longFolder = QByteArray(300000, 'd') + "/" + QByteArray(300000, 'e');
    VpkTree t;
    t.ext("txt").path(longFolder).file(longName, VpkTree::InDirectory, 0, 2, "pre");
    t.path("b").file("after", VpkTree::InDirectory, 2, 1);
    QByteArray tree = t.finish();
    tree.chop(3); // the end markers of the path, the extension and the tree
    // With the three end markers chopped, "tail" becomes the start of a second file name under
    // "b", with no NUL after it.
    tree.append(QByteArray("tail", 4));
    QTemporaryDir dir;
    const QString path = writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(1, tree, "xyz"));
    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));
    QCOMPARE(vpk.entries().size(), 2);
    // Read whole, then set aside: no file system takes so long a path.
    QCOMPARE(vpk.entries()[0]->fileName, QString());
    QCOMPARE(vpk.entryPath(*vpk.entries()[0]), QString(longFolder));
    QCOMPARE(vpk.setAsideCount(), 1);
    QCOMPARE(vpk.entries()[0]->preload(), QByteArray("pre"));
    // "tail" starts a record that the file ends inside of.
    QVERIFY(!vpk.isComplete());
    // "after" reads 1 byte at offset 2 of the directory data "xyz", giving "z".
    QCOMPARE(readAll(vpk, "b/after.txt"), QByteArray("z"));
    // The unfinished "tail" record adds no child under "b".
    QCOMPARE(vpk.root()->childByName("b")->childCount(), 1);
}

void TestDelegateVPK::preloadBytesOfEverySize_data()
{
    QTest::addColumn<int>("preloadSize");
    QTest::addColumn<quint16>("archive");
    QTest::addColumn<QByteArray>("data"); // stored after the preload bytes
    // Up to a pointer's size the bytes sit in the record, above it in a block.
    for (const int size : {0, 1, 7, 8, 9, 300}) {
        const QByteArray name = QByteArray::number(size) + " preload bytes";
        // Archive 5 does not exist, but a length of 0 means only preload bytes are read.
        QTest::newRow(name + ", nothing after") << size << quint16(5) << QByteArray();
        // Archive 0's data at offset 6, length 5 is "world".
        QTest::newRow(name + ", archive after") << size << quint16(0) << Archive0.mid(6, 5);
        QTest::newRow(name + ", directory after")
            << size << VpkTree::InDirectory << Embedded.mid(2);
    }
}

void TestDelegateVPK::preloadBytesOfEverySize()
{
    QFETCH(int, preloadSize);
    QFETCH(quint16, archive);
    QFETCH(QByteArray, data);
    // Two records of the same size with different bytes (NULs and high bytes
    // among them): neither may show the other's.
    QByteArray first(preloadSize, '\0'), second(preloadSize, '\0');
    for (int i = 0; i < preloadSize; ++i) {
        // The second record's bytes are the bitwise complement of the first's, so every byte
        // differs. For i = 1, the bytes are 38 and 217.
        first[i] = char(i * 37 + 1);
        second[i] = char(~(i * 37 + 1));
    }
    // Offset 6 picks "world" out of Archive0. Offset 2 skips "xx" in the directory data. For
    // archive 5 the length is 0, so the offset is never used.
    const quint32 offset = archive == 0 ? 6 : 2;
    VpkTree t;
    t.ext("bin").path("p").file("a", archive, offset, quint32(data.size()), first);
    t.file("b", archive, offset, quint32(data.size()), second);
    QTemporaryDir dir;
    const QString path =
        writePackage(dir, "pak01_dir.vpk", VpkFixture::directory(2, t.finish(), Embedded));
    CDelegateVPK vpk;
    QVERIFY2(vpk.open(path, true), qPrintable(vpk.lastError()));
    QVERIFY(vpk.isComplete());
    const QByteArray preloads[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        // Content is the preload bytes followed by the stored data. With 1 preload byte and
        // archive 0, that gives 1 + 5 = 6 bytes.
        const QByteArray whole = preloads[i] + data;
        QCOMPARE(vpk.entries()[i]->preload(), preloads[i]);
        QCOMPARE(vpk.storedSize(i), whole.size());
        QCOMPARE(vpk.sizeOnDisk(i), whole.size());
        // The size of a single file node matches its stored size, which shows size() counts
        // preload bytes for leaf nodes too.
        QCOMPARE(vpk.size(vpk.node(i)), qint64(whole.size()));
        QCOMPARE(readAll(vpk, i ? "p/b.bin" : "p/a.bin"), whole);
    }
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TestDelegateVPK)
#include "tst_delegatevpk.moc"
