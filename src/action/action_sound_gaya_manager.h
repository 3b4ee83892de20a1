// Crowd murmur: short murmurs of passers-by played at nearby pedestrians or off in the distance
// (CActionSoundGayaManager, action 124), each from a one-cue sheet loaded only while it plays
// (CReloadPackSESlot). CActionSoundReloadPackManager (action 153) is an action around one such slot.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kGayaManagerActionId = 124;
constexpr int32_t kReloadPackManagerActionId = 153;

// Loads a sheet, plays its cue at a 3-D position and releases the sheet when the cue ends.
class CReloadPackSESlot {
public:
    enum : int32_t { kLoading = 0, kPlaying = 1, kIdle = 2 };

    CReloadPackSESlot() = default;
    virtual ~CReloadPackSESlot();
    virtual void Update();
    void Request(uint32_t cueId, const float* position, float volume, uint32_t flags, int32_t category);
    void Release();
    // Stops the cue while playing (the sheet stays until the next update sees it ended).
    void Stop();

    int32_t m_state = kIdle;
    int32_t m_handle = -1;
    uint32_t m_cueId = 0;
    float m_position[4] = {};
    float m_volume = 1.0f;
    uint32_t m_flags = 0;
    int32_t m_category = 18;

private:
    void PlayStored();
};

class CActionSoundGayaManager : public CActionBase {
public:
    static constexpr int32_t kSlotRoom = 4;
    static constexpr int32_t kSlotCount = 3;
    static constexpr float kNearRadius = 8.0f;

    CActionSoundGayaManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSoundGayaManager() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    int32_t m_wait = 60;
    CReloadPackSESlot m_slots[kSlotRoom];
    int32_t m_slotCount = kSlotCount;

private:
    void MurmurStep();
    bool Offer(uint32_t cue, const float* position, float volume);
};

class CActionSoundReloadPackManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionSoundReloadPackManager() override { m_slot.Release(); }
    void Update() override { m_slot.Update(); }
    void Request(uint32_t cueId, const float* position, float volume) { m_slot.Request(cueId, position, volume, 0, 18); }
    void Stop() { m_slot.Stop(); }
    void Release() { m_slot.Release(); }

    CReloadPackSESlot m_slot;
};

// The murmur cue of a column (0 and 2 used) for the player's murmur range, from the shared generator.
uint32_t PickMurmurCue(int32_t column);
// The murmur cue lists: the default list of a column, and the list of a range (kind 0 area 0-8, 1 shop
// 0-12, 2 special 0); counts are at least 1 (an empty cell holds the single id 0).
int32_t GetMurmurListCount(int32_t kind, int32_t index, int32_t column);
uint32_t GetMurmurListCue(int32_t kind, int32_t index, int32_t column, int32_t position);
// Kind -1 selects the default lists.
constexpr int32_t kMurmurDefault = -1;
// The text label of a murmur range ("AREA:...", "SHOP:..." or "SPECIAL:...", index 0 of each kind
// "...:UNDEFINED"), and the range a label names: false, with kind and index untouched, for any other text.
const char* GetMurmurRangeLabel(int32_t kind, int32_t index);
bool FindMurmurRangeByLabel(const char* label, int32_t* kind, int32_t* index);
// min(max(a / 30 × f, 0.4), 1.0), f the stream range's first volume / 100 when scaled; × 0.1 under battle music.
float GetMurmurVolume(int32_t a, bool scaled);
