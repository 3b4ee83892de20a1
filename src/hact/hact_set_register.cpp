/*
 * Supplies one small creator function per set kind and registers each under its HActSetKind, so
 * the framework can build a set from the kind alone. Registration stores nothing in this code; it
 * only passes function pointers on.
 */
#include "src/hact/hact_set_register.h"

#include "src/hact/hact_element.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_camera.h"
#include "src/hact/hact_set_custom.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_weapon_effect.h"

namespace {
namespace hact_set_register {

// Each creator returns a new object through the base pointer and keeps no copy, so whoever calls
// it takes over the object's lifetime.
HActEventBase* MakeCamera() { return new CHActCameraSet(); }
HActEventBase* MakeHuman() { return new CHActHumanSet(); }
HActEventBase* MakeArms() { return new CHActArmsSet(); }
HActEventBase* MakeCustomArms() { return new CHActCustomArmsSet(); }
HActEventBase* MakeHotelDoor() { return new CHActHotelDoorSet(); }
HActEventBase* MakeCustomObj() { return new CHActCustomObjSet(); }
HActEventBase* MakePath() { return new CHActPathSet(); }

}  // namespace hact_set_register
}  // namespace

void RegisterHActObjectSets() {
    namespace hsr = hact_set_register;
    // A kind and its creator must be paired here: a new set class needs both.
    RegisterHActSetCreator(HActSetKind::kCamera, &hsr::MakeCamera);
    RegisterHActSetCreator(HActSetKind::kHuman, &hsr::MakeHuman);
    RegisterHActSetCreator(HActSetKind::kArms, &hsr::MakeArms);
    RegisterHActSetCreator(HActSetKind::kCustomArms, &hsr::MakeCustomArms);
    RegisterHActSetCreator(HActSetKind::kHotelDoor, &hsr::MakeHotelDoor);
    RegisterHActSetCreator(HActSetKind::kCustomObj, &hsr::MakeCustomObj);
    RegisterHActSetCreator(HActSetKind::kPath, &hsr::MakePath);
    RegisterHActWeaponEffects();
}
