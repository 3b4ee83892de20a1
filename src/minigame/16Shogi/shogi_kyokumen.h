// The shogi engine's position: a mailbox board with a wall, the pieces in hand, per-side attack words kept
// incrementally, a Zobrist-style hash and a material-and-placement score; plus the legal-move rules.
// The human player is always sente (side 16, moving towards rank 1), the computer gote (side 32).
#pragma once

#include <cstdint>

namespace mng_shogi {

constexpr int32_t kSente = 16;
constexpr int32_t kGote = 32;
constexpr uint8_t kWall = 48;
constexpr int32_t kSquareSpan = 176;    // board indices 0..175
constexpr int32_t kGuardBytes = 16;     // indices -16..-1 readable, all wall
constexpr int32_t kPieceCodes = 48;     // codes 0..47 can stand on the board
constexpr int32_t kHandCodes = 41;
constexpr int32_t kHandCountKeys = 20;
constexpr int32_t kHistoryPlies = 512;
constexpr int32_t kMaxMoves = 600;
constexpr int32_t kDiagramBytes = 81;
constexpr int32_t kHandBytes = 40;
constexpr uint32_t kHashKeyRange = 2147483647u;

// The eight king steps, then the sente and the gote knight jumps.
constexpr int32_t kDirections[12] = {17, 1, -15, 16, -16, 15, -1, -17, 14, -18, 18, -14};

// The standard starting diagram, rows from rank 1, each row from file 9 to file 1.
extern const uint8_t kInitialDiagram[kDiagramBytes];

// One move, 8 bytes. All zero means no move.
struct SShogiMove {
    uint8_t from = 0;      // 0 for a drop
    uint8_t to = 0;
    uint8_t piece = 0;     // code before the move; for a drop side | kind
    uint8_t captured = 0;  // code on the target before the move
    uint8_t promote = 0;
    uint8_t bad = 0;
    int16_t score = 0;
};
static_assert(sizeof(SShogiMove) == 8);

constexpr int32_t SquareOf(int32_t file, int32_t rank) { return file * 16 + rank; }
constexpr int32_t FileOf(int32_t square) { return square >> 4; }
constexpr int32_t RankOf(int32_t square) { return square & 15; }
constexpr bool IsBoardSquare(int32_t s) { return FileOf(s) >= 1 && FileOf(s) <= 9 && RankOf(s) >= 1 && RankOf(s) <= 9; }

// The engine's generator: s := (4s + 1)(s + 1), wrapping.
uint32_t ShogiRandomNext();
uint32_t ShogiRandom(uint32_t n);
void ShogiRandomSeed(uint32_t s);
uint32_t ShogiRandomState();

// The engine-wide tables every position shares.
struct ShogiTables {
    uint32_t squareKeys[kPieceCodes][kSquareSpan];
    uint32_t handKeys[kPieceCodes][kHandCountKeys];
    int32_t keysReady;
    int32_t pieceSquare[kPieceCodes][kSquareSpan];
    int32_t hashHistory[kHistoryPlies];
    int32_t checkHistory[kHistoryPlies];
    int32_t pinScratch[kSquareSpan];
};
ShogiTables& Tables();
int32_t PieceValue(int32_t code);
int32_t HandValue(int32_t code, int32_t count);
bool Steps(int32_t direction, int32_t code);
bool Slides(int32_t direction, int32_t code);
bool IsPromotable(int32_t code);

class CKyokumen {
public:
    CKyokumen();

    void Setup(int16_t ply, const uint8_t* diagram, const uint8_t* hands);
    void RebuildAttacks();
    void RecomputeScore();
    void DoMove(int32_t side, const SShogiMove& m);
    uint32_t UndoMove(int32_t side, const SShogiMove& m);
    static void InitHashKeys();
    // Placement values for the given strategy, style and side; kept in the evaluation's file.
    void BuildPieceSquareTable(int32_t strategy, int32_t style, int32_t side);

    // Evaluation, from the point of view of `side`: the kept score, the root bonus and the best exchange.
    int32_t Evaluate(int32_t style, int32_t ply, int32_t side);
    int32_t ThreatValue(int32_t side);
    // The material the side that starts capturing on `square` gains, never negative.
    int32_t ExchangeValue(int32_t square, int32_t side);
    int32_t ExchangeSenteFirst(int32_t i, int32_t j);
    int32_t ExchangeGoteFirst(int32_t i, int32_t j);
    // Static move scores for ordering, and the ordering itself (best first, stopping below -100).
    void ScoreMoves(int32_t style, int32_t randomFlag, int32_t side, int32_t count, SShogiMove* list, int32_t ply,
                    int32_t depth);
    void OrderMoves(int32_t style, int32_t randomFlag, int32_t side, int32_t count, SShogiMove* list, int32_t ply,
                    int32_t depth);

    // Move generation; every generated move is legal.
    int32_t GenerateMoves(int32_t side, SShogiMove* list, int32_t* pins);
    void GeneratePieceMoves(int32_t side, int32_t& count, SShogiMove* list, int32_t source, int32_t pin);
    void AddStepMove(int32_t side, int32_t& count, SShogiMove* list, int32_t source, int32_t offset, int32_t pin);
    void AddSlideMoves(int32_t side, int32_t& count, SShogiMove* list, int32_t source, int32_t offset, int32_t pin);
    int32_t GenerateEvasions(int32_t side, SShogiMove* list, int32_t* pins, uint32_t checkers);
    void GenerateKingMoves(int32_t side, int32_t& count, SShogiMove* list, uint32_t checkers);
    void GenerateMovesTo(int32_t side, int32_t& count, SShogiMove* list, int32_t target, const int32_t* pins);
    void GenerateDropsTo(int32_t side, int32_t& count, SShogiMove* list, int32_t square, int32_t* pins);
    void ComputePins(int32_t* pins);
    uint32_t GoteAttackMask(int32_t square) const;
    uint32_t SenteAttackMask(int32_t square) const;
    uint32_t FreeAttackMask(int32_t side, int32_t square, const int32_t* pins) const;
    int32_t IsPawnDropMate(int32_t side, int32_t square, int32_t* pins);

    // Validation of moves that did not come from the generator.
    int32_t IsMoveSound(SShogiMove& m);
    int32_t IsLegalMove(int32_t side, const SShogiMove& m);
    int32_t CheckMoveShape(const SShogiMove& m);
    int32_t IsPlayableMove(const SShogiMove& m);
    int32_t IsPlayableMoveParts(int32_t piece, int32_t from, int32_t to);
    int32_t IsLineClear(int32_t source, int32_t target, int32_t step) const;
    int32_t PromotionChoice(int32_t source, int32_t target) const;
    int32_t IsMated(int32_t side);
    int32_t IsFourfoldRepetition() const;
    int32_t IsPerpetualCheckMove(const SShogiMove& m);

    uint8_t At(int32_t s) const { return cells[s + kGuardBytes]; }
    uint32_t SenteAttacks(int32_t s) const { return senteAttacks[s + kGuardBytes]; }
    uint32_t GoteAttacks(int32_t s) const { return goteAttacks[s + kGuardBytes]; }
    uint32_t Attacks(int32_t side, int32_t s) const { return side == kSente ? SenteAttacks(s) : GoteAttacks(s); }
    uint8_t Hand(int32_t code) const { return hand[code]; }
    int32_t Ply() const { return ply; }
    int32_t SenteKing() const { return senteKing; }
    int32_t GoteKing() const { return goteKing; }
    uint32_t Hash() const { return hash; }
    int32_t Score() const { return score; }
    int32_t& CapturesDiscarded() { return capturesDiscarded; }
    int32_t& RootBonus() { return rootBonus; }
    // The board bytes by square index, guard included before index 0: byte 16 + s is square s.
    const uint8_t* Cells() const { return cells; }

private:
    uint8_t& Cell(int32_t s) { return cells[s + kGuardBytes]; }
    uint32_t& Own(int32_t side, int32_t s) { return side == kSente ? senteAttacks[s + kGuardBytes] : goteAttacks[s + kGuardBytes]; }
    void AddPieceAttacks(int32_t side, int32_t code, int32_t s);
    void RemovePieceAttacks(int32_t side, int32_t code, int32_t s);
    void ExtendRaysThrough(int32_t s);
    void CutRaysThrough(int32_t s);
    uint32_t AttackMaskOf(int32_t side, int32_t square, const int32_t* pins) const;
    int32_t KingSquare(int32_t side) const { return side == kSente ? senteKing : goteKing; }
    int32_t CountRepetitions(int32_t n) const;

    uint8_t cells[kGuardBytes + kSquareSpan];
    // Attack words carry the same 16-word guard, so a knight's step off the edge stays inside the array.
    uint32_t senteAttacks[kGuardBytes + kSquareSpan];
    uint32_t goteAttacks[kGuardBytes + kSquareSpan];
    uint8_t hand[kHandCodes];
    int32_t ply;
    uint8_t senteKing;
    uint8_t goteKing;
    uint32_t hash;
    uint32_t boardHash;
    uint32_t handHash;
    int32_t capturesDiscarded;
    int32_t score;
    int32_t rootBonus;
};

}  // namespace mng_shogi
