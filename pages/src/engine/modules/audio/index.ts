// Audio tracks: the mixer on the page's audio graph (a silent one headless), the audio actions and
// conditions, the pause's effect on track volumes and the emitters' pan and distance every frame.
import type { EngineModule, RunState } from '../../runtime';
import { defs } from './defs';
import { existingMixer, mixerOf } from './mixer';

export const audioModule: EngineModule = {
  id: 'audio',
  conditions: defs.conditions,
  actions: defs.actions,
  systems: [
    // The first step of a game resumes the audio a previous run may have left suspended.
    { phase: 'beforeEvents', run: (rs: RunState) => void (rs.clock.first && existingMixer(rs.game)?.resume()) },
    // Audio keeps going while paused: the pause factor and the emitters are updated every frame.
    { phase: 'frameEnd', run: (rs: RunState) => existingMixer(rs.game)?.frame(rs), whilePaused: true },
  ],
  report: (game) => {
    const m = existingMixer(game);
    return m ? { audio: m.report() } : {};
  },
};

export { mixerOf, stopGameAudio, pauseFactor, type PlayRequest } from './mixer';
export { useAudioGraph, type AudioGraph, type BufferLike, type GainLike, type NodeLike, type ParamLike, type PannerLike } from './graph';
export { SilentGraph, SilentNode, SilentParam, soundDuration } from './silent';
export * from './rules';
