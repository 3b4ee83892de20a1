// The actor node's set: actor binding, the heat-action motion's slots, visibility and draw modes.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_set_human.h"
#include "src/human_draw.h"
#include "src/hact/hact_table.h"
#include "src/motion/hact_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hactc_fixture.h"

namespace {
namespace hactc_human_test {

// Builds one element record's input; speed 1 and motion number 0 keep the Element defaults.
hactc_fixture::Element Range(int32_t type, float start, float end) {
    hactc_fixture::Element e;
    e.type = type;
    e.start = start;
    e.end = end;
    // Only an object motion gets a file name. For the other types the name is empty, so MakeNode
    // leaves the record's +4 word at 0 and the record refers to no file.
    e.fileName = type == kHActElemObjectMotion ? "motion.gmt" : "";
    return e;
}

// Gives each test its own action manager and entity registry, reachable through the two globals
// while the test runs.
class HActcHumanSet : public ::testing::Test {
protected:
    // The globals must point at the members before a test places a fighter or makes a set.
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
    }
    // The actions are destroyed while both globals still point at live objects; only then are the
    // globals cleared, ahead of the members' own destruction.
    void TearDown() override {
        actions.DestroyAll();
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    // Places a player-role fighter and returns it ready to be bound by slot number. The first call
    // also makes the fighter manager, so a test that never calls this runs with no fighter manager
    // at all. The caller does not delete the result.
    Fighter* PlaceFighter() {
        if (fighters == nullptr) fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        auto* p = new Fighter(r, fighters);
        p->OnSetup();
        // The slot is marked alive and active by hand, after OnSetup, because the fighter is built
        // directly here and not through a spawn call on the manager.
        fighters->aliveMask |= SlotBit(p->GetSlot());
        fighters->activeMask |= SlotBit(p->GetSlot());
        return p;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActionFighterManager* fighters = nullptr;
};

}  // namespace hactc_human_test
}  // namespace

namespace {
namespace hactc_human_test {

// An effect whose hand-IK answer the test sets.
class HandIKEffect : public CHActTevEffectSet {
public:
    bool IsHandIKOff() const override { return off; }
    bool off = false;
};

// A human set whose effect records make hand-IK effects of the test's answer.
class HandIKHumanSet : public CHActHumanSet {
public:
    // Replaces effect records only; the other types go to the base class and behave as in the
    // plain set.
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override {
        if (type != kHActElemEffect) return CHActHumanSet::CreateElement(type, record);
        auto* effect = new HandIKEffect();
        // The answer is copied when the element is made, so a test has to set the set's own flag
        // before Attach; changing it later does not reach this effect.
        effect->off = off;
        // The base class's creation is skipped for this type, so the new effect has to be bound
        // here to its play data, node and record.
        Bind(effect, GetPlayData(), GetNode(), record);
        return effect;
    }
    bool off = false;
};

}  // namespace hactc_human_test
}  // namespace

using hactc_human_test::HActcHumanSet;

// Classes 0 to 7 each have their own scale. The numbers just outside, -1 and 8, fall back to 1.0,
// which is also the scale of class 5.
TEST(HActcHumanScale, SizeClassesScaleTheSpawnedHuman) {
    const float want[8] = {0.6f, 0.68f, 0.76f, 0.84f, 0.92f, 1.0f, 1.07f, 1.15f};
    for (int32_t c = 0; c < 8; ++c) EXPECT_FLOAT_EQ(HActHumanSizeScale(c), want[c]) << c;
    EXPECT_FLOAT_EQ(HActHumanSizeScale(-1), 1.0f);
    EXPECT_FLOAT_EQ(HActHumanSizeScale(8), 1.0f);
}

// Five flags from 0x2000000 down to 0x200000 pick name slots 0 to 4. 0x100000 picks slot 1 as
// 0x1000000 does, but also reports the protagonist. With no flag set the caller's own name comes
// back.
TEST_F(HActcHumanSet, RequirementFlagsChooseTheModelName) {
    auto* manager = new CActionHActManager(112, 20, 2, kActionNoParent);
    const char* names[5] = {"slot0", "slot1", "slot2", "slot3", "slot4"};
    for (int32_t n = 0; n < 5; ++n) ASSERT_TRUE(manager->SetNameSlot(names[n], n));
    struct Case {
        uint32_t flags;
        const char* want;
        bool protagonist;
    };
    // The combined case carries the flags of slots 0 and 4 and must give slot 0, so the order of
    // the tests in the function matters.
    const Case cases[] = {
        {0x2000000, "slot0", false}, {0x1000000, "slot1", false}, {0x800000, "slot2", false},
        {0x400000, "slot3", false},  {0x200000, "slot4", false},  {0x100000, "slot1", true},
        {0x2000000 | 0x200000, "slot0", false},  // tested in order
        {0, "own", false},
    };
    for (const Case& c : cases) {
        HActActorReq req{};
        req.actorFlags = c.flags;
        // Starts as the opposite of the expected answer, so a call that leaves the output
        // unwritten fails, also where the answer is false.
        bool protagonist = !c.protagonist;
        const char* got = HActActorModelName(&req, "own", manager, &protagonist);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.want) << std::hex << c.flags;
        EXPECT_EQ(protagonist, c.protagonist) << std::hex << c.flags;
    }
    // A flag that asks for a slot name gives null without a manager, not the caller's own name. A
    // null requirement gives null as well, and the protagonist output may be null.
    HActActorReq req{};
    req.actorFlags = 0x1000000;
    EXPECT_EQ(HActActorModelName(&req, "own", nullptr, nullptr), nullptr);  // no manager, no slot name
    EXPECT_EQ(HActActorModelName(nullptr, "own", manager, nullptr), nullptr);
}

// Motion slots are counted over the object motion records alone. The show record at index 1 takes
// none, so the motions at indexes 0 and 2 get slots 0 and 1.
TEST_F(HActcHumanSet, TwoObjectMotionsTakeSlotsInRecordOrder) {
    Fighter* f = PlaceFighter();
    const auto image = hactc_fixture::MakeNode(
        5, kHActNodeActor, kHActSubHuman,
        {hactc_human_test::Range(kHActElemObjectMotion, 0, 20), hactc_human_test::Range(kHActElemShow, 0, 5),
         hactc_human_test::Range(kHActElemObjectMotion, 20, 40)});
    hactc_fixture::ClockedPlayData clock(image);
    HActActorSlot slot;
    slot.fighterSlot = f->GetSlot();
    CHActHumanSet set;
    set.SetActorSlot(&slot);
    set.Attach(clock.playData.get(), image.node());
    int32_t isFighter = 0;
    EXPECT_EQ(set.GetActor(&isFighter), f);
    EXPECT_EQ(isFighter, 1);
    EXPECT_EQ(set.GetActorSlotFighter(), f->GetSlot());
    ASSERT_NE(set.m_motion, nullptr);
    // Both records name the same file, yet there are two slots and two files: equal names are not
    // merged.
    EXPECT_EQ(set.m_motion->m_slotCount, 2);
    EXPECT_EQ(set.m_motion->m_files.size(), 2u);
    auto* first = dynamic_cast<CHActHumanMotionSet*>(set.GetElement(0));
    auto* second = dynamic_cast<CHActHumanMotionSet*>(set.GetElement(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_slot, 0);
    EXPECT_EQ(second->m_slot, 1);
    EXPECT_EQ(set.m_creationNumber, 185);  // node +284 is 0

    // Made, the motion settled once; frame 0: the first motion starts and poses the actor at once.
    EXPECT_EQ(set.m_motion->m_evaluations, 1);
    // The clock has not been stepped yet: current is 0 and previous lies just below it. This first
    // Update brings the evaluations from 1 to 2.
    set.Update();
    EXPECT_EQ(set.m_motion->m_slot, 0);
    EXPECT_EQ(set.m_motion->m_evaluations, 2);
    EXPECT_TRUE(set.IsVisible());
}

// The actor plays the heat-action motion for the whole heat action and gets its own motion back at the end,
// also when it had none.
TEST_F(HActcHumanSet, TheActorPlaysTheHeatActionMotionUntilTheSetGoes) {
    Fighter* f = PlaceFighter();
    // The second round leaves the fighter without a motion, so the set has to put back null, not
    // just a valid pointer.
    for (const bool ownMotion : {true, false}) {
        Motion::HumanMotion* own = ownMotion ? Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1) : nullptr;
        f->m_motion = own;
        const auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman,
                                                   {hactc_human_test::Range(kHActElemObjectMotion, 0, 20)});
        hactc_fixture::ClockedPlayData clock(image);
        HActActorSlot slot;
        slot.fighterSlot = f->GetSlot();
        {
            // The inner scope ends the set's life before the check below it, since it is the set's
            // destruction that gives the motion back.
            CHActHumanSet set;
            set.SetActorSlot(&slot);
            set.Attach(clock.playData.get(), image.node());
            ASSERT_NE(set.m_motion, nullptr);
            EXPECT_EQ(f->m_motion, set.m_motion) << ownMotion;
            EXPECT_EQ(set.m_motion->owner, f);
            // The heat-action motion takes over the bank of the motion it replaces, or -1 when
            // there was none.
            EXPECT_EQ(set.m_motion->bank, own != nullptr ? own->bank : -1);
            set.Update();
            EXPECT_EQ(f->m_motion, set.m_motion);
        }
        EXPECT_EQ(f->m_motion, own) << ownMotion;
        // The same fighter serves the next round, so its pointer is cleared before the motion it
        // points to is deleted.
        f->m_motion = nullptr;
        delete own;
    }
}

// Elements come from the node's records and do not depend on the actor; the heat-action motion
// does. With no fighter in slot 3 the motion element is still made, but m_motion stays null
// through Attach and Update.
TEST_F(HActcHumanSet, FighterGoneBeforeSetupGetsElementsButNoMotion) {
    const auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman,
                                               {hactc_human_test::Range(kHActElemObjectMotion, 0, 20)});
    hactc_fixture::ClockedPlayData clock(image);
    HActActorSlot slot;
    slot.fighterSlot = 3;  // no fighter lives there
    CHActHumanSet set;
    set.SetActorSlot(&slot);
    set.Attach(clock.playData.get(), image.node());
    EXPECT_EQ(set.GetActor(nullptr), nullptr);
    ASSERT_NE(dynamic_cast<CHActHumanMotionSet*>(set.GetElement(0)), nullptr);
    EXPECT_EQ(set.m_motion, nullptr);
    set.Update();  // nothing to pose
    EXPECT_EQ(set.m_motion, nullptr);
}

// The hide range covers frames 2, 3 and 4. Its end, frame 5, already belongs to the show range, so
// the hook must run three times in the nine frames.
TEST_F(HActcHumanSet, HideRangeRunsTheActorsHookEveryFrameOfTheRangeAndDrawModesReachTheDrawForTheirFrame) {
    Fighter* f = PlaceFighter();
    const auto image = hactc_fixture::MakeNode(6, kHActNodeActor, kHActSubHuman,
                                               {hactc_human_test::Range(kHActElemHide, 2, 5),
                                                hactc_human_test::Range(kHActElemShow, 5, 9)});
    hactc_fixture::ClockedPlayData clock(image);
    HActActorSlot slot;
    slot.fighterSlot = f->GetSlot();
    CHActHumanSet set;
    set.SetActorSlot(&slot);
    set.Attach(clock.playData.get(), image.node());
    int32_t hiddenInRange = 0, hiddenWhileShown = 0;
    CHumanDraw* draw = f->GetDraw();
    ASSERT_NE(draw, nullptr);
    // Modes 0, 2, 9 and 10 reach the draw as its flags 31, 29, none and 13, for the frame they are asked in.
    constexpr uint32_t kModeFlags = (1u << 31) | (1u << 29) | (1u << 13);
    for (int32_t frame = 0; frame < 9; ++frame) {
        clock.StepTo(float(frame));
        // Cleared before each Update, so a raised byte counts for this frame only and the sums
        // below count frames.
        f->hactPassThrough = 0;
        // The modes are asked for after the clock step and before Update, which hands them to the
        // draw and empties the requests. On frame 4 the draw flags must therefore be gone again.
        if (frame == 3)
            for (int32_t mode : {0, 2, 9, 10}) set.RequestDrawMode(mode);
        set.Update();
        EXPECT_EQ(set.m_drawModeRequests, 0);
        // Bit 30 is added to the mask to show that no request raises it: on frame 3 the masked
        // flags must be exactly bits 31, 29 and 13.
        EXPECT_EQ(draw->m_flags & (kModeFlags | (1u << 30)), frame == 3 ? kModeFlags : 0u) << frame;
        EXPECT_NE(draw->m_flags & CHumanDraw::kFlagKeepChannelSpeeds, 0u) << "an effect frame for the timeline";
        // The hook raises the fighter's pass-through byte; a shown actor does not take it.
        if (frame >= 2 && frame < 5) hiddenInRange += f->hactPassThrough;
        if (frame >= 5) hiddenWhileShown += f->hactPassThrough;
    }
    EXPECT_EQ(hiddenInRange, 3);
    EXPECT_EQ(hiddenWhileShown, 0);
}

// The word acts as a yes or no: 1 and -7 both give mode 4, and 0 leaves the mode byte alone.
TEST_F(HActcHumanSet, NodeWord252PutsTheActorsDrawInMode4) {
    Fighter* f = PlaceFighter();
    struct Case {
        int32_t word;
        uint8_t mode;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{-7, 4}}) {
        auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman, {});
        // Written over the finished image, before the play data receives it. The node starts at
        // 144, so the word lands at byte 396 of the file.
        hactc_fixture::PutI(image.bytes, hactc_fixture::kNodeAt + 252, c.word);
        hactc_fixture::ClockedPlayData clock(image);
        HActActorSlot slot;
        slot.fighterSlot = f->GetSlot();
        // The fighter is shared by the cases, so the byte is reset; otherwise the 4 left by the
        // case of word 1 would let the case of -7 pass unearned.
        f->GetDraw()->m_modeByte = 0;
        CHActHumanSet set;
        set.SetActorSlot(&slot);
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(f->GetDraw()->m_modeByte, c.mode) << c.word;
    }
}

// The set gets neither an actor slot nor a node. The fighter slot then reads -1, the pointers read
// null, and Update has to cope with having no actor.
TEST_F(HActcHumanSet, WithoutASlotTheAccessorsAnswerNothing) {
    CHActHumanSet set;
    EXPECT_EQ(set.GetActor(nullptr), nullptr);
    EXPECT_EQ(set.GetActorSlotFighter(), -1);
    EXPECT_EQ(set.GetActorRequirement(), nullptr);
    set.Update();
}

TEST_F(HActcHumanSet, GivenWeaponsAreDroppedWhenTheSetGoes) {
    Fighter* f = PlaceFighter();
    reactive_object left, right;
    left.weapon.kind = 5;
    right.weapon.kind = 5;
    ASSERT_TRUE(f->m_arms.Take(&left, &left.weapon, 1, 0, f->GetSlot(), 0));
    ASSERT_TRUE(f->m_arms.Take(&right, &right.weapon, 2, 1, f->GetSlot(), 0));
    HActActorSlot slot;
    slot.fighterSlot = f->GetSlot();
    {
        // Has the same actor slot as the set below but leaves m_givenWeapon untouched, which is
        // the only thing that decides whether the hands are emptied.
        CHActHumanSet kept;
        kept.SetActorSlot(&slot);
    }  // no weapon was given: the hands stay as they are
    EXPECT_EQ(f->m_arms.GetHeldMask(), 3u);
    {
        CHActHumanSet set;
        set.SetActorSlot(&slot);
        // The fighter's own draw has not loaded; asking the set puts it in to load (its parts are in memory).
        EXPECT_FALSE(f->IsDrawReady());
        EXPECT_TRUE(set.IsActorDrawReady());
        // One nonzero value covers both hands: the held mask goes from 3 to 0 when the set is
        // destroyed, and each object is released exactly once.
        set.m_givenWeapon = 1;
    }
    EXPECT_EQ(f->m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(left.releases, 1);
    EXPECT_EQ(right.releases, 1);
}

// At the end the fighter first gets its own motion back (posed, grips put back) and only then lets go of the
// weapons the heat action gave it, hand 1 before hand 0: each change of its hands sees its own motion.
TEST_F(HActcHumanSet, GivenWeaponsLeaveTheHandsOnlyOnceTheFighterHasItsOwnMotionBack) {
    Fighter* f = PlaceFighter();
    Motion::HumanMotion* own = Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1);
    f->m_motion = own;
    reactive_object left, right;
    left.weapon.kind = 5;
    right.weapon.kind = 5;
    ASSERT_TRUE(f->m_arms.Take(&left, &left.weapon, 1, 0, f->GetSlot(), 0));
    ASSERT_TRUE(f->m_arms.Take(&right, &right.weapon, 2, 1, f->GetSlot(), 0));
    // Notes at each change of the hands which motion the fighter plays and what it still holds, so
    // the order of steps inside the set's destructor can be read afterwards.
    struct Probe {
        Fighter* fighter;
        Motion::HumanMotion* own;
        std::vector<std::pair<bool, uint32_t>> changes;  // (own motion playing, hands still holding)
    } probe{f, own, {}};
    // The callback captures nothing and reaches the probe through the user pointer, so the probe
    // must outlive the registration.
    f->m_arms.SetCallbacks(nullptr, [](void* user) {
        auto* p = static_cast<Probe*>(user);
        p->changes.emplace_back(p->fighter->m_motion == p->own, p->fighter->m_arms.GetHeldMask());
    }, &probe);
    const auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman,
                                               {hactc_human_test::Range(kHActElemObjectMotion, 0, 20)});
    hactc_fixture::ClockedPlayData clock(image);
    HActActorSlot slot;
    slot.fighterSlot = f->GetSlot();
    {
        CHActHumanSet set;
        set.SetActorSlot(&slot);
        set.Attach(clock.playData.get(), image.node());
        ASSERT_NE(set.m_motion, nullptr);
        ASSERT_EQ(f->m_motion, set.m_motion);
        set.Update();
        // Drops whatever was noted up to here, so the two entries checked below can come only from
        // the set's destruction.
        probe.changes.clear();
        set.m_givenWeapon = 1;
    }
    // The held mask goes 3, 1, 0: one change per hand, with the fighter's own motion back in place
    // at both.
    ASSERT_EQ(probe.changes.size(), 2u);
    EXPECT_TRUE(probe.changes[0].first);
    EXPECT_EQ(probe.changes[0].second, 1u);  // hand 1 went first
    EXPECT_TRUE(probe.changes[1].first);
    EXPECT_EQ(probe.changes[1].second, 0u);
    EXPECT_EQ(f->m_motion, own);
    // The fighter is not deleted in this body, while the probe and the motion are about to go.
    // Both links to them are cut first, so later changes of the hands or the motion do not reach
    // dead objects.
    f->m_arms.SetCallbacks(nullptr, nullptr, nullptr);
    f->m_motion = nullptr;
    delete own;
}

TEST_F(HActcHumanSet, TheActorsDrawFlagsAreTrimmedWhenTheSetGoesAndTheSeparateHeadWaitsOnTheNode) {
    Fighter* f = PlaceFighter();
    for (int32_t restore : {0, 1}) {
        SCOPED_TRACE(restore);
        auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman, {});
        hactc_fixture::PutI(image.bytes, hactc_fixture::kNodeAt + 256, restore);
        hactc_fixture::ClockedPlayData clock(image);
        HActActorSlot slot;
        slot.fighterSlot = f->GetSlot();
        CHumanDraw* draw = f->GetDraw();
        // All bits are raised first, so each bit that Attach or the set's destruction clears shows
        // up in the checks.
        draw->m_flags = 0xFFFFFFFFu;
        {
            CHActHumanSet set;
            set.SetActorSlot(&slot);
            set.Attach(clock.playData.get(), image.node());
            // Attach takes the separate head away only when the node's word at +256 is nonzero;
            // with 0 the flag stays up.
            EXPECT_EQ((draw->m_flags & CHumanDraw::kFlagSeparateHead) != 0, restore == 0);
        }
        // The draw keeps only the flags below bit 23 but bits 12 and 13; a draw without human info gets no
        // separate head back.
        EXPECT_EQ(draw->m_flags, restore != 0 ? 0x7FCFFFu & ~CHumanDraw::kFlagSeparateHead : 0x7FCFFFu);
    }
}

// A fighter plays the heat action at scale 1; a human the slot gives plays at the scale of its draw's size
// class (class 0 at 0.6). The scale goes to the motion the actor plays.
TEST_F(HActcHumanSet, TheActorPlaysAtScaleOneAsAFighterAndAtItsSizeClassOtherwise) {
    // The services are global, so the old ones are kept and put back at the end for the tests that
    // follow.
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Fighter* f = PlaceFighter();
    struct Case {
        bool fighter;
        int32_t sizeClass;
        float want;
    };
    // The fighter has size class 0, which would give 0.6, but is expected at 1.0: the class must
    // be ignored for a fighter.
    const Case cases[] = {{true, 0, 1.0f}, {false, 0, 0.6f}, {false, 6, 1.07f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fighter ? "fighter" : "human") << " of class " << c.sizeClass);
        Human plain;
        Human* actor = c.fighter ? static_cast<Human*>(f) : &plain;
        Motion::HumanMotion* own = Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1);
        // 0.5 is none of the expected scales, so the check passes only if the set really writes
        // the value.
        own->bodyScale = 0.5f;
        Motion::HumanMotion* const before = actor->m_motion;  // the fighter's own motion, given back below
        actor->m_motion = own;
        actor->GetDraw()->m_heightClass = c.sizeClass;
        // The node has no motion record, so the actor goes on playing its own motion, and that is
        // where the scale is looked for.
        const auto image = hactc_fixture::MakeNode(5, kHActNodeActor, kHActSubHuman, {});
        hactc_fixture::ClockedPlayData clock(image);
        HActActorSlot slot;
        // Exactly one of the two is filled in: a fighter is bound by its slot number, a plain
        // human by pointer.
        if (c.fighter) slot.fighterSlot = f->GetSlot();
        else slot.spawnedHuman = &plain;
        {
            CHActHumanSet set;
            set.SetActorSlot(&slot);
            set.Attach(clock.playData.get(), image.node());
            EXPECT_FLOAT_EQ(own->bodyScale, c.want);
        }
        // The fighter outlives this case, so its former motion goes back before the temporary one
        // is deleted.
        actor->m_motion = before;
        delete own;
    }
    g_HumanMotionServices = saved;
}

// Each frame the first effect record's answer switches the heat-action motion's hand IK off.
TEST_F(HActcHumanSet, TheFirstEffectSwitchesTheHeatActionMotionsHandIKOff) {
    Fighter* f = PlaceFighter();
    // The round with false shows that Update follows the effect's answer and does not simply
    // switch hand IK off.
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off);
        const auto image = hactc_fixture::MakeNode(
            5, kHActNodeActor, kHActSubHuman,
            {hactc_human_test::Range(kHActElemObjectMotion, 0, 20), hactc_human_test::Range(kHActElemEffect, 0, 20)});
        hactc_fixture::ClockedPlayData clock(image);
        HActActorSlot slot;
        slot.fighterSlot = f->GetSlot();
        hactc_human_test::HandIKHumanSet set;
        // Must come before Attach, which makes the effect element and with it the copy of this
        // answer.
        set.off = off;
        set.SetActorSlot(&slot);
        set.Attach(clock.playData.get(), image.node());
        ASSERT_NE(set.m_motion, nullptr);
        // Hand IK is still on after Attach, so a change seen below is the work of Update.
        ASSERT_TRUE(set.m_motion->m_handIK);
        set.Update();
        EXPECT_EQ(set.m_motion->m_handIK, !off);
    }
}
