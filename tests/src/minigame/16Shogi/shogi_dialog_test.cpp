// The match's dialog: question input and its 16-frame guard, the take-back, promotion and mate questions,
// the banners and what follows them, drawing under the pause screen, and the rule pages.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_turn_page.h"
#include "src/cse/font.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/save_data/achievements.h"
#include "tests/src/minigame/16Shogi/shogi_bound_texts.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

using namespace mng_shogi;

namespace {

constexpr const char* kAskTakeBackText = "\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\x9f\xe3\x82\x92\xe4\xbd\xbf\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f";
constexpr const char* kOutOfMovesText = "\xe6\x89\x8b\xe6\x95\xb0\xe5\x86\x85\xe3\x81\xab\xe7\xb5\x82\xe3\x82\x8f\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x81\xa7\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\x9f\xe3\x82\x92\xe4\xbd\xbf\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f";
constexpr const char* kMateText = "\xe8\xa9\xb0\xe3\x81\xbf\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x80\xe5\xbe\x85\xe3\x81\xa3\xe3\x81\x9f\xe3\x82\x92\xe4\xbd\xbf\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f";

// Puts a running match behind the dialog, with a font of the test's own. The tests open a question
// through the match, step whole frames, and read the dialog's state, the printed texts and the
// cues played. The manager is allocated here and deleted by the base teardown.
class ShogiDialog : public shogi_test::ShogiFlow {
protected:
    void SetUp() override {
        shogi_test::ShogiFlow::SetUp();
        saved = g_pFont;
        g_pFont = &font;
        MountFiles({});
        shogi = new CActionShogiManager;
        match = shogi->match;
        match->StartMatch("", kFirstMoverPlayer, shogi->listener);
        // Frame steps the manager, so the match has to be its current part, in place of the toss,
        // for the dialog to run.
        shogi->current = match;
        dialog = &match->dialog;
        ShogiCues().Clear();
    }
    void TearDown() override {
        g_pFont = saved;
        shogi_test::ShogiFlow::TearDown();
    }
    void Decide() { Frame(1u << ConfirmButtonIndex); }
    void Cancel() { Frame(1u << CancelButtonIndex); }
    // Gives the match a move in its history and a stock of take-backs before asking. The assertion
    // ends this helper alone, so a failed opening is reported but the calling test goes on.
    void AskTakeBack() {
        match->history[1].to = uint8_t(SquareOf(7, 6));
        match->takeBacks = 3;
        match->AskTakeBack();
        ASSERT_EQ(dialog->state, CActionShogiDialog::kTakeBackQuestion);
    }
    bool InTurn() const { return match->updatePhase == &CActionShogiTaikyoku::UpdateTurnPhase; }
    // A cue number has its sheet in the upper 16 bits and its index in the lower: sheet 0x94 with
    // cue 6 is 0x940006. The protagonist decides which two sheets are a and b.
    uint32_t Sheet(bool b, uint32_t cue) const {
        uint32_t sa = 0, sb = 0;
        ShogiProtagonistSheets(match->protagonist, &sa, &sb);
        return ((b ? sb : sa) << 16) + cue;
    }
    CFont font;
    CFont* saved = nullptr;
    CActionShogiTaikyoku* match = nullptr;
    CActionShogiDialog* dialog = nullptr;
};

}  // namespace

// A press on any of the first 15 frames of a question is ignored; the one on the 16th answers it.
TEST_F(ShogiDialog, ADecideInTheFirstFifteenFramesIsIgnored) {
    for (int32_t pressAt : {1, 8, 15, 16}) {
        match->AskPromotion();
        // The press follows pressAt - 1 empty frames, so 16 means 15 idle frames and then an
        // answer.
        for (int32_t f = 1; f < pressAt; ++f) Frame();
        Decide();
        EXPECT_EQ(dialog->state == CActionShogiDialog::kIdle, pressAt >= 16) << pressAt;
        if (dialog->state != CActionShogiDialog::kIdle) {
            // Pressing on every frame does not restart the guard: after an ignored press on frame
            // 1, the fifteenth repeat falls on frame 16 and answers. This also closes the question
            // before the next case opens one.
            for (int i = 0; i < 20 && dialog->state != CActionShogiDialog::kIdle; ++i) Decide();
            EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle) << "a later press still answers";
        }
    }
}

TEST_F(ShogiDialog, TheTakeBackQuestionOpensOnNoAndOneDecideResumesTheTurn) {
    AskTakeBack();
    EXPECT_EQ(dialog->cursor, 1);
    for (int i = 0; i < 15; ++i) Frame();
    Decide();
    EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
    EXPECT_TRUE(InTurn());
    EXPECT_EQ(ShogiCues().Last(), 0x10000u);

    // Up moves to yes with the cursor cue; yes opens the take-back banner with its two cues.
    AskTakeBack();
    // The cursor moves on the very first frame; the guard holds back answers, not the choice.
    Frame(kPadMenuUp);
    EXPECT_EQ(dialog->cursor, 0);
    EXPECT_EQ(dialog->windowCursor, 1);
    EXPECT_EQ(ShogiCues().Last(), 0x10002u);
    Frame(kPadMenuUp);  // a fresh press wraps from the first item to the second
    EXPECT_EQ(dialog->cursor, 1);
    Frame(kPadMenuDown);
    EXPECT_EQ(dialog->cursor, 0);
    for (int i = 0; i < 15; ++i) Frame();
    // Drops the cursor cues, so the counts below belong to the answer alone.
    ShogiCues().Clear();
    Decide();
    EXPECT_EQ(dialog->state, CActionShogiDialog::kTakeBackBanner);
    EXPECT_EQ(ShogiCues().Count(0x940006), 1);
    EXPECT_EQ(ShogiCues().Count(Sheet(true, 0)), 1);

    // Cancel answers no as well.
    AskTakeBack();
    for (int i = 0; i < 15; ++i) Frame();
    Cancel();
    EXPECT_TRUE(InTurn());
    EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
}

TEST_F(ShogiDialog, ThePromotionQuestionHasNoCancel) {
    struct Case { bool down; int32_t promote; int32_t veil; };
    for (const Case c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        match->veil = 0;
        match->AskPromotion();
        EXPECT_EQ(dialog->cursor, 0) << "opened on promote";
        // Thirty frames run well past the guard, so it is not the guard that turns the cancel
        // away, and the decide below is accepted at once.
        for (int i = 0; i < 30; ++i) Cancel();
        EXPECT_EQ(dialog->state, CActionShogiDialog::kPromotionQuestion) << "cancel is not an answer";
        if (c.down) Frame(kPadMenuDown);
        const uint64_t trophies = g_UnlockedTrophies;
        // The bit is cleared first, so that finding it set proves this answer set it. The whole
        // word is global and is put back at the end of the case.
        g_UnlockedTrophies &= ~(uint64_t{1} << 34);
        Decide();
        EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
        EXPECT_EQ(match->controller.move.promote, c.promote);
        EXPECT_EQ(match->veil, c.veil);
        EXPECT_EQ((g_UnlockedTrophies >> 34) & 1u, uint64_t(c.promote)) << "promoting unlocks its achievement";
        EXPECT_EQ(dialog->windowCursor, 1);
        EXPECT_TRUE(InTurn()) << "either answer hands the move back to the player";
        EXPECT_EQ(match->drawPhase, &CActionShogiTaikyoku::DrawTurnPhase);
        g_UnlockedTrophies = trophies;
    }
}

// The mate offer names the used-up moves only in a move-limited game with none left.
TEST_F(ShogiDialog, TheMateOfferTextFollowsTheMovesLeft) {
    struct Case { int32_t limited, left; const char* text; };
    // The flag and the count work together: a limited game with 0 left gets the out-of-moves text,
    // while a count of 0 without the limit still gets the plain mate text.
    const Case cases[] = {{0, -1, kMateText}, {1, 2, kMateText}, {1, 0, kOutOfMovesText}, {0, 0, kMateText}};
    for (const Case& c : cases) {
        match->movesLimited = c.limited;
        match->movesLeft = c.left;
        match->OfferTakeBack();
        Frame();
        // The last text of the frame is the question, so this relies on its being printed after
        // the two choices.
        EXPECT_STREQ(font.m_lastText, c.text) << c.limited << " " << c.left;
    }
    AskTakeBack();
    Frame();
    EXPECT_STREQ(font.m_lastText, kAskTakeBackText);
}

// Every question and its two choices come from the bound string table's promotion and take-back tables.
TEST_F(ShogiDialog, TheQuestionsPrintTheBoundStringTablesTexts) {
    // Table 298 holds the promotion choices. Table 299 holds the take-back question in row 0, "no"
    // and "yes" in rows 1 and 2, and the two mate offers in rows 3 and 4. The built-in texts
    // return when this object goes out of scope.
    const shogi_test::BoundShogiTexts bound({{298, 0, "Promote"}, {298, 1, "Keep"}, {299, 0, "Take back?"},
                                             {299, 1, "No"}, {299, 2, "Yes"}, {299, 3, "Mate. Take back?"},
                                             {299, 4, "No moves left. Back?"}});
    ASSERT_TRUE(bound.Bound());
    struct Case { int32_t ask; int32_t left; std::vector<const char*> texts; };
    // Having no moves left changes the mate offer alone: the second case also has 0 left and still
    // asks the ordinary question.
    const Case cases[] = {{0, 0, {"Promote", "Keep"}},
                          {1, 0, {"Yes", "No", "Take back?"}},
                          {2, 2, {"Yes", "No", "Mate. Take back?"}},
                          {2, 0, {"Yes", "No", "No moves left. Back?"}}};
    for (const Case& c : cases) {
        match->movesLimited = 1;
        match->movesLeft = c.left;
        if (c.ask == 0) match->AskPromotion();
        if (c.ask == 1) AskTakeBack();
        if (c.ask == 2) match->OfferTakeBack();
        // Marked after the opening and just before the frame, so the comparison sees what this
        // frame printed and nothing from earlier cases.
        const int32_t before = font.m_prints;
        Frame();
        const std::vector<std::string> printed = shogi_test::PrintedSince(font, before);
        for (const char* t : c.texts) EXPECT_TRUE(shogi_test::Printed(printed, t)) << c.ask << ": " << t;
        dialog->Install(CActionShogiDialog::kIdle, 0, 1);
    }
}

TEST_F(ShogiDialog, TheMateOfferHasNoCancelAndNoResigns) {
    match->OfferTakeBack();
    for (int i = 0; i < 30; ++i) Cancel();
    EXPECT_EQ(dialog->state, CActionShogiDialog::kMateOffer);
    // The offer opens on "yes". Down moves to "no", which resigns here, whereas "no" on the
    // take-back question resumes the turn.
    Frame(kPadMenuDown);
    ShogiCues().Clear();
    Decide();
    EXPECT_EQ(ShogiCues().Count(0x10000), 1);
    EXPECT_EQ(dialog->state, CActionShogiDialog::kResignBanner) << "the match resigns for the player";
}

// While the minigame pause menu is open the dialog draws nothing, but its frames go on counting.
TEST_F(ShogiDialog, ThePauseScreenHidesTheDialogButNotItsUpdates) {
    match->OfferTakeBack();
    Frame();
    ASSERT_STREQ(font.m_lastText, kMateText);
    ASSERT_NE(CreateAction(kPauseRootMinigameId, nullptr), nullptr);
    const int32_t counter = dialog->frameCounter;
    for (int i = 0; i < 5; ++i) {
        // Wiped before each frame; otherwise the text printed before the pause would still be in
        // the buffer and look freshly drawn.
        std::memset(font.m_lastText, 0, sizeof(font.m_lastText));
        Frame();
        EXPECT_STRNE(font.m_lastText, kMateText);
    }
    EXPECT_EQ(dialog->frameCounter, counter + 5);
}

// A banner runs 41 frames and then hands over; the take-back banner of a move-limited game gives moves back.
TEST_F(ShogiDialog, TheTakeBackBannerGivesMovesBackInAMoveLimitedGame) {
    struct Case { int32_t limited, before, after; };
    // A limited game gains two moves, or one if none were left: 0 becomes 1, 1 becomes 3 and 4
    // becomes 6. Without the limit the count stays as it was.
    const Case cases[] = {{1, 0, 1}, {1, 1, 3}, {1, 4, 6}, {0, 0, 0}};
    match->history[0].to = uint8_t(SquareOf(7, 6));
    match->history[0].from = uint8_t(SquareOf(7, 7));
    for (const Case& c : cases) {
        match->movesLimited = c.limited;
        match->movesLeft = c.before;
        match->OfferTakeBack();
        for (int i = 0; i < 15; ++i) Frame();
        Decide();
        ASSERT_EQ(dialog->state, CActionShogiDialog::kTakeBackBanner);
        // The frame of the decide does not count: the banner is still up after 40 more frames and
        // hands over on the 41st.
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_EQ(dialog->state, CActionShogiDialog::kTakeBackBanner) << "40 frames in";
        Frame();
        EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
        EXPECT_EQ(match->updatePhase, &CActionShogiTaikyoku::TakeBackSlidePhase);
        EXPECT_EQ(match->movesLeft, c.after) << c.limited << " " << c.before;
        // Ends the slide that the banner started, so the next case opens its offer from the
        // player's turn.
        match->ResumeTurn();
    }
}

TEST_F(ShogiDialog, TheEndBannersPlayTheirClosingCueByTheEndReason) {
    struct Case { CActionShogiDialog::State banner; int32_t reason; bool sheet; bool sheetB; uint32_t cue; };
    // Reason 3 plays a fixed cue. The others take theirs from one of the protagonist's sheets:
    // reason 4 plays cue 6 of sheet a, and reason 1 cue 3 of sheet b.
    const Case cases[] = {
        {CActionShogiDialog::kCheckmateBanner, 3, false, false, 0x940019},
        {CActionShogiDialog::kCheckmateBanner, 4, true, false, 6},
        {CActionShogiDialog::kResignBanner, 5, true, false, 2},
        {CActionShogiDialog::kResignBanner, 1, true, true, 3},
    };
    for (const Case& c : cases) {
        match->endReason = c.reason;
        dialog->Install(c.banner, 0, 1);
        ShogiCues().Clear();
        // Steps the dialog directly instead of through Frame, for exactly as many updates as a
        // banner lasts.
        for (int i = 0; i < kDialogBannerFrames; ++i) dialog->Update();
        EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
        EXPECT_EQ(ShogiCues().Count(c.sheet ? Sheet(c.sheetB, c.cue) : c.cue), 1) << c.reason;
    }
}

TEST_F(ShogiDialog, TheRulePagesOpenTheViewerAndCloseItOnlyOnceLoadedAndAfterTenFrames) {
    match->OpenRules();
    Frame();
    auto* pages = dynamic_cast<CActionTurnPage*>(GetActionById(97));
    ASSERT_NE(pages, nullptr);
    char name[64];
    ASSERT_TRUE(pages->FormatPageName(4, name, sizeof(name)));
    EXPECT_STREQ(name, "data/2d/picture/rule_shougi4.dds");
    for (int i = 0; i < 8; ++i) Decide();
    EXPECT_EQ(dialog->state, CActionShogiDialog::kRulePages) << "too early to close";
    // Being loaded and having run long enough are separate conditions. The load must end by count
    // 9 here, because the next two presses are meant to fall on 10, which is refused, and 11,
    // which closes.
    ASSERT_TRUE(RunUntil([&] { return pages->IsLoaded(); }, 200));
    while (dialog->frameCounter < 9) Frame();
    Decide();  // the tenth frame is still too early
    EXPECT_EQ(dialog->state, CActionShogiDialog::kRulePages);
    Decide();
    EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
    EXPECT_EQ(GetActionById(97), nullptr);
    EXPECT_TRUE(InTurn());
}

// The viewer turns pages only on the buttons the dialog maps for it, so a left click is the player's decide:
// it closes the loaded pages after the ten-frame guard, as the decide button does.
TEST_F(ShogiDialog, ALeftClickClosesTheLoadedRulePages) {
    shogi_test::ScopedMouse mouse;
    match->OpenRules();
    Frame();
    auto* pages = dynamic_cast<CActionTurnPage*>(GetActionById(97));
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pages->IsLoaded(); }, 200));
    while (dialog->frameCounter < 9) {
        // Clicking on each waiting frame shows that early clicks are dropped and not saved up for
        // the end of the guard.
        mouse.Click(true);
        Frame();
    }
    mouse.Click(true);
    Frame();  // the tenth frame is still too early
    EXPECT_EQ(dialog->state, CActionShogiDialog::kRulePages);
    EXPECT_EQ(GetActionById(97), pages);
    mouse.Click(true);
    Frame();
    mouse.Click(false);
    EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
    EXPECT_EQ(GetActionById(97), nullptr);
    EXPECT_TRUE(InTurn());
}

// Each way into the dialog installs that state's own steps, and answering leaves both steps idle.
TEST_F(ShogiDialog, EachOpeningRunsItsOwnStepsUntilTheAnswer) {
    using Step = CActionShogiDialog::Step;
    struct Case { void (CActionShogiTaikyoku::*open)(); Step update, draw; };
    const Case kCases[] = {
        {&CActionShogiTaikyoku::AskPromotion, &CActionShogiDialog::StepPromotionQuestion,
         &CActionShogiDialog::DrawPromotionQuestion},
        {&CActionShogiTaikyoku::OfferTakeBack, &CActionShogiDialog::StepMateOffer, &CActionShogiDialog::DrawMateOffer},
        {&CActionShogiTaikyoku::AskTakeBack, &CActionShogiDialog::StepTakeBackQuestion,
         &CActionShogiDialog::DrawTakeBackQuestion},
        {&CActionShogiTaikyoku::OpenRules, &CActionShogiDialog::StepRulesOpen, &CActionShogiDialog::StepIdle},
    };
    EXPECT_EQ(dialog->updateStep, &CActionShogiDialog::StepIdle) << "idle from the start";
    EXPECT_EQ(dialog->drawStep, &CActionShogiDialog::StepIdle);
    // The table calls AskTakeBack on the match itself, not through the fixture's helper, so the
    // move and the stock it needs are set here.
    match->history[1].to = uint8_t(SquareOf(7, 6));
    match->takeBacks = 3;
    for (const Case& c : kCases) {
        (match->*c.open)();
        EXPECT_EQ(dialog->updateStep, c.update);
        EXPECT_EQ(dialog->drawStep, c.draw);
        if (c.update == &CActionShogiDialog::StepRulesOpen) {
            Frame();
            EXPECT_EQ(dialog->updateStep, &CActionShogiDialog::StepRulePages) << "opened once, then the pages";
            ASSERT_NE(GetActionById(97), nullptr);
            ASSERT_TRUE(RunUntil([&] { return static_cast<CActionTurnPage*>(GetActionById(97))->IsLoaded(); }, 200));
            // Runs past the ten-frame guard, so that the single decide below closes the pages.
            for (int i = 0; i < 12; ++i) Frame();
        } else {
            for (int i = 0; i < 16; ++i) Frame();  // the take-back question answers the "no" it opens on
        }
        Decide();
        if (c.update == &CActionShogiDialog::StepMateOffer) {
            // "Yes" on the offer shows the take-back banner first.
            EXPECT_EQ(dialog->updateStep, &CActionShogiDialog::StepBanner);
            EXPECT_EQ(dialog->drawStep, &CActionShogiDialog::DrawBanner);
            // The steps go idle only when the banner has played out. By then it has started the
            // take-back slide, which ResumeTurn cuts short for the next case.
            for (int i = 0; i < kDialogBannerFrames; ++i) Frame();
            match->ResumeTurn();
        }
        EXPECT_EQ(dialog->updateStep, &CActionShogiDialog::StepIdle);
        EXPECT_EQ(dialog->drawStep, &CActionShogiDialog::StepIdle);
    }
}

// A left click anywhere answers a question once its guard is over, as the decide button does; on the
// take-back question it answers the "no" the question opens on.
TEST_F(ShogiDialog, ALeftClickOffTheRowsDecidesAfterTheGuard) {
    shogi_test::ScopedMouse mouse;
    // A point off the rows, so the click answers with the item already chosen instead of picking
    // one under the cursor.
    mouse.mouse.m_cursorX = 40;
    mouse.mouse.m_cursorY = 40;
    AskTakeBack();
    for (int f = 1; f < kDialogDecideFrames; ++f) {
        mouse.Click(true);
        Frame();
    }
    EXPECT_EQ(dialog->state, CActionShogiDialog::kTakeBackQuestion) << "inside the guard";
    mouse.Click(true);
    Frame();
    mouse.Click(false);
    EXPECT_EQ(dialog->state, CActionShogiDialog::kIdle);
    EXPECT_EQ(dialog->cursor, 1) << "the click moved nothing";
    EXPECT_TRUE(InTurn());
}
