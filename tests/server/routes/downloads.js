'use strict';

// Installer packages that the app server offers for download. Tests decide what a package
// holds, whether its size is announced, and after how many bytes the transfer waits until
// they release it.

const { BadControlRequest, expectKeys, expectText, expectWhole } = require('../control');

const packages = new Map();

function reset() {
  for (const entry of packages.values()) {
    entry.release();
  }
  packages.clear();
}

const routes = [
  {
    method: 'GET',
    path: '/downloads/:name',
    auth: 'none',
    body: null,
    handle(req) {
      const entry = packages.get(req.params.name);
      if (!entry) {
        return { status: 404, body: { error: 'Datei nicht gefunden' } };
      }
      const headers = { 'content-type': 'application/octet-stream' };
      if (entry.announceSize) {
        headers['content-length'] = entry.content.length;
      }
      return {
        status: 200,
        headers,
        stream: async (res) => {
          const held = Math.min(entry.holdAfter ?? entry.content.length, entry.content.length);
          res.write(entry.content.subarray(0, held));
          if (held < entry.content.length || entry.holdAfter !== undefined) {
            await entry.released;
          }
          res.end(entry.content.subarray(held));
        },
      };
    },
  },
];

const control = {
  // A package `name` holding `content`; with `holdAfter` the transfer stops after that many
  // bytes until /__test/downloads/release.
  'POST /__test/downloads': ({ body }) => {
    expectKeys(body, ['name', 'content', 'announceSize', 'holdAfter']);
    const name = expectText(body, 'name');
    if (typeof body.content !== 'string') {
      throw new BadControlRequest('"content" must be a string');
    }
    if (body.announceSize !== undefined && typeof body.announceSize !== 'boolean') {
      throw new BadControlRequest('"announceSize" must be true or false');
    }
    let release;
    const released = new Promise((resolve) => {
      release = resolve;
    });
    packages.get(name)?.release();
    packages.set(name, {
      content: Buffer.from(body.content, 'utf8'),
      announceSize: body.announceSize ?? true,
      holdAfter: body.holdAfter === undefined ? undefined : expectWhole(body, 'holdAfter', 0, 0),
      released,
      release,
    });
    return { ok: true };
  },
  'POST /__test/downloads/release': ({ body }) => {
    expectKeys(body, ['name']);
    const entry = packages.get(expectText(body, 'name'));
    if (!entry) {
      throw new BadControlRequest('no such package');
    }
    entry.release();
    return { ok: true };
  },
};

module.exports = { routes, control, reset };
