// The engine's evaluation: placement values rebuilt per computer move from the strategy, the style, where the
// rooks and bishops stand, the distance to both kings and the stage of the game; the exchange evaluation
// that prices threats; and the root-move bonus that carries each strategy's opening ideas.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "src/minigame/16Shogi/shogi_kyokumen.h"
#include "src/minigame/16Shogi/shogi_search.h"

namespace mng_shogi {

namespace {

int32_t EvalOpponent(int32_t side) { return side == kSente ? kGote : kSente; }

// Rank values by code 17..47 (row code - 17) and rank 1..9; rows not listed are 0.
int32_t RankValue(int32_t code, int32_t rank) {
    // Piece codes 17 to 31 are sente's and 33 to 47 are gote's, 16 higher for the same kind.
    // Values are written for the whole game from sente's view: positive is good for sente,
    // negative for gote.
    static constexpr int8_t kPawn[9] = {0, 15, 15, 15, 3, 1, 0, 0, 0};
    static constexpr int8_t kLance[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int8_t kRook[9] = {10, 10, 10, 0, 0, 0, -5, 0, 0};
    // The gote rows are the sente rows reversed and negated: a pawn on rank 4 is worth 15 to
    // sente, and a gote pawn on rank 6 is -15. A change to one row needs the same change in its
    // partner, or the evaluation leans to one side.
    static constexpr int8_t kGotePawn[9] = {0, 0, 0, -1, -3, -15, -15, -15, 0};
    static constexpr int8_t kGoteLance[9] = {-9, -8, -7, -6, -5, -4, -3, -2, -1};
    static constexpr int8_t kGoteRook[9] = {0, 0, 5, 0, 0, 0, -10, -10, -10};
    if (rank < 1 || rank > 9) return 0;
    switch (code) {
        case 17: return kPawn[rank - 1];
        case 18: return kLance[rank - 1];
        case 23: return kRook[rank - 1];
        case 33: return kGotePawn[rank - 1];
        case 34: return kGoteLance[rank - 1];
        case 39: return kGoteRook[rank - 1];
        default: return 0;
    }
}

// Rows: rank difference d + 8 (d = -8..8); columns: file distance 0..8.
constexpr uint8_t kDefenceTable[17][9] = {
    {17, 17, 17, 17, 17, 17, 17, 17, 17},       {23, 21, 17, 17, 17, 17, 17, 17, 17},
    {35, 33, 25, 18, 17, 17, 17, 17, 17},       {55, 50, 42, 32, 23, 18, 17, 17, 17},
    {78, 69, 60, 50, 39, 29, 18, 17, 17},       {101, 100, 93, 78, 62, 39, 23, 17, 17},
    {114, 113, 110, 101, 81, 47, 31, 18, 17},   {122, 120, 116, 105, 86, 59, 35, 19, 17},
    {125, 123, 118, 107, 85, 61, 38, 19, 17},   {119, 117, 113, 102, 81, 53, 33, 18, 17},
    {105, 102, 100, 91, 69, 43, 23, 17, 17},    {85, 80, 72, 59, 47, 30, 18, 17, 17},
    {59, 53, 48, 33, 24, 17, 17, 17, 17},       {39, 35, 25, 18, 17, 17, 17, 17, 17},
    {26, 19, 17, 17, 17, 17, 17, 17, 17},       {17, 17, 17, 17, 17, 17, 17, 17, 17},
    {17, 17, 17, 17, 17, 17, 17, 17, 17},
};
// Indexed like the defence table. The peak is 160 in row 10, which is d = 2 at distance 0: two
// ranks from the king on the attacker's side. The defence table peaks at 125 in row 8, level with
// the king. Both fall to 17 far away, and since the callers subtract 100, a distant square counts
// -83.
constexpr uint8_t kAttackTable[17][9] = {
    {17, 17, 17, 17, 17, 17, 17, 17, 17},       {17, 17, 17, 17, 17, 17, 17, 17, 17},
    {17, 17, 17, 17, 17, 17, 17, 17, 17},       {23, 21, 18, 17, 17, 17, 17, 17, 17},
    {47, 40, 32, 24, 19, 17, 17, 17, 17},       {77, 71, 59, 47, 32, 21, 17, 17, 17},
    {99, 93, 84, 68, 50, 32, 19, 17, 17},       {129, 127, 117, 102, 73, 50, 23, 17, 17},
    {150, 145, 137, 115, 85, 53, 27, 17, 17},   {158, 155, 140, 121, 90, 59, 30, 19, 17},
    {160, 150, 135, 111, 89, 61, 33, 23, 17},   {120, 112, 100, 85, 66, 43, 23, 17, 17},
    {90, 86, 79, 68, 54, 33, 17, 17, 17},       {67, 64, 53, 39, 25, 18, 17, 17, 17},
    {36, 33, 30, 23, 17, 17, 17, 17, 17},       {17, 17, 17, 17, 17, 17, 17, 17, 17},
    {17, 17, 17, 17, 17, 17, 17, 17, 17},
};

// A king absent from the board stands at file and rank 0, so differences can leave the tables: they are held
// at the tables' edges.
int32_t Proximity(const uint8_t (&table)[17][9], int32_t d, int32_t distance) {
    // A king at rank 0 seen from rank 9 gives d = 9, which is held at 8 and reads row 16, the last
    // one.
    d = std::clamp(d, -8, 8);
    distance = std::clamp(distance, 0, 8);
    return table[d + 8][distance];
}

// Formation spots: {file, rank, value} from sente's side; every other square is -10.
struct FormationSpot { int8_t file, rank; int16_t value; };
// The count has to match the listed spots: a smaller one hides the spots at the end, which then
// read as -10.
struct FormationRow { int32_t count; FormationSpot spots[20]; };
// The thirteen rows are the formation numbers 0 to 12 that SenteFormation and GoteFormation
// return. A spot listed with 0 is not redundant, because leaving it out would make it -10.
constexpr FormationRow kSilverFormationSpots[13] = {
    {14, {{8,6,-7}, {2,6,7}, {8,7,7}, {7,7,-8}, {6,7,-7}, {5,7,10}, {3,7,10}, {2,7,6}, {8,8,-2}, {7,8,-6}, {6,8,-5}, {4,8,6}, {8,9,-7}, {7,9,0}}},
    {15, {{8,6,-7}, {5,6,-7}, {2,6,7}, {8,7,-5}, {7,7,-8}, {6,7,-7}, {5,7,10}, {3,7,10}, {2,7,6}, {8,8,-2}, {7,8,-3}, {6,8,0}, {4,8,6}, {8,9,-7}, {7,9,-5}}},
    {7, {{3,6,-7}, {2,6,-7}, {4,7,5}, {3,7,10}, {2,7,10}, {3,8,0}, {3,9,-5}}},
    {12, {{7,6,-3}, {6,6,-7}, {8,7,-7}, {7,7,4}, {6,7,6}, {2,7,6}, {8,8,2}, {7,8,3}, {6,8,3}, {3,8,4}, {6,9,0}, {3,9,0}}},
    {10, {{6,7,8}, {5,7,5}, {4,7,8}, {7,8,4}, {6,8,4}, {5,8,3}, {4,8,4}, {3,8,4}, {7,9,0}, {3,9,0}}},
    {13, {{5,6,7}, {4,6,5}, {3,6,-3}, {8,7,8}, {7,7,10}, {6,7,7}, {5,7,4}, {4,7,0}, {3,7,-4}, {8,8,0}, {7,8,-8}, {6,8,-4}, {3,8,-5}}},
    {2, {{7,7,0}, {8,8,-5}}},
    {9, {{3,5,5}, {3,6,-4}, {2,6,0}, {7,7,0}, {3,7,-4}, {2,7,-3}, {8,8,-5}, {6,8,-5}, {3,8,-5}}},
    {5, {{7,7,0}, {4,7,-7}, {8,8,-5}, {6,8,-8}, {3,8,-8}}},
    {1, {{2,8,-7}}},
    {1, {{8,8,-7}}},
    {6, {{6,6,-7}, {7,7,-6}, {5,7,-8}, {7,8,-5}, {4,8,-9}, {7,9,-7}}},
    {8, {{6,4,0}, {5,4,0}, {6,5,-2}, {5,5,0}, {6,6,-4}, {6,7,-6}, {6,8,-8}, {3,8,-5}}},
};
constexpr FormationRow kGoldFormationSpots[13] = {
    {4, {{6,8,1}, {5,8,2}, {6,9,0}, {4,9,-4}}},
    {4, {{6,8,1}, {5,8,2}, {6,9,0}, {4,9,-4}}},
    {7, {{4,7,7}, {3,7,-3}, {5,8,5}, {4,8,3}, {3,8,6}, {4,9,5}, {3,9,4}}},
    {11, {{4,7,5}, {3,7,1}, {5,8,4}, {4,8,3}, {3,8,7}, {2,8,-3}, {6,9,0}, {5,9,1}, {4,9,5}, {3,9,2}, {2,9,-7}}},
    {19, {{8,7,-7}, {7,7,-4}, {6,7,-4}, {4,7,-4}, {3,7,-4}, {2,7,-7}, {8,8,-5}, {7,8,10}, {6,8,6}, {4,8,8}, {3,8,10}, {2,8,-5}, {8,9,-7}, {7,9,-6}, {6,9,-3}, {5,9,-6}, {4,9,-3}, {3,9,-6}, {2,9,-7}}},
    {14, {{6,7,6}, {5,7,-4}, {4,7,-4}, {3,7,-4}, {2,7,-8}, {7,8,10}, {5,8,3}, {4,8,0}, {3,8,0}, {2,8,-7}, {6,9,0}, {4,9,0}, {3,9,-5}, {2,9,-7}}},
    {5, {{6,7,6}, {7,8,10}, {5,8,3}, {6,9,0}, {4,9,0}}},
    {4, {{7,8,0}, {5,8,5}, {6,9,5}, {4,9,0}}},
    {5, {{6,7,7}, {7,8,10}, {5,8,5}, {6,9,0}, {4,9,0}}},
    {5, {{3,8,-5}, {2,8,-9}, {5,9,-8}, {4,9,-6}, {3,9,-4}}},
    {5, {{8,8,-9}, {7,8,-5}, {7,9,-4}, {6,9,-6}, {5,9,-8}}},
    {3, {{6,7,-8}, {5,8,-9}, {6,9,0}}},
    {3, {{7,8,2}, {6,9,0}, {4,9,0}}},
};
// These spots lie on ranks 7 to 9; ranks 1 to 3 are answered from kEnteringKing before a row is
// searched, so a king spot listed there would have no effect.
constexpr FormationRow kKingFormationSpots[13] = {
    {9, {{9,7,-7}, {8,7,9}, {9,8,5}, {8,8,7}, {7,8,8}, {6,8,4}, {9,9,10}, {8,9,5}, {7,9,3}}},
    {9, {{9,7,-7}, {8,7,9}, {9,8,5}, {8,8,7}, {7,8,8}, {6,8,4}, {9,9,10}, {8,9,5}, {7,9,3}}},
    {8, {{4,8,4}, {3,8,6}, {2,8,10}, {1,8,6}, {4,9,4}, {3,9,6}, {2,9,5}, {1,9,10}}},
    {8, {{4,8,4}, {3,8,6}, {2,8,10}, {1,8,6}, {4,9,4}, {3,9,6}, {2,9,5}, {1,9,10}}},
    {8, {{4,8,4}, {3,8,6}, {2,8,10}, {1,8,6}, {4,9,4}, {3,9,6}, {2,9,5}, {1,9,10}}},
    {13, {{9,7,-3}, {8,7,-4}, {7,7,-3}, {9,8,6}, {8,8,8}, {7,8,-2}, {6,8,0}, {5,8,-3}, {9,9,10}, {8,9,6}, {7,9,-4}, {6,9,-6}, {5,9,-7}}},
    {12, {{9,7,-3}, {8,7,-4}, {7,7,-3}, {9,8,6}, {8,8,8}, {7,8,0}, {6,8,-4}, {9,9,10}, {8,9,6}, {7,9,-4}, {6,9,-6}, {5,9,-7}}},
    {12, {{9,7,-3}, {8,7,-4}, {7,7,-3}, {9,8,6}, {8,8,8}, {7,8,0}, {6,8,-4}, {9,9,10}, {8,9,6}, {7,9,-4}, {6,9,-6}, {5,9,-7}}},
    {12, {{9,7,-3}, {8,7,-4}, {7,7,-3}, {9,8,6}, {8,8,8}, {7,8,0}, {6,8,-4}, {9,9,10}, {8,9,6}, {7,9,-4}, {6,9,-6}, {5,9,-7}}},
    {6, {{4,8,-5}, {3,8,0}, {2,8,5}, {4,9,-5}, {3,9,0}, {1,9,20}}},
    {6, {{8,8,5}, {7,8,0}, {6,8,-5}, {9,9,20}, {7,9,0}, {6,9,-5}}},
    {5, {{8,7,0}, {8,8,-2}, {7,8,-4}, {7,9,-4}, {6,9,-7}}},
    {4, {{4,8,-6}, {3,8,-4}, {2,8,0}, {3,9,-5}}},
};

// The entering-king values every king formation holds on ranks 1..3, files 9..1.
constexpr int16_t kEnteringKing[3][9] = {
    {-10, 200, 400, 800, 800, 800, 400, 200, -10},
    {-10, 200, 400, 800, 800, 800, 400, 200, -10},
    {-10, -10, 400, 600, 600, 600, 400, -10, -10},
};

// A formation value for a sente piece on (file, rank) as the table is written.
int32_t FormationValue(const FormationRow (&rows)[13], bool king, int32_t formation, int32_t file, int32_t rank) {
    // An unknown formation treats every square as unlisted, the entering-king ranks included.
    if (formation < 0 || formation > 12) return -10;
    // Columns run from file 9 down to file 1, so a king on file 5, rank 2 reads column 4, which is
    // 800.
    if (king && rank <= 3) return kEnteringKing[rank - 1][9 - file];
    const FormationRow& row = rows[formation];
    for (int32_t i = 0; i < row.count; ++i)
        if (row.spots[i].file == file && row.spots[i].rank == rank) return row.spots[i].value;
    return -10;
}
// Gote reads the formation turned by 180 degrees and negated.
int32_t GoteFormationValue(const FormationRow (&rows)[13], bool king, int32_t formation, int32_t file, int32_t rank) {
    // A gote king on 2-2 reads the sente square 8-8; in formation 11 that is -2, returned as 2. An
    // unlisted square comes back as 10, which is a penalty for gote because negative values are
    // good for it.
    return -FormationValue(rows, king, formation, 10 - file, 10 - rank);
}

// Indexed by the sente formation, 0 to 7, so gote's set-up answers the same rook and bishop
// placement. The second table differs in entries 3, 4 and 7, where it gives formation 11.
constexpr uint8_t kGoteFormationFromJ[8] = {3, 4, 2, 0, 1, 5, 6, 7};
constexpr uint8_t kGoteFormationFromJ10[8] = {3, 4, 2, 11, 11, 5, 6, 11};

// Holds up to two places of one piece kind for one side. 0 is an empty slot and 1 stands for a
// piece in hand, so both must stay distinct from real board squares.
struct CensusPair {
    int32_t first = 0;
    int32_t second = 0;
    void Note(int32_t square) {
        if (first == 0) first = square;
        else if (second == 0) second = square;
    }
    // Called after the board scan, so pieces on the board take the slots first and those in hand
    // fill what is left. With one rook on the board and one in hand, first is the square and
    // second is 1.
    void NoteHand(int32_t inHand) {
        if (inHand >= 2) first = first == 0 ? 1 : first, second = second == 0 ? 1 : second;
        else if (inHand == 1) {
            if (first == 0) first = 1;
            else if (second == 0) second = 1;
        }
    }
    int32_t Value(bool capturesDiscarded) const {
        if (!capturesDiscarded) return first;
        return first != 0 && second != 0 ? first : 1;
    }
};

// The tests run from top to bottom and the first match wins, so reordering them changes the
// result. A rook value of 0 (none found) or 1 (in hand) passes the <= 80 tests like a low square
// does. The result stays within 0 to 7, which the gote lookup tables rely on.
int32_t SenteFormation(int32_t strategy, int32_t sR, int32_t gR, int32_t sB, int32_t gB, const CKyokumen& p) {
    if (strategy < 1 || strategy > 11) return 0;
    if (sR <= 80 && gR <= 80) return 0;
    if (FileOf(gR) == 5 && sR <= 80) return 1;
    if (sR <= 95 && gR <= 95) return 2;
    if (strategy == 4) return 1;
    if (sR >= 96 && gR >= 96) return 3;
    if (FileOf(sR) == 5 && gR <= 80) return 4;
    if (sB == 1 && gB == 1) return 5;
    if (FileOf(sR) == 2 && FileOf(gR) == 8 && p.At(SquareOf(2, 7)) != 17 && p.At(SquareOf(8, 7)) != 33) return 6;
    return 7;
}

// Strategies 4, 6, 9 and 11 fix gote's formation whatever the rooks and bishops do; the other
// valid ones derive it from j.
int32_t GoteFormation(int32_t strategy, int32_t j) {
    switch (strategy) {
        case 1: case 2: case 3: case 5: case 7: case 8: return kGoteFormationFromJ[j & 7];
        case 4: return 12;
        case 6: return 8;
        case 9: return 10;
        case 10: return kGoteFormationFromJ10[j & 7];
        case 11: return 9;
        default: return 0;
    }
}

}  // namespace

// Works in three stages: find the rooks and bishops, pick a formation for each side from them,
// then refill the placement value of each piece code on all 81 squares. The running score is
// corrected on the way, so it matches the new table when the method returns. Style changes the
// king-distance terms of the given side and leaves the other side's as they are.
void CKyokumen::BuildPieceSquareTable(int32_t strategy, int32_t style, int32_t side) {
    ShogiTables& t = Tables();
    CensusPair sRook, gRook, sBishop, gBishop;
    // The scan goes by file and then rank, so of two rooks the one on the lower file becomes first
    // and decides the formation.
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r) {
            const int32_t s = SquareOf(f, r);
            const uint8_t c = At(s);
            // Dragons and horses do not count: the formations are about where the unpromoted rooks and
            // bishops stand (or whether they are in hand).
            if (c == 23) sRook.Note(s);
            else if (c == 39) gRook.Note(s);
            else if (c == 22) sBishop.Note(s);
            else if (c == 38) gBishop.Note(s);
        }
    sRook.NoteHand(hand[23]);
    gRook.NoteHand(hand[39]);
    sBishop.NoteHand(hand[22]);
    gBishop.NoteHand(hand[38]);
    const bool discarded = capturesDiscarded != 0;
    const int32_t sR = sRook.Value(discarded), gR = gRook.Value(discarded);
    const int32_t sB = sBishop.Value(discarded), gB = gBishop.Value(discarded);
    const int32_t j = SenteFormation(strategy, sR, gR, sB, gB, *this);
    const int32_t g = GoteFormation(strategy, j);
    // King distance counts for nothing before ply 20 and then grows by 0.1 a ply: factor 1.0 at
    // ply 30, 2.0 at ply 40, and 4.0 from ply 60 on.
    const double stage = ply < 20 ? 0.0 : (ply < 60 ? (ply - 20) * 0.1 : 4.0);
    const int32_t fs = FileOf(senteKing), rs = RankOf(senteKing), fg = FileOf(goteKing), rg = RankOf(goteKing);
    auto scaled = [stage](int32_t v) { return int32_t(v * stage); };
    for (int32_t rank = 1; rank <= 9; ++rank)
        for (int32_t f = 9; f >= 1; --f) {
            const int32_t s = SquareOf(f, rank);
            // The score still contains the old value of whatever stands here, so that comes off
            // before the refill and the new value goes on after it. Without this pair the score
            // would mix two tables. An empty square reads row 0, which the refill does not touch,
            // so it cancels out.
            score -= t.pieceSquare[At(s)][s];
            const int32_t dS = std::abs(fs - f), dG = std::abs(fg - f);
            // y is a sente piece's worth near its own king, z its worth near gote's king.
            int32_t y = Proximity(kDefenceTable, rank - rs, dS) - 100;
            int32_t z = Proximity(kAttackTable, rank - rg, dG) - 100;
            // The gote terms use the same tables with the rank difference turned round and the
            // sign flipped. A gote piece on the sente king's file, two ranks in front of it, has
            // rs - rank = 2 and gets 100 - 160 = -60.
            int32_t yg = 100 - Proximity(kAttackTable, rs - rank, dS);
            int32_t zg = 100 - Proximity(kDefenceTable, rg - rank, dG);
            // Style 1 adds 20 to the side's attack term and cuts its defence term to three
            // quarters; style 2 does the reverse. For sente in style 1 a defence of 25 becomes 18
            // and an attack of 60 becomes 80. Gote's terms are good when negative, hence the
            // subtraction.
            if (style == 1 && side == kSente) y = 3 * y / 4, z = z + 20;
            else if (style == 1 && side == kGote) yg = yg - 20, zg = 3 * zg / 4;
            else if (style == 2 && side == kSente) y = y + 20, z = 3 * z / 4;
            else if (style == 2 && side == kGote) yg = 3 * yg / 4, zg = zg - 20;
            // Separate terms for lances and knights, read two ranks off the square itself. They
            // are taken straight from the tables, so the style change above does not reach them.
            const int32_t z2 = Proximity(kAttackTable, std::min(rank - rg + 2, 8), dG) - 100;
            const int32_t y2 = Proximity(kDefenceTable, std::max(rank - rs - 2, -8), dS) - 100;
            const int32_t yg2 = 100 - Proximity(kAttackTable, std::min(rs - rank + 2, 8), dS);
            const int32_t zg2 = 100 - Proximity(kDefenceTable, std::max(rg - rank - 2, -8), dG);
            // Silvers, golds and kings start from their formation value, the other codes from
            // RankValue, which is 0 for codes it does not list.
            for (int32_t k = 17; k <= 47; ++k) {
                int32_t v;
                switch (k) {
                    case 20: v = FormationValue(kSilverFormationSpots, false, j, f, rank); break;
                    case 21: v = FormationValue(kGoldFormationSpots, false, j, f, rank); break;
                    case 24: v = FormationValue(kKingFormationSpots, true, j, f, rank); break;
                    case 36: v = GoteFormationValue(kSilverFormationSpots, false, g, f, rank); break;
                    case 37: v = GoteFormationValue(kGoldFormationSpots, false, g, f, rank); break;
                    case 40: v = GoteFormationValue(kKingFormationSpots, true, g, f, rank); break;
                    default: v = RankValue(k, rank); break;
                }
                // The better of the two roles counts, not their sum. Take a sente gold on 4-7 in
                // formation 3, its king on 2-8 and gote's on 8-2, at ply 40 with style 0: the
                // formation gives 5, defence gives 116 - 100 = 16, attack is far below that, and
                // 16 times 2.0 makes 37 in all. Gote takes the minimum for the same reason. Pawns
                // and kings match no branch and get no distance term.
                if (k == 20 || k == 21 || (k >= 25 && k <= 28)) v += scaled(std::max(y, z));
                else if (k == 36 || k == 37 || (k >= 41 && k <= 44)) v += scaled(std::min(yg, zg));
                else if ((k == 22 || k == 23 || k == 30 || k == 31) && z > 0) v += scaled(z);
                else if ((k == 38 || k == 39 || k == 46 || k == 47) && yg < 0) v += scaled(yg);
                else if (k == 18 || k == 19) v += scaled(std::max(z2, y2));
                else if (k == 34 || k == 35) v += scaled(std::min(yg2, zg2));
                t.pieceSquare[k][s] = v;
            }
            score += t.pieceSquare[At(s)][s];
        }
}

// Adds the side's best threat to the score and returns the sum from that side's view. For gote
// with a score of 120, a threat of -90, style 1 and an even evalPly, the threat becomes -135, the
// sum -15 and the result 15. Style 2 swaps the odd and even factors; a style other than 0, 1 or 2
// takes the threat unscaled.
int32_t CKyokumen::Evaluate(int32_t style, int32_t evalPly, int32_t side) {
    int32_t t = ThreatValue(side);
    const bool odd = (evalPly & 1) != 0;
    if (style == 1) t = odd ? 2 * t / 3 : 3 * t / 2;
    else if (style == 2) t = odd ? 3 * t / 2 : 2 * t / 3;
    else if (style == 0) t = 3 * t / 4;
    const int32_t v = rootBonus + score + t;
    return side == kGote ? -v : v;
}

// Prices the single best exchange the side could start, not the total of all of them. Targets are
// enemy pieces and the empty squares of the two farthest ranks, where an arriving piece may
// promote. The result starts at 0, so having no good exchange costs nothing, and it is negated for
// gote to fit the sign of the score.
int32_t CKyokumen::ThreatValue(int32_t side) {
    const int32_t other = EvalOpponent(side);
    int32_t best = 0;
    for (int32_t f = 1; f <= 9; ++f)
        for (int32_t r = 1; r <= 9; ++r) {
            const int32_t s = SquareOf(f, r);
            const uint8_t c = At(s);
            const bool emptyZone = c == 0 && (side == kSente ? r <= 2 : r >= 8);
            if ((c & other) != 0 || emptyZone) best = std::max(best, ExchangeValue(s, side));
        }
    return side == kSente ? best : -best;
}

namespace {
constexpr int32_t kExchangeListSize = 20;
// Attackers of one square, split by side; the counts say how many entries are valid, and older
// ones stay behind them.
struct ExchangeLists {
    SShogiMove sente[kExchangeListSize];
    SShogiMove gote[kExchangeListSize];
    int32_t senteCount = 0;
    int32_t goteCount = 0;
};
// One shared work area: ExchangeValue empties and refills it, and the two exchange functions read
// and reorder it while they recurse. Starting another ExchangeValue before the first has returned
// would overwrite the lists in use.
ExchangeLists g_exchange;

// Queues the piece on `from` as a capture on x. A byte that carries neither side's bit, or both,
// is ignored, so callers may pass whatever they find on a square.
void AddExchangeAttacker(int32_t x, int32_t from, uint8_t piece, bool knight, uint8_t captured) {
    const bool sente = (piece & kSente) != 0 && (piece & kGote) == 0;
    const bool gote = (piece & kGote) != 0 && (piece & kSente) == 0;
    if (!sente && !gote) return;
    SShogiMove m;
    m.from = uint8_t(from);
    m.to = uint8_t(x);
    m.piece = piece;
    m.captured = captured;
    const int32_t rx = RankOf(x), rf = RankOf(from);
    // Promotion is taken whenever the move enters or leaves the far three ranks. For a knight the
    // destination alone is enough: it moves two ranks forward, so one starting inside the zone
    // also lands inside it.
    if (sente) m.promote = IsPromotable(piece) && (rx <= 3 || (!knight && rf <= 3)) ? 1 : 0;
    else m.promote = IsPromotable(piece) && (rx >= 7 || (!knight && rf >= 7)) ? 1 : 0;
    SShogiMove* list = sente ? g_exchange.sente : g_exchange.gote;
    int32_t& n = sente ? g_exchange.senteCount : g_exchange.goteCount;
    // Attackers beyond the twentieth are dropped.
    if (n < kExchangeListSize) list[n++] = m;
}

// Cheapest first for the side: sente values ascending, gote values (negative) descending; first of equals first.
void SortExchangeList(SShogiMove* list, int32_t n, bool ascending) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t pick = i;
        for (int32_t k = i + 1; k < n; ++k) {
            const int32_t a = PieceValue(list[k].piece), b = PieceValue(list[pick].piece);
            if (ascending ? a < b : a > b) pick = k;
        }
        std::swap(list[i], list[pick]);
    }
}
}  // namespace

// Returns what the side that starts the exchange on x gains, in score units. It collects the
// attackers of both sides, including sliders lined up behind others, sorts them and plays the
// captures out on the real position. The side argument matters just for an empty square; on an
// occupied one the opponent of the piece there starts.
int32_t CKyokumen::ExchangeValue(int32_t x, int32_t side) {
    const uint8_t here = At(x);
    const bool senteHere = here >= 17 && here <= 31, goteHere = here >= 33 && here <= 47;
    if (senteHere && GoteAttacks(x) == 0) return 0;
    if (goteHere && SenteAttacks(x) == 0) return 0;
    g_exchange.senteCount = g_exchange.goteCount = 0;
    // Bit n of an attack mask means a neighbour attacks along direction n, and bit 16 + n a slider
    // does so from farther off; the attacker stands against the direction, hence x - off.
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t off = kDirections[n];
        const int32_t near = x - off;
        int32_t start = x;
        if ((SenteAttacks(x) & (1u << n)) != 0 || (GoteAttacks(x) & (1u << n)) != 0) {
            AddExchangeAttacker(x, near, At(near), false, here);
            // The search for sliders goes on from behind the neighbour, so that piece is not
            // entered twice.
            start = near;
        }
        if (IsBoardSquare(near) && At(near) == 40) continue;
        const uint32_t ray = 1u << (16 + n);
        int32_t q = start;
        // Each piece found becomes the next starting point. With a rook aimed at x and a lance
        // behind it, the ray on x leads to the rook and the ray on the rook's square to the lance,
        // which can recapture once the rook has moved.
        while (((SenteAttacks(q) | GoteAttacks(q)) & ray) != 0) {
            // The first step is unconditional to leave the occupied starting square; after that,
            // empty squares are skipped and the bounds keep the read inside the board array.
            do q -= off;
            while (q > -kGuardBytes && q < kSquareSpan - 16 && At(q) == 0);
            if (!IsBoardSquare(q)) break;
            AddExchangeAttacker(x, q, At(q), false, here);
        }
    }
    // Directions 8 to 11 are the knight jumps; nothing can line up behind those, so there is no
    // ray to follow.
    for (int32_t n = 8; n < 12; ++n) {
        if (((SenteAttacks(x) | GoteAttacks(x)) & (1u << n)) == 0) continue;
        const int32_t from = x - kDirections[n];
        if (IsBoardSquare(from)) AddExchangeAttacker(x, from, At(from), true, here);
    }
    // Captures are tried from the cheapest piece up, so each side risks as little as possible when
    // the other retakes.
    SortExchangeList(g_exchange.sente, g_exchange.senteCount, true);
    SortExchangeList(g_exchange.gote, g_exchange.goteCount, false);
    // Both returns are gains for the side that starts: the score rises when sente wins material
    // and falls when gote does, so the subtraction is turned round. As either side may decline to
    // capture, the gain is never below 0.
    if ((goteHere || (here == 0 && side == kSente)) && g_exchange.senteCount > 0)
        return ExchangeSenteFirst(0, 0) - score;
    if ((senteHere || (here == 0 && side == kGote)) && g_exchange.goteCount > 0)
        return score - ExchangeGoteFirst(0, 0);
    return 0;
}

// Plays sente's next capture and lets gote answer. i and j are the first unused entries of the
// sente and gote lists. Sente may also stop, so the result is at least the current score: from
// 100, a capture to 180 and a recapture to 60 give 60 for going on, and 100 is returned. Without a
// recapture it is 180.
int32_t CKyokumen::ExchangeSenteFirst(int32_t i, int32_t j) {
    const int32_t result = score;
    SShogiMove* list = g_exchange.sente;
    int32_t k = i;
    while (k < g_exchange.senteCount && IsPlayableMove(list[k]) == 0) ++k;
    if (k >= g_exchange.senteCount) return result;
    // Moves the chosen attacker into slot i, so that the slots before i + 1 are the used ones. An
    // entry that was not playable yet stays behind it and is tested again at the next turn, when
    // the board has changed.
    std::swap(list[i], list[k]);
    SShogiMove m = list[i];
    // The stored entry names the piece that stood here at the start; by now it may be the last
    // capturer, and taking and restoring the wrong piece would spoil both the score and the board.
    m.captured = At(m.to);
    DoMove(kSente, m);
    const int32_t b = ExchangeGoteFirst(i + 1, j);
    UndoMove(kSente, m);
    return std::max(result, b);
}

// The same for gote, who wants the score low: it takes the minimum and advances j instead of i.
int32_t CKyokumen::ExchangeGoteFirst(int32_t i, int32_t j) {
    const int32_t result = score;
    SShogiMove* list = g_exchange.gote;
    int32_t k = j;
    while (k < g_exchange.goteCount && IsPlayableMove(list[k]) == 0) ++k;
    if (k >= g_exchange.goteCount) return result;
    // The swap is not undone, which does no harm: each level plays one capture and returns, so the
    // lists are not walked a second time.
    std::swap(list[j], list[k]);
    SShogiMove m = list[j];
    m.captured = At(m.to);
    DoMove(kGote, m);
    const int32_t b = ExchangeSenteFirst(i, j + 1);
    UndoMove(kGote, m);
    return std::min(result, b);
}

namespace {
constexpr int32_t Sq(int32_t file, int32_t rank) { return SquareOf(file, rank); }

struct BonusMove {
    int32_t piece, from, to;
    bool Is(int32_t p, int32_t f, int32_t t) const { return piece == p && from == f && to == t; }
    bool From(int32_t p, int32_t f) const { return piece == p && from == f; }
};

// The rules of one strategy, first that applies; `found` is cleared when none does.
int32_t StrategyRules(int32_t s, const BonusMove& m, const CKyokumen& p, bool& found) {
    found = true;
    // The tests read the position next to the move; several rules apply only while a sente pawn
    // stands on 2-5.
    const int32_t n = p.Ply();
    const bool sentePawn25 = p.At(Sq(2, 5)) == 17;
    const bool rookHome = p.At(Sq(8, 2)) == 39;
    switch (s) {
        case 1:
            // The random draw comes last in the condition, so it is made just for this one move
            // before ply 8, and the rule may or may not apply to the same move.
            if (n < 8 && m.from == Sq(8, 2) && m.to == Sq(4, 2) && ShogiRandom(4) < 2) return 10;
            if (n < 6 && m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
            if (n < 6 && m.Is(33, Sq(4, 3), Sq(4, 4))) return 12;
            if (sentePawn25 && m.to == Sq(3, 3) && m.piece == 36) return 20;
            if (sentePawn25 && m.to == Sq(3, 3) && m.piece == 38) return 15;
            break;
        case 2:
            if (m.Is(33, Sq(4, 3), Sq(4, 4))) return 12;
            if (m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
            if (sentePawn25 && m.Is(38, Sq(2, 2), Sq(3, 3))) return 20;
            if (sentePawn25 && m.Is(38, Sq(3, 3), Sq(2, 2))) return -20;
            // While the gote rook stands on 8-2 any move that got this far is worth -10. The two
            // rules below are therefore reached only when the rook is not there: 10 if the move
            // went from 8-2 to 3-2, -5 if the rook left 8-2 for another square.
            if (rookHome) return -10;
            if (m.from == Sq(8, 2) && m.to == Sq(3, 2)) return 10;
            if (m.From(39, Sq(8, 2))) return -5;
            break;
        case 3:
        case 7:
            // Rewards each step of the pawn on file 8, from rank 3 to rank 6.
            if (m.Is(33, Sq(8, 3), Sq(8, 4))) return 15;
            if (m.Is(33, Sq(8, 4), Sq(8, 5))) return 10;
            if (m.Is(33, Sq(8, 5), Sq(8, 6))) return 15;
            break;
        case 4:
            if (m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
            if (sentePawn25 && m.Is(38, Sq(2, 2), Sq(3, 3))) return 20;
            if (sentePawn25 && m.Is(38, Sq(3, 3), Sq(2, 2))) return -20;
            if (rookHome) return -10;
            // The same pattern as strategy 2, with the rook bound for file 5.
            if (m.from == Sq(8, 2) && m.to == Sq(5, 2)) return 10;
            if (m.From(39, Sq(8, 2))) return -5;
            break;
        case 5:
            // The one strategy with rules for both sides, chosen by the moving piece. Sente's pawn
            // and rook squares are gote's turned by 180 degrees: 3-3 to 3-4 becomes 7-7 to 7-6,
            // and the rook's 8-2 to 4-2 becomes 2-8 to 6-8.
            if ((m.piece & kGote) != 0) {
                if (m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
                if (m.Is(33, Sq(4, 3), Sq(4, 4))) return 12;
                if (sentePawn25 && m.Is(38, Sq(2, 2), Sq(3, 3))) return 20;
                if (sentePawn25 && m.Is(38, Sq(3, 3), Sq(2, 2))) return -20;
                if (rookHome) return -10;
                if (m.from == Sq(8, 2) && m.to == Sq(4, 2)) return 10;
                // A rook going to 3-2 is spared the penalty but earns no bonus either; it falls
                // through as not found.
                if (m.From(39, Sq(8, 2)) && m.to != Sq(3, 2)) return -5;
            } else {
                if (m.Is(17, Sq(7, 7), Sq(7, 6))) return 15;
                if (m.Is(17, Sq(6, 7), Sq(6, 6))) return 12;
                if (p.At(Sq(8, 5)) == 33 && m.Is(22, Sq(8, 8), Sq(7, 7))) return 20;
                if (p.At(Sq(2, 5)) == 33 && m.Is(22, Sq(7, 7), Sq(8, 8))) return -20;
                if (p.At(Sq(2, 8)) == 23) return -10;
                if (m.from == Sq(2, 8) && m.to == Sq(6, 8)) return 10;
                if (m.From(23, Sq(2, 8)) && m.to != Sq(7, 8)) return -5;
            }
            break;
        case 6:
            if (m.Is(33, Sq(3, 3), Sq(3, 4)) || m.Is(33, Sq(4, 3), Sq(4, 4))) return 20;
            if (sentePawn25 && m.to == Sq(3, 3) && m.piece == 36) return 20;
            if (sentePawn25 && (m.to == Sq(3, 3) || m.to == Sq(4, 2)) && m.piece == 38) return 10;
            if (m.Is(33, Sq(2, 3), Sq(2, 4))) return -10;
            break;
        case 9:
            // Holds the knight on 2-1 back, since it covers the corner this strategy builds
            // towards.
            if (m.From(35, Sq(2, 1))) return -20;
            if (m.Is(38, Sq(2, 2), Sq(3, 3))) return 10;
            if (m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
            if (m.Is(38, Sq(3, 3), Sq(2, 2))) return -10;
            if (m.Is(33, Sq(4, 3), Sq(4, 4))) return 12;
            if (m.Is(33, Sq(4, 4), Sq(4, 5))) return -10;
            // With the king on 2-2 the lance step clears 1-1. That fits formation 10, which
            // strategy 9 selects and whose best king square, 9-9, is 1-1 for gote.
            if (p.GoteKing() == Sq(2, 2) && m.from == Sq(1, 1) && m.to == Sq(1, 2)) return 10;
            break;
        case 10:
            // Discourages pushing these two pawns past rank 4, while leaving 3-3 earns a little.
            if (m.From(33, Sq(2, 4)) || m.From(33, Sq(3, 4))) return -10;
            if (m.From(33, Sq(3, 3))) return 5;
            break;
        case 11:
            if (m.From(35, Sq(8, 1))) return -20;
            if (m.Is(33, Sq(3, 3), Sq(3, 4))) return 15;
            if (m.Is(33, Sq(4, 3), Sq(4, 4))) return 12;
            if (m.Is(33, Sq(4, 4), Sq(4, 5))) return -10;
            if (sentePawn25 && m.Is(38, Sq(2, 2), Sq(3, 3))) return 20;
            if (sentePawn25 && m.Is(38, Sq(3, 3), Sq(2, 2))) return -20;
            if (rookHome) return -10;
            if (m.from == Sq(8, 2) && m.to == Sq(4, 2)) return 10;
            if (m.From(39, Sq(8, 2))) return -5;
            // The mirror of strategy 9 on the other wing: the lance clears 9-1 for the king, and
            // once the king is there the silver closes 8-2 in front of it. Formation 9 gives that
            // corner its highest king value.
            if (p.GoteKing() == Sq(8, 2) && m.from == Sq(9, 1) && m.to == Sq(9, 2)) return 10;
            if (p.GoteKing() == Sq(9, 1) && m.from == Sq(7, 1) && m.to == Sq(8, 2)) return 10;
            break;
        default: break;
    }
    // Reached when no rule applied; the caller may then try its own fallback.
    found = false;
    return 0;
}
}  // namespace

// Three layers, and the first that answers wins: penalties for bishops and knights on the edge
// files, the rules of the strategy, then a random bonus for pawns.
int32_t CShogiSearch::StrategyMoveBonus(const SShogiMove& move) const {
    const BonusMove m{move.piece, move.from, move.to};
    const int32_t s = strategy;
    // Strategies 6, 7 and 8 skip the edge penalties.
    if ((s >= 1 && s <= 5) || (s >= 9 && s <= 11)) {
        if (m.piece == 38 && (m.to == Sq(1, 3) || m.to == Sq(1, 5) || m.to == Sq(9, 3) || m.to == Sq(9, 5))) return -10;
        if (m.piece == 35 && (m.to == Sq(1, 3) || m.to == Sq(9, 3))) return -10;
    }
    bool found = false;
    const int32_t v = StrategyRules(s, m, position, found);
    if (found) return v;
    // Strategy 8 has no rules of its own, so its pawn moves all come here; strategy 7 gets here
    // for those its file 8 rules left over. A pawn with from = 0, which is no board square, gets
    // nothing.
    if ((s == 7 || s == 8) && m.piece == 33 && m.from != 0) return int32_t(ShogiRandom(12));
    return 0;
}

}  // namespace mng_shogi
