/*
 * Drives the particle editor's tool actions (import, export, GUID uniqueness, mass format, system
 * search and map manifest) by queueing dialog answers in an EditorScript before each trigger, then
 * checks the prompts asked in order, the resulting documents and the window's modified flag.
 * Fixture documents are written into a per-test temporary folder. init and cleanup give every slot
 * a fresh main window, template scope and folder. The editor window comes from open() and is held
 * in a guarded pointer, so cleanup deletes it only if it still exists.
 */
#include "EditingFixture.h"
#include "EditorScript.h"
#include "ExchangeFixture.h"
#include "MapBuilder.h"
#include "PCFFormatChoice.h"
#include "QFileListDialog.h"
#include "QProgressDialogger.h"
#include "WarningLog.h"
#include "initResources.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace ExchangeFixture;

namespace {

// Row path passed to rowAt to reach the tree row that holds one child per particle system.
const QStringList psd{"particleSystemDefinitions"};

// Selects these rows of a list dialog and sets its GUID box.
EditorScript::Fill choose(const QList<int> &rows, bool preserve)
{
    // Captured by value because the fill runs later, when the dialog opens; rows index the
    // dialog's list from 0.
    return [rows, preserve](QDialog *dialog) {
        auto *list = qobject_cast<QListDialog *>(dialog);
        for (int row : rows)
            list->list->item(row)->setSelected(true);
        // Dialogs without a check box of this name only get their rows selected.
        if (auto *box = dialog->findChild<QCheckBox *>("preserveGuids"))
            box->setChecked(preserve);
    };
}

// Fills a file list dialog with these paths (added once).
EditorScript::Fill fileList(const QStringList &paths)
{
    return [paths](QDialog *dialog) {
        auto *files = qobject_cast<QFileListDialog *>(dialog);
        // Adds nothing to a list that already holds entries, so an empty fill on a reopened dialog
        // keeps the paths from the earlier round.
        if (files->list->count() == 0)
            files->list->addItems(paths);
    };
}

// Reduces the recorded prompts to their kinds in asking order, so a test can compare the whole
// sequence at once.
QList<CPrompt::Kind> kinds(const EditorScript &script)
{
    QList<CPrompt::Kind> out;
    for (const CPrompt::Request &request : script.asked)
        out << request.kind;
    return out;
}

} // namespace

// One slot per editor tool. The fixture pointers are created in init and released in cleanup
// around every slot.
class TestParticleTools : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all slots.
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void importSystems();
    void importRefusals();
    void exportSystems();
    void guidUniquenessSingle();
    void massFormat();
    void findSystem();
    void mapManifest();

private:
    VParticle *open(CFilePCF *document);

    FakeMainWindow *m_main = nullptr;
    // Guarded, so it reads null once the window has been deleted elsewhere.
    QPointer<VParticle> m_window;
    TemplateScope *m_templates = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestParticleTools::init()
{
    m_main = new FakeMainWindow;
    m_templates = new TemplateScope(templates().mid(1));
    m_dir = new QTemporaryDir;
}

void TestParticleTools::cleanup()
{
    // The flag is reset before deleting, so the window is torn down as if its document were saved.
    if (m_window) {
        m_window->setWindowModified(false);
        delete m_window;
    }
    // The window goes first, while the main window it was given still exists.
    delete m_main;
    delete m_templates;
    delete m_dir;
}

VParticle *TestParticleTools::open(CFilePCF *document)
{
    // Remembered so cleanup can remove it; each slot opens one window.
    m_window = new VParticle(m_main, document);
    return m_window;
}

void TestParticleTools::importSystems()
{
    const QString source = m_dir->filePath("source.pcf");
    // A format-1 source whose "fire" clashes with the target's names.
    CFilePCF *sourceDocument = document(1, {"smoke", "fire"});
    const QUuid fireGuid = sourceDocument->findParticleSystem("fire")->guid;
    QVERIFY(writeDocument(source, sourceDocument));
    VParticle *window = open(document(2, {"fire", "fire_1"}));

    // Answers are used in order: the source path, the system choice (row 1, "fire", GUIDs kept),
    // then OK on the final box.
    EditorScript script;
    script.text(source);
    script.accept(choose({1}, true));
    script.button(QMessageBox::Ok);
    window->actionImport->trigger();

    QCOMPARE(kinds(script), (QList<CPrompt::Kind>{CPrompt::Kind::OpenFileName, CPrompt::Kind::Exec,
                                                  CPrompt::Kind::Information}));
    QCOMPARE(script.asked[0].title, QStringLiteral("Source PCF"));
    QCOMPARE(script.asked[0].filter, QStringLiteral("Particle Configuration File (*.pcf)"));
    QCOMPARE(script.asked[1].title, QStringLiteral("Import Particle Systems"));
    QCOMPARE(script.offered, (QList<QStringList>{{"smoke", "fire"}}));
    QCOMPARE(script.asked[2].text, QStringLiteral("Operation complete."));
    // "fire" and "fire_1" are taken, so the import lands as "fire_2".
    QCOMPARE(systemNames(window->document), (QStringList{"fire", "fire_1", "fire_2"}));
    // With preserve set, the copy keeps the source's GUID.
    QCOMPARE(window->document->findParticleSystem("fire_2")->guid, fireGuid);
    QVERIFY(window->isWindowModified());
    QCOMPARE(rowAt(window->tree, psd)->childCount(), 3);

    // Cancelling the choice copies nothing.
    EditorScript cancelled;
    // The source path is answered, then the choice dialog is cancelled.
    cancelled.text(source).cancel();
    // Reset first, so the check below shows the cancelled run did not set it.
    window->setWindowModified(false);
    window->actionImport->trigger();
    QCOMPARE(systemNames(window->document).size(), 3);
    QVERIFY(!window->isWindowModified());
}

void TestParticleTools::importRefusals()
{
    VParticle *window = open(document(2, {"fire"}));
    const QString junk = m_dir->filePath("junk.pcf");
    QVERIFY(writeFile(junk, "junk"));
    EditorScript script;
    // First trigger: the junk path plus OK for its read error. Second trigger: a path that does
    // not exist.
    script.text(junk).button(QMessageBox::Ok);
    script.text(m_dir->filePath("missing.pcf"));
    window->actionImport->trigger();
    window->actionImport->trigger();
    // The missing file prompts nothing after its file prompt.
    QCOMPARE(kinds(script),
             (QList<CPrompt::Kind>{CPrompt::Kind::OpenFileName, CPrompt::Kind::Warning,
                                   CPrompt::Kind::OpenFileName}));
    QCOMPARE(script.asked[1].text, QStringLiteral("Read Error: Invalid or unrecognized format"));
    QVERIFY(!window->isWindowModified());

    // A conforming failure keeps the copies, marks the window and warns.
    const QString source = m_dir->filePath("source.pcf");
    QVERIFY(writeDocument(source, document(1, {"smoke"})));
    // While `none` lives the templates are null, so formatting after the copy fails.
    TemplateScope none({nullptr, nullptr, nullptr});
    EditorScript failing;
    failing.text(source);
    failing.accept(choose({0}, false));
    failing.button(QMessageBox::Ok);
    window->actionImport->trigger();
    QCOMPARE(failing.asked.last().kind, CPrompt::Kind::Warning);
    QCOMPARE(failing.asked.last().text,
             QStringLiteral("Formatting Error: Template data for target version does not exist"));
    // The copied system stays, appended after the existing ones.
    QCOMPARE(systemNames(window->document), (QStringList{"fire", "smoke"}));
    QVERIFY(window->isWindowModified());
}

void TestParticleTools::exportSystems()
{
    VParticle *window = open(document(2, {"fire", "smoke"}));
    const QString target = m_dir->filePath("out.pcf");
    EditorScript script;
    // Export asks for the systems first (row 1, "smoke") and the target path second.
    script.accept(choose({1}, false));
    script.text(target).button(QMessageBox::Ok);
    window->actionExport->trigger();
    QCOMPARE(kinds(script), (QList<CPrompt::Kind>{CPrompt::Kind::Exec, CPrompt::Kind::SaveFileName,
                                                  CPrompt::Kind::Information}));
    QCOMPARE(script.asked[0].title, QStringLiteral("Export Particle Systems"));
    QCOMPARE(script.asked[1].title, QStringLiteral("Target PCF"));
    QVERIFY(!window->isWindowModified());
    std::unique_ptr<CFilePCF> written(readDocument(target));
    QVERIFY(written);
    // The written file takes the window's format, 2.
    QCOMPARE(written->format, 2);
    QCOMPARE(systemNames(written.get()), QStringList{"smoke"});
    // An existing file is added to: the dialog asks nothing about replacing.
    QVERIFY(script.asked[1].options.testFlag(QFileDialog::DontConfirmOverwrite));

    // An unreadable target is reported and left alone.
    QVERIFY(writeFile(target, "junk"));
    EditorScript refused;
    // The target now holds junk, so reading it before adding fails.
    refused.accept(choose({0}, false));
    refused.text(target).button(QMessageBox::Ok);
    window->actionExport->trigger();
    QCOMPARE(refused.asked.last().kind, CPrompt::Kind::Warning);
    QCOMPARE(readFile(target), QByteArray("junk"));
}

void TestParticleTools::guidUniquenessSingle()
{
    VParticle *window = open(document(2, {"fire", "smoke"}));
    EditorScript script;
    // One OK per trigger: each run ends in a single box.
    script.button(QMessageBox::Ok).button(QMessageBox::Ok);
    window->actionGuidSingle->trigger();
    QVERIFY(!window->isWindowModified());
    QCOMPARE(script.asked.last().text, QStringLiteral("Operation complete."));

    // Forces a duplicate so the second run has something to change.
    window->document->findParticleSystem("smoke")->guid =
        window->document->findParticleSystem("fire")->guid;
    window->actionGuidSingle->trigger();
    QVERIFY(window->isWindowModified());
    QVERIFY(guidsUnique(window->document->elements));
    // The repair itself asked nothing more than its closing box.
    QCOMPARE(script.asked.size(), 2);
}

void TestParticleTools::massFormat()
{
    const QString good = m_dir->filePath("good.pcf");
    const QString junk = m_dir->filePath("junk.pcf");
    CFilePCF *lossy = document(1, {"fire"});
    // An extra parameter that format conversion drops.
    DmxBuild::addFloat(lossy->findParticleSystem("fire"), "bogus", 1);
    QVERIFY(writeDocument(good, lossy));
    QVERIFY(writeFile(junk, "junk"));
    VParticle *window = open(document(2, {"fire"}));

    EditorScript script;
    // Junk comes first, so its read error must not stop the batch from converting the good file.
    script.accept(fileList({junk, good}));
    script.text(pcfFormatNames()[2]);
    // One OK for the junk file's warning and one for the closing box.
    script.button(QMessageBox::Ok).button(QMessageBox::Ok);
    // Answered slowly: the batch's progress dialog covers neither the per-file
    // warning nor the final box.
    script.slow.waitMs = 100;
    window->show();
    // Collects output-pane lines written during the run.
    WarningLog log;
    window->actionMassFormat->trigger();
    QCOMPARE(script.slow.covered, 0);
    // What the conversion dropped is no failure: a line in the output pane,
    // no box.
    QCOMPARE(log.lines(), QStringList{"Format Conversion: \"" + good +
                                      "\", system \"fire\": dropped 1 parameter(s): \"bogus\" of "
                                      "the system"});
    QCOMPARE(kinds(script),
             (QList<CPrompt::Kind>{CPrompt::Kind::Exec, CPrompt::Kind::Item, CPrompt::Kind::Warning,
                                   CPrompt::Kind::Information}));
    QCOMPARE(script.asked[0].title, QStringLiteral("Mass Format"));
    // Per-file warnings sit on the progress dialog (gone by now), the end on the window.
    QVERIFY(script.asked[2].parent && script.asked[2].parent != window);
    QCOMPARE(script.asked[3].parent, window);
    QCOMPARE(script.asked[2].text, '"' + junk + "\" : Read Error: Invalid or unrecognized format");
    QCOMPARE(script.asked[3].text, QStringLiteral("Operation complete."));
    std::unique_ptr<CFilePCF> converted(readDocument(good));
    QCOMPARE(converted->format, 3);

    // Cancelling the format choice ends the run before anything is read.
    EditorScript cancelled;
    cancelled.accept(fileList({junk}));
    // Cancels the format prompt after the list, so only two prompts are asked.
    cancelled.cancel();
    window->actionMassFormat->trigger();
    QCOMPARE(cancelled.asked.size(), 2);

    // GUID uniqueness over files: titled after its mode.
    EditorScript guids;
    // The same file-list flow, with a different title and operation.
    guids.accept(fileList({good}));
    guids.button(QMessageBox::Ok);
    window->actionGuidMultiple->trigger();
    QCOMPARE(guids.asked[0].title, QStringLiteral("Ensure GUID Uniqueness"));
    QCOMPARE(guids.asked.last().text, QStringLiteral("Operation complete."));
}

void TestParticleTools::findSystem()
{
    const QString a = m_dir->filePath("a.pcf");
    const QString b = m_dir->filePath("b.pcf");
    QVERIFY(writeDocument(a, document(1, {"fire"})));
    QVERIFY(writeDocument(b, document(2, {"smoke"})));
    VParticle *window = open(document(2, {"fire"}));

    QStringList results;
    QString log;
    EditorScript script;
    // "a" is listed twice, and "b" holds only "smoke".
    script.accept(fileList({a, b, a}));
    script.text("fire");
    // Reads the progress dialog's log; empty means no per-file warnings.
    script.accept([&log](QDialog *dialog) {
        log = qobject_cast<QProgressDialogger *>(dialog)->logEdit->toPlainText();
    });
    script.accept([&results](QDialog *dialog) { results = EditorScript::listTexts(dialog); });
    // Again with the same files; the name box is preset; then the tool ends.
    script.accept(fileList({}));
    script.cancel();
    window->actionFindSystem->trigger();

    // Each listing of "a" is searched and reported, duplicates included.
    QCOMPARE(results, (QStringList{a, a}));
    QVERIFY(log.isEmpty());
    const QList<CPrompt::Request> &r = script.asked;
    QCOMPARE(r[0].title, QStringLiteral("Find System"));
    QCOMPARE(r[1].kind, CPrompt::Kind::Text);
    QCOMPARE(r[1].title, QStringLiteral("System Name"));
    QCOMPARE(r[1].text, QStringLiteral("Enter system name:"));
    QVERIFY(r[1].initialText.isEmpty());
    QCOMPARE(r[3].title, QStringLiteral("Search Results"));
    QCOMPARE(r[5].kind, CPrompt::Kind::Text);
    // The second round presets the name box with the last name searched.
    QCOMPARE(r[5].initialText, QStringLiteral("fire"));
    QCOMPARE(r.size(), 7);
}

void TestParticleTools::mapManifest()
{
    const QString folder = m_dir->filePath("particles");
    QDir().mkpath(folder);
    const QString mapPath = m_dir->filePath("de_test.bsp");
    MapFixture map;
    // Lump 0 holds entity text naming two effects; only "fire" will exist in a file.
    map.lumps[0] = "{\n\"effect_name\" \"fire\"\n}\n{\n\"effect_name\" \"ghost\"\n}\n";
    QVERIFY(writeFile(mapPath, map.build()));
    VParticle *window = open(document(2, {"fire"}));

    // An empty folder: a warning and nothing more.
    EditorScript empty;
    // Map path, particle folder, then OK on the warning.
    empty.text(mapPath).text(folder).button(QMessageBox::Ok);
    window->actionMapManifest->trigger();
    QCOMPARE(empty.asked.last().kind, CPrompt::Kind::Warning);
    QCOMPARE(empty.asked.last().text, QStringLiteral("No particles found."));
    QCOMPARE(empty.asked[0].title, QStringLiteral("Select BSP"));
    QCOMPARE(empty.asked[0].filter, QStringLiteral("Valve Binary Space Partition (*.bsp)"));
    QCOMPARE(empty.asked[1].title, QStringLiteral("Select Particle Directory"));

    // One file in the folder supplies "fire".
    QVERIFY(writeDocument(folder + "/fx.pcf", document(2, {"fire"})));
    QString label;
    QString log;
    bool okEnabled = false;
    EditorScript script;
    script.text(mapPath).text(folder);
    // Inspected when the progress dialog opens, after the work is done.
    script.accept([&](QDialog *dialog) {
        auto *progress = qobject_cast<QProgressDialogger *>(dialog);
        label = progress->label->text();
        log = progress->logEdit->toPlainText();
        okEnabled = progress->buttonOk->isEnabled();
    });
    window->actionMapManifest->trigger();
    // Named after the map, next to it.
    const QString manifest = m_dir->filePath("de_test_manifest.txt");
    QCOMPARE(label, QStringLiteral("Operation complete."));
    QVERIFY(okEnabled);
    // Unmatched effects are logged, not warned about, and the run still writes the manifest.
    QCOMPARE(log, "System \"ghost\" not found.\nWrote \"" + manifest + "\"");
    // Each entry is the file's path starting at the particle folder's own name.
    QCOMPARE(readFile(manifest),
             QByteArray("particles_manifest\n{\n\tfile\t\"particles/fx.pcf\"\n}\n"));
}

// The test class is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(TestParticleTools)
#include "tst_particletools.moc"
