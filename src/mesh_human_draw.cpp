// CHumanMesh: construction-time part masks, substitute shader tables and damage textures, the level of
// detail choice and the wrapper that installs the chosen shader table and level bits around a pass body,
// and the material set-ups and draw that follow the human draw globals.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/file/file_human_mesh.h"
#include "src/mesh_human.h"

namespace {
namespace human_setup {
constexpr const char* kAllocTag = "src/alloc";
constexpr const char* kSource = "src/mesh_human";
// Bits 0 to 2 of a part mask say at which detail classes (1, 2, 4) a part is drawn. An object
// without a tag starts with all three.
constexpr uint64_t kLodBits = 0x7;
// Bits 7 to 9 and 12 to 63 start set, and a matching prefix clears its own bit. Bits 0 to 6 are
// left for the detail bits, the material name bits and the prefix marker. Bits 10 and 11 start
// clear and nothing sets them.
constexpr uint64_t kPartStart = 0xFFFFFFFFFFFFF380ull;
// Thirty characters are copied out of a name key; the last place is for the terminator that the
// copies add by hand.
constexpr uint32_t kNameChars = 31;

// The part prefixes; the entry index is the bit cleared (entries 64 and 65 clear bits 18 and 19).
const char* PrefixOf(uint32_t i, char buffer[8]) {
    // A null slot stands for a bit without a prefix, and PartsOfName skips it.
    static const char* const kFixed[32] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "gl_",
                                           "shoes_", "ns_",  nullptr, nullptr, "nm_",   "qv_",   nullptr, "cp_",
                                           "nlz_",  "slz_",  "hg_",   "dm_",   "obj_"};
    if (i < 21) return kFixed[i];
    // Index 22 gives n = 2 and "obj02_", index 32 gives n = 11 and "obj11_". The six characters
    // and their terminator fit the caller's eight bytes, and the result is valid only as long as
    // that buffer is.
    int n = 0;
    if (i <= 30) n = int(i) - 20;        // obj01_ .. obj10_
    else if (i == 31) return "fobj_";
    else n = int(i) - 32 + 11;           // obj11_ .. obj44_
    std::snprintf(buffer, 8, "obj%02d_", n);
    return buffer;
}

// A 64-bit mask has no bit 64 or 65, so "obj43_" shares bit 18 with "hg_" and "obj44_" shares bit
// 19 with "dm_". Requiring such a bit therefore hides both kinds of part.
uint32_t PrefixBit(uint32_t i) { return i == 64 ? 18 : i == 65 ? 19 : i; }

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The object's part mask from its node name.
struct NameParts {
    uint64_t mask;
    uint32_t tag;  // the LOD tag bits (0 without a tag)
};
// The tag in brackets is read first, then prefixes are stripped until none is left.
// "[s]ns_obj02_x" gives detail bit 2, clears bits 9 and 22 and sets the prefix marker, so its mask
// is 0xFFFFFFFFFFBFF1C2 and its tag is 2.
NameParts PartsOfName(const char* name) {
    uint64_t lod = kLodBits;
    uint32_t tag = 0;
    if (name[0] == '[') {
        const char* close = std::strchr(name, ']');
        // Without a closing bracket the whole rest of the name counts as the tag, and no prefix is
        // left to read.
        const size_t len = close != nullptr ? size_t(close - name - 1) : std::strlen(name + 1);
        if (len == 1 && name[1] == 'l') lod = 1;
        else if (len == 1 && name[1] == 's') lod = 2;
        else if (len == 2 && name[1] == 's' && name[2] == 's') lod = 4;
        // An unknown tag leaves the detail bits at 7 and reports 7, which makes the model's tag
        // union 7 and so turns off the level filling in SetupPartMasks.
        tag = uint32_t(lod);
        name = close != nullptr ? close + 1 : name + 1 + len;
    }
    uint64_t p = kPartStart;
    for (;;) {
        bool matched = false;
        // The name moves on inside this loop, so prefixes in table order are taken in one round;
        // those in another order need a further round of the outer loop.
        for (uint32_t i = 0; i < kHumanPartPrefixes; ++i) {
            char buffer[8];
            const char* prefix = PrefixOf(i, buffer);
            if (prefix == nullptr || !StartsWith(name, prefix)) continue;
            name += std::strlen(prefix);
            p &= ~(uint64_t(1) << PrefixBit(i));
            matched = true;
        }
        // "as_" clears no bit. The loop goes on even if nothing else matched in this round, so
        // that prefixes behind it are still read.
        if (StartsWith(name, "as_")) {
            name += 3;
            continue;
        }
        if (!matched) break;
    }
    // Bit 6 marks an object whose name had at least one prefix that clears a bit.
    return {lod | p | (p != kPartStart ? 0x40u : 0u), tag};
}

// The closing bracket keeps "[mv]" from matching inside "[mvc]", so one name sets at most one of
// bits 4 and 5. The pass bodies read these two bits back as a number in ShadowSub.
uint64_t MaterialNameBits(const char* name) {
    uint64_t bits = 0;
    if (std::strstr(name, "[eye]") != nullptr) bits |= 0x08;
    if (std::strstr(name, "[mv]") != nullptr) bits |= 0x10;
    else if (std::strstr(name, "[mvc]") != nullptr) bits |= 0x20;
    return bits;
}

// An effect's handle by name, or 0; the look-up's reference is given back (the registry keeps the effect).
uint64_t FindShader(const char* name) {
    const uint64_t h = vqd::gs_find_effect(vqd::gs_make_name_key(name));
    if (h != 0) vqd::gs_release_effect(h);
    return h;
}

// One row maps several "s_" shaders to a single low-detail pair. Places in names that are not
// filled are null and have to be skipped when matching.
struct LowRow {
    const char* names[8];
    const char* c;
    const char* a;
};
constexpr LowRow kLowRows[] = {
    {{"s_b1dt", "s_o1dt"}, "c_o1d[low]", "a_o1d[low]"},
    {{"s_b1dzt", "s_b1dzt[aref]", "s_b1dzt[nrev]", "s_o1dzt", "s_o1dzt[aref]", "s_o1dzt[eye]", "s_o1dzt[iris]",
      "s_o1dzt[rt]"},
     "c_o1dz[low]", "a_o1dz[low]"},
    {{"s_b1dzt[rs]", "s_o1dzt[rs]"}, "c_o1dz[rs][low]", "a_o1dz[rs][low]"},
    {{"s_b1dzt[rd]", "s_o1dzt[rd]"}, "c_o1dz[rd][low]", "a_o1dz[rd][low]"},
    {{"s_o1dzt[rd][rs]", "s_o1dzt[rd][rt]"}, "c_o1dz[rd][rt_rs][low]", "a_o1dz[rd][rt_rs][low]"},
};

constexpr const char* kDamageNames[kHumanDamageTables] = {"c_cm_damageA01", "c_cm_damageA02", "c_cm_damageA03",
                                                         "c_cm_damageB01", "c_cm_damageB02", "c_cm_damageB03",
                                                         "c_cm_damageC01", "c_cm_damageC02", "c_cm_damageC03"};

// The damage textures come with the common human textures, which live in the human texture registry.
uint32_t FindTexture(const char* name) {
    const vqd::gs_name_key key = vqd::gs_make_name_key(name);
    // A public id; the model holds handles (id + 1).
    const int32_t id = vqd::gs_find_resource_by_key(&key, kHumanTextureRegistry);
    return id >= 0 ? uint32_t(id) + 1 : 0;
}

// Level-of-detail class by level (0-7) and kind 4.
constexpr uint8_t kLodClass[8][2] = {{1, 1}, {1, 1}, {2, 1}, {2, 2}, {4, 4}, {4, 4}, {0, 0}, {0, 0}};

// A part shows only if it has every bit the global asks for: more bits in g_HumanPartMask hide
// more parts, and zero shows all of them.
bool Holds(uint64_t mask) { return (mask & g_HumanPartMask) == g_HumanPartMask; }
}  // namespace human_setup
}  // namespace

// The model's own tables are recorded before anything else, because both set-ups read them and
// drawing later swaps the pointers in the model.
CHumanMesh::CHumanMesh(int32_t modelHandle) : CMesh(modelHandle) {
    if (model != nullptr) {
        baseShaders = model->effect_handles;
        baseTextures = model->texture_handles;
        // meshParts is indexed by mesh number and not by section, so its size is the highest
        // number plus one: sections numbered 0, 3 and 3 need 4 entries.
        for (uint32_t i = 0; i < SectionCount(); ++i)
            if (uint32_t(model->meshes[i].index) + 1 > meshNumbers) meshNumbers = uint32_t(model->meshes[i].index) + 1;
    }
    SetupPartMasks();
    SetupDamageTextures();
}

CHumanMesh::~CHumanMesh() {
    FreePartBlock();
    // All damage tables lie in one allocation that starts at table 0, so this one call frees them
    // all.
    vqd::heap_free(damageTextures[0]);
    std::memset(damageTextures, 0, sizeof damageTextures);
    // The model gets its own tables back, so that it keeps no pointer into the blocks just freed.
    if (model != nullptr) {
        model->effect_handles = baseShaders;
        model->texture_handles = baseTextures;
    }
}

// The part masks and substitute shader tables all point into partBlock and are cleared together.
// Code that has tested one of them for null may therefore rely on the others.
void CHumanMesh::FreePartBlock() {
    vqd::heap_free(partBlock);
    partBlock = nullptr;
    objectParts = materialParts = meshParts = nullptr;
    shadersC = shadersA = shadersCLow = shadersALow = nullptr;
}

// Builds the substitute shader tables first, then the masks. If the block can't be allocated the
// method returns early, and the draw methods' null tests then skip the mesh.
void CHumanMesh::SetupPartMasks() {
    using namespace human_setup;
    if (model == nullptr) return;
    const uint32_t S = model->effect_handles != nullptr ? model->effect_count : 0;
    const uint32_t M = MaterialCount(), O = ObjectCount(), H = meshNumbers;
    if (S + M + O + H == 0) return;
    // Counted in 64-bit words: 4 mesh numbers, 5 shaders, 3 materials and 2 objects take 4 + 20 +
    // 3 + 2 = 29 words, or 232 bytes. The pointers below must split the block by the same counts.
    const size_t words = size_t(H) + 4 * size_t(S) + M + O;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    partBlock = vqd::heap_alloc_tagged(words * 8, kAllocTag, __LINE__);
    vqd::heap_pop_category();
    if (partBlock == nullptr) return;
    // The mesh masks are built by OR alone, so they have to start at zero.
    std::memset(partBlock, 0, words * 8);
    auto* w = static_cast<uint64_t*>(partBlock);
    objectParts = w;
    materialParts = objectParts + O;
    meshParts = materialParts + M;
    shadersC = meshParts + H;
    shadersA = shadersC + S;
    shadersCLow = shadersA + S;
    shadersALow = shadersCLow + S;

    model->effect_handles = baseShaders;
    // Each slot starts with the model's own handle, so a shader without a substitute still draws.
    for (uint32_t i = 0; i < S; ++i) shadersC[i] = shadersA[i] = baseShaders[i];
    char name[kNameChars];
    for (uint32_t i = 0; i < S; ++i) {
        ShaderName(i, name);
        // Only "s_" names have substitutes: for "s_o1dt" the look-ups are "c_o1dt" and "a_o1dt".
        // If the "a_" shader is missing, the "c_" one takes its slot.
        if (name[0] != 's' || name[1] != '_') continue;
        name[0] = 'c';
        const uint64_t c = FindShader(name);
        if (c != 0) shadersC[i] = c;
        name[0] = 'a';
        const uint64_t a = FindShader(name);
        if (a != 0) shadersA[i] = a;
        else if (c != 0) shadersA[i] = c;
    }
    // The low tables start as copies of the finished full tables, so this must come after the loop
    // above; a shader in none of the rows keeps its full-detail substitute.
    std::memcpy(shadersCLow, shadersC, size_t(S) * 8);
    std::memcpy(shadersALow, shadersA, size_t(S) * 8);
    uint64_t lowC[std::size(kLowRows)], lowA[std::size(kLowRows)];
    for (size_t r = 0; r < std::size(kLowRows); ++r) {
        lowC[r] = FindShader(kLowRows[r].c);
        lowA[r] = FindShader(kLowRows[r].a);
    }
    for (uint32_t i = 0; i < S; ++i) {
        for (size_t r = 0; r < std::size(kLowRows); ++r) {
            bool hit = false;
            // The match is against the model's original shader key, not against the substitute
            // chosen above.
            for (const char* n : kLowRows[r].names)
                if (n != nullptr && vqd::gs_make_name_key(n) == model->effect_keys[i]) hit = true;
            if (!hit) continue;
            // A missing low "c_" shader leaves the copied handle in place. A missing low "a_"
            // shader falls back to the low "c_" one, and to the copy if that is missing too.
            if (lowC[r] != 0) shadersCLow[i] = lowC[r];
            if (lowA[r] != 0) shadersALow[i] = lowA[r];
            else if (lowC[r] != 0) shadersALow[i] = lowC[r];
        }
    }

    for (uint32_t m = 0; m < M; ++m) {
        ShaderName(model->parts[m].shader, name);
        materialParts[m] = MaterialNameBits(name);
    }

    uint32_t tags = 0;
    for (uint32_t j = 0; j < O; ++j) {
        const uint16_t node = model->volumes[j].node;
        // A model without node names, or a node index past their end, gets the default name.
        const vqd::gs_name_key* key = model->node_names != nullptr && node < model->node_names->count
                                          ? &model->node_names->names[node]
                                          : &vqd::g_gs_context->default_name_key;
        char nodeName[kNameChars];
        std::memcpy(nodeName, key->bytes + 2, 30);
        nodeName[30] = 0;
        const NameParts parts = PartsOfName(nodeName);
        objectParts[j] = parts.mask;
        tags |= parts.tag;
    }
    // Fills detail classes for which the model has no tagged object, so that nothing vanishes at
    // that level. With only "[l]" and "[s]" present the union is 3 and the "[s]" objects also take
    // bit 4; with only "[l]" present they take all three bits.
    if (tags != 0 && tags != 7) {
        for (uint32_t j = 0; j < O; ++j) {
            uint64_t& o = objectParts[j];
            if (tags == 1 || tags == 2 || tags == 4) {
                if (o & tags) o |= kLodBits;
            } else if (tags == 3) {
                if (o & 2) o |= 4;
            } else if (tags == 6) {
                if (o & 2) o |= 1;
            } else if (tags == 5) {
                if (o & 4) o |= 2;
            }
        }
    }

    uint16_t sections[1024];
    // Masks flow in a fixed order: objects and materials into the meshes, then the meshes back
    // into both. Reading back any earlier would leave out bits of a mesh shared with another
    // object or material.
    for (uint32_t j = 0; j < O; ++j) {
        const uint32_t n = ObjectSections(j, sections, 1024);
        for (uint32_t k = 0; k < n; ++k) meshParts[model->meshes[sections[k]].index] |= objectParts[j];
    }
    auto materialSections = [&](uint32_t m, auto&& visit) {
        const vqd::cgs_model_part& part = model->parts[m];
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < SectionCount(); ++k)
            visit(model->meshes[part.first_mesh + k].index);
    };
    for (uint32_t m = 0; m < M; ++m) materialSections(m, [&](uint16_t number) { meshParts[number] |= materialParts[m]; });
    // From here an object's or material's mask is the union over its meshes. If one mesh passes,
    // the union passes, but the reverse need not hold, so the draw loops test each mesh again.
    for (uint32_t j = 0; j < O; ++j) {
        const uint32_t n = ObjectSections(j, sections, 1024);
        for (uint32_t k = 0; k < n; ++k) objectParts[j] |= meshParts[model->meshes[sections[k]].index];
    }
    for (uint32_t m = 0; m < M; ++m) materialSections(m, [&](uint16_t number) { materialParts[m] |= meshParts[number]; });
    // The union over all meshes lets a pass reject the whole model with one test.
    wholeMask = 0;
    for (uint32_t h = 0; h < H; ++h) wholeMask |= meshParts[h];
}

// Each damage table mirrors the model's texture table, with a damage texture in the face slots and
// "dummy_zero" in the rest, so a pass can swap it in as a whole.
void CHumanMesh::SetupDamageTextures() {
    using namespace human_setup;
    std::memset(damageTextures, 0, sizeof damageTextures);
    const uint32_t T = model != nullptr && baseTextures != nullptr ? model->texture_count : 0;
    if (T == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* block = static_cast<uint32_t*>(vqd::heap_alloc_tagged(sizeof(uint32_t) * kHumanDamageTables * T, kSource, __LINE__));
    vqd::heap_pop_category();
    if (block == nullptr) return;
    // With 10 textures, table 3 starts at entry 30 of the block.
    for (uint32_t k = 0; k < kHumanDamageTables; ++k) damageTextures[k] = block + size_t(k) * T;
    const uint32_t dummy = FindTexture("dummy_zero");
    uint32_t damage[kHumanDamageTables];
    for (uint32_t k = 0; k < kHumanDamageTables; ++k) damage[k] = FindTexture(kDamageNames[k]);
    char modelName[kNameChars];
    std::memcpy(modelName, model->name.bytes + 2, 30);
    modelName[30] = 0;
    char faceName[40];
    std::snprintf(faceName, sizeof faceName, "%s_di", modelName);
    const vqd::gs_name_key faceKey = vqd::gs_make_name_key(faceName);
    bool anyFace = false;
    for (uint32_t t = 0; t < T; ++t) {
        for (uint32_t k = 0; k < kHumanDamageTables; ++k) damageTextures[k][t] = dummy;
        char name[kNameChars];
        std::memcpy(name, model->texture_keys[t].bytes + 2, 30);
        name[30] = 0;
        // If the third character is 'f', only the texture named after the model plus "_di" is the
        // face; otherwise any name containing "_face_di" is. The first two characters are tested
        // first, so a shorter name is not read past its terminator.
        const bool face = name[0] != 0 && name[1] != 0 && name[2] == 'f' ? model->texture_keys[t] == faceKey
                                                                          : std::strstr(name, "_face_di") != nullptr;
        if (!face) continue;
        anyFace = true;
        for (uint32_t k = 0; k < kHumanDamageTables; ++k) damageTextures[k][t] = damage[k];
    }
    // Without a face texture all table pointers go back to null, which HumanPassOpaqueWithDamage
    // takes as nothing to draw.
    if (!anyFace) {
        vqd::heap_free(block);
        std::memset(damageTextures, 0, sizeof damageTextures);
    }
}

void CHumanMesh::ForEachVisibleObject(const float (*palette)[12], HumanObjectBody body) {
    if (objectParts == nullptr || !human_setup::Holds(wholeMask)) return;
    for (uint32_t i = 0; i < ObjectCount(); ++i)
        if (human_setup::Holds(objectParts[i])) body(this, palette, i);
}

// Without the alpha-test flag or a material the reference is 0. Otherwise a colour alpha below 1
// scales it and the fraction is dropped: reference 128 at alpha 0.5 gives 64.
void CHumanMesh::ApplyAlphaRef(const vqd::cgs_model_part* material) const {
    if ((g_HumanDrawFlags & kHumanDrawAlphaTest) == 0 || material == nullptr) {
        vqd::gs_mesh_set_alpha_ref(0);
        return;
    }
    const float alpha = vqd::gs_render_state().colour[3];
    vqd::gs_mesh_set_alpha_ref(alpha < 1.0f ? uint32_t(float(material->alpha_ref) * alpha) : material->alpha_ref);
}

void CHumanMesh::OnMaterialBegin(const vqd::cgs_model_part* material) {
    if (material == nullptr) return;
    if ((g_HumanDrawFlags & kHumanDrawDamage8) == 0) {
        CMesh::OnMaterialBegin(material);
    } else {
        vqd::gs_render_state_block& s = vqd::gs_render_state();
        const uint64_t base = baseShaders != nullptr && material->shader < model->effect_count ? baseShaders[material->shader] : 0;
        // With flag 4 the model's original shader is bound and the selectors set by the pass stay
        // as they are. With flag 8 alone the low 16 bits of the active substitute go into the
        // first selector, and no shader object is bound.
        if (g_HumanDrawFlags & kHumanDrawDamage4) {
            s.shader = base;
        } else {
            const uint64_t active = model->effect_handles != nullptr && material->shader < model->effect_count
                                        ? model->effect_handles[material->shader]
                                        : 0;
            s.selector[0] = uint32_t(active & 0xFFFF);
            s.shader = 0;
        }
        vqd::gs_material_apply_keep_shader(model, material);
        // The override form also picks the sampler state of the material's texture.
        vqd::gs_mesh_select_sampler(model, material->texture_slots != 0 ? material->textures[0] : 0xFFFFu);
    }
    ApplyAlphaRef(material);
}

void CHumanMesh::OnMaterialSet(const vqd::cgs_model_part* material) {
    vqd::gs_material_apply_fixed(model, material);
    ApplyAlphaRef(material);
}

void CHumanMesh::OnMaterialTexture(const vqd::cgs_model_part* material) {
    if (material == nullptr) return;
    // Reads the recorded base table, so a substitute table installed by HumanDrawWithLod has no
    // effect here.
    vqd::gs_render_state().shader =
        baseShaders != nullptr && material->shader < model->effect_count ? baseShaders[material->shader] : 0;
    ApplyAlphaRef(material);
    vqd::gs_material_apply_keep_shader(model, material);
    // The end hook leaves the sampler state of the model's first texture in force.
    vqd::gs_mesh_select_sampler(model, 0);
}

// Draws parts first up to but not including end, and end may exceed the material count. No
// material hook is called here, so the shader state has to be in place beforehand.
void CHumanMesh::Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16],
                      uint32_t first, uint32_t end) {
    if ((passMask & passMaskUnion) == 0 || materialParts == nullptr) return;
    vqd::gs_mesh_set_culling(0);
    SetDrawState(g_HumanDepthOverride != kHumanNoDepthOverride ? g_HumanDepthOverride : depthMode, blendMode);
    const uint32_t materials = MaterialCount();
    for (uint32_t m = first; m < end && m < materials; ++m) {
        const vqd::cgs_model_part& part = model->parts[m];
        if (!human_setup::Holds(materialParts[m])) continue;
        // The pass mask is looked up through the part's material number, while the part mask above
        // goes by the part's own position.
        if (part.material >= materials || (materialMasks[part.material] & passMask) == 0) continue;
        for (uint32_t k = 0; k < part.mesh_count; ++k) {
            const uint32_t index = uint32_t(part.first_mesh) + k;
            if (index >= SectionCount()) break;
            const vqd::cgs_model_mesh* s = &model->meshes[index];
            if (!human_setup::Holds(meshParts[s->index])) continue;
            if (SetSectionMatrices(s, matrices)) DrawSection(s);
        }
    }
}

// Level 0 is for near humans, 5 for those beyond about 40 units, and 1 to 4 go by projected size.
// The level passed in is the current one and widens its own range a little, so a human at a border
// doesn't flicker between two levels.
int32_t HumanMeshLodLevel(int32_t level, float z, const float (*P)[4], bool nearFlag) {
    const float d = -z;
    float n = g_HumanCameraKind == 17 ? 0.0f : g_HumanCameraKind == 5 ? 1.0f : 0.5f;
    if (nearFlag) n += 0.8f;
    int32_t start;
    // With n = 0.5 a human leaves level 0 above 0.55 and returns to it below 0.45; level 5 starts
    // above 40.05 and ends below 39.95.
    if (level <= 0) {
        if (d > 40.05f) return 5;
        if (!(d > n + 0.05f)) return 0;
        start = 1;
    } else if (level >= 5) {
        if (d < n - 0.05f) return 0;
        if (!(d < 39.95f)) return 5;
        start = 4;
    } else {
        if (d < n - 0.05f) return 0;
        if (d > 40.05f) return 5;
        start = level;
    }
    // Projected size of a half-unit offset at the human's depth (row-vector convention).
    const float v[4] = {0.5f, 0.5f, z, 1.0f};
    float x = 0, w = 0;
    for (int r = 0; r < 4; ++r) {
        x += v[r] * P[r][0];
        w += v[r] * P[r][3];
    }
    // A zero w gives size 0, which ends in level 4.
    const float s = (w != 0.0f ? x / w : 0.0f) * g_HumanLodSizeScale;
    static constexpr float t[4] = {0.12f, 0.07f, 0.04f, 0.0f};
    // The current level is kept while the size is within its range, widened by 0.1 percent. Size
    // 0.07005 stays at level 3, whose upper limit is 0.07007, but coming from level 1 it gives
    // level 2.
    const int32_t k = start - 1 < 3 ? start - 1 : 3;
    const bool aboveLow = t[k] - 0.001f * t[k] <= s;
    const bool belowHigh = k == 0 || s <= t[k - 1] + 0.001f * t[k - 1];
    if (aboveLow && belowHigh) return k + 1;
    for (int32_t i = 0; i < 4; ++i)
        if (s > t[i]) return i + 1;
    return 4;
}

// Only the low three bits of the level count. Levels 6 and 7 give class 0, which asks for no
// detail bit, so parts of every class pass.
uint64_t HumanLodClass(int32_t level, bool kind4) { return human_setup::kLodClass[level & 7][kind4 ? 0 : 1]; }

uint64_t HumanLodPartMask(uint64_t mask, int32_t level, bool kind4) {
    return (mask & ~human_setup::kLodBits) | HumanLodClass(level, kind4);
}

// Installs the level's shader table in the model for the length of the pass body and then puts the
// base table back. The detail bits written to g_HumanPartMask stay after the call.
void HumanDrawWithLod(const HumanDrawObject* object, const float (*palette)[12]) {
    if (object == nullptr || object->mesh == nullptr) return;
    CHumanMesh* mesh = object->mesh;
    const int32_t level = g_HumanLodLevel;
    const bool kind4 = object->kind == 4;
    const bool alt = level <= 2 && g_HumanAltShaders;
    // Kind 4 changes to the low shaders one level earlier, at 3 instead of 4.
    const bool low = kind4 ? level >= 3 : level >= 4;
    uint64_t* table = alt ? (low ? mesh->shadersALow : mesh->shadersA) : (low ? mesh->shadersCLow : mesh->shadersC);
    g_HumanPartMask = HumanLodPartMask(g_HumanPartMask, level, kind4);
    if (table != nullptr && mesh->model != nullptr) mesh->model->effect_handles = table;
    if (g_HumanPassBody != nullptr) g_HumanPassBody(mesh, palette);
    if (table != nullptr && mesh->model != nullptr) mesh->model->effect_handles = mesh->BaseShaders();
}

// Lists the objects that would show at a level without touching the draw globals. A bit set in
// hidden is not required: an "obj01_" object, which lacks bit 21, is listed only if hidden has bit
// 21.
uint32_t HumanMeshCollectObjects(const HumanDrawObject* object, uint32_t* out, uint32_t capacity, uint64_t hidden,
                                 int32_t level) {
    if (object == nullptr || object->mesh == nullptr || object->mesh->objectParts == nullptr) return 0;
    const CHumanMesh* mesh = object->mesh;
    // Bit 9 is left out of the constant, so "ns_" objects are listed as well. Bits 10 and 11 must
    // stay out, since no object mask has them and nothing would pass.
    const uint64_t required = (~hidden & 0xFFFFFFFFFFFFF180ull) | (HumanLodClass(level, object->kind == 4) & ~uint64_t(0x200));
    uint32_t n = 0;
    for (uint32_t j = 0; j < mesh->ObjectCount() && n < capacity; ++j)
        if ((mesh->objectParts[j] & required) == required) out[n++] = j;
    return n;
}
