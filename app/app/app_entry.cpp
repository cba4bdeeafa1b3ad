#include "app/app_entry.h"

#include "app/app_context.h"

#include <QQmlEngine>
#include <QQuickView>

extern void qml_register_types_Lumtra();

void lumtraStartApp(QQuickView *window, PlatformRegistry *registry)
{
    AppContext::install(registry);
    qml_register_types_Lumtra();

    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->setSource(QUrl(QStringLiteral("qrc:/Lumtra/app/Main.qml")));
    window->show();
}
