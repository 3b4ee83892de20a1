/*
 * Steps one question through four states: Start copies the definition's texts and result masks and
 * raises a request flag, and Update then shows the screen, polls it and reports the outcome.
 * Transitions go through nextState, so a new state first runs on the following Update call. The
 * answer-select screen is reached through free functions and not through an object held here, so
 * it is reset both before and after use. The pause taken in Start is given back in the finish
 * state.
 */
#include "src/hact/hact_quiz.h"

#include "src/action/action_manager.h"
#include "src/hact/hact_button_input.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_tenkei_select.h"

CActionHActQuiz::CActionHActQuiz(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionHActQuiz::~CActionHActQuiz() {
    if (soundHandle != 0) snd_cue::Stop(soundHandle, 0);
    soundHandle = 0;
}

void CActionHActQuiz::Start(const void* definition) { Start(EffectDefFieldsOf(definition)); }

// Only members are filled here; the screen is not touched until Update sees the request flag. Both
// result pairs are kept because the outcome is known only later.
void CActionHActQuiz::Start(const HActEffectDefFields& d) {
    if (CActionHActManager* m = GetHActManager()) m->TakePause();
    correctAnswer = d.ParamInt(1);
    timeLimit = d.ParamInt(2);
    CopyEffectDefText(question, sizeof question, d.s1);
    CopyEffectDefText(answers[0], sizeof answers[0], d.s2);
    CopyEffectDefText(answers[1], sizeof answers[1], d.s3);
    CopyEffectDefText(answers[2], sizeof answers[2], d.s4);
    correct = 0;
    resultOnCorrect[0] = static_cast<int32_t>(d.set1);
    resultOnCorrect[1] = static_cast<int32_t>(d.clear1);
    resultOnWrong[0] = static_cast<int32_t>(d.set2);
    resultOnWrong[1] = static_cast<int32_t>(d.clear2);
    flags |= kHActQuizStartRequested;
}

void CActionHActQuiz::Update() {
    if (nextState != state) state = nextState;
    switch (state) {
    case kIdle:
        if ((flags & kHActQuizStartRequested) != 0) {
            flags &= ~kHActQuizStartRequested;
            nextState = kShow;
        }
        return;
    case kShow: {
        const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
        // Widened so that a hostile time limit cannot overflow; the screen clamps to at least one frame.
        const int64_t frames = static_cast<int64_t>(fps) * timeLimit;
        // At 60 frames per second a limit of 10 gives 600 frames; a negative limit becomes 0.
        const int32_t clamped = frames > INT32_MAX ? INT32_MAX : frames < 0 ? 0 : static_cast<int32_t>(frames);
        // The question names the options' pictures; the answers are their caption labels.
        RevelationSelectReset();
        RevelationSelectLoadPictures(question);
        RevelationSelectStart(static_cast<float>(clamped));
        for (uint32_t i = 0; i < 3; ++i) RevelationSelectSetOptionLabel(i, answers[i]);
        uint32_t handle = snd_cue::kNoHandle;
        // A failed play stores 0, which the code that stops the sound takes as nothing to stop.
        soundHandle = snd_cue::Play(kHActCueQuizQuestion, &handle, 0, kHActCueCategory) != 0 ? handle : 0;
        nextState = kWait;
        return;
    }
    case kWait:
        if (RevelationSelectIsFinished() != 0 || RevelationSelectIsOver() != 0) {
            // When the time ran out, the answer under the cursor counts all the same.
            correct = RevelationSelectGetChoice() == correctAnswer ? 1 : 0;
            nextState = kFinish;
        }
        return;
    case kFinish:
        if (CActionHActManager* m = GetHActManager()) {
            const int32_t* r = correct != 0 ? resultOnCorrect : resultOnWrong;
            m->SetConditionFlags(static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]));
            m->ReleasePause();
        }
        // The reset must follow kWait's read of the choice. Clearing the handle below keeps the
        // destructor from stopping the same sound again.
        RevelationSelectReset();
        if (soundHandle != 0) snd_cue::Stop(soundHandle, 0);
        soundHandle = 0;
        nextState = kIdle;
        Kill();
        return;
    default:
        return;
    }
}
