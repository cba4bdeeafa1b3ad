'use strict';

// Attendance, travel plans and planned departures of the members, as the seed
// lays them out (seed_event_travel.js); they start anew with every reset.

const { chatOf } = require('../chat_data');

const ACTIONS = new Set(['confirm', 'cancel', 'snooze']);
const SNOOZE_MINUTES = new Set([30, 60, 120]);
const MODES = new Set(['none', 'car', 'train', 'ride_with', 'need_ride', 'need_sleep', 'need_couch', 'local']);
const PLAN_KEYS = [
  'transportMode', 'plannedDepartureAt', 'carSeatsFree', 'hostSleepSpots', 'hostPartyCouchSpots',
  'trainStationName', 'trainStationLat', 'trainStationLng',
  'pickupStationName', 'pickupStationLat', 'pickupStationLng',
];

function travelOf(state) {
  return state.data.eventTravel;
}

// A plan as the attendee list carries it: snake_case keys, start text by mode.
function storedPlan(body) {
  const plan = {
    transport_mode: body.transportMode,
    planned_departure_at: body.plannedDepartureAt,
    host_sleep_spots: body.hostSleepSpots,
    host_party_couch_spots: body.hostPartyCouchSpots,
  };
  if (body.carSeatsFree !== undefined) {
    plan.car_seats_free = body.carSeatsFree;
  }
  for (const [from, to] of [['trainStation', 'train_station'], ['pickupStation', 'pickup_station']]) {
    if (body[`${from}Name`] !== undefined) {
      plan[`${to}_name`] = body[`${from}Name`];
      plan[`${to}_lat`] = body[`${from}Lat`] ?? null;
      plan[`${to}_lng`] = body[`${from}Lng`] ?? null;
    }
  }
  return plan;
}

// Why a join's or a leave's body breaks the contract; null when it holds.
function rsvpBodyProblem(body) {
  const planKeys = PLAN_KEYS.filter((key) => key in body);
  if (planKeys.length === 0) {
    return null;
  }
  if (!MODES.has(body.transportMode)) {
    return '"transportMode" must be one of the travel modes';
  }
  if (typeof body.plannedDepartureAt !== 'string' || !/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/.test(body.plannedDepartureAt)) {
    return '"plannedDepartureAt" must be UTC ISO-8601 text with milliseconds';
  }
  if (!Number.isInteger(body.hostSleepSpots) || !Number.isInteger(body.hostPartyCouchSpots)) {
    return 'a plan carries "hostSleepSpots" and "hostPartyCouchSpots" as integers';
  }
  return null;
}

const REQUEST_EVENT_KEYS = ['eventTitle', 'eventSlug', 'eventFlyerUrl', 'eventDate', 'locationName', 'locationCity'];

// Why a ride or host request's body breaks the contract: every key present, in the client's order.
function requestBodyProblem(body, leading) {
  const expected = [...leading, ...REQUEST_EVENT_KEYS];
  return Object.keys(body).join() === expected.join() ? null : `the keys go in the order ${expected.join(', ')}`;
}

// The direct chat of two members, made when they have none.
function directChatOf(state, a, b) {
  const chats = chatOf(state).chats;
  const found = chats.find((chat) => chat.type === 'direct' && chat.members.length === 2 &&
    chat.members.some((member) => member.id === a) && chat.members.some((member) => member.id === b));
  if (found) {
    return found;
  }
  const chat = { id: `chat-direct-${a}-${b}`, type: 'direct', members: [{ id: a, role: 'member' }, { id: b, role: 'member' }], unread: {} };
  chats.push(chat);
  return chat;
}

// The request card the server posts into the two members' chat.
function postRequestCard(state, req, eventId, requestType) {
  const travel = travelOf(state);
  travel.requestCount = (travel.requestCount ?? 0) + 1;
  const requestId = `ride-req-${travel.requestCount}`;
  const chat = directChatOf(state, req.userId, req.body.targetUserId);
  const card = {
    requestId, requestType, status: 'pending', targetUserId: req.body.targetUserId,
    requesterName: state.userById(req.userId)?.display_name ?? '', eventId,
    ...Object.fromEntries(REQUEST_EVENT_KEYS.map((key) => [key, req.body[key]])),
  };
  chatOf(state).messages.push({
    id: `msg-${requestId}`, chatId: chat.id, senderId: req.userId, body: JSON.stringify(card), type: 'ride_request_card',
    createdAt: new Date().toISOString(), replyToId: null, reactions: {}, deletedState: null, editedAt: null,
  });
  return { requestId, chatId: chat.id };
}

function planOf(state, eventId, userId) {
  return travelOf(state).plans[eventId]?.[userId] ?? null;
}

function attendanceOf(state, eventId, userId) {
  const attending = Object.entries(travelOf(state).attending);
  const count = attending.filter(([, ids]) => ids.includes(eventId)).length;
  const rsvped = attending.some(([id, ids]) => id === userId && ids.includes(eventId));
  const chat = chatOf(state).chats.find((entry) => entry.event_id === eventId);
  return { rsvped, chatId: chat?.id ?? null, count };
}

const routes = [
  {
    method: 'GET',
    path: '/api/event-rsvp-list',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const eventIds = travelOf(ctx.state).attending[req.userId] ?? [];
      return { status: 200, body: { eventIds } };
    },
  },
  {
    method: 'GET',
    path: '/api/event-rsvp/pending-departure',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const items = travelOf(ctx.state).pending[req.userId] ?? [];
      return { status: 200, body: { items } };
    },
  },
  {
    // One event's attendance: how many attend, whether the caller does (by token, else by
    // "user_id") and the event's chat. "flyerUrl" is accepted and ignored.
    method: 'GET',
    path: '/api/event-rsvp/:eventId',
    auth: 'optional',
    body: null,
    query: { optional: ['user_id', 'flyerUrl'] },
    handle(req, ctx) {
      return { status: 200, body: attendanceOf(ctx.state, req.params.eventId, req.userId ?? req.query.user_id) };
    },
  },
  {
    // Joins with a plan and leaves without one; "/api/event-rsvp-list" follows both.
    method: 'POST',
    path: '/api/event-rsvp',
    auth: 'bearer',
    body: { required: ['eventId', 'eventTitle'], optional: ['flyerUrl', 'eventDate', ...PLAN_KEYS] },
    handle(req, ctx) {
      const problem = rsvpBodyProblem(req.body);
      if (problem) {
        return ctx.reject(400, problem);
      }
      const eventId = String(req.body.eventId);
      const travel = travelOf(ctx.state);
      const ids = travel.attending[req.userId] ?? [];
      const joining = 'transportMode' in req.body;
      travel.attending[req.userId] = joining ? [...new Set([...ids, eventId])] : ids.filter((id) => id !== eventId);
      travel.plans[eventId] ??= {};
      if (joining) {
        travel.plans[eventId][req.userId] = storedPlan(req.body);
      } else {
        delete travel.plans[eventId][req.userId];
      }
      return { status: 200, body: attendanceOf(ctx.state, eventId, req.userId) };
    },
  },
  {
    method: 'GET',
    path: '/api/event-rsvp/:eventId/attendees',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const { eventId } = req.params;
      const travel = travelOf(ctx.state);
      const attendees = Object.entries(travel.attending)
        .filter(([, ids]) => ids.includes(eventId))
        .map(([userId]) => {
          const user = ctx.state.userById(userId);
          return {
            id: userId,
            display_name: user?.display_name ?? '',
            avatar_url: user?.avatar_url ?? null,
            transport_mode: 'none',
            ...travel.plans[eventId]?.[userId],
          };
        });
      return { status: 200, body: attendees };
    },
  },
  {
    // The caller's ride chat for the event; 404 without one.
    method: 'GET',
    path: '/api/event-rsvp/:eventId/ride-chat',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const ride = travelOf(ctx.state).rideChats[req.params.eventId]?.[req.userId];
      return ride ? { status: 200, body: ride } : { status: 404, body: { error: 'Keine Fahrgemeinschaft' } };
    },
  },
  {
    // Replaces the plan of an attendee: "eventDate" (the travel day) first, then the plan's keys.
    method: 'POST',
    path: '/api/event-rsvp/:eventId/update-transport',
    auth: 'bearer',
    body: { required: ['eventDate', 'transportMode', 'plannedDepartureAt', 'hostSleepSpots', 'hostPartyCouchSpots'], optional: PLAN_KEYS },
    handle(req, ctx) {
      if (Object.keys(req.body)[0] !== 'eventDate' || !/^\d{4}-\d\d-\d\d$/.test(req.body.eventDate)) {
        return ctx.reject(400, '"eventDate" (yyyy-MM-dd) comes first');
      }
      const problem = rsvpBodyProblem(req.body);
      if (problem) {
        return ctx.reject(400, problem);
      }
      const { eventId } = req.params;
      const travel = travelOf(ctx.state);
      if (!(travel.attending[req.userId] ?? []).includes(eventId)) {
        return { status: 403, body: { error: 'Du nimmst an diesem Event nicht teil' } };
      }
      travel.plans[eventId] ??= {};
      travel.plans[eventId][req.userId] = storedPlan(req.body);
      return { status: 200, body: { ok: true } };
    },
  },
  {
    // A seat: a driver offers one to a seeker, or a seeker asks a driver; the seat is taken at once
    // (the double does not wait for the card's answer) and the card goes to both members' chat.
    method: 'POST',
    path: '/api/event-rsvp/:eventId/ride-request',
    auth: 'bearer',
    body: { required: ['targetUserId', ...REQUEST_EVENT_KEYS] },
    handle(req, ctx) {
      const problem = requestBodyProblem(req.body, ['targetUserId']);
      if (problem) {
        return ctx.reject(400, problem);
      }
      const { eventId } = req.params;
      const mine = planOf(ctx.state, eventId, req.userId);
      const theirs = planOf(ctx.state, eventId, req.body.targetUserId);
      const iDrive = mine?.transport_mode === 'car';
      const driver = iDrive ? mine : theirs;
      if (!mine || !theirs || (iDrive === (theirs.transport_mode === 'car'))) {
        return { status: 409, body: { error: 'Keine passende Mitfahrt' } };
      }
      if ((driver.car_seats_available ?? 0) < 1) {
        return { status: 409, body: { error: 'Keine freien Plätze mehr' } };
      }
      const driverId = iDrive ? req.userId : req.body.targetUserId;
      const rider = iDrive ? theirs : mine;
      driver.car_seats_available -= 1;
      driver.ride_rider_names = [...(driver.ride_rider_names ?? []), ctx.state.userById(iDrive ? req.body.targetUserId : req.userId)?.display_name ?? ''];
      rider.ride_driver_user_id = driverId;
      rider.ride_driver_display_name = ctx.state.userById(driverId)?.display_name ?? '';
      const card = postRequestCard(ctx.state, req, eventId, iDrive ? 'seat_offer' : 'seat_request');
      return { status: 200, body: { ok: true, ...card } };
    },
  },
  {
    // A sleeping place or a couch at a local's; the place is taken at once.
    method: 'POST',
    path: '/api/event-rsvp/:eventId/host-request',
    auth: 'bearer',
    body: { required: ['targetUserId', 'hostKind', ...REQUEST_EVENT_KEYS] },
    handle(req, ctx) {
      const problem = requestBodyProblem(req.body, ['targetUserId', 'hostKind']);
      if (problem || !['sleep', 'couch'].includes(req.body.hostKind)) {
        return ctx.reject(400, problem ?? '"hostKind" is "sleep" or "couch"');
      }
      const { eventId } = req.params;
      const guest = planOf(ctx.state, eventId, req.userId);
      const host = planOf(ctx.state, eventId, req.body.targetUserId);
      if (!guest || host?.transport_mode !== 'local') {
        return { status: 409, body: { error: 'Kein passender Gastgeber' } };
      }
      const sleep = req.body.hostKind === 'sleep';
      const [offered, available, names] = sleep
        ? ['host_sleep_spots', 'host_sleep_spots_available', 'host_sleep_guest_names']
        : ['host_party_couch_spots', 'host_party_couch_spots_available', 'host_couch_guest_names'];
      const free = host[available] ?? host[offered] ?? 0;
      if (free < 1) {
        return { status: 409, body: { error: 'Keine freien Plätze mehr' } };
      }
      host[available] = free - 1;
      host[names] = [...(host[names] ?? []), ctx.state.userById(req.userId)?.display_name ?? ''];
      guest.guest_host_kind = req.body.hostKind;
      guest.guest_host_name = ctx.state.userById(req.body.targetUserId)?.display_name ?? '';
      const card = postRequestCard(ctx.state, req, eventId, sleep ? 'host_sleep_request' : 'host_couch_request');
      return { status: 200, body: { ok: true, ...card } };
    },
  },
  {
    // A driver drops a rider: the seat is free again.
    method: 'POST',
    path: '/api/event-rsvp/:eventId/ride-remove',
    auth: 'bearer',
    body: { required: ['riderUserId'] },
    handle(req, ctx) {
      const { eventId } = req.params;
      const driver = planOf(ctx.state, eventId, req.userId);
      const rider = planOf(ctx.state, eventId, req.body.riderUserId);
      if (!driver || rider?.ride_driver_user_id !== req.userId) {
        return { status: 404, body: { error: 'Kein Mitfahrer von dir' } };
      }
      const name = ctx.state.userById(req.body.riderUserId)?.display_name ?? '';
      driver.car_seats_available = (driver.car_seats_available ?? 0) + 1;
      driver.ride_rider_names = (driver.ride_rider_names ?? []).filter((entry) => entry !== name);
      delete rider.ride_driver_user_id;
      delete rider.ride_driver_display_name;
      return { status: 200, body: { ok: true } };
    },
  },
  {
    method: 'POST',
    path: '/api/event-rsvp/:eventId/departure-action',
    auth: 'bearer',
    body: { required: ['action'], optional: ['minutes'] },
    handle(req, ctx) {
      const { action, minutes } = req.body;
      if (!ACTIONS.has(action)) {
        return ctx.reject(400, '"action" must be confirm, cancel or snooze');
      }
      if (action === 'snooze' ? !SNOOZE_MINUTES.has(minutes) : minutes !== undefined) {
        return ctx.reject(400, '"minutes" (30, 60 or 120) goes with "snooze" only');
      }
      const travel = travelOf(ctx.state);
      const pending = travel.pending[req.userId] ?? [];
      travel.pending[req.userId] = pending.filter((item) => item.eventId !== req.params.eventId);
      travel.answers.push({ userId: req.userId, eventId: req.params.eventId, action, minutes });
      return { status: 200, body: { ok: true } };
    },
  },
];

module.exports = { routes };
