// The game-side actor under every physics actor shape: its motion record for the frame, type, group and
// mask words, state flags and world contact; the process-wide actor grid (a hashed multi-level grid over
// the ground plane) and the store of actor groups (shapes found touching in the same frame), with the
// per-group resolution of actors against each other and against the collision world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/collision/hit_result.h"
#include "engine/collision/shape_records.h"

namespace Grue3Physics {

using ct::vec4;

class ActorShape;

// Actor types and the type masks of the grid walks.
constexpr uint32_t kActorObject = 0;
constexpr uint32_t kActorCharacter = 1;
constexpr uint32_t kListCharacters = 2;
constexpr uint32_t kListAll = 3;

// State bits.
constexpr uint32_t kStateMovedByPair = 0x1;
constexpr uint32_t kStateWorldResolved = 0x2;
constexpr uint32_t kStateStill = 0x4;
constexpr uint32_t kStateKeepWorldContact = 0x8;
constexpr uint32_t kStatePlaced = 0x10;
constexpr uint32_t kStateNoActorTests = 0x40000000;
constexpr uint32_t kStateDisabled = 0x80000000;
constexpr uint32_t kStateDisabledBoth = 0xC0000000;

// Grid geometry.
constexpr uint32_t kGridLevels = 8;
constexpr uint32_t kGridFirstLevel = 4;
constexpr uint32_t kGridLastLevel = 11;
constexpr uint32_t kGridBucketsPerLevel = 256;
constexpr uint32_t kGridBuckets = kGridLevels * kGridBucketsPerLevel;
constexpr float kGridHalfSize = 2048.0f;
constexpr uint32_t kGroupStoreStep = 16;
constexpr uint32_t kNoCell = 0xFFFFFFFFu;
constexpr uint32_t kNoGroup = 0xFFFFFFFFu;

// One node of a group list.
struct ActorGroupNode {
    ActorGroupNode* previous = nullptr;
    ActorGroupNode* next = nullptr;
    ActorShape* shape = nullptr;
};

struct ActorGroupList {
    ActorGroupNode* first = nullptr;
    ActorGroupNode* last = nullptr;
    int32_t count = 0;
};

// Shapes found touching in one frame: those still to resolve and all members.
struct ActorGroup {
    ActorGroupList pending;
    ActorGroupList members;
};

// One pair answer of a group's resolution: CollideShape of two members.
struct GroupPairAnswer {
    vec4 point{}, other_point{}, normal{};
    float t = 0.0f;
    int32_t code = 0;
};
// The working lists of one group's resolution. A pair's answer depends only on the two shapes and their
// moves, which resolving never changes, so each pair is asked once however many rounds look at it.
struct GroupResolveScratch {
    std::vector<ActorShape*> members;
    std::vector<ActorGroupNode*> pending;  // the pending list's nodes, in its order
    std::vector<uint32_t> pending_member;  // per pending node: its shape's index in `members`
    std::vector<GroupPairAnswer> answers;  // members x members, valid where `asked` is set
    std::vector<uint8_t> asked;
};

// One bucket: the chain of shapes heading a cell code.
struct ActorBucket {
    ActorShape* first = nullptr;
    ActorShape* last = nullptr;
    int32_t count = 0;
};

struct ActorGrid {
    ActorBucket buckets[kGridBuckets];
    uint32_t word = 0;
    ActorGroup** groups = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
    ActorShape* current = nullptr;      // the shape whose walk is running
    // Per level: how many entered shapes are of each actor type, and the bits of the types present, so a
    // walk skips the levels that hold nothing it looks for.
    uint32_t level_type_counts[kGridLevels][32] = {};
    uint32_t level_types[kGridLevels] = {};
    ActorGroupNode* free_nodes = nullptr;  // list nodes kept for reuse by later frames
    GroupResolveScratch resolve_scratch;   // ResolveGroups' working lists, kept across frames
    uint32_t nodes_made = 0;               // list nodes ever allocated (they are reused, never freed per frame)
};

// The single grid of the process (null before CreateActorGrid and after DestroyActorGrid).
ActorGrid* actor_grid();

class ActorShape {
public:
    ActorShape(uint32_t type, const vec4& centre, uint32_t group_bit_word);
    virtual ~ActorShape();
    ActorShape(const ActorShape&) = delete;
    ActorShape& operator=(const ActorShape&) = delete;

    // Slots 1-20.
    virtual void Enable();
    virtual void Disable();
    virtual void SetActorType(uint32_t t);
    virtual uint32_t GetGroup() const { return group; }
    virtual void SetGroup(uint32_t g);
    virtual uint32_t GetMask() const { return mask; }
    virtual uint32_t SetMask(uint32_t m);
    virtual uint32_t AddMaskBit(uint32_t b);
    virtual uint32_t ClearMaskBit(uint32_t b);
    virtual vec4 GetCentre() const = 0;
    virtual int OverlapsBox(const ct::aabox&) const { return 0; }
    virtual int OverlapsCapsule(const ct::segment&) const { return 0; }
    virtual int OverlapsSphere(const ct::sphere&) const { return 0; }
    virtual int OverlapsShape(const ActorShape&) const { return 0; }
    virtual uint8_t TouchesSphere(const ct::sphere& s) const = 0;
    virtual uint8_t TouchesBox(const ct::aabox& b) const = 0;
    virtual int SweepAgainstMoving(vec4*, vec4*, vec4*, float*, const ct::moving_sphere&) const { return 0; }
    virtual int SweepAgainstStill(vec4*, vec4*, vec4*, float*, const ct::sphere&) const { return 0; }
    virtual int CollideCharacter(vec4*, vec4*, vec4*, float*, const ActorShape&) const { return 0; }
    virtual int CollideShape(vec4*, vec4*, vec4*, float*, const ActorShape&) const { return 0; }

    // Grid chain and cell list (a shape heading its cell sits in the bucket chain; the others in the head's
    // cell list, through the same two links).
    ActorShape* chain_previous = nullptr;
    ActorShape* chain_next = nullptr;
    uint32_t cell_code = kNoCell;
    ActorShape* cell_first = nullptr;
    ActorShape* cell_last = nullptr;
    int32_t cell_count = 0;
    ActorShape* cell_head = nullptr;  // the head whose list holds this shape; null when it heads its cell

    vec4 initial_centre{};
    vec4 start{};
    vec4 direction{};
    vec4 end{};
    vec4 motion{};
    vec4 smoothed_position{};
    vec4 smoothed_target{};
    vec4 smoothed_velocity{};
    vec4 smoothing{};
    vec4 position{};
    vec4 contact_normal{};
    vec4 slide_normal{};
    vec4 spare_vector{};
    ct::hit_result world_contact{};
    uint32_t actor_type = 0;
    uint32_t type_word = 0;
    uint32_t rank = 0;
    uint32_t state = 0;
    uint32_t previous_state = 0;
    uint32_t grid_level = 0;
    uint32_t grid_type = 0;  // the actor type counted for the shape's grid level while it is entered
    uint32_t group = 0;
    uint32_t mask = 0xFFFFFFFFu;
    ActorShape* paired_actor = nullptr;
    uint32_t group_index = kNoGroup;
    uint32_t group_bit = 0;
    ActorShape* linked_actor = nullptr;
};

// The finest level whose cell is at least the diameter (rounded up) of a sphere of radius r; 0 when the
// sphere is too large for the grid (wider than 256 m).
uint32_t GridLevelFor(float radius);
// Row or column of a coordinate at a level, clamped to the grid (coordinates outside +-2048 land in the
// border cells).
uint32_t GridCoordinate(float value, uint32_t level);
uint32_t GridCellHash(uint32_t code);
uint32_t GridBucketIndex(uint32_t level, uint32_t code);

void Move(ActorShape* shape, const vec4& start, const vec4& motion);
void GridInsert(ActorGrid* grid, ActorShape* shape);
void GridRemove(ActorGrid* grid, ActorShape* shape);
// The shape heading cell `code` at `level`, or null.
ActorShape* GridFindHead(ActorGrid* grid, uint32_t level, uint32_t code);
// The first shape of the cell (head, then its list) whose type bit is in the mask; `after` continues
// behind a shape of the same cell.
ActorShape* GridFindCell(ActorGrid* grid, uint32_t level, uint32_t code, uint32_t type_mask);
ActorShape* GridNextOfType(ActorShape* shape, uint32_t type_mask);
// Whether any entered shape at `level` has its type bit in the mask (a cell walk there can find one).
bool GridLevelHolds(const ActorGrid* grid, uint32_t level, uint32_t type_mask);

void LinkActors(ActorShape* a, ActorShape* b);
void UnlinkActors(ActorShape* a, ActorShape* b);

// Group store; all answer nothing without a grid.
uint32_t NewGroup();
void JoinGroup(uint32_t index, ActorShape* shape);
void MergeGroups(uint32_t into, uint32_t from);
void PairActors(ActorShape* a, ActorShape* b);
uint32_t GroupCount();
ActorGroup* GroupAt(uint32_t index);
void ResetGroups();
// Takes a shape off a group's pending list (its node is kept for reuse).
void LeavePending(ActorGroup* group, const ActorShape* shape);
// Takes one node off a group's pending list (it is kept for reuse), as LeavePending does for its shape.
void TakeOffPending(ActorGroup* group, ActorGroupNode* node);
void ResolveGroups(uint32_t collision_mode);
// The collision mode stored by the last ResolveGroups (0 gathers polygons, 2 sweeps).
uint32_t CollisionMode();
void SetCollisionMode(uint32_t mode);
// The world contact of one actor for this frame (before the groups are resolved).
void ActorWorldContact(ActorShape* shape);
// ActorWorldContact in two halves: the probe only asks the collision world about the actor's move, so
// probes of many actors may run at once; applying it writes the actor's contact and, when it stands on
// the world outside any group, puts it in a group of its own. Probe then apply is ActorWorldContact.
struct WorldContactProbe {
    ct::hit_result hit{};
    bool stands = false;
    bool keep = false;  // an overlap at the start holds the contact (kStateKeepWorldContact)
};
WorldContactProbe ProbeWorldContact(const ActorShape& shape);
void ApplyWorldContact(ActorShape* shape, const WorldContactProbe& probe);

// 0 on success, or when a grid exists already; E_OUTOFMEMORY when it cannot be had.
int32_t CreateActorGrid();
void DestroyActorGrid();

}  // namespace Grue3Physics
