#pragma once

#include "models/ticket_review_card_data.h"
#include "widgets/request_card.h"

// The review card: the question and hint, rated "up" or "down" while pending. `answerable`: the
// host lets the own user rate.
RequestCardFace ticketReviewCardFace(const TicketReviewCardData &data, bool answerable);
