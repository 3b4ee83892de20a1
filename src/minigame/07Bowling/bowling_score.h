// The score sheet of a bowling game for up to two players: each throw's result and the pins left standing,
// and the running totals by the ten-pin rules for any number of frames.
#pragma once

#include <cstdint>

namespace mng_bowling {

// These three codes share an int32_t with pin counts and running totals. A ten-pin game cannot
// total more than 300, so 301 to 303 never collide with a real value; test for them before using a
// value as a number.
constexpr int32_t kScoreNotThrown = 301;  // also a total that cannot be computed yet
constexpr int32_t kScoreSpare = 302;
constexpr int32_t kScoreStrike = 303;
constexpr int32_t kScoreFrames = 10;

class CFrameState {
public:
    virtual ~CFrameState() = default;
    int32_t code[3] = {kScoreNotThrown, kScoreNotThrown, kScoreNotThrown};
    // One bit per pin: 1023 is ten set bits, a full rack.
    int32_t standing[3] = {1023, 1023, 1023};
};

class CScoreTable {
public:
    virtual ~CScoreTable() = default;
    CFrameState frames[kScoreFrames];
    // All ten entries are written out because a shorter list would fill the rest with 0, which
    // reads as a real total.
    int32_t totals[kScoreFrames] = {kScoreNotThrown, kScoreNotThrown, kScoreNotThrown, kScoreNotThrown,
                                    kScoreNotThrown, kScoreNotThrown, kScoreNotThrown, kScoreNotThrown,
                                    kScoreNotThrown, kScoreNotThrown};
};

class CBowlingScore {
public:
    CBowlingScore() { Reset(); }
    virtual ~CBowlingScore() = default;

    void Reset();
    void RecordThrow(int32_t pinsKnocked, uint32_t standingMask);

    int32_t GetResultCode(int32_t player, int32_t frame, int32_t throwIndex) const;
    int32_t GetFrameTotal(int32_t player, int32_t frame) const;
    int32_t GetCurrentResultCode() const { return GetResultCode(currentPlayer, currentFrame, currentThrow); }
    uint32_t GetCurrentStandingMask() const;
    // An index outside 0 to 2 gives false, because Code answers kScoreNotThrown for it.
    static bool IsStrike(const CFrameState& frame, int32_t throwIndex) { return Code(frame, throwIndex) == kScoreStrike; }
    static bool IsSpare(const CFrameState& frame, int32_t throwIndex) { return Code(frame, throwIndex) == kScoreSpare; }
    int32_t GetWinner() const;
    int32_t CountStrikeRun() const;
    static bool IsSplit(const CFrameState& frame);
    static bool IsSplitMask(uint32_t mask);

    // Any value but 1 selects player 0, so the stored index stays within tables.
    void SetCurrentPlayer(int32_t p) { currentPlayer = p == 1 ? 1 : 0; }
    // Stored unchecked, as is the throw index; BuildScoreSheet clamps the frame for itself before
    // using it.
    void SetCurrentFrame(int32_t f) { currentFrame = f; }
    void SetCurrentThrow(int32_t t) { currentThrow = t; }
    // Frames per game, 1 to 10.
    void SetFramesPerGame(int32_t n) { framesPerGame = n < 1 ? 1 : n > kScoreFrames ? kScoreFrames : n; }
    int32_t GetFramesPerGame() const { return framesPerGame; }
    int32_t GetCurrentFrame() const { return currentFrame; }
    int32_t GetCurrentThrow() const { return currentThrow; }
    int32_t GetCurrentPlayer() const { return currentPlayer; }
    // Check the result for null before use; BuildScoreSheet skips such a frame.
    const CFrameState* GetFrame(int32_t player, int32_t frame) const;

    // Indexed by player, 0 or 1.
    CScoreTable tables[2];
    int32_t framesPerGame = 3;
    int32_t currentPlayer = 0;
    int32_t currentFrame = 0;
    int32_t currentThrow = 0;

private:
    // Bounds check shared by IsStrike and IsSpare, so they can be called with a throw index that
    // does not exist.
    static int32_t Code(const CFrameState& frame, int32_t t) { return t >= 0 && t < 3 ? frame.code[t] : kScoreNotThrown; }
    int32_t Pins(const CScoreTable& table, int32_t frame, int32_t throwIndex, int32_t count) const;
    void Recompute(int32_t player);
};

}  // namespace mng_bowling
