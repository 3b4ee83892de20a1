// The heat-action manager's load, set-up, play, close and finish states. Minimal for now: each state moves on
// to the next at once and the finish state returns to idle.
#include "src/hact/hact_manager.h"

void CActionHActManager::EnterLoadState() {}
void CActionHActManager::UpdateLoadState() { m_nextState = eHActSetup; }
void CActionHActManager::EnterSetupState() {}
void CActionHActManager::UpdateSetupState() { m_nextState = eHActPlay; }
void CActionHActManager::EnterPlayState() {}
void CActionHActManager::UpdatePlayState() { m_nextState = eHActClose; }
void CActionHActManager::PostUpdatePlayState() {}
void CActionHActManager::EnterCloseState() {}
void CActionHActManager::UpdateCloseState() { m_nextState = eHActFinish; }
void CActionHActManager::EnterFinishState() {}
void CActionHActManager::UpdateFinishState() { m_nextState = eHActIdle; }
void CActionHActManager::DestroyPlayData() { m_playData = nullptr; }
