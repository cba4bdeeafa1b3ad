#pragma once

#include <QObject>
#include <QQmlEngine>

// The typed confirmation before the account is deleted: "Löschen" answers yes only while the
// trimmed input is exactly the confirmation word.
class AccountDeletionDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the settings page")
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY inputChanged)

public:
    static constexpr QStringView confirmationWord = u"LÖSCHEN";

    using QObject::QObject;
    // A dialog closed without an answer counts as no.
    ~AccountDeletionDialogState() override;

    QString input() const { return m_input; }
    void setInput(const QString &input);
    bool canDelete() const { return m_input == confirmationWord; }

    // "Löschen": yes, ignored while the word does not match.
    Q_INVOKABLE void confirm();
    // "Abbrechen", Escape or any other way of closing: no.
    Q_INVOKABLE void dismiss();

signals:
    void inputChanged();
    // Once per dialog.
    void answered(bool confirmed);

private:
    void answer(bool confirmed);

    // Trimmed after every change.
    QString m_input;
    bool m_answered = false;
};
