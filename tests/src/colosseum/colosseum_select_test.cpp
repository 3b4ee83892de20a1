#include "src/colosseum/colosseum_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "src/colosseum/arena_preview.h"
#include "src/file/file_tougijyo.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/tougijyo_writer.h"

namespace {

using zelk_test::ArenaCell;

constexpr uint32_t kUp = 0x10000000u, kDown = 0x20000000u, kLeft = 0x40000000u, kRight = 0x80000000u;

// Hands a table's bytes to a loader as the file manager would deliver them.
void Deliver(CFileTougijyoTable& t, std::string& bytes) {
    t.externalBuffer = true;
    t.buffer = bytes.data();
    t.size = uint32_t(bytes.size());
    t.result = 1;
    t.loaded = true;
    t.OnLoaded(t.size, 1, 0);
}

class ArenaSelect : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        screen = std::make_unique<CActionColosseumSelect>(kColosseumSelectActionId, 18, 0, -1);
        fighterBytes = zelk_test::write_tougijyo(fighterCells);
        tagBytes = zelk_test::write_tougijyo_tag(tagCells, false);
        Deliver(*screen->m_fighters, fighterBytes);
        Deliver(*screen->m_tags, tagBytes);
    }
    void TearDown() override {
        screen.reset();
        ArenaTest::TearDown();
    }
    // Frames without input until decide and cancel are accepted again.
    void Settle() {
        for (int32_t i = 0; i < 11; ++i) screen->Step({});
    }
    void Press(uint32_t dir) {
        screen->Step({dir, 0, false, false});
        screen->Step({});  // released: the locks clear
    }

    std::vector<ArenaCell> fighterCells = {
        // Fighter 7: columns 2-4, 28 and 8; fighter 32 also has its veteran columns 5-7 and 29.
        {7, 2, "11"}, {7, 3, "12"}, {7, 4, "13"}, {7, 28, "14"}, {7, 8, "15"},
        {32, 2, "21"}, {32, 3, "22"}, {32, 4, "23"}, {32, 28, "250"}, {32, 8, "25"},
        {32, 5, "31"}, {32, 6, "32"}, {32, 7, "33"}, {32, 29, "34"}};
    std::vector<ArenaCell> tagCells = {{9, 3, "41"}, {9, 4, "42"}, {9, 5, "43"}, {9, 10, "44"}, {9, 9, "45"}};
    std::string fighterBytes, tagBytes;
    std::unique_ptr<CActionColosseumSelect> screen;
};

TEST_F(ArenaSelect, ConstructionTurnsArenaModeOnAndCancelTurnsItOff) {
    EXPECT_EQ(ArenaModeActive, 1);
    EXPECT_EQ(screen->m_state, CActionColosseumSelect::kLoading);
    screen->Step({});
    EXPECT_EQ(screen->m_state, CActionColosseumSelect::kLoading);  // the other tables and the atlas are missing
    screen->m_state = CActionColosseumSelect::kCategories;
    screen->Step({0, 0, false, true});
    EXPECT_TRUE(screen->m_ended);
    EXPECT_EQ(ArenaModeActive, 0);
    EXPECT_EQ(screen->m_lastCue, 0x10000u);
}

TEST_F(ArenaSelect, TheCategoryGridWrapsAndLocksAtItsEdges) {
    struct Case {
        int32_t from;
        uint32_t dir;
        int32_t to;
        bool locked;
    };
    for (const Case c : {Case{0, kUp, 6, true}, Case{1, kUp, 7, false}, Case{6, kDown, 0, true}, Case{12, kDown, 6, false},
                         Case{11, kRight, 12, true}, Case{12, kRight, 7, false}, Case{7, kLeft, 12, false}, Case{12, kLeft, 11, false},
                         Case{5, kRight, 6, true}, Case{1, kLeft, 0, true}, Case{8, kLeft, 7, true}, Case{3, kDown, 10, true}}) {
        screen->m_state = CActionColosseumSelect::kCategories;
        screen->m_category = c.from;
        screen->Step({});
        screen->Step({c.dir, 0, false, false});
        EXPECT_EQ(screen->m_category, c.to) << c.from;
        // Held on: a locked direction does not move again until released.
        screen->Step({0, c.dir, false, false});
        if (c.locked) {
            EXPECT_EQ(screen->m_category, c.to) << c.from;
        }
        else EXPECT_NE(screen->m_category, c.to) << c.from;
    }
}

TEST_F(ArenaSelect, DecideNeedsElevenFramesAfterTheLastAcceptedPress) {
    screen->m_state = CActionColosseumSelect::kCategories;
    screen->m_category = 6;
    screen->Step({0, 0, true, false});  // frame count 1 after construction
    EXPECT_EQ(screen->m_state, CActionColosseumSelect::kCategories);
    Settle();
    screen->Step({0, 0, true, false});
    EXPECT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    EXPECT_EQ(screen->m_entry, kArenaConfirmEntry);
    EXPECT_EQ(ArenaTournamentKind, 6);
    // A locked category only plays the cancel cue and restarts the count.
    screen->m_state = CActionColosseumSelect::kCategories;
    screen->m_category = 1;
    Settle();
    screen->Step({0, 0, true, false});
    EXPECT_EQ(screen->m_state, CActionColosseumSelect::kCategories);
    EXPECT_EQ(screen->m_lastCue, 0x10000u);
    EXPECT_EQ(screen->m_frameCount, 1);
}

TEST_F(ArenaSelect, AWeaponBracketDrawsSevenDistinctEntrantsPoorestFirst) {
    g_Random15State = 4321;
    screen->GenerateBracket(6);
    const std::set<int32_t> members = {7, 15, 24, 31, 33, 38, 43};
    EXPECT_EQ(std::set<int32_t>(screen->m_bracket, screen->m_bracket + 7), members);
    std::set<int32_t> opponents(ArenaOpponents, ArenaOpponents + 3);
    EXPECT_EQ(opponents.size(), 3u);
    for (int32_t id : opponents) EXPECT_EQ(members.count(id), 1u);
    EXPECT_GE(ArenaRoundPrizeClass[0], ArenaRoundPrizeClass[1]);
    EXPECT_GE(ArenaRoundPrizeClass[1], ArenaRoundPrizeClass[2]);
}

// The weapon kind's seven candidates drawn, ordered, shuffled and met as the generator gives them: each
// place takes the candidate whose span of ten holds the draw (a draw at a span's start belongs to it).
TEST_F(ArenaSelect, TheDrawFollowsTheGeneratorPlaceByPlace) {
    struct Case {
        uint32_t seed;
        int32_t bracket[7];
        uint8_t opponents[3];
        int32_t classes[3];
    } cases[] = {
        {4321, {43, 33, 15, 31, 38, 24, 7}, {43, 31, 24}, {6, 4, 4}},
        {3, {15, 33, 31, 24, 38, 7, 43}, {31, 24, 15}, {4, 4, 3}},
    };
    for (const Case& c : cases) {
        g_Random15State = c.seed;
        screen->GenerateBracket(6);
        for (int32_t p = 0; p < 7; ++p) EXPECT_EQ(screen->m_bracket[p], c.bracket[p]) << c.seed << " place " << p;
        for (int32_t r = 0; r < 3; ++r) {
            EXPECT_EQ(ArenaOpponents[r], c.opponents[r]) << c.seed << " round " << r;
            EXPECT_EQ(ArenaRoundPrizeClass[r], c.classes[r]) << c.seed << " round " << r;
        }
    }
}

// In a generated bracket a special fighter is class 2 only as a veteran, else its own class (5 for fighter
// 37): the same draw meets it last as a veteran, in the middle round otherwise.
TEST_F(ArenaSelect, ASpecialEntrantIsClassTwoOnlyAsAVeteran) {
    struct Case {
        bool veteran;
        uint8_t opponents[3];
        int32_t classes[3];
    } cases[] = {{false, {42, 37, 34}, {5, 5, 5}}, {true, {42, 34, 37}, {5, 5, 2}}};
    for (const Case& c : cases) {
        Record(2, kWinsAt, 3, 37, c.veteran ? 10 : 0);
        g_Random15State = 1;
        screen->GenerateBracket(12);
        for (int32_t r = 0; r < 3; ++r) {
            EXPECT_EQ(ArenaOpponents[r], c.opponents[r]) << c.veteran << " round " << r;
            EXPECT_EQ(ArenaRoundPrizeClass[r], c.classes[r]) << c.veteran << " round " << r;
        }
    }
}

TEST_F(ArenaSelect, WithoutCandidatesEveryPlaceAndOpponentIsZero) {
    ProtagonistStandIn = 0;  // the title kind has no roster for the first protagonist
    for (int32_t& p : screen->m_bracket) p = 9;
    screen->GenerateBracket(0);
    for (int32_t p : screen->m_bracket) EXPECT_EQ(p, 0);
    for (uint8_t o : ArenaOpponents) EXPECT_EQ(o, 0);
    EXPECT_EQ(ArenaRoundPrizeClass[0], 0);
}

TEST_F(ArenaSelect, TheTitleMatchMeetsTheChallengerThriceWithItsParametersRaised) {
    data->SetArenaLastPicked(32);
    screen->GenerateTitleBracket();
    screen->FillOpponentParams();
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(ArenaOpponents[r], 32);
        EXPECT_EQ(ArenaRoundPrizeClass[r], 2);  // special fighter: class 2 whether veteran or not
        EXPECT_EQ(ArenaOpponentParams[0][r], 31);
        EXPECT_EQ(ArenaOpponentParams[3][r], 255);  // 250 + 10 saturates
        EXPECT_EQ(ArenaOpponentParams[4][r], 25);   // the fifth as read
    }
    // As a veteran it reads the veteran columns.
    Record(2, kWinsAt, 3, 32, 10);
    screen->FillOpponentParams();
    EXPECT_EQ(ArenaOpponentParams[0][0], 41);
    EXPECT_EQ(ArenaOpponentParams[3][0], 44);
    // In a generated bracket the same fighter is class 5 until it is a veteran.
}

TEST_F(ArenaSelect, OpponentParametersComeFromTheRowsAndAbsentCellsLeaveThem) {
    ArenaTournamentKind = 6;
    const uint8_t ids[3] = {7, 8, 200};  // fighter 8 has no cells; 200 is no fighter
    SetArenaOpponents(ids);
    for (int32_t k = 0; k < 5; ++k)
        for (int32_t r = 0; r < 3; ++r) ArenaOpponentParams[k][r] = 99;
    screen->FillOpponentParams();
    const uint8_t first[5] = {11, 12, 13, 14, 15};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(ArenaOpponentParams[k][0], first[k]) << k;
        EXPECT_EQ(ArenaOpponentParams[k][1], 99) << k;
        EXPECT_EQ(ArenaOpponentParams[k][2], 99) << k;
    }
    ArenaTournamentKind = 4;
    const uint8_t pairs[3] = {9, 9, 25};
    SetArenaOpponents(pairs);
    screen->FillOpponentParams();
    const uint8_t tag[5] = {41, 42, 43, 44, 45};
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(ArenaOpponentParams[k][1], tag[k]) << k;
    EXPECT_EQ(ArenaOpponentParams[0][2], 99);
}

TEST_F(ArenaSelect, ATagConfirmLeadsToThePartnerListAndThePartnerIsStored) {
    Flag(1150);
    Flag(1152);
    ArenaModeActive = 1;
    screen->m_state = CActionColosseumSelect::kCategories;
    screen->m_category = 4;
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    Press(kLeft);
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    EXPECT_EQ(screen->m_partnerCount, 2);
    Press(kDown);
    EXPECT_EQ(screen->m_partnerCursor, 1);
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerConfirm);
    Press(kLeft);
    Settle();
    screen->Step({0, 0, true, false});
    EXPECT_TRUE(screen->m_ended);
    EXPECT_EQ(ArenaTagPartner, 48);
    ArenaTagPartner = 45;
}

// The partner confirm starts on its right option (no); left and right each flip it, whichever side it is on.
TEST_F(ArenaSelect, ThePartnerConfirmFlipsWithEitherDirection) {
    Flag(1150);
    ArenaModeActive = 1;
    ArenaTournamentKind = 4;
    screen->m_state = CActionColosseumSelect::kBracketConfirm;
    screen->m_entry = kArenaConfirmEntry;
    Press(kLeft);
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    ASSERT_EQ(screen->m_partnerCount, 1);
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerConfirm);
    struct Case {
        uint32_t dir;
        int32_t yes;
    } cases[] = {{kRight, 1}, {kRight, 0}, {kLeft, 1}, {kLeft, 0}};
    for (const Case& c : cases) {
        Press(c.dir);
        EXPECT_EQ(screen->m_confirmYes, c.yes) << c.dir;
        EXPECT_EQ(screen->m_lastCue, 0x10001u);
    }
    // On the right option decide goes back to the list; flipped to the left one it stores the partner.
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerConfirm);
    Press(kRight);
    Settle();
    screen->Step({0, 0, true, false});
    EXPECT_TRUE(screen->m_ended);
    EXPECT_EQ(ArenaTagPartner, 46);
    ArenaTagPartner = 45;
}

TEST_F(ArenaSelect, TheWeaponChoiceStoresItsItemAfterTheBlink) {
    ArenaTournamentKind = 6;
    screen->m_state = CActionColosseumSelect::kBracketConfirm;
    screen->m_confirmYes = 1;
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kWeaponChoice);
    EXPECT_EQ(screen->m_weaponCount, 3);  // not the first protagonist: kinds 0, 2, 3
    Press(kDown);
    Settle();
    screen->Step({0, 0, true, false});
    for (int32_t i = 0; i < 29; ++i) screen->Step({});
    EXPECT_FALSE(screen->m_ended);
    screen->Step({});
    EXPECT_TRUE(screen->m_ended);
    EXPECT_STREQ(ArenaWeaponName, "3013");
    SetArenaWeaponName(nullptr);
}

TEST(ArenaPreview, FiguresStandByTheirHeightAndFaceByTheView) {
    struct Case {
        uint32_t height;
        float y;
    };
    for (const Case c : {Case{205, -1.025f}, Case{170, -0.925f}, Case{185, -0.925f}, Case{230, -1.15f}})
        EXPECT_FLOAT_EQ(ArenaPreviewY(c.height), c.y) << c.height;
    // A row whose name matches no kind gives kind 1 and no weapon.
    const FighterSpawnRecord a = BuildArenaPreviewRecord(nullptr, 3, false, false);
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.subName[0], '\0');
    EXPECT_EQ(a.heading, 0x1000);
    EXPECT_FLOAT_EQ(a.position[2], -100.0f);
    EXPECT_EQ(a.flags, 0x10000000u);
    const FighterSpawnRecord b = BuildArenaPreviewRecord(nullptr, 3, true, true);
    EXPECT_EQ(b.heading, 0xC000);
    EXPECT_FLOAT_EQ(b.position[2], -99.9f);
    EXPECT_EQ(BuildArenaPreviewRecord(nullptr, 3, false, true).heading, 0x4000);
    EXPECT_EQ(GetArenaPreviewWeapon(100), 3002);
    EXPECT_EQ(GetArenaPreviewWeapon(142), 9007);
    EXPECT_EQ(GetArenaPreviewWeapon(101), 0);
    char item[10];
    ArenaWeaponItemPrefix = "LONG_PREFIX_";
    FormatArenaWeaponItem(item, sizeof item, 3002);
    EXPECT_STREQ(item, "LONG_PREF");  // cut to the record's 10-byte field
    ArenaWeaponItemPrefix = "";
}

TEST(ArenaPreview, TheSpinSlowsToASteadyTurn) {
    for (const int32_t step : {2048, 1024}) {
        ArenaFighterPreview p(nullptr, step);
        EXPECT_EQ(p.Update(false, kRight), step - 128);
        EXPECT_EQ(p.spinSign, 1);
        int32_t spin = 0;
        for (int32_t i = 0; i < 40; ++i) spin = p.Update(false, 0);
        EXPECT_EQ(spin, 64);
        const uint16_t before = p.headingA;
        p.Update(false, 0);
        EXPECT_EQ(uint16_t(p.headingA - before), 64);
        p.Update(true, kLeft);
        EXPECT_EQ(p.spinSign, 0);
    }
}

}  // namespace

#include "tests/support/drawn_quads.h"

namespace {

TEST(ArenaPreview, TheCompositeFadesInOnTheLeftOfTheScreen) {
    zelk_test::ScopedBatchList list;
    ArenaFighterPreview p(nullptr, 1024);
    p.Draw(false);  // no figure yet: nothing drawn
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    for (const int32_t frames : {3, 8, 20}) {
        vqd::gs_reset_batch_list();
        p.fadeFrames = frames;
        p.DrawComposite(frames == 3 ? 1 : 0);
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
        ASSERT_EQ(quads.size(), 1u);
        const zelk_test::DrawnQuad& q = quads[0];
        EXPECT_FLOAT_EQ(q.left(), 180.0f);
        EXPECT_FLOAT_EQ(q.top(), 100.0f);
        EXPECT_FLOAT_EQ(q.right(), 415.0f);
        EXPECT_FLOAT_EQ(q.bottom(), 592.0f);
        EXPECT_FLOAT_EQ(q.uv[2], 1.0f);
        EXPECT_EQ(q.colour[0] >> 24, uint32_t(frames * 32 > 255 ? 255 : frames * 32)) << frames;
        EXPECT_EQ(p.compositeParam, frames == 3 ? 1 : 0);
    }
}

}  // namespace

#include "src/action/action_manager.h"
#include "engine/gs/render_context.h"
#include "src/light_manager/light_manager.h"
#include "src/action/action_fighter_manager.h"
#include <cstring>

namespace {

// Figure A is lit by its own point light 5 in front of it; removing the figures takes the light too, the
// first light the manager hands out (id 0) included.
TEST(ArenaPreview, FigureAHasItsOwnLightUntilTheFiguresAreRemoved) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    ASSERT_EQ(GetLightManager(), lights);
    {
        ArenaFighterPreview p(nullptr, 1024);
        p.Spawn(3, false, false);
        EXPECT_TRUE(p.hasLight);
        ASSERT_EQ(lights->oneshotCount, 1u);
        const SOneshotPLight* l = lights->oneshotLights.next_owner();
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->desc.point.light.position[2], -95.0f);
        EXPECT_FLOAT_EQ(l->desc.point.light.radius, 10.0f);
        p.Spawn(3, true, true);  // figure B brings no light of its own
        EXPECT_EQ(lights->oneshotCount, 1u);
        p.Remove();
        EXPECT_EQ(lights->oneshotCount, 0u);
        EXPECT_FALSE(p.hasLight);
        p.Spawn(3, false, false);
        EXPECT_EQ(lights->oneshotCount, 1u);
    }
    EXPECT_EQ(lights->oneshotCount, 0u);  // the preview's destruction removes it
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// The record the fighter manager is handed for a figure, read by its offsets: the name field empty through
// byte 81, health 300 at 82, points 100 at 88, the height, bytes 92-95 = 0, 1, 5, 10 and the kind at 96.
TEST(ArenaPreview, TheFighterManagerGetsTheFiguresCreationRecord) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    {
        ArenaFighterPreview p(nullptr, 1024);
        p.Spawn(3, false, false);
        ASSERT_GE(p.fighterA, 0);
        ASSERT_NE(fighters->pendingMask & SlotBit(p.fighterA), 0u);  // waiting for creation
        const auto* bytes = static_cast<const uint8_t*>(fighters->fighters[p.fighterA]);
        ASSERT_NE(bytes, nullptr);
        auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
        uint32_t flags = 0;
        std::memcpy(&flags, bytes, 4);
        EXPECT_EQ(flags, 0x10000000u);
        for (size_t at = 72; at < 82; ++at) EXPECT_EQ(bytes[at], 0) << at;  // no weapon
        EXPECT_EQ(u16(82), 300);
        EXPECT_EQ(u16(88), 100);
        EXPECT_EQ(u16(90), 185);
        const uint8_t tail[6] = {0, 1, 5, 10, 1, 255};  // bytes 92-97: kind 1 when the name matches none
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bytes[92 + i], tail[i]) << 92 + i;
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 132), "eMID_NONE");
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace

#include "src/motion/human_motion.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// The turn goes to the figure's motion; the draw stands the figure at its height-based y (a tall figure
// is not put at the 185 cm height).
TEST(ArenaPreview, TheFigureTurnsThroughItsMotionAndIsDrawnAtItsOwnHeight) {
    zelk_test::ScopedBatchList list;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    figure.m_motion = new Motion::HumanMotion(&figure, 0);
    slots.Place(3, &figure, kRoleMannequin);
    ArenaFighterPreview p(nullptr, 2048);
    p.fighterA = 3;
    p.yA = ArenaPreviewY(205);
    const int32_t before = figure.m_motion->displayHeading;
    p.Update(false, kRight);
    EXPECT_TRUE(figure.m_motion->groundCollision);
    EXPECT_EQ(figure.m_motion->displayHeading - before, 2 * 2048);  // the steer, then the spin
    p.Update(false, 0);
    EXPECT_EQ(figure.m_motion->displayHeading - before, 2 * 2048 + 1920);
    p.Draw(false);
    EntityVec4 at;
    figure.GetPosition(&at);
    EXPECT_FLOAT_EQ(at.y, -1.025f);
    EXPECT_FLOAT_EQ(at.z, -100.0f);
    EXPECT_EQ(p.fadeFrames, 1);
    p.fighterA = -1;  // the test owns the figure: nothing to remove
    slots.Reset();
    delete figure.m_motion;
    figure.m_motion = nullptr;
}

}  // namespace

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

namespace {

// The screen under the pointer: the keyboard and mouse are the active device.
class ArenaSelectMouse : public ArenaSelect {
protected:
    void SetUp() override {
        ArenaSelect::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        keyboard.SetActiveDevice(1);
    }
    void TearDown() override {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
        ArenaSelect::TearDown();
    }
    void Point(int32_t x, int32_t y) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        screen->Step({});
    }
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
};

TEST_F(ArenaSelectMouse, ThePointerPicksCategoriesEntrantsAndTheConfirmOption) {
    using S = CActionColosseumSelect;
    struct Case {
        int32_t state, x, y;
        int32_t wantState, wantCategory, wantEntry, wantYes;
    } cases[] = {
        {S::kCategories, 171 + 3 * 145 + 5, 90, S::kCategories, 3, 0, 0},    // upper row, cell 3
        {S::kCategories, 244 + 2 * 145 + 5, 190, S::kCategories, 9, 0, 0},   // lower row, cell 2 = 9
        {S::kCategories, 50, 400, S::kCategories, 5, 0, 0},                 // off the grid: unchanged
        {S::kBracketList, 300, 167 + 4 * 63 + 10, S::kBracketList, 5, 4, 0},  // list row 4
        {S::kBracketList, 300, 650, S::kBracketConfirm, 5, 7, 0},           // off the list: the box, entry 7
        {S::kBracketConfirm, 560, 630, S::kBracketConfirm, 5, 7, 1},        // the left option
        {S::kBracketConfirm, 700, 630, S::kBracketConfirm, 5, 7, 0},        // the right option
        {S::kBracketConfirm, 300, 300, S::kBracketList, 5, 6, 0},           // off the strip: the list
        {S::kTitleConfirm, 300, 300, S::kTitleConfirm, 5, 7, 0},            // the title box keeps the focus
    };
    for (const Case& c : cases) {
        screen->m_state = c.state;
        screen->m_category = 5;
        screen->m_entry = c.state == S::kBracketConfirm || c.state == S::kTitleConfirm ? 7 : 0;
        screen->m_confirmYes = 0;
        Point(c.x, c.y);
        EXPECT_EQ(screen->m_state, c.wantState) << c.state << " " << c.x << "," << c.y;
        EXPECT_EQ(screen->m_category, c.wantCategory) << c.state << " " << c.x << "," << c.y;
        EXPECT_EQ(screen->m_entry, c.wantEntry) << c.state << " " << c.x << "," << c.y;
        EXPECT_EQ(screen->m_confirmYes, c.wantYes) << c.state << " " << c.x << "," << c.y;
    }
}

TEST_F(ArenaSelectMouse, ThePointerPicksAPartnerAndAWeaponAndCancelStillBacksOut) {
    screen->m_state = CActionColosseumSelect::kPartnerList;
    screen->m_partnerCount = 3;
    screen->m_partnerCursor = 0;
    Point(300, 168 + 2 * 63 + 5);
    EXPECT_EQ(screen->m_partnerCursor, 2);
    Point(300, 168 + 4 * 63 + 5);  // a row with no partner
    EXPECT_EQ(screen->m_partnerCursor, 2);
    screen->m_state = CActionColosseumSelect::kWeaponChoice;
    screen->m_weaponCount = 3;
    screen->m_weaponCursor = 0;
    Point(400, 248 + 1 * 42 + 5);
    EXPECT_EQ(screen->m_weaponCursor, 1);
    EXPECT_EQ(screen->m_lastCue, 0x10001u);
    screen->m_state = CActionColosseumSelect::kCategories;
    ArenaModeActive = 1;
    screen->Step({0, 0, false, true});
    EXPECT_EQ(ArenaModeActive, 0);
    EXPECT_TRUE(screen->m_ended);
}

}  // namespace

namespace {

// The figure is drawn by the screen's second overlay node (sorted after the plain one), not by its draw.
TEST_F(ArenaSelect, TheMannequinNodeDrawsTheFigureOfTheFighterDetail) {
    zelk_test::ScopedBatchList list;
    screen->CreateDrawNode();
    std::vector<CDrawBase*> nodes;
    for (otl::link<CDrawBase>* l = screen->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link())
        nodes.push_back(l->owner());
    ASSERT_EQ(nodes.size(), 2u);
    CDrawColosseumSelectMannequin* mannequin = nullptr;
    for (CDrawBase* n : nodes) {
        EXPECT_EQ(n->GetPassMask(), 0x400000u);
        if (auto* m = dynamic_cast<CDrawColosseumSelectMannequin*>(n)) mannequin = m;
    }
    ASSERT_NE(mannequin, nullptr);
    EXPECT_EQ(mannequin->m_sortKey2D, 3);

    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(4, &figure, kRoleMannequin);
    screen->m_preview.fighterA = 4;
    ArenaTournamentKind = 2;
    screen->m_state = CActionColosseumSelect::kFighterDetail;
    screen->Draw();
    EXPECT_EQ(screen->m_preview.fadeFrames, 0);
    mannequin->Draw();
    EXPECT_EQ(screen->m_preview.fadeFrames, 1);
    screen->m_state = CActionColosseumSelect::kBracketList;
    mannequin->Draw();  // only the fighter detail shows the figure
    EXPECT_EQ(screen->m_preview.fadeFrames, 1);
    screen->m_preview.fighterA = -1;
    slots.Reset();
}

}  // namespace

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_texture.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"

namespace {

// The selection screen on its layout: the template, grid and confirm-box objects carry the nodes the
// screen addresses (button picture 2; category nodes 6-18 and the lock sign 19; box options 1-4).
zelk_test::CsbProjectSpec SelectLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(31, 3, 4);
    p.objects[18] = zelk_test::csb_tree({2});
    std::vector<int> grid;
    for (int n = 6; n <= 19; ++n) grid.push_back(n);
    for (int n = 27; n <= 39; ++n) grid.push_back(n);  // the buttons' places
    p.objects[2] = zelk_test::csb_tree(grid);
    p.objects[13] = zelk_test::csb_tree({1, 2, 3, 4});
    p.objects[11] = zelk_test::csb_tree({0x37, 0x38, 0x39, 0x3A, 0x3B});  // the partner slots' cursor places
    p.objects[22] = zelk_test::csb_tree({1});                               // the single-list cursor
    return p;
}

class ArenaSelectLayout : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        screen = std::make_unique<CActionColosseumSelect>(kColosseumSelectActionId, 18, 0, -1);
        fighterBytes = zelk_test::write_tougijyo({{0, 0, "Ace %n"}, {3, 0, "Crag"}, {64, 27, "???"}});
        tournamentBytes = zelk_test::write_tougijyo_t({{3, 1, "Entries %d %s"}, {3, 2, "Rate %d"}, {3, 3, "Won %d"}, {3, 5, "About"},
                                                      {0, 1, "Defended %d"}, {0, 2, "Title rate %d"}, {0, 3, "Most %d"}}, false);
        tagBytes = zelk_test::write_tougijyo_tag({}, false);
        zelk_test::CseProjects::Pump();  // the layout loads; the tables' own reads find nothing
        Deliver(*screen->m_fighters, fighterBytes);
        Deliver(*screen->m_tournaments, tournamentBytes);
        Deliver(*screen->m_tags, tagBytes);
        screen->m_faces->loaded = true;
        screen->m_faces->result = 1;
        screen->m_faces->texture = 3;
    }
    void TearDown() override {
        screen.reset();
        ArenaTest::TearDown();
    }
    static float Frame(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
    }
    static bool NodeHidden(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    void Settle() {
        for (int32_t i = 0; i < 11; ++i) screen->Step({});
    }
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou", SelectLayout()}}};
    std::string fighterBytes, tournamentBytes, tagBytes;
    std::unique_ptr<CActionColosseumSelect> screen;
};

TEST_F(ArenaSelectLayout, TheGridShowsItsButtonsAndTheSelectedCategory) {
    screen->Step({});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kCategories);
    screen->Step({});
    for (int32_t n : {18, 17, 24, 20}) EXPECT_TRUE(screen->m_objects[n]->IsHidden()) << n;
    EXPECT_FALSE(screen->m_objects[2]->IsHidden());
    // Protagonist 1 without the entry right: the title button shows 14; 1 and 2 are locked (13).
    const float frames[13] = {14, 13, 13, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int32_t i = 0; i < 13; ++i) {
        ASSERT_NE(screen->m_buttons[i], nullptr);
        EXPECT_FALSE(screen->m_buttons[i]->IsHidden()) << i;
        EXPECT_FLOAT_EQ(Frame(screen->m_buttons[i], 0x120002), frames[i]) << i;
    }
    // The buttons stand at their nodes once the layout has evaluated them.
    zelk_test::CseProjects::Frames(1);
    screen->Step({});
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_FLOAT_EQ(screen->m_buttons[i]->m_x, screen->m_buttonAt[i][0]) << i;
        if (i > 0) { EXPECT_GT(screen->m_buttonAt[i][0], screen->m_buttonAt[i - 1][0]) << i; }
    }
    struct Case {
        int32_t category;
        uint32_t shown;
    } cases[] = {{3, 0x20009}, {1, 0x20013}, {12, 0x20012}};
    for (const Case& c : cases) {
        screen->m_category = c.category;
        screen->Step({});
        for (uint32_t node = 0x20006; node <= 0x20013; ++node)
            EXPECT_EQ(NodeHidden(screen->m_objects[2], node), node != c.shown) << c.category << " node " << node;
    }
}

TEST_F(ArenaSelectLayout, DecidingSwapsTheGridForTheBracketAndItsConfirmBox) {
    screen->Step({});
    screen->m_category = 3;
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    for (int32_t n : {2, 3, 15, 19, 30}) EXPECT_TRUE(screen->m_objects[n]->IsHidden()) << n;
    for (int32_t i = 1; i < 13; ++i) EXPECT_TRUE(screen->m_buttons[i]->IsHidden()) << i;
    for (int32_t n : {5, 22, 13}) EXPECT_FALSE(screen->m_objects[n]->IsHidden()) << n;
    EXPECT_FALSE(screen->m_buttons[0]->IsHidden());  // the category's picture on the bracket
    EXPECT_FLOAT_EQ(Frame(screen->m_buttons[0], 0x120002), 3.0f);
    // The box starts on its right option; left shows the left one.
    CSEObj* box = screen->m_objects[13];
    const bool right[4] = {false, true, true, false};
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(NodeHidden(box, 0xD0000 | n), right[n - 1]) << n;
    screen->Step({kLeft, 0, false, false});
    ASSERT_EQ(screen->m_confirmYes, 1);
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(NodeHidden(box, 0xD0000 | n), !right[n - 1]) << n;
    // Backing out brings the grid back.
    Settle();
    screen->Step({0, 0, false, true});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kCategories);
    EXPECT_FALSE(screen->m_objects[2]->IsHidden());
    EXPECT_TRUE(screen->m_objects[5]->IsHidden());
    EXPECT_TRUE(screen->m_objects[13]->IsHidden());
}

// The partner list marks the highlighted partner: the list cursor stands at that slot's cursor node and
// follows every move; it goes with the list, and an empty list shows none.
TEST_F(ArenaSelectLayout, ThePartnerListCursorStandsAtTheHighlightedSlot) {
    CScenarioState::SetNamedFlag(1149, 1);
    CScenarioState::SetNamedFlag(1151, 1);
    CScenarioState::SetNamedFlag(1153, 1);
    screen->Step({});
    screen->m_category = 4;
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    screen->Step({kLeft, 0, false, false});
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    ASSERT_EQ(screen->m_partnerCount, 3);
    CSEObj* cursor = screen->m_objects[22];
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->IsHidden());
    const struct {
        uint32_t dir;
        int32_t slot;
    } moves[] = {{0, 0}, {kDown, 1}, {kDown, 2}, {kDown, 0}, {kUp, 2}, {kUp, 1}};
    for (const auto& m : moves) {
        zelk_test::CseProjects::Frames(1);  // the slots' places arrive with the evaluation
        screen->Step({m.dir, 0, false, false});
        screen->Step({});
        ASSERT_EQ(screen->m_partnerCursor, m.slot);
        const CSENodeRecord* offset = cursor->FindNode(0x160001);
        ASSERT_NE(offset, nullptr);
        const float n = float(0x37 + m.slot);
        EXPECT_FLOAT_EQ(offset->offsetX, 10.0f * n) << m.slot;
        EXPECT_FLOAT_EQ(offset->offsetY, 5.0f * n) << m.slot;
    }
    // Into the partner's confirm the list and its cursor go; back in the list it is shown again.
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerConfirm);
    EXPECT_TRUE(cursor->IsHidden());
    Settle();
    screen->Step({0, 0, true, false});  // the right option: back to the list, on its first partner
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    EXPECT_FALSE(cursor->IsHidden());
    // Backing out to the tag bracket shows its own cursor, not this one.
    Settle();
    screen->Step({0, 0, false, true});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    EXPECT_TRUE(cursor->IsHidden());
    EXPECT_FALSE(screen->m_objects[21]->IsHidden());
    // With no partner registered the list has nothing to mark.
    for (int32_t n : {1149, 1151, 1153}) CScenarioState::SetNamedFlag(n, 0);
    screen->Step({kLeft, 0, false, false});
    Settle();
    screen->Step({0, 0, true, false});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kPartnerList);
    ASSERT_EQ(screen->m_partnerCount, 0);
    EXPECT_TRUE(cursor->IsHidden());
}

// The weapon tournament's window lists the protagonist's weapon kinds by their bound names, centred on
// its place; leaving it brings the frame object back.
TEST_F(ArenaSelectLayout, TheWeaponWindowListsTheProtagonistsWeaponsByName) {
    ScopedArenaText w0(ArenaWeaponNameTexts[0], "Bat");
    ScopedArenaText w2(ArenaWeaponNameTexts[2], "Pipe");
    ScopedArenaText w3(ArenaWeaponNameTexts[3], "Sword");
    screen->Step({});
    ArenaTournamentKind = 6;
    screen->m_category = 6;
    screen->m_weaponCount = 3;  // protagonist 1: kinds 0, 2, 3
    const int32_t kinds[3] = {0, 2, 3};
    for (int32_t i = 0; i < 3; ++i) screen->m_weapons[i] = kinds[i];
    screen->m_state = CActionColosseumSelect::kWeaponChoice;
    screen->Step({});
    ASSERT_NE(screen->m_window, nullptr);
    const CSpriteSelectWindow& w = *screen->m_window;
    EXPECT_STREQ(w.m_items[0].text, "Bat");
    EXPECT_STREQ(w.m_items[1].text, "Pipe");
    EXPECT_STREQ(w.m_items[2].text, "Sword");
    EXPECT_FALSE(w.m_items[3].used);
    EXPECT_FLOAT_EQ(w.m_height, 36.0f + 40.0f * 3);
    EXPECT_FLOAT_EQ(w.m_items[1].y, 350.0f);  // the middle item on the window's centre
    EXPECT_TRUE(screen->m_objects[1]->IsHidden());
    Settle();
    screen->Step({0, 0, false, true});
    ASSERT_EQ(screen->m_state, CActionColosseumSelect::kBracketConfirm);
    EXPECT_FALSE(screen->m_objects[1]->IsHidden());
}

std::vector<std::string> Printed(const CFont& font) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < font.m_prints && i < 8; ++i) out.emplace_back(font.m_recent[i].text);
    return out;
}

// Table cells that carry numbers are filled, never used as the format; names print as text; the bracket
// draws its seven faces.
TEST_F(ArenaSelectLayout, ThePanelsPrintTheirCellsAndTheBracketDrawsItsFaces) {
    zelk_test::ScopedBatchList batch;
    CFont font;
    g_pFont = &font;
    screen->Step({});
    screen->m_category = 3;
    ArenaRecordWrite(1, 4 + 2 * 3, 2, 4);  // four entries in kind 3
    screen->Step({});
    font.m_prints = 0;
    screen->Draw();
    const std::vector<std::string> panel = Printed(font);
    ASSERT_GE(panel.size(), 3u);
    EXPECT_EQ(panel[0], "Entries 4 ");  // a "%s" the cell carries gets no text
    EXPECT_EQ(panel[1], "Won 0");
    EXPECT_EQ(panel[2], "Rate 0");
    EXPECT_EQ(panel.back(), "About");

    for (int32_t& place : screen->m_bracket) place = 3;
    screen->m_bracket[0] = 0;
    ArenaTournamentKind = 3;
    screen->m_state = CActionColosseumSelect::kBracketList;
    screen->Step({});
    batch.clear();
    font.m_prints = 0;
    screen->Draw();
    EXPECT_EQ(Printed(font)[0], "Ace %n");
    EXPECT_EQ(font.m_prints, 7);
    int32_t faces = 0;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
        if (q.texture != 3) continue;  // the font's glyphs
        ++faces;
        EXPECT_FLOAT_EQ(q.width(), 60.0f);
    }
    EXPECT_EQ(faces, 7);
    g_pFont = nullptr;
}

// The title match's panel counts defences on its first two lines (one less than the count, or the dash
// lines without one) and keeps the rate of its championships on the third.
TEST_F(ArenaSelectLayout, TheTitlePanelShowsDefencesAndKeepsItsRateLine) {
    CFont font;
    g_pFont = &font;
    screen->Step({});  // loaded
    WinAllKinds(1);    // the title match is open to the second protagonist
    ArenaRecordWrite(1, 4, 2, 4);                 // four title matches entered
    ArenaRecordWrite(1, kChampionshipsAt, 2, 1);  // one won
    struct Case {
        uint32_t defences, best;
        const char* line1;
        const char* line2;
    } cases[] = {{3, 5, "Defended 2", "Most 4"}, {0, 0, "防衛回数：-", "最多防衛回数：-"}};
    for (const Case& c : cases) {
        ArenaRecordWrite(1, 3978, 2, c.defences);
        ArenaRecordWrite(1, 4042, 2, c.best);
        screen->m_category = 0;
        screen->Step({});
        font.m_prints = 0;
        screen->Draw();
        const std::vector<std::string> panel = Printed(font);
        ASSERT_GE(panel.size(), 3u) << c.defences;
        EXPECT_EQ(panel[0], c.line1);
        EXPECT_EQ(panel[1], c.line2);
        EXPECT_EQ(panel[2], "Title rate 25");
    }
    g_pFont = nullptr;
}

}  // namespace

#include "src/human_draw.h"
#include "src/human_render.h"
#include "src/scene/preview_render_state.h"

namespace {

class ArenaPreviewLook : public ArenaTest {};

// A fighter not yet fought is drawn in the hidden-fighter look until the record shows a fight; one fought
// but never beaten gets the fought composite.
TEST_F(ArenaPreviewLook, TheFigureLooksHiddenUntilFoughtAndTheCompositeMarksAnUnbeatenOne) {
    zelk_test::ScopedBatchList list;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(6, &figure, kRoleMannequin);
    ArenaFighterPreview p(nullptr, 1024);
    p.fighterA = 6;
    p.rowA = 7;
    CHumanDraw* look = figure.GetDraw();
    struct Case {
        uint16_t wins, losses;
        bool hidden;
        int32_t composite;
    } cases[] = {{0, 0, true, 0}, {0, 2, false, 1}, {1, 2, false, 0}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        Record(1, kWinsAt, 3, 7, c.wins);
        Record(1, kLossesAt, 3, 7, c.losses);
        p.Draw(false);
        EXPECT_EQ((look->m_flags & CHumanDraw::kFlagMaterialOverride) != 0, c.hidden) << c.wins << c.losses;
        EXPECT_FLOAT_EQ(look->m_materialOverride[0], c.hidden ? kPreviewHiddenMaterial : 1.0f);
        EXPECT_EQ(p.compositeParam, c.composite) << c.wins << c.losses;
    }
    p.fighterA = -1;
    slots.Reset();
}

// What reaches the screen: the composite quad of the filmed figure is drawn dimmed for a fighter fought but
// never beaten, and as filmed for one beaten or never fought.
TEST_F(ArenaPreviewLook, TheCompositeQuadOfAnUnbeatenFighterIsDrawnInTheFoughtLook) {
    zelk_test::ScopedBatchList list;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(6, &figure, kRoleMannequin);
    ArenaFighterPreview p(nullptr, 1024);
    p.fighterA = 6;
    p.rowA = 7;
    struct Case {
        uint16_t wins, losses;
        uint32_t rgb;
    } cases[] = {{0, 0, kPreviewCompositeRgb}, {0, 2, kPreviewFoughtCompositeRgb}, {1, 2, kPreviewCompositeRgb}};
    ASSERT_NE(kPreviewFoughtCompositeRgb, kPreviewCompositeRgb);
    for (const Case& c : cases) {
        Record(1, kWinsAt, 3, 7, c.wins);
        Record(1, kLossesAt, 3, 7, c.losses);
        vqd::gs_reset_batch_list();
        p.fadeFrames = 9;  // faded in: the quad is drawn opaque
        p.Draw(false);
        int32_t composites = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
            if (q.left() != 180.0f || q.top() != 100.0f || q.right() != 415.0f) continue;
            ++composites;
            for (const uint32_t colour : q.colour) EXPECT_EQ(colour, 0xFF000000u | c.rgb) << c.wins << " " << c.losses;
        }
        EXPECT_EQ(composites, 1) << c.wins << " " << c.losses;
    }
    p.fighterA = -1;
    slots.Reset();
}

// What the human draw's passes see while the preview films its figure.
struct FilmedWords {
    int32_t draws = 0;
    const CHumanDraw* drawn = nullptr;
    PreviewRenderState words;
};
FilmedWords g_filmed;

TEST_F(ArenaPreviewLook, TheFigureIsFilmedUnderThePreviewsSceneWordsWhichComeBackAfter) {
    zelk_test::ScopedBatchList list;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(6, &figure, kRoleMannequin);
    const HumanDrawPasses savedPasses = g_HumanDrawPasses;
    g_HumanDrawPasses.drawOpaque = [](CHumanDraw* draw, float) {
        ++g_filmed.draws;
        g_filmed.drawn = draw;
        g_filmed.words = GetPreviewRenderState();
    };
    g_HumanDrawPasses.drawSort = nullptr;
    PreviewRenderState& scene = GetPreviewRenderState();
    const PreviewRenderState savedScene = scene;
    scene.materialWord = 7;
    scene.lighting[0] = 0.9f;
    ArenaFighterPreview p(nullptr, 1024);
    p.fighterA = 6;
    p.rowA = 7;
    struct Case {
        uint16_t wins;
        uint32_t word;
    } cases[] = {{0, PreviewRenderState::kMaterialHidden}, {1, PreviewRenderState::kMaterialNormal}};
    for (const Case& c : cases) {
        Record(1, kWinsAt, 3, 7, c.wins);
        g_filmed = {};
        p.Draw(false);
        EXPECT_EQ(g_filmed.draws, 1) << c.wins;
        EXPECT_EQ(g_filmed.drawn, figure.GetDraw());
        EXPECT_EQ(g_filmed.words.materialWord, c.word) << c.wins;
        const float terms[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g_filmed.words.lighting[i], terms[i]) << i;
        EXPECT_EQ(scene.materialWord, 7u);  // the scene's own words are back
        EXPECT_FLOAT_EQ(scene.lighting[0], 0.9f);
    }
    scene = savedScene;
    g_HumanDrawPasses = savedPasses;
    p.fighterA = -1;
    slots.Reset();
}

}  // namespace

namespace {

// Filming the figure borrows light set 1 and the characters' light state; the drawing slot gets its own
// set, mode and light-state depth back.
TEST(ArenaPreview, DrawingTheFigureGivesTheLightStateBack) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    zelk_test::ScopedBatchList list;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(7, &figure, kRoleMannequin);
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    lights->lightSet[slot] = 3;
    const int32_t mode = lights->SetLightStateMode(1);
    lights->SetLightStateMode(1);
    const uint8_t depth = lights->lightStateDepth[slot];
    {
        ArenaFighterPreview p(nullptr, 1024);
        p.fighterA = 7;
        p.Draw(false);
        EXPECT_EQ(p.fadeFrames, 1);
        EXPECT_EQ(lights->lightSet[slot], 3);
        EXPECT_EQ(lights->lightStateDepth[slot], depth);
        EXPECT_EQ(lights->SetLightStateMode(mode), 1);
        p.fighterA = -1;
    }
    slots.Reset();
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace

#include "engine/base/library_context.h"
#include "src/input_device_manager.h"

namespace {

// The screen reading a real pad through its listener, one game frame at a time.
class ArenaSelectPad : public ArenaSelect {
protected:
    void SetUp() override {
        ArenaSelect::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        savedTable = context->input_device_table;
        savedCount = context->input_device_count;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        // The listener attaches at construction: the screen is built again now that there is a pad.
        screen.reset();
        screen = std::make_unique<CActionColosseumSelect>(kColosseumSelectActionId, 18, 0, -1);
        Deliver(*screen->m_fighters, fighterBytes);
        Deliver(*screen->m_tags, tagBytes);
    }
    void TearDown() override {
        screen.reset();
        delete g_pInputDeviceManager;
        context->input_device_table = savedTable;
        context->input_device_count = savedCount;
        ArenaSelect::TearDown();
    }
    // One frame with `buttons` held (a fresh press on the frame they go down).
    void Frame(uint32_t buttons) {
        pads[0].pressed = buttons & ~pads[0].held;
        pads[0].held = buttons;
        g_pInputDeviceManager->PreUpdate();
        screen->Update();
        g_pInputDeviceManager->PostUpdate();
    }
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    void* savedTable = nullptr;
    uint32_t savedCount = 0;
};

// A direction held past the auto-repeat delay stays on the edge it stopped at in every list; a direction
// that did not reach an edge goes on repeating.
TEST_F(ArenaSelectPad, AHeldDirectionStaysAtTheEdgeItStoppedAt) {
    using S = CActionColosseumSelect;
    struct Case {
        int32_t state, from;
        uint32_t dir;
        int32_t afterPress, afterHold;
    } cases[] = {
        {S::kCategories, 0, kUp, 6, 6},      // up from the upper row's first: 6, locked
        {S::kCategories, 11, kRight, 12, 12},
        {S::kCategories, 8, kLeft, 7, 7},
        {S::kCategories, 1, kUp, 7, 0},      // 7 unlocked: the repeat moves on to 0, which locks
        {S::kPartnerList, 1, kUp, 0, 0},
        {S::kPartnerList, 1, kDown, 2, 2},
        {S::kWeaponChoice, 1, kDown, 2, 2},
        {S::kWeaponChoice, 1, kUp, 0, 0},
    };
    for (const Case& c : cases) {
        screen->m_state = c.state;
        screen->m_partnerCount = screen->m_weaponCount = 3;
        int32_t& cursor = c.state == S::kCategories ? screen->m_category : c.state == S::kPartnerList ? screen->m_partnerCursor : screen->m_weaponCursor;
        cursor = c.from;
        Frame(0);
        Frame(c.dir);
        EXPECT_EQ(cursor, c.afterPress) << c.state << " " << c.from;
        // Through the repeat delay and eight repeats: never anywhere but the two expected places.
        int32_t strays = 0;
        for (int32_t i = 0; i < 45; ++i) {
            Frame(c.dir);
            if (cursor != c.afterPress && cursor != c.afterHold) ++strays;
        }
        EXPECT_EQ(strays, 0) << c.state << " " << c.from;
        EXPECT_EQ(cursor, c.afterHold) << c.state << " " << c.from;
        Frame(0);
    }
}

}  // namespace

#include "src/fighter/fighter_kind_table.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/motion_manager.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/motion_table_writer.h"

namespace {

// Brackets generated with every fighter row named after a fighter kind's caption (rows 35 and 36 match
// none), the five special fighters veterans, and walking motion sets in columns 15 and 16.
class ArenaSelectOpponents : public ArenaSelect {
protected:
    static constexpr int32_t kSetPlain = 0, kSetVeteran = 1, kSetOnlyPlain = 2;
    void SetUp() override {
        // Each row's kind: the first kinds from 89 on whose caption key no earlier kind shares.
        const FighterKindEntry* kinds = GetFighterKindTable();
        std::set<std::string> keys;
        for (uint32_t k = 0; k < GetFighterKindCount(); ++k) {
            const std::string key = kinds[k].displayName;
            if (key.empty() || !keys.insert(key).second || k < 89 || rowKind.size() >= 64) continue;
            rowKind.push_back(int32_t(k));
        }
        fighterCells.clear();
        for (uint32_t row = 0; row < rowKind.size(); ++row) {
            const std::string name = "Fighter " + std::to_string(row);
            if (row != 35) fighterCells.push_back({row, 0, row == 36 ? "Nobody" : name});
            captions.push_back({17, kinds[rowKind[row]].displayName, name});
            fighterCells.push_back({row, 15, row == 39 ? "OnlyPlain" : "Plain"});
            if (row != 39) fighterCells.push_back({row, 16, "Veteran"});  // 39: a veteran without the cell
        }
        ArenaSelect::SetUp();
        ASSERT_EQ(rowKind.size(), 64u);
        for (int32_t f : {32, 37, 39, 42, 44}) Record(2, kWinsAt, 1, f, 10);
        g_pActionManager = &actions;
        new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        for (int32_t i = 0; i < 400 && !motions->IsIdle(); ++i) motions->StepArchiveQueue();
        zelk_test::motion_property_spec props;
        props.motions.push_back(zelk_test::motion_playing("none", 0));
        props.motions.push_back(zelk_test::motion_playing("WalkA", 0));
        const std::string propertyBytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(propertyBytes.data(), propertyBytes.size()));
        zelk_test::action_set_spec sets;
        sets.sets = {"Plain", "Veteran", "OnlyPlain"};
        sets.keys = {"Idle"};
        sets.entries = {{"WalkA", 0}, {"WalkA", 0}, {"WalkA", 0}};
        sets.ends = {1, 2, 3};
        const std::string setBytes = zelk_test::write_action_set(sets, true);
        ASSERT_TRUE(motions->GetActionSetFile()->Parse(setBytes.data(), setBytes.size()));
    }
    void TearDown() override {
        motions.reset();
        actions.DestroyAll();
        g_pActionManager = nullptr;
        ArenaSelect::TearDown();
    }
    // The kind and motion set a fighter should bring to its round.
    int32_t WantKind(int32_t f) const {
        static constexpr int32_t kVeteranKinds[][2] = {{32, 148}, {37, 150}, {39, 151}, {42, 149}, {44, 147}};
        if (f == 35 || f == 36) return 0;
        for (const auto& v : kVeteranKinds)
            if (v[0] == f) return v[1];
        return rowKind[size_t(f)];
    }
    static int32_t WantSet(int32_t f) {
        if (f == 39) return kSetOnlyPlain;
        return f == 32 || f == 37 || f == 42 || f == 44 ? kSetVeteran : kSetPlain;
    }

    std::vector<int32_t> rowKind;
    std::vector<zelk_test::DbCaption> captions;
    CActionManager actions;
    std::unique_ptr<MotionManager> motions;
};

TEST_F(ArenaSelectOpponents, EachRoundGetsItsFightersKindAndMotionSetOnItsSide) {
    zelk_test::ScopedDbTextTables texts({}, captions);
    ASSERT_TRUE(texts.Ready());
    std::set<int32_t> seen;
    for (const int32_t category : {11, 12, 5}) {
        const bool tag = category == 5;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            g_Random15State = seed * 7919u;
            for (auto& side : ArenaOpponentKinds)
                for (uint8_t& k : side) k = 200;
            screen->GenerateBracket(category);
            for (int32_t round = 0; round < 3; ++round) {
                int32_t members[2] = {ArenaOpponents[round], 0};
                if (tag) GetArenaTagPairMembers(ArenaOpponents[round], &members[0], &members[1]);
                for (int32_t side = 0; side < (tag ? 2 : 1); ++side) {
                    const int32_t f = members[side];
                    seen.insert(f);
                    EXPECT_EQ(ArenaOpponentKinds[side][round], WantKind(f)) << category << " fighter " << f << " side " << side;
                    EXPECT_EQ(ArenaOpponentMotionSets[side][round], WantSet(f)) << category << " fighter " << f << " side " << side;
                }
            }
        }
    }
    // The draws met every telling row: the five veterans, both unmatched names and a plain fighter with a
    // veteran cell of its own.
    for (const int32_t f : {32, 35, 36, 37, 39, 40, 42, 44}) EXPECT_EQ(seen.count(f), 1u) << f;
}

}  // namespace
