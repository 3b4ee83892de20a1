// The weather and environment effects' event players: overrides of the rain filter, reflection, stage rain
// lines (rain_line.h), window rain and sea top, and the sea-data, sea-frame, glass-water, disco-ball and window-rain-mesh
// players. Each overriding manager keeps the list of its active overrides and applies the one at the front
// (its default when the list is empty).
#pragma once

#include "src/effect/effect_discoball.h"
#include "src/effect/effect_reflection.h"
#include "src/effect/effect_event_player.h"
#include "src/effect/rain_line.h"
// The glass-water players (the liquid of a cut-scene glass and its level overrider).
#include "src/effect/effect_glass_water.h"

// The rain filter's overrides: the filter draws with the record at the front (its eight parameter words).
inline EffectOverrideNode g_EffectRainFilterOverrides;
// The sea top's alpha overrides: the sea reads the record at the front.
inline EffectOverrideNode g_EffectSeaTopOverrides;

// The rain filter's override: the element's eight words (after its type id; missing words read 0, which the
// filter refuses to draw with) override the filter while it runs.
class EffectRainFilterEventPlayer : public EffectOverrideEventPlayer {
public:
    bool Begin(const EffectEventParams& p) override { return BeginOverride(p, &g_EffectRainFilterOverrides); }
};

// The sea's data-override and frame-play players and the window-rain players.
#include "src/effect/effect_sea_params.h"
#include "src/effect/effect_window_rain.h"
