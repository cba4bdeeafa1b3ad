#pragma once

#include <QSet>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Lets the map page's requests through only when the page may make them, and logs every origin
// the page reaches for the first time.
class MapRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QSet<QString> m_seen;
};
