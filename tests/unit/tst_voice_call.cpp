/*
 * Exercises the voice call page state and the call session that can outlive it, through
 * VoiceCallFixture. The fixture bundles a chat REST test server, a fake call client that logs each
 * room call as text such as "room1 prepare" plus the server, manual timers, a snack-bar host and
 * the sign-in state. Tests read that log and the recorded token requests to check order: opening a
 * lobby creates and prepares a room, joining fetches a token for the chat and connects that same
 * room, and the ending paths release it. The fixture is reset before and cleared after each test.
 */
#include "log_capture.h"
#include "navigation/call_page_opener.h"
#include "room_token.h"
#include "voice_call_fixture.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString callServer = VoiceCallFixture::callServer;
const QString chatOi = QStringLiteral("chat-oi");
const QString chatGlobal = QStringLiteral("chat-global");
// Alice is no member of it.
const QString chatBerndJule = QStringLiteral("chat-bernd-jule");

// The room token the test server hands the fixture user for chatId. Tests compare connect calls
// with it and check that it never appears in logs or snack bars.
QString tokenFor(const QString &chatId)
{
    return doubleRoomToken(ChatRestFixture::aliceId, QStringLiteral("Alice"), chatId);
}

// A remote participant for the fake room's present list, with the given identity and name, the
// false flag, and one entry whose strings are built from the identity.
CallParticipant person(const QString &identity, const QString &name)
{
    return {identity,
            name,
            false,
            {{QStringLiteral("TR_") + identity, false, QStringLiteral("mic-") + identity}},
            {}};
}

} // namespace

// The call page and the one ongoing call: the lobby, joining through the token route and the call
// client, the joined call, minimising into the card, every way a call ends, and the controls.
class TestVoiceCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openerShowsThePageOfTheRequest_data();
    void openerShowsThePageOfTheRequest();
    void lobbyShowsReportedParticipants_data();
    void lobbyShowsReportedParticipants();
    void lobbyIgnoresOtherChats();
    void lobbySpinnerEndsAfterFallback();

    void lobbyPreparesRoomUntilItCloses();
    void joinWithoutTokenSendsNothing();
    void joinFetchesTokenAndConnects();
    void doubleJoinSendsOneRequest();
    void joinFailures_data();
    void joinFailures();

    void callNamesFallBack();
    void missingMicrophoneReadsMutedAndRetries();
    void failedToggleChangesNothing();

    void minimiseKeepsCallInCard_data();
    void minimiseKeepsCallInCard();
    void cardHangUpEndsCall();
    void hangUpReturnsToLobby();
    void lobbyAfterCallPreparesAgainUnlessSignedOut_data();
    void lobbyAfterCallPreparesAgainUnlessSignedOut();

    void serverEndsShownCall();
    void serverEndsMinimisedCall();
    void otherChatLobbyLeavesMinimisedCall();
    void joiningOtherChatEndsFirstCall();
    void closingDuringJoin_data();
    void closingDuringJoin();
    void signOutEndsMinimisedCall();
    void signOutEndsShownCall();
    void minimisedCallEndsWithItsSession();

    void controlsHideAfterLastPointerEvent();
    void layoutModesFollowVideos();
    void aspectReportRebuildsOnlyOnChange();

private:
    VoiceCallFixture m_f;
};

void TestVoiceCall::initTestCase()
{
    // Starts the fixture once; a failure reports the REST server's error text.
    QVERIFY2(m_f.start(), qPrintable(m_f.rest.server.errorText()));
}

void TestVoiceCall::init()
{
    // Each test starts from a reset fixture and stops if the reset fails.
    QVERIFY(m_f.reset());
}

void TestVoiceCall::cleanup()
{
    m_f.clear();
}

// The one way shell and pages open a call page.

void TestVoiceCall::openerShowsThePageOfTheRequest_data()
{
    // Empty: none.
    QTest::addColumn<QString>("avatarUrl");
    // A null optional means the request had no chat type; shownAvatar and shownType are then
    // invalid QVariants.
    QTest::addColumn<std::optional<QString>>("chatType");
    QTest::addColumn<QVariant>("shownAvatar");
    QTest::addColumn<QVariant>("shownType");
    const QString avatar = QStringLiteral("https://img.example/oi.png");
    QTest::newRow("group with avatar") << avatar << std::optional<QString>(QStringLiteral("group"))
                                       << QVariant(avatar) << QVariant(QStringLiteral("group"));
    QTest::newRow("direct, no avatar") << QString() << std::optional<QString>(QStringLiteral("direct"))
                                       << QVariant() << QVariant(QStringLiteral("direct"));
    QTest::newRow("no type") << QString() << std::optional<QString>() << QVariant() << QVariant();
}

void TestVoiceCall::openerShowsThePageOfTheRequest()
{
    QFETCH(QString, avatarUrl);
    QFETCH(std::optional<QString>, chatType);
    QFETCH(QVariant, shownAvatar);
    QFETCH(QVariant, shownType);
    const CallPageOpener open = callPageOpener(*m_f.session);
    // An empty avatar URL in the row is passed as std::nullopt.
    open({.chatId = chatOi,
          .title = QStringLiteral("Oi!"),
          .avatarUrl = avatarUrl.isEmpty() ? std::nullopt : std::optional<QString>(avatarUrl),
          .chatType = chatType});
    VoiceCallScreenState *page = m_f.top();
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Oi!"));
    QCOMPARE(page->avatarUrl(), shownAvatar);
    QCOMPARE(page->chatType(), shownType);
    // Opening the page leads to exactly one participant refresh for the chat.
    QTRY_COMPARE(m_f.refreshesFor(chatOi), 1);
}

// The lobby.

void TestVoiceCall::lobbyShowsReportedParticipants_data()
{
    QTest::addColumn<QJsonArray>("reported");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("names");

    const auto entry = [](const QString &identity, const QString &name) {
        return QJsonObject{{QStringLiteral("identity"), identity}, {QStringLiteral("name"), name}};
    };
    // The count text has its own wording for zero, one and several people.
    QTest::newRow("nobody") << QJsonArray{} << QStringLiteral("Kein aktiver Anruf") << QStringList{};
    QTest::newRow("one") << QJsonArray{entry("u1", "Kalle")} << QStringLiteral("1 Person im Anruf")
                         << QStringList{"Kalle"};
    QTest::newRow("three") << QJsonArray{entry("u1", "Kalle"), entry("u2", "Bernd"), entry("u3", "Jule")}
                           << QStringLiteral("3 Personen im Anruf") << QStringList{"Kalle", "Bernd", "Jule"};
    // An entry without a name is listed as "Unbekannt".
    QTest::newRow("nameless") << QJsonArray{QJsonObject{{QStringLiteral("identity"), QStringLiteral("u9")}}}
                              << QStringLiteral("1 Person im Anruf") << QStringList{"Unbekannt"};
}

void TestVoiceCall::lobbyShowsReportedParticipants()
{
    QFETCH(QJsonArray, reported);
    QFETCH(QString, count);
    QFETCH(QStringList, names);

    m_f.setVoiceList(chatOi, reported);
    VoiceCallScreenState *page = m_f.open(chatOi);
    // The lobby is loading right after opening and stops once the report for this chat has
    // arrived, after one refresh.
    QVERIFY(page->lobbyLoading());
    QTRY_VERIFY(!page->lobbyLoading());
    QCOMPARE(m_f.refreshesFor(chatOi), 1);
    QCOMPARE(page->lobbyCountText(), count);
    QStringList shown;
    for (const QVariant &participant : page->lobbyParticipants())
        shown.append(participant.toMap().value(QStringLiteral("name")).toString());
    QCOMPARE(shown, names);
}

void TestVoiceCall::lobbyIgnoresOtherChats()
{
    m_f.setVoiceList(chatOi, {QJsonObject{{QStringLiteral("identity"), QStringLiteral("u1")},
                                          {QStringLiteral("name"), QStringLiteral("Kalle")}}});
    VoiceCallScreenState *page = m_f.open(chatOi);
    QTRY_COMPARE(page->lobbyCountText(), QStringLiteral("1 Person im Anruf"));

    QSignalSpy changed(page, &VoiceCallScreenState::lobbyChanged);
    // A report for another chat, with two empty entries, that must not reach this lobby.
    const QJsonObject other{{QStringLiteral("chatId"), chatGlobal},
                            {QStringLiteral("participants"), QJsonArray{QJsonObject{}, QJsonObject{}}}};
    m_f.rest.server.emitEvent(QStringLiteral("voice:participants:update"), other);
    // A report of our chat afterwards proves the other one had its chance to arrive.
    m_f.chat->requestVoiceParticipants(chatOi);
    QVERIFY(changed.wait());
    // Only the report for this page's own chat changed the lobby.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(page->lobbyCountText(), QStringLiteral("1 Person im Anruf"));
}

void TestVoiceCall::lobbySpinnerEndsAfterFallback()
{
    // With the socket down no report can come, so only the fallback timer can end the loading.
    m_f.chat->disconnectSocket();
    VoiceCallScreenState *page = m_f.open(chatOi);
    // timerWith finds the fixture's manual timer with that interval, and advance moves its time by
    // hand: 899 ms leaves the lobby loading, and the 900th ms ends it.
    ManualTimer *fallback = m_f.timerWith(900ms);
    QVERIFY(fallback);
    fallback->advance(899ms);
    QVERIFY(page->lobbyLoading());
    fallback->advance(1ms);
    QVERIFY(!page->lobbyLoading());
    // After the fallback the lobby shows the no-call text.
    QCOMPARE(page->lobbyCountText(), QStringLiteral("Kein aktiver Anruf"));
}

// Joining.

void TestVoiceCall::lobbyPreparesRoomUntilItCloses()
{
    VoiceCallScreenState *page = m_f.open(chatOi);
    QVERIFY(!page->inCall());
    // Opening the lobby alone creates room1 and prepares it for the call server, before any join
    // or token.
    QCOMPARE(m_f.calls->calls,
             (QStringList{QStringLiteral("createRoom"), QStringLiteral("room1 prepare ") + callServer}));
    QPointer<FakeCallRoom> prepared = m_f.calls->lastRoom();
    // Closing the page releases the prepared room, and the room object is then destroyed; a lobby
    // never requests a token.
    page->closePage();
    QVERIFY(!m_f.top());
    QCOMPARE(m_f.calls->calls.mid(2), QStringList{QStringLiteral("room1 release")});
    QTRY_VERIFY(!prepared);
    QVERIFY(m_f.tokenRequests().isEmpty());
}

void TestVoiceCall::joinWithoutTokenSendsNothing()
{
    // Without the stored chat key the lobby does not even prepare a room, as the empty calls list
    // after the join shows.
    m_f.rest.preferences.remove(QStringLiteral("chat_jwt"));
    VoiceCallScreenState *page = m_f.open(chatOi);
    QSignalSpy changed(page, &VoiceCallScreenState::callChanged);
    page->join();
    // A join that went ahead would be connecting by now, its request on the way.
    QVERIFY(!page->connecting());
    QCOMPARE(changed.size(), 0);
    QVERIFY(m_f.calls->calls.isEmpty());
}

void TestVoiceCall::joinFetchesTokenAndConnects()
{
    // One remote person is already present, so the joined page shows two participants, the own one
    // included.
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QStringLiteral("Kalle"))};
    VoiceCallScreenState *page = m_f.open(chatOi);
    // Waiting for the lobby refresh and the end of loading first keeps them separate from the
    // count checked at the end.
    QTRY_COMPARE(m_f.refreshesFor(chatOi), 1);
    QTRY_VERIFY(!page->lobbyLoading());
    page->join();
    // connecting is set at once, while the token request is still under way.
    QVERIFY(page->connecting());
    QTRY_VERIFY(page->inCall());

    const QJsonArray requests = m_f.tokenRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][QStringLiteral("method")].toString(), QStringLiteral("GET"));
    QCOMPARE(requests[0][QStringLiteral("path")].toString(),
             QStringLiteral("/api/chats/chat-oi/livekit-token"));
    // The token route is authorised with the fixture user's sign-in token as a bearer header.
    QCOMPARE(requests[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
             QStringLiteral("Bearer ") + ChatRestFixture::aliceToken);
    // The room the lobby prepared for the call server is the one that joins.
    QCOMPARE(m_f.calls->calls,
             (QStringList{QStringLiteral("createRoom"), QStringLiteral("room1 prepare ") + callServer,
                          QStringLiteral("room1 connectToRoom %1 %2").arg(callServer, tokenFor(chatOi)),
                          QStringLiteral("room1 setMicrophoneEnabled true")}));
    QVERIFY(m_f.calls->lastRoom()->microphoneLive());
    // The session holds the joined room and chat, so the call does not depend on the page.
    QCOMPARE(m_f.session->room(), m_f.calls->lastRoom());
    QCOMPARE(m_f.session->chatId(), chatOi);
    QVERIFY(!page->connecting());
    QVERIFY(!page->muted());
    QCOMPARE(page->participants().size(), 2);
    // After the join, and after each change of the room's participants (the own microphone too).
    QTRY_COMPARE(m_f.refreshesFor(chatOi), 3);
}

void TestVoiceCall::doubleJoinSendsOneRequest()
{
    // The token answer is delayed by 300 ms so the second join comes while the first is still
    // connecting.
    m_f.rest.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats/chat-oi/livekit-token"),
         .body = QJsonObject{{QStringLiteral("token"), QStringLiteral("slow-token")}},
         .delayMs = 300});
    VoiceCallScreenState *page = m_f.open(chatOi);
    page->join();
    page->join();
    QTRY_VERIFY(page->inCall());
    // The second join is dropped: one token request and one room.
    QCOMPARE(m_f.tokenRequests().size(), 1);
    QCOMPARE(m_f.calls->rooms.size(), 1);
}

void TestVoiceCall::joinFailures_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("connectError");
    QTest::addColumn<QString>("snackBar");

    // A chat the fixture user is not a member of, so the server refuses the token with 403.
    QTest::newRow("refused token") << chatBerndJule << QJsonValue() << 0 << QString()
                                   << QStringLiteral("Verbindungsfehler: Token-Fehler: 403");
    // The id is percent-encoded in the route, as the path check below shows: "a b/c" becomes
    // "a%20b%2Fc", which the server does not know.
    QTest::newRow("encoded id of an unknown chat")
        << QStringLiteral("a b/c") << QJsonValue() << 0 << QString()
        << QStringLiteral("Verbindungsfehler: Token-Fehler: 404");
    // An answer whose token field is missing or not text counts as an unexpected format.
    QTest::newRow("answer without token")
        << chatOi << QJsonValue(QJsonObject{{QStringLiteral("jwt"), QStringLiteral("x")}}) << 0 << QString()
        << QStringLiteral("Verbindungsfehler: ") + RequestResult::unexpectedFormat;
    QTest::newRow("token that is no text")
        << chatOi << QJsonValue(QJsonObject{{QStringLiteral("token"), 5}}) << 0 << QString()
        << QStringLiteral("Verbindungsfehler: ") + RequestResult::unexpectedFormat;
    // The answer comes after 3000 ms while the token deadline is set to 200 ms. The error detail
    // varies, so only the prefix is checked.
    QTest::newRow("time-out") << chatOi
                              << QJsonValue(QJsonObject{{QStringLiteral("token"), QStringLiteral("late")}})
                              << 3000 << QString() << QString();
    // The token arrives, but the fake client fails to connect with this message, which is shown
    // and logged.
    QTest::newRow("failed connect") << chatOi << QJsonValue() << 0
                                    << QStringLiteral("Server nicht erreichbar")
                                    << QStringLiteral("Verbindungsfehler: Server nicht erreichbar");
}

void TestVoiceCall::joinFailures()
{
    QFETCH(QString, chatId);
    QFETCH(QJsonValue, answer);
    QFETCH(int, delayMs);
    QFETCH(QString, connectError);
    QFETCH(QString, snackBar);

    LogCapture log;
    // Shortens the wait for the token so the time-out row ends well within the 5000 ms wait below.
    m_f.tokenDeadline = 200ms;
    // A null answer leaves the server's own reply for the route in place.
    if (!answer.isNull()) {
        m_f.rest.server.setNextAnswer({.path = QStringLiteral("/api/chats/%1/livekit-token").arg(chatId),
                                       .body = answer,
                                       .delayMs = delayMs});
    }
    m_f.calls->connectError = connectError;
    VoiceCallScreenState *page = m_f.open(chatId);
    QSignalSpy snacks(m_f.snackBars.get(), &SnackBarHost::currentChanged);
    page->join();
    QTRY_VERIFY_WITH_TIMEOUT(!page->connecting(), 5000);
    QVERIFY(!page->inCall());
    QVERIFY(m_f.snackBars->error());
    if (!snackBar.isEmpty())
        QCOMPARE(m_f.snackBars->text(), snackBar);
    else
        QVERIFY(m_f.snackBars->text().startsWith(QStringLiteral("Verbindungsfehler: ")));
    // No failure leaves a room in the session or a connected room.
    QVERIFY(!m_f.session->room());
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    // Only when the connect itself failed: the prepared room is released without enabling the
    // microphone, and exactly one tagged log line carries the error.
    if (!connectError.isEmpty()) {
        QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
        QVERIFY(!m_f.calls->calls.contains(QStringLiteral("room1 setMicrophoneEnabled true")));
        QCOMPARE(log.linesWithTag(QStringLiteral("[VoiceCall]")),
                 QStringList{QStringLiteral("[VoiceCall] room.connect() Fehler: ") + connectError});
    }
    // No log line may contain the room token or the fixture user's sign-in token.
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(tokenFor(chatId)), qPrintable(line));
        QVERIFY2(!line.contains(ChatRestFixture::aliceToken), qPrintable(line));
    }
    QVERIFY(!m_f.snackBars->text().contains(tokenFor(chatId)));
    // QUrl::toPercentEncoding also escapes the slash, so the id stays one path segment.
    const QString encodedId = QString::fromLatin1(QUrl::toPercentEncoding(chatId));
    QCOMPARE(m_f.tokenRequests().first()[QStringLiteral("path")].toString(),
             QStringLiteral("/api/chats/%1/livekit-token").arg(encodedId));

    // The button works again.
    const qsizetype sent = m_f.tokenRequests().size();
    // The retry sends its own token request; the wait below only checks that the retry ends,
    // whatever its outcome.
    page->join();
    QVERIFY(page->connecting());
    QTRY_COMPARE(m_f.tokenRequests().size(), sent + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!page->connecting(), 5000);
}

// The joined call.

void TestVoiceCall::callNamesFallBack()
{
    // With no own name, the own label falls back to "Du (Du)", and a remote person without a name
    // is shown by identity.
    m_f.calls->local.name.clear();
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QString())};
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QCOMPARE(page->participants().size(), 2);
    QCOMPARE(page->participants()[0].label(), QStringLiteral("Du (Du)"));
    QCOMPARE(page->participants()[1].label(), QStringLiteral("kalle-id"));
    // Without video both participants appear as badges, the own one first.
    const QVariantList badges = page->badges();
    QCOMPARE(badges.size(), 2);
    QCOMPARE(badges[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Du (Du)"));
}

void TestVoiceCall::missingMicrophoneReadsMutedAndRetries()
{
    // The microphone fails during the join, so the call starts muted instead of failing.
    m_f.calls->microphoneError = QStringLiteral("Kein Mikrofon");
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QVERIFY(page->muted());
    QVERIFY(page->participants()[0].isMuted);

    m_f.calls->microphoneError.clear();
    page->toggleMicrophone();
    QTRY_VERIFY(!page->muted());
    // Two enable calls: the failed one at the join and the retry.
    QCOMPARE(m_f.calls->calls.count(QStringLiteral("room1 setMicrophoneEnabled true")), 2);
    QVERIFY(m_f.calls->lastRoom()->microphoneLive());
}

void TestVoiceCall::failedToggleChangesNothing()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    // Both errors are set after the join, so only the toggles fail.
    m_f.calls->microphoneError = QStringLiteral("Gerät belegt");
    m_f.calls->cameraError = QStringLiteral("Keine Kamera");
    QSignalSpy changed(page, &VoiceCallScreenState::callChanged);
    page->toggleMicrophone();
    page->toggleCamera();
    // Waiting for the camera call, the later of the two toggles, means both attempts have
    // finished.
    QTRY_COMPARE(m_f.calls->calls.count(QStringLiteral("room1 setCameraEnabled true")), 1);
    QVERIFY(!page->muted());
    QVERIFY(!page->cameraOn());
    // A failed toggle emits no change and shows no snack bar.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!m_f.snackBars->visible());
}

// Minimising and the card.

void TestVoiceCall::minimiseKeepsCallInCard_data()
{
    QTest::addColumn<bool>("byPop");
    QTest::newRow("Mini") << false;
    QTest::newRow("Escape or back") << true;
}

void TestVoiceCall::minimiseKeepsCallInCard()
{
    QFETCH(bool, byPop);

    QPointer<VoiceCallScreenState> page = m_f.joined(chatOi);
    QVERIFY(page);
    // Popping the page from the stack and calling minimize() must lead to the same result.
    if (byPop)
        m_f.popTop();
    else
        page->minimize();
    // The page object is destroyed, yet the call goes on in the card: still one connected room
    // with a live microphone.
    QTRY_VERIFY(!page);
    QVERIFY(!m_f.top());
    QVERIFY(m_f.session->cardShown());
    QCOMPARE(m_f.session->titleText(), QStringLiteral("Oi!"));
    QCOMPARE(m_f.calls->connectedRooms(), 1);
    QVERIFY(m_f.calls->lastRoom()->microphoneLive());

    // openFromCard builds a new page on the same call, with no new token request or room.
    m_f.session->openFromCard();
    VoiceCallScreenState *restored = m_f.top();
    QVERIFY(restored->inCall());
    QVERIFY(!m_f.session->cardShown());
    QCOMPARE(restored->title(), QStringLiteral("Oi!"));
    QCOMPARE(m_f.tokenRequests().size(), 1);
    QCOMPARE(m_f.calls->rooms.size(), 1);

    // The restored page listens again.
    m_f.calls->lastRoom()->join(person(QStringLiteral("jule-id"), QStringLiteral("Jule")));
    // A count of 2, the own participant plus the one who just joined, shows the restored page
    // received the room's join.
    QCOMPARE(restored->participants().size(), 2);
}

void TestVoiceCall::cardHangUpEndsCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());
    QPointer<FakeCallRoom> room = m_f.calls->lastRoom();
    // hardEndCall works from the card alone. It hides the card, clears the room and chat id, and
    // disconnects and releases the room, which is then destroyed.
    m_f.session->hardEndCall();
    QVERIFY(!m_f.session->cardShown());
    QVERIFY(!m_f.session->room());
    QVERIFY(!m_f.session->chatId());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 disconnectFromRoom")));
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QTRY_VERIFY(!room);
}

void TestVoiceCall::hangUpReturnsToLobby()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    // Three refreshes after the join, as in joinFetchesTokenAndConnects; the hang-up adds a
    // fourth.
    QTRY_COMPARE(m_f.refreshesFor(chatOi), 3);
    page->hangUp();
    QVERIFY(!page->inCall());
    QVERIFY(page->participants().isEmpty());
    QVERIFY(!m_f.session->room());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    QTRY_COMPARE(m_f.refreshesFor(chatOi), 4);
    // The same page stays on top, now showing the lobby.
    QCOMPARE(m_f.top(), page);
}

void TestVoiceCall::lobbyAfterCallPreparesAgainUnlessSignedOut_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::newRow("Auflegen") << false;
    QTest::newRow("sign-out") << true;
}

void TestVoiceCall::lobbyAfterCallPreparesAgainUnlessSignedOut()
{
    QFETCH(bool, signOut);

    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    // The chat key is removed before signing out, so the lobby cannot prepare a new room.
    if (signOut) {
        // As the sign-out does it: the session's keys go, then the account is signed out.
        m_f.rest.preferences.remove(QStringLiteral("chat_jwt"));
        m_f.auth->setLoggedIn(false);
    } else {
        page->hangUp();
    }
    QVERIFY(!page->inCall());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    if (signOut) {
        // After sign-out no second room is created.
        QCOMPARE(m_f.calls->rooms.size(), 1);
    } else {
        // After hanging up, the lobby prepares room2 at once, and closing the page releases it.
        QCOMPARE(m_f.calls->rooms.size(), 2);
        QCOMPARE(m_f.calls->calls.last(), QStringLiteral("room2 prepare ") + callServer);
        m_f.popTop();
        QVERIFY(m_f.calls->calls.contains(QStringLiteral("room2 release")));
    }
}

// Endings.

void TestVoiceCall::serverEndsShownCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    // A disconnect from the server side ends the call in both the page and the session.
    m_f.calls->lastRoom()->serverDisconnect();
    QTRY_VERIFY(!page->inCall());
    QVERIFY(page->participants().isEmpty());
    QVERIFY(!m_f.session->room());
    QVERIFY(!m_f.session->chatId());
}

void TestVoiceCall::serverEndsMinimisedCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());
    // A server disconnect also hides the card of a minimised call and clears the session.
    m_f.calls->lastRoom()->serverDisconnect();
    QTRY_VERIFY(!m_f.session->cardShown());
    QVERIFY(!m_f.session->room());
    QVERIFY(!m_f.session->chatId());
}

void TestVoiceCall::otherChatLobbyLeavesMinimisedCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());

    // Opening another chat's lobby neither joins nor ends the minimised call, and closing it
    // leaves the call running.
    VoiceCallScreenState *other = m_f.open(chatGlobal);
    QVERIFY(!other->inCall());
    QVERIFY(m_f.session->cardShown());
    m_f.popTop();
    QTRY_VERIFY(!m_f.top());
    QVERIFY(m_f.session->cardShown());
    QCOMPARE(m_f.session->chatId(), chatOi);
    QCOMPARE(m_f.calls->connectedRooms(), 1);
}

void TestVoiceCall::joiningOtherChatEndsFirstCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());

    VoiceCallScreenState *other = m_f.open(chatGlobal);
    // Joining another chat ends the minimised call synchronously, before the token for the new
    // chat arrives.
    other->join();
    // Ended at once, while the token request is on its way.
    QVERIFY(!m_f.session->cardShown());
    QVERIFY(!m_f.session->room());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QVERIFY(other->connecting());
    QTRY_VERIFY(other->inCall());
    // Two token requests in all, from the first join and this one, and the session now holds the
    // new chat's room.
    QCOMPARE(m_f.tokenRequests().size(), 2);
    QCOMPARE(m_f.session->chatId(), chatGlobal);
    QCOMPARE(m_f.session->room(), m_f.calls->rooms.last());
    QCOMPARE(m_f.calls->connectedRooms(), 1);
}

void TestVoiceCall::closingDuringJoin_data()
{
    QTest::addColumn<bool>("duringToken");
    QTest::newRow("token request held") << true;
    QTest::newRow("slow connect") << false;
}

void TestVoiceCall::closingDuringJoin()
{
    QFETCH(bool, duringToken);

    if (duringToken) {
        // The server holds the token answer or the fake client holds connects, so the page is
        // closed in the middle of the join.
        m_f.rest.server.setNextAnswer({.path = QStringLiteral("/api/chats/chat-oi/livekit-token"),
                                       .body = QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}},
                                       .held = true});
    } else {
        m_f.calls->holdConnects = true;
    }
    // watch is the connection's context, so the lambda, which captures locals by reference, is
    // disconnected when the test returns.
    QObject watch;
    bool tokenAnswered = false;
    connect(&m_f.rest.network, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *reply) {
        // Records when the token reply arrives, so the result is checked only after the late
        // answer was handled.
        tokenAnswered = tokenAnswered || reply->url().path().endsWith(QLatin1StringView("/livekit-token"));
    });
    VoiceCallScreenState *page = m_f.open(chatOi);
    page->join();
    if (duringToken)
        QTRY_COMPARE(m_f.tokenRequests().size(), 1);
    else
        QTRY_COMPARE(m_f.calls->calls.filter(QStringLiteral("room1 connectToRoom")).size(), 1);
    m_f.popTop();
    if (duringToken) {
        // Exactly one held reply is let go.
        QCOMPARE(m_f.rest.server.releaseHeld(), 1);
        QTRY_VERIFY(tokenAnswered);
    } else {
        QTRY_COMPARE(m_f.calls->finishedConnects, 1);
    }
    // Whatever arrives after the close is dropped: no connected room, no microphone, room1
    // released and no second room.
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    QVERIFY(!m_f.session->room());
    QVERIFY(!m_f.calls->calls.contains(QStringLiteral("room1 setMicrophoneEnabled true")));
    // When the token was still pending, no connect was attempted at all.
    if (duringToken)
        QVERIFY(m_f.calls->calls.filter(QStringLiteral("connectToRoom")).isEmpty());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QCOMPARE(m_f.calls->rooms.size(), 1);
}

void TestVoiceCall::signOutEndsMinimisedCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());
    // Signing out ends the minimised call synchronously.
    m_f.auth->setLoggedIn(false);
    QVERIFY(!m_f.session->cardShown());
    QVERIFY(!m_f.session->room());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QCOMPARE(m_f.calls->connectedRooms(), 0);
}

void TestVoiceCall::signOutEndsShownCall()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QVERIFY(m_f.calls->lastRoom()->microphoneLive());
    m_f.auth->setLoggedIn(false);
    QVERIFY(!page->inCall());
    QVERIFY(page->participants().isEmpty());
    QVERIFY(!m_f.session->room());
    QVERIFY(!m_f.session->cardShown());
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    // Closed by the sign-in guard afterwards, the page has nothing left to end.
    m_f.popTop();
    // The release count stays at 1, so ending the call and later closing the page do not release
    // the room twice.
    QCOMPARE(m_f.calls->calls.count(QStringLiteral("room1 release")), 1);
}

void TestVoiceCall::minimisedCallEndsWithItsSession()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->minimize();
    QTRY_VERIFY(m_f.session->cardShown());
    QPointer<CallRoom> room = m_f.session->room();
    // Destroying the session releases and disconnects its room, and the room object goes with it.
    m_f.session.reset();
    QVERIFY(m_f.calls->calls.contains(QStringLiteral("room1 release")));
    QCOMPARE(m_f.calls->connectedRooms(), 0);
    QVERIFY(!room);
}

// Controls and layouts.

void TestVoiceCall::controlsHideAfterLastPointerEvent()
{
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    QVERIFY(page->controlsVisible());
    // Before any pointer event no 4000 ms hide timer exists.
    QVERIFY(!m_f.timerWith(4000ms));

    page->pointerActivity();
    ManualTimer *hide = m_f.timerWith(4000ms);
    QVERIFY(hide);
    // 3000 ms, then activity, then 3999 ms: 6999 ms after the first event but under 4000 ms since
    // the last, so the controls stay visible; 1 ms more hides them.
    hide->advance(3000ms);
    page->pointerActivity();
    hide->advance(3999ms);
    QVERIFY(page->controlsVisible());
    hide->advance(1ms);
    QVERIFY(!page->controlsVisible());
    // Activity shows the controls again at once.
    page->pointerActivity();
    QVERIFY(page->controlsVisible());
}

void TestVoiceCall::layoutModesFollowVideos()
{
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QStringLiteral("Kalle")),
                          person(QStringLiteral("jule-id"), QStringLiteral("Jule"))};
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->setVideoArea(1600, 900);
    QCOMPARE(page->emptyVideoText(), QStringLiteral("Keine Kameras aktiv"));

    page->selectLayoutMode(int(CallLayoutMode::Focused));
    // Focused mode without any video has no focused identity and still shows the empty text.
    QVERIFY(!page->focusedIdentity());
    QCOMPARE(page->emptyVideoText(), QStringLiteral("Keine Kameras aktiv"));

    page->selectLayoutMode(int(CallLayoutMode::Grid));
    FakeCallRoom *room = m_f.calls->lastRoom();
    room->publishRemoteVideo(QStringLiteral("kalle-id"));
    room->publishRemoteVideo(QStringLiteral("jule-id"));
    // Three participants: the two with video become tiles, and the own one without video stays a
    // badge.
    QCOMPARE(page->tiles().size(), 2);
    QCOMPARE(page->badges().size(), 1);

    // Tapping a tile focuses it, and the one other video moves to the strip.
    page->tapTile(QStringLiteral("jule-id"));
    QCOMPARE(page->layoutMode(), int(CallLayoutMode::Focused));
    QCOMPARE(page->focusedIdentity(), QStringLiteral("jule-id"));
    QCOMPARE(page->stripTiles().size(), 1);

    // The focused camera goes off: this frame shows the grid, the next drops the focus.
    room->unpublishRemoteVideo(QStringLiteral("jule-id"));
    QCOMPARE(page->layoutMode(), int(CallLayoutMode::Focused));
    QTRY_COMPARE(page->layoutMode(), int(CallLayoutMode::Grid));
    QVERIFY(!page->focusedIdentity());
    // The remaining video is the only tile after the fall-back.
    QCOMPARE(page->tiles().size(), 1);
}

void TestVoiceCall::aspectReportRebuildsOnlyOnChange()
{
    m_f.calls->present = {person(QStringLiteral("kalle-id"), QStringLiteral("Kalle"))};
    VoiceCallScreenState *page = m_f.joined(chatOi);
    QVERIFY(page);
    page->setVideoArea(1600, 900);
    m_f.calls->lastRoom()->publishRemoteVideo(QStringLiteral("kalle-id"));
    // Before any size report, a new video gets a 16 / 9 ratio.
    QCOMPARE(page->participants()[1].aspectRatio, 16.0 / 9.0);

    QSignalSpy relaid(page, &VoiceCallScreenState::layoutChanged);
    // 640 x 480 changes the ratio to 4 / 3 and relays once. The same size again and a zero width
    // change nothing, so there is one layoutChanged in all.
    page->reportVideoSize(QStringLiteral("kalle-id"), 640, 480);
    page->reportVideoSize(QStringLiteral("kalle-id"), 640, 480);
    page->reportVideoSize(QStringLiteral("kalle-id"), 0, 480);
    QCOMPARE(relaid.size(), 1);
    QCOMPARE(page->participants()[1].aspectRatio, 4.0 / 3.0);
}

QTEST_GUILESS_MAIN(TestVoiceCall)
#include "tst_voice_call.moc"
