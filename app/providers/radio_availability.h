#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether start-up made a radio. Views ask this before they touch `RadioNotifier`: a singleton
// whose creator gives nothing is a bare type object in QML, and touching it warns.
class RadioAvailability : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    explicit RadioAvailability(bool available, QObject *parent = nullptr)
        : QObject(parent), m_available(available)
    {}

    // Reads `radioProvider` in the app-wide container. Defined in app/app/app_wiring.cpp.
    static RadioAvailability *create(QQmlEngine *engine, QJSEngine *);

    bool available() const { return m_available; }

private:
    const bool m_available;
};
