// Opening documents in windows: the one road by which a file, an untitled
// document, an editing buffer or a second view gets a document window.
#pragma once

#include <cstdint>

enum : int {
    OPEN_FILE = 0,
    OPEN_EXISTING = 1,
    OPEN_CUT_BUFFER = 2,
    OPEN_BOX_CUT_BUFFER = 3,
    OPEN_LINE_DELETE_BUFFER = 4,
    OPEN_AS_EUC = 5,
    OPEN_AS_SJIS = 6,
    OPEN_SECOND_WINDOW = 7,
    OPEN_EXISTING_AT_PLACE = 8,
    OPEN_AS_JIS = 9,
    OPEN_FILE_LIST = 10,
};

enum : int { OPENDOC_DONE = 0, OPENDOC_MISSING = 1, OPENDOC_NO_SLOT = 2, OPENDOC_FAILED = 3 };

// line: logical line for the cursor, -1 none; for a second window its low
// 16 bits are the slot.
int OpenDocument(const char* path, int mode, int32_t line);
