/*
 * Runs one batch mode over many files: each path is read through the delegate into a CFilePCF,
 * then either converted to a target format or given unique GUIDs across all of them, and only
 * documents marked changed are written back. m_records and m_paths are parallel: only files that
 * were read are appended to both, so index i names the same file in each. Progress and messages go
 * to an optional sink, and every message is also kept in m_log. writeChanged frees each document,
 * so after run() every record's document is null.
 */
#include "PCFBatch.h"

#include "CFilePCF.h"
#include "DMXGuids.h"
#include "PCFDelegate.h"
#include "PCFExchange.h"
#include "PCFProgressSink.h"
#include "PCFToolTexts.h"

PCFBatch::PCFBatch(PCFDelegate *delegate, PCFProgressSink *sink)
    : m_delegate(delegate)
    , m_sink(sink)
{
    // Without a delegate the batch makes and owns one, freed in the destructor.
    if (!m_delegate)
        m_delegate = m_ownDelegate = new PCFDelegate;
}

PCFBatch::~PCFBatch()
{
    clear();
    delete m_ownDelegate;
}

void PCFBatch::clear()
{
    for (const Record &record : std::as_const(m_records))
        delete record.document;
    m_records.clear();
    m_paths.clear();
}

void PCFBatch::report(const QString &text, bool isError)
{
    m_log.append(text);
    if (m_sink)
        m_sink->message(text, isError);
}

CFilePCF *PCFBatch::document(int index) const
{
    // value() gives a default-constructed Record for an index out of range.
    return m_records.value(index).document;
}

bool PCFBatch::changed(int index) const
{
    return m_records.value(index).changed;
}

int PCFBatch::elementTotal() const
{
    int total = 0;
    for (const Record &record : m_records) {
        if (record.document)
            total += record.document->elements.size();
    }
    return total;
}

bool PCFBatch::run(int mode, const QStringList &paths, int target,
                   const QList<CFilePCF *> &templates, const QVector<PCFKeptList> &kept)
{
    // Any other mode returns false before anything is read or logged.
    if (mode != EnsureUniqueGuids && mode != MassFormat)
        return false;
    if (m_sink) {
        m_sink->setLabel(QString::fromLatin1(PCFText::Reading));
        m_sink->setRange(0, paths.size());
    }
    m_log.clear();
    read(paths);
    if (m_sink) {
        // Files that failed to read are dropped, so the range is reset: 10 paths with 2 failures
        // leave a range of 0 to 8.
        m_sink->setRange(0, m_records.size());
        if (mode == MassFormat)
            m_sink->setLabel(QString::fromLatin1(PCFText::Formatting).arg(m_records.size()));
        else
            m_sink->setLabel(
                QString::fromLatin1(PCFText::Checking).arg(elementTotal()).arg(m_records.size()));
    }
    if (mode == MassFormat)
        convert(target, templates, kept);
    else
        ensureUniqueGuids();
    if (m_sink)
        m_sink->setLabel(QString::fromLatin1(PCFText::Writing));
    writeChanged();
    return true;
}

void PCFBatch::read(const QStringList &paths)
{
    clear();
    int done = 0;
    for (const QString &path : paths) {
        auto *loaded = new CFilePCF;
        if (m_delegate->read(path, loaded)) {
            m_paths.append(path);
            m_records.append({loaded, false});
        } else {
            delete loaded;
            // Named, so that the file among many that failed can be found.
            report(QString::fromLatin1(PCFText::ItemError).arg(path, m_delegate->error()));
        }
        // Counts every path, read or not, to match the range of paths.size().
        if (m_sink)
            m_sink->setValue(++done);
    }
}

void PCFBatch::ensureUniqueGuids()
{
    QVector<PCFGuidRecord> records;
    for (const Record &record : std::as_const(m_records))
        records.append({record.document, false});
    ensureGuidUniqueness(records);
    for (int i = 0; i < records.size(); ++i)
        m_records[i].changed = m_records[i].changed || records[i].changed;
}

void PCFBatch::convert(int target, const QList<CFilePCF *> &templates,
                       const QVector<PCFKeptList> &kept)
{
    const DMXElement *templateSystem = PCFExchange::defaultTemplateSystem(templates, target);
    const PCFKeptList *known = PCFExchange::keptList(kept, target);
    for (int i = 0; i < m_records.size(); ++i) {
        Record &record = m_records[i];
        PCFConversionReport losses;
        const QString error =
            m_delegate->convert(record.document, target, templateSystem, &losses, known);
        // A failed conversion leaves the document unmarked, so it is not written.
        if (!error.isNull()) {
            report(error);
            continue;
        }
        // Each dropped item is reported as a plain message naming the file.
        for (const QString &line : conversionReportLines(losses, m_paths[i]))
            report(line, false);
        // Set before writing, because writeChanged writes in each document's own format.
        record.document->format = target;
        record.changed = true;
    }
}

void PCFBatch::writeChanged()
{
    m_written.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        Record &record = m_records[i];
        if (record.changed) {
            if (m_delegate->write(m_paths[i], record.document, record.document->format))
                m_written.append(m_paths[i]);
            else
                report(m_delegate->error());
        }
        // Written or not, the document is done with.
        delete record.document;
        record.document = nullptr;
        if (m_sink)
            m_sink->setValue(i + 1);
    }
}
