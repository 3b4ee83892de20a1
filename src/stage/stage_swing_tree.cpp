/*
 * Loads groups of wind-blown trees, animates them, culls them and draws them. The file class
 * parses tree records; the manager keeps a linked list of groups and steps each one through a
 * state machine that requests the models, waits for them, builds the instances and then runs.
 * Running advances the oscillator phases, the visibility update turns them into sway vectors and a
 * fade, and the two draw paths read those results, so visibility has to come before drawing.
 * Lights, wind, loading and culling are reached through a replaceable table of functions. A group
 * still loading at release is cancelled and waited for first.
 */
#include "src/stage/stage_swing_tree.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "engine/model/model_instance.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/file/file_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_load.h"
#include "src/stage/stage_wind.h"
#include "src/wanderer/random15.h"

namespace stage {
namespace {

constexpr int32_t kSwingTreeStageActionId = 7;
constexpr uint32_t kSwingTreeModelFlags = 16;

// The bytes 00 00 01 00 read as 256 when big is set and as 65536 when it is not.
uint32_t SwingTreeRead32(const uint8_t* p, bool big) {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

bool SwingTreeRefuse(const char* why) {
    vqd::debug_printf_utf8("swing-tree file: %s, refused\n", why);
    return false;
}

// The cast gives null for an action of another type and passes null through, so callers need only
// one test.
CActionStage* SwingTreeStage() { return dynamic_cast<CActionStage*>(GetActionById(kSwingTreeStageActionId)); }

// ---- the default services

int32_t SwingTreeDefaultLights(const float* position, uint16_t* out) {
    const CActLightManager* lights = GetLightManager();
    return lights != nullptr ? lights->FindNearestLights(position, out) : 0;
}
float SwingTreeDefaultSway(const float* position) {
    return g_pStageWind != nullptr ? g_pStageWind->power.GetSwayAt(position) : 0.0f;
}
const float* SwingTreeDefaultDirection() {
    // Static, because the caller keeps reading through the returned pointer after this function
    // has ended.
    static const float kNone[4] = {0, 0, 0, 0};
    return g_pStageWind != nullptr ? g_pStageWind->GetDirection() : kNone;
}
float SwingTreeDefaultFrameSeconds() { return g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f; }
uint32_t SwingTreeDefaultStepCount() { return g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1u; }
CFileMeshT<CMesh>* SwingTreeDefaultLoader(const char* path) {
    // Set up like a plain stage mesh (texture folder the shared default, mesh flags 16), first flag byte 1,
    // queued for the shared model builder under the stage's build rules: the file image outlives an early
    // handed-out model, and a build the builder refuses fails the model instead of being retried for ever.
    auto* loader = new CFileMeshT<CMesh>(path, 4, 1, nullptr, 1, 0, 1, 0, kSwingTreeModelFlags, nullptr);
    UseStageBuildRules(*loader);
    QueueStageMeshBuild(*loader);
    return loader;
}
int32_t SwingTreeDefaultStageShown() {
    CActionStage* s = SwingTreeStage();
    return s != nullptr && s->TestFlag3() == 0 ? 1 : 0;
}
int32_t SwingTreeDefaultBoxVisible(const float* centre, const float* half, const float* world, const float* view) {
    const auto* w = reinterpret_cast<const float(*)[4]>(world);
    const auto* v = reinterpret_cast<const float(*)[4]>(view);
    // The frustum test comes first and the occlusion test runs only for boxes that pass it.
    // Without a culling object the first test is skipped, not failed.
    if (g_pCullingFOV != nullptr && g_pCullingFOV->IsOrientedBoxVisible(nullptr, centre, half, w, v) == 0) return 0;
    const float box[2][4] = {{centre[0], centre[1], centre[2], 1.0f}, {half[0], half[1], half[2], 0.0f}};
    return OcclusionTestModelBox(box, w, v);
}
const float* SwingTreeDefaultView() {
    const int32_t c = SceneCameras.currentCamera;
    // A camera index outside the array falls back to view 0, so the result is never null.
    return SceneCameras.view[c >= 0 && c < kSceneCameraCount ? c : 0];
}

SwingTreeServices SwingTreeDefaults() {
    SwingTreeServices s;
    s.findNearestLights = &SwingTreeDefaultLights;
    s.swayAt = &SwingTreeDefaultSway;
    s.windDirection = &SwingTreeDefaultDirection;
    s.frameSeconds = &SwingTreeDefaultFrameSeconds;
    s.frameStepCount = &SwingTreeDefaultStepCount;
    s.createModelLoader = &SwingTreeDefaultLoader;
    s.stageShown = &SwingTreeDefaultStageShown;
    s.boxVisible = &SwingTreeDefaultBoxVisible;
    s.currentView = &SwingTreeDefaultView;
    return s;
}

// A scoped push of the group's allocation flag on the engine's boolean stack.
class SwingTreeAllocScope {
public:
    // The flag is popped when the scope ends, so an early return cannot leave the stack one entry
    // deeper.
    explicit SwingTreeAllocScope(uint8_t flag) { vqd::bool_stack_push(flag); }
    ~SwingTreeAllocScope() { vqd::bool_stack_pop(); }
};

}  // namespace

SwingTreeServices& SwingTreeWorld() {
    // Built with the defaults at first use, so it does not depend on the order in which static
    // objects are set up. The entries can be replaced, also by null, which is why the group tests
    // them before calling.
    static SwingTreeServices services = SwingTreeDefaults();
    return services;
}

void SwingTreeWorldReset() { SwingTreeWorld() = SwingTreeDefaults(); }

// ---- the file

void CFileSwingTree::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<const uint8_t*>(buffer), bytes);
}

bool CFileSwingTree::Parse(const uint8_t* data, size_t bytes) {
    // The members are cleared first and filled again only at the very end, so a refused file shows
    // no models, no trees and a result of 0.
    modelCount = 0;
    trees.clear();
    result = 0;
    if (data == nullptr || bytes < kSwingTreeHeaderSize) return SwingTreeRefuse("shorter than its header");
    // A nonzero byte 5 means most significant byte first, and it decides how each later field is
    // read.
    const bool big = data[5] != 0;
    const uint32_t n = SwingTreeRead32(data + 0x10, big);
    const int32_t arrayAt = int32_t(SwingTreeRead32(data + 0x14, big));
    const uint32_t t = SwingTreeRead32(data + 0x18, big);
    const uint32_t body = SwingTreeRead32(data + 0x1C, big);
    // The size was checked against the header above, so this subtraction cannot wrap.
    if (body > bytes - kSwingTreeHeaderSize) return SwingTreeRefuse("body runs past the end");
    const uint64_t end = uint64_t(kSwingTreeHeaderSize) + body;
    if (n > kSwingTreeMaxModels) return SwingTreeRefuse("too many models");
    std::vector<SwingTreeRecord> read;
    // An offset of 0 means there is no tree array: the tree count is then ignored and the file is
    // accepted with models but no trees.
    if (arrayAt != 0) {
        // The offset counts from the start of the file, not of the body. The signed comparison
        // comes first, so a value with its top bit set is refused as negative before it is widened
        // for the end check.
        if (arrayAt < int32_t(kSwingTreeHeaderSize) || uint64_t(arrayAt) + uint64_t(t) * kSwingTreeRecordSize > end)
            return SwingTreeRefuse("tree array outside the body");
        read.resize(t);
        for (uint32_t i = 0; i < t; ++i) {
            const uint8_t* r = data + uint32_t(arrayAt) + size_t(i) * kSwingTreeRecordSize;
            SwingTreeRecord& rec = read[i];
            for (int k = 0; k < 3; ++k) rec.position[k] = std::bit_cast<float>(SwingTreeRead32(r + 4 * k, big));
            // One word carries two values: the model index in the low 16 bits and the tree's flags
            // in the high 16. BuildInstances splits them.
            rec.modelWord = SwingTreeRead32(r + 12, big);
            for (int k = 0; k < 4; ++k) rec.rotation[k] = std::bit_cast<float>(SwingTreeRead32(r + 16 + 4 * k, big));
        }
    }
    modelCount = n;
    trees = std::move(read);
    result = 1;
    return true;
}

// ---- nodes

CSwingTreeVisible::CSwingTreeVisible(CActionBase* owner, CSwingTreeInstance* inst, CSwingTreeGroup* g)
    : CVisibleBase(owner, 1), instance(inst), group(g) {}

int32_t CSwingTreeVisible::UpdateVisibility() {
    float depth = 0.0f;
    if (instance == nullptr || group == nullptr) return 0;
    if (group->UpdateVisibility(instance, &depth) == 0) return 0;
    // Reached only for a visible tree; a hidden one leaves its depth as it was.
    WriteDrawNodeDepth(SceneCameras.currentCamera, depth);
    return 1;
}

CSwingTreeDrawOpaque::CSwingTreeDrawOpaque(CActionBase* owner, CVisibleBase* visible, CSwingTreeInstance* inst,
                                           CSwingTreeGroup* g)
    : CDrawBase(owner, visible, kSwingTreeOpaquePasses, 1), instance(inst), group(g) {}

void CSwingTreeDrawOpaque::Draw() {
    if (instance != nullptr && group != nullptr) group->DrawOpaque(instance);
}

CSwingTreeDrawSort::CSwingTreeDrawSort(CActionBase* owner, CVisibleBase* visible, CSwingTreeInstance* inst,
                                       CSwingTreeGroup* g)
    : CDrawBase(owner, visible, kSwingTreeSortPasses, 1), instance(inst), group(g) {}

void CSwingTreeDrawSort::Draw() {
    if (instance != nullptr && group != nullptr) group->DrawSort(instance);
}

// ---- the group

CSwingTreeGroup::CSwingTreeGroup(CFileSwingTree* file) : source(file) {
    // The lowest bit of the stack is remembered here because the models and instances are
    // allocated in later updates, when the stack may hold something else. Both of those steps push
    // it again.
    allocFlag = uint8_t(vqd::g_bool_stack.bits & 1u);
    const char* path = file != nullptr ? file->GetRequestedPath() : "";
    const char* slash = std::strrchr(path, '/');
    // The directory keeps its slash; a path without one has no directory.
    if (slash != nullptr) {
        const size_t n = std::min(size_t(slash - path) + 1, sizeof directory - 1);
        std::memcpy(directory, path, n);
    }
    // The path "a/b/tree.bin" splits into the directory "a/b/" and the base name "tree"; the last
    // four characters are cut without looking for a dot.
    const char* name = slash != nullptr ? slash + 1 : path;
    const size_t len = std::strlen(name);
    if (len < 4) {
        namesValid = false;  // too short for its extension
    } else {
        const size_t n = std::min(len - 4, sizeof baseName - 1);
        std::memcpy(baseName, name, n);
    }
}

CSwingTreeGroup::~CSwingTreeGroup() { Release(); }

// Gives null for a bad index, for a model that never arrived and for a mesh without model data.
// The visibility and draw methods all go through here, so they can use the model pointer without
// testing it again.
CMesh* CSwingTreeGroup::ModelOf(const CSwingTreeInstance* instance) const {
    if (instance == nullptr || instance->modelIndex < 0 || size_t(instance->modelIndex) >= models.size()) return nullptr;
    CMesh* m = models[size_t(instance->modelIndex)];
    return m != nullptr && m->model != nullptr ? m : nullptr;
}

void CSwingTreeGroup::RequestModels() {
    SwingTreeAllocScope alloc(allocFlag);
    const uint32_t n = source != nullptr && namesValid ? source->GetModelCount() : 0;
    // models and loaders get the same length, so one index j serves both arrays, the file name and
    // an instance's modelIndex.
    models.assign(n, nullptr);
    loaders.clear();
    loaders.resize(n);
    for (uint32_t j = 0; j < n; ++j) {
        char path[vqd::kPathChars];
        // Index 7 with directory "a/b/" and base name "tree" gives "a/b/tree007.gmd". snprintf
        // returns the length the full text would have had, so the test below also catches a cut
        // path.
        const int w = std::snprintf(path, sizeof path, "%s%s%03u.gmd", directory, baseName, unsigned(j));
        if (w <= 0 || size_t(w) >= sizeof path) {
            vqd::debug_printf_utf8("swing trees: model path of %s too long\n", baseName);
            continue;  // no loader: the model stays null
        }
        if (SwingTreeWorld().createModelLoader != nullptr) loaders[j].reset(SwingTreeWorld().createModelLoader(path));
    }
}

// Runs once, after the loaders have finished. The records are read from the source file object
// here, so that object must stay alive until the group is running.
void CSwingTreeGroup::BuildInstances(CActionBase* owner) {
    SwingTreeAllocScope alloc(allocFlag);
    const uint32_t n = uint32_t(models.size());
    // Trees whose model index is outside the model array are left out.
    std::vector<const SwingTreeRecord*> usable;
    const uint32_t t = source != nullptr ? source->GetTreeCount() : 0;
    for (uint32_t c = 0; c < t; ++c) {
        const SwingTreeRecord* rec = source->GetTree(c);
        if ((rec->modelWord & 0xFFFFu) < n) usable.push_back(rec);
    }
    const uint32_t count = uint32_t(usable.size());
    // Allocated once at its final size: the nodes keep the address of their instance, so the array
    // must not be moved or grown afterwards.
    instances = count != 0 ? std::make_unique<CSwingTreeInstance[]>(count) : nullptr;
    instanceCount = count;
    // The two cursors close in on each other and meet exactly, as each tree takes one slot. With
    // five trees of which the first, third and fourth are lit, those take slots 0, 1 and 2, while
    // the second takes slot 4 and the fifth slot 3.
    uint32_t front = 0, back = count;
    const SwingTreeServices& world = SwingTreeWorld();
    for (const SwingTreeRecord* rec : usable) {
        const float p[4] = {rec->position[0], rec->position[1], rec->position[2], 0.0f};
        uint16_t ids[2] = {0, 0};
        const int32_t lit = world.findNearestLights != nullptr ? world.findNearestLights(p, ids) : 0;
        // Lit trees from the front in file order, unlit ones from the back.
        CSwingTreeInstance& inst = lit != 0 ? instances[front++] : instances[--back];
        // Clamped to the two light ids an instance can hold.
        inst.lightCount = lit < 0 ? 0 : (lit > 2 ? 2 : lit);
        inst.lights[0] = ids[0];
        inst.lights[1] = ids[1];
        // World matrix: rotation rows of the quaternion, the position as the fourth row.
        float rows[3][4];
        QuaternionToRows(rec->rotation, rows);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) inst.world[r * 4 + k] = rows[r][k];
            inst.world[r * 4 + 3] = 0.0f;
        }
        inst.world[12] = p[0];
        inst.world[13] = p[1];
        inst.world[14] = p[2];
        inst.world[15] = 1.0f;
        inst.modelIndex = int32_t(rec->modelWord & 0xFFFFu);
        // The flags stay in their high position: the word 0x00010003 gives model 3 and flags
        // 0x00010000. Masks tested against them must be unshifted too.
        inst.flags = rec->modelWord & 0xFFFF0000u;
        for (float& w : inst.windOffset) w = 0.0f;
        // The visibility node is made first because both draw nodes take its pointer.
        inst.visible = std::make_unique<CSwingTreeVisible>(owner, &inst, this);
        inst.drawOpaque = std::make_unique<CSwingTreeDrawOpaque>(owner, inst.visible.get(), &inst, this);
        inst.drawSort = std::make_unique<CSwingTreeDrawSort>(owner, inst.visible.get(), &inst, this);
        for (CSwingTreeOscillator& o : inst.oscillators) {
            const int32_t a = Random15();
            // Scales the random value to a whole degree from 0 to 359, so that neighbouring trees
            // do not sway in step: 16384 gives 180 degrees.
            o.phase = uint32_t(int32_t(float((a * 360) >> 15) * kSwingTreeAngleUnitsPerDegree));
            const int32_t b = Random15();
            // Gives 8, 9 or 10 degrees as the starting speed; 16384 gives 9. Run sets the speed
            // from the wind.
            o.speed = int32_t(float(((b * 3) >> 15) + 8) * kSwingTreeAngleUnitsPerDegree);
            const int32_t u = Random15();
            const int32_t v = Random15();
            // Used as 16-bit angles, the 15-bit random values cover half a turn. They yield an
            // axis of length 1 and an arm of length 0.08: with u and v both 0, the axis is (0, 0,
            // 1) and the arm (0.08, 0, 0).
            const float su = vqd::angle16_sin(u), cu = vqd::angle16_cos(u);
            const float sv = vqd::angle16_sin(v), cv = vqd::angle16_cos(v);
            o.axis[0] = sv * cu;
            o.axis[1] = su;
            o.axis[2] = cv * cu;
            o.axis[3] = 0.0f;
            o.arm[0] = 0.08f * cu * cv;
            o.arm[1] = -0.08f * su;
            o.arm[2] = -0.08f * cu * sv;
            o.arm[3] = 0.0f;
            o.weight = 1.3f;
        }
    }
    // A model that got no loader stays null here. Its trees keep their instances, but ModelOf
    // turns them away.
    for (uint32_t j = 0; j < n; ++j) models[j] = loaders[j] ? loaders[j]->GetMesh() : nullptr;
}

// Moves the oscillators only; the sway vectors are worked out later in UpdateVisibility, and only
// for trees that are seen.
void CSwingTreeGroup::Run(float step) {
    if (enabled == 0) return;
    const SwingTreeServices& world = SwingTreeWorld();
    const float seconds = world.frameSeconds != nullptr ? world.frameSeconds() : 1.0f / 60.0f;
    const float* dir = world.windDirection != nullptr ? world.windDirection() : nullptr;
    const bool normalRate = world.frameStepCount == nullptr || world.frameStepCount() < 2;
    for (uint32_t i = 0; i < instanceCount; ++i) {
        CSwingTreeInstance& inst = instances[i];
        const float c = (world.swayAt != nullptr ? world.swayAt(&inst.world[12]) : 0.0f) * seconds;
        for (int k = 0; k < 4; ++k) inst.windOffset[k] = dir != nullptr ? c * dir[k] : 0.0f;
        // Still air turns the arms 10 degrees per update at step 1. A sway of 2 over a 1/60 second
        // frame makes c about 0.033, which adds 1 degree for 11 in all; at the normal rate this is
        // halved to 5.5.
        const float raw = (c * 30.0f + 10.0f) * step * kSwingTreeAngleUnitsPerDegree;
        // Converting a float that does not fit an int is undefined in C++, so NaN, infinity and
        // values of 2.0e9 or more become 0 and the arm rests for this update.
        int32_t s = std::isfinite(raw) && std::fabs(raw) < 2.0e9f ? int32_t(raw) : 0;
        if (normalRate) s >>= 1;
        for (CSwingTreeOscillator& o : inst.oscillators) {
            o.speed = s;
            // Unsigned addition may wrap freely: 2^32 is a whole number of 16-bit turns, so the
            // angle does not jump. A negative speed turns the arm backwards.
            o.phase += uint32_t(s);
        }
    }
}

void CSwingTreeGroup::Update(CActionBase* owner, float step) {
    // A continue enters the next state within the same call, and a return ends this frame's work.
    // A group with nothing to wait for can thus go from new to running and take its first step in
    // one update.
    for (;;) {
        switch (state) {
            case kSwingTreeNew:
                RequestModels();
                state = kSwingTreeLoading;
                continue;
            case kSwingTreeLoading:
                // Polled again on each update. An empty loader slot counts as done, so a model
                // whose path was too long cannot hold the group up.
                for (const auto& l : loaders)
                    if (l && !l->IsLoaded()) return;
                state = kSwingTreeLoaded;
                continue;
            case kSwingTreeLoaded:
                BuildInstances(owner);
                state = kSwingTreeRunning;
                continue;
            case kSwingTreeRunning:
                Run(step);
                return;
            case kSwingTreeCancel:
                for (const auto& l : loaders)
                    if (l) l->CancelLoad();
                state = kSwingTreeCancelWait;
                continue;
            case kSwingTreeCancelWait:
                // A cancelled load is still waited for, so the group reports itself finished only
                // once no loader is busy.
                for (const auto& l : loaders)
                    if (l && !l->IsLoaded()) return;
                state = kSwingTreeFinished;
                return;
            default:
                return;
        }
    }
}

// Draw nodes go before the visibility node they point to, and the nodes before the array that
// holds their instances. The count is zeroed, so a second call, such as the one from the
// destructor, finds nothing to do.
void CSwingTreeGroup::Release() {
    for (uint32_t i = 0; i < instanceCount; ++i) {
        instances[i].drawOpaque.reset();
        instances[i].drawSort.reset();
        instances[i].visible.reset();
    }
    instances.reset();
    instanceCount = 0;
    models.clear();
    loaders.clear();
}

// Fills in fade and sway as well as answering whether the tree is seen. On a return of 0 both keep
// their earlier values, so the draw methods rely on being called only after a 1.
int32_t CSwingTreeGroup::UpdateVisibility(CSwingTreeInstance* inst, float* depth) {
    const SwingTreeServices& world = SwingTreeWorld();
    if (state != kSwingTreeRunning || enabled == 0) return 0;
    if (world.stageShown == nullptr || world.stageShown() == 0) return 0;
    const CMesh* mesh = ModelOf(inst);
    if (mesh == nullptr) return 0;  // a tree whose model failed to load is never shown
    // The first bounds row is the box centre and the second its half extents, both in model space;
    // boxVisible applies the world matrix.
    const float* bounds = mesh->model->bounds[0];
    const float* half = mesh->model->bounds[1];
    const float* view = world.currentView != nullptr ? world.currentView() : nullptr;
    if (view == nullptr || world.boxVisible == nullptr || world.boxVisible(bounds, half, inst->world, view) == 0) return 0;
    // View-space z of the position (row vectors: p x view).
    const float* p = &inst->world[12];
    const float z = p[0] * view[2] + p[1] * view[6] + p[2] * view[10] + view[14];
    // Points ahead of the camera have negative z. A z of -1.1 gives a fade of 0.5, and from -1.5
    // onwards the tree is solid. Values under 0.1, nearer than about -0.78, drop to 0, which hides
    // a near-fading tree.
    float fade = (-0.7f - z) * 1.25f;
    if (fade < 0.1f) fade = 0.0f;
    inst->fade = fade > 1.0f ? 1.0f : fade;
    for (int i = 0; i < 4; ++i) {
        const CSwingTreeOscillator& o = inst->oscillators[i];
        float turned[4];
        // The arm is turned about its axis by the phase, of which the low 16 bits are one full
        // turn.
        RotateAroundAxis(turned, o.arm, o.axis, int32_t(o.phase & 0xFFFFu));
        turned[3] = 0.0f;
        // An arm of length 0.08 with weight 1.3 swings 0.104 from the centre; the wind offset then
        // shifts all four vectors alike.
        for (int k = 0; k < 4; ++k) inst->sway[i][k] = turned[k] * o.weight + inst->windOffset[k];
    }
    if (depth != nullptr) *depth = z;
    return 1;
}

void CSwingTreeGroup::BindLights(const CSwingTreeInstance* inst) const {
    CActLightManager* lights = GetLightManager();
    const uint32_t slot = vqd::gs_worker_slot();
    // Only while the thread's stage lighting is on (a pass without lights leaves the slots alone).
    if (lights == nullptr || slot >= kLightSlots || !CActLightManager::LightingOnForCallingSlot()) return;
    // The directional light is bound once and remembered per slot, while the tree's own lights are
    // set for each draw.
    if (lights->boundDirSet[slot] != 1) {
        lights->boundDirSet[slot] = 1;
        lights->BindStageDirLight();
    }
    if (inst->lightCount != 0)
        lights->BindStageLightsForModel(&inst->world[12], inst->lights, inst->lightCount);
    else
        lights->UnbindStageLights();
}

namespace {

// The tree vertex shader reads its four sway vectors from the per-draw constants, one four-register block.
constexpr uint32_t kSwingTreeSwayRegister = 224;

void SwingTreeLoadSway(const CSwingTreeInstance* inst) {
    // Copies all four vectors as one run of 16 floats, so the sway rows must stay contiguous in
    // the instance.
    if (vqd::render_context* c = vqd::gs_current_render_context())
        vqd::gs_write_vs_registers(c, kSwingTreeSwayRegister, &inst->sway[0][0], 4);
}

// The model's node matrices with the tree's world matrix on top of the thread's matrix stack, in the
// thread's node scratch; null when they cannot be made (no nodes, too many, no stack).
const float (*SwingTreeNodeMatrices(const vqd::cgs_model* model, const float* world))[16] {
    if (model == nullptr || model->node_count == 0 || model->node_count > vqd::kPaletteStagingMatrices) return nullptr;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    vqd::gs_matrix44* nodes = vqd::gs_node_scratch();
    // The push is the last test in the chain, so a failure here leaves the stack depth unchanged
    // and each successful push meets its pop below.
    if (stack == nullptr || nodes == nullptr || !stack->push()) return nullptr;
    stack->load(world);
    vqd::gs_model_calc_node_world(model, nodes);
    stack->pop();
    // Works in place, with the scratch as both input and output. The result is valid only until
    // the scratch is used again on this thread, so draw with it before preparing another tree.
    return vqd::gs_model_calc_node_matrices(model, nodes, nodes);
}

// Trees take no screen shadow: the thread's shadow-receive word (and its shader flag copy) is 0 for the
// draw and put back afterwards.
class SwingTreeShadowOff {
public:
    SwingTreeShadowOff() : saved_(StageSetShadowReceive(0)) {}
    ~SwingTreeShadowOff() { StageSetShadowReceive(saved_); }
    SwingTreeShadowOff(const SwingTreeShadowOff&) = delete;
    SwingTreeShadowOff& operator=(const SwingTreeShadowOff&) = delete;

private:
    int32_t saved_;
};

}  // namespace

void CSwingTreeGroup::DrawOpaque(const CSwingTreeInstance* inst) {
    CMesh* mesh = ModelOf(inst);
    if (mesh == nullptr) return;
    // A near-fading tree that is not fully solid is left to DrawSort. The two tests complement
    // each other: a fade of exactly 1 is drawn here, one between 0 and 1 there, and one of 0 by
    // neither.
    if ((inst->flags & kSwingTreeNearFade) != 0 && inst->fade < 1.0f) return;
    // Leaves before any state is set when no material has either bit; the loop below tests the
    // same bits for each material.
    if ((mesh->passMaskUnion & 0x11u) == 0) return;
    BindLights(inst);
    SwingTreeLoadSway(inst);
    const float (*matrices)[16] = SwingTreeNodeMatrices(mesh->model, inst->world);
    if (matrices == nullptr) return;
    // From here each way out, including the return for missing masks, puts the shadow word back
    // through the destructor.
    SwingTreeShadowOff shadowOff;
    // Opaque, with the mode field back to 0.
    vqd::gs_set_blend_mode(0);
    vqd::gs_mesh_set_blend(0);
    vqd::gs_mesh_set_depth(0);
    const vqd::cgs_model* model = mesh->model;
    if (mesh->materialMasks == nullptr) return;
    for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
        if ((mesh->materialMasks[m] & 0x11u) == 0) continue;
        const vqd::cgs_model_part& part = model->parts[m];
        MeshApplyNodeMaterial(mesh, &part);
        // Bounded by the part's own count and by the mesh's section total, so a part that reaches
        // past the end draws only the sections that exist.
        for (uint32_t k = 0; k < part.mesh_count && uint32_t(part.first_mesh) + k < mesh->SectionCount(); ++k) {
            const vqd::cgs_model_mesh* section = &model->meshes[part.first_mesh + k];
            if (mesh->SetSectionMatrices(section, matrices)) mesh->DrawSection(section);
        }
    }
}

void CSwingTreeGroup::DrawSort(const CSwingTreeInstance* inst) {
    CMesh* mesh = ModelOf(inst);
    if (mesh == nullptr || (inst->flags & kSwingTreeNearFade) == 0) return;
    // Written as a negated range so that a NaN fade is turned away too.
    if (!(inst->fade > 0.0f && inst->fade < 1.0f)) return;
    BindLights(inst);
    SwingTreeLoadSway(inst);
    const float (*matrices)[16] = SwingTreeNodeMatrices(mesh->model, inst->world);
    if (matrices == nullptr) return;
    SwingTreeShadowOff shadowOff;
    vqd::gs_set_color_alpha(inst->fade);
    vqd::gs_model_draw_mesh_range_skinned(mesh->model, matrices, 0, 0xFFFF);
    // The alpha is put back to 1, or later draws would inherit this tree's fade.
    vqd::gs_set_color_alpha(1.0f);
}

// ---- the manager

CSwingTreeManager::CSwingTreeManager(CActionBase* action) : owner(action) {}

CSwingTreeManager::~CSwingTreeManager() { RemoveAllGroups(); }

// Appends at the tail, so groups are updated in the order they were added. The manager owns the
// group it creates but not the file object, which the group goes on reading while it loads. Ids
// count upwards and are not reused after a removal.
int32_t CSwingTreeManager::AddGroup(CFileSwingTree* loader) {
    auto* g = new CSwingTreeGroup(loader);
    g->id = nextId++;
    if (tail != nullptr)
        tail->next = g;
    else
        head = g;
    tail = g;
    return g->id;
}

void CSwingTreeManager::RemoveGroup(int32_t id) {
    CSwingTreeGroup* prev = nullptr;
    for (CSwingTreeGroup* g = head; g != nullptr; prev = g, g = g->next) {
        if (g->id != id) continue;
        (prev != nullptr ? prev->next : head) = g->next;
        // Removing the last group moves the tail back, or to null for an only group; otherwise the
        // next AddGroup would link onto deleted memory. An unknown id changes nothing.
        if (tail == g) tail = prev;
        g->Release();
        delete g;
        return;
    }
}

void CSwingTreeManager::RemoveAllGroups() {
    while (head != nullptr) {
        CSwingTreeGroup* g = head;
        // The next pointer is read before the group is deleted.
        head = g->next;
        g->Release();
        delete g;
    }
    tail = nullptr;
}

void CSwingTreeManager::Update() {
    const float step = owner != nullptr ? owner->GetTimeFactor() : 1.0f;
    for (CSwingTreeGroup* g = head; g != nullptr; g = g->next) g->Update(owner, step);
}

void CSwingTreeManager::Enable() {
    // A group with enabled at 0 still loads and builds its instances; it just neither sways nor
    // shows. Groups added after this call are not affected by it.
    for (CSwingTreeGroup* g = head; g != nullptr; g = g->next) g->enabled = 1;
}

// Frees nothing by itself. A loading group needs further Update calls to cancel and drain its
// loaders, so keep updating until IsAllReleased answers 1 and only then remove the groups.
void CSwingTreeManager::RequestRelease() {
    for (CSwingTreeGroup* g = head; g != nullptr; g = g->next)
        g->state = g->state == kSwingTreeLoading ? kSwingTreeCancel : kSwingTreeFinished;
}

// An empty list counts as ready, and likewise as released below, so a stage without swing trees
// does not keep its caller waiting.
int32_t CSwingTreeManager::IsAllReady() const {
    for (const CSwingTreeGroup* g = head; g != nullptr; g = g->next)
        if (g->state != kSwingTreeRunning) return 0;
    return 1;
}

int32_t CSwingTreeManager::IsAllReleased() const {
    for (const CSwingTreeGroup* g = head; g != nullptr; g = g->next)
        if (g->state != kSwingTreeFinished) return 0;
    return 1;
}

}  // namespace stage
