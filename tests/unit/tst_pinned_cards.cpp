#include "screens/pinned_cards.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

ChatMessage card(const QString &id, const QString &type, const QJsonObject &body)
{
    ChatMessage message;
    message.id = id;
    message.chatId = QStringLiteral("chat-1");
    message.senderId = QStringLiteral("server");
    message.type = type;
    message.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return message;
}

ChatMessage ride(const QString &id, const QString &requestId, const QString &status)
{
    return card(id, MessageType::rideRequestCard, {{"requestId", requestId}, {"status", status}});
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    return ids;
}

} // namespace

// Which card messages of a conversation are pinned above its list.
class TestPinnedCards : public QObject
{
    Q_OBJECT

private slots:
    void pinsTheNewestWaitingCardOfEachRequest_data();
    void pinsTheNewestWaitingCardOfEachRequest();
    void keys_data();
    void keys();
};

void TestPinnedCards::pinsTheNewestWaitingCardOfEachRequest_data()
{
    using Messages = QList<ChatMessage>;
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QStringList>("pinned");

    ChatMessage text;
    text.id = QStringLiteral("t");
    ChatMessage notAnObject = ride(QStringLiteral("x"), QString(), QString());
    notAnObject.body = QStringLiteral("[\"pending\"]");

    QTest::newRow("two pending cards of one request pin the newer")
        << Messages{ride("r2", "q1", "pending"), text, ride("r1", "q1", "pending")} << QStringList{"r2"};
    QTest::newRow("a newer answered message unpins the older")
        << Messages{ride("r2", "q1", "accepted"), ride("r1", "q1", "pending")} << QStringList{};
    QTest::newRow("requests of their own stay apart, newest first")
        << Messages{ride("r2", "q2", " Pending "), ride("r1", "q1", "pending")} << QStringList{"r2", "r1"};
    QTest::newRow("cards without request stand for themselves")
        << Messages{ride("r2", "", "pending"), ride("r1", "", "pending")} << QStringList{"r2", "r1"};
    QTest::newRow("offers wait on seller or buyer")
        << Messages{card("o3", MessageType::ticketOfferCard,
                         {{"requestId", "a"}, {"status", "pending_seller"}}),
                    card("o2", MessageType::ticketOfferCard, {{"requestId", "b"}, {"status", "offered"}}),
                    card("o1", MessageType::ticketOfferCard, {{"requestId", "c"}, {"status", "pending"}})}
        << QStringList{"o3", "o2"};
    QTest::newRow("a review waits while pending")
        << Messages{card("v2", MessageType::ticketReviewCard, {{"promptId", "p2"}, {"status", "done"}}),
                    card("v1", MessageType::ticketReviewCard, {{"promptId", "p1"}, {"status", "pending"}})}
        << QStringList{"v1"};
    QTest::newRow("a body that is no object is never pinned") << Messages{notAnObject} << QStringList{};
}

void TestPinnedCards::pinsTheNewestWaitingCardOfEachRequest()
{
    QFETCH(QList<ChatMessage>, messages);
    QFETCH(QStringList, pinned);
    QCOMPARE(idsOf(PinnedCards::select(messages)), pinned);
}

void TestPinnedCards::keys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("key");

    const QString review = MessageType::ticketReviewCard;
    QTest::newRow("review by prompt, whatever its request")
        << review << QJsonObject{{"promptId", " p1 "}, {"requestId", "q1"}, {"reviewerUserId", "u1"}}
        << "ticket_review_card:p1";
    QTest::newRow("review by request and reviewer")
        << review << QJsonObject{{"requestId", "q1"}, {"reviewerUserId", "u1"}} << "ticket_review_card:q1:u1";
    QTest::newRow("review without reviewer")
        << review << QJsonObject{{"requestId", "q1"}} << "ticket_review_card:q1";
    QTest::newRow("offer by request")
        << MessageType::ticketOfferCard << QJsonObject{{"requestId", 42}} << "ticket_offer_card:42";
    QTest::newRow("ride without request")
        << MessageType::rideRequestCard << QJsonObject{{"requestId", "  "}} << "ride_request_card:m-9";
}

void TestPinnedCards::keys()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, body);
    QFETCH(QString, key);
    QCOMPARE(PinnedCards::key(card(QStringLiteral("m-9"), type, body)), key);
}

QTEST_GUILESS_MAIN(TestPinnedCards)
#include "tst_pinned_cards.moc"
