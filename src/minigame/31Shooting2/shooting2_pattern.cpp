/*
 * Builds two repeating cell textures, one for the ground and one for the enemy cubes. A set-up
 * argument scatters sites over a tile, and its GetPoint presents them as a 3 x 3 block of tiles to
 * the Delaunay triangulation. The cell polygon around each vertex is then drawn as a fan of
 * coloured triangles. The ground's cells go to a shared render target first and are filtered from
 * there into its own texture, while the cubes' cells are drawn straight into theirs. Both builders
 * put the previous target back and mark their texture as done only after drawing.
 */
#include "src/minigame/31Shooting2/shooting2_pattern.h"

#include <cfloat>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/31Shooting2/shooting2_ground.h"
#include "src/minigame/31Shooting2/shooting2_random.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"

namespace MGShooting {

namespace {
constexpr float kPatternPi = 3.14159265f;
constexpr uint32_t kPatternBorderColour = 0xFF202020u;
constexpr int32_t kGroundCellTarget = 20;
constexpr uint32_t kPatternNormalEntry = 90;  // "fx_mgstg2_ptn_nrm"
// The number of corners the local cell arrays hold; vertices with more edges are skipped.
constexpr uint32_t kPatternMaxCellEdges = 32;
constexpr uint32_t kGroundPatternSize = 128;
constexpr uint32_t kGroundPatternFormat = 0x8110ED57u;

struct PatternVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The cell vertex with one more float, which the filter quad fills with 8.
struct PatternFilterVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
    float extra;
};

// x of site copy t: the left, right or own column of the 3 x 3 block of tiles.
float TileShift(uint32_t t, float size) {
    // Remainders 0, 1 and 2 mean minus one tile, plus one tile and no shift, so the unshifted tile
    // is copy 8, the last of the nine.
    const uint32_t k = t % 3;
    return k == 0 ? -size : (k == 1 ? size : 0.0f);
}

// Runs a triangulation of the argument with sorted edges; null (everything freed) when either step failed.
MGShooting2DelaunayTriangulation* Triangulate(const MGShooting2DelaunayTriangulation::SetUpArg& arg) {
    auto* tri = new (std::nothrow) MGShooting2DelaunayTriangulation;
    if (tri == nullptr) return nullptr;
    // Both steps must succeed before the caller gets the object, which it then owns and deletes.
    if (!tri->SetUp(arg) || !tri->SortVertexEdges()) {
        delete tri;
        return nullptr;
    }
    return tri;
}

void PatternDrawState() {
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    // Positions are already in target pixels, so no world matrix left over from an earlier draw
    // may move them.
    vqd::gs_set_world_default();
}

// The cells are plain coloured triangles in target pixels: whatever shader the previous draw left bound
// (a textured one, say) must not colour them.
void PatternCellState() {
    PatternDrawState();
    effect_draw::SetScreenColourShaders();
}

}  // namespace

// ---- the ground's sites

MGShooting2GroundSetUpPatternArg::MGShooting2GroundSetUpPatternArg() {
    // Placeholders only: the chosen maker below sets the bounds, the count and the sites it uses.
    m_minX = m_maxX = m_minY = m_maxY = -FLT_MAX;
    for (Site& s : m_sites) s = Site{-FLT_MAX, 0.0f, 1.0f, -FLT_MAX, -FLT_MAX};
    // The low three bits of the play count give a cycle of eight: one spiral, one hexagonal and
    // six random layouts.
    const uint32_t kind = MGShooting2SaveRecord::GetPlayCount() & 7u;
    if (kind == 3) MakeSpiralPattern();
    else if (kind == 7) MakeHexPattern();
    else MakeRandomPattern();
    // The tile size comes from the bounds, so it can be taken only after a maker has run.
    m_width = m_maxX - m_minX;
    m_height = m_maxY - m_minY;
}

void MGShooting2GroundSetUpPatternArg::FinishSite(Site& site, float bevelBase) {
    site.shade = Shooting2MtUnit();
    // A draw of 0.5 gives a border scale of 0.9 and, with a base of 0.25, a bevel scale of 0.125.
    // The border shrinks to no less than about 0.8 for draws up to 1, while the bevel can approach
    // zero.
    site.borderScale = 1.0f - 0.19999999f * Shooting2MtUnit();
    site.bevelScale = bevelBase - bevelBase * Shooting2MtUnit();
}

void MGShooting2GroundSetUpPatternArg::MakeRandomPattern() {
    m_count = kMaxSites;
    for (uint32_t i = 0; i < m_count; ++i) {
        // y is drawn before x; swapping them would change the layout a random sequence gives.
        m_sites[i].y = Shooting2MtUnit();
        m_sites[i].x = Shooting2MtUnit();
        FinishSite(m_sites[i], 0.25f);
    }
    m_minX = m_minY = 0.0f;
    m_maxX = m_maxY = 1.0f;
}

void MGShooting2GroundSetUpPatternArg::MakeSpiralPattern() {
    // For draws from 0 to 1, c spans 4 pi to 8 pi, which is two to four turns, and half of the
    // spirals run the other way.
    float c = 4.0f * kPatternPi * (1.0f + Shooting2MtUnit());
    if (Shooting2MtUnit() < 0.5f) c = -c;
    // Dividing by c makes the growth independent of the number of turns and of their direction:
    // the product c * k stays between 1 and 3.
    const float k = (2.0f * Shooting2MtUnit() + 1.0f) / c;
    m_count = kMaxSites;
    for (uint32_t n = kMaxSites; n >= 1; --n) {
        Site& s = m_sites[kMaxSites - n];
        // The factor is 1 / 31, so n = 31 gives the angle c and a radius of e to the power c * k.
        // Sites are stored from the outermost inwards.
        const float m = float(n) * 0.032258064f * c;
        const float rho = vqd::math_exp(m * k);
        s.x = rho * vqd::math_cos(m);
        s.y = rho * vqd::math_sin(m);
        FinishSite(s, 0.25f);
        // The first site seeds the bounds. The placeholders are the lowest float, and a minimum
        // taken against them would never move.
        if (n == kMaxSites) {
            m_minX = m_maxX = s.x;
            m_minY = m_maxY = s.y;
        }
        m_minX = s.x < m_minX ? s.x : m_minX;
        m_maxX = s.x > m_maxX ? s.x : m_maxX;
        m_minY = s.y < m_minY ? s.y : m_minY;
        m_maxY = s.y > m_maxY ? s.y : m_maxY;
    }
}

void MGShooting2GroundSetUpPatternArg::MakeHexPattern() {
    // Four columns 1.7320508 apart and four rows 1.5 apart fill the tile exactly, so the lattice
    // continues unbroken into the neighbouring copies.
    m_minX = 0.0f, m_maxX = 6.928203f;
    m_minY = 0.0f, m_maxY = 6.0f;
    uint32_t n = 0;
    for (uint32_t j = 0; j <= 2; j += 2)
        for (uint32_t i = 0; i < 4; ++i) {
            m_sites[n].x = 1.7320508f * float(i);
            m_sites[n].y = 1.5f * float(j) + 1.0f;
            FinishSite(m_sites[n++], 0.6f);
            // Odd rows stand half a column to the right, which puts all nearest neighbours at the
            // same distance, 1.732.
            m_sites[n].x = 1.7320508f * float(i) + 0.8660254f;
            m_sites[n].y = 1.5f * float(j + 1) + 1.0f;
            FinishSite(m_sites[n++], 0.6f);
        }
    // Adds 0 to 16 random sites to the 16 regular ones, which breaks up the lattice. The site
    // array must therefore hold 32.
    const uint32_t extra = uint32_t(Random15()) % 17u;
    for (uint32_t e = 0; e < extra; ++e, ++n) {
        m_sites[n].y = Shooting2MtUnit() * (m_maxY - m_minY) + m_minY;
        m_sites[n].x = Shooting2MtUnit() * (m_maxX - m_minX) + m_minX;
        FinishSite(m_sites[n], 0.25f);
    }
    m_count = n;
}

float* MGShooting2GroundSetUpPatternArg::GetPoint(float* out, uint32_t index) const {
    // The index runs through all the sites of one copy before the next. With 32 sites, index 37 is
    // site 5 in copy 1, moved one tile right and one tile down in y; index 261 is site 5 in copy
    // 8, unmoved.
    const uint32_t s = index % m_count, t = index / m_count;
    out[0] = m_sites[s].x + TileShift(t, m_width);
    out[1] = m_sites[s].y + TileShift(t / 3, m_height);
    out[2] = out[3] = 0.0f;
    return out;
}

// ---- the enemy cubes' sites

MGShooting2PatternSetUpArg::MGShooting2PatternSetUpArg() {
    // The shared counter's parity picks the layout, and stepping it afterwards makes successive
    // arguments alternate.
    if ((s_counter & 1u) == 0) MakeMirrorPattern();
    else MakeHexPattern();
    ++s_counter;
}

void MGShooting2PatternSetUpArg::MakeMirrorPattern() {
    m_width = m_height = 1.0f;
    m_refX = m_refY = 0.5f;
    uint32_t n = 0;
    for (int32_t i = 0; i < 30; ++i) {
        // Thirty pairs share a y and lie at equal distances from x = 0.5: c = 0.2 gives 0.2 and
        // 0.8.
        const float c = 0.3f * Shooting2MtUnit() + 0.1f;
        const float y = Shooting2MtUnit();
        m_sites[n][0] = c, m_sites[n++][1] = y;
        m_sites[n][0] = 1.0f - c, m_sites[n++][1] = y;
    }
    m_sites[n][0] = 0.5f, m_sites[n++][1] = Shooting2MtUnit();
    // Sites on x = 0 are mirrored by their own copies at x = 1, so the repeated tiling stays
    // symmetric. The total is 60 + 1 + 3 = 64 sites.
    for (int32_t i = 0; i < 3; ++i) m_sites[n][0] = 0.0f, m_sites[n++][1] = Shooting2MtUnit();
    m_count = n;
}

void MGShooting2PatternSetUpArg::MakeHexPattern() {
    // Seven columns of 1.7320508 and eight rows of 1.5, which makes 56 sites and a tile that
    // repeats without a seam.
    m_width = 12.124355f;
    m_height = 12.0f;
    // The reference point is the first site of the lattice, a cell centre.
    m_refX = 0.0f, m_refY = 1.0f;
    uint32_t n = 0;
    for (uint32_t j = 0; j <= 6; j += 2)
        for (uint32_t i = 0; i < 7; ++i) {
            m_sites[n][0] = 1.7320508f * float(i), m_sites[n++][1] = 1.5f * float(j) + 1.0f;
            m_sites[n][0] = 1.7320508f * float(i) + 0.8660254f, m_sites[n++][1] = 1.5f * float(j + 1) + 1.0f;
        }
    m_count = n;
}

float* MGShooting2PatternSetUpArg::GetPoint(float* out, uint32_t index) const {
    const uint32_t s = index % m_count, t = index / m_count;
    out[0] = m_sites[s][0] + TileShift(t, m_width);
    out[1] = m_sites[s][1] + TileShift(t / 3, m_height);
    out[2] = out[3] = 0.0f;
    return out;
}

// ---- drawing

void MGShooting2Ground::UpdatePattern() {
    // Failures leave the flag clear, so a later call tries again; a texture already created is
    // kept and reused.
    if (m_patternDrawn != 0) return;
    if (m_patternTexture == -1)
        m_patternTexture = vqd::gs_create_render_texture(kGroundPatternSize, kGroundPatternSize, nullptr,
                                                         kGroundPatternFormat, 1, nullptr);
    if (m_patternTexture != -1) DrawCellPattern();
}

bool MGShooting2Ground::DrawCellPattern() {
    auto* arg = new (std::nothrow) MGShooting2GroundSetUpPatternArg;
    if (arg == nullptr) return false;
    MGShooting2DelaunayTriangulation* tri = Triangulate(*arg);
    if (tri == nullptr) {
        delete arg;
        return false;
    }
    const int32_t previous = CRenderTarget::Select(kGroundCellTarget);
    PatternCellState();
    // Cells are pulled in from their borders, and this colour shows in the gaps between them.
    vqd::gs_clear(1, kPatternBorderColour);
    const float sx = CRenderTarget::GetWidth(kGroundCellTarget) / arg->m_width;
    const float sy = CRenderTarget::GetHeight(kGroundCellTarget) / arg->m_height;
    // The offset comes after the scale; one tile still fills the target, so the texture repeats.
    auto place = [&](const float* c, const float* p, float scale, uint32_t colour) {
        // Scales the point towards the cell's centre before converting it to pixels: 1 keeps the
        // corner and 0 collapses it onto the centre.
        const float x = c[0] + (p[0] - c[0]) * scale, y = c[1] + (p[1] - c[1]) * scale;
        return PatternVertex{x * sx - arg->m_minX, y * sy - arg->m_minY, 0.0f, colour, 0.0f, 0.0f};
    };
    float cell[kPatternMaxCellEdges][4];
    // All nine copies are drawn, because cells that cross the edge of the target also have to
    // appear on the opposite side.
    for (uint32_t i = 0; i < 9 * arg->m_count; ++i) {
        const MGShooting2DelaunayTriangulation::Vertex& v = tri->m_vertices[i];
        // The upper limit keeps the polygon within the cell array.
        if (v.edgeCount < 1 || v.edgeCount > kPatternMaxCellEdges) continue;
        const uint32_t n = v.GetCellPolygon(cell);
        // The remainder gives all copies of a site the same look, which the repeat depends on.
        const MGShooting2GroundSetUpPatternArg::Site& site = arg->m_sites[i % arg->m_count];
        // The shade goes into the lowest byte: 0.5 becomes 127 and the colour 0xFF80807F.
        const uint32_t inner = 0xFF808000u | uint32_t(uint8_t(int32_t(site.shade * 255.0f)));
        const float* c = v.position;
        const uint32_t triangles = 2 * n;
        auto* out = static_cast<PatternVertex*>(
            vqd::gs_begin_triangles(3 * (triangles + (site.bevelScale != 0.0f ? n : 0)), sizeof(PatternVertex)));
        if (out == nullptr) continue;
        for (uint32_t k = 0; k < n; ++k) {
            const float* p = cell[k];
            const float* q = cell[k + 1 == n ? 0 : k + 1];
            // With a bevel, two triangles per side form a ring that runs from the border colour to
            // the inner one. Without it, a single triangle per side reaches the centre.
            if (site.bevelScale != 0.0f) {
                *out++ = place(c, p, site.borderScale, kPatternBorderColour);
                *out++ = place(c, q, site.borderScale, kPatternBorderColour);
                *out++ = place(c, p, site.bevelScale, inner);
                *out++ = place(c, q, site.borderScale, kPatternBorderColour);
                *out++ = place(c, p, site.bevelScale, inner);
                *out++ = place(c, q, site.bevelScale, inner);
            } else {
                *out++ = place(c, c, 1.0f, inner);
                *out++ = place(c, p, site.borderScale, kPatternBorderColour);
                *out++ = place(c, q, site.borderScale, kPatternBorderColour);
            }
        }
        // Fills the flat middle inside the ring. With a bevel scale of 0 these triangles have no
        // area, but they still supply the vertices reserved above.
        for (uint32_t k = 0; k < n; ++k) {
            *out++ = place(c, c, 1.0f, inner);
            *out++ = place(c, cell[k], site.bevelScale, inner);
            *out++ = place(c, cell[k + 1 == n ? 0 : k + 1], site.bevelScale, inner);
        }
        vqd::gs_end_triangles();
    }
    // Filtered into the ground's texture: the normal-building effect samples the cells around each texel.
    vqd::gs_bind_render_target(m_patternTexture, 0);
    PatternDrawState();
    const int32_t cells = CRenderTarget::GetTextureId(kGroundCellTarget);
    vqd::gs_set_texture_filter(cells, 1);
    vqd::gs_set_texture_address(cells, 1, -1, -1);
    effect_draw::SetTexture(0, cells);
    const float w = float(vqd::gs_get_texture_width(cells)), h = float(vqd::gs_get_texture_height(cells));
    // The size of one texel and of eight texels in texture coordinates: a width of 256 would give
    // 0.0039 and 0.03125. A zero size yields 0 instead of a division by zero.
    const float rows[1][4] = {{w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f, w > 0.0f ? 8.0f / w : 0.0f,
                               h > 0.0f ? 8.0f / h : 0.0f}};
    effect_draw::SetEffectConstants(rows, 1);
    if (g_pShaderSet != nullptr) vqd::gs_context_set_shader_pair(uint32_t(g_pShaderSet->Effect(kPatternNormalEntry)));
    const float tw = float(vqd::gs_get_texture_width(m_patternTexture));
    const float th = float(vqd::gs_get_texture_height(m_patternTexture));
    if (auto* q = static_cast<PatternFilterVertex*>(vqd::gs_begin_quads(4, sizeof(PatternFilterVertex)))) {
        // The corners are in pixels of the destination texture, while the coordinates span the
        // whole cell target once.
        q[0] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 8.0f};
        q[1] = {tw, 0.0f, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 8.0f};
        q[2] = {tw, th, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f, 8.0f};
        q[3] = {0.0f, th, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 8.0f};
        vqd::gs_end_quads();
    }
    CRenderTarget::Select(previous);
    m_patternDrawn = 1;
    delete tri;
    delete arg;
    return true;
}

void MGShooting2Resource::BuildPatternTexture() {
    // The texture has to exist already; this method does not create it.
    if (m_patternTexture == -1) return;
    auto* arg = new (std::nothrow) MGShooting2PatternSetUpArg;
    if (arg == nullptr) return;
    MGShooting2DelaunayTriangulation* tri = Triangulate(*arg);
    if (tri == nullptr) {
        delete arg;
        return;
    }
    // Taken only after the allocations and the triangulation have succeeded, so the failing paths
    // above have no target to restore.
    const int32_t previous = CRenderTarget::GetCurrent();
    vqd::gs_bind_render_target(m_patternTexture, 0);
    // The reference point as a fraction of the tile: 0.5, 0.5 for the mirrored layout, and 0,
    // 0.0833 for the hexagonal one.
    m_patternRef[0] = arg->m_refX / arg->m_width;
    m_patternRef[1] = arg->m_refY / arg->m_height;
    vqd::gs_clear(1, 0x00000000u);
    PatternCellState();
    // One factor, roughly 0.7 to 0.9, serves all cells of this texture and leaves cleared gaps
    // between them.
    const float shrink = 0.7f + 0.19999999f * Shooting2MtUnit();
    const float sx = float(vqd::gs_get_texture_width(m_patternTexture)) / arg->m_width;
    const float sy = float(vqd::gs_get_texture_height(m_patternTexture)) / arg->m_height;
    float cell[kPatternMaxCellEdges][4];
    for (uint32_t i = 0; i < 9 * arg->m_count; ++i) {
        const MGShooting2DelaunayTriangulation::Vertex& v = tri->m_vertices[i];
        if (v.edgeCount < 1 || v.edgeCount > kPatternMaxCellEdges) continue;
        const uint32_t n = v.GetCellPolygon(cell);
        const float tx = v.position[0] * sx, ty = v.position[1] * sy;
        auto* out = static_cast<PatternVertex*>(vqd::gs_begin_triangles(3 * n, sizeof(PatternVertex)));
        if (out == nullptr) continue;
        auto corner = [&](const float* p) {
            // Pulls the corner towards the centre in pixels: a centre at 10, a corner at 20 and a
            // factor of 0.8 give 18. The dark corners against the white centre make the cell fade
            // outwards.
            return PatternVertex{tx + (p[0] * sx - tx) * shrink, ty + (p[1] * sy - ty) * shrink, 0.0f, 0xFF404040u,
                                 0.0f, 0.0f};
        };
        for (uint32_t k = 0; k < n; ++k) {
            *out++ = PatternVertex{tx, ty, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
            *out++ = corner(cell[k]);
            *out++ = corner(cell[k + 1 == n ? 0 : k + 1]);
        }
        vqd::gs_end_triangles();
    }
    CRenderTarget::Select(previous);
    m_patternBuilt = 1;
    delete tri;
    delete arg;
}

}  // namespace MGShooting
