#include "providers/locations_provider.h"

void ShowInactiveLocations::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

const Provider<ShowInactiveLocations> showInactiveLocationsProvider{
    "showInactiveLocationsProvider", true,
    [](ProviderContainer &) { return std::make_unique<ShowInactiveLocations>(); }};
