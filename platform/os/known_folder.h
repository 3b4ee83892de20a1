// Known folders of the user, mapped to the XDG base directories.
#pragma once
#include <string>
#include <string_view>

namespace plat::os {

enum class KnownFolder {
    RoamingAppData,  // $XDG_CONFIG_HOME, else ~/.config
    LocalAppData,    // $XDG_DATA_HOME, else ~/.local/share
    Documents,       // $XDG_DOCUMENTS_DIR, else ~/Documents
    Runtime,         // $XDG_RUNTIME_DIR, else the temporary folder: lock files
};

// The folder's absolute path without a trailing '/'; the folder is created when missing.
// Empty when no home folder can be found.
std::string known_folder_path(KnownFolder folder);

// Redirects every known folder below root (root/config, root/data, root/documents, root/run), for tests and
// sandboxed runs; an empty root restores the real folders.
void set_known_folder_root(std::string_view root);

}  // namespace plat::os
