#include "src/file/first_load.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/input/input_mouse.h"
#include "platform/window/window.h"
#include "src/action/action_manager.h"
#include "src/action/sound_helpers.h"
#include "src/action/action_type_table.h"
#include "src/action/player_loadout.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/slash_trail.h"
#include "src/file/db_registry.h"
#include "src/file/file_ability.h"
#include "src/file/file_arrow.h"
#include "src/file/file_archive.h"
#include "src/file/file_base.h"
#include "src/file/file_chase.h"
#include "src/file/file_complete.h"
#include "src/file/file_complete_heat.h"
#include "src/file/file_enemy_name_tbl.h"
#include "src/file/file_environment.h"
#include "src/file/file_explanation.h"
#include "src/file/file_explanation_substory.h"
#include "src/file/file_face.h"
#include "src/file/file_hitman.h"
#include "src/file/file_plain.h"
#include "src/file/file_texture.h"
#include "src/file/file_human_model.h"
#include "src/file/file_item.h"
#include "src/file/file_kiyaku.h"
#include "src/file/file_pause_item.h"
#include "src/file/file_skill.h"
#include "src/file/file_tenkei_blog.h"
#include "src/file/file_wdraccessory.h"
#include "src/human_mesh_registry.h"
#include "src/human_preload.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_event_replay.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/language_index.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/sound/file_sound_acf.h"
#include "src/sound/sound_layer_state.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/vosk_physics/physics_world.h"

namespace {
namespace first_load {

constexpr int32_t kUnloadEvent = 0;
constexpr int32_t kLoadEvent = 1;
constexpr int32_t kShogiLanguage = 3;
constexpr uint32_t kInstance = vqd::eHEAP_CATEGORY_INSTANCE;

enum Pack { kPause, kLayout, kPicture, kFirstPicture, kFirst, kCommonTexture, kEffect, kSaveData, kArena };

// Greys out or re-enables the window's close command (nothing without a window).
void SetCloseCommand(bool enabled) {
    void* window = g_InputShellView.main_window != nullptr ? g_InputShellView.main_window() : nullptr;
    if (window == nullptr) return;
    plat::window::Menu menu = plat::window::get_system_menu(static_cast<plat::window::Window>(window), false);
    plat::window::enable_menu_item(menu, plat::window::kScClose,
                                   enabled ? plat::window::kMfEnabled : plat::window::kMfGrayed);
}

// A pack read whole and mounted from memory.
CFileArchiveBase* MountPack(const char* pathFormat, const char* mountFormat, uint32_t heapCategory) {
    char path[vqd::kPathChars];
    char mount[vqd::kPathChars];
    std::snprintf(path, sizeof path, pathFormat, GetLanguageSuffix());
    std::snprintf(mount, sizeof mount, mountFormat, GetLanguageSuffix());
    return new CFileArchiveBase(path, heapCategory, mount, kFileLoadAlloc);
}

// One of the action's nine resident packs: only the index is kept in memory, and the members are read from
// the open pack when they are asked for.
CFileArchiveBase* MountIndexedPack(const char* pathFormat, const char* mountFormat) {
    char path[vqd::kPathChars];
    char mount[vqd::kPathChars];
    std::snprintf(path, sizeof path, pathFormat, GetLanguageSuffix());
    std::snprintf(mount, sizeof mount, mountFormat, GetLanguageSuffix());
    return new CFileArchiveHead(path, kInstance, mount, kFileLoadAlloc);
}

// A resident loader: its path, heap category, load mode and how it is made. The boot tables of this subsystem
// read with load mode 1, which marks their buffers as long-lived for the game heap.
struct ResidentSpec {
    const char* path;
    uint32_t heapCategory;
    uint32_t loadMode;
    CFileBase* (*make)(const char*, uint32_t, uint32_t);
};

constexpr uint32_t kAlloc = kFileLoadAlloc;
constexpr uint32_t kLasting = kFileLoadAllocFlagged;

// A loader of kind T published in its process-wide slot.
template <class T, T** Slot>
CFileBase* Published(const char* path, uint32_t heap, uint32_t mode) {
    return *Slot = new T(path, heap, mode);
}
// A completion list published in its slot: names in column 0, conditions in column 1, texts in column 2.
template <CFileComplete** Slot>
CFileBase* Complete(const char* path, uint32_t heap, uint32_t mode) {
    return *Slot = new CFileComplete(path, heap, mode, 0, 1, 2);
}

// A plain table (no run-time construction): it is read again by a load after a mission's unload and must
// not depend on the game heap's lifetime.
const ResidentSpec kResidentSpecs[] = {
    {"data/boot/string_tbl.bin", kInstance, kLasting, Published<CFileStringTbl, &g_pFileStringTbl>},
    {"data/boot/environment.bin", kInstance, kLasting, Published<CFileEnvironment, &g_pFileEnvironment>},
    {"data/boot/explanation.bin", kInstance, kLasting,
     [](const char* p, uint32_t h, uint32_t m) -> CFileBase* {
         return g_pFileExplanation = new CFileExplanation(p, 0, h, m);
     }},
    {"data/boot/item.bin", kInstance, kAlloc, Published<CFileItem, &g_pFileItem>},
    {"data/boot/human_model.bin", kInstance, kAlloc, Published<CFileHumanModel, &g_pFileHumanModel>},
    {"data/boot/chase_base.bin", kInstance, kLasting, Published<CFileChaseBase, &g_pFileChaseBase>},
    {"data/boot/chase_project_table.bin", kInstance, kLasting,
     Published<CFileChaseProjectTable, &g_pFileChaseProjectTable>},
    {"data/boot/wdraccessory.bin", kInstance, kAlloc, Published<CFileWdraccessory, &g_pFileWdraccessory>},
    {"data/boot/default.dds", kInstance, kAlloc, Published<CFilePauseItem, &g_pFilePauseItem>},
    {"data/boot/complete_heat.bin", kInstance, kLasting,
     Published<CFileCompleteHeat, &g_pFileCompleteHeat>},
    {"data/boot/tenkei_blog.bin", kInstance, kAlloc, Published<CFileTenkeiBlog, &g_pFileTenkeiBlog>},
    {"data/boot/ability.bin", kInstance, kLasting, Published<CFileAbility, &g_pFileAbility>},
    {"data/boot/substory.bin", kInstance, kLasting, Published<CFileSubstory, &g_pFileSubstory>},
    {"data/boot/exp.bin", kInstance, kAlloc, Published<CFileSkill, &g_pFileSkill>},
    {"data/boot/kiyaku.bin", kInstance, kAlloc, Published<CFileKiyaku, &g_pFileKiyaku>},
    {"data/boot/complete_acquaintance.bin", kInstance, kLasting, Complete<&g_pFileCompleteAcquaintance>},
    {"data/boot/complete_if7r.bin", kInstance, kLasting, Complete<&g_pFileCompleteIF7R>},
    {"data/boot/complete_kaku_tsuku.bin", kInstance, kLasting, Complete<&g_pFileCompleteKakuTsuku>},
    {"data/boot/complete_police.bin", kInstance, kLasting, Complete<&g_pFileCompletePolice>},
    {"data/boot/complete_team_encount.bin", kInstance, kLasting, Complete<&g_pFileCompleteTeamEncount>},
    {"data/boot/complete_train_thalmer.bin", kInstance, kLasting, Complete<&g_pFileCompleteTrainThalmer>},
    {"data/boot/complete_train_divuva.bin", kInstance, kLasting, Complete<&g_pFileCompleteTrainDivuva>},
    {"data/boot/complete_train_vidud.bin", kInstance, kLasting, Complete<&g_pFileCompleteTrainVidud>},
    {"data/snda2/global_setting.acf", kInstance, kAlloc, Published<CFileSoundAcf, &g_pFileSoundAcf>},
    {"data/snda2/sound_def.bin", vqd::eHEAP_CATEGORY_SOUND, kAlloc,
     [](const char* p, uint32_t h, uint32_t m) -> CFileBase* {
         auto* t = new CFileCuesheetTable(p, h, m);
         g_pCuesheetTableLoader = t;
         return t;
     }},
    {"data/enemy_dispose/enemy_name_tbl.bin", kInstance, kAlloc,
     [](const char* p, uint32_t h, uint32_t m) -> CFileBase* {
         return g_pFileEnemyNameTbl = new CFileEnemyNameTbl(p, h, m, 0);
     }},
    // The hitman targets: the side activity's board builds its lists from this table whenever it opens, and
    // the boot pack it is read from is gone after the load, so it is kept resident with the other boot tables.
    {"data/boot/hitman.bin", kInstance, kLasting, Published<CFileHitman, &g_pFileHitman>},
};

// Forgets the process-wide pointer a resident loader was published under.
void Unpublish(const CFileBase* f) {
    if (f == nullptr) return;
    if (f == g_pFileEnvironment) g_pFileEnvironment = nullptr;
    if (f == g_pFileExplanation) g_pFileExplanation = nullptr;
    if (f == g_pFileChaseBase) g_pFileChaseBase = nullptr;
    if (f == g_pFileChaseProjectTable) g_pFileChaseProjectTable = nullptr;
    if (f == g_pFileAbility) g_pFileAbility = nullptr;
    if (f == g_pFileSubstory) g_pFileSubstory = nullptr;
    if (f == g_pFileHitman) g_pFileHitman = nullptr;
    if (f == g_pCuesheetTableLoader) g_pCuesheetTableLoader = nullptr;
    if (f == g_pFileEnemyNameTbl) g_pFileEnemyNameTbl = nullptr;
    if (f == g_pFileStringTbl) g_pFileStringTbl = nullptr;
    if (f == g_pFileItem) g_pFileItem = nullptr;
    if (f == g_pFileHumanModel) g_pFileHumanModel = nullptr;
    if (f == g_pFileWdraccessory) g_pFileWdraccessory = nullptr;
    if (f == g_pFilePauseItem) g_pFilePauseItem = nullptr;
    if (f == g_pFileTenkeiBlog) g_pFileTenkeiBlog = nullptr;
    if (f == g_pFileSkill) g_pFileSkill = nullptr;
    if (f == g_pFileKiyaku) g_pFileKiyaku = nullptr;
    if (f == g_pFileSoundAcf) g_pFileSoundAcf = nullptr;
    if (f == g_pFileCompleteHeat) g_pFileCompleteHeat = nullptr;
    for (CFileComplete** slot : {&g_pFileCompleteAcquaintance, &g_pFileCompleteIF7R, &g_pFileCompleteKakuTsuku,
                                 &g_pFileCompletePolice, &g_pFileCompleteTeamEncount, &g_pFileCompleteTrainThalmer,
                                 &g_pFileCompleteTrainDivuva, &g_pFileCompleteTrainVidud})
        if (f == *slot) *slot = nullptr;
}

bool IsKnownActionId(int32_t id) {
    for (int32_t i = 0; i < kActionTypeCount; ++i)
        if (id >= ActionTypeTable::LowId[i] && id <= ActionTypeTable::HighId[i]) return ActionTypeTable::Factory[i] != nullptr;
    return false;
}

}  // namespace first_load
}  // namespace

namespace {
namespace first_load {

// Why entry i of a boot action table cannot be created, or null when it can.
const char* BootEntryProblem(const BootActionEntry* table, int32_t i) {
    const int32_t id = table[i].id;
    if (id == kFirstLoadActionId) return "is the boot load itself";
    if (!IsKnownActionId(id)) return "names no known action";
    for (int32_t k = 0; k < i; ++k)
        if (table[k].id == id) return "appears twice";
    return nullptr;
}

}  // namespace first_load
}  // namespace

int32_t CheckBootActionTable(const BootActionEntry* table, int32_t count, char* error, size_t errorSize) {
    int32_t bad = 0;
    if (error != nullptr && errorSize > 0) error[0] = '\0';
    for (int32_t i = 0; i < count; ++i) {
        const char* why = first_load::BootEntryProblem(table, i);
        if (why == nullptr) continue;
        if (bad++ == 0 && error != nullptr && errorSize > 0)
            std::snprintf(error, errorSize, "boot action table entry %d (action %d) %s", i, table[i].id, why);
    }
    return bad;
}

const char* const FirstLoadPictureNames[kFirstLoadPictureCount] = {
    "firstload_cesa",  "firstload_light_sensitive", "firstload_fiction",
    "firstload_anniversary", "firstload_brix", "firstload_varnel_pad"};

const BootActionEntry BootActionTable[kBootActionCount] = {
    {43, false},  {44, false},  {115, false}, {151, false}, {10, true},  {65, true},  {4, true},   {5, true},
    {9, true},    {116, true},  {74, true},   {123, true},  {45, true},  {139, true}, {140, true}, {8, true},
    {7, true},    {37, true},   {290, true},  {111, true},  {101, true}, {46, true},  {53, true},  {146, true},
    {110, true},  {67, true},   {76, true},   {72, true},   {117, true}, {75, true},  {71, true},  {64, true},
    {125, true},  {89, true},   {165, true},  {168, true},  {185, true}, {186, true}, {229, true}, {187, false},
    {126, true},  {127, true},  {207, true},  {224, true},  {60, true},  {233, true}, {55, false}};

CActionFirstLoad::CActionFirstLoad(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_finishPending = 1;
    CSystemData::Init(1);
    CSaveData::InitStorage();
    m_listener = new CMissionCallBackListener(priority, "CActionFirstLoad::CActionFirstLoad");
    m_listener->Bind(first_load::kUnloadEvent, [this] { Unload(); });
    m_listener->Bind(first_load::kLoadEvent, [this] { Load(); });
    Load();
}

CActionFirstLoad::~CActionFirstLoad() {
    Unload();
    delete m_listener;
    m_listener = nullptr;
}

void CActionFirstLoad::Load() {
    using namespace first_load;
    SetSuspended(0, 0);
    SetCloseCommand(false);
    // A fresh start, or the reload of a return to the title, begins with no event replay under way: an
    // interrupted replay must not carry its list, its flag or its snapshot restore into the next game.
    ClearEventReplayList();

    CreateAction(kActionIdPuid, GetActionById(0));
    CreateAction(kActionIdDb, GetActionById(0));
    PuidInitTables();
    DbInitTables();

    if (CFileManager* files = g_pFileManager) {
        files->m_loadingMode = 1;
        files->m_frameBudgetMs = kFirstLoadBudgetMs;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
    }

    vqd::heap_push_category(kInstance, 0);
    m_packs[kFirstPicture] = MountIndexedPack("data/2d/first_load_picture%s.par", "data/2d/first_load_picture%s");
    m_packs[kFirst] = MountIndexedPack("data/2d/firstload%s.par", "data/2d/firstload%s");
    m_packs[kCommonTexture] = MountIndexedPack("data/2d/tex_common%s.par", "data/2d/tex_common%s");
    vqd::heap_pop_category();

    CseLoadCommonTexture();
    CseLoadProtagonistTexture();
    ScenarioStateCreate();
    ops::PhysicsStartup();
    if (g_pFont == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        g_pFont = new CFont();
        vqd::heap_pop_category();
    }
    PlayerLoadoutCreate();

    const CMission* mission = GetCurrentMission();
    if (mission != nullptr && mission->m_kind != kFirstLoadPicturelessMission) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        for (int32_t i = 0; i < kFirstLoadPictureCount; ++i) {
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof path, "data/2d/first_load_picture%s/%s.dds", GetLanguageSuffix(),
                          FirstLoadPictureNames[i]);
            m_pictures[i] = new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
        }
        vqd::heap_pop_category();
    }

    vqd::heap_push_category(kInstance, 0);
    if (m_roofTexture == 0) {
        // One texel, made here so the screens that look the texture up by name find it.
        static const uint8_t kRoofTexel[4] = {};
        m_roofTexture = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, vqd::kTextureUsageDefault,
                                                vqd::gs_make_name_key("2d_mn_st_hills_roof"), 0, kRoofTexel, nullptr);
    }
    m_packs[kLayout] = MountIndexedPack("data/2d/cse%s.par", "data/2d/cse");
    m_packs[kPicture] = MountIndexedPack("data/2d/picture%s.par", "data/2d/picture");
    m_packs[kEffect] = MountIndexedPack("data/effect.par", "data/effect");
    m_packs[kSaveData] = MountIndexedPack("data/savedata.par", "data/savedata");
    m_packs[kArena] = MountIndexedPack("data/tougijyo.par", "data/tougijyo");
    m_bootPack = MountPack("data/bootpar/boot%s.par", "data/boot", vqd::eHEAP_CATEGORY_TEMP);
    vqd::heap_pop_category();

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_PHYSICS, 0);
    StartReactiveObjects();
    vqd::heap_pop_category();
    vqd::heap_push_category(kInstance, 0);

    for (const ResidentSpec& spec : kResidentSpecs) {
        vqd::heap_push_category(static_cast<int32_t>(spec.heapCategory), 0);
        m_resident.push_back(spec.make(spec.path, spec.heapCategory, spec.loadMode));
        vqd::heap_pop_category();
        // The guide arrows (seven meshes, no file of their own) come after the side stories.
        if (std::strcmp(spec.path, "data/boot/substory.bin") == 0 && m_arrow == nullptr)
            g_pFileArrow = m_arrow = new CFileArrow();
        if (std::strcmp(spec.path, "data/boot/complete_train_vidud.bin") == 0) {
            // The pause pack and the light-animation pack come after the completion tables.
            m_packs[kPause] = MountIndexedPack("data/pausepar/pause%s.par", "data/pause");
            m_lightAnimPack = MountPack("data/light_anim/light_anim.par", "data/light_anim", kInstance);
        }
    }
    vqd::heap_pop_category();
    // The current weather and time of day, which every mission start takes from the environment table.
    CreateEnvironmentIndices();
    ColorAnimLayoutCreate();

    // A bad entry (an unknown kind, a repeat, the boot load itself) is refused with a clear line instead of
    // being created twice or recursing into another boot load.
    char tableError[160];
    g_FirstLoadReport.skippedBootActions = CheckBootActionTable(BootActionTable, kBootActionCount, tableError, sizeof tableError);
    if (g_FirstLoadReport.skippedBootActions > 0)
        std::fprintf(stderr, "CActionFirstLoad: %s (%d bad entries skipped)\n", tableError, g_FirstLoadReport.skippedBootActions);
    for (int32_t i = 0; i < kBootActionCount; ++i) {
        const BootActionEntry& e = BootActionTable[i];
        if (first_load::BootEntryProblem(BootActionTable, i) != nullptr) continue;
        CActionBase* action = CreateAction(e.id, nullptr);
        if (e.suspend && action != nullptr) action->SetSuspended(1, 1);
    }
    CreateEffectFileManager();
    m_spare[0] = m_spare[1] = nullptr;

    if (GetLanguageIndex() == kShogiLanguage) {
        vqd::heap_push_category(kInstance, 0);
        m_languageExtras.push_back(
            new CFileArchiveBase("data/auth/subtitle.par", kInstance, "data/auth/subtitle", kFileLoadAlloc));
        m_languageExtras.push_back(
            new CFileArchiveBase("data/hact/subtitle.par", kInstance, "data/hact/subtitle", kFileLoadAlloc));
        m_languageExtras.push_back(
            new CFileTexture("data/boot/o_my_shogi_koma_d.dds", kInstance, 0, true, 0, 0, 0, false));
        m_languageExtras.push_back(
            new CFileTexture("data/boot/o_my_shogi_koma_n.dds", kInstance, 0, true, 0, 0, 0, false));
        vqd::heap_pop_category();
    }
    HumanBoneArchiveLoad();
    // The stage character preload starts empty with the common data; it follows the mission from there.
    CreateStageHumanPreload();
    MenuBgLayoutCreate();
    PauseLayoutCreate();
    CreateScreenEffectManager();
    MissionCallbackStateReset();
    HumanCommonFilesLoad();
    m_humanCommonCreated = true;
    LoadFaceHitFile();
    EffectSlashParamTable::Create();
    SoundSetSystemState(1);

    // The file manager runs requests strictly in ring order: the newest slot freeing means the whole load
    // has completed.
    m_waitIndex = kFileRequestNone;
    if (CFileManager* files = g_pFileManager; files != nullptr && files->HasPendingRequests()) {
        const uint16_t write = files->WriteIndex();
        m_waitIndex = static_cast<uint16_t>(write == 0 ? files->Capacity() - 1 : write - 1);
    }
}

void CActionFirstLoad::Update() {
    if (m_waitIndex != kFileRequestNone && g_pFileManager != nullptr && g_pFileManager->RequestState(m_waitIndex) != 0)
        return;
    if (m_finishPending != 0) ++g_FirstLoadReport.finishesInRun;
    FinishLoading();
    SetSuspended(1, 0);
    m_waitIndex = kFileRequestNone;
}

bool CActionFirstLoad::IsNotAwaitingFinish() const {
    if (m_waitIndex == kFileRequestNone || g_pFileManager == nullptr) return true;
    return g_pFileManager->RequestState(m_waitIndex) != 0;
}

void CActionFirstLoad::FinishLoading() {
    if (m_finishPending == 0) return;
    m_finishPending = 0;
    if (CFileManager* files = g_pFileManager) {
        files->m_loadingMode = 0;
        files->m_frameBudgetMs = kFileManagerNormalBudgetMs;
        files->m_stepsPerFrame = files->m_normalStepsPerFrame;
    }
    delete m_bootPack;
    m_bootPack = nullptr;
    // The game starts from fresh game data; whatever was live is kept in snapshot 0.
    if (g_pSaveData != nullptr) {
        g_pSaveData->TakeSnapshot(0);
        g_pSaveData->ResetGameData();
    }
    // The sound sheets and players the boot used go before the managers take over.
    ResetSoundAfterBoot();
    for (const BootActionEntry& e : BootActionTable) {
        if (!e.suspend) continue;
        if (CActionBase* action = GetActionById(e.id)) action->SetSuspended(0, 1);
    }
    if (g_pActionManager != nullptr) g_pActionManager->RunPendingFirstFrames();
    first_load::SetCloseCommand(true);
    Report();
}

void CActionFirstLoad::Report() const {
    FirstLoadReport& r = g_FirstLoadReport;
    ++r.finishes;
    r.residentLoaded = r.residentMissing = 0;
    r.firstMissing[0] = '\0';
    for (const CFileBase* f : m_resident) {
        if (f == nullptr) continue;
        if (f->IsLoaded() && f->result == 1) {
            ++r.residentLoaded;
            continue;
        }
        if (r.residentMissing++ == 0) std::snprintf(r.firstMissing, sizeof r.firstMissing, "%s", f->path);
    }
    // A loader whose file is missing simply stays empty; one line tells a person running the game without
    // its data why nothing shows.
    if (r.residentMissing > 0)
        std::fprintf(stderr, "CActionFirstLoad: %d of %d common data files are missing or unreadable (first: %s)\n",
                     r.residentMissing, r.residentMissing + r.residentLoaded, r.firstMissing);
}

bool CActionFirstLoad::ArePicturesReady() const {
    for (const CFileTexture* p : m_pictures)
        if (p == nullptr || !p->IsLoaded() || p->result == 0) return false;
    return true;
}

void CActionFirstLoad::ReleasePictures() {
    for (CFileTexture*& p : m_pictures) {
        delete p;
        p = nullptr;
    }
}

int32_t CActionFirstLoad::PictureCount() const {
    int32_t n = 0;
    for (const CFileTexture* p : m_pictures) n += p != nullptr ? 1 : 0;
    return n;
}

CFileBase* CActionFirstLoad::FindResident(const char* path) const {
    for (CFileBase* f : m_resident)
        if (f != nullptr && std::strcmp(f->path, path) == 0) return f;
    return nullptr;
}

bool CActionFirstLoad::AreCompletionTablesLoaded() const {
    int32_t tables = 0;
    for (const CFileBase* f : m_resident) {
        if (dynamic_cast<const CFileComplete*>(f) == nullptr) continue;
        if (!f->IsLoaded()) return false;
        ++tables;
    }
    return tables > 0;
}

void CActionFirstLoad::Unload() {
    EffectSlashParamTable::Destroy();
    MissionCallbackStateReset();
    DestroyScreenEffectManager();
    PauseLayoutRelease();
    MenuBgLayoutRelease();
    vqd::heap_free(m_spare[1]);
    m_spare[1] = nullptr;
    for (CFileBase* f : m_languageExtras) delete f;
    m_languageExtras.clear();
    SoundManagersStopAll();
    SoundResetCueSlots();
    SoundStopSystem(0);
    DestroyEffectFileManager();
    for (int32_t i = kBootActionCount; i-- > 0;)
        if (CActionBase* action = GetActionById(BootActionTable[i].id)) action->DestroyNow();
    // The character data of every human goes once no boot action can draw one.
    if (m_humanCommonCreated) {
        HumanCommonFilesRelease();
        m_humanCommonCreated = false;
    }
    // The packs the stage character preload holds go with the common data; the next load makes it again,
    // empty, and it refills them for the mission it then follows.
    DestroyStageHumanPreload();
    // The skeleton meshes built from the bone pack go with it; the next load builds them again.
    ReleaseSharedMeshes();
    for (size_t i = m_resident.size(); i-- > 0;) {
        first_load::Unpublish(m_resident[i]);
        delete m_resident[i];
    }
    m_resident.clear();
    FreeEnvironmentIndices();
    if (g_pFileArrow == m_arrow) g_pFileArrow = nullptr;
    delete m_arrow;
    m_arrow = nullptr;
    if (m_roofTexture != 0) vqd::cgs_texture_release(m_roofTexture);
    m_roofTexture = 0;
    delete m_bootPack;
    m_bootPack = nullptr;
    ShutdownReactiveObjects();
    CseReleaseProtagonistTexture();
    CseReleaseCommonTexture();
    delete m_lightAnimPack;
    m_lightAnimPack = nullptr;
    for (CFileArchiveBase*& p : m_packs) {
        delete p;
        p = nullptr;
    }
    ReleasePictures();
    PlayerLoadoutRelease();
    delete g_pFont;
    g_pFont = nullptr;
    ops::PhysicsShutdown();
    ScenarioStateDestroy();
    ColorAnimLayoutRelease();
    ReleaseHudIconSet();
    CollectHumanMeshRegistry();
    ReleaseFaceHitFile();
    if (CActionBase* db = GetActionById(kActionIdDb)) db->DestroyNow();
    if (CActionBase* puid = GetActionById(kActionIdPuid)) puid->DestroyNow();
    m_waitIndex = kFileRequestNone;
    m_finishPending = 1;
}
