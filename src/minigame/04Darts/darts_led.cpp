/*
 * Loads the darts LED pages and drives the stage's LED board with them or with texts built on the
 * spot. Update must be called repeatedly until the pack and then the pages are loaded; until a
 * page is loaded, showing it sends nothing. Output takes separate routes: hits and pages play as
 * animations through PlayText, game pages are set as a layer frame, and the cricket and numbers
 * boards go out as layer text. Only the layer text keeps a current and a previous copy for
 * resending.
 */
#include "src/minigame/04Darts/darts_led.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/file/file_archive.h"
#include "src/file/file_base.h"
#include "src/stage_parts/stage_parts_darts_led.h"

namespace MGDarts {

// This frame closes the text of a hit and is also what ResetText puts into both stored layer
// texts.
const char kLedBaseFrame[] =
    "(20Ao@@@B?@@@C?@@@D?@@@E?@@@F?@@@G?@@@H?@@@I?@@@J?@@@K?@@@L?@@@M?@@@N?@@@O?@@@P?@@@Q?@@@R?@@@S?@@@T?@@@)";
const char kLedPackPath[] = "data/minigame/darts/darts_led.par";

namespace {

constexpr char kLedPageFolder[] = "data/minigame/darts";
constexpr uint32_t kLedPackHeap = 12;
constexpr uint32_t kLedPageHeap = 2;
constexpr int32_t kLedNumbers = 20;

// Every page file name in byte order: a page's index is its position plus one.
const std::vector<std::string>& LedPageNames() {
    // Built on the first call and kept for the whole run, so the pointers LedPageName hands out
    // stay valid. The fixed names, the numbered ones and the 36 word pages make 267 entries.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        auto add = [&n](const char* format, auto... args) {
            char name[64];
            std::snprintf(name, sizeof name, format, args...);
            n.emplace_back(name);
        };
        for (const char* fixed :
             {"LED_ADVERTISE", "LED_BULL", "LED_BUST", "LED_CRI_ALL_CLOSE_BULL", "LED_CRI_CU_BULL",
              "LED_CRI_DEFAULT", "LED_CRI_NONE", "LED_CRI_OVERKILL", "LED_DEFAULT", "LED_EE_BULL", "LED_FINISH4",
              "LED_GAMECLEAR", "LED_HALFIT", "LED_HID_CR_FIND", "LED_INBULL", "LED_OFF", "LED_REMOVE_DARTS",
              "LED_SEVENS_HEAVEN_777", "LED_SEVENS_HEAVEN_ENDING", "LED_SIGHT", "LED_TRIPLE20"})
            add("%s.txt", fixed);
        for (int32_t i = 1; i <= kLedNumbers; ++i) {
            add("LED_CRI_ALL_CLOSE_%d.txt", i);
            add("LED_CRI_DOUBLE_%d.txt", i);
            add("LED_CRI_SINGLE_%d.txt", i);
            add("LED_CRI_SINGLE_%dI.txt", i);
            add("LED_CRI_TRI_%d.txt", i);
        }
        for (int32_t i = 15; i <= 20; ++i) add("LED_CRI_CU_%d.txt", i);
        for (int32_t p = 1; p <= 4; ++p) {
            for (int32_t i = 1; i <= kLedNumbers; ++i) add("LED_CRI_P%d_CLOSE_%d.txt", p, i);
            add("LED_CRI_P%d_CLOSE_BULL.txt", p);
            for (int32_t c = 1; c <= 3; ++c) add("LED_CRI_P%d_COUNT_%d.txt", p, c);
            add("LED_CRI_P%d_COUNT_NONE.txt", p);
            add("LED_REMOVE_%dPLAYER.txt", p);
        }
        for (char c = '0'; c <= '9'; ++c) add("LED_WORD_%c.txt", c);
        for (char c = 'A'; c <= 'Z'; ++c) add("LED_WORD_%c.txt", c);
        // LedPageIndex searches by halving, so it needs this order. It is not numeric:
        // LED_CRI_SINGLE_1.txt is followed by LED_CRI_SINGLE_10.txt, and LED_CRI_SINGLE_2.txt
        // comes only after LED_CRI_SINGLE_1I.txt. Adding or renaming a page shifts the index of
        // those sorted after it, so code should look indexes up by name rather than store them.
        std::sort(n.begin(), n.end());  // byte order
        return n;
    }();
    return names;
}

// The format must take exactly one integer. A name that is not in the list gives 0, which ShowPage
// reports and ignores.
int32_t PageOf(const char* format, int32_t number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return LedPageIndex(name);
}

// Appends text to out (a buffer of kLedTextBytes), cut at 255 bytes.
void AppendLed(char* out, const char* text) {
    const size_t used = std::strlen(out);
    if (used >= size_t(kLedTextBytes - 1)) return;
    // strncat adds its own terminator after the given number of characters, hence the limit of one
    // less than the buffer. With 250 bytes used, at most 5 more are taken.
    std::strncat(out, text, size_t(kLedTextBytes - 1) - used);
}

}  // namespace

// Indexes start at 1 so that 0 can mean no such page, for a null name as well.
int32_t LedPageIndex(const char* fileName) {
    if (fileName == nullptr) return 0;
    const auto& names = LedPageNames();
    const auto it = std::lower_bound(names.begin(), names.end(), std::string(fileName));
    return it != names.end() && *it == fileName ? int32_t(it - names.begin()) + 1 : 0;
}

const char* LedPageName(int32_t index) {
    const auto& names = LedPageNames();
    return index >= 1 && index <= int32_t(names.size()) ? names[size_t(index - 1)].c_str() : nullptr;
}

// Copies up to the first zero byte or up to size, whichever comes first, so the result is
// terminated even when the file's bytes are not.
std::string LedPageText(const void* buffer, uint32_t size) {
    if (buffer == nullptr) return {};
    const char* bytes = static_cast<const char*>(buffer);
    const void* zero = std::memchr(bytes, 0, size);
    return std::string(bytes, zero != nullptr ? size_t(static_cast<const char*>(zero) - bytes) : size_t(size));
}

DartsLedBoard::DartsLedBoard(bool loadPack) {
    // The minigame starts and ends on a board at rest, whatever the stage's own show left on it.
    ResetLedBoard();
    if (loadPack)
        m_pack = new CFileArchiveBase(kLedPackPath, kLedPackHeap, nullptr, kFileLoadAlloc);
    else
        m_state = kFailed;
}

DartsLedBoard::~DartsLedBoard() {
    for (CFileBase*& page : m_pages) {
        delete page;
        page = nullptr;
    }
    delete m_pack;
    m_pack = nullptr;
    ResetLedBoard();
}

// Steps the loading without blocking: each call returns early while something is still pending. A
// pack that fails ends the loading for good.
void DartsLedBoard::Update() {
    if (m_state == kLoadingPack) {
        if (m_pack == nullptr || !m_pack->IsLoaded()) return;
        if (m_pack->result != 1) {
            vqd::debug_print("darts LED pack %s failed to load\n", kLedPackPath);
            m_state = kFailed;
            return;
        }
        // Slot 0 of the page array stays out of use because page indexes start at 1. LedPageName
        // returns null past the end of its list, so kLedPageCount must not be larger than that
        // list.
        for (int32_t i = 1; i <= kLedPageCount; ++i) {
            char path[256];
            std::snprintf(path, sizeof path, "%s/darts_led/%s", kLedPageFolder, LedPageName(i));
            m_pages[i] = new CFileBase(path, kLedPageHeap, kFileLoadAlloc, 0);
        }
        // There is no return here, so the pages are checked for the first time in the same call
        // that creates them.
        m_state = kLoadingPages;
    }
    if (m_state == kLoadingPages) {
        for (int32_t i = 1; i <= kLedPageCount; ++i) {
            const CFileBase* page = m_pages[i];
            // Pages are checked in index order, so a failed page is reported only once those
            // before it have loaded.
            if (page == nullptr || !page->IsLoaded()) return;
            if (page->result != 1) {
                // A page that failed keeps the board loading, and says which one once.
                if (m_failedPage != i) vqd::debug_print("darts LED page %s failed to load\n", LedPageName(i));
                m_failedPage = i;
                return;
            }
        }
        // The pack is held until the last page has loaded and is released only then.
        delete m_pack;
        m_pack = nullptr;
        m_ready = 1;
        m_state = kReady;
    }
}

// Returns the page's raw bytes, owned by the board and not terminated, or null while the page is
// not usable. It looks at the single page and not at the board's state, so a page that is already
// loaded can be shown while others are still pending.
const char* DartsLedBoard::PageText(int32_t index) const {
    if (index < 1 || index > kLedPageCount || m_pages[index] == nullptr) return nullptr;
    const CFileBase* page = m_pages[index];
    if (!page->IsLoaded() || page->result != 1 || page->buffer == nullptr) return nullptr;
    return static_cast<const char*>(page->buffer);
}

void DartsLedBoard::PlayText(const char* text) {
    m_lastAnimation = text;
    PlayLedAnimation(text);
}

// A page's buffer is its text without a terminator: it is used with its length only.
void DartsLedBoard::PlayPageText(int32_t index) {
    const char* text = PageText(index);
    if (text == nullptr) return;
    PlayText(LedPageText(text, m_pages[index]->size).c_str());
}

// The page becomes the current one even if its text is not loaded yet and nothing was played, so
// ShowCurrentPage can play it later. An index out of range changes nothing.
void DartsLedBoard::ShowPage(int32_t index) {
    if (index < 1 || index > kLedPageCount) {
        vqd::debug_print("darts LED page %d does not exist\n", index);
        return;
    }
    PlayPageText(index);
    m_currentPage = index;
    // The log holds the last kPageLog pages; when it is full the oldest entry at the front makes
    // room.
    if (m_pageLog.size() == kPageLog) m_pageLog.erase(m_pageLog.begin());
    m_pageLog.push_back(index);
}

void DartsLedBoard::ShowCurrentPage() {
    if (m_currentPage >= 1 && m_currentPage <= kLedPageCount) PlayPageText(m_currentPage);
}

// Sets a layer frame instead of playing an animation, so the current page and the page log stay as
// they were. Any other game type leaves the board alone.
void DartsLedBoard::ShowGamePage(int32_t gameType) {
    const char* name = nullptr;
    if (gameType == kGameZeroOne || gameType == kGameCountUp || gameType == kGameShootOut)
        name = "LED_DEFAULT.txt";
    else if (gameType == kGameCricket)
        name = "LED_CRI_DEFAULT.txt";
    else if (gameType == kGameBullHunter)
        name = "LED_SIGHT.txt";
    if (name == nullptr) return;
    const int32_t index = LedPageIndex(name);
    if (const char* text = PageText(index)) SetLedLayerFrame(LedPageText(text, m_pages[index]->size).c_str());
}

void DartsLedBoard::ShowPageOfTable(int32_t i) {
    static const char* const kTable[4] = {"LED_DEFAULT.txt", "LED_CRI_DEFAULT.txt", "LED_EE_BULL.txt",
                                          "LED_SIGHT.txt"};
    if (i < 0 || i > 3) return;
    const int32_t index = LedPageIndex(kTable[i]);
    if (const char* text = PageText(index)) SetLedLayerFrame(LedPageText(text, m_pages[index]->size).c_str());
}

// Zero marks has a page of its own name, while 1 to 3 are put into the numbered name. Counts
// outside 0 to 3 are ignored.
void DartsLedBoard::ShowMarksCount(int32_t marks) {
    if (marks < 0 || marks > 3) return;
    ShowPage(marks == 0 ? LedPageIndex("LED_CRI_P1_COUNT_NONE.txt") : PageOf("LED_CRI_P1_COUNT_%d.txt", marks));
}

int32_t DartsLedBoard::HitPage(const DartsThrow& hit) {
    if (hit.isBull != 0) return LedPageIndex(hit.isInnerBull != 0 ? "LED_INBULL.txt" : "LED_BULL.txt");
    if (hit.number < 1 || hit.number > kLedNumbers) return 0;
    switch (hit.multiplier) {
    case 1:
        return PageOf(hit.isOuterSingle != 0 ? "LED_CRI_SINGLE_%d.txt" : "LED_CRI_SINGLE_%dI.txt", hit.number);
    case 2:
        return PageOf("LED_CRI_DOUBLE_%d.txt", hit.number);
    case 3:
        return PageOf("LED_CRI_TRI_%d.txt", hit.number);
    default:
        return 0;
    }
}

// Kinds 0 and 1 use the hit's page. Kinds 2 and 3 do so only if the dart counted for them and
// otherwise play a built text, and kind 4 keeps the page for bulls.
void DartsLedBoard::ShowDart(int32_t displayKind, const DartsThrow& hit) {
    switch (displayKind) {
    case 0:
    case 1:
        ShowHitPage(hit);
        break;
    case 2:
        if (hit.counted != 0)
            ShowHitPage(hit);
        else
            ShowHitText(hit);
        break;
    case 3:
        if (hit.shootOut[0] != 0)
            ShowHitPage(hit);
        else
            ShowHitText(hit);
        break;
    case 4:
        ShowBullHit(hit);
        break;
    default:
        break;
    }
}

void DartsLedBoard::ShowHitPage(const DartsThrow& hit) {
    const int32_t page = HitPage(hit);
    if (page != 0) ShowPage(page);
}

void DartsLedBoard::ShowBullHit(const DartsThrow& hit) {
    if (hit.isBull != 0)
        ShowHitPage(hit);
    else
        ShowHitText(hit);
}

// Puts one hit frame in front of the base frame and plays both as a single animation. A dart that
// is neither a bull nor on a number from 1 to 20 adds no hit frame, so only the base frame is
// played.
void DartsLedBoard::ShowHitText(const DartsThrow& hit) {
    char text[kLedTextBytes] = {};
    if (hit.isBull != 0) {
        AppendLed(text, hit.multiplier >= 2 ? "(01A@OO@)\n" : "(01APOO@)\n");
    } else if (hit.number >= 1 && hit.number <= kLedNumbers) {
        const char* format = nullptr;
        switch (hit.multiplier) {
        case 1:
            format = hit.isOuterSingle != 0 ? "(01%c4OO@)\n" : "(01%c1OO@)\n";
            break;
        case 2:
            format = "(01%c8OO@)\n";
            break;
        case 3:
            format = "(01%c2OO@)\n";
            break;
        default:
            return;  // no hit frame for this multiplier: nothing is sent
        }
        std::snprintf(text, sizeof text, format, GetLedAddress(hit.number));
    }
    AppendLed(text, kLedBaseFrame);
    PlayText(text);
}

// Keeps one step of history: after sending A and then B, the previous text is A. The copy has to
// come before the overwrite, and text must not point into m_currentText, because formatting a
// buffer into itself is undefined.
void DartsLedBoard::SendText(const char* text) {
    std::memcpy(m_previousText, m_currentText, sizeof m_previousText);
    std::snprintf(m_currentText, sizeof m_currentText, "%s", text);
    SetLedLayerText(1, m_currentText);
}

// Builds one layer text with an entry for each of the 20 numbers and the bull. Targets hold codes,
// which are the number minus one with 20 for the bull, so 15 is stored as 14. Marks are indexed by
// player and then by the target's slot.
void DartsLedBoard::ShowCricketBoard(int32_t viewer, const int32_t (*marks)[7], const int32_t* targets,
                                     const int32_t* hidden, int32_t targetCount) {
    char segments[kLedTextBytes] = {};
    int32_t count = 0;
    // A player's marks have seven columns, so a larger count would read past them.
    targetCount = std::clamp(targetCount, 0, 7);
    for (int32_t code = 0; code <= kLedNumbers; ++code) {
        const bool bull = code == kLedNumbers;
        const char a = bull ? 0 : GetLedAddress(code + 1);
        char seg[16];
        auto one = [&](const char* numberFormat, const char* bullBytes) {
            if (bull)
                std::snprintf(seg, sizeof seg, "%s", bullBytes);
            else
                std::snprintf(seg, sizeof seg, numberFormat, a);
            AppendLed(segments, seg);
            count += 1;
        };
        // This form addresses the number twice and therefore counts as two in the header. With
        // three targets closed by the viewer alone, the header count is 18 + 3 * 2 = 24.
        auto two = [&](const char* numberFormat, const char* bullText) {
            if (bull)
                std::snprintf(seg, sizeof seg, "%s", bullText);
            else
                std::snprintf(seg, sizeof seg, numberFormat, a, a);
            AppendLed(segments, seg);
            count += 2;
        };
        int32_t slot = -1;
        for (int32_t i = 0; targets != nullptr && i < targetCount; ++i)
            if (targets[i] == code) {
                slot = i;
                break;
            }
        // Codes that are not targets, hidden slots and missing marks all get the same entry.
        if (slot < 0 || (hidden != nullptr && hidden[slot] == 1) || marks == nullptr) {
            one("%c?A@B", "A`A@B");
            continue;
        }
        const int32_t v = marks[0][slot];
        const int32_t w = marks[1][slot];
        // Three marks close a target. Both players closing it is tested first, since the viewer's
        // own case would otherwise hide it. A target closed only by the other player falls through
        // to the open form.
        if (v >= 3 && w >= 3)
            one("%c?@AB", "A`@AB");
        else if (viewer == 0 && v >= 3)
            two("%c5FFF%c:O@@", "A@HOLAPO@@");
        else if (viewer == 1 && w >= 3)
            two("%c5AEE%c:@@O", "A@HOLAP@@O");
        else
            one("%c?@@@", "A`@@@");
    }
    char text[kLedTextBytes];
    // The count must match the entries appended. The longest board, seven doubled entries of 10
    // bytes and fourteen of 5, takes 140 bytes, so AppendLed never cuts it here.
    std::snprintf(text, sizeof text, "(%02d%s)", count, segments);
    SendText(text);
}

// The record holds 21 flags for each player, so player 1 starts at index 21, followed by
// per-player values read at 44 and 46. It must therefore have at least 48 entries.
void DartsLedBoard::ShowNumbersBoard(int32_t player, const int32_t* record) {
    if (record == nullptr || player < 0 || player > 1) return;
    if (record[44 + player] != 0 && record[46 + player] == 0) {
        // Sent straight to the layer and not through SendText, so the stored texts do not change
        // and ResendText still sends the board stored before it.
        SetLedLayerText(1,
                        "(37A_O@@B7CFIB8O@@C7CFIC8O@@D7CFID8O@@E7CFIE8O@@F?O@@G7CFIG8O@@H7CFIH8O@@I7CFII8O@@J7CFIJ8O@@"
                        "K?O@@L7CFIL8O@@M7CFIM8O@@N7CFIN8O@@O7CFIO8O@@P?O@@Q7CFIQ8O@@R7CFIR8O@@S7CFIS8O@@T7CFIT8O@@A@"
                        "IO@)");
        return;
    }
    char segments[kLedTextBytes] = {};
    for (int32_t i = 0; i <= kLedNumbers; ++i) {
        const bool lit = record[21 * player + i] != 0;
        char seg[16];
        if (i == kLedNumbers)
            std::snprintf(seg, sizeof seg, "%s", lit ? "A`@@A" : "A`@@@");
        else
            std::snprintf(seg, sizeof seg, lit ? "%c?@@A" : "%c?@@@", GetLedAddress(i + 1));
        AppendLed(segments, seg);
    }
    char text[kLedTextBytes];
    std::snprintf(text, sizeof text, "(%02d%s)", 21, segments);
    SendText(text);
}

// Both copies are set, so either resend gives the base frame until SendText is next called.
void DartsLedBoard::ResetText() {
    std::snprintf(m_previousText, sizeof m_previousText, "%s", kLedBaseFrame);
    std::snprintf(m_currentText, sizeof m_currentText, "%s", kLedBaseFrame);
    SetLedLayerText(1, kLedBaseFrame);
}

void DartsLedBoard::ShowBaseFrame() { PlayText(kLedBaseFrame); }
void DartsLedBoard::ResendText() { SetLedLayerText(1, m_currentText); }
// Only sends the older text again; the two stored copies are not swapped, so ResendText still
// returns to the newer one.
void DartsLedBoard::ResendPreviousText() { SetLedLayerText(1, m_previousText); }
void DartsLedBoard::StopAnimation() { StopLedAnimation(); }

}  // namespace MGDarts
