// Placed-set data of the stage: looping effects placed with a matrix each. Stored big-endian with a
// conversion byte that tells whether the words are still to be swapped; converted in place once.
//
//   0  5 bytes   not read
//   5  1 byte    conversion byte: non-zero while the data is still big-endian
//   6  10 bytes  not read
//   16 uint32    record count
//   20 uint32    flag word (bit 0: play nothing)
//   24 8 bytes   not read
//   32 96 x count records: 16 floats placement matrix, float repeat pause (seconds), uint32 effect id,
//                24 bytes not read
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kPtcPlacedSetHead = 32;
constexpr size_t kPtcPlacedSetRecord = 96;
constexpr uint32_t kPtcPlacedSetPlaysNothing = 0x1;

struct PtcPlacedRecord {
    float matrix[16];
    float repeatPause;
    uint32_t effectId;
};

// Converts the data to host order once (clearing the conversion byte) and checks that the record count
// fits the data. False, with nothing changed, for data shorter than its head or a count beyond its size.
bool PtcPreparePlacedSet(uint8_t* data, size_t size, uint32_t* count, uint32_t* flags);
// Record i of converted data (the caller keeps i below the checked count).
PtcPlacedRecord PtcPlacedSetRecord(const uint8_t* data, uint32_t i);
