// The registry stand-in: a small text store of keys holding DWORD and string values, kept in the user's
// config folder ("registry.txt" below RoamingAppData/zelk4).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::os {

enum class RegRoot { LocalMachine, CurrentUser };

// Results, numbered as the system's error codes so callers can compare them the same way.
enum RegResult : int32_t {
    kRegOk = 0,
    kRegNotFound = 2,     // key or value absent
    kRegAccessDenied = 5, // the store cannot be written
    kRegInvalidHandle = 6,
    kRegInvalidParameter = 87,  // a name or text the store cannot hold
    kRegCorrupt = 13,     // the store file is malformed; nothing is read from it or written over it
    kRegWrongType = 1630, // the value exists with another type
};

// An open key; default-constructed keys are closed.
struct RegKey {
    RegRoot root = RegRoot::CurrentUser;
    std::string path;  // backslash-separated, compared without regard to ASCII case
    bool open = false;
};

RegResult reg_open_key(RegRoot root, std::string_view path, RegKey* out);
RegResult reg_create_key(RegRoot root, std::string_view path, RegKey* out);  // opens when present
void reg_close_key(RegKey* key);

RegResult reg_query_dword(const RegKey& key, std::string_view name, uint32_t* out);
RegResult reg_set_dword(const RegKey& key, std::string_view name, uint32_t value);
RegResult reg_query_string(const RegKey& key, std::string_view name, std::string* out);
RegResult reg_set_string(const RegKey& key, std::string_view name, std::string_view value);

// The file the store lives in (follows set_known_folder_root).
std::string registry_store_path();

}  // namespace plat::os
