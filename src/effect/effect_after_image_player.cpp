/*
 * Turns an after-image parameter block from an effect element into a running after-image on a
 * human's draw object. The event player's Begin finds the fighter and the block and creates a
 * trail; the trail tests its start condition once, then parses the block and asks the draw object
 * for the after-image. Older or shorter blocks are accepted, as each tagged extension is read only
 * if it and all those before it are present. End stops the trail before deleting it, and Begin
 * calls End first, so a player holds at most one trail.
 */
#include "src/effect/effect_after_image_player.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/effect/effect_play_cmn.h"
#include "src/fighter/fighter.h"
#include "src/human_draw.h"

namespace {
namespace after_image_player {

// Copying the bytes permits any alignment. The value is taken in native byte order and nothing is
// checked here, so callers must have tested the size first.
uint32_t U32(const uint8_t* b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
int32_t I32(const uint8_t* b, size_t at) { return int32_t(U32(b, at)); }
float F32(const uint8_t* b, size_t at) {
    float v;
    std::memcpy(&v, b + at, 4);
    return v;
}

// Where each extension's tag sits and where it ends.
struct Extension {
    size_t tag;
    size_t end;
};
// The extensions lie back to back after the 16 leading bytes, and the values of each start 4 bytes
// past its tag.
constexpr Extension kExtensions[5] = {{16, 52}, {52, 60}, {60, 68}, {68, 96}, {96, 108}};

}  // namespace after_image_player
}  // namespace

// Counting stops at the first extension that is cut short or has a wrong tag, even if later tags
// match. A 60-byte block with good tags at 16 and 52 gives 2 extensions; opacity is read and
// everything from the condition on keeps its default. On failure out is left untouched.
bool CompleteAfterImageParams(AfterImageParams* out, const uint8_t* b, size_t size) {
    using namespace after_image_player;
    if (out == nullptr || b == nullptr || size < 16) return false;
    AfterImageParams p;
    p.interval = F32(b, 0);
    p.length = F32(b, 4);
    p.phase = F32(b, 8);
    p.endOthers = I32(b, 12);
    int32_t n = 0;
    while (n < 5 && size >= kExtensions[n].end && U32(b, kExtensions[n].tag) == kAfterImageBlockTag) ++n;
    p.extensions = n;
    if (n >= 1) {
        p.kind = I32(b, 20);
        p.fadeStart = F32(b, 24);
        p.fadeWidth = F32(b, 28);
        for (int k = 0; k < 3; ++k) p.colour[k] = F32(b, 32 + 4 * k);
        p.blurPasses = I32(b, 44);
        p.blurWidth = F32(b, 48);
    }
    if (n >= 2) p.opacity = F32(b, 56);
    if (n >= 3) p.condition = I32(b, 64);
    if (n >= 4) {
        p.blendMode = I32(b, 72);
        p.colourAlpha = F32(b, 76);
        for (int k = 0; k < 4; ++k) p.glow[k] = F32(b, 80 + 4 * k);
    }
    if (n >= 5) {
        p.keep = I32(b, 100);
        p.reserved = I32(b, 104);
    }
    *out = p;
    return true;
}

// Conditions 0 and 7 can hold without a fighter, so they are settled before the null test; the
// others then fail. For a fighter, 7 is the exact opposite of 6, and 1 and 2 cannot both hold
// because they need opposite answers for skill 51.
bool EvaluateAfterImageCondition(int32_t condition, Fighter* f) {
    if (condition == 0) return true;
    if (condition == 7)
        return f == nullptr || f->TestPlayerStateBit() != 0 || f->HasSkill(64) == 0;
    if (f == nullptr) return false;
    switch (condition) {
        case 1: return f->GetSlotIndex() >= 0 && f->HasSkill(51) == 0 && f->HasSkill(50) != 0;
        case 2: return f->GetSlotIndex() >= 0 && f->HasSkill(51) != 0;
        case 3: return f->GetStyleValue() == 1;
        case 4: return f->GetStyleValue() == 0;
        case 5: return f->GetStyleValue() == 2;
        case 6: return f->TestPlayerStateBit() == 0 && f->HasSkill(64) != 0;
        default: return false;  // no such condition
    }
}

AfterImageDesc MakeAfterImageRequest(const AfterImageParams& p, CHumanDraw* draw) {
    AfterImageDesc d;
    d.source = draw;
    d.kind = uint32_t(p.kind);
    d.recordingFrames = -1;
    // The block's interval and length are scaled by 60 for the request, so 0.5 becomes 30; the
    // phase and the fade fractions pass through unscaled.
    d.interval = 60.0f * p.interval;
    d.length = 60.0f * p.length;
    d.phase = p.phase;
    d.fadeInFraction = p.fadeStart;
    d.holdFraction = p.fadeWidth;
    // A negative pass count asks for no blur.
    d.blurPasses = p.blurPasses > 0 ? uint32_t(p.blurPasses) : 0u;
    d.blurRadius = p.blurWidth;
    d.opacity = p.opacity;
    d.compositeMode = uint32_t(p.blendMode);
    for (int k = 0; k < 3; ++k) d.colourA[k] = p.colour[k];
    d.colourA[3] = p.colourAlpha;
    for (int k = 0; k < 4; ++k) d.colourB[k] = p.glow[k];
    return d;
}

// ---- trail

AfterImageTrail* AfterImageTrail::Create(CHumanDraw* draw, Fighter* fighter, const uint8_t* block, size_t size) {
    // An effect object: made on the effect heap whatever its creator has current.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* t = new (std::nothrow) AfterImageTrail;
    vqd::heap_pop_category();
    if (t != nullptr) t->Init(draw, fighter, block, size);
    return t;
}

// Only the pointer to the block is kept, so the block must outlive the trail: SwitchOn parses it
// again. The condition is evaluated here once and later changes of the fighter's skills do not
// alter it. Blocks with fewer than three extensions carry no condition and count as met.
void AfterImageTrail::Init(CHumanDraw* draw, Fighter* fighter, const uint8_t* block, size_t size) {
    state = 0;
    target = draw;
    parameters = block;
    parameterBytes = size;
    AfterImageParams p;
    conditionResult = 1;
    if (CompleteAfterImageParams(&p, block, size) && p.extensions >= 3)
        conditionResult = EvaluateAfterImageCondition(p.condition, fighter) ? 1 : 0;
}

// State guards both directions, so repeating the same request does nothing. A start that failed
// leaves state 0 and is tried again on the next call with true.
void AfterImageTrail::SetActive(bool on) {
    if (on && conditionResult != 0 && state == 0)
        SwitchOn();
    else if (!on && state == 1)
        Stop();
}

void AfterImageTrail::SwitchOn() {
    if (conditionResult == 0 || target == nullptr) return;
    AfterImageParams p;
    if (!CompleteAfterImageParams(&p, parameters, parameterBytes)) return;
    // Older after-images are stopped or limited before the new one is added, so that it is not
    // caught by its own request.
    if (p.endOthers != 0 && target->m_afterImages != nullptr) target->m_afterImages->StopAll();
    // A keep of 256 or more means no limiting. Below that, 3 is passed on as 3, while 0 and
    // negative values become 0, which also prevents a negative from wrapping to a huge unsigned
    // count.
    if (p.extensions >= 5 && p.keep < 256)
        LimitAndStopHumanAfterImages(target, p.keep > 0 ? uint32_t(p.keep) : 0u);
    if (!target->AddAfterImage(&link, MakeAfterImageRequest(p, target))) return;
    state = 1;
}

void AfterImageTrail::Stop() {
    link.StopAndDetach();
    state = 0;
}

// ---- player

EffectAfterImageEventPlayer::~EffectAfterImageEventPlayer() { End(); }

// False asks for another attempt; true means the event is dealt with, even when a blocked fighter
// leaves no trail. A slot of 32 or more gives no fighter, which skips the block and visibility
// tests.
bool EffectAfterImageEventPlayer::Begin(const EffectEventParams& params) {
    End();
    Fighter* fighter = params.fighterSlot < 32 ? GetFighterBySlot(params.fighterSlot) : nullptr;
    if (fighter != nullptr) {
        if (fighter->IsAfterImageBlocked() != 0) return true;
        if (!fighter->IsVisibleInView()) return false;  // tried again on the next time step
    }
    if (params.humanDraw == nullptr) return false;
    // The block starts after the element data's type word.
    const EffectCmnData* e = params.element;
    // The size is tested before the 4 bytes of the type word are taken off, so the subtraction
    // cannot wrap. Without a usable block the size is 0, parsing fails and the trail starts
    // nothing.
    const uint8_t* block = e != nullptr && e->kind != nullptr && e->kindSize >= 4 ? e->kind + 4 : nullptr;
    const size_t size = block != nullptr ? e->kindSize - 4 : 0;
    trail = AfterImageTrail::Create(params.humanDraw, fighter, block, size);
    if (trail == nullptr) return false;
    // The result is not looked at: a trail whose condition failed still counts as begun, so the
    // event is not retried for it.
    trail->SwitchOn();
    return true;
}

void EffectAfterImageEventPlayer::End() {
    if (trail == nullptr) return;
    trail->Stop();
    delete trail;
    trail = nullptr;
}
