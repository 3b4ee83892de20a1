// The laser pointer's beam: cast 150 m ahead of the held object's muzzle, ended at the nearest body capsule of
// an engaged fighter, reactive object or piece of the world, and drawn as a line fading with the distance
// from the camera and a dot lying on the surface it ends at.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_records.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_coli.h"
#include "src/effect/effect_file_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/reactive_object/reactive_mesh_queries.h"
#include "src/reactive_object/held_object_entities.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/stage_action.h"

// Each row gives two bone indices and a radius. The constructor copies the rows with zero end
// offsets, so a capsule runs from one bone's origin to the other's. The radius is the body's
// alone; the beam's thickness is added during the test.
const LaserBodyCapsule kLaserBodyCapsules[6] = {
    {11, 10, 0.17f}, {11, 10, 0.17f}, {49, 50, 0.09f}, {26, 27, 0.09f}, {50, 51, 0.077f}, {27, 28, 0.077f},
};

namespace {
namespace laser_beam {

int DefaultWorldCast(ct::hit_result* result, const ct::segment& segment, uint32_t mask) {
    return ct::segment_cast(result, segment, mask);
}
// ComputeBeam calls through this pointer without a null check, so it must always hold a function.
// SetLaserWorldCast keeps that rule.
LaserWorldCast g_worldCast = &DefaultWorldCast;

float Dot3(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float DistanceSq3(const float a[4], const float b[4]) {
    const float d[4] = {a[0] - b[0], a[1] - b[1], a[2] - b[2], 0.0f};
    return Dot3(d, d);
}
void Copy4(float out[4], const float in[4]) { std::memcpy(out, in, 4 * sizeof(float)); }

// The point of segment AB nearest to P.
void NearestOnSegment(const float a[4], const float b[4], const float p[4], float out[4]) {
    const float ab[4] = {b[0] - a[0], b[1] - a[1], b[2] - a[2], 0.0f};
    const float ap[4] = {p[0] - a[0], p[1] - a[1], p[2] - a[2], 0.0f};
    const float len = Dot3(ab, ab);
    // t is the share of the way from A to B, clamped so the result stays on the segment. With A
    // (0,0,0), B (2,0,0) and P (3,1,0) it is 6 / 4 = 1.5, clamped to 1, which gives B. A segment
    // of no length gives A.
    float t = len > 0.0f ? Dot3(ap, ab) / len : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    for (int i = 0; i < 3; ++i) out[i] = a[i] + ab[i] * t;
    out[3] = 1.0f;
}

// Where a ray from S along the unit D first meets a sphere (centre C, radius r); -1 when it does not.
float RaySphere(const float s[4], const float d[4], const float c[4], float r) {
    // Solves the quadratic for a unit D and takes the nearer root. From the origin along +z, a
    // sphere of radius 1 at z = 5 gives b = -5, h = 25 - 24 = 1 and a result of 5 - 1 = 4. A start
    // inside the sphere, or a sphere behind it, also gives a negative number, so callers test for
    // >= 0 and not for -1.
    const float oc[4] = {s[0] - c[0], s[1] - c[1], s[2] - c[2], 0.0f};
    const float b = Dot3(d, oc);
    const float h = b * b - (Dot3(oc, oc) - r * r);
    if (h < 0.0f) return -1.0f;
    return -b - std::sqrt(h);
}

// One candidate end for the beam. The point is where the drawn beam would stop and the normal is
// the way the dot would face. The key is a squared distance from the start, used only to rank
// candidates. The slot is the fighter to report as lit, or -1 for none.
struct Hit {
    int32_t slot;
    float point[4];
    float normal[4];
    float key;
};

void Normalise(float v[4]) {
    const float l = std::sqrt(Dot3(v, v));
    // A zero vector stays zero instead of being divided by zero.
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= l;
    v[3] = 0.0f;
}

// The forward axis (0, 0, 1) turned by the normalised rotation of the matrix's axis rows.
void ForwardOf(const float m[4][4], float out[4]) {
    Vec4f q = QuatFromMatrix(m);
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A matrix that yields a zero quaternion falls back to no rotation, so the result is then
    // plain (0, 0, 1).
    if (l > 0.0f) {
        q.x /= l;
        q.y /= l;
        q.z /= l;
        q.w /= l;
    } else {
        q = Vec4f{0, 0, 0, 1};
    }
    // v' = v + 2w (q x v) + 2 q x (q x v) with v = (0, 0, 1)
    const float t[3] = {2.0f * q.y, -2.0f * q.x, 0.0f};
    // For a quarter turn about y, q is (0, 0.707, 0, 0.707) and t is (1.414, 0, 0), so the result
    // is (1, 0, 1 - 1) = (1, 0, 0).
    out[0] = q.w * t[0] + (q.y * t[2] - q.z * t[1]);
    out[1] = q.w * t[1] + (q.z * t[0] - q.x * t[2]);
    out[2] = 1.0f + q.w * t[2] + (q.x * t[1] - q.y * t[0]);
    out[3] = 0.0f;
}

// The slot of the shader-set entry the beam draws with (found once by name), or -1.
int32_t LaserShaderSlot() {
    // The lookup runs on the first call only, and its result is kept even when it is a miss.
    static const int32_t slot = ShaderSetFindSlot(0, kLaserShaderEntry);
    return slot;
}

void SelectLaserShader() {
    vqd::render_context* c = vqd::gs_current_render_context();
    const int32_t slot = LaserShaderSlot();
    if (c == nullptr || slot < 0) return;
    // The effect value packs two shader indices: the low 16 bits for the vertex shader, the next
    // 16 for the pixel shader. 0x00050003 selects vertex shader 3 and pixel shader 5.
    const uint64_t effect = g_pShaderSet != nullptr ? g_pShaderSet->Effect(uint32_t(slot)) : 0;
    c->vs_index = static_cast<uint16_t>(effect & 0xFFFF);
    c->ps_index = static_cast<uint16_t>((effect >> 16) & 0xFFFF);
    c->vertex_format = nullptr;
    // The indices are written straight into the context, so their dirty bits have to be raised by
    // hand for the change to be noticed.
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

// Turns the stack top's axis rows about a unit axis by a 16-bit angle (the top's own frame).
void RotateAxis16(vqd::cmm_matrix_stack* stack, const float axis[3], int32_t angle) {
    const float c = vqd::angle16_cos(angle), s = vqd::angle16_sin(angle), t = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float r[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                           {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                           {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
    // The old rows are copied first because each new row mixes all three of them. The fourth row,
    // the translation, is left alone, so the turn happens in place. A quarter turn about z makes
    // the new first row equal to the old second row.
    float rows[12];
    std::memcpy(rows, stack->top, sizeof rows);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            stack->top[4 * i + k] = r[i][0] * rows[k] + r[i][1] * rows[4 + k] + r[i][2] * rows[8 + k];
}

// The layout handed to the immediate-mode strips, whose stride is this type's size. The colour
// carries its alpha in the top byte.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex24) == 24, "laser vertices are 24 bytes");

}  // namespace laser_beam
}  // namespace

LaserWorldCast SetLaserWorldCast(LaserWorldCast cast) {
    const LaserWorldCast previous = laser_beam::g_worldCast;
    // Null restores the default cast. The former function is returned so that a caller can put it
    // back afterwards.
    laser_beam::g_worldCast = cast != nullptr ? cast : &laser_beam::DefaultWorldCast;
    return previous;
}

// Advances position and velocity by one step, each component on its own. There is no time factor,
// so the motion depends on how often this is called. With stiffness 0.5, damping 0.5, target 10
// and everything else at 0, the velocity becomes 5 - 2.5 = 2.5 and so does the position; the next
// step gives 3.125 and 5.625.
void LaserSpringStep(const LaserSpring& spring, const float target[4], float position[4], float velocity[4]) {
    for (int i = 0; i < 4; ++i) {
        float v = (target[i] - position[i]) * spring.stiffness + velocity[i];
        v -= spring.damping * v;
        // Speeds below the smallest normal float become zero, so a settling spring does not linger
        // in denormals. The negated test also turns a NaN speed into zero.
        if (!(std::fabs(v) > 1.1754944e-38f)) v = 0.0f;
        velocity[i] = v;
        const float p = position[i] + v;
        // Within 1/65536 of the target the position snaps onto it, so the approach ends exactly
        // there.
        position[i] = std::fabs(p - target[i]) <= 1.0f / 65536.0f ? target[i] : p;
    }
}

// Returns 1 for a hit, 0 for a miss and 2 when the beam already starts inside the thickened
// capsule. The three output points are written only for 1. The direction must be of unit length,
// since t is compared with the length as a distance. The beam's thickness is moved onto the
// capsule's radius, which leaves a plain ray to test.
int32_t LaserBeamMeetsCapsule(const float start[4], const float direction[4], float length, float thickness,
                              const float capsuleA[4], const float capsuleB[4], float radius, float axisPoint[4],
                              float contactPoint[4], float axisNearest[4]) {
    using namespace laser_beam;
    const float grown = radius + thickness;
    float nearest[4];
    NearestOnSegment(capsuleA, capsuleB, start, nearest);
    if (DistanceSq3(nearest, start) <= grown * grown) return 2;
    if (Dot3(direction, direction) <= 0.0f) return 0;
    // The first meeting of the ray with the grown capsule: its cylinder, else its end spheres.
    const float ba[4] = {capsuleB[0] - capsuleA[0], capsuleB[1] - capsuleA[1], capsuleB[2] - capsuleA[2], 0.0f};
    const float oa[4] = {start[0] - capsuleA[0], start[1] - capsuleA[1], start[2] - capsuleA[2], 0.0f};
    const float baba = Dot3(ba, ba), bard = Dot3(ba, direction), baoa = Dot3(ba, oa);
    float t = -1.0f;
    // This is zero when the ray runs parallel to the axis, as it would be for a unit direction
    // along BA. The cylinder part is then skipped and only the end spheres can be met.
    const float a = baba - bard * bard;
    if (baba > 0.0f && a > 1e-12f) {
        const float b = baba * Dot3(direction, oa) - baoa * bard;
        const float c = baba * Dot3(oa, oa) - baoa * baoa - grown * grown * baba;
        const float h = b * b - a * c;
        if (h >= 0.0f) {
            const float tc = (-b - std::sqrt(h)) / a;
            // y places the hit along the axis, from 0 at A to baba at B; outside that range the
            // endless cylinder was met beyond the capsule's ends. From the origin along +z, with A
            // (-1,0,5), B (1,0,5) and a grown radius of 0.5: a = 4, b = -20, c = 99 and h = 4, so
            // tc = 18 / 4 = 4.5, and y = 2 lies within 0 to 4.
            const float y = baoa + tc * bard;
            if (y > 0.0f && y < baba) t = tc;
        }
    }
    if (t < 0.0f) {
        const float ta = RaySphere(start, direction, capsuleA, grown);
        const float tb = RaySphere(start, direction, capsuleB, grown);
        // Takes the nearer of the spheres met in front of the start; a negative value means that
        // sphere does not count.
        if (ta >= 0.0f && (tb < 0.0f || ta <= tb)) t = ta;
        else if (tb >= 0.0f) t = tb;
    }
    if (t < 0.0f || t > length) return 0;
    // The beam's centre line stops at axisPoint, one thickness short of the body. The contact
    // point is found by going that last step toward the capsule's axis.
    for (int i = 0; i < 3; ++i) axisPoint[i] = start[i] + direction[i] * t;
    axisPoint[3] = 1.0f;
    NearestOnSegment(capsuleA, capsuleB, axisPoint, axisNearest);
    float toward[4] = {axisNearest[0] - axisPoint[0], axisNearest[1] - axisPoint[1], axisNearest[2] - axisPoint[2],
                       0.0f};
    Normalise(toward);
    for (int i = 0; i < 3; ++i) contactPoint[i] = axisPoint[i] + toward[i] * thickness;
    contactPoint[3] = 1.0f;
    return 1;
}

// ---- laser_pointer

laser_pointer::laser_pointer(const ArmsParameter* row, int32_t requestMode) : request_mode(requestMode) {
    // The heap category and the bool stack entry cover the allocations below, and both must be
    // popped again on the way out. Every allocation may fail and leave a null pointer: without
    // geometry Aim does nothing, and without capsules ComputeBeam passes over the fighters.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    vqd::bool_stack_push(true);
    if (row != nullptr) kind_index = GetReactiveObjectKindIndex(row->name_key);
    if (auto* g = new (std::nothrow) laser_geometry()) {
        if (GetFlags() & kEntityFlagHidden) g->m_hidden = 1;
        AddGeometry(g);
        auto* r = new (std::nothrow) laser_render(g);
        if (r != nullptr) {
            AddRenderer(r);
            r->Register();
        }
    }
    on = 1;
    const uint32_t count = sizeof kLaserBodyCapsules / sizeof kLaserBodyCapsules[0];
    capsules = new (std::nothrow) CClothColiCap(count);
    if (capsules != nullptr) {
        // The table is indexed up to m_count, so that count must not exceed the number of rows in
        // it.
        for (uint32_t i = 0; i < capsules->m_count; ++i) {
            capsules->m_defs[i] = CClothColiCap::Def{kLaserBodyCapsules[i].radius, {}, {}, 0};
            capsules->m_states[i].startBone = kLaserBodyCapsules[i].boneA;
            capsules->m_states[i].endBone = kLaserBodyCapsules[i].boneB;
            std::memset(capsules->m_states[i].rows, 0, sizeof capsules->m_states[i].rows);
            // Both bone matrices start as identity: rows 0 to 3 for the start bone, 4 to 7 for the
            // end bone. For e = 1 and k = 2 the one goes to row 6, column 2.
            for (int e = 0; e < 2; ++e)
                for (int k = 0; k < 4; ++k) capsules->m_states[i].rows[e * 4 + k][k] = 1.0f;
        }
    }
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
}

laser_pointer::~laser_pointer() {
    delete capsules;
    capsules = nullptr;
    // The beam's renderer and geometry go with the entity, released or not.
    DestroyRenderers();
    DestroyGeometries();
}

// The aim point is not used; the direction comes from the muzzle matrix alone. The beam is worked
// out first and then copied into the geometry, because Draw reads the geometry's own fields.
void laser_pointer::Aim(const float* /*aimPoint*/, const float muzzle[4][4], int32_t holderSlot) {
    std::memcpy(muzzle_matrix, muzzle, sizeof muzzle_matrix);
    laser_geometry* g = Geometry();
    if (g == nullptr) return;
    ComputeBeam(muzzle_matrix, holderSlot);
    std::memcpy(g->beam_start, beam_start, sizeof beam_start);
    std::memcpy(g->beam_end, beam_end, sizeof beam_end);
    g->on = on;
    g->colour = colour;
    std::memcpy(g->hit_normal, hit_normal, sizeof hit_normal);
}

void laser_pointer::ComputeBeam(const float m[4][4], int32_t h) {
    using namespace laser_beam;
    // Cleared before anything can return, so a fighter lit by an earlier call is not reported
    // again.
    lit_fighter = -1;
    CActionFighterManager* fighters = GetFighterManager();
    if (g_pActionManager == nullptr || fighters == nullptr) return;
    const Fighter* holder = fighters->GetFighter(h);

    float forward[4];
    ForwardOf(m, forward);
    Copy4(muzzle_position, m[3]);
    for (int i = 0; i < 3; ++i) far_point[i] = beam_start[i] + forward[i] * kLaserReach;
    far_point[3] = beam_start[3];

    if (smoothing != 0) {
        LaserSpringStep(start_spring, muzzle_position, smoothed_start, start_velocity);
        LaserSpringStep(end_spring, far_point, smoothed_end, end_velocity);
    } else {
        // With smoothing off, the smoothed points still follow the beam and the speeds are held at
        // zero. Switching smoothing on then starts from the present place and without a jolt.
        Copy4(smoothed_start, muzzle_position);
        Copy4(smoothed_end, far_point);
        std::memset(start_velocity, 0, sizeof start_velocity);
        std::memset(end_velocity, 0, sizeof end_velocity);
    }
    Copy4(beam_start, smoothed_start);
    Copy4(beam_end, smoothed_end);

    ct::segment beam;
    const float dx = beam_end[0] - beam_start[0], dy = beam_end[1] - beam_start[1], dz = beam_end[2] - beam_start[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A beam of no length gets a zero direction instead of a division by zero, and
    // LaserBeamMeetsCapsule then never reports a hit.
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    // The fourth components carry extra data: the beam's thickness in the start and its length in
    // the end. That is why separate arrays with 1 and 0 there are made for the capsule tests.
    beam.start = ct::vec4{beam_start[0], beam_start[1], beam_start[2], kLaserThickness};
    beam.direction = ct::vec4{dx * inv, dy * inv, dz * inv, 0.0f};
    beam.end = ct::vec4{beam_end[0], beam_end[1], beam_end[2], length};
    const float start[4] = {beam_start[0], beam_start[1], beam_start[2], 1.0f};
    const float direction[4] = {beam.direction.x, beam.direction.y, beam.direction.z, 0.0f};

    // A fixed list shared by the three searches below. Each checks for room before it adds an
    // entry, and once the list is full the remaining searches are skipped.
    Hit hits[kLaserMaxHits];
    int32_t count = 0;

    // Fighters: the body capsules of every engaged fighter but the holder.
    const int32_t holderSlot = holder != nullptr ? holder->GetSlot() : h;
    for (int32_t slot = 0; slot < kFighterSlots && count < kLaserMaxHits && capsules != nullptr; ++slot) {
        // The holder's own body is left out, since the beam starts at that fighter's hand and
        // could end there at once.
        if (!(fighters->activeMask & SlotBit(slot)) || slot == holderSlot) continue;
        Fighter* f = fighters->GetFighter(slot);
        if (f == nullptr) continue;
        for (uint32_t c = 0; c < capsules->m_count && count < kLaserMaxHits; ++c) {
            CClothColiCap::State& state = capsules->m_states[c];
            float boneA[16], boneB[16];
            f->GetBoneMatrix(state.startBone, boneA);
            f->GetBoneMatrix(state.endBone, boneB);
            // The capsule's state keeps the bone matrices of the fighter tested last, as it is
            // overwritten for each fighter in turn.
            std::memcpy(state.rows[0], boneA, sizeof boneA);
            std::memcpy(state.rows[4], boneB, sizeof boneB);
            const CClothColiCap::Def& def = capsules->m_defs[c];
            float a[4], b[4];
            for (int i = 0; i < 3; ++i) {
                // Turns the offset by the bone's axis rows and adds the bone's position. With the
                // zero offsets set in the constructor this is just the bone's origin.
                a[i] = def.startOffset[0] * boneA[i] + def.startOffset[1] * boneA[4 + i] +
                       def.startOffset[2] * boneA[8 + i] + boneA[12 + i];
                b[i] = def.endOffset[0] * boneB[i] + def.endOffset[1] * boneB[4 + i] + def.endOffset[2] * boneB[8 + i] +
                       boneB[12 + i];
            }
            a[3] = b[3] = 1.0f;
            float axisPoint[4], contact[4], nearest[4];
            // Only 1 counts. A result of 2, the muzzle being inside this capsule, is passed over
            // like a miss, so the beam goes on to whatever lies beyond.
            if (LaserBeamMeetsCapsule(start, direction, length, kLaserThickness, a, b, def.radius, axisPoint, contact,
                                      nearest) != 1)
                continue;
            Hit& hit = hits[count++];
            hit.slot = slot;
            Copy4(hit.point, axisPoint);
            // Points from the capsule's axis out to the beam, so the dot faces away from the body.
            for (int i = 0; i < 3; ++i) hit.normal[i] = axisPoint[i] - nearest[i];
            Normalise(hit.normal);
            hit.key = DistanceSq3(start, contact);
        }
    }

    // Reactive objects that nobody holds or that another fighter holds.
    bool skipWorld = count >= kLaserMaxHits;
    if (CActArmsDispose* arms = GetArmsDispose(); arms != nullptr && !skipWorld) {
        for (uint32_t i = 0; i < arms->objectCount; ++i) {
            reactive_object* object = arms->GetObject(i);
            if (object == nullptr || int32_t(object->holder_slot) == h) continue;
            // The box test comes first to spare the object's full hit test when the beam misses
            // its bounds.
            if (!object->SegmentTouchesBounds(beam)) continue;
            ct::vec4 axisVec{}, contactVec{};
            if (ObjectSegmentHit(object, &axisVec, &contactVec, beam) != 1) continue;
            const float axisPoint[4] = {axisVec.x, axisVec.y, axisVec.z, axisVec.w};
            const float contact[4] = {contactVec.x, contactVec.y, contactVec.z, contactVec.w};
            Hit& hit = hits[count++];
            // A hit on a held object carries its holder's slot, so the fighter holding it can be
            // reported as lit.
            hit.slot = object->holder_slot;
            Copy4(hit.point, axisPoint);
            for (int k = 0; k < 3; ++k) hit.normal[k] = axisPoint[k] - contact[k];
            Normalise(hit.normal);
            hit.key = DistanceSq3(start, contact);
            if (count >= kLaserMaxHits) {
                skipWorld = true;
                break;
            }
        }
    }

    // The world.
    if (!skipWorld && count < kLaserMaxHits) {
        // One stage uses a mask of its own for the world cast; every other stage shares the common
        // one.
        const uint32_t mask = GetCurrentStageId() == kLaserPrisonStage ? kLaserPrisonMask : kLaserWorldMask;
        ct::hit_result result{};
        if (g_worldCast(&result, beam, mask) != 0) {
            Hit& hit = hits[count++];
            // The world belongs to no fighter, so a beam ending here lights nobody.
            hit.slot = -1;
            hit.point[0] = result.point.x;
            hit.point[1] = result.point.y;
            hit.point[2] = result.point.z;
            hit.point[3] = 1.0f;
            hit.normal[0] = result.normal.x;
            hit.normal[1] = result.normal.y;
            hit.normal[2] = result.normal.z;
            hit.normal[3] = 0.0f;
            hit.key = DistanceSq3(start, hit.point);
        }
    }

    // With no hit the beam keeps its full reach.
    if (count == 0) return;
    int32_t best = 0;
    // The comparison is strict, so on equal distances the earlier entry stays: fighters before
    // objects, objects before the world.
    for (int32_t i = 1; i < count; ++i)
        if (hits[i].key < hits[best].key) best = i;
    // Only beam_end is cut short. smoothed_end keeps the uncut end, so the spring goes on from the
    // full reach at the next call and not from the surface.
    Copy4(beam_end, hits[best].point);
    Copy4(hit_normal, hits[best].normal);
    // The slot is looked up again because an object's holder slot need not name a present fighter.
    // A beam that is switched off lights nobody.
    if (hits[best].slot != -1 && fighters->GetFighter(hits[best].slot) != nullptr && on != 0)
        lit_fighter = hits[best].slot;
}

// ---- laser_geometry

laser_pointer::laser_geometry::laser_geometry() {
    circle_texture = new (std::nothrow) CEffectFileTexture(kLaserCircleTexture, vqd::eHEAP_CATEGORY_PHYSICS, 3);
    noise_texture = new (std::nothrow) CEffectFileTexture(kLaserNoiseTexture, vqd::eHEAP_CATEGORY_PHYSICS, 3);
}

laser_pointer::laser_geometry::~laser_geometry() {
    delete circle_texture;
    delete noise_texture;
}

void laser_pointer::laser_geometry::Draw() {
    using namespace laser_beam;
    // Either texture may be missing or still loading. The dot depends on one and the line on the
    // other, so each is drawn as soon as its own is ready.
    const bool circleLoaded = circle_texture != nullptr && circle_texture->IsLoaded();
    const bool noiseLoaded = noise_texture != nullptr && noise_texture->IsLoaded();
    if (!circleLoaded && !noiseLoaded) return;
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
    if (camera == nullptr || on == 0) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr) return;

    if (circleLoaded && vqd::gs_texture_is_ready(circle_texture->texture)) {
        const float n[3] = {hit_normal[0], hit_normal[1], hit_normal[2]};
        // The dot's quad is built facing +z, and this axis, z crossed with the normal, is the one
        // that tips it onto the surface. A normal of (1,0,0) gives the axis (0,1,0) and a quarter
        // turn. The length check guards the divisions below.
        float axis[3] = {-n[1], n[0], 0.0f};
        const float lengthSq = axis[0] * axis[0] + axis[1] * axis[1];
        if (lengthSq > 0.0f) {
            // Clamped because rounding can push a unit normal's z slightly past 1, which would put
            // a negative number under the square root.
            const float x = n[2] < -1.0f ? -1.0f : (n[2] > 1.0f ? 1.0f : n[2]);
            const int32_t angle = vqd::math_atan2_angle16(std::sqrt(1.0f - x * x), x);
            const float l = std::sqrt(lengthSq);
            axis[0] /= l;
            axis[1] /= l;
            vqd::gs_set_texture(uint32_t(circle_texture->texture));
            SelectLaserShader();
            // The pop belongs inside this branch: a push that failed has nothing to take back.
            if (stack->push()) {
                stack->load_identity();
                // Translation first, then rotation, so the quad turns about its own centre at the
                // beam's end.
                stack->translate(beam_end[0], beam_end[1], beam_end[2]);
                RotateAxis16(stack, axis, angle);
                vqd::gs_set_world_from_stack();
                if (auto* v = static_cast<Vertex24*>(vqd::gs_begin_triangle_strip(4, sizeof(Vertex24)))) {
                    const float s = dot_half_size;
                    v[0] = Vertex24{s, s, 0, colour, 1, 0};
                    v[1] = Vertex24{-s, s, 0, colour, 0, 0};
                    v[2] = Vertex24{s, -s, 0, colour, 1, 1};
                    v[3] = Vertex24{-s, -s, 0, colour, 0, 1};
                    vqd::gs_end_triangle_strip();
                }
                stack->pop();
            }
        }
    }

    if (noiseLoaded && vqd::gs_texture_is_ready(noise_texture->texture)) {
        vqd::gs_set_texture(uint32_t(noise_texture->texture));
        SelectLaserShader();
        if (stack->push()) {
            // The line's vertices are already in world space, so the world matrix must be
            // identity.
            stack->load_identity();
            vqd::gs_set_world_from_stack();
            EntityVec4 eye;
            camera->GetPosition(&eye);
            const float e[4] = {eye.x, eye.y, eye.z, 1.0f};
            // The fade grows with the squared distance from the camera to the muzzle and is
            // complete at 10 units. At 5 units it is 25 / 100 = 0.25, which gives an alpha of 191.
            float fade = DistanceSq3(e, beam_start) / 100.0f;
            fade = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
            const uint32_t alpha = uint32_t(255.0f * (1.0f - fade));
            if (auto* v = static_cast<Vertex24*>(vqd::gs_begin_line_strip(2, sizeof(Vertex24)))) {
                // Only the muzzle end takes the faded alpha. The far end keeps the colour's own,
                // and the hardware blends between the two along the line.
                v[0] = Vertex24{beam_start[0], beam_start[1], beam_start[2], (colour & 0x00FFFFFFu) | (alpha << 24), 0, 0};
                // The texture coordinates come from the beam's world extent in x and z, so the
                // noise keeps its scale as the beam's horizontal reach changes.
                v[1] = Vertex24{beam_end[0], beam_end[1], beam_end[2], colour,
                                noise_scale * (beam_start[0] - beam_end[0]), noise_scale * (beam_start[2] - beam_end[2])};
                vqd::gs_end_line_strip();
            }
            stack->pop();
        }
    }
}

void laser_pointer::laser_render::Register() {
    Setup(GetEntityRegistryAction(), GetGeometry(), kLaserPassMask, 1);
}

void laser_pointer::laser_render::DrawBody() {
    // The cast relies on this renderer having been given a laser_geometry, as the laser_pointer
    // constructor does.
    if (auto* g = static_cast<laser_pointer::laser_geometry*>(GetGeometry())) g->Draw();
}

bool reactive_object::SegmentTouchesBounds(const ct::segment& segment) const {
    const geomRigidMesh* g = RenderRecord();
    // An object without a render record has no box to test, so the beam ignores it.
    if (g == nullptr) return false;
    const OrientedBox& b = g->WorldBox();
    const ct::orbox box{ct::vec4{b.centre.x, b.centre.y, b.centre.z, 0.0f},
                        ct::vec4{b.halfExtents.x, b.halfExtents.y, b.halfExtents.z, 0.0f},
                        ct::vec4{b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w}};
    return ct::test_segment_obb(box, segment) != 0;
}

// Finds the held object that the beam comes from and aims the laser from it. The aim point is
// handed on, though Aim takes its direction from the muzzle matrix.
void HumanArmsSlots::UpdateLaserPointer(const float aim[4]) {
    if (m_laser == nullptr) return;
    // Looked up as every use of a held object is: one deleted meanwhile counts as none.
    reactive_object* in0 = GetObjectInHand(0);
    reactive_object* in1 = GetObjectInHand(1);
    reactive_object* found = in1 != nullptr ? in1 : in0;
    if (found == nullptr || found->param == nullptr) {
        m_laser->on = 0;
        return;
    }
    // The first hand is preferred here, but only an object with a render record will do, because
    // the muzzle is placed by its world matrix.
    reactive_object* source = in0 != nullptr && in0->RenderRecord() != nullptr   ? in0
                              : in1 != nullptr && in1->RenderRecord() != nullptr ? in1
                                                                                 : nullptr;
    if (source == nullptr) return;
    float muzzle[4][4];
    // The object's own muzzle matrix is combined with its world matrix, giving the muzzle in world
    // space with its position in the fourth row.
    vqd::MulMatrixAffine(muzzle, GetReactiveObjectMatrixExByKey(source->params.key, 6, 0),
                         source->RenderRecord()->WorldMatrix());
    m_laser->Aim(aim, muzzle, source->holder_slot);
}
