// The placement tool's table of wanderer states (the behaviour chips of pedestrians) as declared in
// "middle_file/dispose/wanderer_state.txt": one line per state, written like a function prototype with typed
// parameters and their defaults, then a one-line description. Also the tool's whole-file loader.
#pragma once

#include <cstdint>

// The tool's whole-file loader.
class File {
public:
    // The whole file followed by at least 16 zero bytes, from the game heap (the caller frees it with
    // vqd::heap_free_any_thread); null for a file that cannot be opened or read, or is empty. `size` (may be
    // null) receives the file's size, 0 when there is no buffer.
    static uint8_t* Load(const char* path, uint32_t* size);
};

enum WandererParamType : int32_t {
    kWandererParamU32 = 0,
    kWandererParamF32 = 1,
    kWandererParamS32 = 2,
    kWandererParamUid = 3,
    kWandererParamString = 4,
};

struct WandererStateParam {
    int32_t type;  // WandererParamType
    char name[128];
    union {
        int32_t i;   // u32, s32
        float f;     // f32
        uint32_t u;  // UID
    } value;         // 0 for string
};

struct WandererStateDecl {
    static constexpr uint32_t kParams = 4;
    char name[64];
    WandererStateParam params[kParams];
    int32_t paramCount;
    char comment[260];  // "\n" written in the file is stored as CR LF
};

struct WandererStateDeclTable {
    static constexpr uint32_t kRecords = 128;
    WandererStateDecl records[kRecords];
    uint32_t count;
};
extern WandererStateDeclTable WandererStateTable;

constexpr const char* kWandererStatePath = "middle_file/dispose/wanderer_state.txt";
// What the reader shows about a declaration it cannot follow; reading goes on after each.
constexpr const char* kWandererBadTypeMessage = "チップのパラメータ赴Lが変です。morlek";
constexpr const char* kWandererNoDefaultMessage = "変数名定義後にデフォルトがセットされていない。 morlek";
constexpr const char* kWandererNoCommaMessage = "コンマがない。 morlek";
constexpr const char* kWandererStrayCommaMessage = "デフォルトパラメータを書いてないのに ',' がきてる。morlek";

// Appends one record per line of the file (up to its first empty line) to WandererStateTable; a table that is
// full takes no more. A missing or empty file leaves the table as it was.
void LoadWandererStateDecls();
// Parses one line (at most 1023 characters are read) into a zero-filled record.
void ParseWandererStateDecl(const char* line, WandererStateDecl* out);
