#pragma once

#include "app/desktop_shell_state.h"
#include "app/profile_sheet_host.h"
#include "app/window_frame.h"
#include "models/event_travel_status.h"
#include "navigation/call_page_opener.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "utils/one_shot_timer.h"
#include "widgets/departure_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

class EventTravelService;
class NotificationService;

// The root view's state: the splash over the first moments, the routing of notification taps,
// the recurring check for departures to confirm, the desktop shell while shell pages are shown,
// the hosts of dialogs and snack bars, and the ongoing call whose card floats above every page.
class RootViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start")
    Q_PROPERTY(Router *router READ router CONSTANT)
    Q_PROPERTY(WindowFrameState *windowFrame READ windowFrame CONSTANT)
    Q_PROPERTY(DialogHost *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(SnackBarHost *snackBars READ snackBars CONSTANT)
    Q_PROPERTY(ProfileSheetHost *profileSheets READ profileSheets CONSTANT)
    Q_PROPERTY(OngoingVoiceCallSession *callSession READ callSession CONSTANT)
    Q_PROPERTY(DesktopShellState *shell READ shell NOTIFY shellChanged)
    Q_PROPERTY(bool splashShown READ splashShown NOTIFY splashShownChanged)
    Q_PROPERTY(int splashFadeMs READ splashFadeMs CONSTANT)
    Q_PROPERTY(DepartureDialogState *departureDialog READ departureDialog NOTIFY departureDialogChanged)

public:
    struct Timing
    {
        std::chrono::milliseconds splash{1600};
        std::chrono::milliseconds splashFade{400};
        std::chrono::milliseconds departureInterval{60000};
    };

    struct Dependencies
    {
        Router &router;
        WindowFrameState &windowFrame;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        ProfileSheetHost &profileSheets;
        EventTravelService &travel;
        NotificationService &notifications;
        // None shows no call card.
        QPointer<OngoingVoiceCallSession> callSession;
        // Makes the shell's state when shell pages appear.
        std::function<DesktopShellState *(RootViewState &root)> makeShell;
        Timing timing;
        // Ends the splash after `timing.splash`; none: one on the event loop.
        std::unique_ptr<OneShotTimer> splashTimer;
    };

    explicit RootViewState(Dependencies dependencies, QObject *parent = nullptr);
    ~RootViewState() override;

    Router *router() const { return &m_deps.router; }
    WindowFrameState *windowFrame() const { return &m_deps.windowFrame; }
    DialogHost *dialogs() const { return &m_deps.dialogs; }
    SnackBarHost *snackBars() const { return &m_deps.snackBars; }
    ProfileSheetHost *profileSheets() const { return &m_deps.profileSheets; }
    OngoingVoiceCallSession *callSession() const { return m_deps.callSession; }
    // Opens call pages through the session; none without one.
    CallPageOpener callPageOpener() const
    {
        return m_deps.callSession ? ::callPageOpener(*m_deps.callSession) : CallPageOpener{};
    }
    DesktopShellState *shell() const { return m_shell; }
    bool splashShown() const { return m_splashShown; }
    int splashFadeMs() const { return int(m_deps.timing.splashFade.count()); }
    DepartureDialogState *departureDialog() const { return m_departureDialog; }

    // The root view calls this once its first frame is on screen.
    Q_INVOKABLE void afterFirstFrame();

    void handleNotifTap(const QVariantMap &data);
    QCoro::Task<> checkPendingDepartures();

signals:
    void shellChanged();
    void splashShownChanged();
    void departureDialogChanged();

private:
    QCoro::Task<> showPendingDepartureDialog(EventTravelStatus status);
    void followShell();

    Dependencies m_deps;
    QPointer<DesktopShellState> m_shell;
    QTimer m_departureTimer;
    bool m_splashShown = true;
    bool m_departureCheckRunning = false;
    QPointer<DepartureDialogState> m_departureDialog;
};
