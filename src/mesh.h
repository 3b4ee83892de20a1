// CMesh: the game's drawable object over one loaded engine model. It holds one counted reference to the
// model, sorts the model's materials and objects into render-pass groups by the class letter of their
// shader names, and draws ranges of materials or objects with caller-supplied matrices. Beside it: the
// hidden-part id list, the section callbacks handed to DrawWithCallback and DrawPart, the model helpers and
// the table of shared skeleton meshes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/scene/visibility_jobs.h"

namespace vqd {
struct cgs_model;
struct cgs_model_part;
struct cgs_model_mesh;
}  // namespace vqd

class CMesh;

// The shadow map's shader selector entries per light set that the mesh passes bind (set by the scene).
struct MeshShadowSelectors {
    uint32_t receiverSkinned[8] = {};
    uint32_t receiverBase[8] = {};
    uint32_t receiverRigid[8] = {};
    // The layer caster pairs, [0] rigid and [1] skinned (also taken by a model whose shadow selector is
    // non-zero); written by the shadow map each time it sets up a layer.
    uint32_t caster[8][2] = {};
    uint32_t casterBase[8] = {};
};
inline MeshShadowSelectors g_MeshShadowSelectors;

// A section callback of CMesh::DrawWithCallback and CMesh::DrawPart: (mesh, section); it records the draw.
using MeshSectionCallback = int32_t (*)(CMesh* mesh, const vqd::cgs_model_mesh* section);

constexpr uint32_t kSharedMeshCount = 88;
constexpr uint32_t kMeshPartIds = 4096;         // part ids per mesh, and the hidden-part list's capacity
constexpr uint32_t kMeshLoadFlags = 0x102800;   // always in a mesh's model load flag word
constexpr uint32_t kMeshObjectSections = 1024;  // sections of one object that a draw goes through

// Pass-mask bits of a material or object: the four shader classes, the same with an alpha test, and the
// copies of both made by material flag bit 29.
constexpr uint16_t kPassOther = 0x0001;
constexpr uint16_t kPassB = 0x0002;
constexpr uint16_t kPassM = 0x0004;
constexpr uint16_t kPassA = 0x0008;
constexpr uint32_t kMaterialCopyPasses = 1u << 29;

class CMesh {
public:
    // A mesh over a loaded model handle (the handle LoadModelFile gives); it takes its own reference.
    explicit CMesh(int32_t modelHandle);
    // A mesh over a model that already carries the mesh's reference.
    explicit CMesh(vqd::cgs_model* model);
    // Loads the model file at path (archive: texture folder or null) with the load flag word
    // flagsHigh << 28 | flagsLow | 0x102800. A failed load leaves a mesh without model, masks or ids.
    CMesh(const char* path, uint32_t flagsHigh, uint32_t flagsLow, const char* archive);
    virtual ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Material set-ups, run on the drawing thread before a material's sections are drawn.
    virtual void OnMaterialBegin(const vqd::cgs_model_part* material);
    virtual void OnMaterialSet(const vqd::cgs_model_part* material);
    virtual void OnMaterialTexture(const vqd::cgs_model_part* material);
    // The same third hook under the name the human draw code uses for it: run after a material's sections,
    // it puts back the material's textures (a human mesh: and its first texture's sampler state).
    void OnMaterialEnd(const vqd::cgs_model_part* material) { OnMaterialTexture(material); }
    // Draws the sections of the materials [first, end) that are in a pass of passMask; depthMode's low four
    // bits become the depth mode. No material is applied.
    virtual void Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16],
                      uint32_t first, uint32_t end);
    // Sets up the matrices of each section of the objects [first, end) in a pass of passMask and calls the
    // callback for it instead of drawing.
    virtual void DrawWithCallback(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                                  const float (*matrices)[16], uint32_t first, uint32_t end);
    // The same for one object; the last callback's result (0 when none ran).
    virtual int32_t DrawPart(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                             const float (*matrices)[16], uint32_t object);

    // Stage-part draws under the world matrix the caller set: opaque materials now (or, below full colour
    // alpha, the whole mesh into the stage's sorted pass), blended ones queued for the sorted pass.
    void DrawStagePart();
    void DrawStagePartAtDepth(float depth);
    void DrawStagePartShadow();
    void DrawStagePartShadowAtDepth(float depth);

    // Per-object culling against the calling thread's camera. SubmitObjectCulling tests the model's box
    // placed by matrix (row layout) and, when it may be seen, submits a job that writes every object's
    // visibility byte and view depth; otherwise every object is marked unseen. The Static forms use the
    // identity placement; CullObjectsNow tests the objects at once on the calling thread.
    void SubmitObjectCulling(const float (*matrix)[4]);
    void SubmitObjectCullingStatic();
    void CullObjectsNow();
    // The objects as shadow casters under a light along lightDirection (null: straight down), on the
    // calling thread: an object is kept when its shadow can fall near the camera and in view
    // (CullShadowCasters), and a kept object's depth is the view depth of the front of its sphere.
    void CullShadowCasterObjects(const float* lightDirection);
    // Marks every mesh number visible when the model's box (placed by matrix) may be seen; clears auxTicket.
    void ShowAllMeshesIfInView(const float (*matrix)[4]);
    void ShowAllMeshesIfInViewStatic();
    // Wait for the pending job of the ticket (when there is one), then clear it.
    void WaitCullJob();
    void WaitAuxJob();

    // Frames at 60 a second that the longest material animation lasts (computed once).
    int32_t GetMaterialAnimFrames();
    // False when this mesh's part id of part index p is on the hidden-part list.
    bool IsPartShown(uint32_t part) const;

    uint32_t MaterialCount() const;
    uint32_t ObjectCount() const;
    uint32_t SectionCount() const;
    // The material of a section (by the section's material index), or null.
    const vqd::cgs_model_part* SectionMaterial(const vqd::cgs_model_mesh* section) const;
    // The pass mask of a section's material (0 when it has none).
    uint16_t SectionPassMask(const vqd::cgs_model_mesh* section) const;
    // The sections of object j (the mesh list in the model's user data), each index checked against the
    // model: the number written to out (at most capacity).
    uint32_t ObjectSections(uint32_t object, uint16_t* out, uint32_t capacity) const;
    // Uploads the section's bone palette from matrices, or sets its node's world matrix; false when the
    // section names a matrix outside the model's nodes.
    // The matrices a skinned section's bone list names, at most capacity of them, each below limit; false
    // when the list cannot be read, is longer or names a matrix past the limit.
    bool SectionBones(const vqd::cgs_model_mesh* section, uint32_t limit, uint16_t* list, uint32_t capacity,
                      uint32_t* count) const;
    // matrixCount: the matrices the array holds (a skeleton's bones may be fewer than the model's nodes).
    bool SetSectionMatrices(const vqd::cgs_model_mesh* section, const float (*matrices)[16],
                            uint32_t matrixCount = UINT32_MAX) const;
    // Records the section's indexed draw.
    void DrawSection(const vqd::cgs_model_mesh* section) const;
    // The shader name of shader-table entry i, terminated (empty when out of range).
    void ShaderName(uint32_t i, char out[31]) const;

    vqd::cgs_model* model = nullptr;
    uint32_t passMaskUnion = 0;
    uint16_t* objectMasks = nullptr;    // one pass mask per model object
    uint16_t* materialMasks = nullptr;  // one pass mask per model material
    void* maskBlock = nullptr;          // holds materialMasks, then objectMasks
    int32_t cullTicket = 0;
    int32_t auxTicket = 0;
    int32_t animFrames = -1;
    int32_t partIdBase = 0;
    // Written by the object culling (read only after WaitCullJob): one visibility byte and one view depth
    // (negative in front) per object; one visibility flag per mesh number. Everything is shown until culled.
    uint8_t* objectVisible = nullptr;
    float* objectDepth = nullptr;
    uint8_t* meshVisible = nullptr;
    // The model's objects as the culling job reads them (their 64-byte records, tested in order).
    MeshPartTree objectParts{};
    void* visibilityBlock = nullptr;
    // As a stage shadow group: the view depth (negative in front) beyond which its objects cast no shadow,
    // taken when the group prepares itself; the lowest float keeps every object.
    float casterDepthLimit = -3.4028235e38f;

protected:
    // Sets the blend mode and the depth mode (low four bits) for a draw.
    static void SetDrawState(int32_t depthMode, int32_t blendMode);

private:
    void StagePart(bool shadow, bool atDepth, float depth);
    void DrawMaterialSections(uint32_t material);
    void WaitCullJobs();
    void BuildVisibility();
    bool ModelBoxInView(const float (*matrix)[4]) const;
    void Adopt(vqd::cgs_model* acquired);
    void BuildPassMasks();
};

// The pass mask of a shader name with the material's alpha-test reference and flag word.
uint16_t MeshPassMaskOf(const char* shaderName, uint32_t alphaRef, uint32_t materialFlags);
// The next mesh's part-id block (each call takes one: 4,096 ids, wrapping).
int32_t MeshTakePartIdBlock();

// The hidden-part id list (main thread).
void MeshHiddenPartsInit();
void MeshHiddenPartsPush(int32_t id);
uint32_t MeshHiddenPartsPop();
void MeshHiddenPartsFree();

// One mesh node's material through the mesh's material set-up (OnMaterialBegin), or only its texture state
// (OnMaterialTexture): what the stage, stage-part and sorted-mesh draws run before a node's sections. A
// null mesh or node applies nothing.
void MeshApplyNodeMaterial(CMesh* mesh, const vqd::cgs_model_part* node);
void MeshApplyNodeTexture(CMesh* mesh, const vqd::cgs_model_part* node);

// Section callbacks: draw only; the material's full set-up, fixed-shader set-up or texture set-up first.
int32_t MeshSectionDraw(CMesh* mesh, const vqd::cgs_model_mesh* section);
int32_t MeshSectionDrawMaterial(CMesh* mesh, const vqd::cgs_model_mesh* section);
int32_t MeshSectionDrawMaterialSet(CMesh* mesh, const vqd::cgs_model_mesh* section);
int32_t MeshSectionDrawTexture(CMesh* mesh, const vqd::cgs_model_mesh* section);

// Loads a model file by path under the heap category INSTANCE: its handle, or -1.
int32_t LoadModel(const char* path, const char* archive, uint32_t flagsLow, uint32_t flagsHigh);
// Builds a model from a model-file image held in memory (size bytes); the caller frees the image. Unless
// flagsLow has the value-8 bit, every texture outside the reserved handles gets its sampler re-derived.
// The model handle (with the loader's reference on it), or -1.
int32_t LoadModelFile(const void* image, size_t size, const char* name, uint32_t flagsLow, int32_t unused,
                      uint32_t flagsHigh);
// Drops the loader's reference on a model handle.
void ReleaseModelHandle(int32_t handle);
inline void ReleaseModelSlotRef(int32_t handle) { ReleaseModelHandle(handle); }

// Stage shadow meshes as the shadow map's stage shadow groups: each object of the mesh's model is one
// caster of the group. Installs the group operations the shadow map calls.
void MeshInstallStageShadowGroupOps();

// The shared skeleton mesh of that index (0-87), null for -1 or an empty entry.
CMesh* GetSharedMesh(int32_t index);
// Stores a shared skeleton mesh (the human data's set-up fills the table); the entry's old mesh is returned.
CMesh* SetSharedMesh(int32_t index, CMesh* mesh);
// Once the skeleton archive is in: the shared skeleton meshes over the resident bone models.
void CreateSharedMeshes();
inline void BuildBoneTable() { CreateSharedMeshes(); }
// Deletes the shared skeleton meshes.
void ReleaseSharedMeshes();

namespace vqd {
struct gs_anim_constant_record;
}
// The pulse constant entry of a light set.
vqd::gs_anim_constant_record* MeshPulseEntry(uint32_t lightSet);
// Switches the pulse constant off for every light set: materials stop feeding it.
void SwitchOffMeshPulses();
