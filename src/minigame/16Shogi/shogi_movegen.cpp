// Legal-move generation, pins, evasions, forbidden drops, validation of outside moves and repetition rules.
#include <cstdlib>
#include <initializer_list>

#include "src/minigame/16Shogi/shogi_kyokumen.h"

namespace mng_shogi {

namespace {

// The wall value 48 is 16 | 32 and would pass as either side's piece, so it is ruled out first.
bool IsOwn(uint8_t code, int32_t side) { return code != kWall && (code & side) != 0; }
int32_t OtherSide(int32_t side) { return side == kSente ? kGote : kSente; }

// True where an unpromoted piece would have no further move: the last rank for pawns and lances,
// the last two for knights.
bool MustPromote(uint8_t piece, int32_t target) {
    const int32_t r = RankOf(target);
    switch (piece) {
        case 17: case 18: return r == 1;
        case 19: return r <= 2;
        case 33: case 34: return r == 9;
        case 35: return r >= 8;
        default: return false;
    }
}

bool InPromotionZone(int32_t side, int32_t s) {
    if (!IsBoardSquare(s)) return false;
    return side == kSente ? RankOf(s) <= 3 : RankOf(s) >= 7;
}

int32_t PopCount(uint32_t v) {
    // Each pass clears the lowest set bit, so the loop runs once per checker.
    int32_t n = 0;
    for (; v != 0; v &= v - 1) ++n;
    return n;
}

int32_t LowestBit(uint32_t v) {
    for (int32_t i = 0; i < 32; ++i)
        if ((v >> i) & 1u) return i;
    return -1;
}

// Moves beyond kMaxMoves are dropped silently; the caller's list must have room for kMaxMoves
// entries.
void Push(int32_t& count, SShogiMove* list, const SShogiMove& m) {
    if (count < kMaxMoves) list[count++] = m;
}

struct GenStep {
    int8_t offset;
    uint8_t slide;
};
struct GenShape {
    int32_t count;
    GenStep steps[8];
};

// The order of the steps is the order in which moves are generated. Kings are absent because
// GenerateKingMoves handles them. The same movement rules are also written out in the step and
// slide tables and in CheckMoveShape, so a change has to be made in all three.
GenShape GenShapeOf(uint8_t code) {
    switch (code) {
        case 17: return {1, {{-1, 0}}};
        case 18: return {1, {{-1, 1}}};
        case 19: return {2, {{14, 0}, {-18, 0}}};
        case 20: return {5, {{-1, 0}, {-17, 0}, {15, 0}, {17, 0}, {-15, 0}}};
        case 21: case 25: case 26: case 27: case 28:
            return {6, {{-1, 0}, {-17, 0}, {15, 0}, {1, 0}, {-16, 0}, {16, 0}}};
        case 22: case 38: return {4, {{17, 1}, {-17, 1}, {15, 1}, {-15, 1}}};
        case 23: case 39: return {4, {{1, 1}, {-1, 1}, {-16, 1}, {16, 1}}};
        case 30: case 46:
            return {8, {{1, 0}, {16, 0}, {-16, 0}, {-1, 0}, {17, 1}, {-17, 1}, {15, 1}, {-15, 1}}};
        case 31: case 47:
            return {8, {{17, 0}, {-15, 0}, {-17, 0}, {15, 0}, {1, 1}, {-1, 1}, {-16, 1}, {16, 1}}};
        case 33: return {1, {{1, 0}}};
        case 34: return {1, {{1, 1}}};
        case 35: return {2, {{-14, 0}, {18, 0}}};
        case 36: return {5, {{1, 0}, {17, 0}, {-15, 0}, {-17, 0}, {15, 0}}};
        case 37: case 41: case 42: case 43: case 44:
            return {6, {{1, 0}, {17, 0}, {-15, 0}, {-1, 0}, {-16, 0}, {16, 0}}};
        default: return {0, {}};
    }
}

// Only the unpromoted code counts; a promoted pawn on the file does not forbid a drop.
bool PawnOnFile(const CKyokumen& k, int32_t file, uint8_t pawn) {
    for (int32_t r = 1; r <= 9; ++r)
        if (k.At(SquareOf(file, r)) == pawn) return true;
    return false;
}

}  // namespace

// A pin is the direction of the pinning line, and a pinned piece may move only along it, either
// way. Each accepted target yields one move, or two when promotion is optional, with the promoting
// one first.
void CKyokumen::AddStepMove(int32_t side, int32_t& count, SShogiMove* list, int32_t s, int32_t d, int32_t pin) {
    if (pin != 0 && d != pin && d != -pin) return;
    const int32_t t = s + d;
    // The wall has both side bits set, so this one test rejects own pieces and squares off the
    // board.
    if ((At(t) & side) != 0) return;
    SShogiMove m;
    m.from = uint8_t(s);
    m.to = uint8_t(t);
    m.piece = At(s);
    m.captured = At(t);
    // A sente pawn going from 18 to 17 gets only the promoting move; one going from 20 to 19 gets
    // both. Starting inside the zone counts as well as ending there.
    if (!MustPromote(m.piece, t)) {
        if ((InPromotionZone(side, s) || InPromotionZone(side, t)) && IsPromotable(m.piece)) {
            m.promote = 1;
            Push(count, list, m);
        }
        m.promote = 0;
        Push(count, list, m);
    } else {
        m.promote = 1;
        Push(count, list, m);
    }
}

void CKyokumen::AddSlideMoves(int32_t side, int32_t& count, SShogiMove* list, int32_t s, int32_t d, int32_t pin) {
    // The pin is compared with the unit step here and passed on as 0, because t - s grows to
    // multiples of d that would no longer equal the pin.
    if (pin != 0 && d != pin && d != -pin) return;
    int32_t t = s + d;
    for (; At(t) == 0; t += d) AddStepMove(side, count, list, s, t - s, 0);
    if ((At(t) & side) == 0) AddStepMove(side, count, list, s, t - s, 0);
}

void CKyokumen::GeneratePieceMoves(int32_t side, int32_t& count, SShogiMove* list, int32_t s, int32_t pin) {
    const uint8_t code = At(s);
    if (code == 24 || code == 40) {
        GenerateKingMoves(side, count, list, 0);
        return;
    }
    const GenShape shape = GenShapeOf(code);
    for (int32_t i = 0; i < shape.count; ++i) {
        if (shape.steps[i].slide != 0) AddSlideMoves(side, count, list, s, shape.steps[i].offset, pin);
        else AddStepMove(side, count, list, s, shape.steps[i].offset, pin);
    }
}

// Walks outward from each king to the first piece. If it is the king's own and an enemy ray
// arrives on it heading for the king, it is pinned. With a sente king on 89, its piece on 87 and a
// gote lance on 84, bit 17 is set on 87 and pins[87] becomes 1. The attack words must be current,
// and `pins` must cover indices up to 153.
void CKyokumen::ComputePins(int32_t* pins) {
    for (int32_t s = 17; s <= 153; ++s) pins[s] = 0;
    for (int32_t side : {kSente, kGote}) {
        const int32_t king = KingSquare(side);
        if (king == 0) continue;
        const int32_t opp = OtherSide(side);
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t d = kDirections[i];
            int32_t q = king - d;
            while (At(q) == 0) q -= d;
            if (!IsOwn(At(q), side) || q < 17 || q > 153) continue;
            if ((Attacks(opp, q) & (1u << (16 + i))) != 0) pins[q] = d;
        }
    }
}

// Finds attackers by scanning the board bytes, returning the same bit layout as the attack words.
// That makes it usable while a caller has changed cells temporarily without updating those words.
// With `pins` given, pieces that would leave their pin line to reach x are ignored.
uint32_t CKyokumen::AttackMaskOf(int32_t side, int32_t x, const int32_t* pins) const {
    uint32_t mask = 0;
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t d = kDirections[i];
        const int32_t near = x - d;
        const uint8_t c = At(near);
        auto pinAllows = [&](int32_t q) {
            return pins == nullptr || pins[q] == 0 || pins[q] == d || pins[q] == -d;
        };
        if (IsOwn(c, side) && Steps(i, c)) {
            if (pinAllows(near)) mask |= 1u << i;
            // A piece standing next to x blocks the line behind it, so there is no slider to look
            // for.
            continue;
        }
        // Entries from 8 on are knight jumps and have no rays.
        if (i >= 8) continue;
        int32_t q = near;
        while (At(q) == 0) q -= d;
        const uint8_t s = At(q);
        if (IsOwn(s, side) && Slides(i, s) && pinAllows(q)) mask |= 1u << (16 + i);
    }
    return mask;
}

uint32_t CKyokumen::GoteAttackMask(int32_t x) const { return AttackMaskOf(kGote, x, nullptr); }
uint32_t CKyokumen::SenteAttackMask(int32_t x) const { return AttackMaskOf(kSente, x, nullptr); }
uint32_t CKyokumen::FreeAttackMask(int32_t side, int32_t x, const int32_t* pins) const { return AttackMaskOf(side, x, pins); }

// Tries the eight neighbours and keeps those not attacked by the opponent. `checkers` is the
// attack word on the king, or 0 when it is not in check.
void CKyokumen::GenerateKingMoves(int32_t side, int32_t& count, SShogiMove* list, uint32_t checkers) {
    const int32_t king = KingSquare(side);
    if (king == 0) return;
    const int32_t opp = OtherSide(side);
    auto tryDirection = [&](int32_t j) {
        // Bit 23 - j is the ray running the same way as this king step. The king on its old square
        // hides the next one from the scan below, so retreating along the ray is refused here: a
        // king on 85 checked by a ray in direction +1 (bit 17) may not go to 86.
        if ((checkers >> (23 - j)) & 1u) return;
        const int32_t t = king - kDirections[j];
        const uint8_t c = At(t);
        if (c != 0 && !IsOwn(c, opp)) return;
        if (AttackMaskOf(opp, t, nullptr) != 0) return;
        AddStepMove(side, count, list, king, -kDirections[j], 0);
    };
    // Trying an adjacent checker's square first only affects the order of the list, placing the
    // capture ahead of other king moves.
    int32_t first = -1;
    for (int32_t j = 0; j < 8; ++j)
        if ((checkers >> j) & 1u) {
            first = j;
            break;
        }
    if (first >= 0) tryDirection(first);
    for (int32_t j = 0; j < 8; ++j)
        if (j != first) tryDirection(j);
}

// Looks backwards from x for pieces that can reach it. The king is skipped because its moves are
// generated separately, and adding them here would duplicate them and bypass the attack test.
void CKyokumen::GenerateMovesTo(int32_t side, int32_t& count, SShogiMove* list, int32_t x, const int32_t* pins) {
    const uint8_t king = uint8_t(side | 8);
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t d = kDirections[i];
        const int32_t near = x - d;
        if (At(near) == 0) {
            if (i >= 8) continue;
            int32_t q = near;
            while (At(q) == 0) q -= d;
            if (IsOwn(At(q), side) && Slides(i, At(q))) AddStepMove(side, count, list, q, x - q, pins[q]);
        } else {
            const uint8_t c = At(near);
            if (IsOwn(c, side) && c != king && (Steps(i, c) || Slides(i, c)))
                AddStepMove(side, count, list, near, d, pins[near]);
        }
    }
}

void CKyokumen::GenerateDropsTo(int32_t side, int32_t& count, SShogiMove* list, int32_t x, int32_t* pins) {
    // Ranks are counted from the mover's far edge, so one set of limits serves both sides: rank 9
    // is 1 for gote. The caller must pass an empty square.
    const int32_t r = side == kSente ? RankOf(x) : 10 - RankOf(x);
    auto drop = [&](int32_t kind) {
        SShogiMove m;
        m.to = uint8_t(x);
        m.piece = uint8_t(side | kind);
        Push(count, list, m);
    };
    const uint8_t pawn = uint8_t(side | 1);
    if (hand[pawn] != 0 && r > 1 && !PawnOnFile(*this, FileOf(x), pawn) && IsPawnDropMate(side, x, pins) == 0) drop(1);
    if (hand[side | 2] != 0 && r > 1) drop(2);
    if (hand[side | 3] != 0 && r > 2) drop(3);
    for (int32_t kind = 4; kind <= 7; ++kind)
        if (hand[side | kind] != 0) drop(kind);
}

// With two checkers no capture or block answers both, so only king moves are generated. With one,
// the replies are capturing it, moving the king and, against a ray, moving or dropping a piece in
// between.
int32_t CKyokumen::GenerateEvasions(int32_t side, SShogiMove* list, int32_t* pins, uint32_t checkers) {
    int32_t count = 0;
    if (PopCount(checkers) > 1) {
        GenerateKingMoves(side, count, list, checkers);
        return count;
    }
    const int32_t king = KingSquare(side);
    const int32_t i = LowestBit(checkers);
    int32_t checker;
    int32_t f = 0;
    // Bits from 16 on are rays, so the checker may stand several squares away; bits below 16 give
    // its exact offset.
    if (i >= 16) {
        f = kDirections[i - 16];
        checker = king - f;
        while (At(checker) == 0) checker -= f;
    } else {
        checker = king - kDirections[i];
    }
    GenerateMovesTo(side, count, list, checker, pins);
    GenerateKingMoves(side, count, list, checkers);
    if (i >= 16) {
        for (int32_t s = king - f; s != checker; s -= f) GenerateMovesTo(side, count, list, s, pins);
        for (int32_t s = king - f; s != checker; s -= f) GenerateDropsTo(side, count, list, s, pins);
    }
    return count;
}

int32_t CKyokumen::GenerateMoves(int32_t side, SShogiMove* list, int32_t* pins) {
    // The scratch array is shared by all positions, so its contents last only until the next call
    // that computes pins there.
    if (pins == nullptr) {
        pins = Tables().pinScratch;
        ComputePins(pins);
    }
    const int32_t king = KingSquare(side);
    const int32_t opp = OtherSide(side);
    // A side without a king on the board (a mate puzzle's attacker) is never in check.
    if (king != 0 && Attacks(opp, king) != 0) return GenerateEvasions(side, list, pins, Attacks(opp, king));
    int32_t count = 0;
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r) {
            const int32_t s = SquareOf(f, r);
            if (IsOwn(At(s), side)) GeneratePieceMoves(side, count, list, s, pins[s]);
        }
    const bool sente = side == kSente;
    // Indexed by kind, with entry 0 unused. These bounds leave out the ranks from which a dropped
    // pawn, lance or knight could never move.
    const int32_t minRank[8] = {0, sente ? 2 : 1, sente ? 2 : 1, sente ? 3 : 1, 1, 1, 1, 1};
    const int32_t maxRank[8] = {0, sente ? 9 : 8, sente ? 9 : 8, sente ? 9 : 7, 9, 9, 9, 9};
    const uint8_t pawn = uint8_t(side | 1);
    for (int32_t kind = 1; kind <= 7; ++kind) {
        const uint8_t code = uint8_t(side | kind);
        if (hand[code] == 0) continue;
        for (int32_t f = 1; f <= 9; ++f) {
            if (kind == 1 && PawnOnFile(*this, f, pawn)) continue;
            for (int32_t r = minRank[kind]; r <= maxRank[kind]; ++r) {
                const int32_t s = SquareOf(f, r);
                if (At(s) != 0) continue;
                // This costliest test comes last, after the file and empty-square checks.
                if (kind == 1 && IsPawnDropMate(side, s, pins) != 0) continue;
                SShogiMove m;
                m.to = uint8_t(s);
                m.piece = code;
                Push(count, list, m);
            }
        }
    }
    return count;
}

// Answers 1 when a pawn dropped directly before the enemy king would be mate, which the rules
// forbid. That needs a protected pawn, no capturer except the king, and no free square next to the
// king. A block is impossible as the pawn is adjacent. `pins` must be current, so that a pinned
// defender is not counted as a capturer.
int32_t CKyokumen::IsPawnDropMate(int32_t side, int32_t x, int32_t* pins) {
    const int32_t opp = OtherSide(side);
    const int32_t oppKing = KingSquare(opp);
    if (oppKing == 0) return 0;
    const int32_t front = side == kSente ? oppKing + 1 : oppKing - 1;
    if (x != front || At(x) != 0) return 0;
    // The king's own capture is the single bit expected: 2 is bit 1, direction +1, for a gote
    // king; 64 is bit 6, direction -1, for a sente king.
    const uint32_t onlyKing = side == kSente ? 2u : 64u;
    // The pawn is placed as a bare byte so that the scans see it as a blocker; attack words and
    // hash stay untouched. There must be no return before the byte is cleared again.
    Cell(x) = uint8_t(side | 1);
    int32_t mate = 0;
    if (Attacks(side, x) != 0 && FreeAttackMask(opp, x, pins) == onlyKing) {
        mate = 1;
        for (int32_t i = 0; i < 8 && mate != 0; ++i) {
            const int32_t e = oppKing + kDirections[i];
            if (!IsOwn(At(e), opp) && At(e) != kWall && AttackMaskOf(side, e, nullptr) == 0) mate = 0;
        }
    }
    Cell(x) = 0;
    return mate;
}

// Divisibility alone does not prove that b lies on the line: from 17 to 33 in steps of 1 divides
// evenly, but the walk meets the wall at 26 and fails. The end square itself is not tested.
int32_t CKyokumen::IsLineClear(int32_t a, int32_t b, int32_t c) const {
    if (c == 0 || (b - a) % c != 0) return 0;
    for (int32_t t = a + c; t != b; t += c) {
        if (t < -kGuardBytes || t >= kSquareSpan) return 0;
        if (At(t) != 0) return 0;
    }
    return 1;
}

// Checks the target, the piece's movement and the drop rules, but not whether the mover's king is
// left attacked; IsPlayableMove adds that. The piece comes from the move and is not compared with
// the board.
int32_t CKyokumen::CheckMoveShape(const SShogiMove& m) {
    const int32_t to = m.to;
    const int32_t from = m.from;
    const uint8_t piece = m.piece;
    const int32_t side = (piece & kSente) != 0 ? kSente : kGote;
    if (RankOf(to) < 1 || RankOf(to) > 9 || to < 17 || to > 159 || to == from) return 0;
    if ((At(to) & side) != 0) return 0;
    if (from != 0) {
        if (!IsBoardSquare(from)) return 0;
        const int32_t d = to - from;
        auto oneOf = [d](std::initializer_list<int32_t> set) {
            for (int32_t v : set)
                if (d == v) return true;
            return false;
        };
        auto lines = [&](std::initializer_list<int32_t> steps) {
            for (int32_t c : steps)
                if (IsLineClear(from, to, c) != 0) return true;
            return false;
        };
        switch (piece) {
            case 17: return d == -1;
            case 33: return d == 1;
            case 18: return IsLineClear(from, to, -1);
            case 34: return IsLineClear(from, to, 1);
            case 19: return oneOf({-18, 14});
            case 35: return oneOf({18, -14});
            case 20: return oneOf({-17, -15, -1, 15, 17});
            case 36: return oneOf({-17, -15, 1, 15, 17});
            case 21: case 25: case 26: case 27: case 28: return oneOf({-17, -16, -1, 1, 15, 16});
            case 37: case 41: case 42: case 43: case 44: return oneOf({-16, -15, -1, 1, 16, 17});
            case 24: case 40: return oneOf({-17, -16, -15, -1, 1, 15, 16, 17});
            case 22: case 38: return lines({-17, 17, 15, -15});
            case 30: case 46: return oneOf({-16, -1, 1, 16}) || lines({-17, 17, 15, -15});
            case 23: case 39: return lines({-1, 1, 16, -16});
            case 31: case 47: return oneOf({-17, -15, 15, 17}) || lines({-1, 1, 16, -16});
            default: return 1;
        }
    }
    if (At(to) != 0) return 0;
    const int32_t r = RankOf(to);
    auto pawnOk = [&](uint8_t pawn) {
        // The file test goes first because it is cheap. The mate test then overwrites the shared
        // pin scratch.
        if (PawnOnFile(*this, FileOf(to), pawn)) return false;
        int32_t* pins = Tables().pinScratch;
        ComputePins(pins);
        return IsPawnDropMate(side, to, pins) == 0;
    };
    switch (piece) {
        case 17: return r != 1 && pawnOk(17);
        case 18: return r != 1;
        case 19: return r >= 3;
        case 33: return r != 9 && pawnOk(33);
        case 34: return r != 9;
        case 35: return r <= 7;
        default: return 1;
    }
}

int32_t CKyokumen::IsPlayableMove(const SShogiMove& m) {
    if (CheckMoveShape(m) == 0) return 0;
    if (At(m.to) == 40 || At(m.to) == 8) return 1;
    const int32_t side = (m.piece & kSente) != 0 ? kSente : kGote;
    const uint8_t savedFrom = m.from != 0 ? At(m.from) : 0;
    // The trial changes only board bytes, never attack words, so the king's safety is read with
    // AttackMaskOf. Promotion can be ignored, since only occupied squares matter to enemy lines.
    const uint8_t savedTo = At(m.to);
    // A drop leaves the hand, not a board byte: only the target changes.
    if (m.from != 0) Cell(m.from) = 0;
    Cell(m.to) = m.piece;
    const uint8_t kingCode = uint8_t(side | 8);
    int32_t king = -1;
    // The king is searched for because the move may be the king's own, and the stored king square
    // is not updated here. Without a king the move passes.
    for (int32_t s = 0; s < kSquareSpan; ++s)
        if (At(s) == kingCode) {
            king = s;
            break;
        }
    const uint32_t mask = king >= 0 ? AttackMaskOf(OtherSide(side), king, nullptr) : 0;
    Cell(m.to) = savedTo;
    if (m.from != 0) Cell(m.from) = savedFrom;
    return mask == 0 ? 1 : 0;
}

int32_t CKyokumen::IsPlayableMoveParts(int32_t piece, int32_t from, int32_t to) {
    SShogiMove m;
    m.piece = uint8_t(piece);
    m.from = uint8_t(from);
    m.to = uint8_t(to);
    return IsPlayableMove(m);
}

// Checks that the path is free and that drops obey the pawn rules, and fills in captured for board
// moves.
int32_t CKyokumen::IsMoveSound(SShogiMove& m) {
    const int32_t side = (m.piece & kSente) != 0 ? kSente : kGote;
    if (m.from != 0) {
        if (!IsBoardSquare(m.from) || !IsBoardSquare(m.to)) return 0;
        if (m.piece == 24 || m.piece == 40) {
            if (Attacks(OtherSide(side), m.to) != 0) return 0;
        } else if ((m.piece & 7) != 3 || (m.piece & 8) != 0) {
            const int32_t df = FileOf(m.to) - FileOf(m.from);
            const int32_t dr = RankOf(m.to) - RankOf(m.from);
            const int32_t dist = std::abs(df) > std::abs(dr) ? std::abs(df) : std::abs(dr);
            if (dist < 1) return 0;
            if (dist > 1) {
                // From 40 to 120 the distance is 5 files, so the step is 80 / 5 = 16 and squares
                // 56 to 104 must be empty.
                const int32_t step = (int32_t(m.to) - int32_t(m.from)) / dist;
                for (int32_t s = m.from + step; s != m.to; s += step)
                    if (At(s) != 0) return 0;
            }
        }
        m.captured = At(m.to);
        return 1;
    }
    if (At(m.to) != 0) return 0;
    if ((m.piece & 15) == 1) {
        if (PawnOnFile(*this, FileOf(m.to), m.piece)) return 0;
        const int32_t oppKing = KingSquare(OtherSide(side));
        const int32_t front = side == kSente ? oppKing + 1 : oppKing - 1;
        // Only a drop straight before the king can be a pawn mate, so the pins are computed for
        // that square alone.
        if (oppKing != 0 && m.to == front) {
            int32_t* pins = Tables().pinScratch;
            ComputePins(pins);
            if (IsPawnDropMate(side, m.to, pins) != 0) return 0;
        }
    }
    return 1;
}

int32_t CKyokumen::IsLegalMove(int32_t side, const SShogiMove& move) {
    if (move.piece == 0 || move.to == 0 || (move.piece & side) == 0) return 0;
    if (move.from > 7) {
        if (!IsBoardSquare(move.from) || At(move.from) != move.piece) return 0;
    } else if (move.piece >= kHandCodes || hand[move.piece] == 0 || (move.piece & 8) != 0) {
        return 0;
    }
    if (!IsBoardSquare(move.to) || (At(move.to) & side) != 0) return 0;
    // The move is really played and taken back on a copy, because the undo needs a correct
    // captured code. This also rewrites the history entry for the next ply.
    SShogiMove m = move;
    if (IsMoveSound(m) == 0) return 0;
    // IsMoveSound leaves captured alone for drops; without this line a value left by the caller
    // would be put on the board by UndoMove.
    m.captured = At(m.to);
    DoMove(side, m);
    const int32_t king = KingSquare(side);
    const bool attacked = king != 0 && Attacks(OtherSide(side), king) != 0;
    UndoMove(side, m);
    return attacked ? 0 : 1;
}

// Returns 2 when promotion is forced, 1 when optional and 0 when impossible. The ranks are those
// of sente: a knight going from rank 4 to rank 2 gives 2, a silver going from rank 3 to rank 4
// gives 1.
int32_t CKyokumen::PromotionChoice(int32_t s, int32_t t) const {
    const uint8_t piece = At(s);
    if (piece == 19 && RankOf(t) <= 2) return 2;
    if ((piece == 17 || piece == 18) && RankOf(t) == 1) return 2;
    if (RankOf(s) > 3 && RankOf(t) > 3) return 0;
    return IsPromotable(piece) ? 1 : 0;
}

// Returns `side` when the other side has no legal move, whether or not it is in check, and 0
// otherwise.
int32_t CKyokumen::IsMated(int32_t side) {
    SShogiMove list[kMaxMoves];
    return GenerateMoves(OtherSide(side), list, nullptr) == 0 ? side : 0;
}

// Steps back two plies at a time, so only positions with the same side to move are compared. The
// entry for n itself counts: with equal hashes at plies 13, 9, 5 and 1 the result is 4.
int32_t CKyokumen::CountRepetitions(int32_t n) const {
    int32_t count = 0;
    for (int32_t k = n; k > 0; k -= 2)
        if (k < kHistoryPlies && uint32_t(Tables().hashHistory[k]) == hash) ++count;
    return count;
}

int32_t CKyokumen::IsFourfoldRepetition() const { return CountRepetitions(ply) >= 4 ? 1 : 0; }

// Plays the move, tests for a fourfold repetition and always takes the move back before returning.
int32_t CKyokumen::IsPerpetualCheckMove(const SShogiMove& move) {
    const int32_t side = (move.piece & kSente) != 0 ? kSente : kGote;
    SShogiMove m = move;
    m.captured = At(m.to);
    DoMove(side, m);
    const int32_t n = ply;
    int32_t result = 0;
    if (CountRepetitions(n) >= 4) {
        const ShogiTables& t = Tables();
        int32_t first = 0;
        // Counts repeats only while the mover's moves gave check without a break; one quiet move
        // ends the run. The second loop reads entry k - 1 and does the same for the opponent's
        // checks, so a 1 does not tell which side was checking.
        for (int32_t k = n; k > 0 && k < kHistoryPlies && t.checkHistory[k] != 0 && first <= 4; k -= 2)
            if (uint32_t(t.hashHistory[k]) == hash) ++first;
        int32_t second = 0;
        for (int32_t k = n; k > 1 && k < kHistoryPlies && t.checkHistory[k - 1] != 0 && second <= 4; k -= 2)
            if (uint32_t(t.hashHistory[k]) == hash) ++second;
        result = (first == 4 || second == 4) ? 1 : 0;
    }
    UndoMove(side, m);
    return result;
}

}  // namespace mng_shogi
