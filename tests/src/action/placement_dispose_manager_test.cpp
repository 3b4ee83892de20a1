#include "src/action/action_dispose_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/msg/talk_partner.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_enemy_dispose.h"
#include "src/hact/hact_manager.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_state.h"
#include "src/entity/translator.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/encounter_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/team_action.h"
#include "src/human.h"
#include "tests/support/enemy_dispose_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace placement_test {

using zelk_test::DisposeFileSpec;
using zelk_test::DisposeRecordSpec;

constexpr int32_t kGenerateGroup = 5;
constexpr int32_t kBattleGroup = 6;

DisposeRecordSpec Member(uint8_t role, uint8_t group, float x = 0.0f) {
    DisposeRecordSpec r;
    r.model = "c_em_thug";
    r.bytes92 = {0, 1, role, 10, 1, 255};
    r.wave = group;
    r.position = {x, 0.0f, 0.0f, 0.0f};
    return r;
}

bool NeverInView(const float*) { return false; }
bool AlwaysInView(const float*) { return true; }

class DisposeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        fighters = dynamic_cast<CActionFighterManager*>(CreateAction(kFighterManagerActionId, nullptr));
        dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
        ASSERT_NE(fighters, nullptr);
        ASSERT_NE(dispose, nullptr);
        savedAttributes = MissionAttributeStandIn;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_bitNames, 0, sizeof CScenarioState::s_bitNames);
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
        NameGroup(0, "ENEMY_GENERATE", kGenerateGroup);
        NameGroup(1, "BATTLE_FLAG", kBattleGroup);
        // Groups 0-2 have both flags; group 3 only its request.
        int32_t at = 0;
        for (int32_t g = 0; g < 3; ++g) {
            NameBit(at++, kGenerateGroup, ("ENEMY_GENERATE_REQ" + std::to_string(g)).c_str(), 2 * g);
            NameBit(at++, kGenerateGroup, ("ENEMY_GENERATE_DONE" + std::to_string(g)).c_str(), 2 * g + 1);
        }
        NameBit(at++, kGenerateGroup, "ENEMY_GENERATE_REQ3", 6);
        NameBit(at++, kBattleGroup, "COMMON_01", 4);
        NameBit(at++, kBattleGroup, "COMMON_10", 9);
        SetDisposeViewQuery(&NeverInView);
    }
    void TearDown() override {
        SetDisposeViewQuery(nullptr);
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        MissionAttributeStandIn = savedAttributes;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_bitNames, 0, sizeof CScenarioState::s_bitNames);
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
        CScenarioState::s_ready = true;
        g_BattleResult.resultWord = 0;
        // The encounter members' chips made the chip pool on first use: every chip is home and the pool goes.
        if (!poolWasUp && AIChipPool::Capacity() != 0) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    const bool poolWasUp = AIChipPool::Capacity() != 0;
    static void NameGroup(int32_t i, const char* name, int32_t group) {
        std::strcpy(CScenarioState::s_groupNames[i].name, name);
        CScenarioState::s_groupNames[i].group = group;
    }
    static void NameBit(int32_t i, int32_t group, const char* name, int32_t bit) {
        CScenarioState::s_bitNames[i].group = group;
        CScenarioState::s_bitNames[i].bit = bit;
        std::strcpy(CScenarioState::s_bitNames[i].name, name);
    }
    // A disposition parsed from the written bytes, handed to the manager.
    void Give(const DisposeFileSpec& spec) {
        std::string bytes = zelk_test::write_enemy_dispose(spec);
        auto* file = new CFileEnemyDispose("data/enemy_dispose/ene_test_0001.bin", 2, 1, 0, kFileLoadAlloc, 0);
        file->externalBuffer = true;
        file->buffer = bytes.data();
        CFileBase::OnLoadComplete(file, uint32_t(bytes.size()), 1, 0);
        file->buffer = nullptr;
        dispose->AdoptFile(file);
    }
    int32_t Requested() const { return std::popcount(fighters->pendingMask); }
    const FighterSpawnRecord* Pending(int32_t slot) const {
        return (fighters->pendingMask & SlotBit(slot)) ? static_cast<const FighterSpawnRecord*>(fighters->fighters[slot])
                                                      : nullptr;
    }
    // Fills the fighter manager with n requests that stand for opponents already there.
    std::vector<int32_t> Occupy(int n) {
        std::vector<int32_t> slots;
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        r.group = 99;
        for (int i = 0; i < n; ++i) slots.push_back(fighters->RequestFighter(r));
        return slots;
    }

    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CActionFighterManager* fighters = nullptr;
    CActionDisposeManager* dispose = nullptr;
    uint32_t savedAttributes = 0;
};

TEST_F(DisposeManagerTest, PathsGetBinUnlessTheyNameAFileOrAPack) {
    struct Case {
        const char* name;
        const char* path;
        bool pack;
    };
    const Case cases[] = {
        {"ene_st_bar_0001", "data/enemy_dispose/ene_st_bar_0001.bin", false},
        {"ene_st_bar_0001.bin", "data/enemy_dispose/ene_st_bar_0001.bin", false},
        {"street.par", "data/enemy_dispose/street.par", true},
        {"x.BIN", "data/enemy_dispose/x.BIN.bin", false},
        {"", "data/enemy_dispose/.bin", false},
    };
    for (const Case& c : cases) {
        char path[kDisposePathBytes];
        bool pack = true;
        ASSERT_TRUE(CActionDisposeManager::BuildDispositionPath(c.name, path, &pack)) << c.name;
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(pack, c.pack) << c.name;
    }
    char path[kDisposePathBytes];
    EXPECT_FALSE(CActionDisposeManager::BuildDispositionPath(std::string(250, 'a').c_str(), path, nullptr));  // no room for ".bin"
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(CActionDisposeManager::BuildDispositionPath(nullptr, path, nullptr));
}

TEST_F(DisposeManagerTest, WithoutADispositionTheDefaultRecordAnswers) {
    EXPECT_EQ(dispose->GetBattleFighterCount(), 1u);
    EXPECT_EQ(dispose->GetEnemyCount(), 0u);
    EXPECT_EQ(dispose->GetBattleSettings(), nullptr);
    EXPECT_EQ(dispose->FindGroupRecord(0, 0), nullptr);
    const EnemyDisposeRecord* r = dispose->GetRecord(7);
    EXPECT_EQ(r->side, kRolePlayer);
    EXPECT_EQ(r->position[1], 1.0f);
    EXPECT_EQ(r->hp, 300);
    EXPECT_STREQ(r->init_motion, "eMID_NONE");
    EXPECT_EQ(r->entity_id, 0xFFFFFFFFu);
    float start[4];
    dispose->GetPlayerStartPosition(start);
    EXPECT_EQ(start[1], 1.0f);
    dispose->GenerateGroup(0, false);  // nothing to generate: the default record is the player's
    EXPECT_EQ(Requested(), 0);
    EXPECT_EQ(dispose->GetSlotCount(), 1u);
}

TEST_F(DisposeManagerTest, RequestedGroupsAreGeneratedOnceInPostUpdate) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0, 1.0f), Member(kRoleEnemy, 1, 2.0f),
                 Member(kRoleNamedEnemy, 0, 3.0f)};
    Give(s);
    dispose->OnFirstFrame();
    EXPECT_EQ(dispose->GetGroupState(3).doneBit, -1);  // group 3 is never polled
    CScenarioState::SetFlag(kGenerateGroup, 0, true);
    CScenarioState::SetFlag(kGenerateGroup, 7, true);  // not a group's flag
    dispose->PostUpdate();
    EXPECT_FALSE(CScenarioState::TestFlag(kGenerateGroup, 0, 1));  // request cleared
    EXPECT_TRUE(CScenarioState::TestFlag(kGenerateGroup, 1, 1));   // done set
    ASSERT_EQ(Requested(), 2);
    const int32_t* slots = dispose->GetFighterSlots();
    ASSERT_EQ(dispose->GetSlotCount(), 4u);
    EXPECT_EQ(slots[0], 0);  // the player record keeps 0
    EXPECT_EQ(slots[2], -1);
    ASSERT_NE(Pending(slots[1]), nullptr);
    EXPECT_EQ(Pending(slots[1])->position[0], 1.0f);
    EXPECT_EQ(Pending(slots[3])->role, kRoleNamedEnemy);
    EXPECT_EQ(dispose->GetGroupState(0).spawned, 2u);

    // A request whose done flag is also set stays idle, and so does a repeated request of group 0.
    CScenarioState::SetFlag(kGenerateGroup, 2, true);
    CScenarioState::SetFlag(kGenerateGroup, 3, true);
    dispose->PostUpdate();
    CScenarioState::SetFlag(kGenerateGroup, 0, true);
    dispose->PostUpdate();
    EXPECT_EQ(Requested(), 2);

    // Tagged generation marks battle flag 27 in the copies.
    dispose->GenerateGroup(1, true);
    const int32_t s2 = dispose->GetFighterSlots()[2];
    ASSERT_NE(Pending(s2), nullptr);
    EXPECT_NE(Pending(s2)->flags & kSpawnBattleFlag27, 0u);
    EXPECT_EQ(dispose->GetFighterSlots()[1], -1);  // each generation replaces the slot array
}

TEST_F(DisposeManagerTest, ResetGenerateFlagsClearsFlagsCountersAndTheResult) {
    dispose->OnFirstFrame();
    CScenarioState::SetFlag(kGenerateGroup, 1, true);
    CScenarioState::SetFlag(kBattleGroup, 4, true);
    CScenarioState::SetFlag(kBattleGroup, 9, true);
    dispose->RunCommand(3, 0, 0, nullptr);
    EXPECT_EQ(g_BattleResult.resultWord, 2);
    dispose->ResetGenerateFlags();
    EXPECT_EQ(CScenarioState::s_flags[kGenerateGroup], 0u);
    EXPECT_EQ(CScenarioState::s_flags[kBattleGroup], 0u);
    EXPECT_EQ(g_BattleResult.resultWord, 0);

    CScenarioState::s_ready = false;
    dispose->OnFirstFrame();
    EXPECT_EQ(dispose->GetGroupState(0).reqBit, -1);
    EXPECT_EQ(dispose->GetGroupState(0).generated, 255);
}

// The reinforcement wave over group 1 (frames counted from the wave's start).
class ReinforcementWave : public DisposeManagerTest {
protected:
    void SetUp() override {
        DisposeManagerTest::SetUp();
        DisposeFileSpec s;
        s.records = {Member(kRolePlayer, 0)};
        for (int i = 0; i < 6; ++i) s.records.push_back(Member(kRoleEnemy, 1, float(i)));
        Give(s);
        MissionAttributeStandIn = 0;
    }
    // Runs frames first..last-1 and returns the frames in which a member came in.
    std::vector<uint32_t> Run(uint32_t frames, const std::vector<std::pair<uint32_t, int32_t>>& removals = {}) {
        std::vector<uint32_t> spawned;
        for (uint32_t f = 0; f < frames; ++f) {
            for (const auto& [at, slot] : removals)
                if (at == f) fighters->RequestRemoval(slot);
            const uint32_t before = dispose->GetGroupState(1).spawned;
            EXPECT_EQ(dispose->reinforceFrame, f);
            dispose->Update();
            if (dispose->GetGroupState(1).spawned != before) spawned.push_back(f);
            if (dispose->reinforceActive == 0) break;
        }
        return spawned;
    }
};

TEST_F(ReinforcementWave, FirstAtFrameZeroThenEveryFifteenthFrame) {
    dispose->SetReinforcements(2, 3, 10);
    dispose->reinforceActive = 1;
    EXPECT_EQ(Run(400), (std::vector<uint32_t>{0, 15, 30}));
    EXPECT_EQ(dispose->reinforceActive, 0u);
    EXPECT_EQ(dispose->reinforceFrame, 301u);  // the wave ends only past frame 300
}

TEST_F(ReinforcementWave, WaitsWhileTheLimitIsReachedAndComesEveryFrameAfterFrame300) {
    const std::vector<int32_t> blockers = Occupy(2);
    dispose->SetReinforcements(2, 3, 2);  // the limit cannot grow past 2
    dispose->reinforceActive = 1;
    const std::vector<uint32_t> got = Run(330, {{310, blockers[0]}, {320, blockers[1]}});
    EXPECT_EQ(got, (std::vector<uint32_t>{310, 320}));
    EXPECT_EQ(dispose->reinforceActive, 1u);  // one member still to come
}

TEST_F(ReinforcementWave, StopsDuringAHeatActionOrWithoutTheSwitch) {
    dispose->SetReinforcements(2, 3, 10);
    dispose->Update();
    EXPECT_EQ(dispose->reinforceFrame, 0u);
    dispose->reinforceActive = 1;
    MissionAttributeStandIn = 0x80000000u;
    CMission mission;
    CurrentMissionStandIn = &mission;
    dispose->Update();
    CurrentMissionStandIn = nullptr;
    EXPECT_EQ(dispose->reinforceFrame, 0u);
}

TEST_F(ReinforcementWave, EndsPastFrame300WhenTheScriptsBroughtInMoreThanItsTarget) {
    dispose->SetReinforcements(8, 3, 10);
    dispose->reinforceActive = 1;
    for (uint32_t f = 0; f < 400 && dispose->reinforceActive != 0; ++f) {
        // The message script calls in two members of the wave's group on its own.
        if (f == 20)
            for (int i = 0; i < 2; ++i) dispose->RunCommand(5, 1, 8, "force");
        dispose->Update();
    }
    EXPECT_EQ(dispose->GetGroupState(1).spawned, 4u);  // 0, 15 and the script's two
    EXPECT_EQ(dispose->reinforceActive, 0u);
    EXPECT_EQ(dispose->reinforceFrame, 301u);
}

// The heat actions a message script asks for: command 6 at once, command 4 (which first brings in a group
// whose fighters do not exist yet) in the form that the heat-action manager keeps trying while idle.
TEST_F(DisposeManagerTest, ScriptHeatActionsAreAskedForAtOnceOrKeptUntilTheGroupHasArrived) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 2, 4.0f)};
    Give(s);
    auto* hact = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    zelk_test::HActCsvSpec table;
    zelk_test::HActCsvEntry entry;
    entry.name = "h_arrival";
    entry.kind = 4;
    entry.archiveNo = 300;
    zelk_test::HActCsvActor actor;
    actor.AnyKind();
    entry.actors.push_back(actor);
    table.entries.push_back(entry);
    static std::string tableBytes;
    tableBytes = zelk_test::write_hact_table(table);
    ASSERT_TRUE(zelk_test::InstallHActTable(hact, tableBytes));
    hact->ApplyStateChange();  // idle
    hact->m_flags |= kHActFlagEnabled;
    // No fighter can play it now: the request at once is refused and nothing is kept.
    dispose->RunCommand(6, 0, 0, "h_arrival");
    EXPECT_FALSE(hact->IsRequestDeferred());
    EXPECT_EQ(Requested(), 0);
    dispose->RunCommand(4, 2, 0, "h_arrival");
    EXPECT_EQ(Requested(), 1);
    EXPECT_TRUE(hact->IsRequestDeferred());
    hact->DestroyNow();
}

TEST_F(DisposeManagerTest, SpawnNextSkipsPointsInViewUnlessForced) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 2, 4.0f), Member(kRoleEnemy, 2, 8.0f)};
    Give(s);
    SetDisposeViewQuery(&AlwaysInView);
    dispose->RunCommand(5, 2, 8, "no");
    EXPECT_EQ(Requested(), 0);
    dispose->RunCommand(5, 2, 8, "force");
    ASSERT_EQ(Requested(), 1);
    // The copy stands a hundredth beside its template's point: the first member at angle 0.
    const FighterSpawnRecord* r = Pending(0);
    EXPECT_FLOAT_EQ(r->position[0], 4.0f);
    EXPECT_FLOAT_EQ(r->position[2], 0.01f);
    EXPECT_EQ(dispose->GetGroupState(2).nextStart, 2u);
    dispose->RunCommand(5, 2, 8, "force");
    const FighterSpawnRecord* second = Pending(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->position[0], 8.0f + 0.01f * vqd::angle16_sin(0x1111));
    dispose->RunCommand(5, 2, 2, "force");  // two opponents already: the limit holds
    EXPECT_EQ(Requested(), 2);
}

// The members of team 0 that the view query counts as seen, by their x position.
std::vector<float> g_seenMembers;
bool MemberSeen(const float* p) {
    for (float x : g_seenMembers)
        if (p[0] == x) return true;
    return false;
}
// A generator state whose next draw starts the member walk at `start` of `count`.
uint32_t SeedForStart(int64_t start, int64_t count) {
    for (uint32_t s = 0; s < 0x8000u; ++s)
        if (int64_t((s * 85u + 127u) & 0x7FFFu) % count == start) return s;
    return 0;
}

TEST_F(DisposeManagerTest, TeamMemberSpawnTakesTheFirstUnseenMemberFromARandomStartAndWraps) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 3, 99.0f)};
    Give(s);
    auto* teams = dynamic_cast<CActionTeam*>(CreateAction(kTeamActionId, nullptr));
    ASSERT_NE(teams, nullptr);
    TeamBroker* team = teams->CreateTeam<TeamBroker>(3, false);
    ASSERT_EQ(team->m_id, 0u);
    Human members[3];
    // A member's observer is the member's own (a chip holds it and gives it back when it leaves).
    TeamObserverBase* memberships[3] = {};
    for (int i = 0; i < 3; ++i) {
        members[i].SetPositionRaw(EntityVec4{10.0f * float(i + 1), 0, 5.0f, 0});
        members[i].SetAngle(0x1000 * (i + 1));
        memberships[i] = teams->JoinTeam<TeamBroker>(&members[i], 0);
        ASSERT_NE(memberships[i], nullptr);
    }
    SetDisposeViewQuery(&MemberSeen);
    struct Case {
        int64_t start;
        std::vector<float> seen;
        float wantX;  // 0: nobody comes
        int32_t wantHeading;
    };
    const Case cases[] = {
        {0, {}, 10.0f, 0x1000},
        {1, {20.0f}, 30.0f, 0x3000},
        {2, {30.0f}, 10.0f, 0x1000},          // past the end the walk wraps to the head
        {2, {10.0f, 30.0f}, 20.0f, 0x2000},   // the wrap reaches the member before the start
        {0, {10.0f, 20.0f, 30.0f}, 0.0f, 0},  // every member in view
    };
    for (const Case& c : cases) {
        for (int32_t slot = 0; slot < kFighterSlots; ++slot)
            if (fighters->pendingMask & SlotBit(slot)) fighters->RequestRemoval(slot);  // frees the request
        ASSERT_EQ(Requested(), 0);
        g_seenMembers = c.seen;
        g_Random15State = SeedForStart(c.start, 3);
        dispose->RunCommand(10, 3, 8, "no");
        const FighterSpawnRecord* r = Pending(0);
        if (c.wantX == 0.0f) {
            EXPECT_EQ(r, nullptr) << c.start;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.start;
        // A hundredth beside the member, turned by the earlier members of the group.
        EXPECT_NEAR(r->position[0], c.wantX, 0.011f) << c.start;
        EXPECT_NEAR(r->position[2], 5.0f, 0.011f) << c.start;
        EXPECT_EQ(r->heading, c.wantHeading) << c.start;
        EXPECT_EQ(r->group, 3) << c.start;
    }
    g_seenMembers.clear();
    for (TeamObserverBase*& m : memberships) TeamSubjectBase::RemoveObserver(m);
}

TEST_F(DisposeManagerTest, ConditionsTable) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0), Member(kRoleEnemy, 0)};
    Give(s);
    dispose->GenerateGroup(0, false);
    struct Case {
        int32_t kind;
        uint8_t a;
        uint16_t b;
        bool want;
    };
    const Case cases[] = {
        {0, 2, 0, true},   {0, 1, 0, false},  // opponents (2) at most a
        {1, 0, 0, true},                      // id 0 is no fighter
        {3, 0, 2, true},   {3, 0, 1, false}, {3, 200, 2, true},  // group 200 reads group 0
        {4, 0, 1, true},   {4, 200, 2, false},
        {2, 50, 0, false},                    // no fighter with that id
        {6, 0, 0, false},  {-1, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(dispose->TestCondition(c.kind, c.a, c.b, 0), c.want) << c.kind << " " << int(c.a);
}

TEST_F(DisposeManagerTest, EmptyRestoreGeneratesGroupZeroOnce) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0)};
    Give(s);
    dispose->CreateSnapshotStore();
    dispose->RestoreFighters(0);
    EXPECT_EQ(Requested(), 1);
    dispose->RestoreFighters(0);
    EXPECT_EQ(Requested(), 1);
    dispose->FreeSnapshotStore();
    dispose->RestoreFighters(0);  // no store: the bit still holds
    EXPECT_EQ(Requested(), 1);
}

TEST_F(DisposeManagerTest, AfterAFullResetTheFirstEmptyRestoreGeneratesGroupZeroAgain) {
    // A game's battle used the once-only generation; the return to the title releases the manager, and the
    // loaded game's first battle (a street encounter's leader in group 0) gets its fighters made.
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0)};
    Give(s);
    dispose->RestoreFighters(0);
    EXPECT_EQ(Requested(), 1);
    dispose->Release();
    Give(s);
    dispose->RestoreFighters(0);
    EXPECT_EQ(Requested(), 2);
    dispose->RestoreFighters(0);
    EXPECT_EQ(Requested(), 2) << "still once per game";
}

TEST_F(DisposeManagerTest, PendingDispositionsAreAdoptedAndReplacedOnesDestroyed) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0)};
    Give(s);
    // A pending file (not parsed: a street encounter builds its records) takes the old one's place.
    dispose->PreloadDisposition("random_encount.bin", 1);
    CFileEnemyDispose* pending = dispose->GetPendingFile();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(dispose->IsPendingReady());  // its load failed at once: no file manager
    dispose->LoadDisposition(nullptr, 0);
    EXPECT_EQ(dispose->GetCurrentFile(), pending);
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
    EXPECT_EQ(dispose->GetBattleFighterCount(), 0u);  // adopted with no records
    dispose->Unload();
    EXPECT_EQ(dispose->GetCurrentFile(), nullptr);
    dispose->LoadDisposition("random_encount.bin", 0);
    EXPECT_EQ(dispose->loadRequested, 0u);
    EXPECT_EQ(dispose->GetCurrentFile(), nullptr);
    EXPECT_TRUE(dispose->IsDispositionReady(0));
    dispose->PreloadDisposition("ene_a_0001", 0);
    dispose->ReleasePending();  // loaded (failed): destroyed at once
    EXPECT_EQ(dispose->GetPendingFile(), nullptr);
}

// A preload with participants takes the running talk's partner, then the followers the stalker manager holds
// of the kinds it gives (0-3, or 5 for none) but kind 2 and the kindless.
TEST_F(DisposeManagerTest, APreloadWithParticipantsTakesTheTalkPartnerAndTheFollowersButKindTwo) {
    Fighter partner{FighterSpawnRecord{}};
    TalkPartnerStandIn = &partner;
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    stalkers->stalkerIds[0] = 77;
    stalkers->kinds[0] = 2;
    stalkers->stalkerIds[1] = 78;
    stalkers->kinds[1] = 1;
    dispose->PreloadDisposition("ene_a_0001", 0);
    EXPECT_EQ(dispose->GetParticipantCount(), 0u) << "without participants";
    dispose->PreloadDisposition("ene_a_0001", 1);
    TalkPartnerStandIn = nullptr;  // the partner lives only in this test
    ASSERT_EQ(dispose->GetParticipantCount(), 2u);
    EXPECT_EQ(dispose->GetParticipant(0)->entityId, partner.GetId());
    EXPECT_EQ(dispose->GetParticipant(0)->kind, 0u);
    EXPECT_EQ(dispose->GetParticipant(1)->entityId, 78u);
    EXPECT_EQ(dispose->GetParticipant(1)->kind, 1u);
    // No talk running: only the followers, by the kind the stalker manager gave each.
    struct Case {
        int32_t kind;
        bool joins;
    };
    constexpr Case kCases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {kStalkerNoKind, false}};
    for (const Case& c : kCases) {
        stalkers->kinds[0] = c.kind;
        stalkers->kinds[1] = 2;
        dispose->PreloadDisposition("ene_a_0001", 1);
        ASSERT_EQ(dispose->GetParticipantCount(), c.joins ? 1u : 0u) << c.kind;
        if (c.joins) { EXPECT_EQ(dispose->GetParticipant(0)->entityId, 77u) << c.kind; }
    }
}

// The participant fighter of a placement is the fighter placed for the record that takes its place from an
// entity, in the fighter slot the generation gave that record.
TEST_F(DisposeManagerTest, TheParticipantFighterIsTheOnePlacedForTheEntityRecord) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0, 1.0f), Member(kRoleEnemy, 0, 2.0f)};
    s.records[2].flags |= kSpawnFromEntity;
    Give(s);
    dispose->OnFirstFrame();
    EXPECT_EQ(dispose->FindParticipantFighter(), nullptr) << "nothing placed yet";
    Occupy(3);  // earlier opponents hold the low slots
    dispose->GenerateGroup(0, false);
    const int32_t placed = dispose->GetFighterSlots()[2];
    ASSERT_GE(placed, 0);
    ASSERT_NE(placed, 2);
    // The pending requests come alive as fighters.
    std::vector<std::unique_ptr<Fighter>> live;
    for (int32_t slot : {2, placed}) {
        FighterSpawnRecord r{};
        r.slot = uint8_t(slot);
        live.push_back(std::make_unique<Fighter>(r));
        delete static_cast<FighterSpawnRecord*>(fighters->fighters[slot]);
        fighters->fighters[slot] = live.back().get();
        fighters->pendingMask &= ~SlotBit(slot);
        fighters->aliveMask |= SlotBit(slot);
    }
    EXPECT_EQ(dispose->FindParticipantFighter(), live[1].get());
    for (int32_t slot : {2, placed}) {
        fighters->fighters[slot] = nullptr;
        fighters->aliveMask &= ~SlotBit(slot);
    }
}

// The battle's start: every live member from record 2 on gets an encounter-start chip as its root and holds
// its motion; the player (record 0) and the leader who spoke (record 1) keep what they do. The pre-battle
// reset then empties the chip trees of every record from 1 on.
TEST_F(DisposeManagerTest, EncounterAIStartsTheMembersAndTheResetEmptiesTheirChips) {
    AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
    const uint32_t freeBlocks = AIChipPool::FreeCount();
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0), Member(kRoleEnemy, 0), Member(kRoleEnemy, 0),
                 Member(kRoleEnemy, 0)};
    Give(s);
    dispose->GenerateGroup(0, false);
    ASSERT_EQ(dispose->GetSlotCount(), 5u);
    zelk_test::TestFighterSlots slots;
    Fighter player, leader, second, fourth;
    slots.SetPlayer(&player, 10);
    slots.Place(11, &leader);
    slots.Place(12, &second);
    slots.Place(14, &fourth);
    const int32_t members[5] = {10, 11, 12, -1, 14};
    for (int32_t i = 0; i < 5; ++i) dispose->fighterSlots[i] = members[i];
    EnsureWandererTranslator(&leader);  // the leader runs its own tree, untouched by the start

    dispose->StartEncounterAI();
    EXPECT_EQ(GetRootAIChip(&player), nullptr);
    EXPECT_EQ(GetRootAIChip(&leader), nullptr);
    for (Fighter* f : {&second, &fourth}) {
        ASSERT_NE(GetRootAIChip(f), nullptr);
        EXPECT_EQ(GetRootAIChip(f)->m_kind, kAIChipKindEncountStart);
        EXPECT_EQ(f->GetRequestedState(), kStateScripted);
    }
    EXPECT_NE(leader.GetRequestedState(), kStateScripted);
    EXPECT_EQ(AIChipPool::FreeCount(), freeBlocks - 2);

    dispose->ResetEnemyChips();
    EXPECT_EQ(GetRootAIChip(&second), nullptr);
    EXPECT_EQ(GetRootAIChip(&fourth), nullptr);
    EXPECT_EQ(AIChipPool::FreeCount(), freeBlocks);
    AIChipRunner::SetCurrentOwner(nullptr);
    slots.Reset();
}

TEST_F(DisposeManagerTest, ParticipantsHoldEightAndUnloadDropsTheBattleBits) {
    for (uint32_t i = 0; i < kDisposeParticipantCapacity; ++i) EXPECT_TRUE(dispose->AddParticipant(100 + i, i & 1));
    EXPECT_FALSE(dispose->AddParticipant(999, 0));
    EXPECT_TRUE(dispose->IsParticipant(107));
    EXPECT_FALSE(dispose->IsParticipant(999));
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    ASSERT_NE(encount, nullptr);
    encount->flags |= 1u << 29;
    EXPECT_TRUE(encount->HasBattleBits());
    dispose->Unload();
    EXPECT_FALSE(encount->HasBattleBits());
    EXPECT_EQ(dispose->GetParticipantCount(), 0u);
}

// Dropping the placements at a fight's end: the fighters its groups requested leave the fighter manager and
// the player's slot stays; the group counters, the wave and the participants start afresh, and the
// random-encounter action forgets its battle.
TEST_F(DisposeManagerTest, DroppingThePlacementsTakesThePlacedFightersAwayButNotThePlayer) {
    DisposeFileSpec s;
    s.records = {Member(kRolePlayer, 0), Member(kRoleEnemy, 0, 1.0f), Member(kRoleNpc, 0, 2.0f), Member(kRoleEnemy, 1, 3.0f)};
    Give(s);
    dispose->OnFirstFrame();
    const int32_t player = dispose->QueuePlayerSlot();
    ASSERT_GE(player, 0);
    fighters->playerSlot = int8_t(player);
    dispose->GenerateGroup(0, false);
    ASSERT_EQ(Requested(), 3) << "the player and group 0's two";
    const int32_t enemy = dispose->GetFighterSlots()[1], npc = dispose->GetFighterSlots()[2];
    ASSERT_NE(Pending(enemy), nullptr);
    ASSERT_NE(Pending(npc), nullptr);
    dispose->SetReinforcements(2, 5, 4);
    dispose->reinforceActive = 1;
    ASSERT_TRUE(dispose->AddParticipant(100, 0));
    auto* encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
    ASSERT_NE(encount, nullptr);
    encount->flags |= 1u << 29;

    dispose->DropPlacements();
    EXPECT_EQ(Pending(enemy), nullptr);
    EXPECT_EQ(Pending(npc), nullptr);
    ASSERT_NE(Pending(player), nullptr) << "the player stays";
    EXPECT_EQ(Pending(player)->role, kRolePlayer);
    EXPECT_EQ(Requested(), 1);
    EXPECT_EQ(dispose->GetSlotCount(), 0u);
    EXPECT_EQ(dispose->GetFighterSlots(), nullptr);
    EXPECT_EQ(dispose->GetGroupState(0).spawned, 0u);
    EXPECT_EQ(dispose->GetGroupState(0).generated, 0);
    EXPECT_EQ(dispose->reinforceActive, 0u);
    EXPECT_EQ(dispose->GetParticipantCount(), 0u);
    EXPECT_FALSE(encount->HasBattleBits());
    // The disposition itself stays until it is unloaded: its groups can be generated again.
    dispose->GenerateGroup(0, false);
    EXPECT_EQ(Requested(), 3);
}

// The path and its ".bin" must fit the 260-byte buffer with its terminator: the longest name that fits gets
// its extension, one character more is refused.
TEST_F(DisposeManagerTest, TheLongestNameThatStillFitsItsExtensionGetsItAndALongerOneIsRefused) {
    const size_t prefix = std::strlen("data/enemy_dispose/");
    const size_t longest = kDisposePathBytes - 1 - prefix - 4;
    char path[kDisposePathBytes];
    const std::string fits(longest, 'a');
    ASSERT_TRUE(CActionDisposeManager::BuildDispositionPath(fits.c_str(), path, nullptr));
    EXPECT_EQ(std::string(path), "data/enemy_dispose/" + fits + ".bin");
    const std::string over(longest + 1, 'a');
    EXPECT_FALSE(CActionDisposeManager::BuildDispositionPath(over.c_str(), path, nullptr));
    EXPECT_STREQ(path, "");
}

// A restart brings each saved fighter back once, where it stood and facing its way; a second restore finds
// the store emptied.
TEST_F(DisposeManagerTest, ASavedFighterIsRestoredOnceWhereItStoodFacingItsWay) {
    dispose->CreateSnapshotStore();
    FighterSpawnRecord r{};
    r.role = kRoleEnemy;
    r.baseValueA = 100;
    auto* f = new Fighter(r, fighters);
    f->OnSetup();
    f->SetPosition(EntityVec4{4.0f, 0.5f, -2.0f, 0.0f});
    f->SetAngle(0x2000);
    dispose->SaveFighter(f, 0);
    dispose->RestoreFighters(0);
    ASSERT_EQ(Requested(), 1);
    const FighterSpawnRecord* p = Pending(std::countl_zero(fighters->pendingMask));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->position[0], 4.0f);
    EXPECT_EQ(p->position[2], -2.0f);
    EXPECT_EQ(p->heading, 0x2000);
    dispose->RestoreFighters(0);  // no disposition: the group made instead has no opponents
    EXPECT_EQ(Requested(), 1);
    delete f;
}

}  // namespace placement_test
}  // namespace
