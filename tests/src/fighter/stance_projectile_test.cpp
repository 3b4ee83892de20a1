// Turning to a stance target with a held kind-20 object that names a projectile fires it from the hand bone
// along the heading at the object's throw speed; other objects, and the other stance phases, fire nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace stance_projectile_test {

// Two fighters stand in slots 2 and 3, and the first is given a spawned object to hold. A stance
// request followed by UpdateStateChange runs the phase that may fire, and a shot shows up as one
// more object in the arms action. The tests therefore compare object counts, then read the new
// object's key, flags, velocity, holder and position. The action manager and the object factory
// are globals, so they are set before anything is spawned and cleared last.
class StanceProjectile : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        fighter = Make(2);
        target = Make(3);
        // The target stands along +z from the origin, while the firing test faces the fighter
        // along +x, so a shot aimed at the target would differ from one that follows the heading.
        target->SetPosition(EntityVec4{0.0f, 0.0f, 3.0f, 0.0f});
    }
    void TearDown() override {
        // The fighters were built on the manager action, so they are deleted before DestroyAll.
        delete fighter;
        delete target;
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
    }
    Fighter* Make(int32_t slot) {
        FighterSpawnRecord r = fighter_test::Record();
        r.slot = uint8_t(slot);
        auto* f = new Fighter(r, fighters);
        f->OnSetup();
        fighters->fighters[slot] = f;
        fighters->aliveMask |= SlotBit(slot);
        return f;
    }
    // A null projectile leaves the spawned object's projectile name untouched, which is the case
    // of a kind-20 object naming none.
    reactive_object* Held(int32_t kind, const char* projectile, int32_t throwSpeed) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName("WEHELD", 0, 1, 1, &id);
        o->params.kind = kind;
        o->params.throwSpeed = throwSpeed;
        if (projectile != nullptr) std::memcpy(o->params.projectileModel, projectile, std::strlen(projectile));
        fighter->HoldObject(o, 1, 1);
        return o;
    }

    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Fighter* fighter = nullptr;
    Fighter* target = nullptr;
};

TEST_F(StanceProjectile, TheTurnToATargetFiresTheHeldObjectsProjectileAlongTheHeading) {
    Held(20, "WEDART", 432);
    fighter->SetAngle(0x4000);  // a quarter turn: the heading points along +x
    fighter->RequestStanceToward(3);
    fighter->UpdateStateChange();
    ASSERT_EQ(fighter->GetState(), kStateStance);
    ASSERT_EQ(arms->GetObjectCount(), 2u);
    // Index 0 is the held object spawned by Held, so the projectile is the second entry.
    reactive_object* shot = arms->GetObject(1);
    uint8_t key[16];
    MakeUpperNameKey16("WEDART", key);
    EXPECT_EQ(std::memcmp(shot->params.key, key, 16), 0);
    EXPECT_NE(shot->state & kObjFlying, 0u);
    const float speed = std::sqrt(shot->velocity[0] * shot->velocity[0] + shot->velocity[2] * shot->velocity[2]);
    EXPECT_NEAR(speed, 2.0f, 1e-5f);  // 432 x 1/216
    // The x part alone makes up the whole speed of 2, so z is close to 0 and the shot did not go
    // toward the target. The absolute value accepts either sign of x.
    EXPECT_NEAR(std::fabs(shot->velocity[0]), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(shot->velocity[1], 0.0f);
    EXPECT_EQ(shot->HolderFighterSlot(), 2);
    float bone[4][4];
    fighter->GetBodyBoneMatrix(45, bone);
    EntityVec4 at;
    shot->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, bone[3][0]);
    EXPECT_FLOAT_EQ(at.z, bone[3][2]);
}

TEST_F(StanceProjectile, NothingIsFiredWithoutAKind20ProjectileOrOutsideTheTurn) {
    struct Case {
        const char* what;
        int32_t kind;
        const char* projectile;
        bool toward;  // the turn to a target (phase 3), else the plain stance
    } const cases[] = {
        {"kind 20 naming none", 20, nullptr, true},
        {"another kind", 10, "WEDART", true},
        {"the plain stance", 20, "WEDART", false},
    };
    for (const Case& c : cases) {
        Held(c.kind, c.projectile, 432);
        // Counted after Held, because the held object is itself in the list; only a projectile
        // could raise the number from here.
        const uint32_t before = arms->GetObjectCount();
        fighter->inputRecord.held = 1u << 4;  // the stance button
        if (c.toward) {
            fighter->RequestStanceToward(3);
        } else {
            fighter->RequestStance();
        }
        fighter->UpdateStateChange();
        EXPECT_EQ(fighter->GetState(), kStateStance) << c.what;
        EXPECT_EQ(int32_t(fighter->phase), c.toward ? 3 : 0) << c.what;
        EXPECT_EQ(arms->GetObjectCount(), before) << c.what;
        // The fighter lets go and returns to neutral so that the next case enters the stance
        // afresh with its own object.
        fighter->HoldObject(nullptr, 3, 1);
        fighter->ReturnToNeutral(0);
        fighter->UpdateStateChange();
    }
}

}  // namespace stance_projectile_test
}  // namespace
