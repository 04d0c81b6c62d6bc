// The text store of a benchmark on the headless backend: settings reset,
// the swap file in the given folder, no questions on opening, boxes answered
// with Enter, the buffers, the text pool and the swap file made.
#pragma once

#include "plat/headless.h"
#include "textstore/document.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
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

// Loads the Shift-JIS file whole into the first document slot, dropping what
// the slot held; null when it cannot be read.
inline Document* LoadWhole(const char* path) {
    Document* doc = &DocumentTable[0];
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    FreeDocumentBlocks(doc);
    doc->KanjiCode = KANJI_SJIS;
    if (!LoadDocument(path, doc) || !LoadUpToRow(doc, -1)) return nullptr;
    return doc;
}

}  // namespace benchstore
