/*
 * Reads glass liquid settings, builds liquids from them and steps a small sloshing simulation for
 * each one. Creators, either a holder or a cut-scene player, write the glass pose into a liquid's
 * model matrix; the simulation compares it with the pose of the last step and derives the surface
 * plane, the surface point and the level. The manager's IsActive runs that simulation, and its
 * RunPass updates the holders before drawing. A liquid enters the manager's list as the last step
 * of its setup, and its ownerSlot lets its destructor clear the creator's pointer, so either side
 * may end it first.
 */
#include "src/effect/effect_glass_water.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/reactive_object/reactive_object.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/stage/water_map.h"

namespace {
namespace glass_water {

// One threshold serves vector lengths, the box volume and the frame step; anything at or below it
// counts as zero.
constexpr float kEpsilon = 1.1920929e-7f;
// Object flag tested by the holder's Update. A set bit only disables the liquid, which keeps
// existing and simulating.
constexpr uint32_t kHiddenFlag = 1u << 24;

// Copies the bits instead of converting the value, so 1.0f becomes 0x3F800000. memcpy avoids the
// aliasing rules a pointer cast would break.
uint32_t GlassFloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Reverses the four bytes, so 0x11223344 becomes 0x44332211; applying it twice gives the input
// back.
uint32_t Swap(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// A record from its float words (integers 0, 11, 22, 23, 34, 35 given as whole numbers).
GlassWaterParam MakeRecord(int32_t version, const float (&colour)[3], float strength, float index,
                           const float (&second)[4], float word20, float word36) {
    GlassWaterParam p;
    const float shared[GlassWaterParam::kWords] = {
        0, colour[0], colour[1], colour[2], strength, 0.4f, -0.02f, 0.95f, 0.4f, 0.8f, index, 0, 1.0f, 0.95f,
        0.9f, 0.2f, 2.0f, 12.0f, 2.0f, 12.0f, word20, 10.0f, 0, 0, 0.0f, -1.0f, 0.0f, 0.98f, 1.0f, 0.0f,
        second[0], second[1], second[2], second[3], 0, 0, word36};
    // Each entry goes in as float bits, which is wrong for the integer words: a 1 would be stored
    // as 0x3F800000. The SetI calls that follow must therefore come after this loop and overwrite
    // words 0, 11, 22, 23, 34 and 35.
    for (uint32_t i = 0; i < GlassWaterParam::kWords; ++i) p.words[i] = GlassFloatBits(shared[i]);
    p.SetI(0, version);
    p.SetI(11, 0);
    p.SetI(22, 1);
    p.SetI(23, 1);
    p.SetI(34, 0);
    p.SetI(35, 0);
    return p;
}

struct PresetRow {
    float colour[3];
    float strength;
    float index;
    float second[4];
};
// The row number is the kind passed to GetGlassWaterParam. Rows 0, 1 and 3 hold the same values,
// as do rows 5, 9 and 10, but each kind needs its own row because the lookup is a plain index.
constexpr PresetRow kPresetRows[11] = {
    {{0.9f, 0.9f, 0.85f}, 2.5f, 1.07f, {0.7f, 0.6f, 0.4f, 1.0f}},
    {{0.9f, 0.9f, 0.85f}, 2.5f, 1.07f, {0.7f, 0.6f, 0.4f, 1.0f}},
    {{0.93f, 0.85f, 0.85f}, 1.9f, 1.1f, {0.5f, 0.5f, 0.5f, 1.0f}},
    {{0.9f, 0.9f, 0.85f}, 2.5f, 1.07f, {0.7f, 0.6f, 0.4f, 1.0f}},
    {{0.9f, 0.8f, 0.65f}, 1.15f, 1.15f, {0.6f, 0.5f, 0.3f, 0.5f}},
    {{0.9f, 0.9f, 0.9f}, 1.3f, 1.1f, {0.5f, 0.5f, 0.5f, 1.1f}},
    {{0.99f, 0.96f, 0.75f}, 0.8f, 1.07f, {0.4f, 0.4f, 0.2f, 1.0f}},
    {{1.0f, 0.8f, 0.8f}, 0.55f, 1.05f, {0.5f, 0.4f, 0.4f, 1.0f}},
    {{1.0f, 0.89f, 0.3f}, 0.9f, 1.03f, {0.5f, 0.3f, 0.3f, 1.0f}},
    {{0.9f, 0.9f, 0.9f}, 1.3f, 1.1f, {0.5f, 0.5f, 0.5f, 1.1f}},
    {{0.9f, 0.9f, 0.9f}, 1.3f, 1.1f, {0.5f, 0.5f, 0.5f, 1.1f}},
};

// The preset rows as they are stored: version-2 records, big-endian.
struct StoredPresets {
    uint8_t bytes[11][GlassWaterParam::kBytes];
    StoredPresets() {
        for (int k = 0; k < 11; ++k) {
            const PresetRow& r = kPresetRows[k];
            // Version 2 makes the reader replace words 35 and 36 with the defaults, so the 0.0
            // given here for word 36 ends up as 1.0. Word 20 is not replaced and keeps its 12.0.
            const GlassWaterParam p = MakeRecord(2, r.colour, r.strength, r.index, r.second, 12.0f, 0.0f);
            for (uint32_t i = 0; i < GlassWaterParam::kWords; ++i) {
                const uint32_t be = Swap(p.words[i]);
                std::memcpy(bytes[k] + 4 * i, &be, 4);
            }
        }
    }
};
const StoredPresets& Presets() {
    // Built on the first call and shared read-only afterwards.
    static const StoredPresets presets;
    return presets;
}

// ---- small vector and matrix helpers (row vectors)

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Treats p as a point with w = 1 and ignores any fourth component. The sum is finished in r before
// out is written, so out may be the same array as p, but it must have room for four floats.
void TransformPoint(float* out, const float* p, const float (*m)[4]) {
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    out[3] = 1.0f;
}

// With row vectors the product applies a first and b second. The local result lets out be the same
// matrix as a or b.
void Multiply(float (*out)[4], const float (*a)[4], const float (*b)[4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// The inverse of an affine matrix; false (identity) when its 3x3 part is singular.
bool InvertAffine(float (*out)[4], const float (*m)[4]) {
    const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                h = m[2][1], i = m[2][2];
    // Cofactors of the first row, used both for the determinant and for the first column of the
    // inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    float r[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Written as a negated comparison so that a NaN determinant also ends here instead of
    // spreading through the inverse.
    if (!(std::fabs(det) > 1e-20f)) {
        std::memcpy(out, r, sizeof r);
        return false;
    }
    const float s = 1.0f / det;
    r[0][0] = A * s;
    r[0][1] = -(b * i - c * h) * s;
    r[0][2] = (b * f - c * e) * s;
    r[1][0] = B * s;
    r[1][1] = (a * i - c * g) * s;
    r[1][2] = -(a * f - c * d) * s;
    r[2][0] = C * s;
    r[2][1] = -(a * h - b * g) * s;
    r[2][2] = (a * e - b * d) * s;
    // The inverse translation is the negated old translation taken through the inverted 3x3 part,
    // so r's upper rows must already be filled in.
    for (int j = 0; j < 3; ++j) r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
    std::memcpy(out, r, sizeof r);
    return true;
}

float Distance(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(Dot3(d, d));
}

void Identity(float (*m)[4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

template <class T>
T* Allocate() {
    // The category is pushed just for this allocation and popped even when new returns null, which
    // keeps push and pop balanced.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* t = new (std::nothrow) T;
    vqd::heap_pop_category();
    return t;
}

// The creator's pointer is cleared before the delete, so the destructor finds its ownerSlot no
// longer pointing at the liquid and leaves it alone. A null pointer is accepted.
void DestroyLiquid(EffectGlassWaterElem*& liquid) {
    EffectGlassWaterElem* l = liquid;
    liquid = nullptr;
    delete l;
}

}  // namespace glass_water
}  // namespace

// ---- parameters

float GlassWaterParam::F(uint32_t i) const {
    // An index past the record reads as 0 and, in SetF, is ignored without a report.
    if (i >= kWords) return 0.0f;
    float f;
    std::memcpy(&f, &words[i], 4);
    return f;
}

void GlassWaterParam::SetF(uint32_t i, float value) {
    if (i < kWords) std::memcpy(&words[i], &value, 4);
}

// The function-local static is built once. MakeRecord does not call Upgrade, which matters because
// Upgrade itself reads this record.
const GlassWaterParam& DefaultGlassWaterParam() {
    static const GlassWaterParam record =
        glass_water::MakeRecord(3, {0.9f, 0.8f, 0.7f}, 2.0f, 1.3f, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f, 1.0f);
    return record;
}

void GlassWaterParam::Upgrade() {
    const GlassWaterParam& d = DefaultGlassWaterParam();
    const int32_t v = Version();
    // The steps build on each other: version 0 takes words 30 to 36 from the default, version 1
    // takes 34 to 36 and version 2 takes 35 and 36. Any other version keeps all its words and only
    // has its number set to 3.
    if (v >= 0 && v <= 2) {
        if (v == 0)
            for (uint32_t i = 30; i <= 33; ++i) words[i] = d.words[i];
        if (v <= 1) words[34] = d.words[34];
        words[35] = d.words[35];
        words[36] = d.words[36];
    }
    SetI(0, kVersion);
}

void GlassWaterParam::CopyUpgraded(GlassWaterParam* destination, const GlassWaterParam& stored) {
    *destination = stored;
    destination->Upgrade();
}

bool ReadGlassWaterParam(GlassWaterParam* out, const uint8_t* data, size_t size, bool bigEndian) {
    if (out == nullptr || data == nullptr || size < GlassWaterParam::kBytes) return false;
    // Decoding goes into a local record, so the caller's record stays untouched when the input is
    // refused. Bytes beyond the record are ignored, and memcpy allows data at any alignment.
    GlassWaterParam p;
    for (uint32_t i = 0; i < GlassWaterParam::kWords; ++i) {
        uint32_t w;
        std::memcpy(&w, data + 4 * i, 4);
        p.words[i] = bigEndian ? glass_water::Swap(w) : w;
    }
    p.Upgrade();
    *out = p;
    return true;
}

void GetGlassWaterParam(GlassWaterParam* out, int32_t kind) {
    if (out == nullptr) return;
    // Kind 11 and kinds past 12 name no row: they take the default record, as kind 12 does.
    if (kind < 0 || kind > 10) {
        *out = DefaultGlassWaterParam();
        return;
    }
    // Presets take the same path as stored data, so they are swapped and upgraded from version 2
    // to 3 here.
    ReadGlassWaterParam(out, glass_water::Presets().bytes[kind], GlassWaterParam::kBytes, true);
}

void GlassWaterCreateArgs::SetDefaults() {
    model = nullptr;
    glass_water::Identity(world);
    nodeCount = 0;
    nodes = nullptr;
    param = DefaultGlassWaterParam();
}

// ---- ring

void ProjectionRingPNResource::WriteVertex(uint8_t* destination, const float* source) const {
    // The position fills bytes 0 to 11 and the packed normal bytes 12 to 15.
    std::memcpy(destination, source, 12);
    const uint32_t normal = kUpNormal;
    std::memcpy(destination + 12, &normal, 4);
}

ProjectionRingPNResource* ProjectionRingPNResource::Acquire(uint32_t segments) {
    // Liquids of the same segment count draw the same immutable disc: one mesh, counted by its users.
    if (auto* shared = dynamic_cast<ProjectionRingPNResource*>(ProjectionRingResource::Find({segments, kFormat}))) {
        // The caller owns one reference per Acquire and has to give it back with one Release, also
        // when the mesh was already there.
        ++shared->references;
        return shared;
    }
    auto* ring = glass_water::Allocate<ProjectionRingPNResource>();
    if (ring == nullptr) return nullptr;
    if (!ProjectionRingResource::Create(ring, {segments, kFormat})) {
        ProjectionRingResource::Release(ring);
        return nullptr;
    }
    return ring;
}


// ---- liquid

EffectGlassWaterElem::EffectGlassWaterElem() {
    // Reads the work target sizes before any liquid can be drawn; the matrices start as identity
    // until Init fills them.
    InitGlassWaterTargetSizes();
    glass_water::Identity(model);
    glass_water::Identity(previousModel);
    glass_water::Identity(ringMatrix);
}

// Also runs for a liquid whose Init stopped halfway, which is why each resource is tested for
// null.
EffectGlassWaterElem::~EffectGlassWaterElem() {
    // The slot is cleared only while it still names this liquid, because the creator may already
    // have put null or another liquid there.
    if (ownerSlot != nullptr && *ownerSlot == this) *ownerSlot = nullptr;
    ownerSlot = nullptr;
    link.unlink();
    if (nodes != nullptr) vqd::heap_free_any_thread(nodes);
    nodes = nullptr;
    if (ring != nullptr) ProjectionRingResource::Release(ring);
    ring = nullptr;
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
}

void EffectGlassWaterElem::SetColor(float r, float g, float b) {
    param.SetF(1, r);
    param.SetF(2, g);
    param.SetF(3, b);
}

void EffectGlassWaterElem::SetNodeMatrices(const float (*matrices)[4][4], uint32_t n) {
    if (matrices == nullptr || nodes == nullptr) return;
    // The array was sized by Init and never grows. Extra matrices are dropped, and when fewer
    // arrive the remaining nodes keep their earlier ones.
    const uint32_t count = n < nodeCount ? n : nodeCount;
    std::memcpy(nodes, matrices, size_t(count) * sizeof(float[4][4]));
}

void EffectGlassWaterElem::UpdateWorldCorners() {
    for (int i = 0; i < 8; ++i) glass_water::TransformPoint(worldCorners[i], localCorners[i], model);
}

// Reads worldCorners, so UpdateWorldCorners has to run first whenever the model matrix has
// changed.
void EffectGlassWaterElem::Anchor(float* out) const {
    float yMin = worldCorners[0][1], yMax = worldCorners[0][1];
    float mean[3] = {0.0f, 0.0f, 0.0f};
    for (const auto& c : worldCorners) {
        yMin = c[1] < yMin ? c[1] : yMin;
        yMax = c[1] > yMax ? c[1] : yMax;
        for (int k = 0; k < 3; ++k) mean[k] += c[k] * 0.125f;
    }
    const float L = GetLevel();
    // The level as a world height between the lowest and highest corner. With corners from 1.0 to
    // 2.0 and a level of 0.4 this is 1.4; the mean is 1.5 and wins, while a level of 0.8 gives 1.8
    // and raises the anchor.
    const float u = (1.0f - L) * yMin + L * yMax;
    out[0] = mean[0];
    out[1] = u > mean[1] ? u : mean[1];
    out[2] = mean[2];
    out[3] = 1.0f;
}

// Returns false at the first step that fails and does not clean up; CreateGlassWater then deletes
// the liquid and the destructor releases what was acquired.
bool EffectGlassWaterElem::Init(const GlassWaterCreateArgs& args) {
    using namespace glass_water;
    waterMap = CreateWaterMapRenderDefault();
    if (waterMap == nullptr) return false;
    param = args.param;
    std::memcpy(model, args.world, sizeof model);
    // Both poses start equal, so the first step sees a glass at rest and not a jump from the
    // identity matrix.
    std::memcpy(previousModel, args.world, sizeof previousModel);
    glassModel = args.model;
    if (glassModel != nullptr && glassModel->texture_handles != nullptr && glassModel->texture_count > 0)
        firstTexture = glassModel->texture_handles[0];
    if (args.nodes != nullptr && args.nodeCount > 0) {
        const size_t limit = std::numeric_limits<size_t>::max() / sizeof(float[4][4]);
        // A count whose byte size would overflow asks for the largest possible size instead, so
        // the allocation fails rather than wrapping round to a small block that the copy would
        // overrun.
        const size_t bytes = args.nodeCount > limit ? std::numeric_limits<size_t>::max()
                                                    : size_t(args.nodeCount) * sizeof(float[4][4]);
        nodes = static_cast<float(*)[4][4]>(vqd::heap_alloc_any_thread(bytes));
        if (nodes == nullptr) return false;
        std::memcpy(nodes, args.nodes, bytes);
        // Set only after the copy, so nodeCount never promises matrices that are not there.
        nodeCount = args.nodeCount;
    }
    float identity[4][4];
    Identity(identity);
    if (glassModel != nullptr) {
        // The identity matrix keeps these corners in the glass's own space; UpdateWorldCorners
        // moves them with the model from then on.
        GetModelBoxCorners(localCorners, glassModel, identity);
    } else {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        GetBoxCorners(localCorners, zero, zero, identity);
    }
    UpdateWorldCorners();
    slosh = 0.0f;
    // The product of the three box edges that meet at corner 0, measured in local space. Simulate
    // divides the spilled amount by it, and skips spilling when it is practically zero.
    volume = Distance(localCorners[2], localCorners[0]) * Distance(localCorners[1], localCorners[0]) *
             Distance(localCorners[4], localCorners[0]);
    float A[4];
    Anchor(A);
    surfacePlane[0] = 0.0f;
    surfacePlane[1] = -1.0f;
    surfacePlane[2] = 0.0f;
    {
        // The level height (signed distance -y + u, positive below the surface).
        float yMin = worldCorners[0][1], yMax = worldCorners[0][1];
        for (const auto& c : worldCorners) {
            yMin = c[1] < yMin ? c[1] : yMin;
            yMax = c[1] > yMax ? c[1] : yMax;
        }
        surfacePlane[3] = (1.0f - GetLevel()) * yMin + GetLevel() * yMax;
    }
    float planes[6][4];
    GetBoxFacePlanes(planes, worldCorners);
    // The bottom point starts one unit straight below the anchor and is then held to the box by
    // its face planes.
    float b[4] = {A[0], A[1] - 1.0f, A[2], 1.0f};
    ClipPointToPlanes(b, A, planes);
    std::memcpy(bottom, b, sizeof bottom);
    std::memset(bottomVelocity, 0, sizeof bottomVelocity);
    // The surface point starts exactly at its spring's target with no velocity, so an unmoved
    // liquid begins calm.
    for (int k = 0; k < 3; ++k) centre[k] = (A[k] + b[k]) * 0.5f;
    centre[3] = 1.0f;
    std::memcpy(surfacePoint, centre, sizeof surfacePoint);
    std::memset(surfaceVelocity, 0, sizeof surfaceVelocity);
    if (!CreateRing()) return false;
    // Linking comes last, so the manager never lists a liquid that is only partly set up.
    return EffectGlassWaterMngr::AddElem(this);
}

bool EffectGlassWaterElem::CreateRing() {
    using namespace glass_water;
    // Word 23 switches the surface disc off; this counts as success, not as failure.
    if (param.I(23) == 0) return true;
    // Half the shorter of the x and z sides, shrunk by word 27. Sides of 0.08 and 0.06 with 0.98
    // give a radius of 0.0294.
    const float r =
        std::fmin(localCorners[3][0] - localCorners[2][0], localCorners[6][2] - localCorners[2][2]) * 0.5f *
        param.F(27);
    ringRadius = r;
    // sin and cos of -pi/2.
    const float s = -1.0f, c = std::cos(-1.5707964f);
    // Turns the disc from its x-y plane to lie flat and scales it by the radius. Row 2 is left
    // unscaled and becomes the disc's normal, which Simulate reads back from that row.
    const float rows[4][4] = {{r, 0, 0, 0}, {0, c, r * s, 0}, {0, -s, r * c, 0}, {0, 0, 0, 1}};
    std::memcpy(ringMatrix, rows, sizeof rows);
    // The centre of the face formed by corners 2, 3, 6 and 7, shifted by words 24 to 26 in
    // thousandths: the default -1 for y lowers the disc by 0.001.
    for (int k = 0; k < 3; ++k)
        ringMatrix[3][k] =
            (localCorners[2][k] + localCorners[3][k] + localCorners[6][k] + localCorners[7][k]) * 0.25f +
            0.001f * param.F(24 + k);
    ringMatrix[3][3] = 1.0f;
    const uint32_t n = uint32_t(RingSegmentCount(r, 0.001f * param.F(28)));
    // A box without width or a tolerance of 0 gives no ring: the liquid is drawn without its surface disc.
    if (n == 0) return true;
    ring = ProjectionRingPNResource::Acquire(n);
    return ring != nullptr;
}

// Advances the liquid by F frame steps. F must be above zero because velocities are divided by it,
// which SimulateAll ensures. With F equal to 1 the divisions and powers are skipped as they would
// change nothing.
void EffectGlassWaterElem::Simulate(float F) {
    using namespace glass_water;
    UpdateWorldCorners();
    float planes[6][4];
    GetBoxFacePlanes(planes, worldCorners);
    float A[4];
    Anchor(A);
    // M(p) = p · Cur⁻¹ · Prev: where the glass-fixed point now at p was at the last step.
    float inverse[4][4], M[4][4];
    InvertAffine(inverse, model);
    Multiply(M, inverse, previousModel);
    const bool unit = F == 1.0f;
    // Velocity of the glass at point p, per unit of F: how far the glass carried that point since
    // the last step. A shift of 0.02 over F = 2 gives 0.01.
    auto glassVelocity = [&](float* g, const float* p) {
        float was[4];
        TransformPoint(was, p, M);
        for (int k = 0; k < 3; ++k) g[k] = unit ? p[k] - was[k] : (p[k] - was[k]) / F;
    };
    const float L = GetLevel();
    // Bottom point.
    float g[3];
    glassVelocity(g, bottom);
    // Word 6 is the pull along y per step; the default -0.02 draws the bottom point downwards.
    float v[3] = {bottomVelocity[0], bottomVelocity[1] + F * param.F(6), bottomVelocity[2]};
    // Despite its name this is the share of the gap to the glass's velocity that is closed. With
    // word 7 at 0.95 it is 0.05 for F = 1 and 1 - 0.9025 = 0.0975 for F = 2, so one double step
    // damps like two single ones.
    const float keepB = unit ? 1.0f - param.F(7) : 1.0f - std::pow(param.F(7), F);
    float b2[4];
    for (int k = 0; k < 3; ++k) {
        v[k] += (g[k] - v[k]) * keepB;
        b2[k] = bottom[k] + F * v[k];
    }
    b2[3] = 1.0f;
    // When a wall stopped the point, its velocity is recomputed from the distance really covered;
    // otherwise it would keep building up against the wall.
    if (ClipPointToPlanes(b2, A, planes) == 1)
        for (int k = 0; k < 3; ++k) v[k] = unit ? b2[k] - bottom[k] : (b2[k] - bottom[k]) / F;
    std::memcpy(bottom, b2, sizeof bottom);
    for (int k = 0; k < 3; ++k) bottomVelocity[k] = v[k];
    // Surface plane perpendicular to the anchor-to-bottom direction.
    float n[3] = {b2[0] - A[0], b2[1] - A[1], b2[2] - A[2]};
    const float nl = std::sqrt(Dot3(n, n));
    // When the bottom point has met the anchor there is no direction to normalise, so the surface
    // falls back to level.
    if (nl > kEpsilon) {
        for (float& x : n) x /= nl;
    } else {
        n[0] = 0.0f, n[1] = -1.0f, n[2] = 0.0f;
    }
    // Finds the box's extent along the normal, which points into the liquid: K is the deepest
    // corner and k0 the highest one.
    float K = Dot3(n, worldCorners[0]), k0 = K;
    for (const auto& c : worldCorners) {
        const float d = Dot3(n, c);
        K = d > K ? d : K;
        k0 = d < k0 ? d : k0;
    }
    surfacePlane[0] = n[0];
    surfacePlane[1] = n[1];
    surfacePlane[2] = n[2];
    // Places the plane at the level's share of that extent, matching the upright formula in Init.
    // Upright corners from 1.0 to 2.0 give K = -1 and k0 = -2, and a level of 0.4 yields 0.6 + 0.8
    // = 1.4.
    surfacePlane[3] = -((1.0f - L) * K + L * k0);
    // Surface point on a spring towards the centre.
    float E[4] = {(A[0] + b2[0]) * 0.5f, (A[1] + b2[1]) * 0.5f, (A[2] + b2[2]) * 0.5f, 1.0f};
    float u[3] = {surfaceVelocity[0], surfaceVelocity[1], surfaceVelocity[2]};
    // The old velocity is kept because the slosh amount is measured from its change.
    const float uOld[3] = {u[0], u[1], u[2]};
    glassVelocity(g, surfacePoint);
    const float keepS = unit ? 1.0f - param.F(9) : 1.0f - std::pow(param.F(9), F);
    float s2[4];
    for (int k = 0; k < 3; ++k) {
        // The spring pulls towards the midpoint of anchor and bottom with strength word 8; the
        // next line then damps towards the glass's velocity as for the bottom point, using word 9.
        u[k] += F * F * param.F(8) * (E[k] - surfacePoint[k]);
        u[k] += (g[k] - u[k]) * keepS;
        s2[k] = surfacePoint[k] + F * u[k];
    }
    s2[3] = 1.0f;
    if (ClipPointToPlanes(s2, E, planes) == 1)
        for (int k = 0; k < 3; ++k) u[k] = unit ? s2[k] - surfacePoint[k] : (s2[k] - surfacePoint[k]) / F;
    const float du[3] = {u[0] - uOld[0], u[1] - uOld[1], u[2] - uOld[2]};
    // Sums up how sharply the surface velocity changes and fades by 2 percent per call, so it dies
    // away once the motion settles.
    slosh = (std::sqrt(Dot3(du, du)) * F + slosh) * 0.98f;
    std::memcpy(surfacePoint, s2, sizeof surfacePoint);
    for (int k = 0; k < 3; ++k) surfaceVelocity[k] = u[k];
    std::memcpy(centre, E, sizeof centre);
    // Spill over the rim.
    if (param.I(23) != 0 && param.F(29) > 0.0f && volume > kEpsilon) {
        float R[4][4];
        // Ring space to glass space to world, in that order.
        Multiply(R, ringMatrix, model);
        DiscPlaneRecord disc{};
        disc.radius = ringRadius;
        for (int k = 0; k < 3; ++k) disc.centre[k] = R[3][k];
        disc.centre[3] = 1.0f;
        float d[3] = {R[2][0], R[2][1], R[2][2]};
        const float dl = std::sqrt(Dot3(d, d));
        if (dl > kEpsilon)
            for (float& x : d) x /= dl;
        for (int k = 0; k < 3; ++k) disc.normal[k] = d[k];
        std::memcpy(disc.plane, surfacePlane, sizeof disc.plane);
        disc.reference[1] = -1.0f;
        float out[2];
        DiscAreaAbovePlane(out, disc);
        if (out[0] > 0.0f) {
            // The push goes into the stored velocity after the surface point has moved and slosh
            // was updated, so it takes effect in the next step.
            for (int k = 0; k < 3; ++k) surfaceVelocity[k] += F * 60.0f * out[1] * d[k];
            const float rise[3] = {s2[0] - E[0], s2[1] - E[1], s2[2] - E[2]};
            const float side = Dot3(d, rise);
            // The loss grows with the disc area above the surface plane and with how far the
            // surface point stands out along the rim's normal; a point below the centre loses
            // nothing. An area of 0.002, a rise of 0.01, word 29 and F at 1 and a volume of 0.0004
            // lower the level by 0.05.
            const float level = L - out[0] * (side > 0.0f ? side : 0.0f) * param.F(29) * F / volume;
            SetLevel(level > 0.0f ? level : 0.0f);
        }
    }
    // Must stay last, as the glass velocities above depend on the difference between the two
    // poses.
    std::memcpy(previousModel, model, sizeof previousModel);
}

EffectGlassWaterElem* CreateGlassWater(const GlassWaterCreateArgs& args) {
    // The category stays pushed through Init, so it covers allocations made there too, and every
    // path reaches the pop.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* liquid = new (std::nothrow) EffectGlassWaterElem;
    if (liquid != nullptr && !liquid->Init(args)) {
        delete liquid;
        liquid = nullptr;
    }
    vqd::heap_pop_category();
    return liquid;
}

// Only looks at an existing manager and never creates one. A null model matches a liquid that was
// made without a model.
EffectGlassWaterElem* FindGlassWater(const vqd::cgs_model* model) {
    EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
    if (m == nullptr) return nullptr;
    for (EffectGlassWaterElem* l = m->liquids.next_owner(); l != nullptr; l = l->link.next_owner())
        if (l->glassModel == model) return l;
    return nullptr;
}

// ---- holder

EffectGlassWaterHolder* EffectGlassWaterHolder::Create(Entity* object, const GlassWaterParam& param) {
    auto* h = glass_water::Allocate<EffectGlassWaterHolder>();
    if (h == nullptr) return nullptr;
    h->stored = param;
    // Held glasses can always spill, whatever the given record says; the change is made on the
    // holder's own copy.
    h->stored.SetF(29, 1.0f);
    h->level = param.F(5);
    h->keepLevel = 0;
    h->object = object;
    // The holder makes no liquid yet: Update does that once the manager runs it and the object has
    // a model.
    if (!EffectGlassWaterMngr::AddHolder(h)) {
        delete h;
        return nullptr;
    }
    return h;
}

EffectGlassWaterHolder::~EffectGlassWaterHolder() {
    // The liquid points back into this holder through ownerSlot, so it has to go while the holder
    // still exists.
    glass_water::DestroyLiquid(liquid);
    link.unlink();
}

float EffectGlassWaterHolder::GetLevel() const { return liquid != nullptr ? liquid->GetLevel() : stored.F(5); }

void EffectGlassWaterHolder::SetLevel(float value) {
    // Remembered in both cases, since Update applies it again while the object is hidden and
    // keepLevel is set.
    level = value;
    if (liquid != nullptr)
        liquid->SetLevel(value);
    else
        stored.SetF(5, value);
}

void EffectGlassWaterHolder::SetColor(float r, float g, float b) {
    if (liquid != nullptr) {
        liquid->SetColor(r, g, b);
        return;
    }
    stored.SetF(1, r);
    stored.SetF(2, g);
    stored.SetF(3, b);
}

void EffectGlassWaterHolder::Update() {
    // A null object, or one of another type, gives null here and takes the no-model exit below, so
    // the later uses of object are reached only with a valid one.
    auto* ro = dynamic_cast<reactive_object*>(object);
    float world[4][4];
    glass_water::Identity(world);
    const vqd::cgs_model* model = nullptr;
    if (ro != nullptr) {
        ro->GetWorldMatrix(&world[0][0]);
        if (geomRigidMesh* mesh = ro->RenderRecord()) model = mesh->m_model;
    }
    if (model == nullptr) {
        glass_water::DestroyLiquid(liquid);
        return;
    }
    if (liquid == nullptr) {
        GlassWaterCreateArgs args;
        args.SetDefaults();
        // The stored record may be of an older version; it is upgraded in the copy while stored
        // itself stays as given.
        GlassWaterParam::CopyUpgraded(&args.param, stored);
        args.model = model;
        std::memcpy(args.world, world, sizeof world);
        liquid = CreateGlassWater(args);
        if (liquid == nullptr) return;
        // The slot is the holder's own member, so the holder must keep its address for as long as
        // the liquid lives.
        liquid->ownerSlot = &liquid;
    }
    const int32_t shown = (object->GetFlags() & glass_water::kHiddenFlag) != 0 ? 0 : object->ForwardToModule();
    // While the object is not shown, the remembered level is put back on each update, which undoes
    // any spilling in the meantime.
    if (keepLevel != 0 && shown == 0) liquid->SetLevel(level);
    liquid->enabled = shown != 0 ? 1u : 0u;
    // Only the current pose is written. previousModel belongs to Simulate, and changing it here
    // would hide the movement from the simulation.
    std::memcpy(liquid->model, world, sizeof world);
}

// ---- manager

EffectGlassWaterMngr::~EffectGlassWaterMngr() {
    drawLink.unlink();
    // Liquids still listed go with the manager; their creators' pointers are cleared as they go.
    while (EffectGlassWaterElem* l = liquids.next_owner()) delete l;
    // The holders belong to their modules: they only leave the list.
    while (EffectGlassWaterHolder* h = holders.next_owner()) h->link.unlink();
    liquids.unlink();
    holders.unlink();
}

int32_t EffectGlassWaterMngr::Setup() {
    // The manager is requested for the update group when it is created; drawLink is what places it
    // in the draw group.
    MoveEffectUpdaterToGroup(this, kDrawGroup, &drawLink);
    return 1;
}

int32_t EffectGlassWaterMngr::IsActive() {
    // This query also advances the simulation, so calling it more than once a frame would step the
    // liquids more than once.
    SimulateAll();
    // Holders alone keep the manager active, because RunPass is what lets them create their
    // liquids.
    return liquids.empty() && holders.empty() ? 0 : 1;
}

void EffectGlassWaterMngr::RunPass(int32_t) {
    for (EffectGlassWaterHolder* h = holders.next_owner(); h != nullptr;) {
        // The next holder is fetched before Update runs, so the walk does not depend on the
        // current one afterwards.
        EffectGlassWaterHolder* next = h->link.next_owner();
        h->Update();
        h = next;
    }
    // Drawing follows the holders' updates so that liquids are drawn with the poses just copied.
    DrawAll();
}

bool EffectGlassWaterMngr::AddElem(EffectGlassWaterElem* liquid) {
    EffectGlassWaterMngr* m = CreateEffectManager<EffectGlassWaterMngr>(kUpdateGroup);
    if (m == nullptr || liquid == nullptr) return false;
    liquid->link.insert_after(m->liquids);
    return true;
}

bool EffectGlassWaterMngr::AddHolder(EffectGlassWaterHolder* holder) {
    EffectGlassWaterMngr* m = CreateEffectManager<EffectGlassWaterMngr>(kUpdateGroup);
    if (m == nullptr || holder == nullptr) return false;
    holder->link.insert_after(m->holders);
    return true;
}

void EffectGlassWaterMngr::SimulateAll() {
    const float F = EffectFrameStep();
    // With no time passing nothing is stepped, which avoids dividing by zero in Simulate.
    // previousModel also stays, so movement made meanwhile counts in the next real step.
    if (F <= glass_water::kEpsilon) return;
    for (EffectGlassWaterElem* l = liquids.next_owner(); l != nullptr; l = l->link.next_owner()) l->Simulate(F);
}

// ---- timeline players

namespace {
namespace glass_water_players {

// Writes size only on success; callers start it at 0.
const uint8_t* KindData(const EffectEventParams& p, size_t* size) {
    const EffectCmnData* e = p.element;
    if (e == nullptr || e->kind == nullptr) return nullptr;
    *size = e->kindSize;
    return e->kind;
}

}  // namespace glass_water_players
}  // namespace

// This reference is the player's own, separate from the one each liquid takes in Init.
EffectGlassWaterEventPlayer::EffectGlassWaterEventPlayer() { waterMap = CreateWaterMapRenderDefault(); }

EffectGlassWaterEventPlayer::~EffectGlassWaterEventPlayer() { End(); }

bool EffectGlassWaterEventPlayer::Begin(const EffectEventParams& params) {
    size_t size = 0;
    const uint8_t* data = glass_water_players::KindData(params, &size);
    // The record follows the element's type word; the liquid needs at least its first node matrix.
    if (data == nullptr || size < 4 || params.ownerPose == nullptr || params.ownerNodeCount <= 0) return false;
    GlassWaterCreateArgs args;
    args.SetDefaults();
    // Needs 152 bytes in all, 4 for the type word and 148 for the record, with words in
    // little-endian order.
    if (!ReadGlassWaterParam(&args.param, data + 4, size - 4, false)) return false;
    args.model = static_cast<const vqd::cgs_model*>(params.ownerModel);
    std::memcpy(args.world, params.ownerPose, sizeof args.world);
    args.nodeCount = uint32_t(params.ownerNodeCount);
    // Points at the caller's pose array; Init copies it, so it need not outlive this call.
    args.nodes = reinterpret_cast<const float(*)[4][4]>(params.ownerPose);
    // An earlier liquid is dropped only after the new parameters were accepted, so a refused Begin
    // leaves it running.
    if (liquid != nullptr) glass_water::DestroyLiquid(liquid);
    liquid = CreateGlassWater(args);
    if (liquid != nullptr) liquid->ownerSlot = &liquid;
    return liquid != nullptr;
}

void EffectGlassWaterEventPlayer::Update(const EffectEventParams& params) {
    // The liquid can be null even after a successful Begin, as the manager clears it through
    // ownerSlot when it is destroyed.
    if (liquid == nullptr || params.ownerPose == nullptr || params.ownerNodeCount <= 0) return;
    std::memcpy(liquid->model, params.ownerPose, sizeof liquid->model);
    liquid->SetNodeMatrices(reinterpret_cast<const float(*)[4][4]>(params.ownerPose), uint32_t(params.ownerNodeCount));
}

void EffectGlassWaterEventPlayer::End() {
    // Can run twice, from End and again from the destructor, because both pointers are null after
    // the first time.
    glass_water::DestroyLiquid(liquid);
    // The player's own map reference is dropped once, whether by End or by the destructor.
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
}

bool ReadGlassWaterOverrider(float out[5], const uint8_t* data, size_t size) {
    // 24 bytes are the type word and five floats. On failure out keeps its previous values.
    if (data == nullptr || size < 24) return false;
    std::memcpy(out, data + 4, 5 * sizeof(float));
    return true;
}

bool EffectGlassWaterOverriderEventPlayer::Begin(const EffectEventParams& params) {
    size_t size = 0;
    const uint8_t* data = glass_water_players::KindData(params, &size);
    ReadGlassWaterOverrider(values, data, size);
    // Playback starts even without a usable record.
    return true;
}

float EffectGlassWaterOverriderEventPlayer::LevelAt(float T, float S, float E) const {
    const float p = values[1], q = values[2], m0 = values[3], m1 = values[4];
    // From the end time on the end level holds exactly, free of rounding in the cubic. Times
    // before S are not clamped.
    if (T >= E) return q;
    const float d = E - S;
    const float x = T - S;
    // A clip without length, or with a NaN length, would divide by zero below and takes the end
    // level instead.
    if (!(d > 0.0f)) return q;
    // Coefficients of the cubic that starts at p with slope m0 and reaches q with slope m1 after
    // d. From 0.8 to 0.2 over d = 2 with flat slopes they are -0.45 and 0.15, so x = 1 gives 0.8 -
    // 0.45 + 0.15 = 0.5.
    const float c2 = -(3.0f * p - 3.0f * q + (2.0f * m0 + m1) * d) / (d * d);
    const float c3 = (2.0f * p - 2.0f * q + (m0 + m1) * d) / (d * d * d);
    return p + m0 * x + c2 * x * x + c3 * x * x * x;
}

void EffectGlassWaterOverriderEventPlayer::Update(const EffectEventParams& params) {
    // Looked up afresh on each update, so no pointer to a liquid is kept that might be gone by the
    // next one. Until a liquid for the model exists, nothing happens.
    EffectGlassWaterElem* liquid = FindGlassWater(static_cast<const vqd::cgs_model*>(params.ownerModel));
    if (liquid == nullptr || params.element == nullptr) return;
    size_t size = 0;
    ReadGlassWaterOverrider(values, glass_water_players::KindData(params, &size), size);
    // Replaces the level outright, so any loss from spilling is overwritten while the clip runs.
    liquid->SetLevel(LevelAt(params.time, params.element->start, params.element->end));
}
