#pragma once

#include "models/ticket_offer_card_data.h"
#include "widgets/request_card.h"

// The ticket card: the request or offer with count and price, answered by the seller while the
// buyer waits and by the buyer once offered. `answerable`: the host lets the own user answer.
RequestCardFace ticketOfferCardFace(const TicketOfferCardData &data, bool answerable);
