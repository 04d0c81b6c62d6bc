// Small fakes of the services of the folders above the one a test program
// links, one file per folder (tests/fakes/<folder>_fake.cpp), so that the
// tests of a lower folder link what they test.  What the fakes record.
#pragma once

#include <cstdint>
#include <string>

struct FakeServiceCalls {
    int redraws = 0;
    int eventMacros = 0;
    int listRefreshes = 0;
    int escapePressed = 0;   // what IsEscapePressed answers
    uint16_t helpContext = 0;
    std::string status;      // the last status message
};
extern FakeServiceCalls FakeCalls;
