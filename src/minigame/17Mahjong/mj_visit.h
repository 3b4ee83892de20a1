// One mahjong visit: everything the action builds at construction and releases at destruction, the order of
// the per-frame work, the root task that loads the table and runs one table game after another, the pause
// answer, the input gate and the way the player leaves.
#pragma once

#include <cstdint>

class CFileArchiveTex;
class CFileBase;
class CSIXAXISListener;
class CMesh;
template <typename Mesh>
class CFileMeshT;

namespace mng_mahjong {
class CMahjongCamera;
class CMjManual;
class CMjRanking;
class MjCom;
struct MjPictureSet;
}  // namespace mng_mahjong

struct MjTableMainTask;

struct MjRootTask {
    int32_t state;
    int32_t nextState;
    MjTableMainTask* child;
    void* panelTask;
};

constexpr int32_t kMjStrategies = 13;

struct MjVisit {
    CFileArchiveTex* pack;
    CFileMeshT<CMesh>* tileModel;
    CFileMeshT<CMesh>* stickModel;
    mng_mahjong::CMahjongCamera* camera;
    int32_t cameraId;
    CSIXAXISListener* padListener;
    CSIXAXISListener* guardListener;
    mng_mahjong::CMjManual* manual;
    mng_mahjong::MjPictureSet* pictures;
    mng_mahjong::CMjRanking* ranking;
    mng_mahjong::MjCom* evaluators[kMjStrategies];
    MjRootTask* rootTask;
    uint8_t leaving;
    uint32_t leaveTimer;
    int32_t inputLock;
    // Buttons whose press this frame has been used up: later readers this frame no longer see them.
    uint32_t padTaken;
    int32_t savedRandState;
    int32_t savedPingPong;
    int32_t protagonistCharacter;
};

extern MjVisit g_MjVisit;

// Prompt bits this frame's work reads.
constexpr uint32_t kMjPromptResultShown = 0x2;
constexpr uint32_t kMjPromptResultPanel = 0x400;
constexpr uint32_t kMjPromptBlocking = 0x800;
constexpr int32_t kMjTableWaitingForScreen = 101;
constexpr int32_t kMjTablePlay = 7;
constexpr int32_t kMjRankingMissionType = 233;
constexpr float kMjLeaveFrames = 120.0f;

// The loaders the visit starts; a test replaces them to decide when the table's files are in.
struct MjResourceProbe {
    virtual ~MjResourceProbe() = default;
    virtual bool Loaded(const CFileBase* loader) const;
};
void MjSetResourceProbe(const MjResourceProbe* probe);
// Whether a loader the visit waits for has its file in (as the probe answers).
bool MjLoaderReady(const CFileBase* loader);

void MjVisitSetup();
void MjVisitTeardown();
void MjPostUpdate();
void MjDraw2D();
void MjDraw3D();
void MjDrawOpaque();
int32_t MjQueryPauseMode();

bool MjIsInputFree();
// The mouse while the keyboard and mouse are the device in use (and the table takes input), else null.
class InputMouse;
InputMouse* MjMouseInUse();
uint32_t MjPadHeld(uint32_t mask);
uint32_t MjPadTest(uint32_t mask);
uint32_t MjPadRepeat(uint32_t mask);
// Uses up this frame's press of the buttons in mask, so that one press answers one question.
void MjPadTake(uint32_t mask);
// The cursor rule of every mahjong list: moves with the pad, wraps on a fresh press; 0 for lists of fewer
// than two entries.
int32_t MjCursorUpDown(int32_t cursor, int32_t count);
int32_t MjCursorLeftRight(int32_t cursor, int32_t count);

MjRootTask* MjCreateRootTask();
void MjRootTaskInit(void* payload);
void MjRootTaskUpdate(void* payload);
// Starts the way out: the screen fades to black and the mission finishes after the fade.
void MjBeginLeaving();
