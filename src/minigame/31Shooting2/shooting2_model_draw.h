// The second gallery's posing of a model and its plain draw of a model's meshes: the lit draw poses the
// model's nodes under its world matrix into the calling thread's node scratch, and the plain draw then
// draws every section of every mesh with those node matrices, without materials, so whatever render
// state the caller set applies to the whole model.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace MGShooting {

// The model's node palette under `world`, in the calling thread's node scratch: every node at `world`, as
// the lit draw draws the whole model, taken through the node's inverse bind matrix and transposed, as the
// sections' matrix uploads read them. False (the scratch left alone) without a model with nodes, or with more nodes
// than the scratch holds.
bool MGShooting2PoseModel(const IStagePartMesh* model, const float* world);

// Draws each section with its palette uploaded or its node's matrix as the world matrix, then its index
// range; nothing without a model, a model behind it or a node scratch large enough for its nodes.
// Returns the number of sections drawn.
uint32_t MGShooting2DrawModelMeshes(const IStagePartMesh* model);

}  // namespace MGShooting
