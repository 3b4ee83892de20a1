// Interests: placed spots that draw passers-by (a seat, a smoking corner, a shop, a queue, a meeting point
// for a date or a crowd ...). CActInterestManager (action 161) creates them from placement records, and
// every frame either spawns a passer-by straight at an unseen interest or lets each open interest recruit
// passers-by walking near it; a recruited passer-by gets an interest chip and takes one of its places.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"

class Human;
class InterestGroup;
class TeamSmoking;
class TeamLine;
class DynamicCrowdSpot;
struct PlacementRecord;

constexpr int32_t kInterestManagerActionId = 161;
constexpr int32_t kInterestGroupManagerActionId = 174;
constexpr uint32_t kInterestEntityKind = 17;
constexpr int32_t kInStoreCapacity = 64;
constexpr int32_t kInterestLineQueue = 8;
constexpr int32_t kInterestKindInStore = 6;
constexpr uint32_t kInterestNoSpawnKinds = 0x9BC2;  // kinds 1, 6, 7, 8, 9, 11, 12, 15
constexpr uint32_t kInterestSmokingMaskClear = 0x8010;
constexpr uint32_t kWalkerInterested = 0x40000;

// The readable part of an interest's placement record: position, heading, parameter words and block.
struct InterestPlacement {
    EntityVec4 position;
    int32_t heading = 0;
    int32_t words[6] = {};
    float radius = 0;
    EntityVec4 localOffset;
    int32_t blockHeading = 0;
    uint32_t scenarioFlag = 0;
};
// Reads a placement payload (position, heading at 12, self-relative offsets at 36 to the six parameter
// words and at 44 to the 24-byte interest block). False when anything lies outside the bytes.
bool ReadInterestPlacement(const uint8_t* payload, size_t size, InterestPlacement* out);

class Interest : public Entity {
public:
    Interest();
    ~Interest() override;

    virtual void ExtraHook() {}
    // Draws passers-by walking near the interest and attaches them.
    virtual void Recruit();
    // Gives the passer-by the interest's chip.
    virtual void Attach(Human* human);
    // Puts a freshly spawned passer-by at the interest and attaches it.
    virtual void Place(Human* human);
    virtual int32_t Accepts(Human* human);
    virtual void Reset() {}

    bool IsCandidate(Human* human);
    // Takes a place for the passer-by (0 when full) / gives it back (0 when none is taken).
    int32_t Occupy(Human* human);
    int32_t Release(Human* human);
    // Re-arms the recruit timer from the attraction level.
    void RearmTimer();

    // Interest-gone callbacks: called once, oldest first, when the interest is destroyed.
    void AddGoneCallback(void (*function)(void*), void* context);
    void RemoveGoneCallback(void* context);

    Interest* m_listNext = nullptr;
    Interest* m_listPrevious = nullptr;
    int32_t m_listIndex = -1;  // 0 open, 1 full
    EntityVec4 m_spot;
    EntityVec4 m_direction;
    int32_t m_interestKind = 0;
    int32_t m_level = 0;
    uint32_t m_kindsMask = 0;
    float m_radius = 0;
    float m_radiusSquared = 0;
    int32_t m_occupants = 0;
    int32_t m_capacity = 0;
    int32_t m_groupId = 0;
    InterestGroup* m_group = nullptr;
    int32_t m_recruitTimer = 0;
    int32_t m_full = 0;
    int32_t m_heading = 0;
    uint32_t m_scenarioFlag = 0;
    std::vector<int32_t> m_slots;  // passer-by ids, -1 for a free place
    int32_t m_placed = 0;
    int32_t m_phase = 0;
    int32_t m_rain = 0;
    uint8_t m_seat = 0;  // parameter word 5: a sitter stays seated

protected:
    struct GoneCallback {
        void (*function)(void*);
        void* context;
    };
    std::vector<GoneCallback> m_gone;
    // Makes the passer-by the chip owner and runs an interest chip with the given set-up on it.
    void AttachBase(Human* human, int32_t kind, float radius, int32_t teamId, int32_t walk, int32_t back,
                    int32_t extra);
    // The facing test of crowds and dates: within 0.01 of the spot, or facing it (dot at least 0.3).
    bool Faces(Human* human) const;
};

class InterestObserve final : public Interest {};
class InterestSit final : public Interest {
public:
    int32_t Accepts(Human* human) override;
};
class InterestInStore final : public Interest {};
class InterestOnedari final : public Interest {
public:
    void Recruit() override;
};
class InterestAvoid final : public Interest {
public:
    void Attach(Human* human) override;
};
class InterestSmoking final : public Interest {
public:
    ~InterestSmoking() override;
    void Reset() override;
    TeamSmoking* m_team = nullptr;
    uint32_t m_teamRef = 0xFFFFFFFFu;  // the team's id, checked before the team is touched
};
// A date or a crowd: its current gathering team and the frame before which nobody new joins.
class InterestGathering : public Interest {
public:
    void Reset() override {
        m_teamId = -1;
        m_joinTime = 0;
    }
    int32_t m_teamId = -1;
    uint32_t m_joinTime = 0;
};
class InterestDate final : public InterestGathering {
public:
    int32_t Accepts(Human* human) override;
    void Attach(Human* human) override;
};
class InterestCrowd final : public InterestGathering {
public:
    int32_t Accepts(Human* human) override;
    void Attach(Human* human) override;
};
class InterestLine final : public Interest {
public:
    ~InterestLine() override;
    void Recruit() override;
    void Attach(Human* human) override;
    void Reset() override;
    void RemoveFromQueue(Human* human);
    Human* m_queue[kInterestLineQueue] = {};
    int32_t m_queueLength = 0;
    int32_t m_busy = 0;
    TeamLine* m_team = nullptr;
    uint32_t m_teamRef = 0xFFFFFFFFu;
};

class CActInterestManager final : public EntityManagementMethod {
public:
    CActInterestManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActInterestManager() override;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}
    uint32_t GetEntityKind() override { return kInterestEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    // Resets every interest (open ones first), then the recorded state.
    void ResetAll();
    // A recorded state change resets every interest, then runs the base hook.
    void OnRecordedState(uint32_t id) override;
    void SpawnOrRecruit();

    ::Interest* GetInStoreInterest(int32_t n) const { return n >= 0 && n < m_inStoreCount ? m_inStore[n] : nullptr; }
    int32_t InStoreCount() const { return m_inStoreCount; }
    void MoveToFullList(::Interest* interest);
    void MoveToOpenList(::Interest* interest);
    ::Interest* FirstOpen() const { return m_open.first; }
    ::Interest* FirstFull() const { return m_full.first; }
    int64_t OpenCount() const { return m_open.count; }
    int64_t FullCount() const { return m_full.count; }
    int32_t Phase() const { return m_phase; }

    // Dynamic crowd spots, stepped by the update. The staged street talk adds a 3-ring spot at the player when
    // its fight draws onlookers.
    DynamicCrowdSpot* AddDynamicCrowd(const EntityVec4& centre, int32_t rings);
    // Ends a spot whose fight is over (its places are forgotten).
    void RemoveDynamicCrowd(DynamicCrowdSpot* spot);
    void DeleteAllDynamicCrowds();
    void StepDynamicCrowds();
    int64_t CrowdListCount(int32_t state) const;

    // The manager action, when it exists.
    static CActInterestManager* Get();

    // The walker placement query the stalkers use: the filed walker spots whose horizontal distance from
    // the centre lies between the two radii, at most `capacity` of them, in filing order. Nothing in the
    // wanderers' own steps files spots, so the list is what a caller filed and the in-line flag chooses
    // nothing; a stalker without a spot keeps its place.
    struct FreeWalkerSpot {
        float position[4] = {};
    };
    static int32_t QueryFreeSpots(const float* centre, float innerRadius, float outerRadius, bool inLine,
                                  FreeWalkerSpot* out, int32_t capacity) {
        (void)inLine;
        int32_t n = 0;
        for (const FreeWalkerSpot& s : FiledSpots()) {
            if (n >= capacity) break;
            const float dx = s.position[0] - centre[0], dz = s.position[2] - centre[2];
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d >= innerRadius && d <= outerRadius) out[n++] = s;
        }
        return n;
    }
    static std::vector<FreeWalkerSpot>& FiledSpots() {
        static std::vector<FreeWalkerSpot> spots;
        return spots;
    }

    // The in-store interests with the ids in their places (-1 free), for the automatic doors. With a live
    // manager the list is refreshed from its interests; otherwise it holds what was filed.
    struct InStoreView {
        std::vector<int32_t> members;
    };
    using Interest = InStoreView;
    static std::vector<InStoreView>& Interests();
    static inline bool s_live = false;
    static bool IsLive() { return s_live || Get() != nullptr; }

private:
    struct List {
        ::Interest* first = nullptr;
        ::Interest* last = nullptr;
        int64_t count = 0;
    };
    void Link(List& list, ::Interest* interest, int32_t index);
    void Unlink(::Interest* interest);

    List m_open;
    List m_full;
    ::Interest* m_inStore[kInStoreCapacity] = {};
    int32_t m_inStoreCount = 0;
    int32_t m_phase = 0;
    struct CrowdList {
        DynamicCrowdSpot* first = nullptr;
        DynamicCrowdSpot* last = nullptr;
        int64_t count = 0;
    };
    CrowdList m_crowds[6];
    void CrowdLink(int32_t state, DynamicCrowdSpot* spot);
    void CrowdUnlink(DynamicCrowdSpot* spot);
};

using FreeWalkerSpot = CActInterestManager::FreeWalkerSpot;
