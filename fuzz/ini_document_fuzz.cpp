// Loads arbitrary bytes as a settings file, reads back every section and key the text seems to name
// through each getter, changes values, saves, and loads the saved file again: any read or write outside a
// buffer is a finding, and so is a plain name/value pair that does not survive the save.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/ini_document.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const std::string& file_path() {
    static const std::string path = "/tmp/ini_fuzz_" + std::to_string(getpid()) + ".ini";
    return path;
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Names the text may hold: each line whole, the inside of a bracketed line, and the part before '='.
std::vector<std::string> candidate_names(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i <= size && names.size() < 24; ++i) {
        if (i < size && data[i] != '\r' && data[i] != '\n' && data[i] != 0) continue;
        std::string line(reinterpret_cast<const char*>(data) + start, i - start);
        start = i + 1;
        if (line.empty()) continue;
        names.push_back(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string inner = line.substr(1, line.size() - 2);
            const size_t b = inner.find_first_not_of(" \t");
            const size_t e = inner.find_last_not_of(" \t");
            names.push_back(b == std::string::npos ? std::string() : inner.substr(b, e - b + 1));
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            std::string key = line.substr(0, eq);
            const size_t b = key.find_first_not_of(" \t");
            const size_t e = key.find_last_not_of(" \t");
            names.push_back(b == std::string::npos ? std::string() : key.substr(b, e - b + 1));
        }
    }
    return names;
}

void read_all(vqd::ini_document* doc, const std::vector<std::string>& names, size_t out_size) {
    std::vector<char> out(out_size + 1, 'x');
    for (const std::string& section : names) {
        vqd::ini_section* s = vqd::ini_find_section(doc, section.c_str());
        for (const std::string& key : names) {
            vqd::ini_get_int(doc, section.c_str(), key.c_str(), -1);
            vqd::ini_get_float(doc, section.c_str(), key.c_str(), -1.0f);
            const size_t n = vqd::ini_get_string(doc, section.c_str(), key.c_str(), "default", out.data(), out_size);
            check(out_size == 0 ? n == 0 : n < out_size && out[n] == '\0');
            check(out[out_size] == 'x');
            if (s == nullptr) continue;
            const vqd::ini_entry* e = vqd::ini_find_entry(s, key.c_str());
            if (e == nullptr) continue;
            vqd::ini_entry_get_int(e, 0);
            vqd::ini_entry_get_float(e, 0.0f);
            const size_t m = vqd::ini_entry_get_string(e, nullptr, out.data(), out_size);
            check(out_size == 0 ? m == 0 : m < out_size && out[m] == '\0');
        }
    }
}

bool plain(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    const size_t out_size = data[0] % 40;
    const uint8_t mode = data[1];
    data += 2;
    size -= 2;
    const std::string& path = file_path();
    if (!write_file(path, data, size)) return 0;

    vqd::ini_document* doc = vqd::ini_document_create(path.c_str(), 0, nullptr);
    check(doc != nullptr);
    std::vector<std::string> names = candidate_names(data, size);
    read_all(doc, names, out_size);

    // Change values under the names found, the raw text of the input among them, then save and reload.
    const std::string section = names.empty() ? std::string("s") : names[mode % names.size()];
    const std::string key = names.empty() ? std::string("k") : names[(mode >> 3) % names.size()];
    std::string raw(reinterpret_cast<const char*>(data), size > 64 ? 64 : size);
    raw = raw.c_str();  // the setters take zero-terminated text
    // A value is stored as given, so a line break in it would start new lines in the saved file.
    raw = raw.substr(0, raw.find_first_of("\r\n"));
    switch (mode & 3) {
        case 0: vqd::ini_set_raw(doc, section.c_str(), key.c_str(), raw.c_str()); break;
        case 1: vqd::ini_set_int(doc, section.c_str(), key.c_str(), static_cast<int32_t>(size) - 100, false); break;
        case 2: vqd::ini_set_string(doc, section.c_str(), key.c_str(), raw.c_str(), false); break;
        default: vqd::ini_set_float(doc, section.c_str(), key.c_str(), static_cast<float>(size) / 7.0f, false); break;
    }
    vqd::ini_set_raw(doc, "fuzz", "value", "12");
    const bool check_pair = plain(section) && plain(key) && (mode & 3) == 1 && !(section == "fuzz" && key == "value");
    check(vqd::ini_document_save(doc) == 0);
    check(vqd::ini_document_save(doc) == 1);
    vqd::ini_document_release(doc);

    vqd::ini_document* again = vqd::ini_document_create(path.c_str(), 0, nullptr);
    check(again != nullptr);
    check(vqd::ini_get_int(again, "fuzz", "value", -1) == 12);
    if (check_pair) check(vqd::ini_get_int(again, section.c_str(), key.c_str(), 0) == static_cast<int32_t>(size) - 100);
    read_all(again, names, out_size);
    vqd::ini_document_release(again);
    return 0;
}
