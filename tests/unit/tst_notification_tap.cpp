/*
 * Checks how NotificationService::handleTap turns a payload string into exactly one onTap signal
 * carrying a map. A payload that begins with the exact prefix "chat:" becomes a chat action whose
 * chatId is everything after that prefix. Any other payload is passed on unchanged as the action
 * name.
 */
#include "services/notification_service.h"

#include <QSignalSpy>
#include <QTest>

// A notification's payload becomes one tap on the stream the root view listens to.
class TestNotificationTap : public QObject
{
    Q_OBJECT

private slots:
    void payloadBecomesATap_data();
    void payloadBecomesATap();
};

void TestNotificationTap::payloadBecomesATap_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QVariantMap>("tap");

    // Builds the map expected for a chat tap, with its id.
    const auto chat = [](const QString &chatId) {
        return QVariantMap{{QStringLiteral("action"), QStringLiteral("chat")},
                           {QStringLiteral("chatId"), chatId}};
    };
    // Builds the map expected for any other payload: the action alone.
    const auto action = [](const QString &name) { return QVariantMap{{QStringLiteral("action"), name}}; };

    QTest::newRow("chat") << "chat:chat-oi" << chat(QStringLiteral("chat-oi"));
    // Only the first colon splits the payload, so the id keeps any colons that follow it.
    QTest::newRow("chat id with a colon") << "chat:a:b" << chat(QStringLiteral("a:b"));
    // An empty id still gives a chat tap, with a null string as its id.
    QTest::newRow("chat without id") << "chat:" << chat(QString());
    QTest::newRow("drink map") << "beer_map" << action(QStringLiteral("beer_map"));
    QTest::newRow("streamer live") << "streamer_live" << action(QStringLiteral("streamer_live"));
    // The prefix is exact.
    QTest::newRow("other case") << "Chat:x" << action(QStringLiteral("Chat:x"));
    // Without the colon the prefix does not match, so "chat" becomes a plain action.
    QTest::newRow("chat without colon") << "chat" << action(QStringLiteral("chat"));
}

void TestNotificationTap::payloadBecomesATap()
{
    QFETCH(QString, payload);
    QFETCH(QVariantMap, tap);
    NotificationService service;
    QSignalSpy taps(&service, &NotificationService::onTap);
    service.handleTap(payload);
    QCOMPARE(taps.size(), 1);
    QCOMPARE(taps.first().first().toMap(), tap);
}

QTEST_GUILESS_MAIN(TestNotificationTap)
#include "tst_notification_tap.moc"
