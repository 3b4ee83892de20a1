// CPU profile files for the poker tests: binary tables of sixteen text columns (the name, chips, the
// pre-flop weights by category row, lines and the betting numbers), delivered to a roster's loaders as if the
// file manager had read them, or failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/text_encoding.h"
#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_roster.h"
#include "tests/support/bin_table_writer.h"

namespace zelk_test {

// A CPU profile under which a CPU calls before the flop and never bets after it (no hand reaches its threshold),
// so the human's turns come round and a hand of checks runs to the showdown.
class CallingCpuProfile : public mng_poker::PokerCpuProfileReader {
public:
    const char* GetName() const override { return "Caller"; }
    uint32_t GetStartingChips() const override { return 1000; }
    uint32_t GetIntCell(int32_t column, int32_t) const override { return column == 4 ? 1 : 0; }
    const char* GetLine6(int32_t) const override { return ""; }
    uint32_t GetStreetRankThreshold(int32_t) const override { return 10; }
    uint32_t GetDrawKind() const override { return 0; }
    uint32_t GetValue9() const override { return 0; }
    float GetFloat10(int32_t) const override { return 0.0f; }
    float GetFloat11(int32_t) const override { return 0.0f; }
    float GetFloat12() const override { return 0.0f; }
    float GetFloat13(int32_t) const override { return 0.0f; }
    const char* GetLine14(int32_t) const override { return ""; }
    const char* GetLine15(int32_t) const override { return ""; }
};

constexpr uint32_t kPokerProfileColumns = 16;
constexpr uint32_t kPokerProfileRows = 20;

inline std::string PokerSjis(const std::string& utf8) {
    char out[256] = {};
    vqd::utf8_to_sjis(out, int(sizeof out), utf8.c_str());
    return out;
}

struct PokerProfileDesc {
    std::string name = "Tester";  // as stored (Shift-JIS)
    uint32_t chips = 1000;
    uint32_t raiseWeight = 30, callWeight = 50, foldWeight = 20;
    std::vector<std::string> thresholds = {"1", "2", "3", "4"};
    std::string drawKind = "1";
    std::string bluff = "10";
    std::string floats = "0.5";
};

// A profile table: row r of columns 3-5 holds the weights, columns 6, 14 and 15 the lines "line<col>-<row>".
inline std::string WritePokerProfile(const PokerProfileDesc& d, bool bigEndian = true) {
    std::vector<std::vector<std::string>> rows(kPokerProfileRows, std::vector<std::string>(kPokerProfileColumns));
    for (uint32_t r = 0; r < kPokerProfileRows; ++r) {
        rows[r][3] = std::to_string(d.raiseWeight);
        rows[r][4] = std::to_string(d.callWeight);
        rows[r][5] = std::to_string(d.foldWeight);
        for (uint32_t c : {6u, 14u, 15u}) rows[r][c] = "line" + std::to_string(c) + "-" + std::to_string(r);
        for (uint32_t c : {10u, 11u, 13u}) rows[r][c] = d.floats;
        if (r < d.thresholds.size()) rows[r][7] = d.thresholds[r];
    }
    rows[0][0] = d.name;
    rows[0][2] = std::to_string(d.chips);
    rows[0][8] = d.drawKind;
    rows[0][9] = d.bluff;
    rows[0][12] = d.floats;
    return write_bin_table(bin_text_grid(rows, kPokerProfileColumns), kPokerProfileRows, bigEndian);
}

// Hands an image to a loader as a completed read (the image must outlive the loader); an empty image fails.
// A loader made while a file manager runs has queued its own read: that read is cancelled and finished first,
// or the manager would complete it into the loader later, after the loader is gone.
inline void DeliverPokerProfile(mng_poker::CPKComputerFile* file, std::string* image) {
    if (!file->loaded && file->requestIndex != kFileRequestNone && g_pFileManager != nullptr) {
        g_pFileManager->CancelRequest(file->requestIndex);
        g_pFileManager->WaitRequest(file->requestIndex);
    }
    if (image == nullptr || image->empty()) {
        CFileBase::OnLoadComplete(file, 0, 0, 0);
        return;
    }
    file->externalBuffer = true;
    file->buffer = image->data();
    CFileBase::OnLoadComplete(file, uint32_t(image->size()), 1, 0);
}

// Twelve profiles: profile i is named "cpu<i>" with 1000 + i chips.
struct PokerProfileSet {
    PokerProfileSet() {
        for (int32_t i = 0; i < mng_poker::kPokerProfiles; ++i) {
            PokerProfileDesc d;
            d.name = "cpu" + std::to_string(i);
            d.chips = 1000 + uint32_t(i);
            images[i] = WritePokerProfile(d);
        }
    }
    void DeliverTo(PokerOpponentRoster& roster) {
        for (int32_t i = 0; i < mng_poker::kPokerProfiles; ++i)
            if (roster.profiles[i] != nullptr) DeliverPokerProfile(roster.profiles[i], &images[i]);
    }
    std::string images[mng_poker::kPokerProfiles];
};

}  // namespace zelk_test
