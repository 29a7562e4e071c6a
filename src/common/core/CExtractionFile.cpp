/*
 * Saves an extraction's file through CSaveFile: its shown name joins the chosen folder's path and
 * the relative one, and locate() lets that folder find the place, its refusal becoming the error
 * string.
 */
#include "CExtractionFile.h"

namespace {

QString shownPath(const CExtractionFolder &folder, QString relative)
{
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return folder.path() + QLatin1Char('/') + relative;
}

} // namespace

CExtractionFile::CExtractionFile(const CExtractionFolder &folder, const QString &relative)
    : CSaveFile(shownPath(folder, relative), Naming::InHeldFolder)
    , m_folder(folder)
    , m_relative(relative)
{}

bool CExtractionFile::locate(FolderHandle::Target &place)
{
    QString reason;
    if (m_folder.locate(m_relative, place, &reason))
        return true;
    setErrorString(reason);
    return false;
}
