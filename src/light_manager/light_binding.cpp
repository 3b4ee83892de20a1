// Light binding for draws: each drawing thread (by its worker slot) puts the directional, hemisphere and two
// point lights of a draw into its render context, sending only what differs from the cell it last sent; the
// per-frame visible lists and the depth-sorted lookup; the per-thread light-state stacks and the scatter
// animation; cut-scene light keys and the queries over all bank lights.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/library_context.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/light_text/light_text.h"
#include "src/scene/visibility_jobs.h"
#include "src/wanderer/random15.h"

namespace {
namespace light_binding {

constexpr int32_t kCameraManagerId = 116;

// Squared distance over x, y and z, which callers compare with squared radii to save the square
// root. A fourth component is not read.
float Dist2(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// The record that takes part for a bank light: its animated stand-in when it has one.
const SLightPointDesc* Resolve(const SLightPoint* record) {
    return record->desc.animLink != nullptr ? &record->desc.animLink->desc : &record->desc;
}

// The calling thread's slot, or false for a thread outside the twelve drawing slots.
bool CallingSlot(uint32_t* slot) {
    *slot = vqd::gs_worker_slot();
    // A false result still leaves the slot number in *slot, and it is then out of range for the
    // per-slot tables.
    if (*slot < kLightSlots) return true;
    vqd::debug_print("light manager: drawing slot %u has no light tables\n", *slot);
    return false;
}

// 1024 x value, truncated, held within the 32-bit range.
int32_t DepthKey(float value) {
    // The limits are tested in double, where both 32-bit bounds are exact, before the cast, which
    // is undefined outside them. The negated test also sends NaN to INT_MIN. A value of 2.5 gives
    // 2560.
    const double v = double(value) * 1024.0;
    if (!(v > double(INT_MIN))) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int32_t(v);
}

const float (*CurrentView())[4] {
    static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // A thread with no render context gets the identity, under which ViewZ returns the point's
    // plain z.
    if (const vqd::render_context* c = vqd::gs_current_render_context()) return c->transform.view.m;
    return kIdentity;
}

// Third component of the row vector p times the view matrix; row 3 holds the translation.
float ViewZ(const float (*view)[4], const float* p) {
    return p[0] * view[0][2] + p[1] * view[1][2] + p[2] * view[2][2] + view[3][2];
}

// Takes place 0 (moving the old place 0 to place 1) or place 1 for a light at squared distance d.
void Take(const SLightPointDesc** cand, float* dist, int place, const SLightPointDesc* light, float d) {
    // The light in place 0 moves down and the one in place 1 drops out. cand and dist have to move
    // together, since later tests compare against dist.
    if (place == 0) {
        cand[1] = cand[0];
        dist[1] = dist[0];
    }
    cand[place] = light;
    dist[place] = d;
}

// Keeps the three colour bytes in memory order and clears the fourth, so the fourth byte of the
// source colour is not passed on.
uint32_t PackColourRgb(const uint8_t* colour) {
    const uint8_t rgb[4] = {colour[0], colour[1], colour[2], 0};
    uint32_t v;
    std::memcpy(&v, rgb, 4);
    return v;
}

void ToScattering(const SLightState& e, vqd::gs_scattering_record* out) {
    std::memcpy(out->colour, e.colour, 4);
    out->intensity = e.intensity;
    out->rayleigh = e.rayleigh;
    out->mie = e.mie;
    out->g = e.g;
    out->scale = e.scale;
}

// Writes up to two ids; an equal second id is dropped.
int32_t WriteIds(uint16_t* out, int32_t id0, int32_t id1) {
    if (id1 == id0) id1 = -1;
    out[0] = id0 < 0 ? 0xFFFF : uint16_t(id0);
    out[1] = id1 < 0 ? 0xFFFF : uint16_t(id1);
    return (id0 >= 0 ? 1 : 0) + (id1 >= 0 ? 1 : 0);
}

// Keeps the two nearest: place 0 when nearer than the first, else place 1 when nearer than the second.
void KeepNearest(float d, int32_t id, float* best, int32_t* ids) {
    // The strict comparison lets the earlier light keep its place on a tie. Distances 9, 4, 6
    // leave 4 and 6: the 4 pushes 9 to place 1, then 6 replaces it.
    if (d < best[0]) {
        best[1] = best[0];
        ids[1] = ids[0];
        best[0] = d;
        ids[0] = id;
    } else if (d < best[1]) {
        best[1] = d;
        ids[1] = id;
    }
}

// v rotated by the quaternion q (x, y, z, w).
void Rotate(const float* q, const float* v, float* out) {
    // Computes t = 2(q x v) from the vector part of q, then v + w t + q x t, without building a
    // matrix. It is a pure rotation only for a unit quaternion.
    const float tx = 2.0f * (q[1] * v[2] - q[2] * v[1]);
    const float ty = 2.0f * (q[2] * v[0] - q[0] * v[2]);
    const float tz = 2.0f * (q[0] * v[1] - q[1] * v[0]);
    out[0] = v[0] + q[3] * tx + (q[1] * tz - q[2] * ty);
    out[1] = v[1] + q[3] * ty + (q[2] * tx - q[0] * tz);
    out[2] = v[2] + q[3] * tz + (q[0] * ty - q[1] * tx);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace light_binding
}  // namespace

// Lights without the spot flag pass everywhere. For a spot the direction between light and point
// is reduced to one 16-bit angle, on the x/z plane or, for a vertical spot, from x and y, and
// compared with spotYaw. Distance plays no part here.
bool LightPassesCone(const SLightPointDesc& light, const float* p) {
    if ((light.flags & kPointLightSpot) == 0) return true;
    const float* lp = light.light.position;
    const float v[3] = {p[0] - lp[0], p[1] - lp[1], p[2] - lp[2]};
    const int32_t a = (light.flags & kPointLightVerticalSpot) ? vqd::math_atan2_angle16(-v[0], -v[1])
                                                               : vqd::math_atan2_angle16(v[0], v[2]);
    int64_t diff = int64_t(a) - int64_t(int32_t(light.spotYaw));
    if (diff < 0) diff = -diff;
    // A full turn is 0x10000, so a difference above half a turn is taken the other way round:
    // 0x1000 against 0xF000 is 0xE000 apart and becomes 0x2000.
    if (diff > 0x8000) diff = 0x10000 - diff;
    // spotAngle is the whole opening. With 0x4000 a difference of 0x1FFF passes and 0x2000 does
    // not.
    return diff < int64_t(int32_t(light.spotAngle) >> 1);
}

// ---- light slots of the render context

void CActLightManager::SwitchSlotOff(vqd::render_context* c, uint32_t slot) {
    // The cache cell's first word holds the off marker, so a slot already off costs nothing. Slots
    // 0 and 1 are directional and have their colour cleared; 2 and 3 are point lights and are
    // dropped from the draw parameters instead.
    vqd::render_light_cell& cell = c->light.lightCache[slot];
    if (uint32_t(cell.words[0]) == kLightSlotOff) return;
    cell.words[0] = int32_t(kLightSlotOff);
    if (slot < 2) {
        vqd::gs_clear_light_color(slot);
    } else if (slot < 4) {
        c->draw_params[0] &= ~(1u << (vqd::kDrawParamPointLightBit + slot));
        // Bit 0 of the second parameter word tells whether either point slot is still on, so it is
        // worked out after this slot's own bit is cleared. Turning off slot 3 while slot 2 stays
        // on leaves it at 1.
        const uint32_t pointBits = (1u << (vqd::kDrawParamPointLightBit + 2)) | (1u << (vqd::kDrawParamPointLightBit + 3));
        c->draw_params[1] = (c->draw_params[1] & ~1u) | ((c->draw_params[0] & pointBits) != 0 ? 1u : 0u);
        c->dirty |= uint64_t{1} << vqd::kDirtyDrawParams;
    }
}

// Compares the light's bytes with the cell last sent for the slot and skips the call when they
// match; always bypasses the comparison. The cell has to be written with every send, or the next
// comparison would be against a light the slot no longer holds.
void CActLightManager::SendLight(vqd::render_context* c, uint32_t slot, const SLightParam& light, bool always) {
    vqd::render_light_cell& cell = c->light.lightCache[slot];
    if (!always && std::memcmp(&cell, &light, sizeof light) == 0) return;
    std::memcpy(&cell, &light, sizeof light);
    if (slot < 2) vqd::gs_set_dir_light(slot, &light);
    else if (slot < 4) vqd::gs_set_point_light(slot, &light);
    else vqd::gs_set_hemisphere_light(slot, &light);
}

// Binds one directional set to slots 0 and 1, switching off a light the set has disabled so that
// the previous set's light does not remain. Without withHemisphere, slot 4 keeps what it last had.
// The ambient colour has no cache cell and is sent on each call.
void CActLightManager::BindDirSet(vqd::render_context* c, int32_t set, bool withHemisphere) {
    for (uint32_t light = 0; light < 2; ++light) {
        if (dirEnabled[set][light] != 0) SendLight(c, light, dirLights[set][light], false);
        else SwitchSlotOff(c, light);
    }
    if (withHemisphere) SendLight(c, 4, hemisphere, false);
    vqd::gs_set_color_rgb(light_binding::PackColourRgb(ambientColour[set]));
}

// Either bind tells the drawing thread's bound-set word which set its directional slots now hold, so a draw
// that binds only when the word differs never keeps the other set's light.
void CActLightManager::BindCharaDirLight() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    BindDirSet(c, 0, true);
    uint32_t s;
    // The lights are in the render context by now; the bound-set word is written only for a thread
    // that has a slot.
    if (light_binding::CallingSlot(&s)) boundDirSet[s] = 0;
}

void CActLightManager::BindStageDirLight() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    BindDirSet(c, 1, false);
    uint32_t s;
    if (light_binding::CallingSlot(&s)) boundDirSet[s] = 1;
}

// Points light 0 of set 2 from the current camera's eye towards its target, then binds set 2
// without touching the hemisphere slot. Eye (0, 2, -5) and target (0, 1, 0) give (0, -1, 5). With
// no camera the set keeps its earlier direction and is still bound. Nothing happens for a slot
// whose light set is 0.
void CActLightManager::AlignLightToCamera() {
    uint32_t s;
    if (!light_binding::CallingSlot(&s) || lightSet[s] == 0) return;
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(light_binding::kCameraManagerId));
    if (CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr) {
        const float* eye = camera->GetEye();
        const float* target = camera->GetTarget();
        const float d[4] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2], 0.0f};
        SetDirLightDir(2, 0, d);
    }
    boundDirSet[0] = 3;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    for (uint32_t light = 0; light < 2; ++light) {
        if (dirEnabled[2][light] != 0) SendLight(c, light, dirLights[2][light], false);
        else SwitchSlotOff(c, light);
    }
    vqd::gs_set_color_rgb(light_binding::PackColourRgb(ambientColour[2]));
}

// Set 0 switches the directional and point slots off at once; other values are recorded for the
// slot and change no light here.
void CActLightManager::SetLightSet(int32_t set) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    lightSet[s] = set;
    if (set == 0) {
        if (vqd::render_context* c = vqd::gs_current_render_context())
            for (uint32_t slot = 0; slot < 4; ++slot) SwitchSlotOff(c, slot);
    }
    // 3 is neither 0 nor 1, the values the two directional binds store, so a draw that compares
    // this word for either set binds again.
    boundDirSet[s] = 3;
}

// ---- point lights of a draw

void CActLightManager::CollectVisibleCandidates(uint32_t s, const float* p, int32_t list, float* d) {
    // Fills the slot's two candidate places from the visible list of the given kind. d holds the
    // squared distance of each place and is handed on to the other collectors, which compete
    // against what is found here.
    const SLightPointDesc** cand = candidates[s];
    const SLightPointDesc* const* visible = list == 0 ? charaVisible : stageVisible;
    const uint32_t count = list == 0 ? charaCount : stageCount;
    for (uint32_t i = 0; i < count; ++i) {
        const SLightPointDesc* l = visible[i];
        if (l->enabled == 0) continue;
        const float dist = light_binding::Dist2(l->light.position, p);
        // The reach is the squared radius plus 1: radius 4 accepts squared distances below 17.
        // Written as a negated test, it also drops NaN.
        if (!(dist < l->light.radius * l->light.radius + 1.0f)) continue;
        for (int place = 0; place < 2; ++place) {
            // A light takes a place by being nearer or by having a smaller priority number than
            // the holder. If place 0 does not accept it, place 1 is tried; the break keeps one
            // light from filling both. The cone comes last because it needs an arc tangent.
            const bool accept = dist < d[place] || (cand[place] != nullptr && cand[place]->priority > l->priority);
            if (!accept || !LightPassesCone(*l, p)) continue;
            light_binding::Take(cand, d, place, l, dist);
            break;
        }
    }
}

// Treats a capsule as a point light at the point of its segment nearest to p. No table holds such
// a light, so it is built in the slot's scratch records, one for each place, and the candidates
// point there until a later collection reuses them.
void CActLightManager::CollectCapsuleCandidates(uint32_t s, const float* p, float* d) {
    const SLightPointDesc** cand = candidates[s];
    for (uint32_t i = 0; i < kCapsuleLights; ++i) {
        const SLightCapsuleLink* capsule = capsuleTable[i];
        if (capsule == nullptr || capsule->desc.enabled == 0) continue;
        const float* a = capsule->a;
        const float* axis = capsule->axis;
        // bLength holds end B and, as its fourth element, the segment's length; the clamp keeps
        // the point between the ends. With a at the origin, axis (1, 0, 0), length 4 and p = (6,
        // 1, 0), along is 4, the point is (4, 0, 0) and the squared distance is 5.
        const float along = light_binding::Clamp(
            (p[0] - a[0]) * axis[0] + (p[1] - a[1]) * axis[1] + (p[2] - a[2]) * axis[2], 0.0f, capsule->bLength[3]);
        const float q[4] = {a[0] + axis[0] * along, a[1] + axis[1] * along, a[2] + axis[2] * along, 0.0f};
        const float dist = light_binding::Dist2(q, p);
        if (!(dist < capsule->radiusSq[0] + 2.0f)) continue;
        bool inside = true;
        const struct {
            uint32_t cone;
            const float* end;
            int32_t yaw;
        } ends[2] = {{capsule->desc.coneA, capsule->a, capsule->yawAB}, {capsule->desc.coneB, capsule->bLength, capsule->yawBA}};
        // An end with cone 0 sets no limit; otherwise the flat angle from that end to p has to lie
        // within half the cone. Both ends have to agree.
        for (const auto& end : ends) {
            if (end.cone == 0) continue;
            const int32_t yaw = vqd::math_atan2_angle16(p[0] - end.end[0], p[2] - end.end[2]);
            int64_t diff = int64_t(yaw) - int64_t(end.yaw);
            if (diff < 0) diff = -diff;
            if (diff > 0x8000) diff = 0x10000 - diff;
            if (!(diff < int64_t(int32_t(end.cone) >> 1))) inside = false;
        }
        if (!inside) continue;
        // Capsules compete by distance alone; the holder's priority is not looked at.
        int place = -1;
        if (dist < d[0]) place = 0;
        else if (dist < d[1]) place = 1;
        if (place < 0) continue;
        SLightPointDesc* scratch = capsuleScratch[s];
        if (place == 0 && cand[0] == &scratch[0]) {
            // The capsule in place 0 moves to place 1: its record moves with it.
            scratch[1] = scratch[0];
            cand[0] = &scratch[1];
        }
        SLightPointDesc& record = scratch[place];
        // Clearing first leaves flags and priority at 0, so the record is not a spot and ranks as
        // priority 0 in the collectors that follow.
        record = {};
        record.light.kind = kLightKindPoint;
        std::memcpy(record.light.colour, capsule->desc.colour, 4);
        record.light.radius = capsule->desc.radius;
        record.light.intensity = capsule->desc.intensity;
        std::memcpy(record.light.position, q, sizeof q);
        record.enabled = 1;
        light_binding::Take(cand, d, place, &record, dist);
    }
}

// A one-shot light has to be nearer than the holder and also have a smaller priority number, where
// the visible list asks for just one of the two. Its reach is the bare squared radius and it gets
// no cone test. The candidate points into the one-shot itself, so that light has to outlive the
// upload.
void CActLightManager::CollectOneshotCandidates(uint32_t s, const float* p, uint32_t listBit, float* d) {
    const SLightPointDesc** cand = candidates[s];
    for (const SOneshotPLight* l = oneshotLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        const SLightPointDesc& light = l->desc.point;
        if ((light.mask & listBit) == 0) continue;
        const float dist = light_binding::Dist2(light.light.position, p);
        if (!(dist < light.light.radius * light.light.radius)) continue;
        for (int place = 0; place < 2; ++place) {
            if (dist < d[place] && (cand[place] == nullptr || cand[place]->priority > light.priority)) {
                light_binding::Take(cand, d, place, &light, dist);
                break;
            }
        }
    }
}

// Adds bank lights whose active key entry matches the slot's 16-byte key, compared as two 64-bit
// words. They have to be nearer than a holder to take its place and pass their cone; neither
// radius nor priority is tested. The search stops after two have been placed.
void CActLightManager::CollectKeyedCandidates(uint32_t s, const float* p, float* d) {
    if (lightKeys == nullptr) return;
    const SLightPointDesc** cand = candidates[s];
    uint64_t key[2];
    std::memcpy(key, lightKey[s], sizeof key);
    int taken = 0;
    for (uint32_t i = 0; i < kLightKeyEntries && taken < 2; ++i) {
        const SLightKeyEntry& e = lightKeys[i];
        if (e.active == 0 || e.key[0] != key[0] || e.key[1] != key[1]) continue;
        // An entry holds just an index, so the place it names is checked for a light before use.
        if (e.index >= kBankLights || bankTable[e.index] == nullptr) continue;
        const SLightPointDesc* l = light_binding::Resolve(bankTable[e.index]);
        const float dist = light_binding::Dist2(l->light.position, p);
        for (int place = 0; place < 2; ++place) {
            if (dist < d[place] && LightPassesCone(*l, p)) {
                light_binding::Take(cand, d, place, l, dist);
                ++taken;
                break;
            }
        }
    }
}

// Replaces one candidate outright: place 1 when both are filled and it has the larger priority
// number, otherwise place 0, even if that is empty. Priorities 1 and 3 give up place 1; 3 and 1,
// or two equal ones, give up place 0. It runs after the other collectors, so nothing displaces it.
void CActLightManager::InsertOverrideLight(uint32_t s) {
    const SLightPointDesc** cand = candidates[s];
    if (cand[1] != nullptr && cand[0] != nullptr && cand[1]->priority > cand[0]->priority) cand[1] = &overrideLight;
    else cand[0] = &overrideLight;
}

// Sends place 0 to slot 2 and place 1 to slot 3, and records what was bound. Place 1 is read only
// when place 0 is filled, as the collectors try place 0 first.
void CActLightManager::UploadCandidates(vqd::render_context* c, uint32_t s, int32_t kind) {
    const SLightPointDesc* a = candidates[s][0];
    const SLightPointDesc* b = candidates[s][1];
    SLightBinding& binding = lastBinding[s];
    int32_t count = 0;
    if (a != nullptr) {
        // Scaling works on a copy because the visible lists share the description between slots.
        // SendLight compares the scaled value, so a change of the scale alone sends the light
        // again.
        SLightParam light = a->light;
        light.intensity *= pointIntensityScale;
        SendLight(c, 2, light, false);
        binding.idA = int32_t(a->id);
        count = 1;
        if (b != nullptr) {
            light = b->light;
            light.intensity *= pointIntensityScale;
            SendLight(c, 3, light, false);
            binding.idB = int32_t(b->id);
            count = 2;
        } else {
            SwitchSlotOff(c, 3);
        }
    } else {
        SwitchSlotOff(c, 2);
        SwitchSlotOff(c, 3);
    }
    // An id whose place stayed empty keeps its old value in the record, so count tells which ids
    // are current.
    binding.kind = kind;
    binding.count = count;
    binding.valid = 1;
}

// Finds and binds the point lights for position p. Both places are emptied first because they
// persist between draws. List 0 then lets capsules, one-shots and finally keyed lights or the
// override compete with the visible ones; the other list adds keyed lights when overrideOn is set.
void CActLightManager::BindPointLightsAt(const float* p, int32_t list) {
    uint32_t s;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (!light_binding::CallingSlot(&s) || c == nullptr) return;
    candidates[s][0] = candidates[s][1] = nullptr;
    float d[2] = {FLT_MAX, FLT_MAX};
    CollectVisibleCandidates(s, p, list, d);
    if (list == 0) {
        if (capsuleCount != 0 && eventLighting == 0) CollectCapsuleCandidates(s, p, d);
        if (oneshotCount != 0) CollectOneshotCandidates(s, p, kPointLightChara, d);
        if (overrideOn[s] != 0) {
            if (keyLightsOn[s] != 0) CollectKeyedCandidates(s, p, d);
            else InsertOverrideLight(s);
        }
    } else if (overrideOn[s] != 0) {
        CollectKeyedCandidates(s, p, d);
    }
    UploadCandidates(c, s, list);
}

// Works like BindPointLightsAt but starts from up to two bank lights the caller has already
// picked, instead of searching the visible list.
void CActLightManager::BindPointLightsForModel(const float* p, const uint16_t* ids, int32_t count, int32_t list) {
    uint32_t s;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (!light_binding::CallingSlot(&s) || c == nullptr) return;
    const SLightPointDesc** cand = candidates[s];
    cand[0] = cand[1] = nullptr;
    float d[2] = {FLT_MAX, FLT_MAX};
    const int32_t n = count < 0 ? 0 : (count > 2 ? 2 : count);
    int placed = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (ids == nullptr || ids[i] >= kBankLights || bankTable[ids[i]] == nullptr) continue;
        const SLightPointDesc* l = light_binding::Resolve(bankTable[ids[i]]);
        // placed advances only for a usable id, so a refused one leaves no gap: if ids[0] names no
        // light, ids[1] lands in place 0. The two keep the caller's order and are not sorted by
        // distance.
        cand[placed] = l;
        d[placed] = light_binding::Dist2(l->light.position, p);
        ++placed;
    }
    // With no override, one-shot or capsule light the given lights are the candidates as they stand.
    const bool plain = overrideOn[s] == 0 && oneshotCount == 0 && capsuleCount == 0;
    if (!plain) {
        if (list == 0) {
            if (capsuleCount != 0 && eventLighting == 0) CollectCapsuleCandidates(s, p, d);
            if (oneshotCount != 0) CollectOneshotCandidates(s, p, kPointLightChara, d);
            if (overrideOn[s] != 0) {
                if (keyLightsOn[s] != 0) CollectKeyedCandidates(s, p, d);
                else InsertOverrideLight(s);
            }
        } else if (overrideOn[s] != 0) {
            CollectKeyedCandidates(s, p, d);
        }
    }
    UploadCandidates(c, s, list);
}

void CActLightManager::BindCharaLightsAt(const float* p) { BindPointLightsAt(p, 0); }
void CActLightManager::BindStageLightsAt(const float* p) { BindPointLightsAt(p, 1); }
void CActLightManager::BindCharaLightsForModel(const float* p, const uint16_t* ids, int32_t count) {
    BindPointLightsForModel(p, ids, count, 0);
}
void CActLightManager::BindStageLightsForModel(const float* p, const uint16_t* ids, int32_t count) {
    BindPointLightsForModel(p, ids, count, 1);
}

// Puts one given light in slot 2 without using the candidates or lastBinding. A null light just
// switches both point slots off.
void CActLightManager::BindPlacedPointLight(const SLightParam* light) {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    SwitchSlotOff(c, 2);
    SwitchSlotOff(c, 3);
    if (light == nullptr) return;
    SLightParam scaled = *light;
    scaled.intensity *= pointIntensityScale;
    SendLight(c, 2, scaled, true);
}

void CActLightManager::UnbindPointLights(int32_t kind) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    candidates[s][0] = candidates[s][1] = nullptr;
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        SwitchSlotOff(c, 2);
        SwitchSlotOff(c, 3);
    }
    // The record is marked not valid even on a thread without a render context, so it does not go
    // on naming the lights of an earlier draw.
    lastBinding[s].kind = kind;
    lastBinding[s].valid = 0;
}

void CActLightManager::UnbindCharaLights() { UnbindPointLights(0); }
void CActLightManager::UnbindStageLights() { UnbindPointLights(1); }

// ---- the visible lists

int32_t CActLightManager::FindLightsAt(int32_t list, const float* p, uint16_t* out) const {
    // Searches the depth-sorted list made by BuildVisibleLightLists for the two best lights that
    // reach p and writes their ids, with 0xFFFF where there is none. Priority decides first, and
    // distance between equals.
    out[0] = out[1] = 0xFFFF;
    const uint32_t count = list == 0 ? charaCount : stageCount;
    if (count == 0 || visibility == nullptr) return 0;
    // The point is measured with the view saved when the lists were built; the keys cannot be
    // compared with depths from another view.
    const int32_t key = light_binding::DepthKey(light_binding::ViewZ(listView, p));
    // No light in the list has a backKey below the point's depth, so none can contain it.
    if ((list == 0 ? charaMinBack : stageMinBack) >= key) return 0;
    const SLightSortEntry* entries = list == 0 ? visibility->chara : visibility->stage;
    uint32_t bestPriority[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    float bestDist[2] = {FLT_MAX, FLT_MAX};
    int32_t ids[2] = {-1, -1};
    for (uint32_t i = 0; i < count; ++i) {
        const SLightSortEntry& e = entries[i];
        // Entries run from the greatest frontKey down, so once one ends before the point, all
        // later ones do too.
        if (e.frontKey < key) break;
        if (e.backKey >= key) continue;
        const SLightPointDesc& l = *e.light;
        const float d = light_binding::Dist2(l.light.position, p);
        // The radius grows by 1 before squaring: radius 4 reaches 5, a squared distance below 25.
        const float reach = l.light.radius + 1.0f;
        if (!(d < reach * reach)) continue;
        const uint32_t pr = e.priority;
        if (bestPriority[0] > pr || (bestPriority[0] == pr && d < bestDist[0])) {
            // The cone is tested only for a light that would win the place, and a failure here
            // drops the light for place 1 as well.
            if (!LightPassesCone(l, p)) continue;
            bestPriority[1] = bestPriority[0];
            bestDist[1] = bestDist[0];
            ids[1] = ids[0];
            bestPriority[0] = pr;
            bestDist[0] = d;
            ids[0] = int32_t(l.id);
        } else if (bestPriority[1] > pr || (bestPriority[1] == pr && d < bestDist[1])) {
            if (!LightPassesCone(l, p)) continue;
            bestPriority[1] = pr;
            bestDist[1] = d;
            ids[1] = int32_t(l.id);
        }
    }
    out[0] = ids[0] < 0 ? 0xFFFF : uint16_t(ids[0]);
    out[1] = ids[1] < 0 ? 0xFFFF : uint16_t(ids[1]);
    return (ids[0] >= 0 ? 1 : 0) + (ids[1] >= 0 ? 1 : 0);
}

// One past the last filled bank place, so a loop can stop early. Empty places may lie below it, so
// the caller still tests for null.
uint32_t CActLightManager::BankLightsEnd() const {
    uint32_t end = kBankLights;
    while (end != 0 && bankTable[end - 1] == nullptr) --end;
    return end;
}

// Rebuilds both visible lists from the flags and depths in visibility. One pass keeps the lights
// in bank order for the collectors, and copies sorted by depth go to FindLightsAt. The counts are
// zeroed first, so an early return leaves the lists empty.
void CActLightManager::BuildVisibleLightLists() {
    charaCount = stageCount = 0;
    charaMinBack = stageMinBack = 0x7FFFFFFF;
    if (visibility == nullptr) return;
    const float(*view)[4] = light_binding::CurrentView();
    for (uint32_t i = 0; i < forcedCount; ++i) {
        const uint32_t index = forced[i];
        if (index >= kBankLights) continue;
        if (SLightPoint* record = bankTable[index]) {
            visibility->flags[index] = 2;
            // The depth is the greatest view z of the light's sphere enlarged by 1, which the key
            // step below expects. Its float bits are stored as they are.
            const float z = light_binding::ViewZ(view, record->desc.light.position) + record->desc.light.radius + 1.0f;
            std::memcpy(&visibility->depths[index], &z, 4);
        } else {
            visibility->flags[index] = 0;
        }
    }
    // The requests are used up by this build.
    forcedCount = 0;

    // The entries are built in the engine's shared work area, then sorted into the manager's own arrays.
    constexpr size_t kEntryBytes = sizeof(SLightSortEntry) * kBankLights;
    // The work area is split into one entry array and three pointer arrays of kBankLights each:
    // the two orders and the scratch space of the sort.
    constexpr size_t kPointerBytes = sizeof(void*) * kBankLights;
    const vqd::library_context& context = *vqd::g_library_context;
    if (context.scratch_block == nullptr || context.scratch_size < kEntryBytes + 3 * kPointerBytes) {
        vqd::debug_print("light manager: no work area for the visible lights\n");
        return;
    }
    auto* scratch = static_cast<uint8_t*>(context.scratch_block);
    auto* entries = reinterpret_cast<SLightSortEntry*>(scratch);
    auto** charaOrder = reinterpret_cast<void**>(scratch + kEntryBytes);
    auto** stageOrder = reinterpret_cast<void**>(scratch + kEntryBytes + kPointerBytes);
    auto** sortScratch = reinterpret_cast<void**>(scratch + kEntryBytes + 2 * kPointerBytes);
    uint32_t used = 0;
    const uint32_t end = BankLightsEnd();
    for (uint32_t index = 0; index < end; ++index) {
        if (visibility->flags[index] == 0 || bankTable[index] == nullptr) continue;
        const SLightPointDesc* l = light_binding::Resolve(bankTable[index]);
        if (l->enabled == 0) continue;
        float depth;
        std::memcpy(&depth, &visibility->depths[index], 4);
        const float sphereRadius = l->light.radius + 1.0f;
        SLightSortEntry& e = entries[used++];
        // The keys bracket the sphere and are widened by one to make up for truncation; the tests
        // keep the widening from overflowing. A light at view z 10 with radius 4 has depth 15, so
        // frontKey is 15361 and backKey 5119, and a point at view z 6 (key 6144) lies between
        // them.
        e.frontKey = light_binding::DepthKey(depth);
        if (e.frontKey != INT_MAX) e.frontKey += 1;
        e.backKey = light_binding::DepthKey(depth - 2.0f * sphereRadius);
        if (e.backKey != INT_MIN) e.backKey -= 1;
        e.priority = uint16_t(l->priority + 1);
        e.flagsHigh = uint16_t(l->flags >> 16);
        e.light = l;
        // While eventLighting is on, only lights marked eventLight enter the chara list; the stage
        // list takes no notice of it. One light can be in both lists.
        if ((l->mask & kPointLightChara) != 0 && (l->eventLight != 0 || eventLighting == 0)) {
            charaVisible[charaCount] = l;
            charaOrder[charaCount++] = &e;
        }
        if ((l->mask & kPointLightStage) != 0) {
            stageVisible[stageCount] = l;
            stageOrder[stageCount++] = &e;
        }
    }
    // Pointers are sorted rather than entries, since both orders can refer to the same entry.
    SortByKeyDescending(charaOrder, charaCount, sortScratch);
    SortByKeyDescending(stageOrder, stageCount, sortScratch);
    for (uint32_t i = 0; i < charaCount; ++i) {
        visibility->chara[i] = *static_cast<SLightSortEntry*>(charaOrder[i]);
        if (visibility->chara[i].backKey < charaMinBack) charaMinBack = visibility->chara[i].backKey;
    }
    for (uint32_t i = 0; i < stageCount; ++i) {
        visibility->stage[i] = *static_cast<SLightSortEntry*>(stageOrder[i]);
        if (visibility->stage[i].backKey < stageMinBack) stageMinBack = visibility->stage[i].backKey;
    }
    std::memcpy(listView, view, sizeof listView);
}

// Copies a description into an existing bank light. With force, the bounding sphere is refreshed
// too, with the same radius + 1 as the list build, and the light is queued so that the next build
// treats it as visible. A light forced twice takes two places in the queue.
void CActLightManager::SetPointLightFromDesc(uint32_t index, const SLightPointDesc& desc, int32_t force) {
    if (index >= kBankLights || bankTable[index] == nullptr) return;
    SLightPoint* record = bankTable[index];
    CopyPointLightDesc(&record->desc, desc);
    if (force == 0) return;
    if (sphereTable != nullptr) {
        const float* p = record->desc.light.position;
        sphereTable[index][0] = p[0];
        sphereTable[index][1] = p[1];
        sphereTable[index][2] = p[2];
        sphereTable[index][3] = record->desc.light.radius + 1.0f;
    }
    if (forcedCount >= kBankLights) {
        vqd::debug_print("light manager: forced-visible list full, light %u refused\n", index);
        return;
    }
    forced[forcedCount++] = uint16_t(index);
}

// ---- light-state stacks

SLightState* CActLightManager::TopLightState(uint32_t s) { return &lightStates[s][lightStateDepth[s]]; }

void CActLightManager::UploadScattering(const SLightState& entry) {
    vqd::gs_scattering_record record;
    light_binding::ToScattering(entry, &record);
    vqd::gs_set_scattering(&record);
}

// Fog has no fields of its own: the near distance is kept in intensity and the far distance in
// rayleigh of the same entry.
void CActLightManager::UploadFog(const SLightState& entry) {
    vqd::gs_fog_record record;
    std::memcpy(record.colour, entry.colour, 4);
    record.near_distance = entry.intensity;
    record.far_distance = entry.rayleigh;
    vqd::gs_set_fog(&record);
}

// Sets the mode before the values that go with it: 1 is scattering, 2 is fog, and other modes are
// sent as 0 with no values.
void CActLightManager::ApplyLightState(const SLightState& entry) {
    if (entry.mode == 1) {
        vqd::gs_set_fog_mode(1);
        UploadScattering(entry);
    } else if (entry.mode == 2) {
        vqd::gs_set_fog_mode(2);
        UploadFog(entry);
    } else {
        vqd::gs_set_fog_mode(0);
    }
}

// The new top is a copy of the old one, so nothing has to be sent. The depth is the index of the
// top entry, so a stack at depth 0 still holds one.
void CActLightManager::PushLightState() {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    uint8_t& t = lightStateDepth[s];
    // Slot 0's first push remembers the animation switch, and the pop back to depth 0 restores it.
    if (s == 0 && t == 0) scatterAnimSaved = scatterAnimEnabled;
    if (t + 1u >= kLightStateEntries) {
        // The stack holds eight entries: a deeper push is counted, so that its pop stays paired, and refused.
        vqd::debug_print("light manager: light-state stack of slot %u is full, push refused\n", s);
        ++lightStateOverflow_[s];
        return;
    }
    ++t;
    lightStates[s][t] = lightStates[s][t - 1];
}

void CActLightManager::PopLightState() {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    // Refused pushes are the latest ones, so their pops come first. Two pushes at depth 7 raise
    // the count to 2; the next two pops lower it again, and the third goes to depth 6.
    if (lightStateOverflow_[s] != 0) {
        --lightStateOverflow_[s];
        return;
    }
    uint8_t& t = lightStateDepth[s];
    if (t == 0) return;
    --t;
    // The renderer still holds the popped entry's values, so the uncovered entry is applied again.
    ApplyLightState(lightStates[s][t]);
    if (s == 0 && t == 0) scatterAnimEnabled = scatterAnimSaved;
}

// Returns the previous mode so that the caller can put it back; a thread without a slot gets 0.
// The mode is sent alone, without the entry's colour and other values.
int32_t CActLightManager::SetLightStateMode(int32_t mode) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return 0;
    SLightState* top = TopLightState(s);
    const int32_t previous = top->mode;
    if (previous != mode) {
        top->mode = mode;
        vqd::gs_set_fog_mode(mode);
    }
    return previous;
}

// Changes the top entry of the calling slot and sends the whole scattering record, whatever the
// mode is. Entries below are untouched, so a pop brings the old value back.
void CActLightManager::SetScatterColour(uint32_t colour) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    std::memcpy(TopLightState(s)->colour, &colour, 4);
    UploadScattering(*TopLightState(s));
}

void CActLightManager::SetScatterIntensity(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    TopLightState(s)->intensity = value;
    UploadScattering(*TopLightState(s));
}

void CActLightManager::SetScatterRayleigh(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    TopLightState(s)->rayleigh = value;
    UploadScattering(*TopLightState(s));
}

void CActLightManager::SetScatterMie(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    TopLightState(s)->mie = value;
    UploadScattering(*TopLightState(s));
}

void CActLightManager::SetScatterG(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    TopLightState(s)->g = value;
    UploadScattering(*TopLightState(s));
}

// Ignored unless the mode is 2. Fog and scattering share the entry's fields, so writing in another
// mode would alter the scattering. The mode therefore has to be set before the fog values.
void CActLightManager::SetFogColour(uint32_t colour) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s) || TopLightState(s)->mode != 2) return;
    std::memcpy(TopLightState(s)->colour, &colour, 4);
    UploadFog(*TopLightState(s));
}

void CActLightManager::SetFogStart(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s) || TopLightState(s)->mode != 2) return;
    TopLightState(s)->intensity = value;
    UploadFog(*TopLightState(s));
}

void CActLightManager::SetFogEnd(float value) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s) || TopLightState(s)->mode != 2) return;
    TopLightState(s)->rayleigh = value;
    UploadFog(*TopLightState(s));
}

// Sends the stored top entry, so the values of the last animation step do not stay behind when the
// switch changes. There is one switch for all slots.
void CActLightManager::SetScatterAnimEnabled(int32_t value) {
    uint32_t s;
    if (value == scatterAnimEnabled || !light_binding::CallingSlot(&s)) return;
    scatterAnimEnabled = value;
    UploadScattering(*TopLightState(s));
}

// Works on a copy of slot 0's top entry, so the stored values remain the starting point and the
// steps do not add up.
void CActLightManager::StepScatterAnimation() {
    SLightState copy = lightStates[0][lightStateDepth[0]];
    SScatterAnim& a = scatterAnim;
    const uint32_t duration = a.duration;
    if (duration != 0) {
        const float c = float(a.counter);
        const float n = float(duration);
        // Goes counter / duration of the way to the target: from 1 towards 3 with duration 60 and
        // counter 15 gives 1.5.
        copy.intensity += (scatterTarget.intensity - copy.intensity) / n * c;
        copy.rayleigh += (scatterTarget.rayleigh - copy.rayleigh) / n * c;
        copy.mie += (scatterTarget.mie - copy.mie) / n * c;
        copy.g += (scatterTarget.g - copy.g) / n * c;
    }
    UploadScattering(copy);
    a.counter = uint32_t(int64_t(a.counter) + a.step);
    // The counter swings between 0 and limit, turning round at either end.
    if (a.counter >= a.limit || a.counter == 0) {
        a.step = -a.step;
        // Equal values would make span 0, and the remainder below would divide by zero.
        if (duration == a.secondLimit) {
            a.limit = duration;
        } else if (a.step > 0) {
            // At the turn upwards a new limit is drawn: duration 60 and secondLimit 90 give a span
            // of 30 and a limit from 60 to 89. Beyond the duration the values go past the target.
            const uint32_t span = duration > a.secondLimit ? duration - a.secondLimit : a.secondLimit - duration;
            a.limit = (duration < a.secondLimit ? duration : a.secondLimit) + Random15() % span;
        }
    }
}

// Copies slot 0's stack whichever thread calls, then sets slot 0's bound set to 3 so that it
// matches neither directional set. The count of refused pushes is not part of the record.
void CActLightManager::SaveLightState(SavedLightState* record) {
    record->depth = lightStateDepth[0];
    std::memcpy(record->entries, lightStates[0], sizeof record->entries);
    lightSet[0] = -1;
    boundDirSet[0] = 3;
}

// Writes into the calling thread's slot. The depth is held to the last entry, and the count of
// refused pushes starts again at 0. Nothing is sent to the renderer here.
void CActLightManager::RestoreLightState(const SavedLightState* record) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    lightSet[s] = -1;
    boundDirSet[s] = 3;
    lightStateDepth[s] = uint8_t(record->depth < kLightStateEntries ? record->depth : kLightStateEntries - 1);
    lightStateOverflow_[s] = 0;
    std::memcpy(lightStates[s], record->entries, sizeof record->entries);
}

// Takes over the mode of the saved top entry, and nothing else, into the calling slot's own top.
// The depth is limited as in RestoreLightState because it is used as an index.
void CActLightManager::ApplySavedLightStateMode(const SavedLightState* record) {
    const uint32_t depth = record->depth < kLightStateEntries ? record->depth : kLightStateEntries - 1;
    SetLightStateMode(record->entries[depth].mode);
}

// Copies one slot's rows as they stand, together with the two animation switches the slots share.
// An out-of-range slot leaves out unwritten.
void CActLightManager::SaveSlotRows(uint32_t slot, SlotRows* out) const {
    if (slot >= kLightSlots) return;
    out->lightSet = lightSet[slot];
    out->boundDirSet = boundDirSet[slot];
    out->overrideOn = overrideOn[slot];
    out->keyLightsOn = keyLightsOn[slot];
    out->lightStateDepth = lightStateDepth[slot];
    out->lightStateOverflow = lightStateOverflow_[slot];
    std::memcpy(out->lightStates, lightStates[slot], sizeof out->lightStates);
    std::memcpy(out->candidates, candidates[slot], sizeof out->candidates);
    std::memcpy(out->capsuleScratch, capsuleScratch[slot], sizeof out->capsuleScratch);
    out->lastBinding = lastBinding[slot];
    std::memcpy(out->lightKey, lightKey[slot], sizeof out->lightKey);
    out->scatterAnimEnabled = scatterAnimEnabled;
    out->scatterAnimSaved = scatterAnimSaved;
}

// Rows have to go back to the slot they came from, because candidate pointers may lead into that
// slot's own capsuleScratch. The render context is not touched.
void CActLightManager::RestoreSlotRows(uint32_t slot, const SlotRows& rows) {
    if (slot >= kLightSlots) return;
    lightSet[slot] = rows.lightSet;
    boundDirSet[slot] = rows.boundDirSet;
    overrideOn[slot] = rows.overrideOn;
    keyLightsOn[slot] = rows.keyLightsOn;
    lightStateDepth[slot] = rows.lightStateDepth;
    lightStateOverflow_[slot] = rows.lightStateOverflow;
    std::memcpy(lightStates[slot], rows.lightStates, sizeof rows.lightStates);
    // The candidates may point into the scratch records: both come back together.
    std::memcpy(candidates[slot], rows.candidates, sizeof rows.candidates);
    std::memcpy(capsuleScratch[slot], rows.capsuleScratch, sizeof rows.capsuleScratch);
    lastBinding[slot] = rows.lastBinding;
    std::memcpy(lightKey[slot], rows.lightKey, sizeof rows.lightKey);
    // Only slot 0's pushes and pops at the bottom of its stack touch these.
    if (slot == 0) {
        scatterAnimEnabled = rows.scatterAnimEnabled;
        scatterAnimSaved = rows.scatterAnimSaved;
    }
}

// ---- keys and the override light

void CActLightManager::SetLightKey(const uint8_t* key) {
    // Turns on both switches: overrideOn opens the last step of the point light binds, and
    // keyLightsOn makes that step pick keyed lights instead of the override light for list 0.
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    std::memcpy(lightKey[s], key, sizeof lightKey[s]);
    overrideOn[s] = keyLightsOn[s] = 1;
}

// Also ends an override set by SetCharaOverrideLight in this slot, as both use overrideOn.
void CActLightManager::ClearLightKey() {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    std::memset(lightKey[s], 0, sizeof lightKey[s]);
    overrideOn[s] = keyLightsOn[s] = 0;
}

// Builds a directional light running from one point towards the other, coloured like light 1 of
// set 0. The light is one object for all slots, and just the switch is per slot. While keyLightsOn
// is set in the slot, keyed lights are used instead.
void CActLightManager::SetCharaOverrideLight(const float* from, const float* to, float intensity) {
    uint32_t s;
    if (!light_binding::CallingSlot(&s)) return;
    const SLightParam defaults = overrideLight.light;
    // Clears the rest of the description but keeps the light parameters that are not written
    // below.
    overrideLight = {};
    overrideLight.light = defaults;
    overrideLight.light.kind = kLightKindDirectional;
    float d[4] = {to[0] - from[0], to[1] - from[1], to[2] - from[2], 0.0f};
    LightNormalise(d);
    // For a directional light the position field carries the direction.
    std::memcpy(overrideLight.light.position, d, sizeof d);
    std::memcpy(overrideLight.light.colour, dirLights[0][1].colour, 4);
    overrideLight.light.intensity = intensity;
    overrideOn[s] = 1;
}

// The light itself stays stored and keyLightsOn is untouched; this slot just stops using the
// override.
void CActLightManager::DisableCharaOverrideLight() {
    uint32_t s;
    if (light_binding::CallingSlot(&s)) overrideOn[s] = 0;
}

void SetSceneCharacterLight(const float position[3], const float target[3], float intensity) {
    if (CActLightManager* lights = GetLightManager()) lights->SetCharaOverrideLight(position, target, intensity);
}

void ClearSceneCharacterLight() {
    if (CActLightManager* lights = GetLightManager()) lights->DisableCharaOverrideLight();
}

// Takes the first free entry. When all are in use the request is dropped without a message, and
// equal pairs are not merged.
void CActLightManager::AddLightKeyEntry(uint32_t index, const uint8_t* key) {
    if (lightKeys == nullptr) return;
    for (uint32_t i = 0; i < kLightKeyEntries; ++i) {
        SLightKeyEntry& e = lightKeys[i];
        if (e.active != 0) continue;
        std::memcpy(e.key, key, sizeof e.key);
        e.index = index;
        e.active = 1;
        return;
    }
}

// Frees the first entry for the index and stops, so a light added under two keys needs two calls.
void CActLightManager::RemoveLightKeyEntry(uint32_t index) {
    if (lightKeys == nullptr) return;
    for (uint32_t i = 0; i < kLightKeyEntries; ++i) {
        if (lightKeys[i].active != 0 && lightKeys[i].index == index) {
            lightKeys[i].active = 0;
            return;
        }
    }
}

void CActLightManager::ClearLightKeyEntries() {
    if (lightKeys == nullptr) return;
    for (uint32_t i = 0; i < kLightKeyEntries; ++i) lightKeys[i].active = 0;
}

// ---- queries over all bank lights

int32_t CActLightManager::FindNearestLights(const float* p, uint16_t* out) const {
    // Walks the bank lights themselves rather than the visible lists, so it needs no view. Only
    // stage lights that are not event lights count.
    float best[2] = {FLT_MAX, FLT_MAX};
    int32_t ids[2] = {-1, -1};
    for (const SLightPoint* l = bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        const SLightPointDesc& d = l->desc;
        if ((d.mask & kPointLightStage) == 0 || d.eventLight != 0) continue;
        const float dist = light_binding::Dist2(d.light.position, p);
        if (!(dist < d.light.radius * d.light.radius)) continue;
        light_binding::KeepNearest(dist, int32_t(d.id), best, ids);
    }
    return light_binding::WriteIds(out, ids[0], ids[1]);
}

// box holds the centre in elements 0 to 2 and the half sizes in 4 to 6. A light qualifies when its
// sphere touches the box but is ranked by its distance to the centre. On one axis, with half size
// 2, a light at 5 and radius 3, the nearest point is 2, so 9 <= 9 passes and the rank is 25.
int32_t CActLightManager::FindNearestLightsMasked(const float* box, uint16_t* out, uint32_t mask) const {
    using light_binding::Clamp;
    float best[2] = {FLT_MAX, FLT_MAX};
    int32_t ids[2] = {-1, -1};
    const float* centre = box;
    const float* half = box + 4;
    for (const SLightPoint* l = bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        const SLightPointDesc& d = l->desc;
        if ((d.mask & mask) == 0 || d.eventLight != 0) continue;
        const float* lp = d.light.position;
        const float nearest[3] = {Clamp(lp[0], centre[0] - half[0], centre[0] + half[0]),
                                  Clamp(lp[1], centre[1] - half[1], centre[1] + half[1]),
                                  Clamp(lp[2], centre[2] - half[2], centre[2] + half[2])};
        if (!(light_binding::Dist2(nearest, lp) <= d.light.radius * d.light.radius)) continue;
        light_binding::KeepNearest(light_binding::Dist2(centre, lp), int32_t(d.id), best, ids);
    }
    return light_binding::WriteIds(out, ids[0], ids[1]);
}

// Works like FindNearestLightsMasked for a box turned by the quaternion in elements 8 to 11, which
// has to be of unit length.
int32_t CActLightManager::FindNearestLightsInBox(const float* box, uint16_t* out, uint32_t mask) const {
    using light_binding::Clamp;
    float best[2] = {FLT_MAX, FLT_MAX};
    int32_t ids[2] = {-1, -1};
    const float* centre = box;
    const float* half = box + 4;
    const float* q = box + 8;
    // The conjugate of a unit quaternion undoes its rotation, which takes the light into the box's
    // own axes.
    const float inverse[4] = {-q[0], -q[1], -q[2], q[3]};
    for (const SLightPoint* l = bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        const SLightPointDesc& d = l->desc;
        if ((d.mask & mask) == 0 || d.eventLight != 0) continue;
        const float* lp = d.light.position;
        const float rel[3] = {lp[0] - centre[0], lp[1] - centre[1], lp[2] - centre[2]};
        float local[3];
        light_binding::Rotate(inverse, rel, local);
        // The clamp is done in box axes and the result is turned back. Half sizes (4, 1, 1) with a
        // quarter turn about y and a light at z 6 from the centre give local x -6, clamped to -4,
        // so the nearest point is at z 4, a distance of 2 from the light.
        for (int i = 0; i < 3; ++i) local[i] = Clamp(local[i], -half[i], half[i]);
        float world[3];
        light_binding::Rotate(q, local, world);
        for (int i = 0; i < 3; ++i) world[i] += centre[i];
        if (!(light_binding::Dist2(world, lp) <= d.light.radius * d.light.radius)) continue;
        light_binding::KeepNearest(light_binding::Dist2(centre, lp), int32_t(d.id), best, ids);
    }
    return light_binding::WriteIds(out, ids[0], ids[1]);
}
