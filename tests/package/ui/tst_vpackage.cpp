/*
 * Qt Test cases for the package viewer window: each case writes package bytes built by fixtures
 * into a temporary folder, opens a VPackage on that file and checks its tree, table, path field,
 * actions and prompts. PromptScript records the prompts the viewer raises and answers them through
 * its answer callback, which the cases set to fill search, properties and progress dialogs.
 * FakeMainWindow records what the viewer passes on to the main window and returns preset file and
 * folder choices. Extraction cases choose an output folder through directoryAnswer, invoke the
 * context slots by name, then read back what was written to disk.
 */
#include "CDesktopFile.h"
#include "CFileIconCache.h"
#include "CFileVTF.h"
#include "CPackageHierarchyNode.h"
#include "CPackageProperties.h"
#include "CPath.h"
#include "CPrompt.h"
#include "CacheFixture.h"
#include "IPackageDelegate.h"
#include "MapBuilder.h"
#include "PackageErrors.h"
#include "PlantedNames.h"
#include "PrivateDesktop.h"
#include "PromptScript.h"
#include "QDelayedMimeData.h"
#include "QProgressDialogger.h"
#include "QSearchDialog.h"
#include "ScriptedMainWindow.h"
#include "VPackage.h"
#include "VPackageIcons.h"
#include "VPackagePropertiesDialog.h"
#include "VPackageTableModel.h"
#include "VPackageTableWidget.h"
#include "VTFFixture.h"
#include "VpkFixture.h"
#include "WarningCapture.h"
#include "initResources.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Puts a row's names into the chosen folder `out`, beside the user's private
// folder `mine`.
using Plant = std::function<bool(const QString &out, const QString &mine)>;

} // namespace
// Registers the Plant callback type so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Plant)

namespace {

// The main window's services as a tool sees them, recording what the viewer
// asks for.
class FakeMainWindow : public ScriptedMainWindow
{
    Q_OBJECT

public:
    // Ignores every dialog argument and returns whatever the case preset, so the Open action reads
    // openAnswer without showing a dialog.
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return openAnswer;
    }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override
    {
        return directoryAnswer;
    }
    // Collects each file the viewer registers; opensEntriesElsewhere counts these to show that
    // opening textures registers none.
    void registerTemporaryFile(const QString &file) override { temporaryFiles << file; }
    CFileIconCache *iconCache() override { return &cache; }

    QString openAnswer;
    QString directoryAnswer;
    QStringList temporaryFiles;
    // Filled by the slots below with the package paths, material names and texture count the
    // viewer passed on.
    QStringList packagesOpened;
    QStringList materials;
    QByteArray materialBytes;
    int textures = 0;
    CFileIconCache cache;

public slots:
    void showVPackage(const QString &path) { packagesOpened << path; }
    void showVVMT(const QByteArray &bytes, const QString &name)
    {
        materials << name;
        materialBytes = bytes;
    }
    // Counts the texture and deletes the object it is handed, so every caller must pass a
    // heap-allocated CFileVTF.
    void showVVTF(CFileVTF *vtf)
    {
        ++textures;
        delete vtf;
    }
};

// docs/readme.txt, docs/sub/deep.txt, materials/brick.vmt, top.bin
QByteArray standardVpk()
{
    // Each file takes its bytes at (offset, length) in the data string passed below: readme 0..11
    // is "hello world", deep 11..15 is "deep", brick 15..24 is "shader{}!", and top 24..27 is
    // "abc". top also carries the preload "pre", so it reads as "preabc" and shows a size of 6.
    VpkTree t;
    t.ext("txt")
        .path("docs")
        .file("readme", VpkTree::InDirectory, 0, 11)
        .path("docs/sub")
        .file("deep", VpkTree::InDirectory, 11, 4);
    t.ext("vmt").path("materials").file("brick", VpkTree::InDirectory, 15, 9);
    // The path " " places top.bin at the root rather than inside a folder.
    t.ext("bin").path(" ").file("top", VpkTree::InDirectory, 24, 3, "pre");
    return VpkFixture::directory(1, t.finish(), "hello worlddeepshader{}!abc");
}

// Returns the written path, or an empty string when the write fails, in which case the viewer
// opens nothing.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    return VpkFixture::writeFile(path, bytes) ? path : QString();
}

// Reads a whole file; an absent or unreadable file gives "<missing>", so it can never equal an
// expected content, not even an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns the text of one column for every row of the table's model, in model order.
QStringList tableColumn(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

int treeRows(VPackage &viewer)
{
    return viewer.tree()->model()->rowCount();
}

// Rows the tree shows below an index, at every level (whether expanded or
// not).
int rowsBelow(const QAbstractItemModel *model, const QModelIndex &parent)
{
    // Counts each child row plus everything beneath it. For example, docs holding readme.txt and
    // sub, with sub holding deep.txt, gives 3. An invalid parent starts the count at the top-level
    // rows.
    int rows = 0;
    for (int row = 0; row < model->rowCount(parent); ++row)
        rows += 1 + rowsBelow(model, model->index(row, 0, parent));
    return rows;
}

// Finds the viewer's action by object name; a name with no match yields null.
QAction *action(VPackage &viewer, const char *name)
{
    return viewer.findChild<QAction *>(name);
}

QString pathText(VPackage &viewer)
{
    // The path field is found by object name; it reads "..." at the root and ".../docs" one level
    // down.
    return viewer.findChild<QLineEdit *>("pathField")->text();
}

} // namespace

// Each private slot runs as a test function; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestVPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensEveryKind_data();
    void opensEveryKind();
    void refusesWhatItCannotOpen();
    void delayedMimeData();
    void secondPackageOpensElsewhere();
    void navigatesWithHistory();
    void doubleClicks();
    void searches_data();
    void searches();
    void searchTooComplex();
    void showsProperties();
    void extractsFilesAndFolders();
    void refusesHostileNames();
    void extractsOnlyOwnFiles_data();
    void extractsOnlyOwnFiles();
    void cancelStopsExtraction();
    void opensEntriesElsewhere();
    void mapEntriesThatCannotBeRead();
    void handlesLargeArchives();
    void iconExtensions_data();
    void iconExtensions();
};

void TestVPackage::initTestCase()
{
    initResources();
}

// Each row gives a file name and bytes of one package kind, with the names and Size column texts
// the root's table should list; empty lists skip that comparison.
void TestVPackage::opensEveryKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rootNames");
    QTest::addColumn<QStringList>("rootSizes");

    // Sizes: docs holds readme.txt and sub (2 items), materials holds brick.vmt (1), and top.bin
    // is 3 preload bytes plus 3 archive bytes, which makes 6.
    QTest::newRow("vpk") << "pak01_dir.vpk" << standardVpk()
                         << QStringList{"docs", "materials", "top.bin"}
                         << QStringList{"2 Item(s)", "1 Item(s)", "6"};

    // Item 0 is the root folder, and each later item names its parent by index: maps sits under
    // the root, a.bsp under maps, and b.txt (3 bytes) at the root. The upper-case ".GCF" name
    // still opens without a warning.
    CacheFixture cache;
    cache.items.append(CacheItem::folder("", CacheFixture::NoParent));
    cache.items.append(CacheItem::folder("maps", 0));
    cache.items.append(CacheItem::file("a.bsp", 1, QByteArray(20, 'a'), {3, 4}));
    cache.items.append(CacheItem::file("b.txt", 0, "bee", {7}));
    QTest::newRow("gcf") << "x.GCF" << cache.build().bytes << QStringList{"maps", "b.txt"}
                         << QStringList{"1 Item(s)", "3"};
    // The same items rebuilt with gcf turned off give the ncf form, which must list the same root.
    cache.gcf = false;
    QTest::newRow("ncf") << "x.ncf" << cache.build().bytes << QStringList{"maps", "b.txt"}
                         << QStringList{"1 Item(s)", "3"};

    ZipFixture zip;
    zip.add("materials/x.vmt", "shader {}");
    // A map holding one zipped material; its root table is not compared, only the checks that
    // every kind shares.
    MapFixture map;
    map.lumps[40] = zip.build();
    QTest::newRow("bsp") << "cp_x_b1.1.BSP" << map.build() << QStringList() << QStringList();
}

void TestVPackage::opensEveryKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rootNames);
    QFETCH(QStringList, rootSizes);
    QTemporaryDir dir;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, name, bytes));
    // No kind here raises a warning, and the window title follows the delegate's base name.
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 0);
    QVERIFY(viewer.delegate());
    QCOMPARE(viewer.windowTitle(), viewer.delegate()->baseName());
    QVERIFY(viewer.tree()->isEnabled());
    QVERIFY(viewer.table()->isEnabled());
    QVERIFY(action(viewer, "actionSearch")->isEnabled());
    QVERIFY(!action(viewer, "actionUp")->isEnabled());
    // The tree has a single top-level row, "root", which is current and expanded, and Up stays
    // disabled there.
    QCOMPARE(treeRows(viewer), 1);
    const QModelIndex rootIndex = viewer.tree()->model()->index(0, 0);
    QCOMPARE(viewer.tree()->currentIndex(), rootIndex);
    QCOMPARE(rootIndex.data().toString(), QString("root"));
    QVERIFY(viewer.tree()->isExpanded(rootIndex));
    QCOMPARE(pathText(viewer), QString("..."));

    // Every node has its row in the tree, files included.
    const CPackageHierarchyNode *root = viewer.delegate()->root();
    // The table lists the root's children in the delegate's own order.
    QCOMPARE(viewer.table()->model()->rowCount(), root->childCount());
    for (int i = 0; i < root->childCount(); ++i)
        QCOMPARE(tableColumn(viewer.table(), 0)[i], root->child(unsigned(i))->name());
    if (!rootNames.isEmpty()) {
        QCOMPARE(tableColumn(viewer.table(), 0), rootNames);
        QCOMPARE(tableColumn(viewer.table(), 1), rootSizes);
    }
    // The +1 is the root row itself, which descendantCount() leaves out.
    QCOMPARE(rowsBelow(viewer.tree()->model(), QModelIndex()), root->descendantCount() + 1);
}

void TestVPackage::refusesWhatItCannotOpen()
{
    QTemporaryDir dir;
    PromptScript prompts;
    // "x.vpk.tar" holds valid directory bytes but is refused by its name alone, so no delegate
    // exists and every control stays disabled.
    VPackage other(writeTemp(dir, "x.vpk.tar", standardVpk()));
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 1);
    QVERIFY(prompts.asked[0].text.contains("x.vpk.tar"));
    QVERIFY(!other.delegate());
    QVERIFY(!other.tree()->isEnabled());
    QVERIFY(!other.table()->isEnabled());
    QVERIFY(!action(other, "actionSearch")->isEnabled());
    QCOMPARE(pathText(other), QString("..."));

    // A damaged package: the delegate's message, and an empty window.
    VPackage broken(writeTemp(dir, "bad_dir.vpk", VpkFixture::directory(3, QByteArray(1, '\0'))));
    // Version 3 is refused; the prompt carries the delegate's error under the viewer's title.
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 2);
    QCOMPARE(prompts.asked.last().text, QString("Delegate Error: File format too new"));
    QCOMPARE(prompts.asked.last().title, QString("Package Viewer"));
    QCOMPARE(treeRows(broken), 0);

    // The footer length of a version-2 directory is a notice, then the
    // package shows.
    VPackage v2(
        writeTemp(dir, "v2_dir.vpk", VpkFixture::directory(2, QByteArray(1, '\0'), {}, 77)));
    // The 77 passed as the fixture's last argument comes back as the prompt text. It is an
    // Information prompt, not a Warning, so the warning count stays at 2.
    QCOMPARE(prompts.count(CPrompt::Kind::Information), 1);
    QCOMPARE(prompts.asked.last().title, QString("Footer Length"));
    QCOMPARE(prompts.asked.last().text, QString("77"));
    QVERIFY(v2.tree()->isEnabled());

    // A directory cut short shows what was read and says what went wrong.
    VpkTree cut;
    // Reading stops at the raw tail, but first.txt, read before it, can still be found in the
    // tree.
    cut.ext("txt").path("a").file("first", 0, 0, 5).raw(QByteArray("second\0\x01\x02", 9));
    VPackage partial(writeTemp(dir, "cut_dir.vpk", VpkFixture::directory(1, cut.finish())));
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 3);
    QCOMPARE(prompts.asked.last().text, QString("Read Error: Incomplete read"));
    QVERIFY(partial.indexForNode(partial.delegate()->findFile("a/first.txt")).isValid());

    // A numbered archive holds only file data: it is refused by name, with
    // the file to open instead, and no tree of its bytes stands beside that.
    VPackage archive(writeTemp(dir, "pak01_007.vpk", QByteArray("\x01\x02text\0\x05more\0", 14)));
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 4);
    QCOMPARE(prompts.asked.last().text,
             QString("File Error: \"pak01_007.vpk\" is a data archive; open its directory file "
                     "\"pak01_dir.vpk\""));
    QCOMPARE(treeRows(archive), 0);
    QVERIFY(!archive.tree()->isEnabled());
}

void TestVPackage::delayedMimeData()
{
    // Formats list the immediate ones first, then the delayed ones. Asking for a delayed format
    // emits dataRequested, and the handler's setData supplies what data() then returns.
    QDelayedMimeData data;
    data.setText("x");
    data.delayedFormats << "application/x-entry";
    QCOMPARE(data.formats(), QStringList({"text/plain", "application/x-entry"}));
    QStringList requested;
    connect(&data, &QDelayedMimeData::dataRequested, this,
            [&](QDelayedMimeData *source, const QString &type) {
                QCOMPARE(source, &data);
                requested << type;
                source->setData(type, "filled");
            });
    QCOMPARE(data.data("application/x-entry"), QByteArray("filled"));
    // Exactly one request is made, for the single delayed format that was read.
    QCOMPARE(requested, QStringList{"application/x-entry"});
}

void TestVPackage::secondPackageOpensElsewhere()
{
    QTemporaryDir dir;
    FakeMainWindow main;
    PromptScript prompts;
    const QString first = writeTemp(dir, "a_dir.vpk", standardVpk());
    const QString second = writeTemp(dir, "b_dir.vpk", standardVpk());
    // With a package already loaded, Open sends the chosen package to the main window's
    // showVPackage and keeps this viewer's own file.
    VPackage viewer(first);
    main.openAnswer = second;
    action(viewer, "actionOpen")->trigger();
    QCOMPARE(main.packagesOpened, QStringList{second});
    QCOMPARE(viewer.delegate()->fileName(), first);
    // A file of no package kind is refused here, not in a new, empty viewer.
    main.openAnswer = writeTemp(dir, "notes.txt", "text");
    action(viewer, "actionOpen")->trigger();
    QCOMPARE(main.packagesOpened, QStringList{second});
    QCOMPARE(prompts.count(CPrompt::Kind::Warning), 1);
    QCOMPARE(viewer.delegate()->fileName(), first);

    // An empty window loads into itself.
    main.openAnswer = second;
    // Braces keep the declaration from being parsed as a function declaration, which VPackage
    // empty(QString()) would be.
    VPackage empty{QString()};
    QVERIFY(!empty.delegate());
    action(empty, "actionOpen")->trigger();
    // The count stays at 1 because the empty viewer loaded the file itself instead of passing it
    // on.
    QCOMPARE(main.packagesOpened.size(), 1);
    QCOMPARE(empty.delegate()->fileName(), second);
}

void TestVPackage::navigatesWithHistory()
{
    QTemporaryDir dir;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    IPackageDelegate *d = viewer.delegate();
    QTreeView *tree = viewer.tree();
    QAction *back = action(viewer, "actionBack");
    QAction *forward = action(viewer, "actionForward");
    QAction *up = action(viewer, "actionUp");
    // Tree indexes for nodes looked up through the delegate by their path inside the package.
    const QModelIndex root = viewer.indexForNode(d->root());
    const QModelIndex docs = viewer.indexForNode(d->findNode("docs"));
    const QModelIndex sub = viewer.indexForNode(d->findNode("docs/sub"));
    const QModelIndex materials = viewer.indexForNode(d->findNode("materials"));
    QVERIFY(!back->isEnabled() && !forward->isEnabled());

    // Each change of the current folder is a visit: the history gains an entry, and the path field
    // and table follow it.
    tree->setCurrentIndex(docs);
    QCOMPARE(pathText(viewer), QString(".../docs"));
    QCOMPARE(tableColumn(viewer.table(), 0), QStringList({"readme.txt", "sub"}));
    QVERIFY(up->isEnabled() && back->isEnabled());
    tree->setCurrentIndex(sub);
    QCOMPARE(pathText(viewer), QString(".../docs/sub"));

    // Trace with the history root, docs, sub: Back gives docs, and Forward returns to sub with
    // nothing left ahead. Two Backs then reach root, where Back and Up are both disabled.
    back->trigger();
    QCOMPARE(tree->currentIndex(), docs);
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(tree->currentIndex(), sub);
    QVERIFY(!forward->isEnabled());
    back->trigger();
    back->trigger();
    QCOMPARE(tree->currentIndex(), root);
    QVERIFY(!back->isEnabled());
    QVERIFY(!up->isEnabled());
    QCOMPARE(pathText(viewer), QString("..."));
    forward->trigger();
    QCOMPARE(tree->currentIndex(), docs);

    // A new visit empties the forward history.
    tree->setCurrentIndex(materials);
    QVERIFY(!forward->isEnabled());

    // A file made current is recorded but leaves the folder shown.
    tree->setCurrentIndex(viewer.indexForNode(d->findFile("materials/brick.vmt")));
    QCOMPARE(pathText(viewer), QString(".../materials"));
    QCOMPARE(tableColumn(viewer.table(), 0), QStringList({"brick.vmt"}));

    // Up walks to the parent folder, from sub to docs to root, where it becomes disabled.
    tree->setCurrentIndex(sub);
    up->trigger();
    QCOMPARE(tree->currentIndex(), docs);
    up->trigger();
    QCOMPARE(tree->currentIndex(), root);
    QVERIFY(!up->isEnabled());
}

void TestVPackage::doubleClicks()
{
    QTemporaryDir dir;
    PromptScript prompts;
    FakeMainWindow main;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    // The Size cell of a folder row opens the folder like its Name cell.
    emit viewer.table()->doubleClicked(viewer.table()->model()->index(1, 1));
    QCOMPARE(pathText(viewer), QString(".../materials"));
    // The table now lists materials, so row 0 is brick.vmt. Double-clicking it sends its bytes
    // (data 15..24) to showVVMT under the name without its extension.
    emit viewer.table()->doubleClicked(viewer.table()->model()->index(0, 1));
    QCOMPARE(main.materials, QStringList{"brick"});
    QCOMPARE(main.materialBytes, QByteArray("shader{}!"));
}

// Mode is the index chosen in the dialog's mode list: these rows use 0 for substring, 1 for whole
// string, 2 for wildcard and 3 for regular expression.
void TestVPackage::searches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("names");
    // Case-insensitive "E" matches readme.txt, deep.txt and materials and no other name.
    // Case-sensitive, no name holds an upper-case E, so the table empties.
    QTest::newRow("substring") << "E" << 0 << false
                               << QStringList{"readme.txt", "deep.txt", "materials"};
    QTest::newRow("substring case") << "E" << 0 << true << QStringList();
    QTest::newRow("whole string") << "DOCS" << 1 << false << QStringList{"docs"};
    QTest::newRow("wildcard") << "*.t?t" << 2 << false << QStringList{"readme.txt", "deep.txt"};
    // The root node is searched too, so "root" matches alongside top.bin.
    QTest::newRow("regex with root")
        << "^(root|top)" << 3 << false << QStringList{"root", "top.bin"};
    QTest::newRow("invalid regex") << "(" << 3 << false << QStringList();
}

void TestVPackage::searches()
{
    QFETCH(QString, query);
    QFETCH(int, mode);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    const QStringList before = tableColumn(viewer.table(), 0);

    // Cancel leaves the table as it was.
    action(viewer, "actionSearch")->trigger();
    QCOMPARE(tableColumn(viewer.table(), 0), before);

    // Fills the search dialog's fields as a user would and accepts it; the viewer then reads the
    // query, mode and case flag back from the dialog.
    prompts.answer = [&](const CPrompt::Request &r) {
        auto *dialog = qobject_cast<QSearchDialog *>(r.dialog);
        dialog->query->setText(query);
        dialog->modeList->setCurrentIndex(mode);
        dialog->caseSensitive->setChecked(caseSensitive);
        CPrompt::Answer a;
        a.result = QDialog::Accepted;
        return a;
    };
    action(viewer, "actionSearch")->trigger();
    QCOMPARE(tableColumn(viewer.table(), 0), names);
    // A result row is an ordinary row: an entry of the tree.
    for (int row = 0; row < viewer.tableModel()->rowCount(); ++row)
        QVERIFY(viewer.indexForNode(viewer.tableModel()->node(row)).isValid());
    // The tree and the path field are left alone; the dialog keeps its query.
    QCOMPARE(pathText(viewer), QString("..."));
    QCOMPARE(viewer.searchDialog()->query->text(), query);
    QCOMPARE(viewer.searchDialog()->searchMode(), mode);
}

void TestVPackage::searchTooComplex()
{
    // A name where the expression engine gives up on a back reference after
    // runs of ".*"; without one, the search's own matcher lists it.
    const QString name = "xa" + QString(60, 'y');
    VpkTree t;
    t.ext("txt").path("docs").file(name.toLatin1(), VpkTree::InDirectory, 0, 1);
    QTemporaryDir dir;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", VpkFixture::directory(1, t.finish(), "x")));
    // Runs one case-sensitive search in regex mode. Only the search dialog is filled and accepted;
    // any other prompt, such as the warning, gets a default answer.
    const auto search = [&](const QString &query) {
        prompts.answer = [&](const CPrompt::Request &r) {
            CPrompt::Answer a;
            if (auto *dialog = qobject_cast<QSearchDialog *>(r.dialog)) {
                dialog->query->setText(query);
                dialog->modeList->setCurrentIndex(3);
                dialog->caseSensitive->setChecked(true);
                a.result = QDialog::Accepted;
            }
            return a;
        };
        action(viewer, "actionSearch")->trigger();
    };
    search(".*.*.*.*.*.*a.");
    QCOMPARE(tableColumn(viewer.table(), 0), QStringList{name + ".txt"});
    // So far there is one prompt, the dialog. Each later search adds the dialog and its warning,
    // so the count goes 1, 3, 5.
    QCOMPARE(prompts.asked.size(), 1);

    // The search stops and says so; the table keeps the last search's rows.
    search("(.*.*.*.*.*.*a.)\\1");
    QCOMPARE(prompts.asked.size(), 3);
    QCOMPARE(prompts.asked.last().kind, CPrompt::Kind::Warning);
    QCOMPARE(prompts.asked.last().text,
             QString("Request Error: The expression \"(.*.*.*.*.*.*a.)\\1\" is too complex to "
                     "search"));
    QCOMPARE(tableColumn(viewer.table(), 0), QStringList{name + ".txt"});

    // One the engine refuses outright stops before any name.
    search("(a{1024}){1024}");
    QCOMPARE(prompts.asked.size(), 5);
    QCOMPARE(prompts.asked.last().text,
             QString("Request Error: The expression \"(a{1024}){1024}\" is too complex to "
                     "search"));
    QCOMPARE(tableColumn(viewer.table(), 0), QStringList{name + ".txt"});
}

void TestVPackage::showsProperties()
{
    QTemporaryDir dir;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    QStringList shown;
    QString title;
    // Collects each visible row as caption plus value, then a "----" entry when the separator line
    // shows, so the expected lists also prove which rows are hidden.
    prompts.answer = [&](const CPrompt::Request &r) {
        auto *dialog = qobject_cast<VPackagePropertiesDialog *>(r.dialog);
        shown.clear();
        for (int i = 0; i < CPackageProperties::RowCount; ++i) {
            const auto row = CPackageProperties::Row(i);
            if (!dialog->value(row)->isHidden())
                shown << dialog->caption(row)->text() + " " + dialog->value(row)->text();
        }
        if (!dialog->line()->isHidden())
            shown << "----";
        title = dialog->windowTitle();
        CPrompt::Answer a;
        a.result = QDialog::Accepted;
        return a;
    };
    viewer.showProperties(viewer.delegate()->findFile("top.bin"));
    QCOMPARE(title, QString("top.bin"));
    // top.bin is 3 preloaded bytes plus 3 in the archive, giving 6. The preload count is listed,
    // and the archive shows as the directory itself.
    QCOMPARE(shown,
             QStringList({"Type: BIN File", "Path: .../", "Size: 6 Bytes", "Size On Disk: 6 Bytes",
                          "Preload Bytes: 3", "Archive: (Directory)", "CRC: 0x00000000", "----"}));
    viewer.showProperties(viewer.delegate()->root());
    QCOMPARE(title, QString("root"));
    // The root sums every file, 11 + 4 + 9 + 6 = 30 bytes. It counts docs, docs/sub and materials
    // as 3 folders beside 4 files.
    QCOMPARE(shown, QStringList({"Type: Folder", "Path: ...", "Size: 30 Bytes",
                                 "Size On Disk: 30 Bytes", "Contents: 3 Folder(s), 4 File(s)"}));
    QCOMPARE(prompts.count(CPrompt::Kind::Exec), 2);
    // A null node shows no dialog, so the Exec count stays at 2.
    viewer.showProperties(nullptr);
    QCOMPARE(prompts.count(CPrompt::Kind::Exec), 2);
}

void TestVPackage::extractsFilesAndFolders()
{
    QTemporaryDir dir;
    QTemporaryDir out;
    FakeMainWindow main;
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    // A trailing separator is dropped; the absolute path stays absolute.
    main.directoryAnswer = out.path() + "/";
    // A stale top.bin is placed first so that the table extraction has to overwrite it.
    QVERIFY(VpkFixture::writeFile(out.filePath("top.bin"), "old contents"));

    // The root through the tree's menu: a folder "root" with everything below.
    QMetaObject::invokeMethod(&viewer, "treeContextExtract");
    const QString base = out.path() + "/";
    QCOMPARE(fileBytes(base + "root/docs/readme.txt"), QByteArray("hello world"));
    QCOMPARE(fileBytes(base + "root/docs/sub/deep.txt"), QByteArray("deep"));
    QCOMPARE(fileBytes(base + "root/materials/brick.vmt"), QByteArray("shader{}!"));
    QCOMPARE(fileBytes(base + "root/top.bin"), QByteArray("preabc"));

    // The rows of the table go directly into the output folder; a file
    // already there is replaced.
    viewer.table()->selectAll();
    QMetaObject::invokeMethod(&viewer, "tableContextExtract");
    QCOMPARE(fileBytes(base + "top.bin"), QByteArray("preabc"));
    QCOMPARE(fileBytes(base + "docs/sub/deep.txt"), QByteArray("deep"));
    // The folder holds only the root folder from the first run and the three root rows from the
    // second.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"docs", "materials", "root", "top.bin"}));
    // Neither extraction ran a prompt of the Exec kind.
    QCOMPARE(prompts.count(CPrompt::Kind::Exec), 0);
}

void TestVPackage::refusesHostileNames()
{
    QTemporaryDir dir;
    QTemporaryDir out;
    FakeMainWindow main;
    main.directoryAnswer = out.path();
    PromptScript prompts;
    QString log;
    bool finished = false;
    // Keeps the progress dialog's log, and whether its Ok button is enabled, at the moment that
    // dialog reaches the prompt.
    prompts.answer = [&](const CPrompt::Request &r) {
        if (auto *progress = qobject_cast<QProgressDialogger *>(r.dialog)) {
            log = progress->logEdit->toPlainText();
            finished = progress->buttonOk->isEnabled();
        }
        return CPrompt::Answer();
    };
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    // A delegate of another tool could hand over such names; the viewer must
    // not follow them.
    QVERIFY(viewer.delegate()->findNode("docs")->setName(".."));
    QVERIFY(viewer.delegate()->findFile("top.bin")->setName("a/../../escape.bin"));
    viewer.table()->selectAll();
    QMetaObject::invokeMethod(&viewer, "tableContextExtract");
    // Refused names are logged as paths from the package root, each with a leading "/".
    QVERIFY(log.contains("Refusing unsafe entry name \"/..\""));
    QVERIFY(log.contains("Refusing unsafe entry name \"/a/../../escape.bin\""));
    QVERIFY(QFileInfo(out.filePath("materials/brick.vmt")).isFile());
    // Nothing was written above or beside the output folder, and the renamed file was not written
    // inside it either.
    QVERIFY(!QFileInfo::exists(out.filePath("../readme.txt")));
    QVERIFY(!QFileInfo::exists(out.filePath("../escape.bin")));
    QVERIFY(!QFileInfo::exists(out.filePath("escape.bin")));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"materials"});
    // The refused folder's contents count as done: the run ends with Ok.
    QVERIFY(finished);
}

void TestVPackage::extractsOnlyOwnFiles_data()
{
    namespace P = PlantedNames;
    QTest::addColumn<bool>("others"); // names of another user: needs root
    QTest::addColumn<bool>("shared"); // the chosen folder as /tmp is
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<QString>("logged"); // %1: the chosen folder
    QTest::addColumn<QStringList>("extracted");
    QTest::addColumn<QStringList>("mineAfter");

    // The private folder starts with one file, secret, holding "private"; its contents list reads
    // as name=bytes for each entry.
    const QStringList mine{"secret=private"};
    const QString linkedFolder = "Unable to create path \"%1/materials\" (\"materials\" is a "
                                 "link that another user made or may change)";
    const QStringList noMaterials{"docs/readme.txt", "docs/sub/deep.txt", "top.bin"};
    // materials in the output is a link into the private folder. The run logs linkedFolder, skips
    // brick.vmt, and leaves the private folder unchanged.
    QTest::newRow("another user's link at a folder's name")
        << true << true << Plant([](const QString &out, const QString &in) {
               return P::link(in, out + "/materials", true);
           })
        << linkedFolder << noMaterials << mine;
    QTest::newRow("own link in a shared folder")
        << false << true << Plant([](const QString &out, const QString &in) {
               return P::link(in, out + "/materials");
           })
        << linkedFolder << noMaterials << mine;
    // A folder of another user in place of docs makes docs and everything below it skipped, which
    // leaves the two other entries.
    QTest::newRow("another user's folder, a link in it at a file's name")
        << true << true << Plant([](const QString &out, const QString &in) {
               return P::folder(out + "/docs", true) &&
                      P::link(in + "/secret", out + "/docs/readme.txt", true);
           })
        << "Unable to create path \"%1/docs\" (\"docs\" is a folder of another user)"
        << QStringList{"materials/brick.vmt", "top.bin"} << mine;
    const QStringList noTop{"docs/readme.txt", "docs/sub/deep.txt", "materials/brick.vmt"};
    // Whether top.bin is another user's dangling link or another user's file, only top.bin is
    // skipped and its open is logged.
    QTest::newRow("another user's dangling link at a file's name")
        << true << true << Plant([](const QString &out, const QString &in) {
               return P::link(in + "/new.bin", out + "/top.bin", true);
           })
        << "Unable to open \"%1/top.bin\" (\"top.bin\" is a link that another user made or "
           "may change)"
        << noTop << mine;
    QTest::newRow("another user's file at a file's name")
        << true << true << Plant([](const QString &out, const QString &) {
               return P::file(out + "/top.bin", "theirs", true);
           })
        << "Unable to open \"%1/top.bin\" (\"top.bin\" is a file of another user)" << noTop << mine;
    // Written through, the file link staying a link.
    QTest::newRow("own links in an own folder, one relative")
        << false << false << Plant([](const QString &out, const QString &in) {
               // These are own links in an unshared folder. The relative link to kept is followed
               // for materials, and top.bin's bytes reach secret, which then reads "preabc";
               // nothing is logged.
               return QDir(out).mkdir("kept") && P::link("kept", out + "/materials") &&
                      P::link(in + "/secret", out + "/top.bin");
           })
        << QString()
        << QStringList{"docs/readme.txt", "docs/sub/deep.txt", "materials/brick.vmt", "top.bin"}
        << QStringList{"secret=preabc"};
}

void TestVPackage::extractsOnlyOwnFiles()
{
    QFETCH(bool, others);
    QFETCH(bool, shared);
    QFETCH(Plant, plant);
    QFETCH(QString, logged);
    QFETCH(QStringList, extracted);
    QFETCH(QStringList, mineAfter);
    // Rows with others need names owned by another user, which only an effective uid of 0 can
    // plant.
    if (others && ::geteuid() != 0)
        QSKIP("Only root can make names of another user");
    QTemporaryDir dir, out, mine;
    QVERIFY(PlantedNames::file(mine.filePath("secret"), "private"));
    // The output folder is shared only for the rows that ask for it.
    QVERIFY(!shared || PlantedNames::share(out.path()));
    QVERIFY(plant(out.path(), mine.path()));
    FakeMainWindow main;
    main.directoryAnswer = out.path();
    PromptScript prompts;
    QString log;
    prompts.answer = [&](const CPrompt::Request &r) {
        if (auto *progress = qobject_cast<QProgressDialogger *>(r.dialog))
            log = progress->logEdit->toPlainText();
        return CPrompt::Answer();
    };
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    viewer.table()->selectAll();
    QMetaObject::invokeMethod(&viewer, "tableContextExtract");

    // The rest is extracted: the user's own files, new ones with the mode the
    // user's mask gives.
    const QMap<QString, QByteArray> bytes{{"docs/readme.txt", "hello world"},
                                          {"docs/sub/deep.txt", "deep"},
                                          {"materials/brick.vmt", "shader{}!"},
                                          {"top.bin", "preabc"}};
    // For each entry, the content must match exactly when the entry is listed as extracted. An
    // extracted entry must also be owned by the effective user and carry the mode newFileMode()
    // gives.
    for (auto entry = bytes.begin(); entry != bytes.end(); ++entry) {
        const QString path = out.filePath(entry.key());
        QCOMPARE(fileBytes(path) == entry.value(), extracted.contains(entry.key()));
        struct stat info = {};
        if (extracted.contains(entry.key())) {
            QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
            QCOMPARE(info.st_uid, ::geteuid());
            QCOMPARE(info.st_mode & 07777, PlantedNames::newFileMode());
        }
    }
    QCOMPARE(PlantedNames::contents(mine.path()), mineAfter);
    // An empty expected log means the log must stay empty; otherwise %1 becomes the output path.
    QCOMPARE(log, logged.isEmpty() ? QString() : logged.arg(out.path()));
}

void TestVPackage::cancelStopsExtraction()
{
    QTemporaryDir dir;
    QTemporaryDir out;
    FakeMainWindow main;
    main.directoryAnswer = out.path();
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    viewer.table()->selectAll();
    // Cancel arrives with the first progress step, while docs is done.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *progress = qobject_cast<QProgressDialogger *>(w))
                progress->buttonCancel->click();
        }
    });
    QMetaObject::invokeMethod(&viewer, "tableContextExtract");
    // docs was created before the cancel, while docs/sub and the later top.bin never were.
    QVERIFY(QFileInfo(out.filePath("docs")).isDir());
    QVERIFY(!QFileInfo::exists(out.filePath("top.bin")));
    QVERIFY(!QFileInfo::exists(out.filePath("docs/sub")));
}

void TestVPackage::opensEntriesElsewhere()
{
    QTemporaryDir dir;
    FakeMainWindow main;
    PromptScript prompts;
    QStringList opened;
    bool openerSucceeds = true;
    // A private desktop folder with an application that takes text/plain, so .txt entries have an
    // association.
    const PrivateDesktop desktop(dir.filePath("desktop"));
    QVERIFY(desktop.write("data-home/applications/editor.desktop",
                          "[Desktop Entry]\nMimeType=text/plain;\n"));
    // Replaces the desktop launch with a recorder whose result the case can flip; it is reset to
    // empty before the checks.
    CDesktopFile::setOpener([&](const QString &path) {
        opened << path;
        return openerSucceeds;
    });
    VPackage viewer(writeTemp(dir, "pak01_dir.vpk", standardVpk()));
    // Opening the same entry twice gives two distinct files, "readme.txt" and then "readme
    // (2).txt", both outside the bare temp folder.
    viewer.openEntry(viewer.delegate()->findFile("docs/readme.txt"));
    viewer.openEntry(viewer.delegate()->findFile("docs/readme.txt"));
    QCOMPARE(prompts.asked.size(), 0);

    // A kind no application takes, and an application that does not start:
    // each says so instead of leaving the user waiting.
    QVERIFY(viewer.delegate()->addFile(QByteArray("\0\1\2\3", 4), false, "model.mdl"));
    viewer.openEntry(viewer.delegate()->findFile("model.mdl"));
    openerSucceeds = false;
    viewer.openEntry(viewer.delegate()->findFile("docs/sub/deep.txt"));
    CDesktopFile::setOpener({});
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(prompts.asked[0].kind, CPrompt::Kind::Warning);
    QCOMPARE(prompts.asked[0].title, viewer.windowTitle());
    QCOMPARE(prompts.asked[0].text,
             QString("File Error: No application is associated with files like \"model.mdl\""));
    QCOMPARE(prompts.asked[1].text,
             QString("File Error: Unable to open \"deep.txt\" with its associated application"));
    // There are three launches: readme twice, and deep.txt, which failed; model.mdl never reached
    // the opener.
    QCOMPARE(opened.size(), 3);
    opened.removeLast();
    QVERIFY(opened[0] != opened[1]);
    QCOMPARE(QFileInfo(opened[0]).fileName(), QString("readme.txt"));
    QCOMPARE(QFileInfo(opened[1]).fileName(), QString("readme (2).txt"));
    QVERIFY(!opened[0].startsWith(QDir::tempPath() + "/readme"));
    QCOMPARE(fileBytes(opened[0]), QByteArray("hello world"));
    QCOMPARE(main.temporaryFiles.size(), 4);

    // Textures go to the texture editor or nowhere, never to the desktop; one
    // the reader refuses (a 128 x 128 ATI2N normal map) says why.
    QVERIFY(viewer.delegate()->addFile(QByteArray("not a texture"), false, "skin.VTF"));
    QVERIFY(viewer.delegate()->addFile(VTFFixture::from("side:128 mips:1 bpp:1 format:34").build(),
                                       false, "normal.vtf"));
    // The lookup ignores case: "SKIN.vtf" finds the entry added as "skin.VTF".
    viewer.openEntry(viewer.delegate()->findFile("SKIN.vtf"));
    viewer.openEntry(viewer.delegate()->findFile("normal.vtf"));
    QCOMPARE(main.textures, 0);
    QCOMPARE(prompts.asked.last().text, QString("Read Error: Unsupported image format 34"));
    // Still four: neither texture was written out or registered.
    QCOMPARE(main.temporaryFiles.size(), 4);
}

void TestVPackage::mapEntriesThatCannotBeRead()
{
    // Deflated pakfile files, the earlier of two names differing in case.
    ZipFixture zip;
    // B.VMT is stored as is, while a.txt and b.vmt each use method 8 with 19 stored bytes and an
    // uncompressed size of 500.
    zip.add("B.VMT", "hidden");
    for (const char *name : {"a.txt", "b.vmt"}) {
        ZipFixture::Entry &e = zip.add(name, QByteArray(19, 'z'));
        e.method = 8;
        e.uncompressed = 500;
    }
    MapFixture map;
    map.lumps[40] = zip.build();
    QTemporaryDir dir;
    FakeMainWindow main;
    PromptScript prompts;
    CDesktopFile::setOpener([](const QString &) { return true; });
    QStringList warnings;
    std::unique_ptr<VPackage> viewer;
    {
        // Warnings written while the viewer opens are captured in this scope only.
        WarningCapture capture;
        viewer = std::make_unique<VPackage>(writeTemp(dir, "m.bsp", map.build()));
        warnings = capture.lines();
    }
    // The open's warning went out once, not again from the viewer.
    QCOMPARE(warnings, viewer->delegate()->warnings());
    QCOMPARE(warnings.size(), 1);

    // B.VMT is not listed; the other two show their uncompressed size of 500.
    QCOMPARE(tableColumn(viewer->table(), 0), QStringList({"lumps", "b.vmt", "a.txt"}));
    QCOMPARE(tableColumn(viewer->table(), 1), QStringList({"64 Item(s)", "500", "500"}));
    // Opening one says why nothing opens.
    for (int row : {1, 2}) {
        // Double-clicking row 1, then row 2, adds one warning each, so the warning count equals
        // the row. Each message names its file and method 8.
        emit viewer->table()->doubleClicked(viewer->table()->model()->index(row, 0));
        QCOMPARE(prompts.count(CPrompt::Kind::Warning), row);
        const QString name = row == 1 ? "b.vmt" : "a.txt";
        QCOMPARE(prompts.asked.last().text, PackageErrors::Bsp::compressedEntry(name, 8));
    }
    CDesktopFile::setOpener({});
    // b.vmt never reached showVVMT.
    QVERIFY(main.materials.isEmpty());
}

void TestVPackage::handlesLargeArchives()
{
    QTemporaryDir dir;
    VpkTree t;
    t.ext("vmt");
    // 10 folders of 10000 empty entries each.
    for (int folder = 0; folder < 10; ++folder) {
        t.path("materials/set" + QByteArray::number(folder));
        for (int file = 0; file < 10000; ++file)
            t.file("m" + QByteArray::number(file), VpkTree::InDirectory, 0, 0);
    }
    PromptScript prompts;
    VPackage viewer(writeTemp(dir, "big_dir.vpk", VpkFixture::directory(1, t.finish())));
    prompts.answer = [](const CPrompt::Request &r) {
        qobject_cast<QSearchDialog *>(r.dialog)->query->setText("m");
        CPrompt::Answer a;
        a.result = QDialog::Accepted;
        return a;
    };
    action(viewer, "actionSearch")->trigger();
    // "m" matches all 100000 names m0 to m9999 plus the folder materials; neither the root nor any
    // set folder has an m in its name.
    QCOMPARE(viewer.table()->model()->rowCount(), 100000 + 1); // and "materials"
}

void TestVPackage::iconExtensions_data()
{
    // Taken as a path's extension is: after the first "." of the last part.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    // A leading dot alone gives no extension (".hidden"), yet ".a.b" gives "b". "|" ends a part
    // like a separator, and a trailing dot gives an empty extension.
    static const char *const rows[][2] = {
        {"brick.vtf", "vtf"}, {"archive.tar.gz", "tar.gz"}, {".hidden", ""}, {".a.b", "b"},
        {"readme", ""},       {"x.y|skin.VMT", "VMT"},      {"top.", ""}};
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString(row[0]) << QString(row[1]);
}

void TestVPackage::iconExtensions()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(VPackageIcons::extension(name), extension);
    // CPath's extension must agree with VPackageIcons for every row.
    CPath path;
    path.setFileName(name);
    QCOMPARE(VPackageIcons::extension(name), path.extension());
}

// Creates the application and runs every private slot of TestVPackage; the moc include supplies
// the Q_OBJECT code for the classes defined here.
QTEST_MAIN(TestVPackage)
#include "tst_vpackage.moc"
