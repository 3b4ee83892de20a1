/*
 * Checks the table's separate parts without playing a round: the motion and matrix of a card, the
 * render nodes of a stage-mesh entity, chip piles and payments, and the camera. Motion tests set a
 * start and a goal, call Start or a camera command, and then update frame by frame until the part
 * rests, counting frames or recording phases on the way. Frame length comes from the global action
 * manager, which FrameRate replaces for a scope. Drawing tests build a stage world first and
 * compare the text that a recorder collects from the draw calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/minigame/13BlackJack/blackjack_camera.h"
#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_chips.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/mission/mt_random.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

namespace bj = mng_blackjack;

// Compares x, y and z only; the fourth component is ignored.
float Dist(const bj::BJVec4& a, const bj::BJVec4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// An action manager whose frame rate the test picks (a time scale of 2 makes every frame a double step).
struct FrameRate {
    // Keeps the previous manager and installs its own, which the destructor undoes. Instances
    // therefore have to end in the reverse order of their creation, as scoped locals do.
    explicit FrameRate(float step) {
        saved = g_pActionManager;
        manager.m_globalTimeScale = step;
        g_pActionManager = &manager;
    }
    ~FrameRate() { g_pActionManager = saved; }
    CActionManager manager;
    CActionManager* saved = nullptr;
};

// ---- cards

TEST(BlackjackCard, NumbersUpTo52AreTakenAndAbove52Refused) {
    struct Case {
        int32_t n, result, rank, suit;
    };
    // A number splits into suit n / 13 and rank n % 13: 51 gives suit 3 and rank 12. 52 is still
    // accepted and gives suit 4, rank 0. A refused number returns 0 and leaves rank and suit at
    // -1.
    const Case cases[] = {{0, 1, 0, 0}, {12, 1, 12, 0}, {13, 1, 0, 1}, {51, 1, 12, 3}, {52, 1, 0, 4}, {53, 0, -1, -1}, {-1, 0, -1, -1}};
    for (const Case& c : cases) {
        bj::CCard card;
        EXPECT_EQ(card.SetNumber(c.n), c.result) << c.n;
        EXPECT_EQ(card.rank, c.rank) << c.n;
        EXPECT_EQ(card.suit, c.suit) << c.n;
    }
}

TEST(BlackjackCard, AKindWithNoWayOnFromTheShoeMouthStaysThere) {
    for (int32_t kind : {6, 7}) {
        bj::CCard card;
        card.position = {0.383f, 0.03f, -0.22f, 0.0f};
        card.Prepare(bj::kCardPhaseLift, kind, 0.0f, 0.0f, 0.0f);
        card.Start();
        // Thirty updates are far more than a five-frame lift needs, so a card that went on to
        // another phase would have done so by now.
        for (int i = 0; i < 30; ++i) card.UpdateMotion();
        EXPECT_LT(Dist(card.position, bj::kCardShoeMouth), 0.0001f) << kind;
        EXPECT_EQ(card.phase, bj::kCardPhaseLift) << kind;
    }
}

TEST(BlackjackCard, APlayersCardLiftsSwingsAndLiesFaceUpAtItsGoal) {
    bj::CCard card;
    card.position = {0.383f, 0.03f, -0.22f, 0.0f};
    card.goal = {0.1f, 0.01f, 0.2f, 0.0f};
    // The three angles are where the card should end: pitch 180, yaw 23 and roll 0, as checked
    // after the motion.
    card.Prepare(bj::kCardPhaseLift, 1, 180.0f, 23.0f, 0.0f);
    card.Start();
    EXPECT_EQ(card.roll, -5.0f) << "45 in the shoe, 50 off as it lifts";
    EXPECT_EQ(card.lift, 1);
    std::vector<int32_t> phases;
    while (card.IsState(bj::kCardMoving) && phases.size() < 200) {
        // Notes a phase only when it changes, so the list is the path taken and not the frames
        // spent.
        if (phases.empty() || phases.back() != card.phase) phases.push_back(card.phase);
        card.UpdateMotion();
    }
    // 1 is the lift set by Prepare, 2 the swing and 4 the travel.
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_TRUE(card.IsState(bj::kCardAtRest));
    // Compared exactly, because the card has to land on its goal and not merely come close to it.
    EXPECT_EQ(card.position.x, card.goal.x);
    EXPECT_EQ(card.position.z, card.goal.z);
    EXPECT_EQ(card.pitch, 180.0f) << "face up";
    EXPECT_EQ(card.roll, 0.0f);
    EXPECT_EQ(card.lift, 0);
    EXPECT_NEAR(card.yaw, 23.0f, 1e-4f);
}

TEST(BlackjackCard, TheSwingSnapsFromTenDegreesBeforeToThirtyPastTheYawGoal) {
    struct Case {
        float yaw, goal;
        int32_t updates;  // until it snaps
    };
    // The swing turns by a tenth of the distance a frame: 50 -> 0 reaches 30 on the 4th, 50 -> -46 reaches -16 on
    // the 7th, 50 -> 46 is inside at once.
    const Case cases[] = {{50.0f, 46.0f, 1}, {50.0f, 0.0f, 4}, {50.0f, -46.0f, 7}};
    for (const Case& c : cases) {
        bj::CCard card;
        card.yaw = c.yaw;
        card.swingYawGoal = c.goal;
        card.yawGoal = c.goal;
        card.phase = bj::kCardPhaseSwing;
        card.Start();
        int32_t n = 0;
        // The bound ends the loop for a card that never snaps; the count check then fails instead
        // of the test hanging.
        while (card.IsPhase(bj::kCardPhaseSwing) && n < 20) {
            card.UpdateMotion();
            ++n;
        }
        EXPECT_EQ(n, c.updates) << c.goal;
        EXPECT_EQ(card.yaw, c.goal) << "snapped";
        // The swing hands over to the travel with the card still raised by 0.04.
        EXPECT_EQ(card.liftOffset.y, 0.04f);
        EXPECT_TRUE(card.IsPhase(bj::kCardPhaseTravel));
    }
}

TEST(BlackjackCard, AFiveFrameLiftTakesFiveUpdatesOrThreeOnDoubleSteps) {
    // A double step covers 2, 4 and then 6 frames, so a lift of five ends on the third update: the
    // count is rounded up.
    for (const auto& [step, updates] : {std::pair{1.0f, 5}, std::pair{2.0f, 3}}) {
        // Stands before the card and lives for the whole pass, so every update in it sees the
        // chosen step.
        FrameRate rate(step);
        bj::CCard card;
        card.position = {0.383f, 0.03f, -0.22f, 0.0f};
        card.Prepare(bj::kCardPhaseLift, 4, 0.0f, 0.0f, 0.0f);
        card.goal = {0.0f, 0.0f, 0.0f, 0.0f};
        card.Start();
        int32_t n = 0;
        while (card.IsPhase(bj::kCardPhaseLift) && n < 20) {
            card.UpdateMotion();
            ++n;
        }
        EXPECT_EQ(n, updates) << step;
    }
}

TEST(BlackjackCard, TheDealersUpCardTravelsThenFlipsOverAndTheRevealTurnsTheCardBeneath) {
    bj::CCard up;
    up.position = {0.0f, 0.0f, -0.2f, 0.0f};
    up.goal = {-0.08f, 0.0f, -0.2f, 0.0f};
    // The phase is set directly to travel, which leaves out the lift and shows only what this kind
    // does on arrival.
    up.kind = 5;
    up.phase = bj::kCardPhaseTravel;
    up.Start();
    std::vector<int32_t> phases;
    while (up.IsState(bj::kCardMoving) && phases.size() < 200) {
        if (phases.empty() || phases.back() != up.phase) phases.push_back(up.phase);
        up.UpdateMotion();
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(up.roll, -180.0f);
    EXPECT_EQ(up.flip, 0);
    // The flip shifts the card sideways twice by 0.03, so it rests at -0.02 and not at its travel
    // goal of -0.08.
    EXPECT_NEAR(up.position.x, -0.08f + 0.06f, 1e-5f) << "0.03 into the flip and 0.03 after it";

    bj::CCard first, beneath;
    first.position = {0.0f, 0.0f, -0.13f, 0.0f};
    // The moving card sets the linked one in motion; nothing in this test calls Start on
    // `beneath`.
    first.linked = &beneath;
    first.kind = 7;
    first.phase = bj::kCardPhaseTravel;
    first.Start();
    // No goal was given to this card: Start itself chose the first one for this kind.
    EXPECT_NEAR(first.goal.x, -0.05f - 0.056f, 1e-6f) << "the first leg";
    int32_t n = 0, beneathStarts = 0;
    bool wasMoving = false;
    while (first.IsState(bj::kCardMoving) && n < 400) {
        // The moving card is updated first, so if it starts the card beneath in this frame, that
        // card already moves in the same frame.
        first.UpdateMotion();
        beneath.UpdateMotion();
        const bool moving = beneath.IsState(bj::kCardMoving);
        // Counts changes from rest to motion, so a card that moves for many frames counts once per
        // start.
        if (moving && !wasMoving) ++beneathStarts;
        wasMoving = moving;
        ++n;
    }
    EXPECT_EQ(first.stepCount, 3) << "three legs";
    EXPECT_NEAR(first.position.x, -0.05f + 0.03f, 1e-4f);
    EXPECT_GE(beneathStarts, 1);
    // The card beneath may still be turning when the first one rests, so it gets up to 60 more
    // frames.
    for (int i = 0; i < 60 && beneath.IsState(bj::kCardMoving); ++i) beneath.UpdateMotion();
    EXPECT_TRUE(beneath.IsState(bj::kCardAtRest));
    EXPECT_EQ(beneath.roll, -180.0f) << "the second partial flip turns it all the way";
}

TEST(BlackjackCard, TheMatrixGoesToTheEntityWithTheVisibleAndOnTopFlags) {
    parts_test::PartsWorld world;
    auto* mesh = world.AddMesh(401, parts_test::PartsTestMesh::WithMaterials({0x01}));
    bj::CCard card;
    // A failed creation leaves the card usable: the next call, with a mesh, succeeds on the same
    // card.
    ASSERT_EQ(card.CreateEntity(nullptr, 401), 0) << "no mesh, no entity";
    ASSERT_EQ(card.CreateEntity(mesh, 401), 1);
    ASSERT_NE(card.entity, nullptr);
    ASSERT_EQ(card.entity->geometry->mesh, mesh);
    card.position = {0.1f, 0.2f, 0.3f, 0.0f};
    card.pitch = card.yaw = card.roll = 0.0f;
    card.visible = 1;
    card.onTop = 0;
    card.ComputeMatrix(1.0f);
    // Refers into the card's entity, so it must not be used once DestroyEntity has run.
    const bj::CStagePartsBlackjackGeometry& g = *card.entity->geometry;
    // Lying flat: the half turn about z is all that turns it.
    EXPECT_NEAR(g.world[0][0], -1.0f, 1e-5f);
    EXPECT_NEAR(g.world[1][1], -1.0f, 1e-5f);
    EXPECT_NEAR(g.world[2][2], 1.0f, 1e-5f);
    // The last row holds the translation, which is the card's position while it is not lifted.
    EXPECT_NEAR(g.world[3][0], 0.1f, 1e-6f);
    EXPECT_NEAR(g.world[3][1], 0.2f, 1e-6f);
    EXPECT_NEAR(g.world[3][2], 0.3f, 1e-6f);
    EXPECT_EQ(g.enabled, 1u);
    // The shadow flag follows `onTop`: 0 here, and 1 after the card is put on top below. The
    // enabled flag follows `visible`.
    EXPECT_EQ(g.castsShadow, 0u);
    // The offset is added to the position while `lift` is set: 0.2 + 0.04 = 0.24.
    card.lift = 1;
    card.liftOffset = {0.0f, 0.04f, 0.0f, 0.0f};
    card.onTop = 1;
    // The scale reaches the axes but not the translation: the x axis doubles to -2, while the
    // height stays at 0.24 and does not become 0.48.
    card.ComputeMatrix(2.0f);
    EXPECT_NEAR(g.world[3][1], 0.24f, 1e-6f) << "lifted";
    EXPECT_NEAR(g.world[0][0], -2.0f, 1e-5f) << "scaled";
    EXPECT_EQ(g.castsShadow, 1u);
    card.DestroyEntity();
    EXPECT_EQ(card.entity, nullptr);
}

// ---- stage-mesh entity

TEST(BlackjackEntity, SevenRenderNodesInTheirPassesAndNoDrawWhileDisabledOrWithoutAMesh) {
    parts_test::PartsWorld world;
    world.AddMesh(700, parts_test::PartsTestMesh::WithMaterials({0x01, 0x02}));
    bj::CBJEntity entity(700);
    ASSERT_NE(entity.geometry, nullptr);
    std::vector<uint32_t> masks;
    // Walks the list in its own order, so the comparison below fixes the order of the nodes as
    // well as their masks.
    for (auto* n = entity.Renderers().first(); n != nullptr; n = n->next) masks.push_back(n->element->GetPassMask());
    EXPECT_EQ(masks, (std::vector<uint32_t>{0x400, 0x1000, 0x2000, 0x10, 0x20, 0x2, 0x4}));
    parts_test::PartsDrawRecorder recorder;
    // The mesh is present, but drawing stays off until SetDrawMatrix enables the entity. A null
    // matrix is accepted there.
    entity.geometry->DrawOpaque();
    entity.geometry->DrawSort();
    entity.geometry->DrawShadow();
    EXPECT_EQ(recorder.Text(), "") << "not enabled";
    entity.SetDrawMatrix(nullptr, 1, 0);
    entity.geometry->DrawOpaque();
    EXPECT_NE(recorder.Text().find("items:0"), std::string::npos) << recorder.Text();
    recorder.Clear();
    entity.geometry->DrawShadow();
    EXPECT_EQ(recorder.Text(), "") << "the depth draw is a shadow caster's only";
    // The last argument makes the entity a shadow caster. The same DrawShadow call that recorded
    // nothing a moment ago now records its items.
    entity.SetDrawMatrix(nullptr, 1, 1);
    entity.geometry->DrawShadow();
    EXPECT_NE(recorder.Text().find("items:1"), std::string::npos) << recorder.Text();
    // The depth layers are drawn in the shadow map's depth state, set before the first of them.
    const std::string depth = recorder.Text();
    ASSERT_NE(depth.find("depthstate:1"), std::string::npos) << depth;
    EXPECT_LT(depth.find("depthstate:1"), depth.find("items:"));
    entity.ReleaseAttachments();

    // The entity is built even though the stage has no mesh 999, and it is enabled here, so the
    // silence comes from the missing mesh alone.
    bj::CBJEntity missing(999);
    missing.SetDrawMatrix(nullptr, 1, 1);
    recorder.Clear();
    missing.geometry->DrawOpaque();
    missing.geometry->DrawLuminance();
    missing.geometry->ClipSetup();
    EXPECT_EQ(recorder.Text(), "") << "a mesh the stage lacks draws nothing";
    missing.ReleaseAttachments();
}

// Each scene pass's render node runs the entity's own draw of that pass: what the node draws is what that draw
// draws, and no two of the drawing passes draw alike.
TEST(BlackjackEntity, EachPassNodeRunsTheEntitysDrawOfThatPass) {
    parts_test::PartsWorld world;
    world.AddMesh(701, parts_test::PartsTestMesh::WithMaterials({0x01, 0x02, 0x10, 0x20, 0x08, 0x44}));
    bj::CBJEntity entity(701);
    ASSERT_NE(entity.geometry, nullptr);
    bj::CStagePartsBlackjackGeometry& g = *entity.geometry;
    entity.SetDrawMatrix(nullptr, 1, 1);
    parts_test::PartsDrawRecorder recorder;
    // Run once before the trace, so that every trace starts from the per-thread states its own draw leaves.
    auto trace = [&](auto&& draw) {
        draw();
        recorder.Clear();
        draw();
        return recorder.Text();
    };
    struct Case {
        uint32_t passMask;
        std::string own;  // the entity's draw of that pass
    };
    const Case cases[] = {
        {0x400, trace([&] { g.DrawLit(); })},
        {0x1000, trace([&] { g.DrawBlended(); })},
        {0x10, trace([&] { g.DrawOpaque(bj::CStagePartsBlackjackGeometry::kInShadowMapStates); })},
        {0x2, trace([&] { g.AddShadowCaster(); })},
        {0x4, trace([&] { g.DrawMasked(); })},
    };
    // The own draws have to differ first. If two of them recorded the same text, a node tied to
    // the wrong pass would still match below. Mask 0x2 is left out because its trace comes from
    // adding a shadow caster and not from a draw.
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = i + 1; j < 5; ++j)
            if (cases[i].passMask != 0x2 && cases[j].passMask != 0x2) {
                EXPECT_NE(cases[i].own, cases[j].own) << std::hex << cases[i].passMask << " and " << cases[j].passMask;
            }
    for (const Case& c : cases) {
        render* node = nullptr;
        // Finds the node by its mask, so this test does not depend on the order of the list.
        for (auto* n = entity.Renderers().first(); n != nullptr; n = n->next)
            if (n->element->GetPassMask() == c.passMask) node = n->element;
        ASSERT_NE(node, nullptr) << std::hex << c.passMask;
        // Goes through the same trace as the entity's own draws, including the run beforehand, so
        // both texts start from comparable states.
        EXPECT_EQ(trace([&] { node->DrawBody(); }), c.own) << std::hex << c.passMask;
    }
    entity.ReleaseAttachments();
}

// ---- chips

struct ChipTable : ::testing::Test {
    // The global generator is replaced by one that belongs to the fixture and is put back
    // afterwards, so these tests neither need nor disturb another one.
    void SetUp() override {
        saved = g_pMtRandom;
        g_pMtRandom = &random;
    }
    void TearDown() override { g_pMtRandom = saved; }
    CMtRandom random;
    CMtRandom* saved = nullptr;
};

TEST_F(ChipTable, AStakeStandsAsPilesOf100s25sAnd5sBesideTheBase) {
    const bj::BJVec4 base{0.0f, 0.002f, 0.33f, 0.0f};
    // The side places lie 0.04 from the base, turned 40 degrees to either side.
    const bj::BJVec4 left = base + bj::TurnDegrees({0.0f, 0.0f, 0.04f, 0.0f}, -40.0f);
    const bj::BJVec4 right = base + bj::TurnDegrees({0.0f, 0.0f, 0.04f, 0.0f}, 40.0f);
    struct Pile {
        int32_t denomination;
        uint32_t chips;
        bj::BJVec4 at;
    };
    struct Case {
        uint32_t amount;
        std::vector<Pile> piles;
    };
    // The largest chips come first: 130 is one 100, one 25 and one 5. One pile stands on the base,
    // two stand left and right of it with the base empty, and three use all the places. An amount
    // below 5 gives no pile, though the stack still counts as visible.
    const Case cases[] = {
        {1000, {{bj::kChipDenom100, 10, base}}},
        {1100, {{bj::kChipDenom100, 10, left}, {bj::kChipDenom100, 10, right}}},  // the 11th 100 is not shown
        {2000, {{bj::kChipDenom100, 10, left}, {bj::kChipDenom100, 10, right}}},
        {130, {{bj::kChipDenom100, 1, base}, {bj::kChipDenom25, 1, left}, {bj::kChipDenom5, 1, right}}},
        {75, {{bj::kChipDenom25, 3, base}}},
        {30, {{bj::kChipDenom25, 1, left}, {bj::kChipDenom5, 1, right}}},
        {4, {}},
    };
    for (const Case& c : cases) {
        bj::CChipStack stack;
        stack.Show(base, c.amount, 0.0f);
        EXPECT_EQ(stack.visible, 1) << c.amount;
        // Fatal, because the loop below reads the piles by index.
        ASSERT_EQ(stack.pileCount, c.piles.size()) << c.amount;
        for (size_t i = 0; i < c.piles.size(); ++i) {
            EXPECT_EQ(stack.piles[i].denomination, c.piles[i].denomination) << c.amount << " " << i;
            EXPECT_EQ(stack.piles[i].chips, c.piles[i].chips) << c.amount << " " << i;
            EXPECT_LT(Dist(stack.piles[i].position, c.piles[i].at), 1e-6f) << c.amount << " " << i;
        }
    }
}

TEST_F(ChipTable, JitterIsUnderThreeThousandthsWithAlternatingSigns) {
    bj::CChipStack stack;
    // An amount of 1000 makes a single pile of ten chips, so the loop covers each of them.
    stack.Show({0, 0, 0, 0}, 1000, 0.0f);
    for (uint32_t i = 0; i < 10; ++i) {
        const float x = stack.piles[0].xJitter[i], z = stack.piles[0].zJitter[i];
        // The limit itself is allowed, with a little room for float rounding.
        EXPECT_LE(std::fabs(x), 0.002f + 1e-7f) << i;
        EXPECT_LE(std::fabs(z), 0.002f + 1e-7f) << i;
        // Even chips lean to negative x and odd chips to negative z, so the signs alternate up the
        // pile. Zero fits either sign.
        if (i % 2 == 0) {
            EXPECT_LE(x, 0.0f) << i;
        }
        else EXPECT_LE(z, 0.0f) << i;
        EXPECT_LT(stack.piles[0].turn[i], 360.0f);
    }
}

TEST_F(ChipTable, ASplitDoublesSmallPilesAndCopiesTallPilesOf100s) {
    const bj::BJVec4 base{0.0f, 0.0f, 0.3f, 0.0f};
    bj::CChipStack five;
    five.Show(base, 500, 0.0f);
    five.Double();
    // Five chips doubled are ten, which still fits one pile, so the pile grows where it stands.
    ASSERT_EQ(five.pileCount, 1);
    EXPECT_EQ(five.piles[0].chips, 10u);
    bj::CChipStack six;
    six.Show(base, 600, 0.0f);
    six.Double();
    // Six doubled would be twelve, more than the ten of a pile. The 100s are copied into a second
    // pile, and the two move from the base to the side places.
    ASSERT_EQ(six.pileCount, 2);
    EXPECT_EQ(six.piles[0].chips, 6u);
    EXPECT_EQ(six.piles[1].chips, 6u);
    EXPECT_LT(Dist(six.piles[0].position, base + bj::TurnDegrees({0, 0, 0.04f, 0}, -40.0f)), 1e-6f);
    EXPECT_LT(Dist(six.piles[1].position, base + bj::TurnDegrees({0, 0, 0.04f, 0}, 40.0f)), 1e-6f);
    bj::CChipStack three;  // 100 x 7, 25 x 1, 5 x 1: the copy of the 100s stands behind as a fourth pile
    three.Show(base, 730, 0.0f);
    three.Double();
    ASSERT_EQ(three.pileCount, 4);
    // The single 25 and the single 5 double in place, while the seven 100s go into the copy.
    EXPECT_EQ(three.piles[1].chips, 2u);
    EXPECT_EQ(three.piles[2].chips, 2u);
    EXPECT_EQ(three.piles[3].chips, 7u);
    EXPECT_LT(Dist(three.piles[3].position, base + bj::BJVec4{0, 0, 0.06f, 0}), 1e-6f);
}

TEST_F(ChipTable, APileDrawsAtMostTenChipsAndAMissingMeshEndsTheStacksDraw) {
    parts_test::PartsWorld world;
    world.AddMesh(600, parts_test::PartsTestMesh::WithMaterials({0x01}));
    world.AddMesh(505, parts_test::PartsTestMesh::WithMaterials({0x01}));
    bj::CChipStackPool pool;
    // Loading succeeds although the stage has no mesh for the 25s; the lack shows only when a
    // stack with 25s is drawn.
    ASSERT_EQ(pool.Load(), 1);
    // Empties the pool completely, so that the next Take has to return null.
    for (int i = 0; i < bj::kChipStackPoolSize; ++i) ASSERT_NE(pool.Take(), nullptr) << i;
    EXPECT_EQ(pool.Take(), nullptr) << "fifty stacks";
    // This stack is not taken from the pool, yet it draws with the meshes the pool loaded, as the
    // last check of this test shows.
    bj::CChipStack tall;
    tall.Show({0, 0, 0, 0}, 1105, 0.0f);  // 11 x 100 beside 1 x 5
    EXPECT_EQ(tall.Draw(1.0f), 11u) << "ten of the eleven 100s, and the 5";
    bj::CChipStack noMesh;
    // The 100 and the 25 make two piles. Draw returns the number of chips drawn before it stopped,
    // which is the 100 alone.
    noMesh.Show({0, 0, 0, 0}, 125, 0.0f);  // the 25s have no mesh in this stage
    EXPECT_EQ(noMesh.Draw(1.0f), 1u) << "the 100 is drawn, then the stack stops";
    pool.Release();
    EXPECT_EQ(tall.Draw(1.0f), 0u) << "the meshes go with the pool";
}

TEST(BlackjackChips, PaymentsSaturateAtTheChipCap) {
    struct Case {
        uint32_t held, paid, want;
    };
    // The last case would wrap in 32 bits: 99999999 + 4294967295 leaves 99999998, which is below
    // the cap. A limit applied after a plain sum would miss it, so the payment has to be limited
    // without that wrapped sum.
    for (const Case& c : {Case{99999990u, 20u, 99999999u}, Case{0u, 500u, 500u}, Case{99999999u, 0xFFFFFFFFu, 99999999u}}) {
        bj::CChip purse(c.held);
        EXPECT_EQ(purse.Pay(c.paid), 1);
        EXPECT_EQ(purse.held, c.want) << c.held;
    }
    bj::CChip purse(99999990u);
    // SetBet records the bet without taking it from the purse, so returning 300 would go past the
    // cap and is cut to it.
    purse.SetBet(300);
    purse.ReturnBet(1);
    EXPECT_EQ(purse.held, 99999999u);
}

// ---- camera

struct CameraTable : ::testing::Test {
    void SetUp() override {
        // If this fails, TearDown still runs, and deleting the null camera does nothing.
        ASSERT_EQ(ring.Build(), 1);
        camera = new bj::CBJCamera;
        camera->SetSeatLayouts(ring.layouts);
        dealer.CreateHand();
        dealer.SetLayout(ring.Layout(bj::kDealerLayout));
        camera->SetDealer(&dealer);
        // Comes last, once the camera has its seat layouts and the dealer.
        camera->Enter();
    }
    void TearDown() override { delete camera; }
    // Runs the camera until it rests and returns the number of frames taken. A result equal to the
    // bound means it had not come to rest in time, which is why one test checks for less than 500.
    int32_t RunCamera(int32_t bound = 500) {
        int32_t n = 0;
        while (camera->IsMoving() && n < bound) {
            camera->Advance();
            camera->Update();  // the camera manager's call on its current camera: the table alone steps it
            ++n;
        }
        return n;
    }
    bj::CSeatRing ring;
    bj::CDealer dealer;
    bj::CBJCamera* camera = nullptr;
};

TEST_F(CameraTable, TheCameraKeysHoldAtEitherEndStep) {
    camera->SetMode(1);
    RunCamera();
    for (uint8_t end : {uint8_t(0), uint8_t(4)}) {
        // Writes the step directly, without a camera movement, so any motion seen below could only
        // come from Step.
        camera->step = end;
        // Argument 2 steps down and 1 steps up, so each end is pushed outwards. The step is an
        // unsigned byte, in which 0 - 1 would become 255.
        camera->Step(end == 0 ? 2u : 1u);
        EXPECT_EQ(camera->step, end) << "no wrap to 255, no step past 4";
        EXPECT_FALSE(camera->IsMoving());
    }
}

TEST_F(CameraTable, AStepTurnsTheViewTwentyThreeDegreesAroundTheTable) {
    camera->SetMode(1);
    RunCamera();
    camera->Step(1);
    EXPECT_EQ(camera->phase, bj::kBJCameraPullBack);
    EXPECT_EQ(camera->turnDirection, 1u);
    EXPECT_LT(RunCamera(), 500);
    // The angle is 23 degrees for each step away from the middle: (3 - 2) x 23 = 23. It is
    // compared exactly, as the turn has to end on its goal.
    EXPECT_EQ(camera->angle, 23.0f);
    EXPECT_EQ(camera->settledStep, 3);
    // The view settles on a point 0.64 from the table's centre, turned by the same angle.
    const bj::BJVec4 look = bj::kTableCentre + bj::TurnDegrees({0, 0, 0.64f, 0}, 23.0f);
    EXPECT_NEAR(camera->GetTarget()[0], look.x, 1e-4f);
    EXPECT_NEAR(camera->GetTarget()[2], look.z, 1e-4f);
}

TEST_F(CameraTable, AStepWhileTurningRestartsWithThePullBackTowardsTheNewAngle) {
    camera->SetMode(1);
    RunCamera();
    camera->Step(1);
    // Advance alone carries the camera through its phases; Update is not needed to reach the turn.
    for (int i = 0; i < 200 && camera->phase != bj::kBJCameraTurn; ++i) camera->Advance();
    ASSERT_EQ(camera->phase, bj::kBJCameraTurn);
    // One more frame, so that the second step arrives while the turn is under way.
    camera->Advance();
    camera->Step(1);
    EXPECT_EQ(camera->phase, bj::kBJCameraPullBack);
    EXPECT_EQ(camera->secondLeg, 0u);
    // The goal comes from the new step, (4 - 2) x 23 = 46, and not from the angle reached when the
    // turn was interrupted.
    EXPECT_EQ(camera->angleGoal, 46.0f);
    RunCamera();
    EXPECT_EQ(camera->angle, 46.0f);
    EXPECT_EQ(camera->settledStep, 4);
}

TEST_F(CameraTable, TheZoomToTheHandHappensOnlyAtTheMiddleStep) {
    camera->SetMode(1);
    RunCamera();
    camera->AllowCloseUp();
    // Only the step number is changed, while the view still rests at the middle. The refusal
    // therefore depends on the step and not on where the camera is.
    camera->step = 3;
    camera->ZoomToHand();
    EXPECT_FALSE(camera->IsMoving());
    camera->step = 2;
    camera->ZoomToHand();
    EXPECT_TRUE(camera->IsMoving());
    EXPECT_EQ(camera->phase, bj::kBJCameraCloseUp);
    RunCamera();
    // The camera looks at the card slot of layout 2 from 0.27 above it.
    const bj::BJVec4 hand = ring.Layout(2)->SingleSlot();
    EXPECT_NEAR(camera->GetTarget()[2], hand.z, 1e-3f);
    EXPECT_NEAR(camera->GetEye()[1], hand.y + 0.27f, 1e-3f);
}

TEST_F(CameraTable, TwentyFrameTransitionsFinishInTenUpdatesOnDoubleSteps) {
    struct Case {
        float step;
        uint32_t mode;
        int32_t updates;
    };
    // A transition of 20 frames at a step of 2 is over after 20 / 2 = 10 updates.
    for (const Case& c : {Case{1.0f, 2, 20}, Case{2.0f, 2, 10}, Case{1.0f, 3, 20}, Case{2.0f, 3, 10}}) {
        FrameRate rate(c.step);
        // One camera serves all the cases, so it is entered again before each. The length is set
        // after that and before SetMode starts the transition.
        camera->Enter();
        camera->SetFramesLeft(20.0f);
        camera->SetMode(c.mode);
        EXPECT_EQ(RunCamera(), c.updates) << c.mode << " " << c.step;
        // A double step must not carry the eye past its goal, so the end position is checked as
        // well as the count.
        EXPECT_NEAR(camera->GetEye()[0], camera->eyeGoal.x, 1e-5f);
        EXPECT_NEAR(camera->GetEye()[1], camera->eyeGoal.y, 1e-5f);
    }
}

}  // namespace
