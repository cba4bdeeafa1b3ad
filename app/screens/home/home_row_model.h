#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

#include <type_traits>

// One section of the home feed: each row what its card shows, under the role "row". A refresh
// touches only the rows that changed, so tiles survive the 12-s ticks.
class HomeRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home feed")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RowRole = Qt::UserRole + 1 };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

protected:
    using QAbstractListModel::QAbstractListModel;

    virtual qsizetype size() const = 0;
    // The map a card reads, made when a view asks for it.
    virtual QVariantMap rowMap(qsizetype row) const = 0;
};

// A section's rows as a plain list: maps, or small records with `==` and `toMap()` where a section
// has hundreds of rows and a map each would cost more than the whole rest of a rebuild.
template <typename Row> class HomeRows : public HomeRowModel
{
public:
    using HomeRowModel::HomeRowModel;

    const QList<Row> &rows() const { return m_rows; }

    // Rows of the same count change in place; another count resets the model.
    void setRows(QList<Row> rows)
    {
        if (rows.size() != m_rows.size()) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            emit countChanged();
            return;
        }
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.at(row) == m_rows.at(row))
                continue;
            m_rows[row] = std::move(rows[row]);
            emit dataChanged(index(int(row)), index(int(row)), {RowRole});
        }
    }

protected:
    qsizetype size() const override { return m_rows.size(); }
    QVariantMap rowMap(qsizetype row) const override
    {
        if constexpr (std::is_same_v<Row, QVariantMap>)
            return m_rows.at(row);
        else
            return m_rows.at(row).toMap();
    }

private:
    QList<Row> m_rows;
};
