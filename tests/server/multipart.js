'use strict';

// Reads multipart/form-data bodies for the upload routes. Names and file names
// are read as browsers send them: raw UTF-8 inside double quotes, with a quote,
// CR or LF percent-escaped, so there is no backslash escaping to undo.

const crypto = require('node:crypto');

const CRLF = Buffer.from('\r\n');
const HEADER_END = Buffer.from('\r\n\r\n');

function boundaryOf(contentType) {
  const match = /^multipart\/form-data\s*;(.*)$/i.exec(contentType ?? '');
  if (!match) {
    return null;
  }
  const param = /(?:^|;)\s*boundary=(?:"([^"]+)"|([^\s;]+))/i.exec(match[1]);
  return param ? param[1] ?? param[2] : null;
}

function headerParams(value) {
  const params = {};
  const pattern = /;\s*([A-Za-z0-9_*-]+)=(?:"([^"]*)"|([^;\s]*))/g;
  let match;
  while ((match = pattern.exec(value)) !== null) {
    params[match[1].toLowerCase()] = match[2] ?? match[3];
  }
  return params;
}

function parsePart(chunk) {
  const split = chunk.indexOf(HEADER_END);
  if (split < 0) {
    return { error: 'a part has no header block' };
  }
  const headers = {};
  for (const line of chunk.subarray(0, split).toString('utf8').split('\r\n')) {
    const colon = line.indexOf(':');
    if (colon <= 0) {
      return { error: `malformed part header "${line}"` };
    }
    headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  const disposition = headers['content-disposition'] ?? '';
  if (!/^form-data\s*(;|$)/i.test(disposition)) {
    return { error: 'a part has no "Content-Disposition: form-data" header' };
  }
  const params = headerParams(disposition);
  if (!params.name) {
    return { error: 'a part has no name' };
  }
  return {
    part: {
      name: params.name,
      filename: params.filename ?? null,
      contentType: headers['content-type'] ?? null,
      headers,
      data: chunk.subarray(split + HEADER_END.length),
    },
  };
}

// { parts } keyed by part name, or { error } saying what is wrong with the body.
function parseMultipart(contentType, raw) {
  const boundary = boundaryOf(contentType);
  if (!boundary) {
    return { error: `content type is "${contentType ?? ''}", expected multipart/form-data with a boundary` };
  }
  const delimiter = Buffer.from(`--${boundary}`);
  let position = raw.indexOf(delimiter);
  if (position < 0) {
    return { error: 'body does not contain the boundary' };
  }
  const parts = {};
  for (;;) {
    position += delimiter.length;
    if (raw.subarray(position, position + 2).toString() === '--') {
      break;
    }
    if (!raw.subarray(position, position + 2).equals(CRLF)) {
      return { error: 'boundary line is not followed by CRLF' };
    }
    const start = position + 2;
    const next = raw.indexOf(Buffer.concat([CRLF, delimiter]), start);
    if (next < 0) {
      return { error: 'body ends without the closing boundary' };
    }
    const { part, error } = parsePart(raw.subarray(start, next));
    if (error) {
      return { error };
    }
    if (part.name in parts) {
      return { error: `part "${part.name}" sent twice` };
    }
    parts[part.name] = part;
    position = next + CRLF.length;
  }
  return { parts };
}

// What the request log keeps of a form: no file contents, only their size and hash.
function summarise(parts) {
  return Object.fromEntries(
    Object.values(parts).map((part) => [
      part.name,
      {
        filename: part.filename,
        contentType: part.contentType,
        contentDisposition: part.headers['content-disposition'],
        size: part.data.length,
        sha256: crypto.createHash('sha256').update(part.data).digest('hex'),
      },
    ]),
  );
}

module.exports = { parseMultipart, summarise };
