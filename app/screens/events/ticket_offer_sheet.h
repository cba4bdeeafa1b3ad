#pragma once

#include "models/ticket_offer.h"
#include "models/ticket_offer_input.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <functional>
#include <optional>

class SnackBarHost;

// The sheet in which the user offers tickets or changes the own offer: how they change hands,
// the price of one and how many.
class TicketOfferSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the event page")
    Q_PROPERTY(QStringList methodLabels READ methodLabels CONSTANT)
    Q_PROPERTY(int methodIndex READ methodIndex NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY changed)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY changed)

public:
    static constexpr int maxCount = 20;

    struct Dependencies
    {
        SnackBarHost &snackBars;
        // Gets the sheet's result once the user saves a valid offer.
        std::function<void(TicketOfferInput)> onSave;
    };

    // Starts from `existing`, else from "on_site", one ticket and "0,00".
    TicketOfferSheetState(Dependencies dependencies, const std::optional<TicketOffer> &existing,
                          QObject *parent = nullptr);

    // A finite price of 0 or more, "," read as "."; none otherwise.
    static std::optional<double> readPrice(const QString &text);

    QStringList methodLabels() const;
    int methodIndex() const;
    QString transferMethod() const { return m_method; }
    QString priceText() const { return m_priceText; }
    void setPriceText(const QString &text);
    int count() const { return m_count; }
    bool canDecrease() const { return m_count > 1; }
    bool canIncrease() const { return m_count < maxCount; }

    // The drop-down's entry; an index outside the list chooses "on_site".
    Q_INVOKABLE void chooseMethod(int index);
    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();
    // "Ticketangebot speichern": hands on the offer, or says the price is not valid.
    Q_INVOKABLE void save();

signals:
    void changed();

private:
    Dependencies m_deps;
    QString m_method;
    QString m_priceText;
    int m_count = 1;
};
