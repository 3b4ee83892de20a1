// The golfer's body in a round: a registered golf human whose motion plays the club motions the round asks
// for, on the small motion world.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "port/button_assignment.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/otl/trackable.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_motion.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/motion/foot_solver.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfPlay;
using mng_golf::CGolfPlayer;
using mng_golf::GolfMotion;

class GolferBody : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        save.ResetGameData();
        savedData = g_pSaveData;
        g_pSaveData = &save;
        listener.m_slot = &slot;
        listener.m_claim.axes = 0xFF;
    }
    void TearDown() override {
        listener.m_slot = nullptr;
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        g_pSaveData = savedData;
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    static GolfMotion* MotionOf(const CGolfPlayer* g) {
        GolfMotion* m = g->GetMotion();
        EXPECT_NE(m, nullptr);
        if (m != nullptr) m->collision.SetNoGravity(true);
        return m;
    }
    void Press(uint32_t mask) {
        slot.m_state.pressed = mask;
        slot.m_state.held = mask;
    }
    bool IsActive(const Entity* e) const {
        for (uint32_t i = 0; i < registry.ActiveCount(); ++i)
            if (registry.ActiveAt(i) == e) return true;
        return false;
    }
    static uint32_t Confirm() { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }

    HumanMotionServices saved_;
    CActEntityManager registry;
    CSaveData save;
    CSaveData* savedData = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

TEST_F(GolferBody, TheRoundsGolferIsARegisteredGolfHumanStandingInTheWoodAddress) {
    {
        CGolfPlay play(nullptr);
        CGolfPlayer* g = play.m_golfer1;
        ASSERT_NE(g->m_human, nullptr);
        EXPECT_TRUE(IsActive(g->m_human)) << "registered beside the round's camera";
        EXPECT_STREQ(g->m_human->GetName(), "GolfHuman");
        EXPECT_FLOAT_EQ(g->m_human->m_overlapAlpha, 0.3f) << "seen through what stands in front";
        GolfMotion* m = MotionOf(g);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->groundCollision);
        EXPECT_EQ(m->GetPositionMode(), 1) << "the golf position mode, whatever the motion's attributes say";
        ASSERT_NE(m->footSolver, nullptr);
        for (uint32_t foot = 0; foot < 2; ++foot) {
            EXPECT_FLOAT_EQ(m->footSolver->GetFoot(foot).reachHeight, 1.0f) << foot;
            EXPECT_FLOAT_EQ(m->footSolver->GetFoot(foot).tolerance, 0.01f) << foot;
        }
        EXPECT_EQ(m->m_slopeStance, 0);
        // The test skeleton has no club or wrist bones: none is looked up, and the slope stance stays level.
        EXPECT_EQ(m->m_clubBone, GolfMotion::kNoBone);
        EXPECT_EQ(m->m_leftArmBone, GolfMotion::kNoBone);
        m->m_slopeStance = 1;
        m->ComputeSlopeStance();
        for (float o : m->m_slopeOffset) EXPECT_EQ(o, 0.0f);
    }
    EXPECT_EQ(registry.ActiveCount(), 0u) << "the round's end takes the body and the camera out of the registry";
}

TEST_F(GolferBody, TheStoredFeetAreCarriedByTheGolfersWholeMoveOfTheFrame) {
    CGolfPlay play(nullptr);
    GolfMotion* m = MotionOf(play.m_golfer1);
    ASSERT_NE(m, nullptr);
    m->collision.SetEnabled(true);
    const float at[4] = {2.0f, 0.0f, -3.0f, 0.0f};
    m->SetPosition(at);
    const float walk[4] = {0.5f, 0.0f, 0.25f, 0.0f};
    m->SetVelocity(walk);
    m->stateFlags2 &= ~Motion::kHumanMoved;
    // The frame steps in the order the motion system runs them: the golfer's step, then the physics result.
    m->UpdateMotion();
    m->UpdateAfterPhysics();
    float now[4], measured[4];
    m->GetPosition(now);
    m->GetDisplacement(measured);
    EXPECT_GT(std::fabs(now[0] - at[0]) + std::fabs(now[2] - at[2]), 0.01f);
    // The feet are shifted by the displacement measured against the reference position.
    EXPECT_NE(m->stateFlags2 & Motion::kHumanMoved, 0u);
    for (int k : {0, 2}) EXPECT_NEAR(measured[k], now[k] - at[k], 1e-5f) << k;
}

TEST_F(GolferBody, InTheMotionSystemsFrameTheStoredFeetFollowEachFramesWholeMove) {
    CGolfPlay play(nullptr);
    GolfMotion* m = MotionOf(play.m_golfer1);
    ASSERT_NE(m, nullptr);
    m->collision.SetEnabled(true);
    const float at[4] = {-1.0f, 0.0f, 4.0f, 0.0f};
    m->SetPosition(at);
    const float walk[4] = {0.25f, 0.0f, -0.5f, 0.0f};
    for (int32_t frame = 0; frame < 3; ++frame) {
        float before[4], now[4], measured[4];
        m->SetVelocity(walk);
        m->GetPosition(before);
        m->stateFlags2 &= ~Motion::kHumanMoved;
        // The frame as the motion system runs it for the golfer's group: the update pass, then the physics result.
        manager->UpdateGroup(m->updateGroup);
        manager->UpdateAfterPhysicsGroup(m->updateGroup);
        m->GetPosition(now);
        m->GetDisplacement(measured);
        ASSERT_GT(std::fabs(now[0] - before[0]) + std::fabs(now[2] - before[2]), 0.01f) << "frame " << frame;
        EXPECT_NE(m->stateFlags2 & Motion::kHumanMoved, 0u) << "frame " << frame;
        for (int k : {0, 2}) EXPECT_NEAR(measured[k], now[k] - before[k], 1e-5f) << "frame " << frame << " axis " << k;
    }
}

TEST_F(GolferBody, AnAbandonedSwingRunsTheGaugeDownOverTwiceTheBackswingAndTurnsBackAtItsEnd) {
    const struct {
        int32_t club;
        bool ended;  // the backswing reports its end
        int32_t motion;
    } cases[] = {
        {0, false, 3219},
        {0, true, 3220},
        {5, true, 3075},
        {13, true, 3283},  // the putter has no way back: it waits for the address
    };
    for (const auto& c : cases) {
        CGolfPlay play(nullptr);
        CGolfPlayer* g = play.m_golfer1;
        GolfMotion* m = MotionOf(g);
        ASSERT_NE(m, nullptr);
        g->m_club = c.club;
        g->StartBackswing();
        const float length = m->GetLength();
        ASSERT_GT(length, 1.0f) << "the backswing plays on the test bank";
        if (c.ended)
            m->mainStatus |= 0xC000u;
        else
            m->mainStatus &= ~0xC000u;
        play.m_gauge = 1.0f;
        play.SetUpdateHandler(&CGolfPlay::UpdateSwingCancel);
        play.Update();
        EXPECT_NEAR(play.m_gauge, 1.0f - 0.5f / length, 1e-5f) << c.club;
        EXPECT_EQ(m->GetMotionId(), c.motion) << c.club << " ended " << c.ended;
    }
}

TEST_F(GolferBody, TheManagersPoseStepGivesTheComputerGolfersTheirStanceWordsOnTheirTurnAndInTheResultPose) {
    using W = std::array<int32_t, 3>;  // putter stance, feet refreshed, slope stance
    constexpr W kUntouched{7, 7, 7};
    const struct {
        int32_t mode;
        int32_t held;
        CGolfPlay::Handler state;
        int32_t club;
        float aimRate;
        int32_t partnerAtAddress;
        W golfer, opponent, teammate;
    } cases[] = {
        {4, 1, &CGolfPlay::UpdateAddress, 13, 1.0f, 1, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}},
        {8, 1, &CGolfPlay::UpdateShotResult, 5, 0.0f, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {6, 1, &CGolfPlay::UpdateAddress, 13, 0.0f, 1, {1, 0, 0}, kUntouched, kUntouched},
        {4, 0, &CGolfPlay::UpdatePartnerTurn, 5, 1.0f, 1, {0, 1, 0}, {0, 1, 1}, kUntouched},
        {4, 0, &CGolfPlay::UpdatePartnerTurn, 5, 1.0f, 0, {0, 1, 0}, {0, 1, 0}, kUntouched},
        {8, 0, &CGolfPlay::UpdateRivalTurn, 13, 0.0f, 1, {1, 0, 0}, kUntouched, {0, 0, 1}},
        {8, 0, &CGolfPlay::UpdateRivalTurn, 13, 1.0f, 0, {1, 1, 0}, kUntouched, {0, 1, 0}},
        {8, 0, &CGolfPlay::UpdateAddress, 13, 0.0f, 1, {1, 0, 1}, kUntouched, kUntouched},
    };
    auto words = [](const GolfMotion* m) { return W{m->m_putterStance, m->m_refreshFeet, m->m_slopeStance}; };
    for (const auto& c : cases) {
        CGolfManager manager;
        auto* play = new CGolfPlay(nullptr);
        manager.m_play = play;
        play->m_manager = &manager;
        manager.m_golfersHeld = c.held;
        play->m_mode = c.mode;
        play->m_golfer1->m_club = c.club;
        play->m_aimRate = c.aimRate;
        play->SetUpdateHandler(c.state);
        // Both computer golfers start their strokes at the ball; past the aim they swing.
        play->m_opponent = new mng_golf::CGolfPartner();
        play->m_teammate = new mng_golf::CGolfCooperator();
        if (c.partnerAtAddress == 0)
            play->m_opponent->m_updateHandler = play->m_teammate->m_updateHandler = &mng_golf::CGolfPartner::UpdateTakeClub;
        GolfMotion* mine = MotionOf(play->m_golfer1);
        GolfMotion* hers = play->m_opponent->GetMotion();
        GolfMotion* mate = play->m_teammate->GetMotion();
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(hers, nullptr);
        ASSERT_NE(mate, nullptr);
        for (GolfMotion* m : {mine, hers, mate}) m->m_putterStance = m->m_refreshFeet = m->m_slopeStance = 7;
        manager.PreUpdate();
        const size_t row = size_t(&c - cases);
        EXPECT_EQ(words(mine), c.golfer) << row;
        EXPECT_EQ(words(hers), c.opponent) << row;
        EXPECT_EQ(words(mate), c.teammate) << row;
    }
}

TEST_F(GolferBody, TheHoleStartStandsTheBodyAtTheTeeFacingTheAim) {
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 3;
    CGolfPlayer* g = play->m_golfer1;
    GolfMotion* m = MotionOf(g);
    ASSERT_NE(m, nullptr);
    g->m_club = 13;
    g->m_ball->SetHeading(90.0f);
    m->ChangeMotion(3283);
    play->SetupHole();
    EXPECT_EQ(m->GetMotionId(), 3221) << "the driver's address";
    const mng_golf::GolfPoint tee = mng_golf::kHoleTee[3];
    EXPECT_FLOAT_EQ(m->position[0], tee.x);
    EXPECT_FLOAT_EQ(m->position[2], tee.z);
    const int32_t facing = int32_t((g->m_ball->m_heading + 180.0f) * 182.04445f);
    EXPECT_EQ(g->m_human->GetAngle() & 0xFFFF, facing & 0xFFFF);
}

TEST_F(GolferBody, TheAddressAndTheClubChoicePlayTheClubsMotionsOnTheBody) {
    const struct {
        int32_t club;
        uint32_t press;  // 0: the club is chosen for the lie instead
        int32_t ground;
        float distance;
        int32_t motion;
    } cases[] = {
        {0, 1, 37, 0, 3219},      // wood backswing
        {5, 1, 37, 0, 3074},      // iron backswing
        {13, 1, 36, 0, 3285},     // the putter's address replayed
        {13, 0, 38, 330.5f, 3221},  // a driver chosen for the distance
        {13, 0, 38, 120.5f, 3076},  // an iron chosen for the distance
        {4, 0, 36, 0, 3285},      // the putter on the green
    };
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[1];
    for (const auto& c : cases) {
        CGolfPlay play(&listener);
        CGolfPlayer* g = play.m_golfer1;
        GolfMotion* m = MotionOf(g);
        ASSERT_NE(m, nullptr);
        g->m_hole = 1;
        g->m_club = c.club;
        g->m_ball->m_groundKind = c.ground;
        if (c.press != 0) {
            Press(0);
            for (int i = 0; i < 20; ++i) play.Update();
            m->ChangeMotion(1);
            Press(Confirm());
            play.Update();
        } else {
            g->m_ball->m_pos = {cup.x, cup.y, cup.z + c.distance / 0.9144f, 0};
            m->ChangeMotion(1);
            play.ChooseClubForLie();
        }
        EXPECT_EQ(m->GetMotionId(), c.motion) << "club " << c.club << " ground " << c.ground;
    }
}

TEST_F(GolferBody, ThePartnerModelStandsBesideTheBallAtEachHoleStart) {
    Human* partner = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    partner->CreateRenderPasses();
    ASSERT_NE(partner->m_motion, nullptr);
    partner->m_motion->collision.SetNoGravity(true);
    CGolfManager manager;
    auto* play = new CGolfPlay(nullptr);
    manager.m_play = play;
    play->m_manager = &manager;
    manager.m_hole = 2;
    play->m_partnerHuman = partner;
    play->SetupHole();
    const mng_golf::CGolfBall* ball = play->m_golfer1->m_ball;
    const float heading = ball->m_heading + 200.0f;
    const float a = heading * 3.14159265f / 180.0f;
    EXPECT_NEAR(partner->m_motion->position[0], ball->m_pos.x - 3.0f * std::sin(a), 1e-3f);
    EXPECT_NEAR(partner->m_motion->position[2], ball->m_pos.z - 3.0f * std::cos(a), 1e-3f);
    EXPECT_EQ(partner->GetAngle() & 0xFFFF, int32_t(heading * 182.04445f) & 0xFFFF);
    const otl::weak_ref<Entity> kept(partner);
    manager.m_play = nullptr;
    delete play;
    EXPECT_EQ(kept.get(), nullptr) << "the round's end destroys the partner model";
}

TEST_F(GolferBody, AtTheBallTheWalkingPartnerTakesHerWaitingPose) {
    const struct {
        uint32_t kind;
        int32_t motion;
    } cases[] = {{5, 1517}, {7, 2525}, {0, 1}};
    for (const auto& c : cases) {
        Human* partner = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        partner->CreateRenderPasses();
        ASSERT_NE(partner->m_motion, nullptr);
        partner->m_motion->collision.SetNoGravity(true);
        partner->m_motion->ChangeMotion(1);
        CGolfPlay play(nullptr);
        play.m_partnerHuman = partner;  // the round owns her from now on
        play.m_partnerKind = c.kind;
        play.Update();
        EXPECT_EQ(partner->m_motion->GetMotionId(), c.motion) << c.kind;
    }
}

}  // namespace

namespace {

TEST_F(GolferBody, AtTheHoleOutTheGolferReactsToItsScoreFromAStraightBase) {
    const struct {
        int32_t stroke;  // hole 1, par 4
        int32_t motion;
    } cases[] = {{3, 3279}, {1, 3279}, {4, 3280}, {5, 3282}, {6, 3281}, {9, 3281}};
    for (const auto& c : cases) {
        mng_golf::CGolfManager manager;
        CGolfPlay play(nullptr);
        play.m_manager = &manager;
        manager.m_hole = 1;
        GolfMotion* m = MotionOf(play.m_golfer1);
        ASSERT_NE(m, nullptr);
        m->baseMatrix[12] = 5.0f;  // a base left turned and moved by the swing
        m->baseMatrix[0] = 0.0f;
        play.m_golfer1->m_stroke = c.stroke;
        play.PlayHoleReaction();
        EXPECT_EQ(m->GetMotionId(), c.motion) << c.stroke;
        EXPECT_EQ(m->baseMatrix[12], 0.0f);
        EXPECT_EQ(m->baseMatrix[0], 1.0f);
    }
}

}  // namespace

namespace {

TEST_F(GolferBody, AtTheHoleOutThePartnerAnswersTheScoreWithAGestureOrAMotionAndTheDoublesStandingFollows) {
    const struct {
        int32_t hole;  // par 4 on hole 1, 5 on hole 5
        int32_t stroke;
        int32_t emotion;  // the story partner's gesture
        int32_t motion;   // the hostess's motion
        int32_t raised, lowered;
    } cases[] = {
        {1, 1, 0, 6553, 1, 0},  // a hole in one comes before the strokes under par
        {5, 2, 1, 6553, 1, 0}, {1, 2, 1, 5648, 1, 0}, {1, 3, 3, 5648, 1, 0}, {1, 4, 3, 5648, 0, 0},
        {1, 5, 4, 6555, 0, 1}, {1, 7, 4, 6555, 0, 1}, {1, 8, 6, 6554, 0, 1},
    };
    for (const auto& c : cases) {
        for (const uint32_t kind : {5u, 7u}) {
            Human* partner = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
            partner->CreateRenderPasses();
            ASSERT_NE(partner->m_motion, nullptr);
            partner->m_motion->collision.SetNoGravity(true);
            partner->m_motion->ChangeMotion(1);
            auto* talk = dynamic_cast<HumanTalkEmotion*>(partner->FindModuleByName(kHumanTalkEmotionName));
            ASSERT_NE(talk, nullptr) << "a human is built with its talk module";
            talk->emotion = 5;
            mng_golf::CGolfManager manager;
            {
                CGolfPlay play(nullptr);
                play.m_manager = &manager;
                manager.m_hole = uint32_t(c.hole);
                play.m_mode = 8;
                play.m_teammate = new mng_golf::CGolfCooperator();
                play.m_partnerKind = kind;
                play.m_partnerHuman = partner;  // the round owns her from now on
                play.m_golfer1->m_stroke = c.stroke;
                play.AnnounceHoleResult(0x7FFFFFFF);
                if (kind == 5) {
                    EXPECT_EQ(talk->emotion, c.emotion) << "hole " << c.hole << " stroke " << c.stroke;
                    EXPECT_EQ(partner->m_motion->GetMotionId(), 1) << "the story partner only gestures";
                } else {
                    EXPECT_EQ(partner->m_motion->GetMotionId(), c.motion) << "hole " << c.hole << " stroke " << c.stroke;
                    EXPECT_EQ(talk->emotion, 5) << "the hostess keeps her face";
                }
                EXPECT_EQ(play.m_teammate->GetRapport(), kind == 7 ? c.raised - c.lowered : 0) << kind << " " << c.stroke;
            }
        }
    }
}

}  // namespace

namespace {

// At the end of the hole-out replay the story partner answers with his gesture and the hostess with her motion.
TEST_F(GolferBody, AtTheEndOfTheHoleOutReplayThePartnerAnswersWithAGestureOrAMotion) {
    for (const uint32_t kind : {5u, 7u}) {
        Human* partner = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        partner->CreateRenderPasses();
        ASSERT_NE(partner->m_motion, nullptr);
        partner->m_motion->collision.SetNoGravity(true);
        partner->m_motion->ChangeMotion(1);
        auto* talk = dynamic_cast<HumanTalkEmotion*>(partner->FindModuleByName(kHumanTalkEmotionName));
        ASSERT_NE(talk, nullptr);
        talk->emotion = 5;
        mng_golf::CGolfManager manager;
        {
            CGolfPlay play(nullptr);
            play.m_manager = &manager;
            manager.m_hole = 1;
            play.m_partnerKind = kind;
            play.m_partnerHuman = partner;  // the round owns it from now on
            play.m_golfer1->m_ball->m_stateHandler = &mng_golf::CGolfBall::PrepareShot;  // the replayed ball stopped
            play.SetUpdateHandler(&CGolfPlay::UpdateReplayFlight);
            for (int32_t i = 0; i < 30 && play.m_updateHandler == CGolfPlay::Handler(&CGolfPlay::UpdateReplayFlight); ++i)
                play.Update();
            EXPECT_EQ(play.m_updateHandler, CGolfPlay::Handler(&CGolfPlay::UpdateShotResult)) << kind;
            if (kind == 5) {
                EXPECT_EQ(talk->emotion, 2) << "the story partner's gesture";
                EXPECT_EQ(partner->m_motion->GetMotionId(), 1);
            } else {
                EXPECT_EQ(partner->m_motion->GetMotionId(), 5648) << "the hostess's motion";
                EXPECT_EQ(talk->emotion, 5);
            }
        }
    }
}

}  // namespace

namespace {

// Flat tiles of ground kinds gathered into one collision set for one test, the world emptied after it. A
// downward ray reaches only as far as twice the set's size, so the set also holds a far corner that makes
// it large enough for rays cast from height 50.
class GolferOnTiles : public GolferBody {
protected:
    void SetUp() override {
        GolferBody::SetUp();
        ctt::empty_collision_world();
        vertices.clear();
        triangles.clear();
        kinds.clear();
    }
    void TearDown() override {
        ctt::empty_collision_world();
        block.clear();
        GolferBody::TearDown();
    }
    // A tile of the kind over [x0, x1] x [z0, z1] at height y.
    void Tile(int32_t kind, float y, float x0, float x1, float z0, float z1) {
        const uint32_t b = uint32_t(vertices.size());
        for (const std::array<float, 3>& v : std::vector<std::array<float, 3>>{{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, {x1, y, z1}})
            vertices.push_back(v);
        triangles.push_back({b, b + 1, b + 2});
        triangles.push_back({b + 2, b + 1, b + 3});
        kinds.insert(kinds.end(), 2, kind);
    }
    void Register() {
        Tile(37, 0.0f, 60.0f, 61.0f, 60.0f, 61.0f);
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(vertices, triangles, {});
        for (size_t i = 0; i < set.triangles.size(); ++i) set.triangles[i].attribute = uint32_t(kinds[i]) << 8;
        block = zelk_test::write_kctd(set);
        ASSERT_NE(ct::register_set(block.data(), uint32_t(block.size())), ct::kInvalidHandle);
    }
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<int32_t> kinds;
    std::vector<uint8_t> block;
};

// The next shot puts the partner 3 beside the ball, behind it to the one side (200 degrees from the line to
// the cup), else to the other (160), on ground no more than 0.33 below the ball that is not water or a
// see-through kind; when neither will do, ahead at 60 degrees whatever lies there.
TEST_F(GolferOnTiles, TheNextShotPutsThePartnerBesideTheBallWhereTheGroundWillDo) {
    constexpr int32_t kNone = -1;
    const struct {
        const char* what;
        int32_t kind200;  // the ground kind at the first place (kNone: no ground)
        float y200;
        int32_t kind160;
        float turn;  // where she stands
    } cases[] = {
        {"fairway behind", 37, 0.0f, 37, 200},
        {"higher ground behind", 37, 2.0f, 37, 200},
        {"0.32 below", 37, -0.32f, 37, 200},
        {"0.34 below", 37, -0.34f, 37, 160},
        {"water behind", 40, 0.0f, 37, 160},
        {"nothing behind", kNone, 0.0f, 38, 160},
        {"see-through 77 and 79", 77, 0.0f, 79, 60},
        {"78 and nothing", 78, 0.0f, kNone, 60},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The stance pad under the ball, and one tile at each of the three places (the ball looks along -z).
        Tile(37, 0.0f, -1.8f, 1.8f, -1.8f, 1.8f);
        if (c.kind200 != kNone) Tile(c.kind200, c.y200, 0.2f, 2.0f, 2.0f, 3.6f);
        if (c.kind160 != kNone) Tile(c.kind160, 0.0f, -2.0f, -0.2f, 2.0f, 3.6f);
        Tile(38, -5.0f, -3.5f, -2.0f, -2.5f, -0.5f);
        Register();
        Human* partner = new Human(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        partner->CreateRenderPasses();
        ASSERT_NE(partner->m_motion, nullptr);
        partner->m_motion->collision.SetNoGravity(true);
        CGolfManager manager;
        {
            CGolfPlay play(nullptr);
            play.m_manager = &manager;
            manager.m_hole = 1;
            play.m_partnerHuman = partner;  // the round owns her from now on
            mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
            ball->m_pos = {0, 0, 0, 0};
            ball->m_holePos = {0, 0, -100, 0};
            ball->m_groundKind = 37;
            play.NextShot(0);
            ASSERT_NEAR(ball->m_heading, 0.0f, 0.05f) << "the ball looks at the cup: " << c.what;
            const float h = (ball->m_heading + c.turn) * 3.14159265f / 180.0f;
            const float ground = c.turn == 60 ? -5.0f : c.turn == 200 ? c.y200 : 0.0f;
            EXPECT_NEAR(partner->m_motion->position[0], -3.0f * std::sin(h), 1e-3f) << c.what;
            EXPECT_NEAR(partner->m_motion->position[2], -3.0f * std::cos(h), 1e-3f) << c.what;
            EXPECT_NEAR(partner->m_motion->position[1], ground, 1e-3f) << c.what;
            EXPECT_EQ(partner->GetAngle() & 0xFFFF, int32_t((ball->m_heading + c.turn) * 182.04445f) & 0xFFFF) << c.what;
        }
    }
}

// With the golfer's swing blocked towards the cup, the next shot and a retaken shot from the same place turn
// the ball alike by the free aim.
TEST_F(GolferOnTiles, TheNextShotAndTheRetakenShotTurnTheBallAlikeByTheFreeAim) {
    // Ground only from x = -1.2: the club's side of the stance finds none while the ball looks at the cup.
    Tile(37, 0.0f, -1.2f, 20.0f, -20.0f, 20.0f);
    Register();
    CGolfManager manager;
    CGolfPlay play(nullptr);
    play.m_manager = &manager;
    manager.m_hole = 1;
    mng_golf::CGolfBall* ball = play.m_golfer1->m_ball;
    ball->m_pos = {0, 0, 0, 0};
    ball->m_holePos = {0, 0, -100, 0};
    ball->m_groundKind = 37;
    play.NextShot(0);
    const float next = ball->m_heading;
    const float turned = std::fabs(std::remainder(next, 360.0f));
    EXPECT_GT(turned, 1.0f) << "the ball is turned away from the cup";
    EXPECT_EQ(play.IsSwingBlocked(0), 0) << "to a free stance";
    play.m_addressPos = ball->m_pos;
    play.m_lie = 37;
    ball->m_pos = {0, 0, -50, 0};  // the shot went off
    ball->Turn(70.0f);
    play.RetryShot();
    EXPECT_FLOAT_EQ(ball->m_pos.z, 0.0f);
    EXPECT_NEAR(std::remainder(ball->m_heading - next, 360.0f), 0.0f, 0.05f) << "the same turn as the next shot";
}

}  // namespace
