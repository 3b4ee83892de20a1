#include <gtest/gtest.h>

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"

namespace {
namespace manager_objects_test {

// A generator state whose next draw is a multiple of 60 (or, with `hit` false, one that is not).
uint32_t SeedForDraw(bool hit) {
    for (uint32_t s = 0; s < 0x8000; ++s)
        if ((((s * 85u + 127u) & 0x7FFFu) % 60 == 0) == hit) return s;
    return 0;
}

// An object whose parts the test chooses: how many take impacts, how many strike, and the one object its
// striking parts meet (at that object's position, head-on along +z).
class StrikingObject : public reactive_object {
public:
    int32_t TargetPartCount() override { return targetParts; }
    int32_t StrikingPartCount() override { return strikingParts; }
    bool SweepPartAgainst(reactive_object* target, int32_t, int32_t, float point[3], float direction[3]) override {
        if (target == nullptr || target != meets) return false;
        EntityVec4 p;
        target->GetPosition(&p);
        point[0] = p.x, point[1] = p.y, point[2] = p.z;
        direction[0] = direction[1] = 0.0f;
        direction[2] = 1.0f;
        return true;
    }
    int32_t targetParts = 0;
    int32_t strikingParts = 0;
    reactive_object* meets = nullptr;
};

reactive_object* MakeStrikingObject(const uint8_t key[16], const EntityVec4& position, const float*, int32_t, int32_t,
                                    int32_t, int32_t) {
    auto* o = new StrikingObject();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    return o;
}

class ManagerObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &MakeStrikingObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
        EscapeMissionStandIn = 0;
    }
    reactive_object* Spawn(const char* name, float x, float z) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        o->SetPosition(EntityVec4{x, 0, z, 0});
        return o;
    }
    // A breakable object and a flying one that strikes it.
    std::pair<reactive_object*, reactive_object*> Pair(float x, float distance) {
        auto* a = static_cast<StrikingObject*>(Spawn("SIGN", x, 0));
        a->params.flags = 1u << 15;
        a->targetParts = 1;
        a->durability = 100;
        auto* b = static_cast<StrikingObject*>(Spawn("BOTTLE", x + distance, 0));
        b->state |= kObjFlying;
        b->strikingParts = 2;
        b->meets = a;
        return {a, b};
    }
    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
};

TEST_F(ManagerObjects, AWeaponIsDroppedAtTheBattlesSpotWhenACategoryRunsShort) {
    fighters->battleEventIndex = 2;
    g_Random15State = SeedForDraw(false);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* w = arms->GetObject(0);
    char name[17];
    ReadNameKey16(w->params.key, name);
    EXPECT_STREQ(name, "WETUJ0035");
    EntityVec4 at;
    w->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, -23.5438f);
    EXPECT_FLOAT_EQ(at.z, -71.53282f);
    EXPECT_EQ(w->motionStarted, 1);
    EXPECT_GE(w->motionCategory, 0);
    EXPECT_LE(w->motionCategory, 2);
    EXPECT_FLOAT_EQ(w->motionAngle, 0.0f);
    // With one of each category there is no candidate left.
    for (int32_t c = 0; c < 3; ++c)
        if (c != w->motionCategory) Spawn("WETUJ0035", 0, 0)->StartMotionObject(0.0f, c);
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    // Other battles drop nothing.
    fighters->battleEventIndex = 7;
    arms->DeleteAllEntities();
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
}

TEST_F(ManagerObjects, EventThirtyNineUsesTheSecondSpotAndStartsTheAngle) {
    fighters->battleEventIndex = 39;
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    EntityVec4 at;
    arms->GetObject(0)->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, -66.77921f);
    EXPECT_FLOAT_EQ(arms->GetObject(0)->motionAngle, 2.1816616f);
}

TEST_F(ManagerObjects, AMovingObjectWearsABreakableOneOncePerPair) {
    EscapeMissionStandIn = 1;
    auto [sign, bottle] = Pair(0, 1.0f);
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(sign->durability, 90);
    EXPECT_EQ(fighters->impactPairs[0][0], bottle->GetId());
    EXPECT_EQ(fighters->impactPairs[0][1], sign->GetId());
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(sign->durability, 90);  // remembered: not again
    bottle->state &= ~kObjFlying;     // it lands: the pair is forgotten
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(fighters->impactPairs[0][0], 0u);
    bottle->state |= kObjFlying;
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(sign->durability, 80);
}

TEST_F(ManagerObjects, AFifthImpactIsAppliedButNotRemembered) {
    EscapeMissionStandIn = 1;
    reactive_object* signs[5];
    for (int i = 0; i < 5; ++i) signs[i] = Pair(float(i) * 20.0f, 0.5f).first;
    fighters->ResolveObjectImpacts();
    for (reactive_object* s : signs) EXPECT_EQ(s->durability, 90);
    for (const auto& pair : fighters->impactPairs) EXPECT_NE(pair[0], 0u);
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(signs[4]->durability, 80);  // not remembered: hit again
    EXPECT_EQ(signs[0]->durability, 90);
}

TEST_F(ManagerObjects, ImpactsNeedRangeAndAnOpenBattle) {
    auto [far, farBottle] = Pair(0, 3.1f);
    (void)farBottle;
    EscapeMissionStandIn = 0;  // a mission battle without a chase: no impacts
    fighters->ResolveObjectImpacts();
    EscapeMissionStandIn = 1;
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(far->durability, 100);
    auto [near, nearBottle] = Pair(50, 2.9f);
    (void)nearBottle;
    fighters->battleEventIndex = 2;  // special battles break nothing
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(near->durability, 100);
    fighters->battleEventIndex = 0;
    fighters->ResolveObjectImpacts();
    EXPECT_EQ(near->durability, 90);
}

}  // namespace manager_objects_test
}  // namespace
