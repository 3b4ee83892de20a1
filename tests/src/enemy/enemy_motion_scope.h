// A motion manager for the enemy AI tests whose property file knows a chained swing (flag bit 0), a plain
// motion (other flag bits only) and nothing past them: the motion-wait steps of the scripts read these flags.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/system/file_system.h"
#include "src/action/action_manager.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_manager.h"
#include "tests/support/motion_table_writer.h"

namespace enemy_test {

class MotionFlagsScope {
public:
    static constexpr int32_t kSwing = 1, kPlain = 2, kUnknown = 40;
    MotionFlagsScope() {
        started = vqd::file_system_start(64, 0) == 0u;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the motion manager stays out of the action tree, as the fighters do
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        g_pActionManager = saved;
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        props.motions.push_back(zelk_test::motion_playing("none", 0));
        props.motions.push_back(zelk_test::motion_playing("swing", 0, 0x01));
        props.motions.push_back(zelk_test::motion_playing("plain", 0, 0xFE));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        parsed = motions->GetPropertyFile()->Parse(bytes.data(), bytes.size());
    }
    ~MotionFlagsScope() {
        motions.reset();
        if (started) vqd::file_system_stop();
    }
    MotionFlagsScope(const MotionFlagsScope&) = delete;
    MotionFlagsScope& operator=(const MotionFlagsScope&) = delete;
    bool Ready() const { return started && parsed; }

private:
    std::unique_ptr<MotionManager> motions;
    bool started = false, parsed = false;
};

}  // namespace enemy_test
