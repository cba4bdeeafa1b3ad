#pragma once

#include "models/band.h"
#include "providers/async_value.h"
#include "providers/provider_family.h"

#include <QJsonObject>
#include <QList>
#include <QString>

using BandsHolder = AsyncValue<QList<Band>>;
using BandDetailHolder = AsyncValue<QJsonObject>;

// The bands matching a search text, in the server's order; the empty text lists them all.
// Each member goes with the last page that watches it.
extern const ProviderFamily<BandsHolder, QString> bandsProvider;
// One band's page data by its slug, as the server answers it; released when unwatched.
extern const ProviderFamily<BandDetailHolder, QString> bandDetailProvider;
