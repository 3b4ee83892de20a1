// What the weekly schedule shows: its frame, the start button with its ready and not-ready faces, one icon
// per planned slot, the cursor picture that fits the position (wide over road work, its own on the start
// button), and the mouse's hover over the six boxes.
#include <algorithm>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/cse/layout.h"
#include "src/cse/training_icons.h"
#include "src/save_data/farm_save_block.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace ft_schedule_view {

constexpr int32_t kSvSoundCategory = 18;
constexpr int32_t kSvFrameObj = 9, kSvStartObj = 10, kSvCursorObj = 11, kSvWideCursorObj = 12, kSvStartCursorObj = 13;
constexpr uint32_t kSvIconAnchor = 0x90016, kSvCursorAnchor = 0x9001B, kSvReadyFace = 0xA0002, kSvNotReadyFace = 0xA0003;
constexpr uint16_t kSvCursorPriority = 0x9000;
constexpr int32_t kSvAnimClose = 2, kSvAnimCursorOut = 4, kSvAnimStartCursorOut = 3;
// Six square boxes in a row: with a size of 51 and a gap of 10, each begins 61 after the one
// before.
constexpr int32_t kSvBoxes = 6, kSvBoxX = 395, kSvBoxY = 98, kSvBoxSize = 51, kSvBoxGap = 10;


}  // namespace ft_schedule_view
}  // namespace

using namespace ft_schedule_view;

// The icons are made by this screen, so it deletes them. The frame, button and cursors come from
// the bound layout and are not deleted here.
CActionFT_Schedule::~CActionFT_Schedule() {
    for (CSEObj*& icon : m_icons) {
        delete icon;
        icon = nullptr;
    }
}

void CActionFT_Schedule::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    snd_cue::Play(cue, nullptr, 0, kSvSoundCategory);
}

// Takes the pictures from the bound layouts. A missing layout table or frame is tolerated: the
// pointers then keep what they had, and the other methods test each one before use.
void CActionFT_Schedule::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    m_iconLayout = layouts != nullptr ? layouts[kFtBindIcon] : nullptr;
    if (frame != nullptr) {
        m_frame = frame->GetObj(kSvFrameObj);
        m_startButton = frame->GetObj(kSvStartObj);
        m_cursor = frame->GetObj(kSvCursorObj);
        m_wideCursor = frame->GetObj(kSvWideCursorObj);
        m_startCursor = frame->GetObj(kSvStartCursorObj);
    }
    for (CSEObj* obj : {m_frame, m_startButton})
        if (obj != nullptr) obj->Restart(0);
    // The three cursors start hidden; UpdatePictures later shows the one that fits the position.
    for (CSEObj* obj : {m_cursor, m_wideCursor, m_startCursor})
        if (obj != nullptr) obj->SetHidden(1);
    RebuildSlotIcons(-1);
}

// Rebuilds one slot's icon, or all five when k is negative. Slots 0 to 3 hold regular training
// from m_slots, and slot 4 holds the special item.
void CActionFT_Schedule::RebuildSlotIcons(int32_t k) {
    // Records the rebuilt slots as bits: a negative k sets all five (0x1F), and k = 2 sets 4.
    m_rebuilt |= k < 0 ? 0x1Fu : 1u << std::clamp(k, 0, 4);
    float at[5][2] = {};
    if (m_frame != nullptr) {
        // All five positions are requested before one Evaluate, and are read only after it.
        // Without a frame they stay at 0, 0.
        for (int32_t i = 0; i < 5; ++i) m_frame->AttachNodePosition(kSvIconAnchor + uint32_t(i), at[i], 1);
        m_frame->Evaluate();
    }
    const FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 5; ++i) {
        if (k >= 0 && k != i) continue;
        // The old icon goes first, so a slot that is now empty ends with a null pointer and not a
        // stale picture.
        delete m_icons[i];
        m_icons[i] = nullptr;
        const int32_t value = i < 4 ? m_slots[i] : m_special;
        // A continuation slot belongs to the item in the slot before it, so it has no icon of its
        // own.
        if (value == kFtSlotEmpty || value == kFtSlotContinuation) continue;
        m_icons[i] = MakeTrainingMenuIcon(m_iconLayout, i < 4 ? kTrainingIconRegular : kTrainingIconSpecial, value, kTrainingIconSlot);
        if (m_icons[i] == nullptr) continue;
        SetTrainingMenuIconLook(m_icons[i], TrainingIconLevelLook(i < 4 ? block.GetFacilityLevel(value) : 0));
        m_icons[i]->SetPosition(at[i][0], at[i][1]);
        // An icon made while the window is hidden has to be hidden too, or it would appear alone.
        if (m_hidden != 0) m_icons[i]->SetHidden(1);
    }
}

// When hiding, the frame plays its closing animation while the button and icons vanish at once.
// When showing, the icons are rebuilt from the slots, so changes made in the meantime appear.
void CActionFT_Schedule::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    if (hidden != 0) {
        if (m_frame != nullptr) m_frame->SetAnim(kSvAnimClose, kCseAnimRawIndex);
        if (m_startButton != nullptr) m_startButton->SetHidden(1);
        for (CSEObj* icon : m_icons)
            if (icon != nullptr) icon->SetHidden(1);
        return;
    }
    for (CSEObj* obj : {m_frame, m_startButton})
        if (obj != nullptr) obj->Restart(0);
    for (CSEObj* icon : m_icons)
        if (icon != nullptr) icon->Restart(0);
    RebuildSlotIcons(-1);
}

// Position 5 is the start button. Road work in slots 0 to 3 takes the wide cursor, and everything
// else, including slot 4, the normal one.
CSEObj* CActionFT_Schedule::CursorPicture() const {
    if (m_choice == 5) return m_startCursor;
    if (m_choice >= 0 && m_choice <= 3 && m_slots[m_choice] == kFtMenuRoadWork) return m_wideCursor;
    return m_cursor;
}

void CActionFT_Schedule::OnActiveChanged() {
    if (m_inactive == 0) {
        UpdatePictures();
        return;
    }
    const CActionFighterTrainingMain* main = GetFighterTrainingMain();
    // With no main screen the state is -1, which matches neither menu state, so the cursors play
    // their exit animation.
    const int32_t state = main != nullptr ? main->GetState() : -1;
    // Handing over to a menu list keeps the cursor where it points.
    if (state == kFtStateRegularMenu || state == kFtStateSpecialMenu) return;
    for (CSEObj* obj : {m_cursor, m_wideCursor})
        if (obj != nullptr && !obj->IsHidden()) obj->SetAnim(kSvAnimCursorOut, 0);
    if (m_startCursor != nullptr && !m_startCursor->IsHidden()) m_startCursor->SetAnim(kSvAnimStartCursorOut, 0);
}

// Moves the choice to the box under the mouse and returns true only if the choice really changed.
bool CActionFT_Schedule::StepMouse() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return false;
    int32_t inner = 0;
    int32_t box = m_hoveredBox;
    const bool changed = mouse->HitTestGrid(1, kSvBoxes, 0, 0, kSvBoxY, kSvBoxX, kSvBoxSize, kSvBoxSize, kSvBoxGap, 0, &inner, &box,
                                            false, 0, 0, 0);
    bool moved = false;
    if (changed && box >= 0 && box < kSvBoxes) {
        m_hoveredBox = box;
        const bool continuation = box <= 3 && m_slots[box] == kFtSlotContinuation;
        // Pointing at a continuation box selects the item it belongs to: if box 2 continues box 1,
        // the choice becomes 1, and if it was already 1 nothing has moved.
        const int32_t target = !continuation ? box : box != m_choice + 1 ? box - 1 : m_choice;
        moved = target != m_choice;
        m_choice = target;
    }
    mouse->UpdateClickCommand();
    return moved;
}

void CActionFT_Schedule::UpdatePictures() {
    CSEObj* chosen = CursorPicture();
    for (CSEObj* obj : {m_cursor, m_wideCursor, m_startCursor}) {
        if (obj == nullptr) continue;
        // Only a hidden cursor is restarted, so repeated calls do not keep starting its animation
        // again.
        if (obj != chosen) obj->SetHidden(1);
        else if (obj->IsHidden()) obj->Restart(0);
    }
    // Only positions 0 to 4 are placed from a frame node; the start button's cursor keeps its own
    // place.
    if (chosen != nullptr && m_choice >= 0 && m_choice <= 4 && m_frame != nullptr) {
        float at[2] = {chosen->m_x, chosen->m_y};
        m_frame->AttachNodePosition(kSvCursorAnchor + uint32_t(m_choice), at, 1);
        m_frame->Evaluate();
        chosen->SetPosition(at[0], at[1]);
        chosen->m_priority = kSvCursorPriority;
    }
    if (m_startButton != nullptr) {
        // The two faces are set from one value, so exactly one of them is visible.
        const bool ready = IsComplete() && CanStart();
        m_startButton->SetNodeHidden(kSvReadyFace, ready ? 0 : 1);
        m_startButton->SetNodeHidden(kSvNotReadyFace, ready ? 1 : 0);
    }
}
