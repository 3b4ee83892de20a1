// The fighter and player services the street chips call by default: the gang member handed back to the
// battle, the scripted motion of the battle set-up, the player's mode word and push-back, his free state for
// a companion's hand, and the speed scale the chips write into a human's motion.
#include <gtest/gtest.h>

#include <cstring>

#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/fighter/player.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/bystander_onlookers.h"
#include "src/wanderer/encounter_hooks.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/story_chips.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

using WireFighterServicesTest = EntityWorldTest;

// Only a fighter that scripted control holds (or is about to) goes back to neutral, with the entry mode given.
TEST_F(WireFighterServicesTest, TheBattleModeHandsOnlyAScriptedFighterBackToNeutral) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t requested;
        bool locked;
        int32_t wantRequested;
    };
    const Case cases[] = {
        {"in the scripted state", kStateScripted, -1, false, kStateNeutral},
        {"about to enter it", kStateNeutral, kStateScripted, false, kStateNeutral},
        {"reacting to a hit", kStateDamage, -1, false, -1},
        {"scripted but locked", kStateScripted, -1, true, -1},
    };
    for (const Case& c : cases) {
        Fighter f;
        f.state = c.state;
        f.RequestState(c.requested);
        f.neutralEntryMode = 7;
        if (c.locked) f.SetStateLock();
        EncounterSetBattleMode(&f, 0);
        EXPECT_EQ(f.GetRequestedState(), c.wantRequested) << c.what;
        if (c.wantRequested == kStateNeutral) {
            EXPECT_EQ(f.neutralEntryMode, 0) << c.what;
        }
    }
    EncounterSetBattleMode(nullptr, 0);  // no fighter: nothing
}

// The battle set-up puts a gang member under scripted motion: the scripted state with the motion it plays.
TEST_F(WireFighterServicesTest, TheBattleSetUpPutsTheFighterUnderScriptedMotion) {
    Fighter f;
    EncounterSetScriptedMotion(&f, 0, 4321);
    EXPECT_EQ(f.GetRequestedState(), kStateScripted);
    EXPECT_EQ(f.bodyMotion.code, 4321);
    const int32_t plays = f.bodyMotion.plays;
    EncounterSetScriptedMotion(&f, 0, 4321);  // already current: not restarted
    EXPECT_EQ(f.bodyMotion.plays, plays);
    EncounterSetScriptedMotion(nullptr, 0, 1);
}

// The player's mode word is his state, and a push from a waller is his touch hit at the waller's position,
// not taken while he already reacts to a hit.
TEST_F(WireFighterServicesTest, WallersReadThePlayersStateAndPushHimBackWithATouchHit) {
    OnlookerWorld world;
    EXPECT_EQ(world.PlayerModeWord(), -1);  // no player
    world.PushPlayerBackFrom(EntityVec4{1, 2, 3, 1});

    Player player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.state = kStatePickUp;
    EXPECT_EQ(world.PlayerModeWord(), 8);
    EXPECT_EQ(GetStoryCharacterHooks().playerModeWord(), 8u);

    player.state = kStateNeutral;
    world.PushPlayerBackFrom(EntityVec4{1, 2, 3, 1});
    EXPECT_EQ(player.queuedHit.kind, 5);
    EXPECT_EQ(player.queuedHit.power, 0.0f);
    EXPECT_EQ(player.queuedHit.point[0], 1.0f);
    EXPECT_EQ(player.queuedHit.point[2], 3.0f);

    player.queuedHit = FighterQueuedHit{};
    player.state = kStateDamage;
    GetStoryCharacterHooks().pushPlayerBack(EntityVec4{4, 5, 6, 1});
    EXPECT_EQ(player.queuedHit.kind, 0) << "no push while he reels from a hit";
    player.state = kStateNeutral;
    GetStoryCharacterHooks().pushPlayerBack(EntityVec4{4, 5, 6, 1});
    EXPECT_EQ(player.queuedHit.point[1], 5.0f);
    slots.Reset();
}

// A companion takes the player's hand only while he is free (neutral, not locked) and faces no wall.
TEST_F(WireFighterServicesTest, ACompanionTakesTheHandOnlyOfAFreePlayerFacingNoWall) {
    struct Case {
        const char* what;
        int32_t state;
        bool locked;
        uint64_t facingWall;
        int32_t want;
    };
    const Case cases[] = {
        {"free", kStateNeutral, false, 0, 1},
        {"an old wall contact", kStateNeutral, false, 2, 1},
        {"running", kStateRun, false, 0, 0},
        {"locked in neutral", kStateNeutral, true, 0, 0},
        {"facing a wall now", kStateNeutral, false, 1, 0},
    };
    EXPECT_EQ(StalkerPlayerMayHoldHands(), 0);  // no player
    for (const Case& c : cases) {
        Player player;
        zelk_test::TestFighterSlots slots;
        slots.SetPlayer(&player);
        player.state = c.state;
        if (c.locked) player.SetStateLock();
        player.facingWallHistory = c.facingWall;
        EXPECT_EQ(StalkerPlayerMayHoldHands(), c.want) << c.what;
        slots.Reset();
    }
}

// The story chips' motion speed and the special-wall member's speed scale are the human motion's speed scale.
TEST_F(WireFighterServicesTest, ChipsWriteTheMotionsSpeedScale) {
    Human human;
    human.m_motion = new Motion::HumanMotion(&human, 0);
    GetStoryChipHooks().setMotionSpeed(&human, 1.5f);
    EXPECT_FLOAT_EQ(human.m_motion->GetSpeedScale(), 1.5f);
    GetOnlookerWorld().SetSpeedScale(&human, 0.8f);
    EXPECT_FLOAT_EQ(human.m_motion->GetSpeedScale(), 0.8f);
    StorySetMotionSpeed(&human, 0.0f);
    EXPECT_FLOAT_EQ(human.m_motion->GetSpeedScale(), 0.0f);
    delete human.m_motion;
    human.m_motion = nullptr;
    Human bare;  // no motion: nothing to write
    StorySetMotionSpeed(&bare, 2.0f);
    GetOnlookerWorld().SetSpeedScale(nullptr, 2.0f);
}

// The onlookers' look at a walker: the timid flag of its kind in the walker kind table, the heavy build that
// watches with action set 14, and the special-wall member's pending motion applied at once at its own rate.
TEST_F(WireFighterServicesTest, OnlookersReadTheKindTableTheHeavyBuildAndApplyThePendingMotion) {
    OnlookerWorld world;
    Human human;
    human_draw::CHumanInfo info;
    info.m_kind = 7;
    EXPECT_FALSE(world.IsTimid(&human));  // no info
    human.GetDraw()->m_info = &info;
    EXPECT_FALSE(world.IsTimid(&human));
    const uint32_t saved = g_WalkerKindTable[7];
    g_WalkerKindTable[7] = 0x1000;
    EXPECT_TRUE(world.IsTimid(&human));
    g_WalkerKindTable[7] = 0x0FFF;
    EXPECT_FALSE(world.IsTimid(&human));
    g_WalkerKindTable[7] = saved;
    human.GetDraw()->m_info = nullptr;

    human.m_motion = new Motion::HumanMotion(&human, 0);
    struct Case {
        uint32_t drawFlags;
        int32_t bank;
        bool want;
    };
    for (const Case& c : {Case{0x20000, 23, true}, Case{0x20000, 51, true}, Case{0x20000, 41, false}, Case{0, 23, false}}) {
        human.GetDraw()->m_flags = c.drawFlags;
        human.m_motion->bank = c.bank;
        EXPECT_EQ(world.WatchesWithSet14(&human), c.want) << c.drawFlags << " " << c.bank;
    }
    human.GetDraw()->m_flags = 0;

    human.m_motion->pendingId = 12;
    human.m_motion->requestFlags = 0;
    human.m_motion->playSpeed = 0.8f;
    world.ApplyPendingMotion(&human);
    EXPECT_NE(human.m_motion->requestFlags & Motion::kRequestCut, 0u) << "the pending motion starts without a transition";
    EXPECT_EQ(human.m_motion->playSpeed, 1.0f);
    delete human.m_motion;
    human.m_motion = nullptr;
    world.ApplyPendingMotion(&human);
    EXPECT_FALSE(world.WatchesWithSet14(&human));
}

// The guide counts police officers by the model they wear: the name in the draw's model key.
TEST_F(WireFighterServicesTest, AHumansModelNameIsTheNameInItsDrawsKey) {
    Human human;
    EXPECT_EQ(StoryModelName(&human), nullptr);  // no model
    EXPECT_EQ(StoryModelName(nullptr), nullptr);
    MakeNameKey(human.GetDraw()->m_modelKey, "C_EM_K_POLICE_03");
    EXPECT_STREQ(GetStoryCharacterHooks().modelName(&human), kKorvNaviPoliceModel);
    // A name of the key's full 30 characters still ends.
    MakeNameKey(human.GetDraw()->m_modelKey, "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(StoryModelName(&human), "abcdefghijklmnopqrstuvwxyz0123");
}

reactive_object* WireServicesMakeObject(const uint8_t key[16], const EntityVec4&, const float*, int32_t, int32_t, int32_t,
                                       int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    uint8_t big[16];
    MakeUpperNameKey16("ACBIG0001", big);
    o->params.kind = std::memcmp(key, big, 16) == 0 ? 12 : 1;
    return o;
}

// Onlookers take props into their hands and let go of one hand or both; a passer-by taken as a bystander
// empties its hands, and the kind of what its first hand holds decides whether it gets a carried item.
TEST_F(WireFighterServicesTest, OnlookersAndBystandersTakeAndDropPropsThroughTheHumansHands) {
    g_ReactiveObjectFactory = &WireServicesMakeObject;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    OnlookerWorld world;
    Human human;
    EXPECT_EQ(BystanderHeldObjectKind(&human), -1);
    world.SpawnHeldObject(&human, "ACBIG0001", 0);
    world.SpawnHeldObject(&human, "ACQEB0101", 1);
    const HumanArmsSlots* hands = human.GetHands();
    ASSERT_NE(hands->GetObjectInHand(0), nullptr);
    ASSERT_NE(hands->GetObjectInHand(1), nullptr);
    EXPECT_EQ(GetBystanderHooks().heldObjectKind(&human), 12);
    world.DropHeldObject(&human, 1);  // the phone goes, the first hand keeps its object
    EXPECT_EQ(hands->GetObjectInHand(1), nullptr);
    EXPECT_NE(hands->GetObjectInHand(0), nullptr);
    world.SpawnHeldObject(&human, "ACQEB0101", 1);
    world.DropHeldObject(&human, 3);
    EXPECT_EQ(hands->GetHeldMask(), 0u);
    world.SpawnHeldObject(&human, "ACQEB0101", 1);
    GetBystanderHooks().dropHeldObject(&human);
    EXPECT_EQ(hands->GetHeldMask(), 0u);
    world.SpawnHeldObject(nullptr, "ACQEB0101", 1);
    world.DropHeldObject(nullptr, 3);
    EXPECT_EQ(BystanderHeldObjectKind(nullptr), -1);
    g_ReactiveObjectFactory = nullptr;
}

// Crosswalk walkers and street chips take and drop props through any human's own hands, not only a fighter's.
TEST_F(WireFighterServicesTest, WalkersAndStreetChipsHoldPropsInTheHumansOwnHands) {
    g_ReactiveObjectFactory = &WireServicesMakeObject;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    Human human;
    const HumanArmsSlots* hands = human.GetHands();
    WalkBody walk;
    walk.SpawnHeldObject(&human, "ACQEB0101", 3, 0);
    EXPECT_NE(hands->GetHeldMask(), 0u);
    walk.HoldNothing(&human, 3);
    EXPECT_EQ(hands->GetHeldMask(), 0u);
    walk.SpawnHeldObject(nullptr, "ACQEB0101", 3, 0);
    walk.HoldNothing(nullptr, 3);

    ReactBody react;
    Entity* first = react.SpawnProp("ACYAM0007");
    Entity* second = react.SpawnProp("ACYAM0006");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    react.HoldProp(&human, 1, first);
    react.HoldProp(&human, 0, second);
    EXPECT_EQ(hands->GetObjectInHand(1), first);
    EXPECT_EQ(hands->GetObjectInHand(0), second);
    react.HoldProp(&human, 0, nullptr);  // no prop: the hands let go
    EXPECT_EQ(hands->GetHeldMask(), 0u);
    g_ReactiveObjectFactory = nullptr;
}

// The sitter's phone and the smoker's props come and go through the walker's talk emotion.
TEST_F(WireFighterServicesTest, InterestAndSmokingChipsHandPropsThroughTheTalkEmotion) {
    g_ReactiveObjectFactory = &WireServicesMakeObject;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    Human human;  // made with its own talk emotion
    auto* own = static_cast<HumanTalkEmotion*>(human.FindModuleByName(kHumanTalkEmotionName));
    ASSERT_NE(own, nullptr);
    HumanTalkEmotion& talk = *own;
    const HumanArmsSlots* hands = human.GetHands();

    GetInterestChipHooks().setHeldProp(&human, 1);
    EXPECT_NE(hands->GetObjectInHand(1), nullptr);
    GetInterestChipHooks().setHeldProp(&human, 0);
    EXPECT_EQ(hands->GetHeldMask(), 0u);

    GetInterestChipHooks().playTalkEmotion(&human, true);  // the seated walker's phone
    EXPECT_NE(hands->GetObjectInHand(0), nullptr);
    EXPECT_NE(talk.propMask & HumanTalkEmotion::PropBit(1), 0u);
    GetInterestChipHooks().playTalkEmotion(&human, false);
    EXPECT_EQ(hands->GetObjectInHand(0), nullptr);

    talk.Play(2, 1, 0, 0);
    talk.Play(3, 1, 0, 0);
    GetStalkerChipHooks().playEmotion(&human, 3);  // the smoker's cigarette, then its lighter
    EXPECT_EQ(hands->GetObjectInHand(0), nullptr);
    EXPECT_NE(hands->GetObjectInHand(1), nullptr);
    GetStalkerChipHooks().playEmotion(&human, 2);
    EXPECT_EQ(hands->GetHeldMask(), 0u);
    EXPECT_EQ(talk.propMask, 0u);

    Human bare;  // its talk emotion taken out: nothing happens
    delete bare.RemoveModuleByName(kHumanTalkEmotionName);
    GetInterestChipHooks().setHeldProp(&bare, 1);
    GetStalkerChipHooks().playEmotion(nullptr, 1);
    EXPECT_EQ(bare.GetHands()->GetHeldMask(), 0u);
    g_ReactiveObjectFactory = nullptr;
}

}  // namespace
