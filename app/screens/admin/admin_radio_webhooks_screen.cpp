/*
 * Backs the admin page of per-station webhook addresses: `fetch` fills every field from the
 * server's map, and `save` sends one field through `store`. `loading` and `info` change only
 * through their setters, which emit only on a real change. Each row has its own saving flag, so a
 * second save of the same row is ignored until the first answer arrives.
 */
#include "screens/admin/admin_radio_webhooks_screen.h"

#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "services/chat/chat_service.h"

#include <QPointer>

AdminRadioWebhooksScreenState::AdminRadioWebhooksScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_fields(m_deps.stations)
{
    load();
}

void AdminRadioWebhooksScreenState::load()
{
    fetch();
}

QCoro::Task<> AdminRadioWebhooksScreenState::fetch()
{
    QPointer<AdminRadioWebhooksScreenState> self(this);
    setLoading(true);
    // A notice left by an earlier load is cleared before the new request.
    setInfo({});
    const QMap<QString, QString> urls = co_await m_deps.chat.fetchAdminRadioDiscordWebhooks();
    if (!self)
        co_return;
    // Fields run from the station table, so every station keeps a row even when the map holds none
    // of its addresses.
    m_fields.setUrls(urls);
    setLoading(false);
    // Refused and unset look the same here: the server answers no map to non-administrators.
    if (urls.isEmpty())
        setInfo(QStringLiteral("Keine Daten geladen (fehlende Admin-Rechte oder Server nicht erreichbar)."));
}

void AdminRadioWebhooksScreenState::setUrl(int row, const QString &url)
{
    // Rows outside the table are ignored.
    if (row >= 0 && row < m_fields.rowCount())
        m_fields.setUrl(row, url);
}

void AdminRadioWebhooksScreenState::save(int row)
{
    // A save already running for this row swallows the tap instead of sending a second request.
    if (row < 0 || row >= m_fields.rowCount() || m_fields.saving(row))
        return;
    m_fields.setSaving(row, true);
    store(m_fields.stationId(row), m_fields.url(row).trimmed());
}

QCoro::Task<> AdminRadioWebhooksScreenState::store(QString stationId, QString url)
{
    QPointer<AdminRadioWebhooksScreenState> self(this);
    const bool done = co_await m_deps.chat.setAdminRadioDiscordWebhook(stationId, url);
    if (!self)
        co_return;
    // The row is found again by station id rather than kept as a number from before the wait.
    m_fields.setSaving(m_fields.rowOf(stationId), false);
    if (done)
        m_deps.snackBars.show(QStringLiteral("Gespeichert"), SnackBarHost::Kind::Success);
    else
        m_deps.snackBars.show(QStringLiteral("Speichern fehlgeschlagen"), SnackBarHost::Kind::Error);
}

void AdminRadioWebhooksScreenState::back()
{
    m_deps.router.back();
}

void AdminRadioWebhooksScreenState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void AdminRadioWebhooksScreenState::setInfo(const QString &info)
{
    if (info == m_info)
        return;
    m_info = info;
    emit infoChanged();
}
