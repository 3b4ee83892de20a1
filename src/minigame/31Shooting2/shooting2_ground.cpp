// The ground's heightfield, its collision patches and height query, the water level, and the draw: dirty
// cells are redrawn into the plane texture and filtered; the surface mesh is a window that follows the
// camera in 4-unit steps.
#include "src/minigame/31Shooting2/shooting2_ground.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/vb_draw.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_shared_helpers.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"

namespace MGShooting {

namespace {
constexpr int32_t kGroundSide = MGShooting2Heightfield::kSide;
// Each cell's rect covers 4 texels, so 16 cells a side fill 64 texels. BuildHeightfield writes
// those rects with the literal 4, so the two must change together.
constexpr int32_t kGroundTextureSize = 64;
constexpr uint32_t kGroundPlaneFormat = 0x8110ED57u;
constexpr uint32_t kGroundSurfaceEntry = 87;  // "fx_mgstg2_gnd_surface"
constexpr uint32_t kGroundPatchEntry = 88;    // "fx_mgstg2_gnd_patch"
constexpr uint32_t kGroundNormalEntry = 89;   // "fx_mgstg2_gnd_nrm"
constexpr int32_t kGroundShadowTarget = 15;
constexpr uint32_t kGroundShadowBorder = 0x00FFFFFFu;
// Used twice: MakeGroundTriangle pushes triangle edges outward by it, and QueryHeight keeps its
// result this far off the surface.
constexpr float kGroundEnlarge = 0.01f;
// Length of the downward segment in QueryHeight. A point higher than this above the ground gets no
// hit.
constexpr float kGroundDrop = 1024.0f;
// World size of the drawn mesh: 56 grid steps of 4 units. Draw's 112 is half of it, so both follow
// this value.
constexpr float kGroundWindow = 224.0f;
// The float epsilon, used as the cut-off below which a divisor counts as zero.
constexpr float kGroundTiny = 1.1920929e-7f;

struct GroundVec {
    float x, y, z;
};
GroundVec GSub(const GroundVec& a, const GroundVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GroundVec GAdd(const GroundVec& a, const GroundVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GroundVec GScale(const GroundVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float GDot(const GroundVec& a, const GroundVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GroundVec GCross(const GroundVec& a, const GroundVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which avoids dividing by zero, so callers may get a result
// that is not of unit length.
GroundVec GNormalise(const GroundVec& a) {
    const float l = std::sqrt(GDot(a, a));
    return l > 0.0f ? GScale(a, 1.0f / l) : a;
}
GroundVec GLoad(const float* p) { return {p[0], p[1], p[2]}; }
// w is 1 for points, 0 for directions and the offset for planes.
void GStore(float* out, const GroundVec& v, float w) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = w; }

// One bilinear sample of the wrapping table at (x, y) in table cells.
float NoiseSample(const float* table, float x, float y) {
    // The size must match the 8 by 3 noise field made in Create and the 8 and 3 factors in
    // FractalNoise, or the pattern no longer closes at the period.
    constexpr int32_t w = 8, h = 3;
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    // C++ remainders keep the sign of the dividend, so the side is added and the remainder taken
    // again: -1 % 8 is -1, then 7.
    const int32_t x0 = ((int32_t(fx) % w) + w) % w, y0 = ((int32_t(fy) % h) + h) % h;
    const int32_t x1 = (x0 + 1) % w, y1 = (y0 + 1) % h;
    const float a = table[y0 * w + x0] + (table[y0 * w + x1] - table[y0 * w + x0]) * tx;
    const float b = table[y1 * w + x0] + (table[y1 * w + x1] - table[y1 * w + x0]) * tx;
    return a + (b - a) * ty;
}

// The triangle through a, b, c enlarged by moving its edge lines outward within its plane.
MGShooting2GroundTriangle MakeGroundTriangle(const GroundVec& a, const GroundVec& b, const GroundVec& c) {
    const GroundVec p[3] = {a, b, c};
    const GroundVec n = GNormalise(GCross(GSub(b, a), GSub(c, a)));
    GroundVec out[3];  // outward unit normal of edge k (corner k to k + 1) within the plane
    for (int32_t k = 0; k < 3; ++k) {
        // The cross product may point to either side depending on the winding, so the third corner
        // decides: the normal is flipped when it points towards that corner.
        GroundVec o = GNormalise(GCross(GSub(p[(k + 1) % 3], p[k]), n));
        if (GDot(o, GSub(p[(k + 2) % 3], p[k])) > 0.0f) o = GScale(o, -1.0f);
        out[k] = o;
    }
    MGShooting2GroundTriangle t{};
    GroundVec q[3];
    for (int32_t k = 0; k < 3; ++k) {
        // Corner k lies on edges k and k - 1: moving both lines by e moves it by e (o1 + o2) / (1 + o1 . o2).
        const GroundVec& o1 = out[k];
        const GroundVec& o2 = out[(k + 2) % 3];
        const float d = 1.0f + GDot(o1, o2);
        // At a right angle the dot product is 0, so d is 1 and the corner moves 0.01 along both
        // normals. At a needle-sharp corner the normals are nearly opposite and d nears 0; the
        // corner then stays put instead of shooting far away.
        q[k] = d > kGroundTiny ? GAdd(p[k], GScale(GAdd(o1, o2), kGroundEnlarge / d)) : p[k];
    }
    for (int32_t k = 0; k < 3; ++k) {
        GStore(t.corners[k], q[k], 1.0f);
        // Edge direction and moment together describe the edge as a line in space (Plücker form).
        // HitGroundTriangle needs both, and they are taken from the moved corners so that the
        // enlargement counts in the test.
        GStore(t.edges[k], GSub(q[(k + 1) % 3], q[k]), 0.0f);
        GStore(t.moments[k], GCross(q[k], q[(k + 1) % 3]), 0.0f);
    }
    GStore(t.plane, n, -GDot(n, q[0]));
    return t;
}

// The segment from s along d against one triangle: the hit point, or false.
bool HitGroundTriangle(const MGShooting2GroundTriangle& t, const GroundVec& s, const GroundVec& d, GroundVec* hit) {
    const GroundVec n = GLoad(t.plane);
    const float ds = GDot(n, s) + t.plane[3];
    const float de = GDot(n, GAdd(s, d)) + t.plane[3];
    // Both ends strictly on one side of the plane means no crossing. An end lying exactly on the
    // plane still goes on to the edge test.
    if ((ds > 0.0f && de > 0.0f) || (ds < 0.0f && de < 0.0f)) return false;
    const GroundVec m = GCross(s, d);
    float w[3];
    // The sign of each product tells on which side the segment's line passes that edge. Mixed
    // signs mean it passes outside the triangle; a zero means it touches the edge and counts as
    // inside.
    for (int32_t k = 0; k < 3; ++k) w[k] = GDot(d, GLoad(t.moments[k])) + GDot(GLoad(t.edges[k]), m);
    const bool neg = w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f;
    const bool pos = w[0] > 0.0f || w[1] > 0.0f || w[2] > 0.0f;
    if (neg && pos) return false;
    const float sum = w[0] + w[1] + w[2];
    // The products are the weights of the hit point and are divided by their sum. It is zero when
    // the line lies in the triangle's plane, where there is no single hit.
    if (sum == 0.0f) return false;
    // The product with edge k weighs the corner opposite it.
    const GroundVec c0 = GLoad(t.corners[0]), c1 = GLoad(t.corners[1]), c2 = GLoad(t.corners[2]);
    *hit = GScale(GAdd(GAdd(GScale(c2, w[0]), GScale(c0, w[1])), GScale(c1, w[2])), 1.0f / sum);
    return true;
}

// The fields are written straight into the quad buffer, with sizeof as the stride, so their order
// and size are the vertex layout.
struct GroundQuadVertex {
    float x, y, z;
    uint32_t colour;
    float plane[4];
};
struct GroundFilterVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

void GroundPassState() {
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
}

void SetGroundEffect(uint32_t entry) {
    // Without a shader set the pair already bound stays in use.
    if (g_pShaderSet != nullptr) vqd::gs_context_set_shader_pair(uint32_t(g_pShaderSet->Effect(entry)));
}
}  // namespace

// Sums four octaves, each at half the weight and twice the frequency of the one before. Whole
// steps of u or v move every octave by whole tables, so the result repeats with period 1 in both;
// the wrapping ground relies on this.
float MGShooting2Ground::FractalNoise(const float* table, float u, float v) {
    float sum = 0.0f, weight = 1.0f, scale = 1.0f;
    for (int32_t k = 0; k < 4; ++k) {
        sum += NoiseSample(table, 8.0f * u * scale, 3.0f * v * scale) * weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // The weights 1 + 0.5 + 0.25 + 0.125 add up to 1.875, so the result is a weighted mean and
    // stays within the table's range.
    return sum / 1.875f;
}

// Fills a flat unit square, three floats a vertex, row by row along z. Draw's world matrix
// stretches it to the window's size and place. The buffer must hold 3 * kGridSide * kGridSide
// floats.
void MGShooting2Ground::BuildGridVertices(float* out) {
    for (int32_t r = 0; r < kGridSide; ++r)
        for (int32_t c = 0; c < kGridSide; ++c) {
            float* v = out + 3 * (r * kGridSide + c);
            v[0] = float(c) / 56.0f, v[1] = 0.0f, v[2] = float(r) / 56.0f;
        }
}

// Builds one triangle strip for the whole grid and returns the number of indices written: 2 *
// kGridSide for each strip row and 2 between rows. With 57 points a side that is 56 * 114 + 55 * 2
// = 6494. Create sizes the buffer by kGridIndices and Draw draws that many, so the constant must
// equal this count.
int32_t MGShooting2Ground::BuildGridIndices(uint16_t* out) {
    int32_t n = 0;
    for (int32_t r = 0; r + 1 < kGridSide; ++r) {
        if (r > 0) {
            // Two repeated indices join the rows with degenerate triangles.
            out[n++] = uint16_t((r - 1 + 1) * kGridSide + kGridSide - 1);
            out[n++] = uint16_t(r * kGridSide);
        }
        for (int32_t j = 0; j < kGridSide; ++j) {
            out[n++] = uint16_t(r * kGridSide + j);
            out[n++] = uint16_t((r + 1) * kGridSide + j);
        }
    }
    return n;
}

MGShooting2Ground::~MGShooting2Ground() {
    Destroy();
    // Only the registered ground clears the pointer, so destroying another one leaves the current
    // instance in place.
    if (s_instance == this) s_instance = nullptr;
}

// Releases whatever exists and resets each handle, so it serves a half-built ground after a failed
// Create as well as a complete one, and a second call finds nothing left to release.
void MGShooting2Ground::Destroy() {
    if (m_gridVertices != nullptr) vqd::gs_release_vertex_buffer(m_gridVertices);
    if (m_gridIndices != nullptr) vqd::gs_release_index_buffer(m_gridIndices);
    m_gridVertices = nullptr;
    m_gridIndices = nullptr;
    if (m_planeTexture != -1) vqd::gs_release_texture(m_planeTexture);
    if (m_filteredTexture != -1) vqd::gs_release_texture(m_filteredTexture);
    if (m_patternTexture != -1) vqd::gs_release_texture(m_patternTexture);
    m_planeTexture = m_filteredTexture = m_patternTexture = -1;
    // A ground made again draws its cell pattern into its new texture.
    m_patternDrawn = 0;
    m_field.reset();
}

MGShooting2Ground* MGShooting2Ground::Create() {
    // The field is allocated last, so its presence marks a ground that is already built, and a
    // repeated call changes nothing.
    if (m_field != nullptr) return this;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    bool ok = false;
    // The loop runs once; a break is the failure exit. Every path thus reaches the heap category
    // pop, which must balance the push above.
    do {
        m_planeTexture = vqd::gs_create_render_texture(kGroundTextureSize, kGroundTextureSize, nullptr,
                                                       kGroundPlaneFormat, 1, nullptr);
        m_filteredTexture = vqd::gs_create_render_texture(kGroundTextureSize, kGroundTextureSize, nullptr,
                                                          kGroundPlaneFormat, 1, nullptr);
        if (m_patternTexture == -1)
            m_patternTexture = vqd::gs_create_render_texture(128, 128, nullptr, kGroundPlaneFormat, 1, nullptr);
        if (m_planeTexture == -1 || m_filteredTexture == -1 || m_patternTexture == -1) break;
        vqd::gs_set_texture_address(m_planeTexture, 1, -1, -1);
        vqd::gs_set_texture_filter(m_planeTexture, 0);
        vqd::gs_set_texture_address(m_filteredTexture, 1, -1, -1);
        vqd::gs_set_texture_filter(m_filteredTexture, 0);
        vqd::gs_set_texture_address(m_patternTexture, 1, -1, -1);
        vqd::gs_set_texture_filter(m_patternTexture, 1);

        m_gridVertices = vqd::gs_create_vertex_buffer(kEffectVertexFormatPosition, kGridSide * kGridSide);
        m_gridIndices = vqd::gs_create_index_buffer(kGridIndices);
        if (m_gridVertices == nullptr || m_gridIndices == nullptr) break;
        if (auto* v = static_cast<float*>(vqd::gs_vb_update_begin(m_gridVertices))) {
            BuildGridVertices(v);
            vqd::gs_vb_update_end(m_gridVertices);
        }
        if (uint16_t* ix = vqd::gs_ib_update_begin(m_gridIndices)) {
            BuildGridIndices(ix);
            vqd::gs_ib_update_end(m_gridIndices);
        }
        // The index buffer now has two holders, m_gridIndices and the vertex buffer's pointer, so
        // a second reference is taken before the pointer is stored. Destroy gives back the one
        // held by m_gridIndices.
        vqd::cgs_index_buffer_addref(m_gridIndices);
        m_gridVertices->index_buffer = m_gridIndices;

        EffectNoiseField noise(8, 3);
        if (noise.values == nullptr) break;
        if (!noise.FillThresholdRamp()) noise.FillRandom();
        m_field.reset(new (std::nothrow) MGShooting2Heightfield);
        if (m_field == nullptr) break;
        // The noise table lives only until the end of this block; BuildHeightfield uses it at once
        // and keeps no pointer to it.
        BuildHeightfield(noise.values);
        ok = true;
    } while (false);
    vqd::heap_pop_category();
    if (!ok) {
        Destroy();
        return nullptr;
    }
    SetWaterTarget(0.0f);
    // The level starts on its target, cos(0) giving 1 + 1.5 = 2.5, so the water does not drift
    // when the ground first appears.
    m_waterLevel = m_waterTarget;
    return this;
}

// Works in two passes: first all points with heights and normals, then the cells and their
// patches. A cell reads the points of the next column and row, wrapped at the edge, so these must
// exist before any patch is made.
void MGShooting2Ground::BuildHeightfield(const float* noise) {
    MGShooting2Heightfield& f = *m_field;
    // A noise value of 0.5, for example, gives a height of 16 * 0.5 - 7 = 1.
    auto height = [noise](float u, float v) { return 16.0f * FractalNoise(noise, u, v) - 7.0f; };
    for (int32_t r = 0; r < kGroundSide; ++r)
        for (int32_t c = 0; c < kGroundSide; ++c) {
            MGShooting2GroundPoint& p = f.points[r * kGroundSide + c];
            const float u = float(c) / 16.0f, v = float(r) / 16.0f;
            p.height = height(u, v);
            // Central difference between half a cell ahead and half a cell behind. The noise
            // repeats with period 1, so u + 31/32 is the same place as u - 1/32.
            const float dx = height(u + 1.0f / 32.0f, v) - height(u + 31.0f / 32.0f, v);
            const float dz = height(u, v + 1.0f / 32.0f) - height(u, v + 31.0f / 32.0f);
            // The samples are 16 units apart, so the slope is dx / 16. Scaling (-dx / 16, 1, -dz /
            // 16) by 256 gives this vector; y stays positive, which the division by n.y below
            // depends on.
            GStore(p.normal, GNormalise({-16.0f * dx, 256.0f, -16.0f * dz}), 0.0f);
            // The four cells sharing the point: this one and those before it in column and row.
            const int32_t cp = (c + kGroundSide - 1) % kGroundSide, rp = (r + kGroundSide - 1) % kGroundSide;
            p.cells[0] = r * kGroundSide + c, p.cells[1] = r * kGroundSide + cp;
            p.cells[2] = rp * kGroundSide + c, p.cells[3] = rp * kGroundSide + cp;
        }
    for (int32_t r = 0; r < kGroundSide; ++r)
        for (int32_t c = 0; c < kGroundSide; ++c) {
            const int32_t i = r * kGroundSide + c;
            MGShooting2GroundCell& cell = f.cells[i];
            const int32_t cn = (c + 1) % kGroundSide, rn = (r + 1) % kGroundSide;
            cell.corners[0] = i, cell.corners[1] = rn * kGroundSide + c;
            cell.corners[2] = r * kGroundSide + cn, cell.corners[3] = rn * kGroundSide + cn;
            // The far side is not wrapped: the last column ends at texel 64, while its corner
            // points are those of column 0.
            cell.rect[0] = 4 * c, cell.rect[1] = 4 * r, cell.rect[2] = 4 * c + 4, cell.rect[3] = 4 * r + 4;

            // Corners 1 and 2 swap places here: the cell stores the next row before the next
            // column, while C and the weights below take the column first.
            const MGShooting2GroundPoint* pt[4] = {&f.points[cell.corners[0]], &f.points[cell.corners[2]],
                                                   &f.points[cell.corners[1]], &f.points[cell.corners[3]]};
            const GroundVec C[4] = {{0.0f, pt[0]->height, 0.0f},
                                    {16.0f, pt[1]->height, 0.0f},
                                    {0.0f, pt[2]->height, 16.0f},
                                    {16.0f, pt[3]->height, 16.0f}};  // C00, C10, C01, C11
            MGShooting2GroundPatch& patch = f.patches[i];
            for (int32_t si = 0; si < 3; ++si)
                for (int32_t sj = 0; sj < 3; ++sj) {
                    // s runs along x and t along z, each 0, 0.5 or 1, so samples is indexed by z
                    // and then x.
                    const float s = float(sj) / 2.0f, t = float(si) / 2.0f;
                    const GroundVec F = s + t < 1.0f ? GAdd(GAdd(GScale(C[0], 1.0f - s - t), GScale(C[1], s)),
                                                            GScale(C[2], t))
                                                     : GAdd(GAdd(GScale(C[1], 1.0f - t), GScale(C[2], 1.0f - s)),
                                                            GScale(C[3], s + t - 1.0f));
                    // Squared bilinear weights. At a corner only that corner counts, so its height
                    // is kept exactly; in the middle all four weigh 0.0625. On an edge only its
                    // two end points count, so the neighbouring cell finds the same height there
                    // and no gap opens.
                    const float w[4] = {((1 - s) * (1 - t)) * ((1 - s) * (1 - t)), (s * (1 - t)) * (s * (1 - t)),
                                        ((1 - s) * t) * ((1 - s) * t), (s * t) * (s * t)};
                    float sum = 0.0f, wsum = 0.0f;
                    for (int32_t k = 0; k < 4; ++k) {
                        const GroundVec n = GLoad(pt[k]->normal);
                        const float dist = GDot(n, F) - GDot(n, C[k]);
                        // The height of corner k's tangent plane at F.x and F.z. F.y cancels out
                        // against the one inside dist, so only the horizontal place of F matters.
                        sum += w[k] * (F.y - dist / n.y);
                        wsum += w[k];
                    }
                    GStore(patch.samples[si][sj], {F.x, sum / wsum, F.z}, 1.0f);
                }
            GroundVec lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int32_t qi = 0; qi < 2; ++qi)
                for (int32_t qj = 0; qj < 2; ++qj) {
                    const GroundVec a = GLoad(patch.samples[qi][qj + 1]), b = GLoad(patch.samples[qi][qj]);
                    const GroundVec c2 = GLoad(patch.samples[qi + 1][qj]), d = GLoad(patch.samples[qi + 1][qj + 1]);
                    // QueryHeight uses the same index, 2 * (qi * 2 + qj) plus 0 or 1, to go
                    // straight to a quarter of the cell.
                    MGShooting2GroundTriangle* tri = &patch.triangles[2 * (qi * 2 + qj)];
                    // Both triangles share the diagonal a to c2, and this corner order makes their
                    // normals point up. QueryHeight returns those normals and shifts along them,
                    // so the order matters.
                    tri[0] = MakeGroundTriangle(a, b, c2);
                    tri[1] = MakeGroundTriangle(a, c2, d);
                    for (int32_t k = 0; k < 2; ++k)
                        for (const float* q : tri[k].corners) {
                            lo = {std::fmin(lo.x, q[0]), std::fmin(lo.y, q[1]), std::fmin(lo.z, q[2])};
                            hi = {std::fmax(hi.x, q[0]), std::fmax(hi.y, q[1]), std::fmax(hi.z, q[2])};
                        }
                }
            const GroundVec half = GScale(GSub(hi, lo), 0.5f);
            // The fourth component holds the radius of the sphere around the box, half its
            // diagonal.
            GStore(patch.boxCentre, GScale(GAdd(hi, lo), 0.5f), std::sqrt(GDot(half, half)));
            GStore(patch.boxHalf, half, 0.0f);
            // Every cell starts dirty, so the first draw fills the whole plane texture.
            cell.dirty = 1;
        }
    f.dirty = 1;
}

// The target swings between 2.5 at x = 0 and -0.5 at x = 0.5, and repeats for each whole step of
// x. The level itself follows in Scroll.
void MGShooting2Ground::SetWaterTarget(float x) {
    m_waterTarget = 1.0f + 1.5f * vqd::math_cos(2.0f * 3.14159265f * x);
}

void MGShooting2Ground::SetShading(const float* values) {
    // Null keeps the present values. Otherwise the source must be as long as m_shading, since the
    // whole array is copied.
    if (values != nullptr) std::memcpy(m_shading, values, sizeof m_shading);
}

void MGShooting2Ground::Scroll(const float* velocity, float step) {
    if (velocity != nullptr)
        for (int32_t i = 0; i < 3; ++i) m_origin[i] += step * velocity[i];
    // The distance to the target shrinks to 0.98 of itself per unit of step. The power makes one
    // step of 2 equal two steps of 1 (0.9604), so the easing does not depend on how time is cut
    // up.
    const float k = step == 1.0f ? 0.98f : vqd::math_pow(0.98f, step);
    m_waterLevel = (m_waterLevel - m_waterTarget) * k + m_waterTarget;
}

// Drops a point straight down onto the ground. The point is taken relative to the origin, wrapped
// into one period, and tested against the two triangles of its quarter cell, all in the cell's own
// coordinates. It fails for points below the surface.
bool MGShooting2Ground::QueryHeight(MGShooting2GroundHit* result, const float* point) const {
    if (result == nullptr || point == nullptr) return false;
    // Set before the other exits, so a miss reads as infinitely far when results are compared.
    result->distanceSq = FLT_MAX;
    if (m_field == nullptr) return false;
    // Infinities and NaN must stop here: converting them to an integer index below would be
    // undefined.
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) return false;
    const float px = point[0] - m_origin[0], py = point[1] - m_origin[1], pz = point[2] - m_origin[2];
    auto wrap = [](float v) {
        float w = std::fmod(v, kPeriod);
        if (w < 0.0f) w += kPeriod;
        // A tiny negative value plus the period can round up to the period itself, which would be
        // one cell too far, so it becomes 0.
        return w >= kPeriod ? 0.0f : w;
    };
    const float wx = wrap(px), wz = wrap(pz);
    auto clampIndex = [](float v, int32_t top) {
        const int32_t i = int32_t(v);
        return i < 0 ? 0 : (i > top ? top : i);
    };
    const int32_t col = clampIndex(wx * 16.0f / kPeriod, kGroundSide - 1);
    const int32_t row = clampIndex(wz * 16.0f / kPeriod, kGroundSide - 1);
    const float lx = wx - kCellSize * float(col), lz = wz - kCellSize * float(row);
    // Picks the quarter of the cell. With 16-unit cells and a 256-unit period, x = -10 wraps to
    // 246: column 15, lx = 6, and 6 * 2 / 16 = 0.75 gives qj = 0.
    const int32_t qi = clampIndex(lz * 2.0f / kCellSize, 1), qj = clampIndex(lx * 2.0f / kCellSize, 1);
    const MGShooting2GroundPatch& patch = m_field->patches[row * kGroundSide + col];
    const GroundVec d{0.0f, -kGroundDrop, 0.0f};
    for (int32_t k = 0; k < 2; ++k) {
        const MGShooting2GroundTriangle& t = patch.triangles[2 * (qi * 2 + qj) + k];
        const GroundVec n = GLoad(t.plane);
        // The start is lowered along the normal and the hit raised by the same amount. The result
        // thus keeps the query's x and z and lies 0.01 off the triangle. The enlarged edges ensure
        // that a point on a seam is still covered.
        const GroundVec s = GSub(GroundVec{lx, py, lz}, GScale(n, kGroundEnlarge));
        GroundVec hit;
        if (!HitGroundTriangle(t, s, d, &hit)) continue;
        hit = GAdd(hit, GScale(n, kGroundEnlarge));
        const GroundVec off = GSub(hit, s);
        result->distanceSq = GDot(off, off);
        // px - wx is the whole number of periods removed by the wrap; adding it back puts the hit
        // beside the query point and not in the first period.
        const GroundVec world{hit.x + kCellSize * float(col) + (px - wx) + m_origin[0], hit.y + m_origin[1],
                              hit.z + kCellSize * float(row) + (pz - wz) + m_origin[2]};
        GStore(result->point, world, 1.0f);
        GStore(result->normal, n, 0.0f);
        // Under water the surface is what counts: the height becomes the water level and the
        // normal points straight up.
        if (m_waterLevel > result->point[1]) {
            result->point[1] = m_waterLevel;
            GStore(result->normal, {0.0f, 1.0f, 0.0f}, 0.0f);
        }
        return true;
    }
    return false;
}

// The patch boxes are in cell coordinates, so x and z reach just beyond 0 to 16 while y spans the
// heights of the whole ground. The origin is not added. Without a field all values are 0.
void MGShooting2Ground::GetBounds(float* min, float* max) const {
    for (int32_t i = 0; i < 4; ++i) min[i] = max[i] = 0.0f;
    if (m_field == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) min[i] = FLT_MAX, max[i] = -FLT_MAX;
    for (const MGShooting2GroundPatch& p : m_field->patches)
        for (int32_t i = 0; i < 3; ++i) {
            min[i] = std::fmin(min[i], p.boxCentre[i] - p.boxHalf[i]);
            max[i] = std::fmax(max[i], p.boxCentre[i] + p.boxHalf[i]);
        }
}

void MGShooting2Ground::Update() {
    if (m_patternDrawn == 0) {
        UpdatePattern();
        // While the pattern is not drawn the dirty marks stay set, so the cells wait for a later
        // call.
        if (m_patternDrawn == 0) return;
    }
    if (m_field == nullptr || m_field->dirty == 0) return;
    MGShooting2Heightfield& f = *m_field;
    f.dirtyCount = 0;
    for (int32_t i = 0; i < MGShooting2Heightfield::kCount; ++i)
        if (f.cells[i].dirty != 0) f.dirtyList[f.dirtyCount++] = i;
    DrawDirtyCells();
    // The marks are cleared after the draw, because the list made from them is what DrawDirtyCells
    // reads.
    for (MGShooting2GroundCell& c : f.cells) c.dirty = 0;
    f.dirty = 0;
}

// Draws in two passes: the dirty cells' point planes go into the plane texture, then one quad
// filters that texture into the second one. The render target in use on entry is selected again at
// the end.
void MGShooting2Ground::DrawDirtyCells() {
    MGShooting2Heightfield& f = *m_field;
    if (f.dirtyCount == 0 || m_planeTexture == -1 || m_filteredTexture == -1) return;
    const int32_t previous = CRenderTarget::GetCurrent();
    vqd::gs_bind_render_target(m_planeTexture, 0);
    GroundPassState();
    SetGroundEffect(kGroundPatchEntry);
    // The box starts inside out, so the first cell drawn sets all four sides.
    int32_t box[4] = {kGroundTextureSize, kGroundTextureSize, 0, 0};
    for (int32_t n = 0; n < f.dirtyCount; ++n) {
        const MGShooting2GroundCell& cell = f.cells[f.dirtyList[n]];
        auto* q = static_cast<GroundQuadVertex*>(vqd::gs_begin_quads(4, sizeof(GroundQuadVertex)));
        if (q == nullptr) continue;
        // Corners in quad order: (x0, y0), (x1, y0), (x1, y1), (x0, y1) with their points' planes.
        const int32_t corner[4] = {cell.corners[0], cell.corners[2], cell.corners[3], cell.corners[1]};
        const int32_t xs[4] = {cell.rect[0], cell.rect[2], cell.rect[2], cell.rect[0]};
        const int32_t ys[4] = {cell.rect[1], cell.rect[1], cell.rect[3], cell.rect[3]};
        for (int32_t k = 0; k < 4; ++k) {
            const MGShooting2GroundPoint& p = f.points[corner[k]];
            // A texel covers 4 units. The position uses the unwrapped rect, so at the far edge x
            // is 256 although the point is that of column 0; this keeps the plane offsets
            // consistent across the last cell.
            const GroundVec at{4.0f * float(xs[k]), p.height, 4.0f * float(ys[k])};
            // The offset makes dot(normal, position) + w zero on the plane: a level point at
            // height 3 gets w = -3.
            q[k] = {float(xs[k]), float(ys[k]), 0.0f, 0xFFFFFFFFu,
                    {p.normal[0], p.normal[1], p.normal[2], -GDot(GLoad(p.normal), at)}};
        }
        vqd::gs_end_quads();
        box[0] = std::min(box[0], cell.rect[0]), box[1] = std::min(box[1], cell.rect[1]);
        box[2] = std::max(box[2], cell.rect[2]), box[3] = std::max(box[3], cell.rect[3]);
    }
    vqd::gs_bind_render_target(m_filteredTexture, 0);
    GroundPassState();
    SetGroundEffect(kGroundNormalEntry);
    effect_draw::SetTexture(0, m_planeTexture);
    // 0.015625 is 1 / 64, one texel of the plane texture.
    const float rows[1][4] = {{0.015625f, 0.015625f, 4.0f, 4.0f}};
    effect_draw::SetEffectConstants(rows, 1);
    if (auto* q = static_cast<GroundFilterVertex*>(vqd::gs_begin_quads(4, sizeof(GroundFilterVertex)))) {
        const float x0 = float(box[0]), y0 = float(box[1]), x1 = float(box[2]), y1 = float(box[3]);
        const float s = 1.0f / float(kGroundTextureSize);
        q[0] = {x0, y0, 0.0f, 0xFFFFFFFFu, x0 * s, y0 * s};
        q[1] = {x1, y0, 0.0f, 0xFFFFFFFFu, x1 * s, y0 * s};
        q[2] = {x1, y1, 0.0f, 0xFFFFFFFFu, x1 * s, y1 * s};
        q[3] = {x0, y1, 0.0f, 0xFFFFFFFFu, x0 * s, y1 * s};
        vqd::gs_end_quads();
    }
    CRenderTarget::Select(previous);
}

// Finds where to centre the mesh so that it covers the ground in view. It follows a ray at the
// view's edge down to y = 0 and moves on from there in the viewing direction.
void MGShooting2Ground::WindowCentre(const float* m, float sx, float sy, float* out) {
    // m: camera to world (rows R0, R1, R2 and the position P).
    const GroundVec R0 = GLoad(m), R1 = GLoad(m + 4), R2 = GLoad(m + 8), P = GLoad(m + 12);
    // The point under the camera is the fallback, kept when the camera looks straight up or down
    // or the ray runs level.
    out[0] = P.x, out[1] = 0.0f, out[2] = P.z, out[3] = 1.0f;
    float dx = R0.y, dy = R1.y;
    // Chooses the screen direction that leads towards the plane: downwards for a camera above y =
    // 0, upwards for one below.
    if (P.y > 0.0f) dx = -dx, dy = -dy;
    const float f = std::sqrt(dx * dx + dy * dy);
    const float h = std::sqrt(R2.x * R2.x + R2.z * R2.z);
    if (f <= kGroundTiny || h <= kGroundTiny || sx == 0.0f || sy == 0.0f) return;
    // 1 / sx and 1 / sy are the view's half width and half height at depth 1, so the root is its
    // half diagonal; sx = sy = 1 gives 1.414. Dividing by f makes the direction unit length first.
    const float k = std::sqrt(1.0f / (sx * sx) + 1.0f / (sy * sy)) / f;
    const GroundVec ray = GSub(GAdd(GScale(R0, k * dx), GScale(R1, k * dy)), R2);
    if (std::fabs(ray.y) <= kGroundTiny) return;
    const GroundVec hit = GSub(P, GScale(ray, P.y / ray.y));
    // 79.19596 is 112 / sqrt(2). The camera looks along -R2, so the centre moves forward by less
    // than half the window, and the near ground point stays inside the square however the view is
    // turned.
    out[0] = hit.x - 79.19596f * R2.x / h;
    out[2] = hit.z - 79.19596f * R2.z / h;
}

void MGShooting2Ground::Draw() {
    if (m_patternDrawn == 0 || m_gridVertices == nullptr) return;
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const auto& V = ctx->transform.view.m;
    // Camera to world: the view's rotation transposed, the eye as translation.
    float cam[16] = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) cam[4 * r + c] = V[c][r];
    for (int32_t c = 0; c < 3; ++c) cam[12 + c] = -(V[3][0] * V[c][0] + V[3][1] * V[c][1] + V[3][2] * V[c][2]);
    cam[15] = 1.0f;
    float centre[4];
    WindowCentre(cam, ctx->transform.projection.m[0][0], ctx->transform.projection.m[1][1], centre);
    float start[2] = {centre[0] - 112.0f - m_origin[0], centre[2] - 112.0f - m_origin[2]};
    for (float& s : start) {
        s = std::fmod(s, kPeriod);
        if (s < 0.0f) s += kPeriod;
        // Rounding down to 4 units, one grid step, keeps the vertices on the same ground points
        // while the camera moves. With a period of 256, -10 becomes 246 and then 244.
        s = std::floor(s / 4.0f) * 4.0f;
    }
    m_windowStart[0] = start[0], m_windowStart[1] = start[1];
    const float world[16] = {kGroundWindow, 0, 0, 0, 0, 1, 0, 0, 0, 0, kGroundWindow, 0,
                             start[0] + m_origin[0], 0, start[1] + m_origin[2], 1};
    vqd::gs_set_world_matrix(world);

    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetTexture(0, m_filteredTexture);
    effect_draw::SetTexture(1, res != nullptr ? res->m_stripeTexture : -1);
    effect_draw::SetTexture(2, m_patternTexture);
    const int32_t shadow = CRenderTarget::GetTextureId(kGroundShadowTarget);
    vqd::gs_set_texture_address(shadow, 2, -1, -1);
    effect_draw::SetTexture(3, shadow);
    // Outside the light's box the ground is unshadowed.
    vqd::gs_set_sampler_border_color(3, kGroundShadowBorder);
    effect_draw::SetTexture(4, res != nullptr ? res->GetWaterMapId() : -1);
    effect_draw::SetDepthMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);

    float rows[17][4] = {};
    // Turns the grid's 0 to 1 coordinates into periods of the ground: 224 / 256 = 0.875 as scale
    // and the window's start as offset.
    rows[0][0] = 0.875f, rows[0][1] = 0.875f, rows[0][2] = start[0] / kPeriod, rows[0][3] = start[1] / kPeriod;
    // c starts one row in, so c + 4 * n is constant row n + 1; its 16 rows and row 0 make the 17
    // sent below. Rows without a source, such as the light's when there is no sky, stay 0.
    float* c = &rows[1][0];
    // View space to ground space: the camera's axes and its position relative to the origin, transposed.
    for (int32_t r = 0; r < 3; ++r) {
        // The transposed layout lets each ground coordinate come from one dot product of a row
        // with the view position.
        for (int32_t k = 0; k < 3; ++k) c[4 * r + k] = cam[4 * k + r];
        c[4 * r + 3] = cam[12 + r] - m_origin[r];
    }
    // The sky's light: its direction turned into view space, the mean of its two colour rows and the second.
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    if (env != nullptr && env->m_sky != nullptr) {
        float dir[4] = {}, a[4] = {}, b[4] = {};
        env->m_sky->GetLighting(dir, a, b);
        float v[3];
        for (int32_t k = 0; k < 3; ++k) v[k] = dir[0] * V[0][k] + dir[1] * V[1][k] + dir[2] * V[2][k];
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int32_t k = 0; k < 3; ++k) c[4 * 3 + k] = l > 0.0f ? v[k] / l : 0.0f;
        for (int32_t k = 0; k < 4; ++k) c[4 * 4 + k] = (a[k] + b[k]) * 0.5f, c[4 * 5 + k] = b[k];
    }
    if (MGShooting2ShadowMngr* shadows = MGShooting2ShadowMngr::Instance()) {
        float tex[16];
        shadows->GetTextureMatrix(tex, cam);
        // Only the first two columns of the matrix are passed on, each stored as a row.
        for (int32_t r = 0; r < 4; ++r) c[4 * 6 + r] = tex[4 * r + 0], c[4 * 7 + r] = tex[4 * r + 1];
    }
    const float* p = m_shading;
    const float block[][4] = {{p[0], p[1], p[2], 0},       {4 * p[3], 4 * p[4], p[5], p[12]},
                              {p[6], p[7], p[8], 0},       {p[9], p[10], p[11], 0},
                              {4 * p[13], 4 * p[14], p[15], 0}, {p[16], p[17], p[18], 0}};
    std::memcpy(c + 4 * 8, block[0], 16), std::memcpy(c + 4 * 9, block[1], 16);
    std::memcpy(c + 4 * 11, block[2], 16), std::memcpy(c + 4 * 12, block[3], 16);
    std::memcpy(c + 4 * 14, block[4], 16), std::memcpy(c + 4 * 15, block[5], 16);
    // The planes y = 0 and y = water level in view space: (V row 1 as normal, offset from the translation).
    for (int32_t k = 0; k < 3; ++k) c[4 * 10 + k] = c[4 * 13 + k] = V[1][k];
    const float t = V[1][0] * V[3][0] + V[1][1] * V[3][1] + V[1][2] * V[3][2];
    c[4 * 10 + 3] = -t;
    // A view position's dot product with the normal is its world height plus t, so the row yields
    // the height above the water: 5 with the water at 2.5 gives 2.5.
    c[4 * 13 + 3] = -m_waterLevel - t;
    effect_draw::SetEffectConstants(rows, 17);
    SetGroundEffect(kGroundSurfaceEntry);
    vqd::gs_draw_indexed_vb_triangle_strip(m_gridVertices, m_gridIndices, kGridIndices, 0, 0);
}

}  // namespace MGShooting
