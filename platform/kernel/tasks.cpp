// Tasks: the program's own task, the programs it starts with WinExec, and
// TOOLHELP's task list and exit notification for them.
//
// A started program is a child process.  Its end is noticed when the message
// loop calls plat::PollTaskExits: each registered callback then gets
// NFY_EXITTASK with the exit code in the low byte of its data, while
// GetCurrentTask() answers the task that ended (the original sent the
// notice in the context of the ending task).  Callbacks are called newest
// first until one answers nonzero.
#include "kernel/kernelint.h"
#include "plat/kernel.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr HTASK kOwnTask = 0x3000;
constexpr HINSTANCE kFirstInstance = 0x2000;
constexpr size_t kTasks = 32;

struct Task {
    pid_t pid;
    std::string module;   // upper case, at most 8 bytes
    bool used;
};
std::array<Task, kTasks> tasks;   // task kOwnTask + (slot + 1) * 16, instance kFirstInstance + (slot + 1) * 16
size_t liveTasks = 0;             // slots in use, so that a look for ended ones costs nothing when none runs

struct Notify {
    HTASK task;
    LPFNNOTIFYCALLBACK callback;
};
std::vector<Notify> notifies;
HTASK currentTask = kOwnTask;

HTASK TaskOf(size_t slot) { return (HTASK)(kOwnTask + (slot + 1) * 16); }
HINSTANCE InstanceOf(size_t slot) { return (HINSTANCE)(kFirstInstance + (slot + 1) * 16); }


std::string Upper(std::string s) {
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

// An argument that is a DOS-style absolute path ("\dir\file", "C:\dir")
// gets its '/' back; other arguments reach the program as written.  Text
// goes out as UTF-8 where it converts.
std::string Argument(std::string word) {
    bool path = (!word.empty() && word[0] == '\\') ||
                (word.size() >= 3 && std::toupper((unsigned char)word[0]) == 'C' && word[1] == ':' &&
                 (word[2] == '\\' || word[2] == '/'));
    if (path) {
        kern::ToSlashes(&word);
        if (word[1] == ':') word.erase(0, 2);
    }
    return kern::ProgramToDisk(word);
}

void FillEntry(TASKENTRY* e, HTASK task, HINSTANCE instance, const std::string& module, DWORD next) {
    e->hTask = task;
    e->hTaskParent = task == kOwnTask ? 0 : kOwnTask;
    e->hInst = instance;
    e->hModule = instance;
    e->wSS = e->wSP = e->wStackTop = e->wStackMinimum = e->wStackBottom = 0;
    e->wcEvents = 0;
    e->hQueue = 0;
    std::memset(e->szModule, 0, sizeof e->szModule);
    std::memcpy(e->szModule, module.data(), module.size() < MAX_MODULE_NAME ? module.size() : MAX_MODULE_NAME);
    e->wPSPOffset = 0;
    e->hNext = (HANDLE)next;
}

// Fills e with the first task at or after position `from` (0 = our own).
BOOL EntryFrom(TASKENTRY* e, size_t from) {
    if (!e || e->dwSize != sizeof(TASKENTRY)) return FALSE;
    if (from == 0) {
        FillEntry(e, kOwnTask, plat::ProgramInstance(), "VJW", 1);
        return TRUE;
    }
    for (size_t s = from - 1; s < kTasks; s++) {
        if (!tasks[s].used) continue;
        FillEntry(e, TaskOf(s), InstanceOf(s), tasks[s].module, (DWORD)(s + 2));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

HTASK GetCurrentTask() { return currentTask; }

namespace {

// The environment of a started program: ours, with the added entries in
// the place of any of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (const std::string& a : added) {
        size_t eq = a.find('=');
        env.push_back(a.substr(0, eq + 1) + kern::ProgramToDisk(eq == std::string::npos ? "" : a.substr(eq + 1)));
    }
    for (char** e = environ; *e; e++) {
        bool replaced = false;
        for (const std::string& a : added) {
            size_t eq = a.find('=');
            if (eq != std::string::npos && std::strncmp(*e, a.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(*e);
    }
    return env;
}

// Starts argv (argv[0] found on PATH unless it has a directory) in a free
// task slot; the module name comes from base.  WinExec's results.
UINT Spawn(std::vector<std::string> argv, const std::string& base, const plat::ProgramStart* extra) {
    size_t slot = kTasks;
    for (size_t i = 0; i < kTasks; i++) {
        if (!tasks[i].used) {
            slot = i;
            break;
        }
    }
    if (slot == kTasks) return 8;

    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envText;
    std::vector<char*> env;
    char** envp = environ;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (extra) {
        envText = EnvironmentWith(extra->environment);
        for (std::string& e : envText) env.push_back(e.data());
        env.push_back(nullptr);
        envp = env.data();
        if (extra->output != HFILE_ERROR) {
            int fd = kern::DescriptorOf(extra->output);
            if (fd < 0) {
                posix_spawn_file_actions_destroy(&actions);
                return 2;
            }
            posix_spawn_file_actions_adddup2(&actions, fd, 1);
            posix_spawn_file_actions_adddup2(&actions, fd, 2);
        }
    }
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp);
    if (rc != 0 && argv[0].find('/') == std::string::npos) {
        // "NOTEPAD.EXE" may be installed as "notepad".
        std::string plain = argv[0];
        size_t dot = plain.rfind('.');
        if (dot != std::string::npos) plain.erase(dot);
        for (char& c : plain) c = (char)std::tolower((unsigned char)c);
        if (plain != argv[0]) {
            args[0] = plain.data();
            rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rc == ENOENT ? 2 : rc == ENOEXEC || rc == EACCES ? 11 : rc == ENOMEM ? 8 : 2;

    std::string module = Upper(base.substr(0, base.find('.')));
    tasks[slot] = Task{pid, module.substr(0, MAX_MODULE_NAME), true};
    liveTasks++;
    return InstanceOf(slot);
}

std::string BaseName(const std::string& program) {
    size_t slash = program.find_last_of("/\\");
    return Upper(program.substr(slash == std::string::npos ? 0 : slash + 1));
}

// The program itself, from a word that names it: a name with a directory
// must exist.  False when it does not.
bool ProgramFile(const std::string& program, std::string* file) {
    if (program.find_first_of("/\\") != std::string::npos) {
        kern::Resolved r;
        if (kern::Resolve(program.c_str(), &r) || !r.exists) return false;
        *file = r.disk;   // spelled as on disk already
        return true;
    }
    *file = kern::ProgramToDisk(program);
    return true;
}

UINT StartWords(const std::vector<std::string>& words, const plat::ProgramStart* extra) {
    std::vector<std::string> argv;
    std::string file;
    if (!ProgramFile(words[0], &file)) return 2;
    argv.push_back(file);
    for (size_t i = 1; i < words.size(); i++) argv.push_back(Argument(words[i]));
    return Spawn(argv, BaseName(words[0]), extra);
}

UINT StartShellLine(const std::string& line, const std::string& base, const plat::ProgramStart* extra) {
    return Spawn({"/bin/sh", "-c", kern::ProgramToDisk(line)}, base, extra);
}

}  // namespace

UINT WinExec(LPCSTR commandLine, UINT) {
    if (!commandLine) return 2;
    std::string line = commandLine;
    std::vector<std::string> words = plat::CommandLineWords(line);
    if (words.empty()) return 2;
    // The DOS shell's "/c line": the line goes to the system's shell.
    std::string rest;
    if (plat::DosShellLine(line, &rest)) return StartShellLine(rest, BaseName(words[0]), nullptr);
    return StartWords(words, nullptr);
}

BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD) {
    if (!callback) return FALSE;
    notifies.push_back({task ? task : kOwnTask, callback});
    return TRUE;
}

BOOL NotifyUnRegister(HTASK task) {
    HTASK t = task ? task : kOwnTask;
    for (size_t i = notifies.size(); i-- > 0;) {
        if (notifies[i].task == t) {
            notifies.erase(notifies.begin() + (long)i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TaskFirst(TASKENTRY* entry) { return EntryFrom(entry, 0); }

BOOL TaskNext(TASKENTRY* entry) { return entry && EntryFrom(entry, entry->hNext); }

HTASK TaskFindHandle(TASKENTRY* entry, HTASK task) {
    if (!entry || entry->dwSize != sizeof(TASKENTRY)) return 0;
    if (task == kOwnTask) return EntryFrom(entry, 0) ? task : 0;
    if (task <= kOwnTask || (task - kOwnTask) % 16) return 0;
    size_t slot = (size_t)((task - kOwnTask) / 16 - 1);
    if (slot >= kTasks || !tasks[slot].used) return 0;
    return EntryFrom(entry, slot + 1) ? task : 0;
}

namespace plat {

std::vector<std::string> CommandLineWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

bool DosShellLine(const std::string& line, std::string* rest) {
    // The first word, as CommandLineWords takes it.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    std::string first;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); i++) {
        if (line[i] == '"') quoted = !quoted;
        else first += line[i];
    }
    std::string base = BaseName(first);
    if (base != "COMMAND.COM" && base != "COMMAND" && base != "CMD.EXE") return false;
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos || i + 2 > line.size() || line[i] != '/' || (line[i + 1] != 'c' && line[i + 1] != 'C'))
        return false;
    i += 2;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    size_t from = line.find_first_not_of(" \t", i);
    *rest = from == std::string::npos ? "" : line.substr(from);
    return true;
}

UINT StartProgram(const ProgramStart& start) {
    if (start.words.empty()) return 2;
    return start.shell ? StartShellLine(start.words[0], "COMMAND.COM", &start) : StartWords(start.words, &start);
}

int PollTaskExits() {
    int delivered = 0;
    if (!liveTasks) return 0;
    for (size_t s = 0; s < kTasks; s++) {
        if (!tasks[s].used) continue;
        int status;
        pid_t r = waitpid(tasks[s].pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) continue;
        DWORD code = r > 0 && WIFEXITED(status) ? (DWORD)WEXITSTATUS(status) : 0xFF;
        HTASK ended = TaskOf(s);
        std::vector<Notify> copy = notifies;   // a callback may unregister
        currentTask = ended;
        for (size_t i = copy.size(); i-- > 0;)
            if (copy[i].callback(NFY_EXITTASK, code)) break;
        currentTask = kOwnTask;
        tasks[s] = Task{};
        liveTasks--;
        delivered++;
    }
    return delivered;
}

bool TasksRunning() { return liveTasks > 0; }

}  // namespace plat
