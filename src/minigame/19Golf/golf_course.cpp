#include "src/minigame/19Golf/golf_course.h"

#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/msg/scenario_state.h"

namespace mng_golf {

CGolfCourse::CGolfCourse() {
    if (g_pActionManager != nullptr) m_stage = GetActionById(kGolfStageActionId);
}

CGolfCourse::~CGolfCourse() { ClearHoleAreas(); }

void CGolfCourse::Draw() {
    if (m_stage != nullptr) m_stage->Draw();
}

void CGolfCourse::ShowStartArea() { SetScenarioFlagByName(kHoleAreaFlags[0], 1); }

void CGolfCourse::SetHoleArea(int32_t hole) {
    ClearHoleAreas();
    SetScenarioFlagByName(kHoleAreaFlags[hole >= 1 && hole <= kGolfHoleCount ? hole - 1 : 0], 1);
}

void CGolfCourse::ClearHoleAreas() {
    for (const char* name : kHoleAreaFlags) SetScenarioFlagByName(name, 0);
}

void CGolfCourse::SetStageFlag(uint32_t value) {
    if (m_stage != nullptr) m_stage->SetFlag3(value);
}

CGolfEntity::CGolfEntity(int32_t meshId) { m_ownGeometry.m_meshId = meshId; }

void CGolfEntity::UpdateScreenVisibility() {
    float unit[4] = {};
    float pixel[4] = {};
    vqd::gs_project_to_screen(m_geometry->m_position, unit);
    vqd::gs_unit_to_screen(unit, pixel);
    m_geometry->m_visible = IsWithinGolfScreen(pixel[0], pixel[1]) ? 1 : 0;
}

}  // namespace mng_golf
