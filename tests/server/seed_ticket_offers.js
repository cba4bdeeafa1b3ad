'use strict';

// The members' ticket offers. The server works out "mutual_friends_count" and "has_activity" for
// the caller; the double keeps them fixed per offer. The test seed: for 101, Bernd (active, three
// mutual contacts) and Jule offer open tickets, Kalle's are sold. The demo seed: three offers for
// "Oi! gegen Rechts" (203) and Alice's own for "Punk im Park" (206).

const { ALICE, KALLE, BERND, JULE } = require('./seed_chat');

function offer(id, eventId, userId, method, price, total, available, mutual, active) {
  return {
    id,
    event_id: eventId,
    user_id: userId,
    transfer_method: method,
    price_eur: price,
    ticket_count_total: total,
    ticket_count_available: available,
    ticket_count_sold: total - available,
    status: available > 0 ? 'active' : 'sold_out',
    mutual_friends_count: mutual,
    has_activity: active,
  };
}

function testTicketOffers() {
  return [
    offer('offer-1', '101', JULE, 'post', 10, 1, 1, 0, false),
    offer('offer-2', '101', BERND, 'on_site', 12.5, 2, 2, 3, true),
    offer('offer-3', '101', KALLE, 'digital', 8, 3, 0, 1, true),
  ];
}

function demoTicketOffers() {
  return [
    offer('offer-1', '203', BERND, 'on_site', 15, 2, 2, 3, true),
    offer('offer-2', '203', JULE, 'post', 12, 1, 1, 0, false),
    offer('offer-3', '203', KALLE, 'digital', 0, 1, 1, 2, false),
    offer('offer-4', '206', ALICE, 'pickup_home', 35, 2, 1, 0, true),
  ];
}

module.exports = { testTicketOffers, demoTicketOffers };
