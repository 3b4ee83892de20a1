/*
 * Makes the player object for an effect element and walks scene trees to request or test the files
 * that elements need. CreateEffectPlay splits a record into head and block, and
 * CreateEffectPlayByType finds the creator in a shared table, then keeps the player only if Setup
 * accepts the block. The first lookup through EffectPlayCreatorFor triggers the registration of
 * the kinds. Both resource functions use one bounded walk and differ only in its request flag.
 */
#include "src/effect/effect_play.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_kinds.h"
#include "src/ptc/ptc_manager.h"

namespace {
namespace effect_play_factory {

constexpr int32_t kDirectSlots = kEffectPlayDirectLast - kEffectPlayDirectFirst + 1;
constexpr int32_t kCmnSlots = kEffectPlayCmnLast - kEffectPlayCmnFirst + 1;

// Null entries: the family default (a plain common element) or, for 0-20, nothing.
EffectPlayCreator g_creators[kDirectSlots + kCmnSlots] = {};

// Packs both id ranges into one table: 0 to 20 keep their number, 1000 becomes 21 and 1089 becomes
// 110. Other ids give -1.
int32_t SlotOf(int32_t type) {
    if (type >= kEffectPlayDirectFirst && type <= kEffectPlayDirectLast) return type - kEffectPlayDirectFirst;
    if (IsEffectPlayCmnType(type)) return kDirectSlots + type - kEffectPlayCmnFirst;
    return -1;
}

// The walk over the scene tree: elements of a node, then its children, then its later siblings. Offsets are
// checked against the scene buffer, the depth is bounded and the number of nodes visited is limited to what
// the buffer can hold, so a cyclic tree ends.
struct SceneWalk {
    const EffectSceneData& scene;
    int32_t type;
    float limit;
    bool request;
    // Shared by all recursion levels, so it limits the whole walk and not one branch.
    size_t budget;
    bool ready = true;

    const uint8_t* Follow(const uint8_t* node, uint32_t field) const {
        int32_t offset = 0;
        std::memcpy(&offset, node + field, sizeof offset);
        if (offset == 0) return nullptr;
        const uint8_t* base = scene.data;
        // Offsets count from the field itself: a node at byte 200 with 50 in its field at 108
        // leads to byte 358.
        const ptrdiff_t at = (node + field - base) + ptrdiff_t(offset);
        if (at < 0 || size_t(at) >= scene.size) return nullptr;
        return base + at;
    }
    bool NodeFits(const uint8_t* node) const {
        // The position is compared with the size first, so the unsigned subtraction after it
        // cannot wrap.
        return node != nullptr && node >= scene.data && size_t(node - scene.data) <= scene.size &&
               scene.size - size_t(node - scene.data) >= kEffectSceneNodeMinBytes;
    }
    void Elements(const uint8_t* list) {
        const size_t bytes = scene.size - size_t(list - scene.data);
        ForEachEffectElement(list, bytes, [&](const uint8_t* record, const EffectElementHead& h) {
            // Returning true moves on to the next record. The size test comes before the start
            // time is read from the block.
            if (h.type != type || !IsEffectPlayCmnType(h.type) || h.size < kEffectCmnHeadBytes) return true;
            float start = 0.0f;
            std::memcpy(&start, record + kEffectElementHeadBytes, sizeof start);
            // Written as a negated comparison so that a NaN start time is skipped too. With limit
            // 4.5, a start of 45 still counts and 46 does not.
            if (!(start / 10.0f <= limit)) return true;
            if (request) {
                RequestElementResource(record, limit);
            } else if (!IsElementResourceReady(record, limit)) {
                ready = false;
                // Ends this list, while the cleared ready flag ends the walk at every level.
                return false;
            }
            return true;
        });
    }
    void Walk(const uint8_t* node, uint32_t depth) {
        // Siblings are handled by the loop and children by recursion, so a long sibling chain uses
        // no extra call stack.
        while (ready && NodeFits(node) && budget > 0) {
            --budget;
            if (const uint8_t* list = Follow(node, kEffectSceneNodeElementsField)) Elements(list);
            if (!ready) return;
            // At the depth limit children are left out, but siblings are still visited.
            if (depth < kEffectSceneMaxDepth) Walk(Follow(node, kEffectSceneNodeChildField), depth + 1);
            node = Follow(node, kEffectSceneNodeSiblingField);
        }
    }
};

bool WalkScene(const EffectSceneData& scene, const uint8_t* node, int32_t type, float limit, bool request) {
    // With nothing to walk the answer is true, so a caller does not wait.
    if (scene.data == nullptr || node == nullptr || !IsEffectPlayCmnType(type)) return true;
    // The budget comes from the smallest node size: a buffer of 1160 bytes allows 1160 / 116 + 1 =
    // 11 visits.
    SceneWalk walk{scene, type, limit, request, scene.size / kEffectSceneNodeMinBytes + 1};
    walk.Walk(node, 0);
    return walk.ready;
}

}  // namespace effect_play_factory
}  // namespace

bool HasEffectPlayCreatorSlot(int32_t type) { return effect_play_factory::SlotOf(type) >= 0; }

void SetEffectPlayCreator(int32_t type, EffectPlayCreator creator) {
    const int32_t slot = effect_play_factory::SlotOf(type);
    // Writes the table directly, because going through EffectPlayCreatorFor during registration
    // would re-enter its static initialiser.
    if (slot >= 0) effect_play_factory::g_creators[slot] = creator;
}

EffectPlayCreator& EffectPlayCreatorFor(int32_t type) {
    static EffectPlayCreator none = nullptr;
    // The kinds put their creators in the table before anyone reads or replaces a slot.
    static const bool registered = (RegisterEffectPlayKinds(), true);
    (void)registered;
    const int32_t slot = effect_play_factory::SlotOf(type);
    if (slot < 0) {
        // The caller gets a writable reference, so this clears whatever was stored through it
        // earlier.
        none = nullptr;
        return none;
    }
    return effect_play_factory::g_creators[slot];
}

CEffectPlayBase* CreateEffectPlayByType(int32_t type, const uint8_t* block, uint32_t blockSize, const uint8_t* record) {
    // Checked before the push, so this return needs no matching pop.
    if (!HasEffectPlayCreatorSlot(type) || block == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    CEffectPlayBase* player = nullptr;
    if (EffectPlayCreator creator = EffectPlayCreatorFor(type); creator != nullptr) {
        player = creator(block, record);
    } else if (IsEffectPlayCmnType(type)) {
        player = new (std::nothrow) CEffectPlayCmn();
    }
    if (player != nullptr) {
        player->m_typeId = type;  // the kinds read it while they take their block
        if (player->Setup(block, blockSize)) {
            // Set once more in case Setup changed it.
            player->m_typeId = type;
        } else {
            delete player;  // a block whose sizes do not fit makes no player
            player = nullptr;
        }
    }
    vqd::heap_pop_category();
    return player;
}

CEffectPlayBase* CreateEffectPlay(const uint8_t* record) {
    if (record == nullptr) return nullptr;
    const EffectElementHead h = ReadEffectElementHead(record);
    return CreateEffectPlayByType(h.type, record + kEffectElementHeadBytes, h.size, record);
}

bool IsEffectPlayReady(const uint8_t* record) {
    if (record == nullptr) return true;
    const EffectElementHead h = ReadEffectElementHead(record);
    // The particle id fills block bytes 20 to 23, so a shorter block cannot be asked about and
    // counts as ready.
    if (h.type != kEffectPlayParticle || h.size < 24) return true;
    const CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return true;
    uint32_t id = 0;
    std::memcpy(&id, record + kEffectElementHeadBytes + 20, sizeof id);
    return !particles->IsSourceLoading(id);
}

void DestroyEffectPlay(CEffectPlayBase* player) {
    if (player == nullptr) return;
    // The base destructor does not call Stop, so deleting alone would skip that release.
    player->Stop();
    delete player;
}

void RequestElementResources(const EffectSceneData& scene, const uint8_t* node, int32_t type, float limit) {
    // The result can be dropped, since a requesting walk does not clear ready.
    effect_play_factory::WalkScene(scene, node, type, limit, true);
}

bool AreElementResourcesReady(const EffectSceneData& scene, const uint8_t* node, int32_t type, float limit) {
    return effect_play_factory::WalkScene(scene, node, type, limit, false);
}
