// Helpers the per-kind think routines share.
#include "src/enemy/enemy_kind_common.h"

#include "src/motion/human_motion.h"

#include "src/action/action_fighter_manager.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/wanderer/random15.h"

namespace enemy_kinds {

namespace {
namespace kind_common_impl {

constexpr int32_t kAuraLogCapacity = 64;
KindAuraRequest g_auraLog[kAuraLogCapacity];

// The control pointer serves only as a key to compare and is not followed or owned. The first
// `count` entries of ids are valid, in the order they were offered.
struct HeatOffers {
    const EnemyControl* control = nullptr;
    int32_t ids[4] = {};
    int32_t count = 0;
};
constexpr int32_t kHeatOfferControls = 32;
HeatOffers g_offers[kHeatOfferControls];

// The offer row of a control; a new row takes a free one (a row without offers, or one a destroyed control
// gave back) or, when every row holds a live control's offers, the first.
HeatOffers& OffersOf(const EnemyControl& c) {
    // The search goes on after a free row turns up, because the control's own row may lie further
    // down; stopping early would give one control two rows.
    HeatOffers* free = nullptr;
    for (HeatOffers& o : g_offers) {
        if (o.control == &c) return o;
        if (free == nullptr && (o.control == nullptr || o.count == 0)) free = &o;
    }
    HeatOffers& row = free != nullptr ? *free : g_offers[0];
    // Wipes whatever the previous holder left, so a new row starts with no offers.
    row = HeatOffers{};
    row.control = &c;
    return row;
}
int32_t g_auraCount = 0;

// Entries are moved down one slot instead of wrapping an index, so slot 0 stays the oldest and a
// reader can walk from 0 to count - 1. With 64 logged, the count drops to 63 and the new request
// goes into slot 63.
void RecordAura(Fighter& f, int32_t kind, int32_t option, bool start) {
    // The log is a fixed ring: the oldest request gives way once it is full.
    if (g_auraCount == kAuraLogCapacity) {
        for (int32_t i = 1; i < kAuraLogCapacity; ++i) g_auraLog[i - 1] = g_auraLog[i];
        --g_auraCount;
    }
    g_auraLog[g_auraCount++] = KindAuraRequest{&f, kind, option, start};
}

}  // namespace kind_common_impl
}  // namespace

uint32_t PushPick(EnemyControl& c, const EnemyWeightedEntry* list) {
    // The installed list is choice list 0 after InstallDefaults, until something replaces it.
    return c.PushSequence(c.PickWeighted(list != nullptr ? list : c.weightedList));
}

// The urge is set before ThinkDefault runs, so the default sees it in the same call. The timer
// goes back to 120 on each call while the target stays open in range.
int32_t UrgeThenDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    if (s.targetOpen && InRange(s, kRangeAttack)) {
        c.urgeTimer = 120;
        if (s.difficulty > 2) c.urgeRepeat = 0;
    }
    return EnemyControl::ThinkDefault(c, s, input);
}

int32_t DodgeByBearing(EnemyControl& c, const EnemySituation& s) {
    // The roll comes last, so no chance is rolled while the target gives no reason to dodge or the
    // cooldown still runs.
    if (!(c.IsTargetOpenAhead(s) || s.targetMotionClass != 0) || c.swayCooldown != 0) return 0;
    if (!c.RollChance(s.chanceSway)) return 0;
    // The cooldown starts as soon as the roll succeeds, even if the step picked below is neither
    // 154 nor 155 and the function returns 0.
    c.swayCooldown = uint8_t(EnemyControl::PercentLerp(c.chances[3], 1, c.cooldownCap));
    const uint32_t step = c.PickStepByBearing(s, 0);
    if (step == 154 || step == 155) {
        c.ClearQueue();
        const uint8_t matching = step == 154 ? 2 : 1;
        // Step 154 against motion class 2 pushes 87; against class 1 it pushes 154 itself.
        c.PushSequence(s.targetMotionClass == matching ? 87 : step);
        return 2;
    }
    return 0;
}

int32_t StanceCounter(EnemyControl& c, const EnemySituation& s, uint32_t sequence, int32_t from, int32_t window,
                      bool noRoll, int32_t word, bool marksAttribute) {
    // Checked ahead of the counter, so the count stands still while the sequence is pending.
    if (c.IsSequencePending(sequence)) return 2;
    if (word < 0 || word >= kEnemyKindScratch) return -1;
    int32_t& frames = c.kindScratch[word];
    // The attack test sits inside the counting branch, so it can pass only while the count still
    // grows. With from 30 and window 60 it may fire at counts 31 to 60, after which the word stays
    // at 60 until something resets it. A `from` equal to or above `window` never fires.
    if (frames < window) {
        ++frames;
        // The gated roll is evaluated last, so it happens only when the count, the target and the
        // stance already allow the attack.
        if (frames > from && s.targetPosture == 3 && c.IsStanceReady() &&
            (noRoll || (c.attackCooldown == 0 && c.CooldownGatedRoll(0, s)))) {
            c.ClearQueue();
            if (marksAttribute && c.fighter != nullptr) c.fighter->attributeFlags |= 1u << 18;
            c.PushSequence(sequence);
            frames = 0;
            return 2;
        }
    }
    return -1;
}

int32_t PickGate(EnemyControl& c, FighterInputRecord& input, int32_t timer) {
    // The pending mark is dropped only once the enemy is idle, which holds the caller back until
    // the earlier pick has played out.
    if (c.kindScratch[kPickPending] == 1 && !c.IsIdle()) return 2;
    c.kindScratch[kPickPending] = 0;
    // A timer at 0 still counts as running; only a value below 0 opens the gate.
    if (!TimerStopped(c, timer)) {
        if (!c.IsIdle()) return 2;
        // Adds run to whatever is already held, unlike QuickstepFollowUp, which replaces the held
        // buttons.
        input.held |= kEnemyButtonRun;
        return 1;
    }
    return -1;
}

int32_t QuickstepFollowUp(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input) {
    // The posture is not tested here, so the caller has to choose the right moment. Each refusal
    // returns 2 and leaves the input alone.
    if (s.targetHelpless || !InRange(s, kRangeAttack) || c.attackCooldown != 0) return 2;
    if (!c.CooldownGatedRoll(0, s)) return 2;
    input.held = kEnemyButtonHeavy;
    return 1;
}

// The generator state is shared, so each draw here shifts the numbers its other users get next.
uint32_t NextShared15() { return uint32_t(Random15()); }

void SeedShared15(uint32_t x) { g_Random15State = x & 0x7FFF; }

int32_t HealthPercent(const Fighter& f) {
    const int32_t max = f.GetMaxHealth();
    // Also keeps the division below from dividing by zero.
    if (max <= 0) return 100;
    // The 64-bit product keeps large health values from overflowing: 30,000,000 x 100 does not fit
    // in 32 bits. The result is cut down, so 1 of 300 reads as 0 percent.
    return int32_t(int64_t(f.GetHealth()) * 100 / max);
}

void KindStartAura(Fighter& f, int32_t kind, int32_t option) {
    kind_common_impl::RecordAura(f, kind, option, true);
    f.StartAura(kind, option);
}
void KindStopAura(Fighter& f, int32_t kind, int32_t option) {
    kind_common_impl::RecordAura(f, kind, option, false);
    f.StopAura(kind, option);
}

// Returns the live log, not a copy. Only the first `count` entries count, and a later request can
// shift them once the log is full.
const KindAuraRequest* GetKindAuraRequests(int32_t* count) {
    if (count != nullptr) *count = kind_common_impl::g_auraCount;
    return kind_common_impl::g_auraLog;
}

// Only the count is reset; old entries stay in the array until overwritten.
void ClearKindAuraRequests() { kind_common_impl::g_auraCount = 0; }

namespace {
namespace kind_common_heat {
// The enemy's heat-action limitter: every offer change also empties or edits it and turns the restriction
// on (an empty restricted list allows no heat action). Null for a control without a fighter module.
CHActInterface::Limitter* LimitterOf(const EnemyControl& c) {
    CHActInterfaceFighter* module = GetHActInterfaceFighter(c.fighter);
    if (module == nullptr) return nullptr;
    CHActInterface::Limitter* l = module->GetLimitter();
    if (l != nullptr) l->restricted = 1;
    return l;
}
}  // namespace kind_common_heat
}  // namespace

// Offers live in two places, the limitter and the control's row here. The row is updated even when
// the control has no limitter, so GetHeatOffers still answers.
void OfferHeatAction(const EnemyControl& c, int32_t id) {
    if (CHActInterface::Limitter* l = kind_common_heat::LimitterOf(c)) {
        l->Clear();
        l->Add(id);
    }
    kind_common_impl::HeatOffers& o = kind_common_impl::OffersOf(c);
    o.ids[0] = id;
    o.count = 1;
}

void AddHeatOffer(const EnemyControl& c, int32_t id) {
    if (CHActInterface::Limitter* l = kind_common_heat::LimitterOf(c))
        if (l->IsAllowed(id) == 0) l->Add(id);
    kind_common_impl::HeatOffers& o = kind_common_impl::OffersOf(c);
    for (int32_t i = 0; i < o.count; ++i)
        if (o.ids[i] == id) return;
    // A row lists four ids at most; a fifth is handed to the limitter but does not show up in
    // GetHeatOffers.
    if (o.count < 4) o.ids[o.count++] = id;
}

// Removing an id that was never offered still turns the restriction on, through LimitterOf.
void RemoveHeatOffer(const EnemyControl& c, int32_t id) {
    if (CHActInterface::Limitter* l = kind_common_heat::LimitterOf(c)) l->Remove(id);
    kind_common_impl::HeatOffers& o = kind_common_impl::OffersOf(c);
    // Packs the kept ids forward in place and keeps their order: 5, 7, 9 without 7 becomes 5, 9
    // with count 2.
    int32_t n = 0;
    for (int32_t i = 0; i < o.count; ++i)
        if (o.ids[i] != id) o.ids[n++] = o.ids[i];
    o.count = n;
}

void ClearHeatOffers(const EnemyControl& c) {
    if (CHActInterface::Limitter* l = kind_common_heat::LimitterOf(c)) l->Clear();
    // The row keeps its control, but with no offers OffersOf may hand it to another one.
    kind_common_impl::OffersOf(c).count = 0;
}

// Searches the rows directly, since OffersOf would claim a row for a control that has none.
void ReleaseHeatOffers(const EnemyControl& c) {
    for (kind_common_impl::HeatOffers& o : kind_common_impl::g_offers)
        if (o.control == &c) o = kind_common_impl::HeatOffers{};
}

const int32_t* GetHeatOffers(const EnemyControl& c, int32_t* count) {
    // Even this read claims a row for a control without one. The returned pointer leads into that
    // row, so later offer changes show through it.
    kind_common_impl::HeatOffers& o = kind_common_impl::OffersOf(c);
    if (count != nullptr) *count = o.count;
    return o.ids;
}

void KindTurnBy(Fighter& f, int32_t delta) {
    // Fighter and motion turn by the same delta so that they stay in step. The stored angle wraps:
    // 0 turned by -0x1000 becomes 0xF000.
    f.m_angle = (f.m_angle + delta) & 0xFFFF;
    if (f.m_motion != nullptr) f.m_motion->Turn(delta);
}

int32_t HeadingToLockOn(const Fighter& f) {
    const CActionFighterManager* m = GetFighterManager();
    const int32_t lock = f.GetLockOnSlot();
    // The slot range is checked before the lookup. A result of 0 can mean no target as well as no
    // difference.
    if (m == nullptr || lock < 0 || lock >= 32 || m->GetFighter(lock) == nullptr) return 0;
    // Turns the 16-bit direction into a signed one, so 0xC000 becomes -16384 and the sign tells
    // the side.
    return Signed16(m->GetRelativeDirection(f.GetSlot(), lock));
}

}  // namespace enemy_kinds
