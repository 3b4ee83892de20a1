// Placement of a block's layouts: type matching by key, how placed parts start in an empty and in a
// non-empty registry, the special loaders, and layouts without data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/heap_category.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsCallLog;
using parts_test::PartsMakerOverride;
using parts_test::PartsRecordingPart;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// Builds a layout with one single-point record per pair of type name and id, in the order given.
// Tests rely on that order when they index the placed parts.
PrglayLayoutSpec PartsPlacementLayout(std::initializer_list<std::pair<const char*, uint16_t>> records) {
    PrglayLayoutSpec s;
    for (const auto& r : records) s.records.push_back(PrglayRecordSpec::Of(r.first, r.second, 1));
    return s;
}

TEST(StagePartPlacement, FirstPlacementLeavesPartsHiddenUntilTheirUpdate) {
    PartsWorld world;
    // The rule under test holds just for an empty registry, so anything left in it would make this
    // a different test.
    ASSERT_EQ(StagePartRegistryCount(), 0u);
    PartsMakerOverride glass(kStagePartGlass, &PartsRecordingPart::Make);
    // The call log is shared between tests and would otherwise start with their entries.
    PartsCallLog().clear();
    CFileStagePgl* layout = world.Place(PartsPlacementLayout({{"Glass", 5}, {"Glass", 6}}));
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 2u);
    // Set up from the record, then deactivated with the rest of the registry.
    EXPECT_EQ(PartsCallLog(), (std::vector<std::string>{"part Setup 5", "part Setup 6", "part Deactivate",
                                                        "part Deactivate"}));
    for (CStageParts* p : parts) {
        EXPECT_EQ(p->IsActive(), 0);
        EXPECT_TRUE(p->IsHiddenEntity());
        // The part has to know its layout, as that is where it reads the word that switches it on.
        EXPECT_EQ(p->GetLayout(), layout);
    }
    // In the update list in placement order; the layout's word switches them on in their next update.
    ASSERT_EQ(world.Registry().UpdateCount(), 2u);
    EXPECT_EQ(world.Registry().UpdateAt(0), parts[0]);
    // Setting the word does nothing by itself. The parts notice it when the next update runs.
    layout->activeWord = 1;
    world.UpdateAll();
    EXPECT_EQ(parts[0]->IsActive(), 1);
    EXPECT_FALSE(parts[1]->IsHiddenEntity());
}

// The counterpart of the first placement: with a part already registered, the new one is activated
// straight after its set-up and the registry is not deactivated as a whole.
TEST(StagePartPlacement, PlacementIntoAFilledRegistryShowsPartsAtOnce) {
    PartsWorld world;
    PartsMakerOverride glass(kStagePartGlass, &PartsRecordingPart::Make);
    CFileStagePgl* first = world.Place(PartsPlacementLayout({{"Glass", 1}}));
    // Drops the calls of the first placement, so that the comparison below also proves that the
    // earlier part got none during the second.
    PartsCallLog().clear();
    CFileStagePgl* second = world.Place(PartsPlacementLayout({{"Glass", 2}}));
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(second);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->IsActive(), 1);
    EXPECT_FALSE(parts[0]->IsHiddenEntity());
    EXPECT_EQ(PartsCallLog(), (std::vector<std::string>{"part Setup 2", "part Activate"}));
    // The earlier part was not touched; the new one goes off in its next update while its word is 0.
    EXPECT_EQ(PartsWorld::PartsOf(first)[0]->IsActive(), 0);
    world.UpdateAll();
    EXPECT_EQ(parts[0]->IsActive(), 0);
    EXPECT_TRUE(parts[0]->IsHiddenEntity());
}

// The part notes the current heap category during its own Setup, which shows what its allocations
// there are booked under. Placement must also put the former category back afterwards.
TEST(StagePartPlacement, PartsAreSetUpUnderTheStageHeapCategory) {
    PartsWorld world;
    PartsMakerOverride glass(kStagePartGlass, &PartsRecordingPart::Make);
    // Read before placement, so the last check compares with what the caller had and not with a
    // fixed value.
    const int32_t before = vqd::heap_current_category();
    CFileStagePgl* layout = world.Place(PartsPlacementLayout({{"Glass", 1}}));
    // The cast is valid because the maker installed above makes nothing but PartsRecordingPart
    // objects.
    auto* part = static_cast<PartsRecordingPart*>(PartsWorld::PartsOf(layout)[0]);
    EXPECT_EQ(part->setupHeapCategory, vqd::eHEAP_CATEGORY_STAGE);
    EXPECT_EQ(vqd::heap_current_category(), before);
}

// Of the six records just the last one may become a part. The spoiled keys start as the right key
// for "Glass" and have one byte changed, so a comparison that overlooks that byte would let the
// record through.
TEST(StagePartPlacement, RecordsWhoseKeyMatchesNoTypeAreSkipped) {
    PartsWorld world;
    PartsMakerOverride glass(kStagePartGlass, &PartsRecordingPart::Make);
    PrglayLayoutSpec s;
    PrglayRecordSpec upper = PrglayRecordSpec::Of("Glass", 1, 1);
    upper.rawKey = zelk_test::PrglayTypeKey("Glass");
    // Byte 2 is the first letter of the name, behind the sum.
    upper.rawKey[2] = 'G';  // name bytes not folded
    s.records.push_back(upper);
    PrglayRecordSpec badSum = PrglayRecordSpec::Of("Glass", 2, 1);
    badSum.rawKey = zelk_test::PrglayTypeKey("Glass");
    badSum.rawKey[1] ^= 1;  // byte sum off by one
    s.records.push_back(badSum);
    PrglayRecordSpec tail = PrglayRecordSpec::Of("Glass", 6, 1);
    tail.rawKey = zelk_test::PrglayTypeKey("Glass");
    // Shows that the whole key is compared and not just the part that holds the name.
    tail.rawKey[31] = 'x';  // a byte behind the name, far past its first half
    s.records.push_back(tail);
    s.records.push_back(PrglayRecordSpec::Of("Unknown", 3, 1));
    s.records.push_back(PrglayRecordSpec::Of("ExecOnly", 4, 1));
    s.records.push_back(PrglayRecordSpec::Of("GLASS", 5, 1));  // folded by the key making: a match
    CFileStagePgl* layout = world.Place(s);
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_STREQ(parts[0]->GetName(), "CStagePartsGlass");
}

// Two pairs of record types share one class name each: Movie and Suisou on one side, DartsM and
// DartsP on the other. The order of the parts follows the order of the records.
TEST(StagePartPlacement, AliasTypesMakeTheirSharedClasses) {
    PartsWorld world;
    // Plain parts under the table's names, whatever classes are installed.
    PartsMakerOverride movie(kStagePartMovie, nullptr), suisou(kStagePartSuisou, nullptr);
    PartsMakerOverride dartsM(kStagePartDartsM, nullptr), dartsP(kStagePartDartsP, nullptr);
    CFileStagePgl* layout =
        world.Place(PartsPlacementLayout({{"Movie", 1}, {"Suisou", 2}, {"DartsM", 3}, {"DartsP", 4}}));
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_STREQ(parts[0]->GetName(), "CStagePartsTestMesh");
    EXPECT_STREQ(parts[1]->GetName(), "CStagePartsTestMesh");
    EXPECT_STREQ(parts[2]->GetName(), "CStagePartsDarts");
    EXPECT_STREQ(parts[3]->GetName(), "CStagePartsDarts");
}

// Static because the loaders below are lambdas without captures, turned into plain function
// pointers, and cannot carry a reference to a local log.
std::vector<std::string>& PartsPlacementLoaderLog() {
    static std::vector<std::string> log;
    return log;
}

// These five types go to a loader in place of a part. The test replaces all five, places one
// record of each and checks that the loader got the right record and its own layout.
TEST(StagePartPlacement, CarAndFishRecordsGoToTheirLoadersWithTheirLayout) {
    PartsWorld world;
    // Static for the same reason as the log. It is set before placement, when the loaders compare
    // with it.
    static CFileStagePgl* s_expected = nullptr;
    // One slot for each type from 40 to 44, found by t - kStagePartCar, so Fish lands in slot 44 -
    // 40 = 4.
    StagePartLoader previous[5];
    for (int32_t t = kStagePartCar; t <= kStagePartFish; ++t)
        previous[t - kStagePartCar] = SetStagePartLoader(t, [](StagePartRecord* record, CFileStagePgl* layout) {
            // Worked out again from the key in the record, so a record handed to the wrong loader
            // slot or mixed up with another would show in the log.
            const int32_t type = FindStagePartType(GetPartTypeBlock(record)->key);
            PartsPlacementLoaderLog().push_back(std::to_string(type) + " " + std::to_string(record->id) +
                                                (layout == s_expected ? " own" : " other"));
        });
    EXPECT_EQ(SetStagePartLoader(kStagePartExecOnly, nullptr), nullptr);  // only 40-44 have loaders
    // Made with Layout and not Place, because s_expected needs the layout pointer before the
    // loaders run.
    CFileStagePgl* layout = world.Layout(PartsPlacementLayout(
        {{"Car", 1}, {"ExCar", 2}, {"CarLight", 3}, {"CarDriver", 4}, {"Fish", 5}}));
    s_expected = layout;
    PartsPlacementLoaderLog().clear();
    PlaceStageParts(&layout, 1, nullptr);
    // The loaders are global, so the former ones go back before later tests place anything.
    for (int32_t t = kStagePartCar; t <= kStagePartFish; ++t) SetStagePartLoader(t, previous[t - kStagePartCar]);
    EXPECT_EQ(PartsPlacementLoaderLog(),
              (std::vector<std::string>{"40 1 own", "41 2 own", "42 3 own", "43 4 own", "44 5 own"}));
    EXPECT_TRUE(PartsWorld::PartsOf(layout).empty());
}

TEST(StagePartPlacement, LayoutsWithoutDataAndEmptyLayoutsPlaceNothingButSetTheArea) {
    PartsWorld world;
    PrglayLayoutSpec broken = PartsPlacementLayout({{"Glass", 1}});
    // Claims 50 records where the file holds one. The load is refused for it and leaves the layout
    // without data.
    broken.recordCountOverride = 50;
    CFileStagePgl* refused = world.Layout(broken);
    ASSERT_EQ(refused->data, nullptr);
    CFileStagePgl* empty = world.Layout(PrglayLayoutSpec{});
    ASSERT_NE(empty->data, nullptr);
    // The null entry stands between the two layouts, so placement has to step over it and carry
    // on.
    CFileStagePgl* layouts[] = {refused, nullptr, empty};
    auto* area = reinterpret_cast<stage::CStageArea*>(&world);  // only remembered, never read here
    const uint64_t count = StagePartRegistryCount();
    PlaceStageParts(layouts, 3, area);
    EXPECT_EQ(StagePartRegistryCount(), count);
    EXPECT_EQ(StagePartPlacementArea, area);
    // Placing nothing still sets the area. This also clears the global, which would otherwise keep
    // an address inside this test's world.
    PlaceStageParts(nullptr, 0, nullptr);
    EXPECT_EQ(StagePartPlacementArea, nullptr);
}

// Sets the area by hand, without a placement, and checks that the mesh lookup is given that same
// pointer.
TEST(StagePartPlacement, PartsFindTheirMeshInTheAreaBeingPlaced) {
    PartsWorld world;
    static stage::CStageArea* s_seenArea = nullptr;
    StageMeshLookup previous = SetStageMeshLookup([](CActionStage*, uint16_t, stage::CStageArea* area) -> IStagePartMesh* {
        s_seenArea = area;
        return nullptr;
    });
    // The address serves as a non-null value that can be recognised. The lookup stores and
    // compares it but never looks behind it.
    auto* area = reinterpret_cast<stage::CStageArea*>(&s_seenArea);
    StagePartPlacementArea = area;
    EXPECT_EQ(FindStagePartMesh(3), nullptr);
    // Restored right after the one call that needs the replacement. s_seenArea keeps what was
    // seen.
    SetStageMeshLookup(previous);
    EXPECT_EQ(s_seenArea, area);
    StagePartPlacementArea = nullptr;
}

// Two records more than fit. Placement has to refuse them one by one and keep the parts already
// made, without writing past the registry.
TEST(StagePartPlacement, AFullRegistrySkipsTheRemainingRecords) {
    PartsWorld world;
    PartsMakerOverride glass(kStagePartGlass, &PartsRecordingPart::Make);
    PrglayLayoutSpec s;
    for (uint32_t i = 0; i < kStagePartRegistryCapacity + 2; ++i) s.records.push_back(PrglayRecordSpec::Of("Glass", uint16_t(i), 0));
    // The counter may hold refusals from earlier tests, so the check below uses the difference and
    // not the total.
    const uint32_t refusals = StagePartRegistryRefusals();
    CFileStagePgl* layout = world.Place(s);
    EXPECT_EQ(PartsWorld::PartsOf(layout).size(), kStagePartRegistryCapacity);
    EXPECT_EQ(StagePartRegistryRefusals(), refusals + 2);
    // A refused part must not reach the update list either, so both counts end at the capacity.
    EXPECT_EQ(world.Registry().UpdateCount(), kStagePartRegistryCapacity);
}

}  // namespace
