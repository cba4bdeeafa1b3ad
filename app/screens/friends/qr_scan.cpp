/*
 * Pushes a scanner page with its state onto the router and awaits the result it is popped with. A
 * null result means none; any other result is returned as a string. Scanner errors reach the snack
 * bar host through a guarded pointer.
 */
#include "screens/friends/qr_scan.h"

#include "navigation/route_page.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"

#include <QUrl>

QCoro::Task<std::optional<QString>> scanQrCode(Router &router, SnackBarHost &snackBars,
                                               QPointer<QrCodeScanner> scanner, QrScannerPurpose purpose)
{
    // The error callback skips showing anything once the snack bar host is destroyed.
    QPointer<SnackBarHost> messages(&snackBars);
    auto *page = new QrScannerState(
        std::move(purpose), {.scanner = std::move(scanner), .showError = [messages](const QString &text) {
                                 if (messages)
                                     messages->show(text, SnackBarHost::Kind::Error);
                             }});
    QPointer<Router> pages(&router);
    // The connection uses the router as its context, so it is dropped if the router is destroyed.
    QObject::connect(page, &QrScannerState::closeRequested, &router, [pages, page](const QVariant &result) {
        // Another page may lie above the scanner by now: close only the scanner.
        if (pages && pages->currentPage() && pages->currentPage()->state() == page)
            pages->pop(result);
    });
    const QUrl view(QStringLiteral("qrc:/Lumtra/widgets/QrScannerPage.qml"));
    const QVariant result = co_await router.pushPage(view, page);
    // A page popped without a result, such as by going back, yields none.
    if (result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}
