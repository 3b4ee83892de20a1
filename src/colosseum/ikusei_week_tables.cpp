#include "src/colosseum/ikusei_week_tables.h"

#include <cstdint>

namespace {
// Where each regular menu code sits within a facility level's nine rows. The tables are laid out in menu-code
// order; keeping the map in one place lets a data check swap it.
constexpr int32_t kIwtMenuPosition[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
}  // namespace

int32_t IkuseiCellInt(const CFileTougijyoTable* table, uint32_t column, uint32_t row) {
    if (table == nullptr || !table->IsReady()) return 0;
    const char* cell = table->GetCell(column, row);
    if (cell == nullptr || *cell == '\0') return 0;
    bool negative = false;
    if (*cell == '-' || *cell == '+') negative = *cell++ == '-';
    if (*cell == '\0') return 0;
    int64_t v = 0;
    for (; *cell != '\0'; ++cell) {
        if (*cell < '0' || *cell > '9') return 0;
        v = v * 10 + (*cell - '0');
        if (v > int64_t(INT32_MAX) + 1) return 0;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    return int32_t(v);
}

int32_t IkuseiTrainingRow(int32_t menu, int32_t level) {
    if (menu < 0 || menu > 8) return -1;
    if (level < 0 || level > 2) return 0;
    return 9 * level + kIwtMenuPosition[menu];
}
