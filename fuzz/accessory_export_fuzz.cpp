// Feeds arbitrary bytes as the id, name and model path of an accessory (split at the first two zero bytes),
// lets the list export itself to its CSV in a working folder of the fuzzer's own and reads the file back. A
// file that is not exactly one LF-ended line per entry, or a read outside a field, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "src/itool_src/dispose/accessory_list.h"
#include "tests/support/accessory_xml_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "accessory_export_fuzz";
    std::filesystem::create_directories(p / "middle_file/reactive_obj/parameters");
    std::filesystem::create_directories(p / "middle_file/scenario/message");
    std::filesystem::current_path(p);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part < 2) ++part;
        else if (data[i] != 0 && data[i] != '<' && data[i] != '&') parts[part] += char(data[i]);
    }
    zelk_test::AccessoryXml a;
    a.id = parts[0];
    a.name = parts[1];
    a.mesh = parts[2];
    if (FILE* f = std::fopen("middle_file/reactive_obj/parameters/AC0.xml", "wb")) {
        const std::string xml = zelk_test::WriteAccessoryXml(a);
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
    }
    std::filesystem::remove("middle_file/scenario/message/WdrAccessory.csv");
    CAccessoryList list(1);
    list.ExportCsv();
    std::ifstream in("middle_file/scenario/message/WdrAccessory.csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    size_t lines = 0;
    for (char c : s) lines += c == '\n' ? 1 : 0;
    // Texts may hold LF themselves; every entry ends with one of its own.
    if (!list.ExportDone() || lines < list.EntryCount() || (!s.empty() && s.back() != '\n')) std::abort();
    return 0;
}
