/*
 * Loads, plays and releases one cutscene, driven by a state number that Update advances. Start
 * stores the scene name and flags and sets state 1; the following Updates request the archives one
 * after another, build the scene's resources and players, prepare its sound and arrive at the
 * ready state. Playing then goes on until the end-request flag sends the machine, from whatever
 * state it is in, to the release state, where ReleaseStep waits for running loads to settle. The
 * memory itself is freed in the destructor through ReleaseAll, which also undoes the changes to
 * lights, speed, sound configuration and camera. Most steps accept a missing stage, manager or
 * scene file and pass on without it.
 */
#include "src/action/action_event.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/action/action_movie.h"
#include "src/action/action_movietex_manager.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/auth_res_base.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scripted.h"
#include "src/effect/cutscene_switches.h"
#include "src/effect/effect_play.h"
#include "src/fighter/name_key.h"
#include "src/file/file_archive.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_auth.h"
#include "src/file/file_stream_preload_list.h"
#include "src/human_draw_registry.h"
#include "src/human_preload.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/action_cellular.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/sound/sound_cue.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "src/util/pad_vibration.h"

namespace {
namespace action_event {

constexpr int32_t kStageActionId = 7;
constexpr int32_t kMovieTexManagerActionId = 172;
constexpr int32_t kZoZorirMaskActionId = 182;
constexpr int32_t kRootActionId = 0;
constexpr uint32_t kInputRow = 7;
constexpr int32_t kStreamConfigCutScene = 2;
constexpr int32_t kStreamConfigFrames = 30;
constexpr int32_t kMasterFadeFrames = 5;
constexpr int32_t kSoundSystemReady = 2;
constexpr int32_t kElementParticleArchive = 1011;
constexpr int32_t kElementIntroduction = 1064;
// Both values are byte offsets into the table file: the count is read at byte 16 and the floats
// start at byte 32.
constexpr uint32_t kTimingTableCount = 16;
constexpr uint32_t kTimingTableValues = 32;
constexpr const char* kSource = "src/action/action_event";

bool SameName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Three scenes keep their motions in the temporary heap.
bool UsesTemporaryMotionHeap(const char* name) {
    return SameName(name, "B0150") || SameName(name, "D0330") || SameName(name, "D0340");
}

// Looked up anew at each use instead of kept, so a stage action destroyed in the meantime is seen
// as null and not as a dangling pointer.
CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

// Formats into a 260-character path; false when it does not fit.
template <typename... A>
bool FormatPath(char* out, const char* format, A... args) {
    // snprintf returns the length the whole text would need without its terminator, so a result
    // equal to the capacity already means a cut text; 259 characters is the longest path that
    // passes.
    const int n = std::snprintf(out, kEventNameCapacity, format, args...);
    return n >= 0 && n < int(kEventNameCapacity);
}

// A loader that was never created counts as loaded, so a state that waits on it moves on instead
// of waiting for ever.
bool Loaded(const CFileBase* loader) { return loader == nullptr || loader->IsLoaded(); }

// Takes the pointer by reference and clears it, so ReleaseAll may call this again for loaders that
// the state machine has already deleted.
template <typename T>
void DeleteLoader(T*& loader) {
    delete loader;
    loader = nullptr;
}

}  // namespace action_event
}  // namespace

// Replaces *table with the big-endian floats of a timing file. The old table is freed first, so
// every failure leaves a null table with count 0. On entry *table must be null or come from the
// vqd heap; the caller owns the new one and frees it with heap_free.
bool AuthTimingTableRead(float** table, uint32_t* count, const void* file, uint32_t size) {
    using namespace action_event;
    vqd::heap_free(*table);
    *table = nullptr;
    *count = 0;
    // Has to come before the subtraction further down: with fewer than 32 bytes, size - 32 would
    // wrap round to a huge unsigned value.
    if (file == nullptr || size < kTimingTableValues) return false;
    const auto* bytes = static_cast<const uint8_t*>(file);
    uint32_t n = 0;
    std::memcpy(&n, bytes + kTimingTableCount, 4);
    n = __builtin_bswap32(n);
    if (n == 0) return false;
    // The product is taken in 64 bits because a count of 0x40000000 times 4 would be 0 in 32 bits
    // and pass. A file of 44 bytes has room for 3 values: 12 > 12 is false and is accepted, while
    // 4 values need 16 and are refused.
    if (uint64_t{n} * 4 > size - kTimingTableValues) {
        vqd::debug_print("%s: timing table of %u values does not fit its %u bytes\n", kSource, n, size);
        return false;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* values = static_cast<float*>(vqd::heap_alloc_tagged(sizeof(float) * n, kSource, __LINE__));
    vqd::heap_pop_category();
    if (values == nullptr) return false;
    for (uint32_t i = 0; i < n; ++i) {
        // The bytes are swapped as an integer and the bits then copied into the float; assigning
        // the integer would convert its value instead of keeping its bit pattern.
        uint32_t w;
        std::memcpy(&w, bytes + kTimingTableValues + 4 * i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(&values[i], &w, 4);
    }
    *table = values;
    *count = n;
    return true;
}

CActionEvent* GetActionEvent() { return dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent)); }

CActionEvent::CActionEvent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace action_event;
    m_flags &= ~0x8000u;
    ++g_EntityChangeCounter;
    if (CActionCameraManager* cameras = g_pActionCameraManager) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CCameraAuth();
        vqd::heap_pop_category();
        camera->SetNameAndRegister("CCameraAuth");
        const uint32_t got = cameras->AddCamera(camera);
        // A refused camera still belongs to this object and is deleted here. cameraId is then not
        // set, which is why its later uses first test that it is not negative.
        if (got == kCameraIdFailure) {
            delete camera;
        } else {
            cameraId = int32_t(got);
        }
    }
    padListener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, padListener, kInputRow);
    seaFrame.Push();
    CreateAction(kMovieTexManagerActionId, GetActionById(kRootActionId));
    // Chooses between two sound paths: non-zero plays through the auth sync controller, zero
    // through the two stream preload lists. Start's flag or a live movie action in state 6 sets it
    // to zero, and ReleaseAll reads it again to know whether the preload players need clearing.
    soundSync = 1;
    // The handle is kept because the destructor needs it to take the callback out again.
    if (g_pActionManager != nullptr) modeCallback = g_pActionManager->AddModeCallback(&CActionEvent::OnGameModeChange);
}

CActionEvent::~CActionEvent() {
    using namespace action_event;
    if (g_pActionManager != nullptr && modeCallback != nullptr) g_pActionManager->RemoveModeCallback(modeCallback);
    modeCallback = nullptr;
    if (CActionBase* movies = GetActionById(kMovieTexManagerActionId)) movies->DestroyNow();
    CShadowMap::SetRefresh(1);
    // A skip question still open answers nobody once the scene is gone. The popup may have been destroyed
    // without telling the scene: only the live popup is looked into.
    if (skipPopup != nullptr && GetActionById(kCommonPopupId) == skipPopup)
        if (auto* popup = dynamic_cast<CActionCommonPopupBase*>(skipPopup); popup != nullptr && popup->GetCallback() == this) {
            popup->SetCallback(nullptr);
            popup->RequestClose();
        }
    skipPopup = nullptr;
    // The listener is detached before it is deleted, so the input device manager is not left with
    // a pointer to freed memory.
    CActInputDeviceManager::DetachListener(padListener);
    delete padListener;
    padListener = nullptr;
    if (g_pActionCameraManager != nullptr && cameraId >= 0) g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
    RestoreLights();
    if (Stage() != nullptr)
        if (stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan())
            for (uint32_t slot : {1u, 3u, 2u, 4u}) ranges->ReleaseSlotCallbacks(slot, 0, 1);
    CRippleManager::SetSecondaryView(nullptr);
    CRippleManager::ReleaseSecondaryView(1);
    SceneSwitchWord &= kSceneSwitchKeptBits;
    EntityDetailFlag = 0;
    ReleaseAll();
    // The request is made only when the reduced rate was active for this scene, so a scene that
    // never used it leaves the manager's requests alone.
    if (reducedRateActive != 0 && g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    reducedRateActive = 0;
    // Brings the four time scales back to normal, whatever speed the scene ended at, including the
    // half speed of a scene that follows a movie.
    ApplySpeed(1.0f);
    StopPadVibration(0);
    vqd::heap_free(speedTable);
    vqd::heap_free(introTable);
    speedTable = introTable = nullptr;
    speedCount = introCount = 0;
    if (CActionBase* mask = GetActionById(kZoZorirMaskActionId)) mask->DestroyNow();
    seaFrame.Unlink();
}

// ---- missions

void CActionEvent::Start(const char* sceneName, uint32_t flags) {
    using namespace action_event;
    // The name is copied, so the caller's string need not outlive the call; a null name becomes an
    // empty one and a long one is cut to the buffer.
    std::snprintf(name, sizeof name, "%s", sceneName != nullptr ? sceneName : "");
    startFlags = flags;
    if ((flags & kEventStartHold) != 0) hold = 1;
    if ((flags & kEventStartNoSoundSync) != 0) soundSync = 0;
    // Nothing is loaded here; the first requests are made by later Updates.
    state = 1;
    // The screen average the human shaders read starts again with the scene's own people.
    if (HumanDrawRegistry* registry = HumanDrawRegistry::Get()) registry->RequestReset();
    motionHeap = UsesTemporaryMotionHeap(name) ? vqd::eHEAP_CATEGORY_TEMP : vqd::eHEAP_CATEGORY_CHARA;
    if (SameName(name, "C0190")) CreateAction(kZoZorirMaskActionId, GetActionById(kRootActionId));
}

// Reduces the state number to the few values callers test. State 15, for example, has no case of
// its own and falls to the default, where the range 1 to 25 makes it loading; a number outside
// that range and without a case gives no status.
int32_t CActionEvent::GetStatus() const {
    switch (state) {
        case 0: return kEventStatusIdle;
        case 2:
        case 3:
        case 22:
        case 23: return kEventStatusLoading;  // "no status" would read as not started
        case kEventStateReady: return kEventStatusReady;
        // A scene being released still reports playing, so a caller that waits for finished also
        // waits until the outstanding loads have settled.
        case kEventStatePlaying:
        case kEventStateRelease: return kEventStatusPlaying;
        case kEventStateFinished: return kEventStatusFinished;
        default: return state >= 1 && state <= 25 ? kEventStatusLoading : kEventStatusNone;
    }
}

// A scene that is ready but held counts as running, while a ready scene without hold does not.
int32_t CActionEvent::IsRunning() const {
    const int32_t s = GetStatus();
    return s == kEventStatusPlaying || (s == kEventStatusReady && hold != 0) ? 1 : 0;
}

void CActionEvent::Resume() {
    hold = 0;
    // A scene still loading has nothing to play yet: it starts as an unheld scene does once it is ready.
    if (state == kEventStateReady) state = kEventStatePlaying;
}

// The flag is set where state 19 switches the configuration, so a scene that never switched
// restores nothing, and a second call does nothing.
void CActionEvent::ReleaseStreamConfig() {
    if (streamConfigSwitched == 0) return;
    snd_stream::RestoreConfig(0);
    streamConfigSwitched = 0;
}

void CActionEvent::GetName(char* out, size_t capacity) const {
    if (out == nullptr || capacity == 0) return;
    std::snprintf(out, capacity, "%s", name);
}

// out must have room for kEventNameCapacity bytes. The folder already ends in a slash, added by
// MountFolder, so the file name follows directly; a path that does not fit becomes an empty
// string.
void CActionEvent::MakeResourcePath(char* out, const char* fileName) const {
    if (!action_event::FormatPath(out, "%s%s", resourceFolder, fileName != nullptr ? fileName : "")) out[0] = '\0';
}

// Has an effect only while the preload object exists, from state 4 until ReleaseAll; names given
// at other times are dropped silently.
void CActionEvent::AddPreloadCharacter(const char* characterName) {
    if (characterPreload == nullptr || characterName == nullptr) return;
    uint8_t key[32];
    MakeNameKey(key, characterName);
    CHumanPreload::AddByName(characterPreload, key);
}

int32_t CActionEvent::IsCharacterPreloadReady() { return characterPreload == nullptr ? 1 : characterPreload->IsReady(); }

// Hands the walking functions the whole file with its size, not the root that sceneData points to.
// The data stays in the loader's buffer, so the result must not be used after sceneLoader is
// deleted; without scene data it is a default-constructed value.
EffectSceneData CActionEvent::SceneForWalks() const {
    EffectSceneData scene;
    if (sceneLoader == nullptr || sceneData == nullptr) return scene;
    scene.data = static_cast<const uint8_t*>(sceneLoader->buffer);
    scene.size = sceneLoader->size;
    return scene;
}

void CActionEvent::SetSpeedTable(const void* file, uint32_t size) { AuthTimingTableRead(&speedTable, &speedCount, file, size); }

void CActionEvent::SetIntroTable(const void* file, uint32_t size) { AuthTimingTableRead(&introTable, &introCount, file, size); }

// Writes the pack's mount path with a slash after it into out, which must hold kEventNameCapacity
// bytes. A null pack gives an empty string.
void CActionEvent::MountFolder(char* out, const CFileArchiveBase* pack) {
    out[0] = '\0';
    if (pack == nullptr) return;
    const size_t n = strnlen(pack->mountPath, sizeof pack->mountPath);
    // The 2 counts the slash and the terminator: with a capacity of 260 a mount path of 258
    // characters just fits and one of 259 does not.
    if (n + 2 > kEventNameCapacity) return;  // a folder that does not fit names nothing
    std::memcpy(out, pack->mountPath, n);
    out[n] = '/';
    out[n + 1] = '\0';
}

void CActionEvent::ApplySpeed(float speed) {
    if (g_pActionManager == nullptr) return;
    for (int32_t group = 0; group < 4; ++group) g_pActionManager->SetTimeScale(group, speed);
}

// ---- the state machine

bool CActionEvent::RequestScenePack(CFileArchiveBase** slot, const char* suffix) {
    char path[kEventNameCapacity];
    // For the scene B0150 and the suffix "_cmn.par" this gives
    // data/auth/B0150/B0150/B0150_cmn.par. When the path does not fit, the slot is left as it was.
    if (!action_event::FormatPath(path, "data/auth/%s/%s/%s%s", name, name, name, suffix)) return false;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    *slot = new CFileArchiveBase(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc);
    vqd::heap_pop_category();
    return true;
}

void CActionEvent::Update() {
    using namespace action_event;
    // Tested before the switch, so release starts in the same Update even while the scene is still
    // loading. The flag is cleared at once; left set, it would pull the finished state back to
    // release on every Update.
    if ((runtimeFlags & kEventEndRequested) != 0) {
        state = kEventStateRelease;
        runtimeFlags &= ~(kEventNoSceneData | kEventEndRequested);
    }
    // The cases that fall through let several steps run in one Update as long as nothing has to be
    // waited for. A break without a new state means the same test is repeated on the next Update.
    switch (state) {
        case 0: g_IntroCaptionCounter = 0; break;
        case 1: {
            // Without a stage action there is no stage to wait for.
            CActionStage* s = Stage();
            // A held scene does not wait for the stage and starts loading straight away.
            if (s == nullptr || s->IsLoaded() != 0 || hold != 0) state = 2;
            break;
        }
        case 2: {
            char path[kEventNameCapacity];
            if (!FormatPath(path, "data/auth/%s/%s%s", name, name, ".par")) path[0] = '\0';
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            if ((startFlags & kEventStartWholePack) != 0)
                outerPack = new CFileArchiveBase(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc);
            else
                outerPack = new CFileArchiveHead(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc);
            vqd::heap_pop_category();
            state = 3;
            break;
        }
        case 3:
            if (Loaded(outerPack)) state = 4;
            break;
        case 4:
            RequestScenePack(&commonPack, "_cmn.par");
            characterPreload = new CHumanPreload();
            state = 5;
            [[fallthrough]];
        case 5:
            if (!Loaded(commonPack)) break;
            MountFolder(commonFolder, commonPack);
            state = 6;
            [[fallthrough]];
        case 6: {
            char path[kEventNameCapacity];
            // Must be decided before the soundSync test below: a scene that runs along with a
            // movie needs the two preload lists, which are requested only when soundSync is 0.
            if (GetActionById(kMovieActionId) != nullptr) {
                soundSync = 0;
                runtimeFlags |= kEventFollowsMovie;
            }
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            if (!FormatPath(path, "%sAuth.bin", commonFolder)) path[0] = '\0';
            sceneLoader = new CFileAuthBase(path, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAlloc);
            vqd::heap_pop_category();
            if (soundSync == 0) {
                vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
                if (!FormatPath(path, "%spreload_list_bgm.bin", commonFolder)) path[0] = '\0';
                bgmListLoader = new CFileStreamPreloadList(path, nullptr, vqd::eHEAP_CATEGORY_SOUND, kFileLoadAlloc);
                if (!FormatPath(path, "%spreload_list_voice.bin", commonFolder)) path[0] = '\0';
                voiceListLoader = new CFileStreamPreloadList(path, nullptr, vqd::eHEAP_CATEGORY_SOUND, kFileLoadAlloc);
                vqd::heap_pop_category();
            }
            state = 7;
            [[fallthrough]];
        }
        case 7:
            if (!Loaded(sceneLoader)) break;
            if (soundSync == 0 && (!Loaded(bgmListLoader) || !Loaded(voiceListLoader))) break;
            // The scene file and both lists were requested by paths in this pack's folder, so the
            // pack may go only after the waits above have passed.
            DeleteLoader(commonPack);
            sceneData = sceneLoader != nullptr ? static_cast<const uint8_t*>(sceneLoader->GetRoot()) : nullptr;
            BuildResourceList();
            // A scene without data is not stopped: the flag records it and the later states skip
            // the steps that would read the data.
            if (sceneData == nullptr) runtimeFlags |= kEventNoSceneData;
            state = 8;
            [[fallthrough]];
        case 8: {
            char path[kEventNameCapacity];
            if (!FormatPath(path, "data/auth/%s/%s/%s%s", name, name, name, "_unknown.par")) path[0] = '\0';
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            unknownPack = new CFileArchiveAuthUnknown(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc);
            vqd::heap_pop_category();
            state = 9;
            [[fallthrough]];
        }
        case 9:
            if (!Loaded(unknownPack)) break;
            DeleteLoader(unknownPack);
            state = 10;
            [[fallthrough]];
        case 10:
            if (sceneData != nullptr) {
                const EffectSceneData scene = SceneForWalks();
                const uint8_t* first = AuthFollow(sceneData, kAuthRootFirstNode);
                RequestElementResources(scene, first, kElementParticleArchive, kEventSpeedTableLimit);
                RequestElementResources(scene, first, kElementIntroduction, kEventSpeedTableLimit);
            }
            state = 11;
            [[fallthrough]];
        case 11:
            if (sceneData != nullptr) {
                const EffectSceneData scene = SceneForWalks();
                const uint8_t* first = AuthFollow(sceneData, kAuthRootFirstNode);
                // Waits for the same two element kinds that state 10 requested; a kind added there
                // has to be added here too, or the scene goes on before its files have arrived.
                if (!AreElementResourcesReady(scene, first, kElementParticleArchive, kEventSpeedTableLimit) ||
                    !AreElementResourcesReady(scene, first, kElementIntroduction, kEventSpeedTableLimit))
                    break;
            }
            state = 12;
            [[fallthrough]];
        case 12:
            RequestScenePack(&resourcePack, "_res_cmn.par");
            state = 13;
            [[fallthrough]];
        case 13:
            if (!Loaded(resourcePack)) break;
            MountFolder(resourceFolder, resourcePack);
            state = 14;
            [[fallthrough]];
        case 14: {
            char path[kEventNameCapacity];
            if (!FormatPath(path, "%sResource.bin", resourceFolder)) path[0] = '\0';
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            resourceLoader = new CFileAuthRes(path, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAlloc);
            vqd::heap_pop_category();
            state = 15;
            break;
        }
        case 15:
            if (!Loaded(resourceLoader)) break;
            resourceData = resourceLoader != nullptr ? static_cast<const uint8_t*>(resourceLoader->GetRoot()) : nullptr;
            BindDescriptions();
            state = 17;
            [[fallthrough]];
        case 17:
            // Called again on each Update until it returns non-zero; the resource pack has to stay
            // until then and is released after FinishResources.
            if (StepResources() == 0) break;
            FinishResources();
            ReleaseResourcePack();
            state = 18;
            [[fallthrough]];
        case 18:
            if (GetSoundSystemState(0) != kSoundSystemReady) break;
            state = 19;
            [[fallthrough]];
        case 19:
            if (sceneData != nullptr) playerTree = BuildPlayerTree(AuthFollow(sceneData, kAuthRootFirstNode), nullptr);
            if ((runtimeFlags & kEventFollowsMovie) != 0) {
                // Both speeds are set together with the time scales, so the requested and the
                // current speed agree from the start.
                requestedSpeed = currentSpeed = 0.5f;
                ApplySpeed(0.5f);
            }
            if (!IsStoryPhaseWindow()) {
                snd_stream::SwitchConfig(kStreamConfigCutScene, kStreamConfigFrames);
                // Remembered so that ReleaseStreamConfig restores the configuration just when it
                // was really switched here.
                streamConfigSwitched = 1;
            }
            SetMasterVolumeFade(0.0f, kMasterFadeFrames);
            if ((startFlags & kEventStartNoCameraSwitch) == 0) {
                if (g_pActionCameraManager != nullptr && cameraId >= 0) g_pActionCameraManager->RequestSwitch(cameraId, 1, 0);
                CShadowMap::SetRefresh(1);
            }
            state = 20;
            [[fallthrough]];
        case 20:
            // The sound system is tested a second time because state 19 may have switched the
            // stream configuration since the test in state 18.
            if (GetSoundSystemState(0) != kSoundSystemReady) break;
            if (soundSync != 0) {
                if (sceneData != nullptr) {
                    CSndAuthSyncControler& sync = GetAuthSyncControler();
                    sync.Setup(const_cast<uint8_t*>(sceneData), name);
                    sync.m_enabled = 1;
                    sync.Play(0);
                }
            } else {
                StreamPreloadPlayers& players = GetStreamPreloadPlayers();
                if (bgmListLoader != nullptr) {
                    // Each list gets the player's own list as its target before Apply fills it,
                    // and the players are started once both lists have been handled.
                    bgmListLoader->SetTarget(&players.Bgm().OwnList());
                    bgmListLoader->Apply();
                }
                if (voiceListLoader != nullptr) {
                    voiceListLoader->SetTarget(&players.Voice().OwnList());
                    voiceListLoader->Apply();
                }
                players.Start();
            }
            soundWait = 0;
            state = 21;
            break;
        case 21: {
            bool ready;
            if (soundSync != 0) {
                // Without scene data no stream was prepared: there is nothing to wait for.
                ready = sceneData == nullptr || GetAuthSyncControler().IsPlaying();
            } else {
                StreamPreloadPlayers& players = GetStreamPreloadPlayers();
                ready = players.Bgm().IsFilled() && players.Voice().IsFilled();
            }
            // The wait is bounded, so a stream that never becomes ready cannot hold the scene for
            // ever. With a limit of 3, three Updates would raise soundWait from 0 to 3 and the
            // fourth would go on.
            if (ready || soundWait >= kEventSoundWaitFrames) {
                state = 22;
            } else {
                ++soundWait;
            }
            break;
        }
        case 22:
            if (auto* movies = dynamic_cast<CActionMovieTexManager*>(GetActionById(kMovieTexManagerActionId)))
                movies->SetTime(0.0f);
            state = 23;
            break;
        case 23: {
            auto* movies = dynamic_cast<CActionMovieTexManager*>(GetActionById(kMovieTexManagerActionId));
            // The break in state 22 puts one Update between setting the time to 0 and this test.
            // Without a movie texture manager there is nothing to wait for.
            if (movies != nullptr && movies->IsFrontReady() == 0) break;
            state = 24;
            [[fallthrough]];
        }
        case 24: {
            const int32_t s = GetSectionAt(time);
            // The section at the current time may already be available, so it is committed first
            // and loaded only if that fails. If the second try fails as well, the state stays 24
            // and the next Update repeats the whole sequence.
            if (CommitSection(s) == 0) {
                LoadSection(s);
                if (CommitSection(s) == 0) break;
            }
            state = 25;
            [[fallthrough]];
        }
        case 25:
            if (AreEffectsReady() == 0) break;
            state = kEventStateReady;
            [[fallthrough]];
        case kEventStateReady:
            if (soundSync != 0) GetAuthSyncControler().Start();
            // Only an unheld scene started with kEventStartNoCameraSwitch goes on by itself here.
            // Otherwise the state stays ready; Resume is one way on to playing.
            if ((startFlags & kEventStartNoCameraSwitch) == 0 || hold != 0) break;
            state = kEventStatePlaying;
            [[fallthrough]];
        case kEventStatePlaying: Play(); break;
        case kEventStateRelease:
            if (ReleaseStep() != 0) state = kEventStateFinished;
            break;
        default: break;  // 28: finished
    }
    // Copied after the switch, so the sea frame follows any change of time made by this Update's
    // step.
    seaFrame.frame = time;
}

// ---- release

int32_t CActionEvent::ReleaseStep() {
    // Stops at the first resource with unfinished requests, cancels them and returns 0, so the
    // caller comes back on the next Update. Nothing is deleted here; 1 means that no resource
    // request or loader is still busy.
    for (uint32_t i = 0; i < resourceCount; ++i) {
        if (resources[i] != nullptr && resources[i]->AreRequestsDone() == 0) {
            resources[i]->CancelRequests();
            return 0;
        }
    }
    // The order goes from the files to the packs, with the outer pack last. Since the loop returns
    // at the first unfinished loader, a pack is not cancelled while a loader listed before it is
    // still busy.
    CFileBase* const loaders[] = {resourceLoader, resourcePack, bgmListLoader, voiceListLoader,
                                  sceneLoader,    commonPack,   unknownPack,   outerPack};
    for (CFileBase* loader : loaders) {
        if (loader != nullptr && !loader->IsLoaded()) {
            loader->CancelLoad();
            return 0;
        }
    }
    return 1;
}

void CActionEvent::RestoreLights() {
    // Without a stage the whole restore is skipped, including the rebuild flag at the end.
    if (action_event::Stage() == nullptr) return;
    if (CActLightManager* lights = GetLightManager()) {
        if (const stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan()) {
            const stage::SStageRangeItem* setA = ranges->FindEntryByKind(1);
            const stage::SStageRangeItem* setB = ranges->FindEntryByKind(3);
            const stage::SStageRangeItem* file = ranges->FindEntryByKind(2);
            const stage::SStageRangeItem* params = ranges->FindEntryByKind(4);
            // The values come from the stage ranges' current entries rather than from a copy saved
            // at the scene's start. A missing entry leaves its half of the pair unchanged, and the
            // blend starts only when the switch reports 1.
            if (lights->SwitchLightFiles(setA != nullptr ? setA->value : kLightSwitchUnchanged,
                                         setB != nullptr ? setB->value : kLightSwitchUnchanged, 1) == 1)
                lights->StartLightBlend();
            // Loading (not only switching) records the set, so its files still apply when they arrive later.
            if (file != nullptr) lights->LoadLightFiles(file->value);
            if (params != nullptr) lights->SwitchScatterFile(params->value);
        }
        // Cleared even when there is no range manager, so the light manager does not stay in event
        // lighting after the scene.
        lights->eventLighting = 0;
    }
    FlagHumanDrawRebuild();
}

void CActionEvent::ReleaseAll() {
    // The players' release and their elements' stops still reach the resources and the scene data: the
    // tree goes first.
    DestroyPlayerTree(playerTree);
    playerTree = nullptr;
    action_event::DeleteLoader(unknownPack);
    delete characterPreload;
    characterPreload = nullptr;
    // Slots may be empty. Release is called before the delete, and the array itself is freed
    // afterwards through the any-thread heap call.
    for (uint32_t i = 0; i < resourceCount; ++i) {
        if (resources[i] == nullptr) continue;
        resources[i]->Release();
        delete resources[i];
    }
    vqd::heap_free_any_thread(resources);
    resources = nullptr;
    resourceCount = 0;
    // Already done in state 17 for a scene that loaded fully; repeated here for one that ended
    // before that.
    ReleaseResourcePack();
    ReleaseStreamConfig();
    action_event::DeleteLoader(bgmListLoader);
    action_event::DeleteLoader(voiceListLoader);
    // sceneData points into the loader's file, so it is cleared before the loader is deleted.
    sceneData = nullptr;
    action_event::DeleteLoader(sceneLoader);
    if (auto* phone = dynamic_cast<CActionCellular*>(GetActionById(kCellularActionId))) phone->StopSound();
    GetAuthSyncControler().Reset();
    if (soundSync == 0) GetStreamPreloadPlayers().Clear();
    // The stream archives bound for the scene are let go, and the ports rebuilt without them.
    ReleaseMainSoundArchives();
    ReleaseAdvVoiceArchive();
    SetMasterVolumeFade(1.0f, action_event::kMasterFadeFrames);
    action_event::DeleteLoader(commonPack);
    action_event::DeleteLoader(outerPack);
}
