#include <new>

#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_fish.h"
#include "src/stage_parts/stage_parts_jellyfish.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "src/stage_parts/stage_parts_registration.h"

namespace {
namespace stage_parts_register_population {

CStageParts* MakeCar() { return new (std::nothrow) CStagePartsCar(); }
CStageParts* MakeFish() { return new (std::nothrow) CStagePartsFish(); }
CStageParts* MakeJellyFish() { return new (std::nothrow) CStagePartsJellyFish(); }

}  // namespace stage_parts_register_population
}  // namespace

// The street cars (one part holds the whole traffic; "Car", "ExCar" and "CarDriver" make that class, the
// loaders decide when), the fish school and the jellyfish tank.
void RegisterPopulationStageParts() {
    namespace rp = stage_parts_register_population;
    SetStagePartMaker(kStagePartJellyFish, &rp::MakeJellyFish);
    SetStagePartMaker(kStagePartCar, &rp::MakeCar);
    SetStagePartMaker(kStagePartExCar, &rp::MakeCar);
    SetStagePartMaker(kStagePartCarDriver, &rp::MakeCar);
    SetStagePartMaker(kStagePartFish, &rp::MakeFish);
    SetStagePartLoader(kStagePartCar, &LoadCarRecord);
    SetStagePartLoader(kStagePartExCar, &LoadExCarRecord);
    SetStagePartLoader(kStagePartCarLight, &LoadCarLightRecord);
    SetStagePartLoader(kStagePartCarDriver, &LoadCarDriverRecord);
    SetStagePartLoader(kStagePartFish, &LoadFishRecord);
}
