#pragma once

#include "providers/provider_container.h"

#include <QObject>

// The member's choice whether inactive venues are shown; false until the settings page reads
// the stored choice.
class ShowInactiveLocations : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void changed();

private:
    bool m_value = false;
};

// Kept for the whole run.
extern const Provider<ShowInactiveLocations> showInactiveLocationsProvider;
