#include "src/minigame/09chohan/chohan_table_parts.h"

#include "src/minigame/09chohan/chohan_game.h"

namespace NameChohan {

void CBetBoard::Draw(int32_t onCho, int32_t onHan, uint32_t totalCho, uint32_t totalHan) {
    (void)onCho;
    (void)onHan;
    (void)totalCho;
    (void)totalHan;
    ++draws;
}

void CChoiceWindow::Open(const char* const* list, int32_t n, int32_t start) {
    entries.assign(list, list + n);
    count = n;
    cursor = start < 0 ? 0 : start;
    active = true;
    picking = false;
    decided = -1;
    cancelled = false;
}

void CChoiceWindow::OpenNumbers(int32_t n) {
    numberCount = n;
    active = true;
    picking = true;
    decided = -1;
    cancelled = false;
}

int32_t CChoiceWindow::TakeDecision() {
    if (cancelled) {
        cancelled = false;
        return -2;
    }
    const int32_t d = decided;
    if (d >= 0) {
        decided = -1;
        active = false;
    }
    return d;
}

}  // namespace NameChohan
