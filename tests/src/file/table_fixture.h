// Shared set-up of the table-kind tests: the loader fixture, a clean story state, and a load helper that
// writes a file and runs one loader over it through the file manager, the way the game loads it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/mission/scenario_state.h"
#include "tests/src/file/file_fixture.h"

namespace table_test {

class Tables : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        ResetStory();
    }
    void TearDown() override {
        ResetStory();
        Loaders::TearDown();
    }
    static void ResetStory() {
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        std::memset(CScenarioState::s_namedPairs, 0, sizeof CScenarioState::s_namedPairs);
        CScenarioState::s_exists = true;
    }
    static void Flag(int32_t group, int32_t bit, bool on) { CScenarioState::SetFlag(group, bit, on); }

    // Writes the bytes to a new file and loads it with T (path, args...), stepping the manager until done.
    template <typename T, typename... Args>
    std::unique_ptr<T> Load(const std::string& bytes, Args... args) {
        const std::string path = dir.write("table" + std::to_string(files_written_++) + ".bin", bytes);
        auto loader = std::make_unique<T>(path.c_str(), args...);
        Pump();
        return loader;
    }
    // A loader over a file that does not exist: loaded, with nothing in it.
    template <typename T, typename... Args>
    std::unique_ptr<T> LoadMissing(Args... args) {
        auto loader = std::make_unique<T>(dir.file("missing.bin").c_str(), args...);
        Pump();
        return loader;
    }

private:
    int files_written_ = 0;
};

// The same, run once on big-endian files (as shipped) and once on files already in host order.
class TablesBothOrders : public Tables, public ::testing::WithParamInterface<bool> {
protected:
    bool big() const { return GetParam(); }
};

// A condition term that always holds in these tests: flag (0, 31), which no test sets, is clear.
constexpr uint32_t kAlways = 31;

inline std::string Str(const char* text) { return text != nullptr ? text : "<null>"; }

}  // namespace table_test
