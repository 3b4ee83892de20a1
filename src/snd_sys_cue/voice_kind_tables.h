// The voice-kind sound tables: per voice kind (0-103) a character voice set (25 cue slots and a sheet), a
// talk voice set (22 cue slots and a sheet), two kind cues and a voice class.
#pragma once

#include <cstdint>

namespace snd_cue {

constexpr int32_t kVoiceKindCount = 104;
constexpr int32_t kCharacterVoiceSlots = 25;
constexpr int32_t kTalkVoiceSlots = 22;

// Each answers 0 for a slot or kind outside its table.
uint32_t GetCharacterVoiceCue(int32_t slot, int32_t kind);
uint32_t GetCharacterVoiceSheet(int32_t kind);
uint32_t GetTalkVoiceCue(int32_t slot, int32_t kind);
uint32_t GetTalkVoiceSheet(int32_t kind);
uint32_t GetKindCueA(int32_t kind);
uint32_t GetKindCueB(int32_t kind);
uint32_t GetVoiceClass(int32_t kind);

}  // namespace snd_cue
