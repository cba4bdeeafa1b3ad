#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

// One list of video tiles of a joined call, kept row for row across relayouts: a participant's
// row stays while they stay on camera, so its view and video output stay too; only the entry
// (place, size, label, speaking ring) changes.
class CallTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the call page")

public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The tiles now, each with an "identity": rows of the same identity are changed in place,
    // moved where the order changed, others inserted or removed.
    void update(const QList<QVariantMap> &entries);

private:
    int rowOf(const QString &identity, int from) const;

    QList<QVariantMap> m_entries;
};
