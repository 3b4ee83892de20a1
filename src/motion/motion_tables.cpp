/*
 * Holds the fixed tables that turn numbers into motion names and sets: action-set key names, the
 * action set for each human kind row and column, and the archive file names. The tables are
 * constant and private to this source, and callers reach them through small range-checked
 * functions that share no changing state and need no call order. Numbers are positions in the
 * tables, so the order of the entries is part of the data. A number outside its table gives null
 * or kActionSetNone and an unknown key name gives -1, while ArchiveGroup answers for every number.
 * Returned names are string literals, which callers must not free.
 */
#include "src/motion/motion_tables.h"

#include <cstring>

namespace {
namespace motion_tables {

// A key's number is its position here: "AntidownAttack" is 0 and "Attack_Light_1" is 7. Inserting
// or removing a name therefore renumbers all that follow. The array size is fixed by
// kActionSetKeyCount: an extra name does not compile, but a missing one leaves a null pointer at
// the end, which FindActionSetKey would pass to strcmp. Some names differ only in case, such as
// "Walk_Yokeru_l_ed" and "Walk_Yokeru_L_ed", and are separate keys.
constexpr const char* kKeyNames[Motion::kActionSetKeyCount] = {
    "AntidownAttack", "Attack_Heavy_1", "Attack_Heavy_Hit", "Attack_HeavyD_1", "Attack_HeavyL_1", "Attack_HeavyR_1",
    "Attack_HeavyU_1", "Attack_Light_1", "Attack_Light_2", "Attack_Light_3",
    "Attack_Light_3D", "Attack_Light_4", "Attack_Light_5", "Attack_Light_6", "Attack_LightD_1", "Attack_LightD_10",
    "Attack_LightD_11", "Attack_LightD_12", "Attack_LightD_2", "Attack_LightD_3",
    "Attack_LightD_4", "Attack_LightD_5", "Attack_LightD_6", "Attack_LightD_7", "Attack_LightD_8", "Attack_LightD_9",
    "Attack_LightDtoU", "Attack_LightL_1", "Attack_LightL_2", "Attack_LightL_3",
    "Attack_LightL_4", "Attack_LightR_1", "Attack_LightR_2", "Attack_LightR_3", "Attack_LightR_4", "Attack_LightU_1",
    "Attack_LightU_2", "Attack_LightU_2_Hit", "Attack_LightU_3", "Attack_LightU_4",
    "Attack_LightU_5", "Attack_LightUtoD", "Attack_SpecialB", "Attack_SpecialB_Sync", "Attack_SpecialF",
    "Attack_SpecialF_Sync", "Attack_Tame_En", "Attack_Tame_Lp", "Attack_Tame_St", "BaseMove_Back",
    "BaseMove_BL", "BaseMove_BR", "BaseMove_FL", "BaseMove_Forward", "BaseMove_FR", "BaseMove_Left", "BaseMove_Right",
    "BibiriRand", "BodyDamage_Reverse_1", "BodyDamage_Reverse_2",
    "CheerRand", "Counter", "Dash", "Dash_Turn_Left", "Dash_Turn_Right", "DashStop_L1", "DashStop_L2", "DashStop_R1",
    "DashStop_R2", "DownAttack_Light",
    "DownReverse", "Dummy1", "Dummy2", "Dummy3", "Dummy4", "Dummy5", "Dummy6", "Dummy7", "Dummy8", "EscapeRun1",
    "EscapeRun2", "EscapeRun3", "Fly", "GuardEnd", "GuardLoop", "GuardReaction", "GuardReactionBack",
    "GuardReactionLeft", "GuardReactionRight", "GuardReversal",
    "GuardReversal_2", "GuardStand", "GuardStart", "HeadDamage_Reverse_1", "HeadDamage_Reverse_2", "Idle", "Jump",
    "Jump_Big", "Kamae_Dam", "KamaeAttack_Heavy_1",
    "KamaeAttack_HeavyD_1", "KamaeAttack_HeavyU_1", "KamaeAttack_Light_1", "KamaeAttack_Light_2",
    "KamaeAttack_Light_3", "KamaeAttack_Light_4", "KamaeAttack_Light_5", "KamaeAttack_LightD_1",
    "KamaeAttack_LightD_2", "KamaeAttack_LightL_1",
    "KamaeAttack_LightL_2", "KamaeAttack_LightR_1", "KamaeAttack_LightR_2", "KamaeAttack_LightU_1",
    "KamaeAttack_LightU_2", "KamaeEnd", "KamaeLoop", "KamaeStart", "Korobu_BL", "Korobu_BR",
    "Korobu_DownL_lp", "Korobu_DownL_StandupF", "Korobu_DownL_StandupL", "Korobu_DownL_StandupR", "Korobu_DownR_lp",
    "Korobu_DownR_StandupF", "Korobu_DownR_StandupL", "Korobu_DownR_StandupR", "Korobu_FL", "Korobu_FR",
    "Mail_ed", "Mail_lp", "Mail_st", "Nml_TurnL180", "Nml_TurnL90", "Nml_TurnR180", "Nml_TurnR90", "Otto_B", "Otto_F",
    "Otto_L",
    "Otto_R", "Phone_ed", "Phone_lp", "Phone_st", "Pickup", "Press", "Provoke_Back", "Provoke_Forward", "Provoke_Left",
    "Provoke_Right",
    "Provoke2End", "Provoke2Loop", "Provoke2Start", "ProvokeActionHeavy", "ProvokeActionLight", "ProvokeAttack_Light",
    "ProvokeAttack_Light_2", "ProvokeDown", "ProvokeEnd", "ProvokeLoop",
    "ProvokeStart", "ReactAngry", "ReactAngryD", "ReactAngryL", "ReactAngryR", "ReactAngryU", "ReactBibiru",
    "ReactBibiruD", "ReactBibiruL", "ReactBibiruR",
    "ReactBibiruU", "ReactProvokeD", "ReactProvokeL", "ReactProvokeR", "ReactProvokeU", "ReactSurprise",
    "ReactSurpriseD", "ReactSurpriseL", "ReactSurpriseR", "ReactSurpriseU",
    "RollBack", "RollForward", "RollLeft", "RollRight", "Run", "Run_Dam", "Run_Escape_L180", "Run_Escape_L90",
    "Run_Escape_R180", "Run_Escape_R90",
    "Run_Start_L180", "Run_Start_L90", "Run_Start_R180", "Run_Start_R90", "Run_Turn_Left", "Run_Turn_Left_2",
    "Run_Turn_Right", "Run_Turn_Right_2", "Run_TurnL180", "Run_TurnR180",
    "RunAttack_Heavy_1", "RunAttack_Heavy_2", "RunAttack_Heavy_3", "RunAttack_HeavyU_1", "RunEscape", "RunStop_L1",
    "RunStop_L2", "RunStop_R1", "RunStop_R2", "Search_ed",
    "Search_lp", "Search_st", "SeizeLapel_Reverse", "SeizeLapel_Reverse_Sync", "SeizeMiss", "SeizeNeck_Reverse",
    "SeizeNeck_Reverse_Sync", "SitChair_ed", "SitChair_lp", "SitChair_st",
    "Stand", "Stand2Idle", "StandUp_Attack_Aomuke", "StandUp_Attack_Aomuke_b", "StandUp_Attack_Utsubuse",
    "StandUp_Attack_Utsubuse_b", "StandUpEx_Aomuke", "StandUpEx_Utsubuse", "StepBack", "StepForward",
    "StepLeft", "StepRight", "Suriashi_Back", "Suriashi_Forward", "Suriashi_Left", "Suriashi_Right", "Sway_Back",
    "Sway_Back_Attack", "Sway_Forward", "Sway_Forward_Attack",
    "Sway_Left", "Sway_Left_Attack", "Sway_Right", "Sway_Right_Attack", "Syagamu_ed", "Syagamu_lp", "Syagamu_st",
    "Sync_Dakituki_ed", "Sync_Dakituki_lp", "Sync_Dakituki_st",
    "Sync_keikai_ed", "Sync_keikai_lp", "Sync_keikai_st", "Sync_kyoro_ed", "Sync_kyoro_lp", "Sync_kyoro_st",
    "Sync_Send", "Talk_Angry", "Talk_Ase", "Talk_Away",
    "Talk_Call", "Talk_Chohatu", "Talk_Cry", "Talk_CryBig", "Talk_CryBig_ed", "Talk_CryBig_lp", "Talk_CryBig_st",
    "Talk_Gakkari", "Talk_Get", "Talk_Hirou_ed",
    "Talk_Hirou_lp", "Talk_Hirou_st", "Talk_Info_F", "Talk_Info_L", "Talk_Info_R", "Talk_Kamae", "Talk_Kamae_ed",
    "Talk_Kamae_st", "Talk_Kansin", "Talk_Kosite_ed",
    "Talk_Kosite_lp", "Talk_Kosite_No", "Talk_Kosite_st", "Talk_Kosite_Yes", "Talk_Mail_ed", "Talk_Mail_lp",
    "Talk_Mail_st", "Talk_No", "Talk_NoBig", "Talk_Odosu",
    "Talk_Ojigi", "Talk_OK", "Talk_Phone_ed", "Talk_Phone_lp", "Talk_Phone_no", "Talk_Phone_st", "Talk_Phone_surp",
    "Talk_Phone_yes", "Talk_Quest", "Talk_Request",
    "Talk_Send", "Talk_Smile", "Talk_SmileBig_ed", "Talk_SmileBig_lp", "Talk_SmileBig_st", "Talk_Sorry", "Talk_Surp",
    "Talk_Surp02", "Talk_Syagamu_ed", "Talk_Syagamu_lp",
    "Talk_Syagamu_st", "Talk_Tabako_ed", "Talk_Tabako_ed_02", "Talk_Tabako_lp", "Talk_Tabako_st", "Talk_Think",
    "Talk_Udekumi_ed", "Talk_Udekumi_lp", "Talk_Udekumi_No", "Talk_Udekumi_st",
    "Talk_Udekumi_Yes", "Talk_Wait_01", "Talk_Yes", "Through", "Through_Sync", "ThroughL", "ThroughL_Sync", "ThroughR",
    "ThroughR_Sync", "ThrowArms",
    "Turn_Left", "Turn_Right", "Umbrella_CheerRand", "umbrella_L", "UpperBodyForAttack", "UpperBodyForKamae",
    "UpperBodyForProvokeShift", "UpperBodyForRun", "UpperBodyForShift", "UpperBodyForSuriashi",
    "UpperBodyForSway", "Walk", "Walk_Back", "Walk_Dam", "Walk_Mail", "Walk_Phone", "Walk_StopAction_01",
    "Walk_Turn_Left", "Walk_Turn_Right", "Walk_Yokeru_l_ed",
    "Walk_Yokeru_L_ed", "Walk_Yokeru_l_lp", "Walk_Yokeru_L_lp", "Walk_Yokeru_l_st", "Walk_Yokeru_L_st", "WeaponBattou",
    "WeaponNoutou", "Yoke_L", "Yoke_L_Big", "Yoke_R",
    "Yoke_R_Big", "Yoroke_BL_big", "Yoroke_BL_middle", "Yoroke_BL_mini", "Yoroke_BL_small", "Yoroke_BR_big",
    "Yoroke_BR_middle", "Yoroke_BR_mini", "Yoroke_BR_small", "Yoroke_FL_big",
    "Yoroke_FL_middle", "Yoroke_FL_mini", "Yoroke_FL_small", "Yoroke_FR_big", "Yoroke_FR_middle", "Yoroke_FR_mini",
    "Yoroke_FR_small",
};

// Indexed by row, then column: row 0, column 3 holds set 10. Columns 0 and 1 agree in most rows
// but differ in four, for example 235 and 99, so neither can stand in for the other. A row left
// out at the end would be filled with zeros, and 0 is itself an entry in use, so the gap would go
// unnoticed.
constexpr int16_t kHumanKindSets[Motion::kHumanKindRows][Motion::kHumanKindColumns] = {
    {13, 13, 9, 10, 11, 12},       {19, 19, 325, 16, 17, 18},    {21, 21, 325, 325, 325, 325},
    {25, 25, 325, 22, 23, 24},     {29, 29, 325, 26, 27, 28},    {34, 34, 325, 31, 32, 33},
    {42, 42, 40, 41, 325, 325},    {46, 46, 75, 43, 44, 45},     {50, 50, 75, 47, 48, 49},
    {55, 55, 75, 52, 53, 54},      {61, 61, 75, 57, 58, 60},     {67, 67, 70, 64, 65, 66},
    {69, 69, 75, 325, 325, 325},   {74, 74, 70, 71, 72, 73},     {79, 79, 75, 76, 77, 78},
    {84, 84, 80, 81, 82, 83},      {235, 99, 90, 95, 96, 98},    {105, 89, 90, 95, 96, 98},
    {291, 94, 90, 95, 96, 98},     {314, 103, 90, 95, 96, 98},   {0, 0, 325, 325, 325, 325},
    {3, 3, 325, 325, 325, 325},    {4, 4, 325, 325, 325, 325},   {1, 1, 325, 325, 325, 325},
};

// The position is the archive number, not the digits in the name: "MnG09Tubo.par" is archive 16.
// ArchiveGroup switches on the same numbers, so moving a name here means changing its cases too.
constexpr const char* kArchiveNames[Motion::kArchiveTableCount] = {
    "Adventure.par",  "Battle.par",     "BattleSekimon.par", "BattleHodan.par", "BattleTorigai.par",
    "BattleStart.par", "BattleMinegawa.par", "Chase.par",     "Common.par",      "MnG01Cab.par",
    "MnG02CabI.par",  "MnG03Msg.par",   "MnG04Dart.par",     "MnG05Bil.par",    "MnG06KA.par",
    "MnG07Bow.par",   "MnG09Tubo.par",  "MnG18Bat.par",      "MnG19Golf.par",   "MnG29PingPong.par",
    "MnG32BoatChase.par", "Pattern.par", "RealBattle.par",   "ShowPub.par",     "Tougijyo.par",
    "WdrCheer.par",
};

}  // namespace motion_tables
}  // namespace

namespace Motion {

// Inverse of FindActionSetKey. The range test runs before the table is read, so the -1 of a failed
// search can be passed in and comes back as null.
const char* ActionSetKeyName(int32_t key) {
    return key >= 0 && key < kActionSetKeyCount ? motion_tables::kKeyNames[key] : nullptr;
}

// Exact, case-sensitive search that returns the first match, so "Attack_Light_1" gives 7 and
// "attack_light_1" gives -1.
int32_t FindActionSetKey(const char* name) {
    if (name == nullptr) return -1;
    // The scan is linear because the names are not in strcmp order: "Provoke_Right" stands before
    // "Provoke2End", although '2' sorts before '_'. A binary search would miss keys.
    for (int32_t k = 0; k < kActionSetKeyCount; ++k)
        if (std::strcmp(motion_tables::kKeyNames[k], name) == 0) return k;
    return -1;
}

// Gives the bare file name without a folder, or null for a number outside the table, so callers
// have to test the result before using it as a string.
const char* ArchiveTableName(int32_t number) {
    return number >= 0 && number < kArchiveTableCount ? motion_tables::kArchiveNames[number] : nullptr;
}

// Results run from 0 to 6. There is no failure value: negative numbers and numbers without a name
// fall to group 1, together with real archives such as 2 and 19, so group 1 does not prove that an
// archive exists.
int32_t ArchiveGroup(int32_t number) {
    switch (number) {
        // These are "Common.par" and "Pattern.par".
        case 8: case 21: return 0;
        // 28 lies beyond the last listed name, number 25, so it has a group although
        // ArchiveTableName knows no file for it.
        case 23: case 24: case 28: return 2;
        case 0: return 3;
        case 1: case 5: case 22: case 25: return 4;
        case 7: return 5;
        // The range takes in both ends, "MnG01Cab.par" to "MnG19Golf.par": 9 and 18 give 6. The
        // two later MnG archives, 19 and 20, fall outside it and give 1.
        default: return number >= 9 && number <= 18 ? 6 : 1;
    }
}

}  // namespace Motion

// Both indices are checked before the table is touched, since a column that is too large would
// otherwise read into the next row.
int32_t GetHumanKindMotionSet(int32_t row, int32_t column) {
    if (row < 0 || row >= Motion::kHumanKindRows || column < 0 || column >= Motion::kHumanKindColumns)
        return Motion::kActionSetNone;
    // The stored value widens from 16 to 32 bits and is passed on as it stands: row 0, column 2
    // gives 9.
    return motion_tables::kHumanKindSets[row][column];
}
