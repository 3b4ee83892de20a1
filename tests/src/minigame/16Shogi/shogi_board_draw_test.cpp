/*
 * Checks how a shogi match turns its position into 3-D draws: which model a piece code picks, how
 * often each board mesh is drawn, and where the pieces in hand are laid out. The fixture gives the
 * match a table of meshes that do nothing but count, sets up a position, calls the board draw
 * directly and compares the counts by mesh index. The draw depends on the scene's current pass, a
 * global, so the fixture sets it before each test and returns it to 0 afterwards.
 */
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"

#include <gtest/gtest.h>

#include <array>

#include "src/scene/scene_pass.h"
#include "src/stage_parts/stage_parts_mesh.h"

using namespace mng_shogi;

namespace {

// A board mesh that counts its draws.
class CountingMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    // This queue alone is counted; a model drawn through another call of the interface would leave
    // its count at 0.
    void DrawOpaqueQueueTranslucent() override { ++draws; }
    void DrawLuminanceQueueTranslucent() override {}
    int draws = 0;
};

struct BoardDraw : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < kBoardMeshes; ++i) table[size_t(i)] = &meshes[size_t(i)];
        match.boardMeshes = table.data();
        SceneCameras.currentPass = kShogiPass3D;
    }
    void TearDown() override { SceneCameras.currentPass = 0; }
    void SetUpPosition(const uint8_t* diagram, const uint8_t* hands) { match.position->Setup(0, diagram, hands); }
    // Zeroes the counters first, so a result covers one board draw and a test can call this
    // repeatedly.
    std::array<int, kBoardMeshes> Draw() {
        for (CountingMesh& m : meshes) m.draws = 0;
        match.DrawBoard3D();
        std::array<int, kBoardMeshes> out{};
        for (int i = 0; i < kBoardMeshes; ++i) out[size_t(i)] = meshes[size_t(i)].draws;
        return out;
    }
    // The meshes and the table are declared before the match so that they outlive it: members are
    // destroyed in reverse order, and the match holds a pointer into the table.
    std::array<CountingMesh, kBoardMeshes> meshes;
    std::array<IStagePartMesh*, kBoardMeshes> table{};
    CActionShogiTaikyoku match;
};

}  // namespace

TEST(ShogiBoardModels, EveryPieceCodeHasItsModel) {
    struct Case { int code; int mesh; bool turned; bool reversed; };
    // Kinds 1 to 7 are added to 16 for the player and to 32 for the CPU, and 8 more turns the
    // piece over: 33 is mesh 1 reversed, and 41 = 33 + 8 is the same mesh reversed and turned. The
    // kings, 24 and 40, have a mesh each, 8 and 9. Codes 0, 16, 32 and 48 have no model.
    constexpr Case kCases[] = {
        {16, -1, false, false}, {17, 1, false, false}, {23, 7, false, false}, {24, 8, false, false},
        {25, 1, true, false},   {29, 5, true, false},  {31, 7, true, false},  {32, -1, false, false},
        {33, 1, false, true},   {39, 7, false, true},  {40, 9, false, true},  {41, 1, true, true},
        {46, 6, true, true},    {47, 7, true, true},   {48, -1, false, false}, {0, -1, false, false},
    };
    for (const Case& c : kCases) {
        const PieceModel m = PieceModelFor(c.code);
        EXPECT_EQ(m.mesh, c.mesh) << c.code;
        if (m.mesh < 0) continue;
        EXPECT_EQ(m.turnedOver, c.turned) << c.code;
        EXPECT_EQ(m.reversed, c.reversed) << c.code;
    }
}

TEST_F(BoardDraw, TheStartingBoardDrawsEveryPieceWithItsModel) {
    const uint8_t hands[kHandBytes] = {};
    SetUpPosition(kInitialDiagram, hands);
    // The first 1 is the board. The 40 pieces follow: 18 of mesh 1, four each of meshes 2 to 5,
    // two each of 6 and 7, one each of 8 and 9.
    const std::array<int, kBoardMeshes> want{1, 18, 4, 4, 4, 4, 2, 2, 1, 1, 0, 0};
    EXPECT_EQ(Draw(), want);
    // A lifted player piece is not drawn on its square; the CPU's moving piece is not drawn on its source.
    match.controller.heldPiece = 17;
    match.controller.heldSquare = SquareOf(7, 7);
    match.thinking.moveFrom = SquareOf(2, 2);
    // Mesh 1 falls from 18 to 17 for the held piece, and mesh 6 from 2 to 1 for the one leaving
    // its square.
    const std::array<int, kBoardMeshes> lifted{1, 17, 4, 4, 4, 4, 1, 2, 1, 1, 0, 0};
    EXPECT_EQ(Draw(), lifted);
    // Nothing is drawn outside the 3-D pass.
    SceneCameras.currentPass = kShogiPass2D;
    match.controller = CActionShogiController{};
    // The board mesh itself still draws once in this pass; the piece counts drop to 0.
    const std::array<int, kBoardMeshes> board{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Draw(), board);
}

TEST_F(BoardDraw, TheCpuLastMoveSignAndTheVeil) {
    const uint8_t hands[kHandBytes] = {};
    SetUpPosition(kInitialDiagram, hands);
    match.lastMove = SShogiMove{uint8_t(SquareOf(3, 3)), uint8_t(SquareOf(3, 4)), 33, 0, 0, 0, 0};
    EXPECT_EQ(Draw()[kMeshLastMoveSign], 1);
    match.controller.sourceSquare = SquareOf(7, 7);  // the player is choosing: no sign
    EXPECT_EQ(Draw()[kMeshLastMoveSign], 0);
    match.veil = 1;
    EXPECT_EQ(Draw()[kMeshShade], 1);
}

TEST_F(BoardDraw, HandSlotsFollowTheCountsAndTheHeldPiece) {
    uint8_t diagram[kDiagramBytes] = {};
    // With kings alone on the board, the counts of meshes 1 and 5 below come from the hands.
    diagram[4] = 40;
    diagram[76] = 24;
    struct Case {
        int pawns;
        int silvers;
        int held;  // a player piece lifted from the hand
        std::vector<std::array<int, 3>> slots;  // code, slot, badge shown
    };
    const Case kCases[] = {
        {1, 2, 0, {{17, 0, 0}, {20, 1, 1}}},
        {1, 2, 17, {{20, 0, 1}}},             // the only pawn is held: the silver moves up
        {2, 1, 17, {{17, 0, 0}, {20, 1, 0}}},  // two pawns, one held: one shown, no badge
        {0, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        uint8_t hands[kHandBytes] = {};
        hands[17] = uint8_t(c.pawns);
        hands[20] = uint8_t(c.silvers);
        hands[37] = 3;
        SetUpPosition(diagram, hands);
        HandSlot slots[7];
        const int n = LayoutHandSlots(*match.position, kSente, c.held, slots);
        ASSERT_EQ(n, int(c.slots.size())) << c.pawns << c.silvers << c.held;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(slots[i].code, c.slots[size_t(i)][0]);
            EXPECT_EQ(slots[i].slot, c.slots[size_t(i)][1]);
            EXPECT_EQ(slots[i].badge, c.slots[size_t(i)][2] != 0);
            // Three slots make a row: slot 1 lies at file -2, rank 7 with its badge at x 1084, and
            // a fourth slot would start rank 8.
            EXPECT_FLOAT_EQ(slots[i].file, float(-1 - i % 3));
            EXPECT_FLOAT_EQ(slots[i].rank, float(7 + i / 3));
            EXPECT_FLOAT_EQ(slots[i].badgeX, float(1024 + 60 * (i % 3)));
        }
        HandSlot cpu[7];
        ASSERT_EQ(LayoutHandSlots(*match.position, kGote, 0, cpu), 1);
        EXPECT_EQ(cpu[0].code, 37);
        EXPECT_FLOAT_EQ(cpu[0].file, 11.0f);
        EXPECT_FLOAT_EQ(cpu[0].rank, 3.0f);
        EXPECT_FLOAT_EQ(cpu[0].badgeX, 294.0f);
        EXPECT_TRUE(cpu[0].badge);
        // Every slot's piece is drawn: the board's two kings plus the hands.
        match.controller.heldPiece = c.held;
        match.controller.heldSquare = c.held != 0 ? 0 : -1;
        const std::array<int, kBoardMeshes> drawn = Draw();
        EXPECT_EQ(drawn[1], c.pawns - (c.held == 17 ? 1 : 0) > 0 ? 1 : 0);
        EXPECT_EQ(drawn[5], 1);  // the CPU's gold kind, once however many
    }
}
