// The heart gauge's particle at the hostess's face, in a club and outside one, on a live human of the small
// motion world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/name_key.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/01Cabaret/club_gaze.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/cloth_human.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

constexpr int32_t kHostess = 6;  // model "c_et_cb07_001"
// The live human is registered under this id. The tests write the same value into castA, clubRoles
// and speakerId, which is how the club's code comes to find this human.
constexpr uint32_t kHostessEntity = 0x630040;

// Sets up what the face particle depends on: an action manager, an entity registry, a particle
// manager holding the four face effects, and save data in which kHostess is the current hostess.
// The replaced globals are kept in savedData and savedFade and put back in TearDown.
class CabaretFaceEffect : public human_motion_fixture::LiveHuman {
protected:
    void BeforeHuman() override {
        actions = new CActionManager();
        // The global is set before the two managers below are constructed, since neither is handed
        // the action manager as an argument.
        g_pActionManager = actions;
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {kCabaretFaceRise, kCabaretFaceFall, kCabaretFaceRiseInClub,
                                         kCabaretFaceFallInClub});
        // Both globals outlive the test, so their values are kept here, before the fade reset and
        // the new save data replace them.
        savedData = g_pSaveData;
        savedFade = g_ScreenFade;
        // A fade another test finished would take the face particle the moment it starts.
        ScreenFadeReset();
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        SetHostessStory(kHostess, kStoryCurrent, 1);
        // A level of 10 leaves room both ways. The first test's steps of 3 and -2 take it to 13
        // and then 11, clear of zero and of the maximum.
        HostessSaveRecord(GetHostessRecordBytes(kHostess)).SetAffection(10);
    }
    void SetUp() override {
        LiveHuman::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below could use a human_ that was never made.
        if (HasFatalFailure()) return;
        human_->SetIdFromValue(kHostessEntity);
        g_pEntityManager->RegisterId(human_);
        human_->SetNameAndRegister("Human");
        // The gauge finds the hostess's human by this model key. With another key ChangeAffection
        // prepares no particle, as the test with "c_et_cb08_001" shows.
        MakeNameKey(human_->GetDraw()->m_modelKey, "c_et_cb07_001");
        human_->m_faceBone = 2;  // "face" of the test skeleton
    }
    // Actions are destroyed while the global manager and the test's save data are still in place.
    // The flags are cleared before g_pSaveData goes back to the old pointer, and the unique_ptr
    // frees the test's data later, when nothing global points to it.
    void TearDown() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = savedData;
        g_ScreenFade = savedFade;
        LiveHuman::TearDown();
    }
    // The cast yields null if the factory returns nothing or another type of action, so a test can
    // check creation and type with one ASSERT_NE.
    CActCabaretHeart* Gauge() { return dynamic_cast<CActCabaretHeart*>(CreateAction(kCabaretHeartActionId, nullptr)); }
    // Reads the bone that SetUp made the face bone, giving the expected position independently of
    // the gauge. It returns void because ASSERT_TRUE can only be used in a void function.
    void Face(float out[4]) { ASSERT_TRUE(human_->GetBonePosition(2, out)); }

    CActionManager* actions = nullptr;
    CActionPtcMan* ptc = nullptr;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    ScreenFadeState savedFade{};
};

}  // namespace

// Outside a club the work has two stages: ChangeAffection only prepares an effect id and a matrix,
// and StepOutsideParticle starts the particle. The test follows one particle through preparing,
// starting, tracking and removal by a fade.
TEST_F(CabaretFaceEffect, OutsideAClubTheSignPicksTheParticleStartedOnceAtTheUnturnedFace) {
    CActCabaretHeart* heart = Gauge();
    ASSERT_NE(heart, nullptr);
    struct Case {
        int32_t step;
        bool frozen;
        int32_t particle;
    };
    // Slot 107 freezes the level but the change still shows its sign.
    for (const Case& c : {Case{3, false, kCabaretFaceRise}, Case{-2, false, kCabaretFaceFall}, Case{0, false, -1},
                          Case{2, true, kCabaretFaceRise}}) {
        CScenarioState::SetNamedFlag(kClubFlagFreeVisit, c.frozen ? 1 : 0);
        // The same gauge serves all four cases, so the zero step also proves that -1 replaces the
        // fall effect left by the case before. The last case leaves a rise prepared, which the
        // checks below go on to start.
        heart->ChangeAffection(c.step);
        EXPECT_EQ(heart->preparedParticle, c.particle) << c.step;
    }
    CScenarioState::SetNamedFlag(kClubFlagFreeVisit, 0);
    float face[4];
    Face(face);
    // Elements 12 to 14 of the matrix hold the translation, which must equal the face bone's
    // position.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(heart->preparedMatrix[12 + i], face[i], 1e-4f) << i;
    // The upper 3x3 part must be the identity apart from signs: an axis may be mirrored, but the
    // particle takes no turn from the face bone.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::fabs(heart->preparedMatrix[4 * r + k]), r == k ? 1.0f : 0.0f, 1e-4f) << r << k;
    EXPECT_EQ(ptc->CountLive(kCabaretFaceRise), 0);  // not before the gauge's update

    ASSERT_TRUE(heart->StepOutsideParticle());
    ASSERT_NE(heart->faceParticle.get(), nullptr);
    EXPECT_EQ(heart->faceParticle->m_effectId, uint32_t(kCabaretFaceRise));
    EXPECT_NE(heart->flags & kCabaretHeartParticleStarted, 0u);
    // A second step must not start another particle, so the live count stays at 1.
    heart->StepOutsideParticle();
    EXPECT_EQ(ptc->CountLive(kCabaretFaceRise), 1);

    // The particle follows the face as the hostess moves.
    human_->SetPosition(EntityVec4{4, 0, -3, 1});
    heart->TrackHostessFace();
    // The bone is read again because the human has moved; the old values would only match a
    // particle that stayed behind.
    Face(face);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(heart->faceParticle->m_matrix[12 + i], face[i], 1e-4f) << i;

    // A completed screen fade takes the particle and the stage archive away.
    g_ScreenFade.mode = 2;
    g_ScreenFade.alpha = g_ScreenFade.target = 0.0f;
    heart->StepOutsideParticle();
    EXPECT_EQ(heart->faceParticle.get(), nullptr);
    EXPECT_EQ(ptc->CountLive(kCabaretFaceRise), 0);
    EXPECT_EQ(ptc->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
}

// Creating the gauge with no club present fills the stage archive slot. Destroying it must empty
// that slot and stop a particle that is still playing, without any fade.
TEST_F(CabaretFaceEffect, OutsideAClubTheGaugeLoadsTheStageArchiveAndItsEndTakesTheParticle) {
    CActCabaretHeart* heart = Gauge();
    ASSERT_NE(ptc->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
    heart->ChangeAffection(-1);
    heart->StepOutsideParticle();
    ASSERT_EQ(ptc->CountLive(kCabaretFaceFall), 1);
    heart->DestroyNow();
    EXPECT_EQ(ptc->CountLive(kCabaretFaceFall), 0);
    EXPECT_EQ(ptc->m_archives[CActionPtcMan::kStageArchiveSlot], nullptr);
}

// Two separate reasons leave preparedParticle at -1: no human carries the hostess's model key, or
// the human matches but its face bone is 0, which counts as having none.
TEST_F(CabaretFaceEffect, WithoutAHumanOfTheHostessModelNothingIsPrepared) {
    MakeNameKey(human_->GetDraw()->m_modelKey, "c_et_cb08_001");
    CActCabaretHeart* heart = Gauge();
    heart->ChangeAffection(3);
    EXPECT_EQ(heart->preparedParticle, -1);
    MakeNameKey(human_->GetDraw()->m_modelKey, "c_et_cb07_001");
    human_->m_faceBone = 0;  // a model without a face bone
    heart->ChangeAffection(3);
    EXPECT_EQ(heart->preparedParticle, -1);
}

TEST_F(CabaretFaceEffect, InAClubTheTalkingHostessShowsTheParticleAtOnceAndOneReplacesTheOther) {
    // The club manager exists before the gauge is created, which puts the gauge on its in-club
    // path.
    auto* club = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(club, nullptr);
    club->param.currentHostess = kHostess;
    club->param.castA[kHostess] = int32_t(kHostessEntity);
    // The speaker is the same entity as the current hostess's cast entry, so the hostess is the
    // one talking when the level changes.
    club->speakerId = int32_t(kHostessEntity);
    CActCabaretHeart* heart = Gauge();
    ASSERT_NE(heart, nullptr);
    heart->ChangeAffection(2);
    // No StepOutsideParticle call is needed here: ChangeAffection itself starts the in-club
    // effect, and preparedParticle stays at -1.
    ASSERT_NE(heart->faceParticle.get(), nullptr);
    EXPECT_EQ(heart->faceParticle->m_effectId, uint32_t(kCabaretFaceRiseInClub));
    EXPECT_EQ(heart->preparedParticle, -1);
    heart->ChangeAffection(-2);
    // The rise must be gone as soon as the fall starts, because the gauge holds one face particle
    // at a time.
    EXPECT_EQ(ptc->CountLive(kCabaretFaceRiseInClub), 0);
    ASSERT_NE(heart->faceParticle.get(), nullptr);
    EXPECT_EQ(heart->faceParticle->m_effectId, uint32_t(kCabaretFaceFallInClub));
    human_->SetPosition(EntityVec4{-2, 0, 5, 1});
    heart->TrackHostessFace();
    float face[4];
    Face(face);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(heart->faceParticle->m_matrix[12 + i], face[i], 1e-4f) << i;
}

TEST_F(CabaretFaceEffect, TheClothOfTheHostessAndTheHelpHostessStartsFromRest) {
    auto* club = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(club, nullptr);
    club->param.club = 0;
    CClothHuman* cloth = human_->m_humanDraw->GetCloth();
    ASSERT_NE(cloth, nullptr);
    struct Case {
        int32_t role;
        uint32_t reset;
    };
    // Roles 1 and 3 are the ones whose cloth is reset; roles 0 and 2 must leave m_reset at 0.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{1, 1}, Case{3, 1}}) {
        club->param.currentHostess = kHostess;
        // Role 1 is looked up through castA of the current hostess, the others through clubRoles.
        // Writing 0 to the places not under test keeps the human in exactly one role per case.
        club->param.castA[kHostess] = c.role == 1 ? int32_t(kHostessEntity) : 0;
        for (int32_t role : {0, 2, 3}) club->param.clubRoles[0][role] = role == c.role ? int32_t(kHostessEntity) : 0;
        // Cleared for each case, or a 1 left by an earlier reset would hide a missing one.
        cloth->m_reset = 0;
        CabaretResetHostessCloth(*club);
        EXPECT_EQ(cloth->m_reset, c.reset) << c.role;
    }
}

TEST_F(CabaretFaceEffect, TheEndOfAVisitTakesEveryLiveParticleAndTheGaugeWithIt) {
    CActionBase* club = CreateAction(kCabaretManagerActionId, nullptr);
    ASSERT_NE(club, nullptr);
    // This particle is played directly and does not belong to the gauge, so the final count of 0
    // shows that the club clears the particle manager as a whole.
    ASSERT_NE(ptc->Play(kCabaretFaceRise), nullptr);
    ASSERT_NE(Gauge(), nullptr);
    club->DestroyNow();
    EXPECT_EQ(ptc->LiveCount(), 0u);
    EXPECT_EQ(GetActionById(kCabaretHeartActionId), nullptr);
}

TEST_F(CabaretFaceEffect, TheSeatedHostessTurnsHerHeadByHerHeadLookUnlessTheGazeTestTurnsIt) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(human_->m_humanDraw, nullptr);
    human_->m_humanDraw->m_faceBone = 2;
    m->param.currentHostess = 0;
    m->param.castA[0] = int32_t(kHostessEntity);
    CabaretSceneSetting& scene = m->param.scenes[m->currentScene];
    scene.actorCount = 1;
    // The scene's first actor has role 1, the current hostess, and her look is taken from
    // m->actors[1]: looks are indexed by role, not by place in the scene.
    scene.actors[0].role = 1;
    m->actors[1].headYaw = 10;
    m->actors[1].headPitch = -5;
    m->UpdateActorLooks();
    EXPECT_EQ(human_->m_humanDraw->m_headYaw, 0) << "not before she is seated";
    m->flags |= kCabaretSeated;
    m->UpdateActorLooks();
    // A full turn is 65536 units, so 10 degrees is 10 * 65536 / 360 = 1820.4, stored as 1820, and
    // -5 degrees becomes -910.
    EXPECT_EQ(human_->m_humanDraw->m_headYaw, 1820);  // degrees to 16-bit angles
    EXPECT_EQ(human_->m_humanDraw->m_headPitch, -910);
    // While the gaze test runs it turns her head itself.
    CActionBase* gaze = CreateAction(kCabaretHeatEyesActionId, m);
    ASSERT_NE(gaze, nullptr);
    m->actors[1].headYaw = 20;
    m->UpdateActorLooks();
    // A yaw of 20 degrees would give about 3640. The old 1820 shows that UpdateActorLooks left her
    // head alone.
    EXPECT_EQ(human_->m_humanDraw->m_headYaw, 1820);
    gaze->DestroyNow();
    m->DestroyNow();
}

TEST_F(CabaretFaceEffect, TheGazeTestLightsTheHostessFromBesideThePlayerEveryFrame) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    // The test owns this human and deletes it itself, after the gaze test and the club manager
    // that refer to it by id have been destroyed.
    auto* player = new Human(EntityVec4{1, 0, -2, 1}, 0, 1, "c_em_a", 0, -1);
    constexpr uint32_t kPlayerEntity = 0x630041;
    player->SetIdFromValue(kPlayerEntity);
    g_pEntityManager->RegisterId(player);
    m->param.currentHostess = 0;
    m->param.castA[0] = int32_t(kHostessEntity);
    m->param.club = 1;
    // Role 0 of the club in use is the player. The index must match param.club, here 1, which also
    // selects the light of intensity 2.
    m->param.clubRoles[1][0] = int32_t(kPlayerEntity);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    // Creating the gaze test does not switch the override on; its first PostUpdate does, and
    // destroying it switches the override off again.
    EXPECT_EQ(lights->overrideOn[0], 0);
    gaze->PostUpdate();  // the hit data is not read yet: the light is set all the same
    EXPECT_EQ(lights->overrideOn[0], 1);
    EXPECT_FLOAT_EQ(lights->overrideLight.light.intensity, 2.0f) << "the second club's light";
    gaze->DestroyNow();
    EXPECT_EQ(lights->overrideOn[0], 0);
    m->DestroyNow();
    delete player;
    lights->DestroyNow();
}
