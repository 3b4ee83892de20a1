// The conversation database hands an area's street-encounter points to the random-encounter action when it
// is built, and the leaders' talks in the database follow the groups the action makes.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_encount_mission.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/encounter_talks.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_popup.h"
#include "src/msg/system_event.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/random_encount_writer.h"

namespace {
namespace talk_db_encount_test {

using msg_test::MsgWorld;
using zelk_test::PlacementRecordSpec;

// A parameter block that starts with a position (three big-endian floats).
std::string PositionBlock(float x, float y, float z) {
    std::string s(16, '\0');
    const float v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) zelk_test::ccc_put_be32(s, size_t(4 * k), std::bit_cast<uint32_t>(v[k]));
    return s;
}

PlacementRecordSpec Person(uint32_t id, float x) {
    PlacementRecordSpec r;
    r.id = id;
    r.hasImage = true;
    r.image = zelk_test::one_talk_image({{"hey", -1, {}, false}});
    r.image.messages[0].timeMask = 15;
    r.image.messages[0].modeMask = 31;
    r.image.messages[0].weatherMask = 7;
    r.params = PositionBlock(x, 0.0f, 2.0f);
    return r;
}

PlacementRecordSpec Point(uint32_t id, std::vector<uint32_t> members) {
    PlacementRecordSpec r;
    r.id = id;
    r.group = true;
    r.members = std::move(members);
    return r;
}

class EncounterPointsFromTheTalkData : public MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        savedScenario = g_pScenarioManager;
        g_pScenarioManager = &scenario;
        savedRandom = g_pMtRandom;
        random.Seed(7);
        g_pMtRandom = &random;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = 0;  // the city district: encounter area 0
        stage->timeOfDay = 1;
        encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
        ASSERT_NE(encounters, nullptr);
        ClearEncounterTalks();
        // Every point of area 0 is active (density 4); groups of one ordinary member of kind 0.
        zelk_test::RandomEncountSpec s;
        s.stages = {{0, 0, 0, 1, 1, 4}};
        s.areas = {{0, {1, 0, 0, 0, 0}, 1, {}}};
        s.sizes = {{1, 1, 1, 0, 0}};
        zelk_test::EncounterListSpec l;
        zelk_test::EncounterEntrySpec leader;
        leader.group = "Street";
        l.a = {leader};
        s.lists = {l};
        s.weights = {{0, {1, 0, 0, 0, 0}, 1}, {1, {0, 1, 0, 0, 0}, 1}};
        s.grid = true;
        s.grids[0] = std::vector<uint32_t>(10, 700);
        table = zelk_test::write_random_encount(s);
        ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(table.data()), uint32_t(table.size())));
        scenario.ready_files[kRandomEncountScenarioFile] = &file;
        CScenarioState::SetFlag(0, 0, true);
    }
    void TearDown() override {
        ClearEncounterTalks();
        MsgWorld::TearDown();
        g_pScenarioManager = savedScenario;
        g_pMtRandom = savedRandom;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    }
    // Two encounter points: point 0 with the people of records 1 and 2, point 1 with the person of record 4;
    // record 5 is an ordinary passer-by.
    void WriteArea() {
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, zelk_test::write_pac_placement({Point(0x0C000010, {1, 2}), Person(0x201, 5.0f), Person(0x202, 6.0f),
                                                        Point(0x0C000011, {4}), Person(0x203, 40.0f), Person(0x101, 1.0f)}));
    }
    void Build(uint32_t areaArgument) {
        conversation->StartArea(areaArgument);
        for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
        ASSERT_EQ(conversation->state, kCCCCStateBuilt);
    }

    CScenarioManager scenario;
    CScenarioManager* savedScenario = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    CActionStage* stage = nullptr;
    CActionRandomEncount* encounters = nullptr;
    std::string table;
    CFileRandomEncount file{"random_encount.bin", 2, kFileLoadAlloc, 0};
};

// A point's possible leaders are the parameter words of its generic block; a block cut short, a leader table
// outside the file or a group's layout gives the point no leaders, and the area is built all the same.
TEST_F(EncounterPointsFromTheTalkData, APointWhoseLeaderTableIsBadHasNoLeaders) {
    struct Case {
        const char* what;
        std::string block;
    };
    std::string shortBlock(0x30, '\0');
    std::string outside(0x34, '\0');
    zelk_test::ccc_put_be16(outside, 0x20, 1);
    zelk_test::ccc_put_be32(outside, 0x24, 0x00100000);
    std::string behind(0x34, '\0');
    zelk_test::ccc_put_be16(behind, 0x20, 1);
    zelk_test::ccc_put_be32(behind, 0x24, 0x80000000u);
    std::string groupLaidOut(0x34, '\0');  // chance, drop, count and a file offset from byte 16
    groupLaidOut[16] = char(100);
    zelk_test::ccc_put_be16(groupLaidOut, 18, 1);
    zelk_test::ccc_put_be32(groupLaidOut, 20, 8);
    const Case cases[] = {{"cut short", shortBlock}, {"past the file", outside}, {"before the file", behind}, {"a group's layout", groupLaidOut}};
    for (const Case& c : cases) {
        PlacementRecordSpec point;
        point.id = 0x0C000010;
        point.params = c.block;
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, zelk_test::write_pac_placement({point, Person(0x201, 5.0f)}));
        Build(0);
        ASSERT_EQ(encounters->pointCount, 1u) << c.what;
        EXPECT_EQ(encounters->points[0].candidateCount, 0u) << c.what;
    }
}

TEST_F(EncounterPointsFromTheTalkData, TheBuiltAreaHandsItsPointsOverAndTheNearestGroupWaitsSilently) {
    WriteArea();
    Build(0);
    ASSERT_EQ(encounters->pointCount, 2u);
    const EncounterPoint& first = encounters->points[0];
    EXPECT_EQ(first.talkEntryId, 0x0C000010u);
    ASSERT_EQ(first.candidateCount, 2u);
    EXPECT_EQ(first.candidates[0], 0x201);
    EXPECT_EQ(first.candidates[1], 0x202);
    EXPECT_EQ(first.positions[1][0], 6.0f) << "the member record's talk position";
    EXPECT_EQ(first.positions[1][2], 2.0f);
    EXPECT_EQ(encounters->points[1].talkEntryId, 0x0C000011u);
    ASSERT_EQ(encounters->points[1].candidateCount, 1u);
    EXPECT_EQ(encounters->points[1].candidates[0], 0x203);

    // Both points got a waiting group; the one nearer to the player (at the origin) is point 0's.
    const EncounterSlot* nearGroup = encounters->GetSlotByAreaPoint(0, 0);
    const EncounterSlot* farGroup = encounters->GetSlotByAreaPoint(0, 1);
    ASSERT_NE(nearGroup, nullptr);
    ASSERT_NE(farGroup, nullptr);
    EXPECT_EQ(nearGroup->state, kEncounterWaiting);
    EXPECT_EQ(farGroup->state, kEncounterWaiting);
    EXPECT_TRUE(nearGroup->talkId == 0x201 || nearGroup->talkId == 0x202);
    EXPECT_EQ(farGroup->talkId, 0x203);

    WandererTalkDb* db = conversation->talkDb;
    // The far group's leader talks (its entry has the encounter's mode mask); the near group's leader and the
    // other candidate stay out of the talks.
    WandererTalkEntry* farLeader = FindTalkEntryById(db, 0x203);
    EXPECT_TRUE(farLeader->IsEncounterMember());
    EXPECT_EQ(farLeader->ModeMask(), 3);
    EXPECT_NE(farLeader->List(0), 5u);
    for (uint32_t id : {0x201u, 0x202u}) {
        WandererTalkEntry* e = FindTalkEntryById(db, id);
        EXPECT_EQ(e->ModeMask(), 0) << std::hex << id;
        EXPECT_EQ(e->List(0), 5u) << std::hex << id;
    }
    EXPECT_FALSE(FindTalkEntryById(db, 0x101)->IsEncounterMember());
    EXPECT_TRUE(FindEncounterTalk(0x203)->enabled);
    EXPECT_FALSE(FindEncounterTalk(nearGroup->talkId)->enabled);

    // Once talks run, the far leader is wanted in the world and stays so through the condition pass, which
    // keeps the members of a point that is itself wanted.
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    ASSERT_EQ(conversation->state, kCCCCStateReady);
    EXPECT_EQ(FindTalkEntryById(db, 0x0C000011)->List(0), 1u);
    EXPECT_EQ(farLeader->List(0), 1u);
    EXPECT_EQ(farLeader->ModeMask(), 3);
    EXPECT_EQ(FindTalkEntryById(db, nearGroup->talkId)->List(0), 5u);
}

// Meeting the waiting leader opens the encounter talk, which engages his group; the closing encounter talk
// after the fight marks it fought.
TEST_F(EncounterPointsFromTheTalkData, TheLeadersTalkEngagesHisGroupAndTheClosingTalkMarksItFought) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    Human leader;
    leader.SetIdFromValue(0x203);
    registry.RegisterId(&leader);
    WriteArea();
    Build(0);
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    WandererTalkEntry* entry = FindTalkEntryById(conversation->talkDb, 0x203);
    ASSERT_NE(entry->SlotTalk(0), nullptr) << "the leader's talk was chosen";
    const EncounterSlot* group = encounters->GetSlotByTalk(0x203);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->state, kEncounterWaiting);

    ASSERT_EQ(conversation->OpenTalk(entry, 0x203, entry->talkSlots[0], entry->SlotTalk(0), 0), 1);
    EXPECT_EQ(conversation->talkKind, kTalkKindEncount);
    EXPECT_EQ(group->state, kEncounterEngaged);
    EXPECT_EQ(encounters->GetEngagedSlot(), group);
    conversation->EndTalk();
    ASSERT_EQ(conversation->OpenTalk(entry, 0x203, entry->talkSlots[0], entry->SlotTalk(0), 0), 1);
    EXPECT_EQ(group->state, kEncounterFought);
    conversation->EndTalk();
    g_pEntityManager = nullptr;
}

// A leader's talks tell his challenge from his closing talk by the state of the group he leads (talk
// attribute 20): value 0 holds while his group waits, any other value once it has been fought or, while it is
// engaged, for the leader the player is engaged with. Neither holds for a person who leads no group, nor while
// a fight in the field holds the encounter talks (named flag 9).
TEST_F(EncounterPointsFromTheTalkData, TheLeaderOffersHisChallengeWhileHisGroupWaitsAndHisClosingTalkAfterTheFight) {
    auto byState = [](PlacementRecordSpec r) {
        zelk_test::MsgTalkSpec closing = r.image.messages[0].talks[0];
        closing.steps = {{"here, take it", -1, {}, false}};
        for (int t = 0; t < 2; ++t) {
            zelk_test::MsgAttrSpec state;
            state.code = 20;
            state.payload[3] = uint8_t(t);
            (t == 0 ? r.image.messages[0].talks[0] : closing).attrs = {state};
        }
        r.image.messages[0].talks.push_back(closing);
        return r;
    };
    // In the field (a mission with attribute bit 31 only).
    struct InTheField {
        uint32_t saved = MissionAttributeStandIn;
        InTheField() { MissionAttributeStandIn = 1u << 31; }
        ~InTheField() { MissionAttributeStandIn = saved; }
    } field;
    CActEntityManager registry;
    g_pEntityManager = &registry;
    Human leader;
    leader.SetIdFromValue(0x203);
    registry.RegisterId(&leader);
    char path[260];
    ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
    dir.write(path, zelk_test::write_pac_placement({Point(0x0C000010, {1, 2}), Person(0x201, 5.0f), Person(0x202, 6.0f),
                                                    Point(0x0C000011, {4}), byState(Person(0x203, 40.0f)),
                                                    byState(Person(0x101, 1.0f))}));
    Build(0);
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    WandererTalkEntry* entry = FindTalkEntryById(conversation->talkDb, 0x203);
    WandererTalkEntry* passerby = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(passerby, nullptr);
    const EncounterSlot* group = encounters->GetSlotByTalk(0x203);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->state, kEncounterWaiting);
    EXPECT_EQ(entry->talkSlots[0], 0) << "the challenge";
    EXPECT_FALSE(ChooseEntryTalks(*conversation, passerby)) << "he leads no group";

    ASSERT_EQ(conversation->OpenTalk(entry, 0x203, entry->talkSlots[0], entry->SlotTalk(0), 0), 1);
    conversation->EndTalk();
    ASSERT_EQ(group->state, kEncounterEngaged);
    ASSERT_TRUE(ChooseEntryTalks(*conversation, entry));
    EXPECT_EQ(entry->talkSlots[0], 1) << "engaged with the player: the closing talk";
    CScenarioState::SetNamedFlag(9, 1);
    EXPECT_FALSE(ChooseEntryTalks(*conversation, entry)) << "held while the fight in the field runs";
    CScenarioState::SetNamedFlag(9, 0);
    ASSERT_TRUE(ChooseEntryTalks(*conversation, entry));
    ASSERT_EQ(conversation->OpenTalk(entry, 0x203, entry->talkSlots[0], entry->SlotTalk(0), 0), 1);
    EXPECT_EQ(conversation->talkPlayer->talkIndex, 1);
    conversation->EndTalk();
    ASSERT_EQ(group->state, kEncounterFought);
    ASSERT_TRUE(ChooseEntryTalks(*conversation, entry));
    EXPECT_EQ(entry->talkSlots[0], 1) << "fought: still the closing talk";
    EXPECT_FALSE(ChooseEntryTalks(*conversation, passerby));
    g_pEntityManager = nullptr;
}

// A member whose encounter mode changes shows the line of its new mode over its head; a mode set again
// changes nothing.
TEST_F(EncounterPointsFromTheTalkData, AChangedMemberModeHasTheMemberShowItsLineAgain) {
    std::vector<std::vector<zelk_test::PopupCellSpec>> rows(24, std::vector<zelk_test::PopupCellSpec>(7));
    rows[21][0].lines = {"what now"};
    rows[23][0].lines = {"you looking at me?"};
    const std::string bytes = zelk_test::write_ai_popup(rows);
    std::vector<uint8_t> popups(bytes.begin(), bytes.end());
    ASSERT_TRUE(ConvertCCCPopup(popups.data(), popups.size()));
    conversation->popupData = reinterpret_cast<SCCCPopup*>(popups.data());
    CActEntityManager registry;
    g_pEntityManager = &registry;
    Human member;
    member.SetIdFromValue(0x203);
    registry.RegisterId(&member);
    // The line over the member's head, null when none shows.
    auto line = [this]() -> const char* {
        for (const CCCC::PopupSlot& slot : conversation->popupSlots)
            if (slot.popup != nullptr && slot.popup->request.speakerId == 0x203) return slot.popup->request.text;
        return nullptr;
    };
    ASSERT_TRUE(encounters->AddMember(0x203, 0));
    encounters->SetMemberMode(0x203, 0);
    EXPECT_EQ(line(), nullptr) << "the same mode: no new line";
    encounters->SetMemberMode(0x203, 1);
    EXPECT_EQ(encounters->GetMemberMode(0x203), 1);
    ASSERT_NE(line(), nullptr);
    EXPECT_STREQ(line(), "you looking at me?");
    conversation->CloseAllPopups();
    conversation->popupData = nullptr;
    g_pEntityManager = nullptr;
}

// The reward script asks for the money reward itself (reward kind 1), whatever the encounter table would
// draw for an encounter kind of that number, and then hands it out.
TEST_F(EncounterPointsFromTheTalkData, TheRewardScriptsPrepareTheRewardKindTheyNameAndGiveIt) {
    ASSERT_EQ(RunSystemEvent(29), 1);
    EXPECT_EQ(encounters->rewardKind, 1u);
    EXPECT_EQ(encounters->reward.money, 700);
    EXPECT_NE(std::strstr(conversation->paramTexts[0], "700"), nullptr) << "the reward message names the amount: " << conversation->paramTexts[0];
    const int64_t before = save.GetCounter(GetCurrentProtagonist(), 1);
    ASSERT_EQ(RunSystemEvent(27), 1);
    EXPECT_EQ(save.GetCounter(GetCurrentProtagonist(), 1), before + 700);
    EXPECT_EQ(encounters->rewardKind, 0u) << "the prepared reward is cleared once given";
}

TEST_F(EncounterPointsFromTheTalkData, AnAreaStartedWithAnAreaArgumentRestartsTheEncounterMission) {
    for (const uint32_t argument : {0u, 1u}) {
        auto* mission = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
        ASSERT_NE(mission, nullptr);
        mission->state = 3;  // cooling down after an encounter
        mission->repickPending = 1;
        WriteArea();
        Build(argument);
        EXPECT_EQ(mission->state, argument != 0 ? 1 : 3) << argument;
        EXPECT_EQ(mission->repickPending, argument != 0 ? 0 : 1) << argument;
        manager.DestroyAction(mission);
    }
}

// The encounter people whose talks are open stand for the street as the random-encounter action has them: a
// leader whose group waits for the player loses the ground-collision flag (bit 30) of his placement flag word,
// and gets it back once his group is no longer waiting, when the area restarts. People whose encounter talks
// are shut, ordinary passers-by and blocks too short to hold the flag word are left as they are.
TEST_F(EncounterPointsFromTheTalkData, AnOpenLeadersPlacementFlagsFollowTheStateOfHisGroup) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    Human leader;
    leader.SetIdFromValue(0x203);
    registry.RegisterId(&leader);
    constexpr uint32_t kGround = 0x40000000u, kOther = 0x5u;
    auto withFlags = [](PlacementRecordSpec r, uint32_t flags) {
        r.params.resize(44, '\0');
        zelk_test::ccc_put_be32(r.params, 32, flags);
        return r;
    };
    char path[260];
    ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
    dir.write(path, zelk_test::write_pac_placement({Point(0x0C000010, {1, 2}), withFlags(Person(0x201, 5.0f), kGround | kOther),
                                                    Person(0x202, 6.0f), Point(0x0C000011, {4}),
                                                    withFlags(Person(0x203, 40.0f), kGround | kOther),
                                                    withFlags(Person(0x101, 1.0f), kOther)}));
    Build(0);
    WandererTalkDb* db = conversation->talkDb;
    auto flagsOf = [&](uint32_t id) {
        const uint8_t* p = FindTalkEntryById(db, id)->record->Params() + 32;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    const EncounterSlot* group = encounters->GetSlotByTalk(0x203);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->state, kEncounterWaiting);
    ASSERT_EQ(FindTalkEntryById(db, 0x203)->ModeMask(), 3) << "the far leader's talk is open";
    EXPECT_EQ(flagsOf(0x203), kOther) << "the waiting leader stands without the ground collision";
    ASSERT_EQ(FindTalkEntryById(db, 0x201)->ModeMask(), 0);
    EXPECT_EQ(flagsOf(0x201), kGround | kOther) << "a shut encounter talk leaves the block alone";
    EXPECT_EQ(flagsOf(0x101), kOther) << "not an encounter person";

    // The player meets him: his group is engaged; the restarted area stands him on the ground again.
    conversation->talksEnabled = 1;
    Frame();
    Frame();
    WandererTalkEntry* entry = FindTalkEntryById(db, 0x203);
    ASSERT_NE(entry->SlotTalk(0), nullptr);
    ASSERT_EQ(conversation->OpenTalk(entry, 0x203, entry->talkSlots[0], entry->SlotTalk(0), 0), 1);
    conversation->EndTalk();
    ASSERT_EQ(group->state, kEncounterEngaged);
    ASSERT_NE(entry->ModeMask(), 0);
    conversation->RestartArea();
    EXPECT_EQ(flagsOf(0x203), kGround | kOther);
    EXPECT_EQ(flagsOf(0x201), kGround | kOther);
    g_pEntityManager = nullptr;
}

}  // namespace talk_db_encount_test
}  // namespace
