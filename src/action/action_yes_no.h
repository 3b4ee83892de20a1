// Yes/no dialogs of the pause layer: the base question (id 106) and the questions built on it (87, 88, 221,
// 227), and the pause screen 107 beside them. A question writes its answer (1 yes, 0 no) through the address
// it was given, plays the decide or cancel cue, and then closes over at most 180 frames and ends itself:
// input is ignored for the first 60 of those frames, and a confirm or cancel press ends the rest.
#pragma once

#include <cstdint>

#include "src/action/action_pause.h"

class CSIXAXISListener;

constexpr int32_t kReturnYesNoActionId = 88;
constexpr int32_t kSurvivalFinishYesNoActionId = 221;
// The cues a question plays for yes and for no.
constexpr uint32_t kYesNoCueYes = 0x10003;
constexpr uint32_t kYesNoCueNo = 0x10000;
// Closing: at most this many frames, input ignored for the first of them.
constexpr int32_t kYesNoCloseFrames = 180;
constexpr int32_t kYesNoCloseDeafFrames = 60;
// Pad bits that move the cursor between yes and no.
constexpr uint32_t kYesNoPadUp = 0x10000000u;
constexpr uint32_t kYesNoPadDown = 0x20000000u;

class CActionPauseItemYesNo : public CActionPauseBase {
public:
    enum State : int32_t { kStateIdle = 0, kStateAsking = 1, kStateClosing = 2 };

    CActionPauseItemYesNo(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionPauseItemYesNo() override;

    // Starts asking question `kind`; its answer goes to `answer` (may be null).
    void Ask(int32_t kind, int32_t* answer);
    // Answers from the cursor's choice (1 yes, 0 no): writes it, plays its cue and starts closing.
    void Decide(int32_t yes);
    // Whether cancel answers no while the question is open (kinds 2-4 and 6-8 ignore it).
    static bool CancelAnswers(int32_t kind);

    void Update() override;
    // While asking: the question of its kind from the confirmation texts and the yes/no choice under it.
    void Draw() override;
    // The question text of a kind (empty outside the table).
    static const char* QuestionText(int32_t kind);

    int32_t m_kind = -1;
    int32_t m_mode = 0;
    int32_t m_state = kStateIdle;
    int32_t m_cursorYes = 1;  // the cursor's choice: 1 on yes, 0 on no
    int32_t m_closeFrames = 0;
    uint32_t m_lastCue = 0;
    int32_t* m_answer = nullptr;

protected:
    void EnsureListener();
    CSIXAXISListener* m_listener = nullptr;
};

class CActionReturnYesNo final : public CActionPauseItemYesNo {
public:
    using CActionPauseItemYesNo::CActionPauseItemYesNo;
    // Asks question `kind` of the confirmation texts and writes the answer through `answer`.
    void Setup(int32_t kind, int32_t* answer) { Ask(kind, answer); }
};

class CActionSurvivalBattleFinishYesNo final : public CActionPauseItemYesNo {
public:
    static constexpr int32_t kFinishMode = 7;
    using CActionPauseItemYesNo::CActionPauseItemYesNo;
    // Puts the question in its finish mode and binds where its answer is written.
    void BindAnswer(int32_t* answer) {
        m_mode = kFinishMode;
        Ask(kFinishMode, answer);
    }
};

class CActionItemExchangeYesNo final : public CActionPauseItemYesNo {
public:
    using CActionPauseItemYesNo::CActionPauseItemYesNo;
};
class CActionTutorialRetryYesNo final : public CActionPauseItemYesNo {
public:
    using CActionPauseItemYesNo::CActionPauseItemYesNo;
};
// A pause screen of its own (id 107), not a question: it has the pause base's behaviour.
class CActionPauseItemNoUse final : public CActionPauseBase {
public:
    using CActionPauseBase::CActionPauseBase;
};
