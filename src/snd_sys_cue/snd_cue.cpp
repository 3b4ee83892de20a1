/*
 * Answers cue availability by returning FindCueIndex's result for the id unchanged.
 */
#include "src/snd_sys_cue/snd_cue.h"

#include "src/snd_sys_port/sheet_slots.h"

namespace snd_cue {

int32_t IsCueAvailable(uint32_t cueId) { return FindCueIndex(cueId, nullptr); }

}  // namespace snd_cue
