// Modules: shared libraries loaded by their original names, and the program
// itself as a module.
//
// "NAME.DLL" (any extension, any case) is libname.so in the program's
// directory, or in the directory the name gives.  A library is loaded once
// and counted; the last FreeLibrary calls its WEP(1) when it exports one, as
// the original did before unloading.  Ordinals: GetProcAddress with
// MAKEINTRESOURCE(n) finds the exported symbol ORDINAL_<n>.
#include "kernel/kernelint.h"
#include "plat/kernel.h"
#include "print/printers.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One slot of the module table. A null handle in a used slot marks a built-in driver, which has no
// library to close or search. The path is the key that makes a second load find the first, so it
// must be built the same way each time.
struct Module {
    void* handle;
    std::string path;   // disk path of the .so
    std::string name;   // upper-case module name ("VJWMAC")
    int usage;
    bool used;
};

// Module handles start above the program's own: slot 0 is 0x1010 and slot 63 is 0x1400. They stay
// well clear of the small error codes that LoadLibrary returns in the same type.
constexpr HINSTANCE kProgram = 0x1000;
constexpr size_t kModules = 64;
std::array<Module, kModules> modules;   // handle = kProgram + (slot + 1) * 16

// Turns a handle back into its slot: 0x1020 gives 0x20 / 16 - 1 = 1. The first test keeps the
// subtraction from going below zero. The program's own handle gives nullptr, so callers deal with
// it first.
Module* Find(HINSTANCE h) {
    if (h <= kProgram || (h - kProgram) % 16) return nullptr;
    size_t slot = (size_t)((h - kProgram) / 16 - 1);
    if (slot >= kModules || !modules[slot].used) return nullptr;
    return &modules[slot];
}

std::string Upper(std::string s) {
    // The cast matters: toupper is undefined for negative values, and bytes of 0x80 and up may be
    // negative as plain char.
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// "C:/x/VJWMAC.DLL" -> "VJWMAC"
std::string ModuleName(const std::string& name) {
    std::string base = name.substr(name.find_last_of("/\\:") == std::string::npos ? 0 : name.find_last_of("/\\:") + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    return Upper(base);
}

std::string ProgramName() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "VJW";
    // readlink writes no terminating NUL, so the length has to come from its result.
    return ModuleName(std::string(buf, (size_t)n));
}

}  // namespace

namespace plat {

HINSTANCE ProgramInstance() { return kProgram; }

}  // namespace plat

void* kern::LayerLibrarySymbol(const char* library, const char* symbol) {
    Dl_info self{};
    std::string path = ".";
    // dladdr reports the file that holds this very function, which gives the layer's directory
    // wherever it is installed.
    if (dladdr(reinterpret_cast<void*>(&kern::LayerLibrarySymbol), &self) && self.dli_fname) {
        path = self.dli_fname;
        size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }
    path += std::string("/") + library;
    // Clears any older error, so that the message printed below belongs to this call.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, symbol) : nullptr;
    if (!entry) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s\n", why ? why : (path + ": " + symbol + " is null").c_str());
    }
    return entry;
}

HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name || !*name) return DOSERR_FILE_NOT_FOUND;
    std::string given = name;
    kern::ToSlashes(&given);
    std::string moduleName = ModuleName(given);
    std::string dir;
    size_t slash = given.rfind('/');
    if (slash != std::string::npos) {
        kern::Resolved r;
        // The slash is kept in the part resolved, so that "/X.DLL" asks for "/" and not for an
        // empty name.
        if (kern::Resolve(given.substr(0, slash + 1).c_str(), &r) || !r.exists) return DOSERR_FILE_NOT_FOUND;
        dir = r.disk + "/";
    } else {
        dir = plat::ProgramDirectory();
    }
    std::string path = dir + "lib" + Lower(moduleName) + ".so";
    // The printing layer's drivers are built in: a module without a file
    // whose ordinals are the driver's entries.
    bool builtIn = given.size() > 4 && Lower(given.substr(given.size() - 4)) == ".drv" && plat::DriverEntry &&
                   plat::DriverEntry(given.c_str(), 90);
    // This key cannot equal the path of a real library, which ends in ".so".
    if (builtIn) path = "builtin:" + Lower(moduleName) + ".drv";
    for (size_t i = 0; i < kModules; i++) {
        if (modules[i].used && modules[i].path == path) {
            modules[i].usage++;
            return (HINSTANCE)(kProgram + (i + 1) * 16);
        }
    }
    struct stat st;
    // Checked before dlopen to tell a file that is absent from one that exists but will not load,
    // which returns 11.
    if (!builtIn && stat(path.c_str(), &st) != 0) {
        kern::Fail(DOSERR_FILE_NOT_FOUND);
        return DOSERR_FILE_NOT_FOUND;
    }
    // The slot is found before the library is opened, so a full table leaves nothing to close
    // again.
    size_t slot = kModules;
    for (size_t i = 0; i < kModules; i++) {
        if (!modules[i].used) {
            slot = i;
            break;
        }
    }
    if (slot == kModules) return DOSERR_NOT_ENOUGH_MEMORY;
    if (builtIn) {
        modules[slot] = Module{nullptr, path, moduleName, 1, true};
        return (HINSTANCE)(kProgram + (slot + 1) * 16);
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps one
    // module's exports from satisfying another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (const char* why = dlerror()) {
            std::string text = std::string("LoadLibrary: ") + why + "\n";
            OutputDebugString(text.c_str());
        }
        return 11;   // not a loadable library
    }
    modules[slot] = Module{handle, path, moduleName, 1, true};
    return (HINSTANCE)(kProgram + (slot + 1) * 16);
}

BOOL FreeLibrary(HINSTANCE h) {
    Module* m = Find(h);
    if (!m) return FALSE;
    if (--m->usage > 0) return TRUE;
    if (!m->handle) {
        *m = Module{};
        return TRUE;
    }
    // WEP must run before dlclose, while its code is still mapped. The slot is cleared last, so
    // the handle still resolves during the call.
    if (auto wep = reinterpret_cast<int (*)(int)>(dlsym(m->handle, "WEP"))) wep(1);
    dlclose(m->handle);
    *m = Module{};
    return TRUE;
}

FARPROC GetProcAddress(HINSTANCE h, LPCSTR name) {
    void* handle;
    if (h == kProgram || h == 0) {
        // A null name opens the program itself, with the libraries loaded along with it.
        handle = dlopen(nullptr, RTLD_NOW);
    } else {
        Module* m = Find(h);
        if (!m) return nullptr;
        if (!m->handle) {
            if (!IS_INTRESOURCE(name) || !plat::DriverEntry) return nullptr;
            // The stored name lost its extension and is upper case, so the driver's file name is
            // rebuilt: "ABC" becomes "abc.drv".
            return plat::DriverEntry((Lower(m->name) + ".drv").c_str(), (unsigned)(uintptr_t)name);
        }
        handle = m->handle;
    }
    if (!name) return nullptr;
    std::string symbol;
    // An ordinal travels as the pointer's value, not as text: 5 looks up "ORDINAL_5".
    if (IS_INTRESOURCE(name)) symbol = "ORDINAL_" + std::to_string((unsigned)(uintptr_t)name);
    else symbol = name;
    void* p = dlsym(handle, symbol.c_str());
    // Exact spelling wins, then all upper case, then all lower case. A mixed-case export is
    // therefore found only by its exact name.
    if (!p) p = dlsym(handle, Upper(symbol).c_str());
    if (!p) p = dlsym(handle, Lower(symbol).c_str());
    // Gives back only the reference taken above; the program stays loaded, so p remains valid.
    if (h == kProgram || h == 0) dlclose(handle);
    return reinterpret_cast<FARPROC>(p);
}

int GetModuleFileName(HINSTANCE h, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string disk;
    if (h == kProgram || h == 0) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return 0;
        disk.assign(buf, (size_t)n);
    } else if (Module* m = Find(h)) {
        disk = m->path;
    } else {
        return 0;
    }
    std::string program;
    // Converts one component at a time, starting past the leading '/'. For "/a/b" the passes take
    // "a" at 1 and "b" at 3, then i is 5 and the loop ends.
    size_t i = 1;
    while (i <= disk.size()) {
        size_t j = disk.find('/', i);
        if (j == std::string::npos) j = disk.size();
        program += "/" + kern::DiskToProgram(disk.substr(i, j - i));
        i = j + 1;
    }
    // Leaves room for the NUL: a size of 5 copies at most 4 bytes. The count returned leaves the
    // NUL out.
    int n = (int)program.size() < size - 1 ? (int)program.size() : size - 1;
    std::memcpy(buffer, program.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (!name || IS_INTRESOURCE(name)) return kProgram;
    // Directory and extension are dropped before comparing, so modules of the same name from two
    // directories look alike here and the lower slot wins. The usage count is not raised.
    std::string wanted = ModuleName(name);
    if (wanted == ProgramName() || wanted == "VJW") return kProgram;
    for (size_t i = 0; i < kModules; i++)
        if (modules[i].used && modules[i].name == wanted) return (HMODULE)(kProgram + (i + 1) * 16);
    return 0;
}

int GetModuleUsage(HINSTANCE h) {
    if (h == kProgram) return 1;
    Module* m = Find(h);
    return m ? m->usage : 0;
}

// The procedure is callable as it is, so no thunk is made and FreeProcInstance has nothing to
// release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

void FreeProcInstance(FARPROC) {}
