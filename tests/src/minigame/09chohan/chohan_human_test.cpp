#include <gtest/gtest.h>

#include <vector>

#include "src/minigame/09chohan/chohan_game.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"

using namespace NameChohan;

namespace {

class Person : public ChohanHuman {
public:
    Person() : ChohanHuman("GambleGuest", 0, 0) {}
};

}  // namespace

TEST(ChohanHuman, AQueuedMotionWaitsForTheEndAndADirectStartDropsTheQueue) {
    Person p;
    p.ChangeMotions(3273, 3062);
    p.QueueMotion(3064);
    p.motionEnded = true;
    p.Step();  // the start's own frame holds the queue
    EXPECT_EQ(p.motion, 3273);
    p.Step();
    EXPECT_EQ(p.motion, 3062);
    p.Step();  // 3062 has not ended
    EXPECT_EQ(p.motion, 3062);
    p.motionEnded = true;
    p.Step();
    EXPECT_EQ(p.motion, 3064);
    EXPECT_EQ(p.queueCount, 0);  // the last taken: the queue starts over
    p.QueueMotion(1);
    p.ChangeMotion(3066);
    p.motionEnded = true;
    p.Step();
    p.Step();
    EXPECT_EQ(p.motion, 3066);
    EXPECT_EQ(p.NextQueuedMotion(), 0);
}

TEST(ChohanHuman, TheExpressionAndTheTalkingMouthComeUpWhileTheRestFade) {
    struct Case { int32_t expression; int32_t talkFrames; int32_t frames; float want[3]; };  // expression, mouth, other
    constexpr Case kCases[] = {
        {4, 0, 8, {0.5f, 0.0f, 0.5f}},    // eight steps each way
        {4, 100, 20, {1.0f, 1.0f, 0.0f}},
        {2, 4, 16, {1.0f, 0.0f, 0.0f}},  // four frames of talk, then the mouth closes again
    };
    for (const Case& c : kCases) {
        Person p;
        p.channels[0] = 1.0f;
        p.SetExpression(c.expression);
        p.Talk(c.talkFrames);
        for (int32_t f = 0; f < c.frames; ++f) p.Step();
        EXPECT_FLOAT_EQ(p.channels[c.expression], c.want[0]) << c.expression;
        EXPECT_FLOAT_EQ(p.channels[kTalkChannel], c.want[1]) << c.expression;
        EXPECT_FLOAT_EQ(p.channels[0], c.want[2]) << c.expression;
    }
    Person p;
    for (int32_t f = 0; f < 20; ++f) p.Step();
    EXPECT_FLOAT_EQ(p.channels[kExpressionRest], 1.0f);
    p.SetExpression(3, true);  // a reset drops every channel at once
    p.Step();
    EXPECT_FLOAT_EQ(p.channels[kExpressionRest], 0.0f);
    EXPECT_FLOAT_EQ(p.channels[3], kChannelStep);
}

TEST(ChohanHuman, DiceFacesAndTheScatterLayTheDiceOnTheMat) {
    CTuboFuriHuman s("c_cw_tsubofuri", 0x4000, 2);
    s.SetDiceFaces(3, 6);
    EXPECT_EQ(s.dice[0].face, 3);
    EXPECT_EQ(s.dice[1].face, 6);
    s.ScatterDice();
    for (const ChohanDiePart& d : s.dice) {
        const float dx = d.position[0] - (-4.37f), dz = d.position[2] - (-4.6f);
        EXPECT_LT(dx * dx + dz * dz, 0.04f * 0.04f);
    }
    EXPECT_NE(s.dice[0].position[0] + s.dice[0].position[2], s.dice[1].position[0] + s.dice[1].position[2]);
}

TEST(ChohanHuman, OverTheStagesMeshesTheDiceShowTheirFacesWhereTheyLie) {
    parts_test::PartsWorld world;
    world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x22}));
    world.AddMesh(1, parts_test::PartsTestMesh::WithMaterials({0x22}));
    CTuboFuriHuman s("c_cw_tsubofuri", 0x4000, 2);
    ASSERT_NE(s.cupPart, nullptr);
    ASSERT_NE(s.cupPart->m_geometry, nullptr);
    EXPECT_NE(s.cupPart->m_geometry->m_mesh, s.dieParts[0]->m_geometry->m_mesh);  // the cup is mesh 1
    for (int32_t face = 1; face <= 6; ++face) {
        s.SetDiceFaces(face, 7 - face);
        for (int32_t i = 0; i < 2; ++i) {
            CStagePartsChohanGeometry* g = s.dieParts[i]->m_geometry;
            ASSERT_NE(g, nullptr);
            CStagePartsChohanGeometry want(g->m_mesh);
            SetDieFace(&want, i == 0 ? face : 7 - face);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(g->m_face[r][c], want.m_face[r][c]) << face << " die " << i;
        }
    }
    s.ScatterDice();
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(s.dieParts[i]->m_geometry->m_position[k], s.dice[i].position[k]);
}

TEST(ChohanHuman, TheLookoutMarksWhatHeHoldsWhileHeLooksAndGetsHisSpeedBackWhenHeStops) {
    ChohanMihariHuman m("GambleGuest", 0x4000, 1, 7, 1136, 170);
    m.speed = 0.7f;
    m.lookFlag = true;
    m.Step();
    m.Step();
    EXPECT_EQ(m.heldObjectMarks, 2);
    EXPECT_FLOAT_EQ(m.speed, 0.7f);
    m.lookFlag = false;
    m.Step();
    EXPECT_EQ(m.heldObjectMarks, 2);
    EXPECT_FLOAT_EQ(m.speed, 1.0f);
}

namespace chohan_test {

TEST_F(ChohanVisit, TheProtagonistPlaysHisResultMotionsInTurn) {
    for (uint32_t seed : {1u, 5u, 77u, 901u}) {
        if (action == nullptr) {
            g_Random15State = seed;
            action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        }
        SetMoney(1000);
        ASSERT_TRUE(RunToBetChoice());
        Game()->choiceWindow->Decide(kHan);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateSettle; }));
        Frame();  // the settlement's entry
        ChohanHodan* p = Game()->protagonist;
        const std::vector<int32_t> want = Game()->won ? std::vector<int32_t>{3070, 3069, 3068, 3065, 3064}
                                                      : std::vector<int32_t>{3073, 3072, 3071, 3065, 3064};
        std::vector<int32_t> played = {p->motion};
        for (int32_t i = 0; i < 8 && played.size() < want.size(); ++i) {
            p->motionEnded = true;
            Frame();
            if (p->motion != played.back()) played.push_back(p->motion);
        }
        EXPECT_EQ(played, want) << seed;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, AfterAHintTheCompanionAndTheProtagonistShowHowItWent) {
    struct Case { bool win, followed; int32_t companionMotion, companionFace, protagonistMotion; };
    constexpr Case kCases[] = {
        {true, true, 4191, 4, 3070}, {true, false, 4193, 2, 3070}, {false, true, 4193, 2, 3066}, {false, false, 4193, 0, 3066},
    };
    for (const Case& c : kCases) {
        SetMoney(1000);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_TRUE(RunToState(kStateBet));
        Game()->companion = new ChohanMihariHuman("c_ck_tamsel13", 0xC000, 6, 7, 4192, 170);
        Game()->hintEvent = 1;
        ASSERT_TRUE(RunToState(kStateHint));
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateBet && Game()->choiceWindow->active; }, 400));
        const int32_t side = c.win ? Game()->parity : 1 - Game()->parity;
        Game()->hintParity = c.followed ? side : 1 - side;
        Game()->choiceWindow->Decide(side);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateSettle)) << Game()->state;
        ChohanMihariHuman* companion = Game()->companion;
        ChohanHodan* p = Game()->protagonist;
        EXPECT_EQ(companion->motion, c.companionMotion) << c.win << c.followed;
        EXPECT_EQ(companion->NextQueuedMotion(), 4192);
        EXPECT_EQ(p->motion, c.protagonistMotion) << c.win << c.followed;
        ASSERT_TRUE(RunUntil([&] { return Game()->timer >= 57; }, 100));
        EXPECT_EQ(companion->expression, c.companionFace) << c.win << c.followed;
        EXPECT_TRUE(companion->talking);
        EXPECT_EQ(p->expression, c.win ? 4 : kExpressionRest);
        ASSERT_TRUE(RunUntil([&] { return Game()->timer >= 111; }, 100));
        EXPECT_FALSE(companion->talking);
        if (c.win) EXPECT_EQ(p->lookEntry, kPlaceNearRow);  // at 40, until 120
        ASSERT_TRUE(RunUntil([&] { return Game()->timer >= 121 || Game()->state != kStateSettle; }, 100));
        if (c.win) EXPECT_EQ(p->lookEntry, -1);
        else EXPECT_EQ(p->lookEntry, kPlaceCompanion);
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test
