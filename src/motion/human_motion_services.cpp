// The human entity lives below the motion system; these services give it its motion and motion module.
#include "src/motion/human_motion_services.h"

#include <new>

#include "src/human.h"
#include "src/motion/entity_motion.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"

namespace {
namespace human_motion_services {

Motion::HumanMotion* NewHumanMotion(Human* human) { return Motion::CreateMotion<Motion::HumanMotion>(human, 0); }

void DeleteHumanMotion(Motion::HumanMotion* motion) { delete motion; }

void PlaceHumanMotion(Motion::HumanMotion* motion, const float position[4], int32_t heading) {
    if (motion != nullptr) motion->SetPositionAndHeading(position, heading);
}

EntityModule* NewMotionModule() { return new (std::nothrow) MotionModule(); }

void BindMotionModule(EntityModule* module, Human* human, Motion::HumanMotion* motion) {
    auto* m = dynamic_cast<MotionModule*>(module);
    if (m == nullptr || motion == nullptr) return;
    m->Attach(human, motion);
    m->SaveCollisionState();
}

}  // namespace human_motion_services
}  // namespace

void InstallHumanMotionServices() {
    using namespace human_motion_services;
    g_HumanMotionServices.createMotion = NewHumanMotion;
    g_HumanMotionServices.destroyMotion = DeleteHumanMotion;
    g_HumanMotionServices.placeMotion = PlaceHumanMotion;
    g_HumanMotionServices.createMotionModule = NewMotionModule;
    g_HumanMotionServices.bindMotionModule = BindMotionModule;
}
