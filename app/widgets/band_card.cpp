/*
 * Builds the band tile's two text lines. The min keeps first() within the list, so two genres give
 * both and five give three.
 */
#include "widgets/band_card.h"

namespace {

constexpr qsizetype shownGenres = 3;

} // namespace

QString BandCardText::genreLine(const Band &band)
{
    return band.genres.first(std::min(shownGenres, band.genres.size())).join(QStringLiteral(" · "));
}

QString BandCardText::eventLine(const Band &band)
{
    if (!band.eventCount)
        return {};
    return QString::number(*band.eventCount) + QStringLiteral(" Events");
}
