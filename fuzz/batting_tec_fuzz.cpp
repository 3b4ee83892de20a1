// Feeds arbitrary bytes to the ".tec" text-table reader as each of the batting tables and builds the pitch
// types and lists and answers every table query from it. The text sits in an allocation of exactly its
// size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/file/resource_csv.h"
#include "src/minigame/18BattingCenter/batting_tables.h"

namespace {
volatile uint32_t g_sink = 0;
void Sink(int64_t v) { g_sink = g_sink + uint32_t(v); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    teResourceCSV* t = teResourceCSV::AcquireFromText("fuzz.tec", text.empty() ? nullptr : text.data(), uint32_t(text.size()));
    if (t == nullptr) return 0;
    auto types = std::make_unique<MGBattingPitchTypeTable>();
    types->Build(t);
    MGBattingPitchLists lists;
    lists.Build(t, *types);
    MGBattingTables tables{t, t, t, t, t};
    MGBattingPrizeList prizes;
    for (int32_t kind = -1; kind <= 6; ++kind) {
        AddCoursePrizes(prizes, tables, kind, 1000);
        Sink(RankForScore(tables, kind, 500));
        Sink(TopThreshold(tables, kind));
    }
    Sink(RandomBillboardItem(tables));
    MGBattingPinupRing ring;
    PinupOrder(ring, tables, 3);
    const int32_t rows = t->RowCount() < 64 ? t->RowCount() + 1 : 64;
    char path[kPinupPathBytes];
    for (int32_t row = -1; row < rows; ++row) {
        Sink(PinupAreaCount(tables, row));
        Sink(PinupItem(tables, row));
        Sink(PinupPicturePath(tables, row, path, sizeof path) ? 1 : 0);
        for (int32_t c = -1; c <= t->ColumnCount() && c < 64; ++c) {
            Sink(t->GetInt(c, row));
            Sink(t->GetText(c, row)[0]);
        }
    }
    AddPinupPrizes(ring.done, ring, prizes, tables);
    teResourceCSV::Release(t);
    return 0;
}
