#pragma once

#include "models/radio_state.h"

#include <QObject>
#include <QQmlEngine>

// Holds the radio state and plays or pauses the radio. Views reach the holder of
// `radioProvider` as the singleton `RadioNotifier`. Until playback exists it stays idle: never
// playing or loading, no artwork.
class RadioNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString artUrl READ artUrl NOTIFY stateChanged)

public:
    // Without a default constructor: Qt 6.4 would make a fresh instance for each engine with it
    // and never call `create`.
    explicit RadioNotifier(QObject *parent);

    // The holder of `radioProvider` in the app-wide container, owned by C++. Defined in
    // app/app/app_wiring.cpp.
    static RadioNotifier *create(QQmlEngine *, QJSEngine *);

    const RadioState &state() const { return m_state; }
    bool isPlaying() const { return m_state.isPlaying; }
    bool isLoading() const { return m_state.isLoading; }
    QString artUrl() const { return m_state.artUrl; }

    // Replaces the whole state; one change signal when it differs.
    void setState(RadioState state);

    // Plays when not playing, else pauses.
    Q_INVOKABLE void toggle();

signals:
    void stateChanged();

private:
    RadioState m_state;
};
