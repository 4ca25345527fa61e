// Messages between processes of the device. Each process with a top-level
// window listens on device_run_dir()/<pid>.sock (the folder is the device
// user's alone; peers of another user are also refused by their credentials).
// One connection carries one request and, for a send, its answer, which is
// written only after the receiving window's thread has handled the message.
#include "platform/device/device.h"
#include "platform/window/device_shell.h"
#include "platform/window/ime.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <cstring>
#include <functional>
#include <thread>

namespace ce::detail {
namespace {

constexpr std::uint32_t last_event_kind_value() {
    return std::uint32_t(InputEvent::Kind::quit);
}

constexpr std::uint32_t request_magic = 0x56584D31;  // "VXM1"
constexpr std::uint32_t max_payload = 4u << 20;

// screen: the owner of the device's screen answers with its pixels;
// input: it queues the events of the payload on its display.
// compose: an input-method result (UTF-16 payload) for the focus window;
// route: the device shell hands a program the events for its windows;
// shell: a request to the shell (payload: its text);
// screen_changed: the shell tells a program that the screen has a new size;
// capture: whether one of the program's threads holds the stylus capture.
enum class Kind : std::uint32_t {
    send = 1,
    post = 2,
    activate = 3,
    screen = 4,
    input = 5,
    compose = 6,
    route = 7,
    shell = 8,
    screen_changed = 9,
    capture = 10
};

// One display event as it crosses.
struct WireEvent {
    std::uint32_t kind;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t key;
    std::uint32_t ch;
    std::uint32_t pad;
    std::uint64_t window;
};

bool decode_events(const std::string& payload, std::vector<InputEvent>& events) {
    if (payload.size() % sizeof(WireEvent)) return false;
    for (size_t at = 0; at < payload.size(); at += sizeof(WireEvent)) {
        WireEvent w;
        std::memcpy(&w, payload.data() + at, sizeof w);
        if (w.kind > last_event_kind_value() || w.ch > 0xFFFF) return false;
        InputEvent e;
        e.kind = InputEvent::Kind(w.kind);
        e.x = w.x;
        e.y = w.y;
        e.key = w.key;
        e.ch = char16_t(w.ch);
        e.window = w.window;
        events.push_back(e);
    }
    return true;
}

std::string encode_events(const std::vector<InputEvent>& events) {
    std::string payload;
    for (const auto& e : events) {
        const WireEvent w{std::uint32_t(e.kind), e.x, e.y, e.key, e.ch, 0, e.window};
        payload.append(reinterpret_cast<const char*>(&w), sizeof w);
    }
    return payload;
}

std::mutex shell_handler_mutex;
std::function<void()>& screenshot_hook() {
    static auto* h = new std::function<void()>;
    return *h;
}
std::function<LRESULT(const std::string&)>& shell_handler() {
    static auto* h = new std::function<LRESULT(const std::string&)>;
    return *h;
}

struct Request {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint64_t hwnd;
    std::uint32_t message;
    std::uint32_t payload_size;
    std::uint64_t wparam;
    std::int64_t lparam;
    std::uint64_t copy_data_tag;  // dwData of WM_COPYDATA
};

struct Reply {
    std::int64_t result;
    std::uint32_t delivered;
    std::uint32_t pad;
};

// Numbers only: a message whose parameters point into the sender's memory
// cannot cross, except WM_COPYDATA, whose data is copied.
bool may_cross(UINT message, LPARAM lparam) {
    switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HOTKEY:
    case WM_COPYDATA:
        return true;
    case WM_SETTINGCHANGE:
        return lparam == 0;
    default:
        return message >= WM_USER && message <= 0xFFFF;
    }
}

// sun_path holds 107 characters; a deeper device is reached through the
// run folder's descriptor instead.
struct SocketAddress {
    sockaddr_un addr{};
    int dir_fd = -1;
    ~SocketAddress() {
        if (dir_fd >= 0) ::close(dir_fd);
    }
};

bool socket_address(std::uint32_t pid, SocketAddress& out) {
    const std::string name = std::to_string(pid) + ".sock";
    std::string path = (run_dir_path() / name).string();
    if (path.size() >= sizeof(out.addr.sun_path)) {
        out.dir_fd = ::open(run_dir_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (out.dir_fd < 0) return false;
        path = "/proc/self/fd/" + std::to_string(out.dir_fd) + "/" + name;
        if (path.size() >= sizeof(out.addr.sun_path)) return false;
    }
    out.addr.sun_family = AF_UNIX;
    std::memcpy(out.addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool read_all(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool write_all(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Only the process that shows the device's screen answers these.
void serve_screen(int fd, Kind kind, const std::string& payload) {
    Reply reply{};
    Display* d = display_owner_process() == DWORD(::getpid()) ? display_if_open() : nullptr;
    if (!d) {
        write_all(fd, &reply, sizeof reply);
        return;
    }
    if (kind == Kind::input) {
        std::vector<InputEvent> events;
        if (!decode_events(payload, events)) {
            write_all(fd, &reply, sizeof reply);
            return;
        }
        for (auto e : events) {
            e.window = 0;  // where it goes is the screen's owner's to find
            d->post_event(e);
        }
        reply.delivered = 1;
        write_all(fd, &reply, sizeof reply);
        return;
    }
    std::function<void()> before;
    {
        std::lock_guard lock(shell_handler_mutex);
        before = screenshot_hook();
    }
    if (before) before();
    std::vector<std::uint32_t> pixels;
    int width, height;
    {
        std::lock_guard lock(d->screen_mutex());
        const gdi::Surface& s = *d->screen();
        width = s.width();
        height = s.height();
        pixels.assign(size_t(width) * size_t(height), 0);
        if (d->powered())
            for (int y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(width)], s.row(y), size_t(width) * 4);
    }
    reply.delivered = 1;
    reply.result = (std::int64_t(width) << 32) | std::int64_t(height);
    if (write_all(fd, &reply, sizeof reply)) write_all(fd, pixels.data(), pixels.size() * 4);
}

void serve(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Request req{};
    std::string payload;
    Reply reply{};
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
        !read_all(fd, &req, sizeof req) || req.magic != request_magic || req.payload_size > max_payload) {
        ::close(fd);
        return;
    }
    payload.resize(req.payload_size);
    if (!payload.empty() && !read_all(fd, payload.data(), payload.size())) {
        ::close(fd);
        return;
    }
    if (Kind(req.kind) == Kind::compose) {
        std::u16string text(payload.size() / 2, u'\0');
        std::memcpy(text.data(), payload.data(), text.size() * 2);
        HWND hint = reinterpret_cast<HWND>(std::uintptr_t(req.hwnd));
        if (device_shell_process() == DWORD(::getpid())) {
            // The shell has no text field: the program in front gets it.
            reply.delivered = 0;
            for (const auto& e : read_window_table()) {
                if (e.pid == std::uint32_t(::getpid()) || !e.visible) continue;
                reply.delivered = send_composition(e.pid, e.hwnd, text) ? 1 : 0;
                break;
            }
        } else {
            reply.delivered = deliver_composition(hint, text) ? 1 : 0;
        }
        write_all(fd, &reply, sizeof reply);
        ::close(fd);
        return;
    }
    if (Kind(req.kind) == Kind::screen || Kind(req.kind) == Kind::input) {
        serve_screen(fd, Kind(req.kind), payload);
        ::close(fd);
        return;
    }
    if (Kind(req.kind) == Kind::route) {
        std::vector<InputEvent> events;
        if (decode_events(payload, events) && display_owner_process() != DWORD(::getpid())) {
            Display& d = display();
            for (const auto& e : events) d.post_event(e);
            reply.delivered = 1;
        }
    } else if (Kind(req.kind) == Kind::shell) {
        std::function<LRESULT(const std::string&)> handler;
        {
            std::lock_guard lock(shell_handler_mutex);
            handler = shell_handler();
        }
        if (handler) {
            reply.result = handler(payload);
            reply.delivered = 1;
        }
    } else if (Kind(req.kind) == Kind::screen_changed) {
        local_screen_changed();
        reply.delivered = 1;
    } else if (Kind(req.kind) == Kind::capture) {
        for (const auto& w : all_windows()) {
            auto q = queue_of_thread(w->thread_id);
            if (!q) continue;
            std::lock_guard lock(q->m);
            if (q->capture) reply.result = 1;
        }
        reply.delivered = 1;
    }
    if (Kind(req.kind) == Kind::route || Kind(req.kind) == Kind::shell || Kind(req.kind) == Kind::screen_changed ||
        Kind(req.kind) == Kind::capture) {
        write_all(fd, &reply, sizeof reply);
        ::close(fd);
        return;
    }
    const HWND hwnd = reinterpret_cast<HWND>(std::uintptr_t(req.hwnd));
    const UINT message = req.message;
    DWORD tid = 0;
    if (auto w = find_window(hwnd); w && (may_cross(message, req.lparam) || Kind(req.kind) == Kind::activate))
        tid = w->thread_id;
    auto q = tid ? queue_of_thread(tid) : nullptr;
    if (q && Kind(req.kind) == Kind::send) {
        COPYDATASTRUCT cds{ULONG_PTR(req.copy_data_tag), DWORD(payload.size()),
                           payload.empty() ? nullptr : payload.data()};
        const LPARAM lparam = message == WM_COPYDATA ? LPARAM(&cds) : LPARAM(req.lparam);
        reply.result = send_to_thread(q, hwnd, message, WPARAM(req.wparam), lparam);
        reply.delivered = 1;
    } else if (q && Kind(req.kind) == Kind::activate) {
        auto s = std::make_shared<SentMessage>();  // nobody waits for it
        s->hwnd = hwnd;
        s->message = internal_activate_message;
        std::lock_guard lock(q->m);
        q->sent.push_back(s);
        q->changed();
        reply.delivered = 1;
    } else if (q && Kind(req.kind) == Kind::post && message != WM_COPYDATA) {
        reply.delivered = PostMessage(hwnd, message, WPARAM(req.wparam), LPARAM(req.lparam)) ? 1 : 0;
    }
    write_all(fd, &reply, sizeof reply);
    ::close(fd);
}

void accept_loop(int listen_fd) {
    for (;;) {
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            return;
        }
        std::thread(serve, fd).detach();
    }
}

bool process_gone(std::uint32_t pid) {
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Sockets of processes that ended without closing them (killed, crashed):
// whoever finds one removes it.
void remove_dead_sockets() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(device_run_dir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".sock") continue;
        char* end = nullptr;
        const unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (end != name.c_str() + name.size() - 5 || pid == 0 || pid > 0x7FFFFFFF) continue;
        if (process_gone(std::uint32_t(pid))) ::unlink(entry.path().c_str());
    }
}

std::mutex listener_mutex;
pid_t listener_pid = 0;
std::string listener_dir;  // a test may move the process to a new device

int connect_to(std::uint32_t pid) {
    SocketAddress address;
    if (!socket_address(pid, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.addr), sizeof address.addr) != 0) {
        if (errno == ECONNREFUSED && process_gone(pid)) ::unlink(address.addr.sun_path);
        ::close(fd);
        return -1;
    }
    // A peer that takes a request but stops halfway through its answer (or
    // through reading a long request) must not hold the caller's thread:
    // whole answers and requests cross in one go.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

LRESULT exchange(HWND hwnd, Kind kind, UINT message, WPARAM wparam, LPARAM lparam, bool* ok) {
    if (ok) *ok = false;
    if (kind != Kind::activate && !may_cross(message, lparam)) return 0;
    const std::uint32_t pid = handle_process(hwnd);
    if (!read_table_entry(hwnd)) return 0;
    Request req{};
    req.magic = request_magic;
    req.kind = std::uint32_t(kind);
    req.hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
    req.message = message;
    req.wparam = wparam;
    const void* data = nullptr;
    if (message == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!cds || kind != Kind::send || cds->cbData > max_payload || (cds->cbData && !cds->lpData)) return 0;
        req.copy_data_tag = cds->dwData;
        req.payload_size = cds->cbData;
        data = cds->lpData;
    } else {
        req.lparam = lparam;
    }
    const int fd = connect_to(pid);
    if (fd < 0) return 0;
    if (!write_all(fd, &req, sizeof req) || (req.payload_size && !write_all(fd, data, req.payload_size))) {
        ::close(fd);
        return 0;
    }
    Reply reply{};
    if (kind != Kind::send) {
        // The peer queues a post or an activation without its window's
        // thread, so it answers at once; one that does not is stuck, and the
        // socket's timeout gives up on it.
        const bool got = read_all(fd, &reply, sizeof reply);
        ::close(fd);
        if (ok) *ok = got && reply.delivered != 0;
        return got ? reply.result : 0;
    }
    // While waiting, serve what others send to this thread: the receiver may
    // itself be sending to us.
    auto me = current_queue();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 10);
        if (r > 0) {
            const bool got = read_all(fd, &reply, sizeof reply);
            ::close(fd);
            if (!got) return 0;
            if (ok) *ok = reply.delivered != 0;
            return reply.result;
        }
        if (r < 0 && errno != EINTR) {
            ::close(fd);
            return 0;
        }
        handle_sent_messages(me);
    }
}

// One request with a payload and its answer, for the kinds that the
// receiver answers without a window's thread.
bool request_process(std::uint32_t pid, Kind kind, const std::string& payload, LRESULT* result) {
    if (!pid || payload.size() > max_payload) return false;
    const int fd = connect_to(pid);
    if (fd < 0) return false;
    Request req{};
    req.magic = request_magic;
    req.kind = std::uint32_t(kind);
    req.payload_size = std::uint32_t(payload.size());
    Reply reply{};
    const bool ok = write_all(fd, &req, sizeof req) &&
                    (payload.empty() || write_all(fd, payload.data(), payload.size())) &&
                    read_all(fd, &reply, sizeof reply) && reply.delivered;
    ::close(fd);
    if (ok && result) *result = reply.result;
    return ok;
}

}  // namespace

void set_screenshot_hook(std::function<void()> hook) {
    std::lock_guard lock(shell_handler_mutex);
    screenshot_hook() = std::move(hook);
}

void set_shell_request_handler(std::function<LRESULT(const std::string&)> handler) {
    std::lock_guard lock(shell_handler_mutex);
    shell_handler() = std::move(handler);
}

bool route_to_process(std::uint32_t pid, const std::vector<InputEvent>& events) {
    return request_process(pid, Kind::route, encode_events(events), nullptr);
}

bool request_shell_process(std::uint32_t pid, const std::string& text, LRESULT* result) {
    return request_process(pid, Kind::shell, text, result);
}

bool tell_screen_changed(std::uint32_t pid) {
    return request_process(pid, Kind::screen_changed, {}, nullptr);
}

bool holds_capture(std::uint32_t pid) {
    LRESULT held = 0;
    return request_process(pid, Kind::capture, {}, &held) && held != 0;
}

bool send_composition(DWORD process, HWND hint, const std::u16string& text) {
    if (text.size() * 2 > max_payload) return false;
    const int fd = connect_to(process);
    if (fd < 0) return false;
    Request req{};
    req.magic = request_magic;
    req.kind = std::uint32_t(Kind::compose);
    req.hwnd = reinterpret_cast<std::uintptr_t>(hint);
    req.payload_size = std::uint32_t(text.size() * 2);
    Reply reply{};
    // The answer comes once the window handled the text, which a busy
    // program may take a while to do.
    timeval patient{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    const bool ok = write_all(fd, &req, sizeof req) && write_all(fd, text.data(), req.payload_size) &&
                    read_all(fd, &reply, sizeof reply) && reply.delivered;
    ::close(fd);
    return ok;
}

void ensure_message_listener() {
    std::lock_guard lock(listener_mutex);
    const std::string dir = device_run_dir().string();
    if (listener_pid == ::getpid() && listener_dir == dir) return;
    remove_dead_sockets();
    SocketAddress address;
    if (!socket_address(std::uint32_t(::getpid()), address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::unlink(address.addr.sun_path);  // left by a dead process with our pid
    // The run folder is 0700 already; the socket itself is narrowed too.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address.addr), sizeof address.addr);
    if (bound == 0) ::chmod(address.addr.sun_path, 0600);
    if (bound != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return;
    }
    listener_pid = ::getpid();
    listener_dir = dir;
    std::thread(accept_loop, fd).detach();
}

LRESULT send_remote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool* ok) {
    return exchange(hwnd, Kind::send, message, wparam, lparam, ok);
}

bool activate_remote(HWND hwnd) {
    bool ok = false;
    exchange(hwnd, Kind::activate, WM_NULL, 0, 0, &ok);
    return ok;
}

bool post_remote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    bool ok = false;
    exchange(hwnd, Kind::post, message, wparam, lparam, &ok);
    return ok;
}

}  // namespace ce::detail

namespace ce {

using namespace detail;

std::shared_ptr<gdi::Surface> read_device_screen() {
    const DWORD pid = display_owner_process();
    if (!pid) return nullptr;
    const int fd = connect_to(pid);
    if (fd < 0) return nullptr;
    Request req{};
    req.magic = request_magic;
    req.kind = std::uint32_t(Kind::screen);
    Reply reply{};
    std::shared_ptr<gdi::Surface> out;
    if (write_all(fd, &req, sizeof req) && read_all(fd, &reply, sizeof reply) && reply.delivered) {
        const auto width = int(reply.result >> 32), height = int(reply.result & 0xFFFFFFFF);
        if (width > 0 && height > 0 && width <= 4096 && height <= 4096) {
            auto s = std::make_shared<gdi::Surface>(width, height, 32);
            bool ok = true;
            for (int y = 0; ok && y < height; ++y) ok = read_all(fd, s->row(y), size_t(width) * 4);
            if (ok) out = s;
        }
    }
    ::close(fd);
    return out;
}

bool send_device_input(const std::vector<InputEvent>& events) {
    const DWORD pid = display_owner_process();
    if (!pid || events.size() * sizeof(WireEvent) > max_payload) return false;
    const std::string payload = encode_events(events);
    const int fd = connect_to(pid);
    if (fd < 0) return false;
    Request req{};
    req.magic = request_magic;
    req.kind = std::uint32_t(Kind::input);
    req.payload_size = std::uint32_t(payload.size());
    Reply reply{};
    const bool ok = write_all(fd, &req, sizeof req) && write_all(fd, payload.data(), payload.size()) &&
                    read_all(fd, &reply, sizeof reply) && reply.delivered;
    ::close(fd);
    return ok;
}

}  // namespace ce
