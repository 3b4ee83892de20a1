#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>
#include <string>
#include "tests/support/bare_conversation.h"
#include "src/msg/ccc.h"
#include "src/action/action_manager.h"

#include "engine/collision/collision_world.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/entity_highlight.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_pickup_queries.h"
#include "src/fighter/fighter_records.h"
#include "src/menu/item_give.h"
#include "src/menu/item_name_lookup.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/msg_popup.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/item_table_texts.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/rop_writer.h"
#include "src/ptc/ptc_manager.h"
#include "src/string_tbl/text_tables.h"
#include "src/reactive_object/functional_objects.h"

namespace {
namespace robj_proximity_test {

// All four bounds are 0.5, so the radius the distance tests rely on is 0.5. Mission values start
// at zero, which is neither free roam nor a chase, and a test that needs one of those sets it
// itself.
class Proximity : public ::testing::Test {
protected:
    void SetUp() override {
        ct::reset_world(0);
        MissionAttributeStandIn = 0;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        slots.SetPlayer(&player, 0);
        object.SetObjectId(0x37000010u);
        object.bounds = EntityVec4{0.5f, 0.5f, 0.5f, 0.5f};
    }
    void TearDown() override {
        slots.Reset();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EscapeMissionStandIn = 0;
        ct::reset_world(0);
    }
    // Sets the attribute's top bit and the escape flag together; a test can leave the chase again
    // by clearing the escape flag alone.
    void Chase() {
        MissionAttributeStandIn = 0x80000000u;
        EscapeMissionStandIn = 1;
    }
    Fighter player;
    reactive_object object;
    zelk_test::TestFighterSlots slots;
};

// With a radius of 0.5 the limit is 0.5 + 2 = 2.5, and a fighter standing exactly on it no longer
// counts as near: 2.49 keeps the object awake, 2.5 lets it sleep.
TEST_F(Proximity, AFixedObjectSleepsOnceNobodyIsWithinItsRadiusPlusTwo) {
    struct Case {
        float distance;
        bool sleeps;
    };
    for (const Case c : {Case{2.49f, false}, Case{2.5f, true}}) {
        SCOPED_TRACE(c.distance);
        // Cleared on each pass so that the bit read below comes from this call and not from the
        // pass before.
        object.state &= ~kObjDormant;
        object.SetPosition(EntityVec4{0, 0, 0, 1});
        player.SetPosition(EntityVec4{c.distance, 0, 0, 1});
        object.SleepWhenAlone();
        EXPECT_EQ((object.state & kObjDormant) != 0, c.sleeps);
    }
    // An entity the weapons manager tracks keeps it awake too, as long as it is tracked and exists; free
    // roam never puts it to sleep.
    CActionManager actions;
    // The global points at a local of this test, so it has to be null again before the test
    // returns.
    g_pActionManager = &actions;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    auto tracked = std::make_unique<reactive_object>();
    // The player still stands 2.5 away from the last case, which was just shown to be far enough
    // for sleep. This entity, 1 above the object, is therefore what keeps it awake.
    tracked->SetPosition(EntityVec4{0, 1, 0, 1});
    arms->AddChipLink(tracked.get());
    object.state &= ~kObjDormant;
    object.SleepWhenAlone();
    EXPECT_EQ(object.state & kObjDormant, 0u);
    tracked.reset();
    ASSERT_EQ(arms->GetTrackedCount(), 1u);
    EXPECT_EQ(arms->GetTrackedEntity(0), nullptr) << "the link of a destroyed entity reads null";
    object.SleepWhenAlone();
    EXPECT_NE(object.state & kObjDormant, 0u);
    actions.DestroyAll();
    g_pActionManager = nullptr;
    object.state &= ~kObjDormant;
    // The player is still out of reach and the tracked entity is gone, so the mission attribute
    // alone prevents the sleep here.
    MissionAttributeStandIn = 1u << 30;
    object.SleepWhenAlone();
    EXPECT_EQ(object.state & kObjDormant, 0u);
}

// The waking distance is bracketed loosely: 3 away leaves the object asleep, 2 away wakes it.
TEST_F(Proximity, ADormantObjectWakesWhenAFighterComesNear) {
    object.state |= kObjDormant;
    player.SetPosition(EntityVec4{3, 0, 0, 1});
    object.WakeWhenNear();
    EXPECT_NE(object.state & kObjDormant, 0u);
    player.SetPosition(EntityVec4{2, 0, 0, 1});
    object.WakeWhenNear();
    EXPECT_EQ(object.state & kObjDormant, 0u);
}

// Reach is measured horizontally and height has its own window: at 0.71 the object is taken both
// 0.4 below and 1.9 above the player's position, while 0.72 at the same height is already too far.
TEST_F(Proximity, DuringAChaseThePlayerCollectsByTouchWithinTheRadius) {
    Chase();
    struct Case {
        const char* what;
        float dx, dy;
        // Starting value of state2. While kObj2AutoPickup is set the object is not taken, so
        // something just dropped does not jump back to the player. At 0.1 the bit stays; at 0.8
        // the player has left the radius and the bit is cleared, without a pick-up in that same
        // call.
        uint32_t heldBack;
        bool takes;
        bool heldBackAfter;
    };
    const Case cases[] = {
        {"0.71 away, object at the feet", 0.71f, -0.4f, 0, true, false},
        {"0.71 away, object 1.9 up", 0.71f, 1.9f, 0, true, false},
        {"0.72 away", 0.72f, 0.0f, 0, false, false},
        {"below the window", 0.3f, -0.6f, 0, false, false},
        {"just dropped, standing on it", 0.1f, 0.0f, kObj2AutoPickup, false, true},
        {"just dropped, stepped away", 0.8f, 0.0f, kObj2AutoPickup, false, false},
    };
    player.state = 0;  // free
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 stands for no target. It is restored on every pass, or a case that takes nothing
        // would still see the id from an earlier one.
        player.pickUpTarget = -1;
        object.state2 = c.heldBack;
        player.SetPosition(EntityVec4{0, 0, 0, 1});
        object.SetPosition(EntityVec4{c.dx, c.dy, 0, 1});
        object.UpdateTouchPickup();
        EXPECT_EQ(player.pickUpTarget == int32_t(object.GetId()), c.takes);
        if (c.takes) { EXPECT_EQ(player.pickUpMode, 6) << "the touch pick-up mode"; }
        EXPECT_EQ((object.state2 & kObj2AutoPickup) != 0, c.heldBackAfter);
    }
    // A busy player, or one already picking the object up, does not take it.
    player.state = kStatePickUp;
    player.pickUpTarget = -1;
    object.state2 = 0;
    // At 0.1 the object is well within reach, which leaves the player's state as the reason for
    // the refusal.
    object.SetPosition(EntityVec4{0.1f, 0, 0, 1});
    object.UpdateTouchPickup();
    EXPECT_EQ(player.pickUpTarget, -1);
    player.state = 0;
    // Outside an escape or pursuit mission nothing is collected.
    EscapeMissionStandIn = 0;
    player.pickUpTarget = -1;
    object.state2 = 0;
    object.SetPosition(EntityVec4{0.1f, 0, 0, 1});
    object.UpdateTouchPickup();
    EXPECT_EQ(player.pickUpTarget, -1);
}

// One unit of class_params[0] is worth 60 on the gauge: 3 units give 180, so 100 becomes 280.
TEST_F(Proximity, DuringAChaseATouchPickupFillsThePlayersChaseGaugeBySixtyPerUnit) {
    Chase();
    FighterStatusRecord status{};
    status.chaseStaminaMax = 900;
    status.chaseStamina = 100;
    player.status = &status;
    ArmsParameter row{};
    row.object_class = 9;  // a touch pick-up
    row.class_params[0] = 3;
    // A zeroed row would name effect 0 in these slots, so the ids are overwritten with -1.
    for (int32_t& e : row.effect_ids) e = -1;
    object.param = &row;
    player.SetPosition(EntityVec4{0, 0, 0, 1});
    object.SetPosition(EntityVec4{0.3f, 0.5f, 0, 1});
    object.UpdateTouchPickup();
    EXPECT_EQ(player.GetChaseStamina(), 280);
    // The gauge stops at its maximum; a full gauge is not changed.
    status.chaseStamina = 850;
    // The same object is touched again: 850 + 180 = 1030 is cut to the maximum of 900.
    object.UpdateTouchPickup();
    EXPECT_EQ(player.GetChaseStamina(), 900);
    // The return value is 0 when the gauge is already full and nothing could be added.
    EXPECT_EQ(player.AddToChaseMeter(60), 0);
    EXPECT_EQ(player.GetChaseStamina(), 900);
    // The record lives on this test's stack while the player belongs to the fixture, so the
    // pointer is dropped first.
    player.status = nullptr;
}

TEST_F(Proximity, InFreeRoamAFullBagLeavesTheObjectAndSaysSo) {
    MissionAttributeStandIn = 1u << 30;
    ArmsParameter row{};
    // The key is made in upper case, which lets it match the item table's record name "POTION" and
    // so lead to item 5.
    MakeUpperNameKey16("potion", row.name_key);
    row.object_class = 9;
    for (int32_t& e : row.effect_ids) e = -1;
    object.param = &row;
    zelk_test::ItemTableTexts items(8);
    items.Item(5, "Potion", "", "POTION");
    // The messages themselves go to the conversation action's balloons (see the item tests); the fighter
    // lookup of this world needs no action manager, so none is made here.
    for (int32_t i = 0; i < 20; ++i) ASSERT_NE(AddInventoryItem(0, i, 7, 0, 0, 1, 4), nullptr);
    player.SetPosition(EntityVec4{0, 0, 0, 1});
    object.SetPosition(EntityVec4{0.3f, 0.5f, 0, 1});
    object.UpdateTouchPickup();
    object.UpdateTouchPickup();
    EXPECT_EQ(object.lifetime, 0.0f);
    // Slot 12 becomes the one gap among the twenty, so the potion has to land there, as the last
    // check confirms.
    RemoveInventoryItem(GetInventorySlot(0, 12, 4), 1, 0);
    object.UpdateTouchPickup();
    EXPECT_EQ(object.lifetime, 1.0f) << "collected: it fades out";
    EXPECT_EQ(GetInventorySlot(0, 12, 4)->item, 5);
}

// A touch pick-up object's own frame update collects it: the height window reaches 0.5 below the player,
// and the collect particles of its trigger-9 entries take the entry's colour. Outside free roam and the
// chases it is the survival-tag game (named flag 771) that collects it.
class TouchPickupUpdate : public Proximity {
protected:
    void SetUp() override {
        Proximity::SetUp();
        g_pActionManager = &actions;
        // Made after the manager is installed in g_pActionManager and before a token exists, since
        // collecting a token starts particles.
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {33, 50});
        row = zelk_test::rop_row("TOKEN");
        row.object_class = 9;
        for (int32_t& e : row.effect_ids) e = -1;
        // The effect arrays hold the object's own effects first and the entries' after them, so
        // entry 0 has its id and colour at this index, while its trigger sits at effect_slots[0].
        constexpr int32_t first = reactive_object::kFirstEntryEffect;
        row.effect_slots[0] = 9;  // entry 0: played when collected
        row.effect_ids[first] = 33;
        row.effect_colours[first][0] = 51;   // blue
        row.effect_colours[first][1] = 102;  // green
        row.effect_colours[first][2] = 255;  // red
        // The object's own first particle, in another colour, is no entry's.
        row.effect_ids[0] = 50;
        row.effect_colours[0][0] = 255;
        CScenarioState::SetNamedFlag(kSurvivalTagFlag, 1);
    }
    void TearDown() override {
        CScenarioState::SetNamedFlag(kSurvivalTagFlag, 0);
        // The token goes first, while the action and particle managers still exist; the global is
        // cleared once the actions are destroyed, and the base fixture resets the world last.
        token.reset();
        actions.DestroyAll();
        g_pActionManager = nullptr;
        Proximity::TearDown();
    }
    // Builds a new token on each call, so its lifetime and state bits start afresh. It reads the
    // row while being made, which means a test must finish changing the row before calling this.
    // The horizontal distance is fixed at 0.3, within reach, leaving the height to decide.
    void Place(float dy) {
        const float q[4] = {0, 0, 0, 1};
        token.reset(new autopickup_object(EntityVec4{0.3f, dy, 0, 1}, q, row.name_key, &row, -1, 0, 0, 0));
        player.SetPosition(EntityVec4{0, 0, 0, 1});
    }
    static constexpr int32_t kSurvivalTagFlag = 771;
    CActionManager actions;
    CActionPtcMan* ptc = nullptr;
    ArmsParameter row{};
    std::unique_ptr<autopickup_object> token;
};

// The lower edge is pinned closely, with -0.49 taken and -0.51 left, while the upper one is only
// shown to lie between 1.9 and 2.1. A lifetime of 1 is the sign of having been collected.
TEST_F(TouchPickupUpdate, CollectsFromHalfAUnitBelowToTwoAboveThePlayer) {
    struct Case {
        float dy;
        bool collected;
    };
    for (const Case c : {Case{-0.3f, true}, Case{-0.49f, true}, Case{-0.51f, false}, Case{1.9f, true},
                         Case{2.1f, false}}) {
        SCOPED_TRACE(c.dy);
        Place(c.dy);
        token->Update();
        EXPECT_EQ(token->lifetime == 1.0f, c.collected);
    }
}

TEST_F(TouchPickupUpdate, OutsideFreeRoamAndTheChasesOnlyTheSurvivalTagGameCollectsIt) {
    struct Case {
        int32_t flag;
        bool collected;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.flag);
        CScenarioState::SetNamedFlag(kSurvivalTagFlag, c.flag);
        // The particle manager is shared by both cases, and particles of the first may still be
        // alive, so the difference is compared and not the total.
        const int32_t before = ptc->CountLive(33);
        Place(-0.3f);
        token->Update();
        EXPECT_EQ(token->lifetime == 1.0f, c.collected);
        EXPECT_EQ(ptc->CountLive(33) - before, c.collected ? 1 : 0) << "its collect particles only when collected";
    }
}

// An item object is one name for both of its look-ups: the kind's name, as its key holds it, is the item
// table's weapon-record name that marks it an item object when it is made and that the touch in free roam
// gives the player.
TEST_F(TouchPickupUpdate, InFreeRoamAnItemObjectIsTheItemItsMakingFound) {
    MissionAttributeStandIn = 1u << 30;
    zelk_test::ItemTableTexts items(8);
    items.Item(6, "Token", "", "TOKEN");
    // Both the item table and this flag must be in place before Place, because the constructor
    // does the look-up: "TOKEN" matches the record of item 6 and the object is marked.
    row.flags_a |= kKindItem;
    Place(0.5f);
    EXPECT_NE(token->state2 & kObj2ItemObject, 0u) << "its name is an item's";
    token->Update();
    EXPECT_EQ(token->lifetime, 1.0f) << "collected: it fades out";
    EXPECT_NE(HasInventoryItem(0, 6), 0);
}

// During a chase the touched object's popup tells the player the gauge grew, in the string table's text,
// but only at a moment a talk could start; the gauge grows either way.
TEST_F(TouchPickupUpdate, TheChaseGaugePopupShowsTheTableTextOnlyWhenATalkCouldStart) {
    Chase();
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    // The text is a global pointer. Replacing it with a distinct string proves that the popup
    // reads the table's current text, and the old pointer is put back at the end.
    const char* const builtIn = ChaseMeterRecoveredText;
    ChaseMeterRecoveredText = "gauge refilled (table text)";
    FighterStatusRecord status{};
    status.chaseStaminaMax = 900;
    player.status = &status;
    // One unit adds 60, so both cases go from 100 to 160 whether or not a popup appears.
    row.class_params[0] = 1;
    struct Case {
        const char* what;
        int32_t blocked;
        bool shown;
    };
    for (const Case c : {Case{"a talk could start", 0, true}, Case{"talks are held back", 1, false}}) {
        SCOPED_TRACE(c.what);
        // The conversation is reused by both cases, so a popup left from the first would otherwise
        // be counted in the second.
        talk->CloseAllPopups();
        talk->state = kCCCCStateReady;
        talk->talkBlockCount = c.blocked;
        status.chaseStamina = 100;
        Place(-0.3f);
        token->Update();
        EXPECT_EQ(player.GetChaseStamina(), 160);
        std::vector<std::string> shown;
        // Slots without a popup hold null and are skipped; the texts are copied out so that they
        // can be counted and compared.
        for (const CCCC::PopupSlot& slot : talk->popupSlots)
            if (slot.popup != nullptr) shown.emplace_back(slot.popup->textBuffer);
        if (c.shown) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], "gauge refilled (table text)");
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    talk->talkBlockCount = 0;
    talk->CloseAllPopups();
    ChaseMeterRecoveredText = builtIn;
    player.status = nullptr;
}

TEST_F(TouchPickupUpdate, TheCollectParticlesTakeTheEntrysColour) {
    Place(-0.3f);
    token->Update();
    ASSERT_EQ(token->lifetime, 1.0f);
    ASSERT_EQ(ptc->CountLive(33), 1);
    EXPECT_EQ(ptc->CountLive(50), 0) << "only the entries' particles";
    const CPtcInstance* p = nullptr;
    // Stops at the first live instance of effect 33; positions without a live one answer null and
    // are passed over.
    for (size_t i = 0; i < 384 && p == nullptr; ++i)
        if (CPtcInstance* q = ptc->LiveAt(i); q != nullptr && q->m_effectId == 33u) p = q;
    ASSERT_NE(p, nullptr);
    // The row stores blue, green, red as bytes and the particle holds red, green, blue as
    // fractions: 255/255 = 1, 102/255 = 0.4, 51/255 = 0.2.
    EXPECT_FLOAT_EQ(p->m_colour[0], 1.0f);
    EXPECT_FLOAT_EQ(p->m_colour[1], 0.4f);
    EXPECT_FLOAT_EQ(p->m_colour[2], 0.2f);
    EXPECT_EQ(p->m_colour[3], 0.0f);
    // Element 13 is the matrix's y translation. The player stands at 0 and the token at -0.3, so
    // -0.3 is the lower height.
    EXPECT_FLOAT_EQ(p->m_matrix[13], -0.3f) << "at the lower of the two heights";
}

// The answer is 1 for switching off and also for a request that could not be made, so it does not
// tell whether a highlight exists; the look-up by entity does.
TEST_F(Proximity, HighlightOffNeedsNoModuleAndAlwaysAnswersOne) {
    EXPECT_EQ(object.GetHitTarget(INT_MAX), 1);
    EXPECT_EQ(FindEntityHighlight(&object), nullptr);
    // Without the kind's loaded resource nothing is requested.
    EXPECT_EQ(object.GetHitTarget(2), 1);
    EXPECT_EQ(FindEntityHighlight(&object), nullptr);
}


TEST_F(Proximity, TheBodyRefreshSleepsAFixedObjectNobodyIsNearAndWakesItWhenSomeoneComes) {
    // One body slot holding null gives the object a body block without a real physics actor. The
    // array is local, so the block is emptied again at the end.
    ops::ActorShape* bodies[1] = {nullptr};
    object.body_block.bodies = bodies;
    object.body_block.count = 1;
    object.SetPosition(EntityVec4{0, 0, 0, 1});
    // Assigning the whole word also clears the dormant bit, so the object starts awake.
    object.state = kObjRestricted | kObjWantsUpdates;
    player.SetPosition(EntityVec4{10, 0, 0, 1});
    object.RefreshBody();
    EXPECT_NE(object.state & kObjDormant, 0u) << "a fixed object alone goes to sleep";
    object.RefreshBody();
    EXPECT_NE(object.state & kObjDormant, 0u) << "and stays asleep while nobody comes";
    player.SetPosition(EntityVec4{1, 0, 0, 1});
    object.RefreshBody();
    EXPECT_EQ(object.state & kObjDormant, 0u) << "a fighter near wakes it";
    object.RefreshBody();
    EXPECT_EQ(object.state & kObjDormant, 0u) << "and keeps it awake";
    // A held object is left as it is.
    object.state = kObjRestricted | kObjHeld;
    player.SetPosition(EntityVec4{10, 0, 0, 1});
    object.RefreshBody();
    EXPECT_EQ(object.state & kObjDormant, 0u);
    object.body_block.bodies = nullptr;
    object.body_block.count = 0;
}

}  // namespace robj_proximity_test
}  // namespace
