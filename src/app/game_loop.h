// The game loop and the frame tick on the main thread: one display-mode request, at most one window
// message and one frame per pass; the frame's fixed order of work around the action manager's frame; the
// focus pause and the save-request service.
#pragma once

#include <atomic>
#include <cstdint>

#include "port/frame_stamp.h"

class CActionBase;

constexpr int32_t kHeapCategorySound = 7;
constexpr uint32_t kHelpCookieUnset = 0;
constexpr int32_t kNoPauseOpinion = 37;
constexpr int32_t kPadGraceStart = 30;

// ---- shell values of the frame tick
extern int64_t g_FrameStartTime;
// g_TickStartTime: port/frame_stamp.h.
extern uint32_t g_FrameTimeUsec;
// Frame ticks run so far (headless runs count presented frames at the present instead).
extern uint32_t g_FrameTickCount;
// Raised by the focus-loss handler (main thread) and the common popup, taken by the frame.
extern std::atomic<uint32_t> g_FocusPauseRequest;
extern std::atomic<uint32_t> g_DeferredFocusPauseRequest;
extern CActionBase* g_FocusLossPopup;
extern uint32_t g_NoFocusPopupFlag;
// Written by the frame, read by the pump thread when it sets the cursor.
extern std::atomic<uint32_t> g_CursorVisible;
extern uint32_t g_GameQuitFlag;
extern uint32_t g_SoundPauseMemo;
extern int32_t g_LastPauseMode;
extern CActionBase* g_PadLostPopup;
extern uint8_t g_PadPopupShown;
extern uint8_t g_PadRestorePending;
extern int32_t g_PreviousPadCount;
extern int32_t g_PadGraceCountdown;

void GameLoop();
// The shell's answers to the common popups: the focus pause's popup closing ends the focus pause (and lets
// the next focus loss open a new popup); the quit question's yes quits to the desktop through the message ring.
void InstallPopupShellCalls();
// An observer of the frame tick (null: none): called on the main thread at the tick's start, before the
// input is read (phase 0), and at its end, after the frame's work (phase 1). A driver that plays input
// into the running game, or watches its state frame by frame, sets it before the loop starts.
using FrameTickObserver = void (*)(int32_t phase);
constexpr int32_t kFrameTickBegin = 0;
constexpr int32_t kFrameTickEnd = 1;
void SetFrameTickObserver(FrameTickObserver observer);
// One frame: the action manager's frame result (0, or negative to end the loop).
int32_t FrameTick();
// Takes one record from the window-message ring and runs its handler. 1 when a record ended the loop
// (a quit record, or any record while the game-quit flag is set), 0 otherwise (also when the ring is empty).
int32_t DispatchOneWindowMessage(uint32_t* endingMessage);

void PauseForFocusLoss(uint8_t pause);
bool IsPauseOnFocusLossAllowed(uint8_t record);

// Current state := pending state, then at most one save request served (kind 0 before kind 1). Returns the
// kind written, or -1.
int32_t ServiceSaveRequest();
bool IsSaveIdle();
bool IsSystemStatus5();
bool IsSystemStatus2();
bool IsSystemStatus4();
void EnterSoundSystemPause();
void LeaveSoundSystemPause();

// Back to the values at program start; for a new run in one process.
void ResetFrameTickState();
