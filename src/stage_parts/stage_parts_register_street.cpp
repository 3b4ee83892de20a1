/*
 * Installs the makers for the street group of stage parts: each part type number is tied to a
 * function that builds one object of its class and hands it back as a CStageParts pointer. One
 * template supplies all of those functions, so a further type needs its header and a single line
 * in the list. No part is built during registration, and no special loader is set for these
 * numbers.
 */
#include "src/stage_parts/stage_parts_registration.h"

#include <new>

#include "src/stage_parts/stage_parts_crane.h"
#include "src/stage_parts/stage_parts_effect_link.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_metro.h"
#include "src/stage_parts/stage_parts_monitor.h"
#include "src/stage_parts/stage_parts_monorail.h"
#include "src/stage_parts/stage_parts_mouse.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "src/stage_parts/stage_parts_rope.h"
#include "src/stage_parts/stage_parts_rotation.h"
#include "src/stage_parts/stage_parts_signal.h"
#include "src/stage_parts/stage_parts_taxi.h"
#include "src/stage_parts/stage_parts_test.h"

namespace {
namespace stage_parts_register_street {

template <class TPart>
CStageParts* Make() {
    // With nothrow, a failed allocation comes back as a null pointer instead of an exception. The
    // conversion on return compiles only if TPart derives from CStageParts.
    return new (std::nothrow) TPart();
}

}  // namespace stage_parts_register_street
}  // namespace

// Signals, taxis, trains and the other street furniture, the effect links, the crane game and the test parts.
void RegisterStreetStageParts() {
    using namespace stage_parts_register_street;
    SetStagePartMaker(0, &Make<CStagePartsBall>);
    SetStagePartMaker(1, &Make<CStagePartsWindDir>);
    // Numbers and classes are not one to one: 2, 30 and 34 all make a CStagePartsTestMesh.
    SetStagePartMaker(2, &Make<CStagePartsTestMesh>);
    SetStagePartMaker(4, &Make<CStagePartsSignal>);
    SetStagePartMaker(5, &Make<CStagePartsSignalH>);
    SetStagePartMaker(7, &Make<CStagePartsRotationObj>);
    SetStagePartMaker(12, &Make<CStagePartsSeaBottom>);
    SetStagePartMaker(14, &Make<CStagePartsTaxi>);
    SetStagePartMaker(17, &Make<CStagePartsRope>);
    SetStagePartMaker(19, &Make<CStagePartsSeaTop>);
    SetStagePartMaker(21, &Make<CStagePartsMonorail>);
    SetStagePartMaker(22, &Make<CStagePartsKlimbo>);
    SetStagePartMaker(23, &Make<CStagePartsMonitor>);
    SetStagePartMaker(27, &Make<CStagePartsWindowRain>);
    SetStagePartMaker(29, &Make<CStagePartsMouse>);
    SetStagePartMaker(30, &Make<CStagePartsTestMesh>);
    SetStagePartMaker(31, &Make<CStagePartsRipple>);
    SetStagePartMaker(34, &Make<CStagePartsTestMesh>);
    SetStagePartMaker(35, &Make<CStagePartsMetro>);
    SetStagePartMaker(37, &Make<CStagePartsWaterPool>);
    SetStagePartMaker(38, &Make<CStagePartsSearchlight>);
}
