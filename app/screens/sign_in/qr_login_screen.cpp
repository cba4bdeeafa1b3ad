/*
 * Shows a short-lived sign-in code and waits for a phone to confirm it. initSession requests a
 * code and shows it with an expiry bar; a poll timer asks the server about it, and a single-shot
 * expiry timer and the bar's renewal both request a fresh code. m_generation drops answers to
 * superseded requests. A valid confirmation starts a one-time hand-off that stops all timers,
 * takes over the session and navigates.
 */
#include "screens/sign_in/qr_login_screen.h"

#include "api/qr_login_api.h"
#include "navigation/app_locations.h"
#include "navigation/in_app_location.h"
#include "navigation/router.h"
#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "services/session/device_id.h"
#include "services/session/local_session.h"
#include "utils/qr_code_prefixes.h"

#include <QDebug>

QrLoginScreenState::QrLoginScreenState(Dependencies dependencies, std::optional<QString> next,
                                       QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_next(std::move(next))
{
    // Each tick polls whatever code is current; while no code is shown, ticks do nothing.
    m_pollTimer.setInterval(m_deps.timing.pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_code)
            poll(*m_code);
    });
    // Fires once per code, after its lifetime, to fetch the next one.
    m_expiryTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, [this] { initSession(); });
    initSession();
}

QrLoginScreenState::~QrLoginScreenState() = default;

QString QrLoginScreenState::qrText() const
{
    // Empty while no code is held; otherwise the login prefix followed by the code.
    return m_code ? QrCodePrefixes::login + *m_code : QString();
}

QString QrLoginScreenState::subtitle() const
{
    return m_scanning ? QStringLiteral("Telefon erkannt – bitte in der App bestätigen …")
                      : QStringLiteral("Scanne diesen QR-Code mit der Lumtra-App auf deinem Telefon.");
}

void QrLoginScreenState::stopTimers()
{
    m_pollTimer.stop();
    m_expiryTimer.stop();
}

void QrLoginScreenState::dropBar()
{
    if (!m_bar)
        return;
    m_bar->stop();
    // The bar may be the caller (its renewal); it goes once that call has returned.
    m_bar->deleteLater();
    m_bar = nullptr;
}

QCoro::Task<> QrLoginScreenState::initSession()
{
    // Once the hand-off has begun, neither retries nor timers fetch new codes.
    if (m_handOffStarted)
        co_return;
    // The value is compared again after the await. For example, two quick retries give generations
    // 1 and 2; the answer to 1 then arrives with m_generation at 2 and is dropped.
    const quint64 generation = ++m_generation;
    // Stopping the timers and the bar first means only one of the expiry timer and the bar's
    // renewal triggers a fetch; whichever fires first silences the other.
    stopTimers();
    dropBar();
    m_loading = true;
    m_error.clear();
    m_code.reset();
    m_scanning = false;
    emit changed();

    Preferences *preferences = m_deps.session.preferences();
    // Without preferences there is no device id, so no request is made and the page shows the
    // error.
    if (!preferences) {
        m_loading = false;
        m_error = QStringLiteral("Verbindung fehlgeschlagen: ") +
                  PlatformRegistry::missingServiceError(QString::fromLatin1(Preferences::serviceName));
        emit changed();
        co_return;
    }
    const QString deviceId = DeviceId::obtain(*preferences);
    QPointer<QrLoginScreenState> self(this);
    const ApiResult<QrLoginApi::Code> answer = co_await m_deps.api.requestCode(deviceId);
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (!answer.ok()) {
        m_error = QStringLiteral("Verbindung fehlgeschlagen: ") + answer.error();
        qDebug().noquote() << "[QrLogin] code request failed:" << answer.error();
        emit changed();
        co_return;
    }
    m_code = answer.value().text;
    m_lifetime = answer.value().lifetimeSeconds;
    m_bar = new QrExpiryBarState(
        m_lifetime, m_deps.timing.second, [this] { initSession(); }, this);
    startPolling();
    // With the default timing and a 300 s lifetime, this fires after 300000 ms, in step with the
    // bar reaching zero.
    m_expiryTimer.start(m_deps.timing.second * m_lifetime);
    qDebug().noquote() << "[QrLogin] new code shown, valid for" << m_lifetime << "s";
    emit changed();
}

void QrLoginScreenState::startPolling()
{
    // Restarting keeps a single poll timer; it polls the code on screen.
    m_pollTimer.start();
}

QCoro::Task<> QrLoginScreenState::poll(QString code)
{
    QPointer<QrLoginScreenState> self(this);
    // An absent answer is ignored; the next tick polls again.
    const std::optional<QrPollAnswer> answer = co_await m_deps.api.poll(code);
    if (!self || !answer || m_handOffStarted)
        co_return;
    // Answers can belong to a code that has been replaced since the poll began.
    const bool shown = m_code == code;
    if (answer->status == QLatin1StringView("confirmed")) {
        if (answer->isValidConfirmation()) {
            // The phone did confirm, even when a newer code is on screen by now.
            handleConfirmed(*answer);
        } else if (shown) {
            qDebug() << "[QrLogin] confirmation without a session, code dropped";
            // Polling stops for the shown code; it is replaced only when the expiry timer or the
            // bar renews it.
            m_pollTimer.stop();
        }
        co_return;
    }
    if (!shown)
        co_return;
    if (answer->status == QLatin1StringView("scanning")) {
        // Emits only on the first scanning answer, not on every poll.
        if (!m_scanning) {
            m_scanning = true;
            emit changed();
        }
    } else if (answer->status == QLatin1StringView("expired")) {
        m_pollTimer.stop();
        // initSession stops the poll timer itself; stopping it here first keeps any poll from
        // starting before the new request.
        initSession();
    }
}

QCoro::Task<> QrLoginScreenState::handleConfirmed(QrPollAnswer answer)
{
    if (m_handOffStarted)
        co_return;
    m_handOffStarted = true;
    // Raising the generation makes any code request still in flight drop its answer.
    ++m_generation;
    stopTimers();
    // The bar is stopped but kept, so it neither counts on nor asks for a new code.
    if (m_bar)
        m_bar->stop();
    qDebug() << "[QrLogin] code confirmed, taking over the session";

    // The hand-off finishes even when the page closes meanwhile; only the navigation needs it.
    QPointer<QrLoginScreenState> self(this);
    co_await m_deps.session.beginQrSession(answer);
    if (!self)
        co_return;
    const QString target = inAppLocation(m_next);
    qDebug().noquote() << "[QrLogin] signed in, opening"
                       << (answer.needsPseudonym ? QString(AppLocations::choosePseudonym) : target);
    if (answer.needsPseudonym)
        m_deps.router.go(AppLocations::choosePseudonym, target);
    else
        m_deps.router.go(target);
}
