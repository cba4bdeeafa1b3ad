#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// The members of a JSON object in the order they are written; QJsonObject sorts its keys.
using OrderedJsonMembers = QList<QPair<QString, QJsonValue>>;

// Compact JSON text of one object whose keys keep the given order.
QByteArray orderedJsonObject(const OrderedJsonMembers &members);
