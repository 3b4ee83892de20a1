/*
 * Finds, identifies and drives the pads: it sorts the attached game controllers into classes,
 * keeps joystick and library devices in one static slot table, and builds and tears down the input
 * layer around it. input_create makes the binding configuration first, then the status, keyboard
 * and mouse objects, and fills the table in two enumeration passes. Window messages only raise
 * flags in the library context, while pad_reenumerate empties and refills the slots. pad_vibrate
 * goes from a pad state to its slot and lets the slot's id choose which interface drives the
 * motors. input_destroy undoes all this, keeping the interfaces while references remain.
 */
#include "engine/input/input_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_clock.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/keyboard_pad.h"
#include "engine/system/file_request.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_util.h"
#include "engine/system/shell_hooks.h"
#include "engine/system/time.h"
#include "platform/pad/pad.h"
#include "platform/store/store.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

InputDeviceStatus* g_pInputDeviceStatus = nullptr;

namespace {
namespace input_device {

constexpr const char* kLibraryFile = "libVqdPad_dynamic.dll";
constexpr const char* kLibraryFile2 = "libVqdPad2_dynamic.dll";
constexpr const char* kLibraryMarker = "libScePad.dll";
constexpr const char* kLibraryEntry = "libVqdPad_GetInterface";
constexpr const char* kLibraryPadCreating = "[TAVRO][Input] Creating PS4 Pad Device\n";
constexpr uint16_t kStoreVirtualVendor = 0x28DE;

struct KnownModel {
    uint16_t vendor;
    uint16_t product;
};
// Known joystick models, id 1 first.
constexpr KnownModel kKnownModels[vqd::kPadKnownModels] = {
    {0x1241, 0x5004}, {0x04B4, 0x010A}, {0x0925, 0x8888}, {0x0B43, 0x0001}, {0x11C0, 0x5041},
    {0x054C, 0x0268}, {0x0B43, 0x0003}, {0x0483, 0x0002}, {0x0925, 0x1801}, {0x046D, 0xC216},
    {0x054C, 0x05C4}, {0x05B8, 0x1006}, {0x045E, 0x02D1}, {0x045E, 0x02A1},
};
// The first entry is also in kKnownModels, where it is id 11. The other two are not, so without a
// library handle IdentifyDevice gives them id 0.
constexpr KnownModel kLibraryModels[] = {{0x054C, 0x05C4}, {0x054C, 0x09CC}, {0x054C, 0x0BA0}};

// Shared by the whole device layer and handed out by pad_devices(). Enumeration fills slots from
// kPadFirstJoystickSlot upwards, and next_free_slot is one past the last slot it filled.
vqd::pad_device_table s_table{};
// The input clock's replacement (tests) or null for the performance counter.
int64_t (*s_clock)() = nullptr;

// The first word of a product guid packs both ids, the vendor in the low half and the product in
// the high half: 0x05C4054C is vendor 0x054C, product 0x05C4.
uint16_t VendorOf(const plat::pad::Guid& product) { return static_cast<uint16_t>(product.data1 & 0xFFFF); }
uint16_t ProductOf(const plat::pad::Guid& product) { return static_cast<uint16_t>(product.data1 >> 16); }

bool IsLibraryModel(const plat::pad::Guid& product) {
    for (const KnownModel& m : kLibraryModels)
        if (product == plat::pad::product_guid(m.vendor, m.product)) return true;
    return false;
}

// The interface class used both to register for device notifications and to filter them in
// pad_on_device_change; the two must agree or arriving pads go unnoticed.
plat::window::ClassGuid HidClass() {
    plat::window::ClassGuid g;
    g.data1 = 0x4D1E55B2;
    g.data2 = 0xF16F;
    g.data3 = 0x11CF;
    const uint8_t tail[8] = {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    std::memcpy(g.data4, tail, 8);
    return g;
}

// An empty slot matches nothing, even if it still holds the instance id of a device that was given
// up.
bool SameInstance(const vqd::pad_device_slot& slot, const plat::pad::Guid& g) {
    return slot.device != nullptr && slot.instance_data1 == g.data1 && slot.instance_data2 == g.data2 &&
           slot.instance_data3 == g.data3 && std::memcmp(slot.instance_data4, g.data4, 8) == 0;
}

// The library context's words that the window's thread writes are read and written atomically.
std::atomic_ref<uint32_t> ContextWord(uint32_t& word) { return std::atomic_ref<uint32_t>(word); }

// Effects go before the device that created them, and the device is unacquired before its last
// release. The pointers end up null, so a second call on the same slot does nothing.
void ReleaseSlotObjects(vqd::pad_device_slot& slot) {
    if (slot.constant_force != nullptr) slot.constant_force->release();
    if (slot.sine != nullptr) slot.sine->release();
    if (slot.device != nullptr) {
        slot.device->unacquire();
        slot.device->release();
    }
    slot.constant_force = nullptr;
    slot.sine = nullptr;
    slot.device = nullptr;
}

// A handle counts as open when it is zero or more, so -1 is the closed mark and a plain zero would
// not do. The count returns to 0, which makes the next enumeration hand out entries from the start
// again.
void CloseLibraryPads() {
    for (int32_t i = 0; i < vqd::kPadLibraryHandles; ++i) {
        if (s_table.library != nullptr && s_table.library_handles[i] >= 0) s_table.library->close(s_table.library_handles[i]);
        s_table.library_handles[i] = -1;
    }
    s_table.library_handle_count = 0;
}

// The table changes only on success. A module without the entry point, or whose entry returns
// null, is unloaded again, so library and library_module are set together and the caller can try
// another file.
bool LoadLibraryFile(const char* name) {
    plat::pad::Library module = plat::pad::load_library(name);
    if (module == nullptr) return false;
    plat::pad::GetInterfaceFn entry = plat::pad::library_entry(module, kLibraryEntry);
    plat::pad::PadLibrary* library = entry != nullptr ? entry() : nullptr;
    if (library == nullptr) {
        plat::pad::free_library(module);
        return false;
    }
    library->initialise();
    s_table.library_module = module;
    s_table.library = library;
    return true;
}

bool LibraryMarkerExists() {
    // The engine's file test once the file system runs (archives first), else the disk.
    return vqd::g_library_context->file_object_block != nullptr ? vqd::file_exists(kLibraryMarker)
                                                                : vqd::path_exists(kLibraryMarker);
}

// Turns an opened device into the slot id that later code branches on: kPadIdLibrary plus the
// handle entry for a library pad, 1 to kPadKnownModels for a known joystick, and 0 for an unknown
// model or a failed query. For example, product 0x0268 of vendor 0x054C sits at index 5 and gets
// id 6.
int32_t IdentifyDevice(plat::pad::Device* device) {
    plat::pad::DeviceInstance info;
    if (plat::pad::failed(device->device_info(&info))) return 0;
    if (s_table.library != nullptr && IsLibraryModel(info.product) && s_table.library_handle_count < vqd::kPadLibraryHandles) {
        const int32_t entry = s_table.library_handle_count;
        // The library numbers its users from 1, the table its entries from 0. The entry is used up
        // even if the open fails; the negative handle then stays in place and pad_vibrate ignores
        // it.
        s_table.library_handles[entry] = s_table.library->open(entry + 1, 0, 0, 0);
        ++s_table.library_handle_count;
        return vqd::kPadIdLibrary + entry;
    }
    // A library model beyond the library's four handles stays a joystick of its known model.
    for (int32_t i = 0; i < vqd::kPadKnownModels; ++i)
        if (info.product == plat::pad::product_guid(kKnownModels[i].vendor, kKnownModels[i].product)) return i + 1;
    return 0;
}

// Called once per listed device; true asks for the next one and false ends the pass. Gamepads are
// only counted and virtual pads are passed over, so neither takes a slot. A device that cannot be
// created or refuses the joystick data format is skipped without ending the pass.
bool EnumDeviceCallback(const plat::pad::DeviceInstance& instance, void*) {
    // A full table takes nothing more: the second pass stops at its first device as the first one did.
    if (s_table.next_free_slot >= vqd::kPadDeviceSlots) return false;
    const int32_t kind = g_pInputDeviceStatus != nullptr ? g_pInputDeviceStatus->ClassifyDevice(instance) : kPadClassJoystick;
    if (kind == kPadClassGamepad) {
        ++s_table.gamepads_seen;
        return true;
    }
    if (kind == kPadClassVirtual) return true;
    // A force-feedback device is listed by both enumeration passes and keeps the one slot it has: in two
    // slots one pad would be read, merged and counted as two pads, and could be assigned to both players.
    for (int32_t i = vqd::kPadFirstJoystickSlot; i < s_table.next_free_slot; ++i)
        if (SameInstance(s_table.slots[i], instance.instance)) return true;
    if (kind == kPadClassLibrary) vqd::debug_printf_raw("%s", kLibraryPadCreating);
    plat::pad::Device* device = nullptr;
    if (!plat::pad::failed(s_table.joystick->create_device(instance.instance, &device)) && device != nullptr) {
        if (plat::pad::failed(device->set_data_format(plat::pad::DataFormat::joystick))) {
            device->release();
        } else {
            vqd::pad_device_slot& slot = s_table.slots[s_table.next_free_slot];
            // Clears whatever an earlier device left in the slot, such as its axis count, effects
            // and id, before the new values go in.
            slot = vqd::pad_device_slot{};
            slot.device = device;
            slot.instance_data1 = instance.instance.data1;
            slot.instance_data2 = instance.instance.data2;
            slot.instance_data3 = instance.instance.data3;
            std::memcpy(slot.instance_data4, instance.instance.data4, 8);
            slot.id = IdentifyDevice(device);
            // Advanced only once the slot is complete, so a failed device leaves no gap and the
            // next one reuses the same slot.
            ++s_table.next_free_slot;
        }
    }
    return s_table.next_free_slot <= vqd::kPadDeviceSlots - 1;
}

// Gives each axis the same range of -10000 to 10000, whatever the hardware reports, and counts it.
// The first axis that refuses the range ends the listing, so axes holds the number set up until
// then.
bool EnumAxisCallback(uint32_t object_id, void* context) {
    auto* slot = static_cast<vqd::pad_device_slot*>(context);
    if (plat::pad::failed(slot->device->set_range(object_id, -10000, 10000))) return false;
    ++slot->axes;
    return true;
}

// Prepares the slot's two force effects; it needs slot.axes, so the axes must have been enumerated
// first. If autocentring cannot be turned off neither effect is made, and if the constant force
// fails the sine is not tried. The pointers then stay null, which pad_vibrate checks before
// starting or stopping.
void CreateEffects(vqd::pad_device_slot& slot) {
    if (plat::pad::failed(slot.device->set_autocenter(false))) return;
    plat::pad::EffectParams params;
    params.flags = 0x22;
    params.duration_us = 3000000;
    params.gain = 10000;
    // At most two axes are driven, matching the two filled in below: a device with 6 axes uses 2,
    // a wheel with 1 uses 1.
    params.axis_count = slot.axes < 2 ? slot.axes : 2;
    params.axes[0] = plat::pad::kAxisX;
    params.axes[1] = plat::pad::kAxisY;
    params.direction[0] = 9000;
    params.magnitude = 10000;
    if (plat::pad::failed(slot.device->create_effect(plat::pad::EffectKind::constant_force, params, &slot.constant_force)))
        return;
    // The same parameter block is reused, so the sine keeps the 3 second duration, the full gain
    // and the axes set above. Its magnitude is a quarter of the constant force's, and a period of
    // 5000 microseconds makes 200 cycles a second.
    params.direction[0] = 18000;
    params.magnitude = 2500;
    params.offset = 0;
    params.phase = 0;
    params.period_us = 5000;
    slot.device->create_effect(plat::pad::EffectKind::sine, params, &slot.sine);
}

int32_t CountStoreControllers() {
    plat::store::Controller* controller = plat::store::controller();
    if (controller == nullptr) return 0;
    int32_t count = 0;
    for (int i = 0; i < 4; ++i)
        if (controller->controller_for_gamepad_index(i) != 0) ++count;
    return count;
}

// Steps 2 to 7 of the device set-up; the first enumeration's result. After a failed first pass the counts
// are still taken, so that the connected-device count of a re-enumeration matches the emptied table.
int32_t EnumerateDevices() {
    if (s_table.joystick == nullptr) return vqd::kInputCreateFailed;
    // Force-feedback devices are asked for first so that they get the lowest slots; the second
    // pass adds the remaining attached devices.
    plat::pad::Result result = s_table.joystick->enum_devices(plat::pad::kClassGameController, &EnumDeviceCallback, nullptr,
                                                             plat::pad::kEnumAttachedOnly | plat::pad::kEnumForceFeedback);
    if (!plat::pad::failed(result))
        s_table.joystick->enum_devices(plat::pad::kClassGameController, &EnumDeviceCallback, nullptr,
                                       plat::pad::kEnumAttachedOnly);
    // Registered once and kept across re-enumerations; input_destroy is where it is given back.
    // Without a window there is nothing to deliver the messages to, so it is skipped.
    if (s_table.notification == nullptr && s_table.window != nullptr) {
        plat::window::DeviceInterfaceBroadcast filter;
        filter.class_guid = HidClass();
        s_table.notification = plat::window::register_device_notification(
            static_cast<plat::window::Window>(s_table.window), &filter, 0);
    }
    for (int32_t i = 0; i < vqd::kPadDeviceSlots; ++i) {
        vqd::pad_device_slot& slot = s_table.slots[i];
        if (slot.device == nullptr) continue;
        // Pads in these id ranges are driven through the gamepad interface or the library, so
        // their joystick device is given up here. The slot keeps its id, and next_free_slot is not
        // lowered, so they still count as connected.
        if ((slot.id >= vqd::kPadIdGamepad && slot.id < 2000) || slot.id >= vqd::kPadIdLibrary) {
            slot.device->release();
            slot.device = nullptr;
            continue;
        }
        slot.axes = 0;
        // Exclusive access is what DirectInput demands for force feedback, and background access
        // keeps the device readable while the window is not in front.
        slot.device->set_cooperative_level(s_table.window, plat::pad::kCoopExclusive | plat::pad::kCoopBackground);
        slot.device->enum_axes(&EnumAxisCallback, &slot);
        uint32_t caps = 0;
        if (i < s_table.next_free_slot && !plat::pad::failed(slot.device->capabilities(&caps)) &&
            (caps & plat::pad::kCapsForceFeedback) != 0)
            CreateEffects(slot);
    }
    s_table.store_controllers = CountStoreControllers();
    if (g_pInputDeviceStatus != nullptr)
        g_pInputDeviceStatus->m_connectedDeviceCount =
            s_table.next_free_slot + s_table.store_controllers + s_table.gamepads_seen - 3;
    vqd::raw_count_devices(&s_table.raw_mice, &s_table.raw_keyboards);
    // Only the first pass decides the result; a failure of the second leaves the devices already
    // found in use and is not reported.
    return plat::pad::failed(result) ? vqd::kInputCreateFailed : 0;
}

}  // namespace input_device
}  // namespace

// ---- InputDeviceStatus

InputDeviceStatus::InputDeviceStatus() {
    // The stored values are clamped to 0 to 100 and written straight back, so a hand-edited 250 in
    // the file becomes 100 there too. This needs the binding configuration to exist already;
    // without one the members keep their initial values.
    if (InputBindingConfig* config = g_pInputBindingConfig) {
        m_controllerSensitivity = std::clamp(config->GetControllerSensitivity(), 0, 100);
        config->SetControllerSensitivity(m_controllerSensitivity, config->FolderNames());
        m_mouseSensitivity = std::clamp(config->GetMouseSensitivity(), 0, 100);
        config->SetMouseSensitivity(m_mouseSensitivity, config->FolderNames());
    }
}

// Uses the shell's main window when that hook is set, else the window given to input_create.
// Holding either the keyboard focus or the foreground is enough, and without a window the answer
// is 0.
int32_t InputDeviceStatus::CheckFocus() {
    plat::window::Window w = g_InputShellView.main_window != nullptr
                                 ? static_cast<plat::window::Window>(g_InputShellView.main_window())
                                 : static_cast<plat::window::Window>(vqd::pad_devices().window);
    m_focus = (w != nullptr && (plat::window::get_focus() == w || plat::window::get_foreground_window() == w)) ? 1 : 0;
    return m_focus;
}

// The clamped value applies at once and is also stored in the configuration; without a
// configuration it lasts only as long as this object.
void InputDeviceStatus::SetControllerSensitivity(int32_t value) {
    m_controllerSensitivity = std::clamp(value, 0, 100);
    if (InputBindingConfig* config = g_pInputBindingConfig)
        config->SetControllerSensitivity(m_controllerSensitivity, config->FolderNames());
}

void InputDeviceStatus::SetMouseSensitivity(int32_t value) {
    m_mouseSensitivity = std::clamp(value, 0, 100);
    if (InputBindingConfig* config = g_pInputBindingConfig)
        config->SetMouseSensitivity(m_mouseSensitivity, config->FolderNames());
}

// Looks the joystick device up in the raw input list by vendor and product, because the device
// path that gives away a gamepad is only available there. A device with no telling match there is
// a library pad or a plain joystick by its model alone.
int32_t InputDeviceStatus::ClassifyDevice(const plat::pad::DeviceInstance& instance) const {
    using namespace input_device;
    uint32_t count = 0;
    plat::window::get_raw_input_device_list(nullptr, &count);
    std::vector<plat::window::RawInputDeviceListEntry> list(count);
    // The list was sized by the first call, and this one returns how many entries it really wrote.
    // A negative result simply leaves the loop without a turn.
    const int listed = count != 0 ? plat::window::get_raw_input_device_list(list.data(), &count) : 0;
    for (int i = 0; i < listed; ++i) {
        if (list[i].type != plat::window::kRimTypeHid) continue;
        plat::window::RawDeviceInfo info;
        uint32_t size = sizeof(info);
        if (plat::window::get_raw_input_device_info(list[i].device, plat::window::kRidiDeviceInfo, &info, &size) < 0)
            continue;
        if (info.vendor_id != VendorOf(instance.product) || info.product_id != ProductOf(instance.product)) continue;
        if (info.vendor_id == kStoreVirtualVendor) return kPadClassVirtual;
        // One character longer than the length passed below, so the zeroed buffer stays terminated
        // even when the name fills it.
        char16_t name[257] = {};
        uint32_t length = 256;
        if (plat::window::get_raw_input_device_info(list[i].device, plat::window::kRidiDeviceName, name, &length) < 0)
            continue;
        // Windows puts "IG_" into the device path of controllers that XInput serves; taking them
        // as joysticks as well would make one pad appear twice.
        if (std::u16string_view(name).find(u"IG_") != std::u16string_view::npos) return kPadClassGamepad;
    }
    return IsLibraryModel(instance.product) ? kPadClassLibrary : kPadClassJoystick;
}

namespace vqd {

pad_device_table& pad_devices() { return input_device::s_table; }

// The states belong to the library context, where input_create puts them and input_destroy frees
// them. The pointer is null outside that span, and pad_state_count then reports 0 whatever the
// stored count says.
PadState* pad_states() { return static_cast<PadState*>(g_library_context->input_device_table); }
uint32_t pad_state_count() { return pad_states() != nullptr ? g_library_context->input_device_count : 0; }

PadState* pad_state_at(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= pad_state_count()) return nullptr;
    return pad_states() + index;
}

int64_t input_time_usec() {
    if (input_device::s_clock != nullptr) return input_device::s_clock();
    const int64_t frequency = time_frequency();
    if (frequency <= 0) return 0;
    const int64_t ticks = time_counter();
    // Whole seconds and the remainder are converted separately, because ticks * 1000000 would
    // overflow 64 bits after a long uptime. With a frequency of 10000000, 25000000 ticks give 2 *
    // 1000000 + 5000000 * 1000000 / 10000000 = 2500000.
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

void input_set_clock(int64_t (*clock)()) { input_device::s_clock = clock; }

bool keyboard_pad_enabled() {
    return input_device::ContextWord(g_library_context->input_combined_flag).load(std::memory_order_relaxed) != 0;
}

int32_t keyboard_pad_index() {
    return static_cast<int32_t>(
        input_device::ContextWord(g_library_context->input_setting).load(std::memory_order_relaxed));
}

// The mode picks the pad library: 1 loads none, 3 tries the second file first, 0 does so only when
// the marker file exists, and whatever finds no library there falls back to the first file.
// Interfaces already open are kept, but each call adds a reference that input_destroy must take
// back.
void pad_open_interfaces(int32_t mode) {
    using namespace input_device;
    if (s_table.joystick == nullptr) {
        plat::pad::JoystickInterface* joystick = nullptr;
        if (!plat::pad::failed(plat::pad::joystick_interface_create(&joystick))) s_table.joystick = joystick;
        if (s_table.library == nullptr && (mode == 3 || (mode == 0 && LibraryMarkerExists())))
            LoadLibraryFile(kLibraryFile2);
        if (s_table.library == nullptr && mode != 1) LoadLibraryFile(kLibraryFile);
    }
    ++s_table.reference_count;
}

int32_t pad_init_devices(int32_t mode) {
    using namespace input_device;
    s_table.gamepads_seen = 0;
    s_table.next_free_slot = kPadFirstJoystickSlot;
    pad_open_interfaces(mode);
    return EnumerateDevices();
}

// Uses up the permission in m_reenumerateAllowed, so each grant allows one run. It creates a
// missing joystick interface itself instead of calling pad_open_interfaces, which would add a
// reference that nobody returns.
void pad_reenumerate() {
    using namespace input_device;
    InputDeviceStatus* status = g_pInputDeviceStatus;
    if (status == nullptr || status->m_reenumerateAllowed == 0) return;
    status->m_reenumerateAllowed = 0;
    // The previous enumeration's devices and effects are released, not dropped.
    for (pad_device_slot& slot : s_table.slots) {
        ReleaseSlotObjects(slot);
        slot.id = 0;
        slot.axes = 0;
    }
    // Must come before the new enumeration, which opens handles from entry 0 again and would
    // overwrite the old ones while they are still open.
    CloseLibraryPads();
    s_table.next_free_slot = kPadFirstJoystickSlot;
    s_table.gamepads_seen = 0;
    if (s_table.joystick == nullptr) {
        plat::pad::JoystickInterface* joystick = nullptr;
        if (!plat::pad::failed(plat::pad::joystick_interface_create(&joystick))) s_table.joystick = joystick;
    }
    if (s_table.library == nullptr) LoadLibraryFile(kLibraryFile);
    EnumerateDevices();
}

// Counts the attached mice and keyboards in the raw input list. A device whose information cannot
// be read is left out, and both results are written even when the list is empty.
void raw_count_devices(int32_t* mice, int32_t* keyboards) {
    uint32_t count = 0;
    plat::window::get_raw_input_device_list(nullptr, &count);
    std::vector<plat::window::RawInputDeviceListEntry> list(count);
    const int listed = count != 0 ? plat::window::get_raw_input_device_list(list.data(), &count) : 0;
    int32_t m = 0, k = 0;
    for (int i = 0; i < listed; ++i) {
        plat::window::RawDeviceInfo info;
        uint32_t size = sizeof(info);
        if (plat::window::get_raw_input_device_info(list[i].device, plat::window::kRidiDeviceInfo, &info, &size) < 0)
            continue;
        if (info.type == plat::window::kRimTypeMouse) ++m;
        else if (info.type == plat::window::kRimTypeKeyboard) ++k;
    }
    *mice = m;
    *keyboards = k;
}

// Builds the layer and returns a negative value on failure. A count of 0 is valid and gives a
// layer without pad states. On failure only the states are freed; the objects made first stay
// until input_destroy, which the next input_create also calls when it finds them.
int32_t input_create(const char* const* folderNames, uint32_t count, void* instance, void* window, int32_t mode,
                     int32_t flag) {
    using namespace input_device;
    if (g_pInputBindingConfig != nullptr || g_pInputKeyboard.load() != nullptr) input_destroy();
    // The configuration has to come first, because the InputDeviceStatus constructor reads the
    // sensitivities from it. The status in turn must exist before enumeration, which classifies
    // devices through it.
    g_pInputBindingConfig = new InputBindingConfig(folderNames, flag);
    g_pInputDeviceStatus = new InputDeviceStatus();
    g_pInputKeyboard.store(new InputKeyboard(flag));
    g_pInputMouse.store(new InputMouse());

    library_context* c = g_library_context;
    auto* states = count != 0 ? static_cast<PadState*>(mem_alloc_zeroed(sizeof(PadState) * count, 16)) : nullptr;
    c->input_device_table = states;
    c->input_device_count = states != nullptr ? count : 0;

    s_table.instance = instance;
    // Set before the devices are enumerated, since both the cooperative level and the notification
    // need the window.
    s_table.window = window;
    for (int32_t& h : s_table.library_handles) h = -1;
    const int32_t result = pad_init_devices(mode);
    // The states arrive zeroed, but 0 is a possible device index; -1 marks a state with no pad,
    // which pad_vibrate relies on.
    for (uint32_t i = 0; i < pad_state_count(); ++i) states[i].device_index = -1;
    if (result < 0 || (count != 0 && states == nullptr)) {
        if (states != nullptr) mem_free(states);
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        return result < 0 ? result : kInputCreateFailed;
    }
    return result;
}

// Devices and effects go first, then the interfaces that made them, and those only when the last
// reference is returned. It copes with a layer that is partly built or already gone, as every
// pointer is tested or may be null.
void input_destroy() {
    using namespace input_device;
    if (InputMouse* mouse = g_pInputMouse.load()) mouse->ReleaseDirectInputMouse();
    for (pad_device_slot& slot : s_table.slots) ReleaseSlotObjects(slot);
    if (s_table.reference_count > 0) --s_table.reference_count;
    if (s_table.reference_count == 0) {
        if (s_table.joystick != nullptr) s_table.joystick->release();
        s_table.joystick = nullptr;
        CloseLibraryPads();
        if (s_table.library != nullptr) s_table.library->shut_down();
        if (s_table.library_module != nullptr) plat::pad::free_library(s_table.library_module);
        s_table.library = nullptr;
        s_table.library_module = nullptr;
    }
    if (s_table.notification != nullptr) plat::window::unregister_device_notification(s_table.notification);
    s_table.notification = nullptr;
    const int32_t references = s_table.reference_count;
    plat::pad::JoystickInterface* joystick = s_table.joystick;
    plat::pad::PadLibrary* library = s_table.library;
    plat::pad::LibraryTag* module = s_table.library_module;
    // Everything else in the table starts afresh, the read-suspended flag included. Only the
    // reference count and the interfaces it guards are carried over, for whoever still holds a
    // reference.
    s_table = pad_device_table{};
    s_table.reference_count = references;
    s_table.joystick = joystick;
    s_table.library = library;
    s_table.library_module = module;
    for (int32_t& h : s_table.library_handles) h = -1;

    delete g_pInputBindingConfig;
    g_pInputBindingConfig = nullptr;
    delete g_pInputDeviceStatus;
    g_pInputDeviceStatus = nullptr;
    // The global pointer becomes null before the object is deleted, so a later load finds null and
    // not a dying object.
    delete g_pInputKeyboard.exchange(nullptr);
    delete g_pInputMouse.exchange(nullptr);
    // Keys held when the layer went would otherwise read the next layer's pads as emulated.
    keyboard_pad_forget_activity();
    library_context* c = g_library_context;
    if (c->input_device_table != nullptr) mem_free(c->input_device_table);
    c->input_device_table = nullptr;
    c->input_device_count = 0;
}

// Runs on the window's thread and only records the change; no device is touched here. The event is
// tested before lparam is used, because other events may carry something else in it, and the
// device type before class_guid, which only interface broadcasts have.
void pad_on_device_change(uintptr_t wparam, intptr_t lparam) {
    using namespace input_device;
    if (wparam != plat::window::kDbtDeviceArrival && wparam != plat::window::kDbtDeviceRemoveComplete) return;
    const auto* broadcast = reinterpret_cast<const plat::window::DeviceInterfaceBroadcast*>(lparam);
    if (broadcast == nullptr || broadcast->device_type != plat::window::kDbtDevtypDeviceInterface) return;
    if (!(broadcast->class_guid == HidClass())) return;
    library_context* c = g_library_context;
    ContextWord(c->input_arrival).store(wparam == plat::window::kDbtDeviceArrival ? 1 : 0, std::memory_order_relaxed);
    // Stored last and with release order: a reader that sees 1 here through an acquire load also
    // sees the matching input_arrival value.
    ContextWord(c->input_change_pending).store(1, std::memory_order_release);
}

void input_set_keyboard_pad(int32_t active) {
    library_context* c = g_library_context;
    input_device::ContextWord(c->input_combined_flag).store(active != 0 ? 1 : 0, std::memory_order_relaxed);
    input_device::ContextWord(c->input_setting).store(kKeyboardPadState, std::memory_order_relaxed);
}

void pad_set_read_suspended(int32_t flag) { input_device::s_table.read_suspended = flag; }

// Starts a pulse when request is given; a null request lets a running one end. Nothing happens
// without a pad, with vibration disabled, or before a pad has become active.
void pad_vibrate(PadState* pad, const uint8_t* request) {
    using namespace input_device;
    InputDeviceStatus* status = g_pInputDeviceStatus;
    if (pad == nullptr || status == nullptr || status->m_vibrationEnabled == 0 || pad->device_index < 0) return;
    if (status->m_activePadState < 0) return;
    // One player feels the pad that showed input last, whichever state asks. Two players each keep their
    // own pad: the last active one may be the other player's.
    int32_t slotIndex = pad->device_index;
    if (status->m_twoPlayerMode == 0) {
        const PadState* active = pad_state_at(status->m_activePadState);
        if (active == nullptr || active->device_index < 0) return;
        slotIndex = active->device_index;
    }
    if (slotIndex >= kPadDeviceSlots) return;
    pad_device_slot& slot = s_table.slots[slotIndex];
    // Any request is a change and starts a pulse, one that turns vibration off included; a pulse ends once
    // no request came for its hold time.
    const bool start = request != nullptr;
    const int64_t now = input_time_usec();
    // Only matters for calls without a request. Each new request to a library pad or gamepad moves
    // the start time forward, so repeated requests keep the motors running.
    const bool held = now - status->m_lastVibrationStart >= kPadVibrationHoldUsec;
    if (slot.id >= kPadIdLibrary) {
        const int32_t entry = slot.id - kPadIdLibrary;
        // The id carries the handle's position: kPadIdLibrary + 2 means library_handles[2]. An
        // entry past the table gives -1, just like a closed handle.
        const int32_t handle = entry < kPadLibraryHandles ? s_table.library_handles[entry] : -1;
        if (s_table.library == nullptr || handle < 0) return;
        if (start) {
            status->m_lastVibrationStart = now;
            s_table.library->set_vibration(handle, request);
            pad->vibrating = 1;
        } else if (pad->vibrating != 0 && held) {
            const uint8_t off[2] = {0, 0};
            s_table.library->set_vibration(handle, off);
            pad->vibrating = 0;
        }
        return;
    }
    if (slot.id >= kPadIdGamepad && slot.id < 2000) {
        // XInput knows users 0 to 3. An id of kPadIdGamepad + 2 drives user 2, while an offset
        // above 3 falls back to user 0.
        const uint32_t user = slot.id - kPadIdGamepad <= 3 ? static_cast<uint32_t>(slot.id - kPadIdGamepad) : 0;
        if (start) {
            // Gamepads get both motors at full strength whatever bytes the request holds; only
            // library pads receive the request itself.
            const plat::pad::GamepadVibration full{0xFFFF, 0xFFFF};
            plat::pad::gamepad_set_vibration(user, &full);
            status->m_lastVibrationStart = now;
            pad->vibrating = 1;
        } else if (pad->vibrating != 0 && held) {
            const plat::pad::GamepadVibration off{0, 0};
            plat::pad::gamepad_set_vibration(user, &off);
            pad->vibrating = 0;
        }
        return;
    }
    if (slot.device == nullptr) return;
    if (start) {
        if (slot.constant_force != nullptr) slot.constant_force->start(1);
        pad->vibrating = 1;
    } else if (pad->vibrating != 0) {
        if (slot.constant_force != nullptr) slot.constant_force->stop();
        pad->vibrating = 0;
    }
}

}  // namespace vqd
