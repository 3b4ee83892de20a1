/*
 * Runs two scrolling karaoke boards, one of performances by score and one of songs by times sung,
 * built on layout objects with a common scroll bar and common input handling. The rows are filled
 * first, Show then rewinds the state to 0, and after that Update and Draw do the work; Update only
 * reads the input and hands it to Step. Step takes the state from 0 (waiting for the scroll bar
 * textures) through 1 (open) and 2 (closing) to 3 (closed), and Draw prints nothing from state 2
 * on. The field top, the first visible entry, links Scroll, the row drawing and the scroll bar.
 */
#include "src/minigame/06Karaoke/karaoke_ranking.h"

#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/sixaxis_listener.h"

namespace mng_karaoke {

namespace {

// The order is top cap, middle, bottom cap: KaraokeScrollBar::Draw uses the same index for its
// heights and positions.
constexpr const char* kScrollPieces[3] = {"data/minigame/karaoke/2d_jm_scrollbar_karaoke_t.dds",
                                          "data/minigame/karaoke/2d_jm_scrollbar_karaoke_c.dds",
                                          "data/minigame/karaoke/2d_jm_scrollbar_karaoke_b.dds"};
constexpr uint32_t kBoardSortOrder = 0x4000;
constexpr float kBoardTextSort = 20480.0f;
constexpr uint32_t kBoardAnimFlag = 0x100;
constexpr uint32_t kBoardTrackTop = 0x2a0002;
constexpr uint32_t kBoardTrackBottom = 0x2a0003;
constexpr uint32_t kBoardPerfectColour = 0xFF00FFFFu;

// The place of a number in this table matters as much as its value, because the code reaches the
// objects through the slot constants below. Both tables must keep the same roles in slots 1, 2 to
// 10 and 12 to 14.
constexpr int32_t kRankingObjects[KaraokeCSERanking::kObjects] = {0,  42, 43, 44, 45, 46, 47, 48, 49,
                                                                  50, 59, 60, 62, 63, 64, 66, 67};
constexpr int32_t kRequestObjects[KaraokeCSERequestRanking::kObjects] = {0,  42, 51, 52, 53, 54, 55, 56,
                                                                         57, 58, 59, 61, 62, 63, 64};
// Indexes into the objects: the track, the first row, the texts, the rank numbers, the arrows, the helps.
constexpr int32_t kTrack = 1, kFirstRow = 2, kTexts = 9, kRanks = 10, kUp = 12, kDown = 13, kCircle = 14;
// These two slots are for the performance board alone; the list for the song board ends at slot
// 14.
constexpr int32_t kSign = 15, kCross = 16;

void BoardAnim(CSEObj* obj, int32_t anim, uint32_t options = 0) {
    if (obj != nullptr) obj->SetAnim(anim, options);
}
// The offset is added after SetAnim, so it counts from whatever time the new animation begins
// with.
void BoardAnimFrom(CSEObj* obj, int32_t anim, float frame, uint32_t options = 0) {
    if (obj == nullptr) return;
    obj->SetAnim(anim, options);
    obj->m_time += frame;
}
// Having no font at all counts as ready, so a board still updates its objects; BoardPrint then
// returns by itself.
bool BoardFontReady() { return g_pFont == nullptr || g_pFont->IsPageSetLoaded(0) != 0; }
bool Playing(const CSEObj* obj) { return obj != nullptr && obj->IsPlaying() && !obj->IsHidden(); }

// The text at a node with the boards' look: no style, the colour a shade lower, a white shadow; a perfect
// score in its own colour.
void BoardPrint(CSEObj* obj, uint32_t node, const char* text, bool perfect, int32_t size = 0) {
    if (obj == nullptr || g_pFont == nullptr || text == nullptr) return;
    // The node sets up the font first, and the size, style and colours below then override it. In
    // the other order the overrides could be lost.
    obj->SetupFontFromNode(node, 0);
    if (size != 0) g_pFont->SetSize(size);
    g_pFont->m_style = 0;
    // Takes one from the top byte only, so 0xFFFFFFFF becomes 0xFEFFFFFF.
    g_pFont->m_colour -= 0x01000000u;
    g_pFont->m_edgeColour = 255;
    if (perfect) {
        g_pFont->m_colour = kBoardPerfectColour;
        g_pFont->m_edgeColour = 0xFFFFFFFFu;
    }
    g_pFont->m_z = kBoardTextSort;
    // The text goes through "%s", so a percent sign in a name or title is printed and not read as
    // a format.
    g_pFont->Printf("%s", text);
}

// An arrow plays animation 1 while there are entries left in its direction and 9 once top has
// reached that end.
void Arrows(CSEObj* up, CSEObj* down, int32_t top) {
    KaraokePlayAnimOnce(up, top > 0 ? 1 : 9);
    KaraokePlayAnimOnce(down, top < kKaraokeBoardMaxTop ? 1 : 9);
}

}  // namespace

// Ranks count from zero, and an equal value takes the rank of its neighbour: 900, 900, 800 gives
// 0, 0, 2. Only neighbours are compared, so the values must arrive with equal ones side by side.
void KaraokeSharedRanks(const int32_t* values, int32_t count, int32_t* ranks) {
    for (int32_t k = 0; k < count; ++k) ranks[k] = k > 0 && values[k] == values[k - 1] ? ranks[k - 1] : k;
}

// ---- scroll bar

KaraokeScrollBar::KaraokeScrollBar() {
    // A failed allocation leaves a null piece. Finished accepts that and Ready does not, so the
    // board can open without its bar.
    for (int32_t i = 0; i < 3; ++i)
        pieces[i] = new (std::nothrow) CFileTexture(kScrollPieces[i], vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
}

KaraokeScrollBar::~KaraokeScrollBar() {
    for (CFileTexture*& piece : pieces) {
        delete piece;
        piece = nullptr;
    }
}

// Tells whether waiting is over, not whether it went well: a null piece or one without a texture
// handle also counts. Step waits on this, so a failed texture cannot keep a board in state 0.
bool KaraokeScrollBar::Finished() const {
    for (const CFileTexture* piece : pieces)
        if (piece != nullptr && !piece->loaded) return false;
    return true;
}

// Stricter than Finished: each piece must exist, be loaded and have a handle, since Draw
// dereferences all three.
bool KaraokeScrollBar::Ready() const {
    for (const CFileTexture* piece : pieces)
        if (piece == nullptr || !piece->loaded || piece->texture == -1) return false;
    return true;
}

// The thumb fills one step of the track. With a track from 100 to 400, six positions and position
// 2, step is 50, at is 225 and gap is 9. The pieces then lie at 208, 225 and 242 with heights 16,
// 18 and 16, covering 200 to 250 when placed by their centres. A step under 32 would give the
// middle a negative height.
void KaraokeScrollBar::Draw(CSEObj* track, int32_t position, int32_t positions) {
    if (track == nullptr || !Ready() || positions <= 0) return;
    float a[2] = {}, b[2] = {};
    track->AttachNodePosition(kBoardTrackTop, a, 1);
    track->AttachNodePosition(kBoardTrackBottom, b, 1);
    // Both nodes are attached before Evaluate, and a and b are read only after it.
    track->Evaluate();
    const float x = (b[0] - a[0]) * 0.5f + a[0];
    const float step = (b[1] - a[1]) / static_cast<float>(positions);
    const float centre = a[1] + step * 0.5f;
    const float gap = (step - 32.0f) * 0.5f;
    const float at = static_cast<float>(position) * step + centre;
    const float ys[3] = {at - 8.0f - gap, at, at + 8.0f + gap};
    const float heights[3] = {16.0f, step - 32.0f, 16.0f};
    for (int32_t i = 0; i < 3; ++i) {
        CSprite sprite;
        sprite.SetTextureHandle(pieces[i]->texture);
        sprite.SetPosition(x, ys[i], kBoardSortOrder);
        sprite.SetSize(64.0f, heights[i]);
        sprite.DrawDirect(0);
    }
}

// ---- shared board behaviour

void KaraokeBoardBase::AttachListener() { listener = KaraokeAttachListener(); }

void KaraokeBoardBase::DetachListener() { KaraokeDetachListener(listener); }

// The flag makes repeated calls harmless: the listener is detached once per pause and attached
// once per Resume.
void KaraokeBoardBase::Pause() {
    if (pausedByGame) return;
    DetachListener();
    pausedByGame = true;
}

void KaraokeBoardBase::Resume() {
    if (!pausedByGame) return;
    AttachListener();
    pausedByGame = false;
}

// Moves by at most one row a call and keeps top between 0 and kKaraokeBoardMaxTop; up wins when
// both directions are held. It returns true for a direction input even at the end of the list,
// where nothing moves and no cue plays.
bool KaraokeBoardBase::Scroll(const KaraokeMenuInput& in) {
    if (in.up || in.wheelForward) {
        if (top > 0) {
            --top;
            KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
        }
        return true;
    }
    if (in.down || in.wheelBack) {
        if (top < kKaraokeBoardMaxTop) {
            ++top;
            KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
        }
        return true;
    }
    return false;
}

bool KaraokeBoardBase::CloseInput(const KaraokeMenuInput& in) {
    return in.confirm || in.cancel || in.mouseLeft || in.mouseRight;
}

// ---- the ten best performances

KaraokeCSERanking::KaraokeCSERanking(int32_t slot, int32_t menu) : layout(slot) {
    // The objects made up to the matching pop belong to this heap category, so a return added in
    // between would leave it pushed.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    fromMenu = menu;
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i] = new CSEObj(layout, kRankingObjects[i], 0);
        KaraokeStopWithPause(objects[i]);
        KaraokeHoldHide(objects[i]);
    }
    AttachListener();
    if (fromMenu != 0) {
        objects[kSign]->SetHidden(1);
        BoardAnim(objects[kSign], 16, kBoardAnimFlag);
    }
    vqd::heap_pop_category();
}

KaraokeCSERanking::~KaraokeCSERanking() {
    DetachListener();
    delete newRecord;
    newRecord = nullptr;
    for (CSEObj*& obj : objects) {
        delete obj;
        obj = nullptr;
    }
}

// Rows are stored as given, without sorting, so the caller must pass them in rank order for the
// shared ranks in Draw to be right. An index out of range is ignored.
void KaraokeCSERanking::SetRow(int32_t i, int32_t context, int32_t song, int32_t score, int32_t highlight) {
    if (i < 0 || i >= kKaraokeRankingEntries) return;
    entries[i] = Entry{context, song, score, highlight};
}

void KaraokeCSERanking::Show() {
    for (int32_t i = 0; i < kObjects; ++i) {
        if (i >= kFirstRow && i < kFirstRow + kKaraokeBoardRows)
            BoardAnimFrom(objects[i], 1, 3.0f, kBoardAnimFlag);
        else if (i == kSign)
            BoardAnim(objects[i], 16, kBoardAnimFlag);
        else
            BoardAnim(objects[i], 0);
    }
    // Only the state is rewound here; top keeps its value, and Step shows the objects once the
    // textures are done.
    state = 0;
}

void KaraokeCSERanking::Hide() {
    for (CSEObj* obj : objects) KaraokeHoldHide(obj);
}

void KaraokeCSERanking::Update() { Step(ReadKaraokeMenuInput(listener)); }

void KaraokeCSERanking::Step(const KaraokeMenuInput& in) {
    // Set again on every call, because state 0 shows all the objects, both button helps included.
    objects[kCross]->SetHidden(fromMenu != 0 ? 1 : 0);
    objects[kCircle]->SetHidden(fromMenu != 0 ? 0 : 1);
    switch (state) {
    case 0: {
        if (!scrollBar.Finished()) return;
        for (CSEObj* obj : objects) KaraokeShowObj(obj);
        for (int32_t i = 0; i < kKaraokeBoardRows; ++i) BoardAnimFrom(objects[kFirstRow + i], 1, 1.0f);
        state = 1;
        if (fromMenu != 0) return;
        for (int32_t i = 0; i < kKaraokeRankingEntries; ++i) {
            // Only the first highlighted entry is looked at, because of the break below.
            if (entries[i].highlight == 0) continue;
            // Chooses which node of the extra object to hide. A score of 1000 at any place hides
            // 0x41000f, 850 in first place hides 0x41000c, and 850 in fourth place gives 0, so no
            // object is made.
            const uint32_t hidden = entries[i].score >= 1000 ? 0x41000f : (i == 0 ? 0x41000c : 0);
            if (hidden != 0 && newRecord == nullptr) {
                vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
                newRecord = new CSEObj(layout, 65, 1);
                vqd::heap_pop_category();
                newRecord->m_priority = static_cast<uint16_t>(kBoardSortOrder);
                newRecord->SetNodeHidden(hidden, 1);
            }
            break;
        }
        return;
    }
    case 1:
        // The ten best close only in a frame without an up or down input.
        if (Scroll(in) || !CloseInput(in)) return;
        // The texts and rank numbers vanish at once, while the other objects play their closing
        // animation.
        for (int32_t i = 0; i < kObjects; ++i) {
            if (i == kTexts || i == kRanks)
                KaraokeHoldHide(objects[i]);
            else
                BoardAnimFrom(objects[i], 2, 1.0f);
        }
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        objects[kSign]->SetHidden(1);
        counter = 0;
        state = 2;
        return;
    case 2:
        ++counter;
        // Both conditions are needed, so the board closes on the 31st call at the earliest,
        // however short the row animation is. State 3 then holds until Show.
        if (objects[kFirstRow]->IsFinished() && counter > 30) state = 3;
        return;
    default:
        return;
    }
}

void KaraokeCSERanking::Draw() {
    PauseHold(objects, kObjects);
    if (state == 2 || state == 3 || state == 4 || !BoardFontReady()) return;
    Arrows(objects[kUp], objects[kDown], top);
    int32_t scores[kKaraokeRankingEntries], ranks[kKaraokeRankingEntries];
    for (int32_t i = 0; i < kKaraokeRankingEntries; ++i) scores[i] = entries[i].score;
    KaraokeSharedRanks(scores, kKaraokeRankingEntries, ranks);
    bool highlighted = false;
    for (int32_t i = 0; i < kKaraokeBoardRows; ++i) {
        const int32_t t = top + i;
        if (t >= kKaraokeRankingEntries) break;
        const Entry& e = entries[t];
        CSEObj* row = objects[kFirstRow + i];
        // The zero-based rank serves as a time on the node, so tied entries show the same number.
        objects[kRanks]->SetNodeTime(0x3b0000u + static_cast<uint32_t>(i) * 0x100u, static_cast<float>(ranks[t]));
        if (state == 1) row->m_time = static_cast<float>(ranks[t]);
        if (e.highlight != 0) {
            // The sign is placed before the check for empty rows, so it also marks a highlighted
            // row without text. With several highlighted rows in view, the last one gets it.
            float at[2] = {};
            row->AttachNodePosition(0x2b0011u + static_cast<uint32_t>(i) * 0x10000u, at, 1);
            row->Evaluate();
            objects[kSign]->SetPosition(at[0], at[1]);
            objects[kSign]->SetHidden(0);
            highlighted = true;
        }
        // A stored row outside the visit contexts or the songs shows empty.
        if (e.context < 0 || e.context >= kKaraokeContextCount || e.song < 0 || e.song >= kKaraokeSongCount) continue;
        const bool perfect = e.score >= 1000;
        char text[128];
        // The buffer is used twice: the name has to be printed before the score overwrites it.
        MiniGameKaraoke::SingerDisplayName(e.context, text, sizeof(text));
        // Each column has its own node range, 0x100 apart, and the row is added to it: the score
        // of the third visible row is at 0x320203.
        BoardPrint(objects[kTexts], 0x320001u + static_cast<uint32_t>(i), text, perfect);
        BoardPrint(objects[kTexts], 0x320101u + static_cast<uint32_t>(i), KaraokeSongTitle(e.song), perfect);
        std::snprintf(text, sizeof(text), "%d", e.score);
        BoardPrint(objects[kTexts], 0x320201u + static_cast<uint32_t>(i), text, perfect);
    }
    // Hides the sign when the highlighted entry has been scrolled out of view.
    if (!highlighted) objects[kSign]->SetHidden(1);
    // top can take the values 0 to kKaraokeBoardMaxTop, which makes one position more than the
    // maximum.
    scrollBar.Draw(objects[kTrack], top, kKaraokeBoardMaxTop + 1);
    if (Playing(objects[kCross]) && g_pFont != nullptr) BoardPrint(objects[kCross], 0x430002, "<Action:Button_Cross,UI>", false);
    if (Playing(objects[kCircle]) && g_pFont != nullptr) BoardPrint(objects[kCircle], 0x400002, "<Action:Button_Circle,UI>", false);
}

// ---- the songs by times sung

KaraokeCSERequestRanking::KaraokeCSERequestRanking(int32_t layout, int32_t menu) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    fromMenu = menu;
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i] = new CSEObj(layout, kRequestObjects[i], 0);
        KaraokeStopWithPause(objects[i]);
        KaraokeHoldHide(objects[i]);
    }
    AttachListener();
    // This is the order shown while all counts are equal, since sorting leaves ties alone. It
    // holds each song from 0 to 10 once.
    const int32_t order[11] = {6, 7, 8, 9, 10, 0, 1, 5, 2, 4, 3};
    for (int32_t i = 0; i < 11; ++i) entries[i] = Entry{order[i], 0};
    vqd::heap_pop_category();
}

KaraokeCSERequestRanking::~KaraokeCSERequestRanking() {
    DetachListener();
    for (CSEObj*& obj : objects) {
        delete obj;
        obj = nullptr;
    }
}

// Equal counts keep their order: ten passes from the last entry towards the first swap only a smaller count
// before a larger one.
void KaraokeCSERequestRanking::SetSongCount(int32_t song, int32_t count) {
    // A song not in the list changes nothing. As the list is sorted on each call, ties depend on
    // the order of calls: from the starting order, giving song 8 and then song 6 a count of 5
    // leaves 8 ahead of 6.
    for (Entry& e : entries)
        if (e.song == song) e.count = count;
    // Each pass carries the largest remaining count to the front, so ten passes are enough for
    // eleven entries.
    for (int32_t pass = 0; pass < 10; ++pass)
        for (int32_t k = 10; k > 0; --k)
            if (entries[k - 1].count < entries[k].count) {
                const Entry swap = entries[k - 1];
                entries[k - 1] = entries[k];
                entries[k] = swap;
            }
}

void KaraokeCSERequestRanking::Show() {
    for (int32_t i = 0; i < kObjects; ++i) {
        if (i >= kFirstRow && i < kFirstRow + kKaraokeBoardRows)
            BoardAnimFrom(objects[i], 1, 1.0f);
        else
            BoardAnim(objects[i], 0);
    }
    state = 0;
}

void KaraokeCSERequestRanking::Hide() {
    for (CSEObj* obj : objects) KaraokeHoldHide(obj);
}

void KaraokeCSERequestRanking::Update() { Step(ReadKaraokeMenuInput(listener)); }

void KaraokeCSERequestRanking::Step(const KaraokeMenuInput& in) {
    switch (state) {
    case 0:
        if (!scrollBar.Finished()) return;
        for (CSEObj* obj : objects) KaraokeShowObj(obj);
        for (int32_t i = 0; i < kKaraokeBoardRows; ++i) BoardAnimFrom(objects[kFirstRow + i], 1, 1.0f);
        state = 1;
        return;
    case 1:
        // The song ranking takes a close input in the same frame as a move.
        Scroll(in);
        if (!CloseInput(in)) return;
        for (int32_t i = 0; i < kObjects; ++i) {
            if (i == kTexts || i == kRanks)
                KaraokeHoldHide(objects[i]);
            else
                BoardAnimFrom(objects[i], 2, 1.0f);
        }
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        counter = 0;
        state = 2;
        return;
    case 2:
        ++counter;
        if (objects[kFirstRow]->IsFinished() && counter > 30) state = 3;
        return;
    default:
        return;
    }
}

void KaraokeCSERequestRanking::Draw() {
    PauseHold(objects, kObjects);
    if (state == 2 || state == 3 || state == 4 || !BoardFontReady()) return;
    Arrows(objects[kUp], objects[kDown], top);
    int32_t counts[kKaraokeRankingEntries], ranks[kKaraokeRankingEntries];
    for (int32_t i = 0; i < kKaraokeRankingEntries; ++i) counts[i] = entries[i].count;
    KaraokeSharedRanks(counts, kKaraokeRankingEntries, ranks);
    for (int32_t i = 0; i < kKaraokeBoardRows; ++i) {
        const int32_t t = top + i;
        if (t >= kKaraokeRankingEntries) break;
        CSEObj* row = objects[kFirstRow + i];
        row->SetTintRgb(0xFFFFFF);
        objects[kRanks]->SetNodeTime(0x3b0000u + static_cast<uint32_t>(i) * 0x100u, static_cast<float>(ranks[t]));
        if (state == 1) row->m_time = static_cast<float>(ranks[t]);
        // From 1000 on, the count takes the colour of a perfect score and size 32; 999 keeps the
        // size from the node.
        const bool many = entries[t].count >= 1000;
        // No range check is needed as on the other board, because the songs come from the fixed
        // list in the constructor and SetSongCount changes only counts.
        BoardPrint(objects[kTexts], 0x3a0001u + static_cast<uint32_t>(i), KaraokeSongTitle(entries[t].song), false);
        char text[16];
        std::snprintf(text, sizeof(text), "%d", entries[t].count);
        BoardPrint(objects[kTexts], 0x3a0101u + static_cast<uint32_t>(i), text, many, many ? 32 : 0);
    }
    scrollBar.Draw(objects[kTrack], top, kKaraokeBoardMaxTop + 1);
    if (Playing(objects[kCircle]) && g_pFont != nullptr) BoardPrint(objects[kCircle], 0x400002, "<Action:Button_Circle,UI>", false);
}

}  // namespace mng_karaoke
