// Texts of the result screens: the string table's text tables (bound from the file, or their built-in texts).
#pragma once

#include "src/string_tbl/text_tables.h"
