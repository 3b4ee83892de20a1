// The character effects' event players: the aura players (their own header), after-images, shock waves,
// ground particles, body damage, flashes and body wetness, driven by timelines. Minimal for now (character
// effects): the players below keep the base behaviour until their effects are built.
#pragma once

#include "src/effect/effect_aura2_players.h"
#include "src/effect/effect_event_player.h"
// The body, flash and shock-wave players.
#include "src/effect/effect_body_damage.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_human_flash.h"
#include "src/effect/effect_shock_wave.h"

class EffectAfterImageEventPlayer : public EffectEventPlayer {};
class EffectGroundPtcGenEventPlayer : public EffectEventPlayer {};
