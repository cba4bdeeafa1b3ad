#pragma once

#include "widgets/media_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The gallery's pages: one row per picture or video.
class MediaItemModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the gallery")

public:
    enum Role {
        TypeRole = Qt::UserRole + 1,
        // A web address the view may load; empty for anything else.
        MediaUrlRole,
        // A file URL of the local copy; empty without one.
        LocalFileRole,
    };

    using QAbstractListModel::QAbstractListModel;

    const QList<MediaItem> &items() const { return m_items; }
    void setItems(QList<MediaItem> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<MediaItem> m_items;
};
