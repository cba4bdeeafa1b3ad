// Runs the program's numbered call commands on one room of the call library and answers each
// one; reports every room event with a snapshot of the room. Every decision is the program's.
import * as LK from './livekit-client.esm.mjs';

let bridge = null;
let room = null;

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
    })
    .on(E.TrackUnsubscribed, (track, pub, p) => {
      track.detach().forEach((element) => element.remove());
      report('trackUnsubscribed', { identity: p.identity, sid: pub.trackSid });
    })
    .on(E.LocalTrackPublished, (pub) => report('localTrackPublished', { sid: pub.trackSid }))
    .on(E.LocalTrackUnpublished, (pub) => report('localTrackUnpublished', { sid: pub.trackSid }))
    .on(E.ActiveSpeakersChanged, (speakers) =>
      report('activeSpeakersChanged', { identities: speakers.map((p) => p.identity) }),
    )
    .on(E.Disconnected, () => report('disconnected'));
}

const operations = {
  connect: async (args) => {
    room = new LK.Room();
    listen();
    try {
      await room.connect(args.url, args.token);
    } catch (error) {
      throw failureCode(error);
    }
  },
  disconnect: async () => {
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
    if (!operation || (!room && command.op !== 'connect')) {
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
