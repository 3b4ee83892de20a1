// What the layout system's own files share: the list of live play states, the frame's play-state list,
// the heap category, the slots' texture banks and the quad writer of the 2-D batch.
#pragma once

#include <cstdint>

#include "src/cse/layout.h"

class CSEPlayState;

namespace vqd {
struct cgs_sprite_list;
}

namespace cse_system {

// The live play states, oldest first.
CSEPlayState*& FirstState();
CSEPlayState*& LastState();

// The frame's list of play states queued for drawing.
struct PlayList {
    CSEPlayState** entries = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool reportedFull = false;  // a full list is reported once until it is emptied
};
PlayList& FramePlayList();
// Stamp of the frame's list: a state whose stamp matches is in it already.
uint32_t& PlayListStamp();
// Adds a state to the frame's list once; a full list refuses it.
void QueueState(CSEPlayState* state, uint32_t& stateStamp);
// Takes a state out of the frame's list (it is being destroyed).
void UnqueueState(const CSEPlayState* state);

// The time step of the automatic pass in frames (1 at 60 frames a second) and whether the game is paused.
float FrameStep();
bool GamePaused();

// The texture handle of a texture index of the project in a slot's bank, -1 when none.
int32_t BankTexture(int32_t slot, uint32_t textureIndex);

// One quad of four corners (top-left, bottom-left, bottom-right, top-right; x, y pairs) with per-corner ARGB
// colours into the 2-D batch at a priority; mapped onto the display's 16:9 picture unless `adjust` is false.
void BatchQuad(float* corners, const uint32_t* colours, int32_t texture, const float* uv, uint16_t priority,
               uint32_t blendSelector, bool adjust);
// While set, BatchQuad adds its quads to this list instead of the frame's 2-D batch (a layout being drawn
// into its render texture).
extern vqd::cgs_sprite_list* g_QuadRedirect;

}  // namespace cse_system
