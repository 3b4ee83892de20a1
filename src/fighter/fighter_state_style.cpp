// The battle-style change (state 14) and the guard state (state 19).
#include "src/action/player_loadout.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/fighter/superstar_events.h"
#include "src/reactive_object/kind_key.h"
#include "src/item_inventory.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/save_data/save_data.h"

namespace {
namespace fighter_style {

constexpr uint32_t kStyleBrawler = 0x2000;
constexpr int32_t kToBrawlerCode = 356;
constexpr int32_t kToBrawlerMotion = 527;  // without a code-356 motion in the moveset
constexpr int32_t kToStyleCode = 355;
constexpr int32_t kToStyleMotion = 490;    // without a code-355 motion in the style's moveset
constexpr int32_t kStyleMovesetNone = 241;  // the style's moveset when its slot holds no weapon
constexpr uint32_t kGuardFlag10 = 1u << 10;

struct GuardSpecial {
    int32_t motion;
    int32_t specialKind;
};
constexpr GuardSpecial kGuardSpecials[] = {{1275, 14}, {5338, 8}, {5649, 8}, {6275, 13}};
constexpr uint16_t kPressAttack = 1u << 0;
constexpr uint16_t kPressHeavy = 1u << 1;
constexpr uint16_t kGuardButton = 1u << 6;
constexpr int32_t kGuardWalk[4] = {147, 149, 146, 148};
constexpr int32_t kGuardPeekCode = 155;
constexpr int32_t kPlainGuardCode = 160;  // the guard without held buttons, which keeps state bit 10 clear
constexpr int32_t kGuardLoopPhase = 1;

// One toggle shared by every kind-41 fighter: its guard heals 2 and 3 HP alternately.
int32_t g_guardHealToggle = 0;

}  // namespace fighter_style
}  // namespace

void Fighter::ApplyNewStyle(int32_t atOnce) {
    ++stylesApplied;
    if (!IsProtagonist()) return;
    if (atOnce) SetPlayerBattleStyle(newStyle);
    else SwitchPlayerBattleStyle(newStyle);
}

void Fighter::ChangeBattleStyle(uint32_t from, uint32_t to) {
    oldStyle = from;
    newStyle = to;
    requestedState = kStateStyleChange;
    stateFlags |= kStateFlagReenter;
}

void Fighter::StyleChangeThink() {}

int32_t Fighter::GetStyleMoveset(uint32_t style) const {
    // Each weapon style draws on one equipment slot; the weapon there, through its item's weapon record,
    // gives the held kind whose moveset the style plays.
    const int32_t equipSlot = style == 0x1000 ? 1 : style == 0x4000 ? 0 : 2;
    const InventoryEntry* entry = GetPlayerEquipEntry(equipSlot, 4);
    const char* record = entry != nullptr && entry->item != 0 ? GetItemModelName(entry->item) : nullptr;
    if (record == nullptr || record[0] == '\0') return fighter_style::kStyleMovesetNone;
    uint8_t key[16];
    MakeUpperNameKey16(record, key);
    const ArmsParameter* row = GetReactiveObjectParamRow(key);
    return row != nullptr ? GetMovesetForHeld(row->weapon_class) : fighter_style::kStyleMovesetNone;
}

void Fighter::StyleChangeEnter() {
    using namespace fighter_style;
    ClearInputHistory();
    inputRecord = FighterInputRecord{};
    phase = 0;
    if (newStyle == kStyleBrawler) {
        if (oldStyle == kStyleBrawler) {
            ApplyNewStyle(1);
            phase = 1;
            PlayMovesetIdle();  // the motion starts over from the moveset's idle
            ReturnToNeutral(0);
            return;
        }
        const int32_t motion = CollectMovesetMotion(moveset, kToBrawlerCode);
        PlayBodyMotion(motion != 0 ? motion : kToBrawlerMotion);
        return;
    }
    // With something in the hands (a weapon style's own weapon among them) the style first drops to the bare
    // style, at once; the new style's draw motion then plays and takes it up at its switch point.
    if (m_arms.GetHeldMask() != 0) {
        oldStyle = kStyleBrawler;
        if (IsProtagonist()) SetPlayerBattleStyle(kStyleBrawler);
    }
    const int32_t motion = CollectMovesetMotion(GetStyleMoveset(newStyle), kToStyleCode);
    PlayBodyMotion(motion != 0 ? motion : kToStyleMotion);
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

int32_t Fighter::GuardWalkMotion() const {
    return CollectMovesetMotion(moveset, fighter_style::kGuardWalk[((inputRecord.stickAngle + 8192) >> 14) & 3]);
}

void Fighter::GuardThink() {
    using namespace fighter_style;
    const uint16_t pressed = inputRecord.pressed;
    if (phase == 0) {
        if (!CanStartHeatAction()) return;
        ShowPrompt(3, 35);
        if (pressed & kPressHeavy) StartHeatAction();
    } else if ((phase == 1 || phase == 5) && (pressed & kPressAttack) &&
               CollectMovesetMotion(moveset, kGuardPeekCode) != 0) {
        RequestAttack(4);
    }
}

void Fighter::GuardEnter() {
    using namespace fighter_style;
    guardMotionCode = 0;
    const int32_t motion = phase == 5 ? GuardWalkMotion() : GetGuardMotion(phase);
    if (motion == 0) {
        // No motion for this phase (phase 6 of fighters that are not the protagonist).
        ClearInputHistory();
        inputRecord = FighterInputRecord{};
        ReturnToNeutral(0);
        return;
    }
    if (IsProtagonist() || guardMotionCode == kPlainGuardCode)
        stateFlags &= ~fighter_style::kGuardFlag10;
    else
        stateFlags |= fighter_style::kGuardFlag10;
    // The guard takes the whole body: no walk or run layer stays over it.
    fightMotion.layerMotion = 0;
    layerMotionFull = 0;
    PlayBodyMotion(motion);
    if (phase == 3 || phase == 4) TakeAttackTurnFromMotion(motion);
    for (const fighter_style::GuardSpecial& s : fighter_style::kGuardSpecials)
        if (s.motion == motion) RequestSpecialAction(s.specialKind, 0, 0);
    ReportTutorialEvent(20);
    ReportSuperstarEvent(1, this, nullptr, 0);
}

void Fighter::GuardUpdate() {
    using namespace fighter_style;
    if (phase != 1 && phase != 5) return;
    const uint16_t pressed = inputRecord.pressed;
    if ((pressed & kPressAttack) && GetGuardMotion(3) != 0) {
        RequestGuard(3, 0);
        RequestReenter();
        return;
    }
    if ((pressed & kPressHeavy) && GetGuardMotion(4) != 0) {
        RequestGuard(4, 0);
        RequestReenter();
        return;
    }
    if (!(inputRecord.held & kGuardButton)) {
        // Released: the guard ends (phase 6 is the skill-18 finish after motion 6278's window).
        RequestGuard(guardSpecialByte == 2 && HasSkill(18) ? 6 : 2, 0);
        RequestReenter();
        return;
    }
    if (bodyMotion.code == 6278 && bodyMotion.part[3] != 0) guardSpecialByte = 2;
    const bool aiWalk = IsEnemy() && inputMode == 1 && inputRecord.stickMagnitude > 0.0f;
    if (inputRecord.stickMagnitude > 0.25f || aiWalk) {
        const int32_t walk = GuardWalkMotion();
        phase = 5;
        if (walk != 0 && bodyMotion.code != walk) PlayBodyMotion(walk);
    } else {
        phase = kGuardLoopPhase;
        const int32_t loop = GetGuardMotion(1);
        if (loop != 0 && bodyMotion.code != loop) PlayBodyMotion(loop);
    }
}

void Fighter::GuardLateUpdate() {
    using namespace fighter_style;
    if ((phase == 2 || phase == 6) && bodyMotion.done) {
        ReturnToNeutral(5);
        return;
    }
    if (phase == 0 && IsProtagonist() && HasSkill(17) && guardSpecialByte != 1 && !(inputRecord.held & kGuardButton) &&
        CanGuard(1)) {
        // Let go early: the guard is taken again as a parry while the motion allows it.
        if (bodyMotion.part[3] == 0 || bodyMotion.part[3] == 2) {
            guardSpecialByte = 1;
            RequestGuard(0, 0);
            RequestReenter();
        } else {
            ReturnToNeutral(0);
        }
        return;
    }
    if (phase == 0 || phase == 3 || phase == 4) {
        if ((bodyMotion.part[5] != 0 || bodyMotion.part[14] != 0) && manager != nullptr && lockOnSlot != kNoSlot &&
            manager->GetFighter(lockOnSlot) != nullptr)
            SetAngle(manager->GetDirection(slot, lockOnSlot) & 0xFFFF);
        if (!bodyMotion.done) return;
        if (((phase == 3 || phase == 4) && GetGuardMotion(2) == 0) || (stateFlags & kGuardFlag10)) {
            ReturnToNeutral(1);
            return;
        }
        const int32_t loop = GetGuardMotion(1);
        if (loop == 0) {
            ReturnToNeutral(5);
            return;
        }
        phase = kGuardLoopPhase;
        PlayBodyMotion(loop);
        return;
    }
    if (phase == 1 && kind == 41 && bodyMotion.code == 6429) {
        AddHealth(g_guardHealToggle ? 3 : 2);
        g_guardHealToggle ^= 1;
    }
}
