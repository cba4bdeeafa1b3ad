#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "models/now_playing.h"
#include "models/radio_station.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <utility>

class ApiClient;

// Every station's record by station id, in the order of the station table.
using NowPlayingByStation = QList<std::pair<QString, NowPlaying>>;

// Asks all stations at once and waits for every answer; a station that fails gets the default
// record, so the result never fails.
QCoro::Task<ApiResult<NowPlayingByStation>> fetchAllNowPlaying(ApiClient *api, RadioStationTable stations,
                                                               RequestCancellation cancellation);
