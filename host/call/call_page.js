// Runs the program's numbered call commands on one room of the call library and answers each
// one; reports every room event with a snapshot of the room. Every decision is the program's.
import * as LK from './livekit-client.esm.mjs';

let bridge = null;
let room = null;

// Only the member switches the microphone and camera on. The library has no option for this: its
// local participant follows the server's mute requests both ways from the engine's "remote mute"
// event, set up with each engine. Here that listener is replaced by one that follows mutes only.
const setupEngine = LK.LocalParticipant.prototype.setupEngine;
LK.LocalParticipant.prototype.setupEngine = function followServerMutesOnly(engine) {
  setupEngine.call(this, engine);
  engine.removeAllListeners(LK.EngineEvent.RemoteMute);
  engine.on(LK.EngineEvent.RemoteMute, (trackSid, muted) => {
    if (!muted) {
      console.warn('The call server asked to switch a muted track on; refused.');
      return;
    }
    this.trackPublications.get(trackSid)?.mute();
  });
};

// What the program can tell the user; the library's own texts may hold the server address.
function failureCode(error) {
  if (error instanceof LK.ConnectionError) {
    switch (error.reason) {
      case LK.ConnectionErrorReason.NotAllowed:
        return 'refused';
      case LK.ConnectionErrorReason.ServerUnreachable:
      case LK.ConnectionErrorReason.WebSocket:
      case LK.ConnectionErrorReason.Timeout:
        return 'unreachable';
      case LK.ConnectionErrorReason.Cancelled:
      case LK.ConnectionErrorReason.LeaveRequest:
        return 'cancelled';
      default:
        return 'failed';
    }
  }
  return 'failed';
}

const publications = (map) =>
  [...map.values()].map((publication) => ({
    sid: publication.trackSid,
    muted: publication.isMuted,
    trackId: publication.track?.mediaStreamTrack?.id ?? '',
  }));

const participant = (entry) => ({
  identity: entry.identity,
  name: entry.name ?? '',
  speaking: entry.isSpeaking,
  audio: publications(entry.audioTrackPublications),
  video: publications(entry.videoTrackPublications),
});

function snapshot() {
  const joined = room && room.state !== LK.ConnectionState.Disconnected && room.localParticipant.sid;
  return {
    state: room ? room.state : 'disconnected',
    local: joined ? participant(room.localParticipant) : null,
    remote: room ? [...room.remoteParticipants.values()].map(participant) : [],
  };
}

const report = (event, details = {}) => bridge.report(event, details, snapshot());

// Video tracks the program shows, by the id of their media track. Each sends its frames as raw
// pixels (no encoding on either side), fitted into the largest tile the program draws
// (640 × 640). Two may be on their way, which hides the hand-over's round trip; frames that
// arrive while the program has not taken them are dropped.
const largestPicture = 640;
const picturesInFlight = 2;
const watched = new Map();

function mediaTrack(trackId) {
  const participants = [room.localParticipant, ...room.remoteParticipants.values()];
  for (const entry of participants) {
    for (const publication of entry.videoTrackPublications.values()) {
      const track = publication.track?.mediaStreamTrack;
      if (track?.id === trackId) {
        return track;
      }
    }
  }
  return null;
}

// The program's socket for frames, opened with the first watched video; each frame sent waits
// for its answer in `answers`.
let pictureSocket = null;
const answers = [];

function openPictureSocket(address) {
  if (pictureSocket || !address) {
    return;
  }
  pictureSocket = new WebSocket(address);
  pictureSocket.binaryType = 'arraybuffer';
  pictureSocket.onmessage = () => answers.shift()?.();
  pictureSocket.onclose = () => {
    pictureSocket = null;
    answers.splice(0).forEach((answered) => answered());
  };
}

// One message: the header's length (4 bytes, little-endian), the header as JSON, the pixels.
function sendPicture(trackId, picture, answered) {
  if (pictureSocket?.readyState !== WebSocket.OPEN) {
    answered();
    return;
  }
  const header = new TextEncoder().encode(JSON.stringify({ trackId, ...picture.shape }));
  const message = new Uint8Array(4 + header.length + picture.bytes.length);
  new DataView(message.buffer).setUint32(0, header.length, true);
  message.set(header, 4);
  message.set(picture.bytes, 4 + header.length);
  answers.push(answered);
  pictureSocket.send(message.buffer);
}

// The planes of each taken format: bytes per pixel, and whether the plane has half the width
// and height (the chroma of the 4:2:0 formats).
const planesOf = {
  I420: [[1, false], [1, true], [1, true]],
  NV12: [[1, false], [2, true]],
  RGBA: [[4, false]],
  RGBX: [[4, false]],
  BGRA: [[4, false]],
  BGRX: [[4, false]],
};

// Each plane scaled to `width` × `height` by picking the nearest pixel: no drawing on a canvas,
// whose copies of camera frames the engine does not give back.
function scaled(bytes, layout, planes, from, to) {
  const sizes = planes.map(([size, halved]) => {
    const width = halved ? to.width / 2 : to.width;
    const height = halved ? to.height / 2 : to.height;
    return { size, halved, width, height };
  });
  const out = new Uint8Array(sizes.reduce((sum, plane) => sum + plane.width * plane.height * plane.size, 0));
  const outLayout = [];
  let offset = 0;
  sizes.forEach((plane, index) => {
    const { size, halved, width, height } = plane;
    const fromWidth = halved ? Math.floor(from.width / 2) : from.width;
    const fromHeight = halved ? Math.floor(from.height / 2) : from.height;
    const { offset: fromOffset, stride } = layout[index];
    outLayout.push({ offset, stride: width * size });
    for (let y = 0; y < height; y += 1) {
      const row = fromOffset + Math.floor((y * fromHeight) / height) * stride;
      for (let x = 0; x < width; x += 1) {
        const at = row + Math.floor((x * fromWidth) / width) * size;
        for (let byte = 0; byte < size; byte += 1) {
          out[offset + byte] = bytes[at + byte];
        }
        offset += size;
      }
    }
  });
  return { layout: outLayout, bytes: out };
}

// The frame's pixels with their format, size and plane layout, fitted into the largest tile
// (aspect kept). A format the program does not take is drawn as RGBA.
async function pixelsOf(frame, context) {
  const { width, height } = frame.visibleRect;
  const scale = Math.min(1, largestPicture / width, largestPicture / height);
  // Even sizes: the halved chroma planes line up.
  const to = {
    width: Math.max(2, 2 * Math.round((width * scale) / 2)),
    height: Math.max(2, 2 * Math.round((height * scale) / 2)),
  };
  const planes = planesOf[frame.format];
  if (planes && width % 2 === 0 && height % 2 === 0) {
    const bytes = new Uint8Array(frame.allocationSize());
    const layout = await frame.copyTo(bytes);
    const fitted = scale === 1 ? { layout, bytes } : scaled(bytes, layout, planes, { width, height }, to);
    return { shape: { format: frame.format, ...to, layout: fitted.layout }, bytes: fitted.bytes };
  }
  const canvas = context.canvas;
  canvas.width = to.width;
  canvas.height = to.height;
  context.drawImage(frame, 0, 0, to.width, to.height);
  const { data } = context.getImageData(0, 0, to.width, to.height);
  const layout = [{ offset: 0, stride: to.width * 4 }];
  return { shape: { format: 'RGBA', ...to, layout }, bytes: data };
}

async function sendPictures(trackId, watch) {
  const source = room && mediaTrack(trackId);
  if (!source) {
    return; // tried again with the next track that arrives
  }
  watch.started = true;
  // A track of its own: stopping it leaves the call's track alone.
  const track = source.clone();
  const reader = new MediaStreamTrackProcessor({ track }).readable.getReader();
  watch.stop = () => {
    reader.cancel().catch(() => {});
    track.stop();
  };
  const context = new OffscreenCanvas(1, 1).getContext('2d', { willReadFrequently: true });
  let inFlight = 0;
  try {
    while (watched.get(trackId) === watch) {
      const { value: frame, done } = await reader.read();
      if (done) {
        break;
      }
      if (inFlight >= picturesInFlight) {
        frame.close();
        continue;
      }
      inFlight += 1;
      let picture = null;
      try {
        picture = await pixelsOf(frame, context);
      } catch {
        // A frame that cannot be read is skipped.
      } finally {
        frame.close();
      }
      if (!picture) {
        inFlight -= 1;
        continue;
      }
      sendPicture(trackId, picture, () => {
        inFlight -= 1;
      });
    }
  } catch {
    // The track ended under the reader.
  }
  watch.stop();
  if (watched.get(trackId) === watch) {
    watched.delete(trackId);
  }
}

function watchVideo(trackId) {
  if (watched.has(trackId)) {
    return;
  }
  const watch = { started: false, stop: () => {} };
  watched.set(trackId, watch);
  sendPictures(trackId, watch);
}

function unwatchVideo(trackId) {
  const watch = watched.get(trackId);
  watched.delete(trackId);
  watch?.stop();
}

// Tracks asked for before they arrived start with their arrival.
function watchArrived() {
  for (const [trackId, watch] of watched) {
    if (!watch.started) {
      sendPictures(trackId, watch);
    }
  }
}

function listen() {
  const E = LK.RoomEvent;
  room
    .on(E.ConnectionStateChanged, () => report('state'))
    .on(E.ParticipantConnected, (p) => report('participantConnected', { identity: p.identity }))
    .on(E.ParticipantDisconnected, (p) => report('participantDisconnected', { identity: p.identity }))
    .on(E.TrackMuted, (pub, p) => report('trackMuted', { identity: p.identity, sid: pub.trackSid }))
    .on(E.TrackUnmuted, (pub, p) => report('trackUnmuted', { identity: p.identity, sid: pub.trackSid }))
    .on(E.TrackSubscribed, (track, pub, p) => {
      // Remote voices play in the page itself.
      if (track.kind === LK.Track.Kind.Audio) {
        document.body.appendChild(track.attach());
      }
      report('trackSubscribed', { identity: p.identity, sid: pub.trackSid });
      watchArrived();
    })
    .on(E.TrackUnsubscribed, (track, pub, p) => {
      track.detach().forEach((element) => element.remove());
      report('trackUnsubscribed', { identity: p.identity, sid: pub.trackSid });
    })
    .on(E.LocalTrackPublished, (pub) => {
      report('localTrackPublished', { sid: pub.trackSid });
      watchArrived();
    })
    .on(E.LocalTrackUnpublished, (pub) => report('localTrackUnpublished', { sid: pub.trackSid }))
    .on(E.ActiveSpeakersChanged, (speakers) =>
      report('activeSpeakersChanged', { identities: speakers.map((p) => p.identity) }),
    )
    .on(E.Disconnected, () => report('disconnected'));
}

// The page talks to one call server only (its signalling socket and the HTTP check the library
// makes after a refusal) and hands its pictures to the program over `picturesUrl`. A second
// policy narrows the page's own (call.html), never widens it.
function allowConnectionsTo(serverUrl, picturesUrl) {
  const { protocol, host } = new URL(serverUrl);
  const secure = protocol === 'wss:' || protocol === 'https:';
  let sources = `${secure ? 'wss' : 'ws'}://${host} ${secure ? 'https' : 'http'}://${host}`;
  if (picturesUrl) {
    const pictures = new URL(picturesUrl);
    sources += ` ${pictures.protocol}//${pictures.host}`;
  }
  const policy = document.createElement('meta');
  policy.httpEquiv = 'Content-Security-Policy';
  policy.content = `connect-src ${sources}`;
  document.head.appendChild(policy);
}

// The page's one room, made by the preparing or else by the connect.
function makeRoom() {
  if (!room) {
    room = new LK.Room();
    listen();
  }
}

// The first peer connection of a page sets up the browser's media stack, a good part of a first
// connect's time; one made and dropped while the lobby shows takes that out of the join.
async function warmUp() {
  const connection = new RTCPeerConnection();
  try {
    connection.addTransceiver('audio', { direction: 'recvonly' });
    connection.addTransceiver('video', { direction: 'recvonly' });
    await connection.setLocalDescription(await connection.createOffer());
  } finally {
    connection.close();
  }
}

const operations = {
  prepare: async () => {
    makeRoom();
    await warmUp();
  },
  connect: async (args) => {
    allowConnectionsTo(args.url, args.socket);
    makeRoom();
    try {
      await room.connect(args.url, args.token);
    } catch (error) {
      throw failureCode(error);
    }
  },
  disconnect: async () => {
    for (const trackId of [...watched.keys()]) {
      unwatchVideo(trackId);
    }
    if (room) {
      await room.disconnect();
    }
  },
  microphone: async (args) => {
    try {
      await room.localParticipant.setMicrophoneEnabled(args.enabled);
    } catch {
      throw 'device';
    }
  },
  watchVideo: async (args) => {
    openPictureSocket(args.socket);
    watchVideo(args.trackId);
  },
  unwatchVideo: async (args) => unwatchVideo(args.trackId),
  camera: async (args) => {
    try {
      await room.localParticipant.setCameraEnabled(args.enabled);
    } catch {
      throw 'device';
    }
  },
};

async function run(command) {
  try {
    const operation = operations[command.op];
    if (!operation || (!room && command.op !== 'connect' && command.op !== 'prepare')) {
      throw 'failed';
    }
    await operation(command.args);
    bridge.answer(command.id, '', snapshot());
  } catch (code) {
    bridge.answer(command.id, typeof code === 'string' ? code : 'failed', snapshot());
  }
}

new QWebChannel(qt.webChannelTransport, (channel) => {
  bridge = channel.objects.callBridge;
  bridge.command.connect(run);
  bridge.pageReady();
});
