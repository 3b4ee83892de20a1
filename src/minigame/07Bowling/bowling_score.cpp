/*
 * Keeps a two-player score sheet of throw codes, standing-pin masks and running totals.
 * RecordThrow turns a pin count into a code for the current player, frame and throw, then has
 * Recompute rebuild that player's totals from frame 0. Recompute gets bonuses through Pins, which
 * yields kScoreNotThrown while a needed throw is missing, so a total waits for its bonus throws.
 * RecordThrow does not advance the current player, frame or throw.
 */
#include "src/minigame/07Bowling/bowling_score.h"

namespace mng_bowling {

namespace {

// Sets of neighbouring standing pins that are not splits.
constexpr uint32_t kNeighbourSets[] = {10,  18,  20,  36,  72,  136, 144, 272, 288, 544, 26,  74,  138, 146,
                                       274, 52,  148, 276, 292, 548, 200, 400, 800, 90,  154, 282, 202, 402,
                                       180, 308, 564, 404, 804, 218, 346, 410, 436, 692, 820, 474, 948};

// The pins one throw of the last frame counts: a strike 10, a spare 10 minus the previous throw, else its value.
int32_t LastFrameThrowValue(int32_t code, int32_t previous) {
    if (code == kScoreStrike) return 10;
    if (code == kScoreSpare) return 10 - (previous >= 0 && previous <= 10 ? previous : 0);
    return code;
}

}  // namespace

void CBowlingScore::Reset() {
    framesPerGame = 3;
    currentFrame = 0;
    currentThrow = 0;
    for (CScoreTable& t : tables) {
        for (CFrameState& f : t.frames)
            for (int32_t i = 0; i < 3; ++i) {
                f.code[i] = kScoreNotThrown;
                f.standing[i] = 1023;
            }
        for (int32_t& total : t.totals) total = kScoreNotThrown;
    }
}

const CFrameState* CBowlingScore::GetFrame(int32_t player, int32_t frame) const {
    if (player < 0 || player > 1 || frame < 0 || frame >= kScoreFrames) return nullptr;
    return &tables[player].frames[frame];
}

int32_t CBowlingScore::GetResultCode(int32_t player, int32_t frame, int32_t throwIndex) const {
    const CFrameState* f = GetFrame(player, frame);
    return f != nullptr ? Code(*f, throwIndex) : kScoreNotThrown;
}

int32_t CBowlingScore::GetFrameTotal(int32_t player, int32_t frame) const {
    if (player < 0 || player > 1 || frame < 0 || frame >= kScoreFrames) return kScoreNotThrown;
    return tables[player].totals[frame];
}

uint32_t CBowlingScore::GetCurrentStandingMask() const {
    const CFrameState* f = GetFrame(currentPlayer, currentFrame);
    return f != nullptr && currentThrow >= 0 && currentThrow < 3 ? uint32_t(f->standing[currentThrow]) : 1023u;
}

void CBowlingScore::RecordThrow(int32_t k, uint32_t standingMask) {
    CFrameState* f = const_cast<CFrameState*>(GetFrame(currentPlayer, currentFrame));
    const int32_t t = currentThrow;
    if (f == nullptr || t < 0 || t > 2) return;
    const int32_t previous = t > 0 ? f->code[t - 1] : kScoreNotThrown;
    int32_t code = k;
    if (k == 0) {
        code = 0;
    } else if (k == 10) {
        // Ten pins after a throw that was neither strike nor spare make a spare (0, then 10).
        // After a strike or spare, as in the last frame, the rack is new and ten pins are a
        // strike.
        code = (t > 0 && previous != kScoreSpare && previous != kScoreStrike) ? kScoreSpare : kScoreStrike;
    } else if (t > 0 && k + previous == 10) {
        code = kScoreSpare;
    }
    f->code[t] = code;
    f->standing[t] = int32_t(standingMask);
    Recompute(currentPlayer);
}

// Adds up count throws in playing order by recursion: a strike or a second throw leads on to the
// next frame. One missing throw makes the whole sum kScoreNotThrown. For 7, a spare, then 4, a
// count of 3 gives 7 + 3 + 4 = 14.
int32_t CBowlingScore::Pins(const CScoreTable& table, int32_t frame, int32_t t, int32_t count) const {
    if (count == 0) return 0;
    if (frame < 0 || frame >= kScoreFrames || t < 0 || t > 2) return kScoreNotThrown;
    const int32_t code = table.frames[frame].code[t];
    if (code == kScoreNotThrown) return kScoreNotThrown;
    int32_t value = 0;
    int32_t nextFrame = frame, nextThrow = 0;
    if (t == 0) {
        value = code == kScoreStrike ? 10 : code;
        if (code == kScoreStrike) {
            nextFrame = frame + 1;
        } else {
            nextThrow = 1;
        }
    } else if (t == 1) {
        const int32_t first = table.frames[frame].code[0];
        value = code == kScoreSpare ? 10 - (first >= 0 && first <= 10 ? first : 0) : code;
        nextFrame = frame + 1;
    } else {
        value = 0;
        nextFrame = frame + 1;
    }
    const int32_t rest = Pins(table, nextFrame, nextThrow, count - 1);
    if (rest == kScoreNotThrown) return kScoreNotThrown;
    return value + rest;
}

void CBowlingScore::Recompute(int32_t player) {
    CScoreTable& table = tables[player];
    const int32_t n = framesPerGame;
    const int32_t cur = currentFrame;
    int32_t sum = 0;
    for (int32_t i = 0; i < n - 1; ++i) {
        const CFrameState& f = table.frames[i];
        int32_t add = 0;
        if (f.code[0] == kScoreStrike && i < n - 2) {
            add = Pins(table, i, 0, 3);
        } else if (f.code[0] == kScoreStrike) {
            // Pins would leave the last frame after a strike there, so the frame's second throw is
            // added here. A strike followed by 7 and a spare gives 3 + 17 = 20; three strikes give
            // 10 + 20 = 30.
            const CFrameState& last = table.frames[n - 1];
            const int32_t c1 = last.code[1];
            if (c1 == kScoreNotThrown) return;
            const int32_t pinsOfSecond = LastFrameThrowValue(c1, last.code[0]);
            const int32_t rest = Pins(table, i, 0, 2);
            add = rest == kScoreNotThrown ? kScoreNotThrown : pinsOfSecond + rest;
        } else if (f.code[1] == kScoreSpare) {
            add = Pins(table, i, 0, 3);
        } else {
            add = Pins(table, i, 0, 2);
        }
        sum += add;
        // A sum above 300, the perfect ten-frame game, is refused like a missing throw, and later
        // totals are left untouched.
        if (add == kScoreNotThrown || sum > 300) {
            table.totals[i] = kScoreNotThrown;
            return;
        }
        table.totals[i] = sum;
        // Scoring stops at the current frame, unless the next frame is the last: then the code
        // below runs and returns at the first ball not yet thrown.
        if (i >= cur) {
            if (i + 1 != n - 1) return;
            break;
        }
    }
    const CFrameState& last = table.frames[n - 1];
    // A strike or spare earns a third throw. The total is written only once every throw is in:
    // strike, 7, spare gives 10 + 7 + 3 = 20.
    const int32_t throws = (last.code[0] == kScoreStrike || last.code[1] == kScoreSpare) ? 3 : 2;
    for (int32_t t = 0; t < throws; ++t) {
        const int32_t code = last.code[t];
        if (code == kScoreNotThrown) return;
        sum += LastFrameThrowValue(code, t > 0 ? last.code[t - 1] : 0);
    }
    table.totals[n - 1] = sum;
}

int32_t CBowlingScore::GetWinner() const {
    // Equal totals, including two that are both kScoreNotThrown, give 2 for a tie.
    const int32_t a = GetFrameTotal(0, currentFrame), b = GetFrameTotal(1, currentFrame);
    if (a > b) return 0;
    if (b > a) return 1;
    return 2;
}

int32_t CBowlingScore::CountStrikeRun() const {
    const CScoreTable& table = tables[currentPlayer];
    const int32_t n = framesPerGame;
    int32_t f = currentFrame;
    int32_t count = 0;
    if (f < 0 || f >= kScoreFrames) return 0;
    if (f == n - 1) {
        // The last frame can hold several strikes, so its throws count one by one. With 3 frames,
        // strikes in the first two and in throws 0 and 1 of the last give 2 + 2 = 4 while
        // currentThrow is 1.
        for (int32_t t = currentThrow; t >= 0; --t) {
            if (t > 2 || table.frames[f].code[t] != kScoreStrike) return count;
            ++count;
        }
        --f;
    }
    for (; f >= 0; --f) {
        if (table.frames[f].code[0] != kScoreStrike) break;
        ++count;
    }
    return count;
}

bool CBowlingScore::IsSplitMask(uint32_t m) {
    m &= 1023u;
    // A standing pin at bit 0 rules out a split, so the 1023 set by Reset is never one.
    if (m & 1u) return false;
    if (m == 0 || (m & (m - 1)) == 0) return false;
    // 10, which is bits 1 and 3, is in the table and no split; 576, which is bits 6 and 9, is not
    // in it and counts as one.
    for (uint32_t s : kNeighbourSets)
        if (m == s) return false;
    return true;
}

bool CBowlingScore::IsSplit(const CFrameState& frame) { return IsSplitMask(uint32_t(frame.standing[0])); }

}  // namespace mng_bowling
