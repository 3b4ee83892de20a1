// The 32 voices: each plays one cue through its own kit player, with the 3-D placement, volume and
// Doppler the frame step gives it. A voice is either in the active or in the free list.
#pragma once

#include <cstdint>

#include "platform/sound/kit.h"

namespace snd_sys_cue {

constexpr int32_t kVoiceCount = 32;
constexpr int32_t kAutoCategory = 18;
constexpr int32_t kVoiceRestartGuard = 2;

// Voice flags.
constexpr uint32_t kVoiceHeld = 0x1;
constexpr uint32_t kVoicePaused = 0x2;
constexpr uint32_t kVoicePositioned = 0x8;
constexpr uint32_t kVoicePersistent = 0x10;
constexpr uint32_t kVoiceNoPan = 0x20;
constexpr uint32_t kVoiceNoDistance = 0x40;
constexpr uint32_t kVoiceDoppler = 0x80;
constexpr uint32_t kVoiceFaded = 0x100;
constexpr uint32_t kVoiceNoFade = 0x200;
constexpr uint32_t kVoiceNoRestartGuard = 0x400;

class voice {
public:
    float m_position[4] = {};
    float m_velocity[4] = {};
    float m_innerDistance = 4.0f;
    float m_maxPanVolume = 1.0f;
    float m_outerDistance = 40.0f;
    float m_minPanVolume = 0.01f;
    plat::sound::player* m_player = nullptr;
    void* m_playerWork = nullptr;
    uint32_t m_playbackId = 0;
    uint32_t m_cueId = 0;
    uint32_t m_sheetHandle = 0;
    uint32_t m_flags = 0;
    float m_volume = 1.0f;
    float m_outputVolume = 1.0f;
    int32_t m_category = kAutoCategory;
    int32_t m_restartGuard = 0;
    uint32_t m_handle = 0xFFFFFFFFu;
    uint32_t m_voiceIndex = 0;
    float m_busSend = -1.0f;  // the level SetBusSend gave; -1 while the frame step sets the reverb send

    voice* m_prev = nullptr;
    voice* m_next = nullptr;
    bool m_active = false;

    // Creates the voice's kit player (under the SOUND heap category); false when the kit refuses.
    bool CreatePlayer();
    int32_t Start(uint32_t sheetHandle, uint32_t cueId, int32_t category);
    void ApplyVolume();
    void Update();
    void ApplyDistance(float t);
    // The name of the voice's cue's AISAC control for the index, or null.
    const char* FindAisacName(int32_t index) const;
    // Stops the player at once, waits until the kit has stopped it, then destroys it.
    void DestroyPlayer();
    // True while the kit player is neither stopped nor ended.
    bool IsBusy() const;
};

struct VoiceList {
    voice* head = nullptr;
    voice* tail = nullptr;
    int32_t count = 0;
    void PushBack(voice* v);
    void Remove(voice* v);
};

voice* GetVoice(int32_t index);
VoiceList& ActiveVoices();
VoiceList& FreeVoices();
// The 32 voices in their initial state, free in index order, each with a kit player.
void BuildVoices();
void MoveVoiceToActive(voice* v);
void MoveVoiceToFree(voice* v);
// Destroys the players of every active voice playing from the sheet and frees those voices.
void ReleaseVoicesOfSheet(uint32_t sheetHandle);
// The active voice the handle names while it is valid, or null.
voice* FindValidVoice(uint32_t handle);

// The AISAC control names by index (0-11).
constexpr int32_t kAisacNameCount = 12;
const char* GetAisacName(int32_t index);

}  // namespace snd_sys_cue
