/*
 * Runs the map page as a small state machine over two actions, the map screen and the map manager,
 * which are looked up afresh on each use. Update polls the layout until it is built, passes the
 * cursor position and zoom fraction to the map, submits the button guide and then gives the input
 * to the handler of the current view; the shop list is tried first in the zoomed view and the
 * overview. Closing has two stages: StartClosing plays the exit animations, and GetState or Close
 * frees the layout. The map current at construction is remembered and selected again on leaving.
 */
#include "src/pause/pause_map.h"

#include <algorithm>
#include <cmath>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "engine/input/input_mouse.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/map/action_map.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace map_page {
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kCueZoomIn = 0x1000D, kCueZoomOut = 0x1000E;
constexpr uint32_t kPadUp = 0x1000, kPadDown = 0x2000, kPadLeft = 0x4000, kPadRight = 0x8000;
constexpr int32_t kTargetValue = 256;
constexpr int32_t kHighlightShops = 13;
// The order is the precedence in HelpLine: the first kind that has a name supplies the line.
constexpr int32_t kPlaceKinds[4] = {12, 9, 11, 21};
constexpr int32_t kObjects = 12;
// The scroll arrows of object 5 in the order of the map's edge tests.
constexpr uint32_t kArrowNodes[4] = {4, 3, 1, 2};
// Sets both the last top position the wheel can reach and the number of rows the pointer is tested
// against in ShopInput.
constexpr int32_t kListRowsShown = 7;
constexpr uint32_t kPageUp = 0x40, kPageDown = 0x80, kPageButtons = kPageUp | kPageDown;

// Accepts a null object, so callers can pass a lookup result directly. With next left at -1 no
// follow-up animation is set.
void Play(CSEObj* o, int32_t anim, int32_t next = -1) {
    if (o == nullptr) return;
    o->SetAnim(anim, 0);
    if (next >= 0) o->SetNextAnim(next, 0);
}

// How far an object's zoom animation has run: 0 entering (time / length), 2 leaving (1 - time / length),
// 1 for any other animation.
float ZoomFraction(const CSEObj* o) {
    // Without an object or its record the zoom counts as complete, so the map gets 1 and not a
    // half-open state.
    if (o == nullptr || o->m_record == nullptr) return 1.0f;
    float fraction = 1.0f;
    const int32_t index = o->m_animIndex;
    // The index is checked against the record before it is used to fetch the start and end times.
    if ((o->m_animId == 0 || o->m_animId == 2) && index >= 0 && index < o->m_record->GetAnimCount()) {
        const float start = float(o->m_record->GetAnimStart(index));
        const float length = float(o->m_record->GetAnimEnd(index)) - start;
        // A zero-length animation counts as finished. With start 10, end 30 and time 15, t is
        // 0.25, which gives 0.25 for animation 0 and 0.75 for animation 2.
        const float t = length > 0.0f ? (o->m_time - start) / length : 1.0f;
        fraction = o->m_animId == 0 ? t : 1.0f - t;
    }
    // The time can lie outside the animation's span, so the result is held to 0..1.
    return std::clamp(fraction, 0.0f, 1.0f);
}
}  // namespace map_page
}  // namespace

CPauseMap::CPauseMap() {
    if (CActionMapManager* m = Manager()) {
        m->SetTarget(Map(), map_page::kTargetValue);
        m->Open();
        // Close, the destructor and a cancel all go back to this map. SelectionInput changes the
        // manager's current map but leaves this value alone.
        m_savedMap = m->GetCurrentMap();
        m->m_cursorMap = m_savedMap;
    }
    COwnedSIXAXISListener::Attach(&m_listener, 0, map_page::kListenerRow);
    if (CActionMap* map = Map()) {
        map->SetViewMode(2);
        map->SetHighlightKind(-1);
    }
}

CPauseMap::~CPauseMap() {
    if (CActionMapManager* m = Manager()) {
        m->SetCursorLayout(nullptr);
        m->SetTarget(nullptr, 0);
        m->m_selecting = 0;
        m->SelectMap(m_savedMap);
        m->Reset();
    }
    for (int32_t n : {2, 0})
        if (CSEObj* o = PauseRootObj(n)) o->Stop();
    // OverviewInput has already hidden the list on entering the selecting view, so it is hidden
    // here only for the other views.
    if (m_view != kSelecting) m_shops.Hide();
    ReleaseLayout();
    COwnedSIXAXISListener::Release(&m_listener);
    if (CActionMap* map = Map()) {
        map->SetHighlightKind(-1);
        map->ResetView();
        map->ClearShopHighlight();
    }
}

int32_t CPauseMap::GetState() {
    // The root closes the page once it has left: the layout goes first.
    if (m_closing != 0 && m_layout != nullptr) ReleaseLayout();
    return m_closing;
}

// Can be called repeatedly: deleting a null layout does nothing. Clearing the ready flag makes Obj
// return null from here on.
void CPauseMap::ReleaseLayout() {
    // The shop list and the map-selection cursor draw into the layout: take it back from both first.
    m_shops.SetLayout(nullptr);
    // The manager's pointer is cleared only if it is this page's layout, so one set by somebody
    // else stays.
    if (CActionMapManager* m = Manager(); m != nullptr && m->m_cursorLayout == m_layout) m->SetCursorLayout(nullptr);
    delete m_layout;
    m_layout = nullptr;
    m_flags &= ~kLayoutReady;
}

// Gives null until SetupLayout has set the ready flag, and again after the release. SetupLayout
// therefore reads its objects from m_layout directly.
CSEObj* CPauseMap::Obj(int32_t n) const {
    return m_layout != nullptr && (m_flags & kLayoutReady) != 0 ? m_layout->GetObj(n) : nullptr;
}

// The cast gives null when the action is absent or of another type, so each caller tests the
// result before using it.
CActionMap* CPauseMap::Map() const { return dynamic_cast<CActionMap*>(GetActionById(kActionMapId)); }
CActionMapManager* CPauseMap::Manager() const {
    return dynamic_cast<CActionMapManager*>(GetActionById(kActionMapManagerId));
}

// A true result also proves that the manager exists; OverviewInput relies on this when it
// dereferences its own pointer.
bool CPauseMap::CanSelectMap() const {
    const CActionMapManager* m = Manager();
    return IsMissionFlagBit30() == 0 && m != nullptr && m->GetMapCount() > 1;
}

void CPauseMap::Open() {
    m_shopFocused = 0;
    // A layout left from an earlier opening is used again. A new one is only created here; Update
    // carries its setup through.
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_map", 1);
    m_closing = 0;
    m_shops.Open();
    if (CActionMapManager* m = Manager()) {
        m->SetPauseView(1);
        if (m->m_modeFlag != 0) m->m_cursorMap = m_savedMap;
    }
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    // The root stays busy until SetupLayout clears this, once the layout is ready.
    SetPauseRootBusy(1);
}

void CPauseMap::Close() {
    m_flags &= ~0x40000000u;
    if (CActionMapManager* m = Manager()) m->SetCursorLayout(nullptr);
    m_shops.Close();
    if (CActionMapManager* m = Manager()) m->SelectMap(m_savedMap);
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    ReleaseLayout();
}

// Reads m_view to decide which objects take part, so callers must reset the view only after this
// call.
void CPauseMap::StartClosing() {
    for (int32_t n : {2, 0}) map_page::Play(PauseRootObj(n), 2);
    m_shops.Hide();
    m_shops.Close();
    if (m_view == kZoomed)
        for (int32_t n : {3, 4})
            if (CSEObj* o = Obj(n)) o->Stop();
    map_page::Play(Obj(1), 10);
    if (m_view == kZoomed) {
        map_page::Play(Obj(4), 10);
        map_page::Play(Obj(3), 10);
    }
    // From here Update returns early, Draw prints nothing and GetState may free the layout.
    m_closing = 1;
}

// Called by Update once Setup reports success, while the ready flag is still clear. That flag
// keeps it from running again for the same layout.
void CPauseMap::SetupLayout() {
    const int32_t common = CseGetCommonTextureId();
    for (int32_t n = 0; n < map_page::kObjects; ++n)
        if (CSEObj* o = m_layout->GetObj(n)) {
            // Object 1 is left out of the stop; it gets its opening animation further down.
            if (n != 1) o->Stop();
            if (common >= 0) o->SetTextureOverride(common);
            o->SetHidden(0);
        }
    m_shops.SetLayout(m_layout);
    const struct {
        int32_t object;
        uint16_t priority;
    } priorities[] = {{1, 0xB000}, {2, 0xB000}, {3, 0xA000}, {11, 0xA000}, {4, 0x9000}, {5, 0x9000}, {10, 0x9000}};
    for (const auto& p : priorities)
        if (CSEObj* o = m_layout->GetObj(p.object)) o->m_priority = p.priority;
    // Must follow the loop above, which unhides all the objects, or these two would be shown
    // again.
    for (int32_t n : {10, 11})
        if (CSEObj* o = m_layout->GetObj(n)) o->SetHidden(1);
    map_page::Play(m_layout->GetObj(1), 8);
    for (int32_t n : {2, 0})
        if (CSEObj* o = PauseRootObj(n)) {
            o->SetAnim(0, 0);
            o->SetHidden(0);
        }
    if (CActionMapManager* m = Manager()) m->SetCursorLayout(m_layout);
    // Set after the objects are prepared, since it opens Obj to the rest of the page and makes
    // IsFinished return 1.
    m_flags |= kLayoutReady;
    SetPauseRootBusy(0);
}

// With byEdges false all four arrows are hidden; otherwise an arrow shows only when the map can
// still scroll past that edge.
void CPauseMap::ShowScrollArrows(bool byEdges) {
    CSEObj* arrows = Obj(5);
    const CActionMap* map = Map();
    if (arrows == nullptr) return;
    for (int32_t edge = 0; edge < 4; ++edge) {
        const bool shown = byEdges && map != nullptr && map->CanScroll(edge);
        arrows->SetNodeHidden(PauseNodeId(5, map_page::kArrowNodes[edge]), shown ? 0 : 1);
    }
}

void CPauseMap::UpdateFrameState() {
    CSEObj* frame = Obj(1);
    if (frame == nullptr) return;
    float at[2] = {};
    frame->AttachNodePosition(PauseNodeId(1, 1), at, 1);
    frame->Evaluate();
    const float zoom = map_page::ZoomFraction(frame);
    if (CActionMap* map = Map()) map->SetCursor(at[0], at[1], zoom);
    CSEObj* marker = Obj(4);
    CSEObj* arrows = Obj(5);
    if (marker != nullptr) {
        marker->SetPosition(at[0], at[1]);
        marker->SetScale(1.0f, 1.0f);
    }
    // The animation ids are tested before each Play because this runs every frame, and an
    // unconditional call would set the same animation over and over.
    if (m_view != kZoomed) {
        if (marker != nullptr && marker->m_animId != 2 && marker->m_animId != 10) map_page::Play(marker, 10);
        if (m_shopMode != 0 && arrows != nullptr) arrows->Stop();
    } else {
        // The marker's entering animation waits until the previous one has finished, except that
        // animation 2 is replaced at once.
        if (marker != nullptr && (marker->IsFinished() || marker->m_animId == 2) && marker->m_animId != 8) map_page::Play(marker, 8);
        if (arrows != nullptr) {
            if (m_shopMode != 0) arrows->Stop();
            else if (arrows->m_animId != 8 && arrows->m_animId != 9) map_page::Play(arrows, 8);
        }
    }
    if (!m_shops.IsHidden()) m_shops.Update();
}

void CPauseMap::Update() {
    if (InputMouse* mouse = ActiveMouse()) mouse->UpdateClickCommand();
    // Setup is polled once a frame until it returns nonzero. This comes before the root's state is
    // tested, so a layout that becomes ready while the menu is leaving still gets its closing
    // animations.
    if ((m_flags & kLayoutReady) == 0 && m_layout != nullptr && m_layout->Setup(1) != 0) SetupLayout();
    if (m_closing != 0) return;
    // A nonzero root state ends the page from outside. If the layout is not ready yet, only the
    // view mode is reset and the test repeats next frame.
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->GetState() != 0) {
        if (CActionMap* map = Map()) map->SetViewMode(0);
        if ((m_flags & kLayoutReady) != 0) {
            // Assignment, not OR: a pending map choice is dropped, while the ready flag stays
            // because StartClosing needs the objects.
            m_flags = kLayoutReady;
            m_shopMode = 0;
            StartClosing();
        }
        return;
    }
    // Runs before the input, so a view changed by this frame's buttons reaches the marker and
    // arrows on the next frame.
    UpdateFrameState();
    int32_t words[4];
    GuideWords(words);
    SubmitPauseGuide(words[0], words[1], words[2], words[3]);
    PauseInput in = ReadPauseInput(m_listener);
    // Buttons pressed this frame are masked out of the added repeat bits, so the first frame of a
    // page button comes through the pressed mask alone.
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    // The page buttons page through the shop list as long as they are held, like the directions.
    if (pad != nullptr)
        in.repeat |= pad->GetRepeat(map_page::kPageButtons, kPauseRepeatDelay, kPauseRepeatInterval) & ~pad->pressed;
    HandleInput(in, in.stickX, in.stickY);
    // The map-selection cursor reads the pad itself.
    if (CActionMapManager* m = Manager()) m->UpdateCursor(in.pressed, in.held);
}

// The conditions follow those of the input handlers, so a change to what a button does in a view
// has to be made here too. Slot 1 is filled in every view; a 0 leaves a slot empty.
void CPauseMap::GuideWords(int32_t words[4]) const {
    for (int32_t i = 0; i < 4; ++i) words[i] = 0;
    words[1] = 15;
    const bool bit30 = IsMissionFlagBit30() != 0;
    const CActionMapManager* m = Manager();
    if (m_view == kZoomed) {
        if (m_shopMode == 0) {
            if (!bit30 && m_shops.GetEntryCount() > 0) words[3] = 37;
            words[2] = 25;
        } else if (m_shopTouched == 0) {
            words[0] = 22;
        }
    } else if (m_view == kOverview) {
        if (m_shopMode != 0) {
            words[0] = m_shopFocused != 0 ? 25 : 24;
        } else {
            if (m != nullptr && m->GetMapCount() > 0) words[0] = 24;
            if (!bit30) {
                if (CanSelectMap()) words[2] = 67;
                if (!m_shops.IsHidden()) words[3] = 37;
            }
        }
    } else {
        words[0] = 22;
    }
}

void CPauseMap::ApplyHighlight() {
    if (CActionMap* map = Map())
        map->SetShopHighlight(m_shops.GetSelectedCategory(), map_page::kHighlightShops, m_shops.GetSelectedEntry());
}

// Returns true when the input is used up, which keeps the view's own handler and the cancel in
// HandleInput from seeing it. A hidden list, mission flag bit 30 or a missing map leaves
// everything to the view.
bool CPauseMap::ShopInput(const PauseInput& in) {
    CActionMap* map = Map();
    if (m_shops.IsHidden() || IsMissionFlagBit30() != 0 || map == nullptr) return false;
    if (in.Pressed(kTriangle)) {
        PlayPauseCue(kPauseCueDecide);
        // The list is toggled from the overview, so a zoomed map is taken back there first.
        if (m_view == kZoomed) {
            m_view = kOverview;
            map->SetViewMode(2);
        }
        // Flips between 0 and 1; the branches below act on the new value.
        m_shopMode ^= 1;
        if (m_shopMode != 0) {
            m_shops.Show();
            ApplyHighlight();
            map_page::Play(Obj(1), 11, 12);
        } else {
            map_page::Play(Obj(1), 13);
            m_shops.Hide();
            map->ClearShopHighlight();
            map->SetViewMode(2);
            m_shopFocused = 0;
        }
        return true;
    }
    // The toggle above works in both modes, but everything after this line belongs to the open
    // list.
    if (m_shopMode == 0) return false;
    if (in.mouse) {
        const int32_t count = m_shops.GetEntryCount();
        if (in.wheel != 0 && count > map_page::kListRowsShown) {
            // The wheel turns the list a row at a time, wrapping between the first and the last page.
            const int32_t last = count - map_page::kListRowsShown;
            // With 10 entries last is 3: one step down from top 3 gives 4, which wraps to 0, and
            // one step up from 0 gives -1, which wraps to 3.
            int32_t top = m_shops.top + in.wheel;
            if (top < 0) top = last;
            else if (top > last) top = 0;
            m_shops.top = top;
            PlayPauseCue(kPauseCueCursor);
        }
        // Taken after the wheel has moved top, so the row can fall outside the list: selected 0
        // with top 1 gives -1.
        int32_t row = m_shops.selected - m_shops.top;
        if (PauseHoverRow(130, 132, 454, 38, 42 - 38, std::min(count, map_page::kListRowsShown), &row)) {
            m_shops.SelectRow(row);
            PlayPauseCue(kPauseCueListCursor);
            ApplyHighlight();
        }
    }
    // Hovering does not return, so a click in the same frame acts on the row just selected.
    // Successive confirms alternate between focusing the selected shop and centring the map.
    if (in.confirm) {
        PlayPauseCue(kPauseCueDecide);
        ApplyHighlight();
        // Without a list there is no shop to focus on: the map only centres.
        if (m_shopFocused != 0 || m_shops.GetEntryCount() <= 0) {
            map->SetViewMode(2);
            m_shopFocused = 0;
        } else {
            map->SetViewMode(3);
            map->FocusPlace(m_shops.GetSelectedCategory(), m_shops.GetSelectedEntry());
            m_shopFocused = 1;
        }
        // Remembered for HandleInput, which then clears the shop highlight on cancel, and for
        // GuideWords, which drops the first word in the zoomed view.
        m_shopTouched = 1;
        return true;
    }
    int32_t step = 0, page = 0;
    if (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp)) step = -1;
    else if (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown)) step = 1;
    else if (in.Pressed(map_page::kPageUp) || in.Repeated(map_page::kPageUp)) page = -1;
    else if (in.Pressed(map_page::kPageDown) || in.Repeated(map_page::kPageDown)) page = 1;
    // The page buttons are also zoom-out buttons. Since they count as used while the list is open,
    // they turn pages there and do not reach the view's handler.
    if (step == 0 && page == 0) return false;
    if (step != 0) m_shops.Move(step);
    else m_shops.Page(page);
    PlayPauseCue(kPauseCueListCursor);
    ApplyHighlight();
    m_shopTouched = 1;
    // While a shop is focused the map follows the selection. Unfocused, a page turn resets the
    // view mode but a single step leaves it.
    if (m_shopFocused != 0) map->FocusPlace(m_shops.GetSelectedCategory(), m_shops.GetSelectedEntry());
    else if (page != 0) map->SetViewMode(2);
    return true;
}

bool CPauseMap::ScrollInput(const PauseInput& in, float stickX, float stickY) {
    CActionMap* map = Map();
    // The factor makes the scroll reach full speed at about two thirds of the stick's travel: 0.5
    // gives 0.75 and 0.8 is clamped to 1. The vertical axis is negated so that it agrees with the
    // up button's +1 below.
    float x = std::clamp(stickX * 1.5f, -1.0f, 1.0f), z = std::clamp(-stickY * 1.5f, -1.0f, 1.0f);
    const uint32_t buttons = in.held | in.pressed;
    // The buttons stand in for each axis separately, only when the stick reads exactly 0 on it.
    // With both directions held, left wins here and up wins on the next line.
    if (stickX == 0.0f) x = (buttons & map_page::kPadLeft) != 0 ? -1.0f : ((buttons & map_page::kPadRight) != 0 ? 1.0f : 0.0f);
    if (stickY == 0.0f) z = (buttons & map_page::kPadUp) != 0 ? 1.0f : ((buttons & map_page::kPadDown) != 0 ? -1.0f : 0.0f);
    // The pad's directions are the screen's: turn them onto the map as its view of this stage is turned.
    if (const CActionMapManager* m = Manager(); m != nullptr && m->m_modeFlag == 0 && map != nullptr) {
        const float angle = m->GetViewRotation(map->currentStage);
        if (angle != 0.0f) {
            const float c = std::cos(angle), s = std::sin(angle);
            // Both results are computed before x or z is overwritten, since each needs the two old
            // values. A quarter turn takes (1, 0) to (0, 1).
            const float rx = x * c - z * s, rz = x * s + z * c;
            x = rx;
            z = rz;
        }
    }
    // The scroll is applied before the zoom-out test and does not count as using the input, so
    // cancel still works while the map moves.
    if (map != nullptr) map->Scroll(x, z);
    if (!in.Pressed(kZoomOutButtons)) {
        ShowScrollArrows(true);
        return false;
    }
    PlayPauseCue(map_page::kCueZoomOut);
    m_view = kOverview;
    if (map != nullptr) map->SetViewMode(2);
    return true;
}

bool CPauseMap::OverviewInput(const PauseInput& in) {
    CActionMapManager* m = Manager();
    if (in.confirm || in.Pressed(kZoomInButtons)) {
        // Without any map the press is reported as unused, which leaves a cancel in the same frame
        // to HandleInput.
        if (m == nullptr || m->GetMapCount() <= 0) return false;
        PlayPauseCue(map_page::kCueZoomIn);
        m_view = kZoomed;
        if (CActionMap* map = Map()) {
            map->SetViewMode(1);
            // When another map has been chosen, the zoomed view starts from the centre (0, 0).
            if (m->GetCurrentMap() != m_savedMap) map->SetViewCentre(0.0f, 0.0f);
        }
        return true;
    }
    if (!in.Pressed(kZoomOutButtons)) {
        ShowScrollArrows(false);
        return false;
    }
    // Used, but nothing happens, when the maps cannot be chosen.
    if (!CanSelectMap() || m->m_cursorReady == 0) return true;
    // CanSelectMap has already shown that the manager exists, so m needs no test of its own here.
    m->m_selecting = 1;
    m->m_cursorOpen = 1;
    m_shops.Hide();
    PlayPauseCue(map_page::kCueZoomOut);
    m_view = kSelecting;
    return true;
}

// Choosing takes two stages: a confirm closes the cursor, selects the map and sets kChoiceWaiting;
// later frames wait for the manager before going back to the overview. Every path returns true, so
// cancel cannot close the page from this view.
bool CPauseMap::SelectionInput(const PauseInput& in) {
    CActionMapManager* m = Manager();
    if (m == nullptr) return true;
    if ((m_flags & kChoiceWaiting) != 0) {
        // The list and the overview come back only once the manager reports its cursor ready
        // again; input is swallowed until then.
        if (m->m_cursorReady != 0) {
            m->m_selecting = 0;
            m_view = kOverview;
            m_shops.Show();
            m_flags &= ~kChoiceWaiting;
        }
        return true;
    }
    if (in.confirm || in.Pressed(kZoomInButtons)) {
        PlayPauseCue(map_page::kCueZoomIn);
        m->m_cursorOpen = 0;
        m->SelectMap(m->m_cursorMap);
        m_flags |= kChoiceWaiting;
    }
    return true;
}

// The || chains give the shop list the first chance and skip the view's handler once the list has
// used the input. Cancel is looked at only when neither did.
void CPauseMap::HandleInput(const PauseInput& in, float stickX, float stickY) {
    bool used = false;
    switch (m_view) {
    case kZoomed: used = ShopInput(in) || ScrollInput(in, stickX, stickY); break;
    case kOverview: used = ShopInput(in) || OverviewInput(in); break;
    default: used = SelectionInput(in); break;
    }
    if (used || !in.cancel) return;
    CActionMap* map = Map();
    if (map != nullptr && (m_view == kZoomed || (m_shopMode != 0 && m_shopTouched != 0))) {
        map->ClearShopHighlight();
        map->SetViewMode(2);
    }
    PlayPauseCue(kPauseCueCancel);
    if (map != nullptr) map->SetViewMode(2);
    if (CActionMapManager* m = Manager()) {
        m->m_cursorOpen = 0;
        // An unconfirmed cursor position is thrown away, so the cursor is back on the remembered
        // map.
        m->m_cursorMap = m_savedMap;
    }
    // Comes before m_view is reset, because StartClosing stops and plays the extra objects of the
    // zoomed view only while m_view still says kZoomed.
    StartClosing();
    m_view = kOverview;
    m_shopMode = 0;
    // The page leaves on its own: the root menu comes back (the menu itself stays open).
    TellPauseRootPageClosed();
}

const char* CPauseMap::HelpLine(int32_t* highlight) const {
    // Written before any return, so the caller gets -1 on every path that names no place.
    if (highlight != nullptr) *highlight = -1;
    const CActionMapManager* m = Manager();
    if (m == nullptr || m->GetMapCount() < 1) return nullptr;
    // An open shop list takes precedence over the view, zoomed or not.
    if (m_shopMode != 0) return PauseText(PauseTextId::kMapShopHelp);
    if (m_view == kOverview) return PauseText(CanSelectMap() ? PauseTextId::kMapZoomAndSelectHelp : PauseTextId::kMapZoomHelp);
    if (m_view == kSelecting) return PauseText(PauseTextId::kMapZoomHelp);
    if (IsMissionFlagBit30() != 0) return PauseText(PauseTextId::kMapZoomOutHelp);
    struct Found {
        const char* name;
        int32_t highlight;
    };
    // The first name found wins. If kinds 9 and 13 both have one, the line is that of kind 9 and
    // the highlight is 0; kinds 13 and 252 are reached only when the four before them have none.
    Found found{nullptr, -1};
    for (int32_t kind : map_page::kPlaceKinds)
        if (found.name == nullptr && m->GetPlaceName(kind) != nullptr) found = Found{m->GetPlaceName(kind), 0};
    if (found.name == nullptr && m->GetPlaceName(13) != nullptr) found = Found{m->GetPlaceName(13), 13};
    if (found.name == nullptr && m->GetPlaceName(252) != nullptr) found = Found{m->GetPlaceName(252), 252};
    if (highlight != nullptr && found.name != nullptr) *highlight = found.highlight;
    return found.name;
}

void CPauseMap::Draw() {
    // Cleared ahead of the early returns, so a highlight from the previous frame does not outlast
    // its help line or stay on while the page closes.
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    if (m_closing != 0 || (m_flags & kLayoutReady) == 0 || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    if (!m_shops.IsHidden()) m_shops.Draw();
    if (m_view == kSelecting)
        if (CActionMapManager* m = Manager()) m->DrawCursor();
    if (GetPauseRoot() == nullptr) return;
    CSEObj* prompt = PauseRootObj(2);
    int32_t highlight = -1;
    const char* line = HelpLine(&highlight);
    if (prompt == nullptr || line == nullptr) return;
    if (highlight >= 0)
        if (CActionMap* map = Map()) map->SetHighlightKind(highlight);
    prompt->SetupFontFromNode(PauseNodeId(2, 4), 0);
    // The line goes through "%s" so that a percent sign in a place name is printed and not read as
    // a format.
    g_pFont->Printf("%s", line);
}
