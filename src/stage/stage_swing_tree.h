// Swaying trees: each swing-tree file of a stage-data block places copies of a few tree models; a group per
// file loads the models (named after the file), builds one instance per placed tree with its own visible node
// and two draw nodes, sways four oscillators per tree in the stage wind, and draws the tree opaque, or
// blended in the depth-sorted pass while a near-fade tree fades out close to the camera.
//
// Swing-tree file: little-endian unless byte 5 is not 0 (big-endian). +0x10 u32 model count N, +0x14 i32
// offset of the tree array from the file start (0: none), +0x18 u32 tree count T, +0x1C u32 byte size of
// the body after the 32-byte header. Tree record (32 bytes): position x, y, z (floats), model word (low 16
// bits the model index, high 16 bits the flags; bit 0 of the flags: near-fade tree), rotation quaternion
// x, y, z, w. Model j is "%s%s%03d.gmd" of the file's directory, its name without extension, and j.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/path.h"
#include "src/file/file_base.h"
#include "src/scene/draw_node.h"

class CActionBase;
class CMesh;
template <typename Mesh>
class CFileMeshT;

namespace stage {

constexpr uint32_t kSwingTreeHeaderSize = 0x20;
constexpr uint32_t kSwingTreeRecordSize = 32;
constexpr uint32_t kSwingTreeMaxModels = 1000;  // model names carry three digits
constexpr uint32_t kSwingTreeNearFade = 0x10000;
constexpr uint32_t kSwingTreeOpaquePasses = 0x680;
constexpr uint32_t kSwingTreeSortPasses = 0x1280;
constexpr float kSwingTreeAngleUnitsPerDegree = 182.04445f;

// Group states (4 and 5 are not used).
constexpr int32_t kSwingTreeNew = 0, kSwingTreeLoading = 1, kSwingTreeLoaded = 2, kSwingTreeRunning = 3,
                  kSwingTreeCancel = 6, kSwingTreeCancelWait = 7, kSwingTreeFinished = 8;

struct SwingTreeRecord {
    float position[3];
    uint32_t modelWord;
    float rotation[4];
};

class CFileSwingTree : public CFileBase {
public:
    CFileSwingTree(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Reads the file in either byte order; the counts, the array offset and the array are checked against
    // the body. On success the load result becomes 1, else 0 (and no data).
    bool Parse(const uint8_t* data, size_t bytes);
    uint32_t GetModelCount() const { return modelCount; }
    uint32_t GetTreeCount() const { return uint32_t(trees.size()); }
    const SwingTreeRecord* GetTree(uint32_t i) const { return i < trees.size() ? &trees[i] : nullptr; }
    // The path the loader was asked for (set by tests that make loaders without a file).
    const char* GetRequestedPath() const { return requestedPath != nullptr ? requestedPath : path; }

private:
    uint32_t modelCount = 0;
    std::vector<SwingTreeRecord> trees;
};

class CSwingTreeGroup;
struct CSwingTreeInstance;

class CSwingTreeVisible : public CVisibleBase {
public:
    CSwingTreeVisible(CActionBase* owner, CSwingTreeInstance* instance, CSwingTreeGroup* group);
    int32_t UpdateVisibility() override;
    CSwingTreeInstance* instance;
    CSwingTreeGroup* group;
};

class CSwingTreeDrawOpaque : public CDrawBase {
public:
    CSwingTreeDrawOpaque(CActionBase* owner, CVisibleBase* visible, CSwingTreeInstance* instance, CSwingTreeGroup* group);
    void Draw() override;
    CSwingTreeInstance* instance;
    CSwingTreeGroup* group;
};

class CSwingTreeDrawSort : public CDrawBase {
public:
    CSwingTreeDrawSort(CActionBase* owner, CVisibleBase* visible, CSwingTreeInstance* instance, CSwingTreeGroup* group);
    void Draw() override;
    CSwingTreeInstance* instance;
    CSwingTreeGroup* group;
};

struct CSwingTreeOscillator {
    float axis[4] = {};
    float arm[4] = {};
    uint32_t phase = 0;
    int32_t speed = 0;
    float weight = 0.0f;
};

struct CSwingTreeInstance {
    float world[16] = {};
    float windOffset[4] = {};
    int32_t modelIndex = 0;
    uint32_t flags = 0;
    float fade = 0.0f;
    int32_t lightCount = 0;
    uint16_t lights[2] = {};
    CSwingTreeOscillator oscillators[4];
    float sway[4][4] = {};
    std::unique_ptr<CSwingTreeVisible> visible;
    std::unique_ptr<CSwingTreeDrawOpaque> drawOpaque;
    std::unique_ptr<CSwingTreeDrawSort> drawSort;
};

// What the groups need from the world around them; the defaults ask the light manager, the stage's wind,
// the action manager, the culling and the model loaders. Tests replace members.
struct SwingTreeServices {
    // The nearest stage point lights of a position: count, and up to two ids.
    int32_t (*findNearestLights)(const float* position, uint16_t* out) = nullptr;
    // The sway power at a position and the current wind direction.
    float (*swayAt)(const float* position) = nullptr;
    const float* (*windDirection)() = nullptr;
    // The frame duration in seconds and the frame-step count of the action manager.
    float (*frameSeconds)() = nullptr;
    uint32_t (*frameStepCount)() = nullptr;
    // Creates a queued model loader for a path (the group owns it).
    CFileMeshT<CMesh>* (*createModelLoader)(const char* path) = nullptr;
    // Whether the stage is drawn (the stage action exists and is not switched off).
    int32_t (*stageShown)() = nullptr;
    // Box test against the current camera and the occluders; the current camera's view matrix.
    int32_t (*boxVisible)(const float* centre, const float* halfExtents, const float* world, const float* view) = nullptr;
    const float* (*currentView)() = nullptr;
};
SwingTreeServices& SwingTreeWorld();
void SwingTreeWorldReset();

class CSwingTreeGroup {
public:
    explicit CSwingTreeGroup(CFileSwingTree* source);
    ~CSwingTreeGroup();
    CSwingTreeGroup(const CSwingTreeGroup&) = delete;
    CSwingTreeGroup& operator=(const CSwingTreeGroup&) = delete;

    void Update(CActionBase* owner, float step);
    void Release();
    int32_t UpdateVisibility(CSwingTreeInstance* instance, float* depth);
    void DrawOpaque(const CSwingTreeInstance* instance);
    void DrawSort(const CSwingTreeInstance* instance);

    // The model of an instance, or null (a model that failed to load).
    CMesh* ModelOf(const CSwingTreeInstance* instance) const;

    int32_t state = kSwingTreeNew;
    CFileSwingTree* source = nullptr;
    std::unique_ptr<CSwingTreeInstance[]> instances;
    uint32_t instanceCount = 0;
    std::vector<CMesh*> models;
    std::vector<std::unique_ptr<CFileMeshT<CMesh>>> loaders;
    char directory[vqd::kPathChars] = {};
    char baseName[vqd::kPathChars] = {};
    // False when the source name is too short for its extension or a model path does not fit: no models.
    bool namesValid = true;
    uint8_t enabled = 0;
    uint8_t allocFlag = 0;
    int32_t id = 0;
    CSwingTreeGroup* next = nullptr;

private:
    void RequestModels();
    void BuildInstances(CActionBase* owner);
    void Run(float step);
    void BindLights(const CSwingTreeInstance* instance) const;
};

class CSwingTreeManager {
public:
    explicit CSwingTreeManager(CActionBase* owner);
    virtual ~CSwingTreeManager();
    CSwingTreeManager(const CSwingTreeManager&) = delete;
    CSwingTreeManager& operator=(const CSwingTreeManager&) = delete;

    int32_t AddGroup(CFileSwingTree* loader);
    void RemoveGroup(int32_t id);
    void RemoveAllGroups();
    void Update();
    void Enable();
    void RequestRelease();
    int32_t IsAllReady() const;
    int32_t IsAllReleased() const;
    CSwingTreeGroup* FirstGroup() const { return head; }

    CActionBase* owner = nullptr;
    int32_t nextId = 0;

private:
    CSwingTreeGroup* head = nullptr;
    CSwingTreeGroup* tail = nullptr;
};

}  // namespace stage
