#pragma once

#include "screens/home/gathering_item_choice.h"
#include "widgets/add_friend_dialog.h"
#include "widgets/qr_code_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <functional>

class AppServer;
class Clipboard;
class DialogHost;
class Preferences;
class QrCodeScanner;
class Router;
class SnackBarHost;

// The home page's QR action: the sheet with the user's own drink client id, the scanner behind
// it, and what a scanned code leads to: confirming a desktop's sign-in, joining a gathering with
// what one brings, or a drink friend request. Each flow runs to its end but shows nothing once
// the home page has closed (this object goes with it).
class HomeQrFlows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home page")
    // The open sheet; none while closed.
    Q_PROPERTY(QrCodeSheetState *sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(AddFriendDialogState *addFriend READ addFriend CONSTANT)
    Q_PROPERTY(GatheringItemChoiceState *itemChoice READ itemChoice CONSTANT)

public:
    struct Dependencies
    {
        const AppServer &server;
        QPointer<Preferences> preferences;
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        // Missing: the scanner says there is no camera.
        QPointer<QrCodeScanner> scanner;
        // Missing: copying the id does nothing.
        QPointer<Clipboard> clipboard;
        // After a join: the home page fetches its gatherings again.
        std::function<void()> gatheringJoined;
    };

    explicit HomeQrFlows(Dependencies dependencies, QObject *parent = nullptr);

    QrCodeSheetState *sheet() const { return m_sheet; }
    AddFriendDialogState *addFriend() { return &m_addFriend; }
    GatheringItemChoiceState *itemChoice() { return &m_itemChoice; }

    // The QR action.
    Q_INVOKABLE void openSheet();
    // The sheet closed, by the user or by its scan button.
    Q_INVOKABLE void sheetClosed();

    // A scanned text, to the flow its kind calls for.
    QCoro::Task<> handleScannedQr(QString text);
    QCoro::Task<> handleScannedDesktopLogin(QString token);
    QCoro::Task<> handleScannedGatheringJoin(QString gatheringId);
    QCoro::Task<> handleScannedFriend(QString clientId);

signals:
    void sheetChanged();

private:
    QCoro::Task<> scan();
    void showError(const QString &text);

    Dependencies m_deps;
    QPointer<QrCodeSheetState> m_sheet;
    AddFriendDialogState m_addFriend;
    GatheringItemChoiceState m_itemChoice;
};
