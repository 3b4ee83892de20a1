/*
 * Runs the title screen from the logo through press start and the main menu to the hand-over of a
 * chosen scenario. Two state machines work side by side: m_main carries the flow, m_side the idle
 * timer that leads to the demo. A menu entry opens its screen and waits for it, then either goes
 * back through ReturnToMenu, which undoes what m_returnFrom names, or sets m_missionValue and
 * fades to HandOver. A valid hand-over record skips logo and press start and reopens the entry it
 * holds.
 */
#include "src/action/action_title.h"

#include <cstdio>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "engine/system/time.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_extra.h"
#include "src/action/action_manager.h"
#include "src/action/action_menu_bg.h"
#include "src/action/action_movie_window.h"
#include "src/action/action_one_sheet.h"
#include "src/action/action_title_games.h"
#include "src/action/action_title_cse.h"
#include "src/action/action_title_texts.h"
#include "src/action/gallery_scene_list.h"
#include "src/action/screen_fade.h"
#include "src/file/load_game.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/title_services.h"
#include "src/pause/pause_option.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/story/ultimate_box.h"

namespace {
namespace title_screen {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kCueCategory = 18;
constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr uint32_t kCueStart = 0xAB0000;
constexpr uint32_t kStartButton = 0x100;
constexpr uint32_t kStartAlternatives = 0x30C;
constexpr uint32_t kPadUp = 0x10000000u;
constexpr uint32_t kPadDown = 0x20000000u;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kClearTarget = 40;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kMenuBgActionId = 86;
constexpr int32_t kSignInActionId = 188;
constexpr int32_t kMenuDecoMode = 7;
constexpr int32_t kMusicCategory = 9;
constexpr int32_t kMusicVolume = 100;
constexpr uint32_t kPauseBits = 510;
constexpr int32_t kQuitPopupActionId = 244;
constexpr int32_t kOptionsEntryPage = 1;
// Session bits a cleared game opens, and those every title opens.
constexpr int32_t kClearedSessionFirst = 8, kClearedSessionLast = 22, kClearedSessionExtra = 26;
constexpr int32_t kSessionLast = 7;
// The popup kinds of the options page's questions, in the order of the forwarders.
constexpr int32_t kKeepDisplayKind = 12, kRevertDisplayKind = 23, kDefaultGraphicsKind = 11,
                  kDefaultVolumesKind = 15, kDefaultSettingsKind = 14, kDisplayChangeKind = 10;

// Where a ReturnToMenu continues from: what it undoes before the common part.
enum eReturnFrom : int32_t {
    eFromNone = -1,
    eFromGallery,
    eFromQuit,
    eFromExtras,
    eFromOptions,
    eFromSpecialGames,
    eFromUltimate,
};

// The states the menu entries enter on confirm, by entry id.
const CActionTitle::State kEntryStates[10] = {
    &CActionTitle::DifficultySetup,  &CActionTitle::LoadGame,          &CActionTitle::LoadClearData,
    &CActionTitle::PremiumSetup,     &CActionTitle::OpenUltimateBox,   &CActionTitle::OpenMovieGallery,
    &CActionTitle::SpecialGamesEntry, &CActionTitle::OpenExtras,       &CActionTitle::OpenOptions,
    &CActionTitle::OpenQuitPopup};

bool MusicValid(uint32_t music) { return music != kTitleMusicNone && snd_stream::IsValidHandle(music); }

CActionMenuDecoManager* DecoManager() {
    return dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId));
}

}  // namespace title_screen
}  // namespace


// ---------------------------------------------------------------------------------- services

void RequestTitleLoad(int32_t slot) {
    // The request is static, so it can be made before a title action exists. BeginIntro looks at
    // it.
    CActionTitle::s_loadRequestPending = 1;
    CActionTitle::s_loadRequestSlot = slot;
}

bool IsTitleResumeRequested() { return IsHandOverRecordValid(0) != 0; }

void ConfirmQuit(CActionTitle* /*title*/, int32_t answer) {
    // Only a yes quits: a question closed from outside (no answer, -1) leaves the game running.
    if (answer != 1) return;
    // The shell's quit: the quit-confirmed flag and the quit message for the game loop.
    if (g_PopupShellCalls.quitGame != nullptr) g_PopupShellCalls.quitGame();
}

// ---------------------------------------------------------------------------------- construction

CActionTitle::CActionTitle(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    m_main.owner = this;
    m_side.owner = this;
    m_layout = new CTitleCse();
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, title_screen::kListenerRow);
    // This only prepares the stream; StartFlow or BackToPressStart starts it.
    PlayTitleMusic();
    snd_cue::LoadSheet(kTitleCueSheet, nullptr, 1, 0);

    // m_cursor is an index into this list, not an entry id. Without clear marks the list has six
    // entries and cursor 2 stands for entry 6, the special games; with them cursor 2 is entry 2.
    const bool cleared = CSystemData::HasClearMarks(g_pSystemData);
    static constexpr int32_t kAll[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int32_t kFirst[6] = {0, 1, 6, 7, 8, 9};
    const int32_t* list = cleared ? kAll : kFirst;
    m_entryCount = cleared ? 10 : 6;
    for (int32_t i = 0; i < m_entryCount; ++i) m_entries[i] = list[i];

    // Has to come before the bits are set below, or it would wipe them.
    ClearSystemBits();
    if (cleared) {
        for (int32_t b = title_screen::kClearedSessionFirst; b <= title_screen::kClearedSessionLast; ++b) SetSystemBit(b);
        SetSystemBit(title_screen::kClearedSessionExtra);
    }
    for (int32_t b = 0; b <= title_screen::kSessionLast; ++b) SetSystemBit(b);
    if (g_pSystemData != nullptr) std::memset(g_pSystemData->m_titleOpened, 1, sizeof g_pSystemData->m_titleOpened);
    // With a save file the cursor starts on loading a game, otherwise on the entry above it, the
    // new game.
    m_cursor = SaveFileFound() ? 1 : 0;
    if (CMtRandom* random = g_pMtRandom) random->Seed(GameSeedFromClock());
    if (g_pActionManager != nullptr) g_pActionManager->ResetHudHide();
}

CActionTitle::~CActionTitle() { ReleaseAll(); }

// Each pointer and the music handle is reset after its release, so running this twice does not
// free or stop the same thing again.
void CActionTitle::ReleaseAll() {
    if (CActionMenuDecoManager* deco = title_screen::DecoManager()) deco->RestoreMode(0);
    snd_cue::ReleaseSheet(kTitleCueSheet, 0, 1);
    if (title_screen::MusicValid(m_music)) snd_stream::Stop(m_music, 30);
    m_music = kTitleMusicNone;
    if (m_listener != nullptr) {
        // The listener leaves the device manager before it is deleted; the other way round the
        // manager would hold a dangling pointer.
        CActInputDeviceManager::DetachListener(m_listener);
        delete m_listener;
        m_listener = nullptr;
    }
    delete m_options;
    m_options = nullptr;
    delete m_specialGames;
    m_specialGames = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

bool CActionTitle::SaveFileFound() const { return CSaveData::s_saveFileSeen; }

void CActionTitle::PlayTitleMusic() {
    // With a record waiting, the flow goes straight to a menu entry and no title music is
    // prepared. IsReady accepts the missing music.
    if (IsHandOverRecordValid(0) != 0) {
        m_music = kTitleMusicNone;
        return;
    }
    char path[260];
    std::snprintf(path, sizeof path, "%s%s", "data/sound/stream/",
                  CSystemData::HasClearMarks(g_pSystemData) ? "title_clr.adx" : "title_def.adx");
    m_music = snd_stream::PrepareAdx(path, title_screen::kMusicCategory, 0);
}

// ---------------------------------------------------------------------------------- virtual operations

int32_t CActionTitle::GetKind() {
    return m_layout != nullptr && m_layout->IsReady() && m_layout->IsPressStartLooping() ? 32 : 37;
}

void CActionTitle::Update() {
    // The main state runs before the layout, so what it changes there is taken up in the same
    // frame. The side state runs last: when the idle timer asks for a fade, m_main first runs it
    // on the next update.
    m_main.Step();
    if (m_layout != nullptr) m_layout->Update();
    m_side.Step();
}

void CActionTitle::Draw() {
    // Clears target 40 to black and selects the earlier target again, so that the drawing below
    // does not land in the cleared one.
    const int32_t previous = CRenderTarget::Select(title_screen::kClearTarget);
    CRenderTarget::ClearColour(title_screen::kBlack);
    CRenderTarget::Select(previous);
    if (m_layout != nullptr && m_layout->IsReady()) m_layout->Draw();
    if (m_specialGames != nullptr) m_specialGames->Draw();
    if (m_options != nullptr) m_options->Draw();
}

void CActionTitle::CreateDrawNode() { new CDrawBase(this, nullptr, title_screen::kUiPassMask, 1); }

void CActionTitle::ReloadCse(int32_t value) {
    if (m_layout != nullptr) m_layout->SetTextureOverrideAll(value);
}

// ---------------------------------------------------------------------------------- the title mission's calls

bool CActionTitle::IsReady() const {
    if (m_layout == nullptr || !m_layout->IsReady()) return false;
    // No music, or a handle that is not valid, counts as ready, so a stream that failed does not
    // hold up the title. A valid one has to report that it plays.
    return m_music == kTitleMusicNone || !snd_stream::IsValidHandle(m_music) || snd_stream::IsPlaying(m_music);
}

void CActionTitle::BeginIntro() {
    // A pending load request goes before everything else: the screen fades in and the flow starts
    // in LoadSlot, without logo or menu.
    if (s_loadRequestPending != 0) {
        ScreenFadeStart(30, 0.0f, -1);
        m_flowEntry = eTitleLoadGame;
        SwitchMain(&CActionTitle::LoadSlot);
        return;
    }
    // With a record waiting the logo animation is skipped; StartFlow then takes the record.
    if (IsReady() && IsHandOverRecordValid(0) != 0) m_layout->ShowLogoAtOnce();
}

void CActionTitle::StartFlow() {
    // Does nothing until layout and music are ready, so the caller has to call again until the
    // flow has started.
    if (!IsReady()) return;
    if (IsHandOverRecordValid(0) != 0) {
        uint32_t record[kHandOverRecordBytes / 4] = {};
        if (TakeHandOverRecord(0, record) != 0) {
            // A cursor word outside the menu reopens the first entry.
            const int32_t cursor = static_cast<int32_t>(record[1]);
            m_cursor = cursor >= 0 && cursor < m_entryCount ? cursor : 0;
        }
        // BuildMenu, which normally creates the background and sets the decoration mode, is
        // skipped on this path, so both happen here.
        CreateAction(title_screen::kMenuBgActionId, this);
        if (CActionMenuDecoManager* deco = title_screen::DecoManager()) deco->SetMode(title_screen::kMenuDecoMode, 0);
        m_flowEntry = CurrentEntry();
        // Record word 1 holds the cursor that PutTitleRecord stored. With the full list, cursor 4
        // leads straight into OpenUltimateBox.
        SwitchMain(title_screen::kEntryStates[CurrentEntry()]);
        return;
    }
    snd_stream::StartPreparedAdx(m_music, 0, title_screen::kMusicVolume);
    m_layout->StartLogo();
    // From here the idle timer and the press-start state run in parallel; whichever acts first
    // stops the other.
    m_side.Switch(&CActionTitle::IdleTimer);
    SwitchMain(&CActionTitle::PressStart);
}

bool CActionTitle::IsMusicStarted() const { return m_music != kTitleMusicNone && snd_stream::IsStarted(m_music); }

bool CActionTitle::IsPressStartShowing() const {
    return m_layout != nullptr && m_layout->IsReady() && m_layout->IsPressStartLooping();
}

void CActionTitle::ConfirmQuit(int32_t answer) {
    // The answer is kept for readers of the title as well as passed on. The leading :: in the call
    // names the free function, which this method's name would otherwise hide.
    m_quitAnswer = answer;
    ::ConfirmQuit(this, answer);
}

void CActionTitle::ForwardOption(int32_t kind, int32_t answer) {
    // An answer that arrives when no options page is open is dropped.
    if (m_options != nullptr) m_options->ForwardPopupAnswer(kind, answer);
}
void CActionTitle::ForwardKeepDisplay(int32_t answer) { ForwardOption(title_screen::kKeepDisplayKind, answer); }
void CActionTitle::ForwardRevertDisplay(int32_t answer) { ForwardOption(title_screen::kRevertDisplayKind, answer); }
void CActionTitle::ForwardDefaultGraphics(int32_t answer) { ForwardOption(title_screen::kDefaultGraphicsKind, answer); }
void CActionTitle::ForwardDefaultVolumes(int32_t answer) { ForwardOption(title_screen::kDefaultVolumesKind, answer); }
void CActionTitle::ForwardDefaultSettings(int32_t answer) { ForwardOption(title_screen::kDefaultSettingsKind, answer); }
void CActionTitle::ForwardDisplayChange(int32_t answer) { ForwardOption(title_screen::kDisplayChangeKind, answer); }
void CActionTitle::ForwardRefreshDisplayModes() {
    if (m_options != nullptr) m_options->OnDisplayModeChanged();
}
void CActionTitle::SetupOptionsHelpFont() {
    if (m_layout != nullptr) m_layout->SetupHelpFont();
}

// ---------------------------------------------------------------------------------- input

PadButtonState* CActionTitle::Pad() const { return m_listener != nullptr ? m_listener->GetInputState() : nullptr; }

bool CActionTitle::Confirm() const { return PadTestButtons(Pad(), 1u << ConfirmButtonIndex) != 0; }
bool CActionTitle::Cancel() const { return PadTestButtons(Pad(), 1u << CancelButtonIndex) != 0; }

// Moves at most one row per call and plays the cursor cue only on a move. With 6 rows a new press
// of up on row 0 wraps to row 5, while a held button stops at row 0. With both directions down,
// upFirst decides which one counts; the other is tried only if the first did not move.
int32_t CActionTitle::MoveInList(int32_t cursor, int32_t n, bool upFirst) const {
    const PadButtonState* pad = Pad();
    if (pad == nullptr || n <= 0) return cursor;
    // Without a reader the mask is -1, which is all bits, so no button is filtered out.
    const uint32_t enabled = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    const auto test = [&](uint32_t bit, bool* fresh) {
        *fresh = (pad->pressed & enabled & bit) != 0;
        // A fresh press counts at once, a held button by its repeat. The caller needs to tell them
        // apart, as only a fresh press may wrap around.
        return *fresh || pad->GetRepeat(bit, title_screen::kRepeatDelay, title_screen::kRepeatInterval) != 0;
    };
    const auto up = [&](int32_t c, bool* moved) {
        bool fresh = false;
        if (!test(title_screen::kPadUp, &fresh)) return c;
        *moved = true;
        if (c > 0) return c - 1;
        if (fresh) return n - 1;
        *moved = false;  // an auto-repeat stops at the top
        return c;
    };
    const auto down = [&](int32_t c, bool* moved) {
        bool fresh = false;
        if (!test(title_screen::kPadDown, &fresh)) return c;
        *moved = true;
        if (c < n - 1) return c + 1;
        if (fresh) return 0;
        *moved = false;
        return c;
    };
    bool moved = false;
    int32_t next = upFirst ? up(cursor, &moved) : down(cursor, &moved);
    if (!moved) next = upFirst ? down(cursor, &moved) : up(cursor, &moved);
    if (moved) PlayCue(title_screen::kCueCursor);
    return next;
}

void CActionTitle::PlayCue(uint32_t cue) const { snd_cue::Play(cue, nullptr, 0, title_screen::kCueCategory); }

// ---------------------------------------------------------------------------------- fades

void CActionTitle::StartFade(int32_t frames, uint32_t colour, State after, bool out, int32_t delay) {
    // Kept in members because FadeIn or FadeOut reads them only when m_main gets to run it, which
    // may be after a delay. Another StartFade before that replaces them.
    m_fadeFrames = frames;
    m_fadeColour = colour;
    m_afterFade = after;
    SwitchMain(out ? &CActionTitle::FadeOut : &CActionTitle::FadeIn, delay);
}

void CActionTitle::FadeIn() {
    // The colour word is ARGB: red from bits 16-23, blue from bits 0-7.
    ScreenFadeSetColor(uint8_t(m_fadeColour >> 16), uint8_t(m_fadeColour >> 8), uint8_t(m_fadeColour), 0);
    ScreenFadeStart(m_fadeFrames, 0.0f, -1);
    SwitchMain(&CActionTitle::WaitFadeClear);
}

void CActionTitle::FadeOut() {
    ScreenFadeSetColor(uint8_t(m_fadeColour >> 16), uint8_t(m_fadeColour >> 8), uint8_t(m_fadeColour), 0);
    // The target 1.0 covers the screen, where FadeIn goes to 0.0. The matching wait state tells
    // the two apart.
    ScreenFadeStart(m_fadeFrames, 1.0f, -1);
    SwitchMain(&CActionTitle::WaitFadeOpaque);
}

void CActionTitle::WaitFadeClear() {
    if (ScreenFadeIsActive()) return;
    SwitchMain(m_afterFade);
    // The side state is stopped after each fade, so a state that needs the idle timer has to start
    // it again itself.
    m_side.Switch(nullptr);
}

void CActionTitle::WaitFadeOpaque() {
    // The next state starts only when the fade is complete, so what it changes happens behind a
    // covered screen.
    if (!ScreenFadeIsDone()) return;
    SwitchMain(m_afterFade);
    m_side.Switch(nullptr);
}

// ---------------------------------------------------------------------------------- press start

void CActionTitle::PressStart() {
    const PadButtonState* pad = Pad();
    if (pad == nullptr) return;
    // The shifts bind tighter than the ors, so this is the alternatives plus the confirm and
    // cancel bits. Start itself is tested separately.
    const uint32_t buttons = title_screen::kStartAlternatives | 1u << ConfirmButtonIndex | 1u << CancelButtonIndex;
    const bool start = PadTestButtons(pad, title_screen::kStartButton) != 0 || PadTestButtons(pad, buttons) != 0;
    // If the layout refuses to play the decide animation, nothing has been changed yet and the
    // state goes on waiting for a press.
    if (!start || !m_layout->IsReady() || m_layout->PlayPressStartDecide() == 0) return;
    const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
    // Half a second's worth of frames: 60 frames per second give 30, and 30 give 15.
    if (title_screen::MusicValid(m_music)) snd_stream::Stop(m_music, static_cast<int32_t>(static_cast<float>(fps) * 0.5f));
    PlayCue(title_screen::kCueStart);
    CreateAction(title_screen::kSignInActionId, nullptr);
    // Stopped here, or the timer could start the demo while the sign-in action is open.
    m_side.Switch(nullptr);
    SwitchMain(&CActionTitle::WaitSignIn);
}

void CActionTitle::WaitSignIn() {
    // The action's disappearance is the signal; its result is not looked at here.
    if (GetActionById(title_screen::kSignInActionId) != nullptr) return;
    SwitchMain(&CActionTitle::BuildMenu);
}

void CActionTitle::IdleTimer() {
    const PadButtonState* pad = Pad();
    const uint32_t enabled = pad != nullptr ? static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1) : 0;
    // Any enabled button that is held starts the count again. Without a pad the frame counts as
    // idle.
    if (pad != nullptr && (pad->held & enabled) != 0) {
        m_idleFrames = 0;
        return;
    }
    // Tested before counting, so the fade starts on the step after kTitleIdleFrames idle ones.
    if (m_idleFrames >= static_cast<uint32_t>(kTitleIdleFrames)) {
        if (title_screen::MusicValid(m_music)) snd_stream::Stop(m_music, 120);
        m_side.Switch(nullptr);
        // Replaces PressStart as the main state, so a press during this white fade no longer opens
        // the menu.
        StartFade(120, title_screen::kWhite, &CActionTitle::StartDemo, true);
    }
    ++m_idleFrames;
}

void CActionTitle::StartDemo() {
    ApplyScenarioParam18(0);
    if (g_pScenarioManager != nullptr) {
        g_pScenarioManager->SetCurrentScenarioByIndex(102);
        g_pScenarioManager->SelectScenarioByKind(102);
    }
    // The title's flow ends here; no further main state runs once scenario 102 is selected.
    SwitchMain(nullptr);
}

void CActionTitle::BackToPressStart() {
    // TitleMenu has just stopped the old music and prepared a new stream, and this waits until
    // that one is playing. An invalid handle does not hold it up.
    if (title_screen::MusicValid(m_music) && !snd_stream::IsPlaying(m_music)) return;
    m_cursor = SaveFileFound() ? 1 : 0;
    snd_stream::StartPreparedAdx(m_music, 0, title_screen::kMusicVolume);
    m_layout->RestartPressStart();
    m_layout->ClearMenu();
    // Without this the idle time from before the menu would count towards the next demo.
    m_idleFrames = 0;
    m_side.Switch(&CActionTitle::IdleTimer);
    SwitchMain(&CActionTitle::PressStart);
}

// ---------------------------------------------------------------------------------- back to the menu

void CActionTitle::ReturnToMenu() {
    // Undoes what the screen being left had changed. The common part below then saves changed
    // settings and rebuilds the menu.
    switch (m_returnFrom) {
    case title_screen::eFromGallery:
        m_layout->OpenMenuPanels();
        if (CActionBase* gallery = GetActionById(kMovieWindowActionId)) gallery->Kill();
        break;
    case title_screen::eFromQuit:
        m_layout->OpenMenuPanels();
        ScreenFadeStart(60, 0.0f, -1);
        break;
    case title_screen::eFromExtras:
    case title_screen::eFromUltimate: m_layout->OpenMenuPanels(); break;
    case title_screen::eFromOptions:
        // Only the single panel is opened again, matching OpenOptions, which closed just that one.
        m_layout->OpenMenuPanel();
        delete m_options;
        m_options = nullptr;
        break;
    case title_screen::eFromSpecialGames:
        // The panels are not opened in this case because RunSpecialGames has already done it.
        delete m_specialGames;
        m_specialGames = nullptr;
        break;
    default: break;
    }
    m_returnFrom = title_screen::eFromNone;
    // Tells BuildMenu that this is a return, so it does not wait for press start or open
    // background and frame again.
    m_rebuild = 1;
    if (HaveSettingsChanged()) {
        // Changed settings take a detour: fade to black, save, wait for the save, fade back in,
        // then build the menu.
        StartFade(1, title_screen::kBlack, &CActionTitle::SaveSystemData, true);
        return;
    }
    SwitchMain(&CActionTitle::BuildMenu);
}

void CActionTitle::SaveSystemData() {
    SaveSettingsIfChanged();
    SwitchMain(&CActionTitle::WaitSave);
}

void CActionTitle::WaitSave() {
    // Waits while any of the bits 1 to 8 (510) is still set.
    if (TestSystemStateFlags(title_screen::kPauseBits) != 0) return;
    StartFade(1, title_screen::kBlack, &CActionTitle::BuildMenu, false);
}

// ---------------------------------------------------------------------------------- hand-over

void CActionTitle::HandOver() {
    // Turns the chosen mission into the mission parameter. A value of 0 passes straight through,
    // 102 becomes 300, and 106 is replaced by word 2 of the scenario on the mission stack, with
    // the resume flag cleared. Other values pass unchanged after the current scenario is set to
    // -1.
    int32_t value = m_missionValue;
    if (value != 0) {
        if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenario(-1);
        if (value == 106) {
            value = g_pScenarioManager != nullptr
                        ? static_cast<int32_t>(g_pScenarioManager->GetScenarioWord2(CMissionStack::GetScenarioId()))
                        : 0;
            ScenarioResumeFlag = 0;
        } else if (value == 102) {
            value = 300;
        }
    }
    // No next state is set, so this runs again on later updates. It works on a copy and leaves
    // m_missionValue alone, so each run starts from the same value.
    SetMissionParam(value);
}

// ---------------------------------------------------------------------------------- the main menu

void CActionTitle::SetMenuHelp() {
    m_layout->SetHelpText(title_text::Element(title_text::TitleMenuHelpTexts, CurrentEntry()));
}

void CActionTitle::BuildMenu() {
    if (!m_layout->IsReady()) return;
    // The first build waits for the press-start animation to end. A return from an entry has no
    // such animation to wait for.
    if (!m_layout->IsPressStartDone() && m_rebuild == 0) return;
    m_layout->StopPressStart();
    if (m_rebuild == 0) {
        // The background may still be there, and a second one must not be created over it.
        if (GetActionById(title_screen::kMenuBgActionId) == nullptr) CreateAction(title_screen::kMenuBgActionId, this);
        if (CActionMenuDecoManager* deco = title_screen::DecoManager()) deco->SetMode(title_screen::kMenuDecoMode, 0);
        m_layout->OpenMenuPanels();
        m_layout->OpenMenuFrame();
    } else {
        // On a return, scenario state, game data and resume flag are reset, so that the next entry
        // does not start on what the last one left there.
        CScenarioState::ResetAll();
        if (g_pSaveData != nullptr) g_pSaveData->ResetGameData();
        ScenarioResumeFlag = 0;
    }
    m_rebuild = 0;
    m_flowEntry = -1;
    // The captions are added in the order of m_entries, so caption i belongs to cursor position i;
    // AddCaption has to follow BuildMenu in that same order.
    m_layout->BuildMenu(m_entryCount, m_cursor, 0);
    for (int32_t i = 0; i < m_entryCount; ++i)
        m_layout->AddCaption(title_text::Element(title_text::TitleMenuTexts, m_entries[i]), title_screen::kWhite);
    SetMenuHelp();
    m_layout->SetButtonGuide(1);
    // The delay of 5 holds back the first input, so the press that led here is less likely to
    // count for the menu.
    SwitchMain(&CActionTitle::TitleMenu, 5);
}

void CActionTitle::TitleMenu() {
    const int32_t n = m_entryCount;
    // The pointer is loaded once, so the null test and the uses below see the same object.
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        int32_t index = m_cursor;
        // index starts as the current cursor, and only a different row under the pointer moves it.
        // A resting mouse therefore plays no cue and does not disturb the pad.
        if (mouse->HitTestRegion(n, &index, 0) && index != m_cursor) {
            PlayCue(title_screen::kCueCursor);
            if (m_layout->IsReady()) {
                m_cursor = index;
                m_layout->MoveCursor(m_cursor);
                SetMenuHelp();
                m_layout->PlayItemDecide();
            }
        }
        mouse->UpdateClickCommand();
    }
    if (Cancel()) {
        PlayCue(title_screen::kCueCancel);
        if (title_screen::MusicValid(m_music)) snd_stream::Stop(m_music, 0);
        // The stream stopped above is replaced at once, because BackToPressStart waits until the
        // new one plays.
        PlayTitleMusic();
        if (m_layout->IsReady()) {
            if (CActionMenuDecoManager* deco = title_screen::DecoManager()) deco->RestoreMode(0);
            if (auto* bg = dynamic_cast<CActionMenuBg*>(GetActionById(title_screen::kMenuBgActionId))) bg->PlayClose();
            // Takes back what the first build opened. m_rebuild is 0 at this point, so the next
            // press of start opens all of it again.
            m_layout->CloseMenuPanels();
            m_layout->ClearMenu();
            m_layout->SetButtonGuide(0);
            m_layout->StopMenuFrame();
            SwitchMain(&CActionTitle::BackToPressStart);
        }
        return;
    }
    // The menu tests the confirm bit against the trigger word itself.
    const PadButtonState* pad = Pad();
    const uint32_t enabled = pad != nullptr ? static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1) : 0;
    if (pad != nullptr && (pad->pressed & enabled & (1u << ConfirmButtonIndex)) != 0) {
        if (m_layout->IsReady()) m_layout->PlayItemDecide();
        PlayCue(title_screen::kCueDecide);
        m_flowEntry = CurrentEntry();
        // The state is looked up by entry id, not by cursor; the short list makes the two differ.
        SwitchMain(title_screen::kEntryStates[CurrentEntry()]);
        return;
    }
    const int32_t next = MoveInList(m_cursor, n, true);
    if (next != m_cursor) {
        m_cursor = next;
        if (m_layout->IsReady()) {
            m_layout->MoveCursor(m_cursor);
            SetMenuHelp();
        }
    }
}

// Stores the cursor in word 1 and leaves the other words zero. It is called when a scenario is
// about to start, so that the next title can reopen this entry through StartFlow.
void CActionTitle::PutTitleRecord() {
    uint32_t record[kHandOverRecordBytes / 4] = {};
    record[1] = static_cast<uint32_t>(m_cursor);
    PutHandOverRecord(0, record);
}

void CActionTitle::OpenUltimateBox() {
    m_layout->SetButtonGuide(0);
    m_layout->ClearMenu();
    // With this record the title came here without passing through BuildMenu, which otherwise
    // opens the frame, so the frame is opened here. The panels have not been opened and need no
    // closing.
    if (IsHandOverRecordValid(2) != 0) m_layout->OpenMenuFrame();
    else m_layout->CloseMenuPanels();
    CreateAction(kUltimateBoxActionId, this);
    SwitchMain(&CActionTitle::WaitUltimateBox);
}

void CActionTitle::WaitUltimateBox() {
    auto* box = dynamic_cast<CActionUltimateBox*>(GetActionById(kUltimateBoxActionId));
    if (box == nullptr || !box->IsChoiceMade()) return;
    m_missionValue = box->GetChosenMission();
    // The value -1 means that nothing was chosen. It is turned back to 0, since any other value
    // would count as a mission in HandOver.
    if (m_missionValue == -1) {
        m_missionValue = 0;
        box->Kill();
        m_returnFrom = title_screen::eFromUltimate;
        SwitchMain(&CActionTitle::ReturnToMenu);
        return;
    }
    PutTitleRecord();
    StartFade(60, title_screen::kBlack, &CActionTitle::HandOver, true);
}

void CActionTitle::OpenMovieGallery() {
    if (m_layout->IsReady()) {
        m_layout->ClearMenu();
        m_layout->CloseMenuPanels();
        m_layout->SetButtonGuide(0);
    }
    OpenMovieWindow();
    if (auto* gallery = dynamic_cast<CActionMovieWindow*>(GetActionById(kMovieWindowActionId))) {
        // A gallery that already has a result is not set up again; only the menu frame is opened
        // for it.
        if (gallery->GetResult() != 0) m_layout->OpenMenuFrame();
        else gallery->Setup(1);
    }
    SwitchMain(&CActionTitle::WaitMovieGallery);
}

void CActionTitle::WaitMovieGallery() {
    auto* gallery = dynamic_cast<CActionMovieWindow*>(GetActionById(kMovieWindowActionId));
    if (gallery == nullptr || gallery->IsClosed() == 0) return;
    // No chapter was chosen, so the menu comes back. The closed gallery action stays alive until
    // ReturnToMenu kills it.
    if (GetCurrentChapterScenario() == -1) {
        m_returnFrom = title_screen::eFromGallery;
        SwitchMain(&CActionTitle::ReturnToMenu);
        return;
    }
    PutTitleRecord();
    SelectCurrentChapterScenario();
    // Word 2 of the chosen scenario is the mission to hand over. Without a scenario manager it is
    // 0, which HandOver passes on as it is.
    m_missionValue = g_pScenarioManager != nullptr
                         ? static_cast<int32_t>(g_pScenarioManager->GetScenarioWord2(
                               static_cast<uint32_t>(GetCurrentChapterScenario())))
                         : 0;
    StartFade(60, title_screen::kBlack, &CActionTitle::HandOver, true);
}

void CActionTitle::SpecialGamesEntry() { SwitchMain(&CActionTitle::OpenSpecialGames); }

void CActionTitle::OpenSpecialGames() {
    if (m_layout->IsReady()) {
        m_layout->ClearMenu();
        m_layout->CloseMenuPanels();
    }
    // The same rule as for the ultimate box: a record for this screen means that BuildMenu did not
    // run and the frame is not open yet.
    if (IsHandOverRecordValid(3) != 0) m_layout->OpenMenuFrame();
    // Frees a menu left from an earlier visit, so opening the entry again does not leak it.
    delete m_specialGames;
    m_specialGames = new SpecialGamesMenu(0);
    m_specialGames->Start();
    SwitchMain(&CActionTitle::RunSpecialGames);
}

void CActionTitle::RunSpecialGames() {
    if (m_specialGames == nullptr) return;
    m_specialGames->Update();
    if (m_specialGames->IsFinished() == 0) return;
    const int32_t result = m_specialGames->GetResult();
    if (result == -1) {
        m_layout->OpenMenuPanels();
        m_returnFrom = title_screen::eFromSpecialGames;
        SwitchMain(&CActionTitle::ReturnToMenu);
        return;
    }
    PutTitleRecord();
    // The result is the number of the named flag to set. The flag has to be set before the search
    // for the started scenario below.
    CScenarioState::SetNamedFlag(result, 1);
    const int32_t started = FindStartedScenario();
    // A negative index means that no started scenario was found, and the mission value is then 0.
    m_missionValue = g_pScenarioManager != nullptr && started >= 0
                         ? static_cast<int32_t>(g_pScenarioManager->GetScenarioWord2(static_cast<uint32_t>(started)))
                         : 0;
    StartFade(60, title_screen::kBlack, &CActionTitle::HandOver, true);
}

void CActionTitle::OpenExtras() {
    m_layout->SetButtonGuide(0);
    m_layout->ClearMenu();
    m_layout->CloseMenuPanels();
    CreateAction(kExtraActionId, this);
    SwitchMain(&CActionTitle::WaitExtras);
}

void CActionTitle::WaitExtras() {
    // The extras action ends by itself; its absence is the signal to go back.
    if (GetActionById(kExtraActionId) != nullptr) return;
    m_returnFrom = title_screen::eFromExtras;
    SwitchMain(&CActionTitle::ReturnToMenu);
}

void CActionTitle::OpenOptions() {
    m_layout->SetButtonGuide(0);
    m_layout->CloseMenuPanel();
    m_layout->ClearMenu();
    delete m_options;
    m_options = new CPauseOption(title_screen::kOptionsEntryPage, 0, 0);  // no load, title or desktop rows here
    m_options->Open();
    SwitchMain(&CActionTitle::RunOptions);
}

void CActionTitle::RunOptions() {
    if (m_options == nullptr) return;
    m_options->Update();
    // The page stays open only while its state is 0 and it is not finished; either change ends it.
    if (m_options->GetState() == 0 && m_options->IsFinished() == 0) return;
    // The page is only closed here. ReturnToMenu deletes it when that state runs, and it also
    // saves any changed settings.
    m_options->Close();
    m_returnFrom = title_screen::eFromOptions;
    SwitchMain(&CActionTitle::ReturnToMenu);
}

void CActionTitle::OpenQuitPopup() {
    m_layout->SetButtonGuide(0);
    m_layout->ClearMenu();
    m_layout->CloseMenuPanels();
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(title_screen::kQuitPopupActionId, nullptr, 2)))
        popup->SetMessage(0, 1, 0);
    SwitchMain(&CActionTitle::WaitQuitPopup);
}

void CActionTitle::WaitQuitPopup() {
    // The answer is not looked at here; ConfirmQuit receives it. Once the popup has gone, the flow
    // returns to the menu whatever was answered.
    if (GetActionById(title_screen::kQuitPopupActionId) != nullptr) return;
    m_returnFrom = title_screen::eFromQuit;
    SwitchMain(&CActionTitle::ReturnToMenu);
}
