// The wanderer manager (action 40): owns every passer-by of the district. It keeps up to 200 wanderers in
// intrusive life lists (new, placed, walkers, spares, battle bystanders; live or asleep), a calm and a
// watching list and a query list, builds a hidden spare stock when the street graph appears, reuses spares
// instead of creating wanderers, creates placed passers-by from placement records, steps their chip trees
// once a frame and answers the neighbour queries of other subsystems.
#pragma once

#include <cstdint>
#include <vector>

#include "src/entity/entity_management_method.h"
#include "src/human.h"
#include "src/otl/trackable.h"
#include "src/wanderer/human_list.h"
#include "src/wanderer/neighbour_grid.h"
#include "src/wanderer/walker_proximity.h"
#include "src/wanderer/wanderer.h"

constexpr int32_t kWandererManagerActionId = 40;
// Walker flags that keep a passer-by out of enemy spots.
constexpr uint32_t kWandererBusy = 0x40000000u;
constexpr uint32_t kWandererHeld = 0x20000000u;

// Life lists (link A), the reaction lists (link B) and the query list (link C).
enum eWandererList : int32_t {
    eWandererNew = 0,
    eWandererPlaced = 1,
    eWandererPlacedAsleep = 2,
    eWandererWalkers = 3,
    eWandererSpares = 4,
    eWandererBystanders = 5,
    eWandererBystandersAsleep = 6,
    eWandererCalm = 7,
    eWandererWatching = 8,
    eWandererQuery = 9,
};

constexpr int32_t kWandererInstanceLimit = 200;
constexpr int32_t kWandererSparesPerArea = 75;
constexpr int32_t kWandererSpareReserve = 8;
constexpr uint32_t kWandererSpareIdBase = 0xFB0000;
constexpr float kWandererPlacedCameraDistance = 32.0f;
constexpr float kWandererPlacedCameraDistanceFar = 128.0f;  // when the graphics settings ask for far crowds
constexpr float kWandererRemovalMargin = 2.5f;
constexpr float kWandererGroundProbeUp = 0.5f;
constexpr float kWandererGroundProbeDown = 100.0f;
constexpr float kWandererNoGround = -50.0f;
constexpr float kWandererPlacedCollisionSize = 0.1f;
constexpr uint16_t kWandererCollisionBodyGroup = 0xE000;
constexpr uint32_t kWandererStartPoints = 64;
constexpr uint32_t kWandererReidleIds = 4;
constexpr size_t kWandererScratchSize = 256 * 1024;
// The scratch block's tag in the heap's allocation records.
constexpr const char* kWandererScratchSource = "src/wanderer/action_wanderer_manager";
constexpr int32_t kWandererScratchSourceLine = 182;
constexpr const char* kWandererDefaultModel = "c_em_default";
constexpr const char* kWandererName = "Wanderer";

// Offsets of a placed passer-by's payload (kind 0).
constexpr size_t kWandererPayloadHeading = 12;
constexpr size_t kWandererPayloadCommand = 16;
constexpr size_t kWandererPayloadModel = 20;
constexpr size_t kWandererPayloadMotionSet = 24;
constexpr size_t kWandererPayloadFlags = 32;
constexpr size_t kWandererPayloadVariation = 40;
constexpr size_t kWandererPayloadGroupKind = 41;
constexpr size_t kWandererPayloadSize = 44;
constexpr size_t kWandererRecordFlagByte = 12;
// Entity flag that keeps a placed wanderer even out of sight.
constexpr uint32_t kEntityFlagKeepPlaced = 0x800000u;

class Fighter;
class PathEdge;
// The player fighter held by a weak reference: it reads null once that fighter is destroyed, so a chip set
// up between the player's release and the manager's next update never reaches a freed fighter.
class WandererPlayerRef {
public:
    WandererPlayerRef& operator=(Fighter* player);
    operator Fighter*() const;
    Fighter* operator->() const { return *this; }

private:
    otl::weak_ref<Entity> m_ref;
};
// The player and its position as the wanderer manager saw them at the start of its update; the chips read
// them from here.
struct WandererPlayerCache {
    WandererPlayerRef player;
    EntityVec4 position;
};
WandererPlayerCache& GetWandererPlayerCache();

class CActionWandererManager final : public EntityManagementMethod {
public:
    static constexpr int32_t kLists = 9;
    CActionWandererManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionWandererManager() override;

    void Update() override;
    void PostUpdate() override {}
    void LateUpdate() override;
    // On a drawing thread with lighting on: the character directional light bound, the point lights unbound.
    void Draw() override;
    // A node in scene pass 0x400 and the 2-D pass node (action_wanderer_manager_draw.cpp).
    void CreateDrawNode() override;
    uint32_t GetEntityKind() override { return 0; }
    // While set, a talk asked for a fuller street: the density count n becomes 2n + 2.
    int32_t crowdBoost = 0;
    // A found wanderer becomes placed and live.
    Entity* ResolveEntity(Entity* entity) override;
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    void ApplyState(Entity* entity) override;
    void ApplyStateById(uint32_t id) override;
    void OnUpdateEnd(Entity* entity) override;
    // The recorded hooks run under the WANDERER category; a recorded delete or state change first sends the
    // walkers to the spares and moves the records of placed wanderers that are not pinned back to pending
    // deletion, so a replay finds the street as it was recorded.
    void OnRecordedCreate(uint32_t id, int32_t flag) override;
    void OnRecordedDelete(int32_t flag) override;
    void OnRecordedState(uint32_t id) override;

    // A new wanderer counted against the limit, named and registered; null at the limit.
    Wanderer* CreateWanderer(const EntityVec4& position, const char* modelName, int32_t commandIndex, uint8_t kindByte,
                             uint16_t variation, int32_t value);
    // Appends it to the all-wanderers list, link A to list 0 and link B to list 7.
    void AddWanderer(Wanderer* wanderer);
    // Moves the human to list n (0-6 link A, 7-8 link B, else the query list) with the side effects of
    // waking or putting to sleep; nothing when it is already there.
    void MoveWanderer(Human* human, int32_t n);
    // The first spare, remodelled and placed as a live walker; null when none is left.
    Wanderer* TakeSpare(const char* modelName, const EntityVec4& position, int32_t heading);
    // True when the conversation data allows street population.
    bool MayPopulateArea() const;
    // Builds the hidden spare stock (the street graph appeared).
    void BuildSpares();
    // Sends every walker, spare and bystander away (the street graph went).
    void DespawnAll();
    // Farther than 32.0 + 2.5 from camera 0 (always without a camera).
    bool IsOutOfCameraRange(const Human* human) const;
    // Farther than 32.0 from camera 0 (always without a camera): a placed passer-by there waits.
    bool IsOutOfPlacedRange(const EntityVec4& position) const;

    // Instance numbers 0-199 for spares; -1 when none is left.
    int32_t TakeInstanceNumber();
    void ReturnInstanceNumber(int32_t number);

    // Takes the human out of every list of this manager (its links read "none" afterwards).
    void RemoveFromLists(Human* human);
    HumanList& List(int32_t n);
    uint64_t ListCount(int32_t n) { return List(n).count; }
    uint64_t AllCount() const { return m_all.count; }
    int32_t InstanceCount() const { return m_count; }
    void SetInstanceCount(int32_t count) { m_count = count; }
    uint64_t SpareCount() const { return m_spareCount; }
    int32_t WalkerCount() const { return m_walkerCount; }
    // Start points where battle onlookers stood (at most 64 kept).
    bool AddStartPoint(const EntityVec4& point);
    uint32_t StartPointCount() const { return m_startPointCount; }

    // Neighbour queries of the other subsystems: the humans of the lists in the mask (bit n = list n) within
    // the radius of the point in x and z, in list order.
    const std::vector<Human*>& GatherInLists(const float* point, float radius, uint32_t mask);
    const std::vector<Human*>& GatherNear(const float* point, float radius) { return GatherInLists(point, radius, 0x1FF); }
    const std::vector<Human*>& Result() const { return m_result; }
    // The wandering humans within the radius of the point (3-D): in wanderer state 3 and run by a wandering
    // chip, appended to the query list (list 9) as the other radius queries leave theirs.
    HumanList& FindWanderingNear(const EntityVec4& point, float radius);
    // A spare as a live, pinned, wandering walker at the position for a human-info id (-1 the default
    // onlooker model); null while spawning is off, without a spare or for an id without a record.
    Human* SpawnAt(const EntityVec4& position, int32_t humanInfoId);
    // The carried item: an umbrella in the stage's rain range, else now and then a hand item by the walker's
    // look (with rainOnly only the umbrella).
    void GiveCarriedItem(Human* human, int32_t a = 0, int32_t b = 0, int32_t rainOnly = 0);
    // One spawn attempt: every interval-th attempt a spare becomes a walker at a generator spawn point.
    void SpawnWalkers();
    // The pair spawn beside a new walker at the point on the edge (walking at the lateral offset); true when
    // it made a pair.
    bool TryPairSpawn(Wanderer* first, const EntityVec4& point, PathEdge* edge, float lateral = 0.0f);
    // Walkers out of view go back to the spares or, while the camera turns fast, are moved to spawn points
    // (all: every walker of list 3 is sent away).
    void RecycleWalkers(int32_t all);
    // The start-up population and the spawn attempts of this frame (update steps 4 and 5).
    void UpdateSpawning();
    // The proximity and reaction step of every watching walker (update step 9).
    void UpdateProximity();
    // The interval and cap of a spawn attempt as they stand now (tests and tools read them).
    int32_t CurrentSpawnInterval();
    int32_t WalkerCap() const { return m_walkerCap; }
    int32_t m_spawnCounter = 0;
    int32_t m_walkerCap = -1;  // taken from the sky row at the first attempt, then kept
    void ClearResult() { m_result.clear(); }
    // The start-up phase: the first 9 frames with spawn candidates after the walkers were (re)built.
    bool InStartupPhase() const { return m_startFrames <= 8; }
    // Runs the start-up population again (the walkers of a new field are placed as at a stage start).
    void Restart() {
        m_startFrames = 0;
        m_startPopulated = 0;
    }

    // ---- services for missions, conversations, heat actions and encounters (manager_services.cpp)
    // Shows (1) or hides (0) every wanderer of lists 1, 3 and 5.
    void SetAllActive(int32_t flag);
    // The same for one life list; returns the list number.
    int32_t SetListVisible(int32_t flag, int32_t list);
    // As SetAllActive, leaving out the placed wanderers whose record lets them stay during heat actions.
    void SetAllVisibleForHAct(int32_t flag);
    // Switches spawning (building the spare stock, or sending every walker, spare and bystander away);
    // on with keep changes nothing.
    void SetSpawning(int32_t on, int32_t keep);
    // After a heat action: every live list shows again and spawning comes back on (spares rebuilt).
    void ResumeAfterHAct();
    // Every walker fades out (its only chip) and is marked fading.
    void FadeOutWalkers();
    // Every placed wanderer fades out but the kept talk partner and the stalkers; walkers look at the player
    // or the talk partner.
    void FadeOutPlaced();
    // Lists an entity id for ReIdle: false when the four places are taken (an id already listed stays once).
    bool AddReIdleId(uint32_t id);
    uint32_t ReIdleCount() const { return m_reidleCount; }
    // Gives each listed human a default idle as its only chip and empties the list.
    void ReIdle();
    // The crowd of list 5 goes hidden to list 4.
    void HideCrowd();
    // Crowd members that want one get an umbrella.
    void GiveCrowdUmbrellas();
    // Radius queries: the humans found are appended to the query list (list 9), which the caller reads and
    // empties (EmptyQueryList).
    HumanList& FindWalkersNear(const EntityVec4& point, float radius);
    HumanList& FindAnyNear(const EntityVec4& point, float radius);
    // 1 when no human stands within 1.0 of the point; leaves the query list empty. A human asking about the
    // spot at his own feet names himself as standing there: he is always within the metre, so he does not
    // take the spot.
    int32_t IsSpotFree(const EntityVec4& point, const Human* standing = nullptr);
    // Every other human within 3.0 of the human.
    HumanList& FindNeighbours(Human* human);
    // Opens a pass of many neighbour searches that moves nobody (the walkers' proximity steps): the searches
    // read a table of the spatial cells with the placements of the humans in them, while the registry's
    // spatial tree is unchanged, until EndNeighbourSearches. They find what the tree walk finds; a human whose
    // placement would need a sync is read as before.
    void PrepareNeighbourSearches();
    void EndNeighbourSearches() { m_neighbourPassOpen = false; }
    HumanList& QueryList() { return m_query; }
    void EmptyQueryList() { m_query.Empty(); }
    // The humans of the query list in order, the list emptied: a caller that starts chips or asks again while
    // it walks its finds reads them from this copy.
    std::vector<Human*> TakeQueryList();
    // Keeps the motions and motion sets that the live wanderers use in memory.
    void RequestMotionSets();
    // Moves the human into the watching list (8) when toWatching is set, else into the calm list (7);
    // answers 1 when it stood in the watching list before.
    int32_t MoveToChipList(Human* human, int32_t toWatching);
    // Lines the walls of a starting street battle with onlookers (turning the state word), then empties the
    // start points.
    void SetUpBattleBystanders();
    // The staged battle's special wall, each only under its story condition: the shield prop's resource is
    // requested or released; the first 54 placed wanderers become wall members and the ring is set up (the
    // number armed is returned). The prop's two need no manager: the battle asks for the prop on stages
    // without passers-by too.
    static void RequestWallProp();
    static void ReleaseWallProp();
    int32_t MakeSPWallers();

    // The live passers-by (placed and walking) the enemy placement chooses spots from, refreshed by each
    // update.
    static constexpr uint32_t kCapacity = 128;
    Wanderer* m_passers[kCapacity] = {};
    uint32_t m_passerCount = 0;
    // The list the doors' gathers of passers-by near a point fill (through the humans' gather links).
    HumanList m_nearList;

    int32_t m_spawning = 1;
    int32_t m_startFrames = 0;
    int32_t m_startPopulated = 0;
    int32_t m_slowSpawning = 0;
    int32_t m_eventWalker = 0;
    int32_t m_eventCountdown = 0;
    // The placed passers-by a fighter was made from (a street encounter's leader): while that fighter exists
    // the person sleeps out of sight among the placed asleep, the fighter standing in for him; once it is gone
    // he is back where he stood, running his record's behaviour again.
    void SleepPlacedTakenByFighters();
    static constexpr uint32_t kTakenCapacity = 32;
    uint32_t m_takenIds[kTakenCapacity] = {};
    uint32_t m_takenCount = 0;
    // The 256-KB scratch block allocated with the manager.
    const void* Scratch() const { return m_scratch; }

private:
    // Placed wanderers that may go and are out of camera range: their records go back to the store.
    void HandBackPlacedOutOfSight();
    // Before a recorded delete or state change: walkers to the spares, unpinned placed records to pending deletion.
    void PrepareRecordedChange();
    void UnlinkAll(Wanderer* wanderer);
    void DestroyWanderer(Wanderer* wanderer);
    // The talks the conversation action started since the last frame reach the talk-start callbacks once.
    void ForwardTalkStarts();

    uint16_t* m_stateWord = nullptr;  // owned: the rotating angle of the bystander set-up
    HumanList m_all;
    HumanList m_lists[kLists];
    HumanList m_query;
    NeighbourGrid m_neighbourGrid;
    bool m_neighbourPassOpen = false;
    WalkerProximityPass m_proximityPass;
    int32_t m_limit = kWandererInstanceLimit;
    int32_t m_count = 0;
    uint8_t m_freeNumbers[kWandererInstanceLimit + 1] = {};
    uint8_t m_freeHead = 0;
    uint64_t m_spareCount = 0;
    EntityVec4 m_startPoints[kWandererStartPoints];
    uint32_t m_startPointCount = 0;
    uint32_t m_reidleIds[kWandererReidleIds] = {};
    uint32_t m_reidleCount = 0;
    int32_t m_walkerCount = 0;
    uint32_t m_talkSourceSerial = 0;  // the conversation action whose talk starts were counted (0 none yet)
    int32_t m_talkStartsSeen = 0;
    void* m_scratch = nullptr;
    std::vector<Human*> m_result;
};

// The street population's manager (the action of kWandererManagerActionId), or null while there is none.
CActionWandererManager* GetWandererManager();
