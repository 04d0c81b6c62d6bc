// WinHelp, ShellExecute and ExtractIcon: handing a help file or a document
// to the desktop's viewer, and icons of program files.  A WinHelp file
// (".HLP") with an HTML page of its name beside it opens as that page, at
// the topic's anchor.  The file is looked up as the file layer finds names;
// a missing file is reported to the user, as the original's help program
// did; a viewer is started without a shell, so a name can never become a
// command.
#include "user/wm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "backend/backend.h"
#include "plat/headless.h"
#include "plat/unicode.h"

extern char** environ;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) __attribute__((weak));

namespace plat {
static HeadlessHelpRequest lastHelp;
HeadlessHelpRequest HeadlessLastHelp() { return lastHelp; }
}  // namespace plat

namespace {

bool FindFile(LPCSTR name, std::string* path) {
    if (!name || !*name)
        return false;
    OFSTRUCT of = {};
    if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) {
        if (access(name, R_OK) != 0)
            return false;
        *path = name;
        return true;
    }
    *path = of.szPathName;
    return true;
}

// The desktop's viewer: xdg-open when it is on the PATH.
bool Viewer(std::string* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) {
            *program = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool Launch(const std::string& program, const std::string& file) {
    std::string utf8;
    if (!plat::SjisToUtf8(file, &utf8))
        utf8 = file;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(utf8.c_str()), nullptr};
    pid_t pid;
    return posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

// A help file of the old kind (".HLP") with an HTML page of the same name
// beside it: the page's path.
bool HtmlBeside(LPCSTR helpFile, std::string* path) {
    std::string name = helpFile ? helpFile : "";
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".HLP") != 0)
        return false;
    name.replace(name.size() - 4, 4, ".html");
    return FindFile(name.c_str(), path);
}

// A file: URL of a path, the bytes outside the unreserved set escaped.
std::string FileUrl(const std::string& path) {
    std::string utf8;
    if (!plat::SjisToUtf8(path, &utf8))
        utf8 = path;
    std::string url = "file://";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || std::strchr("/._-~", c)) {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void Tell(HWND owner, const std::string& text) {
    if (MessageBox)
        MessageBox(owner, text.c_str(), "ヘルプ", 0x0030);   // MB_ICONEXCLAMATION
    else
        MessageBeep(0);
}

}  // namespace

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    plat::lastHelp.file = helpFile ? helpFile : "";
    plat::lastHelp.command = command;
    plat::lastHelp.key = command == HELP_PARTIALKEY && data ? reinterpret_cast<const char*>(data) : "";
    plat::lastHelp.data = command == HELP_PARTIALKEY ? 0 : uint32_t(data);
    plat::lastHelp.target.clear();
    if (command == HELP_QUIT)
        return TRUE;
    std::string path;
    std::string target;
    if (HtmlBeside(helpFile, &path)) {
        // The page at the topic of the context, at its index for a keyword.
        target = FileUrl(path);
        if (command == HELP_CONTEXT) target += "#context-" + std::to_string(uint32_t(data));
        else if (command == HELP_PARTIALKEY) target += "#index";
        plat::lastHelp.target = target;
    } else if (FindFile(helpFile, &path)) {
        target = path;
    } else {
        Tell(hwnd, std::string("ヘルプ ファイル ") + (helpFile ? helpFile : "") + " が見つかりません。");
        return FALSE;
    }
    if (plat::CurrentBackend() == plat::HeadlessBackend())
        return TRUE;
    std::string viewer;
    if (!Viewer(&viewer) || !Launch(viewer, target)) {
        Tell(hwnd, "ヘルプを表示するプログラムがありません。");
        return FALSE;
    }
    return TRUE;
}

HINSTANCE ShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, int) {
    if (!file)
        return 2;
    // '\' separators become '/'; a trail byte 0x5C stays what it is.
    std::string name = file;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsDBCSLeadByte(BYTE(name[i]))) {
            ++i;
            continue;
        }
        if (name[i] == '\\')
            name[i] = '/';
    }
    std::string path;
    if (!FindFile(name.c_str(), &path))
        return 2;    // file not found
    if (plat::CurrentBackend() == plat::HeadlessBackend())
        return 33;
    std::string viewer;
    if (!Viewer(&viewer))
        return 31;   // no association
    return Launch(viewer, path) ? 33 : 31;
}

namespace plat {

bool FileExistsForIcons(const char* name)
{
    std::string path;
    return FindFile(name, &path);
}

// The whole file into bytes: its size, 0 when it is larger than limit (then
// nothing is read), -1 when it cannot be opened.
int ReadFileForIcons(const char* name, long limit, std::vector<uint8_t>* bytes)
{
    std::string path;
    bytes->clear();
    if (!FindFile(name, &path)) return -1;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > limit || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return size < 0 ? -1 : 0;
    }
    bytes->resize(size_t(size));
    size_t got = size ? std::fread(bytes->data(), 1, size_t(size), f) : 0;
    std::fclose(f);
    bytes->resize(got);
    return int(got);
}

}  // namespace plat
