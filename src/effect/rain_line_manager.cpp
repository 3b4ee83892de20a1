/*
 * Turns rain records into groups, and groups into falling drops. CreateStageRainLines checks each
 * record and links a group for it into the manager's list. Once per update IsActive builds one
 * frame of shared values, lets the groups emit drops along their segments, then moves the shared
 * drops. Drawing happens later and separately, through RunPass for the shared buffer and through a
 * draw node for a sorted group. Emitter arrays exist just while a group is visible, so the anchor
 * words a record points to must outlive its group.
 */
#include "src/effect/rain_line_manager.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/matrix_affine.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/motion/solver_math.h"
#include "src/scene/scene_pass.h"
#include "src/stage/effect_update.h"
#include "src/stage/stage_rain.h"
#include "src/wanderer/random15.h"

namespace {
namespace rain_line_manager {

float WordFloat(const uint32_t* w, uint32_t index) { return std::bit_cast<float>(w[index]); }

void ReadVector(float out[4], const uint32_t* words, uint32_t byteOffset) {
    for (uint32_t k = 0; k < 4; ++k) out[k] = WordFloat(words, byteOffset / 4 + k);
}

void SetIdentity(float* m) {
    for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

// A 15-bit random number scaled by 1/32767, so 32767 gives 1 and both ends of the range can occur.
float Unit() { return float(Random15()) * kRandom15ToUnit; }

// One drop at a random point of the segment, falling at a random speed up to 1/600 m per update (a refused
// spawn loses it).
void SpawnOnSegment(const float* a, const float* b, EffectStageRainLinePtclMngr& buffer, const StageRainLineParams& params) {
    const float r1 = Unit();
    const float r2 = Unit();
    const float position[4] = {a[0] + r1 * (b[0] - a[0]), a[1] + r1 * (b[1] - a[1]), a[2] + r1 * (b[2] - a[2]), 1.0f};
    // The birth speed constant is negative, so the random factor gives a drop anything from rest
    // to a slight downward speed; gravity does the rest in the buffer's update.
    const float velocity[4] = {0.0f, r2 * kStageRainBirthSpeed, 0.0f, 0.0f};
    buffer.Spawn(position, velocity, params);
}

}  // namespace rain_line_manager
}  // namespace

// ---- groups

EffectStageRainLineGroup::EffectStageRainLineGroup() = default;

// Unlinking here lets the owners simply delete a group: the list stays whole without a separate
// removal step.
EffectStageRainLineGroup::~EffectStageRainLineGroup() {
    Reset();
    link.unlink();
}

// Leaves the record, target, id and phase alone, so BuildEmitters can rebuild the arrays from the
// record at a later update. The carried drop fractions and clip codes are lost.
void EffectStageRainLineGroup::Reset() {
    delete[] emitters;
    delete[] anchorStates;
    emitters = nullptr;
    anchorStates = nullptr;
    anchorCount = emitterCount = 0;
    ready = 0;
}

// Works in two passes: the first copies the anchors and counts segment starts, the second fills
// exactly that many emitters. With w values 0, 0, 1 the segments are 0-1 and 1-2; with 0, 1, 0, 1
// they are 0-1 and 2-3. A record without anchors becomes ready with no emitters. If an allocation
// fails, ready stays 0 and the next visible update tries again from a fresh Reset.
bool EffectStageRainLineGroup::BuildEmitters() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    Reset();
    const uint32_t n = record.anchorCount;
    bool ok = true;
    if (n != 0) {
        anchorStates = new (std::nothrow) StageRainAnchorState[n];
        ok = anchorStates != nullptr;
    }
    if (ok) {
        anchorCount = n;
        uint32_t m = 0;
        for (uint32_t i = 0; i < n; ++i) {
            StageRainAnchorState& s = anchorStates[i];
            // Code 0 means inside the view, so a segment counts as visible until its anchors get
            // their first real codes, which can take eight updates.
            s.top = s.bottom = 0;
            for (uint32_t k = 0; k < 4; ++k) s.anchor[k] = rain_line_manager::WordFloat(record.anchors, 4 * i + k);
            // A last anchor with w = 0 would lead past the record: it ends its polyline instead.
            if (s.anchor[3] == 0.0f && i + 1 < n) ++m;
        }
        if (m != 0) {
            emitters = new (std::nothrow) StageRainEmitter[m];
            ok = emitters != nullptr;
        }
        if (ok) {
            emitterCount = m;
            uint32_t e = 0;
            for (uint32_t i = 0; i + 1 < n; ++i) {
                if (anchorStates[i].anchor[3] != 0.0f) continue;
                const float* a = anchorStates[i].anchor;
                const float* b = anchorStates[i + 1].anchor;
                const float dx = b[0] - a[0], dz = b[2] - a[2];
                emitters[e].rate = std::sqrt(dx * dx + dz * dz);
                // A random starting fraction keeps segments of equal length from releasing their
                // drops in the same update.
                emitters[e].accumulator = rain_line_manager::Unit();
                emitters[e].start = i;
                ++e;
            }
            ready = 1;
        }
    }
    vqd::heap_pop_category();
    return ok;
}

void GetStageRainRecordMatrix(float out[16], const StageRainRecord& r) {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {r.position[0], r.position[1], r.position[2], 1}};
    float rotated[4][4];
    vqd::MatrixRotateByQuat(rotated, m, r.rotation);
    // Scales the three axis rows after the rotation and leaves row 3, the translation, as it is;
    // the scale therefore acts along the box's own axes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) rotated[i][j] *= r.scale[i];
    std::memcpy(out, rotated, sizeof rotated);
}

float EffectStageRainLineGroup::GetBoxMinZ(const float* matrix) const {
    float world[16], both[16];
    GetStageRainRecordMatrix(world, record);
    // Points are row vectors, so the world matrix comes first and z is read from column 2
    // (elements 2, 6, 10 and 14).
    Motion::solver_math::MatrixMul(both, world, matrix);
    float zmin = INFINITY;
    // The three bits of c choose the sign on each axis: c = 5 is the corner at +x, -y, +z.
    for (int c = 0; c < 8; ++c) {
        const float p[3] = {record.centre[0] + ((c & 1) ? record.halfExtents[0] : -record.halfExtents[0]),
                            record.centre[1] + ((c & 2) ? record.halfExtents[1] : -record.halfExtents[1]),
                            record.centre[2] + ((c & 4) ? record.halfExtents[2] : -record.halfExtents[2])};
        const float z = p[0] * both[2] + p[1] * both[6] + p[2] * both[10] + both[14];
        zmin = std::fmin(zmin, z);
    }
    return zmin;
}

uint32_t StageRainClipCode(const float* p, const float* m, float distanceLimit) {
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    uint32_t code = 0;
    float x = c[0], y = c[1];
    if (c[3] <= kStageRainEyeEpsilon) {
        code = 16;
    } else {
        if (c[3] > distanceLimit) code = 32;
        const float inv = 1.0f / c[3];
        x *= inv;
        y *= inv;
    }
    if (x < -1.0f) code |= 1;
    else if (x > 1.0f) code |= 2;
    if (y < -1.0f) code |= 4;
    else if (y > 1.0f) code |= 8;
    return code;
}

// The accumulator carries the part of a drop left over from earlier updates. A 10 m segment at one
// drop per second per metre and dt = 1 adds 10 × 0.016667 = 0.1667 per update, so a drop falls
// about every sixth update.
void EmitStageRainDrops(StageRainEmitter& e, const StageRainAnchorState* states, float emission,
                        EffectStageRainLinePtclMngr& buffer, const StageRainLineParams& params) {
    const float* a = states[e.start].anchor;
    const float* b = states[e.start + 1].anchor;
    float acc = emission * e.rate + e.accumulator;
    // More drops than the buffer holds would all be refused: a segment of absurd length (or a NaN or
    // infinite one) spawns at most one buffer's worth and keeps only its fraction.
    if (!(acc < float(buffer.capacity) + 1.0f)) {
        for (uint32_t i = 0; i < buffer.capacity; ++i) {
            rain_line_manager::SpawnOnSegment(a, b, buffer, params);
        }
        // With 128 slots, a sum of 500.25 spawns 128 drops and carries 0.25. For infinity or NaN
        // the subtraction gives NaN, which must not be stored, or the emitter would stay in this
        // branch for good.
        const float fraction = acc - std::floor(acc);
        e.accumulator = std::isfinite(fraction) ? fraction : 0.0f;
        return;
    }
    while (acc >= 1.0f) {
        rain_line_manager::SpawnOnSegment(a, b, buffer, params);
        acc -= 1.0f;
    }
    e.accumulator = acc;
}

// Runs in a fixed order: visibility, emitters built on demand, clip codes for an eighth of the
// anchors, then emission. The emission test reads the stored codes, so these can be up to eight
// updates old.
void EffectStageRainLineGroup::Update(const StageRainLineFrame& frame) {
    float world[16];
    GetStageRainRecordMatrix(world, record);
    const bool visible =
        IsBoxVisibleInView(nullptr, record.centre, record.halfExtents, *reinterpret_cast<const EffectMatrix*>(world),
                           *reinterpret_cast<const EffectMatrix*>(frame.view)) != 0 &&
        GetBoxMinZ(frame.viewProjection) < frame.distanceLimit;
    if (!visible) {
        // Out of view the arrays are given back; when the box returns they are rebuilt with new
        // random fractions.
        if (ready != 0) Reset();
        return;
    }
    if (ready == 0 && !BuildEmitters()) return;
    // The phase runs 0 to 7 and picks the slice of anchors to refresh. With 20 anchors, phase 0
    // covers 0 to 1, phase 1 covers 2 to 4 and phase 7 ends at 19, so eight updates reach each
    // anchor once.
    const uint32_t p = phase, n = anchorCount;
    phase = (p + 1) & 7;
    // In 64 bits: a record of more than 2^29 anchors must not wrap the range.
    const uint32_t from = uint32_t((uint64_t(p) * n) >> 3), to = uint32_t((uint64_t(p + 1) * n) >> 3);
    for (uint32_t i = from; i < to && i < n; ++i) {
        StageRainAnchorState& s = anchorStates[i];
        const float top[3] = {s.anchor[0], s.anchor[1], s.anchor[2]};
        const float bottom[3] = {s.anchor[0], s.anchor[1] - kStageRainCurtainDrop, s.anchor[2]};
        s.top = StageRainClipCode(top, frame.viewProjection, frame.distanceLimit);
        s.bottom = StageRainClipCode(bottom, frame.viewProjection, frame.distanceLimit);
    }
    if (target == nullptr || frame.params == nullptr) return;
    for (uint32_t k = 0; k < emitterCount; ++k) {
        StageRainEmitter& e = emitters[k];
        const StageRainAnchorState& A = anchorStates[e.start];
        const StageRainAnchorState& B = anchorStates[e.start + 1];
        // The curtain is a quad, and a shared bit means both ends of an edge lie outside on the
        // same side. The segment is skipped when all four edges are out in this way; one edge that
        // might cross the view is enough to emit. A skipped emitter keeps its accumulator
        // unchanged, so no backlog of drops builds up.
        if ((A.top & B.top) != 0 && (B.top & B.bottom) != 0 && (B.bottom & A.bottom) != 0 && (A.bottom & A.top) != 0)
            continue;
        EmitStageRainDrops(e, anchorStates, frame.emission, *target, *frame.params);
    }
}

EffectStageRainLineGroupSort::EffectStageRainLineGroupSort() {
    // Pointing the target at the group's own buffer is what makes the base class's Update emit
    // there instead of into the shared one.
    buffer.ResetRange();
    target = &buffer;
}

EffectStageRainLineGroupSort::~EffectStageRainLineGroupSort() {
    delete drawNode;  // unregisters it from the passes
    drawNode = nullptr;
}

// The buffer moves even when the base update returns early, so drops already in the air finish
// their fall after the box leaves the view. New drops take their first step in the update that
// spawned them.
void EffectStageRainLineGroupSort::Update(const StageRainLineFrame& frame) {
    EffectStageRainLineGroup::Update(frame);
    buffer.Update(frame.dt);
}

void EffectStageRainLineGroupSort::DrawSorted() {
    if (SceneCameras.currentPass == kStageRainDepthPass) {
        const vqd::render_context* c = vqd::gs_current_render_context();
        if (c == nullptr || drawNode == nullptr) return;
        // Uses the view matrix of the context being drawn, without projection, so the depth is
        // that of the nearest box corner in view space.
        drawNode->m_cameraDepth[0] = GetBoxMinZ(&c->transform.view.m[0][0]);
        return;
    }
    buffer.Draw(GetStageRainLineParams());
}

void EffectStageRainLineGroupSort::DrawLocal::Draw() {
    if (group != nullptr) group->DrawSorted();
}

EffectStageRainLineGroup* CreateStageRainLineGroup(const StageRainRecord& record, int32_t id) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectStageRainLineGroup* group = nullptr;
    if ((record.flags & 1u) == 0) {
        group = new (std::nothrow) EffectStageRainLineGroup();
        if (group != nullptr) {
            EffectStageRainLineMngr* m = EffectStageRainLineMngr::GetInstance();
            // Without a manager the target stays null, and the group then updates its clip codes
            // but emits nothing.
            group->target = m != nullptr ? &m->sharedBuffer : nullptr;
        }
    } else if (auto* sorted = new (std::nothrow) EffectStageRainLineGroupSort()) {
        // The node needs the group's pointer, so the group is made first and deleted again if the
        // node cannot be made.
        sorted->drawNode = new (std::nothrow) EffectStageRainLineGroupSort::DrawLocal(GetActionById(0), sorted);
        if (sorted->drawNode == nullptr) {
            delete sorted;
        } else {
            group = sorted;
        }
    }
    if (group != nullptr) {
        group->id = id;
        // Copies the record but not the anchors behind its pointer; BuildEmitters reads them again
        // at each rebuild.
        group->record = record;
        group->phase = 0;
        group->ready = 0;
    }
    vqd::heap_pop_category();
    return group;
}

// ---- the manager

EffectStageRainLineMngr::EffectStageRainLineMngr() { sharedBuffer.ResetRange(); }

// Each deleted group unlinks itself, so the list head moves on and the loop ends.
EffectStageRainLineMngr::~EffectStageRainLineMngr() {
    while (EffectStageRainLineGroup* g = groups.next_owner()) delete g;
    // The registration and draw links leave the effect update manager's lists with the members.
}

EffectStageRainLineMngr* EffectStageRainLineMngr::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* m = new (std::nothrow) EffectStageRainLineMngr();
    if (m != nullptr) {
        SetInstance(m);
        m->sharedBuffer.ResetRange();
        RegisterEffectUpdater(m, 1);
    }
    vqd::heap_pop_category();
    return m;
}

uint32_t EffectStageRainLineMngr::GroupCount() const {
    uint32_t n = 0;
    for (EffectStageRainLineGroup* g = groups.next_owner(); g != nullptr; g = g->link.next_owner()) ++n;
    return n;
}

int32_t EffectStageRainLineMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kStageRainLineDrawGroup, &drawLink);
    return 1;
}

// The frame keeps a pointer to params, which must therefore outlive it. The matrices are set to
// identity and the limit to 0 before the camera is looked up, so a false return still leaves
// defined values.
bool MakeStageRainLineFrame(StageRainLineFrame& f, const StageRainLineParams& params, float dt) {
    // Turns drops per second into drops per step of 1/60 s; dt then counts such steps.
    f.rate = params.dropRate * 0.016666668f;
    f.dt = dt;
    f.emission = f.rate * dt;
    f.params = &params;
    rain_line_manager::SetIdentity(f.view);
    rain_line_manager::SetIdentity(f.viewProjection);
    f.distanceLimit = 0.0f;
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return false;
    std::memcpy(f.view, camera->m_view, sizeof f.view);
    Motion::solver_math::MatrixMul(f.viewProjection, camera->m_view, camera->m_projection);
    // The limit grows with the smallest drop size and with the projection's x scale. An x scale of
    // 1 and a size of 0.01 give 1 × 1920 × 1.5 × 0.01 = 28.8.
    f.distanceLimit = camera->m_projection[0] * 1920.0f * 1.5f * params.dropSizeMin;
    return true;
}

// Does the whole update, not just a query. The parameters are copied once, so all groups of one
// update see the same values. The shared buffer moves once, after the groups have emitted into it;
// moving it per group would make its drops fall too fast.
int32_t EffectStageRainLineMngr::IsActive() {
    if (groups.next_owner() == nullptr) return 0;
    const float dt = EffectFrameStep();
    const StageRainLineParams params = GetStageRainLineParams();
    StageRainLineFrame frame;
    // Without a current camera no group can be placed in view: the drops already falling still fall.
    if (MakeStageRainLineFrame(frame, params, dt)) {
        EffectStageRainLineGroup* next = nullptr;
        for (EffectStageRainLineGroup* g = groups.next_owner(); g != nullptr; g = next) {
            next = g->link.next_owner();
            g->Update(frame);
        }
    } else {
        for (EffectStageRainLineGroup* g = groups.next_owner(); g != nullptr; g = g->link.next_owner())
            if (auto* sorted = dynamic_cast<EffectStageRainLineGroupSort*>(g)) sorted->buffer.Update(dt);
    }
    sharedBuffer.Update(dt);
    return 1;
}

void EffectStageRainLineMngr::RunPass(int32_t) { sharedBuffer.Draw(GetStageRainLineParams()); }

int32_t CreateStageRainLines(int32_t id, const stage::StageRainView* data) {
    EffectStageRainLineMngr* m = EffectStageRainLineMngr::GetInstance();
    if (m == nullptr) m = EffectStageRainLineMngr::Create();
    if (m == nullptr) return 0;
    // A single group with this id means the id was set up before, and the new data is then
    // ignored.
    for (EffectStageRainLineGroup* g = m->groups.next_owner(); g != nullptr; g = g->link.next_owner())
        if (g->id == id) return 1;
    if (data == nullptr) return 1;
    for (uint32_t i = 0; i < data->GetCount(); ++i) {
        const uint32_t* words = data->GetRecord(i);
        // The sum is taken in 64 bits so that a large first index plus count cannot wrap round and
        // pass the check.
        const uint32_t first = data->GetEntryIndex(i), count = data->GetRecordEntryCount(i);
        if (words == nullptr || uint64_t(first) + count > data->GetEntryCount()) {
            vqd::debug_printf_utf8("rain lines: record %u names anchors outside the data, skipped\n", i);
            continue;
        }
        StageRainRecord r{};
        rain_line_manager::ReadVector(r.centre, words, 0);
        rain_line_manager::ReadVector(r.halfExtents, words, 16);
        rain_line_manager::ReadVector(r.position, words, 32);
        rain_line_manager::ReadVector(r.rotation, words, 48);
        rain_line_manager::ReadVector(r.scale, words, 64);
        r.anchorCount = count;
        // Flags sit at byte 88 of the record, which is word 22; the five vectors fill bytes 0 to
        // 79.
        r.flags = words[88 / 4];
        r.anchors = count != 0 ? data->GetEntry(i) : nullptr;
        if (count != 0 && r.anchors == nullptr) continue;
        // A group that cannot be made is left out and the remaining records still go in. Insertion
        // at the list head means later records are visited first.
        if (EffectStageRainLineGroup* g = CreateStageRainLineGroup(r, id)) g->link.insert_after(m->groups);
    }
    return 1;
}

// The next group is read before the delete, which takes the current one out of the list. The
// manager itself stays; its next IsActive returns 0 if no groups are left.
void DestroyStageRainLines(int32_t id) {
    EffectStageRainLineMngr* m = EffectStageRainLineMngr::GetInstance();
    if (m == nullptr) return;
    EffectStageRainLineGroup* next = nullptr;
    for (EffectStageRainLineGroup* g = m->groups.next_owner(); g != nullptr; g = next) {
        next = g->link.next_owner();
        if (g->id == id) delete g;
    }
}
