/*
 * Builds the environment that sign-in and sign-out work on, with local stores that write a line
 * for each step instead of touching storage. A test can then read the order of the store calls and
 * which chat_jwt was stored at each one. The message-cache init reports cacheOpens, and the cache
 * purge waits purgeDelay before it records. The other steps record success at once.
 * seedPreviousSession fills preferences with a former member's keys, so a test can check what a
 * hand-off keeps or clears.
 */
#include "sign_in_fixture.h"

#include "app/app_context.h"
#include "platform/session_keys.h"

#include <QCoroTimer>
#include <QTimer>

namespace {

// The token is read when the step runs, so "-" marks a step that ran after the token was removed.
// The step then reports the given result.
QCoro::Task<bool> recordStep(SignInFixture *fixture, QString step, bool result)
{
    const std::optional<QString> token = fixture->preferences.getString(QStringLiteral("chat_jwt"));
    fixture->steps.append(QStringLiteral("%1 token=%2").arg(step, token.value_or(QStringLiteral("-"))));
    co_return result;
}

// A zero or negative delay records without a timer. With a delay, the token is read after the
// wait, so a test that changes it during the hold sees the new value.
QCoro::Task<bool> delayedStep(SignInFixture *fixture, QString step, std::chrono::milliseconds delay)
{
    if (delay > std::chrono::milliseconds(0)) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // The timer is local, so it lives exactly as long as this wait on the event loop.
        co_await timer;
    }
    co_return co_await recordStep(fixture, step, true);
}

// The avatar purge returns nothing, so the recorded result is discarded.
QCoro::Task<> recordAvatarStep(SignInFixture *fixture)
{
    co_await recordStep(fixture, QStringLiteral("purgeAvatars"), true);
}

} // namespace

SignInFixture::SignInFixture(const QString &baseUrl)
    : serverUrl(baseUrl), server(AppContext::network(), &preferences, serverUrl),
      chat(&preferences, nullptr, serverUrl, ChatService::Timing{}, {.server = server}),
      session({.chat = chat,
               .auth = auth,
               .preferences = &preferences,
               .stores = {
                   .initMessageCache =
                       [this] { return recordStep(this, QStringLiteral("initMessageCache"), cacheOpens); },
                   .purgeMessageCache =
                       [this] { return delayedStep(this, QStringLiteral("purgeMessageCache"), purgeDelay); },
                   .purgeOfflineQueue =
                       [this] { return recordStep(this, QStringLiteral("purgeOfflineQueue"), true); },
                   .purgeAvatars = [this] { return recordAvatarStep(this); }}})
{}

SignInFixture::~SignInFixture() = default;

void SignInFixture::seedPreviousSession()
{
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("chat_jwt"), QStringLiteral("old-token")},
        {QStringLiteral("chat_user_id"), QStringLiteral("old-user")},
        {QStringLiteral("beer_client_id"), QStringLiteral("old-user")},
        {QStringLiteral("beer_display_name"), QStringLiteral("Old Name")},
        {QStringLiteral("chat_avatar_url"), QStringLiteral("https://x.example/old.png")},
        {QStringLiteral("chat_draft_c1"), QStringLiteral("Entwurf eins")},
        {QStringLiteral("chat_draft_c2"), QStringLiteral("Entwurf zwei")},
        {QStringLiteral("device_id"), QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")},
        {QStringLiteral("notif_direct"), QStringLiteral("all")},
        {QStringLiteral("notif_chat_c1"), QStringLiteral("mute")},
        {QStringLiteral("av_url_u2"), QStringLiteral("https://x.example/u2.png")},
    };
    for (const auto &[key, value] : values)
        preferences.setString(key, value);
}
