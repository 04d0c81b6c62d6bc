// The vertical forms of a font: the single substitutions of its 'vert' and
// 'vrt2' features (OpenType GSUB), read once per face and kept as a table
// from glyph to glyph.  Every offset read from the file is checked against
// the table's length; a table that does not parse gives no forms.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include "gdi/fonts.h"

namespace gdi {

namespace {

// The font table with checked reads. A read past the end gives 0 and clears ok, which stays
// cleared, so the loops test ok as they go and Read decides at the end.
struct Table {
    std::vector<uint8_t> data;
    bool ok = true;

    uint16_t U16(size_t at) {
        if (at + 2 > data.size()) { ok = false; return 0; }
        // OpenType numbers have the high byte first.
        return (uint16_t)(data[at] << 8 | data[at + 1]);
    }
    uint32_t U32(size_t at) {
        return (uint32_t)U16(at) << 16 | U16(at + 2);
    }
};

using Forms = std::unordered_map<uint16_t, uint16_t>;

// Calls f(glyph, coverageIndex) for every glyph a coverage table lists.
template <typename F>
void Coverage(Table& t, size_t at, F f) {
    uint16_t format = t.U16(at);
    if (format == 1) {
        uint16_t n = t.U16(at + 2);
        // Format 1 is a plain list, and a glyph's coverage index is its place in it.
        for (uint16_t i = 0; i < n && t.ok; ++i) f(t.U16(at + 4 + 2 * i), i);
    } else if (format == 2) {
        uint16_t n = t.U16(at + 2);
        for (uint16_t i = 0; i < n && t.ok; ++i) {
            size_t r = at + 4 + 6 * i;
            uint16_t start = t.U16(r), end = t.U16(r + 2), index = t.U16(r + 4);
            // A reversed range, or one of more than 0x4001 glyphs, marks the whole table as bad.
            if (end < start || end - start > 0x4000) { t.ok = false; return; }
            // The counter is wider than a glyph number, since a 16-bit one would wrap at 0xFFFF
            // and the loop would not end. A range of 100 to 102 with index 5 gives 5, 6 and 7.
            for (uint32_t g = start; g <= end; ++g) f((uint16_t)g, (uint16_t)(index + (g - start)));
        }
    }
}

void SingleSubstitution(Table& t, size_t at, Forms* forms) {
    uint16_t format = t.U16(at);
    size_t coverage = at + t.U16(at + 2);
    if (format == 1) {
        // The sum wraps at 16 bits: a stored 0xFFFE is -2 and turns glyph 10 into 8.
        int16_t delta = (int16_t)t.U16(at + 4);
        Coverage(t, coverage, [&](uint16_t g, uint16_t) { (*forms)[g] = (uint16_t)(g + delta); });
    } else if (format == 2) {
        uint16_t n = t.U16(at + 4);
        Coverage(t, coverage, [&](uint16_t g, uint16_t i) {
            // A coverage index beyond the list of substitutes gives no form.
            if (i < n) (*forms)[g] = t.U16(at + 6 + 2 * i);
        });
    }
}

Forms Read(FT_Face face) {
    Forms forms;
    FT_ULong length = 0;
    FT_ULong tag = FT_MAKE_TAG('G', 'S', 'U', 'B');
    // The first call has no buffer and only asks for the length; the second one loads the bytes.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length < 10 || length > (64u << 20)) return forms;
    Table t;
    t.data.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, t.data.data(), &length) != 0) return forms;
    // Header: version (4 bytes), then the script, feature and lookup lists.
    size_t features = t.U16(6), lookups = t.U16(8);
    uint16_t featureCount = t.U16(features);
    uint16_t lookupCount = t.U16(lookups);
    // Lookups are marked first and read afterwards in list order, so one named by both features is
    // read once. Where two give a form for the same glyph, the later replaces the earlier.
    std::vector<bool> wanted(lookupCount, false);
    for (uint16_t i = 0; i < featureCount && t.ok; ++i) {
        size_t record = features + 2 + 6 * i;
        uint32_t name = t.U32(record);
        if (name != FT_MAKE_TAG('v', 'e', 'r', 't') && name != FT_MAKE_TAG('v', 'r', 't', '2')) continue;
        size_t feature = features + t.U16(record + 4);
        uint16_t n = t.U16(feature + 2);
        for (uint16_t k = 0; k < n && t.ok; ++k) {
            uint16_t index = t.U16(feature + 4 + 2 * k);
            if (index < lookupCount) wanted[index] = true;
        }
    }
    for (uint16_t i = 0; i < lookupCount && t.ok; ++i) {
        if (!wanted[i]) continue;
        size_t lookup = lookups + t.U16(lookups + 2 + 2 * i);
        uint16_t type = t.U16(lookup), subtables = t.U16(lookup + 4);
        for (uint16_t k = 0; k < subtables && t.ok; ++k) {
            size_t sub = lookup + t.U16(lookup + 6 + 2 * k);
            // Type 7 wraps another subtable behind a 32-bit offset counted from the wrapper; it is
            // followed only when it holds a single substitution.
            if (type == 7 && t.U16(sub) == 1 && t.U16(sub + 2) == 1) SingleSubstitution(t, sub + t.U32(sub + 4), &forms);
            else if (type == 1) SingleSubstitution(t, sub, &forms);
        }
    }
    // One bad read drops all the forms, including those already found.
    if (!t.ok) forms.clear();
    return forms;
}

// Keyed by the face pointer. A face without forms is stored too, with an empty table, so its font
// is not read again.
std::map<void*, Forms> cache;

}  // namespace

bool VerticalForm(void* ftFace, uint16_t glyph, uint16_t* vertical) {
    auto it = cache.find(ftFace);
    if (it == cache.end()) it = cache.emplace(ftFace, Read((FT_Face)ftFace)).first;
    auto form = it->second.find(glyph);
    // A glyph that maps to itself counts as having no form, so callers fall back to their own
    // handling.
    if (form == it->second.end() || form->second == glyph) return false;
    *vertical = form->second;
    return true;
}

}  // namespace gdi
