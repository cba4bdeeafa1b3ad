'use strict';

// Media: the chat's upload route, the uploaded files, and small static files for
// the media and avatar caches to download.
//
// POST /api/media/upload takes one file part named "file" that carries a file
// name and a content type. It answers {ok, url, fileName, fileSize, mimeType};
// the url serves the uploaded bytes back under /media/uploads/.
//
// GET /media/files/<name> serves a fixture made from the name: "*.png" a small
// PNG, names starting with "missing" a 404, anything else the text
// "file <name>", so every URL has its own content.
//
// GET /media/sized/<bytes>/<name> serves that many filler bytes, streamed as the
// client takes them, with a Content-Length unless the query says "unannounced".
//
// GET /media/broken/<kind>/<name> fails as real servers do: kind "404" and "500"
// answer that status, "reset" drops the connection before any answer, "slow"
// sends a PNG in pieces over about 200 ms.

const { PNG } = require('./assets');

// Writes `size` filler bytes without holding them, and stops when the client goes.
async function streamFiller(res, size) {
  const chunk = Buffer.alloc(64 * 1024, 0x5a);
  let left = size;
  while (left > 0 && !res.destroyed) {
    const piece = left >= chunk.length ? chunk : chunk.subarray(0, left);
    left -= piece.length;
    if (!res.write(piece)) {
      await new Promise((resolve) => {
        res.once('drain', resolve);
        res.once('close', resolve);
      });
    }
  }
  if (!res.destroyed) {
    res.end();
  }
}

// Writes the PNG a few bytes at a time, and stops when the client goes.
async function trickle(res) {
  const pieces = 4;
  const size = Math.ceil(PNG.length / pieces);
  for (let at = 0; at < PNG.length && !res.destroyed; at += size) {
    res.write(PNG.subarray(at, at + size));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (!res.destroyed) {
    res.end();
  }
}

function uploadsOf(state) {
  state.data.mediaUploads ??= [];
  return state.data.mediaUploads;
}

const routes = [
  {
    method: 'POST',
    path: '/api/media/upload',
    auth: 'bearer',
    body: { multipart: { required: ['file'] } },
    handle(req, ctx) {
      const file = req.parts.file;
      if (!file.filename) {
        return ctx.reject(400, 'the "file" part has no file name');
      }
      if (!file.contentType) {
        return ctx.reject(400, 'the "file" part has no content type');
      }
      const uploads = uploadsOf(ctx.state);
      uploads.push({ userId: req.userId, filename: file.filename, contentType: file.contentType, data: file.data });
      const url = `${ctx.baseUrl}/media/uploads/${uploads.length}/${encodeURIComponent(file.filename)}`;
      return {
        status: 200,
        body: { ok: true, url, fileName: file.filename, fileSize: file.data.length, mimeType: file.contentType },
      };
    },
  },
  {
    method: 'GET',
    path: '/media/uploads/:id/:name',
    auth: 'none',
    body: null,
    handle(req, ctx) {
      const upload = uploadsOf(ctx.state)[Number(req.params.id) - 1];
      if (!upload || upload.filename !== req.params.name) {
        return { status: 404, body: { error: 'Datei nicht gefunden' } };
      }
      return { status: 200, body: upload.data, headers: { 'content-type': upload.contentType } };
    },
  },
  {
    method: 'GET',
    path: '/media/files/:name',
    auth: 'none',
    query: { optional: ['x', 'v'] },
    body: null,
    handle(req) {
      const { name } = req.params;
      if (name.startsWith('missing')) {
        return { status: 404, body: { error: 'Datei nicht gefunden' } };
      }
      if (name.toLowerCase().endsWith('.png')) {
        return { status: 200, body: PNG, headers: { 'content-type': 'image/png' } };
      }
      return { status: 200, body: Buffer.from(`file ${name}`), headers: { 'content-type': 'application/octet-stream' } };
    },
  },
  {
    method: 'GET',
    path: '/media/sized/:size/:name',
    auth: 'none',
    query: { optional: ['unannounced'] },
    body: null,
    handle(req) {
      const size = Number(req.params.size);
      if (!/^[0-9]+$/.test(req.params.size) || !Number.isSafeInteger(size)) {
        return { status: 404, body: { error: 'Datei nicht gefunden' } };
      }
      const headers = { 'content-type': 'application/octet-stream' };
      if (req.query.unannounced === undefined) {
        headers['content-length'] = size;
      }
      return { status: 200, headers, stream: (res) => streamFiller(res, size) };
    },
  },
  {
    method: 'GET',
    path: '/media/broken/:kind/:name',
    auth: 'none',
    query: { optional: ['v'] },
    body: null,
    handle(req) {
      switch (req.params.kind) {
        case '404':
          return { status: 404, body: { error: 'Datei nicht gefunden' } };
        case '500':
          return { status: 500, body: { error: 'Interner Fehler' } };
        case 'reset':
          return { status: 200, stream: (res) => res.destroy() };
        case 'slow':
          return { status: 200, headers: { 'content-type': 'image/png' }, stream: trickle };
        default:
          return { status: 404, body: { error: 'Datei nicht gefunden' } };
      }
    },
  },
];

module.exports = { routes };
