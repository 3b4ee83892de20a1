// The tutorial demonstrations of the billiards hall.
#include "src/minigame/05Billiard/billiard_tutorial_task.h"

#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"

namespace mng_billiard {

// Runs a demonstration by playing recorded input while showing messages at set frames. Each table
// row pairs a message with the frame it is due, and a zero message ends the list. Start picks the
// table and BeginPlayback starts the input task; Step then counts frames and hands a due message
// to ShowMessage and WaitMessage, which return to Step. Finish clears the scene flag that
// BeginPlayback set, so both belong together.
const BilliardTutorialRow BilliardTutorialSchedule[2][kBilliardTutorialRows] = {
    {{0x1830669, 180}, {0x183066B, 180}, {0x183066E, 230}, {0x183066F, 488}, {0x1830670, 600}, {0x1830207, 700},
     {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x1830669, 20}, {0x1830671, 20}, {0x1830673, 340}, {0x1830674, 650}, {0x1830675, 813}, {0x1830676, 840},
     {0x1830677, 950}, {0x1830205, 1220}, {0x1830678, 1240}, {0x1830679, 1710}, {0x1830207, 1865}, {0, 0}},
};

namespace billiard_tutorial {

constexpr int32_t kTalkKind = 17;
// This message also opens the first tutorial, where it is shown for both variants; the filter in
// Step applies to tutorial 1 alone.
constexpr int32_t kVariantOnlyA = 0x1830669;
constexpr int32_t kVariantOnlyB = 0x1830205;
constexpr int32_t kPlainMessage = 0x1830677;
constexpr int32_t kVariantMessage = 0x183018B;

CBilliardTaskList* Tasks() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_tasks : nullptr;
}

}  // namespace billiard_tutorial

void CBilliardTaskTutorial::Start(int32_t tutorial, int32_t variant) {
    // Reduced to 0 or 1 because the value indexes the two schedules.
    m_tutorial = tutorial != 0 ? 1 : 0;
    m_variant = variant != 0 ? 1 : 0;
    CBilliardTaskList* tasks = billiard_tutorial::Tasks();
    m_input = tasks != nullptr ? static_cast<CBilliardTaskInput*>(tasks->Find(kTaskInput)) : nullptr;
    m_idle = 0;
    SetStateNow(&CBilliardTaskTutorial::BeginPlayback);
}

void CBilliardTaskTutorial::Abort() { SetStateNow(&CBilliardTaskTutorial::Finish); }

void CBilliardTaskTutorial::BeginPlayback() {
    if (CBilliardScene* scene = GetCurrentBilliardScene()) scene->m_sceneFlags |= kBilliardSceneRecordedInput;
    if (m_input != nullptr) m_input->StartPlayback(m_tutorial);
    SetState(&CBilliardTaskTutorial::Step);
    m_messageIndex = 0;
    m_elapsed = 0;
}

void CBilliardTaskTutorial::Step() {
    using namespace billiard_tutorial;
    ++m_elapsed;
    // Clamped so the table is not read past its end; the unclamped index is tested below to end
    // the demonstration.
    const int32_t index = m_messageIndex < kBilliardTutorialRows ? m_messageIndex : kBilliardTutorialRows - 1;
    const BilliardTutorialRow& row = BilliardTutorialSchedule[m_tutorial][index];
    if (m_elapsed < int32_t(row.frame)) {
        // The recording ran out before the next message was due, or there is no input task, so
        // waiting on would serve nothing.
        if (m_input == nullptr || m_input->IsIdle()) SetState(&CBilliardTaskTutorial::Finish);
        return;
    }
    // Reached on the Step after the last message: in tutorial 0 that message is due at 700, and
    // the zero row ends things at 701 even if input remains.
    if (row.message == 0 || m_messageIndex >= kBilliardTutorialRows) {
        SetState(&CBilliardTaskTutorial::Finish);
        return;
    }
    m_message = row.message;
    if (m_tutorial == 1) {
        if (m_variant != 0 && m_message == kPlainMessage) m_message = kVariantMessage;
        // A skipped row uses up one Step. With variant 0 the row due at 20 is passed over, and the
        // next, also due at 20, is taken at 21.
        if (m_variant == 0 && (m_message == kVariantOnlyA || m_message == kVariantOnlyB)) {
            ++m_messageIndex;
            return;
        }
    }
    ++m_messageIndex;
    SetState(&CBilliardTaskTutorial::ShowMessage);
}

void CBilliardTaskTutorial::ShowMessage() {
    // A refused request leaves the state unchanged, so it is tried again.
    if (!RequestBilliardTalk(m_message, 0, billiard_tutorial::kTalkKind)) return;
    if (CBilliardTaskList* tasks = billiard_tutorial::Tasks()) tasks->SuspendOthers(this);
    SetState(&CBilliardTaskTutorial::WaitMessage);
}

void CBilliardTaskTutorial::WaitMessage() {
    if (!IsBilliardTalkIdle()) return;
    // m_elapsed stands still while the message is up, so the others are resumed just before Step
    // starts counting again.
    if (CBilliardTaskList* tasks = billiard_tutorial::Tasks()) tasks->ResumeOthers(this);
    SetState(&CBilliardTaskTutorial::Step);
}

void CBilliardTaskTutorial::Finish() {
    if (CBilliardScene* scene = GetCurrentBilliardScene())
        scene->m_sceneFlags &= uint8_t(~kBilliardSceneRecordedInput);
    // The input task may have stopped by itself already; this call covers an end that comes while
    // it is still playing.
    if (m_input != nullptr) m_input->StopPlayback();
    Unbind(kBindState);
    m_idle = 1;
}

}  // namespace mng_billiard
