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
// Pixel formats the program takes as they come from the decoder; others are drawn as RGBA.
const takenFormats = new Set(['I420', 'NV12', 'RGBA', 'RGBX', 'BGRA', 'BGRX']);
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

const base64Of = (bytes) =>
  new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(new Blob([bytes]));
  });

// The frame's pixels with their format, size and plane layout: as decoded when it fits, else
// scaled down (aspect kept) and drawn as RGBA.
async function pixelsOf(frame, context) {
  const { width, height } = frame.visibleRect;
  const scale = Math.min(1, largestPicture / frame.displayWidth, largestPicture / frame.displayHeight);
  const fits = scale === 1 && width <= largestPicture && height <= largestPicture;
  // The halved chroma planes of an odd size would not line up.
  const even = width % 2 === 0 && height % 2 === 0;
  if (fits && even && takenFormats.has(frame.format)) {
    const bytes = new Uint8Array(frame.allocationSize());
    const layout = await frame.copyTo(bytes);
    return { shape: { format: frame.format, width, height, layout }, bytes };
  }
  const canvas = context.canvas;
  canvas.width = Math.max(1, Math.round(frame.displayWidth * scale));
  canvas.height = Math.max(1, Math.round(frame.displayHeight * scale));
  context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  const layout = [{ offset: 0, stride: canvas.width * 4 }];
  return { shape: { format: 'RGBA', width: canvas.width, height: canvas.height, layout }, bytes: data };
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
      bridge.picture(trackId, picture.shape, await base64Of(picture.bytes), () => {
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

// The page talks to one call server only: its signalling socket and the HTTP check the library
// makes after a refusal. A second policy narrows the page's own (call.html), never widens it.
function allowConnectionsTo(serverUrl) {
  const { protocol, host } = new URL(serverUrl);
  const secure = protocol === 'wss:' || protocol === 'https:';
  const policy = document.createElement('meta');
  policy.httpEquiv = 'Content-Security-Policy';
  policy.content = `connect-src ${secure ? 'wss' : 'ws'}://${host} ${secure ? 'https' : 'http'}://${host}`;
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
    allowConnectionsTo(args.url);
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
  watchVideo: async (args) => watchVideo(args.trackId),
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
