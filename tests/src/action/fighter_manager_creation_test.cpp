// What the fighter manager's creation pass gives a new fighter's motion: its collision reports the
// fighter's id, an enemy starts with its collision off only when its record asks (a passer-by turned enemy
// in a busy street encounter keeps it, so that it cannot walk into the player), and one that replaces a
// passer-by stands where the passer-by's motion stood.
#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_classes.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_state.h"
#include "tests/src/fighter/fighter_fixture.h"

namespace {
namespace fighter_manager_creation_test {

// Runs each test with its own action manager installed as the global one, holding an entity
// registry and a fighter manager. The global pointer and the motion services are put back
// afterwards, so other tests see them unchanged.
class Creation : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        savedServices = g_HumanMotionServices;
        // The fixture's manager has to be the global one before the two actions below are
        // constructed. Nothing here deletes them individually; TearDown relies on DestroyAll.
        g_pActionManager = &actions;
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        m = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        StageLoadedStandIn = true;
        CProtagonistRecord::ResetAll();
        InstallHumanMotionServices();
    }
    void TearDown() override {
        // The actions are destroyed while the global still points at this manager and the services
        // are still installed; restoring either first would change what their destruction sees.
        actions.DestroyAll();
        g_HumanMotionServices = savedServices;
        g_pActionManager = saved;
    }
    // The fighter the manager makes of the record at its next update.
    Fighter* Create(const FighterSpawnRecord& r) {
        // The request only hands back a slot number; the fighter is looked up after the Update
        // that makes it. A negative slot is reported without stopping the helper, so callers still
        // check the result for null.
        const int32_t slot = m->RequestFighter(r);
        EXPECT_GE(slot, 0);
        m->Update();
        return m->GetFighter(slot);
    }

    CActionManager actions;
    CActionManager* saved = nullptr;
    HumanMotionServices savedServices;
    CActionFighterManager* m = nullptr;
};

TEST_F(Creation, EveryNewFightersMotionCollisionCarriesItsId) {
    for (uint8_t role = 1; role <= 6; ++role) {
        FighterSpawnRecord r = fighter_test::Record(role);
        // A different number per role gives each fighter its own id: role 1 gets 41, so its
        // expected id is 54 in the top byte and 41 below, 0x36000029.
        r.entityNumber = 40 + role;
        Fighter* f = Create(r);
        ASSERT_NE(f, nullptr) << int(role);
        ASSERT_NE(f->m_motion, nullptr) << int(role);
        EXPECT_EQ(f->GetId(), (54u << 24) | uint32_t(40 + role)) << int(role);
        EXPECT_EQ(f->m_motion->collision.MaskWord(), f->GetId()) << int(role);
    }
}

// Each row varies the encounter, the role and the flags independently. The encounter rows that do
// not ask must keep collision on, and the ally row shows that asking has no effect outside the
// enemy roles.
TEST_F(Creation, AnEnemyStartsWithItsCollisionOffOnlyWhenItsRecordAsks) {
    struct Case {
        const char* what;
        bool encounter;
        int8_t slotState;  // -1: every slot free
        bool fromEntity;
        uint8_t role;
        bool asked;  // the record carries the collision-off flag itself
        bool collisionOff;
    } const cases[] = {
        {"engaged group", true, kEncounterEngaged, true, kRoleEnemy, false, false},
        {"fought group, named enemy", true, kEncounterFought, true, kRoleNamedEnemy, false, false},
        {"group still waiting", true, kEncounterWaiting, true, kRoleEnemy, false, false},
        {"no encounter", false, -1, true, kRoleEnemy, false, false},
        {"asked, engaged group", true, kEncounterEngaged, true, kRoleEnemy, true, true},
        {"asked, named enemy", false, -1, false, kRoleNamedEnemy, true, true},
        {"asked, an ally", false, -1, false, kRoleNpc, true, false},
    };
    for (const Case& c : cases) {
        CActionRandomEncount* encounters = nullptr;
        if (c.encounter) {
            encounters = dynamic_cast<CActionRandomEncount*>(CreateAction(kRandomEncountActionId, nullptr));
            ASSERT_NE(encounters, nullptr) << c.what;
            // Only this one slot is changed; the state is read from the row only when it has an
            // encounter.
            if (c.slotState >= 0) encounters->GetSlot(7)->state = uint8_t(c.slotState);
        }
        FighterSpawnRecord r = fighter_test::Record(c.role);
        if (c.fromEntity) r.flags |= kSpawnFromEntity;
        if (c.asked) r.flags |= kSpawnCollisionOff;
        Fighter* f = Create(r);
        ASSERT_NE(f, nullptr) << c.what;
        ASSERT_NE(f->m_motion, nullptr) << c.what;
        // For the ally row asked is true but collisionOff is false, so the collision is expected
        // to be enabled.
        EXPECT_EQ(f->m_motion->collision.IsEnabled(), !c.collisionOff) << c.what;
        // Rows must not leak into each other: an encounter action left from the "group still
        // waiting" row would still exist during "no encounter".
        RequestRemoveAllFighters();
        if (encounters != nullptr) actions.DestroyAction(encounters);
    }
}

TEST_F(Creation, AnEnemyFromAPersonStandsWhereThePersonsMotionStands) {
    constexpr uint32_t kPersonId = 0x00D70001u;
    Enemy person(fighter_test::Record(kRoleEnemy));
    Motion::HumanMotion personMotion{&person, -1};
    person.m_motion = &personMotion;
    // The person's own position differs from its motion's on purpose, (1, 0, 1) against (6, 0.5,
    // -2), so the checks can tell which one was used. The motion is placed last, so its values are
    // the ones that stand.
    person.SetPosition(EntityVec4{1.0f, 0.0f, 1.0f, 0.0f});
    const float stands[4] = {6.0f, 0.5f, -2.0f, 0.0f};
    personMotion.SetPositionAndHeading(stands, 0x2000);
    // The id is set before registration, and the record below carries the same number, which links
    // the new fighter to this person.
    person.SetIdFromValue(kPersonId);
    g_pEntityManager->RegisterId(&person);
    FighterSpawnRecord r = fighter_test::Record(kRoleEnemy);
    r.flags |= kSpawnFromEntity;
    r.entityNumber = int32_t(kPersonId);
    Fighter* f = Create(r);
    ASSERT_NE(f, nullptr);
    const FighterSpawnRecord& took = f->GetSpawnRecord();
    // The test itself sets only kSpawnFromEntity on the record, so this flag shows that the person
    // was found and taken over.
    EXPECT_NE(took.flags & kSpawnTookEntity, 0u);
    EXPECT_FLOAT_EQ(took.position[0], 6.0f);
    EXPECT_FLOAT_EQ(took.position[1], 0.5f);
    EXPECT_FLOAT_EQ(took.position[2], -2.0f);
    EXPECT_EQ(took.heading, 0x2000);
    RequestRemoveAllFighters();
    // The person is a local, so it leaves the registry before it goes out of scope.
    g_pEntityManager->UnregisterId(&person);
    // Locals are destroyed in reverse order, personMotion before person; clearing the pointer
    // keeps the person from holding a destroyed motion during its own destruction.
    person.m_motion = nullptr;
}

}  // namespace fighter_manager_creation_test
}  // namespace
