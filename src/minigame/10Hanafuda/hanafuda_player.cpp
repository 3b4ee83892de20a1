/*
 * Turns pad and mouse input into the human's choice of hand card and field card, and draws the
 * frames that mark them. The round's states drive it: BeginTurn settles the cursor, ChooseHandCard
 * is polled until it sets decided, PrepareFieldChoice then places the field frame, and
 * ChooseFieldCard is polled when several field cards match. The chosen slot, its card and a copy
 * of its table position are stored separately, so a change to the hand leaves them stale until
 * MoveCursor runs again. Drawing projects those stored positions onto the screen.
 */
#include "src/minigame/10Hanafuda/hanafuda_player.h"

#include <cmath>
#include <cstring>

#include "engine/gs/gs_render.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/input/input_mouse.h"
#include "port/display_info_request.h"
#include "src/cse/sprite.h"
#include "src/fighter/name_key.h"
#include "src/input_device_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mngHanafuda {

namespace {

constexpr int32_t kFrameUvMode = 5;

// Null while there is no game. MatchingSlots then returns 0, which keeps PrepareFieldChoice and
// DrawMatches from reaching through the null table.
CCardTable* HumanTable() {
    CHanafudaGame* game = GetHanafudaGame();
    return game != nullptr ? game->table : nullptr;
}

uint32_t FindFrameTexture(const char* name) {
    uint8_t key[32];
    return uint32_t(vqd::gs_find_resource_by_key(MakeNameKey(key, name), 1));
}

void CopyPoint(float to[4], const float from[4]) { std::memcpy(to, from, 4 * sizeof(float)); }

void PlayCursorCue() { snd_cue::Play(kCursorCue, nullptr, 0, 0); }

}  // namespace

// On false, x and y keep the values the caller gave them, so the result has to be tested before
// drawing.
bool TableToScreen(const float at[4], float* x, float* y) {
    float screen[2] = {};
    if (!ProjectTablePoint(at, screen)) return false;
    *x = screen[0];
    *y = screen[1];
    // The reference is 1280 x 720; a smaller window (800 x 600 at least) shrinks the place with it.
    const float w = Brix::display_size.width;
    const float h = Brix::display_size.height;
    // One short side is enough to scale both axes. At 800 x 600 the point (640, 360) becomes (400,
    // 300); at 1024 x 768 it becomes (512, 384), because the height factor is then 768 / 720,
    // above one.
    if (w > 0.0f && h > 0.0f && (w < 1280.0f || h < 720.0f)) {
        *x *= (w < 800.0f ? 800.0f : w) / 1280.0f;
        *y *= (h < 600.0f ? 600.0f : h) / 720.0f;
    }
    return true;
}

void DrawFrameAt(uint32_t texture, float x, float y, float width, float height) {
    CSprite sprite;
    sprite.SetUvMode(kFrameUvMode);
    sprite.SetSize(width, height);
    sprite.SetTextureHandle(int32_t(texture));
    sprite.SetBlendMode(1);
    sprite.m_x = x;
    sprite.m_y = y;
    sprite.DrawDirect(0);
    // The blend mode is shared drawing state, so it goes back to 0 for whatever is drawn next.
    vqd::gs_set_blend_mode(0);
}

void DrawTableFrame(uint32_t texture, const float at[4], float width, float height) {
    float x = 0.0f, y = 0.0f;
    if (TableToScreen(at, &x, &y)) DrawFrameAt(texture, x, y, width, height);
}

CHanafudaPlayer::CHanafudaPlayer() : CHanafudaAgent(0, 3, 0) {
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kHanafudaListenerRow);
    // Both frames start on the first hand slot, so they have a place on the table before any
    // cursor move.
    if (CCardTable* table = HumanTable(); table != nullptr) {
        CopyPoint(cursorPosition, table->HandSlot(0, 0)->position);
        CopyPoint(fieldCursorPosition, table->HandSlot(0, 0)->position);
    }
    handFrame = FindFrameTexture(kHandFrameTextureName);
    matchFrame = FindFrameTexture(kMatchFrameTextureName);
}

CHanafudaPlayer::~CHanafudaPlayer() {
    // Detaching comes before the delete, so the device manager is not left with a pointer to a
    // freed listener.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    listener = nullptr;
}

// A slot the table does not know leaves the cursor as it was. An empty slot is accepted and makes
// chosenHandCard null, so callers that need a card test the slot first.
void CHanafudaPlayer::MoveCursor(int32_t slot) {
    CCardTable* table = HumanTable();
    CardHandSlot* hand = table != nullptr ? table->HandSlot(0, slot) : nullptr;
    if (hand == nullptr) return;
    chosenHandSlot = slot;
    CopyPoint(cursorPosition, hand->position);
    chosenHandCard = hand->card;
}

void CHanafudaPlayer::BeginTurn() {
    CHanafudaAgent::BeginTurn();
    CCardTable* table = HumanTable();
    if (table == nullptr) return;
    // The hand closes up after a card is played; a cursor beyond its end steps back onto the last card.
    if (table->HandSlot(0, chosenHandSlot) == nullptr || table->HandSlot(0, chosenHandSlot)->card == nullptr) {
        // One step is enough because a turn takes at most one card from the hand. With five cards
        // and the cursor on slot 4, playing one leaves slots 0 to 3 filled and the cursor goes to
        // 3.
        if (chosenHandSlot > 0) --chosenHandSlot;
        if (table->HandSlot(0, chosenHandSlot) == nullptr || table->HandSlot(0, chosenHandSlot)->card == nullptr) return;
    }
    // Needed even when the slot number did not change: closing up the hand may have put another
    // card into it.
    MoveCursor(chosenHandSlot);
}

void CHanafudaPlayer::ChooseHandCard() {
    CCardTable* table = HumanTable();
    if (table == nullptr) return;
    auto held = [&](int32_t slot) {
        const CardHandSlot* hand = table->HandSlot(0, slot);
        return hand != nullptr && hand->card != nullptr;
    };
    // The highest filled slot, or -1 for an empty hand; moving left from slot 0 jumps here.
    int32_t last = -1;
    for (int32_t i = 0; i < kHandSlots; ++i)
        if (held(i)) last = i;
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr) {
        if (mouse->HitTestGrid(1, 8, 0, 0, 525, 134, 70, 108, 19, 19, &handPointed[0], &handPointed[1], false, 0, 0,
                               0)) {
            // Skipping the slot already chosen keeps the cue from sounding on and on while the
            // pointer rests on one card.
            const int32_t slot = handPointed[1];
            if (slot >= 0 && slot < kHandSlots && held(slot) && slot != chosenHandSlot) {
                MoveCursor(slot);
                PlayCursorCue();
            }
        }
    }
    // Holding a direction stops at the end of the hand, and a fresh press is needed to wrap. With
    // cards in slots 0 to 5, holding right from 3 runs to 4 and 5, where wrapStop mutes the
    // repeats; pressing right again clears it and goes to 0.
    if (ButtonsPressed(listener, kPadMenuLeft | kPadMenuRight) != 0) wrapStop = 0;
    const uint32_t repeat = wrapStop != 0 ? 0 : ButtonsRepeated(listener, kPadMenuLeft | kPadMenuRight);
    if ((repeat & kPadMenuLeft) != 0) {
        if (chosenHandSlot <= 0) {
            if (last >= 0) MoveCursor(last);
        } else if (held(chosenHandSlot - 1)) {
            MoveCursor(chosenHandSlot - 1);
            if (chosenHandSlot == 0) wrapStop = 1;
        }
        PlayCursorCue();
    } else if ((repeat & kPadMenuRight) != 0) {
        // The hand has no gaps, so an empty next slot means the cursor is on the last card and
        // wraps to the first.
        if (chosenHandSlot + 1 < kHandSlots && held(chosenHandSlot + 1)) {
            MoveCursor(chosenHandSlot + 1);
            if (chosenHandSlot == last) wrapStop = 1;
        } else {
            MoveCursor(0);
        }
        PlayCursorCue();
    }
    // The card under the cursor is the one played, whatever the cursor last saw in its slot.
    if (ConfirmPressed(listener) && held(chosenHandSlot)) {
        MoveCursor(chosenHandSlot);
        decided = 1;
    }
}

// Entries past the returned count are left unwritten, so slots[0] may be read only when the count
// is above 0.
int32_t CHanafudaPlayer::MatchingSlots(int32_t slots[16]) const {
    CCardTable* table = HumanTable();
    int32_t n = 0;
    for (int32_t i = 0; table != nullptr && chosenHandCard != nullptr && i < kFieldSlots; ++i) {
        const CCard* card = table->field[i].card;
        if (card != nullptr && card->month == chosenHandCard->month) slots[n++] = i;
    }
    return n;
}

void CHanafudaPlayer::PrepareFieldChoice() {
    CHanafudaAgent::PrepareFieldChoice();
    int32_t slots[16];
    if (MatchingSlots(slots) > 0) CopyPoint(fieldCursorPosition, HumanTable()->field[slots[0]].position);
}

// The caller has to make sure that the table exists and the slot is in range. The card stored here
// is the one StateChooseField takes as its capture target.
void CHanafudaPlayer::PointField(int32_t slot) {
    CCardTable* table = HumanTable();
    chosenFieldCard = table->field[slot].card;
    CopyPoint(fieldCursorPosition, table->field[slot].position);
}

void CHanafudaPlayer::ChooseFieldCard() {
    CCardTable* table = HumanTable();
    if (table == nullptr || chosenHandCard == nullptr) return;
    if (InputMouse* mouse = ActiveMouse(); mouse != nullptr) {
        if (mouse->HitTestGrid(2, 8, 0, 0, 234, 337, 68, 110, 20, 20, &fieldPointed[0], &fieldPointed[1], false, 0, 0,
                               0)) {
            CardFieldSlot* slot = table->FieldSlot(fieldPointed[0], fieldPointed[1]);
            if (slot != nullptr && slot->card != nullptr && slot->card->month == chosenHandCard->month) {
                // Field slots are numbered down the two rows, then across: row 1, column 3 is slot
                // 2 * 3 + 1 = 7.
                const int32_t index = 2 * fieldPointed[1] + fieldPointed[0];
                PointField(index);
                fieldCursorSide = fieldCursorSide == 0 ? 1 : 0;
                if (index != chosenFieldSlot) {
                    chosenFieldSlot = index;
                    PlayCursorCue();
                }
            }
        }
    }
    // The pad switches between the first two matches; a third is reached by the mouse only.
    if (ButtonsPressed(listener, kPadMenuLeft | kPadMenuRight | kPadMenuUp | kPadMenuDown) != 0) {
        int32_t slots[16];
        if (MatchingSlots(slots) >= 2) {
            fieldCursorSide = fieldCursorSide == 1 ? 0 : 1;
            // The side is an index into the match list, not a field slot: with matches in slots 2
            // and 5, side 0 gives slot 2 and side 1 gives slot 5.
            chosenFieldSlot = slots[fieldCursorSide];
            PointField(chosenFieldSlot);
        }
        PlayCursorCue();
    }
    if (ConfirmPressed(listener)) decided = 1;
}

void CHanafudaPlayer::DrawHandCursor() {
    DrawTableFrame(handFrame, cursorPosition, kCursorFrameWidth, kCursorFrameHeight);
}

void CHanafudaPlayer::DrawFieldCursor() {
    DrawTableFrame(matchFrame, fieldCursorPosition, kCursorFrameWidth, kCursorFrameHeight);
}

void CHanafudaPlayer::DrawMatches() {
    CCardTable* table = HumanTable();
    int32_t slots[16];
    const int32_t n = MatchingSlots(slots);
    for (int32_t i = 0; i < n; ++i)
        DrawTableFrame(matchFrame, table->field[slots[i]].position, kCursorFrameWidth, kCursorFrameHeight);
}

}  // namespace mngHanafuda
