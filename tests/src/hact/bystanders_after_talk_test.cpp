// The passers-by and other fighters a heat action switched off come back when it ends; when it ends during a
// conversation, they come back once the conversation is over, from the manager's own frame.
#include <gtest/gtest.h>

#include <string>

#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/msg/ccc.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace bystanders_after_talk_test {

class BystandersAfterTalk : public hacta_test::HActWorld {
protected:
    void Enter(int32_t state) {
        manager->m_nextState = state;
        manager->ApplyStateChange();
    }
    static bool Hidden(const Fighter* f) { return (f->GetFlags() & kEntityFlagHidden) != 0; }
};

TEST_F(BystandersAfterTalk, SwitchedOffBystandersComeBackOnceTheConversationHasEnded) {
    Spawn(0, 0.0f, 0.0f, 0.0f, 4, kRolePlayer);
    Fighter* other = Spawn(1, 1.0f, 0.0f, 0.0f);
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 20, 2, kActionNoParent);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->participantCount = 0;

    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry e;
    e.name = "row";
    e.archiveNo = 5;
    e.kind = 2;
    e.flags = kHActEntryOthersOff | kHActEntryWanderersOff;
    spec.entries.push_back(e);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));

    struct Case {
        bool talkAtFinish;
        bool backAtFinish;  // switched on by the finish itself
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.talkAtFinish);
        other->SetHidden(1);  // 1: shown
        wanderers->m_spawning = 1;
        manager->m_entryIndex = 0;
        Enter(eHActLoad);
        ASSERT_NE(manager->m_playData, nullptr);
        Enter(eHActSetup);
        EXPECT_TRUE(Hidden(other));
        EXPECT_EQ(wanderers->m_spawning, 0);

        // Any player object marks the talk as running; only its presence is asked.
        talk->talkPlayer = c.talkAtFinish ? reinterpret_cast<CMsgPlay*>(other) : nullptr;
        Enter(eHActFinish);
        EXPECT_EQ(Hidden(other), !c.backAtFinish);
        EXPECT_EQ(wanderers->m_spawning, c.backAtFinish ? 1 : 0);
        manager->Update();  // the finish asks for the idle state
        Enter(eHActIdle);
        ASSERT_EQ(manager->m_state, eHActIdle);
        for (int frame = 0; frame < 3; ++frame) manager->Update();
        EXPECT_EQ(Hidden(other), !c.backAtFinish) << "nothing comes back while the conversation lasts";

        talk->talkPlayer = nullptr;
        manager->Update();
        EXPECT_FALSE(Hidden(other)) << "the conversation is over";
        EXPECT_EQ(wanderers->m_spawning, 1);
        manager->m_state = eHActNotStarted;
    }
}

}  // namespace bystanders_after_talk_test
}  // namespace
