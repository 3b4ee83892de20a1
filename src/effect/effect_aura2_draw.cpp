// The aura's draw: the screen rectangle the content covers, a mask of ribbons, cap discs and silhouette in
// the 3-D work target, a two-pass blur at reduced size in pooled targets, and one or two tone layers
// composited over the scene.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_aura2.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/human_draw.h"
#include "src/render_target/render_target.h"
#include "src/stage/water_map.h"

namespace effect_aura2_draw {

constexpr float kBig = 3.4028235e38f;
// BlurMask also falls back to this target when the pool has no slot to give.
constexpr int32_t kMaskTarget = 42;
// Three floats of position, four colour bytes and two floats of texture coordinates: 12 + 4 + 8 =
// 24. The strips are opened with this stride, so Vertex has to keep exactly this size.
constexpr uint32_t kBandVertexBytes = 24;
// A full batch takes 54 * 19 - 2 = 1024 vertices, see DrawCaps.
constexpr uint32_t kCapsPerStrip = 19;

// In the ribbons and discs the first colour byte carries the mask value and the second separates
// one edge (0) from the other (255). The last two bytes are written as 0.
struct Vertex {
    float x, y, z;
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(Vertex) == kBandVertexBytes);

struct BlurVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct CompositeVertex {
    float x, y, z, u, v;
};

using Image = EffectAura2::TargetImage;
using Args = EffectAura2::DrawArgs;

// Null without a current render context, which Covered turns into drawing nothing.
const float (*ViewProjection())[4] {
    const vqd::render_context* c = vqd::gs_current_render_context();
    return c != nullptr ? c->transform.view_projection.m : nullptr;
}

// Grows the first rectangle to hold the second. A coordinate that is not a number fails its
// comparison and leaves the old bound in place.
void Merge(ScreenRect& into, const ScreenRect& r) {
    into.x0 = r.x0 < into.x0 ? r.x0 : into.x0;
    into.y0 = r.y0 < into.y0 ? r.y0 : into.y0;
    into.x1 = r.x1 > into.x1 ? r.x1 : into.x1;
    into.y1 = r.y1 > into.y1 ? r.y1 : into.y1;
}

// The clamp comes before the conversion because a float outside the byte's range has no defined
// result. The fraction is cut off, so 0.25 gives 63, not 64.
uint8_t Byte(float v) {
    v = v > 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f;  // not a number gives 0
    return uint8_t(255.0f * v);
}

// Gathers body, ribbons and caps into a.rect as fractions of the screen and tells whether any area
// is left. The later passes size the mask and place the composite by this rectangle, so it has to
// run before them.
bool Covered(const EffectAura2& e, Args& a) {
    const float (*vp)[4] = ViewProjection();
    if (vp == nullptr) return false;
    EffectMatrix clip;
    std::memcpy(clip, vp, sizeof clip);
    // The body widens the rectangle only when asked for and when enough bone matrices are set.
    // Otherwise ribbons and caps decide the area alone.
    if (e.bodyBounds != 0 && e.GetBoneCount() >= kHumanBoundsBoneCount && e.GetBoneMatrices() != nullptr) {
        AuraMatrix world;
        e.GetWorldMatrix(world);
        EffectMatrix wc;
        // Points are row vectors here, so world * clip applies the world matrix first. Bones need
        // it; the trail and cap points below go through the view-projection alone.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                wc[i][k] = world[i][0] * clip[0][k] + world[i][1] * clip[1][k] + world[i][2] * clip[2][k] +
                           world[i][3] * clip[3][k];
        ScreenRect r;
        if (ProjectHumanBonesToScreenRect(&r, reinterpret_cast<const EffectMatrix*>(e.GetBoneMatrices()), wc) != 0)
            Merge(a.rect, r);
    }
    // Two points per trail node make room for 256 nodes over all generators together. The n + 2
    // test keeps a pair from being split at the end of the array.
    float points[512][4];
    int32_t n = 0;
    for (const EffectAura2::Gen* g = e.gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
        for (const EffectAura2::TrailNode* t = g->head.link.next_owner(); t != nullptr && n + 2 <= 512;
             t = t->link.next_owner()) {
            std::memcpy(points[n], t->pointA, 16);
            std::memcpy(points[n + 1], t->pointB, 16);
            // The copies take 16 bytes, so the fourth component is whatever the node held. It has
            // to be 1 for the translation and the perspective divide to work.
            points[n][3] = points[n + 1][3] = 1.0f;
            n += 2;
        }
    ScreenRect r;
    if (n > 0 && ProjectPointsToScreenRect(&r, points, n, clip) != 0) Merge(a.rect, r);
    for (const EffectAura2::Cap* c = e.caps.next_owner(); c != nullptr; c = c->elementLink.next_owner()) {
        float ends[2][4];
        std::memcpy(ends[0], c->pointA, 16);
        std::memcpy(ends[1], c->pointB, 16);
        ends[0][3] = ends[1][3] = 1.0f;
        // The larger radius times the square root of 2 reaches the corner of the square around the
        // disc: radii 0.3 and 0.5 give about 0.707.
        const float margin = (c->param.radiusA > c->param.radiusB ? c->param.radiusA : c->param.radiusB) * 1.4142135f;
        if (ProjectPointsToScreenRectMargin(&r, ends, 2, margin, clip) != 0) Merge(a.rect, r);
    }
    // Both comparisons are strict, so an inverted or zero-sized rectangle ends the draw. Composite
    // relies on this when it divides by the width and height.
    return a.rect.x0 < a.rect.x1 && a.rect.y0 < a.rect.y1;
}

// Ribbons and discs share this state, so both write the mask through the same shader and read the
// same water map.
void BandState(const EffectAura2& e) {
    effect_draw::SetTexture(0, e.waterMap != nullptr ? e.waterMap->GetMapId() : 0);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetShaderPair("fx_aura_band");
}

// DrawRibbons uses this test both to count vertices and to write them. The two loops must agree,
// or the strip would be opened for a different number than is filled.
bool Drawn(const EffectAura2::Gen* g) { return g->level > 0.0f && g->NodeCount() > 0; }

// Writes joined triangle strips: a new piece repeats the last vertex written and its own first vertex.
struct StripWriter {
    // Has to point at an open strip before Put is called. The writer does no bounds check; the
    // callers work out the exact count beforehand.
    Vertex* v;
    uint32_t i = 0;
    uint32_t pending = UINT32_MAX;
    // After four vertices, slot 4 repeats slot 3, slot 5 is held back and i becomes 6. The next
    // Put fills both 5 and 6 with its vertex. Pieces of even length thus start on an even index
    // and keep their winding. The first piece needs no join.
    void BeginPiece() {
        if (i == 0) return;
        v[i] = v[i - 1];
        pending = i + 1;
        i += 2;
    }
    void Put(const Vertex& x) {
        if (pending != UINT32_MAX) v[pending] = x;
        pending = UINT32_MAX;
        v[i++] = x;
    }
};

void DrawRibbons(const EffectAura2& e) {
    uint32_t count = 0;
    // Each generator gives two vertices for its head and two for each node, plus two to join it to
    // the one before. Generators of 3 and 5 nodes need 8 + 2 + 12 = 22.
    for (const EffectAura2::Gen* g = e.gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
        if (Drawn(g)) count += 2 * (g->NodeCount() + 1) + (count != 0 ? 2 : 0);
    if (count == 0) return;
    BandState(e);
    auto* v = static_cast<Vertex*>(vqd::gs_begin_triangle_strip(count, kBandVertexBytes));
    if (v == nullptr) return;
    StripWriter w{v};
    for (const EffectAura2::Gen* g = e.gens.next_owner(); g != nullptr; g = g->elementLink.next_owner()) {
        if (!Drawn(g)) continue;
        const float L = g->param.lifetime;
        w.BeginPiece();
        for (const EffectAura2::TrailNode* t = &g->head; t != nullptr; t = t->link.next_owner()) {
            // A lifetime of 0 or less has no age to fade by.
            const float age = L > 0.0f ? 1.0f - (e.time - t->birth) / L : 0.0f;
            // Despite its name, age is the life left: 1 at birth, 0 at the end. With lifetime 2,
            // half a unit gone, dissolve 0 and level 1 it is 0.75, so the mask value is 0.25 and
            // the byte 63. As life or level runs out the value climbs to 1, which is 255.
            const float fa = 1.0f - (1.0f - t->dissolveA) * age * g->level;
            const float fb = 1.0f - (1.0f - t->dissolveB) * age * g->level;
            // The two edges alternate to form the strip. Across the ribbon the second colour byte
            // runs from 0 at point A to 255 at point B.
            w.Put({t->pointA[0], t->pointA[1], t->pointA[2], {Byte(fa), 0, 0, 0}, g->phaseA, t->trailA});
            w.Put({t->pointB[0], t->pointB[1], t->pointB[2], {Byte(fb), 255, 0, 0}, g->phaseB, t->trailB});
        }
    }
    vqd::gs_end_triangle_strip();
}

// The texture coordinates follow the vertex position, scaled by s about the disc's centre and
// shifted by c. With centre x 2, radius 1, angle 0, s 0.5 and c 0, the vertex lies at x 3 and
// samples at 2.5.
Vertex DiscVertex(const float* centre, float radius, float angle, const uint8_t colour[2], float s, const float* c) {
    const float vx = centre[0] + radius * std::cos(angle), vy = centre[1] + radius * std::sin(angle);
    return {vx, vy, centre[2], {colour[0], colour[1], 0, 0}, c[0] + centre[0] + s * (vx - centre[0]),
            c[1] + centre[1] + s * (vy - centre[1])};
}

// One cap's three discs along its segment, in view space.
void WriteCap(StripWriter& w, const EffectAura2::Cap& cap, const float (*view)[4]) {
    // The discs sit at t = 0, 0.5 and 1, so both ends and the middle are covered, and radius,
    // shade and texture values are blended by the same t.
    for (int d = 0; d < 3; ++d) {
        const float t = float(d) * 0.5f;
        float world[3], centre[3], c[2];
        for (int k = 0; k < 3; ++k) world[k] = cap.pointA[k] + t * (cap.pointB[k] - cap.pointA[k]);
        // The centre is moved into view space before the rim is built around it in x and y. That
        // makes the disc face the camera whichever way the segment points.
        for (int k = 0; k < 3; ++k)
            centre[k] = world[0] * view[0][k] + world[1] * view[1][k] + world[2] * view[2][k] + view[3][k];
        const float radius = cap.level * (cap.param.radiusA + t * (cap.param.radiusB - cap.param.radiusA));
        float b = cap.param.shadeA + t * (cap.param.shadeB - cap.param.shadeA);
        b = b > 0.0f ? (b > 1.0f ? 1.0f : b) : 0.0f;
        const float s = cap.param.textureScaleA + t * (cap.param.textureScaleB - cap.param.textureScaleA);
        for (int k = 0; k < 2; ++k) c[k] = cap.textureA[k] + t * (cap.textureB[k] - cap.textureA[k]);
        // The centre's mask value is the inverse of the shade: shade 1 writes 0 and shade 0 writes
        // 255. The rim is 255 in both bytes whatever the shade.
        const uint8_t inner[2] = {uint8_t((1.0f - b) * 255.0f), 0};
        const uint8_t outer[2] = {255, 255};
        w.BeginPiece();
        for (int k = 0; k < 8; ++k) {
            // Seven steps of a seventh of a full turn. The eighth pair wraps back to angle 0
            // rather than adding up to a full turn, so the ring closes on exactly the same
            // positions.
            const float angle = float(k % 7) * 0.8975979f;
            // Inner and rim vertices alternate, giving 16 vertices a disc. The tiny inner radius
            // leaves a pinhole ring instead of a single centre point.
            w.Put(DiscVertex(centre, 0.001f, angle, inner, s, c));
            w.Put(DiscVertex(centre, radius, angle, outer, s, c));
        }
    }
}

void DrawCaps(const EffectAura2& e) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    uint32_t total = 0;
    for (const EffectAura2::Cap* c = e.caps.next_owner(); c != nullptr; c = c->elementLink.next_owner())
        total += c->level > 0.0f ? 1 : 0;
    if (total == 0) return;
    BandState(e);
    float view[4][4];
    // Copied before the view is replaced below: WriteCap needs the real view for every batch, and
    // the same copy restores it at the end.
    std::memcpy(view, ctx->transform.view.m, sizeof view);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // WriteCap's vertices are already in view space, so the view matrix must not be applied to
    // them again.
    vqd::gs_set_view_matrix(identity);
    const EffectAura2::Cap* next = e.caps.next_owner();
    while (total > 0) {
        // Large numbers of caps are split over several strips: 20 caps become one strip of 19 with
        // 1024 vertices and one of a single cap with 52.
        const uint32_t n = total < kCapsPerStrip ? total : kCapsPerStrip;
        total -= n;
        // A cap has three discs of 16 vertices, each with a two-vertex join, which makes 54. The
        // first disc of the strip has no join, hence the 2 taken off.
        auto* v = static_cast<Vertex*>(vqd::gs_begin_triangle_strip(54 * n - 2, kBandVertexBytes));
        StripWriter w{v};
        // The cursor carries on from batch to batch. Caps without a level are passed over without
        // counting, matching the total taken above.
        for (uint32_t k = 0; k < n && next != nullptr; next = next->elementLink.next_owner()) {
            if (!(next->level > 0.0f)) continue;
            // When the strip could not be opened the caps are still stepped over, so the next
            // batch starts with its own caps.
            if (v != nullptr) WriteCap(w, *next, view);
            ++k;
        }
        if (v != nullptr) vqd::gs_end_triangle_strip();
    }
    vqd::gs_set_view_matrix(&view[0][0]);
}

// Without a draw object there is no silhouette, and the mask then holds just the ribbons and
// discs.
void Silhouette(const EffectAura2& e) {
    if (e.draw == nullptr) return;
    const void* scratch[96];
    e.draw->DrawMask(scratch, 96);
}

Image MaskPass(const EffectAura2& e, const Args& a, int32_t pad, bool silhouetteFirst) {
    // The size read next is that of the selected target, so the selection has to come first.
    CRenderTarget::Select(kMaskTarget);
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    // Fractions of the screen become pixels, widened by the pad and then cut to the target. At a
    // width of 1280, x0 = 0.25 with a pad of 3 gives 320 - 3 = 317.
    int32_t rect[4] = {int32_t(a.rect.x0 * W) - pad, int32_t(a.rect.y0 * H) - pad, int32_t(a.rect.x1 * W) + pad,
                       int32_t(a.rect.y1 * H) + pad};
    rect[0] = rect[0] < 0 ? 0 : rect[0];
    rect[1] = rect[1] < 0 ? 0 : rect[1];
    rect[2] = rect[2] > int32_t(W) ? int32_t(W) : rect[2];
    rect[3] = rect[3] > int32_t(H) ? int32_t(H) : rect[3];
    vqd::gs_set_screen_rect(rect, 7);
    Image mask;
    mask.slot = kEffectNoTarget;
    mask.target = kMaskTarget;
    // The image keeps the unpadded rectangle. The pad is room around the content for later
    // sampling, not part of what is stretched over the screen.
    mask.rect[0] = a.rect.x0, mask.rect[1] = a.rect.y0, mask.rect[2] = a.rect.x1, mask.rect[3] = a.rect.y1;
    vqd::gs_clear(1, 0);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    // Ribbons and discs go over the silhouette or under it, depending on the kind. Drawing order
    // decides which stays in the mask.
    if (silhouetteFirst) Silhouette(e);
    e.DrawRibbons();
    e.DrawCapDiscs();
    if (!silhouetteFirst) Silhouette(e);
    return mask;
}

// The rectangle is in pixels of the current target and the texture coordinates are fractions. When
// the two differ in size, the quad does the scaling.
void Quad(const float* rect, const float* uv) {
    auto* v = static_cast<BlurVertex*>(vqd::gs_begin_quads(4, sizeof(BlurVertex)));
    if (v == nullptr) return;
    v[0] = {rect[0], rect[1], 0.0f, 0xFFFFFFFFu, uv[0], uv[1]};
    v[1] = {rect[2], rect[1], 0.0f, 0xFFFFFFFFu, uv[2], uv[1]};
    v[2] = {rect[2], rect[3], 0.0f, 0xFFFFFFFFu, uv[2], uv[3]};
    v[3] = {rect[0], rect[3], 0.0f, 0xFFFFFFFFu, uv[0], uv[3]};
    vqd::gs_end_quads();
}

void BlurSourceState(int32_t texture) {
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 0, -1, -1);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
    effect_draw::SetTexture(0, texture);
}

// Bounds the value from above only; a negative one passes through.
int32_t Clamped(int32_t v, float limit) { return v > int32_t(limit) ? int32_t(limit) : v; }

}  // namespace effect_aura2_draw

namespace effect_aura2_draw {

// The extra constants are read in the edge case alone, so the glow caller can pass null for them.
void Composite(const EffectAura2& e, const Args& a, const Image& blurred, const Image& mask,
               const EffectAura2ToneLayer& layer, bool edge, const float* extra) {
    const int32_t bt = CRenderTarget::GetTextureId(blurred.target), mt = CRenderTarget::GetTextureId(mask.target);
    for (int32_t t : {bt, mt}) {
        vqd::gs_set_texture_filter(t, 1);
        vqd::gs_set_texture_address(t, 0, -1, -1);
    }
    effect_draw::SetShadingType(uint32_t(AuraShadingType(layer.shading, a.level)));
    effect_draw::SetCullMode(2);
    // The low four bits choose the preset; higher bits of the word are ignored.
    effect_draw::SetBlendPreset(layer.blend & 0xF);
    effect_draw::SetDepthMode(3);
    effect_draw::SetTexture(0, bt);
    effect_draw::SetTexture(1, mt);
    effect_draw::SetTexture(2, e.waterMap != nullptr ? e.waterMap->GetMapId() : 0);
    effect_draw::SetTexture(3, layer.texture);
    const ScreenRect& R = a.rect;
    // The first three rows give origin and size of the blurred image, the mask and the screen
    // area, in that order. The quad's own coordinates run from 0 to 1 and need them to find their
    // place in each.
    float reg[4][4] = {
        {blurred.rect[0], blurred.rect[1], blurred.rect[2] - blurred.rect[0], blurred.rect[3] - blurred.rect[1]},
        {mask.rect[0], mask.rect[1], mask.rect[2] - mask.rect[0], mask.rect[3] - mask.rect[1]},
        {R.x0, R.y0, R.x1 - R.x0, R.y1 - R.y0},
        {}};
    // The layer offsets are pixels of a 1280 by 720 frame, turned here into fractions of each
    // image. With a screen area 0.25 wide, rw is 320; a blurred image 0.5 wide and an offset of 8
    // give 0.5 * 8 / 320 = 0.0125.
    const float rw = (R.x1 - R.x0) * 1280.0f, rh = (R.y1 - R.y0) * 720.0f;
    reg[3][0] = reg[0][2] * layer.offsetA / rw;
    reg[3][1] = reg[0][3] * layer.offsetA / rh;
    reg[3][2] = reg[1][2] * layer.offsetB / rw;
    reg[3][3] = reg[1][3] * layer.offsetB / rh;
    // The edge shader gets the offsets through the effect constants together with the extra row,
    // so just three rows go out as draw constants. The glow shader takes all four there.
    if (edge) {
        effect_draw::SetDrawConstants(reg, 3);
        const float fx[2][4] = {{reg[3][0], reg[3][1], reg[3][2], reg[3][3]}, {extra[0], extra[1], extra[2], extra[3]}};
        effect_draw::SetEffectConstants(fx, 2);
        effect_draw::SetShaderPair("fx_aura_edge");
    } else {
        effect_draw::SetDrawConstants(reg, 4);
        effect_draw::SetShaderPair("fx_aura_db");
    }
    // This is the size of the target being composited onto, because RunKind selects the previous
    // target again before the layers are drawn.
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    auto* v = static_cast<CompositeVertex*>(vqd::gs_begin_quads(4, sizeof(CompositeVertex)));
    if (v == nullptr) return;
    // For the glow shader z carries a value running down the quad, always 1 apart: a glow of 0.3
    // gives 0.3 at the top and -0.7 at the bottom.
    const float top = edge ? 0.0f : e.glow, bottom = edge ? 0.0f : e.glow - 1.0f;
    v[0] = {R.x0 * W, R.y0 * H, top, 0, 0};
    v[1] = {R.x1 * W, R.y0 * H, top, 1, 0};
    v[2] = {R.x1 * W, R.y1 * H, bottom, 1, 1};
    v[3] = {R.x0 * W, R.y1 * H, bottom, 0, 1};
    vqd::gs_end_quads();
}

}  // namespace effect_aura2_draw

// The first pass halves the height and blurs vertically, the second halves the width and blurs
// horizontally. A slot stays marked in a.uses while it is being read, so Pick is told not to hand
// it out as the destination. The returned slot is not marked here.
EffectAura2::TargetImage EffectAura2::BlurMask(DrawArgs& a, const TargetImage& source, float sigma, int32_t pad) const {
    using namespace effect_aura2_draw;
    float rows[3][4];
    InitEffectDrawParams(rows);
    int32_t px[4];
    ScreenRectToPixels(px, source.target, ScreenRect{source.rect[0], source.rect[1], source.rect[2], source.rect[3]});
    const int32_t w = px[2] - px[0], h = (px[3] - px[1]) >> 1;
    EffectRenderTargetPool::Use(a.uses, source.slot);
    // A negative size would turn into a huge unsigned one, so it is raised to 0 first.
    const uint32_t s1 = a.pool->Pick(uint32_t(w > 0 ? w : 0), uint32_t(h > 0 ? h : 0), a.uses);
    const int32_t t1 = s1 != kEffectNoTarget ? a.pool->targets[s1] : kMaskTarget;
    const float tw1 = CRenderTarget::GetWidth(t1), th1 = CRenderTarget::GetHeight(t1);
    // The picked target may be smaller than the size asked for. The image is then squeezed to fit,
    // and its rectangle records how much of the target it fills.
    const int32_t w1 = int32_t(tw1) < w ? int32_t(tw1) : w, h1 = int32_t(th1) < h ? int32_t(th1) : h;
    CRenderTarget::Select(t1);
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    // Opens sigma + 1 columns and one row beyond the image, within the target. A 400 pixel image
    // with sigma 4 gets 405 columns.
    int32_t r1[4] = {0, 0, Clamped(w1 + int32_t(sigma) + 1, W), Clamped(h1 + 1, H)};
    vqd::gs_set_screen_rect(r1, 7);
    vqd::gs_clear(1, 0);
    Image mid;
    mid.slot = s1;
    mid.target = t1;
    mid.rect[2] = tw1 > 0.0f ? float(w1) / tw1 : 0.0f;
    mid.rect[3] = th1 > 0.0f ? float(h1) / th1 : 0.0f;
    const int32_t sourceTexture = CRenderTarget::GetTextureId(source.target);
    BlurSourceState(sourceTexture);
    const float sh = float(vqd::gs_get_texture_height(sourceTexture));
    // Sigma is in texels, so it is divided by the texture height to become a step in texture
    // coordinates. A height of 0 gives no step instead of a division by zero.
    const float c = sh > 0.0f ? sigma / sh : 0.0f;
    rows[0][0] = 0.0f, rows[0][1] = c, rows[0][2] = 0.0f, rows[0][3] = -c;
    SetBlurPassState(rows);
    const float q1[4] = {0, 0, float(w1), float(h1)};
    Quad(q1, source.rect);

    // The source has been read and may be picked again. The middle image is about to be read, so
    // it must be marked before the second pick.
    EffectRenderTargetPool::Unuse(a.uses, source.slot);
    EffectRenderTargetPool::Use(a.uses, s1);
    const int32_t x1 = r1[2], y1 = r1[3];
    // The second size comes from the widened rectangle of the first pass: 405 columns become 202.
    // The quad stretches the middle image over them, so the result's rectangle still describes the
    // whole image.
    const uint32_t s2 = a.pool->Pick(uint32_t(x1 >> 1), uint32_t(y1), a.uses);
    const int32_t t2 = s2 != kEffectNoTarget ? a.pool->targets[s2] : kMaskTarget;
    const float tw2 = CRenderTarget::GetWidth(t2), th2 = CRenderTarget::GetHeight(t2);
    const int32_t w2 = int32_t(tw2) < (x1 >> 1) ? int32_t(tw2) : (x1 >> 1), h2 = int32_t(th2) < y1 ? int32_t(th2) : y1;
    CRenderTarget::Select(t2);
    const float W2 = CRenderTarget::GetCurrentWidth(), H2 = CRenderTarget::GetCurrentHeight();
    // The caller's pad leaves room right of and below the image, where the composite's offsets can
    // reach.
    int32_t r2[4] = {0, 0, Clamped(w2 + pad, W2), Clamped(h2 + pad, H2)};
    vqd::gs_set_screen_rect(r2, 7);
    vqd::gs_clear(1, 0);
    Image out;
    out.slot = s2;
    out.target = t2;
    out.rect[2] = tw2 > 0.0f ? float(w2) / tw2 : 0.0f;
    out.rect[3] = th2 > 0.0f ? float(h2) / th2 : 0.0f;
    const int32_t midTexture = CRenderTarget::GetTextureId(t1);
    BlurSourceState(midTexture);
    const float mw = float(vqd::gs_get_texture_width(midTexture));
    const float c2 = mw > 0.0f ? sigma / mw : 0.0f;
    rows[0][0] = c2, rows[0][1] = 0.0f, rows[0][2] = -c2, rows[0][3] = 0.0f;
    SetBlurPassState(rows);
    const float q2[4] = {0, 0, float(w2), float(h2)};
    Quad(q2, mid.rect);
    EffectRenderTargetPool::Unuse(a.uses, s1);
    return out;
}


// Blends from 255 at level 0 to the layer's own shading at level 1: shading 155 at level 0.5 gives
// (155 - 255) * 0.5 + 255 = 205.
int32_t AuraShadingType(float shading, float level) {
    // The type is a byte: values past it (or not a number) stay within 0-255.
    const float v = (shading - 255.0f) * level + 255.0f;
    if (!(v < 255.0f)) return 255;
    return v > 0.0f ? int32_t(v) : 0;
}

void EffectAura2::DrawRibbons() const { effect_aura2_draw::DrawRibbons(*this); }
void EffectAura2::DrawCapDiscs() const { effect_aura2_draw::DrawCaps(*this); }

void EffectAura2::CompositeGlow(const DrawArgs& args, const TargetImage& blurred, const TargetImage& mask,
                                const EffectAura2ToneLayer& layer) const {
    effect_aura2_draw::Composite(*this, args, blurred, mask, layer, false, nullptr);
}

void EffectAura2::CompositeEdge(const DrawArgs& args, const TargetImage& blurred, const TargetImage& mask,
                                const EffectAura2ToneLayer& layer, const float extra[4]) const {
    effect_aura2_draw::Composite(*this, args, blurred, mask, layer, true, extra);
}

namespace effect_aura2_draw {

// The pads of the glow kinds (1-3): the mask's from the larger sampling offset B, the blur's from the larger
// offset A; the second layer's offsets count whenever its word is non-zero.
void GlowPads(const EffectAura2ToneRow& row, int32_t* maskPad, int32_t* blurPad) {
    const bool two = row.layer2On != 0;
    const float offB = two && std::fabs(row.offsetB2) > std::fabs(row.offsetB1) ? std::fabs(row.offsetB2)
                                                                                : std::fabs(row.offsetB1);
    const float offA = two && std::fabs(row.offsetA2) > std::fabs(row.offsetA1) ? std::fabs(row.offsetA2)
                                                                                : std::fabs(row.offsetA1);
    // Half the offset, rounded down, plus one, but at least 3 for the mask: an offset of 10 gives
    // 6, an offset of 2 still gives 3.
    const int32_t p = int32_t(offB * 0.5f) + 1;
    *maskPad = p > 3 ? p : 3;
    *blurPad = int32_t(offA * 0.5f) + 1;
}

// One kind's passes: the mask (silhouette first or last), its blur at spread 4, back to the previous target,
// then layer 1 and, when its word is 1, layer 2, each through the kind's composite.
template <class CompositeLayer>
void RunKind(const EffectAura2& e, Args& a, int32_t maskPad, int32_t blurPad, bool silhouetteFirst,
             CompositeLayer composite) {
    // Draw has already turned away an aura without a tone row, so the kinds use it unchecked.
    const EffectAura2ToneRow& row = *e.toneRow;
    // The mask and both blur passes select targets of their own, so the target to composite onto
    // has to be remembered before them.
    const int32_t previous = CRenderTarget::GetCurrent();
    const Image mask = MaskPass(e, a, maskPad, silhouetteFirst);
    const Image blurred = e.BlurMask(a, mask, 4.0f, blurPad);
    CRenderTarget::Select(previous);
    composite(blurred, mask,
              EffectAura2ToneLayer{e.toneTexture1, row.blend1, row.shading1, row.offsetA1, row.offsetB1});
    // The pads count the second layer for any non-zero word, while it is drawn for 1 alone. Other
    // values merely make the pads larger.
    if (row.layer2On == 1)
        composite(blurred, mask,
                  EffectAura2ToneLayer{e.toneTexture2, row.blend2, row.shading2, row.offsetA2, row.offsetB2});
}

}  // namespace effect_aura2_draw

// Uses the fixed smallest pads, whatever the row's offsets are, and hands the edge shader 1 in the
// third extra constant.
void EffectAura2::DrawEdge(DrawArgs& a) const {
    static constexpr float kExtra[4] = {0, 0, 1, 0};
    effect_aura2_draw::RunKind(*this, a, 3, 1, false,
                               [&](const TargetImage& b, const TargetImage& m, const EffectAura2ToneLayer& l) {
        CompositeEdge(a, b, m, l, kExtra);
    });
}

void EffectAura2::DrawGlow(DrawArgs& a) const {
    int32_t maskPad = 3, blurPad = 1;
    effect_aura2_draw::GlowPads(*toneRow, &maskPad, &blurPad);
    effect_aura2_draw::RunKind(*this, a, maskPad, blurPad, false,
                               [&](const TargetImage& b, const TargetImage& m, const EffectAura2ToneLayer& l) {
        CompositeGlow(a, b, m, l);
    });
}

// Same passes as DrawGlow, except that the silhouette enters the mask before the ribbons and
// discs.
void EffectAura2::DrawGlowOverSilhouette(DrawArgs& a) const {
    int32_t maskPad = 3, blurPad = 1;
    effect_aura2_draw::GlowPads(*toneRow, &maskPad, &blurPad);
    effect_aura2_draw::RunKind(*this, a, maskPad, blurPad, true,
                               [&](const TargetImage& b, const TargetImage& m, const EffectAura2ToneLayer& l) {
        CompositeGlow(a, b, m, l);
    });
}

// Combines the edge composite with pads taken from the row's offsets, and sets the fourth extra
// constant where DrawEdge sets the third.
void EffectAura2::DrawEdgeBody(DrawArgs& a) const {
    static constexpr float kExtra[4] = {0, 0, 0, 1};
    int32_t maskPad = 3, blurPad = 1;
    effect_aura2_draw::GlowPads(*toneRow, &maskPad, &blurPad);
    effect_aura2_draw::RunKind(*this, a, maskPad, blurPad, false,
                               [&](const TargetImage& b, const TargetImage& m, const EffectAura2ToneLayer& l) {
        CompositeEdge(a, b, m, l, kExtra);
    });
}

// Gathers what the passes take for granted: a loaded water map, a tone row, a level above 0, the
// pool and a non-empty rectangle. The kind is masked to two bits, so it stays inside the table of
// four; 5 picks the same passes as 1.
void EffectAura2::Draw() {
    using namespace effect_aura2_draw;
    if (waterMap == nullptr || waterMap->GetMapId() == -1 || !IsVisible() || toneRow == nullptr) return;
    EffectAura2Mngr* m = EffectAura2Mngr::GetInstance();
    if (m == nullptr) return;
    DrawArgs a;
    a.level = ContentLevel();
    // Written as a negation so that a level that is not a number also ends the draw.
    if (!(a.level > 0.0f)) return;
    // The pool's sizes are filled in before the blur asks it for targets.
    m->pool.FillSizes();
    a.pool = &m->pool;
    if (!Covered(*this, a)) return;
    // The row's draw kind picks the passes.
    static constexpr void (EffectAura2::*kDrawKinds[4])(DrawArgs&) const = {
        &EffectAura2::DrawEdge, &EffectAura2::DrawGlow, &EffectAura2::DrawGlowOverSilhouette,
        &EffectAura2::DrawEdgeBody};
    (this->*kDrawKinds[toneRow->drawKind & 3])(a);
}
