#include "src/minigame/06Karaoke/minigame_karaoke.h"

#include "src/hact/hact_manager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/input_mouse.h"
#include "engine/system/debug_output.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/effect_action_reset.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_judge.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/sixaxis_slot.h"
#include "src/util/math_helper.h"

namespace mng_karaoke {

namespace {

MiniGameKaraoke* g_karaokeInstance = nullptr;
bool g_karaokeHide2D = false;

constexpr int32_t kKaraokePauseManagerId = 42;
constexpr int32_t kKaraokeSelectPauseId = 102;
constexpr int32_t kKaraokePauseMenuId = 105;
constexpr int32_t kKaraokeListenerRow = 7;
constexpr int32_t kKaraokePackCategory = 12;
constexpr int32_t kKaraokeCseCategory = 5;
constexpr int32_t kKaraokeLanguageOther = 3;
constexpr int32_t kKaraokeEnglishOption = 12;
constexpr int32_t kKaraokeActionButtonKind = 9;
constexpr uint32_t kKaraokeLyricsWidth = 640;
constexpr uint32_t kKaraokeLyricsHeight = 360;
constexpr int32_t kKaraokeStageActionId = 7;
constexpr int32_t kKaraokeVisitSlot = 570;
constexpr int32_t kKaraokeOutcomeSlots[3] = {588, 589, 590};
constexpr int32_t kKaraokeMotionSets[4] = {2156, 1491, 2324, 2158};
constexpr int32_t kKaraokeChallengeSlots[3] = {1359, 1360, 1390};
constexpr int32_t kKaraokeChallengeFailure = 1394;
constexpr int32_t kKaraokeActionButtonParameter = 30;

using G = MiniGameKaraoke;

}  // namespace

const KaraokeSongTiming kKaraokeSongTimings[kKaraokeSongCount] = {
    {29000.0f, 101000.0f, 1.0f, 1.0f, 240},
    {18000.0f, 87000.0f, 1.0f, 1.0f, 160},
    {15000.0f, 111000.0f, 0.7619048f, 0.7142857f, 140},
    {19000.0f, 147000.0f, 1.0f, 1.0f, 220},
    {12000.0f, 130000.0f, 0.8888889f, 0.8333333f, 90},
    {21000.0f, 100000.0f, 1.0666667f, 1.0f, 187},
    {19333.334f, 92000.0f, 1.1733333f, 1.1733333f, 163},
    {12333.333f, 97333.336f, 1.0f, 1.1866666f, 187},
    {0.0f, 0.0f, 1.0f, 1.0f, 140},
    {18666.666f, 123333.336f, 0.8666667f, 0.8666667f, 140},
    {25000.0f, 101666.664f, 1.0066667f, 1.0066667f, 140},
};

// Enter, update, exit, draw and font mode of each state. Where a state's screens and talks belong to the menus
// and records of the visit, its entry names the least body that keeps the table walking.
const KaraokeStateEntry kKaraokeStates[eKaraokeStateCount] = {
    {&G::SetupEnter, &G::SetupUpdate, &G::SetupExit, nullptr, -1},        // Setup
    {&G::DeveloperSelectEnter, &G::DeveloperSelectUpdate, nullptr, &G::DeveloperSelectDraw, -1},  // DeveloperSelect
    {&G::PlaceSingersEnter, &G::PlaceSingersUpdate, &G::Idle, nullptr, -1},  // PlaceSingers
    {nullptr, &G::IntroductionUpdate, nullptr, nullptr, -1},              // Introduction
    {&G::MainMenuEnter, &G::MainMenuUpdate, &G::MainMenuExit, &G::MainMenuDraw, 2},  // MainMenu
    {&G::MenuTalkEnter, &G::MenuTalkUpdate, nullptr, nullptr, -1},        // MenuTalk
    {&G::RequestRankingEnter, &G::RequestRankingUpdate, &G::RequestRankingExit, &G::RequestRankingDraw, 2},  // RequestRanking
    {&G::FlashBackEnter, &G::FlashBackUpdate, &G::FlashBackExit, &G::FlashBackDraw, 2},  // FlashBack
    {&G::FlashBackPlayEnter, &G::FlashBackPlayUpdate, &G::FlashBackPlayExit, nullptr, 2},  // FlashBackPlay
    {&G::SongSelectEnter, &G::SongSelectUpdate, &G::SongSelectExit, &G::SongSelectDraw, 2},  // SongSelect
    {&G::SongTalkEnter, &G::SongTalkUpdate, &G::Idle, &G::Idle, -1},      // SongTalk
    {&G::Idle, &G::SongPrepareUpdate, &G::Idle, &G::Idle, -1},            // SongPrepare
    {&G::SongLoadEnter, &G::SongLoadUpdate, &G::SongLoadExit, &G::SongLoadDraw, -1},  // SongLoad
    {&G::SingingEnter, &G::SingingUpdate, &G::SingingExit, &G::SingingDraw, -1},        // Singing
    {&G::ScoringEnter, &G::ScoringUpdate, &G::ScoringExit, nullptr, 2},   // Scoring
    {&G::ResultEnter, &G::ResultUpdate, &G::ResultExit, &G::ResultDraw, 2},  // Result
    {&G::RankingEnter, &G::RankingUpdate, &G::RankingExit, &G::RankingDraw, 2},  // Ranking
    {&G::AfterTalkEnter, &G::AfterTalkUpdate, &G::AfterTalkExit, nullptr, -1},     // AfterTalk
    {&G::AfterTalkDuetEnter, &G::AfterTalkDuetUpdate, &G::AfterTalkDuetExit, nullptr, -1},  // AfterTalkDuet
    {&G::LeaveEnter, &G::LeaveUpdate, nullptr, nullptr, -1},              // Leave
    {&G::ExitEnter, &G::ExitUpdate, nullptr, nullptr, -1},                // Exit
    {nullptr, &G::Idle, nullptr, nullptr, 0},                             // Finished
};

MiniGameKaraoke* MiniGameKaraoke::Instance() { return g_karaokeInstance; }

void MiniGameKaraoke::DeleteInstance(MiniGameKaraoke** game) {
    if (game == nullptr || *game == nullptr) return;
    if (g_karaokeInstance == *game) g_karaokeInstance = nullptr;
    delete *game;
    *game = nullptr;
}

void MiniGameKaraoke::SetHide2D(int32_t value) { g_karaokeHide2D = value != 0; }
bool MiniGameKaraoke::IsHide2D() { return g_karaokeHide2D; }

MiniGameKaraoke::MiniGameKaraoke() {
    g_karaokeInstance = this;
    g_karaokeHide2D = false;
    CseSetHeapCategory(kKaraokeCseCategory);
    // The room's own pictures stand in for the stage's event textures while the game runs.
    if (CActionStage* stage = Stage()) stage->ReleaseEventFile();
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    // The heat actions of the visit follow the song clock in whole frames.
    if (CActionHActManager* hact = GetHActManager()) hact->m_wholeFrame = 1;
    ShowActionButton(kKaraokeActionButtonKind, kKaraokeActionButtonParameter);
    {
        MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
        listener = new CSIXAXISListener();
        CActInputDeviceManager::AttachListener(0, listener, kKaraokeListenerRow);
        camera = new KaraokeCamera();
        lyricsTexture = vqd::gs_create_render_texture(kKaraokeLyricsWidth, kKaraokeLyricsHeight, nullptr,
                                                      kRenderTargetFormat, 1, "karaoke_lyrics");
    }
    playerModel = kKaraokePlayerModel;
    char path[vqd::kPathChars];
    if (GetLanguageIndex() == kKaraokeLanguageOther) {
        std::snprintf(path, sizeof(path), "%s",
                      CSystemData::GetOption(g_pSystemData, kKaraokeEnglishOption) == 1
                          ? "data/minigame/karaoke_en_e.par"
                          : "data/minigame/karaoke_en.par");
    } else {
        std::snprintf(path, sizeof(path), kKaraokePackFormat, GetLanguageSuffix());
    }
    packLoader = new (std::nothrow) CFileArchive(path, kKaraokePackCategory, kKaraokePackMount, 0);
    // The visit's story outcome starts as the plain one; the end of a partner visit writes the real one.
    CScenarioState::SetNamedFlag(kKaraokeVisitSlot, 1);
    CScenarioState::SetNamedFlag(kKaraokeOutcomeSlots[0], 0);
    CScenarioState::SetNamedFlag(kKaraokeOutcomeSlots[1], 0);
    CScenarioState::SetNamedFlag(kKaraokeOutcomeSlots[2], 1);
    if (MotionManager* motions = MotionManager::Get()) {
        for (int32_t set : kKaraokeMotionSets) motions->RequestMotionSet(set);
        motions->FlushArchiveQueue();
    }
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(fontMode);
    // A story challenge counts as failed until a song reaches its score, so leaving early fails it.
    for (int32_t challenge : kKaraokeChallengeSlots)
        if (CScenarioState::TestNamedFlag(challenge, 1) != 0) CScenarioState::SetNamedFlag(kKaraokeChallengeFailure, 1);
}

MiniGameKaraoke::~MiniGameKaraoke() {
    if (CActionHActManager* hact = GetHActManager()) hact->m_wholeFrame = 0;
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(-1);
    // A visit cut short (not resting in Finished) leaves the effects of its song behind: clear them.
    if (current != eKaraokeFinished) ResetEffectActions(0, 0);
    if (cueVoice != -1) KaraokeSound().StopCue(cueVoice);
    if (CActionStage* stage = Stage()) stage->ShowAllMeshParts();
    if (listener != nullptr) {
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        listener = nullptr;
    }
    delete window;
    window = nullptr;
    delete musicSelect;
    musicSelect = nullptr;
    delete judgeStage;
    judgeStage = nullptr;
    delete result;
    result = nullptr;
    delete ranking;
    ranking = nullptr;
    delete requestRanking;
    requestRanking = nullptr;
    delete flashback;
    flashback = nullptr;
    delete fader;
    fader = nullptr;
    if (spotVocal != -1) KaraokeSound().StopStream(spotVocal, 0);
    for (CSEObj*& obj : windowObjects) {
        delete obj;
        obj = nullptr;
    }
    delete camera;
    camera = nullptr;
    ReleaseSong();
    delete artwork;
    artwork = nullptr;
    if (lyricsTexture >= 0) vqd::gs_release_texture(lyricsTexture);
    lyricsTexture = -1;
    if (ambienceStream != -1) KaraokeSound().StopStream(ambienceStream, 0);
    for (uint32_t& sheet : roomSheets) DropSheet(&sheet);
    DropSheet(&heldPartnerSheet);
    DropSheet(&songCueSheet);
    if (motionArchiveRequested)
        if (MotionManager* motions = MotionManager::Get()) motions->ReleaseArchive(kKaraokeMotionArchive);
    motionArchiveRequested = false;
    for (KaraokeCSETimingBarBack*& back : timingBacks) {
        delete back;
        back = nullptr;
    }
    for (KaraokeSinger*& singer : singers) {
        delete singer;
        singer = nullptr;
    }
    activeSinger = nullptr;
    for (int32_t k = 0; k < 4; ++k) RemoveProp(k);
    ReleasePropResources();
    delete timingBar;
    timingBar = nullptr;
    delete marker;
    marker = nullptr;
    delete layoutJudge;
    delete layoutWindow;
    delete layoutMain;
    layoutJudge = layoutWindow = layoutMain = nullptr;
    for (int32_t i = 0; i < developerSlotCount; ++i) CScenarioState::SetNamedFlag(developerSlots[i], 0);
    developerSlotCount = 0;
    delete packLoader;
    packLoader = nullptr;
    ShowActionButton(0, 0);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    if (CActionStage* stage = Stage()) stage->CountDownRestore();
    CseResetHeapCategory();
    if (g_pFont != nullptr) g_pFont->ReleaseAltPages();
    hiddenMainCount = hiddenWindowCount = 0;
    if (g_karaokeInstance == this) g_karaokeInstance = nullptr;
}

void MiniGameKaraoke::SetMenuChoice(int32_t flag, int32_t value) {
    if (flag == 0) menuChoice = value;
}

void MiniGameKaraoke::SetDeveloperName(int32_t slot, const char* name) {
    if (slot < 0 || slot >= 10 || name == nullptr) return;
    std::snprintf(developerNames[slot], 63, "%s", name);
}

int32_t MiniGameKaraoke::ScoreTier() const {
    for (int32_t i = 0; i < 5; ++i)
        if (score >= static_cast<float>(kKaraokeScoreTiers[i])) return i;
    return 5;
}

uint32_t MiniGameKaraoke::ContextForRecord(int32_t flag) const {
    return flag == 0 && (songIndex == 1 || songIndex == 7) ? 15u : context;
}

CActionStage* MiniGameKaraoke::Stage() { return dynamic_cast<CActionStage*>(GetActionById(kKaraokeStageActionId)); }

int32_t MiniGameKaraoke::MainSlot() const { return layoutMain != nullptr ? layoutMain->GetSlot() : -1; }

bool MiniGameKaraoke::IsMenuLayerOpen() {
    if (PauseManagerLayer() != -1) return true;
    if (g_pActionManager == nullptr) return false;
    const auto* pause = dynamic_cast<const CActionSelectPause*>(g_pActionManager->GetById(kKaraokeSelectPauseId));
    return pause != nullptr && pause->IsBusy();
}


void MiniGameKaraoke::FrameUpdate() {
    if (packLoader != nullptr && !(packLoader->loaded && packLoader->result == 1)) {
        if (!packLoader->loaded) return;
        // A pack that cannot be read never delivers the room: say so once and leave the visit.
        if (!packFailed) {
            vqd::debug_print("karaoke: the pack %s could not be read\n", packLoader->path);
            packFailed = true;
            requested = eKaraokeExit;
        }
    }
    if (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0) return;
    if (IsMenuLayerOpen()) return;
    if (requested != current) {
        const int32_t wanted = requested >= 0 && requested < eKaraokeStateCount ? kKaraokeStates[requested].fontMode : -1;
        if (wanted != fontMode) {
            if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(wanted);
            fontMode = wanted;
            return;
        }
        if (current >= 0 && current < eKaraokeStateCount && kKaraokeStates[current].exit != nullptr)
            (this->*kKaraokeStates[current].exit)();
        if (requested >= 0 && requested < eKaraokeStateCount && kKaraokeStates[requested].enter != nullptr)
            (this->*kKaraokeStates[requested].enter)();
        current = requested;
        if (current != eKaraokeSetup) pastSetup = true;
    }
    if (current >= 0 && current < eKaraokeStateCount && kKaraokeStates[current].update != nullptr)
        (this->*kKaraokeStates[current].update)();
    for (KaraokeSinger* singer : singers)
        if (singer != nullptr) singer->Update();
    if (fader != nullptr) fader->Update();
    // A talk covers the room's window: whatever a state showed meanwhile goes again.
    if (TalkRunning()) HideWindowObjects();
}

void MiniGameKaraoke::PauseHideLayouts() {
    hiddenMainCount = hiddenWindowCount = 0;
    struct Target {
        CCSEObjAll* layout;
        int32_t* list;
        int32_t* count;
    };
    for (const Target& t : {Target{layoutMain, hiddenMain, &hiddenMainCount},
                            Target{layoutWindow, hiddenWindow, &hiddenWindowCount}}) {
        if (t.layout == nullptr) continue;
        for (int32_t i = 0; i < t.layout->GetObjCount() && *t.count < 256; ++i) {
            CSEObj* obj = t.layout->GetObj(i);
            if (obj == nullptr || obj->IsHidden()) continue;
            obj->SetHidden(1);
            t.list[(*t.count)++] = i;
        }
    }
    pauseHidden = true;
}

void MiniGameKaraoke::PauseRestoreLayouts() {
    for (int32_t i = 0; i < hiddenMainCount; ++i)
        if (layoutMain != nullptr)
            if (CSEObj* obj = layoutMain->GetObj(hiddenMain[i])) obj->SetHidden(0);
    for (int32_t i = 0; i < hiddenWindowCount; ++i)
        if (layoutWindow != nullptr)
            if (CSEObj* obj = layoutWindow->GetObj(hiddenWindow[i])) obj->SetHidden(0);
    hiddenMainCount = hiddenWindowCount = 0;
    pauseHidden = false;
}

void MiniGameKaraoke::Draw2D() {
    if (g_karaokeHide2D) return;
    if (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0) return;
    const bool paused = g_pActionManager != nullptr && g_pActionManager->GetById(kKaraokePauseMenuId) != nullptr;
    if (musicSelect != nullptr) musicSelect->SetPauseFlag(paused ? 1 : 0);
    if (paused) {
        if (!pauseHidden) {
            PauseHideLayouts();
            if (ranking != nullptr) ranking->Pause();
            if (requestRanking != nullptr) requestRanking->Pause();
        }
        return;
    }
    if (pauseHidden) {
        if (ranking != nullptr) ranking->Resume();
        if (requestRanking != nullptr) requestRanking->Resume();
        PauseRestoreLayouts();
    }
    if (fader != nullptr) fader->Draw();
    for (CSEObj* obj : windowObjects)
        if (obj != nullptr) obj->m_flags &= ~kCseRunPaused;
    if (current >= 0 && current < eKaraokeStateCount && kKaraokeStates[current].draw != nullptr)
        (this->*kKaraokeStates[current].draw)();
}

// ---- the states of the visit that the song step needs to reach and leave a song

uint32_t MiniGameKaraoke::HoldSheet(uint32_t sheet) {
    return sheet != 0 && KaraokeSound().LoadSheet(sheet) ? sheet : 0;
}

void MiniGameKaraoke::DropSheet(uint32_t* sheet) {
    if (*sheet != 0) KaraokeSound().ReleaseSheet(*sheet);
    *sheet = 0;
}

// Setup makes the layouts and loads what the room needs for the whole visit: its cue sheets, the karaoke
// motions and the ambience, which starts at once.
void MiniGameKaraoke::SetupEnter() {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    RequestPropResources();
    if (layoutMain == nullptr) layoutMain = new CCSEObjAll("pjs_mg_karaoke", 0);
    if (layoutWindow == nullptr) layoutWindow = new CCSEObjAll("pjs_mg_karaoke_window", 0);
    for (int32_t i = 0; i < 4; ++i)
        if (roomSheets[i] == 0) roomSheets[i] = HoldSheet(kKaraokeRoomSheets[i]);
    if (MotionManager* motions = MotionManager::Get()) {
        motions->RequestArchive(kKaraokeMotionArchive, false, false);
        motionArchiveRequested = true;
    }
    if (ambienceStream == kKaraokeNoStream) {
        ambienceStream = KaraokeSound().PrepareStream(kKaraokeAmbiencePath);
        KaraokeSound().StartStream(ambienceStream, 100, 0);
    }
}

// The room is set once the motions have loaded, the talk layer is up, the stage has put the player's person
// in, the ambience plays and the room's awaited sheet is in. An ambience or sheet the sound layer could not
// take has nothing to wait for.
bool MiniGameKaraoke::RoomReady() {
    if (const MotionManager* motions = MotionManager::Get(); motions != nullptr && !motions->IsIdle()) return false;
    if (!TalkLayerReady()) return false;
    if (g_pEntityManager == nullptr || g_pEntityManager->FindById(playerModel) == nullptr) return false;
    if (ambienceStream != kKaraokeNoStream && KaraokeSound().IsStreamValid(ambienceStream) &&
        !KaraokeSound().IsStreamStarted(ambienceStream))
        return false;
    const uint32_t awaited = roomSheets[kKaraokeRoomSheetAwaited];
    return awaited == 0 || KaraokeSound().IsSheetLoaded(awaited);
}

// Setup waits for its two layouts, then chooses the visit's context from the story and places the singers; a
// layout that cannot be read ends the visit.
void MiniGameKaraoke::SetupUpdate() {
    if (layoutMain == nullptr || layoutWindow == nullptr) return;
    if (layoutMain->HasFailed() || layoutWindow->HasFailed()) {
        vqd::debug_print("karaoke: a layout could not be read\n");
        requested = eKaraokeExit;
        return;
    }
    if (!layoutMain->IsBuilt()) layoutMain->Setup(0);
    if (!layoutWindow->IsBuilt()) layoutWindow->Setup(0);
    if (!layoutMain->IsBuilt() || !layoutWindow->IsBuilt()) return;
    if (!RoomReady()) return;
    if (camera != nullptr) camera->SetShot(0);
    context = static_cast<uint32_t>(ChooseKaraokeContext());
    storyVariant = CScenarioState::TestNamedFlag(3, 1) != 0;
    requested = eKaraokePlaceSingers;
}

void MiniGameKaraoke::SetupExit() {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    const int32_t slot = WindowSlot();
    if (slot >= 0) {
        const int32_t objects[2] = {0, 73};
        for (int32_t i = 0; i < 2; ++i) {
            if (windowObjects[i] == nullptr) windowObjects[i] = new CSEObj(slot, objects[i], 1);
            windowObjects[i]->m_flags &= ~kCseRunPaused;
        }
        windowObjects[1]->m_priority = 0xB000;
    }
    MakeTimingBars();
    SpawnPropsHidden();
    HideWindowObjects();
}

// The timing bar and its four lane backs live on the main layout for the whole visit, hidden until a song.
void MiniGameKaraoke::MakeTimingBars() {
    const int32_t slot = MainSlot();
    if (slot < 0) return;
    if (timingBar == nullptr) {
        timingBar = new KaraokeCSETimingBar(slot);
        timingBar->Hide();
    }
    for (KaraokeCSETimingBarBack*& back : timingBacks) {
        if (back != nullptr) continue;
        back = new KaraokeCSETimingBarBack(slot);
        back->Hide();
    }
}

void MiniGameKaraoke::SongPrepareUpdate() { requested = eKaraokeSongLoad; }

// Leaving fades the room out over four seconds and lets the ambience go; once the fade is done the mission
// ends the minigame.
void MiniGameKaraoke::ExitEnter() {
    stateStep = 0;
    HideWindowObjects();
    ScreenFadeReset();
    ScreenFadeStart(240, 1.0f, kScreenFadeDefaultPriority);
    if (ambienceStream != -1) KaraokeSound().StopStream(ambienceStream, 60);
}

void MiniGameKaraoke::ExitUpdate() {
    ScreenFadeUpdate();
    if (FadeRamping()) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    requested = eKaraokeFinished;
}

}  // namespace mng_karaoke

// ---- the action

using mng_karaoke::MiniGameKaraoke;

namespace {
constexpr uint32_t kKaraoke2DPass = 0x400000;
constexpr int32_t kKaraokePromptCue = 65537;
constexpr uint32_t kPromptClear = 0x10000000u;
constexpr uint32_t kPromptFirst = 0x40000000u;
constexpr uint32_t kPromptSecond = 0x80000000u;
constexpr uint32_t kPromptDim = 0xFF606060u;
constexpr uint32_t kPromptTextRow = 1;
constexpr uint32_t kPromptTextFirst = 137;
constexpr uint32_t kPromptTextSecond = 138;
constexpr int32_t kPromptTextSize = 18;
// Each plate is 256 x 64, placed by its centre.
constexpr int32_t kPromptPlateUvMode = 5;
constexpr float kPromptPlateY = 550.0f;
constexpr uint32_t kPromptPlatePriority = 0x4000;
constexpr float kPromptPlateWidth = 256.0f;
constexpr float kPromptPlateHeight = 64.0f;

CActionPauseRootMinigame* KaraokePauseMenu() {
    return g_pActionManager != nullptr
               ? dynamic_cast<CActionPauseRootMinigame*>(g_pActionManager->GetById(105))
               : nullptr;
}
}  // namespace

CActionMini06Karaoke::CActionMini06Karaoke(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    game = new MiniGameKaraoke();
    vqd::heap_pop_category();
    game->requested = mng_karaoke::eKaraokeSetup;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    plates = new (std::nothrow) CFileTexture(mng_karaoke::kKaraokePlateTexture, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0,
                                             0, false);
    vqd::heap_pop_category();
}

CActionMini06Karaoke::~CActionMini06Karaoke() {
    delete plates;
    plates = nullptr;
    MiniGameKaraoke::DeleteInstance(&game);
}

int32_t CActionMini06Karaoke::GetKind() {
    if (game == nullptr) return kPauseNoOpinion;
    switch (game->current) {
    case 4: case 6: case 7: case 9: case 11: case 15: case 16:
        return kPauseBlocked;
    default:
        return kPauseNoOpinion;
    }
}

void CActionMini06Karaoke::Update() {
    if (game != nullptr) game->FrameUpdate();
}

void CActionMini06Karaoke::Draw() {
    CActionPauseRootMinigame* menu = KaraokePauseMenu();
    const bool promptOpen = menu != nullptr && menu->m_karaokePrompt != 0;
    if (promptOpen && promptLatch == 0) {
        promptChoice = 0;
        promptPointerInBand = KaraokePointerOverPrompt() ? 1 : 0;
        promptLatch = 1;
    } else if (!promptOpen) {
        promptLatch = 0;
    }
    if (game != nullptr) game->Draw2D();
}

void CActionMini06Karaoke::CreateDrawNode() {
    new CDrawBase(this, nullptr, kKaraoke2DPass, 1);
    auto* prompt = new CDrawnMini06Karaoke2D(this, kKaraoke2DPass);
    prompt->order = 5;
}

// Ready once the game has left Setup: the state it was made in (Finished) is above 0 too, but the room is not
// there yet while the pack loads.
bool CActionMini06Karaoke::IsReady() { return game != nullptr && game->pastSetup && game->current > 0; }

// The select-button menu (go on, or quit the visit) is the main menu's to offer, on the select button: the
// select pause opens its menu whenever it is asked, and a menu opened on every frame of the main menu would
// cover it for good and freeze the visit, whose frames wait while that menu is up.
int32_t CActionMini06Karaoke::IsSelectMenuRequested() {
    if (game == nullptr || game->current != mng_karaoke::eKaraokeMainMenu || game->listener == nullptr) return 0;
    return ListenerPressed(game->listener, kKaraokeSelectButton) != 0 ? 1 : 0;
}

namespace {
// The band of the screen that holds the plates: the pointer inside it works the prompt, outside it the menu.
bool PointerInPromptBand(InputMouse* mouse) { return mouse->IsCursorInRect(486, 0, 1280, 234); }
}  // namespace

bool KaraokeStopPromptWanted(bool opening) {
    auto* action = g_pActionManager != nullptr
                       ? dynamic_cast<CActionMini06Karaoke*>(g_pActionManager->GetById(kKaraokeActionId))
                       : nullptr;
    if (action == nullptr || action->game == nullptr || action->game->current != mng_karaoke::eKaraokeSinging)
        return false;
    // The focus goes only where something draws the plates and reads the answer: plates that never came, a
    // game without its pad, or a pause manager whose menu layer is not the first, would hold it for good.
    if (action->plates == nullptr || !action->plates->loaded || action->plates->texture == -1) return false;
    if (action->game->listener == nullptr) return false;
    // The menu being opened is not counted by its manager yet: a manager there puts its layer at 0 for it.
    if (opening) return PauseManagerLayer() == 0 || g_pActionManager->GetById(kPauseManagerId) != nullptr;
    return PauseManagerLayer() == 0;
}

bool KaraokePointerOverPrompt() {
    InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->m_pointerMode.load() != 0 && PointerInPromptBand(mouse);
}

int32_t CActionMini06Karaoke::PromptInput() {
    CActionPauseRootMinigame* menu = KaraokePauseMenu();
    if (menu == nullptr || menu->m_karaokePrompt == 0 || game == nullptr || game->listener == nullptr) return 0;
    InputMouse* mouse = g_pInputMouse.load();
    const bool pointerInUse = mouse != nullptr && mouse->m_pointerMode.load() != 0;
    const bool inBand = pointerInUse && PointerInPromptBand(mouse);
    const bool wasInBand = promptPointerInBand != 0;
    promptPointerInBand = inBand ? 1 : 0;
    if (pointerInUse) {
        // The pointer leaving the band of the plates hands the focus back to the pause menu; one resting
        // outside it (the pad gave the prompt the focus) leaves the focus where it is.
        if (!inBand && wasInBand) {
            menu->m_karaokePrompt = 0;
            return 0;
        }
        int32_t hovered = -1;
        if (mouse->IsCursorInRect(527, 387, 208, 50))
            hovered = 1;
        else if (mouse->IsCursorInRect(527, 687, 208, 50))
            hovered = 0;
        if (hovered != -1 && hovered != promptChoice) {
            promptChoice = hovered;
            mng_karaoke::KaraokeSound().PlayCue(kKaraokePromptCue, nullptr);
        }
        if (hovered != -1 && mouse->GetButtonTrigger(0) != 0) return hovered == 1 ? 1 : 2;
        if (mouse->GetButtonTrigger(1) != 0) return 2;
    }
    const uint32_t moves = ListenerPressed(game->listener, kPromptClear | kPromptFirst | kPromptSecond);
    if ((moves & kPromptClear) != 0) {
        menu->m_karaokePrompt = 0;
        return 0;
    }
    const int32_t before = promptChoice;
    if ((moves & kPromptFirst) != 0) promptChoice = 1;
    if ((moves & kPromptSecond) != 0) promptChoice = 0;
    if (promptChoice != before) mng_karaoke::KaraokeSound().PlayCue(kKaraokePromptCue, nullptr);
    if (ListenerButton(game->listener, CancelButtonIndex) != 0) return 2;
    if (ListenerButton(game->listener, ConfirmButtonIndex) != 0) return promptChoice == 1 ? 1 : 2;
    return 0;
}

void CActionMini06Karaoke::DrawPrompt() {
    if (game == nullptr || game->current != mng_karaoke::eKaraokeSinging) return;
    if (plates == nullptr || !plates->loaded || plates->texture == -1 || PauseManagerLayer() != 0) return;
    CActionPauseRootMinigame* menu = KaraokePauseMenu();
    const bool open = menu != nullptr && menu->m_karaokePrompt != 0;
    const float clock = g_pActionManager != nullptr ? static_cast<float>(g_pActionManager->m_gameClock) : 0.0f;
    const uint32_t level = static_cast<uint32_t>(64.0f * std::fabs(std::sin(clock / 60.0f)) + 191.0f) & 0xFF;
    const uint32_t pulse = 0xFF000000u | level << 16 | level << 8 | level;
    const float centres[2] = {490.0f, 790.0f};
    for (int32_t i = 0; i < 2; ++i) {
        const bool selected = open && promptChoice == (i == 0 ? 1 : 0);
        CSprite plate;
        plate.SetTextureHandle(plates->texture);
        plate.SetUvMode(kPromptPlateUvMode);
        plate.SetPosition(centres[i], kPromptPlateY, kPromptPlatePriority);
        plate.SetSize(kPromptPlateWidth, kPromptPlateHeight);
        plate.SetColor(selected ? pulse : kPromptDim);
        plate.DrawDirect(0);
        if (g_pFont != nullptr) {
            g_pFont->ResetDrawState();
            g_pFont->m_x = static_cast<int32_t>(centres[i]);
            g_pFont->m_y = 550;
            g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
            g_pFont->m_size = kPromptTextSize;
            g_pFont->m_colour = selected ? 0xFFFFFFFFu : kPromptDim;
            g_pFont->Printf("%s", GetDbTable14Text(kPromptTextRow, i == 0 ? kPromptTextFirst : kPromptTextSecond));
        }
    }
    if (!open) return;
    const int32_t answer = PromptInput();
    if (answer == 0) return;
    menu->m_karaokePrompt = 0;
    menu->m_closeRequest = 1;
    if (answer == 1) game->requested = mng_karaoke::eKaraokeScoring;
}

CDrawnMini06Karaoke2D::CDrawnMini06Karaoke2D(CActionMini06Karaoke* owner, uint32_t passMask)
    : CDrawBase(owner, nullptr, passMask, 1), m_action(owner) {}

void CDrawnMini06Karaoke2D::Draw() {
    if (m_action != nullptr) m_action->DrawPrompt();
}
