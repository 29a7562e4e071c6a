// The commands that write files: the map ("Save" of "BSP Options"), selected
// entries ("Save" of "File Options") and the pakfile as a ".zip"
// ("Extract"), and the status report whose comment the next map save writes.
#include "VPakfile.h"

#include "BspRecords.h"
#include "CDelegateBSP.h"
#include "CExtractionFile.h"
#include "CPackageHierarchyNode.h"
#include "CPakfileExport.h"
#include "CPrompt.h"
#include "FlushSyncronizer.h"
#include "MainWindowDialogs.h"
#include "PakfileErrors.h"
#include "PakfileStatistics.h"
#include "QProgressDialogger.h"
#include "ScanPath.h"
#include "VPakfileBusyDialog.h"
#include "VPakfileStatusDialog.h"
#include "VPakfileTableWidgetItem.h"
#include "VPakfileTexts.h"
#include "functions.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>

namespace E = PakfileError;
namespace T = VPakfileTexts;

namespace {

// Converts the Latin-1 C strings that the message constants are passed as into a QString.
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// One run of "Save" of "File Options": where the entries go and the answers
// that hold for the rest of the run.
class EntrySaveRun
{
public:
    // m_folder and m_output come from the same chosen folder. The string builds the paths shown in
    // messages and checked with QFileInfo, while m_output makes folders and opens files.
    EntrySaveRun(CDelegateBSP *map, QMessageBox &box, QProgressDialogger &progress,
                 const QString &folder, bool preserve)
        : m_map(map)
        , m_box(box)
        , m_progress(progress)
        , m_folder(folder)
        , m_output(folder)
        , m_preserve(preserve)
    {}

    // False when the entry was skipped, which takes no progress step.
    bool save(CPackageHierarchyNode *node);

private:
    // Reuses the one box for every question of the run; callers compare the result with
    // QMessageBox standard buttons.
    int ask(const QString &question, const char *detail);
    // True for the entry's current bytes, false for its stored ones.
    bool chooseCurrent(const QString &entryPath);
    // True when target may be written: always when it does not exist yet, otherwise by the user's
    // answer or a remembered to-all answer.
    bool allowOverwrite(const QString &target);
    void logError(const QString &message) { m_progress.log(message, true); }

    CDelegateBSP *m_map;
    QMessageBox &m_box;
    QProgressDialogger &m_progress;
    QString m_folder;
    // Every folder and file of the run is reached through it.
    const CExtractionFolder m_output;
    // From the "preserve structure" question: entries go under their pakfile folders instead of
    // flat into m_folder.
    bool m_preserve;
    // The to-all flags live for one run, so a later Save asks afresh. Once either flag of a pair
    // is set, the question is skipped, so the other is never set.
    bool m_modifiedYesToAll = false;
    bool m_modifiedNoToAll = false;
    bool m_overwriteYesToAll = false;
    bool m_overwriteNoToAll = false;
};

int EntrySaveRun::ask(const QString &question, const char *detail)
{
    m_box.setText(question);
    m_box.setInformativeText(text(detail));
    return CPrompt::exec(&m_box);
}

bool EntrySaveRun::chooseCurrent(const QString &entryPath)
{
    // After a to-all answer the question is not asked again, and the flag that was set decides.
    if (m_modifiedYesToAll || m_modifiedNoToAll)
        return m_modifiedYesToAll;
    switch (ask(text(T::FileModified).arg(entryPath), T::SaveModified)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::YesToAll:
        m_modifiedYesToAll = true;
        return true;
    case QMessageBox::No:
        return false;
    // NoToAll, and any other result such as a closed box, lands here and makes No hold for the
    // rest of the run.
    default:
        m_modifiedNoToAll = true;
        return false;
    }
}

bool EntrySaveRun::allowOverwrite(const QString &target)
{
    // A missing file needs no question, so only files that already exist can set the to-all flags.
    if (!QFileInfo::exists(target) || m_overwriteYesToAll)
        return true;
    if (m_overwriteNoToAll)
        return false;
    const int answer = ask(text(T::FileExists).arg(target), T::Overwrite);
    if (answer == QMessageBox::NoToAll)
        m_overwriteNoToAll = true;
    if (answer == QMessageBox::YesToAll)
        m_overwriteYesToAll = true;
    // A dismissed box counts as No.
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

bool EntrySaveRun::save(CPackageHierarchyNode *node)
{
    // path(true) is the full entry path used in messages and, with preserve, in the safety check;
    // path(false) is its folder part, to which the name is added below.
    const QString entryPath = node->path(true);
    // Names come from the map: none may lead out of the chosen folder.
    if (!ScanPath::isFollowable(m_preserve ? entryPath : node->name())) {
        logError(text(E::UnsafeEntryPath).arg(entryPath));
        // Errors return true so the entry still counts as a progress step; only a refused
        // overwrite returns false.
        return true;
    }
    QString relative;
    // An entry at the pakfile's top level has an empty folder part and needs no folders made.
    if (m_preserve && !node->path(false).isEmpty()) {
        relative = node->path(false) + QLatin1Char('/');
        QString reason;
        if (!m_output.makePath(relative, &reason)) {
            logError(text(E::UnableToCreatePath).arg(m_folder + relative) +
                     QStringLiteral(" (%1)").arg(reason));
            return true;
        }
    }
    const QString target = m_folder + relative + node->name();
    const bool stored = node->hasFile();
    // Only an entry with stored bytes that was also modified needs the question. Example: stored
    // and unmodified gives current = true without asking, as does an added entry with no stored
    // file.
    const bool current = !(stored && node->modified) || chooseCurrent(entryPath);
    // Comes after the modified question, so both questions are asked before the no-data check
    // below.
    if (!allowOverwrite(target))
        return false;
    // Neither stored nor modified, so there are no bytes to write either way.
    if (!stored && !node->modified) {
        logError(text(E::NodeHasNoData).arg(entryPath));
        return true;
    }
    // Opened relative to m_output, the same folder object that made the path above, rather than
    // through the target string.
    CExtractionFile out(m_output, relative + node->name());
    if (!out.open(QIODevice::WriteOnly)) {
        logError(out.failure(text(E::UnableToOpenQuoted).arg(target)));
        return true;
    }
    const bool written = current ? m_map->writeCurrent(&out, node) : m_map->writeStored(&out, node);
    if (!written) {
        logError(out.failure(m_map->lastError()));
        // A failed write is cancelled instead of committed, so the partly written file is not
        // finished.
        out.cancelWriting();
    } else if (!out.commit()) {
        logError(out.folderOr(text(E::UnableToFinish).arg(target, out.errorString())));
    }
    return true;
}

} // namespace

// Set up once per run and shared by both questions of EntrySaveRun. With NoToAll as the default
// button, Enter declines for the rest of the run.
void VPakfile::setUpRunQuestion(QMessageBox &box)
{
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(windowTitle());
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                           QMessageBox::NoToAll);
    box.setDefaultButton(QMessageBox::NoToAll);
}

void VPakfile::fileSave()
{
    if (!m_delegate)
        return;
    FlushSyncronizer syncronizer;
    syncronizer.reset();
    QProgressDialogger progress(text(T::Processing), 0, 0, QString(), this);
    using Ended = void (FlushSyncronizer::*)(bool);
    // Whichever of the three end signals the flush emits passes its bool to setButtonOkEnabled;
    // the casts give each member function the loop's single pointer type.
    for (Ended ended :
         {Ended(&FlushSyncronizer::flushCanceled), Ended(&FlushSyncronizer::flushFailed),
          Ended(&FlushSyncronizer::flushFinished)})
        connect(&syncronizer, ended, &progress, &QProgressDialogger::setButtonOkEnabled);
    connect(&syncronizer, &FlushSyncronizer::itemsProcessedChanged, &progress,
            &QProgressDialogger::setValue);
    connect(&syncronizer, &FlushSyncronizer::totalChanged, &progress,
            &QProgressDialogger::setMaximum);
    // Shown before the flush starts, so counts and the total arrive while it runs.
    showProgress(progress);

    if (m_delegate->flush(&syncronizer)) {
        // After a successful save, a comment edited in pakInfo is written, so m_commentChanged is
        // cleared below.
        syncronizer.sayWarnings();
        // Deleted entries are gone and the rest renumbered in pakfile order.
        m_commentChanged = false;
        fillPakfileTable();
        tableSelectionChanged();
    } else {
        for (const FlushMessage &message : syncronizer.messages())
            progress.log(message.text, message.isError);
        progress.showLog();
        CPrompt::exec(&progress);
        // The finished map could not take the old one's place.
        if (!m_delegate->isOpen())
            clear();
    }
    // Reached on both the success and the failure path.
    setEnabled(true);
}

void VPakfile::pakFileSave()
{
    // selectedIndexes lists one index per selected cell, so a row selected across its columns
    // appears once per column; the loop acts only on column 0.
    const QModelIndexList selected = m_pakfileTable->selectionModel()->selectedIndexes();
    if (!m_delegate || selected.isEmpty())
        return;
    QString folder = MainWindowDialogs::existingDirectory(nullptr, text(T::SaveFilesCaption));
    if (folder.isEmpty())
        return;
    // Target paths are built by string concatenation, so the folder must end in a separator;
    // either kind counts as already present.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const bool preserve =
        CPrompt::question(this, windowTitle(), text(T::PreserveStructure),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;

    // The structure is kept in the chosen folder, made if it went missing.
    if (preserve)
        makePath(folder);

    QMessageBox box(this);
    setUpRunQuestion(box);
    // The maximum is the index count, not the row count, because each index, acted on or not, is
    // one step. Example: 2 full rows of 4 columns give 8 steps, 2 saves and 6 skips.
    QProgressDialogger progress(text(T::Processing), 0, selected.size(), QString(), this);
    progress.autoClose = true;
    showProgress(progress);
    EntrySaveRun run(m_delegate, box, progress, folder, preserve);
    // p starts at 1 so that the last setValue reaches the maximum set above.
    for (int p = 1; p <= selected.size(); ++p) {
        // Each row once, through its Name item.
        const QModelIndex &index = selected[p - 1];
        const VPakfileTableWidgetItem *item = index.column() == 0 ? nameItem(index.row()) : nullptr;
        // A refused overwrite leaves out that step.
        if (!item || !item->node || run.save(item->node))
            progress.setValue(p);
    }
    // Logged errors keep the dialog up for reading; a run without errors shows nothing more.
    if (progress.hasError)
        CPrompt::exec(&progress);
    setEnabled(true);
}

void VPakfile::pakExtract()
{
    if (!m_delegate)
        return;
    const QString target =
        MainWindowDialogs::saveFileName(nullptr, text(T::ZipCaption), text(T::ZipFilter));
    if (target.isEmpty())
        return;
    QString error;
    CPakfileExport::Result result;
    {
        // The busy dialog lives only inside this block, so it is gone before any warning below.
        VPakfileBusyDialog busy(this);
        const QByteArray comment =
            CPakfileExport::comment(m_delegate->baseName(), m_delegate->pakfileComment());
        result = CPakfileExport::write(*m_delegate, target, comment, &error);
    }
    // Any other result shows nothing. A failed copy carries its own message in error.
    if (result == CPakfileExport::Result::CopyFailed)
        CPrompt::warning(this, windowTitle(), error);
    else if (result == CPakfileExport::Result::CommentTooLong)
        CPrompt::warning(this, windowTitle(), text(E::ExportCommentTooLong));
    else if (result == CPakfileExport::Result::NoEndRecord)
        CPrompt::warning(this, windowTitle(), text(E::ExportNoEndRecord));
}

void VPakfile::pakInfo()
{
    if (!m_delegate)
        return;
    VPakfileStatus status;
    // lumpInfo's second argument picks a field of the pakfile lump: 3, 1 and 2 fill version,
    // offset and length, as assigned here.
    status.lumpVersion = m_delegate->lumpInfo(BspFormat::PakfileLump, 3);
    status.lumpOffset = m_delegate->lumpInfo(BspFormat::PakfileLump, 1);
    status.lumpLength = m_delegate->lumpInfo(BspFormat::PakfileLump, 2);
    status.comment = m_delegate->pakfileComment();
    QStringList types;
    // Column 3 holds each row's type text, which PakfileStatistics counts per type.
    for (int row = 0; row < m_pakfileTable->rowCount(); ++row) {
        const VPakfileTableWidgetItem *item = nameItem(row);
        // Entries added but not saved are not in the pakfile yet.
        if (item && item->node && item->node->hasFile())
            types << m_pakfileTable->item(row, 3)->text();
    }
    status.counts = PakfileStatistics::count(types);
    // total counts every pakfile entry known to the map, while counts covers only table rows with
    // stored data.
    status.total = m_delegate->pakfileEntries().size();

    VPakfileStatusDialog dialog(status, this);
    // The dialog is shown again after a rejected comment. It ends on cancel, on an unedited
    // comment, or on a comment that is unchanged or accepted.
    while (CPrompt::exec(&dialog) == QDialog::Accepted && dialog.commentEdited()) {
        const QByteArray comment = dialog.comment();
        // An edited comment equal to the current one changes nothing and leaves m_commentChanged
        // as it was.
        if (comment == m_delegate->pakfileComment())
            break;
        if (m_delegate->setPakfileComment(comment)) {
            // Marks the comment for the next fileSave, which clears the mark once the map is
            // written.
            m_commentChanged = true;
            break;
        }
        // Too long for the end record: the user may shorten it.
        CPrompt::warning(this, windowTitle(), m_delegate->lastError());
    }
}
