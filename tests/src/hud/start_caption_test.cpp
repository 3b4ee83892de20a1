/*
 * Opens start captions by mission, record id, event and plain name, then steps frames and checks
 * the resulting state, text, texture path and playing flag. The fixture loads two records, battle
 * 0 and event 4, for the tests to look up. Opening a caption leaves it in kLoading; a frame then
 * builds the layout and moves it to kShowing. IsStartCaptionPlaying is narrower than the show
 * state, as it stays 0 for a shown event caption. The last test takes the chapter card from
 * loading to its end.
 */
#include "src/hud/start_caption.h"

#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "tests/src/hud/hud_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/caption_record_writer.h"

namespace {

class HudCaption : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        caption = Create<CActionStartCaption>(kStartCaptionActionId);
        ASSERT_NE(caption, nullptr);
        const std::string file = zelk_test::write_caption_records(
            {{0, 0, "battle", "Fight", "cap_battle"}, {4, 1, "event", "Meeting", ""}});
        ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    }
    CActionStartCaption* caption = nullptr;
};

TEST_F(HudCaption, TheBattleCaptionShowsFromItsFirstFrameAndHidesAtItsLast) {
    caption->Start(0);
    EXPECT_EQ(caption->GetShowState(), CActionStartCaption::kLoading);
    EXPECT_EQ(IsStartCaptionPlaying(), 0);  // not shown while its layout loads
    EXPECT_EQ(caption->GetTexturePath(), "data/2d/cse/caption/cap_battle.dds");
    Frame(caption);
    ASSERT_EQ(caption->GetShowState(), CActionStartCaption::kShowing);
    EXPECT_EQ(IsStartCaptionPlaying(), 1);
    EXPECT_FALSE(Drawn(caption).empty());  // its text
    // The caption's animation is 10 frames long: it stays until its end, then hides.
    int shown = 0;
    // The cap of 100 turns a caption that never hides into a failed EXPECT_LE instead of an
    // endless loop. The frame that brought it to kShowing ran before this count.
    while (caption->GetShowState() == CActionStartCaption::kShowing && shown < 100) {
        Frame(caption);
        ++shown;
    }
    EXPECT_GE(shown, 10);
    EXPECT_LE(shown, 12);
    EXPECT_TRUE(caption->IsFinished());
    EXPECT_EQ(IsStartCaptionPlaying(), 0);
    EXPECT_TRUE(Drawn(caption).empty());
}

TEST_F(HudCaption, AnIdleCaptionIsReadyAndAnOpenedOneOnlyOnceItsLayoutIsBuilt) {
    EXPECT_TRUE(caption->IsReady()) << "nothing opened, nothing to wait for";
    caption->Start(0);
    EXPECT_FALSE(caption->IsReady()) << "its layout is still loading";
    Frame(caption);
    EXPECT_TRUE(caption->IsReady());
}

// A battle holds the fighter manager's HUD lock from its start until the hand-over, which is when its start
// caption opens the fight: only a decided fight keeps the caption away.
TEST_F(HudCaption, ABattleMissionShowsItsStartCaptionUnderTheHudLockButNotOnceTheFightIsDecided) {
    struct Case {
        uint32_t attributes;
        int32_t locked;
        int32_t decided;
        bool starts;
    };
    // Bit 30 of the attributes makes the decided word matter: with it set, decided 1 blocks the
    // caption whether the lock is 1 or 0, while the last row, without the bit, starts although
    // both are 1.
    const Case cases[] = {{1u << 30, 1, 0, true}, {1u << 30, 0, 1, false}, {1u << 30, 1, 1, false}, {0, 1, 1, true}};
    zelk_test::TestFighterSlots fighters;
    ASSERT_NE(fighters.Manager(), nullptr);
    for (const Case& c : cases) {
        // The first row leaves the caption open; without a reset the second row, which expects
        // kIdle, could see that leftover state.
        caption->Reset();
        MissionAttributeStandIn = c.attributes;
        SetFighterManagerLocked(c.locked);
        MissionGlobals().battleWordA = c.decided;
        caption->Start(0);
        EXPECT_EQ(caption->GetShowState() != CActionStartCaption::kIdle, c.starts)
            << c.attributes << " " << c.locked << " " << c.decided;
    }
    SetFighterManagerLocked(0);
    MissionGlobals().battleWordA = 0;
    MissionAttributeStandIn = 0xFFFFFFFFu;
}

TEST_F(HudCaption, CaptionsByIdByNameAndForEventsAndTheReset) {
    EXPECT_FALSE(caption->ShowById(99, 0));  // no such record: nothing starts
    EXPECT_EQ(caption->GetShowState(), CActionStartCaption::kIdle);
    ASSERT_TRUE(caption->ShowForEvent(4, 5));
    EXPECT_TRUE(caption->IsEventCaption());
    EXPECT_EQ(caption->GetText(), "Meeting");
    EXPECT_EQ(caption->GetMode(), 5);
    Frame(caption);
    EXPECT_EQ(IsStartCaptionPlaying(), 0);  // shown, but not the battle caption
    // Opens over the event caption with no reset in between, so this call itself has to replace
    // the text and clear the event mark.
    caption->ShowByName("Harbour", "street01", 1);
    EXPECT_EQ(caption->GetText(), "Harbour");
    EXPECT_EQ(caption->GetTexturePath(), "data/2d/cse/caption/street01.dds");
    EXPECT_FALSE(caption->IsEventCaption());
    caption->Reset();
    EXPECT_EQ(caption->GetShowState(), CActionStartCaption::kIdle);
    EXPECT_TRUE(caption->GetText().empty());
    // Reset closes the caption but keeps the loaded records, so this lookup still finds its text.
    EXPECT_STREQ(FindCaptionText(0, "battle"), "Fight");
    EXPECT_EQ(FindCaptionText(0, "missing"), nullptr);
}

TEST_F(HudCaption, AnOverlongTextureNameLoadsNoTextureAndTheCaptionStillShows) {
    const std::string name(300, 'a');
    caption->ShowByName("Long", name.c_str(), 0);
    // The 300 letters give an empty path, not a cut-off one that could name another file.
    EXPECT_TRUE(caption->GetTexturePath().empty());
    Frame(caption);
    EXPECT_EQ(caption->GetShowState(), CActionStartCaption::kShowing);
}

TEST_F(HudCaption, TheChapterCardLoadsStartsAndReportsItsEnd) {
    auto* chapter = Create<CActionChapter>(kChapterActionId);
    ASSERT_NE(chapter, nullptr);
    chapter->StartLoading(3);
    EXPECT_FALSE(chapter->IsEnded());
    EXPECT_TRUE(chapter->WasAsked());
    Frame(chapter);
    ASSERT_TRUE(chapter->IsLoaded());
    chapter->Start();
    EXPECT_FALSE(chapter->IsEnded());
    // After Start no frame is run through the chapter itself; 12 frames of the CSE projects bring
    // its end.
    zelk_test::CseProjects::Frames(12);
    EXPECT_TRUE(chapter->IsEnded());
}

}  // namespace
