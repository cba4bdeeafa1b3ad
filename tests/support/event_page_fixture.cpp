/*
 * Runs event detail page tests against the test server double. start() sets the process time zone
 * to Berlin and starts the server. signIn() resets the server and builds a fresh shell signed in
 * as Alice at "/events". open() replaces the page with one built from the shell's dependencies.
 * finish() waits for network requests to settle, destroys page then shell, and returns the
 * server's contract failures as JSON.
 */
#include "event_page_fixture.h"

#include "app/app_context.h"
#include "chat_rest_fixture.h"
#include "network_settled.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <time.h>

EventDetailScreenState::Dependencies eventPageDependencies(RootViewFixture &shell, const QString &siteUrl)
{
    return {.providers = shell.container,
            .chat = shell.chat,
            .preferences = &shell.preferences,
            .router = shell.router,
            .snackBars = shell.snackBars,
            .dialogs = shell.dialogs,
            .providerSignIn = &shell.providerSignIn,
            .network = AppContext::network(),
            .stationWebsiteUrl = siteUrl};
}

bool EventPageFixture::start(QString *error)
{
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library take up the new TZ value, so local time conversions in this
    // process use Berlin time.
    tzset();
    if (!server.start()) {
        *error = server.errorText();
        return false;
    }
    return true;
}

void EventPageFixture::signIn()
{
    server.reset();
    shell = std::make_unique<RootViewFixture>(server.baseUrl());
    shell->signIn(ChatRestFixture::aliceToken);
    shell->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
    shell->router.go(QStringLiteral("/events"));
}

EventDetailScreenState::Dependencies EventPageFixture::dependencies()
{
    return eventPageDependencies(*shell, siteUrl());
}

EventDetailScreenState &EventPageFixture::open(const QString &slug, EventDetailScreenState::Dependencies deps)
{
    // The old page is destroyed and its posted events delivered before the new page exists, so
    // none of them run against the new page.
    page.reset();
    QCoreApplication::sendPostedEvents();
    page = std::make_unique<EventDetailScreenState>(std::move(deps), slug);
    return *page;
}

QString EventPageFixture::siteUrl() const
{
    return server.baseUrl() + QStringLiteral("/site");
}

QString EventPageFixture::finish()
{
    // The page's requests end first: one that reached the double after the next case's reset
    // would count there.
    const bool drained = waitForNetworkSettled(AppContext::network());
    // The page goes before the shell because its dependencies hold pointers into the shell, such
    // as its preferences and providerSignIn.
    page.reset();
    QCoreApplication::sendPostedEvents();
    shell.reset();
    // Page and shell are dropped even on a timeout, so the next case always starts without them.
    if (!drained)
        return QStringLiteral("the page still had requests out after 30 s");
    const QJsonArray failures = server.contractFailures();
    // Returns an empty string when the double refused nothing, otherwise the failure array as JSON
    // text.
    return failures.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(failures).toJson());
}
