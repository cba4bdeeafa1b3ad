#pragma once

#include "root_view_fixture.h"
#include "screens/events/event_detail_screen.h"
#include "test_server.h"

#include <memory>

// What an event page needs from a signed-in shell; the station's web site lies at `siteUrl`.
EventDetailScreenState::Dependencies eventPageDependencies(RootViewFixture &shell, const QString &siteUrl);

// An event page's state over a shell signed in as Alice (with her chat user id), every request
// going to the test's own double, on Berlin time like the plans' departures. A test calls start()
// once, signIn() before and finish() after each case.
class EventPageFixture
{
public:
    // False with the reason in `error`.
    bool start(QString *error);
    // A fresh double and shell at "/events".
    void signIn();
    // The page's dependencies; a test changes what it needs before open().
    EventDetailScreenState::Dependencies dependencies();
    EventDetailScreenState &open(const QString &slug, EventDetailScreenState::Dependencies deps);
    EventDetailScreenState &open(const QString &slug) { return open(slug, dependencies()); }
    QString siteUrl() const;
    // Lets the page's requests end, then drops page and shell; the requests the double refused
    // (or that the page still had requests out after 30 s), empty when none.
    QString finish();

    TestServer server;
    std::unique_ptr<RootViewFixture> shell;
    std::unique_ptr<EventDetailScreenState> page;
};
