#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/human_draw_face.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "tests/src/human_motion_fixture.h"

using namespace NameChohan;

namespace {

// A person at rest on the test world's still motion.
class Person : public ChohanBaseHuman {
public:
    Person() : ChohanBaseHuman("GambleGuest", 0, 0, 0, 170) {}
    void Setup() override { SetUpBody(motion_test::kStill); }
};

// People of the mat on the small motion world: the motion services make every person's human motion on the
// test skeleton's bank, and an entity registry takes them in (which runs their set-up).
class ChohanPeople : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
    }
    void TearDown() override {
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    template <class T>
    T* Seat(T* h, const char* name) {
        h->SetFlags(h->GetFlags() | kEntityFlagActive);
        h->SetNameAndRegister(name);
        if (h->m_motion != nullptr) h->m_motion->collision.SetNoGravity(true);
        return h;
    }
    // One frame of the game: the motion's update, then the person's step.
    static void Play(ChohanBaseHuman& h) {
        Frame(h.m_motion);
        h.Step();
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
};

}  // namespace

TEST_F(ChohanPeople, EachPersonIsAHumanSetUpOnItsRestMotionAtItsHeight) {
    struct Case { ChohanBaseHuman* who; const char* name; int32_t restMotion; int32_t height; int32_t voice; };
    std::unique_ptr<ChohanHodan> hodan(new ChohanHodan("c_cm_hodan", 0xC000, 4));
    std::unique_ptr<CTuboFuriHuman> shaker(new CTuboFuriHuman("c_cw_tsubofuri", 0x4000, 2));
    std::unique_ptr<ChohanMihariHuman> lookout(new ChohanMihariHuman("GambleGuest", 0x4000, 1, 7, 1136, 170));
    std::unique_ptr<CMngChohanNPC> gambler(new CMngChohanNPC(3, 4, 0, 3216, 0xB000));
    const Case kCases[] = {
        {hodan.get(), "ChohanHodan", 3064, 185, 0},
        {shaker.get(), "CTuboFuriHuman", 3062, 160, 0},
        {lookout.get(), "ChohanMihariHuman", 1136, 170, 7},
        {gambler.get(), "CMngChohanNPC", 3216, 170, 0},
    };
    for (const Case& c : kCases) {
        Seat(c.who, c.name);
        ASSERT_NE(c.who->m_motion, nullptr) << c.name;
        EXPECT_EQ(c.who->motion, c.restMotion) << c.name;
        EXPECT_NE(c.who->m_motion->stateFlags2 & Motion::kHumanPoseReset, 0u) << c.name;
        EXPECT_FALSE(c.who->m_motion->collision.IsEnabled()) << c.name;
        EXPECT_TRUE(c.who->m_motion->groundCollision) << c.name;
        EXPECT_TRUE(c.who->m_motion->IsFixedMode()) << c.name;
        EXPECT_EQ(c.who->height, c.height) << c.name;
        EXPECT_EQ(Human::GetVoiceKind(c.who), c.voice) << c.name;
    }
    // The draw's height class follows the height: the protagonist is drawn taller than the shaker.
    EXPECT_GT(hodan->m_humanDraw->m_heightClass, shaker->m_humanDraw->m_heightClass);
    // The gambler sits at its seat's row, moved along it.
    EntityVec4 at{};
    gambler->GetPosition(&at);
    const ChohanPoint seat = PlacementPoint(kPlaceNearRow, 0.0f, 0.0f, 1.2f);
    EXPECT_FLOAT_EQ(at.x, seat.x);
    EXPECT_FLOAT_EQ(at.z, seat.z);
}

TEST_F(ChohanPeople, AQueuedMotionStartsWhenThePlayingOneEndsAndADirectStartDropsTheQueue) {
    Person* p = Seat(new Person, "Person");
    std::unique_ptr<Person> owned(p);
    p->StartMotions(motion_test::kWindows, motion_test::kTurnedStart);
    p->QueueMotion(motion_test::kStill);
    std::vector<int32_t> played;
    for (int32_t f = 0; f < 400 && played.size() < 3; ++f) {
        const int32_t before = p->m_motion->GetMotionId();
        Frame(p->m_motion);
        const bool ended = (p->m_motion->mainStatus & 0xC000u) != 0;  // what the motion's update reported
        p->Step();
        if (played.empty() || p->m_motion->GetMotionId() != played.back()) {
            if (!played.empty()) { EXPECT_TRUE(ended) << "moved on before " << before << " ended"; }
            played.push_back(p->m_motion->GetMotionId());
        }
    }
    EXPECT_EQ(played, (std::vector<int32_t>{motion_test::kWindows, motion_test::kTurnedStart, motion_test::kStill}));
    EXPECT_EQ(p->queueCount, 0);  // the last taken: the queue starts over
    p->QueueMotion(motion_test::kWindows);
    p->ChangeMotionNow(motion_test::kTurnedStart);
    EXPECT_EQ(p->m_motion->GetMotionId(), motion_test::kTurnedStart);  // cut to at once
    for (int32_t f = 0; f < 100; ++f) Play(*p);
    EXPECT_EQ(p->m_motion->GetMotionId(), motion_test::kTurnedStart);
    EXPECT_EQ(p->NextQueuedMotion(), 0);
}

TEST_F(ChohanPeople, APendingFrameIsAppliedToTheMotionOnce) {
    Person* p = Seat(new Person, "Person");
    std::unique_ptr<Person> owned(p);
    p->StartMotion(motion_test::kWindows);
    Play(*p);
    p->pendingFrame = 30.0f;
    p->Step();
    EXPECT_FLOAT_EQ(p->m_motion->GetFrame(), 30.0f);
    EXPECT_EQ(p->pendingFrame, -1.0f);
}

TEST_F(ChohanPeople, TheExpressionAndTheTalkingMouthComeUpOnTheDrawWhileTheRestFade) {
    // The channel levels after some frames, in steps of the draw's channel speed: the expression's and the
    // mouth's up, and another channel's (which starts full) down.
    struct Case { int32_t expression; int32_t talkFrames; int32_t frames; int32_t up; int32_t mouthUp; };
    constexpr Case kCases[] = {
        {4, 0, 8, 8, 0},
        {4, 100, 20, 20, 20},
        {2, 4, 16, 16, 0},  // a few frames of talk, then the mouth closes again
    };
    const float k = HumanFaceFrameStep() * kChannelStep;
    auto Level = [k](int32_t steps) { const float v = float(steps) * k; return v > 1.0f ? 1.0f : v; };
    for (const Case& c : kCases) {
        Person* p = Seat(new Person, "Person");
        std::unique_ptr<Person> owned(p);
        CHumanDraw* draw = p->GetDraw();
        draw->SetEffectChannel(0, 1.0f);
        p->SetExpression(c.expression);
        p->Talk(c.talkFrames);
        for (int32_t f = 0; f < c.frames; ++f) {
            p->Step();
            p->UpdateEffectChannels();  // the draw's preparation of the frame
        }
        EXPECT_FLOAT_EQ(draw->m_face.values[c.expression], Level(c.up)) << c.expression;
        EXPECT_FLOAT_EQ(draw->m_face.values[kTalkChannel], Level(c.mouthUp)) << c.expression;
        EXPECT_FLOAT_EQ(draw->m_face.values[0], 1.0f - Level(c.frames)) << c.expression;
    }
    Person* p = Seat(new Person, "Person");
    std::unique_ptr<Person> owned(p);
    CHumanDraw* draw = p->GetDraw();
    for (int32_t f = 0; f < 40; ++f) p->UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.values[kExpressionRest], 1.0f);
    p->SetExpression(3, true);  // a reset drops every channel at once
    p->UpdateEffectChannels();
    EXPECT_FLOAT_EQ(draw->m_face.values[kExpressionRest], 0.0f);
    EXPECT_FLOAT_EQ(draw->m_face.values[3], k);
}

TEST_F(ChohanPeople, AReactingGamblersMotionPlaysSlowerAndTheNextWaitsBehindIt) {
    std::unique_ptr<CMngChohanNPC> g(Seat(new CMngChohanNPC(0, 1, 0, 3218, 0xD500), "CMngChohanNPC"));
    g->React(3213, 3211);
    EXPECT_EQ(g->motion, 3213);
    EXPECT_EQ(g->NextQueuedMotion(), 3211);
    EXPECT_FLOAT_EQ(g->m_motion->playSpeed, 0.7f);
}

TEST_F(ChohanPeople, ALateLookAimsTheLookSolversWhenItsCountdownRunsOut) {
    Person* p = Seat(new Person, "Person");
    std::unique_ptr<Person> owned(p);
    ASSERT_NE(p->m_motion->lookSolvers[1], nullptr);  // the head look
    p->LookLater(kPlaceShaker, 1.0f, 0.3f, 0.5f, 3);
    p->Step();
    p->Step();
    EXPECT_FALSE(p->lookSolver);
    p->Step();
    EXPECT_TRUE(p->lookSolver);
    const ChohanPoint want = PlacementPoint(kPlaceShaker, 1.0f, 0.3f, 0.5f);
    float target[4];
    p->m_motion->lookSolvers[1]->GetTarget(target);
    EXPECT_FLOAT_EQ(target[0], want.x);
    EXPECT_FLOAT_EQ(target[1], want.y);
    EXPECT_FLOAT_EQ(target[2], want.z);
}

TEST(ChohanBaseHuman, DiceFacesAndTheScatterLayTheDiceOnTheMat) {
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

TEST(ChohanBaseHuman, OverTheStagesMeshesTheDiceShowTheirFacesWhereTheyLieTurnedTheirOwnWay) {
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
    for (int32_t i = 0; i < 2; ++i) {
        const CStagePartsChohanGeometry* g = s.dieParts[i]->m_geometry;
        const float turn = float(s.dice[i].heading) * (6.2831853f / 65536.0f);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(g->m_position[k], s.dice[i].position[k]);
            EXPECT_EQ(g->m_placement[3][k], s.dice[i].position[k]);  // drawn where it lies
        }
        // Turned about the vertical axis only, by its own heading.
        EXPECT_NEAR(g->m_placement[0][0], std::cos(turn), 1e-3f) << i;
        EXPECT_NEAR(g->m_placement[1][1], 1.0f, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(g->m_placement[0][2]), std::fabs(std::sin(turn)), 1e-3f) << i;
    }
}

TEST_F(ChohanPeople, TheCupAndDiceAreHiddenUntilTheThrowShowsThemAndFollowHisHands) {
    parts_test::PartsWorld world;
    world.AddMesh(0, parts_test::PartsTestMesh::WithMaterials({0x22}));
    world.AddMesh(1, parts_test::PartsTestMesh::WithMaterials({0x22}));
    std::unique_ptr<CTuboFuriHuman> s(Seat(new CTuboFuriHuman("c_cw_tsubofuri", 0x4000, 2), "CTuboFuriHuman"));
    CStagePartsChohanGeometry* cup = s->cupPart->m_geometry;
    CStagePartsChohanGeometry* die = s->dieParts[0]->m_geometry;
    ASSERT_NE(cup, nullptr);
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(cup->IsVisible(0), 0);
    EXPECT_EQ(die->IsVisible(0), 0);
    s->cupPart->SetTranslator(new translator);
    s->StartThrow();
    EXPECT_EQ(s->cupPart->GetTranslator(), nullptr);  // the cup plays nothing of its own in his hand
    EXPECT_EQ(s->m_motion->GetMotionId(), 3061);
    struct Step { int32_t frame; int32_t cup, dice; };
    constexpr Step kSteps[] = {{0, 1, 1}, {126, 1, 0}, {200, 1, 1}};
    int32_t frame = 0;
    for (const Step& st : kSteps) {
        while (frame <= st.frame) {
            s->UpdateThrow(1);
            ++frame;
        }
        EXPECT_EQ(cup->IsVisible(0), st.cup) << st.frame;
        EXPECT_EQ(die->IsVisible(0), st.dice) << st.frame;
    }
    // With the hands on bones of this skeleton, the cup sits on the cup hand and a die in the dice hand,
    // moved by its offset.
    s->handBones[0] = 1;
    s->handBones[1] = 2;
    s->diceInHand = true;
    s->Step();
    uint32_t count = 0;
    const float(*bones)[16] = g_HumanMotionServices.boneMatrices(s->m_motion, &count);
    ASSERT_GT(count, 2u);
    float placed[16];
    std::memcpy(placed, s->m_motion->GetWorldMatrix(), sizeof placed);
    // Coordinate k of a point at an offset from a bone, in the world.
    auto WorldOf = [&](int32_t bone, const float* o, int32_t k) {
        const float* b = bones[bone];
        float p[3];
        for (int32_t c = 0; c < 3; ++c) p[c] = b[12 + c] + o[0] * b[c] + o[1] * b[4 + c] + o[2] * b[8 + c];
        return placed[12 + k] + p[0] * placed[k] + p[1] * placed[4 + k] + p[2] * placed[8 + k];
    };
    const float none[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(cup->m_position[k], WorldOf(2, none, k), 1e-4f) << k;
        EXPECT_NEAR(die->m_position[k], WorldOf(1, kDiceInHand[0], k), 1e-4f) << k;
    }
    // Once the dice leave his hand they stay where they are.
    const float kept[3] = {die->m_position[0], die->m_position[1], die->m_position[2]};
    s->diceInHand = false;
    s->SetPosition(EntityVec4{5.0f, 0.0f, 5.0f, 1.0f});
    Play(*s);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(die->m_position[k], kept[k]);
}

TEST_F(ChohanPeople, TheLookoutMarksWhatHeHoldsWhileHeLooksAndGetsHisSpeedBackWhenHeStops) {
    std::unique_ptr<ChohanMihariHuman> m(Seat(new ChohanMihariHuman("GambleGuest", 0x4000, 1, 7, 1136, 170), "ChohanMihariHuman"));
    m->speed = 0.7f;
    m->m_motion->SetPlaySpeed(0.7f);
    m->lookFlag = true;
    m->Step();
    m->Step();
    EXPECT_EQ(m->heldObjectMarks, 2);
    EXPECT_FLOAT_EQ(m->speed, 0.7f);
    m->lookFlag = false;
    m->Step();
    EXPECT_EQ(m->heldObjectMarks, 2);
    EXPECT_FLOAT_EQ(m->speed, 1.0f);
    EXPECT_FLOAT_EQ(m->m_motion->playSpeed, 1.0f);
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
        Choose(kHan);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateSettle; }));
        Frame();  // the settlement's entry
        ChohanHodan* p = Game()->protagonist;
        const std::vector<int32_t> want = Game()->won ? std::vector<int32_t>{3070, 3069, 3068, 3065, 3064}
                                                      : std::vector<int32_t>{3073, 3072, 3071, 3065, 3064};
        // The first at once, the rest queued behind it in turn (each starts when the one before ends).
        std::vector<int32_t> played = {p->motion};
        for (int32_t i = p->queueRead; i < p->queueCount; ++i) played.push_back(p->queue[i]);
        EXPECT_EQ(played, want) << seed;
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test

namespace chohan_test {

// A visit on the small motion world: every person is made on a human motion of the test skeleton's bank,
// with its look solvers.
class ChohanVisitInMotion : public ChohanVisitOn<motion_test::HumanWorld> {
protected:
    void SetUp() override {
        savedServices = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        ChohanVisitOn<motion_test::HumanWorld>::SetUp();
    }
    // The table's first frame asks for its motion pack, which this world does not have: the request is let
    // fail at once, so the table is built on the next frame.
    void FirstFrame() {
        Frame();
        motion_test::HumanWorld::manager->FlushArchiveQueue();
    }
    void TearDown() override {
        ChohanVisitOn<motion_test::HumanWorld>::TearDown();
        g_HumanMotionServices = savedServices;
    }
    HumanMotionServices savedServices;
};

TEST_F(ChohanVisitInMotion, AfterAHintTheCompanionAndTheProtagonistShowHowItWent) {
    struct Case { bool win, followed; int32_t companionMotion, companionFace, protagonistMotion; };
    constexpr Case kCases[] = {
        {true, true, 4191, 4, 3070}, {true, false, 4193, 2, 3070}, {false, true, 4193, 2, 3066}, {false, false, 4193, 0, 3066},
    };
    for (const Case& c : kCases) {
        SetMoney(1000);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        FirstFrame();
        ASSERT_TRUE(RunToState(kStateBet));
        Game()->companion = new ChohanMihariHuman("c_ck_tamsel13", 0xC000, 6, 7, 4192, 170);
        Game()->hintEvent = 1;
        ASSERT_TRUE(RunToState(kStateHint));
        ASSERT_TRUE(RunUntil([&] { return Game()->state == kStateBet && Game()->choiceWindow->active; }, 400));
        const int32_t side = c.win ? Game()->parity : 1 - Game()->parity;
        Game()->hintParity = c.followed ? side : 1 - side;
        Choose(side);
        ASSERT_TRUE(RunToStakeWindow());
        ConfirmStake(100);
        ASSERT_TRUE(RunToState(kStateSettle)) << Game()->state;
        ChohanMihariHuman* companion = Game()->companion;
        ChohanHodan* p = Game()->protagonist;
        EXPECT_EQ(companion->motion, c.companionMotion) << c.win << c.followed;
        EXPECT_EQ(companion->NextQueuedMotion(), 4192);
        EXPECT_EQ(p->motion, c.protagonistMotion) << c.win << c.followed;
        // After a loss his look solvers are off: each motion frame drops the head look's target, so the look at
        // the companion's seat holds only while the table gives it again on every frame of the reaction.
        ASSERT_NE(p->m_motion, nullptr);
        Motion::ILookSolver* head = p->m_motion->lookSolvers[1];
        ASSERT_NE(dynamic_cast<Motion::LookSolver*>(head), nullptr);  // a head bone: a solver that aims
        const ChohanPoint seat = PlacementPoint(kPlaceCompanion, 0.0f, 0.0f, 0.0f);
        int32_t held = 0, lookFrames = 0, seen = -1;
        // After each frame of the table, what its look left on the head, then the motion's own frame.
        auto Look = [&] {
            if (Game()->previousTimer == seen) return;  // this frame is read already
            seen = Game()->previousTimer;
            if (!c.win && Game()->state == kStateSettle && Game()->previousTimer > 40 && Game()->previousTimer < 160) {
                ++lookFrames;
                float target[4];
                head->GetTarget(target);
                const auto* solver = static_cast<Motion::LookSolver*>(head);
                if ((solver->flags & Motion::kLookTargetSet) != 0 && target[0] == seat.x &&
                    target[1] == seat.y && target[2] == seat.z)
                    ++held;
            }
            motion_test::HumanWorld::Frame(p->m_motion);
        };
        ASSERT_TRUE(RunUntil([&] { Look(); return Game()->timer >= 57; }, 100));
        EXPECT_EQ(companion->expression, c.companionFace) << c.win << c.followed;
        EXPECT_TRUE(companion->talking);
        EXPECT_EQ(p->expression, c.win ? 4 : kExpressionRest);
        ASSERT_TRUE(RunUntil([&] { Look(); return Game()->timer >= 111; }, 100));
        EXPECT_FALSE(companion->talking);
        if (!c.win) { EXPECT_FALSE(p->lookSolver); }
        if (c.win) { EXPECT_EQ(p->lookEntry, kPlaceNearRow); }  // at 40, until 120
        ASSERT_TRUE(RunUntil([&] { Look(); return Game()->timer >= 121 || Game()->state != kStateSettle; }, 100));
        if (c.win) {
            EXPECT_EQ(p->lookEntry, -1);
        }
        else EXPECT_EQ(p->lookEntry, kPlaceCompanion);
        if (!c.win) {
            ASSERT_TRUE(RunUntil([&] { Look(); return Game()->previousTimer >= 160 || Game()->state != kStateSettle; }, 100));
            EXPECT_EQ(lookFrames, 119) << c.followed;  // 41 to 159
            EXPECT_EQ(held, lookFrames) << "the look at the companion holds on every frame " << c.followed;
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test
