// The program's table of text pointers that the string table binds for the current language.
#pragma once

// Entries of the table used by the amount texts.
enum eStringPointer : int {
    eStrPtrYen = 0,
    eStrPtrTenThousand,
    eStrPtrHundredMillion,
    eStrPtrPoint1,
    eStrPtrPoint2,
    eStrPtrPoint3,
    eStrPtrCounterSheets,
    eStrPtrCounterShots,
    eStrPtrCount,
};

// Minimal for now: waits on the string table's language binding (subsystem 32), so the entries keep their
// defaults.
inline const char* StringPointerTable[eStrPtrCount] = {
    "円", "万", "億", "点", "点", "点", "枚", "発",
};
