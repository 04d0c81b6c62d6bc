// Multimedia services the system uses: the millisecond clock and sounds.
#pragma once

#include "win/types.h"

DWORD timeGetTime();       // the same clock as GetTickCount

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
