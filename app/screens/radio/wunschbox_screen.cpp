/*
 * Holds the song-request form. The setters emit inputsChanged only on real changes. send
 * validates, marks sending and starts submit, which trims the fields, sends the request for the
 * radio's selected station and records either sent or an error. startOver clears the inputs and
 * the sent flag, and the sender name is read once at construction.
 */
#include "screens/radio/wunschbox_screen.h"

#include "api/api_client.h"
#include "navigation/router.h"
#include "platform/preferences.h"
#include "providers/radio_notifier.h"
#include "services/session/signed_in_account.h"

WunschboxScreenState::WunschboxScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    loadSenderName();
}

void WunschboxScreenState::loadSenderName()
{
    if (!m_deps.preferences)
        return;
    // The account's display name is preferred, then the chat display name. If both are blank, the
    // Anonym default stays.
    const SignedInAccount account(m_deps.preferences);
    for (const QString &stored : {account.displayName(), account.chatDisplayName().value_or(QString())}) {
        const QString name = stored.trimmed();
        if (!name.isEmpty()) {
            m_senderName = name;
            return;
        }
    }
}

void WunschboxScreenState::setArtist(const QString &artist)
{
    if (artist == m_artist)
        return;
    m_artist = artist;
    emit inputsChanged();
}

void WunschboxScreenState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit inputsChanged();
}

void WunschboxScreenState::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit inputsChanged();
}

QString WunschboxScreenState::confirmation() const
{
    // %1 is the title and %2 the artist, both untrimmed.
    return QStringLiteral("\"%1\" von %2").arg(m_title, m_artist);
}

void WunschboxScreenState::send()
{
    // A second send while one is pending is ignored.
    if (m_sending)
        return;
    // A blank title or artist sets the error without sending; the message may be empty.
    if (m_title.trimmed().isEmpty() || m_artist.trimmed().isEmpty()) {
        m_error = QStringLiteral("Bitte Titel und Interpret eingeben.");
        emit progressChanged();
        return;
    }
    m_sending = true;
    m_error.clear();
    emit progressChanged();
    // Without a radio, index 0 is used. The clamp keeps an out-of-range selection inside the
    // table; for example, index 7 with 5 stations uses index 4.
    const int index = m_deps.radio ? m_deps.radio->selectedIndex() : 0;
    submit(m_deps.stations.at(size_t(std::clamp(index, 0, int(m_deps.stations.size()) - 1))).id);
}

QCoro::Task<> WunschboxScreenState::submit(QString stationId)
{
    QPointer<WunschboxScreenState> self(this);
    const QString artist = m_artist.trimmed();
    const QString title = m_title.trimmed();
    const QString message = m_message.trimmed();
    // An empty message is sent as absent rather than as an empty string. w1 joins the two fields,
    // so artist A and title B give "A - B".
    WunschRequest request{.message = message.isEmpty() ? std::nullopt : std::optional<QString>(message),
                          .name = m_senderName,
                          .stationId = stationId,
                          .w1 = artist + QStringLiteral(" - ") + title,
                          .w1Artist = artist,
                          .w1Title = title};
    const ApiResult<QJsonObject> answer = co_await m_deps.api.sendWunsch(std::move(request));
    if (!self)
        co_return;
    // The typed fields are kept on both outcomes. After a failure they can be sent again; after
    // success they stay until startOver.
    m_sending = false;
    if (answer.ok())
        m_sent = true;
    else
        m_error = QStringLiteral("Fehler: ") + answer.error();
    emit progressChanged();
}

void WunschboxScreenState::startOver()
{
    m_sent = false;
    m_artist.clear();
    m_title.clear();
    m_message.clear();
    emit inputsChanged();
    // Both signals fire so the form and the confirmation update together.
    emit progressChanged();
}

void WunschboxScreenState::back()
{
    m_deps.router.back();
}
