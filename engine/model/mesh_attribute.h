// Mesh attributes: the shader constants of a material, made from its 160-byte parameter block and held in
// a GPU constant buffer. Materials with byte-identical blocks share one attribute through a cache of the
// graphics context, so the number of constant buffers follows the number of distinct materials.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

struct cgs_constant_buffer;
struct cgs_gmd_view;

constexpr size_t kMaterialBlockBytes = 160;
constexpr size_t kMeshAttributeConstantBytes = 192;  // twelve four-float registers

struct mesh_attribute {
    uint32_t key;  // inverted CRC-32C of the block
    uint32_t reference_count;
    const uint8_t* block_pointer;
    cgs_constant_buffer* constant_buffer;
    avl_link link;
    uint8_t block[kMaterialBlockBytes];
};

// The parameter block of material i of prepared model data: colour record, material constants, extension
// A's factor vectors (zeros read as 1.0) and constants, P0 / 255, P2, B15 / 255 and P3. False when the
// material's colour index lies outside the colour table.
bool cgs_material_parameter_block(const cgs_gmd_view& data, uint32_t material, uint8_t (&out)[kMaterialBlockBytes]);
// The twelve registers of the constant buffer made from a parameter block.
void mesh_attribute_constants(const uint8_t (&block)[kMaterialBlockBytes], float (&out)[48]);
// The attribute of an equal block with a reference added, or a new one (constant buffer with the top four
// bits of the model's creation flags); null when it cannot be made.
mesh_attribute* mesh_attribute_acquire(const uint8_t (&block)[kMaterialBlockBytes], uint32_t model_flags);
// Drops a reference; at zero releases the constant buffer and leaves the cache. The remaining count.
uint32_t mesh_attribute_release(mesh_attribute* attribute);

}  // namespace vqd
