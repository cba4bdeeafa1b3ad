/*
 * Keeps Base64 preview texts in a size-bounded cache keyed by the hex SHA-1 of the text, behind a
 * mutex, so sourceFor and the provider's text lookups share one store.
 */
#include "widgets/bubble/message_previews.h"

#include <QCryptographicHash>
#include <QMutexLocker>

namespace {

// The cache's total cost in bytes of text; past it QCache evicts entries, so text() can come back
// empty for a key handed out earlier.
constexpr qsizetype maxStoredText = 8 * 1024 * 1024;

} // namespace

MessagePreviews::MessagePreviews() : m_texts(maxStoredText) {}

QString MessagePreviews::sourceFor(const QString &base64)
{
    if (base64.isEmpty() || base64.size() > maxTextSize)
        return QString();
    const QByteArray text = base64.toLatin1();
    const QString key = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_texts.contains(key))
            m_texts.insert(key, new QByteArray(text), text.size());
    }
    return QStringLiteral("image://") + QLatin1StringView(providerId) + QLatin1Char('/') + key;
}

QByteArray MessagePreviews::text(const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    const QByteArray *stored = m_texts.object(key);
    return stored ? *stored : QByteArray();
}
