// CFileUltimate: the ultimate-challenge table "ultimate.bin" of the scenario folder, loaded and held by the
// scenario manager (its data file 4) for the ultimate-challenge screens and missions.
#pragma once

#include "src/file/file_base.h"

// Minimal for now (ultimate-challenge screens and missions, which read its layout): the file is only held.
class CFileUltimate : public CFileBase {
public:
    using CFileBase::CFileBase;
};
