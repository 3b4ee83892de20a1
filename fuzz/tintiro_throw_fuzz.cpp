// Feeds arbitrary bytes to the tintiro throw-file reader as a record file (its length as it comes) and as the
// start of a frame file laid over a valid one, then plays every recording the reader accepts through the dice:
// the ring, out-of-bowl throws, fast-forward and the turn towards faces taken from the bytes. A read outside
// the frames held, a throw that never ends or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/08Tintiro/tintiro_dice.h"
#include "src/minigame/08Tintiro/tintiro_dice_entity.h"
#include "tests/support/tintiro_throw_writer.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile float g_tintiroThrowSink = 0.0f;

std::vector<std::string> Seeds() {
    std::vector<zelk_test::TintiroRecordingSpec> odd(12);
    odd[0].frameCount = 0;
    odd[1].frameCount = 601;
    odd[2].faces[0] = 0;
    odd[3].faces[1] = 7;
    odd[4].soundFrames[0] = 3;
    return {zelk_test::write_tintiro_records({}), zelk_test::write_tintiro_records(odd), std::string(287, '\x01')};
}

const std::string& ValidFrames() {
    static const std::string frames = zelk_test::write_tintiro_frames({});
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The record file is exactly the input, in an allocation of its size.
    std::vector<uint8_t> records(data, data + size);
    std::vector<uint8_t> frames(ValidFrames().begin(), ValidFrames().end());
    std::memcpy(frames.data(), data, size < frames.size() ? size : frames.size());

    static CDiceEntity* entities[3] = {new CDiceEntity, new CDiceEntity, new CDiceEntity};
    // No file manager here: the dice's own request fails at once and the bytes are handed over.
    CTintiroDice fresh;
    CTintiroDice* dice = &fresh;
    dice->Bind(entities);
    int32_t clamped = 0;
    const uint8_t* r = records.empty() ? nullptr : records.data();
    if (!tintiro_dice::ParseThrowFiles(r, uint32_t(records.size()), frames.data(), uint32_t(frames.size()),
                                       dice->ordinary, &dice->ordinaryFrames, &clamped) ||
        !tintiro_dice::ParseThrowFiles(r, uint32_t(records.size()), frames.data(), uint32_t(frames.size()),
                                       dice->outOfBowl, &dice->outOfBowlFrames, &clamped))
        return 0;
    for (int32_t n = 0; n < 12; ++n) {
        if (dice->ordinary[n].frameCount < 1 || dice->ordinary[n].frameCount > 600) __builtin_trap();
    }
    for (int32_t t = 0; t < 6; ++t) {
        const int32_t seat = t & 3;
        if (dice->FillSlot(seat) != 0) dice->AdvanceFill();
        if (dice->FillSlot((seat + 1) & 3) != 0) dice->AdvanceFill();
        for (int32_t d = 0; d < 3; ++d) dice->targetFaces[d] = size > size_t(t * 3 + d) ? int32_t(data[t * 3 + d]) % 9 - 1 : 1;
        if (t == 4) dice->StartOutOfBowl(seat);
        else dice->StartThrow();
        if (t == 2) dice->FastForward();
        int32_t frames = 0;
        while (dice->IsFinished() == 0) {
            // As the table does: one ring slot a frame, the recordings freed again once the ring runs low.
            if (dice->FillSlot(seat) != 0) dice->AdvanceFill();
            else dice->CanRefill();
            dice->UpdatePlayback();
            if (dice->playbackFrame > 600 || ++frames > 700) __builtin_trap();
        }
        g_tintiroThrowSink = g_tintiroThrowSink + entities[0]->geometry->m_world[3][0] + entities[2]->geometry->m_position[1];
    }
    return 0;
}
