#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray compactValue(const QJsonValue &value)
{
    // A document holds only objects and arrays: write a one-element array and drop its brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QByteArray orderedJsonObject(const OrderedJsonMembers &members)
{
    QByteArrayList pairs;
    for (const auto &[key, value] : members)
        pairs.append(compactValue(key) + ':' + compactValue(value));
    return '{' + pairs.join(',') + '}';
}
