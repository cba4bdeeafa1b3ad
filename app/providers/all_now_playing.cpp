/*
 * Fetches every station's now-playing record at the same time and pairs each with its station id,
 * putting the default record in place of a failed fetch.
 */
#include "providers/all_now_playing.h"

#include "api/api_client.h"

#include <vector>

QCoro::Task<ApiResult<NowPlayingByStation>> fetchAllNowPlaying(ApiClient *api, RadioStationTable stations,
                                                               RequestCancellation cancellation)
{
    // Each task runs up to its first wait when made: the three requests leave together.
    std::vector<QCoro::Task<ApiResult<NowPlaying>>> fetches;
    for (const RadioStation &station : stations)
        fetches.push_back(
            api->getNowPlaying(station.nowPlayingUrl, ApiClient::nowPlayingLimit, cancellation));
    NowPlayingByStation records;
    // Answers are awaited in table order, so the result keeps that order even when a later station
    // answers first.
    for (std::size_t index = 0; index < stations.size(); ++index) {
        const ApiResult<NowPlaying> answer = co_await std::move(fetches[index]);
        records.append({stations[index].id, answer.ok() ? answer.value() : NowPlaying::defaultRecord()});
    }
    co_return ApiResult<NowPlayingByStation>::success(records);
}
