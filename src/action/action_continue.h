// The two screens of a lost fight. The continue screen (id 62) is a black screen with a three-entry menu:
// retry, load and retry, quit the game; at normal difficulty a retry may offer easy through two yes/no
// questions, and load and retry opens the load screen, loads the chosen slot and re-applies it. The game-over
// screen (id 69) plays the "pjs_gameover" layout with the game-over music and reports when it has played to
// its end. The mission drives both and acts on their answers.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSIXAXISListener;
class CSpriteSelectWindow;

constexpr int32_t kContinueActionId = 62;
constexpr int32_t kGameOverActionId = 69;

// Continue-screen states.
enum eContinueState : int32_t {
    eContinueIdle = 0,
    eContinueSetUp = 1,
    eContinueMenu = 2,
    eContinueAskEasy = 3,
    eContinueWaitFirstAnswer = 4,
    eContinueWaitSecondAnswer = 5,
    eContinueLoadSlot = 6,
    eContinueAfterLoad = 7,
    eContinueFinish = 8,
};

// Continue-menu entries.
enum eContinueEntry : int32_t {
    eContinueRetry = 0,
    eContinueLoadAndRetry = 1,
    eContinueQuit = 2,
};

constexpr uint32_t kContinueCueCursor = 0x10001;
constexpr uint32_t kContinueCueDecide = 0x10004;
constexpr int32_t kContinueEasyQuestion = 3;
constexpr int32_t kContinueEasyConfirmQuestion = 4;

class CActionContinue final : public CActionBase {
public:
    CActionContinue(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionContinue() override;

    int32_t GetKind() override { return kPauseBlocked; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    bool IsRetryChosen() const { return finished != 0 && cursor == eContinueRetry; }
    // Only a successful load finishes with the cursor on load and retry.
    bool IsLoadDone() const { return finished != 0 && cursor == eContinueLoadAndRetry; }
    bool IsQuitChosen() const { return finished != 0 && cursor == eContinueQuit; }
    bool IsQuitReady() const { return true; }

    // The mission's single answer: -1 none yet, 0 retry, 1 a saved game was loaded, 2 quit.
    int32_t GetAnswer() const { return finished != 0 ? cursor : -1; }

    CSpriteSelectWindow* menuWindow = nullptr;
    int32_t state = eContinueIdle;
    int32_t nextState = -1;
    int32_t finished = 0;
    int32_t easyAnswer = 0;
    int32_t easyConfirm = 0;
    int32_t waitFrames = 0;
    CSIXAXISListener* padListener = nullptr;
    int32_t cursor = eContinueRetry;
    int32_t easyChosen = 0;
    int32_t restartValue = -1;
    int32_t loadDelay = 5;
    int32_t loadChosen = 0;
    int32_t loadClosed = 0;
    int32_t loadConfirmed = 0;
    int32_t loadSlot = 0;

    // The last menu cue played (for the screen's own tests of what it played).
    uint32_t lastCue = 0;

private:
    void SetUp();
    void BuildMenu();
    void RunMenu();
    void RunEasyOffer();
    void RunLoadSlot();
    void RunAfterLoad();
    void Finish();
    void Confirm();
    void MoveCursor(int32_t to);
    void Ask(int32_t question, int32_t* answer);
    void Cue(uint32_t cue);
    void DropListener();
};

// Sends the live continue screen to its menu (nothing when none exists).
void ShowContinueMenu();
// True when the active mission keeps the easy offer back: attribute bit 31 outside an escape or pursuit.
bool IsEasyOfferBlocked();

class CActionGameOver final : public CActionBase {
public:
    static constexpr int32_t kFinishFramesPastEnd = 120;

    CActionGameOver(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionGameOver() override;
    void Update() override {}
    void CreateDrawNode() override {}

    // Polled every frame until true: the layout is built and held hidden and the battle music is stopping.
    bool PrepareReady();
    // Shows and starts the animation and the music; the stream start's answer.
    int32_t Start();
    // True without a layout, else once object 0 has played 120 frames past the end of its animation.
    bool IsFinished() const;
    bool IsShowing() const { return started != 0 && !IsFinished(); }

    CCSEObjAll* layout = nullptr;
    int32_t bgmStopped = 0;
    int32_t started = 0;
    int32_t layoutReady = 0;
    uint32_t music = 0xFFFFFFFFu;
};
