'use strict';

// Who attends which event and how they travel, and the members' ride chats. The test seed:
// Alice attends 101 and 103 and shares a ride chat for 101; Bernd attends 103 by car. The demo
// seed: Alice and Bernd attend "Oi! gegen Rechts" (203), Bernd drives, and both share its ride
// chat; at "Kellerasseln & Freunde" (204, in Berlin) Bernd drives from Leipzig and picks up Kalle
// in Halle and Jule in Wittenberg on the way, and Alice lives there and offers places. The start places of 204 are
// names only: the gazetteer puts them on the travel map. Nobody has a departure waiting.

const { ALICE, BERND, KALLE, JULE } = require('./seed_chat');

const RIDE_203 = 'chat-ride-203';
const RIDE_203_TITLE = '🚗 Fahrgemeinschaft · Oi! gegen Rechts';

function travel(attending, plans, rideChats) {
  // Plans by event id, then user id, as the attendee list answers them.
  return { attending, plans, rideChats, pending: {}, answers: [] };
}

function testEventTravel() {
  return travel(
    { [ALICE]: ['101', '103'], [BERND]: ['103'] },
    {
      103: {
        [BERND]: {
          transport_mode: 'car', car_seats_free: 3, car_seats_available: 2,
          pickup_station_name: 'Leipzig Hbf', pickup_station_lat: 51.3455, pickup_station_lng: 12.3821,
          planned_departure_at: '2030-06-01T10:00:00.000Z',
        },
      },
    },
    { 101: { [ALICE]: { chatId: 'chat-ride-101', chatTitle: '🚗 Fahrgemeinschaft · Punk im Keller' } } },
  );
}

// `departure` is the planned start of Bernd's car, an ISO-8601 UTC time.
// `departure` is the planned start of Bernd's car to 203, `tourDeparture` to 204.
function demoEventTravel(departure, tourDeparture) {
  const ride = { chatId: RIDE_203, chatTitle: RIDE_203_TITLE };
  const riderOfBernd = (place) => ({
    transport_mode: 'need_ride', pickup_station_name: place,
    ride_driver_user_id: BERND, ride_driver_display_name: 'Bernd', planned_departure_at: tourDeparture,
  });
  return travel(
    { [ALICE]: ['203', '204'], [BERND]: ['203', '204'], [KALLE]: ['204'], [JULE]: ['204'] },
    {
      203: {
        [BERND]: {
          transport_mode: 'car', car_seats_free: 3, car_seats_available: 2,
          pickup_station_name: 'Bochum Hbf', pickup_station_lat: 51.4787, pickup_station_lng: 7.2232,
          planned_departure_at: departure,
        },
      },
      204: {
        [BERND]: {
          transport_mode: 'car', car_seats_free: 3, car_seats_available: 1,
          pickup_station_name: 'Leipzig Hbf', ride_rider_names: ['Kalle', 'Jule'],
          planned_departure_at: tourDeparture,
        },
        [KALLE]: riderOfBernd('Halle (Saale)'),
        [JULE]: riderOfBernd('Lutherstadt Wittenberg'),
        [ALICE]: {
          transport_mode: 'local', host_sleep_spots: 2, host_party_couch_spots: 1,
          host_sleep_spots_available: 2, host_party_couch_spots_available: 1,
        },
      },
    },
    { 203: { [ALICE]: ride, [BERND]: ride } },
  );
}

// The group chat behind the demo's ride chat, for the chat seed.
function demoRideChat() {
  return {
    id: RIDE_203,
    type: 'group',
    name: RIDE_203_TITLE,
    avatar_url: null,
    members: [{ id: BERND, role: 'owner' }, { id: ALICE, role: 'member' }],
    unread: {},
  };
}

module.exports = { testEventTravel, demoEventTravel, demoRideChat };
