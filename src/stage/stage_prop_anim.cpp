/*
 * Pairs a prop's model file with the motion file beside it and, once both are in, plays the first
 * motion on the model. CreateAnimation binds the motions from the loader's own buffer and builds
 * the CStageAnimation over the loaded mesh. The motion writes node matrices into the first half of
 * one allocation, and ApplyPose turns them into the draw matrices in the second half. Because
 * these objects point into one another, teardown runs from the animation to the motion resource to
 * the files.
 */
#include "src/stage/stage_prop_anim.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/model/gmt_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_resource.h"
#include "engine/system/debug_output.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/motion/simple_motion.h"
#include "src/stage/stage_mesh_load.h"

namespace {
namespace stage_prop_anim_impl {
constexpr const char* kSource = "src/stage/stage_prop_anim";
constexpr char kTag[] = "[lsoff]";
constexpr size_t kTagLength = 7;
constexpr size_t kNameField = 30;
constexpr char kMotionExtension[] = ".gmt";

// The animation file beside a model file: the path with ".gmt" in place of its extension (appended when
// the file name has none); empty when it does not fit.
void MotionPathOf(const char* modelPath, char (&out)[vqd::kPathChars]) {
    // Emptying the result first means that both early returns hand back an empty path.
    out[0] = 0;
    if (modelPath == nullptr) return;
    const char* slash = std::strrchr(modelPath, '/');
    // The search for the dot starts at the last slash, so a dot in a folder name is not taken for
    // an extension: "a.b/prop" becomes "a.b/prop.gmt".
    const char* dot = std::strrchr(slash != nullptr ? slash : modelPath, '.');
    const size_t stem = dot != nullptr ? size_t(dot - modelPath) : std::strlen(modelPath);
    // The extension's size is 5 because it counts the terminator, so a result that exactly fills
    // the buffer is still accepted.
    if (stem + sizeof kMotionExtension > sizeof out) return;
    std::memcpy(out, modelPath, stem);
    std::memcpy(out + stem, kMotionExtension, sizeof kMotionExtension);
}

// The file name part of a path, for the prop's model name.
const char* FileNameOf(const char* path) {
    const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    return slash != nullptr ? slash + 1 : (path != nullptr ? path : "");
}

// All calls share this buffer, so a returned path holds only until the next call.
char g_motionPath[vqd::kPathChars];
const char* MotionPath(const char* modelPath) {
    MotionPathOf(modelPath, g_motionPath);
    return g_motionPath;
}
}  // namespace stage_prop_anim_impl
}  // namespace

bool StageNameHasLightStateOff(const char* field) {
    using namespace stage_prop_anim_impl;
    if (field == nullptr) return false;
    // Bounded copy: a field that fills all 30 characters is scanned in full and no further.
    char name[kNameField + 1];
    // All 30 bytes are read even when the name ends early, so the field must be readable over its
    // full length.
    std::memcpy(name, field, kNameField);
    name[kNameField] = 0;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        if (name[i] != '[') continue;
        // The length test keeps the compare inside the name: in a full 30-character name the tag
        // can start at index 23 at the latest.
        if (length - i >= kTagLength && std::memcmp(name + i, kTag, kTagLength) == 0) return true;
    }
    return false;
}

CStageAnimation::CStageAnimation(CMesh* entryMesh, const vqd::cgs_gmt_resource* animation) : mesh(entryMesh) {
    using namespace stage_prop_anim_impl;
    model = entryMesh != nullptr ? entryMesh->model : nullptr;
    if (model == nullptr) return;
    nodeCount = model->node_count & 0xFFFF;
    if (nodeCount != 0) {
        // Each node takes two 4x4 float matrices of 64 bytes. With 10 nodes the block is 1280
        // bytes and the second array starts at float 160, which is byte 640.
        nodeMatrices = static_cast<float*>(vqd::heap_alloc_tagged(size_t(nodeCount) * 128, kSource, __LINE__));
        if (nodeMatrices == nullptr) return;  // nothing further may use the missing buffer
        std::memset(nodeMatrices, 0, size_t(nodeCount) * 128);
        worldMatrices = nodeMatrices + size_t(nodeCount) * 16;
    }
    void* memory = vqd::heap_alloc_tagged(sizeof(Motion::SimpleMotion), kSource, __LINE__);
    // The matrix buffer stays allocated on this exit and the destructor frees it; IsReady tells
    // callers that there is no motion.
    if (memory == nullptr) return;
    // One slot per motion of the file, so that the whole file binds.
    const uint32_t entries = animation != nullptr && animation->motion_count != 0 ? animation->motion_count : 1;
    motion = new (memory) Motion::SimpleMotion(model, entries);
    // The buffer has to be attached before the pose is evaluated, since ApplyPose reads the result
    // from it.
    motion->AttachBoneMatrices(nodeMatrices, nodeCount, nodeCount);
    motion->Initialize();
    if (animation != nullptr && motion->AddMotions(animation)) motion->PlayMotion(0);
    // Evaluating and applying once here fills the draw matrices before the first regular update,
    // even when no motion could be added.
    motion->EvaluatePose(0);
    ApplyPose();
    motion->SetPlayMode(true);

    // A half-extent of 2 becomes 3.2, so the culling box reaches beyond the model's own bounds.
    for (int a = 0; a < 4; ++a) extent[a] = model->bounds[1][a] * kExtentScale;
    for (int a = 0; a < 3; ++a) boundingSphere[a] = model->bounds[0][a];
    // The radius is half the diagonal of the enlarged box, so the sphere encloses it: half-extents
    // 3, 4 and 12 give 13.
    boundingSphere[3] = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);

    char name[kNameField + 1] = {};
    // Only the first part's shader decides the flag for the whole prop; a model without parts
    // keeps the zeroed name and the flag stays 0.
    if (model->parts != nullptr && model->part_count != 0) entryMesh->ShaderName(model->parts[0].shader, name);
    lightStateOff = StageNameHasLightStateOff(name) ? 1 : 0;
}

CStageAnimation::~CStageAnimation() {
    // Placement new put the motion in heap memory, so its destructor is called by hand before the
    // memory is freed. It goes before the matrix buffer it was attached to.
    if (motion != nullptr) {
        motion->~SimpleMotion();
        vqd::heap_free(motion);
        motion = nullptr;
    }
    if (nodeMatrices != nullptr) {
        // This also ends worldMatrices, which points into the same block and must not be freed
        // separately.
        vqd::heap_free(nodeMatrices);
        nodeMatrices = nullptr;
    }
}

void CStageAnimation::ApplyPose() {
    if (model == nullptr || nodeMatrices == nullptr || worldMatrices == nullptr) return;
    vqd::gs_model_calc_node_matrices(model, reinterpret_cast<float(*)[16]>(worldMatrices),
                                     reinterpret_cast<const float(*)[16]>(nodeMatrices));
}

void CStageAnimation::UpdateVisibility() {
    const vqd::render_context* c = vqd::gs_current_render_context();
    static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Without a render context the box is tested as if the prop stood untransformed at the origin.
    const float(&world)[4][4] = c != nullptr ? c->transform.world.m : kIdentity;
    const EntityVec4 centre{boundingSphere[0], boundingSphere[1], boundingSphere[2], 1.0f};
    const EntityVec4 half{extent[0], extent[1], extent[2], 0.0f};
    visible = IsBoxInViewFrustum(nullptr, centre, half, world) != 0 ? 1 : 0;
}

void CStageAnimation::ChooseNearLights() {
    nearLights[0] = nearLights[1] = -1;
    nearLightCount = 0;
    const CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    float box[8] = {boundingSphere[0], boundingSphere[1], boundingSphere[2], 1.0f, extent[0], extent[1], extent[2], 0.0f};
    // 0xFFFF turns into -1 when narrowed to int16_t, so a slot the search leaves untouched reads
    // as "no light".
    uint16_t out[2] = {0xFFFF, 0xFFFF};
    const int32_t n = lights->FindNearestLightsMasked(box, out, kNearLightMask);
    nearLights[0] = int16_t(out[0]);
    nearLights[1] = int16_t(out[1]);
    // When the search returns the same light for both slots, it is kept once, so that it does not
    // count twice.
    if (n >= 2 && out[0] == out[1]) nearLights[1] = -1;
    nearLightCount = uint8_t(nearLights[0] < 0 ? 0 : (nearLights[1] < 0 ? 1 : 2));
}

// ---- CFileStageAnim

CFileStageAnim::CFileStageAnim(const char* modelPath, uint32_t loadMode)
    : CFileGmt(stage_prop_anim_impl::MotionPath(modelPath), kMotionHeap, loadMode) {
    modelFile = std::make_unique<stage::CFileMeshStagePart>(modelPath, kModelHeap, loadMode);
}

CFileStageAnim::~CFileStageAnim() {
    // The animation plays the motions on the model: it goes before either file.
    if (animation != nullptr) {
        animation->~CStageAnimation();
        vqd::heap_free(animation);
        animation = nullptr;
    }
    // The resource is released while the file buffer it points into still exists: the base class
    // is destroyed only after this body ends.
    if (motions != nullptr) vqd::cgs_gmt_resource_release(motions);
    motions = nullptr;
    modelFile.reset();
}

void CFileStageAnim::CancelLoad() {
    CFileGmt::CancelLoad();
    if (modelFile) modelFile->CancelLoad();
}

bool CFileStageAnim::IsLoaded() const {
    // Both answers are fetched before they are combined; a short-circuiting && would leave the
    // model unasked, and its build stalled, while the motion is still loading.
    const bool motionIn = CFileGmt::IsLoaded();
    const bool modelIn = !modelFile || modelFile->IsLoaded();
    return motionIn && modelIn;
}

CMesh* CFileStageAnim::GetMesh() const { return modelFile ? modelFile->GetMesh() : nullptr; }

CStageAnimation* CFileStageAnim::CreateAnimation() {
    using namespace stage_prop_anim_impl;
    if (tried) return animation;
    if (!IsLoaded()) return nullptr;
    // Set only after loading has finished, so early calls can be repeated, while a failure from
    // here on is final and later calls return null.
    tried = true;
    CMesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->model == nullptr || result != 1 || buffer == nullptr) {
        vqd::debug_printf_utf8("stage animation: %s has no model or no animation, the prop is left out\n", path);
        return nullptr;
    }
    // Every path from here must reach the matching pop, so failures below are carried as null
    // pointers instead of returning early.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The motions point into this loader's buffer, which goes with the block: a resource shared by name
    // with another block's copy of the file could outlive it. Without its name key the resource is this
    // loader's own.
    if (size >= vqd::kGmtHeaderBytes)
        std::memset(static_cast<uint8_t*>(buffer) + vqd::kGmtNameKey, 0, sizeof(vqd::gs_name_key));
    motions = vqd::cgs_gmt_resource_acquire(buffer, size);
    void* memory = motions != nullptr ? vqd::heap_alloc_tagged(sizeof(CStageAnimation), kSource, __LINE__) : nullptr;
    if (memory != nullptr) {
        // The object is kept even if its own allocations failed, so a non-null result can still
        // have IsReady false.
        animation = new (memory) CStageAnimation(mesh, motions);
        // The record keeps the first 63 characters of the name.
        std::snprintf(animation->modelFileName, sizeof animation->modelFileName, "%.63s", FileNameOf(modelFile->path));
    }
    vqd::heap_pop_category();
    return animation;
}
