#include "src/minigame/16Shogi/shogi_kyokumen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace mng_shogi;

namespace {

struct Placed {
    int file;
    int rank;
    uint8_t code;
};

struct Position {
    uint8_t diagram[kDiagramBytes] = {};
    uint8_t hands[kHandBytes] = {};
    Position& Put(int file, int rank, uint8_t code) {
        diagram[(rank - 1) * 9 + (9 - file)] = code;
        return *this;
    }
    Position& Hand(int code, int count) {
        hands[code] = uint8_t(count);
        return *this;
    }
};

std::unique_ptr<CKyokumen> Make(const Position& p, int16_t ply = 0) {
    auto k = std::make_unique<CKyokumen>();
    k->Setup(ply, p.diagram, p.hands);
    return k;
}

std::unique_ptr<CKyokumen> Initial() {
    auto k = std::make_unique<CKyokumen>();
    const uint8_t hands[kHandBytes] = {};
    k->Setup(0, kInitialDiagram, hands);
    return k;
}

std::vector<SShogiMove> Moves(CKyokumen& k, int side) {
    std::vector<SShogiMove> list(kMaxMoves);
    list.resize(size_t(k.GenerateMoves(side, list.data(), nullptr)));
    return list;
}

bool Has(const std::vector<SShogiMove>& list, int from, int to, int piece, int promote = -1) {
    for (const SShogiMove& m : list)
        if (m.from == from && m.to == to && m.piece == piece && (promote < 0 || m.promote == promote)) return true;
    return false;
}

// A fixed little generator so the playouts are the same on every run.
uint32_t Next(uint32_t& s) {
    s = s * 1103515245u + 12345u;
    return s >> 16;
}

}  // namespace

TEST(ShogiKyokumen, SetupGivesTheRookFileAttackWords) {
    auto k = Initial();
    EXPECT_EQ(k->SenteAttacks(39), 1u << 22);
    EXPECT_EQ(k->GoteAttacks(39), 0u);
    EXPECT_EQ(k->SenteAttacks(38), 1u << 6);
    EXPECT_EQ(k->GoteAttacks(38), 0u);
    EXPECT_EQ(k->SenteKing(), SquareOf(5, 9));
    EXPECT_EQ(k->GoteKing(), SquareOf(5, 1));
    EXPECT_EQ(k->Hash(), 0u);
    EXPECT_EQ(k->Score(), 0);  // the two armies cancel
}

TEST(ShogiKyokumen, InitialPositionHasThirtyMovesPerSide) {
    auto k = Initial();
    EXPECT_EQ(Moves(*k, kSente).size(), 30u);
    EXPECT_EQ(Moves(*k, kGote).size(), 30u);
}

TEST(ShogiKyokumen, KeysRegenerateIdenticallyAndCoverGotePromotedPieces) {
    Initial();
    std::vector<uint32_t> first(&Tables().squareKeys[0][0], &Tables().squareKeys[0][0] + kPieceCodes * kSquareSpan);
    std::vector<uint32_t> hands(&Tables().handKeys[0][0], &Tables().handKeys[0][0] + kPieceCodes * kHandCountKeys);
    ShogiRandomSeed(12345);
    Initial();  // construction invalidates the keys, set-up makes them again
    EXPECT_EQ(0, std::memcmp(first.data(), Tables().squareKeys, first.size() * sizeof(uint32_t)));
    EXPECT_EQ(0, std::memcmp(hands.data(), Tables().handKeys, hands.size() * sizeof(uint32_t)));
    // The first key of all comes from seed 1.
    ShogiRandomSeed(1);
    EXPECT_EQ(Tables().squareKeys[0][0], ShogiRandom(kHashKeyRange));
    for (int code = 41; code <= 47; ++code) {
        bool any = false;
        for (int s = 0; s < kSquareSpan; ++s) any |= Tables().squareKeys[code][s] != 0;
        EXPECT_TRUE(any) << code;
    }
}

// Random legal playouts: every move is taken back to the very same bytes, the incremental attack words and
// score equal a rebuild, and the mover's king is never left attacked.
TEST(ShogiKyokumen, MovesAreIncrementalAndTakeBackRestoresEveryByte) {
    for (uint32_t seed : {1u, 7u, 99u}) {
        auto k = Initial();
        int side = kSente;
        uint32_t s = seed;
        for (int ply = 0; ply < 160; ++ply) {
            std::vector<SShogiMove> list = Moves(*k, side);
            if (list.empty()) break;
            for (const SShogiMove& m : list) {
                auto before = std::make_unique<CKyokumen>(*k);
                k->DoMove(side, m);
                const int king = side == kSente ? k->SenteKing() : k->GoteKing();
                ASSERT_EQ(k->Attacks(side == kSente ? kGote : kSente, king), 0u) << "seed " << seed << " ply " << ply;
                k->UndoMove(side, m);
                ASSERT_EQ(0, std::memcmp(before.get(), k.get(), sizeof(CKyokumen))) << "seed " << seed << " ply " << ply;
            }
            const SShogiMove& pick = list[Next(s) % list.size()];
            k->DoMove(side, pick);
            auto rebuilt = std::make_unique<CKyokumen>(*k);
            rebuilt->RebuildAttacks();
            rebuilt->RecomputeScore();
            for (int sq = 0; sq < kSquareSpan; ++sq) {
                ASSERT_EQ(k->SenteAttacks(sq), rebuilt->SenteAttacks(sq)) << sq;
                ASSERT_EQ(k->GoteAttacks(sq), rebuilt->GoteAttacks(sq)) << sq;
            }
            ASSERT_EQ(k->Score(), rebuilt->Score());
            side = side == kSente ? kGote : kSente;
        }
    }
}

TEST(ShogiKyokumen, TranspositionsShareAHash) {
    auto a = Initial();
    auto b = Initial();
    const SShogiMove p1{SquareOf(7, 7), SquareOf(7, 6), 17, 0, 0, 0, 0};
    const SShogiMove p2{SquareOf(2, 7), SquareOf(2, 6), 17, 0, 0, 0, 0};
    const SShogiMove g1{SquareOf(3, 3), SquareOf(3, 4), 33, 0, 0, 0, 0};
    const SShogiMove g2{SquareOf(8, 3), SquareOf(8, 4), 33, 0, 0, 0, 0};
    a->DoMove(kSente, p1), a->DoMove(kGote, g1), a->DoMove(kSente, p2), a->DoMove(kGote, g2);
    b->DoMove(kSente, p2), b->DoMove(kGote, g2), b->DoMove(kSente, p1), b->DoMove(kGote, g1);
    EXPECT_EQ(a->Hash(), b->Hash());
    EXPECT_NE(a->Hash(), 0u);
}

TEST(ShogiKyokumen, DropsCapturesAndPromotionsKeepHandAndScore) {
    // The last pawn leaves the hand and its key toggles out.
    auto k = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Hand(17, 1));
    const SShogiMove drop{0, uint8_t(SquareOf(3, 5)), 17, 0, 0, 0, 0};
    const int beforeDrop = k->Score();
    k->DoMove(kSente, drop);
    EXPECT_EQ(k->Hand(17), 0);
    EXPECT_EQ(k->Hash(), Tables().handKeys[17][1] ^ Tables().squareKeys[0][SquareOf(3, 5)] ^
                             Tables().squareKeys[17][SquareOf(3, 5)]);
    // The pawn's hand value gives way to its value and placement on the square.
    EXPECT_EQ(k->Score(), beforeDrop - HandValue(17, 1) + PieceValue(17) + Tables().pieceSquare[17][SquareOf(3, 5)]);

    // A capture with captured pieces discarded leaves the hand alone and only takes the value away.
    auto d = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Put(5, 5, 23).Put(5, 3, 36));
    d->CapturesDiscarded() = 1;
    const int before = d->Score();
    const SShogiMove take{uint8_t(SquareOf(5, 5)), uint8_t(SquareOf(5, 3)), 23, 36, 0, 0, 0};
    d->DoMove(kSente, take);
    EXPECT_EQ(d->Hand(20), 0);
    EXPECT_EQ(d->Score(), before + 803);

    // A pawn promotes to 25 / 41; taking back puts the plain pawn on its source.
    struct Case { int side; uint8_t pawn; int from; int to; uint8_t promoted; };
    for (const Case c : {Case{kSente, 17, SquareOf(4, 4), SquareOf(4, 3), 25},
                         Case{kGote, 33, SquareOf(4, 6), SquareOf(4, 7), 41}}) {
        auto p = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Put(FileOf(c.from), RankOf(c.from), c.pawn));
        const SShogiMove m{uint8_t(c.from), uint8_t(c.to), c.pawn, 0, 1, 0, 0};
        p->DoMove(c.side, m);
        EXPECT_EQ(p->At(c.to), c.promoted);
        p->UndoMove(c.side, m);
        EXPECT_EQ(p->At(c.from), c.pawn);
        EXPECT_EQ(p->At(c.to), 0);
    }
}

TEST(ShogiKyokumen, PawnDropMateIsNeverGeneratedButATakeableCheckIs) {
    // Gote king in the corner, boxed by its own pieces; a sente gold defends the drop square.
    auto mate = Make(Position().Put(5, 9, 24).Put(1, 1, 40).Put(2, 1, 34).Put(2, 2, 35).Put(1, 3, 21).Hand(17, 1));
    EXPECT_FALSE(Has(Moves(*mate, kSente), 0, SquareOf(1, 2), 17));
    SShogiMove drop{0, uint8_t(SquareOf(1, 2)), 17, 0, 0, 0, 0};
    EXPECT_EQ(mate->IsPlayableMove(drop), 0);
    EXPECT_EQ(mate->IsMoveSound(drop), 0);
    // Without the defender the king can take the pawn: the checking drop is generated.
    auto open = Make(Position().Put(5, 9, 24).Put(1, 1, 40).Put(2, 1, 34).Put(2, 2, 35).Hand(17, 1));
    EXPECT_TRUE(Has(Moves(*open, kSente), 0, SquareOf(1, 2), 17));
}

TEST(ShogiKyokumen, DropRulesRefuseDoublePawnsAndDeadPieces) {
    auto k = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Put(3, 7, 17).Hand(17, 1).Hand(18, 1).Hand(19, 1));
    const std::vector<SShogiMove> list = Moves(*k, kSente);
    struct Case { int piece; int file; int rank; bool allowed; };
    constexpr Case kCases[] = {
        {17, 3, 5, false},  // a second pawn on file 3
        {17, 4, 5, true},
        {17, 4, 1, false},  // a pawn could never move again
        {18, 4, 1, false}, {18, 4, 2, true},
        {19, 4, 2, false}, {19, 4, 3, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Has(list, 0, SquareOf(c.file, c.rank), c.piece), c.allowed) << c.piece << " " << c.file << c.rank;
        SShogiMove m{0, uint8_t(SquareOf(c.file, c.rank)), uint8_t(c.piece), 0, 0, 0, 0};
        EXPECT_EQ(k->CheckMoveShape(m), c.allowed ? 1 : 0) << c.piece << " " << c.file << c.rank;
    }
}

TEST(ShogiKyokumen, KnightPromotionIsForcedOnTheLastTwoRanks) {
    auto k = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Put(7, 4, 19).Put(3, 5, 19));
    const std::vector<SShogiMove> list = Moves(*k, kSente);
    // 7-4 jumps to 8-2 / 6-2: promotion only.
    EXPECT_TRUE(Has(list, SquareOf(7, 4), SquareOf(8, 2), 19, 1));
    EXPECT_FALSE(Has(list, SquareOf(7, 4), SquareOf(8, 2), 19, 0));
    // 3-5 jumps to 4-3: the promoting move first, then the plain one.
    int promoted = -1, plain = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].from == SquareOf(3, 5) && list[i].to == SquareOf(4, 3)) (list[i].promote ? promoted : plain) = int(i);
    ASSERT_GE(promoted, 0);
    EXPECT_EQ(plain, promoted + 1);
}

TEST(ShogiKyokumen, PinnedRookKeepsToItsLine) {
    // Sente king 5-9, rook 5-7, gote rook 5-2 pins it along the file.
    auto k = Make(Position().Put(5, 9, 24).Put(5, 7, 23).Put(5, 2, 39).Put(9, 1, 40));
    for (const SShogiMove& m : Moves(*k, kSente)) {
        if (m.from != SquareOf(5, 7)) continue;
        EXPECT_EQ(FileOf(m.to), 5) << int(m.to);
    }
    EXPECT_TRUE(Has(Moves(*k, kSente), SquareOf(5, 7), SquareOf(5, 2), 23));
    SShogiMove sideways{uint8_t(SquareOf(5, 7)), uint8_t(SquareOf(4, 7)), 23, 0, 0, 0, 0};
    EXPECT_EQ(k->IsPlayableMove(sideways), 0);
    EXPECT_EQ(k->IsLegalMove(kSente, sideways), 0);
}

TEST(ShogiKyokumen, EvasionsFromADistantRookAndFromADoubleCheck) {
    // Gote rook on 5-2 checks the sente king on 5-9 down the open file.
    auto k = Make(Position().Put(5, 9, 24).Put(5, 2, 39).Put(9, 1, 40).Put(2, 9, 21).Hand(20, 1));
    const std::vector<SShogiMove> list = Moves(*k, kSente);
    EXPECT_FALSE(list.empty());
    EXPECT_FALSE(Has(list, SquareOf(5, 9), SquareOf(5, 8), 24));  // along the checking line
    EXPECT_TRUE(Has(list, SquareOf(5, 9), SquareOf(4, 9), 24));
    EXPECT_TRUE(Has(list, 0, SquareOf(5, 8), 20));  // interpose by a drop
    for (const SShogiMove& m : list) {
        auto copy = std::make_unique<CKyokumen>(*k);
        copy->DoMove(kSente, m);
        EXPECT_EQ(copy->GoteAttacks(copy->SenteKing()), 0u);
    }
    // Rook and bishop both check: only king moves.
    auto dbl = Make(Position().Put(5, 9, 24).Put(5, 2, 39).Put(1, 5, 38).Put(9, 1, 40).Hand(20, 1));
    for (const SShogiMove& m : Moves(*dbl, kSente)) EXPECT_EQ(m.piece, 24);
}

TEST(ShogiKyokumen, PlayableMovesRefuseBadShapesAndAcceptKingCaptures) {
    auto k = Initial();
    struct Case { int from; int to; int piece; int want; };
    const Case kCases[] = {
        {SquareOf(7, 7), SquareOf(7, 6), 17, 1},
        {SquareOf(7, 7), SquareOf(7, 5), 17, 0},  // a pawn steps one
        {SquareOf(2, 8), SquareOf(2, 5), 23, 0},  // its own pawn blocks the rook
        {SquareOf(8, 8), SquareOf(7, 7), 22, 0},  // onto its own piece
        {SquareOf(5, 9), SquareOf(5, 9), 24, 0},  // no move at all
        {SquareOf(8, 9), SquareOf(7, 7), 19, 0},  // a knight onto its own pawn
        {0, SquareOf(5, 5), 20, 1},               // shape only: the hand is not asked
    };
    for (const Case& c : kCases)
        EXPECT_EQ(k->IsPlayableMoveParts(c.piece, c.from, c.to), c.want) << c.from << "->" << c.to;
    auto cap = Make(Position().Put(5, 9, 24).Put(5, 2, 21).Put(5, 1, 40).Put(1, 9, 39));
    EXPECT_EQ(cap->IsPlayableMoveParts(21, SquareOf(5, 2), SquareOf(5, 1)), 1);
    // A move that leaves one's own king in check is refused.
    auto pinned = Make(Position().Put(5, 9, 24).Put(5, 8, 20).Put(5, 1, 39).Put(9, 1, 40));
    EXPECT_EQ(pinned->IsPlayableMoveParts(20, SquareOf(5, 8), SquareOf(4, 7)), 0);
}

TEST(ShogiKyokumen, PromotionChoiceByPieceAndRanks) {
    auto k = Make(Position().Put(5, 9, 24).Put(5, 1, 40).Put(1, 3, 19).Put(2, 2, 17).Put(3, 5, 20).Put(4, 5, 21).Put(6, 7, 18));
    struct Case { int from; int to; int want; };
    constexpr Case kCases[] = {
        {SquareOf(1, 3), SquareOf(2, 1), 2}, {SquareOf(2, 2), SquareOf(2, 1), 2}, {SquareOf(3, 5), SquareOf(3, 4), 0},
        {SquareOf(3, 5), SquareOf(3, 3), 1}, {SquareOf(4, 5), SquareOf(4, 3), 0}, {SquareOf(6, 7), SquareOf(6, 1), 2},
        {SquareOf(6, 7), SquareOf(6, 3), 1},
    };
    for (const Case& c : kCases) EXPECT_EQ(k->PromotionChoice(c.from, c.to), c.want) << c.from << "->" << c.to;
}

TEST(ShogiKyokumen, MateAndFourfoldRepetition) {
    // Gote king 1-1 with a sente gold on 1-2 backed by a silver: gote has no move.
    auto mated = Make(Position().Put(5, 9, 24).Put(1, 1, 40).Put(1, 2, 21).Put(1, 3, 20).Put(2, 1, 34).Put(2, 2, 35));
    EXPECT_EQ(mated->IsMated(kSente), kSente);
    EXPECT_EQ(Initial()->IsMated(kSente), 0);

    auto k = Initial();
    const SShogiMove out{uint8_t(SquareOf(2, 8)), uint8_t(SquareOf(3, 8)), 23, 0, 0, 0, 0};
    const SShogiMove back{uint8_t(SquareOf(3, 8)), uint8_t(SquareOf(2, 8)), 23, 0, 0, 0, 0};
    const SShogiMove gout{uint8_t(SquareOf(8, 2)), uint8_t(SquareOf(7, 2)), 39, 0, 0, 0, 0};
    const SShogiMove gback{uint8_t(SquareOf(7, 2)), uint8_t(SquareOf(8, 2)), 39, 0, 0, 0, 0};
    int reps = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        k->DoMove(kSente, out), k->DoMove(kGote, gout), k->DoMove(kSente, back), k->DoMove(kGote, gback);
        reps += 1;
        EXPECT_EQ(k->IsFourfoldRepetition(), reps >= 4 ? 1 : 0) << cycle;  // the history starts after the set-up
    }
}

TEST(ShogiKyokumen, PerpetualCheckIsToldFromAQuietRepetition) {
    // The sente rook checks the gote king down file 1, then file 2, as the king steps between 1-1 and 2-1.
    auto k = Make(Position().Put(9, 9, 24).Put(1, 1, 40).Put(2, 5, 23));
    const SShogiMove r1{uint8_t(SquareOf(2, 5)), uint8_t(SquareOf(1, 5)), 23, 0, 0, 0, 0};
    const SShogiMove k1{uint8_t(SquareOf(1, 1)), uint8_t(SquareOf(2, 1)), 40, 0, 0, 0, 0};
    const SShogiMove r2{uint8_t(SquareOf(1, 5)), uint8_t(SquareOf(2, 5)), 23, 0, 0, 0, 0};
    const SShogiMove k2{uint8_t(SquareOf(2, 1)), uint8_t(SquareOf(1, 1)), 40, 0, 0, 0, 0};
    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_EQ(k->IsPerpetualCheckMove(r1), 0) << cycle;
        k->DoMove(kSente, r1), k->DoMove(kGote, k1), k->DoMove(kSente, r2), k->DoMove(kGote, k2);
    }
    const auto before = std::make_unique<CKyokumen>(*k);
    EXPECT_EQ(k->IsPerpetualCheckMove(r1), 1);
    EXPECT_EQ(0, std::memcmp(before.get(), k.get(), sizeof(CKyokumen))) << "the trial move is taken back";

    // The same shuffle without checks repeats fourfold but is no perpetual check.
    auto quiet = Initial();
    const SShogiMove out{uint8_t(SquareOf(2, 8)), uint8_t(SquareOf(3, 8)), 23, 0, 0, 0, 0};
    const SShogiMove back{uint8_t(SquareOf(3, 8)), uint8_t(SquareOf(2, 8)), 23, 0, 0, 0, 0};
    const SShogiMove gout{uint8_t(SquareOf(8, 2)), uint8_t(SquareOf(7, 2)), 39, 0, 0, 0, 0};
    const SShogiMove gback{uint8_t(SquareOf(7, 2)), uint8_t(SquareOf(8, 2)), 39, 0, 0, 0, 0};
    for (int cycle = 0; cycle < 3; ++cycle)
        quiet->DoMove(kSente, out), quiet->DoMove(kGote, gout), quiet->DoMove(kSente, back), quiet->DoMove(kGote, gback);
    EXPECT_EQ(quiet->IsPerpetualCheckMove(out), 0);
}
