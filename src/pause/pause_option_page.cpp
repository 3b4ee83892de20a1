// The options page's own setting while it is open in a minigame pause, its load screen and its page title.
#include <cstdint>

#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/load_game.h"
#include "src/menu/menu_deco_manager.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/pause/pause_option.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/string_tbl/text_tables.h"

namespace pause_option_page {

constexpr uint32_t kSecondPadSlot = 8;
constexpr uint32_t kPadListenerRow = 7;
constexpr int32_t kMenuDecoMode = 7;
constexpr int32_t kMenuInputContext = 2;
// The minigame whose pause holds every sound stream (its own music would run on under the page).
constexpr int32_t kStreamPausingMissionType = 208;
constexpr float kTitlePriority = 16384.0f;
constexpr int32_t kTitleFontSizeLanguage2 = 18;
// The load screen hangs under the root action, as every opener of it puts it.
constexpr int32_t kRootActionId = 0;

CActionMenuDecoManager* MenuDeco() {
    return dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId));
}

int32_t CurrentMissionType() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr ? mission->m_desc.type : -1;
}

// The missions in which the top menu's load row is grey and does nothing.
constexpr int32_t kNoLoadMissionTypes[] = {409, 306};

CActionLoadGame* LoadScreen() { return dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId)); }

}  // namespace pause_option_page

bool CPauseOption::IsLoadDisabled() {
    const int32_t type = pause_option_page::CurrentMissionType();
    for (int32_t t : pause_option_page::kNoLoadMissionTypes)
        if (type == t) return true;
    return false;
}

void CPauseOption::StartLoadScreen() {
    // Another load screen already open (or no room for one): the row does nothing.
    if (pause_option_page::LoadScreen() != nullptr) return;
    auto* load = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, GetActionById(pause_option_page::kRootActionId)));
    if (load == nullptr) return;
    load->Begin(0, 0, 0, 0, 0, 1);
    m_loadScreenRunning = 1;
    m_topMenuMode = 0;
    HideLayout();
    m_flags &= ~pause_option::kFlagShown;
}

bool CPauseOption::IsLoadScreenDone() const {
    const CActionLoadGame* load = pause_option_page::LoadScreen();
    return load == nullptr || load->IsFinished();
}

void CPauseOption::EndLoadScreen() {
    if (m_loadScreenRunning == 0) return;
    if (CActionLoadGame* load = pause_option_page::LoadScreen()) load->Kill();
    m_loadScreenRunning = 0;
}

void CPauseOption::EnterMinigamePause() {
    using namespace pause_option_page;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard != nullptr && keyboard->m_twoPlayerGame != 0)
        COwnedSIXAXISListener::Attach(&m_secondPadListener, kSecondPadSlot, kPadListenerRow);
    if (CActionMenuDecoManager* deco = MenuDeco()) {
        deco->SetMode(kMenuDecoMode, 0);
        deco->RaiseParts();
    }
    m_missionType = CurrentMissionType();
    if (m_missionType == kStreamPausingMissionType) {
        snd_stream::PauseAll(1, 0);
        m_streamsPaused = 1;
    } else if (auto* crane = dynamic_cast<CActionMini14Klimbo*>(GetActionById(kCraneGameActionId))) {
        crane->HideHud();
        m_craneHudHidden = 1;
    }
    m_inputDelay = pause_option::kMinigameInputDelay;
    if (keyboard != nullptr) {
        m_savedInputContext = keyboard->m_context;
        keyboard->SetContext(kMenuInputContext);
    }
}

void CPauseOption::LeaveMinigamePause() {
    using namespace pause_option_page;
    if (CActionMenuDecoManager* deco = MenuDeco()) {
        deco->RestoreParts();
        deco->RestoreMode(0);
    }
    if (m_streamsPaused != 0) snd_stream::PauseAll(0, 0);
    // The crane game may have ended while the page was open: only a live one gets its HUD back.
    if (m_craneHudHidden != 0)
        if (auto* crane = dynamic_cast<CActionMini14Klimbo*>(GetActionById(kCraneGameActionId))) crane->ShowHud();
    m_streamsPaused = m_craneHudHidden = 0;
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(m_savedInputContext);
}

const char* CPauseOption::PageTitle(int32_t page) {
    using namespace pause_option;
    // The string table's category texts: load, gameplay, audio, graphics, controls; the built-in texts
    // stand until it binds them.
    static const char* const kDefaults[5] = {"ロード", "ゲームプレイ", "音声", "グラフィック", "操作方法"};
    int32_t n = -1;
    switch (page) {
    case kPageTopMenu: n = 0; break;
    case kPageGameplay: n = 1; break;
    case kPageAudio: n = 2; break;
    case kPageDisplay:
    case kPageAdvanced: n = 3; break;
    case kPageControls: n = 4; break;
    default: return "";
    }
    const char* bound = OptionCategoryTexts[n];
    return BoundOrBuiltIn(bound, kDefaults[n]);
}

void CPauseOption::Draw() {
    if (m_open == 0) return;
    DrawTitle();
    DrawBody();
}

void CPauseOption::DrawTitle() const {
    using namespace pause_option_page;
    // The top menu shows a title only while its load screen runs.
    if (g_pFont == nullptr) return;
    if (m_page == pause_option::kPageTopMenu && m_loadScreenRunning == 0) return;
    CActionMenuDecoManager* deco = MenuDeco();
    CSEObj* titlePart = deco != nullptr ? deco->GetTitlePart() : nullptr;
    if (titlePart == nullptr) return;
    titlePart->SetupFontFromNode(CActionMenuDecoManager::kTitleNode, 0);
    g_pFont->m_z = kTitlePriority;
    if (GetLanguageIndex() == 2) g_pFont->SetSize(kTitleFontSizeLanguage2);
    g_pFont->Printf("%s", PageTitle(m_page));
    g_pFont->ResetDrawState();
}
