// Every command number through the translator's chip creation: the chip of the number's kind comes out
// (the moving commands queued before an idle), set up from the command's parameter block.
#include <gtest/gtest.h>

#include <cstring>

#include "src/entity/translator.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/couple_chips.h"
#include "src/wanderer/guide_chips.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace translator_setup_test {

// Copies the bytes, since reading a float through an integer pointer would be undefined behaviour.
// 2.5 gives 0x40200000.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The block every command gets: w0 2.5 (or its bits as an id), w1 3, w2 1.5, w3 4.0.
const uint32_t kW0 = Bits(2.5f);
// A small integer, as the commands read this word as a group, bit, level or member number.
constexpr uint32_t kW1 = 3;

// Gives a human a motion and a translator and makes a player known, because the set-up of some
// chips writes to the owner's motion or takes the player as its target.
class TranslatorSetUpTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        // The pool has to be ready before the translator makes its first chip.
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        human.m_motion = new Motion::HumanMotion(&human, 0);
        human.SetTranslator(new WandererTranslator(&human));
        t = static_cast<WandererTranslator*>(human.GetTranslator());
        // The player is entered both in the fighter slots and in the wanderers' player cache, so
        // that a chip whose command names no target can find it.
        slots.SetPlayer(&player);
        GetWandererPlayerCache().player = &player;
        block.w[0] = kW0;
        block.w[1] = kW1;
        block.w[2] = Bits(1.5f);
        block.w[3] = Bits(4.0f);
        block.data = "e_stand_loop";
    }
    void TearDown() override {
        // The chips go first, while their owner and its motion still exist; the translator and the
        // motion follow.
        t->Release();
        human.SetTranslator(nullptr);
        delete human.m_motion;
        human.m_motion = nullptr;
        // The cache is global and would otherwise keep a pointer to this fixture's player after
        // the test.
        GetWandererPlayerCache() = WandererPlayerCache{};
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    Human human;
    Fighter player;
    zelk_test::TestFighterSlots slots;
    // Borrowed from the human, which owns the translator, so it must not be used after the human's
    // translator is replaced.
    WandererTranslator* t = nullptr;
    WandererCommandBlock block{};
};

// What the set-up of a kind leaves on the chip (or its owner); null where the set-up leaves no trace of
// its arguments.
using SetUpCheck = void (*)(AIChip* chip, Human* owner, Entity* player);

// Reports a chip of the wrong type and hands back null. It uses EXPECT because the fatal ASSERT
// macros return without a value and so cannot stand in a function that returns one.
template <class T>
T* As(AIChip* chip) {
    auto* c = dynamic_cast<T*>(chip);
    EXPECT_NE(c, nullptr);
    return c;
}

// The kinds that keep the block and set themselves up from it at their first step.
void KeepsTheBlock(AIChip* chip, Human*, Entity*) {
    // Works through the common base class, so one check serves all the kinds that store the block.
    // The set-up must have marked the chip as begun and copied the block's first two words.
    auto* c = As<AIChipMinimalBase>(chip);
    if (c == nullptr) return;
    EXPECT_TRUE(c->m_begun);
    EXPECT_EQ(c->m_setup.w[0], kW0);
    EXPECT_EQ(c->m_setup.w[1], kW1);
}

// The entity walkers: the id's entity (none here), the block's distance as their step rate, 1.2 and 10.0.
template <class T>
void WalksToTheEntity(AIChip* chip, Human*, Entity*) {
    auto* c = As<T>(chip);
    if (c == nullptr) return;
    // Neither number occurs in the block, so both must come from the chip creation itself.
    EXPECT_FLOAT_EQ(c->m_params.arrivalRadius, 1.2f);
    EXPECT_FLOAT_EQ(c->m_params.sightDistance, 10.0f);
}

// For kinds that read the first word as an entity id and the second as a path group. The id is
// compared as raw bits, so the float pattern of 2.5 passes through unchanged.
template <class T>
void TargetIdAndGroup(AIChip* chip, Human*, Entity*) {
    auto* c = As<T>(chip);
    if (c == nullptr) return;
    EXPECT_EQ(uint32_t(c->m_targetId), kW0);
    EXPECT_EQ(c->m_pathGroupId, kW1);
}

// One command with the kind it must produce and an optional look at the set-up. With a null check
// the row still tests the kind, the owner and the queue.
struct Row {
    int32_t command;
    uint16_t kind;
    SetUpCheck check;
};

// Kinds equal command numbers except in row 47: given as a command, that number makes a real idle,
// while kind 47 itself is the placeholder queued behind the moving commands. The same first word
// serves as an id in some rows and as the float 2.5 in others; in the wait row it becomes 2.5 * 60
// = 150 frames.
const Row kRows[] = {
    {1, 1,
     [](AIChip* c, Human*, Entity*) {
         auto* walk = As<AIChip_WalkOnPath>(c);
         if (walk == nullptr) return;
         // Here the first word is taken as bits, the path group's id. The speed factor of 1 is not
         // in the block.
         EXPECT_EQ(walk->m_pathGroupId, kW0);
         EXPECT_FLOAT_EQ(walk->m_speedFactor, 1.0f);
     }},
    {2, 2, WalksToTheEntity<AIChip_RunToEntity>},
    {3, 3, nullptr},
    {4, 4,
     [](AIChip* c, Human*, Entity* player) {
         auto* approach = As<AIChip_Approach>(c);
         if (approach == nullptr) return;
         EXPECT_EQ(approach->m_target.get(), player);  // no target named: the player
         EXPECT_FLOAT_EQ(approach->m_approachDistance, 2.5f);
     }},
    {5, 5, nullptr},
    {6, 6, nullptr},
    {7, 7, KeepsTheBlock},
    {8, 8,
     [](AIChip* c, Human*, Entity*) {
         auto* state = As<AIChip_SetScenarioState>(c);
         if (state == nullptr) return;
         // All three words are taken as integers, so the third must arrive as the bit pattern of
         // 1.5 and not as a rounded 1 or 2.
         EXPECT_EQ(uint32_t(state->m_flagGroup), kW0);
         EXPECT_EQ(state->m_flagBit, int32_t(kW1));
         EXPECT_EQ(uint32_t(state->m_flagValue), Bits(1.5f));
     }},
    {9, 9, nullptr},
    {10, 10,
     [](AIChip* c, Human*, Entity* player) {
         auto* approach = As<AIChip_RandomEncountApproach>(c);
         if (approach == nullptr) return;
         EXPECT_EQ(approach->m_target.get(), player);
         EXPECT_FLOAT_EQ(approach->m_distance, 2.5f);
     }},
    {11, 11, WalksToTheEntity<AIChip_WalkToEntity>},
    {12, 12, KeepsTheBlock},
    {13, 13, KeepsTheBlock},
    {14, 14, nullptr},
    {15, 15, [](AIChip* c, Human*, Entity*) { EXPECT_FLOAT_EQ(As<AIChip_Barker>(c)->m_radius, 2.5f); }},
    {16, 16, nullptr},
    {17, 17, nullptr},
    {18, 18,
     [](AIChip* c, Human*, Entity*) {
         auto* sign = As<AIChip_Sign>(c);
         if (sign == nullptr) return;
         // This command mixes types: the first word is read as a float, the second as an integer.
         EXPECT_FLOAT_EQ(sign->m_radius, 2.5f);
         EXPECT_EQ(sign->m_level, int32_t(kW1));
     }},
    {19, 19, KeepsTheBlock},
    {20, 20, KeepsTheBlock},
    {21, 21, nullptr},
    {22, 22,
     [](AIChip* c, Human*, Entity*) {
         auto* member = As<AIChip_ButukariMember>(c);
         if (member == nullptr) return;
         EXPECT_EQ(uint32_t(member->m_leaderId), kW0);
         const EntityVec4 wedge = ButukariWedgeOffset(int32_t(kW1));  // third member: second row
         EXPECT_FLOAT_EQ(member->m_offset.x, wedge.x);
         EXPECT_FLOAT_EQ(member->m_offset.z, wedge.z);
         // Keeps the comparison above meaningful, as two offsets left at zero would also be equal.
         EXPECT_NE(member->m_offset.z, 0.0f);
     }},
    {23, 23, nullptr},
    {24, 24, KeepsTheBlock},
    {25, 25, nullptr},
    {26, 26, [](AIChip* c, Human*, Entity*) { EXPECT_EQ(uint32_t(As<AIChip_BrokerWalk>(c)->m_partnerId), kW0); }},
    {27, 27, nullptr},
    {28, 28, nullptr},
    {29, 29, KeepsTheBlock},
    {30, 30, KeepsTheBlock},
    {31, 31,
     [](AIChip* c, Human* owner, Entity*) {
         // The cast only confirms the type; what the set-up leaves behind is on the owner's
         // motion, not on the chip.
         As<AIChip_StalkHaveBag>(c);
         EXPECT_EQ(owner->m_motion->actionSet, kGuideBagActionSet);  // the bag carrier's action set
     }},
    {32, 32, KeepsTheBlock},
    {33, 33, KeepsTheBlock},
    {34, 34, nullptr},
    {35, 35, KeepsTheBlock},
    {36, 36, nullptr},
    {37, 37, nullptr},
    {38, 38, KeepsTheBlock},
    {39, 39, WalksToTheEntity<AIChip_DashToEntity>},
    {40, 40, nullptr},
    {41, 41, [](AIChip* c, Human*, Entity*) { EXPECT_EQ(As<AIChip_DamageWalkOnPath>(c)->m_pathGroupId, kW0); }},
    {42, 42, TargetIdAndGroup<AIChip_DamageWalkToEntity>},
    {43, 43, TargetIdAndGroup<AIChip_DamageRunToEntity>},
    {44, 44, nullptr},
    {45, 45, nullptr},
    {46, 46, nullptr},
    {47, AIChip_Idle::kKind,
     [](AIChip* c, Human*, Entity*) { EXPECT_STREQ(As<AIChip_Idle>(c)->m_motionName, "e_stand_loop"); }},
    {48, 48, nullptr},
    {49, 49, TargetIdAndGroup<AIChip_TroskWalkToEntity>},
    {50, 50, nullptr},
    {51, 51, nullptr},
    {52, 52, [](AIChip* c, Human*, Entity*) { EXPECT_EQ(uint32_t(As<AIChip_ScatterMember>(c)->m_leaderId), kW0); }},
    {53, 53, nullptr},
    {54, 54,
     [](AIChip* c, Human*, Entity*) {
         auto* up = As<AIChip_WalkUp>(c);
         if (up == nullptr) return;
         // The first and third words are used here, both as floats.
         EXPECT_FLOAT_EQ(up->m_walkUpMin, 2.5f);
         EXPECT_FLOAT_EQ(up->m_viewAngle, 1.5f);
     }},
    {55, 55, [](AIChip* c, Human*, Entity*) { EXPECT_FLOAT_EQ(As<AIChip_Wait>(c)->m_framesLeft, 2.5f * 60.0f); }},
    {56, 56, KeepsTheBlock},
    {57, 57, KeepsTheBlock},
    {58, 58, KeepsTheBlock},
    {59, 59, [](AIChip* c, Human*, Entity*) { EXPECT_EQ(uint32_t(As<AIChip_FixedAudience>(c)->m_reactToPlayer), kW0); }},
    {60, 60, nullptr},
    {61, 61, nullptr},
};

// Runs the table through one translator. Each chip is made without being installed, checked, and
// then released before the next row.
TEST_F(TranslatorSetUpTest, EachCommandNumberMakesItsKindSetUpFromTheBlock) {
    for (const Row& row : kRows) {
        // The rows share the same lines, so a failure needs the command number to be traced to its
        // row.
        SCOPED_TRACE(row.command);
        // Clears what an earlier row may have written, so the bag carrier's row sees its own
        // set-up's value.
        human.m_motion->actionSet = 0;
        AIChipRunner::SetCurrentOwner(&human);  // as the translator's set, push and append do first
        AIChip* chip = t->CreateCommandChip(row.command, &block);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->m_kind, row.kind);
        EXPECT_EQ(chip->m_owner, &human);
        // A moving command makes two chips, and the one reported as last created must be the head,
        // not the idle behind it.
        EXPECT_EQ(AIChipRunner::LastCreated(), chip);
        const bool moving = row.command == 2 || row.command == 11 || row.command == 39 || row.command == 53;
        // A moving command is the head of a queue that ends in an idle.
        if (moving) {
            ASSERT_NE(chip->m_next, nullptr);
            EXPECT_EQ(chip->m_next->m_kind, AIChip_DummyIdle::kKind);
        } else {
            EXPECT_EQ(chip->m_next, nullptr);
        }
        // The checks read the chip, so they have to run before the release below.
        if (row.check != nullptr) row.check(chip, &human, &player);
        // CreateCommandChip leaves the chip with the caller. Making it the root lets Release take
        // it and its queue down, so the next row starts with an empty translator.
        t->Root() = chip;
        t->Release();
    }
}

}  // namespace translator_setup_test
}  // namespace
