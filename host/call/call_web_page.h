#pragma once

#include <QWebEnginePage>

// The web page a call room runs in. Microphone and camera are granted to this page's own origin
// only (scheme, host and port), the page never navigates away from its address, and what the page
// writes to its console reaches the log without any address query, where the library's messages
// would carry the room token.
class CallWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    static const QUrl address;

    CallWebPage(QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;

private:
    void answerPermission(const QUrl &origin, Feature feature);
};
