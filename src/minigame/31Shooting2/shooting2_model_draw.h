// The second gallery's plain draw of a model's meshes: every section of every mesh with the node
// matrices a lit draw of the same model left in the calling thread's node scratch, without materials, so
// whatever render state the caller set applies to the whole model.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace MGShooting {

// Draws each section with its palette uploaded or its node's matrix as the world matrix, then its index
// range; nothing without a model, a model behind it or a node scratch large enough for its nodes.
// Returns the number of sections drawn.
uint32_t MGShooting2DrawModelMeshes(const IStagePartMesh* model);

}  // namespace MGShooting
