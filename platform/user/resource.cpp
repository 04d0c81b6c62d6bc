// The registry of resource tables and the look-up of resources in them.
//
// Each module's generated table registers itself when the module is loaded.
// An instance bound to a module finds that module's resources first; every
// instance then falls back to the tables in the order they were registered,
// the program's own first, so that look-ups from an instance the kernel has
// not bound still find the program's resources.  Handles are 1 + the index of
// the entry in a flat list of all entries.
#include "user/resources.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "plat/restable.h"

namespace {

struct Binding {
    HINSTANCE instance;
    std::string module;
};

// Function-local so that tables registered from static initialisers of other
// objects find the lists constructed.
std::vector<const plat::ResourceTable*>& Tables()
{
    static std::vector<const plat::ResourceTable*> tables;
    return tables;
}

std::vector<Binding>& Bindings()
{
    static std::vector<Binding> bindings;
    return bindings;
}

bool NameMatches(const plat::ResourceEntry& e, LPCSTR name)
{
    if (IS_INTRESOURCE(name)) return e.name == nullptr && e.id == (WORD)(uintptr_t)name;
    if (e.name == nullptr) {
        // "#123" names a numbered resource.
        return name[0] == '#' && (WORD)std::strtoul(name + 1, nullptr, 10) == e.id;
    }
    return strcasecmp(e.name, name) == 0;
}

HRSRC HandleOf(const plat::ResourceTable* table, size_t index)
{
    size_t base = 0;
    for (const plat::ResourceTable* t : Tables()) {
        if (t == table) return (HRSRC)(base + index + 1);
        base += t->count;
    }
    return 0;
}

HRSRC FindIn(const plat::ResourceTable* table, LPCSTR name, WORD type)
{
    for (size_t i = 0; i < table->count; ++i) {
        const plat::ResourceEntry& e = table->entries[i];
        if (e.type == type && e.data && NameMatches(e, name)) return HandleOf(table, i);
    }
    return 0;
}

}  // namespace

namespace plat {

bool RegisterResourceTable(const ResourceTable* table)
{
    for (const ResourceTable* t : Tables()) if (t == table) return true;
    Tables().push_back(table);
    return true;
}

void UnregisterResourceTable(const ResourceTable* table)
{
    auto& tables = Tables();
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i] == table) {
            tables.erase(tables.begin() + (long)i);
            return;
        }
    }
}

void BindResourceInstance(HINSTANCE instance, const char* module)
{
    for (Binding& b : Bindings()) {
        if (b.instance == instance) { b.module = module; return; }
    }
    Bindings().push_back(Binding{instance, module});
}

const ResourceEntry* ResourceEntryOf(HRSRC resource)
{
    size_t index = resource;
    if (index == 0) return nullptr;
    --index;
    for (const ResourceTable* t : Tables()) {
        if (index < t->count) return &t->entries[index];
        index -= t->count;
    }
    return nullptr;
}

const ResourceEntry* FindResourceEntry(HINSTANCE instance, LPCSTR name, WORD type)
{
    return ResourceEntryOf(FindResource(instance, name, MAKEINTRESOURCE(type)));
}

}  // namespace plat

namespace {

// The name of the table an instance's resources are in; empty for none.
std::string ModuleOfInstance(HINSTANCE instance)
{
    for (const Binding& b : Bindings()) if (b.instance == instance) return b.module;
    if (!instance) return std::string();
    // A loaded library's tables carry its name: "libvjwmac.so" is "vjwmac".
    char path[512];
    if (GetModuleFileName(instance, path, sizeof path) <= 0) return std::string();
    std::string fromFile = path;
    size_t slash = fromFile.rfind('/');
    if (slash != std::string::npos) fromFile = fromFile.substr(slash + 1);
    if (fromFile.compare(0, 3, "lib") == 0) fromFile = fromFile.substr(3);
    size_t dot = fromFile.find('.');
    if (dot != std::string::npos) fromFile.resize(dot);
    return fromFile;
}

}  // namespace

namespace plat {

int CountModuleResources(HINSTANCE instance, WORD type)
{
    std::string module = ModuleOfInstance(instance);
    int n = 0;
    for (const ResourceTable* table : Tables()) {
        if (module.empty() || strcasecmp(table->module, module.c_str()) != 0) continue;
        for (size_t i = 0; i < table->count; ++i)
            if (table->entries[i].type == type && table->entries[i].data) n++;
    }
    return n;
}

const ResourceEntry* ModuleResourceAt(HINSTANCE instance, WORD type, int index)
{
    std::string module = ModuleOfInstance(instance);
    for (const ResourceTable* table : Tables()) {
        if (module.empty() || strcasecmp(table->module, module.c_str()) != 0) continue;
        for (size_t i = 0; i < table->count; ++i) {
            const ResourceEntry& e = table->entries[i];
            if (e.type == type && e.data && index-- == 0) return &e;
        }
    }
    return nullptr;
}

}  // namespace plat

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type)
{
    if (!IS_INTRESOURCE(type)) return 0;
    WORD t = (WORD)(uintptr_t)type;
    std::string moduleName = ModuleOfInstance(instance);
    const char* module = moduleName.empty() ? nullptr : moduleName.c_str();
    if (module) {
        for (const plat::ResourceTable* table : Tables()) {
            if (strcasecmp(table->module, module) == 0) {
                if (HRSRC r = FindIn(table, name, t)) return r;
            }
        }
    }
    for (const plat::ResourceTable* table : Tables()) {
        if (HRSRC r = FindIn(table, name, t)) return r;
    }
    return 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
    return plat::ResourceEntryOf(resource) ? (HGLOBAL)resource : 0;
}

const void* LockResource(HGLOBAL resource)
{
    const plat::ResourceEntry* e = plat::ResourceEntryOf(resource);
    return e ? e->data : nullptr;
}

BOOL UnlockResource(HGLOBAL) { return FALSE; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

DWORD SizeofResource(HINSTANCE, HRSRC resource)
{
    const plat::ResourceEntry* e = plat::ResourceEntryOf(resource);
    return e ? (DWORD)e->size : 0;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    const plat::ResourceEntry* e = plat::FindResourceEntry(instance, MAKEINTRESOURCE(id), 6);
    if (e == nullptr) return 0;
    const char* s = (const char*)e->data;
    int n = 0;
    while (s[n] != '\0' && n < size - 1) {
        unsigned char c = (unsigned char)s[n];
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && (n + 1 >= size - 1 || s[n + 1] == '\0')) break;
        n += lead ? 2 : 1;
    }
    std::memcpy(buffer, s, (size_t)n);
    buffer[n] = '\0';
    return n;
}
