// Shell facades: the pre-battle camera seen through whichever pre-battle camera action is live, the
// installation state of this platform (everything counts as installed), and two popup helpers for the
// save and message code. They keep no state of their own and read the action manager's id table.
#pragma once

#include <cstdint>

constexpr int32_t kFighterManagerId = 3;
constexpr int32_t kPreBattleMotionCameraId = 154;
constexpr int32_t kPreBattleAutoCameraId = 155;
constexpr int32_t kPreBattleConnectCameraId = 156;
constexpr int32_t kPreBattleSecondMotionCameraId = 157;
constexpr int32_t kPreBattleCameraPreloaderId = 158;
constexpr int32_t kLoadGameScreenId = 243;
constexpr int32_t kSystemDialogRowCount = 12;
// The turn (of 0x10000) the current camera takes beside the player when at most one opponent is
// counted.
constexpr int32_t kPreBattleSideTurn = 5861;
constexpr int32_t kTextInputMaxLength = 12;

// ---- pre-battle camera (auto camera first, else the motion camera)
void PreBattleCameraEnd();
// The auto camera's time and duration in its own units / 100; the motion camera's frame and end frame.
// -1 without a camera (or when the motion camera's camera is not registered).
float PreBattleCameraTime();
float PreBattleCameraTime2();
bool PreBattleCameraIsCurrent();
bool PreBattleCameraIsActive();
bool PreBattleCameraIsFinished();
void PreBattleCameraReset();
void PreBattleCameraActivate();
void PreBattleCameraUpdate();
// Puts the running camera at its end.
void PreBattleCameraSkip();
// How far the running camera is, 0 to 100 (100 when its length is unknown); -1 without a camera.
int32_t PreBattleCameraCompletion();
// Motion camera only: placed where the second motion camera stands, else at the player.
void PreBattleCameraPlaceAtPlayer();
bool PreBattleCameraMayEnd();
void PreBattleCameraReleaseMotion(int32_t a, int32_t b);

// ---- installation state
bool IsInstallComplete();
bool IsInstallServiceBusy();
// The mission manager's platform-service pointer (null without a mission manager).
void* GetInstallService();
// The mission manager's frame step and its deletion drive the service; here they have nothing to do.
void InstallServiceStep();
void InstallServiceRelease();

// ---- popups
// Kinds 6 and 7 open the load-game screen under the root action, kinds 8 and 9 a common popup; an index
// outside the table does nothing. Returns 0.
int32_t ShowSystemDialog(int32_t index);
// The dialog kind of each row of the table (equal to the row's index).
extern const int32_t kSystemDialogKinds[kSystemDialogRowCount];
// Opens a text-input popup showing the two texts; the confirmed text (at most 12 characters) goes to out.
void OpenTextInputPopup(const char* first, const char* second, char* out);
