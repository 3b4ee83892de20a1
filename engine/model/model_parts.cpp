/*
 * Builds one part per material record of the model data, and works out the animation of texture
 * coordinates that a material asks for. Each part gathers fields from the material and its
 * extension records, then acquires a mesh attribute built from its parameter block and, where the
 * material is animated, an animation object. The model's mesh and texture counts must be set
 * beforehand, since the ranges of each part are checked against them. A failure part way leaves
 * the parts array in the model, with the parts not reached still zero.
 */
#include <cstring>

#include "engine/base/half_float.h"
#include "engine/gs/uv_anim.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_bytes.h"

namespace vqd {

namespace {

using model_bytes::load;

float half_at(const uint8_t* p) { return half_to_float(load<uint16_t>(p)); }

}  // namespace

// Returns whether any flag is left after the groups have been read. On false, out still has
// defined contents because it is zeroed first.
bool cgs_material_uv_anim_desc(const uint8_t* material, const uint8_t* ext_a, const uint8_t* ext_b,
                               uint32_t version, cgs_uv_anim_desc* out) {
    std::memset(out, 0, sizeof *out);
    if (version < kGmdAnimationVersion) return false;
    uint32_t flags = load<uint32_t>(material + 24) & 0xFFFF;
    for (uint32_t g = 0; g < 3; ++g) {
        const uint8_t* group = ext_a + 64 + 16 * g;
        float* f = out->layers[g];
        // Bits 3, 4 and 5 choose the sheet form for layers 0, 1 and 2; otherwise the same 16-byte
        // group is read as scroll values.
        if (flags & (8u << g)) {
            // Sprite sheet: columns, rows, first and last frame, frame rate (half float).
            const uint16_t columns = load<uint16_t>(group), rows = load<uint16_t>(group + 2);
            const uint16_t first = load<uint16_t>(group + 4), last = load<uint16_t>(group + 6);
            // Leaving here also keeps zero counts out of the divisions below; the layer stays all
            // zero.
            if ((columns == 1 && rows == 1) || columns == 0 || rows == 0) {
                flags &= ~(8u << g);
                continue;
            }
            f[0] = 1.0f / float(columns);
            f[1] = 1.0f / float(rows);
            // Both ends count: frames 4 to 11 make 8, and a last frame before the first makes 1.
            f[2] = float(last >= first ? last - first + 1 : 1);
            f[3] = float(first);
            f[4] = float(columns);
            f[5] = 1.0f / float(columns);
            f[6] = half_at(group + 8);
        } else {
            // Scroll: u speed, frequency, amplitude, phase, v speed, frequency, amplitude.
            for (int i = 0; i < 7; ++i) f[i] = half_at(group + 2 * i);
            // Two flag bits per layer, set by a non-zero amplitude. Speeds alone set none, so a
            // layer that only scrolls counts through the material's own low 16 bits.
            if (f[2] != 0.0f) flags |= kUvAnimWobbleU << (2 * g);
            if (f[6] != 0.0f) flags |= kUvAnimWobbleV << (2 * g);
        }
    }
    for (int i = 0; i < 4; ++i) out->pulse_a[i] = half_at(ext_a + 112 + 2 * i);
    if (out->pulse_a[0] != 0.0f) flags |= kUvAnimPulseA;
    if (ext_b != nullptr) {
        for (int i = 0; i < 4; ++i) out->pulse_b[i] = half_at(ext_b + 2 * i);
        if (out->pulse_b[0] != 0.0f) flags |= kUvAnimPulseB;
    }
    out->head = uint64_t(flags) << 32;
    return flags != 0;
}

int32_t cgs_model::build_parts(const cgs_gmd_view& data) {
    const uint8_t* materials;
    const uint8_t* ext_a;
    uint32_t count, ext_a_count;
    if (!data.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &count)) return kGsFail;
    if (count == 0) return 0;
    // Every material has its extension A record, and extension B when the version carries it.
    if (!data.table(kGmdMaterialExtA, kGmdMaterialBytes, &ext_a, &ext_a_count) || ext_a_count < count) return kGsFail;
    const uint8_t* ext_b = nullptr;
    if (data.version() >= kGmdExtBVersion) {
        const int32_t offset = load<int32_t>(data.data + kGmdMaterialExtB);
        if (offset != 0) {
            // The offset counts from its own field and may be negative; 64-bit sums let both ends
            // be tested without wrapping.
            const int64_t start = int64_t(kGmdMaterialExtB) + offset;
            if (start < 0 || uint64_t(start) + uint64_t(count) * kGmdMaterialBytes > data.size) return kGsFail;
            ext_b = data.data + start;
        }
    }
    parts = static_cast<cgs_model_part*>(g_gs_context->current_allocator->allocate(sizeof(cgs_model_part) * count, 16));
    if (parts == nullptr) return int32_t(0x8007000E);  // E_OUTOFMEMORY
    std::memset(parts, 0, sizeof(cgs_model_part) * count);
    part_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* m = materials + size_t(i) * kGmdMaterialBytes;
        cgs_model_part& p = parts[i];
        p.material = uint16_t(load<uint32_t>(m));
        p.shader = uint16_t(load<uint32_t>(m + 8));
        p.first_mesh = uint16_t(load<uint32_t>(m + 12));
        p.mesh_count = uint16_t(load<uint32_t>(m + 16));
        p.texture_slots = uint16_t(load<uint32_t>(m + 20));
        p.material_flags = data.version() >= kGmdAnimationVersion ? load<uint32_t>(m + 24) : 0;
        const uint8_t* a = ext_a + size_t(i) * kGmdMaterialBytes;
        for (uint32_t g = 0; g < 3; ++g) {
            // A sheet of one column and one row is no sheet.
            const uint8_t* group = a + 64 + 16 * g;
            if ((p.material_flags & kMaterialSheetSlot0 << g) && load<uint16_t>(group) == 1 &&
                load<uint16_t>(group + 2) == 1)
                p.material_flags &= ~(kMaterialSheetSlot0 << g);
        }
        for (int k = 0; k < 8; ++k) {
            const float f = load<float>(a + 4 * k);
            // Factors of 0 and 1 do not set the flag; a single other value among the eight, such
            // as 0.5, does.
            if (f != 0.0f && f != 1.0f) p.material_flags |= kMaterialScaledFactors;
        }
        // The material's meshes and the texture index of each slot in use must exist in this model.
        if (p.texture_slots > 8 || uint32_t(p.first_mesh) + p.mesh_count > mesh_count) return kGsFail;
        for (uint32_t t = 0; t < 8; ++t) {
            p.textures[t] = uint16_t(load<uint32_t>(m + 32 + 4 * t));
            // Values from 0x7FFF up are exempt from the texture count; with 3 textures, index 3
            // fails in a slot that is in use.
            if (t < p.texture_slots && p.textures[t] < 0x7FFF && p.textures[t] >= texture_count) return kGsFail;
        }
        p.parameters[0] = m[28];
        p.parameters[1] = m[29];
        p.parameters[2] = data.version() >= kGmdParamP2Version ? m[30] : 0;
        p.blend_group = m[29] & 3;
        // In steps of 1/32: a byte of 48 gives 1.5.
        p.p2_scaled = data.version() >= kGmdParamP2Version ? float(m[30]) / 32.0f : 0.0f;
        p.p4 = data.version() >= kGmdParamP4Version ? load<float>(a + 124) : 0.0f;
        if (ext_b != nullptr)
            for (int k = 0; k < 4; ++k) p.values[k] = half_at(ext_b + size_t(i) * kGmdMaterialBytes + 8 + 2 * k);
        uint8_t block[kMaterialBlockBytes];
        if (!cgs_material_parameter_block(data, i, block)) return kGsFail;
        p.attribute = mesh_attribute_acquire(block, flags);
        if (p.attribute == nullptr) return kGsFail;
        cgs_uv_anim_desc desc;
        const uint8_t* b = ext_b != nullptr ? ext_b + size_t(i) * kGmdMaterialBytes : nullptr;
        // An unanimated material leaves uv_anim null from the memset.
        if (cgs_material_uv_anim_desc(m, ext_a + size_t(i) * kGmdMaterialBytes, b, data.version(), &desc)) {
            p.uv_anim = gs_uv_anim_acquire(desc);
            if (p.uv_anim == nullptr) return int32_t(0x8007000E);
        }
    }
    return 0;
}

}  // namespace vqd
