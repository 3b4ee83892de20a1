// The stalker manager (action 290): the registry of the walkers that follow the player (at most two at a
// time). It records who they are, loads a sound sheet per follower kind, places them beside the player,
// hands them their follow or watch chips and remembers where they stood when a battle began.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kStalkerManagerActionId = 290;
constexpr int32_t kStalkerNoSheet = 1771;
constexpr int32_t kStalkerNoKind = 5;

class Entity;
class Fighter;

class CActStalkerManager final : public CActionBase {
public:
    static constexpr uint32_t kMaxStalkers = 2;

    CActStalkerManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Unregisters both slots (their sheets are released).
    ~CActStalkerManager() override;

    // The slot filled, or -1 when two are registered or the id is -1.
    int32_t RegisterStalker(int32_t entityId, int32_t value);
    void UnregisterStalker(int32_t entityId);
    int32_t GetStalkerSlot(int32_t entityId) const;
    bool IsStalker(int32_t entityId) const;
    bool IsRegisteredStalker(int32_t entityId) const;
    // Slot -1: zero. A slot past the registered ones, an id of -1 or a missing entity: the player's position
    // (zero without a player).
    void GetStalkerPosition(int32_t slot, float* out) const;
    void SetWatchPoint(int32_t slot, const float* position);
    bool GetWatchPoint(int32_t slot, float* out) const;
    // Hides (0) or shows (1) every registered stalker.
    void SetStalkersShown(int32_t flag);

    // Puts every free, live stalker beside the player on the ground and gives it a follow chip.
    void StartStalking();
    // Stands every live stalker again beside a spot (where the player comes back into the world).
    void ReplaceStalkers(const float* position, int32_t heading);
    // Moves the stalker of the slot beside the given spot when it is farther than 2 from the player.
    void PlaceNearPlayer(const float* position, int32_t heading, int32_t slot);
    // Moves the stalker of the slot to a free walker spot out of the camera's view (used when a talk starts
    // and when a follow chip begins).
    void RelocateOutOfSight(int32_t slot, bool skipCameraTest, bool wideSearch, bool force, bool standInLine);
    // Records the stalkers that will watch the battle about to begin.
    void RecordAudience();
    // Stands the recorded stalker at a battle-area wall out of the fight's line and gives it a watch chip.
    void PlaceAudience();

    // A start request (the player was placed anew) puts the followers beside the player once.
    void Update() override {
        if (startRequest == 0) return;
        startRequest = 0;
        StartStalking();
    }
    int32_t startRequest = 0;

    uint32_t count = 0;
    int32_t stalkerIds[kMaxStalkers] = {-1, -1};
    int32_t registeredIds[kMaxStalkers] = {-1, -1};
    int32_t values[kMaxStalkers] = {2, 2};
    int32_t holds[kMaxStalkers] = {};
    struct WatchPoint {
        float position[4] = {};
        int32_t valid = 0;
    };
    WatchPoint watchPoints[kMaxStalkers];
    int32_t sheets[kMaxStalkers] = {kStalkerNoSheet, kStalkerNoSheet};
    int32_t sheetLoaded[kMaxStalkers] = {};
    int32_t kinds[kMaxStalkers] = {kStalkerNoKind, kStalkerNoKind};
    uint32_t battleFlag = 0;  // group << 16 | bit; cleared once the audience is placed
    int32_t snapshotIds[kMaxStalkers] = {-1, -1};
    int32_t snapshotKinds[kMaxStalkers] = {kStalkerNoKind, kStalkerNoKind};
    uint32_t snapshotCount = 0;
    int32_t pinned[kMaxStalkers] = {};
    float snapshotPositions[kMaxStalkers][4] = {};
    int32_t snapshotHeadings[kMaxStalkers] = {};
    // Set: the next stalker placed behind the player moves on along the paths from there (the stalk chip
    // clears it). Placing the stalkers near the player for a reset scene clears it too.
    int32_t repositionWord = 0;
    // Set once the stalkers follow the player; a rebuilt world clears it.
    uint32_t stalkerFlag = 0;
    // Begging: the walkers on their way to or at a begging spot (entity ids, -1 free), and the scenario
    // flag (group << 16 | bit) of the spot that drew a follower, cleared once its begging ends.
    static constexpr uint32_t kBeggingWalkers = 8;
    int32_t beggingWalkers[kBeggingWalkers] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t beggingFlag = 0;
    // Marks or unmarks a walker in the begging table (a full table marks nobody more).
    void SetBegging(int32_t walkerId, bool on) {
        if (walkerId == -1) return;
        int32_t* free = nullptr;
        for (int32_t& id : beggingWalkers) {
            if (id == walkerId) {
                if (!on) id = -1;
                return;
            }
            if (id == -1 && free == nullptr) free = &id;
        }
        if (on && free != nullptr) *free = walkerId;
    }
    bool IsBegging(int32_t walkerId) const {
        for (int32_t id : beggingWalkers)
            if (id != -1 && id == walkerId) return true;
        return false;
    }

    // The battle's participant fighter for the audience test: by default the live placement manager's
    // (null without one, and then no wall passes the view test); tests may install their own.
    static Fighter* FindParticipantOfPlacement();
    static inline Fighter* (*FindParticipantFighter)() = &FindParticipantOfPlacement;
};

// The manager when it exists.
CActStalkerManager* GetStalkerManager();
