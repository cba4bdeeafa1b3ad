#pragma once

#include "models/streamer_info.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <functional>

// Streamers in the server's order, for the streamer pages' lists. The texts that depend on the
// page (station name, when last live) come from the functions it hands over.
class StreamerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the streamer pages")

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        StationIdRole,
        StationNameRole,
        LiveRole,
        LastLiveTextRole,
        SubscribedRole,
        LinkedRole,
        // The linked account's name; empty without one.
        LinkedDisplayNameRole,
        LinkedUserIdRole,
        // Empty without one.
        LinkedAvatarUrlRole,
    };
    Q_ENUM(Role)

    struct Texts
    {
        std::function<QString(const QString &stationId)> stationName;
        std::function<QString(const StreamerInfo &)> lastLiveText;
    };

    explicit StreamerListModel(Texts texts = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<StreamerInfo> &streamers() const { return m_streamers; }
    void setStreamers(QList<StreamerInfo> streamers);
    // Replaces the streamer at `row`, which must exist.
    void replace(int row, StreamerInfo streamer);
    // The row of the streamer with this id; -1 when none.
    int rowOf(qint64 streamerId) const;

private:
    Texts m_texts;
    QList<StreamerInfo> m_streamers;
};
