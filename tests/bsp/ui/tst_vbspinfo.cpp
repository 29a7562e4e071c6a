/*
 * Tests for VBSPINFO, a window that lists a map's lump directory in a table and extracts or
 * replaces one lump when its row header is clicked. Each test builds a fixture map, writes it to a
 * temporary folder, and opens the window from a path or from an already opened CDelegateBSP.
 * ScriptedPrompt stands in for the user: it picks the dialog button, the files and the message-box
 * answers, and records every box asked and every warning. Results are checked against the fixture
 * through readFile and storedLump. The two tests that need files owned by other users run their
 * body in a ChildRun, and skip when it cannot start.
 */
#include "BspErrors.h"
#include "BspFixture.h"
#include "CConfig.h"
#include "ChildRun.h"
#include "PackageErrors.h"
#include "PlantedNames.h"
#include "ScriptedPrompt.h"
#include "VBSPINFO.h"
#include "WarningLog.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace E = BspErrors;
using namespace LumpMaps;

namespace {

// Returns the text of one table cell. The item pointer is used unchecked, so callers must ask only
// for cells the table fills.
QString cell(const VBSPINFO &window, int row, int column)
{
    return window.table()->item(row, column)->text();
}

} // namespace

// Each slot builds its own map and window, so the slots can run in any order.
class TestVBSPInfo : public QObject
{
    Q_OBJECT

private slots:
    void showsTheDirectory_data();
    void showsTheDirectory();
    void copyMenuOnlyOverNumbers();
    void extracts();
    void replaceAcceptsOrRefuses_data();
    void replaceAcceptsOrRefuses();
    void writeProtectedMapIsShownNotReplaced();
    void saveSaysWhereTheOldMapWent();
};

void TestVBSPInfo::showsTheDirectory_data()
{
    QTest::addColumn<int>("version");
    // Each row gives the expected vertical-header labels of these six rows, joined by single
    // spaces; these are the rows whose names differ between map versions 19 to 22.
    QTest::addColumn<QString>("names"); // rows 11, 22, 49, 53, 62, 63

    QTest::newRow("19") << 19 << "Unused Portals PhysCollideSurface Unused Unused Unused";
    QTest::newRow("20") << 20 << "FaceIDs Unused Unused LightingHDR Unused Unused";
    QTest::newRow("21") << 21 << "FaceIDs PropCollision PropBlob Unused PhysLevel Unused";
    QTest::newRow("22") << 22 << "FaceIDs PropCollision PropBlob Unused PhysLevel DispMultiBlend";
}

void TestVBSPInfo::showsTheDirectory()
{
    QFETCH(int, version);
    QFETCH(QString, names);

    MapFixture m = map(version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ctf_a.bsp"));
    QVERIFY(writeFile(path, m.build()));
    CDelegateBSP delegate;
    QVERIFY(delegate.open(path, true));
    VBSPINFO fromDelegate(&delegate); // as the main window builds it
    // A window built from a path opens the map itself. The loop checks that both ways of building
    // it fill the same table.
    VBSPINFO fromPath(path);
    for (VBSPINFO *window : {&fromDelegate, &fromPath}) {
        // The title is the map's file name without its ".bsp" suffix.
        QCOMPARE(window->windowTitle(), QStringLiteral("ctf_a"));
        QStringList shown;
        for (int row : {11, 22, 49, 53, 62, 63})
            shown << window->table()->verticalHeaderItem(row)->text();
        QCOMPARE(shown.join(QLatin1Char(' ')), names);
        // Row 1 is checked across all four columns: offset, length, version and four-CC. The
        // four-CC column shows each byte as a quoted character with its decimal code, joined by "
        // , ".
        QCOMPARE(cell(*window, 1, 0), QString::number(m.offsets[1]));
        QCOMPARE(cell(*window, 1, 1), QStringLiteral("40"));
        QCOMPARE(cell(*window, 1, 2), QStringLiteral("3"));
        QCOMPARE(cell(*window, 1, 3), QStringLiteral("'L' (76) , 'Z' (90) , 'M' (77) , 'A' (65)"));
    }

    // In the document area a 1280 x 800 screen leaves, it opens with every
    // column whole and more rows than its minimum size shows.
    QMdiArea area;
    area.resize(1240, 660);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    auto *placed = new VBSPINFO(&delegate);
    area.addSubWindow(placed)->show();
    QTableWidget *table = placed->table();
    // QTRY_VERIFY polls because the subwindow lays out its table only after it is shown. A row
    // index above 20 at the viewport's last pixel means more than 20 rows are visible.
    QTRY_VERIFY(table->rowAt(table->viewport()->height() - 1) > 20);
    QVERIFY(!table->horizontalScrollBar()->isVisible());

    // A map that does not open leaves the window empty and disabled.
    ScriptedPrompt script;
    // Opening a map that does not exist raises one FileOpen warning. The title falls back to "BSP
    // Info".
    VBSPINFO missing(dir.filePath(QStringLiteral("gone.bsp")));
    QCOMPARE(script.warnings, QStringList{PackageErrors::FileOpen});
    QCOMPARE(missing.windowTitle(), QStringLiteral("BSP Info"));
    QVERIFY(!missing.table()->isEnabled());
}

void TestVBSPInfo::copyMenuOnlyOverNumbers()
{
    MapFixtures::MapFile file(map(20).build());
    VBSPINFO window(file.path());
    window.resize(1000, 600);
    window.show();
    QTableWidget *table = window.table();
    // Right-clicks the diagonal cells (1,0), (2,1), (3,2) and (4,3). Only the offset and length
    // columns get the menu, which is hidden after each check so the next one starts from a closed
    // menu.
    for (int column = 0; column < 4; ++column) {
        emit table->customContextMenuRequested(
            table->visualItemRect(table->item(1 + column, column)).center());
        QCOMPARE(window.contextMenu()->isVisible(), column < 2);
        window.contextMenu()->hide();
    }
    // The menu's action copies the cell it was offered over.
    emit table->customContextMenuRequested(table->visualItemRect(table->item(1, 0)).center());
    window.contextMenu()->actions().value(0)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), cell(window, 1, 0));
}

void TestVBSPInfo::extracts()
{
    MapFixture m = map(21);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ctf_a.bsp"));
    QVERIFY(writeFile(path, m.build()));
    VBSPINFO window(path);
    ScriptedPrompt script;
    script.button = QStringLiteral("extractButton");
    script.files = QStringList{dir.path()};
    // The first box (index 0) is titled with the lump's name; box 2 asks about the .lmp format.
    // Because no answer is set for that box, the raw bytes are written under the map name, "_l_"
    // and the lump number.
    window.lumpHeaderSectionClicked(40);
    QCOMPARE(script.asked.value(0).title, QStringLiteral("Lump Pakfile"));
    QCOMPARE(script.asked.value(2).text, QStringLiteral("Save as *.lmp?"));
    QCOMPARE(script.asked.value(2).defaultButton, QMessageBox::Yes);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("ctf_a_l_40"))), m.lumps[40]);

    // CConfig is one shared instance, so the setting is turned off again straight away to keep it
    // out of later steps. With it on, the file is named after the lump, here "Pakfile", with a
    // .lmp suffix and a header.
    CConfig::instance()->saveLumpNameNotNumber = true;
    script.buttons[QStringLiteral("Save as")] = QMessageBox::Yes;
    window.lumpHeaderSectionClicked(40);
    CConfig::instance()->saveLumpNameNotNumber = false;
    QCOMPARE(readFile(dir.filePath(QStringLiteral("ctf_a_Pakfile.lmp"))),
             lumpFile(20, 40, 0, m.lumps[40].size(), Revision, m.lumps[40]));

    // An existing file is replaced only when the user agrees.
    script.buttons[QStringLiteral("Save as")] = QMessageBox::No;
    // A file already holds the name the next extraction would use.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("ctf_a_l_1")), "mine"));
    window.lumpHeaderSectionClicked(1);
    QCOMPARE(script.asked.last().text,
             QStringLiteral("File ctf_a_l_1 already exists.\n\nOverwrite?"));
    QCOMPARE(script.asked.last().defaultButton, QMessageBox::Cancel);
    // Agreed, but the map is gone: the old file stays.
    QVERIFY(QFile::remove(path));
    script.buttons[QStringLiteral("File ")] = QMessageBox::Ok;
    window.lumpHeaderSectionClicked(1);
    QCOMPARE(script.warnings, QStringList{PackageErrors::FileOpen});
    QCOMPARE(readFile(dir.filePath(QStringLiteral("ctf_a_l_1"))), QByteArray("mine"));

    // In a folder others share, a link at the file's name is not written
    // through, the user's own included.
    QVERIFY(writeFile(path, m.build()));
    QTemporaryDir mine;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    // The link in the shared folder points into a private folder. If that folder is still empty
    // afterwards, nothing was written through the link.
    QVERIFY(QDir().mkdir(shared) && PlantedNames::share(shared) &&
            PlantedNames::link(mine.filePath("new"), shared + QStringLiteral("/ctf_a_l_2")));
    script.files = QStringList{shared};
    window.lumpHeaderSectionClicked(2);
    QCOMPARE(script.warnings.last(),
             QStringLiteral("Write Error: Unable to open file \"ctf_a_l_2\" (\"ctf_a_l_2\" is a "
                            "link that another user made or may change)"));
    QVERIFY(QDir(mine.path()).isEmpty());
}

void TestVBSPInfo::replaceAcceptsOrRefuses_data()
{
    QTest::addColumn<int>("lump");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    // Five bytes of data. The rows below set the header's length field against it: 4 is shorter
    // than the data, 0x7fffffff is longer, and 0 leaves no data.
    const QByteArray h("hello");
    QTest::newRow("raw of any size") << 1 << "planes.raw" << QByteArray("xyz") << QString();
    QTest::newRow("lump file") << 1 << "p.lmp" << lumpFile(20, 1, 3, 5, Revision, h) << QString();
    // An upper-case suffix still counts as a lump file. A map revision of 99 instead of Revision
    // is accepted too.
    QTest::newRow("capital suffix, other map revision")
        << 1 << "P.LMP" << lumpFile(20, 1, 3, 5, 99, h) << QString();
    const QString notLump = QString::fromLatin1(E::NotLumpFile).arg("\"p.lmp\"");
    const QString cut = QString::fromLatin1(E::LumpFileCut).arg("\"p.lmp\"");
    // The cut message gets the claimed length and the bytes actually present: 2147483647 and 5.
    QTest::newRow("huge length") << 1 << "p.lmp" << lumpFile(20, 1, 3, 0x7fffffff, Revision, h)
                                 << cut.arg(0x7fffffff).arg(5);
    QTest::newRow("longer than its length")
        << 1 << "p.lmp" << lumpFile(20, 1, 3, 4, Revision, h) << notLump;
    // 19 bytes is one short of the 20-byte header.
    QTest::newRow("shorter than a header") << 1 << "p.lmp" << QByteArray(19, '\0') << notLump;
    QTest::newRow("empty lump") << 1 << "p.lmp" << lumpFile(20, 1, 3, 0, Revision, {})
                                << E::UnexpectedEndOfFile;
    QTest::newRow("header size") << 1 << "p.lmp" << lumpFile(24, 1, 3, 5, Revision, h)
                                 << E::UnexpectedStartOfData;
    QTest::newRow("other lump") << 1 << "p.lmp" << lumpFile(20, 2, 3, 5, Revision, h)
                                << E::LumpTypeMismatch;
    QTest::newRow("other version")
        << 1 << "p.lmp" << lumpFile(20, 1, 4, 5, Revision, h) << E::LumpVersionMismatch;
    // An empty name stands for a chosen file that is never written.
    QTest::newRow("missing file") << 1 << "" << QByteArray() << E::UnableToOpenFile;
    // A game-lump directory larger than its lump: the new map would not open
    // again, so the flush refuses it and says why.
    QTest::newRow("flush refuses")
        << 35 << "games.raw" << QByteArray("\xff\xff\xff\x7f", 4)
        << PackageErrors::Bsp::readBack(PackageErrors::Bsp::GameLumpDirectory);
    // Nor is the four-CC such bytes call for: the table keeps the map's.
    QTest::newRow("flush refuses compressed bytes")
        << 35 << "games.raw" << MapFixtures::compressed("stream", 64)
        << PackageErrors::Bsp::readBack(PackageErrors::Bsp::GameLumpDirectory);
}

void TestVBSPInfo::replaceAcceptsOrRefuses()
{
    QFETCH(int, lump);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    const QByteArray original = map(20).build();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.bsp"));
    QVERIFY(writeFile(path, original));
    VBSPINFO window(path);
    ScriptedPrompt script;
    script.button = QStringLiteral("replaceButton");
    // An empty name becomes "gone.lmp", which is never created, so the open fails.
    const QString chosen = dir.filePath(name.isEmpty() ? QStringLiteral("gone.lmp") : name);
    script.files = QStringList{chosen};
    // Answered slowly once the map work has begun: its busy dialog stays off the box.
    const QByteArray tag = QTest::currentDataTag();
    // Only these two rows answer slowly, and covered must stay 0: no busy dialog may cover the
    // boxes.
    if (tag == "other version" || tag == "flush refuses")
        script.slow.waitMs = 100;
    window.show();
    QVERIFY(name.isEmpty() || writeFile(chosen, content));
    // The four-CC cell is saved first so a refused replace can be shown to leave the table as it
    // was.
    const QString fourCC = cell(window, lump, 3);
    window.lumpHeaderSectionClicked(lump);
    QCOMPARE(script.slow.covered, 0);

    // Box 1 is the file dialog; its filter offers lump files first.
    QCOMPARE(script.asked.value(1).filter, QStringLiteral("Lump File (*.lmp);;All Files (*.*)"));
    if (!warning.isEmpty()) {
        // Messages that still hold a "%1" get the chosen path, which matches how the warnings name
        // the file.
        const bool namesTheFile = warning.contains(QLatin1String("%1"));
        QCOMPARE(script.warnings, QStringList{namesTheFile ? warning.arg(chosen) : warning});
        // The last box is titled with the map's base name, "map" for map.bsp.
        QCOMPARE(script.asked.last().title, QStringLiteral("map"));
        QCOMPARE(readFile(path), original);
        QCOMPARE(cell(window, lump, 3), fourCC);
        return;
    }
    QVERIFY(script.warnings.isEmpty());
    // A raw file becomes the lump as it is. A lump file loses its 20-byte header, so lumpFile(20,
    // 1, 3, 5, Revision, "hello") stores "hello".
    const QByteArray expected = name.endsWith(QLatin1String("raw")) ? content : content.mid(20);
    QCOMPARE(storedLump(path, 1), expected);
    // The length column shows the new size, for example 3 for "xyz".
    QCOMPARE(cell(window, 1, 1), QString::number(expected.size())); // the table follows
}

void TestVBSPInfo::writeProtectedMapIsShownNotReplaced()
{
    MapFixture m = map(20);
    const QByteArray original = m.build();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.bsp"));
    QVERIFY(writeFile(path, original));
    QFile::setPermissions(path, QFile::ReadOwner);
    // If the file still opens for writing, for example for a user who bypasses permissions, the
    // refusal below cannot be tested.
    if (QFile(path).open(QIODevice::ReadWrite))
        QSKIP("permissions are not enforced for this user");

    VBSPINFO window(path);
    ScriptedPrompt script;
    script.button = QStringLiteral("extractButton");
    script.files = QStringList{dir.path()};
    // Extracting only reads the map, so it succeeds on a read-only file.
    window.lumpHeaderSectionClicked(5);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("map_l_5"))), m.lumps[5]);

    script.button = QStringLiteral("replaceButton");
    script.files = QStringList{dir.filePath(QStringLiteral("map_l_5"))};
    window.lumpHeaderSectionClicked(5);
    // The system's reason stays with the message.
    QCOMPARE(script.warnings,
             QStringList{QStringLiteral("%1 (Permission denied)").arg(PackageErrors::FileOpen)});
    QCOMPARE(readFile(path), original);
}

// Saved by a user whose sticky folder holds another user's files at both of
// the backup's names, the old map is kept under a fresh name, and the output
// pane says which.
void TestVBSPInfo::saveSaysWhereTheOldMapWent()
{
    // Only root can create files owned by other users.
    if (::geteuid() != 0)
        QSKIP("Needs files of other users: run as root");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.bsp")), raw = dir.filePath("p.raw");
    const QByteArray original = map(20).build();
    QVERIFY(writeFile(path, original) && writeFile(raw, "xyz") &&
            PlantedNames::othersHoldTheBackupNames(path));
    ChildRun::Limits nobody{true};
    const ChildRun::Result result = ChildRun::run(nobody, [&] {
        VBSPINFO window(path);
        ScriptedPrompt script;
        script.button = QStringLiteral("replaceButton");
        script.files = QStringList{raw};
        WarningLog log;
        window.lumpHeaderSectionClicked(1);
        const QString told = WarningLog::lines().value(0);
        // The kept backup path is the text between the first pair of double quotes in the
        // output-pane line.
        const QString kept = told.section(QLatin1Char('"'), 1, 1);
        // The child succeeds only with no warning box, exactly one output-pane line, that line
        // matching backupElsewhere for the path it names, and that path holding the old map's
        // bytes.
        return script.warnings.isEmpty() && WarningLog::lines().size() == 1 &&
               told == PackageErrors::Bsp::backupElsewhere(kept) && readFile(kept) == original;
    });
    if (result == ChildRun::Unavailable)
        QSKIP("This machine does not let the test change its user");
    // The replaced lump is checked in the parent, after the child has finished writing.
    QCOMPARE(result, ChildRun::Succeeded);
    QCOMPARE(storedLump(path, 1), QByteArray("xyz"));
}

QTEST_MAIN(TestVBSPInfo)
#include "tst_vbspinfo.moc"
