// The seven shared arena installers, the arena kinds that use them and their posture hooks.
#include "src/enemy/enemy_arena_kinds.h"

#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/fighter/enemy.h"

namespace {
namespace arena_impl {

// The seven arena templates are the seven shared profiles: the arena words are the profile's work values 12
// (style = variant), 13 and 14 (stance: think in posture 1 too).
constexpr EnemyInstallFn kProfileInstallers[7] = {&EnemyControl::InstallProfile1, &EnemyControl::InstallProfile2,
                                                  &EnemyControl::InstallProfile3, &EnemyControl::InstallProfile4,
                                                  &EnemyControl::InstallProfile5, &EnemyControl::InstallProfile6,
                                                  &EnemyControl::InstallProfile7};

// The arena words go into the scratch area before the profile installer runs, so they are in place
// while it works. t indexes kProfileInstallers unchecked and must stay within 0 to 6.
void InstallTemplate(EnemyControl& c, int32_t t) {
    c.kindScratch[12] = c.arenaStyle;
    c.kindScratch[13] = c.arenaFlag;
    c.kindScratch[14] = c.arenaStance;
    kProfileInstallers[t](c);
}

// One row holds what InstallArenaKind needs to fit a shared template to a kind; a hook of 0 leaves
// the posture hooks as the template set them.
struct ArenaKindRow {
    int32_t kind;
    int32_t templ;  // 0 = A .. 6 = G
    int32_t style, flag, stance;
    // -1 leaves the scratch word untouched, while 0 is a real value and is written: kind 89 writes
    // 0 and 1, kind 103 writes 1 and skips the second word.
    int32_t wordA, wordB;  // template E (-1 unset)
    int32_t hook;          // 4: the finisher hold hook, 89: kind 89's hold hook, 8: the down hook of 127
};

// Each kind has a single row. The search in InstallArenaKind runs on to the end, so with a
// repeated kind the last row would win.
constexpr ArenaKindRow kArenaRows[] = {
    {89, 4, 1, 0, 0, 0, 1, 89},   {92, 3, 0, 0, 1, -1, -1, 0},  {99, 0, 0, 0, 1, -1, -1, 0},
    {101, 3, 0, 0, 1, -1, -1, 0}, {102, 0, 0, 1, 1, -1, -1, 0}, {103, 4, 1, 0, 0, 1, -1, 0},
    {104, 3, 2, 0, 1, -1, -1, 0}, {106, 6, 0, 1, 1, -1, -1, 4}, {107, 6, 1, 1, 1, -1, -1, 4},
    {108, 2, 0, 1, 1, -1, -1, 0}, {111, 3, 2, 0, 1, -1, -1, 0}, {114, 3, 2, 0, 1, -1, -1, 0},
    {117, 0, 3, 1, 1, -1, -1, 0}, {118, 3, 2, 0, 1, -1, -1, 0}, {124, 2, 2, 1, 1, -1, -1, 0},
    {127, 2, 0, 1, 1, -1, -1, 8}, {133, 1, 0, 0, 1, -1, -1, 0}, {143, 0, 0, 1, 1, -1, -1, 0},
    {146, 2, 1, 1, 1, -1, -1, 0}, {147, 4, 1, 0, 0, 0, 1, 0},   {150, 2, 0, 1, 1, -1, -1, 4},
};

// Indexed by a row's templ, so the order must stay A to G: entry 4 is InstallArenaE, which passes
// 4 to InstallTemplate and so ends in InstallProfile5.
constexpr EnemyInstallFn kTemplates[7] = {&EnemyControl::InstallArenaA, &EnemyControl::InstallArenaB,
                                          &EnemyControl::InstallArenaC, &EnemyControl::InstallArenaD,
                                          &EnemyControl::InstallArenaE, &EnemyControl::InstallArenaF,
                                          &EnemyControl::InstallArenaG};

}  // namespace arena_impl
}  // namespace

void EnemyControl::InstallArenaA(EnemyControl& c) { arena_impl::InstallTemplate(c, 0); }
void EnemyControl::InstallArenaB(EnemyControl& c) { arena_impl::InstallTemplate(c, 1); }
void EnemyControl::InstallArenaC(EnemyControl& c) { arena_impl::InstallTemplate(c, 2); }
void EnemyControl::InstallArenaD(EnemyControl& c) { arena_impl::InstallTemplate(c, 3); }
void EnemyControl::InstallArenaE(EnemyControl& c) { arena_impl::InstallTemplate(c, 4); }
void EnemyControl::InstallArenaF(EnemyControl& c) { arena_impl::InstallTemplate(c, 5); }
void EnemyControl::InstallArenaG(EnemyControl& c) { arena_impl::InstallTemplate(c, 6); }

// The shared arena think routines are the profiles' think routines.
int32_t EnemyControl::ThinkArenaA(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile1(c, s, i); }
int32_t EnemyControl::ThinkArenaB(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile2(c, s, i); }
int32_t EnemyControl::ThinkArenaC(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile3(c, s, i); }
int32_t EnemyControl::ThinkArenaD(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile4(c, s, i); }
int32_t EnemyControl::ThinkArenaE(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile5(c, s, i); }
int32_t EnemyControl::ThinkArenaF(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile6(c, s, i); }
int32_t EnemyControl::ThinkArenaG(EnemyControl& c, const EnemySituation& s, FighterInputRecord& i) { return ThinkProfile7(c, s, i); }

namespace enemy_arena {

void InstallArenaKind(EnemyControl& c) {
    // Without a fighter the kind is -1, which matches no row, so the default installer takes over.
    const int32_t kind = c.fighter != nullptr ? c.fighter->GetFighterKind() : -1;
    const arena_impl::ArenaKindRow* row = nullptr;
    for (const arena_impl::ArenaKindRow& r : arena_impl::kArenaRows)
        if (r.kind == kind) row = &r;
    if (row == nullptr) {
        EnemyControl::InstallDefault(c);
        return;
    }
    // These three must be set before the template call below, because InstallTemplate reads them
    // from c and not from the row. For kind 117, style 3, flag 1 and stance 1 end up in scratch
    // words 12, 13 and 14.
    c.arenaStyle = row->style;
    c.arenaFlag = row->flag;
    c.arenaStance = row->stance;
    if (row->wordA >= 0) c.kindScratch[kArenaWordA] = row->wordA;
    if (row->wordB >= 0) c.kindScratch[kArenaWordB] = row->wordB;
    arena_impl::kTemplates[row->templ](c);
    // Hooks go in after the template has run, so they replace whatever it left in the same posture
    // slot.
    if (row->hook == 4) c.postureHooks[4] = &HookArenaHoldFinisher;
    if (row->hook == 89) c.postureHooks[4] = &HookArenaHold89;
    if (row->hook == 8) c.postureHooks[8] = &HookArenaDown127;
}

int32_t HookArenaHoldFinisher(EnemyControl& c, const EnemySituation& s) {
    if (s.target == nullptr || c.fighter == nullptr || c.fighter->aiMotion.grabPhase == 1) return 0;
    // The value is squared after the floor is applied: a b of 3 is raised to 5 and gives RollEvery
    // 25, a b of 12 gives 144.
    int32_t b = EnemyControl::PercentLerp(s.chanceFar, 1, 12);
    if (b < 5) b = 5;
    if (c.RollEvery(b * b, 1, 1)) {
        // Kind 150 may use 171 whatever arenaSpecial holds; other kinds with this hook need it to
        // be 0.
        const bool arenaOk = s.kind == 150 || c.arenaSpecial == 0;
        if (c.kindTimers[kFinisherLock] < 0 && c.HasHeatCandidate() && !(c.aiFlags & (1u << 25)) && arenaOk) {
            c.PushSequence(171);
            // Starts the lock again, so until the timer is negative a successful roll pushes 168
            // instead.
            c.kindTimers[kFinisherLock] = 1800;
        } else {
            c.PushSequence(168);
        }
    }
    return 0;
}

int32_t HookArenaHold89(EnemyControl& c, const EnemySituation& s) {
    if (c.arenaSpecial == 0) return EnemyControl::HookHoldDefault(c, s);
    // One timer carries the whole state: negative waits for a roll to set it to 180, 60 and above
    // holds back, 1 to 59 allows 171, and exactly 0 falls back to 168.
    int32_t& t8 = c.kindTimers[kFinisherLock];
    if (t8 == 0) {
        c.ClearQueue();
        c.PushSequence(168);
    } else if (t8 < 0) {
        if (c.RollEvery(10, 1, 1)) t8 = 180;
    } else if (t8 < 60 && c.HasHeatCandidate() && !(c.aiFlags & (1u << 26))) {
        c.ClearQueue();
        c.PushSequence(171);
    }
    return 0;
}

int32_t HookArenaDown127(EnemyControl& c, const EnemySituation& s) {
    // Queueing 171 does not end the hook: the default down hook still runs, and its result is what
    // the caller gets.
    if (c.HasHeatCandidate() && !(c.aiFlags & (1u << 26))) {
        c.ClearQueue();
        c.PushSequence(171);
    }
    return EnemyControl::HookDownDefault(c, s);
}

// Writes table[kind] directly, so the table must reach index 150. One function serves these kinds
// because it finds the row again from the fighter.
void RegisterArenaInstallers(EnemyInstallFn* table) {
    for (const arena_impl::ArenaKindRow& r : arena_impl::kArenaRows) table[r.kind] = &InstallArenaKind;
}

}  // namespace enemy_arena
