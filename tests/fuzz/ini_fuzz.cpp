// Feeds the INI reader arbitrary bytes: open, look-ups, line walks, changes
// and a save of the changed image, which must read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "textstore/profile.h"

// Files live in a directory of their own: name look-ups stay short.
static std::string TempPath(const char* name)
{
    // The initialiser runs once per process, so both files share one directory. mkdtemp fills in
    // the template in place, which is why it is a writable array; if it fails, /tmp is used.
    static std::string dir = [] {
        char tmpl[] = "/tmp/vj-ini-fuzz-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir + "/" + name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string in = TempPath("IN.INI");
    static const std::string out = TempPath("OUT.INI");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Names for look-ups come from the input's first bytes.
    char section[16] = "Mode";
    char key[16] = "Key";
    if (size > 2) {
        size_t n = data[0] % 8, m = data[1] % 8;
        std::snprintf(section, sizeof section, "%.*s", int(n), reinterpret_cast<const char*>(data) + 2);
        // Both names are 0 to 7 characters long. The modulo keeps the key's start inside the
        // input: with size 5 and n 7 it starts at 2 + 7 % 3 = 3.
        std::snprintf(key, sizeof key, "%.*s", int(m), reinterpret_cast<const char*>(data) + 2 + n % (size - 2));
    }

    Profile* p = ProfileOpen(in.c_str());
    if (p) {
        char buf[PROFILE_LINE_SIZE];
        char small[7];
        ProfileGetString(p, section, key, buf, sizeof buf);
        ProfileGetString(p, "", key, small, sizeof small);
        for (int r = ProfileFirstLine(p, section, buf), i = 0; r && i < 2000; r = ProfileNextLine(p, buf), i++) {
        }
        ProfileFirstLine(p, "Mode", buf);
        ProfileSetString(p, section, key, "value");
        ProfileSetString(p, "", "k2", section);
        // Only a non-empty key of ASCII letters and digits is held to reading back below; for
        // other keys the calls just have to survive.
        bool plainKey = *key != 0;
        for (const char* c = key; *c; c++)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) plainKey = false;
        bool set = ProfileSetString(p, "New", key, "x");
        ProfileGetString(p, "New", key, buf, sizeof buf);
        // The last run's output goes first, so what is opened below can only come from this save.
        std::remove(out.c_str());
        if (ProfileSave(p, out.c_str())) {
            Profile* q = ProfileOpen(out.c_str());
            if (q) {
                // A plain key that was set to "x" must still give a non-empty value after the save
                // and reopening.
                if (plainKey && set && !ProfileGetString(q, "New", key, buf, sizeof buf)) __builtin_trap();
                ProfileClose(q);
            }
        }
    }
    return 0;
}
