// The character effects' event players: the aura players (their own header), after-images, shock waves,
// ground particles, body damage, flashes and body wetness, driven by timelines. Minimal for now (character
// effects): the players below keep the base behaviour until their effects are built.
#pragma once

#include "src/effect/effect_after_image_player.h"
#include "src/effect/effect_aura2_players.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/effect_event_player.h"

class EffectShockWaveEventPlayer : public EffectEventPlayer {};
class EffectBodyDamageEventPlayer : public EffectEventPlayer {};
class EffectHumanFlashEventPlayer : public EffectEventPlayer {};
class EffectBodyWetEventPlayer : public EffectEventPlayer {};
