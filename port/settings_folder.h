// The user's folders by folder kind: a kind is an index into the known-folder table built at start-up
// (0 and 5 the local, 1 to 4 the roaming application-data folder); the settings folder is the known folder
// with the game's two subfolders below it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Brix {

// The known folder of a folder kind as UTF-8 in buffer (at most size - 1 bytes and a terminator). False
// for a kind outside the table, when the system knows no such folder, or when the path would not fit
// whole (a cut path would name another folder).
bool get_known_folder_path(int32_t kind, char* buffer, size_t size);

// The known folder of the kind, then "Orvo" and "Varnel4" below it, each created when missing. False, with
// an empty buffer, when the folder is unknown or the path would not fit.
bool get_settings_folder(int32_t kind, char* buffer, size_t size);

}  // namespace Brix
