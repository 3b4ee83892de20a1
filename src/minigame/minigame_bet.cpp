/*
 * Runs the stake entry as a state machine on the bits of m_betFlags: Setup opens it, then each
 * Update lets Edit change the amount, has Clamp pull it into range and checks for confirm or
 * cancel, while Draw prints the current numbers. Amount and holdings follow one of two schemes.
 * Normally the holdings stay whole until Confirm subtracts the stake; with kMinigameBetLive every
 * step moves points between the two at once. Confirming only starts a countdown, and the decided
 * bit that ends the entry follows when it has run out. Until the layout is built, nothing is
 * edited or drawn.
 */
#include "src/minigame/minigame_bet.h"

#include <algorithm>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/input_device_manager.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace minigame_bet {

// The menu mode the money input holds while the stake is entered: the window steps in it.
constexpr uint32_t kHeldModes = 1u << 12;
constexpr uint32_t kPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr int32_t kTurnPageActionId = 97;
constexpr uint16_t kLayoutOrder = 0x4000;
constexpr uint32_t kLeft = 0x40000000u, kRight = 0x80000000u, kUp = 0x10000000u, kDown = 0x20000000u;
constexpr int32_t kRepeatDelay = 30;
constexpr uint32_t kLockedColour = 0xFF646464u;
constexpr int32_t kIdleColour = 1000, kConfirmedColour = 1001;
constexpr int32_t kTextAlign = kFontAlignRight | kFontAlignBottom;  // 36
constexpr float kTextDepth = 12288.0f;
constexpr int32_t kTextSize = 28;
constexpr int32_t kLabelX = 572, kDigitsX = 832, kHeldY = 292, kAmountY = 329, kCursorY = 330;
constexpr const char* kCursorMasks[kMinigameBetPlaces] = {"       _", "      _ ", "     _  ", "    _   ",
                                                          "   _    ", "  _     ", " _      ", "_       "};

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

// The highest power of ten not above the value (1 for values below 10).
int32_t TopPlace(int32_t value) {
    // Comparing with value / 10 keeps the product from overflowing, and the cap holds the result
    // to eight places. For 250 the place goes 1, 10, 100 and stops, since 100 is above 25.
    int32_t place = 1;
    while (place <= value / 10 && place < 10000000) place *= 10;
    return place;
}

}  // namespace minigame_bet

int32_t MinigameBetDigits(int32_t value) {
    int32_t n = 0;
    // The bound of ten covers the longest int32_t, so no digit is lost.
    for (; value > 0 && n < kMinigameBetPlaces + 2; value /= 10) ++n;
    return n;
}

CActionMinigameBet::CActionMinigameBet(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask |= minigame_bet::kHeldModes;
    if (g_pSaveData != nullptr) m_holdings = g_pSaveData->GetCounter(0);
    const int32_t fps = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
    // Half a second in frames: 30 at 60 frames per second.
    m_closeDelay = static_cast<int32_t>(static_cast<float>(fps) * 0.5f);
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, minigame_bet::kListenerRow);
    m_layout = new CCSEObjAll(kMinigameBetLayoutName, 0);
}

CActionMinigameBet::~CActionMinigameBet() {
    // The listener is detached before it is deleted, so the device manager is not left with a
    // dangling pointer.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    delete m_layout;
}

int32_t CActionMinigameBet::Setup(int32_t maximum, int32_t counterKind, int32_t amount) {
    m_limit = std::min(maximum, kMinigameBetHighestMaximum);
    m_counterKind = counterKind;
    m_value = std::max(amount, 0);
    m_betFlags = (m_betFlags & ~kMinigameBetDecided) | kMinigameBetOpen;
    const int32_t counter = g_pSaveData != nullptr ? g_pSaveData->GetCounter(counterKind) : 0;
    m_holdings = counter;
    // A live window takes the opening amount out of the holdings, unless m_staked shows points
    // were already down. With a counter of 500, an amount of 200 leaves 300 held; an amount of 800
    // is cut to 500 and leaves 0.
    if ((m_betFlags & kMinigameBetLive) != 0 && m_staked == 0) {
        if (counter < m_value) {
            m_value = counter;
            m_holdings = 0;
        } else {
            m_holdings = counter - m_value;
        }
    }
    return m_holdings;
}

// For n = 3 the unit is 100. An n of 1 or less gives 1, and 8 or more gives 10,000,000.
void CActionMinigameBet::SetUnitDigits(int32_t n) {
    m_unit = 1;
    for (int32_t i = 1; i < n && i < kMinigameBetPlaces; ++i) m_unit *= 10;
    m_cursor = m_unit;
}

void CActionMinigameBet::SetConfirmSound(int32_t on) {
    m_betFlags = on != 0 ? m_betFlags | kMinigameBetConfirmCue : m_betFlags & ~kMinigameBetConfirmCue;
}

void CActionMinigameBet::Deactivate(int32_t cue) {
    // Only the open bit goes; amount, holdings and the decided bit stay readable after closing.
    m_betFlags &= ~kMinigameBetOpen;
    if (cue != 0) minigame_bet::PlayCue(kMinigameBetCancelCue);
}

void CActionMinigameBet::Close() {
    if (IsLayoutReady()) Kill();
}

bool CActionMinigameBet::IsLayoutReady() const { return m_layout != nullptr && m_layout->IsBuilt(); }

void CActionMinigameBet::CreateDrawNode() { new CDrawBase(this, nullptr, minigame_bet::kPassMask, 1); }

void CActionMinigameBet::Update() {
    using namespace minigame_bet;
    // The layout's Setup is retried each frame until it succeeds; the draw priority can be set
    // only then, once the objects exist.
    if (!IsLayoutReady()) {
        if (m_layout == nullptr || m_layout->Setup(1) == 0) return;
        for (int32_t i = 0; i < m_layout->GetObjCount(); ++i)
            if (CSEObj* o = m_layout->GetObj(i)) o->m_priority = kLayoutOrder;
    }
    CSEObj* frame = m_layout->GetObj(0);
    if ((m_betFlags & kMinigameBetOpen) == 0) {
        if (frame != nullptr) {
            // A closed window keeps its frame object rewound, held and hidden, so reopening starts
            // its animation from the beginning.
            frame->Restart(0);
            frame->m_flags |= kCseHeld;
            frame->SetHidden(1);
        }
        return;
    }
    if (frame != nullptr) {
        frame->m_flags &= ~kCseHeld;
        frame->SetHidden(0);
        // Without this flag just the frame object stays hidden; Draw still prints the numbers.
        if ((m_betFlags & kMinigameBetFrameShown) == 0) {
            frame->Restart(0);
            frame->SetHidden(1);
        }
    }
    // A decided window stays open but ignores input until Setup clears the bit. A live action 97
    // blocks input in the same way.
    if ((m_betFlags & kMinigameBetDecided) != 0 || GetActionById(kTurnPageActionId) != nullptr) return;
    // Input is ignored during the close delay. With a delay of 30, thirty updates count down to 0
    // and the next one sets the decided bit.
    if ((m_betFlags & kMinigameBetConfirmed) != 0) {
        m_betFlags &= ~kMinigameBetJustConfirmed;
        // The delay is counted in frames of the current step already: one per update.
        if (m_countdown > 0) {
            --m_countdown;
        } else {
            m_betFlags &= ~kMinigameBetConfirmed;
            m_betFlags |= kMinigameBetDecided;
        }
        return;
    }
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if ((m_betFlags & kMinigameBetLocked) == 0) Edit(pad);
    // This must run between Edit and the confirm test, because a step may overshoot the limits. It
    // also runs for a locked window, whose amount can still be confirmed.
    Clamp();
    InputMouse* mouse = g_pInputMouse.load();
    const bool clicked = mouse != nullptr && mouse->m_pointerMode.load() != 0 && mouse->GetButtonTrigger(0) != 0;
    const bool decide = (pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) || clicked;
    if (decide && (m_value > 0 || m_options[0] != 0)) {
        Confirm();
    } else if (m_options[1] != 0 && pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        // The first press clears a non-zero amount; a press at zero decides at once, without the
        // close delay or a counter write.
        if (m_value != 0) m_value = 0;
        else m_betFlags |= kMinigameBetDecided;
        PlayCue(kMinigameBetCancelCue);
    }
}

void CActionMinigameBet::Edit(const PadButtonState* pad) {
    using namespace minigame_bet;
    const bool live = (m_betFlags & kMinigameBetLive) != 0;
    InputMouse* mouse = g_pInputMouse.load();
    const bool mouseOn = mouse != nullptr && mouse->m_pointerMode.load() != 0;
    if (mouseOn) {
        int32_t row = 0;
        int32_t column = m_cursor < 10 ? 4 : 1;
        // Column 4 is the ones place and each column to the left is worth ten times more. With a
        // limit of 5000 and a unit of 100, columns 1 and 2 are accepted and put the cursor on 1000
        // and 100.
        if (mouse->HitTestGrid(1, 5, 0, 0, 304, 760, 15, 24, 1, 1, &row, &column, false, 0, 0, 0) &&
            column >= 5 - MinigameBetDigits(m_limit) && column <= 5 - MinigameBetDigits(m_unit) && column <= 4) {
            int32_t place = 1;
            for (int32_t i = column; i < 4; ++i) place *= 10;
            m_cursor = place;
        }
    }
    // A null pad counts as nothing held, so the wheel can still change the amount.
    const auto repeat = [this, pad](uint32_t mask) {
        return pad != nullptr && pad->GetRepeat(mask, minigame_bet::kRepeatDelay, m_repeatInterval) != 0;
    };
    const bool wheelUp = mouseOn && mouse->WheelUp() != 0.0f;
    const bool wheelDown = mouseOn && mouse->WheelDown() != 0.0f;
    // One action per frame: left wins over right, then up, then down. The cursor stays between the
    // unit's place and the limit's top place.
    if (repeat(kLeft)) {
        if (m_cursor < TopPlace(m_limit)) {
            m_cursor *= 10;
            PlayCue(kMinigameBetCursorCue);
        }
    } else if (repeat(kRight)) {
        if (m_cursor > TopPlace(m_unit)) {
            m_cursor /= 10;
            PlayCue(kMinigameBetCursorCue);
        }
    } else if (repeat(kUp) || wheelUp) {
        // Only the value before the step is tested, so the step may go too far and Clamp corrects
        // it. In live mode with 30 held and the cursor on 100, the holdings fall to -70, and Clamp
        // takes those 70 back: the amount gains 30 and 0 is held.
        if (m_value < m_limit) {
            if (!live) {
                m_value += m_cursor;
                PlayCue(kMinigameBetValueCue);
            } else if (m_holdings > 0) {
                m_value += m_cursor;
                m_holdings -= m_cursor;
                PlayCue(kMinigameBetValueCue);
            }
        }
    } else if (repeat(kDown) || wheelDown) {
        // With a unit above 1, stepping down stops at one unit: for unit 100 and minimum 0, an
        // amount of 100 is not lowered further.
        const int32_t floor = m_unit == 1 ? m_minimum : std::max(m_unit, m_minimum);
        if (m_value > floor) {
            m_value -= m_cursor;
            if (live) m_holdings += m_cursor;
            PlayCue(kMinigameBetValueCue);
        }
    }
}

void CActionMinigameBet::Clamp() {
    const bool live = (m_betFlags & kMinigameBetLive) != 0;
    m_limit = std::min(m_limit, kMinigameBetHighestMaximum);
    // In live mode each correction is booked against the holdings, so the sum of both stays the
    // same. An amount of -70 with minimum 0 becomes 0 and takes 70 from the holdings.
    if (m_value < m_minimum) {
        if (live) m_holdings += m_value - m_minimum;
        m_value = m_minimum;
    }
    if (m_value > m_limit) {
        if (live) m_holdings += m_value - m_limit;
        m_value = m_limit;
    }
    // The holdings are checked last and so outrank the minimum: with 60 held and a minimum of 100,
    // the amount ends at 60 in both modes.
    if (!live) {
        if (m_value > m_holdings) {
            m_value = m_holdings;
            // The cut amount is rounded down to whole units: 1250 held with unit 100 gives 1200.
            if (m_unit > 0 && m_holdings % m_unit > 0) m_value = m_holdings - m_holdings % m_unit;
        }
    } else if (m_holdings < 0) {
        m_value += m_holdings;
        m_holdings = 0;
    }
    // A stake is never negative, whatever the holdings or the minimum.
    if (m_value < 0) m_value = 0;
}

void CActionMinigameBet::Confirm() {
    using namespace minigame_bet;
    // Only the normal mode settles here, as live steps have already moved the holdings. The
    // counter changes by the earlier stake minus the new one, so 0 staked and 300 confirmed adds
    // -300.
    if ((m_betFlags & kMinigameBetLive) == 0) {
        m_holdings -= m_value;
        if ((m_betFlags & kMinigameBetCommit) != 0 && g_pSaveData != nullptr)
            g_pSaveData->AddCounter(m_counterKind, m_staked - m_value,
                                    (m_betFlags & kMinigameBetNotify) != 0 ? 0u : 0x80000000u, 0, 4);
    }
    m_betFlags |= kMinigameBetConfirmed | kMinigameBetJustConfirmed;
    m_countdown = m_closeDelay;
    RestartUiColorAnim(kConfirmedColour);
    if ((m_betFlags & kMinigameBetConfirmCue) != 0) PlayCue(kMinigameBetDecideCue);
}

const char* CActionMinigameBet::Label(int32_t slot) const {
    if (slot != 0 && slot != 1) return "";
    // SetLabels keeps bare pointers, so a caller's strings must stay valid as long as the window
    // draws them.
    if (m_labels[slot] != nullptr) return m_labels[slot];
    return slot == 0 ? BoundOrBuiltIn(KoiKoiHeldPointsText, kMinigameBetHeldLabel)
                     : BoundOrBuiltIn(StakePointsLabelText, kMinigameBetStakedLabel);
}

void CActionMinigameBet::Draw() {
    using namespace minigame_bet;
    // While the pause root exists the numbers are skipped and the frame is hidden; a later Update
    // of the open window shows it again if its flag is set.
    if (GetActionById(kPauseRootMinigameId) != nullptr && IsLayoutReady()) {
        if (CSEObj* frame = m_layout->GetObj(0)) {
            frame->Restart(0);
            frame->SetHidden(1);
        }
        return;
    }
    if (!IsLayoutReady() || (m_betFlags & kMinigameBetOpen) == 0 || TestFlag3() != 0) return;
    CFont* font = g_pFont;
    if (font == nullptr) return;
    const bool locked = (m_betFlags & kMinigameBetLocked) != 0;
    font->ResetDrawState();
    font->m_z = kTextDepth;
    font->SetSize(kTextSize);
    font->m_align = kTextAlign;
    font->m_colour = 0xFFFFFFFFu;
    font->m_x = kLabelX;
    font->m_y = kHeldY;
    font->Printf("%s", Label(0));
    font->SetProportional(0);
    font->m_x = kDigitsX;
    font->Printf("%8d", m_holdings);
    font->m_colour = locked ? kLockedColour
                            : GetAnimatedUiColor((m_betFlags & kMinigameBetConfirmed) != 0 ? kConfirmedColour
                                                                                            : kIdleColour);
    font->m_x = kLabelX;
    font->m_y = kAmountY;
    font->Printf("%s", Label(1));
    font->SetProportional(0);
    if (!locked) {
        int32_t place = 0;
        // Counts the cursor's place from the right: 1000 gives 3, which picks the mask with its
        // underscore three characters from the right end.
        for (int32_t c = m_cursor; c >= 10 && place < kMinigameBetPlaces - 1; c /= 10) ++place;
        font->m_x = kDigitsX;
        font->m_y = kCursorY;
        font->Printf("%s", kCursorMasks[place]);
    }
    // The limit sets how many digits appear, with leading zeros: limit 5000 and amount 250 print
    // 0250, from the ones place leftwards, each one underscore width apart.
    const int32_t places = std::min(MinigameBetDigits(m_limit), kMinigameBetPlaces);
    const float step = font->GetTextWidth("_");
    int32_t rest = std::max(m_value, 0);
    for (int32_t p = 0; p < places; ++p, rest /= 10) {
        font->m_x = static_cast<int32_t>(static_cast<float>(kDigitsX) - step * static_cast<float>(p));
        font->m_y = kAmountY;
        font->Printf("%d", rest % 10);
    }
    // A limit of 0 has no digits, so a single 0 is printed where a zero stake is allowed.
    if (places == 0 && m_options[0] != 0) {
        font->m_x = kDigitsX;
        font->m_y = kAmountY;
        font->Printf("0");
    }
    // The font object is shared, so proportional spacing is switched back on for whoever prints
    // next.
    font->SetProportional(1);
}
