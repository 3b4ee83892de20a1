/*
 * Places the table's seats on an arc and tells each where its cards and chips lie. Build computes
 * the layouts, Seat hands a player a pointer to one of them, and the player then asks it for the
 * next card's position. The ring owns both arrays, so those pointers end with Release or another
 * Build. The current seat is a plain index that the stepping and setting methods move, and drawing
 * the table does not depend on it.
 */
#include "src/minigame/13BlackJack/blackjack_seats.h"

#include <new>
#include <utility>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/transform_state.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"
#include "src/minigame/13BlackJack/blackjack_player_base.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_blackjack {

namespace {
const BJVec4& kBJSeatBetOffset = kSeatBetOffset;
const BJVec4& kBJSeatCardOffset = kSeatHandOffset;
const BJVec4& kBJDealerStep = kDealerFanRadius;
const BJVec4 kBJDealerBaseOffset{0.034f, 0.0f, 0.245f, 0.0f};
// Scales degrees so that a full turn is about 65536: the default heading of -40 becomes -7281 once
// the fraction is cut.
constexpr float kBJSeatDegreesTo16 = 182.04445f;
}  // namespace

BJVec4 CSeatLayout::SplitSlot(int32_t h) const {
    if (h != 0 && h != 1) return kZeroVector;
    // With two cards counted in the row, the next lies two turned steps from that hand's base.
    return splitBase[h] + turnedCardStep * float(int32_t(cardCount[kLayoutSplit0 + h]));
}

int32_t CSeatRing::Build() {
    Release();
    seats = new (std::nothrow) BJSeatEntry[kBJSeatCount];
    layouts = new (std::nothrow) CSeatLayout[kSeatLayoutCount];
    // If just one array was made it stays owned, and Release frees it later.
    if (seats == nullptr || layouts == nullptr) return 0;
    for (int32_t i = 0; i < kBJSeatCount; ++i) seats[i].number = uint8_t(i);
    mesh = FindBJStageMesh(kBJTableMeshId);
    const BJVec4 step = kPlayerCardStep;
    for (int32_t i = 0; i < kBJSeatCount; ++i) {
        // Gives -46, -23, 0, 23 and 46 degrees for i from 0 to 4.
        const float a = 23.0f * float(i) - 46.0f;
        CSeatLayout& l = layouts[i];
        // Set before SetHeading, which turns this step into the one the slots use.
        l.step = step;
        l.betSpot = kTableCentre + TurnDegrees(kBJSeatBetOffset, a);
        l.SetHeading(a);
        l.singleBase = kTableCentre + TurnDegrees(kBJSeatCardOffset, a);
        // Split rows lie 5 degrees to either side of the single row.
        l.splitBase[0] = kTableCentre + TurnDegrees(kBJSeatCardOffset, a - 5.0f);
        l.splitBase[1] = kTableCentre + TurnDegrees(kBJSeatCardOffset, a + 5.0f);
    }
    CSeatLayout& d = layouts[kDealerLayout];
    d.step = kBJDealerStep;
    d.SetHeading(kBJDealerAngle);
    d.singleBase = kTableCentre + kBJDealerBaseOffset;
    // Seat k faces 46 - 23 k degrees: the human's seat 2 faces the dealer straight on.
    std::swap(layouts[0], layouts[4]);
    // Whole layouts change places, which must happen before Seat gives out their addresses.
    std::swap(layouts[1], layouts[3]);
    return 1;
}

void CSeatRing::Release() {
    delete[] seats;
    seats = nullptr;
    delete[] layouts;
    layouts = nullptr;
}

int32_t CSeatRing::Seat(CPlayerBase* player, int32_t seat) {
    if (seats == nullptr || seat >= kBJSeatCount) return 0;
    if (seat < 0) {
        // The loop ends as soon as seat is no longer negative: with 0 and 2 taken, the player gets
        // 1.
        for (int32_t i = 0; i < kBJSeatCount && seat < 0; ++i)
            if (seats[i].player == nullptr) seat = i;
        if (seat < 0) return 0;
    }
    // A null player empties the seat.
    seats[seat].player = player;
    if (player != nullptr) player->SetSeatLayout(Layout(seat));
    return 1;
}

CPlayerBase* CSeatRing::PlayerAt(int32_t i) const {
    if (seats == nullptr || i < 0 || i >= kBJSeatCount) return nullptr;
    return seats[i].player;
}

void CSeatRing::NextOccupied() {
    if (seats == nullptr) return;
    // Bounded to one lap: an empty ring leaves the seat where a lap ends.
    for (int32_t n = 0; n < kBJSeatCount; ++n) {
        // Both 4 and the dealer's 5 lead to 0. A lone player is found again after a full lap.
        current = current >= uint32_t(kBJSeatCount - 1) ? 0 : current + 1;
        if (seats[current].player != nullptr) return;
    }
}

int32_t CSeatRing::SetCurrent(int32_t i) {
    // Accepts 5, the dealer's layout, although no seat entry has that number; other values leave
    // the current seat unchanged.
    if (i >= 0 && i <= 5) current = uint32_t(i);
    return i >= 0 && i < 6 ? 1 : 0;
}

int32_t CSeatRing::SetCurrentTo(const CPlayerBase* player) {
    for (int32_t i = 0; seats != nullptr && i < kBJSeatCount; ++i) {
        if (seats[i].player != nullptr && seats[i].player == player) {
            current = uint32_t(i);
            return 1;
        }
    }
    return 0;
}

void CSeatRing::DrawMesh() {
    // A stage without the table mesh has nothing of it to draw.
    const vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // The push comes last in the test, so an early return never leaves an entry on the stack
    // without its pop.
    if (model == nullptr || stack == nullptr || !stack->push()) return;
    stack->load_identity();
    // Starting from identity, the mesh is turned about its own origin and then moved to
    // meshPosition.
    stack->translate(meshPosition.x, meshPosition.y, meshPosition.z);
    stack->rotate_y16(int32_t(meshHeading * kBJSeatDegreesTo16));
    stack->rotate_x16(0);
    vqd::MatrixStackRotateZ(stack, 0);
    if (CActLightManager* lights = GetLightManager()) {
        const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
        lights->SetDirLightDir(0, 0, down);
    }
    vqd::gs_set_world_from_stack();
    vqd::gs_model_draw_mesh_range_rigid(model, 0, 0xFFFF);
    stack->pop();
}

}  // namespace mng_blackjack
