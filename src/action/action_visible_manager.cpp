#include "src/action/action_visible_manager.h"

#include "src/scene/draw_node.h"

uint8_t g_HumansReady = 0;

void CActionVisibleManager::Update() {}
void CActionVisibleManager::Draw() {}

void CActionVisibleManager::CreateDrawNode() { new CDrawBase(this, nullptr, 2, 1); }

void CActionVisibleManager::PostUpdate() {}

uint32_t CActionVisibleManager::ComputeViewFlags() { return 23; }

uint8_t CActionVisibleManager::ComputeHumansReady(bool, bool, bool, uint32_t, uint32_t) { return 1; }
