/*
 * Confirms a desktop's sign-in code from the phone. Scanner reports arrive in onDetect, which
 * accepts the first text if it carries the login prefix and a code, stops the camera and starts
 * confirm. confirm asks the user, then confirms the code with the server and opens a result dialog
 * whose button pops the page. m_processing blocks further reports from acceptance until the user
 * declines or the page closes.
 */
#include "screens/sign_in/qr_scan_login_screen.h"

#include "api/qr_login_api.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "platform/platform_registry.h"
#include "platform/qr_code_scanner.h"
#include "utils/qr_code_prefixes.h"

#include <QDebug>

ConfirmDialog QrScanLoginScreenState::signInQuestion()
{
    return {.title = QStringLiteral("Desktop-Anmeldung"),
            .text = QStringLiteral("Diesen Computer in deinem Konto anmelden?"),
            .cancelLabel = QStringLiteral("Abbrechen"),
            .confirmLabel = QStringLiteral("Anmelden")};
}

QrScanLoginScreenState::QrScanLoginScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Without a scanner, only a log line is written; no signal is connected and no camera starts.
    if (!m_deps.scanner) {
        qDebug().noquote() << "[QrScanLogin]"
                           << PlatformRegistry::missingServiceError(
                                  QString::fromLatin1(QrCodeScanner::serviceName));
        return;
    }
    connect(m_deps.scanner, &QrCodeScanner::detected, this, &QrScanLoginScreenState::onDetect);
    startCamera();
}

QrScanLoginScreenState::~QrScanLoginScreenState()
{
    // Stops the camera even when the page is closed mid-flow.
    stopCamera();
}

QString QrScanLoginScreenState::resultButton() const
{
    return m_resultSuccess ? QStringLiteral("Fertig") : QStringLiteral("Schließen");
}

void QrScanLoginScreenState::startCamera()
{
    if (m_deps.scanner)
        m_deps.scanner->start();
}

void QrScanLoginScreenState::stopCamera()
{
    if (m_deps.scanner)
        m_deps.scanner->stop();
}

void QrScanLoginScreenState::onDetect(const QStringList &texts)
{
    // Only the first code in view counts; other texts in the same report are ignored.
    if (m_processing || texts.isEmpty())
        return;
    const QString prefix(QrCodePrefixes::login);
    const QString &text = texts.first();
    if (!text.startsWith(prefix))
        return;
    // For example, the prefix followed by " abc " yields "abc"; a prefix with nothing after it is
    // ignored.
    const QString code = text.mid(prefix.size()).trimmed();
    if (code.isEmpty())
        return;
    m_processing = true;
    stopCamera();
    emit changed();
    confirm(code);
}

QCoro::Task<> QrScanLoginScreenState::confirm(QString code)
{
    QPointer<QrScanLoginScreenState> self(this);
    ConfirmDialog dialog = signInQuestion();
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
    if (!self)
        co_return;
    if (!confirmed) {
        // Declining clears the flag and restarts the camera, so the next scan is accepted again.
        m_processing = false;
        emit changed();
        startCamera();
        co_return;
    }
    const ApiResult<QString> outcome = co_await m_deps.api.confirm(code);
    if (!self)
        co_return;
    // The processing flag stays: the result dialog closes the page.
    m_resultSuccess = outcome.ok();
    // The success text or the error text fills the same field; resultSuccess tells the view which
    // one it is.
    m_resultText = outcome.ok() ? outcome.value() : outcome.error();
    m_resultOpen = true;
    emit changed();
}

void QrScanLoginScreenState::closeResult()
{
    // A second press, after the dialog has closed, does not pop another page.
    if (!m_resultOpen)
        return;
    m_resultOpen = false;
    emit changed();
    m_deps.router.pop();
}

void QrScanLoginScreenState::close()
{
    m_deps.router.pop();
}

void QrScanLoginScreenState::setPreviewSink(QObject *sink)
{
    if (m_deps.scanner)
        m_deps.scanner->setPreviewSink(sink);
}
