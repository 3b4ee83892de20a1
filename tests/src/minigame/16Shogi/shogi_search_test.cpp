// The computer's search, its opening book and its evaluation, on positions built for each case. The slice
// clock is the manual tick clock, so a slice ends after a number of clock reads and never on the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/tick_clock.h"
#include "src/minigame/16Shogi/action_shogi_shikou.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"
#include "src/minigame/16Shogi/shogi_search.h"
#include "tests/support/shogi_book_writer.h"

using namespace mng_shogi;
using zelk_test::AddBookRecord;
using zelk_test::BookDrop;
using zelk_test::BookPair;
using zelk_test::BookPromote;
using zelk_test::BookSquare;

namespace {

struct SearchBoard {
    uint8_t diagram[kDiagramBytes] = {};
    uint8_t hands[kHandBytes] = {};
    SearchBoard& Put(int file, int rank, uint8_t code) {
        diagram[(rank - 1) * 9 + (9 - file)] = code;
        return *this;
    }
    SearchBoard& Start() {
        std::memcpy(diagram, kInitialDiagram, kDiagramBytes);
        return *this;
    }
};

// A search over its own engine, with the manual clock: `step` microseconds pass on every clock read.
class ShogiSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::os::SetManualTickClock(true, 1000000, 0);
        ShogiTimerInit();
        engine = std::make_unique<CShogiEngine>();
        search = std::make_unique<CShogiSearch>();
        search->engine = engine.get();
        ShogiRandomSeed(12345);
    }
    void TearDown() override {
        std::memset(Tables().hashHistory, 0, sizeof(Tables().hashHistory));
        std::memset(Tables().checkHistory, 0, sizeof(Tables().checkHistory));
        plat::os::SetManualTickClock(false);
    }
    void Load(const SearchBoard& b, int16_t ply = 0) { position.Setup(ply, b.diagram, b.hands); }
    // Slices until the search is done; the number of slices, or -1 past `limit`.
    int Think(int32_t side, int limit = 2000) {
        search->StartThinking(side, position);
        for (int n = 1; n <= limit; ++n) {
            search->ThinkSlice();
            if (search->IsThinkingDone()) return n;
        }
        return -1;
    }

    std::unique_ptr<CShogiEngine> engine;
    std::unique_ptr<CShogiSearch> search;
    CKyokumen position;
};

TEST_F(ShogiSearchTest, ASideWithoutALegalMoveLosesAndAnswersTheEmptyMove) {
    // Gote's king in the corner under a gold that a lance guards: mated, nothing in hand.
    Load(SearchBoard().Put(1, 1, 40).Put(1, 2, 21).Put(1, 9, 18).Put(9, 9, 24), 10);
    for (int32_t mode : {0, 1, 2}) {
        search->Configure(1, 3, mode, 0, 0);
        ASSERT_EQ(Think(kGote), 1) << mode;
        SShogiMove best;
        search->GetBestMove(best);
        EXPECT_EQ(best.to, 0) << mode;
        EXPECT_EQ(best.piece, 0) << mode;
        EXPECT_EQ(search->lastScore, -kScoreWin) << mode;
    }
}

TEST_F(ShogiSearchTest, ASliceThatRunsOutLeavesTheCopyAsTheRootAndTheNextGoesOn) {
    Load(SearchBoard().Start());
    search->Configure(2, 3, 0, 0, 0);
    plat::os::SetTickClockStep(40);  // about 750 clock reads a slice
    search->StartThinking(kGote, position);
    const CKyokumen root = search->position;
    int slices = 0;
    int32_t lastDepth = 0, lastCursor = 0;
    while (!search->IsThinkingDone() && slices < 5000) {
        search->ThinkSlice();
        ++slices;
        if (search->IsThinkingDone()) break;
        // Every node took its move back before the time-out went up.
        ASSERT_EQ(std::memcmp(search->position.Cells(), root.Cells(), kGuardBytes + kSquareSpan), 0) << slices;
        ASSERT_EQ(search->position.Hash(), root.Hash()) << slices;
        ASSERT_EQ(search->position.Score(), root.Score()) << slices;
        // The root never goes back: the same depth resumes at its cursor or later.
        const int32_t depth = search->depthSchedule[0], cursor = search->cursor[0];
        ASSERT_TRUE(depth > lastDepth || (depth == lastDepth && cursor >= lastCursor)) << slices;
        lastDepth = depth, lastCursor = cursor;
    }
    EXPECT_GT(slices, 1) << "the budget split the search";
    ASSERT_TRUE(search->IsThinkingDone());
    SShogiMove best;
    search->GetBestMove(best);
    best.captured = position.At(best.to);
    EXPECT_EQ(position.IsPlayableMove(best), 1);
    EXPECT_EQ(position.IsLegalMove(kGote, best), 1);
}

TEST_F(ShogiSearchTest, StrategySixSearchesOnlyThreeOrderedRepliesAtPlyOne) {
    // A reply node at ply 1 of a two-ply search, with the whole window open: the opening position, sente
    // to answer.
    Load(SearchBoard().Start(), 1);
    struct Case { int32_t strategy; bool narrow; };
    for (const Case c : {Case{6, true}, Case{1, false}}) {
        search->Configure(c.strategy, 2, 0, 0, 0);
        search->StartThinking(kGote, position);
        search->position = position;
        search->sliceStart = ShogiNow();
        const int32_t v = search->Search(kSente, -kScoreWindow, kScoreWindow, 1, 2);
        EXPECT_NE(v, kScoreTimeOut) << c.strategy;
        EXPECT_GT(search->count[1], 20) << c.strategy;
        if (c.narrow) {
            EXPECT_EQ(search->cursor[1], 3) << "three ordered moves";
        }
        else EXPECT_GT(search->cursor[1], 3) << c.strategy;
    }
}

// A slice that runs out right after an ordered move has been searched stops with the cursor still on that
// move, so the next slice takes it up again at the same place. The slices are the CPU player's, one a frame.
TEST_F(ShogiSearchTest, ATimeOutAfterAnOrderedMoveKeepsTheCursorOnThatMove) {
    Load(SearchBoard().Start(), 1);
    CActionShogiShikou cpu;
    cpu.SetPosition(&position);
    cpu.colour = kGote;
    cpu.maxDepth = 3;
    cpu.thinkDelay = 0.0f;
    cpu.Configure(nullptr, nullptr);
    cpu.search->thinkLimit = 1000000;  // the depth, not the wall clock, ends the search
    // Clock reads 2.8 ms apart: a reply's batch test passes and the reply still ends near the budget.
    plat::os::SetTickClockStep(2800);
    for (int frame = 0; frame < 10 && cpu.updatePhase != &CActionShogiShikou::SearchPhase; ++frame) cpu.Update();
    ASSERT_EQ(cpu.updatePhase, &CActionShogiShikou::SearchPhase);
    const CShogiSearch& search = *cpu.search;
    int slices = 0, hits = 0;
    while (cpu.updatePhase == &CActionShogiShikou::SearchPhase && slices < 20000) {
        cpu.Update();
        ++slices;
        if (search.IsThinkingDone()) continue;
        // The nodes still open after the time-out are the levels up to the deepest one with a stage; every
        // open level past its first ordered move stands on the move it searched last.
        const int32_t depth = std::min(search.depthSchedule[0], kSearchPlies);
        int32_t deepest = -1;
        for (int32_t ply = 0; ply < depth; ++ply)
            if (search.stage[ply] != 0) deepest = ply;
        for (int32_t ply = 0; ply <= deepest; ++ply) {
            if (search.stage[ply] != 4 || search.cursor[ply] == 0) continue;
            if (ply == deepest) ++hits;
            ASSERT_LT(search.cursor[ply], search.count[ply]) << slices << " ply " << ply;
            const SShogiMove& searched = search.path[ply];
            const SShogiMove& next = search.lists[ply][search.cursor[ply]];
            EXPECT_EQ(next.from, searched.from) << slices << " ply " << ply;
            EXPECT_EQ(next.to, searched.to) << slices << " ply " << ply;
            EXPECT_EQ(next.piece, searched.piece) << slices << " ply " << ply;
            EXPECT_EQ(next.promote, searched.promote) << slices << " ply " << ply;
        }
    }
    EXPECT_GT(hits, 0) << "some slice ran out inside the ordered moves of its deepest node";
    ASSERT_EQ(cpu.updatePhase, &CActionShogiShikou::SlidePhase) << "the search ended and the CPU plays its move";
    EXPECT_EQ(position.IsPlayableMove(cpu.move), 1);
    EXPECT_EQ(position.IsLegalMove(kGote, cpu.move), 1);
}

TEST_F(ShogiSearchTest, ResignationFollowsTheModesFallsAndFloors) {
    struct Case { int32_t mode, score, previous; bool resigns; };
    const Case kCases[] = {
        {1, -2500, -900, true},   {1, -2500, -1800, false}, {1, -3001, -3001, true}, {1, -2999, -2999, false},
        {2, -3500, -1000, true},  {2, -3500, -2000, false}, {2, -5001, -5001, true}, {2, -4999, -4999, false},
        {0, -90000, 0, false},    {1, -kScoreWin, 0, false}, {2, -kScoreWin, 0, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ShogiResigns(c.mode, c.score, c.previous), c.resigns) << c.mode << " " << c.score << " " << c.previous;
}

TEST_F(ShogiSearchTest, ThePredictiveThresholdWrapsForLargeBatches) {
    // One millisecond is 1,000 ticks of the manual counter; a slice 30,000.
    ASSERT_EQ(ShogiClock().ticksPerMs, 1000u);
    ASSERT_EQ(ShogiClock().sliceBudget, 30000u);
    struct Case { uint32_t n, threshold; };
    const Case kCases[] = {{0, 29000}, {10, 27500}, {193, 50}, {194, 4294967196u}, {600, 4294906296u}};
    for (const Case& c : kCases) EXPECT_EQ(ShogiBatchThreshold(c.n), c.threshold) << c.n;
}

TEST_F(ShogiSearchTest, CpuValuesAreHeldToWhatTheSearchCanRun) {
    struct Case { int32_t in[5]; int32_t out[5]; };
    const Case kCases[] = {
        {{0, 0, -1, -1, -1}, {1, 1, 0, 0, 0}},
        {{12, 40, 3, 3, 17}, {1, 15, 2, 2, 16}},
        {{11, 15, 2, 2, 16}, {11, 15, 2, 2, 16}},
        {{6, 7, 1, 1, 4}, {6, 7, 1, 1, 4}},
    };
    for (const Case& c : kCases) {
        search->Configure(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4]);
        const int32_t got[5] = {search->strategy, search->maxDepth, search->resignMode, search->style, search->randomThreshold};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.out[i]) << c.in[0] << " field " << i;
    }
}

TEST_F(ShogiSearchTest, AGameLongerThanTheHistoryIsStillSearched) {
    Load(SearchBoard().Start(), 600);
    search->Configure(1, 2, 0, 0, 0);
    ASSERT_EQ(Think(kGote), 1);
    SShogiMove best;
    search->GetBestMove(best);
    EXPECT_NE(best.to, 0);
}

TEST_F(ShogiSearchTest, APlainThirdRepetitionIsADrawAndACheckingOneLosesForTheChecker) {
    // The root move leads back to a position seen twice before, two and four plies earlier.
    Load(SearchBoard().Put(5, 9, 24).Put(5, 1, 40).Put(9, 9, 18).Put(1, 1, 34), 10);
    const SShogiMove m{uint8_t(SquareOf(1, 1)), uint8_t(SquareOf(1, 2)), 34, 0, 0, 0, 0};
    CKyokumen after = position;
    after.DoMove(kGote, m);
    const int32_t n = after.Ply();
    struct Case { bool checking; int32_t score; };
    for (const Case c : {Case{false, 0}, Case{true, -kScoreWin}}) {
        for (int32_t k = n; k > 0; k -= 2) {
            Tables().hashHistory[k] = (k == n || k == n - 2 || k == n - 4) ? int32_t(after.Hash()) : 0;
            Tables().checkHistory[k] = c.checking ? 1 : 0;
            Tables().checkHistory[k - 1] = 0;
        }
        search->position = after;
        search->strategy = 1;
        search->sliceStart = ShogiNow();
        // Seen from the side to move at ply 1 (sente): the gote root move repeated, so sente wins when gote
        // was checking all along; the search negates it for the root.
        const int32_t v = search->Search(kSente, -kScoreWindow, kScoreWindow, 1, 2);
        EXPECT_EQ(-v, c.score) << c.checking;
    }
}

// ---- opening book

std::vector<uint8_t> PawnOpeningBook(int records) {
    std::vector<uint8_t> book;
    for (int i = 0; i < records; ++i) AddBookRecord(book, {{BookSquare(7, 6), BookSquare(7, 7)}});
    return book;
}

TEST_F(ShogiSearchTest, TheBookCountsWholeRecordsOnly) {
    const std::vector<uint8_t> data(1100, 0);
    struct Case { uint32_t size; int32_t count; };
    for (const Case c : {Case{1024, 2}, Case{1100, 2}, Case{511, 0}, Case{5, 0}, Case{0, 0}}) {
        engine->SetJosekiData(data.data(), c.size);
        EXPECT_EQ(engine->josekiCount, c.count) << c.size;
    }
    engine->josekiCount = 7;
    engine->SetJosekiData(nullptr, 4096);
    EXPECT_EQ(engine->josekiCount, 7) << "missing data leaves the count";
}

TEST_F(ShogiSearchTest, TheBookMatchesByTheFirstMoversOrientation) {
    std::vector<uint8_t> book;
    // Sente's 7-6 pawn, then gote's 3-4 pawn; a second record opening with the 2-6 pawn.
    AddBookRecord(book, {{BookSquare(7, 6), BookSquare(7, 7)}, {BookSquare(3, 4), BookSquare(3, 3)}});
    AddBookRecord(book, {{BookSquare(2, 6), BookSquare(2, 7)}, {BookSquare(8, 4), BookSquare(8, 3)}});
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    Load(SearchBoard().Start());

    // The computer moves first as gote: every record's first move, turned onto gote's side.
    SShogiMove out;
    engine->MatchJoseki(out, kGote, 0, 0, position);
    EXPECT_EQ(out.from, SquareOf(3, 3));
    EXPECT_EQ(out.to, SquareOf(3, 4));
    EXPECT_EQ(out.piece, 33);
    engine->MatchJoseki(out, kGote, 0, 1, position);
    EXPECT_EQ(out.from, SquareOf(8, 3));
    EXPECT_EQ(out.to, SquareOf(8, 4));

    // The player opened with 7-6: only the first record reproduces the board, and its reply is read as written.
    position.DoMove(kSente, SShogiMove{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0});
    engine->MatchJoseki(out, kGote, 1, 0, position);
    EXPECT_EQ(out.from, SquareOf(3, 3));
    EXPECT_EQ(out.to, SquareOf(3, 4));
    EXPECT_EQ(out.piece, 33);
    engine->MatchJoseki(out, kGote, 1, 1, position);
    EXPECT_EQ(out.to, 0);

    // Past ply 30 the book is never read.
    engine->MatchJoseki(out, kGote, 31, 0, position);
    EXPECT_EQ(out.to, 0);
}

// Records long enough to reach past ply 30, 40 plies of rooks stepping aside and back, in the book's view.
// The first record steps both rooks between two squares: fifteen moves each leave both aside, the board
// of ply 30 with gote moving first. The second walks the first mover's rook round three squares: sixteen
// moves leave it aside too, the same board at ply 31 with sente moving first. Ply 30 is read and
// answered; ply 31 is not read although its record reproduces the board.
TEST_F(ShogiSearchTest, TheBookIsReadAtPly30AndNeverBeyond) {
    std::vector<uint8_t> book(1024, 0);
    const uint8_t firstCycle[3] = {BookSquare(2, 8), BookSquare(3, 8), BookSquare(4, 8)};
    for (int m = 0; m < 40; ++m) {
        const bool first = m % 2 == 0;
        const int n = m / 2;  // the mover's own move number
        const uint8_t home = first ? BookSquare(2, 8) : BookSquare(8, 2);
        const uint8_t aside = first ? BookSquare(3, 8) : BookSquare(7, 2);
        book[size_t(2 * m)] = n % 2 == 0 ? aside : home;
        book[size_t(2 * m + 1)] = n % 2 == 0 ? home : aside;
        uint8_t* second = &book[512 + size_t(2 * m)];
        if (first) {
            second[0] = firstCycle[(n + 1) % 3];
            second[1] = firstCycle[n % 3];
        } else {
            second[0] = n % 2 == 0 ? aside : home;
            second[1] = n % 2 == 0 ? home : aside;
        }
    }
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    ASSERT_EQ(engine->josekiCount, 2);
    Load(SearchBoard().Start().Put(2, 8, 0).Put(3, 8, 23).Put(8, 2, 0).Put(7, 2, 39), 30);
    struct Case { int32_t ply, record; bool read; };
    for (const Case c : {Case{30, 0, true}, Case{30, 1, false}, Case{31, 0, false}, Case{31, 1, false},
                         Case{28, 0, false}}) {
        SShogiMove out;
        engine->MatchJoseki(out, kGote, c.ply, c.record, position);
        EXPECT_EQ(out.to != 0, c.read) << c.ply << "/" << c.record;
        if (c.read) {
            // Gote moved first: its rook goes home.
            EXPECT_EQ(out.from, SquareOf(7, 2));
            EXPECT_EQ(out.to, SquareOf(8, 2));
            EXPECT_EQ(out.piece, 39);
        }
    }
}

TEST_F(ShogiSearchTest, AnOutOfRangePairEndsTheRecord) {
    Load(SearchBoard().Start());
    struct Case { uint8_t target, source; bool move; };
    const Case kCases[] = {
        {BookSquare(7, 6), BookSquare(7, 7), true}, {82, BookSquare(7, 7), false}, {100, BookSquare(7, 7), false},
        {182, BookSquare(7, 7), false}, {BookSquare(7, 6), 0, false}, {BookSquare(7, 6), 82, false},
        {BookSquare(7, 6), 108, false}, {BookSquare(5, 5), BookDrop(1), true}, {255, 1, false}, {0, 1, false},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> book;
        AddBookRecord(book, {{c.target, c.source}});
        engine->SetJosekiData(book.data(), uint32_t(book.size()));
        SShogiMove out;
        engine->MatchJoseki(out, kGote, 0, 0, position);
        EXPECT_EQ(out.to != 0, c.move) << int(c.target) << "/" << int(c.source);
    }
    // A bad pair before the ply asked for stops the replay there too.
    std::vector<uint8_t> book;
    AddBookRecord(book, {{BookSquare(7, 6), 200}, {BookSquare(3, 4), BookSquare(3, 3)}});
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    position.DoMove(kSente, SShogiMove{uint8_t(SquareOf(7, 7)), uint8_t(SquareOf(7, 6)), 17, 0, 0, 0, 0});
    SShogiMove out;
    engine->MatchJoseki(out, kGote, 1, 0, position);
    EXPECT_EQ(out.to, 0);
}

TEST_F(ShogiSearchTest, TheBookStepGathersAtMost5121CandidatesAndAnswersAtOnce) {
    const std::vector<uint8_t> book = PawnOpeningBook(6000);
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    Load(SearchBoard().Start());
    search->Configure(1, 4, 0, 0, 0);
    ASSERT_EQ(Think(kGote), 1);
    EXPECT_EQ(search->bookCandidates, kJosekiCandidates);
    SShogiMove best;
    search->GetBestMove(best);
    EXPECT_EQ(best.from, SquareOf(3, 3));
    EXPECT_EQ(best.to, SquareOf(3, 4));
    EXPECT_EQ(search->lastScore, 0);
}

TEST_F(ShogiSearchTest, ABookDropIsRefusedWhenCapturesAreDiscarded) {
    std::vector<uint8_t> book;
    AddBookRecord(book, {{BookSquare(5, 5), BookDrop(4)}});
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    SearchBoard board;
    board.Start().hands[36] = 1;  // gote holds the silver the record drops
    Load(board);
    for (int32_t discarded : {0, 1}) {
        search->position = position;
        search->position.CapturesDiscarded() = discarded;
        SShogiMove m;
        EXPECT_EQ(search->ConsultBook(kGote, m), discarded == 0) << discarded;
        if (discarded == 0) { EXPECT_EQ(m.from, 0); }
        if (discarded == 0) { EXPECT_EQ(m.piece, 36); }
        EXPECT_EQ(search->bookCandidates, 1);
    }
}

TEST_F(ShogiSearchTest, ABookMoveThatIsNotLegalIsNeverOfferedAndTheSearchRunsInstead) {
    // Gote moves first at ply 0, so the records are read rotated onto gote's side.
    struct Case { const char* what; BookPair pair; };
    const Case kCases[] = {
        {"drop of a kind not in hand", {BookSquare(5, 5), BookDrop(4)}},
        {"pawn drop onto a file that has one", {BookSquare(5, 5), BookDrop(1)}},
        {"move from an empty square", {BookSquare(5, 4), BookSquare(5, 5)}},
        {"move of the player's pawn", {BookSquare(3, 4), BookSquare(3, 3)}},
        {"a pawn moving two squares", {BookSquare(7, 5), BookSquare(7, 7)}},
        {"a pawn promoting outside the zone", {BookPromote(BookSquare(7, 6)), BookSquare(7, 7)}},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> book;
        AddBookRecord(book, {c.pair});
        engine->SetJosekiData(book.data(), uint32_t(book.size()));
        Load(SearchBoard().Start());
        search->Configure(1, 2, 0, 0, 0);
        ASSERT_GT(Think(kGote), 0) << c.what;
        EXPECT_EQ(search->bookCandidates, 0) << c.what;
        SShogiMove best;
        search->GetBestMove(best);
        ASSERT_NE(best.to, 0) << c.what;
        EXPECT_EQ(position.IsLegalMove(kGote, best), 1) << c.what;
    }
    // Beside a legal record the bad one is skipped and the legal move is played from the book at once.
    std::vector<uint8_t> book;
    AddBookRecord(book, {{BookSquare(5, 5), BookDrop(4)}});
    AddBookRecord(book, {{BookSquare(7, 6), BookSquare(7, 7)}});
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    Load(SearchBoard().Start());
    search->Configure(1, 4, 0, 0, 0);
    ASSERT_EQ(Think(kGote), 1);
    EXPECT_EQ(search->bookCandidates, 1);
    SShogiMove best;
    search->GetBestMove(best);
    EXPECT_EQ(best.from, SquareOf(3, 3));
    EXPECT_EQ(best.to, SquareOf(3, 4));
}

TEST_F(ShogiSearchTest, AMoveOfferedByTwoRecordsIsPickedAboutTwiceAsOften) {
    std::vector<uint8_t> book;
    AddBookRecord(book, {{BookSquare(7, 6), BookSquare(7, 7)}});
    AddBookRecord(book, {{BookSquare(7, 6), BookSquare(7, 7)}});
    AddBookRecord(book, {{BookSquare(2, 6), BookSquare(2, 7)}});
    engine->SetJosekiData(book.data(), uint32_t(book.size()));
    Load(SearchBoard().Start());
    search->position = position;
    int doubled = 0;
    const int kDraws = 900;
    for (int i = 0; i < kDraws; ++i) {
        SShogiMove m;
        ASSERT_TRUE(search->ConsultBook(kGote, m));
        if (m.to == SquareOf(3, 4)) ++doubled;
    }
    EXPECT_GT(doubled, kDraws * 55 / 100);
    EXPECT_LT(doubled, kDraws * 78 / 100);
}

// The root stores its result in the slot its hash picks. A slot held by another position stays only when
// it was written by this same search (game ply less search ply agree) with more depth still to go.
TEST_F(ShogiSearchTest, TheHashSlotKeepsADeeperEntryOfTheSameSearchAndIsOverwrittenOtherwise) {
    struct Case { const char* what; bool otherHash; int16_t gamePly, searchPly, remaining; bool kept; };
    const Case kCases[] = {
        {"same search, deeper", true, 14, 4, 99, true},
        {"same search, shallower", true, 14, 4, 0, false},
        {"another search, deeper", true, 15, 4, 99, false},
        {"the same position, deeper", false, 14, 4, 99, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Load(SearchBoard().Put(5, 9, 24).Put(5, 1, 40).Put(5, 7, 17).Put(2, 3, 33), 10);
        search->Configure(1, 2, 0, 0, 0);
        search->StartThinking(kGote, position);
        const uint32_t root = position.Hash();
        const uint32_t foreign = c.otherHash ? root ^ (kHashMask + 1) : root;
        SHashEntry& slot = engine->hashTable[root & kHashMask];
        slot.hash = foreign;
        slot.score = 4242;
        slot.gamePly = c.gamePly;
        slot.searchPly = c.searchPly;
        slot.remaining = c.remaining;
        int n = 0;
        while (!search->IsThinkingDone() && n++ < 2000) search->ThinkSlice();
        ASSERT_TRUE(search->IsThinkingDone());
        if (c.kept) {
            EXPECT_EQ(slot.hash, foreign);
            EXPECT_EQ(slot.score, 4242);
            EXPECT_EQ(slot.remaining, c.remaining);
        } else {
            EXPECT_EQ(slot.hash, root);
            EXPECT_EQ(slot.gamePly, 10);
            EXPECT_EQ(slot.searchPly, 0);
            EXPECT_NE(slot.score, 4242);
        }
    }
}

// A capture of anything but a pawn is worth 1500 more while at least two plies remain. A lance taking on the
// corner square sees only the wall around it, so no threat term blurs the difference.
TEST_F(ShogiSearchTest, ACaptureOfMoreThanAPawnGains1500UnlessTheSearchIsNearItsEnd) {
    struct Case { const char* what; uint8_t captured; int32_t bonus; };
    const Case kCases[] = {{"a gold", 21, 1500}, {"a tokin", 25, 1500}, {"a pawn", 17, 0}, {"a dragon", 31, 1500}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Load(SearchBoard().Put(9, 9, 24).Put(9, 1, 40).Put(1, 5, 34).Put(1, 9, c.captured), 30);
        const SShogiMove capture{uint8_t(SquareOf(1, 5)), uint8_t(SquareOf(1, 9)), 34, c.captured, 0, 0, 0};
        int32_t scores[2] = {};
        for (int32_t remaining : {1, 2}) {
            SShogiMove m = capture;
            position.ScoreMoves(0, 0, kGote, 1, &m, 3, 3 + remaining);
            scores[remaining - 1] = m.score;
        }
        EXPECT_EQ(scores[1] - scores[0], c.bonus);
    }
}

// A losing pawn move, or a losing drop of a pawn, lance or knight, is marked bad; other losing moves and
// moves that do not lose are not.
TEST_F(ShogiSearchTest, OnlyALosingPawnMoveOrLightDropIsMarkedBad) {
    struct Case { const char* what; int fromFile, fromRank; uint8_t piece; bool loses, bad; };
    const Case kCases[] = {
        {"pawn into the enemy pawn", 5, 4, 33, true, true},
        {"silver into the enemy pawn", 5, 4, 36, true, false},
        {"pawn dropped before the enemy pawn", 0, 0, 33, true, true},
        {"lance dropped before the enemy pawn", 0, 0, 34, true, true},
        {"knight dropped before the enemy pawn", 0, 0, 35, true, true},
        {"gold dropped before the enemy pawn", 0, 0, 37, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SearchBoard b;
        b.Put(9, 9, 24).Put(1, 1, 40).Put(5, 6, 17).Put(4, 7, 21);
        if (c.fromFile != 0) b.Put(c.fromFile, c.fromRank, c.piece);
        else b.hands[c.piece] = 1;
        Load(b, 30);
        SShogiMove m{uint8_t(c.fromFile != 0 ? SquareOf(c.fromFile, c.fromRank) : 0), uint8_t(SquareOf(5, 5)),
                     c.piece, 0, 0, 0, 0};
        position.ScoreMoves(0, 0, kGote, 1, &m, 3, 4);
        EXPECT_EQ(m.score < 0, c.loses) << m.score;
        EXPECT_EQ(m.bad, c.bad ? 1 : 0) << m.score;
    }
}

// The move list comes out best first down to the first move scored below -100; what follows it is left as
// the sort found it, and every one of those scores no better than that move.
TEST_F(ShogiSearchTest, MovesAreOrderedBestFirstUntilOneScoresBelowMinus100) {
    SearchBoard b;
    b.Start();
    b.hands[33] = 1;
    b.hands[36] = 1;
    Load(b, 30);
    SShogiMove list[kMaxMoves];
    const int32_t n = position.GenerateMoves(kGote, list, nullptr);
    ASSERT_GT(n, 20);
    SShogiMove scored[kMaxMoves];
    std::memcpy(scored, list, sizeof(SShogiMove) * size_t(n));
    position.ScoreMoves(0, 0, kGote, n, scored, 0, 4);
    position.OrderMoves(0, 0, kGote, n, list, 0, 4);
    int32_t stop = n;
    for (int32_t i = 0; i < n; ++i)
        if (list[i].score < -100) {
            stop = i;
            break;
        }
    ASSERT_LT(stop, n - 1) << "the fixture needs moves below -100";
    for (int32_t i = 1; i <= stop; ++i) EXPECT_GE(list[i - 1].score, list[i].score) << i;
    for (int32_t i = stop + 1; i < n; ++i) EXPECT_LE(list[i].score, list[stop].score) << i;
    // The same moves with the same scores, only their order changed.
    auto key = [](const SShogiMove& m) {
        return (int64_t(m.score) << 32) | (int64_t(m.from) << 24) | (int64_t(m.to) << 16) | (int64_t(m.piece) << 8) |
               int64_t(m.promote);
    };
    std::vector<int64_t> before, after;
    for (int32_t i = 0; i < n; ++i) before.push_back(key(scored[i])), after.push_back(key(list[i]));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    // Three losing moves X > Z > Y listed Y, X, Z: X comes first and ends the sort, Y and Z stay unsorted.
    std::vector<SShogiMove> losing;
    for (int32_t i = 0; i < n; ++i)
        if (scored[i].score < -100) losing.push_back(scored[i]);
    std::sort(losing.begin(), losing.end(), [](const SShogiMove& a, const SShogiMove& c) { return a.score > c.score; });
    ASSERT_GE(losing.size(), 3u);
    const SShogiMove x = losing.front(), y = losing.back(), z = losing[losing.size() / 2];
    ASSERT_GT(x.score, z.score);
    ASSERT_GT(z.score, y.score);
    SShogiMove three[3] = {y, x, z};
    position.OrderMoves(0, 0, kGote, 3, three, 0, 4);
    EXPECT_EQ(three[0].to, x.to);
    EXPECT_EQ(three[0].score, x.score);
    EXPECT_EQ(three[1].score, y.score);
    EXPECT_EQ(three[2].score, z.score);
}

// ---- evaluation

TEST_F(ShogiSearchTest, BeforePlyTwentyThePlacementIsTheRankAndFormationTablesAlone) {
    Load(SearchBoard().Put(5, 9, 24).Put(5, 1, 40), 0);
    const ShogiTables& t = Tables();
    struct Case { uint8_t code; int file, rank; int32_t value; };
    const Case kCases[] = {
        {17, 5, 2, 15}, {17, 5, 5, 3}, {18, 1, 9, 9}, {34, 1, 1, -9}, {39, 2, 7, -10}, {23, 8, 7, -5},
        {20, 5, 7, 10},   // silver in formation 0
        {21, 6, 8, 1},    // gold in formation 0
        {24, 5, 1, 800},  // the entering-king values of rank 1
        {20, 5, 5, -10},  // everywhere else a formation says -10
        {22, 5, 5, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(t.pieceSquare[c.code][SquareOf(c.file, c.rank)], c.value) << int(c.code) << " " << c.file << "-" << c.rank;
    // Later in the game the distance to the kings counts: a silver beside its own king gains.
    Load(SearchBoard().Put(5, 9, 24).Put(5, 1, 40), 60);
    position.BuildPieceSquareTable(1, 0, kGote);
    EXPECT_GT(Tables().pieceSquare[20][SquareOf(5, 8)], -10);
}

// Sente's formation, read back from where the placement table puts a sente silver before ply 20 (the
// stage factor is 0, so those entries are the formation table alone): the silver's values on 5-7, 8-7,
// 7-7, 3-5 and 4-7 tell the eight formations apart.
TEST_F(ShogiSearchTest, TheSenteFormationFollowsWhereTheRooksAndBishopsStand) {
    struct Signature { int32_t v57, v87, v77, v35, v47; };
    const Signature kSilver[8] = {
        {10, 7, -8, -10, -10}, {10, -5, -8, -10, -10}, {-10, -10, -10, -10, 5}, {-10, -7, 4, -10, -10},
        {5, -10, -10, -10, 8}, {4, 8, 10, -10, 0},     {-10, -10, 0, -10, -10}, {-10, -10, 0, 5, -10},
    };
    struct Case {
        const char* what;
        int32_t strategy;
        int sRookFile, sRookRank, gRookFile, gRookRank;  // file 0: in hand
        bool sBishopInHand, gBishopInHand;
        int32_t formation;
    };
    const Case kCases[] = {
        {"both rooks on files 1-4", 1, 2, 8, 2, 2, false, false, 0},
        {"a sente rook in hand counts as square 1", 1, 0, 0, 2, 2, false, false, 0},
        {"the same rook on file 8 instead", 1, 8, 8, 2, 2, false, false, 7},
        {"gote's rook on file 5", 1, 2, 8, 5, 2, false, false, 1},
        {"both rooks on files 1-5", 1, 5, 8, 4, 2, false, false, 2},
        {"both rooks on files 6-9", 1, 8, 8, 8, 2, false, false, 3},
        {"sente's rook on file 5, gote's on file 8", 1, 5, 8, 8, 2, false, false, 7},
        {"sente's rook on file 5, gote's on 1-4", 1, 5, 8, 3, 2, false, false, 2},
        {"both bishops exchanged", 1, 8, 8, 2, 2, true, true, 5},
        {"only sente's bishop in hand", 1, 8, 8, 2, 2, true, false, 7},
        {"strategy 4 stops after the third test", 4, 8, 8, 2, 2, true, true, 1},
        {"strategy 4 keeps the first tests", 4, 2, 8, 2, 2, false, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SearchBoard b;
        b.Put(5, 9, 24).Put(5, 1, 40);
        if (c.sRookFile != 0) b.Put(c.sRookFile, c.sRookRank, 23);
        else b.hands[23] = 1;
        if (c.gRookFile != 0) b.Put(c.gRookFile, c.gRookRank, 39);
        else b.hands[39] = 1;
        if (c.sBishopInHand) b.hands[22] = 1;
        else b.Put(7, 9, 22);
        if (c.gBishopInHand) b.hands[38] = 1;
        else b.Put(3, 1, 38);
        Load(b, 0);
        search->Configure(c.strategy, 4, 0, 0, 0);
        search->StartThinking(kGote, position);
        const auto& silver = Tables().pieceSquare[20];
        const Signature& w = kSilver[c.formation];
        EXPECT_EQ(silver[SquareOf(5, 7)], w.v57);
        EXPECT_EQ(silver[SquareOf(8, 7)], w.v87);
        EXPECT_EQ(silver[SquareOf(7, 7)], w.v77);
        EXPECT_EQ(silver[SquareOf(3, 5)], w.v35);
        EXPECT_EQ(silver[SquareOf(4, 7)], w.v47);
    }
}

// A dragon or a horse is no longer a rook or a bishop: the formations are read from the unpromoted pieces
// alone, so a position with a promoted piece places silvers, golds and kings as the same position without it.
TEST_F(ShogiSearchTest, PromotedRooksAndBishopsLeaveTheFormationsAsTheyWere) {
    struct Case {
        const char* what;
        uint8_t promoted;
        int file, rank;
        int sRookFile, gRookFile;  // rank 8 for sente, 2 for gote; file 0: none on the board
        bool bishopsInHand;        // both bishops in hand, else none anywhere
    };
    const Case kCases[] = {
        {"a sente dragon on file 8 beside gote's rook on file 2", 31, 8, 3, 0, 2, false},
        {"a gote dragon on file 5 beside sente's rook on file 2", 47, 5, 7, 2, 0, false},
        {"a sente horse while both bishops were exchanged", 30, 5, 5, 8, 2, true},
        {"a gote horse while both bishops were exchanged", 46, 5, 5, 8, 2, true},
    };
    const uint8_t kFormed[] = {20, 21, 24, 36, 37, 40};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> tables[2];
        for (int with = 0; with < 2; ++with) {
            SearchBoard b;
            b.Put(5, 9, 24).Put(5, 1, 40);
            if (c.sRookFile != 0) b.Put(c.sRookFile, 8, 23);
            if (c.gRookFile != 0) b.Put(c.gRookFile, 2, 39);
            if (c.bishopsInHand) b.hands[22] = b.hands[38] = 1;
            if (with == 1) b.Put(c.file, c.rank, c.promoted);
            Load(b, 0);
            search->Configure(1, 4, 0, 0, 0);
            search->StartThinking(kGote, position);
            for (uint8_t k : kFormed)
                for (int r = 1; r <= 9; ++r)
                    for (int f = 1; f <= 9; ++f) tables[with].push_back(Tables().pieceSquare[k][SquareOf(f, r)]);
        }
        EXPECT_EQ(tables[1], tables[0]);
    }
}

// The root-move bonus of each strategy, the position being the one after the move.
TEST_F(ShogiSearchTest, EachStrategyRewardsItsOwnOpeningMoves) {
    struct Case {
        const char* what;
        int32_t strategy;
        uint8_t piece;
        int f0, r0, f1, r1;  // f0 0: a drop
        int32_t bonus;
    };
    const Case kCases[] = {
        {"bishop to the edge", 9, 38, 2, 2, 1, 3, -10},
        {"knight to the edge", 3, 35, 2, 1, 1, 3, -10},
        {"no edge rule for strategy 6", 6, 38, 2, 2, 1, 3, 0},
        {"1: pawn 3-4 early", 1, 33, 3, 3, 3, 4, 15},
        {"1: pawn 4-4 early", 1, 33, 4, 3, 4, 4, 12},
        {"3: pawn 8-4", 3, 33, 8, 3, 8, 4, 15},
        {"7: pawn 8-5", 7, 33, 8, 4, 8, 5, 10},
        {"2: the rook still home", 2, 33, 1, 3, 1, 4, -10},
        {"2: pawn 4-4", 2, 33, 4, 3, 4, 4, 12},
        {"5: sente pawn 7-6", 5, 17, 7, 7, 7, 6, 15},
        {"5: sente pawn 6-6", 5, 17, 6, 7, 6, 6, 12},
        {"6: pawn 3-4", 6, 33, 3, 3, 3, 4, 20},
        {"6: pawn 2-4", 6, 33, 2, 3, 2, 4, -10},
        {"9: knight from 2-1", 9, 35, 2, 1, 3, 3, -20},
        {"9: bishop 3-3", 9, 38, 2, 2, 3, 3, 10},
        {"9: pawn 4-5", 9, 33, 4, 4, 4, 5, -10},
        {"10: pawn from 3-3", 10, 33, 3, 3, 3, 4, 5},
        {"10: pawn from 2-4", 10, 33, 2, 4, 2, 5, -10},
        {"11: knight from 8-1", 11, 35, 8, 1, 7, 3, -20},
        {"11: pawn 3-4", 11, 33, 3, 3, 3, 4, 15},
        {"8: a drop has no bonus", 8, 33, 0, 0, 5, 5, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SearchBoard b;
        b.Start();
        const SShogiMove m{uint8_t(c.f0 != 0 ? SquareOf(c.f0, c.r0) : 0), uint8_t(SquareOf(c.f1, c.r1)), c.piece, 0, 0, 0, 0};
        if (c.f0 != 0) b.Put(c.f0, c.r0, 0);
        b.Put(c.f1, c.r1, c.piece);
        Load(b, 2);
        search->Configure(c.strategy, 4, 0, 0, 0);
        search->position = position;
        EXPECT_EQ(search->StrategyMoveBonus(m), c.bonus);
    }
    // Strategies 7 and 8 add a draw of 0..11 to a pawn's move on the board.
    Load(SearchBoard().Start(), 2);
    search->Configure(8, 4, 0, 0, 0);
    search->position = position;
    bool varied = false;
    int32_t first = -1;
    for (int i = 0; i < 60; ++i) {
        const int32_t v = search->StrategyMoveBonus(SShogiMove{uint8_t(SquareOf(1, 3)), uint8_t(SquareOf(1, 4)), 33, 0, 0, 0, 0});
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 11);
        if (first < 0) first = v;
        else if (v != first) varied = true;
    }
    EXPECT_TRUE(varied);
}

// The threat term is scaled by the style and the parity of the ply, truncating towards zero: attacking
// presses on the computer's own plies, defending on the other's, balanced takes three quarters.
TEST_F(ShogiSearchTest, TheStyleScalesTheThreatByThePly) {
    // Sente's rook attacks an undefended gote gold.
    Load(SearchBoard().Put(5, 9, 24).Put(1, 1, 40).Put(5, 5, 23).Put(5, 3, 37), 0);
    const int32_t t = position.ThreatValue(kSente);
    ASSERT_GT(t, 0);
    const int32_t base = position.Evaluate(3, 0, kSente) - t;  // style 3 leaves the threat as it is
    struct Case { int32_t style, ply; int32_t threat; };
    const Case kCases[] = {
        {0, 0, 3 * t / 4}, {0, 1, 3 * t / 4}, {1, 1, 2 * t / 3}, {1, 2, 3 * t / 2},
        {2, 1, 3 * t / 2}, {2, 2, 2 * t / 3}, {3, 1, t},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(position.Evaluate(c.style, c.ply, kSente), base + c.threat) << c.style << "/" << c.ply;
    // From gote's side the threat is gote's own, and the sum is turned round.
    const int32_t tg = position.ThreatValue(kGote);
    EXPECT_EQ(position.Evaluate(0, 0, kGote), -(base + 3 * tg / 4));
}

// An empty square on the enemy's last two ranks is a threat when a piece can go there with profit, here a
// rook that promotes on arrival; the same empty square elsewhere is none.
TEST_F(ShogiSearchTest, AnEmptySquareInTheEnemysLastRanksCountsAsAThreat) {
    struct Case { int rookRank; bool threat; };
    for (const Case c : {Case{4, true}, Case{6, false}}) {
        // The rook on file 1 can reach 1-2 (promoting) but nothing of gote's stands anywhere in reach.
        Load(SearchBoard().Put(5, 9, 24).Put(9, 1, 40).Put(1, c.rookRank, 23), 0);
        if (!c.threat) {
            // Rank 6: the rook's only empty targets in ranks 1-2 lie behind a sente pawn of its own.
            Load(SearchBoard().Put(5, 9, 24).Put(9, 1, 40).Put(1, 6, 23).Put(1, 5, 17), 0);
        }
        EXPECT_EQ(position.ThreatValue(kSente) > 0, c.threat) << c.rookRank;
    }
}

TEST_F(ShogiSearchTest, TheExchangeValueStopsWhenCapturingNoLongerPays) {
    // Gote's silver, attacked by a sente pawn only, defended by a gote gold only.
    Load(SearchBoard().Put(9, 9, 24).Put(1, 1, 40).Put(5, 4, 36).Put(5, 5, 17).Put(5, 3, 37), 0);
    const int32_t s0 = position.Score();
    CKyokumen line = position;
    line.DoMove(kSente, SShogiMove{uint8_t(SquareOf(5, 5)), uint8_t(SquareOf(5, 4)), 17, 36, 0, 0, 0});
    const int32_t s1 = line.Score();
    line.DoMove(kGote, SShogiMove{uint8_t(SquareOf(5, 3)), uint8_t(SquareOf(5, 4)), 37, 17, 0, 0, 0});
    const int32_t s2 = line.Score();
    const int32_t want = std::max(0, std::min(s1, s2) - s0);
    EXPECT_GT(want, 0);
    EXPECT_EQ(position.ExchangeValue(SquareOf(5, 4), kSente), want);
    // Nothing of sente's attacks gote's gold.
    EXPECT_EQ(position.ExchangeValue(SquareOf(5, 3), kSente), 0);
    // The position is as it was.
    EXPECT_EQ(position.Score(), s0);
    EXPECT_EQ(position.At(SquareOf(5, 4)), 36);
}

}  // namespace
