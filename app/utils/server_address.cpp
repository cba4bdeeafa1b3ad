/*
 * Rewrites built-in server addresses onto a test origin taken from the environment. testServer
 * reads and checks the variable once; builtInServerAddress returns the address unchanged when no
 * origin is set, otherwise movedOntoServer swaps in the origin's scheme, host and port while the
 * path stays.
 */
#include "utils/server_address.h"

#include <QDebug>

namespace {

// Read once: every part of the program must reach the same server for the whole run.
const QUrl &testServer()
{
    static const QUrl server = [] {
        const QString value = qEnvironmentVariable("LUMTRA_TEST_SERVER_URL");
        // An unset or empty variable gives an empty URL, which leaves every address unchanged.
        if (value.isEmpty())
            return QUrl();
        QUrl url(value);
        const bool http =
            url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https");
        // Only an http or https URL with a host is taken; anything else is warned about on the
        // first read and ignored.
        if (!url.isValid() || !http || url.host().isEmpty()) {
            qWarning().noquote() << "[ServerAddress] LUMTRA_TEST_SERVER_URL is no http(s) origin, ignored:"
                                 << value;
            return QUrl();
        }
        qDebug().noquote() << "[ServerAddress] every server address moved onto" << url.toString();
        return url;
    }();
    return server;
}

} // namespace

QString movedOntoServer(const QString &address, const QUrl &server)
{
    QUrl moved(address);
    const bool secure = server.scheme() == QLatin1StringView("https");
    if (moved.scheme() == QLatin1StringView("ws") || moved.scheme() == QLatin1StringView("wss"))
        moved.setScheme(secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    else
        moved.setScheme(server.scheme());
    moved.setHost(server.host());
    // The origin's port is copied even when it has none (-1), which then drops any built-in port.
    moved.setPort(server.port());
    return moved.toString();
}

QString builtInServerAddress(const char *address)
{
    const QString builtIn = QString::fromUtf8(address);
    const QUrl &server = testServer();
    return server.isEmpty() ? builtIn : movedOntoServer(builtIn, server);
}
