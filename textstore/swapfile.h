// The swap file: one hidden temporary file that holds evicted text blocks
// in 8,192-byte blocks, block n at n x 8,192.  Numbers are handed out
// lowest-free-first and freed when a block is read back; the file never
// shrinks and is deleted at exit.  A block that cannot be written stays in
// memory; a read error is offered for retry; the free space of its drive is
// watched.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// Block numbers the file may hold: below BLOCK_NUMBER_NONE, the marker of
// lost text, which is 8 TB of blocks: the disk fills first.  The map of
// used numbers starts at SWAP_BITMAP_BYTES and grows with the file.
inline constexpr int SWAP_BITMAP_BYTES = 4000;
inline constexpr int SWAP_BLOCK_LIMIT = int(BLOCK_NUMBER_NONE);
// WriteSwapBlock's answers when no number could be had (the map could not
// grow) or the block could not be written (its disk is full): nothing was
// stored, the user was told, no question asked, and the block is still the
// caller's.
inline constexpr int SWAP_NO_NUMBER = -2;
inline constexpr int SWAP_NOT_WRITTEN = -3;

// Set by the swap file when a block cannot be written or read back
// (SwapErrorPending) or its disk runs low (SwapSpaceWarning); the frame
// clears both when the program is restored from an icon.  While either is
// set the Esc poll answers 1.
extern int SwapErrorPending;
extern int SwapSpaceWarning;
// Set by the swap file and the loader while their message is up; document
// windows do not paint meanwhile.
extern int SwapMessageShowing;

int CreateSwapFile();
void CloseSwapFile();
int AllocSwapBlock();       // -1 when no number can be had
void FreeSwapBlock(int n);
void UseSwapBlock(int n);
// The number written to; SWAP_NO_NUMBER or SWAP_NOT_WRITTEN (with a
// message) when the block could not be stored.
int WriteSwapBlock(const TextBlock* block);
int ReadSwapBlock(TextBlock* block, int n);
// Reads block n as ReadSwapBlock does but leaves it in the file, its
// number still used: a copy for reading only.
int CopySwapBlock(TextBlock* block, int n);
// Blocks n to n + count - 1 copied in one transfer.
int CopySwapBlocks(TextBlock* blocks, int n, int count);
// Writes count blocks (at most SWAP_RUN_BLOCKS) to the first count free
// numbers when they follow each other, in one transfer, and marks them
// used: the first number.  -1, with nothing marked and no question asked,
// when there is no such run or the transfer fails (the caller then goes
// block by block, with the retry questions).  The free-space watch is left
// to the caller, once its tables say where the blocks are: its warning
// runs a message loop.
inline constexpr int SWAP_RUN_BLOCKS = 8;
int WriteSwapRun(const TextBlock* const* blocks, int count);
void CheckSwapSpace();
// Whether the swap drive had 1 MB or less free at the last reading, and the
// user was warned: reading on waits, rather than fill it and bring the
// warning every few blocks.
bool SwapSpaceLow();
// How many low-space warnings and write failures the user has been shown:
// a long run that sees it grow stops, rather than bring the next one.
int SwapWarningsShown();
void ResetSwapSpaceCheck();
int64_t SwapFreeBytes();

// State for tests and diagnostics.
const char* SwapFilePath();
int SwapBlockCount();
int SwapCheckCountdown();
