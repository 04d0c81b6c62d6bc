// Shift-JIS <-> UTF-8 and name resolution on arbitrary bytes: no crash, and
// what converts one way converts back to the same Shift-JIS.
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string utf8, sjis, back;
    if (plat::SjisToUtf8(bytes, &utf8) && !plat::Utf8ToSjis(utf8, &sjis)) std::abort();
    // A few Unicode characters have a Shift-JIS form that reads back as a
    // sibling (U+00A3 becomes 0x8192, which reads as U+FFE1): what comes back
    // must convert to the same bytes again.
    if (plat::Utf8ToSjis(bytes, &sjis)) {
        std::string again;
        if (!plat::SjisToUtf8(sjis, &back) || !plat::Utf8ToSjis(back, &again) || again != sjis) std::abort();
    }
    if (size < 300) {
        std::string name(bytes);
        name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
        char out[256];
        plat::CanonicalName(name.c_str(), out, sizeof out);
    }
    return 0;
}
