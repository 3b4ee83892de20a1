#include "src/minigame/13BlackJack/blackjack_entity.h"

#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kBJStageActionId = 7;
}

IStagePartMesh* FindBJStageMesh(int32_t id) {
    if (id < 0 || id > 0xFFFF) return nullptr;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kBJStageActionId));
    return FindStageMeshById(stage, uint16_t(id), stage != nullptr ? stage->streaming.currentArea : nullptr);
}

CBJEntity::CBJEntity(int32_t id) : mesh(FindBJStageMesh(id)), meshId(id) {}

}  // namespace mng_blackjack
