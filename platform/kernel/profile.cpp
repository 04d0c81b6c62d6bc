// The platform's own profile strings: WIN.INI (in the user's configuration
// directory) and named INI files, read and written as the original did.
//
// Parsing: "[section]" lines open a section; "key=value" lines inside hold
// values; section and key names compare without regard to ASCII case, with
// blanks around them ignored; blanks around a value are dropped, and a value
// wholly inside matching single or double quotes loses the quotes.  Lines
// starting with ';' and lines without '=' are kept but never match.  The file
// is read on every call.  A write rewrites the file through a temporary file
// beside it, so a failed write leaves the old file whole; the file's line
// ends (CR LF unless it used LF alone) are kept.
#include "kernel/kernelint.h"
#include "plat/kernel.h"
#include "print/printers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string winIni;   // set by SetWinIniPath; empty: the default

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    return kern::SameNameIgnoringCase(a, b);
}

struct Line {
    std::string text;   // without its line end
    enum Kind { Other, Section, Key } kind;
    std::string name;   // section or key name, trimmed
};

struct IniFile {
    std::vector<Line> lines;
    bool crlf = true;
};

Line Classify(const std::string& text) {
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        return {text, Line::Section, Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1))};
    }
    if (t.empty() || t[0] == ';') return {text, Line::Other, {}};
    size_t eq = t.find('=');
    if (eq == std::string::npos) return {text, Line::Other, {}};
    return {text, Line::Key, Trim(t.substr(0, eq))};
}

std::string ValueOf(const Line& line) {
    std::string v = Trim(line.text.substr(line.text.find('=') + 1));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return v;
}

// A name without a directory lives in the Windows directory.
std::string FilePath(const char* file) {
    std::string name = file ? file : "";
    kern::ToSlashes(&name);
    if (name.find('/') != std::string::npos || (name.size() >= 2 && name[1] == ':')) return name;
    char dir[kern::kPathBuffer];
    GetWindowsDirectory(dir, sizeof dir);
    return std::string(dir) + "/" + name;
}

bool Load(const std::string& path, IniFile* ini, kern::Resolved* r) {
    if (kern::Resolve(path.c_str(), r)) return false;
    // A missing file is an empty one; so is what is not a regular file (a
    // FIFO would hold the caller in open(), a device would never end).
    if (!r->exists || !S_ISREG(r->st.st_mode)) return true;
    int fd = open(r->disk.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    std::string data;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, (size_t)n);
    close(fd);
    size_t lf = data.find('\n');
    ini->crlf = lf == std::string::npos || (lf > 0 && data[lf - 1] == '\r');
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string text = data.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        ini->lines.push_back(Classify(text));
        start = end + 1;
    }
    return true;
}

bool Save(const kern::Resolved& r, const IniFile& ini) {
    std::string data;
    const char* eol = ini.crlf ? "\r\n" : "\n";
    for (const Line& l : ini.lines) data += l.text + eol;
    // The configuration directory is made on first use.
    for (size_t slash = r.disk.find('/', 1); slash != std::string::npos; slash = r.disk.find('/', slash + 1))
        mkdir(r.disk.substr(0, slash).c_str(), 0777);
    // The temporary file is made as every file the program makes: new, never
    // through a name someone else put there first (a link is not followed),
    // private until it holds the whole text.  A name taken (left by a write
    // that died, or planted) is passed over for the next one.
    std::string temp;
    int fd = -1;
    for (int n = 0; n < 100 && fd < 0; n++) {
        temp = r.disk + ".vjtmp" + (n ? std::to_string(n) : "");
        fd = kern::CreateNewFile(temp, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        kern::FailErrno();
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            kern::FailErrno();
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += (size_t)n;
    }
    if (!kern::TakeMode(fd, &r)) {
        kern::FailErrno();
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (close(fd) != 0 || rename(temp.c_str(), r.disk.c_str()) != 0) {
        kern::FailErrno();
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Index of the section's header line, or -1.
long FindSection(const IniFile& ini, const char* section) {
    for (size_t i = 0; i < ini.lines.size(); i++)
        if (ini.lines[i].kind == Line::Section && SameIgnoringCase(ini.lines[i].name, section)) return (long)i;
    return -1;
}

// One past the section's last line.
size_t SectionEnd(const IniFile& ini, long header) {
    size_t i = (size_t)header + 1;
    while (i < ini.lines.size() && ini.lines[i].kind != Line::Section) i++;
    return i;
}

// Copies a list of NUL-terminated names ended by another NUL; cut short, it
// ends with two NULs at the buffer's end and answers size - 2.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
    if (size < 2) {
        if (size == 1) buffer[0] = 0;
        return 0;
    }
    int at = 0;
    for (const std::string& n : names) {
        if (at + (int)n.size() + 1 > size - 1) {
            int room = size - 2 - at;
            if (room > 0) std::memcpy(buffer + at, n.data(), (size_t)room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + at, n.c_str(), n.size() + 1);
        at += (int)n.size() + 1;
    }
    buffer[at] = 0;
    return at;
}

int CopyValue(const std::string& value, LPSTR buffer, int size) {
    if (size <= 0) return 0;
    int n = (int)value.size() < size - 1 ? (int)value.size() : size - 1;
    std::memcpy(buffer, value.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

}  // namespace

namespace plat {

void SetWinIniPath(const char* path) { winIni = path ? path : ""; }

const char* WinIniPath() {
    static std::string path;
    if (!winIni.empty()) {
        path = winIni;
    } else if (const char* env = std::getenv("VJ_WININI"); env && *env) {
        path = env;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        path = std::string(xdg) + "/vj/win.ini";
    } else {
        const char* home = std::getenv("HOME");
        path = std::string(home && *home ? home : "/tmp") + "/.config/vj/win.ini";
    }
    return path.c_str();
}

}  // namespace plat

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    IniFile ini;
    kern::Resolved r;
    Load(FilePath(file), &ini, &r);
    if (!section) {
        std::vector<std::string> names;
        for (const Line& l : ini.lines)
            if (l.kind == Line::Section) names.push_back(l.name);
        return CopyList(names, buffer, size);
    }
    long header = FindSection(ini, section);
    if (!key) {
        std::vector<std::string> names;
        if (header >= 0)
            for (size_t i = (size_t)header + 1; i < SectionEnd(ini, header); i++)
                if (ini.lines[i].kind == Line::Key) names.push_back(ini.lines[i].name);
        return CopyList(names, buffer, size);
    }
    if (header >= 0) {
        for (size_t i = (size_t)header + 1; i < SectionEnd(ini, header); i++)
            if (ini.lines[i].kind == Line::Key && SameIgnoringCase(ini.lines[i].name, key))
                return CopyValue(ValueOf(ini.lines[i]), buffer, size);
    }
    return CopyValue(Trim(defaultValue ? defaultValue : ""), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
    char value[64];
    const char* marker = "\x01";   // a default no file holds, to tell a missing key
    GetPrivateProfileString(section, key, marker, value, sizeof value, file);
    if (std::strcmp(value, marker) == 0) return (UINT)defaultValue;
    const char* p = value;
    bool negative = *p == '-';
    if (negative) p++;
    long n = 0;
    while (*p >= '0' && *p <= '9' && n < 0x7FFFFFFF / 10) n = n * 10 + (*p++ - '0');
    return (UINT)(negative ? -n : n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) return FALSE;
    IniFile ini;
    kern::Resolved r;
    if (!Load(FilePath(file), &ini, &r)) return FALSE;
    long header = FindSection(ini, section);
    if (!key) {   // removes the section
        if (header < 0) return TRUE;
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + (long)SectionEnd(ini, header));
        return Save(r, ini);
    }
    std::string line = std::string(key) + "=" + (value ? value : "");
    if (header < 0) {
        if (!value) return TRUE;
        if (!ini.lines.empty() && !Trim(ini.lines.back().text).empty()) ini.lines.push_back({"", Line::Other, {}});
        ini.lines.push_back({"[" + std::string(section) + "]", Line::Section, section});
        ini.lines.push_back(Classify(line));
        return Save(r, ini);
    }
    size_t end = SectionEnd(ini, header);
    for (size_t i = (size_t)header + 1; i < end; i++) {
        if (ini.lines[i].kind == Line::Key && SameIgnoringCase(ini.lines[i].name, key)) {
            if (value) ini.lines[i] = Classify(line);
            else ini.lines.erase(ini.lines.begin() + (long)i);
            return Save(r, ini);
        }
    }
    if (!value) return TRUE;
    // After the section's last non-blank line.
    size_t at = end;
    while (at > (size_t)header + 1 && Trim(ini.lines[at - 1].text).empty()) at--;
    ini.lines.insert(ini.lines.begin() + (long)at, Classify(line));
    return Save(r, ini);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    // Without a printer of the user's own, [windows] device= names the
    // printing layer's default printer.
    if (section && key && strcasecmp(section, "windows") == 0 && strcasecmp(key, "device") == 0 &&
        plat::DefaultDeviceEntry && buffer && size > 0) {
        char own[256];
        GetPrivateProfileString(section, key, "", own, sizeof own, plat::WinIniPath());
        if (!own[0]) {
            std::string entry = plat::DefaultDeviceEntry();
            std::snprintf(buffer, (size_t)size, "%s", entry.c_str());
            return (int)strnlen(buffer, (size_t)size);
        }
    }
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, plat::WinIniPath());
}

int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return (int)GetPrivateProfileInt(section, key, defaultValue, plat::WinIniPath());
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, plat::WinIniPath());
}
