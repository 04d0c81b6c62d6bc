// Compiles the first line of the input as a search pattern under options
// taken from the first byte and matches it against every further line,
// checking that a match lies inside its line and on character boundaries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/wstr.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/searchset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    uint8_t options = data[0];
    SearchState.Case = options & 1;
    SearchState.Aimai = (options >> 1) & 1;
    SetLongestMatch((options >> 2) & 1);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t end = text.find('\n');
    std::string pattern = text.substr(0, end);
    static SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags = 0;
    if (!CompilePattern(compiled, PATTERN_CAPACITY, pattern.c_str(), &flags, nullptr)) return 0;
    static SearchUnit units[CONVERTED_ENTRIES];
    static int16_t offsets[CONVERTED_ENTRIES];
    for (size_t start = end == std::string::npos ? text.size() : end + 1; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start).substr(0, 2048);
        ConvertTextForMatch(units, offsets, line.data(), int16_t(line.size()), SearchState.Case);
        int16_t at = 0, length = 0;
        if (MatchPattern(compiled, units, offsets, &at, &length)) {
            if (at < 0 || length < 0 || size_t(at + length) > line.size()) abort();
            size_t i = 0;
            while (i < size_t(at)) i += (IsLeadByte(uint8_t(line[i])) || uint8_t(line[i]) == 0xFF) && i + 1 < line.size() ? 2 : 1;
            if (i != size_t(at)) abort();
        }
        start = stop + 1;
    }
    return 0;
}
