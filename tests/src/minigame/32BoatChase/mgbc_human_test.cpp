// The boats' riders as the boats make them: class, registration name, ground flag, first motion and ground
// collision.
#include "src/minigame/32BoatChase/mgbc_human.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/motion/human_motion.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"

namespace {

// Its constructor calls CreateRider itself, with no override in between, so the rider it gets is
// the base class's own. That gives the table below a plain CMgBcHuman to set against the two
// derived riders.
class BareRiderBoat : public CMgBcBoatBase {
public:
    BareRiderBoat() { CreateRider(); }
};

TEST(MgBcRider, EachBoatMakesItsOwnRiderClassRegisteredByItsName) {
    // Declared ahead of the boats because riders pick up their motion while the boat is being
    // built. Locals are destroyed in reverse order, so it also outlives them.
    bc_rider_test::RiderMotions motions;
    BareRiderBoat bare;
    CMgBcBoatPlayer player;
    CMgBcBoatEnemy enemy;
    struct Case {
        const CMgBcBoatBase* boat;
        const char* name;
        // A plain function pointer is enough here, since the lambdas in the table capture nothing
        // and convert to it.
        bool (*isClass)(const CMgBcHuman*);
    };
    // A cast to CMgBcHuman would succeed for all three riders, so the bare case instead requires
    // the casts to both derived classes to fail.
    const Case kCases[] = {
        {&bare, "CMgBcHuman", [](const CMgBcHuman* h) { return dynamic_cast<const CMgBcHumanPlayer*>(h) == nullptr && dynamic_cast<const CMgBcHumanEnemy*>(h) == nullptr; }},
        {&player, "CMgBcHumanPlayer", [](const CMgBcHuman* h) { return dynamic_cast<const CMgBcHumanPlayer*>(h) != nullptr; }},
        {&enemy, "CMgBcHumanEnemy", [](const CMgBcHuman* h) { return dynamic_cast<const CMgBcHumanEnemy*>(h) != nullptr; }},
    };
    for (const Case& c : kCases) {
        const CMgBcHuman* rider = c.boat->GetRider();
        ASSERT_NE(rider, nullptr) << c.name;
        EXPECT_STREQ(rider->GetName(), c.name);
        EXPECT_TRUE(c.isClass(rider)) << c.name;
        ASSERT_NE(rider->m_motion, nullptr) << c.name;
        EXPECT_TRUE(rider->m_motion->groundCollision) << c.name << ": switched on with the render passes";
    }
}

TEST(MgBcRider, TheCpuRiderKeepsItsStartPointAndRestartsItsMotion) {
    bc_rider_test::RiderMotions motions;
    CMgBcBoatEnemy enemy;
    CMgBcHuman* rider = enemy.GetRider();
    ASSERT_NE(rider, nullptr);
    EntityVec4 at;
    rider->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f) << "ground flag 1: no ground search";
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // Its first motion is not in memory here: the restart falls back to motion 12.
    EXPECT_EQ(rider->m_motion->current.id, 12);
    // A new boat replaces the rider: the old one goes.
    enemy.CreateRider();
    // The boat is asked again because the local rider pointer still refers to the replaced object
    // and must not be used after CreateRider.
    EXPECT_NE(enemy.GetRider(), nullptr);
}

TEST(MgBcRider, AMotionAskedForHasNotEndedUntilItHasStarted) {
    bc_rider_test::RiderMotions motions;
    CMgBcBoatEnemy enemy;
    CMgBcHuman* rider = enemy.GetRider();
    // Ending the first motion puts the rider in the ended state, so the later false answer can
    // only come from the new request.
    bc_rider_test::EndRiderMotion(enemy);
    EXPECT_TRUE(rider->MotionEnded());
    rider->SetMotionId(eBcEnemyIdle);
    // The requested id is reported at once, before any update has run, while the ended state has
    // to wait for the new motion.
    EXPECT_EQ(rider->CurrentMotionId(), eBcEnemyIdle);
    EXPECT_FALSE(rider->MotionEnded()) << "the end flags are the replaced motion's";
    bc_rider_test::EndRiderMotion(enemy);
    EXPECT_TRUE(rider->MotionEnded());
}

TEST(MgBcRider, WithoutMotionsTheRiderAnswersNoMotionAndIsSteppedSafely) {
    CMgBcBoatEnemy enemy;  // no motion services: the rider has no motion
    CMgBcHuman* rider = enemy.GetRider();
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->m_motion, nullptr);
    EXPECT_EQ(rider->CurrentMotionId(), -1);
    // Having no motion counts as not ended, so a false answer alone does not prove that something
    // is playing.
    EXPECT_FALSE(rider->MotionEnded());
    // These three calls carry no expectations: the test passes if each returns with m_motion still
    // null.
    enemy.Update(nullptr);
    enemy.UpdateRider();
    enemy.Step();
}

TEST(MgBcRider, ThePlayersRiderIsPreparedOnceItsDrawHasItsPartList) {
    bc_rider_test::RiderMotions motions;
    CMgBcBoatPlayer player;
    CMgBcHuman* rider = player.GetRider();
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->m_humanDraw, nullptr);
    // The flag is set by hand both ways on one player, which shows that IsReady looks at it on
    // each call and does not keep its first answer.
    rider->m_humanDraw->m_hasPartList = false;
    EXPECT_FALSE(player.IsReady());
    rider->m_humanDraw->m_hasPartList = true;
    EXPECT_TRUE(player.IsReady());
}

// Stands in for the world's object factory. The array sizes in the parameters are not enforced by
// the language, so callers must supply 16 key bytes and 4 rotation values. The object is allocated
// with new and handed to the caller.
reactive_object* MakeChaseObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4], int32_t,
                                 int32_t, int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    for (int i = 0; i < 4; ++i) o->rotation[i] = rotation[i];
    return o;
}

TEST(MgBcRider, EachRiderTakesTheManagersWorldObjectOfItsBoatInHand) {
    bc_rider_test::RiderMotions motions;
    CActionManager actions;
    // The globals are pointed at managers local to this test, with the old values kept for putting
    // back at the end.
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* savedFactory = g_ReactiveObjectFactory;
    g_ReactiveObjectFactory = &MakeChaseObject;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    auto* manager = dynamic_cast<CActionMgBcMan*>(CreateAction(kActionIdMgBcMan, nullptr));
    // Null here means either that nothing was created or that the action has another class.
    ASSERT_NE(manager, nullptr);
    manager->Start();
    // Without these two checks, a missing object would compare equal to an empty hand below and
    // the test would pass for nothing.
    ASSERT_NE(manager->GetSpawnedObject(0), nullptr);
    ASSERT_NE(manager->GetSpawnedObject(1), nullptr);
    {
        // The boats are built after Start so that the objects exist when the riders reach for
        // them. The inner scope destroys both boats before the actions and globals they were built
        // with are taken down.
        CMgBcBoatPlayer player;
        CMgBcBoatEnemy enemy;
        struct Case {
            const CMgBcBoatBase* boat;
            int32_t object;
        };
        const Case kCases[] = {{&player, 0}, {&enemy, 1}};
        for (const Case& c : kCases) {
            const CMgBcHuman* rider = c.boat->GetRider();
            ASSERT_NE(rider, nullptr) << c.object;
            // For the enemy, hand 1 must hold spawned object 1 and hand 0 must be empty; the
            // player's hand 1 holds object 0.
            EXPECT_EQ(rider->GetHands()->GetObjectInHand(1), manager->GetSpawnedObject(c.object)) << c.object;
            EXPECT_EQ(rider->GetHands()->GetObjectInHand(0), nullptr) << c.object;
        }
    }
    // Runs while the globals still point at the local managers, which are about to go out of
    // scope.
    actions.DestroyAll();
    g_ReactiveObjectFactory = savedFactory;
    g_pEntityManager = savedRegistry;
    g_pActionManager = savedActions;
}

}  // namespace
