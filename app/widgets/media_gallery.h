#pragma once

#include "widgets/media_item.h"
#include "widgets/media_item_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>

class GalleryVideoState;
class VideoPlayer;

// The media gallery of one chat: its own copy of the items, the item shown, the top bar and the
// loading of older media as the user nears the oldest items.
class MediaGalleryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the message bubble")
    Q_PROPERTY(MediaItemModel *items READ items CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayVisibleChanged)
    // The sender of the item shown, or the chat's title when that is blank.
    Q_PROPERTY(QString senderTitle READ senderTitle NOTIFY currentChanged)
    Q_PROPERTY(QString senderAvatarUrl READ senderAvatarUrl NOTIFY currentChanged)
    // "07.03.2025  21:04".
    Q_PROPERTY(QString dateTime READ dateTime NOTIFY currentChanged)
    Q_PROPERTY(bool isGroupChat READ isGroupChat CONSTANT)
    Q_PROPERTY(bool callActive READ callActive CONSTANT)

public:
    // Asks the conversation for older history; gives its whole media list as it then stands.
    using LoadMore = std::function<QCoro::Task<QList<MediaItem>>()>;

    struct Inputs
    {
        // At least one.
        QList<MediaItem> items;
        int initialIndex = 0;
        QString chatTitle;
        bool isGroupChat = false;
        bool callActive = false;
        LoadMore loadMore;
    };

    // Without `videos` no video plays.
    MediaGalleryState(Inputs inputs, VideoPlayer *videos, QObject *parent = nullptr);
    ~MediaGalleryState() override;

    MediaItemModel *items() { return &m_items; }
    int currentIndex() const { return m_currentIndex; }
    bool overlayVisible() const { return m_overlayVisible; }
    bool loadingMore() const { return m_loadingMore; }
    QString senderTitle() const;
    QString senderAvatarUrl() const;
    QString dateTime() const;
    bool isGroupChat() const { return m_inputs.isGroupChat; }
    bool callActive() const { return m_inputs.callActive; }

    // The view has drawn its first frame.
    Q_INVOKABLE void start();
    // The pager came to rest on `index`.
    Q_INVOKABLE void showItem(int index);
    Q_INVOKABLE void toggleOverlay();
    Q_INVOKABLE void startVoiceCall() { emit voiceCallRequested(); }
    // The close button and Escape.
    Q_INVOKABLE void close() { emit closeRequested(); }
    // The player of the video at `index`, owned by the caller's page; null for a picture.
    Q_INVOKABLE GalleryVideoState *createVideo(int index);

    // Loads more when `position` is one of the last two items and no load runs.
    QCoro::Task<> maybeLoadMore(int position);

signals:
    void currentChanged();
    void overlayVisibleChanged();
    void voiceCallRequested();
    void closeRequested();
    // The items were replaced; the pager moves to `currentIndex` without animation.
    void itemsReplaced();

private:
    const MediaItem *current() const;
    void setOverlayVisible(bool visible);

    Inputs m_inputs;
    QPointer<VideoPlayer> m_videos;
    MediaItemModel m_items;
    int m_currentIndex = 0;
    bool m_overlayVisible = true;
    bool m_loadingMore = false;
};
