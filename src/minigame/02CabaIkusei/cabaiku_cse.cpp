/*
 * Runs the office menu and the status panel on top of a 2-D layout it does not own. OpenStatus
 * stores a pointer to the old values and sets the frame counter to 1; the panel itself appears in
 * the next Update. From there the counter passes through two stretches of Fade() frames: the old
 * values stand still in the first and blend to the current ones in the second, with arrows and
 * sounds started once at the border. Draw adds the text and the style chart from the same counter.
 * CloseStatus starts the closing animation, after which IsStatusDone reports the end.
 */
#include "src/minigame/02CabaIkusei/cabaiku_cse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/sprite_list.h"
#include "port/letterbox.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_frame_double_step.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/scenario_state.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/number_text.h"

namespace {
namespace cabaiku_cse_impl {

uint32_t Node(uint32_t n) { return CseNodeId(0, 0, n); }
void Cue(uint32_t n) { snd_cue::Play(CabaikuCue(n), nullptr, 0, 0); }
// Never below 1, because the ramps in Update and Draw divide by it.
int32_t Fade() { return ActionStandardFadeFrames > 0 ? ActionStandardFadeFrames : 1; }
void RestartWith(CSEObj* obj, int32_t anim) {
    if (obj == nullptr) return;
    obj->Stop();
    obj->SetAnim(anim, 0);
    obj->SetHidden(0);
}
// The position of a node of an object as the layout evaluates it now.
bool NodePosition(CSEObj* obj, uint32_t node, float (&out)[2]) {
    if (obj == nullptr) return false;
    // The value -1e9 marks "not written": if x still holds it after Evaluate, the node gave no
    // position and the caller must leave the object where it is.
    out[0] = out[1] = -1.0e9f;
    obj->AttachNodePosition(node, out, 1);
    obj->Evaluate();
    return out[0] != -1.0e9f;
}
// The name part of a before block, cut at 32 bytes.
void CopyName(const uint8_t* values, char (&out)[cabaiku_block::kNameBytes + 1]) {
    // Copies the full field whether or not it holds a terminator, so the extra byte of out is what
    // ends the string.
    std::memcpy(out, values + cabaiku_block::kNameAt, cabaiku_block::kNameBytes);
    out[cabaiku_block::kNameBytes] = '\0';
}

}  // namespace cabaiku_cse_impl
}  // namespace

CCabaikuCse::CCabaikuCse(CCSEObjAll* layout) : m_layout(layout) {
    using namespace cabaiku_cse;
    // The layout's own copies serve as patterns and are hidden; the instances created below are
    // what the panel moves about.
    for (int32_t n : {kGaugeOriginal, kSmallArrowOriginal, kHiddenOriginal})
        if (CSEObj* obj = Obj(n)) obj->SetHidden(1);
    // Without a layout the slot is -1, yet the instances are still created, so the other methods
    // use m_gauges without a null test.
    const int32_t slot = layout != nullptr ? layout->GetSlot() : -1;
    // The category applies to the allocations up to the matching pop, so nothing may return
    // between the two calls.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    for (int32_t i = 0; i < 3; ++i) {
        m_gauges[i] = new CSEObj(slot, kGaugeOriginal, 0);
        m_smallArrows[i] = new CSEObj(slot, kSmallArrowOriginal, 0);
        m_largeArrows[i] = new CSEObj(slot, kLargeArrowOriginal, 0);
    }
    vqd::heap_pop_category();
}

// The instances belong to this object. m_layout and m_before are borrowed and stay untouched.
CCabaikuCse::~CCabaikuCse() {
    for (int32_t i = 0; i < 3; ++i) {
        delete m_gauges[i];
        delete m_smallArrows[i];
        delete m_largeArrows[i];
    }
}

CSEObj* CCabaikuCse::Obj(int32_t n) const { return m_layout != nullptr ? m_layout->GetObj(n) : nullptr; }

bool CCabaikuCse::IsPanelShown() const {
    const CSEObj* panel = Obj(cabaiku_cse::kStatusPanel);
    // The gate for Update, Draw and IsStatusDone: a panel that exists but is inactive or hidden
    // counts as not shown.
    return panel != nullptr && panel->m_active && !panel->IsHidden();
}

void CCabaikuCse::PlaceAt(CSEObj* obj, uint32_t node, bool restart) {
    float at[2];
    if (obj == nullptr) return;
    // When the node yields no position, the object keeps its old place but is still restarted if
    // asked.
    if (cabaiku_cse_impl::NodePosition(Obj(cabaiku_cse::kStatusPanel), cabaiku_cse_impl::Node(node), at))
        obj->SetPosition(at[0], at[1]);
    if (restart) obj->Restart(0);
}

// ---- menu

void CCabaikuCse::ShowMenu(int32_t choice, uint32_t usedUp) {
    using namespace cabaiku_cse;
    CSEObj* nodes = Obj(kCursorNodes);
    float at[2];
    for (int32_t i = 0; i < 4; ++i) {
        CSEObj* item = Obj(kMenuItems[i]);
        if (item == nullptr) continue;
        if (cabaiku_cse_impl::NodePosition(nodes, kCursorNodeKeys[i], at)) item->SetPosition(at[0], at[1]);
        // Bit i of usedUp greys entry i: a value of 5 (binary 101) greys entries 0 and 2, which
        // are layout objects 20 and 21. The shift drops the low alpha byte, so 0x808080ff becomes
        // 0x808080.
        item->SetTintRgb(((usedUp >> i & 1u) != 0 ? kGreyTint : kPlainTint) >> 8);
        item->Restart(0);
    }
    if (CSEObj* cursor = Obj(kMenuCursor)) {
        // The clamp keeps the index inside kCursorNodeKeys, which has one key per menu entry.
        const int32_t c = std::clamp(choice, 0, 3);
        if (cabaiku_cse_impl::NodePosition(nodes, kCursorNodeKeys[c], at)) cursor->SetPosition(at[0], at[1]);
        cursor->Restart(0);
        // Queued behind the opening animation, whereas MoveMenuCursor switches to the idle
        // animation directly.
        cursor->SetNextAnim(kCursorIdleAnim, 0);
    }
}

void CCabaikuCse::MoveMenuCursor(int32_t choice) {
    using namespace cabaiku_cse;
    CSEObj* cursor = Obj(kMenuCursor);
    float at[2];
    if (cursor == nullptr) return;
    if (cabaiku_cse_impl::NodePosition(Obj(kCursorNodes), kCursorNodeKeys[std::clamp(choice, 0, 3)], at))
        cursor->SetPosition(at[0], at[1]);
    cursor->SetAnim(kCursorIdleAnim, 0);
}

void CCabaikuCse::ConfirmMenu(int32_t choice) {
    using namespace cabaiku_cse;
    // The chosen entry keeps its animation while the others close. A choice outside 0 to 3 closes
    // all four.
    for (int32_t i = 0; i < 4; ++i)
        if (CSEObj* item = Obj(kMenuItems[i]); item != nullptr && i != choice) item->SetAnim(kCloseAnim, kCseAnimStopAtEnd);
    if (CSEObj* cursor = Obj(kMenuCursor)) cursor->SetAnim(kCursorConfirmAnim, 0);
}

void CCabaikuCse::HideMenu() {
    using namespace cabaiku_cse;
    for (int32_t n : kMenuItems)
        if (CSEObj* item = Obj(n)) item->SetHidden(1);
    if (CSEObj* cursor = Obj(kMenuCursor)) cursor->SetHidden(1);
}

// ---- status panel

void CCabaikuCse::OpenStatus(const uint8_t* before, int32_t noComparison) {
    // A counter above 0 is what wakes Update. The before block is kept by pointer and read again
    // in each Update and Draw, so it must stay alive and unchanged until the panel is gone.
    m_frames = 1;
    m_comparisonEnded = 0;
    m_opened = 0;
    m_before = before;
    m_noComparison = noComparison;
}

void CCabaikuCse::CloseStatus() {
    // The counter and m_opened are left alone, so Update goes on running while the panel closes
    // and IsStatusDone can tell when it has vanished.
    if (CSEObj* panel = Obj(cabaiku_cse::kStatusPanel)) panel->SetAnim(cabaiku_cse::kCloseAnim, kCseAnimStopAtEnd);
    for (CSEObj* gauge : m_gauges) gauge->SetAnim(cabaiku_cse::kCloseAnim, kCseAnimStopAtEnd);
}

// m_opened rules out the gap between OpenStatus and the first Update, when the panel is not shown
// yet and would pass for finished.
bool CCabaikuCse::IsStatusDone() const { return m_opened != 0 && !IsPanelShown(); }

bool CCabaikuCse::CanCloseArrival() const {
    const CSEObj* panel = Obj(cabaiku_cse::kStatusPanel);
    // A panel already closing refuses a second close, which would start the animation over.
    if (panel != nullptr && panel->m_animId == cabaiku_cse::kCloseAnim) return false;
    // The blend ends at twice the fade length, so this leaves one more fade to read the result:
    // with a fade of 15, the count must reach 46.
    return m_frames > 3 * cabaiku_cse_impl::Fade();
}

bool CCabaikuCse::CanCloseStatus() const {
    const CSEObj* panel = Obj(cabaiku_cse::kStatusPanel);
    if (panel != nullptr && panel->m_animId == cabaiku_cse::kCloseAnim) return false;
    return m_frames > 8;
}

void CCabaikuCse::Update() {
    using namespace cabaiku_cse;
    using cabaiku_cse_impl::Node;
    if (m_frames <= 0) return;
    CSEObj* panel = Obj(kStatusPanel);
    if (m_opened == 0) {
        const bool night = CScenarioState::TestNamedFlag(653, 1) != 0;
        if (panel != nullptr) {
            panel->Restart(0);
            // Nodes 5 and 6 exclude each other: 5 shows when flag 653 is set, 6 when it is not.
            panel->SetNodeHidden(Node(5), night ? 0 : 1);
            panel->SetNodeHidden(Node(6), night ? 1 : 0);
        }
        for (CSEObj* gauge : m_gauges) cabaiku_cse_impl::RestartWith(gauge, 1);
        m_opened = 1;
    }
    const CabaikuGirlRecord record = GetCurrentCabaikuGirl();
    // The counter advances even when there is nothing to compare, so the CanClose tests still come
    // true in time.
    if (!IsPanelShown() || !record.IsValid() || m_before == nullptr) {
        m_frames += FrameDoubleStep != 0 ? 2 : 1;
        return;
    }
    const CabaikuValues cur = record.Values();
    const CabaikuValues old(const_cast<uint8_t*>(m_before));
    const int32_t fade = cabaiku_cse_impl::Fade();
    const int32_t n = m_frames;
    const bool reached = n >= fade;
    // With a fade of 20, w is 0 up to count 20, 0.5 at 30 and 1 from 40 on.
    const float w = std::clamp(float(n - fade) / float(fade), 0.0f, 1.0f);
    // True in a single Update per opening, since m_comparisonEnded is set at the end of that call.
    // The test is "at least" because double steps count 1, 3, 5 and can jump over the exact fade
    // value.
    const bool compare = m_comparisonEnded == 0 && reached;
    // Rank 1 is the best, so a smaller number is an improvement.
    const bool rankBetter = cur.Rank() < old.Rank();
    if (compare && rankBetter) PlaceAt(Obj(kRankUp), 28, true);

    // The order must match the panel nodes, 19 to 21 for the gauges and 22 to 24 for the arrows.
    const uint32_t levelAt[3] = {cabaiku_block::kLooksAt, cabaiku_block::kIntelligenceAt, cabaiku_block::kConversationAt};
    for (int32_t i = 0; i < 3; ++i) {
        PlaceAt(m_gauges[i], 19 + uint32_t(i), false);
        // The level jumps from old to new at the border instead of blending like the bars.
        const int32_t level = CabaikuLevel(n < fade ? old.Get(levelAt[i]) : cur.Get(levelAt[i]));
        m_gauges[i]->SetNodePattern(Node(2), float(level));
        m_gauges[i]->SetNodePattern(Node(4), float(level));
    }
    int32_t up = 0, down = 0;
    if (compare) {
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t rise = cur.Get(levelAt[i]) - old.Get(levelAt[i]);
            // A fall in one of these three values gets no arrow and is not counted in down.
            if (rise <= 0) continue;
            PlaceAt(m_gauges[i], 22 + uint32_t(i), true);
            PlaceAt(rise > 999 ? m_largeArrows[i] : m_smallArrows[i], 22 + uint32_t(i), true);
            ++up;
        }
    }
    const auto bar = [&](uint32_t at, uint32_t firstNode) {
        // Values of 0 to 10000 become node times of 0 to 100. Going from 2500 to 6000 with w at
        // 0.5 gives 25 + 35 * 0.5 = 42.5.
        const float before = float(old.Get(at)) / 10000.0f * 100.0f;
        const float now = float(cur.Get(at)) / 10000.0f * 100.0f;
        if (panel != nullptr)
            for (uint32_t k = 0; k < 3; ++k) panel->SetNodeTime(Node(firstNode + k), before + (now - before) * w);
    };
    bar(cabaiku_block::kMotivationAt, 11);
    bar(cabaiku_block::kStressAt, 15);
    if (compare) {
        // Rising motivation counts as good and rising stress as bad, so the two tests feed
        // opposite counters.
        if (cur.Motivation() > old.Motivation()) {
            ++up;
            PlaceAt(Obj(kMotivationUp), 25, true);
        } else if (cur.Motivation() < old.Motivation()) {
            ++down;
            PlaceAt(Obj(kMotivationDown), 25, true);
        }
        if (cur.Stress() > old.Stress()) {
            ++down;
            PlaceAt(Obj(kStressUp), 26, true);
        } else if (cur.Stress() < old.Stress()) {
            ++up;
            PlaceAt(Obj(kStressDown), 26, true);
        }
        // The majority decides the sound: looks and motivation up with stress up gives 2 against 1
        // and plays cue 9.
        if (up > down) {
            cabaiku_cse_impl::Cue(9);
        } else if (down > up) {
            cabaiku_cse_impl::Cue(10);
        } else if (up == 0 && m_noComparison == 0) {
            // Reached when nothing above changed. If the stored style total moved, the old total
            // is measured against the current appearance: 20000 against 24000 plays cue 9. A
            // non-zero m_noComparison silences just this check, not the arrows or the other cues.
            int32_t oldSum = 0, curSum = 0, lookSum = 0;
            for (int32_t s = 0; s < 4; ++s) {
                oldSum += old.StoredStyle(s);
                curSum += cur.StoredStyle(s);
                lookSum += std::max<int32_t>(0, record.AppearanceStyle(s));
            }
            if (oldSum != curSum) {
                if (oldSum < lookSum) cabaiku_cse_impl::Cue(9);
                else if (oldSum > lookSum) cabaiku_cse_impl::Cue(10);
            }
        } else if (up > 0) {
            // Here up and down are equal and above zero, so both cues play.
            cabaiku_cse_impl::Cue(9);
            cabaiku_cse_impl::Cue(10);
        }
        if (rankBetter) cabaiku_cse_impl::Cue(15);
    }
    m_frames += FrameDoubleStep != 0 ? 2 : 1;
    if (reached) m_comparisonEnded = 1;
}

void CCabaikuCse::Draw() {
    using namespace cabaiku_cse;
    using cabaiku_cse_impl::Node;
    if (!IsPanelShown() || m_before == nullptr || g_pFont == nullptr) return;
    const CabaikuGirlRecord record = GetCurrentCabaikuGirl();
    if (!record.IsValid()) return;
    CSEObj* panel = Obj(kStatusPanel);
    const CabaikuValues cur = record.Values();
    const CabaikuValues old(const_cast<uint8_t*>(m_before));
    const int32_t fade = cabaiku_cse_impl::Fade();
    const float w = std::clamp(float(m_frames - fade) / float(fade), 0.0f, 1.0f);

    char name[cabaiku_block::kNameBytes + 1];
    cabaiku_cse_impl::CopyName(m_before, name);
    panel->SetupFontFromNode(Node(7), 0);
    g_pFont->Printf("%s", name);
    panel->SetupFontFromNode(Node(9), 0);
    // The number changes with the arrows' border, not gradually.
    g_pFont->Printf("No.%d", m_frames > fade ? cur.Rank() : old.Rank());
    char sales[64];
    const bool night = CScenarioState::TestNamedFlag(653, 1) != 0;
    // Sales are held in thousands: a stored 500 is shown as 500000. The new figure appears only
    // with flag 653 set.
    FormatLargeNumber(sales, sizeof sales, int32_t(night ? cur.Sales() : old.Sales()) * 1000, kAmountMoney, false);
    panel->SetupFontFromNode(Node(8), 0);
    g_pFont->Printf("%s", sales);

    float centre[2];
    // Without the centre node the chart is left out, but the text above has already been printed.
    if (!cabaiku_cse_impl::NodePosition(panel, Node(27), centre)) return;
    // Vertex order idol (up), neat (left), gorgeous (down), gal (right).
    static constexpr int32_t kStyleOf[4] = {2, 0, 1, 3};
    static constexpr float kDirX[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    static constexpr float kDirY[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    float corners[8];
    uint32_t colours[4];
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t s = kStyleOf[k];
        const float value = float(old.StoredStyle(s)) + float(cur.StoredStyle(s) - old.StoredStyle(s)) * w;
        // The minimum of 500 keeps each corner 3.7 units from the centre, so the chart never
        // shrinks to a point; 10000 reaches 74 units.
        const float length = std::max(value, kChartMinimum) * kChartScale;
        corners[2 * k] = centre[0] + kDirX[k] * length;
        corners[2 * k + 1] = centre[1] + kDirY[k] * length;
        // Appearance above 10000 darkens the corner: 11000 gives e = 0.5 and a channel of 191, and
        // 12000 or more stops at 127.
        const float e = std::clamp((float(record.AppearanceStyle(s)) - 10000.0f) / 2000.0f, 0.0f, 1.0f);
        const uint32_t lower = uint32_t(std::trunc(e * 128.0f));
        const uint32_t channel = 255u - lower;
        colours[k] = 0xFF000000u | channel << 16 | channel << 8 | channel;
    }
    Brix::adjust_points(corners, 4, false);
    vqd::gs_sprite_corner c[4];
    for (int32_t k = 0; k < 4; ++k) c[k] = vqd::gs_sprite_corner{corners[2 * k], corners[2 * k + 1], colours[k]};
    vqd::gs_sprite_desc d{};
    d.texture = uint32_t(-1);
    // Width runs from the left corner to the right one and height from the top to the bottom one,
    // both taken after adjust_points has changed the corners.
    d.width = corners[6] - corners[2];
    d.height = corners[5] - corners[1];
    d.uv[2] = d.uv[3] = 1.0f;
    vqd::gs_batch_add_quad(0, &d, c, kChartPriority, vqd::kSpriteFourCorners);
}
