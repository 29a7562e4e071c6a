/*
 * Moves text between bytes and CScanRecord lines: splitLines cuts bytes into lines, readFileLines
 * fills them from a whole file read by ScanPath::readWhole and keeps the path, writeLines joins
 * them with LF for CSaveFile to save, and collapseSeparators hands the work to CPath.
 */
#include "CScanRecord.h"

#include "CPath.h"
#include "CSaveFile.h"
#include "ScanPath.h"

std::unique_ptr<CScanRecord> splitLines(const QByteArray &bytes)
{
    auto record = std::make_unique<CScanRecord>();
    const int nul = bytes.indexOf('\0');
    const int end = nul < 0 ? bytes.size() : nul;
    int start = 0;
    for (;;) {
        const int lf = bytes.indexOf('\n', start);
        if (lf < 0 || lf >= end) {
            record->lines.append(bytes.mid(start, end - start));
            return record;
        }
        int lineEnd = lf;
        // Example: "a\r\nb\n" gives "a", "b" and a last empty line. The start check keeps at()
        // from reading before index 0 when the text opens with LF.
        if (lineEnd > start && bytes.at(lineEnd - 1) == '\r')
            --lineEnd;
        record->lines.append(bytes.mid(start, lineEnd - start));
        start = lf + 1;
    }
}

std::unique_ptr<CScanRecord> readFileLines(const QString &path, QString *reason)
{
    QByteArray bytes;
    if (!ScanPath::readWhole(path, bytes, reason))
        return nullptr;
    std::unique_ptr<CScanRecord> record = splitLines(bytes);
    record->path = path;
    return record;
}

bool writeLines(const CScanRecord &record, const QString &path)
{
    const QString target = path.isEmpty() ? record.path : path;
    if (target.isEmpty())
        return false;
    QByteArray bytes;
    for (const QByteArray &line : record.lines) {
        bytes.append(line);
        bytes.append('\n');
    }
    return CSaveFile::writeAll(target, bytes);
}

void collapseSeparators(QString &text)
{
    text = CPath::normalizeSeparators(text);
}
