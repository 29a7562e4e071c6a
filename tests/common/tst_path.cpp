/*
 * Tests CPath: splitting text into directory, base name, full and last extension; later edits to
 * those parts; and case-insensitive resolution against a real temporary tree, with and without a
 * CDirectoryListings cache. m_tree is one temporary directory shared by every slot; resolve_data
 * and listingMatches_data fill it, so it must outlive them, and cleanupTestCase removes the
 * entries whose names are not valid UTF-8. The listing checks cover which entries a folder reports
 * and that each folder is read only once per cache, and foldsAsToolkit requires the cache's
 * folding to match QString::toCaseFolded.
 */
#include "CDirectoryListings.h"
#include "CPath.h"
#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestPath : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void reparseKeepsOrClearsParts();
    void extensionEdits();
    void resolve_data();
    void resolve();
    void resolveWithAbsoluteAndRelativeBase();
    void listingsReadEachFolderOnce();
    void unreadableNamesAreSkipped();
    void listingMatches_data();
    void listingMatches();
    void foldsAsToolkit_data();
    void foldsAsToolkit();
    void cleanupTestCase();

private:
    // Lives as long as the test object, so files made in data functions are still there when the
    // test functions run.
    QTemporaryDir m_tree;
    // Makes the parent folders, then an empty file; false if either step fails.
    bool makeFile(const QString &relative);
};

void TestPath::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("lastExtension");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("nameWithExtension");

    // Row name, text, file flag, then the parts in column order.
    struct Row
    {
        const char *name, *text;
        bool isFile;
        const char *directory, *baseName, *extension, *last, *full, *nameWithExtension;
    };
    // The rows show: '|' is a separator like '/' and '\\', runs collapse, a leading dot belongs to
    // the base name, the extension runs from the first dot after it and the last extension from
    // the last dot, and with the file flag off the whole text is directory, so "a/b.c" stays a
    // folder.
    static const Row rows[] = {
        {"windows file", "D:\\Games\\hl2\\materials\\Brick.VMT", true, "D:/Games/hl2/materials",
         "Brick", "VMT", "VMT", "D:/Games/hl2/materials/Brick.VMT", "Brick.VMT"},
        {"mixed separators", "maps//test\\|sub/", false, "maps/test/sub", "", "", "",
         "maps/test/sub", ""},
        {"pipe is a separator", "a\\\\b//c|d", false, "a/b/c/d", "", "", "", "a/b/c/d", ""},
        {"lone slash", "/", true, "/", "", "", "", "/", ""},
        {"leading run", "\\\\srv//share|", false, "/srv/share", "", "", "", "/srv/share", ""},
        {"directory with file flag", "dir/", true, "dir", "", "", "", "dir", ""},
        {"hidden", ".hidden", true, "", ".hidden", "", "", ".hidden", ".hidden."},
        {"hidden with extension", ".hidden.txt", true, "", ".hidden", "txt", "txt", ".hidden.txt",
         ".hidden.txt"},
        {"double extension", "archive.tar.gz", true, "", "archive", "tar.gz", "gz",
         "archive.tar.gz", "archive.tar.gz"},
        {"trailing dot", "name.", true, "", "name", "", "", "name", "name."},
        {"file at root", "/file.txt", true, "", "file", "txt", "txt", "file.txt", "file.txt"},
        {"absolute unix", "/home/u/model.dx90.vtx", true, "/home/u", "model", "dx90.vtx", "vtx",
         "/home/u/model.dx90.vtx", "model.dx90.vtx"},
        {"empty", "", true, "", "", "", "", "", ""},
        {"folder without file flag", "a/b.c", false, "a/b.c", "", "", "", "a/b.c", ""}};
    for (const Row &r : rows) {
        QTest::newRow(r.name) << QString(r.text) << r.isFile << QString(r.directory)
                              << QString(r.baseName) << QString(r.extension) << QString(r.last)
                              << QString(r.full) << QString(r.nameWithExtension);
    }
}

void TestPath::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, isFile);
    const CPath path(text, isFile);
    // QTEST reads the public parts directly and compares each with its column.
    QTEST(path.m_directory, "directory");
    QTEST(path.m_baseName, "baseName");
    QTEST(path.m_extension, "extension");
    QTEST(path.m_lastExtension, "lastExtension");
    QTEST(path.toString(), "full");
    QTEST(path.fileName(true), "nameWithExtension");
    QCOMPARE(path.fileName(false), path.m_baseName);
    QFETCH(QString, directory);
    QCOMPARE(path.directory(false), directory);
    // directory(true) adds a trailing "/" except when the directory is empty or just "/".
    QCOMPARE(path.directory(true),
             directory.isEmpty() || directory == "/" ? directory : directory + "/");
}

void TestPath::reparseKeepsOrClearsParts()
{
    // Parsed as directory "dir", base "file", extension "tar.gz", last extension "gz".
    CPath path(QStringLiteral("dir/file.tar.gz"), true);
    // A folder-only text leaves the file name alone.
    path.setPath(QStringLiteral("other/"), true);
    QCOMPARE(path.toString(), QStringLiteral("other/file.tar.gz"));
    // With the file flag off, "third" replaces only the directory.
    path.setPath(QStringLiteral("third"), false);
    QCOMPARE(path.toString(), QStringLiteral("third/file.tar.gz"));
    // A new name without "." must not inherit the old extension.
    path.setPath(QStringLiteral("x/README"), true);
    QCOMPARE(path.toString(), QStringLiteral("x/README"));
    QVERIFY(path.m_extension.isEmpty());
    QVERIFY(path.m_lastExtension.isEmpty());
    // A bare file name keeps the directory.
    path.setPath(QStringLiteral("b.vmt"), true);
    QCOMPARE(path.toString(), QStringLiteral("x/b.vmt"));
}

void TestPath::extensionEdits()
{
    CPath noName;
    // With no base name, setting an extension leaves the path empty.
    noName.setExtension(QStringLiteral("vtf"));
    QVERIFY(noName.isEmpty());

    CPath path(QStringLiteral("archive.tar.gz"), true);
    // Only the last extension is replaced: "tar.gz" becomes "tar.bz2".
    path.setLastExtension(QStringLiteral("bz2"));
    QCOMPARE(path.m_extension, QStringLiteral("tar.bz2"));
    QCOMPARE(path.m_lastExtension, QStringLiteral("bz2"));
    // The whole extension is replaced, and the last extension follows it.
    path.setExtension(QStringLiteral("vmt"));
    QCOMPARE(path.m_lastExtension, QStringLiteral("vmt"));
    path.setLastExtension(QStringLiteral("vtf"));
    QCOMPARE(path.toString(), QStringLiteral("archive.vtf"));

    // The folders in the text are dropped; only the last component becomes the file name.
    path.setFileName(QStringLiteral("some\\dir/x.y"));
    QCOMPARE(path.fileName(true), QStringLiteral("x.y"));
}

bool TestPath::makeFile(const QString &relative)
{
    const QString full = m_tree.filePath(relative);
    if (!QDir().mkpath(QFileInfo(full).absolutePath()))
        return false;
    QFile file(full);
    // Opening for writing creates the file (or truncates one already there); it is closed when
    // file goes out of scope.
    return file.open(QIODevice::WriteOnly);
}

void TestPath::resolve_data()
{
    // Built here and not in the test function because rows run against the shared tree; the tree
    // holds case collisions (Models and models, Sound and SOUND, A.mdl and a.mdl) for the
    // ambiguity rows.
    QVERIFY(m_tree.isValid());
    QVERIFY(makeFile("materials/Brick.vmt"));
    QVERIFY(makeFile("materials/README"));
    QVERIFY(makeFile("Models/a.mdl"));
    QVERIFY(makeFile("models/A.mdl"));
    QVERIFY(makeFile("models/a.mdl"));
    QVERIFY(makeFile("models/b.MDL"));
    QVERIFY(makeFile("Sound/x.wav"));
    QVERIFY(makeFile("SOUND/y.wav"));
    // A folder named like a file, for the row where the file level must be a regular file.
    QVERIFY(QDir().mkpath(m_tree.filePath("materials/folder.vmt")));
    QVERIFY(makeFile(QString::fromUtf8("materials/\u00fcber.vmt")));
    QVERIFY(makeFile("materials/Kelvin.vmt"));
    QVERIFY(makeFile(".hidden/x.vmt"));
    // Links and special files are never taken, whatever they name.
    QVERIFY(makeFile("links/Target.vmt"));
    QVERIFY(QFile::link("Target.vmt", m_tree.filePath("links/Link.vmt")));
    QVERIFY(QFile::link("../materials", m_tree.filePath("links/Folder")));
    // mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(m_tree.filePath("links/Pipe.vmt")).constData(), 0600), 0);
    // A name that is not UTF-8 (its text would be "\uFFFD.vmt") beside the
    // file that name names.
    QVERIFY(makeFile(QString::fromUtf8("materials/m/\uFFFD.vmt")));
    const QByteArray notUtf8 = QFile::encodeName(m_tree.filePath("materials/m")) + "/\xff.vmt";
    // Created through POSIX open with a byte path, since the 0xff byte cannot pass through a
    // QString.
    const int raw = ::open(notUtf8.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(raw >= 0 && ::close(raw) == 0);

    QTest::addColumn<QString>("path");
    // The expected path is relative to the tree in its real case. Where several names match
    // ignoring case, an exact-case match wins and otherwise nothing resolves: "models/a.MDL" meets
    // A.mdl and a.mdl with no exact match, while "Models/a.MDL" takes folder Models exactly and
    // then its single a.mdl.
    QTest::addColumn<QString>("expected");

    // An empty result: nothing resolves.
    static const char *const rows[][3] = {
        {"case found", "MATERIALS/brick.vmt", "materials/Brick.vmt"},
        {"backslashes", "materials\\BRICK.VMT", "materials/Brick.vmt"},
        {"leading slash", "/materials/brick.vmt", "materials/Brick.vmt"},
        {"no extension", "Materials/readme", "materials/README"},
        {"missing folder", "textures/brick.vmt", ""},
        {"missing file", "materials/stone.vmt", ""},
        {"exact case wins folder", "models/b.mdl", "models/b.MDL"},
        {"exact case wins file", "models/A.mdl", "models/A.mdl"},
        {"exact case wins other file", "models/a.mdl", "models/a.mdl"},
        {"ambiguous file", "models/a.MDL", ""},
        {"exact folder Models", "Models/a.MDL", "Models/a.mdl"},
        {"ambiguous without exact", "sound/x.wav", ""},
        {"ambiguous exact", "Sound/X.WAV", "Sound/x.wav"},
        {"file level is a folder", "materials/FOLDER.vmt", ""},
        {"parent level", "materials/../materials/brick.vmt", ""},
        {"folder only", "MATERIALS/", "materials"},
        {"ambiguous folder", "MODELS/", ""},
        {"non-ASCII name", "materials/\u00dcBER.vmt", "materials/\u00fcber.vmt"},
        {"folds to ASCII", "materials/\u212Aelvin.vmt", "materials/Kelvin.vmt"},
        {"hidden folder", ".HIDDEN/X.vmt", ".hidden/x.vmt"},
        {"link to a file", "links/link.vmt", ""},
        {"link to a folder", "links/folder/brick.vmt", ""},
        {"pipe", "links/pipe.vmt", ""},
        {"name not UTF-8 beside U+FFFD", "materials/M/\uFFFD.VMT", "materials/m/\uFFFD.vmt"}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString(row[1]) << QString(row[2]);
}

void TestPath::resolve()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // A trailing "/" marks folder-only text.
    const bool isFile = !path.endsWith('/');
    const CPath resolved = CPath(path, isFile).resolve(m_tree.path());
    QCOMPARE(resolved.toString(), expected);
    if (expected.isEmpty())
        QVERIFY(resolved.isEmpty());
    else
        QVERIFY(resolved.m_baseName.isEmpty());

    // Through listings, fresh and already read: the same answer.
    CDirectoryListings listings;
    // The first call fills the listings and the second reads from them; both must equal the
    // uncached result.
    QCOMPARE(CPath(path, isFile).resolve(m_tree.path(), false, listings), resolved);
    QCOMPARE(CPath(path, isFile).resolve(m_tree.path(), false, listings), resolved);
    const QString absolute = CPath(path, isFile).resolve(m_tree.path(), true).toString();
    // The absolute form must also agree between the cached and uncached calls.
    QCOMPARE(CPath(path, isFile).resolve(m_tree.path(), true, listings).toString(), absolute);
}

void TestPath::resolveWithAbsoluteAndRelativeBase()
{
    // makeFile can run again on an existing file; it only truncates it.
    QVERIFY(makeFile("materials/Brick.vmt"));
    const CPath file(QStringLiteral("materials/brick.VMT"), true);

    const QString absoluteBase = QDir(m_tree.path()).absolutePath();
    QCOMPARE(file.resolve(m_tree.path(), true).toString(),
             absoluteBase + QStringLiteral("/materials/Brick.vmt"));

    // A relative base is taken from the current directory.
    const QString previous = QDir::currentPath();
    // Moving into the tree's parent lets the tree's own name serve as a relative base.
    QVERIFY(QDir::setCurrent(QFileInfo(absoluteBase).absolutePath()));
    const QString relativeBase = QFileInfo(absoluteBase).fileName();
    // The result is relative to the base, not to the current directory.
    const QString relative = file.resolve(relativeBase).toString();
    // An empty base means the current directory, so the tree's name stays in front of the resolved
    // part.
    const QString fromEmpty = CPath(relativeBase + QStringLiteral("/MATERIALS/brick.vmt"), true)
                                  .resolve(QString())
                                  .toString();
    // The current directory is restored before any comparison, since a failing QCOMPARE returns
    // from the slot at once.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(relative, QStringLiteral("materials/Brick.vmt"));
    QCOMPARE(fromEmpty, relativeBase + QStringLiteral("/materials/Brick.vmt"));

    // A base that does not exist, or names a file, resolves nothing.
    QVERIFY(file.resolve(m_tree.filePath("nowhere")).isEmpty());
    QVERIFY(file.resolve(m_tree.filePath("materials/Brick.vmt")).isEmpty());
}

void TestPath::listingsReadEachFolderOnce()
{
    // A tree of its own, so the listing count depends on these four files only.
    QTemporaryDir tree;
    const QStringList files{"materials/Brick/Wall.vmt", "materials/Brick/Floor.vmt",
                            "materials/Metal/Plate.vmt", "models/Crate.mdl"};
    for (const QString &file : files)
        QVERIFY(writeFile(tree.filePath(file), QByteArray()));
    CDirectoryListings listings;
    // The lowercase pass reads each folder, and the uppercase pass must be answered from the same
    // listings.
    for (bool upper : {false, true}) {
        for (const QString &file : files) {
            const QString asked = upper ? file.toUpper() : file.toLower();
            QCOMPARE(CPath(asked, true).resolve(tree.path(), false, listings).toString(), file);
        }
        // A missing file in an already listed folder adds no listing.
        QVERIFY(CPath("materials/brick/missing.vmt", true)
                    .resolve(tree.path(), false, listings)
                    .isEmpty());
    }
    // The base, materials, materials/Brick, materials/Metal and models.
    QCOMPARE(listings.listingCount(), 5);

    // Listings belong to one batch: a file made later is not in them.
    QVERIFY(writeFile(tree.filePath("models/Late.mdl"), QByteArray()));
    // The stale listing hides the new file while an uncached resolve finds it.
    QVERIFY(CPath("models/late.mdl", true).resolve(tree.path(), false, listings).isEmpty());
    QCOMPARE(CPath("models/late.mdl", true).resolve(tree.path()).toString(),
             QStringLiteral("models/Late.mdl"));
}

void TestPath::unreadableNamesAreSkipped()
{
    // Root ignores permission bits, so the unreadable files would read fine.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    QTemporaryDir tree;
    for (const char *name : {"Locked.vmt", "open.VMT", "open.vmt"})
        QVERIFY(writeFile(tree.filePath(name), QByteArray()));
    // Owner write only, no read: Locked.vmt and open.VMT become unreadable, open.vmt stays
    // readable.
    QVERIFY(QFile::setPermissions(tree.filePath("Locked.vmt"), QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(tree.filePath("open.VMT"), QFileDevice::WriteOwner));
    CDirectoryListings listings;
    // Not found, and no rival to a readable name differing only in case.
    for (CDirectoryListings *cache : {static_cast<CDirectoryListings *>(nullptr), &listings}) {
        const auto resolve = [&](const char *path) {
            const CPath p(QString::fromLatin1(path), true);
            return (cache ? p.resolve(tree.path(), false, *cache) : p.resolve(tree.path()))
                .toString();
        };
        QCOMPARE(resolve("locked.vmt"), QString());
        // Even an exact-case request does not find an unreadable file.
        QCOMPARE(resolve("Locked.vmt"), QString());
        // open.VMT is unreadable and so no rival; without that, "OPEN.vmt" would match two names,
        // neither exactly.
        QCOMPARE(resolve("OPEN.vmt"), QStringLiteral("open.vmt"));
    }
}

void TestPath::listingMatches_data()
{
    // Everything goes into a "listing" folder inside the shared tree.
    QVERIFY(m_tree.isValid());
    for (const char *name : {"Plain.vmt", "Foo.vmt", "foo.VMT", "FOO.vmt", ".Hidden", "Dir/x",
                             "\u00c4rger.vmt", "Kit.vmt"})
        QVERIFY(makeFile(QStringLiteral("listing/") + QString::fromUtf8(name)));
    // Not valid UTF-8: made by its bytes. Its decoded name would name no file
    // (or another), so the listing leaves it out.
    const QByteArray folder = QFile::encodeName(m_tree.filePath("listing")) + '/';
    const int raw = ::open((folder + "raw\xff.vmt").constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(raw >= 0 && ::close(raw) == 0);
    QVERIFY(QFile::link("Kit.vmt", m_tree.filePath("listing/link.vmt")));
    QVERIFY(QFile::link("Dir", m_tree.filePath("listing/LinkDir")));
    // A link whose target does not exist.
    QVERIFY(QFile::link("nowhere.vmt", m_tree.filePath("listing/dangling.vmt")));
    QCOMPARE(::mkfifo((folder + "pipe.vmt").constData(), 0600), 0);

    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // sorted; a folder ends in '/'

    // Only regular files and folders are reported; links, the dangling link and the FIFO give
    // nothing, and every case variant of a name is listed.
    static const char *const rows[][3] = {
        {"file in other case", "PLAIN.VMT", "Plain.vmt"},
        {"folder", "dir", "Dir/"},
        {"every case variant", "fOO.vMT", "FOO.vmt,Foo.vmt,foo.VMT"},
        {"hidden name", ".hidden", ".Hidden"},
        {"non-ASCII name", "\u00e4rger.VMT", "\u00c4rger.vmt"},
        {"Kelvin sign", "\u212AIT.vmt", "Kit.vmt"},
        {"link to a file", "LINK.vmt", ""},
        {"link to a folder", "linkdir", ""},
        {"dangling link", "dangling.vmt", ""},
        {"fifo", "PIPE.vmt", ""},
        {"missing", "Plain.vm", ""}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
    // The name is decoded from the same bytes used to create the file, and the row expects nothing
    // found.
    QTest::newRow("not UTF-8") << QFile::decodeName("RAW\xff.vmt") << QString();
}

void TestPath::listingMatches()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    CDirectoryListings listings;
    const QString folder = m_tree.filePath("listing");
    // Asked twice: the second answer comes from the listing already read.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList found;
        for (const CDirectoryListings::Entry &entry : listings.matches(folder, name))
            found << entry.name + (entry.isDir ? "/" : "") + (entry.readable == 1 ? "" : "!");
        // Sorting keeps the comparison independent of listing order.
        found.sort();
        QCOMPARE(found.join(','), expected);
    }
    // Two passes over one folder read a single listing.
    QCOMPARE(listings.listingCount(), 1);
}

void TestPath::foldsAsToolkit_data()
{
    QTest::addColumn<QString>("name");
    static const char *const rows[][2] = {{"empty", ""},
                                          {"lower ASCII", "materials/brick.vmt"},
                                          {"upper late", "abcdefG"},
                                          {"Latin-1", "\u00c4rger\u00df\u00b5"},
                                          {"non-ASCII after upper ASCII", "ABC\u00c4"},
                                          {"Kelvin and dotted I", "\u212A\u0130"},
                                          {"Greek sigma", "\u03a3\u03b1\u03c2"},
                                          {"surrogate pair", "X\U00010400"}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[1]);
    QString ascii;
    // Every ASCII character from 1 to 0x7F, so each ASCII case mapping is compared.
    for (char16_t c = 1; c < 0x80; ++c)
        ascii += QChar(c);
    QTest::newRow("every ASCII character") << ascii;
}

void TestPath::foldsAsToolkit()
{
    QFETCH(QString, name);
    // The cache's folding must give the same text as QString::toCaseFolded for each row.
    QCOMPARE(CDirectoryListings::folded(name), name.toCaseFolded());
}

// Runs once after all slots; unlinking by bytes removes the two non-UTF-8 entries before
// QTemporaryDir deletes the tree.
void TestPath::cleanupTestCase()
{
    // The toolkit cannot name it to remove it.
    ::unlink((QFile::encodeName(m_tree.filePath("listing")) + "/raw\xff.vmt").constData());
    ::unlink((QFile::encodeName(m_tree.filePath("materials/m")) + "/\xff.vmt").constData());
}

// Runs on a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestPath)
#include "tst_path.moc"
