#include <gtest/gtest.h>

#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/costume_table.h"
#include "src/file/file_camera.h"
#include "src/fighter/fighter_combo.h"
#include "src/motion/human_motion.h"
#include "src/mission/mission_stack.h"
#include "tests/support/scenario_data_install.h"
#include "tests/src/fighter/player_fixture.h"

namespace {

using player_test::kMissionBattle;
using player_test::PlayerTest;

using PlayerClass = PlayerTest;

TEST_F(PlayerClass, MovesetsFollowTheProtagonistAndTheHeldObject) {
    struct Case {
        int32_t protagonist;
        int32_t heldKind;
        int32_t paramKind;
        int32_t subKind;
        int32_t want;
    };
    const Case cases[] = {
        {2, 5, 0, 0, 293}, {1, 24, 0, 0, 107}, {0, 0, 0, 0, 233}, {3, 9, 0, 0, 318},
        {0, 3, 15, 0, 315},  // parameter kind 15 takes its own moveset
        {1, 3, 4, 3, 295},   // parameter kind 4, sub-kind 3
        {1, 3, 4, 2, 237},   // kind 4 with another sub-kind is an ordinary object
    };
    for (const Case& c : cases) {
        Hodan* p = MakePlayer(c.protagonist);
        p->held[0] = Player::HeldView{c.heldKind, c.paramKind, c.subKind, 0, 0};
        EXPECT_EQ(p->GetMovesetForHeld(c.heldKind), c.want) << c.protagonist << " " << c.heldKind;
        ClearFighters();
    }
}

TEST_F(PlayerClass, IdleMovesetsEntryCombosAndTheEscapeMovesetOfEvent14) {
    Hodan* p = MakePlayer(2);
    EXPECT_EQ(p->GetIdleMoveset(0), 291);
    EXPECT_EQ(p->GetIdleMoveset(1), 240);
    EXPECT_EQ(p->GetIdleMoveset(2), 292);
    fighters->battleEventIndex = 14;
    EXPECT_EQ(p->GetIdleMoveset(2), 317);
    EXPECT_EQ(p->GetEntryComboTable(0), 95);
    EXPECT_EQ(p->GetEntryComboTable(5), 227);
    EXPECT_EQ(p->GetEntryComboTable(8), 223);
    p->held[1] = Player::HeldView{5, 0, 0, 0, 0};  // the kind in either hand picks the row entry
    EXPECT_EQ(p->GetEntryComboTable(0), 124);
    p->held[1].paramKind = 15;
    EXPECT_EQ(p->GetEntryComboTable(5), 147);
}

// The protagonists' own entry tables have no rows in the combo data: their attacks start from the shared
// tree of what the hands hold, and a table that has rows is kept.
TEST_F(PlayerClass, AnAttackFromAnEntryTableWithoutRowsStartsFromTheSharedTree) {
    struct Case { int32_t protagonist, mode, heldKind, want; };
    const Case cases[] = {
        {0, 0, 0, 180},  // table 1: no rows
        {2, 1, 0, 180},  // table 95: no rows
        {0, 5, 0, 227},  // the rising attack's table has its row
        {0, 8, 0, 223},
    };
    for (const Case& c : cases) {
        Hodan* p = MakePlayer(c.protagonist);
        p->held[0] = Player::HeldView{c.heldKind, 0, 0, 0, 0};
        p->RequestAttack(c.mode);
        EXPECT_EQ(p->GetComboTable(), c.want) << c.protagonist << " " << c.mode;
        EXPECT_TRUE(ComboTableHasEntries(p->GetComboTable()));
        ClearFighters();
    }
}

TEST_F(PlayerClass, ItemsGrantEveryAbilityOfTheirPairsUnlessAStoryFlagBlocksThem) {
    Hodan* p = MakePlayer();
    p->ApplyEquipment(748, 1);
    EXPECT_TRUE(p->HasAbility(36));
    EXPECT_TRUE(p->HasAbility(58));
    p->ApplyEquipment(748, 0);
    EXPECT_FALSE(p->HasAbility(36));
    EXPECT_FALSE(p->HasAbility(58));
    p->ApplyEquipment(928, 1);
    EXPECT_TRUE(p->HasAbility(21));
    EXPECT_TRUE(p->HasAbility(34));
    for (int32_t flag : {307, 627, 1459}) {
        CScenarioState::SetNamedFlag(flag, 1);
        p->ApplyEquipment(739, 1);
        EXPECT_FALSE(p->HasAbility(23)) << flag;
        CScenarioState::SetNamedFlag(flag, 0);
    }
}

TEST_F(PlayerClass, SetUpAppliesTheEquippedItemsOfSlotsThreeToFive) {
    Save().Equip(2, 739, 0xFFFF, 0xFFFF, 0);  // slot 2 is not an accessory slot
    Save().Equip(4, 748, 0xFFFF, 0xFFFF, 0);
    Hodan* p = MakePlayer();
    EXPECT_FALSE(p->HasAbility(23));
    EXPECT_TRUE(p->HasAbility(36));
    EXPECT_TRUE(p->HasAbility(58));
}

TEST_F(PlayerClass, DifficultyScalesTheDamageTheProtagonistTakes) {
    const float scales[4] = {0.8f, 1.0f, 1.0f, 1.5f};
    for (int32_t d = 0; d < 4; ++d) {
        g_gameDifficultyStandIn = uint8_t(d);
        Hodan* p = MakePlayer();
        EXPECT_EQ(p->takenScale, scales[d]) << d;
        ClearFighters();
    }
}

TEST_F(PlayerClass, StoryFlag771GivesItsMovesetOutsideBattlesWhateverTheHealth) {
    MissionAttributeStandIn = 0;
    Hodan* p = MakePlayer();
    for (uint16_t hp : {uint16_t(100), uint16_t(10)}) {
        p->status->hp = hp;
        p->ChooseProtagonistMoveset();
        EXPECT_EQ(p->moveset, hp == 100 ? 235 : 240);
        CScenarioState::SetNamedFlag(771, 1);
        p->ChooseProtagonistMoveset();
        EXPECT_EQ(p->moveset, 242);
        CScenarioState::SetNamedFlag(771, 0);
    }
    MissionAttributeStandIn = kMissionBattle;
    p->ChooseProtagonistMoveset();
    EXPECT_EQ(p->moveset, 233);
}

// A player set up in the field walks with the adventure moveset; when a battle takes over, the battle state
// refresh gives him the fists' moveset.
TEST_F(PlayerClass, ABattleTakingOverGivesTheFieldPlayerTheFistsMoveset) {
    MissionAttributeStandIn = 0;
    Hodan* p = MakePlayer();
    ASSERT_EQ(p->moveset, 235) << "the field's moveset";
    p->RefreshBattleState();
    EXPECT_EQ(p->moveset, 235) << "outside a battle the field's moveset stays";
    MissionAttributeStandIn = kMissionBattle;
    p->RefreshBattleState();
    EXPECT_EQ(p->moveset, 233);
    p->RefreshBattleState();
    EXPECT_EQ(p->moveset, 233);
}

TEST_F(PlayerClass, BattleStartMotionsComeFromTheHeldKindOrTheProtagonistsList) {
    Hodan* p = MakePlayer(3);
    p->held[0].kind = 10;
    EXPECT_EQ(p->GetEventMotionDefault(), 4229);
    p->held[0].kind = 0;
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t m = p->GetEventMotionDefault();
        EXPECT_TRUE((m >= 2404 && m <= 2409) || (m >= 6120 && m <= 6122)) << m;
    }
    MissionAttributeStandIn = 0;
    EXPECT_EQ(p->GetEventMotionDefault(), 0);
}

// The street encounter's scene start resets the moveset of whichever fighter plays: each protagonist gets
// his own fists' moveset, not the first protagonist's.
TEST_F(PlayerClass, AMovesetResetGivesEachProtagonistHisFistsMoveset) {
    const int32_t expected[4] = {233, 104, 290, 313};
    for (int32_t protagonist = 0; protagonist < 4; ++protagonist) {
        Fighter* f = MakePlayer(protagonist);
        f->moveset = 240;
        f->ResetMoveset();
        EXPECT_EQ(f->moveset, expected[protagonist]) << protagonist;
        EXPECT_TRUE(f->stateFlags & kStateFlagMovesetReset);
        ClearFighters();
    }
}

// The player is built in the costume his save chose (the mission's player model names it); his set-up keeps
// that model rather than loading it a second time once the set-up has made the human's motion.
TEST_F(PlayerClass, SetUpKeepsTheModelThePlayerIsBuiltIn) {
    Save();
    for (const uint8_t choice : {uint8_t(2), kCostumeDefault}) {
        SetSavedCostume(1, choice);
        fighters->protagonistIndex = 1;
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        auto* p = new Hodan(r, fighters.get());
        Register(0, kRolePlayer);
        fighters->playerSlot = 0;
        ASSERT_EQ(p->m_motion, nullptr);  // as the manager builds him: no motion before the set-up
        CHumanDraw* before = p->m_humanDraw;
        p->m_drawSkip[0] = 0;
        p->OnSetup();
        EXPECT_EQ(p->m_humanDraw, before) << int(choice);
        EXPECT_EQ(p->m_drawSkip[0], 0) << int(choice);
        ClearFighters();
    }
}

// The stage's camera registration gives the free camera the stage's own framing for good (nothing
// restores it). The player's set-up leaves the free camera alone: resetting it to its start state there
// would throw that framing away for the rest of the stage.
struct PlayerClassCameraText : CFileCamera {
    explicit PlayerClassCameraText(const char* text) : CFileCamera(nullptr, 2, kFileLoadAlloc, 0) {
        Parse(text, static_cast<uint32_t>(std::strlen(text)));
    }
};

TEST_F(PlayerClass, SetUpKeepsTheStagesFramingOfTheFreeCamera) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* free = new CCameraFree();
    ASSERT_NE(cameras->AddCamera(free), kCameraIdFailure);
    const float ownDistance = free->m_distance;
    PlayerClassCameraText def("ID 1 NAME DEFAULT CAM 0 PERS 40 INID 3.0");
    CFileCamera* records[1] = {&def};
    cameras->RegisterStageCameras(records, 1);
    ASSERT_FLOAT_EQ(free->m_distance, 3.0f);
    ASSERT_NE(ownDistance, 3.0f);
    MakePlayer();
    EXPECT_FLOAT_EQ(free->m_distance, 3.0f);
    EXPECT_FLOAT_EQ(free->m_baseDistance, 3.0f);
    cameras->UnregisterStageCameras();
}

// The set-up marks the player (attribute bit 6, which keeps him out of the style changes) when the current
// scenario asks for it with its parameter 48 at 1, or when story flag 1459 is set.
TEST_F(PlayerClass, SetUpMarksThePlayerWhenTheScenarioOrTheStoryAsksForIt) {
    CScenarioManager* const savedScenarios = g_pScenarioManager;
    const uint32_t savedScenario = CMissionStack::GetScenarioId();
    CScenarioManager scenarios;
    g_pScenarioManager = &scenarios;
    zelk_test::ScenarioGroupSpec g;
    g.number = 7;
    g.kind = 1;
    g.entries.resize(3);
    g.entries[0].params = zelk_test::scenario_item(48, {1});
    g.entries[1].params = zelk_test::scenario_item(48, {0});
    zelk_test::ScenarioFileSpec spec;
    spec.groups = {g};
    zelk_test::InstalledScenarioData tables(scenarios, spec);
    ASSERT_TRUE(tables.Converted());
    const struct {
        uint32_t index;
        bool flag1459;
        bool marked;
    } cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {2, true, true}, {1, true, true}};
    for (const auto& c : cases) {
        CMissionStack::SetScenarioId((7u << 16) | c.index);
        CScenarioState::SetNamedFlag(1459, c.flag1459 ? 1 : 0);
        Hodan* p = MakePlayer();
        EXPECT_EQ((p->attributeFlags >> 6) & 1u, c.marked ? 1u : 0u) << c.index << " " << c.flag1459;
        EXPECT_EQ(p->IsSpawnFlag6() != 0, c.marked) << c.index << " " << c.flag1459;
        ClearFighters();
    }
    CScenarioState::SetNamedFlag(1459, 0);
    CMissionStack::SetScenarioId(savedScenario);
    g_pScenarioManager = savedScenarios;
}

TEST_F(PlayerClass, HodanAnswersAsThePlayer) {
    struct Plain : Player {
        using Player::Player;
    };
    Hodan* h = MakePlayer(1);
    Plain* q = nullptr;
    {
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.slot = 1;
        r.baseValueA = 100;
        q = new Plain(r, fighters.get());
        Register(1, kRolePlayer);
        q->OnSetup();
    }
    EXPECT_EQ(h->IsProtagonist(), q->IsProtagonist());
    EXPECT_EQ(h->GetMapIconKind(), q->GetMapIconKind());
    EXPECT_EQ(h->GetIdleMoveset(0), q->GetIdleMoveset(0));
    EXPECT_EQ(h->ChooseGrabKind(1), q->ChooseGrabKind(1));
    EXPECT_EQ(h->IsOpponentRole(4), 1);
    EXPECT_EQ(h->IsOpponentRole(3), 0);
    EXPECT_EQ(h->GetInputMode(), 2);
}

}  // namespace
