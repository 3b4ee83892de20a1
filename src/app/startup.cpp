#include "src/app/startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/sctd_block.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/mouse_state.h"
#include "engine/gs/render_start.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "engine/input/keyboard_pad.h"
#include "engine/system/engine_start.h"
#include "engine/system/event.h"
#include "engine/system/facade.h"
#include "engine/system/file_request.h"
#include "engine/system/shell_hooks.h"
#include "engine/system/task_thread.h"
#include "engine/system/thread.h"
#include "engine/system/time.h"
#include "platform/gpu/device.h"
#include "platform/os/event.h"
#include "platform/os/import_table.h"
#include "platform/os/instance_lock.h"
#include "platform/os/message_box.h"
#include "platform/os/power.h"
#include "platform/store/store.h"
#include "platform/sysreq/sysreq.h"
#include "platform/window/input.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/app_information.h"
#include "src/app/game_loop.h"
#include "src/app/import_hooks.h"
#include "src/app/message_ring.h"
#include "src/app/telemetry.h"
#include "src/app/window_pump.h"
#include "src/action/screen_fade.h"
#include "src/save_data/save_data_objects.h"
#include "src/scene/culling.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/occlusion.h"
#include "src/async_mesh_loader.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_archive_head.h"
#include "src/file/file_manager.h"
#include "src/file/loading.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/human_draw_registry.h"
#include "src/mesh_human.h"
#include "src/mission/mission_start.h"
#include "src/mission/mt_random.h"
#include "src/otl/delegate_store.h"
#include "src/motion/human_motion_services.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/shader_set/shader_set.h"
#include "engine/model/shader_archive_holder.h"
#include "engine/base/path.h"
#include "src/sound/sound_system.h"
#include "src/msg/game_language.h"
#include "src/util/pad_vibration.h"
#include "port/input_guide/glyph_table.h"
#include "port/input_guide/glyph_texture_holder.h"

using namespace plat::window;

Instance g_AppInstance = nullptr;
std::atomic<Window> g_MainWindow{nullptr};
int32_t g_WindowWidth = kDefaultWindowWidth;
int32_t g_WindowHeight = kDefaultWindowHeight;
int32_t g_TargetAspectWidth = 16;
int32_t g_TargetAspectHeight = 9;
int32_t g_RenderMode = 0;
Cursor g_GameCursor = nullptr;
Cursor g_ArrowCursor = nullptr;
vqd::engine_handle g_WindowCreatedEvent{};
vqd::engine_handle g_WindowDestroyedEvent{};
vqd::engine_handle g_PumpThread{};
uint32_t g_GameReady = 0;
std::atomic<uint32_t> g_LoopRunning{0};
std::atomic<uint32_t> g_PumpStop{0};
std::atomic<uint16_t> g_LanguageWord{0};
void* g_DeviceMemoryBlock = nullptr;
void* g_CollisionWorkBlock = nullptr;

namespace {

// The program's hooks on its imported system functions are in place before the entry runs.
const bool s_importHooksInstalled = (InstallImportHooks(), true);

constexpr int32_t kCategoryInstance = vqd::eHEAP_CATEGORY_INSTANCE;
constexpr int32_t kCategoryPhysics = vqd::eHEAP_CATEGORY_PHYSICS;
constexpr int32_t kTaskParticipants = 4;
constexpr uint32_t kCollisionWorkAlignment = 128;
constexpr uint32_t kSamplerSlotCount = 16;


// The input layer forms its settings folder from the first two names.
const char* const kInputFolderNames[kInputFolderNameCount] = {"Orvo", "Varnel4"};

// What the mouse asks of the shell: the letterbox bars, the window mode, the full-screen state, the
// size-move loop and the main window.
void InstallInputShellView() {
    g_InputShellView.letterbox_size = [](int32_t, int32_t, int32_t* x, int32_t* y) {
        float bx = 0, by = 0;
        Brix::get_letterbox_size(&bx, &by, false);
        *x = static_cast<int32_t>(bx);
        *y = static_cast<int32_t>(by);
    };
    g_InputShellView.display_mode = [] { return Brix::graphics_settings::instance().get_window_mode(false); };
    g_InputShellView.swap_chain_fullscreen = [] { return Brix::is_fullscreen_state(); };
    g_InputShellView.in_size_move = [] { return g_SizeMoveCopy.load() != 0; };
    g_InputShellView.main_window = [] { return static_cast<void*>(GetMainWindowHandle()); };
    // The loading screen moves its layout on short displays: the 2-D screen's height.
    g_LoadingDisplayHeight = [] { return GetDisplayHeight(); };
}

CShaderSet* s_shaderSet = nullptr;
vqd::shader_archive_holder* s_shaderArchiveHolder = nullptr;
CFileArchiveHead* s_fontArchive = nullptr;

plat::os::InstanceLock s_instanceLock;
bool s_graphicsStarted = false;
bool s_tasksStarted = false;
bool s_matrixStacksCreated = false;
bool s_mouseStarted = false;
plat::window::Accel s_accelerators = nullptr;

void WaitEngineEvent(vqd::engine_handle h) {
    if (plat::os::Event* e = vqd::event_lookup(h)) e->wait(plat::os::kInfinite);
}

// Stops the pump thread wherever it waits and joins it, then frees the two window events.
void JoinPumpThread() {
    if (g_PumpThread != 0) {
        StopMessagePump();
        vqd::thread_join(g_PumpThread);
        g_PumpThread = 0;
    }
    MainWindowHandle = nullptr;
    if (g_WindowCreatedEvent != 0) vqd::event_destroy(g_WindowCreatedEvent);
    if (g_WindowDestroyedEvent != 0) vqd::event_destroy(g_WindowDestroyedEvent);
    g_WindowCreatedEvent = 0;
    g_WindowDestroyedEvent = 0;
}

// The display request the device is first made with, from the applied settings; the big-picture mode
// marks it at its shell-owned position.
constexpr uint32_t kRequestBigPictureSlot = 17;
Brix::display_params StartupDisplayRequest(const Brix::graphics_settings& settings, bool big_picture) {
    Brix::display_params request{};
    int32_t* p = request.v;
    p[0] = settings.get_window_left(false);
    p[1] = settings.get_window_top(false);
    p[5] = settings.get_output_id(false);
    settings.get_resolution(&p[6], &p[7], false);
    p[8] = settings.get_window_mode(false);
    p[10] = settings.get_refresh_rate_num(false);
    p[11] = settings.get_refresh_rate_denom(false);
    p[12] = settings.get_window_width(false);
    p[13] = settings.get_window_height(false);
    p[kRequestBigPictureSlot] = big_picture ? 1 : 0;
    return request;
}

void CentreCursorOnWindow(Window window) {
    Rect client;
    if (!get_client_rect(window, &client)) return;
    Point origin{0, 0};
    client_to_screen(window, &origin);
    set_cursor_pos(origin.x + (client.right - client.left) / 2, origin.y + (client.bottom - client.top) / 2);
}

}  // namespace

// What the render backend's screen rectangle and unit mapping ask of the shell: whether the letterbox bars
// are shown, their sizes in design-screen units, and the applied render scale.
void InstallRenderScreenHooks() {
    static const vqd::gs_screen_hooks kHooks = {
        [] { return Brix::is_letterbox_active() != 0; },
        [](float* x, float* y) { Brix::get_letterbox_size(x, y, false); },
        [] { return Brix::graphics_settings::instance().get_render_scale_factor(false); },
    };
    vqd::gs_set_screen_hooks(&kHooks);
}

Window GetMainWindowHandle() { return g_MainWindow.load(); }
Instance GetAppInstanceHandle() { return g_AppInstance; }

int32_t RenderModeFromCommandLine(const char* commandLine) {
    if (commandLine == nullptr) return 0;
    int32_t mode = 0;
    if (std::strstr(commandLine, "-neo_mode") != nullptr) mode = 1;
    if (std::strstr(commandLine, "-4k_mode") != nullptr) mode = 2;
    if (std::strstr(commandLine, "-8k_mode") != nullptr) mode = 3;
    if (std::strstr(commandLine, "-16k_mode") != nullptr) mode = 4;
    return mode;
}

bool IsDupliRequested(const char* commandLine) {
    return commandLine != nullptr && std::strstr(commandLine, "-Dupli") != nullptr;
}

int32_t GameLanguageFromStoreName(const char* name) {
    if (name == nullptr) return 3;
    if (std::strcmp(name, "japanese") == 0) return 0;
    if (std::strcmp(name, "koreana") == 0) return 2;
    if (std::strcmp(name, "tchinese") == 0) return 1;
    return 3;
}

bool ProbeDirect3D11() {
    const plat::gpu::feature_level level = plat::gpu::feature_level::level_11_0;
    const plat::gpu::result r = plat::gpu::create_device(nullptr, plat::gpu::driver_type::hardware, 0, &level, 1,
                                                         nullptr, nullptr, nullptr);
    if (r >= 0) return true;
    return plat::sysreq::show_msg(u"(DirectX 11)") == 0;
}

int WinMain(Instance instance, Instance previousInstance, const char* commandLine, int showCommand) {
    (void)s_importHooksInstalled;
    // The save data and the system data exist before any of the game's code runs and outlive it.
    InstallSaveDataObjects();
    plat::sysreq::check(instance, previousInstance, commandLine, showCommand);
    if (!ProbeDirect3D11()) return -1;
    plat::os::set_thread_execution_state(plat::os::kEsContinuous | plat::os::kEsDisplayRequired);
    plat::os::imports().CoInitializeEx(nullptr, plat::os::kCoinitMultithreaded);

    g_WindowWidth = kDefaultWindowWidth;
    g_WindowHeight = kDefaultWindowHeight;
    g_TargetAspectWidth = 16;
    g_TargetAspectHeight = 9;
    g_RenderMode = RenderModeFromCommandLine(commandLine);

    if (!IsDupliRequested(commandLine)) {
        if (!s_instanceLock.acquire(kInstanceMutexName)) {
            plat::os::imports().MessageBoxA(nullptr, kAnotherInstanceText, nullptr, plat::os::kMbOk);
            return 0;
        }
    } else {
        s_instanceLock.acquire(kDupliMutexName);
    }

    WindowClass cls;
    cls.style = kMainClassStyle;
    cls.proc = MainWndProc;
    cls.instance = instance;
    cls.icon = load_icon(instance, kAppIconResource);
    cls.background = get_stock_object(kBlackBrush);
    cls.class_name = kMainWindowClass;
    if (register_class(cls) == 0) return -1;
    cls.style = kSubClassStyle;
    cls.class_name = kSubWindowClass;
    if (register_class(cls) == 0) return -1;

    g_AppInstance = instance;
    ProgramInstanceHandle = instance;
    g_GameCursor = load_cursor(instance, kGameCursorResource);
    g_ArrowCursor = load_cursor(nullptr, kIdcArrow);

    plat::store::init();
    Brix::steam_big_picture_query = [] { return plat::store::utils() != nullptr && plat::store::utils()->big_picture_mode(); };
    InstallWindowMessagePoster();
    Brix::letterbox_frame_microseconds = [] { return uint64_t(g_FrameTimeUsec); };
    if (plat::store::Controller* controller = plat::store::controller()) controller->init();
    s_accelerators = load_accelerators(instance, kAcceleratorResource);

    vqd::engine_start(kEngineStartScratch);

    g_PumpStop.store(0);
    g_LoopRunning.store(0);
    g_MainWindow.store(nullptr);
    g_WindowCreatedEvent = vqd::event_create(0);
    g_PumpThread = vqd::thread_create(MessagePumpThread, 0, "message_pump_thread", vqd::kThreadAnyProcessor,
                                      vqd::kThreadPriorityNormal, kPumpThreadStack);
    g_WindowDestroyedEvent = vqd::event_create(0);
    if (g_PumpThread != 0) WaitEngineEvent(g_WindowCreatedEvent);

    if (GetMainWindowHandle() != nullptr) {
        mkdir(kCaptureFolder, 0777);
        update_window(GetMainWindowHandle());
        show_window(GetMainWindowHandle(), kSwHide);

        const bool appReady = AppInit() >= 0;
        if (appReady) {
            if (GameInit() >= 0) {
                if (vqd::file_exists(kKeyDefinitionFile)) vqd::keydef_load(kKeyDefinitionFile);
                g_GameReady = 1;
                if (get_display_info().adapters.count != 0) {
                    Brix::graphics_settings::instance().load_startup();
                    std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).exchange(0);
                }
                if (Window w = GetMainWindowHandle(); w != nullptr && (get_focus() == w || get_foreground_window() == w))
                    CentreCursorOnWindow(w);
                g_LoopRunning.exchange(1);
                DrelmLoadEndpointSetting();
                DrelmServiceStart();
                g_LanguageWord.store(static_cast<uint16_t>(get_keyboard_layout(0) >> 16));
                // The platform stand-ins called from the loop (store callbacks, window and device) allocate
                // on this thread; below every action's own category they get the instance category.
                vqd::heap_push_category(kCategoryInstance, 0);
                GameLoop();
                vqd::heap_pop_category();
            }
            GameTeardown();
        }
        DrelmServiceStop();
        AppTeardown();
    } else {
        // No window: nothing was initialised, but the pump thread and the engine still have to stop.
        JoinPumpThread();
        vqd::engine_stop();
    }

    if (plat::store::Controller* controller = plat::store::controller()) controller->shutdown();
    plat::store::shutdown();
    s_instanceLock.release();
    plat::os::imports().CoUninitialize();
    g_GameReady = 0;
    return 0;
}

int32_t AppInit() {
    vqd::heap_create_tracking_table();
    const uint64_t heapSize = vqd::heap_reserve_size() + vqd::heap_debug_size() + kHeapBlockExtra;
    if (vqd::heap_init(nullptr, heapSize) == 0) {
        // The first 512 MiB of the heap's block belong to the graphics start-up.
        g_DeviceMemoryBlock = vqd::g_game_heap.block_base;
    }
    ClearSystemState();

    vqd::heap_push_category(kCategoryInstance, 0);
    const char* language = nullptr;
    if (plat::store::Apps* apps = plat::store::apps()) language = apps->current_game_language();
    SetGameLanguage(GameLanguageFromStoreName(language));
    // Its result is not tested: the game runs without input devices as well.
    InstallInputShellView();
    vqd::input_system_start(kInputFolderNames, kInputFolderNameCount, nullptr, nullptr, 1);
    s_tasksStarted = vqd::mt_task_start(kTaskParticipants) == 0;
    // The frame's job records and the segment-cast ring.
    FrameTasksInit(kFrameTaskCapacity);
    s_matrixStacksCreated = vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity) == 0;
    s_mouseStarted = vqd::mouse_start(0) == 0;
    vqd::heap_pop_category();

    vqd::heap_push_category(kCategoryPhysics, 0);
    ct::reset_world(0);
    g_CollisionWorkBlock =
        vqd::heap_alloc_aligned_tagged(kCollisionWorkBlockSize, kCollisionWorkAlignment, __FILE__, __LINE__);
    if (g_CollisionWorkBlock != nullptr) ct::init_world(g_CollisionWorkBlock, kCollisionWorkBlockSize);
    vqd::heap_pop_category();

    vqd::heap_push_category(kCategoryInstance, 0);
    const int32_t device = CreateGraphicsDevice();
    vqd::heap_pop_category();
    if (device != 0) return -1;

    g_AppInfoImpl.Initialize(0, 0, 0, 0);
    SetAppInfo(&g_AppInfoImpl);
    AchievementsInit();
    CreateSettingsSnapshot();
    return 0;
}

int32_t CreateGraphicsDevice() {
    vqd::gs_render_start_record record{};
    record.width = static_cast<uint32_t>(g_WindowWidth);
    record.height = static_cast<uint32_t>(g_WindowHeight);
    record.window_flags = kGraphicsStartFlags;
    record.window = reinterpret_cast<uint64_t>(GetMainWindowHandle());
    record.render_mode = static_cast<uint32_t>(g_RenderMode);
    record.heap_region = g_DeviceMemoryBlock;
    record.heap_region_size = g_DeviceMemoryBlock != nullptr ? kDeviceMemoryBlockSize : 0;

    uint64_t words[6];
    std::memcpy(words, &record, sizeof words);
    uint32_t result = get_display_info().enumerate(words);
    if (result == 0) {
        Brix::graphics_settings& settings = Brix::graphics_settings::instance();
        settings.init();
        plat::store::Utils* utils = plat::store::utils();
        const bool big_picture = utils != nullptr && utils->big_picture_mode();
        if (big_picture) settings.set_window_mode(0, false);
        get_display_info().params = StartupDisplayRequest(settings, big_picture);
        // The device presents into the game's window; only without one does it make its hidden window.
        const int32_t started = vqd::gs_render_start(&record);
        result = started < 0 ? static_cast<uint32_t>(started) : 0;
        s_graphicsStarted = started >= 0;
        // The batched 2-D primitive list lives in the graphics context's memory until the teardown.
        if (s_graphicsStarted) vqd::gs_create_batch_list(vqd::kBatchListRecords);
        if (s_graphicsStarted) InstallRenderScreenHooks();
        // Every sampler starts without a level-of-detail bias.
        if (s_graphicsStarted)
            for (uint32_t slot = 0; slot < kSamplerSlotCount; ++slot) vqd::gs_set_sampler_lod_bias(slot, 0.0f);
    }
    if (result == 0) return 0;

    plat::os::imports().MessageBoxA(GetMainWindowHandle(), kDirect3DErrorText, kDirect3DErrorCaption,
                                    plat::os::kMbIconError);
    if (Window w = GetMainWindowHandle()) post_message(w, kWmClose, 0, 0);
    return static_cast<int32_t>(result);
}

int32_t GameInit() {
    BootLogoCreate();
    // Nothing is deleted here: the one file the start-up used to remove was a fixed developer path, which
    // on this system would be relative to the working folder and could name a user's file.
    vqd::heap_push_category(kCategoryInstance, 0);
    Brix::reset_pad_vibration();

    vqd::heap_push_category(kCategoryInstance, 0);
    s_shaderSet = new CShaderSet();
    g_pShaderSet = s_shaderSet;
    if (s_shaderSet->Load([]() -> int32_t {
            BootLogoDrawAndPresent();
            return 0;
        })) {
        // The engine's effect archive follows only a complete shader set.
        char path[vqd::kPathChars];
        std::snprintf(path, sizeof path, vqd::kShaderArchiveFolder, vqd::kShaderArchiveName);
        s_shaderArchiveHolder = vqd::shader_archive_holder_open(path);
    }
    RenderTargetCreate();
    CShadowMap::Create();
    vqd::heap_pop_category();

    if (SoundSystemInit() != 0) SoundStartSystemCues();

    // The delegate bodies' store, published before the input slots take their fetch callbacks from it.
    vqd::heap_push_category(kCategoryInstance, 0);
    otl::delegate_store_create();
    vqd::heap_pop_category();

    g_pInputDeviceManager = new CActInputDeviceManager();
    ScreenFadeReset();
    CseCommonInit();
    HumanCommonInit();
    HumanDrawRegistry::Create();
    InstallHumanMotionServices();
    SpriteSystemInit();
    AsyncMeshLoaderCreate();

    vqd::heap_push_category(kCategoryInstance, 0);
    g_pActionManager = new CActionManager();
    vqd::heap_pop_category();

    g_pFileManager = new CFileManager(kFileManagerRequestCount);
    // The main camera's view volume, then the occluder set that packs it with the stage's occluders; the
    // first camera frame sets the volume up before anything is tested against it.
    g_pCullingFOV = new CCullingFOV();
    OccluderSet::Create();
    CreateMissionManager();
    ScenarioManagerInit();

    g_pMtRandom = new CMtRandom();
    g_pMtRandom->Seed(GameSeedFromClock());

    s_fontArchive = new CFileArchiveHead(kFontArchivePath, kCategoryInstance, kFontArchiveMount, 1);
    // The prompt glyphs: their textures (preloaded from the mounted font pack), then where each glyph lies.
    if (g_pGuideTextureHolder == nullptr) create_guide_texture_holder();
    build_input_glyph_table();
    build_text_glyph_button_map();
    SoundVoicePoolsInit();

    CreateAction(0, g_pActionManager->GetById(0));
    RequestStartMission(-1);
    vqd::heap_pop_category();
    return 0;
}

void GameTeardown() {
    // The last frame may still be executing on the render thread: it draws with the shader set, the
    // render targets and the meshes released below.
    Brix::wait_for_render_frame();
    if (g_pInputBindingConfig != nullptr) g_pInputBindingConfig->Close();
    while (!IsSaveIdle()) vqd::sleep(100);
    Brix::stop_all_pad_vibration();
    free_input_glyph_table();
    destroy_guide_texture_holder();
    free_glyph_button_maps();
    delete s_fontArchive;
    s_fontArchive = nullptr;
    // Every voice stops now, so nothing torn down below is still heard; the list of voices held by the
    // focus pause goes with them (the voices themselves are released last).
    snd_cue::StopAll(1, 1);
    snd_cue::ClearFocusPauseList();
    Brix::clear_display_mode_requests();
    Brix::graphics_settings::instance().close();
    get_display_info().reset();
    // The missions give back their actions while the tree, the scenario manager and the shadow map still
    // exist; the flush then takes the kills their teardown queued.
    ShutdownMissions();
    if (g_pActionManager != nullptr) g_pActionManager->FlushDestroyQueue();
    delete g_pScenarioManager;
    g_pScenarioManager = nullptr;
    if (g_pActionManager != nullptr) {
        if (CActionBase* root = g_pActionManager->GetById(0)) root->DestroyNow();
    }
    DestroyMissionManager();
    if (g_pActionManager != nullptr) {
        g_pActionManager->DestroyAll();
        CActionManager* manager = g_pActionManager;
        g_pActionManager = nullptr;
        delete manager;
    }
    AsyncMeshLoaderDestroy();
    SpriteSystemRelease();
    HumanDrawRegistry::Destroy();
    HumanCommonShutdown();
    CseCommonRelease();
    delete g_pFileManager;
    g_pFileManager = nullptr;
    OccluderSet::Destroy();
    delete g_pCullingFOV;
    g_pCullingFOV = nullptr;
    delete g_pMtRandom;
    g_pMtRandom = nullptr;
    CShadowMap::Destroy();
    RenderTargetDestroy();
    g_pShaderSet = nullptr;
    delete s_shaderSet;
    s_shaderSet = nullptr;
    delete g_pInputDeviceManager;
    g_pInputDeviceManager = nullptr;
    otl::delegate_store_destroy();
    if (s_shaderArchiveHolder != nullptr) vqd::shader_archive_holder_release(s_shaderArchiveHolder);
    s_shaderArchiveHolder = nullptr;
    SoundVoicePoolsEnd();
    SoundShutdown();
    SoundSystemRelease();
}

void AppTeardown() {
    // The platform's stand-ins still allocate on this thread while the engine comes down.
    vqd::heap_push_category(kCategoryInstance, 0);
    AchievementsEnd();
    DestroySettingsSnapshot();
    BootLogoRelease();
    // The published object clears its title code as it is released, then it is unpublished.
    ReleaseAppInfo();
    // The render thread and the deferred threads are joined here.
    if (s_graphicsStarted) {
        vqd::gs_destroy_batch_list();
        vqd::gs_render_shutdown();
        vqd::gs_set_screen_hooks(nullptr);
    }
    // The mode lists live in the game heap, which ends below (also when the game never started).
    get_display_info().reset();
    s_graphicsStarted = false;
    ct::shutdown_world();
    ct::sctd_shutdown();
    if (g_CollisionWorkBlock != nullptr) vqd::heap_free(g_CollisionWorkBlock);
    g_CollisionWorkBlock = nullptr;
    FrameTasksShutdown();
    if (s_tasksStarted) vqd::mt_task_stop();
    s_tasksStarted = false;
    if (s_mouseStarted) vqd::mouse_stop();
    s_mouseStarted = false;
    if (s_matrixStacksCreated) vqd::gs_destroy_matrix_stacks();
    s_matrixStacksCreated = false;
    // The pump thread reads the input objects while it sets the cursor: it is joined before they go. On
    // the device-error path the loop never ran, so nothing has stopped it yet.
    JoinPumpThread();
    vqd::input_system_stop();
    g_InputShellView = InputShellView{};
    vqd::engine_stop();
    vqd::heap_pop_category();
    vqd::heap_shutdown();
    g_DeviceMemoryBlock = nullptr;
    vqd::heap_release_tracking_table();
}

void InstallWindowMessagePoster() {
    Brix::window_message_poster = [](uint32_t m, uint64_t w, uint64_t l) {
        QueueWindowMessage(m, reinterpret_cast<uint64_t>(GetMainWindowHandle()), w, l);
    };
}
