/*
 * Picks the computer's move by an alpha-beta search spread over short time slices. StartThinking
 * resets the state; repeated ThinkSlice calls then run Search, one ply deeper after each finished
 * iteration, until the depth, the time limit or a book move ends the thinking. Stage, cursor, move
 * list and best score are kept per ply in the object, so a search stopped by the clock returns
 * kScoreTimeOut and the next slice walks back down to the move it stood on. The result is left in
 * variation[0][0], where an empty move means resignation. Slice timing lives in one global clock.
 */
#include "src/minigame/16Shogi/shogi_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/os/tick_clock.h"
#include "src/cse/font.h"

namespace mng_shogi {

namespace {

ShogiTiming g_shogiTiming;

// Highest list index tried at each ply. The test in Search is inclusive, so the root may try 61
// moves.
constexpr int32_t kWidthLimit[kSearchPlies] = {60, 32, 24, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr uint8_t kNoHands[kHandBytes] = {};

int32_t SearchOpponent(int32_t side) { return side == kSente ? kGote : kSente; }

// A book square number (1..81, rank by rank from file 1) on the board, turned round when the record's first
// mover plays gote.
int32_t BookSquare(int32_t n, bool firstMoverSente) {
    // Square 25 gives file 7, rank 3; turned round it is file 3, rank 7.
    const int32_t f = (n - 1) % 9 + 1, r = (n - 1) / 9 + 1;
    return firstMoverSente ? SquareOf(f, r) : SquareOf(10 - f, 10 - r);
}

// A pair the book may hold: target 1..81 or 101..181, source 1..81 or 101..107.
bool BookPairValid(uint8_t t, uint8_t s) {
    const bool target = (t >= 1 && t <= 81) || (t >= 101 && t <= 181);
    const bool source = (s >= 1 && s <= 81) || (s >= 101 && s <= 107);
    return target && source;
}
bool BookPairEnds(uint8_t t) { return t == 0 || t == 255; }

// The book tracks no hands and trusts its records: a drop of a kind not in hand, a move of a square that
// holds no piece of ours, a step the piece cannot make or a promotion it cannot take would corrupt the
// position or end the game in a resignation, so only a move the mover could really play is offered.
bool BookMovePlayable(CKyokumen& p, int32_t side, const SShogiMove& m) {
    if (p.IsLegalMove(side, m) != 1 || p.CheckMoveShape(m) != 1) return false;
    if (m.promote == 0) return true;
    // A promotion needs the move to start or end in the mover's far three ranks, and a drop, with
    // from 0, can't promote.
    auto inZone = [side](int32_t sq) { return side == kSente ? RankOf(sq) <= 3 : RankOf(sq) >= 7; };
    return m.from != 0 && IsPromotable(m.piece) && (inZone(m.from) || inZone(m.to));
}

}  // namespace

ShogiTiming& ShogiClock() { return g_shogiTiming; }

void ShogiTimerInit() {
    // Must run before any thinking: while the budget is 0, ThinkSlice doesn't search at all.
    g_shogiTiming.ticksPerMs = uint32_t(plat::os::QueryPerformanceFrequency() / 1000);
    g_shogiTiming.sliceBudget = 30u * g_shogiTiming.ticksPerMs;
}

uint32_t ShogiNow() { return uint32_t(uint64_t(plat::os::QueryPerformanceCounter())); }

// Unsigned subtraction stays right across one wrap of the 32-bit counter. The result is capped at
// the budget, so a full slice shows as equal to it, and callers test with >=.
uint32_t ShogiElapsed(uint32_t now, uint32_t start) { return std::min(now - start, g_shogiTiming.sliceBudget); }

void ShogiSplitMilliseconds(uint32_t ms, uint32_t* seconds, uint32_t* microseconds) {
    if (seconds != nullptr) *seconds = ms / 1000u;
    if (microseconds != nullptr) *microseconds = (ms % 1000u) * 1000u;
}

uint32_t ShogiBatchThreshold(uint32_t n) {
    // Reckons 0.15 ms a move and keeps 1 ms in reserve: for 100 moves in a 30 ms slice the batch
    // must start within 14 ms.
    const uint32_t perMove = g_shogiTiming.ticksPerMs * 15u / 100u;
    return g_shogiTiming.sliceBudget - n * perMove - g_shogiTiming.ticksPerMs;
}

bool ShogiResigns(int32_t mode, int32_t v, int32_t previous) {
    if (v == -kScoreWin) return false;
    // Mode 1 gives up on a sudden fall or a hopeless score: -2100 after -400 is a drop of 1700 and
    // resigns, -2100 after -1000 does not. Mode 2 needs a worse score and a larger fall.
    if (mode == 1) return (v < -2000 && v - previous < -1500) || v < -3000;
    if (mode == 2) return (v < -3000 && v - previous < -2000) || v < -5000;
    return false;
}

// ---- engine

CShogiEngine::CShogiEngine() : hashTable(new SHashEntry[kHashEntries]()) {
    position.Setup(0, kInitialDiagram, kNoHands);
}

CShogiEngine::~CShogiEngine() { delete[] hashTable; }

void CShogiEngine::SetStrategy(int32_t s, int32_t sideToPlay) {
    strategy = s;
    side = sideToPlay;
    // Strategies 6 to 8 play without the book. Changing to another strategy doesn't restore the
    // count; only SetJosekiData sets it again.
    if (s >= 6 && s <= 8) josekiCount = 0;
}

void CShogiEngine::SetJosekiData(const uint8_t* data, uint32_t size) {
    // The book data is only referenced, not copied, so it must outlive its use here. An incomplete
    // record at the end is left out of the count.
    josekiData = data;
    if (data != nullptr) josekiCount = int32_t(size / uint32_t(kJosekiRecordBytes));
    if (g_pFont == nullptr) return;
    if (data != nullptr && size >= 10) {
        for (uint32_t i = 0; i < 10; ++i) g_pFont->Printf("0x%2x, ", data[i]);
        g_pFont->Printf("0x%2x\n", data[0]);
    } else if (data == nullptr) {
        g_pFont->Printf("JosekiData     NULL\n");
    }
}

void CShogiEngine::MatchJoseki(SShogiMove& out, int32_t a, int32_t b, int32_t record, const CKyokumen& current) {
    // An empty move, with to 0, is the answer for no match; the early returns below rely on it.
    out = SShogiMove{};
    if (josekiData == nullptr || record < 0 || record >= josekiCount) return;
    if (b < 0 || b > kJosekiLastPly) return;
    const uint8_t* pairs = josekiData + size_t(record) * kJosekiRecordBytes;
    const int32_t other = SearchOpponent(a);
    // Plies alternate, so on an even ply the side to move also made the first move; on ply 3 it
    // was the other side.
    const int32_t firstMover = (b & 1) == 0 ? a : other;
    const bool senteFirst = firstMover == kSente;
    // The replay runs on a raw board of its own: only the pieces' places matter, not attacks or hash.
    uint8_t board[kSquareSpan] = {};
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f) board[SquareOf(f, r)] = kInitialDiagram[(r - 1) * 9 + (9 - f)];
    for (int32_t m = 0; m < b; ++m) {
        // Each ply is a pair, target then source. A source above 100 is a drop of kind s - 100,
        // and a target above 100 promotes on square t - 100: 125 means square 25 with promotion.
        const uint8_t t = pairs[2 * m], s = pairs[2 * m + 1];
        if (BookPairEnds(t) || !BookPairValid(t, s)) return;
        const int32_t mover = (m & 1) == 0 ? firstMover : SearchOpponent(firstMover);
        uint8_t piece;
        if (s > 100) {
            piece = uint8_t((s - 100) | mover);
        } else {
            const int32_t from = BookSquare(s, senteFirst);
            piece = board[from];
            board[from] = 0;
        }
        if (t > 100) board[BookSquare(t - 100, senteFirst)] = uint8_t(piece | 8);
        else board[BookSquare(t, senteFirst)] = piece;
    }
    // All 81 squares must agree, so a game reached by another move order still matches, while one
    // from a different starting setup normally falls out here.
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f)
            if (board[SquareOf(f, r)] != current.At(SquareOf(f, r))) return;
    const uint8_t t = pairs[2 * b], s = pairs[2 * b + 1];
    if (BookPairEnds(t) || !BookPairValid(t, s)) return;
    SShogiMove m;
    if (s > 100) {
        m.from = 0;
        m.piece = uint8_t((s - 100) | a);
    } else {
        m.from = uint8_t(BookSquare(s, senteFirst));
        m.piece = board[m.from];
    }
    m.to = uint8_t(BookSquare(t > 100 ? t - 100 : t, senteFirst));
    m.captured = board[m.to];
    m.promote = t > 100 ? 1 : 0;
    out = m;
}

// ---- search

CShogiSearch::CShogiSearch() {
    position.Setup(0, kInitialDiagram, kNoHands);
    std::memset(Tables().hashHistory, 0, sizeof(Tables().hashHistory));
    std::memset(Tables().checkHistory, 0, sizeof(Tables().checkHistory));
}

// Call before StartThinking, which builds the piece square table from strategy and style and draws
// the ordering flag from the threshold.
void CShogiSearch::Configure(int32_t s, int32_t depth, int32_t resign, int32_t st, int32_t threshold) {
    // Out-of-range values from a record would index past the per-ply tables: they are held to what the
    // search can run.
    strategy = s >= 1 && s <= 11 ? s : 1;
    maxDepth = std::clamp(depth, 1, kMaxSearchDepth);
    resignMode = std::clamp(resign, 0, 2);
    style = std::clamp(st, 0, 2);
    randomThreshold = std::clamp(threshold, 0, 16);
}

void CShogiSearch::StartThinking(int32_t sideToMove, const CKyokumen& source) {
    // Kept before the new search overwrites it: ShogiResigns measures the fall from the last
    // thinking's score.
    previousScore = lastScore;
    if (engine != nullptr && (engine->strategy != strategy || engine->side != sideToMove))
        engine->SetStrategy(strategy, sideToMove);
    side = sideToMove;
    iterationDone = 0;
    rootPly = 0;
    depthSchedule[0] = 1;
    thinking = 1;
    // The flag adds no chance to the ordering itself. When set, ScoreMoves leaves out the sliding
    // lines, so moves are ranked more coarsely.
    randomOrdering = int32_t(ShogiRandom(16)) < randomThreshold ? 1 : 0;
    // Zero marks the first entry of this thinking, the one time Search asks the book.
    entryCount = 0;
    std::fill(std::begin(stage), std::end(stage), 0);
    if (engine != nullptr)
        for (int32_t i = 0; i < kHashEntries; ++i) {
            SHashEntry& e = engine->hashTable[i];
            e.hash = 0;
            e.move = SShogiMove{};
            e.gamePly = e.searchPly = e.remaining = 0;
        }
    hasPreferredMoves = 0;
    // The search makes and takes back moves on its own copy, so the game's position isn't
    // disturbed.
    position = source;
    position.BuildPieceSquareTable(strategy, style, sideToMove);
    thinkStart = ShogiNow();
}

int32_t CShogiSearch::TimeUp() const {
    return ShogiElapsed(ShogiNow(), sliceStart) >= ShogiClock().sliceBudget ? 1 : 0;
}

void CShogiSearch::ThinkSlice() {
    ShogiTiming& clock = ShogiClock();
    sliceStart = ShogiNow();
    sliceElapsed = 0;
    if (clock.sliceBudget > 0) {
        while (thinking != 0) {
            const int32_t v = Search(side, -kScoreWindow, kScoreWindow, 0, depthSchedule[0]);
            // Search sets this only when the root has finished a whole depth. Without it, v may be
            // just the time-out mark.
            if (iterationDone != 0) {
                iterationDone = 0;
                completedScore = v;
                if (depthSchedule[0] < kMaxSearchDepth) depthSchedule[0] += 1;
                else thinking = 0;
            }
            lastScore = v;
            // An unfinished iteration can already have a real best score at the root, and its move
            // is then in variation[0][0], so the score follows it.
            if (best[0] != kScoreInitial && best[0] != kScoreTimeOut && best[0] != -kScoreTimeOut) completedScore = best[0];
            sliceElapsed = ShogiElapsed(ShogiNow(), sliceStart);
            // The aborted flag is needed besides the clock: a batch may be put off with time still
            // left, and without the flag the loop would retry it at once.
            if (clock.sliceAborted != 0 || sliceElapsed >= clock.sliceBudget) break;
        }
    }
    const uint32_t ticksPerSecond = clock.ticksPerMs * 1000u;
    const uint32_t seconds = ticksPerSecond != 0 ? (ShogiNow() - thinkStart) / ticksPerSecond : 0;
    // The limit is in whole seconds and must be exceeded. Depth 1 has to be finished first, so
    // that there is a move to play. lastScore may hold the time-out mark here and is replaced by
    // the last real score before resignation is judged.
    if (thinking != 0 && int64_t(seconds) > int64_t(thinkLimit) && depthSchedule[0] > 1) {
        lastScore = completedScore;
        thinking = 0;
    }
    if (thinking == 0) {
        // Clearing the root move is how a resignation is reported.
        if (ShogiResigns(resignMode, lastScore, previousScore)) variation[0][0] = SShogiMove{};
    }
    clock.sliceAborted = 0;
}

int32_t CShogiSearch::GetThinkingPercent() const {
    if (stage[0] < 2) return 0;
    // The preferred pass is held at 10 so that its short list doesn't look like nearly finished
    // work. The full list then covers the other 90: move 20 of 80 gives 32. The figure starts over
    // with each depth.
    if ((stage[0] == 2 && hasPreferredMoves != 0 && cursor[0] > 0) || count[0] == 0) return 10;
    if (hasPreferredMoves != 0) return cursor[0] * 90 / count[0] + 10;
    return cursor[0] * 100 / count[0];
}

bool CShogiSearch::ConsultBook(int32_t sideToMove, SShogiMove& out) {
    bookCandidates = 0;
    if (engine == nullptr || engine->josekiData == nullptr || engine->josekiCount <= 0) return false;
    // The root's move list serves as scratch space, which is free because the book is asked before
    // any search has filled it.
    SShogiMove* candidates = &lists[0][0];
    int32_t n = 0;
    for (int32_t i = 0; i < engine->josekiCount; ++i) {
        SShogiMove m;
        engine->MatchJoseki(m, sideToMove, position.Ply(), i, position);
        if (m.to == 0) continue;
        if (!BookMovePlayable(position, sideToMove, m)) continue;
        candidates[n++] = m;
        if (n >= kJosekiCandidates) break;
    }
    bookCandidates = n;
    if (n == 0) return false;
    // Records that offer the same move are not merged, so a move found in several is more likely
    // to be drawn.
    const SShogiMove m = candidates[ShogiRandom(uint32_t(n))];
    // Without captured pieces in hand there is nothing to drop.
    if (position.CapturesDiscarded() != 0 && m.from == 0) return false;
    out = m;
    return true;
}

int32_t CShogiSearch::MoveLoop(int32_t s, int32_t alpha, int32_t beta, int32_t ply, int32_t depth,
                               const SShogiMove& m, bool& cut) {
    path[ply] = m;
    position.DoMove(s, m);
    if (ply == 0) {
        const int32_t bonus = StrategyMoveBonus(m);
        // The bonus is kept from sente's point of view, hence the sign change for gote. It is set
        // once per root move and holds for the whole subtree.
        position.RootBonus() = s == kGote ? -bonus : bonus;
    }
    // The child sees the window negated and swapped, with its upper end tightened by the best
    // score found so far.
    const int32_t v = -Search(SearchOpponent(s), -beta, -std::max(alpha, best[ply]), ply + 1, depth);
    // The move is taken back before the time-out is checked, so the board is at the root again
    // whenever a slice ends.
    position.UndoMove(s, m);
    if (v == -kScoreTimeOut) return kScoreTimeOut;
    if (v > best[ply]) {
        best[ply] = v;
        variation[ply][0] = m;
        // The child's line is appended one column later: at ply 0 and depth 3, columns 1 and 2
        // come from columns 0 and 1 of ply 1.
        if (ply + 1 < depth)
            for (int32_t k = 1; k <= depth - ply - 1; ++k) variation[ply][k] = variation[ply + 1][k - 1];
    }
    cut = best[ply] >= beta;
    return 0;
}

void CShogiSearch::Store(int32_t alpha, int32_t beta, int32_t ply, int32_t depth) {
    if (engine == nullptr) return;
    SHashEntry& slot = engine->hashTable[position.Hash() & kHashMask];
    // A different position keeps the slot only if it was stored from the same root and had more
    // depth left. An entry from ply 2 at game ply 32 and a node at ply 3, game ply 33 share root
    // 30.
    if (slot.hash != position.Hash() && slot.gamePly - slot.searchPly == position.Ply() - ply &&
        slot.remaining > depth - ply)
        return;
    slot.hash = position.Hash();
    // When no move beat alpha, none is known to be good, so an empty one is stored and
    // CollectPreferredMoves passes over it.
    slot.move = best[ply] > alpha ? variation[ply][0] : SShogiMove{};
    slot.score = best[ply];
    // 1 marks an upper bound, 2 a lower bound after a cutoff, 0 an exact score.
    slot.bound = int16_t(best[ply] <= alpha ? 1 : (best[ply] >= beta ? 2 : 0));
    slot.gamePly = int16_t(position.Ply());
    slot.searchPly = int16_t(ply);
    slot.remaining = int16_t(depth - ply);
}

int32_t CShogiSearch::Search(int32_t s, int32_t alpha, int32_t beta, int32_t ply, int32_t depth) {
    ShogiTiming& clock = ShogiClock();
    if (ply == 0 && entryCount == 0) {
        SShogiMove m;
        if (ConsultBook(s, m)) {
            variation[0][0] = m;
            for (int32_t k = 1; k < kVariationColumns; ++k) variation[0][k] = SShogiMove{};
            thinking = 0;
            return 0;
        }
    }
    entryCount += 1;

    if (ply == 1) {
        // The history tables stop at the last ply they hold; later plies are never compared.
        const int32_t n = std::min(position.Ply(), kHistoryPlies - 1);
        const int32_t h = int32_t(position.Hash());
        const ShogiTables& t = Tables();
        int32_t seen = 0;
        // Steps of two compare only positions with the same side to move.
        for (int32_t k = n; k > 0; k -= 2)
            if (t.hashHistory[k] == h) ++seen;
        if (seen >= 3) {
            int32_t checking = 0;
            // The result is from the view of s, who answers the root move. If the root mover's
            // plies gave check throughout the repetition, s wins; if those of s did, s loses;
            // otherwise the repetition scores 0.
            for (int32_t k = n; k > 0 && t.checkHistory[k] != 0 && checking <= 3; k -= 2)
                if (t.hashHistory[k] == h) ++checking;
            if (checking == 3) return kScoreWin;
            int32_t checked = 0;
            for (int32_t k = n; k > 1 && t.checkHistory[k - 1] != 0 && checked <= 3; k -= 2)
                if (t.hashHistory[k] == h) ++checked;
            return checked == 3 ? -kScoreWin : 0;
        }
    }

    if ((ply >= depth && depth > 0) || (depth == 0 && ply == 1)) {
        const int32_t king = s == kSente ? position.SenteKing() : position.GoteKing();
        // Moves are generated at a leaf only when the king is attacked, to tell mate from an
        // ordinary position that can be evaluated.
        if (king != 0 && position.Attacks(SearchOpponent(s), king) != 0 &&
            position.GenerateMoves(s, lists[std::min(ply, kSearchPlies - 1)], nullptr) == 0)
            return -kScoreWin;
        return position.Evaluate(style, ply, s);
    }

    SShogiMove* list = lists[ply];
    bool cut = false;
    // Stages run 0 collect, 2 try preferred moves, 3 generate all, 4 try those, 5 store. A resumed
    // node enters at its saved stage and skips the work already done.
    if (stage[ply] == 0) {
        best[ply] = kScoreInitial;
        count[ply] = CollectPreferredMoves(s, ply, list);
        if (ply == 0 && count[ply] != 0) hasPreferredMoves = 1;
        // The stage stays 0 when there is too little time, so the next slice collects the moves
        // afresh.
        if (count[ply] > 0 && ShogiElapsed(ShogiNow(), sliceStart) > ShogiBatchThreshold(uint32_t(count[ply]))) {
            clock.sliceAborted = 1;
            return kScoreTimeOut;
        }
        // These moves get scores but are not sorted; they are tried in the order they were
        // collected.
        position.ScoreMoves(style, randomOrdering, s, count[ply], list, ply, depth);
        stage[ply] = 2;
        cursor[ply] = 0;
    }
    if (stage[ply] == 2) {
        while (cursor[ply] < count[ply]) {
            if (MoveLoop(s, alpha, beta, ply, depth, list[cursor[ply]], cut) == kScoreTimeOut) return kScoreTimeOut;
            cursor[ply] += 1;
            if (cut) break;
        }
        if (!cut) {
            // The cursor already stands at the end here, so a resumed node passes straight on to
            // stage 3.
            if (TimeUp()) return kScoreTimeOut;
            stage[ply] = 3;
        } else {
            // A cutoff by a preferred move saves generating and ordering the full list.
            stage[ply] = 5;
        }
    }
    if (stage[ply] == 3) {
        count[ply] = position.GenerateMoves(s, list, nullptr);
        // Having no legal move loses, whether or not the king is in check.
        if (count[ply] == 0) {
            stage[ply] = 0;
            if (ply == 0) {
                variation[0][0] = SShogiMove{};
                thinking = 0;
            }
            return -kScoreWin;
        }
        const uint32_t threshold = ShogiBatchThreshold(uint32_t(count[ply]));
        // A batch whose threshold is 1 ms or less could hardly start in time in any slice, so it
        // runs at once: 190 moves would leave only 0.5 ms.
        if (threshold > clock.ticksPerMs && ShogiElapsed(ShogiNow(), sliceStart) > threshold) {
            clock.sliceAborted = 1;
            return kScoreTimeOut;
        }
        // The style colours only the even plies, where the thinking side moves; the opponent's
        // replies are ordered neutrally.
        position.OrderMoves((ply & 1) == 0 ? style : 0, randomOrdering, s, count[ply], list, ply, depth);
        // The stage moves on before the clock is read, so finished ordering isn't repeated.
        stage[ply] = 4;
        cursor[ply] = 0;
        if (TimeUp()) return kScoreTimeOut;
    }
    if (stage[ply] == 4) {
        while (cursor[ply] < count[ply]) {
            const SShogiMove& m = list[cursor[ply]];
            // The list is sorted, so the first refused move ends the loop. Strategy 6 looks at
            // only three replies at ply 1. While the best result is still a lost game, all these
            // limits are lifted in search of a way out.
            const bool take = (m.score >= -100 && cursor[ply] <= kWidthLimit[ply] &&
                               !(strategy == 6 && ply == 1 && cursor[ply] > 2)) ||
                              best[ply] <= -kScoreWin;
            if (!take) break;
            if (MoveLoop(s, alpha, beta, ply, depth, m, cut) == kScoreTimeOut) return kScoreTimeOut;
            if (cut) {
                cursor[ply] += 1;
                break;
            }
            // The clock is read before the cursor moves on: a slice that ends here takes the same move up
            // again, so every level resumes on the move it stood on.
            if (TimeUp()) return kScoreTimeOut;
            cursor[ply] += 1;
        }
        stage[ply] = 5;
    }
    // Stage 5: the node is finished and only its entry in the table is left.
    Store(alpha, beta, ply, depth);
    // On a time-out here the stage is still 5, so the next slice only stores the entry again and
    // returns the score.
    if (TimeUp()) return kScoreTimeOut;
    // The next node at this ply must start from the beginning.
    stage[ply] = 0;
    if (ply == 0) {
        if (depth >= maxDepth) thinking = 0;
        iterationDone = 1;
    }
    return best[ply];
}

int32_t CShogiSearch::CollectPreferredMoves(int32_t s, int32_t ply, SShogiMove* list) {
    int32_t n = 0;
    // A remembered move may come from another position: what it captures is read from this board, since
    // taking it back restores exactly that byte.
    auto offer = [&](const SShogiMove& remembered) {
        SShogiMove m = remembered;
        if (m.to == 0 || !IsBoardSquare(m.to)) return;
        m.captured = position.At(m.to);
        // The legality test is what makes stale moves harmless: a move from another position is
        // simply dropped. Duplicates are kept.
        if (position.IsLegalMove(s, m) == 1) list[n++] = m;
    };
    if (engine != nullptr) {
        const SHashEntry& e = engine->hashTable[position.Hash() & kHashMask];
        if (e.hash == position.Hash()) offer(e.move);
    }
    if (ply > 1) {
        // The reply that the parent's best line expected.
        offer(variation[ply - 1][1]);
        int32_t* pins = engine != nullptr ? engine->pinScratch : Tables().pinScratch;
        position.ComputePins(pins);
        SShogiMove captures[kMaxMoves];
        int32_t c = 0;
        position.GenerateMovesTo(s, c, captures, path[ply - 1].to, pins);
        int32_t pick = -1;
        // Of the captures on the square the opponent just moved to, the one by the least valuable
        // piece is offered; on a tie the first stays.
        for (int32_t i = 0; i < c; ++i)
            if (pick < 0 || std::abs(PieceValue(captures[i].piece)) < std::abs(PieceValue(captures[pick].piece))) pick = i;
        if (pick >= 0) offer(captures[pick]);
    }
    if (ply < kVariationRows) offer(variation[ply][0]);
    return n;
}

// ---- move ordering

void CKyokumen::ScoreMoves(int32_t st, int32_t randomFlag, int32_t s, int32_t n, SShogiMove* list, int32_t ply,
                           int32_t depth) {
    // These static tables are shared by every position, so two threads must not score moves at the
    // same time. They hold the values from before a move is tried.
    static int32_t recorded[kSquareSpan];
    static uint32_t ownBefore[kSquareSpan];
    for (int32_t sq = 0; sq < kSquareSpan; ++sq) {
        recorded[sq] = IsBoardSquare(sq) ? ExchangeValue(sq, s) : 0;
        ownBefore[sq] = Attacks(s, sq);
    }
    const int32_t opp = SearchOpponent(s);
    const uint8_t oppKing = s == kSente ? 40 : 24;
    const bool near = depth - ply < 2;
    for (int32_t i = 0; i < n; ++i) {
        SShogiMove& m = list[i];
        const uint8_t u = m.promote != 0 ? uint8_t(m.piece | 8) : m.piece;
        const int32_t before = score;
        DoMove(s, m);
        // The running score is from sente's side, so gote's gain is its negative.
        int32_t value = int16_t(score - before);
        if (s == kGote) value = -value;
        // What is at stake on the target square, less what was already at stake where the piece
        // came from.
        const int32_t risk = ExchangeValue(m.to, s) - (m.from != 0 ? recorded[m.from] : 0);
        int32_t threat = 0, defence = 0;
        auto classify = [&](int32_t q, bool kingBonus) {
            const uint8_t c = At(q);
            if (c == kWall) return;
            if (c == oppKing) {
                if (!kingBonus) return;
                // A check from a square the opponent doesn't attack counts most, then one from a
                // supported square, then one that simply loses the piece.
                if (Attacks(opp, m.to) == 0) threat += 1500;
                else threat += Attacks(s, m.to) != 0 ? 1000 : 500;
                return;
            }
            if (c != 0 && (c & s) != 0) defence += recorded[q] - ExchangeValue(q, s);
            else threat += ExchangeValue(q, s);
        };
        const int32_t kind = m.piece & 7;
        // A dropped piece other than kinds 1 and 2 that risks about twice its value earns no
        // credit for what it threatens or defends.
        const bool pricedDrop = m.from == 0 && kind != 1 && kind != 2 &&
                                risk > std::abs(2 * PieceValue(m.piece)) - 100;
        if (!pricedDrop) {
            for (int32_t d = 0; d < 12; ++d)
                if (Steps(d, u)) classify(m.to + kDirections[d], true);
            if (randomFlag == 0) {
                if (m.from != 0)
                    for (int32_t k = 0; k < 8; ++k) {
                        // Bits 16 to 23 mark own sliders whose line reached the square just left;
                        // following it finds what the move uncovers. A king found this way earns
                        // nothing.
                        if ((ownBefore[m.from] & (1u << (16 + k))) == 0) continue;
                        int32_t q = m.from + kDirections[k];
                        while (At(q) == 0) q += kDirections[k];
                        classify(q, false);
                    }
                for (int32_t d = 0; d < 8; ++d) {
                    if (!Slides(d, u)) continue;
                    int32_t q = m.to + kDirections[d];
                    while (At(q) == 0) q += kDirections[d];
                    classify(q, true);
                }
            }
        }
        value += defence - risk;
        // Captures of anything but an unpromoted pawn go to the front, except on the last ply
        // before the leaves.
        if (m.captured != 0 && (m.captured & 15) != 1 && !near) value += 1500;
        // Judged before the threats are added, so a threat can't hide a losing pawn move or cheap
        // drop.
        m.bad = value < 0 && ((m.from == 0 && (kind == 1 || kind == 2 || kind == 3)) || (m.from != 0 && (m.piece & 15) == 1))
                    ? 1
                    : 0;
        if (!near) {
            value += threat / 10;
            // A threat of 1000 adds 100 by default, 200 with style 1 and 50 with style 2.
            if (st == 1) value += threat / 10;
            else if (st == 2) value -= threat / 20;
        }
        UndoMove(s, m);
        // The score is a 16-bit field; without the clamp a large value would change sign.
        m.score = int16_t(std::clamp(value, -32768, 32767));
    }
}

void CKyokumen::OrderMoves(int32_t st, int32_t randomFlag, int32_t s, int32_t n, SShogiMove* list, int32_t ply,
                           int32_t depth) {
    ScoreMoves(st, randomFlag, s, n, list, ply, depth);
    for (int32_t i = 0; i < n; ++i) {
        int32_t pick = i;
        for (int32_t k = i + 1; k < n; ++k)
            if (list[k].score > list[pick].score) pick = k;
        std::swap(list[i], list[pick]);
        // What remains is no better than this move, so its order is left open. Search normally
        // stops at the same -100 mark and goes into the unsorted rest only while every move tried
        // so far loses.
        if (list[i].score < -100) break;
    }
}

}  // namespace mng_shogi
