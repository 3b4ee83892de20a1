// Feeds arbitrary bytes to the story state as its "scenario_state.bin": the image is checked and converted
// (or refused), and when it is accepted the state resets over a game data record, looks names up, and sets,
// queues and flushes flags through the named tables. The bytes sit in an allocation of exactly their size:
// a read or write outside it, or outside the record, is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    static CSaveData* save = new CSaveData();
    g_pSaveData = save;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CScenarioState* state = CScenarioState::CreateFromImage(bytes.get(), uint32_t(size));
    if (CScenarioState::IsReady()) {
        for (int32_t n = 0; n < 64; ++n) {
            CScenarioState::SetNamedFlag(n, n & 1);
            CScenarioState::QueueNamedFlag(n + 64, 1);
        }
        CScenarioState::FlushQueuedFlags();
        int32_t g = 0, b = 0;
        CScenarioState::FindFlagByName("START", &g, &b);
        CScenarioState::FindCounterByName("C");
        for (int32_t n = 0; n < 8; ++n) {
            CScenarioState::AddCounter(n, 1000);
            CScenarioState::AddNamedCounter(n, -7);
            CScenarioState::StartCounting(n);
            (void)CScenarioState::GetCondition(n);
        }
        CScenarioState::UpdateTimers(1.0f);
        CScenarioState::RelinkCounting();
        state->Reset();
    }
    CScenarioState::Destroy();
    return 0;
}
