/*
 * Ties heat-action event data to classes that act on playback, scenario flags, drawing and pad
 * vibration. RegisterHActControlEffects hands the factory one creator function per definition type
 * or record sub-kind. Effects made from a definition read their parameters through HActDefOf,
 * while sub-kind effects get the drawn object that owns them or read raw bytes of their record.
 * Branch effects post a clock jump to the play data or leave a chain name with the manager, so the
 * timeline itself is moved elsewhere.
 */
#include "src/hact/hact_control_effects.h"

#include <cmath>
#include <cstring>
#include <new>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_button_effect.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_prompt.h"
#include "src/hact/hact_quiz.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_template_effects.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/hud/press_notice.h"
#include "src/human_render.h"
#include "src/mission/scenario_state.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/util/pad_vibration.h"

namespace {
namespace hact_control {

// Prefers the manager that owns this play data and falls back to the global one. The result can
// still be null.
CActionHActManager* Manager(const HActEventBase* e) {
    CHActPlayData* pd = e->GetPlayData();
    CActionHActManager* m = pd != nullptr ? pd->GetManager() : nullptr;
    return m != nullptr ? m : GetHActManager();
}

// Press notices are cleared only when the play data carries kHActPlayClearPress; otherwise they
// stay up across the jump.
void ClearNoticesAfterJump(const HActEventBase* e) {
    const CHActPlayData* pd = e->GetPlayData();
    if (pd != nullptr && (pd->flags & kHActPlayClearPress) != 0) ClearPressSlots();
}

// Each instantiation is a plain function whose address fits the factory table. A failed allocation
// gives null instead of throwing.
template <class T>
HActTevEffectBase* MakeControlEffect(const HActEffectDef* def) {
    return new (std::nothrow) T(def);
}
template <class T>
HActTevEffectBase* MakeOwnedEffect(HActDrawObjectBase* owner) {
    return new (std::nothrow) T(owner);
}

// Type 35: the actors' hand IK is off while it runs and its condition holds.
class HActEffectHandIKOff final : public HActEffectBase {
public:
    using HActEffectBase::HActEffectBase;
    bool IsHandIKOff() const override { return IsInRange() && IsEnabled(); }
};

// Type 30: the quiz; enabled only when every required bit is set.
class HActEffectQuiz final : public HActEffectSimple<30, 1> {
public:
    using HActEffectSimple::HActEffectSimple;
    // With required 5 and conditions 4 the masked value is 4, so the quiz stays off; required 0
    // passes. Without play data the conditions count as 0.
    bool IsEnabled() const override {
        const CHActPlayData* pd = GetPlayData();
        const uint32_t c = pd != nullptr ? pd->GetConditionFlags() : 0;
        const uint32_t required = HActDefOf(this).required;
        return (required & c) == required;
    }
    void Apply() override {
        CActionHActManager* m = Manager(this);
        // The cast gives null both when no action was created and when it is of another class, so
        // one test covers both.
        auto* quiz = dynamic_cast<CActionHActQuiz*>(CreateAction(kHActQuizActionId, m));
        if (quiz != nullptr) quiz->Start(HActDefOf(this));
    }
};

// Type 52: a 2-D layout shown during the range.
class HActEffectCSE final : public HActEffectBase {
public:
    using HActEffectBase::HActEffectBase;
    // The limit is the next float above 1, so a range from 10 to 11 still counts as one frame,
    // while 10 to 12 does not.
    bool IsOneFrame() const { return std::fabs(GetStartFrame() - GetEndFrame()) < kHActOneFrameRange; }
    static bool IsHirameki(const char* s) { return s != nullptr && std::strcmp(s, kHActHiramekiLayout) == 0; }
    void OnStart() override {
        const HActEffectDefFields d = HActDefOf(this);
        // Only the texture bit is taken from the parameter; the pause and one-shot bits are
        // decided by the range length alone.
        uint32_t mode = static_cast<uint32_t>(d.ParamInt(2)) & kHActPromptLoadTexture;
        if (IsOneFrame()) mode |= kHActPromptPause | kHActPromptOneShot;
        if (IsHirameki(d.s1)) {
            const CActionFighterManager* fm = GetFighterManager();
            const int32_t v = fm != nullptr ? fm->GetModeValue() : 0;
            // The mode value indexes a table of four cues, so a value outside 0 to 3 plays
            // nothing. Without a fighter manager the first cue is used.
            if (v >= 0 && v < 4) HActPlayCue(kHActHiramekiCues[v]);
        }
        if (CActionHActManager* m = Manager(this)) m->m_prompt.Open(d.s1, 0, mode, d.s2);
    }
    void OnEnd() override {
        // A one-frame layout was opened as a one-shot, so its end needs no further prompt call.
        if (std::fabs(GetStartFrame() - GetEndFrame()) <= kHActOneFrameRange) return;
        CActionHActManager* m = Manager(this);
        if (m == nullptr) return;
        m->m_prompt.Open(nullptr, 2, kHActPromptOneShot, nullptr);
        const HActEffectDefFields d = HActDefOf(this);
        // The order matters: the once flag is touched only for the hirameki layout, and a 0 from
        // it stops the flag and tutorial below.
        if (!IsHirameki(d.s1) || m->SetScenarioFlagOnce(kHActHiramekiOnceFlag) == 0) return;
        int32_t group = -1, bit = 0;
        // The lookup fills group and bit, so the flag is set only when it succeeds; the tutorial
        // opens either way.
        if (CScenarioState::FindGroupByName(kHActHiramekiGroup, &group, &bit)) CScenarioState::SetFlag(group, bit, true);
        m->OpenTutorial(GetStrTbl14Text(1, 124), GetStrTbl14Text(1, 125));
    }
};

// Sub-kind 1049: the owning drawn object is not drawn during the range.
class HActEffectDrawOff final : public HActTevEffectBase {
public:
    explicit HActEffectDrawOff(HActDrawObjectBase* owner) : m_owner(owner) { m_phase = kHActPhasePlain; }
    void OnStart() override { Hide(); }
    void Update() override { Hide(); }
    // Written at the start and again on every update, so a visibility set by other code in between
    // does not last through the range.
    void Hide() {
        if (m_owner != nullptr) m_owner->m_visible = 0;
    }
    HActDrawObjectBase* m_owner;
};

// Sub-kind 1026: the owning drawn object is asked for a draw mode on every later frame of the range.
class HActEffectForceShadow final : public HActTevEffectBase {
public:
    explicit HActEffectForceShadow(HActDrawObjectBase* owner) : m_owner(owner) { m_phase = kHActPhasePlain; }
    void Update() override {
        if (m_owner == nullptr || m_record == nullptr) return;
        uint16_t mode;
        // The mode is a 16-bit value at byte 20 of the record; memcpy reads it without relying on
        // the record's alignment.
        std::memcpy(&mode, m_record + 20, 2);
        // The draw-mode requests are a 16-bit mask: a mode above 15 has no bit and is ignored.
        if (mode > kHActDrawModeLimit) return;
        // Modes 3 and 9 also need a bit in the global human render flags, besides the request to
        // the owner.
        if (mode == 3 || mode == 9) HumanRenderFlags |= kHActHumanDrawStateBit;
        m_owner->RequestDrawMode(mode);
    }
    HActDrawObjectBase* m_owner;
};

// Sub-kind 1048: a pad vibration at the start frame.
class HActEffectVibration final : public HActTevEffectBase {
public:
    // The owner is unused but must be accepted, because MakeOwnedEffect constructs every sub-kind
    // effect from it.
    explicit HActEffectVibration(HActDrawObjectBase* /*owner*/) { m_phase = kHActPhasePlain; }
    void OnStart() override {
        if (m_record == nullptr) return;
        uint32_t pattern;
        int32_t repeats;
        float pause;
        std::memcpy(&pattern, m_record + 20, 4);
        std::memcpy(&repeats, m_record + 24, 4);
        std::memcpy(&pause, m_record + 28, 4);
        // Converting NaN or a float outside the int range is undefined, so such a pause becomes 0.
        // Others drop their fraction: 12.9 gives 12.
        const int32_t pauseFrames = std::isfinite(pause) && std::fabs(pause) < 1.0e9f ? static_cast<int32_t>(pause) : 0;
        RequestPadVibration(static_cast<int32_t>(pattern), 2, repeats, pauseFrames, 0);
    }
};

}  // namespace hact_control
}  // namespace

void HActEffectBranchBase::JumpToFrame(float frame) {
    if (CHActPlayData* pd = GetPlayData()) pd->RequestClockJump(frame);
    hact_control::ClearNoticesAfterJump(this);
}

// Skips the rest of the range: for frames 100 to 160 the clock is sent to 160.
template <>
void HActEffectBranchT<7>::Jump() {
    JumpToFrame(GetEndFrame());
}

// Repeats the range: for frames 100 to 160 the clock is sent back to 100.
void HActEffectBranchBefore::Jump() { JumpToFrame(GetStartFrame()); }

// Requests the chained heat action's archive during setup, ahead of Jump. An unknown name or
// missing resources leaves the request out.
void HActEffectBranchHAct::Setup() {
    const HActEffectDefFields d = HActDefOf(this);
    CActionHActManager* m = hact_control::Manager(this);
    HACT::ResourceManager* r = m != nullptr ? m->GetResources() : nullptr;
    if (r == nullptr || d.s1 == nullptr) return;
    const int32_t index = r->FindEntryIndex(d.s1, 0, kHActAnyKind);
    if (index < 0) return;
    if (const HActEntry* entry = r->GetEntry(index)) r->RequestArchive(entry->archiveNo);
}

void HActEffectBranchHAct::Jump() {
    const HActEffectDefFields d = HActDefOf(this);
    CActionHActManager* m = hact_control::Manager(this);
    if (m == nullptr) return;
    // The name is stored before any jump, and a null name becomes an empty string. With parameter
    // 2 non-zero the name is only stored and playback is left alone.
    m->SetChainName(d.s1 != nullptr ? d.s1 : "");
    if (d.ParamInt(2) == 0) m->JumpToCurrentStep();
}

template <>
void HActEffectLastT<16>::ApplyAtEnd() {
    const HActEffectDefFields d = HActDefOf(this);
    // Parameters 3 and 4 choose the flag's group and bit; parameter 2 is the value, so 0 clears
    // the flag.
    CScenarioState::SetFlag(d.ParamInt(3), d.ParamInt(4), d.ParamInt(2) != 0);
}

void RegisterHActControlEffects() {
    using namespace hact_control;
    // Types 5 and 6 share one class, which receives the definition either way.
    RegisterHActEffectType(5, MakeControlEffect<HActButtonEffect>);
    RegisterHActEffectType(6, MakeControlEffect<HActButtonEffect>);
    // Types 7, 8, 9 and 16 are the branch and end-of-action classes the factory makes itself.
    RegisterHActEffectType(30, MakeControlEffect<HActEffectQuiz>);
    RegisterHActEffectType(35, MakeControlEffect<HActEffectHandIKOff>);
    RegisterHActEffectType(52, MakeControlEffect<HActEffectCSE>);
    // These creators pass only the owner, not the record, which is why the classes test m_record
    // before reading it.
    RegisterHActSubKindEffect(1026, MakeOwnedEffect<HActEffectForceShadow>);
    RegisterHActSubKindEffect(1048, MakeOwnedEffect<HActEffectVibration>);
    RegisterHActSubKindEffect(1049, MakeOwnedEffect<HActEffectDrawOff>);
}
