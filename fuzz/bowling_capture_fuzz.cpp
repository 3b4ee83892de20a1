// Feeds arbitrary bytes to the throw-capture reader as one member of the capture pack. An accepted
// capture is walked: every track's samples are searched and read. The data sits in an allocation of
// exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_capture_recorder.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bowling_capture_writer.cpp"
#include "fuzz/fuzz_seeds.h"


namespace {

volatile float g_bowlingCaptureSink = 0.0f;

std::vector<std::string> Seeds() {
    return {zelk_test::write_bowling_capture(zelk_test::simple_bowling_capture(1023, 0x011)),
            zelk_test::write_bowling_capture(zelk_test::simple_bowling_capture(1023, 0, true)),
            zelk_test::write_bowling_capture(zelk_test::simple_bowling_capture(0x011, 0x001, true))};
}

void Walk(const mng_bowling::CCaptureSection* section) {
    if (section == nullptr || section->tracks == nullptr) return;
    for (uint32_t t = 0; t < section->TrackCount(); ++t) {
        const mng_bowling::CCaptureTrack& track = section->tracks[t];
        for (uint32_t f = 0; f <= track.lastFrame && f < 4096; f += 7)
            if (const auto* s = mng_bowling::capture::FindSample(track.samples, track.SampleCount(), f))
                g_bowlingCaptureSink = g_bowlingCaptureSink + s->position[0] + s->orientation[3];
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    mng_bowling::CCaptureThrowActionArchive pack("data/minigame/bowling/capture_throw_action.par");
    pack.TakeMember("capture_throw_action/throw_fst_00.bin", file.empty() ? nullptr : file.data(), file.size());
    mng_bowling::CCaptureThrowData* c = pack.GetItem(0);
    if (c != nullptr && c->valid != 0) {
        Walk(c->ballSection);
        Walk(c->pinSection);
    }
    return 0;
}
