/*
 * Builds an HS256 JSON web token by hand. A fixed header and a payload carrying the identity, the
 * display name and a grant to join the room are each base64url-encoded. An HMAC-SHA256 of
 * "header.payload" under the shared test key is then appended as the third segment.
 */
#include "room_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace {

const QByteArray testKey = QByteArrayLiteral("lumtra-call-test-key");

QByteArray base64url(const QByteArray &data)
{
    // The padding is dropped because JWT segments carry no trailing '=' characters.
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QString doubleRoomToken(const QString &identity, const QString &name, const QString &room)
{
    // Compact JSON with the keys in the order the double writes them (alphabetical).
    const QByteArray header =
        base64url(QJsonDocument(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")},
                                            {QStringLiteral("typ"), QStringLiteral("JWT")}})
                      .toJson(QJsonDocument::Compact));
    const QJsonObject video{{QStringLiteral("room"), room}, {QStringLiteral("roomJoin"), true}};
    const QByteArray payload =
        base64url(QJsonDocument(QJsonObject{{QStringLiteral("iss"), QStringLiteral("lumtra-test")},
                                            {QStringLiteral("name"), name},
                                            {QStringLiteral("sub"), identity},
                                            {QStringLiteral("video"), video}})
                      .toJson(QJsonDocument::Compact));
    // The signature covers exactly the encoded header and payload joined by a dot. The returned
    // token is that same text, then a dot and the encoded signature.
    const QByteArray signedPart = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signedPart, testKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + base64url(signature));
}
