// Matrix writes that would run past the bank's data area are refused and leave the bank as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/gs_constant_bank.h"
#include "engine/model/bank_matrix.h"

namespace {

using namespace vqd;

// A bank with a guard band behind it, so that a write past the data area shows.
struct guarded_bank {
    gs_constant_bank bank;
    uint8_t guard[4096];
};

constexpr size_t kBoundsDataBytes = sizeof(gs_constant_bank::data);
constexpr uint64_t kBoundsPaletteSlot = 0x25300050A0000ull;  // block 10, starts at row 37

std::unique_ptr<guarded_bank> make_guarded_bank() {
    auto b = std::make_unique<guarded_bank>();
    std::memset(static_cast<void*>(b.get()), 0, sizeof *b);
    std::memset(b->guard, 0xA5, sizeof b->guard);
    return b;
}

bool guard_intact(const guarded_bank& b) {
    for (uint8_t v : b.guard)
        if (v != 0xA5) return false;
    return true;
}

TEST(BankMatrixBounds, RunsThatWouldPassTheDataAreaAreRefused) {
    const size_t room = (kBoundsDataBytes - 37 * 16) / 48;  // matrices that fit behind the palette slot
    const uint32_t too_many = uint32_t(room + 1);
    std::vector<float> palette(size_t(too_many) * 12, 1.0f);
    std::vector<uint8_t> idx8(too_many, 0);
    std::vector<uint16_t> idx16(too_many, 0);

    auto b = make_guarded_bank();
    const auto before = std::make_unique<gs_constant_bank>(b->bank);
    EXPECT_EQ(gs_write_bank_matrices34(&b->bank, kBoundsPaletteSlot, palette.data(), too_many), 0u);
    EXPECT_EQ(gs_write_bank_palette8(&b->bank, kBoundsPaletteSlot, palette.data(), idx8.data(), too_many), 0u);
    EXPECT_EQ(gs_write_bank_palette16(&b->bank, kBoundsPaletteSlot, palette.data(), idx16.data(), too_many), 0u);
    EXPECT_TRUE(guard_intact(*b));
    EXPECT_EQ(std::memcmp(before.get(), &b->bank, sizeof b->bank), 0) << "a refused run changes nothing";

    // The largest run that fits is written.
    EXPECT_EQ(gs_write_bank_matrices34(&b->bank, kBoundsPaletteSlot, palette.data(), uint32_t(room)), kBankRunWritten);
    EXPECT_TRUE(guard_intact(*b));
}

TEST(BankMatrixBounds, SingleMatricesPastTheDataAreaAreRefused) {
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    const uint64_t last_row = uint64_t(kBoundsDataBytes / 16 - 1) << 44 | uint64_t(12) << 16;  // block 12
    auto b = make_guarded_bank();
    const auto before = std::make_unique<gs_constant_bank>(b->bank);
    EXPECT_EQ(gs_write_bank_matrix44(&b->bank, last_row, m), 0u);
    EXPECT_EQ(gs_write_bank_matrix34(&b->bank, last_row, m), 0u);
    EXPECT_TRUE(guard_intact(*b));
    EXPECT_EQ(std::memcmp(before.get(), &b->bank, sizeof b->bank), 0);

    // Four rows before the end a 4x4 matrix just fits.
    const uint64_t fits = uint64_t(kBoundsDataBytes / 16 - 4) << 44 | uint64_t(12) << 16;
    EXPECT_NE(gs_write_bank_matrix44(&b->bank, fits, m), 0u);
    EXPECT_EQ(std::memcmp(b->bank.data + kBoundsDataBytes - 64, m, 64), 0);
    EXPECT_TRUE(guard_intact(*b));
}

}  // namespace
