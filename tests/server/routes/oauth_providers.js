'use strict';

// The sign-in providers (Google and GitHub) as a native app meets them: an authorisation page
// that approves at once with the provider's test account and sends the browser back to the
// app's loopback address with a code, and a token endpoint that trades the code for the
// provider's credential once the client and the PKCE verifier check out. The identity service
// (identity.js) asks here whose a credential is.

const crypto = require('node:crypto');
const { BadControlRequest, expectKeys, expectText } = require('../control');

// The clients the app is built with by default (cmake/build_settings.cmake).
const PROVIDERS = {
  google: {
    providerId: 'google.com',
    clientId: 'lumtra-desktop-google',
    clientSecret: 'lumtra-desktop-google-secret',
    account: { sub: 'google-sub-1001', email: 'alice@example.test', name: 'Alice Google' },
  },
  github: {
    providerId: 'github.com',
    clientId: 'lumtra-desktop-github',
    clientSecret: 'lumtra-desktop-github-secret',
    account: { sub: '4711', email: 'alice@example.test', name: 'Alice GitHub' },
  },
};

const CONSENTS = ['approve', 'deny', 'wrong-state'];
const CODE_LIFETIME_MS = 10 * 60 * 1000;

// Per-double memory, cleared by /__test/reset.
const memory = {
  consent: 'approve',
  codes: new Map(),
  credentials: new Map(),
};

function reset() {
  memory.consent = 'approve';
  memory.codes.clear();
  memory.credentials.clear();
}

const randomText = (bytes) => crypto.randomBytes(bytes).toString('base64url');
const challengeOf = (verifier) => crypto.createHash('sha256').update(verifier).digest('base64url');

// A native app's redirect: plain HTTP to the IPv4 loopback address on an explicit port.
function isLoopbackRedirect(text) {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' && url.hostname === '127.0.0.1' && url.port !== '';
  } catch {
    return false;
  }
}

function redirectTo(redirectUri, fields) {
  const target = new URL(redirectUri);
  for (const [key, value] of Object.entries(fields)) {
    target.searchParams.set(key, value);
  }
  return { status: 302, headers: { location: target.toString() } };
}

function authorize(name) {
  const provider = PROVIDERS[name];
  const required = ['client_id', 'redirect_uri', 'scope', 'state', 'code_challenge', 'code_challenge_method'];
  return {
    method: 'GET',
    path: `/oauth/${name}/authorize`,
    auth: 'none',
    // Google requires response_type; GitHub ignores it.
    query: name === 'google' ? { required: [...required, 'response_type'] } : { required, optional: ['response_type'] },
    body: null,
    handle(req, ctx) {
      const query = req.query;
      if (query.client_id !== provider.clientId) {
        return ctx.reject(400, `unknown client_id "${query.client_id}"`);
      }
      if (query.response_type !== undefined && query.response_type !== 'code') {
        return ctx.reject(400, 'response_type must be "code"');
      }
      if (!isLoopbackRedirect(query.redirect_uri)) {
        return ctx.reject(400, 'redirect_uri must be http://127.0.0.1:<port>/...');
      }
      if (query.code_challenge_method !== 'S256' || !/^[A-Za-z0-9_-]{43}$/.test(query.code_challenge)) {
        return ctx.reject(400, 'PKCE needs code_challenge_method "S256" and a 43-character code_challenge');
      }
      if (memory.consent === 'deny') {
        return redirectTo(query.redirect_uri, { error: 'access_denied', state: query.state });
      }
      const code = randomText(24);
      memory.codes.set(code, {
        provider: name,
        clientId: query.client_id,
        redirectUri: query.redirect_uri,
        challenge: query.code_challenge,
        expiresAt: Date.now() + CODE_LIFETIME_MS,
      });
      const state = memory.consent === 'wrong-state' ? randomText(16) : query.state;
      return redirectTo(query.redirect_uri, { code, state });
    },
  };
}

// Checks a code against the client and verifier that redeem it; a code once presented by its
// client is used up, whatever the check finds.
function redeem(name, fields) {
  const provider = PROVIDERS[name];
  if (fields.client_id !== provider.clientId || fields.client_secret !== provider.clientSecret) {
    return { error: 'invalid_client', description: 'client_id or client_secret is wrong' };
  }
  const entry = memory.codes.get(fields.code);
  memory.codes.delete(fields.code);
  if (!entry || entry.provider !== name || entry.clientId !== fields.client_id || Date.now() > entry.expiresAt) {
    return { error: 'invalid_grant', description: 'unknown, used or expired code' };
  }
  if (entry.redirectUri !== fields.redirect_uri) {
    return { error: 'invalid_grant', description: 'redirect_uri differs from the authorisation request' };
  }
  if (challengeOf(fields.code_verifier) !== entry.challenge) {
    return { error: 'invalid_grant', description: 'code_verifier does not match the code_challenge' };
  }
  return { error: null };
}

function issueCredential(name) {
  const credential = `${name}-credential-${randomText(24)}`;
  memory.credentials.set(credential, { provider: name, ...PROVIDERS[name].account });
  return credential;
}

const routes = [
  authorize('google'),
  authorize('github'),
  {
    method: 'POST',
    path: '/oauth/google/token',
    auth: 'none',
    body: { form: { required: ['grant_type', 'code', 'redirect_uri', 'client_id', 'client_secret', 'code_verifier'] } },
    handle(req) {
      if (req.body.grant_type !== 'authorization_code') {
        return { status: 400, body: { error: 'unsupported_grant_type' } };
      }
      const checked = redeem('google', req.body);
      if (checked.error) {
        const status = checked.error === 'invalid_client' ? 401 : 400;
        return { status, body: { error: checked.error, error_description: checked.description } };
      }
      return {
        status: 200,
        body: {
          access_token: `google-access-${randomText(16)}`,
          expires_in: 3599,
          scope: 'openid email profile',
          token_type: 'Bearer',
          id_token: issueCredential('google'),
        },
      };
    },
  },
  {
    method: 'POST',
    path: '/oauth/github/access_token',
    auth: 'none',
    body: { form: { required: ['client_id', 'client_secret', 'code', 'redirect_uri', 'code_verifier'], optional: ['grant_type'] } },
    // Like GitHub: errors come with status 200, and JSON only for a client that asks for it.
    handle(req) {
      const checked = redeem('github', req.body);
      const fields = checked.error
        ? { error: checked.error === 'invalid_client' ? 'incorrect_client_credentials' : 'bad_verification_code', error_description: checked.description }
        : { access_token: issueCredential('github'), token_type: 'bearer', scope: 'read:user,user:email' };
      if (/application\/json/.test(req.headers.accept ?? '')) {
        return { status: 200, body: fields };
      }
      const raw = Buffer.from(new URLSearchParams(fields).toString());
      return { status: 200, body: raw, headers: { 'content-type': 'application/x-www-form-urlencoded; charset=utf-8' } };
    },
  },
];

// The provider account behind a credential this double issued, as { providerId, sub, email, name }.
function credentialOwner(credential) {
  const entry = memory.credentials.get(credential);
  return entry ? { providerId: PROVIDERS[entry.provider].providerId, sub: entry.sub, email: entry.email, name: entry.name } : null;
}

const control = {
  // How the next authorisations answer: "approve" (the default), "deny" (the member refuses
  // consent) or "wrong-state" (a code under another state).
  'POST /__test/providers/consent': ({ body }) => {
    expectKeys(body, ['consent']);
    const consent = expectText(body, 'consent');
    if (!CONSENTS.includes(consent)) {
      throw new BadControlRequest(`"consent" must be one of ${CONSENTS.join(', ')}`);
    }
    memory.consent = consent;
    return { ok: true };
  },
};

module.exports = { routes, control, reset, credentialOwner, PROVIDERS };
