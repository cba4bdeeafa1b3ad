#pragma once

#include "chat_rest_fixture.h"
#include "fake_clipboard.h"
#include "fake_geolocation.h"
#include "fake_qr_code_scanner.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/event_rsvp_counts.h"
#include "providers/provider_container.h"
#include "providers/radio_notifier.h"
#include "screens/home/home_screen.h"
#include "services/session/desktop_auth.h"

#include <QDateTime>

#include <chrono>
#include <memory>

// The home feed against the test double, signed in as Alice: its holders read the double, the
// stations play nothing, and the router knows only the locations the page opens.
class HomeFeedFixture
{
public:
    // False with `fx.server.errorText()` when the double did not come up.
    bool start() { return fx.start(); }
    // A fresh double and session, router at "/"; false when the sign-in failed.
    bool init();
    // Closes the page first, then what it used.
    void cleanup();
    // Covers the page, lets the requests it has out end, then closes it: a request aborted after its
    // bytes were out would reach the double later and count for whatever the test does next.
    void closePage();
    // Without a stored token and session.
    void signOut();

    // The page at `now`, ticking every `tick` on `ticker` (none: the event loop's).
    HomeScreenState &open(QDateTime now, std::chrono::milliseconds tick = std::chrono::hours(1),
                          std::unique_ptr<OneShotTimer> ticker = nullptr);
    // How many requests reached the double at `path`.
    qsizetype sent(const QString &path) { return fx.server.requests(path).size(); }

    ChatRestFixture fx;
    std::unique_ptr<ChatService> chat;
    DialogHost dialogs;
    SnackBarHost snackBars;
    std::unique_ptr<DesktopAuth> auth;
    std::unique_ptr<Router> router;
    std::unique_ptr<EventRsvpCounts> counts;
    std::unique_ptr<ProviderContainer> providers;
    FakeGeolocation geolocation;
    FakeQrCodeScanner scanner;
    FakeClipboard clipboard;
    QList<ProfileSheetRequest> sheets;
    // What the stations play and who streams, as the holders deliver them; nothing by default.
    NowPlayingByStation playing;
    StreamerCatalog streamers;
    // The radio the chips tune, with its stations; none by default.
    QPointer<RadioNotifier> radio;
    RadioStationTable stations;
    std::unique_ptr<HomeScreenState> page;

private:
    void useDouble();
};
