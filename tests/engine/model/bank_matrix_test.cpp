/*
 * Checks how matrices and constants are copied into a zeroed constant bank and what bookkeeping
 * each write leaves behind. A 64-bit slot value names the block and its starting row; the writers
 * turn it into a position in `data`, an entry in `key` and a bit in `dirty`. Single writes compare
 * with the stored bytes first and report an unchanged result, while the runs tested here report
 * that they were written and put their byte size into the key.
 */
#include "engine/model/bank_matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/gs/gs_constant_bank.h"

namespace {

using namespace vqd;

constexpr uint64_t kPaletteSlot = 0x25300050A0000ull;  // block 10, starts at row 37
// The low 16 bits are a byte offset inside the block, so n = 1 adds 256 to row 6's 96 bytes. With
// n above 1020 the sum would carry into the block number.
uint64_t matrix_slot(uint32_t n) { return 0x601F270C0000ull + 64 * (n + 3); }  // block 12, row 6

std::unique_ptr<gs_constant_bank> make_bank() {
    auto bank = std::make_unique<gs_constant_bank>();
    std::memset(bank.get(), 0, sizeof *bank);
    return bank;
}

TEST(BankMatrix, SameMatrixTwiceFlagsOnceAndAnswers15) {
    auto bank = make_bank();
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    const uint64_t dirty = gs_write_bank_matrix44(bank.get(), matrix_slot(1), m);
    EXPECT_EQ(dirty, 1ull << (63 - 12));
    EXPECT_EQ(bank->key[12], matrix_slot(1) >> 16);
    EXPECT_EQ(std::memcmp(bank->data + 6 * 16 + 64 * 4, m, 64), 0);

    // Clearing the flag by hand lets the next check show that an identical write doesn't set it
    // again.
    bank->dirty[0] = 0;  // the block was uploaded
    EXPECT_EQ(gs_write_bank_matrix44(bank.get(), matrix_slot(1), m), kBankUnchanged);
    EXPECT_EQ(bank->dirty[0], 0u);

    // A difference in one lane's bits (0.0 against -0.0) rewrites the matrix.
    m[15] = 0.0f;
    gs_write_bank_matrix44(bank.get(), matrix_slot(1), m);
    m[15] = -0.0f;
    bank->dirty[0] = 0;
    EXPECT_NE(gs_write_bank_matrix44(bank.get(), matrix_slot(1), m), kBankUnchanged);
}

TEST(BankMatrix, Matrix34ComparesOnlyItsThreeRows) {
    auto bank = make_bank();
    float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t* fourth_row = bank->data + 37 * 16 + 48;
    // The marker differs from anything in `rows`, which has no fourth row to compare or copy.
    std::memset(fourth_row, 0xAB, 16);
    EXPECT_NE(gs_write_bank_matrix34(bank.get(), kPaletteSlot, rows), kBankUnchanged);
    EXPECT_EQ(fourth_row[0], 0xAB);
    EXPECT_EQ(gs_write_bank_matrix34(bank.get(), kPaletteSlot, rows), kBankUnchanged);
}

// The key is indexed by the whole block number, whereas the dirty flag splits it: 69 = 1 * 64 + 5.
TEST(BankMatrix, BankBitsOfTheBlockNumberChooseTheDirtyWord) {
    auto bank = make_bank();
    const float v[4] = {1, 2, 3, 4};
    const uint64_t slot = (uint64_t(2) << 44) | (uint64_t(0x45) << 16);  // block 69: word 1, bit 63 - 5
    EXPECT_EQ(gs_write_bank_constants(bank.get(), slot, v, 1), 1ull << 58);
    EXPECT_EQ(bank->dirty[1], 1ull << 58);
    EXPECT_EQ(bank->dirty[0], 0u);
    EXPECT_EQ(bank->key[0x45], slot >> 16);
    EXPECT_EQ(gs_write_bank_constants(bank.get(), slot, v, 1), kBankUnchanged);
}

TEST(BankMatrix, RunsWriteInOrderAndRecordTheirSize) {
    auto bank = make_bank();
    float palette[4 * 12];
    for (int i = 0; i < 48; ++i) palette[i] = float(i);
    const uint8_t idx8[3] = {3, 0, 3};
    const uint16_t idx16[2] = {2, 1};
    // Bits 12 to 27 of the key hold the run's byte size, so they are masked out here and each
    // expected size is put in.
    const uint64_t keep = (kPaletteSlot >> 16) & ~0xFFFF000ull;

    EXPECT_EQ(gs_write_bank_palette8(bank.get(), kPaletteSlot, palette, idx8, 3), kBankRunWritten);
    const float* out = reinterpret_cast<const float*>(bank->data + 37 * 16);
    // A matrix takes 12 floats, so index 3 starts at palette value 36.
    EXPECT_EQ(out[0], 36.0f);
    EXPECT_EQ(out[12], 0.0f);
    EXPECT_EQ(out[24], 36.0f);
    EXPECT_EQ(bank->key[10], keep | (uint64_t(3 * 48) << 12));
    EXPECT_EQ(bank->key[10] >> 28, 0x25u);  // the block start survives

    EXPECT_EQ(gs_write_bank_palette16(bank.get(), kPaletteSlot, palette, idx16, 2), kBankRunWritten);
    EXPECT_EQ(out[0], 24.0f);
    EXPECT_EQ(out[12], 12.0f);

    EXPECT_EQ(gs_write_bank_matrices34(bank.get(), kPaletteSlot, palette, 4), kBankRunWritten);
    EXPECT_EQ(out[47], 47.0f);
    EXPECT_EQ(bank->key[10], keep | (uint64_t(4 * 48) << 12));
}

TEST(BankMatrix, EmptyPaletteStillFlagsTheBlockWithSizeZero) {
    auto bank = make_bank();
    EXPECT_EQ(gs_write_bank_palette8(bank.get(), kPaletteSlot, nullptr, nullptr, 0), kBankRunWritten);
    EXPECT_EQ(bank->dirty[0], 1ull << (63 - 10));
    // The slot itself carries 0x3000 in these bits, so zero shows that the run's size replaced it.
    EXPECT_EQ((bank->key[10] >> 12) & 0xFFFF, 0u);
    EXPECT_EQ(bank->key[10] & 0xFF, 10u);
}

}  // namespace
