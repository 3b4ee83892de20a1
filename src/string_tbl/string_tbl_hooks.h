// Hooks of the string table that other subsystems call.
#pragma once

#include <cstdint>

// The load callback of database table 14: it has nothing to do.
inline void StringTblOnDbLoaded(int32_t /*tableId*/, void* /*user*/) {}
