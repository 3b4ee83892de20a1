/*
 * Highlights keep intrusive lists: the manager lists groups, a group lists the elements that share
 * its look and pulse, and a HighlightHolder lists its current and fading elements. SetRequest
 * makes an element for a human or an object and attaches it to the group with the requested id,
 * making group and manager if needed. The manager's IsActive then steps the groups, which step and
 * delete their elements, and RunPass draws what is left. Holder and group can both delete an
 * element, so its destructor takes it out of every list; no owner may keep a bare pointer across
 * an update.
 */
#include "src/effect/effect_highlight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "engine/gs/model_draw.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/entity/entity.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"
#include "src/reactive_object/reactive_object.h"
#include "src/render_target/render_target.h"
#include "src/stage/effect_update.h"

// ---- presets

namespace effect_highlight_presets {

constexpr HighlightPreset kDefault = {
    1, 120, {{0, 0, {0, 0, 0}, 0}, {0.5f, 0, {0.75f, 0.9f, 1.5f}, 0}, {0, 0, {0, 0, 0}, 0}}, 1.5f, 2.0f};
// A fade of 0.02 gives a level step of 1 / 0.02 = 50, clamped to 1, so layer 0 is at full level
// after the first counted frame.
constexpr HighlightPreset kSoft = {
    0, 60, {{0.5f, 0, {0.13f, 0.13f, 0.13f}, 0.02f}, {0.3f, 1.0f, {0.3f, 0.3f, 0.5f}, 0}, {0, 0, {0, 0, 0}, 0}}, 0.2f, 2.5f};
// Layers 1 and 2 both span the whole period but lie half of it apart: at frame 0 the first is at
// its peak and the second is dark.
constexpr HighlightPreset kPulse = {
    0, 30, {{0, 0, {0.4f, 0.4f, 0.4f}, 0}, {1.0f, 0, {0.9f, 0.9f, 0.9f}, 0}, {1.0f, 0.5f, {0.3f, 0.3f, 0.3f}, 0}}, 1.0f, 0.8f};

// Requests and groups keep pointers into this table, so entries must stay in place while one of
// them is in use.
HighlightPreset g_table[kHighlightPresetCount];
bool g_built = false;

}  // namespace effect_highlight_presets

void InitHighlightPresets() {
    using namespace effect_highlight_presets;
    g_table[0] = g_table[1] = kSoft;
    g_table[2] = g_table[3] = kPulse;
    g_built = true;
}

const HighlightPreset* DefaultHighlightPreset() { return &effect_highlight_presets::kDefault; }

// The table is filled on the first valid lookup, so callers need not run InitHighlightPresets
// themselves.
const HighlightPreset* GetHighlightPreset(int32_t n) {
    if (n < 0 || uint32_t(n) >= kHighlightPresetCount) return nullptr;
    if (!effect_highlight_presets::g_built) InitHighlightPresets();
    return &effect_highlight_presets::g_table[n];
}

void InitHighlightRequest(HighlightRequest* request) {
    request->groupId = kHighlightNewGroup;
    request->preset = DefaultHighlightPreset();
    request->presetIndex = -1;
}

// Sets human, object and model to null; CreateHighlightElem makes nothing from such a target.
void ClearHighlightList(HighlightTarget* target) { *target = HighlightTarget{}; }

void SetHighlightPreset(HighlightRequest* request, int32_t n) {
    const HighlightPreset* p = GetHighlightPreset(n);
    // An entry outside the table would point past it: the request keeps its look.
    if (request == nullptr || p == nullptr) return;
    request->preset = p;
    request->presetIndex = n;
}

// ---- elements

EffectHighlightElem::~EffectHighlightElem() {
    holderLink.unlink();
    groupLink.unlink();
    drawLink.unlink();
}

bool EffectHighlightElem::IsDrawable() const { return visible != 0 && startDelay <= 0; }

// fadeOut runs from 0 (fully shown) to 1 (gone). While the element is held or lingering it moves
// back towards 0, so one that is taken up again in mid-fade recovers gradually. With a linger of
// 30 and no fade yet, the element stays for 30 updates, fades over the next nine and is reported
// dead by the 39th.
bool EffectHighlightElem::Update() {
    constexpr float kStep = 0.11111111f;
    // The start delay runs down whether or not the element is held, so an early release does not
    // stop it.
    if (startDelay > 0) --startDelay;
    if (held != 0 || linger > 0) {
        if (held == 0) --linger;
        fadeOut = fadeOut - kStep > 0.0f ? fadeOut - kStep : 0.0f;
    } else {
        // Nine steps of a ninth reach 1 (the float sum stops a hair below it).
        fadeOut = fadeOut + kStep < 0.9999f ? fadeOut + kStep : 1.0f;
    }
    return held != 0 || fadeOut < 1.0f;
}

namespace effect_highlight_geometry {

// Row-vector order: the result applies a first, then b. The product is built in a local, so out
// may be the same matrix as a or b.
void Multiply(EffectMatrix& out, const EffectMatrix& a, const EffectMatrix& b) {
    EffectMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[i][k] = a[i][0] * b[0][k] + a[i][1] * b[1][k] + a[i][2] * b[2][k] + a[i][3] * b[3][k];
    std::memcpy(out, r, sizeof r);
}

// Turns v by the unit quaternion q (x, y, z, w) without building a matrix: t = 2 * cross(q.xyz,
// v), then v + w * t + cross(q.xyz, t). A quarter turn about z, q = (0, 0, 0.707, 0.707), takes
// (1, 0, 0) to (0, 1, 0).
void Rotate(float* out, const float* q, const float* v) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float tx = 2.0f * (y * v[2] - z * v[1]), ty = 2.0f * (z * v[0] - x * v[2]), tz = 2.0f * (x * v[1] - y * v[0]);
    out[0] = v[0] + w * tx + (y * tz - z * ty);
    out[1] = v[1] + w * ty + (z * tx - x * tz);
    out[2] = v[2] + w * tz + (x * ty - y * tx);
}

// The render record of a reactive object (null for other entities and before the object has one).
const geomRigidMesh* RenderRecordOf(const Entity* object) {
    const auto* r = dynamic_cast<const reactive_object*>(object);
    return r != nullptr ? r->RenderRecord() : nullptr;
}

const vqd::cgs_model* FirstDrawModel(const CHumanDraw* draw) {
    CHumanMesh* mesh = draw != nullptr ? draw->GetMainModel() : nullptr;
    return mesh != nullptr ? mesh->model : nullptr;
}

}  // namespace effect_highlight_geometry

// Uses the bones when the draw has at least 72 with matrices, since they follow the pose;
// otherwise the box of the main model under the human's world matrix. Without a model there is no
// rectangle.
bool EffectHighlightElemHuman::GetScreenRect(ScreenRect* out, const EffectMatrix& vp) {
    using namespace effect_highlight_geometry;
    if (human == nullptr) return false;
    EffectMatrix world;
    human->GetWorldMatrix(&world[0][0]);
    const CHumanDraw* draw = human->m_humanDraw;
    if (draw != nullptr && draw->m_boneCount >= 72 && draw->m_boneMatrices != nullptr) {
        // The full product: an affine one would drop the projection's fourth column and with it the depth
        // the points are divided by.
        EffectMatrix clip;
        Multiply(clip, world, vp);
        return ProjectHumanToScreenRect(out, draw, clip) != 0;
    }
    const vqd::cgs_model* model = FirstDrawModel(draw);
    if (model == nullptr) return false;
    float corners[8][4];
    GetModelBoxCorners(corners, model, world);
    return ProjectPointsToScreenRect(out, corners, 8, vp) != 0;
}

void EffectHighlightElemHuman::DrawMask() {
    if (human == nullptr || human->m_humanDraw == nullptr) return;
    // The array's length and the count passed below must stay equal.
    const void* scratch[96];
    human->m_humanDraw->DrawMask(scratch, 96);
}

// The null test has to come before the calls on human; the base test covers visibility and the
// start delay.
bool EffectHighlightElemHuman::IsDrawable() const {
    return EffectHighlightElem::IsDrawable() && human != nullptr && human->IsDrawnInMainPasses() &&
           human->m_drawSkipped == 0;
}

// Needs a non-null object. An entity that is not a reactive object gets the identity rotation, so
// only its position counts.
void EffectHighlightElemReactiveObject::WorldMatrix(EffectMatrix& out) const {
    float q[4] = {0, 0, 0, 1};
    if (const auto* r = dynamic_cast<const reactive_object*>(object)) std::memcpy(q, r->rotation, sizeof q);
    vqd::MatrixFromQuat(out, q);
    EntityVec4 p;
    object->GetPosition(&p);
    // Written after MatrixFromQuat so that the position is what ends up in the translation row.
    out[3][0] = p.x, out[3][1] = p.y, out[3][2] = p.z, out[3][3] = 1.0f;
}

bool EffectHighlightElemReactiveObject::GetScreenRect(ScreenRect* out, const EffectMatrix& vp) {
    using namespace effect_highlight_geometry;
    if (object == nullptr || model == nullptr) return false;
    float q[4] = {0, 0, 0, 1};
    if (const auto* r = dynamic_cast<const reactive_object*>(object)) std::memcpy(q, r->rotation, sizeof q);
    const float* centre = model->bounds[0];
    const float* half = model->bounds[1];
    EntityVec4 p;
    object->GetPosition(&p);
    float corners[8][4];
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is +x, -y, +z from the centre.
    for (int i = 0; i < 8; ++i) {
        const float local[3] = {centre[0] + ((i & 1) ? half[0] : -half[0]), centre[1] + ((i & 2) ? half[1] : -half[1]),
                                centre[2] + ((i & 4) ? half[2] : -half[2])};
        float turned[3];
        Rotate(turned, q, local);
        // The box is turned about the object's origin, not its own centre, because the centre
        // offset is already part of local.
        corners[i][0] = p.x + turned[0], corners[i][1] = p.y + turned[1], corners[i][2] = p.z + turned[2];
        corners[i][3] = 1.0f;
    }
    bool found = ProjectBoxToScreenRect(out, corners, vp) != 0;
    // The parts of a model of several nodes can move away from its box: their origins count too.
    const geomRigidMesh* g = RenderRecordOf(object);
    // The smaller of the two counts keeps the read inside the record's matrices; no record or no
    // matrices gives 0 and skips the step below.
    const uint32_t nodes = g != nullptr && g->NodeMatrices() != nullptr ? std::min(model->node_count, g->NodeMatrixCount()) : 0;
    if (model->node_count > 1 && nodes > 1) {
        ScreenRect origins;
        // Starts at the second matrix and so passes one fewer: the first node is left to the box.
        if (ProjectNodeOriginsToScreenRectMargin(&origins, reinterpret_cast<const EffectMatrix*>(g->NodeMatrices() + 1),
                                                 int32_t(nodes - 1), 0.2f, vp) != 0) {
            // When the box gave no rectangle, out holds nothing to merge with, so the origins'
            // rectangle replaces it.
            if (found) {
                out->x0 = std::min(out->x0, origins.x0), out->y0 = std::min(out->y0, origins.y0);
                out->x1 = std::max(out->x1, origins.x1), out->y1 = std::max(out->y1, origins.y1);
            } else {
                *out = origins;
            }
            found = true;
        }
    }
    return found;
}

// Relies on rect having been filled for this view before a fading element is drawn, and on the
// current render target's size to turn its fractions into pixels.
void EffectHighlightElemReactiveObject::DrawMask() {
    if (model == nullptr) return;
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    if (fadeOut > 0.0f) {
        // The mask shrinks towards the rectangle's centre as the element fades.
        const float f = fadeOut, cx = (rect.x0 + rect.x1) * 0.5f, cy = (rect.y0 + rect.y1) * 0.5f;
        auto px = [](float v, float size) {
            const float p = v * size;
            return int32_t(p < 0.0f ? 0.0f : (p > size ? size : p));
        };
        // Each edge is blended with the centre by f. For a rectangle from 0.2 to 0.6 the centre is
        // 0.4, so at f = 0.5 the edges are 0.3 and 0.5; at f = 1 they meet.
        const int32_t r[4] = {px(rect.x0 * (1 - f) + cx * f, W), px(rect.y0 * (1 - f) + cy * f, H),
                              px(rect.x1 * (1 - f) + cx * f, W), px(rect.y1 * (1 - f) + cy * f, H)};
        vqd::gs_set_screen_rect(r, 7);
    }
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(1);
    if (const geomRigidMesh* g = effect_highlight_geometry::RenderRecordOf(object);
        g != nullptr && g->CurrentMatrices() != nullptr) {
        // The object's own node matrices, made from its base matrix when its pose was last handed over.
        RigidModelDraw request;
        request.model = model;
        request.palette = g->CurrentMatrices();
        request.paletteCount = g->NodeMatrixCount();
        DrawRigidModel(request);
    } else {
        EffectMatrix world;
        WorldMatrix(world);
        // With no node matrices, the whole mesh range is drawn under the one world matrix.
        vqd::gs_set_world_matrix(&world[0][0]);
        vqd::gs_model_draw_mesh_range_rigid(model, 0, model->mesh_count);
    }
    // Same condition as where it was set: the shrunken rectangle belongs to this element and must
    // not cut later draws.
    if (fadeOut > 0.0f) vqd::gs_set_screen_rect(nullptr, 7);
}

bool EffectHighlightElemReactiveObject::IsDrawable() const {
    if (!EffectHighlightElem::IsDrawable() || object == nullptr || model == nullptr) return false;
    // A reactive object is drawn when its render record passed this frame's visibility test (hidden
    // objects and those culled by distance fail it); another entity when it is not hidden.
    if (dynamic_cast<const reactive_object*>(object) != nullptr) {
        const geomRigidMesh* g = effect_highlight_geometry::RenderRecordOf(object);
        return g != nullptr && g->m_visible != 0;
    }
    return (object->GetFlags() & kEntityFlagHidden) == 0;
}

// ---- groups

HighlightGroup::HighlightGroup(int32_t groupId, const HighlightPreset* look) : id(groupId), preset(look) {
    for (int k = 0; k < 3; ++k) levels[k] = preset->layers[k].fade != 0.0f ? 0.0f : 1.0f;
}

HighlightGroup::~HighlightGroup() {
    while (EffectHighlightElem* e = elements.next_owner()) delete e;
    managerLink.unlink();
}

// While the group's frame is still 0, new elements appear one after another and the pulse waits
// until nine updates after the latest start. An element that joins a running group has no delay
// and is shown at once.
void HighlightGroup::AddElem(EffectHighlightElem* element) {
    if (frame == 0) {
        const float s = HighlightStagger();
        element->startDelay = int32_t(s);
        const int32_t last = int32_t(s) + 9;
        // The longest wait wins: staggers of 0, 3 and 5.7 give element delays of 0, 3 and 5 and a
        // group delay of 9, then 12, then 14.
        startDelay = last > startDelay ? last : startDelay;
    }
    element->groupLink.insert_after(elements);
}

// During the start delay neither frame nor the levels move, but the elements are still updated, so
// their own delays and fades go on.
bool HighlightGroup::Update() {
    if (startDelay > 0) {
        --startDelay;
    } else {
        ++frame;
        for (int k = 0; k < 3; ++k) {
            const float fade = preset->layers[k].fade;
            if (levels[k] < 1.0f && fade > 0.0f) levels[k] = levels[k] + 1.0f / fade < 1.0f ? levels[k] + 1.0f / fade : 1.0f;
        }
    }
    for (EffectHighlightElem* e = elements.next_owner(); e != nullptr;) {
        // Read before the update, because the element and its link may be deleted on the next
        // line.
        EffectHighlightElem* next = e->groupLink.next_owner();
        if (!e->Update()) delete e;
        e = next;
    }
    return !elements.empty();
}

bool HighlightGroup::GetLayerColours(float (*colours)[4]) const {
    // A period of 0 or less would divide by zero: the pulse stands still.
    const float t = preset->period > 0 ? float(frame % preset->period) / float(preset->period) : 0.0f;
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const HighlightPreset::Layer& l = preset->layers[k];
        float intensity = 0.0f;
        if (l.width > 0.0f) {
            // Half the width is added so that the peak falls where t + phase is a whole number.
            // The sum can pass 2, hence a loop: at frame 54 of 60, phase 1 and width 0.3 give 0.9
            // + 1 + 0.15 = 2.05, which wraps to 0.05.
            float x = t + l.phase + l.width * 0.5f;
            while (x > 1.0f) x -= 1.0f;
            // Inside its window the pulse rises from 0 to 2, not 1, and falls back. The default
            // look's layer 1 (width 0.5) has x = 0.25 at frame 0, so intensity 2 and red 0.75 * 2
            // = 1.5; from frame 30 to 90 of 120 it is dark.
            intensity = x < l.width ? 1.0f - std::cos(6.2831855f * x / l.width) : 0.0f;
        }
        for (int c = 0; c < 3; ++c) {
            colours[k][c] = l.rgb[c] * intensity * levels[k];
            // The threshold is 1/255: one channel of one layer above it is enough to make the
            // group worth drawing.
            any = any || colours[k][c] > 0.003921569f;
        }
        colours[k][3] = 0.0f;
    }
    return any;
}

// ---- manager

namespace effect_highlight_pool {
// Pool slots are indices into this list, not target numbers. Its length must match targetSizes and
// the uses array of HighlightDrawContext. Target 13 is also kHazeTarget, so the haze draws into it
// too.
constexpr int32_t kTargets[kHighlightTargetCount] = {23, 22, 17, 21, 16, 20, 15, 19, 14, 13, 11};
}

EffectHighlightMngr::EffectHighlightMngr() {
    pool.count = kHighlightTargetCount;
    pool.targets = effect_highlight_pool::kTargets;
    // The pool points into this manager's own array, so the pool must not outlive the manager.
    pool.sizes = targetSizes;
    pool.FillSizes();
}

EffectHighlightMngr::~EffectHighlightMngr() {
    while (HighlightGroup* g = groups.next_owner()) delete g;
    drawLink.unlink();
}

int32_t EffectHighlightMngr::Setup() {
    MoveEffectUpdaterToGroup(this, 7, &drawLink);
    return 1;
}

int32_t EffectHighlightMngr::IsActive() {
    // Each update starts the stagger afresh, so elements added between two updates are spread
    // among themselves only.
    stagger = 0.0f;
    for (HighlightGroup* g = groups.next_owner(); g != nullptr;) {
        HighlightGroup* next = g->managerLink.next_owner();
        // A group whose last element has gone is deleted here; holders have no pointer to groups,
        // only the id they asked for.
        if (!g->Update()) delete g;
        g = next;
    }
    return groups.empty() ? 0 : 1;
}

void EffectHighlightMngr::RunPass(int32_t) {
    // Sizes are read again before the groups draw, so a target whose size has changed is used at
    // its present size.
    pool.FillSizes();
    for (HighlightGroup* g = groups.next_owner(); g != nullptr; g = g->managerLink.next_owner())
        if (!g->elements.empty()) g->Draw();
}

// Without a manager the answer is 0, no delay. AttachHighlightElem calls AddElem after the group
// is registered, so a manager exists by then.
float HighlightStagger() {
    EffectHighlightMngr* m = EffectHighlightMngr::GetInstance();
    if (m == nullptr) return 0.0f;
    const float s = m->stagger;
    // Calls within one update give 0, 3, 5.7, 8.13 and so on: the gaps shrink, and the delay
    // levels off below 30 however many elements join.
    m->stagger = s + (30.0f - s) * 0.1f;
    return s;
}

HighlightGroup* FindHighlightGroup(int32_t id) {
    EffectHighlightMngr* m = EffectHighlightMngr::GetInstance();
    if (m == nullptr) return nullptr;
    for (HighlightGroup* g = m->groups.next_owner(); g != nullptr; g = g->managerLink.next_owner())
        if (g->id == id) return g;
    return nullptr;
}

// Takes ownership in both cases: on false the group is already deleted and the caller must not
// touch it.
bool RegisterHighlightGroup(HighlightGroup* group) {
    EffectHighlightMngr* m = CreateEffectManager<EffectHighlightMngr>(1);
    if (m == nullptr) {
        delete group;
        return false;
    }
    group->managerLink.insert_after(m->groups);
    return true;
}

HighlightGroup* CreateHighlightGroup(const HighlightRequest& request) {
    const HighlightPreset* preset = request.preset != nullptr ? request.preset : DefaultHighlightPreset();
    // Push and pop must stay paired around the allocation, ahead of any return.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* g = new (std::nothrow) HighlightGroup(request.groupId, preset);
    vqd::heap_pop_category();
    if (g == nullptr || !RegisterHighlightGroup(g)) return nullptr;
    return g;
}

// kHighlightNewGroup is never looked up, so each such request gets a group of its own. When a
// group is found, its look stays and the request's preset is ignored. On false the element still
// belongs to the caller.
bool AttachHighlightElem(const HighlightRequest& request, EffectHighlightElem* element) {
    HighlightGroup* g = request.groupId != kHighlightNewGroup ? FindHighlightGroup(request.groupId) : nullptr;
    if (g == nullptr) g = CreateHighlightGroup(request);
    if (g == nullptr) return false;
    g->AddElem(element);
    return true;
}

EffectHighlightElem* CreateHighlightElem(const HighlightRequest& request, const HighlightTarget& target) {
    EffectHighlightElem* e = nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    // A human takes precedence when the target names both; a target with neither leaves e null.
    if (target.human != nullptr)
        e = new (std::nothrow) EffectHighlightElemHuman(target.human);
    else if (target.object != nullptr)
        e = new (std::nothrow) EffectHighlightElemReactiveObject(target.object, target.model);
    vqd::heap_pop_category();
    if (e == nullptr) return nullptr;
    // Held from the start, otherwise the first update would already begin to fade it.
    e->held = 1;
    if (!AttachHighlightElem(request, e)) {
        delete e;
        return nullptr;
    }
    return e;
}

// ---- holder

int32_t HighlightHolder::SetRequest(const HighlightRequest& request, const HighlightTarget& target) {
    // The same group id while an element is current only holds that element again: a changed
    // target or preset has no effect until the id changes or the element is gone.
    EffectHighlightElem* now = Current();
    if (now != nullptr && request.groupId == requestId) {
        now->held = 1;
        return 1;
    }
    EffectHighlightElem* e = CreateHighlightElem(request, target);
    // The old element has not been touched yet, so a failure leaves the current highlight as it
    // was.
    if (e == nullptr) return 0;
    if (now != nullptr) {
        // A held element starts to fade at once. One that was already released keeps the linger it
        // was given.
        if (now->held != 0) {
            now->held = 0;
            now->linger = 0;
        }
        now->holderLink.insert_after(fading);
    }
    e->holderLink.insert_after(current);
    requestId = request.groupId;
    return 1;
}

void HighlightHolder::Release(int32_t linger) {
    EffectHighlightElem* now = Current();
    // A second Release changes nothing, so the first linger value stands.
    if (now == nullptr || now->held == 0) return;
    now->held = 0;
    now->linger = linger;
}

// Hidden elements go on counting delays and fades, since Update does not look at visible.
void HighlightHolder::SetVisible(int32_t value) {
    for (EffectList<EffectHighlightElem>* list : {&current, &fading})
        for (EffectHighlightElem* e = list->next_owner(); e != nullptr; e = e->holderLink.next_owner()) e->visible = value;
}

// Deletes without a fade. The groups lose these elements too, and one left empty goes at the
// manager's next update.
void HighlightHolder::Clear() {
    while (EffectHighlightElem* e = current.next_owner()) delete e;
    while (EffectHighlightElem* e = fading.next_owner()) delete e;
}
