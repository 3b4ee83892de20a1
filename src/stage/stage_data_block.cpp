#include "src/stage/stage_data_block.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "engine/system/debug_output.h"
#include "port/utf8_file.h"
#include "src/action/action_manager.h"
#include "src/file/file_archive.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_base.h"
#include "src/file/file_camera.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_texture.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_stage_area.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage/stage_data_display.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_light_files.h"
#include "src/stage/stage_mesh_load.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_occlusion_file.h"
#include "src/stage/stage_prop_anim.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_range_check_file.h"
#include "src/stage/stage_swing_tree.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "src/stage/stage_sh_grid.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_hotel_door.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_placement.h"

namespace stage {

namespace {
namespace stage_data_block {

constexpr char kProfileRoot[] = "data/stage/PROFILE";
constexpr char kDataRoot[] = "data/stage";

// The stage-mesh kinds and the render list each fills (-1: none).
int32_t RenderListOfKind(uint32_t kind) {
    switch (kind) {
        case kKindMdlNrm: return CStageDataRender::kNormal;
        case kKindMdlLow: return CStageDataRender::kLow;
        case kKindMdlSky: return CStageDataRender::kSky;
        case kKindMdlGnd: return CStageDataRender::kGround;
        case kKindMdlGnr: return CStageDataRender::kGround2;
        case kKindMdlFar: return CStageDataRender::kFar;
        case kKindMdlWat: return CStageDataRender::kWater;
        case kKindMdlRf2: return CStageDataRender::kReflection2;
        default: return -1;
    }
}

bool IsStageMeshKind(uint32_t kind) {
    return kind == kKindMdlNrm || kind == kKindMdlSky || kind == kKindMdlGnd || kind == kKindMdlGnr ||
           kind == kKindMdlFar || kind == kKindMdlWat || kind == kKindMdlRf1 || kind == kKindMdlRf2;
}

CActionStageDraw* BlockDrawAction() {
    return dynamic_cast<CActionStageDraw*>(GetActionById(kStageDrawActionId));
}

// Where a block's light files go and come back from: the test's receiver when one is linked, else the
// light managers.
IStageLightReceiver& LightReceiver() {
    return g_stageBlockLinks.lights != nullptr ? *g_stageBlockLinks.lights : StageLightManagers();
}

}  // namespace stage_data_block
}  // namespace

void StageDrawSwitch(int32_t which, bool on) {
    CActionStageDraw* draw = stage_data_block::BlockDrawAction();
    if (draw == nullptr) return;
    CActionStageDraw::CSwitch* sw = which == 0   ? static_cast<CActionStageDraw::CSwitch*>(draw->glareSwitch)
                                    : which == 1 ? static_cast<CActionStageDraw::CSwitch*>(draw->reflectionSwitch)
                                    : which == 2 ? static_cast<CActionStageDraw::CSwitch*>(draw->waterSwitch)
                                                 : nullptr;
    if (sw == nullptr) return;
    if (on)
        sw->On();
    else
        sw->Off();
}

int32_t StageDataKindHeap(uint32_t kind, int32_t stageId) {
    switch (kind) {
        case 0:
        case 3:
        case 38:
            return -1;
        case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        case 32: case 33: case 40: case 41:
            return vqd::eHEAP_CATEGORY_TEMP;
        case 16:
            return (stageId == 86 || stageId == 119) ? vqd::eHEAP_CATEGORY_TEMP : vqd::eHEAP_CATEGORY_STAGE;
        case 23:
            return vqd::eHEAP_CATEGORY_STAGE;
        default:
            return kind < kProfileKindCount ? int32_t(vqd::eHEAP_CATEGORY_INSTANCE) : -1;
    }
}

uint32_t StageDataKindLoadMode(uint32_t kind, uint32_t blockMode, bool stageLoaded) {
    switch (kind) {
        case 2: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 15:
            return stageLoaded ? 0u : blockMode;
        case 40:
            return 0;
        case 41:
            return 1;
        default:
            return blockMode;
    }
}

bool StageDataKindLoads(uint32_t kind) { return kind < kProfileKindCount && kind != 0 && kind != 3 && kind != 38; }

bool ColorCorrectionNumber(const char* path, int32_t* number) {
    if (number != nullptr) *number = 0;
    if (path == nullptr) return false;
    const char* ext = std::strstr(path, ".ccr");
    if (ext == nullptr || ext - path < 4) return false;
    const char* p = ext - 4;
    const char* end = ext;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int32_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    if (number != nullptr) *number = negative ? -value : value;
    return true;
}

uint32_t ColorCorrectionKindOfWeather(int32_t weather) {
    return weather == 1 ? kKindCcrRai : weather == 2 ? kKindCcrWet : kKindCcrFin;
}

CStageData::CStageData(CActionStage* stage, const StageProfileEntry& entry, CStageArea* owner, int32_t active,
                       int32_t mode)
    : stageAction(stage), loadMode(mode), area(owner), areaActive(active) {
    const char* folder = StageFolderName(stage != nullptr ? stage->m_stageId : -1);
    const char* areaName = owner != nullptr ? owner->areaDir : "";
    const int n = std::snprintf(profilePath, sizeof profilePath, "%s/%s/%s%s", stage_data_block::kProfileRoot,
                                folder != nullptr ? folder : "", areaName, entry.name != nullptr ? entry.name : "");
    if (n < 0 || size_t(n) >= sizeof profilePath || folder == nullptr) {
        vqd::debug_printf_utf8("stage data: profile path of %s does not fit, block left empty\n",
                               entry.name != nullptr ? entry.name : "");
        profilePath[0] = '\0';
    }
    if (profilePath[0] != '\0') {
        CFileStageProfileFile file(profilePath, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 1);
        file.WaitLoaded();
        profile = file.TakeProfile();
    }
    if (!profile) profile = std::make_unique<CFileStageProfile>();
    Construct(entry);
}

CStageData::CStageData(CActionStage* stage, const StageProfileEntry& entry, CStageArea* owner, int32_t active,
                       int32_t mode, std::unique_ptr<CFileStageProfile> parsed, const char* path)
    : stageAction(stage), loadMode(mode), area(owner), areaActive(active), profile(std::move(parsed)) {
    std::snprintf(profilePath, sizeof profilePath, "%s", path != nullptr ? path : "");
    if (!profile) profile = std::make_unique<CFileStageProfile>();
    Construct(entry);
}

void CStageData::Construct(const StageProfileEntry& entry) {
    displayMask = entry.variantMask;
    expectedFlag = entry.tagMode;
    entryCount = profile->EntryCount();
    uint32_t perKind[kProfileKindCount] = {};
    for (uint32_t i = 0; i < entryCount; ++i) {
        StageProfileEntry& line = profile->MutableEntry(i);
        line.variantMask = displayMask;
        line.tagNumber = entry.tagNumber;
        // Lines under an unknown section have no list.
        if (line.kind < kProfileKindCount) ++perKind[line.kind];
    }
    for (uint32_t k = 0; k < kProfileKindCount; ++k) {
        if (perKind[k] == 0) continue;
        lists[k].reserve(perKind[k]);
        listAllocated[k] = true;
    }
    if (stageAction != nullptr) sceneFlagBit = stageAction->GetSceneFlagIndex(entry.tagNumber);
}

CStageData::~CStageData() {
    ReleaseFiles();
    swingTrees.reset();
    profile.reset();
}

void CStageData::ReleaseFiles() {
    // What was made from the files goes before any file it was made from.
    UnregisterParticleData();
    // The colour-correction regions point into the files' own memory: an area streaming out mid-stage must
    // not leave them reading it once it is freed.
    if (g_stageDataHooks.forgetColorCorrection != nullptr)
        for (uint32_t kind : {uint32_t(kKindCcrFin), uint32_t(kKindCcrRai), uint32_t(kKindCcrWet)})
            for (const Item& item : lists[kind])
                if (item.file && item.file->buffer != nullptr)
                    g_stageDataHooks.forgetColorCorrection(item.file->buffer, item.file->size);
    // The trees' groups hold models loaded for them; the manager's destructor removes every group.
    swingTrees.reset();
    for (CFileBase* f : loaderArrays[kKindLayout])
        if (f != nullptr) static_cast<CFileRObjLayout*>(f)->RemoveObjects(-1, 1);
    for (int32_t which = 0; which < 3; ++which) {
        const uint32_t bit = 1u << which;
        if ((switchFlags & bit) == 0) continue;
        StageDrawSwitch(which, false);
        switchFlags &= ~bit;
    }
    if (!partLayouts.empty()) DestroyLayoutStageParts(partLayouts.data(), uint32_t(partLayouts.size()));
    // The street traffic's driver and car-light meshes may be this block's part meshes, also when no car
    // part is left to reset them: forget them before the meshes go.
    for (const auto& mesh : partMeshes) {
        if (g_StreetTraffic.driverMesh == mesh.get() || g_StreetTraffic.carLightMesh == mesh.get()) {
            ResetStreetTrafficMeshes();
            break;
        }
    }
    partMeshes.clear();
    partMeshNumbers.clear();
    // Hotel doors of other blocks may hold this block's door collision file and instances of its set.
    for (CFileBase* f : loaderArrays[kKindStColi])
        if (f != nullptr) CStagePartsHotelDoorModel::ForgetCollisionFile(static_cast<CFileKelthColi*>(f));
    // The light data is detached only while it is this block's: another block's data stays installed.
    if (CActionSHLightManager* sh = GetSHLightManager(); sh != nullptr && installedSHData != nullptr) {
        for (uint32_t i = 0; i < counts[kKindLgtShl]; ++i) {
            const SHLightData* data = sh->Data();
            if (data != nullptr && data->Data() == installedSHData) sh->ClearData();
        }
    }
    installedSHData = nullptr;
    // The light manager lists the point-light banks handed over by pointer into their data.
    if (lightsHandedOver) {
        IStageLightReceiver& to = stage_data_block::LightReceiver();
        ReleaseStageLights(LightFiles(), to);
        lightsHandedOver = false;
    }
    // The stage keeps pointers into the area-information and configuration files: drop them first.
    if (stageAction != nullptr && stageAction->stageAreaText != nullptr) {
        for (const Item& item : lists[kKindArInfo])
            if (item.file.get() == stageAction->stageAreaText) {
                stageAction->stageAreaText = nullptr;
                stageAction->currentAreaText = nullptr;
            }
    }
    if (stageAction != nullptr && stageAction->streaming.areaFile != nullptr) {
        for (const Item& item : lists[kKindArInfo])
            if (item.file.get() == stageAction->streaming.areaFile) {
                stageAction->streaming.areaFile = nullptr;
                stageAction->streaming.currentAreaRecord = nullptr;
            }
    }
    DropConfigSlots();
    configFiles.clear();
    // The stage's ground probes must not keep a set this block's loaders are about to remove.
    if (stageAction != nullptr) {
        for (uint32_t kind : {uint32_t(kKindStColi), uint32_t(kKindEfColi)}) {
            int32_t& handle = kind == kKindStColi ? stageAction->m_collisionHandle : stageAction->m_effectCollisionHandle;
            for (CFileBase* f : loaderArrays[kind])
                if (f != nullptr && handle != -1 && uint32_t(handle) == static_cast<CFileKelthColi*>(f)->collisionSet)
                    handle = -1;
        }
    }
    // An area that streams out takes its ranges with it, so one that streams in again has them once.
    if (stageAction != nullptr && stageAction->rangeChecks != nullptr) stageAction->rangeChecks->UnloadRangesOf(this);
    // The stage's rain area may hold this block's rain file or map.
    if (stageAction != nullptr && stageAction->rain != nullptr) {
        for (const Item& item : lists[kKindStRain]) stageAction->rain->ForgetLoader(item.file.get());
        for (const Item& item : lists[kKindStRMap]) stageAction->rain->ForgetLoader(item.file.get());
    }
    // No draw may walk a list whose loaders are going, and the stage's special props may be this block's.
    for (auto& list : renderLists) list.clear();
    if (stageAction != nullptr)
        for (CStageAnimation*& slot : stageAction->specialMeshes.slots)
            for (CStageAnimation* a : animations)
                if (slot != nullptr && slot == a) slot = nullptr;
    animations.clear();
    SyncRender();
    for (uint32_t k = 0; k < kProfileKindCount; ++k) {
        for (Item& item : lists[k]) item.file.reset();
        lists[k].clear();
        loaderArrays[k].clear();
        counts[k] = 0;
    }
    partLayouts.clear();
}

bool CStageData::LinePath(const char* name, char* out, size_t size) const {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    // The block's files sit in the stage folder that mirrors the profile's: whatever stands before the
    // profile folder, "data/stage/" and what follows it, cut after the last separator. A profile path
    // outside the profile folder gives no folder, and the lines are the bare entry names.
    const std::string_view path(profilePath);
    constexpr std::string_view kProfileFolder = "data/stage/profile/";
    size_t at = std::string_view::npos;
    for (size_t i = 0; i + kProfileFolder.size() <= path.size() && at == std::string_view::npos; ++i) {
        bool same = true;
        for (size_t k = 0; k < kProfileFolder.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(path[i + k])) == kProfileFolder[k];
        if (same) at = i;
    }
    std::string folder;
    if (at != std::string_view::npos) {
        folder.assign(path.substr(0, at));
        folder += stage_data_block::kDataRoot;
        folder += '/';
        folder.append(path.substr(at + kProfileFolder.size()));
        const size_t cut = folder.find_last_of("/\\:");
        folder.resize(cut != std::string::npos ? cut + 1 : 0);
    }
    const int n = std::snprintf(out, size, "%s%s", folder.c_str(), name != nullptr ? name : "");
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

CFileBase* CStageData::Loader(uint32_t kind, uint32_t i) const {
    if (kind >= kProfileKindCount || i >= lists[kind].size()) return nullptr;
    return lists[kind][i].file.get();
}

const char* CStageData::LineName(uint32_t kind, uint32_t i) const {
    if (kind >= kProfileKindCount || i >= lists[kind].size()) return nullptr;
    return lists[kind][i].name;
}

std::unique_ptr<CFileBase> CStageData::MakeLoader(uint32_t kind, const char* name, int32_t stageId,
                                                  bool stageLoaded) {
    char path[260];
    if (kind == kKindMemArc) {
        // A mounted archive sits beside the stage folders: "data/stage/" and the entry name.
        const int n = std::snprintf(path, sizeof path, "%s/%s", stage_data_block::kDataRoot, name);
        if (n < 0 || size_t(n) >= sizeof path) path[0] = '\0';
    } else if (!LinePath(name, path, sizeof path)) {
        path[0] = '\0';
    }
    if (path[0] == '\0') {
        vqd::debug_printf_utf8("stage data: path of %s does not fit, line skipped\n", name);
        return nullptr;
    }
    const uint32_t heap = uint32_t(StageDataKindHeap(kind, stageId));
    const uint32_t mode = StageDataKindLoadMode(kind, uint32_t(loadMode), stageLoaded);
    if (stage_data_block::IsStageMeshKind(kind)) return std::make_unique<CFileMeshStage>(path, heap, mode);
    switch (kind) {
        case kKindMdlSdv:
        case kKindMdlSdm:
            return std::make_unique<CFileMeshStageShadow>(path, heap, mode);
        case kKindMdlPrg:
            return std::make_unique<CFileMeshStagePart>(path, heap, mode);
        case kKindMdlAnm:
            return std::make_unique<CFileStageAnim>(path, mode);
        case kKindArInfo:
            return std::make_unique<CFileStageArea>(path, heap, mode, 0);
        case kKindPrgLay:
            return std::make_unique<CFileStagePgl>(path, heap, mode, 0);
        case kKindCamDat:
            return std::make_unique<CFileCamera>(path, heap, mode, 0);
        case kKindPtcDds:
        case kKindAlwDds:
            // Particle textures (kind 3) and textures kept loaded (kind 1), made as soon as their data is in.
            return std::make_unique<CFileTexture>(path, heap, kind == kKindPtcDds ? 3u : 1u, true, 0, 0, 0, false);
        case kKindStColi:
        case kKindEfColi:
            return std::make_unique<CFileKelthColi>(path, heap, mode, 0);
        case kKindOccDat:
            return std::make_unique<CFileOcclusion>(path, heap, mode, 0);
        case kKindLayout:
        case kKindLayAri:
            return std::make_unique<CFileRObjLayout>(path, heap, mode, 0);
        case kKindIsrDat:
            return std::make_unique<CFileStageRange>(path, heap, mode, 0);
        case kKindStRain:
            return std::make_unique<CFileStageRain>(path, heap, mode, 0);
        case kKindStRMap:
            return std::make_unique<CFileStageRainMap>(path, heap, mode, 0);
        case kKindSwTree:
            return std::make_unique<CFileSwingTree>(path, heap, mode, 0);
        case kKindTexArc: {
            // The stage's packs are archive loaders (its pack io makes CFileArchiveTex objects).
            auto* preload = stageAction != nullptr ? static_cast<CFileArchiveTex*>(stageAction->texturePacks.texturePack)
                                                   : nullptr;
            if (preload != nullptr) {
                char wanted[vqd::kPathChars];
                FormatPathBuffer(wanted, path);
                if (std::strcmp(preload->path, wanted) == 0) {
                    // The stage started this very pack ahead of the block: adopt it without a second read.
                    stageAction->texturePacks.texturePack = nullptr;
                    preload->RegisterAll();
                    return std::unique_ptr<CFileBase>(preload);
                }
                stageAction->texturePacks.ReleaseTexturePack();
            }
            return std::make_unique<CFileArchiveTex>(path, heap, 1, nullptr, 0, false, true);
        }
        case kKindMemArc: {
            auto archive = std::make_unique<CFileArchiveBase>(path, heap, nullptr, mode);
            SetMeshTextureFolder(archive->mountPath);
            return archive;
        }
        default:
            return std::make_unique<CFileBase>(path, heap, mode, 0);
    }
}

void CStageData::CreateLoaders() {
    const int32_t stageId = stageAction != nullptr ? stageAction->m_stageId : -1;
    const bool stageLoaded = stageAction != nullptr && (stageAction->stageStateFlags & CActionStage::kStageLoaded) != 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const StageProfileEntry& line = profile->Entry(i);
        const uint32_t kind = line.kind;
        if (kind >= kProfileKindCount) continue;
        Item item;
        item.name = line.name;
        if (StageDataKindLoads(kind)) {
            item.file = MakeLoader(kind, line.name, stageId, stageLoaded);
            if (!item.file) continue;
        } else if (kind != kKindProfName) {
            // "MDLLOW" and "STREET" lines are counted and skipped: their lists stay empty.
            continue;
        }
        CFileBase* raw = item.file.get();
        if (const int32_t list = stage_data_block::RenderListOfKind(kind); list >= 0 && raw != nullptr)
            renderLists[list].push_back(static_cast<CFileMeshStage*>(raw));
        if (kind == kKindPrgLay && raw != nullptr) partLayouts.push_back(static_cast<CFileStagePgl*>(raw));
        lists[kind].push_back(std::move(item));
        loaderArrays[kind].push_back(raw);
        counts[kind] = uint32_t(lists[kind].size());
    }
    vqd::heap_pop_category();
    SyncRender();
}

void CStageData::SyncRender() {
    for (uint32_t l = 0; l < CStageDataRender::kListCount; ++l) {
        render.lists[l].loaders = renderLists[l].empty() ? nullptr : renderLists[l].data();
        render.lists[l].count = int32_t(renderLists[l].size());
    }
    render.animations = animations.empty() ? nullptr : animations.data();
    render.animationCount = int32_t(animations.size());
    render.visible = visible;
    render.contentFlags = contentFlags;
    render.alternateModel = uint8_t(alternateModel != 0);
}

CStageMesh* CStageData::StageMesh(uint32_t kind, uint32_t i) const {
    if (!stage_data_block::IsStageMeshKind(kind) || i >= lists[kind].size()) return nullptr;
    auto* file = static_cast<CFileMeshStage*>(lists[kind][i].file.get());
    return file != nullptr ? file->GetMesh() : nullptr;
}

CMesh* CStageData::PartMesh(uint32_t i) const {
    if (i >= lists[kKindMdlPrg].size()) return nullptr;
    auto* file = static_cast<CFileMeshStagePart*>(lists[kKindMdlPrg][i].file.get());
    return file != nullptr ? file->GetMesh() : nullptr;
}

bool CStageData::AreFilesLoaded() {
    // Every loader is asked every time: asking is what moves the queued mesh builds on.
    bool all = true;
    for (uint32_t k = 1; k < kProfileKindCount; ++k)
        for (const Item& item : lists[k])
            if (item.file && !item.file->IsLoaded()) all = false;
    if (!all) return false;
    // The layouts' objects must have their resources before the block is ready.
    for (uint32_t kind : {uint32_t(kKindLayout), uint32_t(kKindLayAri)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr && !static_cast<CFileRObjLayout*>(f)->ResourcesReady()) return false;
    return true;
}

void CStageData::SpawnLayoutObjects() {
    for (CFileBase* f : loaderArrays[kKindLayout])
        if (f != nullptr) static_cast<CFileRObjLayout*>(f)->RemoveObjects(-1, 1);
    for (CFileBase* f : loaderArrays[kKindLayout])
        if (f != nullptr) static_cast<CFileRObjLayout*>(f)->SpawnObjects(1, -1);
}

void CStageData::ShowLayoutObjects() {
    for (uint32_t kind : {uint32_t(kKindLayout), uint32_t(kKindLayAri)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr) static_cast<CFileRObjLayout*>(f)->ShowObjects();
}

void CStageData::HideLayoutObjects() {
    for (uint32_t kind : {uint32_t(kKindLayout), uint32_t(kKindLayAri)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr) static_cast<CFileRObjLayout*>(f)->HideObjects();
}

bool CStageData::FilesArrived() const {
    for (uint32_t k = 0; k < kProfileKindCount; ++k)
        for (const Item& item : lists[k])
            if (item.file && !item.file->IsLoaded()) return false;
    return true;
}

// Settled: running, or every loader has ended (a cancelled block's loaders included).
bool CStageData::IsSettled() const {
    if (state == kDataRunning) return true;
    // Tree groups let go of their model loads before the block counts as settled.
    if (swingTrees) {
        swingTrees->Update();
        if (swingTrees->IsAllReleased() == 0) return false;
    }
    return FilesArrived();
}

void CStageData::Step() {
    switch (state) {
        case kDataCreateLoaders:
            CreateLoaders();
            state = kDataWaitFiles;
            break;
        case kDataWaitFiles:
            if (!AreFilesLoaded()) break;
            state = kDataTreesA;
            [[fallthrough]];
        case kDataTreesA:
            CreateSwingTreeManager();
            state = kDataTreesB;
            [[fallthrough]];
        case kDataTreesB:
            // The block is ready once every tree group has its models.
            if (swingTrees) {
                swingTrees->Update();
                if (swingTrees->IsAllReady() == 0) break;
            }
            state = kDataReady;
            break;
        case kDataSetUp:
            SetUp();
            state = kDataRunning;
            [[fallthrough]];
        case kDataRunning:
            UpdateDisplay();
            UpdateAnimations();
            if (swingTrees) swingTrees->Update();
            break;
        default:
            break;
    }
}

void CStageData::SetUp() {
    ++setUpSteps;
    HandOverLights();
    RegisterCollision();
    // The occluders go to the culling from here, on the game thread, not from the file's data hook.
    for (CFileBase* f : loaderArrays[kKindOccDat])
        if (f != nullptr) static_cast<CFileOcclusion*>(f)->Install();
    RegisterColorCorrection();
    StartAnimations();
    RegisterCameras();
    InstallAreaFile();
    HandOverRangesAndRain();
    FillConfig();
    SpawnLayoutObjects();
    MakePartMeshes();
    if (!partLayouts.empty()) PlaceStageParts(partLayouts.data(), uint32_t(partLayouts.size()), area);
    RequestGlare();
    // "MDLRF1" meshes alone do not need the reflection pass.
    if (counts[kKindMdlRf2] != 0 && (switchFlags & kSwitchReflection) == 0) {
        StageDrawSwitch(1, true);
        switchFlags |= kSwitchReflection;
    }
    if (counts[kKindMdlWat] != 0 && (switchFlags & kSwitchWater) == 0) {
        StageDrawSwitch(2, true);
        switchFlags |= kSwitchWater;
    }
    if (swingTrees) swingTrees->Enable();
    RegisterParticleData();
    contentFlags = 0;
    if (counts[kKindMdlRf2] != 0) contentFlags |= 2;
    if (counts[kKindMdlWat] != 0) contentFlags |= 4;
    SyncRender();
    // A fresh block first applies its off state; the activity test then applies the real one.
    ApplyActive();
}

void CStageData::RegisterCollision() {
    for (uint32_t kind : {uint32_t(kKindStColi), uint32_t(kKindEfColi)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr) static_cast<CFileKelthColi*>(f)->RegisterArrived();
    if (stageAction == nullptr) return;
    // The stage probes the ground against the first block's first stage and effect collision.
    auto firstSet = [this](uint32_t kind) -> int32_t {
        if (loaderArrays[kind].empty() || loaderArrays[kind][0] == nullptr) return -1;
        const uint32_t set = static_cast<CFileKelthColi*>(loaderArrays[kind][0])->collisionSet;
        return set != ct::kInvalidHandle ? int32_t(set) : -1;
    };
    if (stageAction->m_collisionHandle == -1) stageAction->m_collisionHandle = firstSet(kKindStColi);
    if (stageAction->m_effectCollisionHandle == -1) stageAction->m_effectCollisionHandle = firstSet(kKindEfColi);
}

void CStageData::ResetCollision(bool on) {
    // SetActive passes over files without a set.
    for (CFileBase* f : loaderArrays[kKindStColi]) CFileKelthColi::SetActive(static_cast<CFileKelthColi*>(f), 0);
    if (!on) return;
    for (CFileBase* f : loaderArrays[kKindStColi]) CFileKelthColi::SetActive(static_cast<CFileKelthColi*>(f), 1);
}

void CStageData::HandOverRangesAndRain() {
    if (stageAction == nullptr) return;
    if (counts[kKindIsrDat] != 0 && stageAction->rangeChecks != nullptr) {
        std::vector<CFileStageRange*> files;
        for (CFileBase* f : loaderArrays[kKindIsrDat]) files.push_back(static_cast<CFileStageRange*>(f));
        stageAction->rangeChecks->LoadRanges(files.data(), uint32_t(files.size()), this);
    }
    if (stageAction->rain == nullptr) return;
    if (counts[kKindStRain] != 0) {
        std::vector<CFileStageRain*> files;
        for (CFileBase* f : loaderArrays[kKindStRain]) files.push_back(static_cast<CFileStageRain*>(f));
        stageAction->rain->SetRainFile(files.data(), uint32_t(files.size()));
    }
    if (counts[kKindStRMap] != 0) {
        std::vector<CFileStageRainMap*> files;
        for (CFileBase* f : loaderArrays[kKindStRMap]) files.push_back(static_cast<CFileStageRainMap*>(f));
        stageAction->rain->SetRainMapFile(files.data(), uint32_t(files.size()));
    }
}

bool CStageData::CreateSwingTreeManager() {
    if (counts[kKindSwTree] == 0) return false;
    // The manager and its groups live as long as the stage: they allocate from the top of the game heap,
    // and each group keeps the flag it was made under.
    vqd::bool_stack_push(1);
    swingTrees = std::make_unique<CSwingTreeManager>(stageAction);
    for (CFileBase* f : loaderArrays[kKindSwTree])
        if (f != nullptr && f->IsLoaded() && f->result == 1) swingTrees->AddGroup(static_cast<CFileSwingTree*>(f));
    vqd::bool_stack_pop();
    return true;
}

void CStageData::SetMeshTexture(uint32_t slot, uint32_t texture) {
    if (render.visible == 0) return;
    for (uint32_t i = 0; i < lists[kKindMdlNrm].size(); ++i)
        if (CStageMesh* mesh = StageMesh(kKindMdlNrm, i)) mesh->SetRenderTexture(slot, texture);
}

void CStageData::RefreshMeshLights() {
    if (render.visible == 0) return;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_world_matrix(kIdentity);
    for (uint32_t kind : {uint32_t(kKindMdlNrm), uint32_t(kKindMdlLow), uint32_t(kKindMdlGnd), uint32_t(kKindMdlGnr)})
        for (uint32_t i = 0; i < lists[kind].size(); ++i) StageMeshRefreshLights(StageMesh(kind, i));
}

void CStageData::RestoreMeshTextures() {
    if (render.visible == 0) return;
    for (uint32_t i = 0; i < lists[kKindMdlNrm].size(); ++i)
        if (CStageMesh* mesh = StageMesh(kKindMdlNrm, i)) mesh->RestoreRenderTextures();
}

void CStageData::MakePartMeshes() {
    partMeshes.clear();
    partMeshNumbers.clear();
    for (uint32_t i = 0; i < lists[kKindMdlPrg].size(); ++i) {
        CMesh* mesh = PartMesh(i);
        if (mesh == nullptr) continue;
        partMeshes.push_back(std::make_unique<CStageBlockPartMesh>(mesh));
        partMeshNumbers.push_back(lists[kKindMdlPrg][i].file->trailingNumber);
    }
}

IStagePartMesh* CStageData::PartMeshById(uint16_t id) const {
    for (size_t i = 0; i < partMeshes.size(); ++i)
        if (partMeshNumbers[i] == id) return partMeshes[i].get();
    return nullptr;
}

void CStageData::RegisterCameras() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    if (cameras == nullptr) return;
    std::vector<CFileCamera*> files;
    files.reserve(lists[kKindCamDat].size());
    for (const Item& item : lists[kKindCamDat]) files.push_back(static_cast<CFileCamera*>(item.file.get()));
    // Also with no camera file: the registration gives the free camera the stage's framing.
    cameras->RegisterStageCameras(files.empty() ? nullptr : files.data(), uint32_t(files.size()));
}

void CStageData::StartAnimations() {
    animations.clear();
    for (CFileBase* f : loaderArrays[kKindMdlAnm])
        animations.push_back(f != nullptr ? static_cast<CFileStageAnim*>(f)->CreateAnimation() : nullptr);
    for (CStageAnimation* a : animations)
        if (a != nullptr) a->ChooseNearLights();
    SyncRender();
}

void CStageData::UpdateAnimations() {
    if (animations.empty()) return;
    // The props stand in world space: their poses are evaluated under the identity.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack()) stack->load(kIdentity);
    for (CStageAnimation* a : animations)
        if (a != nullptr) a->ApplyPose();
}

void CStageData::RequestGlare() {
    if ((switchFlags & kSwitchGlare) != 0) return;
    static constexpr uint32_t kGlareKinds[] = {kKindMdlNrm, kKindMdlLow, kKindMdlSky,
                                               kKindMdlFar, kKindMdlGnd, kKindMdlGnr};
    for (uint32_t kind : kGlareKinds) {
        for (uint32_t i = 0; i < lists[kind].size(); ++i) {
            const CStageMesh* mesh = StageMesh(kind, i);
            if (mesh == nullptr || (StageMeshGroupMask(mesh) & 0xFF00u) == 0) continue;
            StageDrawSwitch(0, true);
            switchFlags |= kSwitchGlare;
            return;
        }
    }
    // Then the model of every animated prop.
    for (CFileBase* f : loaderArrays[kKindMdlAnm]) {
        const CMesh* mesh = f != nullptr ? static_cast<CFileStageAnim*>(f)->GetMesh() : nullptr;
        if (mesh == nullptr || (StageMeshGroupMask(mesh) & 0xFF00u) == 0) continue;
        StageDrawSwitch(0, true);
        switchFlags |= kSwitchGlare;
        return;
    }
}

StageLightFiles CStageData::LightFiles() {
    StageLightFiles files;
    files.dlb = LoaderArray(kKindLgtDlb), files.dlbCount = counts[kKindLgtDlb];
    files.plb = LoaderArray(kKindLgtPlb), files.plbCount = counts[kKindLgtPlb];
    files.lsc = LoaderArray(kKindLgtLsc), files.lscCount = counts[kKindLgtLsc];
    files.clb = LoaderArray(kKindLgtClb), files.clbCount = counts[kKindLgtClb];
    files.shl = LoaderArray(kKindLgtShl), files.shlCount = counts[kKindLgtShl];
    return files;
}

void CStageData::HandOverLights() {
    const StageLightFiles files = LightFiles();
    IStageLightReceiver& to = stage_data_block::LightReceiver();
    HandOverStageLights(files, to);
    lightsHandedOver = true;
    // The point-light tables the light manager loaded from these files may differ from the ones the
    // running blocks' meshes chose their lights from.
    if (stageAction != nullptr && files.plbCount + files.clbCount != 0) stageAction->RebindLights();
    // Remember the data this block installed, so that its release detaches only its own.
    installedSHData = nullptr;
    if (CActionSHLightManager* sh = GetSHLightManager(); sh != nullptr && sh->Data() != nullptr)
        for (CFileBase* file : loaderArrays[kKindLgtShl])
            if (file != nullptr && file->buffer != nullptr && sh->Data()->Data() == file->buffer)
                installedSHData = file->buffer;
}

void CStageData::InstallAreaFile() {
    if (stageAction == nullptr) return;
    for (const Item& item : lists[kKindArInfo]) {
        auto* file = static_cast<CFileStageArea*>(item.file.get());
        if (file != nullptr && file->result == 1 && !file->DefaultAreas().empty() && stageAction->stageAreaText != file) {
            stageAction->stageAreaText = file;
            stageAction->currentAreaText = nullptr;
            stageAction->areaListChanged = 1;
        }
        if (file == nullptr || file->result != 1 || file->RecordCount() == 0) continue;
        if (stageAction->streaming.areaFile != file) {
            stageAction->streaming.areaFile = file;
            stageAction->streaming.currentAreaRecord = nullptr;
            stageAction->streaming.areaSetChanged = 1;
        }
        return;
    }
}

void CStageData::DropConfigSlots() {
    if (stageAction == nullptr || stageAction->stageConfig == nullptr || configFiles.empty()) return;
    // The slots point at this block's file records: none may outlive them.
    for (const StageConfigFile*& slot : stageAction->stageConfig->slots)
        for (const StageConfigFile& f : configFiles)
            if (slot == &f) slot = nullptr;
}

void CStageData::FillConfig() {
    if (stageAction == nullptr || stageAction->stageConfig == nullptr || area == nullptr || area->areaId != -1) return;
    if (lists[kKindConfig].empty()) return;
    DropConfigSlots();
    configFiles.clear();
    configFiles.reserve(lists[kKindConfig].size());
    for (const Item& item : lists[kKindConfig]) {
        StageConfigFile f;
        if (item.file) {
            f.data = static_cast<const uint8_t*>(item.file->buffer);
            f.size = item.file->size;
            f.result = item.file->result;
        }
        configFiles.push_back(f);
    }
    stageAction->stageConfig->Fill(configFiles.data(), uint32_t(configFiles.size()));
}

void CStageData::RegisterColorCorrection() {
    const int32_t weather = stageAction != nullptr ? stageAction->weather : 0;
    uint32_t kind = ColorCorrectionKindOfWeather(weather);
    if (lists[kind].empty()) kind = kKindCcrFin;
    for (Item& item : lists[kind]) {
        if (!item.file) continue;
        int32_t number = 0;
        // A file whose path has no ".ccr" has no number in its name: it is left out.
        if (!ColorCorrectionNumber(item.file->path, &number)) continue;
        if (g_stageDataHooks.registerColorCorrection == nullptr) continue;
        void* bytes = item.file->buffer;
        // The block keeps the mark itself: another block may hold its region's slot by now, so the slot
        // cannot tell whether this memory was converted.
        const bool converted = bytes != nullptr && item.convertedColor == bytes;
        if (g_stageDataHooks.registerColorCorrection(number, bytes, item.file->size, converted) == 0)
            item.convertedColor = bytes;
    }
}

void CStageData::CancelLoads() {
    // The trees let go of their model loads before the block's own loaders are cancelled.
    if (swingTrees) swingTrees->RequestRelease();
    for (uint32_t k = 1; k < kProfileKindCount; ++k)
        for (Item& item : lists[k])
            if (item.file) item.file->CancelLoad();
    state = kDataCancelled;
    visible = 0;
    render.visible = 0;
}

void CStageData::UpdateDisplay() {
    BlockDisplayInput in;
    in.displayMask = displayMask;
    in.overrideMask = overrideMask;
    in.gameStateBits = GameStateBits(IsMissionFlagBit29() != 0, IsMissionFlagBit30() != 0, IsMissionFlagBit31() != 0);
    in.sceneFlagBit = sceneFlagBit;
    in.showAll = stageAction != nullptr && stageAction->showAllBlocks != 0;
    if (sceneFlagBit != -1 && overrideMask == 0 && stageAction != nullptr) {
        const int32_t stageId = stageAction->m_stageId;
        const uint16_t group = (stageId >= 0 && stageId < kStageCount) ? stageAction->sceneFlagGroup[stageId]
                                                                       : CActionStage::kNoFlagGroup;
        in.flagMatches = group != CActionStage::kNoFlagGroup &&
                         CScenarioState::TestFlag(group, sceneFlagBit, int32_t(expectedFlag)) != 0;
    }
    const int32_t decided = DecideBlockShown(in);
    if (decided != shown) {
        shown = decided;
        ApplyActive();
        visible = shown;
        render.visible = visible;
    }
}

void CStageData::RegisterParticleData() {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    // The stage data names its particle textures by their own paths: no pack folder goes in front.
    particles->SetTextureFolder("");
    for (const Item& item : lists[kKindPtcPib])
        if (item.file && item.file->buffer != nullptr) particles->AddSource(item.file->buffer, item.file->size, 1);
    for (const Item& item : lists[kKindPtcIoe])
        if (item.file && item.file->buffer != nullptr) {
            particles->RegisterEmitterData(item.file->buffer);
            // The placed sets play hidden under the data's owner group; a restart plays them afresh.
            particles->ReleaseOwner(item.file->buffer);
            particles->PlayPlacedSet(static_cast<uint8_t*>(item.file->buffer), item.file->size);
            particles->SetOwnerHidden(shown == 1 ? 1 : 0, item.file->buffer);
        }
}

void CStageData::UnregisterParticleData() {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    for (const Item& item : lists[kKindPtcIoe])
        if (item.file && item.file->buffer != nullptr) {
            particles->UnregisterEmitterData(item.file->buffer);
            particles->ReleaseOwner(item.file->buffer);
        }
}

void CStageData::SetParticleDataActive(bool on) {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    for (const Item& item : lists[kKindPtcIoe])
        if (item.file && item.file->buffer != nullptr) {
            particles->SetEmitterDataActive(item.file->buffer, on);
            particles->SetOwnerHidden(on ? 1 : 0, item.file->buffer);
        }
}

void CStageData::ApplyActive() {
    ResetCollision(shown == 1);
    if (shown == 1) ShowLayoutObjects();
    else HideLayoutObjects();
    SetParticleDataActive(shown == 1);
    // The parts placed from the layouts follow the word in their next update.
    for (CFileStagePgl* layout : partLayouts) layout->activeWord = shown == 1 ? 1 : 0;
    // The rain streaks of an inactive block stop with it.
    for (CFileBase* f : loaderArrays[kKindStRain])
        if (f != nullptr) static_cast<CFileStageRain*>(f)->streakSwitch = shown == 1 ? 1 : 0;
    if (g_stageDataHooks.applyContent != nullptr) g_stageDataHooks.applyContent(this, shown);
}

void CStageData::ForceActivityRefresh() { shown = -1; }

void CStageData::Restart() {
    shown = -1;
    if (state != kDataRunning) return;
    // A restarted stage takes the block's particle data anew, whether or not it keeps the objects.
    UnregisterParticleData();
    RegisterParticleData();
    // The files are linked to the stage again; lights, parts and draw switches were handed over once.
    if (stageAction != nullptr && stageAction->suppressDataRelink != 0) return;
    SpawnLayoutObjects();
    RegisterColorCorrection();
    InstallAreaFile();
    FillConfig();
    UpdateDisplay();
}

void CStageData::ApplyLayoutArea(int32_t areaNumber) {
    ReleaseLayoutArea(areaNumber);
    if (counts[kKindLayAri] == 0) return;
    for (CFileBase* f : loaderArrays[kKindLayAri]) {
        if (f == nullptr) continue;
        auto* layout = static_cast<CFileRObjLayout*>(f);
        layout->SpawnObjects(1, areaNumber);
        // An inactive block withdraws them again at once.
        if (shown != 1) layout->RemoveObjects(areaNumber, 0);
    }
    // Objects placed and withdrawn again at once stay unplaced.
    if (shown == 1) placedLayoutAreas.push_back(areaNumber);
}

void CStageData::ReleaseLayoutArea(int32_t areaNumber) {
    for (CFileBase* f : loaderArrays[kKindLayAri])
        if (f != nullptr) static_cast<CFileRObjLayout*>(f)->RemoveObjects(areaNumber, 0);
    for (size_t i = 0; i < placedLayoutAreas.size();) {
        if (placedLayoutAreas[i] == areaNumber)
            placedLayoutAreas.erase(placedLayoutAreas.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void CStageData::RegisterVisibleMeshes(CActionStage& stage) const {
    if (state != kDataRunning || visible == 0) return;
    for (void* mesh : updateMeshes) stage.RegisterMeshUpdate(mesh);
}

void CStageData::SetFlag3(int32_t on) {
    hidden = on != 0 ? 1 : 0;
    // Hiding keeps the layout objects but not their drawing, and stops the particle data; showing brings
    // the particle data back only for an active block.
    if (hidden != 0) HideLayoutObjectDrawing();
    else ShowLayoutObjectDrawing();
    SetParticleDataActive(hidden == 0 && shown == 1);
}

void CStageData::HideLayoutObjectDrawing() {
    for (uint32_t kind : {uint32_t(kKindLayout), uint32_t(kKindLayAri)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr) static_cast<CFileRObjLayout*>(f)->HideDrawing();
}

void CStageData::ShowLayoutObjectDrawing() {
    for (uint32_t kind : {uint32_t(kKindLayout), uint32_t(kKindLayAri)})
        for (CFileBase* f : loaderArrays[kind])
            if (f != nullptr) static_cast<CFileRObjLayout*>(f)->ShowDrawing();
}

}  // namespace stage
