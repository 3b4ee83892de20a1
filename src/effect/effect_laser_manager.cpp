/*
 * Turns each laser shot into one beam and one spark and draws the live ones through an off-screen
 * target. Fire creates the two elements, and each links itself into the single manager, which is
 * made on demand. IsActive ages both lists by the same frame step and deletes elements whose
 * Update returns false, while RunPass draws the rest into the target and lays that over the
 * screen. Ribbon and spark vertices are built on the CPU in view space, so DrawElements swaps the
 * view matrix for identity and must put it back. The manager's destructor deletes the elements
 * still linked.
 */
#include "src/effect/effect_laser_manager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/render_target/render_target.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"

namespace {
namespace effect_laser {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPhaseRate = 0.04444445f;  // 1 / 22.5 per frame
constexpr float kHalfPi = 1.5707964f;
constexpr float kSparkPull = -0.0027222224f;

// Both ends are reachable: a draw of 0 gives 0.0 and 32767 gives 1.0.
float U() { return float(Random15()) / 32767.0f; }

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// p · V for a point (w = 1).
void ToView(float* out, const float* p, const float (*v)[4]) {
    // Points are row vectors here, so the translation comes from row 3 of the matrix.
    for (int j = 0; j < 3; ++j) out[j] = p[0] * v[0][j] + p[1] * v[1][j] + p[2] * v[2][j] + v[3][j];
}

// Writes one vertex of 7 floats, the 28 bytes of kVertexBytes, and moves the caller's pointer on,
// so successive calls fill a strip in order.
void Put(float*& out, const float* p, float a, float b, float c, float d) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = a;
    out[4] = b;
    out[5] = c;
    out[6] = d;
    out += 7;
}

void Combine(float* out, const float* p, const float* g, float s) {
    for (int j = 0; j < 3; ++j) out[j] = p[j] + g[j] * s;
}

template <class T>
T* Allocate() {
    // The pop below runs whether or not the allocation succeeds, so the category stack stays
    // balanced.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* t = new (std::nothrow) T;
    vqd::heap_pop_category();
    return t;
}

template <class T>
uint32_t Count(const EffectList<T>& list, uint32_t cap) {
    // Stops at cap, so a longer list costs no extra steps; DrawStrip relies on this for its vertex
    // total.
    uint32_t n = 0;
    for (T* e = list.next_owner(); e != nullptr && n < cap; e = e->link.next_owner()) ++n;
    return n;
}

// One strip of every element's vertices (the newest first, at most cap), consecutive elements joined by
// two degenerate vertices.
template <class T, uint32_t PerElement>
void DrawStrip(const EffectList<T>& list, uint32_t cap, const float (*view)[4]) {
    const uint32_t n = Count(list, cap);
    if (n == 0) return;
    // Each element brings its own vertices plus two for a join, except that the outer ends have
    // none: 3 beams of 8 give 10 * 3 - 2 = 28. With n = 0 the unsigned sum would wrap, hence the
    // return above.
    const uint32_t total = (PerElement + 2) * n - 2;
    auto* v = static_cast<float*>(vqd::gs_begin_triangle_strip(total, EffectTovrekLaserMngr::kVertexBytes));
    if (v == nullptr) return;
    float* out = v;
    uint32_t k = 0;
    for (T* e = list.next_owner(); e != nullptr && k < n; e = e->link.next_owner(), ++k) {
        float element[PerElement * 7];
        e->BuildVertices(element, view);
        // Repeating the last vertex of one element and the first of the next gives triangles of
        // zero area, so no visible bridge appears between them. The first element gets no leading
        // copy and the last no trailing one, which matches total.
        if (k > 0) {
            std::memcpy(out, element, 7 * sizeof(float));  // first vertex repeated
            out += 7;
        }
        std::memcpy(out, element, sizeof element);
        out += PerElement * 7;
        if (k + 1 < n) {
            std::memcpy(out, element + (PerElement - 1) * 7, 7 * sizeof(float));  // last vertex repeated
            out += 7;
        }
    }
    vqd::gs_end_triangle_strip();
}

}  // namespace effect_laser
}  // namespace

// ---- beams

LaserBeam* LaserBeam::Create(const LaserShot& shot) {
    using namespace effect_laser;
    LaserBeam* b = Allocate<LaserBeam>();
    if (b == nullptr) return nullptr;
    // A random start keeps beams fired together from sharing a texture offset; Init leaves phase
    // alone.
    b->phase = U();
    if (!Register(b)) {
        delete b;
        return nullptr;
    }
    b->Init(shot);
    return b;
}

bool LaserBeam::Register(LaserBeam* beam) {
    EffectTovrekLaserMngr* m = CreateEffectManager<EffectTovrekLaserMngr>(EffectTovrekLaserMngr::kUpdateGroup);
    if (m == nullptr) return false;
    // Inserting right behind the list head puts the newest beam first, so when more than kMaxBeams
    // exist the oldest are the ones left undrawn.
    beam->link.insert_after(m->beams);
    return true;
}

void LaserBeam::Destroy(LaserBeam* beam) { delete beam; }

void LaserBeam::Init(const LaserShot& shot) {
    using namespace effect_laser;
    // Scales by 0.8 to 1.2, so a shot life of 30 gives 24 to 36 frames.
    life = (0.8f + 0.4f * U()) * shot.life;
    intensity = 1.0f;
    const float d[3] = {shot.start[0] - shot.end[0], shot.start[1] - shot.end[1], shot.start[2] - shot.end[2]};
    // Computed once because the end points stay fixed; BuildVertices uses it to space the texture
    // along the beam.
    length = Length3(d);
    width = (0.8f + 0.4f * U()) * shot.width;
    ra = U();
    rb = U();
    std::memcpy(start, shot.start, sizeof start);
    std::memcpy(end, shot.end, sizeof end);
}

bool LaserBeam::Update(float dt) {
    // Testing before subtracting keeps life above zero, so the division below has a positive
    // divisor even when dt is 0.
    if (life - dt <= 0.0f) return false;
    life -= dt;
    // The ratio of new to old life, which makes intensity and width fall linearly: from life 30
    // with dt 1, 29/30 * 28/29 leaves 28/30 after two steps.
    const float k = life / (life + dt);
    intensity *= k;
    width *= k;
    phase += dt * effect_laser::kPhaseRate;
    return true;
}

void LaserBeam::BuildVertices(float* out, const float (*view)[4]) const {
    using namespace effect_laser;
    float S[3], E[3];
    ToView(S, start, view);
    ToView(E, end, view);
    const float e[3] = {E[0] - S[0], E[1] - S[1], E[2] - S[2]};
    // The beam's direction on screen turned by 90 degrees, with no depth part, so the ribbon faces
    // the viewer. Scaled to width, it reaches that far to both sides, making the ribbon twice
    // width across. A beam seen end-on has almost no direction here and stays unscaled, which
    // collapses it instead of dividing by zero.
    float g[3] = {-e[1], e[0], 0.0f};
    const float gl = Length3(g);
    if (gl > kEpsilon) {
        for (float& c : g) c *= width / gl;
    }
    float M[3], F[3];
    // Cross-sections at 5% and 98% of the beam set off a short piece at either end from the long
    // middle.
    Combine(M, S, e, 0.05f);
    Combine(F, S, e, 0.98f);
    // The value t is 0 at full intensity and slides towards -1.2566 as the beam fades; at
    // intensity 0.5 it is about -0.628.
    const float P = phase, L = length, t = 1.2566371f * (intensity - 1.0f), h = kHalfPi;
    float p[3];
    // Vertices go in pairs, one on either side, from start to end. The first coordinate grows by a
    // third of the distance along the beam, so texture density does not depend on length: with L =
    // 30 the pairs sit at P, P + 0.5, P + 9.8 and P + 10.
    Combine(p, S, g, 1.0f), Put(out, p, P, rb, h, -h);
    Combine(p, S, g, -1.0f), Put(out, p, P, ra, -h, -h);
    Combine(p, M, g, 1.0f), Put(out, p, P + L / 60.0f, rb, h, t);
    Combine(p, M, g, -1.0f), Put(out, p, P + L / 60.0f, ra, -h, t);
    Combine(p, F, g, 1.0f), Put(out, p, P + 0.32666668f * L, rb, h, 0.0f);
    Combine(p, F, g, -1.0f), Put(out, p, P + 0.32666668f * L, ra, -h, 0.0f);
    Combine(p, E, g, 1.0f), Put(out, p, P + L / 3.0f, rb, h, h);
    Combine(p, E, g, -1.0f), Put(out, p, P + L / 3.0f, ra, -h, h);
}

// ---- sparks

LaserSpark* LaserSpark::Create(const LaserShot& shot) {
    LaserSpark* s = effect_laser::Allocate<LaserSpark>();
    if (s == nullptr) return nullptr;
    if (!Register(s)) {
        delete s;
        return nullptr;
    }
    s->Init(shot);
    return s;
}

bool LaserSpark::Register(LaserSpark* spark) {
    EffectTovrekLaserMngr* m = CreateEffectManager<EffectTovrekLaserMngr>(EffectTovrekLaserMngr::kUpdateGroup);
    if (m == nullptr) return false;
    spark->link.insert_after(m->sparks);
    return true;
}

void LaserSpark::Destroy(LaserSpark* spark) { delete spark; }

void LaserSpark::Init(const LaserShot& shot) {
    using namespace effect_laser;
    // Gives 6 to 30 frames whatever the shot's own life is.
    life = 6.0f + 24.0f * U();
    size = (4.0f + 4.0f * U()) * shot.width;
    // Both points begin at the impact, so a spark drawn before its first Update has no extent.
    std::memcpy(position, shot.end, sizeof position);
    std::memcpy(previous, shot.end, sizeof previous);
    const float d[4] = {shot.end[0] - shot.start[0], shot.end[1] - shot.start[1], shot.end[2] - shot.start[2], 0.0f};
    const float dl = Length3(d);
    if (dl > kEpsilon) {
        const float u1 = U(), u2 = U(), u3 = U(), u4 = U();
        // Dividing by the shot's length makes the speed 0.133 to 0.267 units per frame however far
        // away the start was.
        const float s = (0.13333334f + 0.13333334f * u1) / dl;
        const float l[3] = {d[0] * s, d[1] * s, d[2] * s};
        // Tilts the normal by up to 0.2 on each axis so that sparks scatter. It must be normalised
        // again before the reflection, or the bounce would change the speed.
        float n[3] = {shot.normal[0] + (u4 - 0.5f) * 0.4f, shot.normal[1] + (u3 - 0.5f) * 0.4f,
                      shot.normal[2] + (u2 - 0.5f) * 0.4f};
        const float nl = Length3(n);
        if (nl > 0.0f) {
            for (float& c : n) c /= nl;
        }
        const float dot = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
        // Mirrors the incoming direction about the normal: l = (0, -0.2, 0) with n = (0, 1, 0) has
        // dot -0.2 and leaves as (0, 0.2, 0).
        for (int j = 0; j < 3; ++j) velocity[j] = l[j] - 2.0f * dot * n[j];
        velocity[3] = 0.0f;
    } else {
        std::memcpy(velocity, d, sizeof velocity);
    }
    // Four texture offsets from 0 to 4, two per axis, so each spark shows its own random patch.
    const float a = U(), b = U(), c = U(), e = U();
    r[0] = 4.0f * e;
    r[1] = 4.0f * c;
    r[2] = 4.0f * b;
    r[3] = 4.0f * a;
}

bool LaserSpark::Update(float dt) {
    if (life - dt <= 0.0f) return false;
    // Must precede the move, because BuildVertices stretches the spark between the previous and
    // current positions.
    std::memcpy(previous, position, sizeof previous);
    life -= dt;
    if (dt == 1.0f) {
        velocity[1] += effect_laser::kSparkPull;
        for (int j = 0; j < 4; ++j) velocity[j] *= 0.92f;
        for (int j = 0; j < 4; ++j) position[j] += velocity[j];
    } else {
        // Damping to the power dt composes across steps: two half steps multiply by 0.959 each,
        // which again makes 0.92.
        const float f = std::pow(0.92f, dt);
        for (int j = 0; j < 4; ++j) velocity[j] *= f;
        for (int j = 0; j < 4; ++j) position[j] += dt * velocity[j];
    }
    // Keeps size proportional to the remaining life, as for the beam.
    size *= life / (life + dt);
    return true;
}

void LaserSpark::BuildVertices(float* out, const float (*view)[4]) const {
    using namespace effect_laser;
    float A[3], B[3];
    ToView(A, position, view);
    ToView(B, previous, view);
    // The motion on screen, scaled to size. Without visible motion it stays near zero and the
    // diamond shrinks to almost nothing.
    float c[3] = {A[0] - B[0], A[1] - B[1], 0.0f};
    const float cl = Length3(c);
    if (cl > kEpsilon) {
        for (float& x : c) x *= size / cl;
    }
    const float q[3] = {-c[1], c[0], 0.0f};
    const float C[3] = {(A[0] + B[0]) * 0.5f, (A[1] + B[1]) * 0.5f, (A[2] + B[2]) * 0.5f};
    const float h = kHalfPi;
    float p[3];
    // A diamond with tips size beyond both positions and corners size to either side of the
    // midpoint: a move of 0.2 with size 4 gives 8.2 by 8.
    Combine(p, A, c, 1.0f), Put(out, p, r[0], r[1], -h, -h);
    Combine(p, C, q, 1.0f), Put(out, p, r[2], r[1], -h, h);
    Combine(p, C, q, -1.0f), Put(out, p, r[0], r[3], h, -h);
    Combine(p, B, c, -1.0f), Put(out, p, r[2], r[3], h, h);
}

// ---- manager

EffectTovrekLaserMngr::~EffectTovrekLaserMngr() {
    while (LaserBeam* b = beams.next_owner()) LaserBeam::Destroy(b);
    while (LaserSpark* s = sparks.next_owner()) LaserSpark::Destroy(s);
    // Setup may have failed to get a map, so the pointer can still be null here.
    if (waterMap != nullptr) waterMap->Release();
    waterMap = nullptr;
    beams.unlink();
    sparks.unlink();
    drawLink.unlink();
}

bool EffectTovrekLaserMngr::Fire(const LaserShot& shot) {
    // The results are ignored on purpose of the interface: either element can fail to be made
    // without affecting the other.
    LaserBeam::Create(shot);
    LaserSpark::Create(shot);
    return true;
}

int32_t EffectTovrekLaserMngr::Setup() {
    if (waterMap == nullptr) waterMap = CreateWaterMapRenderDefault();
    // Without a map the manager does not join the draw group; a repeated call tries again only
    // while the map is missing.
    if (waterMap == nullptr) return 0;
    MoveEffectUpdaterToGroup(this, kDrawGroup, &drawLink);
    return 1;
}

int32_t EffectTovrekLaserMngr::IsActive() {
    const float dt = EffectFrameStep();
    for (LaserBeam* b = beams.next_owner(); b != nullptr;) {
        // Read before Update's verdict, since Destroy frees the element together with its link.
        LaserBeam* next = b->link.next_owner();
        if (!b->Update(dt)) LaserBeam::Destroy(b);
        b = next;
    }
    for (LaserSpark* s = sparks.next_owner(); s != nullptr;) {
        LaserSpark* next = s->link.next_owner();
        if (!s->Update(dt)) LaserSpark::Destroy(s);
        s = next;
    }
    // Beams alone decide the answer; remaining sparks do not keep it at 1.
    return beams.empty() ? 0 : 1;
}

void EffectTovrekLaserMngr::RunPass(int32_t) {
    // The earlier target is kept and selected again below, because the full-screen draw samples
    // kTarget and has to land in the caller's target.
    const int32_t previous = CRenderTarget::Select(kTarget);
    vqd::gs_clear(1, 0);
    DrawElements();
    CRenderTarget::Select(previous);
    effect_draw::SetScreenCopyPixelProgram("ps_mgstg_bullet_filter");
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kTarget));
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    vqd::gs_set_world_default();
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float W = ctx->transform.screen_size_2d.v[0], H = ctx->transform.screen_size_2d.v[1];
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    auto* v = static_cast<Vertex*>(vqd::gs_begin_triangle_strip(4, sizeof(Vertex)));
    if (v == nullptr) return;
    // The corners run (0, 0), (W, 0), (0, H), (W, H), so the strip's two triangles cover the whole
    // screen with texture coordinates 0 to 1.
    v[0] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    v[1] = {W, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    v[2] = {0.0f, H, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    v[3] = {W, H, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    vqd::gs_end_triangle_strip();
}

void EffectTovrekLaserMngr::DrawElements() {
    if (waterMap == nullptr || waterMap->Rendered() == 0) return;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    float view[4][4];
    // A copy, because the current view is replaced below while these values are still needed to
    // build vertices and to restore it.
    std::memcpy(view, ctx->transform.view.m, sizeof view);
    effect_draw::SetShaderPair("fx_mgstg_bullet");
    effect_draw::SetTexture(0, waterMap->GetMapId());
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(4);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    vqd::gs_set_world_from_stack();
    vqd::gs_set_world_default();
    // The vertices are built in view space: the strips draw under the identity view.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(identity);
    // At their caps the strips hold 87 * 10 - 2 = 868 beam vertices and 146 * 6 - 2 = 874 spark
    // vertices.
    effect_laser::DrawStrip<LaserBeam, 8>(beams, kMaxBeams, view);
    effect_laser::DrawStrip<LaserSpark, 4>(sparks, kMaxSparks, view);
    vqd::gs_set_view_matrix(&view[0][0]);
}
