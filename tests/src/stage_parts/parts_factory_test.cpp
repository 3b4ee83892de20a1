// The stage-part factory and registry: what each type is named, refusals, the whole-set switches and the
// destruction of a layout's parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsCallLog;
using parts_test::PartsMakerOverride;
using parts_test::PartsRecordingPart;
using parts_test::PartsWorld;

// Parts are made by type number through CreateStagePart, tied to a layout with SetLayout and
// removed again through DestroyLayoutStageParts, which picks its victims by that layout. The
// registry, its refusal count and the lifecycle counter are shared by the whole process, so the
// tests compare them with values read beforehand and not with zero. Maker overrides decide what
// the factory builds and end with their scope. A test that makes parts must also destroy them,
// since the world checks the registry count when it ends.
struct PartsFactoryNameCase {
    int32_t type;
    const char* name;
};

// Several types share one name (32 and 33, or 40, 41 and 43), so a name does not lead back to a
// single type.
const PartsFactoryNameCase kPartsFactoryNames[] = {
    {0, "CStagePartsBall"},          {2, "CStagePartsTestMesh"},   {3, "CStagePartsLocker"},
    {9, "CStagePartsLantern"},       {11, "CStagePartsLanternTC"}, {15, "CStagePartsHotelDoor"},
    {30, "CStagePartsTestMesh"},     {32, "CStagePartsDarts"},     {33, "CStagePartsDarts"},
    {34, "CStagePartsTestMesh"},     {36, "CStagePartsMetroMesh"}, {38, "CStagePartsSearchlight"},
    {39, "CStageParts"},             {40, "CStagePartsCar"},       {41, "CStagePartsCar"},
    {42, "CStageParts"},             {43, "CStagePartsCar"},       {44, "CStagePartsFish"},
};

TEST(StagePartFactory, NamesEachPartWithItsClassAndRegistersIt) {
    PartsWorld world;
    const uint64_t before = StagePartRegistryCount();
    CFileStagePgl layout(nullptr, 4, 0, 0);
    for (const PartsFactoryNameCase& c : kPartsFactoryNames) {
        // A null maker still yields a part here, so the name checked below comes from the type
        // number and not from a class the maker chose.
        PartsMakerOverride plain(c.type, nullptr);
        const int32_t counter = EntityLifecycleCounter();
        CStageParts* part = CreateStagePart(c.type);
        ASSERT_NE(part, nullptr) << c.type;
        EXPECT_STREQ(part->GetName(), c.name) << c.type;
        EXPECT_EQ(EntityLifecycleCounter(), counter) << c.type;  // raised before, lowered by the constructor
        // A new part goes to the end of the registry, which makes count - 1 its index.
        EXPECT_EQ(StagePartRegistryAt(StagePartRegistryCount() - 1), part);
        EXPECT_EQ(part->IsActive(), 0);
        part->SetLayout(&layout);  // so the world's clean-up can find it
    }
    EXPECT_EQ(StagePartRegistryCount(), before + std::size(kPartsFactoryNames));
    // The layout is a local that the world does not keep, so its parts have to be destroyed here.
    // Left alone, they would fail the count check in the world's destructor.
    CFileStagePgl* layouts[] = {&layout};
    const int32_t counter = EntityLifecycleCounter();
    DestroyLayoutStageParts(layouts, 1);
    EXPECT_EQ(EntityLifecycleCounter(), counter);
    EXPECT_EQ(StagePartRegistryCount(), before);
}

TEST(StagePartFactory, TypeOutsideTheTableMakesNothing) {
    PartsWorld world;
    // 45 is one past the last type in the name table, -1 tests the lower end and 1000 a value far
    // outside.
    for (int32_t type : {45, -1, 1000}) {
        const uint64_t count = StagePartRegistryCount();
        const int32_t counter = EntityLifecycleCounter();
        EXPECT_EQ(CreateStagePart(type), nullptr) << type;
        EXPECT_EQ(StagePartRegistryCount(), count);
        EXPECT_EQ(EntityLifecycleCounter(), counter);
    }
    EXPECT_EQ(StagePartEntityName(45), nullptr);
    EXPECT_EQ(SetStagePartMaker(45, &PartsRecordingPart::Make), nullptr);
}

TEST(StagePartFactory, FailedAllocationMakesNothingAndIsCounted) {
    PartsWorld world;
    // Unlike a null maker, a maker that returns null stands for a failed allocation: no part
    // results, and the refusal count rises by one.
    PartsMakerOverride failing(kStagePartGlass, []() -> CStageParts* { return nullptr; });
    const uint64_t count = StagePartRegistryCount();
    const int32_t counter = EntityLifecycleCounter();
    const uint32_t refusals = StagePartRegistryRefusals();
    EXPECT_EQ(CreateStagePart(kStagePartGlass), nullptr);
    EXPECT_EQ(StagePartRegistryCount(), count);
    EXPECT_EQ(EntityLifecycleCounter(), counter);
    EXPECT_EQ(StagePartRegistryRefusals(), refusals + 1);
}

TEST(StagePartFactory, DestroysAdjacentPartsOfALayoutAndKeepsTheOthersInOrder) {
    PartsWorld world;
    PartsMakerOverride recording(kStagePartGlass, &PartsRecordingPart::Make);
    CFileStagePgl a(nullptr, 4, 0, 0), b(nullptr, 4, 0, 0), c(nullptr, 4, 0, 0);
    // Destroying c and a removes indexes 1 to 4 in one run. A removal loop that stepped on after
    // closing a gap would miss the second a. The two b parts, at 0 and 5, must survive in that
    // order.
    CFileStagePgl* owners[] = {&b, &a, &a, &c, &a, &b};
    std::vector<CStageParts*> made;
    for (CFileStagePgl* owner : owners) {
        CStageParts* part = CreateStagePart(kStagePartGlass);
        ASSERT_NE(part, nullptr);
        part->SetLayout(owner);
        world.Registry().AddUpdate(part);
        made.push_back(part);
    }
    // The registry index of the first part made here: the current count less the six owners.
    const uint64_t base = StagePartRegistryCount() - std::size(owners);

    // The count decides, not the pointer: a null array with count 0 and a real array with count 0
    // both destroy nothing.
    DestroyLayoutStageParts(nullptr, 0);
    CFileStagePgl* none[] = {&a};
    DestroyLayoutStageParts(none, 0);
    EXPECT_EQ(StagePartRegistryCount(), base + 6);

    CFileStagePgl* gone[] = {&c, &a};
    DestroyLayoutStageParts(gone, 2);
    ASSERT_EQ(StagePartRegistryCount(), base + 2);
    EXPECT_EQ(StagePartRegistryAt(base), made[0]);
    EXPECT_EQ(StagePartRegistryAt(base + 1), made[5]);
    // The destroyed parts left the update list too.
    EXPECT_EQ(world.Registry().UpdateCount(), 2u);
    EXPECT_EQ(world.Registry().UpdateAt(0), made[0]);
    EXPECT_EQ(world.Registry().UpdateAt(1), made[5]);
    CFileStagePgl* rest[] = {&b};
    DestroyLayoutStageParts(rest, 1);
    EXPECT_EQ(world.Registry().UpdateCount(), 0u);
}

TEST(StagePartFactory, WholeSetSwitchesVisitEveryPart) {
    PartsWorld world;
    PartsMakerOverride recording(kStagePartGlass, &PartsRecordingPart::Make);
    CFileStagePgl layout(nullptr, 4, 0, 0);
    const uint64_t base = StagePartRegistryCount();
    for (int i = 0; i < 3; ++i) CreateStagePart(kStagePartGlass)->SetLayout(&layout);

    // The recording part's Activate and Deactivate only log, so the active and hidden flags read
    // below are set by the code that calls them.
    SetAllStagePartsActive(1);
    for (uint64_t i = base; i < base + 3; ++i) {
        EXPECT_EQ(StagePartRegistryAt(i)->IsActive(), 1);
        EXPECT_FALSE(StagePartRegistryAt(i)->IsHiddenEntity());
    }
    SetAllStagePartsHeld(1);
    SetAllStagePartsActive(0);
    for (uint64_t i = base; i < base + 3; ++i) {
        EXPECT_EQ(StagePartRegistryAt(i)->IsActive(), 0);
        EXPECT_TRUE(StagePartRegistryAt(i)->IsHiddenEntity());
        EXPECT_EQ(StagePartRegistryAt(i)->IsHeld(), 1);
    }
    // Held parts stay off while their layout is on; released, they follow it again.
    layout.activeWord = 1;
    // Update is where a part takes over its layout's activeWord. With the hold set, word 1 leaves
    // the part at 0; after the hold is lifted, the next Update brings it to 1.
    StagePartRegistryAt(base)->Update();
    EXPECT_EQ(StagePartRegistryAt(base)->IsActive(), 0);
    SetAllStagePartsHeld(0);
    StagePartRegistryAt(base)->Update();
    EXPECT_EQ(StagePartRegistryAt(base)->IsActive(), 1);
    CFileStagePgl* layouts[] = {&layout};
    DestroyLayoutStageParts(layouts, 1);
}

TEST(StagePartFactory, RegistryRefusesThe257thPart) {
    PartsWorld world;
    PartsMakerOverride recording(kStagePartGlass, &PartsRecordingPart::Make);
    CFileStagePgl layout(nullptr, 4, 0, 0);
    // Filling starts from whatever the registry already holds. The assertion in the loop leaves
    // the test if a part is refused early, before the null pointer is used.
    while (StagePartRegistryCount() < kStagePartRegistryCapacity) {
        CStageParts* part = CreateStagePart(kStagePartGlass);
        ASSERT_NE(part, nullptr);
        part->SetLayout(&layout);
    }
    const int32_t counter = EntityLifecycleCounter();
    const uint32_t refusals = StagePartRegistryRefusals();
    // A full registry refuses without side effects: the part count and the lifecycle counter stay
    // as they were, and only the refusal count moves.
    EXPECT_EQ(CreateStagePart(kStagePartGlass), nullptr);
    EXPECT_EQ(StagePartRegistryCount(), kStagePartRegistryCapacity);
    EXPECT_EQ(EntityLifecycleCounter(), counter);
    EXPECT_EQ(StagePartRegistryRefusals(), refusals + 1);
    CFileStagePgl* layouts[] = {&layout};
    DestroyLayoutStageParts(layouts, 1);
}

}  // namespace
