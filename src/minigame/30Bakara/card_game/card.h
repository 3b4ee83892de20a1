// One playing card of a table game: its rank, whether its face shows, and the marks it is queued to move to.
// Minimal for now: a move is finished by the card manager's next update, with no motion in between.
#pragma once

#include <cstdint>

namespace CardGame {

constexpr int32_t kNoRank = 13;
constexpr int32_t kMaxPendingMarks = 20;

// What a queued move goes to: a place mark (face down) or an open mark (it turns the card face up).
enum class MarkKind : int32_t { kPlace = 0, kOpen = 1 };

class CCard {
public:
    virtual ~CCard() = default;

    int32_t rank = kNoRank;   // 0 ace to 12 king
    int32_t revealed = 0;
    int32_t moveState = 0;    // 0 at rest, 2 moving
    int32_t pendingCount = 0;
    MarkKind pendingKind[kMaxPendingMarks] = {};
    int32_t pendingMark[kMaxPendingMarks] = {};
    int32_t lastMark = -1;
    int32_t returnMark = -1;
    int32_t hidden = 0;

    // False once twenty marks wait: the motion would have nowhere to keep the twenty-first.
    bool PushMark(MarkKind kind, int32_t mark) {
        if (pendingCount >= kMaxPendingMarks) return false;
        pendingKind[pendingCount] = kind;
        pendingMark[pendingCount] = mark;
        ++pendingCount;
        moveState = 2;
        return true;
    }
    // Runs every queued move to its end.
    void FinishMoves() {
        for (int32_t i = 0; i < pendingCount; ++i) {
            lastMark = pendingMark[i];
            if (pendingKind[i] == MarkKind::kOpen) revealed = 1;
        }
        pendingCount = 0;
        moveState = 0;
    }
};

}  // namespace CardGame
