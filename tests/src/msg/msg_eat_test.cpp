// The eating and drinking scenes: the dish tables, the items taking effect and the scenes run frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_item.h"
#include "src/fighter/fighter.h"
#include "src/menu/item_get_window.h"
#include "src/motion/human_motion.h"
#include "src/motion/talk_module.h"
#include "src/menu/completion_record.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_camera.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_eat_record.h"
#include "src/msg/msg_popup.h"
#include "src/msg/msg_shop_file.h"
#include "src/msg/msg_shop_craft_production.h"
#include "src/msg/system_event.h"
#include "src/save_data/protagonist_record.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/msg_shop_file_writer.h"

namespace {

// Fixture for running eating and drinking scenes without the game around them. The helpers write
// what a scene reads: item texts, the conversation's bought items and the last meal in the save. A
// test then puts an EatSceneSource in g_EatSceneSources, or parks a shop file, and steps the scene
// by hand, with InputFrame before each Update.
class EatScenes : public msg_test::MsgWorld {
protected:
    // The base world comes up first. CFileItem keeps only a raw pointer to the text table, so
    // texts must not grow or be reassigned while a test runs; every cell starts null, which stands
    // for an item without that text.
    void SetUp() override {
        MsgWorld::SetUp();
        texts.assign(1200 * CFileItem::kTextColumnsStandIn, nullptr);
        CFileItem::TextsStandIn = texts.data();
        CFileItem::TextRowsStandIn = 1200;
        g_pFileItem = &itemTable;
        savedFade = g_ScreenFade;
        g_ItemGetWindowRequests = 0;
    }
    // The source slots point at locals of the finished test, and the item globals at members of
    // this fixture, so all are reset before the base world goes down. The fade state is global too
    // and gets back the value saved in SetUp.
    void TearDown() override {
        g_EatSceneSources[0] = g_EatSceneSources[1] = nullptr;
        g_pFileItem = nullptr;
        CFileItem::TextsStandIn = nullptr;
        CFileItem::TextRowsStandIn = 0;
        g_RecordedCompletionUnlocks.clear();
        g_UnlockedTrophies = 0;
        g_ScreenFade = savedFade;
        MsgWorld::TearDown();
    }
    // The table is flat, one row per item: column 21 holds the points as decimal text and column
    // 24 the kind name. Only the pointers are stored, so the strings must outlive the scene;
    // literals do. Items must stay below the 1200 rows.
    void Dish(uint16_t item, const char* points, const char* kind = "FOOD") {
        texts[item * CFileItem::kTextColumnsStandIn + 21] = points;
        texts[item * CFileItem::kTextColumnsStandIn + 24] = kind;
    }
    // Writes the count and the leading slots only. Later slots keep older values, which the count
    // hides.
    void Bought(const std::vector<uint16_t>& items) {
        conversation->m_shopItemCount = int32_t(items.size());
        for (size_t i = 0; i < items.size(); ++i) conversation->m_shopItems[i] = items[i];
    }
    // The last meal is two parallel arrays of 16-bit values in section 10: ids from byte 4 and
    // repeat counts from byte 36. That leaves room for 16 dishes, (36 - 4) / 2; a seventeenth id
    // would land on the first count. All 64 bytes are zeroed first, so id 0 marks an unused slot.
    void LastMeal(const std::vector<std::pair<uint16_t, uint16_t>>& dishes) {
        uint8_t* meal = save.Section(10);
        std::memset(meal + 4, 0, 64);
        for (size_t i = 0; i < dishes.size(); ++i) {
            std::memcpy(meal + 4 + 2 * i, &dishes[i].first, 2);
            std::memcpy(meal + 36 + 2 * i, &dishes[i].second, 2);
        }
    }
    // The section is a byte array, so the value is copied out rather than read through a cast
    // pointer.
    uint16_t StoredRepeat(int32_t i) {
        uint16_t v;
        std::memcpy(&v, save.Section(10) + 36 + 2 * i, 2);
        return v;
    }
    uint16_t StoredId(int32_t i) {
        uint16_t v;
        std::memcpy(&v, save.Section(10) + 4 + 2 * i, 2);
        return v;
    }
    // The item-get window is an action of its own: the game's action manager steps it beside the scene.
    void StepItemWindow() {
        // One file step comes first, so a layout still loading can progress. The window is looked
        // up anew each time because it exists only while a scene has it open.
        FileFrame();
        if (CActionBase* w = GetActionById(kItemGetWindowActionId)) w->Update();
    }
    // Buttons count as pressed for this one frame. The device manager samples the pads between the
    // two assignments; afterwards they are released, and previous keeps the press so that the next
    // frame can tell a new press from an old one. Call it once before each scene update.
    void InputFrame(uint32_t pressed) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        pads[0].previous = pressed;
    }

    std::vector<const char*> texts;
    CFileItem itemTable{"item.bin", 0, 2};
    ScreenFadeState savedFade{};
};

// Checks the pure lookups that need no scene or world: gesture by dish kind, sound cue by place
// and kind, and seat variant by motion name.
TEST(EatTables, DishKindsPickGesturesAndSounds) {
    struct Case {
        int32_t kind, variant, single;
        int32_t gesture;
    };
    const Case cases[] = {
        {0, 0, 0, 4948}, {0, 1, 1, 5294}, {9, 1, 0, 5289}, {14, 1, 1, 4959}, {15, 0, 0, 4952},
        {-1, 0, 0, 0},   // no dish kind: no gesture at all
        {-1, 1, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetEatingGesture(c.kind, c.variant, c.single), c.gesture) << c.kind;
    struct CueCase {
        int32_t place, kind, single;
        uint32_t cue;
    };
    // A cue of 0 means no sound. Kinds -1 and 16 lie outside the table and give 0, but so do some
    // valid kinds, such as kind 1 at place 3. The place alone does not fix the upper half of the
    // cue: place 7 gives 0x0467 for kind 0 and 0x0466 for kind 11.
    const CueCase cues[] = {
        {3, 13, 1, 0x093C0007}, {3, 1, 0, 0},          {81, 8, 0, 0x093D0004}, {106, 11, 1, 0x093E000C},
        {35, 0, 1, 0x066A0002}, {36, 2, 0, 0},          {7, 0, 1, 0x04670006},  {7, 11, 1, 0x04660000},
        {7, -1, 0, 0},          {7, 16, 0, 0},
    };
    for (const CueCase& c : cues) EXPECT_EQ(GetEatingCue(c.place, c.kind, c.single), c.cue) << c.place << " " << c.kind;
    // Variant 1 needs sitcnt as a whole part of the name after an underscore: m_sitcnt and
    // m_sitcnt_loop pass, while a bare sitcnt and a_sitcntx_b do not. With after set, m_sitcnt_a
    // gives 0, and a null name gives 0 as well.
    const struct {
        const char* name;
        int32_t after, variant;
    } seats[] = {{"m_sitcnt_loop", 0, 1}, {"m_sitchr_a", 0, 0}, {"m_sitcnt", 0, 1}, {"m_sitcnt_a", 1, 0},
                 {"sitcnt", 0, 0},        {nullptr, 0, 0},       {"a_sitcntx_b", 0, 0}};
    for (const auto& s : seats) EXPECT_EQ(GetSeatVariant(s.name, s.after), s.variant) << (s.name ? s.name : "null");
}

// A dish is worth its points shifted right by the number of times it is already on record in the
// last meal; a dish not on record keeps full value. The stored count then becomes the old one plus
// one, so a new dish is stored with 1.
TEST_F(EatScenes, ARepeatedDishGivesHalfThenAQuarterAndAMealOfNothingStillGivesOne) {
    // Only the kind is set here, to check the name lookup by itself; item 501 still has no text
    // and so gives -1. The Dish calls below then overwrite the kind with FOOD.
    texts[500 * CFileItem::kTextColumnsStandIn + 24] = "RAMEN";
    EXPECT_EQ(GetDishKind(500), 15);
    EXPECT_EQ(GetDishKind(501), -1);
    Dish(500, "40");
    Dish(501, "40");
    Dish(502, "7");
    Dish(503, "0");
    struct Case {
        std::vector<std::pair<uint16_t, uint16_t>> lastMeal;
        std::vector<uint16_t> bought;
        int32_t halve;
        int32_t experience;
        // Expected counts in the order of the bought items, not in the order of the last meal.
        std::vector<uint16_t> repeats;
    };
    // Traced: in the second case 500 gives 40 >> 1 = 20 and 501 its full 40, together 60. In the
    // third 500 gives 40 >> 2 = 10 and 501 nothing, and the counts 2 and 7 become 3 and 8. In the
    // last, 7 halves to 3, rounded down.
    const Case cases[] = {
        {{}, {500, 501}, 0, 80, {1, 1}},
        {{{500, 1}}, {500, 501}, 0, 60, {2, 1}},         // had last time: half
        {{{501, 7}, {500, 2}}, {500, 501}, 0, 10, {3, 8}},  // a quarter; 40 >> 7 is 0
        {{{500, 40}}, {500}, 0, 1, {41}},                 // a shift past the width gives nothing, the meal still 1
        {{}, {503}, 0, 1, {1}},
        {{}, {502}, 1, 3, {1}},                           // halved
    };
    for (const Case& c : cases) {
        // The old meal must be written anew for each case, because the scene replaces the record
        // with the dishes just eaten.
        LastMeal(c.lastMeal);
        Bought(c.bought);
        CMsgShopEatBase scene(c.halve, 0);
        // Taking an item is the effect wanted, so the body is empty; 0 says that no dish is left.
        // The experience is granted only after that.
        while (scene.TakeNextItem() != 0) {
        }
        scene.GrantExperience();
        EXPECT_EQ(scene.grantedExperience, c.experience) << c.bought.size();
        for (size_t i = 0; i < c.repeats.size(); ++i) {
            EXPECT_EQ(StoredId(int32_t(i)), c.bought[i]);
            EXPECT_EQ(StoredRepeat(int32_t(i)), c.repeats[i]) << i;
        }
        EXPECT_EQ(StoredId(int32_t(c.bought.size())), 0) << "the last meal is replaced whole";
    }
    // The text left by the last case of the loop, whose total was 3.
    EXPECT_STREQ(g_LastExperienceNotice, "経験値 3 ");
    // English shows the total with thousands separators.
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 3;
    Dish(504, "12345");
    // Item 504 is not in the last meal, which now holds only 502, so it counts in full and one
    // TakeNextItem is enough.
    Bought({504});
    CMsgShopEatBase big(0, 0);
    big.TakeNextItem();
    big.GrantExperience();
    EXPECT_STREQ(g_LastExperienceNotice, "経験値 12,345 ");
    g_LanguageIndex = savedLanguage;
}

// Runs a whole restaurant meal through the production, which owns the scene and reaches phase 2
// when it is over. Two dishes are bought but the source sells only 501; both must still get their
// item window and their place in the record.
TEST_F(EatScenes, ARestaurantMealSeatsPlaysAndRecordsEveryDish) {
    Dish(500, "10");
    Dish(501, "20", "SUSHI");
    Bought({500, 501});
    EatSceneSource restaurant;
    restaurant.goods.resize(1);
    restaurant.goods[0].item = 501;
    restaurant.goods[0].sceneFlagGroup = 30;
    restaurant.goods[0].sceneFlagBit = 2;
    // In memory a camera is eye, then look-at, then field of view, so the eye is at z 3 and looks
    // toward z 5. The file format stores the two points the other way round.
    restaurant.cameraA = {{1.0f, 2.0f, 3.0f, 0.0f}, {1.0f, 2.0f, 5.0f, 0.0f}, 40.0f};
    g_EatSceneSources[0] = &restaurant;
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    CMsgShopEatProduction production(0);
    ASSERT_NE(production.scene, nullptr);
    auto* eat = dynamic_cast<CMsgShopEat*>(production.scene);
    ASSERT_NE(eat, nullptr);
    EXPECT_TRUE(production.IsShown());
    EXPECT_TRUE(production.IsBusy());
    int32_t frames = 0;
    bool seated = false;
    // The limit of 1800 frames keeps a stuck scene from hanging the test. The fade and the item
    // window are stepped by hand each frame, since the scene waits on them and the production does
    // not drive them.
    while (production.phase != 2 && frames++ < 60 * 30) {
        InputFrame(0);
        ScreenFadeUpdate();
        StepItemWindow();
        production.Update();
        // eat only borrows the production's scene, so it may be read only while the production
        // still has one. State 2 is where the player sits and both the scene flag and the camera
        // must be in place.
        if (production.scene != nullptr && eat->state == 2) {
            seated = true;
            EXPECT_EQ(CScenarioState::TestFlag(30, 2, 1), 1);
            CMsgShopEatCamera* camera = eat->SceneCamera();
            ASSERT_NE(camera, nullptr);
            EXPECT_FLOAT_EQ(camera->m_eye[2], 3.0f);
            EXPECT_FLOAT_EQ(camera->m_target[2], 5.0f);
            EXPECT_FLOAT_EQ(camera->fovDegrees, 40.0f);
        }
    }
    ASSERT_EQ(production.phase, 2);
    EXPECT_TRUE(seated);
    EXPECT_FALSE(production.IsShown());
    EXPECT_EQ(g_ItemGetWindowRequests, 2);
    EXPECT_EQ(StoredId(0), 500);
    EXPECT_EQ(StoredId(1), 501);
    EXPECT_EQ(CScenarioState::TestFlag(30, 2, 1), 0) << "the scene flag is cleared with the scene";
}

// Two ways to have nothing to play. With a source that lacks the bought item, the production ends
// on its first Update; with no source at all, it is already in phase 2 when built and has no
// scene.
TEST_F(EatScenes, AMealWhoseItemsNoFileSellsEndsAtOnce) {
    Bought({500});
    EatSceneSource restaurant;
    restaurant.goods.resize(1);
    restaurant.goods[0].item = 777;
    g_EatSceneSources[1] = &restaurant;
    CMsgShopEatProduction production(0);
    production.Update();
    EXPECT_EQ(production.phase, 2);
    g_EatSceneSources[1] = nullptr;
    CMsgShopEatProduction none(0);
    EXPECT_EQ(none.phase, 2);
    EXPECT_EQ(none.scene, nullptr);
}

// Follows the drink scene by its state numbers: 5 while a line is on show, 4 between lines, 6 once
// the lines are over. The first confirm only completes the line, and a later one moves on.
TEST_F(EatScenes, BarLinesTypeInCompleteOnConfirmAndANoLineBarGoesStraightToTheDrink) {
    Dish(600, "5", "BEER");
    Bought({600});
    EatSceneSource bar;
    bar.goods.resize(1);
    bar.shopKind = 12;
    bar.goods[0].item = 600;
    bar.goods[0].lines[0] = "first line";
    bar.goods[0].lines[1] = "second";
    g_EatSceneSources[0] = &bar;
    {
        CMsgShopDrink drink(0, 0);
        for (int i = 0; i < 10 && drink.state != 5; ++i) {
            InputFrame(0);
            drink.Update();
        }
        ASSERT_EQ(drink.state, 5);
        EXPECT_STREQ(drink.line, "first line");
        InputFrame(1u << ConfirmButtonIndex);
        drink.Update();
        // A character appears every two frames, so timer / 2 is the number shown, and "first line"
        // has ten.
        EXPECT_GE(int32_t(drink.timer / 2), 10) << "the whole line shows at once";
        EXPECT_EQ(drink.state, 5);
        // A complete line ignores confirm for a short pause. Twenty idle frames outlast it, so the
        // next press is accepted.
        for (int i = 0; i < 20; ++i) {
            InputFrame(0);
            drink.Update();
        }
        InputFrame(1u << ConfirmButtonIndex);
        drink.Update();
        EXPECT_EQ(drink.state, 4);
        // State 4 only ends the old line; the next one is picked up by the following update.
        InputFrame(0);
        drink.Update();
        EXPECT_STREQ(drink.line, "second");
    }
    // With both lines null the next scene has nothing to type and must pass to the drink without
    // waiting for a press.
    bar.goods[0].lines[0] = bar.goods[0].lines[1] = nullptr;
    // A camera whose eye and look-at (nearly) meet is not put on the scene camera.
    bar.cameraB = {{4.0f, 1.0f, 4.0f, 0.0f}, {4.0f, 1.05f, 4.0f, 0.0f}, 30.0f};
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    CMsgShopDrink quiet(0, 0);
    InputFrame(0);
    quiet.Update();
    ASSERT_NE(quiet.SceneCamera(), nullptr);
    // Eye and look-at of cameraB are only 0.05 apart, too close to give a viewing direction, so
    // neither its eye nor its field of view of 30 may show up here.
    EXPECT_NE(quiet.SceneCamera()->m_eye[0], 4.0f);
    EXPECT_EQ(quiet.SceneCamera()->fovDegrees, 0.0f);
    for (int i = 0; i < 12 && quiet.state < 6; ++i) {
        InputFrame(0);
        quiet.Update();
    }
    EXPECT_EQ(quiet.state, 6);
    EXPECT_EQ(quiet.line, nullptr);
}

// A bar line types in by visible characters: a Japanese character (three bytes) shows whole, the line is
// complete after one character per two frames, and a press then moves on. Its text is drawn at the talk
// window, at the window's draw order. Holding the confirm button with the fast button moves on as well.
TEST_F(EatScenes, BarLinesTypeByCharactersAtTheTalkWindowAndTheFastButtonMovesThemOn) {
    Dish(600, "5", "BEER");
    Bought({600});
    EatSceneSource bar;
    bar.goods.resize(1);
    bar.shopKind = 12;
    bar.goods[0].item = 600;
    bar.goods[0].lines[0] = "\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF";  // three characters, nine bytes
    bar.goods[0].lines[1] = "next";
    bar.goods[0].lines[2] = "last";
    g_EatSceneSources[0] = &bar;
    CMsgShopDrink drink(0, 0);
    for (int i = 0; i < 10 && drink.state != 5; ++i) {
        InputFrame(0);
        drink.Update();
    }
    ASSERT_EQ(drink.state, 5);
    // Two frames per character, so at timer 2 exactly one character is due. Counting bytes would
    // cut the three-byte character apart.
    while (drink.timer < 2.0f) {
        InputFrame(0);
        drink.Update();
    }
    // A value the window's priority does not take, so the check below proves that Draw set the
    // order itself.
    font.m_z = -1.0f;
    drink.Draw();
    EXPECT_STREQ(font.m_lastText, "\xE3\x81\x84") << "the first character, whole";
    EXPECT_EQ(font.m_z, float(window->GetTextPriority()));
    // Complete after three characters; a press once the short pause (six characters' time) has gone moves on.
    while (drink.timer < 19.0f) {
        InputFrame(0);
        drink.Update();
    }
    drink.Draw();
    EXPECT_STREQ(font.m_lastText, bar.goods[0].lines[0]);
    InputFrame(1u << ConfirmButtonIndex);
    drink.Update();
    ASSERT_EQ(drink.state, 4) << "a complete line of three characters moves on at timer 20";
    InputFrame(0);
    drink.Update();
    ASSERT_STREQ(drink.line, "next");
    // Confirm held with the fast button: no press after the first frame, and still the line moves on.
    const uint32_t fast = 1u << ConfirmButtonIndex | 1u << 7;
    // InputFrame would release the buttons after each frame, so the pads are driven directly: held
    // stays on and pressed is set in the first frame only. "next" needs 4 * 2 + 12 = 20 frames,
    // well within the 40.
    for (int i = 0; i < 40 && drink.state == 5; ++i) {
        pads[0].held = fast;
        pads[0].pressed = i == 0 ? fast : 0;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].previous = fast;
        drink.Update();
    }
    pads[0].held = pads[0].pressed = pads[0].previous = 0;
    EXPECT_EQ(drink.state, 4) << "the held pair moves a complete line on";
}

}  // namespace

namespace {
namespace eat_files_test {

// A bar file written where the bar window reads it, loaded and parked in the conversation as the window
// leaves it.
zelk_test::ShopGoodsFileSpec BarSpec() {
    zelk_test::ShopGoodsFileSpec spec;
    spec.kind = 2;
    spec.shopKind = 12;
    spec.seatMotion = "e_sitcnt_00";
    spec.seatDuringScene = 1;
    spec.setTalkCamera = 1;
    spec.seatPosition = {1.0f, 2.0f, 3.0f};
    spec.seatHeading = 0x4000;
    // Two blocks of seven values: look-at, eye, field of view. The first looks at 1, 2, 3 from 4,
    // 5, 6 with 35 degrees; the second looks at 7, 8, 9 from 10, 11, 12 and leaves its field of
    // view at 0.
    spec.cameras = {1, 2, 3, 4, 5, 6, 35, 7, 8, 9, 10, 11, 12, 0};
    spec.pouringText = "pouring";
    spec.pouringSound = 4;
    zelk_test::ShopGoodsSpec drink;
    drink.item = 600;
    drink.eatenGroup = 30;
    drink.eatenBit = 2;
    drink.secondGroup = 31;
    drink.secondBit = 5;
    // Six text slots of which two are filled. The empty ones must come out as null lines, not as
    // empty strings, because a null line is what the scene skips.
    drink.drinkTexts = {"first line", "second", "", "", "", ""};
    spec.goods = {drink};
    return spec;
}

}  // namespace eat_files_test
}  // namespace

TEST_F(EatScenes, AParkedBarFileFeedsTheSceneAndGoesWithTheFile) {
    // Not deleted here: the loader parks itself in the conversation, which frees it when
    // KeepShopFile drops it. The bytes are written to the loader's own path after it is built, and
    // the file frames below carry out the load.
    auto* file = new CFileMsgShopBar(3);
    const std::vector<uint8_t> bytes = zelk_test::write_shop_goods_file(eat_files_test::BarSpec());
    dir.write(file->path, std::string(bytes.begin(), bytes.end()));
    for (int i = 0; i < 100 && !file->loaded; ++i) FileFrame();
    ASSERT_NE(file->Image(), nullptr);
    ASSERT_EQ(conversation->shopFiles[0], file) << "the loader parks itself";
    // Turns the parked, loaded file into a source. The texts point into the file's image, so the
    // source must not be used once the file is gone.
    RefreshEatSceneSources();
    const EatSceneSource* s = g_EatSceneSources[0];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->shopKind, 12);
    EXPECT_STREQ(s->seatMotionName, "e_sitcnt_00");
    EXPECT_EQ(s->seatDuringScene, 1);
    EXPECT_EQ(s->setTalkCamera, 1) << "the byte after the two seat bytes";
    EXPECT_FLOAT_EQ(s->seatPosition[2], 3.0f);
    EXPECT_EQ(s->seatHeading, 0x4000);
    // Each camera block holds its look-at point first, then its eye and its field of view.
    EXPECT_FLOAT_EQ(s->cameraA.lookAt[0], 1.0f);
    EXPECT_FLOAT_EQ(s->cameraA.eye[0], 4.0f);
    EXPECT_FLOAT_EQ(s->cameraA.fovDegrees, 35.0f);
    EXPECT_FLOAT_EQ(s->cameraB.eye[2], 12.0f);
    EXPECT_STREQ(s->pouringText, "pouring");
    EXPECT_EQ(s->typingCueIndex, 4);
    const EatSceneSource::Goods* g = s->Find(600);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->sceneFlagGroup, 30);
    EXPECT_EQ(g->secondFlagBit, 5);
    EXPECT_STREQ(g->lines[0], "first line");
    EXPECT_EQ(g->lines[2], nullptr);
    // Once the parked files are dropped the slot empties rather than point into the freed image.
    conversation->KeepShopFile(nullptr);
    RefreshEatSceneSources();
    EXPECT_EQ(g_EatSceneSources[0], nullptr);
}

// A restaurant's long menu: the dish bought is the file's fortieth; the scene finds it and seats the player.
TEST_F(EatScenes, ADishFarDownALongMenuIsFoundAndItsMealRuns) {
    // The menu sells items 500 to 539, so this is the last entry, at index 39.
    Dish(539, "10");
    Bought({539});
    zelk_test::ShopGoodsFileSpec spec;
    spec.kind = 1;
    spec.shopKind = 1;
    for (uint16_t i = 0; i < 40; ++i) {
        zelk_test::ShopGoodsSpec dish;
        dish.item = uint16_t(500 + i);
        dish.eatenGroup = 30;
        // The bit changes from record to record, so reading a neighbour of the right one would
        // show: index 39 gives 7, index 38 gives 6.
        dish.eatenBit = i % 8;
        spec.goods.push_back(dish);
    }
    auto* file = new CFileMsgShopRestaurant(4);
    const std::vector<uint8_t> bytes = zelk_test::write_shop_goods_file(spec);
    dir.write(file->path, std::string(bytes.begin(), bytes.end()));
    for (int i = 0; i < 100 && !file->loaded; ++i) FileFrame();
    ASSERT_NE(file->Image(), nullptr);
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    // No source was set and no refresh was made before this, so building the production must
    // itself read the parked file.
    CMsgShopEatProduction production(0);
    auto* eat = dynamic_cast<CMsgShopEat*>(production.scene);
    ASSERT_NE(eat, nullptr);
    ASSERT_NE(eat->record, nullptr) << "the fortieth record is read like the first";
    EXPECT_EQ(eat->record->item, 539);
    EXPECT_EQ(eat->record->sceneFlagBit, 39 % 8);
    EXPECT_NE(eat->state, 9) << "the meal does not end at once";
    EXPECT_TRUE(production.IsBusy());
    // Another scene or production reads the parked files again while this meal runs: the meal keeps its dish.
    RefreshEatSceneSources();
    EXPECT_EQ(eat->record->item, 539);
    EXPECT_EQ(eat->record->sceneFlagGroup, 30);
}

// The same meal started the way a conversation starts it: system event 22 builds the production,
// Frame drives it, and the conversation deletes it at the end, which is what stops the loop.
TEST_F(EatScenes, TheTalkEventRunsTheProductionAndTheMealShowsItsExperience) {
    Dish(500, "10");
    Bought({500});
    EatSceneSource restaurant;
    restaurant.goods.resize(1);
    restaurant.goods[0].item = 500;
    g_EatSceneSources[0] = &restaurant;
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    // The flag has to be set beforehand; otherwise its suspension and its return could not be told
    // apart from a flag that was never touched.
    CScenarioState::SetNamedFlag(847, 1);
    RunSystemEvent(22);
    ASSERT_NE(conversation->eatProduction, nullptr);
    EXPECT_EQ(conversation->eatProductionOpen, 1);
    bool noticeShown = false, suspended = false;
    for (int i = 0; i < 60 * 30 && conversation->eatProduction != nullptr; ++i) {
        InputFrame(0);
        ScreenFadeUpdate();
        StepItemWindow();
        Frame();
        if (conversation->eatProduction != nullptr && CScenarioState::TestNamedFlag(847, 1) == 0) suspended = true;
        // The notice may sit in whichever popup slot was free and is gone again after a while, so
        // every slot is searched on every frame.
        for (const auto& slot : conversation->popupSlots)
            if (slot.popup != nullptr && slot.popup->IsNotice()) {
                noticeShown = true;
                EXPECT_FLOAT_EQ(slot.popup->request.duration, 4.0f) << "the experience shows for four seconds";
                EXPECT_EQ(slot.popup->request.priority, 0x4000);
            }
    }
    EXPECT_TRUE(suspended) << "the seated player suspends story flag 847";
    EXPECT_EQ(CScenarioState::TestNamedFlag(847, 1), 1) << "and standing up restores it";
    EXPECT_EQ(conversation->eatProduction, nullptr) << "the conversation ends the production with its scene";
    EXPECT_EQ(conversation->eatProductionOpen, 0);
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(std::strncmp(g_LastExperienceNotice, "経験値 ", std::strlen("経験値 ")), 0);
}

namespace {

// A talk module that keeps the motions it was told to play.
class GestureTalkModule : public TalkModule {
public:
    void PlayBankMotion(int32_t motion, uint8_t, uint8_t) override { played.push_back(motion); }
    void Stop() override { ++stops; }
    int32_t IsIdle() override { return idle; }
    std::vector<int32_t> played;
    int32_t stops = 0;
    // Left at 0 by the test, so the module never reports idle; the scene still reaches the item
    // window.
    int32_t idle = 0;
};

// A seated player: the scene switches its motion collision off (without gravity), fixes its talk facing, plays
// the dish's gesture once its motions are ready, and gives the collision back when it ends; the item-get window
// goes only once its layout is ready.
TEST_F(EatScenes, TheSeatedPlayerLosesItsCollisionPlaysTheGestureAndTheItemWindowWaitsForItsLayout) {
    Fighter player;
    player.m_motion = new Motion::HumanMotion(&player, 0);
    // Switched on first, so that both the scene's switching it off and its giving it back can be
    // seen.
    player.m_motion->collision.SetEnabled(true);
    GestureTalkModule talk;
    uint8_t key[32];
    AttachEntityModule(&player, key, kTalkModuleName, &talk);
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    Dish(501, "20", "SUSHI");
    Bought({501});  // a single dish: the gesture's single variant, 4958 + 1
    EatSceneSource restaurant;
    restaurant.goods.resize(1);
    restaurant.goods[0].item = 501;
    g_EatSceneSources[0] = &restaurant;
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    {
        // The constructor already does the seating: collision, gravity and talk facing are checked
        // before any Update.
        CMsgShopEat eat(0, 0);
        EXPECT_FALSE(player.m_motion->collision.IsEnabled());
        EXPECT_TRUE(player.m_motion->collision.HasNoGravity());
        const TalkParticipant* me = conversation->FindTalkParticipant(0);
        ASSERT_NE(me, nullptr);
        EXPECT_EQ(me->turnMode, 5);
        EXPECT_EQ(me->lookOn, 0);
        for (int i = 0; i < 4 && eat.state < 3; ++i) {
            InputFrame(0);
            eat.Update();
        }
        ASSERT_EQ(talk.played.size(), 1u);
        EXPECT_EQ(talk.played[0], 4959);
        // To the item window; without its layout's update the scene stays on the dish.
        for (int i = 0; i < 400 && eat.state != 5; ++i) {
            InputFrame(0);
            eat.Update();
        }
        ASSERT_EQ(eat.state, 5);
        for (int i = 0; i < 300; ++i) {
            InputFrame(0);
            eat.Update();
        }
        EXPECT_EQ(eat.state, 5) << "the window is not torn down before its layout is ready";
        ASSERT_NE(GetActionById(kItemGetWindowActionId), nullptr);
        // One step is enough to make the layout ready, and the scene's next update then leaves
        // state 5 for 4.
        StepItemWindow();
        InputFrame(0);
        eat.Update();
        EXPECT_EQ(eat.state, 4);
    }
    EXPECT_TRUE(player.m_motion->collision.IsEnabled()) << "the scene gives the collision back";
    EXPECT_FALSE(player.m_motion->collision.HasNoGravity());
    // talk is destroyed before player, so its node is unlinked first; otherwise the player's
    // module list would still hold it. The scene has already ended with its block, so nothing uses
    // the motion when it is deleted.
    player.Modules().erase(&talk.m_node);
    delete player.m_motion;
    player.m_motion = nullptr;
}

}  // namespace

// A file camera whose field of view is 0 frames the seat with the talk camera's field of view; one with its
// own keeps that.
TEST_F(EatScenes, AFileCameraWithoutAFieldOfViewTakesTheTalkCamerasOne) {
    Dish(501, "20", "SUSHI");
    Bought({501});
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    CMsgCamera talk;
    talk.SetFovDegrees(62.0f);
    conversation->talkCamera = &talk;
    // Clears the conversation's pointer to the local camera on every way out, including the early
    // return of a failed ASSERT. It is declared after talk and therefore runs before talk is
    // destroyed.
    struct Unset {
        CCCC* c;
        ~Unset() { c->talkCamera = nullptr; }
    } unset{conversation};
    struct Case {
        float fileFov;
        float want;
    };
    for (const Case& c : {Case{0.0f, 62.0f}, Case{40.0f, 40.0f}}) {
        EatSceneSource restaurant;
        restaurant.goods.resize(1);
        restaurant.goods[0].item = 501;
        restaurant.cameraA = {{1.0f, 2.0f, 3.0f, 0.0f}, {1.0f, 2.0f, 5.0f, 0.0f}, c.fileFov};
        g_EatSceneSources[0] = &restaurant;
        CMsgShopEat eat(0, 0);
        InputFrame(0);
        eat.Update();
        ASSERT_NE(eat.SceneCamera(), nullptr);
        EXPECT_NEAR(eat.SceneCamera()->fovDegrees, c.want, 0.01f) << c.fileFov;
    }
}
