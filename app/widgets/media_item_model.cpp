/*
 * A flat list model over MediaItem values that exposes each row's type, a web media address and a
 * local file URL to the view. setItems resets the whole model, so views reload every row.
 */
#include "widgets/media_item_model.h"

#include "utils/web_address.h"

#include <QUrl>

void MediaItemModel::setItems(QList<MediaItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int MediaItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MediaItemModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from other models and child indexes before at() is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MediaItem &item = m_items.at(index.row());
    switch (role) {
    case TypeRole:
        return item.type;
    case MediaUrlRole:
        // Only what webAddress accepts reaches the view; anything else becomes empty.
        return webAddress(item.mediaUrl).value_or(QString());
    case LocalFileRole:
        // An empty local path gives an empty string rather than a file URL without a path.
        return item.localPath && !item.localPath->isEmpty() ? QUrl::fromLocalFile(*item.localPath).toString()
                                                            : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaItemModel::roleNames() const
{
    return {{TypeRole, "type"}, {MediaUrlRole, "mediaUrl"}, {LocalFileRole, "localFile"}};
}
