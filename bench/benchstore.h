// The text store of a benchmark on the headless backend: settings reset,
// the swap file in the given folder, no questions on opening, boxes answered
// with Enter, the buffers, the text pool and the swap file made.
#pragma once

#include "plat/headless.h"
#include "textstore/document.h"
#include "textstore/linereader.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "win.h"

namespace benchstore {

inline void Start(const char* swapDir) {
    ResetCommonSettings();
    std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", swapDir);
    CommonSettings.QueryOpenBinary = CommonSettings.QueryOpenNew = CommonSettings.FileUsedOtherApp = 0;
    plat::HeadlessUse();
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    AllocScratchBuffers();
    AllocSmallBuffers();
    AllocDocumentBuffers();
    AllocReadBuffers();
    InitTextPool(CommonSettings.TextBuffer);
    CreateSwapFile();
}

}  // namespace benchstore
