// Print formats: the nine stored formats of [Print1]..[Print9], the working
// copy and the preview placement of [Print].
#include "shell/print/formats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "shell/print/printer.h"
#include "textstore/errorlog.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

// Carries print formats between the profile and a block of nine records. The row tables hold fixed
// addresses, so each section passes through the one working record: loading reads into it, repairs
// the values and copies it to a slot; saving copies a slot back into it and writes it out.
// Switches take a detour through a byte array in both directions. Loading must come first because
// it allocates the block, and saving must come before freeing, which drops it.
[[maybe_unused]] static const char Version[] = "@(#)formats.cpp version=2";

PrintFormatStoreRecord PrintFormatStore = {};

// An alias, not a copy: the tables below take field addresses through it, so a format is read or
// written by moving it into this record.
static PrintFormat& W = PrintFormatStore.Working;

// The integer rows take unsigned words while the record has signed ones; the highest bound in the
// tables, 10,099, reads the same either way.
static uint16_t* U(int16_t* field) { return reinterpret_cast<uint16_t*>(field); }

// [Print]: the preview placement.
static const ProfileBoolRow PlacementBools[] = {
    {"LayoutMax", &PrintFormatStore.LayoutMax, 0},
    {nullptr, nullptr, 0},
};
// The numbers are lowest, highest and default value. The row of nulls ends the table, since no
// length is passed along with it.
static const ProfileIntRow PlacementInts[] = {
    {"LayoutWidth", &PrintFormatStore.LayoutWidth, 10, 2000, 400},
    {"LayoutHeight", &PrintFormatStore.LayoutHeight, 10, 2000, 300},
    {"LayoutX", &PrintFormatStore.LayoutX, 0, 2000, 0},
    {"LayoutY", &PrintFormatStore.LayoutY, 0, 2000, 0},
    {nullptr, nullptr, 0, 0, 0},
};

// The switches are words in the record and bytes in the profile rows: they
// pass through this staging array.
struct SwitchRow {
    const char* Key;
    int16_t PrintFormat::*Field;
    uint8_t Default;
};
// A row's position is also its index in SwitchValues. The staging array and the profile rows take
// their size from this table, so a new switch needs only a new row here.
static const SwitchRow Switches[] = {
    {"Number", &PrintFormat::Number, 0},       {"Frame", &PrintFormat::Frame, 0},
    {"TouKin", &PrintFormat::TouKin, 0},       {"MatuKin", &PrintFormat::MatuKin, 0},
    {"Wordrap", &PrintFormat::Wordrap, 0},     {"Ami", &PrintFormat::Ami, 0},
    {"AmiNotTop", &PrintFormat::AmiNotTop, 1}, {"AmiCmtRight", &PrintFormat::AmiCmtRight, 1},
    {"Kumimoji", &PrintFormat::Kumimoji, 1},   {"HeaderRule", &PrintFormat::HeaderRule, 0},
    {"FooterRule", &PrintFormat::FooterRule, 0}, {"Memo", &PrintFormat::Memo, 0},
    {"Italic1", &PrintFormat::Italic1, 0},     {"Italic2", &PrintFormat::Italic2, 0},
    {"Italic3", &PrintFormat::Italic3, 0},     {"Bold1", &PrintFormat::Bold1, 0},
    {"Bold2", &PrintFormat::Bold2, 0},         {"Bold3", &PrintFormat::Bold3, 0},
    {"CaptionPrint", &PrintFormat::CaptionPrint, 0},
};
inline constexpr int SWITCH_COUNT = int(sizeof Switches / sizeof Switches[0]);
// Shared by the nine sections: it must be copied into the record after each read and filled before
// each write, or one format's switches would turn up in another.
static uint8_t SwitchValues[SWITCH_COUNT];

// Builds the rows on the first call, when the static array is still zero and its first key null;
// later calls return the same rows.
static const ProfileBoolRow* FormatBools()
{
    static ProfileBoolRow rows[SWITCH_COUNT + 1];
    if (!rows[0].Key) {
        for (int i = 0; i < SWITCH_COUNT; ++i) rows[i] = {Switches[i].Key, &SwitchValues[i], Switches[i].Default};
        rows[SWITCH_COUNT] = {nullptr, nullptr, 0};
    }
    return rows;
}

// Font sizes: 2..99 points as the size fields take them, or a size from
// the printer's own list (points + 10,000).  Read in one wide range and
// narrowed after.
inline constexpr uint16_t SIZE_MAX_STORED = 10099;

// PointH has a default of 0, below its own minimum, which stands for "not set"; LoadPrintFormats
// then takes the body size. The page range has no rows and so stays out of the profile.
static const ProfileIntRow FormatInts[] = {
    {"Width", U(&W.Width), 10, 999, 80},
    {"Height", U(&W.Height), 10, 999, 50},
    {"SpaceTop", U(&W.SpaceTop), 0, 99, 10},
    {"SpaceLeft", U(&W.SpaceLeft), 0, 99, 10},
    {"SpaceRight", U(&W.SpaceRight), 0, 99, 10},
    {"SpaceBottom", U(&W.SpaceBottom), 0, 99, 10},
    {"SpaceHeader", U(&W.SpaceHeader), 0, 99, 5},
    {"SpaceFooter", U(&W.SpaceFooter), 0, 99, 5},
    {"SpaceTozi", U(&W.SpaceTozi), 0, 99, 10},
    {"Dankkumi", U(&W.Dankkumi), 1, 5, 1},
    {"PaperOrientation", U(&W.PaperOrientation), 0, 1, 0},
    {"HeaderPos1", U(&W.HeaderPos1), 0, 3, 0},
    {"HeaderPos2", U(&W.HeaderPos2), 0, 3, 0},
    {"HeaderPos3", U(&W.HeaderPos3), 0, 3, 0},
    {"HeaderPos4", U(&W.HeaderPos4), 0, 3, 0},
    {"StartPage", U(&W.StartPage), 1, 9999, 1},
    {"PagePos", U(&W.PagePos), 0, 3, 2},
    {"TouKinCount", U(&W.TouKinCount), 0, 9, 1},
    {"MatuKinCount", U(&W.MatuKinCount), 0, 9, 3},
    {"KeisenLine", U(&W.KeisenLine), 0, 99, 0},
    {"Point", U(&W.Point), 2, SIZE_MAX_STORED, 10},
    {"Point2", U(&W.Point2), 0, 9, 0},
    {"PointH", U(&W.PointH), 2, SIZE_MAX_STORED, 0},
    {"PointH2", U(&W.PointH2), 0, 9, 0},
    {"Ami1", U(&W.Ami1), 0, 5, 0},
    {"Ami2", U(&W.Ami2), 0, 5, 0},
    {"Ami3", U(&W.Ami3), 0, 5, 0},
    {"Ami4", U(&W.Ami4), 0, 5, 0},
    {"Ami5", U(&W.Ami5), 0, 5, 0},
    {"Ami6", U(&W.Ami6), 0, 5, 0},
    {"Ami7", U(&W.Ami7), 0, 5, 0},
    {"Ami8", U(&W.Ami8), 0, 5, 0},
    {"Dankkumi2", U(&W.Dankkumi2), 1, 5, 1},
    {"SpaceDan", U(&W.SpaceDan), 0, 99, 10},
    {"CapIndex1", U(&W.CapIndex[0]), 0, 3, 0},
    {"CapIndex2", U(&W.CapIndex[1]), 0, 3, 0},
    {"CapIndex3", U(&W.CapIndex[2]), 0, 3, 0},
    {"CapIndex4", U(&W.CapIndex[3]), 0, 3, 0},
    {"CapIndex5", U(&W.CapIndex[4]), 0, 3, 0},
    {"CapIndex6", U(&W.CapIndex[5]), 0, 3, 0},
    {"CapIndex7", U(&W.CapIndex[6]), 0, 3, 0},
    {"CapIndex8", U(&W.CapIndex[7]), 0, 3, 0},
    {"CapIndex9", U(&W.CapIndex[8]), 0, 3, 0},
    {"CapIndex10", U(&W.CapIndex[9]), 0, 3, 0},
    {"CapIndexNum", U(&W.CapIndexNum), 0, 3, 0},
    {"CapIndexAlp", U(&W.CapIndexAlp), 0, 3, 0},
    {"CapIndexDai", U(&W.CapIndexDai), 0, 3, 0},
    {"Cap1Point", U(&W.Cap1Point), 2, SIZE_MAX_STORED, 12},
    {"Cap2Point", U(&W.Cap2Point), 2, SIZE_MAX_STORED, 12},
    {"Cap3Point", U(&W.Cap3Point), 2, SIZE_MAX_STORED, 12},
    {"Cap1Point2", U(&W.Cap1Point2), 0, 9, 0},
    {"Cap2Point2", U(&W.Cap2Point2), 0, 9, 0},
    {"Cap3Point2", U(&W.Cap3Point2), 0, 9, 0},
    {"PaperSize", U(&W.PaperSize), 0, 1000, 0},
    {"PaperWidth", U(&W.PaperWidth), 0, 10000, 0},
    {"PaperLength", U(&W.PaperLength), 0, 10000, 0},
    {nullptr, nullptr, 0, 0, 0},
};

static const ProfileStringRow FormatStrings[] = {
    {"Header1", W.Header1, sizeof W.Header1},
    {"Header2", W.Header2, sizeof W.Header2},
    {"Header3", W.Header3, sizeof W.Header3},
    {"Header4", W.Header4, sizeof W.Header4},
    {"TouKinsoku", W.TouKinsoku, sizeof W.TouKinsoku},
    {"MatuKinsoku", W.MatuKinsoku, sizeof W.MatuKinsoku},
    {"Font", W.Font, sizeof W.Font},
    {"FormatName", W.FormatName, sizeof W.FormatName},
    {"FontH", W.FontH, sizeof W.FontH},
    {"FontCap1", W.FontCap1, sizeof W.FontCap1},
    {"FontCap2", W.FontCap2, sizeof W.FontCap2},
    {"FontCap3", W.FontCap3, sizeof W.FontCap3},
    {"Driver", W.Driver, sizeof W.Driver},
    {"Device", W.Device, sizeof W.Device},
    {"Output", W.Output, sizeof W.Output},
    {nullptr, nullptr, 0},
};

// These replace a list that is empty after reading, so a list that was blanked comes back filled
// at the next load.
static const char DefaultTouKinsoku[] = "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
static const char DefaultMatuKinsoku[] = "（〔［｛〈《「『【([{｢";
static const char DefaultFace[] = "明朝";
static const char DefaultFormatName[] = "標準フォーマット";

static void CopyText(char* to, size_t size, const char* from)
{
    // memmove: a caller may hand a field to itself.
    size_t n = std::strlen(from);
    // Leaves a byte for the terminator: with a size of 80, 79 bytes stay. StrTruncateDbcs then
    // sees to a double-byte character split by this cut.
    if (n >= size) n = size - 1;
    std::memmove(to, from, n);
    to[n] = '\0';
    StrTruncateDbcs(to, uint16_t(size - 1));
}

// A size between the two ranges the size fields give is not one of ours.
static void NarrowSize(int16_t& point, int16_t fallback)
{
    // Keeps values up to 99 and from 10,002 up: 10,012 is 12 points from the printer's list and
    // stays, 150 becomes the fallback. A 0 passes too, which PointH relies on.
    uint16_t p = uint16_t(point);
    if (p > 99 && p <= 10001) point = fallback;
}

// One hexadecimal digit, the same as decimal for slots 1..9. The caller's buffer must hold 16
// bytes.
static void SectionName(char* name, int n) { std::snprintf(name, 16, "Print%X", unsigned(n)); }

int LoadPrintFormats(Profile* profile)
{
    // The zero fill matters: slots skipped in the loop keep an empty FormatName, which marks them
    // as empty.
    PrintFormatStore.Slots = static_cast<PrintFormat*>(std::calloc(PRINT_FORMAT_SLOTS, sizeof(PrintFormat)));
    if (!PrintFormatStore.Slots) {
        LOG_ERROR0();
        return 0;
    }
    ReadProfileTables(profile, "Print", PlacementBools, PlacementInts, nullptr);
    char section[16];
    for (int n = 1; n <= PRINT_FORMAT_SLOTS; ++n) {
        // W still holds the section read before; its name must not pass for this one's if the read
        // leaves the field alone.
        W.FormatName[0] = '\0';
        SectionName(section, n);
        ReadProfileTables(profile, section, FormatBools(), FormatInts, FormatStrings);
        for (int i = 0; i < SWITCH_COUNT; ++i) W.*Switches[i].Field = SwitchValues[i];
        if (!W.TouKinsoku[0]) CopyText(W.TouKinsoku, sizeof W.TouKinsoku, DefaultTouKinsoku);
        if (!W.MatuKinsoku[0]) CopyText(W.MatuKinsoku, sizeof W.MatuKinsoku, DefaultMatuKinsoku);
        // A section without a name is an empty slot and is not copied. Slot 1 gets a default name
        // instead, so there is a usable format even with a blank profile.
        if (!W.FormatName[0]) {
            if (n > 1) continue;
            CopyText(W.FormatName, sizeof W.FormatName, DefaultFormatName);
        }
        // The body face is settled first because the header face may be copied from it. A body
        // face "@X" thus gives headers "X" once the '@' is removed.
        if (!W.Font[0]) CopyText(W.Font, sizeof W.Font, DefaultFace);
        if (!W.FontH[0]) CopyText(W.FontH, sizeof W.FontH, W.Font);
        // Headers are never printed with a vertical face of their own.
        if (W.FontH[0] == '@') std::memmove(W.FontH, W.FontH + 1, std::strlen(W.FontH));
        NarrowSize(W.Point, 10);
        NarrowSize(W.PointH, 0);
        NarrowSize(W.Cap1Point, 12);
        NarrowSize(W.Cap2Point, 12);
        NarrowSize(W.Cap3Point, 12);
        // Runs after Point has been narrowed, since it copies that value. A stored PointH of 150
        // was turned into 0 above and ends here as the body size, tenths included.
        if (W.PointH < 2) {
            W.PointH = W.Point;
            W.PointH2 = W.Point2;
        }
        for (char* face : {W.FontCap1, W.FontCap2, W.FontCap3})
            if (!face[0]) CopyText(face, sizeof W.FontCap1, DefaultFace);
        PrintFormatStore.Slots[n - 1] = W;
    }
    // The loop leaves the last section's values in W, possibly those of an empty slot; the first
    // format becomes the one in use.
    W = PrintFormatStore.Slots[0];
    PrintFormatStore.CurrentSlot = 0;
    return 1;
}

// Writes the slots, not the working copy: a change made only in the working copy does not reach
// the profile.
void SavePrintFormats(Profile* profile)
{
    // The preview may have been left partly off the screen; the reader
    // takes no negative position, so none is stored.
    for (uint16_t* v : {&PrintFormatStore.LayoutX, &PrintFormatStore.LayoutY})
        if (int16_t(*v) < 0) *v = 0;
    WriteProfileTables(profile, "Print", PlacementBools, PlacementInts, nullptr);
    if (!PrintFormatStore.Slots) return;
    // The tables can write only from W, so the format in use is set aside while the slots pass
    // through it, and put back at the end.
    const PrintFormat kept = W;
    char section[16];
    for (int n = 1; n <= PRINT_FORMAT_SLOTS; ++n) {
        W = PrintFormatStore.Slots[n - 1];
        SectionName(section, n);
        // For an empty slot only the blank name is written; that is enough for LoadPrintFormats to
        // skip it.
        if (W.FormatName[0]) {
            for (int i = 0; i < SWITCH_COUNT; ++i) SwitchValues[i] = W.*Switches[i].Field != 0;
            WriteProfileTables(profile, section, FormatBools(), FormatInts, FormatStrings);
        } else {
            ProfileSetString(profile, section, "FormatName", "");
        }
    }
    W = kept;
}

// The pointer is cleared so that a second call frees nothing and a later SavePrintFormats writes
// just the preview placement.
void FreePrintFormats()
{
    FreePrinterState();
    std::free(PrintFormatStore.Slots);
    PrintFormatStore.Slots = nullptr;
}
