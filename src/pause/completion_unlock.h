// Records an unlock of the completion list (an item of a completion category done).
#pragma once

#include <cstdint>

// The one recording operation lives with the completion lists' record (one definition for the program).
#include "src/menu/completion_record.h"
