// The script instructions of a step (events of kind 1): story-state tests and changes, tests of the
// protagonist and the world, random steps, choices and gossip lines. Their only control-flow effect is the
// step they propose.
#include <cmath>
#include <cstring>

#include "src/entity/entity.h"
#include "src/menu/item_queries.h"
#include "src/action/player_loadout.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_snitch.h"
#include "src/msg/talk_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {
namespace msg_interp {

// Operands used as indices: scenario timers, scenario counters, result slots and record values.
constexpr int32_t kTimerLimit = 128;
constexpr int32_t kCounterLimit = 512;
constexpr uint32_t kPayCounterFlags = 0x10000000u;

// Operands are 64-bit so that callers can mix signed counters and unsigned levels without a sign
// conversion changing the result. A code above 4 yields false, so it counts as a failed test.
bool Relation(uint32_t code, int64_t v, int64_t r) {
    switch (code) {
    case 0: return v > r;
    case 1: return v >= r;
    case 2: return v == r;
    case 3: return v <= r;
    case 4: return v < r;
    default: return false;
    }
}

uint32_t Value32(const SMsgInstr* in) { return in->Wide() ? in->WideValue() : uint32_t(in->x); }

// Left squared to avoid a square root; the caller must square its reach before comparing. Neither
// entity may be null.
float SquaredDistance(Entity* a, Entity* b) {
    EntityVec4 pa{}, pb{};
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    return dx * dx + dy * dy + dz * dz;
}

FighterStatusRecord* Current() { return CProtagonistRecord::Get(kProtagonistCurrent); }

// Propose keeps the first step given to it, so when several instructions in a step branch, the
// earliest accepted one decides. A branch target of 255 proposes nothing and leaves the choice
// open. All three pointers must be non-null.
void Run(CMsgPlay* p, CCCC* c, SMsgInstr* in) {
    const int32_t x = in->x, y = in->y;
    switch (in->code) {
    case 3: p->Propose(kMsgEndStep); break;
    case 4: p->Propose(in->a); break;
    case 5: {
        int32_t v = in->a;
        // Operand 2 inverts the flag: its present state is tested and the opposite is queued.
        // Other operands are queued as they stand.
        if (in->a == 2) v = CScenarioState::TestFlag(x, y, 1) == 0 ? 1 : 0;
        CScenarioState::QueueFlag(x, y, v);
        break;
    }
    case 6: CScenarioState::FlushQueuedFlags(); break;
    case 7: p->Propose(CScenarioState::TestFlag(x, y, in->a) != 0 ? in->t : in->f); break;
    case 8:
        if (x < kTimerLimit) {
            // Code 8 resets before starting, whereas code 11 starts the timer without a reset.
            CScenarioState::ResetCounting(x);
            CScenarioState::StartCounting(x);
        }
        break;
    case 9: if (x < kTimerLimit) CScenarioState::InvalidateCounting(x); break;
    case 10: if (x < kTimerLimit) CScenarioState::ClearCounting(x); break;
    case 11: if (x < kTimerLimit) CScenarioState::StartCounting(x); break;
    case 12: if (x < kTimerLimit) CScenarioState::AddValue32(x, uint16_t(y)); break;
    case 13: if (x < kCounterLimit) CScenarioState::SetCounter(x, y); break;
    // The low 16 bits are read as signed, so y = 65535 adds -1; code 12 reads the same bits as
    // unsigned and would add 65535.
    case 14: if (x < kCounterLimit) CScenarioState::AddCounter(x, int16_t(uint16_t(y))); break;
    case 15:
        // Both sides are compared as unsigned 16-bit values. A failed test proposes nothing, since
        // this code has no second branch.
        if (x < kCounterLimit && in->a <= 4 && Relation(in->a, uint16_t(CScenarioState::GetCounter(x)), uint16_t(y)))
            p->Propose(in->t);
        break;
    case 16:
        // On a step with text the first run only records the choice, leaving the window closed. It
        // opens here at once when the step has no text or a choice is already pending.
        if (p->pendingChoice == nullptr) {
            p->pendingChoice = in;
            if (p->currentStep != nullptr && p->currentStep->textLength != 0) break;
        }
        p->OpenChoice();
        break;
    case 23:
        // Show or hide the open choice window (a non-zero shows it).
        if (c->m_choice != nullptr) SetMsgChoiceShown(c->m_choice, in->a != 0 ? 1 : 0);
        break;
    case 24: {
        const int32_t protagonist = GetCurrentProtagonist();
        const int32_t v = g_pSaveData != nullptr ? g_pSaveData->GetCounter(protagonist, x) : 0;
        const int32_t r = int32_t(in->z);
        if (y <= 4 && Relation(uint32_t(y), v, r)) {
            // Must be worked out before Propose, which changes nextStep. Payment is taken only if
            // this jump wins: if step 12 was already proposed, the test may hold but nothing is
            // deducted.
            const bool accepted = p->nextStep == kMsgNoStep && in->t != kMsgNoStep;
            p->Propose(in->t);
            // Paid with the money-board notice, as a shop payment is.
            if (accepted && in->a != 0 && g_pSaveData != nullptr) g_pSaveData->AddCounter(x, -r, kPayCounterFlags, 0, 4);
        } else {
            p->Propose(in->f);
        }
        break;
    }
    case 25: {
        const int32_t list = ItemHasAttr16(uint16_t(x)) != 0 ? 3 : 0;
        if (CountItemInList(list, uint16_t(x)) < y) {
            p->Propose(in->f);
            break;
        }
        // As with the counter payment, items are taken only when this instruction's own jump is
        // accepted.
        const bool accepted = p->nextStep == kMsgNoStep && in->t != kMsgNoStep;
        p->Propose(in->t);
        if (!accepted || in->a == 0) break;
        for (int32_t i = 0; i < y; ++i) {
            // The slot is looked up again for each unit, so no pointer is kept across a removal.
            // The loop ends early if no slot is found.
            InventoryEntry* slot = FindInventoryItem(list, uint16_t(x), 4);
            if (slot == nullptr) break;
            RemoveInventoryItem(slot, 0, 0);
        }
        break;
    }
    case 26: {
        const uint16_t item = uint16_t(x);
        const bool held = HasInventoryItem(0, item) != 0 || HasInventoryItem(2, item) != 0 || HasInventoryItem(3, item) != 0;
        // Here a is the step for success and t the one for failure, unlike codes that branch to t
        // and f.
        p->Propose(held ? in->a : in->t);
        break;
    }
    case 27: {
        uint32_t free = uint32_t(CountEmptyInventorySlots(0));
        if (in->a == 0) free += uint32_t(CountEmptyInventorySlots(2));
        // Step t is the shortage branch. With x = 3, two free slots in list 0 and one in list 2, a
        // = 0 gives 3 and goes to f; a = 1 counts only 2 and goes to t.
        p->Propose(free < uint32_t(x) ? in->t : in->f);
        break;
    }
    case 28: {
        // The values 65535 and 65534 of x test the shop state; any other x is searched for among
        // the shop items.
        bool holds = false;
        if (x == 65535) holds = c->m_shopState == 2;
        else if (x == 65534) holds = c->m_shopState == 3;
        else
            for (int32_t i = 0; i < c->m_shopItemCount && i < 64; ++i) holds = holds || c->m_shopItems[i] == x;
        if (holds) p->Propose(in->a);
        break;
    }
    case 29:
        // In this code t selects the result slot and a is the target step.
        if (in->t < 3 && c->resultSlots[in->t] == uint16_t(x)) p->Propose(in->a);
        break;
    case 30: {
        const FighterStatusRecord* r = Current();
        // A record without maximum health counts as full health.
        const uint32_t percent = r == nullptr || r->maxHp == 0 ? 100u : uint32_t(r->hp) * 100u / r->maxHp;
        // Both sides are cut to whole percents: 199 of 1000 health gives 19, which is below a
        // threshold of 20 and goes to t.
        p->Propose(uint16_t(percent) < uint16_t(int32_t(in->ZFloat())) ? in->t : in->a);
        break;
    }
    case 31: {
        const FighterStatusRecord* r = Current();
        const float meter = r != nullptr ? float(r->meter) / float(kProtagonistMeterMax) : 0.0f;
        // Compared in whole thousandths: a threshold of 0.5 becomes 500, so a meter of 0.4996
        // becomes 499 and goes to t. Equality goes to a, and a missing record counts as an empty
        // meter.
        p->Propose(int32_t(in->ZFloat() * 1000.0f) > int32_t(meter * 1000.0f) ? in->t : in->a);
        break;
    }
    case 32: p->Propose(GetCurrentProtagonist() == in->a ? in->t : in->f); break;
    case 33: {
        const int32_t count = p->talk != nullptr ? p->talk->stepCount : 0;
        // The steps after this one hold one variant per protagonist. From step 10, protagonist 2
        // goes to step 13 and resumeStep becomes 15, past the variants. Either target at or beyond
        // the step count becomes the end step. resumeStep is written even if the proposal is
        // refused.
        const uint8_t s = uint8_t(p->stepIndex + 1 + GetCurrentProtagonist());
        p->Propose(s >= count ? kMsgEndStep : s);
        const uint8_t resume = uint8_t(p->stepIndex + 5);
        p->resumeStep = resume >= count ? kMsgEndStep : resume;
        break;
    }
    case 34: {
        const uint32_t draw = uint32_t(Random15());
        // A range whose high end lies below its low end (modulus 0 or wrapped) takes the low end.
        const uint32_t modulus = uint32_t(int32_t(in->t) - int32_t(in->a) + 1);
        // Both ends are inclusive. With a = 10 and t = 12 the modulus is 3; a draw of 0x1400
        // shifts to 20, and 20 % 3 = 2 picks step 12.
        const uint32_t pick = modulus == 0 || int32_t(in->t) < int32_t(in->a) ? 0u : ((draw >> 8) & 0x7Fu) % modulus;
        p->Propose(uint8_t(pick + in->a));
        break;
    }
    // The index is checked before the record is read; one out of range takes step f.
    case 36: p->Propose(in->a < kSaveRecordValues && GetRecordValue(in->a) >= int32_t(in->z) ? in->t : in->f); break;
    case 37: p->Propose(IsPlayerItemEquipped(uint16_t(x)) == in->a ? in->t : in->f); break;
    case 38: {
        Entity* first = FindTalkEntityById(int32_t(in->z));
        Entity* second = FindTalkEntityById(int32_t(Value32(in)));
        // With either entity missing, neither branch is proposed.
        if (first == nullptr || second == nullptr) break;
        // The operand counts half units: a = 5 reaches 2.5, compared as 6.25 with the squared
        // distance, boundary included.
        const float reach = float(in->a) * 0.5f;
        p->Propose(reach * reach >= SquaredDistance(first, second) ? in->t : in->f);
        break;
    }
    case 39: {
        const CItemList list(in->a);
        p->Propose(list.Count() != 0 ? in->t : in->f);
        break;
    }
    case 40: {
        const int32_t d = g_GameTimeOfDay;
        // Operand a is a bit mask of accepted values: 5 accepts 0 and 2. A time outside 0 to 3
        // passes without a shift, which keeps the shift count valid.
        p->Propose(d < 0 || d > 3 || ((in->a >> d) & 1) != 0 ? in->t : in->f);
        break;
    }
    case 41: {
        const int32_t w = g_GameWeather;
        p->Propose(w < 0 || w > 2 || ((in->a >> w) & 1) != 0 ? in->t : in->f);
        break;
    }
    case 42: {
        const uint32_t level = GetLevel(y);
        // Here x is the relation and y the argument of GetLevel; success goes to a, failure to t.
        p->Propose(x <= 4 && Relation(uint32_t(x), level, in->z) ? in->a : in->t);
        break;
    }
    case 43: p->Propose(DrawSnitchLine(p) != nullptr ? in->a : in->t); break;
    // Unknown codes are ignored and propose nothing.
    default: break;
    }
}

}  // namespace msg_interp
}  // namespace

void RunMsgInstruction(CMsgPlay* player, SMsgInstr* instr) {
    CCCC* c = GetMsgConversation();
    // The only null check for these three pointers; Run dereferences them freely.
    if (c == nullptr || player == nullptr || instr == nullptr) return;
    msg_interp::Run(player, c, instr);
}
