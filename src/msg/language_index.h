// The global language index of the message system: 0 Japanese, 1 traditional Chinese, 2 Korean, 3 other.
#pragma once

// Minimal for now: the language setting is not read yet, so every language is "other" unless a test sets
// the stand-in.
inline int LanguageIndexStandIn = 3;
inline int GetLanguageIndex() { return LanguageIndexStandIn; }

// The suffix of the current language in data paths: "_ja", "_zh", "_ko" or "_en".
inline const char* GetLanguageSuffix() {
    static const char* const kSuffixes[4] = {"_ja", "_zh", "_ko", "_en"};
    const int index = GetLanguageIndex();
    return kSuffixes[index >= 0 && index < 4 ? index : 3];
}
