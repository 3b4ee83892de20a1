// The metro's station meshes: copies of one stage mesh at the points of their record, each drawn as a
// plain simple-draw model (no draw or update of its own).
#pragma once

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_model.h"

class CStagePartsMetroMeshModel : public CStagePartsSimpleDrawModel {};

using CStagePartsMetroMesh = CStagePartsBase<CStagePartsMetroMeshModel>;
