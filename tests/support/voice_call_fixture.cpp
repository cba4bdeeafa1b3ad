/*
 * Builds, for each voice call test, a signed-in chat service and an OngoingVoiceCallSession whose
 * pages are VoiceCallScreenState objects made through the makePage callback and kept in a stack of
 * QPointers in place of a router. start brings up the REST double once; reset tears everything
 * down through clear and rebuilds it in dependency order; open and joined drive the session, and
 * popTop pops like the router. Timers the pages ask for are ManualTimer objects gathered in
 * m_timers, so tests can find them by interval and fire them by hand. The remaining helpers read
 * or steer the double's recorded requests, socket events and voice participant list.
 */
#include "voice_call_fixture.h"

#include <QTest>

bool VoiceCallFixture::start()
{
    return rest.start();
}

bool VoiceCallFixture::reset()
{
    // Clear first, so pages and the session built against the previous double are gone before
    // rest.reset replaces its state.
    clear();
    rest.reset();
    // Restored to its default each time. makePage reads it when a page is created, so a test can
    // change it before open and affect only pages made afterwards.
    tokenDeadline = std::chrono::milliseconds(10000);
    chat = rest.makeService();
    if (!rest.signIn(*chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId))
        return false;
    // Pages get this chat service, so reset waits up to 5 s for its socket and fails if it never
    // connects.
    if (!QTest::qWaitFor([this] { return chat->isConnected(); }, 5000))
        return false;
    auth = std::make_unique<DesktopAuth>(&rest.preferences);
    auth->setLoggedIn(true);
    snackBars = std::make_unique<SnackBarHost>();
    calls = std::make_unique<FakeCallClient>();
    // The page owns each timer through the returned unique_ptr. m_timers only keeps a QPointer to
    // it, which becomes null once the page deletes the timer.
    const auto makeTimer = [this] {
        auto timer = std::make_unique<ManualTimer>();
        m_timers.append(timer.get());
        return std::unique_ptr<OneShotTimer>(std::move(timer));
    };
    session = std::make_unique<OngoingVoiceCallSession>(OngoingVoiceCallSession::Dependencies{
        .auth = *auth,
        .server = *rest.appServer,
        .makePage =
            [this, makeTimer](CallPageRequest request, OngoingVoiceCallSession &owner) {
                VoiceCallScreenState::Dependencies deps{
                    .chat = *chat,
                    .callServerUrl = callServer,
                    .calls = calls.get(),
                    .session = owner,
                    .snackBars = *snackBars,
                    .makeTimer = makeTimer,
                    .tokenDeadline = tokenDeadline,
                    // As the router's pop: the page goes at once, its state later.
                    .closePage = [this] { popTop(); },
                };
                // The session does not delete this page here. clear deletes it, or popTop
                // schedules its deletion.
                return new VoiceCallScreenState(std::move(deps), std::move(request));
            },
        .showPage = [this](CallPage *page) { m_shown.append(static_cast<VoiceCallScreenState *>(page)); },
    });
    return true;
}

void VoiceCallFixture::clear()
{
    // A page already removed by a deferred delete shows up as a null QPointer, and deleting null
    // does nothing.
    for (const QPointer<VoiceCallScreenState> &page : std::as_const(m_shown))
        delete page.data();
    m_shown.clear();
    // Pages go first, then the session, then the call client and chat service that the pages and
    // session refer to.
    session.reset();
    calls.reset();
    chat.reset();
    m_timers.clear();
}

VoiceCallScreenState *VoiceCallFixture::open(const QString &chatId, const QString &title,
                                             const QList<ChatMember> &members)
{
    // chatType is always "group". The result is whatever top() holds afterwards, which is the new
    // page only if the session called showPage.
    session->openCallPage(
        {.chatId = chatId, .title = title, .chatType = QStringLiteral("group"), .members = members});
    return top();
}

VoiceCallScreenState *VoiceCallFixture::joined(const QString &chatId)
{
    VoiceCallScreenState *page = open(chatId);
    page->join();
    // Waits up to 5 s for the fake client to report the call. On a timeout the page stays on the
    // stack but the caller gets nullptr.
    if (!QTest::qWaitFor([&] { return page->inCall(); }, 5000))
        return nullptr;
    return page;
}

void VoiceCallFixture::popTop()
{
    if (m_shown.isEmpty())
        return;
    // The page leaves the stack before it hears the pop, so top() already points to the page
    // below.
    QPointer<VoiceCallScreenState> page = m_shown.takeLast();
    if (!page)
        return;
    // The page is told first, then closed, and deleted only when the event loop runs, as the
    // router does.
    page->pagePopped();
    page->close();
    page->deleteLater();
}

VoiceCallScreenState *VoiceCallFixture::top() const
{
    return m_shown.isEmpty() ? nullptr : m_shown.last().data();
}

ManualTimer *VoiceCallFixture::timerWith(std::chrono::milliseconds interval) const
{
    for (const QPointer<ManualTimer> &timer : m_timers) {
        // Returns the first active timer in creation order whose interval matches exactly, or
        // nullptr. Stopped or deleted timers are skipped.
        if (timer && timer->isActive() && timer->interval() == interval)
            return timer;
    }
    return nullptr;
}

QJsonArray VoiceCallFixture::tokenRequests()
{
    QJsonArray found;
    for (const QJsonValue &request : rest.apiRequests()) {
        // Requests are matched by path suffix only, whatever the chat or method.
        if (request[QStringLiteral("path")].toString().endsWith(QLatin1StringView("/livekit-token")))
            found.append(request);
    }
    return found;
}

int VoiceCallFixture::refreshesFor(const QString &chatId)
{
    const QJsonArray events =
        rest.server.control("GET", QStringLiteral("/__test/socket/events?event=voice:participants:refresh"))
            .toArray();
    int count = 0;
    for (const QJsonValue &event : events)
        count += event[QStringLiteral("args")].toArray().first().toObject() ==
                 QJsonObject{{QStringLiteral("chatId"), chatId}};
    return count;
}

void VoiceCallFixture::setVoiceList(const QString &chatId, const QJsonArray &participants)
{
    // Sets the participant list the double will report for this chat.
    rest.server.control(
        "POST", QStringLiteral("/__test/voice/participants"),
        QJsonObject{{QStringLiteral("chatId"), chatId}, {QStringLiteral("participants"), participants}});
}
