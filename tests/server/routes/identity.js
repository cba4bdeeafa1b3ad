'use strict';

// The identity service that holds the members' provider accounts: it signs a member in with a
// provider's credential (accounts:signInWithIdp) or with the one-time code of an e-mail sign-in
// link (accounts:signInWithEmailLink), answers the account's ID token and refresh token, and
// its token service refreshes ID tokens. The app server's "/api/auth/oauth" (auth_qr.js) takes
// only ID tokens issued here. Every account stands for the test user of the app server.

const crypto = require('node:crypto');
const { BadControlRequest, expectKeys, expectText } = require('../control');
const { TEST_USER_ID } = require('../seed');
const { credentialOwner } = require('./oauth_providers');

// The key the app is built with by default (cmake/build_settings.cmake).
const API_KEY = 'lumtra-test-api-key';
const ID_TOKEN_LIFETIME_S = '3600';
const CREDENTIAL_MODES = ['accept', 'refuse', 'linked-elsewhere'];

// Per-double memory, cleared by /__test/reset.
const memory = {
  accounts: new Map(),
  idTokens: new Map(),
  refreshTokens: new Map(),
  oobCodes: new Map(),
  credentials: 'accept',
};

function reset() {
  memory.accounts.clear();
  memory.idTokens.clear();
  memory.refreshTokens.clear();
  memory.oobCodes.clear();
  memory.credentials = 'accept';
}

const randomText = (bytes) => crypto.randomBytes(bytes).toString('base64url');

function refuse(message) {
  return { status: 400, body: { error: { code: 400, message, errors: [{ message, domain: 'global', reason: 'invalid' }] } } };
}

// The same provider account always gets the same 28-character id.
function accountFor(key, fields) {
  let account = memory.accounts.get(key);
  if (!account) {
    const localId = crypto.createHash('sha256').update(key).digest('base64url').slice(0, 28);
    account = { localId, ...fields };
    memory.accounts.set(key, account);
  }
  return account;
}

// An ID token that the app server's exchange accepts, for `entry` = { userId, displayName?, needsPseudonym? }.
function registerIdToken(idToken, entry) {
  memory.idTokens.set(idToken, entry);
}

function issueIdToken(state) {
  const idToken = `id-token-${randomText(24)}`;
  registerIdToken(idToken, { userId: TEST_USER_ID, displayName: state.userById(TEST_USER_ID)?.display_name });
  return idToken;
}

function issueTokens(state, account) {
  const refreshToken = `refresh-${randomText(24)}`;
  memory.refreshTokens.set(refreshToken, { localId: account.localId, revoked: false });
  return { idToken: issueIdToken(state), refreshToken, expiresIn: ID_TOKEN_LIFETIME_S };
}

const keyQuery = { required: ['key'] };

function wrongKey(req) {
  return req.query.key === API_KEY ? null : refuse('API key not valid. Please pass a valid API key.');
}

const routes = [
  {
    method: 'POST',
    path: '/identity/v1/accounts:signInWithIdp',
    auth: 'none',
    query: keyQuery,
    body: { required: ['postBody', 'requestUri', 'returnSecureToken'], optional: ['returnIdpCredential'] },
    handle(req, ctx) {
      const { postBody, requestUri, returnSecureToken } = req.body;
      if (typeof postBody !== 'string' || typeof requestUri !== 'string' || returnSecureToken !== true) {
        return ctx.reject(400, '"postBody" and "requestUri" must be texts and "returnSecureToken" true');
      }
      const refused = wrongKey(req);
      if (refused) {
        return refused;
      }
      if (!/^https?:\/\//.test(requestUri)) {
        return refuse('INVALID_REQUEST_URI');
      }
      const fields = new URLSearchParams(postBody);
      const providerId = fields.get('providerId');
      const credential = fields.get('id_token') ?? fields.get('access_token');
      const owner = credential ? credentialOwner(credential) : null;
      if (memory.credentials === 'refuse' || !owner || owner.providerId !== providerId) {
        return refuse('INVALID_IDP_RESPONSE : the credential was not issued by this provider');
      }
      if (memory.credentials === 'linked-elsewhere') {
        // The address belongs to an account of another sign-in method: the service asks to
        // confirm by that method and signs nobody in.
        return {
          status: 200,
          body: {
            kind: 'identitytoolkit#VerifyAssertionResponse',
            federatedId: `${providerId}/${owner.sub}`,
            providerId,
            email: owner.email,
            needConfirmation: true,
            verifiedProvider: ['password'],
          },
        };
      }
      const account = accountFor(`${providerId}:${owner.sub}`, { providerId, email: owner.email, displayName: owner.name });
      return {
        status: 200,
        body: {
          kind: 'identitytoolkit#VerifyAssertionResponse',
          federatedId: `${providerId}/${owner.sub}`,
          providerId,
          localId: account.localId,
          email: account.email,
          emailVerified: true,
          displayName: account.displayName,
          ...issueTokens(ctx.state, account),
        },
      };
    },
  },
  {
    method: 'POST',
    path: '/identity/v1/accounts:signInWithEmailLink',
    auth: 'none',
    query: keyQuery,
    body: { required: ['email', 'oobCode'] },
    handle(req, ctx) {
      const { email, oobCode } = req.body;
      if (typeof email !== 'string' || typeof oobCode !== 'string') {
        return ctx.reject(400, '"email" and "oobCode" must be texts');
      }
      const refused = wrongKey(req);
      if (refused) {
        return refused;
      }
      const forEmail = memory.oobCodes.get(oobCode);
      if (forEmail === undefined) {
        return refuse('INVALID_OOB_CODE');
      }
      if (forEmail !== email.toLowerCase()) {
        return refuse('INVALID_EMAIL');
      }
      memory.oobCodes.delete(oobCode);
      const account = accountFor(`emailLink:${forEmail}`, { providerId: 'password', email: forEmail });
      return {
        status: 200,
        body: {
          kind: 'identitytoolkit#EmailLinkSigninResponse',
          localId: account.localId,
          email: account.email,
          isNewUser: false,
          ...issueTokens(ctx.state, account),
        },
      };
    },
  },
  {
    method: 'POST',
    path: '/securetoken/v1/token',
    auth: 'none',
    query: keyQuery,
    body: { form: { required: ['grant_type', 'refresh_token'] } },
    handle(req, ctx) {
      const refused = wrongKey(req);
      if (refused) {
        return refused;
      }
      if (req.body.grant_type !== 'refresh_token') {
        return refuse('INVALID_GRANT_TYPE');
      }
      const entry = memory.refreshTokens.get(req.body.refresh_token);
      if (!entry) {
        return refuse('INVALID_REFRESH_TOKEN');
      }
      if (entry.revoked) {
        return refuse('TOKEN_EXPIRED');
      }
      const idToken = issueIdToken(ctx.state);
      // The token service answers the new ID token twice, as it does.
      return {
        status: 200,
        body: {
          access_token: idToken,
          expires_in: ID_TOKEN_LIFETIME_S,
          token_type: 'Bearer',
          refresh_token: req.body.refresh_token,
          id_token: idToken,
          user_id: entry.localId,
          project_id: 'lumtra-test',
        },
      };
    },
  },
];

// What the exchange knows of an ID token: { userId, displayName?, needsPseudonym? }, or null.
function accountForIdToken(idToken) {
  return memory.idTokens.get(idToken) ?? null;
}

const control = {
  // A sign-in link for the address, as the service would send it by e-mail (`link`), and as it
  // reaches the program through its link scheme (`appLink`).
  'POST /__test/identity/email-link': ({ body, localHost }) => {
    expectKeys(body, ['email']);
    const email = expectText(body, 'email').toLowerCase();
    const oobCode = randomText(24);
    memory.oobCodes.set(oobCode, email);
    const link = new URL(`http://${localHost}/identity/__/auth/action`);
    link.search = new URLSearchParams({ apiKey: API_KEY, mode: 'signIn', oobCode, lang: 'de' }).toString();
    return { link: link.toString(), appLink: `lumtra://sign-in?link=${encodeURIComponent(link.toString())}`, oobCode };
  },
  // "refuse": every provider credential counts as invalid from now on; "linked-elsewhere": every
  // credential's address belongs to an account of another method.
  'POST /__test/identity/credentials': ({ body }) => {
    expectKeys(body, ['mode']);
    const mode = expectText(body, 'mode');
    if (!CREDENTIAL_MODES.includes(mode)) {
      throw new BadControlRequest(`"mode" must be one of ${CREDENTIAL_MODES.join(', ')}`);
    }
    memory.credentials = mode;
    return { ok: true };
  },
  // Every refresh token handed out so far is refused from now on, as for a revoked account.
  'POST /__test/identity/revoke': () => {
    for (const entry of memory.refreshTokens.values()) {
      entry.revoked = true;
    }
    return { revoked: memory.refreshTokens.size };
  },
  'GET /__test/identity/accounts': () =>
    [...memory.accounts.values()].map(({ localId, providerId, email, displayName }) => ({ localId, providerId, email, displayName: displayName ?? null })),
};

module.exports = { routes, control, reset, accountForIdToken, registerIdToken };
