/*
 * Looks up the data for a spot performance, fades the screen tint, computes heat-action frames and
 * runs the list of performances to watch again. The lookups keep no state and report a missing
 * entry by 0, false or an empty string. The fader changes in Start and Update and is only read by
 * Draw, while KaraokeHActFrame keeps its memory in the caller's accumulator. For the list,
 * ShowMask fills the entries and restarts the state, Step moves selection and state, and Draw
 * prints the rows from top on. Once state reaches 3, cancelled tells whether top plus cursor is a
 * choice.
 */
#include "src/minigame/06Karaoke/karaoke_flashback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/heap.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/input_device_manager.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/render_target/render_target.h"
#include "src/sixaxis_listener.h"

namespace mng_karaoke {

namespace {

// Heat-action archives by context (rows) and song (columns), 0 none.
constexpr int32_t kSpotArchives[kKaraokeContextCount][kKaraokeSongCount] = {
    {20291, 20190, 0, 0, 0, 0, 20710, 20700, 0, 0, 20733},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 0, 20742, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20723, 0, 20732},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 0, 0, 20731},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20720, 0, 20730},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 0, 20740, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 0, 20743, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20721, 20741, 0},
    {0, 20190, 0, 20746, 0, 20745, 0, 20700, 0, 0, 0},
    {0, 20190, 20748, 0, 20747, 0, 0, 20700, 0, 0, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 0, 0, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20724, 20744, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20725, 20749, 0},
    {0, 20190, 0, 0, 0, 0, 0, 20700, 20725, 20744, 0},
    {20291, 20190, 0, 0, 0, 0, 20710, 20700, 0, 0, 20730},
    {20291, 20190, 20748, 20746, 20747, 20745, 20710, 20700, 20720, 20740, 20730},
    {20291, 20190, 20748, 20746, 20747, 20745, 20710, 20700, 20720, 20740, 20730},
    {20291, 20190, 20748, 20746, 20747, 20745, 20710, 20700, 20720, 20740, 20730},
};
constexpr float kSpotTimes[kKaraokeSongCount] = {65633.336f, 41833.332f, 65900.0f, 67866.664f, 89766.664f, 61500.0f,
                                                 62633.332f, 57300.0f,   61633.332f, 75366.664f, 60366.668f};
// Display order of the performance indices. Each of 0 to 22 occurs once, so a full mask fills
// exactly the 23 slots of entries; a repeated index here could write past its end.
constexpr int32_t kGalleryOrder[23] = {0, 1, 2, 3, 4, 22, 21, 20, 19, 13, 14, 12, 11, 10, 9, 8, 5, 7, 6, 16, 15, 18, 17};
constexpr int32_t kFaderFrames = 30;
constexpr int32_t kFaderBlendMode = 3;

}  // namespace

// A pair outside the table gives the same 0 as an empty cell, so callers need no range check of
// their own.
int32_t KaraokeSpotArchive(int32_t context, int32_t song) {
    if (context < 0 || context >= kKaraokeContextCount || song < 0 || song >= kKaraokeSongCount) return 0;
    return kSpotArchives[context][song];
}

bool KaraokeSpotActionName(int32_t context, int32_t song, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    const int32_t archive = KaraokeSpotArchive(context, song);
    if (archive == 0) return false;
    // Only the name changes here: KaraokeSpotArchive still answers 20730 for this pair, so archive
    // number and action name must not be derived from each other.
    const int32_t played = context == 14 && song == 10 ? 20733 : archive;
    const int n = std::snprintf(out, size, "MGM_%d", played);
    // snprintf returns the length the text needed without its terminator, so n equal to size is
    // already cut short. "MGM_20190" needs 10 bytes; a smaller buffer gives false and an empty
    // name rather than a truncated one.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

float KaraokeSpotTime(int32_t song) { return song >= 0 && song < kKaraokeSongCount ? kSpotTimes[song] : 0.0f; }

bool KaraokeSpotVocalPath(int32_t performance, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    int32_t context = 0, song = 0;
    if (!KaraokePerformancePair(performance, &context, &song)) return false;
    int n = 0;
    // Indices 0, 1, 2 and 4 have file names that do not fit the song tag, "_vocal_spot_", singer
    // tag pattern, so they are spelled out. Index 3 does follow the pattern and takes the default
    // branch.
    switch (performance) {
    case 0: n = std::snprintf(out, size, "data/sound/stream/karaoke/%s.adx", "hodan_vocal_spot_hodan"); break;
    case 1: n = std::snprintf(out, size, "data/sound/stream/karaoke/%s.adx", "enka_vocal_hodan_spot"); break;
    case 2: n = std::snprintf(out, size, "data/sound/stream/karaoke/%s.adx", "tamsel_vocal_spot"); break;
    case 4: n = std::snprintf(out, size, "data/sound/stream/karaoke/%s.adx", "idol_vocal_tamsel_spot"); break;
    default:
        n = std::snprintf(out, size, "data/sound/stream/karaoke/%s_vocal_spot_%s.adx", kKaraokeSongTags[song],
                          g_KaraokeSingerTags[kKaraokeContexts[context].singerTag]);
        break;
    }
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// ---- fader

void KaraokeFader::Start(int32_t s, uint32_t t) {
    // Fading from the current colour lets a new fade take over a running one without a jump.
    start = current;
    elapsed = 0;
    duration = kFaderFrames;
    state = s;
    target = t;
}

// Advances one frame per call. After Start, calls 1 to 29 mix the colours and the 30th lands on
// the target.
void KaraokeFader::Update() {
    if (state != 1 && state != 2) return;
    ++elapsed;
    if (elapsed < duration) {
        const float f = static_cast<float>(elapsed) / static_cast<float>(duration);
        uint32_t mixed = 0;
        // Mixes the four bytes of the colour separately so that no channel carries into its
        // neighbour. Halfway, at elapsed 15 of 30, a byte going from 0 to 255 gives 127.5, which
        // rint takes to 128.
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const float s = static_cast<float>((start >> shift) & 0xFF) / 255.0f;
            const float t = static_cast<float>((target >> shift) & 0xFF) / 255.0f;
            const float v = std::clamp(std::rint(255.0f * (s + (t - s) * f)), 0.0f, 255.0f);
            mixed |= static_cast<uint32_t>(v) << shift;
        }
        current = mixed;
        return;
    }
    // The last frame copies the target instead of mixing, so no rounding remains; state 1 then
    // stays on screen as 3, and state 2 stops drawing.
    current = target;
    state = state == 1 ? 3 : 0;
}

void KaraokeFader::Draw() const {
    if (state == 0) return;
    // State 3 reads target because Start can also be called with 3: Update then does nothing,
    // current keeps its old colour, and the tint appears at once.
    const uint32_t colour = state == 3 ? target : current;
    CSprite quad;
    quad.SetPosition(0.0f, 0.0f, 0);
    quad.SetSize(static_cast<float>(CRenderTarget::GetWidth(2)), static_cast<float>(CRenderTarget::GetHeight(2)));
    quad.SetColor(colour);
    quad.SetBlendMode(kFaderBlendMode);
    quad.DrawDirect(0);
}

float KaraokeHActFrame(float songTime, float lastSongTime, float spotTime, float* accumulator) {
    float e = std::rint(std::max(0.0f, (songTime - spotTime) * 60.0f / 1000.0f + 1.0f));
    // Zero means not yet seeded, so the first call takes its starting value from the previous song
    // time.
    if (*accumulator == 0.0f) *accumulator = (lastSongTime - spotTime) * 60.0f / 1000.0f + 1.0f;
    const float difference = std::fabs(e - *accumulator);
    // A gap of 0 or of at least 2 drops the clock value and moves the stored value on by half a
    // frame. With 100 ms past the spot e is 7; against a stored 3.0 the gap is 4, so e becomes 3.0
    // * 2 + 1 = 7 and the answer is 3.5. A gap in between keeps the rounded clock value.
    if ((difference == 0.0f || difference >= 2.0f) && *accumulator != 0.0f) e = *accumulator * 2.0f + 1.0f;
    *accumulator = e * 0.5f;
    return *accumulator;
}

// ---- flashback list

namespace {
constexpr int32_t kFlashObjects[KaraokeCSEFlashBack::kObjects] = {0, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
// These are positions in objects, not layout object numbers: the first row is objects[2], made
// from layout object 28. The rows take positions 2 to 8, right before the texts at 9.
constexpr int32_t kFlashFirstRow = 2, kFlashTexts = 9, kFlashUp = 11, kFlashDown = 12, kFlashCircle = 13;
constexpr int32_t kFlashCross = 14, kFlashCursor = 15;
bool FlashPlaying(const CSEObj* obj) { return obj != nullptr && obj->IsPlaying() && !obj->IsHidden(); }
void FlashPrint(CSEObj* obj, uint32_t node, const char* text) {
    if (obj == nullptr || g_pFont == nullptr || text == nullptr) return;
    obj->SetupFontFromNode(node, 0);
    // Set after the node setup so that this depth is the one in force when printing.
    g_pFont->m_z = 20480.0f;
    g_pFont->Printf("%s", text);
}
}  // namespace

// The push and pop must stay paired around the allocations, listener included. State keeps its
// initial 3, so Step ignores input until the list is shown.
KaraokeCSEFlashBack::KaraokeCSEFlashBack(int32_t layout) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i] = new CSEObj(layout, kFlashObjects[i], 1);
        KaraokeStopWithPause(objects[i]);
    }
    listener = KaraokeAttachListener();
    vqd::heap_pop_category();
}

KaraokeCSEFlashBack::~KaraokeCSEFlashBack() {
    KaraokeDetachListener(listener);
    for (CSEObj*& obj : objects) {
        delete obj;
        obj = nullptr;
    }
}

void KaraokeCSEFlashBack::Hide() {
    for (CSEObj* obj : objects) KaraokeHoldHide(obj);
}

void KaraokeCSEFlashBack::Show() { ShowMask(KaraokeFlashbackMask(KaraokeRecordBlock())); }

// Rebuilds the list and restarts the opening. The cursor and, within its limit, top carry over
// from the last showing.
void KaraokeCSEFlashBack::ShowMask(uint32_t mask) {
    count = 0;
    for (int32_t p : kGalleryOrder) {
        // Performance 0 is the highest bit: index 0 tests bit 31 and index 22 tests bit 9.
        if ((mask >> (31 - p) & 1u) == 0) continue;
        // The pair is written into the next free slot, but count only grows when it is valid, so a
        // rejected index leaves no gap.
        if (KaraokePerformancePair(p, &entries[count][0], &entries[count][1])) ++count;
    }
    // With 10 entries and 7 rows, top may run from 0 to 3; with 7 or fewer the list does not
    // scroll.
    maxTop = count > kKaraokeFlashbackRows ? count - kKaraokeFlashbackRows : 0;
    if (top > maxTop) top = maxTop;
    for (int32_t i = 0; i < kObjects; ++i) {
        CSEObj* obj = objects[i];
        const bool row = i >= kFlashFirstRow && i < kFlashFirstRow + kKaraokeFlashbackRows;
        // With 3 entries, objects 2 to 4 are shown and the row objects 5 to 8 are hidden.
        if (row && i - kFlashFirstRow >= count) {
            KaraokeHoldHide(obj);
            continue;
        }
        KaraokeShowObj(obj);
        if (i == kFlashTexts) {
            obj->SetAnim(16, 0);
        } else if (i == kFlashCursor) {
            obj->SetAnim(16, 0x100);
        } else if (i == cursor) {
            // The object whose index is the cursor opens with the selected look.
            obj->SetAnim(3, 0);
            obj->SetNextAnim(4, 0);
        } else {
            obj->SetAnim(0, 0);
            obj->SetNextAnim(1, 0);
        }
    }
    state = 0;
}

void KaraokeCSEFlashBack::Update() { Step(ReadKaraokeMenuInput(listener)); }

// State 0 waits for the opening, 1 takes input, 2 waits for the closing and 3 is the end until the
// next ShowMask. One call handles one kind of input: up comes before down, and both come before
// confirm or cancel, even when the selection cannot move.
void KaraokeCSEFlashBack::Step(const KaraokeMenuInput& in) {
    switch (state) {
    case 0:
        // An empty list has no row to wait for.
        if ((objects[kFlashFirstRow]->IsFinished() || count == 0) && scrollBar.Finished()) state = 1;
        return;
    case 1:
        if (in.up || in.wheelForward) {
            if (cursor > 0) {
                --cursor;
                KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            } else if (top > 0) {
                // The window scrolls only once the cursor stands on the first row; going down, it
                // likewise waits for the last row.
                --top;
                KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            }
            return;
        }
        if (in.down || in.wheelBack) {
            // The second test stops the cursor on the last entry of a short list: with 3 entries
            // and cursor 2, 0 + 2 + 1 is not below 3.
            if (cursor < kKaraokeFlashbackRows - 1 && top + cursor + 1 < count) {
                ++cursor;
                KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            } else if (cursor == kKaraokeFlashbackRows - 1 && top < maxTop) {
                ++top;
                KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            }
            return;
        }
        if (in.confirm || in.cancel || in.mouseLeft || in.mouseRight) {
            state = 2;
            // Confirm wins if both kinds of button arrive together.
            cancelled = in.confirm || in.mouseLeft ? 0 : 1;
            // With an empty list, top plus cursor names no entry, so a confirm counts as a cancel.
            if (!cancelled && count == 0) cancelled = 1;
            KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
            for (int32_t i = 0; i < kObjects; ++i) {
                if (i == kFlashTexts)
                    KaraokeHoldHide(objects[i]);
                else
                    objects[i]->SetAnim(2, 0);
            }
            objects[kFlashCursor]->SetHidden(1);
        }
        return;
    case 2:
        // The first row stands for the whole screen here: its closing animation decides when the
        // list is done.
        if (objects[kFlashFirstRow]->IsFinished()) state = 3;
        return;
    default:
        return;
    }
}

void KaraokeCSEFlashBack::Draw() {
    PauseHold(objects, kObjects);
    KaraokePlayAnimOnce(objects[kFlashUp], top > 0 ? 1 : 9);
    KaraokePlayAnimOnce(objects[kFlashDown], top < maxTop ? 1 : 9);
    float at[2] = {};
    CSEObj* row = objects[kFlashFirstRow + (cursor < kKaraokeFlashbackRows ? cursor : 0)];
    // Each row has its own cursor node, 0x10000 apart: cursor 2 uses 0x1e000e. The attachment has
    // to come before Evaluate, and the cursor object is placed from the result afterwards.
    row->AttachNodePosition(0x1c000eu + static_cast<uint32_t>(cursor) * 0x10000u, at, 1);
    row->Evaluate();
    objects[kFlashCursor]->SetPosition(at[0], at[1]);
    objects[kFlashCursor]->SetScale(1.0f, 1.0f);
    // Names and titles are printed only while choosing, so none appear over the opening or closing
    // animation.
    if (state == 1 && g_pFont != nullptr) {
        for (int32_t i = 0; i < kKaraokeFlashbackRows && top + i < count; ++i) {
            char name[128];
            MiniGameKaraoke::SingerDisplayName(entries[top + i][0], name, sizeof(name));
            // Row i takes its singer from node 0x230001 + i and its title from 0x230101 + i, so
            // the third row uses 0x230003 and 0x230103.
            FlashPrint(objects[kFlashTexts], 0x230001u + static_cast<uint32_t>(i), name);
            FlashPrint(objects[kFlashTexts], 0x230101u + static_cast<uint32_t>(i), KaraokeSongTitle(entries[top + i][1]));
        }
    }
    // The bar is given the number of possible top positions, not of entries: 10 entries give
    // maxTop 3 and so 4 positions.
    if (maxTop != 0) scrollBar.Draw(objects[1], top, maxTop + 1);
    if (FlashPlaying(objects[kFlashCross])) FlashPrint(objects[kFlashCross], 0x280002, "<Action:Button_Cross,UI>");
    if (FlashPlaying(objects[kFlashCircle])) FlashPrint(objects[kFlashCircle], 0x270002, "<Action:Button_Circle,UI>");
}

}  // namespace mng_karaoke
