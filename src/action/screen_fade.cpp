/*
 * Ramps one full-screen colour cover between alphas and keeps the weather and time-of-day pair.
 * ScreenFadeStart turns a length and a target into a step per update, ScreenFadeUpdate applies it,
 * and ScreenFadeDraw queues the cover from the same g_ScreenFade. A mode of 0 means nothing is
 * updated or drawn, whatever the alpha is. The environment pair is separate: it must be created
 * before ApplyEnvironmentFile can fill it from the loaded file's names.
 */
#include "src/action/screen_fade.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/file/file_environment.h"
#include "src/main/system_state.h"
#include "src/msg/message_refresh.h"
#include "src/scene/scene_frame.h"

ScreenFadeState g_ScreenFade = {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, kScreenFadeDefaultPriority};
EnvironmentIndices* g_pEnvironmentIndices = nullptr;

namespace {

// Never returns 0, because ScreenFadeStart divides by the result. Without an action manager the
// speed counts as 1.
int32_t CurrentSpeed() {
    const uint32_t speed = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    return speed != 0 ? static_cast<int32_t>(speed) : 1;
}

}  // namespace

// Returns the number of updates the ramp is planned for. With 30 frames at game speed 2, d is 15,
// and a fade from 0 to 1 adds 1/15 on each update. A length of 0 or less becomes one update's
// worth.
float ScreenFadeStart(int32_t frames, float targetAlpha, int32_t priority) {
    ScreenFadeState& f = g_ScreenFade;
    const int32_t s = CurrentSpeed();
    if (frames <= 0) frames = s;
    // Already at the target: nothing changes, not even the mode or priority, and the return value
    // is the alpha instead of a length.
    if (targetAlpha == f.alpha) return f.alpha;
    f.mode = targetAlpha < f.alpha ? 1 : 2;
    f.target = targetAlpha;
    f.remaining = frames;
    const int32_t d = frames / s;
    // Fewer ticks than one frame's worth arrive at the first update: one step covers the distance.
    f.step = (targetAlpha - f.alpha) / static_cast<float>(d > 0 ? d : 1);
    f.priority = priority == -1 ? kScreenFadeDefaultPriority : static_cast<uint16_t>(priority);
    f.ticksPerFrame = s;
    return static_cast<float>(d);
}

void ScreenFadeUpdate() {
    ScreenFadeState& f = g_ScreenFade;
    if (f.mode == 0) return;
    // The fade holds its place in game mode 19 and during the system pause states, then goes on
    // from the same alpha.
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == 19) return;
    if (TestSystemStateFlags(kSystemPauseStateMask) != 0) return;
    if (f.remaining >= 1) {
        f.alpha += f.step;
        f.remaining -= f.ticksPerFrame;
    }
    if (f.remaining > 0) return;
    f.remaining = 0;
    // Assigning the target removes rounding error and any extra step. With 31 ticks at speed 2, d
    // is 15 but a sixteenth step is added before the remainder drops below 1.
    f.alpha = f.target;
    // Only a fade down to exactly 0 switches itself off. A raised cover, or one lowered to a
    // partial alpha, keeps its mode and so goes on being drawn.
    if (f.mode == 1 && f.target == 0.0f) f.mode = 0;
}

void ScreenFadeDraw() {
    const ScreenFadeState& f = g_ScreenFade;
    if (f.mode == 0) return;
    // Anyone may store any alpha (a fade target above 1, a direct set): the cover byte is taken from it held
    // to 0 .. 1, and a value that is no number covers nothing.
    const float alpha = f.alpha > 0.0f ? (f.alpha < 1.0f ? f.alpha : 1.0f) : 0.0f;
    // Alpha sits in the top byte, then c3, c2 and c1 downwards. An alpha of 0.5 becomes 127, so a
    // black cover is 0x7F000000.
    const uint32_t colour = static_cast<uint32_t>(static_cast<uint8_t>(alpha * 255.0f)) << 24 |
                            static_cast<uint32_t>(f.c3) << 16 | static_cast<uint32_t>(f.c2) << 8 | f.c1;
    // One raw quad from the top-left corner over the whole final image; the first integer carries its colour.
    const Brix::im2d_descriptor quad{static_cast<int32_t>(colour), 0, CRenderTarget::GetWidth(2),
                                     CRenderTarget::GetHeight(2), {}};
    const float corner[3] = {0.0f, 0.0f, 0.0f};
    Brix::im2d_queue(&quad, corner, f.priority, Brix::kIm2dRaw);
}

void ScreenFadeSetColor(uint8_t c1, uint8_t c2, uint8_t c3, int32_t force) {
    // The colour of a cover in use stays as it is unless the caller forces the change.
    if (force == 0 && g_ScreenFade.mode != 0) return;
    g_ScreenFade.c1 = c1;
    g_ScreenFade.c2 = c2;
    g_ScreenFade.c3 = c3;
}

// Leaves mode, step and target alone: with mode 0 nothing appears, and a running fade continues
// from the new value and still ends on its target.
void ScreenFadeSetAlpha(float alpha) { g_ScreenFade.alpha = alpha; }
void ScreenFadeSetPriority(uint16_t priority) { g_ScreenFade.priority = priority; }

uint16_t ScreenFadeReset() {
    g_ScreenFade = {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, kScreenFadeDefaultPriority};
    return kScreenFadeDefaultPriority;
}

bool ScreenFadeIsActive() { return g_ScreenFade.mode != 0; }
bool ScreenFadeIsOpaque() { return g_ScreenFade.alpha == 1.0f; }
bool ScreenFadeIsClear() { return g_ScreenFade.alpha == 0.0f; }
bool ScreenFadeIsBlack() { return g_ScreenFade.c1 == 0 && g_ScreenFade.c2 == 0 && g_ScreenFade.c3 == 0; }
// The exact float comparison works because ScreenFadeUpdate copies the target into alpha at the
// end.
bool ScreenFadeIsDone() { return g_ScreenFade.mode == 2 && g_ScreenFade.alpha == g_ScreenFade.target; }
// A fade that ScreenFadeUpdate brings down to 0 clears its mode in the same call, so it shows as
// clear and inactive here, not as done.
bool ScreenFadeIsLowerDone() { return g_ScreenFade.mode == 1 && g_ScreenFade.alpha == g_ScreenFade.target; }

// ---- environment indices

namespace {

// The names the environment file uses, in Shift-JIS.
constexpr const char* kWeatherNames[] = {"\x90\xB0", "\x89\x4A", "\x94\x47"};             // clear, rain, wet
constexpr const char* kTimeNames[] = {"\x96\xE9", "\x92\x8B", "\x97\x5B", "\x93\xC1"};  // night, day, evening, special

bool HasMultiByteUtf8(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p >= 0x80) return true;
    return false;
}

// Sets index to the position of name in the table; leaves it when nothing matches.
template <size_t N>
bool MatchName(const char* name, const char* const (&table)[N], uint32_t& index) {
    if (name == nullptr) return false;
    char converted[256];
    // The tables are Shift-JIS, so a name is converted only when it has high bytes and is valid
    // UTF-8. Other names are compared as they stand.
    if (HasMultiByteUtf8(name) && IsValidUtf8(name)) {
        vqd::utf8_to_sjis(converted, sizeof converted, name);
        converted[sizeof converted - 1] = 0;
        name = converted;
    }
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(name, table[i]) == 0) {
            index = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

EnvironmentIndices* CreateEnvironmentIndices() {
    // A second call returns the existing pair with its current values, not a reset one.
    if (g_pEnvironmentIndices != nullptr) return g_pEnvironmentIndices;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    g_pEnvironmentIndices = new EnvironmentIndices{eWeatherClear, eTimeDay};
    vqd::heap_pop_category();
    return g_pEnvironmentIndices;
}

void FreeEnvironmentIndices() {
    delete g_pEnvironmentIndices;
    // Cleared so that ApplyEnvironmentFile callers passing this pointer do nothing and the next
    // create makes a new pair.
    g_pEnvironmentIndices = nullptr;
}

void ApplyEnvironmentFile(EnvironmentIndices* indices) {
    if (indices == nullptr || g_pFileEnvironment == nullptr) return;
    // An unknown or null name keeps the old index. A match refreshes the open message window even
    // when the index is unchanged.
    if (MatchName(g_pFileEnvironment->GetWeatherName(), kWeatherNames, indices->weather)) RefreshOpenMessageWindow();
    if (MatchName(g_pFileEnvironment->GetTimeName(), kTimeNames, indices->timeOfDay)) RefreshOpenMessageWindow();
}
