// The bulk material editor's operations: filling the list and the per-file
// edit loop.
#include "VMass.h"

#include "CPrompt.h"
#include "MainWindowDialogs.h"
#include "PointerContainers.h"
#include "QProgressDialogger.h"
#include "ReadForUser.h"
#include "VMassListWidgetItem.h"
#include "VMassTexts.h"
#include "uifunctions.h"
#include "vmtbulk.h"
#include "vmtbytes.h"
#include "vmtfunctions.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace {

QString text(const char *format, const QString &path)
{
    // Only %1 is filled, so each format used here takes the path as its one argument.
    return QString::fromLatin1(format).arg(path);
}

bool isKnownType(AddDataType_t type)
{
    return type == AddDataShader || type == AddDataParameter || type == AddDataProxy;
}

QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    // A cell with no item still yields an empty string, so the keys and values lists keep one
    // entry per row and line up by index.
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

enum class MaterialBeside
{
    Readable,
    Missing,
    // Something else has the name (a pipe, a folder, a file this user may not
    // read): neither listed nor made over.
    Unusable,
};

// What has a texture's material name. Only tried, never read: a teammate's
// pipe there must not hold the window up.
MaterialBeside materialBeside(const QString &material, QString *reason)
{
    QFile file;
    ReadForUser::Reached reached;
    if (ReadForUser::openFollowingLinks(file, material, reason, &reached))
        return MaterialBeside::Readable;
    // The result is Missing only when the folder was opened, a name was left to look up and no
    // valid id was found for it. Any other failure, including one before the folder opened, counts
    // as Unusable.
    const bool nothing =
        reached.folder.isOpen() && !reached.name.isEmpty() && !reached.state.id.isValid();
    return nothing ? MaterialBeside::Missing : MaterialBeside::Unusable;
}

} // namespace

QProgressDialogger *VMass::openProgress(int count)
{
    auto *progress =
        new QProgressDialogger(QLatin1String(VMassText::Processing), 0, count, QString(), this);
    progress->setMinimumWidth(500);
    centerWidget(progress, this);
    // The dialog deletes itself when closed, and m_progress, a QPointer, then reads null; later
    // steps check it before use.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->autoClose = true;
    progress->setModal(true);
    progress->show();
    m_progress = progress;
    return progress;
}

void VMass::logProblem(const QString &message, const QString &detail)
{
    if (!m_progress)
        return;
    // The detail goes on its own indented line under the error and is left out when empty.
    m_progress->log(message, true);
    if (!detail.isEmpty())
        m_progress->log(QStringLiteral("    ") + detail);
}

void VMass::addFiles()
{
    const QStringList paths = MainWindowDialogs::openFileNames(
        nullptr, QLatin1String(VMassText::SelectFiles), QLatin1String(VMassText::FileFilter));
    // A cancelled pick lists nothing but still refreshes the buttons.
    if (paths.isEmpty()) {
        updateButtons();
        return;
    }
    QSet<QString> listed;
    // The set starts with the paths already listed, so a repeated pick is logged rather than
    // listed twice; paths compare as exact strings.
    for (int row = 0; row < fileList->count(); ++row)
        listed.insert(entry(row)->path);

    QProgressDialogger *progress = openProgress(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        addPath(paths.at(i), listed);
        progress->setValue(i + 1);
    }
    if (m_progress)
        m_progress->setLabelText(QLatin1String(VMassText::Complete));
    updateButtons();
}

void VMass::addPath(const QString &path, QSet<QString> &listed)
{
    QString material = path;
    if (path.endsWith(QLatin1String(".vtf"), Qt::CaseInsensitive)) {
        // A texture is swapped for the script of the same name in the same folder, so "wall.vtf"
        // becomes "wall.vmt".
        material = path.left(path.size() - 4) + QStringLiteral(".vmt");
        QString reason;
        const MaterialBeside found = materialBeside(material, &reason);
        if (found == MaterialBeside::Unusable) {
            logProblem(QString::fromLatin1(VMassText::UnusableMaterial).arg(material, path, reason),
                       QString());
            return;
        }
        if (found == MaterialBeside::Missing) {
            const int below = vmtMaterialsEnd(path);
            // A negative result gives no start for the texture name, so nothing is made or listed.
            if (below < 0) {
                logProblem(text(VMassText::NoMaterialsFolder, path), QString());
                return;
            }
            // The texture name runs from `below` up to just before ".vtf".
            const QString texture = path.mid(below, path.size() - 4 - below);
            QString error;
            // The new script is the template text with "\n" line ends, and the texture's script is
            // listed only once it is written.
            if (!writeMaterialFile(material, encodeMaterialText(vmtTextureMaterial(texture)),
                                   error)) {
                logProblem(text(VMassText::CreateFailed, path), error);
                return;
            }
        }
    }
    // This is checked after the swap, so a texture and its script picked together give one entry.
    if (listed.contains(material)) {
        if (m_progress)
            m_progress->log(text(VMassText::AlreadyListed, material));
        return;
    }
    listed.insert(material);
    new VMassListWidgetItem(material, vmtRelativePath(material), fileList);
}

void VMass::removeFiles()
{
    QList<QListWidgetItem *> taken = fileList->selectedItems();
    for (QListWidgetItem *item : std::as_const(taken))
        fileList->removeItemWidget(item);
    fileList->clearSelection();
    // Duplicates are dropped first so qDeleteAll deletes no item twice; deleting an item takes it
    // out of the list.
    removeDuplicatePointers(taken);
    qDeleteAll(taken);
    updateButtons();
}

void VMass::addData(AddDataType_t type)
{
    if (fileList->count() == 0)
        return;
    if (!isKnownType(type)) {
        // An unknown type touches no file: the dialog only shows the error and enables OK so that
        // it can be closed.
        QProgressDialogger *progress = openProgress(fileList->count());
        progress->log(QLatin1String(VMassText::InvalidType), true);
        progress->setLabelText(QLatin1String(VMassText::Failed));
        progress->setButtonOkEnabled(true);
        return;
    }
    runOnFiles(type, false);
}

void VMass::removeData(AddDataType_t type)
{
    if (fileList->count() == 0)
        return;
    const QString question = removalQuestion(type);
    if (question.isEmpty()) {
        CPrompt::warning(this, windowTitle(), QLatin1String(VMassText::InvalidType));
        return;
    }
    // No is the default button, and anything but Yes leaves every file as it was.
    if (CPrompt::warning(this, QLatin1String(VMassText::Title), question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    runOnFiles(type, true);
}

QString VMass::removalQuestion(AddDataType_t type) const
{
    // Parameter removal has three questions: an empty key asks about all parameters, otherwise a
    // typed value picks RemoveParameter, and otherwise the key's name is filled in.
    if (type == AddDataParameter) {
        const QString key = parameterBox->currentText();
        if (key.isEmpty())
            return QLatin1String(VMassText::RemoveAllParameters);
        if (!valueEdit->text().isEmpty())
            return QLatin1String(VMassText::RemoveParameter);
        return text(VMassText::RemoveParametersOfType, key);
    }
    if (type == AddDataProxy) {
        const QString name = proxyBox->currentText();
        return name.isEmpty() ? QLatin1String(VMassText::RemoveAllProxies)
                              : text(VMassText::RemoveProxiesOfType, name);
    }
    return QString();
}

void VMass::runOnFiles(AddDataType_t type, bool removal)
{
    // The table is read once, so every file gets the same keys and values.
    const QStringList keys = columnTexts(keyTable, 0);
    const QStringList values = columnTexts(keyTable, 1);
    const int count = fileList->count();
    QProgressDialogger *progress = openProgress(count);
    for (int i = 0; i < count; ++i) {
        const VMassListWidgetItem *item = entry(i);
        QString script, error;
        MaterialLineEnds ends;
        // A script that cannot be read is logged and skipped, never written.
        if (!readListedMaterial(item->path, script, ends, error)) {
            logProblem(text(VMassText::ReadFailed, item->path), error);
        } else {
            // The text as read is kept so that encodeMaterialText can give each untouched line its
            // own end back.
            const QString original = script;
            QString message;
            if (removal)
                applyRemoval(type, script);
            else
                message = applyEdit(type, item, script, keys, values);
            // An edit's message is logged with the path as its detail, and the script is still
            // written; an unchanged script goes back as the same bytes.
            if (!message.isEmpty())
                logProblem(message, item->path);
            // Through a temporary file: a failed write leaves the script whole.
            // Lines left alone keep their own ends.
            const QByteArray bytes = encodeMaterialText(script, original, ends);
            if (!writeMaterialFile(item->path, bytes, error))
                logProblem(text(VMassText::WriteFailed, item->path), error);
        }
        // Progress advances for every file, failed ones included.
        progress->setValue(i + 1);
    }
    if (m_progress)
        m_progress->setLabelText(QLatin1String(VMassText::Complete));
}

QString VMass::applyEdit(AddDataType_t type, const VMassListWidgetItem *item, QString &script,
                         const QStringList &keys, const QStringList &values) const
{
    // An empty name would write an empty shader, key or proxy into every
    // file: such a file gets no edit.
    if (type == AddDataShader) {
        const QString shader = shaderBox->currentText();
        return shader.isEmpty() ? QString() : setVmtShader(script, shader);
    }
    if (type == AddDataProxy) {
        const QString name = proxyBox->currentText();
        return name.isEmpty() ? QString() : addVmtProxy(script, name, keys, &values);
    }
    const QString key = parameterBox->currentText();
    QString value = valueEdit->text();
    if (key.isEmpty())
        return QString();
    if (value.contains(QLatin1Char('*'))) {
        QString asterisk;
        if (asteriskBox->currentIndex() == 0) {
            // No path below "materials" to stand in for the asterisk.
            if (item->relativePath.isEmpty())
                return QString();
            asterisk = item->relativePath;
        } else {
            asterisk = vmtKeyValue(script, asteriskBox->currentText());
        }
        value.replace(QLatin1Char('*'), asterisk);
    }
    return setVmtKeyValue(script, key, value);
}

void VMass::applyRemoval(AddDataType_t type, QString &script) const
{
    // Any type but parameter goes to proxy removal; removeData only gets here for the parameter
    // and proxy types, whose question is not empty. An empty key or name is passed on as it
    // stands, and its confirmation asked about removing all.
    if (type == AddDataParameter)
        removeVmtKeyValues(script, parameterBox->currentText(), valueEdit->text());
    else
        removeVmtProxies(script, proxyBox->currentText());
}
