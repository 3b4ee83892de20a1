// The refresh of the conversation database after a change that marks it: the street-encounter ticker counts
// one clock tick per refresh, and none while nothing changed.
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

}  // namespace talk_db_refresh_test
}  // namespace
