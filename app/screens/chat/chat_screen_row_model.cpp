#include "screens/chat/chat_screen_row_model.h"

namespace {

ChatScreenRowModel::Kind kindOf(ChatScreenRow::Kind kind)
{
    switch (kind) {
    case ChatScreenRow::Kind::System:
        return ChatScreenRowModel::SystemRow;
    case ChatScreenRow::Kind::DrinkGroup:
        return ChatScreenRowModel::DrinkGroupRow;
    case ChatScreenRow::Kind::Bubble:
        break;
    }
    return ChatScreenRowModel::BubbleRow;
}

QVariantList drinkPersons(const QList<DrinkChipGroup::Person> &persons)
{
    QVariantList list;
    for (const DrinkChipGroup::Person &person : persons)
        list.append(QVariantMap{{QStringLiteral("name"), person.name},
                                {QStringLiteral("avatarUrl"), person.avatarUrl.value_or(QString())},
                                {QStringLiteral("emojis"), person.emojis}});
    return list;
}

} // namespace

ChatScreenRowModel::ChatScreenRowModel(ChatDates dates, QObject *parent)
    : QAbstractListModel(parent), m_dates(std::move(dates))
{}

int ChatScreenRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatScreenRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatScreenRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return kindOf(row.kind);
    case MessageIdRole:
        return row.message.id;
    case SenderIdRole:
        return row.message.senderId;
    case BodyRole:
        return row.message.body;
    case ShowDateRole:
        return row.showDate;
    case DayLabelRole:
        return row.showDate ? m_dates.dayLabel(row.message.createdAt.toLocalTime()) : QString();
    case GroupedWithOlderRole:
        return row.groupedWithOlder;
    case GroupedWithNewerRole:
        return row.groupedWithNewer;
    case IsPendingRole:
        return row.isPending;
    case ImageGroupSizeRole:
        return int(row.imageGroup.size());
    case GalleryIndexRole:
        return row.galleryIndex;
    case DrinkGroupKeyRole:
        return row.drinkGroupKey;
    case DrinkCountRole:
        return row.drinkCount;
    case DrinkPersonsRole:
        return drinkPersons(row.drinkPersons);
    case DrinkExpandedRole:
        return !row.drinkGroupKey.isEmpty() && m_expandedDrinkGroups.contains(row.drinkGroupKey);
    case RevisionRole:
        return m_revisions.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatScreenRowModel::roleNames() const
{
    return {{KindRole, "kind"},
            {MessageIdRole, "messageId"},
            {SenderIdRole, "senderId"},
            {BodyRole, "body"},
            {ShowDateRole, "showDate"},
            {DayLabelRole, "dayLabel"},
            {GroupedWithOlderRole, "groupedWithOlder"},
            {GroupedWithNewerRole, "groupedWithNewer"},
            {IsPendingRole, "isPending"},
            {ImageGroupSizeRole, "imageGroupSize"},
            {GalleryIndexRole, "galleryIndex"},
            {DrinkGroupKeyRole, "drinkGroupKey"},
            {DrinkCountRole, "drinkCount"},
            {DrinkPersonsRole, "drinkPersons"},
            {DrinkExpandedRole, "drinkExpanded"},
            {RevisionRole, "revision"}};
}

void ChatScreenRowModel::setRows(QList<ChatScreenRow> rows, bool reset)
{
    if (reset) {
        beginResetModel();
        m_rows = std::move(rows);
        m_revisions.clear();
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_revisions.append(nextRevision());
        endResetModel();
        return;
    }
    const auto sameRow = [&](qsizetype shown, qsizetype next) {
        return m_rows.at(shown).message.id == rows.at(next).message.id;
    };
    qsizetype prefix = 0;
    while (prefix < m_rows.size() && prefix < rows.size() && sameRow(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < m_rows.size() - prefix && suffix < rows.size() - prefix &&
           sameRow(m_rows.size() - 1 - suffix, rows.size() - 1 - suffix))
        ++suffix;
    const qsizetype removed = m_rows.size() - prefix - suffix;
    const qsizetype inserted = rows.size() - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        m_rows.remove(prefix, removed);
        m_revisions.remove(prefix, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        m_rows.insert(prefix, inserted, ChatScreenRow());
        m_revisions.insert(prefix, inserted, 0);
        for (qsizetype i = prefix; i < prefix + inserted; ++i) {
            m_rows[i] = rows.at(i);
            m_revisions[i] = nextRevision();
        }
        endInsertRows();
    }
    updateRange(0, prefix, rows);
    updateRange(rows.size() - suffix, rows.size(), rows);
}

void ChatScreenRowModel::updateRange(qsizetype first, qsizetype last, const QList<ChatScreenRow> &rows)
{
    qsizetype runStart = -1;
    for (qsizetype i = first; i <= last; ++i) {
        const bool changed = i < last && m_rows.at(i) != rows.at(i);
        if (changed) {
            m_rows[i] = rows.at(i);
            m_revisions[i] = nextRevision();
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
            runStart = -1;
        }
    }
}

void ChatScreenRowModel::toggleDrinkGroup(const QString &key)
{
    if (!m_expandedDrinkGroups.remove(key))
        m_expandedDrinkGroups.insert(key);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).drinkGroupKey == key)
            emit dataChanged(index(int(i)), index(int(i)), {DrinkExpandedRole});
    }
}
