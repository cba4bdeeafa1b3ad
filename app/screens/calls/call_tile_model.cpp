/*
 * Keeps a QML list model of tile entries in step with each new layout by identity instead of
 * resetting it, so delegates of people who stay are moved or updated, not recreated. update first
 * removes rows whose identity is gone, then walks the new list in order, inserting, moving or
 * changing rows until the model equals it.
 */
#include "screens/calls/call_tile_model.h"

#include <QSet>

namespace {

QString identityOf(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("identity")).toString();
}

} // namespace

int CallTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CallTileModel::data(const QModelIndex &index, int role) const
{
    // The single entry role carries the whole map; every other role gives an invalid value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != EntryRole)
        return {};
    return m_entries.at(index.row());
}

QHash<int, QByteArray> CallTileModel::roleNames() const
{
    return {{EntryRole, "entry"}};
}

int CallTileModel::rowOf(const QString &identity, int from) const
{
    // The search starts at from because rows before it already match the new list and must not be
    // taken again.
    for (int row = from; row < m_entries.size(); ++row) {
        if (identityOf(m_entries.at(row)) == identity)
            return row;
    }
    return -1;
}

void CallTileModel::update(const QList<QVariantMap> &entries)
{
    // Identities are collected first so every removal happens before any move; afterwards each
    // remaining row is wanted somewhere in the new list.
    QSet<QString> staying;
    for (const QVariantMap &entry : entries)
        staying.insert(identityOf(entry));
    // Runs backwards, so removing a row does not shift rows still to be checked.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (staying.contains(identityOf(m_entries.at(row))))
            continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
    for (int row = 0; row < entries.size(); ++row) {
        const QVariantMap &entry = entries.at(row);
        // Rows before row already equal the new entries; for old [A, B, C] and new [C, A], B is
        // removed, C is found at 1 and moved to 0, and A then already sits at 1.
        const int found = rowOf(identityOf(entry), row);
        if (found < 0) {
            beginInsertRows({}, row, row);
            m_entries.insert(row, entry);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // found is never below row, so the move is always upward and row is a valid
            // destination for beginMoveRows.
            beginMoveRows({}, found, found, {}, row);
            m_entries.move(found, row);
            endMoveRows();
        }
        // Only an entry that differs emits dataChanged; identical entries leave the row untouched.
        if (m_entries.at(row) != entry) {
            m_entries[row] = entry;
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {EntryRole});
        }
    }
}
