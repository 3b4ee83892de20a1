/*
 * Checks how mission state outlives a mission switch, a nested mission and a save. The stack tests
 * move the current entry with Push, Pop and Drop. The comparison tests give a CMissionParam an
 * outgoing descriptor, call Apply with the incoming one and read m_changes. StoreResumePoint turns
 * stack, camera and running type into a ResumeBlock in the save image, and LoadResumePoint brings
 * one back. The zelk_test helpers plant the blocks to be read, so a layout error shared by reader
 * and writer would show. Much of the state is global, so a test must set what its checks depend on
 * before each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/name_key.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_resume.h"
#include "src/stage/stage_action.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/resume_block_writer.h"

namespace {

// The entry behind the static accessors is separate from the stacked ones: Push copies it onto the
// stack and Pop copies the top entry back over it. Top() is the index of the highest stacked
// entry, so -1 means the stack is empty.
TEST_F(MissionGame, ResetGivesTheCurrentEntryItsResetValuesAndPopRestoresThePushedEntry) {
    g_missionStack->Reset();
    float p[4];
    CMissionStack::GetSavedPosition(p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(CMissionStack::GetStageId(), -1);
    EXPECT_EQ(int32_t(CMissionStack::GetScenarioId()), -1);
    EXPECT_EQ(CMissionStack::GetMissionType(), 0);
    // Nothing is stacked yet, so this Pop must leave the current entry as Reset made it.
    g_missionStack->Pop();
    EXPECT_EQ(CMissionStack::GetStageId(), -1);

    CMissionStack::SetStageId(12);
    CMissionStack::SetMissionType(300);
    ASSERT_TRUE(g_missionStack->Push());
    // These two calls change only the current entry. The pushed copy still holds 12 and 300, and
    // Pop has to bring both back.
    CMissionStack::SetStageId(40);
    CMissionStack::SetMissionType(205);
    g_missionStack->Pop();
    EXPECT_EQ(CMissionStack::GetStageId(), 12);
    EXPECT_EQ(CMissionStack::GetMissionType(), 300);
    EXPECT_EQ(g_missionStack->Top(), -1);
}

TEST_F(MissionGame, APushOnAFullStackIsRefusedAndTheEntriesStayIntact) {
    g_missionStack->Reset();
    for (int16_t i = 0; i < CMissionStack::kCapacity; ++i) {
        // Slot i receives stage i, so the stage read after a Pop tells which slot it came from.
        CMissionStack::SetStageId(i);
        ASSERT_TRUE(g_missionStack->Push()) << i;
    }
    // 99 marks the entry whose push is refused. Had that push overwritten the last slot, the Pop
    // below would give 99 instead of kCapacity - 1.
    CMissionStack::SetStageId(99);
    EXPECT_FALSE(g_missionStack->Push());
    EXPECT_EQ(g_missionStack->Top(), CMissionStack::kCapacity - 1);
    g_missionStack->Pop();
    EXPECT_EQ(CMissionStack::GetStageId(), CMissionStack::kCapacity - 1);
    // Drop lowers the top without copying anything: Top goes from kCapacity - 2 to kCapacity - 3
    // while the current stage stays as Pop left it.
    g_missionStack->Drop();
    EXPECT_EQ(CMissionStack::GetStageId(), CMissionStack::kCapacity - 1);
    EXPECT_EQ(g_missionStack->Top(), CMissionStack::kCapacity - 3);
}

SMissionDesc Desc(uint32_t attributes, int32_t type, int32_t stage) {
    // Value initialisation zeroes the remaining members, so two descriptors built here differ only
    // in the arguments passed and in what a test changes afterwards.
    SMissionDesc d{};
    d.attributes = attributes;
    d.type = type;
    d.stageId = stage;
    return d;
}

TEST_F(MissionGame, TheSwitchComparisonComputesTheChangeFlags) {
    struct Case {
        const char* what;
        SMissionDesc out, in;
        // All bits in set must be on after Apply and all bits in clear must be off. Bits in
        // neither mask are not checked, so a row states only what matters for its cause.
        uint32_t set, clear;
    };
    SMissionDesc rain = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    rain.weather = 1;
    SMissionDesc night = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    night.timeOfDay = 2;
    // A weather change gives 0x80000000, 0x00200000 and 0x00100000 but must leave both bits of
    // 0x44000000 off. A stage change gives 0xC4100000, which holds 0x80000000 and 0x00100000
    // together with both of those bits.
    const Case cases[] = {
        {"weather only", Desc(MISSION_ATTR_ADVENTURE, 300, 3), rain, 0x80300000u, 0x44000000u},
        {"time of day", Desc(MISSION_ATTR_ADVENTURE, 300, 3), night, 0xA4100000u, 0},
        {"stage", Desc(MISSION_ATTR_ADVENTURE, 300, 3), Desc(MISSION_ATTR_ADVENTURE, 300, 4), 0xC4100000u, 0},
        {"category", Desc(MISSION_ATTR_ADVENTURE, 300, 3), Desc(MISSION_ATTR_SYSTEM, 104, 3), 0x4E100000u, 0x80000000u},
        {"same event", Desc(MISSION_ATTR_EVENT, 103, 3), Desc(MISSION_ATTR_EVENT, 1000, 3), 0x03100000u, 0x44000000u},
        {"minigames", Desc(MISSION_ATTR_MINIGAME, 205, 3), Desc(MISSION_ATTR_MINIGAME, 205, 3), 0x44100000u, 0},
    };
    for (const Case& c : cases) {
        CMissionParam param;
        param.m_outgoing = c.out;
        // Apply takes a pointer it can write through, as it does to the protagonist of a type 104
        // descriptor, so it gets a copy and the case table stays const.
        SMissionDesc in = c.in;
        // A leftover 1 would make Apply raise 0x44000000 and fail the rows that want those bits
        // off.
        g_resumedFromSave = 0;
        param.Apply(&in);
        EXPECT_EQ(param.m_changes & c.set, c.set) << c.what << std::hex << " " << param.m_changes;
        EXPECT_EQ(param.m_changes & c.clear, 0u) << c.what << std::hex << " " << param.m_changes;
    }
}

TEST_F(MissionGame, TheSwitchComparisonKeepsTheBattleChainAndResetsTheTitleProtagonist) {
    CMissionParam param;
    param.m_outgoing = Desc(MISSION_ATTR_BATTLE, 401, 3);
    SMissionDesc battle = Desc(MISSION_ATTR_BATTLE, 401, 3);
    // With flag 1718 set, going from battle 401 to battle 401 leaves 0x00100000 off. Once 1721 is
    // set as well, the same comparison raises it.
    CScenarioState::SetNamedFlag(1718, 1);
    param.Apply(&battle);
    EXPECT_FALSE(param.TestChange(0x00100000u));
    CScenarioState::SetNamedFlag(1721, 1);
    param.Apply(&battle);
    EXPECT_TRUE(param.TestChange(0x00100000u));

    param.m_outgoing = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    SMissionDesc title = Desc(MISSION_ATTR_SYSTEM, 104, 3);
    // The 2 has to become 0 in two places: the caller's own descriptor and the incoming one that
    // param keeps, which is reached through GetDesc(1).
    title.protagonist = 2;
    param.Apply(&title);
    EXPECT_EQ(title.protagonist, 0);
    EXPECT_EQ(param.GetDesc(1)->protagonist, 0);
    // Apply uses this mark up: it raises the rebuild change and sets the global back to 0, so a
    // later comparison is not taken for a resume too.
    g_resumedFromSave = 1;
    param.Apply(&title);
    EXPECT_TRUE(param.TestChange(kChangeRebuild));
    EXPECT_EQ(g_resumedFromSave, 0);
    // Commit ends the switch. The change bits are cleared and the incoming descriptor becomes the
    // outgoing one, so GetDesc(0) now has type 104.
    param.Commit();
    EXPECT_EQ(param.m_changes, 0u);
    EXPECT_EQ(param.GetDesc(0)->type, 104);
}

TEST(ResumeBlock, ReadsWhatTheWriterPlacedAndRefusesBlocksOutsideTheRecordOrWithBadPursuerCounts) {
    ResumeBlock b;
    b.position[0] = 1.5f;
    b.position[2] = -3.0f;
    b.heading = 0x4000;
    b.missionType = 300;
    b.stageId = 12;
    b.scenarioId = 0x2000010;
    b.camera[1] = 7.0f;
    b.cameraValid = 1;
    b.secondScenarioId = 5;
    b.pursuers[1][0] = 9.0f;
    b.pursuerCount = 2;
    // The record is filled with 0xEE and the block's unowned bytes with 0xAA, which tells a stray
    // write beyond the block from one into a gap between its fields.
    std::vector<uint8_t> record(400, 0xEE);
    ASSERT_TRUE(zelk_test::place_resume_block(record.data(), record.size(), 200, zelk_test::write_resume_block(b, 0xAA)));
    ResumeBlock r;
    ASSERT_TRUE(ReadResumeBlock(record.data(), record.size(), 200, &r));
    EXPECT_EQ(r.position[0], 1.5f);
    EXPECT_EQ(r.position[2], -3.0f);
    EXPECT_EQ(r.heading, 0x4000);
    EXPECT_EQ(r.missionType, 300);
    EXPECT_EQ(r.scenarioId, 0x2000010);
    EXPECT_EQ(r.camera[1], 7.0f);
    EXPECT_EQ(r.secondScenarioId, 5);
    EXPECT_EQ(r.pursuers[1][0], 9.0f);
    EXPECT_EQ(r.pursuerCount, 2);
    // The writer of the game leaves the bytes it does not own alone.
    ASSERT_TRUE(WriteResumeBlock(record.data(), record.size(), 200, r));
    // The block covers 116 bytes, here 200 to 315. Bytes 40 and 75 of it belong to no field and
    // must keep the 0xAA, while 199 and 316 are the neighbours just outside it.
    EXPECT_EQ(record[200 + 40], 0xAA);
    EXPECT_EQ(record[200 + 75], 0xAA);
    EXPECT_EQ(record[199], 0xEE);
    EXPECT_EQ(record[316], 0xEE);

    struct Bad {
        size_t offset;
        int32_t pursuers;
    };
    // At 285 the block would end at 401, one byte past the record, and 400 starts right at its
    // end. The largest size_t is there because adding the block length to it wraps round to a
    // small number. The last two rows have a good offset but a pursuer count outside 0 to 2.
    for (const Bad& bad : {Bad{285, 0}, Bad{400, 0}, Bad{size_t(-1), 0}, Bad{0, 3}, Bad{0, -1}}) {
        b.pursuerCount = bad.pursuers;
        std::vector<uint8_t> rec(400, 0);
        if (bad.offset + kResumeBlockBytes <= rec.size())
            zelk_test::place_resume_block(rec.data(), rec.size(), bad.offset, zelk_test::write_resume_block(b));
        ResumeBlock out;
        // A value no block here holds. It must still be there after the refusal, which shows that
        // the mission type is not filled in before the checks have passed.
        out.missionType = -7;
        EXPECT_FALSE(ReadResumeBlock(rec.data(), rec.size(), bad.offset, &out)) << bad.offset << " " << bad.pursuers;
        EXPECT_EQ(out.missionType, -7);
    }
}

TEST_F(MissionGame, LoadingTheResumePointRestoresTheStackOnlyForResumableTypes) {
    save->m_resumeBlockOffset = 1000;
    ResumeBlock b;
    b.position[0] = 4.0f;
    b.heading = 0x2000;
    b.stageId = 33;
    b.scenarioId = 0x20011;
    b.pursuerCount = 0;
    struct Case {
        int32_t type, answer;
    };
    for (const Case& c : {Case{104, 0}, Case{0, 0}, Case{300, 300}, Case{302, 302}}) {
        // Reset puts the stage back to -1, so a 33 can only come from this round's load. Without
        // it a wrongly refused 302 would still find the 33 left by the 300 round.
        g_missionStack->Reset();
        b.missionType = c.type;
        zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b));
        EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 0), c.answer) << c.type;
        EXPECT_EQ(CMissionStack::GetStageId(), c.answer != 0 ? 33 : -1) << c.type;
        if (c.answer != 0) {
            EXPECT_EQ(CMissionStack::GetMissionType(), c.type);
            EXPECT_EQ(g_resumedFromSave, 1);
        }
    }
    // A block whose offset lies outside the game data is refused.
    save->m_resumeBlockOffset = CSaveData::kImageSize - 100;
    // Only 100 bytes are left for a block of 116, so the load must return 0 and the stage must
    // keep the -1 set here.
    g_missionStack->Reset();
    EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 0), 0);
    EXPECT_EQ(CMissionStack::GetStageId(), -1);
}

// A game saved at a chapter card resumes on the scenario the chapter's success rules start: the stack and the
// block in the game data take it, its kind-17 rules are set at once and its entry data is applied, once.
TEST_F(MissionGame, ResumingAtAChapterCardGoesOnWithTheScenarioTheChapterStarts) {
    CScenarioManager::Scenario chapter, first;
    // The two rules are linked through flag (9, 4). The chapter's kind-18 rule sets it to 1, and
    // m_flagScenarios below says that this flag starts 0x20001. The kind-17 rule of that scenario
    // sets flag (9, 6) to 1, which is how the test sees that it was entered.
    chapter.rules[18] = {{9, "", 4, 1}};
    first.rules[17] = {{9, "", 6, 1}};
    // A scenario id has the group in its upper 16 bits and the index within the group below: in
    // group 2 the chapter is 0x20000 and first is 0x20001.
    scenarios->m_groups = {CScenarioManager::Group{2, 0, {chapter, first}}};
    scenarios->m_flagScenarios[{9, 4}] = 0x20001;
    save->m_resumeBlockOffset = 1000;
    ResumeBlock b;
    b.missionType = 106;
    b.stageId = 33;
    b.scenarioId = 0x20000;
    zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b));
    // Set to 1 so that the later check for 0 proves the load cleared it. A plain resume of a field
    // mission leaves 1 here instead.
    g_resumedFromSave = 1;
    EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 0), 106);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x20001u);
    ResumeBlock after;
    ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 1000, &after));
    EXPECT_EQ(after.scenarioId, 0x20001) << "the block in the game data takes the chapter's scenario";
    EXPECT_EQ(after.stageId, 33);
    EXPECT_EQ(g_resumedFromSave, 0);
    EXPECT_EQ(CScenarioState::TestFlag(9, 6, 1), 1) << "the scenario's kind-17 rules are set at once";
    // TestFlag compares with its last argument, so a result of 1 means that flag (9, 4) still has
    // the value 0: the rule is queued and not yet carried out.
    EXPECT_EQ(CScenarioState::TestFlag(9, 4, 0), 1) << "the chapter's rules wait in the queue";
    EXPECT_EQ(scenarios->m_entryDataApplied, std::vector<int32_t>{0x20001});
    EXPECT_EQ(scenarios->m_stackedReentries, 0) << "entering the stacked scenario again would apply kind 17 twice";
}

// A chapter card whose rules start no scenario keeps the saved scenario, in the stack and in the block.
TEST_F(MissionGame, ResumingAtAChapterCardThatStartsNothingKeepsTheSavedScenario) {
    CScenarioManager::Scenario chapter;
    // This chapter has no rules at all, so no flag leads to another scenario and 0x20000, the
    // first entry of group 2, has to stay.
    scenarios->m_groups = {CScenarioManager::Group{2, 0, {chapter}}};
    save->m_resumeBlockOffset = 1000;
    ResumeBlock b;
    b.missionType = 106;
    b.stageId = 33;
    b.scenarioId = 0x20000;
    zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b));
    EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 0), 106);
    EXPECT_EQ(CMissionStack::GetScenarioId(), 0x20000u);
    ResumeBlock after;
    ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 1000, &after));
    EXPECT_EQ(after.scenarioId, 0x20000) << "the save keeps its place";
}

// A resume turns the protagonist's new story entries into seen ones, takes the mark off entries that were
// both, and puts the start caption's state back even when its display is kept.
TEST_F(MissionGame, LoadingTheResumePointTurnsOverTheStoryEntriesAndResetsTheCaptionState) {
    save->m_resumeBlockOffset = 1000;
    ResumeBlock b;
    b.missionType = 300;
    b.stageId = 33;
    zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b));
    struct Case {
        uint32_t id, before, after;
    };
    constexpr uint32_t kNew = 0x04000000u, kSeen = 0x20000000u;
    // An entry goes through one change at most. Entry 11 goes from 0x04000000 to 0x20000000, and
    // entry 12 from 0x24000000 to 0x04000000. Reducing 12 first and then turning it over like 11
    // would wrongly end at kSeen. Entries without kNew, such as 13 and 14, stay as they are.
    const Case cases[] = {{11, kNew, kSeen}, {12, kNew | kSeen, kNew}, {13, kSeen, kSeen}, {14, 0x1u, 0x1u}};
    for (const Case& c : cases) save->AddProtagonistValue(c.id, c.before);
    // The rows below are read by position, so the save must hold just these four entries for row i
    // to match cases[i].
    ASSERT_EQ(save->GetMailCount(), 4);
    auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    if (caption == nullptr) caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, GetActionById(0)));
    ASSERT_NE(caption, nullptr);
    caption->SetState(kStartCaptionHActState);
    // The 1 asks for the caption to be kept on display. Its state has to go back to 0 all the
    // same.
    EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 1), 300);
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(save->GetMailFlags(row), cases[row].after) << cases[row].id;
    EXPECT_EQ(caption->GetState(), 0);
}

TEST_F(MissionGame, StoringTheResumePointWritesTheStackWithoutAPlayer) {
    save->m_resumeBlockOffset = 64;
    g_missionStack->Reset();
    CMissionStack::SetStageId(21);
    CMissionStack::SetMissionType(300);
    const float cam[4] = {1, 2, 3, 4};
    CMissionStack::SetSavedCamera(cam);
    // With 234 running, both the type and the camera come from the stack, so the block must show
    // 300 and the values of cam although the mode, 1, is not negative.
    Manager().m_mainMission->m_desc.type = 234;
    StoreResumePoint(Manager().m_mainMission, 1);
    ResumeBlock r;
    ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r));
    EXPECT_EQ(r.stageId, 21);
    EXPECT_EQ(r.missionType, 300);  // 234 resumes the stacked mission
    EXPECT_EQ(r.camera[2], 3.0f);
    EXPECT_EQ(r.cameraValid, 1);
    EXPECT_EQ(r.storeMode, 1);
    EXPECT_EQ(r.pursuerCount, 0);
}

TEST_F(MissionGame, ResettingTheGlobalsKeepsTheCameraWord) {
    CMissionVal* val = GetMissionVal();
    val->fightMode = 2;
    val->cameraWord = 7;
    val->handOver = 1;
    // More than a zero fill is expected: fightMode and handOver go to 0, but resetWord comes out
    // as 1 and cameraWord keeps its 7.
    ResetMissionVal();
    EXPECT_EQ(val->fightMode, 0);
    EXPECT_EQ(val->handOver, 0);
    EXPECT_EQ(val->resetWord, 1);
    EXPECT_EQ(val->cameraWord, 7);
}

TEST_F(MissionGame, PlayerModelsFollowTheSlotChoicesAndRefuseChoicesOutsideTheFourCharacters) {
    CMissionVal* val = GetMissionVal();
    struct Case {
        uint8_t c0, c1;
        int32_t slot;
        const char* model;
    };
    // Choice 1 in both slots gives slot 0 the plain name and slot 1 the one ending in mohuku, so
    // two players on the same character get different models. Slot 1 with choice 2 beside a 0 gets
    // a plain name. Choices run from 0 to 3: 4 is the first one refused and 200 is far outside,
    // and both give a null pointer rather than a default name.
    const Case cases[] = {
        {1, 1, 0, "c_am_sekimon"}, {1, 1, 1, "c_am_sekimon_mohuku"}, {0, 2, 1, "c_am_torigai"}, {3, 0, 0, "c_am_minegawa"},
        {4, 0, 0, nullptr},        {0, 200, 1, nullptr},
    };
    for (const Case& c : cases) {
        val->playerSlotChoice[0] = c.c0;
        val->playerSlotChoice[1] = c.c1;
        const char* model = GetPlayerModelName(c.slot);
        if (c.model == nullptr)
            EXPECT_EQ(model, nullptr) << int(c.c0) << " " << int(c.c1);
        else
            EXPECT_STREQ(model, c.model) << int(c.c0) << " " << int(c.c1);
    }
    // The last row left 200 in slot 1. Both choices go back to 0 so that the name expected for
    // type 221 does not depend on the table.
    val->playerSlotChoice[0] = val->playerSlotChoice[1] = 0;
    Manager().m_mainMission->m_desc.type = 221;
    EXPECT_STREQ(GetPlayerModelName(0), "c_cm_hodan");
}

TEST_F(MissionGame, DescriptorNamesComeFromTheModelKeys) {
    SMissionDesc& d = Manager().m_mainMission->m_desc;
    MakeNameKey(d.playerModelKey, "C_CM_Hodan");
    // A key keeps 30 characters. The 26 letters and 0123 fit, and the remaining six digits are cut
    // off. The key above also shows that capitals are stored in lower case.
    MakeNameKey(d.partnerModelKey, "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(GetMissionDescriptorName(0), "c_cm_hodan");
    EXPECT_STREQ(GetMissionDescriptorName(1), "abcdefghijklmnopqrstuvwxyz0123");
    // An index past the two model keys gives an empty string and not a null pointer.
    EXPECT_STREQ(GetMissionDescriptorName(2), "");
}

// Every field with a value of its own, so that a field read from or written to a neighbour's bytes shows.
ResumeBlock DistinctBlock() {
    ResumeBlock b;
    for (int i = 0; i < 4; ++i) {
        // The ranges do not overlap: position holds 1.5 to 4.5, camera -20 to -23, and the
        // pursuers 100 to 103 and 200 to 203. A swapped array or a shifted element therefore
        // cannot match by chance.
        b.position[i] = 1.5f + float(i);
        b.camera[i] = -20.0f - float(i);
        b.pursuers[0][i] = 100.0f + float(i);
        b.pursuers[1][i] = 200.0f + float(i);
    }
    b.heading = 0x4000;
    b.missionType = 301;
    b.stageId = 12;
    b.scenarioId = 0x2000010;
    b.storeMode = 3;
    b.cameraValid = 1;
    b.secondScenarioId = 5;
    // 2 is the highest count the reader accepts, so both pursuer rows are in use.
    b.pursuerCount = 2;
    return b;
}

// Compares field by field with EXPECT, so one run reports all the fields that differ. A field
// added to ResumeBlock needs a line here and a value of its own in DistinctBlock, or its bytes go
// unchecked.
void ExpectSameBlock(const ResumeBlock& got, const ResumeBlock& want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.position[i], want.position[i]) << "position " << i;
        EXPECT_EQ(got.camera[i], want.camera[i]) << "camera " << i;
        EXPECT_EQ(got.pursuers[0][i], want.pursuers[0][i]) << "pursuer 0, " << i;
        EXPECT_EQ(got.pursuers[1][i], want.pursuers[1][i]) << "pursuer 1, " << i;
    }
    EXPECT_EQ(got.heading, want.heading);
    EXPECT_EQ(got.missionType, want.missionType);
    EXPECT_EQ(got.stageId, want.stageId);
    EXPECT_EQ(got.scenarioId, want.scenarioId);
    EXPECT_EQ(got.storeMode, want.storeMode);
    EXPECT_EQ(got.cameraValid, want.cameraValid);
    EXPECT_EQ(got.secondScenarioId, want.secondScenarioId);
    EXPECT_EQ(got.pursuerCount, want.pursuerCount);
}

// A block that ends with the record is inside it: read and written there, byte for byte as the file holds it.
TEST(ResumeBlock, EveryFieldIsReadAndWrittenAtItsOwnBytesUpToTheRecordsLastByte) {
    const ResumeBlock b = DistinctBlock();
    std::vector<uint8_t> record(400, 0xEE);
    // With 116 bytes to a block this is 284, the highest offset that still fits. One more, 285, is
    // refused in the tests before and after this one.
    const size_t last = record.size() - kResumeBlockBytes;
    ASSERT_TRUE(zelk_test::place_resume_block(record.data(), record.size(), last, zelk_test::write_resume_block(b, 0xAA)));
    ResumeBlock r;
    ASSERT_TRUE(ReadResumeBlock(record.data(), record.size(), last, &r));
    ExpectSameBlock(r, b);

    std::vector<uint8_t> written(400, 0);
    ASSERT_TRUE(WriteResumeBlock(written.data(), written.size(), last, b));
    // The expected bytes come from the test's own writer and not from reading the block back,
    // since reader and writer could agree on a wrong layout. Its filler is 0 because written
    // starts zeroed and WriteResumeBlock leaves the gaps untouched.
    const std::vector<uint8_t> expected = zelk_test::write_resume_block(b, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + ptrdiff_t(last)));
    EXPECT_TRUE(std::all_of(written.begin(), written.begin() + ptrdiff_t(last), [](uint8_t v) { return v == 0; }));
}

TEST(ResumeBlock, AWriteOutsideTheRecordIsRefusedAndTouchesNothing) {
    const ResumeBlock b = DistinctBlock();
    // 285 misses by one byte and 400 has no byte left. 401 lies beyond the end, where size minus
    // offset would wrap to a huge number, and with the largest size_t it is offset plus length
    // that wraps. A bounds check has to hold for both kinds.
    for (size_t offset : {size_t(285), size_t(400), size_t(401), size_t(-1)}) {
        std::vector<uint8_t> record(400, 0xEE);
        EXPECT_FALSE(WriteResumeBlock(record.data(), record.size(), offset, b)) << offset;
        EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](uint8_t v) { return v == 0xEE; })) << offset;
    }
}

// The stored type is the running mission's, but the stacked mission's for the pachinko parlour (it resumes
// the place it was entered from) and when the stack holds no stage.
TEST_F(MissionGame, StoringTheResumePointTakesTheStackedTypeForThePachinkoParlourAndAStagelessStack) {
    save->m_resumeBlockOffset = 64;
    struct Case {
        int32_t running, stackStage, stackType, stored;
    };
    // In the first row the running 300 wins over the stacked 106. The second has the same types
    // but stage -1, so 106 is stored. The third runs 234 and stores the stacked 302. The fourth
    // shows that a battle type, 401, is stored as it is when the stack has a stage.
    for (const Case& c : {Case{300, 21, 106, 300}, Case{300, -1, 106, 106}, Case{234, 21, 302, 302}, Case{401, 5, 300, 401}}) {
        g_missionStack->Reset();
        CMissionStack::SetStageId(c.stackStage);
        CMissionStack::SetMissionType(c.stackType);
        Manager().m_mainMission->m_desc.type = c.running;
        StoreResumePoint(Manager().m_mainMission, 0);
        ResumeBlock r;
        ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r));
        EXPECT_EQ(r.missionType, c.stored) << c.running << " " << c.stackStage;
        // The stage is taken from the stack in all four rows, even when it is -1.
        EXPECT_EQ(r.stageId, c.stackStage);
    }
}

// A store writes the whole return point: the old block's pursuers go, and a block whose pursuer count was
// damaged is written over rather than left unresumable.
TEST_F(MissionGame, StoringTheResumePointReplacesTheOldPursuersAndMendsADamagedBlock) {
    save->m_resumeBlockOffset = 64;
    g_missionStack->Reset();
    CMissionStack::SetStageId(21);
    CMissionStack::SetSecondScenarioId(0x30002);
    Manager().m_mainMission->m_desc.type = 300;
    // 2 is a valid count and 7 is one ReadResumeBlock refuses, so in the second round the store
    // must not depend on reading the old block first.
    for (int32_t oldCount : {2, 7}) {
        ResumeBlock old = DistinctBlock();
        old.pursuerCount = oldCount;
        ASSERT_TRUE(zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 64, zelk_test::write_resume_block(old)));
        StoreResumePoint(Manager().m_mainMission, 0);
        ResumeBlock r;
        ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r)) << oldCount;
        EXPECT_EQ(r.pursuerCount, 0) << oldCount;
        // The old rows hold only positive numbers, 100 and up, so a sum of 0 cannot come from old
        // values cancelling out.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.pursuers[0][i] + r.pursuers[1][i], 0.0f) << oldCount;
        EXPECT_EQ(r.stageId, 21) << oldCount;
        // The old block held 5 here, so 0x30002 shows that the stack's value was written.
        EXPECT_EQ(r.secondScenarioId, 0x30002) << oldCount;
        EXPECT_EQ(r.missionType, 300) << oldCount;
    }
}

// The camera stored is the one in use, unless the store mode is negative or the pachinko parlour stores:
// then the stack's saved camera.
TEST_F(MissionGame, StoringTheResumePointTakesTheCurrentCameraUnlessTheModeIsNegativeOrThePachinkoParlour) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    // AddCamera gives back the index by which the camera is then selected. The assertion below
    // makes sure that the store will find this camera as the current one.
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)));
    ASSERT_EQ(cameras->GetCurrentCamera(1), camera);
    const float eye[4] = {11.0f, 12.0f, 13.0f, 0.0f};
    camera->SetEye(eye);
    const float savedCamera[4] = {-1.0f, -2.0f, -3.0f, 0.0f};
    save->m_resumeBlockOffset = 64;
    struct Case {
        int32_t mode, type;
        const float* stored;
    };
    // The eye has positive coordinates and the saved camera negative ones, so a mix-up shows at
    // once. Modes 0 and 2 take the eye, and mode -1 takes the saved camera for the same type 300.
    // Type 234 takes it even with mode 0.
    for (const Case& c : {Case{0, 300, eye}, Case{2, 300, eye}, Case{-1, 300, savedCamera}, Case{0, 234, savedCamera}}) {
        g_missionStack->Reset();
        CMissionStack::SetStageId(21);
        CMissionStack::SetMissionType(300);
        CMissionStack::SetSavedCamera(savedCamera);
        Manager().m_mainMission->m_desc.type = c.type;
        StoreResumePoint(Manager().m_mainMission, c.mode);
        ResumeBlock r;
        ASSERT_TRUE(ReadResumeBlock(save->m_image, CSaveData::kImageSize, 64, &r));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.camera[i], c.stored[i]) << c.mode << " " << c.type << " " << i;
        // The mode is stored unchanged, including the -1, and the camera counts as valid whichever
        // source it came from.
        EXPECT_EQ(r.storeMode, c.mode);
        EXPECT_EQ(r.cameraValid, 1);
    }
}

// Only the title sheet, the chapter card, the pachinko parlour and the three field missions resume; every type
// but the field's own enters the saved scenario again (its kind-17 rules and its entry data).
TEST_F(MissionGame, OnlyTheResumableTypesAreResumedAndAllButTheFieldEnterTheSavedScenarioAgain) {
    CScenarioManager::Scenario saved;
    saved.rules[17] = {{9, "", 6, 1}};
    scenarios->m_groups = {CScenarioManager::Group{2, 0, {saved}}};
    save->m_resumeBlockOffset = 1000;
    struct Case {
        int32_t type;
        bool resumed, entered;
    };
    // The refused types include direct neighbours of accepted ones: 101 and 103 around 102, 235
    // after 234 and 303 after 302. A range check in place of the exact types would fail here. The
    // chapter card, 106, has its own tests above.
    const Case cases[] = {{102, true, true},  {234, true, true},   {300, true, false},  {301, true, true},
                          {302, true, true},  {101, false, false}, {103, false, false}, {235, false, false},
                          {303, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        g_missionStack->Reset();
        scenarios->m_entryDataApplied.clear();
        // Flag (9, 6) and the list of applied entry data outlive a load. Without clearing both,
        // the 300 row would see what the 234 row before it left behind and look as if it had
        // entered the scenario.
        CScenarioState::SetFlag(9, 6, 0);
        ResumeBlock b;
        b.missionType = c.type;
        b.stageId = 33;
        b.scenarioId = 0x20000;
        ASSERT_TRUE(zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b)));
        EXPECT_EQ(LoadResumePoint(Manager().m_mainMission, 0), c.resumed ? c.type : 0) << c.type;
        EXPECT_EQ(CMissionStack::GetStageId(), c.resumed ? 33 : -1) << c.type;
        EXPECT_EQ(CScenarioState::TestFlag(9, 6, 1), c.entered ? 1 : 0) << c.type;
        EXPECT_EQ(scenarios->m_entryDataApplied, c.entered ? std::vector<int32_t>{0x20000} : std::vector<int32_t>{}) << c.type;
    }
}

// The return point comes back whole: heading, second scenario and, when the block says it holds one, the camera.
TEST_F(MissionGame, LoadingTheResumePointBringsBackTheHeadingTheSecondScenarioAndAValidCamera) {
    save->m_resumeBlockOffset = 1000;
    const float before[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    for (int32_t valid : {1, 0}) {
        g_missionStack->Reset();
        CMissionStack::SetSavedCamera(before);
        // Starting from 0 makes the first round prove that the valid mark comes from the block. In
        // the second round the camera must keep its four 7s although the block carries other
        // numbers.
        CMissionStack::SetSavedCameraValid(0);
        ResumeBlock b = DistinctBlock();
        // 300 replaces the 301 of DistinctBlock, which would also enter the saved scenario. The
        // pursuer count goes to 0 so that only the place, the second scenario and the camera are
        // under test.
        b.missionType = 300;
        b.pursuerCount = 0;
        b.heading = 0x1234;
        b.secondScenarioId = 0x30001;
        b.cameraValid = valid;
        ASSERT_TRUE(zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b)));
        ASSERT_EQ(LoadResumePoint(Manager().m_mainMission, 0), 300);
        float p[4], cam[4];
        CMissionStack::GetSavedPosition(p);
        CMissionStack::GetSavedCamera(cam);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i], b.position[i]) << i;
            EXPECT_EQ(cam[i], valid != 0 ? b.camera[i] : before[i]) << valid << " " << i;
        }
        EXPECT_EQ(CMissionStack::GetSavedHeading(), 0x1234);
        EXPECT_EQ(CMissionStack::GetSecondScenarioId(), 0x30001);
        EXPECT_EQ(CMissionStack::GetSavedCameraValid(), valid);
    }
}

// A resume clears named flag 294, and closes a caption that is up unless the caller keeps it.
TEST_F(MissionGame, LoadingTheResumePointClearsFlag294AndClosesTheCaptionUnlessItIsKept) {
    save->m_resumeBlockOffset = 1000;
    ResumeBlock b;
    b.missionType = 300;
    b.stageId = 33;
    ASSERT_TRUE(zelk_test::place_resume_block(save->m_image, CSaveData::kImageSize, 1000, zelk_test::write_resume_block(b)));
    auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    if (caption == nullptr) caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, GetActionById(0)));
    ASSERT_NE(caption, nullptr);
    for (int32_t keep : {0, 1}) {
        // Flag and caption are set up again in each round because the load clears the flag both
        // times and the first round closes the caption. The block is placed just once, as loading
        // does not use it up.
        CScenarioState::SetNamedFlag(294, 1);
        caption->ShowByName("Chapter", "", 0);
        ASSERT_FALSE(caption->IsFinished());
        ASSERT_EQ(LoadResumePoint(Manager().m_mainMission, keep), 300);
        EXPECT_EQ(CScenarioState::TestNamedFlag(294, 1), 0) << keep;
        EXPECT_EQ(caption->IsFinished(), keep == 0) << keep;
    }
}

TEST_F(MissionGame, PushAndPopCarryEveryFieldOfTheEntryAndDropDiscardsTheOnlyEntry) {
    g_missionStack->Reset();
    const float position[4] = {1, 2, 3, 4}, camera[4] = {5, 6, 7, 8};
    CMissionStack::SetSavedPlace(position, 0x1200, 14);
    CMissionStack::SetMissionType(300);
    CMissionStack::SetScenarioId(0x20003);
    CMissionStack::SetSavedCameraPlace(camera);
    CMissionStack::SetSecondScenarioId(0x30004);
    ASSERT_TRUE(g_missionStack->Push());
    // Taken after the push, which leaves the current entry as it was. This copy is the reference
    // for the whole entry, including any member not checked by name below.
    const MissionStackEntry pushed = CMissionStack::CurrentEntry();
    const float zero[4] = {};
    // All the values set above are replaced before the Pop, so a field that Pop forgot to copy
    // would keep its new value and fail the comparison.
    CMissionStack::SetSavedPlace(zero, 0, 40);
    CMissionStack::SetMissionType(205);
    CMissionStack::SetScenarioId(0x50000);
    CMissionStack::SetSavedCamera(zero);
    CMissionStack::SetSavedCameraValid(0);
    CMissionStack::SetSecondScenarioId(0);
    g_missionStack->Pop();
    const MissionStackEntry back = CMissionStack::CurrentEntry();
    EXPECT_EQ(std::memcmp(&back, &pushed, sizeof back), 0);
    EXPECT_EQ(back.savedHeading, 0x1200);
    EXPECT_EQ(back.savedCameraValid, 1);
    EXPECT_EQ(back.secondScenarioId, 0x30004);

    ASSERT_TRUE(g_missionStack->Push());
    // Drop removes the only stacked entry, so Top is -1 and the Pop further down has nothing to
    // copy. Stage 40 must survive it.
    g_missionStack->Drop();
    EXPECT_EQ(g_missionStack->Top(), -1);
    CMissionStack::SetStageId(40);
    g_missionStack->Pop();
    EXPECT_EQ(CMissionStack::GetStageId(), 40) << "the dropped entry is not popped";
}

// Each change flag of the switch comparison follows its own cause; the story flags a case names are set for it
// alone.
TEST_F(MissionGame, TheSwitchComparisonRaisesEachChangeFlagForItsOwnCause) {
    constexpr uint32_t kWorld = 0x80000000u, kRebuild = 0x44000000u, kModel = 0x10000000u, kAttributes = 0x08000000u,
                       kType = 0x02000000u, kPending = 0x00800000u, kProtagonist = 0x00400000u, kSwitch = 0x00100000u;
    SMissionDesc keyed = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    keyed.playerModelKey[2] = 'a';
    SMissionDesc partner = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    partner.partnerModelKey[2] = 'b';
    struct Case {
        const char* what;
        SMissionDesc out, in;
        // In namedFlag and fightParam35, -1 means that the case sets none. resumed is the value
        // given to g_resumedFromSave, and a nonzero pending puts kPending into param before the
        // comparison.
        int32_t namedFlag, resumed, pending, fightParam35;
        uint32_t set, clear;
    };
    const SMissionDesc field = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    const SMissionDesc battle = Desc(MISSION_ATTR_BATTLE, 401, 3);
    // The rows work in pairs that differ in one cause. Flag 772 suppresses the change for the
    // partner's model but not for the player's. Flag 307 makes a switch between battles rebuild.
    // From field to fight, parameter 35 decides: 1 keeps the world, and 0 adds kRebuild to
    // kAttributes.
    const Case cases[] = {
        {"nothing differs", field, field, -1, 0, 0, -1, kSwitch, kWorld | kRebuild | kModel | kAttributes | kType | kPending | kProtagonist},
        {"resumed from a save", field, field, -1, 1, 0, -1, kRebuild, 0},
        {"the title sheet", field, Desc(MISSION_ATTR_SYSTEM, 102, 3), -1, 0, 0, -1, kProtagonist | kModel | kRebuild | kType, 0},
        {"another type", field, Desc(MISSION_ATTR_ADVENTURE, 301, 3), -1, 0, 0, -1, kType, kRebuild | kAttributes},
        {"player model", field, keyed, -1, 0, 0, -1, kModel | kRebuild, kProtagonist},
        {"player model, models kept", field, keyed, 772, 0, 0, -1, kModel | kRebuild, 0},
        {"partner model", field, partner, -1, 0, 0, -1, kModel | kRebuild, 0},
        {"partner model, models kept", field, partner, 772, 0, 0, -1, 0, kModel | kRebuild},
        {"a pending model refresh is kept", field, field, -1, 0, 1, -1, kPending, kModel},
        {"battle to battle", battle, battle, -1, 0, 0, -1, kSwitch, kRebuild},
        {"battle to battle, rebuild asked", battle, battle, 307, 0, 0, -1, kRebuild, 0},
        {"field to fight, scenario keeps the world", field, battle, -1, 0, 0, 1, kAttributes, kRebuild},
        {"field to fight, scenario rebuilds", field, battle, -1, 0, 0, 0, kAttributes | kRebuild, 0},
    };
    for (const Case& c : cases) {
        if (c.namedFlag != -1) CScenarioState::SetNamedFlag(c.namedFlag, 1);
        // Removes the fight scenario a previous case may have set up, so parameter 35 is found
        // only in the cases that ask for it.
        scenarios->m_groups.clear();
        scenarios->m_currentScenario = uint32_t(-1);
        if (c.fightParam35 != -1) {
            CScenarioManager::Scenario fight;
            fight.ints = {{35, c.fightParam35}};
            scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {fight}});
            // Group 3, index 0, gives the id 0x30000. The scenario manager and the mission stack
            // both get it, so they agree on the current scenario.
            scenarios->m_currentScenario = 3u << 16;
            CMissionStack::SetScenarioId(3u << 16);
        }
        CMissionParam param;
        param.m_outgoing = c.out;
        // Added before Apply to show that the comparison keeps a bit that is already pending
        // instead of starting from an empty set, and does not raise kModel because of it.
        if (c.pending != 0) param.AddChange(kPending);
        SMissionDesc in = c.in;
        g_resumedFromSave = c.resumed;
        param.Apply(&in);
        EXPECT_EQ(param.m_changes & c.set, c.set) << c.what << std::hex << " " << param.m_changes;
        EXPECT_EQ(param.m_changes & c.clear, 0u) << c.what << std::hex << " " << param.m_changes;
        // Named flags are global, so a 772 or 307 left set would change the results of the cases
        // that follow.
        if (c.namedFlag != -1) CScenarioState::SetNamedFlag(c.namedFlag, 0);
    }
}

// A stage change marks the story's stage flags, and with the six scenario parts loaded the protagonist flags
// name the incoming protagonist alone.
TEST_F(MissionGame, TheSwitchComparisonMarksTheStageChangeAndTheIncomingProtagonistInTheStory) {
    CScenarioState::SetNamedFlag(804, 1);
    CScenarioState::SetNamedFlag(805, 1);
    // Flags 15 to 18 stand for protagonists 0 to 3. Protagonist 0 is marked beforehand, so Apply
    // has to clear 15 as well as set 15 + 2 = 17. In the same way 804 and 805 start at 1 to prove
    // that they are cleared when 803 is set.
    CScenarioState::SetNamedFlag(15, 1);
    scenarios->m_sixPartsLoaded = true;
    CMissionParam param;
    param.m_outgoing = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    SMissionDesc in = Desc(MISSION_ATTR_ADVENTURE, 300, 4);
    in.protagonist = 2;
    param.Apply(&in);
    EXPECT_EQ(CScenarioState::TestNamedFlag(803, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(804, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(805, 1), 0);
    for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(CScenarioState::TestNamedFlag(15 + p, 1), p == 2 ? 1 : 0) << p;
}

TEST_F(MissionGame, TheEncounterStageQueryReadsNamedFlags14And1693) {
    struct Case {
        int32_t flag;
        bool set;
    };
    // 1692 and 15 lie next to the two flags that count and must not answer. The flag is cleared
    // after each round, so the query sees one flag at a time.
    for (const Case& c : {Case{14, true}, Case{1693, true}, Case{1692, false}, Case{15, false}}) {
        CScenarioState::SetNamedFlag(c.flag, 1);
        EXPECT_EQ(IsEncounterStageFlagSet(), c.set) << c.flag;
        CScenarioState::SetNamedFlag(c.flag, 0);
    }
}

// With a stage up and a scenario that keeps it (parameter 35 is 1), a model change waits for the next stage (the
// flag is dropped) unless the continue screen asked for it; that request serves one comparison only.
TEST_F(MissionGame, AModelChangeOnAKeptStageWaitsUnlessTheContinueScreenAskedForItOnce) {
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    // The same stage as in both descriptors, so the player's model key is the only difference
    // between them.
    stage->m_stageId = 3;
    CScenarioManager::Scenario kept;
    kept.ints = {{35, 1}};
    scenarios->m_groups = {CScenarioManager::Group{3, 0, {kept}}};
    scenarios->m_currentScenario = 3u << 16;
    CMissionStack::SetScenarioId(3u << 16);
    SMissionDesc keyed = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
    keyed.playerModelKey[2] = 'a';
    GetMissionVal()->modelChangeKeep = 1;
    // The request is made once, before the loop. The first comparison keeps the model change and
    // sets modelChangeKeep to 0, and the second, with equal input, drops the change. A fresh param
    // in each round means that no bit is carried over.
    for (bool changes : {true, false}) {
        CMissionParam param;
        param.m_outgoing = Desc(MISSION_ATTR_ADVENTURE, 300, 3);
        SMissionDesc in = keyed;
        param.Apply(&in);
        EXPECT_EQ(param.TestChange(0x10000000u), changes);
        EXPECT_EQ(GetMissionVal()->modelChangeKeep, 0);
    }
}

}  // namespace
