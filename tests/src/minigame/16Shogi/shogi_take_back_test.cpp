// A position file whose first mover could take the other king never becomes the game's position: the engine
// plays only legal moves, and a king taken on the first move leaves it generating moves for a king that is
// gone, which its take-back cannot undo. Positions in which only the side to move stands in check load, and
// every move the side to move has there takes back to the same bytes.
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace mng_shogi;
using shogi_test::ShogiFlow;
using zelk_test::ShogiPositionSpec;
using zelk_test::WriteShogiPosition;

namespace {

using CpuSetupStep = CActionShogiSetCpuData;

struct Piece {
    int file, rank;
    uint8_t code;
};

ShogiPositionSpec SpecPosition(std::initializer_list<Piece> pieces, int32_t firstMover) {
    ShogiPositionSpec spec;
    spec.Clear();
    for (const Piece& p : pieces) spec.Put(p.file, p.rank, p.code);
    spec.firstMover = firstMover;
    return spec;
}

// The record the fuzzer found: the kings stand side by side and sente's rook also bears on gote's king.
ShogiPositionSpec SideBySideKings(int32_t firstMover) {
    ShogiPositionSpec spec = SpecPosition({{9, 4, 17}, {8, 4, 40}, {1, 4, 23}, {8, 5, 18}, {7, 5, 24}, {6, 5, 21},
                                       {5, 5, 21}, {4, 5, 20}, {3, 5, 34}, {2, 5, 19}, {9, 6, 39}, {3, 6, 38},
                                       {1, 6, 33}, {3, 7, 26}, {2, 7, 33}},
                                      firstMover);
    for (int file = 1; file <= 8; ++file) spec.Put(file, 3, 17);
    for (int file = 4; file <= 9; ++file) spec.Put(file, 7, 33);
    return spec;
}

// Sente's rook on the open fifth file looks at gote's king.
ShogiPositionSpec RookOnGoteKing(int32_t firstMover) {
    return SpecPosition({{5, 9, 24}, {5, 1, 40}, {5, 5, 23}}, firstMover);
}

// Gote's knight jumps onto sente's king.
ShogiPositionSpec KnightOnSenteKing(int32_t firstMover) {
    return SpecPosition({{5, 9, 24}, {5, 1, 40}, {4, 7, 35}}, firstMover);
}

// The same rook, with a gote pawn in between: no check at all.
ShogiPositionSpec RookBlocked(int32_t firstMover) {
    return SpecPosition({{5, 9, 24}, {5, 1, 40}, {5, 5, 23}, {5, 3, 33}}, firstMover);
}

}  // namespace

TEST_F(ShogiFlow, APositionWhoseFirstMoverCouldTakeAKingIsRefusedAndEveryOtherTakesBack) {
    struct Case {
        const char* what;
        ShogiPositionSpec spec;
        bool loads;
        int32_t mover;  // the side whose moves are taken back once it loads
    };
    const Case cases[] = {
        {"kings side by side, toss", SideBySideKings(0), false, 0},
        {"kings side by side, player first", SideBySideKings(1), false, 0},
        {"kings side by side, CPU first", SideBySideKings(2), false, 0},
        {"rook on gote's king, toss", RookOnGoteKing(0), false, 0},
        {"rook on gote's king, player first", RookOnGoteKing(1), false, 0},
        {"rook on gote's king, CPU first out of check", RookOnGoteKing(2), true, kGote},
        {"knight on sente's king, toss", KnightOnSenteKing(0), false, 0},
        {"knight on sente's king, CPU first", KnightOnSenteKing(2), false, 0},
        {"knight on sente's king, player first out of check", KnightOnSenteKing(1), true, kSente},
        {"rook blocked by a pawn, toss", RookBlocked(0), true, kSente},
    };
    for (const Case& c : cases) {
        MountFiles({{"Kyokumen0020.bin", WriteShogiPosition(c.spec)}});
        shogi = new CActionShogiManager;
        if (!c.loads) {
            for (int i = 0; i < 60; ++i) Frame();
            EXPECT_TRUE(InPhase(&CpuSetupStep::ParsePhase)) << c.what;
            EXPECT_EQ(shogi->cpuSetup->parseFailed, 1) << c.what;
            EXPECT_EQ(shogi->cpuSetup->record, nullptr) << c.what;
        } else {
            ASSERT_TRUE(RunUntil([&] { return InPhase(&CpuSetupStep::OptionsPhase); })) << c.what;
            const CKyokumen& table = *shogi->match->position;
            for (int file = 1; file <= 9; ++file)
                for (int rank = 1; rank <= 9; ++rank)
                    ASSERT_EQ(table.At(SquareOf(file, rank)), c.spec.diagram[(rank - 1) * 9 + (9 - file)]) << c.what;
            auto position = std::make_unique<CKyokumen>(table);
            std::vector<SShogiMove> list(kMaxMoves);
            const int32_t n = position->GenerateMoves(c.mover, list.data(), nullptr);
            EXPECT_GT(n, 0) << c.what;
            for (int32_t i = 0; i < n; ++i) {
                const SShogiMove& m = list[size_t(i)];
                // No move of a loadable position takes a king.
                EXPECT_NE(m.captured & 15, 8) << c.what << " move " << i;
                const auto before = std::make_unique<CKyokumen>(*position);
                position->DoMove(c.mover, m);
                position->UndoMove(c.mover, m);
                ASSERT_EQ(std::memcmp(before.get(), position.get(), sizeof(CKyokumen)), 0)
                    << c.what << ": move " << int(m.from) << " -> " << int(m.to) << " piece " << int(m.piece);
            }
        }
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}
