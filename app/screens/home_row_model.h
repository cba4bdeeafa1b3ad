#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

// One section of the home feed: each row a ready-made map of what its card shows, under the
// role "row". A refresh touches only the rows that changed, so tiles survive the 12-s ticks.
class HomeRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home feed")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QVariantMap> &rows() const { return m_rows; }
    // Rows of the same count change in place; another count resets the model.
    void setRows(QList<QVariantMap> rows);

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};
