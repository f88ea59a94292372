// Stream Play on the phone: the chip, the invitation dialog and the full-screen player over any
// screen, and the peer connection that answers the Host's offer and plays what arrives.

import type { JsonObject } from '../../common/workspace/frames';
import { gathered, newPeer } from '../../common/workspace/rtc';
import { button, h, toast } from '../ui/dom';
import { StreamPlayGuest, type StreamViewer } from './stream_play';

let video: HTMLVideoElement | null = null;

function videoElement(sp: StreamPlayGuest): HTMLVideoElement {
  if (video) return video;
  const v = h('video', { id: 'vm-stream-video', class: 'vm-stream-video', playsinline: true, autoplay: true });
  v.addEventListener('playing', () => sp.playing());
  video = v;
  return v;
}

/** Plays, with sound unless muted; a browser that refuses sound without a gesture plays muted. */
function play(sp: StreamPlayGuest): void {
  const v = videoElement(sp);
  v.muted = sp.muted;
  v.play().catch(() => {
    if (v.muted) return;
    sp.muted = true;
    v.muted = true;
    void v.play().catch(() => undefined);
    draw(sp);
  });
}

function viewer(sp: StreamPlayGuest): StreamViewer {
  const pc = newPeer();
  const media = new MediaStream();
  pc.ontrack = (e) => {
    media.addTrack(e.track);
    const v = videoElement(sp);
    if (v.srcObject !== media) v.srcObject = media;
    play(sp);
  };
  return {
    answer: async (sdp) => {
      await pc.setRemoteDescription({ type: 'offer', sdp });
      await pc.setLocalDescription(await pc.createAnswer());
      await gathered(pc);
      return pc.localDescription!.sdp;
    },
    close: () => {
      pc.close();
      if (video?.srcObject === media) video.srcObject = null;
    },
  };
}

export function makeStreamPlay(send: (m: JsonObject) => boolean): StreamPlayGuest {
  const sp: StreamPlayGuest = new StreamPlayGuest({
    send,
    viewer: () => viewer(sp),
    notice: (t) => toast(t, 4000),
    update: () => draw(sp),
  });
  return sp;
}

export function draw(sp: StreamPlayGuest): void {
  drawChip(sp);
  drawInvitation(sp);
  drawPlayer(sp);
}

function drawChip(sp: StreamPlayGuest): void {
  const show = sp.invited && !sp.watching;
  let chip = document.getElementById('vm-stream-chip');
  if (!show) return chip?.remove();
  if (!chip) {
    chip = button('📡 Stream Play activo · Unirme', () => sp.join(), 'vm-stream-chip');
    chip.id = 'vm-stream-chip';
    document.body.append(chip);
  }
}

function drawInvitation(sp: StreamPlayGuest): void {
  document.getElementById('vm-stream-ask')?.remove();
  if (!sp.asking) return;
  document.body.append(h('div', { class: 'vm-back', id: 'vm-stream-ask' },
    h('div', { class: 'vm-sheet', role: 'dialog', 'aria-label': 'Stream Play' },
      h('h3', {}, '📡 Stream Play'),
      h('p', {}, `${sp.host} te invita al Stream Play.`),
      h('div', { class: 'vm-row end' }, button('Ahora no', () => sp.decline(), 'btn ghost'), button('Unirme', () => sp.join(), 'btn primary')))));
}

function drawPlayer(sp: StreamPlayGuest): void {
  let player = document.getElementById('vm-stream-player');
  if (!sp.watching) {
    player?.remove();
    if (video) {
      video.pause();
      video.srcObject = null;
    }
    return;
  }
  const v = videoElement(sp);
  v.muted = sp.muted;
  if (!player) {
    player = h('div', { class: 'vm-stream-player', id: 'vm-stream-player', role: 'dialog', 'aria-label': 'Stream Play' });
    document.body.append(player);
  }
  if (v.parentElement !== player) player.prepend(v);
  for (const el of [...player.children]) if (el !== v) el.remove();
  player.append(
    h('p', { class: 'vm-stream-status', id: 'vm-stream-status', hidden: !sp.status }, sp.status),
    h('div', { class: 'vm-stream-bar' },
      h('span', { class: 'vm-stream-count', id: 'vm-stream-count' }, `👁 ${sp.viewers}`),
      button(sp.muted ? 'Activar sonido' : 'Silenciar', () => {
        sp.toggleMute();
        if (!sp.muted) play(sp);
      }, 'btn'),
      button('Salir', () => sp.leave(), 'btn primary')));
}
