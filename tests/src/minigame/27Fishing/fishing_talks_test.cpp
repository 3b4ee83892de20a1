// The game's talks on a stage whose talks are loaded: a talk is asked for only once the talk system can open
// it, so the game never waits on a talk that was asked for and dropped.
#include <gtest/gtest.h>

#include <functional>

#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/mission/mt_random.h"
#include "src/msg/msg_play.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/src/msg/conversation_fixture.h"

namespace {

constexpr uint32_t kAngler = 0x017C0002;  // the speaker of the fishing talks
constexpr int32_t kAnglerTalks = 9;       // the fishing talk's entries: rules, greeting, menu, results, go on
constexpr uint32_t kPresentList = 2;      // the people on the stage, whose talks the game asks for

class FishingTalks : public msg_test::ConversationAction {
protected:
    void SetUp() override {
        ConversationAction::SetUp();
        if (HasFatalFailure()) return;
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
        zelk_test::PlacementRecordSpec angler;
        angler.id = kAngler;
        angler.hasImage = true;
        angler.image = Talks(kAnglerTalks);
        WritePlacement({angler});
        AddPerson(kAngler);
        BringUp();
        if (HasFatalFailure()) return;
        WriteScript(kAngler, zelk_test::write_msg_image(Talks(kAnglerTalks)));
        entry = FindTalkEntryById(conversation->talkDb, kAngler);
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        g_pMtRandom = savedRandom;
        ConversationAction::TearDown();
    }

    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    WandererTalkEntry* entry = nullptr;
};

// The greeting is asked for while the angler's talk cannot open (he is not on the stage's list of present
// people yet, or the talk system's cool-down runs): the game waits at the greeting, and greets once it can.
TEST_F(FishingTalks, TheGreetingWaitsUntilTheAnglersTalkCanOpenAndThenOpensIt) {
    const struct {
        const char* what;
        std::function<void()> hold, release;
    } cases[] = {
        {"not on the stage's list yet", [&] { conversation->talkDb->Move(entry, 5); }, [&] { conversation->talkDb->Move(entry, kPresentList); }},
        {"the talk cool-down", [&] {
             conversation->talkDb->Move(entry, kPresentList);
             conversation->talkCooldown = 1.0f;
         }, [&] { conversation->talkCooldown = 0.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
        ASSERT_NE(game, nullptr);
        CFishingManager& m = *game->GetManager();
        m.SetPhase(7);
        c.hold();
        for (int32_t i = 0; i < 3; ++i) game->Update();
        EXPECT_EQ(m.phase, 7) << "the greeting waits";
        EXPECT_EQ(conversation->talkPlayer, nullptr);
        c.release();
        game->Update();
        EXPECT_EQ(m.phase, 8);
        ASSERT_NE(conversation->talkPlayer, nullptr) << "the greeting opened";
        EXPECT_EQ(conversation->talkSpeaker, int32_t(kAngler));
        EXPECT_EQ(conversation->talkPlayer->talkIndex, 2) << "the greeting's entry";
        conversation->EndTalk();
        game->DestroyNow();
    }
}

}  // namespace
