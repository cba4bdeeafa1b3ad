#pragma once

#include "models/band.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The texts of the band tile (BandCard.qml), built here so their rules are tested without a view.
class BandCardText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first three genres joined by " · "; empty without genres.
    Q_INVOKABLE static QString genreLine(const Band &band);
    // The event count followed by " Events"; empty when the server gave no count.
    Q_INVOKABLE static QString eventLine(const Band &band);
};
