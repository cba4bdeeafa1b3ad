/*
 * Builds the dependencies of a message bubble from the program's services. Error texts go to the
 * snack bar host as errors, forced updates go to the update dialog, and locations and galleries
 * are pushed through the router. The router is held by QPointer, so a router that is gone is
 * skipped. showGallery pushes the gallery's page and pops it on the gallery's close request.
 */
#include "app/bubble_services.h"

#include "app/update_checker.h"
#include "navigation/dialog_host.h"
#include "navigation/route_page.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"

namespace {

// Completes when the gallery's page leaves the stack; nothing waits for its result.
QCoro::Task<> showGallery(QPointer<Router> router, MediaGalleryState *gallery)
{
    // The router is the connection's context object, so the connection ends when the router is
    // destroyed.
    QObject::connect(gallery, &MediaGalleryState::closeRequested, router, [router, gallery] {
        // Another page may lie above the gallery by now: close only the gallery.
        if (router && router->currentPage() && router->currentPage()->state() == gallery)
            router->pop();
    });
    const QUrl view(QStringLiteral("qrc:/Lumtra/widgets/MediaGalleryPage.qml"));
    // The task ends when pushPage completes; its caller does not await it.
    co_await router->pushPage(view, gallery);
}

} // namespace

MessageBubbleState::Dependencies bubbleDependencies(BubbleServices services)
{
    QPointer<Router> router(&services.router);
    SnackBarHost *snackBars = &services.presenters.snackBars;
    DialogHost *dialogs = &services.presenters.dialogs;
    const QPointer<UrlOpener> urls = services.update.opener;
    const ChatDates dates = services.dates;
    return {
        .cards = &services.cards,
        .showError = [snackBars](const QString &text) { snackBars->show(text, SnackBarHost::Kind::Error); },
        .urls = urls,
        .showUpdate = [dialogs, update = services.update](
                          UpdateInfo info) { UpdateChecker::showForced(*dialogs, std::move(info), update); },
        .openLocation =
            [router](const QString &location) {
                if (router)
                    router->push(location);
            },
        .openGallery =
            [router](MediaGalleryState *gallery) {
                // With no router there is no page to take the gallery state, so it is deleted
                // here.
                if (router)
                    showGallery(router, gallery);
                else
                    delete gallery;
            },
        .videos = services.videos,
        .previews = &services.previews,
        .dayLabel = [dates](const QDateTime &moment) { return dates.dayLabel(moment); },
        .chatServerHost = services.chatServerHost,
    };
}
