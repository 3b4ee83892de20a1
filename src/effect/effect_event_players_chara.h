// The character effects' event players, driven by timelines: the aura players, after-images, shock waves,
// ground particles, body damage, flashes and body wetness, each declared with its effect.
#pragma once

#include "src/effect/effect_after_image_player.h"
#include "src/effect/effect_aura2_players.h"
#include "src/effect/effect_body_damage.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_event_player.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/effect_human_flash.h"
#include "src/effect/effect_shock_wave.h"

