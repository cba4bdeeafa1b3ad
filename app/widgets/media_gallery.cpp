/*
 * Keeps the gallery's own item list, the index shown and the overlay flag. showItem moves the
 * index, shows the overlay again and may start a load. When the pager nears the end of the list,
 * maybeLoadMore awaits the caller's loader, replaces every item and keeps the same picture shown
 * where it can be found again.
 */
#include "widgets/media_gallery.h"

#include "platform/video_player.h"
#include "widgets/gallery_video.h"

#include <QDebug>

#include <algorithm>

namespace {

// The same picture in a list rebuilt after loading more: by media URL, else by local path.
qsizetype findItem(const QList<MediaItem> &items, const MediaItem &wanted)
{
    // Blank or missing keys never match, so two items without a media URL are not taken as the
    // same.
    const auto present = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (present(wanted.mediaUrl) && items[i].mediaUrl == wanted.mediaUrl)
            return i;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (present(wanted.localPath) && items[i].localPath == wanted.localPath)
            return i;
    }
    return -1;
}

} // namespace

MediaGalleryState::MediaGalleryState(Inputs inputs, VideoPlayer *videos, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_videos(videos)
{
    m_items.setItems(m_inputs.items);
    // Clamped into the list: 3 items with initialIndex 5 give 2. An empty list gives 0, and then
    // current() returns null.
    m_currentIndex = std::clamp(m_inputs.initialIndex, 0, std::max(int(m_inputs.items.size()) - 1, 0));
}

MediaGalleryState::~MediaGalleryState() = default;

const MediaItem *MediaGalleryState::current() const
{
    const QList<MediaItem> &list = m_items.items();
    return m_currentIndex >= 0 && m_currentIndex < list.size() ? &list[m_currentIndex] : nullptr;
}

QString MediaGalleryState::senderTitle() const
{
    const MediaItem *item = current();
    // A blank or all-space sender name falls back to the chat title.
    if (!item || item->senderName.trimmed().isEmpty())
        return m_inputs.chatTitle;
    return item->senderName;
}

QString MediaGalleryState::senderAvatarUrl() const
{
    const MediaItem *item = current();
    return item ? item->senderAvatarUrl.value_or(QString()) : QString();
}

QString MediaGalleryState::dateTime() const
{
    const MediaItem *item = current();
    return item ? item->createdAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm")) : QString();
}

void MediaGalleryState::start()
{
    maybeLoadMore(m_currentIndex);
}

void MediaGalleryState::showItem(int index)
{
    if (index < 0 || index >= m_items.rowCount())
        return;
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentChanged();
    }
    // Each time the pager comes to rest, the overlay is shown again.
    setOverlayVisible(true);
    maybeLoadMore(index);
}

void MediaGalleryState::toggleOverlay()
{
    setOverlayVisible(!m_overlayVisible);
}

GalleryVideoState *MediaGalleryState::createVideo(int index)
{
    if (index < 0 || index >= m_items.rowCount())
        return nullptr;
    const MediaItem &item = m_items.items().at(index);
    // Pictures get no player, so the caller gets null.
    if (item.type != QLatin1StringView("video"))
        return nullptr;
    // No parent: the page that asked owns it, and the engine frees it with the page.
    return new GalleryVideoState(item, m_videos);
}

QCoro::Task<> MediaGalleryState::maybeLoadMore(int position)
{
    // Runs only near the end: with 10 rows, positions 8 and 9 load and 7 does not. A load already
    // running or no loader also stops it.
    if (m_loadingMore || position < m_items.rowCount() - 2 || !m_inputs.loadMore)
        co_return;
    // The gallery may be destroyed while the loader is awaited; self then turns null and nothing
    // more is touched.
    QPointer<MediaGalleryState> self(this);
    m_loadingMore = true;
    const QList<MediaItem> answer = co_await m_inputs.loadMore();
    if (!self)
        co_return;
    m_loadingMore = false;
    if (answer.isEmpty())
        co_return;
    // Copied before setItems, because the reference from current() would point into the replaced
    // list.
    const std::optional<MediaItem> shown = current() ? std::optional(*current()) : std::nullopt;
    m_items.setItems(answer);
    const qsizetype same = shown ? findItem(answer, *shown) : -1;
    // Keeps the same item: if item 9 of 10 is now 24 of 25, the index becomes 24. Otherwise an
    // index past the new end moves to the last item.
    if (same >= 0)
        m_currentIndex = int(same);
    else if (m_currentIndex >= answer.size())
        m_currentIndex = int(answer.size()) - 1;
    qDebug().noquote() << "[MediaGallery] items now" << answer.size() << "showing" << m_currentIndex;
    emit itemsReplaced();
    emit currentChanged();
}

void MediaGalleryState::setOverlayVisible(bool visible)
{
    if (visible == m_overlayVisible)
        return;
    m_overlayVisible = visible;
    emit overlayVisibleChanged();
}
