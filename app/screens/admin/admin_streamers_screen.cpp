/*
 * Backs the admin list of streamers: `fetch` fills the list model, while `link` and `unlink` turn
 * a row into a coroutine that asks the user first, then the server. A link waits for a member
 * chosen in the user search sheet, and an unlink waits for a confirmation dialog. Each step checks
 * that the screen still exists after every wait, and a successful change reloads the whole list so
 * the rows show the server's links. Failures end with an error snack bar and leave the list as it
 * was.
 */
#include "screens/admin/admin_streamers_screen.h"

#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "screens/admin/user_search_sheet.h"
#include "services/chat/chat_service.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

namespace {
// The QML view the dialog host shows for the user search sheet.
const QUrl sheetView(QStringLiteral("qrc:/Lumtra/screens/admin/UserSearchSheet.qml"));
} // namespace

AdminStreamersScreenState::AdminStreamersScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    load();
}

void AdminStreamersScreenState::load()
{
    fetch();
}

QCoro::Task<> AdminStreamersScreenState::fetch()
{
    QPointer<AdminStreamersScreenState> self(this);
    setLoading(true);
    QList<StreamerInfo> list = co_await m_deps.chat.fetchAdminStreamers();
    if (!self)
        co_return;
    m_streamers.setStreamers(std::move(list));
    setLoading(false);
}

void AdminStreamersScreenState::link(int row)
{
    // Rows outside the list are ignored. The streamer is passed by value, so the coroutine keeps
    // its own copy even if a reload replaces the list while it waits.
    if (row >= 0 && row < m_streamers.rowCount())
        linkStreamer(m_streamers.streamers().at(row));
}

void AdminStreamersScreenState::unlink(int row)
{
    if (row >= 0 && row < m_streamers.rowCount())
        unlinkStreamer(m_streamers.streamers().at(row));
}

QCoro::Task<std::optional<ChatUser>> AdminStreamersScreenState::pickUser()
{
    // Each call builds a new sheet with its own typing timer from `makeTimer`.
    auto *sheet = new UserSearchSheetState(m_deps.chat, m_deps.makeTimer());
    // The member is read from the sheet once it emits `finished`; a sheet closed without a choice
    // gives none.
    const auto chosen = [](const UserSearchSheetState &closed) { return closed.chosen(); };
    co_return co_await m_deps.dialogs.ask(sheetView, sheet, &UserSearchSheetState::finished, chosen);
}

QCoro::Task<> AdminStreamersScreenState::linkStreamer(StreamerInfo streamer)
{
    QPointer<AdminStreamersScreenState> self(this);
    const std::optional<ChatUser> user = co_await pickUser();
    // A dismissed sheet ends here without any server request.
    if (!user || !self)
        co_return;
    const bool done = co_await m_deps.chat.linkStreamerToUser(streamer.id, user->id);
    if (!self)
        co_return;
    if (!done) {
        m_deps.snackBars.show(QStringLiteral("Fehler beim Verknüpfen"), SnackBarHost::Kind::Error,
                              snackDuration);
        co_return;
    }
    m_deps.snackBars.show(streamer.name + QStringLiteral(" → ") + user->displayName +
                              QStringLiteral(" verknüpft ✓"),
                          SnackBarHost::Kind::Success, snackDuration);
    // The list is loaded again so the row shows its new link.
    load();
}

QCoro::Task<> AdminStreamersScreenState::unlinkStreamer(StreamerInfo streamer)
{
    QPointer<AdminStreamersScreenState> self(this);
    ConfirmDialog question{.title = QStringLiteral("Verknüpfung lösen?"),
                           .text = streamer.name + QStringLiteral(" wird von ") +
                                   streamer.linkedDisplayName.value_or(QString()) +
                                   QStringLiteral(" getrennt."),
                           .cancelLabel = QStringLiteral("Abbrechen"),
                           .confirmLabel = QStringLiteral("Lösen"),
                           .destructive = true};
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(question));
    if (!confirmed || !self)
        co_return;
    const bool done = co_await m_deps.chat.unlinkStreamer(streamer.id);
    if (!self)
        co_return;
    if (!done) {
        m_deps.snackBars.show(QStringLiteral("Fehler"), SnackBarHost::Kind::Error, snackDuration);
        co_return;
    }
    m_deps.snackBars.show(QStringLiteral("Verknüpfung gelöst"), SnackBarHost::Kind::Warning, snackDuration);
    // A success also reloads the list, shown with a warning-style snack bar.
    load();
}

void AdminStreamersScreenState::back()
{
    m_deps.router.back();
}

void AdminStreamersScreenState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
