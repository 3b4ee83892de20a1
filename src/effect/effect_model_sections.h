// What the glass and reflection draws need of a model: its node matrices posed at a world matrix, the
// vertex format and textures of a material's sections, and the indexed draws of those sections with their
// node palettes or node matrices. Every index read from the model is checked against its table.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
struct cgs_model_part;
}  // namespace vqd

constexpr int32_t kEffectNoModelTexture = -1;

// The model's transposed node matrices for the world matrix, in the calling thread's node scratch; null
// without a matrix stack or scratch.
float (*EffectPoseModelNodes(const vqd::cgs_model* model, const float (*world)[4]))[16];
// The vertex-format code of the first section of a material; 0 when it has none.
uint64_t EffectPartVertexFormat(const vqd::cgs_model* model, const vqd::cgs_model_part& part);
// The texture of texture-index entry `entry` of a material; kEffectNoModelTexture for an empty entry
// (0x7FFF or more) or one past the model's textures.
int32_t EffectPartTexture(const vqd::cgs_model* model, const vqd::cgs_model_part& part, uint32_t entry);
// Every section of the material as an indexed draw: with node matrices, each takes its palette or its
// node's matrix first; without them the world matrix already set stays.
void EffectDrawPartSections(const vqd::cgs_model* model, const vqd::cgs_model_part& part, const float (*nodes)[16]);
