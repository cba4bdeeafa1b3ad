/*
 * Marks each path open in the media cache and remembers it, so closeAll can mark every remembered
 * path closed.
 */
#include "services/media/open_media_files.h"

#include "services/media/media_file_cache_service.h"

void OpenMediaFiles::open(const QString &path)
{
    // Without a cache the path is not recorded either, so closeAll has nothing to close for it.
    if (!m_cache)
        return;
    m_cache->markOpen(path);
    m_paths.append(path);
}

void OpenMediaFiles::closeAll()
{
    // The list is emptied even without a cache, so a second closeAll marks nothing closed twice.
    const QStringList paths = std::exchange(m_paths, {});
    if (!m_cache)
        return;
    for (const QString &path : paths)
        m_cache->markClosed(path);
}
