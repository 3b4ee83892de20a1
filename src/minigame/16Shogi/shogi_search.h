// The computer's search: an iteratively deepened alpha-beta over the engine's position that stops when its
// slice of the frame is used up and carries on from the same node on the next frame, with the opening book
// at the root, a move-ordering hash table and the resignation rules.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/shogi_kyokumen.h"

namespace mng_shogi {

constexpr int32_t kSearchPlies = 16;
constexpr int32_t kVariationRows = 15;
constexpr int32_t kVariationColumns = 17;
constexpr int32_t kHashEntries = 1 << 20;
constexpr uint32_t kHashMask = kHashEntries - 1;
constexpr int32_t kScoreWin = 999999;
constexpr int32_t kScoreInitial = -1000000;
constexpr int32_t kScoreWindow = 999998;
constexpr int32_t kScoreTimeOut = 1111111;
constexpr int32_t kJosekiRecordBytes = 512;
constexpr int32_t kJosekiPairs = 256;
constexpr int32_t kJosekiLastPly = 30;
constexpr int32_t kJosekiCandidates = 5121;
constexpr int32_t kMaxSearchDepth = 15;

struct SHashEntry {
    uint32_t hash = 0;
    SShogiMove move{};
    int32_t score = 0;
    int16_t bound = 0;  // 0 exact, 1 upper, 2 lower
    int16_t gamePly = 0;
    int16_t searchPly = 0;
    int16_t remaining = 0;
};

// The slice clock, engine-wide: counter ticks per millisecond, the slice's budget in ticks, and whether the
// last slice gave up a batch early.
struct ShogiTiming {
    uint32_t ticksPerMs = 0;
    uint32_t sliceBudget = 0;
    int32_t sliceAborted = 0;
};
ShogiTiming& ShogiClock();
void ShogiTimerInit();
uint32_t ShogiNow();
uint32_t ShogiElapsed(uint32_t now, uint32_t start);
void ShogiSplitMilliseconds(uint32_t ms, uint32_t* seconds, uint32_t* microseconds);
// The predictive threshold before a batch of n moves, in unsigned arithmetic: it wraps for large n.
uint32_t ShogiBatchThreshold(uint32_t n);
// Whether a finished search with root score `score` gives up, after `previous` for the computer's last move:
// mode 0 never, 1 and 2 at their falls and floors; a lost position (-999999) never does.
bool ShogiResigns(int32_t mode, int32_t score, int32_t previous);

class CShogiEngine {
public:
    CShogiEngine();
    void Release() {}
    void SetStrategy(int32_t strategy, int32_t side);
    // Keeps the book (owned by its loader); the record count is the whole 512-byte records of `size`.
    void SetJosekiData(const uint8_t* data, uint32_t size);
    // The move record `record` plays at ply `ply` when it reproduces `current`'s board, else all zero.
    void MatchJoseki(SShogiMove& out, int32_t side, int32_t ply, int32_t record, const CKyokumen& current);

    CKyokumen position;
    int32_t strategy = 0;
    int32_t side = 0;
    int32_t pinScratch[kSquareSpan] = {};
    int32_t josekiCount = 0;
    const uint8_t* josekiData = nullptr;
    SHashEntry* hashTable = nullptr;  // kHashEntries entries

    ~CShogiEngine();
    CShogiEngine(const CShogiEngine&) = delete;
    CShogiEngine& operator=(const CShogiEngine&) = delete;
};

class CShogiSearch {
public:
    CShogiSearch();
    void StartThinking(int32_t side, const CKyokumen& source);
    void ThinkSlice();
    int32_t IsThinkingDone() const { return thinking == 0 ? 1 : 0; }
    void GetBestMove(SShogiMove& out) const { out = variation[0][0]; }
    int32_t GetThinkingPercent() const;
    int32_t Search(int32_t side, int32_t alpha, int32_t beta, int32_t ply, int32_t depth);
    int32_t CollectPreferredMoves(int32_t side, int32_t ply, SShogiMove* list);
    int32_t StrategyMoveBonus(const SShogiMove& m) const;
    // The book step of the root: the move of a record chosen at random, false when none applies.
    bool ConsultBook(int32_t side, SShogiMove& out);
    void Configure(int32_t strategy, int32_t maxDepth, int32_t resignMode, int32_t style, int32_t randomThreshold);

    CShogiEngine* engine = nullptr;
    uint32_t sliceStart = 0;
    uint32_t sliceElapsed = 0;
    uint8_t thinking = 0;
    CKyokumen position;
    uint32_t thinkStart = 0;
    int32_t side = kGote;
    uint8_t iterationDone = 0;
    int32_t maxDepth = 1;
    int32_t best[kSearchPlies] = {};
    int32_t rootPly = 0;
    int32_t depthSchedule[kSearchPlies] = {};
    uint8_t hasPreferredMoves = 0;
    int32_t stage[kSearchPlies] = {};
    int32_t cursor[kSearchPlies] = {};
    SShogiMove path[kSearchPlies] = {};
    SShogiMove variation[kVariationRows][kVariationColumns] = {};
    int32_t count[kSearchPlies] = {};
    SShogiMove lists[kSearchPlies][kMaxMoves] = {};
    int32_t strategy = 1;
    int32_t resignMode = 0;
    int32_t style = 0;
    int32_t randomThreshold = 1;
    uint8_t randomOrdering = 0;
    int32_t entryCount = 0;
    int32_t previousScore = 0;
    int32_t lastScore = 0;
    int32_t completedScore = 0;
    int32_t thinkLimit = 60;
    int32_t bookCandidates = 0;  // the moves the last book step gathered

private:
    int32_t TimeUp() const;
    int32_t MoveLoop(int32_t side, int32_t alpha, int32_t beta, int32_t ply, int32_t depth, const SShogiMove& m,
                     bool& cut);
    void Store(int32_t alpha, int32_t beta, int32_t ply, int32_t depth);
};

}  // namespace mng_shogi
