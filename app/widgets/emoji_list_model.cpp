/*
 * Serves a flat list of emoji strings to views under one role; a new list replaces the old one
 * through a full model reset.
 */
#include "widgets/emoji_list_model.h"

int EmojiListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_emojis.size());
}

QVariant EmojiListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != EmojiRole)
        return {};
    return m_emojis.at(index.row());
}

QHash<int, QByteArray> EmojiListModel::roleNames() const
{
    return {{EmojiRole, "emoji"}};
}

void EmojiListModel::setEmojis(QStringList emojis)
{
    // An equal list skips the reset, so views keep their items.
    if (emojis == m_emojis)
        return;
    beginResetModel();
    m_emojis = std::move(emojis);
    endResetModel();
}
