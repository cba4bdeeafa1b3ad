/*
 * Holds the fixed table of travel modes and looks up rows by their mode value, with fallbacks for
 * unknown values. Every lookup walks the same static list, so a returned row pointer stays valid
 * for the rest of the program.
 */
#include "models/transport_mode.h"

#include "theme/app_icons.h"

const QList<TransportMode> &TransportMode::all()
{
    // Built once, on the first call. Each row lists, in order, the mode, the choice text, the
    // start label, the icon, whether a start is required, the list emoji and the map emoji. Only
    // car, train and need_ride require a start.
    static const QList<TransportMode> modes{
        {QStringLiteral("none"), QStringLiteral("Keine Angabe"), QStringLiteral("Treffpunkt (optional)"),
         AppIcons::mapMarker(), false, QStringLiteral("•"), QStringLiteral("•")},
        {QStringLiteral("car"), QStringLiteral("Mit meinem Auto"), QStringLiteral("Startpunkt mit dem Auto"),
         AppIcons::car(), true, QStringLiteral("🚗"), QStringLiteral("🚗")},
        {QStringLiteral("train"), QStringLiteral("Mit dem Zug"),
         QStringLiteral("Startpunkt (z. B. Leipzig Hbf)"), AppIcons::train(), true, QStringLiteral("🚆"),
         QStringLiteral("🚆")},
        {QStringLiteral("ride_with"), QStringLiteral("Ich werde mitgenommen"),
         QStringLiteral("Treffpunkt (optional)"), AppIcons::mapMarker(), false, QStringLiteral("🚗"),
         QStringLiteral("👋")},
        {QStringLiteral("need_ride"), QStringLiteral("Ich suche eine Mitfahrgelegenheit"),
         QStringLiteral("Abholort als Freitext"), AppIcons::mapMarker(), true,
         // With the joiner: one glyph, not a hand and a sign.
         QStringLiteral("🙋\u200d♂️"), QStringLiteral("🙋")},
        {QStringLiteral("need_sleep"), QStringLiteral("Ich suche einen Pennplatz"),
         QStringLiteral("Ort für Pennplatz-Anfragen (optional)"), AppIcons::hotel(), false,
         QStringLiteral("🛏️"), QStringLiteral("🛏️")},
        {QStringLiteral("need_couch"), QStringLiteral("Ich suche eine Saufcouch"),
         QStringLiteral("Ort für Saufcouch-Anfragen (optional)"), AppIcons::seat(), false,
         QStringLiteral("🛋️"), QStringLiteral("🛋️")},
        {QStringLiteral("local"), QStringLiteral("Ich wohne vor Ort"), QStringLiteral("Wohnort (optional)"),
         AppIcons::home(), false, QStringLiteral("🏠"), QStringLiteral("🏠")},
    };
    return modes;
}

const TransportMode *TransportMode::find(const QString &mode)
{
    // A linear search in which the first matching row wins; the table holds each mode once.
    for (const TransportMode &row : all()) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}

bool TransportMode::requiresStart(const QString &mode)
{
    const TransportMode *row = find(mode);
    // A mode outside the table counts as requiring a start, so "bike" gives true while "local"
    // gives false.
    return !row || row->startRequired;
}

QString TransportMode::listEmojiOf(const std::optional<QString> &mode)
{
    // With no mode the search is skipped, and the same fallback as for an unknown mode is used.
    const TransportMode *row = mode ? find(*mode) : nullptr;
    return row ? row->listEmoji : QStringLiteral("➡️");
}

QString TransportMode::mapEmojiOf(const std::optional<QString> &mode)
{
    const TransportMode *row = mode ? find(*mode) : nullptr;
    return row ? row->mapEmoji : QStringLiteral("📍");
}
