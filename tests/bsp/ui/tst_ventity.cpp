/*
 * Tests for VENTITY, an editor for a map's entity lump that can also read lump files and map
 * sources (.vmf). Before each test, init writes a version-20 fixture map whose lump 0 is the text
 * in Lump; the tests open it or other files, call the window's slots directly, and let
 * ScriptedPrompt answer the boxes and record the warnings. Results are read back as list labels,
 * key-value text, the filter box's title and the bytes stored in the files. m_dir lasts for the
 * whole test object, so files made by one test are still there for the next, while init rewrites
 * ctf_a.bsp each time.
 */
#include "BspErrors.h"
#include "BspFixture.h"
#include "CConfig.h"
#include "ChildRun.h"
#include "PackageErrors.h"
#include "PlantedNames.h"
#include "SaveLock.h"
#include "ScriptedPrompt.h"
#include "VENTITY.h"
#include "VEntityListWidgetItem.h"
#include "VMFReader.h"
#include "WarningLog.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace E = BspErrors;
using namespace LumpMaps;

namespace {

// Four entities. The light has a targetname, the light_spot repeats the OnUser1 key and has two
// spaces inside its origin, and the info_target has an empty value and a message with bytes above
// 0x7F that the case-folding filter rows search for. A NUL byte ends the lump.
const QByteArray Lump = QByteArray("{\n\"classname\" \"worldspawn\"\n\"origin\" \"1 2 0 0\"\n}\n"
                                   "{\n\"classname\" \"light\"\n\"targetname\" \"lamp1\"\n"
                                   "\"origin\" \"6 8 0\"\n}\n"
                                   "{\n\"classname\" \"light_spot\"\n\"origin\" \"6  7 0\"\n"
                                   "\"OnUser1\" \"a,b,c,d,e\"\n\"OnUser1\" \"f,g,h,i,j\"\n}\n"
                                   "{\n\"classname\" \"info_target\"\n\"origin\" \"200 0 0\"\n"
                                   "\"target\" \"lightning\"\n\"empty\" \"\"\n"
                                   "\"message\" \"kitchen_stra\xdf"
                                   "e_\xff_\xb5_\xe5\"\n}\n") +
                        '\0';
// A label is the class name, followed by the targetname in parentheses when the entity has one.
const QString AllLabels = QStringLiteral("worldspawn,light (lamp1),light_spot,info_target");

// Joins the list's labels with commas; with visibleOnly, rows the filter hid are skipped.
QString labels(const VENTITY &window, bool visibleOnly = false)
{
    QStringList list;
    for (int row = 0; row < window.entityList()->count(); ++row) {
        if (!visibleOnly || !window.entityList()->isRowHidden(row))
            list << window.entityList()->item(row)->text();
    }
    return list.join(QLatin1Char(','));
}

// The filter box's title reports visible entities over all entities, for example "Filter Options
// (2/4)".
QString title(const VENTITY &window)
{
    return window.findChild<QGroupBox *>(QStringLiteral("filterBox"))->title();
}

// Stands in for the main window's slot that opens a further file.
class Owner : public QWidget
{
    Q_OBJECT

public slots:
    // Records each path it is asked to open, in order, so mapSources can see that openFile went to
    // the parent instead of loading into the window.
    void showVEntity(const QString &path) { opened << path; }

public:
    QStringList opened;
};

} // namespace

class TestVEntity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savesIntoTheMap_data();
    void savesIntoTheMap();
    void refusesCompressedEntities_data();
    void refusesCompressedEntities();
    void lumpFiles();
    void mapSources();
    void filters_data();
    void filters();
    void edits();
    void saveSaysWhereTheOldMapWent();

private:
    // One folder for the whole object, so files from earlier tests stay; only ctf_a.bsp is written
    // again by each init.
    QTemporaryDir m_dir;
    QString m_map;
};

// Qt Test runs this before every test function, so every test starts from the same map with Lump
// as lump 0.
void TestVEntity::init()
{
    MapFixture m = map(20);
    m.lumps[0] = Lump;
    m_map = m_dir.filePath(QStringLiteral("ctf_a.bsp"));
    QVERIFY(writeFile(m_map, m.build()));
}

void TestVEntity::savesIntoTheMap_data()
{
    QTest::addColumn<bool>("preserve"); // the answer to the size question
    // When true, a SaveLock on the map makes the flush fail the way a concurrent save would.
    QTest::addColumn<bool>("flushFails");

    QTest::newRow("shorter, padded") << true << false;
    QTest::newRow("shorter, not padded") << false << false;
    QTest::newRow("another save of the map runs") << false << true;
}

void TestVEntity::savesIntoTheMap()
{
    QFETCH(bool, preserve);
    QFETCH(bool, flushFails);

    ScriptedPrompt script;
    // Built on the heap because closing it with Discard deletes it, which the QPointer guard below
    // checks.
    auto *window = new VENTITY(nullptr, m_map);

    // Importing appends; the second world is dropped.
    script.files = QStringList{m_map};
    // Importing the same map adds its three non-world entities, giving seven rows.
    window->importFromBSP();
    QCOMPARE(labels(*window), AllLabels + QStringLiteral(",light (lamp1),light_spot,info_target"));
    QVERIFY(window->isWindowModified());
    // Deleting from the end keeps the lower row numbers valid. Rows 0 to 2 remain, so the
    // info_target is gone and the new lump is smaller than the old one.
    for (int row : {6, 5, 4, 3}) {
        window->entityList()->setCurrentRow(row);
        window->entityDelete();
    }

    const QByteArray before = readFile(m_map);
    // As another window or program would while it saves the map.
    std::unique_ptr<SaveLock> otherSave(flushFails ? new SaveLock(m_map) : nullptr);
    const QString question =
        QStringLiteral("New entity lump smaller than original lump. Preserve original lump size?");
    script.buttons[question] = preserve ? QMessageBox::Yes : QMessageBox::No;
    // Answered as a user who takes their time: no progress dialog covers the boxes.
    script.slow.waitMs = 100;
    window->show();
    QCOMPARE(window->fileSave(), !flushFails);
    script.slow.waitMs = 0;
    QCOMPARE(script.slow.covered, 0);
    // Box 1 is the size question, and No is its default.
    QCOMPARE(script.asked.value(1).text, question);
    QCOMPARE(script.asked.value(1).defaultButton, QMessageBox::No);
    QCOMPARE(window->isWindowModified(), flushFails);
    if (!flushFails) {
        // The expected lump is Lump cut before the info_target block, plus a NUL. When the size is
        // preserved, zero bytes pad it back to Lump.size().
        QByteArray text = Lump.left(Lump.indexOf("{\n\"classname\" \"info_target\"")) + '\0';
        if (preserve)
            text += QByteArray(Lump.size() - text.size(), '\0');
        QCOMPARE(storedLump(m_map, 0), text);
        // The other lumps come through the rewrite unchanged.
        QCOMPARE(storedLump(m_map, 5), map(20).lumps[5]);
        QVERIFY(script.warnings.isEmpty());
        delete window;
        return;
    }
    QCOMPARE(script.warnings.value(0),
             QString::fromLatin1(E::SaveIncomplete) + '\n' + PackageErrors::Bsp::SaveInProgress);
    QCOMPARE(readFile(m_map), before);

    // Closing: Cancel keeps the window; Save, which fails, keeps it too;
    // Discard closes.
    QPointer<VENTITY> guard = window;
    // script.result answers the close question. Save fails again because otherSave still holds the
    // lock, which makes two warnings in all. DeferredDelete events must be sent by hand for a
    // discarded window to be deleted before the guard is checked.
    for (int answer : {QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Discard}) {
        script.result = answer;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(guard.isNull(), answer == QMessageBox::Discard);
    }
    QCOMPARE(script.warnings.size(), 2);
    // Neither failed save leaves a temporary file in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral(".tmp")),
             QStringList());
}

void TestVEntity::refusesCompressedEntities_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("fourCC"); // only the four-CC says so, else only the bytes

    QTest::newRow("command line, four-CC") << "command line" << true;
    QTest::newRow("Open, bytes") << "Open" << false;
    QTest::newRow("Import From BSP, bytes") << "Import From BSP" << false;
    QTest::newRow("Save, compressed since it was opened") << "Save" << true;
}

void TestVEntity::refusesCompressedEntities()
{
    QFETCH(QString, way);
    QFETCH(bool, fourCC);

    MapFixture m = map(20);
    // In the four-CC rows, plain text sits under a four-CC that marks it compressed; in the other
    // rows, compressed bytes sit under an empty four-CC.
    m.lumps[0] = fourCC ? Lump : MapFixtures::compressed(Lump, quint32(Lump.size()));
    m.fourCC[0] = fourCC ? "\x8a\x01" : "";
    const QByteArray packedMap = m.build();
    // The Save row opens the plain map first, then overwrites it with the packed one just before
    // saving.
    const QString packed = way == "Save" ? m_map : m_dir.filePath(QStringLiteral("packed.bsp"));
    QVERIFY(way == "Save" || writeFile(packed, packedMap));
    ScriptedPrompt script;
    script.files = QStringList{packed};
    // The command-line row opens the packed map directly, Open starts with no file, and the other
    // rows open the plain map.
    VENTITY window(nullptr, way == "command line" ? packed : way == "Open" ? QString() : m_map);
    if (way == "Open")
        window.fileOpen();
    else if (way == "Import From BSP")
        window.importFromBSP();
    else if (way == "Save")
        QVERIFY(writeFile(packed, packedMap) && !window.fileSave());
    QCOMPARE(script.warnings,
             QStringList{QString::fromLatin1(E::EntityLumpCompressed).arg(packed)});
    QCOMPARE(readFile(packed), packedMap);
    QVERIFY(!window.isWindowModified());
    // Import and Save began with the plain map loaded, and the refusal leaves its path and its
    // four entities in place.
    const bool opened = way == "Import From BSP" || way == "Save";
    QCOMPARE(window.path(), opened ? m_map : QString());
    QCOMPARE(labels(window), opened ? AllLabels : QString());
}

void TestVEntity::lumpFiles()
{
    ScriptedPrompt script;
    VENTITY window(nullptr, m_map);
    const QString lmp = m_dir.filePath(QStringLiteral("e.lmp"));
    script.files = QStringList{lmp};
    script.buttons[QStringLiteral("Specify custom lump size?")] = QMessageBox::Yes;
    script.number = Lump.size() + 100;
    window.exportAsLMP();
    // The custom size can be no smaller than the lump and no larger than 1073741823.
    QCOMPARE(script.asked.last().minimum, Lump.size());
    QCOMPARE(script.asked.last().maximum, 1073741823);
    // The written file holds the lump followed by 100 zero bytes, making up the chosen size.
    QCOMPARE(readFile(lmp), lumpFile(20, 0, 0, Lump.size(), 0, Lump + QByteArray(100, '\0')));

    VENTITY fromLump(nullptr, lmp);
    QCOMPARE(labels(fromLump), AllLabels);
    fromLump.entityList()->setCurrentRow(1);
    fromLump.entityDelete();
    script.number = -1;
    QVERIFY(fromLump.fileSave());
    // After deleting the light, the saved file is the 20-byte header, the text before the light
    // block, and everything from the light_spot block to the end.
    QCOMPARE(readFile(lmp).size(), 20 + Lump.indexOf("{\n\"classname\" \"light\"") + Lump.size() -
                                       Lump.indexOf("{\n\"classname\" \"light_spot\""));

    // A save that cannot write keeps the window modified and says why.
    fromLump.entityDelete();
    // A folder now stands at the lump file's path, so the save cannot open it for writing.
    QVERIFY(QFile::remove(lmp) && QDir().mkdir(lmp));
    QVERIFY(!fromLump.fileSave());
    QVERIFY(fromLump.isWindowModified());
    QVERIFY(script.warnings.value(0).startsWith(QLatin1String("Save Error: ")));

    const QString wrong = m_dir.filePath(QStringLiteral("w.lmp"));
    // A lump file for lump 40 is refused as not an entity lump, and the window is left with no
    // path.
    QVERIFY(writeFile(wrong, lumpFile(20, 40, 0, 2, 0, "{}")));
    script.warnings.clear();
    VENTITY refused(nullptr, wrong);
    QCOMPARE(script.warnings, QStringList{E::NotEntityLump});
    QVERIFY(refused.path().isEmpty());
}

void TestVEntity::mapSources()
{
    const QString vmf = m_dir.filePath(QStringLiteral("m.vmf"));
    QVERIFY(writeFile(vmf, "world\n{\n\"classname\" \"worldspawn\"\n}\n"
                           "entity\n{\n\"classname\" \"info_target\"\neditor\n{\n"
                           "\"visgroupshown\" \"0\"\n}\n}\n"
                           "entity\n{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n}\n"
                           "entity\n{\n\"classname\" \"light\"\nconnections\n{\n"
                           "\"OnUser1\" \"a,b,c,d,e\"\n}\n}\n"));
    ScriptedPrompt script;
    // With hidden entities ignored, the info_target, hidden by its visgroupshown of 0, is not
    // listed; the world is not listed either.
    script.buttons[QStringLiteral("Ignore hidden entities?")] = QMessageBox::Yes;
    Owner owner;
    VENTITY window(&owner, vmf);
    QCOMPARE(labels(window), QStringLiteral("func_door,light"));
    // The connections block is read into ordinary pairs after the entity's own keys.
    QCOMPARE(pairsText(*static_cast<VEntityListWidgetItem *>(window.entityList()->item(1))),
             QStringLiteral("classname=light;OnUser1=a,b,c,d,e"));
    // Entities read from a .vmf cannot be saved back to it.
    QVERIFY(!window.fileSave());
    QCOMPARE(script.warnings, QStringList{"Unable to save: File type \"vmf\" not recognized"});

    script.buttons.clear();
    script.files = QStringList{vmf};
    // With the answers cleared, hidden entities are not ignored, so all three entities are
    // appended, the info_target included.
    window.importFromVMF();
    QCOMPARE(labels(window), QStringLiteral("func_door,light,info_target,func_door,light"));
    QVERIFY(window.isWindowModified());

    CConfig::instance()->studiokeys = QStringList{QStringLiteral("model")};
    const QString out = m_dir.filePath(QStringLiteral("out.vmf"));
    script.files = QStringList{out};
    window.exportAsVMF();
    // Five entities are listed and three are written: the two func_door entries, whose model is
    // "*1", are dropped.
    QCOMPARE(readVmf(readFile(out))->entities.size(), 3); // the brush models left out

    // What the import skipped is said once in the output pane.
    const QString newer = m_dir.filePath(QStringLiteral("newer.vmf"));
    // This source has two blocks the reader skips, editor and point_data; the message counts them
    // and names each.
    QVERIFY(writeFile(newer, "world\n{\n\"classname\" \"worldspawn\"\neditor\n{\n}\n}\n"
                             "entity\n{\n\"classname\" \"light\"\nsolid\n{\nside\n{\n"
                             "point_data\n{\n\"x\" \"1\"\n}\n}\n}\n\"k\" \"v\"\n}\n"));
    {
        // WarningLog collects the output-pane lines for this scope. The first source, although it
        // has an editor block inside an entity, adds no line.
        WarningLog log;
        VENTITY clean(nullptr, vmf);
        QVERIFY(WarningLog::lines().isEmpty());
        VENTITY read(nullptr, newer);
        QCOMPARE(WarningLog::lines(),
                 QStringList{QStringLiteral("Map Source Warning: Import of \"%1\" skipped 2 "
                                            "blocks it does not read: editor, point_data")
                                 .arg(newer)});
    }

    // A missing map source is reported, not made.
    const QString gone = m_dir.filePath(QStringLiteral("gone.vmf"));
    VENTITY missing(nullptr, gone);
    QCOMPARE(script.warnings.last(), QString::fromLatin1(E::UnableToOpenFile).arg(gone));
    QVERIFY(!QFileInfo::exists(gone));

    // A window that holds a file opens the next in a new one.
    window.openFile(m_map);
    QCOMPARE(owner.opened, QStringList{m_map});
}

void TestVEntity::filters_data()
{
    QTest::addColumn<QStringList>("steps");  // slots to run, or "=text" to filter by
    QTest::addColumn<QStringList>("fields"); // the search dialog's answers
    QTest::addColumn<QString>("visible");

    const QString lights = QStringLiteral("light (lamp1),light_spot");
    const QString box = QStringLiteral("findEntitiesInRectangularPrism");
    const QString sphere = QStringLiteral("findEntitiesInSphere");
    const QStringList none;
    // With the default flags, "light" matches class names, keys and values case-insensitively, so
    // the info_target shows through its "lightning" value.
    QTest::newRow("defaults") << QStringList{"=light"} << none << lights + ",info_target";
    QTest::newRow("class name only")
        << QStringList{"filterToggleKey", "filterToggleValue", "=light"} << none << lights;
    QTest::newRow("values only") << QStringList{"filterToggleClassname", "filterToggleKey",
                                                "=target"}
                                 << none << "info_target";
    QTest::newRow("case sensitive")
        << QStringList{"filterToggleCaseSensitive", "=LIGHT"} << none << "";
    // With substring matching off, only an exact match counts, so "light" matches but "light_spot"
    // and "lightning" do not.
    QTest::newRow("substring off")
        << QStringList{"filterToggleSubstring", "=LIGHT"} << none << "light (lamp1)";
    QTest::newRow("invert, empty text")
        << QStringList{"filterToggleInvertResults", "="} << none << "";
    // With ignore-hidden on, "a" searches only the rows "light" left visible; the next row shows
    // that without it, "a" searches all four again.
    QTest::newRow("ignore hidden narrows")
        << QStringList{"filterToggleIgnoreHidden", "=light", "=a"} << none
        << lights + ",info_target";
    QTest::newRow("without, it starts over") << QStringList{"=light", "=a"} << none << AllLabels;
    // The corners (100,8,1) and (-100,0,-1) are given in swapped order. Both lights, at y 7 and 8,
    // fall inside, which shows that a bound is inclusive; the info_target at x 200 does not.
    QTest::newRow("box, bounds swapped")
        << QStringList{box} << QStringList{"100", "8", "1", "-100", "0", "-1"} << lights;
    // A field that does not convert applies no filter, so every entity stays visible.
    QTest::newRow("box, a number that does not convert")
        << QStringList{box} << QStringList{"x"} << AllLabels;
    // The light at (6,8,0) is exactly 10 from the origin and is excluded; the light_spot at
    // (6,7,0), about 9.22 away, is kept.
    QTest::newRow("sphere: on the surface is outside")
        << QStringList{sphere} << QStringList{"0", "0", "0", "10"} << "light_spot";
    // A bad radius, unlike a bad box field, hides every entity.
    QTest::newRow("sphere, bad radius")
        << QStringList{sphere} << QStringList{"0", "0", "0", "r"} << "";
    // A query beyond Latin-1 finds the Latin-1 text that holds one of its cases.
    for (const char *query : {"\u212A", "\u039C", "\u212B", "STRA\u1E9EE_\u0178"}) {
        QTest::newRow(query) << QStringList{"=" + QString::fromUtf8(query)} << none
                             << "info_target";
    }
    // The long s is an "s", as in "classname".
    QTest::newRow("\u017F") << QStringList{"=\u017F"} << none << AllLabels;
    QTest::newRow("beyond Latin-1, case counts")
        << QStringList{"filterToggleCaseSensitive", "=\u212Aitchen"} << none << "";
    QTest::newRow("beyond Latin-1, not there") << QStringList{"=\u20AC"} << none << "";
    // The "lamp" filter leaves only the light visible, and with ignore-hidden on, the sphere
    // search looks only among the visible rows.
    QTest::newRow("ignore hidden narrows a search")
        << QStringList{"=lamp", "filterToggleIgnoreHidden", sphere}
        << QStringList{"0", "0", "0", "100"} << "light (lamp1)";
}

void TestVEntity::filters()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, fields);
    QFETCH(QString, visible);

    ScriptedPrompt script;
    script.fields = fields;
    VENTITY window(nullptr, m_map);
    QCOMPARE(window.filterFlags(), 0x17);
    // Row 0 is made current so the check at the end can tell whether hiding a row clears the
    // selection.
    window.entityList()->setCurrentRow(0);
    auto *edit = window.findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('='))) {
            edit->setText(step.mid(1));
            // Return applies the filter.
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // Slots are called by name, so a misspelled step fails this check instead of being
            // skipped.
            QVERIFY(QMetaObject::invokeMethod(&window, step.toLatin1().constData()));
        }
    }
    QCOMPARE(labels(window, true), visible);
    // Visible entities are counted from the commas, so "light (lamp1),light_spot" gives "(2/4)".
    QCOMPARE(title(window), QStringLiteral("Filter Options (%1/4)")
                                .arg(visible.isEmpty() ? 0 : visible.count(',') + 1));
    // A current row the filter hid is current no more.
    if (window.entityList()->isRowHidden(0))
        QVERIFY(!window.currentEntity());
}

void TestVEntity::edits()
{
    VENTITY window(nullptr, m_map);
    window.show();
    QListWidget *list = window.entityList();
    QTableWidget *table = window.keyvalueTable();
    // Dereferences the current entity, so one must be selected whenever this is called.
    const auto current = [&window] { return pairsText(*window.currentEntity()); };

    // A copy keeps every pair, repeated keys included, and lands below.
    list->setCurrentRow(2);
    window.entityCopy();
    // The copy of row 2 becomes current at row 3, and the title counts five entities.
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(current(), QStringLiteral("classname=light_spot;origin=6  7 0;OnUser1=a,b,c,d,e;"
                                       "OnUser1=f,g,h,i,j"));
    QCOMPARE(title(window), QStringLiteral("Filter Options (5/5)"));
    QVERIFY(window.isWindowModified());

    table->setCurrentCell(0, 0);
    // With row 0 current, the new newKey=newValue pair lands at row 1, which moves origin to row
    // 2, where keyvalueCopy duplicates it.
    window.keyvalueAdd();
    table->setCurrentCell(2, 0);
    window.keyvalueCopy();
    QCOMPARE(current(), QStringLiteral("classname=light_spot;newKey=newValue;origin=6  7 0;"
                                       "origin=6  7 0;OnUser1=a,b,c,d,e;OnUser1=f,g,h,i,j"));

    // Edits in the cell editor relabel at once; other item changes edit nothing.
    const auto edit = [&](int row, int column, const QString &text) {
        // The double-click opens the cell editor, which is the one QLineEdit under the viewport.
        emit table->itemDoubleClicked(table->item(row, column));
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The commit is queued; the closed editor goes later still.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Row 0 is the class and row 1 is the added pair: it becomes targetname=t1, so the label reads
    // "light_dynamic (t1)".
    edit(0, 1, QStringLiteral("light_dynamic"));
    edit(1, 0, QStringLiteral("targetname"));
    edit(1, 1, QStringLiteral("t1"));
    QCOMPARE(list->item(3)->text(), QStringLiteral("light_dynamic (t1)"));
    {
        // A character 8-bit text cannot hold is named, in a key or a value,
        // and the old text stays.
        ScriptedPrompt script;
        // Each refused edit gives one warning, and the cell and the entity keep targetname=t1.
        edit(1, 0, QString::fromUtf8("target✓"));
        edit(1, 1, QString::fromUtf8("t😀"));
        QCOMPARE(script.warnings,
                 QStringList({QString::fromUtf8("The character \"✓\" cannot be stored in an "
                                                "entity lump."),
                              QString::fromUtf8("The character \"😀\" cannot be stored in an "
                                                "entity lump.")}));
        QCOMPARE(table->item(1, 0)->text() + '=' + table->item(1, 1)->text(),
                 QStringLiteral("targetname=t1"));
        QCOMPARE(window.currentEntity()->value(QStringLiteral("targetname")), QStringLiteral("t1"));
    }
    // Setting an item's text directly is not an edit, so the entity keeps its origin.
    table->item(2, 1)->setText(QStringLiteral("not an edit"));
    QCOMPARE(window.currentEntity()->value(QStringLiteral("origin")), QStringLiteral("6  7 0"));

    // Deleting the class gives the entity one back.
    table->setCurrentCell(0, 0);
    // With the classname pair deleted, the entity falls back to info_null and keeps its targetname
    // in its label.
    window.keyvalueDelete();
    QCOMPARE(list->item(3)->text(), QStringLiteral("info_null (t1)"));

    // This deletes the copy at row 3 and leaves the original four entities.
    window.entityDelete();
    QCOMPARE(labels(window), AllLabels);
    // With no row current, the new entity is appended at the end and holds only
    // classname=info_null.
    list->setCurrentRow(-1);
    window.entityAdd();
    QCOMPARE(labels(window), AllLabels + QStringLiteral(",info_null"));
    QCOMPARE(current(), QStringLiteral("classname=info_null"));
}

// Saved by a user whose sticky folder holds another user's files at both of
// the backup's names, the old map is kept under a fresh name, and the output
// pane says which.
void TestVEntity::saveSaysWhereTheOldMapWent()
{
    // Only root can create files owned by other users.
    if (::geteuid() != 0)
        QSKIP("Needs files of other users: run as root");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.bsp"));
    const QByteArray original = readFile(m_map);
    QVERIFY(writeFile(path, original) && PlantedNames::othersHoldTheBackupNames(path));
    ChildRun::Limits nobody{true};
    const ChildRun::Result result = ChildRun::run(nobody, [&] {
        ScriptedPrompt script;
        VENTITY window(nullptr, path);
        // Deleting the light shrinks the lump, so the size question is asked and answered No.
        window.entityList()->setCurrentRow(1);
        window.entityDelete();
        script.buttons[QStringLiteral("New entity lump smaller than original lump. Preserve "
                                      "original lump size?")] = QMessageBox::No;
        WarningLog log;
        // A failed save leaves told empty, so the checks below fail.
        const QString told = window.fileSave() ? WarningLog::lines().value(0) : QString();
        const QString kept = told.section(QLatin1Char('"'), 1, 1);
        return WarningLog::lines().size() == 1 &&
               told == PackageErrors::Bsp::backupElsewhere(kept) && readFile(kept) == original;
    });
    if (result == ChildRun::Unavailable)
        QSKIP("This machine does not let the test change its user");
    QCOMPARE(result, ChildRun::Succeeded);
    // The parent checks afterwards that the map itself was rewritten.
    QVERIFY(readFile(path) != original);
}

QTEST_MAIN(TestVEntity)
#include "tst_ventity.moc"
