#pragma once

#include <QList>
#include <QString>

#include <optional>

// One way of travelling to an event: what the wizard offers and how the start field reads.
struct TransportMode
{
    QString mode;
    QString choiceText;
    QString startLabel;
    // An AppIcons glyph.
    QString startIcon;
    bool startRequired = false;
    // Before the name in the attendee list.
    QString listEmoji;
    // On the attendee's marker on the travel map.
    QString mapEmoji;

    // Every mode, in the order the wizard offers them.
    static const QList<TransportMode> &all();
    // The mode's row; none for a value outside the table.
    static const TransportMode *find(const QString &mode);
    // A value outside the table requires a start text too.
    static bool requiresStart(const QString &mode);
    // The list emoji; "➡️" for a value outside the table or none.
    static QString listEmojiOf(const std::optional<QString> &mode);
    // The map emoji; "📍" for a value outside the table or none.
    static QString mapEmojiOf(const std::optional<QString> &mode);
};
