// The header-only archive loader and the settings of the font pack the game mounts at start-up.
#pragma once

#include "src/file/file_archive.h"

constexpr const char* kFontArchivePath = "data/font_hd.par";
constexpr const char* kFontArchiveMount = "data/font_hd";
