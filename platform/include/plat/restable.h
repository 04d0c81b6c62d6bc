// The table of resources that rcgen writes for a module (the program or a
// library), and its registration with the platform.  Each generated source
// registers its table when the module is loaded; FindResource looks there.
#pragma once

#include <cstddef>
#include <cstdint>
#include "win/types.h"

namespace plat {

struct ResourceEntry {
    uint16_t type;              // RT_DIALOG, RT_MENU, RT_STRING, RT_ICON, RT_CURSOR, RT_BITMAP
    uint16_t id;                // when name is null
    const char* name;           // upper case; null for a numbered resource
    const unsigned char* data;  // templates in the original byte layout; files verbatim
    size_t size;
};

struct ResourceTable {
    const char* module;         // "vjw", "vjwmac", "test"...
    const ResourceEntry* entries;
    size_t count;
};

// Adds a module's table; the first table registered by the program itself is
// also the one that instance 0 and unbound instances find.  Returns true.
bool RegisterResourceTable(const ResourceTable* table);
// Removes a table when its module is unloaded (the generated code does this
// from a static destructor, so a freed library leaves no dangling table).
void UnregisterResourceTable(const ResourceTable* table);

// Makes FindResource of instance look in the table of module first (the
// kernel binds a library's instance when it loads it).
void BindResourceInstance(HINSTANCE instance, const char* module);

}  // namespace plat
