'use strict';

// The signed-in member's own account.

const routes = [
  {
    method: 'GET',
    path: '/api/me',
    auth: 'bearer',
    body: null,
    handle(req, ctx) {
      const user = ctx.state.userById(req.userId);
      return user ? { status: 200, body: user } : { status: 404, body: { error: 'Benutzer nicht gefunden' } };
    },
  },
];

module.exports = { routes };
