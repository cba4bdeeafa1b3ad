#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

class RoutePage;

// A stack of pages, bottom first, for the views that show them (role "page").
class RoutePageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the router")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PageRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_pages.size()); }
    const QList<RoutePage *> &pages() const { return m_pages; }
    RoutePage *last() const { return m_pages.isEmpty() ? nullptr : m_pages.last(); }

    // Keeps the rows both stacks share from the bottom up and replaces the rest.
    void setPages(const QList<RoutePage *> &pages);

signals:
    void countChanged();

private:
    QList<RoutePage *> m_pages;
};
