/*
 * Keeps the cricket screen in step with the game: it makes the repeated pieces of the board as
 * object instances, records the marks and darts of both players, and redraws from those records.
 * OnLayoutReady has to run first, since it fills the instance arrays the drawing methods use.
 * ShowCricketThrow takes in a dart and updates m_marks and m_throws, which ShowMarkCells,
 * ShowTurnChange, ShowBoardGroups and ShowMarksAward read. Marks are kept by storage index and
 * drawn by display index, with Storage translating between the two. Board, turn change and result
 * are alternating views, noted in m_displayMode.
 */
#include "src/minigame/04Darts/darts_cse_cricket.h"

#include <algorithm>

#include "src/cse/font.h"

namespace MGDarts {

namespace {

// The screen position of a node of an object instance (its own translation included).
void CricketNodeAt(CSEObj* obj, uint32_t node, float* x, float* y) {
    // Without an object, x and y keep the caller's values. The callers here start from 0, 0, so a
    // missing anchor puts the piece at the origin.
    if (obj == nullptr) return;
    float at[2] = {*x, *y};
    obj->AttachNodePosition(node, at, 1);
    // The array is read back after Evaluate, so the result takes in a move made to the object just
    // before this call.
    obj->Evaluate();
    *x = at[0];
    *y = at[1];
}

// Copies the node's present position once. The object is not tied to its anchor, so an anchor that
// moves later needs the object placed again.
void CricketPlaceAt(CSEObj* obj, CSEObj* anchorObj, uint32_t node) {
    float x = 0.0f, y = 0.0f;
    CricketNodeAt(anchorObj, node, &x, &y);
    MGDartsCse::MoveObjTo(obj, x, y);
}

void CricketPriority(DartsCseObjRef* refs, int32_t count, uint16_t priority) {
    for (int32_t i = 0; i < count; ++i) MGDartsCse::SetObjPriority(refs[i].obj, priority);
}

void CricketRelease(DartsCseObjRef* refs, int32_t count) {
    for (int32_t i = 0; i < count; ++i) MGDartsCse::ReleaseObjRef(&refs[i]);
}

void CricketHide(DartsCseObjRef* refs, int32_t count, int32_t hidden) {
    for (int32_t i = 0; i < count; ++i) MGDartsCse::SetObjHidden(refs[i].obj, hidden);
}

void CricketPlay(DartsCseObjRef* refs, int32_t count, int32_t anim) {
    for (int32_t i = 0; i < count; ++i) MGDartsCse::PlayObjAnim(refs[i].obj, anim);
}

void CricketStop(DartsCseObjRef* refs, int32_t count) {
    for (int32_t i = 0; i < count; ++i) MGDartsCse::StopObj(refs[i].obj);
}

// A node frame, or the node hidden for the negative "no marks" frame: a target without marks shows no mark.
void CricketFrameOrHide(CSEObj* obj, uint32_t node, int32_t frame) {
    // The hidden flag is written on both paths, so a node hidden by an earlier negative frame
    // comes back when a real frame follows.
    MGDartsCse::SetNodeHidden(obj, node, frame < 0 ? 1 : 0);
    if (frame >= 0) MGDartsCse::SetNodeFrame(obj, node, frame);
}

// The frame of a counted-marks value on a cell: marks - 1, or 3 for none.
int32_t CricketMarksFrame(int32_t marks) { return marks > 0 ? std::min(marks, 3) - 1 : 3; }

// Number 15 gives code 14, and a bull's number clamps to kBullCode. A number of 0 clamps to code
// 0, the same as number 1, so look up counted throws and not misses.
int32_t CricketTargetCode(int32_t number) { return std::clamp(number - 1, 0, cseCricket::kBullCode); }

// The record's multiplier holds the marks the dart counted, which a hidden target's first hit raises past the
// three rings (a triple counts 4): the screen shows at most a triple's three marks.
int32_t CricketShownMultiplier(const DartsThrow& r) { return std::min(r.multiplier, 3); }
// A bull's label and marker frame follow the bull it hit, whatever marks it counted.
int32_t CricketBullKind(const DartsThrow& r) { return r.isInnerBull != 0 ? 1 : 0; }

}  // namespace

// The player count is fixed here for the life of the screen, and MakeClones sizes its work by it.
// Changing between one and two players takes a new object.
MGDartsCseCricket::MGDartsCseCricket(int32_t solo) : MGDartsCse(1, solo), m_players(solo != 0 ? 1 : 2) {}

MGDartsCseCricket::~MGDartsCseCricket() {
    // The instances and the award list are made in OnLayoutReady, so while m_ready is 0 there is
    // nothing to give back.
    if (m_ready == 0) return;
    ReleaseClones();
    ClearAwardList();
}

// Takes a storage index, not a display index. The count is not capped at three: a triple on a
// target that already has 2 marks makes it 5.
int32_t MGDartsCseCricket::Marks(int32_t player, int32_t storage) const {
    if (player < 0 || player > 1 || storage < 0 || storage >= cseCricket::kTargets) return 0;
    return m_marks[player][storage].marks;
}

// The revealed flag belongs to the player whose dart first hit the target, so the two players'
// entries can differ. The index is again a storage index.
int32_t MGDartsCseCricket::Revealed(int32_t player, int32_t storage) const {
    if (player < 0 || player > 1 || storage < 0 || storage >= cseCricket::kTargets) return 0;
    return m_marks[player][storage].revealed;
}

// The index runs over the whole game, three darts to an inning: the second dart of inning 4 is at
// 3 * 3 + 1 = 10. A dart not yet thrown gives 0, the same as one that counted nothing.
int32_t MGDartsCseCricket::ThrowMarks(int32_t player, int32_t index) const {
    if (player < 0 || player > 1 || index < 0 || index >= m_throwCount[player]) return 0;
    return m_throws[player][index];
}

// These accessors return null for an index out of range; i is a display index wherever a target is
// meant.
CSEObj* MGDartsCseCricket::DartDisplay(int32_t p, int32_t d) const {
    return p >= 0 && p < 2 && d >= 0 && d < 3 ? m_dartDisplays[p][d].obj : nullptr;
}
CSEObj* MGDartsCseCricket::MarkSymbol(int32_t p, int32_t i) const {
    return p >= 0 && p < 2 && i >= 0 && i < cseCricket::kTargets ? m_symbols[p][i].obj : nullptr;
}
CSEObj* MGDartsCseCricket::MarkCell(int32_t p, int32_t i) const {
    return p >= 0 && p < 2 && i >= 0 && i < cseCricket::kTargets ? m_cells[p][i].obj : nullptr;
}
CSEObj* MGDartsCseCricket::TargetCover(int32_t i) const { return i >= 0 && i < cseCricket::kTargets ? m_covers[i].obj : nullptr; }
CSEObj* MGDartsCseCricket::TargetLabel(int32_t i) const { return i >= 0 && i < cseCricket::kTargets ? m_labels[i].obj : nullptr; }
CSEObj* MGDartsCseCricket::InningRow(int32_t i) const { return i >= 0 && i < cseCricket::kInningRows ? m_rows[i].obj : nullptr; }
CSEObj* MGDartsCseCricket::ScoreDigit(int32_t p, int32_t i) const {
    return p >= 0 && p < 2 && i >= 0 && i < 3 ? m_digits[p][i].obj : nullptr;
}
CSEObj* MGDartsCseCricket::AwardDart(int32_t i) const { return i >= 0 && i < 3 ? m_awardDarts[i].obj : nullptr; }

// In variant 2 the numbers are listed in reverse on screen while the last entry keeps its place:
// display 1 reads storage 4. The mapping is its own inverse. It depends on m_variant, so changing
// the variant after marks were recorded would attach them to other rows.
int32_t MGDartsCseCricket::Storage(int32_t display) const {
    if (m_variant != 2 || display == cseCricket::kTargets - 1) return display;
    return 5 - display;
}

// Returns a display index, which still has to go through Storage before it is used on m_marks. A
// number that is not a target gives -1.
int32_t MGDartsCseCricket::TargetIndexOf(int32_t number) const {
    const int32_t code = CricketTargetCode(number);
    for (int32_t i = 0; i < cseCricket::kTargets; ++i)
        if (m_targets[i] == code) return i;
    return -1;
}

// ---- set-up

void MGDartsCseCricket::MakeClones() {
    const int32_t players = Players();
    for (int32_t p = 0; p < players; ++p) {
        // Both panels use one layout object number: the first asks with false, the second with
        // true. The name plates have an object number per player, so both ask with false.
        m_panels[p] = MakeObjRef(cseCricket::kPanel, p != 0);
        // The shift has to come before the dart displays are placed, since their positions are
        // read from this panel's nodes. Placed earlier, they would land on the first player's
        // side.
        if (p == 1) MoveObjTo(m_panels[p].obj, cseCricket::kSecondPanelShift, 0.0f);
        m_namePlates[p] = MakeObjRef(cseCricket::kNamePlates[p], false);
        for (int32_t i = 0; i < 3; ++i) {
            m_digits[p][i] = MakeObjRef(cseCricket::kDigit, true);
            // A digit's node stays hidden until SetScore gives it a value.
            SetNodeHidden(m_digits[p][i].obj, cseCricket::kDigitNode, 1);
            m_dartDisplays[p][i] = MakeObjRef(cseCricket::kDartDisplay, true);
            CricketPlaceAt(m_dartDisplays[p][i].obj, m_panels[p].obj, cseCricket::kPanelDartAnchors[i]);
        }
        for (int32_t i = 0; i < cseCricket::kTargets; ++i) {
            m_symbols[p][i] = MakeObjRef(cseCricket::kMarkSymbol, true);
            float x = 0.0f, y = 0.0f;
            // The two players' symbols hang on one anchor object, each player with a run of node
            // numbers of their own, one per target.
            CricketNodeAt(GetObj(cseCricket::kTargetAnchors), cseCricket::kSymbolAnchorBase[p] + uint32_t(i), &x, &y);
            if (CSEObj* symbol = m_symbols[p][i].obj) {
                // The symbols are scaled as well as moved, so their transform is set directly here
                // in place of CricketPlaceAt.
                symbol->SetTransform(x, y, cseCricket::kMarkSymbolScale, cseCricket::kMarkSymbolScale);
                symbol->ApplyTransform();
            }
            m_cells[p][i] = MakeObjRef(cseCricket::kMarkCells[p], true);
            CricketPlaceAt(m_cells[p][i].obj, GetObj(cseCricket::kTurnBoard), cseCricket::kCellAnchorBase[p] + uint32_t(i));
        }
    }
    for (int32_t i = 0; i < cseCricket::kTargets; ++i) {
        m_labels[i] = MakeObjRef(cseCricket::kTargetLabel, true);
        CricketPlaceAt(m_labels[i].obj, GetObj(cseCricket::kTargetAnchors), cseCricket::kLabelAnchors[i]);
        // The covers are not placed here, because their order depends on the variant;
        // SetCricketVariant puts them on the turn board.
        m_covers[i] = MakeObjRef(cseCricket::kCover, true);
    }
    for (int32_t i = 0; i < cseCricket::kInningRows; ++i) {
        m_rows[i] = MakeObjRef(cseCricket::kInningRow, true);
        CricketPlaceAt(m_rows[i].obj, GetObj(cseCricket::kTurnBoard), cseCricket::kRowAnchorBase + uint32_t(i));
        m_rowLabels[i] = MakeObjRef(cseCricket::kInningLabel, true);
        CricketPlaceAt(m_rowLabels[i].obj, GetObj(cseCricket::kTurnBoard), cseCricket::kRowLabelAnchorBase + uint32_t(i));
        m_rowMarkers[i] = MakeObjRef(cseCricket::kInningMarker, true);
        CricketPlaceAt(m_rowMarkers[i].obj, GetObj(cseCricket::kTurnBoard), cseCricket::kRowMarkerAnchorBase + uint32_t(i));
    }
    // The first marker stays where the layout has it. The other two take the two anchors, hence i
    // - 1 as the index.
    m_markers[0] = MakeObjRef(cseCricket::kDartMarker, false);
    for (int32_t i = 1; i < 3; ++i) {
        m_markers[i] = MakeObjRef(cseCricket::kDartMarker, true);
        CricketPlaceAt(m_markers[i].obj, GetObj(cseCricket::kTurnIcons), cseCricket::kMarkerAnchors[i - 1]);
    }
    for (int32_t p = 0; p < players; ++p) {
        m_resultPanels[p] = MakeObjRef(cseCricket::kResultPanel, true);
        if (p == 1) MoveObjTo(m_resultPanels[p].obj, cseCricket::kSecondResultShift, 0.0f);
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_awardDarts[i] = MakeObjRef(cseCricket::kAwardDart, true);
        CricketPlaceAt(m_awardDarts[i].obj, GetObj(cseCricket::kAwardAnchor), cseCricket::kAwardDartAnchors[i]);
    }
    // The values go by view: board pieces at 0xC000 and 0xD000, turn-change pieces at 0x9000 and
    // 0xA000, results at 0x7000 and 0x8000. The hidden decoration at 0xA000 and the leader mark at
    // 0x9000 are the exceptions among what shows with the board. Give a new piece the value of its
    // group.
    CricketPriority(m_panels, 2, 0xD000);
    CricketPriority(m_namePlates, 2, 0xC000);
    for (int32_t p = 0; p < 2; ++p) {
        CricketPriority(m_digits[p], 3, 0xD000);
        CricketPriority(m_dartDisplays[p], 3, 0xC000);
        CricketPriority(m_symbols[p], cseCricket::kTargets, 0xC000);
        CricketPriority(m_cells[p], cseCricket::kTargets, 0x9000);
    }
    CricketPriority(m_labels, cseCricket::kTargets, 0xC000);
    CricketPriority(m_rows, cseCricket::kInningRows, 0x9000);
    CricketPriority(m_rowLabels, cseCricket::kInningRows, 0x9000);
    CricketPriority(m_markers, 3, 0xA000);
    CricketPriority(m_rowMarkers, cseCricket::kInningRows, 0xA000);
    CricketPriority(m_covers, cseCricket::kTargets, 0xA000);
    CricketPriority(m_resultPanels, 2, 0x7000);
    SetObjPriority(GetObj(cseCricket::kHiddenDeco), 0xA000);
    for (int32_t object : {17, 18, 19, 20}) SetObjPriority(GetObj(object), 0x9000);
    for (int32_t object : {cseCricket::kOneResult, cseCricket::kTwoResult}) SetObjPriority(GetObj(object), 0x8000);
    for (int32_t object : {cseCricket::kWinnerBanner, cseCricket::kResultDeco}) SetObjPriority(GetObj(object), 0x7000);
    SetObjPriority(GetObj(cseCricket::kLeader), 0x9000);
}

// Mirrors MakeClones: an array filled there has to be released here too, with the same count.
void MGDartsCseCricket::ReleaseClones() {
    CricketRelease(m_panels, 2);
    CricketRelease(m_namePlates, 2);
    for (int32_t p = 0; p < 2; ++p) {
        CricketRelease(m_digits[p], 3);
        CricketRelease(m_dartDisplays[p], 3);
        CricketRelease(m_symbols[p], cseCricket::kTargets);
        CricketRelease(m_cells[p], cseCricket::kTargets);
    }
    CricketRelease(m_labels, cseCricket::kTargets);
    CricketRelease(m_rows, cseCricket::kInningRows);
    CricketRelease(m_rowLabels, cseCricket::kInningRows);
    CricketRelease(m_markers, 3);
    CricketRelease(m_rowMarkers, cseCricket::kInningRows);
    CricketRelease(m_covers, cseCricket::kTargets);
    CricketRelease(m_resultPanels, 2);
    CricketRelease(m_awardDarts, 3);
}

void MGDartsCseCricket::OnLayoutReady() {
    // The base version is called by name on purpose. This class's own Suspend works on instances
    // that do not exist yet and would leave m_turnChangeShown at 1.
    MGDartsCse::Suspend();
    MakeClones();
    // The order matters: the result panels from MakeClones are the anchors for the award rows, and
    // the rows have to exist before the loop below asks for them.
    BuildAwardList();
    // The award rows sit at the anchors of the result panel (two players) or of the one-player result.
    for (int32_t p = 0; p < Players(); ++p) {
        const DartsCsePlayerAwards* rows = GetAwardRows(p);
        CSEObj* anchor = Players() == 1 ? GetObj(cseCricket::kOneResult) : m_resultPanels[p].obj;
        for (int32_t k = 0; k < rows->nameRows.count; ++k) {
            CricketPlaceAt(rows->nameRows.items[k].obj, anchor, cseCricket::kAwardNameAnchorBase + uint32_t(k));
            SetObjPriority(rows->nameRows.items[k].obj, 0x7000);
        }
        for (int32_t k = 0; k < rows->countRows.count; ++k) {
            CricketPlaceAt(rows->countRows.items[k].obj, anchor, cseCricket::kAwardCountAnchorBase + uint32_t(k));
            SetObjPriority(rows->countRows.items[k].obj, 0x7000);
        }
    }
    // The inning labels read 1 to 6 until the rows scroll.
    for (int32_t i = 0; i < cseCricket::kInningRows; ++i) {
        CSEObj* label = m_rowLabels[i].obj;
        SetNodeHidden(label, cseCricket::kRowLabelSingle, 0);
        SetNodeFrame(label, cseCricket::kRowLabelSingle, i + 1);
        SetNodeHidden(label, cseCricket::kRowLabelTens, 1);
        SetNodeHidden(label, cseCricket::kRowLabelOnes, 1);
    }
    // Everything made starts hidden; the board shows what it needs.
    CricketHide(m_panels, 2, 1);
    for (int32_t p = 0; p < 2; ++p) {
        CricketHide(m_digits[p], 3, 1);
        CricketHide(m_dartDisplays[p], 3, 1);
        CricketHide(m_symbols[p], cseCricket::kTargets, 1);
        CricketHide(m_cells[p], cseCricket::kTargets, 1);
    }
    CricketHide(m_labels, cseCricket::kTargets, 1);
    CricketHide(m_rows, cseCricket::kInningRows, 1);
    CricketHide(m_rowLabels, cseCricket::kInningRows, 1);
    CricketHide(m_markers, 3, 1);
    CricketHide(m_rowMarkers, cseCricket::kInningRows, 1);
    CricketHide(m_covers, cseCricket::kTargets, 1);
    CricketHide(m_resultPanels, 2, 1);
    // Besides hiding the three award rows, this sets the countdown to 0, so Update has no award to
    // step.
    HideMarksAward();
    SetNodesHidden(GetObj(cseCricket::kLeader), cseCricket::kLeaderNodes, 4, 1);
}

// ---- per frame

void MGDartsCseCricket::Update() {
    MGDartsCse::Update();
    if (m_ready == 0) return;
    // The decrement sits inside the test, so the banner is hidden once, on the frame the timer
    // reaches 0, and the timer then rests there.
    if (m_bannerTimer > 0 && --m_bannerTimer == 0) ShowObject(cseCricket::kBanner, 1);
    // The prompt's time stands still while the turn change or a suspension is up, so the prompt
    // still has its remaining frames when the board returns. The banner's timer has no such pause.
    if (m_turnChangeShown == 0 && m_promptTimer > 0 && --m_promptTimer == 0) m_promptOn = 0;
    StepMarksAward();
}

void MGDartsCseCricket::StepMarksAward() {
    MarksAward& a = m_marksAward;
    // A countdown of 0 means no award is running, which is the usual state.
    if (a.countdown <= 0) return;
    const int32_t step = a.step > 0 ? a.step : 1;
    // With a step of 10 the countdown starts at 31. It plays row 0 at 30, row 1 at 20 and row 2 at
    // 10.
    if (a.countdown % step == 0) {
        // With a step of 1 the countdown starts at 4, which gives row -1; the range test below
        // skips that frame.
        const int32_t row = 3 - a.countdown / step;
        if (row >= 0 && row < 3) PlayObjAnim(m_awardDarts[row].obj, 0);
        // The badge starts together with the first row, and only when ShowMarksAward was given a
        // count above 1.
        if (row == 0 && a.countFlag != 0) PlayAnim(cseCricket::kBadge, 0, -1);
    }
    if (--a.countdown == 0) {
        Stop(cseCricket::kBadge);
        CricketStop(m_awardDarts, 3);
    }
}

// ---- suspension and the board

void MGDartsCseCricket::ShowBoardGroups(int32_t hidden) {
    // Hides or shows the pieces of the board view together. When showing, it puts back what the
    // recorded state calls for and not simply everything, so it can be called after marks or
    // scores changed while the board was away.
    if (m_variant == 2) ShowObject(cseCricket::kHiddenDeco, hidden);
    ShowObject(cseCricket::kBoard, hidden);
    CricketHide(m_labels, cseCricket::kTargets, hidden);
    for (int32_t p = 0; p < Players(); ++p) {
        SetObjHidden(m_panels[p].obj, hidden);
        SetObjHidden(m_namePlates[p].obj, hidden);
        for (int32_t i = 0; i < 3; ++i) {
            // A score of 45 has two digits, so the third digit object stays hidden when the board
            // comes back.
            SetObjHidden(m_digits[p][i].obj, hidden != 0 || i >= m_digitCount[p] ? 1 : 0);
            SetObjHidden(m_dartDisplays[p][i].obj, hidden);
        }
        // A target without marks has no symbol to show.
        for (int32_t i = 0; i < cseCricket::kTargets; ++i)
            SetObjHidden(m_symbols[p][i].obj, hidden != 0 || m_marks[p][Storage(i)].marks <= 0 ? 1 : 0);
    }
}

void MGDartsCseCricket::Suspend() {
    // Takes down the result, the banner, the leader mark and the board. Resume restores the board
    // and the leader mark; result pieces stopped here need ShowResult again.
    CricketHide(m_resultPanels, 2, 1);
    for (int32_t object : {cseCricket::kWinnerBanner, cseCricket::kResultDeco, Players() == 1 ? cseCricket::kOneResult : cseCricket::kTwoResult}) Stop(object);
    CSEObj* leader = GetObj(cseCricket::kLeader);
    // The flag is set only when the mark is visible and is not cleared here, so a second Suspend
    // before Resume does not lose it.
    if (leader != nullptr && !leader->IsHidden()) {
        leader->SetHidden(1);
        m_leaderWasShown = 1;
    }
    for (int32_t p = 0; p < Players(); ++p)
        if (const DartsCsePlayerAwards* rows = GetAwardRows(p)) {
            for (int32_t k = 0; k < rows->nameRows.count; ++k) StopObj(rows->nameRows.items[k].obj);
            for (int32_t k = 0; k < rows->countRows.count; ++k) StopObj(rows->countRows.items[k].obj);
        }
    ShowObject(cseCricket::kBanner, 1);
    ShowBoardGroups(1);
    // Setting this also stops the prompt timer in Update until Resume or ShowTurnBoard clears it.
    m_turnChangeShown = 1;
}

void MGDartsCseCricket::Resume() {
    // The leader mark returns only if Suspend was what hid it, and the flag is then cleared so
    // that it serves one Resume.
    if (m_leaderWasShown != 0) ShowObject(cseCricket::kLeader, 0);
    m_leaderWasShown = 0;
    ShowBoardGroups(0);
    m_turnChangeShown = 0;
}

void MGDartsCseCricket::ShowGameBoard() {
    // The mode is 1 for the board, 2 for the turn change, 3 for the result and 0 after
    // ClearResult. SetCricketVariant reads it to decide whether the hidden variant's decoration
    // may show.
    m_displayMode = 1;
    for (int32_t p = 0; p < Players(); ++p) {
        PlayObjAnim(m_panels[p].obj, 1);
        PlayObjAnim(m_namePlates[p].obj, 5);
    }
    CricketPlay(m_labels, cseCricket::kTargets, 1);
    PlayAnim(cseCricket::kBoard, 1, -1);
    // Both scores are drawn as 0 at the start. SetScore also records the digit counts that
    // ShowBoardGroups needs to show the right digits later.
    SetScore(0, 0);
    if (Players() == 2) SetScore(1, 0);
    ShowObject(cseCricket::kLeader, 1);
    SetNodesHidden(GetObj(cseCricket::kLeader), cseCricket::kLeaderNodes, 4, 1);
    ClearCricketThrows();
    ResetDartHits();
}

void MGDartsCseCricket::SetInning(int32_t player, int32_t inning, int32_t innings) {
    if (player < 0 || player >= Players()) return;
    // Both numbers are kept because ShowTurnChange picks and labels its rows from them, and
    // ShowCricketThrow and ShowMarksAward find the current inning's darts through m_inning.
    m_inning = inning;
    m_innings = innings;
    CSEObj* panel = m_panels[player].obj;
    SetNodeFrame(panel, cseCricket::kPanelInning, inning);
    SetNodeFrame(panel, cseCricket::kPanelInnings, innings);
    SetNodeFrame(GetObj(cseCricket::kTurnBoard), cseCricket::kTurnInning, inning);
    SetNodeFrame(GetObj(cseCricket::kTurnBoard), cseCricket::kTurnInnings, innings);
    // A game of fewer than six innings shows fewer rows.
    for (int32_t i = std::max(innings, 0); i < cseCricket::kInningRows; ++i) SetObjHidden(m_rows[i].obj, 1);
    // The player's three dart displays are stopped, so the new turn does not open with the last
    // turn's darts.
    CricketStop(m_dartDisplays[player], 3);
}

// ---- the darts of a turn

void MGDartsCseCricket::ShowDartDisplay(int32_t p, int32_t d, const DartsThrow& r, int32_t m, int32_t c) {
    // m is the count of marks from the game, c the part of it that is shown after closing and the
    // cap of three. The label says what was hit, the marks node what it was worth.
    CSEObj* display = m_dartDisplays[p][d].obj;
    PlayObjAnim(display, 1);
    // A dart that did not count gets frame 3. A counted dart whose c came out as 0 gives frame -1,
    // which hides the marks node.
    const bool none = r.counted == 0 || m == 0;
    if (r.isBull != 0) {
        // Labels 0 to 2 follow the multiplier, and 3 and 4 are the outer and inner bull.
        SelectNode(display, cseCricket::kDartLabels, 6, 3 + CricketBullKind(r));
        SetNodeHidden(display, cseCricket::kDartNumber, 1);
        CricketFrameOrHide(display, cseCricket::kDartMarks, none ? 3 : c - 1);
    } else if (r.number <= 0) {
        SelectNode(display, cseCricket::kDartLabels, 6, cseCricket::kMissLabel);
        SetNodeHidden(display, cseCricket::kDartNumber, 1);
        SetNodeHidden(display, cseCricket::kDartMarks, 1);
    } else {
        SelectNode(display, cseCricket::kDartLabels, 6, CricketShownMultiplier(r) - 1);
        SetNodeHidden(display, cseCricket::kDartNumber, 0);
        // The frame here is the number less one, so 20 is frame 19. ShowDartMarker uses the number
        // itself as its frame.
        SetNodeFrame(display, cseCricket::kDartNumber, r.number - 1);
        CricketFrameOrHide(display, cseCricket::kDartMarks, none ? 3 : c - 1);
    }
}

void MGDartsCseCricket::ShowMarkCells() {
    for (int32_t q = 0; q < Players(); ++q) {
        // With one player there is no opponent and x below stays 0, so the frames for a target
        // closed by both sides cannot come up.
        const int32_t o = Players() == 2 ? 1 - q : q;
        for (int32_t j = 0; j < cseCricket::kTargets; ++j) {
            const MarksEntry& own = m_marks[q][Storage(j)];
            const int32_t e = own.marks;
            const int32_t x = Players() == 2 ? m_marks[o][Storage(j)].marks : 0;
            // The stored marks may run past three, while the frames know three at most.
            const int32_t f = std::min(e, 3);
            int32_t frame = f - 1;
            // In variant 2 a revealed entry uses its own set of frames: 2 marks give frame 4 where
            // a plain entry gives 1. Once both sides have three, a revealed entry shows 6 and a
            // plain one 3. No marks on a plain entry gives -1, which hides the cell.
            if (m_variant == 2)
                frame = e >= 3 && x >= 3 ? (own.revealed != 0 ? 6 : 3) : own.revealed != 0 ? f + 2 : f - 1;
            else if (e >= 3 && x >= 3)
                frame = 3;
            CricketFrameOrHide(m_cells[q][j].obj, cseCricket::kCellNodes[q], frame);
        }
    }
}

void MGDartsCseCricket::ShowDartMarker(int32_t d, const DartsThrow& r) {
    CSEObj* marker = m_markers[d].obj;
    // All pairs are hidden first, so the marker does not keep parts of the dart it showed before.
    for (const auto& pair : cseCricket::kMarkerPairs) SetNodesHidden(marker, pair, 2, 1);
    if (r.isBull != 0) {
        SetNodesHidden(marker, cseCricket::kMarkerPairs[3], 2, 0);
        SetNodesFrame(marker, cseCricket::kMarkerPairs[3], 2, CricketBullKind(r));
    } else if (r.number <= 0) {
        // A miss uses the second node of the first pair alone, with frame 5 for its text.
        SetNodeHidden(marker, cseCricket::kMarkerPairs[0][1], 0);
        SetNodeFrame(marker, cseCricket::kMarkerPairs[0][1], 5);
    } else {
        // The pair is chosen by multiplier: a double 16 shows pair 1, with frame 16 on its first
        // node and frame 1 on its second. The clamp keeps a multiplier of 4 on the triple's pair.
        const int32_t pair = std::clamp(r.multiplier, 1, 3) - 1;
        SetNodesHidden(marker, cseCricket::kMarkerPairs[pair], 2, 0);
        SetNodeFrame(marker, cseCricket::kMarkerPairs[pair][0], r.number);
        SetNodeFrame(marker, cseCricket::kMarkerPairs[pair][1], CricketShownMultiplier(r) - 1);
    }
}

// Records one dart for player p, with d its place in the turn and m the marks the game counted for
// it, then redraws what depends on it. Call it once per dart and in order, because the throw list
// is appended to and later read as three entries to an inning.
void MGDartsCseCricket::ShowCricketThrow(int32_t p, int32_t d, const DartsThrow* r, int32_t m) {
    if (r == nullptr || p < 0 || p >= Players() || d < 0 || d > 2) return;
    const int32_t o = Players() == 2 ? 1 - p : -1;
    int32_t c = 0;
    // The number is looked up only for a counted dart, since a miss would otherwise map to a
    // target code. With e at -1 the marks are untouched and c stays 0.
    const int32_t e = r->counted != 0 ? TargetIndexOf(r->number) : -1;
    if (e >= 0) {
        const int32_t s = Storage(e);
        MarksEntry& mine = m_marks[p][s];
        const int32_t own = mine.marks;
        // With one player the opponent's marks read as 0, so the limit below does not apply.
        const int32_t opp = o >= 0 ? m_marks[o][s].marks : 0;
        c = m;
        // Once the opponent has closed the target, only the marks still needed to close it are
        // shown. With 2 marks of its own and a triple, c is 1; with 3 already, c is 0.
        if (opp >= 3 && own + m >= 3) c = std::max(3 - own, 0);
        c = std::min(c, 3);
        if (m_variant == 2) {
            if (own == 0 && opp == 0) {
                // The first hit of a hidden target reveals it. Its extra mark is already in the marks the game
                // counted (a triple arrives as 4): adding one more here would show a first single as closed.
                mine.revealed = 1;
                c = std::min(m, 3);
            }
            for (uint32_t base : cseCricket::kHiddenCoverBase)
                SetNodeHidden(GetObj(int32_t(base >> 16)), base + uint32_t(e), 1);
        }
        // The full m is added after c was worked out, because c depends on the marks held before
        // this dart. The sum may pass three, so readers cap it for display.
        mine.marks += m;
    }
    // The mark symbols of the player.
    for (int32_t i = 0; i < cseCricket::kTargets; ++i) {
        const int32_t marks = m_marks[p][Storage(i)].marks;
        if (marks <= 0) continue;
        PlayObjAnim(m_symbols[p][i].obj, 1);
        SetNodeHidden(m_symbols[p][i].obj, cseCricket::kSymbolNode, 0);
        SetNodeFrame(m_symbols[p][i].obj, cseCricket::kSymbolNode, std::min(marks, 3) - 1);
    }
    ShowDartDisplay(p, d, *r, m, c);
    ShowMarkCells();
    // The inning row of the current inning.
    if (m_inning >= 1 && m_inning <= cseCricket::kInningRows) {
        // Only the first six innings map straight onto a row. From inning 7 on the rows scroll,
        // and ShowTurnChange fills them from the throw list.
        CSEObj* row = m_rows[m_inning - 1].obj;
        StopObj(row);
        // The row stays hidden while fewer than two darts are counted in m_dartsShown, which
        // ShowDartHit raises.
        SetObjHidden(row, m_dartsShown < 2 ? 1 : 0);
        SetNodeHidden(row, cseCricket::kRowCells[d], 0);
        // Frame 3 is the cell for a dart that did not count; otherwise a single, double or triple
        // gives 0, 1 or 2.
        SetNodeFrame(row, cseCricket::kRowCells[d], r->counted != 0 ? CricketShownMultiplier(*r) - 1 : 3);
    }
    // The throw list keeps what each dart counted (a dart that did not count: 0).
    const int32_t listed = r->counted != 0 ? c : 0;
    // A dart past the capacity is not stored. Readers compare their index with m_throwCount, so
    // they treat it as not thrown.
    if (m_throwCount[p] < cseCricket::kThrowCapacity) m_throws[p][m_throwCount[p]++] = listed;
    ShowDartMarker(d, *r);
    // A dart has landed, so the prompt to throw is switched off without waiting for its timer.
    m_promptOn = 0;
}

void MGDartsCseCricket::ClearCricketThrows() {
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t d = 0; d < 3; ++d) ShowCricketThrow(p, d, nullptr, 0);
}

void MGDartsCseCricket::ClearCricketTurn() {
    for (int32_t d = 0; d < 3; ++d) ShowCricketThrow(0, d, nullptr, 0);
}

void MGDartsCseCricket::SetScore(int32_t player, int32_t score) {
    if (player < 0 || player >= Players()) return;
    // The panel has three places: a cricket score stops at 999 there.
    const int32_t shown = std::clamp(score, 0, 999);
    // The panel's own digit nodes serve as anchors and stay hidden; the digits on view are
    // separate objects placed on them.
    for (int32_t p = 0; p < Players(); ++p)
        for (const auto& row : cseCricket::kPanelDigitAnchors) SetNodesHidden(m_panels[p].obj, row, 3, 1);
    int32_t digits[10];
    // The clamp above keeps n at three or less, which the anchor and node tables indexed by n - 1
    // depend on.
    const int32_t n = CountDigits(shown, digits);
    m_digitCount[player] = n;
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* digit = m_digits[player][i].obj;
        if (i >= n) {
            SetObjHidden(digit, 1);
            continue;
        }
        // Each digit count has its own row of anchors, so the digits are placed again on every
        // score change: 45 uses row 1, and 120 uses row 2.
        CricketPlaceAt(digit, m_panels[player].obj, cseCricket::kPanelDigitAnchors[n - 1][i]);
        PlayObjAnim(digit, 1);
        SetNodeHidden(digit, cseCricket::kDigitNode, 0);
        // The digit objects take the digits from the far end of the array, while the turn plate
        // below takes them from the front; the two sets of positions run in opposite directions.
        SetNodeFrame(digit, cseCricket::kDigitNode, digits[n - 1 - i]);
    }
    // The turn plate is updated too although it belongs to the turn change, so that it is already
    // right when ShowTurnChange plays it.
    const int32_t plateObject = Players() == 1 ? cseCricket::kOneTurnPlate : cseCricket::kTurnPlates[player];
    CSEObj* plate = GetObj(plateObject);
    // The digit nodes for the different lengths are hidden first; otherwise a score going from
    // three digits to two would leave old ones standing.
    for (uint32_t number : cseCricket::kPlateDigitNumbers) SetNodeHidden(plate, cseCricket::Node(uint32_t(plateObject), number), 1);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t node = cseCricket::Node(uint32_t(plateObject), cseCricket::kPlateDigitSets[n - 1][i]);
        SetNodeHidden(plate, node, 0);
        SetNodeFrame(plate, node, digits[i]);
    }
}

void MGDartsCseCricket::SetDartsLeft(int32_t player, int32_t count) {
    if (player < 0 || player >= Players()) return;
    const int32_t left = std::clamp(count, 0, 3);
    for (int32_t k = 0; k < 3; ++k) {
        // The two rows of icons empty from opposite ends: with 2 darts left the panel shows icons
        // 1 and 2, and the turn board shows 0 and 1.
        SetNodeHidden(m_panels[player].obj, cseCricket::kPanelIcons[k], k >= 3 - left ? 0 : 1);
        SetNodeHidden(GetObj(cseCricket::kTurnIcons), cseCricket::kTurnIconNodes[k], k < left ? 0 : 1);
    }
}

// Only counts the dart; what it hit is drawn by ShowCricketThrow. The count stops at three and
// tells the markers, the inning row and the marks award how many darts of the turn there are.
void MGDartsCseCricket::ShowDartHit(int32_t /*dartIndex*/, int32_t /*multiplier*/, int32_t /*number*/) {
    if (m_dartsShown < 3) ++m_dartsShown;
    m_promptOn = 0;
}

void MGDartsCseCricket::ResetDartHits() { m_dartsShown = 0; }

// ---- the turn change

void MGDartsCseCricket::ShowTurnChange(int32_t player) {
    m_displayMode = 2;
    // The player selects whose throw list fills the inning rows. The mark cells are drawn for both
    // sides whichever value is given.
    const int32_t p = player == 1 && Players() == 2 ? 1 : 0;
    CricketPlay(m_rows, cseCricket::kInningRows, 1);
    CricketPlay(m_rowLabels, cseCricket::kInningRows, 1);
    CricketPlay(m_markers, 3, 1);
    CricketPlay(m_rowMarkers, cseCricket::kInningRows, 1);
    CricketPlay(m_covers, cseCricket::kTargets, 1);
    PlayAnim(cseCricket::kTurnBoard, 1, -1);
    PlayAnim(cseCricket::kTurnIcons, 1, -1);
    // Everything was set playing above, and what does not belong is hidden afterwards, so these
    // hides have the last word. In inning 2 of 8, rows 2 to 5 are hidden but their labels stay.
    for (int32_t i = 0; i < cseCricket::kInningRows; ++i) {
        if (i >= m_innings) {
            SetObjHidden(m_rowLabels[i].obj, 1);
            SetObjHidden(m_rowMarkers[i].obj, 1);
        }
        if (i >= m_inning) SetObjHidden(m_rows[i].obj, 1);
    }
    for (int32_t q = 0; q < Players(); ++q)
        for (int32_t j = 0; j < cseCricket::kTargets; ++j)
            if (m_marks[q][Storage(j)].marks > 0) PlayObjAnim(m_cells[q][j].obj, 1);
    ShowMarkCells();
    // The rows scroll so that the current inning stays on the board.
    const int32_t first = std::clamp(m_inning - cseCricket::kInningRows, 0, 20);
    const int32_t labels = std::min(m_innings, cseCricket::kInningRows);
    for (int32_t i = 0; i < labels; ++i) {
        const int32_t number = first + i + 1;
        CSEObj* label = m_rowLabels[i].obj;
        // Numbers below 10 use a single centre node, and from 10 on the tens and ones nodes. Both
        // sets are written each time because a row can change from one form to the other as it
        // scrolls.
        if (number < 10) {
            SetNodeHidden(label, cseCricket::kRowLabelSingle, 0);
            SetNodeFrame(label, cseCricket::kRowLabelSingle, number);
            SetNodeHidden(label, cseCricket::kRowLabelTens, 1);
            SetNodeHidden(label, cseCricket::kRowLabelOnes, 1);
        } else {
            SetNodeHidden(label, cseCricket::kRowLabelSingle, 1);
            ShowNumber2(label, number, cseCricket::kRowLabelTens, cseCricket::kRowLabelOnes);
        }
    }
    for (int32_t i = 0; i < cseCricket::kInningRows; ++i) {
        const int32_t inning = first + i;
        for (int32_t d = 0; d < 3; ++d) {
            // Row i stands for inning first + i counted from 0: with first at 2, row 0 reads
            // entries 6 to 8. Darts not thrown yet are past the count and are skipped.
            const int32_t index = inning * 3 + d;
            if (index >= m_throwCount[p]) continue;
            SetNodeHidden(m_rows[i].obj, cseCricket::kRowCells[d], 0);
            SetNodeFrame(m_rows[i].obj, cseCricket::kRowCells[d], CricketMarksFrame(m_throws[p][index]));
        }
    }
    // With two darts shown, the third marker is hidden, so a marker from an earlier turn does not
    // reappear.
    for (int32_t d = m_dartsShown; d < 3; ++d) SetObjHidden(m_markers[d].obj, 1);
    if (Players() == 1) {
        PlayAnim(cseCricket::kOneTurnPlate, 5, -1);
        SetNodesHidden(GetObj(cseCricket::kTurnBoard), cseCricket::kTurnDartsLeft, 3, 1);
    } else {
        PlayAnim(cseCricket::kTurnPlates[0], 5, -1);
        PlayAnim(cseCricket::kTurnPlates[1], 5, -1);
    }
    if (m_variant == 2) PlayAnim(cseCricket::kHiddenTurnDeco, 1, -1);
    // The board goes away last. The flag set after it pauses the prompt timer for as long as this
    // view is up.
    ShowBoardGroups(1);
    m_turnChangeShown = 1;
}

void MGDartsCseCricket::ShowTurnBoard() {
    // The way back from ShowTurnChange: the board groups return first, drawn from the current
    // marks and digit counts, then the pieces of the turn change are hidden.
    m_displayMode = 1;
    ShowBoardGroups(0);
    CricketHide(m_rows, cseCricket::kInningRows, 1);
    CricketHide(m_rowLabels, cseCricket::kInningRows, 1);
    CricketHide(m_markers, 3, 1);
    CricketHide(m_covers, cseCricket::kTargets, 1);
    CricketHide(m_rowMarkers, cseCricket::kInningRows, 1);
    for (int32_t p = 0; p < 2; ++p) CricketHide(m_cells[p], cseCricket::kTargets, 1);
    for (int32_t object : {cseCricket::kTurnBoard, cseCricket::kTurnIcons, 17, 18, 19, 20}) ShowObject(object, 1);
    m_turnChangeShown = 0;
}

// ---- the result

void MGDartsCseCricket::ShowResult(const DartsGameResult& result) {
    m_displayMode = 3;
    PlayAnim(cseCricket::kResultDeco, 1, -1);
    if (Players() == 1) {
        PlayAnim(cseCricket::kOneResult, 1, -1);
        CSEObj* panel = GetObj(cseCricket::kOneResult);
        // Node ids are put together from an object number and a node number, because the
        // one-player result and the two-player panels use the same node numbers on different
        // objects.
        uint32_t score[4], rating[5], separators[2];
        for (int32_t i = 0; i < 4; ++i) score[i] = cseCricket::Node(cseCricket::kOneResult, cseCricket::kResultScore[i]);
        for (int32_t i = 0; i < 5; ++i) rating[i] = cseCricket::Node(cseCricket::kOneResult, cseCricket::kResultRating[i]);
        for (int32_t i = 0; i < 2; ++i) separators[i] = cseCricket::Node(cseCricket::kOneResult, cseCricket::kResultSeparators[i]);
        ShowDigits(panel, result.score[0], score, 4);
        ShowFixed2(panel, result.rating[0], rating, 5);
        // The separator has one node for a rating of five places and another for a shorter one, so
        // it moves with the length of the number.
        const int32_t places = DigitsOfScaled(result.rating[0], 2, nullptr);
        SetNodeHidden(panel, separators[0], places == 5 ? 1 : 0);
        SetNodeHidden(panel, separators[1], places == 5 ? 0 : 1);
    } else {
        PlayAnim(cseCricket::kTwoResult, 1, -1);
        CSEObj* banner = GetObj(cseCricket::kWinnerBanner);
        // A winner value other than 0 or 1 is handled as a draw.
        if (result.winner == 0 || result.winner == 1) {
            PlayAnim(cseCricket::kWinnerBanner, 1, -1);
            SetNodesHidden(banner, cseCricket::kBannerPlayerNodes[result.winner], 2, 0);
            SetNodesHidden(banner, cseCricket::kBannerPlayerNodes[1 - result.winner], 2, 1);
            SetNodesHidden(banner, cseCricket::kBannerDrawNodes, 2, 1);
        } else {
            Stop(cseCricket::kWinnerBanner);
            SetNodesHidden(banner, cseCricket::kBannerPlayerNodes[0], 2, 1);
            SetNodesHidden(banner, cseCricket::kBannerPlayerNodes[1], 2, 1);
            SetNodesHidden(banner, cseCricket::kBannerDrawNodes, 2, 0);
        }
        const int32_t difference = result.score[0] - result.score[1];
        for (int32_t p = 0; p < 2; ++p) {
            CSEObj* panel = m_resultPanels[p].obj;
            PlayObjAnim(panel, 1);
            uint32_t score[4], rating[5], lead[3];
            for (int32_t i = 0; i < 4; ++i) score[i] = cseCricket::Node(cseCricket::kResultPanel, cseCricket::kResultScore[i]);
            for (int32_t i = 0; i < 5; ++i) rating[i] = cseCricket::Node(cseCricket::kResultPanel, cseCricket::kResultRating[i]);
            for (int32_t i = 0; i < 3; ++i) lead[i] = cseCricket::Node(cseCricket::kResultPanel, cseCricket::kResultLead[i]);
            // The lead goes on the other player's panel; a draw shows none.
            const bool leadHere = (p == 1 && difference > 0) || (p == 0 && difference < 0);
            // With scores of 120 and 80 the difference is 40, and it appears on the second
            // player's panel. The field has three places, so the lead is capped at 999.
            if (leadHere)
                ShowDigits(panel, std::min(difference < 0 ? -difference : difference, 999), lead, 3);
            else
                SetNodesHidden(panel, lead, 3, 1);
            ShowDigits(panel, result.score[p], score, 4);
            ShowFixed2(panel, result.rating[p], rating, 5);
        }
    }
    // The award rows come after the panels have been started, for one player and two alike.
    ShowAwardList(result);
}

// Takes the result view down and leaves the mode at 0, so SetCricketVariant keeps the hidden
// decoration away until ShowGameBoard or ShowTurnBoard sets it to 1.
void MGDartsCseCricket::ClearResult() {
    m_displayMode = 0;
    CricketHide(m_resultPanels, 2, 1);
    for (int32_t object : {cseCricket::kWinnerBanner, cseCricket::kResultDeco, Players() == 1 ? cseCricket::kOneResult : cseCricket::kTwoResult}) Stop(object);
    SetNodesHidden(GetObj(cseCricket::kLeader), cseCricket::kLeaderNodes, 4, 1);
    for (int32_t p = 0; p < Players(); ++p)
        if (const DartsCsePlayerAwards* rows = GetAwardRows(p)) {
            for (int32_t k = 0; k < rows->nameRows.count; ++k) StopObj(rows->nameRows.items[k].obj);
            for (int32_t k = 0; k < rows->countRows.count; ++k) StopObj(rows->countRows.items[k].obj);
        }
}

// ---- targets

void MGDartsCseCricket::SetCricketVariant(int32_t variant) {
    if (variant < 0 || variant > 2) return;
    // Set the variant before darts are recorded, since Storage, the reveal rule and the cell
    // frames depend on it.
    m_variant = variant;
    for (int32_t p = 0; p < Players(); ++p) SelectNode(m_panels[p].obj, cseCricket::kPanelVariantLabels, 3, variant);
    for (int32_t i = 0; i < cseCricket::kTargets; ++i) {
        uint32_t anchor = cseCricket::kCoverAnchorBase + uint32_t(i);
        // The same reversal as in Storage: cover 1 goes to anchor 4, while the last cover has an
        // anchor of its own. Change one and the other has to follow.
        if (variant == 2) anchor = i == cseCricket::kTargets - 1 ? cseCricket::kHiddenBullAnchor : cseCricket::kCoverAnchorBase + uint32_t(5 - i);
        CricketPlaceAt(m_covers[i].obj, GetObj(cseCricket::kTurnBoard), anchor);
    }
    SelectNode(GetObj(cseCricket::kTurnBoard), cseCricket::kTurnVariantLabels, 3, variant);
    uint32_t decoLabels[3];
    // The lower 16 bits are the node number, so the turn board's label ids can be rebuilt for the
    // result decoration, which numbers its labels alike.
    for (int32_t i = 0; i < 3; ++i) decoLabels[i] = cseCricket::Node(cseCricket::kResultDeco, cseCricket::kTurnVariantLabels[i] & 0xFFFF);
    SelectNode(GetObj(cseCricket::kResultDeco), decoLabels, 3, variant);
    // The hidden variant's decoration covers the targets on the board.
    ShowObject(cseCricket::kHiddenDeco, variant == 2 && m_displayMode == 1 ? 0 : 1);
}

void MGDartsCseCricket::SetCricketTargets(const int32_t* entries, int32_t count) {
    if (entries == nullptr) return;
    for (int32_t i = 0; i < count && i < cseCricket::kTargets; ++i) {
        // Only the low byte of an entry is the target code; higher bits are ignored. Slots past
        // count keep the target they had.
        const int32_t code = entries[i] & 0xFF;
        m_targets[i] = code;
        // The bull's label is frame 21 (frame 20 is not used).
        SetNodeFrame(m_labels[i].obj, cseCricket::kLabelNode, code == cseCricket::kBullCode ? 21 : code);
        uint32_t nodes[cseCricket::kCoverNodes];
        for (int32_t k = 0; k < cseCricket::kCoverNodes; ++k) nodes[k] = cseCricket::kCoverNodeBase + uint32_t(k);
        // A cover has one node per target code and shows the one for this code. Frame 0 is the
        // normal look, which DimCricketTarget changes to 1.
        SelectNode(m_covers[i].obj, nodes, cseCricket::kCoverNodes, code);
        SetNodesFrame(m_covers[i].obj, nodes, cseCricket::kCoverNodes, 0);
    }
}

// The index is a display index, matching the covers, labels and symbols, which are stored in
// display order. With one player there is no opponent to close a target, so nothing is dimmed.
void MGDartsCseCricket::DimCricketTarget(int32_t targetIndex) {
    if (Players() != 2 || targetIndex < 0 || targetIndex >= cseCricket::kTargets) return;
    uint32_t nodes[cseCricket::kCoverNodes];
    for (int32_t k = 0; k < cseCricket::kCoverNodes; ++k) nodes[k] = cseCricket::kCoverNodeBase + uint32_t(k);
    // The frame is set on all cover nodes, which saves finding out which one is selected.
    SetNodesFrame(m_covers[targetIndex].obj, nodes, cseCricket::kCoverNodes, 1);
    for (int32_t p = 0; p < 2; ++p)
        if (CSEObj* symbol = m_symbols[p][targetIndex].obj) symbol->SetAlpha(cseCricket::kDimAlpha);
    if (CSEObj* label = m_labels[targetIndex].obj) label->SetAlpha(cseCricket::kDimAlpha);
}

void MGDartsCseCricket::ShowLeaderMark(const int32_t* standing, int32_t active) {
    if (standing == nullptr) return;
    ShowChoice2x2(GetObj(cseCricket::kLeader), *standing, active, cseCricket::kLeaderNodes);
}

// Calling it again while the banner is up starts its time afresh; Update hides it when the timer
// runs out.
void MGDartsCseCricket::ShowCricketBanner() {
    ShowObject(cseCricket::kBanner, 0);
    m_bannerTimer = cseCricket::kBannerFrames;
}

void MGDartsCseCricket::ShowThrowPrompt(int32_t player) {
    // The prompt ends when a dart is reported or when its timer runs out, whichever comes first. A
    // later call replaces the player and restarts the time.
    m_promptOn = 1;
    m_promptPlayer = player;
    m_promptTimer = cseCricket::kPromptFrames;
}

// ---- the marks award

void MGDartsCseCricket::ShowMarksAward(int32_t player, int32_t count, int32_t stepFrames) {
    const int32_t p = player == 1 && Players() == 2 ? 1 : 0;
    const int32_t step = stepFrames > 0 ? stepFrames : 1;
    // Three steps for three rows, and one frame more so that the first row does not start on the
    // first update.
    m_marksAward.countdown = step * 3 + 1;
    m_marksAward.step = step;
    m_marksAward.countFlag = count > 1 ? 1 : 0;
    // Each row waits for its step.
    CricketHide(m_awardDarts, 3, 1);
    CricketStop(m_awardDarts, 3);
    CSEObj* badge = GetObj(cseCricket::kBadge);
    if (count > 1) {
        // The badge has five markers, so a count of 7 is shown as 5.
        const int32_t shown = std::min(count, 5);
        float first[2] = {0.0f, 0.0f}, second[2] = {0.0f, 0.0f};
        CricketNodeAt(badge, cseCricket::kBadgeMarkers[0], &first[0], &first[1]);
        CricketNodeAt(badge, cseCricket::kBadgeMarkers[1], &second[0], &second[1]);
        // The markers in use stay centred on where all five would be.
        const float shift = float(5 - shown) * 0.5f * (second[0] - first[0]);
        MoveObjTo(badge, shift, 0.0f);
        for (int32_t k = 0; k < 5; ++k) SetNodeHidden(badge, cseCricket::kBadgeMarkers[k], k >= shown ? 1 : 0);
    }
    // Finds the turn's first dart in the throw list: inning 4 starts at entry 9. This holds as
    // long as each earlier inning recorded three darts.
    const int32_t base = (m_inning - 1) * 3;
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* row = m_awardDarts[i].obj;
        // Frame 4 stands for a dart not thrown this turn, 3 for one that counted nothing or is not
        // in the list, and 0 to 2 for one to three marks.
        int32_t frame = 4;
        if (i < m_dartsShown) {
            const int32_t index = base + i;
            frame = index >= 0 && index < m_throwCount[p] ? CricketMarksFrame(m_throws[p][index]) : 3;
        }
        SetNodesHidden(row, cseCricket::kAwardDartNodes, 2, 0);
        SetNodesFrame(row, cseCricket::kAwardDartNodes, 2, frame);
    }
}

void MGDartsCseCricket::HideMarksAward() {
    // Without clearing the countdown, StepMarksAward would go on to play the rows hidden below.
    m_marksAward.countdown = 0;
    Stop(cseCricket::kBadge);
    CricketHide(m_awardDarts, 3, 1);
    CricketStop(m_awardDarts, 3);
}

// ---- texts

void MGDartsCseCricket::PrintName(CSEObj* obj, uint32_t node, int32_t player, float priority) {
    // A name follows its object: while the plate or panel is hidden, nothing is printed, so the
    // draw methods need not know which view is up.
    if (obj == nullptr || obj->IsHidden() || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    // The node supplies the position first, then priority, colour, opacity and size are set over
    // it. The font object is shared, so what an earlier text left in these fields must not carry
    // over.
    obj->SetupFontFromNode(node, 0);
    font.m_z = priority;
    font.m_colour = 0xFFFFFFFFu;
    font.m_alpha = 255;
    font.SetSize(PlayerNameSize());
    // The name goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands.
    font.Printf("%s", GetPlayerName(player));
}

void MGDartsCseCricket::DrawGameText() {
    for (int32_t p = 0; p < Players(); ++p) PrintName(m_namePlates[p].obj, cseCricket::kNamePlateNodes[p], p, cseCricket::kNamePlatePriority);
}

void MGDartsCseCricket::DrawTurnText() {
    if (Players() == 1) {
        // Turn plates share one node number for the name, and the id is completed with the number
        // of the plate in use.
        PrintName(GetObj(cseCricket::kOneTurnPlate), cseCricket::Node(cseCricket::kOneTurnPlate, cseCricket::kPlateName), 0, cseCricket::kTurnTextPriority);
        return;
    }
    for (int32_t p = 0; p < 2; ++p)
        PrintName(GetObj(cseCricket::kTurnPlates[p]), cseCricket::Node(uint32_t(cseCricket::kTurnPlates[p]), cseCricket::kPlateName), p, cseCricket::kTurnTextPriority);
}

void MGDartsCseCricket::DrawResultText() {
    if (Players() == 1) {
        PrintName(GetObj(cseCricket::kOneResult), cseCricket::kOneResultName, 0, cseCricket::kResultTextPriority);
        return;
    }
    for (int32_t p = 0; p < 2; ++p) PrintName(m_resultPanels[p].obj, cseCricket::kPanelNameNode, p, cseCricket::kResultTextPriority);
}

int32_t MGDartsCseCricket::GetAwardNameNodes(const uint32_t** out) {
    // The table is static because the caller receives a pointer to it, which has to stay valid
    // after the return. Entry i is node i + 1 of object 32, so the order has to match the award
    // kinds.
    static const uint32_t kNames[kDartsAwardKinds] = {cseCricket::Node(32, 1), cseCricket::Node(32, 2), cseCricket::Node(32, 3),  cseCricket::Node(32, 4),
                                                      cseCricket::Node(32, 5), cseCricket::Node(32, 6), cseCricket::Node(32, 7),  cseCricket::Node(32, 8),
                                                      cseCricket::Node(32, 9), cseCricket::Node(32, 10), cseCricket::Node(32, 11), cseCricket::Node(32, 12)};
    *out = kNames;
    return kDartsAwardKinds;
}

}  // namespace MGDarts
