#pragma once

#include <QPointer>
#include <QStringList>

class MediaFileCacheService;

// The media cache files a page shows or plays: open in the cache, so that its budget never takes
// them, until the page lets them all go (at the latest when this goes).
class OpenMediaFiles
{
public:
    explicit OpenMediaFiles(QPointer<MediaFileCacheService> cache) : m_cache(std::move(cache)) {}
    ~OpenMediaFiles() { closeAll(); }
    OpenMediaFiles(const OpenMediaFiles &) = delete;
    OpenMediaFiles &operator=(const OpenMediaFiles &) = delete;

    void open(const QString &path);
    void closeAll();

private:
    QPointer<MediaFileCacheService> m_cache;
    QStringList m_paths;
};
