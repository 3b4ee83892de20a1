// Writes bowling throw-capture files in either byte order: a 48-byte header (byte-order flag at byte
// 5), a ball section holding one track right behind its header, and a pin section whose track offsets
// follow its header; each track a 16-byte head and 64-byte samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct CaptureSampleDesc {
    uint32_t frame = 0;
    float position[4] = {0, 0, 0, 0};
    float angularVelocity[4] = {0, 0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
};

struct CaptureTrackDesc {
    uint32_t id = 0;  // the pin number for pin tracks
    std::vector<CaptureSampleDesc> samples;
    int64_t countOverride = -1;  // written as the sample count instead of samples.size()
};

struct CaptureDesc {
    bool bigEndian = false;
    uint32_t startMask = 0x3FF;
    uint32_t endMask = 0;
    uint32_t frameCount = 0;
    uint32_t pinStartFrame = 0;
    uint32_t deckFrameField = 0;  // the deck frame minus 2
    uint32_t ballFrames = 0;
    uint32_t pinFrames = 0;
    CaptureTrackDesc ball;
    std::vector<CaptureTrackDesc> pins;
    uint8_t headBytes[16] = {};  // header bytes 0-15 as stored (byte 5 is the byte-order flag)
    uint32_t tailWord = 0;       // header bytes 44-47, never converted
};

// Where the writer put the parts of a capture, to let tests corrupt them.
struct CaptureLayout {
    uint32_t ballSection = 0;
    uint32_t pinSection = 0;
    std::vector<uint32_t> pinTracks;  // absolute offsets of the pin tracks
};

std::string write_bowling_capture(const CaptureDesc& desc, CaptureLayout* layout = nullptr);

// A small capture: a ball track moving down the lane and one track per pin of startMask that falls.
CaptureDesc simple_bowling_capture(uint32_t startMask, uint32_t endMask, bool bigEndian = false);

// Stores a 32-bit word in the given byte order.
void capture_set_word(std::string& bytes, size_t offset, uint32_t value, bool bigEndian);

}  // namespace zelk_test
