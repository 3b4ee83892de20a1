// CFileArrow: the seven guide-arrow models shown over characters and places (conversation partners,
// weapons, regulars before and after a visit, instruction talks), loaded once for the whole game. It owns one
// mesh loader per arrow kind and starts all seven loads when it is constructed.
#pragma once

#include <cstdint>

#include "src/file/file_mesh.h"

constexpr uint32_t kArrowKinds = 7;
// The model of each arrow kind, 0-6.
extern const char* const kArrowModelPaths[kArrowKinds];

class CFileArrow {
public:
    CFileArrow();
    // Deletes the loaders (cancelling loads still running), then frees the array.
    virtual ~CFileArrow();
    CFileArrow(const CFileArrow&) = delete;
    CFileArrow& operator=(const CFileArrow&) = delete;

    CFileMeshT<CMesh>** meshes = nullptr;  // kArrowKinds loaders, by arrow kind
};

// The arrow set the boot load keeps for the whole game: its users reach each arrow's loader as
// meshes[kind]. Null until the boot load makes it and again once its unload has deleted it.
inline CFileArrow* g_pFileArrow = nullptr;
