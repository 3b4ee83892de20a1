// Records an unlock of the completion list (an item of a completion category done). Minimal for now (pause
// menu pages and map): the last item recorded and a count, for the list to read when it is built.
#pragma once

#include <cstdint>

// The one recording operation lives with the completion lists' record (one definition for the program).
#include "src/menu/completion_record.h"
