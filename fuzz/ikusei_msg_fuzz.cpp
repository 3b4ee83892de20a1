// Hands arbitrary bytes to each of the dojo message window's six tables and to the facility-upgrade table as
// delivered files, then asks every message type with a spread of kinds and rows, the opponent texts and the
// prices: any read outside a buffer is a finding, and a text must be a cell of its table.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/ikusei_table_seeds.h"

namespace {
void Deliver(CFileTougijyoTable* t, std::vector<uint8_t>& bytes) {
    t->externalBuffer = true;
    t->buffer = bytes.empty() ? nullptr : bytes.data();
    t->size = uint32_t(bytes.size());
    t->result = 1;
    t->loaded = true;
    t->table = nullptr;
    t->OnLoaded(t->size, 1, 0);
}
bool Inside(const char* text, const std::vector<std::vector<uint8_t>>& buffers) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    for (const auto& b : buffers)
        if (!b.empty() && p >= b.data() && p < b.data() + b.size()) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, IkuseiTableSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CActionFT_MessageWindow* window = new CActionFT_MessageWindow(kFtMessageWindowActionId, 8, 2, 315);
    // Each table gets its own copy (the preparation swaps in place).
    std::vector<std::vector<uint8_t>> buffers(7, std::vector<uint8_t>(data, data + size));
    CFileTougijyoTable* tables[6] = {window->m_help, window->m_rmenu, window->m_smenu, window->m_skill, window->m_specialMove, window->m_tournament};
    for (int i = 0; i < 6; ++i) Deliver(tables[i], buffers[size_t(i)]);
    CFileIkuseiFarmUpdate prices("fuzz", 2, 0);
    Deliver(&prices, buffers[6]);
    volatile uint32_t sink = uint32_t(window->AreTablesLoaded());
    for (int32_t type = -1; type <= 30; ++type)
        for (int32_t kind : {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 64})
            for (int32_t row : {-2, -1, 0, 1, 8, 9, 14, 15, 16, 200}) {
                window->SetMessage(type, kind, row);
                if (const char* text = window->GetText()) {
                    if (!Inside(text, buffers)) __builtin_trap();
                    sink = sink + uint32_t(std::strlen(text));
                }
            }
    for (int32_t row = -1; row <= 30; ++row)
        if (const char* text = window->GetOpponentText(row)) sink = sink + uint32_t(std::strlen(text));
    for (int32_t f = -1; f <= 9; ++f)
        for (int32_t level = 0; level <= 3; ++level) sink = sink + prices.GetPrice(f, level);
    sink = sink + window->m_tournament->GetPrize(15);
    window->SetMessage(0, -1, -1);
    for (CFileTougijyoTable* t : tables) {
        t->buffer = nullptr;
        t->table = nullptr;
    }
    prices.buffer = nullptr;
    return 0;
}
