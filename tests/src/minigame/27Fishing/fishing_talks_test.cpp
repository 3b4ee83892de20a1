// The game's talks on a stage whose talks are loaded: a talk is asked for only once the talk system can open
// it, so the game never waits on a talk that was asked for and dropped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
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
    // How many entries the angler's talk has.
    virtual int32_t AnglerTalks() const { return kAnglerTalks; }
    // The people at the spot besides the angler, as the stage's placement has them.
    virtual std::vector<zelk_test::PlacementRecordSpec> Others() const { return {}; }

    void SetUp() override {
        ConversationAction::SetUp();
        if (HasFatalFailure()) return;
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
        zelk_test::PlacementRecordSpec angler;
        angler.id = kAngler;
        angler.hasImage = true;
        angler.image = Talks(AnglerTalks());
        std::vector<zelk_test::PlacementRecordSpec> records{angler};
        for (const auto& other : Others()) {
            records.push_back(other);
            AddPerson(other.id);
        }
        WritePlacement(records);
        AddPerson(kAngler);
        BringUp();
        if (HasFatalFailure()) return;
        WriteScript(kAngler, zelk_test::write_msg_image(Talks(AnglerTalks())));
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

constexpr uint32_t kBaitSeller = 0x017C0000;  // the speaker of the bait talk
constexpr uint32_t kStranger = 0x017C0030;    // at the spot, but no record of the stage's talks is his

// A spot whose people lack some of the game's talks: the angler has only his first three entries (no menu, no
// result talks, no question whether to go on) and the bait seller has no talks at all. A talk that can never
// come is passed over with a log line, and the game goes on as the talk's end (or the lack of a choice) leads.
class FishingTalksMissing : public FishingTalks {
protected:
    int32_t AnglerTalks() const override { return 3; }
    std::vector<zelk_test::PlacementRecordSpec> Others() const override {
        zelk_test::PlacementRecordSpec seller;
        seller.id = kBaitSeller;
        seller.hasImage = false;
        return {seller};
    }
    void SetUp() override {
        FishingTalks::SetUp();
        if (HasFatalFailure()) return;
        conversation->talkDb->Move(entry, kPresentList);  // the angler is among the stage's present people
        AddPerson(kStranger);
    }
};

TEST_F(FishingTalksMissing, ATalkThatCanNeverComeIsPassedOverAndTheGameGoesOn) {
    using Step = void (*)(CFishingManager&);
    const struct {
        const char* what;
        int32_t phase;
        Step step;
        int32_t resultCode;
        uint32_t speaker;    // the fishing talk's speaker, 0 for the angler
        const char* logged;  // the log line's words, null when the talk exists
        int32_t endPhase;
        Step endStep;
    } cases[] = {
        // The greeting exists: it opens as before.
        {"the greeting", 7, nullptr, 4, 0, nullptr, 8, nullptr},
        // A speaker the stage's talks do not know has no greeting either: the game greets without it.
        {"a stranger's greeting", 7, nullptr, 4, kStranger, "has no talk 2", 8, nullptr},
        // No menu, so no choice ever comes: the player is shown out.
        {"the menu", 10, nullptr, 4, 0, "has no talk 3", 28, &CFishingManager::StepQuit},
        // No bait talk: no bait is chosen, and without a bait the game ends.
        {"the bait talk", 12, nullptr, 4, 0, "has no talk 0", 28, &CFishingManager::StepQuit},
        // No result talk: the cast goes on to the question whether to go on, which is missing too.
        {"a result talk", 27, &CFishingManager::StepResultTalk, 6, 0, "has no talk 6", 28, &CFishingManager::StepQuit},
        // No question whether to go on: the game ends as if the player had quit.
        {"the question to go on", 28, &CFishingManager::StepAskContinue, 4, 0, "has no talk 8", 28, &CFishingManager::StepQuit},
    };
    vqd::debug_set_enabled(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
        ASSERT_NE(game, nullptr);
        CFishingManager& m = *game->GetManager();
        m.SetPhase(c.phase);
        m.step = c.step;
        m.resultCode = c.resultCode;
        if (c.speaker != 0) m.fishingTalkId = int32_t(c.speaker);
        testing::internal::CaptureStderr();
        for (int32_t i = 0; i < 4 && !(m.phase == c.endPhase && m.step == c.endStep); ++i) game->Update();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.phase, c.endPhase);
        EXPECT_EQ(m.step, c.endStep);
        if (c.logged != nullptr) {
            EXPECT_EQ(conversation->talkPlayer, nullptr) << "no talk opened";
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            ASSERT_NE(conversation->talkPlayer, nullptr);
            EXPECT_EQ(conversation->talkPlayer->talkIndex, 2);
            conversation->EndTalk();
        }
        game->DestroyNow();
    }
}

// The passing over is only for a talk that does not exist: one that exists but cannot open yet still waits.
TEST_F(FishingTalksMissing, AnExistingTalkThatCannotOpenYetStillWaits) {
    auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
    ASSERT_NE(game, nullptr);
    CFishingManager& m = *game->GetManager();
    m.SetPhase(5);  // the rules, entry 1, which the angler has
    conversation->talkCooldown = 1.0f;
    for (int32_t i = 0; i < 3; ++i) game->Update();
    EXPECT_EQ(m.phase, 5);
    conversation->talkCooldown = 0.0f;
    game->Update();
    EXPECT_EQ(m.phase, 6);
    ASSERT_NE(conversation->talkPlayer, nullptr);
    EXPECT_EQ(conversation->talkPlayer->talkIndex, 1);
    conversation->EndTalk();
    game->DestroyNow();
}

}  // namespace
