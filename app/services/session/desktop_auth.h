#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class Preferences;

// The process-wide signed-in flag that the router's sign-in guard follows.
class DesktopAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY changed)
public:
    explicit DesktopAuth(QPointer<Preferences> preferences, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static DesktopAuth &instance();

    bool loggedIn() const { return m_loggedIn; }

    // Loads the preferences into memory and reads the stored token; notifies in every case.
    // Fails (false) only when there is no preferences store to read.
    QCoro::Task<bool> load();
    void setLoggedIn(bool value);

signals:
    void changed();

private:
    QPointer<Preferences> m_preferences;
    bool m_loggedIn = false;
};
