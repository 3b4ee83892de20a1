/*
 * Counts game frames for two kinds of action. CActionTimer steps up to a limit or down to zero,
 * and advances only while its state is kRunning. CActionTimeLimit either mirrors a scenario
 * counter or counts its own frames down; its Update and Draw share m_left, the frames still to go.
 * ShowTimeLimit and FinishTimeLimit reach the live time limit by its action id.
 */
#include "src/hud/hud_timer.h"

#include <cstdio>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/hud/hud_layouts.h"
#include "src/msg/scenario_state.h"

namespace {
namespace hud_timer {
constexpr int32_t kMissionActionId = 1;
constexpr int32_t kFinishAnim = 3;
constexpr float kTimeTextPriority = 0x4000;
constexpr int32_t kFramesPerSecond = 60;

int32_t ManagerFrameStep() {
    // With no manager, or a game speed of 0, time still moves by one frame a call.
    const uint32_t step = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    return step == 0 ? 1 : static_cast<int32_t>(step);
}
}  // namespace hud_timer
}  // namespace

// ---- the play and order timers

CActionTimer::CActionTimer(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

void CActionTimer::Update() { Step(hud_timer::ManagerFrameStep()); }

void CActionTimer::Step(int32_t frames) {
    if (m_state != kRunning) return;
    if (m_direction == kUp) {
        m_count += frames;
        // Reaching the limit pauses rather than stops: with a limit of 100, a count of 99 stepped
        // by 2 is held at 100.
        if (m_limit != kTimerNoLimit && m_count >= m_limit) {
            m_count = m_limit;
            m_state = kPaused;
        }
        return;
    }
    m_count -= frames;
    if (m_count <= 0) {
        m_count = 0;
        // Running out stops the timer, so Resume cannot restart it; Start can.
        m_state = kStopped;
    }
}

void CActionTimer::Start() {
    m_started = true;
    m_state = kRunning;
    // A downward timer keeps the count given by Set, whereas an upward one starts from zero unless
    // m_keepCount is set.
    if (m_direction != kDown && !m_keepCount) m_count = 0;
}

void CActionTimer::Resume() {
    if (m_state != kStopped) m_state = kRunning;
}

void CActionTimer::Pause() {
    if (m_state != kStopped) m_state = kPaused;
}

void CActionTimer::Stop() {
    m_state = kStopped;
    m_lastRecorded = m_count;
}

void CActionTimer::Reset() {
    m_state = kReset;
    m_count = 0;
    m_started = false;
}

// Frames at 60 a second: 1 minute 30 seconds is 3600 + 1800 = 5400.
void CActionTimer::Set(int32_t minutes, int32_t seconds) { m_count = minutes * 3600 + seconds * 60; }

// ---- the time limit

CActionTimeLimit::CActionTimeLimit(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionTimeLimit::~CActionTimeLimit() { delete m_layout; }

void CActionTimeLimit::Follow(int32_t counter, int32_t limit) {
    m_counter = counter;
    m_limit = limit < 0 ? 0 : limit;
    m_left = m_limit;
    m_running = true;
    m_done = false;
    ReadCounter();
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudTimeLimitLayout);
}

void CActionTimeLimit::StartRun(int32_t run, int32_t style, int32_t a, int32_t f, int32_t frames) {
    if (run == 0) {
        m_running = false;
        return;
    }
    m_style = style;
    m_startA = a;
    m_startF = f;
    // A run started with a time counts its own frames.
    Follow(-1, frames);
}

bool CActionTimeLimit::ReadCounter() {
    if (m_counter < 0) return false;
    const uint32_t value = CScenarioState::GetValue32(m_counter);
    // An invalidated counter no longer advances: the display keeps what it last showed.
    if (value == kTimeLimitCounterInvalid) return true;
    // Worked in 64 bits, as doubling the limit or a large unsigned counter could overflow 32:
    // limit 300 with the counter at 100 leaves 500, and a counter of 600 or more gives 0.
    const int64_t left = int64_t{kTimeLimitTicksPerUnit} * m_limit - int64_t{value};
    m_left = left > 0 ? int32_t(left) : 0;
    return true;
}

void CActionTimeLimit::Finish() {
    m_running = false;
    m_done = true;
    // The run counts as done even when there is no built layout to animate.
    if (m_layout == nullptr || !m_layout->IsBuilt() || m_layout->GetObj(0) == nullptr) return;
    CSEObj* o = m_layout->GetObj(0);
    o->SetAnim(hud_timer::kFinishAnim, kCseAnimStopAtEnd);
    if (m_left != 0 || o->m_record == nullptr) return;
    // With no time left the digits stay on their first frame while the finish plays.
    for (int32_t n = 0; n < o->m_record->GetNodeCount(); ++n)
        if (o->m_record->nodes[n].kind == kCsbNodePicture)
            o->SetNodeTime(CseNodeId(0, o->m_record->topLevel[n], o->m_record->nodes[n].number), 0.0f);
}

void CActionTimeLimit::Update() {
    // Building leaves the objects hidden, so the display shows itself as soon as it is built,
    // running or not.
    if (HudLayoutReady(m_layout) && m_layout->GetObj(0) != nullptr) m_layout->GetObj(0)->SetHidden(0);
    if (!m_running) return;
    // Following a scenario counter, the time left is the counter's: it pauses when the counter does, and the
    // counter's owner decides when the time is up.
    if (ReadCounter()) return;
    m_left -= hud_timer::ManagerFrameStep();
    if (m_left <= 0) {
        m_left = 0;
        Finish();
    }
}

void CActionTimeLimit::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    const int32_t seconds = m_left / hud_timer::kFramesPerSecond;
    // A remainder of 30 frames gives 30 * 100 / 60 = 50, so 5430 frames print as 1'30"50.
    const int32_t hundredths = m_left % hud_timer::kFramesPerSecond * 100 / hud_timer::kFramesPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%d'%02d\"%02d", seconds / 60, seconds % 60, hundredths);
    HudPrintAtNode(m_layout->GetObj(0), kHudTextNode, hud_timer::kTimeTextPriority, text);
}

CActionTimeLimit* ShowTimeLimit(int32_t show, int32_t counter, int32_t /*a*/, int32_t /*b*/, int32_t limitUnits) {
    CActionTimeLimit* limit = dynamic_cast<CActionTimeLimit*>(GetActionById(kTimeLimitActionId));
    if (show == 0) {
        if (limit != nullptr) limit->Kill();
        return nullptr;
    }
    // A live time limit is reused, so a repeated call restarts the following on the same action.
    if (limit == nullptr) limit = dynamic_cast<CActionTimeLimit*>(CreateAction(kTimeLimitActionId, GetActionById(hud_timer::kMissionActionId)));
    if (limit != nullptr) limit->Follow(counter, limitUnits);
    return limit;
}

void FinishTimeLimit() {
    if (CActionTimeLimit* limit = dynamic_cast<CActionTimeLimit*>(GetActionById(kTimeLimitActionId))) limit->Finish();
}
