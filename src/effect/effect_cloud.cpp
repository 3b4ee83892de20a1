/*
 * Simulates and draws cloud layers, kept in one list from highest to lowest. Create builds a
 * layer's noise and curve textures, acquires its screen grid and links it last; UpdateAll then
 * advances its time and DrawAll draws it. Drawing a layer runs a seed, a noise and a shade pass,
 * each reading what the one before produced, and a final pass that puts the result on a sphere
 * around the planet. The three intermediate targets are shared by the layers, so one layer must
 * finish all its passes before the next begins. Parameter tables offer a second way to create
 * layers in bulk.
 */
#include "src/effect/effect_cloud.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/effect/effect_solar_cycle.h"
#include "src/mission/mt_random.h"
#include "src/render_target/render_target.h"
#include "src/stage/cloud_sea.h"

namespace {
namespace effect_cloud {

constexpr float kEpsilon = 1.1920929e-7f;
// A tenth of pi, or 18 degrees: the angle by which the second layer's pattern is turned against
// the first, so that their repeats do not line up.
constexpr float kLayer2Turn = 0.31415927f;

// The values are matched to the members by position, so a member added or moved in
// EffectCloudParams needs the same change here.
constexpr EffectCloudParams kDefaults = {
    0.0f,  1.0f,   63.78f, 300.0f, 3084.0f, 3084.0f, 24.1f,  25.2f,  128.0f, -1.0f, -0.9f, 0.0f,
    0.0f,  7.0f,   8.0f,   0.0f,   0.0f,    {-1.0f, 1.0f, 1.0f}, {1.17f, 1.11f, 1.02f}, 4.0f, 0.1f,
    {0.01f, 0.02f, 0.1f},  0.15f,  0.1f,    1.0f,   0.5f,   0.7f,  0.04f, 0.11f, 0.112f, 0.123f,
    0.0f,  0.0f,   8u,     0.25f,  0.15f,   0u,     0.5f,   1.0f,  0.0001f, 48.0f,  0u};

EffectList<EffectCloud>& List() {
    static EffectList<EffectCloud> head;
    return head;
}

// Five floats, 20 bytes; its size is handed to gs_begin_quads as the vertex size, so the layout
// must stay packed.
struct Vertex20 {
    float x, y, z, u, v;
};
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The inverse of a 4 x 4 matrix (row vectors); the identity when it is singular.
void Invert(float out[4][4], const float m[4][4]) {
    // Gauss-Jordan elimination: the left half starts as m and the right half as the identity. The
    // row steps that turn the left half into the identity leave the inverse in the right.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m[r][c] : (c - 4 == r ? 1.0f : 0.0f);
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column limits rounding errors and copes with a
        // zero on the diagonal.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-20f) {
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) out[r][k] = r == k ? 1.0f : 0.0f;
            return;
        }
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const float inv = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const float f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = a[r][c + 4];
}

// A full-target quad of 20-byte vertices in perimeter order.
void SeedQuad(float W, float H) {
    auto* v = static_cast<Vertex20*>(vqd::gs_begin_quads(4, sizeof(Vertex20)));
    // Without vertex memory the quad is skipped, and gs_end_quads must then not be called.
    if (v == nullptr) return;
    v[0] = {W, 0, 0, 1, 0};
    v[1] = {0, 0, 0, 0, 0};
    v[2] = {0, H, 0, 0, 1};
    v[3] = {W, H, 0, 1, 1};
    vqd::gs_end_quads();
}

void FullScreenState(uint32_t cull) {
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(cull);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
}

void BindTargetTexture(int32_t target, uint32_t slot) {
    const int32_t texture = CRenderTarget::GetTextureId(target);
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 1, 1, 1);
    effect_draw::SetTexture(slot, texture);
}

// Writes width x height texels of texelBytes each into a locked level, row by row at its pitch.
bool WriteTexture(int32_t id, const uint8_t* texels, uint32_t width, uint32_t height, uint32_t texelBytes) {
    // The level must be unlocked after a successful lock; when the lock fails nothing has been
    // written and the caller releases the texture.
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    if (out == nullptr) return false;
    const uint32_t rowBytes = width * texelBytes;
    // A reported pitch smaller than a row, such as zero, is replaced by the tight row size, so
    // rows cannot overlap.
    const uint32_t pitch = map.row_pitch >= rowBytes ? map.row_pitch : rowBytes;
    for (uint32_t y = 0; y < height; ++y) std::memcpy(out + size_t(y) * pitch, texels + size_t(y) * rowBytes, rowBytes);
    vqd::gs_texture_unlock_level(id, 0);
    return true;
}

// Each entry is a view direction and its up vector. The two vertical faces use z as up, since y
// would be parallel to the direction and leave the look-at without a side axis.
constexpr EffectCubeFace kCubeFaces[kEffectCubeFaces] = {
    {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
};

}  // namespace effect_cloud
}  // namespace

// ---- cube renderings

const EffectCubeFace& EffectCubeFaceOf(int32_t face) {
    return effect_cloud::kCubeFaces[face >= 0 && face < kEffectCubeFaces ? face : 0];
}

int32_t EffectCubeFaceSub(int32_t face, int32_t argument) {
    // The face takes the low 8 bits and the argument the bits above: argument 2 with face 3 gives
    // 2 * 256 + 3 = 515.
    return int32_t((uint32_t(argument) << 8) | (uint32_t(face) & 0xFFu));
}

void DrawEffectCubeFaces(int32_t target, int32_t argument, void (*pass)(void* self), void* self) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr || pass == nullptr) return;
    // Copies, because the calls below replace the context's matrices; both are put back at the
    // end. The bound render target is not restored here, so the caller has to do it.
    const vqd::matrix4 view = ctx->transform.view;
    const vqd::matrix4 projection = ctx->transform.projection;
    const float eye[3] = {ctx->transform.eye.v[0], ctx->transform.eye.v[1], ctx->transform.eye.v[2]};
    // The six views share one square projection, so it is set once before the loop.
    vqd::gs_set_perspective(kEffectCubeFov, kEffectCubeNear, kEffectCubeFar, 1.0f);
    for (int32_t face = 0; face < kEffectCubeFaces; ++face) {
        const EffectCubeFace& f = EffectCubeFaceOf(face);
        const float at[3] = {eye[0] + f.direction[0], eye[1] + f.direction[1], eye[2] + f.direction[2]};
        vqd::gs_set_view_look_at(eye, at, f.up);
        vqd::gs_bind_render_target(target, EffectCubeFaceSub(face, argument));
        pass(self);
    }
    vqd::gs_set_projection_matrix(&projection.m[0][0]);
    vqd::gs_set_view_matrix(&view.m[0][0]);
}

// ---- construction and list

EffectCloud::EffectCloud() : m_params(effect_cloud::kDefaults) {}

// Also runs after a failed Init, so -1 and null stand for resources that were not obtained.
EffectCloud::~EffectCloud() {
    ReleaseNoiseTexture();
    if (m_curveTexture != -1) vqd::gs_release_texture(m_curveTexture);
    m_curveTexture = -1;
    if (m_grid != nullptr) EffectScreenGrid::Release(m_grid);
    m_grid = nullptr;
    m_link.unlink();
}

const EffectCloudParams& EffectCloud::GetDefaultParams() { return effect_cloud::kDefaults; }

void EffectCloud::FillDefaultDesc(EffectCloudDesc* desc) {
    if (desc == nullptr) return;
    desc->id = 0;
    desc->params = effect_cloud::kDefaults;
}

EffectCloud* EffectCloud::First() { return effect_cloud::List().next_owner(); }

void EffectCloud::InsertByHeight() {
    // Unlinking first lets the same layer be placed again after its height has changed.
    m_link.unlink();
    // Behind every layer at least as high, so equal heights keep their creation order.
    EffectListLink<EffectCloud>* after = &effect_cloud::List();
    // With layers at 300 and 200 in the list, a new one at 300 passes the first, stops at the
    // second and lands between them.
    while (EffectCloud* next = after->next_owner()) {
        if (next->m_params.Height < m_params.Height) break;
        after = &next->m_link;
    }
    m_link.insert_after(*after);
}

EffectCloud* EffectCloud::GetByIndex(int32_t n) {
    EffectCloud* c = First();
    for (int32_t i = 0; c != nullptr && i < n; ++i) c = c->Next();
    // A negative index skips the loop and would otherwise return the first layer.
    return n >= 0 ? c : nullptr;
}

EffectCloud* EffectCloud::FindById(int32_t id) {
    // Ids need not be unique, since Init takes the one it is given; among equals the first in the
    // list, thus the highest, is found.
    for (EffectCloud* c = First(); c != nullptr; c = c->Next())
        if (c->m_id == id) return c;
    return nullptr;
}

// Returns the smallest id not in use: with 0, 1 and 3 taken it gives 2.
int32_t EffectCloud::GetFreeId() {
    for (int32_t id = 0;; ++id)
        if (FindById(id) == nullptr) return id;
}

// The loop ends because each destructor unlinks its layer, which makes the next one first.
void EffectCloud::DestroyAll() {
    while (EffectCloud* c = First()) delete c;
}

void EffectCloud::UpdateAll() {
    if (First() == nullptr) return;
    const float dt = EffectFrameStep();
    for (EffectCloud* c = First(); c != nullptr;) {
        // Read before the update, so the walk does not depend on the layer's link afterwards.
        EffectCloud* next = c->Next();
        c->Update(dt);
        c = next;
    }
}

void EffectCloud::DrawAll() {
    // List order draws the higher layers first and the lower ones over them.
    for (EffectCloud* c = First(); c != nullptr; c = c->Next()) c->Draw();
}

void EffectCloud::Update(float dt) {
    m_elapsed += dt;
    // Computed afresh from the elapsed steps, so a new TimeScale applies to the whole past as well
    // and shifts the pattern at once. The draw passes divide by 60: StartTime 2 and 30 steps at
    // scale 1 give 150, used there as 2.5.
    m_time = m_elapsed * m_params.TimeScale + m_params.StartTime * 60.0f;
}

// ---- creation

bool EffectCloud::Init(const EffectCloudDesc& desc) {
    m_id = desc.id;
    m_params = desc.params;
    if (EnsureCloudAction() == 0) return false;
    uint32_t seed = m_params.NoiseSeed;
    // Seed 0 asks for a different pattern each time, drawn from the mission's generator. If that
    // is absent or returns 0, BuildNoiseField falls back on its fixed seed.
    if (seed == 0) seed = g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u;
    const EffectCloudNoiseDesc noise{seed, m_params.NoiseBlurPasses, m_params.NoiseBlurWeight, m_params.NoiseJitter,
                                     0.0f, 1.0f};
    m_noiseTexture = CreateNoiseTexture(noise);
    if (m_noiseTexture == -1) return false;
    m_grid = EffectScreenGrid::AcquireDefault();
    if (m_grid == nullptr) return false;
    if (!CreateCurveTexture()) return false;
    m_elapsed = 0.0f;
    m_time = m_params.StartTime * 60.0f;
    // Linking comes last, so a layer whose creation failed is never seen by the update and draw
    // walks.
    InsertByHeight();
    return true;
}

EffectCloud* EffectCloud::Create(const EffectCloudDesc& desc) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* cloud = new (std::nothrow) EffectCloud();
    vqd::heap_pop_category();
    if (cloud == nullptr) return nullptr;
    if (!cloud->Init(desc)) {
        delete cloud;
        return nullptr;
    }
    return cloud;
}

const EffectCloudParamTable* EffectCloud::CheckParamTable(const void* data, size_t size) {
    // The size is tested before the header is read. The result points into data, which must
    // therefore outlive it.
    if (data == nullptr || size < sizeof(EffectCloudParamTable)) return nullptr;
    const auto* table = static_cast<const EffectCloudParamTable*>(data);
    if (table->recordSize != kCloudParamRecordSize) return nullptr;
    // Dividing the space left by the record size avoids a product that could overflow for a large
    // count.
    if (uint64_t(table->count) > (size - sizeof(EffectCloudParamTable)) / kCloudParamRecordSize) return nullptr;
    return table;
}

bool EffectCloud::CreateFromTable(const EffectCloudParamTable* table) {
    if (table == nullptr) return false;
    if (table->recordSize != kCloudParamRecordSize) return false;
    // The count is taken as it stands, so a table from loaded data must have passed
    // CheckParamTable. A failure stops the loop, but the layers already created stay in the list.
    for (uint32_t i = 0; i < table->count; ++i) {
        EffectCloudDesc desc;
        desc.id = GetFreeId();
        std::memcpy(&desc.params, reinterpret_cast<const uint8_t*>(table->Records()) + size_t(i) * kCloudParamRecordSize,
                    sizeof desc.params);
        if (Create(desc) == nullptr) return false;
    }
    return true;
}

bool EffectCloud::AllocParamTable(EffectCloudParamTable** table, uint32_t n) {
    if (table == nullptr) return false;
    // The pointer must be null or hold a table from an earlier call, because whatever it holds is
    // freed first. If the allocation then fails, it stays null.
    FreeParamTable(table);
    const uint64_t wanted = uint64_t(sizeof(EffectCloudParamTable)) + uint64_t(n) * kCloudParamRecordSize;
    // Where size_t has 32 bits the total may not fit; asking for the largest size then makes the
    // allocation fail instead of wrapping round to a small block.
    const size_t bytes = wanted > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max() : size_t(wanted);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    void* block = ::operator new(bytes, std::nothrow);
    vqd::heap_pop_category();
    if (block == nullptr) return false;
    auto* t = static_cast<EffectCloudParamTable*>(block);
    // Just the header is filled in. The records hold indeterminate bytes until SetParamRecord
    // writes them.
    t->count = n;
    t->recordSize = kCloudParamRecordSize;
    *table = t;
    return true;
}

void EffectCloud::FreeParamTable(EffectCloudParamTable** table) {
    // The pointer is nulled after freeing, so a second call does nothing.
    if (table == nullptr || *table == nullptr) return;
    ::operator delete(static_cast<void*>(*table));
    *table = nullptr;
}

bool EffectCloud::SetParamRecord(EffectCloudParamTable* table, uint32_t index, const EffectCloudParams& params) {
    // A record past the count lies outside the table's allocation.
    if (table == nullptr || index >= table->count) return false;
    std::memcpy(reinterpret_cast<uint8_t*>(table->Records()) + size_t(index) * kCloudParamRecordSize, &params,
                sizeof params);
    return true;
}

// ---- textures

bool EffectCloud::BuildNoiseField(const EffectCloudNoiseDesc& desc, float* out) {
    // Fills N * N floats in four steps: random values, blur, jitter and a stretch to the requested
    // range. The same non-random description gives the same field, as all numbers come from one
    // generator seeded here.
    constexpr uint32_t N = kCloudNoiseSize;
    constexpr uint32_t kCells = N * N;
    CMtRandom random;
    random.Seed(desc.seed != 0 ? desc.seed : kCloudNoiseFixedSeed);
    constexpr float kScale = 2.3283064e-10f;  // 2^-32
    for (uint32_t i = 0; i < kCells; ++i) out[i] = 0.0f;
    for (uint32_t i = 0; i < kCells; ++i) out[i] += float(random.Next()) * kScale;
    const uint32_t passes = desc.blurPasses > kCloudNoiseMaxPasses ? kCloudNoiseMaxPasses : desc.blurPasses;
    // Corner neighbours lie the square root of two further away, so they weigh 0.7071 times as
    // much as edge neighbours.
    const float w = desc.blurWeight, d = desc.blurWeight * 0.70710677f;
    // The sum of the nine weights, so a blur keeps the mean: for a weight of 0.25 it is 1 + 1 +
    // 0.7071 = 2.7071.
    const float norm = 1.0f + 4.0f * w + 4.0f * d;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        auto* copy = new (std::nothrow) float[kCells];
        // A pass without memory for its copy is skipped; the field remains valid, only less
        // smooth.
        if (copy == nullptr) continue;
        std::memcpy(copy, out, kCells * sizeof(float));
        // Reads the copy, not out, so cells already blurred in this pass do not feed into their
        // neighbours. Coordinates wrap: x = 0 asks for x - 1, which wraps as unsigned, and adding
        // N gives N - 1. The blurred field thus tiles without a seam.
        auto at = [&](uint32_t x, uint32_t y) { return copy[((y + N) % N) * N + (x + N) % N]; };
        for (uint32_t y = 0; y < N; ++y)
            for (uint32_t x = 0; x < N; ++x) {
                const float edges = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
                const float corners = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
                out[y * N + x] = norm != 0.0f ? (at(x, y) + w * edges + d * corners) / norm : at(x, y);
            }
        delete[] copy;
    }
    // Added after the blur, so this grain keeps its full sharpness.
    if (desc.jitter != 0.0f)
        for (uint32_t i = 0; i < kCells; ++i) out[i] += float(random.Next()) * kScale * desc.jitter;
    float lo = out[0], hi = out[0];
    for (uint32_t i = 1; i < kCells; ++i) {
        lo = out[i] < lo ? out[i] : lo;
        hi = out[i] > hi ? out[i] : hi;
    }
    const float spread = hi - lo;
    for (uint32_t i = 0; i < kCells; ++i) {
        // With a range of 0.3 to 0.7 stretched to 0 to 1, the value 0.4 becomes 0.25. A flat field
        // has no spread to divide by and becomes the minimum throughout.
        if (spread > effect_cloud::kEpsilon)
            out[i] = (out[i] - lo) / spread * (desc.maximum - desc.minimum) + desc.minimum;
        else
            out[i] = desc.minimum;
    }
    return true;
}

int32_t EffectCloud::CreateNoiseTexture(const EffectCloudNoiseDesc& desc) {
    constexpr uint32_t N = kCloudNoiseSize;
    const int32_t id =
        vqd::gs_create_texture_2d(N, N, kCloudTextureFormatR8, 1, nullptr, 0, 0, "EffectCloud::CreateNoiseTexture");
    if (id == -1) return -1;
    vqd::gs_set_texture_filter(id, 1);
    vqd::gs_set_texture_address(id, 1, 1, 1);
    float* field = new (std::nothrow) float[N * N];
    if (field == nullptr) {
        vqd::gs_release_texture(id);
        return -1;
    }
    BuildNoiseField(desc, field);
    uint8_t bytes[N * N];
    for (uint32_t i = 0; i < N * N; ++i) {
        const float v = 255.0f * field[i];
        // Clamped before the cast, since converting a float outside the byte range is undefined.
        // Fractions are cut off, so 0.5 is stored as 127.
        bytes[i] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : uint8_t(v));
    }
    delete[] field;
    if (!effect_cloud::WriteTexture(id, bytes, N, N, 1)) {
        vqd::gs_release_texture(id);
        return -1;
    }
    return id;
}

void EffectCloud::BuildCurve(const EffectCloudParams& p, uint8_t (*out)[2]) {
    // The green channel is the quadratic through (0, 0), (CurveX, CurveY) and (1, 1). For a middle
    // point of (0.5, 0.7), t = 0.5 gives 0.5 * (0.5 * -0.2 + 0.45) / 0.25 = 0.7.
    const float cx = p.CurveX, cy = p.CurveY;
    const float denominator = cx - cx * cx;
    for (uint32_t i = 0; i < kCloudCurveWidth; ++i) {
        const float t = float(i) / 63.0f;
        // Rises from 0 towards 1 for a base below 1: base 0.5 and exponent 4 end at 1 - 0.0625,
        // stored as 239. Dividing by 63 puts t = 1 at entry 63.
        const float red = 255.0f * (1.0f - std::pow(p.DensityBase, p.DensityExponent * float(i) / 63.0f));
        // A middle point at 0 or 1 leaves no quadratic through the three points: the curve is then a line.
        const float q = std::fabs(denominator) > effect_cloud::kEpsilon
                            ? t * (t * (cx - cy) + (cy - cx * cx)) / denominator
                            : t;
        const float green = 255.0f * q;
        // Infinite, NaN and negative results are stored as 0, so unusual parameters cannot reach
        // the cast.
        out[i][0] = std::isfinite(red) && red > 0.0f ? (red >= 255.0f ? 255 : uint8_t(red)) : 0;
        out[i][1] = std::isfinite(green) && green > 0.0f ? (green >= 255.0f ? 255 : uint8_t(green)) : 0;
    }
}

bool EffectCloud::CreateCurveTexture() {
    // The texture is a snapshot of the curve and density parameters, so calling this again
    // replaces it after they change.
    if (m_curveTexture != -1) vqd::gs_release_texture(m_curveTexture);
    m_curveTexture = -1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    const int32_t id = vqd::gs_create_texture_2d(kCloudCurveWidth, 1, kCloudTextureFormatR8G8, 1, nullptr, 0, 0, nullptr);
    vqd::heap_pop_category();
    if (id == -1) return false;
    vqd::gs_set_texture_filter(id, 1);
    vqd::gs_set_texture_address(id, 0, 0, 0);
    uint8_t texels[kCloudCurveWidth][2];
    BuildCurve(m_params, texels);
    if (!effect_cloud::WriteTexture(id, &texels[0][0], kCloudCurveWidth, 1, 2)) {
        vqd::gs_release_texture(id);
        return false;
    }
    // Stored only after a successful write. On failure the member stays -1 and the destructor does
    // not release the id a second time.
    m_curveTexture = id;
    return true;
}

void EffectCloud::ReleaseNoiseTexture() {
    if (m_noiseTexture != -1) vqd::gs_release_texture(m_noiseTexture);
    m_noiseTexture = -1;
}

// ---- sun

void EffectCloud::AttenuateSun(float* out, const float* direction, const float* colour) {
    // At or below the horizon the colour passes through unchanged, which also keeps the division
    // below away from zero.
    if (direction[1] <= effect_cloud::kEpsilon) {
        std::memcpy(out, colour, 4 * sizeof(float));
        return;
    }
    // The path through the air grows as the sun sinks. As blue has the smallest factor it fades
    // fastest, which makes a low sun redder.
    const float m = 17.0f / direction[1];
    const float tR = std::pow(0.98386467f, m), tG = std::pow(0.97271454f, m), tB = std::pow(0.94342083f, m);
    // Rescales the three factors to a sum of 3, so the tint shifts without darkening the light
    // overall. With the sun overhead, m is 17 and white becomes about (1.30, 1.07, 0.64).
    const float s = 3.0f / (tR + tG + tB);
    out[0] = colour[0] * s * tR;
    out[1] = colour[1] * s * tG;
    out[2] = colour[2] * s * tB;
    out[3] = colour[3];
}

void EffectCloud::SetSun(const EffectSolarCycle& cycle) {
    float direction[4];
    // Day and hour are passed as fractions of the year and the day, so hour 6 becomes 0.25.
    cycle.SunDirection(direction, cycle.day / 365.0f, cycle.hour / 24.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float colour[4];
    cycle.AttenuateLight(colour, direction, white);
    const float l = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    for (int i = 0; i < 3; ++i) {
        // Stored at unit length; a zero vector stays zero instead of being divided by its length.
        m_params.SunDirection[i] = l > 0.0f ? direction[i] / l : 0.0f;
        m_params.SunColour[i] = colour[i];
    }
}

// ---- drawing

void EffectCloud::Draw() {
    const int32_t previous = CRenderTarget::GetCurrent();
    vqd::gs_set_world_default();
    DrawSeedPass();
    DrawNoisePass();
    DrawShadePass();
    // The sphere belongs in the caller's target, so that is selected again once the intermediate
    // passes are done.
    CRenderTarget::Select(previous);
    // The full-screen passes left depth mode 3 behind, and DrawSpherePass relies on its caller for
    // this setting.
    effect_draw::SetDepthMode(1);
    DrawSpherePass();
}

void EffectCloud::DrawToCube(int32_t target, int32_t argument) {
    const int32_t previous = CRenderTarget::GetCurrent();
    // The three preparing passes do not depend on the camera, so they run once for all six faces
    // and just the sphere is repeated.
    DrawSeedPass();
    DrawNoisePass();
    DrawShadePass();
    effect_draw::SetDepthMode(3);
    DrawEffectCubeFaces(
        target, argument, [](void* self) { static_cast<EffectCloud*>(self)->DrawSpherePass(); }, this);
    CRenderTarget::Select(previous);
}

void EffectCloud::DrawSeedPass() {
    CRenderTarget::Select(kCloudSeedTarget);
    effect_cloud::FullScreenState(0);
    effect_draw::SetTexture(0, m_noiseTexture);
    effect_draw::SetShaderPair("fx_cloud_seed");
    const float t = m_time / 60.0f;
    // The first two values are a scroll offset that grows with time, the last two the scale.
    const float c[1][4] = {{t * m_params.SeedWindU + m_params.SeedOffsetU, t * m_params.SeedWindV + m_params.SeedOffsetV,
                            m_params.SeedScaleU, m_params.SeedScaleV}};
    effect_draw::SetDrawConstants(c, 1);
    effect_cloud::SeedQuad(CRenderTarget::GetCurrentWidth(), CRenderTarget::GetCurrentHeight());
}

void EffectCloud::DrawNoisePass() {
    CRenderTarget::Select(kCloudNoiseTarget);
    effect_cloud::FullScreenState(0);
    effect_cloud::BindTargetTexture(kCloudSeedTarget, 0);
    effect_draw::SetPrograms("vs_perlinnoise4", "ps_cloud_perlinnoise4");
    const float range = m_params.ThresholdHigh - m_params.ThresholdLow;
    // Scale and offset of a linear map that takes the low threshold to 0 and the high one to 1:
    // 0.25 and 0.75 give a scale of 2 and an offset of -0.5. Equal thresholds fall back to a scale
    // of 1.
    const float s = std::fabs(range) < effect_cloud::kEpsilon ? 1.0f : 1.0f / range;
    const float c[2][4] = {{s, 1, 1, 1}, {-s * m_params.ThresholdLow, 0, 0, 0}};
    effect_draw::SetEffectConstants(c, 2);
    effect_cloud::SeedQuad(CRenderTarget::GetCurrentWidth(), CRenderTarget::GetCurrentHeight());
}

void EffectCloud::DrawShadePass() {
    CRenderTarget::Select(kCloudShadeTarget);
    effect_cloud::FullScreenState(2);
    effect_cloud::BindTargetTexture(kCloudNoiseTarget, 0);
    effect_draw::SetShaderPair("fx_cloud_shade");
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    float L[3] = {m_params.SunDirection[0], m_params.SunDirection[1], m_params.SunDirection[2]};
    auto normalise = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f)
            for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    normalise(L);
    // Lifts a sun that is low or below the horizon, which keeps the division by L[1] finite and
    // the shadow shift bounded. A zero direction ends up pointing straight up.
    if (L[1] < 0.05f) {
        L[1] = 0.05f;
        normalise(L);
    }
    // The distance along the sun's ray that climbs ShadeHeight.
    const float g = m_params.ShadeHeight / L[1];
    const float su = m_params.ScaleU, sv = m_params.ScaleV;
    const float ru = W > 0.0f ? su / W : 0.0f, rv = H > 0.0f ? sv / H : 0.0f;
    // The square root is the diagonal of one target texel in world units, as ScaleU and ScaleV are
    // the world lengths of one repeat.
    const float A = g * std::sqrt(rv * rv + ru * ru) * m_params.ShadeStep;
    // The horizontal part of that ray in texture units: ShadeHeight 100 and a sun of (0.6, 0.8, 0)
    // give g = 125 and a shift of 75, which is 0.25 at ScaleU 300.
    const float c[1][4] = {{su != 0.0f ? g * L[0] / su : 0.0f, sv != 0.0f ? g * L[2] / sv : 0.0f, A, 2.0f * A}};
    effect_draw::SetDrawConstants(c, 1);
    auto* v = static_cast<effect_cloud::Vertex24*>(vqd::gs_begin_quads(4, sizeof(effect_cloud::Vertex24)));
    if (v == nullptr) return;
    // The corners run the opposite way round from SeedQuad, and this pass sets another cull mode,
    // so the two should be changed together.
    v[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
    v[1] = {W, 0, 0, 0xFFFFFFFFu, 1, 0};
    v[2] = {W, H, 0, 0xFFFFFFFFu, 1, 1};
    v[3] = {0, H, 0, 0xFFFFFFFFu, 0, 1};
    vqd::gs_end_quads();
}

void EffectCloud::DrawSpherePass() {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const EffectCloudParams& p = m_params;
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(8);
    effect_cloud::BindTargetTexture(kCloudShadeTarget, 0);
    effect_draw::SetTexture(1, m_curveTexture);
    effect_draw::SetShaderPair(p.HaloParam == 0.0f ? "fx_cloud_sphere" : "fx_cloud_sphere_h");

    // A copy, because the view matrix is replaced for the grid below and restored from here.
    const vqd::matrix4 view = ctx->transform.view;
    float inverse[4][4];
    effect_cloud::Invert(inverse, view.m);
    // With row vectors, the last row of the inverse view is the camera's position in the world.
    const float eye[3] = {inverse[3][0], inverse[3][1], inverse[3][2]};
    float vs[6][4] = {};
    // The planet's centre stays directly below the camera, so moving sideways does not bring the
    // sphere's edge closer. The factor 0.001 then turns world units into the thousands that
    // PlanetRadius is given in.
    const float centre[3] = {eye[0], -1000.0f * p.PlanetRadius, eye[2]};
    for (int i = 0; i < 3; ++i)
        vs[0][i] = 0.001f * (centre[0] * view.m[0][i] + centre[1] * view.m[1][i] + centre[2] * view.m[2][i] +
                             view.m[3][i]);
    const float r = p.PlanetRadius + p.Height * 0.001f;
    // The constant term of the ray and sphere equation for a ray from the eye. It is negative
    // while the camera is inside the sphere, that is, below the layer.
    vs[0][3] = vs[0][0] * vs[0][0] + vs[0][1] * vs[0][1] + vs[0][2] * vs[0][2] - r * r;

    const float t = m_time / 60.0f;
    const float o[2] = {t * p.WindU + p.OffsetU + m_patternOffset[0], t * p.WindV + p.OffsetV + m_patternOffset[2]};
    const float o2[2] = {t * p.Layer2WindU + p.Layer2OffsetU + m_patternOffset[0],
                         t * p.Layer2WindV + p.Layer2OffsetV + m_patternOffset[2]};
    const float su = p.ScaleU != 0.0f ? 1.0f / p.ScaleU : 0.0f, sv = p.ScaleV != 0.0f ? 1.0f / p.ScaleV : 0.0f;
    // World x and z of a view-space point are columns 0 and 2 of the inverse view.
    for (int i = 0; i < 4; ++i) {
        // Each row is built so that its dot product with a view-space point and a 1 gives one
        // texture coordinate directly.
        vs[1][i] = inverse[i][0] * su;
        vs[2][i] = inverse[i][2] * sv;
        const float cs = std::cos(effect_cloud::kLayer2Turn), sn = std::sin(effect_cloud::kLayer2Turn);
        const float xr = cs * inverse[i][0] + sn * inverse[i][2];
        const float zr = -sn * inverse[i][0] + cs * inverse[i][2];
        vs[3][i] = xr * p.Layer2RepeatU * su;
        vs[4][i] = zr * p.Layer2RepeatV * sv;
        vs[5][i] = inverse[i][1];  // the plane y = 0 of the world, in view space
    }
    // The fourth component is multiplied by that 1, so adding to it shifts the pattern without
    // scaling it.
    vs[1][3] += o[0];
    vs[2][3] += o[1];
    vs[3][3] += o2[0];
    vs[4][3] += o2[1];
    effect_draw::SetDrawConstants(vs, 6);
    // The third value stretches what lies above Coverage back to the full range: 0.5 gives 2. At a
    // Coverage of 1 nothing is left to stretch, and 0 replaces the division.
    const float ps[3][4] = {{p.HaloParam, p.Coverage, p.Coverage != 1.0f ? 1.0f / (1.0f - p.Coverage) : 0.0f, 0.0f},
                            {p.SunIntensity * p.SunColour[0], p.SunIntensity * p.SunColour[1],
                             p.SunIntensity * p.SunColour[2], p.SunAlpha},
                            {p.AmbientColour[0], p.AmbientColour[1], p.AmbientColour[2], 0.0f}};
    effect_draw::SetEffectConstants(ps, 3);

    const vqd::matrix4 proj = ctx->transform.projection;
    const float p00 = proj.m[0][0] != 0.0f ? proj.m[0][0] : 1.0f;
    const float p11 = proj.m[1][1] != 0.0f ? proj.m[1][1] : 1.0f;
    // Dividing by the projection's own scales cancels them later, so the grid covers the same part
    // of the screen at any field of view.
    const float rays[16] = {-128.0f / p00, 0, 0, 0, 0, -128.0f / p11, 0, 0, 0, 0, 1, 0, 0, 0, -128.0f, 1};
    vqd::gs_set_view_matrix(rays);
    if (m_grid != nullptr && m_grid->vertices != nullptr)
        vqd::gs_draw_indexed_vb_triangle_strip(m_grid->vertices, m_grid->indices, 0, 0, 0);
    // The next layer and later drawing read the view from the context, so the camera's matrix has
    // to be back in place.
    vqd::gs_set_view_matrix(&view.m[0][0]);
}
