/*
 * Runs the blackjack table as a state machine. Setup() builds the players, shoe, windows and
 * camera, and Teardown() releases whatever Setup() reached. Update() moves the shared objects,
 * takes over a pending state and, when nothing is still moving or blinking, calls that state's
 * handler through kHandlers. Handlers ask for the next state with ChangeState(), which takes
 * effect on a later update. displayFlags tells DrawScreen() which windows to show, and the rule
 * pages and the item window cut in as overlays that hand back to savedState.
 */
#include "src/minigame/13BlackJack/blackjack_manager.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"

#include "engine/input/input_keyboard.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/13BlackJack/blackjack_camera.h"
#include "src/minigame/13BlackJack/blackjack_chips.h"
#include "src/minigame/13BlackJack/blackjack_cpu_file.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_dealer_talk.h"
#include "src/minigame/13BlackJack/blackjack_game_menu.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/minigame/13BlackJack/blackjack_table_hud.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_blackjack {

namespace {
constexpr int32_t kBJInputSetTable = 15;
constexpr int32_t kBJInputSetNormal = 2;
constexpr uint32_t kBJListenerRow = 7;
constexpr int32_t kBJPauseManagerId = 42;
constexpr int32_t kBJFlagFirstVisit = 609;
constexpr int32_t kBJFlagVisited = 577;
constexpr int32_t kBJFlagPlayed = 961;
constexpr const char kBJDuelFlag[] = "BLACKJACK_一騎打ち";
constexpr const char kBJLowRateFlag[] = "BLACKJACK_低レート";
constexpr uint32_t kBJPadRules = 0x4;
constexpr uint32_t kBJPadItems = 0x8;
constexpr uint32_t kBJPadSteerLeft = 0x80;
constexpr uint32_t kBJPadSteerRight = 0x40;
constexpr uint32_t kBJPadPageNext = 0x80000000u;
constexpr uint32_t kBJPadPagePrevious = 0x40000000u;
constexpr uint32_t kBJHudTurnBits = 0x40 | 0x80 | 0x100 | 0x800;
constexpr uint32_t kBJCueBetting = 0x145000A;
constexpr uint32_t kBJCueBetsDone = 0x1450009;
constexpr uint32_t kBJCueMenu = 0x1450010;
constexpr int32_t kBJItemPromptSprite = 18;
constexpr uint32_t kBJSheets[2] = {1, 325};
// One row for each protagonist index from 0 to 3, the range BJProtagonist() guarantees.
constexpr uint32_t kBJVoiceSheets[4][2] = {{1238, 151}, {1381, 1370}, {1382, 1347}, {1383, 1348}};
constexpr const char* kBJCpuTables[3] = {"data/minigame/blackjack/ai_headhand.bin", "data/minigame/blackjack/ai_softhand.bin",
                                         "data/minigame/blackjack/ai_splithand.bin"};

void BJSetInputSet(int32_t set) {
    if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetContext(set);
}

// Without save data a record reads as 0 and a write is dropped, so callers need no test of their
// own.
uint32_t BJRecord(uint32_t at) { return g_pSaveData != nullptr ? uint32_t(g_pSaveData->ReadS32(at)) : 0; }
void BJSetRecord(uint32_t at, uint32_t v) {
    if (g_pSaveData != nullptr) g_pSaveData->WriteS32(at, int32_t(v));
}

CActionMinigameBet* BJBetWindow() { return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId)); }

int32_t BJProtagonist() {
    const int32_t p = GetCurrentProtagonist();
    // The result indexes the four rows of voice sheets and the name table, so any value outside 0
    // to 3 becomes 0.
    return p >= 0 && p < 4 ? p : 0;
}
}  // namespace

uint32_t BJBestTotalRecord() { return BJRecord(kBJBestTotalAt); }
uint32_t BJPlayCountRecord() { return BJRecord(kBJPlayCountAt); }

// The order must follow the BJ_STATE_ numbers, since Update() calls kHandlers[state]. Leaving an
// entry out would shift the later ones and leave a null member pointer at the end.
const CBJManager::Handler CBJManager::kHandlers[BJ_STATE_COUNT] = {
    &CBJManager::StateNothing,        &CBJManager::StateIntro,          &CBJManager::StateGreeting,
    &CBJManager::StateChooseMode,     &CBJManager::StateSetLimits,      &CBJManager::StateChooseCourse,
    &CBJManager::StatePrepareTable,   &CBJManager::StateBetting,        &CBJManager::StateDeal,
    &CBJManager::StateShowUpCard,     &CBJManager::StateCheckNaturals,  &CBJManager::StatePlayerBlackjack,
    &CBJManager::StateInsurance,      &CBJManager::StatePlayerTurns,    &CBJManager::StateAnnounceTurn,
    &CBJManager::StateRevealHoleCard, &CBJManager::StateDealerPlay,     &CBJManager::StateSettle,
    &CBJManager::StateOfferChallenge, &CBJManager::StateAskContinue,    &CBJManager::StateLeave,
    &CBJManager::StateRulePages,      &CBJManager::StateUseItem,        &CBJManager::StateNothing,
};

CBJManager::CBJManager() {
    firstFrame = 1;
    BJSetInputSet(kBJInputSetTable);
}

CBJManager::~CBJManager() {
    Teardown();
    BJSetInputSet(kBJInputSetNormal);
    if (ambience != nullptr) {
        // Teardown() does not touch the ambience, so the stream is stopped and its cell freed
        // here. The value -1 means that no stream was started.
        if (*ambience != -1) snd_stream::Stop(uint32_t(*ambience), 60);
        delete ambience;
        ambience = nullptr;
    }
}

// ---- building and releasing the table

int32_t CBJManager::Setup() {
    // A return of 0 further down leaves the table half built and undoes nothing; the destructor's
    // Teardown() tests or deletes each member from whatever point was reached.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    requestPushed = 1;
    const int32_t protagonist = BJProtagonist();
    // The human sits under the protagonist's own name; any other protagonist value reads as the first's.
    const char* displayName = ProtagonistNameTexts[protagonist];
    for (uint32_t sheet : kBJSheets) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
    for (uint32_t sheet : kBJVoiceSheets[protagonist]) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
    // Teardown() reads this both as the mark that the sheets were loaded and as the row to
    // release, so the right row goes even if the protagonist has changed by then.
    sheetsProtagonist = protagonist;
    ambience = new (std::nothrow) int32_t(-1);
    if (ambience == nullptr) return 0;
    const uint32_t handle = snd_stream::PlayAix(kBJAmbiencePath, 1, 0, 0, 0);
    *ambience = handle == snd_stream::kNoHandle ? -1 : int32_t(handle);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The failure is caught here so that the heap category pushed above is popped before the
    // function returns.
    try {
        camera = new CBJCamera;
    } catch (const std::bad_alloc&) {
        camera = nullptr;
    }
    vqd::heap_pop_category();
    if (camera == nullptr) return 0;
    ++g_EntityChangeCounter;
    camera->SetNameAndRegister("mng_blackjack::CBJCamera");
    if (g_pActionCameraManager != nullptr) {
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        if (id != kCameraIdFailure) {
            cameraId = id;
            // From here on the camera manager deletes the camera. While this is 0, Teardown() has
            // to do it itself.
            cameraAdded = 1;
            g_pActionCameraManager->SetCurrentCamera(int32_t(cameraId), 1);
        }
    }
    listener = new (std::nothrow) CSIXAXISListener("mng_blackjack::CBJManager");
    if (listener == nullptr) return 0;
    CActInputDeviceManager::AttachListener(0, listener, kBJListenerRow);
    human = new (std::nothrow) CPlayer(protagonist);
    if (human == nullptr || human->Setup() == 0) return 0;
    human->SetName(displayName);
    human->SetOption(kOptFirstAction);
    human->SetListener(listener);
    dealer = new (std::nothrow) CDealer;
    if (dealer == nullptr || dealer->CreateHand() == 0) return 0;
    cpus = new (std::nothrow) CComputer[kBJCpuCount];
    if (cpus == nullptr) return 0;
    strategy = new (std::nothrow) CCPUFile(kBJCpuTables[0], kBJCpuTables[1], kBJCpuTables[2], 2);
    if (strategy == nullptr) return 0;
    for (int32_t i = 0; i < kBJCpuCount; ++i) {
        cpus[i].Setup();
        cpus[i].SetChipsHeld(1000000);
        cpus[i].SetOption(kOptFirstAction);
        // The computer players share this one set of tables, so Teardown() deletes it once, after
        // the players.
        cpus[i].SetStrategyTables(strategy);
    }
    seats = new (std::nothrow) CSeatRing;
    if (seats == nullptr) return 0;
    if (seats->Build() == 0) return 0;
    // The layouts belong to the ring, so they are handed on only after Build() has succeeded.
    dealer->SetLayout(seats->Layout(kDealerLayout));
    camera->SetSeatLayouts(seats->layouts);
    camera->SetDealer(dealer);
    shoe = new (std::nothrow) CBJShoe;
    if (shoe == nullptr) return 0;
    shoe->Allocate(4);
    rulePages = new (std::nothrow) RulePages;
    menu = new (std::nothrow) CBJGameMenu;
    if (rulePages == nullptr || menu == nullptr || menu->CreateWindows() == 0) return 0;
    dealer->SetShoe(shoe);
    // The human goes first, to the fixed seat that the handlers compare with; the computer players
    // follow and pass -1 instead of a seat number.
    seats->Seat(human, kBJHumanSeat);
    for (int32_t i = 0; i < kBJCpuCount; ++i) seats->Seat(&cpus[i], -1);
    chipPool = new (std::nothrow) CChipStackPool;
    if (chipPool == nullptr || chipPool->Load() == 0) return 0;
    // Done after the seating, because the players are found through their seats. An empty seat
    // takes no stack from the pool.
    for (int32_t s = 0; s < kBJSeatCount; ++s)
        if (CPlayerBase* p = seats->PlayerAt(s)) p->SetChipStack(chipPool->Take());
    talk = new (std::nothrow) CDealerTalk;
    hud = new (std::nothrow) CBJTableHud;
    if (talk == nullptr || hud == nullptr) return 0;
    if (hud->CreateLayouts() == 0) return 0;
    hud->SetSeats(seats);
    hud->SetDealer(dealer);
    ResetRoundCounter();
    ClearWinQuestOnEntry();
    const uint32_t plays = BJPlayCountRecord();
    // A visit counts only when the whole set-up has succeeded. At the cap plus one is no longer
    // below the cap, so the cap itself is written again and the count stays there.
    BJSetRecord(kBJPlayCountAt, plays + 1 < kBJPlayCountCap ? plays + 1 : kBJPlayCountCap);
    return 1;
}

void CBJManager::Teardown() {
    // Whatever the set-up reached: the request and the sheets are given back once, the first member it built.
    if (requestPushed != 0) {
        requestPushed = 0;
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    }
    if (sheetsProtagonist >= 0) {
        for (uint32_t sheet : kBJSheets) snd_cue::ReleaseSheet(sheet, 0, 1);
        for (uint32_t sheet : kBJVoiceSheets[sheetsProtagonist]) snd_cue::ReleaseSheet(sheet, 0, 1);
        sheetsProtagonist = -1;
    }
    // The prompt the start showed goes with the table, whatever the set-up built.
    ShowActionButton(0, 30);
    if (human != nullptr) {
        human->Teardown();
        delete human;
        human = nullptr;
    }
    delete dealer;
    dealer = nullptr;
    delete seats;
    seats = nullptr;
    if (cpus != nullptr)
        for (int32_t i = 0; i < kBJCpuCount; ++i) cpus[i].Teardown();
    delete[] cpus;
    cpus = nullptr;
    delete strategy;
    strategy = nullptr;
    if (camera != nullptr) {
        if (cameraAdded != 0) {
            // The camera manager takes it off the registry and deletes it when it runs the request; a manager
            // that went first deleted it with its other cameras.
            if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(int32_t(cameraId), 0, 0);
        } else {
            if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
            delete camera;
        }
        camera = nullptr;
        cameraAdded = 0;
    }
    delete shoe;
    shoe = nullptr;
    delete chipPool;
    chipPool = nullptr;
    if (listener != nullptr) {
        // Detached before the delete, so that the input manager is not left holding a freed
        // pointer. The human, who was given the same listener, has already gone.
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        listener = nullptr;
    }
    delete menu;
    menu = nullptr;
    if (talk != nullptr) talk->HideWindow();
    if (talk != nullptr) talk->Release();
    delete talk;
    talk = nullptr;
    delete hud;
    hud = nullptr;
    // The viewer is an action of its own and would not go with this object, so open pages are
    // closed while handle can still be read.
    if (rulePages != nullptr && rulePages->handle != 0) rulePages->Close();
    delete rulePages;
    rulePages = nullptr;
}

// ---- helpers

void CBJManager::Say(uint32_t talkId, int32_t line) {
    if (talk != nullptr) talk->Say(talkId, line);
}

void CBJManager::Cue(uint32_t cue) {
    cues.push_back(cue);
    snd_cue::Play(cue, nullptr, 0, 18);
}

void CBJManager::SetRates(float win, float blackjack, float doubled, float insurance) {
    winRate = win;
    blackjackRate = blackjack;
    doubledWinRate = doubled;
    insuranceRate = insurance;
}

int32_t CBJManager::CurrentSeat() const { return seats != nullptr ? int32_t(seats->current) : 0; }
void CBJManager::SetCurrentSeat(int32_t s) {
    if (seats != nullptr) seats->SetCurrent(s);
}
CPlayerBase* CBJManager::CurrentPlayer() const {
    return seats != nullptr ? seats->PlayerAt(int32_t(seats->current)) : nullptr;
}

bool CBJManager::AdvanceSeat() {
    if (seats == nullptr) return true;
    const uint32_t was = seats->current;
    seats->NextOccupied();
    // A seat number that did not grow marks the end of the pass: from seat 3 on to seat 1, 1 <= 3
    // ends it. The equal case covers a single taken seat, where the search comes back to its
    // start.
    if (seats->current <= was) {
        // A pass over the seats ends: the next one starts at the first seated player.
        seats->SetCurrent(0);
        if (seats->PlayerAt(0) == nullptr) seats->NextOccupied();
        return true;
    }
    return false;
}

// At 30 frames a second the engine steps twice the time per frame; the table's counters then advance by 2.
bool CBJManager::DoubleStepFrame() const { return g_pActionManager != nullptr && g_pActionManager->GetScaledDeltaTime(0) >= 1.5f; }

// The menu's cursor step; on confirm the decision (its blink starts) and the chosen item, else -1.
int32_t CBJManager::MenuChoice() {
    menu->HandleCursor(listener);
    // The cursor has already stepped, so a confirm on the same frame decides the item just
    // reached. The -1 leaves item 0 free as a real answer.
    if (!PadPressed(1u << ConfirmButtonIndex)) return -1;
    menu->Decide();
    return int32_t(menu->cursor);
}

bool CBJManager::PadPressed(uint32_t mask) const {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    return pad != nullptr && PadTestButtons(pad, mask) != 0;
}

void CBJManager::AmbienceFade(int32_t frames) {
    if (ambience != nullptr && *ambience != -1) snd_stream::Stop(uint32_t(*ambience), frames);
}

void CBJManager::ChangeState(uint32_t n) {
    // Only the request is stored: the rest of the calling handler still runs, and the new state
    // begins at the next Update(). The command bit, stepDone and waitFrames are reset here, so a
    // caller that wants other values has to set them after this call.
    nextState = int32_t(n);
    displayFlags &= ~kBJDisplayCommands;
    stepDone = 0;
    waitFrames = 0;
    firstFrame = 1;
    if (human != nullptr) human->BeginCommandInput();
}

void CBJManager::ResetRoundCounter() {
    roundsPlayed = 0;
    // The remainder adds at most 5 to the base of 5. A draw of 14 leaves 2 and gives 7 rounds.
    roundsBeforeOffer = 5 + int32_t(BJRandom().Next() % 6);
}

void CBJManager::StartNextRound(int32_t kind) {
    // Kind 3 is the next round of a duel: it goes straight to the deal without bets and resets
    // only the human and the dealer. The other kinds reset each seated player and go through
    // betting.
    if (kind == 3) {
        ChangeState(BJ_STATE_DEAL);
        if (human != nullptr) human->ResetRound();
        if (dealer != nullptr) dealer->ResetRound();
        if (shoe != nullptr) shoe->Gather();
    } else {
        if (kind == 2) {
            roundsPlayed = 0;
            roundsBeforeOffer = 5 + int32_t(BJRandom().Next() % 6);
        }
        for (int32_t s = 0; s < kBJSeatCount; ++s)
            if (CPlayerBase* p = seats != nullptr ? seats->PlayerAt(s) : nullptr) p->ResetRound();
        if (dealer != nullptr) dealer->ResetRound();
        if (shoe != nullptr) shoe->Gather();
        // Kind 1 puts the normal rates back, as a challenge may have raised them. Kind 2 leaves
        // the rates to StatePrepareTable(), which sets them by BJMode.
        if (kind == 1) SetRates(1.0f, 2.5f, 2.0f, 1.5f);
        ChangeState(kind == 2 ? BJ_STATE_PREPARE_TABLE : BJ_STATE_BETTING);
    }
    if (chipPool != nullptr) chipPool->ResetAll();
    humanDone = 0;
    // This clears the menu bit as well, so a caller that still wants the menu drawn must raise it
    // after the call.
    displayFlags = 0;
    humanTurnAnnounced = 0;
}

// ---- the frame

void CBJManager::Start() {
    displayFlags &= ~kBJDisplayCommands;
    ChangeState(BJ_STATE_INTRO);
    if (camera != nullptr) camera->SetMode(2);
    ShowActionButton(4, 30);
    // The pause call is made on the first visit only; the flag raised right after it makes later
    // visits skip it.
    if (CScenarioState::TestNamedFlag(kBJFlagFirstVisit, 1) == 0) {
        SetActionPauseFlags(GetActionById(kBJPauseManagerId), 6);
        CScenarioState::SetNamedFlag(kBJFlagFirstVisit, 1);
    }
    CScenarioState::SetNamedFlag(kBJFlagVisited, 1);
}

void CBJManager::Update() {
    // Setup() builds the hud last, so once it reports ready the menu, the dealer and the seats
    // used below exist too.
    if (hud == nullptr || !hud->IsReady() || shoe == nullptr || camera == nullptr || human == nullptr) return;
    shoe->Update();
    // A hidden command window does not blink, so only a shown one holds the table.
    bool gate = !(menu->IsBlinking() && (displayFlags & kBJDisplayMenu) != 0) && !(human->CommandWindowBusy() && (displayFlags & kBJDisplayCommands) != 0);
    if (gate) {
        if (menu->HasClosed()) displayFlags &= ~kBJDisplayMenu;
        if (human->NeedsCommandReset()) {
            displayFlags &= ~kBJDisplayCommands;
            human->window.Reset();
        }
    }
    if (rulesOpen == 0) {
        if (camera->steeringAllowed != 0 && PadPressed(kBJPadSteerLeft)) camera->Step(2);
        if (camera->steeringAllowed != 0 && PadPressed(kBJPadSteerRight)) camera->Step(1);
    }
    // This stands outside the gate on purpose: the gate is shut while cards are in flight, which
    // is the very time the press is meant for.
    if (state == BJ_STATE_DEAL && PadPressed(1u << ConfirmButtonIndex)) shoe->SkipAnimation();
    camera->Advance();
    // Handlers wait until the cards and the camera rest. Camera mode 1 is the exception, where a
    // camera still on its way does not hold the table.
    gate = gate && shoe->AllAtRest() != 0 && (camera->mode == 1 || !camera->IsMoving());
    // The human's commands work only with the camera at its middle step. Looking aside hides them
    // and shuts the gate, so the turn waits, with nothing lost, until the camera is back.
    if (state == BJ_STATE_PLAYER_TURNS && CurrentSeat() == kBJHumanSeat) {
        if (camera->AtMiddleStep()) {
            talk->ShowWindow();
            displayFlags |= kBJDisplayCommands;
        } else {
            talk->HideWindow();
            displayFlags &= ~kBJDisplayCommands;
            gate = false;
        }
    }
    // Taken over even while the gate is shut; the handler then runs once the gate opens. The state
    // tests above still saw the old state.
    if (nextState != 0) {
        state = uint32_t(nextState);
        nextState = 0;
    }
    if (gate) {
        // ShortcutKeys() tests this same flag, so the item key answers only while the prompt is on
        // screen: during the human's bet, with no charm in force.
        itemPrompt = state == BJ_STATE_BETTING && humanBetting != 0 && charm == kBJCharmNone ? 1 : 0;
        if (itemPrompt != 0) {
            CSpriteCommand prompt;
            prompt.SetParam(3, kBJItemPromptSprite);
            prompt.Submit();
        }
        // The handler comes before the shortcut keys, so OpenOverlay() sees a state the handler
        // has just asked for and saves that one instead of the old one.
        if (state < BJ_STATE_COUNT) (this->*kHandlers[state])();
        ShortcutKeys();
    }
    talk->Update();
    UpdateBestTotal();
    hud->Update();
}

void CBJManager::ShortcutKeys() {
    // One overlay at a time: a second would overwrite savedState, and the state to return to would
    // be lost.
    if (rulesOpen != 0 || itemWindowOpen != 0) return;
    // The range test relies on the order of the state numbers; a state added between these two
    // gets the rule key as well.
    if (state >= BJ_STATE_CHOOSE_COURSE && state <= BJ_STATE_ASK_CONTINUE && PadPressed(kBJPadRules) &&
        !PadPressed(1u << CancelButtonIndex)) {
        OpenOverlay(BJ_STATE_RULE_PAGES);
    } else if (itemPrompt != 0 && PadPressed(kBJPadItems)) {
        OpenOverlay(BJ_STATE_USE_ITEM);
    }
}

void CBJManager::OpenOverlay(uint32_t overlay) {
    // The overlay only takes the place of the pending state: the entry flag a handler has just set is left as
    // it is, so a state asked for on this very frame still runs its entry work once the overlay hands back.
    // The overlays know their own first frame from their open flags.
    savedState = nextState != 0 ? uint32_t(nextState) : state;
    talk->HideWindow();
    nextState = int32_t(overlay);
}

// ---- the states

void CBJManager::StateNothing() {}

void CBJManager::StateIntro() {
    Entry();
    if (CScenarioState::IsFlagSetByName(kBJDuelFlag) != 0) hud->StartDuelTitle();
    ChangeState(BJ_STATE_GREETING);
}

void CBJManager::StateGreeting() {
    if (CScenarioState::IsFlagSetByName(kBJDuelFlag) != 0 && !hud->DuelTitleDone()) return;
    // Tested by hand rather than through Entry(), so the wait for the stream can return on many
    // updates and the entry work is still to come.
    if (firstFrame != 0) {
        const int32_t h = ambience != nullptr ? *ambience : -1;
        // A stream that could not start, or that has ended with an error, must not hold the greeting.
        if (h != -1 && !snd_stream::IsPlaying(uint32_t(h)) && snd_stream::IsActive(uint32_t(h))) return;
        if (h != -1 && snd_stream::IsPlaying(uint32_t(h))) snd_stream::SetAixVolume(uint32_t(h), 0, 100);
        Say(kTalkTable, 0);
        firstFrame = 0;
        return;
    }
    if (!talk->IsOpen()) ChangeState(BJ_STATE_CHOOSE_MODE);
}

void CBJManager::StateChooseMode() {
    Entry();
    humanTurnAnnounced = 0;
    if (CScenarioState::IsFlagSetByName(kBJDuelFlag) != 0) {
        BJMode = BJ_MODE_DUEL;
        ChangeState(BJ_STATE_CHOOSE_COURSE);
    } else {
        BJMode = BJ_MODE_NORMAL;
        ChangeState(BJ_STATE_SET_LIMITS);
    }
}

void CBJManager::StateSetLimits() {
    Entry();
    // Low stakes run from 10 to 100 at level 1, the others from 100 to 1000 at level 2. The level
    // later picks the wording of the challenge offer.
    if (CScenarioState::IsFlagSetByName(kBJLowRateFlag) != 0) {
        BJMinimumBet = 10;
        BJMaximumBet = 100;
        BJRateLevel = 1;
    } else {
        BJMinimumBet = 100;
        BJMaximumBet = 1000;
        BJRateLevel = 2;
    }
    ChangeState(BJ_STATE_PREPARE_TABLE);
}

void CBJManager::StateChooseCourse() {
    if (Entry()) {
        menu->ResetCursor();
        Say(kTalkPrompt, 8);
        displayFlags |= kBJDisplayMenu;
        menu->Open(kMenuCourses);
    }
    talk->ShowWindow();
    const int32_t course = MenuChoice();
    if (course < 0) {
        if (menu->cursorMoved != 0) Say(kTalkPrompt, 8 + int32_t(menu->cursor));
        return;
    }
    duelCourse = course <= 3 ? course : 0;
    talk->Close();
    talk->HideWindow();
    ChangeState(BJ_STATE_PREPARE_TABLE);
}

void CBJManager::StatePrepareTable() {
    Entry();
    if (BJMode == BJ_MODE_NORMAL) {
        // Normal play fills the shoe only if it is not filled yet, so the cards run on from one
        // round to the next.
        if (shoe->filled == 0) dealer->RefillShoe(0);
        SetRates(1.0f, 2.5f, 2.0f, 1.5f);
    } else if (BJMode == BJ_MODE_CHALLENGE) {
        SetRates(3.0f, 5.0f, 4.0f, 1.5f);
    } else {
        hud->ShowCourse(duelCourse, kHudCourse);
        // A duel fills the shoe for its course here. Its later rounds start at the deal and skip
        // this state, so they go on with the same shoe.
        dealer->RefillShoe(duelCourse);
        // A duel has no pass over the seats to bring the turn to the human, and the turn code
        // compares the current seat with this one.
        SetCurrentSeat(kBJHumanSeat);
    }
    ChangeState(BJMode == BJ_MODE_DUEL ? BJ_STATE_DEAL : BJ_STATE_BETTING);
}

void CBJManager::StateBetting() {
    if (Entry()) {
        Say(kTalkTable, 2);
        if (BJMode != BJ_MODE_CHALLENGE) {
            hud->Raise(kHudBetting);
            Say(kTalkPrompt, 6);
            Cue(kBJCueBetting);
        }
    }
    CPlayerBase* player = CurrentPlayer();
    if (CurrentSeat() == kBJHumanSeat) {
        humanBetting = 1;
        if (BJMode != BJ_MODE_CHALLENGE) displayFlags |= kBJDisplayCommands;
        if (human->CommandChanged()) Say(kTalkPrompt, 6 + human->CurrentCommand());
    } else {
        humanBetting = 0;
        if (talk->IsOpen()) talk->Close();
    }
    // Bet() gives 0 until the player has finished, so the same seat is asked again on the next
    // update and at most one seat finishes per update.
    if (player == nullptr || player->Bet() == 0) return;
    if (CurrentSeat() == kBJHumanSeat) humanBetting = 0;
    // On the last seat AdvanceSeat() is not called at all; otherwise its true result ends the
    // pass. Both ways the current seat goes back to 0 for the states that follow.
    if (CurrentSeat() == kBJSeatCount - 1 || AdvanceSeat()) {
        SetCurrentSeat(0);
        ChangeState(BJ_STATE_DEAL);
        if (BJMode != BJ_MODE_CHALLENGE) hud->Drop(kHudBetting);
        Cue(kBJCueBetsDone);
    }
}

void CBJManager::StateDeal() {
    if (Entry()) {
        talk->Cancel();
        Say(kTalkTable, 3);
        hud->Raise(kHudDealing);
        // The whole opening deal is handed out in one call: two passes in seat order, the dealer
        // last in each. In a duel only the human and the dealer get cards.
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t s = 0; s < kBJSeatCount; ++s) {
                CPlayerBase* p = seats->PlayerAt(s);
                if (p == nullptr || (BJMode == BJ_MODE_DUEL && s != kBJHumanSeat)) continue;
                // The charm works on the shoe, so it has to come before the draw below.
                if (s == kBJHumanSeat && charm == kBJCharmLuckyDeal && BJMode != BJ_MODE_DUEL) StackPlayerCard();
                p->ReceiveCard(dealer->Draw());
            }
            CCard* card = dealer->Draw();
            if (card != nullptr) {
                // The angle and the place of the next card are asked for before AddCard(), while
                // the hand does not yet count this one.
                card->Prepare(1, 3, 0.0f, dealer->NextCardAngle(), 0.0f);
                card->goal = dealer->NextSlotPosition();
                dealer->AddCard(card);
            }
        }
        return;
    }
    // Reached on the second call, which the gate in Update() holds back until every dealt card has
    // come to rest.
    camera->SetMode(1);
    ChangeState(BJ_STATE_SHOW_UP_CARD);
}

void CBJManager::StateShowUpCard() {
    // Adding 2 at 30 frames a second keeps the wait at one second: 30 steps of 2 reach the same 60
    // as 60 steps of 1.
    waitFrames += DoubleStepFrame() ? 2 : 1;
    if (Entry()) {
        talk->Cancel();
        camera->SetFramesLeft(20);
        camera->SetMode(3);
        waitFrames = 0;
        return;
    }
    if (camera->IsMoving()) return;
    // A clear flag stands for an up card not shown yet. The count restarts here, so the 60 steps
    // run from the moment the card is shown and not from the camera move.
    if (dealer->TestFlags(kDealerHoleDown) == 0 && shoe->AllAtRest() != 0) {
        dealer->ShowUpCard();
        waitFrames = 0;
        return;
    }
    if (waitFrames >= 60 || PadPressed(1u << ConfirmButtonIndex)) ChangeState(BJ_STATE_CHECK_NATURALS);
}

void CBJManager::StateCheckNaturals() {
    Entry();
    camera->SetMode(2);
    hud->Raise(kBJHudTurnBits);
    human->SetCurrentHand(0);
    // The order of the tests decides the round. A blackjack of the human comes first and skips
    // insurance and turns, an ace up asks the insurance question, and only without either does the
    // peek decide here.
    if (human->CheckBlackjack() != 0) {
        hud->Raise(kHudPlayerBlackjack);
        ChangeState(BJ_STATE_PLAYER_BLACKJACK);
        return;
    }
    if (dealer->UpCardIsAce() && BJMode != BJ_MODE_DUEL && human->CanAffordInsurance()) {
        Say(kTalkPrompt, 5);
        seats->SetCurrent(0);
        if (seats->PlayerAt(0) == nullptr) seats->NextOccupied();
        ChangeState(BJ_STATE_INSURANCE);
        return;
    }
    // The peek comes before the mode test, so it is made in a duel too; a duel then goes on to the
    // human's turn whatever it found.
    if (dealer->PeekBlackjack() != 0 && BJMode != BJ_MODE_DUEL) {
        camera->SetFramesLeft(20);
        camera->SetMode(3);
        ChangeState(BJ_STATE_REVEAL_HOLE_CARD);
        return;
    }
    if (BJMode == BJ_MODE_DUEL) {
        // Set here because the duel enters the announcement directly; otherwise StatePlayerTurns()
        // would announce the turn a second time.
        humanTurnAnnounced = 1;
        ChangeState(BJ_STATE_ANNOUNCE_TURN);
    } else {
        ChangeState(BJ_STATE_PLAYER_TURNS);
    }
}

void CBJManager::StatePlayerBlackjack() {
    if (Entry()) {
        talk->Cancel();
        Say(kTalkTable, 20);
        human->PlayVoice(kBJVoiceBlackjack);
        return;
    }
    if (talk->IsOpen()) return;
    hud->Drop(kHudPlayerBlackjack);
    if (dealer->PeekBlackjack() != 0) {
        dealer->bothBlackjack = 1;
        camera->SetFramesLeft(20);
        camera->SetMode(3);
        ChangeState(BJ_STATE_REVEAL_HOLE_CARD);
    } else {
        // Without a dealer blackjack nothing is left to play for the human, so the turns, the
        // reveal and the dealer's draws are all skipped.
        ChangeState(BJ_STATE_SETTLE);
    }
}

void CBJManager::StateInsurance() {
    // The second half of the state: stepDone is raised once the last seat has answered, and the
    // way on is chosen when the dealer's line has ended.
    if (stepDone != 0) {
        if (talk->IsOpen()) return;
        if (dealer->TestFlags(kDealerBlackjack) != 0) {
            camera->SetFramesLeft(20);
            camera->SetMode(3);
            talk->Close();
            ChangeState(BJ_STATE_REVEAL_HOLE_CARD);
        } else {
            ChangeState(BJ_STATE_PLAYER_TURNS);
        }
        return;
    }
    Entry();
    if (CurrentSeat() == kBJHumanSeat && dealer->UpCardIsAce()) displayFlags |= kBJDisplayCommands;
    // A 0 means the player has not answered yet; the same seat is asked again on the next update.
    if (dealer->AskInsurance(CurrentPlayer()) == 0) return;
    if (CurrentSeat() == kBJSeatCount - 1 || AdvanceSeat()) {
        SetCurrentSeat(0);
        stepDone = 1;
        if (dealer->TestFlags(kDealerBlackjack) == 0) Say(kTalkTable, 19);
    }
}

void CBJManager::StatePlayerTurns() {
    if (camera->IsMoving()) return;
    const bool entry = Entry();
    if (stepDone == 0) {
        // On the way back from StateAnnounceTurn() the announcement is over, so the prompt for the
        // command under the cursor is said on entry.
        if (entry && humanTurnAnnounced != 0) Say(kTalkPrompt, human->CurrentCommand());
        if (CurrentSeat() == kBJHumanSeat && camera->AtMiddleStep()) displayFlags |= kBJDisplayCommands;
        if (ShowHandPopups() != 0) return;
        if (BJMode == BJ_MODE_DUEL) {
            if (human->PlayTurn(dealer) != 0) {
                // Becomes 1 when the human's result no longer depends on the dealer. The dealer
                // still plays, but without lines and without the camera moving over to him.
                humanDone = human->IsSettledWithoutDealer() ? 1 : 0;
                if (humanDone == 0) Say(kTalkTable, 8);
                stepDone = 1;
            }
        } else {
            CPlayerBase* player = CurrentPlayer();
            if (player != nullptr && player->TestRequest(kReqSecondHandBegins) != 0) {
                // Cleared before the card is given, so that each request draws one card and the
                // next update does not deal another.
                player->ClearRequest(kReqSecondHandBegins);
                player->ReceiveCard(dealer->Draw());
            }
            if (player != nullptr && player->PlayTurn(dealer) != 0) {
                if (CurrentSeat() == kBJHumanSeat) {
                    camera->steeringAllowed = 0;
                    if (human->TestRequest(kReqAcesSplit) != 0) hud->Raise(kHudSplitAces);
                }
                if (CurrentSeat() == kBJSeatCount - 1 || AdvanceSeat()) {
                    SetCurrentSeat(0);
                    stepDone = 1;
                    // Read only after the last seat has played, although the human may have
                    // finished long before.
                    humanDone = human->IsSettledWithoutDealer() ? 1 : 0;
                    if (humanDone == 0) Say(kTalkTable, 8);
                    camera->steeringAllowed = 1;
                }
            }
            // The seat is read again because AdvanceSeat() may just have moved the turn to the
            // human or away from him.
            if (CurrentSeat() == kBJHumanSeat) {
                camera->steeringAllowed = 1;
            } else if (talk->IsOpen()) {
                talk->Close();
            }
        }
        if (human->TestRequest(kReqTurnEndNotice) != 0) {
            camera->steeringAllowed = 0;
            talk->HideWindow();
            // The request is cleared and the update ends here, so no prompt or announcement
            // follows on the frame in which the turn ends; the next call goes on as usual.
            human->ClearRequest(kReqTurnEndNotice);
            return;
        }
        if (CurrentSeat() == kBJHumanSeat && stepDone == 0) {
            camera->AllowCloseUp();
            talk->ShowWindow();
            // The first time the pass reaches the human, the state leaves for the announcement and
            // then comes back. The flag is raised first, or it would be announced again on each
            // return.
            if (humanTurnAnnounced == 0) {
                camera->steeringAllowed = 0;
                humanTurnAnnounced = 1;
                ChangeState(BJ_STATE_ANNOUNCE_TURN);
                return;
            }
            if (human->TestRequest(kReqSplitNotice) != 0) {
                hud->Raise(kHudSplitAces);
                human->ClearRequest(kReqSplitNotice);
            }
            if (human->TestRequest(kReqCardAdded) != 0) {
                camera->ZoomToHand();
                human->ClearRequest(kReqCardAdded);
            }
        } else if (stepDone == 0) {
            camera->ForbidCloseUp();
            talk->HideWindow();
        }
        if (stepDone == 0 && human->CommandChanged()) Say(kTalkPrompt, human->CurrentCommand());
        return;
    }
    // From here on stepDone is set and the turns are over. Outside a duel the last line is left to
    // end by itself; in a duel it is closed once the popups are done.
    if (BJMode == BJ_MODE_DUEL) {
        if (ShowHandPopups() != 0) return;
        talk->Close();
    }
    if (talk->IsOpen()) return;
    camera->steeringAllowed = 0;
    ChangeState(BJ_STATE_REVEAL_HOLE_CARD);
    // With the human already settled there is nothing for him to watch, so the camera stays where
    // it is.
    if (humanDone == 0) {
        camera->SetFramesLeft(20);
        camera->SetMode(3);
    }
    hud->Drop(0x100);
}

void CBJManager::StateAnnounceTurn() {
    if (Entry()) {
        camera->SetMode(1);
        Say(kTalkTable, 6);
        return;
    }
    if (!talk->IsOpen()) ChangeState(BJ_STATE_PLAYER_TURNS);
}

void CBJManager::StateRevealHoleCard() {
    if (Entry()) {
        dealer->StartReveal();
        return;
    }
    // The first call only started the reveal; the flag and the card below are left alone until the
    // cards have come to rest.
    if (shoe->AllAtRest() == 0) return;
    dealer->ClearFlags(kDealerHoleDown);
    if (dealer->hand != nullptr && dealer->hand->count > 0 && dealer->hand->cards[0] != nullptr) {
        CCard* first = dealer->hand->cards[0];
        first->kind = 0;
        // The dealer's first card gets slot 1 as its goal. It is in motion after Start(), so
        // StateDealerPlay() waits for it before the first step.
        first->goal = dealer->SlotPosition(1);
        first->Start();  // moves to its place, as every dealt card does
    }
    if (humanDone == 0) {
        camera->SetFramesLeft(40);
        camera->SetMode(3);
    }
    ChangeState(BJ_STATE_DEALER_PLAY);
}

void CBJManager::StateDealerPlay() {
    if (Entry()) {
        // Below 17 the dealer has to draw, so the drawing line is said only then, and not at all
        // if the human is already settled.
        if (dealer->VisibleTotal() < 17 && humanDone == 0) Say(kTalkTable, 9);
        return;
    }
    if (stepDone != 0) {
        if (!talk->IsOpen()) ChangeState(BJ_STATE_SETTLE);
        return;
    }
    // One step at a time: the last card must have landed and the last line ended before PlayStep()
    // is called again.
    if (talk->IsOpen() || shoe->AllAtRest() == 0) return;
    // Done before PlayStep(), since that call may draw the card the charm is meant to choose.
    if (charm == kBJCharmDealerBust) StackDealerCard();
    if (dealer->PlayStep() != 0) {
        stepDone = 1;
        if (humanDone == 0) {
            if (dealer->TestFlags(kDealerBlackjack) != 0) {
                Say(kTalkTable, dealer->bothBlackjack != 0 ? 21 : 15);
            } else if (dealer->TestHandState(kHandBust) != 0) {
                Say(kTalkTable, 16);
            } else {
                Say(kTalkTable, int32_t(dealer->hand->total) - 7);
            }
        }
    } else if (humanDone == 0) {
        // The dealer has not finished, so the drawing line is said again and the next step waits
        // for it to end.
        Say(kTalkTable, 9);
    }
}

void CBJManager::StateOfferChallenge() {
    if (Entry()) {
        Say(kTalkMenu, BJRateLevel == 1 ? 1 : 2);
        Cue(kBJCueMenu);
        menu->Open(kMenuChallenge);
        displayFlags |= kBJDisplayMenu;
    }
    const int32_t item = MenuChoice();
    if (item < 0) return;
    talk->Close();
    if (item == 0) {
        BJMode = BJ_MODE_CHALLENGE;
        // Kind 2 passes through StatePrepareTable(), which finds the new mode and sets the
        // challenge rates.
        StartNextRound(2);
    } else if (item == 1) {
        ResetRoundCounter();
        StartNextRound(BJMode);
    } else {
        ChangeState(BJ_STATE_LEAVE);
        // StateLeave() waits for this line to end before it starts the fade.
        Say(kTalkTable, 22);
    }
    // StartNextRound() has cleared all display bits, but the decision's blink is still to be seen.
    // Update() holds the table while it runs and drops the bit once HasClosed() is true.
    displayFlags |= kBJDisplayMenu;
}

void CBJManager::StateAskContinue() {
    SetCasinoGroupFlag(kBJFlagPlayed);
    if (BJMode == BJ_MODE_DUEL) {
        Entry();
        // An outcome of 0 means the duel is still open, so the next deal follows without a
        // question.
        if (duelOutcome == 0) {
            StartNextRound(3);
            return;
        }
        human->SyncChipCounter();
        ChangeState(BJ_STATE_LEAVE);
        hud->Drop(kHudDuelScore);
        Say(kTalkTable, 22);
        return;
    }
    if (Entry()) {
        Say(kTalkMenu, 0);
        Cue(kBJCueMenu);
        menu->Open(kMenuContinue);
        displayFlags |= kBJDisplayMenu;
    }
    const int32_t item = MenuChoice();
    if (item < 0) return;
    talk->Close();
    if (item == 0) {
        // The bet is cleared only on the way out of a challenge, so the test has to come before
        // the next line overwrites the mode.
        if (BJMode == BJ_MODE_CHALLENGE) human->chips.ClearBet();
        BJMode = BJ_MODE_NORMAL;
        StartNextRound(1);
    } else {
        ChangeState(BJ_STATE_LEAVE);
        Say(kTalkTable, 22);
    }
}

void CBJManager::StateLeave() {
    // firstFrame stays set while the farewell line runs, so the quest update and the fade start
    // once, after it.
    if (firstFrame != 0) {
        if (talk->IsOpen()) return;
        firstFrame = 0;
        UpdateWinQuestOnExit();
        CMissionCommand(nullptr).FadeScreen(1, float(kBJLeaveFrames), 0, 0);
        AmbienceFade(kBJLeaveFrames);
        leaveFrames = 0;
    }
    // The count runs as long as the fade, so the mission ends only when the screen has had its
    // full time to darken.
    if (++leaveFrames < uint32_t(kBJLeaveFrames)) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // Leaving the state keeps Finish() from being called again on the next update.
    ChangeState(BJ_STATE_FINISHED);
}

void CBJManager::StateRulePages() {
    if (rulesOpen == 0) {
        rulePages->Open();
        rulesOpen = 1;
        return;
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // Without a page viewer there is nothing to show or to wait for: the overlay ends on its next update rather
    // than holding the table for good.
    const bool noViewer = RulePages::Viewer() == nullptr;
    if (noViewer || (pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0 && rulePages->CanClose())) {
        rulePages->Close();
        // Written directly and not through ChangeState(), which would reset stepDone, waitFrames
        // and firstFrame. The interrupted state goes on exactly where it stood.
        state = savedState;
        rulesOpen = 0;
        talk->ShowWindow();
        return;
    }
    if (PadPressed(kBJPadPageNext)) rulePages->Next();
    if (PadPressed(kBJPadPagePrevious)) rulePages->Previous();
}

void CBJManager::StateUseItem() {
    if (itemWindowOpen == 0) {
        OpenItemWindow();
        itemWindowOpen = 1;
        hud->SaveAndDropAll();
        if (CActionMinigameBet* window = BJBetWindow()) {
            if ((window->m_betFlags & kMinigameBetOpen) != 0) {
                // Remembered so that the end of the overlay wakes the bet window only if it was
                // put to sleep here.
                stakeWindowWasActive = 1;
                window->Deactivate(0);
            }
        }
        return;
    }
    if (ItemWindowOpen()) return;
    const int32_t started = CharmOfUsedItem(UsedItem());
    // If the item used starts no charm, or none was used, the charm in force and its remaining
    // uses stay as they are.
    if (started != kBJCharmNone) {
        charm = uint32_t(started);
        charmUsesLeft = kBJCharmUses;
    }
    hud->RestoreAll();
    if (stakeWindowWasActive != 0) {
        if (CActionMinigameBet* window = BJBetWindow()) window->Activate();
        stakeWindowWasActive = 0;
    }
    itemWindowOpen = 0;
    // As with the rule pages, the saved state is put back without its entry work, so a bet in
    // progress carries on.
    state = savedState;
    talk->ShowWindow();
}

// ---- drawing

void CBJManager::DrawTable() {
    if (CActLightManager* lights = GetLightManager()) {
        // The casino's sun: elevation -0.714 rad turned a quarter of pi about the vertical; two light levels of
        // 0.35 and light 0 of set 1 straight down.
        const float a = -0.7139983f, b = 0.7853982f;
        // Works out at about (0.53, -0.65, -0.53), a vector of length 1 that points downwards.
        const float sun[4] = {std::cos(a) * std::cos(b), std::sin(a), -std::cos(a) * std::sin(b), 0.0f};
        lights->SetShadowDirection(sun);
        lights->SetShadowDensity(0, 0.35f);
        lights->SetShadowDensity(1, 0.35f);
        const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
        lights->SetDirLightDir(1, 0, down);
        lights->SetDirLightIntensity(1, 0, 0.98f);
    }
    if (chipPool != nullptr) chipPool->DrawAll();
    if (seats != nullptr) seats->DrawMesh();
}

void CBJManager::DrawScreen() {
    if (hud == nullptr) return;
    if (GetActionById(kPauseRootMinigameId) != nullptr) {
        // hudWasHidden makes this a single call however long the pause lasts, and it tells the
        // first frame afterwards to show the layouts again.
        if (hudWasHidden == 0) hud->HideAll();
        hudWasHidden = 1;
        return;
    }
    if (hudWasHidden != 0) {
        hud->ShowAll();
        hudWasHidden = 0;
    }
    hud->Draw();
    if (human != nullptr && (displayFlags & kBJDisplayCommands) != 0) human->DrawCommandWindow();
    if (menu != nullptr && (displayFlags & kBJDisplayMenu) != 0) menu->Draw();
}

}  // namespace mng_blackjack
