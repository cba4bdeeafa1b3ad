/*
 * Starts the program: it prepares the web engine, builds the application and sets its identity and
 * Qt's German texts, then lets only one copy run. A later start hands its arguments to the running
 * copy and exits with 0 once they are delivered or 1 when no answer comes. When the claim passes
 * to it instead, it goes on as the running copy. The window and services are then built, each
 * handover raises the window and feeds its arguments to the link service, and the library starts
 * before the event loop runs.
 */
#include "app/app_entry.h"
#include "main_window.h"
#include "qt_translations.h"
#include "services/app_links_service.h"
#include "services/host_services.h"
#include "services/single_instance.h"
#include "web_engine_setup.h"

#include <QCoroTask>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Runs before the QGuiApplication below is constructed, so it must stay first.
    prepareWebEngine();

    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("vardel"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("de.vardel.lumtra"));
    QGuiApplication::setApplicationName(QStringLiteral("lumtra"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMTRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("de.vardel.lumtra"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    installQtGermanTexts(application);

    // The claim is tied to the configuration folder, so two starts with the same folder meet here.
    SingleInstance instance(HostServices::configFolder());
    if (instance.claim() == SingleInstance::Claim::Taken) {
        // Blocks here until the handover settles, passing the arguments without the program's
        // name.
        switch (QCoro::waitFor(instance.handOver(QCoreApplication::arguments().mid(1)))) {
        case SingleInstance::HandOver::Delivered:
            return 0;
        case SingleInstance::HandOver::Unanswered:
            return 1;
        case SingleInstance::HandOver::Claimed:
            // The running copy quit meanwhile: this one starts in its place.
            break;
        }
    }

    MainWindow window;
    QObject::connect(&instance, &SingleInstance::handedOver, &window, &MainWindow::bringToFront);
    // The first argument of this start that is not an option becomes the link taken at start.
    HostServices services(&window, AppLinksService::linkFromArguments(QGuiApplication::arguments().mid(1)));
    QObject::connect(&instance, &SingleInstance::handedOver, &services.appLinks(),
                     &AppLinksService::receiveArguments);
    // Hands the window and the service registry to the library, which fills the window, before the
    // event loop starts.
    lumtraStartApp(&window, &services.registry());
    return QGuiApplication::exec();
}
