/*
 * Keeps windows, classes and per-thread message queues in one state object under a single mutex,
 * and carries messages between threads. Operations change the records under the lock and collect
 * the resulting messages as notes; deliver sends them after the lock is released, since window
 * procedures call back into these functions. A window belongs to the thread that created it, and
 * its procedure runs there: directly for calls from that thread, otherwise as a task in the
 * thread's sent lane. That lane is run by retrieve and by send_message while it waits. Helpers
 * that take a State& expect the lock to be held.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>

#include "platform/os/message_box.h"
#include "platform/window/window_internal.h"

namespace plat::window {
namespace detail {

State& state() {
    // Never destroyed: threads that end during process exit still unregister their queues here.
    static State* s = new State;
    return *s;
}

// One counter feeds windows, hooks, tables, notifications and the desktop, so their ids do not
// overlap. The step of 4 leaves id + 1 free for a window's system menu handle.
uintptr_t new_id(State& s) {
    uintptr_t id = s.next_id;
    s.next_id += 4;
    return id;
}

// Milliseconds of the steady clock cut to 32 bits. The value wraps after about 49.7 days, so time
// differences should be taken in unsigned arithmetic.
uint32_t now_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The pointer is good only while the lock is held: once it is released another thread, or a
// procedure on this one, may destroy the window. Callers look the window up again after each gap.
WindowObject* find(State& s, Window window) {
    auto it = s.windows.find(reinterpret_cast<uintptr_t>(window));
    return it == s.windows.end() ? nullptr : it->second.get();
}

namespace {

// Numbering starts at 1, which leaves 0 in t_thread_id to mean that the thread has no id yet.
std::atomic<uint32_t> g_next_thread{1};
thread_local uint32_t t_thread_id = 0;

void on_thread_exit(uint32_t id);

// A thread-local instance made in own_queue; its destructor runs at thread end and takes the
// thread's queue and windows out of the state.
struct ThreadGuard {
    uint32_t id;
    ~ThreadGuard() { on_thread_exit(id); }
};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lock held: the window and every descendant, parents first.
void collect_tree(State& s, uintptr_t root, std::vector<uintptr_t>* out) {
    out->push_back(root);
    // The vector serves as result and work list: it grows while the loop runs, so children found
    // now are searched for their own children later. For A with children B and C, and D under B,
    // the result is A, B, C, D or A, C, B, D, depending on map order. Indexing is used because
    // push_back may move the elements.
    for (size_t i = out->size() - 1; i < out->size(); ++i) {
        for (const auto& [id, w] : s.windows)
            if (w->parent == (*out)[i]) out->push_back(id);
    }
}

// A window counts as its own descendant. The walk gives up after 64 levels, so it ends whatever
// the parent links hold.
bool is_descendant(State& s, uintptr_t window, uintptr_t ancestor) {
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
        if (window == ancestor) return true;
        auto it = s.windows.find(window);
        if (it == s.windows.end()) return false;
        window = it->second->parent;
    }
    return false;
}

uintptr_t top_level(State& s, uintptr_t window) {
    for (int depth = 0; depth < 64; ++depth) {
        auto it = s.windows.find(window);
        if (it == s.windows.end() || it->second->parent == 0) return window;
        window = it->second->parent;
    }
    return window;
}

// Lock held: removes windows and everything addressed to them.
void remove_windows(State& s, const std::vector<uintptr_t>& ids) {
    for (uintptr_t id : ids) {
        s.windows.erase(id);
        if (s.foreground == id) s.foreground = 0;
        for (auto& [tid, q] : s.queues) {
            if (q->focus == id) q->focus = 0;
            if (q->active == id) q->active = 0;
            for (auto* lane : {&q->posted, &q->input})
                lane->erase(std::remove_if(lane->begin(), lane->end(),
                                           [id](const Msg& m) { return reinterpret_cast<uintptr_t>(m.window) == id; }),
                            lane->end());
        }
        for (auto it = s.notifies.begin(); it != s.notifies.end();)
            it = it->second.window == id ? s.notifies.erase(it) : std::next(it);
    }
}

void on_thread_exit(uint32_t id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.queues.find(id);
    if (it == s.queues.end()) return;
    // Keeps the queue object alive past the erase below; a thread waiting in send_message may hold
    // a reference as well and reads alive from it.
    std::shared_ptr<ThreadQueue> q = it->second;
    q->alive = false;
    q->sent.clear();
    s.queues.erase(it);
    // A thread's windows end with it; nobody is left to run their procedures.
    std::vector<uintptr_t> owned;
    for (const auto& [wid, w] : s.windows)
        if (w->owner == id) owned.push_back(wid);
    remove_windows(s, owned);
    // Wakes threads blocked in send_message on this one. They see alive == false and return 0;
    // without the wake-up they could wait for an answer that no longer comes.
    for (auto& [tid, other] : s.queues) other->cv.notify_all();
}

// Must be called without the lock. The procedure pointer is copied under it and run outside,
// because a procedure that creates, moves or messages a window locks the same mutex. A window that
// vanished in the meantime yields 0.
intptr_t call_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    State& s = state();
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, window);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(window, message, wparam, lparam) : 0;
}

bool message_matches(State& s, const Msg& m, Window filter, uint32_t first, uint32_t last) {
    if (filter) {
        uintptr_t id = reinterpret_cast<uintptr_t>(m.window);
        // A filter accepts messages for the window and its descendants, but not thread messages,
        // which have no window.
        if (id == 0 || !is_descendant(s, id, reinterpret_cast<uintptr_t>(filter))) return false;
    }
    // 0 and 0 mean that there is no range; otherwise both ends are included.
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// Lock held (through lk): runs the sent lane until it is empty. Returns true when something ran.
bool run_sent(std::unique_lock<std::mutex>& lk, ThreadQueue& q) {
    bool ran = false;
    while (!q.sent.empty()) {
        // The task leaves the queue before the lock is released. While it runs, other threads may
        // add tasks, and the task may itself send a message and enter this function again, so
        // nothing may still refer to the front element.
        Task task = std::move(q.sent.front());
        q.sent.pop_front();
        lk.unlock();
        task();
        lk.lock();
        ran = true;
    }
    return ran;
}

// Made on the spot when a quit is reported; it is not stored in a lane.
Msg quit_message(int code) {
    Msg m;
    m.message = kWmQuit;
    m.wparam = static_cast<uintptr_t>(code);
    m.time = now_ms();
    return m;
}

// Client rectangle size of a window record.
void client_size(const WindowObject& w, int32_t* cw, int32_t* ch) {
    // show_state is 0 for normal, 1 for minimised and 2 for maximised. A minimised window keeps
    // its rect but has no client area.
    if (w.show_state == 1) {
        *cw = *ch = 0;
        return;
    }
    Rect adj;
    // The offsets on the near sides are negative, so subtracting them adds up both frame sides. A
    // window of 800 x 600 with thick frame and caption has offsets -8, -31, 8, 8, which leaves 784
    // x 561. A window smaller than its frame gives 0.
    frame_size(w.style, w.has_menu, w.ex_style, &adj);
    *cw = std::max(0, (w.rect.right - w.rect.left) - (adj.right - adj.left));
    *ch = std::max(0, (w.rect.bottom - w.rect.top) - (adj.bottom - adj.top));
}

// Screen position of client point 0,0. Taking away the negative offsets moves inwards: a window at
// 100,100 with a thick frame and caption has its client origin at 108,131.
Point client_origin(const WindowObject& w) {
    Rect adj;
    frame_size(w.style, w.has_menu, w.ex_style, &adj);
    return {w.rect.left - adj.left, w.rect.top - adj.top};
}

// Packs two 16-bit values, the first in the low word: 784 x 561 becomes 0x02310310. It also
// carries positions, where -8 is stored as 0xFFF8, so a reader of kWmMove has to sign-extend each
// half.
intptr_t size_lparam(int32_t cw, int32_t ch) {
    return static_cast<intptr_t>((static_cast<uint32_t>(ch) & 0xFFFF) << 16 | (static_cast<uint32_t>(cw) & 0xFFFF));
}

std::vector<MenuItem> default_system_menu() {
    return {{kScRestore, kMfEnabled}, {kScMove, kMfEnabled},     {kScSize, kMfEnabled},
            {kScMinimize, kMfEnabled}, {kScMaximize, kMfEnabled}, {kScClose, kMfEnabled}};
}

}  // namespace

ThreadQueue& own_queue(State& s) {
    // The first call on a thread gives it an id and a queue. Before that, other threads cannot
    // post to it.
    if (t_thread_id == 0) t_thread_id = g_next_thread.fetch_add(1);
    auto it = s.queues.find(t_thread_id);
    if (it != s.queues.end()) return *it->second;
    auto q = std::make_shared<ThreadQueue>();
    q->id = t_thread_id;
    s.queues[t_thread_id] = q;
    // Constructed once per thread, on the first pass that registers a queue. Its destructor locks
    // the state at thread end.
    static thread_local ThreadGuard guard{t_thread_id};
    (void)guard;
    return *q;
}

ThreadQueue* queue_of(State& s, uint32_t thread_id) {
    auto it = s.queues.find(thread_id);
    return it == s.queues.end() ? nullptr : it->second.get();
}

// False means that the thread has no live queue and the task will not run, so a caller waiting for
// its result has to give up.
bool queue_task(State& s, uint32_t thread_id, Task task) {
    ThreadQueue* q = queue_of(s, thread_id);
    if (!q || !q->alive) return false;
    q->sent.push_back(std::move(task));
    q->cv.notify_all();
    return true;
}

void post_locked(State& s, ThreadQueue& q, Window window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                 bool input) {
    Msg m;
    m.window = window;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    // Time and cursor position are those of the moment of posting, not of retrieval.
    m.time = now_ms();
    m.pt = s.cursor;
    (input ? q.input : q.posted).push_back(m);
    q.cv.notify_all();
}

// Call without the lock. State changes are complete by now, so each procedure sees the final state
// and not the step its message reports. Notes for windows of other threads are queued and not
// waited for; async queues those of this thread too.
void deliver(const std::vector<Note>& notes, bool async) {
    State& s = state();
    const uint32_t me = current_thread_id();
    for (const Note& n : notes) {
        std::unique_lock<std::mutex> lk(s.mu);
        // Looked up again for each note, as the procedure run for an earlier one may have
        // destroyed the window.
        WindowObject* w = find(s, handle(n.window));
        if (!w) continue;
        if (!async && w->owner == me) {
            lk.unlock();
            call_proc(handle(n.window), n.message, n.wparam, n.lparam);
        } else {
            // The note is captured by value because the caller's vector may be gone when the other
            // thread runs the task.
            queue_task(s, w->owner, [n] { call_proc(handle(n.window), n.message, n.wparam, n.lparam); });
        }
    }
}

// Moves foreground, activation and focus at once and adds the matching messages to notes, which
// the caller delivers after unlocking. Their order is the order of delivery: the old window goes
// inactive and loses the focus before the new one becomes active and gains it.
void activate_locked(State& s, uintptr_t window, std::vector<Note>* notes) {
    WindowObject* w = find(s, handle(window));
    if (!w) return;
    ThreadQueue* q = queue_of(s, w->owner);
    // The window is already in front, so there is no activation message; it takes the focus only
    // if its thread has none.
    if (s.foreground == window) {
        if (q && q->focus == 0) {
            q->active = q->focus = window;
            notes->push_back({window, kWmSetFocus, 0, 0});
        }
        return;
    }
    const uintptr_t old = s.foreground;
    if (old) {
        notes->push_back({old, kWmActivate, kWaInactive, static_cast<intptr_t>(window)});
        WindowObject* ow = find(s, handle(old));
        ThreadQueue* oq = ow ? queue_of(s, ow->owner) : nullptr;
        if (oq) {
            if (oq->focus) notes->push_back({oq->focus, kWmKillFocus, window, 0});
            oq->focus = oq->active = 0;
        }
    } else {
        // No window of the program was in front, so the program as a whole becomes active.
        // Switching between two of its windows skips this message.
        notes->push_back({window, kWmActivateApp, 1, 0});
    }
    s.foreground = window;
    const uintptr_t previous_focus = q ? q->focus : 0;
    if (q) q->active = q->focus = window;
    notes->push_back({window, kWmActivate, kWaActive, static_cast<intptr_t>(old)});
    notes->push_back({window, kWmSetFocus, previous_focus ? previous_focus : old, 0});
}

// Counterpart of activate_locked for the case where no window takes over. With no foreground
// window it adds nothing, so hiding or minimising twice does not repeat the messages.
void deactivate_program_locked(State& s, std::vector<Note>* notes) {
    const uintptr_t old = s.foreground;
    if (!old) return;
    WindowObject* w = find(s, handle(old));
    ThreadQueue* q = w ? queue_of(s, w->owner) : nullptr;
    notes->push_back({old, kWmActivate, kWaInactive, 0});
    notes->push_back({old, kWmActivateApp, 0, 0});
    if (q) {
        if (q->focus) notes->push_back({q->focus, kWmKillFocus, 0, 0});
        q->focus = q->active = 0;
    }
    s.foreground = 0;
}

// Gives the offsets from client to window edges, negative at left and top. One border applies, the
// first style that matches, and the client edge adds 2 on each side. Thick frame, caption and menu
// give border 8 and caption 23 + 20 = 43, so the offsets are -8, -51, 8, 8.
void frame_size(uint32_t style, bool menu, uint32_t ex_style, Rect* adjust) {
    int32_t border = 0;
    if (style & kWsThickFrame)
        border = 8;
    else if (style & kWsDlgFrame)
        border = 3;
    else if (style & kWsBorder)
        border = 1;
    // Every bit of kWsCaption has to be set; a style with only part of them gets no caption
    // height.
    int32_t caption = (style & kWsCaption) == kWsCaption ? 23 : 0;
    if (menu) caption += 20;
    const int32_t edge = (ex_style & kWsExClientEdge) ? 2 : 0;
    adjust->left = -(border + edge);
    adjust->right = border + edge;
    adjust->top = -(border + caption + edge);
    adjust->bottom = border + edge;
}

// Keys go to the focus window of the thread that owns the foreground window. The result is 0 when
// the program is in the background or that thread has no focus, even if another thread has one.
uintptr_t key_target(State& s) {
    if (!s.foreground) return 0;
    WindowObject* w = find(s, handle(s.foreground));
    ThreadQueue* q = w ? queue_of(s, w->owner) : nullptr;
    return q && q->focus ? q->focus : 0;
}

}  // namespace detail

using namespace detail;

// Registers a queue for a thread that has none, so calling it is enough to make the thread
// reachable by post_thread_message. It takes the lock and must not be called with it held.
uint32_t current_thread_id() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return own_queue(s).id;
}

uint16_t register_class(const WindowClass& cls) {
    if (!cls.class_name || !cls.class_name[0] || !cls.proc) return 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Classes are stored under the lower-case name, which makes names case-insensitive.
    // Registering Main after main returns 0 and leaves the first class as it was.
    std::string key = lower(cls.class_name);
    if (s.classes.count(key)) return 0;
    ClassObject& c = s.classes[key];
    c.cls = cls;
    c.name = cls.class_name;
    // The caller's strings may not outlive the call, so the stored structure points to the
    // record's own copy of the name and drops the menu name.
    c.cls.class_name = c.name.c_str();
    c.cls.menu_name = nullptr;
    c.atom = s.next_atom++;
    return c.atom;
}

bool unregister_class(std::string_view class_name, Instance) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    std::string key = lower(class_name);
    auto it = s.classes.find(key);
    if (it == s.classes.end()) return false;
    // A class stays while any window still carries its name, compared in lower case like the key.
    for (const auto& [id, w] : s.windows)
        if (lower(w->class_name) == key) return false;  // still in use
    s.classes.erase(it);
    return true;
}

// Enters the window in the state, sends kWmCreate, then the first size and move, and finally shows
// it if the style asks for that. Each of these steps may run the procedure, so the window is
// looked up again afterwards. Null is returned for an unknown class or parent, for a refusal by
// the procedure, or if the window no longer exists at the end.
Window create_window(uint32_t ex_style, std::string_view class_name, std::string_view title, uint32_t style,
                     int32_t x, int32_t y, int32_t width, int32_t height, Window parent, Menu menu,
                     Instance instance, void* param) {
    State& s = state();
    uintptr_t id = 0;
    WindowProc proc = nullptr;
    CreateStruct cs;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        auto it = s.classes.find(lower(class_name));
        if (it == s.classes.end()) return nullptr;
        WindowObject* parent_window = nullptr;
        // The desktop has no window record, so a window parented to it is treated as having no
        // parent.
        if (parent && reinterpret_cast<uintptr_t>(parent) == s.desktop) parent = nullptr;  // top-level
        if (parent) {
            parent_window = find(s, parent);
            if (!parent_window) return nullptr;
        }
        const Rect primary = primary_monitor_rect();
        // A default x sets y to 0 as well, and a default width replaces the height too. On a
        // primary monitor of 1920 x 1080 the default size is 1440 x 810.
        if (x == kCwUseDefault) x = y = 0;
        if (width == kCwUseDefault) {
            width = (primary.right - primary.left) * 3 / 4;
            height = (primary.bottom - primary.top) * 3 / 4;
        }
        auto w = std::make_unique<WindowObject>();
        id = new_id(s);
        w->id = id;
        w->class_name = it->second.name;
        w->class_style = it->second.cls.style;
        w->proc = proc = it->second.cls.proc;
        w->title.assign(title);
        // Visibility and the minimised and maximised states live in fields of their own. Their
        // bits are stripped here and put back by get_window_long, so the two cannot disagree.
        w->style = style & ~(kWsVisible | kWsMinimize | kWsMaximize);
        w->ex_style = ex_style;
        Point origin{primary.left, primary.top};
        if (parent_window) {
            origin = client_origin(*parent_window);
            w->parent = reinterpret_cast<uintptr_t>(parent);
        }
        // Coordinates count from the parent's client origin, or from the primary monitor for a
        // top-level window. A child at 10,20 in a parent whose client origin is 108,131 lands at
        // 118,151. Negative sizes become 0.
        w->rect = {origin.x + x, origin.y + y, origin.x + x + std::max(0, width), origin.y + y + std::max(0, height)};
        w->normal_rect = w->rect;
        w->has_menu = menu != nullptr;
        w->menu = menu;
        w->owner = own_queue(s).id;
        w->system_menu = default_system_menu();
        w->serial = ++s.serial;
        // The record goes in before kWmCreate is sent, so the procedure can already use its
        // handle.
        s.windows[id] = std::move(w);
        // The procedure sees the requested style with its visible bit, and coordinates with the
        // defaults filled in but still relative.
        cs = {param, instance, parent, x, y, width, height, style, ex_style};
    }
    Window window = handle(id);
    // A result of -1 refuses the window. Children made while the message was handled are removed
    // with it, and none of them gets kWmDestroy.
    if (proc(window, kWmCreate, 0, reinterpret_cast<intptr_t>(&cs)) == -1) {
        std::lock_guard<std::mutex> lock(s.mu);
        std::vector<uintptr_t> tree;
        collect_tree(s, id, &tree);
        remove_windows(s, tree);
        return nullptr;
    }
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        // The procedure may have destroyed the window while handling kWmCreate.
        WindowObject* w = find(s, window);
        if (!w) return nullptr;
        int32_t cw = 0, ch = 0;
        client_size(*w, &cw, &ch);
        notes.push_back({id, kWmSize, kSizeRestored, size_lparam(cw, ch)});
        Point o = client_origin(*w);
        notes.push_back({id, kWmMove, 0, size_lparam(o.x, o.y)});
    }
    deliver(notes, false);
    // The window was entered as hidden, so showing it goes through show_window and produces the
    // show and activation messages.
    if (style & kWsVisible) show_window(window, kSwShow);
    std::lock_guard<std::mutex> lock(s.mu);
    return find(s, window) ? window : nullptr;
}

// Marks the whole tree, tells each window, and then removes the records. They stay until the
// messages are handled, because call_proc needs to find the windows; parents hear of it before
// their children.
bool destroy_window(Window window) {
    State& s = state();
    std::vector<uintptr_t> tree;
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, window);
        // Only the owning thread may destroy a window. The destroying mark makes a nested call
        // from a kWmDestroy handler return false instead of starting over.
        if (!w || w->destroying || w->owner != own_queue(s).id) return false;
        collect_tree(s, w->id, &tree);
        for (uintptr_t id : tree) find(s, handle(id))->destroying = true;
        // The window is hidden first: if it was in the foreground the program loses activation and focus.
        if (s.foreground && std::find(tree.begin(), tree.end(), s.foreground) != tree.end())
            deactivate_program_locked(s, &notes);
        w->visible = false;
        for (uintptr_t id : tree) notes.push_back({id, kWmDestroy, 0, 0});
    }
    deliver(notes, false);
    std::lock_guard<std::mutex> lock(s.mu);
    remove_windows(s, tree);
    return true;
}

bool is_window(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return find(s, window) != nullptr;
}

bool is_window_visible(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w && w->visible;
}

bool is_iconic(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w && w->show_state == 1;
}

bool is_zoomed(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w && w->show_state == 2;
}

Menu get_menu(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w ? w->menu : nullptr;
}

// No update region is tracked: each paint covers the whole client area and asks for no erase. The
// window handle doubles as device context, which lets end_paint check that the two calls belong
// together.
DeviceContext begin_paint(Window window, PaintStruct* paint) {
    Rect client;
    if (!paint || !get_client_rect(window, &client)) return nullptr;
    paint->erase = false;
    paint->paint = client;
    paint->dc = reinterpret_cast<DeviceContext>(window);
    return paint->dc;
}

bool end_paint(Window window, const PaintStruct* paint) {
    return paint && paint->dc == reinterpret_cast<DeviceContext>(window) && is_window(window);
}

// The address of a static byte serves as a unique handle that is not null. It is an identity, and
// nothing may be written through it.
Instance process_instance() {
    static const char self = 0;
    return const_cast<char*>(&self);
}

Window get_parent(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w ? handle(w->parent) : nullptr;
}

std::string get_window_text(Window window) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    return w ? w->title : std::string();
}

Window get_desktop_window() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // The desktop gets its id on the first request and has no record in s.windows, so find does
    // not return it. The rectangle functions test for it by name, and other calls treat it as an
    // unknown window.
    if (!s.desktop) s.desktop = new_id(s);
    return handle(s.desktop);
}

intptr_t get_window_long(Window window, int index) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    if (!w) return 0;
    switch (index) {
        case kGwlStyle: {
            // Rebuilds the style bits that are kept as separate state.
            uint32_t style = w->style | (w->visible ? kWsVisible : 0) | (w->show_state == 1 ? kWsMinimize : 0) |
                             (w->show_state == 2 ? kWsMaximize : 0);
            return static_cast<intptr_t>(style);
        }
        case kGwlExStyle: return static_cast<intptr_t>(w->ex_style);
        case kGwlpWndProc: return reinterpret_cast<intptr_t>(w->proc);
        case kGwlpUserData: return w->user_data;
        default: return 0;
    }
}

intptr_t set_window_long(Window window, int index, intptr_t value) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    if (!w) return 0;
    intptr_t previous = 0;
    switch (index) {
        case kGwlStyle: {
            previous = static_cast<intptr_t>(w->style | (w->visible ? kWsVisible : 0));
            uint32_t style = static_cast<uint32_t>(value);
            // Changing the visible bit here takes effect without a show message or a change of
            // activation. The minimised and maximised bits of the new value are dropped.
            w->visible = (style & kWsVisible) != 0;
            w->style = style & ~(kWsVisible | kWsMinimize | kWsMaximize);
            break;
        }
        case kGwlExStyle:
            previous = static_cast<intptr_t>(w->ex_style);
            w->ex_style = static_cast<uint32_t>(value);
            break;
        case kGwlpWndProc:
            previous = reinterpret_cast<intptr_t>(w->proc);
            // Zero is ignored, so a window cannot lose its procedure this way. The current one is
            // still returned, as a caller that subclasses needs it for chaining.
            if (value) w->proc = reinterpret_cast<WindowProc>(value);
            break;
        case kGwlpUserData:
            previous = w->user_data;
            w->user_data = value;
            break;
        default: break;
    }
    return previous;
}

bool get_client_rect(Window window, Rect* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!out) return false;
    if (window && reinterpret_cast<uintptr_t>(window) == s.desktop) {
        Rect r = primary_monitor_rect();
        *out = {0, 0, r.right - r.left, r.bottom - r.top};
        return true;
    }
    WindowObject* w = find(s, window);
    if (!w) return false;
    int32_t cw = 0, ch = 0;
    client_size(*w, &cw, &ch);
    *out = {0, 0, cw, ch};
    return true;
}

// A minimised window reports the rectangle it had before, since minimising leaves rect alone.
bool get_window_rect(Window window, Rect* out) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!out) return false;
    if (window && reinterpret_cast<uintptr_t>(window) == s.desktop) {
        *out = primary_monitor_rect();
        return true;
    }
    WindowObject* w = find(s, window);
    if (!w) return false;
    *out = w->rect;
    return true;
}

bool client_to_screen(Window window, Point* point) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    if (!w || !point) return false;
    // With a client origin of 108,131 the client point 10,20 becomes 118,151 on the screen;
    // screen_to_client subtracts the same origin.
    Point o = client_origin(*w);
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool screen_to_client(Window window, Point* point) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    if (!w || !point) return false;
    Point o = client_origin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

// Grows a client rectangle to the window around it, with the same offsets that client_size takes
// away. 0,0,784,561 with thick frame and caption becomes -8,-31,792,569, which is 800 x 600.
bool adjust_window_rect_ex(Rect* rect, uint32_t style, bool menu, uint32_t ex_style) {
    if (!rect) return false;
    Rect adj;
    frame_size(style, menu, ex_style, &adj);
    rect->left += adj.left;
    rect->top += adj.top;
    rect->right += adj.right;
    rect->bottom += adj.bottom;
    return true;
}

// Left and top are inside, right and bottom outside, so a point on the seam of two adjoining
// monitors belongs to one of them.
bool pt_in_rect(const Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

namespace {

// Applies a show command under the lock and delivers the messages afterwards. The result is the
// visibility before the call, not success: showing a hidden window returns false, the same as for
// an unknown window.
bool show_window_impl(Window window, int command, bool async) {
    State& s = state();
    std::vector<Note> notes;
    bool was_visible = false;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, window);
        if (!w) return false;
        was_visible = w->visible;
        const uintptr_t id = w->id;
        // Taken before any change. A child in the foreground counts for its top-level window, so
        // hiding that window deactivates the program as well.
        const bool in_front = s.foreground && top_level(s, s.foreground) == id;
        auto show = [&] {
            if (!w->visible) notes.push_back({id, kWmShowWindow, 1, 0});
            w->visible = true;
        };
        auto resized = [&](uintptr_t kind) {
            int32_t cw = 0, ch = 0;
            client_size(*w, &cw, &ch);
            notes.push_back({id, kWmSize, kind, kind == kSizeMinimized ? 0 : size_lparam(cw, ch)});
        };
        switch (command) {
            case kSwHide:
                if (w->visible) notes.push_back({id, kWmShowWindow, 0, 0});
                w->visible = false;
                if (in_front) deactivate_program_locked(s, &notes);
                break;
            case kSwMinimize:
            case kSwShowMinimized:
            case kSwShowMinNoActive:
                show();
                if (w->show_state != 1) {
                    // The normal rectangle is saved only from the normal state. Saving it from a
                    // maximised window would make a later restore return to the maximised size.
                    if (w->show_state == 0) w->normal_rect = w->rect;
                    w->show_state = 1;
                    resized(kSizeMinimized);
                }
                if (in_front) deactivate_program_locked(s, &notes);
                break;
            case kSwMaximize: {
                show();
                if (w->show_state == 0) w->normal_rect = w->rect;
                // The monitor is chosen by the normal rectangle, so the window maximises where it
                // was last placed normally.
                Rect mon = monitor_rect_for(w->normal_rect);
                Rect adj;
                frame_size(w->style, w->has_menu, w->ex_style, &adj);
                // The frame hangs over the monitor's edges. The top uses adj.left, which has the
                // border without the caption, so the caption stays on screen: a thick frame on
                // 1920 x 1080 gives -8,-8,1928,1088, with a client width of exactly 1920.
                Rect r{mon.left + adj.left, mon.top + adj.left, mon.right + adj.right, mon.bottom + adj.bottom};
                // Maximising again in the same place sends no second kWmSize.
                if (w->show_state != 2 || r.left != w->rect.left || r.right != w->rect.right) {
                    w->rect = r;
                    w->show_state = 2;
                    resized(kSizeMaximized);
                }
                activate_locked(s, id, &notes);
                break;
            }
            case kSwShowNormal:
            case kSwRestore:
            case kSwShowDefault:
            case kSwShowNoActivate:
                show();
                // Leads back to the normal rectangle from either state, so a window that was
                // maximised before it was minimised is restored to normal size.
                if (w->show_state != 0) {
                    w->rect = w->normal_rect;
                    w->show_state = 0;
                    resized(kSizeRestored);
                }
                if (command != kSwShowNoActivate) activate_locked(s, id, &notes);
                break;
            case kSwShow:
                show();
                activate_locked(s, id, &notes);
                break;
            // Makes the window visible, leaving its size state and the activation as they are.
            case kSwShowNa:
                show();
                break;
            default: break;
        }
    }
    deliver(notes, async);
    return was_visible;
}

}  // namespace

bool show_window(Window window, int command) { return show_window_impl(window, command, false); }

// The state changes before the return, but the messages are queued even for a window of this
// thread, so no procedure runs inside the call. The result tells whether the window existed,
// unlike that of show_window.
bool show_window_async(Window window, int command) {
    if (!is_window(window)) return false;
    show_window_impl(window, command, true);
    return true;
}

bool set_window_pos(Window window, Window insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) {
    State& s = state();
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, window);
        if (!w) return false;
        const uintptr_t id = w->id;
        int32_t old_cw = 0, old_ch = 0;
        client_size(*w, &old_cw, &old_ch);
        const Point old_origin = client_origin(*w);
        Rect r = w->rect;
        if (!(flags & kSwpNoMove)) {
            Point base{0, 0};
            // A child is placed relative to its parent's client area, a top-level window in screen
            // coordinates.
            if (WindowObject* p = w->parent ? find(s, handle(w->parent)) : nullptr) base = client_origin(*p);
            // A move keeps the size: both far edges shift along. The size step below then works
            // from the new left and top, so moving and sizing combine in one call.
            const int32_t cw = r.right - r.left, ch = r.bottom - r.top;
            r = {base.x + x, base.y + y, base.x + x + cw, base.y + y + ch};
        }
        if (!(flags & kSwpNoSize)) {
            r.right = r.left + std::max(0, width);
            r.bottom = r.top + std::max(0, height);
        }
        w->rect = r;
        // A minimised or maximised window keeps its normal rectangle, and a later restore goes
        // back to that.
        if (w->show_state == 0) w->normal_rect = r;
        if (!(flags & kSwpNoZOrder)) {
            // Window order itself is not kept; the topmost style bit is what remains of it.
            if (insert_after == kHwndTopmost) w->ex_style |= kWsExTopmost;
            if (insert_after == kHwndNoTopmost) w->ex_style &= ~kWsExTopmost;
        }
        // Visibility flips here without kWmShowWindow and without activation; show_window is the
        // way that sends both.
        if (flags & kSwpShowWindow) w->visible = true;
        if (flags & kSwpHideWindow) w->visible = false;
        int32_t cw = 0, ch = 0;
        client_size(*w, &cw, &ch);
        // The client size decides, not the window size. kSwpFrameChanged sends the message even
        // when it is equal.
        if (cw != old_cw || ch != old_ch || (flags & kSwpFrameChanged))
            notes.push_back({id, kWmSize, w->show_state == 2 ? kSizeMaximized : kSizeRestored, size_lparam(cw, ch)});
        const Point origin = client_origin(*w);
        if (origin.x != old_origin.x || origin.y != old_origin.y)
            notes.push_back({id, kWmMove, 0, size_lparam(origin.x, origin.y)});
    }
    deliver(notes, (flags & kSwpAsyncWindowPos) != 0);
    return true;
}

bool move_window(Window window, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    return set_window_pos(window, nullptr, x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
}

// There is no pending paint to flush, so this reports just whether the window exists.
bool update_window(Window window) { return is_window(window); }

Window get_focus() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Focus is kept per thread: a focus window of another thread is not reported here.
    return handle(own_queue(s).focus);
}

Window set_focus(Window window) {
    State& s = state();
    std::vector<Note> notes;
    uintptr_t previous = 0;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        ThreadQueue& q = own_queue(s);
        previous = q.focus;
        if (!window) {
            if (previous) notes.push_back({previous, kWmKillFocus, 0, 0});
            q.focus = 0;
        } else {
            WindowObject* w = find(s, window);
            // A thread can focus its own windows only; for others nothing changes and null is
            // returned.
            if (!w || w->owner != q.id) return nullptr;
            const uintptr_t top = top_level(s, w->id);
            // Focus needs an active top-level window. Activating it may put the focus on that
            // window itself; the next step then moves it on to the requested child with a kill and
            // set pair.
            if (q.active != top) {
                activate_locked(s, top, &notes);
                previous = q.focus;
            }
            if (q.focus != w->id) {
                if (q.focus) notes.push_back({q.focus, kWmKillFocus, w->id, 0});
                notes.push_back({w->id, kWmSetFocus, q.focus, 0});
                q.focus = w->id;
            }
        }
    }
    deliver(notes, false);
    return handle(previous);
}

Window get_active_window() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return handle(own_queue(s).active);
}

Window set_active_window(Window window) {
    State& s = state();
    std::vector<Note> notes;
    uintptr_t previous = 0;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        ThreadQueue& q = own_queue(s);
        previous = q.active;
        WindowObject* w = find(s, window);
        if (!w || w->owner != q.id) return nullptr;
        // A child stands for its top-level window, which is the one activated.
        if (q.active != w->id) activate_locked(s, top_level(s, w->id), &notes);
    }
    deliver(notes, false);
    return handle(previous);
}

Window get_foreground_window() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return handle(s.foreground);
}

// Works on windows of any thread. Messages for a window owned elsewhere are queued for that
// thread, so they may still be pending on return.
bool set_foreground_window(Window window) {
    State& s = state();
    std::vector<Note> notes;
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, window);
        if (!w) return false;
        activate_locked(s, top_level(s, w->id), &notes);
    }
    deliver(notes, false);
    return true;
}

bool post_message(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!window) {
        // Without a window the message goes to the calling thread's own queue, which is created if
        // needed.
        post_locked(s, own_queue(s), nullptr, message, wparam, lparam);
        return true;
    }
    WindowObject* w = find(s, window);
    ThreadQueue* q = w ? queue_of(s, w->owner) : nullptr;
    if (!q || !q->alive) return false;
    post_locked(s, *q, window, message, wparam, lparam);
    return true;
}

bool post_thread_message(uint32_t thread_id, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    ThreadQueue* q = queue_of(s, thread_id);
    if (!q || !q->alive) return false;
    post_locked(s, *q, nullptr, message, wparam, lparam);
    return true;
}

// Runs the procedure on the owner's thread and waits for its result. Between threads the call
// becomes a task in the owner's sent lane, so the owner has to retrieve messages or be sending one
// itself for it to run. The result is 0 when the window is unknown, its thread ends or the system
// shuts down, which cannot be told from an answer of 0.
intptr_t send_message(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    State& s = state();
    std::unique_lock<std::mutex> lk(s.mu);
    WindowObject* w = find(s, window);
    if (!w) return 0;
    ThreadQueue& me = own_queue(s);
    // Waiting on the own queue is pointless, so a call within one thread goes straight to the
    // procedure, ahead of anything posted.
    if (w->owner == me.id) {
        lk.unlock();
        return call_proc(window, message, wparam, lparam);
    }
    struct Wait {
        bool done = false;
        intptr_t result = 0;
    };
    // Shared with the task, because the sender may leave on shutdown while the task is still
    // queued or running.
    auto wait = std::make_shared<Wait>();
    auto owner_it = s.queues.find(w->owner);
    if (owner_it == s.queues.end()) return 0;
    // Held so that alive can be read in the loop even after the owner has ended and its queue has
    // left the map.
    std::shared_ptr<ThreadQueue> owner = owner_it->second;
    // A weak reference, so a task that finishes late neither keeps an ended sender's queue alive
    // nor touches a freed one.
    std::weak_ptr<ThreadQueue> waiter = s.queues.find(me.id)->second;
    const bool queued = queue_task(s, w->owner, [=] {
        intptr_t r = call_proc(window, message, wparam, lparam);
        State& st = state();
        // done and result are written under the same mutex the sender waits with, so it cannot
        // miss the change between its test and its wait.
        std::lock_guard<std::mutex> lock(st.mu);
        wait->done = true;
        wait->result = r;
        if (auto q = waiter.lock()) q->cv.notify_all();
    });
    if (!queued) return 0;
    // Messages sent to this thread meanwhile are handled while waiting, so two threads sending to each
    // other do not block for ever.
    for (;;) {
        run_sent(lk, me);
        if (wait->done) return wait->result;
        if (!owner->alive || s.shut_down) return 0;
        // The wait may end for other reasons, such as a posted message; the loop then tests
        // everything again.
        me.cv.wait(lk);
    }
}

// Sets a flag instead of queuing a message. retrieve looks at it after both lanes, so messages
// already waiting are still handled before the loop ends.
void post_quit_message(int exit_code) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    ThreadQueue& q = own_queue(s);
    q.quit = true;
    q.quit_code = exit_code;
    q.cv.notify_all();
}

namespace {

// 1 message, 0 quit, -1 bad filter, 2 nothing (only when not waiting).
int retrieve(Msg* out, Window filter, uint32_t first, uint32_t last, bool wait, bool remove) {
    State& s = state();
    std::unique_lock<std::mutex> lk(s.mu);
    ThreadQueue& q = own_queue(s);
    for (;;) {
        // Sent tasks run before anything is fetched, and again after each wake-up. A thread
        // blocked in get_message can therefore still answer other threads.
        run_sent(lk, q);
        if (s.shut_down) {
            if (out) *out = quit_message(0);
            return 0;
        }
        // Tested on each round, as the filter window may be destroyed during a task or while
        // waiting.
        if (filter && !find(s, filter)) return -1;
        // Posted messages come before input, whatever their time stamps, and within a lane the
        // oldest match wins.
        for (auto* lane : {&q.posted, &q.input}) {
            for (auto it = lane->begin(); it != lane->end(); ++it) {
                if (!message_matches(s, *it, filter, first, last)) continue;
                if (out) *out = *it;
                // The iterator is invalid after the erase; the immediate return keeps the loop
                // from using it.
                if (remove) lane->erase(it);
                return 1;
            }
        }
        if (q.quit) {
            if (out) *out = quit_message(q.quit_code);
            // Reporting the quit uses it up, but a peek without removal leaves it for the next
            // call. The filter does not hold it back.
            if (remove) q.quit = false;
            return 0;
        }
        if (!wait) return 2;
        q.cv.wait(lk);
    }
}

}  // namespace

int get_message(Msg* out, Window filter, uint32_t first, uint32_t last) {
    return retrieve(out, filter, first, last, true, true);
}

bool peek_message(Msg* out, Window filter, uint32_t first, uint32_t last, uint32_t remove) {
    int r = retrieve(out, filter, first, last, false, (remove & kPmRemove) != 0);
    // A quit counts as a message, so the caller finds kWmQuit in out. An unknown filter window
    // gives false, the same as an empty queue.
    return r == 0 || r == 1;
}

namespace {

// The character of a key with the Shift state, or 0.
char16_t key_character(uint32_t vk, bool shift) {
    // Upper and lower case are 32 apart: 'A' is 65 and 'a' 97. The keyboard layout plays no part,
    // and digits ignore Shift.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(shift ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
    switch (vk) {
        case 0x08: return 8;
        case 0x09: return 9;
        case 0x0D: return 13;
        case 0x1B: return 27;
        case 0x20: return 32;
        default: return 0;
    }
}

}  // namespace

bool translate_message(const Msg* msg) {
    if (!msg || (msg->message != kWmKeyDown && msg->message != kWmSysKeyDown)) return false;
    State& s = state();
    bool shift = false;
    {
        // The lock ends with this block because post_message takes it again below.
        std::lock_guard<std::mutex> lock(s.mu);
        shift = (s.keys[0x10] | s.keys[0xA0] | s.keys[0xA1]) != 0;
    }
    const char16_t c = key_character(static_cast<uint32_t>(msg->wparam), shift);
    if (!c) return false;
    const uint32_t kind = msg->message == kWmKeyDown ? kWmChar : kWmSysChar;
    // The character is posted and not sent, so it arrives in a later retrieval, ahead of waiting
    // input because posted messages go first.
    if (msg->window) return post_message(msg->window, kind, c, msg->lparam);
    return post_message(nullptr, kind, c, msg->lparam);
}

intptr_t dispatch_message(const Msg* msg) {
    if (!msg || !msg->window) return 0;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mu);
        WindowObject* w = find(s, msg->window);
        // Only the owner may run the procedure, so a message handed to another thread is dropped
        // with 0, as is one for a window destroyed since its retrieval.
        if (!w || w->owner != own_queue(s).id) return 0;
    }
    return call_proc(msg->window, msg->message, msg->wparam, msg->lparam);
}

// Closing runs through here in steps: Alt+F4 sends the close command, that sends kWmClose, which
// destroys the window, and its kWmDestroy posts the quit. A procedure may step in at each stage by
// not passing the message on.
intptr_t default_window_proc(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case kWmClose: destroy_window(window); return 0;
        // Applies to any window that passes kWmDestroy on. One that closes without ending its
        // thread's message loop has to handle the message itself.
        case kWmDestroy: post_quit_message(0); return 0;
        case kWmSysKeyDown:
            // Bit 29 of the lparam says that Alt is down, and 0x73 is F4. F10 also comes as a
            // system key but does not close the window.
            if (wparam == 0x73 && (lparam & (1 << 29))) send_message(window, kWmSysCommand, kScClose, 0);
            return 0;
        case kWmSysChar: send_message(window, kWmSysCommand, kScKeyMenu, static_cast<intptr_t>(wparam)); return 0;
        case kWmSysCommand:
            // The low four bits are not part of the command and are masked off before the
            // comparison.
            switch (wparam & 0xFFF0) {
                case kScClose: {
                    // Stays false if the window is gone, its class forbids closing or the menu has
                    // no close item, so closing needs an item that is present and enabled.
                    bool enabled = false;
                    {
                        State& s = state();
                        std::lock_guard<std::mutex> lock(s.mu);
                        WindowObject* w = find(s, window);
                        if (w && !(w->class_style & kCsNoClose)) {
                            for (const MenuItem& item : w->system_menu)
                                if (item.command == kScClose) enabled = item.state == kMfEnabled;
                        }
                    }
                    // Sent after the lock is released, since the procedure may go on to destroy
                    // the window.
                    if (enabled) send_message(window, kWmClose, 0, 0);
                    return 0;
                }
                case kScMinimize: show_window(window, kSwMinimize); return 0;
                case kScMaximize: show_window(window, kSwMaximize); return 0;
                case kScRestore: show_window(window, kSwRestore); return 0;
                default: return 0;
            }
        default: return 0;
    }
}

Cursor load_cursor(Instance instance, uintptr_t id) {
    if (!instance && id != kIdcArrow) return nullptr;
    // System cursors and the program's own resources get fixed handles of their own.
    return reinterpret_cast<Cursor>((instance ? 0x20000 : 0x10000) + id * 4);
}

Icon load_icon(Instance instance, uintptr_t id) {
    if (!instance) return nullptr;
    return reinterpret_cast<Icon>(0x30000 + id * 4);
}

Brush get_stock_object(int id) {
    if (id < 0 || id > 19) return nullptr;
    // Each kind of object has a base of its own, so stock brushes from 0x40000 to 0x4004C stay
    // apart from icons and cursors with small ids.
    return reinterpret_cast<Brush>(0x40000 + static_cast<uintptr_t>(id) * 4);
}

Menu get_system_menu(Window window, bool revert) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    WindowObject* w = find(s, window);
    if (!w) return nullptr;
    if (revert) {
        // Reverting brings back the default items and their states, and returns null because there
        // is no menu to work on.
        w->system_menu = default_system_menu();
        return nullptr;
    }
    // The menu's handle is the window's: a window has exactly one system menu.
    return reinterpret_cast<Menu>(w->id + 1);
}

int enable_menu_item(Menu menu, uint32_t command, uint32_t flags) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    uintptr_t id = reinterpret_cast<uintptr_t>(menu);
    if (id == 0) return -1;
    // Undoes the + 1 of get_system_menu. Other menu handles are not known here and give -1, unless
    // they happen to match a window id in this way.
    WindowObject* w = find(s, handle(id - 1));
    if (!w) return -1;
    for (MenuItem& item : w->system_menu) {
        if (item.command != command) continue;
        int previous = static_cast<int>(item.state);
        // Only the grayed and disabled bits are kept, so flags with neither make the item enabled
        // again. The old state is returned for a later restore.
        item.state = flags & (kMfGrayed | kMfDisabled);
        return previous;
    }
    return -1;
}

int message_box(Window, std::string_view text, std::string_view caption, uint32_t type) {
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        // The count is raised under the lock, but the box itself runs outside it so that other
        // threads are not held up.
        ++s.message_boxes;
    }
    return plat::os::message_box(text, caption, type);
}

namespace {

std::string to_utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one forms a single character: 0xD83D and 0xDE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The length test stops a high surrogate at the
        // very end from reading past the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half has been used and must not be read again as an unpaired surrogate.
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // an unpaired surrogate
        }
        // The value decides the length, from one to four bytes. 0x20AC takes three: E2 82 AC;
        // 0x1F600 takes four: F0 9F 98 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

int message_box_w(Window owner, std::u16string_view text, std::u16string_view caption, uint32_t type) {
    // The converted strings are temporaries that live until the call returns, so message_box may
    // view them but not keep the views.
    return message_box(owner, to_utf8(text), to_utf8(caption), type);
}

}  // namespace plat::window
