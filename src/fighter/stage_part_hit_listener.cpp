/*
 * Keeps one program-wide pointer to the registered stage part without owning it: a new
 * registration replaces the old one, and a clear by another listener changes nothing.
 */
#include "src/fighter/stage_part_hit_listener.h"

namespace {
namespace stage_part_hit_listener {

IStagePartHitListener* g_listener = nullptr;

}  // namespace stage_part_hit_listener
}  // namespace

IStagePartHitListener* GetStagePartHitListener() { return stage_part_hit_listener::g_listener; }

void SetStagePartHitListener(IStagePartHitListener* listener) { stage_part_hit_listener::g_listener = listener; }

void ClearStagePartHitListener(const IStagePartHitListener* listener) {
    if (stage_part_hit_listener::g_listener == listener) stage_part_hit_listener::g_listener = nullptr;
}
