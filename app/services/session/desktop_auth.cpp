/*
 * Holds the signed-in flag: load derives it from whether a non-empty token is stored, and
 * setLoggedIn sets it; load always emits changed, setLoggedIn only on a real change.
 */
#include "services/session/desktop_auth.h"

#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <QDebug>

DesktopAuth::DesktopAuth(QPointer<Preferences> preferences, QObject *parent)
    : QObject(parent), m_preferences(std::move(preferences))
{}

QCoro::Task<bool> DesktopAuth::load()
{
    // Loading the preferences is awaited; the object may be gone when it resumes.
    QPointer<DesktopAuth> self(this);
    if (!m_preferences) {
        qWarning().noquote() << "[DesktopAuth]"
                             << PlatformRegistry::missingServiceError(
                                    QString::fromLatin1(Preferences::serviceName));
        co_return false;
    }
    co_await m_preferences->load();
    // Both this object and the store may have been destroyed during the await.
    if (!self || !m_preferences)
        co_return false;
    const std::optional<QString> token = m_preferences->getString(SessionKeys::token);
    // An absent key and an empty token both mean signed out.
    m_loggedIn = token && !token->isEmpty();
    // Emitted even when the flag kept its value, so listeners re-check once loading is done.
    emit changed();
    co_return true;
}

void DesktopAuth::setLoggedIn(bool value)
{
    qDebug().nospace() << "[DesktopAuth] setLoggedIn(" << value << "), was=" << m_loggedIn;
    if (value == m_loggedIn)
        return;
    m_loggedIn = value;
    emit changed();
    qDebug() << "[DesktopAuth] notified listeners";
}
