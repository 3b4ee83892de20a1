/*
 * Keeps the chip counts of a purse and, separately, shows stakes as piles of models. CChip moves
 * chips between held and the stakes. The display does not read the purse: the caller passes an
 * amount to Show, which breaks it into piles that Draw puts up chip by chip. The pool must be
 * loaded before Take can hand out a stack, and its Load also publishes the meshes Draw finds
 * through g_BJChipMeshes. Stacks belong to the pool, so pointers from Take are valid only until
 * Release.
 */
#include "src/minigame/13BlackJack/blackjack_chips.h"

#include <new>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/transform_state.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/13BlackJack/blackjack_entity.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_blackjack {

IStagePartMesh* g_BJChipMeshes[4] = {};

namespace {
const BJVec4& kBJPileRadius = kChipStackSpacing;
const BJVec4 kBJFourthPileOffset{0.0f, 0.0f, 0.06f, 0.0f};
constexpr float kBJChipDegreesTo16 = 182.04445f;

// Adds in 64 bits so the sum cannot wrap before the cap applies: 99999990 + 20 gives 99999999.
uint32_t SaturatedSum(uint32_t a, uint32_t b) {
    const uint64_t sum = uint64_t(a) + b;
    return sum > kChipsCap ? kChipsCap : uint32_t(sum);
}

// Fills all ten slots whatever the pile's chip count, so Double can raise the count without new
// jitter.
void JitterPile(BJChipPile& pile) {
    CMtRandom& random = BJRandom();
    for (uint32_t i = 0; i < kChipsPerPile; ++i) {
        float x = float(random.Next() % 3) / 1000.0f;
        float z = float(random.Next() % 3) / 1000.0f;
        pile.turn[i] = float(random.Next() % 360);
        // Draw adds these offsets up from chip to chip, so the alternating signs keep a pile from
        // leaning ever further to one side.
        if (i % 2 == 0) x = -x;
        else z = -z;
        pile.xJitter[i] = x;
        pile.zJitter[i] = z;
    }
}

void ClearPile(BJChipPile& pile) { pile = BJChipPile{}; }

// One chip model under the stack's matrix: lit from the camera, placed, turned and scaled.
void DrawChipModel(IStagePartMesh* mesh, const BJVec4& at, float turnDegrees, float scale) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || !stack->push()) return;
    stack->load_identity();
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr) lights->AlignLightToCamera();
    stack->translate(at.x, at.y, at.z);
    stack->rotate_y16(int32_t(turnDegrees * kBJChipDegreesTo16));
    for (int i = 0; i < 12; ++i) stack->top[i] *= scale;
    if (lights != nullptr) {
        lights->UnbindCharaLights();
        const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
        lights->SetDirLightDir(0, 0, down);
    }
    vqd::gs_set_world_from_stack();
    if (const vqd::cgs_model* model = mesh->Model()) vqd::gs_model_draw_mesh_range_rigid(model, 0, 0xFFFF);
    stack->pop();
}
}  // namespace

// A refusal leaves the purse unchanged.
int32_t CChip::Withdraw(uint32_t n) {
    if (held < n) return 0;
    held -= n;
    return 1;
}

int32_t CChip::AddStake(uint32_t n) {
    if (held < n) return 0;
    extra += n;
    held -= n;
    return 1;
}

// Takes nothing from held; the answer says whether held covers everything reserved so far. With
// 100 held, a first 60 gives 1 and a second 60 gives 0, as the reserve is then 120.
int32_t CChip::Reserve(uint32_t n) {
    reserve += n;
    return held >= reserve ? 1 : 0;
}

// Sets the stake, where AddStake adds to one.
int32_t CChip::PlaceInsurance(uint32_t n) {
    if (held < n) return 0;
    insurance = n;
    held -= n;
    return 1;
}

int32_t CChip::Pay(uint32_t n) {
    held = SaturatedSum(held, n);
    return 1;
}

// Integer division drops the remainder, so half of 25 returns 12. The bet itself stays until
// ClearBet.
void CChip::ReturnBet(int32_t half) { held = SaturatedSum(held, half != 0 ? bet / 2 : bet); }

void CChipStack::Reset() {
    for (int32_t i = 0; i < 3; ++i) ClearPile(piles[i]);
    visible = 0;
    // Draw goes by this count and not by visible, so zero is what empties the display.
    pileCount = 0;
}

BJVec4 CChipStack::Beside(float degrees) const { return base + TurnDegrees(kBJPileRadius, degrees); }

void CChipStack::AddPile(int32_t denomination, uint32_t chips) {
    if (pileCount >= kChipPileCount) return;
    BJChipPile& pile = piles[pileCount++];
    ClearPile(pile);
    pile.denomination = denomination;
    pile.chips = chips;
    // A taller pile keeps zero jitter and turn and is drawn as a straight column.
    if (chips <= kChipsPerPile) JitterPile(pile);
}

// Splits from the largest chip down: 640 gives 6 of 100, 1 of 25 and 3 of 5. A remainder below 5
// is not shown, so 643 looks the same.
void CChipStack::Show(const BJVec4& place, uint32_t amount, float headingDegrees) {
    visible = 1;
    base = place;
    heading = headingDegrees;
    pileCount = 0;
    for (BJChipPile& pile : piles) ClearPile(pile);
    uint32_t a = amount;
    if (a / 100 >= 1) AddPile(kChipDenom100, a / 100);
    a %= 100;
    if (a / 25 >= 1) AddPile(kChipDenom25, a / 25);
    a %= 25;
    if (a >= 5) AddPile(kChipDenom5, a / 5);
    switch (pileCount) {
    case 1:
        piles[0].position = base;
        // More 100s than a pile shows stand as two full piles (the table's bets never need more).
        if (piles[0].denomination == kChipDenom100 && piles[0].chips > kChipsPerPile) {
            // Starts again at the first slot, so the two full piles replace the single one.
            pileCount = 0;
            AddPile(kChipDenom100, kChipsPerPile);
            AddPile(kChipDenom100, kChipsPerPile);
            piles[0].position = Beside(heading - 40.0f);
            piles[1].position = Beside(heading + 40.0f);
        }
        break;
    case 2:
        piles[0].position = Beside(heading - 40.0f);
        piles[1].position = Beside(heading + 40.0f);
        break;
    case 3:
        piles[0].position = base;
        piles[1].position = Beside(heading - 40.0f);
        piles[2].position = Beside(heading + 40.0f);
        break;
    default: break;
    }
}

void CChipStack::Double() {
    // Taken before the loop, so copies added on the way are not doubled in turn.
    const uint8_t n = pileCount;
    for (uint8_t i = 0; i < n; ++i) {
        BJChipPile& pile = piles[i];
        // Five 100s become one pile of 10, which can still be shown; six would make 12, so they
        // gain a second pile of six instead.
        const bool tall = pile.denomination == kChipDenom100 && pile.chips * 2 > 11;
        if (!tall) {
            pile.chips *= 2;
            continue;
        }
        if (pileCount >= kChipPileCount) continue;
        // Copied by value before the original is moved aside.
        const BJChipPile copy = pile;
        BJChipPile& added = piles[pileCount];
        if (pileCount == 1) {
            pile.position = Beside(heading - 40.0f);
            added = copy;
            added.position = Beside(heading + 40.0f);
        } else if (pileCount == 2) {
            // With two piles both stand beside the base, so the base itself is free for the copy.
            added = copy;
            added.position = base;
        } else {
            added = copy;
            added.position = base + kBJFourthPileOffset;
        }
        ++pileCount;
        // Fresh jitter keeps the copy from looking identical to its original.
        JitterPile(added);
    }
}

uint32_t CChipStack::Draw(float scale) {
    uint32_t drawn = 0;
    for (uint8_t i = 0; i < pileCount && i < kChipPileCount; ++i) {
        const BJChipPile& pile = piles[i];
        IStagePartMesh* mesh = pile.denomination >= 0 && pile.denomination < 4 ? g_BJChipMeshes[pile.denomination] : nullptr;
        if (mesh == nullptr) break;
        // Runs along with the pile: jitter adds up and each chip raises y by 0.004, so the fourth
        // chip lies 0.012 above the first.
        BJVec4 at = pile.position;
        // A pile shows at most the chips its jitter covers.
        const uint32_t shown = pile.chips < kChipsPerPile ? pile.chips : kChipsPerPile;
        for (uint32_t j = 0; j < shown; ++j) {
            at.x += pile.xJitter[j];
            at.z += pile.zJitter[j];
            DrawChipModel(mesh, at, pile.turn[j], scale);
            ++drawn;
            at.y += kChipHeight;
        }
    }
    return drawn;
}

int32_t CChipStackPool::Load() {
    for (int32_t d = 0; d < 4; ++d) meshes[d] = FindBJStageMesh(kChipMeshIds[d]);
    // A repeated Load keeps the existing array, so stacks already handed out stay valid.
    if (stacks == nullptr) stacks = new (std::nothrow) CChipStack[kChipStackPoolSize];
    for (int32_t d = 0; d < 4; ++d) g_BJChipMeshes[d] = meshes[d];
    return stacks != nullptr ? 1 : 0;
}

// Stacks are handed out in order and not given back singly; ResetAll empties them but leaves them
// taken, and Release sets the count back to 0.
CChipStack* CChipStackPool::Take() {
    if (stacks == nullptr || used >= uint32_t(kChipStackPoolSize)) return nullptr;
    return &stacks[used++];
}

void CChipStackPool::ResetAll() {
    for (uint32_t i = 0; stacks != nullptr && i < used; ++i) stacks[i].Reset();
}

void CChipStackPool::DrawAll() {
    for (uint32_t i = 0; stacks != nullptr && i < used; ++i) stacks[i].Draw(1.0f);
}

void CChipStackPool::Release() {
    delete[] stacks;
    stacks = nullptr;
    used = 0;
    for (int32_t d = 0; d < 4; ++d) {
        // Withdraws a published mesh only if it is still this pool's, so another pool's later Load
        // is not undone.
        if (g_BJChipMeshes[d] == meshes[d]) g_BJChipMeshes[d] = nullptr;
        meshes[d] = nullptr;
    }
}

}  // namespace mng_blackjack
