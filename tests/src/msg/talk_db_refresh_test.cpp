// The refresh of the conversation database after a change that marks it: the street-encounter ticker counts
// one clock tick per refresh, and none while nothing changed.
#include <bit>
#include <string>
#include <vector>

#include "src/action/action_crowd_manager.h"
#include "src/action/action_encount_mission.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/mission/mission_flags.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"

namespace {
namespace talk_db_refresh_test {

class TalkDataRefresh : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = 0;
        stage->timeOfDay = 1;
        zelk_test::PlacementRecordSpec person;
        person.id = 0x00000101;
        person.hasImage = true;
        person.image = zelk_test::one_talk_image({{"hi", -1, {}, false}});
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, zelk_test::write_pac_placement({person}));
        conversation->StartArea(0);
        for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
        ASSERT_EQ(conversation->state, kCCCCStateBuilt);
        conversation->talksEnabled = 1;
        Frame();
        Frame();
        ASSERT_EQ(conversation->talkDbDirty, 0u);
        mission = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
        ASSERT_NE(mission, nullptr);
    }
    CActionStage* stage = nullptr;
    CActionEncountMission* mission = nullptr;
};

TEST_F(TalkDataRefresh, EachRefreshOfAMarkedDatabaseTicksTheEncounterClockOnce) {
    // Cooling down after an encounter, on the same clock word: the fifth tick ends the cooldown.
    mission->state = 3;
    mission->timer = 100.0f;
    mission->current = &mission->spots[0];
    mission->clockAtStart = GetGameClockWord();
    for (int32_t tick = 1; tick <= 4; ++tick) {
        MarkMsgWindowDirty();
        Frame();
        EXPECT_EQ(conversation->talkDbDirty, 0u);
        EXPECT_EQ(mission->ticks, tick);
        Frame();  // nothing changed: no tick
        EXPECT_EQ(mission->ticks, tick);
    }
    EXPECT_EQ(mission->state, 3);
    MarkMsgWindowDirty();
    Frame();
    EXPECT_EQ(mission->state, 1) << "the spots are chosen again";
    EXPECT_EQ(mission->current, nullptr);
}

TEST_F(TalkDataRefresh, ATickBeforeTheFirstChoiceOfSpotsAsksForTheChoiceLater) {
    // No phone action with an encounter table: the encounter mission cannot start yet.
    ASSERT_EQ(mission->state, 0);
    MarkMsgWindowDirty();
    Frame();
    EXPECT_EQ(mission->state, 0);
    EXPECT_EQ(mission->repickPending, 1);
}

// The crowd records of an area's placement file (kind 15) stand as spectator pairs with the crowd manager, bound to
// that file: taking a placement file in drops the ones the previous file placed (and only those), so the same
// area taken in again does not place them twice. A block cut short or a name missing from the placement
// strings places nothing.
class PlacementCrowds : public msg_test::MsgWorld {
protected:
    static std::string CrowdBlock(float x, float z, uint16_t heading, uint32_t model, uint32_t motionSet, size_t size = 0x34) {
        std::string b(size, '\0');
        zelk_test::ccc_put_be32(b, 0, std::bit_cast<uint32_t>(x));
        zelk_test::ccc_put_be32(b, 8, std::bit_cast<uint32_t>(z));
        if (size >= 0x18) {
            zelk_test::ccc_put_be16(b, 12, heading);
            zelk_test::ccc_put_be32(b, 0x10, model);
            zelk_test::ccc_put_be32(b, 0x14, motionSet);
        }
        return b;
    }
    static zelk_test::PlacementRecordSpec Crowd(uint32_t n, std::string block) {
        zelk_test::PlacementRecordSpec r;
        r.id = 0x0F000000u | n;
        r.params = std::move(block);
        return r;
    }
    void TakeArea(const std::vector<zelk_test::PlacementRecordSpec>& records) {
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, zelk_test::write_pac_placement(records));
        conversation->StartArea(0);
        for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
        ASSERT_EQ(conversation->state, kCCCCStateBuilt);
    }
    std::vector<CCrowd*> Spectators() const {
        std::vector<CCrowd*> out;
        for (CCrowdChunk* k = crowds->firstChunk; k != nullptr; k = k->next)
            for (CCrowd* c = k->first; c != nullptr; c = c->next) out.push_back(c);
        return out;
    }
    CActionCrowdManager* crowds = nullptr;
};

TEST_F(PlacementCrowds, AnAreasCrowdRecordsStandUntilTheNextPlacementFileIsTakenIn) {
    CActionStage* stage = new CActionStage(7, 2, 2, kActionNoParent);
    stage->m_stageId = 0;
    crowds = new CActionCrowdManager(kCrowdManagerActionId, 14, 5, kActionNoParent);
    const float arenaPlace[3] = {1.0f, 0.0f, 1.0f};
    crowds->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", arenaPlace, 0);  // the stage's own two
    const std::string text = zelk_test::write_dispose_string({"c_w_girl", "SetF_nml_cheer_sitchr_voice"});
    std::vector<uint8_t> strings(text.begin(), text.end());
    ASSERT_TRUE(ConvertCCCDisposeString(strings.data(), strings.size()));
    conversation->StoreDisposeStrings(reinterpret_cast<SCCCDisposeString*>(strings.data()));
    const std::vector<zelk_test::PlacementRecordSpec> area = {
        Crowd(1, CrowdBlock(3.0f, 4.0f, 0x1000, 0, 1)), Crowd(3, CrowdBlock(7.0f, 8.0f, 0x3000, 0, 9)),
        Crowd(2, CrowdBlock(5.0f, 6.0f, 0x2000, 0, 1, 0x20))};  // the file ends inside the last block
    for (int pass = 0; pass < 2; ++pass) {
        TakeArea(area);
        ASSERT_EQ(crowds->PlacementCrowdCount(), 2u) << "pass " << pass;
        const auto s = Spectators();
        ASSERT_EQ(s.size(), 4u) << "pass " << pass << ": the stage's two and the area record's two";
        // The record's spectator and its mirror image across the arena's centre, on one motion.
        const CCrowd* placed = crowds->placementCrowds[0];
        EXPECT_EQ(placed->position[0], 3.0f);
        EXPECT_EQ(placed->position[2], 4.0f);
        EXPECT_EQ(placed->heading, 0x1000);
        EXPECT_EQ(placed->bones, &CActionCrowdManager::s_motions[36]->bones) << "a seated woman's motion (x*z = 12: slot 36)";
        const CCrowd* mirrored = crowds->placementCrowds[1];
        EXPECT_EQ(mirrored->position[0], -3.0f);
        EXPECT_EQ(mirrored->position[2], -4.0f);
        EXPECT_EQ(mirrored->heading, 0x9000);
        EXPECT_EQ(mirrored->bones, placed->bones);
    }
    TakeArea({});
    EXPECT_EQ(crowds->PlacementCrowdCount(), 0u);
    const auto left = Spectators();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->position[0], 1.0f) << "the stage's spectators stay";
    uint32_t chunks = 0;
    for (CCrowdChunk* k = crowds->firstChunk; k != nullptr; k = k->next) ++chunks;
    EXPECT_EQ(chunks, crowds->chunkCount) << "an emptied chunk goes with its last spectator";
    conversation->StoreDisposeStrings(nullptr);
}

}  // namespace talk_db_refresh_test
}  // namespace
