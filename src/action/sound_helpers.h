// Small services of the system-sound side that the sound core and the game call: the footstep cue of the
// ground under a foot, the AISAC values heat-action sounds set (player voice, hostess voice, held
// weapon), character voice sets, the voice of a bumped pedestrian, the extra sheets of a heat action, the
// stages where weather is heard, and the sound reset after the boot load. What they keep lives in the
// system-sound manager.
#pragma once

#include <cstdint>

class CActionSoundSysManager;
class Human;

constexpr uint32_t kFootstepSheet = 1113;

uint32_t GetFootstepCue(uint32_t attributes, int32_t column, const float* position, int32_t remap);
int32_t IsFootstepSilenced();
float GetPlayerVoiceAisac(CActionSoundSysManager* sys);
float GetHostessVoiceAisac(CActionSoundSysManager* sys);
float GetHeldWeaponAisac(CActionSoundSysManager* sys);
int32_t LoadCharacterVoiceSheet(int32_t voiceKind, uint32_t* outSheetHandle);
void ReleaseCharacterVoiceSheet(int32_t voiceKind);
int32_t PlayCharacterVoice(CActionSoundSysManager* sys, int32_t voiceKind, int32_t slot, const float* position,
                           uint32_t* outHandle, uint32_t flags);
void PlayPedestrianBumpVoice(Human* human, int32_t strength);
// The heat action's sheets (big-endian ids, at most 8): 1 when every id was accepted; at the first refusal
// 0, and only the ids accepted before it stay listed.
int32_t LoadSheetList(const uint32_t* bigEndianIds, int32_t count);
void ReleaseSheetList();
int32_t IsSheetListReady();
int32_t IsStageWithoutWeather(int32_t stageId);
void ResetSoundAfterBoot();
