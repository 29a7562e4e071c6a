// The particle editor's exchange and batch entries: Import, Export, the GUID
// uniqueness checks, the mass format conversion, the system search and the
// map manifest. The work itself is done in the particle core; these ask the
// user, show progress and report.
#include "VParticle.h"

#include "CConfig.h"
#include "CDialoggerSink.h"
#include "CFilePCF.h"
#include "CPath.h"
#include "CProgressAside.h"
#include "CProgressBoxSink.h"
#include "CPrompt.h"
#include "MainWindowDialogs.h"
#include "PCFBatch.h"
#include "PCFDelegate.h"
#include "PCFErrors.h"
#include "PCFExchange.h"
#include "PCFFormatChoice.h"
#include "PCFManifest.h"
#include "PCFSystemSearch.h"
#include "PCFToolTexts.h"
#include "QFileListDialog.h"
#include "QListDialog.h"
#include "QProgressDialogger.h"
#include "VParticleTexts.h"
#include "uifunctions.h"

#include <QCheckBox>
#include <QFile>
#include <QProgressDialog>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

using VParticleText::latin1;

// The particle templates from the shared configuration, passed to every merge, export and batch
// run below.
const QList<CFilePCF *> &templates()
{
    return CConfig::instance()->particleTemplates;
}

// The kept lists from the shared configuration, passed with templates() to the same core calls.
const QVector<PCFKeptList> &keptLists()
{
    return CConfig::instance()->particleKept;
}

// The systems of a document the user picks, with the "Preserve GUID
// Information" choice. False when cancelled or nothing was picked.
bool chooseSystems(QWidget *parent, const CFilePCF *document, const QString &title,
                   QList<DMXElement *> *chosen, bool *preserveGuids)
{
    // The dialog's rows match this list one to one, so a selected row number indexes it directly.
    const QList<DMXElement *> systems = PCFExchange::systemElements(document);
    QListDialog dialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *preserve = new QCheckBox(latin1(VParticleText::PreserveGuids), &dialog);
    preserve->setObjectName(QStringLiteral("preserveGuids"));
    // Just above the buttons, which are the layout's last item.
    dialog.mainLayout->insertWidget(dialog.mainLayout->count() - 1, preserve);
    dialog.setItems(PCFExchange::elementNames(systems));
    dialog.setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.setWindowTitle(title);
    // Any result other than 1 counts as cancelled.
    if (dialog.execute() != 1)
        return false;
    QList<int> rows = dialog.selectedRows();
    if (rows.isEmpty())
        return false;
    // Copies are named in list order, whatever order the rows were picked in.
    std::sort(rows.begin(), rows.end());
    // Cleared only after both checks pass, so on a false return the caller's list and flag are
    // left as they were. value() gives a null pointer rather than failing for a row outside the
    // list.
    chosen->clear();
    for (int row : std::as_const(rows))
        chosen->append(systems.value(row));
    *preserveGuids = preserve->isChecked();
    return true;
}

} // namespace

// Merges the chosen systems of source into target through the core. Losses are reported under this
// editor's display name whether or not the merge succeeded, and the core's warning is shown only
// when it failed. Returns the core's result.
bool VParticle::mergeSystems(CFilePCF *source, const QList<DMXElement *> &systems, CFilePCF *target,
                             bool preserveGuids)
{
    QString warning;
    PCFConversionReport losses;
    const bool merged =
        PCFExchange::mergeSystems(source, systems, target, preserveGuids, templates(), keptLists(),
                                  delegate, &warning, &losses);
    reportLosses(losses, displayName());
    if (!merged)
        warn(warning);
    return merged;
}

// Reads a chosen file into a new document held here and freed on every return. A source whose
// format is 0 is refused. The user then picks systems, which are merged into the open document
// before the tree is rebuilt.
void VParticle::particleImport()
{
    if (!document)
        return;
    const QString path = MainWindowDialogs::openFileName(nullptr, tr("Source PCF"),
                                                         latin1(VParticleText::PcfFilter));
    if (path.isEmpty() || !QFile::exists(path))
        return;
    std::unique_ptr<CFilePCF> source(new CFilePCF);
    if (!delegate->read(path, source.get())) {
        warn(delegate->error());
        return;
    }
    if (source->format == 0) {
        warn(latin1(PCFError::ImportFormat));
        return;
    }
    QList<DMXElement *> systems;
    bool preserveGuids = false;
    if (!chooseSystems(this, source.get(), tr("Import Particle Systems"), &systems, &preserveGuids))
        return;
    // Conforming the document may free elements the rows point at.
    tree->clear();
    // The remembered context rows belonged to the cleared tree, so they are dropped as well.
    contextItem = contextParent = nullptr;
    const bool merged = mergeSystems(source.get(), systems, document, preserveGuids);
    // Refilled and marked modified whether or not the merge succeeded; only the completion notice
    // depends on the result.
    fillTree();
    setWindowModified(true);
    if (merged)
        CPrompt::information(this, windowTitle(), latin1(PCFText::OperationComplete));
}

// Picks systems of the open document, then a target path, and hands both to the core. The open
// document itself is not marked modified.
void VParticle::particleExport()
{
    if (!document)
        return;
    QList<DMXElement *> systems;
    bool preserveGuids = false;
    if (!chooseSystems(this, document, tr("Export Particle Systems"), &systems, &preserveGuids))
        return;
    // An existing file is added to, not replaced: the dialog asks nothing
    // about replacing it.
    const QString path =
        MainWindowDialogs::saveFileName(nullptr, tr("Target PCF"), latin1(VParticleText::PcfFilter),
                                        QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    QString warning;
    PCFConversionReport losses;
    if (PCFExchange::exportSystems(path, document, systems, preserveGuids, templates(), keptLists(),
                                   delegate, &warning, &losses)) {
        // Only a written file lost anything.
        reportLosses(losses, CPath(path, true).fileName(false));
        CPrompt::information(this, windowTitle(), latin1(PCFText::OperationComplete));
    } else {
        warn(warning);
    }
}

// Makes the open document's GUIDs unique. The modified mark follows the core's return value, while
// the tree is refilled and the notice shown either way.
void VParticle::particleEnsureUniqueGUIDsingle()
{
    if (!document)
        return;
    if (PCFExchange::ensureUniqueGuids(document))
        setWindowModified(true);
    fillTree();
    CPrompt::information(this, windowTitle(), latin1(PCFText::OperationComplete));
}

void VParticle::particleEnsureUniqueGUIDmultiple()
{
    runBatchOperation(PCFBatch::EnsureUniqueGuids);
}

void VParticle::particleMassFormat()
{
    runBatchOperation(PCFBatch::MassFormat);
}

// The shared path of both batch entries; an unknown mode returns before any dialog opens. A mass
// format also asks for a target format, where 0 means cancelled. The unique-GUID run keeps target
// at 0.
void VParticle::runBatchOperation(int mode)
{
    QString title;
    if (mode == PCFBatch::EnsureUniqueGuids)
        title = tr("Ensure GUID Uniqueness");
    else if (mode == PCFBatch::MassFormat)
        title = tr("Mass Format");
    else
        return;

    QFileListDialog files(latin1(VParticleText::PcfFilter), this);
    files.setWindowTitle(title);
    if (files.execute() != 1)
        return;
    const QStringList paths = files.files();
    int target = 0;
    if (mode == PCFBatch::MassFormat) {
        target = choosePcfFormat(this, title);
        if (target == 0)
            return;
    }

    // The maximum is the number of files, so the core's sink can step the bar once a file.
    QProgressDialog progress(latin1(PCFText::Reading), QString(), 0, paths.size(), this);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumWidth(400);
    progress.setWindowModality(Qt::WindowModal);
    // No cancel button: once started, the batch runs to the end.
    progress.setCancelButton(nullptr);
    // Shown only when the run lasts past 500 ms. With automatic close and reset off, the box stays
    // at its final value until it is ended below.
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    CProgressBoxSink sink(&progress, windowTitle());
    PCFBatch batch(delegate, &sink);
    batch.run(mode, paths, target, templates(), keptLists());
    CProgressAside::end(progress);
    CPrompt::information(this, windowTitle(), latin1(PCFText::OperationComplete));
}

// Loops until the file list dialog is cancelled. Each pass asks for a system name, searches the
// chosen files for a definition of it and lists the files found, then goes back to the same file
// list.
void VParticle::particleFindSystem()
{
    QFileListDialog files(latin1(VParticleText::PcfFilter), this);
    files.setWindowTitle(tr("Find System"));
    QString systemName;
    for (;;) {
        if (files.execute() != 1)
            return;
        const QStringList paths = files.files();
        bool ok = false;
        const QString answer = CPrompt::getText(&files, tr("System Name"), tr("Enter system name:"),
                                                QLineEdit::Normal, systemName, &ok);
        // A cancelled prompt clears the name. An empty or cancelled entry goes back to the file
        // list without searching, and the next prompt then starts blank.
        systemName = ok ? answer : QString();
        if (systemName.isEmpty())
            continue;

        QProgressDialogger progress(QString(), 0, paths.size(), QString(), this);
        progress.setMinimumWidth(500);
        centerWidget(&progress, this);
        CDialoggerSink sink(&progress);
        const QStringList found = PCFSystemSearch::filesDefining(paths, systemName, &sink);
        // Run modally only if the dialog showed itself during the search; it is hidden before the
        // results appear either way.
        if (progress.isVisible())
            CPrompt::exec(&progress);
        progress.hide();

        // Parented to the file list so it stays above it. Display only: nothing can be selected.
        QListDialog results(&files, QDialogButtonBox::Ok);
        results.setItems(found);
        results.setSelectionMode(QAbstractItemView::NoSelection);
        results.setWindowTitle(tr("Search Results"));
        results.execute();
    }
}

// Asks for a map file, then a particle folder, and refuses a folder in which the core finds no
// particle files. The manifest is then built with progress shown, and Ok is disabled until the run
// ends.
void VParticle::particleGenerateMapManifest()
{
    const QString mapPath = MainWindowDialogs::openFileName(nullptr, tr("Select BSP"),
                                                            latin1(VParticleText::MapFilter));
    if (mapPath.isEmpty())
        return;
    const QString folder =
        MainWindowDialogs::existingDirectory(nullptr, tr("Select Particle Directory"));
    if (folder.isEmpty())
        return;
    const QStringList names = PCFManifest::particleFiles(folder);
    if (names.isEmpty()) {
        warn(latin1(PCFError::ManifestNoParticles));
        return;
    }

    QProgressDialogger progress(latin1(PCFText::Processing), 0, names.size(), QString(), this);
    progress.setMinimumWidth(500);
    centerWidget(&progress, this);
    progress.setButtonOkEnabled(false);
    progress.setModal(true);
    CDialoggerSink sink(&progress);
    {
        // The documents and the map go before the dialog waits for Ok.
        PCFManifest manifest(&sink);
        manifest.run(mapPath, folder, names);
    }
    progress.setButtonOkEnabled(true);
    progress.setLabelText(latin1(PCFText::OperationComplete));
    CPrompt::exec(&progress);
}
