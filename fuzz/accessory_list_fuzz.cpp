// Feeds arbitrary bytes as one accessory parameter file to the accessory list, which reads it from the tool's
// source folder (under a temporary working folder of the fuzzer's own), then asks every kind query. A crash, a
// read outside a buffer or a leak is a finding.
#include <cstdint>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <string>

#include "src/itool_src/dispose/accessory_list.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/accessory_xml_writer.h"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile uint32_t g_sink = 0;

const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "accessory_list_fuzz";
        std::filesystem::create_directories(p / "middle_file/reactive_obj/parameters");
        std::filesystem::current_path(p);
        return p;
    }();
    return folder;
}
}  // namespace

namespace {
std::vector<std::string> Seeds() {
    zelk_test::AccessoryXml plain;
    plain.id = "AC0";
    plain.name = "Ring";
    zelk_test::AccessoryXml held = plain;
    held.attachHand = "right";
    held.extra = "  <!-- note -->\n  <unknown a=\"1\">text</unknown>\n";
    zelk_test::AccessoryXml sjis = held;
    sjis.shiftJis = true;
    zelk_test::AccessoryXml wide = held;
    wide.utf16 = true;
    return {zelk_test::WriteAccessoryXml(plain), zelk_test::WriteAccessoryXml(held), zelk_test::WriteAccessoryXml(sjis),
            zelk_test::WriteAccessoryXml(wide)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WorkFolder();
    if (FILE* f = std::fopen("middle_file/reactive_obj/parameters/AC0.xml", "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CAccessoryList list(0);
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        g_sink = g_sink + list.CountByKind(kind);
        if (const AccessoryEntry* e = list.GetEntryByKind(kind, 0)) g_sink = g_sink + e->attachment + uint32_t(e->mesh[0]);
    }
    return 0;
}
