/*
 * Runs a tutorial window driven by a table of records: setting a scenario flag picks a record,
 * which waits out a delay, opens, is completed by counted steps or by the fighters' states, pays
 * its points and sets a finish flag that can trigger the next record. OnFlagSet only marks the
 * record as pending; PostUpdate then drives StateStep through waiting (0), open (1) and closing
 * (2). Other subsystems report progress through the free functions at the end, which find the
 * window by its action id and fall back to a neutral answer when there is none. The time limit
 * lives outside the window, in the scenario counter g_TutorialTimerCounter, so each path that ends
 * a limit has to deal with that counter too. Nearly everything waits for IsReady, which also
 * finishes the loading.
 */
#include "src/action/action_tutorial.h"

#include <cstdio>
#include <cstring>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "port/letterbox.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_ultimate.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/fighter/fighter.h"
#include "src/file/file_tutorial.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_timer.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_flags.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace tutorial_window {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kSoundCategory = 18;
// These two bits of m_readyFlags record which layout has been prepared; IsReady answers true only
// with both set.
constexpr uint32_t kLayoutReady = 0x80000000u;
constexpr uint32_t kBgReady = 0x40000000u;
constexpr int32_t kTextKind = 178;
// In this mode PostUpdate hides the layout objects and Draw writes no text, but StateStep keeps
// running, so delays and time limits go on behind the hidden window.
constexpr int32_t kGameModeHidden = 3;
// In this mode only the notice object's animation stands still: PostUpdate sets its speed to 0 and
// puts it back to 1 in other modes.
constexpr int32_t kGameModeHeld = 4;
// The largest value of the int8_t m_remainingCount; a larger count would wrap to a negative number
// and look finished.
constexpr int32_t kMaxCount = 127;
// Japanese for "Not implemented. Press the circle button to go on." Draw shows it in place of the
// main text of kTutorialPlaceholderRecord.
constexpr const char* kPlaceholderText = "未実装です。○を押して先に進んでください。";
constexpr float kPointsPopupSeconds = 4.0f;
constexpr int32_t kPointsPopupValue = 0x4000;
constexpr int32_t kPointsAmountKind = 16;

// The points notice: the experience text with its one conversion replaced by the amount (the plain number,
// or in the western language the number with thousands separators, which the text takes as a string). The
// text comes from data, so it is never used as a format itself; a text without a conversion shows as it is.
void FormatPointsText(char* out, size_t size, const char* format, int32_t points) {
    // Worked example: "Got %d, 100%%" with 50 points gives "Got 50, 100%". Only the first %d or %s
    // is replaced; a later one, or any other use of the percent sign, is copied as it stands.
    char amount[32];
    if (GetLanguageIndex() == 3)
        FormatLargeNumberWestern(amount, sizeof amount, points, kPointsAmountKind, false);
    else
        std::snprintf(amount, sizeof amount, "%d", points);
    size_t n = 0;
    // Characters past size - 1 are dropped while the scan goes on, which leaves room for the
    // terminator written at the end.
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    bool replaced = false;
    for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        if (p[1] == '%') {
            put('%');
            ++p;
        } else if (!replaced && (p[1] == 'd' || p[1] == 's')) {
            for (const char* a = amount; *a != '\0'; ++a) put(*a);
            replaced = true;
            ++p;
        } else {
            put(*p);
        }
    }
    if (size != 0) out[n] = '\0';
}

// While this holds, StateStep neither counts down the opening delay nor opens the pending record,
// so the wait is stretched by the time spent out of play.
bool MissionOutOfPlay() { return IsMissionNotInState3() != 0 || ScreenFadeIsActive(); }

// Without an action manager the answer is 0, which is neither the hidden nor the held mode, so the
// window behaves normally.
int32_t GameMode() { return g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameMode) : 0; }

// A counter text is used as a format only when it holds exactly one conversion, a %d.
bool IsCountFormat(const char* text) {
    // "%d left" and "100%% of %d" pass; "%5d", "%s", a lone percent sign at the end and a text
    // with two %d fail. The strictness matters because CountLine hands a passing text to snprintf
    // with a single int argument.
    if (text == nullptr) return false;
    int32_t conversions = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 'd') return false;
        ++conversions;
        ++p;
    }
    return conversions == 1;
}

}  // namespace tutorial_window

// True when no tracked fighter, player side or NPC, is in the attack or down state. It serves as
// the completion test of records without a count and as the condition for bonus points; no
// manager, or a slot without a fighter, counts as clear.
bool FighterStatesClear() {
    const CActionFighterManager* m = GetFighterManager();
    if (m == nullptr) return true;
    const uint32_t tracked = m->activeMask | m->activeNpcMask;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        if ((tracked & SlotBit(slot)) == 0) continue;
        const Fighter* f = m->GetFighter(slot);
        if (f != nullptr && (f->GetState() == kStateAttack || f->GetState() == kStateDown)) return false;
    }
    return true;
}

// The cast gives null both when no action has this id and when the action is of another type, so
// callers need a single null test.
CActionTutorial* FindTutorialWindow() { return dynamic_cast<CActionTutorial*>(GetActionById(kTutorialActionId)); }

CActionTutorial::CActionTutorial(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    // The language suffix is read once, here; a change of language later does not switch the table
    // of a window that already exists.
    char path[260];
    std::snprintf(path, sizeof path, "data/scenario%s/tutorial.bin", GetLanguageSuffix());
    m_table = new CFileTutorial(path, 2, 0, 0);
    m_layout = new CCSEObjAll("pjs_tutorial", 0);
    m_bgLayout = new CCSEObjAll("pjs_tutorial_bg", 1);
}

CActionTutorial::~CActionTutorial() {
    // The counter outlives the window, so it is invalidated and the limit display ended here;
    // otherwise a limit still running would carry on with no window to handle its end.
    CScenarioState::InvalidateCounting(g_TutorialTimerCounter);
    FinishTimeLimit();
    delete m_layout;
    delete m_bgLayout;
    delete m_table;
}

void CActionTutorial::CreateDrawNode() { new CDrawBase(this, nullptr, tutorial_window::kUiPassMask, 1); }

void CActionTutorial::ReloadCse(int32_t value) {
    if (m_bgLayout != nullptr) SetCseLayoutValue(this, m_bgLayout, value);
}

const char* CActionTutorial::LookUp(const char* key) {
    if (key == nullptr) return nullptr;
    const char* text = FindStrTbl4Text(tutorial_window::kTextKind, key, 0);
    return BoundOrBuiltIn(text, key);
}

// Gives null without a table, and callers test the result, since m_currentRecord and
// m_pendingRecord hold -1 when there is no record.
const TutorialRecord* CActionTutorial::Record(int32_t n) const { return m_table != nullptr ? m_table->GetRecord(n) : nullptr; }

bool CActionTutorial::Quiet(const TutorialRecord& r) const { return r.quiet != 0; }

// Not a plain query: each call tries to move the loading on, and a layout is prepared once, on the
// first call where its Setup answers 1. A true answer also proves that the table and both layouts
// exist, which is why PostUpdate, StateStep and Draw use them without null tests.
bool CActionTutorial::IsReady() {
    if (m_table == nullptr || !m_table->IsLoaded() || m_table->result == 0 || m_table->data == nullptr) return false;
    if ((m_readyFlags & tutorial_window::kLayoutReady) == 0 && m_layout != nullptr && m_layout->Setup(0) == 1) {
        for (int32_t i = 0; i < 5; ++i) {
            if (CSEObj* o = m_layout->GetObj(i)) {
                o->Stop();
                o->SetHidden(0);
                // The untouched layout position is saved before anything moves the object.
                // PostUpdate adds the letterbox offset to this base each time; adding it to the
                // current position would make the object drift.
                m_basePos[i][0] = o->m_x;
                m_basePos[i][1] = o->m_y;
            }
        }
        m_readyFlags |= tutorial_window::kLayoutReady;
    }
    if ((m_readyFlags & tutorial_window::kBgReady) == 0 && m_bgLayout != nullptr && m_bgLayout->Setup(0) == 1) {
        if (CSEObj* o = m_bgLayout->GetObj(0)) {
            o->SetHidden(0);
            o->Stop();
        }
        for (int32_t i = 0; i < m_bgLayout->GetObjCount(); ++i)
            if (CSEObj* o = m_bgLayout->GetObj(i)) o->SetTextureOverride(CseGetCommonTextureId());
        m_readyFlags |= tutorial_window::kBgReady;
    }
    return (m_readyFlags & (tutorial_window::kLayoutReady | tutorial_window::kBgReady)) ==
           (tutorial_window::kLayoutReady | tutorial_window::kBgReady);
}

// Takes the first record whose trigger matches and stops there, so the table order decides between
// records with the same flag. A flag that arrives before IsReady is true has no effect, as it is
// not kept for later.
void CActionTutorial::OnFlagSet(int32_t group, int32_t bit) {
    if (!IsReady()) return;
    m_timeoutHandled = 0;
    const uint32_t count = m_table->RecordCount();
    for (uint32_t n = 0; n < count; ++n) {
        const TutorialRecord* r = Record(int32_t(n));
        if (r->triggerGroup != group || r->triggerBit != bit) continue;
        m_timerStopped = 0;
        // The count's low byte, kept within what the signed counter holds.
        int32_t required = r->requiredCount & 0xFF;
        // Worked example: 200 becomes 127, while 300 (0x12C) is first cut to its low byte and
        // gives 44.
        if (required > tutorial_window::kMaxCount) required = tutorial_window::kMaxCount;
        m_remainingCount = int8_t(required);
        m_resultValue = 0;
        m_hudAllowed = r->hudAllowed;
        m_currentRecord = -1;
        // The record is only noted here; StateStep opens it later, once the mission is in play and
        // m_delayLeft has run down to 0.
        m_pendingRecord = int32_t(n);
        m_delayLeft = r->openDelay;
        m_noticeShown = 0;
        if (r->openDelay >= kTutorialNoticeLead) {
            // With a lead of L updates and a delay of L + 10, the notice appears when 10 updates
            // are left. A delay shorter than the lead shows it at once instead, and -1 keeps the
            // countdown from ever matching.
            m_noticeAt = r->openDelay - kTutorialNoticeLead;
        } else {
            m_noticeAt = -1;
            if (!Quiet(*r)) ShowNotice();
        }
        return;
    }
}

// Starts the notice object and its sound together. The held flag and the hidden state are cleared
// before the animation is set, and m_noticeShown lets Draw write the notice text from then on.
void CActionTutorial::ShowNotice() {
    if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(3) : nullptr) {
        o->m_flags &= ~kCseHeld;
        o->SetHidden(0);
        o->SetAnim(0, 0);
    }
    snd_cue::Play(kTutorialNoticeCue, nullptr, 0, tutorial_window::kSoundCategory);
    ++m_noticeCues;
    m_noticeShown = 1;
}

namespace tutorial_window {

constexpr float kTextMargin = 52.0f;
constexpr float kNarrowLanguageScale = 0.95f;
constexpr int32_t kNarrowLanguage = 2;

// The letterbox bars the window moves by: their size when the display does not letterbox itself.
void BarOffset(float* bx, float* by) {
    *bx = 0.0f;
    *by = 0.0f;
    // PostUpdate works out the same offset for objects 1 and 2; the two have to agree, or the text
    // and its box part.
    if (!Brix::letterbox_needed()) Brix::get_letterbox_size(bx, by, true);
}

// The scaled width of a node as the object evaluates it now (0 when the object lacks it).
float NodeWidth(CSEObj* o, uint32_t node) {
    // The size is attached and then filled in by Evaluate. The initial zeros are what a caller
    // sees when the node is absent, and FitBox relies on that to avoid dividing by zero.
    float size[2] = {0.0f, 0.0f};
    o->AttachNodeSize(node, size, 1);
    o->Evaluate();
    return size[0];
}

// Stretches a text box to a text of width t: the box node scales by t / w and the end node follows its
// right edge. Answers the box's width before the stretch.
float FitBox(CSEObj* o, uint32_t box, uint32_t end, float t) {
    // Worked example: a box 200 wide and a text of 300 give a scale of 1.5 and an end offset of
    // -100.
    const float w = NodeWidth(o, box);
    if (w > 0.0f) {
        o->SetNodeScale(box, t / w, 1.0f);
        o->SetNodeOffset(end, w - t, 0.0f);
    }
    return w;
}

// The alpha of a node as the layout evaluates it; 0 without the object or the node.
int32_t NodeAlpha(CSEObj* o, uint32_t node) {
    if (o == nullptr) return 0;
    // The state is zeroed first because an absent node leaves it unwritten, and its alpha then
    // reads as 0.
    CSENodeState state{};
    o->AttachNodeState(node, &state, 1);
    o->Evaluate();
    return state.alpha;
}

// Writes the counter line: the counter text with its one %d replaced by the count; a text that is not such a
// format (it comes from data) shows as it stands.
void CountLine(char* out, size_t size, const char* text, int32_t count) {
    if (IsCountFormat(text))
        std::snprintf(out, size, text, count);
    else
        std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

}  // namespace tutorial_window

// Prepares the window for m_currentRecord, which StateStep sets just before the call: it starts
// the time limit, sizes the boxes to their texts and places the counter icon. The texts themselves
// are written anew by Draw.
void CActionTutorial::Open() {
    using namespace tutorial_window;
    const TutorialRecord* r = Record(m_currentRecord);
    if (r == nullptr) return;
    if (r->timeLimit != 0) {
        // The display and the comparison in StateStep both use g_TutorialTimerCounter, so showing
        // the limit and starting the count belong together.
        ShowTimeLimit(1, g_TutorialTimerCounter, 0, 20, r->timeLimit);
        CScenarioState::StartCounting(g_TutorialTimerCounter);
    }
    CFont* font = g_pFont;
    CSEObj* main = m_layout != nullptr ? m_layout->GetObj(2) : nullptr;
    // The main text box is laid out only when the record has a main text and the layout its object.
    const bool mainLaidOut = r->MainText() != nullptr && main != nullptr;
    if (mainLaidOut) {
        main->SetAnim(1, 0);
        main->SetupFontFromNode(0x20004, 0);
        if (font != nullptr) {
            float t = font->GetTextWidthAnyDevice(LookUp(r->MainText())) - kTextMargin;
            // Matches the reduced font scale that Draw uses for this language; a width of 401
            // becomes 380 after truncation.
            if (GetLanguageIndex() == kNarrowLanguage) t = float(int32_t(t * kNarrowLanguageScale));
            FitBox(main, 0x20002, 0x20003, t);
        }
    }
    if (m_remainingCount > 0 && r->CountText() != nullptr && m_layout != nullptr) {
        // The counter line has its own object, 1, below a main text; without a main text it takes
        // over object 2. The node ids change with the object, as their upper half carries its
        // number, and Draw makes the same choice.
        CSEObj* row = m_layout->GetObj(mainLaidOut ? 1 : 2);
        const uint32_t box = mainLaidOut ? 0x10002 : 0x20002, end = mainLaidOut ? 0x10003 : 0x20003,
                       text = mainLaidOut ? 0x10005 : 0x20004;
        float w = 0.0f;
        if (row != nullptr) {
            row->SetAnim(1, 0);
            row->SetupFontFromNode(text, 0);
            if (font != nullptr) {
                char line[256];
                CountLine(line, sizeof line, LookUp(r->CountText()), r->requiredCount);
                // The box is measured once, with the full count, and is not fitted again as the
                // count falls. A record that starts at 10 keeps its box when the line later shows
                // 9.
                w = FitBox(row, box, end, font->GetTextWidth(line) - kTextMargin);
            }
            float bx, by;
            BarOffset(&bx, &by);
            row->SetTransform(bx, by, 1.0f, 1.0f);
        }
        CSEObj* icon = m_layout->GetObj(4);
        CSEObj* counter = m_layout->GetObj(1);
        if (mainLaidOut && !Quiet(*r) && icon != nullptr && counter != nullptr) {
            icon->m_flags &= ~kCseHeld;
            icon->SetHidden(0);
            icon->SetAnim(1, 0);
            float p[2] = {icon->m_x, icon->m_y};
            counter->AttachNodePosition(0x10004, p, 1);
            counter->Evaluate();
            const float w2 = NodeWidth(counter, end);
            float bx, by;
            BarOffset(&bx, &by);
            icon->SetPosition(p[0] - 2.0f * w - w2 + bx, p[1] - by);
        }
    }
    if (!Quiet(*r)) {
        if (CCCC* talk = GetCCCC()) talk->StartClosingPopups();
    }
    if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr) o->Stop();
    if (CSEObj* o = m_bgLayout != nullptr ? m_bgLayout->GetObj(0) : nullptr) o->Stop();
}

// A group or bit of -1 means that the record has no finish flag. The queue argument chooses
// between handing the flag over through QueueFlag and setting it directly.
void CActionTutorial::SetFinishFlag(const TutorialRecord& r, bool queue) {
    if (r.finishGroup == -1 || r.finishBit == -1) return;
    if (queue)
        CScenarioState::QueueFlag(r.finishGroup, r.finishBit, 1);
    else
        CScenarioState::SetFlag(r.finishGroup, r.finishBit, 1);
}

void CActionTutorial::Award(int32_t points) {
    CProtagonistRecord* record = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
    // Without a protagonist record there is nobody to pay.
    if (record == nullptr) return;
    char text[256];
    tutorial_window::FormatPointsText(text, sizeof text, ExperiencePointsFormatText, points);
    // The popup is optional: without the talk object the points are still paid below.
    if (CCCC* talk = GetCCCC())
        talk->ShowPopupText(text, tutorial_window::kPointsPopupSeconds, -1, tutorial_window::kPointsPopupValue);
    record->AddPoints(uint32_t(points));
    m_pointsAwarded += points;
}

// Counts one step and, once the count is at 0, completes the record: points, timer, closing
// animations and popups. Records without a count start at 0 and so complete on the first call. The
// state is left alone; StateStep or Close moves it to 2.
void CActionTutorial::Advance() {
    const int8_t before = m_remainingCount;
    m_remainingCount = int8_t(m_remainingCount > 0 ? m_remainingCount - 1 : 0);
    // A call with the count already at 0 changes nothing and so plays no sound.
    if (m_remainingCount != before) {
        snd_cue::Play(kTutorialCountCue, nullptr, 0, tutorial_window::kSoundCategory);
        ++m_countCues;
    }
    const TutorialRecord* r = Record(m_currentRecord);
    if (r == nullptr || m_remainingCount != 0) return;
    // Points: a record pays once, however often its completion is reported.
    int32_t total = 0;
    // One bit per record marks it as paid, so record 35 is bit 3 of word 1. The bounds test keeps
    // the index inside the 1024 bits. The mark is needed because a cancelled record without a
    // count stays in state 1 and calls Advance again on later updates.
    auto pay = [&](int32_t n) {
        const TutorialRecord* p = Record(n);
        if (p == nullptr || n < 0 || n >= 1024 || (m_paid[n / 32] >> (n % 32) & 1u) != 0) return false;
        m_paid[n / 32] |= 1u << (n % 32);
        total += p->points;
        return true;
    };
    pay(m_currentRecord);
    // Completing the first record of a pair while the fighters are clear also pays the second. If
    // record 3 is worth 100 points and record 4 is worth 50, a single award of 150 follows.
    static constexpr int32_t kBonusPairs[4][2] = {{3, 4}, {9, 10}, {11, 12}, {13, 14}};
    for (const auto& pair : kBonusPairs) {
        // A bonus record beyond the table has no points to add.
        if (m_currentRecord != pair[0] || !FighterStatesClear() || Record(pair[1]) == nullptr) continue;
        pay(pair[1]);
        m_bonusCredited = 1;
        m_notFailed = 1;
    }
    if (total != 0) {
        // While a HAct runs, the points are only added up; PostUpdate pays the sum in one go once
        // it has ended.
        if (IsHActActive()) {
            m_deferredPoints += total;
            m_pointsDeferred = 1;
        } else {
            Award(total);
        }
    }
    if (r->timeLimit != 0) {
        m_timerStopped = 1;
        // Both steps follow m_timerStopped, which keeps StateStep from taking the invalidated
        // counter, reading as all ones, for a time-out.
        CScenarioState::InvalidateCounting(g_TutorialTimerCounter);
        FinishTimeLimit();
    }
    if (m_layout != nullptr) {
        if (r->requiredCount != 0) {
            for (int32_t i : {1, 4})
                if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(3, 0x10);
        }
        if (r->MainText() != nullptr)
            if (CSEObj* o = m_layout->GetObj(2)) o->SetAnim(3, 0x10);
    }
    if (CanFinish()) {
        ClearPressSlots();
        CCCC* talk = GetCCCC();
        if (talk != nullptr && talk->CountOpenPopups() == 0) {
            talk->StartClosingPopups();
            if (r->stopNoticeOnFinish != 0 && m_notFailed != 0)
                if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(3) : nullptr) o->Stop();
        }
    }
}

// True only for an open record. With a count, the count alone decides; without one, the fighters'
// states do.
bool CActionTutorial::CanFinish() {
    if (!IsReady() || m_state != 1) return false;
    const TutorialRecord* r = Record(m_currentRecord);
    if (r == nullptr) return false;
    return r->requiredCount != 0 ? m_remainingCount == 0 : FighterStatesClear();
}

// Query 0 asks whether the tutorial was cancelled; other values ask whether it is done. The second
// kind can itself finish the task: with an open record and clear fighters it queues the finish
// flag and stores 1 as the result, so calling it is not free of effects.
int32_t CActionTutorial::CheckDone(int32_t query) {
    if (query == 0) return m_cancelled;
    if (IsReady() && m_currentRecord >= 0 && m_currentRecord != kTutorialNoFighterTestRecord && m_state == 1) {
        const TutorialRecord* r = Record(m_currentRecord);
        if (r != nullptr) {
            // For this one challenge clear fighters are not enough: the flag is queued only when a
            // result has already been stored, and that result is returned.
            if (GetUltimateChallengeGroup() == 2 && GetUltimateChallengeIndex() == 2) {
                if (m_resultValue != 0) SetFinishFlag(*r, true);
            } else if (FighterStatesClear()) {
                SetFinishFlag(*r, true);
                m_resultValue = 1;
                return 1;
            }
        }
    }
    return m_resultValue;
}

// Drops the open record at once, without its finish flag or points. A pending record and its delay
// are kept and can still open afterwards.
void CActionTutorial::Reset() {
    if (IsReady()) {
        FinishTimeLimit();
        for (int32_t i = 0; m_layout != nullptr && i < m_layout->GetObjCount(); ++i)
            if (CSEObj* o = m_layout->GetObj(i)) o->Stop();
    }
    m_currentRecord = -1;
    m_state = 0;
    m_remainingCount = 0;
    m_resultValue = 0;
}

// Asks for the closing step; refused while steps remain or after a cancel. Apart from the
// placeholder, a record with a count reaches state 2 only through this call, since StateStep does
// not move it there when the count hits 0.
void CActionTutorial::Close() {
    if (m_remainingCount > 0 || m_cancelled != 0) return;
    m_state = 2;
}

bool CActionTutorial::IsShowing() { return IsReady() && m_currentRecord >= 0 && m_state == 1; }

// Answers 0 to 2, for the main and the counter text; a record whose time has run out counts as
// showing none.
int32_t CActionTutorial::TextCount() {
    const TutorialRecord* r = Record(m_currentRecord);
    if (r == nullptr || m_timeoutHandled != 0) return 0;
    return (r->MainText() != nullptr ? 1 : 0) + (r->CountText() != nullptr ? 1 : 0);
}

// Either pointer may be null. On false nothing is written, so the caller's values stay as they
// were.
bool CActionTutorial::GetShownRecord(int32_t* record, int32_t* requiredCount) {
    const TutorialRecord* r = Record(m_currentRecord);
    if (r == nullptr) return false;
    if (record != nullptr) *record = m_currentRecord;
    if (requiredCount != nullptr) *requiredCount = r->requiredCount;
    return true;
}

void CActionTutorial::PostUpdate() {
    if (!IsReady()) return;
    for (int32_t i : {1, 2}) {
        CSEObj* o = m_layout->GetObj(i);
        if (o == nullptr) continue;
        float x = m_basePos[i][0], y = m_basePos[i][1];
        if (!Brix::letterbox_needed()) {
            float bx = 0.0f, by = 0.0f;
            Brix::get_letterbox_size(&bx, &by, true);
            x += bx;
            y -= by;
        }
        o->SetPosition(x, y);
    }
    const int32_t mode = tutorial_window::GameMode();
    for (int32_t i = 0; i < 5; ++i)
        if (CSEObj* o = m_layout->GetObj(i)) o->SetHidden(mode == tutorial_window::kGameModeHidden ? 1 : 0);
    if (CSEObj* o = m_bgLayout->GetObj(0)) o->SetHidden(mode == tutorial_window::kGameModeHidden ? 1 : 0);
    if (CSEObj* notice = m_layout->GetObj(3)) notice->m_speed = mode == tutorial_window::kGameModeHeld ? 0.0f : 1.0f;
    // Runs after the positions have been reset, so that what Open places in this step is not
    // overwritten until the next update.
    StateStep();
    if (!IsHActActive() && m_pointsDeferred != 0) {
        // The stored sum is cleared before Award is called, so the same points cannot be paid
        // twice.
        m_pointsDeferred = 0;
        const int32_t points = m_deferredPoints;
        m_deferredPoints = 0;
        Award(points);
    }
}

void CActionTutorial::StateStep() {
    switch (m_state) {
        case 0: {
            // A record is still set in state 0 only after a counted task timed out. The window
            // goes back to state 1 with that record, skipping the delay and Open, and merely stops
            // the text objects whose animation has ended.
            if (m_currentRecord >= 0) {
                for (int32_t i : {1, 2})
                    if (CSEObj* o = m_layout->GetObj(i); o != nullptr && o->HasReachedEnd()) o->Stop();
                m_state = 1;
                return;
            }
            if (tutorial_window::MissionOutOfPlay() || m_pendingRecord < 0) return;
            const TutorialRecord* pending = Record(m_pendingRecord);
            // A pending number without a record is discarded, or it would be looked up again on
            // each update.
            if (pending == nullptr) {
                m_pendingRecord = -1;
                return;
            }
            if (m_delayLeft > 0) {
                if (m_delayLeft == m_noticeAt && !Quiet(*pending)) ShowNotice();
                --m_delayLeft;
                return;
            }
            m_currentRecord = m_pendingRecord;
            m_pendingRecord = -1;
            Open();
            m_state = 1;
            return;
        }
        case 1: {
            const TutorialRecord* r = Record(m_currentRecord);
            if (r == nullptr) return;
            if (m_currentRecord == kTutorialPlaceholderRecord) {
                const vqd::library_context* c = vqd::g_library_context;
                // Without a library context or an input device there is no pad, which is treated
                // as no button pressed.
                const auto* pad = c != nullptr && c->input_device_table != nullptr && c->input_device_count > 0
                                      ? static_cast<const vqd::PadState*>(c->input_device_table)
                                      : nullptr;
                // For a placeholder with a count, each press takes off one step, so a count of 3
                // needs three presses.
                if (pad != nullptr && (pad->pressed & (1u << ConfirmButtonIndex)) != 0) {
                    Advance();
                } else if (r->requiredCount != 0 && !CanFinish()) {
                    return;
                } else if (r->requiredCount == 0) {
                    Advance();
                }
                if (m_remainingCount == 0 && m_cancelled == 0) m_state = 2;
                return;
            }
            bool justTimedOut = false;
            // The timer is read unsigned: once the time-out has invalidated it, it reads all ones and so stays
            // timed out for the frames that follow.
            if (r->timeLimit != 0 && m_timerStopped == 0 &&
                int64_t{CScenarioState::GetValue32(g_TutorialTimerCounter)} >= 2 * int64_t{r->timeLimit}) {
                // The first update past the limit ends the display and plays the closing
                // animations; the branch below acts on a later one. A limit of 30 is reached when
                // the counter reads 60, and the 64-bit product keeps the doubling from
                // overflowing.
                if (m_timeoutHandled == 0) {
                    justTimedOut = true;
                    FinishTimeLimit();
                    CScenarioState::InvalidateCounting(g_TutorialTimerCounter);
                    if (r->requiredCount != 0) {
                        if (CSEObj* o = m_layout->GetObj(1)) o->SetAnim(3, 0x10);
                        if (!Quiet(*r))
                            if (CSEObj* o = m_layout->GetObj(4)) o->SetAnim(3, 0x10);
                    }
                    if (r->MainText() != nullptr)
                        if (CSEObj* o = m_layout->GetObj(2)) o->SetAnim(3, 0x10);
                    // Steps still open make this a failure; a record without a count has none and
                    // keeps its success. Advance also reads the mark when it decides whether to
                    // stop the notice.
                    if (m_remainingCount > 0) m_notFailed = 0;
                    m_timeoutHandled = 1;
                } else if (r->requiredCount != 0 && !IsHActActive() && r->finishGroup != -1 && r->finishBit != -1) {
                    // A counted task that timed out ends here: its finish flag lets a chained task open, and the
                    // limit no longer applies, so the re-armed window stays up instead of timing out again.
                    m_state = 0;
                    // State and timer mark are written before the flag is set. OnFlagSet clears
                    // the mark for a newly triggered record, so should the flag reach it during
                    // the call, a later write here would switch off the new record's time limit.
                    m_timerStopped = 1;
                    CScenarioState::SetFlag(r->finishGroup, r->finishBit, 1);
                    return;
                }
            }
            // The update that detects the time-out does not also complete the record, so
            // completion comes on a later update at the earliest.
            if (r->requiredCount == 0 && !justTimedOut && FighterStatesClear()) {
                Advance();
                if (m_remainingCount == 0 && m_cancelled == 0) m_state = 2;
                m_noticeStopPending = 1;
            }
            return;
        }
        case 2: {
            // Stopping the notice takes an update of its own; the closing goes on with the next
            // one.
            if (GetCCCC() != nullptr && m_noticeStopPending != 0) {
                if (CSEObj* o = m_layout->GetObj(3)) o->Stop();
                m_noticeStopPending = 0;
                return;
            }
            CSEObj* frame = m_layout->GetObj(0);
            // The record is kept until the frame animation has ended, and the finish flag waits
            // with it.
            if (frame != nullptr && frame->IsPlaying()) {
                if (frame->HasReachedEnd()) {
                    frame->Stop();
                    if (CSEObj* bg = m_bgLayout->GetObj(0)) bg->Stop();
                }
                return;
            }
            if (const TutorialRecord* r = Record(m_currentRecord)) {
                // A quiet record queues its flag, others set it directly. This has to come before
                // m_currentRecord is cleared below, as the record is looked up through it.
                SetFinishFlag(*r, Quiet(*r));
                // The result that CheckDone returns later: the low byte of the quiet field, thus 0
                // for a record that is not quiet.
                m_resultValue = uint8_t(r->quiet & 0xFF);
            }
            m_state = 0;
            m_currentRecord = -1;
            return;
        }
        default: return;
    }
}

void CActionTutorial::Draw() {
    using namespace tutorial_window;
    if (GameMode() == kGameModeHidden || !IsReady()) return;
    const TutorialRecord* r = Record(m_currentRecord);
    CFont* font = g_pFont;
    if (r == nullptr || font == nullptr) return;
    font->ResetDrawState();
    font->SetSize(24);
    float bx, by;
    BarOffset(&bx, &by);
    CSEObj* main = m_layout->GetObj(2);
    if (r->MainText() != nullptr) {
        if (main != nullptr) {
            // The transform is set before the font is taken from the node, so that the text
            // position follows the shifted box.
            main->SetTransform(bx, by, 1.0f, 1.0f);
            main->SetupFontFromNode(0x20004, 0);
        } else {
            font->m_x = 1152;
            font->m_y = 672;
            font->m_align = 36;
        }
        const char* text = m_currentRecord == kTutorialPlaceholderRecord ? kPlaceholderText : LookUp(r->MainText());
        if (GetLanguageIndex() == kNarrowLanguage) font->m_scaleX = font->m_scaleY = kNarrowLanguageScale;
        // The text takes the alpha of the layout's node, so it fades together with the box instead
        // of staying behind.
        font->m_alpha = NodeAlpha(main, 0x20000);
        font->m_z = 20480.0f;
        font->Printf("%s", text != nullptr ? text : "");
    }
    if (m_noticeShown != 0) {
        // The notice announces the record that is still waiting, if there is one, while the main
        // text above belongs to the open record.
        const TutorialRecord* shown = m_pendingRecord >= 0 ? Record(m_pendingRecord) : r;
        if (shown != nullptr && shown->MainText() != nullptr)
            if (CSEObj* notice = m_layout->GetObj(3)) {
                notice->SetupFontFromNode(0x30010, 0);
                font->m_alpha = NodeAlpha(notice, 0x3000f);
                font->m_z = 20480.0f;
                font->Printf("%s", LookUp(shown->MainText()));
            }
    }
    const bool afterMain = r->MainText() != nullptr;
    CSEObj* row = m_layout->GetObj(afterMain ? 1 : 2);
    if (row != nullptr) {
        row->SetTransform(bx, by, 1.0f, 1.0f);
        if (CSEObj* icon = m_layout->GetObj(4)) {
            float p[2] = {icon->m_x, icon->m_y};
            row->AttachNodePosition(0x10004, p, 1);
            row->Evaluate();
            icon->SetPosition(p[0], p[1]);
        }
        row->SetupFontFromNode(afterMain ? 0x10005 : 0x20004, 0);
    } else {
        font->m_x = 1152;
        font->m_y = 640;
        font->m_align = 36;
    }
    if (r->CountText() != nullptr) {
        font->m_alpha = NodeAlpha(main, 0x20000);
        font->m_z = 20480.0f;
        char line[256];
        // Shows the steps still to do, not the required number that Open used for measuring.
        CountLine(line, sizeof line, LookUp(r->CountText()), int32_t(m_remainingCount));
        font->Printf("%s", line);
    }
}

// ---- functions for other subsystems

void NotifyTutorialFlagSet(int32_t group, int32_t bit) {
    if (CActionTutorial* w = FindTutorialWindow()) w->OnFlagSet(group, bit);
}

bool IsTutorialWindowShowing() {
    CActionTutorial* w = FindTutorialWindow();
    return w != nullptr && w->IsShowing();
}

int32_t TutorialAllowsHud() {
    const CActionTutorial* w = FindTutorialWindow();
    // Without a window the HUD is allowed. With one, the value comes from the last triggered
    // record and applies from the trigger on, before the window opens.
    return w != nullptr ? w->HudAllowed() : 1;
}

int32_t GetTutorialTextCount() {
    CActionTutorial* w = FindTutorialWindow();
    return w != nullptr ? w->TextCount() : 0;
}

void GetTutorialRecord(int32_t* record, int32_t* requiredCount) {
    // Without a window or a record the outputs are not written, so callers should give them a
    // start value.
    if (CActionTutorial* w = FindTutorialWindow()) w->GetShownRecord(record, requiredCount);
}

int32_t CanFinishTutorial() {
    CActionTutorial* w = FindTutorialWindow();
    return w != nullptr && w->CanFinish() ? 1 : 0;
}

void AdvanceTutorialWindow() {
    if (CActionTutorial* w = FindTutorialWindow()) w->Advance();
}

void CloseTutorialWindow() {
    if (CActionTutorial* w = FindTutorialWindow()) w->Close();
}

void CancelTutorial() {
    if (CActionTutorial* w = FindTutorialWindow()) w->Cancel();
}

void ResetTutorial() {
    if (CActionTutorial* w = FindTutorialWindow()) w->Reset();
}

int32_t CheckTutorialDone(int32_t query) {
    // Without a window both kinds of query answer 0: neither cancelled nor done.
    CActionTutorial* w = FindTutorialWindow();
    return w != nullptr ? w->CheckDone(query) : 0;
}

int32_t IsTutorialSucceeded() {
    const CActionTutorial* w = FindTutorialWindow();
    // No window counts as success, so code that waits for success is not held up outside a
    // tutorial.
    return w == nullptr || w->IsSucceeded() ? 1 : 0;
}

void StopTutorialTimer() {
    // The counter is global, so it is touched only while a tutorial window exists to own it.
    if (FindTutorialWindow() != nullptr) CScenarioState::ClearCounting(g_TutorialTimerCounter);
}

void CloseAllPopupsForTutorial() {
    // Outside a tutorial the popups are left alone, as they belong to the talk object and not to
    // this window.
    if (FindTutorialWindow() == nullptr) return;
    if (CCCC* talk = GetCCCC()) talk->CloseAllPopups();
}
