/*
 * Keeps a simulated set of pads in one process-wide State and serves it from two sides: the
 * program reads it through device, interface and library objects and the gamepad_ functions, while
 * PadControl writes it and reads back what the program did. The objects handed out hold a joystick
 * id rather than a pointer and look the joystick up under the State mutex on each use, so an
 * unplugged pad shows up as an error result. Plugging and unplugging change State under the lock,
 * then send the window notification after releasing it. A library pad needs initialise before
 * open, and open before read or vibration calls take effect.
 */
#include "platform/pad/pad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/pad/control.h"
#include "platform/window/control.h"
#include "platform/window/input.h"

namespace plat::pad {

namespace {
namespace pad_impl {

constexpr uint16_t kGamepadVendor = 0x045E;
constexpr uint16_t kGamepadProduct = 0x028E;
constexpr const char* kLibraryEntry = "libVqdPad_GetInterface";

// Decides which plugged joysticks LibraryObject::open counts; other models are skipped and do not
// use up a user number.
bool is_library_model(uint16_t vendor, uint16_t product) {
    return vendor == 0x054C && (product == 0x05C4 || product == 0x09CC || product == 0x0BA0);
}

struct EffectSlot {
    EffectRecord record;
    bool live = false;
};

// An entry outlives its unplugging: plugged turns false and the rest stays, so effect records,
// axis ranges and vibration can still be read back by id. Only reset removes entries.
struct Joystick {
    JoystickSpec spec;
    JoyState state;
    bool plugged = true;
    int32_t gamepad_user = -1;  // a four-pad gamepad's joystick face
    plat::window::RawDevice raw = nullptr;
    bool autocenter = true;
    // Holds the maximum that set_range received per axis, indexed by object id; the minimum is not
    // kept.
    int32_t ranges[6] = {};
    // Index 0 is constant force and index 1 is sine, the mapping that create_effect and
    // PadControl::effect both apply. The two must stay the same.
    EffectSlot effects[2];
    LibraryPadInput library_input;
    LibraryVibration library_vibration;
};

struct GamepadSlot {
    bool plugged = false;
    Gamepad pad;
    // Goes up by one with each set_gamepad call, even if the new input equals the old, so a
    // program comparing packet numbers sees a change.
    uint32_t packet = 0;
    GamepadVibration vibration;
    uint32_t vibration_calls = 0;
    // Joystick id of the same pad, which unplug_gamepad needs to take down the joystick entry too;
    // 0 while the slot has never been plugged.
    int joystick = 0;
};

// Everything both sides share. Code that reads or writes these fields holds mu; it is recursive,
// so a thread that already holds it may lock it again.
struct State {
    std::recursive_mutex mu;
    std::map<int, Joystick> joysticks;  // by id, in plugging order
    int next_id = 1;
    GamepadSlot gamepads[kPadUsers];
    bool fail_interface = false;
    bool fail_enumeration = false;
    // A multiset, so requests add up: inserting 0 twice makes two device creations fail, one entry
    // being used up per failure.
    std::multiset<int> fail_creation;  // joystick ids, 0 for any
    int live_interfaces = 0;
    int live_devices = 0;
    int live_effects = 0;
    // Running total that release does not lower, unlike live_interfaces. After two creations and
    // one release it is 2 while live_interfaces is 1.
    int interfaces_created = 0;
    MouseState mouse;  // motion since the last read and the buttons
    std::set<std::string> present_libraries;
    int loaded_libraries = 0;
    bool library_initialised = false;
    std::vector<int> library_handles;  // handle -> joystick id (0 once closed)
    std::vector<PadControl::Step> script;
    size_t script_next = 0;
};

// Built on first use, so it is ready even when another static object's constructor calls in.
State& state() {
    static State s;
    return s;
}

// The complete class identifier that notify passes along with a device name, built around
// kHidClassData1.
plat::window::ClassGuid hid_class() {
    plat::window::ClassGuid g;
    g.data1 = kHidClassData1;
    g.data2 = 0xF16F;
    g.data3 = 0x11CF;
    const uint8_t tail[8] = {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    std::memcpy(g.data4, tail, 8);
    return g;
}

// Puts the joystick id into data1, so id 3 gives 0x6A000003, and keeps the other fields constant
// so that id_of_instance can recognise and undo it.
Guid instance_guid(int id) {
    Guid g;
    g.data1 = 0x6A000000u + static_cast<uint32_t>(id);
    g.data2 = 0x11E0;
    g.data3 = 0x8001;
    const uint8_t tail[8] = {'h', 'e', 'a', 'd', 'l', 'e', 's', 's'};
    std::memcpy(g.data4, tail, 8);
    return g;
}

// Returns 0 for an identifier that instance_guid did not build. Joystick ids start at 1, so
// find_joystick then returns null and create_device fails.
int id_of_instance(const Guid& g) {
    const Guid probe = instance_guid(0);
    if (g.data2 != probe.data2 || g.data3 != probe.data3 || std::memcmp(g.data4, probe.data4, 8) != 0) return 0;
    return static_cast<int>(g.data1 - 0x6A000000u);
}

// Gives the same name for the same spec and id, which matters because unplug_joystick computes it
// again and the removal notice must name the device that arrived.
std::u16string raw_name_of(const JoystickSpec& spec, int id) {
    if (!spec.raw_name.empty()) return spec.raw_name;
    std::u16string name = u"\\\\?\\HID#VID_";
    const char* hex = "0123456789ABCDEF";
    // Writes four hex digits from the highest down: vendor 0x054C gives 0, 5, 4, C at shifts 12,
    // 8, 4 and 0, leading zero included.
    for (int shift = 12; shift >= 0; shift -= 4) name += static_cast<char16_t>(hex[(spec.vendor_id >> shift) & 0xF]);
    name += u"&PID_";
    for (int shift = 12; shift >= 0; shift -= 4) name += static_cast<char16_t>(hex[(spec.product_id >> shift) & 0xF]);
    name += u"#";
    // Only the last decimal digit of the id is used, so the suffix stays one character: id 12 ends
    // in "2".
    name += static_cast<char16_t>(u'0' + id % 10);
    return name;
}

// Lock held by the caller; notifications are sent after it is released.
int plug_locked(State& s, const JoystickSpec& spec) {
    const int id = s.next_id++;
    Joystick& j = s.joysticks[id];
    j.spec = spec;
    // Clamped to the size of Joystick::ranges. set_range checks its index against this count, so a
    // spec asking for 9 axes must not let index 6 through.
    j.spec.axes = std::min<uint32_t>(spec.axes, 6);
    j.raw = plat::window::control().add_raw_device(plat::window::kRimTypeHid, raw_name_of(spec, id), spec.vendor_id,
                                                   spec.product_id);
    return id;
}

// Called once the caller's lock scope has ended, with the raw-device list already updated, so
// whoever reacts to the notice finds list and pad state in agreement.
void notify(bool arrival, const std::u16string& name) {
    plat::window::control().device_change(arrival, hid_class(), name);
}

// The pointer may be used only while the caller holds the lock, since reset clears the map.
// Plugging more joysticks does not move existing entries. An unplugged joystick is still found, so
// callers that care test plugged as well.
Joystick* find_joystick(State& s, int id) {
    auto it = s.joysticks.find(id);
    return it == s.joysticks.end() ? nullptr : &it->second;
}

// ---- objects handed to the program

class EffectObject final : public Effect {
public:
    EffectObject(int joystick, int kind) : joystick_(joystick), kind_(kind) {}
    // The iteration count is ignored: the effect counts as running until stop or an unplug clears
    // it. An unplugged joystick refuses the start, and starts does not go up.
    Result start(uint32_t) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        if (j == nullptr || !j->plugged) return kInputLost;
        j->effects[kind_].record.running = true;
        ++j->effects[kind_].record.starts;
        return kOk;
    }
    // Works on an unplugged joystick too, as long as its entry exists, so a program cleaning up
    // after a removal still gets its stop counted.
    Result stop() override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        if (j == nullptr) return kInputLost;
        j->effects[kind_].record.running = false;
        ++j->effects[kind_].record.stops;
        return kOk;
    }
    // Takes the effect off the live count, then deletes the object, so the caller's pointer is
    // dead afterwards. The running flag and counters in the record stay as they were.
    void release() override {
        {
            State& s = state();
            std::lock_guard<std::recursive_mutex> lock(s.mu);
            --s.live_effects;
            if (Joystick* j = find_joystick(s, joystick_)) j->effects[kind_].live = false;
        }
        delete this;
    }

private:
    int joystick_;
    int kind_;
};

// One device opened by the program. Data format and acquisition belong to this object, not to the
// joystick, so two devices on one joystick are acquired independently.
class DeviceObject final : public Device {
public:
    explicit DeviceObject(int joystick) : joystick_(joystick) {}  // 0: the system mouse

    Result set_data_format(DataFormat format) override {
        if (format == DataFormat::none) return kInvalidParam;
        // The mouse takes the mouse format and nothing else, and a joystick takes anything but it.
        // Both mismatches make the two sides differ and are refused.
        if ((joystick_ == 0) != (format == DataFormat::mouse)) return kInvalidParam;
        format_ = format;
        return kOk;
    }
    Result set_cooperative_level(void*, uint32_t flags) override {
        const bool exclusive = (flags & kCoopExclusive) != 0;
        const bool shared = (flags & kCoopNonExclusive) != 0;
        // Exactly one flag of each pair must be given. Exclusive with foreground (0x5) passes; 0x3
        // sets both sharing flags and fails here, and 0x1 passes here but fails the next test for
        // want of foreground or background.
        if (exclusive == shared) return kInvalidParam;
        if (((flags & kCoopForeground) != 0) == ((flags & kCoopBackground) != 0)) return kInvalidParam;
        return kOk;
    }
    Result set_range(uint32_t object_id, int32_t, int32_t maximum) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        // The mouse has no joystick entry, so it ends here as well. The check against axes, at
        // most 6, also keeps the index inside ranges.
        if (j == nullptr || object_id >= j->spec.axes) return kInvalidParam;
        j->ranges[object_id] = maximum;
        return kOk;
    }
    Result set_autocenter(bool on) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        // Tells two null cases apart: the mouse cannot auto-centre at all, while a joystick whose
        // entry is gone counts as lost.
        if (j == nullptr) return joystick_ == 0 ? kInvalidParam : kInputLost;
        if (!j->spec.force_feedback) return kInvalidParam;
        j->autocenter = on;
        return kOk;
    }
    // Reads the axis count under the lock and calls back without it, so the callback is free to
    // use the device, for instance to call set_range on the axis it was given. The mouse lists no
    // axes and still returns kOk.
    Result enum_axes(AxisCallback callback, void* context) override {
        uint32_t axes = 0;
        {
            State& s = state();
            std::lock_guard<std::recursive_mutex> lock(s.mu);
            if (Joystick* j = find_joystick(s, joystick_)) axes = j->spec.axes;
        }
        for (uint32_t a = 0; a < axes; ++a)
            if (!callback(a, context)) break;
        return kOk;
    }
    Result capabilities(uint32_t* flags) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        *flags = (j != nullptr && j->spec.force_feedback) ? kCapsForceFeedback : 0;
        return kOk;
    }
    Result device_info(DeviceInstance* out) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        *out = DeviceInstance{};
        if (joystick_ == 0) {
            out->instance = system_mouse_guid();
            out->product = system_mouse_guid();
            out->device_type = kDevTypeMouse;
            std::strcpy(out->product_name, "Mouse");
            return kOk;
        }
        Joystick* j = find_joystick(s, joystick_);
        if (j == nullptr) return kInputLost;
        out->instance = instance_guid(joystick_);
        out->product = product_guid(j->spec.vendor_id, j->spec.product_id);
        out->device_type = kDevTypeGamepad;
        // Cuts a long name to 259 characters plus the terminator instead of running past the
        // array.
        std::snprintf(out->product_name, sizeof(out->product_name), "%s", j->spec.name.c_str());
        std::snprintf(out->instance_name, sizeof(out->instance_name), "%s", j->spec.name.c_str());
        return kOk;
    }
    // Needs set_data_format first. Acquiring twice returns kFalse, which failed() does not count
    // as a failure.
    Result acquire() override {
        if (format_ == DataFormat::none) return kInvalidParam;
        if (!plugged()) return kUnplugged;
        if (acquired_) return kFalse;
        acquired_ = true;
        return kOk;
    }
    Result unacquire() override {
        if (!acquired_) return kFalse;
        acquired_ = false;
        return kOk;
    }
    // On an unplugged joystick this also drops the acquisition, so the program has to acquire
    // again after the loss. With the pad present it reports whether the device is acquired and
    // fetches no data, as state is read straight from State.
    Result poll() override {
        if (!plugged()) {
            acquired_ = false;
            return kInputLost;
        }
        return acquired_ ? kFalse : kNotAcquired;
    }
    Result get_state(void* out, uint32_t size) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        if (!acquired_) return kNotAcquired;
        if (joystick_ == 0) {
            // Checked before the copy, so a call with the wrong size neither overruns the buffer
            // nor uses up the pending motion.
            if (size != sizeof(MouseState)) return kInvalidParam;
            std::memcpy(out, &s.mouse, sizeof(MouseState));
            // Motion is relative and is handed out once: after movements of 5 and -2 a read gives
            // 3 and the next gives 0. Buttons are levels and stay. The motion is shared, so two
            // mouse devices split it between them.
            s.mouse.x = s.mouse.y = s.mouse.z = 0;
            return kOk;
        }
        Joystick* j = find_joystick(s, joystick_);
        if (j == nullptr || !j->plugged) {
            acquired_ = false;
            return kInputLost;
        }
        if (size != sizeof(JoyState)) return kInvalidParam;
        std::memcpy(out, &j->state, sizeof(JoyState));
        return kOk;
    }
    Result create_effect(EffectKind kind, const EffectParams& params, Effect** out) override {
        *out = nullptr;
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        if (j == nullptr || !j->spec.force_feedback) return kFail;
        // Accepts one or two axes, and no more than the joystick has: a one-axis joystick refuses
        // an effect with axis_count 2.
        if (params.axis_count == 0 || params.axis_count > 2 || params.axis_count > j->spec.axes) return kInvalidParam;
        const int k = kind == EffectKind::constant_force ? 0 : 1;
        // There is one record per kind and joystick. Creating a second effect of the same kind
        // replaces params and goes on counting in the same starts and stops.
        j->effects[k].record.created = true;
        j->effects[k].record.params = params;
        j->effects[k].live = true;
        ++s.live_effects;
        *out = new EffectObject(joystick_, k);
        return kOk;
    }
    void release() override {
        {
            State& s = state();
            std::lock_guard<std::recursive_mutex> lock(s.mu);
            --s.live_devices;
        }
        delete this;
    }

private:
    bool plugged() {
        if (joystick_ == 0) return true;
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, joystick_);
        return j != nullptr && j->plugged;
    }

    int joystick_;
    DataFormat format_ = DataFormat::none;
    bool acquired_ = false;
};

// Holds no data of its own; interfaces created by the program all see the same joysticks and
// failure settings.
class InterfaceObject final : public JoystickInterface {
public:
    Result enum_devices(uint32_t device_class, DeviceCallback callback, void* context, uint32_t flags) override {
        // Matches are copied here first and reported after the lock is released, so a callback can
        // create devices or change the set of joysticks without disturbing the loop over the map.
        std::vector<DeviceInstance> list;
        {
            State& s = state();
            std::lock_guard<std::recursive_mutex> lock(s.mu);
            // Tested ahead of the class, so a forced failure hits every enumeration; otherwise a
            // class other than game controllers succeeds with an empty list.
            if (s.fail_enumeration) return kFail;
            if (device_class != kClassGameController) return kOk;
            for (auto& [id, j] : s.joysticks) {
                if (!j.plugged) continue;
                if ((flags & kEnumForceFeedback) != 0 && !j.spec.force_feedback) continue;
                DeviceInstance d;
                d.instance = instance_guid(id);
                d.product = product_guid(j.spec.vendor_id, j.spec.product_id);
                d.device_type = kDevTypeGamepad;
                std::snprintf(d.product_name, sizeof(d.product_name), "%s", j.spec.name.c_str());
                std::snprintf(d.instance_name, sizeof(d.instance_name), "%s", j.spec.name.c_str());
                list.push_back(d);
            }
        }
        for (const DeviceInstance& d : list)
            if (!callback(d, context)) break;
        return kOk;
    }
    Result create_device(const Guid& instance, Device** out) override {
        *out = nullptr;
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        int id = 0;
        if (!(instance == system_mouse_guid())) {
            id = id_of_instance(instance);
            Joystick* j = find_joystick(s, id);
            // A joystick that cannot be opened anyway returns before the forced failures are
            // looked at, so it does not use one up.
            if (j == nullptr || !j->plugged) return kFail;
        }
        auto any = s.fail_creation.find(0);
        auto mine = s.fail_creation.find(id);
        // A request for this very joystick goes before a general one. With both 3 and 0 pending,
        // the first creation for joystick 3 uses up the 3 and the second the 0. For the mouse, id
        // is 0 and only general requests apply.
        if (id != 0 && mine != s.fail_creation.end()) {
            s.fail_creation.erase(mine);
            return kFail;
        }
        if (any != s.fail_creation.end()) {
            s.fail_creation.erase(any);
            return kFail;
        }
        ++s.live_devices;
        *out = new DeviceObject(id);
        return kOk;
    }
    void release() override {
        {
            State& s = state();
            std::lock_guard<std::recursive_mutex> lock(s.mu);
            --s.live_interfaces;
        }
        delete this;
    }
};

class LibraryObject final : public PadLibrary {
public:
    void initialise() override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        s.library_initialised = true;
    }
    // Counts plugged library models in id order. With joysticks 1 (other model), 2 (library), 3
    // (library, unplugged) and 4 (library), user 2 opens joystick 4. The handle is tied to that
    // id, so later plugging or unplugging does not shift it. Opening one pad twice gives two
    // handles.
    int32_t open(int32_t user, int32_t, int32_t, int32_t) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        if (!s.library_initialised || user < 1) return -1;
        int n = 0;
        for (auto& [id, j] : s.joysticks) {
            if (!j.plugged || !is_library_model(j.spec.vendor_id, j.spec.product_id)) continue;
            if (++n == user) {
                s.library_handles.push_back(id);
                return static_cast<int32_t>(s.library_handles.size() - 1);
            }
        }
        return -1;
    }
    void close(int32_t handle) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        // Writes 0 instead of erasing, because a handle is an index and erasing would shift the
        // ones after it. Id 0 matches no joystick, so a closed handle is then treated as unknown.
        if (handle >= 0 && static_cast<size_t>(handle) < s.library_handles.size()) s.library_handles[handle] = 0;
    }
    void read(int32_t handle, uint8_t* out) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = joystick_of(s, handle);
        if (j == nullptr) return;
        const LibraryPadInput& in = j->library_input;
        // Clears the bytes nothing below writes, 8 to 11 and 77 to 119. The blocks from 12 on
        // adjoin: 12 + 16 = 28, 28 + 12 = 40, 40 + 12 = 52, 52 + 24 = 76.
        std::memset(out, 0, kLibraryStateSize);
        std::memcpy(out, &in.buttons, 4);
        out[4] = in.left_x;
        out[5] = in.left_y;
        out[6] = in.right_x;
        out[7] = in.right_y;
        std::memcpy(out + 12, in.orientation, 16);
        std::memcpy(out + 28, in.acceleration, 12);
        std::memcpy(out + 40, in.angular_velocity, 12);
        std::memcpy(out + 52, in.touch, 24);
        // Either unplugging the joystick or clearing connected in the input reports a disconnect;
        // the other fields still carry the last input.
        out[76] = (j->plugged && in.connected) ? 1 : 0;
    }
    void set_vibration(int32_t handle, const uint8_t* level_and_flag) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = joystick_of(s, handle);
        if (j == nullptr) return;
        j->library_vibration.level = level_and_flag[0];
        j->library_vibration.flag = level_and_flag[1];
        ++j->library_vibration.calls;
    }
    void read_information(int32_t handle, uint8_t* info) override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = joystick_of(s, handle);
        if (j == nullptr) return;
        std::memset(info, 0, kLibraryInfoSize);
        std::memcpy(info, &j->spec.vendor_id, 2);
        std::memcpy(info + 2, &j->spec.product_id, 2);
    }
    void shut_down() override {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        s.library_initialised = false;
        // Drops all open handles, so numbering starts again at 0, and open returns -1 until
        // initialise is called again.
        s.library_handles.clear();
    }

private:
    // Null for a negative, too large, closed or shut-down handle, which the callers turn into a
    // call that does nothing.
    static Joystick* joystick_of(State& s, int32_t handle) {
        if (handle < 0 || static_cast<size_t>(handle) >= s.library_handles.size()) return nullptr;
        return find_joystick(s, s.library_handles[handle]);
    }
};

// The same object for each caller. It has no members, since handles and the initialised flag live
// in State, so there is nothing to release.
PadLibrary* library_interface() {
    static LibraryObject object;
    return &object;
}

}  // namespace pad_impl
}  // namespace

using namespace pad_impl;

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && std::memcmp(a.data4, b.data4, 8) == 0;
}

Guid product_guid(uint16_t vendor_id, uint16_t product_id) {
    Guid g;
    // Vendor 0x054C with product 0x05C4 gives 0x05C4054C; data2 and data3 stay 0.
    g.data1 = static_cast<uint32_t>(product_id) << 16 | vendor_id;
    const uint8_t tail[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    std::memcpy(g.data4, tail, 8);
    return g;
}

Guid system_mouse_guid() {
    Guid g;
    g.data1 = 0x6F1D2B60;
    g.data2 = 0xD5A0;
    g.data3 = 0x11CF;
    const uint8_t tail[8] = {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    std::memcpy(g.data4, tail, 8);
    return g;
}

Result joystick_interface_create(JoystickInterface** out) {
    *out = nullptr;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    if (s.fail_interface) return kFail;
    ++s.live_interfaces;
    ++s.interfaces_created;
    *out = new InterfaceObject();
    return kOk;
}

uint32_t gamepad_get_state(uint32_t user, GamepadState* out) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // The range test comes first, as user indexes the array directly after it. On failure the
    // caller's buffer is left untouched.
    if (user >= kPadUsers || !s.gamepads[user].plugged) return kPadNotConnected;
    out->packet = s.gamepads[user].packet;
    out->pad = s.gamepads[user].pad;
    return kPadSuccess;
}

uint32_t gamepad_set_vibration(uint32_t user, const GamepadVibration* vibration) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    if (user >= kPadUsers || !s.gamepads[user].plugged) return kPadNotConnected;
    s.gamepads[user].vibration = *vibration;
    ++s.gamepads[user].vibration_calls;
    return kPadSuccess;
}

uint32_t gamepad_get_capabilities(uint32_t user, uint32_t, GamepadCapabilities* out) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    if (user >= kPadUsers || !s.gamepads[user].plugged) return kPadNotConnected;
    *out = GamepadCapabilities{};
    out->type = 1;
    out->subtype = 1;
    // Both motors report the full 16-bit speed range; the buttons and sticks in the result stay 0.
    out->vibration = {0xFFFF, 0xFFFF};
    return kPadSuccess;
}

Library load_library(const char* file_name) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // The name must equal the string given to set_library_present exactly; there is no search path
    // or case folding.
    if (file_name == nullptr || s.present_libraries.count(file_name) == 0) return nullptr;
    ++s.loaded_libraries;
    // A made-up, non-null token: the first load gives 0x1001. It points at nothing and must not be
    // dereferenced.
    return reinterpret_cast<Library>(static_cast<uintptr_t>(0x1000 + s.loaded_libraries));
}

GetInterfaceFn library_entry(Library library, const char* name) {
    if (library == nullptr || name == nullptr || std::strcmp(name, kLibraryEntry) != 0) return nullptr;
    return &library_interface;
}

void free_library(Library library) {
    if (library == nullptr) return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    --s.loaded_libraries;
}

// ---- control side

PadControl& control() {
    static PadControl c;
    return c;
}

void PadControl::reset() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // Raw devices belong to the window system and must be taken out of its list before the map
    // that holds their handles is cleared. Unplugged joysticks have a null handle and are skipped.
    for (auto& [id, j] : s.joysticks)
        if (j.raw != nullptr) plat::window::control().remove_raw_device(j.raw);
    s.joysticks.clear();
    // Numbering starts over, so a joystick id obtained before a reset must not be used after it.
    s.next_id = 1;
    for (GamepadSlot& g : s.gamepads) g = GamepadSlot{};
    s.fail_interface = false;
    s.fail_enumeration = false;
    s.fail_creation.clear();
    s.live_interfaces = s.live_devices = s.live_effects = s.interfaces_created = 0;
    s.mouse = MouseState{};
    s.present_libraries.clear();
    s.loaded_libraries = 0;
    s.library_initialised = false;
    s.library_handles.clear();
    s.script.clear();
    s.script_next = 0;
}

void PadControl::plug_gamepad(uint32_t user) {
    if (user >= kPadUsers) return;
    State& s = state();
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        GamepadSlot& g = s.gamepads[user];
        // Plugging a plugged slot changes nothing and sends no second notification.
        if (g.plugged) return;
        JoystickSpec spec;
        spec.vendor_id = kGamepadVendor;
        spec.product_id = kGamepadProduct;
        spec.name = "Headless Gamepad";
        name = u"\\\\?\\HID#VID_045E&PID_028E&IG_0";
        // User 2 gets a name ending in "IG_02". The name is stored in the spec, so removal
        // announces the same one.
        name += static_cast<char16_t>(u'0' + user);
        spec.raw_name = name;
        // Starts the slot from scratch: input set while it was unplugged is lost and the packet
        // number returns to 0, so set_gamepad belongs after plugging.
        g = GamepadSlot{};
        g.plugged = true;
        g.joystick = plug_locked(s, spec);
        s.joysticks[g.joystick].gamepad_user = static_cast<int32_t>(user);
    }
    notify(true, name);
}

void PadControl::unplug_gamepad(uint32_t user) {
    if (user >= kPadUsers) return;
    State& s = state();
    int joystick = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        if (!s.gamepads[user].plugged) return;
        s.gamepads[user].plugged = false;
        joystick = s.gamepads[user].joystick;
    }
    // Done after the lock scope because it sends the notification. If the joystick side was
    // already unplugged by its id, it returns at once and no second notice goes out.
    unplug_joystick(joystick);
}

// Changes the four-pad state only; the JoyState of the pad's joystick entry is set separately
// through set_joystick.
void PadControl::set_gamepad(uint32_t user, const Gamepad& pad) {
    if (user >= kPadUsers) return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.gamepads[user].pad = pad;
    ++s.gamepads[user].packet;
}

GamepadVibration PadControl::gamepad_vibration(uint32_t user) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return user < kPadUsers ? s.gamepads[user].vibration : GamepadVibration{};
}

uint32_t PadControl::gamepad_vibration_calls(uint32_t user) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return user < kPadUsers ? s.gamepads[user].vibration_calls : 0;
}

int PadControl::plug_joystick(const JoystickSpec& spec) {
    State& s = state();
    int id = 0;
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        id = plug_locked(s, spec);
        name = raw_name_of(spec, id);
    }
    notify(true, name);
    return id;
}

void PadControl::unplug_joystick(int id) {
    State& s = state();
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        Joystick* j = find_joystick(s, id);
        if (j == nullptr || !j->plugged) return;
        j->plugged = false;
        // The pad is gone, so its effects no longer run even though the program has not called
        // stop; the stops counter is left alone.
        for (EffectSlot& e : j->effects) e.record.running = false;
        if (j->raw != nullptr) plat::window::control().remove_raw_device(j->raw);
        // Nulled so that a later reset does not remove the same raw device again.
        j->raw = nullptr;
        name = raw_name_of(j->spec, id);
    }
    notify(false, name);
}

void PadControl::set_joystick(int id, const JoyState& st) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    if (Joystick* j = find_joystick(s, id)) j->state = st;
}

void PadControl::fail_next_device_creation(int id) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.fail_creation.insert(id);
}

void PadControl::fail_joystick_interface(bool on) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.fail_interface = on;
}

void PadControl::fail_enumeration(bool on) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.fail_enumeration = on;
}

EffectRecord PadControl::effect(int id, EffectKind kind) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    Joystick* j = find_joystick(s, id);
    return j != nullptr ? j->effects[kind == EffectKind::constant_force ? 0 : 1].record : EffectRecord{};
}

bool PadControl::autocenter(int id) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    Joystick* j = find_joystick(s, id);
    // An unknown id answers true, the same as a joystick whose auto-centring was never changed.
    return j == nullptr || j->autocenter;
}

int32_t PadControl::axis_range(int id, uint32_t axis) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    Joystick* j = find_joystick(s, id);
    return j != nullptr && axis < 6 ? j->ranges[axis] : 0;
}

int PadControl::live_interfaces() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.live_interfaces;
}

int PadControl::live_devices() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.live_devices;
}

int PadControl::live_effects() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.live_effects;
}

int PadControl::interfaces_created() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.interfaces_created;
}

void PadControl::set_library_present(const std::string& file_name, bool present) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // Affects later load_library calls only; libraries already loaded stay counted until
    // free_library.
    if (present) s.present_libraries.insert(file_name);
    else s.present_libraries.erase(file_name);
}

void PadControl::set_library_pad(int joystick_id, const LibraryPadInput& input) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    if (Joystick* j = find_joystick(s, joystick_id)) j->library_input = input;
}

LibraryVibration PadControl::library_vibration(int joystick_id) const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    Joystick* j = find_joystick(s, joystick_id);
    return j != nullptr ? j->library_vibration : LibraryVibration{};
}

int PadControl::library_open_handles() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // Closed handles keep their place as 0 and are left out: {3, 0, 5} counts as 2.
    return static_cast<int>(std::count_if(s.library_handles.begin(), s.library_handles.end(), [](int id) { return id != 0; }));
}

bool PadControl::library_initialised() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.library_initialised;
}

int PadControl::libraries_loaded() const {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    return s.loaded_libraries;
}

void PadControl::mouse_motion(int32_t dx, int32_t dy, int32_t wheel) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    // Adds to what has not been read yet, so several movements between two reads arrive as one
    // sum.
    s.mouse.x += dx;
    s.mouse.y += dy;
    s.mouse.z += wheel;
}

void PadControl::mouse_button(int button, bool down) {
    // MouseState has eight buttons; an index outside 0 to 7 is ignored rather than written past
    // the array.
    if (button < 0 || button >= 8) return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.mouse.buttons[button] = down ? 0x80 : 0;
}

// Replaces any earlier script and starts at its first step, even when the earlier one was not
// finished.
void PadControl::script(std::vector<Step> frames) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mu);
    s.script = std::move(frames);
    s.script_next = 0;
}

bool PadControl::next_frame() {
    State& s = state();
    Step step;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mu);
        if (s.script_next >= s.script.size()) return false;
        // Copied and counted before it runs: a step may call script or reset, which would destroy
        // the stored function while it is still executing.
        step = s.script[s.script_next++];
    }
    // Runs without the lock, so other threads can use the pads meanwhile. An empty step does
    // nothing but still counts as a frame, and the result is true.
    if (step) step(*this);
    return true;
}

}  // namespace plat::pad
