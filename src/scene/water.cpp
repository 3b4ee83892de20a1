// The water state and the ripple bookkeeping.
#include "src/scene/water.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_waterface.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "src/shader_set/shader_set.h"
#include "src/wanderer/random15.h"

namespace {
namespace water_state {

// Lives on the heap only while at least one of the two requesters holds it, so the null test of
// State::reflection is the on/off switch for the setters and binders below.
struct Reflection {
    float matrix[16];
    // Tells whether cameraData is to be used; clearing it leaves the old 16 words in place.
    uint32_t cameraSet;
    uint32_t cameraData[16];
};

// Owns all four kinds of water data behind raw pointers: ripples, reflection and surface are each
// created on demand, and null means the feature is off. Assigning a fresh State frees nothing, so
// the pointers must be deleted first, as Reset does.
struct State {
    CRippleManager* ripples = nullptr;
    Reflection* reflection = nullptr;
    float level = 0.0f;
    uint32_t scrollOn = 0;
    float scroll[4] = {};
    // Flags, not counts: a requester that enables twice is released by one disable.
    uint32_t requesters[2] = {};
    float areaSize = 0.0f;
    uint32_t* surface = nullptr;
};
State g_water;

vqd::render_context* Context() { return vqd::gs_current_render_context(); }

// The vertex and pixel stages of a shader-set effect.
void SetEffect(uint32_t slot) {
    vqd::render_context* c = Context();
    if (c == nullptr) return;
    // The packed value holds the vertex stage in bits 0-15 and the pixel stage in bits 16-31;
    // 0x00050003 gives vertex 3 and pixel 5. Without a shader set both become 0.
    const uint64_t effect = g_pShaderSet != nullptr ? g_pShaderSet->Effect(slot) : 0;
    c->vs_index = static_cast<uint16_t>(effect & 0xFFFF);
    c->ps_index = static_cast<uint16_t>((effect >> 16) & 0xFFFF);
    c->vertex_format = nullptr;
    // The fields are written directly, so their dirty bits must be raised here for the change to
    // be noticed.
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

// The index wraps, so callers may pass m_current + 1 or + 2 unreduced. A missing texture gives -1.
int32_t TextureId(const CRippleManager* m, uint32_t i) {
    const CRenderTexture* t = m->m_textures[i % 3];
    return t != nullptr ? t->m_colourId : -1;
}

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
struct UvVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(ColourVertex) == 16 && sizeof(UvVertex) == 20);

// One ripple's disc: a 16-vertex fan in clip space.
void DrawDisc(float cx, float cy, float r, uint32_t colour) {
    auto* v = static_cast<ColourVertex*>(vqd::gs_begin_triangle_fan(16, sizeof(ColourVertex)));
    if (v == nullptr) return;
    // Sixteen steps of 4096 make the full turn of 65536, so k = 4 is a quarter turn and lands at
    // (cx, cy + r).
    for (int32_t k = 0; k < 16; ++k)
        v[k] = {cx + r * vqd::angle16_cos(k * 4096), cy + r * vqd::angle16_sin(k * 4096), 0.5f, colour};
    vqd::gs_end_triangle_fan();
}

// The band between the squares of half-size 1 and 0.9 that keeps the edge of the field flat.
void DrawBorderBand() {
    constexpr uint32_t kOuter = 0x000000FF, kInner = 0x0000FFFF;
    constexpr float o = 1.0f, i = 0.9f;
    // Each side lists its two outer corners first and then its two inner ones; the colour choice
    // by k < 2 below depends on that order.
    const float sides[4][4][2] = {
        {{-o, -o}, {o, -o}, {i, -i}, {-i, -i}},
        {{o, -o}, {o, o}, {i, i}, {i, -i}},
        {{o, o}, {-o, o}, {-i, i}, {i, i}},
        {{-o, o}, {-o, -o}, {-i, -i}, {-i, i}},
    };
    auto* v = static_cast<ColourVertex*>(vqd::gs_begin_quads(16, sizeof(ColourVertex)));
    if (v == nullptr) return;
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) v[s * 4 + k] = {sides[s][k][0], sides[s][k][1], 0.5f, k < 2 ? kOuter : kInner};
    vqd::gs_end_quads();
}

// Reflects row vectors: p' = p - 2(n . p + d)n, with the translation in the last four floats. The
// normal must have unit length. For the plane y = 3, n = (0, 1, 0) and d = -3, so a point at y = 5
// goes to -5 + 6 = 1.
void MirrorMatrix(float nx, float ny, float nz, float d, float* m) {
    const float r[16] = {1 - 2 * nx * nx, -2 * nx * ny,    -2 * nx * nz,    0,
                         -2 * nx * ny,    1 - 2 * ny * ny, -2 * ny * nz,    0,
                         -2 * nx * nz,    -2 * ny * nz,    1 - 2 * nz * nz, 0,
                         -2 * nx * d,     -2 * ny * d,     -2 * nz * d,     1};
    std::memcpy(m, r, sizeof r);
}

// Adds a ripple at the tail with age 0 and returns 1, or returns 0 when there is no manager. The
// position is copied, and the list owns the record until Step, ClearRipples or the destructor
// deletes it.
int32_t Append(const float* p, float radius, float strength, int32_t oneShot) {
    CRippleManager* m = g_water.ripples;
    if (m == nullptr) return 0;
    auto* r = new RippleRecord{{p[0], p[1], p[2], 0.0f}, radius, strength, 0, oneShot, nullptr};
    if (m->m_last != nullptr)
        m->m_last->next = r;
    else
        m->m_first = r;
    m->m_last = r;
    return 1;
}

}  // namespace water_state
}  // namespace

// Requesters are 0 and 1; other values are ignored. A second request keeps the existing matrix and
// camera. A new reflection mirrors in y = 0 and takes its plane from the next SetReflectionPlane
// or SetWaterLevel call.
void WaterState::EnableReflection(int32_t requester) {
    using namespace water_state;
    if (requester < 0 || requester > 1) return;
    if (g_water.reflection == nullptr) {
        g_water.reflection = new Reflection{};
        MirrorMatrix(0, 1, 0, 0, g_water.reflection->matrix);
    }
    g_water.requesters[requester] = 1;
}

void WaterState::DisableReflection(int32_t requester) {
    using namespace water_state;
    if (requester < 0 || requester > 1) return;
    g_water.requesters[requester] = 0;
    // With two requesters, xor 1 names the other one (0 to 1, 1 to 0). The reflection is freed
    // only when neither flag is left, so one user cannot take it from the other.
    if (g_water.requesters[requester ^ 1] == 0) {
        delete g_water.reflection;
        g_water.reflection = nullptr;
    }
}

bool WaterState::HasReflection() { return water_state::g_water.reflection != nullptr; }

// Has no effect while there is no reflection; the plane is not remembered for a later one.
void WaterState::SetReflectionPlane(float nx, float ny, float nz, float d) {
    if (water_state::g_water.reflection != nullptr) water_state::MirrorMatrix(nx, ny, nz, d, water_state::g_water.reflection->matrix);
}

// Returns 0 and leaves out16 alone when there is no reflection. A null out16 just asks whether
// there is one.
int32_t WaterState::GetReflectionMatrix(float* out16) {
    if (water_state::g_water.reflection == nullptr) return 0;
    if (out16 != nullptr) std::memcpy(out16, water_state::g_water.reflection->matrix, 64);
    return 1;
}

// The level is kept even without a reflection, because the ripple tests compare heights with it.
void WaterState::SetWaterLevel(float y) {
    water_state::g_water.level = y;
    // The plane y = level: (0, 1, 0, -level).
    SetReflectionPlane(0, 1, 0, -y);
}

float WaterState::GetWaterLevel() { return water_state::g_water.level; }

void WaterState::SetWaveScroll(float x, float z) {
    using namespace water_state;
    if (x != 0.0f || z != 0.0f) {
        // Stores a sixtieth of each component, so x = 30 becomes 0.5 per Step; Step divides it by
        // the area size to get a texture offset.
        const float s[4] = {x / 60.0f, 0.0f, z / 60.0f, 0.0f};
        std::memcpy(g_water.scroll, s, sizeof s);
        g_water.scrollOn = 1;
    } else {
        std::memset(g_water.scroll, 0, sizeof g_water.scroll);
        g_water.scrollOn = 0;
    }
}

// Points into the shared state, so the values seen through it change with the next SetWaveScroll
// or Reset.
const float* WaterState::GetWaveScroll() { return water_state::g_water.scroll; }
int32_t WaterState::IsWaveScrollOn() { return static_cast<int32_t>(water_state::g_water.scrollOn); }
void WaterState::SetRippleAreaSize(float size) { water_state::g_water.areaSize = size; }
float WaterState::GetRippleAreaSize() { return water_state::g_water.areaSize; }

// Null withdraws the camera but keeps the reflection. The call is lost when no reflection exists,
// so the reflection must be enabled first.
void WaterState::SetReflectionCamera(const uint32_t* block) {
    using namespace water_state;
    Reflection* r = g_water.reflection;
    if (r == nullptr) return;
    r->cameraSet = block != nullptr ? 1 : 0;
    if (block != nullptr) std::memcpy(r->cameraData, block, sizeof r->cameraData);
}

int32_t WaterState::GetReflectionCamera(uint32_t* out) {
    using namespace water_state;
    const Reflection* r = g_water.reflection;
    if (r == nullptr) return 0;
    // The words are copied even when no camera is set, so the caller must go by the return value
    // and not by what out holds.
    if (out != nullptr) std::memcpy(out, r->cameraData, sizeof r->cameraData);
    return int32_t(r->cameraSet);
}

void WaterState::BindReflectionTexture() {
    using namespace water_state;
    if (g_water.reflection == nullptr) return;
    CRenderTarget::SetTextureFilter(9, 1);
    SceneBindPixelTexture(10, CRenderTarget::GetTextureId(9));
    // An area size of 100 gives the pair (1, 2) in pixel register 209.
    const float scale[4] = {g_water.areaSize * 0.01f, g_water.areaSize * 0.02f, 0.0f, 0.0f};
    if (vqd::render_context* c = Context()) vqd::gs_write_ps_registers(c, 209, scale, 1);
}

void WaterState::CreateSurfaceObject() {
    using namespace water_state;
    if (g_water.surface != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The integer's value is not read here; having the allocation at all is what HasSurfaceObject
    // and BindRefractionTexture test.
    g_water.surface = new uint32_t{0};
    vqd::heap_pop_category();
}

void WaterState::DeleteSurfaceObject() {
    using namespace water_state;
    delete g_water.surface;
    g_water.surface = nullptr;
}

bool WaterState::HasSurfaceObject() { return water_state::g_water.surface != nullptr; }

void WaterState::BindRefractionTexture() {
    using namespace water_state;
    if (g_water.surface == nullptr) return;
    // The current target is copied first so that the shader samples a snapshot, not the surface it
    // is drawing to.
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), 11, 1, 0);
    CRenderTarget::SetTextureFilter(11, 1);
    SceneBindPixelTexture(9, CRenderTarget::GetTextureId(11));
}

// Destroy and DeleteSurfaceObject null their own pointers; the reflection pointer is left dangling
// by its delete until the assignment of a fresh State, which also clears the level, scroll, area
// size and requester flags.
void WaterState::Reset() {
    using namespace water_state;
    CRippleManager::Destroy();
    DeleteSurfaceObject();
    delete g_water.reflection;
    g_water = State{};
}

CRippleManager::~CRippleManager() {
    while (RippleRecord* r = m_first) {
        m_first = r->next;
        delete r;
    }
    for (CRenderTexture*& t : m_textures) {
        delete t;
        t = nullptr;
    }
}

// May be called again on a live manager: it makes only the textures that are missing, but it
// clears all existing fields and drops every ripple each time.
void CRippleManager::Create() {
    using namespace water_state;
    // The category push must be matched by the pop after the loop, so no early return may be put
    // between them.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    const bool made = g_water.ripples == nullptr;
    if (made) g_water.ripples = new CRippleManager();
    CRippleManager* m = g_water.ripples;
    for (uint32_t i = 0; i < 3; ++i) {
        if (m->m_textures[i] != nullptr) continue;
        char name[40];
        std::snprintf(name, sizeof name, "CRippleManager::m_pTex_%u", i);
        m->m_textures[i] = new CRenderTexture(float(kRippleTextureSize), float(kRippleTextureSize), kRenderTargetFormat, 0, 1, name);
    }
    vqd::heap_pop_category();
    // Each field starts flat; a texture that could not be made is left out. The bound target comes back.
    vqd::render_context* c = Context();
    if (c != nullptr && c->cursor != nullptr) {
        // The key packs the colour id in the high 32 bits and the second bind argument in the low
        // 32: 0x0000000500000007 is restored as (5, 7). All ones means there is no target to bind
        // again.
        const uint64_t bound = c->bound_target_key;
        bool rebind = false;
        for (const CRenderTexture* t : m->m_textures) {
            if (t == nullptr || t->m_colourId < 0) continue;
            vqd::gs_bind_render_target(t->m_colourId, 0);
            vqd::gs_clear(1, kRippleClearColour);
            rebind = true;
        }
        if (rebind && bound != ~uint64_t{0}) vqd::gs_bind_render_target(int32_t(bound >> 32), int32_t(uint32_t(bound)));
    }
    ClearRipples();
    CreateWaterfaceEffect();
}

void CRippleManager::Destroy() {
    using namespace water_state;
    if (g_water.ripples == nullptr) return;
    // The effect is told while the manager still exists and Get still returns it; the delete must
    // come after.
    if (EffectWaterface* water = GetWaterfaceEffect()) water->OnRippleManagerDestroyed();
    delete g_water.ripples;
    g_water.ripples = nullptr;
}

CRippleManager* CRippleManager::Get() { return water_state::g_water.ripples; }

// A cut-scene's ripple camera is the reflection's camera: its requests are the reflection's requesters,
// and its view record is the reflection camera that scene camera 1 takes its view from.
void CRippleManager::Request(int32_t flag) {
    if (water_state::g_water.ripples == nullptr) Create();
    WaterState::EnableReflection(flag == 1 ? 1 : 0);
}

// Copies 64 bytes, so the caller's record need not outlive the call. It takes effect only once
// Request has made the reflection.
void CRippleManager::SetSecondaryView(const void* record64) {
    if (record64 == nullptr) {
        WaterState::SetReflectionCamera(nullptr);
        return;
    }
    uint32_t block[16];
    std::memcpy(block, record64, sizeof block);
    WaterState::SetReflectionCamera(block);
}

void CRippleManager::ReleaseSecondaryView(int32_t flag) { WaterState::DisableReflection(flag == 1 ? 1 : 0); }

int32_t CRippleManager::AddRipple(const float* p, float radius, float strength, int32_t oneShot) {
    // A point exactly at the level is accepted; one above it is refused with 0.
    if (p[1] > water_state::g_water.level) return 0;
    return water_state::Append(p, radius, strength, oneShot);
}

// Adds a ripple where the segment from one point to the other passes the water level, in either
// direction.
int32_t CRippleManager::AddRippleCrossing(const float* from, const float* to, float radius, float strength,
                                          int32_t oneShot) {
    const float level = water_state::g_water.level;
    const float a = from[1] - level, b = to[1] - level;
    // Both ends on one side means no crossing. A point exactly on the level counts as below, so a
    // path from above that ends on the surface does make a ripple.
    if ((a > 0.0f) == (b > 0.0f)) return 0;
    float p[3] = {from[0], from[1], from[2]};
    // An almost level segment keeps the start's x and z, which avoids dividing by a tiny
    // difference. Otherwise, with level 2 and heights 5 to 1, a = 3 and b = -1, so t = 0.75.
    if (std::fabs(from[1] - to[1]) >= 0.001f) {
        const float t = a / (a - b);
        for (int k = 0; k < 3; ++k) p[k] = from[k] + (to[k] - from[k]) * t;
    }
    p[1] = level;
    return water_state::Append(p, radius, strength, oneShot);
}

// The ripple gets the radius of the circle in which the water plane cuts the sphere. For radius 5
// and a centre 3 above the level, q = 0.6 and the ripple's radius is 5 x 0.8 = 4.
int32_t CRippleManager::AddRippleSphere(const float* centre, float radius, float strength, int32_t oneShot) {
    const float c = centre[1] - water_state::g_water.level;
    // The negated comparison also refuses a NaN height, and the radius test guards the division
    // below.
    if (!(std::fabs(c) <= radius) || radius <= 0.0f) return 0;
    const float q = c / radius;
    const float p[3] = {centre[0], water_state::g_water.level, centre[2]};
    return water_state::Append(p, radius * std::sqrt(1.0f - q * q), strength, oneShot);
}

// Advances the ripple simulation by one step: it computes the current field from the two before
// it, adds the discs that are due, flattens the border and moves on to the next of the three
// textures. Ripple ages advance even when nothing can be drawn.
void CRippleManager::Step() {
    using namespace water_state;
    CRippleManager* m = Get();
    if (m == nullptr) return;
    const uint32_t cur = m->m_current;
    const float size = g_water.areaSize;
    // Without an area there is nowhere to draw: the ripples still age and leave.
    const bool draw = size > 0.0f && m->m_textures[cur] != nullptr && m->m_textures[cur]->m_colourId >= 0;
    const int32_t remembered = CRenderTarget::GetCurrent();
    const float* c = m->m_centres[cur];
    if (draw) {
        SetEffect(kRippleEffect);
        SceneSetCullIndex(2);
        vqd::gs_set_depth_mode(3);
        vqd::gs_set_blend_mode(0);
        CRenderTarget::Select(13);
        CRenderTarget::Select(11);
        SceneSetTextureAddressU(TextureId(m, cur), 1);
        vqd::gs_bind_render_target(TextureId(m, cur), 0);
        // In the ring of three, cur + 2 is the field of the previous step and cur + 1 the one
        // before that. With cur = 0 these are textures 2 and 1.
        SceneBindPixelTexture(0, TextureId(m, cur + 2));
        SceneBindPixelTexture(1, TextureId(m, cur + 1));
        // The two earlier fields were written at other centres: their offsets, and the wave scroll.
        const float* p = m->m_centres[(cur + 2) % 3];
        const float* q = m->m_centres[(cur + 1) % 3];
        const float* w = g_water.scroll;
        // Offsets are fractions of the area: with size 100, an earlier centre at x = 10 and the
        // current one at 12 give -0.02. The field two steps old has scrolled for twice as long,
        // hence the factor 2.
        const float offsets[4] = {(p[0] - c[0]) / size + w[0] / size, (p[2] - c[2]) / size + w[2] / size,
                                  (q[0] - c[0]) / size + 2.0f * w[0] / size, (q[2] - c[2]) / size + 2.0f * w[2] / size};
        if (vqd::render_context* ctx = Context()) vqd::gs_write_vs_registers(ctx, 224, offsets, 1);
        if (auto* v = static_cast<UvVertex*>(vqd::gs_begin_quads(4, sizeof(UvVertex)))) {
            v[0] = {-1, -1, 0.5f, 0, 1};
            v[1] = {1, -1, 0.5f, 1, 1};
            v[2] = {1, 1, 0.5f, 1, 0};
            v[3] = {-1, 1, 0.5f, 0, 0};
            vqd::gs_end_quads();
        }
        SetEffect(kRippleDiscEffect);
        vqd::gs_set_blend_mode(1);
    }
    const float half = size * 0.5f;
    RippleRecord* previous = nullptr;
    for (RippleRecord* r = m->m_first; r != nullptr;) {
        // The link is read first because the record may be deleted before the loop moves on.
        RippleRecord* next = r->next;
        bool leaves = false;
        // A lasting ripple takes four steps: drawn at age 0, silent at 1 and 2, then drawn again
        // at 3 with 0.9 of its radius and removed. A one-shot ripple is drawn at age 0 and removed
        // in the same step.
        if (r->age == 1 || r->age == 2) {
            ++r->age;
        } else {
            leaves = r->age == 3 || r->oneShot != 0;
            if (draw) {
                // Half the area maps to 1 in clip space, and x is negated while z is not. With
                // size 100 and the centre at 10, a ripple at x = 20, z = 20 lands at (-0.2, 0.2).
                // The division is reached only when size is above 0.
                const float cx = (c[0] - r->position[0]) / half, cy = (r->position[2] - c[2]) / half;
                const float radius = r->radius / half;
                DrawDisc(cx, cy, r->age == 3 ? 0.9f * radius : radius, RippleDiscColour(r->age, r->strength));
            }
            if (r->age == 0) r->age = 1;
        }
        if (leaves) {
            if (previous != nullptr)
                previous->next = next;
            else
                m->m_first = next;
            // Append links through m_last, so it must move back when the tail goes; removing the
            // only record leaves both ends null.
            if (m->m_last == r) m->m_last = previous;
            delete r;
        } else {
            previous = r;
        }
        r = next;
    }
    if (draw) {
        // Drawn after the discs so that ripples reaching the edge are covered by the band too.
        vqd::gs_set_blend_mode(3);
        DrawBorderBand();
        CRenderTarget::Select(remembered);
    }
    // From here m_current names the oldest field, which the next Step overwrites; MoveArea sets
    // that field's centre beforehand.
    m->m_current = (cur + 1) % 3;
}

// Strength 0 gives the neutral 128 at every age. A strength of 0.5 gives 64 on the first drawing
// and 128 + 63 = 191 at age 3, so the second disc pushes the opposite way.
uint32_t RippleDiscColour(int32_t age, float strength) {
    // Blue carries the height: a strength outside -1 .. 1 is held to what a byte can say.
    if (age == 3) {
        const float lift = std::fmin(std::fmax(127.0f * strength, -128.0f), 127.0f);
        return 0xFF00FF00u | uint8_t(128 + int32_t(lift));
    }
    // Without the limit, strength -1 would give 256, which leaves blue at 0 and spills into the
    // green bits.
    const float depth = std::fmin(std::fmax((1.0f - strength) * 128.0f, 0.0f), 255.0f);
    return 0xFF00FF00u | uint32_t(depth);
}

// Places the ripple area ahead of the eye along its view line, at a distance where half the area
// size matches the sine of the angle. With size 100, sine 0.5 and no forward offset, the centre
// lies 100 units ahead.
void CRippleManager::MoveArea(const float* eye, const float* target, int32_t angle) {
    using namespace water_state;
    CRippleManager* m = Get();
    if (m == nullptr) return;
    float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float sine = vqd::angle16_sin(angle);
    // A camera with no direction or no field of view leaves the area where it was.
    if (!(length > 0.0f) || sine == 0.0f) return;
    const float distance = g_water.areaSize * 0.5f / sine + m->m_forwardOffset;
    // Only the current centre moves; the other two must stay where their fields were drawn, since
    // Step derives its offsets from them.
    float* centre = m->m_centres[m->m_current];
    for (int a = 0; a < 3; ++a) centre[a] = eye[a] + d[a] / length * distance;
    // Adds a small random shift; a draw of 32767 gives about 0.03, because 32767 x 32769 is just
    // under 1073741824.
    centre[0] += float(Random15()) * 0.03f * 32769.0f / 1073741824.0f;
    centre[2] += float(Random15()) * 0.03f * 32769.0f / 1073741824.0f;
}

void CRippleManager::SetForwardOffset(float offset) {
    if (CRippleManager* m = Get()) m->m_forwardOffset = offset;
}

// Gives the vertex shader the area's centre and the inverse of its size, with 0 for a zero size.
// Register 224 is also used by Step for its offsets, so this must be called again after a Step.
void CRippleManager::BindHeightTexture() {
    using namespace water_state;
    CRippleManager* m = Get();
    if (m == nullptr) return;
    const float* c = m->m_centres[m->m_current];
    const float reg[4] = {c[0], c[2], g_water.areaSize != 0.0f ? 1.0f / g_water.areaSize : 0.0f, 0.0f};
    if (vqd::render_context* ctx = Context()) vqd::gs_write_vs_registers(ctx, 224, reg, 1);
    const int32_t texture = TextureId(m, m->m_current);
    SceneSetTextureAddressU(texture, 2);
    vqd::gs_set_sampler_border_color(8, 0xFF000000);
    SceneBindPixelTexture(8, texture);
}

int32_t CRippleManager::GetHeightTexture() {
    const CRippleManager* m = Get();
    return m != nullptr ? water_state::TextureId(m, m->m_current) : -1;
}

// Writes (1/w0, 1/h0, 1/w1, 1/h1) for the material's first two textures; a 256 x 128 texture gives
// 0.00390625 and 0.0078125. The register is written even when nothing is found, so no values from
// an earlier material remain.
void SetTextureSizeConstants(const vqd::cgs_model* model, const vqd::cgs_model_part* material, float* written) {
    float c[4] = {};
    for (uint32_t t = 0; t < 2 && model != nullptr && material != nullptr; ++t) {
        const uint16_t index = material->textures[t];
        // Past 32,766 the slot holds no texture; no texture (or no size) gives 0, not an infinity.
        if (index > 32766 || model->texture_handles == nullptr || index >= model->texture_count) continue;
        // Handles are stored as id + 1, so a handle of 0 becomes -1 and counts as no texture.
        const int32_t id = int32_t(model->texture_handles[index]) - 1;
        const uint32_t w = id >= 0 ? vqd::gs_get_texture_width(id) : 0, h = id >= 0 ? vqd::gs_get_texture_height(id) : 0;
        c[t * 2] = w != 0 ? 1.0f / float(w) : 0.0f;
        c[t * 2 + 1] = h != 0 ? 1.0f / float(h) : 0.0f;
    }
    if (written != nullptr) std::memcpy(written, c, sizeof c);
    if (vqd::render_context* ctx = water_state::Context()) vqd::gs_write_ps_registers(ctx, 208, c, 1);
}

void CRippleManager::ClearRipples() {
    CRippleManager* m = Get();
    if (m == nullptr) return;
    while (RippleRecord* r = m->m_first) {
        m->m_first = r->next;
        delete r;
    }
    // Without this the next Append would link through a deleted record. The height textures keep
    // their contents.
    m->m_last = nullptr;
}

uint32_t CRippleManager::RippleCount() {
    uint32_t n = 0;
    for (const RippleRecord* r = FirstRipple(); r != nullptr; r = r->next) ++n;
    return n;
}

// The record stays owned by the manager; the pointer is good only until Step, ClearRipples or
// Destroy deletes it.
const RippleRecord* CRippleManager::FirstRipple() { return Get() != nullptr ? Get()->m_first : nullptr; }
