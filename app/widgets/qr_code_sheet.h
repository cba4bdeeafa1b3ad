#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

class Clipboard;

// What one page's sheet says around the code.
struct QrCodeSheetTexts
{
    // The name line for an empty name; empty: no name line.
    QString nameFallback;
    // Instead of the code when there is none.
    QString missingId;
    QString scanLabel;
    // Under the scan button; empty: nothing.
    QString footer;

    // The home page's sheet of the drink client id.
    static QrCodeSheetTexts home();
    // The friends page's sheet of the chat user id.
    static QrCodeSheetTexts friends();
};

// The sheet with the user's own QR code for a friend to scan: the name, the code, a button that
// copies the id and one that opens the scanner.
class QrCodeSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the page that shows the code")
    Q_PROPERTY(bool hasId READ hasId CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    // The name, or the fallback for an empty one.
    Q_PROPERTY(QString nameText READ nameText CONSTANT)
    Q_PROPERTY(QString missingIdText READ missingIdText CONSTANT)
    Q_PROPERTY(QString scanLabel READ scanLabel CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)
    // The first 16 characters of the id and "…", also for a shorter id.
    Q_PROPERTY(QString copyLabel READ copyLabel CONSTANT)

public:
    struct Inputs
    {
        // None: the sheet has no code to show.
        std::optional<QString> userId;
        QString displayName;
        QrCodeSheetTexts texts = QrCodeSheetTexts::friends();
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
    QString nameText() const;
    QString missingIdText() const { return m_inputs.texts.missingId; }
    QString scanLabel() const { return m_inputs.texts.scanLabel; }
    QString footer() const { return m_inputs.texts.footer; }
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
