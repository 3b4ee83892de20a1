/*
 * Runs the two screens around the arena's all-star tournament and works out its prizes. The entry
 * screen draws a random line-up once, lets the player look through it and passes a yes or no back
 * to the conversation. The result screen takes the finished tournament's outcome from the arena
 * globals in its constructor, reveals it line by line and pays the total. In both, Update turns
 * the pad into plain input for Step, Step waits for the files and moves the state on, and Draw
 * shows nothing until ready is set.
 */
#include "src/colosseum/arena_allstar.h"

#include <cstdio>
#include <cstring>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/arena_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace {
namespace arena_allstar {

constexpr uint32_t kAllStarPassMask = 0x400000;
constexpr uint32_t kAllStarListenerRow = 7;
constexpr int32_t kAllStarSoundCategory = 18;
constexpr uint32_t kAllStarOverlayMode = 14;
constexpr uint32_t kCueCancel = 0x10000, kCueCursor = 0x10001, kCueDecide = 0x10003, kCueShown = 0x10011,
                   kCueTotal = 0x1000A;
constexpr uint32_t kUpBit = 0x10000000u, kDownBit = 0x20000000u, kLeftBit = 0x40000000u, kRightBit = 0x80000000u;
constexpr int32_t kStepFrames = 60;
constexpr int32_t kSinglePrize[kAllStarFighters] = {200000, 100000, 150000, 100000, 50000, 150000, 150000, 50000, 100000};
constexpr int32_t kTagPrize[kAllStarTeams] = {200000, 100000, 150000, 200000, 100000, 50000, 200000};
constexpr float kAllStarFaceSize = 60.0f;

void AllStarCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kAllStarSoundCategory); }

// The node's position as the layout evaluates it now: the layout's own pass delivers it a frame later, and
// never while the object is hidden (the single page, which holds the cursor positions, is in the tag variant).
void AllStarNodePositionNow(CSEObj* object, uint32_t node, float* out) {
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
}

void AllStarPrint(CSEObj* object, uint32_t node, const char* text) {
    if (object == nullptr || g_pFont == nullptr || text == nullptr) return;
    object->SetupFontFromNode(node, 0);
    // The text goes in as an argument, so a percent sign in it is printed as it is and not read as
    // a format.
    g_pFont->Printf("%s", text);
}

// The face cell n of the all-star atlas (8 columns x 9 rows).
void DrawAllStarFace(const CFileTexture* atlas, int32_t n, const float* at) {
    if (atlas == nullptr || atlas->texture == -1 || n < 0 || n >= 72) return;
    CSprite s;
    s.SetPosition(at[0], at[1], 0x9000);
    s.SetSize(kAllStarFaceSize, kAllStarFaceSize);
    s.SetUvMode(85);
    // Cell 13 is column 5 of row 1: u runs from 0.625 to 0.75 and v from 1/9 to 2/9.
    const float col = float(n % 8), row = float(n / 8);
    s.SetUv(col / 8.0f, row / 9.0f, (col + 1.0f) / 8.0f, (row + 1.0f) / 9.0f);
    s.SetTextureHandle(atlas->texture);
    s.Draw();
}

}  // namespace arena_allstar
}  // namespace

// The result screen copies these values in its constructor, so they must not be cleared between
// the end of a tournament and the making of that screen.
void ClearArenaAllStarOutcome() {
    for (int32_t& w : ArenaAllStarRoundWon) w = 0;
    ArenaAllStarPopularity = 0;
}

// Kind 30 reads the single prizes, every other kind the team prizes, and an opponent outside the
// table is worth 0. Opponent 2 gives 150000 either way; opponent 3 gives 100000 for kind 30 and
// 200000 for teams.
int32_t AllStarPrize(int32_t kind, int32_t opponent) {
    if (kind == 30) return opponent >= 0 && opponent < kAllStarFighters ? arena_allstar::kSinglePrize[opponent] : 0;
    return opponent >= 0 && opponent < kAllStarTeams ? arena_allstar::kTagPrize[opponent] : 0;
}

// Expands the first %s, the first %d and each %%, and copies everything else as it stands, so a
// table text with unexpected directives can't read missing arguments. Output too long for the
// buffer is cut at size - 1 bytes. The format "%s %d%%" with "A" and 5 gives "A 5%".
void FormatArenaText(char* out, uint32_t size, const char* format, const char* text, int32_t number) {
    if (out == nullptr || size == 0) return;
    uint32_t n = 0;
    bool textUsed = false, numberUsed = false;
    auto put = [&](const char* s) {
        for (; *s != '\0' && n + 1 < size; ++s) out[n++] = *s;
    };
    for (const char* p = format != nullptr ? format : ""; *p != '\0' && n + 1 < size; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out[n++] = '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !textUsed) {
            put(text != nullptr ? text : "");
            textUsed = true;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && !numberUsed) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", number);
            put(digits);
            numberUsed = true;
            ++p;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
}

// ------------------------------------------------------------------------------------------ entry screen

void OpenArenaAllStarEntry(int32_t variant) {
    // The variant is stored after construction, which works because the constructor does not read
    // it; Build does, in a later step. The cast gives null if no such action was made.
    if (auto* entry = dynamic_cast<CActionTougijyoAllStarTournament*>(CreateAction(kTougijyoAllStarEntryActionId, GetActionById(1))))
        entry->variant = variant;
}

CActionTougijyoAllStarTournament::CActionTougijyoAllStarTournament(int32_t id, int32_t priority, int32_t heapCategory,
                                                                   int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Pairs with the kModePop in the destructor; without that the overlay mode would stay on after
    // the screen is gone.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(arena_allstar::kAllStarOverlayMode);
    m_modeMask |= 1u << arena_allstar::kAllStarOverlayMode;  // it steps in the overlay mode
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_allstar::kAllStarListenerRow);
    layout = new CCSEObjAll("pjs_mg_tougijyou", 0);
    faces = new CFileTexture("data/pause/tougijyo/face_dlc.dds", 1, 7, true, 0, 0, 0, false);
    allStarTable = new CFileTougijyoAllStar("data/pause/tougijyo/tougijyo_all.bin", 2, 0);
    allStarTagTable = new CFileTougijyoAllStarTag("data/pause/tougijyo/tougijyo_tag_all.bin", 2, 0);
}

CActionTougijyoAllStarTournament::~CActionTougijyoAllStarTournament() {
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    delete allStarTagTable;
    delete allStarTable;
    delete faces;
    // The plates were built from the layout's slot and are owned here, so they go before the
    // layout. The pointers in objects come from the layout and are not deleted.
    for (CSEObj*& p : teamPlates) {
        delete p;
        p = nullptr;
    }
    delete layout;
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
}

void CActionTougijyoAllStarTournament::CreateDrawNode() { new CDrawBase(this, nullptr, arena_allstar::kAllStarPassMask, 1); }

// Fills entrants with different numbers by drawing again whenever one is already taken: after a 4,
// another 4 is thrown away. The loop can end only while kAllStarEntrants is no larger than the
// pool in use, which matters when any of these counts changes.
void CActionTougijyoAllStarTournament::DrawBracket() {
    const int32_t pool = variant != 0 ? kAllStarTeams : kAllStarFighters;
    for (int32_t i = 0; i < kAllStarEntrants; ++i) {
        for (;;) {
            const int32_t v = Random15() % pool;
            bool taken = false;
            for (int32_t j = 0; j < i; ++j) taken = taken || entrants[j] == v;
            if (!taken) {
                entrants[i] = v;
                break;
            }
        }
    }
}

void CActionTougijyoAllStarTournament::ShowChoice() {
    CSEObj* choice = objects[13];
    if (choice == nullptr) return;
    // Nodes 2 and 3 highlight yes, 1 and 4 no.
    const bool yes = answer != 0;
    choice->SetNodeHidden(1, yes ? 1 : 0);
    choice->SetNodeHidden(4, yes ? 1 : 0);
    choice->SetNodeHidden(2, yes ? 0 : 1);
    choice->SetNodeHidden(3, yes ? 0 : 1);
}

// Runs once, when the layout is ready. The bracket is drawn first because the team plates are set
// from entrants. In the long node numbers the upper half is the object: 0x50020 belongs to object
// 5, 0x1B0002 to object 27. An object may be null, so each use is tested.
void CActionTougijyoAllStarTournament::Build() {
    DrawBracket();
    for (int32_t n : {1, 4, 5, 13, 22, 27, 28, 29}) objects[n] = layout->GetObj(n);
    if (objects[5] != nullptr)
        for (uint32_t node = 0x50020; node <= 0x5002C; ++node) objects[5]->SetNodeHidden(node, 1);
    if (objects[4] != nullptr)
        for (uint32_t node = 0x4003C; node <= 0x40048; ++node) objects[4]->SetNodeHidden(node, 1);
    if (objects[29] != nullptr) objects[29]->SetAnim(1, 4);
    // The variant picture and the team plates follow their nodes' evaluated positions (PlacePlates).
    if (objects[5] != nullptr) objects[5]->AttachNodePosition(0x50036, picturePosition, 0);
    if (objects[4] != nullptr)
        for (int32_t i = 0; i < kAllStarTeams; ++i) objects[4]->AttachNodePosition(uint32_t(0x4005B + i), platePositions[i], 0);
    for (int32_t n : {1, 27})
        if (objects[n] != nullptr) objects[n]->Restart(0);
    if (variant == 0) {
        if (objects[29] != nullptr) {
            objects[29]->Restart(0);
            objects[29]->m_time = 1.0f;
        }
        if (objects[5] != nullptr) objects[5]->Restart(0);
        if (objects[27] != nullptr) {
            objects[27]->SetNodeHidden(0x1B0002, 0);
            objects[27]->SetNodeHidden(0x1B0003, 1);
        }
    } else {
        if (objects[29] != nullptr) {
            objects[29]->Restart(0);
            objects[29]->m_time = 0.0f;
        }
        if (objects[4] != nullptr) objects[4]->Restart(0);
        if (objects[27] != nullptr) {
            objects[27]->SetNodeHidden(0x1B0002, 1);
            objects[27]->SetNodeHidden(0x1B0003, 0);
        }
        for (int32_t i = 0; i < kAllStarTeams; ++i) {
            teamPlates[i] = new CSEObj(layout->GetSlot(), 28, 1);
            // Each plate has a node for every team and hides all but its entrant's. With
            // entrants[2] = 5, plate 2 leaves 0x1C0008 visible.
            for (int32_t t = 0; t < kAllStarTeams; ++t) teamPlates[i]->SetNodeHidden(uint32_t(0x1C0003 + t), t != entrants[i] ? 1 : 0);
            teamPlates[i]->SetNodeHidden(0x1C0002, 1);
        }
    }
    PlacePlates();
    if (objects[22] != nullptr) objects[22]->SetHidden(1);
    answer = 0;  // no is highlighted
    ShowChoice();
    if (objects[13] != nullptr) objects[13]->Restart(0);
    ready = 1;
}

void CActionTougijyoAllStarTournament::PlacePlates() {
    if (objects[29] != nullptr) objects[29]->SetNodeOffset(0x1D0002, picturePosition[0], picturePosition[1]);
    for (int32_t i = 0; i < kAllStarTeams; ++i)
        if (teamPlates[i] != nullptr) teamPlates[i]->SetNodeOffset(0x1C0001, platePositions[i][0], platePositions[i][1]);
}

void CActionTougijyoAllStarTournament::Update() {
    AllStarInput in;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        // Up and down repeat while held; left and right count fresh presses, as they just pick one
        // of two answers.
        const uint32_t bits = pad->pressed | pad->GetRepeat(arena_allstar::kUpBit | arena_allstar::kDownBit, 30, 2);
        in.up = (bits & arena_allstar::kUpBit) != 0;
        in.down = (bits & arena_allstar::kDownBit) != 0;
        in.left = (pad->pressed & arena_allstar::kLeftBit) != 0;
        in.right = (pad->pressed & arena_allstar::kRightBit) != 0;
        in.confirm = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
        in.cancel = PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    }
    Step(in);
}

// The word is 0 for yes and 1 for no or cancel. A refusal also sets the tournament kind to
// kAllStarKindAfter, while yes leaves it alone. The answered flag stops Step from handling input
// again if it is called once more after Kill.
void CActionTougijyoAllStarTournament::Answer(int32_t word, bool setKind) {
    if (setKind) SetArenaTournamentKind(kAllStarKindAfter);
    if (CCCC* c = GetMsgConversation()) c->resultSlots[0] = uint16_t(word);
    answered = true;
    Kill();
}

void CActionTougijyoAllStarTournament::Step(const AllStarInput& in) {
    if (answered || !allStarTable->IsReady() || !allStarTagTable->IsReady()) return;
    if (ready == 0) {
        if (layout == nullptr || layout->Setup(0) != 1) return;
        Build();
    }
    // Confirm counts once this counter has passed the gate. It stops at one above the gate and
    // goes back to 0 with every accepted confirm, even one on an entrant, where it has no other
    // effect.
    if (confirmDelay <= kAllStarConfirmGate) ++confirmDelay;
    if (in.up || in.down) {
        // The rows form a ring with the choice row between the last entrant and the first: up from
        // 0 lands on the choice, down from the choice on 0. Up wins if both are set.
        cursor = in.up ? (cursor == 0 ? kAllStarChoice : cursor - 1) : (cursor == kAllStarChoice ? 0 : cursor + 1);
        if (cursor == kAllStarChoice) {
            ShowChoice();
            if (objects[22] != nullptr) objects[22]->SetHidden(1);
        } else {
            // These are the rows where the cursor enters the list from the choice row, which had
            // hidden object 22.
            if ((cursor == 0 || cursor == 6) && objects[22] != nullptr) objects[22]->Restart(0);
            if (CSEObj* choice = objects[13]) {
                // Away from the choice row neither answer is highlighted: nodes 1 and 2 show, 3
                // and 4 are hidden. The answer keeps its value, so ShowChoice brings the same one
                // back on return.
                choice->SetNodeHidden(1, 0), choice->SetNodeHidden(2, 0);
                choice->SetNodeHidden(3, 1), choice->SetNodeHidden(4, 1);
            }
            if (objects[5] != nullptr) arena_allstar::AllStarNodePositionNow(objects[5], uint32_t(0x50048 + cursor), cursorPositions[cursor]);
            if (objects[22] != nullptr)
                objects[22]->SetNodeOffset(0x160001, cursorPositions[cursor][0], cursorPositions[cursor][1]);
        }
        arena_allstar::AllStarCue(arena_allstar::kCueCursor);
    } else if (cursor == kAllStarChoice && (in.left || in.right)) {
        answer = in.left ? 1 : 0;
        ShowChoice();
        arena_allstar::AllStarCue(arena_allstar::kCueCursor);
    }
    if (in.confirm && confirmDelay > kAllStarConfirmGate) {
        confirmDelay = 0;
        if (cursor == kAllStarChoice) {
            arena_allstar::AllStarCue(answer != 0 ? arena_allstar::kCueDecide : arena_allstar::kCueCancel);
            Answer(answer != 0 ? 0 : 1, answer == 0);
            return;
        }
    }
    // Unlike confirm, cancel works from any row and is not held back by confirmDelay.
    if (in.cancel) {
        arena_allstar::AllStarCue(arena_allstar::kCueCancel);
        Answer(1, true);
        return;
    }
    // Written again each step to hold the picture's time at the variant's value, 1 for single and
    // 0 for tag, as Build set it.
    if (objects[29] != nullptr) objects[29]->m_time = variant == 0 ? 1.0f : 0.0f;
    PlacePlates();
    // The face nodes' positions arrive with the layout's next evaluation, for the draw.
    for (int32_t i = 0; i < kAllStarEntrants; ++i) {
        if (variant == 0 && objects[5] != nullptr) objects[5]->AttachNodePosition(uint32_t(0x50038 + i), facePositions[0][i], 1);
        if (variant != 0 && objects[4] != nullptr) {
            objects[4]->AttachNodePosition(uint32_t(0x40063 + i), facePositions[0][i], 1);
            objects[4]->AttachNodePosition(uint32_t(0x4006A + i), facePositions[1][i], 1);
        }
    }
}

void CActionTougijyoAllStarTournament::Draw() {
    if (ready == 0 || faces == nullptr || !faces->IsLoaded() || faces->result != 1) return;
    for (int32_t i = 0; i < kAllStarEntrants; ++i) {
        const int32_t e = entrants[i];
        if (e < 0) continue;
        if (variant == 0) {
            if (!allStarTable->IsReady() || objects[5] == nullptr) continue;
            arena_allstar::DrawAllStarFace(faces, e, facePositions[0][i]);
            arena_allstar::AllStarPrint(objects[5], uint32_t(0x5002E + i), allStarTable->GetCell(0, uint32_t(e)));
        } else if (e < kAllStarTeams && objects[4] != nullptr) {
            arena_allstar::DrawAllStarFace(faces, kTeams[e][0], facePositions[0][i]);
            arena_allstar::DrawAllStarFace(faces, kTeams[e][1], facePositions[1][i]);
            if (allStarTagTable->IsReady()) {
                arena_allstar::AllStarPrint(objects[4], uint32_t(0x4004A + i), allStarTable->GetCell(0, uint32_t(kTeams[e][0])));
                arena_allstar::AllStarPrint(objects[4], uint32_t(0x40051 + i), allStarTable->GetCell(0, uint32_t(kTeams[e][1])));
            }
        }
    }
}

// ----------------------------------------------------------------------------------------- result screen

CActionTougijyoAllStarResult::CActionTougijyoAllStarResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The destructor sets this to 1, so a talk that is running sees 0 while this screen is up.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->resultWait = 0;
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_allstar::kAllStarListenerRow);
    layout = new CCSEObjAll("pjs_dlc_result", 0);
    allStarTable = new CFileTougijyoAllStar("data/pause/tougijyo/tougijyo_all.bin", 2, 0);
    allStarTagTable = new CFileTougijyoAllStarTag("data/pause/tougijyo/tougijyo_tag_all.bin", 2, 0);
    m_modeMask |= 1u << arena_allstar::kAllStarOverlayMode;  // it steps in the overlay mode
    // The outcome of the tournament just played was handed over before the screen was made.
    for (int32_t r = 0; r < 3; ++r) {
        // The total is summed up here, before any line is shown. In kind 30, beating opponents 0
        // and 3 and losing to 8 gives 200000 + 100000 = 300000; a lost round adds nothing.
        opponents[r] = GetRoundOpponent(r);
        roundWon[r] = ArenaAllStarRoundWon[r] != 0 ? 1 : 0;
        if (roundWon[r] != 0) total += AllStarPrize(ArenaTournamentKind, opponents[r]);
    }
    popularity = ArenaAllStarPopularity;
    CScenarioState::SetNamedFlag(307, 0);
}

CActionTougijyoAllStarResult::~CActionTougijyoAllStarResult() {
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete layout;
    delete allStarTable;
    delete allStarTagTable;
    // Left to the end because Draw reads the kind to choose single or tag texts and prizes;
    // changing it earlier would alter a screen still being shown.
    SetArenaTournamentKind(kAllStarKindAfter);
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->resultWait = 1;
    EndArenaMatch();
}

void CActionTougijyoAllStarResult::CreateDrawNode() { new CDrawBase(this, nullptr, arena_allstar::kAllStarPassMask, 1); }

void CActionTougijyoAllStarResult::Update() {
    bool confirm = false;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr)
        confirm = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    Step(confirm);
}

void CActionTougijyoAllStarResult::NextStep(int32_t next, int32_t line, uint32_t cue) {
    lineShown[line] = 1;
    step = next;
    stepFrames = 0;
    arena_allstar::AllStarCue(cue);
}

void CActionTougijyoAllStarResult::Step(bool confirm) {
    if (startDelay > 0) {
        --startDelay;
        return;
    }
    if (ready == 0) {
        if (layout == nullptr || layout->Setup(0) != 1) return;
        resultObject = layout->GetObj(0);
        if (resultObject != nullptr) {
            resultObject->Restart(0);
            resultObject->m_priority = 0;
        }
        ready = 1;
        arena_allstar::AllStarCue(arena_allstar::kCueShown);
    }
    // Waiting here keeps stepFrames at its start value, so the first line gets its full wait
    // however long the tables take.
    if (!allStarTable->IsReady() || !allStarTagTable->IsReady()) return;
    if (step == 5) {
        // The total stays on screen for a whole step before confirm is read, as every line before it did.
        if (++stepFrames <= arena_allstar::kStepFrames) return;
        if (confirm) {
            Kill();
            arena_allstar::AllStarCue(arena_allstar::kCueDecide);
            // Past 5 the function returns early, so a further confirm can't kill the action twice.
            step = 6;
        }
        return;
    }
    if (step > 5 || ++stepFrames <= arena_allstar::kStepFrames) return;
    switch (step) {
        case 0: NextStep(1, 0, arena_allstar::kCueDecide); break;
        case 1: roundWon[0] != 0 ? NextStep(2, 1, arena_allstar::kCueDecide) : NextStep(4, 3, arena_allstar::kCueDecide); break;
        case 2: roundWon[1] != 0 ? NextStep(3, 2, arena_allstar::kCueDecide) : NextStep(4, 3, arena_allstar::kCueDecide); break;
        case 3: NextStep(4, 3, arena_allstar::kCueDecide); break;
        case 4:
            NextStep(5, 4, arena_allstar::kCueTotal);
            // Paid as the total appears, not on confirm, and moneyAdded keeps it to a single
            // payment.
            if (!moneyAdded && g_pSaveData != nullptr) g_pSaveData->AddCounter(0, total, 0x80000000u, 0, 4);
            moneyAdded = true;
            break;
        default: break;
    }
}

void CActionTougijyoAllStarResult::Draw() {
    if (ready == 0 || resultObject == nullptr || !allStarTable->IsReady() || !allStarTagTable->IsReady()) return;
    const bool single = ArenaTournamentKind == 30;
    arena_allstar::AllStarPrint(resultObject, 27, ArenaGameText(single ? 139 : 140));
    char text[256];
    for (int32_t r = 0; r < 3 && lineShown[r] != 0; ++r) {
        const char* name = single ? allStarTable->GetCell(0, uint32_t(opponents[r])) : allStarTagTable->GetCell(0, uint32_t(opponents[r]));
        FormatArenaText(text, sizeof text, ArenaGameText(128 + r), name, 0);
        arena_allstar::AllStarPrint(resultObject, uint32_t(28 + r), text);
        arena_allstar::AllStarPrint(resultObject, uint32_t(38 + r), ArenaGameText(roundWon[r] != 0 ? 131 : 132));
        // A lost round still prints its prize line, with 0.
        const int32_t prize = roundWon[r] != 0 ? AllStarPrize(ArenaTournamentKind, opponents[r]) : 0;
        FormatArenaText(text, sizeof text, ArenaGameText(133 + r), nullptr, prize);
        arena_allstar::AllStarPrint(resultObject, uint32_t(33 + r), text);
        if (roundWon[r] == 0) break;  // the lost round ends the list
    }
    if (lineShown[3] != 0) {
        arena_allstar::AllStarPrint(resultObject, 31, ArenaGameText(136));
        FormatArenaText(text, sizeof text, ArenaGameText(138), nullptr, popularity);
        arena_allstar::AllStarPrint(resultObject, 36, text);
    }
    if (lineShown[4] != 0) {
        arena_allstar::AllStarPrint(resultObject, 42, ArenaGameText(137));
        // The escaped backslash is byte 0x5C, which Shift-JIS text shows as a yen sign.
        std::snprintf(text, sizeof text, "\\%d", total);
        arena_allstar::AllStarPrint(resultObject, 37, text);
    }
}
