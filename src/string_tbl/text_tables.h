// Texts of the string table that the game data tables read. Minimal for now: waits on the string table's
// binding (subsystem 32), so every element keeps its built-in text. Where the built-in text of an element
// is not known here, it holds a stand-in of the same kind (a name for a name).
#pragma once

// The four protagonists' names, in protagonist order.
inline const char* ProtagonistNameTexts[4] = {"Hodan", "Sekimon", "Torigai", "Minegawa"};

// The titles and explanations shown while the premium adventure runs.
inline const char* PremiumAdventureActiveText = "プレミアムアドベンチャー中";
inline const char* PremiumAdventureGoalText = "気ままに行きたい所に行き、やりたい事をしよう。";

// Town names; element 0 is the city district's.
inline const char* TownNameTexts[2] = {"街", "街外"};
// The name the last hitman target shows while its picture is hidden.
inline const char* AvengerBossNameText = "復讐者　首領";

// The name placeholders of the three raised club hostesses (a hostess's name and the words for stage name).
inline const char* CabaikuNamePlaceholders[3] = {
    "<Name:ホステスA：源氏名>",
    "<Name:ホステスB：源氏名>",
    "<Name:ホステスC：源氏名>",
};

// The state glyphs of the side-story list: the default status of a side story not completed, the three
// completion words and the same-as-above sign.
inline const char* StateGlyphNotYetText = "";
inline const char* StateGlyphEndedText = "終";
inline const char* StateGlyphDoneText = "済";
inline const char* StateGlyphCompleteText = "完";
inline const char* StateGlyphUpArrowText = "↑";
