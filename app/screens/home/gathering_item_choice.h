#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

class PendingAnswer;

// "Was bringst du mit?" before joining a gathering: nine things as chips, any number chosen.
// The answer lists the chosen keys in the order they were chosen (a chip chosen again after
// being let go moves to the end); "Ohne Angabe" and closing the dialog give none.
class GatheringItemChoiceState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home page's QR flows")
    Q_PROPERTY(bool open READ open NOTIFY changed)
    // One map per item: "key", "text" (emoji and label) and "selected".
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)

public:
    struct Item
    {
        QLatin1StringView key;
        QString emoji;
        QString label;
    };
    // In the order the dialog shows them; the keys are those of a gathering's inventory.
    static const QList<Item> &all();

    using QObject::QObject;
    ~GatheringItemChoiceState() override;

    bool open() const { return m_open; }
    QVariantList items() const;
    QStringList selection() const { return m_selection; }

    // Shows the dialog with nothing chosen; completes with the answer. A dialog still open is
    // answered with none first.
    QCoro::Task<QStringList> ask();
    Q_INVOKABLE void toggle(const QString &key);
    // "Beitreten" (true) answers the chosen keys; "Ohne Angabe" and any other way of closing none.
    Q_INVOKABLE void finish(bool join);

signals:
    void changed();

private:
    bool m_open = false;
    QStringList m_selection;
    QPointer<PendingAnswer> m_pending;
};
