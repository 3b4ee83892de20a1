/*
 * Runs the display chips against a real owner and checks the traces they leave elsewhere: requests
 * in the map icon frame, particles in the effect manager, a highlight module on the owner. A chip
 * is created while the owner is the runner's current one, set up, put into the fixture's slot, and
 * then stepped and released through it. The icon frame, the talk state, the pose body and the
 * story hooks outlive a single chip, so tests reset them before relying on them. The last two
 * tests cover the default pose body and the default story hook, without stepping anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/effect/entity_highlight.h"
#include "src/human.h"
#include "src/map/map_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/story_chip_start.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/wanderer/idle_pose_fixture.h"

namespace {

// A chip placed in slot belongs to the runner and is released in TearDown if the test has not done
// so. A chip that never gets there has to be deleted by the test itself, or the pool count at the
// end is short.
class DisplayChips : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        // Taken after the pool is set up and before any chip exists, so equality in TearDown means
        // that each block came back.
        freeAtStart = AIChipPool::FreeCount();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        // Bodies exist for effects 3, 4 and 5 only, the three that the head sign table is expected
        // to name.
        zelk_test::add_ptc_bodies(*ptc, {3, 4, 5});
        EndMapIconFrame();
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        // Set again because the current owner is shared state that a test may have changed, and
        // the chips' exits work on the owner.
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        // An aura's exit only switches the highlight off and leaves the module on the owner, so it
        // is taken off and deleted here.
        if (EntityModule* m = owner.RemoveModuleByName(kEntityHighlightModuleName)) delete m;
        SetChipPoseBody(nullptr);
        EndMapIconFrame();
        EntityWorldTest::TearDown();
    }
    // One frame for the tree in slot. The owner is set first because the runner takes it from
    // shared state, not from an argument.
    void Step() {
        AIChipRunner::SetCurrentOwner(&owner);
        AIChipRunner::Step(&slot);
    }

    Human owner;
    AIChip* slot = nullptr;
    CActionPtcMan* ptc = nullptr;
    uint32_t freeAtStart = 0;
};

TEST_F(DisplayChips, TheMapIconIsAskedForEveryFrameWithTheChosenHeading) {
    IdleRecordingPose pose;
    SetChipPoseBody(&pose);
    // Bone 4 looks along +x: its forward axis (row 2) is (1, 0, 0).
    pose.bones[4] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    owner.SetAngle(0x1234);
    struct Case {
        int32_t source;
        int32_t heading;
    };
    // The three ways to a heading: the owner's own angle, a bone's forward axis (+x gives 0x4000),
    // and the owner's angle again as the fallback when the bone has no matrix.
    const Case kCases[] = {{kDispOwnHeading, 0x1234}, {4, 0x4000}, {9, 0x1234}};  // bone 9: no matrix to be had
    for (const Case& c : kCases) {
        // Emptied before the chip is made, so the single request counted next can only come from
        // its creation.
        EndMapIconFrame();
        AIChip* item = CreateDispMapItemChild(15, c.source);
        ASSERT_EQ(GetMapIconFrame().count, 1u);  // the first request comes with the set-up
        EXPECT_EQ(GetMapIconFrame().requests[0].heading, c.heading) << c.source;
        slot = item;
        for (int frame = 0; frame < 3; ++frame) {
            EndMapIconFrame();  // the map forgets its icons each frame
            Step();
            ASSERT_EQ(GetMapIconFrame().count, 1u);
            const MapIconRequest& r = GetMapIconFrame().requests[0];
            EXPECT_EQ(r.icon, 15u);
            EXPECT_EQ(r.entity, &owner);
            EXPECT_EQ(r.value, 0);
            EXPECT_EQ(r.heading, c.heading) << c.source;
        }
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(DisplayChips, MapIconsOfAnEarlierFrameAreForgottenWhenNoMapDrawsThem) {
    AIChip* item = CreateDispMapItemChild(15, kDispOwnHeading);
    slot = item;
    // No map forgets the requests here: a hundred frames must not fill the frame's 64 places.
    for (int frame = 0; frame < 100; ++frame) {
        // The advancing counter is what marks the stored requests as old. With it standing still
        // they add up, as the last step of this test shows with a count of 2.
        ++manager->m_totalFrameCounter;
        Step();
        ASSERT_EQ(GetMapIconFrame().count, 1u) << frame;
        EXPECT_EQ(GetMapIconFrame().refused, 0u);
    }
    Step();  // a second request in the same frame joins the first
    EXPECT_EQ(GetMapIconFrame().count, 2u);
    AIChipRunner::ReleaseTree(&slot);
}

TEST_F(DisplayChips, TheHeadSignFloatsAboveTheHeadAndHidesDuringATalk) {
    owner.SetPositionRaw(EntityVec4{2, 0, 3, 1});
    auto* sign = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
    sign->Begin(1);
    ASSERT_NE(sign->m_sign.get(), nullptr);
    EXPECT_EQ(sign->m_sign.get()->m_effectId, 5u);
    slot = sign;
    Step();
    CPtcInstance* instance = sign->m_sign.get();
    EntityVec4 head{};
    owner.GetOverheadPosition(&head);  // no bone matrices here: the head's top stands in
    EXPECT_FLOAT_EQ(instance->m_matrix[12], head.x);
    // The sign hangs 0.4 above the overhead position; x and z are taken over unchanged.
    EXPECT_FLOAT_EQ(instance->m_matrix[13], head.y + 0.4f);
    EXPECT_FLOAT_EQ(instance->m_matrix[14], head.z);
    EXPECT_EQ(instance->m_visible, 1);
    cccc->OpenSmokingTalk();  // a talk under way
    ASSERT_NE(cccc->talkPlayer, nullptr);
    Step();
    // Hidden, not deleted: the same instance is shown again once the talk has ended.
    EXPECT_EQ(instance->m_visible, 0);
    cccc->EndTalk();
    Step();
    EXPECT_EQ(instance->m_visible, 1);
    const size_t live = ptc->LiveCount();
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(ptc->LiveCount(), live - 1);  // the sign leaves with its chip
}

TEST_F(DisplayChips, HeadSignsOfTheTableAndOutsideIt) {
    struct Case {
        int32_t index;
        int32_t effect;  // -1: no sign
    };
    // Indices 0 to 2 are the whole table; 3 and -1 lie just outside its two ends and must give no
    // particle.
    const Case kCases[] = {{0, 3}, {1, 5}, {2, 4}, {3, -1}, {-1, -1}};
    for (const Case& c : kCases) {
        auto* sign = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
        sign->Begin(c.index);
        CPtcInstance* instance = sign->m_sign.get();
        EXPECT_EQ(instance != nullptr ? int32_t(instance->m_effectId) : -1, c.effect) << c.index;
        slot = sign;
        for (int i = 0; i < 3; ++i) Step();
        EXPECT_EQ(slot, sign) << c.index;  // runs on, with or without a sign
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(DisplayChips, ASignSetUpAgainReplacesTheOldParticle) {
    auto* sign = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
    const size_t before = ptc->LiveCount();
    sign->Begin(0);
    sign->Begin(2);
    // Two set-ups add one live particle in total, so the second must have removed the first one's.
    EXPECT_EQ(ptc->LiveCount(), before + 1);
    ASSERT_NE(sign->m_sign.get(), nullptr);
    EXPECT_EQ(sign->m_sign.get()->m_effectId, 4u);
    sign->Begin(7);  // outside the table: no sign at all
    EXPECT_EQ(ptc->LiveCount(), before);
    // The sign was never put into slot, so the release in TearDown would not find it.
    delete sign;
}

TEST_F(DisplayChips, AHeadSignWhoseParticleIsGoneRunsOnQuietly) {
    auto* sign = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
    sign->Begin(0);
    slot = sign;
    // The chip's reference must become null when the manager deletes the particle. The steps that
    // follow would otherwise write a position into a dead instance.
    ptc->DeleteInstance(sign->m_sign.get());  // the effect limit took it back
    Step();
    Step();
    EXPECT_EQ(slot, sign);
    EXPECT_EQ(sign->m_sign.get(), nullptr);
}

// A chip of the talk kind to push over the aura.
class DisplayTalkStandIn : public AIChip {
public:
    int32_t Update() override { return kAIChipRunning; }
};

TEST_F(DisplayChips, TheAuraGoesDuringATalkAndItsExitSwitchesTheHighlightOff) {
    auto* aura = static_cast<AIChip_DispAura*>(CreateAIChipDispAura());
    aura->Begin();
    EntityHighlightModule* module = FindEntityHighlight(&owner);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->m_preset, 2);

    // Another kind's push or end leaves the highlight alone.
    AIChip* other = CreateAIChipEmpty();
    // The aura reacts by the kind of the chip handed to it, so an empty chip must change neither
    // the module nor its mode.
    aura->NotifySuspend(other);
    aura->NotifyResume(other);
    EXPECT_EQ(FindEntityHighlight(&owner), module);
    EXPECT_EQ(module->m_mode, 0);

    AIChip* talk = CreateAIChipOfKind<DisplayTalkStandIn>(kDispAuraTalkKind);
    // From here the old module pointer is dangling; it is fetched again before its next use.
    aura->NotifySuspend(talk);
    EXPECT_EQ(FindEntityHighlight(&owner), nullptr);  // removed and deleted
    aura->NotifyResume(talk);
    EXPECT_EQ(FindEntityHighlight(&owner), nullptr);  // the mode copy needs a module

    // A resume does not build a highlight, so one is put on by hand to give the mode something to
    // be written to.
    HighlightRequest request;
    SetHighlightPreset(&request, 2);
    SetEntityHighlight(&owner, request);
    aura->NotifyResume(talk);
    module = FindEntityHighlight(&owner);
    EXPECT_EQ(module->m_mode, 1);

    slot = aura;
    Step();
    EXPECT_EQ(slot, aura);  // runs for ever
    AIChipRunner::ReleaseTree(&slot);
    // Reading the module after the release is valid because the exit leaves it attached to the
    // owner.
    EXPECT_EQ(module->m_mode, 0);
    // Both were only passed to the notify calls and never joined the tree, so no release reaches
    // them.
    for (AIChip* c : {other, talk}) delete c;
}

TEST_F(DisplayChips, TheAurasExitTakesItsDelegatesAlong) {
    auto* aura = static_cast<AIChip_DispAura*>(CreateAIChipDispAura());
    // Added before Begin, so the exit has to pick out its own delegates and cannot simply empty
    // the list: one suspend delegate remains and no resume delegate.
    aura->AddSuspendDelegate([](void*, AIChip*) {}, nullptr);  // someone else's delegate stays
    aura->Begin();
    aura->Exit();
    int32_t suspends = 0, resumes = 0;
    for (AIChipDelegate* d = aura->m_suspendDelegates; d != nullptr; d = d->Next()) ++suspends;
    for (AIChipDelegate* d = aura->m_resumeDelegates; d != nullptr; d = d->Next()) ++resumes;
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 0);
    delete aura;
}

TEST_F(DisplayChips, TheDefaultPoseBodyReadsTheConversationData) {
    ChipPoseBody& pose = GetChipPoseBody();
    EXPECT_EQ(pose.ConversationState(), kConversationStateNone);
    EXPECT_FALSE(pose.ConversationRunning());
    cccc->OpenSmokingTalk();
    // What a scan in reach of a prompt-3 talk shares (opening the talk withdrew any earlier offer).
    cccc->m_conversationState = kConversationStateTalking;
    // State and partner are written directly, so the pose body must read the live conversation
    // data and not a copy made when the talk opened.
    cccc->m_partnerId = 0x01000009;
    EXPECT_EQ(pose.ConversationState(), kConversationStateTalking);
    EXPECT_EQ(pose.ConversationPartnerId(), 0x01000009u);
    EXPECT_TRUE(pose.ConversationRunning());
    cccc->EndTalk();
    EXPECT_FALSE(pose.ConversationRunning());
    EXPECT_TRUE(pose.ActionExists(kCCCCActionId));
    EXPECT_FALSE(pose.ActionExists(143));
}

TEST_F(DisplayChips, StoryChipsGetARealMapIconByDefault) {
    // The hooks are shared between tests; fresh ones make sure that the default is what gets
    // called.
    GetStoryChipHooks() = StoryChipHooks{};
    AIChip* icon = GetStoryChipHooks().createMapIcon(4, kDispOwnHeading);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->m_kind, AIChip_DispMapItem::kKind);
    EXPECT_EQ(static_cast<AIChip_DispMapItem*>(icon)->m_icon, 4);
    delete icon;
}

}  // namespace
