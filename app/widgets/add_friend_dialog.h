#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class PendingAnswer;

// The question before a friend request goes out: "Freund hinzufügen?" with the member's name.
// A page owns one and its view shows it while it is open; when the page closes with the dialog
// open, the question ends with no.
class AddFriendDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page that adds friends")
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)

public:
    using QObject::QObject;
    ~AddFriendDialogState() override;

    bool open() const { return m_open; }
    QString name() const { return m_name; }

    // Shows the dialog for `name`; true when the user chose "Hinzufügen". A question still open
    // is answered no first.
    QCoro::Task<bool> ask(QString name);
    // "Hinzufügen" answers yes; "Abbrechen" and any other way of closing no.
    Q_INVOKABLE void answer(bool add);

signals:
    void changed();

private:
    bool m_open = false;
    QString m_name;
    QPointer<PendingAnswer> m_pending;
};
