// The global language index of the message system: 0 Japanese, 1 traditional Chinese, 2 Korean, 3 other.
#pragma once

// Minimal for now: the language setting is not read yet, so every language is "other".
inline int GetLanguageIndex() { return 3; }
