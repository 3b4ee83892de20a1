// The onlookers' lines around the baccarat table while a card is squeezed: rows of
// "data/minigame/bakara/gallery_message.bin" chosen by the squeezed card's rank and the squeeze's progress,
// risen from the bottom of the screen in balloons at six fixed spots.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"
#include "src/minigame/07Bowling/shtl_list.h"

class CSprPopupTextList;

namespace CardGame {
class CCard;
}

namespace mng_bakara {

constexpr const char* kGalleryPath = "data/minigame/bakara/gallery_message.bin";
constexpr int32_t kGalleryTextGroup = 175;
constexpr int32_t kGalleryColumns = 4;
constexpr uint32_t kGalleryChosenAtOnce = 50;
constexpr int32_t kGallerySpots = 6;
constexpr int32_t kGalleryConditionBytes = 64;
constexpr int32_t kGalleryTextBytes = 256;

enum GalleryLineState : int32_t {
    kGalleryFree = 0,
    kGalleryChosen = 1,
    kGalleryWaiting = 2,
    kGalleryShown = 3,
    kGalleryDone = 4,
};

class CGalleryFile final : public CFileCSV {
public:
    CGalleryFile(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileCSV(path, heapCategory, loadMode) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    void* table = nullptr;
};

class CGalleryPopUpMsg {
public:
    virtual ~CGalleryPopUpMsg() = default;
    char condition[kGalleryConditionBytes] = {};
    float threshold = 0.0f;
    int32_t showKind = 2;
    char text[kGalleryTextBytes] = {};
    int32_t state = kGalleryFree;
};

using GalleryList = shtl::List<CGalleryPopUpMsg, kGalleryChosenAtOnce>;

struct GallerySpot {
    float startX, endX, startY, endY, frames, hold;
    CGalleryPopUpMsg* line = nullptr;
    int32_t slot = 0;
    int32_t busy = 0;
};

class CGalleryMessage {
public:
    CGalleryMessage();
    virtual ~CGalleryMessage() { Release(); }
    CGalleryMessage(const CGalleryMessage&) = delete;
    CGalleryMessage& operator=(const CGalleryMessage&) = delete;

    int32_t Init();
    // 1 once the lines are built; the call that builds them answers 0.
    int32_t PollLoaded();
    bool IsReady() { return file == nullptr && built == 0 ? true : PollLoaded() == 1; }
    void Reset();
    void Choose(const CardGame::CCard* card, float progress);
    // The same choice by rank index 0-12 (A, 2-10, J, Q, K); any other rank chooses nothing.
    void ChooseRank(int32_t rank, float progress);
    void Update();
    void Draw();
    void Release();
    // Builds the lines from a prepared table (none, or one short of the four columns: no lines).
    void BuildLines(const void* table);

    CGalleryFile* file = nullptr;
    CGalleryPopUpMsg* lines = nullptr;
    CSprPopupTextList* balloons = nullptr;
    int32_t built = 0;
    int32_t lineCount = 0;
    GalleryList active;
    GalleryList pending;
    GallerySpot spots[kGallerySpots];
    int32_t draws = 0;

private:
    void ShowLine(CGalleryPopUpMsg* line);
    // The choice's working lists, kept from one squeeze frame to the next rather than made anew each call.
    GalleryList candidates;
    GalleryList same;
};

}  // namespace mng_bakara
