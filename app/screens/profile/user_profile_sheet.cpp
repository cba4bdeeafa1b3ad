/*
 * Backs a member's profile sheet. The constructor decides whether the sheet shows the viewer's own
 * profile and starts load, which awaits the profile and then the mutual data, stores both
 * together, emits changed once and only then starts listening for presence updates. Until the
 * profile arrives, the getters fall back to the values in the request. Each navigating action goes
 * through a run coroutine, and they all share the m_navigating flag, so only the first of them in
 * the sheet's life goes ahead. Each copies what it needs before emitting closeRequested, and the
 * friend request is guarded separately by m_requesting and m_requestSent.
 */
#include "screens/profile/user_profile_sheet.h"

#include "models/presence_event.h"
#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "services/chat/chat_service.h"
#include "widgets/mutual_rows.h"

#include <QCoroTimer>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Searches the list by id in order and returns a pointer into it, or null when no chat matches.
// The pointer stays valid only while that list is neither changed nor destroyed.
const MutualChat *findChat(const QList<MutualChat> &chats, const QString &chatId)
{
    const auto found = std::find_if(chats.cbegin(), chats.cend(),
                                    [&chatId](const MutualChat &chat) { return chat.id == chatId; });
    return found == chats.cend() ? nullptr : &*found;
}

} // namespace

UserProfileSheetState::UserProfileSheetState(Dependencies dependencies, ProfileSheetRequest request,
                                             QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_request(std::move(request))
{
    // The request's own id wins over the chat service's current user. With neither, the empty
    // string makes the comparison below fail.
    const QString ownId =
        (m_request.myUserId ? *m_request.myUserId : m_deps.chat.currentUserId().value_or(QString()))
            .trimmed();
    // A blank own id never counts as a match, even when the requested userId is also blank.
    m_isOwnSheet = !ownId.isEmpty() && ownId == m_request.userId;
    // The returned task is dropped. The coroutine runs to its first await, and the rest resumes
    // later behind its own QPointer check.
    load();
}

QString UserProfileSheetState::ratingText(qint64 up, qint64 down, const QString &noun)
{
    const qint64 total = up + down;
    // A zero total, or a negative one, yields the placeholder instead of dividing by zero.
    if (total < 1)
        return QStringLiteral("Noch keine Bewertungen");
    // Halves round up.
    const qint64 percent = qint64(std::floor(double(up) * 100.0 / double(total) + 0.5));
    return QStringLiteral("%1% positiv • %2 %3").arg(percent).arg(total).arg(noun);
}

QString UserProfileSheetState::chatLocation(const QString &chatId, const QString &chatType,
                                            const QString &title, const QString &returnTo)
{
    // The chat type and title are always added. The returnTo value is appended only when it is not
    // blank, and it is passed untrimmed.
    AppLocations::Query query{{QLatin1StringView("chatType"), chatType}, {QLatin1StringView("title"), title}};
    if (!returnTo.trimmed().isEmpty())
        query.append({QLatin1StringView("returnTo"), returnTo});
    return AppLocations::chat(chatId, query);
}

QString UserProfileSheetState::avatarUrl() const
{
    // A profile avatar that is missing or only whitespace falls back to the request's avatar, or
    // else to the empty string.
    if (m_profile && m_profile->avatarUrl && !m_profile->avatarUrl->trimmed().isEmpty())
        return *m_profile->avatarUrl;
    return m_request.avatarUrl.value_or(QString());
}

QString UserProfileSheetState::sellerRating() const
{
    // Before the profile loads, both ratings show the placeholder, because a total of zero is
    // below one.
    return m_profile ? ratingText(m_profile->sellerUp, m_profile->sellerDown, QStringLiteral("Angebote"))
                     : ratingText(0, 0, QStringLiteral("Angebote"));
}

QString UserProfileSheetState::buyerRating() const
{
    return m_profile ? ratingText(m_profile->buyerUp, m_profile->buyerDown, QStringLiteral("Käufe"))
                     : ratingText(0, 0, QStringLiteral("Käufe"));
}

QString UserProfileSheetState::friendState() const
{
    // A sent request takes precedence over the profile's friend flag, so the pill shows sent right
    // after success without refetching the profile.
    if (m_requestSent)
        return QStringLiteral("sent");
    if (m_profile && m_profile->isFriend)
        return QStringLiteral("friends");
    return QStringLiteral("add");
}

QVariantList UserProfileSheetState::mutualGroups() const
{
    // Each mutual list stays empty until the mutual data loads, and also when fetchMutual returned
    // nothing.
    return m_mutual ? MutualRows::ofChats(m_mutual->groups) : QVariantList();
}

QVariantList UserProfileSheetState::mutualEvents() const
{
    return m_mutual ? MutualRows::ofChats(m_mutual->events) : QVariantList();
}

QVariantList UserProfileSheetState::mutualFriends() const
{
    return m_mutual ? MutualRows::ofFriends(m_mutual->mutualFriends) : QVariantList();
}

QCoro::Task<> UserProfileSheetState::load()
{
    // The QPointer becomes null if the sheet is deleted while a fetch is pending, so each resume
    // checks it before touching members.
    QPointer<UserProfileSheetState> self(this);
    std::optional<ChatUserProfile> profile = co_await m_deps.chat.fetchUserProfile(m_request.userId);
    if (!self)
        co_return;
    // The two fetches run one after the other. Neither result is stored until both have returned,
    // so the page goes from loading to its full state with a single changed signal.
    std::optional<MutualData> mutual = co_await m_deps.chat.fetchMutual(m_request.userId);
    if (!self)
        co_return;
    m_profile = std::move(profile);
    m_mutual = std::move(mutual);
    // Loading ends even when both fetches returned nothing; the getters then keep the request's
    // fallbacks.
    m_loading = false;
    emit changed();
    // UniqueConnection keeps a repeated load from connecting the handler twice.
    connect(&m_deps.chat, &ChatService::onPresence, this, &UserProfileSheetState::handlePresence,
            Qt::UniqueConnection);
}

void UserProfileSheetState::handlePresence(const PresenceEvent &presence)
{
    // Ignores events until a profile exists, events whose userId is not a string, and events for
    // other users.
    if (!m_profile || !presence.userId.isString() || presence.userId.toString() != m_request.userId)
        return;
    m_profile->online = presence.online;
    emit changed();
}

void UserProfileSheetState::write()
{
    runWrite();
}

void UserProfileSheetState::befriend()
{
    runBefriend();
}

void UserProfileSheetState::openGroup(const QString &chatId)
{
    // An unknown chatId, or missing mutual data, does nothing.
    const MutualChat *chat = m_mutual ? findChat(m_mutual->groups, chatId) : nullptr;
    if (chat)
        runPushAfterClose(chatLocation(chat->id, QStringLiteral("group"), chat->name, m_request.returnTo));
}

void UserProfileSheetState::openEvent(const QString &chatId)
{
    const MutualChat *chat = m_mutual ? findChat(m_mutual->events, chatId) : nullptr;
    if (!chat)
        return;
    // An event chat with a non-blank eventId opens the event page. Otherwise its chat opens with
    // the event chat type.
    const QString eventId = chat->eventId.value_or(QString()).trimmed();
    runPushAfterClose(eventId.isEmpty()
                          ? chatLocation(chat->id, QStringLiteral("event"), chat->name, m_request.returnTo)
                          : AppLocations::event(eventId));
}

void UserProfileSheetState::openFriend(const QString &userId)
{
    if (!m_mutual)
        return;
    const auto found = std::find_if(m_mutual->mutualFriends.cbegin(), m_mutual->mutualFriends.cend(),
                                    [&userId](const MutualFriend &entry) { return entry.id == userId; });
    if (found == m_mutual->mutualFriends.cend())
        return;
    // The friend's sheet keeps the same returnTo. myUserId is left empty, so that sheet asks the
    // chat service for the current user.
    runOpenFriend({.displayName = found->displayName,
                   .returnTo = m_request.returnTo,
                   .userId = found->id,
                   .avatarUrl = found->avatarUrl,
                   .myUserId = std::nullopt,
                   .subtitle = std::nullopt});
}

void UserProfileSheetState::openAvatar()
{
    // Without a non-blank url or an image viewer callback, the tap does nothing.
    const QString url = avatarUrl().trimmed();
    if (!url.isEmpty() && m_deps.openImageViewer)
        m_deps.openImageViewer(url);
}

// The sheet is gone after `closeRequested`: the steps after it use only locals.
QCoro::Task<> UserProfileSheetState::runWrite()
{
    // Once any navigating action has started, later calls to this or to the other navigating
    // actions return here, because the flag is never cleared.
    if (m_navigating)
        co_return;
    m_navigating = true;
    Router &router = m_deps.router;
    SnackBarHost &snackBars = m_deps.snackBars;
    // These copies stay usable after closeRequested, unlike the members.
    const QString displayName = m_request.displayName;
    const QString returnTo = m_request.returnTo;
    emit closeRequested();
    const std::optional<QString> chatId = co_await m_deps.chat.openDirectChat(m_request.userId);
    // With no chat id, nothing navigates and an error snack bar is shown instead.
    if (!chatId) {
        qDebug() << "[UserProfileSheet] no direct chat came back";
        snackBars.show(QStringLiteral("Chat konnte nicht geöffnet werden"));
        co_return;
    }
    // The direct chat is titled with the request's display name, not the loaded profile's.
    router.go(chatLocation(*chatId, QStringLiteral("direct"), displayName, returnTo));
}

QCoro::Task<> UserProfileSheetState::runBefriend()
{
    // Taps while a request is pending, or after one succeeded, are ignored. After a failure
    // m_requestSent stays false, so another tap retries.
    if (m_requesting || m_requestSent)
        co_return;
    QPointer<UserProfileSheetState> self(this);
    // The requesting state is published before the await so the page can show progress.
    m_requesting = true;
    emit changed();
    const bool ok = co_await m_deps.chat.sendFriendRequest(m_request.userId);
    if (!self)
        co_return;
    m_requesting = false;
    m_requestSent = ok;
    emit changed();
    if (!ok)
        m_deps.snackBars.show(QStringLiteral("Freundschaftsanfrage konnte nicht gesendet werden."), true);
}

QCoro::Task<> UserProfileSheetState::runPushAfterClose(QString location)
{
    if (m_navigating)
        co_return;
    m_navigating = true;
    Router &router = m_deps.router;
    // The route changes only after closeDelay has passed since closeRequested; the default is 20
    // ms.
    const std::chrono::milliseconds delay = m_deps.closeDelay;
    emit closeRequested();
    co_await QCoro::sleepFor(delay);
    // The location is a by-value parameter held in the coroutine frame, so it outlives the sheet.
    router.go(location);
}

QCoro::Task<> UserProfileSheetState::runOpenFriend(ProfileSheetRequest request)
{
    if (m_navigating)
        co_return;
    m_navigating = true;
    // The opener is copied so it can still be called after the sheet is gone; the new sheet then
    // appears in this one's place.
    const ProfileSheetOpener show = m_deps.showProfileSheet;
    const std::chrono::milliseconds delay = m_deps.closeDelay;
    emit closeRequested();
    co_await QCoro::sleepFor(delay);
    show(std::move(request));
}
