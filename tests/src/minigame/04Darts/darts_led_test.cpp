/*
 * Checks how the darts scoreboard picks LED pages, builds the text frames it sends and drives the
 * lights of the machine. Boards built with false load nothing here, so the text tests read the
 * result straight from members such as m_lastAnimation and m_currentText. The loading tests mount
 * an in-memory pack first, then alternate file pumping with Update() until the board settles, once
 * for each value of the pack writer's flag. The machine tests place a real board part in a small
 * world and look at its light state after the scoreboard or the free LED functions have acted on
 * it.
 */
#include "src/minigame/04Darts/darts_led.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/par_archive.h"
#include "src/stage_parts/stage_parts_darts.h"
#include "src/stage_parts/stage_parts_darts_led.h"
#include "tests/src/file/file_fixture.h"
#include "tests/src/minigame/04Darts/darts_led_names.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/darts_led_writer.h"
#include "tests/support/par_writer.h"

using namespace MGDarts;

namespace {

// Builds a throw with the bull flags kept consistent with the number: 25 with multiplier 2 is the
// inner bull, 25 with multiplier 1 is a bull but not the inner one. The outer flag matters for
// singles, where it separates the two single areas of a number; left out, a single counts as the
// inner area.
DartsThrow LedHit(int32_t number, int32_t multiplier, int32_t outer = 0) {
    DartsThrow t;
    t.number = number;
    t.multiplier = multiplier;
    t.isBull = number == 25 ? 1 : 0;
    t.isInnerBull = number == 25 && multiplier == 2 ? 1 : 0;
    t.isOuterSingle = outer;
    return t;
}

// A scoreboard whose pack is mounted where it loads it from, pumped until it has finished loading.
class DartsLedLoading : public file_test::Loaders, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The base set-up has to run first, because its file manager is the one replaced below.
        Loaders::SetUp();
        // The scoreboard asks for all its pages at once: the game's request ring.
        delete files;
        files = new CFileManager(kFileManagerRequestCount);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        // The global must follow the replacement, since the manager set up before it has just been
        // deleted.
        g_pFileManager = files;
    }
    // Wraps the page pack in an outer archive that stands for the folder, so the board finds
    // darts_led.par under the mounted path. Pages named in the map get the given text and the rest
    // get the writer's default. It has to be called before the board is run, as a board that finds
    // no pack ends in kFailed.
    void Mount(const std::map<std::string, std::string>& pages = {}) {
        folder = zelk_test::write_par({{"darts_led.par", zelk_test::write_darts_led_par(DartsLedPageNames(), pages, GetParam())}});
        ASSERT_NE(MountInMemory("data/minigame/darts", folder), 0u);
    }
    void Run(DartsLedBoard& board) {
        // Stops at either final state or after 20 rounds, so a caller has to check m_state itself:
        // returning from here doesn't mean the load succeeded.
        for (int i = 0; i < 20 && board.m_state != DartsLedBoard::kReady && board.m_state != DartsLedBoard::kFailed;
             ++i) {
            Pump();
            board.Update();
        }
    }
    // A member rather than a local, so the archive bytes outlive the call that mounts them.
    std::string folder;
};

}  // namespace

// Indices start at 1 and follow plain byte order, not numeric order. "." sorts before the digits
// and the digits before "I", so the singles run 1 (155), 10 (156), 10I (157), 11 to 19I (158 to
// 175), 1I (176), 2 (177). In the same way CLOSE_10 to CLOSE_19 take 5 to 14 and push CLOSE_2 to
// 15. Adding or renaming a page therefore shifts the index of those sorted after it.
TEST(DartsLed, PageIndicesFollowTheByteOrderOfTheNames) {
    const std::pair<const char*, int32_t> rows[] = {
        {"LED_ADVERTISE.txt", 1},       {"LED_BUST.txt", 3},          {"LED_CRI_ALL_CLOSE_1.txt", 4},
        {"LED_CRI_ALL_CLOSE_10.txt", 5}, {"LED_CRI_ALL_CLOSE_2.txt", 15}, {"LED_CRI_ALL_CLOSE_BULL.txt", 24},
        {"LED_CRI_DEFAULT.txt", 32},    {"LED_CRI_P1_CLOSE_1.txt", 55}, {"LED_CRI_P1_COUNT_NONE.txt", 79},
        {"LED_CRI_P2_CLOSE_1.txt", 80}, {"LED_CRI_SINGLE_1.txt", 155}, {"LED_CRI_SINGLE_10I.txt", 157},
        {"LED_CRI_SINGLE_1I.txt", 176}, {"LED_CRI_SINGLE_2.txt", 177}, {"LED_CRI_TRI_1.txt", 195},
        {"LED_CRI_TRI_10.txt", 196},    {"LED_CRI_TRI_2.txt", 206},   {"LED_DEFAULT.txt", 215},
        {"LED_REMOVE_1PLAYER.txt", 223}, {"LED_TRIPLE20.txt", 231},    {"LED_WORD_0.txt", 232},
        {"LED_WORD_Z.txt", 267},        {"LED_NOTHING.txt", 0},
    };
    for (const auto& [name, index] : rows) EXPECT_EQ(LedPageIndex(name), index) << name;
    // 0 is what LedPageIndex returns for an unknown name, so it must not name a page itself; 268
    // is one past the last page, LED_WORD_Z.
    EXPECT_EQ(LedPageName(0), nullptr);
    EXPECT_EQ(LedPageName(268), nullptr);
}

TEST(DartsLed, HitPagesByMultiplierAndArea) {
    const std::pair<DartsThrow, const char*> rows[] = {
        {LedHit(25, 2), "LED_INBULL.txt"},         {LedHit(25, 1), "LED_BULL.txt"},
        {LedHit(7, 1, 1), "LED_CRI_SINGLE_7.txt"}, {LedHit(7, 1, 0), "LED_CRI_SINGLE_7I.txt"},
        {LedHit(7, 2), "LED_CRI_DOUBLE_7.txt"},    {LedHit(7, 3), "LED_CRI_TRI_7.txt"},
    };
    for (const auto& [hit, name] : rows) EXPECT_EQ(DartsLedBoard::HitPage(hit), LedPageIndex(name)) << name;
    // A miss and an impossible multiplier both give 0, the index that means no page.
    EXPECT_EQ(DartsLedBoard::HitPage(LedHit(0, 0)), 0);
    EXPECT_EQ(DartsLedBoard::HitPage(LedHit(7, 4)), 0);
}

TEST(DartsLed, HitTextIsTheHitFrameThenTheBaseFrame) {
    DartsLedBoard board(false);
    board.ShowHitText(LedHit(0, 0));  // a miss: only the base frame
    EXPECT_EQ(board.m_lastAnimation, kLedBaseFrame);
    board.ShowHitText(LedHit(20, 3));
    EXPECT_EQ(board.m_lastAnimation, std::string("(01A2OO@)\n") + kLedBaseFrame);
    board.ShowHitText(LedHit(1, 1, 1));
    EXPECT_EQ(board.m_lastAnimation, std::string("(01") + GetLedAddress(1) + "4OO@)\n" + kLedBaseFrame);
    EXPECT_EQ(GetLedAddress(1), 'T');  // the machine's letters run the other way round from the 20
    board.ShowHitText(LedHit(25, 1));
    EXPECT_EQ(board.m_lastAnimation, std::string("(01APOO@)\n") + kLedBaseFrame);
    // Cleared so that an untouched string can be told from a new one; otherwise the text of the
    // bull hit above would still be there.
    board.m_lastAnimation.clear();
    board.ShowHitText(LedHit(5, 4));  // no frame for this multiplier: nothing is sent
    EXPECT_EQ(board.m_lastAnimation, "");
}

TEST(DartsLed, CricketBoardTextHidesHiddenTargetsAndShowsClosedOnes) {
    DartsLedBoard board(false);
    // Targets are stored one below the number on the board, so 14 means 15 and 20 means the bull.
    // The second index of marks and the index of hidden are positions in this list, not numbers:
    // marks[0][1] belongs to 16.
    const int32_t targets[7] = {14, 15, 16, 17, 18, 19, 20};  // 15-20 and the bull
    int32_t hidden[7] = {};
    int32_t marks[2][7] = {};
    marks[0][0] = 3;                  // 15 closed by the first player
    marks[0][1] = marks[1][1] = 3;    // 16 closed by both
    hidden[2] = 1;                    // 17 hidden
    marks[0][6] = 3;                  // the bull closed by the first player
    board.ShowCricketBoard(0, marks, targets, hidden, 7);
    // The expected text is built number by number in ascending order, with the bull last.
    // GetLedAddress takes the number itself, hence code + 1. Codes 0 to 13 are no targets and code
    // 16 is the hidden 17, so they share one pattern; 18 to 20 are open targets and 16, closed by
    // both, has its own.
    std::string expected;
    int count = 0;
    for (int32_t code = 0; code < 20; ++code) {
        const char a = GetLedAddress(code + 1);
        std::string seg;
        if (code == 14) {
            seg = std::string(1, a) + "5FFF" + a + ":O@@";
            count += 2;
        } else {
            seg = std::string(1, a) + (code == 15 ? "?@AB" : code >= 17 ? "?@@@" : "?A@B");
            count += 1;
        }
        expected += seg;
    }
    expected += "A@HOLAPO@@";
    // The header carries the number of segments, not of targets. 15 takes two, the other nineteen
    // numbers one each and the closed bull two, which gives 2 + 19 + 2 = 23 and a text starting
    // with "(23".
    count += 2;
    char head[16];
    std::snprintf(head, sizeof head, "(%02d", count);
    EXPECT_EQ(std::string(board.m_currentText), std::string(head) + expected + ")");
    // The second viewer sees the first player's closed 15 as open to it.
    board.ShowCricketBoard(1, marks, targets, hidden, 7);
    EXPECT_NE(std::string(board.m_currentText).find(std::string(1, GetLedAddress(15)) + "?@@@"), std::string::npos);
    // Each new board text moves the one before it into m_previousText, so the first viewer's text
    // is found there after the second call.
    EXPECT_EQ(std::string(board.m_previousText), std::string(head) + expected + ")");
    // A hidden target shows as a number that is no target at all.
    board.ShowCricketBoard(0, marks, targets, hidden, 0);
    // With a target count of 0 the list is ignored and 17 falls back to the pattern of a plain
    // number, the same one it had while hidden.
    EXPECT_NE(std::string(board.m_currentText).find(std::string(1, GetLedAddress(17)) + "?A@B"), std::string::npos);
}

TEST(DartsLed, TheSecondViewerSeesItsOwnClosedTargetsAndTheBull) {
    DartsLedBoard board(false);
    const int32_t targets[7] = {14, 15, 16, 17, 18, 19, 20};
    int32_t marks[2][7] = {};
    marks[1][3] = 3;  // 18 closed by the second player
    marks[1][6] = 3;  // and the bull
    // A target closed by the second player uses other segment patterns than one closed by the
    // first: here "5AEE" and ":@@O", against "5FFF" and ":O@@" in the test above.
    const std::string own = std::string(1, GetLedAddress(18)) + "5AEE" + GetLedAddress(18) + ":@@O";
    const std::string open = std::string(1, GetLedAddress(18)) + "?@@@";
    struct Case {
        int32_t viewer;
        bool closedShown;
    };
    // The marks stay the same and just the viewer changes. The null hidden list means that no
    // target is hidden.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        board.ShowCricketBoard(c.viewer, marks, targets, nullptr, 7);
        const std::string text = board.m_currentText;
        EXPECT_EQ(text.find(own) != std::string::npos, c.closedShown) << c.viewer << ": " << text;
        EXPECT_EQ(text.find(open) != std::string::npos, !c.closedShown) << c.viewer;
        // The size is tested first because size() - 11 is unsigned and would wrap round on a
        // shorter text, making compare throw.
        EXPECT_EQ(text.size() >= 11 && text.compare(text.size() - 11, 11, "A@HOLAP@@O)") == 0, c.closedShown)
            << c.viewer << ": the bull";
        // Twenty numbers and the bull, two segments for each closed one the viewer sees.
        char head[8];
        // The viewer who closed 18 and the bull gets 19 + 2 + 2 = 23 segments. For the other
        // viewer the bull adds none and 18 takes one, so 20 numbers and the bull would make 21 by
        // this count.
        std::snprintf(head, sizeof head, "(%02d", 21 + (c.closedShown ? 2 : 0));
        EXPECT_EQ(text.compare(0, 3, head), 0) << c.viewer << ": " << text;
    }
}

TEST(DartsLed, PagesOutsideTheListAreRefused) {
    DartsLedBoard board(false);
    for (int32_t index : {0, -1, 268, 100000}) {
        board.ShowPage(index);
        EXPECT_EQ(board.m_currentPage, 0) << index;
    }
    // The last valid page is accepted even on a board that loaded nothing: choosing a page and
    // being ready are separate.
    board.ShowPage(267);
    EXPECT_EQ(board.m_currentPage, 267);
    EXPECT_FALSE(board.IsReady());
}

TEST_P(DartsLedLoading, LoadsEveryPageAndPlaysItsText) {
    // A page without a terminator and longer than one text buffer: played with its length.
    std::string longPage;
    // Repeated whole frames make any cut or overrun show up in the comparison of the full string
    // below.
    for (int i = 0; i < 30; ++i) longPage += kLedBaseFrame;
    Mount({{"LED_BUST.txt", "(01A@OO@)"}, {"LED_ADVERTISE.txt", longPage}});
    DartsLedBoard board;
    EXPECT_FALSE(board.IsReady());
    Run(board);
    ASSERT_EQ(board.m_state, DartsLedBoard::kReady);
    EXPECT_TRUE(board.IsReady());
    // Once the board is ready it no longer holds the pack, so the pages played below must come
    // from what it kept.
    EXPECT_EQ(board.m_pack, nullptr);
    board.ShowPage(3);
    EXPECT_EQ(board.m_lastAnimation, "(01A@OO@)");
    board.ShowPage(1);
    EXPECT_EQ(board.m_lastAnimation, longPage);
    board.ShowPage(LedPageIndex("LED_WORD_Z.txt"));
    EXPECT_EQ(board.m_lastAnimation, zelk_test::darts_led_default_page(267));
}

// Nothing is mounted, so Run() ends through kFailed, unlike the single missing page below, which
// leaves the board in kLoadingPages.
TEST_P(DartsLedLoading, AMissingPackLeavesTheBoardNeverReady) {
    DartsLedBoard board;
    Run(board);
    EXPECT_EQ(board.m_state, DartsLedBoard::kFailed);
    EXPECT_FALSE(board.IsReady());
}

TEST_P(DartsLedLoading, APageThatFailsKeepsTheBoardLoadingAndIsReportedOnce) {
    std::vector<std::string> names = DartsLedPageNames();
    // The list counts from 0 and pages from 1, so entry 2 is page 3, LED_BUST.txt.
    names[2] = "LED_NOT_THE_BUST.txt";  // page 3 is not in the pack
    folder = zelk_test::write_par({{"darts_led.par", zelk_test::write_darts_led_par(names, {}, GetParam())}});
    ASSERT_NE(MountInMemory("data/minigame/darts", folder), 0u);
    // The debug switch is global to the process, so its value is kept and put back after the run
    // for the tests that follow.
    const uint32_t savedFlag = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    testing::internal::CaptureStderr();
    DartsLedBoard board;
    // A fixed number of rounds keeps updating the board well after the failure, so a message
    // repeated on each Update() would be counted more than once.
    for (int i = 0; i < 20; ++i) {
        Pump();
        board.Update();
    }
    const std::string out = testing::internal::GetCapturedStderr();
    vqd::debug_set_enabled(savedFlag);
    EXPECT_EQ(board.m_state, DartsLedBoard::kLoadingPages);
    EXPECT_FALSE(board.IsReady());
    const std::string message = std::string("darts LED page ") + LedPageName(3) + " failed to load";
    size_t reports = 0;
    for (size_t at = out.find(message); at != std::string::npos; at = out.find(message, at + 1)) ++reports;
    EXPECT_EQ(reports, 1u) << out;
}

// Runs each loading test twice, with GetParam() handing false and then true to the pack writer.
INSTANTIATE_TEST_SUITE_P(ByteOrders, DartsLedLoading, ::testing::Bool());

namespace {

// The bar's darts machine: a board placed from its bull record, which the display drives.
class DartsLedMachine : public ::testing::Test {
protected:
    void SetUp() override {
        world.AddMesh(1, parts_test::PartsTestMesh::WithMaterials({0x01, 0x100}));
        zelk_test::PrglayLayoutSpec spec;
        spec.records.push_back(zelk_test::PrglayRecordSpec::Of("DartsM", 1, 1));
        world.Place(spec);
        // The current board exists once the layout is placed, so this lookup has to come after
        // world.Place().
        board = DartsBoardCurrent();
        ASSERT_NE(board, nullptr);
    }
    // An idle show running on the board: a looping program part played, and texts on layers 0 and 1.
    void StartShow() {
        DartsBoardLoadBuiltInProgram(1);
        DartsBoardSetLoop(1);
        DartsBoardStepProgram(&board->m_state);
        DartsBoardSetLayer(0, "(01A@OO@)");
        DartsBoardSetLayer(1, "(01B?O@@)");
        ASSERT_EQ(DartsBoardIsLayerSet(board, 2), 1);
    }
    // At rest the program and its loop are gone, but layer 0 is not empty: it holds the command
    // that turns all lights off.
    void ExpectAtRest(const char* when) {
        const DartsLightState& s = board->m_state;
        EXPECT_EQ(s.stepCount, 0) << when;
        EXPECT_EQ(s.currentStep, 0) << when;
        EXPECT_STREQ(s.program[0], "") << when;
        EXPECT_EQ(s.loop, 0) << when;
        EXPECT_STREQ(s.layer[0], kDartsAllOffCommand) << when;
        EXPECT_EQ(DartsBoardIsLayerSet(board, 1), 0) << when;
        EXPECT_EQ(DartsBoardIsLayerSet(board, 2), 0) << when;
    }
    parts_test::PartsWorld world;
    CStagePartsDartsGeometry* board = nullptr;
};

}  // namespace

TEST_F(DartsLedMachine, TheScoreboardStartsAndEndsOnABoardAtRest) {
    StartShow();
    auto scoreboard = std::make_unique<DartsLedBoard>(false);
    ExpectAtRest("at the start");
    // The show is started again because the constructor has just cleared the board; without it the
    // destructor's own clearing would go unseen.
    StartShow();
    scoreboard.reset();
    ExpectAtRest("at the end");
    // Stopping an animation only stops it: its last frame and the other layers stay.
    StartShow();
    StopLedAnimation();
    EXPECT_EQ(board->m_state.stepCount, 0);
    EXPECT_EQ(DartsBoardIsLayerSet(board, 2), 1);
    EXPECT_STREQ(board->m_state.layer[1], "(01B?O@@)");
}

TEST_F(DartsLedMachine, LayerZeroShowsTheFirstClosedFrameOfATextOrNothing) {
    struct Case {
        const char* text;
        const char* layer0;
    };
    const Case cases[] = {
        {"(01A@OO@)\n(01B?O@@)\n", "(01A@OO@)"},
        {"((01C?O@@)", "(01C?O@@)"},  // an unclosed "(" gives way to the next
        {"xx(01D?O@@", ""},           // no closed frame: layer 0 goes dark
        {"", ""},
    };
    for (const Case& c : cases) {
        // Layer 0 is filled beforehand, so an empty result proves that the call cleared it and
        // didn't just leave it alone.
        DartsBoardSetLayer(0, "(01T?OOO)");
        SetLedLayerFrame(c.text);
        EXPECT_STREQ(board->m_state.layer[0], c.layer0) << c.text;
    }
}
