#include "platform/os/known_folder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace plat::os {
namespace {

std::mutex g_folder_mutex;
std::string g_root;

std::string env_or(const char* name, const char* home_relative) {
    const char* v = std::getenv(name);
    if (v && v[0] == '/') return v;  // XDG requires absolute paths; ignore relative ones
    if (!home_relative) return {};
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    return std::string(home) + "/" + home_relative;
}

}  // namespace

void set_known_folder_root(std::string_view root) {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    g_root.assign(root);
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
}

std::string known_folder_path(KnownFolder folder) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_folder_mutex);
        if (!g_root.empty()) {
            static constexpr const char* kSub[] = {"/config", "/data", "/documents", "/run"};
            path = g_root + kSub[static_cast<int>(folder)];
        }
    }
    if (path.empty()) {
        switch (folder) {
            case KnownFolder::RoamingAppData: path = env_or("XDG_CONFIG_HOME", ".config"); break;
            case KnownFolder::LocalAppData: path = env_or("XDG_DATA_HOME", ".local/share"); break;
            case KnownFolder::Documents: path = env_or("XDG_DOCUMENTS_DIR", "Documents"); break;
            case KnownFolder::Runtime:
                path = env_or("XDG_RUNTIME_DIR", nullptr);
                if (path.empty()) path = std::filesystem::temp_directory_path().string();
                break;
        }
    }
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

}  // namespace plat::os
