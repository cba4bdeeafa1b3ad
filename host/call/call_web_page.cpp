/*
 * Sets up the hidden call page. Media plays without a gesture, and only capture features are
 * granted, and only to the page's own origin. Only the main frame may load the page's address.
 * Console messages are logged with their query strings masked.
 */
#include "call_web_page.h"

#include <QDebug>
#include <QRegularExpression>
#include <QWebEngineSettings>

const QUrl CallWebPage::address(QStringLiteral("qrc:/call/call.html"));

CallWebPage::CallWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    // Remote voices play without a click in the page nobody sees.
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &CallWebPage::answerPermission);
}

void CallWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                           int lineNumber, const QString &sourceId)
{
    Q_UNUSED(lineNumber);
    Q_UNUSED(sourceId);
    // Info-level messages are dropped; warnings and errors are logged.
    if (level == InfoMessageLevel)
        return;
    static const QRegularExpression query(QStringLiteral("\\?[^\\s'\"]*"));
    QString text = message;
    text.replace(query, QStringLiteral("?…"));
    qDebug().noquote() << "[CallWebPage]" << text;
}

void CallWebPage::answerPermission(const QUrl &origin, Feature feature)
{
    const bool capture =
        feature == MediaAudioCapture || feature == MediaVideoCapture || feature == MediaAudioVideoCapture;
    const bool ours = origin.scheme() == address.scheme() && origin.host() == address.host() &&
                      origin.port() == address.port();
    // Every other feature is denied, and so is capture from any other origin.
    setFeaturePermission(origin, feature, capture && ours ? PermissionGrantedByUser : PermissionDeniedByUser);
}

bool CallWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    // Only the page's own load; a link, a script or a frame cannot take the room's devices elsewhere.
    const bool ours = isMainFrame && url.adjusted(QUrl::RemoveFragment) == address;
    // Fragments are ignored, so "call.html#x" still counts as the address; only the scheme of a
    // refused URL is logged.
    if (!ours)
        qDebug().noquote() << "[CallWebPage] navigation refused:" << url.scheme();
    return ours;
}
