/*
 * Checks the bowlers of the minigame: the list that owns them, the tables behind their models,
 * balls and motions, and the way a bowler's motion drives its throw. Plain tests read the tables
 * and the list without any motion set up. The BowlersWithMotion tests add a registry and real
 * human motions, pose a motion at a chosen frame and status, and then look at what the bowler does
 * with it. The last test changes the inventory and the protagonist, which the ball choice depends
 * on.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/item_inventory.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/motion/bone_motion.h"
#include "tests/src/human_motion_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {

using namespace mng_bowling;

TEST(BowlingHuman, TheListHoldsNineteenAndRefusesATwentieth) {
    CBowlingHumanList list;
    // AddBowler returns the index the bowler got, so filling an empty list gives 0 to 18. A full
    // list answers -1 and keeps its count.
    for (int32_t i = 0; i < 19; ++i) EXPECT_EQ(list.AddBowler(i % 19), i);
    EXPECT_EQ(list.AddBowler(0), -1);
    EXPECT_EQ(list.Count(), 19u);
    EXPECT_EQ(list.NextBowler(list.Get(18)), list.Get(0));  // the last gives the first
    EXPECT_EQ(list.NextBowler(list.Get(3)), list.Get(4));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.NextBowler(nullptr), nullptr);
    // Clear also resets the indices: the next bowler added is found at 0 again.
    list.AddBowler(7);
    EXPECT_EQ(list.NextBowler(list.Get(0)), list.Get(0));  // one bowler gives itself
}

TEST(BowlingHuman, CharacterTablesGiveModelBallReleaseAndMotions) {
    struct Case {
        int32_t character;
        const char* model;
        int32_t ballKind;
        float release, drop;
        int32_t slot5;
    };
    const Case cases[] = {
        {0, "c_cm_hodan", 5, 77.5f, -0.075f, 2176}, {3, "c_cm_minegawa", 8, 77.5f, -0.075f, 5395},
        {6, "c_ck_tamsel13", 4, 78.0f, -0.1f, 1537}, {7, "c_em_k_bowling_01", 0, 86.5f, -0.075f, 1132},
        {9, "c_et_cb01_001", 3, 78.0f, -0.075f, 2353}, {18, "c_et_cb10_001", 3, 78.0f, -0.075f, 2353},
    };
    for (const Case& c : cases) {
        CBowlingHuman b(c.character, 0);
        EXPECT_STREQ(b.modelName, c.model) << c.character;
        EXPECT_EQ(b.GetBallKind(), c.ballKind) << c.character;  // no special ball in the inventory
        EXPECT_EQ(b.releaseFrame, c.release) << c.character;
        EXPECT_EQ(b.HoldDrop(), c.drop) << c.character;
        // PlaySlot turns a slot into the character's own motion number, so the same slot 5 gives
        // 2176 for character 0 and 5395 for character 3.
        b.PlaySlot(5);
        EXPECT_EQ(b.motionId, c.slot5) << c.character;
    }
    // A given model name replaces the table's for the same character 0, which would otherwise be
    // "c_cm_hodan".
    CBowlingHuman custom(0, 1, "c_model_1p");
    EXPECT_STREQ(custom.modelName, "c_model_1p");
    EXPECT_EQ(custom.hasCustomModel, 1);
    // Slots 11 and 12 both lack a real motion here but are told apart: 11 gives the number 0, 12
    // gives kBowlerNoMotion.
    custom.PlaySlot(11);
    EXPECT_EQ(custom.motionId, 0);
    custom.PlaySlot(12);
    EXPECT_EQ(custom.motionId, kBowlerNoMotion);
}

// Bowlers on the small motion world: the motion services make every bowler's human motion on the test
// skeleton's bank, and an entity registry takes the bowlers in.
class BowlersWithMotion : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        // The services are saved before the install overwrites them, and createMotion is replaced
        // after it, so that the test bank's maker is the one left in place for every bowler added
        // later.
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
    }
    void TearDown() override {
        // The bowlers go first, while the registry and the motion services they were made with are
        // still installed.
        list.Clear();
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }
    CBowlingHuman* Add(int32_t character) {
        CBowlingHuman* b = list.Get(list.AddBowler(character));
        // An ASSERT cannot stand in a function that returns a value, so a null bowler is reported
        // here and guarded against on the next line. Gravity is turned off so that it does not
        // pull the bowler away from where a test puts it.
        EXPECT_NE(b, nullptr);
        if (b != nullptr && b->m_motion != nullptr) b->m_motion->collision.SetNoGravity(true);
        return b;
    }
    // The motion as the frame's update leaves it: at a frame, with its state word.
    static void Pose(CBowlingHuman* b, float frame, uint32_t status = 0) {
        b->m_motion->current.frame = frame;
        b->m_motion->mainStatus = status;
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
    CBowlingHumanList list;
};

TEST_F(BowlersWithMotion, ABowlerIsARegisteredHumanStandingInItsStance) {
    const uint32_t changes = g_EntityChangeCounter;
    CBowlingHuman* b = Add(0);
    ASSERT_NE(b->m_motion, nullptr);
    EXPECT_EQ(registry.ActiveCount(), 1u);
    EXPECT_EQ(registry.ActiveAt(0), b);
    EXPECT_STREQ(b->GetName(), "CBowlingHuman");
    EXPECT_EQ(b->m_humanDraw->m_heightClass, 16);  // 185 cm
    EXPECT_EQ(b->baseMotionId, 3207);
    EXPECT_EQ(b->m_motion->GetMotionId(), 3207);
    EXPECT_FALSE(b->m_motion->collision.IsEnabled());
    EXPECT_TRUE(b->m_motion->groundCollision);
    EXPECT_EQ(b->m_motion->GetPositionMode(), 0);
    CBowlingHuman* story = Add(6);
    EXPECT_EQ(story->m_humanDraw->m_heightClass, 8);  // the adults' 150 cm
    EXPECT_GT(g_EntityChangeCounter, changes);
    // Removing a bowler empties its index and does not move the later ones down. The registry is
    // compacted before it is counted, here and after Clear.
    list.RemoveBowler(0);
    EXPECT_EQ(list.Get(0), nullptr);
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 1u);
    EXPECT_EQ(registry.ActiveAt(0), story);
    list.Clear();
    registry.CompactActive();
    EXPECT_EQ(registry.ActiveCount(), 0u);
}

TEST_F(BowlersWithMotion, SlotsCutOrBlendAndPendingSlotsStartOnlyAtACancelPoint) {
    CBowlingHuman* b = Add(0);
    b->PlaySlot(2);
    EXPECT_EQ(b->m_motion->pendingId, 3366);
    EXPECT_NE(b->m_motion->requestFlags & Motion::kRequestCut, 0u);  // at once
    // The cut flag left by the first PlaySlot is cleared by hand; otherwise the blended start
    // below could not be told from a cut.
    b->m_motion->requestFlags = 0;
    b->PlaySlot(1, 1);
    EXPECT_EQ(b->m_motion->pendingId, 3208);
    EXPECT_EQ(b->m_motion->requestFlags & Motion::kRequestCut, 0u);  // blended in
    EXPECT_EQ(b->currentSlot, 1);

    struct Step {
        int32_t pending;
        uint32_t status;
        int32_t hold;
        int32_t slotAfter, pendingAfter;
    };
    // One bowler runs through all rows, so each starts from the slot the row before left. Slot 1
    // stays while 3 waits for a cancel point and then for hold to end; row four starts 3 and
    // clears the pending slot, and row five goes on to 4. Either status bit, 14 or 15, counts as a
    // cancel point.
    const Step steps[] = {
        {kBowlerNoSlot, 1u << 14, 0, 1, kBowlerNoSlot},  // slot 11 is never started
        {3, 0, 0, 1, 3},                                 // no cancel point yet
        {3, 1u << 15, 1, 1, 3},                          // held: nothing after the idle step
        {3, 1u << 15, 0, 3, kBowlerNoSlot},
        {4, 1u << 14, 0, 4, kBowlerNoSlot},
    };
    for (const Step& s : steps) {
        b->pendingSlot = s.pending;
        b->hold = s.hold;
        Pose(b, 10.0f, s.status);
        b->Update();
        EXPECT_EQ(b->currentSlot, s.slotAfter) << s.pending << " " << s.status;
        EXPECT_EQ(b->pendingSlot, s.pendingAfter) << s.pending << " " << s.status;
    }
    // The motion number belongs to slot 4, the last one started.
    EXPECT_EQ(b->motionId, 3367);
}

TEST_F(BowlersWithMotion, TheBallLeavesTheHandAtTheReleaseFrameOfTheThrowOnly) {
    struct Case {
        int32_t character, slot;
        float frame;
        bool before;
    };
    // Only slot 1 is a throw: slot 2 at frame 500 and slot 0 at frame 90 still count as before the
    // release. The release frame itself is already past it, so character 0 holds the ball at 77.0
    // and has let go at 77.5.
    const Case cases[] = {
        {0, 2, 500.0f, true}, {0, 1, 77.0f, true}, {0, 1, 77.5f, false},
        {7, 1, 86.0f, true},  {7, 1, 86.5f, false}, {7, 0, 90.0f, true},
    };
    for (const Case& c : cases) {
        CBowlingHuman* b = Add(c.character);
        b->PlaySlot(c.slot, 1);
        Pose(b, c.frame);
        EXPECT_EQ(b->IsBeforeRelease(), c.before) << c.character << " " << c.slot << " " << c.frame;
        // The frame reached counts as passed, and half a frame further does not.
        EXPECT_EQ(b->HasMotionPassed(c.frame), true);
        EXPECT_EQ(b->HasMotionPassed(c.frame + 0.5f), false);
        list.Clear();
    }
}

TEST_F(BowlersWithMotion, AFinishedResultMotionStartsAgain) {
    CBowlingHuman* b = Add(0);
    b->PlaySlot(5, 1);
    // The request from PlaySlot is wiped so that a pending motion seen later can only come from
    // RestartIfFinished.
    b->m_motion->requestFlags = 0;
    b->m_motion->pendingId = 0;
    const float length = b->MotionEndFrame();
    // One frame before the end must not restart the motion. For a motion of one frame or less
    // there is no such frame, and that check is left out.
    Pose(b, length > 1.0f ? length - 1.0f : 0.0f);
    if (length > 1.0f) {
        b->RestartIfFinished();
        EXPECT_EQ(b->m_motion->pendingId, 0);  // still playing
    }
    Pose(b, length);
    b->RestartIfFinished();
    EXPECT_EQ(b->m_motion->pendingId, 2176);
    EXPECT_NE(b->m_motion->requestFlags & Motion::kRequestCut, 0u);
}

TEST_F(BowlersWithMotion, TheBallHangsBelowTheHandBone) {
    struct Case {
        int32_t character;
        float drop;
    };
    for (const Case c : {Case{6, -0.1f}, Case{0, -0.075f}, Case{12, -0.075f}}) {
        CBowlingHuman* b = Add(c.character);
        b->SetPosition(EntityVec4{1.0f, 0.0f, 2.0f, 1.0f});
        // With angle 0 the hand's axes lie along the world's, so the offset shows up unmixed in
        // the matrix: the drop in y and 0.025 in z, added to the position (1, 0, 2).
        b->SetAngle(0);
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        ASSERT_NE(stack, nullptr);
        ASSERT_TRUE(stack->push());
        // Starting from identity makes elements 12 to 14 of the top matrix the ball's place in the
        // world. The push and pop keep the thread's shared stack as it was for its other users.
        stack->load_identity();
        b->ApplyHoldMatrix();
        // The test skeleton has no hand bone: the hand is the human's frame.
        EXPECT_NEAR(stack->top[12], 1.0f, 1e-5f) << c.character;
        // The offset is in the hand's space, which the motion scales by the body's height class.
        const float scale = b->m_motion->bodyScale;
        EXPECT_NEAR(stack->top[13], c.drop * scale, 1e-5f) << c.character;
        EXPECT_NEAR(stack->top[14], 2.0f + 0.025f * scale, 1e-5f) << c.character;
        stack->pop();
        list.Clear();
    }
}

TEST(BowlingHuman, DisplayNamesOfRaisedHostessesComeFromTheClubTraining) {
    CBowlingHuman h(17, 1);
    // The strings are compared by text, so it does not matter whether both calls return the same
    // pointer. Character 19 lies past the table and has no name at all.
    EXPECT_EQ(std::string(h.GetDisplayName()), std::string(GetCabaikuGirlName(1)));
    CBowlingHuman none(19, 1);
    EXPECT_EQ(none.GetDisplayName(), nullptr);
}

// The protagonists bowl the item ball once they have it equipped; every other bowler keeps its own.
TEST(BowlingHuman, AProtagonistWithTheItemBallEquippedBowlsIt) {
    // The protagonist is global state, so it is saved here and put back after the inner scope has
    // ended the item texts.
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 0;
    {
        zelk_test::ItemTableTexts items;
        constexpr uint16_t kBall = 20;
        items.Item(kBall, "Tester ball", "飾", "ZADOD4000");
        struct Case {
            int32_t character, own;
        };
        const Case cases[] = {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 1}, {6, 4}, {7, 0}, {9, 3}, {18, 3}};
        for (const Case& c : cases) EXPECT_EQ(GetBallKind(c.character), c.own) << c.character << ": no item";
        InventoryEntry* e = AddInventoryItem(kInventoryBag, 0, kBall, 0, 0, 1, 4);
        ASSERT_NE(e, nullptr);
        // Owning the ball is not enough: with the entry only in the bag, character 0 keeps its own
        // kind 5. Once the entry is in equip slot 4, characters 0 to 3 change to kind 2, while
        // character 4 stays at 1 and 6 at 4.
        EXPECT_EQ(GetBallKind(0), 5) << "carried in the bag only";
        g_pSaveData->SetEquipSlot(4, e, 0);
        for (const Case& c : cases)
            EXPECT_EQ(GetBallKind(c.character), c.character <= 3 ? 2 : c.own) << c.character << ": equipped";
    }
    ProtagonistStandIn = savedProtagonist;
}

}  // namespace
