// The wading splashes: crossings of limb segments with the water surface between two frames become
// particles, ripples and sounds spaced along the water line.
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/hit_result.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_startup_data.h"
#include "src/effect/effect_waterface.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh_human.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/water.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
namespace splash {

constexpr float kEpsilon = 1.1920929e-7f;
// One bit for each of the 12 bones (2^12 - 1 = 4095); kAllSegments does the same for the 9
// segments (2^9 - 1 = 511).
constexpr uint32_t kAllBones = 4095;
constexpr uint32_t kAllSegments = 511;
constexpr uint32_t kStandardSkeletonBones = 52;  // the default table reaches bone 51

// a and b index the 12 splash bones, not the model's own bones. The group selects the table in
// SplashTableOf, and the offset is the height above the water plane at which FindWaterCrossing
// tests the segment.
struct Segment {
    int32_t a, b, group;
    float offset;
};
constexpr Segment kSegments[kSplashSegments] = {{0, 1, 0, 0.05f}, {2, 3, 0, 0.05f}, {0, 4, 1, 0.1f},
                                                {2, 4, 1, 0.1f},  {4, 5, 1, 0.2f},  {6, 7, 0, 0.1f},
                                                {7, 8, 0, 0.1f},  {9, 10, 0, 0.1f}, {10, 11, 0, 0.1f}};

// The entries of a table must rise in minimum speed: FindSplashEntry keeps the last one the speed
// reaches and treats the final one as the fastest.
constexpr SplashEntry kTable0[] = {{0.016666668f, 14302001u, 0.4f, -1},
                                   {0.13333334f, 14302010u, 0.4f, -1},
                                   {0.26666668f, 14302020u, 0.4f, 0x0459002E}};
constexpr SplashEntry kTable1[] = {{0.016666668f, 14302020u, 0.4f, 0x0459002E}};
constexpr SplashEntry kTable2[] = {{0.016666668f, 14301701u, 0.4f, -1},
                                   {0.2f, 14301710u, 0.4f, -1},
                                   {0.4f, 14301720u, 0.4f, 0x0459002F}};
constexpr SplashEntry kTable3[] = {{0.016666668f, 14301710u, 0.4f, -1}, {0.13333334f, 14301720u, 0.4f, 0x0459002F}};
// Indices 0 and 1 are limbs and body for splash kinds 1 and 2; indices 2 and 3 are limbs and body
// for kind 0. SplashTableOf depends on this order.
constexpr SplashTable kTables[4] = {{3, kTable0}, {1, kTable1}, {3, kTable2}, {2, kTable3}};

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(float* out, const float* a, const float* b) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}
// A vector no longer than the epsilon stays as it is, which avoids a division by zero when two
// crossings coincide.
void NormaliseIfLong(float* v) {
    const float l = std::sqrt(Dot3(v, v));
    if (l > kEpsilon) v[0] /= l, v[1] /= l, v[2] /= l;
}

// Prefers the main model and falls back to the skeleton's. A null result makes FindSplashBones
// return 0, and CreateWaterfacePtcGen then gives up.
const vqd::cgs_model* ModelOf(Human* human) {
    CHumanDraw* draw = human != nullptr ? human->GetDraw() : nullptr;
    if (draw == nullptr) return nullptr;
    if (CHumanMesh* main = draw->GetMainModel()) return main->model;
    return draw->m_skeleton != nullptr ? draw->m_skeleton->model : nullptr;
}

// Sides are bits: 1 above the plane, 2 on or below it, 0 for a bone that was not sampled. The AND
// stays non-zero while the twelve agree; 1 and 2 together give 0. One unsampled bone also gives 0,
// so a model that lacks bones goes on to the per-segment tests in Update.
bool AllSame(const uint8_t* sides) {
    uint8_t all = 0xFF;
    for (int i = 0; i < kSplashBones; ++i) all &= sides[i];
    return all != 0;
}

}  // namespace splash
}  // namespace

int32_t SplashKindOfMaterial(int32_t material) {
    switch (material) {
        case 16: return 0;
        case 25: return 1;
        case 27: return 2;
        default: return 3;
    }
}

const SplashTable* SplashTableOf(int32_t kind, int32_t group) {
    if (kind == 0) return &splash::kTables[group == 0 ? 2 : 3];
    if (kind == 1 || kind == 2) return &splash::kTables[group == 0 ? 0 : 1];
    return nullptr;
}

// ---- bones

uint32_t FindSplashBones(EffectWaterfacePtcGen* g, const void* modelData) {
    const auto* model = static_cast<const vqd::cgs_model*>(modelData);
    if (g == nullptr || model == nullptr || model->node_names == nullptr || model->node_names->names == nullptr)
        return 0;
    const vqd::cgs_name_table* names = model->node_names;
    // The smaller count keeps the search inside the name table and the indices it finds inside the
    // model's bones.
    const uint32_t count = model->bone_count < names->count ? model->bone_count : names->count;
    static_assert(kSplashBones == kWaterSurfaceBoneCount);
    const uint8_t (*keys)[32] = WaterSurfaceParticleBoneKeys();
    // The count is tested first because the comparison below reads names up to index 51. One
    // differing name ends the loop and leads to the search by name.
    bool standard = count >= splash::kStandardSkeletonBones;
    for (int i = 0; i < kSplashBones && standard; ++i)
        standard = std::memcmp(&names->names[kGroundDustStandardBones[i]], keys[i], 32) == 0;
    if (standard) {
        g->SetOwnBoneTable(nullptr);
        return splash::kAllBones;
    }
    auto* table = static_cast<uint32_t*>(vqd::heap_alloc_any_thread(kSplashBones * sizeof(uint32_t)));
    if (table == nullptr) return 0;
    uint32_t mask = 0;
    for (int i = 0; i < kSplashBones; ++i) {
        // Index 0 is also a real bone, so an absent bone is known by its clear mask bit and not by
        // its table entry.
        table[i] = 0;
        for (uint32_t b = 0; b < count; ++b)
            if (std::memcmp(&names->names[b], keys[i], 32) == 0) {
                table[i] = b;
                mask |= 1u << i;
                break;
            }
    }
    g->SetOwnBoneTable(table);
    return mask;
}

// A segment needs both of its end bones. With bones 0, 1 and 4 present (mask 19), segments 0 (0-1)
// and 2 (0-4) remain, which gives 5.
uint32_t SplashSegmentMask(uint32_t boneMask) {
    if (boneMask == splash::kAllBones) return splash::kAllSegments;
    uint32_t mask = 0;
    for (int k = 0; k < kSplashSegments; ++k)
        if ((boneMask >> splash::kSegments[k].a & 1) != 0 && (boneMask >> splash::kSegments[k].b & 1) != 0)
            mask |= 1u << k;
    return mask;
}

// ---- generator

EffectWaterfacePtcGen::~EffectWaterfacePtcGen() { SetOwnBoneTable(nullptr); }

// Takes ownership of the table and frees the one held before, unless that is the shared default.
// Null returns to the default, which is how the destructor drops an own table.
void EffectWaterfacePtcGen::SetOwnBoneTable(uint32_t* table) {
    if (bones != nullptr && bones != kGroundDustStandardBones) vqd::heap_free(const_cast<uint32_t*>(bones));
    bones = table != nullptr ? table : kGroundDustStandardBones;
}

// The early return relies on material and kind agreeing from the start: material 0 maps to kind 3,
// the values both fields begin with.
void EffectWaterfacePtcGen::SetGroundMaterial(int32_t material) {
    if (material == groundMaterial) return;
    groundMaterial = material;
    kind = SplashKindOfMaterial(material);
}

// Reads answer.plane, so the water face must have been queried for this frame first. A skipped
// bone gets side 0 and keeps its old position.
void EffectWaterfacePtcGen::SampleBones() {
    const uint32_t* table = bones != nullptr ? bones : kGroundDustStandardBones;
    for (int i = 0; i < kSplashBones; ++i) {
        side[i] = 0;
        if ((boneMask >> i & 1) == 0 || owner == nullptr) continue;
        float p[4] = {0, 0, 0, 1};
        owner->GetBonePosition(int32_t(table[i]), p);
        p[3] = 1.0f;
        std::memcpy(position[i], p, sizeof p);
        side[i] = splash::Dot3(answer.plane, p) + answer.plane[3] <= 0.0f ? 2 : 1;
    }
}

// Without an owner the reference is the origin, and without a motion the previous ground material
// stays in force.
void EffectWaterfacePtcGen::GetReference(float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (owner == nullptr) return;
    owner->GetRootPosition(out);
    out[3] = 1.0f;
    // The ground contact's material is the second byte of the hit's attribute word.
    if (Motion::HumanMotion* motion = owner->m_motion)
        SetGroundMaterial(int32_t(motion->GetCollisionInfo().hit.attribute >> 8 & 0xFF));
}

bool EffectWaterfacePtcGen::IsEnabled() { return owner != nullptr && owner->IsDrawnInMainPasses(nullptr); }

// Needs the bone and segment masks set beforehand, since just the masked water lines are reset. A
// water line of -1 means that no line is running; 0 or more is length carried over between frames.
// The link comes last, so a failed setup leaves the generator out of the manager's list.
bool EffectWaterfacePtcGen::Setup() {
    primed = 0;
    float reference[4];
    GetReference(reference);
    if (EffectWaterfacePtcMngr::Waterface* face = GetFirstWaterface()) face->Query(&answer, reference);
    for (int k = 0; k < kSplashSegments; ++k)
        if ((segmentMask >> k & 1) != 0) waterLine[k] = -1.0f;
    EffectWaterfacePtcMngr* m = GetOrCreateWaterfacePtcMngr();
    if (m == nullptr) return false;
    link.insert_after(m->generators);
    return true;
}

// The segment's previous and current poses span a quad whose four edges are tested against the
// water: the two poses and the paths of the two end bones. Going round a closed quad, the side
// changes an even number of times, so a sweep through the surface normally gives two crossings.
// With four, the first two edges win, which are the poses at times 0 and 1.
bool EffectWaterfacePtcGen::FindWaterCrossing(int32_t k, SplashCrossing out[2]) const {
    const splash::Segment& s = splash::kSegments[k];
    // Subtracting the offset raises the tested plane along its normal; the found points are
    // lowered by the same amount to lie on the real surface.
    const float g[4] = {answer.plane[0], answer.plane[1], answer.plane[2], answer.plane[3] - s.offset};
    auto dist = [&g](const float* x) { return splash::Dot3(g, x) + g[3]; };
    const float* ends[4][2] = {{previousPosition[s.a], previousPosition[s.b]},
                               {position[s.a], position[s.b]},
                               {previousPosition[s.a], position[s.a]},
                               {previousPosition[s.b], position[s.b]}};
    int32_t found = 0;
    for (int c = 0; c < 4 && found < 2; ++c) {
        const float d0 = dist(ends[c][0]), d1 = dist(ends[c][1]);
        // A distance of exactly 0 counts as below, so an end that touches the plane is assigned to
        // one side.
        if ((d0 > 0.0f) == (d1 > 0.0f)) continue;
        const float denominator = d0 - d1;
        if (!(std::fabs(denominator) > splash::kEpsilon)) continue;
        // The fraction along the edge where the distance reaches zero: d0 = 0.3 and d1 = -0.1 give
        // 0.3 / 0.4 = 0.75.
        const float f = d0 / denominator;
        SplashCrossing& x = out[found++];
        for (int i = 0; i < 3; ++i)
            x.point[i] = ends[c][0][i] + (ends[c][1][i] - ends[c][0][i]) * f - s.offset * answer.plane[i];
        x.point[3] = 1.0f;
        // Along a pose the time is fixed, whereas along a bone's path the fraction is itself the
        // moment within the frame.
        x.time = c == 0 ? 0.0f : (c == 1 ? 1.0f : f);
    }
    return found == 2;
}

// Expects the crossings in time order. The speed is their distance over the part of the frame
// between them: 0.15 units in half a frame is 0.3 units per frame, which picks the second entry of
// kTable2 and the third of kTable0.
const SplashEntry* EffectWaterfacePtcGen::FindSplashEntry(const SplashTable& table, const SplashCrossing c[2]) {
    if (table.count <= 0) return nullptr;
    const float dt = c[1].time - c[0].time;
    // Crossings at practically the same moment give no usable speed and count as the fastest case.
    if (dt <= splash::kEpsilon) return &table.entries[table.count - 1];
    const float d[3] = {c[1].point[0] - c[0].point[0], c[1].point[1] - c[0].point[1], c[1].point[2] - c[0].point[2]};
    const float speed = std::sqrt(splash::Dot3(d, d)) / dt;
    if (speed < table.entries[0].minimumSpeed) return nullptr;
    const SplashEntry* best = &table.entries[0];
    for (int32_t i = 0; i < table.count; ++i)
        if (table.entries[i].minimumSpeed <= speed) best = &table.entries[i];
    return best;
}

int32_t EffectWaterfacePtcGen::EmitSplashes(int32_t k, const SplashEntry& e, const SplashCrossing c[2]) {
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    const float* lift = answer.lift;
    float a[3];
    for (int i = 0; i < 3; ++i) a[i] = (c[0].point[i] + lift[i]) - (c[1].point[i] + lift[i]);
    float L = std::sqrt(splash::Dot3(a, a));
    const uint32_t recent = m != nullptr ? m->recentTotal : 0;
    // Thins the splashes by shortening the line: the factor is 1/48, so 48 recent splashes halve
    // the length and 96 leave a third.
    if (recent != 0) L = L / (1.0f + float(recent) * 0.020833334f);
    // A new line is at least one spacing long, so first contact splashes at once. After that,
    // short lengths add up: with spacing 0.4 and 0.15 per frame, thinning aside, the third frame
    // reaches 0.45, emits one splash and keeps 0.05.
    float W = waterLine[k] >= 0.0f ? waterLine[k] + L : std::fmax(e.spacing, L);
    if (W < e.spacing) {
        waterLine[k] = W;
        return 0;
    }
    const float* n = answer.plane;
    float u[3], v[3];
    // u lies in the surface across the crossing line. For a line within the surface, v then points
    // back along it, from the earlier crossing to the later one.
    splash::Cross(u, a, n);
    splash::NormaliseIfLong(u);
    splash::Cross(v, u, n);
    splash::NormaliseIfLong(v);
    float step[3];
    // Dividing by W, which includes the carried length, keeps the splashes between the two
    // crossings. With W = 1.0 and spacing 0.4, two splashes fall at 0 and 0.4 of the way from the
    // later crossing, and 0.2 is carried over.
    for (int i = 0; i < 3; ++i) step[i] = a[i] * e.spacing / W;
    float p[3] = {c[1].point[0] + lift[0], c[1].point[1] + lift[1], c[1].point[2] + lift[2]};
    CActionPtcMan* ptc = GetPtcManager();
    const float level = WaterState::GetWaterLevel();
    int32_t count = 0;
    while (W >= e.spacing && count < kSplashesPerSegmentFrame) {
        // A draw of 0..32767 becomes -0.5..0.5, which moves the splash sideways by up to a quarter
        // of the spacing (0.1 for 0.4).
        const float r = float(Random15()) * 3.0518509e-05f - 0.5f;
        const float o[3] = {p[0] + r * (e.spacing * 0.5f) * u[0], p[1] + r * (e.spacing * 0.5f) * u[1],
                            p[2] + r * (e.spacing * 0.5f) * u[2]};
        const float frame[16] = {u[0], u[1], u[2], 0.0f, n[0], n[1], n[2], 0.0f,
                                 v[0], v[1], v[2], 0.0f, o[0], o[1], o[2], 1.0f};
        if (ptc != nullptr)
            if (CPtcInstance* instance = ptc->Play(e.particle)) instance->SetMatrix(frame);
        // R runs from 0.2 to 0.4, and the value passed after it falls with its square, from about
        // 312.5 to about 78.1.
        const float R = float(Random15()) * 3.0518509e-05f * 0.2f + 0.2f;
        // The ripple takes x and z from the splash, but its height comes from the stage water
        // level and not from the face's plane.
        const float ripple[4] = {o[0], level - 1.0f, o[2], 1.0f};
        CRippleManager::AddRipple(ripple, R, 12.499999f / (R * R), 0);
        if (e.cue >= 0) {
            const uint32_t sheet = IsProtagonistInCostume(0, GetCurrentProtagonist()) ? 1u : 0u;
            // The upper half of the table's cue is replaced by the sheet: 0x0459002E plays as
            // 0x0002E on sheet 0 and 0x1002E on sheet 1.
            const uint32_t cue = sheet * 65536u + (uint32_t(e.cue) & 0xFFFFu);
            uint32_t handle = 0;
            const float at[4] = {o[0], o[1], o[2], 1.0f};
            if (snd_cue::PlayAtPosition(cue, at, &handle, 0, 18) >= 0 && IsMissionFlagBit31() != 0)
                snd_cue::SetVolume(handle, 0.5f);
        }
        W -= e.spacing;
        ++count;
        for (int i = 0; i < 3; ++i) p[i] += step[i];
    }
    // What a capped frame leaves stays on the water line, but never more than one full frame's worth.
    if (W > e.spacing * float(kSplashesPerSegmentFrame)) W = e.spacing * float(kSplashesPerSegmentFrame);
    // Reported after the loop, so the thinning above uses the total from before this segment;
    // later segments and generators see the new total.
    if (m != nullptr) m->AddSplashes(count);
    waterLine[k] = W;
    return count;
}

void EffectWaterfacePtcGen::Update() {
    // Forgetting the samples while disabled keeps a move made in that time from counting as one
    // huge sweep when the generator comes back.
    if (!IsEnabled()) {
        primed = 0;
        return;
    }
    float reference[4];
    GetReference(reference);
    if (EffectWaterfacePtcMngr::Waterface* face = GetFirstWaterface()) face->Query(&answer, reference);
    auto resetLines = [this] {
        for (int k = 0; k < kSplashSegments; ++k)
            if ((segmentMask >> k & 1) != 0) waterLine[k] = -1.0f;
    };
    // The first enabled frame has nothing to compare with, so it just records the pose as the
    // previous one and starts fresh lines.
    if (primed == 0) {
        primed = 1;
        SampleBones();
        std::memcpy(previousPosition, position, sizeof position);
        std::memcpy(previousSide, side, sizeof side);
        resetLines();
        return;
    }
    // The old pose must be saved before SampleBones overwrites it.
    std::memcpy(previousPosition, position, sizeof position);
    std::memcpy(previousSide, side, sizeof side);
    SampleBones();
    // Each frame is checked on its own, so a body that passes wholly from above to below within
    // one frame also ends here, without a splash.
    if (splash::AllSame(side) && splash::AllSame(previousSide)) {
        resetLines();
        return;
    }
    int32_t splashKind = 0;
    if (answer.status == kWaterfaceNoWater) return;
    // Without a status from the face, the ground material's kind decides, and kind 3 means no
    // splashes. Otherwise the status is itself the kind: sea status 0 uses the tables of kind 0.
    if (answer.status == kWaterfaceNoStatus) {
        if (kind == 3) return;
        splashKind = kind;
    } else {
        splashKind = answer.status;
    }
    for (int k = 0; k < kSplashSegments; ++k) {
        if ((segmentMask >> k & 1) == 0) continue;
        const splash::Segment& s = splash::kSegments[k];
        // A non-zero AND means that both ends were on one side in both frames. Such a segment is
        // passed over with its water line kept.
        if ((previousSide[s.a] & side[s.a] & previousSide[s.b] & side[s.b]) != 0) continue;
        SplashCrossing c[2];
        const SplashTable* table = SplashTableOf(splashKind, s.group);
        const SplashEntry* entry = nullptr;
        if (table != nullptr && FindWaterCrossing(k, c)) {
            // The crossings come in edge order, not time order: the current pose (time 1) is
            // tested before the bone paths, which may cross at 0.4, for example.
            if (c[1].time < c[0].time) std::swap(c[0], c[1]);
            entry = FindSplashEntry(*table, c);
        }
        // A segment without a crossing or too slow for its table ends its line, so its next splash
        // starts at once with a full spacing.
        if (entry != nullptr)
            EmitSplashes(k, *entry, c);
        else
            waterLine[k] = -1.0f;
    }
}

void UpdateWaterfacePtcGen(EffectWaterfacePtcGen* generator) {
    if (generator != nullptr) generator->Update();
}

EffectWaterfacePtcGen* CreateWaterfacePtcGen(Human* human) {
    if (human == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* g = new (std::nothrow) EffectWaterfacePtcGen(human);
    vqd::heap_pop_category();
    if (g == nullptr) return nullptr;
    // The order matters: the segment mask derives from the bone mask, and Setup reads the segment
    // mask.
    g->boneMask = FindSplashBones(g, splash::ModelOf(human));
    g->segmentMask = SplashSegmentMask(g->boneMask);
    if (g->boneMask == 0 || g->segmentMask == 0 || !g->Setup()) {
        delete g;
        return nullptr;
    }
    return g;
}

// ---- generator of a drawn model's matrices

EffectWaterfacePtcGenHumanDraw::~EffectWaterfacePtcGenHumanDraw() {
    // Frees the matrix copy; the base destructor then drops the bone table.
    if (matrices != nullptr) vqd::heap_free_any_thread(matrices);
    matrices = nullptr;
}

// The source must hold matrixCount matrices. A null source leaves the last copy in place, so the
// bones appear to stand still.
void EffectWaterfacePtcGenHumanDraw::CopyMatrices(const float (*in)[16]) {
    if (in != nullptr && matrices != nullptr) std::memcpy(matrices, in, size_t(matrixCount) * sizeof matrices[0]);
}

void EffectWaterfacePtcGenHumanDraw::SampleBones() {
    for (int i = 0; i < kSplashBones; ++i) {
        side[i] = 0;
        // A bone the model lacks has no matrix: it is not followed.
        const int32_t b = matrixIndex[i];
        if ((boneMask >> i & 1) == 0 || b < 0 || uint32_t(b) >= matrixCount || matrices == nullptr) continue;
        const float p[4] = {matrices[b][12], matrices[b][13], matrices[b][14], 1.0f};
        std::memcpy(position[i], p, sizeof p);
        side[i] = splash::Dot3(answer.plane, p) + answer.plane[3] <= 0.0f ? 2 : 1;
    }
}

// Without a hips matrix this returns the origin and leaves the material alone. Ground missed by
// the line test gives material 0, hence kind 3: splashes then depend on the face reporting a
// status.
void EffectWaterfacePtcGenHumanDraw::GetReference(float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    const int32_t hips = matrixIndex[kHipsBone];
    if (hips < 0 || uint32_t(hips) >= matrixCount || matrices == nullptr) return;
    out[0] = matrices[hips][12], out[1] = matrices[hips][13], out[2] = matrices[hips][14];
    const Brix::vec4 from{out[0], out[1], out[2], 1.0f};
    const Brix::vec4 to{out[0], out[1] - 100.0f, out[2], 1.0f};
    ct::hit_result hit{};
    uint8_t found = 0;
    CheckLineCollision(&found, from, to, 0xFFFF, &hit);
    // The ground's material is the second byte of the hit's attribute word; no ground is no material.
    SetGroundMaterial(found != 0 ? int32_t(hit.attribute >> 8 & 0xFF) : 0);
}

EffectWaterfacePtcGenHumanDraw* CreateWaterfacePtcGenHumanDraw(const vqd::cgs_model* model,
                                                                const float (*in)[16]) {
    if (model == nullptr || in == nullptr || model->bone_count == 0) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* g = new (std::nothrow) EffectWaterfacePtcGenHumanDraw;
    vqd::heap_pop_category();
    if (g == nullptr) return nullptr;
    g->model = model;
    g->matrices =
        static_cast<float(*)[16]>(vqd::heap_alloc_any_thread(size_t(model->bone_count) * sizeof(float[16])));
    if (g->matrices == nullptr) {
        delete g;
        return nullptr;
    }
    g->matrixCount = model->bone_count;
    g->CopyMatrices(in);
    g->boneMask = FindSplashBones(g, model);
    g->segmentMask = SplashSegmentMask(g->boneMask);
    // Must run before Setup, which calls this class's GetReference and needs the hips index. The
    // mask is tested first because bones may still be null when FindSplashBones returned 0.
    for (int i = 0; i < kSplashBones; ++i) {
        const bool found = (g->boneMask >> i & 1) != 0 && g->bones[i] < g->matrixCount;
        g->matrixIndex[i] = found ? int32_t(g->bones[i]) : -1;
    }
    if (g->boneMask == 0 || g->segmentMask == 0 || !g->Setup()) {
        delete g;
        return nullptr;
    }
    return g;
}

// Only stores the input; sampling and splashing wait for the manager's next IsActive.
void UpdateWaterfacePtcGenHumanDraw(EffectWaterfacePtcGenHumanDraw* g, bool enable, const float (*in)[16]) {
    if (g == nullptr) return;
    g->CopyMatrices(in);
    g->enabled = enable;
}

// ---- manager

EffectWaterfacePtcMngr::~EffectWaterfacePtcMngr() {
    while (EffectWaterfacePtcGen* g = generators.next_owner()) g->link.unlink();
}

int32_t EffectWaterfacePtcMngr::Setup() {
    recentTotal = 0;
    cursor = 0;
    std::memset(ring, 0, sizeof ring);
    return 1;
}

// The cursor steps backwards through the 30 slots (0 goes to 29) onto the oldest one, whose count
// leaves the total before the slot is emptied for this frame. The total thus covers the last 30
// frames.
void EffectWaterfacePtcMngr::AdvanceRing() {
    fraction += 1.0f;
    while (fraction >= 1.0f) {
        cursor = cursor == 0 ? kSplashRingFrames - 1 : cursor - 1;
        // Subtracting no more than the total keeps the unsigned value from wrapping below zero.
        recentTotal -= ring[cursor] <= recentTotal ? ring[cursor] : recentTotal;
        ring[cursor] = 0;
        fraction -= 1.0f;
    }
}

void EffectWaterfacePtcMngr::AddSplashes(int32_t count) {
    if (count <= 0) return;
    ring[cursor] += uint32_t(count);
    recentTotal += uint32_t(count);
}

// The ring advances before the generators run, so their splashes are counted in this frame's slot.
// An empty list returns 0, which reports the manager as finished.
int32_t EffectWaterfacePtcMngr::IsActive() {
    AdvanceRing();
    EffectWaterfacePtcGen* next = nullptr;
    for (EffectWaterfacePtcGen* g = generators.next_owner(); g != nullptr; g = next) {
        // The next generator is read before the update, so the walk does not depend on this one's
        // link afterwards.
        next = g->link.next_owner();
        UpdateWaterfacePtcGen(g);
    }
    return generators.empty() ? 0 : 1;
}

EffectWaterfacePtcMngr* GetOrCreateWaterfacePtcMngr() {
    return CreateEffectManager<EffectWaterfacePtcMngr>(EffectWaterfacePtcMngr::kUpdateGroup);
}
