/*
 * Runs one seat of the table through a round: it takes the bet, animates the bet shown, keeps the
 * roll's icon faces, settles back into the holdings and draws the seat's panel. A set-up call
 * empties the seat and leaves its seat id at -1, so the panel binds only after the id has been
 * assigned. The bet leaves the holdings when it is made, and settlement returns whatever the shown
 * bet has become. The table's per-frame update moves and places the panel parts, the label and the
 * roll icon, while the texts are drawn by a separate call from the same fields.
 */
#include "src/minigame/08Tintiro/tintiro_entity.h"

#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/util/number_text.h"
#include "src/action/action_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

#include <iterator>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Colour 0 makes the bet text leave out its colour tag altogether.
int32_t SignColour(float v) { return v > 0.0f ? 15 : v < 0.0f ? 5 : 0; }

// The panel's throw numbers and no-score words: the loaded string table's entry, or the built-in text while
// the table gives none.
enum PanelText : size_t { kFirstThrow, kSecondThrow, kThirdThrow, kNoScore, kOutOfBowl };
// The enum value indexes both the loaded table and the built-in list, so the order of all three
// must stay the same.
const char* PanelTextOf(PanelText which) {
    static constexpr const char* kBuiltIn[std::size(DiceThrowTexts)] = {"一投目", "二投目", "三投目", "出目なし",
                                                                        "ションベン"};
    const char* text = DiceThrowTexts[which];
    return BoundOrBuiltIn(text, kBuiltIn[which]);
}

}  // namespace

// Call it each frame with the same d. The bet itself stays unchanged meanwhile, which keeps the
// target fixed. The step is d / 54, so a bet of 540 with d = -540 drops by 10 a frame and reaches
// 0 after about 54 frames.
int32_t CTintiroEntity::MoveShownBet(float d) {
    const float target = bet + d;
    bool arrived;
    if (d > 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet >= target;
    } else if (d < 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet <= target;
    } else {
        // Nothing to move: a shown bet left below its bet would otherwise never arrive.
        arrived = true;
    }
    // Lands exactly on the target, because the last step can pass it or rounding can leave a
    // remainder.
    if (arrived) shownBet = target;
    // The banker's colour follows the sign of its running total, so it can change during a
    // transfer. A player's colour follows the direction of this transfer.
    colour = isBanker ? SignColour(shownBet) : SignColour(d);
    return arrived ? 1 : 0;
}

// The position in this table is the row number, which also picks the opponent's name in RowName.
// Moving a row would therefore give its talk id, kind and style to another name.
const TintiroOpponentRow kTintiroOpponents[10] = {
    {0x103000C, 4, TintiroBetStyle::kPlain},  {0x1030016, 4, TintiroBetStyle::kCareful},
    {0x1030017, 5, TintiroBetStyle::kSteady}, {0x1030018, 6, TintiroBetStyle::kCareful},
    {0x1030019, 7, TintiroBetStyle::kSteady}, {0x103001A, 8, TintiroBetStyle::kBold},
    {0x103001B, 9, TintiroBetStyle::kTimid},  {0x103001C, 10, TintiroBetStyle::kCareful},
    {0x103001D, 11, TintiroBetStyle::kBold},  {0x103001E, 12, TintiroBetStyle::kTimid},
};

namespace {
namespace tintiro_seat {

constexpr char kNoName[] = "無名";
// Indexed by the protagonist's kind, 0 to 3.
constexpr int32_t kProtagonistTalkIds[4] = {0x103001F, 0x1030025, 0x1030026, 0x1030027};

}  // namespace tintiro_seat
}  // namespace

CTintiroEntity::CTintiroEntity() = default;
CTintiroEntity::~CTintiroEntity() = default;

// A result label takes precedence over the banker or player label. SetPanelLabel clears the
// result, which brings the role back for a new round.
int32_t CTintiroEntity::LabelFrame() const {
    if (label == tintiro::kLabelWon) return 2;
    if (label == tintiro::kLabelLost) return 3;
    if (label == tintiro::kLabelEven) return 4;
    if (panelLabel == kPanelBanker) return 0;
    if (panelLabel == kPanelPlayer) return 1;
    return -1;
}

// Clears the layout and the bound mark too, so a caller has to set the layout afterwards, and the
// next table frame with a valid seat id reads the panel's positions afresh. The label object is
// kept.
void CTintiroEntity::Reset() {
    seatId = -1;
    talkId = 0;
    kind = 0;
    std::memcpy(name, tintiro_seat::kNoName, sizeof tintiro_seat::kNoName);
    isBanker = isThrowing = isDone = false;
    label = 0;
    panelLabel = 0;
    bet = shownBet = 0.0f;
    SetRollCode(0);
    colour = 0;
    holdings = CTintiroEnemy::kStartHoldings;
    panelsOut = false;
    panelBound = panelMoving = false;
    rollIconRolling = false;
    layout = nullptr;
}

void CTintiroEntity::SetupOpponent(CCSEObjAll* tableLayout) {
    Reset();
    holdings = CTintiroEnemy::kStartHoldings;
    layout = tableLayout;
}

// Since an empty text changes nothing, a seat whose opponent has no name in the string table keeps
// the one it had.
void CTintiroEntity::SetName(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    std::snprintf(name, sizeof name, "%s", text);
}

// Codes 11-16 are a point, 21-26 three equal dice, 27 gives 3-2-1 and 28 gives 6-5-4. Every other
// code hides all three dice, and DrawTexts puts a word there for codes 0 and 1.
void CTintiroEntity::SetRollCode(int32_t code) {
    rollCode = code;
    int32_t faces[3] = {2, 3, 4};
    bool shown[3] = {false, false, false};
    if (code >= 11 && code <= 16) {
        // A point shows on the middle die; the outer two stay hidden.
        const int32_t n = code - 10;
        // The hidden outer dice get a face other than the point: code 11 gives 2, 1, 2 and code 14
        // gives 1, 4, 1.
        faces[0] = faces[2] = n == 1 ? 2 : 1;
        faces[1] = n;
        shown[1] = true;
    } else if (code >= 21 && code <= 26) {
        faces[0] = faces[1] = faces[2] = code - 20;
        shown[0] = shown[1] = shown[2] = true;
    } else if (code == 27 || code == 28) {
        const int32_t low = code == 27 ? 1 : 4;
        faces[0] = low + 2;
        faces[1] = low + 1;
        faces[2] = low;
        shown[0] = shown[1] = shown[2] = true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        iconFaces[i] = faces[i];
        iconShown[i] = shown[i];
    }
}

// The shown bet may be negative here, which takes further points from the holdings. It must have
// finished moving, since its current value is what gets settled.
void CTintiroEntity::ApplySettlement() {
    const bool isPlayer = dynamic_cast<CTintiroHodan*>(this) != nullptr;
    // Added as doubles because a float cannot hold every whole number up to the holdings limit.
    if (static_cast<double>(holdings) + static_cast<double>(shownBet) > 0.0) {
        // The fraction is dropped towards zero: a shown bet of 696.5 gives back 696. With 100 held
        // and -99.5 shown, 99 is taken and 1 remains, so this branch does not go below zero.
        const int32_t back = static_cast<int32_t>(shownBet);
        // Summed in 64 bits so that the limit is applied before the value is narrowed.
        const int64_t sum = static_cast<int64_t>(holdings) + back;
        holdings = static_cast<int32_t>(sum < kHoldingsMax ? sum : kHoldingsMax);
        if (isPlayer && back != 0 && g_pSaveData != nullptr)
            g_pSaveData->AddCounter(CTintiroHodan::kCounterKind, back, back > 0 ? 0x10000000u : 0x40000000u, 0, 4);
        // What the player takes back from the table counts towards the points won at it.
        if (isPlayer && shownBet > 0.0f) AddTintiroPointsWon(back);
    } else {
        // The seat is broke. For the player the saved counter is emptied by exactly what it still
        // holds, so that it agrees with the holdings.
        holdings = 0;
        if (isPlayer && g_pSaveData != nullptr) {
            const int32_t held = g_pSaveData->GetCounter(CTintiroHodan::kCounterKind);
            if (held > 0) g_pSaveData->AddCounter(CTintiroHodan::kCounterKind, -held, 0x80000000u, 0, 4);
        }
    }
    colour = 0;
    // With both bets cleared, settling again before the next bet adds nothing.
    shownBet = 0.0f;
    bet = 0.0f;
}

void CTintiroHodan::SetupPlayer(CCSEObjAll* tableLayout) {
    Reset();
    holdings = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kCounterKind) : 0;
    layout = tableLayout;
}

// A protagonist number outside 0-3 is treated as 0, which keeps the talk id lookup within its four
// entries.
void CTintiroHodan::SetProtagonist() {
    const int32_t p = GetCurrentProtagonist();
    kind = p >= 0 && p <= 3 ? p : 0;
    talkId = tintiro_seat::kProtagonistTalkIds[kind];
    SetName(GetCurrentProtagonistName());
    holdings = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kCounterKind) : 0;
}

// Each rate is matched within 0.1 because it arrives as a float. A rate in none of the bands, such
// as 3.0, gets 200.
int32_t CTintiroHodan::LargestBet(float rate) {
    if (rate >= 4.9f && rate <= 5.1f) return 1000;
    if (rate >= 3.9f && rate <= 4.1f) return 800;
    if (rate >= 2.4f && rate <= 2.6f) return 500;
    return 200;
}

// Called every frame until it returns 1. The first call sets the window up, later ones copy the
// value being typed into the shown bet, and the call that finds it decided takes the bet and
// closes the window.
int32_t CTintiroHodan::UpdateBet(float payoutRate) {
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    if (window == nullptr) {
        // The table brings the window back up in the same frame; the bet waits for it.
        stakeOpened = false;
        return 0;
    }
    // Also sets the window up again when it is neither open nor decided, as the bet could
    // otherwise not be finished.
    if (!stakeOpened || (window->m_betFlags & (kMinigameBetOpen | kMinigameBetDecided)) == 0) {
        window->Setup(LargestBet(payoutRate), kCounterKind, 0);
        stakeOpened = true;
    }
    shownBet = static_cast<float>(window->m_value);
    if ((window->m_betFlags & kMinigameBetDecided) == 0) return 0;
    // The window has taken the bet out of the points held and lowered its holdings by it.
    holdings = window->m_holdings;
    bet = shownBet = static_cast<float>(window->m_value);
    window->Deactivate(0);
    // Makes the next round's first call set the window up anew with that round's limit.
    stakeOpened = false;
    return 1;
}

// A row outside the table falls back to row 0, so the lookups below stay in range.
void CTintiroEnemy::Fill(int32_t opponentRow, int32_t startHoldings) {
    row = opponentRow >= 0 && opponentRow < 10 ? opponentRow : 0;
    talkId = kTintiroOpponents[row].talkId;
    kind = kTintiroOpponents[row].kind;
    SetName(RowName(row));
    holdings = startHoldings;
}

const char* CTintiroEnemy::RowName(int32_t opponentRow) {
    // Row n is entry n + 4 of the opponents' names, the entries counted from 1.
    const size_t index = size_t(opponentRow) + 3;
    // The sign needs its own test: row -1 would wrap round to index 2 and pass the size check.
    if (opponentRow < 0 || index >= std::size(CasinoOpponentNameTexts)) return nullptr;
    const char* text = CasinoOpponentNameTexts[index];
    return text != nullptr && text[0] != '\0' ? text : nullptr;
}

// Looks the style up by the name on the seat, not by its row. Row 0 is not asked, but its style is
// the plain one returned at the end anyway.
TintiroBetStyle CTintiroEnemy::StyleOfName(const char* seatName) {
    static constexpr int32_t kAskedRows[9] = {5, 8, 1, 3, 7, 6, 9, 2, 4};
    if (seatName == nullptr) return TintiroBetStyle::kPlain;
    for (int32_t r : kAskedRows) {
        // A name the string table does not give matches nobody.
        const char* rowName = RowName(r);
        if (rowName != nullptr && std::strcmp(rowName, seatName) == 0) return kTintiroOpponents[r].style;
    }
    return TintiroBetStyle::kPlain;
}

// Each style's all-in limit is at least its least bet, so a bet raised to the least is still
// covered by the holdings. Keep that relation when changing the numbers.
void CTintiroEnemy::ChooseBet(bool playerIsBanker) {
    const int32_t h = holdings;
    const bool p = playerIsBanker;
    bool allIn = false;
    int32_t spread = 6, least = 0;
    switch (StyleOfName(name)) {
    case TintiroBetStyle::kBold: allIn = h <= 40 || (p && h <= 100); spread = 16; least = 40; break;
    case TintiroBetStyle::kCareful: allIn = h <= 20 || (p && h <= 50); spread = 6; least = 20; break;
    case TintiroBetStyle::kTimid: allIn = h <= 20 || (p && h <= 50); spread = 3; least = 20; break;
    case TintiroBetStyle::kSteady: allIn = h <= 30 || (p && h <= 50); spread = 6; least = 30; break;
    case TintiroBetStyle::kPlain: break;
    }
    float b;
    if (allIn) {
        b = static_cast<float>(h);
    } else {
        // The share starts at 5 percent and spans the spread: 5-20 for bold, 5-7 for timid, 5-10
        // for the others. A careful seat holding 300 that draws 5 percent gets 15, which is raised
        // to 20.
        const int32_t percent = Random15() % spread + 5;
        // The share keeps its fraction; the holdings give up the whole points of it.
        b = static_cast<float>(percent) * static_cast<float>(h) / 100.0f;
        if (b < static_cast<float>(least)) b = static_cast<float>(least);
    }
    // Reached by a plain seat with few points, as its least is 0: 5 percent of 15 is 0.75, so it
    // stakes all 15.
    if (b < 1.0f) b = static_cast<float>(h);
    if (b > 1000.0f) b = 1000.0f;
    bet = shownBet = b;
    // With 9,950 held and 7 percent drawn, the bet is 696.5 and the holdings drop by 696 to 9,254.
    holdings = h - static_cast<int32_t>(b);
}

// Only the bet is coloured, and the tag stands outside the padded field so that it does not count
// towards the seven columns.
void CTintiroEntity::FormatBetText(char* out, size_t size) const {
    const int32_t shown = static_cast<int32_t>(shownBet);
    if (GetLanguageIndex() == 3) {
        char a[32], b[32];
        FormatLargeNumberWestern(a, sizeof a, shown, 7, false);  // a kind without a unit word
        FormatLargeNumberWestern(b, sizeof b, holdings, 7, false);
        if (colour != 0) std::snprintf(out, size, "<Color:%d>%7s<Color:Default> / %7s", colour, a, b);
        else std::snprintf(out, size, "%7s / %7s", a, b);
    } else if (colour != 0) {
        std::snprintf(out, size, "<Color:%d>%7d<Color:Default> / %7d", colour, shown, holdings);
    } else {
        std::snprintf(out, size, "%7d / %7d", shown, holdings);
    }
}

void CTintiroEntity::DrawTexts(CCSEObjAll* layout, int32_t n) const {
    CSEObj* box = layout != nullptr ? layout->GetObj(BoxObject()) : nullptr;
    if (box == nullptr || g_pFont == nullptr) return;
    box->SetupFontFromNode(4, 0);
    g_pFont->Printf("%s", name);
    char text[128];
    FormatBetText(text, sizeof text);
    box->SetupFontFromNode(5, 0);
    g_pFont->Printf("%s", text);
    if (isThrowing && n >= 1 && n <= 3) {
        box->SetupFontFromNode(6, 0);
        g_pFont->Printf("%s", PanelTextOf(static_cast<PanelText>(kFirstThrow + size_t(n - 1))));
    }
    // The roll code is also 0 before the seat has thrown, so the no-score word has to wait for
    // isDone.
    if (isDone && (rollCode == 0 || rollCode == 1)) {
        CSEObj* icon = layout->GetObj(RollIconObject());
        if (icon == nullptr) return;
        icon->SetupFontFromNode(0x101, 0);
        // Set after the node's font set-up, so that these values are the ones in force when the
        // word is printed.
        g_pFont->m_colour = 0xFFFFFFFFu;
        g_pFont->SetSize(24);
        if (rollCode == 1) g_pFont->m_x -= 20;
        g_pFont->Printf("<Color:6>%s<Color:Default>", PanelTextOf(rollCode == 0 ? kNoScore : kOutOfBowl));
    }
}

// Seat 0 uses objects 10, 11 and 9, seat 3 uses 1, 2 and 0. Wherever the objects stand now becomes
// their rest position, so they must not be displaced when this runs. Only the box is required; a
// part not found rests at 0, 0 and is skipped when placed.
bool CTintiroEntity::BindPanel() {
    if (layout == nullptr || seatId < 0 || seatId > 3) return false;
    const int32_t objects[3] = {BoxObject(), RollIconObject(), BoxObject() - 1};
    CSEObj* box = layout->GetObj(objects[0]);
    if (box == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i) {
        PanelPart& part = panelParts[i];
        part.object = objects[i];
        CSEObj* o = layout->GetObj(objects[i]);
        part.rest[0] = o != nullptr ? o->m_x : 0.0f;
        part.rest[1] = o != nullptr ? o->m_y : 0.0f;
        for (int32_t k = 0; k < 2; ++k) part.current[k] = part.target[k] = part.rest[k];
    }
    panelBound = true;
    return true;
}

// Seat 0 goes +470 in y, seat 1 -470 in x, seat 2 -470 in y and seat 3 +470 in x. Targets are
// measured from rest, so a repeated call does not push the panel further.
void CTintiroEntity::SlidePanel() {
    if (!panelBound) return;
    static constexpr float kAway[4][2] = {{0, kSlideDistance}, {-kSlideDistance, 0}, {0, -kSlideDistance}, {kSlideDistance, 0}};
    for (PanelPart& part : panelParts) {
        part.target[0] = part.rest[0] + kAway[seatId & 3][0];
        part.target[1] = part.rest[1] + kAway[seatId & 3][1];
    }
    panelMoving = true;
    panelsOut = true;
}

// Changes only the stored positions; the objects follow at the next UpdatePanelParts, which places
// them even when nothing moves.
void CTintiroEntity::ResetPanel() {
    for (PanelPart& part : panelParts)
        for (int32_t k = 0; k < 2; ++k) part.current[k] = part.target[k] = part.rest[k];
    panelMoving = false;
    panelsOut = false;
}

// The layout must be set, as it is used here without a test; TableUpdate checks it first.
void CTintiroEntity::UpdatePanelParts() {
    if (panelMoving) {
        bool still = true;
        for (PanelPart& part : panelParts) {
            for (int32_t k = 0; k < 2; ++k) {
                const float gap = part.target[k] - part.current[k];
                // Closing 0.3 of the gap each frame (470 leaves 329, then about 230) only
                // approaches the target, so a gap within 1/128 is snapped shut to let the movement
                // end.
                if (std::fabs(gap) <= 1.0f / 128.0f) {
                    part.current[k] = part.target[k];
                } else {
                    part.current[k] += gap * 0.3f;
                    still = false;
                }
            }
        }
        if (still) panelMoving = false;
    }
    for (const PanelPart& part : panelParts)
        if (CSEObj* o = layout->GetObj(part.object)) o->SetPosition(part.current[0], part.current[1]);
}

void CTintiroEntity::TableUpdate() {
    if (layout == nullptr) return;
    if (labelObject == nullptr) {
        // The label is an instance of its own, drawn over the panels.
        labelObject = std::make_unique<CSEObj>(layout->GetSlot(), 12, 0);
        labelObject->m_priority = 0xA000;
        // The panel's own work starts on the following frame.
        return;
    }
    if (!panelBound && !BindPanel()) return;
    UpdatePanelParts();
    if (CSEObj* box = layout->GetObj(panelParts[0].object)) box->SetHidden(0);
    if (CSEObj* indicator = layout->GetObj(panelParts[2].object)) {
        const bool show = isThrowing;
        // Restarted once, when it is first shown.
        if (show && indicator->IsHidden()) indicator->Restart(0);
        indicator->SetHidden(show ? 0 : 1);
    }
    // The label at the box's label anchor, restarted when it changes.
    float at[2] = {};
    if (CSEObj* box = layout->GetObj(panelParts[0].object)) {
        box->AttachNodePosition(7, at, 1);
        box->Evaluate();
    }
    labelObject->SetPosition(at[0], at[1]);
    const int32_t frame = LabelFrame();
    if (frame != shownLabelFrame) {
        shownLabelFrame = frame;
        labelObject->Restart(0);
    }
    // Undoes the hiding done by IdleUpdate. From here on, node 5 alone decides whether a label is
    // seen.
    labelObject->SetHidden(0);
    if (frame < 0) {
        labelObject->SetNodeHidden(5, 1);
    } else {
        labelObject->SetNodeHidden(5, 0);
        labelObject->SetNodePattern(5, float(frame));
    }
    // The roll icon's dice roll until the seat has thrown, then show the faces of the roll (frames 0-5 for
    // faces 1-6).
    if (CSEObj* icon = layout->GetObj(panelParts[1].object)) {
        static constexpr uint32_t kDiceNodes[3] = {0x001, 0x101, 0x201};
        if (!isDone && !rollIconRolling) {
            // Once a round: the faces of the last roll are let go and the rolling animations start again.
            rollIconRolling = true;
            for (uint32_t node : kDiceNodes) {
                if (CSENodeRecord* r = icon->FindNode(node)) r->flags &= ~kCseNodeFrozen;
                // The animation id holds the object in the upper 16 bits and the node in the
                // lower: object 11 with node 0x101 gives 0xB0101.
                icon->SetAnim(int32_t(uint32_t(panelParts[1].object) * 0x10000u + node), 0);
            }
        }
        // Rearms the start above for the next round, once isDone has been cleared.
        if (isDone) rollIconRolling = false;
        for (int32_t i = 0; i < 3; ++i) {
            if (!isDone) {
                // While rolling, all three dice are shown, whichever ones the last roll code had
                // hidden.
                icon->SetNodeHidden(kDiceNodes[i], 0);
                continue;
            }
            icon->SetNodeHidden(kDiceNodes[i], iconShown[i] ? 0 : 1);
            icon->SetNodePattern(kDiceNodes[i], float(iconFaces[i] - 1));
        }
    }
}

// Does nothing until a table frame has bound the panel, because the parts have no object numbers
// before that.
void CTintiroEntity::IdleUpdate() {
    if (!panelBound || layout == nullptr) return;
    for (const PanelPart& part : panelParts)
        if (CSEObj* o = layout->GetObj(part.object)) o->Restart(0);
    if (labelObject != nullptr) labelObject->SetHidden(1);
}
