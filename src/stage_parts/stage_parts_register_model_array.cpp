/*
 * Ties the type numbers of model-array parts to functions that create them, so that the factory
 * can build a part from its number alone.
 */
#include "src/stage_parts/stage_parts_registration.h"

#include <new>

#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_auto_door.h"
#include "src/stage_parts/stage_parts_fan.h"
#include "src/stage_parts/stage_parts_hotel_door.h"
#include "src/stage_parts/stage_parts_lantern.h"
#include "src/stage_parts/stage_parts_metro_mesh.h"
#include "src/stage_parts/stage_parts_shutter.h"

namespace {
namespace stage_parts_register_model_array {

template <class TPart>
CStageParts* Make() {
    // A failed allocation gives null instead of throwing, and PlaceStageParts skips the record
    // when it gets null from the factory.
    return new (std::nothrow) TPart();
}

}  // namespace stage_parts_register_model_array
}  // namespace

// The model-array gimmicks: fans, fade shutters, automatic and hotel doors, lanterns, the metro's meshes.
void RegisterModelArrayStageParts() {
    using namespace stage_parts_register_model_array;
    // The literals are StagePartType values, here kStagePartElectricFan; renumbering that enum
    // means changing them too.
    SetStagePartMaker(6, &Make<CStagePartsElectricFan>);
    SetStagePartMaker(9, &Make<CStagePartsLantern>);
    SetStagePartMaker(10, &Make<CStagePartsLanternBB>);
    SetStagePartMaker(11, &Make<CStagePartsLanternTC>);
    SetStagePartMaker(15, &Make<CStagePartsHotelDoor>);
    // The automatic door has no part class of its own here: the shared base template is
    // instantiated with its model class.
    SetStagePartMaker(16, &Make<CStagePartsBase<CStagePartsAutoDoorModel>>);
    SetStagePartMaker(24, &Make<CStagePartsFadeShutter>);
    SetStagePartMaker(36, &Make<CStagePartsMetroMesh>);
}
