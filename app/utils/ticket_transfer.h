#pragma once

#include <QString>
#include <QStringList>

// How tickets change hands: the four methods the server knows, in the offer sheet's order.
const QStringList &ticketTransferMethods();

// "on_site" gives "Vor Ort", and so on; any other value is shown as it is.
QString ticketTransferLabel(const QString &method);
