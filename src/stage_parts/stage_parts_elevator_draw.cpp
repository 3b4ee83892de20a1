/*
 * Draws stage part meshes by attribute bits, with thread-local state that links a caller's node
 * matrices to the part draws. A StagePartsNodePaletteScope installs a palette for the calling
 * thread, DrawItems uses it when the mesh matches, and the scope's destructor puts the former one
 * back. The group draws set blend and colour-write modes and apply materials; the luminance draws
 * leave materials out and set shadow values. None of these modes is restored afterwards. The
 * remaining functions write or read render context values and find nearby lights.
 */
#include "src/stage_parts/stage_parts_elevator_draw.h"

#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "src/light_manager/light_manager.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

const StagePartsMaterialGroup kStagePartsOpaqueGroup[1] = {{kStageAttrOpaque, 0, 0}};
// Groups are drawn in array order, and a part matches a mask by any shared bit: 0x22 takes parts
// with 0x02 or 0x20, and a part with 0x06 is drawn in the first group and again in the second.
const StagePartsMaterialGroup kStagePartsSortGroups[3] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
const StagePartsMaterialGroup kStagePartsGlareGroups[4] = {
    {kStageAttrGlareOpaque, 0, 0}, {kStageAttrGlareAdd, 1, 0}, {kStageAttrGlareTranslucent, 1, 1}, {0x8800, 1, 2}};

namespace {
namespace stage_parts_own_draw {

struct ThreadValues {
    float colour[4] = {0, 0, 0, 0};
    float pair[2] = {0, 0};
};

ThreadValues& Values() {
    thread_local ThreadValues values;
    return values;
}

// The node palette the calling thread's draws of one mesh take (set by StagePartsNodePaletteScope).
struct ThreadPalette {
    IStagePartMesh* mesh = nullptr;
    IStagePartNodeMesh* nodes = nullptr;
    const float (*matrices)[4][4] = nullptr;
};

ThreadPalette& CurrentPalette() {
    thread_local ThreadPalette palette;
    return palette;
}

std::vector<float>& ScratchPalette() {
    thread_local std::vector<float> scratch;
    return scratch;
}

void IdentityMatrix(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void DrawItems(IStagePartMesh* mesh, uint32_t part) {
    const ThreadPalette& palette = CurrentPalette();
    // The mesh has to match, so a different mesh drawn inside the scope falls back to its own
    // plain draw.
    if (palette.mesh == mesh && palette.nodes != nullptr && palette.matrices != nullptr)
        palette.nodes->DrawPartItemsWithNodes(part, palette.matrices);
    else
        mesh->DrawPartItems(part);
}

void DrawPartsWith(IStagePartMesh* mesh, uint32_t bits, bool material, bool textureOnly) {
    const uint32_t parts = mesh->PartCount();
    for (uint32_t p = 0; p < parts; ++p) {
        if ((mesh->PartMaterialAttribute(p) & bits) == 0) continue;
        // The luminance draws pass material as false: their parts are drawn without the material,
        // and those chosen by 0x10 or 0x20 get just the texture.
        if (material) mesh->ApplyPartMaterial(p);
        if (textureOnly) mesh->ApplyPartTexture(p);
        DrawItems(mesh, p);
    }
}

}  // namespace stage_parts_own_draw
}  // namespace

void StagePartsDrawPartItems(IStagePartMesh* mesh, uint32_t part) {
    if (mesh != nullptr) stage_parts_own_draw::DrawItems(mesh, part);
}

StagePartsNodePalette::~StagePartsNodePalette() { vqd::heap_free(matrices); }

void StagePartsNodePalette::Allocate(IStagePartMesh* owner, const char* tag) {
    vqd::heap_free(matrices);
    // Cleared before the early returns, or the destructor would free the old block a second time.
    matrices = nullptr;
    count = 0;
    mesh = owner;
    nodes = StagePartNodeMeshOf(owner);
    const uint32_t n = nodes != nullptr ? nodes->NodeCount() : 0;
    // A mesh without nodes keeps matrices null, and its draws take the plain path in DrawItems.
    if (n == 0) return;
    matrices = static_cast<float(*)[4][4]>(vqd::heap_alloc_aligned_tagged(size_t(n) * sizeof(float[4][4]), 64, tag, __LINE__));
    if (matrices == nullptr) return;
    count = n;
    // Identity until the first Compute, so that a draw before it reads defined matrices.
    for (uint32_t i = 0; i < n; ++i) stage_parts_own_draw::IdentityMatrix(matrices[i]);
}

void StagePartsNodePalette::Compute(const float top[4][4]) {
    if (nodes != nullptr && matrices != nullptr) nodes->CalcNodeMatrices(top, nullptr, 0, matrices);
}

// Stores pointers, not copies: the palette must outlive the scope and must not be reallocated
// within it. Nested scopes have to end in reverse order, since each restores what it found.
StagePartsNodePaletteScope::StagePartsNodePaletteScope(const StagePartsNodePalette& palette) {
    stage_parts_own_draw::ThreadPalette& current = stage_parts_own_draw::CurrentPalette();
    m_savedMesh = current.mesh;
    m_savedNodes = current.nodes;
    m_savedMatrices = current.matrices;
    current.mesh = palette.mesh;
    current.nodes = palette.nodes;
    current.matrices = palette.matrices;
}

// Returns this thread's shared buffer, valid until the next call on the thread, which overwrites
// it and may move it by growing. The buffer never shrinks; 3 nodes take 48 floats. Null means that
// the mesh has no nodes.
const float (*StagePartsScratchNodeMatrices(IStagePartMesh* mesh, const float top[4][4]))[4][4] {
    IStagePartNodeMesh* nodes = StagePartNodeMeshOf(mesh);
    const uint32_t n = nodes != nullptr ? nodes->NodeCount() : 0;
    if (n == 0) return nullptr;
    std::vector<float>& scratch = stage_parts_own_draw::ScratchPalette();
    if (scratch.size() < size_t(n) * 16) scratch.resize(size_t(n) * 16);
    auto* matrices = reinterpret_cast<float(*)[4][4]>(scratch.data());
    nodes->CalcNodeMatrices(top, nullptr, 0, matrices);
    return matrices;
}

StagePartsNodePaletteScope::StagePartsNodePaletteScope(IStagePartMesh* mesh, const float top[4][4]) {
    stage_parts_own_draw::ThreadPalette& current = stage_parts_own_draw::CurrentPalette();
    m_savedMesh = current.mesh;
    m_savedNodes = current.nodes;
    m_savedMatrices = current.matrices;
    // Emptied first, so that a mesh without nodes does not leave the outer scope's palette in
    // place.
    current = stage_parts_own_draw::ThreadPalette{};
    // The scratch palette of this thread: only this scope's draws read it before the next scope refills it.
    const float (*matrices)[4][4] = StagePartsScratchNodeMatrices(mesh, top);
    if (matrices == nullptr) return;
    current.mesh = mesh;
    current.nodes = StagePartNodeMeshOf(mesh);
    current.matrices = matrices;
}

StagePartsNodePaletteScope::~StagePartsNodePaletteScope() {
    stage_parts_own_draw::ThreadPalette& current = stage_parts_own_draw::CurrentPalette();
    current.mesh = m_savedMesh;
    current.nodes = m_savedNodes;
    current.matrices = m_savedMatrices;
}

void StagePartsDrawMaterialGroups(IStagePartMesh* mesh, const StagePartsMaterialGroup* groups, uint32_t count) {
    if (mesh == nullptr || groups == nullptr) return;
    // The mesh-wide word lets a whole group be skipped without mode changes, so a part bit missing
    // from the word is never drawn here.
    const uint32_t word = mesh->AttributeWord();
    for (uint32_t g = 0; g < count; ++g) {
        if ((word & groups[g].bits) == 0) continue;
        StagePartsSetBlendMode(groups[g].blend);
        StagePartsSetColorWriteMode(groups[g].colorWrite);
        stage_parts_own_draw::DrawPartsWith(mesh, groups[g].bits, true, false);
    }
}

void StagePartsDrawPartGroups(IStagePartMesh* mesh, uint32_t part, const StagePartsMaterialGroup* groups,
                              uint32_t count) {
    if (mesh == nullptr || groups == nullptr || part >= mesh->PartCount()) return;
    const uint16_t attribute = mesh->PartMaterialAttribute(part);
    for (uint32_t g = 0; g < count; ++g) {
        if ((attribute & groups[g].bits) == 0) continue;
        StagePartsSetBlendMode(groups[g].blend);
        StagePartsSetColorWriteMode(groups[g].colorWrite);
        // Applied again for each matching group: a part matching two groups is drawn twice, each
        // time under that group's modes.
        mesh->ApplyPartMaterial(part);
        stage_parts_own_draw::DrawItems(mesh, part);
    }
}

void StagePartsDrawOpaqueLuminance(IStagePartMesh* mesh) {
    if (mesh == nullptr) return;
    const uint32_t word = mesh->AttributeWord();
    StagePartsSetShadowValues(0, 0);
    if ((word & 0x01) != 0) {
        StagePartsSetBlendMode(0);
        StagePartsSetColorWriteMode(0);
        stage_parts_own_draw::DrawPartsWith(mesh, 0x01, false, false);
    }
    // Set outside the bit tests, so the call ends with the values (1, 0) whatever parts the mesh
    // has.
    StagePartsSetShadowValues(1, 0);
    if ((word & 0x10) != 0) stage_parts_own_draw::DrawPartsWith(mesh, 0x10, false, true);
}

void StagePartsDrawTranslucentLuminance(IStagePartMesh* mesh, int32_t blend) {
    if (mesh == nullptr) return;
    const uint32_t word = mesh->AttributeWord();
    StagePartsSetShadowValues(0, 0);
    if ((word & 0x02) != 0) {
        // A negative blend keeps the mode already set.
        if (blend >= 0) StagePartsSetBlendMode(blend);
        stage_parts_own_draw::DrawPartsWith(mesh, 0x02, false, false);
    }
    StagePartsSetShadowValues(1, 0);
    if ((word & 0x20) != 0) {
        if (blend >= 0) StagePartsSetBlendMode(blend);
        stage_parts_own_draw::DrawPartsWith(mesh, 0x20, false, true);
    }
}

void StagePartsSetColourConstant(const float colour[4]) {
    // The thread's copy is stored even without a render context, so StagePartsGetColourConstant
    // gives back the last colour set on this thread.
    for (int i = 0; i < 4; ++i) stage_parts_own_draw::Values().colour[i] = colour[i];
    // The render context's colour constant, written directly and flagged for the next draw's upload.
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        for (int i = 0; i < 4; ++i) c->colour.color[i] = colour[i];
        c->colour.color_block_key[0] = 0;
    }
    StagePartsTraceEvent("colour", int32_t(colour[0] * 1000.0f + 0.5f));
}

void StagePartsGetColourConstant(float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = stage_parts_own_draw::Values().colour[i];
}

void StagePartsSetDrawPair(float a, float b) {
    stage_parts_own_draw::Values().pair[0] = a;
    stage_parts_own_draw::Values().pair[1] = b;
    // Packs both values as whole numbers: a = 3 and b = 2 trace as 203.
    StagePartsTraceEvent("pair", int32_t(a) + 100 * int32_t(b));
}

void StagePartsSetRenderFlags(uint32_t set, uint32_t clear) {
    vqd::render_context* c = vqd::gs_current_render_context();
    const uint32_t before = c != nullptr ? c->draw_params[1] : 0;
    // Clear wins over set: before 0x1, set 0x6 and clear 0x3 give 0x7 and then 0x4.
    const uint32_t after = (before | set) & ~clear;
    // An unchanged value leaves the dirty bit alone. Without a context nothing is stored and just
    // the trace is sent.
    if (c != nullptr && after != before) {
        c->draw_params[1] = after;
        c->dirty |= 1u << vqd::kDirtyDrawParams;
    }
    StagePartsTraceEvent("renderflags", int32_t(after));
}

uint32_t StagePartsGetRenderFlags() {
    const vqd::render_context* c = vqd::gs_current_render_context();
    // A result of 0 can mean no flags or no current context.
    return c != nullptr ? c->draw_params[1] : 0;
}

int32_t StagePartsFindNearestLights(const float position[4], uint16_t ids[2]) {
    ids[0] = ids[1] = 0xFFFF;
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return 0;
    uint16_t found[2] = {0xFFFF, 0xFFFF};
    int32_t n = lights->FindNearestLights(position, found);
    // Limits the count to the two slots of ids. Slots past it keep 0xFFFF, so one light found
    // gives its id and 0xFFFF.
    n = n < 0 ? 0 : (n > 2 ? 2 : n);
    for (int32_t i = 0; i < n; ++i) ids[i] = found[i];
    return n;
}
