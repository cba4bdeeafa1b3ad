/*
 * Implements a flat list model of StreamerInfo values for QML. data maps each role to a field, and
 * the station name and last-live text are computed through optional callbacks on every read.
 * setStreamers replaces the whole list with a model reset. replace and rowOf let callers update
 * one row in place and find it again by id.
 */
#include "screens/radio/streamer_list_model.h"

StreamerListModel::StreamerListModel(Texts texts, QObject *parent)
    : QAbstractListModel(parent), m_texts(std::move(texts))
{}

int StreamerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_streamers.size());
}

QVariant StreamerListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and child indexes, which keeps the at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StreamerInfo &streamer = m_streamers.at(index.row());
    switch (role) {
    case NameRole:
        return streamer.name;
    case StationIdRole:
        return streamer.stationId;
    case StationNameRole:
        // Without a stationName callback, the raw station id is shown.
        return m_texts.stationName ? m_texts.stationName(streamer.stationId) : streamer.stationId;
    case LiveRole:
        return streamer.isLive;
    case LastLiveTextRole:
        // Without a callback the text is empty. It is computed on each read, so it changes only
        // when the row is read again.
        return m_texts.lastLiveText ? m_texts.lastLiveText(streamer) : QString();
    case SubscribedRole:
        return streamer.subscribed;
    case LinkedRole:
        // True whenever a linked user id is present, even if the name or avatar is missing.
        return streamer.linkedUserId.has_value();
    case LinkedDisplayNameRole:
        return streamer.linkedDisplayName.value_or(QString());
    case LinkedUserIdRole:
        return streamer.linkedUserId.value_or(QString());
    case LinkedAvatarUrlRole:
        return streamer.linkedAvatarUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> StreamerListModel::roleNames() const
{
    return {{NameRole, "name"},
            {StationIdRole, "stationId"},
            {StationNameRole, "stationName"},
            {LiveRole, "live"},
            {LastLiveTextRole, "lastLiveText"},
            {SubscribedRole, "subscribed"},
            {LinkedRole, "linked"},
            {LinkedDisplayNameRole, "linkedDisplayName"},
            {LinkedUserIdRole, "linkedUserId"},
            {LinkedAvatarUrlRole, "linkedAvatarUrl"}};
}

void StreamerListModel::setStreamers(QList<StreamerInfo> streamers)
{
    // A full reset, so views drop every row and read again; no per-row signals are sent.
    beginResetModel();
    m_streamers = std::move(streamers);
    endResetModel();
}

void StreamerListModel::replace(int row, StreamerInfo streamer)
{
    m_streamers[row] = std::move(streamer);
    // Emits dataChanged for that one row without a role list, so every role is read again.
    emit dataChanged(index(row), index(row));
}

int StreamerListModel::rowOf(qint64 streamerId) const
{
    // Linear scan; with duplicate ids, the first row wins.
    for (qsizetype row = 0; row < m_streamers.size(); ++row) {
        if (m_streamers.at(row).id == streamerId)
            return int(row);
    }
    return -1;
}
