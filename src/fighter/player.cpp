// The player's construction, set-up, teardown, protagonist tables, movesets and equipment.
#include "src/fighter/player.h"

#include "src/action/action_fighter_manager.h"
#include "src/action/player_loadout.h"
#include "src/effect/body_effect_modules.h"
#include "src/file/file_skill.h"
#include "src/human_render.h"
#include "src/mission/mission_flags.h"
#include "src/motion/entity_motion.h"
#include "src/motion/fighter_motion.h"
#include "src/msg/talk_trigger.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/save_data/game_data.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_action.h"
#include "src/effect/effect_body_oil.h"
#include "src/wanderer/random15.h"

namespace {
namespace player_talk_states {
// The three states wanderer talks can ask of the player, and that set how far street encounters notice
// him, are his ways of moving on foot in the neutral state: walking, running and dashing.
constexpr int32_t (Fighter::*kMoveQueries[3])() const = {&Fighter::IsNeutralMode4, &Fighter::IsNeutralMode5,
                                                          &Fighter::IsNeutralMode7};
bool InMoveState(Fighter* player, int32_t n) {
    return player != nullptr && n >= 0 && n < 3 && (player->*kMoveQueries[n])() != 0;
}
}  // namespace player_talk_states
namespace player_tables {

constexpr int32_t kIdleMovesets[4][3] = {{235, 240, 238}, {105, 240, 106}, {291, 240, 292}, {314, 240, 316}};

constexpr int32_t kHeldKinds = 27;
constexpr int32_t kHeldMovesets[4][kHeldKinds] = {
    {233, 234, 236, 237, 239, 241, 233, 243, 244, 245, 246, 233, 233, 247,
     248, 233, 249, 250, 251, 234, 252, 233, 253, 233, 254, 255, 233},
    {104, 234, 236, 237, 239, 241, 104, 243, 244, 245, 246, 104, 104, 247,
     248, 104, 249, 250, 104, 234, 252, 104, 253, 104, 107, 108, 104},
    {290, 234, 236, 237, 239, 293, 294, 243, 244, 245, 246, 290, 290, 247,
     248, 290, 249, 250, 290, 234, 252, 290, 253, 290, 254, 255, 290},
    {313, 234, 236, 237, 239, 241, 313, 243, 244, 318, 246, 313, 313, 247,
     248, 313, 249, 318, 313, 234, 252, 313, 253, 313, 254, 255, 313},
};

constexpr int32_t kEntryCombos[4][kHeldKinds] = {
    {1, 24, 29, 32, 37, 42, 1, 47, 52, 59, 64, 1, 1, 65, 24, 1, 70, 59, 75, 24, 78, 1, 83, 89, 89, 94, 1},
    {151, 24, 29, 32, 37, 42, 151, 47, 52, 72, 64, 151, 151, 65, 24, 151, 70, 72, 75, 24, 78, 151, 83, 89, 176, 94, 151},
    {95, 24, 29, 32, 37, 124, 121, 47, 52, 72, 64, 95, 95, 65, 24, 95, 70, 72, 75, 24, 78, 95, 83, 89, 89, 94, 95},
    {132, 24, 29, 32, 37, 42, 132, 47, 52, 143, 64, 132, 132, 65, 24, 132, 70, 143, 75, 24, 78, 132, 83, 89, 89, 94, 132},
};

constexpr int32_t kHeldStartMotions[kHeldKinds] = {0, 2788, 2789, 0, 2790, 2791, 0, 2792, 0, 2793, 4229, 0, 0, 0,
                                                   0, 0,    0,    0, 0,    0,    4017, 0, 4583, 0, 4230, 4231, 0};
constexpr int32_t kStartMotions[4][9] = {
    {2404, 2405, 2406, 2407, 2408, 2409, 0, 0, 0},
    {2404, 2405, 2406, 2407, 2408, 2409, 6093, 6094, 6095},
    {2404, 2405, 2406, 2407, 2408, 2409, 6117, 6118, 6119},
    {2404, 2405, 2406, 2407, 2408, 2409, 6120, 6121, 6122},
};

struct EquipmentAbility {
    uint16_t item;
    uint8_t ability;
};
constexpr EquipmentAbility kEquipmentAbilities[] = {
    {739, 23},  {746, 24},  {1179, 25}, {721, 26},  {677, 27},  {669, 28},  {697, 30},  {1179, 31}, {705, 32},
    {712, 64},  {723, 82},  {732, 45},  {747, 37},  {748, 36},  {748, 58},  {704, 29},  {836, 35},  {849, 38},
    {850, 39},  {851, 40},  {852, 41},  {854, 42},  {855, 43},  {856, 44},  {868, 46},  {869, 47},  {870, 48},
    {871, 49},  {872, 50},  {879, 51},  {881, 52},  {882, 53},  {884, 55},  {886, 56},  {889, 57},  {890, 60},
    {892, 63},  {895, 65},  {896, 66},  {898, 67},  {900, 68},  {901, 69},  {902, 70},  {904, 71},  {908, 73},
    {910, 74},  {912, 75},  {862, 76},  {922, 77},  {917, 78},  {927, 79},  {925, 81},  {924, 80},  {861, 78},
    {923, 33},  {921, 62},  {857, 0},   {873, 1},   {906, 2},   {858, 4},   {880, 5},   {893, 6},   {897, 10},
    {859, 12},  {874, 13},  {907, 14},  {860, 16},  {920, 17},  {919, 18},  {863, 20},  {928, 21},  {928, 34},
};
static_assert(sizeof kEquipmentAbilities / sizeof kEquipmentAbilities[0] == 72);

// Story flags under which equipment grants nothing.
bool EquipmentBlocked() {
    return CScenarioState::TestNamedFlag(307, 1) || CScenarioState::TestNamedFlag(627, 1) ||
           CScenarioState::TestNamedFlag(1459, 1);
}

int32_t ClampProtagonist(int32_t p) { return p >= 0 && p < 4 ? p : 0; }

// A held object of parameter kind 15, or of parameter kind 4 and sub-kind 3, takes its own tables.
bool IsSpecialHeld(const Player::HeldView* h, int32_t paramKind, int32_t subKind) {
    return h != nullptr && h->paramKind == paramKind && (subKind < 0 || h->subKind == subKind);
}

}  // namespace player_tables
}  // namespace

Player::Player(const FighterSpawnRecord& record, CActionFighterManager* owner) : Fighter(record, owner) {}

Player::~Player() {
    delete chaseControl;
    chaseControl = nullptr;
    // The links drop out of their instances' lists in the order they were declared to end: timed, aura,
    // overlay, limb.
    for (PtcLink& l : timedEffects) l.reset(nullptr);
    for (PtcLink& l : auraEffects) l.reset(nullptr);
    overlayEffect.reset(nullptr);
    for (PtcLink& l : limbEffects) l.reset(nullptr);
}

int32_t Player::GetProtagonistIndex() const {
    return player_tables::ClampProtagonist(manager != nullptr ? manager->GetModeValue() : 0);
}

int32_t Player::HasSkill(int32_t skill) const { return CFileSkill::IsLearnt(skill); }

int32_t Player::GetIdleMoveset(int32_t n) const {
    if (n == 2 && manager != nullptr && manager->battleEventIndex == 14) return 317;
    if (n < 0 || n > 2) n = 0;
    return player_tables::kIdleMovesets[GetProtagonistIndex()][n];
}

int32_t Player::GetMovesetForHeld(int32_t kind) const {
    const HeldView* h = HeldObject();
    if (player_tables::IsSpecialHeld(h, 15, -1)) return 315;
    if (player_tables::IsSpecialHeld(h, 4, 3)) return 295;
    if (kind < 0 || kind >= player_tables::kHeldKinds) kind = 0;
    return player_tables::kHeldMovesets[GetProtagonistIndex()][kind];
}

int32_t Player::GetEntryComboTable(int32_t argument) const {
    const HeldView* h = HeldObject();
    if (player_tables::IsSpecialHeld(h, 15, -1)) return 147;
    if (player_tables::IsSpecialHeld(h, 4, 3)) return 130;
    if (argument == 5) return 227;
    if (argument == 8) return 223;
    // Indexed by the kind held in either hand.
    int32_t kind = h != nullptr ? h->kind : 0;
    if (kind < 0 || kind >= player_tables::kHeldKinds) kind = 0;
    return player_tables::kEntryCombos[GetProtagonistIndex()][kind];
}

int32_t Player::GetEventMotionDefault() {
    if (!IsMissionFlagBit30()) return 0;
    const HeldView* h = HeldObject();
    if (h != nullptr && h->kind != 13 && h->kind > 0 && h->kind < player_tables::kHeldKinds)
        return player_tables::kHeldStartMotions[h->kind];
    const int32_t p = GetProtagonistIndex();
    const int32_t n = p == 0 ? 6 : 9;
    const int32_t x = Random15();
    return player_tables::kStartMotions[p][((x >> 5) & 0x3FF) % n];
}

void Player::ResetMoveset() {
    Fighter::ResetMoveset();
    moveset = GetMovesetForHeld(0);
}

int32_t Player::UseHurtMoveset() {
    if (!IsChasing()) {
        if (GetHealthPercent() > kLowHealthPercent) return 0;
        return CScenarioState::TestNamedFlag(771, 1) || (stateFlags & (1u << 14)) ? 0 : 1;
    }
    if (!IsInChaseIntro() && (manager == nullptr || manager->battleEventIndex != 14)) return GetChaseStamina() < 2 ? 1 : 0;
    return 0;
}

void Player::ChooseProtagonistMoveset() {
    if (IsMissionFlagBit30()) {
        moveset = GetMovesetForHeld(0);
    } else if (CScenarioState::TestNamedFlag(771, 1)) {
        moveset = 242;
    } else if (IsEscapeMissionActive() || IsPursuitMissionActive()) {
        moveset = GetIdleMoveset(2);
    } else {
        moveset = GetIdleMoveset(UseHurtMoveset() ? 1 : 0);
    }
}

void Player::RefreshBattleState() {
    // The field's adventure moveset may still be on: in a mission battle the fists' moveset takes over.
    const int32_t before = moveset;
    ChooseProtagonistMoveset();
    if (moveset == before) return;
    SetMovesetHook(moveset);
    RefreshNeutralMotions(true);
}

void Player::ApplyProtagonistModel() {
    // The costume is already worn: the player is built with the mission's player model, which names the chosen
    // costume, and the draw puts a protagonist's costume on every model it loads for him. The set-up runs
    // before the human has its motion, so there is no model to change here. On the fishing stage's oily
    // floors the player carries the oil-body module, which shows nothing until the player stands on oil.
    // The protagonist field and the moveset follow the protagonist whatever the model.
    if (IsFishingStage()) AttachHumanBodyOil(this);
    protagonistField = GetProtagonistIndex();
    ChooseProtagonistMoveset();
}

void Player::ApplyEquipment(int32_t item, int32_t on) {
    if (item == 0 || player_tables::EquipmentBlocked()) return;
    for (const auto& pair : player_tables::kEquipmentAbilities)
        if (pair.item == item) SetAbility(pair.ability, on);
    if (item == 882) {
        if (on)
            StartTimedEffect(0);
        else
            timedEffectFrames[0] = 0;  // timed effect 0 fades over 0 frames: released at the next effect step
    }
}

void Player::OnSetup() {
    AttachOwnHumanGeometry<PlayerGeometry>(this);
    const int32_t p = GetProtagonistIndex();
    status = CProtagonistRecord::Get(kProtagonistCurrent);
    if (status == nullptr) status = &ownStatus;
    ApplyProtagonistModel();
    Fighter::OnSetup();
    // The player's motion plays from the moveset's action set.
    if (m_motion != nullptr) m_motion->SetActionSet(moveset);
    SetInputMode(2);
    // The player's health, heat and meter are those of the game data's record of the protagonist being
    // played: what the fighter spends is saved with the game, and level-ups and shops change what it has.
    status = CProtagonistRecord::Get(kProtagonistCurrent);
    if (status == nullptr) status = &ownStatus;
    // A record without health limits (a stand-in store never filled) takes the fighter file's base health,
    // and the chase gauge, which the record leaves to the fighter, starts full.
    if (status->maxHp == 0) status->hp = status->maxHp = spawnRecord.baseValueA;
    if (status->chaseStaminaMax == 0) status->chaseStamina = status->chaseStaminaMax = spawnRecord.baseValueA;
    // A protagonist saved at 0 HP keeps it until the battle's stage reset gives him his one point back.
    lastMeter = status->meter;
    // The first point goes a full period after set-up (the frame that takes it counts as one).
    if (status->meter != 0) meterTimer = IsMissionFlagBit30() ? 1199 : 59;
    ChooseEventMotion();
    if (GetCurrentMission() != nullptr && IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive())
        ReturnToNeutral(0);
    entryComboTable = GetEntryComboTable(0);
    // The free camera is not reset here: the stage's camera registration has already reset it and applied
    // the stage's own camera settings, which a second reset at player set-up would throw away.
    battleStyleIndex = 0;
    ClearPlayerEffects();
    for (int32_t s = 3; s <= 5; ++s)
        if (const InventoryEntry* e = GetProtagonistEquipEntry(s, p)) ApplyEquipment(e->item, 1);
    // A scenario can ask for it (its parameter 48 at 1), as the story flag 1459 does.
    const CScenarioManager* scenarios = g_pScenarioManager;
    if ((scenarios != nullptr && scenarios->IsCurrentParam48On()) || CScenarioState::TestNamedFlag(1459, 1))
        attributeFlags |= 1u << 6;
    const int32_t difficulty = GetGameDifficulty();
    takenScale = difficulty == 0 ? 0.8f : (difficulty == 3 ? 1.5f : 1.0f);
    if (IsRainingOnStage()) AttachHumanBodyWet(this);
    if (CScenarioState::TestNamedFlag(847, 1)) PlayTalkEmotion(4, 1, 0, 0);
    // The conversation's talk trigger asks the player which of its three states he is in.
    SetPlayerTalkStateQuery(&player_talk_states::InMoveState);
}

void Player::ReleaseAttachments() {
    ReleaseCarriedObject(1, 0, 0);  // a carried prop goes back to the object owner
    held[0] = HeldView{};
    held[1] = HeldView{};
    ReleaseAllPlayerEffects();
    SetPlayerBattleStyle(0x2000);
    Fighter::ReleaseAttachments();
}

void UnlockAllSkills() {
    // Three groups per protagonist, four further groups and two book groups; their names come with the
    // scenario state file, and a group it does not name is skipped.
    static constexpr const char* kSkillGroups[18] = {
        "skill_p0_a", "skill_p0_b", "skill_p0_c", "skill_p1_a", "skill_p1_b", "skill_p1_c",
        "skill_p2_a", "skill_p2_b", "skill_p2_c", "skill_p3_a", "skill_p3_b", "skill_p3_c",
        "skill_extra_a", "skill_extra_b", "skill_extra_c", "skill_extra_d", "skill_book_a", "skill_book_b",
    };
    CFileSkill::ResetLearnt();
    for (const char* name : kSkillGroups) {
        int32_t group = -1;
        if (!CScenarioState::FindGroupByName(name, &group, nullptr)) continue;
        for (int32_t bit = 0; bit < 32; ++bit) CScenarioState::SetFlag(group, bit, true);
    }
}

Motion::HumanMotion* Player::CreateMotion() {
    if (g_HumanMotionServices.createMotion == nullptr) return nullptr;
    return Motion::CreateMotion<PlayerMotion>(this, Motion::HumanMotion::BankOf(this));
}
