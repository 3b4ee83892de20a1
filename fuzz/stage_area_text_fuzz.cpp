// Feeds any bytes to the stage-area text reader, then walks the default list and every special set with the
// search and the plane queries. A read past the text or a record, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

#include "src/file/file_stage_area.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/area_text_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    using zelk_test::AreaTextSpec;
    const std::vector<AreaTextSpec> areas = {AreaTextSpec::Square(1, 0, 10, 0, 10, {{2}, {3, 4}}),
                                             AreaTextSpec::Square(2, 5, 15, 0, 10, {{1}}),
                                             AreaTextSpec::Square(3, -5, 0, 0, 10, {{}, {1}})};
    const std::vector<zelk_test::SetTextSpec> sets = {{"SET_A", {{1, {{2}}}, {2, {{1}, {3}}}}}};
    return {zelk_test::StageAreaText(areas, sets), zelk_test::StageAreaText(areas)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    CFileStageArea file(nullptr, 2, 0, 0);
    if (!file.ParseText(reinterpret_cast<const char*>(data), size)) {
        if (file.AreaCount() != 0 || file.SpecialSetCount() != 0) __builtin_trap();
        return 0;
    }
    for (int32_t set = -1; set < file.SpecialSetCount(); ++set) {
        file.SelectAreaSet(set, nullptr);
        int32_t previous = -1;
        for (const StageAreaTextRecord& r : file.AreasInUse()) {
            if (r.number <= previous || r.number > 255 || r.entryCount > kStageAreaEntries) __builtin_trap();
            for (uint8_t start : r.groupStarts)
                if (start > r.entryCount) __builtin_trap();
            if (file.FindAreaRecord(r.number) != &r) __builtin_trap();
            previous = r.number;
        }
    }
    return 0;
}
