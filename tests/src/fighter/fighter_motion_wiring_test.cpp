// The fighter's motion object: a FighterMotion (a PlayerMotion for the player) once the motion system runs;
// what the states play reaches it, and its frame, end and event parts come back into the states' views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/fighter/enemy.h"
#include "src/fighter/player.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

class FighterMotionWiringTest : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        savedServices = g_HumanMotionServices;
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec properties;
        properties.data_names = {"d0"};
        for (int i = 0; i < 16; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(properties, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        zelk_test::gmt_spec file;
        file.name = "fdata";
        zelk_test::gmt_motion m;
        m.length = 60;
        m.key_times = {{0, 60}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 1, 1})}}}};
        file.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(file);
        manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);
        InstallHumanMotionServices();
    }
    void TearDown() override {
        fighter.reset();
        g_HumanMotionServices = savedServices;
        manager.reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        vqd::file_system_stop();
        Graphics::TearDown();
    }

    HumanMotionServices savedServices;
    CActionManager* savedActions = nullptr;
    CActionManager* actions = nullptr;
    std::unique_ptr<MotionManager> manager;
    std::unique_ptr<hits_test::HitsFighter> fighter;
};

TEST_F(FighterMotionWiringTest, FightersGetAFighterMotionAndThePlayerAPlayerMotion) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    ASSERT_NE(dynamic_cast<FighterMotion*>(fighter->m_motion), nullptr);
    EXPECT_EQ(dynamic_cast<PlayerMotion*>(fighter->m_motion), nullptr);
    Player player(hits_test::HitsRecord(kRolePlayer));
    Motion::HumanMotion* own = player.CreateMotion();
    EXPECT_NE(dynamic_cast<PlayerMotion*>(own), nullptr);
    g_HumanMotionServices.destroyMotion(own);
    // Without the motion system there is no motion object.
    g_HumanMotionServices = HumanMotionServices{};
    EXPECT_EQ(player.CreateMotion(), nullptr);
    InstallHumanMotionServices();  // the fighter's motion goes back through them
}

TEST_F(FighterMotionWiringTest, PlayedMotionsReachTheMotionAndWhatItPlaysComesBack) {
    fighter = std::make_unique<hits_test::HitsFighter>(kRoleEnemy);
    ASSERT_NE(fighter->m_motion, nullptr);
    Motion::HumanMotion& m = *fighter->m_motion;

    // A motion the fighting states play is requested once.
    fighter->fightMotion.Play(2);
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 2);
    m.pendingId = 0;
    m.current.id = 5;
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 5) << "nothing new was played";

    // While the motion plays another id the view is left alone; the AI's view follows the motion.
    m.current.frame = 3.0f;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->fightMotion.frame, 0.0f);
    EXPECT_EQ(fighter->aiMotion.motionId, 5);

    // Playing the view's motion: frame, end and the interruptible bits come back.
    m.current.id = 2;
    m.current.frame = 12.5f;
    m.mainStatus = 0x8000u;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->fightMotion.frame, 12.5f);
    EXPECT_TRUE(fighter->fightMotion.IsDone());
    EXPECT_TRUE(fighter->fightMotion.IsInterruptible());
    EXPECT_EQ(fighter->aiMotion.ended, 1);
    EXPECT_FLOAT_EQ(fighter->aiMotion.motionTime, 12.5f);

    // The movement states' view the same way; a motion still waiting to start is not read.
    fighter->PlayBodyMotion(6);
    fighter->ForwardMotionRequests();
    EXPECT_EQ(m.GetMotionId(), 6);
    m.pendingId = 6;
    m.current.frame = 40.0f;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->bodyMotion.frame, 0.0f);
    m.pendingId = 0;
    m.current.id = 6;
    m.mainStatus = 0;
    fighter->ReadMotionBack();
    EXPECT_FLOAT_EQ(fighter->bodyMotion.frame, 40.0f);
    EXPECT_EQ(fighter->bodyMotion.done, 0);
}

TEST_F(FighterMotionWiringTest, AnEnemysIdleMotionIsPlayedOnItsMotion) {
    Enemy enemy(hits_test::HitsRecord(kRoleEnemy));
    enemy.OnSetup();
    ASSERT_NE(dynamic_cast<FighterMotion*>(enemy.m_motion), nullptr);
    enemy.PlayIdleMotion(3);
    EXPECT_EQ(enemy.aiMotion.motionId, 3);
    EXPECT_EQ(enemy.m_motion->GetMotionId(), 3);
}

}  // namespace
