#pragma once

#include "providers/async_value.h"
#include "providers/provider_container.h"
#include "providers/provider_family.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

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

using LocationDetailHolder = AsyncValue<QJsonObject>;

// One venue's page data by its slug, as the server answers it; released when unwatched.
extern const ProviderFamily<LocationDetailHolder, QString> locationDetailProvider;
