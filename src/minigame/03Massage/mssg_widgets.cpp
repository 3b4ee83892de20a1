/*
 * Runs and draws the score, beat effects, finish gauge, finish timer, outcome pictures and result
 * panel. Except for the beat effect, which owns clones made in Setup, the widgets look their
 * layout items up again when they draw, so a missing layout skips the drawing while the counting
 * goes on. In the finish gauge, stick strokes feed m_speed, m_speed feeds m_progress, and DrawFill
 * turns that into a picture. Score and timer fade alike: FadeOut sets the mode and repeated
 * FadeStep calls lower the alpha. The result panel rates the total by the course record and stores
 * a better evaluation.
 */
#include "src/minigame/03Massage/mssg_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/03Massage/mssg_widget_base.h"
#include "src/msg/language_index.h"
#include "src/save_data/massage_records.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace {

// Ordered from units to ten thousands, since Step peels digits off from the right; the high half
// 0x15 is item 21.
constexpr uint32_t kMssgScoreNodes[5] = {0x150007, 0x150006, 0x150005, 0x150004, 0x150003};
constexpr uint32_t kMssgCueBeat = 0x4100009;
constexpr uint32_t kMssgCueRub = 0x4100007;
constexpr uint32_t kMssgCueRubEnd = 0x410000A;
constexpr uint32_t kMssgCueTick = 0x4100005;
constexpr uint32_t kMssgCueNewBest = 0x4100001;
constexpr uint32_t kMssgCueConfirm = 0x10003;

// The finish gauge's art of each protagonist in the play layout: the gauge item, the item whose play state
// looks the fill sprite up, the fill sprite (texture << 16 | rectangle), the fill's top and bottom anchor
// nodes, and the item holding the prompt nodes. The prompt items follow the protagonists in order while the
// gauge items do not; both are as the layout has them.
struct MssgFinishArt {
    int32_t gaugeItem, lookupItem;
    uint32_t fillSprite;
    uint32_t fillTop, fillBottom;
    uint32_t promptItem;
};
constexpr MssgFinishArt kMssgFinishArt[4] = {
    {12, 16, 0x70034, 0xC000F, 0xC0010, 12},
    {14, 18, 0x70036, 0xE000F, 0xE0010, 13},
    {13, 17, 0x70035, 0xD000F, 0xD0010, 14},
    {15, 19, 0x70037, 0xF000F, 0xF0010, 15},
};
// Prompt nodes inside the prompt item: four keyboard prompts, two pad prompts, two pad pictures.
constexpr uint32_t kMssgKeyPromptNodes[4] = {0x8, 0x9, 0xA, 0xB};
constexpr uint32_t kMssgPadPromptNodes[2] = {0xC, 0xD};
constexpr uint32_t kMssgPadPictureNodes[2] = {0x5, 0x6};
// The first two prompts share one blink phase and the last two the opposite one, so the order
// pairs left on the stick with right on the directional pad.
constexpr const char* kMssgKeyPrompts[4] = {"<Action:Button_LS_Left,Default>", "<Action:Button_DPad_Right,Default>",
                                            "<Action:Button_LS_Right,Default>", "<Action:Button_DPad_Left,Default>"};
constexpr const char* kMssgPadPrompts[2] = {"<Action:Button_L3,Default>", "<Action:Button_R3,Default>"};
constexpr uint32_t kMssgFillPriority = 0xFFFF;
constexpr int32_t kMssgFillUvMode = 10;  // anchored at its bottom-right corner
constexpr float kMssgFillEdgeHeight = 4.0f;
constexpr uint32_t kMssgFillEdgeColour = 0x00FFFFFFu;
constexpr uint32_t kMssgFillEdgeCorners = 5;

// A node id names its item in the high 16 bits.
CSEObj* MssgNodeItem(uint32_t node) { return mssg::Item(0, int32_t(node >> 16)); }

struct MssgPicture {
    int32_t layout, item;
};
// Indices 1 and 2 share item 5 of the play layout; index 3 is in the finish layout.
constexpr MssgPicture kMssgPictures[4] = {{0, 4}, {0, 5}, {0, 5}, {1, 0}};

int32_t MssgCourseIndex() {
    CActionMssgMan* manager = GetMssgManager();
    return manager != nullptr ? manager->m_course : 0;
}

const MassageCourseRecord* MssgRecord() {
    CActionMssgMan* manager = GetMssgManager();
    return manager != nullptr ? &manager->GetCourseRecord() : nullptr;
}

bool MssgKeyboardActive() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse;
}

}  // namespace

// ---- score

void CMssgScore::Start() {
    CSEObj* digits = mssg::Item(0, 21);
    mssg::Show(digits, 1);
    if (digits != nullptr)
        for (uint32_t node : kMssgScoreNodes) digits->SetNodeTime(node, 0.0f);
    m_alpha = 1.0f;
    m_fadeMode = 0;
}

void CMssgScore::ShowFinishItem() { mssg::Show(mssg::Item(0, 20), 0); }

void CMssgScore::Step(bool beat, int32_t pointsPerBeat) {
    if (beat) {
        // Summed in 64 bits so that a large award cannot overflow before the clamp to 0 and
        // kMssgScoreMax.
        const int64_t sum = int64_t(m_points) + pointsPerBeat;
        m_points = int32_t(sum > kMssgScoreMax ? kMssgScoreMax : (sum < 0 ? 0 : sum));
    }
    if (CSEObj* digits = mssg::Item(0, 21)) {
        int32_t v = m_points;
        for (uint32_t node : kMssgScoreNodes) {
            // A score of 1234 sets 4, 3, 2, 1, 0 in node order; digits past the fifth are not
            // shown.
            digits->SetNodeTime(node, float(v % 10));
            v /= 10;
        }
    }
}

void CMssgScore::FadeOut() {
    m_alpha = 1.0f;
    m_fadeMode = 2;
}

void CMssgScore::FadeStep() {
    m_alpha = mssg::FadeAlpha(m_alpha, m_fadeMode, 1.0f / 30.0f);
    for (int32_t item : {20, 21})
        if (CSEObj* obj = mssg::Item(0, item)) obj->SetAlpha(m_alpha);
}

// ---- point effects

CMssgPointEff::~CMssgPointEff() { DestroyClones(); }

void CMssgPointEff::DestroyClones() {
    for (auto& row : m_clones)
        for (CSEObj*& clone : row) {
            delete clone;
            clone = nullptr;
        }
}

void CMssgPointEff::Setup() {
    DestroyClones();
    m_next = 0;
    CSEObj* sources[2] = {mssg::Item(0, 23), mssg::Item(0, 24)};
    uint32_t speed = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    // A game speed of 0 is taken as 1, as the product below would otherwise leave the clones at
    // speed 0.
    if (speed == 0) speed = 1;
    for (int32_t r = 0; r < 2; ++r) {
        mssg::Hide(sources[r]);
        if (sources[r] == nullptr) continue;
        for (CSEObj*& clone : m_clones[r]) {
            clone = new CSEObj(sources[r]->GetSlot(), sources[r]->GetIndex(), 1);
            clone->m_speed *= 0.5f * float(speed);
            mssg::Hide(clone);
        }
    }
}

void CMssgPointEff::Fire() {
    for (auto& row : m_clones) {
        if (CSEObj* clone = row[m_next]) {
            clone->Restart(0);
            mssg::Show(clone, clone->m_animIndex);
        }
    }
    mssg::PlayCue(kMssgCueBeat);
    // The clones of a source are used in turn, so the effects of up to four beats can overlap
    // before the oldest is restarted.
    m_next = (m_next + 1) % 4;
}

// ---- finish gauge

CMssgFinishGauge::~CMssgFinishGauge() { StopRubbing(); }

void CMssgFinishGauge::StopRubbing() {
    // 0xFFFFFFFF means no sound is held; resetting to it keeps a second call from stopping the
    // same handle again.
    if (m_rubSound != 0xFFFFFFFFu) snd_cue::Stop(m_rubSound, 0);
    m_rubSound = 0xFFFFFFFFu;
}

void CMssgFinishGauge::Start() {
    if (CActionMssgMan* manager = GetMssgManager()) m_protagonist = manager->m_protagonist & 3;
    if (CSEObj* gauge = mssg::Item(0, kMssgFinishArt[m_protagonist & 3].gaugeItem)) {
        gauge->Restart(0);
        gauge->SetAnim(0, 4);
        // DrawFill updates the gauge itself, between attaching the fill nodes and reading their
        // positions.
        gauge->SetManualUpdate(1);
        mssg::Show(gauge, 0);
    }
    // Bit i is set while stick i is not rubbing, so both start idle.
    m_idle = 3;
    m_promptsOn = 1;
}

void CMssgFinishGauge::Stop() {
    StopRubbing();
    m_promptsOn = 0;
}

void CMssgFinishGauge::SetStrength(int32_t points, const int32_t thresholds[3]) {
    static constexpr int32_t kStrengths[3] = {3, 6, 10};
    // Checked from the top tier down, so the thresholds must rise: with {1000, 3000, 6000}, 3500
    // points give strength 6. Below the first threshold the strength stays as it was.
    for (int32_t tier = 2; tier >= 0; --tier) {
        if (points >= thresholds[tier]) {
            m_strokeStrength = kStrengths[tier];
            return;
        }
    }
}

// Counts the strokes of one stick. The side it first leans to becomes its anchor; going to the
// other side and back to the anchor is one stroke. With x at -1, 1, -1 the third call adds
// m_strokeStrength to m_speed.
void CMssgFinishGauge::StepStick(int32_t index, float x, float y) {
    Stick& stick = m_sticks[index];
    const uint32_t bit = 1u << index;
    const uint32_t otherBit = 1u << (index ^ 1);
    // With the keyboard, a y of 1 keeps the stick from reading as centred: an x of 0 then counts
    // as side 0, and the hold limit below is what makes it idle.
    if (MssgKeyboardActive()) y = 1.0f;
    auto release = [&] {
        // The rub ends when the last rubbing stick lets go; while the other goes on, this one is
        // just marked idle.
        if ((m_idle & bit) == 0 && (m_idle & otherBit) != 0) {
            m_speed = 0;
            StopRubbing();
            mssg::PlayCue(kMssgCueRubEnd);
        }
        m_idle |= bit;
    };
    if (x == 0.0f && y == 0.0f) {
        release();
        stick = Stick{};
        return;
    }
    const int32_t side = x > 0.0f ? 1 : 0;
    if (stick.side == -1) {
        stick.side = stick.anchor = side;
        stick.hold = 0;
    } else if (stick.side == side) {
        // Sixteen further calls on one side make the stick idle, and that side becomes the anchor
        // for the next stroke.
        if (++stick.hold > 15) {
            release();
            stick.anchor = side;
            stick.hold = 0;
        }
    } else {
        stick.side = side;
        stick.hold = 0;
        if (side == stick.anchor) {
            // A negative speed left from draining is dropped, so with strength 6 a speed of -30
            // becomes 6, while a speed of 12 becomes 18.
            m_speed = (m_speed > 0 ? m_speed : 0) + m_strokeStrength;
            if (m_rubSound == 0xFFFFFFFFu || snd_cue::IsPlaying(&m_rubSound) == 0)
                snd_cue::Play(kMssgCueRub, &m_rubSound, 0, 0);
            m_idle &= ~bit;
        }
    }
}

void CMssgFinishGauge::Step(CSIXAXISListener* listener) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    float axes[4] = {};
    if (pad != nullptr) {
        // The reader's mask blanks the axes whose bit is clear, in the order left x, left y, right
        // x, right y; with no reader all four pass.
        const uint32_t enable = pad->reader != nullptr ? pad->reader->axes : 0xFu;
        const float raw[4] = {pad->left_x, pad->left_y, pad->right_x, pad->right_y};
        for (int32_t i = 0; i < 4; ++i) axes[i] = (enable & (1u << i)) != 0 ? raw[i] : 0.0f;
    }
    StepStick(0, axes[0], axes[1]);
    StepStick(1, axes[2], axes[3]);
    // The loss grows while both sticks are idle: from speed 0 the progress falls by 3, then 6,
    // then 9. One rubbing stick is enough to prevent it.
    if ((m_idle & 3u) == 3u) m_speed -= 3;
    const int32_t p = m_progress + m_speed;
    m_progress = p < 0 ? 0 : (p > kMssgFinishFull ? kMssgFinishFull : p);
}

void CMssgFinishGauge::Draw() {
    const MssgFinishArt& art = kMssgFinishArt[m_protagonist & 3];
    CSEObj* gauge = mssg::Item(0, art.gaugeItem);
    if (gauge == nullptr) return;
    const uint32_t mode = g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0;
    if (mode == 3 || mode == 4) {
        gauge->SetHidden(1);
    } else {
        gauge->SetHidden(0);
        if (m_promptsOn != 0) {
            // The alpha moves 36 per call and waits at both ends. Rising from 0 it reaches 252 in
            // seven calls, stays at 255 for five and then turns, so half a blink takes 12 calls.
            // In modes 3 and 4 the blink pauses.
            const float moved = m_promptAlpha + (m_promptRising != 0 ? 36.0f : -36.0f);
            if (moved > 254.9f || moved < 0.1f) m_promptHold += 1.0f;
            if (m_promptHold > 4.0f) {
                m_promptHold = 0.0f;
                m_promptRising = m_promptRising != 0 ? 0 : 1;
            }
            m_promptAlpha = moved < 0.0f ? 0.0f : (moved > 255.0f ? 255.0f : moved);
        }
    }
    if (m_promptsOn != 0) DrawPrompts(art.promptItem);
    DrawFill(gauge, art.lookupItem, art.fillSprite, art.fillTop, art.fillBottom);
}

void CMssgFinishGauge::DrawPrompts(uint32_t promptItem) {
    const uint32_t base = promptItem << 16;
    const bool keyboard = MssgKeyboardActive();
    for (uint32_t node : kMssgPadPictureNodes)
        if (CSEObj* item = MssgNodeItem(base | node)) item->SetNodeHidden(base | node, keyboard ? 1 : 0);
    if (g_pFont == nullptr) return;
    auto print = [](uint32_t node, const char* text, int32_t alpha) {
        CSEObj* item = MssgNodeItem(node);
        if (item == nullptr) return;
        item->SetupFontFromNode(node, 0);
        // Set after the node's setup, so this colour is the one used; an alpha of -1 keeps what
        // the setup left.
        if (alpha >= 0) g_pFont->m_colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
        g_pFont->DrawText(text);
    };
    if (keyboard) {
        // The left and right keys blink in turn.
        const int32_t a = int32_t(m_promptAlpha);
        for (int32_t i = 0; i < 4; ++i) print(base | kMssgKeyPromptNodes[i], kMssgKeyPrompts[i], i < 2 ? a : 255 - a);
    } else {
        for (int32_t i = 0; i < 2; ++i) print(base | kMssgPadPromptNodes[i], kMssgPadPrompts[i], -1);
    }
}

void CMssgFinishGauge::DrawFill(CSEObj* gauge, int32_t lookupItem, uint32_t fillSprite, uint32_t topNode,
                                uint32_t bottomNode) {
    float top[2] = {}, bottom[2] = {};
    gauge->AttachNodePosition(topNode, top, 1);
    gauge->AttachNodePosition(bottomNode, bottom, 1);
    gauge->Update();
    const float r = float(m_progress) / float(kMssgFinishFull);
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CSEObj* lookup = mssg::Item(0, lookupItem);
    const int32_t texture = lookup != nullptr ? lookup->GetSprite(uv, fillSprite) : -1;
    const float width = std::fabs(bottom[0] - top[0]);
    const float span = std::fabs(bottom[1] - top[1]);
    const float height = r * span;
    // The fill shows the lower fraction r of its picture; the edge above it the rows just over the cut.
    const float vRange = uv[3] - uv[1];
    // With half progress, a span of 200 and v from 0 to 1, the height is 100 and cut is 0.5, so
    // the picture is cropped, not squeezed. The edge is 4 units high and takes the 0.02 of the
    // picture just above the cut.
    const float cut = uv[3] - r * vRange;
    const float edgeRows = span > 0.0f ? kMssgFillEdgeHeight / span * vRange : 0.0f;
    CSprite fill;
    fill.SetUvMode(kMssgFillUvMode);
    fill.SetPosition(bottom[0], bottom[1], kMssgFillPriority);
    fill.SetSize(width, height);
    fill.SetTextureHandle(texture);
    fill.SetUv(uv[0], cut, uv[2], uv[3]);
    fill.Draw();
    CSprite edge;
    edge.SetUvMode(kMssgFillUvMode);
    edge.SetPosition(bottom[0], bottom[1] - height, kMssgFillPriority);
    edge.SetSize(width, kMssgFillEdgeHeight);
    edge.SetTextureHandle(texture);
    edge.SetUv(uv[0], cut - edgeRows, uv[2], cut);
    edge.SetCornerColor(kMssgFillEdgeColour, kMssgFillEdgeCorners);
    edge.Draw();
}

// ---- finish timer

void CMssgFinishTimer::Start(int32_t course, int32_t seconds) {
    m_course = course;
    // Course 0 has its timer in item 7 and the others in item 6; Step and FadeStep must choose
    // alike.
    mssg::Show(mssg::Item(0, course == 0 ? 7 : 6), 0);
    m_remaining = seconds * 60;
    m_alpha = 1.0f;
    m_fadeMode = 0;
    // -1 marks that nothing was shown yet, so the first Step cannot tick.
    m_lastShown = -1;
}

void CMssgFinishTimer::Step() {
    m_remaining = m_remaining > 1 ? m_remaining - 1 : 0;
    const int32_t tens = m_remaining / 600;
    const int32_t seconds = m_remaining / 60;
    // With 754 steps left the digits are 1, 2, 5, 7: 754 / 600 is 1, 754 / 60 is 12, and 34 of 60
    // rounds to 57 hundredths. The remainder is at most 59, which gives 98, so tenths stays a
    // single digit.
    const int32_t h = int32_t(std::lround(float(m_remaining % 60) / 60.0f * 100.0f));
    const int32_t tenths = h / 10;
    m_digits[0] = tens;
    m_digits[1] = seconds - 10 * tens;
    m_digits[2] = tenths;
    m_digits[3] = h - 10 * tenths;
    const uint32_t base = m_course == 0 ? 0x70004u : 0x60004u;
    if (CSEObj* timer = mssg::Item(0, m_course == 0 ? 7 : 6))
        for (uint32_t i = 0; i < 4; ++i) timer->SetNodeTime(base + i, float(m_digits[i]));
    // Ticks as the whole seconds change to 3, 2, 1 and 0; the tick for 0 comes with 59 steps still
    // left.
    if (seconds <= 3 && m_lastShown != -1 && seconds != m_lastShown) mssg::PlayCue(kMssgCueTick);
    m_lastShown = seconds;
}

void CMssgFinishTimer::FadeOut() {
    m_alpha = 1.0f;
    m_fadeMode = 2;
}

void CMssgFinishTimer::FadeStep() {
    m_alpha = mssg::FadeAlpha(m_alpha, m_fadeMode, 1.0f / 30.0f);
    if (CSEObj* timer = mssg::Item(0, m_course == 0 ? 7 : 6)) timer->SetAlpha(m_alpha);
}

// ---- outcome pictures

void CMssgPic::Show(int32_t index, float alpha) {
    if (index < 0 || index > 3) return;
    CSEObj* item = mssg::Item(kMssgPictures[index].layout, kMssgPictures[index].item);
    if (item == nullptr) return;
    if (alpha == 0.0f) {
        mssg::Hide(item);
        return;
    }
    // Repeated calls with a changing alpha do not restart a visible picture that is still playing.
    if (!item->IsPlaying() || item->IsHidden()) {
        item->Restart(0);
        mssg::Show(item, 0);
    }
    item->SetAlpha(alpha);
}

// ---- result panel

int32_t MssgEvaluate(int32_t total, bool success, const int32_t thresholds[4]) {
    if (!success) return 0;
    // The highest threshold reached decides: with {0, 100, 200, 300} a total of 250 gives 2.
    for (int32_t n = 3; n >= 0; --n)
        if (total >= thresholds[n]) return n;
    return 0;
}

void CMssgResult::Set(int32_t points, int32_t bonus, bool success, bool newBest) {
    m_points = points;
    m_bonus = bonus;
    const MassageCourseRecord* record = MssgRecord();
    static constexpr int32_t kNoThresholds[4] = {};
    // The 64-bit sum is capped so that it fits the int32_t argument. Without a manager the
    // thresholds are all zero.
    m_evaluation = MssgEvaluate(int32_t(std::min<int64_t>(int64_t(points) + bonus, INT32_MAX)), success, record != nullptr ? record->v + kMssgEvaluation0 : kNoThresholds);
    const int32_t course = MssgCourseIndex();
    // The stored evaluation is replaced only by a higher one. Bit 4 asks Step to announce it, as
    // bit 2 does for newBest.
    if (m_evaluation > MassageBestEvaluation(course)) {
        MassageSetBestEvaluation(course, m_evaluation);
        m_flags |= 4u;
    }
    if (newBest) m_flags |= 2u;
}

void CMssgResult::Show() {
    if (CSEObj* panel = mssg::Item(1, 1)) {
        panel->Restart(0);
        mssg::Show(panel, 0);
    }
    m_frames = 0;
}

void CMssgResult::Step(CSIXAXISListener* listener) {
    struct Announce {
        uint32_t bit;
        int32_t after, item;
    };
    for (const Announce& a : {Announce{2u, 30, 2}, Announce{4u, 35, 3}}) {
        // The first announcement comes at frame 31 and the second at frame 36. Clearing the bit
        // afterwards keeps them from repeating.
        if ((m_flags & a.bit) == 0 || m_frames <= a.after) continue;
        if (CSEObj* item = mssg::Item(1, a.item)) {
            item->Restart(0);
            mssg::Show(item, 0);
        }
        mssg::PlayCue(kMssgCueNewBest);
        m_flags &= ~a.bit;
    }
    // Until frame 46 no prompt is shown and no press is read, which leaves time for both
    // announcements.
    if (m_frames < 46) {
        ++m_frames;
        return;
    }
    CSpriteCommand prompt;
    prompt.SetParam(0, 39);
    prompt.Submit();
    const bool pad = ListenerButton(listener, ConfirmButtonIndex) != 0;
    const InputMouse* mouse = g_pInputMouse.load();
    if (pad || (mouse != nullptr && mouse->GetButtonTrigger(0) != 0)) {
        mssg::PlayCue(kMssgCueConfirm);
        // Bit 1 records the confirm; Step does not close the panel itself.
        m_flags |= 1u;
    }
}

void CMssgResult::Draw() {
    CSEObj* panel = mssg::Item(1, 1);
    if (panel == nullptr || g_pFont == nullptr) return;
    static constexpr const char* kCourseNames[4] = {"スタンダード・マッサージ", "ハイグレード・マッサージ",
                                                    "VIP限定・オイルマッサージ", "超VIP限定・世界最高峰"};
    static constexpr const char* kLabels[6] = {"コース", "満足度", "フィニッシュボーナス", "総満足度", "最高満足度", "評価"};
    const int32_t course = MssgCourseIndex();
    const int64_t total = int64_t(m_points) + m_bonus;
    // The shown total is capped at kMssgScoreMax, while Set took the evaluation from the sum
    // before this cap.
    const int32_t values[4] = {m_points, m_bonus, int32_t(total > kMssgScoreMax ? kMssgScoreMax : total),
                               MassageBestTotal(course)};
    char numbers[4][256];
    for (int32_t i = 0; i < 4; ++i) {
        if (GetLanguageIndex() == 3)
            FormatLargeNumberWestern(numbers[i], sizeof numbers[i], values[i], 0, false);
        else
            std::snprintf(numbers[i], sizeof numbers[i], "%d", values[i]);
    }
    const char* texts[6] = {kCourseNames[course & 3], numbers[0], numbers[1], numbers[2], numbers[3],
                            ActivityRatingTexts[m_evaluation & 3]};
    for (uint32_t row = 0; row < 6; ++row) {
        // Labels use nodes 11 to 16 and values nodes 17 to 22 of item 1, so both tables must keep
        // the same row order.
        panel->SetupFontFromNode(1u << 16 | (11 + row), 0);
        g_pFont->DrawText(kLabels[row]);
        if (texts[row] == nullptr) continue;
        panel->SetupFontFromNode(1u << 16 | (17 + row), 0);
        g_pFont->DrawText(texts[row]);
    }
}
