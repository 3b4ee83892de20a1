// The arena and fighter-training screens a talk opens let the talk step that waits for them go on when they
// close.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_info.h"
#include "src/colosseum/arena_result.h"
#include "src/colosseum/arena_star_point.h"
#include "src/colosseum/colosseum_select.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_skills.h"
#include "src/colosseum/ft_status.h"
#include "src/colosseum/ft_summary.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/src/colosseum/dojo_fixture.h"

namespace {

// One talk player, parked on an end condition that waits, is shared by all the screens in the
// table. It is attached to a CCCC action, then each screen is created, checked as still holding
// the step, destroyed, and checked as having let it go.
class ArenaTalkRelease : public DojoTest {};

TEST_F(ArenaTalkRelease, AStepWaitingForTheScreenGoesOnOnceTheScreenCloses) {
    // The cast gives null both when creation fails and when the action is of another type, so one
    // check covers both.
    auto* conversation = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(conversation, nullptr);
    // The running talk's step ends in the mode that waits for the screen it opened.
    CMsgPlay player;
    SMsgInstr waitForScreen{};
    waitForScreen.kind = 1;
    waitForScreen.code = 1;
    waitForScreen.a = 12;
    player.endCondition = &waitForScreen;
    conversation->talkPlayer = &player;
    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"fighter roster", kColosseumHumanInfoActionId},
        {"tag-team roster", kColosseumTagInfoActionId},
        {"arena entry", kColosseumSelectActionId},
        {"all-star entry", kTougijyoAllStarEntryActionId},
        {"arena result", kTougijyoResultActionId},
        {"star points", kTougijyoStarPointActionId},
        {"fighter training", kFighterTrainingMainActionId},
        {"disciple card", kFtPersonalInfoActionId},
        {"disciple summary", kFtDiscipleInfoActionId},
        {"move teaching", kFtLearnHactSelectActionId},
    };
    for (const Case& c : cases) {
        // The player is shared, so whatever the previous screen's closing left in the flag must
        // not count for this one.
        player.releaseFlag = 0;
        CActionBase* screen = CreateAction(c.id, nullptr);
        ASSERT_NE(screen, nullptr) << c.name;
        EXPECT_EQ(player.EvaluateEndCondition(), 0) << c.name << ": the step waits while the screen is open";
        // Nothing else runs between the two checks, so the change from 0 to 1 comes from the
        // teardown itself.
        screen->DestroyNow();
        EXPECT_EQ(player.EvaluateEndCondition(), 1) << c.name << ": the step waits for the reader again";
    }
    // The player is a local, and the conversation is not destroyed in this body, so it must not
    // keep the address.
    conversation->talkPlayer = nullptr;
    // The instruction was declared after the player and is destroyed before it.
    player.endCondition = nullptr;
}

}  // namespace
