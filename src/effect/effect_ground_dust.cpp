/*
 * Starts dust particles where a character's body segments cross a plane 0.2 above the floor. A
 * generator tracks twelve bones over two successive updates, finds where each segment crossed the
 * plane, picks a dust class from the crossing's speed and emits particles along its path. The
 * manager updates the linked generators and keeps a running count of recent particles, which thins
 * new dust. Humans hold their generator in an entity module with an enable count; bare models get
 * one that is fed matrices from outside. The first update after a start only records positions.
 */
#include "src/effect/effect_ground_dust.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/ptc/ptc_manager.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

// Skeleton indices of the tracked bones, in the same order as the names below. The position in
// these two tables is also the bit number in boneMask and the index in the side and position
// arrays.
const uint32_t kGroundDustStandardBones[kGroundDustBones] = {3, 5, 7, 9, 10, 12, 26, 27, 28, 49, 50, 51};
const char* const kGroundDustBoneNames[kGroundDustBones] = {"asi2_r_n", "asi4_r_n", "asi2_l_n", "asi4_l_n",
                                                            "kosi_n",   "kubi_n",   "ude1_r_n", "ude2_r_n",
                                                            "ude3_r_n", "ude1_l_n", "ude2_l_n", "ude3_l_n"};

namespace {
namespace ground_dust {

// Single-precision machine epsilon, used here as the limit below which a length, time or
// difference counts as zero.
constexpr float kEpsilon = 1.1920929e-7f;
// One bit per tracked bone (twelve) and, below, one per segment (nine); both have to change with
// the tables.
constexpr uint32_t kAllBones = 4095;
constexpr uint32_t kAllSegments = 511;
// A place in the tracked-bone tables ("kosi_n"), not a skeleton index.
constexpr int32_t kHipBone = 4;
constexpr int32_t kMaxPerContact = 64;
// The standard table reaches bone 51: a skeleton needs 52 bones for it.
constexpr uint32_t kStandardSkeletonBones = 52;

// a and b are places in the tracked-bone tables. height lifts the tested plane for this segment,
// so a thick part such as the trunk makes contact while its bones are still higher up.
struct Segment {
    int32_t a, b;
    float height;
};
constexpr Segment kSegments[kGroundDustSegments] = {{0, 1, 0.05f}, {2, 3, 0.05f}, {0, 4, 0.1f},
                                                    {2, 4, 0.1f},  {4, 5, 0.2f},  {6, 7, 0.1f},
                                                    {7, 8, 0.1f},  {9, 10, 0.1f}, {10, 11, 0.1f}};

// fromSpeed is the lowest speed of the class, in distance per update; spacing is the path length
// that one particle stands for.
struct DustClass {
    float fromSpeed;
    uint32_t particle;
    float spacing;
};
// Must stay sorted by rising speed, because the last threshold reached decides the class.
constexpr DustClass kClasses[3] = {
    {0.016666668f, 156260001u, 0.4f}, {0.13333334f, 156260010u, 0.4f}, {0.26666668f, 156260020u, 0.6f}};

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(float* out, const float* a, const float* b) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

bool Normalise(float* v) {
    const float l = std::sqrt(Dot3(v, v));
    // Written as a negated test so that a NaN length fails too. On failure v is left as it was,
    // and callers choose their own fallback.
    if (!(l > kEpsilon)) return false;
    for (int k = 0; k < 3; ++k) v[k] /= l;
    return true;
}

template <class T>
T* Allocate() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* t = new (std::nothrow) T;
    vqd::heap_pop_category();
    return t;
}

// Prefers the drawn main model and falls back to the skeleton's model when there is no main mesh.
// The result may be null, which FindGroundPtcBones accepts.
const vqd::cgs_model* ModelOf(Human* human) {
    CHumanDraw* draw = human != nullptr ? human->GetDraw() : nullptr;
    if (draw == nullptr) return nullptr;
    if (CHumanMesh* main = draw->GetMainModel()) return main->model;
    return draw->m_skeleton != nullptr ? draw->m_skeleton->model : nullptr;
}

void NameKeyOf(uint8_t key[32], const char* name) { MakeNameKey(key, name); }

}  // namespace ground_dust
}  // namespace

// ---- bone table and masks

uint32_t FindGroundPtcBones(EffectGroundPtcGen* g, const vqd::cgs_model* model) {
    using namespace ground_dust;
    if (g == nullptr || model == nullptr || model->node_names == nullptr || model->node_names->names == nullptr)
        return 0;
    const vqd::cgs_name_table* names = model->node_names;
    // Bounded by both counts, since a name is read for every bone index below.
    const uint32_t bones = model->bone_count < names->count ? model->bone_count : names->count;
    uint8_t keys[kGroundDustBones][32];
    for (int i = 0; i < kGroundDustBones; ++i) NameKeyOf(keys[i], kGroundDustBoneNames[i]);
    // Shortcut for the usual skeleton: if all twelve names sit at their standard indices, the
    // shared table is used and no memory is allocated.
    bool standard = bones >= kStandardSkeletonBones;
    for (int i = 0; i < kGroundDustBones && standard; ++i)
        standard = std::memcmp(&names->names[kGroundDustStandardBones[i]], keys[i], 32) == 0;
    if (standard) {
        g->SetOwnBoneTable(nullptr);
        return kAllBones;
    }
    auto* table = static_cast<uint32_t*>(vqd::heap_alloc_any_thread(kGroundDustBones * sizeof(uint32_t)));
    if (table == nullptr) return 0;
    uint32_t mask = 0;
    for (int i = 0; i < kGroundDustBones; ++i) {
        // A missing bone keeps index 0, which is a real bone, so the mask has to be checked before
        // the table entry is used.
        table[i] = 0;
        for (uint32_t b = 0; b < bones; ++b)
            if (std::memcmp(&names->names[b], keys[i], 32) == 0) {
                table[i] = b;
                mask |= 1u << i;
                break;
            }
    }
    // The generator now owns the table and frees it when it is replaced or destroyed.
    g->SetOwnBoneTable(table);
    return mask;
}

// A segment counts when both its ends were found. With bones 0, 1 and 4 present, segments 0 (0-1)
// and 2 (0-4) qualify and the mask is 5.
uint32_t GroundPtcSegmentMask(uint32_t boneMask) {
    using namespace ground_dust;
    if (boneMask == kAllBones) return kAllSegments;
    uint32_t mask = 0;
    for (int k = 0; k < kGroundDustSegments; ++k)
        if ((boneMask >> kSegments[k].a & 1) != 0 && (boneMask >> kSegments[k].b & 1) != 0) mask |= 1u << k;
    return mask;
}

int32_t SelectGroundDustClass(const GroundDustSample s[2]) {
    using namespace ground_dust;
    const float dt = s[1].time - s[0].time;
    // Two crossings at the same moment have no finite speed, so they take the fastest class.
    if (dt <= kEpsilon) return 2;
    const float d[3] = {s[1].point[0] - s[0].point[0], s[1].point[1] - s[0].point[1], s[1].point[2] - s[0].point[2]};
    const float speed = std::sqrt(Dot3(d, d)) / dt;
    // Too slow for dust, or not a number: -1 makes Update end the contact. Otherwise, points 0.1
    // apart over 0.5 of an update give 0.2, which is class 1.
    if (!(speed >= kClasses[0].fromSpeed)) return -1;
    int32_t c = 0;
    for (int32_t k = 1; k < 3; ++k)
        if (speed >= kClasses[k].fromSpeed) c = k;
    return c;
}

// ---- generator

EffectGroundPtcGen::~EffectGroundPtcGen() {
    // Unlinking here keeps the manager from visiting a destroyed generator; the shared bone table
    // is not freed, just an own one.
    SetOwnBoneTable(nullptr);
    link.unlink();
}

// Takes ownership of the table and frees the one held before. Null goes back to the shared
// standard table, so bones is valid after either call.
void EffectGroundPtcGen::SetOwnBoneTable(uint32_t* table) {
    if (m_ownBones != nullptr) vqd::heap_free_any_thread(m_ownBones);
    m_ownBones = table;
    bones = table != nullptr ? table : kGroundDustStandardBones;
}

uint8_t EffectGroundPtcGen::SideOf(const float* p) const {
    // A point exactly on the plane counts as below. Side 0 stays free to mean "not tracked".
    return ground_dust::Dot3(plane, p) + plane[3] > 0.0f ? kGroundDustAbove : kGroundDustBelow;
}

void EffectGroundPtcGen::SampleBones() {
    Motion::HumanMotion* motion = owner != nullptr ? owner->m_motion : nullptr;
    for (int i = 0; i < kGroundDustBones; ++i) {
        // Cleared first, so a bone that can't be sampled reads as untracked while its position
        // keeps the last value.
        side[i] = 0;
        if ((boneMask >> i & 1) == 0 || motion == nullptr || g_HumanMotionServices.boneWorldPosition == nullptr) continue;
        float p[4] = {0, 0, 0, 1};
        if (!g_HumanMotionServices.boneWorldPosition(motion, int32_t(bones[i]), p)) continue;
        std::memcpy(position[i], p, sizeof p);
        side[i] = SideOf(p);
    }
}

// Fills eight floats: point, then normal. On false nothing is written, so the callers' preset
// origin and upward normal stand in.
bool EffectGroundPtcGen::GetGroundPoint(float* out) {
    Motion::HumanMotion* motion = owner != nullptr ? owner->m_motion : nullptr;
    if (motion == nullptr) return false;
    const auto& g = motion->GetCollisionInfo();
    out[0] = g.hit.point.x, out[1] = g.hit.point.y, out[2] = g.hit.point.z, out[3] = 1.0f;
    // The floor normal rides along in the fifth to seventh floats.
    out[4] = g.hit.normal.x, out[5] = g.hit.normal.y, out[6] = g.hit.normal.z, out[7] = 0.0f;
    return true;
}

bool EffectGroundPtcGen::IsActive() { return owner != nullptr && owner->IsDrawnInMainPasses(nullptr); }

void EffectGroundPtcGen::GetContactPlane(const float* ground) {
    float n[3] = {ground[4], ground[5], ground[6]};
    // A normal of zero length is replaced by straight up.
    if (!ground_dust::Normalise(n)) n[0] = 0.0f, n[1] = 1.0f, n[2] = 0.0f;
    const float raised[3] = {ground[0] + 0.2f * n[0], ground[1] + 0.2f * n[1], ground[2] + 0.2f * n[2]};
    plane[0] = n[0], plane[1] = n[1], plane[2] = n[2];
    // The plane passes 0.2 above the floor. For a level floor at y = 1 the term is -1.2, so a bone
    // at y = 1.5 is 0.3 above. floorOffset is the way back down, used by Emit to put dust on the
    // floor.
    plane[3] = -ground_dust::Dot3(n, raised);
    for (int k = 0; k < 3; ++k) floorOffset[k] = n[k] * -0.2f;
    floorOffset[3] = 0.0f;
}

// Needs segmentMask set beforehand. An accumulator of -1 means that no contact is running, and
// registering comes last, once the state is complete.
bool EffectGroundPtcGen::Init() {
    started = 0;
    float ground[8] = {0, 0, 0, 1, 0, 1, 0, 0};
    GetGroundPoint(ground);
    GetContactPlane(ground);
    for (int k = 0; k < kGroundDustSegments; ++k)
        if ((segmentMask >> k & 1) != 0) accumulator[k] = -1.0f;
    return RegisterGroundPtcGen(this);
}

// Treats the segment's move between two samples as a four-sided patch, with time 0 at the previous
// pose and 1 at the current one, and looks for two of its edges that cross the raised plane. Those
// points are the ends of the contact path.
bool EffectGroundPtcGen::FindSegmentCrossing(int32_t k, GroundDustSample out[2]) const {
    using namespace ground_dust;
    const Segment& s = kSegments[k];
    const float h = s.height;
    auto dist = [&](const float* p) { return Dot3(plane, p) + plane[3] - h; };
    struct Edge {
        const float* from;
        const float* to;
        float t0, t1;  // time at each end
    };
    const Edge edges[4] = {{previousPosition[s.a], previousPosition[s.b], 0.0f, 0.0f},
                           {position[s.a], position[s.b], 1.0f, 1.0f},
                           {previousPosition[s.a], position[s.a], 0.0f, 1.0f},
                           {previousPosition[s.b], position[s.b], 0.0f, 1.0f}};
    int32_t n = 0;
    for (const Edge& e : edges) {
        if (n == 2) break;
        const float da = dist(e.from), db = dist(e.to);
        // Both ends on the same side means no crossing, and it also keeps the division below away
        // from most zero denominators.
        if ((da > 0.0f) == (db > 0.0f)) continue;
        const float denominator = da - db;
        if (std::fabs(denominator) <= kEpsilon) continue;
        // Distances of 0.3 and -0.1 give 0.3 / 0.4 = 0.75, so the crossing lies three quarters
        // along the edge. The segment height is then taken off again, which puts the point on the
        // contact plane itself.
        const float f = da / denominator;
        GroundDustSample& o = out[n++];
        o.time = e.t0 + (e.t1 - e.t0) * f;
        for (int c = 0; c < 3; ++c) o.point[c] = e.from[c] + (e.to[c] - e.from[c]) * f - h * plane[c];
        o.point[3] = 1.0f;
    }
    if (n < 2) return false;
    // Sorted by time, because the class choice relies on a time step that isn't negative and Emit
    // starts from the later point.
    if (out[1].time < out[0].time) {
        const GroundDustSample t = out[0];
        out[0] = out[1];
        out[1] = t;
    }
    return true;
}

// Adds the path length to the segment's accumulator and starts one particle per spacing. What is
// left over stays in acc, so a slow drag still emits evenly across several updates.
int32_t EffectGroundPtcGen::Emit(float* acc, int32_t dustClass, const GroundDustSample samples[2], int32_t startParam) {
    using namespace ground_dust;
    if (dustClass < 0 || dustClass > 2) return 0;
    const DustClass& c = kClasses[dustClass];
    float earlier[3], later[3];
    for (int k = 0; k < 3; ++k) {
        earlier[k] = samples[0].point[k] + floorOffset[k];
        later[k] = samples[1].point[k] + floorOffset[k];
    }
    // Points from the later crossing back to the earlier one, which is the direction the particles
    // are laid in.
    const float path[3] = {earlier[0] - later[0], earlier[1] - later[1], earlier[2] - later[2]};
    float L = std::sqrt(Dot3(path, path));
    // A path that is not a number or runs off to infinity (a broken pose) emits nothing and ends the contact.
    if (!std::isfinite(L)) {
        *acc = -1.0f;
        return 0;
    }
    EffectGroundPtcMngr* m = EffectGroundPtcMngr::GetInstance();
    // Recent particles shorten the counted length: 48 of them give a factor of 1 / (1 + 1), so
    // half as much dust.
    if (m != nullptr && m->recentTotal > 0) L *= 1.0f / (float(m->recentTotal) * 0.020833334f + 1.0f);
    *acc = *acc < 0.0f ? (c.spacing > L ? c.spacing : L) : *acc + L;
    // The frame of every particle: side across the path on the plane, up the normal, forward across both.
    float up[3] = {plane[0], plane[1], plane[2]};
    float sideAxis[3], forward[3];
    Cross(sideAxis, path, up);
    bool framed = Normalise(sideAxis);
    if (framed) {
        Cross(forward, sideAxis, up);
        framed = Normalise(forward);
    }
    // A path of no length, or one along the normal, has no side direction, so the particles use
    // the world axes.
    if (!framed) {
        sideAxis[0] = 1, sideAxis[1] = 0, sideAxis[2] = 0;
        up[0] = 0, up[1] = 1, up[2] = 0;
        forward[0] = 0, forward[1] = 0, forward[2] = 1;
    }
    CActionPtcMan* ptc = GetPtcManager();
    // A pose that jumps far in one frame would ask for a particle every spacing along the whole jump: at
    // most kMaxPerContact are started, the rest of the path is dropped.
    if (*acc >= c.spacing * float(kMaxPerContact))
        *acc = c.spacing * float(kMaxPerContact) + std::fmod(*acc, c.spacing);
    const float start = *acc;
    // Share of the path between two particles. With spacing 0.4 and 1.0 accumulated the step is
    // 0.4: two particles start, at 0 and 0.4 of the path, and 0.2 is carried over.
    const float step = start > 0.0f ? c.spacing / start : 0.0f;
    float point[3] = {later[0], later[1], later[2]};
    int32_t emitted = 0;
    while (*acc >= c.spacing && emitted < kMaxPerContact) {
        const float r = float(Random15()) / 32767.0f;
        // Random sideways shift of up to a quarter of the spacing either way, so 0.1 for a spacing
        // of 0.4.
        const float offset = (r - 0.5f) * c.spacing * 0.5f;
        const float matrix[16] = {sideAxis[0], sideAxis[1], sideAxis[2], 0.0f, up[0], up[1], up[2], 0.0f,
                                  forward[0],  forward[1],  forward[2],  0.0f,
                                  point[0] + sideAxis[0] * offset, point[1] + sideAxis[1] * offset,
                                  point[2] + sideAxis[2] * offset, 1.0f};
        if (ptc != nullptr) {
            if (CPtcInstance* p = ptc->PlayWithParam(c.particle, startParam)) p->SetMatrix(matrix);
        }
        // Counted even when no particle could be started, so the loop and the recent total advance
        // the same way.
        ++emitted;
        *acc -= c.spacing;
        for (int k = 0; k < 3; ++k) point[k] += step * path[k];
    }
    if (m != nullptr) m->AddEmitted(emitted);
    return emitted;
}

void EffectGroundPtcGen::Update(int32_t startParam) {
    // Clearing started makes the next active update sample afresh, so movement during the pause
    // doesn't turn into one long contact.
    if (enableCount <= 0 || !IsActive()) {
        started = 0;
        return;
    }
    float ground[8] = {0, 0, 0, 1, 0, 1, 0, 0};
    GetGroundPoint(ground);
    GetContactPlane(ground);
    // There is no previous pose to compare with yet, so this update records one and emits nothing.
    if (started == 0) {
        started = 1;
        SampleBones();
        std::memcpy(previousPosition, position, sizeof position);
        std::memcpy(previousSide, side, sizeof side);
        for (int k = 0; k < kGroundDustSegments; ++k)
            if ((segmentMask >> k & 1) != 0) accumulator[k] = -1.0f;
        return;
    }
    // The old samples have to be saved before SampleBones overwrites them.
    std::memcpy(previousPosition, position, sizeof position);
    std::memcpy(previousSide, side, sizeof side);
    SampleBones();
    bool uniform = true;
    for (int i = 1; i < kGroundDustBones && uniform; ++i)
        uniform = side[i] == side[0] && previousSide[i] == previousSide[0];
    // Shortcut for a body with no bone at the plane. It needs all twelve bones tracked: an
    // untracked one has side 0, which differs from the others or, if all are 0, is refused here.
    if (uniform && side[0] != 0 && previousSide[0] != 0) {
        for (float& a : accumulator) a = -1.0f;
        return;
    }
    for (int32_t k = 0; k < kGroundDustSegments; ++k) {
        if ((segmentMask >> k & 1) == 0) continue;
        const auto& s = ground_dust::kSegments[k];
        const uint8_t f = side[s.a];
        // Both ends stayed on one side through both samples, so there is nothing to search for.
        if (side[s.b] == f && previousSide[s.a] == f && previousSide[s.b] == f) continue;
        GroundDustSample samples[2];
        const int32_t c = FindSegmentCrossing(k, samples) ? SelectGroundDustClass(samples) : -1;
        // No crossing, or one too slow, ends the contact. The next one starts from -1, and Emit
        // then grants it at least one full spacing, hence a particle right away.
        if (c < 0) {
            accumulator[k] = -1.0f;
            continue;
        }
        Emit(&accumulator[k], c, samples, startParam);
    }
}

// ---- model generator

EffectGroundPtcGenHumanDraw::~EffectGroundPtcGenHumanDraw() {
    if (matrices != nullptr) vqd::heap_free_any_thread(matrices);
    matrices = nullptr;
}

void EffectGroundPtcGenHumanDraw::SampleBones() {
    for (int i = 0; i < kGroundDustBones; ++i) {
        side[i] = 0;
        // Bones the model lacks (-1) or beyond the matrices given are not tracked.
        const int32_t b = boneIndex[i];
        // The index is tested against the matrices held, because the bone table was built from the
        // model and may reach further.
        if ((boneMask >> i & 1) == 0 || b < 0 || uint32_t(b) >= matrixCount || matrices == nullptr) continue;
        const float p[4] = {matrices[b][12], matrices[b][13], matrices[b][14], 1.0f};
        std::memcpy(position[i], p, sizeof p);
        side[i] = SideOf(p);
    }
}

bool EffectGroundPtcGenHumanDraw::GetGroundPoint(float* out) {
    const int32_t hip = boneIndex[ground_dust::kHipBone];
    if (hip < 0 || uint32_t(hip) >= matrixCount || matrices == nullptr) return false;
    const Brix::vec4 from{matrices[hip][12], matrices[hip][13], matrices[hip][14], 1.0f};
    const Brix::vec4 to{from.x, from.y - 100.0f, from.z, 1.0f};
    const Brix::vec4 hit = CheckLineCollision(nullptr, from, to, 0xFFFF, nullptr);
    out[0] = hit.x, out[1] = hit.y, out[2] = hit.z, out[3] = 1.0f;
    out[4] = 0.0f, out[5] = 1.0f, out[6] = 0.0f, out[7] = 0.0f;
    return true;
}

void EffectGroundPtcGenHumanDraw::GetContactPlane(const float* ground) {
    plane[0] = 0.0f, plane[1] = 1.0f, plane[2] = 0.0f;
    plane[3] = -(ground[1] + 0.2f);
    floorOffset[0] = 0.0f, floorOffset[1] = -0.2f, floorOffset[2] = 0.0f, floorOffset[3] = 0.0f;
}

// Stores the matrices with root applied after them; a null root leaves them as they are. in must
// hold matrixCount matrices and must not be the stored array, since each element is written while
// its row is still being read.
void EffectGroundPtcGenHumanDraw::SetBoneMatrices(int32_t on, const float (*in)[16], const float (*root)[4]) {
    active = on;
    if (in == nullptr || matrices == nullptr) return;
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float (*R)[4] = root != nullptr ? root : identity;
    for (uint32_t b = 0; b < matrixCount; ++b) {
        const float* m = in[b];
        float* o = matrices[b];
        for (int row = 0; row < 4; ++row)
            for (int j = 0; j < 4; ++j) {
                float v = m[row * 4 + 0] * R[0][j] + m[row * 4 + 1] * R[1][j] + m[row * 4 + 2] * R[2][j];
                // Only the translation row takes the root's translation; the axis rows are just
                // rotated and scaled.
                if (row == 3) v += m[row * 4 + 3] * R[3][j];
                o[row * 4 + j] = v;
            }
    }
}

// Asks for the root on each call, since the playing scene, and with it the origin, can change
// between updates.
void EffectGroundPtcGenHumanDraw::UpdateBones(int32_t on, const float (*in)[16]) {
    SetBoneMatrices(on, in, GroundPtcHActRoot());
}

const float (*GroundPtcHActRoot())[4] {
    const CActionHActManager* m = GetHActManager();
    if (m == nullptr || !m->IsPlaying() || m->GetPlayData() == nullptr) return nullptr;
    return reinterpret_cast<const float(*)[4]>(m->GetPlayData()->originMatrix);
}

// ---- manager

EffectGroundPtcMngr::~EffectGroundPtcMngr() {
    while (EffectGroundPtcGen* g = generators.next_owner()) g->link.unlink();
    // The generators were taken off the list, not deleted: their owners still hold them, and
    // Relink can register them again.
    generators.unlink();
}

int32_t EffectGroundPtcMngr::Setup() {
    cursor = 0;
    recentTotal = 0;
    std::memset(ring, 0, sizeof ring);
    return 1;
}

// Both sums change together: recentTotal must stay equal to the sum of the ring, or the thinning
// in Emit drifts.
void EffectGroundPtcMngr::AddEmitted(int32_t n) {
    ring[cursor] += n;
    recentTotal += n;
}

// Does the manager's work for one frame, then returns 0 when no generator is linked and 1
// otherwise.
int32_t EffectGroundPtcMngr::IsActive() {
    frameAccumulator += 1.0f;
    while (frameAccumulator >= 1.0f) {
        frameAccumulator -= 1.0f;
        // The cursor walks backwards, so the slot it reaches holds the oldest count. That count
        // leaves the total before the slot is cleared for the new frame.
        cursor = cursor == 0 ? kGroundDustRingFrames - 1 : cursor - 1;
        recentTotal -= ring[cursor];
        ring[cursor] = 0;
    }
    const int32_t startParam = IsHActActive() ? 19 : 0;
    for (EffectGroundPtcGen* g = generators.next_owner(); g != nullptr;) {
        // Taken before the update, so the walk doesn't depend on the generator's link afterwards.
        EffectGroundPtcGen* next = g->link.next_owner();
        g->Update(startParam);
        g = next;
    }
    return generators.empty() ? 0 : 1;
}

bool RegisterGroundPtcGen(EffectGroundPtcGen* g) {
    EffectGroundPtcMngr* m = CreateEffectManager<EffectGroundPtcMngr>(EffectGroundPtcMngr::kUpdateGroup);
    if (m == nullptr || g == nullptr) return false;
    g->link.insert_after(m->generators);
    return true;
}

// Makes each generator record a fresh pose at its next update; contacts in progress are dropped
// without dust.
void ResetGroundPtcGens() {
    if (EffectGroundPtcMngr* m = EffectGroundPtcMngr::GetInstance())
        for (EffectGroundPtcGen* g = m->generators.next_owner(); g != nullptr; g = g->link.next_owner()) g->started = 0;
}

EffectGroundPtcGen* CreateHumanGroundPtcGen(Human* human) {
    if (human == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* g = new (std::nothrow) EffectGroundPtcGen(human);
    vqd::heap_pop_category();
    if (g == nullptr) return nullptr;
    // The order matters: the segment mask comes from the bone mask, and Init reads the segment
    // mask. Without a usable segment the generator is deleted, and its destructor frees the table.
    g->boneMask = FindGroundPtcBones(g, ground_dust::ModelOf(human));
    g->segmentMask = GroundPtcSegmentMask(g->boneMask);
    if (g->boneMask == 0 || g->segmentMask == 0 || !g->Init()) {
        delete g;
        return nullptr;
    }
    return g;
}

EffectGroundPtcGenHumanDraw* CreateGroundPtcGenForModel(const vqd::cgs_model* model, const float (*in)[16],
                                                        uint32_t matrixCount) {
    return CreateGroundPtcGenForModel(model, in, matrixCount, GroundPtcHActRoot());
}

EffectGroundPtcGenHumanDraw* CreateGroundPtcGenForModel(const vqd::cgs_model* model, const float (*in)[16],
                                                        uint32_t matrixCount, const float (*root)[4]) {
    if (model == nullptr || in == nullptr || matrixCount == 0) return nullptr;
    auto* g = ground_dust::Allocate<EffectGroundPtcGenHumanDraw>();
    if (g == nullptr) return nullptr;
    g->model = model;
    g->matrices = static_cast<float(*)[16]>(vqd::heap_alloc_any_thread(size_t(matrixCount) * 16 * sizeof(float)));
    if (g->matrices == nullptr) {
        delete g;
        return nullptr;
    }
    // Set before SetBoneMatrices, which loops over this count. The generator starts with active at
    // 0, and UpdateBones passes the owner's flag later.
    g->matrixCount = matrixCount;
    g->SetBoneMatrices(0, in, root);
    g->boneMask = FindGroundPtcBones(g, model);
    g->segmentMask = GroundPtcSegmentMask(g->boneMask);
    // Must be filled before Init, which looks up the hip bone through boneIndex to find the floor.
    // Bones that weren't found or lie past the matrices get -1.
    for (int i = 0; i < kGroundDustBones; ++i) {
        const bool found = (g->boneMask >> i & 1) != 0 && g->bones[i] < matrixCount;
        g->boneIndex[i] = found ? int32_t(g->bones[i]) : -1;
    }
    if (g->boneMask == 0 || g->segmentMask == 0 || !g->Init()) {
        delete g;
        return nullptr;
    }
    return g;
}

// ---- module

HumanGroundPtcGen::~HumanGroundPtcGen() {
    delete generator;
    generator = nullptr;
}

// Overwrites the pointer without deleting, so the module must not hold a generator yet; Ensure
// calls it only in that case.
bool HumanGroundPtcGen::CreateGen(Human* human) {
    generator = CreateHumanGroundPtcGen(human);
    return generator != nullptr;
}

// A generator can lose its place in the list while the module lives on, as when the manager is
// destroyed. A linked one is left alone.
bool HumanGroundPtcGen::Relink() {
    if (generator == nullptr) return false;
    if (generator->link.is_linked()) return true;
    return RegisterGroundPtcGen(generator);
}

// Drops the recorded pose only; the enable count is kept, so dust goes on after the next update
// has sampled again.
void HumanGroundPtcGen::Disable() {
    if (generator != nullptr) generator->started = 0;
}

void HumanGroundPtcGen::Retain() {
    if (generator != nullptr) ++generator->enableCount;
}

// Stops at zero, so an extra release can't cancel a later retain.
void HumanGroundPtcGen::Release() {
    if (generator != nullptr && generator->enableCount > 0) --generator->enableCount;
}

HumanGroundPtcGen* FindHumanGroundPtcGen(Entity* entity) {
    return FindEntityModule<HumanGroundPtcGen>(entity, kHumanGroundPtcGenName);
}

namespace {
namespace ground_dust_module {

// Reuses the human's generator when there is one, otherwise adds the module and creates it. Any
// nonzero raise adds one to the enable count, whatever its value.
bool Ensure(Human* human, int32_t raise, bool restart) {
    if (human == nullptr) return false;
    if (HumanGroundPtcGen* m = FindHumanGroundPtcGen(human); m != nullptr && m->generator != nullptr) {
        if (!m->Relink()) return false;
        if (restart) m->Disable();
    } else {
        bool created = false;
        m = EnsureEntityModule<HumanGroundPtcGen>(human, kHumanGroundPtcGenName, &created);
        if (m == nullptr) return false;
        if (!m->CreateGen(human)) {
            // A module without a generator is of no use, so it is removed and the next call can
            // try again.
            RemoveEntityModule(human, kHumanGroundPtcGenName);
            return false;
        }
    }
    if (raise != 0) FindHumanGroundPtcGen(human)->Retain();
    return true;
}

}  // namespace ground_dust_module
}  // namespace

// Both make sure the generator exists; Enable also drops the recorded pose of an existing one, so
// it begins anew.
bool EnsureHumanGroundPtcGen(Human* human, int32_t raise) { return ground_dust_module::Ensure(human, raise, false); }
bool EnableHumanGroundPtcGen(Human* human, int32_t raise) { return ground_dust_module::Ensure(human, raise, true); }

void RetainHumanGroundPtcGen(Entity* entity) {
    if (HumanGroundPtcGen* m = FindHumanGroundPtcGen(entity)) m->Retain();
}

void ReleaseHumanGroundPtcGen(Entity* entity) {
    if (HumanGroundPtcGen* m = FindHumanGroundPtcGen(entity)) m->Release();
}

void ResetHumanGroundPtcGen(Human* human) {
    if (HumanGroundPtcGen* m = FindHumanGroundPtcGen(human)) m->Disable();
}

// ---- event player

EffectGroundPtcGenEventPlayer::~EffectGroundPtcGenEventPlayer() { End(); }

// Tries a fighter slot first, then a human, then a bare model with its pose. Each source is
// recorded only after it succeeded, so that End releases exactly what was retained.
bool EffectGroundPtcGenEventPlayer::Begin(const EffectEventParams& params) {
    if (params.fighterSlot < 32) {
        Fighter* f = GetFighterBySlot(params.fighterSlot);
        if (f == nullptr || !EnsureHumanGroundPtcGen(f, 1)) return false;
        fighterSlot = params.fighterSlot;
        return true;
    }
    if (params.human != nullptr) {
        if (!EnsureHumanGroundPtcGen(params.human, 1)) return false;
        human = params.human;
        return true;
    }
    if (params.ownerModel == nullptr || params.ownerPose == nullptr || params.ownerNodeCount <= 0) return false;
    delete modelGenerator;
    modelGenerator = CreateGroundPtcGenForModel(static_cast<const vqd::cgs_model*>(params.ownerModel),
                                                reinterpret_cast<const float(*)[16]>(params.ownerPose),
                                                uint32_t(params.ownerNodeCount));
    if (modelGenerator == nullptr) return false;
    // The model generator belongs to this player alone, so its count is raised directly and End
    // deletes it instead of releasing.
    ++modelGenerator->enableCount;
    return true;
}

// Slot 32 stands for no fighter. The fighter is looked up again because it may have gone since
// Begin, and the fields are cleared so that a second call, such as the one from the destructor,
// does nothing.
void EffectGroundPtcGenEventPlayer::End() {
    if (fighterSlot < 32) {
        if (Fighter* f = GetFighterBySlot(fighterSlot)) ReleaseHumanGroundPtcGen(f);
    } else if (human != nullptr) {
        ReleaseHumanGroundPtcGen(human);
    }
    fighterSlot = 32;
    human = nullptr;
    delete modelGenerator;
    modelGenerator = nullptr;
}

// Matters just for the model source, whose bones come from the event's pose; humans are sampled
// from their own motion.
void EffectGroundPtcGenEventPlayer::Update(const EffectEventParams& params) {
    if (modelGenerator == nullptr || params.ownerPose == nullptr) return;
    if (uint32_t(params.ownerNodeCount) < modelGenerator->matrixCount) return;  // fewer matrices than it holds
    modelGenerator->UpdateBones(1, reinterpret_cast<const float(*)[16]>(params.ownerPose));
}
