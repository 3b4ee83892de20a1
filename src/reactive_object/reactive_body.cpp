// A reactive object's node palettes, actor slots and attachment node map, and its physics body.
#include "src/reactive_object/reactive_body.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/name_key.h"
#include "src/mesh.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/vosk_physics/actor_shape.h"

namespace {
namespace robj_body {

// Builds what a reactive object needs to be posed and to collide: one heap block holding two
// matrix palettes, the actor slots and a map from collision record to model node, then the main
// actor in slot 0. Records in a kind's rigid-body and collision images refer to model nodes by an
// index into a name table, so the helpers bound each image, read the name and look it up in the
// model. The palettes must be created before the body, because body creation returns at once
// without the actor slots. Each offset taken from an image is checked against its byte count
// before use.
constexpr const char* kBodySource = "src/reactive_object/reactive_body";
constexpr uint32_t kNameBytes = 32;
constexpr uint32_t kSettleGroup = 9;
constexpr uint32_t kSettleDroppedMask = 0x13;
constexpr uint8_t kWeaponKeepsFlightGroup = 6;
// These are byte offsets. The table and count fields are measured from the start of the image, the
// record name fields from the start of their own record.
constexpr uint32_t kRbbNameTableField = 28;
constexpr uint32_t kWcsNameTableField = 24;
constexpr uint32_t kRecordNameField = 24;
constexpr uint32_t kWcsRecordNameField = 8;
constexpr uint32_t kCountField = 16;
constexpr int32_t kClassNoBody = 10;
constexpr int32_t kClassBodyOff = 9;
constexpr uint32_t kStateHeld = 1u << 1;
constexpr uint32_t kStateFlying = 1u << 4;
constexpr uint32_t kStateRestricted = 1u << 7;
constexpr uint32_t kStateNoSpin = 1u << 11;
constexpr uint32_t kStateDormant = 1u << 28;
// These bits belong to state2, not state: bit 1 means held in state but settle pending in state2.
constexpr uint32_t kState2SettlePending = 1u << 1;
constexpr uint32_t kState2Settled = 1u << 3;
constexpr uint32_t kState2ItemObject = 1u << 5;
constexpr uint32_t kState2SettleGroup = 1u << 8;

// Bytes for n palettes entries, actor slots and map entries, each part 16-byte aligned.
size_t Align16(size_t n) { return (n + 15) & ~size_t(15); }

// The header word at `field` holds the table's offset from the image start. Zero means the image
// has no table, and an offset at or past the end gives null as well.
const uint8_t* NameTable(const uint8_t* image, uint64_t bytes, uint32_t field) {
    if (image == nullptr || bytes < robj_data::kImageHeaderBytes) return nullptr;
    const uint32_t offset = robj_data::Load32(image + field);
    if (offset == 0 || offset >= bytes) return nullptr;
    return image + offset;
}

}  // namespace robj_body
}  // namespace

// An entry must lie wholly inside the table. With 70 bytes, entry 1 ends at 64 and is accepted,
// while entry 2 would end at 96 and gives null.
const char* BodyNameTable::Name(int32_t i) const {
    if (first == nullptr || i < 0) return nullptr;
    const uint64_t at = uint64_t(i) * robj_body::kNameBytes;
    if (at + robj_body::kNameBytes > uint64_t(end - first)) return nullptr;
    const auto* name = reinterpret_cast<const char*>(first + at);
    // A name that fills its 32 bytes without a terminator is refused rather than read past.
    return std::memchr(name, 0, robj_body::kNameBytes) != nullptr ? name : nullptr;
}

// An image shorter than its header gives an empty result. One without a usable name table is still
// returned, with only `names` left empty, so its records can be walked but not matched to nodes.
KindImage MakeKindImage(const uint8_t* image, uint64_t bytes, bool rigid) {
    KindImage out;
    if (image == nullptr || bytes < robj_data::kImageHeaderBytes) return out;
    out.image = image;
    out.bytes = bytes;
    const uint8_t* names = robj_body::NameTable(image, bytes, rigid ? robj_body::kRbbNameTableField : robj_body::kWcsNameTableField);
    if (names != nullptr) {
        out.names.first = names;
        out.names.end = image + bytes;
    }
    return out;
}

// The size comes from the parameter file when the image lies inside it, which marks it as an
// inline block. Otherwise it comes from the kind's own loader, and only if that loader holds this
// very image; failing that the size stays 0 and the result is empty.
KindImage GetKindImage(int32_t kind, bool rigid) {
    FileArmsParameter* file = GetArmsParameterFile();
    const uint8_t* image = rigid ? GetReactiveObjectRigidBody(kind) : GetReactiveObjectCollision(kind);
    if (file == nullptr || image == nullptr) return {};
    uint64_t bytes = file->BytesFrom(image);
    const bool inlineBlock = bytes != 0;
    if (bytes == 0) {
        if (rigid) {
            const FileRigidBodyData* loader = file->GetKindRigidBodyLoader(kind);
            bytes = loader != nullptr && loader->Image() == image ? loader->imageBytes : 0;
        } else {
            const FileWeaponCollision* loader = file->GetKindCollisionLoader(kind);
            bytes = loader != nullptr && loader->Image() == image ? loader->imageBytes : 0;
        }
    }
    KindImage out = MakeKindImage(image, bytes, rigid);
    out.inlineBlock = inlineBlock && out.image != nullptr;
    return out;
}

// A count that could not fit is treated as no records. For an 80-byte image a count of 10 passes
// and 11 gives 0. The header is not deducted, so this is only an upper bound and the walk over the
// records may find fewer.
uint32_t CollisionRecordCount(const KindImage& wcs) {
    if (wcs.image == nullptr) return 0;
    const uint32_t records = robj_data::Load32(wcs.image + robj_body::kCountField);
    // No record is smaller than 8 bytes.
    return uint64_t(records) * 8 <= wcs.bytes ? records : 0;
}

// Returns how many records were walked, which can be less than `count`; entries of `out` past that
// number are left untouched, so the caller fills them beforehand.
uint32_t CollisionRecordNameIndices(const KindImage& wcs, uint32_t count, int32_t* out) {
    if (wcs.image == nullptr) return 0;
    // Variable records carry their length in their first word. Inline blocks are read that way
    // whatever their version word says.
    const bool variable = wcs.inlineBlock || robj_data::Load32(wcs.image + 8) >= robj_data::kWcsVariableVersion;
    uint64_t at = robj_data::kImageHeaderBytes;
    uint32_t i = 0;
    for (; i < count; ++i) {
        if (at + 8 > wcs.bytes) break;
        const uint8_t* record = wcs.image + at;
        const uint32_t length = variable ? robj_data::Load32(record) : robj_data::kWcsFixedRecordBytes;
        // A length of 0 would keep the walk on the same record, and a length past the end would
        // read outside the image, so either one ends it.
        if (length < 8 || at + length > wcs.bytes) break;
        const uint32_t nameAt = variable ? robj_body::kWcsRecordNameField : 16;
        // A record too short for the name field still counts as walked, with -1 for its name. A
        // variable record of 8 bytes is such a case, since its name would need 12.
        out[i] = nameAt + 4 <= length ? int32_t(robj_data::Load32(record + nameAt)) : -1;
        at += length;
    }
    return i;
}

// The name table's answer is checked against the node count, so any result other than -1 can index
// the model's nodes directly.
int32_t FindModelNodeByName(const vqd::cgs_model* model, const char* name) {
    if (model == nullptr || name == nullptr) return -1;
    vqd::gs_name_key key;
    MakeNameKey(key.bytes, name);
    const int32_t found = vqd::cgs_name_table_find(model->node_names, key);
    return found >= 0 && uint32_t(found) < model->node_count ? found : -1;
}

// A compound record has an extra head before its name field, which shifts the offset. A plain
// record needs at least 28 bytes to yield a name, the index being the four bytes at 24.
int32_t ShapeRecordNameIndex(const uint8_t* record, uint64_t available) {
    if (record == nullptr || available < 8) return -1;
    uint64_t at = robj_body::kRecordNameField;
    if (robj_data::Load32(record + 4) == robj_data::kShapeCompound) at += robj_data::kCompoundHeadBytes;
    if (at + 4 > available) return -1;
    return int32_t(robj_data::Load32(record + at));
}

ops::ActorShape* CreateActorFromRecord(ct::vec4* centre, ct::vec4* size, ct::vec4* rotation, int32_t* node,
                                       const BodyNameTable& names, const uint8_t* record, uint64_t available,
                                       const vqd::cgs_model* model) {
    *node = -1;
    const vqd::cgs_model_node* modelNode = nullptr;
    if (record != nullptr) {
        const int32_t found = FindModelNodeByName(model, names.Name(ShapeRecordNameIndex(record, available)));
        if (found >= 0) {
            *node = found;
            modelNode = &model->nodes[found];
        }
    }
    // A sphere of radius 0.5 at the model's first bounds vector, or at the origin without a model.
    ct::sphere fallback{ct::vec4{0, 0, 0, 0.5f}};
    if (model != nullptr)
        fallback.centre = ct::vec4{model->bounds[0][0], model->bounds[0][1], model->bounds[0][2], model->bounds[0][3]};
    ct::vec4 local{};
    // The size is clamped because a plain cast would wrap: 0x100000010 bytes would become 0x10.
    const uint32_t bound = available > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(available);
    ops::ActorShape* actor = record != nullptr
                                 ? ops::CreateActorShape(centre, rotation, &local, record, bound, fallback, modelNode)
                                 : nullptr;
    // Reached both without a record and when the record gave no actor. The outputs are reset to
    // match the sphere, including the node, so a node found earlier by name is not reported for
    // it.
    if (actor == nullptr) {
        const ct::vec4 material{kFallbackSphereMaterial[0], kFallbackSphereMaterial[1], kFallbackSphereMaterial[2], 0};
        actor = ops::CreateActorShapeSphere(0, fallback, material);
        *centre = ct::vec4{fallback.centre.x, fallback.centre.y, fallback.centre.z, 0};
        *rotation = ct::vec4{0, 0, 0, 1};
        *node = -1;
    }
    if (actor != nullptr) *size = actor->GetBoundingSphere();
    return actor;
}

// ---- The palette block.

reactive_object::BodyBlock::~BodyBlock() { Free(); }

// The actors go first because the array that points to them lies in the block being freed. The
// palettes, slots and map are views into that one allocation, so they are only cleared.
void reactive_object::BodyBlock::Free() {
    if (bodies != nullptr)
        for (uint32_t i = 0; i < count; ++i) {
            ops::DestroyActorShape(bodies[i]);
            bodies[i] = nullptr;
        }
    vqd::heap_free(memory);
    memory = nullptr;
    palettes[0] = palettes[1] = nullptr;
    bodies = nullptr;
    attach_nodes = nullptr;
    piece_offsets = nullptr;
    attach_count = 0;
    count = 0;
}

// The render record drops its palette before the block goes, so it is not left pointing into freed
// memory.
void reactive_object::ReleaseBodies() {
    if (geomRigidMesh* g = RenderRecord()) g->SetPalette(nullptr);
    body_block.Free();
}

// Only slot 0 is emptied. The block stays, so a new body can be created without rebuilding the
// palettes.
void reactive_object::DestroyMainActor() {
    if (body_block.bodies != nullptr) {
        ops::DestroyActorShape(body_block.bodies[0]);
        body_block.bodies[0] = nullptr;
    }
}

void reactive_object::CreatePalettes(CMesh* resource) { CreatePalettesFromModel(resource != nullptr ? resource->model : nullptr); }

// The parts lie in the order palette 0, palette 1, actor slots, map. With 3 nodes, 5 records and
// 8-byte pointers they take 192, 192, 32 and 32 bytes, so the map starts at 416 and the block is
// 448 bytes.
void reactive_object::CreatePalettesFromModel(vqd::cgs_model* model) {
    const uint32_t n = model != nullptr ? model->node_count : 0;
    // The attachment map: one entry per weapon-collision record, or a single -1 for a kind without the data
    // or with its own collision set (whose one entry is never indexed by record).
    const KindImage wcs = GetReactiveObjectCollisionSet(kind) == nullptr ? GetKindImage(kind, false) : KindImage{};
    const uint32_t records = CollisionRecordCount(wcs);
    const uint32_t mapCount = records != 0 ? records : 1;

    // This also destroys the existing actors, so the body has to be created again afterwards. If
    // the allocation below fails, the block stays empty.
    body_block.Free();
    const size_t paletteBytes = robj_body::Align16(size_t(n) * 64);
    // A model without nodes still gets one slot, because the main actor lives in slot 0.
    const size_t bodyBytes = robj_body::Align16(size_t(n != 0 ? n : 1) * sizeof(ops::ActorShape*));
    const size_t mapBytes = robj_body::Align16(size_t(mapCount) * sizeof(int32_t));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    void* memory = vqd::heap_alloc_aligned_tagged(2 * paletteBytes + bodyBytes + mapBytes, 16, robj_body::kBodySource, __LINE__);
    vqd::heap_pop_category();
    if (memory == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(memory);
    body_block.memory = memory;
    body_block.palettes[0] = n != 0 ? reinterpret_cast<float(*)[16]>(bytes) : nullptr;
    body_block.palettes[1] = n != 0 ? reinterpret_cast<float(*)[16]>(bytes + paletteBytes) : nullptr;
    body_block.bodies = reinterpret_cast<ops::ActorShape**>(bytes + 2 * paletteBytes);
    body_block.count = n != 0 ? n : 1;
    body_block.attach_nodes = reinterpret_cast<int32_t*>(bytes + 2 * paletteBytes + bodyBytes);
    body_block.attach_count = mapCount;
    for (uint32_t i = 0; i < body_block.count; ++i) body_block.bodies[i] = nullptr;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int p = 0; p < 2; ++p)
        for (uint32_t i = 0; i < n; ++i) std::memcpy(body_block.palettes[p][i], kIdentity, sizeof kIdentity);
    // The walk below may stop early, and the entries it does not reach must read as no node.
    for (uint32_t i = 0; i < mapCount; ++i) body_block.attach_nodes[i] = -1;
    if (records == 0) return;

    // The map is filled in two passes over the same array: first with name indices, then each is
    // replaced by the node of that name.
    const uint32_t walked = CollisionRecordNameIndices(wcs, records, body_block.attach_nodes);
    for (uint32_t i = 0; i < walked; ++i) {
        const int32_t nameIndex = body_block.attach_nodes[i];
        body_block.attach_nodes[i] = nameIndex == -1 ? -1 : FindModelNodeByName(model, GetCollisionRecordName(wcs.names, nameIndex));
    }
}

void reactive_object::CreateBody(CMesh* resource) { CreateBodyFromModel(resource != nullptr ? resource->model : nullptr); }

// Only the first rigid-body record is used. Without one the actor becomes the fallback sphere, so
// a missing image does not leave the object without a body.
void reactive_object::CreateBodyFromModel(vqd::cgs_model* model) {
    if (param != nullptr && param->object_class == robj_body::kClassNoBody) return;
    if (body_block.bodies == nullptr) return;
    const KindImage rbb = GetKindImage(kind, true);
    const uint8_t* record = nullptr;
    uint64_t available = 0;
    if (rbb.image != nullptr && robj_data::Load32(rbb.image + robj_body::kCountField) != 0) {
        record = rbb.image + robj_data::kImageHeaderBytes;
        // This cannot wrap, since a non-null image has at least the header's bytes.
        available = rbb.bytes - robj_data::kImageHeaderBytes;
    }
    ops::DestroyActorShape(body_block.bodies[0]);
    body_block.bodies[0] = nullptr;
    ct::vec4 centre{}, size{}, q{0, 0, 0, 1};
    int32_t node = -1;
    ops::ActorShape* actor = CreateActorFromRecord(&centre, &size, &q, &node, rbb.names, record, available, model);
    body_block.bodies[0] = actor;
    if (actor == nullptr) return;
    centre_offset[0] = centre.x;
    centre_offset[1] = centre.y;
    centre_offset[2] = centre.z;
    actor->SetGroup(kReactiveBodyGroup);
    actor->user_word = GetId();  // the entity a contact with this body reports
    actor->filter_dirty = 1;
    // A body that is off is still created, posed and grouped; it is only disabled. Besides the
    // object's own state, this happens when none of the three mission conditions holds.
    const bool off = (state & (robj_body::kStateDormant | robj_body::kStateRestricted | robj_body::kStateHeld)) != 0 ||
                     !(IsMissionFlagBit30() != 0 || IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) ||
                     (state2 & robj_body::kState2ItemObject) != 0 ||
                     (param != nullptr && param->object_class == robj_body::kClassBodyOff);
    if (off) actor->Disable();
    const EntityVec4 world = LocalPointToWorld();
    actor->SetPose(ct::vec4{world.x, world.y, world.z, 0}, ct::vec4{velocity[0], velocity[1], velocity[2], 0},
                   ct::vec4{rotation[0], rotation[1], rotation[2], rotation[3]},
                   (state & robj_body::kStateNoSpin) == 0 ? 1 : 0);
    // A flying or settling body settles in its own group; a weapon of class 6 keeps group 6 in flight, as
    // the start of its flight set it, whatever re-makes its body.
    const bool keepsGroup = param != nullptr && param->weapon_class == robj_body::kWeaponKeepsFlightGroup &&
                            (state & robj_body::kStateFlying) != 0;
    if (!keepsGroup &&
        ((state & robj_body::kStateFlying) != 0 || (state2 & robj_body::kState2SettlePending) != 0)) {
        // This replaces the group set above and clears mask bits 0, 1 and 4, so a mask of 0xFF
        // becomes 0xEC.
        state2 = (state2 & ~robj_body::kState2Settled) | robj_body::kState2SettlePending | robj_body::kState2SettleGroup;
        actor->SetGroup(robj_body::kSettleGroup);
        actor->SetMask(actor->GetMask() & ~robj_body::kSettleDroppedMask);
    }
}
