// A mission resuming its world restarts the conversation area: an area whose database is still being built
// goes on building from where it stood, taking each placement record in once.
#include <bit>
#include <string>
#include <vector>

#include "src/action/action_crowd_manager.h"
#include "src/action/action_encount_mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_command.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/placement_set.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/ccc_data_writer.h"

namespace {
namespace ccc_restart_area_test {

class AreaRestart : public msg_test::MsgWorld {};

// Stops the build one step after its first state, where the record is already in, resumes it, and
// compares the crowd count before and after.
TEST_F(AreaRestart, AResumeWhileTheDatabaseIsBuiltTakesEachPlacementRecordInOnce) {
    CActionStage* stage = new CActionStage(7, 2, 2, kActionNoParent);
    stage->m_stageId = 0;
    auto* crowds = new CActionCrowdManager(kCrowdManagerActionId, 14, 5, kActionNoParent);
    const std::string text = zelk_test::write_dispose_string({"c_w_girl", "SetF_nml_cheer_sitchr_voice"});
    // The conversion works on the bytes in place, so the text is copied into a buffer that can be
    // written.
    std::vector<uint8_t> strings(text.begin(), text.end());
    ASSERT_TRUE(ConvertCCCDisposeString(strings.data(), strings.size()));
    conversation->StoreDisposeStrings(reinterpret_cast<SCCCDisposeString*>(strings.data()));
    // One crowd record (kind 15) at (3, 0, 4).
    std::string block(0x34, '\0');
    // Position floats go in as big-endian bit patterns, x at offset 0 and z at offset 8. The word
    // between them stays zero from the fill, which gives y 0.
    zelk_test::ccc_put_be32(block, 0, std::bit_cast<uint32_t>(3.0f));
    zelk_test::ccc_put_be32(block, 8, std::bit_cast<uint32_t>(4.0f));
    zelk_test::ccc_put_be32(block, 0x14, 1);
    zelk_test::PlacementRecordSpec crowd;
    // The top byte, 0x0F, is the kind 15.
    crowd.id = 0x0F000001u;
    crowd.params = block;
    char path[260];
    ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
    dir.write(path, zelk_test::write_pac_placement({crowd}));
    CMissionCommand command(nullptr);
    // Argument 1 starts the area's build from the beginning, while the 0 used further down resumes
    // it.
    command.RestartTalk(1);
    ASSERT_EQ(conversation->areaActive, 1u);
    // The ten-frame limit turns a build that never gets there into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 10 && conversation->state != kCCCCStateBuildFirst + 1; ++i) Frame();
    ASSERT_EQ(conversation->state, kCCCCStateBuildFirst + 1) << "the records have been taken in";
    const size_t placed = crowds->PlacementCrowdCount();
    ASSERT_EQ(placed, 2u) << "the record's spectator and its mirror image";
    command.RestartTalk(0);
    for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
    ASSERT_EQ(conversation->state, kCCCCStateBuilt);
    // Taking the record in a second time would add another spectator and mirror image, making 4
    // instead of 2.
    EXPECT_EQ(crowds->PlacementCrowdCount(), placed) << "the crowd record is placed once";
    EXPECT_EQ(conversation->talkDbReady, 1u);
    conversation->StopArea();
}

// A free-roam area resumed before its database is built still restarts the street encounters when the build
// ends, from whichever step it was resumed.
TEST_F(AreaRestart, AFreeRoamAreaResumedDuringItsBuildStillRestartsTheStreetEncounters) {
    // The attribute word is shared beyond this test, so its old value is kept and put back at the
    // end.
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 1u << 31;  // free roam
    CActionStage* stage = new CActionStage(7, 2, 2, kActionNoParent);
    stage->m_stageId = 0;
    zelk_test::PlacementRecordSpec person;
    person.id = 0x101;
    char path[260];
    ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
    dir.write(path, zelk_test::write_pac_placement({person}));
    auto* encounters = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
    ASSERT_NE(encounters, nullptr);
    CMissionCommand command(nullptr);
    // Walks the state values in order, starting a new build for each. A state must still be
    // current when a frame ends, or the wait below never sees it.
    for (int32_t resumedIn = kCCCCStateWaitPlacement; resumedIn <= kCCCCStateBuildLast; ++resumedIn) {
        command.RestartTalk(1);
        ASSERT_EQ(conversation->areaArgument, 1u);
        for (int i = 0; i < 10 && conversation->state != resumedIn; ++i) Frame();
        ASSERT_EQ(conversation->state, resumedIn);
        // Both fields are set to values other than the expected 1 and 0 after the wanted state is
        // reached, so only something that happens from the resume onward can produce the final
        // ones.
        encounters->state = 3;  // cooling down after an encounter
        encounters->repickPending = 1;
        command.RestartTalk(0);
        for (int i = 0; i < 10 && conversation->state != kCCCCStateBuilt; ++i) Frame();
        ASSERT_EQ(conversation->state, kCCCCStateBuilt) << resumedIn;
        EXPECT_EQ(encounters->state, 1) << "resumed in state " << resumedIn;
        EXPECT_EQ(encounters->repickPending, 0) << "resumed in state " << resumedIn;
    }
    conversation->StopArea();
    MissionAttributeStandIn = savedAttributes;
}

}  // namespace ccc_restart_area_test
}  // namespace
