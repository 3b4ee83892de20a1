// The objects that carry a simulated rope: the fire extinguisher's hose, which follows the free hand while
// spraying and rests in a coil otherwise, and the rope weapon, which hangs from its grip and lies on the
// ground. Both pose their model's bones along the rope nodes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/name_key.h"
#include "src/reactive_object/functional_objects.h"

// Offsets are in the object's frame and the turn is a 16-bit angle about x. Row i belongs to the
// bone named nozzle_i, and SyncPose uses the table while the hose is not spraying.
const HoseRestPose kHoseRestPose[7] = {
    {{0.0f, 0.59f, 0.06f}, 0},      {{0.0f, 0.59f, 0.17f}, 5461},  {{0.0f, 0.51f, 0.21f}, 11832},
    {{0.0f, 0.42f, 0.15f}, 19114},  {{0.0f, 0.32f, 0.086f}, 12743}, {{0.0f, 0.21f, 0.126f}, 9102},
    {{0.0f, 0.12f, 0.206f}, 9102},
};

namespace {
namespace robj_rope {

constexpr uint32_t kHoseNodes = 7;
// Node 0 is the pinned root and nodes 1 to 10 drive the ten numbered bones, so this count and the
// bone loops must change together.
constexpr uint32_t kRopeNodes = 11;
constexpr float kRopeSpacing = 0.05f;
constexpr float kRopeRadius = 0.02f;
constexpr float kRopeDrag = 4.0f;
constexpr float kGripRadius = 0.07f;
// Offsets from the root bone in the object's frame, one on each side along z; SyncPose turns them
// into world-space spheres for the rope step.
constexpr float kGripSpheres[2][3] = {{0.0f, 0.03f, 0.08f}, {0.0f, 0.03f, -0.08f}};

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Returns a block that the caller owns, or null when the size is zero, the allocation fails or the
// rope refuses it. It must be released through FreeNodes, because memory from the aligned new
// needs the matching aligned delete.
void* NewNodes(uint32_t count, vqd::cphys_rope* rope) {
    size_t alignment = 0;
    const size_t bytes = vqd::RopeBufferSize(count, &alignment);
    if (bytes == 0) return nullptr;
    void* block = ::operator new(bytes, std::align_val_t(16), std::nothrow);
    if (block != nullptr && rope->RopeAttach(block, count) != vqd::kPhysOk) {
        ::operator delete(block, std::align_val_t(16));
        block = nullptr;
    }
    return block;
}

void FreeNodes(vqd::cphys_rope* rope, void** block) {
    // The rope is detached before its memory goes, since its nodes live in that block. Clearing
    // the pointer lets this run twice, as happens when ReleaseAttachments is followed by the
    // destructor.
    rope->RopeDetach();
    if (*block != nullptr) ::operator delete(*block, std::align_val_t(16));
    *block = nullptr;
}

// The bind offset (rest translation) of a model node.
void BindOffset(const vqd::cgs_model* model, int32_t node, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    // A node of -1, which FindModelNode gives for a missing bone, leaves the offset at zero. The
    // sign is tested before the unsigned comparison.
    if (model == nullptr || node < 0 || uint32_t(node) >= model->node_count || model->nodes == nullptr) return;
    std::memcpy(out, model->nodes[node].vectors[0], 3 * sizeof(float));
}

// The object's pose matrix (its rotation, then its position).
void PoseMatrix(reactive_object* o, float m[16]) {
    EntityVec4 p;
    o->GetPosition(&p);
    vqd::t_matrix_stack<2> stack;
    // The rotation is pushed after the translation, so points are turned about the object's origin
    // before they are moved.
    stack.translate(p.x, p.y, p.z);
    stack.rotate_quat(o->rotation);
    std::memcpy(m, stack.top, 16 * sizeof(float));
}

void Apply(const float m[16], const float v[3], float out[4]) {
    // The matrix holds its axes in elements 0 to 11 and its position in 12 to 14. With identity
    // axes and position (5,0,0), the point (0,1,0) becomes (5,1,0).
    for (int i = 0; i < 3; ++i) out[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i] + m[12 + i];
    out[3] = 1.0f;
}

// The matrix moved by a local offset.
void Moved(const float m[16], const float v[3], float out[16]) {
    std::memcpy(out, m, 16 * sizeof(float));
    // Only the position row changes; the axes stay those of m.
    for (int c = 0; c < 4; ++c) out[12 + c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + m[12 + c];
}

void Store(reactive_object* o, int32_t node, const float m[16]) {
    if (float* slot = o->PaletteMatrix(node)) std::memcpy(slot, m, 16 * sizeof(float));
}

void GroundPlane(reactive_object* o, ct::vec4* point, ct::vec4* normal) {
    EntityVec4 p;
    o->GetPosition(&p);
    const float at[4] = {p.x, p.y, p.z, 1.0f};
    float hit[4], n[4];
    // When the probe finds no ground, the plane falls back to height zero facing up, so the rope
    // step still gets a usable plane.
    if (SpecialGroundProbe(at, hit, n)) {
        *point = ct::vec4{hit[0], hit[1], hit[2], 1.0f};
        *normal = ct::vec4{n[0], n[1], n[2], 0.0f};
    } else {
        *point = ct::vec4{0, 0, 0, 1};
        *normal = ct::vec4{0, 1, 0, 0};
    }
}

// Rotates the axis rows of m by the quaternion (applied before them).
void TurnRows(float m[16], const float q[4]) {
    float r[4][4];
    vqd::MatrixFromQuat(r, q);
    // The old axis rows are saved because every new row is a mix of all three. The position row is
    // not touched.
    float rows[12];
    std::memcpy(rows, m, sizeof rows);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c) m[4 * i + c] = r[i][0] * rows[c] + r[i][1] * rows[4 + c] + r[i][2] * rows[8 + c];
}

// Hands the next palette to the render record with the rigid pose of every node; the caller then drives
// its bones in that palette and calls BonesDriven. False without a render record.
bool BeginBonePose(reactive_object* o) {
    geomRigidMesh* g = o->RenderRecord();
    if (g == nullptr) return false;
    // Flips between palettes 0 and 1, so the one handed over last time is not overwritten. Bones
    // must be stored after UpdateTransform, which would otherwise replace them with the rigid
    // pose.
    o->palette_index ^= 1;
    g->SetPalette(o->body_block.palettes[o->palette_index]);
    g->UpdateTransform();
    return true;
}

void BonesDriven(reactive_object* o) {
    if (geomRigidMesh* g = o->RenderRecord()) g->OnBonesChanged();
}

bool Direction(const ct::vec4& a, const ct::vec4& b, float out[4]) {
    out[0] = b.x - a.x, out[1] = b.y - a.y, out[2] = b.z - a.z, out[3] = 0.0f;
    const float l = std::sqrt(Dot(out, out));
    // Fails when the two points coincide, or when a NaN creeps in. The output has been written by
    // then, so a caller that wants to keep its old direction must pass a separate array.
    if (!(l > 0.0f)) return false;
    for (int i = 0; i < 3; ++i) out[i] /= l;
    return true;
}

}  // namespace robj_rope
}  // namespace

// Both directions must be unit vectors. With c = 1 + cos, r is twice the cosine of the half angle,
// so dividing the cross product by r gives the axis times the sine of the half angle. From x to y:
// c = 1, r = 1.414, and the result is (0, 0, 0.707, 0.707).
void ShortestArcQuat(const float from[4], const float to[4], float out[4]) {
    const float c = 1.0f + robj_rope::Dot(from, to);
    // Nearly opposite directions have no single shortest arc and would divide by almost zero, so
    // no turn is returned.
    if (c < 1.0f / 65536.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    const float r = std::sqrt(2.0f * c);
    out[0] = (from[1] * to[2] - from[2] * to[1]) / r;
    out[1] = (from[2] * to[0] - from[0] * to[2]) / r;
    out[2] = (from[0] * to[1] - from[1] * to[0]) / r;
    out[3] = r * 0.5f;
}

// Returns -1 for a model without a name table, for an unknown name and for an index past the
// model's nodes, so any result >= 0 can be used as a node index.
int32_t FindModelNode(const vqd::cgs_model* model, const char* name) {
    if (model == nullptr || model->node_names == nullptr) return -1;
    uint8_t key[32];
    MakeNameKey(key, name);
    vqd::gs_name_key k;
    static_assert(sizeof k == 32, "name keys are 32 bytes");
    std::memcpy(&k, key, sizeof k);
    const int32_t index = vqd::cgs_name_table_find(model->node_names, k);
    return index >= 0 && uint32_t(index) < model->node_count ? index : -1;
}

// ---- Fire extinguisher

fire_extinguisher_object::~fire_extinguisher_object() { FreeHose(); }

void fire_extinguisher_object::FreeHose() { robj_rope::FreeNodes(&hose, &hose_nodes); }

void fire_extinguisher_object::CreatePalettesFromModel(vqd::cgs_model* model) {
    reactive_object::CreatePalettesFromModel(model);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    // Kept because UpdateNozzle and SyncPose read bind offsets from it later, so the model must
    // outlive that use.
    model_resource = model;
    for (int32_t i = 0; i < 7; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "nozzle_%d", i);
        // A missing bone is stored as -1 and merely skipped when posing; the other bones still
        // move.
        nozzle_bones[i] = FindModelNode(model, name);
    }
    // The nodes do not depend on the model, so a second call keeps the block it already has.
    if (hose_nodes == nullptr) hose_nodes = robj_rope::NewNodes(robj_rope::kHoseNodes, &hose);
    body_root_bone = FindModelNode(model, "body_root");
    vqd::heap_pop_category();
}

// Returns the state from before the call, so 0 tells the caller that the spray has just begun.
int32_t fire_extinguisher_object::StartSpray() {
    const int32_t was = IsSpraying();
    if (was == 0) spray_flags |= 1u;
    return was;
}

void fire_extinguisher_object::Release(int32_t drop) {
    // SyncPose returns at once while the object sprays, so a dropped object that went on spraying
    // would not be posed by it.
    StopSpray();
    reactive_object::Release(drop);
}

void fire_extinguisher_object::Throw(const float velocity[4], const float spin[4], int32_t throwArg,
                                     int32_t aimAlongVelocity, int32_t throwFlag, int32_t poseFlag) {
    StopSpray();
    reactive_object::Throw(velocity, spin, throwArg, aimAlongVelocity, throwFlag, poseFlag);
}

void fire_extinguisher_object::ReleaseAttachments() {
    FreeHose();
    reactive_object::ReleaseAttachments();
}

// Poses the object while it sprays: the hose runs from the body's anchor to the hand, is stepped
// once, and its nodes then place the bones. The hand matrix is stored even if there is nothing to
// draw.
void fire_extinguisher_object::UpdateNozzle(const float hand[4][4]) {
    using namespace robj_rope;
    std::memcpy(nozzle, hand, sizeof nozzle);
    if (!BeginBonePose(this)) return;
    const auto* model = static_cast<const vqd::cgs_model*>(model_resource);
    float pose[16];
    PoseMatrix(this, pose);
    float offset[4], m[16];
    BindOffset(model, body_root_bone, offset);
    Moved(pose, offset, m);
    if (body_root_bone >= 0) Store(this, body_root_bone, m);
    BindOffset(model, nozzle_bones[0], offset);
    float anchor[4];
    Apply(pose, offset, anchor);
    // Without hose nodes the rigid pose is kept, but the render record must still be told that the
    // palette is complete.
    if (hose.particles == nullptr) {
        BonesDriven(this);
        return;
    }
    const ct::vec4 a{anchor[0], anchor[1], anchor[2], 1.0f};
    const ct::vec4 h{hand[3][0], hand[3][1], hand[3][2], 1.0f};
    // The hose is laid afresh only when bit 1 is clear; later calls carry on from the simulated
    // nodes. Its lengths scale with the last bone's bind offset: an offset of 0.12 gives s = 0.14
    // and a first value of 0.056.
    if ((spray_flags & 2u) == 0) {
        spray_flags |= 2u;
        float last[4];
        BindOffset(model, nozzle_bones[6], last);
        const float s = 7.0f / 6.0f * std::sqrt(Dot(last, last));
        hose.RopeLayBetween(a, 0, h, 5, 0.4f * s, s, 8.0f);
    }
    // Both ends are moved to the body and the hand before the step, so the nodes between them
    // follow this frame's pose.
    hose.particles[hose.first_anchor].position = a;
    hose.particles[hose.second_anchor].position = h;
    // The frame step counts sixtieths of a second, so a value of 1 gives 1/60 s. It has to be set
    // before the step that uses it.
    vqd::RopeSetTimeStep(SpecialFrameStep() / 60.0f);
    ct::vec4 groundPoint, groundNormal;
    GroundPlane(this, &groundPoint, &groundNormal);
    hose.RopeStep(nullptr, 0, nullptr, 1, groundPoint, groundNormal, 16);
    // Bones 1-4 at nodes 1-4, each frame turned from the previous segment's direction to the next's.
    float frame[16];
    std::memcpy(frame, pose, sizeof frame);
    float previous[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    Direction(hose.particles[0].position, hose.particles[1].position, previous);
    for (int32_t k = 1; k <= 4; ++k) {
        // A separate array, so that when two nodes coincide the previous direction and frame carry
        // on unchanged.
        float next[4];
        if (Direction(hose.particles[k].position, hose.particles[k + 1].position, next)) {
            float q[4];
            ShortestArcQuat(previous, next, q);
            TurnRows(frame, q);
            std::memcpy(previous, next, sizeof previous);
        }
        const ct::vec4& p = hose.particles[k].position;
        frame[12] = p.x, frame[13] = p.y, frame[14] = p.z, frame[15] = 1.0f;
        if (nozzle_bones[k] >= 0) Store(this, nozzle_bones[k], frame);
    }
    // Bone 5 takes the hand's axes at node 5; bone 6 continues along the last segment.
    float handFrame[16];
    std::memcpy(handFrame, hand, sizeof handFrame);
    // Node 5 is the one the hose was anchored to the hand with.
    const ct::vec4& p5 = hose.particles[5].position;
    handFrame[12] = p5.x, handFrame[13] = p5.y, handFrame[14] = p5.z, handFrame[15] = 1.0f;
    if (nozzle_bones[5] >= 0) Store(this, nozzle_bones[5], handFrame);
    float last[4];
    BindOffset(model, nozzle_bones[6], last);
    const float length = std::sqrt(Dot(last, last));
    float dir[4];
    if (!Direction(hose.particles[4].position, p5, dir)) std::memcpy(dir, previous, sizeof dir);
    // Bone 6 has no simulated place of its own here: it goes one bind length past node 5 and
    // shares the hand's axes with bone 5.
    for (int i = 0; i < 3; ++i) handFrame[12 + i] += dir[i] * length;
    if (nozzle_bones[6] >= 0) Store(this, nozzle_bones[6], handFrame);
    BonesDriven(this);
}

void fire_extinguisher_object::SyncPose(int32_t flag) {
    using namespace robj_rope;
    // While spraying, UpdateNozzle owns the bones; posing here too would put the hose back in its
    // coil.
    if (IsSpraying() != 0 || RenderRecord() == nullptr) return;
    // The rigid pose first (with the ground ray, the partner and the effects), then the driven bones.
    reactive_object::SyncPose(flag);
    const auto* model = static_cast<const vqd::cgs_model*>(model_resource);
    float pose[16];
    PoseMatrix(this, pose);
    float offset[4], m[16];
    BindOffset(model, body_root_bone, offset);
    Moved(pose, offset, m);
    if (body_root_bone >= 0) Store(this, body_root_bone, m);
    for (int32_t i = 0; i < 7; ++i) {
        if (nozzle_bones[i] < 0) continue;  // a bone the model lacks is skipped
        vqd::t_matrix_stack<2> stack;
        stack.load(pose);
        // The offset is applied before the turn, so each bone turns in place about its own x axis.
        stack.translate(kHoseRestPose[i].offset[0], kHoseRestPose[i].offset[1], kHoseRestPose[i].offset[2]);
        stack.rotate_x16(kHoseRestPose[i].turn);
        Store(this, nozzle_bones[i], stack.top);
    }
    BonesDriven(this);
}

// ---- Rope object

rope_object::rope_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {
    rope.drag = 1.0f;
    rope.slack_gains[0] = 800.0f;
    rope.slack_gains[1] = 80.0f;
}

rope_object::~rope_object() { FreeRope(); }

void rope_object::FreeRope() { robj_rope::FreeNodes(&rope, &rope_nodes); }

void rope_object::ReleaseAttachments() {
    FreeRope();
    // Cleared along with the nodes, so SyncPose takes the rigid path and does not use freed
    // memory.
    rope_ready = 0;
    reactive_object::ReleaseAttachments();
}

void rope_object::CreatePalettesFromModel(vqd::cgs_model* model) {
    reactive_object::CreatePalettesFromModel(model);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    // Set again only if everything below succeeds. Unlike the hose, the rope needs its full set of
    // bones, and one missing bone makes the object pose rigidly.
    rope_ready = 0;
    root_bone = FindModelNode(model, "null");
    bool complete = root_bone >= 0;
    // The names run from null1 to null10, and the loop stops at the first one that is not found.
    for (int32_t i = 0; complete && i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "null%d", i + 1);
        rope_bones[i] = FindModelNode(model, name);
        complete = rope_bones[i] >= 0;
    }
    if (complete) {
        model_resource = model;
        if (rope_nodes == nullptr) rope_nodes = robj_rope::NewNodes(robj_rope::kRopeNodes, &rope);
        if (rope_nodes != nullptr) {
            EntityVec4 p;
            GetPosition(&p);
            float offset[4];
            robj_rope::BindOffset(model, root_bone, offset);
            const ct::vec4 start{p.x + offset[0], p.y + offset[1], p.z + offset[2], 1.0f};
            // The rope is laid along x from the root, ten gaps of 0.05 making 0.5 in all. The
            // object's rotation is not counted here; SyncPose moves the anchor to the turned
            // position before its first step.
            if (rope.RopeLayFrom(start, 0, robj_rope::kRopeRadius, ct::vec4{robj_rope::kRopeSpacing, 0, 0, 0},
                                 robj_rope::kRopeDrag) == vqd::kPhysOk)
                rope_ready = 1;
        }
    }
    vqd::heap_pop_category();
}

void rope_object::SyncPose(int32_t flag) {
    using namespace robj_rope;
    if (rope_ready == 0 || rope.particles == nullptr) {
        reactive_object::SyncPose(flag);
        return;
    }
    const auto* model = static_cast<const vqd::cgs_model*>(model_resource);
    float pose[16];
    PoseMatrix(this, pose);
    float rootOffset[4];
    BindOffset(model, root_bone, rootOffset);
    // At rest the nodes are not stepped and keep their last shape, but the bones are still written
    // from them.
    if ((state & kObjAtRest) == 0) {
        float pin[4];
        Apply(pose, rootOffset, pin);
        rope.particles[rope.first_anchor].position = ct::vec4{pin[0], pin[1], pin[2], 1.0f};
        vqd::RopeSetTimeStep(SpecialFrameStep() * (1.0f / 60.0f));
        ct::vec4 spheres[2];
        for (int s = 0; s < 2; ++s) {
            // The spheres are offset from the root bone and then carried by the object's pose, so
            // they move and turn with the grip.
            const float local[3] = {rootOffset[0] + kGripSpheres[s][0], rootOffset[1] + kGripSpheres[s][1],
                                    rootOffset[2] + kGripSpheres[s][2]};
            float c[4];
            Apply(pose, local, c);
            spheres[s] = ct::vec4{c[0], c[1], c[2], kGripRadius};
        }
        ct::vec4 groundPoint, groundNormal;
        GroundPlane(this, &groundPoint, &groundNormal);
        rope.RopeStep(spheres, 2, nullptr, 1, groundPoint, groundNormal, 8);
    }
    const bool drawn = BeginBonePose(this);
    float root[16];
    Moved(pose, rootOffset, root);
    Store(this, root_bone, root);
    // Bone k sits at node k, its frame turned from the previous segment's direction to the next one's.
    float frame[16];
    std::memcpy(frame, root, sizeof frame);
    // The first turn is measured from straight down, the direction assumed for the rope before any
    // node is read.
    float previous[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 1; k <= 10; ++k) {
        float next[4];
        // The last node has no successor. For k = 10 both indices are 10, so that bone keeps the
        // frame of the one before it and only takes its own position.
        const uint32_t from = uint32_t(k), to = uint32_t(k + 1 < int32_t(kRopeNodes) ? k + 1 : k);
        if (to != from && Direction(rope.particles[from].position, rope.particles[to].position, next)) {
            float q[4];
            ShortestArcQuat(previous, next, q);
            TurnRows(frame, q);
            std::memcpy(previous, next, sizeof previous);
        }
        const ct::vec4& p = rope.particles[k].position;
        frame[12] = p.x, frame[13] = p.y, frame[14] = p.z, frame[15] = 1.0f;
        Store(this, rope_bones[k - 1], frame);
        const float o[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::fmin(lo[i], o[i]);
            hi[i] = std::fmax(hi[i], o[i]);
        }
    }
    // The drawn bounds follow the rope: the world-aligned box of its bone origins.
    float half2 = 0.0f;
    float centre[3], half[3];
    for (int i = 0; i < 3; ++i) {
        // The middle and half size of the box on each axis: from 1 to 3 gives a centre of 2 and a
        // half size of 1. The root of the summed squares is the radius of the sphere around the
        // box, passed as the centre's fourth component.
        centre[i] = (lo[i] + hi[i]) * 0.5f;
        half[i] = (hi[i] - lo[i]) * 0.5f;
        half2 += half[i] * half[i];
    }
    if (drawn) {
        BonesDriven(this);
        RenderRecord()->SetWorldAlignedBox(EntityVec4{centre[0], centre[1], centre[2], std::sqrt(half2)},
                                           EntityVec4{half[0], half[1], half[2], 0.0f});
    }
    // The base SyncPose is not called on this path, so the ground ray and the effects are updated
    // here.
    if (flag != 0) UpdateGroundRay();
    PlaceEffects();
}
