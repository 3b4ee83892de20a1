/*
 * Runs the night result screen: it fades the picture, reveals seven lines of figures one by one on
 * a layout board, waits for the confirm button and fades again to close. CCabaikuResult::Update is
 * the sequencer; it reuses one countdown, m_timer, for successive stages, and the flag bits tell
 * which stage an expiry ends. It tells the board when to open, show a line or close. The board's
 * Draw then writes the labels and works out the amounts afresh from the night figures and the
 * hostess's sales, so the figures must outlive the board.
 */
#include "src/minigame/02CabaIkusei/cabaiku_result.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/effect/screen_effect_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/number_text.h"

namespace {

constexpr int32_t kCabResultBoardItem = 51;
constexpr int32_t kCabResultBadgeItem = 61;
constexpr uint32_t kCabResultLineCue = 0x3A8000F;
constexpr uint32_t kCabResultCloseCue = 0x3A80006;
// Counted in updates from the one that opens the board. The values must keep rising and the last
// line must come last, because its reveal ends the counting.
constexpr int32_t kCabResultRevealFrames[kCabaikuResultLines] = {30, 120, 135, 150, 180, 240, 300};
constexpr const char* kCabResultLabels[kCabaikuResultLines] = {"店の総売上", nullptr, "指名獲得", "ボーナス",
                                                               "合計", "資金増", "資金残高"};
constexpr const char* kCabResultSalesSuffix = "嬢売り上げ";
constexpr int32_t kCabResultFundsCounter = 5;
constexpr int32_t kCabResultCameraPreset = 23;

int16_t CabResultHostessSales() {
    return cabaiku_data::Get16(cabaiku_data::Hostess(), cabaiku_data::kSalesAt);
}

// Packs the board's item number into the high half and the node into the low half: node 19 gives
// 51 << 16 | 19, or 0x330013.
uint32_t CabResultNode(uint32_t node) { return uint32_t(kCabResultBoardItem) << 16 | node; }

}  // namespace

// ---- board

CCabaikuResultCse::CCabaikuResultCse(CCSEObjAll* layout, const CabaikuNightResult* result)
    : m_layout(layout), m_result(result) {}

// Only the clones belong to the board object; the layout and the figures are borrowed.
CCabaikuResultCse::~CCabaikuResultCse() {
    for (CSEObj*& badge : m_badges) {
        delete badge;
        badge = nullptr;
    }
}

CSEObj* CCabaikuResultCse::Board() const {
    return m_layout != nullptr && m_layout->IsBuilt() ? m_layout->GetObj(kCabResultBoardItem) : nullptr;
}

void CCabaikuResultCse::Update() {
    // The layout may not be built yet, so this is retried on each update until it is, and then
    // runs once.
    if (m_built || m_layout == nullptr || !m_layout->IsBuilt()) return;
    if (CSEObj* badge = m_layout->GetObj(kCabResultBadgeItem)) {
        badge->SetHidden(1);
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        // The original badge stays hidden as a template, and each line gets its own clone that can
        // be placed and started separately.
        for (CSEObj*& clone : m_badges) clone = new CSEObj(badge->GetSlot(), badge->GetIndex(), 0);
        vqd::heap_pop_category();
    }
    // Set even if the layout has no badge item; the lines then appear without badges.
    m_built = true;
}

void CCabaikuResultCse::ShowBoard() {
    if (CSEObj* board = Board()) board->Restart(0);
}

void CCabaikuResultCse::CloseBoard() {
    if (CSEObj* board = Board()) board->SetAnim(2, 16);
}

int32_t CCabaikuResultCse::ShowLine(int32_t line) {
    int32_t shown = 0;
    const int32_t first = line < 0 ? 0 : line;
    const int32_t last = line < 0 ? kCabaikuResultLines - 1 : line;
    for (int32_t i = first; i <= last && i < kCabaikuResultLines; ++i) {
        if ((m_shownLines & (1u << i)) != 0) continue;
        if (CSEObj* board = Board(); board != nullptr && m_badges[i] != nullptr) {
            float position[2] = {};
            board->AttachNodePosition(CabResultNode(19 + uint32_t(i)), position, 1);
            board->Evaluate();
            m_badges[i]->SetPosition(position[0], position[1]);
            m_badges[i]->Restart(0);
        }
        if (shown++ == 0) {
            snd_cue::Play(kCabResultLineCue, nullptr, 0, 0);
            ++m_lineCues;
        }
        m_shownLines |= 1u << i;
    }
    return shown;
}

void CCabaikuResultCse::FormatSalesLabel(const char* name, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    // A long name is cut so that the label stays inside its buffer, terminated.
    std::snprintf(out, size, "%s%s", name != nullptr ? name : "", kCabResultSalesSuffix);
}

void CCabaikuResultCse::FormatCurrentSalesLabel(char* out, size_t size) {
    FormatSalesLabel(GetCabaikuGirlName(uint32_t(cabaiku_data::HostessIndex())), out, size);
}

void CCabaikuResultCse::FormatValue(int32_t line, char* out, size_t size) const {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    const CabaikuNightResult none;
    const CabaikuNightResult& r = m_result != nullptr ? *m_result : none;
    const int64_t sales = CabResultHostessSales();
    int64_t amount = 0;
    switch (line) {
        case 0: amount = int64_t(r.storeSales) * 1000; break;
        case 1: amount = (sales - r.bonus) * 1000; break;
        case 2: std::snprintf(out, size, "%d回", r.nominations); return;
        case 3: amount = int64_t(r.bonus) * 1000; break;
        case 4: amount = sales * 1000; break;
        case 5: amount = sales / 2 * 1000; break;
        case 6: {
            const int64_t funds =
                g_pSaveData != nullptr ? g_pSaveData->GetCounter(GetCurrentProtagonist(), kCabResultFundsCounter) : 0;
            // Adds the share to the saved counter for display only, so the counter must not
            // contain tonight's share yet. The sum is capped at the funds limit.
            amount = std::min<int64_t>(funds + sales / 2 * 1000, kCabaikuFundsMax);
            break;
        }
        default: return;
    }
    // The sums are done in 64 bits, but the formatter takes 32: store sales of 3000000 would give
    // 3000000000 and are shown as 2147483647.
    amount = std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX);
    FormatLargeNumber(out, size, int32_t(amount), 0, false);
}

void CCabaikuResultCse::Draw() {
    CSEObj* board = Board();
    if (board == nullptr || board->IsHidden() || !board->IsPlaying() || g_pFont == nullptr) return;
    char label[512];
    FormatCurrentSalesLabel(label, sizeof label);
    // Each line uses three nodes: label 4 + i, value 11 + i and badge 19 + i. Labels are drawn
    // from the start, values only once their line is revealed.
    for (int32_t i = 0; i < kCabaikuResultLines; ++i) {
        board->SetupFontFromNode(CabResultNode(4 + uint32_t(i)), 0);
        g_pFont->DrawText(i == 1 ? label : kCabResultLabels[i]);
        if ((m_shownLines & (1u << i)) == 0) continue;
        char value[256];
        FormatValue(i, value, sizeof value);
        board->SetupFontFromNode(CabResultNode(11 + uint32_t(i)), 0);
        g_pFont->Printf("%s", value);
    }
}

// ---- screen

CCabaikuResult::CCabaikuResult(CCameraCabaiku* camera, CCSEObjAll* layout, const CabaikuNightResult* result)
    : m_camera(camera), m_board(new CCabaikuResultCse(layout, result)) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
    if (m_camera != nullptr) m_camera->SetPreset(kCabResultCameraPreset);
    if (CScreenEffectManager* effects = GetScreenEffectManager()) {
        uint32_t block[16] = {};
        const float floats[7] = {4.0f, 0.002f, 2.0f, 0.0f, 1.0f, 2.0f, 0.0f};
        // The floats cover words 0 to 6, so the integers for words 3 and 6 must be written
        // afterwards. Copying the bytes keeps the float bit patterns; plain assignment would
        // convert 4.0f to the integer 4.
        std::memcpy(block, floats, sizeof floats);
        block[3] = 100;
        block[6] = 100;
        const float one = 1.0f;
        std::memcpy(&block[12], &one, 4);
        effects->Start(3, block);
    }
}

CCabaikuResult::~CCabaikuResult() {
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetEffect(3);
    delete m_board;
    COwnedSIXAXISListener::Release(&m_listener);
}

bool CCabaikuResult::Update() {
    bool answer = false;
    // Each expiry moves on one stage: start the fade, open the board, accept input, and after a
    // confirmed close mark the screen closed. At 0 the timer rests until the button sets it again.
    if (m_timer > 0 && --m_timer == 0) {
        if ((m_flags & kCabResultFadeStarted) == 0) {
            m_timer = 60;
            m_flags |= kCabResultFadeStarted;
            ScreenFadeStart(60, 0.0f, -1);
        } else if ((m_flags & kCabResultBoardShown) == 0) {
            m_prevReveal = m_reveal = 0;
            m_flags |= kCabResultBoardShown;
            m_timer = 120;
            m_board->ShowBoard();
        } else if ((m_flags & kCabResultInputOpen) == 0) {
            m_flags |= kCabResultInputOpen;
        } else {
            m_flags |= kCabResultClosed;
        }
    }
    if ((m_flags & kCabResultBoardShown) != 0 && (m_flags & kCabResultAllShown) == 0) {
        for (int32_t line = 0; line < kCabaikuResultLines; ++line) {
            const int32_t at = kCabResultRevealFrames[line];
            const bool due = line == 0 ? m_reveal >= at && m_prevReveal <= at - 1 : m_reveal == at && m_prevReveal < at;
            if (!due) continue;
            m_board->ShowLine(line);
            if (line == kCabaikuResultLines - 1) {
                m_flags |= kCabResultAllShown;
                answer = true;
            }
        }
        m_prevReveal = m_reveal;
        ++m_reveal;
    }
    if ((m_flags & kCabResultInputOpen) != 0 && (m_flags & kCabResultClosing) == 0 &&
        ListenerButton(m_listener, ConfirmButtonIndex) != 0) {
        // The first press during the reveal only completes the list; a press after that closes the
        // screen.
        if ((m_flags & kCabResultAllShown) != 0) {
            m_flags |= kCabResultClosing;
            m_board->CloseBoard();
            snd_cue::Play(kCabResultCloseCue, nullptr, 0, 0);
            m_timer = 60;
            ScreenFadeStart(60, 1.0f, -1);
        } else {
            m_flags |= kCabResultAllShown;
            m_board->ShowLine(-1);
            // Closing input again for 60 updates keeps the skipping press from also closing the
            // board. When the timer expires, the input stage above reopens it.
            m_flags &= ~kCabResultInputOpen;
            m_timer = 60;
            answer = true;
        }
    }
    m_board->Update();
    // True for a single update, when the last line becomes visible, whether by its turn or by the
    // skip.
    return answer;
}

void CCabaikuResult::Draw() { m_board->Draw(); }
