/*
 * Keeps the found paths in order, plus two counted indexes, one by folded case and one by exact
 * spelling, so that add and addExact test membership without scanning the list.
 */
#include "CScanFoundList.h"

bool CScanFoundList::add(const QString &path)
{
    if (contains(path, Qt::CaseInsensitive))
        return false;
    append(path);
    return true;
}

bool CScanFoundList::addExact(const QString &path)
{
    if (contains(path, Qt::CaseSensitive))
        return false;
    append(path);
    return true;
}

bool CScanFoundList::contains(const QString &path, Qt::CaseSensitivity cs) const
{
    if (cs == Qt::CaseSensitive)
        return m_exact.count(path) != 0;
    return m_folded.count(CDirectoryListings::folded(path)) != 0;
}

void CScanFoundList::append(const QString &path)
{
    m_paths.append(path);
    ++m_folded[CDirectoryListings::folded(path)];
    ++m_exact[path];
}

void CScanFoundList::removeLast()
{
    if (m_paths.isEmpty())
        return;
    const QString path = m_paths.takeLast();
    const auto drop = [](Index &index, const QString &key) {
        const auto it = index.find(key);
        // Counts rather than flags: after addExact has kept both A.mdl and a.mdl, removing one
        // leaves the folded count at 1, so add still refuses either spelling.
        if (it != index.end() && --it->second <= 0)
            index.erase(it);
    };
    drop(m_folded, CDirectoryListings::folded(path));
    drop(m_exact, path);
}
