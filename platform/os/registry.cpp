/*
 * Opens, queries and sets reload the whole text store from disk, work on it in memory and, after a
 * change, write all of it back; nothing is cached between calls. A RegKey carries just a
 * normalised path, built by open_or_create and looked up again by with_key on each use. Both hold
 * g_mutex from the load to the save, so two threads cannot lose each other's changes. A load that
 * fails ends the call before any save.
 */
#include "platform/os/registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/os/known_folder.h"

namespace plat::os {
namespace {

// File format, one item a line:
//   [HKLM\SOFTWARE\Some\Key]       a key (HKLM or HKCU, then the path)
//   Name=dword:00040000            eight hex digits
//   Name=sz:text                   text with \\, \n and \r escaped
// Blank lines and lines starting with ';' are ignored; anything else makes the store corrupt.

struct Value {
    // Tells which of the two fields below counts; save writes that one and drops the other.
    bool is_dword = false;
    uint32_t dword = 0;
    std::string text;
};

// Orders names with ASCII letters folded to lower case and other bytes as unsigned values. "Ab"
// equals "aB", and "abc" precedes "ABCD" because the shared part ties and the shorter name wins.
// Writing to a name already in the map keeps its first spelling.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = lower(a[i]), y = lower(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    static unsigned char lower(char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return (u >= 'A' && u <= 'Z') ? u + 32 : u;
    }
};

using Key = std::map<std::string, Value, CaseLess>;
using Store = std::map<std::string, Key, CaseLess>;

// Not recursive: a function passed to with_key runs with it held and must not call the reg_
// functions that lock it.
std::mutex g_mutex;

// Builds the form under which keys are stored and looked up. Starting with sep set swallows
// leading separators: LocalMachine with /Soft//Zed/ gives HKLM\Soft\Zed, the last backslash being
// popped at the end.
std::string full_name(RegRoot root, std::string_view path) {
    std::string s = root == RegRoot::LocalMachine ? "HKLM\\" : "HKCU\\";
    // Normalise separators: no leading, trailing or doubled backslashes.
    bool sep = true;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!sep) s += '\\';
            sep = true;
        } else {
            s += c;
            sep = false;
        }
    }
    if (s.back() == '\\') s.pop_back();
    return s;
}

// Refuses line breaks and brackets, which would break the line format, as well as zero bytes and
// empty text.
bool valid_text(std::string_view s) {
    for (char c : s)
        if (c == '\n' || c == '\r' || c == '[' || c == ']' || c == '\0') return false;
    return !s.empty();
}

// Doubling the backslash keeps real ones apart from escapes: C:\new is written as C:\\new, so
// unescape does not read a line break in it.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool unescape(std::string_view s, std::string* out) {
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        // A lone backslash at the end of the text has nothing to escape, so the line counts as
        // malformed.
        if (++i == s.size()) return false;
        if (s[i] == '\\') *out += '\\';
        else if (s[i] == 'n') *out += '\n';
        else if (s[i] == 'r') *out += '\r';
        else return false;
    }
    return true;
}

// Exactly eight digits of four bits fill the 32-bit result, so the shift cannot overflow: 00040000
// gives 262144. Both letter cases are accepted, though save writes lower case.
bool parse_hex8(std::string_view s, uint32_t* out) {
    if (s.size() != 8) return false;
    uint32_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    *out = v;
    return true;
}

// On kRegCorrupt the store may be half filled, so callers must drop it and not save. Skipped
// comment lines are not kept in the store, so the next save removes them from the file.
RegResult load(Store* store) {
    store->clear();
    std::ifstream in(registry_store_path(), std::ios::binary);
    if (!in) return kRegOk;  // no store yet: empty
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // Accepts files with CRLF line ends. No text loses a character here, since escape writes a
        // carriage return as \r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']') return kRegCorrupt;
            std::string name = line.substr(1, line.size() - 2);
            if (name.rfind("HKLM\\", 0) != 0 && name.rfind("HKCU\\", 0) != 0) return kRegCorrupt;
            // A repeated heading continues the same key, and a repeated value name takes the last
            // line. The pointer stays valid while other keys are added, because map nodes do not
            // move.
            current = &(*store)[name];
            continue;
        }
        // The first '=' ends the name, so a text may contain more of them: Cmd=sz:a=b gives the
        // name Cmd and the text a=b. This is why the setters refuse '=' in names.
        size_t eq = line.find('=');
        if (!current || eq == std::string::npos || eq == 0) return kRegCorrupt;
        std::string name = line.substr(0, eq);
        std::string_view rest = std::string_view(line).substr(eq + 1);
        Value v;
        if (rest.rfind("dword:", 0) == 0) {
            v.is_dword = true;
            if (!parse_hex8(rest.substr(6), &v.dword)) return kRegCorrupt;
        } else if (rest.rfind("sz:", 0) == 0) {
            if (!unescape(rest.substr(3), &v.text)) return kRegCorrupt;
        } else {
            return kRegCorrupt;
        }
        (*current)[name] = std::move(v);
    }
    // Reaching the end of the file also stops the loop, so only bad(), a real read error, counts
    // as a failure.
    return in.bad() ? kRegCorrupt : kRegOk;
}

RegResult save(const Store& store) {
    std::ostringstream out;
    for (const auto& [key, values] : store) {
        out << '[' << key << "]\n";
        for (const auto& [name, v] : values) {
            out << name << '=';
            if (v.is_dword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08x", v.dword);
                out << "dword:" << buf << '\n';
            } else {
                out << "sz:" << escape(v.text) << '\n';
            }
        }
        out << '\n';
    }
    // Write beside the store and rename over it, so a crash never leaves half a file.
    std::string path = registry_store_path();
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return kRegAccessDenied;
        f << out.str();
        // Flushing here brings a write error to light while the old store is still untouched; the
        // closing brace then closes the file before the rename.
        if (!f.flush()) return kRegAccessDenied;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return ec ? kRegAccessDenied : kRegOk;
}

// The handle is reset first, so each later failure leaves it closed. An unusable path reports
// kRegNotFound, even when creating. Opening a key that exists writes nothing.
RegResult open_or_create(RegRoot root, std::string_view path, RegKey* out, bool create) {
    if (!out) return kRegInvalidHandle;
    *out = RegKey{};
    if (!valid_text(path)) return kRegNotFound;
    std::lock_guard<std::mutex> lock(g_mutex);
    Store store;
    if (RegResult r = load(&store); r != kRegOk) return r;
    std::string name = full_name(root, path);
    if (store.find(name) == store.end()) {
        if (!create) return kRegNotFound;
        // The lookup alone inserts the key, with no values.
        store[name];
        if (RegResult r = save(store); r != kRegOk) return r;
    }
    *out = RegKey{root, name, true};
    return kRegOk;
}

// Runs fn on the key's values in a freshly loaded store. The store is saved only if write is set
// and fn returns kRegOk, so a query leaves the file alone and a failed change is discarded.
template <typename Fn>
RegResult with_key(const RegKey& key, bool write, Fn fn) {
    if (!key.open) return kRegInvalidHandle;
    std::lock_guard<std::mutex> lock(g_mutex);
    Store store;
    if (RegResult r = load(&store); r != kRegOk) return r;
    auto it = store.find(key.path);
    if (it == store.end()) return kRegNotFound;  // deleted behind the handle
    RegResult r = fn(it->second);
    if (r == kRegOk && write) r = save(store);
    return r;
}

}  // namespace

std::string registry_store_path() {
    std::string dir = known_folder_path(KnownFolder::RoamingAppData) + "/zelk4";
    // A failure to create the folder is not reported here; save then cannot open its temporary
    // file and returns kRegAccessDenied.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir + "/registry.txt";
}

RegResult reg_open_key(RegRoot root, std::string_view path, RegKey* out) {
    return open_or_create(root, path, out, false);
}

RegResult reg_create_key(RegRoot root, std::string_view path, RegKey* out) {
    return open_or_create(root, path, out, true);
}

void reg_close_key(RegKey* key) {
    if (key) *key = RegKey{};
}

RegResult reg_query_dword(const RegKey& key, std::string_view name, uint32_t* out) {
    return with_key(key, false, [&](Key& k) {
        auto it = k.find(std::string(name));
        if (it == k.end()) return kRegNotFound;
        if (!it->second.is_dword) return kRegWrongType;
        // A null out turns the query into a test for presence and type; on failure *out keeps its
        // old value.
        if (out) *out = it->second.dword;
        return kRegOk;
    });
}

RegResult reg_set_dword(const RegKey& key, std::string_view name, uint32_t value) {
    if (!valid_text(name) || name.find('=') != std::string_view::npos) return kRegInvalidParameter;
    return with_key(key, true, [&](Key& k) {
        Value& v = k[std::string(name)];
        // Replaces the whole value, so a string stored under this name becomes a DWORD.
        v = Value{true, value, {}};
        return kRegOk;
    });
}

RegResult reg_query_string(const RegKey& key, std::string_view name, std::string* out) {
    return with_key(key, false, [&](Key& k) {
        auto it = k.find(std::string(name));
        if (it == k.end()) return kRegNotFound;
        if (it->second.is_dword) return kRegWrongType;
        if (out) *out = it->second.text;
        return kRegOk;
    });
}

RegResult reg_set_string(const RegKey& key, std::string_view name, std::string_view value) {
    if (!valid_text(name) || name.find('=') != std::string_view::npos) return kRegInvalidParameter;
    if (value.find('\0') != std::string_view::npos) return kRegInvalidParameter;
    return with_key(key, true, [&](Key& k) {
        k[std::string(name)] = Value{false, 0, std::string(value)};
        return kRegOk;
    });
}

}  // namespace plat::os
