// The remote channel of the running editor (plat/remote.h).  The listening
// socket is non-blocking and polled by the message loop, so every request
// is handled in the program's own thread.  A request is
//   "VJW1", op (1 byte), message (4 bytes), flags (1 byte: 1 = has text),
//   length (4 bytes, at most REMOTE_TEXT_MAX), the text
// and the answer is 8 bytes.  Anything else closes the connection unanswered.
//
// The loop never waits for a client: each connection has a buffer that
// takes what has arrived, a request is handled once it is whole, and a
// client that has not sent it all within a deadline is dropped.  A request
// whose handling brings up a box leaves the channel open: the box's modal
// loop polls it too, and answers the other clients meanwhile.
#include "plat/remote.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "backend/backend.h"
#include "win.h"

namespace plat {

namespace {

constexpr char MAGIC[4] = {'V', 'J', 'W', '1'};
constexpr int CLIENT_TIMEOUT_MS = 8000;
constexpr int SERVER_DEADLINE_MS = 2000;   // for the whole of a request to arrive
constexpr size_t HEAD_SIZE = 14;
constexpr size_t MAX_CLIENTS = 16;

// One connection: what it has sent so far.  A busy one is being answered
// (its handler may be inside a box); polls meanwhile leave it alone.
struct Client {
    int fd = -1;
    uint32_t serial = 0;
    int64_t deadline = 0;
    size_t got = 0;
    bool busy = false;
    char data[HEAD_SIZE + REMOTE_TEXT_MAX];
};

int listenFd = -1;
HWND listenFrame = 0;
std::string listenPath;
bool exitHooked = false;
std::array<Client, MAX_CLIENTS> clients;
uint32_t nextSerial = 0;
// While above 0 (a macro runs, a key macro plays: the program waits for
// nothing), peeks take the requests too, at most once every PEEK_POLL_MS.
constexpr int64_t PEEK_POLL_MS = 50;
int pollInPeeks = 0;
int64_t lastPollMs = 0;

int64_t NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A directory only this user can reach.
bool SafeDirectory(const std::string& dir, bool create)
{
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0) {
        if (!create || errno != ENOENT) return false;
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (lstat(dir.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string DisplayTag()
{
    const char* display = getenv("DISPLAY");
    std::string tag;
    for (const char* p = display && *display ? display : "none"; *p && tag.size() < 64; p++) {
        char c = *p;
        tag += (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ? c : '_';
    }
    return tag;
}

bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t n = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0 && cred.uid == getuid();
}

// Reads or writes exactly n bytes within the time left.
bool Transfer(int fd, void* data, size_t n, bool write, int timeoutMs)
{
    char* p = static_cast<char*>(data);
    while (n > 0) {
        pollfd pf{fd, short(write ? POLLOUT : POLLIN), 0};
        int r = poll(&pf, 1, timeoutMs);
        if (r <= 0) return false;
        ssize_t got = write ? send(fd, p, n, MSG_NOSIGNAL) : recv(fd, p, n, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool Allowed(unsigned message)
{
    return message == 3032 || message == 3034 || message == 3035 || message == 3042;
}

// The text is the receiver's own copy, for the call only: each request
// has its own, so that one handled inside another's box changes nothing
// the other still reads.
int64_t Handle(uint8_t op, unsigned message, char* text)
{
    HWND frame = listenFrame;
    if (!IsWindow(frame)) return 0;
    switch (op) {
    case REMOTE_IS_ENABLED: return IsWindowEnabled(frame) ? 1 : 0;
    case REMOTE_SEND:
        if (!Allowed(message)) return 0;
        return int64_t(SendMessage(frame, message, 0, LPARAM(text)));
    case REMOTE_POST: return Allowed(message) && PostMessage(frame, message, 0, 0) ? 1 : 0;
    case REMOTE_ACTIVATE: {
        // The frame comes up with its boxes; the keyboard goes to the box
        // that holds the frame, never to a frame it keeps disabled.
        ShowWindow(frame, SW_RESTORE);
        BringWindowToTop(frame);
        Backend* b = CurrentBackend();
        if (b->raiseTopLevel) b->raiseTopLevel(frame);
        HWND popup = GetLastActivePopup(frame);
        if (popup && popup != frame) {
            SetActiveWindow(popup);
            if (b->raiseTopLevel) b->raiseTopLevel(popup);
        }
        return 1;
    }
    }
    return 0;
}

void Drop(Client& c)
{
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
    c.got = 0;
    c.busy = false;
}

// Takes what the client has sent without waiting: 1 when its request is
// whole, 0 when more is to come, -1 when it is malformed or gone.
int Receive(Client& c)
{
    for (;;) {
        size_t want = HEAD_SIZE;
        if (c.got >= HEAD_SIZE) {
            uint32_t length;
            std::memcpy(&length, c.data + 10, 4);
            if (length > REMOTE_TEXT_MAX) return -1;
            want = HEAD_SIZE + length;
            if (c.got == want) return 1;
        }
        ssize_t n = recv(c.fd, c.data + c.got, want - c.got, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        if (n <= 0) return -1;
        c.got += size_t(n);
        if (std::memcmp(c.data, MAGIC, c.got < 4 ? c.got : 4) != 0) return -1;
    }
}

// Handles the whole request of the client and answers it.  The handler
// may pump messages (a box): the client stays busy meanwhile, and is
// answered only if it is still this connection afterwards.
void Answer(Client& c)
{
    const uint8_t op = uint8_t(c.data[4]);
    uint32_t message, length;
    std::memcpy(&message, c.data + 5, 4);
    const bool hasText = c.data[9] & 1;
    std::memcpy(&length, c.data + 10, 4);
    char text[REMOTE_TEXT_MAX + 1];
    std::memcpy(text, c.data + HEAD_SIZE, length);
    text[length] = 0;
    if (std::memchr(text, 0, length)) {
        Drop(c);
        return;
    }
    const uint32_t serial = c.serial;
    c.busy = true;
    int64_t answer = Handle(op, message, hasText ? text : nullptr);
    if (c.fd < 0 || c.serial != serial) return;
    // Eight bytes fit in an empty socket buffer; a client that went away
    // (it waits only so long) is simply closed.
    send(c.fd, &answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
    Drop(c);
}

// Takes the connections waiting while a place is free.
void AcceptWaiting()
{
    for (Client& c : clients) {
        if (c.fd >= 0) continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        if (!PeerIsUs(fd)) {
            close(fd);
            continue;
        }
        c.fd = fd;
        c.serial = ++nextSerial;
        c.deadline = NowMs() + SERVER_DEADLINE_MS;
        c.got = 0;
        c.busy = false;
    }
}

void StopAtExit() { RemoteStop(); }

int Connect(const std::string& path)
{
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string RemoteSocketPath()
{
    std::string dir;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && SafeDirectory(runtime, false)) {
        dir = runtime;
    } else {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vjw-" + std::to_string(getuid());
        if (!SafeDirectory(dir, true)) return "";
    }
    return dir + "/vjw-" + DisplayTag() + ".sock";
}

bool RemoteListen(HWND frame)
{
    RemoteStop();
    // Only an editor on a display takes requests: tests in memory run side
    // by side and never meet.
    if (CurrentBackend() == HeadlessBackend()) return false;
    std::string path = RemoteSocketPath();
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket nobody answers on is left by an editor that ended.
        int other = errno == EADDRINUSE ? Connect(path) : -1;
        if (other >= 0) {
            close(other);
            close(fd);
            return false;
        }
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || unlink(path.c_str()) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return false;
        }
    }
    chmod(path.c_str(), 0600);
    if (listen(fd, 16) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    listenFd = fd;
    listenFrame = frame;
    listenPath = path;
    if (!exitHooked) {
        exitHooked = true;
        std::atexit(StopAtExit);
    }
    return true;
}

void RemoteStop()
{
    if (listenFd < 0) return;
    close(listenFd);
    // Only our own socket goes: another editor may have taken the name.
    struct stat st{};
    if (lstat(listenPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(listenPath.c_str());
    listenFd = -1;
    listenFrame = 0;
    listenPath.clear();
    for (Client& c : clients) Drop(c);
}

bool RemoteListening() { return listenFd >= 0; }

void RemotePollInPeeks(bool on)
{
    if (on) pollInPeeks++;
    else if (pollInPeeks > 0) pollInPeeks--;
}

int PollRemoteFromPeek()
{
    if (pollInPeeks == 0 || listenFd < 0 || NowMs() - lastPollMs < PEEK_POLL_MS) return 0;
    return PollRemote();
}

int PollRemote()
{
    if (listenFd < 0) return 0;
    lastPollMs = NowMs();
    if (!IsWindow(listenFrame)) {
        RemoteStop();
        return 0;
    }
    AcceptWaiting();
    int handled = 0;
    const int64_t now = NowMs();
    for (Client& c : clients) {
        if (c.fd < 0 || c.busy) continue;
        int r = Receive(c);
        if (r < 0 || (r == 0 && now - c.deadline >= 0)) {
            Drop(c);
        } else if (r == 1) {
            Answer(c);
            handled++;
            if (listenFd < 0) break;
        }
    }
    return handled;
}

bool RemoteRequest(RemoteOp op, unsigned message, const char* text, int64_t* answer)
{
    if (answer) *answer = 0;
    const size_t length = text ? std::strlen(text) : 0;
    if (length > REMOTE_TEXT_MAX) return false;
    int fd = Connect(RemoteSocketPath());
    if (fd < 0) return false;
    bool ok = PeerIsUs(fd);
    char head[14];
    std::memcpy(head, MAGIC, 4);
    head[4] = char(op);
    uint32_t m = message, n = uint32_t(length);
    std::memcpy(head + 5, &m, 4);
    head[9] = text ? 1 : 0;
    std::memcpy(head + 10, &n, 4);
    int64_t got = 0;
    ok = ok && Transfer(fd, head, sizeof head, true, CLIENT_TIMEOUT_MS) &&
         (length == 0 || Transfer(fd, const_cast<char*>(text), length, true, CLIENT_TIMEOUT_MS)) &&
         Transfer(fd, &got, sizeof got, false, CLIENT_TIMEOUT_MS);
    close(fd);
    if (ok && answer) *answer = got;
    return ok;
}

bool RemoteRunning()
{
    int64_t answer = 0;
    return RemoteRequest(REMOTE_IS_ENABLED, 0, nullptr, &answer);
}

size_t RemoteWaitFds(int* fds, size_t max)
{
    size_t n = 0;
    if (listenFd < 0) return 0;
    bool free = false;
    for (const Client& c : clients) {
        if (c.fd < 0) free = true;
        else if (!c.busy && n < max) fds[n++] = c.fd;
    }
    if (free && n < max) fds[n++] = listenFd;
    return n;
}

}  // namespace plat
