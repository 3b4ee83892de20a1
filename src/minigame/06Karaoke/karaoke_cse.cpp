/*
 * Builds and drives the sprite objects of the karaoke lanes: note marks, the cursor bar, the backs
 * of the lanes and the mood indicator. Each class creates its objects in the constructor, deletes
 * them in the destructor and turns game events into animations, positions and, for note marks,
 * sounds. Two kinds of hiding are in use: a plain SetHidden, and a held hide that also sets
 * kCseHeld, which the finished and hidden queries look for. The free helpers accept null because a
 * tap mark has no tail or bar and the duet icons exist only on request.
 */
#include "src/minigame/06Karaoke/karaoke_cse.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/06Karaoke/karaoke_chart.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace mng_karaoke {

namespace {

constexpr int32_t kButtonHeadObject = 16;
constexpr int32_t kButtonLabelObject = 17;
constexpr int32_t kMashBarObject = 8;
constexpr int32_t kMashBarEndObject = 19;
constexpr int32_t kHoldBarObject = 7;
constexpr int32_t kHoldBarEndObject = 18;
constexpr int32_t kGlyphPressLayer = 11;
constexpr int32_t kBarLayer = 10;
constexpr uint32_t kLabelTextNode = 0x110002;
// Bar length is set through animation time: a mark 200 pixels wide puts its bar nodes at time 20.
constexpr float kBarFramesPerPixel = 0.1f;
// Loops over Objects() run to this count, so it has to match the number of slots there: head,
// tail, bar, bar end, two glyphs and two labels.
constexpr int32_t kKaraokeButtonObjects = 8;

void PlayAnim(CSEObj* obj, int32_t anim) {
    if (obj != nullptr) obj->SetAnim(anim, 0);
}
void Place(CSEObj* obj, float x, float y) {
    if (obj != nullptr) obj->SetPosition(x, y);
}
// Takes the pointer by reference to clear it, so a second call does no harm and SetDuetIcons can
// tell from null that it has to create the object again.
void DeleteObj(CSEObj*& obj) {
    delete obj;
    obj = nullptr;
}
// Without an action manager the game counts as running.
bool GamePaused() { return g_pActionManager != nullptr && (g_pActionManager->m_gameMode & kKaraokePauseModeBits) != 0; }

}  // namespace

// True only for the pair set by KaraokeHoldHide. An object that was merely hidden with
// SetHidden(1) and carries no held flag does not count.
bool KaraokeIsHeldHidden(const CSEObj* obj) {
    return obj != nullptr && (obj->m_flags & kCseHeld) != 0 && obj->IsHidden();
}
void KaraokeHoldHide(CSEObj* obj) {
    if (obj == nullptr) return;
    obj->m_flags |= kCseHeld;
    obj->SetHidden(1);
}
// Undoes both kinds of hiding, since it clears the held flag as well as the hidden state.
void KaraokeShowObj(CSEObj* obj) {
    if (obj == nullptr) return;
    obj->m_flags &= ~kCseHeld;
    obj->SetHidden(0);
}
void KaraokeStopWithPause(CSEObj* obj) {
    if (obj != nullptr) obj->m_flags &= ~kCseRunPaused;
}
// Can be called repeatedly with the same animation without sending it back to its first frame.
void KaraokePlayAnimOnce(CSEObj* obj, int32_t anim) {
    if (obj != nullptr && obj->m_animId != anim) obj->SetAnim(anim, 0);
}

// Acts on the change of state only: pauseHeld remembers that the flag was set, so the objects are
// touched once when the pause begins and once when it ends, not on the calls between.
void KaraokeCSEBase::PauseHold(CSEObj* const* objects, int32_t count) {
    const bool paused = GamePaused();
    if (paused && pauseHeld == 0) {
        for (int32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr) objects[i]->m_flags |= kCseHeld;
        pauseHeld = 1;
    } else if (!paused && pauseHeld == 1) {
        for (int32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr) objects[i]->m_flags &= ~kCseHeld;
        pauseHeld = 0;
    }
}

// ---- note marks

KaraokeCSEButton::KaraokeCSEButton(int32_t layout, float px, float py, int32_t k, int32_t b, float w, int32_t n,
                                   uint32_t press, uint32_t release, int32_t p)
    : x(px), y(py), width(w), kind(k), button(b), pressCue(press), releaseCue(release), neutral(n), part(p) {
    // The objects below are allocated under the INSTANCE category, and the scope object puts the
    // previous one back on leaving the constructor.
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // Mash and long notes have a length and get a second end; a tap leaves tail, bar and the
    // tail's glyph and label null.
    const bool isLong = kind == eKaraokeMash || kind == eKaraokeLong;
    head = new CSEObj(layout, kButtonHeadObject, 1);
    Place(head, x, y);
    if (isLong) {
        tail = new CSEObj(layout, kButtonHeadObject, 1);
        Place(tail, x + width, y);
    }
    if (kind == eKaraokeMash) {
        bar = new CSEObj(layout, kMashBarObject, 1);
        barEnd = new CSEObj(layout, kMashBarEndObject, 1);
        for (uint32_t node : {0x80001u, 0x80002u, 0x80003u}) bar->SetNodeTime(node, width * kBarFramesPerPixel);
    } else if (kind == eKaraokeLong) {
        bar = new CSEObj(layout, kHoldBarObject, 1);
        barEnd = new CSEObj(layout, kHoldBarEndObject, 1);
        for (uint32_t node : {0x70002u, 0x70003u}) bar->SetNodeTime(node, width * kBarFramesPerPixel);
    }
    Place(bar, x, y);
    // The bar end object sits at the middle of the mark: with x 100 and width 200 the head is at
    // 100, this at 200 and the tail at 300. For a tap both bar pointers are null and Place skips
    // them.
    Place(barEnd, x + width * 0.5f, y);
    // The range test on button belongs to this condition because the other branch indexes the
    // glyph table with it.
    const bool useNeutral = neutral != 0 || part == 1 || part == 2 || button < 0 || button > 3;
    const int32_t glyphObject = useNeutral ? kKaraokeNeutralGlyph : kKaraokeGlyphObject[button];
    glyph = new CSEObj(layout, glyphObject, 1);
    Place(glyph, x, y);
    if (isLong) {
        tailGlyph = new CSEObj(layout, glyphObject, 1);
        Place(tailGlyph, x + width, y);
    }
    label = new CSEObj(layout, kButtonLabelObject, 1);
    Place(label, x, y);
    if (isLong) {
        tailLabel = new CSEObj(layout, kButtonLabelObject, 1);
        Place(tailLabel, x + width, y);
    }
}

KaraokeCSEButton::~KaraokeCSEButton() {
    for (int32_t i = 0; i < kKaraokeButtonObjects; ++i) DeleteObj(Objects()[i]);
}

// -1 stands for no loop. The handle is dropped even when the cue has already ended, so later calls
// do nothing.
void KaraokeCSEButton::StopLoop() {
    if (loopSound != -1 && KaraokeSound().IsCuePlaying(loopSound)) KaraokeSound().StopCue(loopSound);
    loopSound = -1;
}

// A mark taken off the lanes must not leave its hold loop sounding, so the loop is stopped here
// too.
void KaraokeCSEButton::Hide() {
    for (int32_t i = 0; i < kKaraokeButtonObjects; ++i) KaraokeHoldHide(Objects()[i]);
    StopLoop();
}

// Brings back the bar and the labels only. Head, tail and glyphs stay hidden until FlashOn or
// PressGlyphs reveals them. The labels play animation 1 at half speed with 2 queued behind it.
void KaraokeCSEButton::Show() {
    for (CSEObj* obj : {bar, barEnd, label, tailLabel}) KaraokeShowObj(obj);
    for (CSEObj* l : {label, tailLabel}) {
        if (l == nullptr) continue;
        l->SetAnim(1, 0);
        l->SetNextAnim(2, 0);
        l->m_speed = 0.5f;
    }
}

void KaraokeCSEButton::PauseWithGame() {
    for (int32_t i = 0; i < kKaraokeButtonObjects; ++i) KaraokeStopWithPause(Objects()[i]);
}

void KaraokeCSEButton::GlyphText(int32_t b, char* out, int32_t size) {
    if (size <= 0) return;
    // An unknown button gives an empty string, so the name table is not indexed outside 0 to 3.
    if (b < 0 || b > 3) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, static_cast<size_t>(size), "<Action:%s,Karaoke>", kKaraokeGlyphName[b]);
}

void KaraokeCSEButton::DrawGlyphs() {
    if (GetActionEvent() != nullptr || g_pFont == nullptr) return;
    char text[64];
    GlyphText(button, text, sizeof(text));
    for (CSEObj* l : {label, tailLabel}) {
        // The glyph is printed into its label: a label taken off the lanes takes its glyph with it.
        if (l == nullptr || l->IsHidden()) continue;
        l->SetupFontFromNode(kLabelTextNode, 0);
        g_pFont->m_z = kKaraokeGlyphSort;
        // The text goes in as an argument and not as the format, so its characters are printed as
        // they stand.
        g_pFont->Printf("%s", text);
    }
}

// The first source that applies wins: a neutral mark, then the note's own press cue, then the
// neutral cue for parts 1 and 2, then the tables by button. An unknown button leaves the cue at 0
// and plays nothing.
void KaraokeCSEButton::PlayHitCue() {
    uint32_t cue = 0;
    if (neutral != 0) {
        cue = kKaraokeNeutralCue;
    } else if (pressCue != 0) {
        cue = pressCue;
    } else {
        // Bit 3 picks the table: a draw of 5 gives A, a draw of 12 gives B. The number is drawn
        // before the part is looked at, so parts 1 and 2 use one up as well.
        const bool variantB = (Random15() & 0x8) != 0;
        if (part == 1 || part == 2)
            cue = kKaraokeNeutralCue;
        else if (button >= 0 && button < 4)
            cue = variantB ? kKaraokeHitCueB[button] : kKaraokeHitCueA[button];
    }
    if (cue != 0) KaraokeSound().PlayCue(cue, nullptr);
}

// The grade indexes the flash table and is limited to 1 to 4 first. A held object has to be shown
// again before its animation can be seen.
void KaraokeCSEButton::FlashOn(CSEObj* obj, int32_t grade) {
    if (obj == nullptr || grade < 1 || grade > 4) return;
    if (KaraokeIsHeldHidden(obj)) KaraokeShowObj(obj);
    obj->SetAnim(kKaraokeFlashAnim[grade], 0);
}

// A press passes restart so that repeated presses replay the glyph from the start; the closing
// grade leaves it out. Both raise the glyphs to the press layer.
void KaraokeCSEButton::PressGlyphs(int32_t anim, bool restart) {
    for (CSEObj* g : {glyph, tailGlyph}) {
        if (g == nullptr) continue;
        if (restart) g->Restart(0);
        KaraokeShowObj(g);
        g->SetAnim(anim, 0);
        g->m_order = kGlyphPressLayer;
    }
}

void KaraokeCSEButton::OnTapJudged(int32_t grade) {
    if (grade <= 0 || grade > 4) return;
    FlashOn(head, grade);
    // Grade 1 gets its flash on the head but no label change, glyph or sound.
    if (grade == 1) return;
    PlayAnim(label, 3);
    if (glyph != nullptr) {
        glyph->Restart(0);
        KaraokeShowObj(glyph);
        glyph->SetAnim(4, 0);
        glyph->m_order = kGlyphPressLayer;
    }
    PlayHitCue();
}

// Handles both ends of a long note. A press with a grade other than 1 starts the loop, and the
// later call with pressStart 0 closes the note: grade 1 stops the loop and flashes the tail,
// grades 2 to 4 also play the release cue.
void KaraokeCSEButton::OnHoldEvent(int32_t grade, int32_t pressStart) {
    if (grade == 1) {
        if (pressStart != 0) return;
        StopLoop();
        FlashOn(tail, 1);
        return;
    }
    if (pressStart != 0) {
        // The label is left alone if it already plays animation 3, which would otherwise start
        // over.
        if (label != nullptr && label->m_animId != 3) {
            PlayAnim(label, 3);
            PlayAnim(tailLabel, 3);
        }
        PressGlyphs(4, true);
        if (neutral == 0) {
            const uint32_t cue = pressCue != 0 ? pressCue : (button >= 0 && button < 4 ? kKaraokeHoldStartCue[button] : 0);
            // The handle of the started cue is stored in loopSound, which is how StopLoop finds it
            // at the release.
            if (cue != 0) KaraokeSound().PlayCue(cue, &loopSound);
        }
        return;
    }
    if (grade < 2 || grade > 4) return;
    FlashOn(tail, grade);
    PressGlyphs(2, false);
    // A neutral mark started no loop and has no release sound, so it skips both steps. For the
    // others the loop is stopped before the release cue plays.
    if (neutral == 0) {
        StopLoop();
        const uint32_t cue =
            releaseCue != 0 ? releaseCue : (button >= 0 && button < 4 ? kKaraokeHoldReleaseCue[button] : 0);
        if (cue != 0) KaraokeSound().PlayCue(cue, nullptr);
    }
}

// Called for each mash press and once more with isPress 0 for the final grade. Presses replay the
// glyphs and the hit cue while the label changes only the first time; the final grade flashes the
// tail, and grade 1 ends there without a sound.
void KaraokeCSEButton::OnMashEvent(int32_t grade, int32_t isPress) {
    if (isPress != 0) {
        if (grade == 1) return;
        if (label != nullptr && label->m_animId != 3) {
            PlayAnim(label, 3);
            PlayAnim(tailLabel, 3);
        }
        PressGlyphs(4, true);
        PlayHitCue();
        return;
    }
    if (grade < 1 || grade > 4) return;
    FlashOn(tail, grade);
    if (grade == 1) return;
    PressGlyphs(2, false);
    PlayHitCue();
}

// Looks at the object that carries the last flash: the head for a tap, the tail otherwise. After
// Hide this gives 1 until FlashOn shows that object again.
int32_t KaraokeCSEButton::IsFinished() const {
    const CSEObj* obj = kind == eKaraokeTap ? head : tail;
    if (obj == nullptr) return 1;
    if (KaraokeIsHeldHidden(obj)) return 1;
    return obj->HasReachedEnd() ? 1 : 0;
}

// ---- timing bar

KaraokeCSETimingBar::KaraokeCSETimingBar(int32_t slot) : layout(slot) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    fill = new CSEObj(layout, 0, 1);
    barBoth = new CSEObj(layout, 9, 1);
    barMain = new CSEObj(layout, 21, 1);
    barPartner = new CSEObj(layout, 22, 1);
    followBoth = new CSEObj(layout, 10, 1);
    followMain = new CSEObj(layout, 23, 1);
    followPartner = new CSEObj(layout, 24, 1);
    fill->m_order = 0;
    for (CSEObj* obj : {barBoth, barMain, barPartner, followBoth, followMain, followPartner}) obj->m_order = kBarLayer;
    // barBoth is left out, so it is the one object visible until SetPart or Hide is called.
    for (CSEObj* obj : {fill, barMain, barPartner, followBoth, followMain, followPartner}) obj->SetHidden(1);
    KaraokeStopWithPause(barBoth);
    // Each bar reports the position of its cursor node into its own entry of cursorPoint_, which
    // PlaceFollowers reads. Entry 0 belongs to both, 1 to main and 2 to partner, an order that
    // differs from the part numbers in BarOf.
    barBoth->AttachNodePosition(0x90015, cursorPoint_[0], 0);
    barMain->AttachNodePosition(0x150015, cursorPoint_[1], 0);
    barPartner->AttachNodePosition(0x160015, cursorPoint_[2], 0);
}

KaraokeCSETimingBar::~KaraokeCSETimingBar() {
    for (CSEObj** obj : {&fill, &barBoth, &barMain, &barPartner, &followBoth, &followMain, &followPartner, &duetIcons})
        DeleteObj(*obj);
}

// Part 0 is main, 1 is partner, and any other value falls to the shared bar, so the result is
// usable for an unset part.
CSEObj* KaraokeCSETimingBar::BarOf(int32_t p) const { return p == 0 ? barMain : (p == 1 ? barPartner : barBoth); }
CSEObj* KaraokeCSETimingBar::FollowerOf(int32_t p) const {
    return p == 0 ? followMain : (p == 1 ? followPartner : followBoth);
}

void KaraokeCSETimingBar::Hide() {
    hidden = 1;
    for (CSEObj* obj : {barMain, barPartner, barBoth, duetIcons})
        if (obj != nullptr) obj->SetHidden(1);
    // The shared bar is hidden with the held flag because IsHidden asks that object on behalf of
    // the whole bar.
    KaraokeHoldHide(barBoth);
    KaraokeHoldHide(fill);
}

void KaraokeCSETimingBar::Show() {
    hidden = 0;
    // All three bars are shown here whatever the part is; SetPart is what narrows them to one.
    for (CSEObj* obj : {barBoth, fill, barMain, barPartner}) KaraokeShowObj(obj);
    if (duetIcons != nullptr) duetIcons->SetHidden(0);
}

void KaraokeCSETimingBar::SetPosition(float px, float py) {
    x = px;
    y = py;
    for (CSEObj* obj : {barBoth, barMain, barPartner, fill}) Place(obj, x, y);
    if (duetIcons != nullptr) {
        // The icons are moved through node offsets: a bar at x 200 puts them at 160 and 130, both
        // 50 above it. Icons created after this call get their place at the next SetPosition.
        duetIcons->SetNodeOffset(0x140001, x - 40.0f, y - 50.0f);
        duetIcons->SetNodeOffset(0x140003, x - 70.0f, y - 50.0f);
    }
}

void KaraokeCSETimingBar::PlaceFollowers() {
    Place(followBoth, cursorPoint_[0][0], cursorPoint_[0][1]);
    Place(followMain, cursorPoint_[1][0], cursorPoint_[1][1]);
    Place(followPartner, cursorPoint_[2][0], cursorPoint_[2][1]);
}

void KaraokeCSETimingBar::SetCursor(float pos) {
    cursor = pos;
    // All three bars move, the hidden ones too, so a change of part shows the cursor at the right
    // spot. A position of 0.5 sets the time to 50 and the nodes to 45.
    for (CSEObj* obj : {barBoth, barMain, barPartner}) {
        obj->m_time = 100.0f * pos;
        for (uint32_t node : {2u, 3u, 4u}) obj->SetNodeTime(node, 90.0f * pos);
        // The cursor point as it stands at the new time, so that the follower does not trail a frame behind.
        obj->Evaluate();
    }
    // Has to come after the Evaluate calls, which bring the cursor points up to date.
    PlaceFollowers();
}

void KaraokeCSETimingBar::SetFill(float fraction) {
    // A fraction of 0.5 puts the three nodes at time 45 of 90. The lane back uses the same scale,
    // so equal fractions match.
    for (uint32_t node : {1u, 2u, 3u}) fill->SetNodeTime(node, 90.0f * fraction);
}

void KaraokeCSETimingBar::SetPart(int32_t p) {
    part = p;
    for (int32_t i = 0; i < 3; ++i) BarOf(i)->SetHidden(i == p ? 0 : 1);
    // The loop hides all three bars for a part outside 0 to 2, so the shared one is brought back
    // here.
    if (p < 0 || p > 2) barBoth->SetHidden(0);
    if (duetIcons != nullptr) {
        // Part 2 shows both icons, parts 0 and 1 one each, and other values neither.
        duetIcons->SetNodeHidden(0x140001, p == 0 || p == 2 ? 0 : 1);
        duetIcons->SetNodeHidden(0x140003, p == 1 || p == 2 ? 0 : 1);
    }
}

void KaraokeCSETimingBar::SetDuetIcons(int32_t on) {
    duet = on;
    if (on == 0) {
        DeleteObj(duetIcons);
        return;
    }
    if (duetIcons == nullptr) {
        MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
        duetIcons = new CSEObj(layout, 20, 1);
        // New icons start with both nodes hidden; the next SetPart shows those that fit the part.
        duetIcons->SetNodeHidden(0x140001, 1);
        duetIcons->SetNodeHidden(0x140003, 1);
    }
}

void KaraokeCSETimingBar::FlashFollower() {
    if (hidden != 0) return;
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* f = FollowerOf(i);
        // An unset or unknown part uses the shared follower, number 2, in line with FollowerOf.
        if (i == (part >= 0 && part <= 2 ? part : 2)) {
            KaraokeShowObj(f);
            f->SetAnim(0, 0);
        } else {
            f->SetHidden(1);
        }
    }
}

void KaraokeCSETimingBar::UpdateFollowers() {
    PlaceFollowers();
    const CSEObj* active = FollowerOf(part);
    // The followers go away together once the active one has played to its end. Until then they
    // are moved along with the cursor on each call.
    if (!active->IsHidden() && active->HasReachedEnd())
        for (CSEObj* f : {followBoth, followMain, followPartner}) f->SetHidden(1);
}

void KaraokeCSETimingBar::HideFollowers() {
    for (CSEObj* f : {followBoth, followMain, followPartner}) KaraokeHoldHide(f);
}

// When SetPart hides the shared bar in favour of another it sets no held flag, so the bar as a
// whole still counts as shown.
int32_t KaraokeCSETimingBar::IsHidden() const { return KaraokeIsHeldHidden(barBoth) ? 1 : 0; }

// ---- lane backs

KaraokeCSETimingBarBack::KaraokeCSETimingBarBack(int32_t slot) : layout(slot) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    back = new CSEObj(layout, 0, 0);
    back->m_order = 0;
}
KaraokeCSETimingBarBack::~KaraokeCSETimingBarBack() { DeleteObj(back); }
void KaraokeCSETimingBarBack::Hide() {
    hidden = 1;
    KaraokeHoldHide(back);
}
void KaraokeCSETimingBarBack::Show() {
    hidden = 0;
    KaraokeShowObj(back);
}
void KaraokeCSETimingBarBack::SetPosition(float px, float py) {
    x = px;
    y = py;
    Place(back, x, y);
}
void KaraokeCSETimingBarBack::SetFill(float fraction) {
    for (uint32_t node : {1u, 2u, 3u}) back->SetNodeTime(node, 90.0f * fraction);
}
// Asks the sprite itself and not the hidden field, as the timing bar does.
int32_t KaraokeCSETimingBarBack::IsHidden() const { return KaraokeIsHeldHidden(back) ? 1 : 0; }

// ---- mood indicator

KaraokeCSEMarker::KaraokeCSEMarker(int32_t layout, int32_t variant) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // Zones run against the object numbers: zones 0, 1 and 2 are objects 3, 2 and 1, or 6, 5 and 4
    // for a nonzero variant.
    const int32_t base = variant != 0 ? 6 : 3;
    for (int32_t z = 0; z < 3; ++z) {
        zones[z] = new CSEObj(layout, base - z, 1);
        KaraokeStopWithPause(zones[z]);
    }
}
KaraokeCSEMarker::~KaraokeCSEMarker() {
    for (CSEObj*& obj : zones) DeleteObj(obj);
}
void KaraokeCSEMarker::Hide() {
    for (CSEObj* obj : zones) KaraokeHoldHide(obj);
}
void KaraokeCSEMarker::Show() {
    // Only the current zone comes back; with no valid zone set, nothing is shown.
    if (zone >= 0 && zone <= 2) KaraokeShowObj(zones[zone]);
}
void KaraokeCSEMarker::PauseWithGame() {
    for (CSEObj* obj : zones) KaraokeStopWithPause(obj);
}
// The zone being left plays animation 3 while the new one plays 1 with 2 queued. A number outside
// 0 to 2 is ignored and the current zone stays.
void KaraokeCSEMarker::SetZone(int32_t z) {
    if (z < 0 || z > 2) return;
    if (zone >= 0 && zone <= 2) PlayAnim(zones[zone], 3);
    CSEObj* next = zones[z];
    // A zone hidden by Hide only needs showing, while one still on screen is restarted and the
    // run-paused flag is then cleared on all zones.
    if (KaraokeIsHeldHidden(next)) {
        KaraokeShowObj(next);
    } else {
        next->Restart(0);
        for (CSEObj* obj : zones) KaraokeStopWithPause(obj);
    }
    next->SetAnim(1, 0);
    next->SetNextAnim(2, 0);
    // Stored last, because the lines above still need the zone being left.
    zone = z;
}

}  // namespace mng_karaoke
