// Creation and the slot keys of the execution-side constant bank (gs_constant_bank.h, which declares its
// reset and raw writers); the device context's setters that fill it are members of cgs_device_context
// (constant_bank.cpp).
#pragma once

#include <cstdint>

#include "engine/gs/gs_constant_bank.h"

namespace vqd {

// Keys of the fixed slots.
constexpr uint64_t kBankKeyVertexFlags = 0x1010D;
constexpr uint64_t kBankKeyPixelFlags = 0x1001021D;
constexpr uint64_t kBankKeyGeometryFlags = 0x2001042D;
constexpr uint64_t kBankKeyHullFlags = 0x3001104D;
constexpr uint64_t kBankKeyDomainFlags = 0x4001205D;
constexpr uint64_t kBankKeyComputeFlags = 0x5001083D;
constexpr uint64_t kBankKeyCamera = 0x601F270C;
constexpr uint64_t kBankKeyPalette = 0x25300050Aull;  // rows field 768 = 256 matrices of three rows
constexpr uint64_t kBankKeyWorld = 0x25003050Aull;
constexpr uint64_t kBankKeyColour = 0x3250080708ull;
constexpr uint64_t kBankKeyDefaults0 = 0x32D0020305ull;
constexpr uint64_t kBankKeyDefaults1 = 0x32F0020306ull;
constexpr uint64_t kBankKeyUserVertex = 0x3310000109ull;
constexpr uint64_t kBankKeyUserPixel = 0x3510000219ull;
constexpr uint64_t kBankKeyUserGeometry = 0x3710000429ull;
constexpr uint64_t kBankKeyUserHull = 0x3910001049ull;
constexpr uint64_t kBankKeyUserDomain = 0x3B10002059ull;
constexpr uint64_t kBankKeyUserCompute = 0x3D10000839ull;
constexpr uint32_t kBankPaletteMatrices = 256;
constexpr uint32_t kBankUserBlockBytes = 512;

// Camera block rows.
constexpr uint32_t kCameraProjectionRow = 0;
constexpr uint32_t kCameraViewRow = 4;
constexpr uint32_t kCameraViewProjectionRow = 8;
constexpr uint32_t kCameraUserRow = 12;
constexpr uint32_t kCameraViewportMappingRow = 28;
constexpr uint32_t kCameraViewportSizeRow = 29;
constexpr uint32_t kCameraEyeRow = 30;

inline uint64_t gs_bank_location(uint64_t key, uint32_t byte_offset) { return key << 16 | byte_offset; }
// The data row of a slot key.
inline uint32_t gs_bank_key_row(uint64_t key) { return static_cast<uint32_t>(key >> 28); }
inline uint64_t gs_bank_key_with_rows(uint64_t key, uint32_t rows) {
    return (key & ~(uint64_t{0xFFF} << 16)) | uint64_t{rows & 0xFFF} << 16;
}

// Builds a bank in a block of sizeof(cgs_constant_bank) + user_size bytes.
void cgs_constant_bank_init(void* block, uint32_t user_size, gs_bank_reset_hook hook);
// Whether a slot is flagged for upload.
bool cgs_constant_bank_pending(const cgs_constant_bank* bank, uint32_t slot);
void cgs_constant_bank_clear_pending(cgs_constant_bank* bank, uint32_t slot);

}  // namespace vqd
