/*
 * Builds the two scanner purposes and drives the camera for one QR read. The constructor connects
 * the scanner's detected and failed signals and starts it, or records a camera problem when there
 * is no scanner or no camera. onDetect tests each report with the purpose's accepts function and,
 * on the first accepted text, stops the camera and emits closeRequested. onFailed and toggleTorch
 * change the camera state and emit cameraChanged. The destructor turns the torch off, stops the
 * camera and detaches the preview sink.
 */
#include "widgets/qr_scanner.h"

#include "platform/qr_code_scanner.h"
#include "utils/qr_code_prefixes.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

bool isUuid(const QString &text)
{
    // Static, so the pattern is compiled once; anchored at both ends and case-insensitive, so only
    // a whole 8-4-4-4-12 hex id matches, in any letter case.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(text).hasMatch();
}

} // namespace

QrScannerPurpose QrScannerPurpose::home()
{
    return {.title = QStringLiteral("QR scannen"),
            .hint = QStringLiteral("Richte die Kamera auf einen Freundes-, Gathering- oder Desktop-QR-Code"),
            .accepts = [](const QString &text) {
                // The prefixed codes are tested first; any other text must be a bare id.
                return text.startsWith(QrCodePrefixes::login) || text.startsWith(QrCodePrefixes::gathering) ||
                       isUuid(text);
            }};
}

QrScannerPurpose QrScannerPurpose::friends()
{
    return {.title = QStringLiteral("Freund scannen"),
            .hint = QStringLiteral("Richte die Kamera auf den QR-Code deines Freundes"),
            .accepts = isUuid};
}

QrScannerState::QrScannerState(QrScannerPurpose purpose, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_purpose(std::move(purpose)), m_deps(std::move(dependencies))
{
    // Without a camera no signal is connected, so onDetect never runs from the scanner and the
    // page only shows the problem.
    if (!m_deps.scanner || !m_deps.scanner->hasCamera()) {
        qDebug() << "[QrScanner] no camera";
        m_cameraProblem = QStringLiteral("Keine Kamera gefunden");
        return;
    }
    connect(m_deps.scanner, &QrCodeScanner::detected, this, &QrScannerState::onDetect);
    connect(m_deps.scanner, &QrCodeScanner::failed, this, &QrScannerState::onFailed);
    m_deps.scanner->start();
}

QrScannerState::~QrScannerState()
{
    if (!m_deps.scanner)
        return;
    m_deps.scanner->setTorch(false);
    m_deps.scanner->stop();
    m_deps.scanner->setPreviewSink(nullptr);
}

bool QrScannerState::torchAvailable() const
{
    return m_deps.scanner && m_cameraProblem.isEmpty() && m_deps.scanner->hasTorch();
}

void QrScannerState::onDetect(const QStringList &texts)
{
    // After an accepted text, later reports are ignored, so onDetect emits closeRequested at most
    // once.
    if (m_accepted || texts.isEmpty() || texts.first().isEmpty())
        return;
    // Only the first text counts, and it is trimmed before the test, so whitespace around a valid
    // code does not refuse it.
    const QString text = texts.first().trimmed();
    if (!m_purpose.accepts(text)) {
        if (m_deps.showError)
            m_deps.showError(QStringLiteral("Ungültiger QR-Code"));
        return;
    }
    m_accepted = true;
    // The camera is stopped before emitting; m_accepted already blocks any report that still
    // arrives.
    m_deps.scanner->stop();
    emit closeRequested(text);
}

void QrScannerState::setPreviewSink(QObject *sink)
{
    if (m_deps.scanner)
        m_deps.scanner->setPreviewSink(sink);
}

void QrScannerState::toggleTorch()
{
    if (!torchAvailable())
        return;
    m_torchOn = !m_torchOn;
    m_deps.scanner->setTorch(m_torchOn);
    emit cameraChanged();
}

void QrScannerState::onFailed(const QString &error)
{
    qDebug().noquote() << "[QrScanner] camera failed:" << error;
    // torchAvailable reads false from now on, which is why cameraChanged is emitted.
    m_cameraProblem = QStringLiteral("Kamera konnte nicht gestartet werden");
    emit cameraChanged();
}
