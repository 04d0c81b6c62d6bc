// The channel between a second start (or another program of the same user)
// and the running editor: a Unix-domain socket named for the display, in
// $XDG_RUNTIME_DIR or else in a directory of the user's own (checked: the
// user's, mode 0700, not a link).  Both ends check that the peer is this
// user.  A request is small and carries its string by value: the running
// editor takes it in its own thread, from its message loop, in the order of
// arrival, and answers it.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace plat {

inline constexpr size_t REMOTE_TEXT_MAX = 4000;

// What a request asks of the running frame.
enum RemoteOp : uint8_t {
    REMOTE_IS_ENABLED = 1,  // answer: 1 when the frame is enabled
    REMOTE_SEND = 2,        // SendMessage(frame, message, 0, copy of the text or 0)
    REMOTE_POST = 3,        // PostMessage(frame, message, 0, 0)
    REMOTE_ACTIVATE = 4,    // its last active popup activated, the frame restored
};

// The path of the socket for this display ("" when no safe directory can
// be had).
std::string RemoteSocketPath();

// The running editor's side: listens for the frame (a stale socket left by
// an editor that ended is replaced); stopped when the frame goes or the
// program ends.  Only WM_OPEN_FILE (3032), WM_RUN_MACRO (3034),
// WM_REMOTE_COMMAND (3035) and WM_OPEN_DEFAULT (3042) are taken.
bool RemoteListen(HWND frame);
void RemoteStop();
bool RemoteListening();
// Handles the requests waiting; the message loop calls it.  The number
// handled.
int PollRemote();
// While on, PeekMessage handles them too, now and then: a program busy in
// a long run of its own (a macro and its abort poll, a key macro playing)
// still answers.  The calls nest: on stays on until each on has its off.
void RemotePollInPeeks(bool on);
int PollRemoteFromPeek();

// The other side: one request; false when no editor of this user answers
// (or the answer does not come within a few seconds).
bool RemoteRequest(RemoteOp op, unsigned message, const char* text, int64_t* answer);
// Whether an editor of this user runs on this display.
bool RemoteRunning();

// The sockets a wait of the message loop wakes for: the listening one while
// a connection can be taken, and each connection not being answered.  How
// many were put in fds.
size_t RemoteWaitFds(int* fds, size_t max);

}  // namespace plat
