// Dialog templates of any bytes: the reader refuses what is cut short and
// never reads past the given size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/user/dialogtemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly size bytes, so that a read past it is caught.
    std::vector<uint8_t> copy(data, data + size);
    plat::DialogTemplate t;
    if (plat::ParseDialogTemplate(copy.data(), copy.size(), &t)) {
        volatile size_t n = 0;
        for (const plat::DialogItem& item : t.items) n += item.text.size() + item.className.size() + item.data.size();
        (void)n;
    }
    return 0;
}
