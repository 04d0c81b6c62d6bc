// A text store in a temporary program directory: pool, swap file, the
// documents' buffers and the scratch pools, torn down after each test.
#pragma once

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "answers.h"
#include "plat/faults.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"

inline std::string MakeTempDir()
{
    char tmpl[] = "/tmp/vjtextstoreXXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

inline void RemoveTree(const std::string& dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
}

class TextStoreTest : public ::testing::Test {
protected:
    std::string dir;
    MessageAnswers answers;
    int poolKB = 80;  // 10 slots

    void SetUp() override
    {
        dir = MakeTempDir();
        std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir.c_str());
        std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", dir.c_str());
        ASSERT_EQ(AllocScratchBuffers(), 1);
        ASSERT_EQ(AllocSmallBuffers(), 1);
        ASSERT_EQ(AllocDocumentBuffers(), 1);
        ASSERT_EQ(InitTextPool(poolKB), 1);
        ASSERT_EQ(CreateSwapFile(), 1);
    }

    void TearDown() override
    {
        plat::ClearFileFaults();
        for (auto& d : DocumentTable) {
            FreeDocumentBlocks(&d);
            FreeZeroed(d.UndoGroups);
            d.UndoGroups = nullptr;
            d.Window = 0;
        }
        CloseSwapFile();
        FreeTextStore();
        FreeSmallBuffers();
        FreeScratchBuffers();
        SwapErrorPending = SwapSpaceWarning = 0;
        CommonSettings.SwapDir[0] = 0;
        ProgramDirectory[0] = 0;
        SetDebugLevel(0);
        RemoveTree(dir);
    }

    // A document in slot with a block table and no blocks.
    Document* OpenEmpty(int slot, const char* path = "/TMP/DOC.TXT")
    {
        Document* d = &DocumentTable[slot];
        std::strcpy(d->Pathname, path);
        ResetDocument(d);
        d->Window = HWND(100 + slot);
        EXPECT_EQ(AllocBlockTable(d), 1);
        return d;
    }

    // Appends a line record to block index i of the document.
    static bool AppendLine(Document* d, int i, const std::string& text, uint16_t flags = LINE_END_CRLF,
                           uint16_t rows = 1)
    {
        TextBlock* b = TouchBlock(d, &d->BlockTable[i]);
        if (!b || b->Used + LINE_HEADER_SIZE + text.size() > BLOCK_RECORD_BYTES) return false;
        LineRecord* r = BlockRecordAt(b, b->Used);
        r->Flags = flags;
        r->Length = uint16_t(text.size());
        r->Rows = rows;
        std::memcpy(LineText(r), text.data(), text.size());
        b->Used = uint16_t(b->Used + LINE_HEADER_SIZE + text.size());
        BlockEntry& e = d->BlockTable[i];
        SetEntryLines(e, EntryLines(e) + 1u);
        SetEntryRows(e, EntryRows(e) + rows);
        d->RowCount += rows;
        return true;
    }

    // The lines of block i, in order.
    static std::vector<std::string> BlockLines(Document* d, int i, std::vector<uint16_t>* flags = nullptr)
    {
        std::vector<std::string> out;
        TextBlock* b = TouchBlock(d, &d->BlockTable[i]);
        if (!b) return out;
        unsigned off = 0;
        for (int n = 0; n < EntryLines(d->BlockTable[i]); n++) {
            LineRecord* r = BlockRecordAt(b, off);
            out.emplace_back(LineText(r), LineLength(r));
            if (flags) flags->push_back(r->Flags);
            off += LINE_HEADER_SIZE + LineLength(r);
        }
        return out;
    }
};
