/*
 * Keeps the picker's current category and fills its list model from either the shared recents or a
 * catalog category. Index 0 stands for the recents and index n for catalog entry n − 1, so the bar
 * has one entry more than the catalog. Every change of category or recents, and every change the
 * recents report while they are shown, goes through showCurrent, which refills the model and
 * signals emojisChanged.
 */
#include "widgets/emoji_picker.h"

#include "theme/app_icons.h"

#include <QHash>

namespace {

// Unicode's group names; a group the table gains later shows a smiley.
QString iconOf(const QString &category)
{
    static const QHash<QString, QString> icons{{QStringLiteral("Smileys & Emotion"), AppIcons::emoticon()},
                                               {QStringLiteral("People & Body"), AppIcons::account()},
                                               {QStringLiteral("Animals & Nature"), AppIcons::paw()},
                                               {QStringLiteral("Food & Drink"), AppIcons::food()},
                                               {QStringLiteral("Travel & Places"), AppIcons::airplane()},
                                               {QStringLiteral("Activities"), AppIcons::soccer()},
                                               {QStringLiteral("Objects"), AppIcons::lightbulb()},
                                               {QStringLiteral("Symbols"), AppIcons::pound()},
                                               {QStringLiteral("Flags"), AppIcons::flag()}};
    return icons.value(category, AppIcons::emoticon());
}

} // namespace

EmojiPickerState::EmojiPickerState(QObject *parent) : EmojiPickerState(EmojiCatalog::standard(), parent) {}

EmojiPickerState::EmojiPickerState(QList<EmojiCatalog::Category> catalog, QObject *parent)
    : QObject(parent), m_catalog(std::move(catalog))
{}

void EmojiPickerState::setRecents(EmojiRecents *recents)
{
    if (m_recents == recents)
        return;
    // The old recents' connections to this object are dropped so their changes no longer refill
    // this picker.
    if (m_recents)
        disconnect(m_recents, nullptr, this, nullptr);
    m_recents = recents;
    if (m_recents)
        connect(m_recents, &EmojiRecents::changed, this, [this] {
            // Only while the recents are shown does a change of them refill the grid.
            if (m_current == 0)
                showCurrent();
        });
    emit recentsChanged();
    showCurrent();
}

QStringList EmojiPickerState::categoryIcons() const
{
    QStringList icons{AppIcons::clock()};
    for (const EmojiCatalog::Category &category : m_catalog)
        icons.append(iconOf(category.name));
    return icons;
}

void EmojiPickerState::setCurrentCategory(int category)
{
    // Valid indices run 0..size, one more than the catalog: with 9 categories, 9 is the last one
    // and 10 is ignored.
    if (category < 0 || category > m_catalog.size() || category == m_current)
        return;
    m_current = category;
    emit currentCategoryChanged();
    showCurrent();
}

bool EmojiPickerState::noRecents() const
{
    return m_current == 0 && m_emojis.emojis().isEmpty();
}

void EmojiPickerState::choose(const QString &emoji)
{
    if (m_recents)
        m_recents->record(emoji);
}

void EmojiPickerState::showCurrent()
{
    // Without recents the recents page shows empty, which noRecents then reports.
    if (m_current == 0)
        m_emojis.setEmojis(m_recents ? m_recents->emojis() : QStringList());
    else
        m_emojis.setEmojis(m_catalog.at(m_current - 1).emojis);
    emit emojisChanged();
}
