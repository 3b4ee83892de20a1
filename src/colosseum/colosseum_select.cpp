/*
 * Runs the arena's selection screen as a state machine, from loading through the category grid to
 * the bracket, the fighter detail and, for some kinds, a partner or weapon choice. Update turns
 * the pad state into one input record and Step hands it to the current state's handler, then
 * refreshes the layout objects and cursors. Deciding on a category writes kind, opponents, prize
 * classes and parameters into the arena globals at once; partner and weapon follow only when
 * confirmed. Finish passes the answer to the conversation and kills the action, whose destructor
 * undoes the constructor's mode, heap and listener set-up.
 */
#include "src/colosseum/colosseum_select.h"

#include <cstring>

#include "engine/gs/texture_handle.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace {
namespace colosseum_select {

constexpr uint32_t kUp = 0x10000000u, kDown = 0x20000000u, kLeft = 0x40000000u, kRight = 0x80000000u;
constexpr uint32_t kCueCancel = 0x10000, kCueCursor = 0x10001, kCueDecide = 0x10003;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kListenerRow = 7;
constexpr uint32_t kOverlayMode = 14;
constexpr uint32_t kOverlayPassMask = 0x400000;
constexpr int32_t kMotionMode = 2, kMotionArchive = 24;
constexpr int32_t kLayoutHeap = 5;  // "CHARA"
constexpr int32_t kSelectSpinStep = 2048;
constexpr int32_t kBlinkFrames = 30;
constexpr int32_t kBracketShuffles = 1000;

// Prize classes: singles 0-49, tag pairs 0-19.
constexpr uint8_t kSinglesClass[kArenaFighters] = {
    0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2,                          // 0-10
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,                       // 11-22
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,                             // 23-32
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5,                             // 33-42
    6, 6,                                                     // 43-44
    4, 3, 2, 2, 1};                                           // 45-49
constexpr uint8_t kPairClass[kArenaTagPairs] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5};
// The weapon kinds of the weapon tournament and the item each stores.
constexpr int32_t kWeaponItems[5] = {3009, 3010, 3013, 3011, 3012};

// The pointer areas of a 1280 x 720 screen: the two rows of the category grid, the bracket list and the
// confirm box strip with its two options, the partner list and the weapon window's rows.
struct Area {
    int32_t x, y, w, h;
};
constexpr Area kGridUpper{171, 81, 135, 77}, kGridLower{244, 176, 135, 77};
constexpr int32_t kGridGap = 10;
constexpr Area kListArea{0, 0, 1280, 620}, kListRow{157, 167, 1123, 63};
constexpr Area kBoxStrip{0, 622, 1280, 98}, kBoxLeft{556, 626, 118, 37}, kBoxRight{695, 626, 118, 37};
constexpr Area kPartnerArea{158, 168, 1123, 325}, kPartnerRow{158, 168, 1123, 63};
constexpr Area kWeaponArea{370, 237, 540, 226}, kWeaponRow{384, 248, 518, 42};

// IsCursorInRect takes y before x, so the fields are not passed in their declared order. Without a
// mouse nothing is hit.
bool Over(InputMouse* m, const Area& a) { return m != nullptr && m->IsCursorInRect(a.y, a.x, a.w, a.h); }
// The cell of a row of n cells (gap apart, to the right of the first) or a column of n rows under the
// pointer; -1 for none.
int32_t CellHit(InputMouse* m, const Area& first, int32_t n, int32_t gap, bool across) {
    // The pitch is cell size plus gap: in the upper grid row cell 3 starts at 171 + 3 * (135 + 10)
    // = 606. A pointer in a gap hits no cell.
    for (int32_t i = 0; i < n; ++i) {
        const Area a = across ? Area{first.x + i * (first.w + gap), first.y, first.w, first.h}
                              : Area{first.x, first.y + i * (first.h + gap), first.w, first.h};
        if (Over(m, a)) return i;
    }
    return -1;
}

// The fighters whose prize class changes to 2 once they count as veterans, see EntrantClass.
bool Special(int32_t f) { return f == 32 || f == 37 || f == 39 || f == 42 || f == 44; }
bool TagKind(int32_t kind) { return kind == 4 || kind == 5; }

}  // namespace colosseum_select
}  // namespace

using namespace colosseum_select;

CActionColosseumSelect::CActionColosseumSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId), m_preview(nullptr, kSelectSpinStep) {
    // The destructor answers this with kModePop; the two requests must stay paired, or the overlay
    // mode would outlive the screen.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kOverlayMode);
    m_modeMask |= 1u << kOverlayMode;  // it steps in the mode it holds
    g_arenaSelectFlag = 1;
    // Set before the layout is created and held until the destructor resets it.
    CseSetHeapCategory(kLayoutHeap);
    m_fighters = new CFileTougijyo("data/pause/tougijyo/tougijyo.bin", 2, 0);
    m_tournaments = new CFileTougijyoTournament("data/pause/tougijyo/tougijyo_t.bin", 2, 0);
    m_tags = new CFileTougijyoTag("data/pause/tougijyo/tougijyo_tag.bin", 2, 0);
    m_faces = new CFileTexture("data/pause/tougijyo/face.dds", 1, 7, true, 0, 0, 0, false);
    m_layout = new CCSEObjAll("pjs_mg_tougijyou", 0);
    m_window = new CSpriteSelectWindow();
    // The preview only borrows the fighter table, which is why the destructor removes the preview
    // before it deletes the tables.
    m_preview.table = m_fighters;
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, kListenerRow);
    if (MotionManager* mm = MotionManager::Get()) mm->RequestModeArchives(kMotionMode);
    // Stays 1 when the screen ends with a choice, because StartArenaMatch picks its trigger flag
    // by it. Only backing out of the category grid clears it here.
    ArenaModeActive = 1;
}

CActionColosseumSelect::~CActionColosseumSelect() {
    m_preview.Remove();
    DeleteLayout();
    // Detached before it is deleted, so that the device manager is not left with a pointer to a
    // freed listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
    // The tables and the face texture are deleted only if this screen owns them; the pointers are
    // cleared either way.
    if (m_ownsTables) {
        delete m_fighters;
        delete m_tournaments;
        delete m_tags;
        delete m_faces;
    }
    m_fighters = nullptr;
    m_tournaments = nullptr;
    m_tags = nullptr;
    m_faces = nullptr;
    if (MotionManager* mm = MotionManager::Get()) mm->ReleaseArchive(kMotionArchive);
    CseResetHeapCategory();
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
}

void CActionColosseumSelect::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    ++m_cueCount;
    snd_cue::Play(cue, nullptr, 0, kSoundCategory);
}

void CActionColosseumSelect::Finish(int32_t answer) {
    // The answer is 0 when a choice was completed and 1 when the player backed out of the category
    // grid. Without a conversation it is dropped, but the screen still ends.
    if (CCCC* c = GetMsgConversation()) c->resultSlots[0] = uint16_t(answer);
    // Stops Step from running another state handler if it is called again after Kill.
    m_ended = true;
    Kill();
}

void CActionColosseumSelect::Update() {
    ArenaSelectInput in;
    if (const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr) {
        in.held = pad->held;
        in.pressed = pad->pressed;
        // Only the four directions repeat. The handlers combine pressed and repeat for movement,
        // while decide and cancel are tested separately through the button assignment.
        in.repeat = pad->GetRepeat(kUp | kDown | kLeft | kRight, 30, 2);
        in.decide = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
        in.cancel = PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    }
    Step(in);
}

CDrawColosseumSelectMannequin::CDrawColosseumSelectMannequin(CActionColosseumSelect* owner, uint32_t passMask)
    : CDrawBase(owner, nullptr, passMask, 1), m_screen(owner) {
    m_sortKey2D = kSortKey;
}

void CDrawColosseumSelectMannequin::Draw() {
    if (m_screen != nullptr) m_screen->DrawMannequin();
}

void CActionColosseumSelect::CreateDrawNode() {
    // Two nodes in the same pass: a plain one for the action and one with its own sort key that
    // draws the fighter model.
    new CDrawBase(this, nullptr, kOverlayPassMask, 1);
    new CDrawColosseumSelectMannequin(this, kOverlayPassMask);
}

void CActionColosseumSelect::DrawMannequin() {
    // The overlay node exists as long as the screen does, so the state test keeps the model out of
    // the other states.
    if (m_state == kFighterDetail) m_preview.Draw(TagKind(ArenaTournamentKind));
}

void CActionColosseumSelect::Step(const ArenaSelectInput& in) {
    if (!m_ended) {
        // A direction lock holds until that direction is released: between a press and the first repeat the
        // direction is only held, and a held direction must not move on past the edge it stopped at.
        const uint32_t held = in.held | in.pressed | in.repeat;
        if ((held & kUp) == 0) m_lockUp = false;
        if ((held & kDown) == 0) m_lockDown = false;
        if ((held & kLeft) == 0) m_lockLeft = false;
        if ((held & kRight) == 0) m_lockRight = false;
        switch (m_state) {
            case kLoading: StepLoading(); break;
            case kCategories: StepCategories(in); break;
            case kBracketList: StepBracketList(in); break;
            case kBracketConfirm: StepConfirm(in, false); break;
            case kTitleConfirm: StepConfirm(in, true); break;
            case kFighterDetail: StepDetail(in); break;
            case kPartnerList: StepPartnerList(in); break;
            case kPartnerConfirm: StepPartnerConfirm(in); break;
            case kWeaponChoice: StepWeaponChoice(in); break;
            default: break;
        }
        // Runs after the handler, so that a state change shows in the same frame instead of one
        // frame late.
        ShowStateObjects();
        if (m_state == kCategories) RefreshCategory();
        PlaceCursors();
    }
    // Saturates at 11 and keeps counting to there even after the screen has ended.
    if (m_frameCount < 11) ++m_frameCount;
}

void CActionColosseumSelect::StepLoading() {
    // Setup is asked again on each frame until it reports 1; m_layoutBuilt then keeps the layout
    // from being built twice.
    if (!m_layoutBuilt && m_layout != nullptr && m_layout->Setup(0) == 1) BuildLayout();
    // All three tables, the layout and the faces must be there before any other state runs. A face
    // texture that loaded with a result other than 1 keeps the screen in kLoading.
    const bool ready = m_layoutBuilt && m_fighters != nullptr && m_fighters->IsReady() && m_tournaments != nullptr && m_tournaments->IsReady() &&
                       m_tags != nullptr && m_tags->IsReady() && m_faces != nullptr && m_faces->IsLoaded() && m_faces->result == 1;
    if (!ready) return;
    vqd::gs_set_texture_address(m_faces->texture, 0, 0, -1);
    m_state = kCategories;
}

bool CActionColosseumSelect::CategorySelectable(int32_t category) const {
    if (!IsArenaKindOpen(category)) return false;
    // Stricter than IsArenaKindOpen for the title match: protagonist 0 is refused although the
    // kind counts as open for him, and the others also need the entry right.
    return category != 0 || (GetCurrentProtagonist() != 0 && HasTitleEntryRight());
}

void CActionColosseumSelect::StepCategories(const ArenaSelectInput& in) {
    if (in.decide && CanAct() && CategorySelectable(m_category)) {
        // The bracket has to come first: it sets the tournament kind and the opponents for which
        // FillOpponentParams then looks up the parameters.
        if (m_category == 0) GenerateTitleBracket();
        else GenerateBracket(m_category);
        FillOpponentParams();
        PlayCue(kCueDecide);
        AcceptInput();
        m_entry = kArenaConfirmEntry;
        // The box opens on option 0, the refusal, so a second quick confirm press does not start
        // anything.
        m_confirmYes = 0;
        m_state = m_category == 0 ? kTitleConfirm : kBracketConfirm;
        return;
    }
    // Backing out stays possible while the pointer is in use.
    if (in.cancel) {
        PlayCue(kCueCancel);
        // No match follows from here, so the mode set by the constructor is taken back.
        ArenaModeActive = 0;
        Finish(1);
        return;
    }
    const int32_t before = m_category;
    int32_t& c = m_category;
    if (InputMouse* mouse = ActiveMouse()) {
        // The pointer alone moves the cursor in such a frame.
        int32_t hit = CellHit(mouse, kGridUpper, 7, kGridGap, true);
        // The lower row has six cells, which become categories 7-12. A pointer outside both rows
        // leaves the category alone.
        if (hit < 0 && (hit = CellHit(mouse, kGridLower, 6, kGridGap, true)) >= 0) hit += 7;
        if (hit >= 0) c = hit;
        if (c != before) PlayCue(kCueCursor);
        return;
    }
    // Reached only when the category cannot be chosen, since a valid decide returned further up;
    // the press is used up with the cancel sound.
    if (in.decide && CanAct()) {
        PlayCue(kCueCancel);
        AcceptInput();
        return;
    }
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & kUp) != 0 && !m_lockUp) {
        // Up adds 6 and down adds 7 modulo 13, so they undo each other: up from 9 gives 2 and down
        // from 2 gives 9. The corners are the exception to the row change: up from 0 gives 6 and
        // down from 6 gives 0. The lock stops a held direction after it has arrived.
        c = (c + 6) % 13;
        if (c < 7) m_lockUp = true;
    } else if ((dir & kDown) != 0 && !m_lockDown) {
        c = (c + 7) % 13;
        if (c >= 7 || c == 0) m_lockDown = true;
    } else if ((dir & kRight) != 0 && !m_lockRight) {
        // The general step below assumes seven cells in a row, but the lower row has six: from 12
        // it would give 13, outside the grid. Cell 11 is listed apart only to set the lock at the
        // row's end. A fresh press wraps from the end to the start, a held one stops there.
        if (c == 11) {
            c = 12;
            m_lockRight = true;
        } else if (c == 12) {
            c = 7;
        } else {
            const int32_t row = c / 7;
            c = row * 7 + (c % 7 + 1) % 7;
            if (c == 6) m_lockRight = true;
        }
    } else if ((dir & kLeft) != 0 && !m_lockLeft) {
        // Mirror of the right step: from 7 the general formula would give 13, so the wrap to 12 is
        // written out. The lock falls on the first cell of either row.
        if (c == 7) {
            c = 12;
        } else if (c == 12) {
            c = 11;
        } else {
            const int32_t row = c / 7;
            c = row * 7 + (c % 7 + 6) % 7;
            if (c == 7 || c == 0) m_lockLeft = true;
        }
    }
    if (c != before) PlayCue(kCueCursor);
}

void CActionColosseumSelect::StepBracketList(const ArenaSelectInput& in) {
    if (in.decide && CanAct()) {
        AcceptInput();
        m_state = kFighterDetail;
        return;
    }
    if (in.cancel && CanAct()) {
        PlayCue(kCueCancel);
        AcceptInput();
        m_state = kCategories;
        return;
    }
    if (InputMouse* mouse = ActiveMouse()) {
        if (Over(mouse, kListArea)) {
            // The rows lie without a gap, 63 high from y 167. Inside the list area but off the
            // rows the entry stays as it was.
            const int32_t hit = CellHit(mouse, kListRow, kArenaBracketPlaces, 0, false);
            if (hit >= 0 && hit != m_entry) {
                m_entry = hit;
                PlayCue(kCueCursor);
            }
        } else {
            // Off the list the confirm box takes the focus.
            m_entry = kArenaConfirmEntry;
            m_state = kBracketConfirm;
        }
    }
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & kDown) != 0) {
        PlayCue(kCueCursor);
        // List and confirm box form a ring: down from entry 6 and up from entry 0 both lead to the
        // box, and StepConfirm leads back in at the opposite end.
        if (++m_entry > 6) {
            m_entry = kArenaConfirmEntry;
            m_state = kBracketConfirm;
        }
    } else if ((dir & kUp) != 0) {
        PlayCue(kCueCursor);
        if (m_entry == 0) {
            m_entry = kArenaConfirmEntry;
            m_state = kBracketConfirm;
        } else {
            --m_entry;
        }
    }
}

bool CActionColosseumSelect::PointConfirmBox() {
    InputMouse* mouse = ActiveMouse();
    // True means that the box keeps the focus. Without an active mouse it must be true, or pad
    // players would be thrown out of the box on each frame.
    if (mouse == nullptr) return true;
    if (!Over(mouse, kBoxStrip)) return false;
    // The left option is 1, the acceptance, and the right one 0. Between the two the current
    // option stays.
    const int32_t pick = Over(mouse, kBoxLeft) ? 1 : Over(mouse, kBoxRight) ? 0 : m_confirmYes;
    if (pick != m_confirmYes) {
        m_confirmYes = pick;
        PlayCue(kCueCursor);
    }
    return true;
}

void CActionColosseumSelect::StepConfirm(const ArenaSelectInput& in, bool title) {
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & kLeft) != 0 && m_confirmYes != 1) {
        m_confirmYes = 1;
        PlayCue(kCueCursor);
    } else if ((dir & kRight) != 0 && m_confirmYes != 0) {
        m_confirmYes = 0;
        PlayCue(kCueCursor);
    }
    // The call stands first because it also moves the option under the pointer, which the title
    // box needs too. Only the result is ignored there, as the title match has no list to go back
    // to.
    if (!PointConfirmBox() && !title) {
        // Off the box strip the list takes the focus, on its last entrant.
        m_entry = kArenaBracketPlaces - 1;
        m_state = kBracketList;
        return;
    }
    if (in.decide && CanAct() && m_confirmYes == 1) {
        PlayCue(kCueDecide);
        AcceptInput();
        const int32_t kind = ArenaTournamentKind;
        if (!title && TagKind(kind)) {
            // Rebuilt on each confirm from flags 1149-1153 for fighters 45-49. The list is packed,
            // so with only flags 1149 and 1152 set it holds 45 and 48, and the cursor indexes this
            // list and not the fighters. It may be empty.
            m_partnerCount = 0;
            for (int32_t f = 45; f <= 49; ++f)
                if (CScenarioState::TestNamedFlag(1149 + (f - 45), 1) != 0) m_partners[m_partnerCount++] = f;
            m_partnerCursor = 0;
            m_state = kPartnerList;
        } else if (!title && kind == 6) {
            static constexpr int32_t kAll[5] = {0, 1, 2, 3, 4};
            static constexpr int32_t kOthers[3] = {0, 2, 3};
            const bool first = GetCurrentProtagonist() == 0;
            // Protagonist 0 chooses among all five weapon kinds, the others among kinds 0, 2 and
            // 3. The rows hold kinds, so row 1 is kind 2 for them.
            m_weaponCount = first ? 5 : 3;
            for (int32_t i = 0; i < m_weaponCount; ++i) m_weapons[i] = first ? kAll[i] : kOthers[i];
            m_weaponCursor = 0;
            m_blinkFrames = 0;
            m_state = kWeaponChoice;
        } else {
            // Kinds without a further choice are complete here, as opponents and parameters were
            // written when the category was decided.
            Finish(0);
        }
        return;
    }
    // A decide with option 1 has already returned, so this is the refusal, by option 0 or by the
    // cancel button.
    if ((in.decide && CanAct()) || (in.cancel && CanAct())) {
        PlayCue(kCueCancel);
        AcceptInput();
        m_state = kCategories;
        return;
    }
    if (title) return;
    if ((dir & kUp) != 0) {
        m_entry = kArenaConfirmEntry - 1;
        m_state = kBracketList;
    } else if ((dir & kDown) != 0) {
        m_entry = 0;
        m_state = kBracketList;
    }
}

void CActionColosseumSelect::StepDetail(const ArenaSelectInput& in) {
    // The entry can also be the confirm box's value, which is no bracket place; anything out of
    // range falls back to place 0.
    const int32_t entrant = m_bracket[m_entry >= 0 && m_entry < kArenaBracketPlaces ? m_entry : 0];
    if (TagKind(ArenaTournamentKind)) {
        int32_t first = 0, second = 0;
        GetArenaTagPairMembers(entrant, &first, &second);
        // The switch is on only while the second member is spawned and must be off again before
        // the first one, or both would be handled as slot B.
        m_preview.testSlotB = true;
        m_preview.Spawn(second, true, true);
        m_preview.testSlotB = false;
        m_preview.Spawn(first, false, true);
        // A pair passes 0 for the pressed buttons, while a single fighter gets them as well as the
        // held ones.
        m_preview.Update(true, in.held | in.pressed, 0, first);
    } else {
        m_preview.Spawn(entrant, false, false);
        m_preview.Update(false, in.held | in.pressed, in.pressed, entrant);
    }
    if ((in.decide || in.cancel) && CanAct()) {
        PlayCue(kCueCancel);
        AcceptInput();
        LeaveDetail();
    }
}

void CActionColosseumSelect::LeaveDetail() {
    // The entry is left alone, so the list reopens on the fighter just viewed.
    m_preview.Remove();
    m_confirmYes = 0;
    m_state = kBracketList;
}

void CActionColosseumSelect::StepPartnerList(const ArenaSelectInput& in) {
    if (in.decide && CanAct()) {
        AcceptInput();
        // Without a partner there is nothing to confirm, and the decide press leads back to the
        // categories instead.
        if (m_partnerCount > 0) {
            PlayCue(kCueDecide);
            m_confirmYes = 0;
            m_state = kPartnerConfirm;
        } else {
            PlayCue(kCueCancel);
            m_state = kCategories;
        }
        return;
    }
    if (in.cancel && CanAct()) {
        PlayCue(kCueCancel);
        AcceptInput();
        m_entry = kArenaConfirmEntry;
        m_state = kBracketConfirm;
        return;
    }
    // Keeps the wrap below from computing count - 1 = -1 as the cursor.
    if (m_partnerCount == 0) return;
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr && Over(mouse, kPartnerArea)) {
        const int32_t hit = CellHit(mouse, kPartnerRow, m_partnerCount, 0, false);
        if (hit >= 0 && hit != m_partnerCursor) {
            m_partnerCursor = hit;
            PlayCue(kCueCursor);
        }
    }
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & kUp) != 0 && !m_lockUp) {
        // The cursor wraps, and the lock falls on the end it reaches. With three partners a held
        // up runs 0, 2, 1, 0 and stops there until released.
        m_partnerCursor = m_partnerCursor == 0 ? m_partnerCount - 1 : m_partnerCursor - 1;
        if (m_partnerCursor == 0) m_lockUp = true;
        PlayCue(kCueCursor);
    } else if ((dir & kDown) != 0 && !m_lockDown) {
        m_partnerCursor = m_partnerCursor + 1 >= m_partnerCount ? 0 : m_partnerCursor + 1;
        if (m_partnerCursor == m_partnerCount - 1) m_lockDown = true;
        PlayCue(kCueCursor);
    }
}

void CActionColosseumSelect::StepPartnerConfirm(const ArenaSelectInput& in) {
    // Left or right flips the two-option box, whichever option it is on.
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & (kLeft | kRight)) != 0) {
        m_confirmYes = m_confirmYes != 0 ? 0 : 1;
        PlayCue(kCueCursor);
    }
    // The result is not needed, since no list beside this box could take the focus. The cancel
    // button is not read either: option 0 is the way back.
    PointConfirmBox();
    if (in.decide && CanAct()) {
        AcceptInput();
        if (m_confirmYes == 1) {
            PlayCue(kCueDecide);
            // Stored only on acceptance, so leaving the list earlier keeps the previous partner in
            // the arena state.
            SetArenaTagPartner(m_partners[m_partnerCursor]);
            Finish(0);
        } else {
            PlayCue(kCueCancel);
            m_partnerCursor = 0;
            m_state = kPartnerList;
        }
    }
}

void CActionColosseumSelect::StepWeaponChoice(const ArenaSelectInput& in) {
    // Once a weapon is decided the input is ignored while the row blinks. The choice is stored on
    // the 30th step after the press, and the screen ends with it.
    if (m_blinkFrames > 0) {
        if (--m_blinkFrames == 0) {
            const int32_t kind = m_weapons[m_weaponCursor];
            // The kind indexes kWeaponItems, so it is checked first; kind 2 gives item 3013. The
            // local buffer has the size of the global one, so the copy does not shorten the name
            // further.
            if (kind >= 0 && kind < 5) {
                char item[kArenaWeaponNameBytes];
                FormatArenaWeaponItem(item, sizeof item, kWeaponItems[kind]);
                SetArenaWeaponName(item);
            }
            Finish(0);
        }
        return;
    }
    if (in.decide && CanAct()) {
        PlayCue(kCueDecide);
        AcceptInput();
        m_blinkFrames = kBlinkFrames;
        // The window blinks for as many frames as the counter above waits.
        if (m_window != nullptr) m_window->StartBlink(kBlinkFrames);
        return;
    }
    if (in.cancel && CanAct()) {
        PlayCue(kCueCancel);
        AcceptInput();
        m_entry = kArenaConfirmEntry;
        m_state = kBracketConfirm;
        return;
    }
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr && Over(mouse, kWeaponArea)) {
        const int32_t hit = CellHit(mouse, kWeaponRow, m_weaponCount, 0, false);
        if (hit >= 0 && hit != m_weaponCursor) {
            m_weaponCursor = hit;
            PlayCue(kCueCursor);
        }
    }
    const uint32_t dir = in.pressed | in.repeat;
    if ((dir & kUp) != 0 && !m_lockUp) {
        m_weaponCursor = m_weaponCursor == 0 ? m_weaponCount - 1 : m_weaponCursor - 1;
        if (m_weaponCursor == 0) m_lockUp = true;
        PlayCue(kCueCursor);
    } else if ((dir & kDown) != 0 && !m_lockDown) {
        m_weaponCursor = m_weaponCursor + 1 >= m_weaponCount ? 0 : m_weaponCursor + 1;
        if (m_weaponCursor == m_weaponCount - 1) m_lockDown = true;
        PlayCue(kCueCursor);
    }
}

// ---- bracket generation

int32_t CActionColosseumSelect::EntrantClass(int32_t id) const {
    // Pairs and single fighters share the same number range, so the tournament kind decides which
    // table an id belongs to. Class 6 is the answer for ids outside it.
    if (TagKind(ArenaTournamentKind)) return id >= 0 && id < kArenaTagPairs ? kPairClass[id] : 6;
    if (id < 0 || id >= kArenaFighters) return 6;
    // Fighter 37 is class 5 by the table but class 2 as a veteran.
    return Special(id) && IsArenaVeteranFighter(id) ? 2 : kSinglesClass[id];
}

void CActionColosseumSelect::SetOpponentKindAndMotion(int32_t fighter, int32_t round, int32_t side, bool veteranColumn) {
    const uint32_t row = uint32_t(fighter);
    // The table row equals the fighter number. Column 0 holds the name by which the fighter kind
    // is looked up.
    const char* name = m_fighters != nullptr ? m_fighters->GetCell(0, row) : nullptr;
    SetArenaOpponentKind(fighter, name, round, side);
    // Column 16, the veteran motion set, is used only if the caller allows it and the cell exists;
    // otherwise column 15 serves.
    const bool veteran = veteranColumn && IsArenaVeteranFighter(fighter) && m_fighters != nullptr && m_fighters->HasCell(16, row);
    SetArenaOpponentMotionSet(m_fighters != nullptr ? m_fighters->GetCell(veteran ? 16 : 15, row) : nullptr, round, side);
}

void CActionColosseumSelect::GenerateBracket(int32_t category) {
    SetArenaTournamentKind(category);
    const bool tag = TagKind(category);
    const int32_t candidates = tag ? kArenaTagPairs : kArenaFighters;
    uint8_t weight[kArenaFighters] = {};
    // Each roster member gets the same weight of 10, all others 0. The argument that does not
    // apply is passed as the table's size, 50 or 20, one past its last valid index.
    for (int32_t i = 0; i < candidates; ++i)
        weight[i] = (tag ? IsFighterInKindRoster(category, 50, i) : IsFighterInKindRoster(category, i, 20)) ? 10 : 0;
    for (int32_t& place : m_bracket) place = 0;
    for (int32_t& place : m_bracket) {
        int32_t sum = 0;
        for (int32_t i = 0; i < candidates; ++i) sum += weight[i];
        // With an exhausted roster the sum is 0; the draw is skipped, no candidate matches and the
        // place keeps its 0.
        const int32_t r = sum == 0 ? 0 : Random15() % sum;
        int32_t total = 0;
        for (int32_t i = 0; i < candidates; ++i) {
            // The fighter whose span holds r is taken: with three members of weight 10 left, r =
            // 14 falls into the second span, 10-19. Setting the weight to 0 keeps a fighter from
            // being drawn twice.
            if (weight[i] != 0 && total <= r && r < total + weight[i]) {
                place = i;
                weight[i] = 0;
                break;
            }
            total += weight[i];
        }
    }
    // Orders only the first three drawn, by falling id. These three become the player's opponents;
    // the other places just fill the bracket.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = i + 1; j < 3; ++j)
            if (m_bracket[i] < m_bracket[j]) std::swap(m_bracket[i], m_bracket[j]);
    // Remembered before the shuffle, which scatters them over the bracket. It changes the
    // displayed order only, not who is fought.
    const int32_t opponents[3] = {m_bracket[0], m_bracket[1], m_bracket[2]};
    for (int32_t n = 0; n < kBracketShuffles; ++n) {
        const int32_t i = Random15() % kArenaBracketPlaces;
        const int32_t j = Random15() % kArenaBracketPlaces;
        if (i != j) std::swap(m_bracket[i], m_bracket[j]);
    }
    int32_t place[3], cls[3];
    for (int32_t k = 0; k < 3; ++k) {
        place[k] = 0;
        // Finds where the shuffle has put each opponent, so that the rounds can be tied to bracket
        // places again.
        for (int32_t p = 0; p < kArenaBracketPlaces; ++p)
            if (m_bracket[p] == opponents[k]) place[k] = p;
        cls[k] = EntrantClass(opponents[k]);
    }
    // Sorts by falling class number and moves the places along, so classes 2, 5 and 4 are met as
    // 5, 4 and 2 in rounds 0 to 2.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = i + 1; j < 3; ++j)
            if (cls[j] > cls[i]) {
                std::swap(cls[i], cls[j]);
                std::swap(place[i], place[j]);
            }
    uint8_t ids[3];
    for (int32_t k = 0; k < 3; ++k) ids[k] = uint8_t(m_bracket[place[k]]);
    SetArenaOpponents(ids);
    for (int32_t k = 0; k < 3; ++k) SetArenaRoundPrizeClass(k, cls[k]);
    for (int32_t round = 0; round < 3; ++round) {
        if (!tag) {
            SetOpponentKindAndMotion(ids[round], round, 0, true);
            continue;
        }
        int32_t first = 0, second = 0;
        // A pair fills both sides of its round: the first member side 0, the second side 1.
        GetArenaTagPairMembers(ids[round], &first, &second);
        SetOpponentKindAndMotion(first, round, 0, true);
        SetOpponentKindAndMotion(second, round, 1, true);
    }
}

void CActionColosseumSelect::GenerateTitleBracket() {
    SetArenaTournamentKind(0);
    const int32_t challenger = GetTitleChallenger();
    // The one challenger stands in all three rounds, so readers of any round find him. The bracket
    // places are not touched.
    const uint8_t ids[3] = {uint8_t(challenger), uint8_t(challenger), uint8_t(challenger)};
    SetArenaOpponents(ids);
    for (int32_t round = 0; round < 3; ++round) {
        // Uses the title's own class table and not EntrantClass. The false below keeps him on the
        // ordinary motion column even if he is a veteran.
        SetArenaRoundPrizeClass(round, GetTitleChallengerClass(challenger));
        SetOpponentKindAndMotion(challenger, round, 0, false);
    }
}

void CActionColosseumSelect::FillOpponentParams() {
    // Reads the kind back from the arena state, so a bracket must have been generated before this
    // call.
    const bool tag = TagKind(ArenaTournamentKind);
    const bool title = ArenaTournamentKind == 0;
    const CFileTougijyoTable* table = tag ? static_cast<const CFileTougijyoTable*>(m_tags) : m_fighters;
    if (table == nullptr) return;
    for (int32_t round = 0; round < 3; ++round) {
        const int32_t opponent = GetRoundOpponent(round);
        // Ids from data are checked against their table before they index it.
        if (opponent < 0 || opponent >= (tag ? kArenaTagPairs : kArenaFighters)) continue;
        // Table columns for parameters 0-4. Veterans have their own columns for the first four and
        // share column 8 with the ordinary singles.
        static constexpr uint32_t kSingles[5] = {2, 3, 4, 28, 8};
        static constexpr uint32_t kVeteran[5] = {5, 6, 7, 29, 8};
        static constexpr uint32_t kTags[5] = {3, 4, 5, 10, 9};
        const uint32_t* columns = tag ? kTags : (IsArenaVeteranFighter(opponent) ? kVeteran : kSingles);
        for (int32_t k = 0; k < 5; ++k) {
            uint32_t v = 0;
            // A cell without a number leaves the parameter at its previous value.
            if (!table->GetUint(columns[k], uint32_t(opponent), &v)) continue;
            // The title match's +10 saturates at a byte.
            if (title && k < 4) v = v + 10 > 255 ? 255 : v + 10;
            // Writes entries 0-2 only; entry 3, the tag partner's, stays as it is.
            SetArenaOpponentParam(k, round, int32_t(v));
        }
    }
}
