// The pieces of a fragment object: their palettes and bodies, their launch, their steps and the pose pass
// that draws each piece where its body is.
#include "src/reactive_object/fragment_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/fighter/fighter_math.h"
#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_pre_physics.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/wanderer/random15.h"

namespace {
namespace robj_fragment {

// Allocates per-node storage, gives the model's pieces physics bodies with random launch
// velocities, and turns the poses of those bodies back into node matrices. CreatePalettesFromModel
// has to run before CreateBodyFromModel, which returns early when the storage is absent. After
// that, Update steps the bodies and PostUpdate reads them. The methods share body_block, whose
// arrays are all indexed by model node, and palette_index, which selects the palette in use. The
// matrix helpers treat points as rows, so in a product the left factor acts first.
constexpr const char* kSource = "src/reactive_object/fragment_object";
constexpr float kTiltSpan = 2.443461f;  // 140 degrees: each tilt from -70 to +70
constexpr float kLeastSpeed = 5.0f / 216.0f;
constexpr float kSpeedSpan = 15.0f / 216.0f;
constexpr float kRandomTop = 32767.0f;
// Byte offset in the rigid-body image of the shape count that CreateBodyFromModel compares with
// the model's volume count.
constexpr uint32_t kCountField = 16;

float Draw() { return float(Random15()) / kRandomTop; }

// Row-layout matrix helpers: a point p becomes p x M (row 3 the translation).
using Mat = float[16];

// Expects a unit quaternion, since nothing here normalises it; t.w is ignored. With q = (0, 0,
// 0.7071, 0.7071), a quarter turn about z, row 0 comes out as (0, 1, 0), so the x axis lands on
// +y.
void FromQuat(float out[16], const ct::vec4& q, const ct::vec4& t) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m[16] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
                         t.x,                     t.y,                     t.z,                     1};
    std::memcpy(out, m, sizeof m);
}

// The product is built in a local array and copied at the end, so out may be the same matrix as a
// or b. BindMatrix relies on this when it multiplies in place.
void Mul(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// The returned w is 0, not 1, so a caller that stores something in w, such as a box radius, must
// set it afterwards.
ct::vec4 Apply(const float m[16], const ct::vec4& p) {
    return ct::vec4{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                    p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], 0};
}

// Normalises the quaternion taken from the matrix and falls back to the identity when its length
// is zero, so callers get a usable rotation even from a degenerate matrix.
ct::vec4 Rotation(const float m[16]) {
    float rows[4][4];
    std::memcpy(rows, m, sizeof rows);
    const Vec4f q = QuatFromMatrix(rows);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0.0f ? ct::vec4{q.x / n, q.y / n, q.z / n, q.w / n} : ct::vec4{0, 0, 0, 1};
}

// Hamilton product: the result turns by b first and by a second, the reverse of the reading order
// of Mul.
ct::vec4 QuatMul(const ct::vec4& a, const ct::vec4& b) {
    return ct::vec4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                    a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The bind pose of a node in model space: its rest transform on top of its parents'.
void BindMatrix(const vqd::cgs_model* model, uint32_t node, float out[16]) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, kIdentity, sizeof kIdentity);
    // Parents come before their children; the walk ends at a root or after as many steps as there are nodes.
    for (uint32_t i = node, steps = 0; i < model->node_count && steps < model->node_count; ++steps) {
        const vqd::cgs_model_node& n = model->nodes[i];
        float local[16];
        FromQuat(local, ct::vec4{n.vectors[1][0], n.vectors[1][1], n.vectors[1][2], n.vectors[1][3]},
                 ct::vec4{n.vectors[0][0], n.vectors[0][1], n.vectors[0][2], 0});
        // The node's own transform is already on the left, so each parent is applied after it. For
        // node 5 under root 2 the result is local(5) x local(2).
        Mul(out, out, local);
        // A parent index that is not below the child's would break the parents-first order, so the
        // walk stops there. The index therefore falls at every step.
        if (n.parent == vqd::kNodeNone || n.parent >= i) break;
        i = n.parent;
    }
}

// The rigid body's position takes precedence, and the position stored in the actor serves when
// there is no body.
ct::vec4 ActorPosition(ops::ActorShape* actor) {
    if (vqd::cphys_rigid_dynamic* body = actor->Body()) return ct::vec4{body->position.x, body->position.y, body->position.z, 0};
    return ct::vec4{actor->position.x, actor->position.y, actor->position.z, 0};
}

// Puts an actor into a node's slot; an actor already there is destroyed first.
void Occupy(ops::ActorShape** bodies, uint32_t node, ops::ActorShape* actor) {
    // Passing nullptr empties the slot. Passing the actor that is already there leaves it alive.
    if (bodies[node] != nullptr && bodies[node] != actor) ops::DestroyActorShape(bodies[node]);
    bodies[node] = actor;
}

// Whether a point lies outside the measured box of the collision world on any axis; an unmeasured box
// holds everything.
bool OutsideWorld(const float p[3]) {
    if (g_ReactiveWorldBounds.valid == 0) return false;
    const ct::set_bounds& box = g_ReactiveWorldBounds.bounds;
    // The box is given by centre and half extents, and a point exactly on a face still counts as
    // inside.
    return std::fabs(p[0] - box.centre.x) > box.half.x || std::fabs(p[1] - box.centre.y) > box.half.y ||
           std::fabs(p[2] - box.centre.z) > box.half.z;
}

}  // namespace robj_fragment
}  // namespace

void fragment_object::PieceLaunchVelocity(const float base[3], float out[3]) {
    // The speed runs from 5/216 to 20/216. The draws are taken in the order speed, a1, a2, so
    // reordering these lines gives other launches for the same generator state.
    const float speed = robj_fragment::kLeastSpeed + robj_fragment::Draw() * robj_fragment::kSpeedSpan;
    const float a1 = (robj_fragment::Draw() - 0.5f) * robj_fragment::kTiltSpan;
    const float a2 = (robj_fragment::Draw() - 0.5f) * robj_fragment::kTiltSpan;
    // This is a unit vector whatever the angles. Draws of 0.5 make both tilts zero and give (0, 1,
    // 0), straight up; with both tilts at 70 degrees y is still cos 70 x cos 70, about 0.117, so
    // the piece's own share of the velocity points upwards.
    const float dir[3] = {-std::cos(a1) * std::sin(a2), std::cos(a1) * std::cos(a2), std::sin(a1)};
    for (int i = 0; i < 3; ++i) out[i] = speed * dir[i] + base[i];
}

void fragment_object::CreatePalettesFromModel(vqd::cgs_model* model) {
    // The old block goes first, so a null model or one without nodes leaves the object with no
    // palettes and no slots.
    body_block.Free();
    const uint32_t n = model != nullptr ? model->node_count : 0;
    if (n == 0) return;
    const size_t paletteBytes = size_t(n) * 64;
    const size_t offsetBytes = size_t(n) * sizeof(EntityVec4);
    const size_t bodyBytes = size_t(n) * sizeof(ops::ActorShape*);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    // One allocation holds all four arrays, with the matrices first so that they take the 16-byte
    // alignment of the block. The pointers set below point into it and must not be freed on their
    // own.
    void* memory = vqd::heap_alloc_aligned_tagged(2 * paletteBytes + offsetBytes + bodyBytes, 16, robj_fragment::kSource, __LINE__);
    vqd::heap_pop_category();
    if (memory == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(memory);
    body_block.memory = memory;
    body_block.palettes[0] = reinterpret_cast<float(*)[16]>(bytes);
    body_block.palettes[1] = reinterpret_cast<float(*)[16]>(bytes + paletteBytes);
    body_block.piece_offsets = reinterpret_cast<EntityVec4*>(bytes + 2 * paletteBytes);
    body_block.bodies = reinterpret_cast<ops::ActorShape**>(bytes + 2 * paletteBytes + offsetBytes);
    body_block.count = n;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Both palettes need a valid start because PostUpdate alternates between them and skips nodes
    // without a body, whose matrices would otherwise be uninitialised memory.
    for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(body_block.palettes[0][i], kIdentity, sizeof kIdentity);
        std::memcpy(body_block.palettes[1][i], kIdentity, sizeof kIdentity);
        body_block.piece_offsets[i] = EntityVec4{};
        body_block.bodies[i] = nullptr;
    }
}

void fragment_object::CreateBodyFromModel(vqd::cgs_model* model) {
    namespace rf = robj_fragment;
    if (body_block.piece_offsets == nullptr || model == nullptr) return;
    SyncPose(1);
    const uint32_t n = body_block.count;
    const KindImage rbb = GetKindImage(kind, true);
    uint32_t s = 0;
    if (rbb.image != nullptr) s = robj_data::Load32(rbb.image + rf::kCountField);
    const uint32_t c = model->volume_count;
    const uint8_t* first = rbb.image != nullptr ? rbb.image + robj_data::kImageHeaderBytes : nullptr;
    const uint64_t firstAvailable = rbb.image != nullptr ? rbb.bytes - robj_data::kImageHeaderBytes : 0;
    // Shapes are used when their count is non-zero and equals the volume count, and a single shape
    // must also name something. Three shapes for three volumes take the first branch; two shapes
    // for five volumes, or one unnamed shape, take the second.
    const bool byShapes =
        s != 0 && s == c && (s != 1 || ShapeRecordNameIndex(first, firstAvailable) != -1);
    float(*palette)[16] = body_block.palettes[palette_index];

    if (byShapes) {
        // The root is rebuilt from the normalised rotation and position of node 0, so the matrix
        // that places the shape centres is a pure rotation and translation.
        const ct::vec4 q0 = rf::Rotation(palette[0]);
        const ct::vec4 rootPosition{palette[0][12], palette[0][13], palette[0][14], 0};
        float root[16];
        rf::FromQuat(root, q0, rootPosition);
        uint64_t at = robj_data::kImageHeaderBytes;
        for (uint32_t i = 0; i < s; ++i) {
            if (at + 8 > rbb.bytes) break;
            const uint8_t* record = rbb.image + at;
            const uint32_t length = robj_data::Load32(record);
            // A length below 8 could not even cover the length and kind fields, and a zero length
            // would keep the loop on the same record.
            if (length < 8 || at + length > rbb.bytes) break;
            // The next top-level record follows a compound's children.
            uint64_t next = at + length;
            const uint32_t shapeKind = robj_data::Load32(record + 4);
            if (shapeKind == robj_data::kShapeCompound && length >= 12) {
                const uint32_t children = robj_data::Load32(record + 8);
                // Child records lie after the compound and are not counted in s, so they have to
                // be stepped over. A compound of 48 bytes at offset 100 with two children of 64
                // bytes puts the next top-level record at 276.
                for (uint32_t k = 0; k < children && next + 8 <= rbb.bytes; ++k) {
                    const uint32_t childLength = robj_data::Load32(rbb.image + next);
                    if (childLength < 8) break;
                    next += childLength;
                }
            }
            ct::vec4 centre{}, size{}, rotationOut{0, 0, 0, 1};
            int32_t node = -1;
            ops::ActorShape* actor = CreateActorFromRecord(&centre, &size, &rotationOut, &node, rbb.names, record,
                                                           rbb.bytes - at, model);
            // Advanced before the checks that may skip this shape, so a skipped record is not read
            // again.
            at = next;
            if (actor == nullptr) continue;
            // A shape of no node (or of a node the palette does not have) has no piece to carry.
            if (node < 0 || uint32_t(node) >= n) {
                ops::DestroyActorShape(actor);
                continue;
            }
            // When two shapes name the same node, the later one replaces the earlier, whose actor
            // is destroyed.
            rf::Occupy(body_block.bodies, uint32_t(node), actor);
            float bind[16];
            rf::BindMatrix(model, uint32_t(node), bind);
            // The vector from the shape's centre to the node, in model space. A node at (0, 1, 0)
            // with a shape centred at (0, 1.2, 0) stores (0, -0.2, 0); PostUpdate turns it with
            // the body to find the node again.
            body_block.piece_offsets[node] = EntityVec4{bind[12] - centre.x, bind[13] - centre.y, bind[14] - centre.z, 0};
            actor->SetGroup(kPieceGroup);
            actor->SetMask(kPieceMask);
            float v[3];
            PieceLaunchVelocity(velocity, v);
            const ct::vec4 current = rf::Rotation(palette[node]);
            const ct::vec4 bindRotation = rf::Rotation(bind);
            const ct::vec4 inverseBind{-bindRotation.x, -bindRotation.y, -bindRotation.z, bindRotation.w};
            // The body's rotation leaves out the node's bind rotation, because the shape's centre
            // and offset are measured in model axes. PostUpdate multiplies the bind rotation back
            // in, which at launch gives the node's current rotation again.
            actor->SetPose(rf::Apply(root, centre), ct::vec4{v[0], v[1], v[2], 0}, rf::QuatMul(current, inverseBind),
                           shapeKind == ops::kDescSphere ? 0 : 1);
        }
    } else {
        const ct::vec4 material{0.2f, 0.8f, 0.8f, 0.0f};
        for (uint32_t i = 0; i < c; ++i) {
            const vqd::cgs_model_volume& part = model->volumes[i];
            const uint32_t g = part.node;
            if (g >= n) continue;  // a part naming a node the model does not have
            const float* m = palette[g];
            float v[3];
            PieceLaunchVelocity(velocity, v);
            const ct::vec4 offset{part.bounds[0][0], part.bounds[0][1], part.bounds[0][2], 0};
            const ct::vec4 nodeRotation = rf::Rotation(m);
            body_block.piece_offsets[g] = EntityVec4{offset.x, offset.y, offset.z, 0};
            // Clears the slot before the new actor is made, so a failed creation leaves it null
            // rather than holding an earlier volume's actor.
            rf::Occupy(body_block.bodies, g, nullptr);
            ct::orbox box{};
            box.half = ct::vec4{part.bounds[1][0], part.bounds[1][1], part.bounds[1][2], 0};
            box.centre = rf::Apply(m, offset);
            // The w of the centre carries the radius of the sphere around the box, which is half
            // its diagonal: half extents (3, 4, 12) give 13.
            box.centre.w = std::sqrt(box.half.x * box.half.x + box.half.y * box.half.y + box.half.z * box.half.z);
            box.rotation = nodeRotation;
            ops::ActorShape* actor = ops::CreateActorShapeBox(0, box, material);
            if (actor == nullptr) {
                // Fallback when no box could be made: a sphere at the same centre with the
                // volume's own radius. If that fails too, the node stays without a body and the
                // later passes skip it.
                const ct::sphere sphere{ct::vec4{box.centre.x, box.centre.y, box.centre.z, part.bounds[0][3]}};
                actor = ops::CreateActorShapeSphere(0, sphere, material);
            }
            if (actor == nullptr) continue;
            body_block.bodies[g] = actor;
            actor->SetGroup(kPieceGroup);
            actor->SetMask(kPieceMask);
            actor->SetPose(rf::Apply(m, offset), ct::vec4{v[0], v[1], v[2], 0}, nodeRotation, 0);
        }
    }
    if (geomRigidMesh* g = RenderRecord()) {
        static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        g->SetWorldMatrix(kIdentity);  // the palette matrices are world matrices
    }
}

// Finds the bodies through the model's volumes, so a slot whose node no volume names is not
// stepped. The base class's Update is not called; the lifetime is counted down here instead.
void fragment_object::Update() {
    geomRigidMesh* g = RenderRecord();
    const vqd::cgs_model* model = g != nullptr ? g->m_nearModel : nullptr;
    if (model != nullptr && body_block.bodies != nullptr)
        for (uint32_t i = 0; i < model->volume_count; ++i) {
            const uint32_t node = model->volumes[i].node;
            if (node < body_block.count && body_block.bodies[node] != nullptr) body_block.bodies[node]->UpdateMotion();
        }
    UpdateLifetime();
}

void fragment_object::PostUpdate() {
    namespace rf = robj_fragment;
    geomRigidMesh* g = RenderRecord();
    if (g == nullptr) return;
    // Switching first means the palette handed over last time keeps its contents while the other
    // one is filled. Nodes without a body keep whatever their matrix in this palette held before.
    palette_index ^= 1;
    float(*palette)[16] = body_block.palettes[palette_index];
    const vqd::cgs_model* model = g->m_nearModel;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    if (model != nullptr && palette != nullptr && body_block.bodies != nullptr)
        for (uint32_t i = 0; i < model->volume_count; ++i) {
            const vqd::cgs_model_volume& part = model->volumes[i];
            const uint32_t node = part.node;
            if (node >= body_block.count || body_block.bodies[node] == nullptr) continue;
            ops::ActorShape* actor = body_block.bodies[node];
            const ct::vec4 p = rf::ActorPosition(actor);
            float pose[16];
            rf::FromQuat(pose, actor->GetOrientation(), p);
            const EntityVec4& o = body_block.piece_offsets[node];
            // Moves from the body's position to the node's by turning the offset with the body. An
            // offset of (0, -0.2, 0) on a body turned a quarter about z adds (0.2, 0, 0).
            for (int k = 0; k < 3; ++k) pose[12 + k] += o.x * pose[k] + o.y * pose[4 + k] + o.z * pose[8 + k];
            float bind[16];
            rf::BindMatrix(model, node, bind);
            // The bind translation is dropped because the position was already found from the
            // offset; just the bind rotation is still needed.
            bind[12] = bind[13] = bind[14] = 0.0f;
            float turned[16];
            rf::Mul(turned, bind, pose);
            // Twelve values cover the three axis rows, so the position in the last row survives.
            for (int k = 0; k < 12; ++k) pose[k] = turned[k];
            std::memcpy(palette[node], pose, sizeof pose);
            const float r = part.bounds[0][3];
            const float at[3] = {p.x, p.y, p.z};
            // The box grows around the body positions by each volume's radius. The first piece
            // sets it outright, as starting from the zeros above would pull the origin in.
            for (int k = 0; k < 3; ++k) {
                lo[k] = any ? std::min(lo[k], at[k] - r) : at[k] - r;
                hi[k] = any ? std::max(hi[k], at[k] + r) : at[k] + r;
            }
            any = true;
            // A piece that leaves the world is stopped for good as far as this class goes, since
            // nothing here enables it again.
            if (!actor->Disabled() && rf::OutsideWorld(at)) actor->Disable();
        }
    // The sphere encloses the box. Pieces of radius 1 at x = 0 and x = 4 give half extents (3, 1,
    // 1), a centre of (2, 0, 0) and a radius of about 3.32. With no bodies, the previous sphere
    // stays.
    if (any) {
        const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
        g->SetWorldSphere(EntityVec4{lo[0] + half[0], lo[1] + half[1], lo[2] + half[2],
                                     std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2])});
    }
    g->SetPalette(palette);
    g->CalcNodeMatrices();
}
