// The factory makes the own-geometry gimmicks' classes under their class names.
#include <gtest/gtest.h>

#include <iterator>


#include "src/stage_parts/stage_parts_darts.h"
#include "src/stage_parts/stage_parts_discoball.h"
#include "src/stage_parts/stage_parts_dummy_area.h"
#include "src/stage_parts/stage_parts_elevator.h"
#include "src/stage_parts/stage_parts_glass.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "src/stage_parts/stage_parts_last_elevator.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

// As a function template, each instance has an address that fits the table's function pointer. The
// cast gives false for a null part and for an unrelated class, and true for T or a class derived
// from it.
template <class T>
bool GimbIs(CStageParts* p) {
    return dynamic_cast<T*>(p) != nullptr;
}

TEST(OwnGeometryParts, FactoryMakesEachClassUnderItsName) {
    struct Case {
        int32_t type;
        const char* name;
        bool (*is)(CStageParts*);
    };
    // Both darts types share one class, so CStagePartsDarts stands here twice and the checks
    // cannot tell those two apart.
    const Case kCases[] = {
        {kStagePartCoinLocker, "CStagePartsLocker", &GimbIs<CStagePartsLocker>},
        {kStagePartElevator, "CStagePartsElevator", &GimbIs<CStagePartsElevator>},
        {kStagePartDiscoball, "CStagePartsDiscoball", &GimbIs<CStagePartsDiscoball>},
        {kStagePartLastElevator, "CStagePartsLastElevator", &GimbIs<CStagePartsLastElevator>},
        {kStagePartHeatFloor, "CStagePartsHeatFloor", &GimbIs<CStagePartsHeatFloor>},
        {kStagePartDummyArea, "CStagePartsDummyArea", &GimbIs<CStagePartsDummyArea>},
        {kStagePartGlass, "CStagePartsGlass", &GimbIs<CStagePartsGlass>},
        {kStagePartDartsM, "CStagePartsDarts", &GimbIs<CStagePartsDarts>},
        {kStagePartDartsP, "CStagePartsDarts", &GimbIs<CStagePartsDarts>},
    };
    parts_test::PartsWorld world;
    zelk_test::PrglayLayoutSpec spec;
    // Records follow the table's order, which lets the results be matched by index. No mesh 999 is
    // added to the world, so each class must be made without one.
    for (const Case& c : kCases) spec.records.push_back(zelk_test::PrglayRecordSpec::Of(StagePartTypeNames[c.type], 999, 1));
    std::vector<CStageParts*> parts = parts_test::PartsWorld::PartsOf(world.Place(spec));
    // This has to stop the test on a mismatch, because the loop uses the part's index to read
    // kCases.
    ASSERT_EQ(parts.size(), std::size(kCases));
    for (size_t i = 0; i < parts.size(); ++i) {
        // The name is only a string that the class reports, so the next check also tests the
        // object's real type.
        EXPECT_STREQ(parts[i]->GetName(), kCases[i].name) << kCases[i].type;
        EXPECT_TRUE(kCases[i].is(parts[i])) << kCases[i].type;
    }
}

}  // namespace
