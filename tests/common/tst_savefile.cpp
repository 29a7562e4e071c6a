#include "AccessList.h"
#include "AccessListSave.h"
#include "CExtractionFile.h"
#include "CSaveFile.h"
#include "ChildRun.h"
#include "FileBytes.h"
#include "FolderHandle.h"
#include "FullDisk.h"
#include "LinkRule.h"
#include "ListGivingFails.h"
#include "NoProc.h"
#include "OwnedSave.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void failedSavesKeepTheOldFile_data();
    void failedSavesKeepTheOldFile();
    void writeFailureKeepsTheSystemReason_data();
    void writeFailureKeepsTheSystemReason();
    void longNamesSaveAgainAndAgain_data();
    void longNamesSaveAgainAndAgain();
    void ownerAndGroupKept_data() { OwnedSave::addRows(); }
    void ownerAndGroupKept();
    void accessListKept_data() { AccessListSave::addRows(); }
    void accessListKept();
    void accessListNarrowsTheGroup_data();
    void accessListNarrowsTheGroup();
    void specialFilesRefused_data();
    void specialFilesRefused();
    void temporaryClosedToOthers_data();
    void temporaryClosedToOthers();
    void linksFollowedAsTheSystemFollowsThem_data();
    void linksFollowedAsTheSystemFollowsThem();
    void extractedFileKeepsToItsPlace_data();
    void extractedFileKeepsToItsPlace();
    void temporaryReplacedBeforeItTakesTheName_data();
    void temporaryReplacedBeforeItTakesTheName();
    void newFileTakesTheFolderDefaults_data();
    void newFileTakesTheFolderDefaults();
    void rightsThatCannotBeGivenFailTheSave_data();
    void rightsThatCannotBeGivenFailTheSave();
    void oldListReadFromTheLocatedFile();
};

namespace {

const QByteArray Old = "old contents\r\n";

// Saves `bytes` in `chunks` writes, as a data stream writes a few bytes at a time.
bool save(CSaveFile &file, const QByteArray &bytes, int chunks, QString &error)
{
    bool ok = file.open(QIODevice::WriteOnly);
    const int step = qMax(1, bytes.size() / chunks);
    for (int at = 0; ok && at < bytes.size(); at += step)
        ok = file.write(bytes.mid(at, step)) == bytes.mid(at, step).size();
    ok = ok && file.commit();
    if (!ok) {
        error = file.failure(QStringLiteral("Write Error: Unable to write"));
        if (file.isOpen())
            file.cancelWriting();
    }
    return ok;
}

} // namespace

// Each failure leaves the old file byte-identical, no temporary file behind,
// and a message that says why.
void TestSaveFile::failedSavesKeepTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<QString>("message");
    const QString full = QStringLiteral("Write Error: Unable to write (No space left on device)");
    QTest::newRow("room for part of one write") << "t.vtf" << qint64(100) << 1 << full;
    QTest::newRow("room for part of many small writes") << "t.vtf" << qint64(5000) << 4000 << full;
    // No folder takes the name itself (nor holds an old file by that name).
    QTest::newRow("name too long for any folder")
        << QString(4000, QLatin1Char('e')) << qint64(-1) << 1
        << "Write Error: Unable to write (File name too long)";
}

void TestSaveFile::failedSavesKeepTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, room);
    QFETCH(int, chunks);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old = writeFile(path, Old) ? Old : QByteArray();

    const FullDisk disk(room);
    CSaveFile file(path);
    QString error;
    QVERIFY(!save(file, QByteArray(64 * 1024, 'n'), chunks, error));
    QCOMPARE(error, message.replace("<folder>", dir.path()));
    QCOMPARE(file.folderRefused(), message.contains("folder"));
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), int(!old.isEmpty()));

    QString reason;
    QVERIFY(!CSaveFile::writeAll(path, "new", &reason));
    QCOMPARE(reason, file.folderRefused() ? message : message.section('(', 1).chopped(1));
    QCOMPARE(readFile(path), old);
}

// Real failures in a child process: a file size limit stops a write part way
// (Qt then keeps no reason of its own), and an ordinary user cannot make a
// temporary file in a read-only folder.
void TestSaveFile::writeFailureKeepsTheSystemReason_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("file size limit") << false;
    QTest::newRow("read-only folder") << true;
}

void TestSaveFile::writeFailureKeepsTheSystemReason()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    const QString folder = dir.filePath("f");
    const QString path = folder + "/t.vtf";
    QVERIFY(writeFile(path, Old));
    const QFile::Permissions all = QFile::Permissions(0x7777);
    QVERIFY(QFile::setPermissions(dir.path(), all) && QFile::setPermissions(path, all));
    QVERIFY(QFile::setPermissions(folder, readOnlyFolder ? QFile::Permissions(0x5555) : all));
    const QString message = readOnlyFolder
                                ? CSaveFile::folderMessage(path)
                                : QStringLiteral("Write Error: Unable to write (File too large)");

    ChildRun::Limits limits;
    limits.ordinaryUser = readOnlyFolder;
    limits.fileSize = readOnlyFolder ? -1 : 40000;
    const ChildRun::Result result = ChildRun::run(limits, [&] {
        CSaveFile file(path);
        QString error;
        if (save(file, QByteArray(100000, 'n'), 1, error))
            return false;
        if (error != message)
            qWarning("%s", qPrintable(error));
        return error == message;
    });
    QFile::setPermissions(folder, all);
    if (result == ChildRun::Unavailable)
        QSKIP("This machine does not let the test give up root's rights or limit file sizes");
    QCOMPARE(result, ChildRun::Succeeded);
    QCOMPARE(readFile(path), Old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"t.vtf"});
}

// Every name the folder takes saves again and again, its permissions kept.
void TestSaveFile::longNamesSaveAgainAndAgain_data()
{
    QTest::addColumn<QString>("name");
    for (int length : {240, 248, 249, 255})
        QTest::newRow(qPrintable(QString::number(length))) << QString(length - 4, 'r') + ".vtf";
    QTest::newRow("255, two-byte letters") << QString(125, QChar(0xe9)) + "r.vtf";
}

void TestSaveFile::longNamesSaveAgainAndAgain()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second"), Old}) {
        QString error;
        QVERIFY2(CSaveFile::writeAll(path, bytes, &error), qPrintable(error));
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        if (bytes != "first")
            QCOMPARE(int(QFileInfo(path).permissions() & 0x7077), 0x6000);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }
}

void TestSaveFile::ownerAndGroupKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.vmt");
    QVERIFY(writeFile(path, Old));
    OwnedSave::check(path, [&] { return CSaveFile::writeAll(path, "new"); });
}

void TestSaveFile::accessListKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.vmt");
    QVERIFY(writeFile(path, Old));
    AccessListSave::check(path, [&] { return CSaveFile::writeAll(path, "new"); });
}

// The list a saved file gets: the old one where owner and group are kept;
// else the old owner and group named, every entry with its rights under the
// old mask, and the saver's group with what it had. Where a file system
// takes no list, the group gets at most what the list gave it: its mask may
// be wider.
void TestSaveFile::accessListNarrowsTheGroup_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("mode");
    // "<old user>:<group> <new user>:<group>"; empty where both are kept.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("handed");
    QTest::addColumn<int>("narrowed");
    using AccessListSave::fromText;
    using AccessListSave::list;
    const QByteArray member = AccessListSave::memberList();
    QTest::newRow("group shut out, mask rw") << member << 0660 << "" << member << 0600;
    const QByteArray groupRead =
        list({{0x01, 7, -1}, {0x02, 7, 65533}, {0x04, 4, -1}, {0x10, 7, -1}, {0x20, 5, -1}});
    QTest::newRow("group r, mask rwx") << groupRead << 02775 << "" << groupRead << 02745;
    QTest::newRow("no list") << QByteArray() << 0664 << "" << QByteArray() << 0664;
    const QByteArray notAList("\x02\0\0\0\x04\0", 6);
    QTest::newRow("not a list") << notAList << 0664 << "7:7 8:8" << notAList << 0664;
    const QByteArray version("\x01\0\0\0\x04\0\0\0\0\0\0\0", 12);
    QTest::newRow("another version") << version << 0664 << "" << version << 0664;
    // Without lists, an old owner not kept has what others have.
    QTest::newRow("no list, neither kept")
        << QByteArray() << 0664 << "0:100 65534:65534"
        << fromText("user::rw-,user:0:rw-,group::r--,group:100:rw-,mask::rw-,other::r--") << 0644;
    // Rights under the old mask, in the order of their ids; the saver's
    // group's entry becomes the group's.
    QTest::newRow("the owner kept, named entries masked")
        << fromText("user::rwx,user:1000:rwx,group::r-x,group:100:rw-,group:200:-wx,mask::r-x,"
                    "other::--x")
        << 0751 << "65534:300 65534:100"
        << fromText("user::rwx,user:1000:r-x,group::r--,group:200:--x,group:300:r-x,mask::r-x,"
                    "other::--x")
        << 0741;
    // The old owner's own entry counted for nothing; the saver's goes with
    // being the owner.
    QTest::newRow("the old owner's and the saver's entries")
        << fromText("user::rw-,user:1000:r--,user:1234:rw-,group::---,mask::rw-,other::---") << 0660
        << "1000:100 1234:100"
        << fromText("user::rw-,user:1000:rw-,group::---,mask::rw-,other::---") << 0600;
    // The saver's group gets what others had less what any group shut out
    // lacked: a user in both would gain it (the system unites group rights).
    QTest::newRow("its group shut out, others rw")
        << QByteArray() << 0606 << "65534:4202 1234:1234"
        << fromText("user::rw-,user:65534:rw-,group::---,group:4202:---,mask::rw-,other::rw-")
        << 0606;
    QTest::newRow("a named group shut out")
        << fromText("user::rw-,group::r--,group:4205:---,mask::r--,other::rw-") << 0646
        << "65534:4202 1234:1234"
        << fromText("user::rw-,user:65534:rw-,group::---,group:4202:r--,group:4205:---,mask::rw-,"
                    "other::rw-")
        << 0606;
    // One entry per user and group: the first of a user named twice (the one
    // the system looks at); for the owning group named again, what both
    // entries grant (either granted a request whole: read or write, not both).
    QTest::newRow("the owning group named again")
        << fromText("user::rw-,user:3501:rw-,group::-w-,group:3514:r--,mask::rw-,other::---")
        << 0660 << "3500:3514 3501:3501"
        << fromText("user::rw-,user:3500:rw-,group::---,group:3514:---,mask::rw-,other::---")
        << 0600;
    QTest::newRow("a user named twice")
        << fromText("user::rw-,user:3105:r--,user:3105:-w-,user:3501:rw-,group::---,mask::rw-,"
                    "other::---")
        << 0660 << "3500:3514 3501:3501"
        << fromText("user::rw-,user:3105:r--,user:3500:rw-,group::---,group:3514:---,mask::rw-,"
                    "other::---")
        << 0600;
    // Under an empty mask the system reads no entry: owner and others count.
    QTest::newRow("an empty mask")
        << fromText("user::rw-,user:1000:rw-,group::r--,mask::---,other::r--") << 0604
        << "65534:100 1234:1234"
        << fromText("user::rw-,user:65534:rw-,group::---,group:100:---,mask::rw-,other::r--")
        << 0604;
    // Entries that give nothing still shut out: the mask may not be empty.
    QTest::newRow("every entry empty")
        << QByteArray() << 0004 << "65534:4202 1234:1234"
        << fromText("user::---,user:65534:---,group::---,group:4202:---,mask::r--,other::r--")
        << 0004;
}

void TestSaveFile::accessListNarrowsTheGroup()
{
    QFETCH(QByteArray, list);
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(QByteArray, handed);
    QFETCH(int, narrowed);
    const QStringList ids = change.isEmpty() ? QStringList{"0", "0", "0", "0"}
                                             : change.split(QRegularExpression("[: ]"));
    const QByteArray given =
        AccessList::handedOn(list, quint32(mode), {ids[0].toUInt(), ids[1].toUInt()},
                             {ids[2].toUInt(), ids[3].toUInt()});
    QCOMPARE(given.toHex(), handed.toHex());
    QCOMPARE(int(AccessList::narrowedMode(quint32(mode), given)), narrowed);
}

// A pipe, socket or device at the target is neither written to nor
// replaced by a file that would take its owner and mode.
void TestSaveFile::specialFilesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "a named pipe";
    QTest::newRow("device") << "a character device";
}

void TestSaveFile::specialFilesRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.vmt");
    const QByteArray name = QFile::encodeName(path);
    int made = -1;
    if (kind == "a named pipe") {
        made = ::mkfifo(name.constData(), 0666);
    } else if (::geteuid() == 0) {
        made = ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3));
    } else {
        QSKIP("Only root makes device nodes");
    }
    QCOMPARE(made, 0);
    struct stat before = {};
    QVERIFY(::lstat(name.constData(), &before) == 0);

    QString error;
    QVERIFY(!CSaveFile::writeAll(path, "new", &error));
    QCOMPARE(error, QString::fromLatin1(CSaveFile::NotRegularText).arg(path, kind));
    struct stat after = {};
    QVERIFY(::lstat(name.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"t.vmt"});
}

namespace {

int modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

} // namespace

// The new file is closed to group and others (or as narrow as the file)
// from its making until its last byte is written, then takes the file's
// mode; a folder moved away meanwhile takes the new file with it, and the
// file stays as it was there.
void TestSaveFile::temporaryClosedToOthers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("whileWritten");
    QTest::addColumn<bool>("folderMoved");
    QTest::newRow("644") << 0644 << 0600 << false;
    QTest::newRow("640, folder moved") << 0640 << 0600 << true;
    QTest::newRow("400") << 0400 << 0400 << false;
    QTest::newRow("new file") << -1 << 0600 << false;
}

void TestSaveFile::temporaryClosedToOthers()
{
    QFETCH(int, mode);
    QFETCH(int, whileWritten);
    QFETCH(bool, folderMoved);
    QTemporaryDir dir;
    const QString folder = dir.filePath("f"), path = folder + "/t.vmt";
    QVERIFY(QDir().mkpath(folder));
    if (mode >= 0)
        QVERIFY(writeFile(path, Old) && ::chmod(QFile::encodeName(path).constData(), mode) == 0);
    if (mode >= 0 && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        QSKIP("Only root saves over a file that its mode keeps from writing");
    CSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QStringList made = QDir(folder).entryList({"t.vmt.*.tmp"}, QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 1);
    QCOMPARE(modeOf(folder + "/" + made[0]), whileWritten);
    QVERIFY(file.write(QByteArray(100000, 'n')) == 100000 && file.flush());
    QCOMPARE(modeOf(folder + "/" + made[0]), whileWritten);
    const QString moved = dir.filePath("moved");
    if (folderMoved)
        QVERIFY(QDir().rename(folder, moved));
    QCOMPARE(file.commit(), !folderMoved);
    if (folderMoved) {
        QCOMPARE(file.failure("Write Error: Unable to write"),
                 QString::fromLatin1(FolderHandle::MovedText).arg(folder) +
                     " (No such file or directory)");
        QCOMPARE(QDir(moved).entryList(QDir::Files | QDir::Hidden), QStringList{"t.vmt"});
        QCOMPARE(readFile(moved + "/t.vmt"), Old);
        QCOMPARE(modeOf(moved + "/t.vmt"), mode);
        return;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    QCOMPARE(modeOf(path), mode >= 0 ? mode : int(0666 & ~mask));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"t.vmt"});
}

// Where a save follows a link: only where the system would follow it for
// the saver. Not another user's link in a folder that all may write and
// that is sticky, unless that user owns the folder; such a save names the
// link and writes nothing, wherever the link points (a private file, no
// file, a private folder on the way).
void TestSaveFile::linksFollowedAsTheSystemFollowsThem_data()
{
    QTest::addColumn<QString>("linked");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<bool>("followed");
    // "secret" an existing file, "new" none, "folder" the private folder.
    QTest::newRow("own link") << "secret" << 0u << 0u << true;
    QTest::newRow("another's link") << "secret" << 65534u << 0u << false;
    QTest::newRow("another's dangling link") << "new" << 65534u << 0u << false;
    QTest::newRow("another's link on the way") << "folder" << 65534u << 0u << false;
    QTest::newRow("the folder owner's link") << "secret" << 65534u << 65534u << true;
}

void TestSaveFile::linksFollowedAsTheSystemFollowsThem()
{
    QFETCH(QString, linked);
    QFETCH(uint, linkOwner);
    QFETCH(uint, folderOwner);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("Needs files of other users: run as root");
    QTemporaryDir dir;
    const QString shared = QFileInfo(dir.path()).canonicalFilePath() + "/shared";
    const QString secret = dir.filePath("private/secret");
    QVERIFY(writeFile(secret, "secret") && QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0 &&
            ::chown(QFile::encodeName(shared).constData(), folderOwner, folderOwner) == 0);
    const QString link = shared + (linked == "folder" ? "/sub" : "/t.vmt");
    const QString target =
        linked == "folder" ? dir.filePath("private") : dir.filePath("private/" + linked);
    QVERIFY(QFile::link(target, link) &&
            ::lchown(QFile::encodeName(link).constData(), linkOwner, linkOwner) == 0);
    const QString saved = linked == "folder" ? link + "/secret" : link;

    QString error;
    QCOMPARE(CSaveFile::writeAll(saved, "new", &error), followed);
    const QStringList files = QDir(dir.filePath("private")).entryList(QDir::Files);
    if (followed) {
        QCOMPARE(readFile(target), QByteArray("new"));
        QCOMPARE(files, QStringList{"secret"});
    } else {
        QCOMPARE(error, LinkRule::notFollowed(link));
        QCOMPARE(readFile(secret), QByteArray("secret"));
        QCOMPARE(files, QStringList{"secret"});
    }
    QVERIFY(QFileInfo(link).isSymLink());
}

// An extracted file takes its name in the folder its extraction found, that
// very folder wherever it moves, and never from a file that took the name
// meanwhile: only from the one that had it, or from none.
void TestSaveFile::extractedFileKeepsToItsPlace_data()
{
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("moved"); // else another file takes the name
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("folder moved") << true << true << QByteArray("new");
    QTest::newRow("name taken") << false << false << QByteArray("other");
    QTest::newRow("old file replaced") << true << false << QByteArray("other");
}

void TestSaveFile::extractedFileKeepsToItsPlace()
{
    QFETCH(bool, old);
    QFETCH(bool, moved);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString chosen = dir.filePath("f"), elsewhere = dir.filePath("moved");
    QVERIFY(QDir().mkpath(chosen + "/sub"));
    QVERIFY(!old || writeFile(chosen + "/sub/t.vmt", Old));
    const CExtractionFolder folder(chosen);
    CExtractionFile file(folder, "sub/t.vmt");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("new") == 3);
    // Made aside first: a file made once the old one went could be given its
    // identity.
    const QString at = moved ? elsewhere : chosen;
    QVERIFY(moved ? QDir().rename(chosen, elsewhere)
                  : writeFile(chosen + "/sub/other", "other") &&
                        ::rename(QFile::encodeName(chosen + "/sub/other").constData(),
                                 QFile::encodeName(chosen + "/sub/t.vmt").constData()) == 0);
    QCOMPARE(file.commit(), moved);
    if (!moved)
        QCOMPARE(file.failure("Unable to open"), QString("Unable to open (File exists)"));
    QCOMPARE(readFile(at + "/sub/t.vmt"), after);
    QCOMPARE(QDir(at + "/sub").entryList(QDir::Files | QDir::Hidden), QStringList{"t.vmt"});
}

// Whoever may move names in the folder (the target's owner in a sticky
// folder, once the temporary file is theirs; any member of a group folder)
// puts a pipe, a link to a private file or bytes of their own at the
// temporary file's name before it takes the target's: the save is refused,
// the target stays as it was, and what they put there stays theirs. Where
// names cannot be exchanged, the check before the rename finds it.
void TestSaveFile::temporaryReplacedBeforeItTakesTheName_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("extraction");
    QTest::addColumn<bool>("exchange");
    for (const char *planted : {"pipe", "link", "bytes"}) {
        QTest::addRow("%s, save", planted) << planted << false << true;
        QTest::addRow("%s, extraction", planted) << planted << true << true;
    }
    QTest::newRow("bytes, save, no exchange") << "bytes" << false << false;
    QTest::newRow("link, extraction, no exchange") << "link" << true << false;
}

void TestSaveFile::temporaryReplacedBeforeItTakesTheName()
{
    QFETCH(QString, planted);
    QFETCH(bool, extraction);
    QFETCH(bool, exchange);
    QTemporaryDir dir;
    const QString folder = dir.filePath("shared"), path = folder + "/t.vmt";
    const QString secret = dir.filePath("private/secret");
    QVERIFY(writeFile(path, Old) && writeFile(secret, "secret"));
    // Root saving another user's file in a sticky folder, or extracting
    // into a folder that another user owns, where the system lets it.
    const QByteArray shared = QFile::encodeName(folder);
    if (::geteuid() == 0 && extraction)
        QVERIFY(::chown(shared.constData(), 65534, 65534) == 0);
    else if (::geteuid() == 0)
        QVERIFY(::chmod(shared.constData(), 01777) == 0 &&
                ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    FolderHandle::setExchangeForTesting(exchange);
    const CExtractionFolder chosen(folder);
    std::unique_ptr<CSaveFile> file(extraction ? new CExtractionFile(chosen, "t.vmt")
                                               : new CSaveFile(path));
    QVERIFY(file->open(QIODevice::WriteOnly) && file->write("new") == 3);
    const QStringList made = QDir(folder).entryList({"t.vmt.*.tmp"}, QDir::Files | QDir::Hidden);
    QCOMPARE(made.size(), 1);
    const QString temporary = folder + "/" + made[0];
    QVERIFY(QFile::rename(temporary, dir.filePath("away")));
    const QByteArray at = QFile::encodeName(temporary);
    QVERIFY(planted == "pipe"   ? ::mkfifo(at.constData(), 0666) == 0
            : planted == "link" ? QFile::link(secret, temporary)
                                : writeFile(temporary, "theirs"));
    const bool committed = file->commit();
    FolderHandle::setExchangeForTesting(true);
    QVERIFY(!committed);
    QCOMPARE(file->failure("Write Error: Unable to write"),
             QString::fromLatin1(FolderHandle::TemporaryReplacedText));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readFile(path), Old);
    QCOMPARE(readFile(secret), QByteArray("secret"));
    struct stat info = {};
    QVERIFY(::lstat(at.constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & S_IFMT), planted == "pipe"   ? int(S_IFIFO)
                                         : planted == "link" ? int(S_IFLNK)
                                                             : int(S_IFREG));
}

// A new file, of the helper or of an extraction, gets what any program's
// new file gets in its folder: the folder's default list, whose mask the
// umask does not narrow, else the umask; with /proc or without it, in a
// folder the saver may list or one it may only write.
void TestSaveFile::newFileTakesTheFolderDefaults_data()
{
    QTest::addColumn<QByteArray>("defaults");
    QTest::addColumn<bool>("extracted");
    // Saved by user 1234 in a folder of its own that it may not list.
    QTest::addColumn<bool>("unlisted");
    QTest::addColumn<bool>("noProc");
    using AccessListSave::fromText;
    const QByteArray named = fromText("user::rwx,user:1237:rw-,group::rw-,mask::rwx,other::r-x");
    const QByteArray own = fromText("user::rw-,user:1237:rw-,group::r--,mask::rw-,other::---");
    NoProc::bothWays([&](const QString &end, bool noProc) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(name + end));
        };
        row("a named user") << named << false << false << noProc;
        row("a named user, extracted into a new folder") << named << true << false << noProc;
        row("no mask") << fromText("user::rwx,group::rwx,other::rwx") << false << false << noProc;
        row("no default list") << QByteArray() << true << false << noProc;
        row("unlisted folder, a named user") << own << false << true << noProc;
        row("unlisted folder, three entries")
            << fromText("user::rw-,group::rw-,other::---") << false << true << noProc;
        row("unlisted folder, no default list") << QByteArray() << false << true << noProc;
    });
}

void TestSaveFile::newFileTakesTheFolderDefaults()
{
    QFETCH(QByteArray, defaults);
    QFETCH(bool, extracted);
    QFETCH(bool, unlisted);
    QFETCH(bool, noProc);
    if (unlisted && ::geteuid() != 0)
        QSKIP("Needs another user: run as root");
    QTemporaryDir dir;
    const QString folder = unlisted ? dir.filePath("own") : dir.path();
    const QByteArray folderName = QFile::encodeName(folder);
    if (unlisted)
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0 &&
                ::mkdir(folderName.constData(), 0300) == 0 &&
                ::chown(folderName.constData(), 1234, 1234) == 0);
    if (!defaults.isEmpty() && ::setxattr(folderName.constData(), "system.posix_acl_default",
                                          defaults.constData(), size_t(defaults.size()), 0) != 0)
        QSKIP("This file system takes no access lists");
    const QString path = folder + (extracted ? "/sub/t.vmt" : "/t.vmt");
    const CExtractionFolder chosen(folder);
    CExtractionFile file(chosen, "sub/t.vmt");
    const NoProc without(noProc);
    ChildRun::Limits as{true};
    as.user = 1234;
    const ChildRun::Result result =
        unlisted    ? ChildRun::run(as, [&] { return CSaveFile::writeAll(path, "new"); })
        : extracted ? ChildRun::Result(chosen.makePath("sub") && file.open(QIODevice::WriteOnly) &&
                                       file.write("new") == 3 && file.commit())
                    : ChildRun::Result(CSaveFile::writeAll(path, "new"));
    if (result == ChildRun::Unavailable)
        QSKIP("This machine does not let the test change its user");
    QCOMPARE(result, ChildRun::Succeeded);
    // What the system gives a file made there.
    const QByteArray made = QFile::encodeName(QFileInfo(path).path() + "/made");
    ::close(::open(made.constData(), O_CREAT | O_WRONLY, 0666));
    struct stat saved = {}, expected = {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &saved) == 0 &&
            ::stat(made.constData(), &expected) == 0);
    QCOMPARE(saved.st_mode & 07777, expected.st_mode & 07777);
    QCOMPARE(AccessListSave::listOf(path).toHex(), AccessListSave::listOf(made).toHex());
}

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"

// Where the mode or list a save must give cannot be given (a full disk or a
// quota), the save fails with the system's reason and the file stays as it
// was, its list included; a file system that takes no list at all saves with
// the group's bits narrowed, as always. A folder's default list that cannot
// be read is not none: a new file would be given the umask's rights.
void TestSaveFile::rightsThatCannotBeGivenFailTheSave_data()
{
    QTest::addColumn<QString>("saver");
    QTest::addColumn<int>("code");
    // The file's mode after the save; -1 where it is refused.
    QTest::addColumn<int>("saved");
    // The list is read, not given, with the system's answer `code`.
    QTest::addColumn<bool>("reading");
    QTest::newRow("owner kept, no room") << "root" << ENOSPC << -1 << false;
    QTest::newRow("through an entry of the saver's, no room") << "1234" << ENOSPC << -1 << false;
    QTest::newRow("new file, no room") << "new" << ENOSPC << -1 << false;
    QTest::newRow("owner kept, no lists here") << "root" << ENOTSUP << 0600 << false;
    QTest::newRow("new file, the folder's defaults unreadable") << "new" << EIO << -1 << true;
    QTest::newRow("new file, no lists here") << "new" << EOPNOTSUPP << 0644 << true;
}

void TestSaveFile::rightsThatCannotBeGivenFailTheSave()
{
    QFETCH(QString, saver);
    QFETCH(int, code);
    QFETCH(int, saved);
    QFETCH(bool, reading);
    if (::geteuid() != 0)
        QSKIP("Needs files of another user: run as root");
    QTemporaryDir dir;
    const QString path = dir.filePath("t.vmt");
    const QByteArray name = QFile::encodeName(path);
    const QByteArray list =
        saver == "1234" ? AccessListSave::fromText("user::rw-,user:1234:rw-,group::rw-,mask::rw-,"
                                                   "other::---")
                        : AccessListSave::memberList();
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    if (!AccessListSave::takesLists(dir.path()))
        QSKIP("This file system takes no access lists");
    if (saver == "new") {
        QVERIFY(::setxattr(QFile::encodeName(dir.path()).constData(), "system.posix_acl_default",
                           list.constData(), size_t(list.size()), 0) == 0);
    } else {
        QVERIFY(writeFile(path, Old) && ::chown(name.constData(), 65534, 65534) == 0 &&
                ::chmod(name.constData(), 0660) == 0 &&
                ::setxattr(name.constData(), AccessListSave::Attribute, list.constData(),
                           size_t(list.size()), 0) == 0);
    }
    struct stat before = {};
    ::stat(name.constData(), &before);

    const ListGivingFails givingFails(reading ? 0 : code);
    const ListReadingFails readingFails(reading ? code : 0);
    QString error;
    auto save = [&] { return CSaveFile::writeAll(path, "new", &error); };
    ChildRun::Limits as{true};
    as.user = 1234;
    const ChildRun::Result result =
        saver == "1234" ? ChildRun::run(as, save) : ChildRun::Result(save());
    if (result == ChildRun::Unavailable)
        QSKIP("This machine does not let the test change its user");
    QCOMPARE(result == ChildRun::Succeeded, saved >= 0);
    if (saver != "1234" && saved < 0)
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(code)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             saver == "new" && saved < 0 ? QStringList() : QStringList{"t.vmt"});
    if (saver == "new")
        return;
    struct stat after = {};
    ::stat(name.constData(), &after);
    QCOMPARE(readFile(path), saved < 0 ? Old : QByteArray("new"));
    QCOMPARE(after.st_ino == before.st_ino, saved < 0);
    QCOMPARE(int(after.st_mode & 07777), saved < 0 ? 0660 : saved);
    QCOMPARE(AccessListSave::listOf(path).toHex(), (saved < 0 ? list : QByteArray()).toHex());
}

namespace {

// A save whose target another file takes right after the save found it: a
// file of someone else's, with a list that names a user who had no access.
class SwappedAfterLocate : public CSaveFile
{
public:
    SwappedAfterLocate(const QString &path, const QString &bait)
        : CSaveFile(path)
        , m_bait(bait)
    {}

protected:
    bool locate(FolderHandle::Target &place) override
    {
        const bool found = CSaveFile::locate(place);
        QFile::remove(fileName());
        QFile::rename(m_bait, fileName());
        return found;
    }

private:
    const QString m_bait;
};

} // namespace

// The owner, mode and list a save hands on come from the file it located,
// never from one put at its name since: that save writes nothing.
void TestSaveFile::oldListReadFromTheLocatedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.vmt"), bait = dir.filePath("bait");
    const QByteArray list = AccessListSave::memberList();
    QVERIFY(writeFile(path, Old) && writeFile(bait, "bait"));
    if (!AccessListSave::takesLists(bait))
        QSKIP("This file system takes no access lists");
    QVERIFY(::setxattr(QFile::encodeName(bait).constData(), AccessListSave::Attribute,
                       list.constData(), size_t(list.size()), 0) == 0);
    SwappedAfterLocate file(path, bait);
    QString error;
    QVERIFY(!save(file, "new", 1, error));
    QCOMPARE(error, CSaveFile::targetReplaced(path));
    QCOMPARE(readFile(path), QByteArray("bait"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.vmt"});
}
