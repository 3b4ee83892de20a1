// The render-state steps of stage-part drawing on the calling thread's render context: world matrix, blend
// and colour-write modes, the shadow map's two luminance values, the stage lights of a model, and the
// stage lights switched off around the glare draws. Every step is also reported to the thread's draw trace
// when one is installed, so that the order of a draw can be followed.
#pragma once

#include <cstdint>

void StagePartsSetWorldMatrix(const float matrix[4][4]);
void StagePartsSetBlendMode(int32_t mode);
// The thread's colour-write mode: the mode field of its render state (0 the default, 1-3 for the
// translucent and glare material groups).
void StagePartsSetColorWriteMode(int32_t mode);
// Sets the two shadow-map values of the current context and applies them, only when they differ.
void StagePartsSetShadowValues(int32_t a, int32_t b);
void StagePartsGetShadowValues(int32_t* a, int32_t* b);
// Binds the stage lights for a model at `position` with its light ids (count 0-2): nothing while no light
// set is selected for the context; otherwise the stage directional light (unless the context's
// directional-light mode says it is bound already) and the model's point lights, or the context's stage
// point lights cleared when it has none.
void StagePartsBindLights(const float position[4], const uint16_t ids[2], int32_t count);
// Selects light set 0 when another is selected; returns the selection read. StagePartsLightsBack selects
// that value again when the selection now differs.
int32_t StagePartsLightsOff();
void StagePartsLightsBack(int32_t saved);
// The light set selected for the calling thread's context (0 without a light manager).
int32_t StagePartsSelectedLightSet();

// The calling thread's draw trace: every step above, and every mesh draw that chooses to report itself,
// calls it with an event name and a value. Null: none.
using StagePartsDrawTrace = void (*)(void* user, const char* event, int32_t value);
void SetStagePartsDrawTrace(StagePartsDrawTrace trace, void* user);
void StagePartsTraceEvent(const char* event, int32_t value);
