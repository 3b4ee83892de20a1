/*
 * Assembles a capture image front to back in one string, putting zeros where an offset is not yet
 * known and overwriting them once the part has been placed. write_bowling_capture lays down the
 * header, the ball section and the pin section, passing one byte-order flag to the word and track
 * helpers. simple_bowling_capture only fills a description, which the caller can alter before
 * having it written.
 */
#include "tests/support/bowling_capture_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void PutCaptureWord(std::string& out, uint32_t v, bool big) {
    char b[4];
    // For v = 0x102 the bytes are 00 00 01 02 when big and 02 01 00 00 otherwise, whatever the
    // host's order.
    for (int i = 0; i < 4; ++i) b[i] = char(big ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
    out.append(b, 4);
}

uint32_t CaptureFloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

void PutCaptureTrack(std::string& out, const CaptureTrackDesc& t, bool big) {
    // The override replaces the stored count only; the samples below are written as given. Zero is
    // an override too, since just negative values fall back to the real size.
    PutCaptureWord(out, t.countOverride >= 0 ? uint32_t(t.countOverride) : uint32_t(t.samples.size()), big);
    PutCaptureWord(out, t.id, big);
    PutCaptureWord(out, 0, big);
    PutCaptureWord(out, 0, big);
    for (const CaptureSampleDesc& s : t.samples) {
        PutCaptureWord(out, s.frame, big);
        for (int i = 0; i < 3; ++i) PutCaptureWord(out, 0, big);
        for (float f : s.position) PutCaptureWord(out, CaptureFloatBits(f), big);
        for (float f : s.angularVelocity) PutCaptureWord(out, CaptureFloatBits(f), big);
        for (float f : s.orientation) PutCaptureWord(out, CaptureFloatBits(f), big);
    }
}

}  // namespace

void capture_set_word(std::string& bytes, size_t offset, uint32_t value, bool big) {
    std::string w;
    PutCaptureWord(w, value, big);
    // The offset must name a whole word already present: nearer than four bytes to the end the
    // replace would lengthen the string, and past the end it throws.
    bytes.replace(offset, 4, w);
}

std::string write_bowling_capture(const CaptureDesc& d, CaptureLayout* layout) {
    const bool big = d.bigEndian;
    std::string out(reinterpret_cast<const char*>(d.headBytes), 16);
    // Set after the copy, so the flag follows bigEndian whatever headBytes[5] holds.
    out[5] = big ? 1 : 0;
    PutCaptureWord(out, d.startMask, big);
    PutCaptureWord(out, d.endMask, big);
    PutCaptureWord(out, d.frameCount, big);
    PutCaptureWord(out, d.pinStartFrame, big);
    PutCaptureWord(out, d.deckFrameField, big);
    PutCaptureWord(out, 0, big);  // ball section offset, patched below
    PutCaptureWord(out, 0, big);  // pin section offset
    out.append(reinterpret_cast<const char*>(&d.tailWord), 4);

    CaptureLayout l;
    l.ballSection = uint32_t(out.size());
    PutCaptureWord(out, d.ballFrames, big);
    PutCaptureWord(out, 1, big);
    PutCaptureWord(out, 0, big);
    PutCaptureWord(out, 0, big);
    PutCaptureTrack(out, d.ball, big);

    l.pinSection = uint32_t(out.size());
    PutCaptureWord(out, d.pinFrames, big);
    PutCaptureWord(out, uint32_t(d.pins.size()), big);
    PutCaptureWord(out, 0, big);
    PutCaptureWord(out, 0, big);
    const size_t offsets = out.size();
    for (size_t i = 0; i < d.pins.size(); ++i) PutCaptureWord(out, 0, big);
    for (size_t i = 0; i < d.pins.size(); ++i) {
        l.pinTracks.push_back(uint32_t(out.size()));
        // Stored relative to the pin section, while layout keeps absolute offsets: with ten pins
        // the first track is at 16 + 40 = 56.
        capture_set_word(out, offsets + 4 * i, uint32_t(out.size()) - l.pinSection, big);
        PutCaptureTrack(out, d.pins[i], big);
    }
    capture_set_word(out, 36, l.ballSection, big);
    capture_set_word(out, 40, l.pinSection, big);
    if (layout != nullptr) *layout = l;
    return out;
}

CaptureDesc simple_bowling_capture(uint32_t startMask, uint32_t endMask, bool bigEndian) {
    CaptureDesc d;
    d.bigEndian = bigEndian;
    d.startMask = startMask;
    d.endMask = endMask;
    d.frameCount = 200;
    d.pinStartFrame = 100;
    d.deckFrameField = 150;
    d.ballFrames = 200;
    d.pinFrames = 100;
    for (uint32_t f = 0; f < 200; f += 20) {
        CaptureSampleDesc s;
        s.frame = f;
        s.position[0] = -18.0f + 0.1f * float(f);
        s.position[1] = 0.11f;
        s.angularVelocity[2] = -30.0f;
        d.ball.samples.push_back(s);
    }
    for (uint32_t pin = 0; pin < 10; ++pin) {
        if ((startMask >> pin & 1u) == 0) continue;
        CaptureTrackDesc t;
        t.id = pin;
        CaptureSampleDesc s;
        s.position[0] = 18.0f + 0.3f * float(pin);
        s.position[2] = 0.1f * float(pin);
        t.samples.push_back(s);
        // A pin set in startMask but clear in endMask gets a second sample: with 0x3FF and 0x3FE
        // that is pin 0 alone. The track holds a copy of s, so the first sample stays unchanged
        // while x and z carry over.
        if ((endMask >> pin & 1u) == 0) {
            s.frame = 30;
            s.position[1] = 0.5f;
            s.orientation[0] = 0.7f;
            t.samples.push_back(s);
        }
        d.pins.push_back(t);
    }
    return d;
}

}  // namespace zelk_test
