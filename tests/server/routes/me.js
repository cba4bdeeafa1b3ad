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
  {
    method: 'PATCH',
    path: '/api/me',
    auth: 'bearer',
    body: { required: ['displayName'] },
    handle(req, ctx) {
      const { displayName } = req.body;
      if (typeof displayName !== 'string') {
        return ctx.reject(400, '"displayName" must be a string');
      }
      const name = displayName.trim();
      if (name.length < 2 || name.length > 32) {
        return { status: 400, body: { error: 'Der Name muss 2 bis 32 Zeichen lang sein' } };
      }
      ctx.state.userById(req.userId).display_name = name;
      return { status: 200, body: { ok: true, displayName: name } };
    },
  },
];

module.exports = { routes };
