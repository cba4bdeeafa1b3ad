'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { useDouble } = require('./double_process');
const { PROVIDERS } = require('./routes/oauth_providers');
const { TEST_USER_ID } = require('./seed');

const double = useDouble();
const { api, control } = double;

const REDIRECT = 'http://127.0.0.1:45678/callback';
const KEY = 'lumtra-test-api-key';
const challengeOf = (verifier) => crypto.createHash('sha256').update(verifier).digest('base64url');

function form(fields, headers = {}) {
  return { raw: new URLSearchParams(fields).toString(), headers: { 'content-type': 'application/x-www-form-urlencoded', ...headers } };
}

// The authorisation as the browser meets it: the 302 back to the loopback address, read.
async function authorize(provider, { verifier = 'v'.repeat(43), state = 'state-1', challenge = challengeOf(verifier) } = {}) {
  const query = new URLSearchParams({
    client_id: PROVIDERS[provider].clientId,
    redirect_uri: REDIRECT,
    response_type: 'code',
    scope: 'openid',
    state,
    code_challenge: challenge,
    code_challenge_method: 'S256',
  });
  const answer = await api('GET', `/oauth/${provider}/authorize?${query}`);
  assert.equal(answer.status, 302);
  const location = new URL(answer.headers.location);
  assert.equal(`${location.origin}${location.pathname}`, REDIRECT);
  return Object.fromEntries(location.searchParams);
}

function redeemGoogle(code, verifier, overrides = {}) {
  const { clientId, clientSecret } = PROVIDERS.google;
  return api('POST', '/oauth/google/token', form({
    grant_type: 'authorization_code', code, redirect_uri: REDIRECT, client_id: clientId, client_secret: clientSecret, code_verifier: verifier, ...overrides,
  }));
}

async function googleCredential() {
  const verifier = 'w'.repeat(50);
  const { code } = await authorize('google', { verifier });
  return (await redeemGoogle(code, verifier)).json.id_token;
}

function signInWithIdp(postBody, key = KEY) {
  return api('POST', `/identity/v1/accounts:signInWithIdp?key=${key}`, { body: { postBody, requestUri: REDIRECT, returnSecureToken: true } });
}

test('the authorisation approves at once, or denies, or answers under another state', async () => {
  const approved = await authorize('google');
  assert.equal(approved.state, 'state-1');
  assert.match(approved.code, /^[\w-]{20,}$/);

  await control('POST', 'providers/consent', { consent: 'deny' });
  assert.deepEqual(await authorize('github'), { error: 'access_denied', state: 'state-1' });

  await control('POST', 'providers/consent', { consent: 'wrong-state' });
  const other = await authorize('github');
  assert.notEqual(other.state, 'state-1');
  assert.ok(other.code);

  const refused = await api('GET', `/oauth/google/authorize?${new URLSearchParams({
    client_id: PROVIDERS.google.clientId, redirect_uri: 'http://localhost:1/cb', response_type: 'code', scope: 'openid', state: 's', code_challenge: challengeOf('x'), code_challenge_method: 'S256',
  })}`);
  assert.equal(refused.status, 400);
  assert.match(refused.json.error, /127\.0\.0\.1/);
});

test('a code is redeemed once, only by its client with the PKCE verifier', async () => {
  const verifier = 'a'.repeat(43);
  let { code } = await authorize('google', { verifier });
  assert.deepEqual(
    [(await redeemGoogle(code, 'b'.repeat(43))).json.error, (await redeemGoogle(code, verifier)).json.error],
    ['invalid_grant', 'invalid_grant'],
  );

  ({ code } = await authorize('google', { verifier }));
  assert.equal((await redeemGoogle(code, verifier, { client_id: 'someone-else' })).status, 401);
  const good = await redeemGoogle(code, verifier);
  assert.equal(good.status, 200);
  assert.match(good.json.id_token, /^google-credential-/);

  // GitHub answers errors with 200, and JSON only when asked for it.
  ({ code } = await authorize('github', { verifier }));
  const { clientId, clientSecret } = PROVIDERS.github;
  const fields = { client_id: clientId, client_secret: clientSecret, code, redirect_uri: REDIRECT };
  const wrong = await api('POST', '/oauth/github/access_token', form({ ...fields, code_verifier: 'c'.repeat(43) }, { accept: 'application/json' }));
  assert.deepEqual([wrong.status, wrong.json.error], [200, 'bad_verification_code']);
  ({ code } = await authorize('github', { verifier }));
  const plain = await api('POST', '/oauth/github/access_token', form({ ...fields, code, code_verifier: verifier }));
  assert.match(new URLSearchParams(plain.text).get('access_token'), /^github-credential-/);

  assert.deepEqual(await control('GET', 'contract-failures'), []);
});

test('the identity service signs in with a provider credential; the exchange takes its ID token only', async () => {
  const credential = await googleCredential();
  assert.equal((await signInWithIdp(`id_token=${credential}&providerId=github.com`)).json.error.message.split(' ')[0], 'INVALID_IDP_RESPONSE');
  assert.match((await signInWithIdp(`id_token=${credential}&providerId=google.com`, 'wrong')).json.error.message, /API key/);

  const answer = await signInWithIdp(`id_token=${credential}&providerId=google.com`);
  assert.equal(answer.status, 200);
  const account = answer.json;
  assert.equal(account.localId.length, 28);
  assert.deepEqual([account.providerId, account.email, account.displayName], ['google.com', 'alice@example.test', 'Alice Google']);
  assert.ok(account.idToken && account.refreshToken);
  assert.deepEqual(await control('GET', 'identity/accounts'), [
    { localId: account.localId, providerId: 'google.com', email: 'alice@example.test', displayName: 'Alice Google' },
  ]);

  const exchange = (idToken) => api('POST', '/api/auth/oauth', { body: { idToken, deviceId: 'd-1' } });
  assert.equal((await exchange(credential)).status, 401);
  const session = await exchange(account.idToken);
  assert.deepEqual([session.status, session.json.userId, session.json.displayName], [200, TEST_USER_ID, 'Alice']);

  await control('POST', 'identity/credentials', { mode: 'refuse' });
  assert.match((await signInWithIdp(`id_token=${await googleCredential()}&providerId=google.com`)).json.error.message, /^INVALID_IDP_RESPONSE/);
});

test('refresh tokens give new ID tokens until they are revoked', async () => {
  const { refreshToken, localId } = (await signInWithIdp(`id_token=${await googleCredential()}&providerId=google.com`)).json;
  const refresh = (token) => api('POST', `/securetoken/v1/token?key=${KEY}`, form({ grant_type: 'refresh_token', refresh_token: token }));

  const refreshed = await refresh(refreshToken);
  assert.equal(refreshed.status, 200);
  assert.equal(refreshed.json.user_id, localId);
  assert.equal((await api('POST', '/api/auth/oauth', { body: { idToken: refreshed.json.id_token, deviceId: 'd' } })).status, 200);

  assert.equal((await refresh('nonsense')).json.error.message, 'INVALID_REFRESH_TOKEN');
  assert.deepEqual(await control('POST', 'identity/revoke'), { revoked: 1 });
  assert.deepEqual([(await refresh(refreshToken)).status, (await refresh(refreshToken)).json.error.message], [400, 'TOKEN_EXPIRED']);
});

test('an e-mail link from the control route signs in once, for its own address', async () => {
  const { link, appLink, oobCode } = await control('POST', 'identity/email-link', { email: 'Bea@Example.test' });
  const url = new URL(link);
  assert.deepEqual([url.searchParams.get('mode'), url.searchParams.get('oobCode')], ['signIn', oobCode]);
  assert.equal(new URL(appLink).searchParams.get('link'), link);

  const signIn = (email) => api('POST', `/identity/v1/accounts:signInWithEmailLink?key=${KEY}`, { body: { email, oobCode } });
  assert.equal((await signIn('other@example.test')).json.error.message, 'INVALID_EMAIL');
  const answer = await signIn('bea@example.test');
  assert.equal(answer.status, 200);
  assert.equal(answer.json.email, 'bea@example.test');
  assert.ok(answer.json.idToken && answer.json.refreshToken && answer.json.localId);
  assert.equal((await signIn('bea@example.test')).json.error.message, 'INVALID_OOB_CODE');
});

test('a form route refuses JSON and repeated fields', async () => {
  const json = await api('POST', `/securetoken/v1/token?key=${KEY}`, { body: { grant_type: 'refresh_token', refresh_token: 'x' } });
  assert.match(json.json.error, /expected application\/x-www-form-urlencoded/);
  const repeated = await api('POST', `/securetoken/v1/token?key=${KEY}`, { raw: 'grant_type=a&grant_type=b&refresh_token=x', headers: { 'content-type': 'application/x-www-form-urlencoded' } });
  assert.match(repeated.json.error, /form field repeated: grant_type/);
});
