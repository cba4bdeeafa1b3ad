/*
 * Lists the ticket transfer method keys and maps each key to its German display label.
 */
#include "utils/ticket_transfer.h"

const QStringList &ticketTransferMethods()
{
    // Built on the first call and returned by reference, so every caller shares one list.
    static const QStringList methods{QStringLiteral("on_site"), QStringLiteral("pickup_home"),
                                     QStringLiteral("post"), QStringLiteral("digital")};
    return methods;
}

QString ticketTransferLabel(const QString &method)
{
    if (method == QLatin1StringView("on_site"))
        return QStringLiteral("Vor Ort");
    if (method == QLatin1StringView("pickup_home"))
        return QStringLiteral("Abholung zu Hause");
    if (method == QLatin1StringView("post"))
        return QStringLiteral("Postversand");
    if (method == QLatin1StringView("digital"))
        return QStringLiteral("Digital");
    // Unknown keys are shown unchanged rather than hidden.
    return method;
}
