/*
 * Runs the menu as a child task of the table: MmInit builds the item list and its window, MmUpdate
 * steps a small state machine, MmDraw paints and MmExit frees the window. The opening delay leads
 * to state 2, where the cursor moves; confirming starts a blink in state 3, and MmAct carries out
 * the item when the blink ends. Starting or leaving kills the task. The manual items just open a
 * screen, and the menu then ignores input until the manual is idle again.
 */
#include "src/minigame/17Mahjong/mj_main_menu.h"

#include "src/minigame/17Mahjong/mj_hud.h"

#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/17Mahjong/mj_claims.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_flow.h"
#include "src/minigame/17Mahjong/mj_table_main.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/string_tbl/text_tables.h"

namespace {
constexpr uint32_t kMmCueDecide = 0x00010003;

MjMainMenuTask* MmTask(void* p) { return static_cast<MjMainMenuTask*>(p); }
// The result is the share divided by the frame length: at 1/60 the interval is 1 and a share of
// 0.5 gives 30 frames, at 1/30 it is 2 and gives 15. A missing manager or a length of zero or
// below counts as interval 1, which also avoids a division by zero.
int32_t MmFrames(float share) {
    float interval = g_pActionManager != nullptr ? g_pActionManager->m_frameLength * 60.0f : 1.0f;
    if (interval <= 0.0f) interval = 1.0f;
    return int32_t(60.0f / interval * share);
}
// Without a manual object the menu counts as uncovered and stays usable.
bool MmManualIdle() { return g_MjVisit.manual == nullptr || g_MjVisit.manual->IsIdle(); }

void MmInit(void* p) {
    MjMainMenuTask* m = MmTask(p);
    m->state = 0;
    m->nextState = 2;
    m->delay = MmFrames(0.5f);
    m->cursor = 0;
    const bool ranking = MjIsRankingMatch();
    // The ranking entry stands last, so a count of 4 is enough to leave it out of a normal game.
    const int32_t ids[5] = {ranking ? kMjMenuStartRanking : kMjMenuStartGame, kMjMenuLeave, kMjMenuRules, kMjMenuBasics,
                            kMjMenuViewRanking};
    m->count = ranking ? 5 : 4;
    for (int32_t i = 0; i < m->count; ++i) {
        m->ids[i] = ids[i];
        // The string table's menu text of the item, one per item id.
        m->texts[i] = MahjongMenuTexts[ids[i]] != nullptr ? MahjongMenuTexts[ids[i]] : "";
    }
    m->window = new CSpriteSelectWindow;
    m->window->SetPosition(640.0f, 360.0f);
    m->window->SetSize(400.0f, float(40 * m->count + 36));
    m->window->SetWindowPriority(0x9000);
    m->window->SetCursorPriority(0x8000);
    m->window->m_textPriority = 0x8000;
    // Centres the rows, 40 apart, on the window: four items start at (40 - 160) / 2 = -60 and end
    // at 60, five run from -80 to 80.
    for (int32_t i = 0; i < m->count; ++i) m->window->SetItem(i, 0.0f, float((40 - 40 * m->count) / 2 + 40 * i), 4, m->texts[i]);
    m->window->SetCursor(0);
}

void MmAct(void* p, MjMainMenuTask* m) {
    mng_mahjong::CMjManual* manual = g_MjVisit.manual;
    switch (m->ids[m->cursor]) {
        case kMjMenuStartGame:
        case kMjMenuStartRanking:
            // The table starts a game: the HUD begins it with nothing left over from the menu.
            if (g_MjTable.hud != nullptr) g_MjTable.hud->ResetFrame();
            // Nothing may touch the task record after the kill, so the function returns with it.
            return MjTaskKill(p);
        case kMjMenuLeave: {
            MjBeginLeaving();
            // The table waits for the way out instead of starting a game.
            auto* main = static_cast<MjTableMainTask*>(m->parent);
            if (main != nullptr) {
                main->nextState = kMjTableDelay;
                // About 1.07 billion; counted once a frame at 60 a second, that is some 200 days.
                main->delay = 1 << 30;
            }
            return MjTaskKill(p);
        }
        case kMjMenuRules:
            if (manual != nullptr) manual->OpenRules();
            return;
        case kMjMenuBasics:
            if (manual != nullptr) manual->OpenBasics();
            return;
        case kMjMenuViewRanking:
            if (manual != nullptr) {
                const int32_t place = g_MjVisit.ranking != nullptr ? g_MjVisit.ranking->WindowStart(0) : 0;
                manual->OpenRanking(place, kMjPadCancel);
            }
            return;
        default: return;
    }
}

void MmUpdate(void* p) {
    MjMainMenuTask* m = MmTask(p);
    switch (m->state) {
        case 0:
        case 1:
            // Counts before testing, so a delay of 0 or 1 passes on the first update.
            if (--m->delay <= 0) m->state = m->nextState;
            return;
        case 2:
            // Under an open manual screen the menu neither moves nor answers.
            if (!MmManualIdle()) return;
            if (InputMouse* mouse = MjMouseInUse()) {
                const bool five = m->count == 5;
                int32_t pointed = m->cursor;
                if (mouse->IsCursorInRect(five ? 248 : 270, 445, 390, five ? 225 : 185) &&
                    mouse->HitTestList(five ? 263 : 285, 435, 370, 33, 8, m->count, &pointed)) {
                    m->cursor = pointed;
                    MjPlaySE(kMjCueCursor);
                }
            }
            // The pad moves on from the row the mouse has just picked.
            m->cursor = MjCursorUpDown(m->cursor, m->count);
            if (m->window != nullptr) m->window->SetCursor(m->cursor);
            if (MjPadTest(kMjPadConfirm) != 0) {
                m->blink = MmFrames(1.0f);
                if (m->window != nullptr) m->window->StartBlink(m->blink);
                MjPlaySE(kMmCueDecide);
                m->state = 3;
            }
            return;
        case 3:
            if (--m->blink > 0) return;
            // State 2 is restored before MmAct runs, because the action may kill the task; after a
            // manual item the menu simply goes on choosing.
            m->state = 2;
            return MmAct(p, m);
        default: return;
    }
}

void MmDraw(void* p) {
    MjMainMenuTask* m = MmTask(p);
    if (m->window != nullptr && MmManualIdle()) m->window->DrawBlink();
}

void MmExit(void* p) {
    MjMainMenuTask* m = MmTask(p);
    delete m->window;
    m->window = nullptr;
}
constexpr MjTaskOps kMainMenuOps = {MmInit, MmUpdate, MmDraw, MmExit, nullptr, nullptr};
}  // namespace

void* MjStartMainMenuTask(void* parent) {
    if (parent == nullptr) return nullptr;
    void* p = MjTaskCreateChild(parent, &kMainMenuOps, sizeof(MjMainMenuTask));
    // MmAct casts this pointer to MjTableMainTask, so no other kind of task may be passed as
    // parent.
    if (p != nullptr) MmTask(p)->parent = parent;
    return p;
}
