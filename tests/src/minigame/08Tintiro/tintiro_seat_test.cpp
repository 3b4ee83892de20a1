/*
 * Checks a seat through a round: how an opponent picks its bet, how the player's stake is settled
 * into the saved points, how the camera frames the dice, and what the panel and the roll icon
 * show. Much of this depends on globals (save data, font, language index, text tables, random
 * state), so a test sets those it needs first, and scope objects or fixtures restore or clear the
 * pointers and the language afterwards. The framing and camera tests step the manager or the
 * camera one call per frame and then read the eye position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "src/minigame/08Tintiro/tintiro_dice_entity.h"
#include "src/minigame/08Tintiro/tintiro_entity.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

// Rows passed to Fill, named after the betting style that goes with each row's own name. Row 0
// serves as the plain style below.
constexpr int32_t kRowBold = 5, kRowCareful = 1, kRowTimid = 6, kRowSteady = 2;

// The opponents' names as a loaded string table gives them (row n: "Gambler n"), while it lives.
class OpponentNames {
public:
    // The old pointers are saved before the table is overwritten, because the destructor has
    // nothing else to restore them from.
    OpponentNames() {
        for (size_t i = 0; i < std::size(saved_); ++i) saved_[i] = CasinoOpponentNameTexts[i];
        for (int32_t r = 0; r < 10; ++r) {
            texts_[r] = "Gambler " + std::to_string(r);
            // Row r has its name at entry r + 3 of the table, so row 8 is entry 11. The table
            // points into texts_, so the strings must stay unchanged while this object lives.
            CasinoOpponentNameTexts[r + 3] = texts_[r].c_str();
        }
    }
    // The body runs before texts_ is destroyed, so the table never points at freed strings.
    ~OpponentNames() {
        for (size_t i = 0; i < std::size(saved_); ++i) CasinoOpponentNameTexts[i] = saved_[i];
    }
    const char* Of(int32_t row) const { return texts_[row].c_str(); }

private:
    const char* saved_[std::size(CasinoOpponentNameTexts)] = {};
    std::string texts_[10];
};

// The style follows the name the seat carries, not the row it was filled from: row 1 with 40
// points bets 20 under its own name but all 40 under row 8's. A share can fall below a style's
// least bet, which then applies: for careful, a tenth of 50 is 5, so the bet is 20.
TEST(TintiroOpponentBet, EachStyleGoesAllInWhenShortAndOtherwiseBetsItsShareAboveItsLeast) {
    const OpponentNames names;
    // nameRow: the row whose name the seat carries (-1 its own row's, -2 a name no row has).
    struct Case { const char* what; int32_t row; int32_t held; bool playerBanks; float lo; float hi; int32_t nameRow = -1; };
    const Case kCases[] = {
        {"row 1's seat named as row 8: bold", kRowCareful, 40, false, 40, 40, 8},
        {"row 1 by its own name: careful", kRowCareful, 40, false, 20, 20},
        {"row 5's seat with a name no row has: plain", kRowBold, 40, false, 2, 4, -2},
        {"careful, 333: the share keeps its fraction", kRowCareful, 333, false, 20, 33.3f},
        {"bold, 15", kRowBold, 15, false, 15, 15},
        {"careful, 15", kRowCareful, 15, false, 15, 15},
        {"timid, 15", kRowTimid, 15, false, 15, 15},
        {"steady, 15", kRowSteady, 15, false, 15, 15},
        {"careful, 0", kRowCareful, 0, false, 0, 0},
        {"careful, 50, player banks", kRowCareful, 50, true, 50, 50},
        {"careful, 51, player banks", kRowCareful, 51, true, 20, 20},
        {"careful, 50", kRowCareful, 50, false, 20, 20},
        {"bold, 100, player banks", kRowBold, 100, true, 100, 100},
        {"bold, 10000", kRowBold, 10000, false, 500, 1000},
        {"timid, 10000", kRowTimid, 10000, false, 500, 700},
        {"steady, 1000", kRowSteady, 1000, false, 50, 100},
        {"plain, 100", 0, 100, false, 5, 10},
        {"plain, 5", 0, 5, false, 5, 5},
    };
    for (const Case& c : kCases) {
        // The share is random, so one draw proves little; the range has to hold for 40 seeds.
        // Setting the state by hand makes a failure repeatable.
        for (uint32_t seed = 0; seed < 40; ++seed) {
            g_Random15State = seed * 131u;
            CTintiroEnemy o;
            o.Fill(c.row, c.held);
            if (c.nameRow >= 0) o.SetName(names.Of(c.nameRow));
            if (c.nameRow == -2) o.SetName("Stranger");
            o.ChooseBet(c.playerBanks);
            EXPECT_GE(o.bet, c.lo) << c.what;
            EXPECT_LE(o.bet, c.hi) << c.what;
            EXPECT_EQ(o.shownBet, o.bet) << c.what;
            // The cast drops the fraction, so a bet of 25.7 out of 333 leaves 308 points held.
            EXPECT_EQ(o.holdings, c.held - static_cast<int32_t>(o.bet)) << c.what;
        }
    }
    // A share of 333 points is rarely whole: its fraction stays on the table, the holdings give up its
    // whole points.
    bool fractionKept = false;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        g_Random15State = seed * 131u;
        CTintiroEnemy o;
        o.Fill(0, 333);
        o.ChooseBet(false);
        // One fractional bet among the seeds is enough. Without this check, code that rounded its
        // bets to whole points would still pass the holdings check below.
        fractionKept = fractionKept || o.bet != std::trunc(o.bet);
        EXPECT_EQ(o.holdings, 333 - static_cast<int32_t>(o.bet));
    }
    EXPECT_TRUE(fractionKept);
    // The generator is stepped only when a share is drawn.
    CTintiroEnemy allIn;
    allIn.Fill(kRowBold, 30);
    // Read after Fill, so that the comparison covers ChooseBet alone. With 30 points the bold
    // style goes all in and has no share to draw.
    const uint32_t before = g_Random15State;
    allIn.ChooseBet(false);
    EXPECT_EQ(g_Random15State, before);
}

// Gives each test a fresh save behind the global pointer. TearDown clears the global while the
// save still exists, so nothing can reach it once the fixture frees it.
class TintiroSettlement : public ::testing::Test {
protected:
    void SetUp() override {
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
    }
    void TearDown() override { g_pSaveData = nullptr; }
    std::unique_ptr<CSaveData> save;
};

// The bet left after the payout already contains the stake, so settling is one addition: 900 + 200
// = 1100 for a win, 900 - 400 = 500 for a loss beyond the stake. The sum stops at zero: 0 - 500
// gives 0. The points won take the whole returned bet, stake included, and a loss adds nothing to
// them.
TEST_F(TintiroSettlement, ThePlayersStakeComesBackWithItsChangeIntoThePointsHeld) {
    struct Case { const char* what; int32_t held; float shownAfterPayout; int32_t counterAfter; uint32_t wonAfter; };
    const Case kCases[] = {
        {"equal point: the stake comes back", 1000, 100, 1000, 100},
        {"a win doubles it", 1000, 200, 1100, 200},
        {"a loss keeps nothing", 1000, 0, 900, 0},
        {"a loss beyond the stake", 1000, -400, 500, 0},
        {"more lost than held", 100, -500, 0, 0},
    };
    for (const Case& c : kCases) {
        // The counter must be written before SetProtagonist, which takes the seat's holdings from
        // it.
        save->SetCounterFor(2, c.held, 4);
        // One save serves all the cases, so the tally is zeroed here; otherwise the 200 of the
        // winning case would still stand in the losing one.
        save->WriteS32(tintiro_records::kPointsWonAt, 0);
        CTintiroHodan hodan;
        hodan.SetProtagonist();
        ASSERT_EQ(hodan.holdings, c.held);
        // The stake window has taken a stake of 100 out of the points held.
        save->SetCounterFor(2, c.held - 100, 4);
        // The seat keeps its own copy of the points, so it has to drop by the same 100 as the
        // saved counter.
        hodan.holdings = c.held - 100;
        hodan.shownBet = hodan.bet = c.shownAfterPayout;
        hodan.ApplySettlement();
        EXPECT_EQ(save->GetCounter(2), c.counterAfter) << c.what;
        EXPECT_EQ(hodan.holdings, c.counterAfter) << c.what;
        EXPECT_EQ(TintiroPointsWon(), c.wonAfter) << c.what;
        // A settled seat keeps neither bet nor colour, so settling cannot carry the same money
        // into the next round.
        EXPECT_EQ(hodan.bet, 0.0f);
        EXPECT_EQ(hodan.colour, 0);
    }
}

// The four known rates give 200 times the rate, such as 2.5 * 200 = 500, but this is not a general
// formula: a rate of 3 gives 200, not 600.
TEST(TintiroStake, TheStakeWindowsLargestBetFollowsThePayoutRate) {
    struct Case { float rate; int32_t largest; };
    for (const Case c : {Case{1.0f, 200}, Case{2.5f, 500}, Case{4.0f, 800}, Case{5.0f, 1000}, Case{3.0f, 200}})
        EXPECT_EQ(CTintiroHodan::LargestBet(c.rate), c.largest) << c.rate;
}

// The manager framing a result as the flow asks for it each frame.
struct Framing {
    CTintiroEntity seats[4];
    CTintiroManager m;
    explicit Framing(int32_t code, int32_t throwerSeat = 1) {
        for (int32_t i = 0; i < 4; ++i) seats[i].seatId = i;
        m.player = &seats[0];
        for (int32_t i = 0; i < 3; ++i) m.opponents[i] = &seats[i + 1];
        // The thrower is made the banker here, so the roll being framed is the banker's code.
        m.banker = &seats[throwerSeat];
        m.banker->rollCode = code;
        for (int32_t d = 0; d < 3; ++d) {
            // The dice lie at x = 0, 1 and 2, so their mean is x = 1, which can be told apart from
            // a view centred on x = 0.
            m.dice.playback[0].position[d][0] = float(d);
            m.dice.playback[0].position[d][1] = 0.1f;
            m.dice.playback[0].position[d][2] = 0.5f * float(d);
        }
        m.UpdateDiceCamera(CTintiroManager::kCameraReset);
        // State 12 is the framing before the result stands; the tests move on to state 13
        // themselves.
        m.state = 12;
    }
};

TEST(TintiroResultFraming, FourFiveSixClosesUpOnTheFourThenTheFiveThenTheSix) {
    Framing f(kCodeFourFiveSix);
    // The faces are deliberately out of order: the four is on die 1, the five on die 2 and the six
    // on die 0. The expected order 1, 2, 0 therefore shows that the close-ups go by face and not
    // by die index.
    f.m.dice.targetFaces[0] = 6;
    f.m.dice.targetFaces[1] = 4;
    f.m.dice.targetFaces[2] = 5;
    std::vector<int32_t> order;
    int32_t frames = 0, cues = 0;
    // Taken after the constructor's reset, so that the count holds just the cues of the close-ups.
    const int32_t playsBefore = f.m.sound.plays;
    while (f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow) == 0 && frames < 1000) {
        // A die is added when it differs from the last one, which folds the 264 frames into three
        // entries. Going back to an earlier die would add a fourth.
        if (order.empty() || order.back() != f.m.closeUpDie) order.push_back(f.m.closeUpDie);
        // The camera looks straight down on the die in close-up.
        const float* p = f.m.dice.DiePosition(f.m.closeUpDie);
        EXPECT_NEAR(f.m.cameraEye[0], p[0] + 0.01f, 1e-6f);
        EXPECT_NEAR(f.m.cameraEye[1], p[1] + 1.0f, 1e-6f);
        ++frames;
    }
    cues = f.m.sound.plays - playsBefore;
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_NEAR(frames, 264, 1) << "4.4 s of close-ups";
    EXPECT_EQ(cues, 3) << "one cue for each close-up";
    // The result then stands with the camera circling the bowl from low over it.
    f.m.state = 13;
    EXPECT_EQ(f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow), 1);
    EXPECT_FLOAT_EQ(f.m.cameraEye[1], 1.5f);
    EXPECT_EQ(f.m.cameraUp[1], 1.0f);
}

// A point and one-two-three share one view although different seats threw them, while out of bowl
// has a view that depends on the thrower's seat.
TEST(TintiroResultFraming, OrdinaryResultsAreSeenFromAboveAndOutOfBowlKeepsItsViewThroughTheResult) {
    struct Case { const char* what; int32_t code; int32_t seat; float eye[3]; };
    const Case kCases[] = {
        {"a point", 13, 2, {0.0f, 2.5f, -0.4f}},
        {"one-two-three", kCodeOneTwoThree, 0, {0.0f, 2.5f, -0.4f}},
        {"out of bowl, the player", kCodeOutOfBowl, 0, {-0.25f, 2.0f, -1.1f}},
        {"out of bowl, opponent 2", kCodeOutOfBowl, 2, {-0.9f, 2.0f, -1.3f}},
    };
    for (const Case& c : kCases) {
        Framing f(c.code, c.seat);
        int32_t frames = 0;
        while (f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow) == 0 && frames < 2000) ++frames;
        // The loop also stops at 2000 frames, so this tells a finished framing from one that never
        // returns nonzero.
        EXPECT_LT(frames, 2000) << c.what << ": the framing completes";
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(f.m.cameraEye[i], c.eye[i], 0.02f) << c.what;
        if (c.code == kCodeOutOfBowl) {
            // The mean of the dice, not the bowl's middle.
            EXPECT_NEAR(f.m.cameraTarget[0], 1.0f, 0.02f) << c.what;
            // Other rolls change to the circling view in state 13. Thirty more updates would show
            // any drift away from the out-of-bowl view.
            f.m.state = 13;
            for (int32_t n = 0; n < 30; ++n) f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow);
            for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(f.m.cameraEye[i], c.eye[i], 0.02f) << c.what;
            EXPECT_NEAR(f.m.cameraTarget[0], 1.0f, 0.02f) << c.what;
        }
    }
}

}  // namespace

namespace {

// A point is the code less 10, so 14 puts a 4 on the middle die. The hidden side dice still hold a
// face, and it differs from the point: 2 beside a 1, otherwise 1. Codes 0 and 1 hide all three
// dice.
TEST(TintiroRollIcon, TheIconShowsThePointOnItsMiddleDieAndWholeRollsOnAllThree) {
    struct Case { int32_t code; int32_t faces[3]; bool shown[3]; };
    const Case kCases[] = {
        {0, {2, 3, 4}, {false, false, false}},  {1, {2, 3, 4}, {false, false, false}},
        {11, {2, 1, 2}, {false, true, false}},  {14, {1, 4, 1}, {false, true, false}},
        {16, {1, 6, 1}, {false, true, false}},  {21, {1, 1, 1}, {true, true, true}},
        {25, {5, 5, 5}, {true, true, true}},    {27, {3, 2, 1}, {true, true, true}},
        {28, {6, 5, 4}, {true, true, true}},
    };
    for (const Case& c : kCases) {
        CTintiroEntity seat;
        seat.SetRollCode(c.code);
        EXPECT_EQ(seat.rollCode, c.code);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(seat.iconFaces[i], c.faces[i]) << c.code << " die " << i;
            EXPECT_EQ(seat.iconShown[i], c.shown[i]) << c.code << " die " << i;
        }
    }
}

}  // namespace

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "tests/support/cse_projects.h"

namespace {

// The member initialiser runs before the constructor body, so saved holds the index from before
// the change. The destructor restores it even when an assertion leaves the test early.
struct LanguageScope {
    int saved = g_LanguageIndex;
    explicit LanguageScope(int index) { g_LanguageIndex = index; }
    ~LanguageScope() { g_LanguageIndex = saved; }
};

// Both numbers are padded to seven characters, and the comma counts as one of them: 12,345 gets
// one space fewer than 12345. The shown bet is cut, not rounded, so 100.7 prints as 100. A nonzero
// colour wraps the bet with its padding and leaves the holdings outside the tags.
TEST(TintiroPanelText, TheBetAndHoldingsAreGroupedInTheWesternLanguageAndPaddedNumbersElsewhere) {
    struct Case { int language; int32_t colour; const char* text; };
    const Case kCases[] = {
        {0, 0, "    100 /   12345"},
        {0, 15, "<Color:15>    100<Color:Default> /   12345"},
        {3, 0, "    100 /  12,345"},
        {3, 5, "<Color:5>    100<Color:Default> /  12,345"},
    };
    for (const Case& c : kCases) {
        LanguageScope language(c.language);
        CTintiroEntity seat;
        seat.holdings = 12345;
        seat.shownBet = 100.7f;
        seat.colour = c.colour;
        char text[128];
        seat.FormatBetText(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.language << " " << c.colour;
    }
}

// The panel's throw numbers and no-score words as a loaded string table gives them, while it lives.
class ThrowTexts {
public:
    // The %d in the second text is there on purpose: it must come out as written, which shows that
    // a loaded text is printed as it is and not used as a format.
    static constexpr const char* kTexts[5] = {"Throw 1", "Throw 2 %d", "Throw 3", "No score", "Out"};
    ThrowTexts() {
        // The loop runs over the size of the table and reads kTexts by the same index, so the
        // table must not have more than five entries.
        for (size_t i = 0; i < std::size(saved_); ++i) {
            saved_[i] = DiceThrowTexts[i];
            DiceThrowTexts[i] = kTexts[i];
        }
    }
    ~ThrowTexts() {
        for (size_t i = 0; i < std::size(saved_); ++i) DiceThrowTexts[i] = saved_[i];
    }

private:
    const char* saved_[std::size(DiceThrowTexts)] = {};
};

TEST(TintiroPanelText, ASeatPrintsItsNameBetThrowAndWhatANoScoreThrowWas) {
    zelk_test::CseProjects projects({{"pjs_mg_chinchiro", zelk_test::simple_csb(12)}});
    CCSEObjAll layout("pjs_mg_chinchiro", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
    CFont font;
    g_pFont = &font;
    // Declared after the font and so destroyed before it: the global is cleared while the font
    // still exists, also when an ASSERT returns early.
    struct Unset { ~Unset() { g_pFont = nullptr; } } unset;
    LanguageScope language(0);
    // loaded: the string table gives the panel's texts; else the built-in texts show.
    struct Case { const char* what; bool loaded; bool throwing; bool done; int32_t code; int32_t n; std::vector<std::string> texts; };
    const Case kCases[] = {
        {"waiting", false, false, false, 0, -1, {"Tetsu", "    200 /     800"}},
        {"second throw", false, true, false, 0, 2, {"Tetsu", "    200 /     800", "二投目"}},
        {"no score", false, false, true, 0, -1, {"Tetsu", "    200 /     800", "<Color:6>出目なし<Color:Default>"}},
        {"out of bowl", false, false, true, 1, -1, {"Tetsu", "    200 /     800", "<Color:6>ションベン<Color:Default>"}},
        {"a point", false, false, true, 14, -1, {"Tetsu", "    200 /     800"}},
        {"loaded first throw", true, true, false, 0, 1, {"Tetsu", "    200 /     800", "Throw 1"}},
        {"loaded second throw", true, true, false, 0, 2, {"Tetsu", "    200 /     800", "Throw 2 %d"}},
        {"loaded third throw", true, true, false, 0, 3, {"Tetsu", "    200 /     800", "Throw 3"}},
        {"loaded no score", true, false, true, 0, -1, {"Tetsu", "    200 /     800", "<Color:6>No score<Color:Default>"}},
        {"loaded out of bowl", true, false, true, 1, -1, {"Tetsu", "    200 /     800", "<Color:6>Out<Color:Default>"}},
    };
    for (const Case& c : kCases) {
        // Lives for one case, so the replaced texts are gone again before the next case starts.
        std::optional<ThrowTexts> texts;
        if (c.loaded) texts.emplace();
        CTintiroEntity seat;
        seat.seatId = 2;
        std::snprintf(seat.name, sizeof seat.name, "Tetsu");
        seat.holdings = 800;
        seat.shownBet = 200.0f;
        seat.isThrowing = c.throwing;
        seat.isDone = c.done;
        seat.SetRollCode(c.code);
        const int32_t before = font.m_prints;
        seat.DrawTexts(&layout, c.n);
        // This has to stop the test on a mismatch, because the loop below reads one recorded print
        // for each expected text.
        ASSERT_EQ(font.m_prints - before, int32_t(c.texts.size())) << c.what;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // The font's record is read as a ring of eight entries. A case prints at most three
            // texts, so none is overwritten before it is compared.
            const std::string printed = font.m_recent[(before + int32_t(i)) % 8].text;
            // The comparison covers the first 31 characters. The loaded no-score text with its
            // tags has 32, so its last bracket is left out.
            EXPECT_EQ(printed, c.texts[i].substr(0, 31)) << c.what;
        }
    }
    // A seat whose box is not on the layout prints nothing.
    CTintiroEntity nobody;
    nobody.Reset();  // no seat
    const int32_t before = font.m_prints;
    nobody.DrawTexts(&layout, 1);
    EXPECT_EQ(font.m_prints, before);
}

}  // namespace

namespace {

// A full turn is 0x10000 units, and the speed is added once per update: four steps of 0x4000 bring
// the eye back to its start. 0x14000 keeps 0x4000 in its low 16 bits and so gives the same quarter
// turn. The eye's height stays at 4.9 throughout.
TEST(TintiroCamera, TheOrbitTurnsTheEyeAboutTheBowlsUprightAxisByTheYawSpeed) {
    struct Case { int32_t speed; int32_t frames; float eye[3]; };
    const Case kCases[] = {
        {0, 5, {0.0f, 4.9f, -2.0f}},        // still
        {0x4000, 1, {-2.0f, 4.9f, 0.0f}},   // a quarter turn a frame
        {0x4000, 4, {0.0f, 4.9f, -2.0f}},   // round once
        {0x8000, 1, {0.0f, 4.9f, 2.0f}},
        {0x14000, 1, {-2.0f, 4.9f, 0.0f}},  // only the angle's 16 bits turn it
    };
    for (const Case& c : kCases) {
        CCameraTintiro cam;
        cam.ResetView();
        cam.SetYawSpeed(c.speed);
        for (int32_t n = 0; n < c.frames; ++n) cam.Update();
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(cam.GetEye()[i], c.eye[i], 1e-4f) << c.speed << " x" << c.frames;
    }
}

// The speed is wrapped to 20 bits before it is held against the limit. 5 - 10 = -5 becomes
// 0xFFFFB, which has not passed the limit 0 on the way down; tested before wrapping, it would have
// stopped at 0. In the same way 0xFFFFA + 10 = 0x100004 becomes 4.
TEST(TintiroCamera, AYawStepWrapsTheSpeedAndStopsItAtTheLimitInItsDirection) {
    struct Case { int32_t speed, step, limit, want; };
    const Case kCases[] = {
        {30, 0, 100, 30},             // no step: unchanged
        {30, 10, 100, 40},
        {95, 10, 100, 100},           // stopped at the limit
        {50, -10, 45, 45},            // the same downwards
        {0xFFFFA, 10, 0xFFFFF, 4},    // wrapped round 0xFFFFF
        {5, -10, 0, 0xFFFFB},         // wrapped below 0
    };
    for (const Case& c : kCases) {
        CCameraTintiro cam;
        cam.ResetView();
        cam.yawSpeed = c.speed;
        cam.yawStep = c.step;
        cam.yawLimit = c.limit;
        cam.StepYaw();
        EXPECT_EQ(cam.yawSpeed, c.want) << c.speed << " + " << c.step;
    }
}

TEST(TintiroResultFraming, ATripleStandsWithTheTablesCameraCirclingTheBowl) {
    Framing f(22);
    CCameraTintiro cam;
    f.m.camera = &cam;
    // The constructor's reset ran before a camera was attached, so it is repeated to bring this
    // camera to its rest view.
    f.m.UpdateDiceCamera(CTintiroManager::kCameraReset);
    EXPECT_NEAR(cam.GetEye()[1], 4.9f, 1e-6f) << "the reset puts the camera at its rest view";
    f.m.state = 13;
    EXPECT_EQ(f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow), 1);
    EXPECT_EQ(cam.yawSpeed, 30);
    EXPECT_NEAR(cam.GetEye()[1], 1.5f, 1e-6f);
    EXPECT_NEAR(cam.GetEye()[2], -0.4f, 1e-6f);
    // Each camera update turns it a little further round; a second frame of the result starts nothing new.
    cam.Update();
    f.m.UpdateDiceCamera(CTintiroManager::kCameraFollow);
    // The speed of 30 units as an angle, about 0.0029 radians. The eye's x is then about -0.00115;
    // had the second frame started the view again, it would be back at 0, well outside the
    // tolerance.
    const float a = 30.0f * 6.2831853f / 65536.0f;
    EXPECT_NEAR(cam.GetEye()[0], -0.4f * std::sin(a), 1e-6f);
    EXPECT_NEAR(cam.GetEye()[2], -0.4f * std::cos(a), 1e-6f);
    // The camera is destroyed before the framing, as it was declared later, so the manager must
    // not keep a pointer to it.
    f.m.camera = nullptr;
}

}  // namespace
