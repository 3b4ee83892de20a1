/*
 * Checks how the golf manager puts a golfer on the course and what it does to the cloth that
 * golfer wears. A live human gets a cloth set of three objects, and both placement methods run
 * through one table of member pointers, after which motion, cloth reset and stiffness are read
 * back. The second test sends anim weights through the same cloth set and then through a human
 * without one. The last test needs no human and reads the rival's value through the manager and
 * its round.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_obj.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/msg/scenario_state.h"
#include "tests/src/human_motion_fixture.h"

namespace {

using mng_golf::CGolfManager;

// A golfer of the round: a live human whose cloth set holds a hair object, a scarf (a kind of its own built
// on the hair class) and a plain bone object.
class GolfGolferPlacement : public human_motion_fixture::LiveHuman {
protected:
    void SetUp() override {
        LiveHuman::SetUp();
        if (HasFatalFailure()) return;
        CHumanDraw* draw = human_->GetDraw();
        ASSERT_NE(draw, nullptr);
        // The draw may come without a cloth set, and the Add calls below need one.
        if (draw->m_cloth == nullptr) draw->m_cloth = new CClothHuman();
        cloth = draw->m_cloth;
        // The three records differ in kind alone (6 hair, 9 scarf, 0 bone) and share one strand of
        // three nodes, so a difference in stiffness afterwards comes from the object's kind or
        // class.
        ClothObjSetup hairRecord;
        hairRecord.param.kind = 6;
        hairRecord.param.strands = 1;
        hairRecord.param.nodes = 3;
        ClothObjSetup boneRecord = hairRecord;
        boneRecord.param.kind = 0;
        ClothObjSetup scarfRecord = hairRecord;
        scarfRecord.param.kind = 9;
        hair = new CClothObjBoneHair(hairRecord);
        scarf = new CClothObjBoneSkarf(scarfRecord);
        other = new CClothObjBone(boneRecord);
        ASSERT_TRUE(cloth->Add(hair));
        ASSERT_TRUE(cloth->Add(scarf));
        ASSERT_TRUE(cloth->Add(other));
    }
    void TearDown() override {
        // Scenario flags outlive the fixture, so a hole area left set here would still be set in
        // the next test.
        for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
        LiveHuman::TearDown();
    }
    void WearModel(const char* name) { MakeNameKey(human_->GetDraw()->m_modelKey, name); }

    CClothHuman* cloth = nullptr;
    CClothObjBoneHair* hair = nullptr;
    CClothObjBoneSkarf* scarf = nullptr;
    CClothObjBone* other = nullptr;
};

using Place = void (CGolfManager::*)(Human*, const float*, int32_t, int32_t);

TEST_F(GolfGolferPlacement, PlacingAGolferMovesItsMotionAndHoldsTheFourthProtagonistsHairStill) {
    const float defaultStiffness = hair->m_structStiffness;
    struct Case {
        const char* what;
        Place place;
        const char* model;
        int32_t fixHair;
        uint32_t reset;
        float hairStiffness;
        bool warped;  // the ground follow starts again from the new height, as after a warp
    } cases[] = {
        {"PlaceGolfer, costume one", &CGolfManager::PlaceGolfer, "c_cm_minegawa", 1, 1, 0.1f, false},
        {"PlaceGolferAt, costume two", &CGolfManager::PlaceGolferAt, "c_cm_minegawa_mohuku", 1, 1, 0.1f, true},
        {"another model", &CGolfManager::PlaceGolfer, "c_em_a", 1, 1, defaultStiffness, false},
        {"no hair flag", &CGolfManager::PlaceGolferAt, "c_cm_minegawa", 0, 0, defaultStiffness, true},
    };
    for (const Case& c : cases) {
        // One human serves all four cases, so the state is put back first; otherwise the 0.1
        // stiffness of the second case would still stand in the third.
        cloth->m_reset = 0;
        hair->m_structStiffness = scarf->m_structStiffness = other->m_structStiffness = defaultStiffness;
        // Neither start value can be taken for the target height 1.0: PlaceGolfer has to leave
        // -7.0 and 0.25 alone, while PlaceGolferAt has to give 1.0 and 0.0.
        motion_->warpHeight = -7.0f;
        motion_->heightOffset = 0.25f;
        WearModel(c.model);
        CGolfManager manager;
        const float at[4] = {5.0f, 1.0f, -3.0f, 1.0f};
        (manager.*c.place)(human_, at, 0x4000, c.fixHair);
        EXPECT_FLOAT_EQ(motion_->transform.position[0], 5.0f) << c.what;
        EXPECT_FLOAT_EQ(motion_->transform.position[2], -3.0f) << c.what;
        EXPECT_EQ(motion_->transform.heading, 0x4000) << c.what;
        EXPECT_EQ(cloth->m_reset, c.reset) << c.what;
        EXPECT_FLOAT_EQ(hair->m_structStiffness, c.hairStiffness) << c.what;
        EXPECT_FLOAT_EQ(other->m_structStiffness, defaultStiffness) << c.what << ": only hair is held";
        EXPECT_FLOAT_EQ(scarf->m_structStiffness, defaultStiffness) << c.what << ": the scarf keeps its swing";
        EXPECT_FLOAT_EQ(motion_->warpHeight, c.warped ? 1.0f : -7.0f) << c.what;
        EXPECT_FLOAT_EQ(motion_->heightOffset, c.warped ? 0.0f : 0.25f) << c.what;
    }
}

TEST_F(GolfGolferPlacement, ClothWeightsReachEveryObjectAndAHumanWithoutClothIsLeftAlone) {
    CGolfManager manager;
    manager.SetClothWeights(human_, 0.0f);
    for (CClothObjChara* o : {static_cast<CClothObjChara*>(hair), static_cast<CClothObjChara*>(scarf), static_cast<CClothObjChara*>(other)}) {
        EXPECT_FLOAT_EQ(o->m_animWeight, 0.0f);
        EXPECT_FLOAT_EQ(o->m_animWeightDefault, 0.0f);
    }
    manager.SetClothWeights(human_, 0.75f);
    EXPECT_FLOAT_EQ(other->m_animWeight, 0.75f);
    EXPECT_FLOAT_EQ(hair->m_animWeightDefault, 0.75f);
    // The cloth set is put aside so that both calls meet a human without one, and it goes back
    // before the checks so that TearDown finds the human as it was.
    CClothHuman* own = human_->GetDraw()->m_cloth;
    human_->GetDraw()->m_cloth = nullptr;
    manager.SetClothWeights(human_, 1.0f);
    manager.AdjustHairCloth(human_);
    human_->GetDraw()->m_cloth = own;
    EXPECT_FLOAT_EQ(other->m_animWeight, 0.75f);
    EXPECT_EQ(own->m_reset, 0u);
}

TEST(GolfCooperatorValue, TheRivalsStandingIsReadAndWithoutARivalItIsZero) {
    CGolfManager manager;
    EXPECT_EQ(manager.GetCooperatorValue(), 0) << "no round";
    manager.m_play = new mng_golf::CGolfPlay(nullptr);
    EXPECT_EQ(manager.GetCooperatorValue(), 0) << "no rival";
    mng_golf::CGolfCooperator rival;
    rival.m_rapport = -3;
    manager.m_play->m_teammate = &rival;
    EXPECT_EQ(manager.GetCooperatorValue(), -3);
    // The rival is a local that dies before the manager, and a round destroys its teammate, so the
    // pointer has to be cleared here.
    manager.m_play->m_teammate = nullptr;
    for (const char* n : mng_golf::kHoleAreaFlags) SetScenarioFlagByName(n, 0);
}

}  // namespace
