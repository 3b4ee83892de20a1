// Car kinds and the loaders of the "Car", "ExCar", "CarLight" and "CarDriver" records: the kinds a stage
// declares, how the 15 cars are shared out over them, the posed nodes of a kind's mesh and the driver's
// texture variants.
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/name_key.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "src/wanderer/random15.h"

namespace {
namespace stage_parts_car_kind {

// Builds the traffic's cast in two phases. While the stage loads, each record loader looks up its
// mesh and stores it in g_StreetTraffic or, for car records, as a kind of the one car part, which
// the first such record creates. Later AssignKinds deals the collected kinds out to the pool, and
// AssignKind gives each car its size, speed limit and pose buffer. From then on cars of one kind
// share its mesh, so ComputePose writes into common nodes and RestoreNodes puts them back.
// ResetStreetTrafficMeshes undoes the driver and car-light part.
constexpr int32_t kStageActionId = 7;
constexpr const char* kPosedNodeNames[kStreetCarPosedNodes] = {"front_l", "front_r", "back_l", "back_r", "body"};
constexpr const char* kDriverSeatNode = "driver_pos";
constexpr const char* kDriverTextureSlot = "c_cm_driver_di";
constexpr const char* kDriverVariantTextures[3] = {"c_cm_driver_di_01_always", "c_cm_driver_di_02_always",
                                                   "c_cm_driver_di_03_always"};
// The story flags whose state makes the kind with id 6 weigh more ("SUB047_完了" clear, "SUB057_完了" set),
// in the game's double-byte code page.
constexpr const char* kSubstoryDoneA = "SUB047_\x8a\xae\x97\xb9";
constexpr const char* kSubstoryDoneB = "SUB057_\x8a\xae\x97\xb9";
constexpr int32_t kHeavyKindId = 6;
constexpr uint32_t kTextureRegistry = 1;

// Returns a pointer into the model's own node array, so it is valid only as long as the model. An
// unknown name gives null, which callers treat as a node to leave out.
vqd::cgs_model_node* FindNode(vqd::cgs_model* model, const char* name) {
    if (model == nullptr || model->nodes == nullptr) return nullptr;
    vqd::gs_name_key key;
    MakeNameKey(key.bytes, name);
    uint32_t index = 0, subtree = 0;
    if (vqd::cgs_model_find_node(model, &index, &subtree, key) < 0 || index >= model->node_count) return nullptr;
    return &model->nodes[index];
}

// The rotation about x by a 16-bit angle.
void RotationX(float q[4], int32_t angle) {
    // A quaternion holds the sine and cosine of half the angle. A quarter turn, 0x4000, gives a
    // half of 0x2000 and thus about (0.707, 0, 0, 0.707).
    const int32_t half = angle / 2;
    q[0] = vqd::angle16_sin(half);
    q[1] = q[2] = 0.0f;
    q[3] = vqd::angle16_cos(half);
}

// The weight is read only while the cars are dealt out, so substoryWeight has to be set before
// AssignKinds runs.
int32_t KindWeight(const CarKind& kind) {
    if (kind.id != kHeavyKindId) return 1;
    return g_StreetTraffic.substoryWeight != 0 ? 12 : 4;
}

// An unknown flag name gives 0 whatever state was expected, so a test for a clear flag fails too.
int32_t TestNamedGroup(const char* name, int32_t expected) {
    int32_t group = -1, bit = -1;
    if (!CScenarioState::FindGroupByName(name, &group, &bit)) return 0;
    return CScenarioState::TestFlag(group, bit, expected);
}

}  // namespace stage_parts_car_kind
}  // namespace

namespace pop_sck = stage_parts_car_kind;

// ---- kinds

void CarKind::Setup(IStagePartMesh* m, IStagePartMesh* lod, int32_t kindId, const uint8_t* /*typeKey*/,
                    IStagePartMesh* extra) {
    mesh = m;
    // Reads the global flag that LoadExCarRecord raises around the load, so Setup has to run
    // inside that call for the kind to count as an ExCar kind.
    quota = g_StreetTraffic.exCarFlag != 0 ? 1 : 0;
    extraMesh = extra;
    vqd::cgs_model* model = m != nullptr ? m->Model() : nullptr;
    // A node the mesh lacks is simply not posed.
    for (int32_t i = 0; i < kStreetCarPosedNodes; ++i) posedNodes[i] = pop_sck::FindNode(model, pop_sck::kPosedNodeNames[i]);
    // Without a seat node the position stays zero and the driver is placed at the car's origin.
    std::memset(driverPosition, 0, sizeof driverPosition);
    if (const vqd::cgs_model_node* seat = pop_sck::FindNode(model, pop_sck::kDriverSeatNode)) {
        // The seat's translation and every ancestor's, up to the root (bounded by the node count).
        uint32_t node = uint32_t(seat - model->nodes);
        // Only translations are summed; rotations of the ancestors play no part. A seat at (0.4,
        // 0.2, 0) under a body at (0, 0.6, 0) and a root at zero gives (0.4, 0.8, 0). The walk
        // ends when the parent index is outside the node array, and the step limit stops it should
        // the parents form a loop.
        for (uint32_t steps = 0; node < model->node_count && steps < model->node_count; ++steps) {
            for (int c = 0; c < 3; ++c) driverPosition[c] += model->nodes[node].vectors[0][c];
            node = model->nodes[node].parent;
        }
    }
    id = kindId;
    speedFactor = 0.5f;
    lodMesh = lod;
    // The rest rotations must be saved before the first ComputePose, which overwrites them in the
    // mesh's nodes.
    for (int32_t i = 0; i < kStreetCarPosedNodes; ++i)
        if (posedNodes[i] != nullptr) std::memcpy(savedRotations[i], posedNodes[i]->vectors[1], sizeof savedRotations[i]);
}

// Zero means that there is nothing to pose: AssignKind then allocates no buffer and the body is
// drawn at the car's plain placement.
uint32_t CarKind::NodeCount() const {
    const vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    return model != nullptr && model->nodes != nullptr ? model->node_count : 0;
}

// The buffer needs room for NodeCount() matrices. The angles are written into the shared mesh, so
// they stay there for its next user until RestoreNodes is called.
void CarKind::ComputePose(vqd::cmm_matrix_stack* stack, float (*pose)[16], int32_t bodyPitch, int32_t wheelSpin) {
    vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    if (model == nullptr || pose == nullptr || stack == nullptr) return;
    // The first four entries are the wheels, which all take the same spin; the fifth is the body.
    // The order of kPosedNodeNames must keep to this.
    for (int32_t i = 0; i < 4; ++i)
        if (posedNodes[i] != nullptr) pop_sck::RotationX(posedNodes[i]->vectors[1], wheelSpin);
    if (posedNodes[4] != nullptr) pop_sck::RotationX(posedNodes[4]->vectors[1], bodyPitch);
    // The walk fills the buffer from the node rotations just written, and the second call then
    // turns it into the final matrices in place, so the two cannot be swapped.
    vqd::cgs_model_walk_nodes(model, stack, pose);
    vqd::gs_model_calc_node_matrices(model, pose, pose);
}

void CarKind::RestoreNodes() {
    for (int32_t i = 0; i < kStreetCarPosedNodes; ++i)
        if (posedNodes[i] != nullptr) std::memcpy(posedNodes[i]->vectors[1], savedRotations[i], sizeof savedRotations[i]);
}

// Puts the car back into the free state with the data of its kind. Position, lane and speed in
// traffic come later, when it is spawned.
void CStagePartsCarInstance::AssignKind(CarKind* k) {
    kind = k;
    std::memset(position, 0, sizeof position);
    active = visible = shadowVisible = 0;
    lightCount = 0;
    speed = 0.25f;
    heading = targetHeading = 0;
    std::memset(boxCentre, 0, sizeof boxCentre);
    std::memset(halfExtents, 0, sizeof halfExtents);
    // Without a mesh the extents stay zero, and so do the half width and half length taken from
    // them.
    if (k != nullptr && k->mesh != nullptr) k->mesh->GetBoundingBox(boxCentre, halfExtents);
    halfWidth = halfExtents[0];
    halfLength = halfExtents[2];
    ahead = behind = nullptr;
    constexpr float kInvRand = 1.0f / 32767.0f;
    const float factor = k != nullptr ? k->speedFactor : 0.5f;
    // With the factor of 0.5 that Setup gives every kind, the random part of 0 to 1 leads to a
    // limit between 1.6 * 0.125 = 0.2 and 2.6 * 0.125 = 0.325, so cars do not all drive alike.
    maxSpeed = (float(Random15()) * kInvRand + 1.6f) * 0.5f * factor * 0.5f;
    // Allocated once per car and freed by its destructor. One node takes a 4x4 float matrix of 64
    // bytes, so 12 nodes need 768 bytes. If the allocation fails, poseNodes is 0 and the body is
    // drawn unposed.
    if (pose == nullptr && k != nullptr) {
        const uint32_t nodes = k->NodeCount();
        if (nodes != 0) {
            pose = static_cast<float(*)[16]>(
                vqd::heap_alloc_aligned_tagged(size_t(nodes) * 64, 64, "src/stage_parts_car", 2105));
            poseNodes = pose != nullptr ? nodes : 0;
        }
    }
    // Each car gets its own gap of 2 to 3 units.
    gap = float(Random15()) * kInvRand + 2.0f;
    headlightFade = 0.0f;
}

// ---- the car part's kinds

void CStagePartsCar::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    started = 0;
    if (IStagePartMesh* mesh = FindStagePartMesh(id)) AddKind(mesh, id, record);
}

int32_t CStagePartsCar::AddKind(IStagePartMesh* mesh, int32_t id, const StagePartRecord* record) {
    if (mesh == nullptr) return -1;
    // A mesh is registered once: a second record for it returns the existing index and changes
    // neither its quota nor the ExCar count.
    for (int32_t i = 0; i < kindCount; ++i)
        if (kinds[i].mesh == mesh) return i;
    if (kindCount >= kStreetCarKindCapacity) {
        ++refusedKinds;
        return -1;
    }
    IStagePartMesh* lod = nullptr;
    // The record's first parameter, if it has one, is the id of the far mesh.
    if (record != nullptr && GetPartParamCount(record) != 0)
        lod = FindStagePartMesh(uint16_t(GetPartParamWord(record, 0)));
    // The extra mesh is found by convention, at the car's id plus 100: car 12 looks for mesh 112.
    IStagePartMesh* extra = FindStagePartMesh(uint16_t(id + 100));
    const StagePartTypeBlock* type = record != nullptr ? GetPartTypeBlock(record) : nullptr;
    const int32_t index = kindCount;
    kinds[index].Setup(mesh, lod, id, type != nullptr ? type->key : nullptr, extra);
    ++kindCount;
    if (g_StreetTraffic.exCarFlag != 0) ++exCarKindCount;
    return index;
}

// The weights do not steer the draw; they only cap how many cars a kind may take. Each car starts
// at a random kind and moves on to the next until one has room. carGeometry must exist by now.
void CStagePartsCar::AssignKinds() {
    const int32_t n = kindCount;
    const int32_t e = exCarKindCount;
    int32_t total = 0;
    for (int32_t k = 0; k < n; ++k) total += pop_sck::KindWeight(kinds[k]);
    // Without a kind, or with ExCar kinds of weight 1 only, there is nothing to share out: no traffic.
    if (n == 0 || total - e <= 0) return;
    // Take three kinds: one of weight 1, one with id 6 at weight 4, and one ExCar kind of weight
    // 1. Then total is 6, e is 1 and q is 14 / 5 + 1 = 3.
    const int32_t q = (kStreetCarCount - e) / (total - e) + 1;
    // An ExCar kind starts with its count at q instead of 0, which uses up nearly all its room. In
    // the example it starts at 3, takes one car and is full at 4, while the other two can take 4
    // and 13; together that is 18 places for 15 cars.
    for (int32_t k = 0; k < n; ++k)
        if (kinds[k].quota != 0) kinds[k].quota = q;
    for (CStagePartsCarInstance& car : carGeometry->instances) {
        int32_t d = Random15() % n;
        int32_t tries = 0;
        while (kinds[d].quota > q * pop_sck::KindWeight(kinds[d]) && tries < n) {
            d = (d + 1) % n;
            ++tries;
        }
        if (tries == n) break;  // every kind full (cannot happen with the quota above; kept as a bound)
        ++kinds[d].quota;
        car.AssignKind(&kinds[d]);
        if (kinds[d].mesh != nullptr && (kinds[d].mesh->AttributeWord() & kStageAttrTranslucent) != 0) {
            // Each such car gets a sort geometry of its own, and the car keeps a pointer to it so
            // that ClipSetup can write its depth.
            auto* sort = new CStagePartsCarSortGeometry(&car);
            AttachStagePartGeometry(this, sort);
            car.sortGeometry = sort;
            AttachStagePartRender<CStagePartsRenderSort>(this);
            if ((kinds[d].mesh->AttributeWord() & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
        }
    }
}

// ---- the loaders

void LoadCarRecord(StagePartRecord* record, CFileStagePgl* layout) {
    if (record == nullptr) return;
    StreetTrafficState& t = g_StreetTraffic;
    if (t.carPart != nullptr) {
        // Once the part has started, further car records are ignored, so kinds can only be added
        // before that.
        if (t.carPart->started != 0) return;
        if (IStagePartMesh* mesh = FindStagePartMesh(record->id)) t.carPart->AddKind(mesh, record->id, record);
        return;
    }
    CStageParts* part = CreateStagePart(kStagePartCar);
    if (part == nullptr) return;
    part->SetLayout(layout);  // whatever it is, it goes with its layout
    auto* car = dynamic_cast<CStagePartsCar*>(part);
    if (car == nullptr) return;
    car->SetupFromRecord(record->id, record);
    if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(car);
    t.carPart = car;
    t.battleFlag = 0;
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(pop_sck::kStageActionId));
    // Only a stage whose timeOfDay is 1 turns the effects off; with no stage action they are
    // allowed.
    t.effectsAllowed = stage != nullptr && stage->timeOfDay == 1 ? 0 : 1;
    // Evaluated once, when the part is created. Both conditions must hold for the weight of 12;
    // otherwise it stays at 4.
    t.substoryWeight = pop_sck::TestNamedGroup(pop_sck::kSubstoryDoneA, 0) != 0 && pop_sck::TestNamedGroup(pop_sck::kSubstoryDoneB, 1) != 0
                           ? 1
                           : 0;
}

void LoadExCarRecord(StagePartRecord* record, CFileStagePgl* layout) {
    // The flag is raised and lowered here because LoadCarRecord has several early returns. If it
    // stayed up, the plain car records after it would be counted as ExCar kinds.
    g_StreetTraffic.exCarFlag = 1;
    LoadCarRecord(record, layout);
    g_StreetTraffic.exCarFlag = 0;
}

void LoadCarLightRecord(StagePartRecord* record, CFileStagePgl* /*layout*/) {
    if (record == nullptr) return;
    IStagePartMesh* mesh = FindStagePartMesh(record->id);
    if (mesh == nullptr) return;
    float centre[4] = {}, half[4] = {};
    mesh->GetBoundingBox(centre, half);
    g_StreetTraffic.carLightMesh = mesh;
    // The box holds half extents, so a half depth of 4.5 gives a length of 9. A later record
    // replaces an earlier one.
    g_StreetTraffic.carLightLength = half[2] * 2.0f;
}

void LoadCarDriverRecord(StagePartRecord* record, CFileStagePgl* /*layout*/) {
    StreetTrafficState& t = g_StreetTraffic;
    // The first driver record wins, so the old driver has to be reset before another stage's
    // driver can load.
    if (record == nullptr || t.driverMesh != nullptr) return;
    IStagePartMesh* mesh = FindStagePartMesh(record->id);
    if (mesh == nullptr) return;
    t.driverMesh = mesh;
    const vqd::cgs_model* model = mesh->Model();
    const uint32_t slots = model != nullptr && model->texture_handles != nullptr ? model->texture_count : 0;
    if (slots == 0) return;
    for (uint32_t*& table : t.driverRemap) {
        table = static_cast<uint32_t*>(vqd::heap_alloc_tagged(size_t(slots) * sizeof(uint32_t), "src/stage_parts_car", 183));
        if (table == nullptr) {
            // The reset frees the tables made so far but also forgets the driver, so the mesh is
            // set again: the driver then appears with its own textures.
            ResetStreetTrafficMeshes();
            t.driverMesh = mesh;
            return;
        }
    }
    t.driverSlots = slots;
    vqd::gs_name_key slotKey;
    MakeNameKey(slotKey.bytes, pop_sck::kDriverTextureSlot);
    // If no key matches, this stays 0 and the variants replace the first slot.
    uint32_t match = 0;
    if (model->texture_keys != nullptr)
        for (uint32_t j = 0; j < slots; ++j)
            if (std::memcmp(model->texture_keys[j].bytes, slotKey.bytes, sizeof slotKey.bytes) == 0) {
                match = j;
                break;
            }
    for (uint32_t i = 0; i < 3; ++i) {
        // Each table starts as a full copy, so a variant whose texture is not found looks like the
        // unchanged driver.
        for (uint32_t j = 0; j < slots; ++j) t.driverRemap[i][j] = model->texture_handles[j];
        vqd::gs_name_key key;
        MakeNameKey(key.bytes, pop_sck::kDriverVariantTextures[i]);
        const int32_t texture = vqd::gs_find_resource_by_key(key.bytes, pop_sck::kTextureRegistry);
        if (texture < 0) continue;
        // Texture tables hold handles (id + 1); the table keeps the texture alive while it is in use.
        t.driverRemap[i][match] = uint32_t(texture) + 1;
        vqd::gs_texture_add_ref(texture);
        // Remembered as the plain id, without the 1 added for the table, because the release takes
        // the id: texture 41 is stored as 42 in the table and as 41 here.
        t.driverTextures[i] = texture;
    }
}

// Can be run again without harm, since every pointer is nulled and every texture id set to -1 once
// released. It leaves the car part and its kinds alone.
void ResetStreetTrafficMeshes() {
    StreetTrafficState& t = g_StreetTraffic;
    for (uint32_t*& table : t.driverRemap) {
        if (table != nullptr) vqd::heap_free(table);
        table = nullptr;
    }
    for (int32_t& texture : t.driverTextures) {
        if (texture >= 0) vqd::gs_release_texture(texture);
        texture = -1;
    }
    t.driverSlots = 0;
    t.driverMesh = nullptr;
    t.carLightMesh = nullptr;
    t.carLightLength = 0.0f;
}
