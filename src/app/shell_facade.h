// Shell facades: the pre-battle camera seen through whichever pre-battle camera action is live, the
// installation state of this platform (everything counts as installed), and two popup helpers for the
// save and message code. They keep no state of their own and read the action manager's id table.
#pragma once

#include <cstdint>

constexpr int32_t kPreBattleMotionCameraId = 154;
constexpr int32_t kPreBattleAutoCameraId = 155;
constexpr int32_t kPreBattleConnectCameraId = 156;
constexpr int32_t kPreBattleSecondMotionCameraId = 157;
constexpr int32_t kPreBattleCameraPreloaderId = 158;
constexpr int32_t kLoadGameScreenId = 243;
constexpr int32_t kSystemDialogRowCount = 12;

// ---- pre-battle camera (auto camera first, else the motion camera)
void PreBattleCameraEnd();
bool PreBattleCameraIsActive();
bool PreBattleCameraIsFinished();
bool PreBattleCameraMayEnd();

// ---- installation state
bool IsInstallComplete();
bool IsInstallServiceBusy();
void* GetInstallService();
void InstallServiceStep();
void InstallServiceRelease();

// ---- popups
// Kinds 6 and 7 open the load-game screen under the root action; an index outside the table does nothing.
// Returns 0.
int32_t ShowSystemDialog(int32_t index);
// The dialog kind of each row of the table (equal to the row's index).
extern const int32_t kSystemDialogKinds[kSystemDialogRowCount];
