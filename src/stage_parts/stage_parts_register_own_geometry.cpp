/*
 * Ties part types that have their own geometry classes to functions that create them, using the
 * StagePartType names as slots.
 */
#include "src/stage_parts/stage_parts_registration.h"

#include <new>

#include "src/stage_parts/stage_parts_darts.h"
#include "src/stage_parts/stage_parts_discoball.h"
#include "src/stage_parts/stage_parts_dummy_area.h"
#include "src/stage_parts/stage_parts_elevator.h"
#include "src/stage_parts/stage_parts_glass.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "src/stage_parts/stage_parts_last_elevator.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_placement.h"

namespace {
namespace stage_parts_register_own_geometry {

// The unnamed namespace keeps this template local, so the same name can be used in other
// registration files without a clash.
template <class T>
CStageParts* Make() {
    // Needs a default constructor; the part receives its data later, through SetupFromRecord. Null
    // is returned when memory runs out.
    return new (std::nothrow) T();
}

}  // namespace stage_parts_register_own_geometry
}  // namespace

// The gimmicks that draw through geometries of their own.
void RegisterOwnGeometryStageParts() {
    using namespace stage_parts_register_own_geometry;
    // Both darts types create the same class, and Make passes no argument, so the maker does not
    // tell the new part which of the two types it is.
    SetStagePartMaker(kStagePartDartsM, &Make<CStagePartsDarts>);
    SetStagePartMaker(kStagePartDartsP, &Make<CStagePartsDarts>);
    SetStagePartMaker(kStagePartElevator, &Make<CStagePartsElevator>);
    SetStagePartMaker(kStagePartCoinLocker, &Make<CStagePartsLocker>);
    SetStagePartMaker(kStagePartHeatFloor, &Make<CStagePartsHeatFloor>);
    SetStagePartMaker(kStagePartGlass, &Make<CStagePartsGlass>);
    SetStagePartMaker(kStagePartLastElevator, &Make<CStagePartsLastElevator>);
    SetStagePartMaker(kStagePartDummyArea, &Make<CStagePartsDummyArea>);
    SetStagePartMaker(kStagePartDiscoball, &Make<CStagePartsDiscoball>);
}
