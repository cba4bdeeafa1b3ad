'use strict';

// Password sign-in and the session check of the app server's web login.

const routes = [
  {
    method: 'POST',
    path: '/api/auth/login',
    auth: 'none',
    body: { required: ['username', 'password'] },
    // Wrong credentials answer 200 with success false and the server's message,
    // so the sign-in page shows that message rather than a transport error.
    handle(req, ctx) {
      const { username, password } = req.body;
      if (typeof username !== 'string' || typeof password !== 'string') {
        return ctx.reject(400, '"username" and "password" must be strings');
      }
      const account = ctx.state.data.accounts.find(
        (entry) => entry.username === username && entry.password === password,
      );
      if (!account) {
        return { status: 200, body: { success: false, message: 'Ungültige Zugangsdaten' } };
      }
      return { status: 200, body: { success: true, username: account.username, role: account.role } };
    },
  },
  {
    method: 'GET',
    path: '/api/auth/session',
    auth: 'none',
    body: null,
    handle() {
      return { status: 200, body: { loggedIn: false } };
    },
  },
];

module.exports = { routes };
