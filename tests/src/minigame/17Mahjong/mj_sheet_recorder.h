// A cue-sheet service for the mahjong sound object's tests: it records every load and release and answers
// ready for the sheets the test lets in (all of them unless told otherwise). It is the sound object's service
// while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "src/minigame/17Mahjong/mj_sound.h"

namespace mj_test {

class SheetRecorder final : public MjSheetService {
public:
    SheetRecorder() { MjSetSheetService(this); }
    ~SheetRecorder() override { MjSetSheetService(nullptr); }
    SheetRecorder(const SheetRecorder&) = delete;
    SheetRecorder& operator=(const SheetRecorder&) = delete;
    void Load(uint32_t sheet) const override {
        ++held[sheet];
        loads.push_back(sheet);
    }
    void Release(uint32_t sheet) const override {
        --held[sheet];
        releases.push_back(sheet);
    }
    bool Ready(uint32_t sheet) const override { return allReady || in.count(sheet) != 0; }
    // The sheets held now (loads minus releases), without the ones let go.
    std::set<uint32_t> Held() const {
        std::set<uint32_t> out;
        for (const auto& [sheet, n] : held)
            if (n != 0) out.insert(sheet);
        return out;
    }
    bool allReady = true;
    std::set<uint32_t> in;
    mutable std::map<uint32_t, int32_t> held;
    mutable std::vector<uint32_t> loads, releases;
};

}  // namespace mj_test
