// The darts machine's LED scoreboard: loads the machine's 267 LED pages from their pack, plays a page, shows
// where a dart hit and the cricket state, and builds the small LED texts of its own. The display itself
// (frames into lit segments) belongs to the darts board stage part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/04Darts/darts_board.h"

class CFileArchiveBase;
class CFileBase;

namespace MGDarts {

constexpr int32_t kLedPageCount = 267;
constexpr int32_t kLedTextBytes = 256;  // 255 characters and the terminator
extern const char kLedBaseFrame[];
extern const char kLedPackPath[];

// The page index (1-267) of a page file name ("LED_BUST.txt"), 0 when there is no such page.
int32_t LedPageIndex(const char* fileName);
// The file name of page i (1-267), or null.
const char* LedPageName(int32_t index);

// The text of a loaded page: its bytes up to the first zero byte, never beyond its size.
std::string LedPageText(const void* buffer, uint32_t size);

class DartsLedBoard {
public:
    enum State : int32_t { kFailed = 0, kLoadingPack = 2, kLoadingPages = 3, kReady = 4 };

    // Starts loading the pack; loadPack false leaves the board without pages (never ready).
    explicit DartsLedBoard(bool loadPack = true);
    ~DartsLedBoard();
    DartsLedBoard(const DartsLedBoard&) = delete;
    DartsLedBoard& operator=(const DartsLedBoard&) = delete;

    void Update();
    bool IsReady() const { return m_ready != 0; }

    // Plays page 1-267 (another index is refused) and makes it the current page.
    void ShowPage(int32_t index);
    void ShowCurrentPage();
    void ShowGamePage(int32_t gameType);
    void ShowPageOfTable(int32_t i);
    void ShowMarksCount(int32_t marks);
    // Where a dart hit, by display kind (0 count-up, 1 "01", 2 cricket, 3 shoot-out, 4 bull hunter).
    void ShowDart(int32_t displayKind, const DartsThrow& hit);
    void ShowHitPage(const DartsThrow& hit);
    void ShowBullHit(const DartsThrow& hit);
    void ShowHitText(const DartsThrow& hit);
    // marks: both players' marks on the seven targets.
    void ShowCricketBoard(int32_t viewer, const int32_t (*marks)[7], const int32_t* targets, const int32_t* hidden,
                          int32_t targetCount);
    // record: 42 flags (21 a player), then at 44 + player and 46 + player two flags of the player.
    void ShowNumbersBoard(int32_t player, const int32_t* record);
    void ResetText();
    void ShowBaseFrame();
    void ResendText();
    void ResendPreviousText();
    void StopAnimation();

    // The page of a hit record (0 for a miss).
    static int32_t HitPage(const DartsThrow& hit);
    // The text of a loaded page, null when it has not loaded.
    const char* PageText(int32_t index) const;

    int32_t m_state = kLoadingPack;
    int32_t m_ready = 0;
    CFileArchiveBase* m_pack = nullptr;
    CFileBase* m_pages[kLedPageCount + 1] = {};
    int32_t m_currentPage = 0;
    char m_previousText[kLedTextBytes] = {};
    char m_currentText[kLedTextBytes] = {};
    // The last text handed to the display as an animation (what the machine plays), for checking.
    std::string m_lastAnimation;
    int32_t m_failedPage = 0;  // the page whose failure was last reported
    // The last pages ShowPage was asked to play, oldest first (at most kPageLog), for checking.
    static constexpr size_t kPageLog = 16;
    std::vector<int32_t> m_pageLog;

private:
    void SendText(const char* text);
    void PlayPageText(int32_t index);
    void PlayText(const char* text);
};

}  // namespace MGDarts
