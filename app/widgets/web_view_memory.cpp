#include "web_view_memory.h"

#include <QDebug>

#include <malloc.h>

namespace {

// The engine ends the page's work on its own threads after the view is gone.
constexpr std::chrono::milliseconds teardown{2000};

} // namespace

WebViewMemory &WebViewMemory::instance()
{
    static WebViewMemory memory;
    return memory;
}

WebViewMemory *WebViewMemory::create(QQmlEngine *, QJSEngine *)
{
    WebViewMemory *memory = &instance();
    QQmlEngine::setObjectOwnership(memory, QQmlEngine::CppOwnership);
    return memory;
}

WebViewMemory::WebViewMemory(QObject *parent) : QObject(parent)
{
    m_release.setSingleShot(true);
    m_release.setInterval(teardown);
    connect(&m_release, &QTimer::timeout, this, [] {
        malloc_trim(0);
        qDebug() << "[WebViewMemory] freed heap given back";
    });
}

void WebViewMemory::viewClosed()
{
    m_release.start();
}
