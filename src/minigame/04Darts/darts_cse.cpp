/*
 * Base of the darts screens: it sets up a layout project, draws texts by display mode, manages the
 * award rows and offers helpers that show numbers by hiding nodes and setting their frames. Update
 * retries the setup until it succeeds and then calls OnLayoutReady once; before that DrawTexts
 * draws nothing. The award list is built first, then filled from a game result, and finally
 * cleared, which deletes the cloned rows. The number helpers tolerate a null object, so a screen
 * can call them for objects its layout lacks.
 */
#include "src/minigame/04Darts/darts_cse.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/msg/language_index.h"

namespace MGDarts {

namespace {

constexpr const char* kDefaultNames[2] = {"PLAYER 1", "PLAYER 2"};

int32_t ClampValue(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Shows value on the nodes of `places` places (highest first), leading places beyond its digits hidden.
void ShowPlaces(CSEObj* obj, int32_t value, const uint32_t* nodes, int32_t places, int32_t maximum) {
    if (obj == nullptr) return;
    // Clamping to the largest value the places can hold keeps each digit right: 120 on two places
    // shows 99.
    const int32_t v = ClampValue(value, 0, maximum);
    int32_t digits = 1;
    for (int32_t rest = v / 10; rest != 0; rest /= 10) ++digits;
    int32_t divisor = 1;
    for (int32_t i = 1; i < places; ++i) divisor *= 10;
    for (int32_t i = 0; i < places; ++i, divisor /= 10) {
        // For 47 on three places, digits is 2, so the hundreds node is hidden and the others get
        // frames 4 and 7. Zero counts as one digit and still shows a 0.
        const bool shown = places - i <= digits;
        MGDartsCse::SetNodeHidden(obj, nodes[i], shown ? 0 : 1);
        if (shown) MGDartsCse::SetNodeFrame(obj, nodes[i], (v / divisor) % 10);
    }
}

// The game modes in which the darts screens hold their animations.
bool IsHoldingMode() {
    // Without an action manager the mode reads as 0, which does not hold.
    const uint32_t mode = g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0;
    return mode == 3 || mode == 4;
}

}  // namespace

bool HasOverlay() { return g_pActionManager != nullptr && g_pActionManager->HasOverlayWindow(); }

// A full list refuses the reference and returns false. The caller then still has the reference,
// including any clone it owns.
bool DartsCseObjList::Append(const DartsCseObjRef& ref) {
    if (count >= kDartsAwardRows) return false;
    items[count++] = ref;
    return true;
}

// An index outside 0-5 gives an empty project name instead of reading past the table. The award
// array is sized here once while later loops ask PlayerCount() again, so that count must not grow
// during the object's life.
MGDartsCse::MGDartsCse(int32_t projectIndex, int32_t solo)
    : CCSEObjAll(projectIndex >= 0 && projectIndex < 6 ? kDartsProjects[projectIndex] : "", 0), m_solo(solo) {
    for (int32_t p = 0; p < 2; ++p) std::snprintf(m_names[p], kDartsNameBytes, "%s", kDefaultNames[p]);
    m_awardRows = new DartsCsePlayerAwards[PlayerCount()];
}

MGDartsCse::~MGDartsCse() {
    delete[] m_awardRows;
    if (g_pFont != nullptr) g_pFont->ReleaseAltPages();
}

void MGDartsCse::Update() {
    if (m_ready != 0) return;
    // A result of 0 means the setup is not done yet, and the next Update tries again.
    if (Setup(1) == 0) return;
    const int32_t count = GetObjectCount();
    for (int32_t i = 0; i < count; ++i) SetObjPriority(GetObj(i), kDartsScreenPriority);
    // Set before the hook runs, so code called from OnLayoutReady already sees the screen as
    // ready.
    m_ready = 1;
    OnLayoutReady();
}

// Only hides the objects. m_ready stays set, so a later Update neither repeats the setup nor shows
// them again.
void MGDartsCse::Suspend() {
    const int32_t count = GetObjectCount();
    for (int32_t i = 0; i < count; ++i) SetObjHidden(GetObj(i), 1);
}

void MGDartsCse::SetPlayerName(int32_t player, const char* text) {
    if (player < 0 || player > 1) return;
    // Longer names are cut to what the field holds.
    std::snprintf(m_names[player], kDartsNameBytes, "%s", text != nullptr ? text : "");
}

int32_t MGDartsCse::PlayerNameSize() {
    const int32_t language = GetLanguageIndex();
    return language == 2 ? 18 : language == 3 ? 21 : 24;
}

// Returns the stored buffer, so the text changes with the next SetPlayerName. A bad index gives an
// empty string, never null.
const char* MGDartsCse::GetPlayerName(int32_t player) const {
    return player >= 0 && player <= 1 ? m_names[player] : "";
}

// Unlike the name lookup, this returns null for a player outside the count, so callers must test
// it.
const DartsCsePlayerAwards* MGDartsCse::GetAwardRows(int32_t player) const {
    return player >= 0 && player < PlayerCount() ? &m_awardRows[player] : nullptr;
}

void MGDartsCse::DrawTexts() {
    if (m_ready == 0) return;
    const bool hold = IsHoldingMode();
    const int32_t count = GetObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        CSEObj* obj = GetObj(i);
        // Hidden objects are skipped and keep whatever held flag they had. For visible ones the
        // flag is rewritten on each draw, so a hold set elsewhere on a visible object does not
        // last outside the holding modes.
        if (obj == nullptr || obj->IsHidden()) continue;
        if (hold)
            obj->m_flags |= kCseHeld;
        else
            obj->m_flags &= ~kCseHeld;
    }
    switch (m_displayMode) {
    case 1: DrawGameText(); break;
    case 2: DrawTurnText(); break;
    case 3:
        // The result texts give way to a window that owns the screen.
        if (!HasOverlay()) DrawResultText();
        break;
    default: break;
    }
    // Drawn last and for any display mode, even while the result texts are held back.
    DrawOverlayText();
}

void MGDartsCse::ShowObject(int32_t index, int32_t hidden) { SetObjHidden(GetObj(index), hidden); }

// ---- award list

void MGDartsCse::BuildAwardList() {
    const int32_t rows = GetAwardRowCount();
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        DartsCsePlayerAwards& a = m_awardRows[p];
        // The first player's first row borrows the layout's own object; the other rows, and the
        // whole list of the second player, are clones. A second build without ClearAwardList would
        // append to the existing rows.
        AppendObjRefs(&a.nameRows, GetAwardNameObject(), rows, p != 0);
        AppendObjRefs(&a.countRows, GetAwardCountObject(), rows, p != 0);
        for (int32_t k = 0; k < a.nameRows.count; ++k) StopObj(a.nameRows.items[k].obj);
        for (int32_t k = 0; k < a.countRows.count; ++k) StopObj(a.countRows.items[k].obj);
    }
    const int32_t anchor = GetAwardAnchorObject();
    // Without the anchor object the rows still exist but are left where they are.
    if (GetObj(anchor) == nullptr) return;
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        DartsCsePlayerAwards& a = m_awardRows[p];
        for (int32_t k = 0; k < rows; ++k) {
            float x = 0.0f, y = 0.0f;
            GetNodePosition(anchor, GetAwardNameAnchor(p, k), &x, &y);
            if (k < a.nameRows.count) MoveObjTo(a.nameRows.items[k].obj, x, y);
            // Reset so that the count lookup starts from zero like the name lookup, not from the
            // name's position.
            x = y = 0.0f;
            GetNodePosition(anchor, GetAwardCountAnchor(p, k), &x, &y);
            if (k < a.countRows.count) MoveObjTo(a.countRows.items[k].obj, x, y);
        }
    }
}

void MGDartsCse::ShowAwardList(const DartsGameResult& result) {
    const uint32_t* nameNodes = nullptr;
    const int32_t nameNodeCount = GetAwardNameNodes(&nameNodes);
    const int32_t rows = GetAwardRowCount();
    const int32_t nameAnim = GetAwardNameAnim();
    const int32_t countAnim = GetAwardCountAnim();
    const uint32_t countNode = GetAwardCountNode();
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        DartsCsePlayerAwards& a = m_awardRows[p];
        for (int32_t k = 0; k < a.nameRows.count; ++k) PlayObjAnim(a.nameRows.items[k].obj, nameAnim);
        for (int32_t k = 0; k < a.countRows.count; ++k) PlayObjAnim(a.countRows.items[k].obj, countAnim);
        // Must follow the animation start, because PlayObjAnim unhides the object. Hiding first
        // would leave the unused rows visible.
        for (int32_t k = 0; k < a.nameRows.count; ++k) SetObjHidden(a.nameRows.items[k].obj, 1);
        for (int32_t k = 0; k < a.countRows.count; ++k) SetObjHidden(a.countRows.items[k].obj, 1);
        int32_t used = 0;
        // Awards are packed into rows in kind order, skipping those not earned. Counts of 0, 2, 0,
        // 1 put kind 1 with a 2 in the first row and kind 3 with a 1 in the second. Kinds that
        // come after the rows run out are not listed.
        for (int32_t award = 0; award < kDartsAwardKinds && used < rows; ++award) {
            const int32_t times = result.awards[p][award];
            if (times <= 0) continue;
            if (used < a.nameRows.count) {
                CSEObj* name = a.nameRows.items[used].obj;
                SetObjHidden(name, 0);
                if (nameNodes != nullptr) SelectNode(name, nameNodes, nameNodeCount, award);
            }
            if (used < a.countRows.count) {
                CSEObj* count = a.countRows.items[used].obj;
                SetObjHidden(count, 0);
                SetNodeFrame(count, countNode, times);
            }
            // Advances even when one of the two lists is shorter, which keeps a name and its count
            // on the same row.
            ++used;
        }
    }
}

void MGDartsCse::ClearAwardList() {
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        DartsCsePlayerAwards& a = m_awardRows[p];
        // Clones are deleted while borrowed layout objects are only forgotten. Resetting the
        // counts afterwards lets BuildAwardList start from empty lists.
        for (int32_t k = 0; k < a.nameRows.count; ++k) ReleaseObjRef(&a.nameRows.items[k]);
        for (int32_t k = 0; k < a.countRows.count; ++k) ReleaseObjRef(&a.countRows.items[k]);
        a.nameRows.count = 0;
        a.countRows.count = 0;
    }
}

// ---- object utilities

void MGDartsCse::PlayObjAnim(CSEObj* obj, int32_t anim) {
    if (obj == nullptr) return;
    // Starting an animation also releases the hold and shows the object, so a caller that wants it
    // hidden must hide it afterwards.
    obj->m_flags &= ~kCseHeld;
    obj->SetHidden(0);
    obj->SetAnim(anim, 0);
}

void MGDartsCse::PlayAnim(int32_t index, int32_t anim, int32_t next) {
    CSEObj* obj = GetObj(index);
    if (obj == nullptr) return;
    PlayObjAnim(obj, anim);
    // A next of -1 means no follow-up animation.
    if (next != -1) obj->SetNextAnim(next, 0);
}

void MGDartsCse::SetObjHidden(CSEObj* obj, int32_t hidden) {
    if (obj != nullptr) obj->SetHidden(hidden);
}

void MGDartsCse::StopObj(CSEObj* obj) {
    if (obj != nullptr) obj->Stop();
}

void MGDartsCse::Stop(int32_t index) { StopObj(GetObj(index)); }

void MGDartsCse::SetNodeHidden(CSEObj* obj, uint32_t node, int32_t hidden) {
    // The node value 0xFFFFFFFF stands for no node, so callers can pass it for a part that a
    // layout does not have.
    if (obj != nullptr && node != 0xFFFFFFFFu) obj->SetNodeHidden(node, hidden);
}

void MGDartsCse::SetNodesHidden(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t hidden) {
    for (int32_t i = 0; i < count; ++i) SetNodeHidden(obj, nodes[i], hidden);
}

// An index outside the list matches nothing and hides all the nodes.
void MGDartsCse::SelectNode(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t selected) {
    for (int32_t i = 0; i < count; ++i) SetNodeHidden(obj, nodes[i], i == selected ? 0 : 1);
}

void MGDartsCse::SetNodeFrame(CSEObj* obj, uint32_t node, int32_t frame) {
    // The digit displays pass the digit itself as the frame, so frame 7 of a digit node has to
    // show a 7.
    if (obj != nullptr && node != 0xFFFFFFFFu) obj->SetNodeTime(node, float(frame));
}

void MGDartsCse::SetNodesFrame(CSEObj* obj, const uint32_t* nodes, int32_t count, int32_t frame) {
    for (int32_t i = 0; i < count; ++i) SetNodeFrame(obj, nodes[i], frame);
}

// x and y are both input and result: if the object is missing they keep the values the caller gave
// them.
void MGDartsCse::GetNodePosition(int32_t index, uint32_t node, float* x, float* y) {
    CSEObj* obj = GetObj(index);
    if (obj == nullptr) return;
    float position[2] = {*x, *y};
    obj->AttachNodePosition(node, position, 1);
    obj->Evaluate();
    *x = position[0];
    *y = position[1];
}

void MGDartsCse::MoveObjTo(CSEObj* obj, float x, float y) {
    if (obj == nullptr) return;
    obj->SetTransform(x, y, 1.0f, 1.0f);
    obj->ApplyTransform();
}

void MGDartsCse::SetObjPriority(CSEObj* obj, uint16_t value) {
    if (obj != nullptr) obj->m_priority = value;
}

void MGDartsCse::PlaceFontAtNode(int32_t index, uint32_t node) {
    if (CSEObj* obj = GetObj(index)) obj->SetupFontFromNode(node, 0);
}

// A clone is marked as owned, so ReleaseObjRef deletes it; a borrowed object stays with the
// layout. A missing source object gives an empty reference.
DartsCseObjRef MGDartsCse::MakeObjRef(int32_t index, bool clone) {
    DartsCseObjRef ref;
    if (clone) {
        if (GetObj(index) == nullptr) return ref;
        ref.obj = new CSEObj(GetSlot(), index, 0);
        ref.owned = 1;
    } else {
        ref.obj = GetObj(index);
    }
    return ref;
}

void MGDartsCse::AppendObjRefs(DartsCseObjList* list, int32_t index, int32_t count, bool cloneFirst) {
    // The list stays as it was when the layout lacks the object, which is why callers loop over
    // the list's count and not the requested rows.
    if (GetObj(index) == nullptr) return;
    // Clones start hidden and held, as every clone of the family does: a row shows only once the result
    // display gives it an award.
    for (int32_t i = 0; i < count && list->count < kDartsAwardRows; ++i)
        list->Append(MakeObjRef(index, i != 0 || cloneFirst));
}

void MGDartsCse::ReleaseObjRef(DartsCseObjRef* ref) {
    if (ref->owned != 0) delete ref->obj;
    // Clearing both fields makes a second release of the same reference do nothing.
    ref->obj = nullptr;
    ref->owned = 0;
}

// ---- number displays

uint32_t MGDartsCse::HideRefs(DartsCseObjRef* refs, int32_t count) {
    // Bit i records that reference i was visible before the call: visible references 0 and 2 give
    // mask 5. Passing the mask to ShowRefs brings back just those. References from index 32 on do
    // not fit the mask and are left alone.
    uint32_t mask = 0;
    for (int32_t i = 0; i < count && i < 32; ++i) {
        CSEObj* obj = refs[i].obj;
        if (obj == nullptr) continue;
        if (!obj->IsHidden()) mask |= 1u << i;
        obj->SetHidden(1);
    }
    return mask;
}

// Shows the marked references and leaves the others untouched, so those hidden before HideRefs
// stay hidden.
void MGDartsCse::ShowRefs(DartsCseObjRef* refs, int32_t count, uint32_t mask) {
    for (int32_t i = 0; i < count && i < 32; ++i)
        if ((mask & (1u << i)) != 0) SetObjHidden(refs[i].obj, 0);
}

void MGDartsCse::SetRefsHidden(DartsCseObjRef* refs, int32_t count, int32_t hidden) {
    for (int32_t i = 0; i < count; ++i) SetObjHidden(refs[i].obj, hidden);
}

void MGDartsCse::PlaceAtNode(CSEObj* obj, CSEObj* anchorObj, uint32_t node) {
    if (obj == nullptr || anchorObj == nullptr) return;
    float at[2] = {0.0f, 0.0f};
    anchorObj->AttachNodePosition(node, at, 1);
    anchorObj->Evaluate();
    obj->SetPosition(at[0], at[1]);
}

void MGDartsCse::ShowNumber2(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones) {
    const uint32_t nodes[2] = {tens, ones};
    ShowPlaces(obj, value, nodes, 2, 99);
}

// Keeps the leading zero, which a fraction needs: 7 shows as 07, where ShowNumber2 shows only the
// 7.
void MGDartsCse::ShowNumber2Padded(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones) {
    const int32_t v = ClampValue(value, 0, 99);
    SetNodeHidden(obj, tens, 0);
    SetNodeHidden(obj, ones, 0);
    SetNodeFrame(obj, tens, v / 10);
    SetNodeFrame(obj, ones, v % 10);
}

void MGDartsCse::ShowNumber3(CSEObj* obj, int32_t value, const uint32_t nodes[3]) {
    ShowPlaces(obj, value, nodes, 3, 999);
}
void MGDartsCse::ShowNumber4(CSEObj* obj, int32_t value, const uint32_t nodes[4]) {
    ShowPlaces(obj, value, nodes, 4, 9999);
}
void MGDartsCse::ShowNumber5(CSEObj* obj, int32_t value, const uint32_t nodes[5]) {
    ShowPlaces(obj, value, nodes, 5, 99999);
}

// The two node sets are alternatives for the same number, so the unused one is hidden each time;
// otherwise the digits of an earlier value would remain when it crosses 100.
void MGDartsCse::ShowNumber2or3(CSEObj* obj, int32_t value, const uint32_t three[3], const uint32_t two[2]) {
    if (value >= 100) {
        ShowNumber3(obj, value, three);
        SetNodesHidden(obj, two, 2, 1);
    } else {
        ShowNumber2(obj, value, two[0], two[1]);
        SetNodesHidden(obj, three, 3, 1);
    }
}

void MGDartsCse::ShowNumber3or4(CSEObj* obj, int32_t value, const uint32_t four[4], const uint32_t three[3],
                                const uint32_t two[2]) {
    // Below 1000 only the four-digit set is settled here, and the next helper chooses between the
    // other two.
    if (value >= 1000) {
        ShowNumber4(obj, value, four);
        SetNodesHidden(obj, three, 3, 1);
        SetNodesHidden(obj, two, 2, 1);
    } else {
        SetNodesHidden(obj, four, 4, 1);
        ShowNumber2or3(obj, value, three, two);
    }
}

// Hands smaller values down the chain, each step hiding its own set. For 450 the five and four
// sets are hidden, the three set shows 4, 5, 0 and the two set is hidden.
void MGDartsCse::ShowNumber5or4(CSEObj* obj, int32_t value, const uint32_t five[5], const uint32_t four[4],
                                const uint32_t three[3], const uint32_t two[2]) {
    if (value > 9999) {
        ShowNumber5(obj, value, five);
        SetNodesHidden(obj, four, 4, 1);
        SetNodesHidden(obj, three, 3, 1);
        SetNodesHidden(obj, two, 2, 1);
    } else {
        SetNodesHidden(obj, five, 5, 1);
        ShowNumber3or4(obj, value, four, three, two);
    }
}

void MGDartsCse::ShowNumber1or2(CSEObj* obj, int32_t value, uint32_t tens, uint32_t ones, uint32_t single) {
    if (value > 9) {
        ShowNumber2(obj, value, tens, ones);
        SetNodeHidden(obj, single, 1);
    } else {
        // A one-digit value has its own node, so both nodes of the pair are hidden. Negative
        // values show as 0.
        SetNodeHidden(obj, tens, 1);
        SetNodeHidden(obj, ones, 1);
        SetNodeHidden(obj, single, 0);
        SetNodeFrame(obj, single, value < 0 ? 0 : value);
    }
}

// Writes the digits lowest first: 305 gives 5, 0, 3 and returns 3. Zero and negative values give a
// single 0. A non-null array needs room for 10 digits.
int32_t MGDartsCse::CountDigits(int32_t value, int32_t* digits) {
    uint32_t v = value < 0 ? 0u : uint32_t(value);
    int32_t n = 0;
    do {
        if (digits != nullptr) digits[n] = int32_t(v % 10);
        ++n;
        v /= 10;
    } while (v != 0 && n < 10);
    return n;
}

int32_t MGDartsCse::DigitsOfScaled(float value, int32_t places, int32_t* digits) {
    double scaled = double(value);
    for (int32_t i = 0; i < places; ++i) scaled *= 10.0;
    const double rounded = std::floor(scaled + 0.5);
    // The cap keeps the conversion inside the 32-bit range.
    int32_t n = CountDigits(rounded < 0.0 ? 0 : rounded > 2.0e9 ? 2000000000 : int32_t(rounded), digits);
    // Pads with high zeros so that at least one digit stands before the decimal point: 0.05 at two
    // places scales to 5 and becomes 5, 0, 0, read as 0.05.
    for (; n < places + 1 && n < 10; ++n)
        if (digits != nullptr) digits[n] = 0;
    return n;
}

void MGDartsCse::ShowDigits(CSEObj* obj, int32_t value, const uint32_t* nodes, int32_t count) {
    // All nodes are hidden first, then the needed ones are shown. The nodes must be ordered from
    // the lowest place up, the reverse of the ShowNumber helpers.
    SetNodesHidden(obj, nodes, count, 1);
    int32_t digits[10];
    const int32_t n = CountDigits(value, digits);
    for (int32_t i = 0; i < n && i < count; ++i) {
        SetNodeHidden(obj, nodes[i], 0);
        SetNodeFrame(obj, nodes[i], digits[i]);
    }
}

void MGDartsCse::ShowFixed2(CSEObj* obj, float value, const uint32_t* nodes, int32_t count) {
    SetNodesHidden(obj, nodes, count, 1);
    int32_t digits[10];
    // Rounds to hundredths, with nodes[0] as the hundredths: 1.5 becomes 150 and gives the nodes
    // 0, 5, 1.
    const int32_t n = DigitsOfScaled(value, 2, digits);
    for (int32_t i = 0; i < n && i < count; ++i) {
        SetNodeHidden(obj, nodes[i], 0);
        SetNodeFrame(obj, nodes[i], digits[i]);
    }
}

void MGDartsCse::ShowFixed2Split(CSEObj* obj, float value, const uint32_t* const* rows, const uint32_t* separators,
                                 int32_t rowCount, int32_t places) {
    if (obj == nullptr || rows == nullptr) return;
    for (int32_t r = 0; r < rowCount; ++r) {
        SetNodesHidden(obj, rows[r], places, 1);
        if (separators != nullptr) SetNodeHidden(obj, separators[r], 1);
    }
    int32_t digits[10];
    const int32_t n = DigitsOfScaled(value, 2, digits);
    // The row follows the digit count including the two decimals: 99.99 has four digits and uses
    // row 0, while 100.00 has five and uses row 1. If that row does not exist, everything stays
    // hidden.
    const int32_t row = n <= 4 ? 0 : 1;
    if (row >= rowCount) return;
    if (separators != nullptr) SetNodeHidden(obj, separators[row], 0);
    for (int32_t i = 0; i < n && i < places; ++i) {
        SetNodeHidden(obj, rows[row][i], 0);
        SetNodeFrame(obj, rows[row][i], digits[i]);
    }
}

void MGDartsCse::ShowDecimal(CSEObj* obj, float value, const DecimalNodes& nodes) {
    if (obj == nullptr) return;
    const int32_t whole = value < 0.0f ? 0 : int32_t(value);
    // The long and short forms have separate digit nodes and separators, so each branch hides the
    // other form completely.
    if (whole >= 100) {
        SetNodesHidden(obj, nodes.two, 2, 1);
        SetNodeHidden(obj, nodes.shortSeparator, 1);
        SetNodeHidden(obj, nodes.longSeparator, 0);
        ShowNumber3(obj, whole, nodes.three);
    } else {
        SetNodesHidden(obj, nodes.three, 3, 1);
        SetNodeHidden(obj, nodes.longSeparator, 1);
        SetNodeHidden(obj, nodes.shortSeparator, 0);
        ShowNumber2(obj, whole, nodes.two[0], nodes.two[1]);
    }
    const float fraction = value < 0.0f ? 0.0f : value - float(whole);
    // The fraction is cut, not rounded as in ShowFixed2: 2.996 shows 2.99 here but 3.00 there.
    // Padding keeps the zero in a fraction such as .05.
    ShowNumber2Padded(obj, int32_t(fraction * 100.0f), nodes.fraction[0], nodes.fraction[1]);
}

void MGDartsCse::ShowUnitDecimal(CSEObj* obj, float value, uint32_t ones, const uint32_t fraction[2]) {
    if (obj == nullptr) return;
    const float v = value >= 100.0f ? 9.999f : value < 0.0f ? 0.0f : value;
    const int32_t whole = int32_t(v);
    SetNodeHidden(obj, ones, 0);
    SetNodeFrame(obj, ones, whole % 10);
    // The whole part is removed first and the rest is cut to two digits: 3.75 shows 3 and then 75.
    ShowNumber2Padded(obj, int32_t((v - float(whole)) * 100.0f), fraction[0], fraction[1]);
}

void MGDartsCse::ShowSegment(CSEObj* obj, int32_t multiplier, int32_t number, const SegmentNodes& nodes) {
    if (obj == nullptr) return;
    SetNodeHidden(obj, nodes.bull, 1);
    for (const auto& set : nodes.sets) SetNodesHidden(obj, set, 3, 1);
    // The bull may come as its number 25 or its score 50, and either shows the bull node whatever
    // the multiplier.
    if (number == 25 || number == 50) {
        SetNodeHidden(obj, nodes.bull, 0);
        return;
    }
    // A miss has multiplier 0 and leaves all the segment nodes hidden.
    if (multiplier < 1 || multiplier > 3) return;
    // Each multiplier has its own set, where the first node is only shown and the other two take
    // digits. Triple 17 uses sets[2] with frames 1 and 7; a number below 10 goes in the second
    // node and the third stays hidden.
    const uint32_t* set = nodes.sets[multiplier - 1];
    SetNodeHidden(obj, set[0], 0);
    SetNodeHidden(obj, set[1], 0);
    if (number > 9) {
        SetNodeHidden(obj, set[2], 0);
        SetNodeFrame(obj, set[1], number / 10);
        SetNodeFrame(obj, set[2], number % 10);
    } else {
        SetNodeFrame(obj, set[1], number);
    }
}

void MGDartsCse::ShowChoice2x2(CSEObj* obj, int32_t cursor, int32_t active, const uint32_t nodes[4]) {
    if (obj == nullptr) return;
    obj->SetHidden(0);
    SetNodesHidden(obj, nodes, 4, 1);
    // Any other cursor value leaves all four choices hidden, though the object itself is shown.
    if (cursor != 0 && cursor != 1) return;
    // The nodes come in pairs per cursor position, active before inactive: cursor 1 while inactive
    // picks nodes[3].
    SetNodeHidden(obj, nodes[cursor * 2 + (active != 0 ? 0 : 1)], 0);
}

}  // namespace MGDarts
