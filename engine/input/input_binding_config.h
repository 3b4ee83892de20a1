// The binding vocabulary of the input layer (pad button codes, input contexts and actions, by name and
// id), the standard and swapped default binding tables, the active table kept in "input.ini", and the
// rows of the key-configuration page. One instance, created at input start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int32_t kInputContextCount = 37;
constexpr int32_t kInputActionCount = 182;
constexpr int32_t kInputActionNone = 153;
constexpr int32_t kInputPadButtonNone = 255;
constexpr int32_t kInputKeyNone = 300;
constexpr int32_t kInputContextCurrent = 4;
constexpr int32_t kInputContextUI = 2;
constexpr int32_t kInputContextPressAnyButton = 32;
constexpr int32_t kInputContextDarts = 24;
constexpr int32_t kInputFormatVersion = 4;
// "input.ini": the pad codes searched when a table is written, and the largest pad and key codes a binding
// value may carry when it is read.
constexpr int32_t kInputFilePadButtons = 32;
constexpr uint32_t kInputFilePadLimit = 32;
constexpr uint32_t kInputFileKeyLimit = 264;
constexpr int32_t kInputSensitivityDefault = 50;
constexpr size_t kInputPathSize = 260;
constexpr int32_t kInputConfigFolders = 2;  // the maker's folder and the game's folder

// Action ids the tables and the code name.
enum : int32_t {
    eInputAction_Button_Cross = 155,
    eInputAction_Button_Circle = 156,
    eInputAction_Button_Triangle = 157,
    eInputAction_Button_Square = 158,
    eInputAction_Button_Options = 159,
    eInputAction_Button_Touchpad = 160,
    eInputAction_Button_R1 = 161,
    eInputAction_Button_R2 = 162,
    eInputAction_Button_R3 = 163,
    eInputAction_Button_L1 = 164,
    eInputAction_Button_L2 = 165,
    eInputAction_Button_L3 = 166,
    eInputAction_Button_DPad_Up = 167,
    eInputAction_Button_LS_Up = 171,
    eInputAction_Button_RS_Up = 175,
    eInputAction_Button_RS_Down = 176,
};

struct InputBinding {
    int32_t action = kInputActionNone;
    int32_t pad = kInputPadButtonNone;
    int32_t key = kInputKeyNone;
    bool operator==(const InputBinding&) const = default;
};

struct ContextBindings {
    int32_t context = 0;
    std::vector<InputBinding> bindings;
    bool operator==(const ContextBindings&) const = default;
};

// Exactly one entry per input context, the entry at index N being that of context N.
struct BindingTable {
    ContextBindings entries[kInputContextCount];
    bool operator==(const BindingTable&) const = default;
    // The first entry carrying the context id, or null.
    const ContextBindings* Find(int32_t context) const;
};

struct KeyConfigRow {
    int32_t action = 0;
    int32_t label = 0;
    uint8_t editable = 1;
    bool operator==(const KeyConfigRow&) const = default;
};

struct KeyConfigEntry {
    int32_t context = 0;
    std::vector<KeyConfigRow> rows;
    bool operator==(const KeyConfigEntry&) const = default;
};

// Page 0 lists the pad rows, page 1 the keyboard and mouse rows; 37 entries each, by context id.
struct KeyConfigRowTable {
    KeyConfigEntry pages[2][kInputContextCount];
};


// Writes the roaming application-data folder into buffer (cut to size): true when it is non-empty; false,
// with nothing written, when the folder cannot be had.
bool GetAppDataFolderUtf8(char* buffer, size_t size);
// The application-data folder into buffer, then each of the two folder names appended below it and the
// folder made (an existing one is no error). Without an application-data folder they are made below the
// current directory.
void CreateConfigFolders(char* buffer, size_t size, const char* const* folderNames);

class InputBindingConfig {
public:
    // folderNames: the maker's and the game's folder ("input.ini" lives in the second inside the first,
    // inside the user's roaming application-data folder).
    explicit InputBindingConfig(const char* const* folderNames, int32_t flag = 1);
    ~InputBindingConfig();
    InputBindingConfig(const InputBindingConfig&) = delete;
    InputBindingConfig& operator=(const InputBindingConfig&) = delete;

    // ---- names (exact, case-sensitive)
    int32_t GetPadButtonCode(const char* name) const;  // 255 when unknown
    int32_t GetContextId(const char* name) const;      // 4 when unknown
    const char* GetContextName(int32_t id) const;      // "None" when unknown
    int32_t GetActionId(const char* name) const;       // 153 when unknown
    const char* GetActionName(int32_t id) const;       // null when unknown
    const char* GetPadButtonName(int32_t code) const;  // null when unknown
    const char* GetFileName() const { return m_fileName; }
    // False for the seven contexts whose bindings never go to the file.
    static bool IsContextInFile(int32_t id);
    static int32_t GetFormatVersion() { return kInputFormatVersion; }

    // ---- tables (deep copies owned by the caller)
    BindingTable* CopyDefaultTable() const { return new BindingTable(m_defaultTable); }
    BindingTable* CopySwappedDefaultTable() const { return new BindingTable(m_swappedDefaultTable); }
    BindingTable* CopyActiveTable() const { return new BindingTable(m_activeTable); }
    KeyConfigRowTable* CopyKeyConfigRows() const { return new KeyConfigRowTable(m_keyConfigRows); }
    const BindingTable& DefaultTable() const { return m_defaultTable; }
    const BindingTable& SwappedDefaultTable() const { return m_swappedDefaultTable; }
    const BindingTable& ActiveTable() const { return m_activeTable; }

    // ---- "input.ini"
    void EnsureFile(const char* const* folderNames);
    void LoadBindings(const char* const* folderNames);
    // Writes the table's configurable contexts, stamps the version, saves, then makes it the active table
    // and refreshes the keyboard's copy.
    void SaveBindings(const BindingTable& table);
    void EnsureAndSaveBindings(const BindingTable& table, const char* const* folderNames);
    void WriteContextDefaults(int32_t context);
    void WriteContextSwappedDefaults(int32_t context);
    void ResetToDefaults();
    void ResetToSwappedDefaults();
    void WriteDefaultFile();
    int32_t GetControllerSensitivity() const;
    int32_t GetMouseSensitivity() const;
    void SetControllerSensitivity(int32_t value, const char* const* folderNames);
    void SetMouseSensitivity(int32_t value, const char* const* folderNames);
    int32_t GetConfigInt(const char* section, const char* key, int32_t defaultValue) const;
    float GetConfigFloat(const char* section, const char* key, float defaultValue) const;
    size_t GetConfigString(const char* section, const char* key, const char* defaultText, char* out, size_t size) const;
    void SetConfigInt(const char* section, const char* key, int32_t value, bool save);
    void SetConfigFloat(const char* section, const char* key, float value, bool save);
    void SetConfigString(const char* section, const char* key, const char* value, bool save);
    void FlushDocument();
    void CloseDocument();
    // Saves and releases the document, then forgets every name.
    void Close();
    const char* GetPath() const { return m_path; }
    const char* const* FolderNames() const { return m_folderNames; }

    // Splits text at the separator into at most count decimal values; false for an empty text or any
    // character other than a digit or the separator (values[0] is then -1).
    static bool ParseIntList(const char* text, int32_t* values, int32_t count, char separator);

    // Whether the game modes after the arcade shooting game exist (the controls page stops at it otherwise).
    uint8_t m_extraModes = 1;

private:
    void BuildNames();
    void BuildDefaultTables();
    void BuildKeyConfigRows();
    void BuildPath(const char* const* folderNames);
    void OpenDocument();
    void StampVersion();
    void WriteContext(const ContextBindings& entry);
    void WriteContextFrom(const BindingTable& table, int32_t context);

    std::map<int32_t, std::string> m_padButtonNames;
    std::map<std::string, int32_t> m_padButtonCodes;
    std::map<int32_t, std::string> m_contextNames;
    std::map<std::string, int32_t> m_contextIds;
    std::map<int32_t, std::string> m_actionNames;
    std::map<std::string, int32_t> m_actionIds;
    bool m_pathBuilt = false;
    char m_path[kInputPathSize] = {};
    BindingTable m_defaultTable;
    BindingTable m_swappedDefaultTable;
    BindingTable m_activeTable;
    KeyConfigRowTable m_keyConfigRows;
    const char* m_fileName = "input.ini";
    const char* m_folderNames[kInputConfigFolders] = {};
    std::string m_folderStore[kInputConfigFolders];
};

// The one binding configuration; null outside input start-up and teardown.
extern InputBindingConfig* g_pInputBindingConfig;
