// A character preload list: the part draw objects it started loading for a set of named characters (their
// face, hair or whole model and their numbered accessory parts), and whether all of them have loaded.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/human_allocator.h"

namespace human_draw {
class CDrawObjectBase;
class CHumanInfo;
}  // namespace human_draw

class CHumanPreload : public HumanAllocatorT<2> {
public:
    static constexpr uint32_t kCapacity = 64;  // names kept in the request log
    CHumanPreload() = default;
    CHumanPreload(const CHumanPreload&) = delete;
    CHumanPreload& operator=(const CHumanPreload&) = delete;
    ~CHumanPreload() override;

    // Adds a character by name key: every member of a human list (a member that is itself a list only
    // picks one of its own members), else the named character.
    static void AddByName(CHumanPreload* list, const uint8_t key[32]);
    // 1 when every draw object has loaded (or there is none).
    int32_t IsReady();
    void Clear();
    uint32_t ObjectCount() const { return objectCount; }
    human_draw::CDrawObjectBase* ObjectAt(uint32_t i) const { return i < objectCount ? objects[i] : nullptr; }

    // The names requested, in order (a log for callers; a full log keeps the first ones).
    uint8_t keys[kCapacity][32] = {};
    uint32_t count = 0;
    // The load mode the parts start with (2: bare interfaces filled by their owner).
    int32_t loadMode = 0;

private:
    void AddOne(const uint8_t key[32]);
    void PreloadPart(const uint8_t key[32], int32_t kind, int32_t variant);

    human_draw::CDrawObjectBase** objects = nullptr;
    uint32_t objectCount = 0;
    uint32_t objectCapacity = 0;
    uint8_t ready = 1;
};

class CFileHumanPackASync;

// The character packs of the current stage and mission ("data/chara_arc/" + name + ".par"), kept loaded
// so that people appear without a visible load; also hands out walker models.
class CStageHumanPreload : public HumanAllocatorT<2> {
public:
    enum Slot : uint32_t { kGeneral, kNamed, kDistrict, kCommon1, kCommon2, kStage, kClub, kSlotCount };
    // The city district and the club stage (stage numbers of the stage-name table).
    static constexpr int32_t kDistrictStage = 0;
    static constexpr int32_t kClubStage = 2;
    static constexpr uint32_t kHumanKinds = 24;
    static constexpr uint32_t kWalkerAreas = 3;

    // Empty (the process-wide instance).
    CStageHumanPreload();
    // Empty, then the general pack of the name is loaded.
    explicit CStageHumanPreload(const char* name);
    ~CStageHumanPreload() override;
    CStageHumanPreload(const CStageHumanPreload&) = delete;
    CStageHumanPreload& operator=(const CStageHumanPreload&) = delete;

    // Loads and drops packs for the current mission and the stage (-1 none); run by the missions when
    // their stage or state changes.
    void Update(int32_t enabled, int32_t stage);
    // The missions' frame step: Update (enabled) with the mission stack's stage whenever the current
    // mission, its state or that stage changed since the last step; the first step always updates.
    void FollowMission();
    // The next walker model of a human kind from the district's list for it (in list order, wrapping);
    // null without the district pack or when the kind names no list.
    const human_draw::CHumanInfo* NextWalkerModel(int32_t humanKind);
    // The club stage is current and the club is active.
    static bool IsClubStageActive();

    CFileHumanPackASync* Pack(uint32_t slot) const { return slot < kSlotCount ? packs[slot] : nullptr; }
    // True once every pack it asked for has loaded (a failed pack counts as done: its load has ended).
    bool IsDone() const;
    int32_t GetStage() const { return stage; }
    // The packs of a stage that is being left are dropped (nothing when another stage is held).
    void ForgetStage(int32_t stageId);
    const uint8_t* NamedKey() const { return namedKey; }
    // The member the last walker choice returned (null when none).
    const uint8_t* LastWalkerMember() const { return lastWalker; }

private:
    // A pack is loaded only into an empty slot; dropping cancels its load. Both purge the unused meshes.
    void Load(uint32_t slot, const char* name);
    void Drop(uint32_t slot);
    void DropStagePacks();

    CFileHumanPackASync* packs[kSlotCount] = {};
    uint8_t namedKey[32] = {};
    int32_t stage = -1;
    uint32_t walkerCounters[kHumanKinds] = {};
    const uint8_t* lastWalker = nullptr;
    // What the last FollowMission saw.
    bool followed = false;
    const void* followedMission = nullptr;
    int32_t followedState = 0;
    int32_t followedStage = -1;
};

// The process-wide stage preload: made empty with the game's common data, destroyed at shutdown.
inline CStageHumanPreload* g_pStageHumanPreload = nullptr;
void CreateStageHumanPreload();
void DestroyStageHumanPreload();
// The game loop's mission step for the process-wide preload (nothing while there is none).
void StageHumanPreloadMissionStep();
// The scene-set name of the walker list of a human kind (0-23) in an area (0 the city district); null
// outside the table or for an empty cell.
const char* StageWalkerListName(uint32_t humanKind, uint32_t area);
// 1 when the name has no human info or its record's flag bit 0 is set, else 0.
int32_t IsHumanModelFlagged(const char* name);

// The member a list name last chose when it was preloaded as a member of another list (null when none).
const uint8_t* LastChosenPreloadMember();
