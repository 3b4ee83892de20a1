/*
 * Exercises what the fighter manager does with objects in a battle: it drops weapons when a
 * category runs short, lets flying objects wear breakable ones, and sounds and shows those
 * impacts. The fixture installs an action manager and an object factory first; the actions created
 * afterwards belong to that manager and go with its DestroyAll. Chance is fixed through the random
 * generator's state, and contact is decided by the test's own object class. Outcomes are read from
 * the object count, durability, impactPairs, recorded cues and live effect counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/fighter/fighter_sounds.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace manager_objects_test {

// A generator state whose next draw is a multiple of 60 (or, with `hit` false, one that is not).
uint32_t SeedForDraw(bool hit) {
    // Tries each 15-bit state and applies the generator's step to it, so the formula has to match
    // the one in random15. For false, state 0 fits at once: it draws 127, which leaves 7 when
    // divided by 60. For true, the first fit is 1549: 1549 * 85 + 127 is 131792, which masks to
    // 720, or 12 * 60.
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
    // Reports contact for whichever part is asked about and at whatever distance, so a miss for
    // range must come from the manager's own check.
    bool SweepPartAgainst(reactive_object* target, int32_t, int32_t, float point[3], float direction[3]) override {
        // Without the null check, a null target would equal an unset meets and go on to
        // GetPosition.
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

// Everything spawned in these tests is a StrikingObject, which is what makes the static_casts in
// Pair valid.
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
        // Must be set before the two actions are created, because they are handed to this manager
        // and are freed through it.
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &MakeStrikingObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
        // This is a global that opens impacts, so it goes back to 0 for the next test.
        EscapeMissionStandIn = 0;
    }
    reactive_object* Spawn(const char* name, float x, float z) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName(name, 0, 1, 1, &id);
        // Replaces the position chosen by the spawn, so distances between objects are exact.
        o->SetPosition(EntityVec4{x, 0, z, 0});
        return o;
    }
    // A breakable object and a flying one that strikes it.
    std::pair<reactive_object*, reactive_object*> Pair(float x, float distance) {
        auto* a = static_cast<StrikingObject*>(Spawn("SIGN", x, 0));
        // Bit 15 marks the object as breakable; each impact that counts then takes 10 off its
        // durability.
        a->params.flags = 1u << 15;
        a->targetParts = 1;
        a->durability = 100;
        // The gap lies along x alone, so distance is the full range between the two: 2.9 is struck
        // and 3.1 is not.
        auto* b = static_cast<StrikingObject*>(Spawn("BOTTLE", x + distance, 0));
        b->state |= kObjFlying;
        // Both parts meet the same target, yet one step costs it 10 and not 20, because the pair
        // counts once.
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
    // With every category short, a draw that is not a multiple of 60 still drops nothing.
    g_Random15State = SeedForDraw(false);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* w = arms->GetObject(0);
    // Sixteen key characters and a terminator.
    char name[17];
    ReadNameKey16(w->params.key, name);
    EXPECT_STREQ(name, "WETUJ0035");
    EntityVec4 at;
    w->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, -23.5438f);
    EXPECT_FLOAT_EQ(at.z, -71.53282f);
    EXPECT_EQ(w->motionStarted, 1);
    // The category is drawn at random, so the test accepts each of the three and then fills in the
    // other two around it.
    EXPECT_GE(w->motionCategory, 0);
    EXPECT_LE(w->motionCategory, 2);
    EXPECT_FLOAT_EQ(w->motionAngle, 0.0f);
    // With one of each category there is no candidate left.
    for (int32_t c = 0; c < 3; ++c)
        if (c != w->motionCategory) Spawn("WETUJ0035", 0, 0)->StartMotionObject(0.0f, c);
    // The earlier drop used up draws, so the state is set again; the count staying at 3 is then
    // due to the categories and not to chance.
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    // Other battles drop nothing.
    fighters->battleEventIndex = 7;
    // Emptying the field makes the categories short again, so with a lucky draw the zero below can
    // come just from the battle's index.
    arms->DeleteAllEntities();
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    EXPECT_EQ(arms->GetObjectCount(), 0u);
}

TEST_F(ManagerObjects, EventThirtyNineUsesTheSecondSpotAndStartsTheAngle) {
    // The draw is the same as for index 2, so the different x and the non-zero angle follow from
    // the index alone.
    fighters->battleEventIndex = 39;
    g_Random15State = SeedForDraw(true);
    fighters->ScatterBattleWeapons();
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    EntityVec4 at;
    arms->GetObject(0)->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, -66.77921f);
    EXPECT_FLOAT_EQ(arms->GetObject(0)->motionAngle, 2.1816616f);
}

// Durability goes 100, 90, 90, 80: a remembered pair is skipped until the mover lands and a
// further step releases it. An entry holds the mover's id first and the struck object's second,
// and a first id of 0 marks a free entry.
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
    // Pairs stand 20 apart with a gap of 0.5 inside each, so a bottle has just its own sign in
    // range.
    for (int i = 0; i < 5; ++i) signs[i] = Pair(float(i) * 20.0f, 0.5f).first;
    fighters->ResolveObjectImpacts();
    for (reactive_object* s : signs) EXPECT_EQ(s->durability, 90);
    // The first four impacts fill the table, which is why the fifth sign drops to 80 on the second
    // step while the first stays at 90.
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
    // One check covers both calls: the closed battle and the open one in which 3.1 is out of
    // range.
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

struct HeardCue {
    uint32_t cue;
    int32_t category;
    float at[3];
};
// The sink's lambdas capture nothing, so they record here; the loop empties it before each row.
std::vector<HeardCue> g_heard;

// In the manager's post-update the struck object sounds its kind's impact cue at the contact point (only a
// kind marked for it), and the particle manager plays the hit there: the kind's own effect when its row
// carries one, else the default hit.
TEST_F(ManagerObjects, AnImpactSoundsTheStruckKindsCueAndPlaysItsHitEffectWhereItWasStruck) {
    constexpr int32_t kOwnEffect = 77010001;
    constexpr int32_t kCue = 0x00050003;
    struct Case {
        const char* what;
        // Bit 15 lets the object be struck. Bit 20 admits the kind's own cue and effect; without
        // it the second row is silent and plays the default hit.
        uint32_t flags;
        int32_t cue;
        int32_t cueHeard;  // -1 none
        int32_t effect;
    } const cases[] = {
        {"marked kind with a cue", (1u << 15) | (1u << 20), kCue, kCue, kOwnEffect},
        {"kind not marked for its cue", 1u << 15, kCue, -1, kPtcDefaultHitId},
        {"marked kind without a cue", (1u << 15) | (1u << 20), -1, -1, kOwnEffect},
    };
    EscapeMissionStandIn = 1;
    const FighterSoundSink previous = SetFighterSoundSink(
        [](uint32_t cue, int32_t category, const float* at) -> int32_t {
            g_heard.push_back({cue, category, {at != nullptr ? at[0] : -1.0f, at != nullptr ? at[1] : -1.0f,
                                               at != nullptr ? at[2] : -1.0f}});
            return 1;
        },
        [](int32_t) {});
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    // Both effects get bodies, so playing the wrong one would show up in the counts.
    zelk_test::add_ptc_bodies(*ptc, {kOwnEffect, kPtcDefaultHitId});
    for (const Case& c : cases) {
        g_heard.clear();
        arms->DeleteAllEntities();
        // Frees the entry the previous row filled, so that an old pair cannot hold back this row's
        // impact.
        fighters->impactPairs[0][0] = fighters->impactPairs[0][1] = 0;
        // The effect that must not play; its unchanged count shows that one effect replaces the
        // other and they do not both start.
        const int32_t other = c.effect == kOwnEffect ? kPtcDefaultHitId : kOwnEffect;
        const int32_t before = ptc->CountLive(uint32_t(c.effect));
        const int32_t otherBefore = ptc->CountLive(uint32_t(other));
        ArmsParameter row{};
        // The row starts zeroed, but the value for none is -1, so the unused entries are filled in
        // explicitly.
        for (int32_t& id : row.effect_ids) id = -1;
        for (int32_t& id : row.sound_ids) id = -1;
        row.flags_a = c.flags;
        row.durability = 100;
        // With the other entries at -1, a match shows that the impact reads its effect from index
        // 0 and its cue from index 2.
        row.effect_ids[0] = kOwnEffect;
        row.sound_ids[2] = c.cue;
        auto [sign, bottle] = Pair(4.0f, 1.0f);
        (void)bottle;
        sign->param = &row;
        sign->params.flags = c.flags;
        // Going through PostUpdate also shows that the impacts are resolved as part of the
        // manager's frame.
        fighters->PostUpdate();
        EXPECT_EQ(sign->durability, 90) << c.what;
        if (c.cueHeard == -1) {
            EXPECT_TRUE(g_heard.empty()) << c.what;
        } else {
            ASSERT_EQ(g_heard.size(), 1u) << c.what;
            EXPECT_EQ(g_heard[0].cue, uint32_t(c.cueHeard)) << c.what;
            EXPECT_EQ(g_heard[0].category, 18) << c.what;
            EXPECT_FLOAT_EQ(g_heard[0].at[0], 4.0f) << c.what;  // the contact point
        }
        EXPECT_EQ(ptc->CountLive(uint32_t(c.effect)), before + 1) << c.what;
        EXPECT_EQ(ptc->CountLive(uint32_t(other)), otherBefore) << c.what;
        // The row is local to this pass of the loop, so the object lets go of it before either is
        // destroyed.
        sign->param = nullptr;
        arms->DeleteAllEntities();
    }
    SetFighterSoundSink(previous);
}

}  // namespace manager_objects_test
}  // namespace
