/*
 * Keeps the table of active pad and key bindings and mirrors it, together with the two
 * sensitivities, in an ini file below the roaming application data folder. Construction builds the
 * names and default tables, opens or creates the file, and then reads it into the active table; a
 * file with another version, or with a binding that is missing or malformed, gives way to the
 * defaults. Saving goes the other way: contexts are written into the open document, the version is
 * stamped, the file is saved, and the keyboard object is told to take over the new table. The
 * document is one per process, so the methods work on the same open file whichever object they are
 * called on, and they have to cope with none being open. A few contexts are not kept in the file
 * and come from a default table instead.
 */
#include "engine/input/input_binding_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/ini_document.h"
#include "engine/input/input_keyboard.h"
#include "engine/system/file_util.h"
#include "platform/os/known_folder.h"
#include "platform/store/store.h"

// SaveBindings compares itself with this pointer: only the object published here makes the
// keyboard refresh its table.
InputBindingConfig* g_pInputBindingConfig = nullptr;

namespace {
namespace binding_config {

// The input settings document and the value buffer: process-wide, shared by every caller.
vqd::ini_document* s_document = nullptr;
// Overwritten for each key LoadBindings reads, so a value has to be checked and parsed before the
// next one is fetched.
char s_value[256];

constexpr const char* kVersionSection = "Version";
constexpr const char* kVersionKey = "VersionNumber";
constexpr const char* kSensitivitySection = "Sensitivity";
constexpr const char* kControllerKey = "Controller_Sensitivity";
constexpr const char* kMouseKey = "Mouse_Sensitivity";
// UI, Debug_Menu, Current, PressAnyButton, Karaoke_UI, SuperFinish and Cabaiku. Saving skips them
// and loading takes them from a default table, so a section for one of them in the file has no
// effect.
constexpr int32_t kFixedContexts[] = {2, 3, 4, 32, 33, 34, 36};

// The path must be an array of kInputPathSize bytes holding a terminated string. Text that does
// not fit is cut; one byte is held back because strncat adds its terminator beyond the count it is
// given.
void Append(char* path, const char* text) {
    const size_t used = std::strlen(path);
    if (used + 1 >= kInputPathSize) return;
    std::strncat(path, text, kInputPathSize - 1 - used);
}

// Releases the document without writing it back.
void DiscardDocument() {
    if (s_document == nullptr) return;
    // The flag has to be cleared before the release, which writes back a document marked as
    // changed.
    s_document->flags &= ~vqd::kIniChanged;
    vqd::ini_document_release(s_document);
    s_document = nullptr;
}

bool ConfigFileExists(const char* path) { return vqd::path_exists(path); }
void RemoveConfigFile(const char* path) {
    if (vqd::path_exists(path)) vqd::file_delete(path);
}

// "digits,digits" and nothing else: the only form the writer produces.
bool IsBindingValue(const char* text) {
    // "16,87" passes; "16", "16,", "-1,87", "16, 87" and "16,87,1" do not. The check is stricter
    // than ParseIntList, which would accept the first two and the last of these.
    const char* p = text;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p++ != ',') return false;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == '\0';
}

int32_t Clamp100(int32_t v) { return std::clamp(v, 0, 100); }

// A missing store interface or an unknown language counts as not Japanese, which leads to the
// standard table.
bool GameLanguageIsJapanese() {
    plat::store::Apps* apps = plat::store::apps();
    const char* language = apps != nullptr ? apps->current_game_language() : nullptr;
    return language != nullptr && std::strcmp(language, "japanese") == 0;
}

}  // namespace binding_config
}  // namespace

// Searches by the context field and returns the first match, or null. In the default tables the
// entries at 4 and 32 carry context 0, so looking for those ids there finds nothing.
const ContextBindings* BindingTable::Find(int32_t context) const {
    for (const ContextBindings& e : entries)
        if (e.context == context) return &e;
    return nullptr;
}

InputBindingConfig::InputBindingConfig(const char* const* folderNames, int32_t /*flag*/) {
    for (int32_t i = 0; i < kInputConfigFolders; ++i) {
        m_folderStore[i] = folderNames != nullptr && folderNames[i] != nullptr ? folderNames[i] : "";
        // These pointers lead into the strings of m_folderStore, which must not change or move
        // while m_folderNames is in use.
        m_folderNames[i] = m_folderStore[i].c_str();
    }
    // The order matters. EnsureFile may write the defaults and needs both names and tables;
    // LoadBindings needs the document EnsureFile has opened; the key-configuration rows need the
    // action names.
    BuildNames();
    BuildDefaultTables();
    EnsureFile(m_folderNames);
    LoadBindings(m_folderNames);
    BuildKeyConfigRows();
}

InputBindingConfig::~InputBindingConfig() { Close(); }

// ---- names

int32_t InputBindingConfig::GetPadButtonCode(const char* name) const {
    if (name == nullptr) return kInputPadButtonNone;
    auto it = m_padButtonCodes.find(name);
    return it == m_padButtonCodes.end() ? kInputPadButtonNone : it->second;
}

int32_t InputBindingConfig::GetContextId(const char* name) const {
    // An unknown name yields the id of Current, so the result alone does not tell a misspelt name
    // from "Current".
    if (name == nullptr) return kInputContextCurrent;
    auto it = m_contextIds.find(name);
    return it == m_contextIds.end() ? kInputContextCurrent : it->second;
}

const char* InputBindingConfig::GetContextName(int32_t id) const {
    auto it = m_contextNames.find(id);
    // Unlike the action and pad button lookups, this one does not return null for an unknown id;
    // WriteContext checks for the text "None" instead.
    return it == m_contextNames.end() ? "None" : it->second.c_str();
}

int32_t InputBindingConfig::GetActionId(const char* name) const {
    if (name == nullptr) return kInputActionNone;
    auto it = m_actionIds.find(name);
    return it == m_actionIds.end() ? kInputActionNone : it->second;
}

const char* InputBindingConfig::GetActionName(int32_t id) const {
    auto it = m_actionNames.find(id);
    return it == m_actionNames.end() ? nullptr : it->second.c_str();
}

const char* InputBindingConfig::GetPadButtonName(int32_t code) const {
    auto it = m_padButtonNames.find(code);
    return it == m_padButtonNames.end() ? nullptr : it->second.c_str();
}

bool InputBindingConfig::IsContextInFile(int32_t id) {
    for (int32_t fixed : binding_config::kFixedContexts)
        if (id == fixed) return false;
    return true;
}

// ---- the file

bool GetAppDataFolderUtf8(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return false;
    const std::string roaming = plat::os::known_folder_path(plat::os::KnownFolder::RoamingAppData);
    if (roaming.empty()) return false;
    std::snprintf(buffer, size, "%s", roaming.c_str());
    return buffer[0] != '\0';
}

void CreateConfigFolders(char* buffer, size_t size, const char* const* folderNames) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    // Without a roaming folder the two folders are made below the current directory.
    GetAppDataFolderUtf8(buffer, size);
    for (int32_t i = 0; i < kInputConfigFolders; ++i) {
        const char* name = folderNames != nullptr && folderNames[i] != nullptr ? folderNames[i] : "";
        const size_t used = std::strlen(buffer);
        // Each pass extends the same buffer, so the folders are nested: names A and B give
        // roaming/A and then roaming/A/B. The separator is left out only while the buffer is
        // empty, which would otherwise make the path start at the root.
        const int n = std::snprintf(buffer + used, size - used, "%s%s", buffer[0] != '\0' ? "/" : "", name);
        // A path cut by the buffer names some other folder: none is made for it.
        if (n < 0 || size_t(n) >= size - used) return;
        vqd::dir_make(buffer, false);  // an existing folder is no error; failures show when the file is saved
    }
}

void InputBindingConfig::BuildPath(const char* const* folderNames) {
    // The path is fixed by the first call; folder names passed later by the save and sensitivity
    // methods no longer change it.
    if (m_pathBuilt) return;
    CreateConfigFolders(m_path, sizeof m_path, folderNames);
    binding_config::Append(m_path, "/");
    binding_config::Append(m_path, m_fileName);
    for (char* p = m_path; *p != '\0'; ++p)
        if (*p == '\\') *p = '/';
    m_pathBuilt = true;
}

// Only changes the open document; the saving is left to the caller. EnsureFile accepts a file by
// this number, so it is set before each save or release that keeps the content.
void InputBindingConfig::StampVersion() {
    if (binding_config::s_document != nullptr)
        vqd::ini_set_int(binding_config::s_document, binding_config::kVersionSection, binding_config::kVersionKey,
                         kInputFormatVersion, false);
}

void InputBindingConfig::OpenDocument() {
    if (binding_config::s_document != nullptr) {
        // Saved whole even when unchanged: after a discarded load the file is gone and is written anew
        // from what the document holds before the defaults go over it.
        StampVersion();
        binding_config::s_document->flags |= vqd::kIniChanged;
        vqd::ini_document_release(binding_config::s_document);
        binding_config::s_document = nullptr;
    }
    // The result can be null, which is why the methods below test s_document before they use it.
    binding_config::s_document = vqd::ini_document_create(m_path, vqd::kIniCreateIfMissing, nullptr);
}

// Leaves a document of the current version open if it can. A file with that version is kept as it
// is; one with another number, or none and so read as -1, is deleted and rebuilt from the
// defaults, as is a missing file. A document that is already open is saved and opened again on the
// way.
void InputBindingConfig::EnsureFile(const char* const* folderNames) {
    BuildPath(folderNames);
    if (binding_config::ConfigFileExists(m_path)) {
        OpenDocument();
        if (binding_config::s_document != nullptr &&
            vqd::ini_get_int(binding_config::s_document, binding_config::kVersionSection, binding_config::kVersionKey,
                             -1) == kInputFormatVersion)
            return;
        // The discard has to come before OpenDocument below, which saves a document it finds open
        // and would bring the rejected content back.
        binding_config::DiscardDocument();
        binding_config::RemoveConfigFile(m_path);
    }
    OpenDocument();
    WriteDefaultFile();
}

// Builds the table aside and makes it active only when each context has passed, so a half-read
// file never takes effect. Bindings come out in the order of action ids, not in the order of the
// default lists.
void InputBindingConfig::LoadBindings(const char* const* folderNames) {
    BindingTable loaded;
    for (int32_t i = 0; i < kInputContextCount; ++i) {
        if (!IsContextInFile(i)) {
            const BindingTable& source =
                binding_config::GameLanguageIsJapanese() ? m_swappedDefaultTable : m_defaultTable;
            loaded.entries[i] = source.entries[i];
            // The default entries of Current and PressAnyButton are copies of Adventure and carry
            // context 0; the right id is set here so that Find can tell them apart.
            loaded.entries[i].context = i;
            continue;
        }
        const ContextBindings& standard = m_defaultTable.entries[i];
        const char* section = GetContextName(i);
        ContextBindings entry;
        entry.context = GetContextId(section);
        bool ok = binding_config::s_document != nullptr;
        for (int32_t k = 0; ok && k < kInputActionCount; ++k) {
            const char* name = GetActionName(k);
            if (name == nullptr) continue;
            // The standard list decides which keys are looked for. Other keys in the section are
            // ignored, and a listed key that is absent is skipped here and noticed by the count
            // further down.
            const bool listed = std::any_of(standard.bindings.begin(), standard.bindings.end(),
                                            [k](const InputBinding& b) { return b.action == k; });
            if (!listed) continue;
            vqd::ini_get_string(binding_config::s_document, section, name, "", binding_config::s_value,
                                sizeof(binding_config::s_value));
            if (binding_config::s_value[0] == '\0') continue;
            int32_t values[2] = {-1, -1};
            if (!binding_config::IsBindingValue(binding_config::s_value) ||
                !ParseIntList(binding_config::s_value, values, 2, ',')) {
                ok = false;
                break;
            }
            // Compared unsigned, so a negative code fails too. Only the darts game's right stick down may be
            // stored without a key.
            const uint32_t pad = static_cast<uint32_t>(values[0]);
            const uint32_t key = static_cast<uint32_t>(values[1]);
            // The default darts list gives this action the token "none", so the file written from
            // it holds "21,300". Without the exception the limits below would also apply to that
            // pair.
            const bool unchecked = i == kInputContextDarts && k == eInputAction_Button_RS_Down;
            if (!unchecked && (pad > kInputFilePadLimit || key > kInputFileKeyLimit)) {
                ok = false;
                break;
            }
            entry.bindings.push_back({k, values[0], values[1]});
        }
        if (!ok || entry.bindings.size() != standard.bindings.size()) {
            // Every binding of the file is rewritten from the standard table; nothing read so far is kept.
            binding_config::RemoveConfigFile(m_path);
            EnsureFile(folderNames);
            m_activeTable = m_defaultTable;
            return;
        }
        loaded.entries[i] = std::move(entry);
    }
    m_activeTable = std::move(loaded);
}

// Reads up to count numbers and returns true even if the text holds fewer, leaving the remaining
// values as the caller set them. An empty field counts as 0, so ",5" gives 0 and 5. On a wrong
// character values[0] becomes -1, though later slots may already be filled.
bool InputBindingConfig::ParseIntList(const char* text, int32_t* values, int32_t count, char separator) {
    if (text == nullptr || text[0] == '\0') return false;
    int32_t stored = 0;
    const char* p = text;
    while (stored < count) {
        int64_t value = 0;
        int32_t length = 0;
        while (*p != '\0' && *p != separator) {
            if (*p < '0' || *p > '9') {
                values[0] = -1;
                return false;
            }
            // The 64-bit value is capped at the largest int32_t after each digit, so long digit
            // strings neither overflow nor turn negative.
            if (length < 254) value = std::min<int64_t>(value * 10 + (*p - '0'), 0x7FFFFFFF);
            ++length;
            ++p;
        }
        values[stored++] = static_cast<int32_t>(value);
        if (*p == '\0') break;
        ++p;  // the separator
    }
    // Text after the last wanted number is checked too: with a count of 2, "1,2,3" is accepted and
    // "1,2,x" is not.
    for (; *p != '\0'; ++p)
        if ((*p < '0' || *p > '9') && *p != separator) {
            values[0] = -1;
            return false;
        }
    return true;
}

// Puts one context into the open document without saving it. In Adventure, Button_Cross on pad 0
// with key E is stored as "0,69" under its action name.
void InputBindingConfig::WriteContext(const ContextBindings& entry) {
    if (binding_config::s_document == nullptr) return;
    const char* section = GetContextName(entry.context);
    if (std::strcmp(section, "None") == 0) return;
    // One key per named pad button, in button order: the first binding on that button.
    for (int32_t pad = 0; pad < kInputFilePadButtons; ++pad) {
        if (GetPadButtonName(pad) == nullptr) continue;
        // Only one binding per pad button is written. Each default list therefore has to give its
        // bindings different pads: in a new file the second of two would be missing, and
        // LoadBindings would reject the count.
        const auto b = std::find_if(entry.bindings.begin(), entry.bindings.end(),
                                    [pad](const InputBinding& binding) { return binding.pad == pad; });
        if (b == entry.bindings.end() || b->action == kInputActionNone) continue;
        const char* name = GetActionName(b->action);
        char value[32];
        vqd::snprintf(value, sizeof(value), "%d,%d", pad, b->key);
        vqd::ini_set_string(binding_config::s_document, section, name != nullptr ? name : "Action_None", value, false);
    }
}

void InputBindingConfig::SaveBindings(const BindingTable& table) {
    for (int32_t i = 0; i < kInputContextCount; ++i) {
        if (!IsContextInFile(i)) continue;
        if (const ContextBindings* entry = table.Find(i)) WriteContext(*entry);
    }
    FlushDocument();
    // The active table is replaced before the keyboard is told, so the refresh finds the new
    // bindings.
    m_activeTable = table;
    if (g_pInputBindingConfig == this)
        if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->RefreshActiveTable();
}

void InputBindingConfig::EnsureAndSaveBindings(const BindingTable& table, const char* const* folderNames) {
    EnsureFile(folderNames);
    SaveBindings(table);
}

// Changes the file only: the active table and the keyboard keep their bindings, unlike after
// SaveBindings.
void InputBindingConfig::WriteContextFrom(const BindingTable& table, int32_t context) {
    if (const ContextBindings* entry = table.Find(context)) WriteContext(*entry);
    FlushDocument();
}

void InputBindingConfig::WriteContextDefaults(int32_t context) { WriteContextFrom(m_defaultTable, context); }
void InputBindingConfig::WriteContextSwappedDefaults(int32_t context) {
    WriteContextFrom(m_swappedDefaultTable, context);
}

void InputBindingConfig::ResetToDefaults() {
    const BindingTable table = m_defaultTable;
    SaveBindings(table);
    FlushDocument();
}

void InputBindingConfig::ResetToSwappedDefaults() {
    const BindingTable table = m_swappedDefaultTable;
    SaveBindings(table);
    FlushDocument();
}

void InputBindingConfig::WriteDefaultFile() {
    const BindingTable table = m_defaultTable;
    SaveBindings(table);
    FlushDocument();
    // Set after the last flush, so both values sit in the open document until a later flush or
    // release writes them.
    SetConfigInt(binding_config::kSensitivitySection, binding_config::kControllerKey, kInputSensitivityDefault, false);
    SetConfigInt(binding_config::kSensitivitySection, binding_config::kMouseKey, kInputSensitivityDefault, false);
}

// The range 0 to 100 is applied on reading, while the setter stores what it is given: a stored 250
// reads as 100 and -5 as 0. Without a document the default is returned.
int32_t InputBindingConfig::GetControllerSensitivity() const {
    return binding_config::Clamp100(
        GetConfigInt(binding_config::kSensitivitySection, binding_config::kControllerKey, kInputSensitivityDefault));
}

int32_t InputBindingConfig::GetMouseSensitivity() const {
    return binding_config::Clamp100(
        GetConfigInt(binding_config::kSensitivitySection, binding_config::kMouseKey, kInputSensitivityDefault));
}

void InputBindingConfig::SetControllerSensitivity(int32_t value, const char* const* folderNames) {
    // Makes sure a document is open, since SetConfigInt drops the value without notice if there is
    // none.
    EnsureFile(folderNames);
    SetConfigInt(binding_config::kSensitivitySection, binding_config::kControllerKey, value, false);
    FlushDocument();
}

void InputBindingConfig::SetMouseSensitivity(int32_t value, const char* const* folderNames) {
    EnsureFile(folderNames);
    SetConfigInt(binding_config::kSensitivitySection, binding_config::kMouseKey, value, false);
    FlushDocument();
}

int32_t InputBindingConfig::GetConfigInt(const char* section, const char* key, int32_t defaultValue) const {
    if (binding_config::s_document == nullptr) return defaultValue;
    return vqd::ini_get_int(binding_config::s_document, section, key, defaultValue);
}

float InputBindingConfig::GetConfigFloat(const char* section, const char* key, float defaultValue) const {
    if (binding_config::s_document == nullptr) return defaultValue;
    return vqd::ini_get_float(binding_config::s_document, section, key, defaultValue);
}

size_t InputBindingConfig::GetConfigString(const char* section, const char* key, const char* defaultText, char* out,
                                           size_t size) const {
    // Without a document the out buffer is not written; only the length of the default text is
    // returned.
    if (binding_config::s_document == nullptr) return defaultText != nullptr ? std::strlen(defaultText) : 0;
    return vqd::ini_get_string(binding_config::s_document, section, key, defaultText, out, size);
}

void InputBindingConfig::SetConfigInt(const char* section, const char* key, int32_t value, bool save) {
    if (binding_config::s_document != nullptr) vqd::ini_set_int(binding_config::s_document, section, key, value, save);
}

void InputBindingConfig::SetConfigFloat(const char* section, const char* key, float value, bool save) {
    if (binding_config::s_document != nullptr)
        vqd::ini_set_float(binding_config::s_document, section, key, value, save);
}

void InputBindingConfig::SetConfigString(const char* section, const char* key, const char* value, bool save) {
    if (binding_config::s_document != nullptr)
        vqd::ini_set_string(binding_config::s_document, section, key, value, save);
}

void InputBindingConfig::FlushDocument() {
    if (binding_config::s_document == nullptr) return;
    StampVersion();
    vqd::ini_document_save(binding_config::s_document);
}

// Ends the document for every object in the process. A second call does nothing, so Close can run
// by hand and again from the destructor.
void InputBindingConfig::CloseDocument() {
    if (binding_config::s_document == nullptr) return;
    StampVersion();
    vqd::ini_document_release(binding_config::s_document);
    binding_config::s_document = nullptr;
}

// The binding tables stay, but after this the name lookups return their "not found" results.
void InputBindingConfig::Close() {
    CloseDocument();
    m_padButtonNames.clear();
    m_padButtonCodes.clear();
    m_contextNames.clear();
    m_contextIds.clear();
    m_actionNames.clear();
    m_actionIds.clear();
}
