// The step before the match: loads the chosen position file, shows the options window (take-backs, clock),
// decides how the first mover is found and builds the path of the CPU's opening book.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CCSEObjAll;
class CFileBase;
class CSIXAXISListener;
class CSpriteSelectWindow;

namespace mng_shogi {

constexpr float kDefaultShogiTime = 300.0f;
constexpr int32_t kOptionBlinkFrames = 45;
constexpr int32_t kOptionWaitFrames = 46;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueChoice = 0x10002;
constexpr uint32_t kCueConfirm = 0x10003;
constexpr uint32_t kCueLocked = 0x1001d;
constexpr uint32_t kCueDecide = 0x1001e;
constexpr const char* kSenteBookFolder = "data/minigame/shogi/sente";
constexpr const char* kGoteBookFolder = "data/minigame/shogi/gote";

// The book file of a CPU playing pattern ("" for the patterns that play without one).
const char* BookFileOfPattern(int32_t pattern);

class CActionShogiSetCpuData : public CActionShogiBase {
public:
    using Phase = void (CActionShogiSetCpuData::*)();
    enum { kCursorTakeBack = 0, kCursorClock = 1, kCursorStart = 2 };

    CActionShogiSetCpuData();
    ~CActionShogiSetCpuData() override;
    void Draw() override;
    void Update() override;
    int32_t QueryPauseMode() override;

    void LoadPosition(const char* path);
    // Copies the position record into the match's copy.
    void StoreRecord();

    void ParsePhase();
    void BoardWaitPhase();
    void OptionsPhase();
    void WaitPhase();
    void DecidePhase();
    void BookPhase();

    // The option steps the options phase takes from the pad and the mouse.
    void MoveCursor(int32_t delta, bool fresh);
    void ChooseValue(int32_t value);
    void Confirm();
    // The options under the held mouse button: each choice's rectangle picks it, the start item's confirms.
    void PointWithMouse();

    Phase phase = nullptr;
    CActionShogiManager* manager = nullptr;
    CFileBase* loader = nullptr;
    uint8_t* record = nullptr;
    char bookPath[260] = {};
    CSIXAXISListener* listener = nullptr;
    int32_t cursor = 0;
    int32_t firstMoverSide = 0;
    float timeValue = kDefaultShogiTime;
    CSpriteSelectWindow* window = nullptr;
    int32_t takeBackChoice = 0;
    int32_t clockChoice = 1;
    CCSEObjAll* layout = nullptr;
    int32_t frameCounter = 0;
    int32_t blinkCounter = 0;
    int32_t takeBackLock = 0;
    int32_t parseFailed = 0;  // a file that arrived but is no position record
    // Where the layout puts the two option names and the start item (screen units), kept up to date by the
    // layout once it is built.
    float takeBackNode[2] = {};
    float clockNode[2] = {};
    float startNode[2] = {};
    int32_t nodesAttached = 0;
};

}  // namespace mng_shogi
