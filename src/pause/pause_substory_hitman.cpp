/*
 * Bridges the pause menu and a wanted-list controller, which is a separate action found by its id
 * and holds the list, the scroll position, the views and the popup. The page itself keeps little
 * more than an open mark, a closed mark and one sprite for the picture. Open creates the
 * controller; Update then answers its requests each frame, a close first, a change of view next,
 * and input last. Draw changes none of the choices: it derives what is visible from the
 * controller's fields every time, so it needs the controller alive and its layout built.
 */
#include "src/pause/pause_substory_hitman.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/activity/hitman.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_hitman.h"
#include "src/file/file_texture.h"
#include "src/pause/pause_layout.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace hitman_page {
// Message mode 2: a message that decide or cancel dismisses (the controller closes an empty board then).
constexpr int32_t kDismissableMessage = 2;
// Where the controller puts its message window.
constexpr int32_t kMessageX = 640, kMessageY = 360;
constexpr uint32_t kPicturePriority = 0x8000;

void Hide(CSEObj* o, bool hidden) {
    if (o != nullptr) o->SetHidden(hidden ? 1 : 0);
}

// The font takes its place from the node before printing. The text goes through "%s", so a percent
// sign in a name is printed and not read as a format; a null text prints as empty.
void Print(CSEObj* o, int32_t object, uint32_t node, const char* text) {
    if (o == nullptr || g_pFont == nullptr) return;
    o->SetupFontFromNode(PauseNodeId(object, node), 0);
    g_pFont->Printf("%s", text != nullptr ? text : "");
}
}  // namespace hitman_page
}  // namespace

// The sprite belongs to the page and not to an opened board, so Open and Close can alternate
// without remaking it.
CPauseSubstoryHitman::CPauseSubstoryHitman(int32_t listKind, int32_t modeValue)
    : m_listKind(listKind), m_modeValue(modeValue), m_pictureSprite(new CSprite()) {}

CPauseSubstoryHitman::~CPauseSubstoryHitman() {
    Close();
    delete m_pictureSprite;
}

// The open mark is tested first, so a controller with this id that the page did not open is not
// taken for its own. The cast yields null both for a missing action and for one of another type.
CActionHitman* CPauseSubstoryHitman::GetController() const {
    // Looked up each time: the controller may go before the page.
    return m_open ? dynamic_cast<CActionHitman*>(GetActionById(kHitmanActionId)) : nullptr;
}

void CPauseSubstoryHitman::Open() {
    m_closed = 0;
    if (GetController() != nullptr) return;
    auto* board = dynamic_cast<CActionHitman*>(CreateAction(kHitmanActionId, nullptr));
    // A failed creation ends like a normal close: the closed mark makes IsFinished and GetState
    // return 1, and the root page is told at once.
    if (board == nullptr) {
        m_closed = 1;
        TellPauseRootPageClosed();
        return;
    }
    // Set before anything calls GetController again, which returns null while this is false.
    m_open = true;
    board->SetMode(m_listKind, m_modeValue);
    // An empty list can only be dismissed: the message says so and its dismissal closes the board.
    if (HitmanTargetList* list = board->GetList()) {
        list->mode = m_listKind;
        if (list->GetCount() == 0) board->m_messageMode = hitman_page::kDismissableMessage;
    }
}

void CPauseSubstoryHitman::Close() {
    // The controller has to be destroyed before the open mark is cleared, because GetController
    // finds nothing afterwards. A second Close therefore does nothing, which lets the destructor
    // call it at any time.
    if (CActionHitman* board = GetController()) board->DestroyNow();
    m_open = false;
}

void CPauseSubstoryHitman::Update() {
    CActionHitman* board = GetController();
    if (board == nullptr) return;
    // Checked before the views, and followed by a return, since the board pointer must not be used
    // once Close has destroyed the controller.
    if (board->m_closeRequested != 0) {
        Close();
        m_closed = 1;
        TellPauseRootPageClosed();
        return;
    }
    // The page switches to the view asked for and tells the controller, which then waits for input again.
    if (board->m_requestedView != board->m_shownView) {
        // For a change from view 0 to 2, this frame copies the 2 and raises the flag, then leaves
        // without granting input. Input is turned on below only in a frame that finds the flag at
        // 0.
        board->m_shownView = board->m_requestedView;
        board->m_viewChanged = 1;
        return;
    }
    if (board->m_viewChanged == 0) board->m_inputOn = 1;
}

// Runs on every draw but fills only empty slots, so each row object is made once. Set 0 holds the
// names and set 1 the places, in the order DrawList reads them.
void CPauseSubstoryHitman::MakeRows(CActionHitman* board) {
    CCSEObjAll* layout = board->GetLayout();
    const int32_t objects[2] = {kNameObject, kPlaceObject};
    for (int32_t set = 0; set < 2; ++set)
        for (CSEObj*& row : board->m_rowObjects[set])
            if (row == nullptr) row = new CSEObj(layout->GetSlot(), objects[set], 1);
}

void CPauseSubstoryHitman::ShowView(CActionHitman* board) {
    using namespace hitman_page;
    CCSEObjAll* layout = board->GetLayout();
    const bool list = board->m_shownView == 0;
    Hide(layout->GetObj(kFrameObject), !list);
    // The row objects of the layout are only the patterns of the rows: the page shows its own instances.
    Hide(layout->GetObj(kNameObject), true);
    Hide(layout->GetObj(kPlaceObject), true);
    Hide(layout->GetObj(kCursorObject), !list || board->m_pageSize == 0);
    Hide(layout->GetObj(kFirstDetailObject), board->m_shownView != 2);
    Hide(layout->GetObj(kSecondDetailObject), board->m_shownView != 1);
    // With a page size of 4, rows 0 to 3 are shown and the later ones hidden; in a detail view all
    // of them are hidden.
    for (auto& set : board->m_rowObjects)
        for (int32_t i = 0; i < kHitmanPageRows; ++i) Hide(set[i], !list || i >= board->m_pageSize);
}

void CPauseSubstoryHitman::Draw() {
    CActionHitman* board = GetController();
    CCSEObjAll* layout = board != nullptr ? board->GetLayout() : nullptr;
    if (layout == nullptr || !layout->IsBuilt() || board->GetList() == nullptr) return;
    // The rows must exist before DrawList places and prints on them.
    MakeRows(board);
    ShowView(board);
    if (board->m_shownView == 0) DrawList(board);
    else DrawDetail(board);
    if (board->m_messageMode != 0) DrawMessage(board);
}

void CPauseSubstoryHitman::DrawList(CActionHitman* board) const {
    using namespace hitman_page;
    const HitmanTargetList& list = *board->GetList();
    CSEObj* frame = board->GetLayout()->GetObj(kFrameObject);
    for (int32_t i = 0; i < board->m_pageSize; ++i) {
        // The row number is relative to the scroll position: with a scroll of 6, row 2 shows entry
        // 8. The cursor below is a row number too, so it is added to the first row's node without
        // the scroll.
        const uint32_t entry = uint32_t(board->m_scroll + i);
        CSEObj* name = board->m_rowObjects[0][i];
        CSEObj* place = board->m_rowObjects[1][i];
        PausePlaceAt(frame, kFrameObject, kFirstRowNode + uint32_t(i), name);
        PausePlaceAt(frame, kFrameObject, kFirstRowNode + uint32_t(i), place);
        Print(name, kNameObject, kRowTextNode, list.GetName(entry));
        Print(place, kPlaceObject, kRowTextNode, list.GetPlace(entry));
    }
    if (board->m_pageSize > 0)
        PausePlaceAt(frame, kFrameObject, kFirstRowNode + uint32_t(board->m_cursor),
                     board->GetLayout()->GetObj(kCursorObject));
}

void CPauseSubstoryHitman::DrawDetail(CActionHitman* board) const {
    using namespace hitman_page;
    const HitmanTargetList& list = *board->GetList();
    const int32_t object = board->m_shownView == 2 ? kFirstDetailObject : kSecondDetailObject;
    CSEObj* view = board->GetLayout()->GetObj(object);
    if (view == nullptr) return;
    const uint32_t entry = uint32_t(board->Selected());
    Print(view, object, 1, list.GetName(entry));
    Print(view, object, 2, list.GetPlace(entry));
    Print(view, object, 3, board->m_shownView == 2 ? list.GetText2(entry) : list.GetText5(entry));
    Print(view, object, 4, board->m_shownView == 2 ? list.GetText4(entry) : list.GetText6(entry));
    const CFileTexture* picture = board->GetPicture();
    float at[2];
    // The order of the tests matters: the position is filled in by the last one and used only when
    // that succeeds. While the picture is not loaded, the view shows its texts alone.
    if (picture != nullptr && picture->IsLoaded() && picture->texture >= 0 &&
        PauseNodePosition(view, PauseNodeId(object, kPictureNode), at)) {
        m_pictureSprite->SetTextureHandle(picture->texture);
        m_pictureSprite->SetPosition(at[0], at[1], kPicturePriority);
        m_pictureSprite->SetSize(kPictureSize, kPictureSize);
        m_pictureSprite->Draw();
    }
}

void CPauseSubstoryHitman::DrawMessage(CActionHitman* board) const {
    using namespace hitman_page;
    if (CSprPopupWindow* popup = board->GetPopup()) popup->Draw();
    // The popup is drawn for whatever message is up, but this text belongs to the empty list only,
    // so a message over a filled list stops here.
    if (g_pFont == nullptr || board->GetList()->GetCount() != 0) return;
    // Earlier prints left the font set up for their nodes; the state is reset before the text is
    // centred on the message position.
    g_pFont->ResetDrawState();
    g_pFont->m_x = kMessageX;
    g_pFont->m_y = kMessageY;
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    g_pFont->Printf("%s", HitRequestEmptyTexts[0]);
}
