// Measures our Socket.IO client against a server that echoes "bench:echo": the rate of a burst
// of events answered in full, then the median round trip of one event at a time.
// Usage: bench_socket_io <server url> <token> <burst count> <round trips>
// Prints one JSON line: {"rate": events per second, "medianRttUs": microseconds}.

#include "services/chat/socket_io/socket_io_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Replies under any other event name are ignored by the handler below.
const QString echoEvent = QStringLiteral("bench:echo");

// The server answers with the same event name. Field "i" carries the running count, so each
// message differs.
QJsonArray payload(int index)
{
    return {QJsonObject{{QStringLiteral("i"), index},
                        {QStringLiteral("chatId"), QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f")},
                        {QStringLiteral("body"),
                         QStringLiteral("Moin! Heute Abend Konzert im Keller, wer kommt mit? 🤘")}}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly four arguments after the program name are needed; otherwise the benchmark exits with
    // 2.
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_socket_io <server url> <token> <burst count> <round trips>\n");
        return 2;
    }
    const int burst = args.at(3).toInt();
    const int roundTrips = args.at(4).toInt();

    SocketIoClient client(
        {.serverUrl = QUrl(args.at(1)), .auth = QJsonObject{{QStringLiteral("token"), args.at(2)}}});
    QElapsedTimer clock;
    int received = 0;
    double rate = 0;
    QList<qint64> rtts;
    qint64 sentAt = 0;

    // The clock starts at connection, and the whole burst is sent without waiting for any echo.
    QObject::connect(&client, &SocketIoClient::connected, &app, [&] {
        clock.start();
        for (int i = 0; i < burst; ++i)
            client.emitEvent(echoEvent, payload(i));
    });
    QObject::connect(
        &client, &SocketIoClient::eventReceived, &app, [&](const QString &event, const QJsonArray &) {
            if (event != echoEvent)
                return;
            ++received;
            // The first burst − 1 echoes are only counted. The burst-th echo sets the rate, for
            // example 1,000 echoes in 0.5 s gives 2,000 events per second, and then falls through
            // to send the first single event. Each later echo closes one round trip and sends the
            // next event.
            if (received < burst)
                return;
            if (received == burst) {
                rate = burst * 1e9 / double(clock.nsecsElapsed());
            } else {
                // The round trip is measured from the send time recorded at the last send, in
                // microseconds.
                rtts.append((clock.nsecsElapsed() - sentAt) / 1000);
                if (rtts.size() == roundTrips) {
                    // After sorting, the middle element is taken; with an even count it is the
                    // upper of the two middle values.
                    std::sort(rtts.begin(), rtts.end());
                    const QJsonObject result{
                        {QStringLiteral("rate"), rate},
                        {QStringLiteral("medianRttUs"), double(rtts.at(rtts.size() / 2))}};
                    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
                    client.dispose();
                    app.quit();
                    return;
                }
            }
            sentAt = clock.nsecsElapsed();
            client.emitEvent(echoEvent, payload(received));
        });
    QObject::connect(&client, &SocketIoClient::connectError, &app, [&](const QString &message) {
        std::fprintf(stderr, "connect error: %s\n", qPrintable(message));
        app.exit(1);
    });
    // The timeout exits with 1 and reports how many echoes arrived.
    QTimer::singleShot(std::chrono::minutes(2), &app, [&] {
        std::fprintf(stderr, "timed out after %d echoes\n", received);
        app.exit(1);
    });
    client.open();
    return app.exec();
}
