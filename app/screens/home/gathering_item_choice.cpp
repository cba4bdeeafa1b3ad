/*
 * Runs the item chooser as an awaitable dialog. ask opens it and waits on a PendingAnswer, toggle
 * edits the selection while it is open, and finish closes it and hands the keys to the waiter. The
 * destructor answers an outstanding wait with an empty list, so the awaiting coroutine still
 * completes.
 */
#include "screens/home/gathering_item_choice.h"

#include "utils/pending_answer.h"

#include <QVariantMap>

#include <algorithm>

// Built once on the first call; its order is the dialog's order.
const QList<GatheringItemChoiceState::Item> &GatheringItemChoiceState::all()
{
    static const QList<Item> items{
        {QLatin1StringView("bier"), QStringLiteral("🍺"), QStringLiteral("Bier")},
        {QLatin1StringView("kiste_bier"), QStringLiteral("🧃"), QStringLiteral("Kiste Bier")},
        {QLatin1StringView("flasche_pfeffi"), QStringLiteral("🟢"), QStringLiteral("Flasche Pfeffi")},
        {QLatin1StringView("kirsch"), QStringLiteral("🍒"), QStringLiteral("Kirsch")},
        {QLatin1StringView("korn"), QStringLiteral("🥃"), QStringLiteral("Korn")},
        {QLatin1StringView("grill"), QStringLiteral("🔥"), QStringLiteral("Grill")},
        {QLatin1StringView("musiklautsprecher"), QStringLiteral("🔊"), QStringLiteral("Musiklautsprecher")},
        {QLatin1StringView("hunde"), QStringLiteral("🐕"), QStringLiteral("Hunde")},
        {QLatin1StringView("ratten"), QStringLiteral("🐀"), QStringLiteral("Ratten")},
    };
    return items;
}

GatheringItemChoiceState::~GatheringItemChoiceState()
{
    // m_pending is a QPointer, so nothing is given if the answer object is already gone.
    if (m_pending)
        m_pending->give(QStringList());
}

QVariantList GatheringItemChoiceState::items() const
{
    QVariantList rows;
    for (const Item &item : all()) {
        const QString key(item.key);
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("text"), item.emoji + QLatin1Char(' ') + item.label},
                                {QStringLiteral("selected"), m_selection.contains(key)}});
    }
    return rows;
}

QCoro::Task<QStringList> GatheringItemChoiceState::ask()
{
    // An earlier dialog still open is closed first, and its waiter gets an empty list.
    finish(false);
    auto *pending = new PendingAnswer;
    m_pending = pending;
    m_selection.clear();
    m_open = true;
    emit changed();
    // Touches only the answer afterwards: this state may be gone by then.
    const QVariant keys = co_await pending->wait();
    co_return keys.toStringList();
}

void GatheringItemChoiceState::toggle(const QString &key)
{
    if (!m_open)
        return;
    // Unknown keys are ignored, so the selection only ever holds catalog keys.
    const bool known =
        std::any_of(all().cbegin(), all().cend(), [&](const Item &item) { return item.key == key; });
    if (!known)
        return;
    // removeOne returns true if the key was present. Example: bier, korn, then bier again gives
    // [korn]; bier once more gives [korn, bier].
    if (!m_selection.removeOne(key))
        m_selection.append(key);
    emit changed();
}

void GatheringItemChoiceState::finish(bool join)
{
    if (!m_open)
        return;
    // open is cleared before emitting, so a finish from a changed handler returns early. exchange
    // nulls m_pending before give, so the answer is delivered once.
    m_open = false;
    const QStringList keys = join ? m_selection : QStringList();
    emit changed();
    if (PendingAnswer *pending = std::exchange(m_pending, nullptr))
        pending->give(keys);
}
