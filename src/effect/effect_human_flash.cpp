/*
 * Fades and draws the rim flashes of humans, and lets timelines start and end them. Init links a
 * flash into the manager, which from then on owns it: once a frame IsActive steps each flash and
 * deletes the finished ones, and RunPass draws those that remain. The timeline player keeps only a
 * handle, because a flash can die before the player does; the flash's destructor clears such
 * handles. While a timeline flash has not been ended, the player sets its intensity, and after
 * that Step fades it out.
 */
#include "src/effect/effect_human_flash.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/cloth_human.h"
#include "src/cloth_obj_mesh.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_pass.h"
#include "src/mesh_human.h"

namespace {
namespace effect_human_flash {

// The built-in block 0 as stored: big-endian words.
uint32_t g_builtIn[1][kHumanFlashDataWords] = {{
    0x02000000u,  // version 2
    0x6666663Fu,  // t 0.9
    0x00000000u,  // l 0
    0x0000003Fu,  // m 0.5
    0xCDCC4C3Eu,  // o 0.2
    0x9A99193Eu,  // tint 0.15
    0x0000803Eu,  // 0.25
    0xCDCC0C3Fu,  // 0.55
    0xCDCCCC3Eu,  // second-layer weight 0.4
    0x0000803Fu,  // fade-in 1
    0x00002041u,  // fade-out 10
    0x00000000u,  // hold mode 0
    0x00000000u,  // start condition 0
}};
// Guards the swap in GetHumanFlashData, which works in place: a second run would turn the words
// back to big-endian.
bool g_converted = false;

// Reverses the four bytes: 0x6666663F becomes 0x3F666666, which is 0.9 as a float.
uint32_t Swap(uint32_t w) { return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24); }

// A time that is not a finite number would keep the flash from ever fading in or out: it counts as 0.
float FiniteTime(float v) { return std::isfinite(v) ? v : 0.0f; }

void Upgrade(HumanFlashData* d) {
    d->fadeIn = FiniteTime(d->fadeIn);
    d->fadeOut = FiniteTime(d->fadeOut);
    if (d->version == 0) d->holdMode = 0, d->startCondition = 0;
    if (d->version == 1) d->startCondition = 0;
    // Stamped last, since the tests above need the version the data came with.
    d->version = kHumanFlashVersion;
}

bool ConditionHolds(int32_t condition, const Fighter* f) {
    const bool skill = f != nullptr && f->HasSkill(kHumanFlashSkill) != 0;
    if (condition == 1) return skill;
    if (condition == 2) return !skill;
    return true;  // 0, and values the data does not use
}

int32_t TextureHandle(const vqd::cgs_model* m, const vqd::cgs_model_part* p, uint32_t slot, int32_t fallback) {
    // Each gap on the way to a texture ends in the fallback: no part, a slot past the part's
    // count, an index outside the model's table, or handle 0. A handle of 8 gives texture id 7.
    if (p == nullptr || p->texture_slots <= slot) return fallback;
    const uint32_t index = p->textures[slot];
    if (index > 32766 || m->texture_handles == nullptr || index >= m->texture_count) return fallback;
    // Model texture handles are one above the texture id a slot takes (handle 0: none).
    const uint32_t handle = m->texture_handles[index];
    return handle != 0 ? int32_t(handle) - 1 : fallback;
}

// One cloth object under the flash's programs: a cloth with a draw record binds its kind-0 texture at slot 0
// (0 without one) and its kind-5 texture at slot 5 (2 without one), a later entry of a kind winning, and
// draws its piece; cloth that only moves bones has no record and is drawn with the parts.
void DrawFlashCloth(CClothObjChara* object, void*) {
    const ClothDrawRecord* record = object != nullptr ? object->GetDrawRecord() : nullptr;
    if (record == nullptr) return;
    int32_t slot0 = 0;
    int32_t slot5 = 2;
    for (const ClothDrawRecord::TextureEntry& e : record->textures) {
        if (e.kind == 0) slot0 = e.texture;
        else if (e.kind == 5) slot5 = e.texture;
    }
    effect_draw::SetTexture(0, slot0);
    effect_draw::SetTexture(5, slot5);
    auto* mesh = dynamic_cast<CClothObjMesh*>(object);
    ClothPieceDrawPositions(mesh != nullptr ? mesh->Mesh() : nullptr);
}

}  // namespace effect_human_flash
}  // namespace

const HumanFlashData* GetHumanFlashData(int32_t index) {
    using namespace effect_human_flash;
    if (index != 0) return nullptr;
    static HumanFlashData converted;
    if (!g_converted) {
        for (uint32_t& w : g_builtIn[0]) w = Swap(w);
        static_assert(sizeof g_builtIn[0] == sizeof(HumanFlashData));
        std::memcpy(&converted, g_builtIn[0], sizeof converted);
        g_converted = true;
    }
    return &converted;
}

bool ReadHumanFlashData(const uint8_t* kind, size_t size, HumanFlashData* out) {
    // The flash data starts after one leading word, so at least 4 + 52 = 56 bytes are needed.
    // Copying also avoids any demand on the alignment of kind.
    if (kind == nullptr || size < 4 + sizeof(HumanFlashData)) return false;
    std::memcpy(out, kind + 4, sizeof *out);
    effect_human_flash::Upgrade(out);
    return true;
}

void HumanFlashHandle::TieTo(EffectHumanFlash* f) {
    Untie();
    if (f == nullptr) return;
    flash = f;
    link.insert_after(f->handles);
}

void HumanFlashHandle::Untie() {
    flash = nullptr;
    link.unlink();
}

// Untie takes the handle out of the list, so the loop ends when the list is empty, and no handle
// is left with a pointer to the freed flash.
EffectHumanFlash::~EffectHumanFlash() {
    while (HumanFlashHandle* h = handles.next_owner()) h->Untie();
    listLink.unlink();
}

bool EffectHumanFlash::Init(const HumanFlashRequest& r) {
    if (r.data == nullptr) return false;
    hold = -1.0f;
    fade = -1.0f;
    elapsed = 0.0f;
    autoMode = r.autoMode;
    human = r.human;
    draw = r.draw;
    data = *r.data;
    data.fadeIn = effect_human_flash::FiniteTime(data.fadeIn);
    data.fadeOut = effect_human_flash::FiniteTime(data.fadeOut);
    // Draw divides by edgeEnd - edgeStart, so the ends are kept apart: 0.5 and 0.5 become 0.5 and
    // 0.501, and a reversed pair is treated the same way.
    if (data.edgeEnd - data.edgeStart < 0.001f) data.edgeEnd = data.edgeStart + 0.001f;
    EffectHumanFlashMngr* m = CreateEffectManager<EffectHumanFlashMngr>(1);
    if (m == nullptr) return false;
    // Linked only after the steps that can fail, so a flash whose Init returned false is not in
    // the manager's list.
    listLink.insert_after(m->flashes);
    intensity = data.fadeIn < kBodyEpsilon ? 1.0f : 0.0f;
    return true;
}

void EffectHumanFlash::End(float a, float b) {
    a = effect_human_flash::FiniteTime(a);
    b = effect_human_flash::FiniteTime(b);
    if (a <= 0.0f && b <= 0.0f) {
        // The object is gone after this, so a caller must not touch the flash once End returns
        // with both times at 0 or less.
        delete this;
        return;
    }
    // A negative value means that no end was asked for yet; otherwise the smaller one stays.
    // End(30, 10) followed at once by End(5, 20) leaves hold 5 and fade 10.
    hold = hold < 0.0f ? a : (a < hold ? a : hold);
    fade = fade < 0.0f ? b : (b < fade ? b : fade);
}

bool EffectHumanFlash::Step(float t) {
    if (autoMode != 0) {
        elapsed += t;
        // Rises in proportion until the fade-out begins: 4 frames into a fade-in of 10 the
        // intensity is 0.4.
        if (fade <= 0.0f) intensity = data.fadeIn < kBodyEpsilon ? 1.0f : (elapsed / data.fadeIn < 1.0f ? elapsed / data.fadeIn : 1.0f);
        if (elapsed >= data.fadeIn) {
            // The manager deletes the flash when Step returns false, so deleting it through End
            // here would free it twice.
            if (data.fadeOut <= 0.0f) return false;  // End would delete it at once
            End(0.0f, data.fadeOut);
        }
    }
    if (hold > 0.0f) {
        hold -= t;
        if (hold > 0.0f) return true;
    }
    // Still negative while nobody has called End: the flash stays alive at its present intensity.
    if (fade < 0.0f) return true;
    fade -= t;
    if (fade <= 0.0f) return false;
    // fade + t is the value before this step, so the factors add up to a straight line from
    // whatever intensity the flash had. With 10 frames and steps of 1 they are 9/10 and then 8/9,
    // which leaves 0.8 after two steps.
    intensity = intensity * fade / (fade + t);
    return true;
}

void EffectHumanFlash::Draw(const float colour[4], uint32_t blendPreset) {
    using namespace effect_human_flash;
    if (draw == nullptr) return;
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    effect_draw::SetBlendPreset(blendPreset);
    effect_draw::SetDepthMode(1);
    effect_draw::SetPrograms("vs_hflash_edge", "ps_hflash_edge");
    const float x = intensity;
    const float span = data.edgeEnd - data.edgeStart;
    // The second and third values are (v - edgeStart) / span at v = 0 and v = 1. With edges 0.1
    // and 0.5 the span is 0.4 and they are -0.25 and 2.25. Intensity scales both the glow and the
    // colour.
    const float rows[2][4] = {{data.edge, -data.edgeStart / span, (1.0f - data.edgeStart) / span, data.glowScale * x},
                              {colour[0] * x, colour[1] * x, colour[2] * x, colour[3] * x}};
    effect_draw::SetDrawConstants(rows, 2);
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next) {
        CHumanMesh* mesh = o->Mesh();
        if (mesh == nullptr || mesh->model == nullptr || mesh->meshParts == nullptr) continue;
        const uint64_t pass = draw->PieceMaskOf(o);
        const vqd::cgs_model* m = mesh->model;
        const float (*palette)[16] = draw->PaletteOf(o);
        uint32_t n = 0;
        const uint32_t total = mesh->SectionCount();
        for (uint32_t i = 0; i < total && n < kBodyMaxSections; ++i) {
            const vqd::cgs_model_mesh* s = &m->meshes[i];
            // A section is drawn only when its part mask holds all the bits of the piece mask; one
            // shared bit is not enough.
            if ((mesh->meshParts[s->index] & pass) != pass) continue;
            ++n;
            const vqd::cgs_model_part* p = mesh->SectionMaterial(s);
            effect_draw::SetTexture(0, TextureHandle(m, p, 0, 0));
            effect_draw::SetTexture(5, TextureHandle(m, p, 5, 2));
            if (palette != nullptr && !mesh->SetSectionMatrices(s, palette)) continue;
            mesh->DrawSection(s);
        }
    }
    if (draw->m_cloth != nullptr) {
        effect_draw::SetCullMode(2);
        vqd::gs_set_world_default();
        // Only the vertex program changes for cloth; the pixel program and the constants set for
        // the body stay in force.
        effect_draw::SetVertexProgram("vs_hflash_edge_cloth");
        draw->DrawCloth(0xFFFFFFFFu, DrawFlashCloth, nullptr, g_HumanClothDrawOption);
    }
}

EffectHumanFlashMngr::~EffectHumanFlashMngr() {
    rimLink.unlink();
    secondLink.unlink();
    while (EffectHumanFlash* f = flashes.next_owner()) delete f;
}

int32_t EffectHumanFlashMngr::Setup() {
    MoveEffectUpdaterToGroup(this, 7, &rimLink);
    MoveEffectUpdaterToGroup(this, 5, &secondLink);
    return 1;
}

int32_t EffectHumanFlashMngr::IsActive() {
    const float t = EffectFrameStep();
    for (EffectHumanFlash* f = flashes.next_owner(); f != nullptr;) {
        // Fetched first, because a flash that has finished is deleted and takes its link with it.
        EffectHumanFlash* next = f->listLink.next_owner();
        if (!f->Step(t)) delete f;
        f = next;
    }
    return flashes.empty() ? 0 : 1;
}

void EffectHumanFlashMngr::RunPass(int32_t drawList) {
    for (EffectHumanFlash* f = flashes.next_owner(); f != nullptr; f = f->listLink.next_owner()) {
        if (f->human != nullptr && BodyHumanHidden(f->human)) continue;
        if (drawList == 5) {
            // The second layer is the tint scaled down: weight 0.25 turns 1.0, 1.2, 2.0 into 0.25,
            // 0.3, 0.5. A weight near zero skips the draw.
            const float w = f->data.secondWeight;
            if (w < kBodyEpsilon) continue;
            const float colour[4] = {f->data.tint[0] * w, f->data.tint[1] * w, f->data.tint[2] * w, 0.0f};
            f->Draw(colour, 0);
        } else {
            const float colour[4] = {f->data.tint[0], f->data.tint[1], f->data.tint[2], 0.0f};
            f->Draw(colour, 8);
        }
    }
}

// ---- the timeline player

EffectHumanFlashEventPlayer::~EffectHumanFlashEventPlayer() {
    End();
    handle.Untie();
}

bool EffectHumanFlashEventPlayer::Begin(const EffectEventParams& params) {
    using namespace effect_human_flash;
    Fighter* f = params.fighterSlot < 32 ? GetFighterBySlot(params.fighterSlot) : nullptr;
    if (f != nullptr && f->IsFlashBlocked()) return true;
    const EffectCmnData* e = params.element;
    HumanFlashData data;
    if (e == nullptr || !ReadHumanFlashData(e->kind, e->kindSize, &data)) return true;  // nothing to start
    if (!ConditionHolds(data.startCondition, f)) return true;
    holdTime = f != nullptr ? float(f->GetFlashHoldFrames()) : 30.0f;
    if (params.human == nullptr) return false;
    EffectHumanFlash* flash = StartHumanFlashByData(params.human, data);
    if (flash == nullptr) return false;
    handle.TieTo(flash);
    return true;
}

void EffectHumanFlashEventPlayer::Update(const EffectEventParams& params) {
    EffectHumanFlash* f = handle.Get();
    // Once a fade-out is running the intensity belongs to Step, and writing it here would undo the
    // fade.
    if (f == nullptr || f->fade > 0.0f) return;
    if (f->data.fadeIn < kBodyEpsilon) {
        f->intensity = 1.0f;
        return;
    }
    const float start = params.element != nullptr ? params.element->start : 0.0f;
    // Computed from the timeline's time rather than added up, so a jump in time gives the matching
    // value: start 100, time 105 and a fade-in of 10 give 0.5.
    const float v = (params.time - start) / f->data.fadeIn;
    f->intensity = v < 1.0f ? v : 1.0f;
}

void EffectHumanFlashEventPlayer::End() {
    EffectHumanFlash* f = handle.Get();
    if (f == nullptr) return;
    // Untied before End, which may delete the flash; f was read beforehand because Untie clears
    // the handle's pointer.
    handle.Untie();
    f->End(f->data.holdMode == 1 ? holdTime : 0.0f, f->data.fadeOut);
}
