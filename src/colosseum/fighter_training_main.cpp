/*
 * Runs the dojo screen as a state machine: it loads resources, moves between the farm menu and its
 * windows, runs the scheduled week and then leaves or starts a match. Step first applies a pending
 * state, then calls the handler of the current one. The child windows report through decided and
 * cancelled flags, which the handlers clear as they act on them, and SwitchState answers by
 * sending the children a new state mask. Music handles are shared by loading, state changes and
 * the ending, which waits for the streams to go quiet. For a match, StartMatch draws opponents and
 * copies the disciple's words into the base's members before the base hands them to the arena.
 */
#include "src/colosseum/fighter_training_main.h"

#include <cstdio>

#include "engine/gs/texture_handle.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/system/debug_output.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/scene/draw_node.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ft_farm_menu.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/wanderer/random15.h"

namespace {
namespace fighter_training_main {

// Indexed by the kFtLayout constants: the constructor builds m_layouts[n] from entry n, so a
// reordered name would put the wrong layout behind its constant.
constexpr const char* kFtmLayoutNames[kFtLayouts] = {"pjs_t_ikusei",        "pjs_t_ikusei_icon",         "pjs_t_ikusei_training",
                                                  "pjs_t_ikusei_status", "pjs_t_ikusei_status_dojo",  "pjs_t_ikusei_skill_set",
                                                  "pjs_t_ikusei_shisetukyouka"};
// Creation order of the layouts (indices into kFtmLayoutNames).
constexpr int32_t kFtmLayoutCreation[kFtLayouts] = {kFtLayoutFrame,  kFtLayoutShisetukyouka, kFtLayoutIcon,    kFtLayoutTraining,
                                                 kFtLayoutStatus, kFtLayoutStatusDojo,    kFtLayoutSkillSet};
// The order in which the children receive them.
constexpr int32_t kFtmLayoutBinding[kFtBoundLayouts] = {kFtLayoutFrame,      kFtLayoutStatus,   kFtLayoutTraining,     kFtLayoutIcon,
                                                     kFtLayoutStatusDojo, kFtLayoutSkillSet, kFtLayoutShisetukyouka};
constexpr const char* kFtmMenuStreamPath = "data/sound/stream/arena_menu.adx";
constexpr const char* kFtmExecStreamPath = "data/sound/stream/arena_training_exec.adx";
constexpr const char* kFtmPortraitFormat = "data/tougijyo/2d_jm_t_ikusei_fighter%02d.dds";
constexpr const char* kFtmMasterPortraitPath = "data/tougijyo/2d_jm_t_ikusei_shihan.dds";
constexpr uint32_t kFtmModeOverlay = 14;
constexpr uint32_t kFtmTableMode = 2;
constexpr int32_t kFtmLayoutHeapCategory = 5;
constexpr int32_t kFtmStreamLevel = 100;
constexpr uint32_t kFtmPromptCrossObj = 5, kFtmPromptCircleObj = 6, kFtmPromptNode = 4;
// The special slot the scripted first weeks of disciple 0 force, by turns used.
constexpr int32_t kFtmScriptedSpecial[5] = {kFarmSpecialMeeting, kFarmSpecialTeaching, kFarmSpecialSparring, kFarmSpecialRest,
                                         kFarmSpecialMatchA};
constexpr int32_t kFtmMatchKindFlagFirst = 1307, kFtmMatchKinds = 15;

// Opponent lists of the single-match kinds 13-27.
constexpr uint8_t kFtmKind13[] = {0, 1, 2, 3}, kFtmKind14[] = {3, 4, 5, 6}, kFtmKind15[] = {8, 11, 25, 32};
// The widest list: rows 0-49 without 24, 42 and 43, which kind 27's list holds.
constexpr uint8_t kFtmKind16[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                               25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 45, 46, 47, 48, 49};
constexpr uint8_t kFtmKind17[] = {10, 14, 20, 30, 47}, kFtmKind18[] = {9, 13, 17, 26, 34}, kFtmKind19[] = {4, 5, 7};
constexpr uint8_t kFtmKind20[] = {10, 21, 28, 41}, kFtmKind21[] = {16, 20, 28, 37, 40, 46}, kFtmKind22[] = {14, 18, 27, 35, 38, 44};
constexpr uint8_t kFtmKind23[] = {15, 19, 29, 36, 39, 45}, kFtmKind24[] = {30, 31, 37}, kFtmKind25[] = {16, 22, 23};
constexpr uint8_t kFtmKind26[] = {40, 41, 46, 47}, kFtmKind27[] = {24, 42, 43, 48, 49};
struct FtmList {
    const uint8_t* rows;
    int32_t count;
};
// sizeof gives the entry count only because the rows are single bytes and the argument is a real
// array; with a wider type the count would grow and FtmPick would read past the end.
#define FTM_LIST(a) FtmList{a, int32_t(sizeof(a))}
// Indexed by kind - 13, so the order must follow the kinds: kind 20 reads entry 7.
constexpr FtmList kFtmSingleLists[15] = {FTM_LIST(kFtmKind13), FTM_LIST(kFtmKind14), FTM_LIST(kFtmKind15), FTM_LIST(kFtmKind16), FTM_LIST(kFtmKind17),
                                      FTM_LIST(kFtmKind18), FTM_LIST(kFtmKind19), FTM_LIST(kFtmKind20), FTM_LIST(kFtmKind21), FTM_LIST(kFtmKind22),
                                      FTM_LIST(kFtmKind23), FTM_LIST(kFtmKind24), FTM_LIST(kFtmKind25), FTM_LIST(kFtmKind26), FTM_LIST(kFtmKind27)};
// Tournament lists by disciple (4 also for any higher value): rounds 1-2, then the final.
constexpr uint8_t kFtmRound0[] = {8, 11, 12, 25, 32}, kFtmFinal0[] = {14, 18, 27, 35};
constexpr uint8_t kFtmRound1[] = {9, 13, 17, 26, 33}, kFtmFinal1[] = {10, 15, 21, 29, 38};
constexpr uint8_t kFtmRound2[] = {19, 28, 36, 39, 45}, kFtmFinal2[] = {23, 31, 41, 47};
constexpr uint8_t kFtmRound3[] = {10, 20, 28, 38, 44}, kFtmFinal3[] = {42, 48};
constexpr uint8_t kFtmRound4[] = {16, 22, 30, 37, 40, 46}, kFtmFinal4[] = {24, 43, 49};
// Each of these lists must keep at least two different rows, because PickTournamentOpponents draws
// until its first two opponents differ.
constexpr FtmList kFtmRoundLists[5] = {FTM_LIST(kFtmRound0), FTM_LIST(kFtmRound1), FTM_LIST(kFtmRound2), FTM_LIST(kFtmRound3), FTM_LIST(kFtmRound4)};
constexpr FtmList kFtmFinalLists[5] = {FTM_LIST(kFtmFinal0), FTM_LIST(kFtmFinal1), FTM_LIST(kFtmFinal2), FTM_LIST(kFtmFinal3), FTM_LIST(kFtmFinal4)};
#undef FTM_LIST

// One draw of the shared generator picks an entry (lists of four take the low two bits).
uint8_t FtmPick(const FtmList& list) {
    // A draw of 7 picks entry 3 from a list of four (7 & 3) and entry 2 from a list of five (7 %
    // 5). The list must not be empty, since the remainder would then divide by zero.
    const int32_t x = Random15();
    return list.rows[list.count == 4 ? (x & 3) : x % list.count];
}

bool FtmLoaded(const CFileBase* file) { return file != nullptr && file->IsLoaded(); }
// A file still loading is neither loaded nor failed; a null pointer counts as failed, because
// these files are created in the constructor.
bool FtmFailed(const CFileBase* file) { return file == nullptr || (file->IsLoaded() && file->result != 1); }
// Here null does not count as failed: the tables are created only after the parameter pack has
// loaded, and the failure check already runs before that.
bool FtmTableFailed(const CFileTougijyoTable* t) { return t != nullptr && t->IsLoaded() && !t->IsReady(); }
// How long the loading waits for a started stream to report playing before it gives up (five seconds).
constexpr int32_t kFtmStreamWaitFrames = 300;
// Without any stream port (no sound output at all) there is no music to wait for.
bool FtmNoStreamPorts() { return snd_stream::State().adxCount <= 0; }
// With no ports the stream counts as playing, so loading can finish in silence.
bool FtmStreamPlaying(int32_t handle) { return FtmNoStreamPorts() || (handle >= 0 && snd_stream::IsPlaying(uint32_t(handle))); }
// A stream that will never play: it got no handle (no free port), or its port went idle again before it ever
// played (the file is missing or unreadable).
bool FtmStreamBroken(int32_t handle) {
    // Tested first, because without ports a missing handle is expected and must not throw the
    // player out of the dojo.
    if (FtmNoStreamPorts()) return false;
    return handle < 0 || (!snd_stream::IsPlaying(uint32_t(handle)) && !snd_stream::IsActive(uint32_t(handle)));
}
bool FtmStreamActive(int32_t handle) { return handle >= 0 && snd_stream::IsActive(uint32_t(handle)); }
// Frame counters advance by 2 while FrameDoubleStep is set, so a limit of 300 is reached after 150
// updates instead of 300.
int32_t FtmFrameStep() { return FrameDoubleStep != 0 ? 2 : 1; }

}  // namespace fighter_training_main
}  // namespace

using namespace fighter_training_main;

CActionFighterTrainingMain* GetFighterTrainingMain() {
    // The cast also yields null when no action has this id, so callers need a single null test.
    return dynamic_cast<CActionFighterTrainingMain*>(GetActionById(kFighterTrainingMainActionId));
}

CActionFighterTrainingMain::CActionFighterTrainingMain(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFighterTrainingBase(id, priority, heapCategory, parentId) {
    FarmSaveBlock block = GetFarmSaveBlock();
    // Last visit's special slot is cleared before the scripted choice below; in the other order
    // the scripted kind would be wiped out.
    block.SetSpecialScheduleKind(kFarmSpecialNone);
    block.ComputeFarmRating();
    m_startDisciple = block.GetCurrentDisciple();
    const int32_t turns = block.GetWord(0, kFdTurnsUsed);
    // The range test keeps the table index within 0-4. With 2 turns used, disciple 0 gets entry 2,
    // the sparring slot; from the fifth turn on nothing is forced.
    if (m_startDisciple == 0 && turns >= 0 && turns < 5) {
        m_scriptedStart = 1;
        block.SetSpecialScheduleKind(kFtmScriptedSpecial[turns]);
    }
    // The destructor pushes the matching kModePop, so the two requests must stay paired.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kFtmModeOverlay);
    m_modeMask |= 1u << kFtmModeOverlay;
    // The list is walked backwards, so its last id is created first. An action of another type
    // leaves a null entry, which is why later loops test the pointers.
    for (int32_t i = kFtChildren - 1; i >= 0; --i) m_children[i] = dynamic_cast<CActionFT_CtrlBase*>(CreateAction(kFtChildIds[i], this));
    // Set before the layouts are allocated and reset in the destructor once they are deleted.
    CseSetHeapCategory(kFtmLayoutHeapCategory);
    for (int32_t n : kFtmLayoutCreation) m_layouts[n] = new CCSEObjAll(kFtmLayoutNames[n], 0);
    // The field's music (an area's base stream, talk music) plays on the same music ports as the dojo's two
    // streams, and the dojo leaves when one of them finds no port: the field's music gives way at once, names
    // kept, and the end of the talk that opened the dojo brings it back.
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->StopAll(0, 0);
    // The handles are kept signed so that a failed start shows as a negative number; the tests for
    // >= 0 before later stream calls rely on it.
    m_menuStream = int32_t(snd_stream::PlayAdxFade(kFtmMenuStreamPath, 0, kFtmStreamLevel, 0, 0));
    m_execStream = int32_t(snd_stream::PlayAdxFade(kFtmExecStreamPath, 0, kFtmStreamLevel, 0, 0));
    char path[512];
    std::snprintf(path, sizeof path, kIkuseiParamPackFormat, GetLanguageSuffix());
    m_paramPack = new CFileArchiveHead(path, 2, kIkuseiParamMount, kFtmTableMode);
    for (int32_t i = 0; i < kFtPortraits; ++i) {
        // File numbers start at 1: disciple 0 loads fighter01.
        std::snprintf(path, sizeof path, kFtmPortraitFormat, i + 1);
        m_disciplePortraits[i] = new CFileTexture(path, 1, 7, true, 0, 0, 0, false);
    }
    m_masterPortrait = new CFileTexture(kFtmMasterPortraitPath, 1, 7, true, 0, 0, 0, false);
    CheckSpecialUnlocks();
    SyncTrainingRecords();
}

CActionFighterTrainingMain::~CActionFighterTrainingMain() {
    delete m_masterPortrait;
    m_masterPortrait = nullptr;
    for (CFileTexture*& t : m_disciplePortraits) {
        delete t;
        t = nullptr;
    }
    for (CCSEObjAll*& l : m_layouts) {
        delete l;
        l = nullptr;
    }
    // The tables are deleted before the parameter pack, which had to be loaded before they were
    // requested.
    delete m_fighterTable;
    delete m_masterComments;
    delete m_selfComments;
    m_fighterTable = nullptr;
    m_masterComments = m_selfComments = nullptr;
    delete m_paramPack;
    m_paramPack = nullptr;
    CseResetHeapCategory();
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
    SetTalkResumeFlag();
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
}

CActionFT_CtrlBase* CActionFighterTrainingMain::GetChild(int32_t actionId) const {
    for (int32_t i = 0; i < kFtChildren; ++i)
        if (kFtChildIds[i] == actionId) return m_children[i];
    return nullptr;
}

CFileTexture* CActionFighterTrainingMain::GetPortrait(int32_t disciple) const {
    return disciple >= 0 && disciple < kFtPortraits ? m_disciplePortraits[disciple] : nullptr;
}

// Sets m_specialUnlock when some unlock byte of the current disciple qualifies. The scan runs
// upward and stops at the first that does, so the outcome is one yes or no and not which byte it
// was. Bytes 4, 5, 6 and 8 count only together with their named flag: if byte 5 alone is set, flag
// 1301 decides.
void CActionFighterTrainingMain::CheckSpecialUnlocks() {
    const FarmSaveBlock block = GetFarmSaveBlock();
    auto byte = [&](int32_t j) { return block.GetUnlockByte(farm_block::kCurrent, j); };
    bool any = false;
    for (int32_t j = 0; j < farm_block::kUnlockBytes && !any; ++j) {
        if (byte(j) == 0) continue;
        switch (j) {
            case 0: case 1: case 7: any = true; break;
            case 2: case 3: any = byte(0) == 0 && byte(1) == 0; break;
            case 9: any = byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0; break;
            case 4: any = CScenarioState::TestNamedFlag(1300, 1) != 0; break;
            case 5: any = CScenarioState::TestNamedFlag(1301, 1) != 0; break;
            case 6: any = CScenarioState::TestNamedFlag(1302, 1) != 0; break;
            case 8: any = CScenarioState::TestNamedFlag(1303, 1) != 0; break;
            default: break;
        }
    }
    m_specialUnlock = any ? 1 : 0;
}

// Changes the state and tells the windows, with no effect on music. Handlers that only go back to
// a menu use it directly; states with extra work on entry go through EnterState.
void CActionFighterTrainingMain::SwitchState(int32_t state) {
    m_state = state;
    m_stateMask = FtStateMask(state);
    // The windows hear of it in the order they were made: the last of the list first.
    for (int32_t i = kFtChildren - 1; i >= 0; --i)
        if (m_children[i] != nullptr) m_children[i]->ApplyStateMask(m_stateMask);
}

// The handles are kept after the stop, because StepEnd goes on asking them whether the fade has
// finished.
void CActionFighterTrainingMain::StopStreams() {
    if (m_menuStream >= 0) snd_stream::Stop(uint32_t(m_menuStream), kFtStreamFade);
    if (m_execStream >= 0) snd_stream::Stop(uint32_t(m_execStream), kFtStreamFade);
}

// Wraps SwitchState with the work two states need on entry: the end fades both streams and plays
// the money window out, and the week's run swaps the menu music for the training music. Entering
// those states with SwitchState alone would skip this.
void CActionFighterTrainingMain::EnterState(int32_t state) {
    SwitchState(state);
    if (state == kFtStateEnd) {
        StopStreams();
        if (auto* money = Child<CActionFT_MoneyWindow>(kFtMoneyWindowActionId)) money->PlayOut();
    } else if (state == kFtStateScheduleExec) {
        if (m_menuStream >= 0) snd_stream::Stop(uint32_t(m_menuStream), kFtStreamFade);
        // The training stream was already started in the constructor, so the change of music needs
        // only a volume here and no new load.
        if (m_execStream >= 0) snd_stream::SetVolume(uint32_t(m_execStream), kFtmStreamLevel, 0);
    }
}

// The base's Update is not called, so its m_tableLoaded latch does not run from here; the base's
// StartMatch asks the arena table itself.
void CActionFighterTrainingMain::Update() { Step(ReadFtInput(m_listener)); }

void CActionFighterTrainingMain::Step(const FtInput& in) {
    // A state requested by a key press is entered one step later, so the windows do not get the
    // new mask in the step that read the press. The new state's handler then runs in this same
    // step.
    if (m_pendingState != kFtNoPendingState) {
        EnterState(m_pendingState);
        m_pendingState = kFtNoPendingState;
    }
    switch (m_state) {
        case kFtStateLoad: StepLoad(); break;
        case kFtStateIntro:
            // The intro lasts a single step: it opens the farm menu first and then sets the
            // opening message.
            SwitchState(kFtStateFarmMenu);
            if (auto* message = Child<CActionFT_MessageWindow>(kFtMessageWindowActionId)) message->SetMessage(1, -1, -1);
            break;
        case kFtStateFarmMenu: StepFarmMenu(); break;
        case kFtStateSchedule: StepSchedule(); break;
        case kFtStateRegularMenu: StepRegularMenu(); break;
        case kFtStateSpecialMenu: StepSpecialMenu(); break;
        case kFtStateSkillWindow: StepSkillWindow(); break;
        case kFtStateFarmUpdate: StepFarmUpdate(); break;
        case kFtStateEnd: StepEnd(); break;
        case kFtStateScheduleExec: StepScheduleExec(); break;
        case kFtStateFarmState:
            RefreshMouseClick();
            StepFarmState(in);
            break;
        case kFtStateMasterComment:
        case kFtStateSelfComment:
            RefreshMouseClick();
            StepComment(in);
            break;
        default: break;
    }
}

// Reports definite failures only; a resource still loading gives false. The message window is
// included because it loads tables of its own, and its absence counts as a failure too.
bool CActionFighterTrainingMain::AnyLoadFailed() const {
    if (FtmFailed(m_paramPack)) return true;
    if (FtmTableFailed(m_fighterTable) || FtmTableFailed(m_masterComments) || FtmTableFailed(m_selfComments)) return true;
    for (const CFileTexture* t : m_disciplePortraits)
        if (FtmFailed(t)) return true;
    if (FtmFailed(m_masterPortrait)) return true;
    for (const CCSEObjAll* l : m_layouts)
        if (l == nullptr || l->HasFailed()) return true;
    const auto* message = Child<CActionFT_MessageWindow>(kFtMessageWindowActionId);
    return message == nullptr || message->HasTableFailed();
}

// Ends the mode without a match, hence the cleared ArenaModeFlag. It can run before StepLoad has
// bound the layouts, so the children's ApplyStateMask and the money window's PlayOut have to cope
// with that.
void CActionFighterTrainingMain::LeaveOnFailure(const char* what) {
    m_loadFailed = 1;
    vqd::debug_print("fighter training: %s; leaving the dojo\n", what);
    ArenaModeFlag = 0;
    EnterState(kFtStateEnd);
}

// A stream that cannot start, or one that has not played within the wait, would hold the mode in loading
// for ever: the mode leaves instead.
bool CActionFighterTrainingMain::StreamsFailed() {
    // Once both streams have been seen playing, this test no longer fails, even if one stops
    // later.
    if (m_menuStreamStarted != 0 && m_execStreamSeen != 0) return false;
    const bool broken = (m_menuStreamStarted == 0 && FtmStreamBroken(m_menuStream)) || (m_execStreamSeen == 0 && FtmStreamBroken(m_execStream));
    m_streamWaitFrames += FtmFrameStep();
    // A broken stream ends the wait at once; one that is merely slow gets until the counter
    // reaches 300.
    if (!broken && m_streamWaitFrames < kFtmStreamWaitFrames) return false;
    LeaveOnFailure(broken ? "a music stream could not start" : "a music stream did not start in time");
    return true;
}

// Polled once a step until everything has arrived. The first part requests the tables when the
// pack is ready, the middle part latches each resource as it comes in, and the last part binds the
// layouts and leaves for the intro. The latches let resources arrive in any order over many steps.
void CActionFighterTrainingMain::StepLoad() {
    if (m_tablesRequested == 0) {
        if (FtmLoaded(m_paramPack) && m_paramPack->result == 1) {
            m_tablesRequested = 1;
            const int32_t d = GetFarmSaveBlock().ResolveDisciple(farm_block::kCurrent);
            m_fighterTable = new CFileIkuseiFighter(kIkuseiFighterPath, 2, kFtmTableMode);
            // A stored disciple outside 0-4 names no comment file: its tables stay absent, which fails the load.
            if (const char* code = GetDiscipleFileCode(d)) {
                char path[512];
                // Comment files count disciples from 1, so disciple 0 uses number 1 with its own
                // code.
                std::snprintf(path, sizeof path, kIkuseiMasterCommentFormat, d + 1, code);
                m_masterComments = new CFileIkuseiComment(path, 2, kFtmTableMode);
                std::snprintf(path, sizeof path, kIkuseiSelfCommentFormat, d + 1, code);
                m_selfComments = new CFileIkuseiComment(path, 2, kFtmTableMode);
            }
        }
    }
    // A resource that failed will never arrive: say so and leave instead of waiting for ever.
    if (m_loadFailed == 0 && (AnyLoadFailed() || (m_tablesRequested != 0 && (m_masterComments == nullptr || m_selfComments == nullptr)))) {
        // The early return keeps the end state just entered; going on could reach the switch to
        // the intro below.
        LeaveOnFailure("a data file failed to load");
        return;
    }
    if (m_tablesRequested == 0) return;
    // Setup is repeated on a layout until it returns nonzero or the layout is built; the ready
    // mark then stops further calls.
    for (int32_t i = 0; i < kFtLayouts; ++i)
        if (m_layoutReady[i] == 0 && m_layouts[i] != nullptr && (m_layouts[i]->Setup(0) != 0 || m_layouts[i]->IsBuilt())) m_layoutReady[i] = 1;
    if (m_menuStreamStarted == 0 && FtmStreamPlaying(m_menuStream)) {
        m_menuStreamStarted = 1;
        if (m_menuStream >= 0) snd_stream::SetVolume(uint32_t(m_menuStream), kFtmStreamLevel, 0);
    }
    // Only noted here: this stream's volume waits for EnterState to start the week.
    if (m_execStreamSeen == 0 && FtmStreamPlaying(m_execStream)) m_execStreamSeen = 1;
    // Asked after the two latches above, so a stream that starts playing in this very step is not
    // taken for a late one.
    if (StreamsFailed()) return;
    if (m_fighterTable != nullptr && m_fighterTable->IsLoaded()) m_fighterTableReady = 1;
    if (m_masterComments != nullptr && m_masterComments->IsLoaded()) m_masterCommentsReady = 1;
    if (m_selfComments != nullptr && m_selfComments->IsLoaded()) m_selfCommentsReady = 1;
    if (m_portraitsReady == 0) {
        bool all = true;
        for (const CFileTexture* t : m_disciplePortraits) all = all && FtmLoaded(t) && t->result == 1;
        all = all && FtmLoaded(m_masterPortrait) && m_masterPortrait->result == 1;
        if (all) m_portraitsReady = 1;
    }
    bool layoutsReady = true;
    for (int32_t r : m_layoutReady) layoutsReady = layoutsReady && r != 0;
    const auto* message = Child<CActionFT_MessageWindow>(kFtMessageWindowActionId);
    if (!layoutsReady || m_menuStreamStarted == 0 || m_execStreamSeen == 0 || message == nullptr || message->AreTablesLoaded() == 0 ||
        m_fighterTableReady == 0 || m_portraitsReady == 0 || m_masterCommentsReady == 0 || m_selfCommentsReady == 0)
        return;
    // The texture pointers are used without a test, because m_portraitsReady is set only after
    // every portrait has loaded with result 1.
    for (CFileTexture* t : m_disciplePortraits) vqd::gs_set_texture_address(t->texture, 0, 0, -1);
    vqd::gs_set_texture_address(m_masterPortrait->texture, 0, 0, -1);
    // The array lives on the stack, so a child must copy the pointers it needs while BindLayouts
    // runs. Binding comes before the switch, so the children have their layouts when the intro's
    // mask reaches them.
    CCSEObjAll* bound[kFtBoundLayouts];
    for (int32_t i = 0; i < kFtBoundLayouts; ++i) bound[i] = m_layouts[kFtmLayoutBinding[i]];
    for (CActionFT_CtrlBase* child : m_children)
        if (child != nullptr) child->BindLayouts(bound);
    SwitchState(kFtStateIntro);
}

void CActionFighterTrainingMain::StepFarmMenu() {
    auto* menu = Child<CActionFT_FarmMenu>(kFtFarmMenuActionId);
    if (menu == nullptr || menu->m_decided == 0) return;
    // Cleared before the choice is checked, so one decision acts once and an invalid choice is
    // dropped instead of being seen again next step.
    menu->m_decided = 0;
    // Indexed by menu row, so it must follow the farm menu's order: choice 3 opens the skill
    // window.
    static constexpr int32_t kNext[kFtFarmMenuItems] = {kFtStateSchedule, kFtStateMasterComment, kFtStateSelfComment, kFtStateSkillWindow,
                                                        kFtStateFarmState, kFtStateFarmUpdate, kFtStateEnd};
    const int32_t choice = menu->m_choice;
    if (choice < 0 || choice >= kFtFarmMenuItems) return;
    // Quitting starts no match, so the flag raised by the base constructor is taken back; the
    // other choices leave it set.
    if (choice == kFtFarmMenuQuit) ArenaModeFlag = 0;
    EnterState(kNext[choice]);
}

void CActionFighterTrainingMain::StepSchedule() {
    auto* schedule = Child<CActionFT_Schedule>(300);
    if (schedule == nullptr) return;
    if (schedule->m_decided != 0) {
        schedule->m_decided = 0;
        const int32_t cursor = schedule->m_choice;
        // Rows 0-3 are the regular slots, row 4 is the special slot and row 5 runs the week.
        if (cursor >= 0 && cursor <= 3) {
            EnterState(kFtStateRegularMenu);
        } else if (cursor == 4) {
            EnterState(kFtStateSpecialMenu);
        } else if (cursor == 5) {
            // The week window is made on demand, after loading has bound the other windows, so it
            // needs its own binding. It is not stored in m_children: SwitchState does not reach
            // it, and later steps find it by its action id.
            if (auto* week = dynamic_cast<CActionFT_CtrlBase*>(CreateAction(kFtScheduleExecActionId, this))) {
                CCSEObjAll* bound[kFtBoundLayouts];
                for (int32_t i = 0; i < kFtBoundLayouts; ++i) bound[i] = m_layouts[kFtmLayoutBinding[i]];
                week->BindLayouts(bound);
            }
            EnterState(kFtStateScheduleExec);
        }
    } else if (schedule->m_cancelled != 0) {
        schedule->m_cancelled = 0;
        SwitchState(kFtStateFarmMenu);
    }
}

void CActionFighterTrainingMain::StepRegularMenu() {
    auto* menu = Child<CActionFT_RegularMenu>(298);
    auto* schedule = Child<CActionFT_Schedule>(300);
    if (menu == nullptr || schedule == nullptr) return;
    if (menu->m_decided != 0) {
        menu->m_decided = 0;
        schedule->SetSlotMenu(menu->m_choice);
        // Read before the switch and set again after it, so the cursor returns to the slot being
        // edited whatever the schedule window does on the new mask.
        const int32_t cursor = schedule->m_choice;
        SwitchState(kFtStateSchedule);
        schedule->SetCursor(cursor);
    } else if (menu->m_cancelled != 0) {
        menu->m_cancelled = 0;
        SwitchState(kFtStateSchedule);
    }
}

void CActionFighterTrainingMain::StepSpecialMenu() {
    auto* menu = Child<CActionFT_SpecialMenu>(302);
    auto* schedule = Child<CActionFT_Schedule>(300);
    if (menu == nullptr || schedule == nullptr) return;
    if (menu->m_decided != 0) {
        menu->m_decided = 0;
        schedule->SetSpecialMenu(menu->m_choice);
        SwitchState(kFtStateSchedule);
        // Row 4 is the special slot, the only row that opens this menu.
        schedule->SetCursor(4);
    } else if (menu->m_cancelled != 0) {
        menu->m_cancelled = 0;
        SwitchState(kFtStateSchedule);
    }
}

void CActionFighterTrainingMain::StepSkillWindow() {
    auto* window = Child<CActionFT_ExecBase>(301);
    if (window != nullptr && window->m_cancelled != 0) {
        window->m_cancelled = 0;
        SwitchState(kFtStateFarmMenu);
    }
}

void CActionFighterTrainingMain::StepFarmUpdate() {
    auto* window = Child<CActionFT_ExecBase>(304);
    if (window != nullptr && window->m_cancelled != 0) {
        window->m_cancelled = 0;
        SwitchState(kFtStateFarmMenu);
    }
}

void CActionFighterTrainingMain::StepEnd() {
    // Both conditions must hold: more than kFtEndFrames counted and both streams idle. Killing the
    // action earlier would cut into the fade. A negative handle counts as idle, so a stream that
    // never started does not block the exit.
    if (m_endFrames > kFtEndFrames && !FtmStreamActive(m_menuStream) && !FtmStreamActive(m_execStream)) {
        if (CActionBase* week = GetActionById(kFtScheduleExecActionId)) week->DestroyNow();
        Kill();
        return;
    }
    m_endFrames += FtmFrameStep();
}

void CActionFighterTrainingMain::StepScheduleExec() {
    auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(GetActionById(kFtScheduleExecActionId));
    if (week == nullptr || !week->IsFinished()) return;
    // The end state comes first for every outcome, so the music fades whether or not a match
    // follows.
    EnterState(kFtStateEnd);
    // ---- a week that did not run (its tables failed) starts no match: the dojo is left as it was
    if (week->m_loadFailed != 0) {
        ArenaModeFlag = 0;
        return;
    }
    const int32_t special = GetFarmSaveBlock().GetSpecialScheduleKind();
    // The range test needs the match kinds and the tournament to stay consecutive. For these the
    // base's StartMatch kills the action itself, without the wait in StepEnd.
    if (special >= kFarmSpecialMatchA && special <= kFarmSpecialTournament) StartMatch();
}

void CActionFighterTrainingMain::RefreshMouseClick() {
    InputMouse* mouse = ActiveMouse();
    if (mouse != nullptr) mouse->UpdateClickCommand();
}

void CActionFighterTrainingMain::StepFarmState(const FtInput& in) {
    if (in.cancel) m_pendingState = kFtStateFarmMenu;
}

void CActionFighterTrainingMain::StepComment(const FtInput& in) {
    if (in.cancel || in.decide) m_pendingState = kFtStateFarmMenu;
}

// ---- the match

int32_t CActionFighterTrainingMain::GetMatchKind(int32_t specialKind) {
    // Anything outside the three single-match slots gives 28, the kind PickOpponents treats as a
    // tournament.
    if (specialKind < kFarmSpecialMatchA || specialKind > kFarmSpecialMatchC) return 28;
    // Flags 1307-1321 stand for kinds 13-27 and the lowest one set wins: 1310 is i = 3 and gives
    // kind 16. With none set the result is 13.
    for (int32_t i = 0; i < kFtmMatchKinds; ++i)
        if (CScenarioState::TestNamedFlag(kFtmMatchKindFlagFirst + i, 1) != 0) return 13 + i;
    return 13;
}

// Fills the base's members, then lets the base publish them. The opponents and the disciple's
// words must be in place before that call, since the base copies them into the arena state and
// does not read them again. The records are refreshed and the trained fighter's values computed
// afterwards, when the live block and the stat caps have been written.
void CActionFighterTrainingMain::StartMatch() {
    const FarmSaveBlock block = GetFarmSaveBlock();
    m_matchKind = GetMatchKind(block.GetSpecialScheduleKind());
    m_discipleIndex = block.GetCurrentDisciple();
    PickOpponents(m_matchKind);
    const int32_t d = block.ResolveDisciple(farm_block::kCurrent);
    m_statA = block.GetWord(d, kFdStatA);
    m_statB = block.GetWord(d, kFdStatB);
    m_statC = block.GetWord(d, kFdStatC);
    m_hp = block.GetWord(d, kFdHp);
    m_hpMax = block.GetWord(d, kFdHpMax);
    m_condition = block.GetWord(d, kFdCondition);
    m_morale = block.GetWord(d, kFdMorale);
    for (int32_t i = 0; i < 3; ++i) m_skills[i] = block.GetWord(d, kFdEquippedSkill0 + i);
    m_specialMove = block.GetWord(d, kFdEquippedSpecialMove);
    const int32_t disciple = m_discipleIndex;
    CActionFighterTrainingBase::StartMatch();
    SyncTrainingRecords();
    // Skipped when no disciple resolves, as there would be no words to compute from.
    if (d >= 0) ComputeTrainedFighterStats(disciple, true);
}

// A kind outside 13-28 leaves the opponent members as they were.
void CActionFighterTrainingMain::PickOpponents(int32_t kind) {
    if (kind >= 13 && kind <= 27) PickSingleOpponent(kind);
    else if (kind == 28) PickTournamentOpponents();
}

void CActionFighterTrainingMain::PickSingleOpponent(int32_t kind) {
    if (kind < 13 || kind > 27) return;
    // One draw serves the whole match: the same row goes into all three slots, so whichever round
    // is read names the same opponent.
    const uint8_t row = FtmPick(kFtmSingleLists[kind - 13]);
    for (int32_t slot = 0; slot < 3; ++slot) {
        m_opponentIds[slot] = row;
        LoadOpponent(slot, row);
    }
}

void CActionFighterTrainingMain::PickTournamentOpponents() {
    const int32_t d = GetFarmSaveBlock().GetCurrentDisciple();
    // Clamped to the five lists: -1 uses list 0 and 7 uses list 4.
    const int32_t list = d < 0 ? 0 : d > 4 ? 4 : d;
    uint8_t first = FtmPick(kFtmRoundLists[list]);
    uint8_t second = FtmPick(kFtmRoundLists[list]);
    // On a tie both rows are drawn again, not just the second, so the number of draws taken from
    // the shared generator varies.
    while (first == second) {
        first = FtmPick(kFtmRoundLists[list]);
        second = FtmPick(kFtmRoundLists[list]);
    }
    // No check against the first two is needed, because no final list shares a row with the round
    // list of the same disciple. Keep it so when editing the lists.
    const uint8_t final = FtmPick(kFtmFinalLists[list]);
    const uint8_t rows[3] = {first, second, final};
    for (int32_t slot = 0; slot < 3; ++slot) {
        m_opponentIds[slot] = rows[slot];
        LoadOpponent(slot, rows[slot]);
    }
}

// Writes vitality and the four values straight to the arena, but only stores the name and key; the
// base's StartMatch later converts the key and publishes the name.
void CActionFighterTrainingMain::LoadOpponent(int32_t slot, int32_t row) {
    if (slot < 0 || slot >= 3 || row < 0) return;
    const IkuseiFighterRow r = m_fighterTable != nullptr ? m_fighterTable->GetFighter(uint32_t(row)) : IkuseiFighterRow{};
    // Cut to 16 bits and then halved, as the disciple's vitality is, but without the 4-1000 clamp:
    // 900 gives 450.
    ArenaOpponentHp[slot] = uint16_t(uint16_t(r.vitality) / 2);
    for (int32_t k = 0; k < 4; ++k) SetArenaOpponentParam(k, slot, int32_t(r.values[k]));
    CopyName(m_opponentNames[slot], r.name);
    CopyName(m_opponentKeys[slot], r.key);
}

// ---- drawing

void CActionFighterTrainingMain::CreateDrawNode() { new CDrawBase(this, nullptr, kFtPassMask2D, 1); }

void CActionFighterTrainingMain::Draw() {
    CCSEObjAll* frame = m_layouts[kFtLayoutFrame];
    CSEObj* cross = frame != nullptr ? frame->GetObj(kFtmPromptCrossObj) : nullptr;
    CSEObj* circle = frame != nullptr ? frame->GetObj(kFtmPromptCircleObj) : nullptr;
    // Either prompt missing skips both, so the two are drawn together or not at all.
    if (cross == nullptr || circle == nullptr || g_pFont == nullptr) return;
    // The font takes its settings from the prompt's node first; Printf then draws with them, so
    // each set-up must directly precede its own text.
    cross->SetupFontFromNode(kFtmPromptNode, 0);
    g_pFont->Printf("%s", "<Action:Button_Cross@UI>");
    circle->SetupFontFromNode(kFtmPromptNode, 0);
    g_pFont->Printf("%s", "<Action:Button_Circle@UI>");
}
