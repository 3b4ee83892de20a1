// Effect-play elements: the fixed-layout element records of an effect timeline, the player base class that
// plays one element, the factory that makes the player of a record's type id, and the walks over a
// cut-scene's scene tree that pre-request and test the files some elements need.
//
// An element record is a 32-byte head (16-byte identifier, type id, parameter-block size, attach bone,
// attach flags) followed by its parameter block; records lie back to back and a list ends at a record whose
// first word is 0xFFFFFFFF (every walk also stops at one whose second, third or fourth word is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CEffectPlayParentBase;
class Human;

constexpr uint32_t kEffectElementHeadBytes = 32;
constexpr uint32_t kEffectElementEndWord = 0xFFFFFFFFu;

// Type ids of the players that derive from the base directly, and of the common family.
constexpr int32_t kEffectPlayDirectFirst = 0;
constexpr int32_t kEffectPlayDirectLast = 20;
constexpr int32_t kEffectPlayCmnFirst = 1000;
constexpr int32_t kEffectPlayCmnLast = 1089;
constexpr int32_t kEffectPlayTrack = 1000;      // the ribbon track of a weapon or body part
constexpr int32_t kEffectPlayParticle = 1002;
constexpr int32_t kEffectPlayParticleFile = 1011;
constexpr int32_t kEffectPlayIntroduction = 1064;
constexpr int32_t kEffectPlayBeforeAfterLayout = 1087;  // the club-training before/after 2-D layout

inline bool IsEffectPlayCmnType(int32_t type) { return type >= kEffectPlayCmnFirst && type <= kEffectPlayCmnLast; }

// The head of an element record, read from its first 32 bytes.
struct EffectElementHead {
    uint32_t id[4];
    int32_t type;
    uint32_t size;   // parameter-block bytes; the next record starts 32 + size after this one
    int32_t bone;    // attach bone for the owner's hook (-1 none, -2 between two bones)
    uint32_t flags;  // bits 0-2 attach mode, bit 3 ground snap
};
static_assert(sizeof(EffectElementHead) == kEffectElementHeadBytes);

inline EffectElementHead ReadEffectElementHead(const uint8_t* record) {
    EffectElementHead h;
    std::memcpy(&h, record, sizeof h);
    return h;
}
inline bool IsEffectElementEnd(const EffectElementHead& h) {
    return h.id[0] == kEffectElementEndWord || h.id[1] == kEffectElementEndWord || h.id[2] == kEffectElementEndWord ||
           h.id[3] == kEffectElementEndWord;
}

// Walks the records of a list held in `bytes` bytes: fn(record, head) for each one until the end record, or
// until a head or parameter block would leave the bytes (then the answer is false; the records before were
// visited). fn returns false to stop early.
template <typename Fn>
bool ForEachEffectElement(const uint8_t* list, size_t bytes, Fn&& fn) {
    if (list == nullptr) return true;
    size_t at = 0;
    for (;;) {
        if (at > bytes || bytes - at < kEffectElementHeadBytes) return false;
        const EffectElementHead h = ReadEffectElementHead(list + at);
        if (IsEffectElementEnd(h)) return true;
        if (h.size > bytes - at - kEffectElementHeadBytes) return false;
        if (!fn(list + at, h)) return true;
        at += kEffectElementHeadBytes + size_t(h.size);
    }
}

// The player of one element. Every player is made by the factory and deleted through DestroyEffectPlay.
class CEffectPlayBase {
public:
    virtual ~CEffectPlayBase() = default;
    // Takes the parameter block (size bytes); false refuses the element (its sizes do not fit the block).
    virtual bool Setup(const uint8_t* /*block*/, uint32_t /*size*/) { return true; }
    // True when the element plays at this time; kinds also clean up here when the time leaves the window.
    virtual bool IsActive(float /*time*/) { return false; }
    // True when the player may be removed.
    virtual bool IsFinished() { return true; }
    // One frame of the element; model, matrices and count are the owner's values, parent its attach object
    // (or null), flag the owner's flag (1 for every owner of this game).
    virtual int32_t Update(float /*time*/, const void* /*model*/, const float* /*matrices*/, int32_t /*matrixCount*/,
                           CEffectPlayParentBase* /*parent*/, int32_t /*flag*/) {
        return 0;
    }
    virtual void Draw() {}
    // Releases what the element holds: before every deletion, and when an owner stops its list.
    virtual void Stop() {}
    // The start and end of the element's window, or null.
    virtual const float* GetTimes() { return nullptr; }
    // The per-frame check before the frame's draws (only the particle kind answers it).
    virtual void Validate() {}
    virtual bool IsDone() { return true; }
    virtual void Reserved() {}
    virtual void Abort() {}
    virtual void KillInstances() {}

    int32_t GetTypeId() const { return m_typeId; }

    int32_t m_typeId = 0;  // written by the factory after Setup
};

// Makes the player of a type id from its parameter block (blockSize bytes) and record; null for a type id
// without a class, a refused block or a failed allocation. Pushes heap category 9 ("EFFECT") meanwhile.
CEffectPlayBase* CreateEffectPlayByType(int32_t type, const uint8_t* block, uint32_t blockSize, const uint8_t* record);
// The player of a record whose parameter block the caller has checked to lie in its buffer (word 5 bytes
// after the head).
CEffectPlayBase* CreateEffectPlay(const uint8_t* record);
// False only for a particle element (1002) while the particle manager exists and reports the particle id at
// parameter-block byte 20 as still loading.
bool IsEffectPlayReady(const uint8_t* record);
// Stop, then delete.
void DestroyEffectPlay(CEffectPlayBase* player);

// The class a type id makes: each kind puts its creator in this table (0-20 and 1000-1089). A type id of the
// common family without a creator of its own plays as a plain common element; one of 0-20 without a creator
// makes nothing.
using EffectPlayCreator = CEffectPlayBase* (*)(const uint8_t* block, const uint8_t* record);
EffectPlayCreator& EffectPlayCreatorFor(int32_t type);
// The table slot exists for the type id (0-20 or 1000-1089).
bool HasEffectPlayCreatorSlot(int32_t type);
// Puts a kind's creator in its slot (the kinds' registration; nothing outside 0-20 and 1000-1089).
void SetEffectPlayCreator(int32_t type, EffectPlayCreator creator);

// The scene tree of a cut-scene as the walks see it: node records in one buffer, each holding self-relative
// 32-bit offsets (0 none) to its element list at byte 104, its first child at 108 and its next sibling at 112.
constexpr uint32_t kEffectSceneNodeElementsField = 104;
constexpr uint32_t kEffectSceneNodeChildField = 108;
constexpr uint32_t kEffectSceneNodeSiblingField = 112;
constexpr uint32_t kEffectSceneNodeMinBytes = 116;
constexpr uint32_t kEffectSceneMaxDepth = 64;

struct EffectSceneData {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Requests the files of every element of the type (1000-1089) under and after the node whose start time / 10
// is at most the limit.
void RequestElementResources(const EffectSceneData& scene, const uint8_t* node, int32_t type, float limit);
// The same walk: false as soon as a matching element's file is not ready.
bool AreElementResourcesReady(const EffectSceneData& scene, const uint8_t* node, int32_t type, float limit);

// Where a human places an element it plays: the human's frame, root and heading, the play kind, an id, two
// percentages and a flag word (0x2000000: placed by a human).
struct EffectPlacement {
    float world[16] = {};
    float root[4] = {};
    int32_t heading = 0;
    uint64_t kind = 0;
    uint16_t id = 0;
    int32_t values[2] = {};
    uint32_t flags = 0;
};
constexpr uint32_t kEffectPlacementHuman = 0x2000000;
