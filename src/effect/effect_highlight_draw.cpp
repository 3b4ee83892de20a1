// A highlight group's draw: the union of its targets' rectangles, a mask of the targets in the 3-D work
// target, then a glow (two blurs and an edge-weighted merge) or an edge trace in pooled targets, and the
// result composited over the scene with the three layer colours.
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_highlight.h"
#include "src/render_target/render_target.h"

namespace effect_highlight_draw {

// Vertex of the pass quads, 20 bytes. Its size goes to gs_begin_quads as the vertex stride, so a
// change of fields changes what the draw reads.
struct Quad20 {
    float x, y, z, u, v;
};
struct Quad24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The used size of an image in pixels of its target.
void UsedPixels(const HighlightImage& im, float* w, float* h) {
    *w = (im.rect[2] - im.rect[0]) * CRenderTarget::GetWidth(im.target);
    *h = (im.rect[3] - im.rect[1]) * CRenderTarget::GetHeight(im.target);
}

// A pool target of at least w x h, selected, its screen rectangle from the origin to the used size plus the
// extension, cleared.
HighlightImage Begin(HighlightDrawContext& c, float w, float h, int32_t extendX, int32_t extendY) {
    HighlightImage out;
    // A negative size becomes 0 first, because converting a negative float to uint32_t is
    // undefined. The caller marks the pooled image it reads in c.uses beforehand, so that the
    // choice can steer clear of it.
    out.slot = c.pool->Pick(uint32_t(w > 0 ? w : 0), uint32_t(h > 0 ? h : 0), c.uses);
    out.target = out.slot != kEffectNoTarget ? c.pool->targets[out.slot] : kHighlightMaskTarget;
    const float tw = CRenderTarget::GetWidth(out.target), th = CRenderTarget::GetHeight(out.target);
    // The target may be larger or smaller than the request, so the used size is capped and kept as
    // a fraction: 300 pixels in a 512 wide target give rect[2] = 0.586, and UsedPixels turns that
    // back into 300.
    const float uw = w < tw ? w : tw, uh = h < th ? h : th;
    out.rect[2] = tw > 0.0f ? uw / tw : 0.0f;
    out.rect[3] = th > 0.0f ? uh / th : 0.0f;
    CRenderTarget::Select(out.target);
    const int32_t W = int32_t(CRenderTarget::GetCurrentWidth()), H = int32_t(CRenderTarget::GetCurrentHeight());
    // The screen rectangle reaches past the used size, so that a pass which later samples beyond
    // the edge of this image finds cleared pixels there.
    const int32_t r[4] = {0, 0, Clamp(int32_t(uw) + extendX, 0, W), Clamp(int32_t(uh) + extendY, 0, H)};
    vqd::gs_set_screen_rect(r, 7);
    vqd::gs_clear(1, 0);
    return out;
}

void PassState(int32_t texture, uint32_t slot, bool filter) {
    if (filter) vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    effect_draw::SetTexture(slot, texture);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetDepthMode(3);
}

// uv holds left, top, right, bottom. The quad covers just the used size, so the extension strip
// made by Begin stays cleared. When no vertex memory is given, the draw is skipped without the
// closing gs_end_quads.
void Quad20Over(const HighlightImage& out, const float* uv) {
    float w, h;
    UsedPixels(out, &w, &h);
    auto* v = static_cast<Quad20*>(vqd::gs_begin_quads(4, sizeof(Quad20)));
    if (v == nullptr) return;
    v[0] = {0, 0, 0, uv[0], uv[1]};
    v[1] = {w, 0, 0, uv[2], uv[1]};
    v[2] = {w, h, 0, uv[2], uv[3]};
    v[3] = {0, h, 0, uv[0], uv[3]};
    vqd::gs_end_quads();
}

void Quad24Over(float x0, float y0, float x1, float y1, const float* uv) {
    auto* v = static_cast<Quad24*>(vqd::gs_begin_quads(4, sizeof(Quad24)));
    if (v == nullptr) return;
    v[0] = {x0, y0, 0, 0xFFFFFFFFu, uv[0], uv[1]};
    v[1] = {x1, y0, 0, 0xFFFFFFFFu, uv[2], uv[1]};
    v[2] = {x1, y1, 0, 0xFFFFFFFFu, uv[2], uv[3]};
    v[3] = {x0, y1, 0, 0xFFFFFFFFu, uv[0], uv[3]};
    vqd::gs_end_quads();
}

const float (*ViewProjection())[4] {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    return ctx != nullptr ? ctx->transform.view_projection.m : nullptr;
}

}  // namespace effect_highlight_draw

// ---- passes

HighlightImage HighlightMaskPass(HighlightGroup& g, HighlightDrawContext& c, int32_t margin) {
    using namespace effect_highlight_draw;
    CRenderTarget::Select(kHighlightMaskTarget);
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    // The rectangle's fractions become pixels widened by the margin: 0.25 to 0.5 of a 1280 wide
    // target with margin 5 gives 315 to 645. Clamping keeps a group at the screen border inside
    // the target.
    const int32_t r[4] = {Clamp(int32_t(c.rect.x0 * W) - margin, 0, int32_t(W)),
                          Clamp(int32_t(c.rect.y0 * H) - margin, 0, int32_t(H)),
                          Clamp(int32_t(c.rect.x1 * W) + margin, 0, int32_t(W)),
                          Clamp(int32_t(c.rect.y1 * H) + margin, 0, int32_t(H))};
    vqd::gs_set_screen_rect(r, 7);
    vqd::gs_clear(1, 0);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(0);
    for (EffectHighlightElem* e = g.drawList.next_owner(); e != nullptr; e = e->drawLink.next_owner()) e->DrawMask();
    HighlightImage mask;
    // The margin is left out here: it is only cleared room for sampling, while the later passes
    // work on the bare union.
    mask.rect[0] = c.rect.x0, mask.rect[1] = c.rect.y0, mask.rect[2] = c.rect.x1, mask.rect[3] = c.rect.y1;
    return mask;
}

// Blurs along the columns into an image of half height, then along the rows into one of half
// width. A 400 x 200 input becomes 400 x 100, then 200 x 100; a second call on that result gives
// 100 x 50.
HighlightImage HighlightBlurPass(HighlightDrawContext& c, const HighlightImage& input, int32_t margin, float width) {
    using namespace effect_highlight_draw;
    float iw, ih;
    UsedPixels(input, &iw, &ih);
    float rows[3][4];
    InitEffectDrawParams(rows);
    // Marked as in use until the quad that reads it is drawn; without the mark, Begin could pick
    // and clear the input. Unuse then frees the slot for a later pass.
    EffectRenderTargetPool::Use(c.uses, input.slot);
    HighlightImage half = Begin(c, iw, ih * 0.5f, int32_t(width) + 1, 1);
    const int32_t inputTexture = CRenderTarget::GetTextureId(input.target);
    PassState(inputTexture, 0, true);
    const float th = CRenderTarget::GetHeight(input.target);
    // The width counts texels of the input and is turned into a texture step: 4 texels of a 720
    // high target are 0.0056. A target without height gives a step of 0 instead of a division by
    // zero.
    const float dv = th > 0.0f ? width / th : 0.0f;
    rows[0][0] = 0.0f, rows[0][1] = dv, rows[0][2] = 0.0f, rows[0][3] = -dv;
    SetBlurPassState(rows);
    Quad20Over(half, input.rect);
    EffectRenderTargetPool::Unuse(c.uses, input.slot);

    float hw, hh;
    UsedPixels(half, &hw, &hh);
    EffectRenderTargetPool::Use(c.uses, half.slot);
    // margin is the reach of whatever samples this image next, so a blur to follow needs more than
    // the merge.
    HighlightImage out = Begin(c, hw * 0.5f, hh, margin, margin);
    const int32_t halfTexture = CRenderTarget::GetTextureId(half.target);
    PassState(halfTexture, 0, true);
    const float tw = CRenderTarget::GetWidth(half.target);
    const float du = tw > 0.0f ? width / tw : 0.0f;
    rows[0][0] = du, rows[0][1] = 0.0f, rows[0][2] = -du, rows[0][3] = 0.0f;
    SetBlurPassState(rows);
    Quad20Over(out, half.rect);
    EffectRenderTargetPool::Unuse(c.uses, half.slot);
    return out;
}

HighlightImage HighlightGlowPass(HighlightDrawContext& c, const HighlightImage& blurred, const HighlightImage& mask) {
    using namespace effect_highlight_draw;
    float mw, mh;
    UsedPixels(mask, &mw, &mh);
    EffectRenderTargetPool::Use(c.uses, blurred.slot);
    // Half the mask's size, rounded up: 301 pixels give 302 / 2 = 151, and 300 give 301 / 2 = 150.
    HighlightImage out = Begin(c, float(int32_t(mw + 1.0f) / 2), float(int32_t(mh + 1.0f) / 2), 1, 1);
    const int32_t maskTexture = CRenderTarget::GetTextureId(mask.target);
    const int32_t blurTexture = CRenderTarget::GetTextureId(blurred.target);
    PassState(maskTexture, 0, false);
    vqd::gs_set_texture_filter(blurTexture, 1);
    effect_draw::SetTexture(1, blurTexture);
    // The two images occupy different parts of their targets, so the quad runs from 0 to 1 and
    // each row gives one image's origin and size. A mask from 0.25 to 0.75 across has 0.25 and 0.5
    // there.
    const float rows[2][4] = {
        {mask.rect[0], mask.rect[1], mask.rect[2] - mask.rect[0], mask.rect[3] - mask.rect[1]},
        {blurred.rect[0], blurred.rect[1], blurred.rect[2] - blurred.rect[0], blurred.rect[3] - blurred.rect[1]}};
    effect_draw::SetDrawConstants(rows, 2);
    effect_draw::SetShaderPair("fx_highlight_bmedge");
    const float uv[4] = {0, 0, 1, 1};
    Quad20Over(out, uv);
    EffectRenderTargetPool::Unuse(c.uses, blurred.slot);
    return out;
}

HighlightImage HighlightEdgePass(HighlightDrawContext& c, const HighlightImage& mask, float width) {
    using namespace effect_highlight_draw;
    float mw, mh;
    UsedPixels(mask, &mw, &mh);
    HighlightImage out = Begin(c, float(int32_t(mw + 1.0f) / 2), float(int32_t(mh + 1.0f) / 2), 1, 1);
    const int32_t maskTexture = CRenderTarget::GetTextureId(mask.target);
    PassState(maskTexture, 0, true);
    const float tw = CRenderTarget::GetWidth(mask.target), th = CRenderTarget::GetHeight(mask.target);
    const float du = tw > 0.0f ? width / tw : 0.0f, dv = th > 0.0f ? width / th : 0.0f;
    const float rows[1][4] = {{du, dv, -du, -dv}};
    effect_draw::SetDrawConstants(rows, 1);
    effect_draw::SetShaderPair("fx_highlight_edge");
    // Both edges move by half a mask texel, so the sampled area shifts but keeps its size.
    const float hu = tw > 0.0f ? 0.5f / tw : 0.0f, hv = th > 0.0f ? 0.5f / th : 0.0f;
    const float uv[4] = {mask.rect[0] + hu, mask.rect[1] + hv, mask.rect[2] + hu, mask.rect[3] + hv};
    Quad20Over(out, uv);
    return out;
}

void HighlightCompositePass(HighlightDrawContext& c, int32_t previous, const HighlightImage& image,
                            const float (*colours)[4]) {
    using namespace effect_highlight_draw;
    CRenderTarget::Select(previous);
    const int32_t texture = CRenderTarget::GetTextureId(image.target);
    vqd::gs_set_texture_filter(texture, 1);
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    effect_draw::SetTexture(0, texture);
    effect_draw::SetShadingType(7);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(4);
    effect_draw::SetDepthMode(3);
    float rows[4][4];
    for (int r = 0; r < 4; ++r) {
        // Transposes the layers: row r holds channel r of all three, and the last column is 0, 0,
        // 0, 1. Layer 1 with the colour 0.2, 0.4, 0.6, 1 fills column 1 from top to bottom.
        for (int k = 0; k < 3; ++k) rows[r][k] = colours[k][r];
        rows[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    effect_draw::SetDrawConstants(rows, 4);
    effect_draw::SetShaderPair("fx_highlight_flash");
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    Quad24Over(c.rect.x0 * W, c.rect.y0 * H, c.rect.x1 * W, c.rect.y1 * H, image.rect);
}

// ---- the group's draw

void UnionHighlightRects(HighlightGroup& group, HighlightDrawContext& c, const EffectMatrix& viewProjection) {
    bool first = true;
    for (EffectHighlightElem* e = group.drawList.next_owner(); e != nullptr;) {
        // Read before the body may unlink e, after which its link no longer leads onward.
        EffectHighlightElem* next = e->drawLink.next_owner();
        ScreenRect r;
        if (!e->GetScreenRect(&r, viewProjection)) {
            e->drawLink.unlink();
        } else {
            e->rect = r;
            // The first rectangle seeds the union, as c.rect holds nothing usable before it. Spans
            // 0.2 to 0.4 and 0.3 to 0.7 then give 0.2 to 0.7.
            if (first) c.rect = r;
            c.rect.x0 = r.x0 < c.rect.x0 ? r.x0 : c.rect.x0;
            c.rect.y0 = r.y0 < c.rect.y0 ? r.y0 : c.rect.y0;
            c.rect.x1 = r.x1 > c.rect.x1 ? r.x1 : c.rect.x1;
            c.rect.y1 = r.y1 > c.rect.y1 ? r.y1 : c.rect.y1;
            first = false;
        }
        e = next;
    }
}

void HighlightDrawKind0(HighlightGroup& g, HighlightDrawContext& c, const float (*colours)[4]) {
    // Taken before the mask pass selects its own target; the composite needs it to return to the
    // scene.
    const int32_t previous = CRenderTarget::GetCurrent();
    const HighlightPreset& p = *g.preset;
    // The mask margin exceeds the blur width: a width of 3.5 gives int(3.5) + 1 = 4 cleared
    // pixels.
    const HighlightImage mask = HighlightMaskPass(g, c, int32_t(p.blurWidth) + 1);
    const HighlightImage quarter = HighlightBlurPass(c, mask, int32_t(p.blurWidth) + 1, p.blurWidth);
    const HighlightImage sixteenth = HighlightBlurPass(c, quarter, 1, p.blurWidth);
    const HighlightImage glow = HighlightGlowPass(c, sixteenth, mask);
    HighlightCompositePass(c, previous, glow, colours);
}

void HighlightDrawKind1(HighlightGroup& g, HighlightDrawContext& c, const float (*colours)[4]) {
    const int32_t previous = CRenderTarget::GetCurrent();
    const HighlightPreset& p = *g.preset;
    const HighlightImage mask = HighlightMaskPass(g, c, int32_t(p.edgeWidth) + 1);
    const HighlightImage edge = HighlightEdgePass(c, mask, p.edgeWidth);
    HighlightCompositePass(c, previous, edge, colours);
}

void HighlightGroup::Draw() {
    using namespace effect_highlight_draw;
    float colours[3][4];
    if (!GetLayerColours(colours)) return;
    for (EffectHighlightElem* e = elements.next_owner(); e != nullptr; e = e->groupLink.next_owner()) {
        // drawLink is rebuilt on each draw: unlinking first drops an element that was drawn last
        // time but is not drawable now. Insertion at the head makes drawList run opposite to
        // elements.
        e->drawLink.unlink();
        if (e->IsDrawable()) e->drawLink.insert_after(drawList);
    }
    const float (*vp)[4] = ViewProjection();
    EffectHighlightMngr* m = EffectHighlightMngr::GetInstance();
    if (vp == nullptr || m == nullptr) return;
    EffectMatrix clip;
    std::memcpy(clip, vp, sizeof clip);
    HighlightDrawContext c;
    c.pool = &m->pool;
    UnionHighlightRects(*this, c, clip);
    // Without a single rectangle c.rect was never set, so the passes must not run.
    if (drawList.empty()) return;
    // Kind 0 draws a glow; every other kind the edge trace.
    kHighlightDrawKinds[preset->kind == 0 ? 0 : 1](*this, c, colours);
}
