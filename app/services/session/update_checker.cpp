/*
 * Builds the forced-update dialog from its QML file, hands it an UpdateDialogState holding the
 * network, folder and URL-opener services, and opens it over the window of the given item. The
 * dialog owns the state and deletes itself when closed.
 */
#include "services/session/update_checker.h"

#include "app/app_context.h"
#include "platform/app_folders.h"
#include "platform/url_opener.h"
#include "widgets/update_dialog.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

void UpdateChecker::showForced(QQuickItem *context, UpdateInfo info)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    // An item outside any QML engine or not yet in a window gives the dialog nowhere to show, so
    // the call only logs.
    if (!engine || !context->window()) {
        qWarning() << "[UpdateChecker] no window to show the update dialog in";
        return;
    }
    PlatformRegistry &registry = AppContext::registry();
    auto *state = new UpdateDialogState(std::move(info), {.network = AppContext::network(),
                                                          .folders = registry.lookup<AppFolders>().service,
                                                          .opener = registry.lookup<UrlOpener>().service});
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Lumtra/widgets/UpdateDialog.qml")));
    QObject *dialog = component.createWithInitialProperties(
        {{QStringLiteral("state"), QVariant::fromValue(state)},
         {QStringLiteral("parent"), QVariant::fromValue(context->window()->contentItem())}});
    if (!dialog) {
        qWarning().noquote() << "[UpdateChecker]" << component.errorString();
        // Until a dialog exists nothing owns the state, so it is freed here.
        delete state;
        return;
    }
    state->setParent(dialog);
    // C++ ownership keeps the engine from collecting the dialog; its closed signal schedules
    // deleteLater, which also frees the state parented to it.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
}
