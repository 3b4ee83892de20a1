/*
 * Drives stage streaming by hand, with fakes in place of the pack loader and the data blocks.
 * AddArea wraps a FakeIo in a CStageArea and hands it to a StageStreaming; a test then sets want,
 * calls Update and reads the state. An area goes from 0 through 2 (pack loading) and 4 (blocks
 * loading) to 5 (loaded), and by way of 7 back to 0 when no longer wanted. Areas share the load
 * slots counted in areaLoadsInFlight, so one can hold up another. The streaming tests add an area
 * file and a camera and check which areas are wanted, and in what order.
 */
#include "src/stage/stage_streaming.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_stage_area.h"
#include "src/stage/stage_names.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {

using stage::CStageArea;
using stage::StageStreaming;
using zelk_test::AreaRecordSpec;
using zelk_test::AreaSetSpec;
using zelk_test::StageProfileWriter;

// A block whose load the test finishes by hand.
struct FakeBlock : stage::IStageBlock {
    // Status 5 is loaded, 6 is set by the area once its whole load has finished, and lower numbers
    // are still loading. Shown is 1 or 0, or -1 while undecided.
    int32_t status = 1, shown = -1;
    // Answers IsSettled; false keeps the area from releasing a cancelled block.
    bool idle = true;
    int steps = 0, cancels = 0, refreshes = 0;
    std::vector<std::string>* log = nullptr;
    std::vector<FakeBlock*>* stepOrder = nullptr;
    void Step() override {
        ++steps;
        if (stepOrder) stepOrder->push_back(this);
    }
    int32_t Status() const override { return status; }
    void SetStatus(int32_t s) override { status = s; }
    int32_t Shown() const override { return shown; }
    void SetShown(int32_t s) override { shown = s; }
    // Counted apart from SetShown, so a test can tell this refresh from an area writing -1 itself.
    void ForceActivityRefresh() override {
        ++refreshes;
        shown = -1;
    }
    void CancelLoad() override { ++cancels; }
    bool IsSettled() const override { return idle; }
    void AreaIn(int32_t id) override { if (log) log->push_back("in " + std::to_string(id)); }
    void AreaOut(int32_t id) override { if (log) log->push_back("out " + std::to_string(id)); }
    void Restart() override {}
};

struct FakeIo : stage::IStageAreaIo {
    std::string packPath, mount;
    // The held flag follows the pack from OpenPack to DeletePack. With loaded, blocksLoadAtOnce
    // and meshIdle all true, an area can get from state 0 to 5 in a single Update.
    bool numbered = false, opened = false, loaded = false, held = false, blocksLoadAtOnce = true, meshIdle = true;
    // Looked at once the pack has loaded; 0 stands for a pack that failed.
    int32_t result = 1;
    int cancels = 0, deletes = 0;
    // Not owned: the area holds the blocks, so these pointers dangle as soon as it releases them.
    std::vector<FakeBlock*> made;
    std::vector<std::string> names;
    std::vector<std::string>* log = nullptr;
    void OpenPack(const char* p, const char* m, bool n) override {
        packPath = p;
        mount = m;
        numbered = n;
        opened = held = true;
    }
    bool PackLoaded() const override { return loaded; }
    int32_t PackResult() const override { return result; }
    void CancelPack() override { ++cancels; }
    void DeletePack() override {
        ++deletes;
        held = false;
    }
    bool HasPack() const override { return held; }
    std::unique_ptr<stage::IStageBlock> CreateBlock(const stage::StageProfileEntry& e, int32_t, int32_t) override {
        auto b = std::make_unique<FakeBlock>();
        if (blocksLoadAtOnce) b->status = 5;
        // The log pointer is copied at creation, so a test has to set io->log before the Update
        // that makes the blocks.
        b->log = log;
        made.push_back(b.get());
        names.emplace_back(e.name);
        return b;
    }
    bool MeshLoaderIdle() const override { return meshIdle; }
};

std::unique_ptr<stage::CFileStageProfile> Profile(const std::string& text) {
    auto p = std::make_unique<stage::CFileStageProfile>();
    p->Parse(text.data(), text.size());
    return p;
}

// The entry keeps only the pointer, so the string must outlive every use of the entry.
stage::StageProfileEntry ListEntry(const char* name) {
    stage::StageProfileEntry e;
    e.name = name;
    return e;
}

// Borrowed pointers: the StageStreaming owns the area and the area owns the io, so a rig is good
// only as long as its streaming object.
struct AreaRig {
    FakeIo* io = nullptr;
    CStageArea* area = nullptr;
};

// Call Reset on the streaming object first, because the folder name comes from its stageId.
// Passing false for packLoaded leaves the area waiting in state 2 until the test sets io->loaded.
AreaRig AddArea(StageStreaming& s, const char* listName, const std::string& profile, bool packLoaded = true) {
    auto io = std::make_unique<FakeIo>();
    io->loaded = packLoaded;
    // The raw pointer is taken before the unique_ptr is moved into the area, after which io is
    // empty.
    AreaRig rig{io.get(), nullptr};
    auto area = std::make_unique<CStageArea>(&s, stage::StageFolderName(s.stageId), ListEntry(listName),
                                             Profile(profile), std::move(io), "STID_ST_HAZURO");
    rig.area = area.get();
    s.AddArea(std::move(area));
    return rig;
}


TEST(StageArea, DistrictExampleNamesProfilePackMountAndFlag) {
    StageStreaming s;
    s.Reset(0, 1);
    // Registered before the area is added, since the area already has its flag index when AddArea
    // returns. The name is the scenario name, an underscore and the directory without its slash.
    const int32_t flag = s.RegisterAreaFlag("STID_ST_HAZURO_AR12");
    AreaRig r = AddArea(s, "AR12/ar12.txt", StageProfileWriter().Tag("MDLNRM").Entry("a.gsg", "[D]").Text());
    EXPECT_STREQ(r.area->profilePath, "data/stage/PROFILE/ST_HAZURO/AR12/ar12.txt");
    // The time of day picks mask bit 1 << time, so time 1 gives 2, the mask of [D]. The pack path
    // is in lower case, while the profile path keeps the case of the list.
    EXPECT_STREQ(r.area->packPath, "data/stage/st_hazuro/ar12/ar12_day.par");
    EXPECT_STREQ(r.area->areaDir, "AR12/");
    EXPECT_EQ(r.area->areaId, 12);
    EXPECT_EQ(r.area->sceneFlagIndex, flag);
    r.area->want = 1;
    r.area->Update();
    // The mount point is the pack's directory plus the time suffix, here day, without the ar12_
    // part or the extension.
    EXPECT_EQ(r.io->mount, "data/stage/st_hazuro/ar12/day");
    EXPECT_TRUE(r.io->numbered);
    // Everything cached: loaded within the frame it was first wanted, the pack dropped and the slot freed.
    EXPECT_EQ(r.area->state, 5);
    EXPECT_EQ(r.io->deletes, 1);
    EXPECT_EQ(s.areaLoadsInFlight, 0);
    EXPECT_EQ(s.loadingArea, nullptr);
}

TEST(StageArea, PackChoiceByTimePrefixes) {
    struct Case {
        const char* list;
        std::string profile;
        int32_t time;
        const char* pack;
        int32_t id;
    };
    // Entries with mask 15 lead to the _all pack and a single time to its own, as mask 4 at time 2
    // leads to _eve. One loose entry leaves the whole area without a pack, and PREP gets none even
    // though its entry is not loose. The directory gives the id: AR3 is 3, ARCMN is -1, PREP is -2
    // and a list in no such directory is -3.
    const Case cases[] = {
        {"AR3/ar3.txt", StageProfileWriter().Entry("a", "[A]").Entry("b").Text(), 0, "data/stage/st_bar/ar3/ar3_all.par", 3},
        {"AR3/ar3.txt", StageProfileWriter().Entry("a", "[E]").Text(), 2, "data/stage/st_bar/ar3/ar3_eve.par", 3},
        {"AR3/ar3.txt", StageProfileWriter().Entry("a", "[N-]").Entry("b", "[D]").Text(), 1, "", 3},
        {"ARCMN/cmn.txt", StageProfileWriter().Entry("a", "[S]").Text(), 3, "data/stage/st_bar/arcmn/cmn_spe.par", -1},
        {"PREP/prep.txt", StageProfileWriter().Entry("a").Text(), 1, "", -2},
        {"AR3/ar3.txt", "", 1, "", 3},  // an empty profile counts as loose files
        {"noarea.txt", StageProfileWriter().Entry("a").Text(), 1, "data/stage/st_bar/noarea_all.par", -3},
    };
    for (const Case& c : cases) {
        StageStreaming s;
        s.Reset(7, c.time);
        s.RegisterAreaFlag("STID_ST_BAR_PREP");
        AreaRig r = AddArea(s, c.list, c.profile);
        EXPECT_STREQ(r.area->packPath, c.pack) << c.list << " " << c.profile;
        EXPECT_EQ(r.area->areaId, c.id) << c.list;
        if (c.id == -2 || c.id == -3) {
            EXPECT_EQ(r.area->sceneFlagIndex, -1) << c.list;
        }
    }
}

TEST(StageArea, BlocksOnlyForEntriesOfTheTimeAndKnownKinds) {
    const std::string profile =
        StageProfileWriter().Tag("MDLNRM").Entry("all").Entry("spe", "[S]").Tag("NOSUCH").Entry("odd").Text();
    // Mask 15 holds the bits of both times, but [S] is 8, which matches only 1 << 3.
    for (int32_t time : {1, 3}) {
        StageStreaming s;
        s.Reset(5, time);
        AreaRig r = AddArea(s, "AR1/ar1.txt", profile);
        r.area->want = 1;
        r.area->Update();
        // There is one slot for each profile entry, and a skipped entry leaves a null, so anything
        // that walks the blocks has to test for it.
        ASSERT_EQ(r.area->blocks.size(), 3u);
        EXPECT_NE(r.area->blocks[0], nullptr);
        EXPECT_EQ(r.area->blocks[1] != nullptr, time == 3) << time;
        EXPECT_EQ(r.area->blocks[2], nullptr);  // kind 42 has no loader list
    }
}

TEST(StageArea, LoadFinishesOnceEveryBlockIsLoadedAndTheMeshBuilderIsIdle) {
    StageStreaming s;
    s.Reset(5, 1);
    AreaRig r = AddArea(s, "AR1/ar1.txt", StageProfileWriter().Entry("x").Entry("y").Text());
    // The blocks now stay at status 1, which stops the area in state 4 until the test raises them.
    r.io->blocksLoadAtOnce = false;
    r.area->want = 1;
    r.area->Update();
    ASSERT_EQ(r.area->state, 4);
    ASSERT_EQ(r.io->made.size(), 2u);
    struct Step {
        int32_t first, second;
        bool meshIdle;
        int32_t state;
    };
    // Both conditions must hold in the same Update; the middle row has every block loaded and
    // still may not finish.
    const Step steps[] = {
        {5, 4, true, 4},   // one block still loading
        {5, 5, false, 4},  // the mesh builder still at work
        {5, 5, true, 5},
    };
    for (const Step& step : steps) {
        r.io->made[0]->status = step.first;
        r.io->made[1]->status = step.second;
        r.io->meshIdle = step.meshIdle;
        r.area->Update();
        EXPECT_EQ(r.area->state, step.state) << step.first << " " << step.second << " " << step.meshIdle;
    }
    // On finishing, the area itself moves its blocks from 5 to 6.
    for (FakeBlock* b : r.io->made) EXPECT_EQ(b->status, 6);
    EXPECT_EQ(s.areaLoadsInFlight, 0);
}

TEST(StageArea, ShownBlocksStepBeforeTheOthersAndEachStepsOncePerUpdate) {
    StageStreaming s;
    s.Reset(5, 1);
    AreaRig r = AddArea(s, "AR1/ar1.txt", StageProfileWriter().Entry("x").Entry("y").Entry("z").Text());
    r.area->want = 1;
    r.area->Update();
    ASSERT_EQ(r.area->state, 5);
    ASSERT_EQ(r.io->made.size(), 3u);
    std::vector<FakeBlock*> order;
    // Only 1 counts as shown. Hidden (0) and undecided (-1) blocks share the second pass in
    // creation order, which makes the expected order y, x, z.
    const int32_t shown[] = {0, 1, -1};
    for (size_t i = 0; i < 3; ++i) {
        r.io->made[i]->shown = shown[i];
        // The Update that loaded the area may have stepped the blocks already, so the count starts
        // again here.
        r.io->made[i]->steps = 0;
        r.io->made[i]->stepOrder = &order;
    }
    r.area->Update();
    EXPECT_EQ(order, (std::vector<FakeBlock*>{r.io->made[1], r.io->made[0], r.io->made[2]}));
    for (FakeBlock* b : r.io->made) EXPECT_EQ(b->steps, 1);
}

TEST(StageArea, WantClearedWhileLoadingCancelsReleasesAndFreesTheSlot) {
    StageStreaming s;
    s.Reset(5, 1);
    AreaRig r = AddArea(s, "AR1/ar1.txt", StageProfileWriter().Entry("x").Entry("y").Text());
    r.io->blocksLoadAtOnce = false;
    r.area->want = 1;
    r.area->Update();
    EXPECT_EQ(r.area->state, 4);
    EXPECT_EQ(s.canStartAreaLoad, 0);
    // Blocks that are not settled hold the area in state 7: it has asked them to cancel but may
    // not destroy them yet.
    for (FakeBlock* b : r.io->made) b->idle = false;
    r.area->want = 0;
    r.area->Update();
    EXPECT_EQ(r.area->state, 7);
    for (FakeBlock* b : r.io->made) EXPECT_EQ(b->cancels, 1);
    EXPECT_EQ(s.canStartAreaLoad, 0);  // still held while the blocks wind down
    for (FakeBlock* b : r.io->made) b->idle = true;
    r.area->Update();
    EXPECT_EQ(r.area->state, 0);
    EXPECT_EQ(s.canStartAreaLoad, 1);
    EXPECT_EQ(s.areaLoadsInFlight, 0);
    // Emptying the slot destroys the fake, so io->made must not be followed from here on.
    EXPECT_EQ(r.area->blocks[0], nullptr);
    EXPECT_EQ(r.io->HasPack(), false);
}

TEST(StageArea, FailedPackFinishesWithoutBlocksAndCommonAreaHearsInAndOut) {
    StageStreaming s;
    s.Reset(5, 1);
    std::vector<std::string> log;
    AreaRig common = AddArea(s, "ARCMN/cmn.txt", StageProfileWriter().Entry("c").Text());
    // Set before the common area's first Update, because its block takes the pointer when it is
    // made.
    common.io->log = &log;
    AreaRig bad = AddArea(s, "AR2/ar2.txt", StageProfileWriter().Entry("x").Text(), false);
    AreaRig good = AddArea(s, "AR4/ar4.txt", StageProfileWriter().Entry("x").Text());
    common.area->want = 1;
    common.area->Update();
    ASSERT_EQ(common.area->state, 5);
    bad.area->want = 1;
    bad.area->Update();
    EXPECT_EQ(bad.area->state, 2);
    bad.io->loaded = true;
    // The pack arrives but reports failure; the area still has to finish, or it would keep the
    // only load slot and area 4 could never start.
    bad.io->result = 0;
    bad.area->Update();
    EXPECT_EQ(bad.area->state, 5);
    EXPECT_EQ(bad.io->made.size(), 0u);
    good.area->want = 1;
    good.area->Update();
    good.area->want = 0;
    good.area->Update();
    EXPECT_EQ(good.area->state, 0);
    // Area 2 is announced although it has no blocks. It stays wanted, so only area 4 is reported
    // as leaving.
    EXPECT_EQ(log, (std::vector<std::string>{"in 2", "in 4", "out 4"}));
}

TEST(StageStreaming, ThrottleAllowsFourPacksInTheDistrictAndOneElsewhere) {
    for (int32_t stageId : {0, 7}) {
        StageStreaming s;
        s.Reset(stageId, 1);
        std::vector<AreaRig> rigs;
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "AR" + std::to_string(i) + "/a.txt";
            static std::vector<std::string> keep;
            keep.push_back(name);
            rigs.push_back(AddArea(s, keep.back().c_str(), StageProfileWriter().Entry("x").Text(), false));
        }
        // The areas are updated directly and in order, so the first ones take the slots and the
        // rest find none free and stay out of state 2.
        for (AreaRig& r : rigs) {
            r.area->want = 1;
            r.area->Update();
        }
        int loading = 0;
        for (AreaRig& r : rigs) loading += r.area->state == 2 ? 1 : 0;
        EXPECT_EQ(loading, stageId == 0 ? 4 : 1) << stageId;
        EXPECT_EQ(s.canStartAreaLoad, 0);
        // The first area's pack arrives and its block loads at once, so this Update gives its slot
        // back: four loads drop to three in the district, one to none elsewhere.
        rigs[0].io->loaded = true;
        rigs[0].area->Update();
        EXPECT_EQ(s.canStartAreaLoad, 1) << stageId;
    }
}

TEST(StageStreaming, DistrictScoresFrontBehindAndSide) {
    struct Case {
        float dist;
        int32_t yaw;
        bool nearList;
        int32_t current, neighbour;
        bool loading;
        float score;
    };
    // Lower scores load sooner. A near neighbour scores its distance minus 1000 when ahead (yaw
    // below 0x2000), plus nothing at the side (0x2000 to 0x6000) and plus 2000 behind. Far ones
    // add 900, 1000 and 3000 instead: 10 ahead gives 910. A near side neighbour that is already
    // loading scores as if ahead, 10 - 1000 = -990. Two pairs of areas have their own rule at the
    // side: 30 to 78 also counts as ahead, and 47 to 44 adds 500.
    const Case cases[] = {
        {50, 0, true, 1, 2, false, -950},     {10, 0x8000, true, 1, 2, false, 2010},
        {10, 0x4000, true, 1, 2, false, 10},  {10, 0x1FFF, true, 1, 2, false, -990},
        {10, 0x2000, true, 1, 2, false, 10},  {10, 0x6001, true, 1, 2, false, 2010},
        {10, 0x6000, true, 1, 2, false, 10},  {10, 0, false, 1, 2, false, 910},
        {10, 0x8000, false, 1, 2, false, 3010}, {10, 0x3000, false, 1, 2, false, 1010},
        {10, 0x4000, true, 30, 78, false, -990}, {10, 0x4000, true, 47, 44, false, 510},
        {10, 0x4000, false, 30, 78, false, 1010}, {10, 0x4000, true, 1, 2, true, -990},
        {10, 0x10000, true, 1, 2, false, -990},  // a whole turn folds back to straight ahead
    };
    for (const Case& c : cases) {
        stage::AdjacencyScoreInput in{c.dist, c.yaw, c.nearList, c.current, c.neighbour, c.loading};
        EXPECT_FLOAT_EQ(stage::AdjacencyScore(in), c.score) << c.dist << " " << c.yaw;
    }
}

// The district: the player in area 1 with neighbours 2 (50 ahead), 3 (10 behind) and 4 (to the side); the
// pending list is the sorted whole adjacency list, excluded ids included, and only offset-36 minus one
// neighbours are wanted; elsewhere excluded ids are dropped.
struct StreamingRig {
    StageStreaming s;
    CFileStageArea file{nullptr, 2, 0, 0};
    std::map<int32_t, AreaRig> rigs;
    StageStreaming::World world;

    // The near count says how many of area 1's ids, from the front of its list, score as near; the
    // default of 4 covers them all.
    explicit StreamingRig(int32_t stageId, uint32_t nearCount = 4) {
        s.Reset(stageId, 1);
        AreaRecordSpec a1 = AreaRecordSpec::Box(1, -5, 5, -5, 5);
        // The ids are sorted neither by number nor by distance, so a test can tell the file's
        // order from one made by scoring.
        a1.ids = {9, 3, 4, 2};
        a1.nearCount = nearCount;
        AreaRecordSpec a2 = AreaRecordSpec::Box(2, -5, 5, 45, 55);
        AreaRecordSpec a3 = AreaRecordSpec::Box(3, -5, 5, -15, -5);
        AreaRecordSpec a4 = AreaRecordSpec::Box(4, 25, 35, -5, 5);
        AreaRecordSpec a9 = AreaRecordSpec::Box(9, 100, 110, 100, 110);
        const std::string image = zelk_test::StageAreaFile({AreaSetSpec{{a1, a2, a3, a4, a9}}});
        EXPECT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
        s.areaFile = &file;
        const std::string p = StageProfileWriter().Entry("x").Text();
        // The order of these calls fixes each area's index, PREP at 0 up to area 9 at 6, which the
        // query test relies on.
        rigs[-2] = AddArea(s, "PREP/p.txt", p);
        rigs[-1] = AddArea(s, "ARCMN/c.txt", p);
        rigs[1] = AddArea(s, "AR1/a.txt", p);
        rigs[2] = AddArea(s, "AR2/a.txt", p);
        rigs[3] = AddArea(s, "AR3/a.txt", p);
        rigs[4] = AddArea(s, "AR4/a.txt", p);
        rigs[9] = AddArea(s, "AR9/a.txt", p);
        // The camera sits at the origin and looks along +z, so area 2 (z 45 to 55) lies ahead,
        // area 3 behind and area 4 to the side.
        world.hasCamera = true;
        world.eye[2] = 0;
        world.lookAt[2] = 1;
    }
    // The map is walked by key, so the ids come out ascending whatever order the areas were wanted
    // in.
    std::vector<int32_t> Wanted() {
        std::vector<int32_t> out;
        for (auto& [id, rig] : rigs)
            if (rig.area->want == 1) out.push_back(id);
        return out;
    }
};

TEST(StageStreaming, DistrictOrdersByCameraAndKeepsExcludedIds) {
    StreamingRig rig(0);
    rig.s.AddExcludedArea(2);
    // The stored value is the limit plus one: 3 wants the first two pending ids, here 9 and 2.
    rig.s.pendingLimitPlusOne = 3;
    rig.s.Update(rig.world);
    ASSERT_EQ(rig.s.currentArea, rig.rigs[1].area);
    ASSERT_EQ(rig.s.pendingCount, 4u);
    EXPECT_EQ(rig.s.pendingAreaIds[0], 9);  // entry 0 keeps the front
    EXPECT_EQ(rig.s.pendingAreaIds[1], 2);  // -950
    EXPECT_EQ(rig.s.pendingAreaIds[2], 4);  // side: 30
    EXPECT_EQ(rig.s.pendingAreaIds[3], 3);  // behind: 2010
    // Area 2 is wanted although it is excluded. Area 1, where the player stands, is not, because
    // its own adjacency list does not name it.
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1, 2, 9}));
    // PREP, ARCMN and the wanted neighbours are stepped first, in that order.
    const auto& order = rig.s.StepOrder();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(rig.s.areas[order[0]]->areaId, -2);
    EXPECT_EQ(rig.s.areas[order[1]]->areaId, -1);
    EXPECT_EQ(rig.s.areas[order[2]]->areaId, 9);
    EXPECT_EQ(rig.s.areas[order[3]]->areaId, 2);
    EXPECT_EQ(order.size(), 7u);
}

TEST(StageStreaming, NeighboursPastTheNearCountScoreAsFar) {
    // Near: 9 and 3 (behind, 10 + 2000); far: 4 (side, 30 + 1000) and 2 (ahead, 50 + 900).
    StreamingRig rig(0, 2);
    rig.s.Update(rig.world);
    ASSERT_EQ(rig.s.pendingCount, 4u);
    const std::vector<int32_t> order(rig.s.pendingAreaIds, rig.s.pendingAreaIds + 4);
    // After the fixed front entry the scores rise from 950 through 1030 to 2010, so a far area
    // ahead comes before a near one behind.
    EXPECT_EQ(order, (std::vector<int32_t>{9, 2, 4, 3}));
}

TEST(StageStreaming, SuspendedStreamingSetsWantsButStepsNoArea) {
    StreamingRig rig(7);
    // Suspending holds back only the stepping: PREP's want becomes 1, but its state leaves 0 only
    // at the first Update after the flag is cleared.
    rig.s.suspended = 1;
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.rigs[-2].area->want, 1);
    EXPECT_EQ(rig.rigs[-2].area->state, 0);
    EXPECT_FALSE(rig.rigs[-2].io->opened);
    rig.s.suspended = 0;
    rig.s.Update(rig.world);
    EXPECT_NE(rig.rigs[-2].area->state, 0);
}

TEST(StageStreaming, OtherStagesDropExcludedIdsAndFollowFlagsAndForcedValues) {
    StreamingRig rig(7);
    rig.s.AddExcludedArea(3);
    // A limit of 64, more than the list holds, so the count does not decide anything here.
    rig.s.pendingLimitPlusOne = 65;
    const int32_t flag = rig.s.RegisterAreaFlag("x");
    rig.rigs[9].area->sceneFlagIndex = flag;
    // Forcing 0 beats being a neighbour, and -1 means not forced. Area 2 therefore stays pending
    // but is not wanted.
    rig.rigs[2].area->forcedWant = 0;
    rig.s.SetAreaFlag(flag, true);
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.s.pendingCount, 3u);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1, 4, 9}));

    // No record holds the player: only PREP, ARCMN and flag-forced areas.
    rig.rigs[2].area->forcedWant = -1;
    rig.rigs[9].area->sceneFlagIndex = -1;
    rig.world.player[0] = 1000;
    rig.s.Update(rig.world);
    // With no record around the player, the common area stands in as the current one.
    EXPECT_EQ(rig.s.currentArea, rig.rigs[-1].area);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1}));

    // A limit of 0 in the flag record wants no neighbour.
    rig.world.player[0] = 0;
    rig.s.pendingLimitPlusOne = 0;
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1}));
}

TEST(StageStreaming, HeatActionAndFrozenStreamingKeepLastWants) {
    StreamingRig rig(7);
    // One neighbour is allowed. Off the district the list keeps the file's order, so it is area 9
    // although that is the farthest.
    rig.s.pendingLimitPlusOne = 2;
    rig.s.Update(rig.world);
    const std::vector<int32_t> before = rig.Wanted();
    EXPECT_EQ(before, (std::vector<int32_t>{-2, -1, 9}));
    rig.world.player[2] = 50;  // now in area 2, whose record has no neighbours
    rig.world.heatActionActiveOrReserved = true;
    // A forced value still applies while the other wants are held, so area 3 joins and area 9
    // stays.
    rig.rigs[3].area->forcedWant = 1;
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1, 3, 9}));
    rig.world.heatActionActiveOrReserved = false;
    // The first argument is mission bit 30, which freezes streaming on this stage.
    rig.s.RefreshStageRules(true, false, false);
    EXPECT_EQ(rig.s.streamingFrozen, 1);
    rig.world.stageLoaded = true;
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1, 3, 9}));
    // Bit 31 lifts the hold even though streaming is still frozen. The wants are worked out again
    // from area 2's empty list, so 9 drops out and only the forced 3 remains.
    rig.world.missionBit31 = true;
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.Wanted(), (std::vector<int32_t>{-2, -1, 3}));
}

TEST(StageStreaming, FreezeRuleByStage) {
    struct Case {
        int32_t stage;
        bool bit30, f863, f864;
        uint8_t frozen;
    };
    // In the district, bit 30 and flag 863 do not freeze without flag 864. Elsewhere bit 30
    // freezes, except on stages 34 and 97, and flag 863 alone does nothing.
    const Case cases[] = {{0, true, true, false, 0}, {0, true, true, true, 1}, {0, false, false, false, 0},
                          {34, true, false, false, 0}, {97, true, false, false, 0}, {5, true, false, false, 1},
                          {5, false, true, false, 0}};
    for (const Case& c : cases) {
        StageStreaming s;
        s.Reset(c.stage, 1);
        s.RefreshStageRules(c.bit30, c.f863, c.f864);
        EXPECT_EQ(s.streamingFrozen, c.frozen) << c.stage;
    }
}

TEST(StageStreaming, QueriesAndExcludedCapacity) {
    StreamingRig rig(7);
    const float inTwo[3] = {0, 0, 50}, nowhere[3] = {500, 0, 500};
    // This returns a position in the areas vector, not an id; -1 means no such area.
    EXPECT_EQ(rig.s.FindAreaIndex(-2), 0);
    EXPECT_EQ(rig.s.FindAreaIndex(9), 6);
    EXPECT_EQ(rig.s.FindAreaIndex(5), -1);
    EXPECT_EQ(rig.s.FindAreaIdAt(3, inTwo), 2);
    EXPECT_EQ(rig.s.FindAreaIdAt(2, inTwo), 2);
    EXPECT_EQ(rig.s.FindAreaIdAt(2, nowhere), -1);
    EXPECT_EQ(rig.s.IsPointInArea(2, inTwo), 1);
    EXPECT_EQ(rig.s.IsPointInArea(77, inTwo), 0);
    EXPECT_EQ(rig.s.IsAreaAdjacent(1, 9, 7), 1);  // all ids in the last list with zero starts
    EXPECT_EQ(rig.s.IsAreaAdjacent(2, 9, 7), 0);
    // This query goes by the current area's record, which is not set until the first Update.
    EXPECT_EQ(rig.s.IsIdInAreaList(9, 7), 0);  // no current record yet
    rig.s.Update(rig.world);
    EXPECT_EQ(rig.s.IsIdInAreaList(9, 7), 1);
    // The call returns the slot it filled. Once all 16 are taken it returns 16 and stores nothing.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(rig.s.AddExcludedArea(int32_t(i)), i < 16 ? i : 16u);
    EXPECT_EQ(rig.s.excludedCount, 16u);
    // The list is full at this point, so without clearing it the next ids would be refused.
    rig.s.ClearExcludedAreas();
    // Ids are stored as bytes, so 0x1FF keeps only its low 0xFF.
    const int32_t ids[] = {0x1FF, 3};
    rig.s.AddExcludedAreas(ids, 2);
    EXPECT_EQ(rig.s.excludedAreaIds[0], 0xFF);
    // With no areas and no area file the queries must still answer, with -1 and 0.
    StageStreaming empty;
    EXPECT_EQ(empty.FindAreaIndex(1), -1);
    EXPECT_EQ(empty.IsPointInArea(1, inTwo), 0);
}


TEST(StageArea, AbortSettledIdleActivateAndRelink) {
    StageStreaming s;
    s.Reset(0, 1);
    std::vector<std::string> log;
    AreaRig common = AddArea(s, "ARCMN/cmn.txt", StageProfileWriter().Entry("c").Entry("d").Text());
    common.io->log = &log;
    AreaRig a = AddArea(s, "AR5/a.txt", StageProfileWriter().Entry("x").Text(), false);
    // The common area has to be loaded first, as its blocks are the ones that hear about other
    // areas.
    common.area->want = 1;
    common.area->Update();
    common.io->made[0]->shown = 0;  // a hidden common block is not told about relinks
    common.io->made[1]->shown = 1;
    EXPECT_EQ(a.area->IsSettled(), 1);  // neither wanted nor active
    a.area->want = 1;
    a.area->Update();
    EXPECT_EQ(a.area->state, 2);
    EXPECT_EQ(a.area->IsSettled(), 0);
    EXPECT_EQ(a.area->IsIdle(), 0);  // its pack is still loading
    // Abort cancels what the current state is loading, the pack in state 2 and the blocks in state
    // 4, but does not unwind the area. With want still 1 it carries on when the pack arrives.
    a.area->Abort();
    EXPECT_EQ(a.io->cancels, 1);
    a.io->loaded = true;
    a.io->blocksLoadAtOnce = false;
    a.area->Update();
    EXPECT_EQ(a.area->state, 4);
    a.io->made[0]->idle = false;
    EXPECT_EQ(a.area->IsIdle(), 0);
    a.area->Abort();
    EXPECT_EQ(a.io->made[0]->cancels, 1);
    a.io->made[0]->idle = true;
    // The cancelled block reports loaded after all, so the area finishes in the normal way instead
    // of passing through state 7.
    a.io->made[0]->status = 5;
    a.area->Update();
    EXPECT_EQ(a.area->state, 5);
    EXPECT_EQ(a.io->made[0]->status, 6);
    EXPECT_EQ(a.area->IsSettled(), 1);
    a.io->made[0]->shown = 1;
    a.area->ActivateData();
    EXPECT_EQ(a.io->made[0]->shown, -1);
    EXPECT_EQ(a.io->made[0]->refreshes, 1);  // through the block's own refresh
    // Loading area 5 has already logged its arrival; clearing leaves only what RelinkData sends.
    log.clear();
    a.area->RelinkData();
    a.area->want = 0;
    a.area->RelinkData();
    // Want decides between in and out. One line for each call, not two, shows that the hidden
    // block was passed over.
    EXPECT_EQ(log, (std::vector<std::string>{"in 5", "out 5"}));
}

}  // namespace
