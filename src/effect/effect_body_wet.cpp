/*
 * Keeps a wetness level for each bone of a character and draws the skinned meshes again with a
 * threshold that follows it. Each IsActive call lets the linked elements update their levels and
 * then eases the fourth coverage value towards them; RunPass draws the elements, sorted by alpha
 * into an opaque and a fading pass. Live humans change through the rain query, cut-scene objects
 * through SetLevel, and the latter are shared per draw by a reference count. Elements unlink
 * themselves on destruction; the manager holds links to them but does not own them.
 */
#include "src/effect/effect_body_wet.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

const char* const kBodyWetSkippedSuffixes[4] = {"face_di", "eye_b_di", "mouth_di", "body_di"};

namespace {
namespace effect_body_wet {

// Bone, scale and cap. Update limits the height factor to cap before scaling, so with a range of
// 2.2 bone 11 rises in the rain by at most 2.2 * 0.65 * 0.511, about 0.73.
constexpr EffectBodyWet::UpperEntry kUpperLarge[10] = {{12, 1, 1}, {11, 0.65f, 0.511f}, {25, 1, 1}, {26, 1, 1},
                                                       {27, 1, 1}, {28, 1, 1},          {48, 1, 1}, {49, 1, 1},
                                                       {50, 1, 1}, {51, 1, 1}};
constexpr EffectBodyWet::UpperEntry kUpperOther[10] = {{12, 1, 1}, {11, 0.65f, 0.511f}, {58, 1, 1}, {59, 1, 1},
                                                       {60, 1, 1}, {61, 1, 1},          {82, 1, 1}, {83, 1, 1},
                                                       {84, 1, 1}, {85, 1, 1}};
constexpr EffectBodyWet::LegEntry kLegs[4] = {{3, 0.6f}, {4, 1.0f}, {7, 0.6f}, {8, 1.0f}};

EffectList<EffectBodyWetHumanDraw>& Registry() {
    static EffectList<EffectBodyWetHumanDraw> head;
    return head;
}

// The tables name fixed bones up to 85, so a skeleton with fewer bones must skip some entries. The
// sign test comes first because a negative bone would turn into a huge unsigned number.
bool InRange(const EffectBodyWet& w, int32_t bone) { return bone >= 0 && uint32_t(bone) < w.boneCount; }

}  // namespace effect_body_wet
}  // namespace

bool BodyWetRainQuery(const float position[3]) {
    // The cast yields null both for a missing action and for one of another type; either way the
    // answer is no rain.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->QueryRangeCheck(position) != 0;
}

int32_t BodyWetModelType(const CHumanDraw* draw) { return draw != nullptr ? draw->m_modelTypeNumber : 41; }

EffectBodyWet* EffectBodyWet::Create(Human* human, CHumanDraw* draw) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* w = new (std::nothrow) EffectBodyWet;
    const bool ok = w != nullptr && w->Init(human, draw);
    vqd::heap_pop_category();
    if (!ok) {
        delete w;
        return nullptr;
    }
    return w;
}

bool EffectBodyWet::Init(Human* h, CHumanDraw* d) {
    using namespace effect_body_wet;
    human = h;
    draw = d;
    // The upper limit matters to RunPass, whose local array for faded coverage has kBodyMaxBones
    // rows.
    if (draw == nullptr || draw->m_boneCount == 0 || draw->m_boneCount > kBodyMaxBones) return false;
    const bool large = BodyWetModelType(draw) > 27;
    upper = large ? kUpperLarge : kUpperOther;
    legs = kLegs;
    boneCount = draw->m_boneCount;
    coverage = new (std::nothrow) float[boneCount][4];
    states = new (std::nothrow) BodyWetBoneState[boneCount];
    // Returning early leaks nothing: Create deletes the object on failure, and the destructor
    // frees whichever array was made.
    if (coverage == nullptr || states == nullptr) return false;
    for (uint32_t i = 0; i < boneCount; ++i) {
        // Bones start dry. The fourth value is the threshold that IsActive and SetLevel move; the
        // first three keep these constants.
        coverage[i][0] = 0.0f, coverage[i][1] = 0.6f, coverage[i][2] = 0.0f, coverage[i][3] = -1.6f;
        states[i] = BodyWetBoneState{-1.6f, -1.6f, 2.2f};
    }
    EffectBodyWetMngr* m = CreateEffectManager<EffectBodyWetMngr>(1);
    if (m == nullptr) return false;
    listLink.insert_after(m->elements);
    return true;
}

EffectBodyWet::~EffectBodyWet() {
    listLink.unlink();
    delete[] coverage;
    delete[] states;
    delete[] mask;
}

void EffectBodyWet::SetLevel(float value) {
    using namespace effect_body_wet;
    if (states == nullptr) return;
    auto set = [&](int32_t bone) {
        if (!InRange(*this, bone)) return;
        BodyWetBoneState& st = states[bone];
        // With the starting values, 0 gives -1.6, 0.5 gives -0.5 and 1 gives 0.6.
        st.level = st.rest + st.range * value;
        // Writing the threshold too makes the change show at once instead of easing in through
        // IsActive.
        coverage[bone][3] = st.level;
    };
    for (int i = 0; i < 10; ++i) set(upper[i].bone);
    for (int i = 0; i < 4; ++i) set(legs[i].bone);
}

void EffectBodyWet::Update(float t) {
    using namespace effect_body_wet;
    if (human == nullptr) return;
    EntityVec4 where{};
    human->GetPosition(&where);
    const float position[3] = {where.x, where.y, where.z};
    if (g_BodyWetRaining != nullptr && g_BodyWetRaining(position)) {
        float heights[10];
        // If no bone yields a position, top stays at minus infinity, but then each height is still
        // NaN and the next loop skips them all.
        float top = -INFINITY;
        for (int i = 0; i < 10; ++i) {
            float p[3], r[3][3];
            heights[i] = NAN;
            if (!InRange(*this, upper[i].bone) || !BodyBoneWorld(human, uint32_t(upper[i].bone), p, r)) continue;
            heights[i] = p[1];
            if (p[1] > top) top = p[1];
        }
        for (int i = 0; i < 10; ++i) {
            if (!(heights[i] == heights[i])) continue;  // a bone without a position
            BodyWetBoneState& st = states[upper[i].bone];
            // The highest bone gets 1, one half a unit lower about 0.32 and one a full unit lower
            // 0.1, so wetness fades from the top down.
            float f = std::pow(0.1f, top - heights[i]);
            if (f > upper[i].cap) f = upper[i].cap;
            const float target = st.rest + st.range * upper[i].scale * f;
            // Rain raises a level but does not lower it when the target drops, for instance after
            // a change of pose. The step is clamped so that it ends exactly on the target.
            if (target > st.level) st.level = st.level + t / 3600.0f < target ? st.level + t / 3600.0f : target;
        }
        // Leg targets ignore height and rise twice as fast as the upper bones.
        for (int i = 0; i < 4; ++i) {
            if (!InRange(*this, legs[i].bone)) continue;
            BodyWetBoneState& st = states[legs[i].bone];
            const float target = st.rest + st.range * legs[i].scale;
            if (target > st.level) st.level = st.level + t / 1800.0f < target ? st.level + t / 1800.0f : target;
        }
    } else {
        for (uint32_t i = 0; i < boneCount; ++i) {
            BodyWetBoneState& st = states[i];
            // Drying covers every bone, not just those in the tables, and stops at rest. A full
            // range of 2.2 takes 2.2 * 900 = 1980 units of t.
            st.level = st.level - t / 900.0f > st.rest ? st.level - t / 900.0f : st.rest;
        }
    }
}

bool EffectBodyWet::IsDrawable() const { return !BodyHumanHidden(human) && BodyDrawHasTextures(draw); }

float EffectBodyWet::GetDrawAlpha() const { return BodyHumanDrawAlpha(human); }

// ---- the cut-scene kind

EffectBodyWetHumanDraw::~EffectBodyWetHumanDraw() { registryLink.unlink(); }

bool EffectBodyWetHumanDraw::IsDrawable() const { return draw != nullptr && draw->m_boneMatrices != nullptr; }

EffectBodyWetHumanDraw* EffectBodyWetHumanDraw::Acquire(CHumanDraw* draw) {
    using namespace effect_body_wet;
    for (EffectBodyWetHumanDraw* o = Registry().next_owner(); o != nullptr; o = o->registryLink.next_owner()) {
        if (o->draw == draw) {
            ++o->references;
            return o;
        }
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* o = new (std::nothrow) EffectBodyWetHumanDraw;
    vqd::heap_pop_category();
    if (o == nullptr) return nullptr;
    // Linked before Init so that the failure path can go through Release: references starts at 1,
    // so that call deletes the object and its destructor unlinks it.
    o->registryLink.insert_after(Registry());
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    const bool ok = o->Init(nullptr, draw);
    vqd::heap_pop_category();
    if (!ok) {
        Release(o);
        return nullptr;
    }
    return o;
}

void EffectBodyWetHumanDraw::Release(EffectBodyWetHumanDraw* o) {
    if (o == nullptr) return;
    if (--o->references <= 0) delete o;
}

// ---- manager

EffectBodyWetMngr::~EffectBodyWetMngr() {
    // The remaining elements outlive the manager, so they are unlinked here rather than deleted;
    // otherwise their links would still refer to the destroyed list head.
    opaqueLink.unlink();
    fadingLink.unlink();
    while (EffectBodyWet* w = elements.next_owner()) w->listLink.unlink();
}

int32_t EffectBodyWetMngr::Setup() {
    for (int32_t entry : {0, 1, 2}) GetVertexFormatAdapter(entry);
    MoveEffectUpdaterToGroup(this, 3, &opaqueLink);
    MoveEffectUpdaterToGroup(this, 8, &fadingLink);
    return 1;
}

int32_t EffectBodyWetMngr::IsActive() {
    const float t = EffectFrameStep();
    // The share is compounded over the step: t = 2 gives 1 - 0.81 = 0.19, the same as two steps of
    // 0.1, so easing does not depend on the frame rate.
    const float c = t == 1.0f ? 0.1f : 1.0f - std::pow(0.9f, t);
    for (EffectBodyWet* w = elements.next_owner(); w != nullptr; w = w->listLink.next_owner()) {
        w->Update(t);
        for (uint32_t i = 0; i < w->boneCount; ++i)
            w->coverage[i][3] = w->coverage[i][3] * (1.0f - c) + w->states[i].level * c;
    }
    return elements.empty() ? 0 : 1;
}

void EffectBodyWetMngr::RunPass(int32_t drawList) {
    const bool opaque = drawList == 3;
    bool first = true;
    for (EffectBodyWet* w = elements.next_owner(); w != nullptr; w = w->listLink.next_owner()) {
        if (!w->IsDrawable()) continue;
        const float a = w->GetDrawAlpha();
        // An element goes into exactly one of the two passes: alpha 1 or more into list 3,
        // anything less into the other.
        if (opaque != (a >= 1.0f)) continue;
        // The shared state is set at the first element that is really drawn, so a pass with
        // nothing to draw leaves it untouched.
        if (first) {
            effect_draw::SetDepthMode(1);
            effect_draw::SetBlendPreset(3);
            effect_draw::SetShadingType(7);
            effect_draw::SetCullMode(0);
            effect_draw::SetPrograms("vs_body_damage_skin0", "ps_body_damage");
            const float rows[2][4] = {{1, 1, 1, 0}, {0.6f, 0.6f, 0.6f, 0}};
            effect_draw::SetEffectConstants(rows, 2);
            first = false;
        }
        if (w->mask == nullptr) {
            w->mask = BuildBodyTextureMask(w->draw, kBodyWetSkippedSuffixes, 4, &w->maskCount);
            if (w->mask == nullptr && BodyDrawHasTextures(w->draw)) continue;  // tried again next frame
        }
        effect_draw::SetTexture(0, 0);
        BodySectionStyle style;
        style.vertexShader = "vs_body_damage_skin0";
        style.drawChoosesPieces = true;  // the protagonists' cloth-driven parts stay as the cloth left them
        style.mask = w->mask;
        style.maskCount = w->maskCount;
        style.coverageCount = w->boneCount;
        alignas(16) float faded[kBodyMaxBones][4];
        if (opaque) {
            style.coverage = w->coverage;
        } else {
            // Passing the address of the first rest with the size of a bone state as stride lets
            // the helper step through the rest values of all bones. The result goes to a local
            // array, so the eased thresholds in coverage stay unchanged.
            BodyFadeCoverage(w->coverage, &w->states[0].rest, sizeof(BodyWetBoneState), w->boneCount, a, faded);
            style.coverage = faded;
        }
        DrawBodySections(w->draw, style);
    }
}

// ---- the timeline player

EffectBodyWetEventPlayer::~EffectBodyWetEventPlayer() { End(); }

bool EffectBodyWetEventPlayer::Begin(const EffectEventParams& params) {
    EffectBodyWet* object = nullptr;
    Fighter* f = params.fighterSlot < 32 ? GetFighterBySlot(params.fighterSlot) : nullptr;
    if (f != nullptr) {
        // The object fetched here is not stored in held, so End leaves a fighter's wetness in
        // place.
        AttachHumanBodyWet(f);
        object = GetHumanBodyWet(f);
    } else if (params.humanDraw != nullptr) {
        // A repeated Begin keeps the reference it already has, which End gives back once.
        if (held == nullptr) held = EffectBodyWetHumanDraw::Acquire(params.humanDraw);
        object = held;
    } else {
        return true;
    }
    if (object == nullptr) return false;
    const EffectCmnData* e = params.element;
    // The wetness is the float at bytes 12 to 15 of the kind data; shorter data leaves the level
    // as it was. The copy avoids any demand on alignment.
    if (e != nullptr && e->kind != nullptr && e->kindSize >= 16) {
        float value;
        std::memcpy(&value, e->kind + 12, 4);
        object->SetLevel(value);
    }
    return true;
}

// Clearing held lets the destructor call End again after an explicit End without dropping a second
// reference.
void EffectBodyWetEventPlayer::End() {
    EffectBodyWetHumanDraw::Release(held);
    held = nullptr;
}
