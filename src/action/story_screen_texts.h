// Texts of the result screens, as the string table's text tables hold them. Minimal for now: waits on the
// string table's binding (subsystem 32), so every element keeps a built-in text; where the built-in text
// is not known here it is empty, and the format texts keep their printf conversions.
#pragma once

// The records list.
inline const char* ResultRecordListTitleText = "";
inline const char* ResultRecordLabelTexts[11] = {"", "", "", "", "", "", "", "", "", "", ""};
// The ten mood grades, lowest first.
inline const char* ResultRankLetterTexts[10] = {"", "", "", "", "", "", "", "", "", ""};
// Element 0: the money bonus, one integer conversion; 1-3 take a text.
inline const char* RewardMessageTexts[4] = {"%d", "%s", "%s", "%s"};
// Element 0: the post-clear mode was added to the menu; 1: a new difficulty level was added.
inline const char* ClearUnlockMessageTexts[2] = {"", ""};

// The survival battle's result panel: the title, the six row labels and the five value formats.
inline const char* SurvivalResultTitleText = "";
inline const char* BattleResultLabelTexts[6] = {"", "", "", "", "", ""};
inline const char* BattleResultValueFormatTexts[5] = {"%9d", "×%1.1f", "%9d", "×%2d", "×%1.1f"};
