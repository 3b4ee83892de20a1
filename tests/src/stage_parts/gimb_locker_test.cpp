// Coin lockers: the models' part roles from part names, the bank table, the doors and the key hunt's
// operations, and what each locker draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/save_data/save_data.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// A fixture mesh whose parts have names.
class GimbLockerMesh : public PartsTestMesh, public IStagePartNames {
public:
    // The names are matched to the parts by position, so names[i] belongs to parts[i]. The list
    // may be shorter than the parts.
    GimbLockerMesh(uint32_t word, std::vector<Part> parts, std::vector<std::string> names)
        : PartsTestMesh(word, std::move(parts)), names_(std::move(names)) {}
    // A part past the end of the list gets an empty string instead of a read out of range. The
    // pointer leads into names_, so it holds only while this mesh lives.
    const char* PartName(uint32_t part) const override { return part < names_.size() ? names_[part].c_str() : ""; }

private:
    std::vector<std::string> names_;
};

// The position in this list is the part index: "body" is 0, "ten_1" is 1, "one_a" is 7, "shelf" is
// 24. Moving an entry is harmless to checks that go through GimbPart. "ten_7" and "one_z" are
// there as digits outside the range that LockerModel accepts.
const std::vector<std::string> kGimbLockerNames = {
    "body",    "ten_1",  "ten_2",  "ten_3",  "ten_4",  "ten_5",     "ten_6",     "one_a",    "one_b",
    "one_c",   "one_d",  "one_e",  "one_f",  "one_g",  "one_h",     "one_i",     "one_j",    "harigami_01",
    "door_cm", "key_01", "huti01", "huti02", "ten_7",  "one_z",     "shelf"};

// The part count comes from the name list, so each part has a name, and all of them use material
// 0x01. The caller owns the mesh until it moves it into a PartsWorld.
std::unique_ptr<GimbLockerMesh> GimbLockerMeshMade() {
    std::vector<PartsTestMesh::Part> parts(kGimbLockerNames.size(), PartsTestMesh::Part{0x01});
    return std::make_unique<GimbLockerMesh>(0x10001, parts, kGimbLockerNames);
}

// A name that is not in the list gives the list's size, 25, and not -1. A misspelled name
// therefore cannot pass by matching a model slot that was left at -1.
int GimbPart(const char* name) {
    return int(std::find(kGimbLockerNames.begin(), kGimbLockerNames.end(), name) - kGimbLockerNames.begin());
}

// A bank with `n` lockers over mesh `id` (model B: mesh 9).
CStagePartsLockerGeometry* GimbLockerBank(PartsWorld& world, uint16_t id, uint32_t n, CFileStagePgl** layout = nullptr) {
    // The record has one placement point for each locker, and its only parameter names the mesh
    // for model B. That mesh is used only if the test has added it to the world.
    PrglayRecordSpec r = PrglayRecordSpec::Of("CoinLocker", id, n);
    r.params = {9};
    PrglayLayoutSpec spec;
    spec.records.push_back(r);
    CFileStagePgl* l = world.Place(spec);
    // The layout is handed out before the checks below, so a caller that asked for it gets it even
    // when the result is null.
    if (layout != nullptr) *layout = l;
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(l);
    if (parts.size() != 1 || parts[0]->Geometries().empty()) return nullptr;
    // This cast is not checked at run time. It relies on the "CoinLocker" record above having made
    // a locker part, whose first geometry is the bank.
    return static_cast<CStagePartsLockerGeometry*>(parts[0]->Geometries().first()->element);
}

// The whole event text must match, so counting "items:1" does not also count "items:18".
int GimbLockerCount(const PartsDrawRecorder& r, const std::string& e) {
    return int(std::count(r.Events().begin(), r.Events().end(), e));
}

TEST(CoinLockerModel, SortsPartsByTheirNames) {
    auto mesh = GimbLockerMeshMade();
    LockerModel m;
    m.Setup(mesh.get());
    // Slots count from 0 but names from 1: m_tens[0] must hold "ten_1", which is part 1, and
    // m_tens[5] "ten_6", part 6.
    for (int t = 0; t < 6; ++t) EXPECT_EQ(m.m_tens[t], GimbPart(("ten_" + std::to_string(t + 1)).c_str())) << t;
    // The letter gives the slot: "one_a" goes to m_ones[0] as part 7, and "one_j" to m_ones[9] as
    // part 16.
    for (int o = 0; o < 10; ++o) EXPECT_EQ(m.m_ones[o], GimbPart(("one_" + std::string(1, char('a' + o))).c_str())) << o;
    EXPECT_EQ(m.m_door, GimbPart("door_cm"));
    EXPECT_EQ(m.m_key, GimbPart("key_01"));
    EXPECT_EQ(m.m_frame[0], GimbPart("huti01"));
    EXPECT_EQ(m.m_frame[1], GimbPart("huti02"));
    // Common: "body" and "shelf"; the poster, and digits outside 1-6 and a-j, are never drawn.
    ASSERT_EQ(m.m_commonCount, 2u);
    EXPECT_EQ(m.m_common[0], GimbPart("body"));
    EXPECT_EQ(m.m_common[1], GimbPart("shelf"));
}

TEST(CoinLockerModel, MeshWithoutNamesHasOnlyCommonParts) {
    // With no names to sort by, each of the three parts counts as common whatever its material,
    // and a role that no part fills stays -1.
    auto mesh = PartsTestMesh::WithMaterials({0x01, 0x01, 0x02});
    LockerModel m;
    m.Setup(mesh.get());
    EXPECT_EQ(m.m_commonCount, 3u);
    EXPECT_EQ(m.m_door, -1);
    // A plain frame name takes both frame slots.
    GimbLockerMesh plain(0x10001, {PartsTestMesh::Part{0x01}}, {"lock_huti"});
    // A fresh model is needed here so that no common parts or slots from the first Setup can
    // affect the result.
    m = LockerModel();
    m.Setup(&plain);
    EXPECT_EQ(m.m_frame[0], 0);
    EXPECT_EQ(m.m_frame[1], 0);
}

TEST(CoinLockerBank, MeshIdPicksTheBankAndTheTableFollowsItsOwner) {
    PartsWorld world;
    world.AddMesh(504, GimbLockerMeshMade());
    world.AddMesh(7, GimbLockerMeshMade());
    // Mesh 504 selects bank 1 and mesh 7 selects bank 0. LockerBank then finds each bank by that
    // number, whichever was placed first.
    CStagePartsLockerGeometry* b1 = GimbLockerBank(world, 504, 3);
    CFileStagePgl* firstLayout = nullptr;
    CStagePartsLockerGeometry* b0 = GimbLockerBank(world, 7, 3, &firstLayout);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(b1->m_bank, 1);
    EXPECT_EQ(b0->m_bank, 0);
    EXPECT_EQ(LockerBank(1), b1);
    EXPECT_EQ(LockerBank(0), b0);

    // A second bank 0 replaces the entry; destroying the first one leaves the second's entry alone.
    CStagePartsLockerGeometry* again = GimbLockerBank(world, 7, 2);
    EXPECT_EQ(LockerBank(0), again);
    // The first bank 0 no longer owns the table entry, so its destruction may clear the entry only
    // if it still points to itself. Clearing by bank number alone would lose the bank that
    // replaced it. b0 must not be used after this call.
    DestroyLayoutStageParts(&firstLayout, 1);
    EXPECT_EQ(LockerBank(0), again);
    world.DestroyAll();
    EXPECT_EQ(LockerBank(0), nullptr);
    EXPECT_EQ(LockerBank(1), nullptr);
}

TEST(CoinLockerBank, ModelBFromLockerFortyAndNoMoreThanFifty) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());
    world.AddMesh(9, GimbLockerMeshMade());
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 60);
    ASSERT_NE(bank, nullptr);
    // Sixty points were placed, but only the first 50 become lockers.
    EXPECT_EQ(bank->m_lockerCount, 50u);
    EXPECT_EQ(bank->Locker(39)->m_model, &bank->m_modelA);
    EXPECT_EQ(bank->Locker(40)->m_model, &bank->m_modelB);
    // Row and column are the tens and ones of the index: 42 / 10 gives row 4 and 42 % 10 gives
    // column 2. They pick the number plate's two digit parts.
    EXPECT_EQ(bank->Locker(42)->m_row, 4);
    EXPECT_EQ(bank->Locker(42)->m_column, 2);

    PartsDrawRecorder rec;
    bank->DrawOpaque();
    // Render flag 0x10 is set for lockers 40 and up and cleared below.
    EXPECT_EQ(GimbLockerCount(rec, "renderflags:16"), 10);
    EXPECT_EQ(GimbLockerCount(rec, "renderflags:0"), 40);
}

TEST(CoinLockerBank, WithoutModelBMeshTheUpperLockersDrawNothing) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());  // no mesh 9
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 45);
    ASSERT_NE(bank, nullptr);
    PartsDrawRecorder rec;
    bank->DrawOpaque();
    // Lockers 40 to 44 have no model to draw. They are skipped before the render flag is set, so
    // they leave no flag event either, and the lower 40 draw as usual.
    EXPECT_EQ(GimbLockerCount(rec, "renderflags:0"), 40);
    EXPECT_EQ(GimbLockerCount(rec, "renderflags:16"), 0);
}

TEST(CoinLockerDoors, OpenInTwentyOneUpdatesAndReverseWithoutAJump) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 2);
    ASSERT_NE(bank, nullptr);
    CLockerMesh* l = bank->Locker(1);
    EXPECT_EQ(LockerCloseDoor(0, 1), 0);  // already shut
    // The return value tells whether the call started a movement. A second request in the same
    // direction gives 0 and leaves the moving door alone.
    ASSERT_EQ(LockerOpenDoor(0, 1), 1);
    EXPECT_EQ(LockerOpenDoor(0, 1), 0);
    // Each update adds 1000, so 20 updates reach 20000 with the door still moving. The next one
    // brings it to its end angle, and only then are the settled and opened marks set.
    for (int i = 0; i < 20; ++i) bank->Update();
    EXPECT_EQ(l->m_doorAngle, 20000);
    EXPECT_EQ(l->m_doorSettled, 0u);
    bank->Update();
    EXPECT_EQ(l->m_doorAngle, kLockerDoorOpenAngle);
    EXPECT_EQ(l->m_doorSettled, 1u);
    EXPECT_EQ(l->m_opened, 1u);

    ASSERT_EQ(LockerCloseDoor(0, 1), 1);
    bank->Update();
    bank->Update();
    // Two closing steps of 1000 from fully open leave the door 2000 short. After the reversal, one
    // opening step leaves it 1000 short, which shows that it went on from its current angle and
    // did not restart from either end.
    EXPECT_EQ(l->m_doorAngle, kLockerDoorOpenAngle - 2000);
    ASSERT_EQ(LockerOpenDoor(0, 1), 1);  // closing: turns back from where it is
    bank->Update();
    EXPECT_EQ(l->m_doorAngle, kLockerDoorOpenAngle - 1000);
    // The door transform turns about the locker's own y axis by minus the angle.
    EXPECT_NEAR(l->m_doorTransform[0][2], vqd::angle16_sin(kLockerDoorOpenAngle - 1000), 1e-3);
}

TEST(CoinLockerDoors, TheFrameUpdateOfTheShownBankTurnsTheDoor) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());
    CFileStagePgl* layout = nullptr;
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 2, &layout);
    ASSERT_NE(bank, nullptr);
    layout->activeWord = 1;
    // This round only switches the part on, and its per-frame work begins with the next one.
    // Without it, the 21 rounds below would give the door just 20 steps and leave it unsettled at
    // 20000.
    world.UpdateAll();  // the part follows its shown block
    CLockerMesh* l = bank->Locker(1);
    ASSERT_EQ(LockerOpenDoor(0, 1), 1);
    for (int i = 0; i < 21; ++i) world.UpdateAll();
    EXPECT_EQ(l->m_doorAngle, kLockerDoorOpenAngle);
    EXPECT_EQ(l->m_doorSettled, 1u);
}

TEST(CoinLockerKeyHunt, OperationsCheckBankAndIndex) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 3);
    ASSERT_NE(bank, nullptr);
    struct Case {
        int32_t bank;
        int32_t index;
    };
    // Bank 1 is a usable number but has not been placed here, while 2 and -1 lie outside the
    // banks. Index 3 is one past this bank's three lockers, -1 is below the range, and 50 is past
    // the most a bank can hold.
    constexpr Case kBad[] = {{1, 0}, {2, 0}, {-1, 0}, {0, 3}, {0, -1}, {0, 50}};
    for (const Case& c : kBad) {
        LockerSelect(c.bank, c.index);
        LockerSetBlink(c.bank, c.index);
        LockerShowKey(c.bank, c.index);
        EXPECT_EQ(LockerOpenDoor(c.bank, c.index), 0);
        EXPECT_EQ(LockerCloseDoor(c.bank, c.index), 0);
        // The point starts filled with ones, so a zero afterwards proves that the failed lookup
        // wrote to it and did not just return.
        float p[4] = {1, 1, 1, 1};
        LockerGetKeyPoint(c.bank, c.index, p);
        EXPECT_EQ(p[0], 0.0f);
    }
    // The rejected calls must not have reached the real bank by way of a wrapped or clamped index.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bank->Locker(int32_t(i))->m_selected, 0u);
        EXPECT_EQ(bank->Locker(int32_t(i))->m_blink, 0u);
    }
    // There is no result to check: the call passes if it returns without touching a bank that does
    // not exist.
    LockerClearSelection(5);
}

TEST(CoinLockerKeyHunt, FrameOnlyForTheSelectedLockerAndBlinkPicksFrameTwo) {
    PartsWorld world;
    world.AddMesh(7, GimbLockerMeshMade());
    CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 3);
    ASSERT_NE(bank, nullptr);
    const std::string frame1 = "items:" + std::to_string(GimbPart("huti01"));
    const std::string frame2 = "items:" + std::to_string(GimbPart("huti02"));
    LockerSelect(0, 1);
    LockerSelect(0, 2);  // selecting clears the others
    PartsDrawRecorder rec;
    bank->DrawOpaque();
    // Two lockers were selected in turn, yet only one frame is drawn, because the second selection
    // took the mark from locker 1.
    EXPECT_EQ(GimbLockerCount(rec, frame1), 1);
    EXPECT_EQ(bank->Locker(1)->m_selected, 0u);
    // The door and plate: row 0 tens part, column ones part; the poster never.
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("door_cm"))), 3);
    // Lockers 0 to 2 all have row 0, so "ten_1" is drawn three times. "one_c" stands for column 2,
    // so only locker 2 draws it.
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("ten_1"))), 3);
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("one_c"))), 1);
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("harigami_01"))), 0);
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("key_01"))), 0);

    LockerSetBlink(0, 2);
    // The recorder keeps adding events, so it has to be emptied before each new draw or the old
    // frame would still be counted.
    rec.Clear();
    bank->DrawOpaque();
    EXPECT_EQ(GimbLockerCount(rec, frame1), 0);
    EXPECT_EQ(GimbLockerCount(rec, frame2), 1);

    LockerShowKey(0, 0);
    // Locker 2 was set to blink above, but with its selection gone it draws neither frame. The key
    // on locker 0 does not depend on any selection.
    LockerClearSelection(0);
    rec.Clear();
    bank->DrawOpaque();
    EXPECT_EQ(GimbLockerCount(rec, frame1) + GimbLockerCount(rec, frame2), 0);
    EXPECT_EQ(GimbLockerCount(rec, "items:" + std::to_string(GimbPart("key_01"))), 1);
}

TEST(CoinLockerKeyHunt, KeysShowFromTheGameDataAndTheKeyPointTurnsWithTheLocker) {
    auto save = std::make_unique<CSaveData>();
    // The global is borrowed for this test and put back at the end, because the save data it
    // points to is freed on return.
    CSaveData* saved = g_pSaveData;
    g_pSaveData = save.get();
    // Each bank has 50 flag bits, one for each possible locker, so this sets bit 51. It must
    // happen before the bank is placed, since the lockers take their key state during placement:
    // the checks below run without any update.
    save->SetFlagBit(50 + 1, 1, true);  // bank 1, locker 1
    PartsWorld world;
    world.AddMesh(504, GimbLockerMeshMade());
    PrglayRecordSpec r = PrglayRecordSpec::Of("CoinLocker", 504, 2);
    r.points[1].position[0] = 2.0f;
    r.points[1].rotation[1] = 0.70710678f;  // a quarter turn about y
    r.points[1].rotation[3] = 0.70710678f;
    PrglayLayoutSpec spec;
    spec.records.push_back(r);
    world.Place(spec);
    ASSERT_NE(LockerBank(1), nullptr);
    EXPECT_EQ(LockerBank(1)->Locker(0)->m_keyShown, 0u);
    EXPECT_EQ(LockerBank(1)->Locker(1)->m_keyShown, 1u);
    float p[4];
    LockerGetKeyPoint(1, 1, p);
    EXPECT_NEAR(p[0], 2.0f, 1e-5);
    // The key point lies 0.15 along the locker's own x axis. A quarter turn about y carries that
    // axis to minus z, so x stays at the locker's 2.0 and z becomes -0.15.
    EXPECT_NEAR(p[2], -0.15f, 1e-5);
    LockerPlayDoorSound(1);  // no sound system: nothing plays, nothing breaks
    g_pSaveData = saved;
}

}  // namespace

// A closing door moves 1000 units an update times the game speed, and still 1000 while the game speed is 0,
// so a door shut during a pause does not hang open.
TEST(CoinLockerDoors, ClosingFollowsTheGameSpeedAndStillMovesAtSpeedZero) {
    struct Case {
        uint32_t gameSpeed;
        // The expected step is 1000 times the speed, with speed 0 counted as 1: 3 gives 3000,
        // while 0 and 1 both give 1000.
        int32_t step;
    } const cases[] = {{0, 1000}, {1, 1000}, {3, 3000}};
    for (const Case& c : cases) {
        CActionManager* saved = g_pActionManager;
        CActionManager actions;
        g_pActionManager = &actions;
        PartsWorld world;
        world.AddMesh(7, GimbLockerMeshMade());
        CStagePartsLockerGeometry* bank = GimbLockerBank(world, 7, 2);
        ASSERT_NE(bank, nullptr);
        CLockerMesh* l = bank->Locker(1);
        ASSERT_EQ(LockerOpenDoor(0, 1), 1);
        while (l->m_doorSettled == 0) bank->Update();
        ASSERT_EQ(l->m_doorAngle, kLockerDoorOpenAngle);
        // The speed changes only once the door is fully open, so it affects just the single
        // closing step that is measured.
        actions.m_gameSpeed = c.gameSpeed;
        ASSERT_EQ(LockerCloseDoor(0, 1), 1);
        bank->Update();
        EXPECT_EQ(l->m_doorAngle, kLockerDoorOpenAngle - c.step) << c.gameSpeed;
        // The parts are destroyed while the local action manager is still alive and current. Only
        // then does the global go back to its earlier value.
        world.DestroyAll();
        g_pActionManager = saved;
    }
}
