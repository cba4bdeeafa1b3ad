pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Lumtra

// The root view: the router's pages (the desktop shell and full-window pages above it), the
// window-level layer over every page, the window's edges, the dialogs and snack bars, and the
// splash over everything.
Item {
    id: root

    required property RootViewState app

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    // The pages, as one item: the full radio player blurs them behind itself.
    Item {
        id: pagesLayer

        anchors.fill: parent

        // The shell exists while shell pages are shown; a new shell state makes a new shell.
        Repeater {
            model: root.app.shell ? [root.app.shell] : []
            delegate: DesktopShell {
                required property DesktopShellState modelData

                width: root.width
                height: root.height
                state: modelData
                router: root.app.router
                windowFrame: root.app.windowFrame
            }
        }

        Repeater {
            model: root.app.router.topPages
            delegate: TopLevelFrame {
                router: root.app.router
                windowFrame: root.app.windowFrame
                width: root.width
                height: root.height
            }
        }
    }

    // Floats over the shell, its title bar and every page, below dialogs and snack bars.
    Item {
        objectName: "windowOverlay"
        anchors.fill: parent

        Repeater {
            model: root.app.callSession ? [root.app.callSession] : []
            delegate: VoiceCallCard {
                required property OngoingVoiceCallSession modelData

                session: modelData
            }
        }

        // The shell's full radio player; it goes with the shell.
        Repeater {
            model: root.app.shell && root.app.shell.player ? [root.app.shell.player] : []
            delegate: RadioFullPlayer {
                required property RadioFullPlayerState modelData

                width: root.width
                height: root.height
                player: modelData
                behind: pagesLayer
            }
        }
    }

    WindowResizeFrame {
        anchors.fill: parent
        windowFrame: root.app.windowFrame
    }

    DepartureDialog {
        state: root.app.departureDialog
    }

    ConfirmDialog {
        host: root.app.dialogs
    }

    ViewDialogLoader {
        host: root.app.dialogs
    }

    BottomSheet {
        objectName: "profileSheet"
        wanted: root.app.profileSheets.sheet !== null
        stops: [0.40, 0.80, 0.95]
        startStop: 0.80
        onClosed: root.app.profileSheets.sheetClosed()

        // A repeater of one, not a Loader: this Qt's Loader cannot make components bound to this file.
        Repeater {
            model: root.app.profileSheets.sheet ? [root.app.profileSheets.sheet] : []
            delegate: UserProfileSheet {
                required property UserProfileSheetState modelData

                width: parent.width
                state: modelData
            }
        }
    }

    // The profile sheet's avatar, full-window above the sheet, which stays open below it.
    Popup {
        objectName: "profileImageViewer"
        parent: Overlay.overlay
        width: root.width
        height: root.height
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: root.app.profileSheets.viewerImageUrl !== ""
        background: null

        contentItem: FocusScope {
            focus: true

            Repeater {
                model: root.app.profileSheets.viewerImageUrl !== "" ? [root.app.profileSheets.viewerImageUrl] : []
                delegate: FullscreenImageViewerPage {
                    required property string modelData

                    anchors.fill: parent
                    imageUrl: modelData
                    onCloseRequested: root.app.profileSheets.closeImageViewer()
                }
            }
        }
    }

    SnackBar {
        host: root.app.snackBars
    }

    SplashScreen {
        anchors.fill: parent
        shown: root.app.splashShown
        fadeMs: root.app.splashFadeMs
    }

    FirstFrame {
        onDrawn: root.app.afterFirstFrame()
    }
}
