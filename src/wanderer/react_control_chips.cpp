/*
 * Holds small adjustments on a walker for as long as a chip runs. Begin stores the parameters or
 * the owner's old values, Update applies the setting again or merely keeps the chip alive, and
 * Exit takes it back. Only a parts motion played once and the scenario flag chip end by
 * themselves; the flag chip does its work in one step and leaves the flag as written.
 */
#include "src/wanderer/react_control_chips.h"

#include "src/human.h"
#include "src/mission/scenario_state.h"
#include "src/motion/talk_module.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/wanderer.h"

namespace {

constexpr uint32_t kControlStepState = 61;
constexpr uint32_t kPartsStepState = 77;
constexpr uint32_t kShoesWaitState = 46;
constexpr uint32_t kTalkStepState = 60;
constexpr uint16_t kControlCollisionGroup = 0xE000;

TalkModule* ControlTalkModuleOf(Human* human) {
    return human != nullptr ? dynamic_cast<TalkModule*>(human->FindModuleByName(kTalkModuleName)) : nullptr;
}

}  // namespace

// ---- parts motion

void AIChip_PartsMotion::Begin(int32_t motion, int32_t value, int32_t playOnce) {
    m_partsMotion = motion;
    m_partsValue = value;
    m_playOnce = playOnce;
    m_seenPlaying = 0;
    m_loopFlag = playOnce != 0 ? 0 : 1;
    if (playOnce != 0 && m_owner != nullptr) m_owner->m_statusWord |= kWalkerPartsMotionOnce;
}

void AIChip_PartsMotion::Exit() {
    GetReactBody().StopPartsMotion(m_owner);
    if (m_playOnce != 0 && m_owner != nullptr) m_owner->m_statusWord &= ~kWalkerPartsMotionOnce;
}

int32_t AIChip_PartsMotion::Update() {
    SetState(kPartsStepState);
    ReactBody& body = GetReactBody();
    if (!body.PartsMotionPlaying(m_owner, m_partsMotion)) {
        // "Not playing" can mean not started yet or already over, and m_seenPlaying tells the two
        // apart. Played once: a step requests the motion, a later one sees it playing and sets the
        // mark, and the first step after it stops ends the chip. A looping motion never gets the
        // mark and is requested again whenever it is found stopped.
        if (m_playOnce != 0 && m_seenPlaying != 0) return kAIChipDone;
        body.RequestPartsMotion(m_owner, m_partsMotion, m_partsValue, m_loopFlag);
    } else if (m_playOnce != 0) {
        m_seenPlaying = 1;
    }
    return kAIChipRunning;
}

// ---- step control

void AIChip_MotionStepControl::BeginForSetEntry(int32_t entry, float rate) {
    m_stepMotion = GetReactBody().ActionSetMotion(m_owner, entry);
    // For these two entries an active second layer also counts as a match, so the rate applies
    // even while the current motion is a different one.
    m_matchSecondLayer = entry == kStepControlWalkEntry || entry == kStepControlOtherEntry ? 1 : 0;
    m_playRate = rate;
}

void AIChip_MotionStepControl::BeginForMotion(int32_t motion, float rate) {
    m_stepMotion = motion;
    m_matchSecondLayer = 0;
    m_playRate = rate;
}

// Goes back to the normal rate 1.0, not to a rate read at the start.
void AIChip_MotionStepControl::Exit() { GetReactBody().SetPlayRate(m_owner, 1.0f); }

int32_t AIChip_MotionStepControl::Update() {
    SetState(kControlStepState);
    ReactBody& body = GetReactBody();
    // The rate is set on every matching step. When the motion changes to one that does not match,
    // the last rate stays until something else sets it or Exit runs.
    if (body.CurrentMotion(m_owner) == m_stepMotion || (m_matchSecondLayer != 0 && body.SecondLayerActive(m_owner)))
        body.SetPlayRate(m_owner, m_playRate);
    return kAIChipRunning;
}

// ---- shoes

void AIChip_AutoShoes::Begin() {
    if (m_owner == nullptr) return;
    // Keeps the masked bit itself, 0 or 0x2000000, so that Exit can OR it straight back.
    m_savedFlag = int32_t(m_owner->m_statusWord & kWalkerAutoShoes);
    m_savedValue = m_owner->m_displayOverride;
    m_owner->m_statusWord |= kWalkerAutoShoes;
    m_owner->m_displayOverride = 0;
}

void AIChip_AutoShoes::Exit() {
    if (m_owner == nullptr) return;
    // Only this bit is replaced: changes made to other status bits in the meantime survive, and a
    // bit that was already set before Begin stays set.
    m_owner->m_statusWord = (m_owner->m_statusWord & ~kWalkerAutoShoes) | uint32_t(m_savedFlag);
    m_owner->m_displayOverride = m_savedValue;
}

int32_t AIChip_AutoShoes::Update() {
    SetState(kShoesWaitState);
    return kAIChipRunning;
}

// ---- talk

void AIChip_Talk::Begin() {
    m_talkModule = ControlTalkModuleOf(m_owner);
    GetReactBody().SetCollisionGroup(m_owner, kControlCollisionGroup);
}

void AIChip_Talk::Exit() {
    GetReactBody().ResetModuleCollision(m_owner);
    // The module is looked up again instead of using m_talkModule, so one that the human no longer
    // has is skipped.
    if (TalkModule* talk = ControlTalkModuleOf(m_owner)) {
        talk->ResetGestures();
        talk->Stop();
    }
}

int32_t AIChip_Talk::Update() {
    SetState(kTalkStepState);
    // A newer talk chip pushed over an older one: only the newest stays.
    while (AIChip* older = m_next) {
        // The loop stops at the first chip of another kind: with talk, talk, walk behind this one,
        // both talks go and the walk becomes the next chip.
        if (older->m_kind != kKind) break;
        m_next = older->m_next;
        // When the older chip was the last in the list, its m_follow passes to this chip. Its own
        // links are then cleared, which keeps the chips behind it out of the release.
        if (m_next == nullptr) m_follow = older->m_follow;
        older->m_next = nullptr;
        older->m_follow = nullptr;
        AIChip* slot = older;
        AIChipRunner::ReleaseTree(&slot);
    }
    if (TalkModule* talk = ControlTalkModuleOf(m_owner)) talk->Update();
    return kAIChipRunning;
}

// ---- scenario state

void AIChip_SetScenarioState::Begin(int32_t group, int32_t bit, int32_t value) {
    m_flagGroup = group;
    m_flagBit = bit;
    m_flagValue = value;
}

int32_t AIChip_SetScenarioState::Update() {
    // 2 toggles: a clear flag passes the test against 0 and is written as set, a set flag fails it
    // and is written as clear. Otherwise 0 clears and any other value sets.
    if (m_flagValue == 2) {
        const int32_t wasClear = CScenarioState::TestFlag(m_flagGroup, m_flagBit, 0);
        CScenarioState::SetFlag(m_flagGroup, m_flagBit, wasClear != 0);
    } else {
        CScenarioState::SetFlag(m_flagGroup, m_flagBit, m_flagValue != 0);
    }
    return kAIChipDone;
}

AIChip* CreateAIChipPartsMotion() { return CreateAIChipOfKind<AIChip_PartsMotion>(AIChip_PartsMotion::kKind); }
AIChip* CreateAIChipMotionStepControl() {
    return CreateAIChipOfKind<AIChip_MotionStepControl>(AIChip_MotionStepControl::kKind);
}
AIChip* CreateAIChipAutoShoes() { return CreateAIChipOfKind<AIChip_AutoShoes>(AIChip_AutoShoes::kKind); }
