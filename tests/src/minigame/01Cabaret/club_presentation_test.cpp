/*
 * Checks the hostess-club visit at two levels. Plain functions and the motion table are fed
 * literal inputs, covering motion choice, settling, props, camera, receipt, lights and event
 * flags. The visit manager and its gaze test are created as real actions inside a fixture that
 * swaps the global save data and clears the named flags. Tests that need screen effects, effect
 * events, lights or input devices install those before the code that looks them up runs, then take
 * them out again. Actions are destroyed explicitly, the gaze test before the manager it was
 * created under.
 */
#include "src/minigame/01Cabaret/club_presentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/screen_fade.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/scene/draw_node.h"
#include "src/camera/camera_base.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/screen_effect_manager.h"
#include "src/entity/model_meshes.h"
#include "src/item_inventory.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_motion_table.h"
#include "src/mission/mission_flags.h"
#include "src/motion/file_motion_property.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/action/action_fixture.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/mesh_fixture.h"

namespace {

// Ids as the motion property data would give them: 1000 + the motion's index for every motion the table
// does not fix.
int32_t FakeMotionIds(const char* name) {
    // Builds the id from the table position, so entry 2 becomes 1002 and a test can tell from an
    // id which entry it came from.
    for (int32_t i = 0; i < kCabaretMotions; ++i)
        if (std::strcmp(CabaretMotionName(i), name) == 0) return 1000 + i;
    // A name the table does not list gets 0, which no listed motion can receive here because their
    // ids start at 1000.
    return 0;
}

// Gives each test a freshly built table with predictable ids. Build and Free are paired here, so a
// test that makes a table of its own has to free that one itself.
class ClubMotions : public ::testing::Test {
protected:
    void SetUp() override { table.Build(FakeMotionIds); }
    void TearDown() override { table.Free(); }
    const char* Name(int32_t i) const { return table.Entry(i)->name; }
    CabaretMotionTable table;
};

}  // namespace

TEST_F(ClubMotions, TableHoldsNamesFixedIdsAndLooks) {
    EXPECT_STREQ(Name(0), "P_stand_tlk_kamae");
    EXPECT_STREQ(Name(155), "F_cab_sitsofa_hot_angryB");
    // A fixed id wins over the lookup: FakeMotionIds would have given entry 0 the id 1000.
    EXPECT_EQ(table.Id(0), 2180);
    EXPECT_EQ(table.Id(1), 3658);
    // Entries 1 and 105 share the fixed id 3658, so an id does not always lead back to a single
    // table entry.
    EXPECT_EQ(table.Id(105), 3658);
    EXPECT_EQ(table.Id(150), 4329);
    // Entry 2 has no fixed id and takes what the lookup returns, 1000 + 2.
    EXPECT_EQ(table.Id(2), 1002);
    EXPECT_EQ(table.Entry(23)->eye[0], -40);
    EXPECT_EQ(table.Entry(23)->eye[1], -25);
    EXPECT_EQ(table.Entry(70)->head[0], 12);
    // Name(155) above is still a valid entry; index 156 has to give null rather than read on, so a
    // caller with an unchecked index must test the result.
    EXPECT_EQ(table.Entry(156), nullptr);

    // Without property data the unfixed ids stay apart from each other and from every real id.
    CabaretMotionTable bare;
    // With no lookup function the table makes up its own ids for the unfixed entries, from 0x8000
    // upwards as checked below.
    bare.Build(nullptr);
    EXPECT_NE(bare.Id(2), bare.Id(3));
    EXPECT_GE(bare.Id(2), 0x8000);
    bare.Free();
}

// Resolve turns a requested motion name into the one to play and keeps the posture as a bit in the
// caller's flags. The calls below depend on each other: the same request for entry 40 gives the A
// motion first and the B motion once entry 66 has set the bit.
TEST_F(ClubMotions, HostessKeepsHerBPostureUntilSheSwitchesBack) {
    uint32_t flags = 0;
    const int32_t idle = table.Id(0);
    EXPECT_STREQ(table.Resolve(idle, Name(40), true, 11, 0, flags), "F_cab_sitsofa_talk_smileA");
    // The request for the change itself plays the A-to-B transition and sets the bit in the same
    // call, so the next request already sees posture B.
    EXPECT_STREQ(table.Resolve(idle, Name(66), true, 11, 0, flags), "F_cab_sitsofa_tlk_kamaeAtoB");
    EXPECT_NE(flags & kCabaretPostureB, 0u);
    EXPECT_STREQ(table.Resolve(idle, Name(40), true, 11, 0, flags), "F_cab_sitsofa_tlk_smileB");
    // Only the hostess follows the posture.
    EXPECT_STREQ(table.Resolve(idle, Name(40), false, 11, 0, flags), Name(40));
    EXPECT_STREQ(table.Resolve(idle, Name(67), true, 11, 0, flags), "F_cab_sitsofa_tlk_kamaeBtoA");
    EXPECT_EQ(flags & kCabaretPostureB, 0u);
    // The mapping works both ways: with the bit cleared again, a request for entry 41 comes out as
    // entry 40.
    EXPECT_STREQ(table.Resolve(idle, Name(41), true, 11, 0, flags), Name(40));
    // A name outside the table plays unchanged.
    EXPECT_STREQ(table.Resolve(idle, "E_unknown", true, 11, 0, flags), "E_unknown");
}

TEST_F(ClubMotions, AStartedMotionContinuesInItsLoop) {
    uint32_t flags = 0;
    // The running motion decides. With entry 89 already playing, a request for the _st name
    // returns the _lp one; from the idle motion on the next line the same request plays _st as
    // asked.
    EXPECT_STREQ(table.Resolve(table.Id(89), "P_stand_sync_byeC_st", false, 15, 0, flags), "P_stand_sync_byeC_lp");
    EXPECT_STREQ(table.Resolve(table.Id(0), "P_stand_sync_byeC_st", false, 15, 0, flags), "P_stand_sync_byeC_st");
}

// Resolve picks the motion to play and ExpectedId the id to wait for. The two must agree, or a
// wait on the expected id would look for a motion that was never started.
TEST_F(ClubMotions, GazeSceneOfTheThirdClubSeatsTheHostessInHerBPose) {
    uint32_t flags = 0;
    // The flags are 0 here, so it is the scene together with club 2 that turns entry 38 into 39,
    // not the posture bit.
    EXPECT_STREQ(table.Resolve(0, Name(38), true, kCabaretGazeScene, 2, flags), Name(39));
    EXPECT_EQ(table.ExpectedId(38, true, kCabaretGazeScene, 2, 0), table.Id(39));
    // The same scene in club 0 keeps entry 38.
    EXPECT_EQ(table.ExpectedId(38, true, kCabaretGazeScene, 0, 0), table.Id(38));
    // Outside the gaze scene the posture bit alone is enough to expect entry 39, and on the next
    // line it has no effect on an actor who is not the hostess.
    EXPECT_EQ(table.ExpectedId(38, true, 11, 0, kCabaretPostureB), table.Id(39));
    EXPECT_EQ(table.ExpectedId(38, false, 11, 0, kCabaretPostureB), table.Id(38));
}

// Each actor has a counter of frames spent in the expected motion, and the scene settles when all
// of them have passed the limit. With limit 10, ten calls return false and the eleventh returns
// true.
TEST(ClubSettle, SceneSettlesOnlyAfterMoreThanTheLimitInTheExpectedMotion) {
    for (const int32_t scene : {11, kCabaretGazeScene}) {
        SCOPED_TRACE(scene);
        const int32_t limit = CabaretSettleLimit(scene);
        EXPECT_EQ(limit, scene == kCabaretGazeScene ? 15 : 10);
        uint8_t counters[2] = {};
        const int32_t expected[2] = {5, 6};
        int32_t current[2] = {5, 9};  // the second actor is still in another motion
        // The first actor matches for all 30 frames, far beyond either limit, yet the scene must
        // not settle while the second one is in motion 9 instead of 6.
        for (int32_t f = 0; f < 30; ++f) EXPECT_FALSE(CabaretSettleActors(counters, current, expected, 2, limit));
        current[1] = 6;
        // Counting starts when the second actor joins. The first actor's long wait does not
        // shorten hers, and the bound of 100 in the loop makes a scene that never settles fail
        // instead of hanging.
        int32_t frames = 0;
        while (!CabaretSettleActors(counters, current, expected, 2, limit)) ASSERT_LT(++frames, 100);
        EXPECT_EQ(frames, limit);  // limit frames counted, settled on the next: more than limit frames
        // Settling clears the counters, so the same array can serve the next scene without
        // counting frames from this one.
        EXPECT_EQ(counters[0] + counters[1], 0);
    }
}

// Items 385 to 395 map to colours 0 to 10 by subtracting 385, and the items tried outside that
// range fall back to 4. Item 389 gives 4 by either route, so the range is really shown by 385 and
// 395 and by their neighbours 384 and 396.
TEST(ClubProps, GlassColourAndFill) {
    struct Case {
        int32_t item, colour;
    };
    for (const Case& c : {Case{385, 0}, Case{389, 4}, Case{395, 10}, Case{384, 4}, Case{396, 4}, Case{0, 4}})
        EXPECT_EQ(CabaretGlassColour(c.item), c.colour) << c.item;
    EXPECT_FLOAT_EQ(CabaretGlassFill(11, 1), 0.6f);
    EXPECT_FLOAT_EQ(CabaretGlassFill(19, 6), 0.2f);
    EXPECT_FLOAT_EQ(CabaretGlassFill(40, 3), 0.7f);
    // Scene 11 gives 0.6 or 0.1 depending on the second argument, so the scene number alone does
    // not fix the level.
    EXPECT_FLOAT_EQ(CabaretGlassFill(11, 0), 0.1f);
}

// The prop in each hand follows from role, motion, frame, seat and club together. Seat matters for
// motion 68 (right hand 5 or 24), club for motion 82 (8 in club 1, 24 in club 4), and frame for
// motion 32, where the right hand changes from 1 to 24 between frames 195 and 196.
TEST(ClubProps, HandPropsFollowTheMotion) {
    struct Case {
        int32_t role, motion, frame;
        bool seated;
        int32_t club, left, right;
    };
    const Case cases[] = {
        {1, 68, 0, true, 0, 24, 5},  {1, 68, 0, false, 0, 24, 24}, {1, 82, 0, false, 1, 24, 8},
        {1, 83, 0, false, 0, 5, 1},  {1, 84, 0, false, 0, 7, 16},  {0, 85, 0, false, 0, 24, 6},
        {0, 79, 0, false, 0, 24, 21}, {3, 30, 0, true, 2, 24, 10}, {3, 32, 195, false, 0, 24, 1},
        {3, 32, 196, false, 0, 24, 24}, {3, 33, 0, false, 0, 24, 0}, {2, 36, 0, true, 0, 24, 24},
        {1, 82, 0, false, 4, 24, 24},
    };
    for (const Case& c : cases) {
        // Both start at -1, a value none of the cases expects, so an output the function leaves
        // unwritten shows up as a failure.
        int32_t left = -1, right = -1;
        CabaretChooseHandProps(c.role, c.motion, c.frame, c.seated, c.club, left, right);
        EXPECT_EQ(left, c.left) << c.role << " " << c.motion;
        EXPECT_EQ(right, c.right) << c.role << " " << c.motion;
    }
}

// CabaretPanBlend returns the share of the pan that has passed. A negative result means there is
// no pan at all, which differs from 0, its first moment, so a caller has to check the sign before
// blending.
TEST(ClubCamera, PansAndBlends) {
    // A pair whose duration is 0 never pans.
    EXPECT_LT(CabaretPanBlend(10.0f, 0.0f, false), 0.0f);
    // 30 of 120 frames is 0.25 when linear; the eased form checked below gives about 0.146 for the
    // same frame, a slower start.
    EXPECT_FLOAT_EQ(CabaretPanBlend(30.0f, 120.0f, false), 0.25f);
    // Time beyond the duration is clamped to 1, so the camera rests on the second view instead of
    // shooting past it.
    EXPECT_FLOAT_EQ(CabaretPanBlend(500.0f, 120.0f, false), 1.0f);
    // The greeting eases in and out.
    EXPECT_NEAR(CabaretPanBlend(30.0f, 120.0f, true), 0.5f - std::cos(0.25f * 3.14159265f) / 2, 1e-5f);
    EXPECT_NEAR(CabaretSmoothStep(0.5f), 0.5f, 1e-6f);
    CabaretCameraView a, b;
    a.eye[0] = 1.0f;
    b.eye[0] = 3.0f;
    a.target[2] = -2.0f;
    b.target[2] = 2.0f;
    a.fovDegrees = 30.0f;
    b.fovDegrees = 50.0f;
    // Eye, target and field of view are all mixed by the same factor: at 0.5 the eye x is (1 + 3)
    // / 2 = 2, the target z is (-2 + 2) / 2 = 0 and the view is (30 + 50) / 2 = 40 degrees.
    const CabaretCameraView half = CabaretBlendViews(a, b, 0.5f);
    EXPECT_FLOAT_EQ(half.eye[0], 2.0f);
    EXPECT_FLOAT_EQ(half.target[2], 0.0f);
    EXPECT_FLOAT_EQ(half.fovDegrees, 40.0f);
}

TEST(ClubCamera, LightSetBySetup) {
    for (int32_t s : {3, 8, 10, 12, 16, 18, 20}) EXPECT_EQ(CabaretLightSetOfSetup(s), 3000) << s;
    EXPECT_EQ(CabaretLightSetOfSetup(4), 3001);
    EXPECT_EQ(CabaretLightSetOfSetup(5), 3002);
    // Set-ups 7 and 29 have no light set of their own and give 0. That is also the number of a
    // light file, and SelectSceneLights switches to it, as ClubSceneLights checks further down.
    EXPECT_EQ(CabaretLightSetOfSetup(7), 0);
    EXPECT_EQ(CabaretLightSetOfSetup(29), 0);
}

TEST(ClubVoices, SheetsAndStreams) {
    EXPECT_EQ(CabaretProtagonistSheet(0), 598u);
    EXPECT_EQ(CabaretProtagonistSheet(1), 1414u);
    // Sheet 0 means that this protagonist has no voice sheet; the loading check has to count it as
    // done, or the visit would wait for a sheet nobody requested.
    EXPECT_EQ(CabaretProtagonistSheet(2), 0u);
    EXPECT_EQ(CabaretProtagonistSheet(3), 1415u);
    EXPECT_EQ(CabaretHostessSheet(0), 1344u);
    EXPECT_EQ(CabaretHostessSheet(9), 1343u);
    EXPECT_EQ(CabaretHostessSheet(11), 0u);
    EXPECT_STREQ(CabaretAmbienceStream(1), "/data/sound/stream/amb_caba_talsk.aix");
    // An index without a stream gives null, not an empty path, so a caller must test it before
    // using the name.
    EXPECT_EQ(CabaretAmbienceStream(4), nullptr);
}

// The receipt folds the bill into five rows and is shown only under certain conditions. Food and
// drink are kept apart in the bill but share row 2: 2000 + 500 = 2500.
TEST(ClubReceipt, RowsAndWhenItIsWanted) {
    CabaretVisitBill bill;
    bill.setCharge = 7400;
    bill.nominationFee = 0;
    bill.foodAndDrink = 2000;
    bill.food = 500;
    bill.serviceCharge = 3150;
    int32_t rows[5];
    CabaretReceiptAmounts(bill, rows);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(rows[2], 2500);
    // The total is 7400 + 2500 + 3150 = 13050; the nomination fee is 0 in this bill and adds
    // nothing.
    EXPECT_EQ(rows[4], 7400 + 2500 + 3150);
    struct Case {
        int32_t scene;
        bool open, fade, paid, rolling, wanted;
    };
    // The receipt needs a payment scene, the open state and no fade. Once the bill is paid it
    // stays wanted only while the amount is still rolling, which the pair of cases with paid set
    // tells apart.
    const Case cases[] = {
        {kScenePaymentTalk, true, false, false, false, true},  {kSceneFreePaymentTalk, true, false, false, false, true},
        {kSceneNormalTalk, true, false, false, false, false},  {kScenePaymentTalk, false, false, false, false, false},
        {kScenePaymentTalk, true, true, false, false, false},  {kScenePaymentTalk, true, false, true, true, true},
        {kScenePaymentTalk, true, false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CabaretReceiptWanted(c.scene, c.open, c.fade, c.paid, c.rolling), c.wanted) << c.scene;
}

namespace {

// Runs the visit against save data of its own. The save pointer, the protagonist, the named flags
// and the bill are global state, so they are set to known values before each test; the pointer and
// the protagonist get their old values back afterwards.
class ClubVisitPresentation : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        // The old pointer and protagonist have to be kept before anything is replaced, since
        // TearDown has no other source for them.
        savedData = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        // The bill outlives a single manager, so amounts from an earlier visit would otherwise
        // show up in this one's receipt.
        g_CabaretVisitBill = CabaretVisitBill{};
        data->SetCounterFor(0, 100000, 4);
    }
    void TearDown() override {
        // The base fixture is taken down and the flags are cleared while the test's save data is
        // still installed; the old pointer comes back after that.
        ActionManagerTest::TearDown();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
    }
    // Owns the save data that g_pSaveData merely points to during a test, so the pointer must be
    // put back before this member is destroyed.
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    int32_t savedProtagonist = 0;
};

}  // namespace

// Protagonist 2 has sheet 0 and must count as loaded at once. Protagonist 0 is the contrast, with
// sheet 598 as in the sheet table.
TEST_F(ClubVisitPresentation, ProtagonistWithoutAVoiceSheetWaitsForNone) {
    for (const int32_t protagonist : {2, 0}) {
        SCOPED_TRACE(protagonist);
        // Has to be set before CreateAction, because the manager has already chosen the
        // protagonist's sheet by the time creation returns.
        ProtagonistStandIn = protagonist;
        auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->cueSheets[0], protagonist == 2 ? 0 : 598);
        if (protagonist == 2) { EXPECT_TRUE(CabaretAreCueSheetsLoaded(*m)); }
        m->DestroyNow();
    }
}

// The hostess sheet sits in slot 1, beside the protagonist's in slot 0. Asking again for the same
// hostess leaves the slot alone.
TEST_F(ClubVisitPresentation, SameHostessKeepsHerSheet) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    m->param.currentHostess = 3;
    m->LoadHostessVoiceSheet();
    EXPECT_EQ(m->cueSheets[1], 1342);
    m->LoadHostessVoiceSheet();
    EXPECT_EQ(m->cueSheets[1], 1342);
    // With no current hostess the last sheet stays in place; the slot is not cleared.
    m->param.currentHostess = kCabaretNoHostess;
    m->LoadHostessVoiceSheet();
    EXPECT_EQ(m->cueSheets[1], 1342);
    m->DestroyNow();
}

// The discount is set up with both the flag and the ticket in the inventory. SelectCurrentHostess
// then writes the set charge to the global bill, and the receipt rows are computed from there:
// 8400 - 1000 = 7400.
TEST_F(ClubVisitPresentation, DiscountedSetChargeIsTheHostessChargeLessAThousand) {
    CScenarioState::SetNamedFlag(kClubFlagDiscount, 1);
    ASSERT_NE(AddInventoryItem(0, 0, kClubDiscountTicket, 0xFFFF, 0xFFFF, 1, 4), nullptr);
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    m->param.club = 0;
    // The club and the hostess's story state have to be in place before SelectCurrentHostess,
    // which picks the hostess from them.
    SetHostessStory(0, kStoryCurrent, 1);
    m->SelectCurrentHostess();
    ASSERT_NE(m->CurrentHostessParam(), nullptr);
    int32_t rows[5];
    CabaretReceiptAmounts(g_CabaretVisitBill, rows);
    EXPECT_EQ(rows[0], 8400 - 1000);
    char label[256];
    CabaretReceiptLabel(0, false, label, sizeof label);
    // Labels use the same row numbers as the amounts: row 0 is the set charge and row 4 the total.
    EXPECT_STREQ(label, "セット料金");
    CabaretReceiptLabel(4, false, label, sizeof label);
    EXPECT_STREQ(label, "合計");
    m->DestroyNow();
    // The story state is not part of the manager and would outlive it, so the test sets it back to
    // 0.
    SetHostessStory(0, kStoryCurrent, 0);
}

// A look set by a script takes priority over the looks that come with a motion. ApplyMotionLooks
// is called twice with the same motion, and only the release in between changes the outcome.
TEST_F(ClubVisitPresentation, ScriptLooksHoldUntilReleased) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    m->currentScene = kSceneNormalTalk;
    CabaretSetScriptEyeLook(*m, 1, -80, 10, 5);
    m->ApplyMotionLooks(1, "F_cab_sitsofa_tlk_he_kamae");
    EXPECT_EQ(m->actors[1].eyeYaw, 10);  // held against the motion change
    // Zeros in the last two arguments release the hold; they do not ask for a look straight ahead.
    // The next motion look then takes effect.
    CabaretSetScriptEyeLook(*m, 1, -80, 0, 0);
    m->ApplyMotionLooks(1, "F_cab_sitsofa_tlk_he_kamae");
    // -40 and -25 are the same eye angles that the motion table holds for entry 23.
    EXPECT_EQ(m->actors[1].eyeYaw, -40);
    EXPECT_EQ(m->actors[1].eyePitch, -25);
    EXPECT_EQ(m->actors[1].headYaw, -7);
    EXPECT_FLOAT_EQ(m->actors[1].lookWeight, 0.2f);
    m->DestroyNow();
}

// CabaretMotionEventFlags takes the flags of the previous frame and returns the new ones, and
// reports the cut-in camera, its return and a further switch through reference arguments. The
// frames in the table sit on both sides of each change, so a threshold that moves by one frame is
// caught.
TEST(ClubMotionEvents, AshtraysChangeHandsAndTheCutInComesAndGoes) {
    struct Case {
        float frame;
        uint32_t flagsAfter;
    };
    // Frames walked in order through the waiter's ashtray change.
    const Case cases[] = {{0, 0x10000},   {194, 0x10000},  {195, 0x20000}, {235, 0x20000},
                          {236, 0x60000}, {274, 0x60000},  {275, 0xA0000}, {309, 0xA0000},
                          {310, 0x80000}, {514, 0x80000},  {515, 0x00000}};
    uint32_t flags = 0;
    int32_t cutIn = kCabaretCameraNone;
    bool returning = false, second = false;
    for (const Case& c : cases) {
        // Each result is fed into the next call, as it would be from frame to frame. The bits
        // change one step at a time: at 236 the bit 0x40000 joins 0x20000, at 275 it is replaced
        // by 0x80000, and at 515 nothing is left.
        flags = CabaretMotionEventFlags(flags, 36, c.frame, cutIn, returning, second);
        EXPECT_EQ(flags & kCabaretAshtrayFlags, c.flagsAfter) << c.frame;
        // This output is rewritten on each call: it starts out false, is true from frame 0 to 194
        // and false again from 195.
        EXPECT_EQ(second, c.frame <= 194) << c.frame;
    }
    EXPECT_EQ(cutIn, 7);
    EXPECT_TRUE(returning);
    // The walk left 7 and true in these variables. Without the reset, the check at frame 49 would
    // see the old camera rather than the result of that call.
    cutIn = kCabaretCameraNone;
    returning = false;
    CabaretMotionEventFlags(0, 36, 49, cutIn, returning, second);
    EXPECT_EQ(cutIn, kCabaretCameraNone);
    CabaretMotionEventFlags(0, 36, 50, cutIn, returning, second);
    // The cut-in starts exactly at frame 50, and the return is not yet signalled there.
    EXPECT_EQ(cutIn, 7);
    EXPECT_FALSE(returning);

    // The help hostess carries the glass while pouring (32) and wiping (33); any other motion drops it.
    EXPECT_NE(CabaretMotionEventFlags(0, 32, 34, cutIn, returning, second) & kCabaretCarryGlass, 0u);
    // The bit is passed in already set, so this shows that it is cleared late in motion 32 and not
    // merely left unset.
    EXPECT_EQ(CabaretMotionEventFlags(kCabaretCarryGlass, 32, 150, cutIn, returning, second) & kCabaretCarryGlass, 0u);
    EXPECT_NE(CabaretMotionEventFlags(0, 33, 169, cutIn, returning, second) & kCabaretCarryGlass, 0u);
    EXPECT_EQ(CabaretMotionEventFlags(kCabaretCarryGlass, 40, 100, cutIn, returning, second) & kCabaretCarryGlass, 0u);

    EXPECT_EQ(CabaretSceneEventFlags(kSceneFreeTalk1_2, 0), 0x2000u);
    EXPECT_EQ(CabaretSceneEventFlags(kSceneFreeTalk3_2, 0), 0x1000u);
    // In normal talk the second argument decides: 2 gives 0x4000 and 3 gives no flag.
    EXPECT_EQ(CabaretSceneEventFlags(kSceneNormalTalk, 2), 0x4000u);
    EXPECT_EQ(CabaretSceneEventFlags(kSceneNormalTalk, 3), 0u);
}

// A gaze test whose data never arrives has to report ready and finished all the same, or the visit
// that waits for it would stand still.
TEST_F(ClubVisitPresentation, UnreadableGazeDataEndsTheTestInsteadOfWaiting) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    // No file manager took the request: the data never comes.
    EXPECT_EQ(gaze->ParseHitData(), 0);
    EXPECT_TRUE(gaze->HasFailed());
    // Ready is true in spite of the failure: it means that there is nothing left to wait for, so
    // HasFailed has to be asked separately.
    EXPECT_TRUE(gaze->IsReady());
    // The finish is asked for with the fade fully arrived, its current value and its target both
    // 1.
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    EXPECT_TRUE(gaze->IsFinished());
    // The fade is global, so it is put back to its default state for the tests that follow.
    g_ScreenFade = ScreenFadeState{};
    gaze->DestroyNow();
    m->DestroyNow();
}

// Records the gaze test's screen-effect requests and stops.
class GazeEffectWatch : public CScreenEffectManager {
public:
    // Notes the request and then passes it on to the real manager, so the gaze test receives
    // genuine request numbers that it can later stop.
    int32_t Request(int32_t k, const ScreenEffectTiming& t, const void* record, float start, float end) override {
        kinds.push_back(k);
        fades.push_back(t.fadeIn);
        ends.push_back(end);
        return CScreenEffectManager::Request(k, t, record, start, end);
    }
    void StopRequest(int32_t k, int32_t n) override {
        stopped.push_back(k);
        CScreenEffectManager::StopRequest(k, n);
    }
    std::vector<int32_t> kinds, stopped;
    std::vector<uint32_t> fades;
    std::vector<float> ends;
};

// The requests are made while the action is being created and stopped when it is destroyed, so no
// update is needed in between. The first pair has no fade-in and ends at 1; the other three fade
// in over 30 and end at 60.
TEST_F(ClubVisitPresentation, TheGazeTestRequestsItsFiveScreenEffectsAndStopsThem) {
    GazeEffectWatch effects;
    // The watcher must be in the slot before the gaze test is created, since the requests go out
    // during creation.
    ScreenEffectManagerSlot() = &effects;
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    EXPECT_EQ(effects.kinds, (std::vector<int32_t>{1, 3, 1, 3, 0}));
    EXPECT_EQ(effects.fades, (std::vector<uint32_t>{0, 0, 30, 30, 30}));
    EXPECT_EQ(effects.ends, (std::vector<float>{1.0f, 1.0f, 60.0f, 60.0f, 60.0f}));
    // A negative number would mean a refused request, with nothing to stop later.
    for (int32_t n : gaze->effectRequests) EXPECT_GE(n, 0);
    gaze->DestroyNow();
    EXPECT_EQ(effects.stopped, (std::vector<int32_t>{1, 3, 1, 3, 0})) << "every request is stopped";
    m->DestroyNow();
    // The watcher is a local object, so the slot must not keep pointing to it after the test.
    ScreenEffectManagerSlot() = nullptr;
}

// Asked for and started are two different states. Without effect data, events 23 and 24 stay
// active but never start, which holds the gaze test in its not-ready state for the check below.
TEST_F(ClubVisitPresentation, TheGazeTestWaitsForItsOpeningEffectEvents) {
    auto* events = dynamic_cast<CActEffectEventPlay*>(CreateAction(kEffectEventPlayActionId, nullptr));
    ASSERT_NE(events, nullptr);
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    EXPECT_TRUE(events->IsActive(23) && events->IsActive(24)) << "both events are asked for";
    ASSERT_FALSE(events->IsStarted(23)) << "no effect data in this test";
    EXPECT_FALSE(gaze->IsReady()) << "not before the events have started";
    gaze->DestroyNow();
    m->DestroyNow();
    events->DestroyNow();
}

// Offsets are given in the anchor's own axes, and the position lands in elements 12 to 14 of the
// matrix. With no turn they are simply added, for instance 3 + 0.692 = 3.692 for z.
TEST(ClubProps, AnchorFramesMoveAlongTheAnchorsLocalAxes) {
    const float at[3] = {1.0f, 2.0f, 3.0f};
    float m[16];
    CabaretAnchorFrame(at, 0, -0.016f, 0.55f, 0.692f, 0, m);
    EXPECT_NEAR(m[12], 1.0f - 0.016f, 1e-5f);
    EXPECT_NEAR(m[13], 2.55f, 1e-5f);
    EXPECT_NEAR(m[14], 3.692f, 1e-5f);
    // A quarter turn: the local Z axis points along world +X.
    CabaretAnchorFrame(at, 16384, 0.0f, 0.0f, 1.0f, 0, m);
    // Angles count 65536 to a full turn, so 16384 is 90 degrees: the offset of 1 along local z
    // moves x from 1 to 2 and leaves z at 3.
    EXPECT_NEAR(m[12], 2.0f, 1e-5f);
    EXPECT_NEAR(m[14], 3.0f, 1e-5f);
    // The extra turn rotates the prop, not where it stands.
    CabaretAnchorFrame(at, 0, 0.0f, 0.0f, 1.0f, 16384, m);
    EXPECT_NEAR(m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(m[14], 4.0f, 1e-5f);
    // Element 8 is the world x part of the prop's z axis. It becomes 1 because the prop itself has
    // turned, while its position above stays at 3 + 1 = 4 along z.
    EXPECT_NEAR(m[8], 1.0f, 1e-5f);
}

TEST(ClubCamera, EyeTargetPairWithoutAViewFallsBack) {
    CCameraStatic camera;
    const float eye[3] = {1, 2, 3}, target[3] = {4, 5, 6};
    // A good pair is set first, so the checks in the loop show that an unusable pair replaces the
    // old view with the fallback and does not keep it.
    SetCameraEyeTarget(&camera, eye, target);
    EXPECT_FLOAT_EQ(camera.m_eye[2], 3.0f);
    EXPECT_FLOAT_EQ(camera.m_target[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.m_eye[3], 0.0f);
    const float nan = std::nanf("");
    // Three ways to have no view: an eye that is not a number, one that is infinite, and one that
    // equals the target and so leaves no direction to look in.
    const float bad[][3] = {{nan, 0, 0}, {INFINITY, 0, 0}, {4, 5, 6}};
    for (const auto& b : bad) {
        SetCameraEyeTarget(&camera, b, target);
        EXPECT_FLOAT_EQ(camera.m_eye[1], 0.5f);
        EXPECT_FLOAT_EQ(camera.m_eye[2], 2.0f);
        EXPECT_FLOAT_EQ(camera.m_target[0], 0.0f);
    }
}

// No entity stands behind role 1 here, so the request must not be recorded: a stored kind would
// claim a prop that no hand holds.
TEST_F(ClubVisitPresentation, HandPropsOfAMissingActorStayAsTheyWere) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    m->SetHandProps(1, 5, 1);
    EXPECT_EQ(m->actors[1].leftProp, kCabaretNoPropKind);
    EXPECT_EQ(m->actors[1].rightProp, kCabaretNoPropKind);
    m->SetHandProps(7, 5, 1);  // no such role: nothing
    // Removal must also cope with empty hands. A link of 0 means that no object is attached for
    // that prop kind.
    CabaretRemoveHandProps(*m);
    for (uint32_t link : m->presentation.propLinks) EXPECT_EQ(link, 0u);
    m->DestroyNow();
}

namespace {

// A prop model of one material per part group, drawn through the rigid-model draw that records its requests.
class ClubTableProps : public mesh_fixture::MeshGraphics {};

// Seven materials with one flag bit each show which parts a pass picks. Pass 10 draws 0x11, and
// pass 12 draws 0x22, 0x44 and 0x08 in turn; together that is 0x7F, so each part is drawn exactly
// once.
TEST_F(ClubTableProps, PassTenDrawsTheOpaquePartsAndPassTwelveTheThreeSortedGroups) {
    mesh_fixture::ModelBuilder b;
    for (const uint32_t flags : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u}) b.Material("s_glass", 1, flags);
    std::unique_ptr<CMesh> mesh(Make<CMesh>(b.spec));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->model, nullptr);
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0.5f, -3, 1};
    for (const int32_t pass : {4, 5, 22}) {
        const uint32_t before = RigidModelDrawCount();
        EXPECT_EQ(CabaretDrawTableModel(mesh->model, at, pass), 0) << pass;
        EXPECT_EQ(RigidModelDrawCount(), before) << "pass " << pass << " draws nothing of the props";
    }
    uint32_t before = RigidModelDrawCount();
    // 7 is a marker value: it shows that pass 10 puts back whatever render state it found.
    vqd::gs_thread_draw_record().render_state = 7;
    EXPECT_EQ(CabaretDrawTableModel(mesh->model, at, 10), 1);
    ASSERT_EQ(RigidModelDrawCount() - before, 1u);
    EXPECT_EQ(LastRigidModelDraw().blendBits, 0x11u);
    EXPECT_EQ(LastRigidModelDraw().model, mesh->model);
    EXPECT_EQ(vqd::gs_thread_draw_record().render_state, 7) << "the render value comes back after the draw";
    before = RigidModelDrawCount();
    EXPECT_EQ(CabaretDrawTableModel(mesh->model, at, 12), 3);
    ASSERT_EQ(RigidModelDrawCount() - before, 3u);
    struct Group {
        uint32_t bits;
        int32_t blend;
    };
    const Group groups[3] = {{0x22u, 0}, {0x44u, 1}, {0x08u, 1}};
    for (uint32_t k = 0; k < 3; ++k) {
        // RecentRigidModelDraw counts back from the latest draw, so 2 - k walks the three draws in
        // the order they were made.
        const RigidModelDraw& d = RecentRigidModelDraw(2 - k);
        EXPECT_EQ(d.blendBits, groups[k].bits) << k;
        EXPECT_EQ(d.blendState, groups[k].blend) << k;
    }
    // Unlike pass 10, pass 12 leaves its last state behind, so code that draws afterwards cannot
    // count on finding the earlier value.
    EXPECT_EQ(vqd::gs_thread_draw_record().render_state, 242) << "the last group's render state";
}

}  // namespace

TEST(ClubGazeLight, ShinesFromBesideThePlayerAtTheHostessByClub) {
    struct Case {
        int32_t club;
        float from[3];
        float intensity;
    };
    // The hostess 2 ahead of the player along +z: the side vector q is (1, 0, 0).
    const Case kCases[] = {
        {0, {0.8f, 0.0f, 3.0f}, 0.7f},
        {1, {0.8f, 0.0f, 3.0f}, 2.0f},
        {2, {1.2f, 0.0f, 3.0f}, 0.7f},
        {4, {2.0f, 1.0f, 3.0f}, 1.0f},  // no club: one to the side and one up
    };
    // The light starts from the player's position and moves along the side vector: clubs 0 and 1
    // give x = 1 - 0.2, club 2 gives 1 + 0.2, and z stays at the player's 3.
    const float hostess[3] = {1.0f, 0.0f, 5.0f}, player[3] = {1.0f, 0.0f, 3.0f};
    for (const Case& c : kCases) {
        float from[3] = {}, intensity = 0.0f;
        ASSERT_TRUE(GazeLight(hostess, player, c.club, from, intensity));
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(from[i], c.from[i], 1e-6f) << c.club << " " << i;
        EXPECT_FLOAT_EQ(intensity, c.intensity) << c.club;
    }
    float from[3] = {}, intensity = 0.0f;
    // With both at one spot there is no direction to derive the side vector from, so the function
    // returns false and the caller must not use the outputs.
    EXPECT_FALSE(GazeLight(player, player, 0, from, intensity)) << "no direction between one spot and itself";
}

TEST_F(ClubVisitPresentation, TheGazeTestSwitchesTheCharacterLightOffWhenItEnds) {
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    // SetSceneCharacterLight takes no manager, so the test first makes sure that the global lookup
    // finds the one it is about to inspect.
    ASSERT_EQ(GetLightManager(), lights);
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    const float from[3] = {0, 0, 0}, to[3] = {0, 0, 2};
    // The test turns the override on itself, so the later 0 can only come from destroying the gaze
    // test.
    SetSceneCharacterLight(from, to, 0.7f);
    EXPECT_EQ(lights->overrideOn[0], 1);
    EXPECT_FLOAT_EQ(lights->overrideLight.light.intensity, 0.7f);
    gaze->DestroyNow();
    EXPECT_EQ(lights->overrideOn[0], 0);
    m->DestroyNow();
    lights->DestroyNow();
}

// Class 6 gives a woman 1.07 in the greeting but 0.89 in normal talk. A man stays at 1 in both
// scenes, and a class outside the table, such as 99, also falls back to 1.
TEST(ClubSceneActors, ScaleFollowsTheHeightClassOnlyInTheGreeting) {
    struct Case {
        bool woman;
        int32_t scene, heightClass;
        float scale;
    } const cases[] = {
        {false, kSceneGreeting, 3, 1.0f}, {false, kSceneNormalTalk, 3, 1.0f}, {true, kSceneGreeting, 1, 0.68f},
        {true, kSceneGreeting, 6, 1.07f}, {true, kSceneNormalTalk, 6, 0.89f}, {true, kSceneGreeting, 99, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CabaretActorScale(c.woman, c.scene, c.heightClass), c.scale) << c.scene << " " << c.heightClass;
}

// The lead is the end frame of the first event that passes all the filters. The first three
// entries each miss on one point, so their ends 90, 80 and 70 must be passed over and the 12 of
// the fourth returned.
TEST(ClubSceneActors, RestartLeadIsTheFirstBlendEventsEndFrame) {
    Motion::ListEntry events[4] = {};
    events[0].start = 0xFFFF;  // unused
    events[0].kind = 1;
    events[0].value = 3;
    events[0].end = 90;
    events[1].kind = 1;
    events[1].value = 7;  // not a blend kind
    events[1].end = 80;
    events[2].kind = 2;   // another type
    events[2].value = 9;
    events[2].end = 70;
    events[3].kind = 1;
    events[3].value = 10;
    events[3].end = 12;
    Motion::MotionRecord r;
    r.events.entries = events;
    r.events.count = 4;
    EXPECT_EQ(CabaretRestartLead(&r), 12);
    // An endless motion has no lead, even though the matching event is still in its list.
    r.attributes[0] = Motion::kAttrEndless;
    EXPECT_EQ(CabaretRestartLead(&r), 0);
    r.attributes[0] = 0;
    // The fourth entry is still in the array but lies beyond the count, so the search has to stop
    // at the count and find nothing.
    r.events.count = 3;
    EXPECT_EQ(CabaretRestartLead(&r), 0);
    EXPECT_EQ(CabaretRestartLead(nullptr), 0);
}

TEST_F(ClubVisitPresentation, TheGazeDrawsInItsPassesAndTheMouseLooksAroundWithinTheLimits) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    gaze->CreateDrawNode();
    const CDrawBase* node = gaze->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    // The mask has bits 18 and 22 set.
    EXPECT_EQ(node->GetPassMask(), 0x440000u);
    EXPECT_NE(node->GetVisible(), nullptr);

    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    // The keyboard and mouse are locals installed through global pointers, so the old pointers are
    // kept here and put back before the test ends.
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    // 25 units of mouse movement make one degree. A move of 100 to the right lowers the yaw by 4,
    // from 5 to 1, and 75 down takes the pitch from -10 to -13.
    mouse.m_moveRight = 25.0f * 4.0f;  // 4 degrees right
    mouse.m_moveDown = 25.0f * 3.0f;
    struct Case {
        int32_t device;
        float yawBefore, yawAfter, pitchAfter;
    } const cases[] = {{kInputDeviceGamepad, 5.0f, 5.0f, -10.0f},
                       {kInputDeviceKeyboardMouse, 5.0f, 1.0f, -13.0f},
                       {kInputDeviceKeyboardMouse, -38.0f, -40.0f, -13.0f}};
    // With the gamepad active the mouse movement is ignored. In the last case -38 - 4 would be
    // -42, and the limit holds it at -40.
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.device);
        // Restarting also brings the pitch back to -10; otherwise the second mouse case would end
        // at -16. The yaw has to be set after this call, which would overwrite it.
        gaze->core.StartAt(0.0f);  // yaw within +-40 degrees
        gaze->core.yaw = c.yawBefore;
        gaze->UpdateCamera();
        EXPECT_FLOAT_EQ(gaze->core.yaw, c.yawAfter) << c.device << " " << c.yawBefore;
        EXPECT_FLOAT_EQ(gaze->core.pitch, c.pitchAfter) << c.device << " " << c.yawBefore;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
    gaze->DestroyNow();
    m->DestroyNow();
}

TEST_F(ClubVisitPresentation, TheGazeCameraKeepsItsFieldOfViewInDegreesAsTheLensUses) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    const CCameraBase* camera = gaze->Camera();
    ASSERT_NE(camera, nullptr);
    // The construction points the camera at the hostess with its 30-degree view.
    EXPECT_NEAR(camera->GetFovDegrees(), 30.0f, 1e-3f);
    // The camera stores the tangent of half the angle: tan(15 degrees), about 0.268. Taking 30 for
    // radians anywhere on the way would give a quite different number.
    EXPECT_NEAR(camera->m_tanHalfFov, std::tan(15.0f * 3.14159265f / 180.0f), 1e-4f);
    // The core holds the view in degrees, and UpdateCamera is what carries a change over to the
    // camera.
    gaze->core.fov = 25.0f;
    gaze->UpdateCamera();
    EXPECT_NEAR(camera->GetFovDegrees(), 25.0f, 1e-3f);
    gaze->DestroyNow();
    m->DestroyNow();
}

namespace {

// Light files 0, 3000 and 3001 (character and stage halves) in a light manager beside the visit.
class ClubSceneLights : public ClubVisitPresentation {
protected:
    void SetUp() override {
        ClubVisitPresentation::SetUp();
        // Light files are read in the scratch block.
        if (vqd::g_library_context->scratch_block == nullptr) madeScratch = vqd::scratch_block_create(0x100000) == 0;
        // The light manager has to exist before the visit and already hold its files, so that a
        // scene's light set can be found when it is selected.
        lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
        ASSERT_NE(lights, nullptr);
        lights->requestedFileNo = 1;
        for (const int32_t n : {0, 3000, 3001}) {
            // The two halves of a set are separate files: the characters' half has the set's
            // number and the stage's half the same number plus 100000.
            const std::string chara = light_manager_test::DirFile(n, Values(n)),
                              stage = light_manager_test::DirFile(100000 + n, Values(n));
            lights->LoadDirLightFile(chara.data(), uint32_t(chara.size()), "c.dlb");
            lights->LoadDirLightFile(stage.data(), uint32_t(stage.size()), "s.dlb");
        }
        m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        ASSERT_NE(m, nullptr);
    }
    void TearDown() override {
        // A failed assertion in SetUp still leads to TearDown, so either pointer may be null here.
        // The scratch block goes after the lights, and only if this fixture created it.
        if (m != nullptr) m->DestroyNow();
        if (lights != nullptr) lights->DestroyNow();
        if (madeScratch) vqd::scratch_block_release();
        ClubVisitPresentation::TearDown();
    }
    // Each set's own key colour.
    static light_manager_test::DirFileValues Values(int32_t set) {
        light_manager_test::DirFileValues v;
        // The remainder keeps the colours apart: set 0 gets 10, set 3000 gets 14 and set 3001 gets
        // 15, so a colour shows which set is in use.
        v.key[0] = uint8_t(10 + set % 7);
        return v;
    }
    bool madeScratch = false;
    CActLightManager* lights = nullptr;
    CActCabaretManager* m = nullptr;
};

}  // namespace

// Each scene's set-up switches the room to its light set and blends into it; a set-up without a set of its
// own goes to set 0 rather than keeping the last scene's lights (4 -> 7 and 8 -> 29 below).
TEST_F(ClubSceneLights, EverySceneSetupSwitchesToItsLightSetAndBlendsIntoIt) {
    struct Case {
        int32_t setup, set;
    };
    // The sets run 3001, 0, 3000, 0. Each step changes the set, so lights left over from the
    // previous step cannot pass the checks.
    for (const Case& c : {Case{4, 3001}, Case{7, 0}, Case{8, 3000}, Case{29, 0}}) {
        SCOPED_TRACE(c.setup);
        m->sceneCamera = c.setup;
        m->SelectSceneLights();
        EXPECT_EQ(lights->charaFileNo, c.set);
        EXPECT_EQ(lights->stageFileNo, c.set);
        // The blend of these files is over at once: the room and the characters already stand in the set's
        // key colour.
        const light_manager_test::DirFileValues v = Values(c.set);
        // Index 0 and index 1 are both read, because a switch that reached only one half of the
        // lights would leave the room and the characters in different colours.
        for (int32_t set : {0, 1}) EXPECT_EQ(lights->GetDirLightColor(set, 0), light_manager_test::Colour(v.key)) << set;
    }
}

// The visit's draw node sits under a cullable node that asks the manager whether it is seen.
TEST_F(ClubVisitPresentation, TheVisitDrawsThroughACullableNodeInItsScenePasses) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    m->CreateDrawNode();
    const CDrawBase* node = m->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    // Bits 4, 5, 10, 12 and 22 are set, the same numbers as the passes tried in the table-model
    // test, where only 10 and 12 draw props.
    EXPECT_EQ(node->GetPassMask(), 0x401430u);
    CVisibleBase* visible = node->GetVisible();
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->GetOwner(), m);
    // The visit counts as visible straight after creation, before any scene has been set up.
    EXPECT_EQ(visible->UpdateVisibility(), 1);
    m->DestroyNow();
}
