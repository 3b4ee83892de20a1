/*
 * Drives the fixture's light manager through its point light stores: one-shot lights that fade and
 * die, capsule lights, bank lights, and animated records that stand in for bank lights. A test
 * adds lights, advances them with StepOneshotLights, PostUpdate or a whole RunFrame, then reads
 * the tables, counts and last binding back. Binding by position works on lists that PostUpdate
 * builds, so PostUpdate comes between adding a light and asking what lights a point. Removal is
 * checked as closely as adding, because lists, tables and links between records must all let go of
 * a light together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/src/light_manager/light_manager_fixture.h"

namespace {
namespace point_lights_cases {

using light_manager_test::LightManagerTest;
using light_manager_test::PointLight;

// The light sits at the origin with id 0, but the tests look records up by the id AddPointLight
// returned, so the stored id is the one given out on adding. A negative rate shrinks the radius
// towards fadeATarget.
SOneshotPLightDesc Oneshot(float radius, float fadeARate, float fadeATarget, uint32_t lifetimeFlags) {
    SOneshotPLightDesc d = {};
    d.point = PointLight(0, 0, 0, 0, radius, kPointLightChara);
    d.fadeARate = fadeARate;
    d.fadeATarget = fadeATarget;
    d.lifetime = 99;  // not copied: the record's lifetime is 0
    d.lifetimeFlags = lifetimeFlags;
    return d;
}

// Walks the intrusive list owner by owner and returns null once the id is gone, which is how the
// tests tell a removed light from one that is merely marked dead.
SOneshotPLight* FindOneshot(CActLightManager* lights, int32_t id) {
    for (SOneshotPLight* l = lights->oneshotLights.next_owner(); l != nullptr; l = l->node.next_owner())
        if (int32_t(l->desc.point.id) == id) return l;
    return nullptr;
}

SLightCapsuleDesc Capsule(float ax, float bx) {
    SLightCapsuleDesc d = {};
    d.endA[0] = ax;
    d.endB[0] = bx;
    d.radius = 2.0f;
    d.intensity = 1.0f;
    d.enabled = 1;
    return d;
}

TEST_F(LightManagerTest, OneShotIdsGrowAndRemovalFreesOnlyTheirOwnLight) {
    const int32_t a = lights->AddPointLight(Oneshot(5, 0, 0, 0));
    const int32_t b = lights->AddPointLight(Oneshot(5, 0, 0, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(lights->oneshotCount, 2u);
    // No light has id 7, so the call must leave both lights and the count alone.
    lights->RemoveOneshotLight(7);
    EXPECT_EQ(lights->oneshotCount, 2u);
    lights->RemoveOneshotLight(a);
    EXPECT_EQ(lights->oneshotCount, 1u);
    EXPECT_EQ(FindOneshot(lights, a), nullptr);
    // With the first light unlinked, the head of the list must be the second one.
    EXPECT_EQ(lights->oneshotLights.next_owner(), FindOneshot(lights, b));
    EXPECT_EQ(lights->AddPointLight(Oneshot(5, 0, 0, 0)), 2);  // ids only grow
    lights->ClearOneshotLights();
    EXPECT_EQ(lights->oneshotCount, 0u);
}

// With flag 1 set and a rate of 0, the fade could never reach an end, so the light is marked dead
// while being added. Being dead does not unlink it: the record can still be found until the next
// step removes it and lowers the count.
TEST_F(LightManagerTest, AOneShotLightWhoseFadeCannotEndIsDeadAtOnce) {
    const int32_t id = lights->AddPointLight(Oneshot(5, 0.0f, 0.0f, 1));
    ASSERT_NE(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(FindOneshot(lights, id)->dead, 1u);
    EXPECT_EQ(FindOneshot(lights, id)->desc.lifetime, 0);
    lights->StepOneshotLights();
    EXPECT_EQ(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(lights->oneshotCount, 0u);
}

// From 10 at -0.5 a step, four steps give 9.5, 9.0, 8.5 and 8.0. Landing exactly on the target
// does not end the fade. The fifth step would give 7.5, past the target, so the radius stays 8.0,
// the rate becomes 0 and the light is marked dead; the sixth removes it. These values are exact in
// binary, so plain equality works.
TEST_F(LightManagerTest, AFadeMovesTheRadiusUntilItPassesItsTarget) {
    const int32_t id = lights->AddPointLight(Oneshot(10, -0.5f, 8.0f, 1));
    const float expected[] = {9.5f, 9.0f, 8.5f, 8.0f};
    for (float radius : expected) {
        lights->StepOneshotLights();
        ASSERT_NE(FindOneshot(lights, id), nullptr);
        EXPECT_EQ(FindOneshot(lights, id)->desc.point.light.radius, radius);
        EXPECT_EQ(FindOneshot(lights, id)->dead, 0u);
    }
    lights->StepOneshotLights();
    SOneshotPLight* l = FindOneshot(lights, id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->desc.point.light.radius, 8.0f);
    EXPECT_EQ(l->desc.fadeARate, 0.0f);
    EXPECT_EQ(l->dead, 1u);  // flag 0: it dies when fade A ends
    EXPECT_EQ(l->desc.point.radiusSq[0], 100.0f);  // a fade does not touch radiusSq
    lights->StepOneshotLights();
    EXPECT_EQ(FindOneshot(lights, id), nullptr);
}

// Flag 4 puts the light under its lifetime, which starts at 0 whatever the description said. The
// first step leaves it alive, the second marks it dead and the third unlinks it, so a pointer to
// the record must not be kept across steps.
TEST_F(LightManagerTest, ALifetimeOfZeroEndsAtTheSecondStep) {
    const int32_t id = lights->AddPointLight(Oneshot(5, 0, 0, 4));
    lights->StepOneshotLights();
    ASSERT_NE(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(FindOneshot(lights, id)->dead, 0u);
    lights->StepOneshotLights();
    ASSERT_NE(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(FindOneshot(lights, id)->dead, 1u);
    lights->StepOneshotLights();
    EXPECT_EQ(FindOneshot(lights, id), nullptr);
}

// The game's frame steps one-shot lights: a fade runs a step per frame, and a light whose fade has ended
// is gone a frame later.
TEST_F(LightManagerTest, EachFrameStepsTheOneShotLights) {
    // The radius goes from 10 to 9.5 and 9.0 in two frames, the third frame marks the light dead
    // and the fourth removes it. A second step within one frame would break this count.
    const int32_t id = lights->AddPointLight(Oneshot(10, -0.5f, 9.0f, 1));
    for (float radius : {9.5f, 9.0f}) {
        manager->RunFrame();
        ASSERT_NE(FindOneshot(lights, id), nullptr) << radius;
        EXPECT_EQ(FindOneshot(lights, id)->desc.point.light.radius, radius);
    }
    manager->RunFrame();
    ASSERT_NE(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(FindOneshot(lights, id)->dead, 1u);
    manager->RunFrame();
    EXPECT_EQ(FindOneshot(lights, id), nullptr);
    EXPECT_EQ(lights->oneshotCount, 0u);
}

TEST_F(LightManagerTest, OneShotLightsReachCharacterBindsOnly) {
    lights->AddPointLight(Oneshot(5, 0, 0, 0));
    lights->PostUpdate();
    // One unit from the light's centre and well inside its radius of 5, so distance cannot be why
    // the stage bind finds nothing.
    const float p[4] = {1, 0, 0, 0};
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(lights->lastBinding[0].idA, 0);
    lights->BindStageLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
}

TEST_F(LightManagerTest, TheHundredAndTwentyNinthCapsuleIsRefusedWithItsMessage) {
    // Indices are handed out from 0 upwards, so the 128 adds fill slots 0 to 127. The loop asserts
    // because the refusal below means nothing unless the table is really full.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(lights->AddCapsuleLight(Capsule(0, 1)), i);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    // A full table gives -1 and one message box, and the count stays at 128.
    EXPECT_EQ(lights->AddCapsuleLight(Capsule(0, 1)), -1);
    const auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "カプセル光源の空きがないです。Pardek まで連絡を");
    EXPECT_EQ(calls[0].caption, "");
    EXPECT_EQ(calls[0].type, plat::os::kMbOk);
    EXPECT_EQ(lights->capsuleCount, 128u);
    lights->RemoveCapsuleLight(40);
    lights->RemoveCapsuleLight(40);  // unknown now: nothing
    EXPECT_EQ(lights->capsuleCount, 127u);
    EXPECT_EQ(lights->AddCapsuleLight(Capsule(0, 1)), 40);  // the first free index
    lights->ClearCapsuleLights();
    EXPECT_EQ(lights->capsuleCount, 0u);
    EXPECT_EQ(lights->capsuleTable[0], nullptr);
}

// A capsule of zero length has no direction to normalise. Its axis must come out as zeros, since
// dividing by the length would put not-a-number into the distance test. The radius of 2 is stored
// squared as 4.
TEST_F(LightManagerTest, ACapsuleWhoseEndsCoincideLightsAsAPointAtItsEnd) {
    SLightCapsuleDesc d = Capsule(3, 3);
    d.endA[2] = d.endB[2] = -5;
    const int32_t index = lights->AddCapsuleLight(d);
    ASSERT_EQ(index, 0);
    const SLightCapsuleLink* c = lights->capsuleTable[0];
    EXPECT_EQ(c->axis[0], 0.0f);
    EXPECT_EQ(c->axis[2], 0.0f);
    EXPECT_EQ(c->bLength[3], 0.0f);
    EXPECT_EQ(c->radiusSq[0], 4.0f);
    lights->PostUpdate();
    // One unit along x from the shared end at (3, 0, -5), so inside the radius of 2.
    const float p[4] = {4, 0, -5, 0};
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(Log().last[2].position[0], 3.0f);
    EXPECT_EQ(Log().last[2].position[2], -5.0f);
}

TEST_F(LightManagerTest, CapsuleConesLimitWhereTheyLight) {
    SLightCapsuleDesc d = Capsule(0, 10);  // from A along +x: yaw A to B is 0x4000
    d.coneA = 0x4000;                      // a quarter turn around the axis at A
    lights->AddCapsuleLight(d);
    const float yawAB = float(lights->capsuleTable[0]->yawAB);
    EXPECT_EQ(yawAB, float(0x4000));
    lights->PostUpdate();
    // One unit from the segment and about 11 degrees off the axis as seen from A, so it passes
    // both the radius and the cone.
    const float inside[4] = {5, 0, 1, 0};  // nearly along the axis from A
    lights->BindCharaLightsAt(inside);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    // About 1.12 units from A, which is within the radius of 2, so it is the cone that must reject
    // this point.
    const float behind[4] = {-1, 0, 0.5f, 0};  // behind A: outside its cone
    lights->BindCharaLightsAt(behind);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
}

TEST_F(LightManagerTest, BankLightsFillTheTableAndTheSphereTable) {
    // The id doubles as the slot in both tables. The start-disabled flag turns into enabled 0, and
    // the spot angle keeps its low 16 bits, so 0x12345 is stored as 0x2345.
    SLightPointDesc d = PointLight(12, 1, 2, 3, 4);
    d.flags = kPointLightStartsDisabled;
    d.spotAngle = 0x12345;
    EXPECT_EQ(lights->AddBankLight(d), 12);
    ASSERT_NE(lights->bankTable[12], nullptr);
    EXPECT_EQ(lights->bankTable[12]->desc.enabled, 0u);
    EXPECT_EQ(lights->bankTable[12]->desc.spotAngle, 0x2345u);
    EXPECT_EQ(lights->bankTable[12]->desc.radiusSq[3], 16.0f);
    EXPECT_EQ(lights->sphereTable[12][0], 1.0f);
    // The sphere stored for a light of radius 4 has radius 5, so it is larger than the light
    // itself.
    EXPECT_EQ(lights->sphereTable[12][3], 5.0f);
    EXPECT_EQ(lights->FindFreePointLightIndex(0), 0u);
    EXPECT_EQ(lights->FindFreePointLightIndex(1), 0u);
    // An id the table cannot hold is refused: other subsystems index the table with bank ids.
    EXPECT_EQ(lights->AddBankLight(PointLight(kBankLights, 0, 0, 0, 1)), -1);
    // This id would be -1 if read as signed, so the range check must hold for it too.
    EXPECT_EQ(lights->AddBankLight(PointLight(0xFFFFFFFFu, 0, 0, 0, 1)), -1);
    lights->RemoveBankLight(kBankLights + 5);
    lights->RemoveBankLight(12);
    EXPECT_EQ(lights->bankTable[12], nullptr);
    EXPECT_EQ(lights->bankLights.next_owner(), nullptr);
}

TEST_F(LightManagerTest, ForcedLightsJoinTheListsOfTheComingFrame) {
    lights->AddBankLight(PointLight(30, 0, 0, -5, 2));
    // The description carries id 99, but the slot argument decides which light changes, and the
    // stored id must go on matching that slot.
    SLightPointDesc moved = PointLight(99, 0, 0, -20, 3);
    lights->SetPointLightFromDesc(kBankLights, moved, 1);  // out of range: ignored
    lights->SetPointLightFromDesc(31, moved, 1);           // no such light: ignored
    EXPECT_EQ(lights->forcedCount, 0u);
    lights->SetPointLightFromDesc(30, moved, 1);
    EXPECT_EQ(lights->forcedCount, 1u);
    EXPECT_EQ(lights->bankTable[30]->desc.id, 30u);  // the id stays the bank index
    EXPECT_EQ(lights->sphereTable[30][2], -20.0f);
    lights->PostUpdate();
    // PostUpdate uses up the forced entries, and the light appears once in the character list
    // although it is also in the bank.
    EXPECT_EQ(lights->forcedCount, 0u);
    ASSERT_EQ(lights->charaCount, 1u);
    uint16_t ids[2];
    const float p[4] = {0, 0, -20, 0};
    EXPECT_EQ(lights->FindLightsAt(0, p, ids), 1);
    EXPECT_EQ(ids[0], 30);
}

TEST_F(LightManagerTest, TheFramesListsReachTheHighestBankLightAndFollowItDown) {
    // BankLightsEnd is one past the highest occupied slot, so it is 0 for an empty bank and bounds
    // the frame's walk over the table.
    EXPECT_EQ(lights->BankLightsEnd(), 0u);
    lights->PostUpdate();  // an empty bank culls nothing
    EXPECT_EQ(lights->charaCount, 0u);
    // A light in the first slot and one in the last, both in view.
    lights->AddBankLight(PointLight(0, 0, 0, -5, 2));
    lights->AddBankLight(PointLight(kBankLights - 1, 1, 0, -6, 2));
    EXPECT_EQ(lights->BankLightsEnd(), kBankLights);
    lights->PostUpdate();
    ASSERT_EQ(lights->charaCount, 2u);
    // Summing the ids checks which lights are listed without relying on their order.
    EXPECT_EQ(lights->charaVisible[0]->id + lights->charaVisible[1]->id, kBankLights - 1);
    // The top light goes: the walk ends after the first slot, and what the last slot saw is not listed.
    lights->RemoveBankLight(kBankLights - 1);
    EXPECT_EQ(lights->BankLightsEnd(), 1u);
    lights->PostUpdate();
    ASSERT_EQ(lights->charaCount, 1u);
    EXPECT_EQ(lights->charaVisible[0]->id, 0u);
    // Lights added above the old end are culled and listed in the next frame.
    lights->AddBankLight(PointLight(700, 0, 0, -7, 2));
    lights->AddBankLight(PointLight(701, 0, 0, -8, 2));
    EXPECT_EQ(lights->BankLightsEnd(), 702u);
    lights->PostUpdate();
    ASSERT_EQ(lights->charaCount, 3u);
    // 0 + 700 + 701, again whatever the order.
    EXPECT_EQ(lights->charaVisible[0]->id + lights->charaVisible[1]->id + lights->charaVisible[2]->id, 1401u);
}

TEST_F(LightManagerTest, AnimatedRecordsStandInForTheirBankLights) {
    SLightPointDesc anim = PointLight(77, 0, 0, -5, 6);
    const int32_t animId = lights->AddAnimLight(anim);
    EXPECT_EQ(animId, 77);
    SLightPoint* record = lights->FindAnimLight(77);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(lights->FindAnimLight(-1), nullptr);
    // The bank light itself is 100 units from the bound point with a radius of 1, so a hit there
    // can come from the linked record alone. The binding then reports 77, not 3.
    SLightPointDesc bank = PointLight(3, 100, 0, -5, 1);
    bank.animLink = record;
    lights->AddBankLight(bank);
    lights->PostUpdate();
    const float p[4] = {0, 0, -5, 0};
    lights->BindCharaLightsAt(p);  // the animated record's position and radius light the draw
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(lights->lastBinding[0].idA, 77);
    lights->RemoveAnimLight(77);
    // The bank light outlives the animated record and holds a raw pointer to it, so removing the
    // record has to clear that pointer.
    EXPECT_EQ(lights->bankTable[3]->desc.animLink, nullptr);  // no link is left dangling
    lights->ClearPointLights();
    EXPECT_EQ(lights->charaCount, 0u);
}

TEST_F(LightManagerTest, RemovingABankLightDestroysItsAnimatedEntity) {
    CActionLightAnimation* animation = Animation();
    ASSERT_NE(animation, nullptr);
    SLightPointDesc d = PointLight(5, 0, 0, 0, 1);
    const int32_t id = animation->AddLight(&d, 0, nullptr, 0);
    ASSERT_NE(id, -1);
    EXPECT_EQ(animation->EntityCount(), 1u);
    // The entity id and the record link go into the description before it is added. Through them,
    // removing the bank light also takes down the entity and its animated record.
    d.animId = id;
    d.animLink = lights->FindAnimLight(id);
    lights->AddBankLight(d);
    lights->RemoveBankLight(5);
    EXPECT_EQ(animation->EntityCount(), 0u);
    EXPECT_EQ(lights->FindAnimLight(id), nullptr);
}

}  // namespace point_lights_cases
}  // namespace
