// The header-only archive loader: reads an archive's table and mounts it under a name.
// Minimal for now: the loader keeps what it was given; nothing is read or mounted.
#pragma once

#include <cstdint>

constexpr const char* kFontArchivePath = "data/font_hd.par";
constexpr const char* kFontArchiveMount = "data/font_hd";

class CFileArchiveHead {
public:
    CFileArchiveHead(const char* path, int32_t category, const char* mountName, int32_t flag)
        : m_path(path), m_category(category), m_mountName(mountName), m_flag(flag) {}
    const char* m_path;
    int32_t m_category;
    const char* m_mountName;
    int32_t m_flag;
};
