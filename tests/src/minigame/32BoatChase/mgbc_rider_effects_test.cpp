// A boat's rider playing a motion with effect elements: the boat's rider step refills and plays the rider's
// motion list, and the rider's binding gives the common elements its placement and draw before they play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/human.h"
#include "src/human_motion_effects.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/motion/file_mep.h"
#include "src/motion/human_motion.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_play_recorder.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace mgbc_rider_effects_test {

constexpr int32_t kRiderMotion = 8;  // plays data 0 with the effect file of motion id 9

zelk_test::effect_element Element(int32_t type, float start, float end) {
    zelk_test::effect_element e = zelk_test::effect_cmn_element(type, start, end);
    e.bone = 0;
    e.flags = 0;
    return e;
}

class RiderBoat : public CMgBcBoatBase {
public:
    RiderBoat() { CreateRider(); }
};

class RiderEffects : public human_motion_fixture::LiveHuman {
protected:
    void BeforeHuman() override {
        zelk_test::motion_property_spec props;
        props.data_names = {"still", "forward"};
        for (int i = 0; i < 12; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
        props.motions[kRiderMotion].effect = 8;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        // A common element due now, one of another family, and a common one not yet due.
        file_ = zelk_test::write_effect_mep({Element(1000, 0, 30), Element(3, 0, 30), Element(1001, 50, 60)}, true);
        ASSERT_TRUE(CFileMep::Prepare(file_.data(), file_.size()));
        manager->AdoptEffect(9, file_.data() + Motion::kMepHeaderBytes, file_.size() - Motion::kMepHeaderBytes);
    }
    std::string file_;
    zelk_test::ScopedEffectPlayRecorder recorders_{1000, 1001, 3};
};

TEST_F(RiderEffects, TheRiderStepBindsTheActiveCommonElementsToTheRiderBeforeTheyPlay) {
    RiderBoat boat;
    CMgBcHuman* rider = boat.GetRider();
    ASSERT_NE(rider, nullptr);
    Motion::HumanMotion* motion = rider->m_motion;
    ASSERT_NE(motion, nullptr);
    // The motion starts in this frame, as the frame step leaves it when it takes a request.
    motion->current.id = kRiderMotion;
    motion->current.frame = 1.0f;
    motion->frameFlags |= Motion::kFrameRestarted;
    motion->mainStatus = 0;
    boat.UpdateRider();

    HumanEffectList* list = rider->MotionEffects();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3u);
    const zelk_test::RecordingEffectPlay* common = zelk_test::AsRecorder(list->items[0].player);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->updates, 1) << "played in the step";
    EXPECT_EQ(common->attachParams, 1) << "bound to the rider before it played";
    EXPECT_NE(common->attach.tail[2] & kEffectPlacementHuman, 0u);
    EXPECT_EQ(common->humanDraw, rider->m_humanDraw);
    EXPECT_EQ(zelk_test::AsRecorder(list->items[1].player)->attachParams, 0) << "not a common kind";
    EXPECT_EQ(zelk_test::AsRecorder(list->items[2].player)->attachParams, 0) << "not due yet";
}

}  // namespace mgbc_rider_effects_test
}  // namespace
