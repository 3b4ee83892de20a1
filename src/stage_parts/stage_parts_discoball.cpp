/*
 * Fills a description from the part's id and record, creates the effect from it and owns the
 * result: activation and deactivation flip its enabled flag, and the destructor deletes it.
 */
#include "src/stage_parts/stage_parts_discoball.h"

#include "src/effect/effect_discoball.h"
#include "src/mission/mission_stack.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

void CStagePartsDiscoball::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    DiscoballDesc desc;
    ResetDiscoballDesc(&desc);
    SetDiscoballFilePath(&desc, id);
    // Without a record, the position stays as the reset above left it.
    if (record != nullptr) GetPartPointPosition(record, desc.position, 0);
    IStagePartMesh* mesh = FindStagePartMesh(id);
    SetDiscoballTexture(&desc, mesh != nullptr ? mesh->Model() : nullptr);
    m_effect = EffectDiscoball::Create(desc);
}

void CStagePartsDiscoball::Activate() {
    if (m_effect != nullptr) m_effect->enabled = 1;
}

void CStagePartsDiscoball::Deactivate() {
    if (m_effect != nullptr) m_effect->enabled = 0;
}

CStagePartsDiscoball::~CStagePartsDiscoball() {
    delete m_effect;
    m_effect = nullptr;
}
