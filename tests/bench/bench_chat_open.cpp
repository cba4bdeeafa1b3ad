// Measures opening a conversation whose cache holds 10,000 messages: from the page's construction
// until it shows the newest 50 and is no longer loading. Signed out, so the server's part of the
// load asks nothing. A frame is 16 ms. Run by hand: bin/bench_chat_open

#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "screens/chat_screen.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>

#include <memory>

namespace {

const QString benchChat = QStringLiteral("chat-kalle");
constexpr int cachedCount = 10'000;

QList<ChatMessage> manyMessages()
{
    QList<ChatMessage> messages;
    messages.reserve(cachedCount);
    for (int n = 0; n < cachedCount; ++n) {
        ChatMessage message;
        message.id = QStringLiteral("m-%1").arg(n, 5, 10, QLatin1Char('0'));
        message.chatId = benchChat;
        message.senderId = n % 3 == 0 ? ChatRestFixture::aliceId : ChatRestFixture::kalleId;
        message.senderName = n % 3 == 0 ? QStringLiteral("Alice") : QStringLiteral("Kalle");
        message.type = MessageType::text;
        message.body = QStringLiteral("Nachricht Nummer %1 mit etwas Text").arg(n);
        message.createdAt = UtcTime::fromMSecsSinceEpoch(1'924'992'000'000 + qint64(n) * 60'000);
        message.createdAtFromServer = true;
        messages.append(message);
    }
    return messages;
}

} // namespace

class BenchChatOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(manyMessages())));
    }

    void cleanupTestCase() { m_services.reset(); }

    void openWithTenThousandCached()
    {
        int rows = 0;
        bool loading = true;
        QBENCHMARK
        {
            ChatScreenState page({.chatId = benchChat, .chatType = QStringLiteral("direct")},
                                 m_services->dependencies());
            if (page.loading()) {
                QEventLoop shown;
                connect(&page, &ChatScreenState::loadingChanged, &shown, &QEventLoop::quit);
                shown.exec();
            }
            rows = page.rows()->rowCount();
            loading = page.loading();
        }
        QCOMPARE(rows, 50);
        QVERIFY(!loading);
    }

private:
    ChatRestFixture m_rest;
    std::unique_ptr<ChatScreenFixture> m_services;
};

QTEST_GUILESS_MAIN(BenchChatOpen)
#include "bench_chat_open.moc"
