#include "app/app_entry.h"
#include "main_window.h"
#include "services/host_services.h"

#include <QByteArrayList>
#include <QGuiApplication>
#include <QtWebEngineQuick>

namespace {
// Chromium refuses WebGL on software OpenGL (Mesa's llvmpipe) unless told to ignore its GPU
// blocklist, and the map page needs WebGL. The flags must be in place before the web engine loads.
void addChromiumFlags()
{
    const QByteArray name = QByteArrayLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArrayList flags = qgetenv(name).split(' ');
    flags.removeAll(QByteArray());
    const QByteArray ignoreBlocklist = QByteArrayLiteral("--ignore-gpu-blocklist");
    if (!flags.contains(ignoreBlocklist))
        flags.append(ignoreBlocklist);
    qputenv(name, flags.join(' '));
}
} // namespace

int main(int argc, char *argv[])
{
    addChromiumFlags();
    // Web views need their engine set up before the application object exists.
    QtWebEngineQuick::initialize();

    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("vardel"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("de.vardel.lumtra"));
    QGuiApplication::setApplicationName(QStringLiteral("lumtra"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMTRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("de.vardel.lumtra"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    HostServices services(&window);
    lumtraStartApp(&window, &services.registry());
    return QGuiApplication::exec();
}
