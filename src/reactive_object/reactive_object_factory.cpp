// The reactive-object factory: the class of a kind chosen from its row, the object allocated under the
// physics heap category, named by its class and registered.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_math.h"
#include "src/reactive_object/fragment_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/functional_objects.h"
#include "src/action/act_arms_dispose.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/kind_key.h"

namespace {
namespace robj_factory {

using Make = reactive_object* (*)(const EntityVec4&, const float*, const uint8_t*, const ArmsParameter*, int32_t,
                                  int32_t, int32_t, int32_t, const char** name);

// Builds one class behind the common Make signature, so that ChooseClass can hand back a plain
// function pointer. The name is set before the allocation, and the result is null when memory runs
// out, because the nothrow form of new then skips the constructor.
template <typename T>
reactive_object* MakeOf(const EntityVec4& position, const float* rotation, const uint8_t* key, const ArmsParameter* row,
                        int32_t kind, int32_t mode, int32_t loadUser, int32_t spawnArg, const char** name) {
    *name = T::kEntityName;
    return new (std::nothrow) T(position, rotation, key, row, kind, mode, loadUser, spawnArg);
}

reactive_object* MakePlain(const EntityVec4& position, const float* rotation, const uint8_t* key,
                           const ArmsParameter* row, int32_t kind, int32_t mode, int32_t loadUser, int32_t spawnArg,
                           const char** name) {
    *name = "reactive_object";
    return new (std::nothrow) reactive_object(position, rotation, key, row, kind, mode, loadUser, spawnArg);
}

// The classes chosen by the class column alone, whatever the fragment flag says.
struct ByClass {
    int32_t objectClass;
    Make make;
};
// Several class values may share one maker: 3 and 5 both give spray_baloon_object. A class listed
// here never reaches the later tests in ChooseClass.
constexpr ByClass kByClass[] = {
    {3, &MakeOf<spray_baloon_object>}, {5, &MakeOf<spray_baloon_object>}, {6, &MakeOf<bag_object>},
    {7, &MakeOf<spray_liquid_object>}, {10, &MakeOf<motion_object>},       {11, &MakeOf<chainsaw_object>},
};

constexpr uint8_t kWeaponBomb = 19;
constexpr uint8_t kWeaponExtinguisher = 16;
constexpr uint8_t kWeaponRope = 12;
constexpr uint32_t kFlagItemObject = 0x1000;
constexpr int32_t kAutoPickupClass = 9;
constexpr float kStorySpot[3] = {-17.62f, 0.0f, -73.3f};
constexpr float kStorySpotRadius = 5.0f;

// The order of the tests is the rule, since a row can satisfy several of them. A row of class 6
// becomes a bag_object even with the fragment flag set, and a row of weapon class 19 that also
// carries flag 0x1000 becomes a bomb_object, because the bomb test comes before the item test.
// Whatever matches nothing is a plain reactive_object.
Make ChooseClass(const ArmsParameter& row, bool fragment) {
    for (const ByClass& c : kByClass)
        if (row.object_class == c.objectClass) return c.make;
    if (fragment) return &MakeOf<fragment_object>;
    if (row.weapon_class == kWeaponBomb || row.object_class == 8) return &MakeOf<bomb_object>;
    if ((row.flags_a & kFlagItemObject) != 0 || row.object_class == 9) return &MakeOf<autopickup_object>;
    if (row.weapon_class == kWeaponExtinguisher && row.variant == 1) return &MakeOf<fire_extinguisher_object>;
    if (row.weapon_class == kWeaponRope) return &MakeOf<rope_object>;
    return &MakePlain;
}

}  // namespace robj_factory
}  // namespace

// Runs as the base part of every class made above. Row, key and rotation may each be null, and the
// steps that need them are then skipped.
reactive_object::reactive_object(const EntityVec4& position, const float rot[4], const uint8_t key[16],
                                 const ArmsParameter* row, int32_t kindIndex, int32_t requestMode, int32_t loadUser,
                                 int32_t spawnArg)
    : param(row), kind(kindIndex), request_mode(requestMode), load_user(loadUser), spawn_arg(spawnArg) {
    m_position = position;
    prev_position = position;
    if (rot != nullptr) {
        // The copy length comes from the member, so rot must point to at least that many bytes.
        // The previous rotation starts equal to the current one, as the previous position does, so
        // the first frame shows no movement.
        std::memcpy(rotation, rot, sizeof rotation);
        std::memcpy(prev_rotation, rot, sizeof prev_rotation);
    }
    if (key != nullptr) std::memcpy(params.key, key, 16);
    if (row != nullptr) {
        params.category = row->object_class;
        params.flags = row->flags_a;
        params.flags2 = row->flags_b;
        params.durability = row->durability;
        params.throwSpeed = row->throw_speed;
        params.breakPoints = row->points;
        params.kind = row->weapon_class;
        // -1 is a marker and passes through unscaled; other values are kept in tenths, so a row
        // durability of 25 becomes 250 here while params.durability stays 25.
        durability = row->durability == -1 ? -1 : row->durability * 10;
        uses = row->charges;
        lifetime = float(row->life_frames);
        RollVariant();
    }
    // Weapons are the kinds whose name begins "WE".
    if (key != nullptr && key[7] == 'W' && key[6] == 'E') state |= kObjWeapon;  // keys are byte-reversed halves
    static const uint8_t kNoKey[16] = {};
    // A null key matches no setting, which lets the callers below skip their own null test.
    const auto isKind = [key](const uint8_t setting[16]) {
        return key != nullptr && std::memcmp(setting, kNoKey, 16) != 0 && std::memcmp(key, setting, 16) == 0;
    };
    if (isKind(g_LightSet0WeaponKindKey)) state |= kObjLightSet0;
    // A stretch of the story pins two prop kinds in place, the first one only away from one spot.
    if (IsMissionFlagBit30() != 0 && CScenarioState::TestNamedFlag(915, 1) && CScenarioState::TestNamedFlag(916, 0)) {
        if (isKind(g_StoryPinnedPropKindKey)) state |= kObjPinned;
        if (isKind(g_StoryPinnedAwayPropKindKey)) {
            const float d[3] = {position.x - robj_factory::kStorySpot[0], position.y - robj_factory::kStorySpot[1],
                                position.z - robj_factory::kStorySpot[2]};
            // The comparison is strict: a prop 6 units from the spot is pinned, one 3 units away
            // is left free.
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > robj_factory::kStorySpotRadius) state |= kObjPinned;
        }
    }
    // No body until it is woken, and no impact effects until its first real contact.
    state |= kObjDormant;
    state2 |= kObj2Quiet;
    if (row != nullptr && (row->flags_a & robj_factory::kFlagItemObject) != 0 && key != nullptr) {
        // Sixteen characters of the key and a terminator.
        char name[17];
        ReadNameKey16(key, name);
        // The row's flag alone is not enough: the key's name must also be found among the items.
        if (FindItemByName28(name) != kItemIdNone) state2 |= kObj2ItemObject;
    }
    CActArmsDispose* arms = GetArmsDispose();
    // Objects whose row has the item flag stay off the mode-two list; a missing row counts as not
    // having it.
    if (requestMode == 2 && arms != nullptr && (row == nullptr || (row->flags_a & robj_factory::kFlagItemObject) == 0)) {
        state2 |= kObj2ModeTwoListed;
        arms->AddModeTwoObject(this);
    }
    if (row != nullptr && row->object_class == robj_factory::kAutoPickupClass) {
        state |= kObjWantsUpdates;
        // The listed bit is tested first so that an object already on the list is not entered a
        // second time.
        if (!(state & kObjListed) && arms != nullptr) arms->Enlist(this);
    }
}

// The whole object is one striking point, so the index is ignored. The w component carries the
// radius, which SweepPartAgainst reads as the thickness of its sweep.
EntityVec4 spray_baloon_object::GetPointPosition(int32_t) {
    EntityVec4 p;
    GetPosition(&p);
    p.w = bounds.w;
    return p;
}

EntityVec4 spray_baloon_object::GetPreviousPointPosition(int32_t) {
    EntityVec4 p = prev_position;
    p.w = bounds.w;
    return p;
}

fire_extinguisher_object::fire_extinguisher_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    hose.drag = 1.0f;
    hose.slack_gains[0] = 800.0f;
    hose.slack_gains[1] = 80.0f;
}

EntityVec4 fire_extinguisher_object::GetMuzzlePosition() { return {nozzle[3][0], nozzle[3][1], nozzle[3][2], nozzle[3][3]}; }

// The quaternion is scaled to unit length. A zero length would divide by zero, so the identity
// rotation is returned instead.
EntityVec4 fire_extinguisher_object::GetMuzzleRotation() {
    const Vec4f q = QuatFromMatrix(nozzle);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length <= 0.0f) return {0, 0, 0, 1};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Null passes straight through, so a failed creation can be handed in without a test.
Entity* RegisterNamedEntity(Entity* entity, const char* name) {
    if (entity == nullptr) return nullptr;
    return entity->SetNameAndRegister(name);
}

// Returns null when the layer is not ready, the key has no kind, the kind has no row or memory
// runs out. An installed g_ReactiveObjectFactory takes over the whole job before any of these
// checks.
reactive_object* CreateReactiveObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                      int32_t mode, int32_t loadUser, int32_t spawnArg, int32_t fragment,
                                      uint32_t id) {
    if (g_ReactiveObjectFactory != nullptr)
        return g_ReactiveObjectFactory(key, position, rotation, mode, loadUser, spawnArg, fragment);
    if (!IsReactiveObjectLayerReady()) return nullptr;
    const int32_t kind = GetReactiveObjectKindIndex(key);
    if (kind < 0) return nullptr;
    const ArmsParameter* row = GetReactiveObjectRow(kind);
    if (row == nullptr) return nullptr;
    // The checks that can fail early stand above this push; from here on, both ways out must pop
    // the category again.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    const robj_factory::Make make = robj_factory::ChooseClass(*row, fragment != 0);
    ++g_EntityChangeCounter;
    RaiseEntityLifecycleCounter();
    const char* name = nullptr;
    reactive_object* object = make(position, rotation, key, row, kind, mode, loadUser, spawnArg, &name);
    if (object == nullptr) {
        // No constructor ran to take the count back.
        LowerEntityLifecycleCounter();
        vqd::heap_pop_category();
        return nullptr;
    }
    // The set-up that registration runs (render record, palettes, body, effects) allocates in the same
    // category as the object itself, and names the object's id as the owner of its body.
    if (id != kEntityNoId) object->SetObjectId(id);
    RegisterNamedEntity(object, name);
    vqd::heap_pop_category();
    return object;
}
