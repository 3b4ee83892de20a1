// The character effects' event players: auras, after-images, shock waves, ground particles, body damage,
// flashes and body wetness, driven by timelines. Minimal for now (character effects): their Begin, End and
// Update keep the base behaviour until the character effects are built.
#pragma once

#include "src/effect/effect_event_player.h"

class EffectAura2EventPlayer : public EffectEventPlayer {};
class EffectAura2CapEventPlayer : public EffectEventPlayer {};
class EffectAfterImageEventPlayer : public EffectEventPlayer {};
class EffectShockWaveEventPlayer : public EffectEventPlayer {};
class EffectGroundPtcGenEventPlayer : public EffectEventPlayer {};
class EffectBodyDamageEventPlayer : public EffectEventPlayer {};
class EffectHumanFlashEventPlayer : public EffectEventPlayer {};
class EffectBodyWetEventPlayer : public EffectEventPlayer {};
