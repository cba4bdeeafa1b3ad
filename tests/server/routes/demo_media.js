'use strict';

// The media of the demo chat: stand-in photos drawn from their names, a short
// video and a voice clip from fixtures/, and a small file.

const fs = require('node:fs');
const path = require('node:path');
const { demoMediaFile } = require('../seed_bubble_demo');

const FIXTURES = {
  'video.mp4': { file: 'demo-video.mp4', type: 'video/mp4' },
  'voice.m4a': { file: 'demo-voice.m4a', type: 'audio/mp4' },
};

const routes = [
  {
    method: 'GET',
    path: '/media/demo/:name',
    auth: 'none',
    body: null,
    handle(req) {
      const { name } = req.params;
      const fixture = FIXTURES[name];
      if (fixture) {
        const data = fs.readFileSync(path.join(__dirname, '..', 'fixtures', fixture.file));
        return { status: 200, body: data, headers: { 'content-type': fixture.type } };
      }
      const drawn = demoMediaFile(name);
      if (drawn) {
        return { status: 200, body: drawn.data, headers: { 'content-type': drawn.type } };
      }
      if (name === 'setlist.pdf') {
        return { status: 200, body: Buffer.from('%PDF-1.4 setlist'), headers: { 'content-type': 'application/pdf' } };
      }
      return { status: 404, body: { error: 'Datei nicht gefunden' } };
    },
  },
];

module.exports = { routes };
