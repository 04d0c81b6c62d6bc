// Look-ups in the command table: by id, by name, by handler and, for the
// key-macro player, by the checksum of the name.
#include "editing/commands.h"

#include <cstring>

// Finds rows of the command table by linear scan, since the rows are sorted neither by id nor by
// handler. Most scans stop at the terminator row, whose Id is 0; the checksum search instead
// counts rows and needs BuildCommandNameChecksums to have run first.
[[maybe_unused]] static const char Version[] = "@(#)cmdlookup.cpp version=1";

uint8_t CommandNameChecksums[COMMAND_COUNT + 1];

static uint8_t NameChecksum(const char* name)
{
    // The sum is kept modulo 256, so different names can collide; "ab" and "ba" both give 195.
    unsigned sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) sum += *p;
    return uint8_t(sum);
}

int16_t CommandRowFromId(int id)
{
    if (id <= 0) return -1;
    for (int i = 0; CommandTable[i].Id; i++)
        if (CommandTable[i].Id == id) return int16_t(i);
    return -1;
}

static int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

uint16_t CommandIdFromName(const char* name)
{
    if (!name || !*name) return 0;
    for (int i = 0; CommandTable[i].Id; i++) {
        const char* n = CommandTextPool + CommandTable[i].Name;
        // The first letter must match exactly, while later letters ignore ASCII case: "BLOCKCOPY"
        // finds BlockCopy, "blockcopy" does not.
        if (n[0] != name[0]) continue;
        int k = 1;
        while (n[k] && AsciiLower(uint8_t(n[k])) == AsciiLower(uint8_t(name[k]))) k++;
        if (!n[k] && !name[k]) return CommandTable[i].Id;
    }
    return 0;
}

// The terminator row counts as valid because its texts are empty strings.
static bool ValidRow(int row) { return row >= 0 && row <= COMMAND_COUNT; }

const char* CommandNameFromRow(int row)
{
    return ValidRow(row) ? CommandTextPool + CommandTable[row].Name : "";
}

const char* CommandDescriptionFromRow(int row)
{
    return ValidRow(row) ? CommandTextPool + CommandTable[row].Description : "";
}

const char* CommandLabelFromRow(int row)
{
    return ValidRow(row) ? CommandTextPool + CommandTable[row].Label : "";
}

int16_t CommandRowFromHandler(CommandHandler handler)
{
    if (!handler) return -1;
    for (int i = 0; CommandTable[i].Id; i++)
        if (CommandTable[i].Handler == handler) return int16_t(i);
    return -1;
}

void BuildCommandNameChecksums()
{
    for (int i = 0; i <= COMMAND_COUNT; i++)
        CommandNameChecksums[i] = NameChecksum(CommandTextPool + CommandTable[i].Name);
}

int16_t CommandRowFromNameChecksum(const char* name)
{
    if (!name) return -1;
    uint8_t sum = NameChecksum(name);
    // Candidates are scanned upward from the last one taken: a player asks
    // for the rows of one macro over and over.
    static int last = 0;
    // The modulo wraps the scan round, so each row but the terminator is tried once wherever it
    // starts.
    for (int step = 0; step < COMMAND_COUNT; step++) {
        int i = (last + step) % COMMAND_COUNT;
        // The checksum only filters cheaply; strcmp, which is case sensitive, decides.
        if (CommandNameChecksums[i] == sum && strcmp(CommandTextPool + CommandTable[i].Name, name) == 0) {
            last = i;
            return int16_t(i);
        }
    }
    return -1;
}
