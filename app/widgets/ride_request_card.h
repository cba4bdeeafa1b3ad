#pragma once

#include "models/ride_request_card_data.h"
#include "widgets/request_card.h"

// The ride card: the requester and the request, answered with "accept" or "decline" while it is
// pending. `answerable`: the host lets the own user answer.
RequestCardFace rideRequestCardFace(const RideRequestCardData &data, bool answerable);
