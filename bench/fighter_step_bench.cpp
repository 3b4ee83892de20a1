// Fighter frame steps for 32 fighters in the neutral and the run state: the manager's whole per-frame step
// (update and post-update passes) against the same step with every state handler an empty call, so the ratio
// shows what the step itself costs around the handlers.
#include <benchmark/benchmark.h>

#include <memory>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"

namespace {

// A fighter whose neutral and run handlers do nothing at all.
class EmptyHandlers final : public Fighter {
public:
    using Fighter::Fighter;
    void NeutralThink() override {}
    void NeutralEnter() override {}
    void UpdateMotionState() override {}
    void NeutralLateUpdate() override {}
    void RunThink() override {}
    void RunEnter() override {}
    void RunUpdate() override {}
    void RunLateUpdate() override {}
};

template <class F>
std::unique_ptr<CActionFighterManager> Battle(int32_t state) {
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;
    auto m = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = saved;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        FighterSpawnRecord r{};
        r.role = slot == 0 ? kRolePlayer : kRoleEnemy;
        r.slot = uint8_t(slot);
        r.baseValueA = 1000;
        r.position[0] = float(slot);
        auto* f = new F(r, m.get());
        f->OnSetup();
        f->SetAbility(59, 1);  // regeneration runs its timer every frame
        f->status->hp = 500;
        const uint32_t bit = SlotBit(slot);
        m->aliveMask |= bit;
        m->activeMask |= bit;
        m->roles[slot] = r.role;
        if (slot == 0) {
            m->playerSlot = 0;
        } else {
            m->activeOpponentMask |= bit;
            m->opponentMask |= bit;
        }
    }
    m->Update();
    m->PostUpdate();
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) m->GetFighter(slot)->RequestState(state);
    return m;
}

template <class F>
void FighterFrames(benchmark::State& st) {
    auto m = Battle<F>(int32_t(st.range(0)));
    for (auto _ : st) {
        m->Update();
        m->PostUpdate();
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kFighterSlots);  // fighter frame steps
}

void Neutral(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1)->ArgName("state"); }

BENCHMARK(FighterFrames<Fighter>)->Apply(Neutral);
BENCHMARK(FighterFrames<EmptyHandlers>)->Apply(Neutral);

}  // namespace

BENCHMARK_MAIN();
