/*
 * Exposes a list of page pointers as a one-role list model and replaces it by keeping the common
 * bottom prefix, so views keep the delegates of unchanged pages.
 */
#include "navigation/route_page_model.h"

#include "navigation/route_page.h"

int RoutePageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant RoutePageModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != PageRole)
        return {};
    return QVariant::fromValue(m_pages.at(index.row()));
}

QHash<int, QByteArray> RoutePageModel::roleNames() const
{
    return {{PageRole, QByteArrayLiteral("page")}};
}

void RoutePageModel::setPages(const QList<RoutePage *> &pages)
{
    qsizetype shared = 0;
    while (shared < m_pages.size() && shared < pages.size() && m_pages.at(shared) == pages.at(shared))
        ++shared;
    const int before = count();
    if (shared < m_pages.size()) {
        beginRemoveRows({}, int(shared), int(m_pages.size()) - 1);
        m_pages.resize(shared);
        endRemoveRows();
    }
    if (shared < pages.size()) {
        beginInsertRows({}, int(shared), int(pages.size()) - 1);
        // Assigning the whole list is enough, since its first `shared` entries equal what is left.
        m_pages = pages;
        endInsertRows();
    }
    if (count() != before)
        emit countChanged();
}
