#pragma once

#include <QString>
#include <QUrl>

// A server address built into the program. A test run names the origin of its test double in the
// environment variable LUMTRA_TEST_SERVER_URL (read once, only when set); every built-in address
// then moves onto that origin, its path kept, so tests need no fixed port.
QString builtInServerAddress(const char *address);

// `address` with the scheme, host and port of `server`; a WebSocket address stays one (ws, wss).
QString movedOntoServer(const QString &address, const QUrl &server);
