/*
 * Checks and sends the pseudonym a new member types. submit trims the text and validates it: a
 * complaint is shown as the error, otherwise send marks the page busy, awaits setPseudonym and
 * either navigates on or clears busy with an error.
 */
#include "screens/sign_in/pseudonym_screen.h"

#include "navigation/in_app_location.h"
#include "navigation/router.h"
#include "services/session/oauth_service.h"

#include <QPointer>

PseudonymScreenState::PseudonymScreenState(Dependencies dependencies, std::optional<QString> next,
                                           QObject *parent)
    : QObject(parent), m_deps(dependencies), m_next(std::move(next))
{}

std::optional<QString> PseudonymScreenState::validate(const QString &trimmed)
{
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte ein Pseudonym eingeben.");
    // Sizes count UTF-16 units of the trimmed text; for example " a " trims to "a", size 1, and
    // gets the two-character complaint.
    if (trimmed.size() < 2)
        return QStringLiteral("Mindestens 2 Zeichen.");
    // With maximum at 30, a 31-unit name is refused and a 30-unit one passes.
    if (trimmed.size() > maximum)
        return QStringLiteral("Maximal 30 Zeichen.");
    return std::nullopt;
}

void PseudonymScreenState::setText(const QString &text)
{
    // An unchanged text emits nothing, so QML bindings that write back the same value do not loop.
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

void PseudonymScreenState::submit()
{
    if (m_busy)
        return;
    const QString trimmed = m_text.trimmed();
    if (const std::optional<QString> complaint = validate(trimmed)) {
        m_error = *complaint;
        emit changed();
        return;
    }
    send(trimmed);
}

QCoro::Task<> PseudonymScreenState::send(QString pseudonym)
{
    m_busy = true;
    m_error.clear();
    emit changed();
    QPointer<PseudonymScreenState> self(this);
    Router &router = m_deps.router;
    const bool accepted = co_await m_deps.oauth.setPseudonym(pseudonym);
    if (!self)
        co_return;
    // busy stays true on success, so no second submit can run while the page is replaced.
    if (accepted) {
        router.go(inAppLocation(m_next));
        co_return;
    }
    m_busy = false;
    m_error = QStringLiteral("Pseudonym konnte nicht gesetzt werden. Bitte erneut versuchen.");
    emit changed();
}
