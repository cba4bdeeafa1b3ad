/*
 * Holds the ticket offer form for QML. The method, price text and count start from an existing
 * offer or from defaults, and each edit emits changed. save parses the price text, then either
 * hands the offer to onSave or shows an error snack bar and keeps the sheet as it is.
 */
#include "screens/events/ticket_offer_sheet.h"

#include "navigation/snack_bar_host.h"
#include "utils/ticket_transfer.h"

#include <cmath>

TicketOfferSheetState::TicketOfferSheetState(Dependencies dependencies,
                                             const std::optional<TicketOffer> &existing, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_method(QStringLiteral("on_site")),
      m_priceText(QStringLiteral("0,00"))
{
    if (!existing)
        return;
    // An unknown method stays as it is until the user picks one.
    if (!existing->transferMethod.isEmpty())
        m_method = existing->transferMethod;
    m_count = existing->ticketCountAvailable;
    // The price is shown with two decimals and a decimal comma, so 12.5 becomes "12,50".
    m_priceText = QString::number(existing->priceEur, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<double> TicketOfferSheetState::readPrice(const QString &text)
{
    bool ok = false;
    // Every comma becomes a point before parsing, so " 7,5 " reads as 7.5. A text such as
    // "1.234,5" becomes "1.234.5" and fails.
    const double price = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(price) || price < 0)
        return std::nullopt;
    return price;
}

QStringList TicketOfferSheetState::methodLabels() const
{
    QStringList labels;
    for (const QString &method : ticketTransferMethods())
        labels.append(ticketTransferLabel(method));
    return labels;
}

int TicketOfferSheetState::methodIndex() const
{
    // Gives -1 when m_method is not in the list, such as an unknown method kept from an existing
    // offer.
    return int(ticketTransferMethods().indexOf(m_method));
}

void TicketOfferSheetState::setPriceText(const QString &text)
{
    if (text == m_priceText)
        return;
    m_priceText = text;
    emit changed();
}

void TicketOfferSheetState::chooseMethod(int index)
{
    const QStringList &methods = ticketTransferMethods();
    m_method = index >= 0 && index < methods.size() ? methods.at(index) : QStringLiteral("on_site");
    emit changed();
}

void TicketOfferSheetState::decrease()
{
    if (!canDecrease())
        return;
    --m_count;
    emit changed();
}

void TicketOfferSheetState::increase()
{
    if (!canIncrease())
        return;
    ++m_count;
    emit changed();
}

void TicketOfferSheetState::save()
{
    // The price is checked only here, so the field may hold any text while the user edits it.
    const std::optional<double> price = readPrice(m_priceText);
    if (!price) {
        m_deps.snackBars.show(QStringLiteral("Bitte einen gültigen Preis eingeben."), true);
        return;
    }
    m_deps.onSave(
        TicketOfferInput{.transferMethod = m_method, .pricePerTicket = *price, .ticketCount = m_count});
}
