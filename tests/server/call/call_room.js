'use strict';

// One room of the call-server double: its participants, their signalling over one WebSocket each
// and their one peer connection (the client always offers), and the media forwarded between them.

const crypto = require('node:crypto');
const proto = require('@livekit/protocol');
const werift = require('werift');
const { tonePackets, pictureFrames, PICTURE } = require('./tone');

const {
  SignalRequest, SignalResponse, JoinResponse, ParticipantInfo, ParticipantInfo_State, ParticipantPermission,
  TrackInfo, TrackType, TrackSource, Room, ServerInfo, SessionDescription, TrickleRequest, SignalTarget,
  ParticipantUpdate, TrackPublishedResponse, LeaveRequest, LeaveRequest_Action, DisconnectReason,
  SpeakersChanged, SpeakerInfo, MediaSectionsRequirement, Pong, MuteTrackRequest,
} = proto;

const newSid = (prefix) => `${prefix}_${crypto.randomBytes(6).toString('hex')}`;

const peerConfig = {
  codecs: {
    audio: [werift.useOPUS()],
    video: [werift.useVP8({ rtcpFeedback: [werift.useNACK(), werift.usePLI(), werift.useREMB()] })],
  },
  headerExtensions: {
    audio: [werift.useSdesMid()],
    video: [werift.useSdesMid(), werift.useSdesRTPStreamId(), werift.useRepairedRtpStreamId()],
  },
};

// werift keeps a section it does not use in the BUNDLE group but answers it with port 0, which the
// browser refuses; such a section gets a port, and only sections the offer itself rejected leave
// the group.
function fixAnswerSdp(answer, offer) {
  const offerSections = offer.split(/\r\nm=/).slice(1);
  const rejected = new Set();
  for (const section of offerSections) {
    const mid = /a=mid:(\S+)/.exec(section)?.[1];
    if (mid !== undefined && /^\S+ 0 /.test(section)) {
      rejected.add(mid);
    }
  }
  const [head, ...sections] = answer.split(/\r\nm=/);
  const fixed = sections.map((section) => {
    const mid = /a=mid:(\S+)/.exec(section)?.[1];
    return rejected.has(mid) ? section : section.replace(/^(\S+) 0 /, '$1 9 ');
  });
  const bundled = head.replace(/a=group:BUNDLE ([^\r\n]*)/, (_, mids) =>
    `a=group:BUNDLE ${mids.split(' ').filter((mid) => !rejected.has(mid)).join(' ')}`,
  );
  return [bundled, ...fixed].join('\r\nm=');
}

// A published track: its info as the others see it, and the outputs that carry it to each
// subscriber.
class PublishedTrack {
  constructor(owner, info) {
    this.owner = owner;
    this.info = info;
    this.outputs = new Map(); // subscriber sid -> MediaStreamTrack
    // RTP that arrived from the publishing client, and its payload bytes.
    this.rtpPackets = 0;
    this.rtpBytes = 0;
    this.firstSsrc = null;
    this.receiver = null;
  }

  get kind() {
    return this.info.type === TrackType.VIDEO ? 'video' : 'audio';
  }

  forward(rtp) {
    for (const output of this.outputs.values()) {
      output.writeRtp(rtp.clone());
    }
  }

  // A new subscriber sees a picture only from the next key frame.
  requestKeyFrame() {
    if (this.receiver && this.firstSsrc !== null) {
      this.receiver.sendRtcpPLI(this.firstSsrc).catch(() => {});
    }
  }
}

class Participant {
  constructor(room, { identity, name, socket }) {
    this.room = room;
    this.sid = newSid('PA');
    this.identity = identity;
    this.name = name;
    this.socket = socket;
    this.version = 1;
    this.state = ParticipantInfo_State.ACTIVE;
    this.tracks = [];
    this.pendingTracks = new Map(); // cid -> PublishedTrack
    this.pc = null;
    this.assigned = new Map(); // mid -> track sid
    this.seenRemoteTracks = new WeakSet();
    this.timers = [];
  }

  info() {
    return new ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.name,
      state: this.state,
      version: this.version,
      joinedAt: BigInt(Math.floor(Date.now() / 1000)),
      permission: new ParticipantPermission({ canPublish: true, canSubscribe: true, canPublishData: true }),
      tracks: this.tracks.map((track) => track.info),
    });
  }

  send(message) {
    if (this.socket && this.socket.readyState === 1) {
      this.socket.send(new SignalResponse({ message }).toBinary());
    }
  }

  close() {
    for (const timer of this.timers) {
      clearInterval(timer);
    }
    this.timers = [];
    this.pc?.close().catch(() => {});
    this.pc = null;
  }
}

class CallRoom {
  // `caller`, when given ({ identity, name }), is a scripted participant with a tone and a test
  // picture who joins with the first client and leaves with the last.
  constructor(name, log, caller = null) {
    this.name = name;
    this.sid = newSid('RM');
    this.log = log;
    this.caller = caller;
    this.answering = false;
    this.participants = [];
  }

  clients() {
    return this.participants.filter((participant) => participant.socket !== null);
  }

  others(participant) {
    return this.participants.filter((other) => other !== participant);
  }

  broadcastUpdate(participant) {
    participant.version += 1;
    const update = new ParticipantUpdate({ participants: [participant.info()] });
    for (const other of this.others(participant)) {
      other.send({ case: 'update', value: update });
    }
  }

  // A client from the signalling socket; `joinRequest` carries its first offer.
  join(socket, grant, joinRequest) {
    // As a real server: the same identity joining again replaces the earlier connection.
    const earlier = this.find(grant.identity);
    if (earlier) {
      earlier.send({
        case: 'leave',
        value: new LeaveRequest({ action: LeaveRequest_Action.DISCONNECT, reason: DisconnectReason.DUPLICATE_IDENTITY }),
      });
      this.remove(earlier, 'replaced');
    }
    const participant = new Participant(this, { identity: grant.identity, name: grant.name, socket });
    this.participants.push(participant);
    this.log('join', { room: this.name, identity: participant.identity });
    participant.send({
      case: 'join',
      value: new JoinResponse({
        room: new Room({ sid: this.sid, name: this.name }),
        participant: participant.info(),
        otherParticipants: this.others(participant).map((other) => other.info()),
        serverInfo: new ServerInfo({ version: '1.9.0', protocol: 16 }),
        pingInterval: 5,
        pingTimeout: 15,
        subscriberPrimary: false,
      }),
    });
    this.setUpPeer(participant);
    this.broadcastUpdate(participant);
    socket.on('message', (data) => this.onMessage(participant, data));
    socket.on('close', () => this.remove(participant, 'socket closed'));
    // The caller comes once the client has its first answer, as anyone joining a running call.
    const joined = joinRequest?.publisherOffer
      ? this.negotiate(participant, joinRequest.publisherOffer)
      : Promise.resolve();
    joined.then(() => this.answer());
    return participant;
  }

  answer() {
    if (!this.caller || this.answering || this.find(this.caller.identity) || this.clients().length === 0) {
      return;
    }
    this.answering = true;
    this.addBot({ ...this.caller, video: true })
      .then((bot) => {
        // The member may have left while the caller got ready.
        if (this.clients().length === 0) {
          this.remove(bot, 'the last client left');
        }
      })
      .catch((error) => this.log('bot-failed', { room: this.name, error: String(error?.message ?? error) }))
      .finally(() => {
        this.answering = false;
      });
  }

  setUpPeer(participant) {
    const pc = new werift.RTCPeerConnection(peerConfig);
    participant.pc = pc;
    pc.onIceCandidate.subscribe((candidate) => {
      if (!candidate) {
        return;
      }
      participant.send({
        case: 'trickle',
        value: new TrickleRequest({
          candidateInit: JSON.stringify(candidate.toJSON()),
          target: SignalTarget.PUBLISHER,
        }),
      });
    });
    pc.onTransceiverAdded.subscribe((transceiver) => {
      transceiver.onTrack.subscribe((track) => this.onRemoteTrack(participant, transceiver, track));
    });
  }

  onRemoteTrack(participant, transceiver, track) {
    // Renegotiations raise the same track again; simulcast layers come as tracks of one receiver.
    if (participant.seenRemoteTracks.has(track)) {
      return;
    }
    participant.seenRemoteTracks.add(track);
    // Further simulcast layers come on a receiver already bound. The offer's track id is not
    // always the id `addTrack` named; then the oldest unbound track of the same kind is the one.
    const cid = transceiver.receiver.remoteTrackId ?? track.id;
    const published =
      participant.tracks.find((entry) => entry.receiver === transceiver.receiver) ??
      participant.pendingTracks.get(cid) ??
      participant.tracks.find((entry) => entry.kind === track.kind && entry.receiver === null);
    if (!published) {
      this.log('unknown-track', { identity: participant.identity, cid });
      return;
    }
    published.receiver = transceiver.receiver;
    track.onReceiveRtp.subscribe((rtp) => {
      // Only the first simulcast layer that arrives is forwarded.
      if (published.firstSsrc === null) {
        published.firstSsrc = rtp.header.ssrc;
        this.log('rtp', { identity: participant.identity, sid: published.info.sid, kind: published.kind });
      }
      if (rtp.header.ssrc === published.firstSsrc) {
        published.rtpPackets += 1;
        published.rtpBytes += rtp.payload.length;
        published.forward(rtp);
      }
    });
  }

  async negotiate(participant, offer) {
    const pc = participant.pc;
    if (!pc) {
      return;
    }
    try {
      // werift would otherwise recycle an idle transceiver for a new section and rename its mid.
      for (const transceiver of pc.getTransceivers()) {
        transceiver.usedForSender = true;
      }
      await pc.setRemoteDescription({ type: 'offer', sdp: offer.sdp });
      this.assignSections(participant, offer.sdp);
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      const sdp = fixAnswerSdp(pc.localDescription.sdp, offer.sdp);
      participant.send({
        case: 'answer',
        value: new SessionDescription({
          type: 'answer',
          sdp,
          id: offer.id,
          midToTrackId: Object.fromEntries(participant.assigned),
        }),
      });
      for (const other of this.others(participant)) {
        for (const track of other.tracks) {
          if (track.outputs.has(participant.sid)) {
            track.requestKeyFrame();
          }
        }
      }
    } catch (error) {
      this.log('negotiation-failed', { identity: participant.identity, error: String(error?.message ?? error) });
    }
  }

  // Puts the others' tracks this participant does not get yet on the sections it offered to
  // receive.
  assignSections(participant, offerSdp) {
    const receiving = new Set();
    for (const section of offerSdp.split(/\r\nm=/).slice(1)) {
      const mid = /a=mid:(\S+)/.exec(section)?.[1];
      if (mid !== undefined && /a=recvonly/.test(section) && !/^\S+ 0 /.test(section)) {
        receiving.add(mid);
      }
    }
    const wanted = this.others(participant)
      .flatMap((other) => other.tracks)
      .filter((track) => !track.outputs.has(participant.sid));
    for (const transceiver of participant.pc.getTransceivers()) {
      const mid = transceiver.mid;
      if (!receiving.has(mid) || participant.assigned.has(mid)) {
        continue;
      }
      const index = wanted.findIndex((track) => track.kind === transceiver.kind);
      if (index < 0) {
        continue;
      }
      const [track] = wanted.splice(index, 1);
      const output = new werift.MediaStreamTrack({ kind: track.kind });
      transceiver.sender.replaceTrack(output);
      transceiver.sender.streamId = `${track.owner.sid}|${track.info.sid}`;
      transceiver.setDirection('sendonly');
      track.outputs.set(participant.sid, output);
      participant.assigned.set(mid, track.info.sid);
      this.log('subscribe', { identity: participant.identity, sid: track.info.sid, kind: track.kind });
    }
    const missing = { audio: 0, video: 0 };
    for (const track of wanted) {
      missing[track.kind] += 1;
    }
    if (missing.audio + missing.video > 0) {
      this.requestSections(participant, missing.audio, missing.video);
    }
  }

  requestSections(participant, numAudios, numVideos) {
    participant.send({
      case: 'mediaSectionsRequirement',
      value: new MediaSectionsRequirement({ numAudios, numVideos }),
    });
  }

  onMessage(participant, data) {
    let request;
    try {
      request = SignalRequest.fromBinary(new Uint8Array(data));
    } catch (error) {
      this.log('bad-message', { identity: participant.identity, error: String(error.message) });
      return;
    }
    const { case: kind, value } = request.message;
    switch (kind) {
      case 'offer':
        this.negotiate(participant, value);
        break;
      case 'trickle':
        if (value.candidateInit) {
          participant.pc?.addIceCandidate(JSON.parse(value.candidateInit)).catch(() => {});
        }
        break;
      case 'addTrack':
        this.publish(participant, value);
        break;
      case 'mute':
        this.mute(participant, value.sid, value.muted);
        break;
      case 'ping':
        participant.send({ case: 'pong', value: value });
        break;
      case 'pingReq':
        participant.send({
          case: 'pongResp',
          value: new Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }),
        });
        break;
      case 'leave':
        this.log('leave', { identity: participant.identity, reason: value.reason });
        this.remove(participant, 'left');
        break;
      default:
        break;
    }
  }

  publish(participant, request) {
    const video = request.type === TrackType.VIDEO;
    const info = new TrackInfo({
      sid: newSid('TR'),
      type: request.type,
      source: request.source,
      name: request.name,
      muted: request.muted,
      width: request.width,
      height: request.height,
      mimeType: video ? 'video/VP8' : 'audio/opus',
    });
    const track = new PublishedTrack(participant, info);
    participant.pendingTracks.set(request.cid, track);
    participant.tracks.push(track);
    this.log('publish', { identity: participant.identity, sid: info.sid, kind: track.kind });
    participant.send({ case: 'trackPublished', value: new TrackPublishedResponse({ cid: request.cid, track: info }) });
    this.announceTrack(participant, track);
  }

  // Tells the others about a new track and asks each for a section to receive it on.
  announceTrack(participant, track) {
    this.broadcastUpdate(participant);
    for (const other of this.others(participant)) {
      if (other.socket) {
        this.requestSections(other, track.kind === 'audio' ? 1 : 0, track.kind === 'video' ? 1 : 0);
      }
    }
  }

  mute(participant, sid, muted) {
    const track = participant.tracks.find((entry) => entry.info.sid === sid);
    if (!track) {
      return;
    }
    track.info.muted = muted;
    this.log('mute', { identity: participant.identity, sid, muted });
    this.broadcastUpdate(participant);
  }

  // The server asks a client to mute or unmute its own tracks of `kind`, as a moderator's server
  // would; what the client does about it comes back as its own mute requests.
  requestMute(participant, kind, muted) {
    const tracks = participant.tracks.filter((track) => track.kind === kind);
    for (const track of tracks) {
      this.log('mute-request', { identity: participant.identity, sid: track.info.sid, muted });
      participant.send({ case: 'mute', value: new MuteTrackRequest({ sid: track.info.sid, muted }) });
    }
    return tracks.length;
  }

  setSpeaking(participant, speaking) {
    const speakers = new SpeakersChanged({
      speakers: [new SpeakerInfo({ sid: participant.sid, level: speaking ? 0.8 : 0, active: speaking })],
    });
    for (const other of this.others(participant)) {
      other.send({ case: 'speakersChanged', value: speakers });
    }
  }

  remove(participant, why) {
    if (!this.participants.includes(participant)) {
      return;
    }
    this.participants = this.others(participant);
    participant.state = ParticipantInfo_State.DISCONNECTED;
    participant.close();
    for (const other of this.participants) {
      for (const track of other.tracks) {
        track.outputs.delete(participant.sid);
      }
    }
    this.log('gone', { room: this.name, identity: participant.identity, why });
    this.broadcastUpdate(participant);
    participant.socket?.close();
    const caller = this.caller && this.find(this.caller.identity);
    if (caller && this.clients().length === 0) {
      this.remove(caller, 'the last client left');
    }
  }

  // The server ends the room: everybody is told to leave. Clients close their side themselves;
  // a socket closed at once would look like a lost connection and make them reconnect.
  end() {
    const leave = new LeaveRequest({ action: LeaveRequest_Action.DISCONNECT, reason: DisconnectReason.ROOM_DELETED });
    for (const participant of [...this.participants]) {
      participant.send({ case: 'leave', value: leave });
      setTimeout(() => {
        participant.close();
        participant.socket?.terminate();
      }, 2000).unref();
    }
    this.participants = [];
    this.log('ended', { room: this.name });
  }

  // A scripted participant without a client: it publishes a tone and, if asked, a test picture
  // (of `picture`'s size, the camera's by default).
  async addBot({ identity, name, video, picture = PICTURE }) {
    // Media first: the others see the participant only with its tracks ready to send.
    const packets = await tonePackets();
    const frames = video ? await pictureFrames(picture) : [];
    const bot = new Participant(this, { identity, name, socket: null });
    this.participants.push(bot);
    const audio = new PublishedTrack(
      bot,
      new TrackInfo({
        sid: newSid('TR'), type: TrackType.AUDIO, source: TrackSource.MICROPHONE, name: 'microphone',
        mimeType: 'audio/opus',
      }),
    );
    bot.tracks.push(audio);
    bot.timers.push(loopAudio(audio, packets));
    if (video) {
      const camera = new PublishedTrack(
        bot,
        new TrackInfo({
          sid: newSid('TR'), type: TrackType.VIDEO, source: TrackSource.CAMERA, name: 'camera',
          width: picture.width, height: picture.height, mimeType: 'video/VP8',
        }),
      );
      bot.tracks.push(camera);
      if (frames.length > 0) {
        bot.timers.push(loopVideo(camera, frames));
      }
    }
    this.log('bot', { room: this.name, identity });
    this.broadcastUpdate(bot);
    for (const other of this.others(bot)) {
      this.requestSections(other, 1, video ? 1 : 0);
    }
    return bot;
  }

  find(identity) {
    return this.participants.find((participant) => participant.identity === identity) ?? null;
  }

  summary() {
    return this.participants.map((participant) => ({
      identity: participant.identity,
      name: participant.name,
      sid: participant.sid,
      scripted: participant.socket === null,
      tracks: participant.tracks.map((track) => ({
        sid: track.info.sid,
        kind: track.kind,
        muted: track.info.muted,
        rtpPackets: track.rtpPackets,
        rtpBytes: track.rtpBytes,
        subscribers: track.outputs.size,
      })),
    }));
  }
}

// Sends Opus packets in a loop, one every 20 ms.
function loopAudio(track, packets) {
  let index = 0;
  let sequenceNumber = crypto.randomInt(0, 0xffff);
  let timestamp = crypto.randomInt(0, 0x7fffffff);
  return setInterval(() => {
    const header = new werift.RtpHeader({ payloadType: 111, sequenceNumber, timestamp, marker: false });
    track.forward(new werift.RtpPacket(header, packets[index]));
    index = (index + 1) % packets.length;
    sequenceNumber = (sequenceNumber + 1) & 0xffff;
    timestamp = (timestamp + 960) >>> 0;
  }, 20);
}

// Sends VP8 frames at the picture's rate, each split into RTP packets with the VP8 payload
// descriptor.
function loopVideo(track, frames) {
  let index = 0;
  let sequenceNumber = crypto.randomInt(0, 0xffff);
  let timestamp = crypto.randomInt(0, 0x7fffffff);
  const MAX = 1100;
  return setInterval(() => {
    const frame = frames[index].data;
    for (let offset = 0; offset < frame.length; offset += MAX) {
      const chunk = frame.subarray(offset, offset + MAX);
      const last = offset + MAX >= frame.length;
      const descriptor = Buffer.from([offset === 0 ? 0x10 : 0x00]);
      const header = new werift.RtpHeader({ payloadType: 96, sequenceNumber, timestamp, marker: last });
      track.forward(new werift.RtpPacket(header, Buffer.concat([descriptor, chunk])));
      sequenceNumber = (sequenceNumber + 1) & 0xffff;
    }
    index = (index + 1) % frames.length;
    timestamp = (timestamp + 90000 / PICTURE.fps) >>> 0;
  }, 1000 / PICTURE.fps);
}

module.exports = { CallRoom, fixAnswerSdp };
