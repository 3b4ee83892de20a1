/*
 * Runs the arena's two record screens, one for single fighters and one for tag pairs, each a grid
 * of faces with a detail page. The shared base owns the files, the pad listener and the game mode
 * request, and its Step moves through loading, grid, detail and closing. On the way it calls hooks
 * that the derived screens fill with their own layout objects, badges and records. Selection and
 * page are the shared state: Step writes them, the mouse test can change the selection, and the
 * draw methods read them.
 */
#include "src/colosseum/arena_info.h"

#include <cstdio>

#include "engine/gs/texture_handle.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/input_device_manager.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"

namespace {
namespace arena_info {

constexpr uint32_t kInfoPassMask = 0x400000;
constexpr uint32_t kInfoListenerRow = 7;
constexpr int32_t kInfoSoundCategory = 18;
constexpr uint32_t kInfoOverlayMode = 14;
constexpr int32_t kInfoLayoutHeap = 5;  // "CHARA"
constexpr int32_t kInfoMotionMode = 2, kInfoMotionArchive = 24;
constexpr uint32_t kInfoCueRefuse = 0x10000, kInfoCueCursor = 0x10001, kInfoCueDecide = 0x10003;
// After a move the cursor's animation is restarted and then set on to this time.
constexpr float kCursorFrame = 10.0f;
// The table row shown in place of a name or text that is still withheld.
constexpr uint32_t kPlaceholderRow = 64;

// Gives an empty string for a missing table or cell, so callers can print the result without a
// test.
const char* Cell(const CFileTougijyoTable* t, uint32_t column, uint32_t row) {
    const char* c = t != nullptr ? t->GetCell(column, row) : nullptr;
    return c != nullptr ? c : "";
}

void PrintCell(CSEObj* object, uint32_t node, const char* text) {
    if (object == nullptr || g_pFont == nullptr) return;
    object->SetupFontFromNode(node, 0);
    // The text goes in as an argument, so a percent sign in a table cell is not read as a format.
    g_pFont->Printf("%s", text != nullptr ? text : "");
}

int32_t Cap(int32_t v, int32_t cap) { return v > cap ? cap : v; }

void ShowObj(CSEObj* o) {
    if (o != nullptr) o->Restart(0);
}

}  // namespace arena_info
}  // namespace

// Takes one direction per call: left first, then right, up and down. With 10 columns and 50 cells,
// left from 20 stays in its row and gives 29, up from 3 gives (3 - 10 + 50) % 50 = 43, and down
// from 47 gives 7. The count must be a whole number of rows: otherwise a sideways step in the last
// row could pass the end and a vertical wrap would change the column.
int32_t MoveArenaGridCursor(int32_t selection, int32_t columns, int32_t count, uint32_t fired) {
    if (columns <= 0 || count <= 0) return 0;
    const int32_t row = selection / columns, column = selection % columns;
    if ((fired & kArenaGridLeft) != 0) return row * columns + (column + columns - 1) % columns;
    if ((fired & kArenaGridRight) != 0) return row * columns + (column + 1) % columns;
    if ((fired & kArenaGridUp) != 0) return (selection - columns + count) % count;
    if ((fired & kArenaGridDown) != 0) return (selection + columns) % count;
    return selection;
}

// The counts are capped and padded to four characters, so 1200 with a cap of 999 becomes 999 after
// one space. The ratio is used as the caller worked it out; a negative one leaves its parameter
// unset, for texts without a percentage.
std::string FormatArenaRecordLine(int32_t column, int32_t matches, int32_t wins, int32_t losses, int32_t ratio, int32_t cap) {
    MsgParamList params;
    char value[64];
    std::snprintf(value, sizeof value, "%4d", arena_info::Cap(matches, cap));
    params.Set("match", value);
    std::snprintf(value, sizeof value, "%4d", arena_info::Cap(wins, cap));
    params.Set("win", value);
    std::snprintf(value, sizeof value, "%4d", arena_info::Cap(losses, cap));
    params.Set("lose", value);
    if (ratio >= 0) {
        std::snprintf(value, sizeof value, "%3d", ratio);
        params.Set("ratio", value);
    }
    vqd::packed_string text = FormatMsgParams(GetStrTbl14Text(1, column), params);
    // Copied out before the packed string is released, as the characters belong to it.
    std::string out = text.text() != nullptr ? text.text() : "";
    text.release_b();
    return out;
}

// ------------------------------------------------------------------------------------------ shared base

CArenaInfoScreen::CArenaInfoScreen(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Matched by the pop in the destructor.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(arena_info::kInfoOverlayMode);
    m_modeMask |= 1u << arena_info::kInfoOverlayMode;  // it steps in the mode it holds
    // This class resets the category only in its destructor, so the setting reaches past the
    // constructor.
    CseSetHeapCategory(arena_info::kInfoLayoutHeap);
    layout = new CCSEObjAll("pjs_mg_tougijyou", 0);
    faces = new CFileTexture("data/pause/tougijyo/face.dds", 1, 7, true, 0, 0, 0, false);
    singleTable = new CFileTougijyo("data/pause/tougijyo/tougijyo.bin", 2, 0);
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_info::kInfoListenerRow);
}

CArenaInfoScreen::~CArenaInfoScreen() {
    // The preview was created with singleTable, so it goes before the table does.
    DeletePreview();
    delete layout;
    // The listener is detached before it is deleted, so the device manager is not left with a
    // dangling pointer.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete faces;
    delete singleTable;
    CseResetHeapCategory();
    // A talk step waiting for this screen goes on.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
}

void CArenaInfoScreen::CreateDrawNode() {
    new CDrawBase(this, nullptr, arena_info::kInfoPassMask, 1);
    // The second node comes from the derived class and draws the preview figures apart from the
    // page itself.
    CreatePreviewNode();
}

void CArenaInfoScreen::DrawPreview() {
    if (page == kDetail && preview != nullptr) preview->Draw(PairPreview());
}

CDrawColosseumHumanInfoMannequin::CDrawColosseumHumanInfoMannequin(CArenaInfoScreen* owner, uint32_t passMask)
    : CDrawBase(owner, nullptr, passMask, 1), m_screen(owner) {
    m_sortKey2D = kSortKey;
}

void CDrawColosseumHumanInfoMannequin::Draw() {
    if (m_screen != nullptr) m_screen->DrawPreview();
}

CDrawColosseumTagInfoMannequin::CDrawColosseumTagInfoMannequin(CArenaInfoScreen* owner, uint32_t passMask)
    : CDrawBase(owner, nullptr, passMask, 1), m_screen(owner) {
    m_sortKey2D = kSortKey;
}

void CDrawColosseumTagInfoMannequin::Draw() {
    if (m_screen != nullptr) m_screen->DrawPreview();
}

void CActionColosseumHumanInfo::CreatePreviewNode() { new CDrawColosseumHumanInfoMannequin(this, arena_info::kInfoPassMask); }

void CActionColosseumTagInfo::CreatePreviewNode() { new CDrawColosseumTagInfoMannequin(this, arena_info::kInfoPassMask); }

void CArenaInfoScreen::Cue(uint32_t cue) {
    lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, arena_info::kInfoSoundCategory);
}

void CArenaInfoScreen::Hide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}

// Starts the leaving animation instead of hiding the object at once; a later Restart brings it
// back.
void CArenaInfoScreen::Leave(CSEObj* o) {
    if (o != nullptr) o->SetAnim(2, 4);
}

// Can be called repeatedly: page changes and destructors both come through here, and the cleared
// pointer makes a second call do nothing.
void CArenaInfoScreen::DeletePreview() {
    if (preview == nullptr) return;
    preview->Remove();
    delete preview;
    preview = nullptr;
}

void CArenaInfoScreen::DrawFace(int32_t id, bool tagRule, const float* at, float size, int32_t state) const {
    if (faces == nullptr || faces->texture == -1) return;
    const ArenaFaceRect r = GetArenaFaceCell(id, true, tagRule);
    CSprite s;
    s.SetBlendMode(2);
    s.SetPosition(at[0], at[1], 0x9000);
    s.SetSize(size, size);
    s.SetUvMode(85);
    s.SetUv(r.left, r.top, r.right, r.bottom);
    s.SetTextureHandle(faces->texture);
    // Fought-but-unbeaten and never-fought faces take the shared colours; beaten and locked ones keep the
    // sprite colour.
    if (state == 1 || state == 2) s.SetColor(ArenaFaceStateColours[state - 1]);
    s.Draw();
}

void CArenaInfoScreen::Update() {
    ArenaInfoInput in;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        const uint32_t dirs = kArenaGridUp | kArenaGridDown | kArenaGridLeft | kArenaGridRight;
        // A fresh press moves the cursor at once; GetRepeat adds the steps of a direction that is
        // held down.
        in.fired = pad->GetRepeat(dirs, 30, 2) | (pad->pressed & dirs);
        in.held = pad->held & dirs;
        in.pressed = pad->pressed & dirs;
        in.confirm = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
        in.cancel = PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    }
    // Step runs without a pad state too, so loading and closing do not depend on one.
    Step(in);
}

void CArenaInfoScreen::Step(const ArenaInfoInput& in) {
    switch (page) {
        case kLoading:
            if (layoutBuilt == 0 && layout != nullptr && layout->Setup(0) == 1 && BuildLayout()) layoutBuilt = 1;
            // The grid opens when the layout, the face sheet and the tables are all ready, in
            // whatever order they arrive. The page hooks can then use them without further
            // waiting.
            if (layoutBuilt != 0 && faces->IsLoaded() && faces->result == 1 && TablesReady()) {
                vqd::gs_set_texture_address(faces->texture, 0, 0, -1);
                page = kGrid;
            }
            break;
        case kGrid: {
            // The mouse goes first and may change the selection itself, with its own cursor
            // restart and cue; the pad then moves on from that cell.
            MouseGrid();
            const int32_t next = MoveArenaGridCursor(selection, Columns(), Count(), in.fired);
            if (next != selection) {
                selection = next;
                if (CSEObj* cursor = CursorObject()) {
                    cursor->Restart(0);
                    cursor->m_time = arena_info::kCursorFrame;
                }
                Cue(arena_info::kInfoCueCursor);
            }
            // Repeated at each grid update, since the attached positions arrive and change as the
            // layout is evaluated.
            PlaceCursor();
            // Cancel wins when both buttons are pressed.
            if (in.cancel) {
                LeaveGrid();
                page = kClosing;
            } else if (in.confirm) {
                // State 3 is a locked entry: it is refused with a sound and the grid stays open.
                if (SelectionState() == 3) {
                    Cue(arena_info::kInfoCueRefuse);
                } else {
                    OpenDetail();
                    page = kDetail;
                    Cue(arena_info::kInfoCueDecide);
                }
            }
            break;
        }
        case kDetail:
            if (in.cancel) {
                CloseDetail();
                page = kGrid;
            }
            // CloseDetail has already deleted the preview if cancel was pressed in this same call,
            // hence the test.
            if (preview != nullptr) preview->Update(PairPreview(), in.held, in.pressed);
            break;
        case kClosing:
            // Counts before comparing: with a limit of 20, the 21st closing update would end the
            // screen. The wait gives the leaving animations time to play.
            if (++closingFrames > kArenaInfoClosingFrames) Kill();
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------- fighter screen

CActionColosseumHumanInfo::CActionColosseumHumanInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CArenaInfoScreen(id, priority, heapCategory, parentId) {
    if (MotionManager* mm = MotionManager::Get()) mm->RequestModeArchives(arena_info::kInfoMotionMode);
}

CActionColosseumHumanInfo::~CActionColosseumHumanInfo() {
    // Badges and emblems were created on the layout's slot; the base destructor deletes the layout
    // after this body has run.
    for (CSEObj*& b : badges) {
        delete b;
        b = nullptr;
    }
    for (CSEObj*& e : emblems) {
        delete e;
        e = nullptr;
    }
    // The figures go before the motion archive is released. Leaving this to the base destructor
    // would reverse that order.
    DeletePreview();
    if (MotionManager* mm = MotionManager::Get()) mm->ReleaseArchive(arena_info::kInfoMotionArchive);
}

bool CActionColosseumHumanInfo::TablesReady() const { return singleTable->IsReady(); }

bool CActionColosseumHumanInfo::BuildLayout() {
    // Indexed by the layout's own object numbers, so the array has gaps that are not filled here.
    for (int32_t n : {1, 6, 9, 24, 23}) objects[n] = layout->GetObj(n);
    const int32_t slot = layout->GetSlot();
    for (int32_t i = 0; i < kFighters; ++i) {
        badges[i] = new CSEObj(slot, 16, 0);
        if (objects[6] != nullptr) {
            // The high half of the number is the object and the low half the node: 0x6006E is node
            // 110 of object 6, the badge place of fighter 0, and fighter 3 has node 113. The
            // layout later writes each position into the array.
            objects[6]->AttachNodePosition(uint32_t(0x6006E + i), badgePositions[i], 0);
            objects[6]->AttachNodePosition(uint32_t(0x6003A + i), cursorPositions[i], 0);
        }
    }
    for (int32_t k = 0; k < kKinds; ++k) {
        emblems[k] = new CSEObj(slot, 17, 0);
        if (objects[9] != nullptr) objects[9]->AttachNodePosition(uint32_t(0x90015 + k), emblemPositions[k], 0);
    }
    if (objects[6] != nullptr) objects[6]->AttachNodePosition(0x6006C, bigFacePosition, 0);  // node 108
    Hide(objects[24]);
    arena_info::ShowObj(objects[23]);
    arena_info::ShowObj(objects[1]);
    arena_info::ShowObj(objects[6]);
    return true;
}

void CActionColosseumHumanInfo::MouseGrid() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || !mouse->IsCursorUsable()) return;
    int32_t a = -1, b = -1;
    if (mouse->HitTestGrid(5, kFighters, 0, 0, 107, 300, 63, 63, 11, 11, &a, &b, false, 0, 0, 0)) {
        // Row times ten plus column: row 2, column 3 is fighter 23.
        const int32_t hit = a * 10 + b;
        // An unchanged cell is ignored, so a resting pointer neither restarts the cursor nor
        // repeats the cue.
        if (hit >= 0 && hit < kFighters && hit != selection) {
            selection = hit;
            if (objects[23] != nullptr) {
                objects[23]->Restart(0);
                objects[23]->m_time = arena_info::kCursorFrame;
            }
            Cue(arena_info::kInfoCueCursor);
        }
    }
    mouse->UpdateClickCommand();
}

void CActionColosseumHumanInfo::PlaceCursor() {
    if (objects[23] != nullptr) objects[23]->SetPosition(cursorPositions[selection][0], cursorPositions[selection][1]);
    for (int32_t i = 0; i < kFighters; ++i) {
        if (badges[i] == nullptr) continue;
        badges[i]->SetPosition(badgePositions[i][0], badgePositions[i][1]);
        // The badge marks a fighter who has been beaten (state 0) but is not yet flagged as seen.
        badges[i]->SetHidden(GetArenaFighterState(i, false) == 0 && !IsArenaFighterSeen(i) ? 0 : 1);
    }
}

// Object 1 leaves only here. It stays up behind the detail page, so OpenDetail and CloseDetail do
// not touch it.
void CActionColosseumHumanInfo::LeaveGrid() {
    for (CSEObj* o : {objects[1], objects[6], objects[23]}) Leave(o);
    for (CSEObj* b : badges) Leave(b);
    for (CSEObj* e : emblems) Leave(e);
}

void CActionColosseumHumanInfo::OpenDetail() {
    for (CSEObj* o : {objects[6], objects[23]}) Leave(o);
    for (CSEObj* b : badges) Leave(b);
    for (int32_t k = 0; k < kKinds; ++k) {
        CSEObj* e = emblems[k];
        if (e == nullptr) continue;
        e->SetPosition(emblemPositions[k][0], emblemPositions[k][1]);
        // A kind fought against this fighter sets the node to its own number, so kind 4 gives 4.0;
        // the other kinds get 13.
        e->SetNodeTime(2, HasArenaFought(k, selection) ? float(k) : 13.0f);
        e->Restart(0);
    }
    DeletePreview();
    preview = new ArenaFighterPreview(singleTable);
    preview->Spawn(selection, false, false);
    arena_info::ShowObj(objects[9]);
    // Opening the page retires the badge, but only after a win: a fighter viewed before being
    // beaten still gets one later.
    if (CountArenaWinsVs(selection) != 0) FlagArenaFighterSeen(selection);
}

void CActionColosseumHumanInfo::CloseDetail() {
    Leave(objects[9]);
    arena_info::ShowObj(objects[6]);
    arena_info::ShowObj(objects[23]);
    // All the badges restart here; PlaceCursor, at the next grid update, hides those that are not
    // due.
    for (CSEObj* b : badges) arena_info::ShowObj(b);
    for (CSEObj* e : emblems) Hide(e);
    DeletePreview();
}

int32_t CActionColosseumHumanInfo::SelectionState() const { return GetArenaFighterState(selection, false); }

void CActionColosseumHumanInfo::Draw() {
    const uint32_t row = uint32_t(selection);
    const int32_t wins = CountArenaWinsVs(selection), losses = CountArenaLossesVs(selection);
    if (page == kGrid) {
        const uint32_t nameRow = IsArenaFighterUnlocked(selection) ? row : arena_info::kPlaceholderRow;
        arena_info::PrintCell(objects[6], 55, arena_info::Cell(singleTable, 0, nameRow));
        // The ratio of -1 keeps the percentage out of the grid's line.
        arena_info::PrintCell(objects[6], 56, FormatArenaRecordLine(71, wins + losses, wins, losses, -1, 999).c_str());
        for (int32_t i = 0; i < kFighters; ++i) DrawFace(i, false, cursorPositions[i], 64.0f, GetArenaFighterState(i, false));
        DrawFace(selection, false, bigFacePosition, 128.0f, GetArenaFighterState(selection, false));
    } else if (page == kDetail) {
        arena_info::PrintCell(objects[9], 16, arena_info::Cell(singleTable, 1, row));
        arena_info::PrintCell(objects[9], 17, arena_info::Cell(singleTable, 0, row));
        const int32_t matches = wins + losses;
        // Worked out from the uncapped counts and rounded down: 2 wins in 3 matches give 66, and
        // no matches give 0.
        const int32_t ratio = matches != 0 ? wins * 100 / matches : 0;
        arena_info::PrintCell(objects[9], 18, FormatArenaRecordLine(72, matches, wins, losses, ratio, 999).c_str());
        // This text stays withheld until the first win over the fighter.
        arena_info::PrintCell(objects[9], 19, arena_info::Cell(singleTable, 27, wins != 0 ? row : arena_info::kPlaceholderRow));
    }
}

// ------------------------------------------------------------------------------------------- tag screen

CActionColosseumTagInfo::CActionColosseumTagInfo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CArenaInfoScreen(id, priority, heapCategory, parentId) {
    // Holds the pairs' own texts; the members' names still come from the base's single-fighter
    // table.
    tagTable = new CFileTougijyoTag("data/pause/tougijyo/tougijyo_tag.bin", 2, 0);
}

CActionColosseumTagInfo::~CActionColosseumTagInfo() {
    for (CSEObj*& b : badges) {
        delete b;
        b = nullptr;
    }
    delete tagTable;
    tagTable = nullptr;
}

// Goes by the win record, while PlaceCursor goes by the pair's state. It sets the badges when the
// layout is built and picks those that restart when the detail page closes.
bool CActionColosseumTagInfo::PairBadgeShown(int32_t pair) {
    return CountArenaTagWinsVs(pair) != 0 && !IsArenaTagPairSeen(pair);
}

bool CActionColosseumTagInfo::TablesReady() const { return singleTable->IsReady() && tagTable->IsReady(); }

bool CActionColosseumTagInfo::BuildLayout() {
    for (int32_t n : {1, 7, 10, 25}) objects[n] = layout->GetObj(n);
    const int32_t slot = layout->GetSlot();
    for (int32_t i = 0; i < kPairs; ++i) {
        badges[i] = new CSEObj(slot, 16, 0);
        badges[i]->SetHidden(PairBadgeShown(i) ? 0 : 1);
        if (objects[7] != nullptr) {
            objects[7]->AttachNodePosition(uint32_t(0x7004B + i), badgePositions[i], 0);
            // Two neighbouring nodes per pair, one for each member: pair 3 uses nodes 38 and 39 of
            // object 7.
            objects[7]->AttachNodePosition(uint32_t(0x70020 + 2 * i), facePositions[i][0], 0);
            objects[7]->AttachNodePosition(uint32_t(0x70021 + 2 * i), facePositions[i][1], 0);
        }
    }
    if (objects[7] != nullptr) {
        objects[7]->AttachNodePosition(0x70048, bigFacePositions[0], 0);  // node 72
        objects[7]->AttachNodePosition(0x70049, bigFacePositions[1], 0);  // node 73
    }
    if (objects[10] != nullptr) {
        objects[10]->AttachNodePosition(0xA001A, detailFacePositions[0], 0);  // node 26
        objects[10]->AttachNodePosition(0xA001B, detailFacePositions[1], 0);  // node 27
    }
    arena_info::ShowObj(objects[25]);
    arena_info::ShowObj(objects[1]);
    arena_info::ShowObj(objects[7]);
    return true;
}

void CActionColosseumTagInfo::MouseGrid() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || !mouse->IsCursorUsable()) return;
    int32_t a = -1, b = -1;
    if (mouse->HitTestGrid(4, kPairs, 0, 0, 107, 300, 139, 63, 11, 11, &a, &b, false, 0, 0, 0)) {
        // This grid is five columns wide: row 2, column 3 is pair 13.
        const int32_t hit = a * 5 + b;
        if (hit >= 0 && hit < kPairs && hit != selection) {
            selection = hit;
            if (objects[25] != nullptr) {
                objects[25]->Restart(0);
                objects[25]->m_time = arena_info::kCursorFrame;
            }
            Cue(arena_info::kInfoCueCursor);
        }
    }
    mouse->UpdateClickCommand();
}

void CActionColosseumTagInfo::PlaceCursor() {
    if (objects[25] != nullptr) objects[25]->SetPosition(facePositions[selection][0][0], facePositions[selection][0][1]);
    for (int32_t i = 0; i < kPairs; ++i) {
        if (badges[i] == nullptr) continue;
        badges[i]->SetPosition(badgePositions[i][0], badgePositions[i][1]);
        // A pair has no state of its own: the first member's state under the tag rule stands for
        // both, here as in SelectionState and Draw.
        badges[i]->SetHidden(GetArenaFighterState(kArenaTagPairTable[i][0], true) == 0 && !IsArenaTagPairSeen(i) ? 0 : 1);
    }
}

void CActionColosseumTagInfo::LeaveGrid() {
    for (CSEObj* o : {objects[1], objects[7], objects[25]}) Leave(o);
    for (CSEObj* b : badges) Leave(b);
}

void CActionColosseumTagInfo::OpenDetail() {
    for (CSEObj* o : {objects[7], objects[25]}) Leave(o);
    for (CSEObj* b : badges) Leave(b);
    DeletePreview();
    preview = new ArenaFighterPreview(singleTable);
    // A pair turns sideways, facing each other, so the two figures stand apart.
    preview->Spawn(kArenaTagPairTable[selection][0], false, true);
    preview->Spawn(kArenaTagPairTable[selection][1], true, true);
    arena_info::ShowObj(objects[10]);
    if (CountArenaTagWinsVs(selection) != 0) FlagArenaTagPairSeen(selection);
}

void CActionColosseumTagInfo::CloseDetail() {
    Leave(objects[10]);
    arena_info::ShowObj(objects[7]);
    arena_info::ShowObj(objects[25]);
    DeletePreview();
    // A beaten pair was flagged as seen when its page opened, so its badge is not restarted.
    for (int32_t i = 0; i < kPairs; ++i)
        if (badges[i] != nullptr && PairBadgeShown(i)) badges[i]->Restart(0);
}

int32_t CActionColosseumTagInfo::SelectionState() const {
    return GetArenaFighterState(kArenaTagPairTable[selection][0], true);
}

void CActionColosseumTagInfo::Draw() {
    const uint32_t pair = uint32_t(selection);
    const int32_t wins = CountArenaTagWinsVs(selection), losses = CountArenaTagLossesVs(selection);
    const bool fought = wins + losses != 0;
    const int32_t first = kArenaTagPairTable[selection][0], second = kArenaTagPairTable[selection][1];
    // Member names stay on the placeholder row until the pair has been fought once, even if the
    // pair is open and its pair name already shows.
    auto memberName = [&](int32_t id) { return arena_info::Cell(singleTable, 0, fought ? uint32_t(id) : arena_info::kPlaceholderRow); };
    if (page == kGrid) {
        const uint32_t nameRow = IsArenaTagPairOpen(selection) ? pair : kTougijyoTagHiddenRow;
        arena_info::PrintCell(objects[7], 98, arena_info::Cell(tagTable, 0, nameRow));
        if (g_pFont != nullptr) {
            // This line sits at fixed coordinates instead of a layout node, so size, colour and
            // position are set by hand after a reset.
            g_pFont->ResetDrawState();
            g_pFont->SetSize(28);
            g_pFont->m_colour = GetUiColor(15);
            g_pFont->m_x = 1120;
            g_pFont->m_y = 443;
            g_pFont->m_z = 20.0f;
            const int32_t matches = wins + losses;
            // The test keeps 0 / 0, which is not a number, away from the conversion to an integer.
            const int32_t ratio = matches != 0 ? int32_t(double(wins) / double(matches) * 100.0) : 0;
            const std::string line = FormatArenaRecordLine(73, matches, wins, losses, ratio, 9999);
            g_pFont->Printf("%s", line.c_str());
        }
        for (int32_t i = 0; i < kPairs; ++i) {
            // Read once per pair, so both faces get the same colour.
            const int32_t state = GetArenaFighterState(kArenaTagPairTable[i][0], true);
            for (int32_t j = 0; j < 2; ++j) DrawFace(kArenaTagPairTable[i][j], true, facePositions[i][j], 64.0f, state);
        }
        const int32_t state = SelectionState();
        DrawFace(first, true, bigFacePositions[0], 80.0f, state);
        DrawFace(second, true, bigFacePositions[1], 80.0f, state);
        arena_info::PrintCell(objects[7], 27, memberName(first));
        arena_info::PrintCell(objects[7], 29, memberName(second));
    } else if (page == kDetail) {
        // No test for a hidden row is needed here, as Step does not open the page of a locked
        // pair.
        arena_info::PrintCell(objects[10], 18, arena_info::Cell(tagTable, 1, pair));
        arena_info::PrintCell(objects[10], 19, arena_info::Cell(tagTable, 0, pair));
        arena_info::PrintCell(objects[10], 21, memberName(first));
        arena_info::PrintCell(objects[10], 23, memberName(second));
        const int32_t w = wins > 9999 ? 9999 : wins, l = losses > 9999 ? 9999 : losses;
        const int32_t matches = w + l > 9999 ? 9999 : w + l;
        const int32_t ratio = matches != 0 ? w * 100 / matches : 0;
        arena_info::PrintCell(objects[10], 20, FormatArenaRecordLine(72, matches, w, l, ratio, 9999).c_str());
        const int32_t state = SelectionState();
        DrawFace(first, true, detailFacePositions[0], 64.0f, state);
        DrawFace(second, true, detailFacePositions[1], 64.0f, state);
    }
}
