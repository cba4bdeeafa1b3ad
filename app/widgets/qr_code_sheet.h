#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

class Clipboard;

// The sheet with the user's own QR code for a friend to scan: the name, the code, a button that
// copies the id and one that opens the scanner.
class QrCodeSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the page that shows the code")
    Q_PROPERTY(bool hasId READ hasId CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    // The first 16 characters of the id and "…", also for a shorter id.
    Q_PROPERTY(QString copyLabel READ copyLabel CONSTANT)

public:
    struct Inputs
    {
        // None: the sheet has no code to show.
        std::optional<QString> userId;
        QString displayName;
    };

    struct Dependencies
    {
        // Missing: copying does nothing.
        QPointer<Clipboard> clipboard;
        std::function<void(const QString &)> showMessage;
    };

    QrCodeSheetState(Inputs inputs, Dependencies dependencies, QObject *parent = nullptr);

    bool hasId() const { return m_inputs.userId.has_value(); }
    QString userId() const { return m_inputs.userId.value_or(QString()); }
    QString displayName() const { return m_inputs.displayName; }
    QString copyLabel() const;

    Q_INVOKABLE void copyId();
    // The scan button: the opener closes the sheet and opens the scanner.
    Q_INVOKABLE void scan() { emit scanRequested(); }

signals:
    void scanRequested();

private:
    Inputs m_inputs;
    Dependencies m_deps;
};
