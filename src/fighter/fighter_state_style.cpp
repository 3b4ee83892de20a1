// The battle-style change (state 14) and the guard state's entry and end (state 19).
#include "src/action/player_loadout.h"
#include "src/fighter/fighter.h"
#include "src/fighter/superstar_events.h"

namespace {
namespace fighter_style {

constexpr uint32_t kStyleBrawler = 0x2000;
constexpr int32_t kToBrawlerMotion = 527;  // code 356 of the moveset without a motion set
constexpr int32_t kToStyleMotion = 490;    // code 355
constexpr uint32_t kGuardFlag10 = 1u << 10;

struct GuardSpecial {
    int32_t motion;
    int32_t specialKind;
};
constexpr GuardSpecial kGuardSpecials[] = {{1275, 14}, {5338, 8}, {5649, 8}, {6275, 13}};

}  // namespace fighter_style
}  // namespace

void Fighter::ApplyNewStyle() {
    ++stylesApplied;
    if (IsProtagonist()) SetPlayerBattleStyle(newStyle);
}

void Fighter::ChangeBattleStyle(uint32_t from, uint32_t to) {
    oldStyle = from;
    newStyle = to;
    requestedState = kStateStyleChange;
    stateFlags |= kStateFlagReenter;
}

void Fighter::StyleChangeThink() {}

void Fighter::StyleChangeEnter() {
    ClearInputHistory();
    inputRecord = FighterInputRecord{};
    phase = 0;
    if (newStyle == fighter_style::kStyleBrawler) {
        if (oldStyle == fighter_style::kStyleBrawler) {
            ApplyNewStyle();
            phase = 1;
            ReturnToNeutral(0);
            return;
        }
        PlayBodyMotion(fighter_style::kToBrawlerMotion);
        return;
    }
    PlayBodyMotion(fighter_style::kToStyleMotion);
}

void Fighter::StyleChangeUpdate() {
    if (phase != 0) return;
    const bool now = newStyle == fighter_style::kStyleBrawler ? bodyMotion.part[15] != 0 : bodyMotion.part[6] != 0;
    if (!now) return;
    ApplyNewStyle();
    phase = 1;
}

void Fighter::StyleChangeLateUpdate() {
    if (bodyMotion.done) ReturnToNeutral(newStyle == fighter_style::kStyleBrawler ? 1 : 5);
}

void Fighter::GuardThink() {}

void Fighter::GuardEnter() {
    static constexpr int32_t kGuardWalk[4] = {147, 149, 146, 148};
    const int32_t motion = phase == 5 ? kGuardWalk[((inputRecord.relativeAngle + 8192) >> 14) & 3] : GetGuardMotion(phase);
    if (motion == 0) {
        // No motion for this phase (phase 6 of fighters that are not the protagonist).
        ClearInputHistory();
        inputRecord = FighterInputRecord{};
        ReturnToNeutral(0);
        return;
    }
    if (IsProtagonist() || motion == 160)
        stateFlags &= ~fighter_style::kGuardFlag10;
    else
        stateFlags |= fighter_style::kGuardFlag10;
    PlayBodyMotion(motion);
    for (const fighter_style::GuardSpecial& s : fighter_style::kGuardSpecials)
        if (s.motion == motion) RequestSpecialAction(s.specialKind, 0, 0);
    ReportTutorialEvent(20);
    ReportSuperstarEvent(1, this, nullptr, 0);
}

void Fighter::GuardUpdate() {}

void Fighter::GuardLateUpdate() {
    if ((phase == 2 || phase == 6) && bodyMotion.done) ReturnToNeutral(5);
}
