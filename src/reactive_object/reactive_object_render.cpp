// A reactive object's render record and draw node, the pose hand-over each frame, the shadow's ground
// ray, the layout's visibility records and the alpha its holders set.
#include "src/reactive_object/reactive_object_render.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/shape_math.h"
#include "engine/gs/model_draw_records.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/entity/render_umbrella.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/name_key.h"
#include "src/file/file_texture.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "src/scene/scene_pass.h"
#include "src/scene/segment_casts.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"

namespace {
namespace robj_render {

constexpr int32_t kClassCloth = 1;
constexpr int32_t kClassUmbrella = 12;
constexpr uint32_t kRowAFadeRamp = 0x8000000;
constexpr uint32_t kRowANoPass5 = 0x4000000;
constexpr uint32_t kRowBNoPass5 = 0x8;
constexpr uint32_t kRowBNoPass4And5 = 0x10;
constexpr uint32_t kRowBHeldDrawMode = 0x200;
constexpr uint32_t kStateHeld = 1u << 1;
constexpr uint32_t kStateFragment = 1u << 5;
constexpr uint32_t kStateCharaLights = 1u << 13;
constexpr uint32_t kStateParked = 1u << 24;
constexpr uint32_t kState2Flat = 1u << 2;
constexpr uint32_t kState2FadeIn = 1u << 6;
constexpr uint32_t kHeldDrawMode = 8;
constexpr float kFlatHalfHeight = 0.06f;
// SetAlpha compares against this limit, which is 1/32: an alpha of 0.03 also sets the hide option,
// 0.04 does not.
constexpr float kHiddenAlpha = 0.03125f;
constexpr float kGroundRayLength = 100.0f;
constexpr uint32_t kGroundRayMask = 64;
constexpr uint32_t kMeshLit = 0x11;
constexpr uint32_t kMeshSorted = 0xFF00;

// The rigid transform of a quaternion and a position, rows 0-2 the turned axes, row 3 the translation.
void PoseMatrix(float out[16], const float q[4], const EntityVec4& p) {
    // The quaternion is in x, y, z, w order and must have unit length, since nothing normalises it
    // here and another length would scale the axes. A quarter turn about y, (0, 0.7071, 0,
    // 0.7071), gives row 0 as (0, 0, -1).
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float m[16] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
                         p.x,                     p.y,                     p.z,                     1};
    std::memcpy(out, m, sizeof m);
}

ct::vec4 Vec(const EntityVec4& v) { return ct::vec4{v.x, v.y, v.z, v.w}; }

}  // namespace robj_render
}  // namespace

// Starts from the full set of passes and takes groups away. Subtraction works as clearing bits
// only while each group lies wholly inside the full mask and no two groups share a bit; otherwise
// it would borrow into other passes.
uint32_t ReactivePassMask(uint32_t meshAttributes, uint32_t rowFlagsA) {
    uint32_t mask = kReactivePassMask;
    if ((meshAttributes & robj_render::kMeshLit) == 0) mask -= kReactiveLitPasses;
    if ((meshAttributes & robj_render::kMeshSorted) == 0) mask -= kReactiveSortedPasses;
    if ((rowFlagsA & kRowANoShadow) != 0) mask -= kReactiveShadowPasses;
    return mask;
}

// Picks a whole frame and turns it into seconds: 120 frames at 60 per second give 0 to 119/60,
// about 1.98. No frames would mean a modulo by zero, and the negated comparison also turns away a
// NaN rate.
float ReactiveAnimationStart(uint32_t frames, float frameRate) {
    if (frames == 0 || !(frameRate > 0.0f)) return 0.0f;
    return float(uint32_t(Random15()) % frames) / frameRate;
}

renderMesh::renderMesh(geomRigidMesh* g, uint32_t passMask) : render(g), m_mesh(g), m_passMask(passMask) {}

// Kept apart from the constructor, so that CreateRenderFromModel can first add the renderer to the
// object and then enter it in the registry with its pass mask.
void renderMesh::Register() { Setup(GetEntityRegistryAction(), m_geometry, m_passMask, 1); }

// Maps a scene pass number to the mesh's draw call for it. A pass without a case draws nothing and
// returns 0, so a new bit in the pass mask also needs a case here.
int32_t renderMesh::DrawPass(int32_t pass) {
    if (m_mesh == nullptr) return 0;
    switch (pass) {
    case 2: return m_mesh->DrawShadowA();
    case 3: return m_mesh->DrawShadowB();
    case 4: return m_mesh->DrawOpaque4();
    case 5: return m_mesh->DrawSorted5();
    case 10: return m_mesh->DrawOpaque10();
    case 12: return m_mesh->DrawSorted12();
    case 13: return m_mesh->DrawOpaque13();
    default: return 0;
    }
}

void renderMesh::DrawBody() { DrawPass(SceneCameras.currentPass); }

// ---- The render record.

geomRigidMesh* reactive_object::RenderRecord() const {
    // The cast is unchecked, so the first geometry in the list must be the geomRigidMesh that
    // CreateRenderFromModel adds. Before that the result is null, and the callers here test for
    // it.
    const otl::ilist_node<geometry>* first = m_geometries.first();
    return first != nullptr ? static_cast<geomRigidMesh*>(first->element) : nullptr;
}

void reactive_object::CreateRender(CMesh* resource) {
    // A model whose materials animate starts at a random point of its longest animation, so that objects
    // of one kind do not all move in step.
    if (resource == nullptr || resource->model == nullptr) {
        // Without a model the object still gets a record and a draw node, so that pose, alpha and
        // layout calls have something to work on.
        CreateRenderFromModel(nullptr, 0);
        return;
    }
    const int32_t frames = resource->GetMaterialAnimFrames();
    // A negative count has to become 0 before the cast, or it would wrap to a huge unsigned number
    // of frames.
    CreateRenderFromModel(resource->model, frames > 0 ? uint32_t(frames) : 0);
}

void reactive_object::CreateRenderFromModel(vqd::cgs_model* model, uint32_t animationFrames) {
    // A second call leaves the existing record as it is; it does not exchange the model.
    if (RenderRecord() != nullptr) return;
    const uint32_t rowA = param != nullptr ? param->flags_a : 0;
    const uint32_t rowB = param != nullptr ? param->flags_b : 0;
    const int32_t objectClass = param != nullptr ? param->object_class : 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    auto* g = new (std::nothrow) geomRigidMesh(model, (rowA & kRowANoShadow) == 0 ? 1 : 0,
                                               (state & robj_render::kStateFragment) != 0 ? 1 : 0,
                                               objectClass == robj_render::kClassCloth ? 1 : 0);
    // The category is popped before the null test, so that the push is also balanced when the
    // allocation fails.
    vqd::heap_pop_category();
    if (g == nullptr) return;
    AddGeometry(g);
    // The entity may have been hidden before it had a record, so the flag is carried over here.
    if ((m_flags & kEntityFlagHidden) != 0) g->m_hidden = 1;

    body_count = model != nullptr ? int32_t(model->node_count) : 0;
    if (model != nullptr) {
        // The first bounds row holds the centre and, in its fourth value, the radius. The radius
        // fills all of bounds, whose x the sleep and wake tests use as the object's size. Without
        // a model both members keep their earlier values.
        for (int i = 0; i < 3; ++i) centre_offset[i] = model->bounds[0][i];
        const float r = model->bounds[0][3];
        bounds = EntityVec4{r, r, r, r};
    }
    // SetPosition and SetRotation reach the record only if it exists, so a pose set earlier has to
    // be handed over now.
    g->SetPosition(m_position);
    g->SetRotation(EntityVec4{rotation[0], rotation[1], rotation[2], rotation[3]});

    if ((rowA & robj_render::kRowAFadeRamp) != 0 && param != nullptr) {
        // A ramp of no width would divide by zero: such a row keeps the default fade.
        const float width = param->ramp_end - param->ramp_start;
        if (width != 0.0f) {
            // The scale is the inverse of the ramp's width: a ramp from 2 to 6 stores a start of 2
            // and a scale of 0.25.
            g->m_nearOpacity = param->ramp_value;
            g->m_fadeScale = 1.0f / width;
            g->m_fadeStart = param->ramp_start;
        }
    }
    // The record gets pointers into the layout's memory, not values. That memory must stay valid
    // until ClearLayoutVisibility or a new SetLayoutVisibility replaces the pointers.
    g->m_externalVisible = static_cast<const uint8_t*>(layout_visibility[0]);
    g->m_externalDepth = static_cast<const float*>(layout_visibility[1]);
    g->m_externalShadow = static_cast<const uint8_t*>(layout_visibility[3]);
    g->m_lightBank = (state & robj_render::kStateCharaLights) == 0 ? 1 : 0;

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    if (objectClass == robj_render::kClassUmbrella) {
        // The umbrella renderer links itself with its manager; without one the object has no draw node.
        if (renderUmbrella* r = CreateUmbrellaRenderer(g)) {
            AddRenderer(r);
            r->Register();
        }
    } else {
        const uint32_t attributes = g->m_meshFlagUnion;
        if (auto* r = new (std::nothrow) renderMesh(g, ReactivePassMask(attributes, rowA))) {
            AddRenderer(r);
            r->Register();
        }
    }
    vqd::heap_pop_category();

    if (animationFrames > 0) {
        g->m_options |= kMeshOptTimeOffset;
        // 30 applies only when the action manager exists and reports exactly 30; every other case,
        // a missing manager included, counts as 60.
        const float rate = g_pActionManager != nullptr && g_pActionManager->m_framesPerSecond == 30 ? 30.0f : 60.0f;
        g->m_timeOffset = ReactiveAnimationStart(animationFrames, rate);
    }
    if ((state & kObjHeldLook) != 0) g->m_options |= kMeshOptFixedOpacity;
    // The parked and draw mode settings are looked at only for an object that is already held when
    // its record is made.
    if ((state & robj_render::kStateHeld) != 0) {
        if ((state & robj_render::kStateParked) != 0) g->m_options |= kMeshOptShadowAboveCamera;
        if ((rowB & robj_render::kRowBHeldDrawMode) != 0) g->m_shadowKind = robj_render::kHeldDrawMode;
    }
    if ((rowA & robj_render::kRowANoPass5) != 0 || (rowB & robj_render::kRowBNoPass5) != 0)
        g->m_options |= kMeshOptNoPass5;
    if ((rowB & robj_render::kRowBNoPass4And5) != 0) g->m_options |= kMeshOptNoPass4And5;
    EntityVec4 p;
    GetPosition(&p);
    // The fourth value is the ground height under the object. It starts at 0 and stays so until a
    // ground ray has hit something.
    g->m_groundPoint = EntityVec4{p.x, p.y, p.z, 0.0f};
    // The limit is a half height, so a model less than 0.12 high counts as flat.
    if (model != nullptr && model->bounds[1][1] < robj_render::kFlatHalfHeight) state2 |= robj_render::kState2Flat;
    if (param != nullptr && ArmsMeshModel(*param) != -1) ApplyTextureOverrides(g, model);
    // A fading object starts fully transparent; the opacity has to be raised afterwards, for
    // instance through SetAlpha.
    if ((state2 & robj_render::kState2FadeIn) != 0) g->m_maxOpacity = 0.0f;
}

void reactive_object::ApplyTextureOverrides(geomRigidMesh* g, const vqd::cgs_model* model) {
    if (g == nullptr || model == nullptr || model->texture_handles == nullptr || model->texture_keys == nullptr) return;
    // The model's own texture ids, with each of the kind's textures put in place of the one of its name.
    std::vector<uint32_t> table(model->texture_count);
    // The ids go into a table for this one object, so the overrides leave the shared model's own
    // textures unchanged.
    for (uint32_t j = 0; j < model->texture_count; ++j) table[j] = uint32_t(vqd::gs_model_texture_id(model, j));
    const uint32_t overrides = GetReactiveObjectTextureCount(kind);
    for (uint32_t i = 0; i < overrides; ++i) {
        const char* name = GetReactiveObjectTextureName(kind, i);
        const CFileTexture* texture = GetReactiveObjectTexture(kind, i);
        if (name == nullptr || texture == nullptr || texture->texture < 0) continue;
        uint8_t key[32];
        MakeNameKey(key, name);
        // The search goes on after a match, because several slots can carry the same key and each
        // must change. If two overrides have the same name, the later one wins.
        for (uint32_t j = 0; j < model->texture_count; ++j)
            if (std::memcmp(model->texture_keys[j].bytes, key, sizeof key) == 0) table[j] = uint32_t(texture->texture);
    }
    g->SetTextureTable(table.data(), uint32_t(table.size()));
}

// ---- Pose.

void reactive_object::SetPosition(const EntityVec4& position, int64_t arg1, int64_t arg2) {
    // The old position must be read before the base class stores the new one. After two calls in
    // one frame, prev_position holds the position of the first call, not that of the last frame.
    GetPosition(&prev_position);
    Entity::SetPosition(position, arg1, arg2);
    if (geomRigidMesh* g = RenderRecord()) g->SetPosition(position);
}

void reactive_object::SetRotation(const float q[4]) {
    std::memcpy(prev_rotation, rotation, sizeof rotation);
    std::memcpy(rotation, q, sizeof rotation);
    std::memcpy(draw_rotation, q, sizeof draw_rotation);
    if (geomRigidMesh* g = RenderRecord()) g->SetRotation(EntityVec4{q[0], q[1], q[2], q[3]});
}

void reactive_object::SyncPose(int32_t updateGround) {
    if (geomRigidMesh* g = RenderRecord()) {
        // The two palettes take turns, 0, 1, 0, so the index must start as 0 or 1. The record gets
        // its palette before UpdateTransform runs.
        palette_index ^= 1;
        g->SetPalette(body_block.palettes[palette_index]);
        g->UpdateTransform();
        if (updateGround != 0) UpdateGroundRay();
    }
    // The partner takes this object's pose first and then syncs itself, so it follows in the same
    // call. The second test stops an object that is its own partner from recursing; a longer chain
    // of partners must not lead back here either.
    if (partner != nullptr && partner != this) {
        EntityVec4 p;
        GetPosition(&p);
        partner->SetPosition(p);
        partner->SetRotation(rotation);
        partner->SyncPose(updateGround);
    }
    PlaceEffects();
}

void reactive_object::PlaceEffects() {
    // Where the effect strategies are placed this frame: the object's rotation at its position.
    EntityVec4 p;
    GetPosition(&p);
    robj_render::PoseMatrix(effect_matrix, rotation, p);
    PlaceEffectStrategies(effect_matrix);
}

void reactive_object::UpdateGroundRay() {
    geomRigidMesh* g = RenderRecord();
    // An object whose visibility comes from the layout casts no ground ray.
    if (g == nullptr || layout_visibility[0] != nullptr) return;
    const EntityVec4 p = LocalPointToWorld();
    // The ray is answered one call late: this collects the request of the previous call, then a
    // new one goes out below. A handle of 0 means none is pending.
    if (g->m_groundRay != 0) {
        const ct::hit_result* hit = WaitSegmentCast(g->m_groundRay);
        // A miss keeps the last known ground height, so a gap under the object does not make the
        // height jump.
        const float w = hit != nullptr && (hit->flags & ct::kHitFlag) != 0 ? hit->point.y : g->m_groundPoint.w;
        g->m_groundPoint = EntityVec4{p.x, p.y, p.z, w};
        g->m_groundRay = 0;
    }
    const ct::vec4 top{p.x, p.y, p.z, 0.0f};
    const ct::segment down = ct::make_segment(top, ct::vec4{p.x, p.y - robj_render::kGroundRayLength, p.z, 0.0f}, 0.0f);
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    // Without a stage, or with a stage whose handle is still -1, the ray is tested against all
    // collision sets.
    const int32_t handle = stage != nullptr && stage->m_collisionHandle != -1 ? stage->m_collisionHandle : kSegmentCastAllSets;
    g->m_groundRay = RequestSegmentCast(down, robj_render::kGroundRayMask, handle);
}

// ---- Layout visibility.

void reactive_object::SetLayoutVisibility(void* const slots[6]) {
    // A null array clears all six slots. Slots 0, 1 and 3 are read by the record, while
    // UpdateLayoutVisibility writes boxes through slots 2 and 5.
    for (int i = 0; i < 6; ++i) layout_visibility[i] = slots != nullptr ? slots[i] : nullptr;
    if (geomRigidMesh* g = RenderRecord()) {
        g->m_externalVisible = static_cast<const uint8_t*>(layout_visibility[0]);
        g->m_externalDepth = static_cast<const float*>(layout_visibility[1]);
        g->m_externalShadow = static_cast<const uint8_t*>(layout_visibility[3]);
        UpdateLayoutVisibility();
    }
}

void reactive_object::ClearLayoutVisibility() {
    for (void*& slot : layout_visibility) slot = nullptr;
    // The layout's run-time copies stop following the object too.
    layoutSlots.visibility = nullptr;
    layoutSlots.value = nullptr;
    layoutSlots.bounds = nullptr;
    // The record has its own copies of three of these pointers, so they must be cleared with the
    // slots, or it would go on reading the layout's memory.
    if (geomRigidMesh* g = RenderRecord()) {
        g->m_externalVisible = nullptr;
        g->m_externalDepth = nullptr;
        g->m_externalShadow = nullptr;
    }
}

void reactive_object::UpdateLayoutVisibility() {
    geomRigidMesh* g = RenderRecord();
    if (g == nullptr || layout_visibility[2] == nullptr) return;
    const float(&w)[4][4] = g->WorldMatrix();
    const ct::vec4 m[4] = {{w[0][0], w[0][1], w[0][2], w[0][3]},
                           {w[1][0], w[1][1], w[1][2], w[1][3]},
                           {w[2][0], w[2][1], w[2][2], w[2][3]},
                           {w[3][0], w[3][1], w[3][2], w[3][3]}};
    const OrientedBox& local = g->LocalBox();
    ct::orbox objectBox{};
    TransformOrientedPoint(&objectBox, ct::aabox{robj_render::Vec(local.centre), robj_render::Vec(local.halfExtents)}, m);
    // Slot 2 must point to room for a whole ct::orbox, since the world box is copied over it. The
    // same holds for slot 5 below.
    std::memcpy(layout_visibility[2], &objectBox, sizeof objectBox);

    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) {
        layout_visibility[3] = nullptr;
        return;
    }
    if (layout_visibility[5] == nullptr) return;
    ct::aabox bounds{};
    OrientedBoxWorldBounds(objectBox, &bounds);
    const ct::vec4 c = bounds.centre, e = bounds.half;
    // Straight down is the starting value, and a direction of zero length falls back to it too,
    // which avoids a division by zero.
    float dir[4] = {0, -1, 0, 0};
    lights->GetDirLightDir(int32_t(g->m_lightBank), 0, dir, nullptr);
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    ct::vec4 L{0, -1, 0, 0};
    if (length > 0.0f) L = ct::vec4{dir[0] / length, dir[1] / length, dir[2] / length, 0};
    const float horizontal = std::sqrt(L.x * L.x + L.z * L.z);
    // The light's compass heading sets which way the shadow box points. A vertical light has none,
    // so +z is taken.
    const ct::vec4 h = horizontal > 0.0f ? ct::vec4{L.x / horizontal, 0, L.z / horizontal, 0} : ct::vec4{0, 0, 1, 0};
    const float ex = std::fabs(e.x), ey = std::fabs(e.y), ez = std::fabs(e.z);
    const float diagonal = std::sqrt(ex * ex + ey * ey + ez * ez);
    // A light along the horizon would stretch the box without end: it reaches as far as the object is wide.
    const float ly = std::fabs(L.y) > 1e-6f ? std::fabs(L.y) : 1.0f;
    ct::aabox shadowLocal{};
    shadowLocal.centre = ct::vec4{0, diagonal, 0, 0};
    // The box is as wide as the object's footprint diagonal and gets longer as the light sinks.
    // Half extents of 2, 1 and 2 give a diagonal of 3: the half length is 6 under a vertical light
    // and 12 when the light's y is 0.5.
    shadowLocal.half = ct::vec4{std::sqrt(ex * ex + ez * ez), diagonal, 2.0f * diagonal / ly, 0};
    shadowLocal.centre.w = std::sqrt(shadowLocal.half.x * shadowLocal.half.x + shadowLocal.half.y * shadowLocal.half.y +
                                     shadowLocal.half.z * shadowLocal.half.z);
    const float a = std::atan2(h.x, h.z);
    const float ca = std::cos(a), sa = std::sin(a);
    // Row 2 equals the heading, so the box's long z axis runs along the light: a light towards +x
    // gives (1, 0, 0). The origin is the bottom of the world bounds, and as the local centre is
    // raised by its half height, the box stands on that level.
    const ct::vec4 place[4] = {{ca, 0, -sa, 0}, {0, 1, 0, 0}, {sa, 0, ca, 0}, {c.x, c.y - e.y, c.z, 1}};
    ct::orbox shadowBox{};
    TransformOrientedPoint(&shadowBox, shadowLocal, place);
    std::memcpy(layout_visibility[5], &shadowBox, sizeof shadowBox);
}

void reactive_object::SetAlpha(float alpha) {
    geomRigidMesh* g = RenderRecord();
    if (g == nullptr) return;
    // Without a record the value is not kept anywhere, and Alpha reports 1 for such an object.
    g->m_maxOpacity = alpha;
    if (alpha < robj_render::kHiddenAlpha) g->m_options |= kMeshOptHideOneFrame;
}

float reactive_object::Alpha() const {
    const geomRigidMesh* g = RenderRecord();
    return g != nullptr ? g->m_maxOpacity : 1.0f;
}


// ---- The model's box as static collision.

void reactive_object::AddModelBoxStaticCollision() {
    geomRigidMesh* g = RenderRecord();
    if (g == nullptr) return;
    constexpr int32_t kLowClass = 4;
    constexpr float kLowTop = 0.77f;
    constexpr uint32_t kRowAAltClass = 1u << 28;
    const OrientedBox& local = g->LocalBox();
    ct::vec4 centre{local.centre.x, local.centre.y, local.centre.z, 0};
    ct::vec4 half{local.halfExtents.x, local.halfExtents.y, local.halfExtents.z, 0};
    const int32_t objectClass = param != nullptr ? param->object_class : 0;
    if (objectClass == kLowClass && 2.0f * half.y > kLowTop) {
        // A low prop's box is cut down to 0.77 high; its bottom stays where it was.
        const float cut = half.y - 0.5f * kLowTop;
        // With a centre and half height of 1 the box spans 0 to 2. The cut is 0.615, which leaves
        // both at 0.385, so the box spans 0 to 0.77.
        half.y = 0.5f * kLowTop;
        centre.y -= cut;
    }
    // The length of the half diagonal is taken after the cut, so that it fits the lowered box.
    half.w = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    const float(&w)[4][4] = g->WorldMatrix();
    float rows[4][4];
    std::memcpy(rows, w, sizeof rows);
    const Vec4f q = QuatFromMatrix(rows);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The turn is normalised, and a quaternion of zero length becomes the identity instead of
    // dividing by zero.
    const float turn[4] = {n > 0 ? q.x / n : 0.0f, n > 0 ? q.y / n : 0.0f, n > 0 ? q.z / n : 0.0f, n > 0 ? q.w / n : 1.0f};
    auto* part = new StaticCollisionPart;
    BuildStaticCollisionPart(part, centre, half, turn, ct::vec4{w[3][0], w[3][1], w[3][2], 0},
                             (param != nullptr && (param->flags_a & kRowAAltClass) != 0) ? 1 : 0,
                             objectClass != kLowClass ? 1 : 0);
    // The object keeps the pointer in its list. Each call appends another part, so calling this
    // twice leaves two boxes.
    collision_parts.push_back(part);
}
