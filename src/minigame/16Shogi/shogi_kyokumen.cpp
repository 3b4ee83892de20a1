/*
 * Keeps a shogi position that can be played forwards and backwards without being recomputed. Setup
 * fills the board, then builds attack words, placement values and score from scratch; after that
 * DoMove and UndoMove patch attacks, hashes and score by differences. The ray helpers read the
 * board bytes as they go, so the order of attack updates and cell writes matters. Hash keys,
 * placement values and the per-ply history sit in one table set shared by all positions, which the
 * constructor partly resets.
 */
#include "src/minigame/16Shogi/shogi_kyokumen.h"

#include <cstring>
#include <initializer_list>

#include "engine/system/time.h"

namespace mng_shogi {

const uint8_t kInitialDiagram[kDiagramBytes] = {
    34, 35, 36, 37, 40, 37, 36, 35, 34,  //
    0,  39, 0,  0,  0,  0,  0,  38, 0,   //
    33, 33, 33, 33, 33, 33, 33, 33, 33,  //
    0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    17, 17, 17, 17, 17, 17, 17, 17, 17,  //
    0,  22, 0,  0,  0,  0,  0,  23, 0,   //
    18, 19, 20, 21, 24, 21, 20, 19, 18,
};

namespace {

uint32_t g_randomSeed = 0;
ShogiTables g_tables{};

// Indexed by place in kDirections and by piece code. The 64 columns leave room for the wall value
// 48, which has no entry and so answers no.
struct MoveTables {
    uint8_t step[12][64];
    uint8_t slide[12][64];
    uint8_t promotable[64];
};

struct CodeRow {
    int32_t count;
    uint8_t codes[20];
};

// Row d lists the codes that attack the square kDirections[d] away: row 6 is -1 and holds 17, row
// 1 is +1 and holds 33. No code may stand in both the step and the slide row of one direction,
// since AddPieceAttacks tests slides first and would skip the step.
constexpr CodeRow kStepRows[12] = {
    {12, {20, 24, 31, 36, 37, 40, 41, 42, 43, 44, 45, 47}},
    {18, {21, 24, 25, 26, 27, 28, 29, 30, 33, 36, 37, 40, 41, 42, 43, 44, 45, 46}},
    {12, {20, 24, 31, 36, 37, 40, 41, 42, 43, 44, 45, 47}},
    {16, {21, 24, 25, 26, 27, 28, 29, 30, 37, 40, 41, 42, 43, 44, 45, 46}},
    {16, {21, 24, 25, 26, 27, 28, 29, 30, 37, 40, 41, 42, 43, 44, 45, 46}},
    {12, {20, 21, 24, 25, 26, 27, 28, 29, 31, 36, 40, 47}},
    {18, {17, 20, 21, 24, 25, 26, 27, 28, 29, 30, 37, 40, 41, 42, 43, 44, 45, 46}},
    {12, {20, 21, 24, 25, 26, 27, 28, 29, 31, 36, 40, 47}},
    {1, {19}},
    {1, {19}},
    {1, {35}},
    {1, {35}},
};
constexpr CodeRow kSlideRows[8] = {
    {4, {22, 30, 38, 46}},     {5, {23, 31, 34, 39, 47}}, {4, {22, 30, 38, 46}}, {4, {23, 31, 39, 47}},
    {4, {23, 31, 39, 47}},     {4, {22, 30, 38, 46}},     {5, {18, 23, 31, 39, 47}}, {4, {22, 30, 38, 46}},
};
constexpr uint8_t kPromotableCodes[12] = {17, 18, 19, 20, 22, 23, 33, 34, 35, 36, 38, 39};

constexpr MoveTables BuildMoveTables() {
    MoveTables t{};
    for (int32_t d = 0; d < 12; ++d)
        for (int32_t k = 0; k < kStepRows[d].count; ++k) t.step[d][kStepRows[d].codes[k]] = 1;
    for (int32_t d = 0; d < 8; ++d)
        for (int32_t k = 0; k < kSlideRows[d].count; ++k) t.slide[d][kSlideRows[d].codes[k]] = 1;
    for (uint8_t c : kPromotableCodes) t.promotable[c] = 1;
    return t;
}
constexpr MoveTables kMoves = BuildMoveTables();

constexpr int32_t kSentePieceValues[16] = {0, 100, 501, 602, 803, 904, 1305, 1506, 19999, 400, 802, 803, 904, 0, 1556, 1707};
// Each entry is the worth of the nth piece of a kind, not a total: two sente pawns in hand count
// 155 + 125 = 280.
constexpr int32_t kSenteHandValues[7][6] = {
    {155, 125, 125, 125, 111, 101}, {660, 620, 600, 580, 0, 0},   {800, 760, 700, 680, 0, 0},
    {980, 900, 880, 880, 0, 0},     {1080, 1000, 1000, 1000, 0, 0}, {1450, 1400, 1450, 0, 0, 0},
    {1560, 1550, 1500, 0, 0, 0},
};

// Counts beyond the key rows (never reached with a full set of pieces) share the last entry.
int32_t CountIndex(int32_t n) { return n < 0 ? 0 : (n >= kHandCountKeys ? kHandCountKeys - 1 : n); }
int32_t Opponent(int32_t side) { return side == kSente ? kGote : kSente; }

}  // namespace

uint32_t ShogiRandomNext() {
    // Unsigned arithmetic wraps by definition. From seed 1 the next values are 5 * 2 = 10 and 41 *
    // 11 = 451.
    g_randomSeed = (4u * g_randomSeed + 1u) * (g_randomSeed + 1u);
    return g_randomSeed;
}
uint32_t ShogiRandom(uint32_t n) {
    const uint32_t s = ShogiRandomNext();
    return n == 0 ? 0 : s % n;
}
void ShogiRandomSeed(uint32_t s) { g_randomSeed = s; }
uint32_t ShogiRandomState() { return g_randomSeed; }

ShogiTables& Tables() { return g_tables; }

int32_t PieceValue(int32_t code) {
    if (code <= 0 || code >= kPieceCodes) return 0;
    const int32_t kind = code & 15;
    if ((code & kGote) != 0 && (code & kSente) == 0) return -kSentePieceValues[kind];
    if ((code & kSente) != 0 && (code & kGote) == 0) return kSentePieceValues[kind];
    return 0;
}

// Gives the signed value of the count-th piece alone, so a hand that changes by one changes the
// score by one call. Code 33 with count 8 uses row (33 & 7) - 1 = 0 and column 5, giving -101.
int32_t HandValue(int32_t code, int32_t count) {
    if (count <= 0) return 0;
    int32_t sign = 0;
    if (code >= 17 && code <= 23) sign = 1;
    else if (code >= 33 && code <= 39) sign = -1;
    else if (code == 24 && count <= 2) return 19999;
    else if (code == 40 && count <= 2) return -99999;
    if (sign == 0) return 0;
    const int32_t column = count >= 6 ? 5 : count - 1;
    return sign * kSenteHandValues[(code & 7) - 1][column];
}

bool Steps(int32_t direction, int32_t code) { return code >= 0 && code < 64 && kMoves.step[direction][code] != 0; }
bool Slides(int32_t direction, int32_t code) {
    return direction < 8 && code >= 0 && code < 64 && kMoves.slide[direction][code] != 0;
}
bool IsPromotable(int32_t code) { return code >= 0 && code < 64 && kMoves.promotable[code] != 0; }

// ---- position

CKyokumen::CKyokumen() {
    std::memset(this, 0, sizeof(*this));
    // The keys are shared, so constructing a second position zeroes them for the first as well
    // until the next Setup refills them.
    g_tables.keysReady = 0;
    std::memset(g_tables.squareKeys, 0, sizeof(g_tables.squareKeys));
    std::memset(g_tables.handKeys, 0, sizeof(g_tables.handKeys));
}

void CKyokumen::InitHashKeys() {
    // The fixed seed gives the same keys on each rebuild; the clock seed at the end is for later
    // draws.
    ShogiRandomSeed(1);
    // Rows 0-40 and the hand keys come first, so their keys are the same whatever is added after them.
    for (int32_t p = 0; p <= 40; ++p)
        for (int32_t s = 0; s < kSquareSpan; ++s) g_tables.squareKeys[p][s] = ShogiRandom(kHashKeyRange);
    for (int32_t p = 0; p <= 40; ++p)
        for (int32_t c = 0; c < kHandCountKeys; ++c) g_tables.handKeys[p][c] = ShogiRandom(kHashKeyRange);
    for (int32_t p = 41; p < kPieceCodes; ++p)
        for (int32_t s = 0; s < kSquareSpan; ++s) g_tables.squareKeys[p][s] = ShogiRandom(kHashKeyRange);
    g_tables.keysReady = 1;
    ShogiRandomSeed(uint32_t(vqd::time_counter()));
}

void CKyokumen::Setup(int16_t startPly, const uint8_t* diagram, const uint8_t* hands) {
    if (g_tables.keysReady == 0) InitHashKeys();
    senteKing = 0;
    goteKing = 0;
    ply = startPly;
    // The wall fill covers the guard too. Ray loops have no bounds test and end only because a
    // nonzero byte surrounds the nine by nine squares.
    std::memset(cells, kWall, sizeof(cells));
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f) {
            // Diagram rows run from file 9 down to file 1: file 2, rank 8 reads entry 7 * 9 + 7 =
            // 70, which is 23 in kInitialDiagram.
            const uint8_t code = diagram[(r - 1) * 9 + (9 - f)];
            Cell(SquareOf(f, r)) = code;
            if (code == 24) senteKing = uint8_t(SquareOf(f, r));
            if (code == 40) goteKing = uint8_t(SquareOf(f, r));
        }
    std::memcpy(hand, hands, kHandBytes);
    // Rays need the finished board, and the score reads the placement table, so both steps come
    // after the data they depend on.
    RebuildAttacks();
    BuildPieceSquareTable(1, 0, kSente);
    RecomputeScore();
}

// Bit i on a square means a step arriving in direction i, bit 16 + i a slide. Only one piece can
// set a given bit of a side on a square, because the nearest piece blocks those behind it, so no
// counting is needed. The blocking square itself is marked.
void CKyokumen::AddPieceAttacks(int32_t side, int32_t code, int32_t s) {
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t d = kDirections[i];
        if (Slides(i, code)) {
            for (int32_t t = s + d;; t += d) {
                Own(side, t) |= 1u << (16 + i);
                if (At(t) != 0) break;
            }
        } else if (Steps(i, code)) {
            Own(side, s + d) |= 1u << i;
        }
    }
}

void CKyokumen::RemovePieceAttacks(int32_t side, int32_t code, int32_t s) {
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t d = kDirections[i];
        if (Slides(i, code)) {
            for (int32_t t = s + d;; t += d) {
                Own(side, t) &= ~(1u << (16 + i));
                if (At(t) != 0) break;
            }
        } else {
            // Clearing without asking Steps is harmless: this bit on s + d can only have come from
            // the piece on s.
            Own(side, s + d) &= ~(1u << i);
        }
    }
}

// For a square just emptied: rays that ended on s run on to the next occupied square.
// CutRaysThrough is the inverse for a square about to be filled; the bits on s itself stay in both
// cases.
void CKyokumen::ExtendRaysThrough(int32_t s) {
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t bit = 1u << (16 + i);
        for (int32_t side : {kSente, kGote}) {
            if ((Own(side, s) & bit) == 0) continue;
            for (int32_t t = s + kDirections[i];; t += kDirections[i]) {
                Own(side, t) |= bit;
                if (At(t) != 0) break;
            }
        }
    }
}

void CKyokumen::CutRaysThrough(int32_t s) {
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t bit = 1u << (16 + i);
        for (int32_t side : {kSente, kGote}) {
            if ((Own(side, s) & bit) == 0) continue;
            for (int32_t t = s + kDirections[i];; t += kDirections[i]) {
                Own(side, t) &= ~bit;
                if (At(t) != 0) break;
            }
        }
    }
}

void CKyokumen::RebuildAttacks() {
    std::memset(senteAttacks, 0, sizeof(senteAttacks));
    std::memset(goteAttacks, 0, sizeof(goteAttacks));
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r) {
            const int32_t s = SquareOf(f, r);
            const uint8_t code = At(s);
            if (code == 0) continue;
            if ((code & kSente) != 0) AddPieceAttacks(kSente, code, s);
            else if ((code & kGote) != 0) AddPieceAttacks(kGote, code, s);
        }
}

// DoMove and UndoMove add differences from the same placement table, so the score must be
// recomputed whenever that table changes.
void CKyokumen::RecomputeScore() {
    int32_t total = 0;
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r) {
            const int32_t s = SquareOf(f, r);
            const uint8_t code = At(s);
            if (code == 0 || code >= kPieceCodes) continue;
            total += g_tables.pieceSquare[code][s] + PieceValue(code);
        }
    for (int32_t k = 17; k <= 39; ++k)
        for (int32_t n = 1; n <= hand[k]; ++n) total += HandValue(k, n);
    score = total;
}

void CKyokumen::DoMove(int32_t side, const SShogiMove& m) {
    const int32_t opp = Opponent(side);
    const uint8_t piece = m.piece;
    if (m.from > 16) {
        // The mover's own rays go before others are extended through its square. With a lance
        // behind a rook on one file, the reverse order would let the rook's removal erase the
        // lance's newly extended bits.
        RemovePieceAttacks(side, piece, m.from);
        Cell(m.from) = 0;
        boardHash ^= g_tables.squareKeys[piece][m.from] ^ g_tables.squareKeys[0][m.from];
        ExtendRaysThrough(m.from);
    } else {
        handHash ^= g_tables.handKeys[piece][CountIndex(hand[piece])];
        score -= HandValue(piece, hand[piece]);
        hand[piece] -= 1;
        score += g_tables.pieceSquare[piece][m.to] + PieceValue(piece);
    }
    const uint8_t c = At(m.to);
    if (c != 0) {
        score -= g_tables.pieceSquare[c][m.to] + PieceValue(c);
        if (capturesDiscarded == 0) {
            // Masking with 7 drops side and promotion: a captured 47 becomes 7 | 16 = 23 in
            // sente's hand.
            const int32_t k = (c & 7) | side;
            hand[k] += 1;
            score += HandValue(k, hand[k]);
            handHash ^= g_tables.handKeys[k][CountIndex(hand[k])];
        }
        // The target stays occupied on a capture, so rays ending there keep their length; only an
        // empty target cuts them.
        RemovePieceAttacks(opp, c, m.to);
    } else {
        CutRaysThrough(m.to);
    }
    boardHash ^= g_tables.squareKeys[c][m.to];
    if (m.from > 16) {
        score -= g_tables.pieceSquare[piece][m.from] + PieceValue(piece);
        const uint8_t placed = m.promote != 0 ? uint8_t(piece | 8) : piece;
        score += g_tables.pieceSquare[placed][m.to] + PieceValue(placed);
        Cell(m.to) = placed;
    } else {
        Cell(m.to) = piece;
    }
    boardHash ^= g_tables.squareKeys[At(m.to)][m.to];
    // This must follow the cut above, which would otherwise clear the new piece's own ray along a
    // line it shares with a piece behind it.
    AddPieceAttacks(side, At(m.to), m.to);
    if (piece == 24) senteKing = m.to;
    if (piece == 40) goteKing = m.to;
    ply += 1;
    hash = handHash ^ boardHash;
    // The check entry is the mover's attack word on the opposing king, nonzero for check. Plies
    // outside the table are played but not recorded.
    if (ply >= 0 && ply < kHistoryPlies) {
        g_tables.hashHistory[ply] = int32_t(hash);
        const int32_t king = KingSquare(opp);
        g_tables.checkHistory[ply] = king != 0 ? int32_t(Own(side, king)) : 0;
    }
}

// Needs the move just played, with captured holding what stood on the target, and
// capturesDiscarded unchanged since DoMove. History entries are left in place and overwritten by
// the next move at that ply.
uint32_t CKyokumen::UndoMove(int32_t side, const SShogiMove& m) {
    const int32_t opp = Opponent(side);
    const uint8_t piece = m.piece;
    const uint8_t placed = At(m.to);
    ply -= 1;
    RemovePieceAttacks(side, placed, m.to);
    boardHash ^= g_tables.squareKeys[placed][m.to];
    const uint8_t c = m.captured;
    Cell(m.to) = c;
    boardHash ^= g_tables.squareKeys[c][m.to];
    if (c != 0) {
        AddPieceAttacks(opp, c, m.to);
        if (capturesDiscarded == 0) {
            const int32_t k = (c & 7) | side;
            handHash ^= g_tables.handKeys[k][CountIndex(hand[k])];
            score -= HandValue(k, hand[k]);
            hand[k] -= 1;
        }
        score += g_tables.pieceSquare[c][m.to] + PieceValue(c);
    } else {
        ExtendRaysThrough(m.to);
    }
    if (m.from > 16) {
        score -= g_tables.pieceSquare[placed][m.to] + PieceValue(placed);
        score += g_tables.pieceSquare[piece][m.from] + PieceValue(piece);
        // Rays crossing the origin are trimmed before the piece returns, including those of the
        // captured piece restored above, which ran through the still empty square.
        CutRaysThrough(m.from);
        Cell(m.from) = piece;
        boardHash ^= g_tables.squareKeys[piece][m.from] ^ g_tables.squareKeys[0][m.from];
        AddPieceAttacks(side, piece, m.from);
    } else {
        score -= g_tables.pieceSquare[piece][m.to] + PieceValue(piece);
        hand[piece] += 1;
        score += HandValue(piece, hand[piece]);
        handHash ^= g_tables.handKeys[piece][CountIndex(hand[piece])];
    }
    if (piece == 24) senteKing = m.from;
    if (piece == 40) goteKing = m.from;
    hash = handHash ^ boardHash;
    return hash;
}

}  // namespace mng_shogi
