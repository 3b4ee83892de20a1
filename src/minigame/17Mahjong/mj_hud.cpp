/*
 * Draws the text side of the mahjong table's display: money, score changes, result lines, seat
 * messages, dora labels, standings and the ranking board. A drawing usually shows a layout object
 * through ShowObject, takes position and style from one of its nodes and prints with the shared
 * g_pFont, whose state carries over from one call to the next unless it is set again. What was
 * drawn is also kept in members such as lastStandings, yakuName and lastTotals, even when the
 * layout or the font is absent. The money board alone animates from its own state between frames,
 * so StartMoneyBoard has to set its starting amount first.
 */
#include "src/minigame/17Mahjong/mj_hud.h"

#include "src/minigame/17Mahjong/mj_com.h"
#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/util/number_text.h"

#include <cmath>
#include <cstdio>

#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace {
constexpr int32_t kHudMoneyCounter = 3;
constexpr int32_t kHudLinger = 120;
constexpr uint32_t kHudMoneyCue = 65538;
constexpr uint32_t kChangeNode = 0x104;
// Greater than the window depth 0xC000 (49152), which keeps the text in front of its window.
constexpr float kTextDepth = 53248.0f;
// The seat message's window: one line of size-24 text with its margins, under the text.
constexpr float kSeatMessageHeight = 48.0f;
constexpr uint16_t kSeatMessageWindowDepth = 0xC000;
// The money board's window: the caption's and the amount's line with the same margins, behind them.
constexpr float kMoneyWindowMargin = 16.0f;
constexpr float kMoneyWindowHeight = 48.0f;
constexpr uint16_t kMoneyWindowDepth = 0xC000;
// How far left of a board row's name its portrait sits.
constexpr float kBoardPortraitLeft = 72.0f;
constexpr const char* kHanUnit = "飜";
constexpr const char* kFuUnit = "符";
constexpr const char* kPlaceUnit = "位";
// A board row's nodes, four a row from the first: place, place unit, name, score.
constexpr uint32_t kBoardRowFirstNode = 0x101, kBoardRowScoreNode = 3;
// Rows take four nodes each from 0x101, so rows 0 to 7 fill 0x101 to 0x120 and end right below the
// up arrow. A ninth row would print onto the arrow and highlight nodes.
constexpr uint32_t kBoardUpArrow = 0x121, kBoardDownArrow = 0x122, kBoardHighlightNode = 0x123;
constexpr const char* kMoneyCaption = "総所持点棒";
constexpr const char* kHidePromptText = "<Action:Button_Square@Mahjong>ウィンドウを消す";
constexpr const char* kDoraLabel = "ドラ";
constexpr const char* kUraDoraLabel = "裏ドラ";
// This and the next two texts are used as snprintf formats, and so are the table entries that
// replace them: each must hold exactly one conversion, for an int32_t.
constexpr const char* kStreakFormat = "連続%2d回防衛中";
constexpr const char* kFirstDefenceFormat = "　　%2d回防衛中";
constexpr const char* kBestStreakFormat = "最高防衛回数　%2d回";
// Where the unit texts sit in the string table's mahjong unit list.
enum : int32_t {
    kUnitHan = 0, kUnitFu = 1, kUnitPlace = 3, kUnitDora = 4, kUnitUraDora = 5, kUnitMoneyCaption = 6,
    kUnitHidePrompt = 8, kUnitStreak = 9, kUnitFirstDefence = 10, kUnitBestStreak = 11,
};
// The string table's text of a unit-list entry; the built-in one while the table has none.
const char* HudUnitText(int32_t entry, const char* builtin) {
    // The range test guards the table lookup; an entry outside 0 to 15 counts as having no table
    // text.
    const char* bound = entry >= 0 && entry < 16 ? MahjongScoreUnitTexts[entry] : nullptr;
    return BoundOrBuiltIn(bound, builtin);
}

int32_t HudMoney() { return g_pSaveData != nullptr ? g_pSaveData->GetCounterFor(kHudMoneyCounter, GetCurrentProtagonist()) : 0; }
bool HudRankingMission() {
    const CMission* mission = GetCurrentMission();
    // No current mission counts as not being the ranking mission, so the money board also works
    // outside missions.
    return mission != nullptr && mission->m_kind == kMjRankingMissionType;
}
}  // namespace

namespace mng_mahjong {

// Without this call the display would count up from moneyShown's initial 0 to the whole amount
// held.
void CMj2D::StartMoneyBoard() {
    if (!HudRankingMission()) moneyShown = HudMoney();
}

// Moves the shown amount toward the saved money and decides whether the board is visible this
// frame. It counts on its own calls, so it must run once a frame. The saved money is only read;
// the animation lives in moneyShown, moneyStepCount and moneyLinger.
void CMj2D::DrawMoneyBoard(bool force) {
    lastForce = force ? 1 : 0;
    ++moneyBoards;
    moneyBoardShown = false;
    if (HudRankingMission()) return;
    const int32_t gap = HudMoney() - moneyShown;
    if (gap != 0) {
        const int32_t size = gap < 0 ? -gap : gap;
        // The step is chosen again from what is left and is never larger than it, so the count
        // cannot overshoot. A gap of 16,300 takes one step of 5,000 to 11,300, eleven of 1,000 to
        // 300, then three of 100. Below 100 the rest goes in one step.
        const int32_t step = size >= 15000 ? 5000 : size >= 1000 ? 1000 : size >= 100 ? 100 : size;
        // The counter is 0 when a gap first appears, so the first step and its sound come at once
        // and later ones every fourth frame.
        if (moneyStepCount++ % 4 == 0) {
            moneyShown += gap < 0 ? -step : step;
            MjPlaySE(kHudMoneyCue);
        }
        moneyLinger = kHudLinger;
        moneyBoardShown = true;
        return PrintMoneyBoard();
    }
    // Cleared so that the next change starts with an immediate step again.
    moneyStepCount = 0;
    // Lowered before it is tested, so the 120 frames include the last counting frame and 119 after
    // it.
    if (moneyLinger > 0) --moneyLinger;
    moneyBoardShown = force || moneyLinger > 0;
    if (moneyBoardShown) PrintMoneyBoard();
}

// Prints moneyShown as it stands. The order matters: the amount's size and the caption's width are
// measured first because the window depends on the width, and the window is drawn before either
// text.
void CMj2D::PrintMoneyBoard() {
    if (g_pFont == nullptr) return;
    constexpr int32_t kRight = 1168, kTop = 84;
    constexpr float kFit = 130.0f;
    char amount[32];
    std::snprintf(amount, sizeof amount, " %d", moneyShown);
    // The amount shrinks from 24 toward 15 until it fits its 130 pixels; the western form is measured at its
    // widest so the size does not jump while counting.
    const char* measured = GetLanguageIndex() == 3 ? "99,999,999" : amount;
    int32_t size = 24;
    g_pFont->ResetDrawState();
    // Size 15 is the floor and is taken without measuring, so a very long amount may still be
    // wider than 130 pixels.
    for (; size > 15; --size) {
        g_pFont->SetSize(size);
        if (g_pFont->GetTextWidth(measured) <= kFit) break;
    }
    moneyTextSize = size;
    g_pFont->m_z = kTextDepth;
    g_pFont->m_x = kRight;
    g_pFont->m_y = kTop;
    g_pFont->m_align = kFontAlignRight | kFontAlignTop;
    g_pFont->SetSize(24);
    const float captionWidth = g_pFont->GetTextWidth(HudUnitText(kUnitMoneyCaption, kMoneyCaption));
    moneyBoardWidth = captionWidth + kFit;
    // The window spans the caption and the amount's 130 pixels, its right edge a margin past the line's end.
    CSprPopupWindow window;
    window.SetSize(moneyBoardWidth + 2.0f * kMoneyWindowMargin, kMoneyWindowHeight);
    // The position is the window's centre. With a margin of 16 on both sides the right edge falls
    // at 1184 whatever the caption's width, and the height of 48 around y 96 spans 72 to 120.
    window.SetPosition(float(kRight) - moneyBoardWidth * 0.5f, float(kTop) + 12.0f, kMoneyWindowDepth);
    window.Draw();
    // The caption ends where the amount's 130 pixels begin, at x 1038, so it stays put while the
    // amount changes.
    g_pFont->m_x = kRight - int32_t(kFit);
    g_pFont->DrawText(HudUnitText(kUnitMoneyCaption, kMoneyCaption));
    g_pFont->SetSize(size);
    g_pFont->m_x = kRight;
    g_pFont->m_y = kTop;
    g_pFont->m_align = kFontAlignRight | kFontAlignTop;
    g_pFont->DrawText(amount);
}

// Records the seat's change first and prints it only when the prompt word has one of three bits
// set, so scoreChangeText is filled even when nothing is printed. A change of 0 clears the seat's
// entry.
void CMj2D::DrawScoreChange(int32_t delta, int32_t seat) {
    if (seat < 0 || seat > 3) return;
    scoreChangeText[seat][0] = '\0';
    scoreChangeColour[seat] = 0;
    if (delta == 0) return;
    char amount[20];
    // The magnitude is formatted without a sign; the sign comes from the format chosen below.
    FormatLargeNumber(amount, sizeof amount, delta < 0 ? -delta : delta, kMjPointsAmountKind, false);
    std::snprintf(scoreChangeText[seat], sizeof scoreChangeText[seat], delta > 0 ? "+%s" : "-%s", amount);
    scoreChangeColour[seat] = delta > 0 ? 0x72DC4Du : 0x5A4DDCu;
    if ((g_MjTable.promptFlags & (0x1 | 0x2 | 0x10)) == 0) return;
    const MjPlayer* player = MjSeatPlayer(seat);
    // Text and colour are stored by seat, but the plate object is chosen by the player's table
    // position, giving objects 10 to 13. The mask keeps the index in that range.
    const int32_t slot = (player != nullptr ? player->tablePosition : seat) & 3;
    PrintAtNode(MainObject(10 + slot), kChangeNode, scoreChangeText[seat], 24, 18, 0xFF000000u | scoreChangeColour[seat]);
}

void CMj2D::DrawYakuName(int32_t row, const char* text) {
    if (row < 0 || row >= 9) return;
    // Only the pointer is kept, so the text must stay valid for as long as yakuName may be read.
    yakuName[row] = text;
    yakuSlide[row] = 1.0f;
    PrintAtNode(ShowObject(7), 0x7010B + uint32_t(row), text, -1, -1, 0);
}
void CMj2D::DrawYakuLine(int32_t row, int32_t han) {
    // A row with no han is left untouched rather than printed as 0.
    if (row < 0 || row >= 9 || han <= 0) return;
    yakuHan[row] = han;
    char text[24];
    std::snprintf(text, sizeof text, GetLanguageIndex() == 3 ? "%d %s" : "%d%s", han, HudUnitText(kUnitHan, kHanUnit));
    PrintAtNode(ShowObject(7), 0x70101 + uint32_t(row), text, -1, -1, 0);
}
// Draws a name on its way to its row, for t from 0 to 1; t is not clamped. At t = 1 it stands
// exactly at the row's node in size 28.
void CMj2D::DrawYakuNameSliding(const char* text, int32_t row, float t) {
    if (row < 0 || row >= 9) return;
    yakuName[row] = text;
    // From the centre of the panel to the row's place, easing in.
    const float f = (1.0f + std::sin((270.0f + 90.0f * t) * 3.14159265f / 180.0f)) * t;
    // At t = 0 the sine is -1 and f is 0; at t = 1 the sine is 0 and f is 1. At t = 0.5 f is about
    // 0.146, so the name has covered some 15% of the way and its size is 52, between 56 and 28.
    yakuSlide[row] = f;
    CSEObj* panel = ShowObject(7);
    if (panel == nullptr || g_pFont == nullptr || text == nullptr) return;
    g_pFont->m_z = kTextDepth;
    // Loads the row's node into the font; the position it leaves there is read back as the end
    // point of the slide.
    panel->SetupFontFromNode(0x7010B + uint32_t(row), 0);
    const float toX = float(g_pFont->m_x), toY = float(g_pFont->m_y);
    g_pFont->m_x = int32_t(640.0f + (toX - 640.0f) * f);
    g_pFont->m_y = int32_t(332.0f + (toY - 332.0f) * f);
    g_pFont->SetSize(int32_t(std::lround(56.0f + (28.0f - 56.0f) * f)));
    g_pFont->DrawText(text);
}

// A missing object, font or text prints nothing, so callers pass ShowObject's result on unchecked.
// Size 0 or less, a negative alignment and colour 0 each mean keeping the node's own value.
void CMj2D::PrintAtNode(CSEObj* object, uint32_t node, const char* text, int32_t size, int32_t align, uint32_t colour) {
    if (object == nullptr || g_pFont == nullptr || text == nullptr) return;
    g_pFont->m_z = kTextDepth;
    // Must come before the overrides below, since it loads the node's style into the font and
    // would replace them.
    object->SetupFontFromNode(node, 0);
    if (size > 0) g_pFont->SetSize(size);
    if (align >= 0) g_pFont->m_align = align;
    if (colour != 0) g_pFont->m_colour = colour;
    g_pFont->DrawText(text);
}

// Moves a message from the slot's far point to its near point while it fades in. Slots 0 to 3 are
// bottom, right, top and left of the screen.
void CMj2D::DrawSeatMessage(const char* text, int32_t slot, int32_t frame) {
    constexpr float kFar[4][2] = {{640, 630}, {1120, 360}, {640, 90}, {160, 360}};
    constexpr float kNear[4][2] = {{640, 540}, {960, 360}, {640, 180}, {320, 360}};
    if (text == nullptr || slot < 0 || slot > 3) return;
    float t = float(frame) / 15.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    // Squaring makes the move start slowly. At frame 5, t is 1/3 and becomes 1/9, so slot 0 stands
    // at y 620 on its way from 630 to 540 with alpha about 28. From frame 15 on it rests at the
    // near point, fully opaque.
    t *= t;
    SeatMessage& m = lastSeatMessage;
    m.text = text;
    m.slot = slot;
    m.x = kFar[slot][0] + (kNear[slot][0] - kFar[slot][0]) * t;
    m.y = kFar[slot][1] + (kNear[slot][1] - kFar[slot][1]) * t;
    m.alpha = 255.0f * t;
    // Twelve pixels a half-width character (a full-width one counts two) and the window's margins.
    m.width = float(TextUnits(text)) * 12.0f + 32.0f;
    // The window fades in as it comes, and the text with it.
    CSprPopupWindow window;
    window.SetSize(m.width, kSeatMessageHeight);
    window.SetPosition(m.x, m.y, kSeatMessageWindowDepth);
    // The window takes its alpha as a fraction of 1, while the font wants 0 to 255 in the colour's
    // top byte.
    window.SetAlpha(t);
    window.Draw();
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_z = kTextDepth;
    g_pFont->m_x = int32_t(m.x);
    g_pFont->m_y = int32_t(m.y);
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    g_pFont->SetSize(24);
    g_pFont->m_colour = (uint32_t(m.alpha) << 24) | 0x00FFFFFFu;
    g_pFont->DrawText(text);
}

// Counts UTF-8 characters by their first byte and skips continuation bytes, so "3位" gives 1 + 2 =
// 3. Every character beyond ASCII counts two, accented letters included, and markup tags are
// counted like plain text.
int32_t CMj2D::TextUnits(const char* text) {
    int32_t units = 0;
    if (text == nullptr) return 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c < 0x80) units += 1;
        else if ((*c & 0xC0) != 0x80) units += 2;  // the lead byte of a multi-byte character
    }
    return units;
}

// Searching the seats once for each place sorts them by finalRank, which is 1-based. Seats sharing
// a rank would both be listed, in seat order. A seat has one rank, so the rows never exceed four;
// an empty seat or a rank outside 1 to 4 gives no row.
void CMj2D::DrawStandings() {
    standingRows = 0;
    for (int32_t place = 1; place <= 4; ++place)
        for (int32_t s = 0; s < 4; ++s) {
            const MjPlayer* p = MjSeatPlayer(s);
            if (p == nullptr || g_MjTable.seatInfo[s].finalRank != place) continue;
            StandingRow& row = lastStandings[standingRows++];
            row.place = place;
            row.seat = s;
            row.character = g_MjTable.seatInfo[s].character;
            row.colour = p->kind != kMjSeatHuman ? 1 : place == 1 ? 14 : 15;
            char amount[20];
            FormatLargeNumber(amount, sizeof amount, p->points < 0 ? -p->points : p->points, kMjPointsAmountKind, false);
            std::snprintf(row.pointsText, sizeof row.pointsText, p->points < 0 ? "-%s" : "%s", amount);
        }
    CSEObj* board = ShowObject(21);
    for (int32_t r = 0; r < standingRows; ++r) {
        const StandingRow& row = lastStandings[r];
        PrintBoardRow(board, r, row.place, row.colour, GetStrTbl14Text(0, row.character), row.pointsText, row.character);
    }
    if (board != nullptr) {
        // All rows fit on the board, so neither scroll arrow applies.
        board->SetNodeHidden(kBoardUpArrow, 1);
        board->SetNodeHidden(kBoardDownArrow, 1);
    }
}

// Fills one row of either board. Row 3, for example, uses nodes 0x10D for the place, 0x10E for its
// unit, 0x10F for the name and 0x110 for the score. A null or empty score leaves the fourth node
// alone, which lets DrawRanking use it for the trend badge.
void CMj2D::PrintBoardRow(CSEObj* board, int32_t row, int32_t place, int32_t colour, const char* name, const char* score,
                          int32_t character) {
    if (board == nullptr) return;
    const uint32_t base = kBoardRowFirstNode + 4 * uint32_t(row);
    // The row's portrait at three-eighths size, left of the name (the board gives it no node of its own).
    float nx = 0.0f, ny = 0.0f;
    if (NodeCentre(board, base + 2, nx, ny)) ShowPortrait(character, nx - kBoardPortraitLeft, ny, 0.375f, kTextDepth);
    char text[48];
    std::snprintf(text, sizeof text, "<Color:%d>%d", colour, place);
    PrintAtNode(board, base, text, -1, -1, 0);
    std::snprintf(text, sizeof text, "<Color:%d>%s", colour, HudUnitText(kUnitPlace, kPlaceUnit));
    PrintAtNode(board, base + 1, text, -1, -1, 0);
    PrintAtNode(board, base + 2, name, -1, -1, 0);
    if (score != nullptr && score[0] != '\0') PrintAtNode(board, base + kBoardRowScoreNode, score, -1, -1, 0);
    // The row's highlight frame: 2 the player on top, 1 the player elsewhere, 0 the others.
    board->SetNodeTime(kBoardHighlightNode + uint32_t(row), colour == 14 ? 2.0f : colour == 15 ? 1.0f : 0.0f);
}

// Builds the whole board in lastRanking first and then draws from it. The record is reset before
// the early return, so a call without a ladder or with no rows leaves an empty board instead of
// the previous one.
void CMj2D::DrawRanking(int32_t first, int32_t count) {
    RankingBoard& b = lastRanking;
    b = RankingBoard{};
    const mng_mahjong::CMjRanking* ladder = g_MjVisit.ranking;
    if (ladder == nullptr || count <= 0) return;
    first = first < 0 ? 0 : first;
    const int32_t player = ladder->protagonistCharacter;
    // Stops at the end of the ladder, so a page near the bottom may have fewer rows than asked
    // for. The count itself has to fit the layout's rows and the rows array.
    for (int32_t i = 0; i < count && first + i < CMjRanking::kPlaces; ++i) {
        RankingRow& row = b.rows[b.rowCount++];
        // The ladder counts places from 0; the row keeps the 1-based number that is printed.
        const int32_t place = first + i;
        row.place = place + 1;
        row.character = ladder->CharacterAt(place);
        // Entries are not indexed by place, so the trend is found by searching for the entry that
        // holds it.
        for (const CMjRanking::Entry& e : ladder->entries)
            if (e.place == place) row.trend = e.trend;
        row.colour = row.character != player ? 1 : place == 0 ? 14 : 15;
        std::snprintf(row.placeText, sizeof row.placeText, "<Color:%d>%d", row.colour, row.place);
    }
    b.upArrow = first >= 1;
    // False once the page reaches the last place: with a count of 8, that is from kPlaces - 8 on.
    b.downArrow = first < CMjRanking::kPlaces - count;
    const int32_t streak = ladder->streak;
    // The streak appears only on the page that shows the top place, and only while the protagonist
    // holds it. A streak of 1 uses the first-defence text, 2 to 99 the running-streak text, and
    // 100 or more the badge without a number.
    if (ladder->ProtagonistPlace() == 0 && streak > 0 && first == 0) {
        if (streak >= 100) {
            b.streakBadge = true;
        } else {
            b.streakShown = true;
            std::snprintf(b.streakText, sizeof b.streakText, streak >= 2 ? HudUnitText(kUnitStreak, kStreakFormat) : HudUnitText(kUnitFirstDefence, kFirstDefenceFormat), streak);
        }
    }
    // Capped at 99 to stay within the format's two digits. An empty bestText later means that no
    // line is printed.
    if (ladder->bestStreak > 0)
        std::snprintf(b.bestText, sizeof b.bestText, HudUnitText(kUnitBestStreak, kBestStreakFormat), ladder->bestStreak > 99 ? 99 : ladder->bestStreak);
    CSEObj* board = ShowObject(22);
    for (int32_t r = 0; r < b.rowCount; ++r) {
        const RankingRow& row = b.rows[r];
        PrintBoardRow(board, r, row.place, row.colour, GetStrTbl14Text(0, row.character), nullptr, row.character);
        if (board == nullptr) continue;
        // The score node holds the entry's trend badge, one frame a trend; the player's own is held back while
        // the streak shows instead. A row without a badge hides the one an earlier place left there.
        const uint32_t badgeNode = kBoardRowFirstNode + 4 * uint32_t(r) + kBoardRowScoreNode;
        const bool ownTop = b.streakShown || b.streakBadge;
        const bool badge = row.trend != 0 && !(ownTop && row.character == player);
        board->SetNodeHidden(badgeNode, badge ? 0 : 1);
        // Trends start at 1 and frames at 0, so trend 1 shows frame 0; trend 0 has no badge.
        if (badge) board->SetNodeTime(badgeNode, float(row.trend - 1));
    }
    if (board != nullptr) {
        board->SetNodeHidden(kBoardUpArrow, b.upArrow ? 0 : 1);
        board->SetNodeHidden(kBoardDownArrow, b.downArrow ? 0 : 1);
    }
    if (b.streakShown) PrintAtNode(ShowObject(26), 0x101, b.streakText, -1, -1, 0);
    if (b.streakBadge) ShowObject(27);
    if (b.bestText[0] != '\0' && g_pFont != nullptr) {
        g_pFont->ResetDrawState();
        g_pFont->m_z = kTextDepth;
        g_pFont->m_x = 736;
        g_pFont->m_y = 448;
        g_pFont->m_align = 9;
        g_pFont->SetSize(28);
        g_pFont->DrawText(b.bestText);
    }
}

// Fills waits with one entry for each kind that would complete the hand. Returning early for a
// hand that is not ready also meets the precondition of MjCanWinOnDiscardWhenReady. The tests
// reuse the shared evaluation context, so an earlier hand analysis does not survive this call.
bool CMj2D::ComputeWaits(int32_t seat) {
    waitCount = 0;
    hasWaits = false;
    // Readiness is the same for every kind: test it once, not 34 times a frame while riichi is declared.
    if (seat < 0 || seat >= kMjSeats || !MjIsReady(seat, &g_MjTable.seatTiles[seat])) return false;
    for (int32_t kind = 0; kind < 34; ++kind) {
        // Tile ids run four copies to a kind, so kind * 4 is the kind's first copy and stands for
        // all of them.
        const int32_t id = kind * 4;
        if (!MjCanWinOnDiscardWhenReady(seat, id, true, false)) continue;
        // Kinds with no unseen copy left are listed too, with their count of 0.
        waits[waitCount++] = Wait{id, MjUnseenCopies(0, g_MjTable.tiles[id].suit, g_MjTable.tiles[id].number)};
    }
    hasWaits = waitCount > 0;
    return hasWaits;
}

int32_t CMj2D::WaitsPanelHeight() const {
    if (waitCount <= 0) return 0;
    // The division rounds up to full rows of four: 1 to 4 kinds give 76 pixels, 5 give 120 and 13
    // give 208. The extra 32 is there whatever the number of rows.
    return 44 * ((waitCount - 1) / 4 + 1) + 32;
}

// A non-null text takes the place of the fu at the same node, and the recorded fu is then 0.
void CMj2D::DrawTotals(int32_t han, int32_t fu, int32_t points, const char* text) {
    lastTotals = Totals{true, han, text != nullptr ? 0 : fu, points, text};
    CSEObj* panel = ShowObject(7);
    char line[48];
    std::snprintf(line, sizeof line, GetLanguageIndex() == 3 ? "%d %s" : "%d%s", han, HudUnitText(kUnitHan, kHanUnit));
    PrintAtNode(panel, 0x116, line, -1, -1, 0);
    if (text == nullptr) std::snprintf(line, sizeof line, GetLanguageIndex() == 3 ? "%d %s" : "%d%s", fu, HudUnitText(kUnitFu, kFuUnit));
    PrintAtNode(panel, 0x117, text != nullptr ? text : line, -1, -1, 0);
    FormatLargeNumber(line, sizeof line, points, kMjPointsAmountKind, false);
    PrintAtNode(panel, 0x10A, line, -1, -1, 0);
}

void CMj2D::DrawHidePrompt() {
    hidePromptShown = true;
    CSEObj* panel = ShowObject(7);
    if (panel == nullptr || g_pFont == nullptr) return;
    g_pFont->m_z = kTextDepth;
    panel->SetupFontFromNode(0x10A, 0);
    // Mirrored about the centre line from the points.
    g_pFont->m_x = 1280 - g_pFont->m_x;
    g_pFont->DrawText(HudUnitText(kUnitHidePrompt, kHidePromptText));
}

// Label and tiles are separate calls: with labelOnly the label is printed and the recorded strip
// is left empty, otherwise the strip is filled and handed to DrawStripTiles.
void CMj2D::DrawDoraStrip(bool labelOnly) {
    doraLabel = true;
    if (labelOnly) PrintAtNode(ShowObject(7), 0x114, HudUnitText(kUnitDora, kDoraLabel), -1, -1, 0);
    doraStripCount = 0;
    if (labelOnly) return;
    const int32_t shown = g_MjTable.doraShown < 5 ? g_MjTable.doraShown : 5;
    // Dora indicators lie in the even dead-wall slots and ura-dora in the odd ones beside them:
    // three shown means slots 0, 2 and 4 here, and 1, 3 and 5 for the ura-dora.
    for (int32_t k = 0; k < shown; ++k) doraStrip[doraStripCount++] = g_MjTable.deadWall[2 * k];
    DrawStripTiles(0x114, doraStrip, doraStripCount, GetLanguageIndex() == 1 ? 3 : 2);
}

void CMj2D::DrawUraDoraStrip(bool labelOnly) {
    uraStripCount = 0;
    uraLabel = false;
    const int32_t n = UraDoraShown();
    if (n <= 0) return;
    uraLabel = true;
    if (labelOnly) return PrintAtNode(ShowObject(7), 0x115, HudUnitText(kUnitUraDora, kUraDoraLabel), -1, -1, 0);
    // UraDoraShown does not limit its result, so the bound of 5 here protects the strip array.
    for (int32_t k = 0; k < n && k < 5; ++k) uraStrip[uraStripCount++] = g_MjTable.deadWall[2 * k + 1];
    const int32_t language = GetLanguageIndex();
    DrawStripTiles(0x115, uraStrip, uraStripCount, language == 1 || language == 3 ? 4 : 3);
}

int32_t CMj2D::UraDoraShown() {
    const uint32_t rules = uint32_t(g_MjTable.rules.options);
    // Tested first, so the kan-ura rule has no effect without the ura-dora rule.
    if ((rules & kMjRuleUraDora) == 0) return 0;
    return (rules & kMjRuleKanUraDora) != 0 ? g_MjTable.doraShown : 1;
}

int32_t CMj2D::MenuNodes(int32_t count, uint32_t (&out)[5]) {
    // First node by menu size; entry 0 is never read. Each size has its own run of nodes, such as
    // 0x80103 to 0x80105 for three entries and 0x80106 to 0x80109 for four, except that a single
    // entry uses the first node of the two-entry menu.
    constexpr uint32_t kFirst[6] = {0, 0x80101, 0x80101, 0x80103, 0x80106, 0x8010A};
    // Any other count returns 0 and leaves the output array unwritten, so callers must go by the
    // returned number.
    if (count < 1 || count > 5) return 0;
    for (int32_t i = 0; i < count; ++i) out[i] = kFirst[count] + uint32_t(i);
    return count;
}

}  // namespace mng_mahjong
