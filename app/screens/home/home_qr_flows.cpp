/*
 * Drives the home page's QR action: openSheet creates the sheet with the signed-in client id, the
 * sheet's scan button closes it and starts the scanner, and a scanned text is routed by its prefix
 * to a desktop login, a gathering join or a friend request. The coroutine flows keep a QPointer to
 * this object and stop after any await that outlived it, so no dialog, snack bar or navigation
 * follows once the object is gone. Errors go through showError as error-kind snack bars.
 */
#include "screens/home/home_qr_flows.h"

#include "api/app_server.h"
#include "api/gatherings_api.h"
#include "api/qr_login_api.h"
#include "navigation/app_locations.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "providers/drink_client_lookup.h"
#include "screens/friends/qr_scan.h"
#include "screens/sign_in/qr_scan_login_screen.h"
#include "services/session/signed_in_account.h"
#include "utils/qr_code_prefixes.h"

#include <QJsonObject>

#include <algorithm>

namespace {

// Upper bound for looking up a scanned friend's display name; when it runs out, the placeholder
// name stays.
constexpr std::chrono::milliseconds nameLookupTimeout{5000};

// An id that fits into the join path as one segment: "." and ".." would climb out of it.
bool isGatheringId(const QString &id)
{
    // Beyond the empty text and the two dot segments, only ids containing control characters are
    // rejected.
    if (id.isEmpty() || id == QLatin1StringView(".") || id == QLatin1StringView(".."))
        return false;
    return std::none_of(id.cbegin(), id.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

HomeQrFlows::HomeQrFlows(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{}

void HomeQrFlows::openSheet()
{
    // One sheet at a time: a request while one is open does nothing.
    if (m_sheet)
        return;
    const SignedInAccount account(m_deps.preferences);
    std::optional<QString> clientId = account.clientId();
    const QString name = account.displayName();
    // An empty stored client id is treated the same as having none.
    if (clientId && clientId->isEmpty())
        clientId.reset();
    SnackBarHost *snackBars = &m_deps.snackBars;
    m_sheet =
        new QrCodeSheetState({.userId = clientId, .displayName = name, .texts = QrCodeSheetTexts::home()},
                             {.clipboard = m_deps.clipboard,
                              .showMessage = [snackBars](const QString &text) { snackBars->show(text); }},
                             this);
    // Closes the sheet before scanning, so it is gone by the time the scanner shows.
    connect(m_sheet, &QrCodeSheetState::scanRequested, this, [this] {
        sheetClosed();
        scan();
    });
    emit sheetChanged();
}

void HomeQrFlows::sheetClosed()
{
    if (!m_sheet)
        return;
    // deleteLater rather than delete: this can run inside the sheet's own scanRequested emission,
    // and destroying the sender there would remove it while it is still emitting.
    m_sheet->deleteLater();
    m_sheet = nullptr;
    emit sheetChanged();
}

QCoro::Task<> HomeQrFlows::scan()
{
    QPointer<HomeQrFlows> self(this);
    QrScannerPurpose purpose = QrScannerPurpose::home();
    const std::optional<QString> text =
        co_await scanQrCode(m_deps.router, m_deps.snackBars, m_deps.scanner, std::move(purpose));
    // A cancelled or failed scan gives no text and ends here; the self check skips handling when
    // this object was destroyed during the scan.
    if (self && text)
        co_await handleScannedQr(*text);
}

QCoro::Task<> HomeQrFlows::handleScannedQr(QString text)
{
    const QString trimmed = text.trimmed();
    // The login prefix is checked before the gathering prefix, and any text with neither is
    // treated as a friend's client id.
    if (trimmed.startsWith(QrCodePrefixes::login)) {
        const QString token = trimmed.mid(QrCodePrefixes::login.size()).trimmed();
        if (token.isEmpty())
            showError(QStringLiteral("Ungültiger Desktop-Login-QR-Code"));
        else
            co_await handleScannedDesktopLogin(token);
        co_return;
    }
    if (trimmed.startsWith(QrCodePrefixes::gathering)) {
        const QString id = trimmed.mid(QrCodePrefixes::gathering.size()).trimmed();
        if (!isGatheringId(id))
            showError(QStringLiteral("Ungültiger Gathering-QR-Code"));
        else
            co_await handleScannedGatheringJoin(id);
        co_return;
    }
    co_await handleScannedFriend(trimmed);
}

QCoro::Task<> HomeQrFlows::handleScannedDesktopLogin(QString token)
{
    QPointer<HomeQrFlows> self(this);
    ConfirmDialog dialog = QrScanLoginScreenState::signInQuestion();
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
    // Declining the question ends the flow without any message.
    if (!self || !confirmed)
        co_return;
    if (!m_deps.server.token()) {
        showError(QStringLiteral("Du bist nicht eingeloggt."));
        co_return;
    }
    // Lives in this frame: the call outlasts the home page when it closes meanwhile.
    const QrLoginApi api(m_deps.server);
    const ApiResult<QString> outcome = co_await api.confirm(token);
    if (!self)
        co_return;
    if (outcome.ok())
        m_deps.snackBars.show(outcome.value());
    else
        showError(outcome.error());
}

QCoro::Task<> HomeQrFlows::handleScannedGatheringJoin(QString gatheringId)
{
    QPointer<HomeQrFlows> self(this);
    // Checked before asking for items, so a signed-out user is never asked what they bring.
    if (!m_deps.server.token()) {
        showError(QStringLiteral("Bitte zuerst einloggen."));
        co_return;
    }
    const QStringList items = co_await m_itemChoice.ask();
    if (!self)
        co_return;
    const GatheringsApi api(m_deps.server);
    const ApiResult<bool> joined = co_await api.join(gatheringId, items);
    if (!self)
        co_return;
    if (!joined.ok()) {
        showError(joined.error());
        co_return;
    }
    // The callback is optional; an empty one is skipped.
    if (m_deps.gatheringJoined)
        m_deps.gatheringJoined();
    m_deps.snackBars.show(QStringLiteral("Gathering beigetreten. Jetzt seid ihr sichtbar!"));
    m_deps.router.push(QString(AppLocations::locations));
}

QCoro::Task<> HomeQrFlows::handleScannedFriend(QString clientId)
{
    QPointer<HomeQrFlows> self(this);
    const QString own = SignedInAccount(m_deps.preferences).clientId().value_or(QString());
    if (own.isEmpty()) {
        showError(QStringLiteral("Bitte zuerst einloggen und Pseudonym setzen."));
        co_return;
    }
    // Exactly the own id; the same id in other letters counts as someone else's.
    if (clientId == own) {
        m_deps.snackBars.show(QStringLiteral("Das ist dein eigener QR-Code 😄"));
        co_return;
    }
    // The server takes the sender's id from the session, not from a claim in the body.
    if (!m_deps.server.token()) {
        showError(QStringLiteral("Bitte zuerst einloggen."));
        co_return;
    }
    // Placeholder kept when the lookup fails, times out or has no non-empty display_name: "Trinker
    // #" followed by the id's first eight characters.
    QString name = QStringLiteral("Trinker #") + clientId.left(8);
    const std::optional<QJsonObject> client =
        co_await fetchDrinkClient(&m_deps.server, clientId, nameLookupTimeout);
    if (!self)
        co_return;
    const QJsonValue displayName = client ? client->value(QLatin1StringView("display_name")) : QJsonValue();
    if (displayName.isString() && !displayName.toString().isEmpty())
        name = displayName.toString();
    const bool add = co_await m_addFriend.ask(name);
    if (!self || !add)
        co_return;
    const GatheringsApi api(m_deps.server);
    const ApiResult<bool> accepted = co_await api.sendFriendRequest(own, clientId);
    if (!self)
        co_return;
    if (!accepted.ok()) {
        showError(accepted.error());
        co_return;
    }
    // A true result means the request made the two friends at once; false means it was only sent.
    m_deps.snackBars.show(accepted.value() ? QStringLiteral("Ihr seid jetzt Freunde!")
                                           : QStringLiteral("📩 Anfrage gesendet!"));
}

void HomeQrFlows::showError(const QString &text)
{
    m_deps.snackBars.show(text, SnackBarHost::Kind::Error);
}
