// Search settings and histories: the [SEARCH] section of VJW.INI.
#pragma once

#include <cstdint>

struct Profile;

// Allocates the search buffers and reads [SEARCH]; 1, or 0 when an
// allocation failed.
int16_t InitSearch(Profile* profile);
void SaveSearchSettings(Profile* profile);
void FreeSearch();
