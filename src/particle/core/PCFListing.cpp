/*
 * Lists a folder once through a held FolderHandle, keeps the entries that look like particle
 * files, sorts them and maps each name to its position. Later open calls resolve names against
 * that same held folder: a listed name opens from its stored entry, any other name through
 * ReadForUser by name. When opening or listing fails, no entries are kept, and m_error holds the
 * system's reason, which open then returns for every name.
 */
#include "PCFListing.h"

#include "ReadForUser.h"

#include <QFile>

#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString Suffix = QStringLiteral(".pcf");

} // namespace

PCFListing::PCFListing(const QString &path, Links links, Order order)
    : PCFListing(FolderHandle(path), links, order)
{}

PCFListing::PCFListing(FolderHandle folder, Links links, Order order)
    : m_folder(std::move(folder))
{
    QVector<FolderHandle::Entry> all;
    // A folder that did not open leaves the listing empty, with the handle's own error kept.
    if (!m_folder.isOpen()) {
        m_error = m_folder.openError();
        return;
    }
    if (!m_folder.list(all, &m_error))
        return;
    for (const FolderHandle::Entry &entry : std::as_const(all)) {
        if (taken(entry, links))
            m_entries.append(entry);
    }
    // As a listing sorted by name: without regard to case where asked, the
    // spelling deciding between names that differ only in case.
    const Qt::CaseSensitivity first =
        order == Order::ByNameIgnoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::sort(m_entries.begin(), m_entries.end(),
              [first](const FolderHandle::Entry &a, const FolderHandle::Entry &b) {
                  const int byName = a.name.compare(b.name, first);
                  return byName != 0 ? byName < 0 : a.name < b.name;
              });
    // The index is filled after sorting, so each stored position matches m_entries.
    for (int i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries.at(i).name, i);
}

bool PCFListing::taken(const FolderHandle::Entry &entry, Links links) const
{
    // Hidden names stay out, as in any listing of a folder's files.
    if (entry.name.startsWith(QLatin1Char('.')) ||
        !entry.name.endsWith(Suffix, Qt::CaseInsensitive) || entry.state.isFolder())
        return false;
    // An entry that is no link is taken once the name and folder tests have passed.
    if (!entry.state.isLink())
        return true;
    if (links == Links::Left)
        return false;
#ifdef Q_OS_UNIX
    // A link to nothing or to a folder names no file.
    struct stat target;
    // Flags 0 makes fstatat follow the link, resolved relative to the held folder's descriptor, so
    // a link to nothing fails the call and a link to a folder fails S_ISDIR.
    return ::fstatat(m_folder.handle(), QFile::encodeName(entry.name).constData(), &target, 0) ==
               0 &&
           !S_ISDIR(target.st_mode);
#else
    // Off Unix a link is never taken, whichever Links value was asked for.
    return false;
#endif
}

bool PCFListing::mayRead(const QString &name) const
{
#ifdef Q_OS_UNIX
    // Checks read access for the name relative to the held folder, with faccessat's default of the
    // process's real user and group IDs.
    return ::faccessat(m_folder.handle(), QFile::encodeName(name).constData(), R_OK, 0) == 0;
#else
    // Off Unix every name counts as readable, and a refusal shows up only when open fails.
    Q_UNUSED(name)
    return true;
#endif
}

bool PCFListing::open(QFile &file, const QString &name, QString *reason) const
{
    // A listing whose folder failed gives its stored reason and opens nothing.
    if (!m_folder.isOpen() || !m_error.isEmpty()) {
        if (reason)
            *reason = m_error;
        return false;
    }
    // -1 marks a name the listing did not take; such a name is opened by name with an empty
    // FileId.
    const int at = m_index.value(name, -1);
    if (at >= 0)
        return ReadForUser::openListedEntry(file, m_folder, m_entries.at(at), reason);
    return ReadForUser::openListedFile(file, m_folder, name, DurableFile::FileId(), reason);
}
