// The hit step's reseat request puts what a fighter holds back at its hands.
#include <gtest/gtest.h>

#include <cstring>

#include "src/fighter/fighter_hits.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace hits_reseat_test {

using hits_test::HitsFighter;

// Every bone sits at (0, 2, 0) in the model; the motion stands at x = 5.
const float (*RaisedBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (auto& b : bones) {
        std::memset(b, 0, sizeof b);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
        b[13] = 2.0f;
    }
    *count = 70;
    return bones;
}
void AtFive(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[12] = 5.0f;
}

TEST(HitsReseat, TheReseatRequestPutsTheHeldObjectBackAtTheHandOnce) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = &RaisedBones;
    g_HumanMotionServices.worldMatrix = &AtFive;
    zelk_test::TestFighterSlots slots;
    HitsFighter victim{kRoleEnemy};
    HitsFighter a{kRolePlayer};
    slots.Place(0, &victim, kRoleEnemy);
    slots.Place(1, &a, kRolePlayer);
    Motion::HumanMotion* const ownMotion = victim.m_motion;
    int motionStandIn = 0;
    if (ownMotion == nullptr) victim.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    reactive_object bottle;
    victim.HoldObject(&bottle, 1, 1);
    // The request is served by the hit step and, on frames without a hit, by the object interaction pass.
    for (bool viaInteraction : {false, true})
        for (bool request : {false, true}) {
            bottle.SetPosition(EntityVec4{0, 0, 0, 1});
            if (request) victim.stateFlags |= 1u << 5;
            if (viaInteraction) {
                victim.Strike(0x0014, 5, 0);  // an attack of its own that touches nothing
                victim.UpdateObjectInteraction();
            } else {
                a.hitThisSwing = 0;
                a.Strike(0x0014, 5);  // form 0: the hands keep their objects
                victim.RegisterHit(&a, 2, 3, nullptr, nullptr, 0);
                victim.ResolveHits();
            }
            EntityVec4 p;
            bottle.GetPosition(&p);
            EXPECT_FLOAT_EQ(p.x, request ? 5.0f : 0.0f) << request << viaInteraction;
            EXPECT_FLOAT_EQ(p.y, request ? 2.0f : 0.0f) << request << viaInteraction;
            EXPECT_EQ(victim.stateFlags & (1u << 5), 0u) << viaInteraction;
        }
    victim.DropHeldObjects();
    victim.m_motion = ownMotion;
    g_HumanMotionServices = saved;
}

}  // namespace hits_reseat_test
}  // namespace
