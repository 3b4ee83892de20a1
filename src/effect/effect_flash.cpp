/*
 * Keeps a list of fading glows and draws each as one quad. AddFlash makes the manager when needed
 * and links the new flash into its list, which owns it; callers hold only handles, which a dying
 * flash resets. IsActive ages the flashes and deletes the expired ones, while RunPass draws what
 * is left without ageing it.
 */
#include "src/effect/effect_flash.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/render_target/render_target.h"

void FlashHandle::TieTo(EffectFlash* f) {
    Untie();
    if (f == nullptr) return;
    flash = f;
    link.insert_after(f->handles);
}

void FlashHandle::Untie() {
    flash = nullptr;
    link.unlink();
}

// Untie takes the handle out of this list, so the loop ends once the last handle is gone.
EffectFlash::~EffectFlash() {
    while (FlashHandle* h = handles.next_owner()) h->Untie();
    listLink.unlink();
}

bool EffectFlash::Update(float t) {
    if (!(life > 0.0f)) return true;  // never ages
    life -= t;
    if (life <= 0.0f) return false;
    // The life is already reduced here, so life + t is its value before the step. The factors
    // multiply to a straight line: from life 10 with steps of 1, 9/10 and then 8/9 leave 0.8 of
    // the first colour.
    const float k = life / (life + t);
    for (float& c : colour) c *= k;
    return true;
}

// Deleting a flash unlinks it, so each round finds the next one until the list is empty.
EffectFlashMngr::~EffectFlashMngr() {
    drawLink.unlink();
    while (EffectFlash* f = flashes.next_owner()) delete f;
}

int32_t EffectFlashMngr::Setup() {
    MoveEffectUpdaterToGroup(this, 9, &drawLink);
    return 1;
}

EffectFlash* EffectFlashMngr::AddFlash(FlashHandle* handle, const FlashRequest& request) {
    // The negated comparisons refuse NaN as well. An infinite life would make Update divide
    // infinity by infinity and turn the colour into NaN.
    if (!(request.size > 0.0f) || !std::isfinite(request.size) || !(request.life > 0.0f) ||
        !std::isfinite(request.life))
        return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    EffectFlash* f = nullptr;
    if (EffectFlashMngr* m = CreateEffectManager<EffectFlashMngr>(1)) {
        f = new (std::nothrow) EffectFlash;
        if (f != nullptr) {
            f->life = request.life;
            f->size = request.size;
            std::memcpy(f->position, request.position, sizeof f->position);
            std::memcpy(f->colour, request.colour, sizeof f->colour);
            f->listLink.insert_after(m->flashes);
            if (handle != nullptr) handle->TieTo(f);
        }
    }
    vqd::heap_pop_category();
    return f;
}

EffectFlash* AddLightElementFlash(FlashHandle* handle, float intensity, float fadeRate, float size,
                                  const float position[3], const uint8_t colourBytes[4]) {
    FlashRequest r;
    // Intensity 2 with rate -0.1 gives 20 frames. A rate of 0 gives an infinite life, which
    // AddFlash refuses, so a light that does not fade gets no flash.
    r.life = fadeRate != 0.0f ? std::fabs(intensity / fadeRate) : INFINITY;
    r.size = size;
    std::memcpy(r.position, position, 3 * sizeof(float));
    r.position[3] = 1.0f;
    for (int i = 0; i < 4; ++i) r.colour[i] = float(colourBytes[i]) / 255.0f * intensity;
    return EffectFlashMngr::AddFlash(handle, r);
}

int32_t EffectFlashMngr::IsActive() {
    const float t = EffectFrameStep();
    for (EffectFlash* f = flashes.next_owner(); f != nullptr;) {
        // Read before the delete, because the link lives inside the flash.
        EffectFlash* next = f->listLink.next_owner();
        if (!f->Update(t)) delete f;
        f = next;
    }
    return flashes.empty() ? 0 : 1;
}

void EffectFlashMngr::RunPass(int32_t) {
    if (flashes.empty()) return;
    CRenderTarget::Copy(CRenderTarget::GetCurrent(), kFlashSceneCopyTarget, 0, 0);
    const int32_t previous = CRenderTarget::GetCurrent();
    CRenderTarget::Select(kFlashTarget);
    const int32_t depth = CRenderTarget::GetTextureId(kFlashDepthTarget);
    const int32_t scene = CRenderTarget::GetTextureId(kFlashSceneCopyTarget);
    for (int32_t texture : {depth, scene}) {
        vqd::gs_set_texture_filter(texture, 1);
        vqd::gs_set_texture_address(texture, 0, 0, 0);
    }
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetBlendPreset(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetTexture(0, depth);
    effect_draw::SetTexture(1, scene);
    effect_draw::SetShaderPair("fx_flash_scat");
    const vqd::render_context* c = vqd::gs_current_render_context();
    for (EffectFlash* f = flashes.next_owner(); f != nullptr; f = f->listLink.next_owner()) {
        float v[3] = {f->position[0], f->position[1], f->position[2]};
        if (c != nullptr) {
            const float(*m)[4] = c->transform.view.m;
            // The position is treated as a row vector, so the translation comes from m[3].
            for (int k = 0; k < 3; ++k)
                v[k] = f->position[0] * m[0][k] + f->position[1] * m[1][k] + f->position[2] * m[2][k] + m[3][k];
        }
        // The first row ends with the centre's squared length: (1, 2, 2) gives 9. Size 2 gives 2,
        // 4 and a last value of 0.35 / 4 = 0.0875; AddFlash admits only sizes above 0, so the
        // divisor is not zero for its flashes.
        const float rows[3][4] = {{v[0], v[1], v[2], v[0] * v[0] + v[1] * v[1] + v[2] * v[2]},
                                  {f->size, f->size * f->size, 0.0f, 0.0f},
                                  {f->colour[0], f->colour[1], f->colour[2], 0.35f / (2.0f * f->size)}};
        effect_draw::SetDrawConstants(rows, 3);
        auto* q = static_cast<float*>(vqd::gs_begin_quads(4, 3 * sizeof(float)));
        if (q == nullptr) continue;
        // The corners are the same for each flash; place and size reach the shader through the
        // constants alone.
        const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        std::memcpy(q, quad, sizeof quad);
        vqd::gs_end_quads();
    }
    CRenderTarget::Select(previous);
}
