#include "tests/e2e/game_driver.h"

#include <dirent.h>
#include <execinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/gs/present.h"
#include "platform/os/known_folder.h"
#include "platform/pad/control.h"
#include "platform/pad/pad.h"
#include "platform/sound/control.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "port/app_active.h"
#include "port/utf8_file.h"
#include "engine/model/material_state.h"
#include "engine/model/mesh_loader.h"
#include "src/async_mesh_loader.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_one_sheet.h"
#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/action/action_title_cse.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_story_phase.h"
#include "src/action/screen_fade.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/file/file_human_model.h"
#include "src/stage/battle_finish.h"
#include "src/file/file_manager.h"
#include "src/input_device_manager.h"
#include "src/input_recorder.h"
#include "src/sixaxis_slot.h"
#include "engine/input/input_keyboard.h"
#include "src/mission/mission.h"
#include "src/mission/mission_imp_base.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_param.h"
#include "src/mission/mt_random.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/encounter_talks.h"
#include "src/msg/msg_play.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/action/action_random_encount.h"
#include "src/file/file_random_encount.h"
#include "src/msg/file_ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/file/load_game.h"
#include "src/mission/mission_resume.h"
#include "src/pause/pause_option.h"
#include "platform/store/store.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/stage/stage_action.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/leak_check.h"
#include "tests/support/boot_data_tree.h"
#include "tests/e2e/minigame_fields.h"
#include "src/light_manager/light_manager.h"
#include "src/file/file_stage_area.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_stack.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/couple_chips.h"
#include "src/wanderer/group_chips.h"
#include "src/wanderer/interest_chip.h"
#include "src/wanderer/interest_gather_chips.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/path_manager.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/stage_placement.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/wanderer.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_enemy_dispose.h"
#include "src/action/action_camera.h"
#include "tests/support/boot_data_street_encounter.h"
#include "src/entity/entity_management_method.h"
#include "src/action/action_dispose_manager.h"
#include "src/file/file_enemy_dispose.h"
#include "src/human_preload.h"
#include "src/action/action_fighter_manager.h"
#include "src/hact/hact_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/rain_line_manager.h"
#include "src/stage/stage_rain.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/mission/mission_val.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"

namespace {
namespace e2e_strings {

// How many of the title menu's captions are texts of the string-table file the boot read (none when the
// program runs on its built-in texts).
int64_t FileTextCaptions(const CTitleCse* layout) {
    const CFileStringTbl* file = g_pFileStringTbl;
    if (layout == nullptr || file == nullptr || file->buffer == nullptr) return 0;
    const auto begin = reinterpret_cast<uintptr_t>(file->buffer);
    const uintptr_t end = begin + file->size;
    int64_t n = 0;
    for (int32_t i = 0; i < layout->GetCaptionCount(); ++i) {
        const auto text = reinterpret_cast<uintptr_t>(layout->GetCaption(i));
        n += text >= begin && text < end ? 1 : 0;
    }
    return n;
}

}  // namespace e2e_strings
}  // namespace

namespace e2e {

int64_t Snapshot::Get(const std::string& name, int64_t otherwise) const {
    for (const Field& f : fields)
        if (f.name == name) return f.value;
    return otherwise;
}

const Snapshot* FirstWhere(const std::vector<Snapshot>& run, const std::function<bool(const Snapshot&)>& test,
                           int64_t after) {
    for (const Snapshot& s : run)
        if (int64_t(s.frame) > after && test(s)) return &s;
    return nullptr;
}

RunPlan ReplayOf(const RunResult& recorded) {
    RunPlan replay;
    replay.playback = recorded.recording;
    replay.playbackBefore = recorded.filledBefore;
    replay.playbackFrames = uint32_t(recorded.snapshots.size());
    replay.frameLimit = uint32_t(recorded.snapshots.size());
    return replay;
}

void DumpWhenAsked(const RunResult& run) {
    if (std::getenv("E2E_DUMP") == nullptr) return;
    for (const Snapshot& x : run.snapshots) {
        std::printf("F %u", x.frame);
        for (const Field& f : x.fields)
            if (f.name.rfind("actions.", 0) != 0) std::printf(" %s=%lld", f.name.c_str(), (long long)f.value);
        std::printf("\n");
    }
    std::printf("LOG %s\n", run.log.c_str());
}

std::string FirstDivergence(const std::vector<Snapshot>& a, const std::vector<Snapshot>& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const Snapshot& x = a[i];
        const Snapshot& y = b[i];
        if (x.frame != y.frame) return "snapshot " + std::to_string(i) + ": frame " + std::to_string(x.frame) + " against " + std::to_string(y.frame);
        const size_t m = x.fields.size() > y.fields.size() ? x.fields.size() : y.fields.size();
        for (size_t k = 0; k < m; ++k) {
            const Field none{"(none)", 0};
            const Field& fx = k < x.fields.size() ? x.fields[k] : none;
            const Field& fy = k < y.fields.size() ? y.fields[k] : none;
            if (fx == fy) continue;
            return "frame " + std::to_string(x.frame) + ", field " + (fx.name == fy.name ? fx.name : fx.name + "/" + fy.name) +
                   ": " + std::to_string(fx.value) + " against " + std::to_string(fy.value);
        }
    }
    if (a.size() != b.size())
        return "frame " + std::to_string(n < a.size() ? a[n].frame : b[n].frame) + ": one run ended there (" +
               std::to_string(a.size()) + " against " + std::to_string(b.size()) + " frames)";
    return "";
}

namespace {
namespace driver {

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// ---- the frame clock: the frame limiter's waits return at once, its time moving on by what it waited for
std::atomic<uint64_t> s_clockNs{0};
uint64_t ClockNow() { return s_clockNs.load(); }
void ClockWait(uint64_t until) {
    uint64_t now = s_clockNs.load();
    while (now < until && !s_clockNs.compare_exchange_weak(now, until)) {
    }
}
constexpr vqd::gs_frame_clock kFreeClock{&ClockNow, &ClockWait};

// ---- the run in the child
// The game's heap serves every allocation while the program runs and is gone once it has ended: each
// snapshot goes to the parent as soon as it is taken, and the child keeps only the last one.
const RunPlan* s_plan = nullptr;
int s_out = -1;
Snapshot s_last;
uint32_t s_taken = 0;
PadRecord s_pad;
bool s_started = false;
bool s_stopped = false;
size_t s_nextPlayback = 0;  // the next file of a long recording's playback (an index into the files before, then the last)

plat::pad::Gamepad ToGamepad(const PadRecord& r) {
    plat::pad::Gamepad g;
    g.buttons = r.buttons;
    g.left_trigger = r.left_trigger;
    g.right_trigger = r.right_trigger;
    g.left_x = r.left_x;
    g.left_y = r.left_y;
    g.right_x = r.right_x;
    g.right_y = r.right_y;
    return g;
}

// A model the mesh loader's threads are building completes now (its texture reads are the engine's own,
// outside the file manager; `pumpFiles` steps the file manager meanwhile as well).
void CompleteMeshBuild(bool pumpFiles) {
    const CAsyncMeshLoader* meshes = AsyncMeshLoader();
    if (meshes == nullptr || meshes->loader == nullptr) return;
    const auto building = [&] {
        const int32_t r = meshes->loader->process_result.load();
        return r >= 0 && (r & 0xFFFF) == 0x1000;
    };
    for (int i = 0; i < 10000 && building(); ++i) {
        if (pumpFiles && g_pFileManager != nullptr) g_pFileManager->WaitAll();
        usleep(500);
    }
}

// A client polls the mesh loader right after it starts a build, and once a frame after that: a build waited
// for as soon as it starts is seen finished by that first poll in every run, however fast the threads work.
void OnMeshRequestStarted() { CompleteMeshBuild(false); }

// Every file request made so far completes now, and so does a model the mesh loader's threads are building.
void CompleteFileRequests() {
    if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
    CompleteMeshBuild(true);
}

// The file manager steps its requests once a frame, before the actions run; a request made earlier in the
// frame (by the mission step, say) would complete in that step when the reading thread happens to have
// opened the file already, and at the frame's end otherwise. The step is held for this frame, so that
// every request completes at the end of the frame it was made in, however fast the machine reads.
void HoldFrameFileStep() {
    if (g_pFileManager != nullptr) g_pFileManager->m_yieldFlag = 1;
}

// ---- window start: the window's own start-up settles before the first frame's input is read.
// The graphics start shows the window from the game's thread; its activation and focus reach the window
// procedure on the pump thread whenever that thread next runs, and the pump hands the records of them to
// the frame loop's ring, taken one per pass. Until the activation has run the game reads no pad, so on a
// loaded machine the first frames of one run would read the pad and those of another would not. A message
// sent to the window returns once the pump has run everything sent before it; the records it queued are
// then handled here, before the first frame's input, in every run alike.
void SettleWindowStart() {
    const plat::window::Window window = GetMainWindowHandle();
    if (window == nullptr) return;
    for (int i = 0; i < 8; ++i) {
        plat::window::send_message(window, plat::window::kWmNull, 0, 0);
        if (IsWindowMessageRingEmpty()) return;
        while (!IsWindowMessageRingEmpty()) {
            uint32_t ending = 0;
            if (DispatchOneWindowMessage(&ending) != 0) {
                // A record that ends the loop goes back for the loop to see.
                QueueWindowMessage(ending, uint64_t(reinterpret_cast<uintptr_t>(window)), 0, 0);
                return;
            }
        }
    }
}
// ---- end window start

// The recorder at the first frame: authoring records from this frame on, with the live save data as the
// recording's snapshot; playback loads the recording (its snapshot becomes the live save data) and plays
// its first record in this same frame.
void StartRecorder() {
    // The files the boot asked for complete first, in both kinds of run alike (playback waits for its
    // recording's load, which completes them too).
    CompleteFileRequests();
    InputRecorderCreate();
    InputRecorder* recorder = GetInputRecorder();
    if (recorder == nullptr) return;
    if (s_plan->author) {
        if (g_pSaveData != nullptr && recorder->m_snapshot != nullptr) recorder->m_snapshot->CopyFrom(*g_pSaveData);
        recorder->StartRecording(s_plan->recordName.c_str());
        return;
    }
    const std::string& first = s_plan->playbackBefore.empty() ? s_plan->playback : s_plan->playbackBefore.front();
    recorder->LoadForPlayback(first.c_str());
    recorder->Step(nullptr);  // takes the request: the file loads
    for (int i = 0; i < 1000 && recorder->m_state == eRecorderReading; ++i) {
        CompleteFileRequests();
        recorder->Step(nullptr);
    }
    // A recording stopped before its ring filled holds its frames at the end of the file, after the slots
    // never recorded: playback starts at the first recorded frame. A file filled before the last plays whole.
    if (s_plan->playbackBefore.empty() && s_plan->playbackFrames != 0 && s_plan->playbackFrames <= recorder->m_playbackRecords)
        recorder->m_index = recorder->m_playbackRecords - s_plan->playbackFrames;
    s_nextPlayback = 1;
    recorder->BeginPlayback();
    if (!recorder->IsLoadComplete() && recorder->m_state != eRecorderPlaying)
        std::fprintf(stderr, "e2e: the recording %s could not be loaded\n", first.c_str());
}

// A long recording's playback at the end of one file goes on with the records of the next. Only the records
// are taken: the file's snapshot is the save data as the author's run stood when the ring filled, which the
// playback has reached by itself.
void TakeNextPlaybackFile(InputRecorder* recorder) {
    if (!recorder->IsPlaybackAtEnd() || s_nextPlayback > s_plan->playbackBefore.size()) return;
    const std::string& path = s_nextPlayback < s_plan->playbackBefore.size() ? s_plan->playbackBefore[s_nextPlayback] : s_plan->playback;
    const bool last = s_nextPlayback == s_plan->playbackBefore.size();
    ++s_nextPlayback;
    char formatted[300];
    FormatPathBuffer(formatted, path.c_str());
    std::ifstream in(formatted, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kRecorderSnapshotSize) {
        std::fprintf(stderr, "e2e: the recording %s could not be read\n", path.c_str());
        return;
    }
    const size_t records = std::min<size_t>((bytes.size() - kRecorderSnapshotSize) / kRecorderRecordSize, kRecorderFrames);
    std::memcpy(recorder->m_records, bytes.data() + kRecorderSnapshotSize, records * kRecorderRecordSize);
    recorder->m_playbackRecords = uint32_t(records);
    recorder->m_index = 0;
    const uint64_t earlier = uint64_t(s_plan->playbackBefore.size()) * kRecorderFrames;
    if (last && s_plan->playbackFrames > earlier && s_plan->playbackFrames - earlier <= records)
        recorder->m_index = uint32_t(records - (s_plan->playbackFrames - earlier));
}

// The fighter slots whose fighters the snapshot details (a street gang's whole fight fits).
constexpr int32_t kDetailedFighterSlots = 8;

void TakeSnapshot() {
    Snapshot s;
    s.frame = g_FrameTickCount;
    auto put = [&s](const char* name, int64_t v) { s.fields.push_back(Field{name, v}); };
    put("pad.buttons", s_pad.buttons);
    put("pad.leftY", s_pad.left_y);
    // The live actions, one field per block of 32 ids (bit n of "actions.k" is id 32k + n).
    for (int32_t block = 0; block * 32 < kActionIdTableSize; ++block) {
        uint32_t bits = 0;
        for (int32_t n = 0; n < 32 && block * 32 + n < kActionIdTableSize; ++n)
            if (g_pActionManager != nullptr && g_pActionManager->GetById(block * 32 + n) != nullptr) bits |= 1u << n;
        s.fields.push_back(Field{"actions." + std::to_string(block), bits});
    }
    const CMission* mission = GetCurrentMission();
    put("mission.type", mission != nullptr ? mission->m_desc.type : -1);
    // The sound layer's four by-name story windows, bit n for the n-th of P1C3 test, P1C3 date, P3C4
    // confrontation and P3C4 talk.
    put("story.windows", int64_t(IsStoryWindowP1C3Test()) | int64_t(IsStoryWindowP1C3Date()) << 1 |
                             int64_t(IsStoryWindowP3C4Confront()) << 2 | int64_t(IsStoryWindowP3C4Talk()) << 3);
    put("scenario", g_pScenarioManager != nullptr ? int64_t(g_pScenarioManager->m_currentScenario) : -1);
    if (g_pMissionManager != nullptr) {
        put("missions.switch", g_pMissionManager->m_switchState);
        put("missions.current", g_pMissionManager->m_currentType);
        put("missions.requested", g_pMissionManager->m_requestedType);
        // The phase of the main and of the incoming mission: a switch waits until both stand in phase 0.
        const auto phase = [](const CMission* m) {
            const auto* imp = dynamic_cast<const CMissionImpBase*>(m);
            return imp != nullptr ? int64_t(imp->m_phase) : -1;
        };
        put("missions.mainPhase", phase(g_pMissionManager->m_mainMission));
        put("missions.nextPhase", phase(g_pMissionManager->m_nextMission));
        // What the incoming mission waits for before it hands the player control.
        if (const CMission* next = g_pMissionManager->m_nextMission; next != nullptr && next->m_compare != nullptr) {
            put("wait.protagonistHud", next->m_compare->IsProtagonistHudLoaded(GetMissionParam(next)) ? 1 : 0);
            put("wait.bgm", next->m_compare->IsBgmReady() ? 1 : 0);
            put("wait.captionDone", next->m_compare->IsStartCaptionDone() ? 1 : 0);
            put("wait.talkOpen", next->m_compare->IsTalkDataOpen() ? 1 : 0);
            put("wait.phoneIdle", next->m_compare->IsPhoneIdle() ? 1 : 0);
            put("wait.fadeInactive", next->m_compare->IsFadeInactive() ? 1 : 0);
            if (const auto* bgm = dynamic_cast<const CActionSoundBGMManager*>(GetActionById(127))) {
                put("wait.bgmAix", bgm->IsAixReady() ? 1 : 0);
                put("wait.bgmAdx", bgm->IsAdxReady() ? 1 : 0);
            }
        }
    }
    // The stage the mission asked for, and whether it and its areas have loaded.
    if (const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(7))) {
        put("stage.id", stage->GetStageId());
        put("stage.loaded", stage->IsLoaded());
        put("stage.areasReady", stage->AreAllAreasReady());
        // Its areas, the area whose boundaries hold the player, and the ground collision the areas gave it.
        put("stage.areas", int64_t(stage->streaming.areas.size()));
        put("stage.playerArea", stage->GetCurrentAreaId());
        put("stage.collision", stage->m_collisionHandle != -1 ? 1 : 0);
    }
    put("stack.stage", CMissionStack::GetStageId());
    // The common particle body, which the particle manager reads from its common archive at its start.
    if (const CActionPtcMan* particles = GetPtcManager()) put("ptc.commonBody", particles->FindBody(zelk_test::kCommonParticleBody) != nullptr ? 1 : 0);
    // The point-light banks the stage's blocks handed to the light manager.
    if (const CActLightManager* lights = GetLightManager()) {
        int64_t banks = 0;
        for (const SLightFileNode* n = lights->bankFiles; n != nullptr; n = n->next) ++banks;
        put("lights.banks", banks);
    }
    // The stage's start caption, which the mission waits for before it places the player.
    if (const auto* caption = dynamic_cast<const CActionStartCaption*>(GetActionById(kStartCaptionActionId))) {
        put("caption.ready", caption->IsReady() ? 1 : 0);
        put("caption.texture", caption->GetTexturePath().empty() ? 0 : 1);
    }
    // ---- staged battle start: the battle's start caption (started as the battle's caption, its mode, shown), the mission
    // stack's saved place, and the models the current disposition asked the character preload for.
    if (const auto* caption = dynamic_cast<const CActionStartCaption*>(GetActionById(kStartCaptionActionId))) {
        put("caption.battle", caption->IsBattleCaption() ? 1 : 0);
        put("caption.mode", caption->GetMode());
        put("caption.shown", caption->IsShown() ? 1 : 0);
    }
    {
        float saved[4];
        CMissionStack::GetSavedPosition(saved);
        put("stack.x_mm", int64_t(saved[0] * 1000.0f));
        put("stack.z_mm", int64_t(saved[2] * 1000.0f));
        put("stack.heading", CMissionStack::GetSavedHeading());
    }
    if (const auto* dispose = dynamic_cast<const CActionDisposeManager*>(GetActionById(kDisposeManagerActionId))) {
        const CFileEnemyDispose* file = dispose->GetCurrentFile();
        put("dispose.preloadPending", file != nullptr ? file->preloadPending : -1);
        put("dispose.preloaded", file != nullptr && file->preload != nullptr ? int64_t(file->preload->count) : -1);
    }
    // ---- end staged battle start
    // The generator's position and its next word: a replay that draws differently shows here first.
    put("random.index", g_pMtRandom != nullptr ? g_pMtRandom->index : -1);
    put("random.word", g_pMtRandom != nullptr ? int64_t(g_pMtRandom->mt[g_pMtRandom->index]) : -1);
    put("game.mode", g_pActionManager != nullptr ? int64_t(g_pActionManager->m_gameMode) : -1);
    put("firstRequestDone", g_pMissionManager != nullptr ? g_pMissionManager->m_firstRequestDone : -1);
    put("scenarioState.ready", CScenarioState::IsReady() ? 1 : 0);
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(244))) {
        put("popup.state", popup->m_state);
        put("popup.kind", popup->m_kind);
    }
    if (g_pInputDeviceManager != nullptr)
        if (CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0)) {
            put("slot.pressed", slot->m_state.pressed);
            put("slot.released", slot->m_state.released);
            put("slot.leftY_milli", int64_t(slot->m_state.left_y * 1000.0f));
            put("slot.reader", slot->m_state.reader != nullptr ? int64_t(slot->m_state.reader->buttons) : -1);
        }
    // ---- window start: whether the window is the active one (the frame reads pads only then) and the
    // window records still waiting for the frame loop.
    put("window.active", IsAppActive() ? 1 : 0);
    put("window.queued", int64_t(WindowMessageCount()));
    // ---- end window start
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) put("input.context", keyboard->m_context);
    put("strings.bound", BoundStringTableImage() != nullptr ? 1 : 0);
    put("oneSheet", GetActionById(kOneSheetActionId) != nullptr ? 1 : 0);
    put("fade.clear", ScreenFadeIsClear() ? 1 : 0);
    if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) {
        put("title.ready", title->IsReady() ? 1 : 0);
        put("title.layoutReady", title->GetLayout() != nullptr && title->GetLayout()->IsReady() ? 1 : 0);
        put("title.music", title->GetMusic() == kTitleMusicNone ? -1 : int64_t(snd_stream::IsValidHandle(title->GetMusic())) * 2 + int64_t(snd_stream::IsPlaying(title->GetMusic())));
        put("title.musicActive", snd_stream::IsActive(title->GetMusic()) ? 1 : 0);
        put("kit.errors", plat::sound::control().error_count());
        put("title.pressStart", title->IsPressStartShowing() ? 1 : 0);
        put("title.menu", title->InState(&CActionTitle::TitleMenu) ? 1 : 0);
        put("title.difficulty", title->InState(&CActionTitle::DifficultySelect) ? 1 : 0);
        put("title.startGame", title->InState(&CActionTitle::StartGame) ? 1 : 0);
        put("title.flowEntry", title->CurrentEntry());
        put("title.done", title->InState(nullptr) ? 1 : 0);
        const CActionTitle::State states[] = {&CActionTitle::CloseDifficulty, &CActionTitle::BonusItems, &CActionTitle::ShowOneSheet,
                                              &CActionTitle::WaitOneSheetShown, &CActionTitle::WaitOneSheetClosed, &CActionTitle::StartGame,
                                              &CActionTitle::WaitFadeOpaque, &CActionTitle::WaitFadeClear, &CActionTitle::DifficultySetup};
        int64_t at = -1;
        for (size_t i = 0; i < std::size(states); ++i)
            if (title->InState(states[i])) at = int64_t(i);
        put("title.flowState", at);
        put("title.entries", title->GetEntryCount());
        put("title.cursor", title->GetCursor());
        put("title.difficultyCursor", title->GetDifficultyCursor());
        put("title.fileCaptions", e2e_strings::FileTextCaptions(title->GetLayout()));
    }
    if (Fighter* player = GetPlayerFighter()) {
        // Read without the placement sync a position query does: the snapshot changes nothing it reads.
        const EntityVec4 p = player->CurrentPosition();
        put("player.x_mm", int64_t(p.x * 1000.0f));
        put("player.y_mm", int64_t(p.y * 1000.0f));
        put("player.z_mm", int64_t(p.z * 1000.0f));
        // What the player does and what its pad listener gave it this frame.
        put("player.state", player->state);
        put("player.inputMode", player->inputMode);
        put("player.stick_milli", int64_t(player->inputRecord.stickMagnitude * 1000.0f));
        put("player.held", player->inputRecord.held);
        put("player.frozen", (player->stateFlags & kStateFlagFrozen) != 0 ? 1 : 0);
        // How it moves: its neutral mode (4 walks, 5 runs), its moveset and the motion playing.
        put("player.neutralMode", player->neutralMode);
        put("player.moveset", player->moveset);
        put("player.motion", player->fightMotion.motionId);
    }
    // The area's wanderer placement: its records, and whether the street may be peopled.
    if (const CCCC* conversation = GetCCCC()) {
        put("ccc.records", conversation->placementData != nullptr ? int64_t(conversation->placementData->recordCount) : -1);
        put("ccc.streetPopulation", conversation->AllowsStreetPopulation() ? 1 : 0);
    }
    // The street encounters: the points the talk data handed over, the chance of a point in this area, the
    // groups waiting and engaged, and the first point's first possible leader: his talk enabled, and whether
    // his entry of the conversation database is wanted in the world.
    if (const auto* encounters = dynamic_cast<const CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) {
        put("encount.table", GetRandomEncountFile() != nullptr ? 1 : 0);
        put("encount.chance", encounters->PointChanceForArea(CActionRandomEncount::CurrentArea()));
        put("encount.points", encounters->pointCount);
        int64_t waiting = 0, engaged = 0;
        for (uint32_t i = 0; i < kEncounterSlotCount; ++i) {
            waiting += encounters->GetSlot(i)->state == kEncounterWaiting ? 1 : 0;
            engaged += encounters->GetSlot(i)->state == kEncounterEngaged ? 1 : 0;
        }
        put("encount.waiting", waiting);
        put("encount.engaged", engaged);
        if (encounters->pointCount > 0 && encounters->points[0].candidateCount > 0) {
            const int32_t leader = encounters->points[0].candidates[0];
            put("encount.leader", leader);
            const EncounterTalkEntry* talk = FindEncounterTalk(leader);
            put("encount.leaderTalk", talk != nullptr && talk->enabled ? 1 : 0);
            const CCCC* conversation = GetCCCC();
            const WandererTalkEntry* entry = conversation != nullptr ? FindTalkEntryById(conversation->talkDb, uint32_t(leader)) : nullptr;
            put("encount.leaderList", entry != nullptr ? int64_t(entry->List(0)) : -1);
        }
        // ---- encounter stage: the first possible leader in the world (his person, made from his record of the stage's
        // live placement set, and where he stands); the engaged group; the street encounter's disposition
        // (the street-encounter table's, pending from the encounter scenario's start, then in use), its
        // participants and the records built from the group; the fighter made from the leader; the
        // encounter messages; the pre-battle camera the fight waits for.
        if (encounters->pointCount > 0 && encounters->points[0].candidateCount > 0) {
            const uint32_t leader = uint32_t(encounters->points[0].candidates[0]);
            Entity* person = g_pEntityManager != nullptr ? g_pEntityManager->FindById(leader) : nullptr;
            put("encount.leaderPlaced", person != nullptr ? 1 : 0);
            if (person != nullptr) {
                const PlacementRecord* record = person->GetPlacementRecord();
                const StagePlacement* placement = GetStagePlacement();
                bool fromSet = false;
                for (uint32_t i = 0; record != nullptr && placement != nullptr && placement->Database() != nullptr &&
                                     i < placement->Database()->entryCount; ++i)
                    fromSet = fromSet || placement->Record(i) == record;
                put("encount.leaderFromPlacement", fromSet ? 1 : 0);
                EntityVec4 at;
                person->GetPosition(&at);
                put("encount.leader.x_mm", int64_t(at.x * 1000.0f));
                put("encount.leader.z_mm", int64_t(at.z * 1000.0f));
            }
        }
        if (const EncounterSlot* slot = encounters->GetEngagedSlot()) {
            put("encount.engagedMembers", slot->memberCount);
            put("encount.engagedTalk", slot->talkId);
        }
        if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId))) {
            const auto fromTable = [](const CFileEnemyDispose* f) {
                return f != nullptr && std::strstr(f->path, "random_encount.bin") != nullptr ? 1 : 0;
            };
            put("encount.pendingDisposition", fromTable(dispose->GetPendingFile()));
            put("encount.disposition", fromTable(dispose->GetCurrentFile()));
            put("encount.participants", dispose->GetParticipantCount());
            if (const DisposeParticipant* p = dispose->GetParticipant(0)) put("encount.participant0", p->entityId);
            if (dispose->GetCurrentFile() != nullptr) {
                put("encount.records", dispose->GetBattleFighterCount());
                put("encount.record0.role", dispose->GetRecord(0)->side);
                put("encount.record1.role", dispose->GetRecord(1)->side);
                put("encount.record1.entity", dispose->GetRecord(1)->entity_id);
            }
        }
        int64_t leaderFighter = -1;
        for (int32_t slot = 0; slot < kFighterSlots; ++slot)
            if (Fighter* f = GetFighterBySlot(slot); f != nullptr && int64_t(f->GetSpawnRecord().entityNumber) == int64_t(zelk_test::kBootEncounterLeader))
                leaderFighter = slot;
        put("encount.leaderFighter", leaderFighter);
        if (const CCCC* conversation = GetCCCC())
            put("encount.messageFamilies", conversation->encountData != nullptr ? conversation->encountData->categoryCount : 0);
        if (const auto* camera = dynamic_cast<const CActionCamera*>(GetActionById(kCameraActionId)))
            put("encount.preBattleCamera", camera->IsNotInSpecialMode() == 0 ? 1 : 0);
        if (leaderFighter >= 0) {
            Fighter* f = GetFighterBySlot(int32_t(leaderFighter));
            put("encount.leaderHp", f->GetHealth());
            put("encount.leaderDead", f->IsDead() ? 1 : 0);
        }
        // ---- enc4: the groups fought, and the reward prepared for the closing talk (its kind, money, item)
        {
            int64_t fought = 0;
            for (uint32_t i = 0; i < kEncounterSlotCount; ++i) fought += encounters->GetSlot(i)->state == kEncounterFought ? 1 : 0;
            put("encount.fought", fought);
            put("encount.rewardKind", encounters->rewardKind);
            put("encount.rewardMoney", encounters->reward.money);
            put("encount.rewardItem", encounters->reward.itemId);
        }
        // ---- end enc4
        // ---- enc6: the talk the first possible leader's entry offers (the index of its talk slot 0, -1 none),
        // the talk running (its index in the speaker's message 0, -1 none), the protagonist's money in the
        // game data (counter 1)
        if (encounters->pointCount > 0 && encounters->points[0].candidateCount > 0)
            if (const CCCC* conversation = GetCCCC()) {
                const WandererTalkEntry* entry = FindTalkEntryById(conversation->talkDb, uint32_t(encounters->points[0].candidates[0]));
                put("encount.leaderOffers", entry != nullptr && entry->talkSlots[0] != kTalkNoSlot ? int64_t(entry->talkSlots[0]) : -1);
            }
        if (const CCCC* conversation = GetCCCC()) put("talk.index", conversation->talkPlayer != nullptr ? int64_t(conversation->talkPlayer->talkIndex) : -1);
        if (g_pSaveData != nullptr) put("save.money", g_pSaveData->GetCounter(GetCurrentProtagonist(), 1));
        // and whether the first possible leader's person is shown in the world
        if (encounters->pointCount > 0 && encounters->points[0].candidateCount > 0) {
            const Entity* person = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(encounters->points[0].candidates[0])) : nullptr;
            put("encount.leaderShown", person != nullptr && (person->GetFlags() & kEntityFlagHidden) == 0 ? 1 : 0);
        }
        // ---- end enc6
        // ---- end encounter stage
    }
    // The street: the path graph the placement set built and the passers-by walking it (the first four
    // walkers' positions and how far each stands off the nearest street edge, in millimetres).
    {
        CActWandererPathGroupManager* paths = GetPathGroupManager();
        const auto* nodes = dynamic_cast<const CActWandererPathNodeManager*>(GetActionById(kPathNodeManagerActionId));
        const auto* edges = dynamic_cast<const CActWandererPathEdgeManager*>(GetActionById(kPathEdgeManagerActionId));
        // The placement set the managers read: live, and its records wanted (list 1) and made (list 2).
        const PlacementSet* placed = GetActivePlacementSet();
        put("street.placementLive", placed != nullptr ? 1 : 0);
        put("street.wanted", placed != nullptr ? int64_t(placed->Count(ePlacementCreatePending)) : -1);
        put("street.made", placed != nullptr ? int64_t(placed->Count(ePlacementPresent)) : -1);
        put("street.groups", paths != nullptr ? int64_t(paths->GroupList(0).Count()) : -1);
        put("street.nodes", nodes != nullptr ? int64_t(nodes->Count()) : -1);
        put("street.edges", edges != nullptr ? int64_t(edges->Count()) : -1);
        auto* wanderers = dynamic_cast<CActionWandererManager*>(GetActionById(kWandererManagerActionId));
        put("street.wanderers", wanderers != nullptr ? int64_t(wanderers->AllCount()) : -1);
        put("street.walkers", wanderers != nullptr ? int64_t(wanderers->ListCount(eWandererWalkers)) : -1);
        // The passers-by placed from the placement set, and where the first one stands.
        put("street.placed", wanderers != nullptr ? int64_t(wanderers->ListCount(eWandererPlaced)) : -1);
        // The placed people sent to fade out (walker flag 0x10000), and those whose fade has run its course:
        // it was their only chip and its end left them free to go (entity flag 0x8000000) and no longer held.
        if (wanderers != nullptr) {
            HumanList& placedPeople = wanderers->List(eWandererPlaced);
            int64_t fading = 0, faded = 0;
            for (HumanListLink* l = placedPeople.first; l != placedPeople.Head() && l != nullptr; l = l->next) {
                Human* h = l->owner;
                if ((h->m_statusWord & kWalkerFadingOut) == 0) continue;
                ++fading;
                const uint32_t flags = h->GetFlags();
                faded += GetRootAIChip(h) == nullptr && (flags & kEntityFlagRecycleAlways) != 0 && (flags & kEntityFlagEngaged) == 0 ? 1 : 0;
            }
            put("street.placedFadingOut", fading);
            put("street.placedFadedOut", faded);
        }
        if (wanderers != nullptr && wanderers->ListCount(eWandererPlaced) != 0) {
            const EntityVec4 p = wanderers->List(eWandererPlaced).first->owner->CurrentPosition();
            put("street.placed0.x_mm", int64_t(p.x * 1000.0f));
            put("street.placed0.z_mm", int64_t(p.z * 1000.0f));
        }
        // The groups walking together: their leaders, the members following a leader who is there, and how
        // far the farthest member walks from his leader (millimetres, on the ground).
        if (wanderers != nullptr) {
            HumanList& placedPeople = wanderers->List(eWandererPlaced);
            int64_t leaders = 0, members = 0, spread = 0;
            for (HumanListLink* l = placedPeople.first; l != placedPeople.Head() && l != nullptr; l = l->next) {
                const AIChip* root = GetRootAIChip(l->owner);
                if (root == nullptr) continue;
                if (root->m_kind == AIChip_ButukariLeader::kKind && leaders++ == 0) {
                    const EntityVec4 p = l->owner->CurrentPosition();
                    put("street.groupLeader0.x_mm", int64_t(p.x * 1000.0f));
                    put("street.groupLeader0.z_mm", int64_t(p.z * 1000.0f));
                }
                if (root->m_kind != AIChip_ButukariMember::kKind) continue;
                const auto* member = static_cast<const AIChip_ButukariMember*>(root);
                Entity* leader = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(member->m_leaderId)) : nullptr;
                if (leader == nullptr) continue;
                ++members;
                EntityVec4 b{};
                leader->GetPosition(&b);
                const EntityVec4 a = l->owner->CurrentPosition();
                spread = std::max(spread, int64_t(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)) * 1000.0f));
            }
            put("street.groupLeaders", leaders);
            put("street.groupMembers", members);
            put("street.groupSpread_mm", spread);
        }
        // The street's interest points and the people they drew: the interests made from the placement set
        // (those whose places are all taken among them), and the couples and the groups walking on together
        // that dates and crowds made of passers-by.
        if (const CActInterestManager* interests = CActInterestManager::Get()) {
            put("street.interests", interests->OpenCount() + interests->FullCount());
            int64_t occupants = 0;
            for (const ::Interest* i : {interests->FirstOpen(), interests->FirstFull()})
                for (; i != nullptr; i = i->m_listNext) occupants += i->m_occupants;
            put("street.interestOccupants", occupants);
        }
        if (const CActionTeam* teams = GetTeamAction()) {
            put("street.crowds", teams->ListCount(TeamCrowd::kKind));
            put("street.crowdGroups", teams->ListCount(TeamGroup::kKind));
        }
        // The people whose chip tree runs a chip of the interests' gatherings, by kind: a walker taken by an
        // interest, a crowd's founder and its joiners, the walking group they leave as, and the same for a
        // date and the couple it makes.
        if (wanderers != nullptr) {
            struct Kind {
                const char* key;
                uint16_t kind;
                int64_t people = 0;
            };
            Kind kinds[] = {{"street.interestChips", kAIChipKindInterestBase},       {"street.crowdLeaderChips", kAIChipKindInterestCrowdLeader},
                            {"street.crowdMemberChips", kAIChipKindInterestCrowdMember}, {"street.walkingLeaderChips", kAIChipKindGroupLeader},
                            {"street.walkingMemberChips", kAIChipKindGroupMember},    {"street.dateLeaderChips", kAIChipKindInterestDateLeader},
                            {"street.dateMemberChips", kAIChipKindInterestDateMember}, {"street.coupleLeaderChips", kAIChipKindCoupleLeader},
                            {"street.coupleMemberChips", kAIChipKindCoupleMember}};
            // Every chip of the tree: the queue behind a chip, its child queues and their sibling queues.
            const auto holds = [](const AIChip* root, uint16_t kind) {
                const AIChip* stack[256];
                int n = 0, seen = 0;
                if (root != nullptr) stack[n++] = root;
                while (n > 0 && seen++ < 4096) {
                    const AIChip* c = stack[--n];
                    if (c->m_kind == kind) return true;
                    for (const AIChip* next : {c->m_next, c->m_children, c->m_follow})
                        if (next != nullptr && n < 256) stack[n++] = next;
                }
                return false;
            };
            for (int32_t list : {eWandererPlaced, eWandererWalkers}) {
                HumanList& people = wanderers->List(list);
                for (HumanListLink* l = people.first; l != people.Head() && l != nullptr; l = l->next) {
                    const AIChip* root = GetRootAIChip(l->owner);
                    for (Kind& k : kinds) k.people += holds(root, k.kind) ? 1 : 0;
                }
            }
            for (const Kind& k : kinds) put(k.key, k.people);
        }
        if (wanderers != nullptr) {
            HumanList& walkers = wanderers->List(eWandererWalkers);
            int32_t n = 0;
            for (HumanListLink* l = walkers.first; l != walkers.Head() && l != nullptr && n < 4; l = l->next, ++n) {
                const EntityVec4 p = l->owner->CurrentPosition();
                const std::string at = "street.walker" + std::to_string(n) + ".";
                s.fields.push_back(Field{at + "x_mm", int64_t(p.x * 1000.0f)});
                s.fields.push_back(Field{at + "z_mm", int64_t(p.z * 1000.0f)});
                EntityVec4 onEdge{};
                PathEdge* edge = paths != nullptr ? paths->FindNearestEdge(&onEdge, nullptr, p, kPathLargestFloat, 0) : nullptr;
                const float dx = p.x - onEdge.x, dz = p.z - onEdge.z;
                s.fields.push_back(Field{at + "offEdge_mm", edge != nullptr ? int64_t(std::sqrt(dx * dx + dz * dz) * 1000.0f) : -1});
            }
        }
    }
    // The rain: the game's weather, whether the loaded stage rains, whether its streaks started, and the wet
    // look the rain gives the player.
    put("weather", g_GameWeather);
    put("stage.raining", IsRainingOnStage() ? 1 : 0);
    if (const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(7)))
        put("rain.streaks", stage->rain != nullptr ? int64_t(stage->rain->streaksStarted) : -1);
    // The drops of the rain curtains: live in the buffers (the shared one and each sorted group's), falling
    // faster than any drop is born (so moved by an update since), and written by the frame's line batches.
    if (const EffectStageRainLineMngr* lines = EffectStageRainLineMngr::GetInstance()) {
        int64_t live = 0, falling = 0, drawn = lines->sharedBuffer.drawn;
        const auto count = [&](const EffectStageRainLinePtclMngr& b) {
            for (uint32_t i = b.first; i < b.end && i < b.capacity; ++i) {
                if (!(b.drops[i].life > 0.0f)) continue;
                ++live;
                if (b.drops[i].velocity[1] < kStageRainBirthSpeed) ++falling;
            }
        };
        count(lines->sharedBuffer);
        for (const EffectStageRainLineGroup* g = lines->FirstGroup(); g != nullptr; g = g->link.next_owner())
            if (const auto* sorted = dynamic_cast<const EffectStageRainLineGroupSort*>(g)) {
                count(sorted->buffer);
                drawn += sorted->buffer.drawn;
            }
        put("rain.drops", live);
        put("rain.dropsFalling", falling);
        put("rain.dropsDrawn", drawn);
    }
    if (Fighter* player = GetPlayerFighter()) put("player.wet", GetHumanBodyWet(player) != nullptr ? 1 : 0);
    // The pause menu: its root lives with the pause manager; the menu is up while the root is open.
    put("pause.open", IsPauseMenuOpen() ? 1 : 0);
    if (const auto* pause = dynamic_cast<const CActionPauseRoot*>(GetActionById(kPauseRootId))) {
        put("pause.state", pause->GetRootState());
        put("pause.cursor", pause->m_cursor);
    }
    put("save.difficulty", g_pSaveData != nullptr ? g_pSaveData->GetDifficulty() : -1);
    // Saving and loading: the save window, the slot screen, the options page under the pause menu, the
    // first slot file and the live game data's resume block.
    if (const auto* window = dynamic_cast<const CActionMemcardWindow*>(GetActionById(kMemcardWindowActionId)))
        put("memcard.request", window->GetRequest());
    if (const auto* load = dynamic_cast<const CActionLoadGame*>(GetActionById(kLoadGameActionId))) {
        put("load.mode", load->GetMode());
        put("load.rows", load->GetRowCount());
        put("load.cursor", load->GetCursor());
        put("load.firstSlot", load->GetListSlot(0));
        put("load.shown", load->IsShown() ? 1 : 0);
        put("load.input", load->IsInputEnabled() ? 1 : 0);
        put("load.finished", load->IsFinished() ? 1 : 0);
    }
    if (const CPauseOption* options = g_pCurrentPauseOption) {
        put("options.open", options->m_open);
        put("options.page", options->m_page);
        put("options.cursor", int64_t(options->m_cursor));
        put("options.rows", options->m_rowCount);
    }
    if (const plat::store::RemoteStorage* storage = plat::store::remote_storage()) {
        char name[32];
        put("slot1.exists", CSaveData::SlotFileName(0, 1, name, sizeof name) && storage->file_exists(name) ? 1 : 0);
    }
    if (g_pSaveData != nullptr) {
        ResumeBlock r;
        if (ReadResumeBlock(g_pSaveData->m_image, CSaveData::kImageSize, g_pSaveData->m_resumeBlockOffset, &r)) {
            put("resume.missionType", r.missionType);
            put("resume.stage", r.stageId);
            put("resume.scenario", r.scenarioId);
            put("resume.x_mm", int64_t(r.position[0] * 1000.0f));
            put("resume.z_mm", int64_t(r.position[2] * 1000.0f));
        }
        put("save.playTime", g_pSaveData->GetPlayTime());
    }
    put("stack.scenario", int64_t(CMissionStack::GetScenarioId()));
    // The player's talks (save point): the person the talk button would speak to, and the talk running.
    if (const CCCC* conversation = GetCCCC()) {
        put("talk.offered", conversation->offeredSpeaker);
        put("talk.kind", conversation->talkKind);
        put("talk.speaker", conversation->talkSpeaker);
    }
    // (end of the player's talks)
    if (const auto* title = dynamic_cast<const CActionTitle*>(GetActionById(kTitleActionId))) {
        put("title.loadScreen", title->InState(&CActionTitle::WaitLoadScreen) ? 1 : 0);
        put("title.loadedSlot", title->GetLoadedSlot());
    }
    // The street fight: the fighters in the fighter manager's slots (their count, health and state), the
    // battle's fight state and decision, and the heat-action manager's state.
    {
        int64_t fighters = 0;
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            Fighter* f = GetFighterBySlot(slot);
            if (f == nullptr) continue;
            ++fighters;
            if (slot >= kDetailedFighterSlots) continue;
            const std::string at = "fighter." + std::to_string(slot) + ".";
            s.fields.push_back(Field{at + "hp", f->GetHealth()});
            s.fields.push_back(Field{at + "state", f->state});
            s.fields.push_back(Field{at + "player", f == GetPlayerFighter() ? 1 : 0});
            EntityVec4 p;
            f->GetPosition(&p);
            s.fields.push_back(Field{at + "x_mm", int64_t(p.x * 1000.0f)});
            s.fields.push_back(Field{at + "z_mm", int64_t(p.z * 1000.0f)});
            s.fields.push_back(Field{at + "dead", f->IsDead()});
            // ---- fight3: the guard and the reactions (what the guard stopped, the motion playing, the
            // reaction layered over it)
            s.fields.push_back(Field{at + "guarded", int64_t(f->guardedDamageTotal)});
            s.fields.push_back(Field{at + "motion", f->GetPlayingMotionNo()});
            s.fields.push_back(Field{at + "layer", f->fightMotion.layerMotion});
            // ---- end fight3
        }
        put("fighters", fighters);
        // Every enemy of a larger fight: those still standing and the health they have left between them.
        int64_t standing = 0, enemyHp = 0;
        for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
            Fighter* f = GetFighterBySlot(slot);
            if (f == nullptr || f == GetPlayerFighter()) continue;
            standing += f->IsDead() ? 0 : 1;
            enemyHp += f->GetHealth();
        }
        put("fighters.enemiesStanding", standing);
        put("fighters.enemyHp", enemyHp);
        if (CActionFighterManager* m = GetFighterManager()) put("fighters.active", std::popcount(m->activeMask));
        // The battle's finish (the win shown over the fight): the state of its effect, -1 when none runs.
        const auto* finish = dynamic_cast<const CActionEffectFinishBattle*>(GetActionById(kFinishBattleActionId));
        put("battle.finish", finish != nullptr ? finish->GetState() : -1);
        put("battle.fightMode", MissionGlobals().fightMode);
        put("battle.decided", MissionGlobals().battleWordA);
        if (const CActionHActManager* hact = GetHActManager()) put("hact.state", hact->m_state);
        // ---- heat action: the heat action (its offer, its run and the heat gauge that opens it)
        if (const CActionHActManager* hact = GetHActManager()) {
            put("hact.entry", hact->GetEntryIndex());
            put("hact.leader", hact->GetLeader());
            put("hact.kind0", (hact->m_flags & kHActFlagKind0) != 0 ? 1 : 0);
            put("hact.enabled", (hact->m_flags & kHActFlagEnabled) != 0 ? 1 : 0);
            put("hact.played0", hact->IsPlayedBit(0) ? 1 : 0);
            put("hact.clock", int64_t(hact->m_clockCurrent));
        }
        if (Fighter* player = GetPlayerFighter()) {
            put("player.heat", int64_t(player->GetHeat()));
            put("player.maxHeat", int64_t(player->GetMaxHeat()));
            const CHActInterfaceFighter* module = GetHActInterfaceFighter(player);
            put("hact.engaged", module != nullptr && module->IsEngaged() ? 1 : 0);
            put("hact.offered", module != nullptr && module->CanStart() ? 1 : 0);
        }
        // ---- end heat action
        // ---- character models: the fighters' character models (their draw's parts, the parts whose mesh has loaded,
        // the draw's load state and skeleton, and the part draws the frame's passes submitted)
        for (int32_t slot = 0; slot < 2; ++slot) {
            Fighter* f = GetFighterBySlot(slot);
            if (f == nullptr) continue;
            const std::string at = "model." + std::to_string(slot) + ".";
            const CHumanDraw* draw = f->m_humanDraw;
            int64_t meshes = 0;
            for (const human_draw::CDrawObject* o = draw != nullptr ? draw->m_first : nullptr; o != nullptr; o = o->next)
                meshes += o->Mesh() != nullptr ? 1 : 0;
            s.fields.push_back(Field{at + "parts", draw != nullptr ? int64_t(draw->m_objectCount) : -1});
            s.fields.push_back(Field{at + "meshes", meshes});
            s.fields.push_back(Field{at + "state", draw != nullptr ? draw->m_state : -1});
            s.fields.push_back(Field{at + "skeleton", draw != nullptr && draw->m_skeleton != nullptr ? 1 : 0});
            // Whether the draw fell back to the default model (its name found in no character table), and
            // whether its model is the one the human model table names for the mission's stage.
            uint8_t fallbackKey[32];
            MakeNameKey(fallbackKey, "c_em_default");
            s.fields.push_back(Field{at + "fallback", draw != nullptr && std::memcmp(draw->m_modelKey, fallbackKey, 32) == 0});
            const CMission* mission = GetCurrentMission();
            const char* tableModel = g_pFileHumanModel != nullptr && mission != nullptr
                                         ? g_pFileHumanModel->GetModelName(CFileHumanModel::kColPlayerModel, mission->m_desc.stageId)
                                         : nullptr;
            uint8_t tableKey[32];
            s.fields.push_back(Field{at + "fromTable", draw != nullptr && tableModel != nullptr &&
                                                           std::memcmp(draw->m_modelKey, MakeNameKey(tableKey, tableModel), 32) == 0});
            // The part textures the draw's colour sets found among the loaded textures.
            int64_t textures = 0;
            for (const human_draw::CDrawObject* o = draw != nullptr ? draw->m_first : nullptr; o != nullptr; o = o->next)
                for (uint32_t i = 0; o->colour != nullptr && o->colour->newHandles != nullptr && i < o->colour->textureCount; ++i)
                    textures += o->colour->newHandles[i] != o->colour->baseHandles[i] ? 1 : 0;
            s.fields.push_back(Field{at + "textures", textures});
            // The parts whose mesh a character pack filled (the others read their model's own pack).
            int64_t packed = 0;
            for (const human_draw::CDrawObject* o = draw != nullptr ? draw->m_first : nullptr; o != nullptr; o = o->next)
                packed += o->model != nullptr && o->model->loader != nullptr &&
                                  dynamic_cast<const CFileHumanMeshASync*>(o->model->loader) == nullptr
                              ? 1
                              : 0;
            s.fields.push_back(Field{at + "packed", packed});
            // Where the frame's preparation put the drawn model (its root bone in the world).
            s.fields.push_back(Field{at + "x_mm", draw != nullptr ? int64_t(draw->m_position[0] * 1000.0f) : 0});
            s.fields.push_back(Field{at + "z_mm", draw != nullptr ? int64_t(draw->m_position[2] * 1000.0f) : 0});
            // The sections of the fighter's part meshes that the frame's passes drew.
            int64_t drawn = 0;
            const vqd::gs_render_state_block& log = vqd::gs_render_state();
            for (uint32_t i = 0; i < log.draw_count && i < vqd::kGsMeshDrawLog; ++i)
                for (const human_draw::CDrawObject* o = draw != nullptr ? draw->m_first : nullptr; o != nullptr; o = o->next)
                    if (o->Mesh() != nullptr && log.draws[i].model == o->Mesh()->model) {
                        ++drawn;
                        break;
                    }
            s.fields.push_back(Field{at + "drawn", drawn});
        }
        // ---- end character models
        // The fighters of the fight's disposition.
        if (const auto* dispose = dynamic_cast<const CActionDisposeManager*>(GetActionById(kDisposeManagerActionId)))
            put("dispose.fighters", dispose->GetBattleFighterCount());
    }
    // ---- whole story: the story's flags: the new game's start flag (group 0, bit 1), which opens the first battle
    // and which a save carries
    if (CScenarioState::IsReady()) put("flags.newGame", CScenarioState::TestFlag(0, 1, 1) != 0 ? 1 : 0);
    // ---- end whole story
    // ---- one4: the street encounter's start flag (group 0, bit 3), which the leader's talk raises
    if (CScenarioState::IsReady()) put("flags.encounterStart", CScenarioState::TestFlag(0, 3, 1) != 0 ? 1 : 0);
    // ---- end one4
    // ---- motion archives: the state of each archive the run loads, the all-motions pack's scan, the two
    // request queues and the motion data in memory; the loads must move on the same frames in every run.
    if (const Motion::ResourceManager* motions = MotionManager::Get()) {
        for (int32_t number : {Motion::kArchiveBattle, 3, Motion::kArchiveCommon, Motion::kArchivePattern, 22})
            s.fields.push_back(Field{"motion.archive" + std::to_string(number), motions->GetArchiveState(number)});
        // Every archive: bit n of "motion.residentArchives" is set while archive n is in memory, of
        // "motion.busyArchives" while it is on its way (queued, loading, scanning or let go while loading).
        int64_t residentArchives = 0, busyArchives = 0;
        for (int32_t number = 0; number < Motion::kArchiveCount; ++number) {
            const int32_t state = motions->GetArchiveState(number);
            if (state == Motion::kArchiveResident) residentArchives |= int64_t(1) << number;
            else if (state != Motion::kArchiveIdle) busyArchives |= int64_t(1) << number;
        }
        put("motion.residentArchives", residentArchives);
        put("motion.busyArchives", busyArchives);
        put("motion.allScan", motions->GetAllScanState());
        put("motion.archiveQueue", motions->GetArchiveQueueCount());
        put("motion.memberQueue", motions->GetMemberQueueCount());
        int64_t resident = 0;
        for (int32_t i = 0; i < motions->DataEntryCount(); ++i) resident += motions->IsDataResident(i) ? 1 : 0;
        put("motion.resident", resident);
    }
    // ---- background loaders: requests still in the file manager's ring, whether the mesh loader has a
    // client and leaves it textures to load in the background, and the music streams' readiness.
    put("files.inUse", g_pFileManager != nullptr ? g_pFileManager->ActiveRequestCount() : -1);
    if (const CAsyncMeshLoader* meshes = AsyncMeshLoader()) {
        put("meshes.claimed", meshes->current != nullptr ? 1 : 0);
        put("meshes.background", meshes->background);
    }
    if (const auto* bgm = dynamic_cast<const CActionSoundBGMManager*>(GetActionById(127))) {
        put("bgm.aixReady", bgm->IsAixReady() ? 1 : 0);
        put("bgm.adxReady", bgm->IsAdxReady() ? 1 : 0);
    }
    PutMinigameFields([&put](const char* name, int64_t v) { put(name, v); });
    std::string line = "S " + std::to_string(s.frame);
    for (const Field& f : s.fields) line += " " + f.name + "=" + std::to_string(f.value);
    line += "\n";
    WriteAll(s_out, line);
    s_last = std::move(s);
    ++s_taken;
}

void Stop() {
    s_stopped = true;
    if (InputRecorder* recorder = GetInputRecorder()) {
        if (recorder->IsRecording()) {
            recorder->Stop();
            // The files the ring filled before the last (each written as the ring came full), then the last.
            char path[300];
            for (uint32_t n = 0; n < recorder->m_sequence; ++n) {
                std::snprintf(path, sizeof path, kRecorderFileFormat, s_plan->recordName.c_str(), static_cast<int>(n));
                WriteAll(s_out, std::string("B ") + path + "\n");
            }
            std::snprintf(path, sizeof path, kRecorderFileFormat, s_plan->recordName.c_str(), static_cast<int>(recorder->m_sequence));
            WriteAll(s_out, std::string("R ") + path + "\n");
        }
        recorder->ApplyRequest();
    }
    InputRecorderDestroy();
    // The window closes after the next present, as a headless run of a set number of frames ends.
    plat::window::control().close_after_presents(1);
}

// What the driver spends of each frame (its snapshot, its waits for the frame's files), on its thread's
// clock and the wall clock: a measurement of the game leaves it out.
int64_t s_driverThreadNs = 0, s_driverWallNs = 0;
int64_t ClockNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
struct DriverSpan {
    int64_t thread = ClockNs(CLOCK_THREAD_CPUTIME_ID), wall = ClockNs(CLOCK_MONOTONIC);
    ~DriverSpan() {
        s_driverThreadNs += ClockNs(CLOCK_THREAD_CPUTIME_ID) - thread;
        s_driverWallNs += ClockNs(CLOCK_MONOTONIC) - wall;
    }
};

void OnFrameTick(int32_t phase) {
    if (s_stopped) return;
    const DriverSpan span;
    if (phase == kFrameTickBegin) {
        if (!s_started) {
            s_started = true;
            SettleWindowStart();
            StartRecorder();
        }
        // The sound kit's clock moves on by one frame a frame: players prepare, play and end in frames.
        plat::sound::control().advance_frames(1);
        if (s_plan->frameHook) s_plan->frameHook(s_last);
        if (s_plan->author) s_pad = s_plan->author(s_last);
        if (InputRecorder* recorder = GetInputRecorder()) {
            TakeNextPlaybackFile(recorder);
            recorder->Step(reinterpret_cast<uint8_t*>(&s_pad));
        }
        plat::pad::control().set_gamepad(0, ToGamepad(s_pad));
        HoldFrameFileStep();
        // ---- character models: the frame's section draws are logged afresh (the snapshot looks for the fighters' meshes)
        vqd::gs_clear_mesh_draws();
        return;
    }
    CompleteFileRequests();
    TakeSnapshot();
    if ((s_plan->stop && s_plan->stop(s_last)) || s_taken >= s_plan->frameLimit) Stop();
}

// The child's lines: "S frame name=value ..." per snapshot, "R path" for the recording written (after a "B
// path" for each file a recording longer than the ring filled before it), "X code"
// for the program's result.
void Parse(const std::string& text, RunResult* r) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("R ", 0) == 0) {
            r->recording = line.substr(2);
            continue;
        }
        if (line.rfind("B ", 0) == 0) {
            r->filledBefore.push_back(line.substr(2));
            continue;
        }
        if (line.rfind("X ", 0) == 0) {
            r->exitCode = std::atoi(line.c_str() + 2);
            continue;
        }
        if (line.rfind("S ", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        Snapshot s;
        words >> s.frame;
        std::string word;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            s.fields.push_back(Field{word.substr(0, eq), std::stoll(word.substr(eq + 1))});
        }
        r->snapshots.push_back(std::move(s));
    }
}

// A game that crashes writes the crashing thread's stack to its log before it dies of the signal: a fault
// seen once in many runs is then known by where it happened, not only by its exit code.
void WriteCrashStack(int sig) {
    static const char kHead[] = "\n[the game crashed on a signal; the crashing thread's stack:]\n";
    if (write(2, kHead, sizeof kHead - 1) < 0) {}
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    signal(sig, SIG_DFL);
    raise(sig);
}

void WriteCrashStacks() {
    // The sanitizer's own report says more. Test code compiles without the address sanitizer even in its build,
    // so that one is asked of the running program.
#if defined(__SANITIZE_THREAD__)
    return;
#endif
    if (zelk_test::AddressSanitizerRuns()) return;
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now: a crash handler must not load a library
    for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        struct sigaction a{};
        a.sa_handler = &WriteCrashStack;
        a.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &a, nullptr);
    }
}

int RunChild(const std::string& folder, const RunPlan& plan, int out) {
    s_out = out;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder + "/Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    unsetenv("ZELK_HEADLESS_FRAMES");
    plat::os::set_known_folder_root(folder);
    if (chdir(folder.c_str()) != 0) return 101;
    if (std::freopen((folder + "/stderr.txt").c_str(), "w", stderr) == nullptr) return 102;
    WriteCrashStacks();
    s_plan = &plan;
    plat::window::control().set_headless_frames(0);
    plat::pad::control().plug_gamepad(0);
    vqd::gs_present_set_frame_clock(&kFreeClock);
    plat::sound::control().use_real_time(false);
    SetFrameTickObserver(&OnFrameTick);
    g_pMeshRequestStarted = &OnMeshRequestStarted;
    // The game seeds its generator from the clock; a run that must replay takes the plan's seed instead.
    g_FixedGameSeed = plan.seed;
    // "-Dupli" keeps parallel runs from meeting each other's instance lock.
    const int32_t result = WinMain(nullptr, nullptr, "-Dupli", 1);
    SetFrameTickObserver(nullptr);
    g_pMeshRequestStarted = nullptr;
    return result;
}

// Where each thread of a game that stopped making progress stands: its name, its state, what it waits in
// and its system call with the call's arguments (threads asleep on one semaphore show one futex address);
// read before the game is stopped, so that a hang's report tells which threads wait on what.
std::string ThreadStates(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid) + "/task";
    auto read_file = [](const std::string& path) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };
    std::string out = "[its threads when it was stopped]\n";
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return out + "(the thread list cannot be read)\n";
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = base + "/" + e->d_name;
        const std::string stat = read_file(task + "/stat");
        const size_t close = stat.rfind(')');
        const std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
        out += std::string(e->d_name) + " " + read_file(task + "/comm") + " state " + state + " waits in " +
               read_file(task + "/wchan") + ", call " + read_file(task + "/syscall") + "\n";
    }
    closedir(dir);
    return out;
}

}  // namespace driver
}  // namespace

DriverCost DriverCostSoFar() { return DriverCost{driver::s_driverThreadNs, driver::s_driverWallNs}; }

RunResult RunGame(const std::string& folder, const RunPlan& plan) {
    RunResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int code = driver::RunChild(folder, plan, fds[1]);
        char end[32];
        const int n = std::snprintf(end, sizeof end, "X %d\n", code);
        const bool sent = write(fds[1], end, size_t(n)) == n;
        close(fds[1]);
        std::fflush(nullptr);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[65536];
    // A game that stops making progress (a lost wake-up, a wait that never ends) fails the run with what it
    // wrote so far instead of holding the whole test run until the machine's limit.
    const char* limitText = std::getenv("ZELK_E2E_RUN_SECONDS");
    const long limitSeconds = limitText != nullptr && std::atol(limitText) > 0 ? std::atol(limitText) : 900;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timedOut = false;
    std::string threads;  // where the game's threads stood when it was stopped
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long left = limitSeconds * 1000 - ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        if (left <= 0) {
            timedOut = true;
            threads = driver::ThreadStates(pid);
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left < 1000 ? left : 1000));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream log(folder + "/stderr.txt");
    r.log = std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (timedOut)
        r.log += "\n[the game was stopped: no end after " + std::to_string(limitSeconds) + " s; its snapshots end at the last frame it sent]\n" + threads;
    driver::Parse(text, &r);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.exitCode = 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return r;
}

}  // namespace e2e
