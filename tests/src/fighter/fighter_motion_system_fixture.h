// A fighter test with the motion system running: the clock, the file system, an action manager of its own, a
// motion manager whose property file the test describes, one 60-frame motion adopted in bank 0 and the human
// motion services installed. The fighter is the test's to make.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_manager.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace fighter_motion_system {

class MotionSystemTest : public gs_test::Graphics {
protected:
    // The motion records of the property file (data "d0" is already named).
    virtual void DescribeMotions(zelk_test::motion_property_spec& properties) = 0;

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
        DescribeMotions(properties);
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

}  // namespace fighter_motion_system
