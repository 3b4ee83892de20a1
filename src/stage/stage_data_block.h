// A stage-data block: one entry of an area's pack list. It reads its own profile, creates one loader per
// profile line into 42 typed lists, walks its loading states, sets itself up once its files are there,
// decides every frame whether it is shown, and offers its files to the stage (area boundaries,
// configuration, colour corrections).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/stage/stage_area.h"
#include "src/stage/stage_config.h"
#include "src/stage/stage_mesh_render.h"
#include "src/stage/stage_profile.h"

class CActionStage;
class CFileBase;
class CFileStagePgl;
class IStagePartMesh;
namespace stage {
class IStageLightReceiver;
struct StageLightFiles;
class CStageBlockPartMesh;
class CSwingTreeManager;
}
class CMesh;
class CStageAnimation;
class IStageMeshLoader;

namespace stage {

// Block states.
enum StageDataState : int32_t {
    kDataCreateLoaders = 1,
    kDataWaitFiles = 2,
    kDataTreesA = 3,
    kDataTreesB = 4,
    kDataReady = 5,
    kDataSetUp = 6,
    kDataRunning = 7,
    kDataCancelled = 8,
};

// Profile kinds the block reads by number.
enum StageFileKind : uint8_t {
    kKindProfName = 0,
    kKindConfig = 1,
    kKindMdlNrm = 2,
    kKindMdlLow = 3,
    kKindMdlSky = 4,
    kKindMdlGnd = 5,
    kKindMdlGnr = 6,
    kKindMdlFar = 7,
    kKindMdlSdv = 8,
    kKindMdlSdm = 9,
    kKindMdlWat = 10,
    kKindMdlRf1 = 11,
    kKindMdlRf2 = 12,
    kKindMdlPrg = 13,
    kKindPrgLay = 14,
    kKindMdlAnm = 15,
    kKindStColi = 16,
    kKindEfColi = 17,
    kKindStRain = 18,
    kKindStRMap = 19,
    kKindLgtDlb = 20,
    kKindLgtPlb = 21,
    kKindLgtClb = 22,
    kKindLgtShl = 23,
    kKindLgtLsc = 24,
    kKindCcrFin = 25,
    kKindCcrRai = 26,
    kKindCcrWet = 27,
    kKindLayout = 28,
    kKindLayAri = 29,
    kKindPtcIoe = 30,
    kKindPtcPib = 31,
    kKindPtcDds = 32,
    kKindAlwDds = 33,
    kKindSwTree = 34,
    kKindArInfo = 35,
    kKindIsrDat = 36,
    kKindCamDat = 37,
    kKindStreet = 38,
    kKindOccDat = 39,
    kKindTexArc = 40,
    kKindMemArc = 41,
};

// The heap category a line of `kind` is loaded under on stage `stageId` (collision goes to "TEMP" on
// stages 86 and 119); -1 for kinds that load nothing.
int32_t StageDataKindHeap(uint32_t kind, int32_t stageId);
// The load mode of a line of `kind` for a block of mode `blockMode`, once the stage has or has not loaded.
uint32_t StageDataKindLoadMode(uint32_t kind, uint32_t blockMode, bool stageLoaded);
// Whether a line of `kind` gets a loader (kinds 0, 3 and 38 load nothing).
bool StageDataKindLoads(uint32_t kind);

// The colour-correction number in a file path: the four characters before ".ccr" read as a decimal number
// (leading white space and a sign allowed; non-digits end it). False when the path has no ".ccr" with four
// characters before it.
bool ColorCorrectionNumber(const char* path, int32_t* number);
// The colour-correction kind a weather uses: 26 rain, 27 wet streets, 25 otherwise.
uint32_t ColorCorrectionKindOfWeather(int32_t weather);

// Switch flag bits of a block: the stage draw switches its set-up turned on.
constexpr uint32_t kSwitchGlare = 1, kSwitchReflection = 2, kSwitchWater = 4;

// Who receives a block's light files (null: the running light managers); tests put their own.
struct StageBlockLinks {
    IStageLightReceiver* lights = nullptr;
};
inline StageBlockLinks g_stageBlockLinks;

// The stage draw action's switch `which` (0 glare, 1 reflection, 2 water) on or off; nothing when there is
// no stage draw action.
void StageDrawSwitch(int32_t which, bool on);

// The block draws the stage action fans out (the block's renderers take them).
enum StageDataDraw : int32_t {
    kDrawStageData = 0,
    kDrawReflectionWalk = 1,
    kDrawWaterWalk = 2,
    kDrawWaterLuminance = 3,
};

// What the block hands to its neighbours beyond its own drawing; null members take nothing. The screen-effect
// manager takes the colour corrections; the extra draw and the ripple binding are seams a caller may install
// (null: no extra draw, and the water binds the ripple manager's height field itself).
struct StageDataHooks {
    // Converts the block in place unless `converted` says an earlier call already did; answers 0 when the
    // block was registered (and so is converted now).
    int32_t (*registerColorCorrection)(int32_t number, void* bytes, uint32_t size, bool converted) = nullptr;
    // Forgets every colour correction registered from the `size` bytes at `bytes`, before they are freed.
    void (*forgetColorCorrection)(const void* bytes, uint32_t size) = nullptr;
    void (*applyContent)(class CStageData* block, int32_t shown) = nullptr;
    void (*draw)(class CStageData* block, int32_t what, int32_t walk) = nullptr;
    void (*bindRippleTextures)() = nullptr;
};
inline StageDataHooks g_stageDataHooks;

class CStageData : public IStageBlock {
public:
    // The block of one pack entry of `area` (stage folder and area directory name its profile), loading its
    // profile through the file manager and waiting for it.
    CStageData(CActionStage* stage, const StageProfileEntry& entry, CStageArea* area, int32_t areaActive,
               int32_t loadMode);
    // The same with a profile already read (its path is still the one the block's files are found beside).
    CStageData(CActionStage* stage, const StageProfileEntry& entry, CStageArea* area, int32_t areaActive,
               int32_t loadMode, std::unique_ptr<CFileStageProfile> profile, const char* profilePath);
    ~CStageData() override;

    // IStageBlock
    void Step() override;
    int32_t Status() const override { return state; }
    void SetStatus(int32_t s) override { state = s; }
    int32_t Shown() const override { return shown; }
    void SetShown(int32_t s) override { shown = s; }
    void CancelLoad() override { CancelLoads(); }
    bool IsSettled() const override;
    void AreaIn(int32_t areaId) override { ApplyLayoutArea(areaId); }
    void AreaOut(int32_t areaId) override { ReleaseLayoutArea(areaId); }
    void Restart() override;
    CStageData* AsStageData() override { return this; }

    void CancelLoads();
    void UpdateDisplay();
    void RegisterColorCorrection();
    // Every "MDLANM" pair makes its animated prop, then every prop made picks its two nearest lights; the
    // block's draws take the list.
    void StartAnimations();
    // Per frame while running: every prop's draw matrices from the pose its motion evaluated.
    void UpdateAnimations();
    // The animated prop of "MDLANM" entry i (null while it has none).
    CStageAnimation* Animation(uint32_t i) const { return i < animations.size() ? animations[i] : nullptr; }
    void ApplyLayoutArea(int32_t areaNumber);
    void ReleaseLayoutArea(int32_t areaNumber);
    // The stage's hide operation: the layout objects' drawing and the particle data go off, and come
    // back (the particle data only for an active block).
    void SetFlag3(int32_t on);
    // Every live object of every "LAYOUT" and then "LAYARI" layout has its drawing hidden or shown again,
    // nothing else changed.
    void HideLayoutObjectDrawing();
    void ShowLayoutObjectDrawing();

    // The file path of a line: the block's data directory followed by the line's name; false when it does
    // not fit.
    bool LinePath(const char* name, char* out, size_t size) const;
    uint32_t Count(uint32_t kind) const { return kind < kProfileKindCount ? counts[kind] : 0; }
    bool HasList(uint32_t kind) const { return kind < kProfileKindCount && listAllocated[kind]; }
    // The loader of line i of a kind (null for kinds that load nothing).
    CFileBase* Loader(uint32_t kind, uint32_t i) const;
    // The line name of list entry i of a kind.
    const char* LineName(uint32_t kind, uint32_t i) const;
    const CFileStageProfile* Profile() const { return profile.get(); }
    // The mesh of shadow list entry i ("MDLSDV" list A, "MDLSDM" list B); null while it has none.
    void* ShadowMesh(uint32_t kind, uint32_t i) const {
        const std::vector<void*>& list = shadowMeshes[kind == kKindMdlSdm ? 1 : 0];
        return i < list.size() ? list[i] : nullptr;
    }
    // Whether every loader has arrived; asks every loader every time (asking advances the mesh builds).
    bool AreFilesLoaded();
    // The files' hand-over that ends the load, in its fixed order (lights, collision sets, area file,
    // configuration, stage parts, draw switches).
    void SetUp();
    // Gives back what the set-up handed over, then destroys every loader in kind order.
    void ReleaseFiles();
    // Switches glare on when a stage mesh of the block has glare materials.
    void RequestGlare();
    // The stage meshes of a kind, in list order (null where a mesh was not made).
    CStageMesh* StageMesh(uint32_t kind, uint32_t i) const;
    CMesh* PartMesh(uint32_t i) const;
    // The part mesh of the first "MDLPRG" file whose number is `id` and whose mesh exists (after set-up).
    IStagePartMesh* PartMeshById(uint16_t id) const;
    // The loaders of a kind as an array (valid until the block is released).
    CFileBase* const* LoaderArray(uint32_t kind) const { return kind < kProfileKindCount ? loaderArrays[kind].data() : nullptr; }
    // The next activity test applies the block's state again, whatever it was.
    void ForceActivityRefresh() override;
    // The block's particle data in the particle manager: sources and emitters registered at set-up, the
    // emitters switched with the block and removed at release. Absent data is skipped.
    void RegisterParticleData();
    void UnregisterParticleData();
    void SetParticleDataActive(bool on);
    // Makes the block's swing-tree manager with a group for every loaded "SWTREE" file; false (nothing made)
    // when the block has no "SWTREE" line.
    bool CreateSwingTreeManager();
    // Water drawing of the block's "MDLWAT" meshes: the stage runs the opaque part on every block before
    // the translucent part on any.
    void DrawWaterOpaque() { render.DrawWaterOpaque(); }
    void DrawWaterTransl() { render.DrawWaterTransl(); }
    void DrawWaterLuminanceMap() { render.DrawWaterLuminanceMap(); }
    // The light binding of one draw record (its position and light ids).
    static void BindRecordLights(const StageDrawRecord& record) { BindStageRecordLights(record); }
    // The meshes of the main, low and ground lists choose their point lights again (identity world first).
    void RefreshMeshLights();
    // Render-texture slot `slot` of every "MDLNRM" mesh takes the texture, or every slot its own texture
    // back; an inactive block keeps what its meshes have.
    void SetMeshTexture(uint32_t slot, uint32_t texture);
    void RestoreMeshTextures();
    CSwingTreeManager* SwingTrees() const { return swingTrees.get(); }
    // The drawing side: mesh lists and flags as the renderers read them.
    CStageDataRender render;
    uint32_t switchFlags = 0;
    // The spherical-harmonics data this block installed (to detach only its own).
    const void* installedSHData = nullptr;
    // Whether the light files went to the light manager (they are taken back before they are freed).
    bool lightsHandedOver = false;

    // Hands the stage the block's meshes that want their per-frame update (the visible meshes and the
    // animated props); the mesh side fills `updateMeshes`.
    void RegisterVisibleMeshes(CActionStage& stage) const;
    // The meshes the mesh loaders made for the two shadow lists, and the meshes to update per frame.
    std::vector<void*> shadowMeshes[2];
    std::vector<void*> updateMeshes;
    const char* ProfilePath() const { return profilePath; }

    CActionStage* stageAction = nullptr;
    int32_t state = kDataCreateLoaders;
    int32_t loadMode = 0;
    CStageArea* area = nullptr;
    uint32_t entryCount = 0;
    uint8_t displayMask = 15;
    uint8_t overrideMask = 0;
    int32_t sceneFlagBit = -1;
    uint32_t expectedFlag = 0;
    int32_t shown = -1;
    int32_t areaActive = 0;
    int32_t visible = 0;
    int32_t alternateModel = 0;
    uint32_t contentFlags = 0;
    int32_t hidden = 0;
    uint32_t counts[kProfileKindCount] = {};
    // Layout bookkeeping of the common area's blocks: the area numbers whose objects are placed.
    std::vector<int32_t> placedLayoutAreas;
    uint32_t setUpSteps = 0;

private:
    struct Item {
        const char* name = nullptr;
        std::unique_ptr<CFileBase> file;
        // The buffer whose colour-correction block has been converted in place: a later registration of the
        // same memory must not convert it again.
        const void* convertedColor = nullptr;
    };
    void Construct(const StageProfileEntry& entry);
    void CreateLoaders();
    bool FilesArrived() const;
    std::unique_ptr<CFileBase> MakeLoader(uint32_t kind, const char* name, int32_t stageId, bool stageLoaded);
    StageLightFiles LightFiles();
    void HandOverLights();
    void RegisterCameras();
    void MakePartMeshes();
    void SyncRender();
    void FillConfig();
    void DropConfigSlots();
    void InstallAreaFile();
    void HandOverRangesAndRain();
    // Registers the collision files' sets (switched off) and hands the stage its ground collision.
    void RegisterCollision();
    // Every stage collision off, then, when `on`, every one on again.
    void ResetCollision(bool on);
    // The "LAYOUT" layouts remove what they spawned and spawn again (mode 1, every group).
    void SpawnLayoutObjects();
    // Every "LAYOUT" and then "LAYARI" layout shows or hides its objects without destroying them.
    void ShowLayoutObjects();
    void HideLayoutObjects();
    void ApplyActive();

    std::unique_ptr<CFileStageProfile> profile;
    char profilePath[260] = {};
    std::vector<Item> lists[kProfileKindCount];
    bool listAllocated[kProfileKindCount] = {};
    std::vector<StageConfigFile> configFiles;
    std::vector<CFileBase*> loaderArrays[kProfileKindCount];
    std::vector<CFileStagePgl*> partLayouts;
    // One view per "MDLPRG" file whose mesh exists, made at set-up for the stage parts.
    std::vector<std::unique_ptr<CStageBlockPartMesh>> partMeshes;
    std::vector<uint32_t> partMeshNumbers;
    std::unique_ptr<CSwingTreeManager> swingTrees;
    std::vector<IStageMeshLoader*> renderLists[CStageDataRender::kListCount];
    // The "MDLANM" props, one per entry (null where none was made); owned by their loaders.
    std::vector<CStageAnimation*> animations;
};

}  // namespace stage
