/*
 * Keeps at most one profile sheet open: showing a new sheet closes the old one, and each show call
 * completes only when the sheet it made has finished. Closing a sheet also closes the image viewer
 * above it.
 */
#include "app/profile_sheet_host.h"

#include "utils/signal_awaiter.h"

ProfileSheetHost::ProfileSheetHost(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{}

QCoro::Task<> ProfileSheetHost::showUserProfileSheet(ProfileSheetRequest request)
{
    // A sheet still open finishes first, so its own caller's wait completes.
    sheetClosed();
    auto *sheet = new UserProfileSheetState(
        {.chat = m_deps.chat,
         .router = m_deps.router,
         .snackBars = m_deps.snackBars,
         .showProfileSheet = [this](ProfileSheetRequest next) { showUserProfileSheet(std::move(next)); },
         .openImageViewer = [this](QString url) { showImage(url); },
         .closeDelay = m_deps.closeDelay},
        std::move(request), this);
    connect(sheet, &UserProfileSheetState::closeRequested, this, &ProfileSheetHost::sheetClosed);
    m_sheet = sheet;
    emit sheetChanged();
    for (;;) {
        // Finishes of earlier sheets reach this wait too; only this call's own sheet ends it.
        UserProfileSheetState *finished = co_await awaitSignal(this, &ProfileSheetHost::sheetFinished);
        if (finished == sheet)
            co_return;
    }
}

void ProfileSheetHost::sheetClosed()
{
    closeImageViewer();
    if (!m_sheet)
        return;
    // Its actions that lead elsewhere go on without it; the view lets go first.
    UserProfileSheetState *closing = m_sheet;
    m_sheet = nullptr;
    emit sheetChanged();
    emit sheetFinished(closing);
    closing->deleteLater();
}

void ProfileSheetHost::closeImageViewer()
{
    // An empty url means that no picture is shown.
    showImage(QString());
}

void ProfileSheetHost::showImage(const QString &url)
{
    if (m_viewerImageUrl == url)
        return;
    m_viewerImageUrl = url;
    emit viewerImageUrlChanged();
}
