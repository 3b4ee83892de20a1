/*
 * Places short texts in windows over the game picture, times them and draws them. The constructor
 * copies the caller's texts into the popup's own buffer and starts the first one; Update then runs
 * one clock per text and has BeginText set up the next, until StartClosing leads through a fade
 * and a silent wait to the finished flag. Draw reads the clocks and changes none of them, so a
 * popup that is not drawn still runs out. BeginText asks the popup manager for a screen anchor,
 * and ReleaseWindow gives it back. The notice reuses all of this and replaces the position.
 */
#include "src/msg/msg_popup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/action/action_popup_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"

namespace {
constexpr float kPopupLayoutWidth = 1280.0f;
constexpr float kPopupLayoutHeight = 720.0f;
// Added to the text's size on both axes, so it is the sum of two borders: Draw starts the text 32
// units in from the window's left and top edge, half of this value.
constexpr float kWindowMargin = 64.0f;
constexpr int32_t kWrapWidth = 384;
constexpr int32_t kNoticeRowPitch = 72;
constexpr uint16_t kDefaultPriority = 0xF000;
constexpr uint32_t kMissionDrawOnlyGameMode = 3;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The speaker's popup point: its head (the overhead point), or its position when it has none.
bool EntityHeadPoint(Entity* e, float* out) {
    if (e == nullptr) return false;
    EntityVec4 p{};
    e->GetOverheadPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return true;
}

// The projection lands in render pixels of the display: take out the render scale and the display's mapping
// of the 1,280 x 720 layout (its units per layout unit about the layout's centre), so that the point can be
// compared with the window, which lives in the layout.
void RenderPixelsToLayout(const float pixels[2], float* x, float* y) {
    // Worked example for x: with a render scale of 2, a layout centre shown at 960 and 1.5 display
    // units per layout unit, pixel 2520 becomes 1260, lies 300 right of the centre, which is 200
    // layout units, and ends at 840.
    float r = Brix::get_graphics_settings()->get_render_scale_factor(false);
    // Written as "not greater than zero" so that a NaN is replaced as well as zero and negative
    // values; the value is a divisor below.
    if (!(r > 0.0f)) r = 1.0f;
    float ax = 1.0f, ay = 1.0f;
    Brix::adjust_xy(&ax, &ay);
    if (!(ax > 0.0f)) ax = 1.0f;
    if (!(ay > 0.0f)) ay = 1.0f;
    float cx = kPopupLayoutWidth * 0.5f, cy = kPopupLayoutHeight * 0.5f;
    Brix::adjust_point(&cx, &cy);
    *x = (pixels[0] / r - cx) / ax + kPopupLayoutWidth * 0.5f;
    *y = (pixels[1] / r - cy) / ay + kPopupLayoutHeight * 0.5f;
}

bool IsTalkParticipant(int32_t speakerId) {
    CCCC* c = GetMsgConversation();
    if (c == nullptr) return false;
    return c->IsTalkParticipant(speakerId);
}
}  // namespace

// Because this operator is noexcept, a null block makes the whole new expression yield null
// without running the constructor, so code that creates popups has to test the pointer.
void* CMsgPopup::operator new(size_t size) noexcept { return MsgHeapAlloc(size); }
void CMsgPopup::operator delete(void* block) { MsgHeapFree(block); }

float CMsgPopup::TickStep() {
    // A rate of 1 to 30 gives whole ticks; 0, a negative rate and everything above 30 give half
    // ticks. A text of 60 ticks therefore stays for 120 frames at 60 frames a second and for 60
    // frames at 30, two seconds in both cases.
    const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
    return fps > 0 && fps <= 30 ? 1.0f : 0.5f;
}

int32_t CopyPopupTexts(char* out, size_t capacity, const char* texts, int32_t count, int32_t wrapWidth,
                       int32_t fontSize) {
    if (out == nullptr || capacity == 0) return 0;
    // The zero fill leaves an empty string behind the last copied text and makes the buffer a
    // valid empty text when there is no source.
    std::memset(out, 0, capacity);
    if (texts == nullptr) return 0;
    size_t used = 0;
    const char* source = texts;
    int32_t whole = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = std::strlen(source);
        if (wrapWidth > 0 && g_pFont != nullptr) {
            char wrapped[kPopupTextBytes];
            // The font object is shared, so its size is put back after measuring. The wrap works
            // on a copy that is cut to 1,023 bytes.
            const int32_t saved = g_pFont->m_size;
            g_pFont->SetSize(fontSize);
            char copy[kPopupTextBytes];
            std::snprintf(copy, sizeof copy, "%s", source);
            wrapped[0] = '\0';
            g_pFont->WordWrap(wrapped, copy, wrapWidth);
            g_pFont->SetSize(saved);
            wrapped[sizeof wrapped - 1] = '\0';
            const size_t n = std::strlen(wrapped);
            // On the wrapping path a text that does not fit is dropped whole and ends the copy,
            // unlike on the path without wrapping, which keeps the part that fits.
            if (used + n + 1 > capacity) break;
            std::memcpy(out + used, wrapped, n + 1);
            used += n + 1;
        } else {
            if (used + length + 1 > capacity) {
                // A block that does not fit is cut: the text that overflows keeps what fits.
                if (used + 1 < capacity) {
                    // With 1,000 bytes used of 1,024, a text of 50 bytes keeps its first 23 and
                    // the zero byte goes to index 1,023. The cut text is counted too, so that it
                    // still gets its turn on the screen.
                    std::memcpy(out + used, source, capacity - used - 1);
                    out[capacity - 1] = '\0';
                    ++whole;
                }
                break;
            }
            std::memcpy(out + used, source, length + 1);
            used += length + 1;
        }
        ++whole;
        // The step uses the length of the source text, not that of the wrapped one, since wrapping
        // can change the length. The source must really hold `count` texts in a row.
        source += length + 1;
    }
    return whole;
}

CMsgPopup::CMsgPopup(const PopupRequest& r) : request(r) {
    // Word wrap applies to balloons in language 3 alone; a width of 0 makes CopyPopupTexts copy
    // the bytes as they are.
    const int32_t wrap = request.kind == 0 && GetLanguageIndex() == 3 ? kWrapWidth : 0;
    const int32_t count = request.textCount > 0 ? request.textCount : 1;
    // From here on the text is the popup's own, and the count is what was copied, at least 1, so
    // BeginText(0) finds a string even when nothing fitted. The event array is not copied:
    // BeginText reads it again for each text, so it has to live as long as the popup shows texts.
    request.textCount = std::max(1, CopyPopupTexts(textBuffer, sizeof textBuffer, request.text, count, wrap,
                                                    request.fontSize));
    request.text = textBuffer;
    if (request.priority == 0) request.priority = kDefaultPriority;
    BeginText(0);
    SetEmotion(1);
}

CMsgPopup::~CMsgPopup() {
    SetEmotion(0);
    ReleaseWindow();
}

void CMsgPopup::ReleaseWindow() {
    delete window;
    window = nullptr;
    hasTail = 0;
    // The index is reset as soon as the anchor is handed back, so a second call, such as the
    // destructor's after BeginText's, cannot release an anchor that another popup has taken
    // meanwhile.
    if (anchorIndex != kPopupNoAnchor) {
        if (CActionPopupManager* m = GetPopupManager()) m->ReleaseAnchor(anchorIndex);
        anchorIndex = kPopupNoAnchor;
    }
}

void CMsgPopup::SetEmotion(int32_t on) {
    if (on == emotionState) return;
    Entity* speaker = request.speakerId != -1 ? FindTalkEntityById(request.speakerId) : nullptr;
    // The new state is not recorded when the speaker cannot be found, so a later call with the
    // same value tries again. For a speaker who takes part in the running talk the state is
    // recorded but the emotion module is left alone.
    if (speaker == nullptr) return;
    emotionState = on;
    if (IsTalkParticipant(request.speakerId)) return;
    if (auto* emotion = dynamic_cast<HumanTalkEmotion*>(speaker->FindModuleByName(kHumanTalkEmotionName)))
        emotion->SetIdle(on == 0);
}

bool CMsgPopup::SpeakerScreenPoint(float* out, float* depth) const {
    if (request.speakerId == -1) return false;
    float head[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!EntityHeadPoint(FindTalkEntityById(request.speakerId), head)) return false;
    float projected[4] = {};
    vqd::gs_project_to_screen(head, projected);
    float pixels[4] = {};
    vqd::gs_unit_to_screen(projected, pixels);
    RenderPixelsToLayout(pixels, &out[0], &out[1]);
    // The projection's third value is the view-space z, negative in front of the camera: the distance in
    // front of the camera plane is its negation.
    if (depth != nullptr) *depth = -projected[2];
    return true;
}

void CMsgPopup::BeginText(int32_t n) {
    // Text n is found by stepping over n zero-terminated strings. The walk is bounded by the end
    // of the buffer; past it the last byte, a terminator, serves as an empty text.
    const char* t = textBuffer;
    const char* end = textBuffer + sizeof textBuffer;
    for (int32_t i = 0; i < n && t < end; ++i) t += strnlen(t, size_t(end - t)) + 1;
    currentText = t < end ? t : textBuffer + sizeof textBuffer - 1;
    const float length = float(strnlen(currentText, size_t(end - currentText)));
    // A single text takes its duration directly in seconds. With several, 10 bytes at 0.1 seconds
    // per byte give (1 + 2) * 30 = 90 ticks, so longer texts stay longer.
    textTicks = request.textCount == 1 ? request.duration * 30.0f : (length * request.duration + 2.0f) * 30.0f;
    textClock = endingClock = closingClock = 0.0f;
    endingFlag = closingFlag = 0;
    if (g_pFont != nullptr) {
        const int32_t saved = g_pFont->m_size;
        g_pFont->SetSize(request.fontSize);
        textWidth = g_pFont->GetTextWidth(currentText);
        textHeight = float(g_pFont->GetTextHeight(currentText));
        g_pFont->SetSize(saved);
    }
    windowSize[0] = textWidth + kWindowMargin;
    windowSize[1] = textHeight + kWindowMargin;
    // The old window and anchor must go before TakeAnchor below, because anchorIndex can hold one
    // anchor and overwriting it would keep the former one taken for good.
    ReleaseWindow();
    float screen[2] = {0.0f, 0.0f};
    if (SpeakerScreenPoint(screen, nullptr)) {
        startPoint[0] = screen[0];
        startPoint[1] = screen[1];
    } else {
        startPoint[0] = startPoint[1] = 0.0f;
        // This changes the popup's copy of the request, so the tail stays off for the following
        // texts as well, even if the speaker can be found again.
        request.tailFlag = 0;
    }
    if (CActionPopupManager* m = GetPopupManager()) {
        const int32_t anchor = m->TakeAnchor(startPoint[0], startPoint[1], endPoint);
        // Without a free anchor the popup keeps kPopupNoAnchor: Draw then shows nothing for this
        // text, while its clock and its events run as usual.
        if (anchor >= 0) {
            anchorIndex = anchor;
            auto* w = new (std::nothrow) CSprPopupWindow(CActionPopupManager::GetStyleFrame(request.windowStyle));
            if (w != nullptr) {
                w->SetSize(windowSize[0], windowSize[1]);
                w->SetCornerSize(cornerSize);
                w->SetColor(CActionPopupManager::GetStyleColour(request.windowStyle));
            }
            window = w;
            hasTail = 1;
        }
    }
    // This has to come after textTicks is computed, since an end event can replace that time.
    RunTextEvents(n);
}

void CMsgPopup::RunTextEvents(int32_t n) {
    CCCC* c = GetMsgConversation();
    if (c == nullptr || request.events == nullptr) return;
    int32_t passed = 0;
    // The events of all texts lie in one list, and an end event (kind 1, code 1) closes the part
    // of each text. For text 2 the loop passes two end events, then carries out what follows up to
    // the third.
    for (int32_t i = 0; i < request.eventCount; ++i) {
        SMsgInstr* e = &request.events[i];
        const bool endEvent = e->kind == 1 && e->code == 1;
        if (passed < n) {
            if (endEvent) ++passed;
            continue;
        }
        if (endEvent) {
            // An end event with a = 10 sets the time of the text itself: x = 45 gives 90 ticks,
            // whatever the length of the text.
            if (e->a == 10) textTicks = float(e->x) * 60.0f / 30.0f;
            return;
        }
        if (e->kind == 1 && e->code == 5) CScenarioState::SetFlag(e->x, e->y, e->a);
        else if (e->kind == 1 && e->code == 14) CScenarioState::AddCounter(e->x, int16_t(e->y));
        else if (e->kind == 3) c->DispatchTalkEvent(nullptr, e);
    }
}

void CMsgPopup::StartClosing() {
    if (endingFlag != 0 || closingFlag != 0) return;
    endingFlag = 1;
    endingClock = 0.0f;
    SetEmotion(0);
}

void CMsgPopup::Update() {
    const float step = TickStep();
    ++age;
    if (finished != 0) return;
    // Closing is tested before ending because endingFlag stays set during the closing wait. The
    // finished flag is tested first of all, so onClosed is called a single time.
    if (closingFlag != 0) {
        const float limit = request.closeTime * 60.0f;
        closingClock = std::min(closingClock + step, limit + 1.0f);
        if (closingClock >= limit) {
            finished = 1;
            if (request.onClosed != nullptr) request.onClosed(request.userData);
        }
        return;
    }
    if (endingFlag != 0) {
        // The fade takes 30 ticks. On the update that completes it the closing clock is still 0,
        // so one more Draw may run, with an alpha of 0; from the next update on Draw returns
        // early.
        endingClock = std::min(endingClock + step, float(kPopupFadeTicks));
        if (endingClock >= float(kPopupFadeTicks)) {
            closingFlag = 1;
            closingClock = 0.0f;
        }
        return;
    }
    textClock += step;
    // holdFlag keeps the current text up for as long as it is set, while its clock goes on. After
    // the last text textIndex equals textCount, but currentText is unchanged, so the last text
    // stays visible during the fade.
    if (holdFlag == 0 && textClock >= textTicks) {
        ++textIndex;
        if (textIndex >= request.textCount) StartClosing();
        else BeginText(textIndex);
        return;
    }
    // The check waits until the clock passes 36 ticks at the default appearTime of 0.6, twice the
    // 18 ticks that the growing takes. A lost speaker or player ends the popup even when
    // maxDistance is 0 and no distance is measured.
    if (request.speakerId != 0 && request.speakerId != -1 && textClock > request.appearTime * 60.0f) {
        Entity* speaker = FindTalkEntityById(request.speakerId);
        Fighter* player = GetPlayerFighter();
        bool away = speaker == nullptr || player == nullptr;
        if (!away && request.maxDistance > 0.0f) {
            EntityVec4 a{}, b{};
            speaker->GetPosition(&a);
            player->GetPosition(&b);
            const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            away = std::sqrt(dx * dx + dy * dy + dz * dz) > request.maxDistance;
        }
        if (away) StartClosing();
    }
}

void CMsgPopup::Draw() {
    // Both are cleared before the early returns, so that a draw that shows nothing does not report
    // the picture of an earlier frame.
    tailDrawn = 0;
    drawnAlpha = 0.0f;
    if (const CMission* m = GetCurrentMission(); m != nullptr && IsMissionNotInState3(m)) return;
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kMissionDrawOnlyGameMode) return;
    if (closingClock > 0.0f || anchorIndex == kPopupNoAnchor) return;
    // Growth runs from 0 to 1: at 9 ticks with 0.6 seconds it is 0.3 / 0.6 = 0.5, which puts the
    // window halfway to its anchor at half its size.
    const float appear = request.appearTime > 0.0f ? Clamp01((textClock / 30.0f) / request.appearTime) : 1.0f;
    float a = baseAlpha * alpha;
    if (endingFlag != 0) a *= 1.0f - endingClock / float(kPopupFadeTicks);
    // Between two texts the window fades over the last 4 ticks: with 60 ticks, the factor is 0.75
    // at 57 and 0 at 60. The last text skips this, as the closing fade handles it.
    if (textIndex + 1 < request.textCount && holdFlag == 0)
        a *= 1.0f - Clamp01((textClock - (textTicks - 4.0f)) * 0.25f);
    const float x = startPoint[0] + (endPoint[0] - startPoint[0]) * appear;
    const float y = startPoint[1] + (endPoint[1] - startPoint[1]) * appear;
    const float w = appear * windowSize[0];
    const float h = appear * windowSize[1];
    drawnRect[0] = x;
    drawnRect[1] = y;
    drawnRect[2] = w;
    drawnRect[3] = h;
    drawnAlpha = appear * a;
    if (auto* sw = dynamic_cast<CSprPopupWindow*>(window)) {
        sw->SetCornerSize(appear * cornerSize);
        sw->SetSize(w, h);
        sw->SetPosition(x + w * 0.5f, y + h * 0.5f, request.priority);
        sw->SetAlpha(appear * a);
        sw->Draw();
    }
    if (request.tailFlag != 0 && hasTail != 0 && textClock < 240.0f) DrawTail(x, y, w, h, appear * a, a);
    // Text appears once the window has its full size, since it is not scaled with the window. It
    // is passed through "%s" so that a percent sign in it is not read as a format.
    if (appear >= 1.0f && g_pFont != nullptr) {
        CFont* f = g_pFont;
        f->SetSize(request.fontSize);
        f->m_x = int32_t(x + 32.0f);
        f->m_y = int32_t(y + 32.0f);
        f->m_z = float(request.priority);
        f->m_colour = 0xFFFFFFFFu;
        f->m_alpha = int32_t(255.0f * Clamp01(appear * a));
        f->Printf("%s", currentText);
    }
}

void CMsgPopup::DrawTail(float wx, float wy, float ww, float wh, float windowAlpha, float popupAlpha) {
    float point[2] = {};
    float depth = 1.0f;
    if (!SpeakerScreenPoint(point, &depth)) return;
    if (depth <= 0.0f) return;  // behind the camera
    // A speaker point that the window itself covers gets no tail. The limits on the next line are
    // the places where the distance fades further down reach 0, so nothing visible is cut off
    // there.
    if (point[0] >= wx && point[0] <= wx + ww && point[1] >= wy && point[1] <= wy + wh) return;
    if (point[0] < -2560.0f || point[0] > 3840.0f || point[1] < -1440.0f || point[1] > 2160.0f) return;
    // While the window grows the tail takes the window's alpha; then the popup's own (its fade-out
    // included), and it fades away between ticks 96 and 156.
    float a = windowAlpha;
    if (textClock >= 36.0f) a = textClock < 96.0f ? popupAlpha : popupAlpha * (156.0f - textClock) / 60.0f;
    a = Clamp01(a);
    // Outside the layout the tail fades over one more layout width or height: a point at x = -1920
    // is 640 beyond -1280 and leaves half the alpha.
    if (point[0] < -1280.0f) a *= Clamp01(1.0f - (-1280.0f - point[0]) / 1280.0f);
    if (point[0] > 2560.0f) a *= Clamp01(1.0f - (point[0] - 2560.0f) / 1280.0f);
    if (point[1] < -720.0f) a *= Clamp01(1.0f - (-720.0f - point[1]) / 720.0f);
    if (point[1] > 1440.0f) a *= Clamp01(1.0f - (point[1] - 1440.0f) / 720.0f);
    if (depth < 0.001f) a *= depth / 0.001f;
    const float cx = wx + ww * 0.5f, cy = wy + wh * 0.5f;
    const float dx = cx - point[0], dy = cy - point[1];
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= 0.0f) return;
    // The half angle is counted in 65,536ths of a turn. From 160 to 1,280 units of distance it
    // shrinks as the distance grows, which keeps the tail about 3.9 units wide to either side at
    // the window's centre; at 320 it is 128 steps, about 0.7 degrees. The bounds of 32 and 256
    // hold the angle outside that range.
    float half = 40960.0f / distance;
    half = std::min(std::max(half, 32.0f), 256.0f);
    const float angle = half * 6.28318530718f / 65536.0f;
    const float inset = cornerSize * 0.5f;
    const float left = wx + inset, right = wx + ww - inset, top = wy + inset, bottom = wy + wh - inset;
    // Both base corners come from the line between speaker and window centre, turned by plus and
    // minus the angle. The factor k shortens that line where it crosses the rectangle half a
    // corner size inside the window: 400 units to the right with the edge after 300 gives k =
    // 0.75. The smaller of the two factors wins.
    float base[2][2];
    for (int32_t s = 0; s < 2; ++s) {
        const float t = s == 0 ? angle : -angle;
        const float rx = dx * std::cos(t) - dy * std::sin(t);
        const float ry = dx * std::sin(t) + dy * std::cos(t);
        // Pull the far end back along its line onto the inset rectangle.
        float k = 1.0f;
        if (rx != 0.0f) {
            const float edge = rx > 0.0f ? right : left;
            const float kk = (edge - point[0]) / rx;
            if (kk > 0.0f) k = std::min(k, kk);
        }
        if (ry != 0.0f) {
            const float edge = ry > 0.0f ? bottom : top;
            const float kk = (edge - point[1]) / ry;
            if (kk > 0.0f) k = std::min(k, kk);
        }
        base[s][0] = point[0] + rx * k;
        base[s][1] = point[1] + ry * k;
    }
    const uint32_t alphaByte = uint32_t(float(kPopupTailColour >> 24) * Clamp01(a));
    const uint32_t colour = (alphaByte << 24) | (kPopupTailColour & 0xFFFFFFu);
    // The corners are recorded in layout units; the copy made below is the one that gets mapped to
    // the display.
    drawnTail[0] = base[0][0];
    drawnTail[1] = base[0][1];
    drawnTail[2] = point[0];
    drawnTail[3] = point[1];
    drawnTail[4] = base[1][0];
    drawnTail[5] = base[1][1];
    tailDrawn = 1;
    struct TailVertex {
        float x, y, z;
        uint32_t colour;
    };
    auto* v = static_cast<TailVertex*>(vqd::gs_begin_triangles(3, sizeof(TailVertex)));
    if (v == nullptr) return;
    float display[6];
    std::memcpy(display, drawnTail, sizeof display);
    Brix::adjust_points(display, 3, false);
    for (int32_t i = 0; i < 3; ++i) v[i] = {display[i * 2], display[i * 2 + 1], 0.5f, colour};
    vqd::gs_end_triangles();
}

CMsgPopupNotice::CMsgPopupNotice(const PopupRequest& r) : CMsgPopup(r) {
    uint32_t used = 0;
    // The base constructor has already measured the first text, so windowSize is valid here. Rows
    // held by other notices are collected as bits; with rows 0 and 1 taken this one gets row 2.
    // When all sixteen are taken the search stops at row 15, which is then shared.
    if (CCCC* c = GetMsgConversation())
        for (const auto& slot : c->popupSlots)
            if (auto* n = dynamic_cast<CMsgPopupNotice*>(slot.popup); n != nullptr && n != this)
                used |= 1u << n->rowIndex;
    rowIndex = 0;
    while (rowIndex < kPopupNoticeRows - 1 && (used >> rowIndex & 1u) != 0) ++rowIndex;
    const float w = windowSize[0], h = windowSize[1];
    if (IsMissionFlagBit30() != 0) {
        rowPosition[0] = kPopupLayoutWidth - w - 64.0f;
        rowPosition[1] = 200.0f + float(rowIndex * kNoticeRowPitch);
    } else {
        // Rows spread out from the middle of the screen: row 0 stands at the centre, row 1 is 72
        // units below, row 2 is 72 above, row 3 is 144 below and row 4 is 144 above.
        const int32_t s = (rowIndex & 1) != 0 ? 1 : -1;
        rowPosition[0] = (kPopupLayoutWidth - w) * 0.5f;
        rowPosition[1] = (kPopupLayoutHeight - h) * 0.5f + float(s * ((rowIndex + 1) / 2) * kNoticeRowPitch);
    }
}

void CMsgPopupNotice::Update() {
    // While a text is showing, the base Update adds its step as well, so a notice's text clock
    // moves two steps per update, 1.0 at 60 frames a second. The fade and the closing wait have
    // clocks of their own and move one step.
    textClock += TickStep();
    CMsgPopup::Update();
}

void CMsgPopupNotice::Draw() {
    // BeginText writes new start and end points for each text, so they are replaced before every
    // draw. With both equal, the window grows in place and does not slide.
    startPoint[0] = endPoint[0] = rowPosition[0];
    startPoint[1] = endPoint[1] = rowPosition[1];
    baseAlpha = 1.0f;
    CMsgPopup::Draw();
}

int32_t ShowMsgPopup(const char* text, uint32_t entityId, int32_t messageOpen) {
    CCCC* c = GetMsgConversation();
    if (c == nullptr || messageOpen != 0 || text == nullptr) return 0;
    PopupRequest r;
    r.kind = 0;
    r.text = text;
    // The time grows with the number of bytes: 20 bytes give 0.1 * 20 + 2 = 4 seconds. As there is
    // one text, the value is used directly as seconds.
    r.duration = 0.1f * float(std::strlen(text)) + 2.0f;
    r.speakerId = int32_t(entityId);
    r.tailFlag = 1;
    return c->OpenPopup(&r, 0) != nullptr ? 1 : 0;
}
