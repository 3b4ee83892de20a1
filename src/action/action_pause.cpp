#include "src/action/action_pause.h"

#include <new>

#include "platform/os/system_allocator.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_tenkei_select.h"
#include "src/action/action_ultimate.h"
#include "src/action/action_ultimate_result.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/mahjong_hooks.h"
#include "src/minigame/minigame_base.h"
#include "src/activity/if7_gauges.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/pause/pause_mail.h"
#include "src/pause/pause_option.h"
#include "src/pause/pause_pages.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage/showpub_manager.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace pause_menu {

constexpr uint32_t kListenerRow = 7;
constexpr uint32_t kSecondPlayerSlot = 8;
constexpr uint32_t kModePop = 0x7FFFFFFD;
constexpr uint32_t kFrameEdge = 0xFFD8D8D8u, kFrameField = 0xFF808080u;
constexpr float kFrameInset = 2.0f;
constexpr int32_t kOptionsEntryTopMenu = 1, kOptionsEntryControls = 6;
constexpr int32_t kFirstMinigameAction = 251, kLastMinigameAction = 274;
constexpr int32_t kDartsActionId = 254, kDartsMissionType = 231;
constexpr int32_t kBilliardMissionType = 207;
// The club-training manager's bit for a visit left through the select menu while its clock shows.
constexpr uint32_t kCabaikuSelectQuitBit = 1u << 24;
// The named flag slot raised while an ultimate challenge runs.
constexpr int32_t kUltimateModeSlot = 5;
constexpr int32_t kFirstMinigameType = 201, kLastMinigameType = 299;
// Named flags during which the per-player settings take effect.
constexpr int32_t kPlayerOnFlagFirst = 622, kPlayerOnFlagLast = 626;
constexpr uint32_t kStoredWhileFree = 24;
// The hideout selection's word bit that it raises once its layout is built.
constexpr uint32_t kTenkeiBuiltBit = 0x80000000u;

void RequestMode(uint32_t mode) {
    if (CActionManager* m = g_pActionManager) m->PushModeRequest(mode);
}
bool Exists(int32_t id) { return GetActionById(id) != nullptr; }
CActionSoundBGMManager* Bgm() { return dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)); }
bool InMinigameMission() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr && mission->m_desc.type >= kFirstMinigameType && mission->m_desc.type <= kLastMinigameType;
}
int32_t MissionType() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr ? mission->m_desc.type : -1;
}
bool PlayerSettingsApply() {
    for (int32_t flag = kPlayerOnFlagFirst; flag <= kPlayerOnFlagLast; ++flag)
        if (CScenarioState::TestNamedFlag(flag, 1)) return true;
    return false;
}
// The menu's own input context for the minigame's key bindings: the mission's pause situation.
int32_t MinigameBindingContext() { return g_pMissionManager != nullptr ? g_pMissionManager->GetPauseType() : 0; }

// A show on the pub's stage holds its music while a pause screen is up.
void PauseShowPub(int32_t flag) {
    if (auto* pub = dynamic_cast<CActionShowPubManager*>(GetActionById(kShowPubManagerActionId))) pub->SetShowPause(flag);
}

// Whether the select menu leaves the music as it is rather than lowering it for the pause: while the
// billiards reward presents its heat-action scene, and while the player is at a crane machine.
bool SelectMenuKeepsMusic() {
    if (MissionType() == kBilliardMissionType) {
        const auto* billiard = dynamic_cast<const CActionMini05Billiard*>(GetActionById(kBilliardActionId));
        if (billiard != nullptr && billiard->IsRewardPresenting()) return true;
    }
    const auto* crane = dynamic_cast<const CActionMini14Klimbo*>(GetActionById(kCraneGameActionId));
    return crane != nullptr && crane->IsGameActive() != 0;
}

// The table's entries live as long as the program, longer than any one game heap: they come from the C
// runtime, so an action that outlives a heap torn down (at exit, or a heap brought up for a while) still finds
// the table whole when it leaves it.
using PauseFlagMap = plat::os::SystemMap<const CActionBase*, uint32_t, std::less<const CActionBase*>>;

PauseFlagMap& PauseFlagTable() {
    // Never destroyed: actions that outlive static destruction still leave the table on their way out. Built in
    // static storage, not by new, which reaches the game heap once one is up.
    alignas(PauseFlagMap) static unsigned char storage[sizeof(PauseFlagMap)];
    static auto* table = ::new (static_cast<void*>(storage)) PauseFlagMap();
    return *table;
}

}  // namespace pause_menu
}  // namespace

// ------------------------------------------------------------------------------------------ pause base

void DrawPauseFrame(float x, float y, float width, float height, uint32_t priority) {
    CSprite edge;
    edge.SetUvMode(0);
    edge.SetPosition(x, y, priority);
    edge.SetSize(width, height);
    edge.SetColor(pause_menu::kFrameEdge);
    edge.Draw();
    if (width <= 2 * pause_menu::kFrameInset || height <= 2 * pause_menu::kFrameInset) return;
    CSprite field;
    field.SetUvMode(0);
    // In front of the edge: smaller priorities are drawn on top.
    field.SetPosition(x + pause_menu::kFrameInset, y + pause_menu::kFrameInset, priority > 0 ? priority - 1 : 0);
    field.SetSize(width - 2 * pause_menu::kFrameInset, height - 2 * pause_menu::kFrameInset);
    field.SetColor(pause_menu::kFrameField);
    field.Draw();
}

void CActionPauseBase::DrawFrame(float x, float y, float width, float height, uint32_t priority) {
    DrawPauseFrame(x, y, width, height, priority);
}

namespace {
template <typename Agrees>
PausePageStep DrivePageFrame(CPauseBase* page, bool rootClosing, Agrees agrees) {
    if (page == nullptr) return PausePageStep::kPageClosed;
    page->Update();
    const int32_t result = page->GetResult();
    if ((result == 0 || rootClosing) && page->GetState() != 0 && agrees()) {
        page->Close();
        return PausePageStep::kPageClosed;
    }
    return result != 0 ? PausePageStep::kRootCloses : PausePageStep::kRuns;
}
}  // namespace

PausePageStep DrivePausePage(CPauseBase* page, bool rootClosing, bool rootAgrees) {
    return DrivePageFrame(page, rootClosing, [rootAgrees] { return rootAgrees; });
}

PausePageStep DrivePausePage(CPauseBase* page, const CActionPauseRoot& root) {
    return DrivePageFrame(page, root.m_closeRequest != 0, [&root] { return root.Agrees(); });
}

// ------------------------------------------------------------------------------------------ pause root

CActionPauseRoot::CActionPauseRoot(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCseReloadBase(id, priority, heap, parent) {
    // The root runs while it holds the world still.
    SetModeMask(GetModeMask() | (1u << kPauseGameMode));
    // The pages are made once and kept for every opening.
    for (int32_t p = 1; p <= kPauseRootPageCount; ++p)
        // The pause pages' own maker unless another is installed.
        if (p != kPauseOptionPage) m_pages[p] = g_PausePageMaker != nullptr ? g_PausePageMaker(p) : MakePausePage(p);
    m_options = new CPauseOption(pause_menu::kOptionsEntryTopMenu, 0);
    m_pages[kPauseOptionPage] = m_options;
}

CActionPauseRoot::~CActionPauseRoot() {
    if (m_state != kStateIdle) {
        if (m_openPage != 0) ClosePage();
        FinishClosing();
    }
    for (CPauseBase*& page : m_pages) {
        delete page;
        page = nullptr;
    }
    m_options = nullptr;
}

void CActionPauseRoot::Open() {
    if (m_state != kStateIdle) return;
    pause_menu::RequestMode(kPauseGameMode);
    if (CActionSoundBGMManager* bgm = pause_menu::Bgm()) bgm->BeginPauseMuffle();
    pause_menu::PauseShowPub(1);
    COwnedSIXAXISListener::Attach(&m_listener, 0, pause_menu::kListenerRow);
    m_state = kStateOpening;
    m_cursor = 0;
    m_openPage = 0;
    m_closeRequest = 0;
    m_pageBusy = 0;
    m_pageLeft = 0;
    SetUpLayout();
    ShowMenuObjects(true);
}

void CActionPauseRoot::FinishClosing() {
    ShowMenuObjects(false);
    COwnedSIXAXISListener::Release(&m_listener);
    if (CActionSoundBGMManager* bgm = pause_menu::Bgm()) bgm->EndPauseMuffle();
    pause_menu::PauseShowPub(0);
    pause_menu::RequestMode(pause_menu::kModePop);
    m_state = kStateIdle;
    m_closeRequest = 0;
    m_pageBusy = 0;
    ++m_openings;
}

void CActionPauseRoot::ShowMenuObjects(bool shown) {
    CCSEObjAll* layout = GetPauseRootLayout();
    if (layout == nullptr || !layout->IsBuilt()) return;
    for (int32_t n : {0, kDescriptionObject})
        if (CSEObj* o = layout->GetObj(n)) o->SetHidden(shown ? 0 : 1);
}

const char* CActionPauseRoot::MenuDescription(int32_t cursor) {
    if (cursor < 0 || cursor >= kPauseRootPageCount) return "";
    const char* text = PauseMenuTexts[cursor];
    return text != nullptr ? text : "";
}

CPauseBase* CActionPauseRoot::Page(int32_t page) const {
    return page >= 1 && page <= kPauseRootPageCount ? m_pages[page] : nullptr;
}

bool CActionPauseRoot::OpenPage(int32_t page) {
    CPauseBase* p = Page(page);
    if (p == nullptr) return false;
    if (m_openPage != 0) ClosePage();
    m_pageLeft = 0;
    // Open first names the page: a page may tell the root during its Open that it closed at once.
    m_openPage = page;
    p->Open();
    m_cursor = page - 1;
    m_state = kStatePage;
    return true;
}

void CActionPauseRoot::ClosePage() {
    if (CPauseBase* p = Page(m_openPage)) p->Close();
    m_openPage = 0;
    m_pageLeft = 0;
}

void CActionPauseRoot::ForwardOptionAnswer(int32_t kind, int32_t answer) {
    m_forwardedKind = kind;
    m_forwardedAnswer = answer;
    if (m_options != nullptr) m_options->ForwardPopupAnswer(kind, answer);
}

void CActionPauseRoot::ForwardDisplayModeChanged() {
    if (m_options != nullptr) m_options->OnDisplayModeChanged();
}

// The resident "pjs_pause" layout is built here, once its project is in: hidden until the menu opens (its
// objects carry the menu line and the pages' frames and texts).
void CActionPauseRoot::SetUpLayout() {
    CCSEObjAll* layout = GetPauseRootLayout();
    if (layout == nullptr || layout->IsBuilt()) return;
    if (layout->Setup(1) == 1) ShowMenuObjects(m_state != kStateIdle);
}

void CActionPauseRoot::Update() {
    SetUpLayout();
    if (m_state == kStateIdle) return;
    // The opening frame reads no input: the press that opened the menu must not close it again.
    if (m_state == kStateOpening) {
        m_state = kStateMenu;
        return;
    }
    // The pause button, or cancel on the root menu, ends the whole menu.
    if (ListenerPressed(m_listener, kPadStartButton) != 0) m_closeRequest = 1;
    switch (m_state) {
    case kStateTabChange:
        m_state = kStateMenu;
        return;
    case kStateMenu: {
        if (m_closeRequest != 0 || ListenerButton(m_listener, CancelButtonIndex) != 0) {
            m_state = kStateClosing;
            return;
        }
        if (ListenerButton(m_listener, ConfirmButtonIndex) != 0) {
            OpenPage(m_cursor + 1);
            return;
        }
        const uint32_t moves = ListenerPressed(m_listener, kPadMenuLeft | kPadMenuRight | kPadMenuUp | kPadMenuDown);
        if (moves != 0) {
            const int32_t step = (moves & (kPadMenuLeft | kPadMenuUp)) != 0 ? -1 : 1;
            m_cursor = (m_cursor + step + kPauseRootPageCount) % kPauseRootPageCount;
            m_state = kStateTabChange;
        }
        return;
    }
    case kStatePage: {
        const PausePageStep step = DrivePausePage(Page(m_openPage), *this);
        if (step == PausePageStep::kRootCloses) {
            m_closeRequest = 1;
        } else if (step == PausePageStep::kPageClosed) {
            m_openPage = 0;
            m_pageLeft = 0;
            m_state = m_closeRequest != 0 ? kStateClosing : kStateMenu;
        }
        return;
    }
    case kStateClosing:
        if (m_openPage != 0) ClosePage();
        FinishClosing();
        return;
    default:
        return;
    }
}

void CActionPauseRoot::Draw() {
    if (m_state == kStateIdle) return;
    if (CPauseBase* p = Page(m_openPage)) {
        p->Draw();
        return;
    }
    if (m_state == kStateMenu || m_state == kStateTabChange) DrawMenu();
}

// The root menu: its two objects of the pause layout, with the description line of the row under the cursor.
void CActionPauseRoot::DrawMenu() {
    CCSEObjAll* layout = GetPauseRootLayout();
    if (layout == nullptr || !layout->IsBuilt() || g_pFont == nullptr) return;
    CSEObj* line = layout->GetObj(kDescriptionObject);
    if (line == nullptr) return;
    line->SetupFontFromNode(kDescriptionNode, 0);
    g_pFont->Printf("%s", MenuDescription(m_cursor));
}

CActionPauseRoot* GetPauseRoot() { return dynamic_cast<CActionPauseRoot*>(GetActionById(kPauseRootId)); }

bool IsPauseMenuOpen() {
    const CActionPauseRoot* root = GetPauseRoot();
    return root != nullptr && root->IsOpen();
}

void SetPauseRootBusy(int32_t value) {
    if (CActionPauseRoot* root = GetPauseRoot()) root->m_pageBusy = value;
}

void TellPauseRootPageClosed() {
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->m_openPage != 0) root->m_pageLeft = 1;
}

// ------------------------------------------------------------------------------- minigame pause root

CActionPauseRootMinigame::CActionPauseRootMinigame(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionPauseBase(id, priority, heap, parent) {
    SetModeMask(GetModeMask() | (1u << kPauseGameMode));
    pause_menu::RequestMode(kPauseGameMode);
    m_options = new CPauseOption(pause_menu::kOptionsEntryControls, 1);
    m_options->Open();
    m_options->SetBindingContext(pause_menu::MinigameBindingContext());
    pause_menu::PauseShowPub(1);
    // Paused in the middle of a song, the menu offers to stop singing first.
    if (KaraokeStopPromptWanted(true)) m_karaokePrompt = 1;
    m_pointerOverPrompt = KaraokePointerOverPrompt() ? 1 : 0;
}

CActionPauseRootMinigame::~CActionPauseRootMinigame() {
    if (auto* gauges = dynamic_cast<CActionIF7GaugeManager*>(GetActionById(kIF7GaugeManagerActionId)))
        gauges->HidePauseOverlay();
    if (m_options != nullptr) m_options->Close();
    delete m_options;
    pause_menu::PauseShowPub(0);
    pause_menu::RequestMode(pause_menu::kModePop);
}

void CActionPauseRootMinigame::Update() {
    // The stop-singing prompt's flag and the page's guide hold are one focus. The pointer moved into the
    // plates' band takes it to the prompt (a pointer resting there does not undo the prompt's own hand-back);
    // a prompt that can no longer draw or read gives it back.
    const bool over = KaraokePointerOverPrompt();
    const bool movedIn = over && m_pointerOverPrompt == 0;
    m_pointerOverPrompt = over ? 1 : 0;
    const bool promptThere = KaraokeStopPromptWanted(false);
    if (!promptThere)
        m_karaokePrompt = 0;
    else if (movedIn)
        m_karaokePrompt = 1;
    if (m_options != nullptr) {
        // The page runs every frame; only its rows wait while the prompt has the focus. Down past its last
        // row or a click on the plates' band hands the focus over; the prompt's clear hands it back, and the
        // prompt's close request closes the page as a cancel does.
        m_options->m_guideFlag = promptThere ? 1 : 0;
        m_options->m_guideHold = m_karaokePrompt;
        m_options->m_externalClose = m_closeRequest;
        m_options->Update();
        m_karaokePrompt = promptThere ? m_options->m_guideHold : 0;
    }
    if (m_closeRequest != 0 || m_options == nullptr || m_options->IsFinished() != 0) Kill();
}

void CActionPauseRootMinigame::Draw() {
    if (m_options != nullptr) m_options->Draw();
}

// ------------------------------------------------------------------------------------- mail notice

CActionMailDisplay::~CActionMailDisplay() {
    if (m_mail != nullptr) m_mail->Close();
    delete m_mail;
}

void CActionMailDisplay::OnFirstFrame() {
    if (m_mail != nullptr) return;
    m_mail = new CPauseMail();
    m_mail->SetDirectMail(1, m_mailNumber);
    m_mail->Open();
}

void CActionMailDisplay::Update() {
    if (m_mail == nullptr) return;
    if (DrivePausePage(m_mail, false, true) != PausePageStep::kRuns) Kill();
}

void CActionMailDisplay::Draw() {
    if (m_mail != nullptr) m_mail->Draw();
}

// ------------------------------------------------------------------------------------ pause manager

CActionPauseMan::CActionPauseMan(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, pause_menu::kListenerRow);
    // The pause root lives as long as its manager (as its child) and waits to be opened.
    if (!pause_menu::Exists(kPauseRootId)) CreateAction(kPauseRootId, this);
}

CActionPauseMan::~CActionPauseMan() {
    COwnedSIXAXISListener::Release(&m_listener);
    COwnedSIXAXISListener::Release(&m_listener2);
}

bool CActionPauseMan::CanOpen() const {
    if (m_pauseAllowed == 0 || m_menuBlocked != 0 || CActionPauseRoot::IsPauseLocked() != 0) return false;
    if (IsPauseMenuOpen() || pause_menu::Exists(kPauseRootMinigameId) || IsPopupOpen()) return false;
    // An action that answers "pause blocked" keeps the menu shut.
    if (g_pActionManager != nullptr && g_pMissionManager != nullptr &&
        g_pActionManager->GetPauseMode(g_pMissionManager->GetPauseType()) == kPauseBlocked)
        return false;
    // A running game with pause rules of its own may refuse as well.
    if (CActionMinigame* game = FindRunningMinigame(); game != nullptr && !game->CanPause()) return false;
    return true;
}

CActionBase* CActionPauseMan::OpenPauseMenu() {
    if (!CanOpen()) return nullptr;
    const bool minigame = pause_menu::InMinigameMission();
    // The IF7 battle lays its pause overlay over the screen as the minigame pause menu opens.
    if (minigame)
        if (auto* gauges = dynamic_cast<CActionIF7GaugeManager*>(GetActionById(kIF7GaugeManagerActionId)))
            gauges->ShowPauseOverlay();
    if (minigame) return CreateAction(kPauseRootMinigameId, nullptr);
    CActionPauseRoot* root = GetPauseRoot();
    if (root == nullptr) root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, this));
    if (root == nullptr) return nullptr;
    root->Open();
    return root;
}

void CActionPauseMan::Update() {
    m_layer = IsPauseMenuOpen() || pause_menu::Exists(kPauseRootMinigameId) ? 0 : -1;
    const bool settings = pause_menu::PlayerSettingsApply();
    const bool first = ListenerPressed(m_listener, kPadStartButton) != 0 && (!settings || m_playerOn[0] != 0);
    const bool second = ListenerPressed(m_listener2, kPadStartButton) != 0 && (!settings || m_playerOn[1] != 0);
    if ((first || second) && OpenPauseMenu() != nullptr) m_layer = 0;
}

void CActionPauseMan::SetMode(int32_t mode, int32_t subMode) {
    if (mode == m_mode && subMode == m_subMode) return;
    m_mode = mode;
    m_subMode = subMode;
    // The player whose turn it is drives the screen from that player's pad.
    COwnedSIXAXISListener::Release(&m_listener);
    COwnedSIXAXISListener::Attach(&m_listener, mode != 0 ? 0 : pause_menu::kSecondPlayerSlot, pause_menu::kListenerRow);
}

void CActionPauseMan::SetUse2PController() {
    COwnedSIXAXISListener::Attach(&m_listener2, pause_menu::kSecondPlayerSlot, pause_menu::kListenerRow);
}

void CActionPauseMan::SetPlayerOn(int32_t player, int32_t value) {
    if (player == 0 || player == 1) m_playerOn[player] = value;
}

int32_t PauseManagerLayer() {
    auto* manager = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId));
    return manager != nullptr ? manager->m_layer : -1;
}

// ------------------------------------------------------------------------------------- select pause

CActionSelectPause::CActionSelectPause(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, pause_menu::kListenerRow);
}

CActionSelectPause::~CActionSelectPause() {
    if (m_musicLowered != 0)
        if (CActionSoundBGMManager* bgm = pause_menu::Bgm()) bgm->EndPauseMuffle();
    COwnedSIXAXISListener::Release(&m_listener);
    COwnedSIXAXISListener::Release(&m_listener2);
}

void CActionSelectPause::OpenMenu() {
    if (m_menuKind == 0 || m_state == kMenuUp) return;
    // Darts keeps the menu shut at some moments of its own.
    if (pause_menu::MissionType() == pause_menu::kDartsMissionType) {
        auto* darts = dynamic_cast<CActionMini04Darts*>(GetActionById(pause_menu::kDartsActionId));
        if (darts != nullptr && darts->IsPauseRestricted() != 0) return;
    }
    m_state = kMenuUp;
    m_busy = 1;
    m_cursor = 0;
    if (auto* pub = dynamic_cast<CActionShowPubManager*>(GetActionById(kShowPubManagerActionId))) pub->RequestShowEnd();
    if (!pause_menu::SelectMenuKeepsMusic()) {
        if (CActionSoundBGMManager* bgm = pause_menu::Bgm()) {
            bgm->BeginPauseMuffle();
            m_musicLowered = 1;
        }
    }
}

void CActionSelectPause::CloseMenu() {
    m_state = 0;
    m_busy = 0;
    if (m_musicLowered != 0) {
        m_musicLowered = 0;
        if (CActionSoundBGMManager* bgm = pause_menu::Bgm()) bgm->EndPauseMuffle();
    }
}

void CActionSelectPause::Quit() {
    // Leaving an ultimate challenge from the menu fails it: its overlay goes, and the box learns the failure.
    if (CScenarioState::TestNamedFlag(pause_menu::kUltimateModeSlot, 1) != 0) {
        HideUltimateDisplay();
        SetUltimateResultValue(-1);
    }
    if (CMission* mission = GetCurrentMission()) mission->Retire();
    MjOnSelectPauseQuit();
    // A club visit left from the menu stops its visit loop until the minigame ends.
    if (CActCabaretManager* club = GetCabaretManager()) club->halt = 1;
    if (auto* training = dynamic_cast<CActionCabaikuManager*>(GetActionById(kCabaikuManagerActionId)))
        if (training->IsTimeDisplayOn()) training->m_flags |= pause_menu::kCabaikuSelectQuitBit;
    m_quitRequest = 1;
    CloseMenu();
}

void CActionSelectPause::Update() {
    if (m_inputDelay > 0) {
        --m_inputDelay;
        return;
    }
    if (m_state != kMenuUp) {
        for (int32_t id = pause_menu::kFirstMinigameAction; id <= pause_menu::kLastMinigameAction; ++id) {
            CActionBase* action = GetActionById(id);
            if (action == nullptr) continue;
            auto* game = dynamic_cast<CActionMinigame*>(action);
            if (game != nullptr && game->IsSelectMenuRequested() != 0) OpenMenu();
            break;
        }
        return;
    }
    // The menu: continue (cursor 0) or quit (cursor 1); the cursor moves while the second word allows. Both
    // players' pads work it (the second once it has joined), each only while its player setting allows.
    const bool settings = pause_menu::PlayerSettingsApply();
    CSIXAXISListener* pads[2] = {m_listener, m_listener2};
    bool move = false, confirm = false, cancel = false;
    for (int32_t player = 0; player < 2; ++player) {
        if (settings && m_playerOn[player] == 0) continue;
        move = move || ListenerPressed(pads[player], kPadMenuUp | kPadMenuDown) != 0;
        confirm = confirm || ListenerButton(pads[player], ConfirmButtonIndex) != 0;
        cancel = cancel || ListenerButton(pads[player], CancelButtonIndex) != 0;
    }
    if (m_menuFlag != 0 && move) m_cursor = m_cursor != 0 ? 0 : 1;
    if (confirm) {
        if (m_cursor == 1) Quit();
        else CloseMenu();
    } else if (cancel) {
        CloseMenu();
    }
}

void CActionSelectPause::SetMode(int32_t mode, int32_t subMode) {
    // Only the pair: the mode word the games freeze on stays as it is.
    if (mode == m_modePair[0] && subMode == m_modePair[1]) return;
    m_modePair[0] = mode;
    m_modePair[1] = subMode;
    COwnedSIXAXISListener::Release(&m_listener);
    COwnedSIXAXISListener::Attach(&m_listener, mode != 0 ? 0 : pause_menu::kSecondPlayerSlot, pause_menu::kListenerRow);
}

void CActionSelectPause::SetUse2PController() {
    COwnedSIXAXISListener::Attach(&m_listener2, pause_menu::kSecondPlayerSlot, pause_menu::kListenerRow);
}

void CActionSelectPause::SetPlayerOn(int32_t player, int32_t value) {
    if (player == 0 || player == 1) m_playerOn[player] = value;
}

// ------------------------------------------------------------------------------------- pause helpers

void SetActionPauseFlags(CActionBase* action, uint32_t flags) {
    if (action == nullptr) return;
    if (auto* manager = dynamic_cast<CActionPauseMan*>(action)) {
        const bool free = IsMissionFlagBit27() == 0 && PauseManagerLayer() == -1;
        manager->m_pauseFlags = free ? pause_menu::kStoredWhileFree : ((flags & ~4u) | 1u);
        return;
    }
    pause_menu::PauseFlagTable()[action] = flags;
}

void ForgetActionPauseFlags(const CActionBase* action) {
    auto& table = pause_menu::PauseFlagTable();
    if (!table.empty()) table.erase(action);
}

uint32_t GetActionPauseFlags(const CActionBase* action) {
    if (auto* manager = dynamic_cast<const CActionPauseMan*>(action)) return manager->m_pauseFlags;
    const auto& table = pause_menu::PauseFlagTable();
    const auto it = table.find(action);
    return it != table.end() ? it->second : 0;
}

bool AreHideoutMenusReady() {
    const auto* hideout = dynamic_cast<const CActionTenkeiSelect*>(GetActionById(kTenkeiSelectActionId));
    const auto* select = dynamic_cast<const CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    return hideout != nullptr && (hideout->built & pause_menu::kTenkeiBuiltBit) != 0 && select != nullptr &&
           select->IsReady();
}

void SetActionPauseMenu(CActionBase* action, int32_t kind) {
    auto* select = dynamic_cast<CActionSelectPause*>(action);
    if (select == nullptr || IsMissionFlagBit27() == 0) return;
    select->m_menuKind = kind;
    select->m_menuFlag = 0;
}

void SetBothPauseModes(int32_t mode, int32_t subMode) {
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->SetMode(mode, subMode);
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)))
        select->SetMode(mode, subMode);
}

void UseSecondPadInBothPauses() {
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->SetUse2PController();
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)))
        select->SetUse2PController();
}
