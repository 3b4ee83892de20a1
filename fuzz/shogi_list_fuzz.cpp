// Feeds arbitrary bytes to the parlour's list reading as an opponent or puzzle list: every whole record's
// texts are localised in place (with a caption that is sometimes longer than a field), then every record's
// list line is built in both modes. A read or write outside the records, a field or line left without its
// terminator, or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/16Shogi/shogi_list_file.h"
#include "tests/support/shogi_list_writer.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds() {
    using zelk_test::WriteShogiList;
    return {WriteShogiList({{"\x8d\xe2\x93\x63", "\x94\xaa\x92\x69"}, {"ab", "abcd"}, {"abcde", "rank over"}}),
            WriteShogiList({{"\xe5\x9d\x82\xe7\x94\xb0", "\xe5\x85\xab\xe6\xae\xb5"}}, 700),
            zelk_test::WriteNumberedShogiList(31)};
}

const char* FuzzLocalise(int32_t, const char* name) {
    static std::string longText(400, 'L');
    return std::strlen(name) % 2 == 0 ? longText.c_str() : "short";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mng_shogi;
    if (size > 64 * kPositionRecordBytes) return 0;
    // The data is copied to a block of exactly its size, so a read past it is caught.
    std::unique_ptr<uint8_t[]> records(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(records.get(), data, size);
    const uint32_t n = ShogiListRecords(uint32_t(size));
    LocaliseShogiList(records.get(), uint32_t(size), FuzzLocalise);
    for (uint32_t r = 0; r < n; ++r) {
        const uint8_t* record = records.get() + size_t(r) * kPositionRecordBytes;
        for (int32_t t = 0; t < kRecordTexts; ++t)
            if (std::memchr(record + size_t(t) * kRecordTextBytes, 0, kRecordTextBytes) == nullptr) __builtin_trap();
        for (bool opponents : {true, false}) {
            char line[kShogiListLineBytes + 1];
            line[kShogiListLineBytes] = '\x7f';
            BuildShogiListLine(line, record, opponents);
            if (std::memchr(line, 0, kShogiListLineBytes) == nullptr || line[kShogiListLineBytes] != '\x7f')
                __builtin_trap();
        }
    }
    return 0;
}
