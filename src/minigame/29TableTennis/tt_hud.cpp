/*
 * Runs the match's on-screen elements: heat bar, serve gauge, score board, ranking count, rally
 * count and button prompts. An element joins the global list when constructed and leaves it when
 * destroyed; the list updates and draws its elements, and deletes one whose Update returns false.
 * Most elements only steer animations and nodes of shared layout objects, keeping bits in shown so
 * that an animation starts on a change and not on every call. The serve gauge instead draws its
 * own quads. Layout lookups give null until the layout is built, and the small helpers accept that
 * null.
 */
#include "src/minigame/29TableTennis/tt_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/input_mouse.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/render_target/render_target.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/wanderer/random15.h"

namespace {
// One sixtieth of the bar for each update.
constexpr float kTTennisGaugeRate = 0.016666668f;
constexpr int32_t kTTennisHudTextSize = 45056;

CSEObj* TTennisHudObject(int32_t n) { return MGTTennisInfoList::MainObj(n); }

// An animation followed by another, the object shown. The layout is set up held: a played animation runs.
void TTennisPlay(CSEPlayState* o, int32_t a, int32_t then = -1) {
    if (o == nullptr) return;
    o->SetAnim(a, 0);
    o->m_flags &= ~kCseHeld;
    if (then >= 0) o->SetNextAnim(then, 0);
    o->SetHidden(0);
}
// Queues no following animation and leaves the hidden state alone, so an object that was hidden
// stays hidden.
void TTennisPlayOut(CSEPlayState* o, int32_t a) {
    if (o == nullptr) return;
    o->SetAnim(a, 0);
    o->m_flags &= ~kCseHeld;
}
void TTennisShowObj(CSEPlayState* o, bool shown) {
    if (o != nullptr) o->SetHidden(shown ? 0 : 1);
}
// Holds a node at one frame. The digit nodes are used with the frame number equal to the digit,
// and the node is shown again because an earlier count may have hidden it.
void TTennisFreeze(CSEPlayState* o, uint32_t node, float frame) {
    if (o == nullptr) return;
    o->SetNodeTime(node, frame);
    o->SetNodeHidden(node, 0);
}
void TTennisHideNode(CSEPlayState* o, uint32_t node) {
    if (o != nullptr) o->SetNodeHidden(node, 1);
}
// The screen position of a node of an object, evaluated now.
bool TTennisNodeAt(CSEPlayState* o, uint32_t node, float at[2]) {
    if (o == nullptr || o->FindNode(node) == nullptr) return false;
    o->AttachNodePosition(node, at, 1);
    o->Evaluate();
    return true;
}
// When the source or its node is missing, the object keeps its old position.
void TTennisPlaceAt(CSEPlayState* o, CSEPlayState* source, uint32_t node) {
    float at[2] = {0.0f, 0.0f};
    if (o != nullptr && TTennisNodeAt(source, node, at)) o->SetPosition(at[0], at[1]);
}
void TTennisPrintAt(CSEObj* o, uint32_t node, const char* text) {
    if (o == nullptr || text == nullptr || g_pFont == nullptr) return;
    o->SetupFontFromNode(node, 0);
    g_pFont->SetSize(kTTennisHudTextSize);
    // The text goes in as an argument, so a percent sign in a name is printed as it stands.
    g_pFont->Printf("%s", text);
}
// The mouse stops the charge with its left button while the keyboard and mouse are the active device or
// the mouse is in use.
bool TTennisMouseStop() {
    // The pointer is loaded once, so the null test and the call use the same mouse.
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->GetButtonHeld(0) != 0 && TTennisMouseCounts();
}
}  // namespace

// A replaceable hook; with null here a running charge is never stopped by input.
bool (*MGTTennisInfoServePower::stopPressed)() = [] { return g_TTennisInput.confirmPressed || TTennisMouseStop(); };

// Without a list the element still exists, but nothing updates, draws or deletes it for its
// creator.
MGTTennisInfoBase::MGTTennisInfoBase() {
    if (g_TTennis.infos != nullptr) g_TTennis.infos->elements.push_back(this);
}
MGTTennisInfoBase::~MGTTennisInfoBase() {
    MGTTennisInfoList* list = g_TTennis.infos;
    if (list == nullptr) return;
    auto it = std::find(list->elements.begin(), list->elements.end(), this);
    if (it == list->elements.end()) return;
    // If the element the walk would visit next is the one going away, the walk has to step past it
    // before the erase invalidates its position. With A, B, C, when A's update destroys B, next_
    // moves from B to C.
    if (list->updating_ && list->next_ == it) ++list->next_;
    list->elements.erase(it);
}

MGTTennisInfoList::MGTTennisInfoList() { g_TTennis.infos = this; }
// Each element's destructor removes it from the list through g_TTennis.infos. The global entry
// must therefore stay set until the loop is done, or front() would give the same deleted element
// again.
MGTTennisInfoList::~MGTTennisInfoList() {
    while (!elements.empty()) delete elements.front();
    if (g_TTennis.infos == this) g_TTennis.infos = nullptr;
}
void MGTTennisInfoList::Update(float dt) {
    // Walks the list itself, no copy: an element destroyed on the way moves the walk past itself.
    updating_ = true;
    for (auto it = elements.begin(); it != elements.end(); it = next_) {
        // Kept in a member and not in a local, so that an element's destructor can correct it
        // during the walk.
        next_ = std::next(it);
        MGTTennisInfoBase* e = *it;
        // False from Update is how an element asks to be destroyed; the pointer must not be used
        // after this.
        if (!e->Update(dt)) delete e;
    }
    updating_ = false;
}
// The draw walks have no such protection as Update has, so no element may be destroyed while
// drawing.
void MGTTennisInfoList::Draw2DDepth() {
    for (MGTTennisInfoBase* e : elements) e->Draw2DDepth();
}
void MGTTennisInfoList::Draw2D() {
    for (MGTTennisInfoBase* e : elements) e->Draw2D();
}
CSEObj* MGTTennisInfoList::MainObj(int32_t n) {
    const MGTTennisLoader* l = g_TTennis.loader;
    return l != nullptr && l->mainLayout != nullptr && l->mainLayout->IsBuilt() ? l->mainLayout->GetObj(n) : nullptr;
}
CSEObj* MGTTennisInfoList::RankingObj(int32_t n) {
    const MGTTennisLoader* l = g_TTennis.loader;
    return l != nullptr && l->rankingLayout != nullptr && l->rankingLayout->IsBuilt() ? l->rankingLayout->GetObj(n) : nullptr;
}
// The layout slot needed to make further instances of its objects, or -1 while the layout is not
// built.
int32_t MGTTennisInfoList::MainSlot() {
    const MGTTennisLoader* l = g_TTennis.loader;
    return l != nullptr && l->mainLayout != nullptr && l->mainLayout->IsBuilt() ? l->mainLayout->GetSlot() : -1;
}

// The opening animation plays on the first show and again at 10 and 100, when the number gains a
// digit. Nodes 1, 8 and 17 are the one, two and three digit groups, and each digit is written to
// two nodes: 47 puts 7 in nodes 10 and 14, and 4 in nodes 11 and 15.
void ShowTTennisRallyCount(int32_t* shownWord, uint32_t n, CSEPlayState* c) {
    if (*shownWord == 0 || n == 10 || n == 100) {
        TTennisPlay(c, 0, 1);
        *shownWord = 1;
    }
    if (c == nullptr) return;
    // Three digits are all there is room for, so 1200 shows as 999.
    n = std::min<uint32_t>(n, 999);
    const auto freeze = [c](uint32_t node, uint32_t digit) { TTennisFreeze(c, node, static_cast<float>(digit)); };
    if (n < 10) {
        for (uint32_t node : {8u, 10u, 11u, 17u, 19u, 20u, 21u}) TTennisHideNode(c, node);
        c->SetNodeHidden(1, 0);
        freeze(3, n);
        freeze(6, n);
    } else if (n < 100) {
        for (uint32_t node : {1u, 3u, 17u, 19u, 20u, 21u}) TTennisHideNode(c, node);
        c->SetNodeHidden(8, 0);
        freeze(10, n % 10);
        freeze(11, n / 10);
        freeze(14, n % 10);
        freeze(15, n / 10);
    } else {
        for (uint32_t node : {1u, 3u, 8u, 10u, 11u}) TTennisHideNode(c, node);
        c->SetNodeHidden(17, 0);
        freeze(19, n % 10);
        freeze(20, n / 10 % 10);
        freeze(21, n / 100);
        freeze(24, n % 10);
        freeze(25, n / 10 % 10);
        freeze(26, n / 100);
    }
}

// Does nothing when the count is already hidden. Clearing the word makes the next show play the
// opening animation again.
void HideTTennisRallyCount(int32_t* shownWord, CSEPlayState* c) {
    if (*shownWord == 0) return;
    TTennisPlayOut(c, 2);
    *shownWord = 0;
}

MGTTennisInfoHeat::~MGTTennisInfoHeat() {
    if (g_TTennis.heat == this) g_TTennis.heat = nullptr;
}

// Makes the single heat element on first use and returns the same one afterwards. The list deletes
// it, and its destructor clears the global entry, so a later call can make a new one.
MGTTennisInfoHeat* MGTTennisInfoHeat::Show() {
    if (g_TTennis.heat == nullptr) {
        g_TTennis.heat = new (std::nothrow) MGTTennisInfoHeat;
        if (g_TTennis.heat == nullptr) return nullptr;
    }
    g_TTennis.heat->ShowOnce();
    return g_TTennis.heat;
}

// Bit 1 of shown stands for objects 0 and 2, bit 2 for object 4, which runs while the level is
// full, and bit 4 for object 1, which runs while the bar climbs.
void MGTTennisInfoHeat::ShowOnce() {
    if ((shown & 1u) != 0) return;
    shown |= 1u;
    TTennisPlay(TTennisHudObject(0), 0, 1);
    TTennisPlay(TTennisHudObject(2), 1, 4);
    // Hide clears the bits but keeps the level, so a bar that was full has to start its full
    // effect again here.
    if (target >= 1.0f) {
        TTennisPlay(TTennisHudObject(4), 0, 3);
        shown |= 2u;
    }
}

// Plays the gauge out but keeps the element and its levels, so Show can bring it back.
void MGTTennisInfoHeat::Hide() {
    MGTTennisInfoHeat* h = g_TTennis.heat;
    if (h == nullptr) return;
    if ((h->shown & 1u) != 0) {
        TTennisPlayOut(TTennisHudObject(0), 2);
        TTennisPlayOut(TTennisHudObject(2), 2);
    }
    if ((h->shown & 4u) != 0) TTennisShowObj(TTennisHudObject(1), false);
    if ((h->shown & 2u) != 0) TTennisPlayOut(TTennisHudObject(4), 2);
    h->shown = 0;
}

void MGTTennisInfoHeat::SetLevel(float x) {
    // Compared with the old target, so this must come before the assignment. Going from 0.4 to 0.6
    // starts the climbing effect, while a drop does not.
    if (x > target && (shown & 4u) == 0) {
        TTennisPlay(TTennisHudObject(1), 3);
        shown |= 4u;
    }
    target = x;
    // Only crossing 1.0 changes the full effect; repeated calls on the same side of it leave the
    // animation running undisturbed.
    if (x < 1.0f && (shown & 2u) != 0) {
        TTennisPlayOut(TTennisHudObject(4), 2);
        shown &= ~2u;
    } else if (x >= 1.0f && (shown & 2u) == 0) {
        TTennisPlay(TTennisHudObject(4), 0, 3);
        shown |= 2u;
    }
}

// Moves by a fixed step for each call and ignores the time passed in, so going from 0 to 0.5 takes
// 30 calls.
bool MGTTennisInfoHeat::Update(float) {
    // A step that leaves less than a rounding error of the rate arrives: 60 calls cross the whole bar.
    const float reach = kTTennisGaugeRate * 1.0001f;
    // Landing exactly on the target stops the bar swinging around it, and the equality test below
    // depends on it.
    if (std::fabs(target - displayed) <= reach) displayed = target;
    else displayed += displayed < target ? kTTennisGaugeRate : -kTTennisGaugeRate;
    if (displayed == target && (shown & 4u) != 0) {
        TTennisShowObj(TTennisHudObject(1), false);
        shown &= ~4u;
    }
    // The frame is set only once the looping animation 4 has taken over, so the opening animation
    // is left alone. A displayed level of 0.5 gives frame 155.
    if (CSEObj* bar = TTennisHudObject(2))
        if (bar->IsPlaying() && bar->m_animId == 4) bar->SetNodeTime(1, displayed * 310.0f);
    return true;
}

// Below ten the single centre node 2 is used; from ten on, node 4 holds the ones and node 5 the
// tens. So 12 puts 2 in node 4 and 1 in node 5.
void SetTTennisPointDigits(CSEPlayState* d, uint32_t n) {
    if (d == nullptr) return;
    if (n < 10) {
        TTennisFreeze(d, 2, static_cast<float>(n));
        TTennisHideNode(d, 4);
        TTennisHideNode(d, 5);
        return;
    }
    TTennisHideNode(d, 2);
    TTennisFreeze(d, 4, static_cast<float>(n % 10));
    // Hundreds are dropped, and a tens digit of zero is hidden.
    const uint32_t tens = n / 10 % 10;
    if (tens != 0) TTennisFreeze(d, 5, static_cast<float>(tens));
    else TTennisHideNode(d, 5);
}

MGTTennisInfoServePower::MGTTennisInfoServePower() { phase = static_cast<float>(Random15()) / 32767.0f; }

// The constructor has already put the gauge in the list, which deletes it once it has faded out;
// the returned pointer does not own it.
MGTTennisInfoServePower* MGTTennisInfoServePower::Create() {
    auto* gauge = new (std::nothrow) MGTTennisInfoServePower;
    if (gauge != nullptr) gauge->Setup();
    return gauge;
}

// Makes the gauge visible but does not start the charge; Start does that.
void MGTTennisInfoServePower::Setup() {
    pulse = 1.0f;
    pop = 1.5f;
    visible = 1;
    alpha = 1.0f;
    // The pictures are those the nodes show once evaluated.
    const auto picture = [](int32_t object, uint32_t node, float* uv) {
        CSEObj* o = TTennisHudObject(object);
        // The -1 marks a missing picture: without the frame Draw2D draws nothing, and without the
        // overlay it skips only that.
        if (o == nullptr) return -1;
        o->Evaluate();
        return o->GetNodePicture(uv, node);
    };
    frameTexture = picture(9, 196710, frameUv);
    overlayTexture = picture(10, 196711, overlayUv);
}

// The period is counted in the same unit as the dt given to Update.
void MGTTennisInfoServePower::Start(float framesPeriod) {
    period = framesPeriod;
    charging = 1;
    elapsed = 0.0f;
    if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayServeGaugeStart();
}

// Half a sine wave: with a period of 60 the level is about 0.71 at 15, full at 30 and back to zero
// at 60. The outer clamp removes the tiny negative value that rounding can give at the end, and a
// period of zero gives level 0.
float MGTTennisInfoServePower::GetLevel() const {
    const float u = period > 0.0f ? std::clamp(elapsed / period, 0.0f, 1.0f) : 0.0f;
    return std::clamp(std::sin(3.14159265f * u), 0.0f, 1.0f);
}

bool MGTTennisInfoServePower::Update(float dt) {
    // The liquid scrolls faster as it fills, at twice the empty speed when full.
    phase += (GetLevel() + 1.0f) * dt / 30.0f;
    alpha = std::clamp(alpha + (visible != 0 ? dt / 6.0f : -dt / 6.0f), 0.0f, 1.0f);
    if (charging != 0) {
        // The stop is tested before time advances, so the level keeps the value of the previous
        // update, the one last drawn. After that elapsed no longer moves and GetLevel stays fixed.
        if (stopPressed != nullptr && stopPressed()) {
            charging = 0;
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayServeGaugeStop();
            // The flash already decays once below in this same call, from 4 to 3.58.
            pulse = 4.0f;
        } else {
            // Without a stop the time rests at the end of the period, where the level is zero
            // again.
            elapsed = std::min(elapsed + dt, period);
        }
    }
    pulse = (pulse - 1.0f) * 0.86f + 1.0f;
    // The opening size of 1.5 shrinks to 1 in six updates, whatever dt is.
    pop = std::max(1.0f, pop - 1.0f / 12.0f);
    // A hidden gauge lives on until its fade ends, about six units of dt from full, and is then
    // deleted by the list.
    return visible != 0 || alpha > 0.0f;
}

namespace {
// The size of this struct is the stride given to gs_begin_quads, so the two change together.
struct TTennisGaugeVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// One screen quad (left, top, right, bottom) with its texture rectangle, under a render state.
void TTennisGaugeQuad(const float rect[4], const float uv[4], uint32_t colour, int32_t texture, int32_t state) {
    vqd::gs_set_render_state(state, 3);
    vqd::gs_set_blend_mode(3);
    vqd::gs_set_texture(static_cast<uint32_t>(texture));
    auto* v = static_cast<TTennisGaugeVertex*>(vqd::gs_begin_quads(4, sizeof(TTennisGaugeVertex)));
    if (v == nullptr) return;
    v[0] = {rect[0], rect[1], 0.0f, colour, uv[0], uv[1]};
    v[1] = {rect[2], rect[1], 0.0f, colour, uv[2], uv[1]};
    v[2] = {rect[2], rect[3], 0.0f, colour, uv[2], uv[3]};
    v[3] = {rect[0], rect[3], 0.0f, colour, uv[0], uv[3]};
    vqd::gs_end_quads();
}
}  // namespace

void MGTTennisInfoServePower::Draw2D() {
    if (frameTexture < 0) return;
    const float tw = static_cast<float>(vqd::gs_get_texture_width(frameTexture));
    const float th = static_cast<float>(vqd::gs_get_texture_height(frameTexture));
    // Size on screen is the picture's share of its texture in pixels: half of a 512 wide texture
    // gives 256, or 384 while pop is 1.5.
    const float w = (frameUv[2] - frameUv[0]) * tw * pop, h = (frameUv[3] - frameUv[1]) * th * pop;
    const float sw = CRenderTarget::GetWidth(2), sh = CRenderTarget::GetHeight(2);
    const float frame[4] = {(sw - w) * 0.5f, (sh - h) * 0.5f, (sw + w) * 0.5f, (sh + h) * 0.5f};
    // White with the fade in the top byte; alpha 0.5 becomes 0x7FFFFFFF.
    const uint32_t colour = static_cast<uint32_t>(static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) << 24 | 0xFFFFFFu;
    TTennisGaugeQuad(frame, frameUv, colour, frameTexture, 241);
    // The liquid: its top rises from the bottom with the level, brighter and whiter as it fills.
    const float k = GetLevel();
    static const float low[4] = {0.25f, 0.5f, 1.0f, 0.0f}, full[4] = {0.5f, 1.0f, 2.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const float tint = (low[i] + (full[i] - low[i]) * k) * pulse;
        fillConstants[0][i] = tint * 0.5f;
        fillConstants[1][i] = tint;
        fillConstants[2][i] = -0.4f * phase;
    }
    // Has to follow the loop, which writes zero into this place because both colours end in zero.
    fillConstants[0][3] = alpha;
    // Only the lower part is drawn, and the texture is cut by the same amount so that it is not
    // squashed. At level 0.25 with a frame 200 high, the quad is the bottom 50 and its v starts at
    // 0.75.
    const float fill[4] = {frame[0], frame[3] - (frame[3] - frame[1]) * k, frame[2], frame[3]};
    const float fillUv[4] = {0.0f, 1.0f - k, 1.0f, 1.0f};
    const int32_t water = g_TTennis.loader != nullptr ? g_TTennis.loader->GetWaterMapId() : -1;
    // The liquid's shader reads its two colours and its scroll from the 2-D passes' pixel registers.
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        vqd::gs_write_ps_registers(c, kTTennisFillRegister, &fillConstants[0][0], 3);
    }
    TTennisGaugeQuad(fill, fillUv, colour, water, 242);
    // Drawn last so that it lies over the liquid.
    if (overlayTexture >= 0) TTennisGaugeQuad(frame, overlayUv, colour, overlayTexture, 241);
    // The quads leave blend mode 3 set, so it is put back to 0 for whatever is drawn next.
    vqd::gs_set_blend_mode(0);
}

// Needs the main layout built and its board object present, otherwise there is no element. The
// board is shared with the layout, while the digits and badges are new instances that this element
// owns.
MGTTennisInfoPoint* MGTTennisInfoPoint::Create() {
    const int32_t slot = MGTTennisInfoList::MainSlot();
    CSEObj* board = TTennisHudObject(5);
    if (slot < 0 || board == nullptr) return nullptr;
    auto* p = new (std::nothrow) MGTTennisInfoPoint;
    if (p == nullptr) return nullptr;
    // Each instance stands at its place on the board: digits at 327703/327704, badges at 327705-327708.
    const auto make = [&](int32_t object, uint32_t place) -> CSEObj* {
        CSEObj* o = new (std::nothrow) CSEObj(slot, object, 0);
        if (o != nullptr) TTennisPlaceAt(o, board, place);
        return o;
    };
    bool all = true;
    for (int32_t side = 0; side < 2; ++side) {
        // Places run side by side: side 1 with badge 0 gives 327707. The &= goes on after a
        // failure, and the delete below releases whatever was made.
        for (int32_t k = 0; k < 2; ++k) all &= (p->badges[side][k] = make(7, 327705u + static_cast<uint32_t>(side * 2 + k))) != nullptr;
        all &= (p->digits[side] = make(6, 327703u + static_cast<uint32_t>(side))) != nullptr;
    }
    if (!all) {
        delete p;
        return nullptr;
    }
    return p;
}

// Null entries are fine here, which is what lets Create delete a half-built element.
MGTTennisInfoPoint::~MGTTennisInfoPoint() {
    for (auto& side : badges)
        for (CSEObj*& o : side) delete o, o = nullptr;
    for (CSEObj*& o : digits) delete o, o = nullptr;
}

// Shows one badge for each game won, at most two, and none while the board is hidden. With one
// game won only badge 0 is visible.
void MGTTennisInfoPoint::RefreshBadges() {
    for (int32_t side = 0; side < 2; ++side)
        for (uint32_t k = 0; k < 2; ++k)
            TTennisShowObj(badges[side][k], (shown & 1u) != 0 && k < std::min<uint32_t>(games[side], 2));
}

void MGTTennisInfoPoint::Show() {
    if ((shown & 1u) == 0) {
        // Set before RefreshBadges, which reads this bit to decide whether badges may be seen.
        shown |= 1u;
        TTennisShowObj(TTennisHudObject(5), true);
        RefreshBadges();
        for (CSEObj* d : digits) TTennisPlay(d, 0, 1);
    }
    // Outside the test, so the server mark comes back on every call even when the board was
    // already up.
    TTennisShowObj(TTennisHudObject(8), true);
}

void MGTTennisInfoPoint::Hide() {
    if ((shown & 1u) != 0) {
        shown &= ~1u;
        TTennisShowObj(TTennisHudObject(5), false);
        RefreshBadges();
        // The digits play their closing animation, while the board and the badges vanish at once.
        for (CSEObj* d : digits) TTennisPlayOut(d, 2);
    }
    TTennisShowObj(TTennisHudObject(8), false);
}

void MGTTennisInfoPoint::SetPoints(int32_t side, uint32_t n) { SetTTennisPointDigits(digits[side & 1], n); }

// The count is kept while the board is hidden and appears with the next Show.
void MGTTennisInfoPoint::SetGames(int32_t side, uint32_t n) {
    games[side & 1] = n;
    RefreshBadges();
}

// Moves the mark to the server's place before showing it, and shows it whether or not the board is
// up. Any side other than 0 uses the second place.
void MGTTennisInfoPoint::SetServer(int32_t side) {
    server = side;
    CSEObj* mark = TTennisHudObject(8);
    TTennisPlaceAt(mark, TTennisHudObject(5), side == 0 ? 327701u : 327702u);
    TTennisShowObj(mark, true);
}

// A side whose name is null prints nothing.
void MGTTennisInfoPoint::Draw2DDepth() {
    if ((shown & 1u) == 0) return;
    for (int32_t side = 0; side < 2; ++side) TTennisPrintAt(TTennisHudObject(5), 327709u + static_cast<uint32_t>(side), names[side]);
}

MGTTennisInfoRankingPoint* MGTTennisInfoRankingPoint::Create() { return new (std::nothrow) MGTTennisInfoRankingPoint; }

void MGTTennisInfoRankingPoint::Show() {
    if ((shown & 1u) != 0) return;
    shown |= 1u;
    CSEObj* board = MGTTennisInfoList::RankingObj(0);
    // Placed again on each show, before the animation starts, from node 256 of object 2.
    TTennisPlaceAt(board, MGTTennisInfoList::RankingObj(2), 256);
    TTennisPlay(board, 0, 1);
}

void MGTTennisInfoRankingPoint::Hide() {
    if ((shown & 1u) == 0) return;
    shown &= ~1u;
    TTennisPlayOut(MGTTennisInfoList::RankingObj(0), 2);
}

// Can be called while hidden; the text waits for the next draw with the board shown.
void MGTTennisInfoRankingPoint::SetCount(uint32_t n) { std::snprintf(text, sizeof text, "%u", n); }

void MGTTennisInfoRankingPoint::Draw2DDepth() {
    if ((shown & 1u) != 0) TTennisPrintAt(MGTTennisInfoList::RankingObj(0), 11, text);
}

// A null player is allowed, and then the heat prompt never appears.
MGTTennisInfoButton* MGTTennisInfoButton::Create(MGTTennisHumanPlayer* p) {
    auto* button = new (std::nothrow) MGTTennisInfoButton;
    if (button != nullptr) button->player = p;
    return button;
}

bool MGTTennisInfoButton::Update(float) {
    if (shown == 0) return true;
    CSpriteCommand command;
    const MGTTennisHumanPlayer* p = player;
    // The heat prompt needs both flags, a full heat gauge, no result yet and more than a fifteenth
    // on the ball clock before the path ends. With an end time of 2.0 it disappears at about
    // 1.933.
    if (p != nullptr && (p->flags & (kTTennisMayUseHeat | kTTennisInPlay)) == (kTTennisMayUseHeat | kTTennisInPlay) &&
        p->heat >= 1.0f && GetTTennisBallClock() < p->pathEndTime - 0.06666667f && p->result == kTTennisResultNone)
        command.SetParam(3, 35);
    if (prompt != 0) command.SetParam(5, 3);
    // Submitted on every update while shown, even when neither prompt was set.
    command.Submit();
    return true;
}
