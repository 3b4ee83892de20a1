// What entity drawing reads of a model's meshes through the model library, and the drawing of a
// model's meshes with a matrix palette in the calling thread's render context.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
}

// One drawable section of a mesh: the buffers it draws from, how its nodes are bound, its ranges.
struct ModelMeshSection {
    const void* buffers = nullptr;   // the mesh record, which names its vertex buffer in the model
    const uint8_t* nodes = nullptr;  // node index list for the palette (8- or 16-bit entries), or null
    uint32_t nodeWidth = 1;          // bytes per entry of the node list
    uint32_t nodeCount = 0;
    uint32_t node = 0;               // the section's node when it has no list
    uint8_t primitive = 4;            // 5: triangle strip
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    uint32_t materialFlags = 0;       // flags of the material the section draws with
};

constexpr uint32_t kModelSectionsPerMesh = 4;

uint32_t ModelMeshCount(const vqd::cgs_model* model);
// The sections of one mesh (at most kModelSectionsPerMesh); their number.
uint32_t ModelMeshSections(const vqd::cgs_model* model, uint32_t mesh, ModelMeshSection* out);
// The 16-bit attribute word of a mesh.
uint16_t ModelMeshAttribute(const vqd::cgs_model* model, uint32_t mesh);

// A mesh's own box in the model's space: centre (length of the half extents in the fourth lane), half
// extents, and the node whose matrix carries it. The boxes are the model's mesh objects (its volumes),
// each on its own node.
struct ModelMeshBox {
    float centre[4];
    float halfExtents[4];
    uint32_t node;
};
uint32_t ModelMeshBoxCount(const vqd::cgs_model* model);
bool ModelMeshBounds(const vqd::cgs_model* model, uint32_t mesh, ModelMeshBox* out);

// Draws every section of every mesh: a section with a node list uploads those nodes' matrices from the
// palette, any other sets the world matrix from its node's entry; then an indexed draw of its range.
// The palette holds one matrix per node of the model; a section naming a node outside it is skipped.
// Returns the number of sections drawn.
uint32_t DrawModelMeshes(const vqd::cgs_model* model, const float (*palette)[16]);

// A rigid model drawn for one scene pass: the meshes of the blend groups named (all with 0), the
// node override table in force, the texture ids drawn in place of the model's own, and the alpha scale
// of a translucent draw (1 = as stored). Below 1 (and above 0) every mesh's colour alpha is scaled by it
// (rounded, at least 1) and the textures of the table stand in for the model's for the draw only; the
// model is as it was when the draw returns, so one model is drawn by one thread at a time.
struct RigidModelDraw {
    const vqd::cgs_model* model = nullptr;
    const float (*palette)[16] = nullptr;
    uint32_t paletteCount = 0;  // matrices in the palette
    const uint32_t* overrideTable = nullptr;
    const uint32_t* textureTable = nullptr;  // one texture id per model texture in place of the model's own
    uint32_t textureCount = 0;
    uint32_t blendBits = 0;
    float alphaScale = 1.0f;
    // The calling thread's context while it drew.
    uint8_t detail = 0;
    float shaderTime = 0.0f;
    int32_t blendState = 0;
    uint32_t depthMode = 0;       // the render context's depth mode, blend mode
    uint32_t blendMode = 0;
    uint32_t drawParams[4] = {};  // and its draw-parameter words
};

// Draws a rigid model as the request says; returns the number of sections drawn. The calling thread's
// last eight requests are kept (LastRigidModelDraw, RecentRigidModelDraw with 0 the last) for whoever
// checks what a pass asked for.
uint32_t DrawRigidModel(const RigidModelDraw& request);
const RigidModelDraw& LastRigidModelDraw();
const RigidModelDraw& RecentRigidModelDraw(uint32_t back);
uint32_t RigidModelDrawCount();
