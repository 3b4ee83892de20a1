/*
 * Keeps one effect object per kind in a fixed array and forwards callers' requests, stops and
 * parameter changes to it, creating the object the first time it is needed. A frame runs through
 * Update, which clears out stopped requests, starts the stage's colour correction and advances the
 * objects, then through the late updates and the draw entry points. Stage loading reaches the
 * manager through two hooks that register colour-correction blocks and forget them before their
 * memory goes. The glow pass works apart from the array: its begin and end calls share a
 * per-thread record and must run as a pair on one thread.
 */
#include "src/effect/screen_effect_manager.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/post_process.h"
#include "engine/gs/target_packets.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_haze.h"
#include "src/effect/effect_rain.h"
#include "src/effect/thunder.h"
#include "src/effect/weather_managers.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "engine/gs/render_context.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_draw_nodes.h"

// The argument picks which group of streaks is drawn; DrawPostEffects calls it with 2, 1 and 0 in
// turn, between the other effects.
void DrawRain2StreaksAt(int32_t stage);

namespace screen_effect_manager {
namespace {

// ScreenGlowPassEnd samples target 42 and draws the reduced picture into target 12.
constexpr int32_t kGlowSourceTarget = 42;
constexpr int32_t kGlowResultTarget = 12;
constexpr int32_t kAntiAliasTarget = 4;
constexpr uint32_t kGlowColourRegister = 10;

// True only while the manager in the slot came from CreateScreenEffectManager. One placed there
// through ScreenEffectManagerSlot leaves this false, so DestroyScreenEffectManager does not delete
// it.
bool g_madeHere = false;

// The stage data's colour-correction files: the blocks are converted in the loaded file's own memory, and a
// block that releases its files has the regions pointing into them forgotten first.
int32_t RegisterStageColorCorrect(int32_t n, void* bytes, uint32_t size, bool converted) {
    CScreenEffectManager* m = GetScreenEffectManager();
    // With no manager the block is refused with -1, the same value SetColorCorrectData gives for a
    // bad region or a null block.
    return m != nullptr ? m->SetColorCorrectData(n, bytes, size, converted) : -1;
}

void ForgetStageColorCorrect(const void* memory, uint32_t size) {
    if (CScreenEffectManager* m = GetScreenEffectManager()) m->ForgetColorCorrectData(memory, size);
}

bool ValidKind(int32_t k) { return k >= 0 && k < kScreenEffectKindCount; }

// The caller owns the returned object. A new kind needs a case here, and one in ResetRecordOf if
// its record is not a SwitchParams.
CScreenEffectBase* MakeKind(int32_t k) {
    switch (k) {
        case kScreenEffectColorCorrect: return new CScreenEffectColorCorrect();
        case kScreenEffectBlur: return new CScreenEffectBlur();
        case kScreenEffectLensFlare: return new CScreenEffectLensFlare();
        case kScreenEffectFocusBlur: return new CScreenEffectFocusBlur();
        case kScreenEffectRain: return new CScreenEffectRain();
        case kScreenEffectHaze: return new CScreenEffectHaze();
        case kScreenEffectThunder: return new CScreenEffectThunder();
        case kScreenEffectFade: return new CScreenEffectFade();
        case kScreenEffectGradation: return new CScreenEffectGradation();
        case kScreenEffectClip: return new CScreenEffectClip();
        case kScreenEffect2dDisp: return new CScreenEffect2dDisp();
        case kScreenEffectToneMapping: return new CScreenEffectToneMapping();
        default: return nullptr;
    }
}

// The record a reset gives each kind.
void ResetRecordOf(int32_t k, CScreenEffectBase* e) {
    // The record travels as an untyped pointer, so the type built in a case must be the one that
    // kind expects; the compiler cannot catch a mismatch.
    switch (k) {
        case kScreenEffectColorCorrect: {
            ColorCorrectParams p;
            p.Reset();
            e->SetParams(&p);
            break;
        }
        case kScreenEffectBlur: {
            BlurParams p;
            // The remaining fields keep their defaults; zero alpha is what makes this the reset
            // state.
            p.alpha = 0;
            e->SetParams(&p);
            break;
        }
        case kScreenEffectFocusBlur: {
            FocusBlurParams p;
            p.nearAlpha = 0;
            e->SetParams(&p);
            break;
        }
        case kScreenEffectFade: {
            const FadeParams p{0, 0, 0, 0};
            e->SetParams(&p);
            break;
        }
        case kScreenEffectGradation: {
            const GradationParams p = GradationResetDefaults();
            e->SetParams(&p);
            break;
        }
        case kScreenEffectClip: {
            const ClipParams p;
            e->SetParams(&p);
            break;
        }
        case kScreenEffect2dDisp: {
            const DispParams p;
            e->SetParams(&p);
            break;
        }
        case kScreenEffectToneMapping: break;  // nothing reads its record
        // Lens flare, rain, haze and thunder end up here: they share the simple switch record, in
        // its default state.
        default: {
            const SwitchParams p;
            e->SetParams(&p);
            break;
        }
    }
}

// Reverses the four bytes: 0x11223344 becomes 0x44332211. A second swap restores the original,
// which is why SetColorCorrectData has to know whether a block was already converted.
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// A block already registered for some region has been converted in place: its body is what a region
// pointer points at. A region is forgotten before the file that holds it is freed, so no stale address of a
// released file can be mistaken for a converted block.
bool AlreadySwapped(const CScreenEffectColorCorrect* cc, const uint8_t* body) {
    // The test compares addresses, not contents, so it recognises a block registered again for a
    // different region as well as for the same one.
    if (cc == nullptr) return false;
    for (const uint8_t* r : cc->regions)
        if (r != nullptr && r == body) return true;
    return false;
}

}  // namespace
}  // namespace screen_effect_manager

using namespace screen_effect_manager;

// ---- frame tests

uint32_t ScreenEffectFrameStep() { return g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 0; }
bool ScreenEffectPacedFrame() { return g_pActionManager != nullptr && g_pActionManager->IsDrawSkipped(); }
bool ScreenEffectFixedRateFrame() { return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved(); }

// ---- the singleton

CScreenEffectManager*& ScreenEffectManagerSlot() {
    // Returned by reference so that creation, destruction and outside installers all write the
    // same pointer.
    static CScreenEffectManager* manager = nullptr;
    return manager;
}

CScreenEffectManager* GetScreenEffectManager() { return ScreenEffectManagerSlot(); }

void CreateScreenEffectManager() {
    // A manager already in the slot is kept, whoever put it there; in that case neither g_madeHere
    // nor the hooks are touched.
    if (ScreenEffectManagerSlot() != nullptr) return;
    // The category applies to allocations made until the matching pop. The constructor creates the
    // colour correction inside this span, under a nested category that ResetEffect pushes for
    // itself.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    ScreenEffectManagerSlot() = new CScreenEffectManager();
    vqd::heap_pop_category();
    g_madeHere = true;
    stage::g_stageDataHooks.registerColorCorrection = &RegisterStageColorCorrect;
    stage::g_stageDataHooks.forgetColorCorrection = &ForgetStageColorCorrect;
}

void DestroyScreenEffectManager() {
    // A manager installed by someone else stays theirs.
    if (!g_madeHere) return;
    if (CScreenEffectManager* m = ScreenEffectManagerSlot()) {
        // Must come before the delete: the destructor frees the effect objects only, while
        // DestroyAll also ends the weather and thunder actions.
        m->DestroyAll();
        delete m;
    }
    ScreenEffectManagerSlot() = nullptr;
    g_madeHere = false;
    // A hook is cleared only if it still holds this file's function, so one replaced in the
    // meantime survives.
    if (stage::g_stageDataHooks.registerColorCorrection == &RegisterStageColorCorrect)
        stage::g_stageDataHooks.registerColorCorrection = nullptr;
    if (stage::g_stageDataHooks.forgetColorCorrection == &ForgetStageColorCorrect)
        stage::g_stageDataHooks.forgetColorCorrection = nullptr;
}

// Colour correction exists from the start, unlike the other kinds. ccApplied begins at 1, so the
// stage's look is not started until ResetAll or ResetScene sets it to 0.
CScreenEffectManager::CScreenEffectManager() {
    stageColorCorrect.Reset();
    ResetEffect(kScreenEffectColorCorrect);
}

CScreenEffectManager::~CScreenEffectManager() {
    for (CScreenEffectBase*& e : effects) {
        delete e;
        e = nullptr;
    }
}

CScreenEffectColorCorrect* CScreenEffectManager::ColorCorrect() const {
    return static_cast<CScreenEffectColorCorrect*>(effects[kScreenEffectColorCorrect]);
}

// The old object of this kind is deleted first, so pointers obtained from Effect before the call
// are no longer valid. The new object has not been given its reset record; ResetEffect or Start
// does that.
CScreenEffectBase* CScreenEffectManager::CreateEffect(int32_t k) {
    if (!ValidKind(k)) return nullptr;
    delete effects[k];
    effects[k] = MakeKind(k);
    return effects[k];
}

// An existing object is kept and only given its reset record. Requests are not stopped here, which
// is why ResetAll and ResetScene call StopAll first.
void CScreenEffectManager::ResetEffect(int32_t k) {
    if (!ValidKind(k)) return;
    if (effects[k] == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        CreateEffect(k);
        vqd::heap_pop_category();
    }
    if (effects[k] != nullptr) ResetRecordOf(k, effects[k]);
}

// Unlike ResetEffect, this leaves an existing object untouched, so the request functions can call
// it each time without disturbing running requests.
void CScreenEffectManager::EnsureEffect(int32_t k) {
    if (ValidKind(k) && effects[k] == nullptr) ResetEffect(k);
}

void CScreenEffectManager::Start(int32_t k, const void* record) {
    if (!ValidKind(k)) return;
    // Creates the object without the reset record, because the caller's record is written straight
    // afterwards.
    if (effects[k] == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        CreateEffect(k);
        vqd::heap_pop_category();
    }
    if (effects[k] != nullptr) effects[k]->SetParams(record);
}

// The returned number identifies the request in later calls such as UpdateRequest and StopRequest.
// For an invalid kind EnsureEffect creates nothing, and the result is -1.
int32_t CScreenEffectManager::Request(int32_t k, const ScreenEffectTiming& t, const void* record, float start,
                                      float end) {
    EnsureEffect(k);
    CScreenEffectBase* e = Effect(k);
    return e != nullptr ? e->Request(t, record, start, end) : -1;
}

int32_t CScreenEffectManager::RequestTimed(int32_t k, const ScreenEffectTiming& t, const void* record, float start,
                                           float end, int32_t hold) {
    EnsureEffect(k);
    CScreenEffectBase* e = Effect(k);
    return e != nullptr ? e->RequestTimed(t, record, start, end, hold) : -1;
}

int32_t CScreenEffectManager::FadeIn(int32_t k, const void* record, float start, float fade, int32_t hold) {
    EnsureEffect(k);
    CScreenEffectBase* e = Effect(k);
    return e != nullptr ? e->FadeIn(record, start, fade, hold) : -1;
}

int32_t CScreenEffectManager::Transition(int32_t k, const void* record, float start, float fade) {
    EnsureEffect(k);
    CScreenEffectBase* e = Effect(k);
    return e != nullptr ? e->Transition(record, start, fade) : -1;
}

int32_t CScreenEffectManager::RequestStatic(int32_t k, const void* record) {
    EnsureEffect(k);
    CScreenEffectBase* e = Effect(k);
    return e != nullptr ? e->RequestStatic(record) : -1;
}

// From here on, operations on an existing request do not create a missing object: without one
// there can be no request to change, so the call is dropped.
void CScreenEffectManager::UpdateRequest(int32_t k, int32_t n, const ScreenEffectTiming& t, const void* record,
                                         float start, float end) {
    if (CScreenEffectBase* e = Effect(k)) e->UpdateRequest(n, t, record, start, end);
}

void CScreenEffectManager::SetParam(int32_t k, int32_t n, float x) {
    if (CScreenEffectBase* e = Effect(k)) e->SetParam(n, x);
}

void CScreenEffectManager::SetCurveAndMask(int32_t k, int32_t n, const uint8_t* curve, const ScreenMask* mask) {
    if (CScreenEffectBase* e = Effect(k)) e->SetCurveAndMask(n, curve, mask);
}

void CScreenEffectManager::FadeOut(int32_t k, int32_t n, float frames) {
    if (CScreenEffectBase* e = Effect(k)) e->FadeOut(n, frames);
}

void CScreenEffectManager::StopRequest(int32_t k, int32_t n) {
    CScreenEffectBase* e = Effect(k);
    // The slot number is checked here, before either way of stopping is chosen.
    if (e == nullptr || n < 0 || n >= kScreenEffectSlots) return;
    const CActionHActManager* hacts = GetHActManager();
    // A request stops at once if a hact manager exists and is idle, or if time advances and the
    // frame is not paced. Otherwise it is only flagged, and Update calls PurgeStopped on the next
    // frame that is not paced. For example, an active hact with a frame step of 0 leads to
    // FlagStop, while the same hact with a step above 0 on an unpaced frame leads to Stop.
    if (hacts != nullptr && !hacts->IsActive()) {
        e->Stop(n);
    } else if (ScreenEffectFrameStep() != 0 && !ScreenEffectPacedFrame()) {
        e->Stop(n);
    } else {
        e->FlagStop(n);
    }
}

void CScreenEffectManager::StopAll(int32_t k) {
    if (CScreenEffectBase* e = Effect(k)) e->StopAll();
}

void CScreenEffectManager::FinishAutoCommit(int32_t k) {
    if (CScreenEffectBase* e = Effect(k)) e->FinishAutoCommit();
}

float CScreenEffectManager::GetWeight(int32_t k, int32_t n) const {
    const CScreenEffectBase* e = Effect(k);
    // A kind that has not been created reports weight 0, the same as one with no influence.
    return e != nullptr ? e->GetWeight(n) : 0.0f;
}

// The entry is set to null so that a later request creates the object afresh and the destructor
// does not free it twice.
void CScreenEffectManager::DestroyEffect(int32_t k) {
    if (!ValidKind(k)) return;
    delete effects[k];
    effects[k] = nullptr;
}

void CScreenEffectManager::DestroyAll() {
    for (int32_t k = 0; k < kScreenEffectKindCount; ++k) DestroyEffect(k);
    // These actions live in the action manager rather than in the array, so deleting the effect
    // objects does not end them. Ones that are not running are skipped.
    for (int32_t id : {kActionIdRainManager, kActionIdRain2Manager, kActionIdHazeManager, kThunderActionId})
        if (CActionBase* a = GetActionById(id)) a->DestroyNow();
}

void CScreenEffectManager::ResetAll() {
    // Makes the next Update start the stage's colour correction again, over the plain record the
    // loop below gives it. The stored stage record itself is kept.
    ccApplied = 0;
    for (int32_t k = 0; k < kScreenEffectKindCount; ++k) {
        StopAll(k);
        // Creates any missing kind, so after this loop the array is fully populated.
        ResetEffect(k);
    }
}

void CScreenEffectManager::ResetScene() {
    ccApplied = 0;
    for (int32_t k = 0; k < kScreenEffectKindCount; ++k) {
        // These two keep their running requests and records. Colour correction still gets the
        // stage's record again, because ccApplied was cleared above.
        if (k == kScreenEffectColorCorrect || k == kScreenEffectFocusBlur) continue;
        StopAll(k);
        ResetEffect(k);
    }
}

void CScreenEffectManager::ResetWeather() {
    const SwitchParams off;
    // Start creates a missing object and replaces the record in one step. Thunder goes through
    // ResetEffect below, which gives it the same default switch record.
    Start(kScreenEffectRain, &off);
    Start(kScreenEffectHaze, &off);
    ResetEffect(kScreenEffectThunder);
}

void CScreenEffectManager::ResetClip() {
    auto* clip = static_cast<CScreenEffectClip*>(Effect(kScreenEffectClip));
    if (clip == nullptr) return;
    // Writes the working values directly and applies them to the camera within this call, without
    // waiting for an update. A clip object that does not exist is not created.
    clip->working = ClipParams();
    clip->ApplyToCamera(true);
}

// The order matters: flagged requests are purged first, then the stage's look is started, so the
// kinds advance with both already settled.
void CScreenEffectManager::Update() {
    const bool paced = ScreenEffectPacedFrame();
    if (!paced)
        for (CScreenEffectBase* e : effects)
            if (e != nullptr) e->PurgeStopped();
    ApplyStageColorCorrect();
    // At full rate every frame updates all kinds. At the fixed half rate the paced frame updates
    // all of them and the other frame only blur and clip, so the rest advance once per pair.
    const bool everyKind = paced || !ScreenEffectFixedRateFrame();
    for (int32_t k = 0; k < kScreenEffectKindCount; ++k) {
        CScreenEffectBase* e = effects[k];
        if (e == nullptr) continue;
        if (everyKind || k == kScreenEffectBlur || k == kScreenEffectClip) e->Update();
    }
}

void CScreenEffectManager::LateUpdate() {
    // Clip is left out so that the caller can run LateUpdateClip at its own point in the frame.
    for (int32_t k = 0; k < kScreenEffectKindCount; ++k)
        if (k != kScreenEffectClip) LateUpdateEffect(k);
}

void CScreenEffectManager::LateUpdateClip() { LateUpdateEffect(kScreenEffectClip); }

void CScreenEffectManager::LateUpdateEffect(int32_t k) {
    if (CScreenEffectBase* e = Effect(k)) e->LateUpdate();
}

void CScreenEffectManager::DrawEffect(int32_t k) {
    CScreenEffectBase* e = Effect(k);
    if (e == nullptr) return;
    e->Draw();
    // Cleared after Draw, so marks set since the last draw are still there while it runs. Drawing
    // a kind twice in one frame shows the second call cleared marks.
    e->changed = 0;
    e->driven = 0;
}

void CScreenEffectManager::ApplyStageColorCorrect() {
    if (ccApplied != 0) return;
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    // ccApplied stays 0 on this path, so Update tries again every frame until the stage exists and
    // has loaded.
    if (stage == nullptr || stage->IsLoaded() == 0) return;
    ccApplied = 1;
    if (haveStageColorCorrect != 0) {
        Start(kScreenEffectColorCorrect, &stageColorCorrect);
        return;
    }
    // No block for region 0 has arrived, so the plain record becomes the stage's look. Storing it
    // lets later resets take the branch above.
    ColorCorrectParams p;
    p.Reset();
    Start(kScreenEffectColorCorrect, &p);
    stageColorCorrect = p;
    haveStageColorCorrect = 1;
}

// Accepts two layouts: a bare 284-byte body, or a 16-byte header followed by a body of 308 bytes
// (version 1) or 316 bytes (version 2). The bare form counts as version 0. The block is converted
// in place and then referenced, so its memory must stay valid until ForgetColorCorrectData is
// called for it.
int32_t CScreenEffectManager::SetColorCorrectData(int32_t n, void* block, uint32_t size, bool converted) {
    if (n < 0 || n >= CScreenEffectColorCorrect::kRegions || block == nullptr) return -1;
    auto* bytes = static_cast<uint8_t*>(block);
    uint32_t bodyAt = 0;
    uint32_t bodyBytes = 284;
    int32_t version = 0;
    // Done before the test below, which needs the colour-correction object's list of regions.
    EnsureEffect(kScreenEffectColorCorrect);
    const bool swapped = converted || AlreadySwapped(ColorCorrect(), bytes + (size != 284 ? 16 : 0));
    if (size != 284) {
        if (size < 16) return -1;
        uint32_t header[4];
        // The header is checked in a local copy. The block itself is written only after the
        // version and size pass, so a refused block keeps its original byte order and can be
        // offered again.
        std::memcpy(header, bytes, sizeof header);
        if (!swapped)
            for (uint32_t& w : header) w = Swap32(w);
        version = int32_t(header[2]);
        if (version == 1)
            bodyBytes = 308;
        else if (version == 2)
            bodyBytes = 316;
        else
            return int32_t(header[3]);
        // The body must lie inside the block.
        if (size - 16 < bodyBytes) return int32_t(header[3]);
        if (!swapped) {
            for (int i = 0; i < 4; ++i) {
                const uint32_t w = header[i];
                std::memcpy(bytes + 4 * i, &w, 4);
            }
        }
        bodyAt = 16;
    }
    uint8_t* body = bytes + bodyAt;
    if (!swapped) {
        // The whole body is treated as 32-bit words: 71, 77 or 79 of them for the three body
        // sizes. Copying through a local word avoids any demand on the block's alignment.
        for (uint32_t i = 0; i + 4 <= bodyBytes; i += 4) {
            uint32_t w;
            std::memcpy(&w, body + i, 4);
            w = Swap32(w);
            std::memcpy(body + i, &w, 4);
        }
    }
    ColorCorrectParams record;
    record.Reset();
    // The body starts at the record's second word; the first word is not in the file and keeps its
    // reset value. The longest body ends at byte 4 + 316 = 320, and the record must be at least
    // that large. Growing a body size means checking this limit.
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + 4, body, bodyBytes);
    // The older layouts do not supply these fields, so they get fixed values after the copy.
    if (version != 2) {
        for (float& s : record.glowScale) s = 1.0f;
        record.probeBlend = 0.0f;
        record.regionFade = 0.0f;
        record.coverageThreshold = -1.0f;
        record.coverageFade = 0.0f;
    }
    // Region 0 doubles as the stage's overall look. It is only stored here; ApplyStageColorCorrect
    // starts it once ccApplied is 0 and the stage has loaded.
    if (n == 0) {
        stageColorCorrect = record;
        haveStageColorCorrect = 1;
    }
    if (CScreenEffectColorCorrect* cc = ColorCorrect()) {
        // The registered pointer is the body, past any header, which is the address AlreadySwapped
        // compares. The byte count goes with it because the body length depends on the version.
        cc->SetRegion(n, body);
        cc->regionBytes[n] = bodyBytes;
    }
    return 0;
}

int32_t CScreenEffectManager::ForgetColorCorrectData(const void* memory, uint32_t size) {
    CScreenEffectColorCorrect* cc = ColorCorrect();
    if (cc == nullptr || memory == nullptr) return 0;
    const auto begin = reinterpret_cast<uintptr_t>(memory);
    // The end is exclusive. For 0x200 bytes at 0x1000, a region at 0x1010 is emptied and one at
    // 0x1200, the start of the next block, is kept.
    const uintptr_t end = begin + size;
    int32_t forgotten = 0;
    for (int32_t n = 0; n < CScreenEffectColorCorrect::kRegions; ++n) {
        const auto at = reinterpret_cast<uintptr_t>(cc->regions[n]);
        if (cc->regions[n] == nullptr || at < begin || at >= end) continue;
        // The look already on screen is a copy and stays; the region just no longer answers the probes.
        cc->SetRegion(n, nullptr);
        ++forgotten;
    }
    return forgotten;
}

// ---- draw entry points

void CScreenEffectManager::DrawPostEffects() {
    // Called directly rather than through DrawEffect, so the changed and driven marks remain for
    // DrawColorGrading later.
    if (CScreenEffectColorCorrect* cc = ColorCorrect()) cc->DrawGlow();
    // Streak groups 2, 1 and 0 are interleaved with the effects, so group 2 goes through focus
    // blur, lens flare and blur, while group 0 is drawn over their result. Reordering these calls
    // changes what gets blurred.
    DrawRain2StreaksAt(2);
    DrawEffect(kScreenEffectFocusBlur);
    DrawRain2StreaksAt(1);
    DrawEffect(kScreenEffectLensFlare);
    DrawEffect(kScreenEffectBlur);
    DrawRain2StreaksAt(0);
}

void CScreenEffectManager::DrawColorGrading() { DrawEffect(kScreenEffectColorCorrect); }

void CScreenEffectManager::Draw2dEffects() {
    DrawEffect(kScreenEffect2dDisp);
    DrawEffect(kScreenEffectGradation);
    // Fade comes last so that it covers the display and gradation effects as well.
    DrawEffect(kScreenEffectFade);
}

void CScreenEffectManager::Draw2dDisp() { DrawEffect(kScreenEffect2dDisp); }

void CScreenEffectManager::RecordAntiAliasing() {
    const uint32_t t = uint32_t(CRenderTarget::GetTextureId(kAntiAliasTarget) + 1);
    // The same texture is passed twice, so the result replaces the picture in target 4.
    vqd::gs_anti_alias(0, t, t);
}

void CScreenEffectManager::RecordSharpening() {
    const uint32_t a = uint32_t(CRenderTarget::GetTextureId(4) + 1);
    const uint32_t b = uint32_t(CRenderTarget::GetTextureId(2) + 1);
    const uint32_t c = uint32_t(CRenderTarget::GetTextureId(5) + 1);
    // An upscaled picture goes to target 5 only for a small window, which the 2-D pass then copies into
    // target 2; on a full-size window the pass composes nothing into 2 and the result must land there.
    vqd::gs_sharpen(0, a, b, c, g_ScreenSizes.smallWindow != 0 ? 1u : 0u);
}

ScreenGlowRecord& CurrentScreenGlowRecord() {
    // One record per thread lets several threads record at once without locking, but
    // ScreenGlowPassEnd must run on the thread that ran ScreenGlowPassBegin to find the saved
    // light set.
    thread_local ScreenGlowRecord record;
    return record;
}

int32_t CScreenEffectManager::ScreenGlowPassBegin() {
    ScreenGlowRecord& r = CurrentScreenGlowRecord();
    CActLightManager* lights = GetLightManager();
    const uint32_t slot = vqd::gs_worker_slot();
    // Saved before SetLightSet(0) below replaces it; ScreenGlowPassEnd puts it back.
    if (lights != nullptr && slot < kLightSlots) r.savedLighting = lights->lightSet[slot];
    const PassNodeList* list = g_pActionManager != nullptr ? &g_pActionManager->m_framePassLists[13] : nullptr;
    // With nothing to draw in pass 13, the function leaves before it changes any render state, so
    // there is nothing for ScreenGlowPassEnd to undo.
    if (list == nullptr || list->count == 0) {
        r.active = 0;
        r.flag = 0;
        return 0;
    }
    r.active = 1;
    r.flag = 1;
    r.constant = 1.0f;
    for (float& c : r.colour) c = 1.0f;
    vqd::gs_clear(1, 0xFF000000u);
    // The glow source takes no screen-space shadow on this thread.
    if (g_pShadowMap != nullptr && slot < kShadowMapSlots) g_pShadowMap->m_screenShadowActive[slot] = 0;
    // The glow source is drawn unlit and black unless a material gives it light of its own.
    if (lights != nullptr) lights->SetLightSet(0);
    vqd::gs_set_color_rgb(0xFF000000u);
    return 1;
}

void CScreenEffectManager::ScreenGlowPassEnd() {
    ScreenGlowRecord& r = CurrentScreenGlowRecord();
    // Undoes the black draw colour set at the start of the pass, so that later draws are not
    // darkened.
    vqd::gs_set_color_rgb(0xFFFFFFFFu);
    for (float& c : r.colour) c = 1.0f;
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), kGlowColourRegister, r.colour, 1);
    r.active = 0;
    if (CActLightManager* lights = GetLightManager()) lights->SetLightSet(r.savedLighting);
    // Down-sample the glow source into the target the colour correction's glow reads.
    CRenderTarget::SetTextureAddress(kGlowSourceTarget, 0, 0, 0);
    const float h = g_ScreenSizes.renderSize[1];
    // One texel in the vertical direction: a height of 720 gives 1/720, about 0.0014. A height of
    // 0 gives a step of 0 instead of a division by zero.
    const float step[1][4] = {{0.0f, h > 0.0f ? 1.0f / h : 0.0f, 0.0f, 0.0f}};
    effect_draw::SetEffectConstants(step, 1);
    // The earlier target is remembered and selected again at the end, so the caller's target is
    // unchanged by this pass.
    const int32_t previous = CRenderTarget::Select(kGlowResultTarget);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetScreenCopyPixelProgram("ps_down_sample");
    CRenderTarget::SetTextureFilter(kGlowSourceTarget, 1);
    CRenderTarget::SetTexture(kGlowSourceTarget, 0);
    CRenderTarget::DrawFull(0xFFFFFFFFu);
    CRenderTarget::Select(previous);
}
