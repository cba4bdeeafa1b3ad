/*
 * Checks how pinned cards are picked from a conversation's messages and how the strip model shows
 * and answers them. card() builds messages with JSON bodies. PinnedCards::select picks the cards
 * to pin, and PinnedCardStripModel::setCards takes them along with the signed-in user's id. Each
 * row hands out a RequestCardState: its button presses go to the model's answer callback and its
 * tap goes to the open callback. Message lists are given newest first, and the expected pinned ids
 * keep that order. QAbstractItemModelTester watches the model's signals for the rules every item
 * model must keep.
 */
#include "record_ids.h"
#include "screens/chat/pinned_card_strip_model.h"
#include "screens/chat/pinned_cards.h"
#include "utils/signal_awaiter.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Every card shares one chat and one sender; only the id, type and body vary. The body is stored
// as compact JSON text, so select and key must parse it back from a string, which is how a test
// can feed in a body that is not an object.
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

// A ride request card keyed by its requestId; an empty requestId makes the key fall back to the
// message id, as the keys rows show.
ChatMessage ride(const QString &id, const QString &requestId, const QString &status)
{
    return card(id, MessageType::rideRequestCard, {{"requestId", requestId}, {"status", status}});
}

} // namespace

// Which card messages of a conversation are pinned above its list.
// Lets a test end a waiting answer. (QTimer::timeout cannot be awaited: its private tag
// argument arrives as a null reference.)
class AnswerGate : public QObject
{
    Q_OBJECT
signals:
    // Emitted by the test to let an awaiting answer coroutine resume and finish.
    void opened();
};

class TestPinnedCards : public QObject
{
    Q_OBJECT

private slots:
    void pinsTheNewestWaitingCardOfEachRequest_data();
    void pinsTheNewestWaitingCardOfEachRequest();
    void keys_data();
    void keys();
    void whoMayAnswer_data();
    void whoMayAnswer();
    void aCardKeepsItsAnswerWhileAnotherChanges();
    void aTapOpensTheCardsEvent_data();
    void aTapOpensTheCardsEvent();
};

void TestPinnedCards::pinsTheNewestWaitingCardOfEachRequest_data()
{
    using Messages = QList<ChatMessage>;
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QStringList>("pinned");

    ChatMessage text;
    text.id = QStringLiteral("t");
    // A ride card whose body is replaced by a JSON array holding a waiting status, so only the
    // body's shape keeps it from being pinned.
    ChatMessage notAnObject = ride(QStringLiteral("x"), QString(), QString());
    notAnObject.body = QStringLiteral("[\"pending\"]");

    // Only the newest card of a key decides: r2 is newer than r1 for request q1, so r1 drops out,
    // and the plain text message is skipped.
    QTest::newRow("two pending cards of one request pin the newer")
        << Messages{ride("r2", "q1", "pending"), text, ride("r1", "q1", "pending")} << QStringList{"r2"};
    // The newest card of q1 is answered, so nothing of q1 is pinned even though an older card
    // still says pending.
    QTest::newRow("a newer answered message unpins the older")
        << Messages{ride("r2", "q1", "accepted"), ride("r1", "q1", "pending")} << QStringList{};
    // The status " Pending ", with blanks and a capital, still pins r2, so selection trims the
    // status and ignores its case.
    QTest::newRow("requests of their own stay apart, newest first")
        << Messages{ride("r2", "q2", " Pending "), ride("r1", "q1", "pending")} << QStringList{"r2", "r1"};
    // With a blank requestId each card is keyed by its own message id, so both stay pinned.
    QTest::newRow("cards without request stand for themselves")
        << Messages{ride("r2", "", "pending"), ride("r1", "", "pending")} << QStringList{"r2", "r1"};
    // For offers both pending_seller and offered count as waiting, while plain pending does not,
    // so o1 is left out.
    QTest::newRow("offers wait on seller or buyer")
        << Messages{card("o3", MessageType::ticketOfferCard,
                         {{"requestId", "a"}, {"status", "pending_seller"}}),
                    card("o2", MessageType::ticketOfferCard, {{"requestId", "b"}, {"status", "offered"}}),
                    card("o1", MessageType::ticketOfferCard, {{"requestId", "c"}, {"status", "pending"}})}
        << QStringList{"o3", "o2"};
    // Reviews are keyed by promptId, so v1 and v2 are apart; only the pending one is pinned.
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
    // The ids of the selected cards, in their order, must match the expected list.
    QCOMPARE(idsOf(PinnedCards::select(messages)), pinned);
}

void TestPinnedCards::keys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("key");

    const QString review = MessageType::ticketReviewCard;
    // promptId wins over requestId and reviewer and is trimmed: " p1 " gives
    // ticket_review_card:p1.
    QTest::newRow("review by prompt, whatever its request")
        << review << QJsonObject{{"promptId", " p1 "}, {"requestId", "q1"}, {"reviewerUserId", "u1"}}
        << "ticket_review_card:p1";
    // Without a promptId the key joins type, requestId and reviewer with colons.
    QTest::newRow("review by request and reviewer")
        << review << QJsonObject{{"requestId", "q1"}, {"reviewerUserId", "u1"}} << "ticket_review_card:q1:u1";
    QTest::newRow("review without reviewer")
        << review << QJsonObject{{"requestId", "q1"}} << "ticket_review_card:q1";
    // A numeric requestId 42 is written into the key as the text 42.
    QTest::newRow("offer by request")
        << MessageType::ticketOfferCard << QJsonObject{{"requestId", 42}} << "ticket_offer_card:42";
    // A requestId of blanks counts as none, so the key falls back to the message id m-9 that
    // keys() gives every card.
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

void TestPinnedCards::whoMayAnswer_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("myUserId");
    QTest::addColumn<QStringList>("answers");

    const QString rideType = MessageType::rideRequestCard;
    const QString offer = MessageType::ticketOfferCard;
    const QString review = MessageType::ticketReviewCard;
    // Ride cards are answered by their targetUserId.
    const QJsonObject rideBody{{"requestId", "q"}, {"status", "pending"}, {"targetUserId", "me"}};
    const QJsonObject seller{
        {"requestId", "q"}, {"status", "pending_seller"}, {"sellerUserId", "me"}, {"buyerUserId", "b"}};
    const QJsonObject offered{
        {"requestId", "q"}, {"status", "offered"}, {"sellerUserId", "s"}, {"buyerUserId", "me"}};
    const QJsonObject reviewBody{{"requestId", "q"}, {"status", "pending"}, {"reviewerUserId", "me"}};

    // The ride's target gets accept and decline; anyone else only sees the card.
    QTest::newRow("ride: its target") << rideType << rideBody << "me" << QStringList{"accept", "decline"};
    QTest::newRow("ride: anyone else") << rideType << rideBody << "other" << QStringList{};
    // No signed-in user and no target: the card shows no buttons.
    QTest::newRow("ride: nobody signed in")
        << rideType << QJsonObject{{"requestId", "q"}, {"status", "pending"}} << "" << QStringList{};
    QTest::newRow("offer waiting on its seller")
        << offer << seller << "me" << QStringList{"seller_accept", "seller_decline"};
    QTest::newRow("offer waiting on the seller, seen by the buyer")
        << offer << seller << "b" << QStringList{};
    // The user id " me " is trimmed before it is compared, so the buyer gets the buttons.
    QTest::newRow("offer made to its buyer")
        << offer << offered << " me " << QStringList{"buyer_accept", "buyer_decline"};
    QTest::newRow("offer made, seen by the seller") << offer << offered << "s" << QStringList{};
    QTest::newRow("review: its reviewer") << review << reviewBody << "me" << QStringList{"up", "down"};
    QTest::newRow("review: anyone else") << review << reviewBody << "other" << QStringList{};
    // The card is still pinned, since the row count below is 1, but buttons need the status in
    // exactly this lower case.
    QTest::newRow("status in another case shows read-only")
        << rideType << QJsonObject{{"requestId", "q"}, {"status", "PENDING"}, {"targetUserId", "me"}} << "me"
        << QStringList{};
}

void TestPinnedCards::whoMayAnswer()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, body);
    QFETCH(QString, myUserId);
    QFETCH(QStringList, answers);
    // This first strip has no callbacks; it only checks, under the model tester, that the card
    // makes one row.
    PinnedCardStripModel strip;
    QAbstractItemModelTester tester(&strip, QAbstractItemModelTester::FailureReportingMode::QtTest);
    strip.setCards(PinnedCards::select({card(QStringLiteral("c"), type, body)}), myUserId);
    QCOMPARE(strip.rowCount(), 1);
    // The answers the card takes: what reaches the conversation when its buttons are pressed.
    QStringList values;
    // The callback records the value and finishes without suspending, so both presses below reach
    // it when the card takes answers.
    PinnedCardStripModel answering({.answer = [&values](QString, QString value) -> QCoro::Task<bool> {
        values.append(value);
        co_return true;
    }});
    answering.setCards(PinnedCards::select({card(QStringLiteral("c"), type, body)}), myUserId);
    auto *state = answering.index(0).data(PinnedCardStripModel::CardRole).value<RequestCardState *>();
    QVERIFY(state);
    // Buttons show exactly when the row expects answers.
    QCOMPARE(state->showsButtons(), !answers.isEmpty());
    // Both buttons are pressed even on a read-only card; with no answers expected, neither press
    // may reach the callback.
    state->pressPrimary();
    state->pressSecondary();
    QCOMPARE(values, answers);
}

void TestPinnedCards::aCardKeepsItsAnswerWhileAnotherChanges()
{
    AnswerGate answered;
    // The answer waits on the gate, so the pressed card stays busy until opened is emitted.
    PinnedCardStripModel strip({.answer = [&answered](QString, QString) -> QCoro::Task<bool> {
        co_await awaitSignal(&answered, &AnswerGate::opened);
        co_return true;
    }});
    QAbstractItemModelTester tester(&strip, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto waiting = [](const QString &id, const QString &requestId) {
        return card(id, MessageType::rideRequestCard,
                    {{"requestId", requestId}, {"status", "pending"}, {"targetUserId", "me"}});
    };
    // Looks a card up by message id rather than by row, since rows shift when c2 leaves the strip.
    const auto stateOf = [&strip](const QString &messageId) -> RequestCardState * {
        for (int row = 0; row < strip.rowCount(); ++row) {
            const QModelIndex index = strip.index(row);
            if (index.data(PinnedCardStripModel::MessageIdRole).toString() == messageId)
                return index.data(PinnedCardStripModel::CardRole).value<RequestCardState *>();
        }
        return nullptr;
    };
    // Two requests give two keys, so both cards are pinned.
    strip.setCards(PinnedCards::select({waiting("c1", "q1"), waiting("c2", "q2")}), QStringLiteral("me"));
    RequestCardState *answering = stateOf(QStringLiteral("c1"));
    QVERIFY(answering);
    answering->pressPrimary();
    QVERIFY(answering->busy());

    // The other card is answered elsewhere and leaves the strip; the first keeps its running answer.
    strip.setCards(PinnedCards::select({waiting("c1", "q1")}), QStringLiteral("me"));
    QCOMPARE(strip.rowCount(), 1);
    // Same object, not a rebuilt one: a fresh state for c1 would lose the running answer and its
    // busy flag.
    QCOMPARE(stateOf(QStringLiteral("c1")), answering);
    QVERIFY(answering->busy());
    emit answered.opened();
    // Waits with QTRY so that the resumed coroutine can finish and clear busy.
    QTRY_VERIFY(!answering->busy());
}

void TestPinnedCards::aTapOpensTheCardsEvent_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("target");

    // A slug, when present, is the event target, ahead of the id.
    QTest::newRow("slug") << QJsonObject{{"status", "pending"},
                                         {"eventSlug", "ruhrpott-oi"},
                                         {"eventId", "7"}}
                          << "ruhrpott-oi";
    // A slug of blanks counts as missing, so the target falls to eventId 7.
    QTest::newRow("blank slug") << QJsonObject{{"status", "pending"}, {"eventSlug", " "}, {"eventId", "7"}}
                                << "7";
    // Neither field gives an empty target.
    QTest::newRow("neither") << QJsonObject{{"status", "pending"}} << "";
}

void TestPinnedCards::aTapOpensTheCardsEvent()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, target);
    QStringList opened;
    // Records each message id that a tap opens.
    PinnedCardStripModel strip({.open = [&opened](const QString &messageId) { opened.append(messageId); }});
    // The card goes to the model directly here, without select.
    strip.setCards({card(QStringLiteral("c"), MessageType::rideRequestCard, body)}, QStringLiteral("me"));
    QCOMPARE(strip.index(0).data(PinnedCardStripModel::EventTargetRole).toString(), target);
    // A tap passes the message id to open whatever the event target, including the row with no
    // target.
    strip.index(0).data(PinnedCardStripModel::CardRole).value<RequestCardState *>()->tap();
    QCOMPARE(opened, QStringList{QStringLiteral("c")});
}

// The model and card states need no window, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestPinnedCards)
#include "tst_pinned_cards.moc"
