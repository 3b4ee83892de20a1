// The children the scenario chips build: what each looks like the moment its creator returns it, and that
// one released before any set-up leaves nothing behind.
#include <gtest/gtest.h>

#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/sense_chips.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/walk_point.h"

namespace {

// Builds child chips straight from their creators, with no set-up call, and checks the state each
// is handed over in, then that releasing it gives back its block and its references. The fixture
// brings the chip pool up and makes its own human the current owner, which the creators stamp on
// what they build. One test walks a table of creators, each row with its own defaults check; the
// other points several chips at one human and counts that human's references before and after
// release. The free count taken in SetUp is compared again in TearDown, so a chip left unreleased
// by either test fails there.
class EncounterChildChipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before Init: afterwards the pool is up in either case, and TearDown could no longer
        // tell whether it is this fixture's to release.
        poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        freeAtStart = AIChipPool::FreeCount();
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        // The owner is a member of the fixture and dies with it, so the runner must not go on
        // pointing at it.
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        if (!poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }  // a pool this fixture made goes with it
    }
    Human owner;
    uint32_t freeAtStart = 0;    bool poolWasUp = false;
};

bool EncounterChildHandlesUnstarted(std::initializer_list<const AIChipHandle*> handles) {
    // Both halves count: a null chip alone would not tell a child that was never started from one
    // whose result has since been written.
    for (const AIChipHandle* h : handles)
        if (h->chip != nullptr || h->result != kAIChipNotStarted) return false;
    return true;
}

// A reference reads empty, whether it is a weak reference or a plain pointer.
template <class Ref>
bool EncounterChildRefEmpty(const Ref& ref) {
    // The branch not taken is discarded at compile time, so a plain pointer, which has no get(),
    // still compiles.
    if constexpr (requires { ref.get(); })
        return ref.get() == nullptr;
    else
        return ref == nullptr;
}

// The idle's child handle, where the idle keeps one.
template <class Idle>
bool EncounterChildIdleHandle(Idle* idle) {
    if constexpr (requires { idle->m_child; })
        return EncounterChildHandlesUnstarted({&idle->m_child});
    else
        return true;
}

bool EncounterChildDefaultAim(const AimParams& p) {
    // Exact comparison is right here: 0.5, 10 and 2 have exact float forms, and a freshly made
    // chip has computed nothing from them yet.
    return p.arrivalRadius == 0.5f && p.sightDistance == 10.0f && p.pathGroup == 0x7000000u && p.speed == 2.0f &&
           p.shortcuts == 1 && p.walkValueA == 0 && p.walkValueB == 0 && p.keepFullSpeed == 0;
}

// One row per child kind: its creator, the kind code it must stamp and the defaults it must hold.
struct ChildCase {
    const char* name;
    AIChip* (*create)();
    uint16_t kind;
    // Gets the base pointer and casts it down unchecked, so a row's check must name the very type
    // that the row's creator builds.
    bool (*defaults)(AIChip* chip);
};

// Rows whose check only returns true still get the common checks of the loop below: kind, owner,
// state, handle and release.
const ChildCase kChildCases[] = {
    {"Idle", CreateAIChipIdle, 0,
     [](AIChip* c) { return EncounterChildIdleHandle(static_cast<AIChip_Idle*>(c)); }},
    {"RunToEntity", CreateAIChipRunToEntity, 2,
     [](AIChip* c) {
         auto* r = static_cast<AIChip_RunToEntity*>(c);
         // 0.35f has no exact binary form, so this equality holds only while the stored value
         // comes unaltered from the same float constant.
         return r->m_target.get() == nullptr && EncounterChildDefaultAim(r->m_params) &&
                EncounterChildHandlesUnstarted({&r->m_walkHandle, &r->m_sightHandle, &r->m_chaseHandle}) &&
                r->m_savedCollision.size == 0.35f && r->m_savedCollision.group == 0xFFFFu &&
                r->m_savedCollision.flags == 7u && r->m_savedCollision.last == 0x8000u;
     }},
    {"ReturnHome", CreateAIChipReturnHome, 5, [](AIChip*) { return true; }},
    {"WalkToEntity", CreateAIChipWalkToEntity, 11,
     [](AIChip* c) {
         auto* r = static_cast<AIChip_WalkToEntity*>(c);
         return r->m_target.get() == nullptr && EncounterChildDefaultAim(r->m_params) &&
                EncounterChildHandlesUnstarted({&r->m_walkHandle, &r->m_sightHandle, &r->m_chaseHandle});
     }},
    {"DashToEntity", CreateAIChipDashToEntity, 39,
     [](AIChip* c) {
         auto* r = static_cast<AIChip_DashToEntity*>(c);
         return r->m_target.get() == nullptr && EncounterChildDefaultAim(r->m_params) &&
                EncounterChildHandlesUnstarted({&r->m_walkHandle, &r->m_sightHandle, &r->m_chaseHandle});
     }},
    {"InRange", CreateAIChipInRange, 64,
     [](AIChip* c) {
         auto* r = static_cast<AIChip_InRange*>(c);
         return r->m_target.get() == nullptr && r->m_rangeSquared == 0.0f;
     }},
    {"AimAtPos", CreateAIChipAimAtPos, 65,
     [](AIChip* c) {
         auto* a = static_cast<AIChip_AimAtPos*>(c);
         return EncounterChildDefaultAim(a->m_params) && EncounterChildHandlesUnstarted({&a->m_shoesHandle}) &&
                a->m_navigator == nullptr && a->m_ownsNavigator == 0 && a->m_stopMotionOnExit == 0 &&
                a->m_slowDownNear == 0;
     }},
    {"OutOfSight", CreateAIChipOutOfSight, 67,
     [](AIChip* c) { return EncounterChildRefEmpty(static_cast<AIChip_OutOfSight*>(c)->m_target); }},
    {"DispMapItem", CreateAIChipDispMapItem, 70, [](AIChip*) { return true; }},
    {"LookAt", CreateAIChipLookAt, 74,
     [](AIChip* c) { return EncounterChildRefEmpty(static_cast<AIChip_LookAt*>(c)->m_target); }},
    {"MotionStepControl", CreateAIChipMotionStepControl, 76, [](AIChip*) { return true; }},
    {"TiedHands", CreateAIChipTiedHands, 85,
     [](AIChip* c) {
         auto* t = static_cast<AIChip_TiedHands*>(c);
         // Folded over every spring, so one wrong entry in one spring fails the row. Only entries
         // 3 to 5 are looked at.
         bool springs = true;
         for (const auto& spring : t->m_springs)
             springs = springs && spring[3] == 0.03125f && spring[4] == 0.5f && spring[5] == 0.9375f;
         return t->m_firstHuman.get() == nullptr && t->m_secondHuman.get() == nullptr && springs;
     }},
    {"Trace", CreateAIChipTrace, 94,
     [](AIChip* c) {
         auto* t = static_cast<AIChip_Trace*>(c);
         return t->m_target.get() == nullptr && t->m_stopDistance == 0.0f && t->m_maxSpeed == 0.0f &&
                t->m_collisionDefaults.size == 0.35f && t->m_collisionDefaults.group == 0xFFFFu &&
                t->m_collisionDefaults.flags == 7u && t->m_collisionDefaults.last == 0x8000u;
     }},
    {"PathEdgeAction", CreateAIChipPathEdgeAction, 98, [](AIChip*) { return true; }},
    {"Dodge", CreateAIChipDodge, 100,
     [](AIChip* c) { return static_cast<AIChip_Dodge*>(c)->m_cause.get() == nullptr; }},
    {"PartsMotion", CreateAIChipPartsMotion, 147, [](AIChip*) { return true; }},
};

TEST_F(EncounterChildChipTest, EachCreatorStampsItsKindOwnerAndDefaults) {
    for (const ChildCase& c : kChildCases) {
        // Cleared for each row, so the check below proves that this creator recorded its chip and
        // does not pass on a pointer left from the row before.
        AIChipRunner::LastCreated() = nullptr;
        AIChip* chip = c.create();
        // Has to stop the test, not just fail it, because the next lines read through the pointer.
        ASSERT_NE(chip, nullptr) << c.name;
        EXPECT_EQ(AIChipRunner::LastCreated(), chip) << c.name;
        EXPECT_EQ(chip->m_kind, c.kind) << c.name;
        EXPECT_EQ(chip->m_owner, &owner) << c.name;
        EXPECT_EQ(chip->State(), kAIChipStateBegin) << c.name;
        EXPECT_EQ(chip->m_handle, nullptr) << c.name;
        EXPECT_TRUE(c.defaults(chip)) << c.name;
        // Released before any set-up: nothing is run and the block goes back.
        AIChip* slot = chip;
        // The call clears the pointer it is given the address of. The copy in `chip` keeps the old
        // address and must not be read after this.
        AIChipRunner::ReleaseTree(&slot);
        EXPECT_EQ(slot, nullptr) << c.name;
        // Checked for each row so that a leak is reported with the kind that caused it; TearDown
        // could only say that some block is gone.
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart) << c.name;
    }
}

TEST_F(EncounterChildChipTest, ReleasingAChildDropsItsReferences) {
    // This human lives on the test's stack while the chips live in the pool, so they must all let
    // go of it before the test returns.
    Human target;
    auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity());
    run->m_target.reset(&target);
    auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace());
    trace->m_target.reset(&target);
    auto* dodge = static_cast<AIChip_Dodge*>(CreateAIChipDodge());
    dodge->m_cause.reset(&target);
    auto* range = static_cast<AIChip_InRange*>(CreateAIChipInRange());
    range->m_target.reset(&target);
    auto* hands = static_cast<AIChip_TiedHands*>(CreateAIChipTiedHands());
    hands->m_firstHuman.reset(&target);
    hands->m_secondHuman.reset(&target);
    // Five chips give six references: one each from the run, trace, dodge and range chips, and two
    // from the tied hands, whose two humans are the same one here.
    EXPECT_EQ(target.References().Count(), 6u);
    // The casts give the braced list a single element type; with five different pointer types the
    // loop's range could not be deduced.
    for (AIChip* chip : {static_cast<AIChip*>(run), static_cast<AIChip*>(trace), static_cast<AIChip*>(dodge),
                         static_cast<AIChip*>(range), static_cast<AIChip*>(hands)}) {
        AIChip* slot = chip;
        AIChipRunner::ReleaseTree(&slot);
    }
    EXPECT_EQ(target.References().Count(), 0u);
}

}  // namespace
