#pragma once

#include "screens/profile/user_profile_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <chrono>

// The one place that shows a member's profile sheet above the whole window, and the full-window
// picture its avatar opens above it. Any page asks; the root view shows the current sheet and
// reports when it closes.
class ProfileSheetHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made at start, shown by the root view")
    // The open sheet; none while closed.
    Q_PROPERTY(UserProfileSheetState *sheet READ sheet NOTIFY sheetChanged)
    // The picture shown above the sheet; empty while none is.
    Q_PROPERTY(QString viewerImageUrl READ viewerImageUrl NOTIFY viewerImageUrlChanged)

public:
    struct Dependencies
    {
        ChatService &chat;
        Router &router;
        SnackBarHost &snackBars;
        std::chrono::milliseconds closeDelay{20};
    };

    explicit ProfileSheetHost(Dependencies dependencies, QObject *parent = nullptr);

    // The window's host. Defined in app/app/app_wiring.cpp.
    static ProfileSheetHost &instance();

    // Completes when this sheet closes; a sheet still open closes first.
    QCoro::Task<> showUserProfileSheet(ProfileSheetRequest request);
    // The shown sheet closed, by the user or by its own action.
    Q_INVOKABLE void sheetClosed();
    Q_INVOKABLE void closeImageViewer();

    UserProfileSheetState *sheet() const { return m_sheet; }
    QString viewerImageUrl() const { return m_viewerImageUrl; }

signals:
    void sheetChanged();
    void viewerImageUrlChanged();
    // `sheet` closed; it goes once the event loop is back.
    void sheetFinished(UserProfileSheetState *sheet);

private:
    Dependencies m_deps;
    QPointer<UserProfileSheetState> m_sheet;
    QString m_viewerImageUrl;

    void showImage(const QString &url);
};
