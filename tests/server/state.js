'use strict';

// The double's memory: the seeded records the routes serve, the tokens it
// accepts, and what the tests inspect (requests, contract failures, queued answers).
class State {
  constructor(makeSeed) {
    this.makeSeed = makeSeed;
    this.reset();
  }

  reset() {
    // A request held for the test before answers now, so no connection outlives its test.
    if (this.held) {
      this.releaseHeld();
    }
    this.held = [];
    this.data = this.makeSeed();
    this.tokens = new Map(Object.entries(this.data.tokens));
    this.requests = [];
    this.contractFailures = [];
    this.nextAnswers = [];
  }

  userIdForToken(token) {
    return this.tokens.get(token) ?? null;
  }

  addToken(token, userId) {
    this.tokens.set(token, userId);
  }

  userById(userId) {
    return this.data.users.find((user) => user.id === userId) ?? null;
  }

  recordRequest(entry) {
    this.requests.push(entry);
    return entry;
  }

  recordContractFailure(method, path, status, reason) {
    this.contractFailures.push({ method, path, status, reason });
    process.stderr.write(`[double] contract failure: ${method} ${path} -> ${status}: ${reason}\n`);
  }

  queueNextAnswer(answer) {
    this.nextAnswers.push(answer);
  }

  // Resolves once the test releases held answers.
  waitForRelease() {
    return new Promise((resolve) => this.held.push(resolve));
  }

  // How many held requests were let go.
  releaseHeld() {
    const waiting = this.held;
    this.held = [];
    waiting.forEach((resolve) => resolve());
    return waiting.length;
  }

  // First queued answer for this request, counted down; null when none waits.
  takeNextAnswer(method, path) {
    const index = this.nextAnswers.findIndex(
      (answer) => answer.path === path && (answer.method === undefined || answer.method === method),
    );
    if (index < 0) {
      return null;
    }
    const answer = this.nextAnswers[index];
    answer.times -= 1;
    if (answer.times <= 0) {
      this.nextAnswers.splice(index, 1);
    }
    return answer;
  }
}

module.exports = { State };
