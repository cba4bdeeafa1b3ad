'use strict';

// The demo chat "Bubble-Schau": one message of every type and deleted state, so
// the conversation's bubbles, the voice player and the gallery can be tried
// with `scripts/run`. Its media come from /media/demo/ on the demo port.

const { encodePng } = require('./png');
const { ALICE, KALLE, BERND, JULE } = require('./seed_chat');

const DEMO_CHAT = 'chat-bubble-demo';

// A soft gradient whose hue moves with `n`, as a stand-in photo.
function demoPhoto(n, width, height) {
  return encodePng(width, height, (x, y) => [
    (80 + n * 40 + (x * 120) / width) % 256,
    (30 + (y * 90) / height) % 256,
    (60 + n * 25) % 256,
  ]);
}

function previewOf(n, width, height) {
  return demoPhoto(n, Math.max(1, Math.round(width / 40)), Math.max(1, Math.round(height / 40))).toString('base64');
}

function addBubbleDemo(chat, nowMs, baseUrl) {
  const ago = (minutes) => new Date(nowMs - minutes * 60000).toISOString();
  const media = (name) => `${baseUrl}/media/demo/${name}`;
  let next = 0;
  const message = (senderId, minutesAgo, type, body, extra = {}) => ({
    id: `m-demo-${(next += 1)}`,
    chatId: DEMO_CHAT,
    senderId,
    body,
    type,
    createdAt: ago(minutesAgo),
    replyToId: null,
    reactions: {},
    deletedState: null,
    editedAt: null,
    ...extra,
  });
  const photo = (senderId, minutesAgo, n, width, height, body = '') =>
    message(senderId, minutesAgo, 'image', body, {
      mediaUrl: media(`photo-${n}-${width}x${height}.png`),
      mediaWidth: width,
      mediaHeight: height,
      mediaPreviewBase64: previewOf(n, width, height),
    });
  const card = (type, fields) =>
    JSON.stringify({
      requestId: `req-${type}`,
      eventId: '201',
      eventTitle: 'Tresenabend mit Stahlkappe',
      locationName: 'Kulturbunker Ost',
      locationCity: 'Berlin',
      ...fields,
    });

  chat.chats.push({
    id: DEMO_CHAT,
    type: 'group',
    name: 'Bubble-Schau',
    avatar_url: null,
    is_public: false,
    channel_parent_id: null,
    members: [{ id: ALICE, role: 'owner' }, { id: KALLE, role: 'member' }, { id: BERND, role: 'member' }, { id: JULE, role: 'member' }],
    unread: {},
  });
  const messages = [
    message(KALLE, 60 * 30, 'text', 'Gestern war **laut**, _schnell_ und ~~leise~~.'),
    message(BERND, 60 * 26, 'text', 'Zeile eins\nZeile zwei\n\n> Zitat vom Tresen\n\n`pogo()` und\n```\ncode block\n```'),
    message(JULE, 600, 'text', 'Hallo @[Kalle|' + KALLE + '], schau auf example.org oder [die Seite](https://example.org/punk).', {
      reactions: { '🍺': [ALICE, KALLE], '🤘': [BERND] },
    }),
    message(ALICE, 590, 'text', 'Bin dabei!', { replyToId: 'm-demo-3', editedAt: ago(585) }),
    photo(BERND, 500, 1, 1200, 800, 'Der Bunker von außen'),
    photo(KALLE, 400, 2, 900, 1200),
    photo(JULE, 300, 3, 800, 800),
    photo(JULE, 299, 4, 1200, 900),
    photo(JULE, 298, 5, 800, 600),
    photo(JULE, 297, 6, 1000, 1000),
    photo(JULE, 296, 7, 700, 1000),
    message(BERND, 200, 'video', 'Pogo-Video', { mediaUrl: media('video.mp4'), fileName: 'pogo.mp4' }),
    message(ALICE, 190, 'voice', JSON.stringify(Array.from({ length: 48 }, (_, i) => Math.round(Math.abs(Math.sin(i / 4)) * 100) / 100)), {
      mediaUrl: media('voice.m4a'),
    }),
    message(KALLE, 185, 'audio', '', { mediaUrl: media('voice.m4a'), fileName: 'Proberaum.m4a' }),
    message(BERND, 180, 'file', '', { mediaUrl: media('setlist.pdf'), fileName: 'setlist.pdf', fileSize: 2048 }),
    message(JULE, 170, 'image', ''),
    // Waits on Alice: pinned above the conversation.
    message(KALLE, 160, 'ride_request_card', card('ride', { status: 'pending', targetUserId: ALICE, requesterName: 'Kalle' })),
    message(BERND, 150, 'ticket_offer_card', card('offer', {
      status: 'offered', sellerUserId: BERND, buyerUserId: ALICE, buyerName: 'Alice', requestedCount: 2, pricePerTicketEur: 12.5, totalPriceEur: 25,
    })),
    message(JULE, 140, 'ticket_review_card', card('review', { status: 'pending', reviewerUserId: ALICE })),
    message(KALLE, 130, 'ride_request_card', 'Fahrt? (kein JSON)'),
    message(BERND, 120, 'text', 'weg', { deletedState: 'user_deleted' }),
    message(JULE, 110, 'text', 'weg', { deletedState: 'moderation_removed' }),
    message(KALLE, 100, 'text', 'Tschüss, Leute', { deletedState: 'user_gone' }),
    message(ALICE, 5, 'text', 'Noch wer wach?'),
  ];
  chat.messages.push(...messages);
  return chat;
}

// The demo files: photos drawn from their name, the video and the voice clip.
function demoMediaFile(name) {
  const photo = /^photo-(\d+)-(\d+)x(\d+)\.png$/.exec(name);
  if (photo) {
    const [n, width, height] = photo.slice(1).map(Number);
    return { type: 'image/png', data: demoPhoto(n, Math.min(width, 1600) / 2, Math.min(height, 1600) / 2) };
  }
  return null;
}

module.exports = { addBubbleDemo, demoMediaFile, DEMO_CHAT };
