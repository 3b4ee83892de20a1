#include "src/action/action_random_encount.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/file/file_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/game_data.h"
#include "tests/support/loadout_save.h"
#include "src/stage/stage_action.h"
#include "src/item_inventory.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/human_data_writer.h"
#include "src/human_info.h"
#include "src/fighter/name_key.h"

#include "src/msg/encounter_talks.h"

namespace {
namespace encount_action_test {

using zelk_test::EncounterEntrySpec;
using zelk_test::RandomEncountSpec;

EncounterEntrySpec Person(const std::string& group, uint8_t key, uint8_t core, const std::string& held = "") {
    EncounterEntrySpec e;
    e.group = group;
    e.kindKey = key;
    e.core = core;
    e.held = held;
    return e;
}

class StreetEncounters : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        savedScenario = g_pScenarioManager;
        g_pScenarioManager = &scenario;
        savedRandom = g_pMtRandom;
        random.Seed(3);
        g_pMtRandom = &random;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        encount = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(encount, nullptr);
        stage->m_stageId = 0;  // the city district: encounter area 0
    }
    void TearDown() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        g_pScenarioManager = savedScenario;
        g_pMtRandom = savedRandom;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    }
    // A table: stage row always open (group 0 bit 0 set), the given density of area 0, an area-0 row of the
    // given kind weights and a size row of the given counts.
    void Table(uint32_t density, std::array<uint8_t, 5> weights, uint8_t coreMin, uint8_t coreMax, uint8_t ordMin,
               uint8_t ordMax, std::vector<EncounterEntrySpec> listA = {}) {
        RandomEncountSpec s;
        s.stages = {{0, 0, 0, 1, 1, density}};
        s.areas = {{0, weights, 1, {11, 12, 13, 14, 15}}};
        s.sizes = {{1, ordMin, ordMax, coreMin, coreMax}};
        zelk_test::EncounterListSpec l;
        l.a = std::move(listA);
        s.lists = {l};
        s.weights = {{0, {1, 0, 0, 0, 0}, 1}};
        s.grid = true;
        s.grids[0] = std::vector<uint32_t>(10, 500);
        bytes = zelk_test::write_random_encount(s);
        ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
        scenario.ready_files[kRandomEncountScenarioFile] = &file;
        CScenarioState::SetFlag(0, 0, true);
    }
    void Equip(uint16_t item) { save.Equip(3, item); }
    static std::vector<EncounterPoint> Points(uint32_t n) {
        std::vector<EncounterPoint> p(n);
        for (uint32_t i = 0; i < n; ++i) {
            std::memset(&p[i], 0, sizeof p[i]);
            p[i].talkEntryId = 0x0C000000u | i;
            p[i].candidateCount = 1;
            p[i].candidates[0] = int32_t(1000 + i);
            p[i].positions[0][0] = float(10 * (i + 1));
        }
        return p;
    }
    uint32_t Used() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i) n += encount->GetSlot(i)->state != kEncounterFree;
        return n;
    }

    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CScenarioManager scenario;
    CScenarioManager* savedScenario = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    zelk_test::LoadoutSave save;
    CActionStage* stage = nullptr;
    CActionRandomEncount* encount = nullptr;
    std::string bytes;
    CFileRandomEncount file{"random_encount.bin", 2, kFileLoadAlloc, 0};
};

TEST_F(StreetEncounters, ActivePointsFollowDensityAndItems) {
    struct Case {
        uint32_t density;
        uint16_t item;
        uint32_t want;  // points in the mask (of 8); ~0u: drawn
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 877, 0},               // density 0: nothing, whatever is equipped
        {4, 0, 8}, {9, 0, 8},                 // density 4 or more: every point
        {1, 853, 8}, {1, 877, 8},             // a lure with any density: every point
        {4, kEncounterBlockItem, 0},          // the blocking item: nothing
        {1, 0, 3},                            // 25 %: k = 2, so the set grows to 3
    };
    for (const Case& c : cases) {
        Table(c.density, {1, 0, 0, 0, 0}, 0, 0, 1, 1);
        Equip(c.item);
        EXPECT_EQ(std::popcount(encount->ChooseActivePoints(0, 8)), int(c.want)) << c.density << " " << c.item;
    }
    Table(1, {1, 0, 0, 0, 0}, 0, 0, 1, 1);
    Equip(0);
    EXPECT_EQ(encount->ChooseActivePoints(0, 1), 0x80000000u);  // one point and a chance below 100: the draw ends
    EXPECT_EQ(encount->PointChanceForArea(140), 100u);
    EXPECT_EQ(encount->PointChanceForArea(0), 25u);
    EXPECT_EQ(encount->PointChanceForArea(3), 0u);
    Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 1);
    EXPECT_EQ(encount->ChooseActivePoints(0, 40), 0xFFFFFFFFu);  // the mask holds 32 points
}

TEST_F(StreetEncounters, TheEncounterAreaIsTheCurrentStage) {
    struct Case {
        int32_t stageId, area, code;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{140, 140, -2}, Case{84, 84, -1}, Case{-1, -1, -1}}) {
        stage->m_stageId = c.stageId;
        EXPECT_EQ(CActionRandomEncount::CurrentArea(), c.area) << c.stageId;
        EXPECT_EQ(CActionRandomEncount::AreaCode(CActionRandomEncount::CurrentArea()), c.code) << c.stageId;
    }
}

TEST_F(StreetEncounters, SizesAreCappedAtEightAndKindThreeIsOnePerson) {
    Table(4, {1, 0, 0, 0, 0}, 5, 5, 5, 5);  // 5..5 draws nothing: use ranges that draw 5
    RandomEncountSpec s;
    s.stages = {{0, 0, 0, 1, 1, 4}};
    s.sizes = {{1, 5, 6, 5, 6}};
    bytes = zelk_test::write_random_encount(s);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
    for (int i = 0; i < 30; ++i) {
        EncounterSlot slot = {};
        encount->DrawEncounterSize(slot);
        EXPECT_EQ(slot.memberCount, 8);
        EXPECT_GE(slot.coreCount, 5);
        EXPECT_EQ(slot.ordinaryCount, 8 - slot.coreCount);
        EncounterSlot single = {};
        single.kind = 3;
        encount->DrawEncounterSize(single);
        EXPECT_EQ(single.memberCount, 1);
        EXPECT_EQ(single.coreCount, 1);
        EXPECT_EQ(single.ordinaryCount, 0);
    }
    scenario.ready_files[kRandomEncountScenarioFile] = nullptr;  // no table: one ordinary member
    EncounterSlot none = {};
    encount->DrawEncounterSize(none);
    EXPECT_EQ(none.memberCount, 1);
    EXPECT_EQ(none.ordinaryCount, 1);
}

TEST_F(StreetEncounters, GroupsComeAliveTalkFightAndAreFreed) {
    Table(4, {1, 0, 0, 0, 0}, 1, 2, 2, 3,
          {Person("Boss", 0, 1), Person("m1", 0, 0, "bat"), Person("m2", 0, 0), Person("core", 0, 1)});
    const std::vector<EncounterPoint> points = Points(3);
    encount->SetupEncounterPoints(3, points.data());
    ASSERT_EQ(Used(), 3u);
    EncounterSlot* s = encount->GetSlotByTalk(1001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, kEncounterWaiting);
    EXPECT_EQ(s->areaId, 0);
    EXPECT_EQ(s->point, 1);
    EXPECT_GE(s->memberCount, 3);
    EXPECT_LE(s->memberCount, 5);
    const uint32_t leader = s->members[0];
    EXPECT_TRUE(leader == 0 || leader == 3);  // a core entry without a held object leads
    EXPECT_STREQ(s->modelName, "c_em_default");
    // The group nearest to the player (point 0) stays silent; the others' talks are enabled.
    EXPECT_FALSE(encount->IsTalkEnabled(uint32_t(encount->GetSlotByTalk(1000) - encount->GetSlot(0))));
    EXPECT_TRUE(encount->IsTalkEnabled(uint32_t(s - encount->GetSlot(0))));

    auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
    dispose->reinforceActive = 1;
    encount->flags |= 1u << 30;
    ASSERT_NE(encount->OnEncounterTalk(1001), nullptr);
    EXPECT_EQ(s->state, kEncounterEngaged);
    EXPECT_EQ(encount->GetEngagedMemberCount(), s->memberCount - 1u);
    const EncounterGroupEntry* first = encount->GetEngagedMemberEntry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->core, 1);
    encount->OnEncounterTalk(1001);
    EXPECT_EQ(s->state, kEncounterFought);
    EXPECT_FALSE(encount->HasBattleBits());
    EXPECT_EQ(dispose->reinforceActive, 0u);
    EXPECT_EQ(encount->rewardKind, 1u);
    EXPECT_EQ(encount->reward.money, 500);

    // A fought slot stays until the next engagement frees it.
    encount->PostUpdate();  // the refresh asked for at construction: keeps nothing but engaged slots
    EXPECT_EQ(Used(), 0u);
    EXPECT_EQ(encount->OnEncounterTalk(1001), nullptr);
}

// The talk database follows the groups: each leader's talk record names the slot's model and its height
// byte (185 for heavy-set groups, "Fat" or "Mus" in the group name, else 255), the talk is enabled as the
// slot is, and a freed group's talk is disabled.
TEST_F(StreetEncounters, LeadersTalksInTheTalkDatabaseFollowTheirGroups) {
    struct Case {
        const char* group;
        uint8_t height;
    } const cases[] = {{"Boss", 255}, {"FatGuy", 185}, {"BigMus", 185}};
    for (const Case& k : cases) {
        ClearEncounterTalks();
        Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 1, {Person(k.group, 0, 0)});
        encount->Reset();
        const std::vector<EncounterPoint> points = Points(3);
        encount->SetupEncounterPoints(3, points.data());
        ASSERT_EQ(Used(), 3u) << k.group;
        for (int32_t talk = 1000; talk < 1003; ++talk) {
            const EncounterSlot* s = encount->GetSlotByTalk(talk);
            const EncounterTalkEntry* e = FindEncounterTalk(talk);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(e, nullptr) << k.group << " " << talk;
            EXPECT_EQ(e->height, k.height) << k.group;
            EXPECT_STREQ(e->model, "c_em_default");
            EXPECT_EQ(e->enabled, encount->IsTalkEnabled(uint32_t(s - encount->GetSlot(0)))) << talk;
        }
        EXPECT_FALSE(FindEncounterTalk(1000)->enabled);  // the group nearest to the player stays silent
        EXPECT_TRUE(FindEncounterTalk(1001)->enabled);
        encount->Reset();  // every group freed: every talk disabled
        for (int32_t talk = 1000; talk < 1003; ++talk) EXPECT_FALSE(FindEncounterTalk(talk)->enabled) << talk;
    }
    ClearEncounterTalks();
}

// Engaging a group hands its members to the street-encounter record builder: each member's fighter kind,
// its base value A as the hit points and its held object's first seven characters; the leader (entry 0),
// whose record is made from his person, gets his fighter kind and hit points alone.
TEST_F(StreetEncounters, EngagingAGroupHandsItsMembersToTheRecordBuilder) {
    EncounterEntrySpec lead = Person("Boss", 0, 1);
    lead.fighterKind = 9;
    lead.baseValueA = 800;
    EncounterEntrySpec armed = Person("m1", 0, 0, "baseballbat");
    armed.fighterKind = 21;
    armed.baseValueA = 1500;
    EncounterEntrySpec plain = Person("m2", 0, 0);
    plain.fighterKind = 22;
    Table(4, {1, 0, 0, 0, 0}, 1, 2, 2, 3, {lead, armed, plain});
    encount->PostUpdate();
    const std::vector<EncounterPoint> points = Points(1);
    encount->SetupEncounterPoints(1, points.data());
    EncounterSlot* s = encount->GetSlotByTalk(1000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(encount->GetEnemyCount(), 0u);  // nothing engaged yet
    // The group as drawn: the leader, then the armed and the plain member (entries 0, 1, 2 of the list).
    s->memberCount = 3;
    s->members[1] = 1;
    s->members[2] = 2;
    encount->OnEncounterTalk(1000);
    ASSERT_EQ(s->state, kEncounterEngaged);
    ASSERT_EQ(encount->GetEnemyCount(), 2u);
    struct Case {
        uint8_t kind;
        uint16_t hp;  // 0 keeps the default
        const char* item;
    } const cases[] = {{21, 1500, "basebal"}, {22, 0, ""}};
    for (uint32_t k = 1; k <= 2; ++k) {
        const EncounterEnemyEntry* e = encount->GetEntry(k);
        EXPECT_EQ(e->fighterKind, cases[k - 1].kind) << k;
        EXPECT_EQ(e->hp, cases[k - 1].hp) << k;
        EXPECT_STREQ(e->itemName, cases[k - 1].item) << k;
    }
    const EncounterEnemyEntry* leader = encount->GetEntry(0);
    EXPECT_EQ(leader->fighterKind, 9);
    EXPECT_EQ(leader->hp, 800);
    EXPECT_STREQ(leader->itemName, "");
}

TEST_F(StreetEncounters, AnAreaWhoseGroupsWereAllFoughtGetsNoNewGroup) {
    Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 2, {Person("a", 0, 0)});
    encount->PostUpdate();  // clear the construction's refresh
    const std::vector<EncounterPoint> points = Points(1);
    encount->SetupEncounterPoints(1, points.data());
    ASSERT_EQ(Used(), 1u);
    encount->OnEncounterTalk(1000);
    encount->OnEncounterTalk(1000);
    encount->SetupEncounterPoints(1, points.data());  // seen before, its only group fought
    EXPECT_EQ(Used(), 1u);
    EXPECT_EQ(encount->GetSlotByTalk(1000)->state, kEncounterFought);
    // Engaging another group frees the fought one.
    EncounterSlot* s = encount->GetSlot(1);
    encount->GenerateEncounter(*s, 1, 0, 1001);
    encount->OnEncounterTalk(1001);
    EXPECT_EQ(encount->GetSlotByTalk(1000), nullptr);
    EXPECT_EQ(Used(), 1u);
}

// On an area's first visit the group kept silent is the nearest one that was made: a point whose leader
// could not be picked (kind 0 has no entry here) holds no group and does not take the silence from the next.
TEST_F(StreetEncounters, OnAFirstVisitTheNearestGroupMadeStaysSilentWhenANearerPointGotNone) {
    Table(4, {1, 1, 0, 0, 0}, 0, 0, 1, 1, {Person("kindone", 1, 0)});
    const std::vector<EncounterPoint> points = Points(4);
    uint32_t nearerFailed = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        random.Seed(seed);
        encount->Reset();
        encount->SetupEncounterPoints(4, points.data());
        const EncounterSlot* nearestMade = nullptr;
        for (uint32_t p = 0; p < 4 && nearestMade == nullptr; ++p) nearestMade = encount->GetSlotByAreaPoint(0, p);
        if (nearestMade == nullptr) continue;
        nearerFailed += nearestMade->point != 0;
        for (uint32_t p = 0; p < 4; ++p) {
            const EncounterSlot* s = encount->GetSlotByAreaPoint(0, p);
            if (s == nullptr) continue;
            EXPECT_EQ(encount->IsTalkEnabled(uint32_t(s - encount->GetSlot(0))), s != nearestMade)
                << "seed " << seed << " point " << p;
        }
    }
    EXPECT_GT(nearerFailed, 0u) << "no draw left the nearest point without a group";
}

TEST_F(StreetEncounters, WithoutALeaderNoGroupIsMadeAndAreaBytesFallBack) {
    EXPECT_EQ(encount->GetAreaBattleByte0(), 30);
    EXPECT_EQ(encount->GetAreaAttackers(), 2);
    EXPECT_EQ(encount->GetAreaBattleByte10(), 30);
    const std::vector<EncounterPoint> points = Points(2);
    encount->SetupEncounterPoints(2, points.data());  // no table: no density, no group
    EXPECT_EQ(Used(), 0u);
    Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 1, {Person("held", 0, 0, "pipe")});  // only a leader with a held object
    encount->SetupEncounterPoints(2, points.data());
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(encount->GetSlot(i)->areaId, -1);
    struct Case {
        uint8_t got;
        uint8_t want;
    };
    for (const Case& c : {Case{encount->GetAreaBattleByte0(), 12}, Case{encount->GetAreaBattleByte1(), 11},
                          Case{encount->GetAreaBattleByte2(), 14}, Case{encount->GetAreaAttackers(), 13},
                          Case{encount->GetAreaBattleByte10(), 15}})
        EXPECT_EQ(c.got, c.want);
}

TEST_F(StreetEncounters, AnItemRewardGoesIntoTheBagAndMoneyToTheCounter) {
    constexpr int32_t kRewardMoneyCounter = 1;  // the protagonist counter that holds money
    zelk_test::ItemTableTexts items(64);
    items.Item(40, "薬", "");
    ProtagonistStandIn = 0;
    const int32_t money = g_pSaveData->GetCounter(0, kRewardMoneyCounter);
    struct Case {
        uint32_t kind;
        uint16_t item;
        int32_t amount;
        int32_t bagCount, moneyGain;
    };
    const Case cases[] = {{2, 40, 0, 1, 0}, {5, 40, 0, 2, 0}, {1, 0, 500, 2, 500}};
    for (const Case& c : cases) {
        encount->rewardKind = c.kind;
        encount->reward = {};
        encount->reward.money = c.amount;
        encount->reward.itemCount = c.item != 0 ? 1 : 0;
        encount->reward.notice = 1;
        encount->reward.itemId = c.item;
        encount->GrantReward();
        EXPECT_EQ(CountItemInList(kInventoryBag, 40), c.bagCount) << c.kind;
        EXPECT_EQ(g_pSaveData->GetCounter(0, kRewardMoneyCounter) - money, c.moneyGain) << c.kind;
        EXPECT_EQ(encount->rewardKind, 0u) << "the prepared reward is cleared";
    }
}

TEST_F(StreetEncounters, TheRememberedFlagIsSetAfterTheFightUnlessSettingIsHeld) {
    encount->flagToSet = 40;
    encount->flagPending = 1;
    encount->SetRememberedFlag();
    EXPECT_EQ(CScenarioState::TestNamedFlag(40, 1), 0) << "held";
    encount->flagPending = 0;
    encount->SetRememberedFlag();
    EXPECT_EQ(CScenarioState::TestNamedFlag(40, 1), 1);
    encount->flagToSet = 0;
    CScenarioState::SetNamedFlag(40, 0);
    encount->SetRememberedFlag();
    EXPECT_EQ(CScenarioState::TestNamedFlag(40, 1), 0) << "flag 0 is none";
    // Only the second protagonist's talks remember a flag, and only from a counter at 100.
    g_EncounterFlagRows[0] = {77, 3, 41};
    g_EncounterFlagRowCount = 1;
    encount->flagToSet = 9;
    encount->RememberFlagForTalk(77);
    EXPECT_EQ(encount->flagToSet, 0u) << "the first protagonist";
    const int32_t savedCounter = CScenarioState::s_namedCounters[3];
    CScenarioState::s_namedCounters[3] = 100;
    for (int32_t other : {2, 3}) {
        ProtagonistStandIn = other;
        encount->flagToSet = 9;
        encount->RememberFlagForTalk(77);
        EXPECT_EQ(encount->flagToSet, 0u) << "protagonist " << other;
    }
    ProtagonistStandIn = 1;  // the second protagonist
    CScenarioState::s_namedCounters[3] = 99;
    encount->RememberFlagForTalk(77);
    EXPECT_EQ(encount->flagToSet, 0u) << "the counter has not reached 100";
    CScenarioState::s_namedCounters[3] = 100;
    encount->RememberFlagForTalk(78);
    EXPECT_EQ(encount->flagToSet, 0u) << "another talk";
    encount->RememberFlagForTalk(77);
    EXPECT_EQ(encount->flagToSet, 41u);
    CScenarioState::s_namedCounters[3] = savedCounter;
    ProtagonistStandIn = 0;
    g_EncounterFlagRowCount = 0;
}

TEST_F(StreetEncounters, EveryFifthBattleStartRequestsARefresh) {
    encount->PostUpdate();
    for (int i = 0; i < 4; ++i) encount->CountBattleStart();
    EXPECT_EQ(encount->flags & CActionRandomEncount::kRefreshBit, 0u);
    encount->CountBattleStart();
    EXPECT_NE(encount->flags & CActionRandomEncount::kRefreshBit, 0u);
    EXPECT_EQ(encount->battleStartCount, 0);
}

}  // namespace encount_action_test
}  // namespace

namespace {
namespace encount_action_test {

// The engaged group's banner: by kind for ordinary groups, by gang for gang members, the first kind's
// without an engaged group.
TEST_F(StreetEncounters, TheEngagedGroupsBannerFollowsItsKindOrGang) {
    const char* kinds[4] = {"kind0", "kind1", "kind2", "kind3"};
    const char* gangs[6] = {"gang0", "gang1", "gang2", "gang3", "gang4", "gang5"};
    std::copy(std::begin(kinds), std::end(kinds), g_EncounterKindBanners);
    std::copy(std::begin(gangs), std::end(gangs), g_EncounterGangBanners);
    Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 1, {Person("a", 0, 0)});
    struct Case {
        uint32_t kind, gang;
        const char* want;
    } const cases[] = {{0, 0, "kind0"}, {2, 5, "kind2"}, {3, 0, "kind3"}, {4, 0, "gang0"}, {4, 3, "gang3"}};
    for (const Case& c : cases) {
        encount->Reset();
        EXPECT_STREQ(encount->GetEngagedBanner(), "kind0") << "nothing engaged";
        const std::vector<EncounterPoint> points = Points(1);
        encount->SetupEncounterPoints(1, points.data());
        EncounterSlot* s = encount->GetSlotByTalk(1000);
        ASSERT_NE(s, nullptr);
        s->kind = c.kind;
        s->gang = c.gang;
        encount->OnEncounterTalk(1000);
        EXPECT_STREQ(encount->GetEngagedBanner(), c.want) << c.kind << "/" << c.gang;
    }
    std::fill(std::begin(g_EncounterKindBanners), std::end(g_EncounterKindBanners), nullptr);
    std::fill(std::begin(g_EncounterGangBanners), std::end(g_EncounterGangBanners), nullptr);
}

// Under a free-roaming mission a new stage row of the encounter table frees the waiting groups, but only
// while the talk system exists.
TEST_F(StreetEncounters, ANewStageRowFreesTheWaitingGroupsWhileTheTalkSystemExists) {
    for (const bool talkSystem : {false, true}) {
        Table(4, {1, 0, 0, 0, 0}, 0, 0, 1, 1, {Person("a", 0, 0)});
        CActionBase* talk = talkSystem ? CreateAction(37, nullptr) : nullptr;
        encount->PostUpdate();  // the refresh asked for at construction
        encount->stageRow = -1;
        const std::vector<EncounterPoint> points = Points(2);
        encount->SetupEncounterPoints(2, points.data());
        ASSERT_EQ(Used(), 2u);
        encount->PostUpdate();
        EXPECT_EQ(Used(), talkSystem ? 0u : 2u) << talkSystem;
        EXPECT_EQ(encount->stageRow, talkSystem ? 0 : -1) << talkSystem;
        encount->Reset();
        if (talk != nullptr) actions->DestroyAction(talk);
    }
}

// Leaders wear the models of their group's character list in turn (the default model without a list);
// members wear the next model of their own list.
TEST_F(StreetEncounters, LeadersAndMembersWearTheModelsOfTheirCharacterLists) {
    std::string names = zelk_test::write_name_key_list({"c_em_thug_a", "c_em_thug_b", "c_em_punk"}, true);
    g_HumanNameList.buffer = names.data();
    g_HumanNameList.size = uint32_t(names.size());
    SwapNameKeyList(names.data(), uint32_t(names.size()));
    const auto addList = [](const char* name, const std::vector<zelk_test::HumanListEntry>& entries) {
        const std::string bytes = zelk_test::write_human_list(entries, float(entries.size()), true);
        void* data = std::malloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        uint8_t key[32];
        CreateHumanList(MakeNameKey(key, name), data, uint32_t(bytes.size()));
    };
    addList("Thug", {{0, 1}, {1, 2}});
    addList("punks", {{2, 1}});
    EncounterEntrySpec thug = Person("Thug", 0, 0);
    thug.list = "punks";
    Table(4, {1, 0, 0, 0, 0}, 0, 0, 2, 2, {thug});
    const std::vector<EncounterPoint> points = Points(3);
    encount->SetupEncounterPoints(3, points.data());
    ASSERT_EQ(Used(), 3u);
    EXPECT_STREQ(encount->GetSlotByTalk(1000)->modelName, "c_em_thug_a");
    EXPECT_STREQ(encount->GetSlotByTalk(1001)->modelName, "c_em_thug_b");
    EXPECT_STREQ(encount->GetSlotByTalk(1002)->modelName, "c_em_thug_a") << "the rotation wraps";
    EXPECT_STREQ(FindEncounterTalk(1001)->model, "c_em_thug_b") << "the leader's talk record refers to it";
    EncounterSlot* group = encount->GetSlotByTalk(1001);
    group->memberCount = 2;  // the leader and one member of the same entry
    group->members[1] = group->members[0];
    encount->OnEncounterTalk(1001);
    ASSERT_EQ(encount->GetEnemyCount(), 1u);
    uint8_t punk[32];
    EXPECT_EQ(std::memcmp(encount->GetEntry(1)->modelKey, MakeNameKey(punk, "c_em_punk"), 32), 0);

    ReleaseAllHumanLists();
    encount->Reset();
    encount->SetupEncounterPoints(1, points.data());
    EXPECT_STREQ(encount->GetSlotByTalk(1000)->modelName, "c_em_default") << "no list of that name";
    g_HumanNameList = {};
    ClearEncounterTalks();
}

}  // namespace encount_action_test
}  // namespace
