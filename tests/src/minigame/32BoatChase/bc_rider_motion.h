// The boat riders with motions of their own: while it lives the human-motion services are installed, so a
// rider made by a boat gets a real human motion; helpers read its motion, start it on a motion as though that
// motion were in memory, and play the current one to its end.
#pragma once

#include <gtest/gtest.h>

#include "src/human.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"

namespace bc_rider_test {

class RiderMotions {
public:
    RiderMotions() : saved_(g_HumanMotionServices) { InstallHumanMotionServices(); }
    ~RiderMotions() { g_HumanMotionServices = saved_; }
    RiderMotions(const RiderMotions&) = delete;
    RiderMotions& operator=(const RiderMotions&) = delete;

private:
    HumanMotionServices saved_;
};

inline Motion::HumanMotion* RiderMotionOf(const CMgBcBoatBase& boat) {
    return boat.GetRider() != nullptr ? boat.GetRider()->m_motion : nullptr;
}
// The motion the rider plays (its requested one first), -1 without a rider or motion.
inline int32_t RiderMotionId(const CMgBcBoatBase& boat) {
    return boat.GetRider() != nullptr ? boat.GetRider()->CurrentMotionId() : -1;
}
// The rider plays the motion from its start (the test has no motion files to restart it on).
inline void StartRiderOn(const CMgBcBoatBase& boat, int32_t id) {
    Motion::HumanMotion* m = RiderMotionOf(boat);
    ASSERT_NE(m, nullptr);
    m->current.id = id;
    m->pendingId = 0;
    m->mainStatus = 0;
}
// The requested motion has started and stands at its end.
inline void EndRiderMotion(const CMgBcBoatBase& boat) {
    Motion::HumanMotion* m = RiderMotionOf(boat);
    ASSERT_NE(m, nullptr);
    m->current.id = m->GetMotionId();
    m->pendingId = 0;
    m->mainStatus |= kBcMotionEndFlags;
}

}  // namespace bc_rider_test
