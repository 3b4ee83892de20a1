/*
 * Runs the timer panel from its opening animation to its closing one. IsReady builds the "next"
 * icon once the layout has loaded, Open places and starts the parts, and SetTime updates the
 * digits and the panel's animation. CurrentItem links the two item calls: FinishItem plays out the
 * item it names and later moves it on by one, while AdvanceItems slides the items after it one
 * place along. The delayed parts of both run in step machines that Update drives, and Update does
 * nothing until the panel is ready and open.
 */
#include "src/minigame/15Quelbo/quelbo_main_timer_2d.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/heap.h"
#include "src/cse/layout.h"

namespace mng_quelbo {

namespace {

// Starts an animation unless it plays already; while the panel still opens it only follows.
void SwitchTimerAnim(CSEPlayState* o, int32_t anim) {
    if (o == nullptr) return;
    const int32_t now = CurrentAnimId(o);
    // Animation 0 is the opening one, so the new animation is queued behind it instead of cutting
    // it short.
    if (now == 0)
        o->SetNextAnim(anim, 0x100);
    else if (now != anim)
        o->SetAnim(anim, 0x100);
}

// The wait in frames before an item flashes: half a second plus a tenth for each slot, so the
// flashes run along the row. At 60 frames per second slot 0 waits 30 frames and slot 5 waits 60.
int32_t FlashWait(int32_t slot) { return int32_t(std::floor((float(slot) * 0.1f + 0.5f) * QuelboFrameRate())); }

}  // namespace

void CMainTimer2D::CNextIcon::Open() {
    StampFrame(Icon, 2, 0.0f);
    ShowAnim(Icon, 0, 2, 0x100);
}

void CMainTimer2D::CNextIcon::Close() {
    if (Icon != nullptr) Icon->SetAnim(1, 0);
}

void CMainTimer2D::SItem::StepShow() {
    StampFrame(Object, 2, 0.0f);
    ShowAnim(Object, 0);
    Steps.Go(&SItem::StepFlashOut, FlashWait(Slot));
}

void CMainTimer2D::SItem::StepFlashOut() {
    if (Object != nullptr) Object->SetAnim(2, 0x100);
    Steps.Stop();
}

void CMainTimer2D::SItem::StepMove() {
    // Step holds the whole signed way to go, and each frame covers twice the frame time of it, so
    // a slide takes about half a second whatever its length. For a Step of -54 at 60 frames per
    // second that is -1.8 a frame.
    const float d = QuelboFrameTime() * 2.0f * Step;
    Distance -= std::fabs(d);
    if (Distance > 0.0f) {
        X += d;
    } else {
        // The last frame lands exactly on the target, so rounding errors do not add up over
        // several slides.
        X = TargetX;
        Steps.Go(&SItem::StepFlashOut, FlashWait(Slot));
    }
    DesignMove(Object, X, 0.0f);
}

CMainTimer2D::CMainTimer2D() {
    Steps.owner = this;
    Layout = new CCSEObjAll(kProject, 0);
}

CMainTimer2D::~CMainTimer2D() {
    // The items' objects were created from the layout's slot, so they are deleted before the
    // layout is.
    DestroyItems();
    delete NextIcon;
    delete Layout;
}

CSEObj* CMainTimer2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CMainTimer2D::IsReady() {
    // The early return also makes sure the icon is created just once, however often this is
    // polled.
    if (PanelReady != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    PanelReady = 1;
    NextIcon = new CNextIcon(Obj(4));
    if (CSEObj* icon = Obj(4)) icon->m_order = 1;
    return true;
}

void CMainTimer2D::Open() {
    if (IsOpen != 0) return;
    IsOpen = 1;
    const int32_t a = CountdownHidden != 0 ? 6 : 2;
    if (CSEObj* frame = Obj(0)) {
        ReleaseAndShow(frame);
        StampFrame(frame, a, 0.0f);
        frame->SetAnim(0, 0);
        frame->SetNextAnim(a, 0x100);
    }
    if (NextIcon != nullptr && NextIcon->IsOpen == 0) {
        NextIcon->IsOpen = 1;
        NextIcon->Open();
    }
    if (CountdownHidden == 0) {
        if (CSEObj* digits = Obj(1)) {
            ReleaseAndShow(digits);
            // 999 has three digits, so StampDigits reaches each of its three digit animations
            // before the first real time arrives.
            StampDigits(999);
            SwitchTimerAnim(Obj(0), 2);
            SwitchTimerAnim(digits, 2);
            StampFrame(digits, 2, 0.0f);
            digits->SetAnim(0, 0);
            digits->SetNextAnim(2, 0x100);
        }
    }
    CurrentItem = 0;
    // Slots and positions are set afresh, so items moved by an earlier AdvanceItems start again
    // from their own place: item 2 stands at 54 * 2 = 108.
    for (int32_t i = 0; i < ItemCount; ++i) {
        SItem* item = Items[i];
        item->Slot = i;
        item->X = kItemPitch * float(i);
        DesignMove(item->Object, item->X, 0.0f);
        item->Steps.Go(&SItem::StepShow);
    }
    ShowRound();
}

void CMainTimer2D::ShowRound() {
    CSEObj* o = Obj(2);
    if (o == nullptr || Round < 1 || Round > 3) return;
    // Round 2 uses frame 1 with the countdown shown and frame 5 with it hidden.
    StampFrame(o, 12, float(CountdownHidden != 0 ? Round + 3 : Round - 1));
    ShowAnim(o, 0, 2, 0x100);
}

void CMainTimer2D::SetRound(int32_t round) {
    Round = uint8_t(round);
    // Before opening, the round is just stored; Open shows it through ShowRound.
    if (IsOpen != 0) ShowRound();
}

// Stamps from the lowest digit up and drops the sign: 125 puts 5, 2 and 1 into animations 8, 9 and
// 10. It stops after the leading digit, so 7 stamps animation 8 alone, and 0 still stamps one
// digit.
void CMainTimer2D::StampDigits(int32_t t) {
    CSEObj* o = Obj(1);
    int32_t m = std::abs(t);
    for (int32_t anim = 8; anim <= 10; ++anim) {
        StampFrame(o, anim, float(m % 10));
        m /= 10;
        if (m == 0) break;
    }
}

void CMainTimer2D::SetTime(int32_t t) {
    if (IsOpen == 0 || CountdownHidden != 0) return;
    StampDigits(t);
    // 50 and above plays animation 2, 25 to 49 plays 3, and anything lower, negative times
    // included, plays 4.
    const int32_t anim = t >= 50 ? 2 : (t >= 25 ? 3 : 4);
    SwitchTimerAnim(Obj(0), anim);
    SwitchTimerAnim(Obj(1), anim);
}

void CMainTimer2D::DestroyItems() {
    for (int32_t i = 0; i < ItemCount; ++i) {
        // SItem has no destructor that frees its object, so the object is deleted first. The array
        // came from the heap call in CreateItems and goes back through the matching one, not
        // through delete[].
        delete Items[i]->Object;
        delete Items[i];
    }
    vqd::heap_free_any_thread(Items);
    Items = nullptr;
    ItemCount = CurrentItem = 0;
}

void CMainTimer2D::CreateItems(int32_t n) {
    DestroyItems();
    if (n <= 0 || Layout == nullptr) return;
    Items = static_cast<SItem**>(vqd::heap_alloc_any_thread(sizeof(SItem*) * size_t(n)));
    if (Items == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        SItem* item = new SItem;
        item->Steps.owner = item;
        item->Object = new CSEObj(Layout->GetSlot(), 3, 0);
        item->Slot = i;
        item->X = kItemPitch * float(i);
        DesignPlace(item->Object, item->X, 0.0f);
        Items[i] = item;
        // The count grows inside the loop because SetItemIcon refuses an index that is not below
        // ItemCount.
        ItemCount = i + 1;
        SetItemIcon(i, 0, 0);
    }
    CurrentItem = 0;
}

void CMainTimer2D::SetItemIcon(int32_t item, int32_t row, int32_t column) {
    if (item < 0 || item >= ItemCount) return;
    CSEObj* o = Items[item]->Object;
    if (o == nullptr) return;
    constexpr uint32_t kMarkNodes[3] = {0x0002, 0x000A, 0x000B};
    for (uint32_t node : kMarkNodes) o->SetNodeAlwaysDraw(node, 1);
    // Each row has ten frames, so row 2, column 3 is frame 23; a column above 9 would land in the
    // next row.
    StampFrame(o, 16, float(10 * row + column));
    for (uint32_t node : kMarkNodes) o->SetNodeAlwaysDraw(node, 0);
}

void CMainTimer2D::FinishItem() {
    if (CurrentItem < 0 || CurrentItem >= ItemCount) return;
    if (CSEObj* o = Items[CurrentItem]->Object) o->SetAnim(1, 0);
    // Waits a tenth of a second, then StepLeave adds a wait of 2 before StepHide. CurrentItem does
    // not change until StepHide, so calls made before then still refer to the leaving item.
    Steps.Go(&CMainTimer2D::StepLeave, int32_t(std::floor(QuelboFrameRate() * 0.1f)));
}

void CMainTimer2D::StepLeave() { Steps.Go(&CMainTimer2D::StepHide, 2); }

void CMainTimer2D::StepHide() {
    if (CurrentItem >= 0 && CurrentItem < ItemCount) HoldAndHide(Items[CurrentItem]->Object);
    ++CurrentItem;
    Steps.Stop();
}

void CMainTimer2D::AdvanceItems() {
    if (CurrentItem < 0 || CurrentItem >= ItemCount) return;
    if (CSEObj* o = Items[CurrentItem]->Object) o->SetAnim(15, 0);
    for (int32_t i = CurrentItem + 1; i < ItemCount; ++i) {
        SItem* item = Items[i];
        if (item->Object != nullptr) item->Object->SetAnim(14, 0);
        item->Slot -= 1;
        item->TargetX = float(item->Slot) * kItemPitch;
        // Measured from the present X and not from the old slot, so an item that is still sliding
        // carries on from where it is.
        item->Step = item->TargetX - item->X;
        item->Distance = std::fabs(item->Step);
        item->Steps.Go(&SItem::StepMove);
    }
    if (NextIcon == nullptr || NextIcon->IsOpen == 0) return;
    // With no item left after the current one, the icon closes instead of moving along.
    if (CurrentItem + 1 < ItemCount) {
        if (NextIcon->Icon != nullptr) {
            NextIcon->Icon->SetAnim(15, 0);
            NextIcon->Icon->SetNextAnim(2, 0x100);
        }
    } else {
        NextIcon->Close();
        NextIcon->IsOpen = 0;
    }
}

void CMainTimer2D::Close() {
    if (IsOpen == 0) return;
    // Clearing this also stops Update, so the step machines no longer run while the closing
    // animations play.
    IsOpen = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (CSEObj* o = Obj(i)) o->SetAnim(1, 0);
    if (NextIcon != nullptr && NextIcon->IsOpen != 0) {
        NextIcon->Close();
        NextIcon->IsOpen = 0;
    }
    for (int32_t i = 0; i < ItemCount; ++i)
        if (Items[i]->Object != nullptr) Items[i]->Object->SetAnim(1, 0);
}

void CMainTimer2D::Update() {
    if (PanelReady == 0 || IsOpen == 0) return;
    Steps.Run();
    for (int32_t i = 0; i < ItemCount; ++i) Items[i]->Steps.Run();
}

}  // namespace mng_quelbo
