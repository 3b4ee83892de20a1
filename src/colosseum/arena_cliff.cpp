#include <cstdint>

#include "engine/base/heap.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_superstar.h"
#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena_state.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/util/math_helper.h"

namespace {
namespace arena_cliff {

constexpr float kFloorY = -47.0f;       // a fighter that fell this far is held here, out of sight
constexpr float kCameraFallY = -1.0f;   // past the edge: the cliff camera takes the fall
constexpr float kEliminateY = -2.0f;    // the fall is final

// The player's side: the player and its allies.
bool IsPlayerSide(const Fighter& f) { return f.GetRole() == kRolePlayer || f.GetRole() == kRoleNpc; }

// The fighter is out of the match: it leaves the battle as a knocked-out fighter.
void Eliminate(Fighter& f) {
    if (f.IsDead() == 0) f.KnockOut();
}

CCameraCliff* CliffCamera() {
    if (ArenaCliffCameraId == 0 || g_pActionCameraManager == nullptr) return nullptr;
    return dynamic_cast<CCameraCliff*>(g_pActionCameraManager->FindCamera(ArenaCliffCameraId));
}

// Creates the cliff camera, switches to it and points it at the falling fighter; false when it cannot be
// registered.
bool CreateCliffCamera(Fighter& falling) {
    if (g_pActionCameraManager == nullptr) return false;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraCliff();
    vqd::heap_pop_category();
    camera->SetNameAndRegister("CCameraCliff");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        delete camera;
        return false;
    }
    ArenaCliffCameraId = int32_t(id);
    g_pActionCameraManager->RequestSwitch(int32_t(id), 1, 0);
    camera->SetTargetFighter(&falling);
    return true;
}

}  // namespace arena_cliff
}  // namespace

void UpdateArenaCliffFalls() {
    using namespace arena_cliff;
    CActionFighterManager* manager = GetFighterManager();
    if (manager == nullptr) return;
    const uint32_t live = manager->aliveMask & ~manager->pendingMask;
    const auto* crowd = dynamic_cast<const CActionSuperstar*>(GetActionById(kSuperstarActionId));
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        Fighter* f = manager->GetFighter(slot);
        if (f == nullptr) continue;
        EntityVec4 p;
        f->GetPosition(&p);
        const float y = p.y;
        if (y < kFloorY) {
            if (f->m_motion != nullptr) f->m_motion->SetGroundCollision(true);
            p.y = kFloorY;
            f->SetPosition(p);
            f->SetHidden(0);
            // Out of sight at the bottom: the cliff camera keeps the view it has reached.
            if (CCameraCliff* camera = CliffCamera()) camera->Hold();
        }
        if (f->IsDead() != 0) continue;
        if (y < kCameraFallY) {
            if (crowd != nullptr && crowd->ended == 0) {
                const bool created = CliffCamera() == nullptr && (IsPlayerSide(*f) || CountBits(live) <= 1u) &&
                                     CreateCliffCamera(*f);
                if (!created) Eliminate(*f);
            }
        }
        if (CCameraCliff* camera = CliffCamera(); camera != nullptr && int32_t(camera->m_fighterSlot) != f->GetSlotIndex()) {
            // The camera follows another fighter's fall: this one stops where it is.
            f->DeactivateHeldObjects(3);
            if (f->m_motion != nullptr) {
                f->m_motion->ResetBlend();
                f->m_motion->ClearSubMotionRequest(false);
            }
        }
        if (y < kEliminateY) Eliminate(*f);
    }
}
