'use strict';

// The members' ticket offers for an event (seed_ticket_offers.js): the list as the caller
// sees it, the caller's own offer (saved, sold in part, removed) and asking a seller for tickets,
// which opens the direct chat of buyer and seller. Each body must hold what the page sends.

const { directChat } = require('../chat_data');

const METHODS = new Set(['on_site', 'pickup_home', 'post', 'digital']);
const REQUEST_TEXTS = ['eventTitle', 'eventSlug', 'eventFlyerUrl', 'eventDate', 'locationName', 'locationCity'];

const offersOf = (state) => state.data.ticketOffers;
const ownOffer = (state, eventId, userId) =>
  offersOf(state).find((offer) => offer.event_id === eventId && offer.user_id === userId);
const noOffer = () => ({ status: 404, body: { error: 'Kein Ticketangebot' } });

// A row as the caller sees it: with the seller's name and picture and whether it is the caller's.
function offerRow(state, offer, userId) {
  const seller = state.userById(offer.user_id);
  return {
    ...offer,
    display_name: seller?.display_name ?? '',
    avatar_url: seller?.avatar_url ?? null,
    is_mine: offer.user_id === userId,
  };
}

// Why a saved offer's body breaks the contract; null when it holds.
function offerBodyProblem({ transferMethod, priceEur, ticketCount, eventDate }) {
  if (!METHODS.has(transferMethod)) {
    return `"transferMethod" must be one of ${[...METHODS].join(', ')}`;
  }
  if (typeof priceEur !== 'number' || !Number.isFinite(priceEur) || priceEur < 0) {
    return '"priceEur" must be a number of 0 or more';
  }
  if (!Number.isInteger(ticketCount) || ticketCount < 0 || ticketCount > 20) {
    return '"ticketCount" must be a whole number from 0 to 20';
  }
  if (eventDate !== null && !(typeof eventDate === 'string' && /^\d{4}-\d\d-\d\d$/.test(eventDate))) {
    return '"eventDate" must be "yyyy-MM-dd" or null';
  }
  return null;
}

const routes = [
  {
    method: 'GET',
    path: '/api/event-ticket-offers/:eventId',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const rows = offersOf(ctx.state)
        .filter((offer) => offer.event_id === req.params.eventId)
        .map((offer) => offerRow(ctx.state, offer, req.userId));
      return { status: 200, body: rows };
    },
  },
  {
    // Saves the caller's offer: "ticketCount" tickets are on offer now, those sold stay sold.
    method: 'POST',
    path: '/api/event-ticket-offers/:eventId',
    auth: 'bearer',
    body: { required: ['transferMethod', 'priceEur', 'ticketCount', 'eventDate'] },
    handle(req, ctx) {
      const problem = offerBodyProblem(req.body);
      if (problem) {
        return ctx.reject(400, problem);
      }
      const { eventId } = req.params;
      let offer = ownOffer(ctx.state, eventId, req.userId);
      if (!offer) {
        offer = { id: `offer-${offersOf(ctx.state).length + 1}`, event_id: eventId, user_id: req.userId, ticket_count_sold: 0, mutual_friends_count: 0, has_activity: true };
        offersOf(ctx.state).push(offer);
      }
      Object.assign(offer, {
        transfer_method: req.body.transferMethod,
        price_eur: req.body.priceEur,
        ticket_count_available: req.body.ticketCount,
        ticket_count_total: offer.ticket_count_sold + req.body.ticketCount,
        status: req.body.ticketCount > 0 ? 'active' : 'sold_out',
      });
      return { status: 200, body: { offer: offerRow(ctx.state, offer, req.userId) } };
    },
  },
  {
    method: 'DELETE',
    path: '/api/event-ticket-offers/:eventId',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const offer = ownOffer(ctx.state, req.params.eventId, req.userId);
      if (!offer) {
        return noOffer();
      }
      ctx.state.data.ticketOffers = offersOf(ctx.state).filter((entry) => entry !== offer);
      return { status: 200, body: { ok: true } };
    },
  },
  {
    method: 'POST',
    path: '/api/event-ticket-offers/:eventId/mark-sold',
    auth: 'bearer',
    body: { required: ['soldCount'] },
    handle(req, ctx) {
      const offer = ownOffer(ctx.state, req.params.eventId, req.userId);
      if (!offer) {
        return noOffer();
      }
      const { soldCount } = req.body;
      if (!Number.isInteger(soldCount) || soldCount < 1 || soldCount > offer.ticket_count_available) {
        return ctx.reject(400, `"soldCount" must be a whole number from 1 to ${offer.ticket_count_available}`);
      }
      offer.ticket_count_available -= soldCount;
      offer.ticket_count_sold += soldCount;
      offer.status = offer.ticket_count_available > 0 ? 'active' : 'sold_out';
      return { status: 200, body: { offer: offerRow(ctx.state, offer, req.userId) } };
    },
  },
  {
    // Asks the seller for tickets of their offer; answers the direct chat of both.
    method: 'POST',
    path: '/api/event-ticket-offers/:eventId/request',
    auth: 'bearer',
    body: { required: ['sellerUserId', 'ticketCount', ...REQUEST_TEXTS] },
    handle(req, ctx) {
      const { sellerUserId, ticketCount } = req.body;
      const wrongText = REQUEST_TEXTS.find((key) => typeof req.body[key] !== 'string');
      if (wrongText) {
        return ctx.reject(400, `"${wrongText}" must be text ("" when missing)`);
      }
      if (typeof sellerUserId !== 'string' || sellerUserId === req.userId) {
        return ctx.reject(400, '"sellerUserId" must name another member');
      }
      const offer = ownOffer(ctx.state, req.params.eventId, sellerUserId);
      if (!offer) {
        return noOffer();
      }
      if (!Number.isInteger(ticketCount) || ticketCount < 1 || ticketCount > offer.ticket_count_available) {
        return ctx.reject(400, `"ticketCount" must be a whole number from 1 to ${offer.ticket_count_available}`);
      }
      ctx.state.data.ticketRequests ??= [];
      const requestId = `ticket-request-${ctx.state.data.ticketRequests.length + 1}`;
      ctx.state.data.ticketRequests.push({ id: requestId, buyerUserId: req.userId, ...req.body, eventId: req.params.eventId });
      return { status: 201, body: { requestId, chatId: directChat(ctx.state, req.userId, sellerUserId).id } };
    },
  },
];

module.exports = { routes };
