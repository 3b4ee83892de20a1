// The dealer's lines at the baccarat table, requested by line number from the table's talk.
// Minimal for now: lines are listed and count as ended as soon as they are closed; no talk window opens.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bakara {

constexpr int32_t kDealerSpeaker = 0x1260064;

class CDealerTalk {
public:
    void Say(int32_t line) {
        lines.push_back(line);
        current = line;
        talking = holdLines;
    }
    void RequestEnd() { talking = 0; }
    void Cancel() { talking = 0; }
    bool IsTalking() const { return talking != 0; }
    int32_t CurrentLine() const { return current; }
    void SetContinue(int32_t on) { continueFlag = on; }
    void SetMode(int32_t m) { mode = m; }
    void Release() { talking = 0; }
    std::vector<int32_t> lines;
    int32_t current = -1;
    int32_t talking = 0;
    int32_t holdLines = 0;  // non-zero: a line keeps its window open until it is closed
    int32_t continueFlag = 1;
    int32_t mode = 0;
};

}  // namespace mng_bakara
