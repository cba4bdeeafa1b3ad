#include "models/card_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Qt's reader takes only an object or a list at the top, so a lone value is read inside a list.
bool isLoneJsonValue(const QString &body)
{
    QJsonParseError error;
    const QJsonDocument wrapped =
        QJsonDocument::fromJson(QByteArray("[") + body.toUtf8() + QByteArray("]"), &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

} // namespace

std::optional<QJsonObject> cardBodyObject(const QString &body, const QString &formatError, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    if (document.isObject())
        return document.object();
    if (error)
        *error = parseError.error == QJsonParseError::NoError || isLoneJsonValue(body)
                     ? formatError
                     : parseError.errorString();
    return std::nullopt;
}
