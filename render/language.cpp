/*
 * Loads the game's texts from UTF-8 files and turns keys such as T_LANGUAGE into text with
 * parameters filled in. LANG_Init fetches the main file and an optional override;
 * LANG_InitFromText parses them, sorts the entries, indexes them by first character and derives
 * the language number. LANG_Translate then looks a key up and passes the result through
 * TXT_ExpandParams. Results lie in one shared expansion buffer that the next translation
 * overwrites, so callers must copy a text they want to keep, and parameters must be set before the
 * text that uses them is translated.
 */
#include "render/language.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/appwindow.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"

LanguageTable languageTable;

namespace {

// A text of a language file (with the rest of its line) must fit this buffer;
// a longer one is reported, never cut or read past.
constexpr int32_t kLineSize = LANG_EXPAND_SIZE;

char16_t FoldAscii(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

// Compares two ids without regard to ASCII case: <0, 0 or >0.
int CompareIds(const char16_t* a, const char16_t* b) {
    // The closing zero takes part in the comparison, so a shorter id sorts before a longer one
    // that begins with it: AB before ABC.
    for (;; ++a, ++b) {
        char16_t x = FoldAscii(*a), y = FoldAscii(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// An id for a report: ASCII as it is, anything else as "?".
const char* IdForLog(const char16_t* id) {
    // The buffer is shared between calls: a result holds only until the next one.
    static char text[64];
    int32_t i = 0;
    for (; id[i] && i < 63; ++i) text[i] = id[i] < 128 ? char(id[i]) : '?';
    text[i] = 0;
    return text;
}

// Frees the texts but leaves the pointers in the rows, so the table itself must be dropped right
// after, as LANG_Clear does.
void FreeTexts() {
    for (int32_t i = 0; i < languageTable.count; ++i)
        if (languageTable.entries[i].text) MEM_Free(languageTable.entries[i].text, "Language Text");
}

// Length counts 16-bit units without the closing zero, and the source need not be terminated. A
// length of 0 still gives a block, so an empty text differs from the null that marks the end of
// the table.
char16_t* CopyText(const char16_t* text, int32_t length) {
    auto* block = static_cast<char16_t*>(MEM_Alloc((length + 1) * 2, "Language Text"));
    if (!block) return nullptr;
    std::memcpy(block, text, length * 2);
    block[length] = 0;
    return block;
}

// Reads the rest of the line after an opening quote into the line buffer;
// true when a line end (not the end of the data) ended it. tooLong is set
// when the line did not fit the buffer.
bool ReadQuotedLine(LanguageReader& file, char16_t* line, int32_t& length, bool& ended, bool& tooLong) {
    length = 0;
    tooLong = false;
    for (;;) {
        int32_t c = LANG_ReadUtf8Char(file);
        if (c < 0) {
            ended = true;
            return false;
        }
        if (c == '\n' || c == '\r') return true;
        // Characters that do not fit are still read, so the file position reaches the line end in
        // either case.
        if (length < kLineSize - 1)
            line[length++] = char16_t(c);
        else
            tooLong = true;
    }
}

} // namespace

// Moves past the three marker bytes whether or not they match, so reading starts at the first
// character of the text. Data shorter than the marker counts as having none.
bool LANG_CheckUtf8Bom(LanguageReader& file) {
    if (file.size - file.pos < 3) {
        file.pos = file.size;
        return false;
    }
    const uint8_t* p = file.data + file.pos;
    file.pos += 3;
    return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
}

// The lead byte tells how many bytes follow, and each adds six bits: C3 A9 gives (3 << 6) | 29 hex
// = E9 hex. A bad lead byte, a cut character and a zero character return -1 like the end of the
// data, so the parser stops there.
int32_t LANG_ReadUtf8Char(LanguageReader& file) {
    if (file.pos >= file.size) return -1;
    uint8_t lead = file.data[file.pos++];
    int32_t code, more;
    if (lead < 0x80) {
        code = lead;
        more = 0;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        code = lead & 0x07;
        more = 3;
    } else {
        return -1; // a bad lead byte ends the text
    }
    for (int32_t i = 0; i < more; ++i) {
        if (file.pos >= file.size) return -1; // a character cut by the end of the data
        code = (code << 6) | (file.data[file.pos++] & 0x3F);
    }
    if (code == 0) return -1;
    // Text is 16-bit: a character beyond that cannot be shown.
    if (code > 0xFFFF) return '?';
    return code;
}

bool LANG_ReadText(const uint8_t* data, int32_t size, bool override) {
    LanguageTable& t = languageTable;
    LanguageReader file{data, size, 0};
    if (!LANG_CheckUtf8Bom(file)) {
        APP_FatalError("Language file is not UTF8.");
        return false;
    }
    // Room for every row but the end marker.
    int32_t capacity = override ? t.count : t.allocated - 1;
    if (!override) t.count = 0;

    static char16_t line[kLineSize];
    // The value differs from -1 because the character read ahead may itself be the end of the
    // data.
    int32_t pending = -2; // a character read ahead, -2 when none
    for (;;) {
        int32_t c = pending != -2 ? pending : LANG_ReadUtf8Char(file);
        pending = -2;
        if (c < 0) return true;
        // Reached only between entries: the rest of an entry's line is consumed with its text, so
        // a slash inside a text starts no remark.
        if (c == '/') { // a remark to the end of the line
            do c = LANG_ReadUtf8Char(file);
            while (c >= 0 && c != '\n' && c != '\r');
            if (c < 0) return true;
            continue;
        }
        if (c != 'T') continue;
        c = LANG_ReadUtf8Char(file);
        // The character after a T may be the T of a real key, so it is looked at again: in "TT_A"
        // the second T starts the entry.
        if (c != '_') {
            pending = c;
            continue;
        }

        // An entry: the id up to a blank or tab, then anything up to the first quote.
        char16_t id[16] = {};
        int32_t idLength = 0;
        for (;;) {
            c = LANG_ReadUtf8Char(file);
            if (c < 0) return true;
            if (c == ' ' || c == '\t' || c == '"' || c == '\n' || c == '\r') break;
            if (idLength < 15) id[idLength++] = char16_t(c);
        }
        // An id that ran straight into the quote skips this loop. Line ends are passed over too,
        // so the text may begin on a later line.
        while (c != '"') {
            c = LANG_ReadUtf8Char(file);
            if (c < 0) return true;
        }
        int32_t length = 0;
        bool ended = false, tooLong = false;
        ReadQuotedLine(file, line, length, ended, tooLong);
        // Cut at the buffer, the text's closing quote may be lost: a missing
        // quote would be the wrong reason.
        if (tooLong) {
            APP_FatalError("The text of T_%s exceeds %d characters.", IdForLog(id), LANG_EXPAND_SIZE);
            return false;
        }
        // Searching from the end makes the last quote of the line the closing one, so a text may
        // contain quotes itself. The index is also the length of the text: for Hello" it is 5.
        int32_t close = length - 1;
        while (close >= 0 && line[close] != '"') --close;
        if (close < 0) {
            if (ended) return true; // the data ended in the middle of the entry
            APP_FatalError("Invalid String Detected : %s", IdForLog(id));
            return false;
        }

        if (override) {
            LanguageEntry* found = nullptr;
            // The rows are not yet sorted or indexed, so this is a plain search. With duplicate
            // ids the first in file order is replaced, which is also the one LANG_Find returns.
            for (int32_t i = 0; i < t.count && !found; ++i)
                if (t.entries[i].text && CompareIds(t.entries[i].id, id) == 0) found = &t.entries[i];
            if (!found) {
                APP_FatalError("Could not find a language entry : %s", IdForLog(id));
                return false;
            }
            // Copied before the old text is freed, so a failed allocation leaves the entry intact.
            char16_t* text = CopyText(line, close);
            if (!text) return false;
            MEM_Free(found->text, "Language Text");
            found->text = text;
        } else {
            if (t.count >= capacity) {
                APP_FatalError("Read too many language entries");
                return false;
            }
            LanguageEntry& e = t.entries[t.count];
            std::memcpy(e.id, id, sizeof id);
            e.text = CopyText(line, close);
            if (!e.text) return false;
            // Counted only once its text exists, so the rows below count are complete.
            ++t.count;
        }
        if (ended) return true;
    }
}

void LANG_Clear() {
    LanguageTable& t = languageTable;
    if (t.entries) {
        // Must run while entries and count are still set, since it walks the rows.
        FreeTexts();
        MEM_Free(t.entries, "Language Entry Table");
    }
    if (t.upperTable) MEM_Free(t.upperTable, "Uppercase Table");
    if (t.lowerTable) MEM_Free(t.lowerTable, "Lowercase Table");
    t.entries = nullptr;
    t.upperTable = t.lowerTable = nullptr;
    t.count = t.allocated = 0;
    // The index points into the table just freed. The language number and the parameters are left
    // as they are.
    std::memset(t.index, 0, sizeof t.index);
    t.fromLooseFile = 0;
}

bool LANG_InitFromText(const uint8_t* mainData, int32_t mainSize, const uint8_t* overrideData,
                       int32_t overrideSize, bool looseFile) {
    LanguageTable& t = languageTable;
    LANG_Clear();
    t.fromLooseFile = looseFile;

    // Each entry starts with T_, so the number of such pairs is an upper bound on the rows; pairs
    // inside texts merely add spare room. The extra ten leave space for the end marker even when
    // there are no keys.
    int32_t keys = 0;
    for (int32_t i = 0; i + 1 < mainSize; ++i)
        if (mainData[i] == 'T' && mainData[i + 1] == '_') ++keys;
    t.allocated = keys + 10;
    t.entries = static_cast<LanguageEntry*>(
        MEM_AllocZero(t.allocated * int32_t(sizeof(LanguageEntry)), "Language Entry Table"));
    if (!t.entries) {
        t.allocated = 0;
        return false;
    }

    // After a failure the rows read so far are still sorted and indexed, so those texts can be
    // looked up; the return value reports the failure.
    bool ok = LANG_ReadText(mainData, mainSize, false);
    if (ok && overrideData) ok = LANG_ReadText(overrideData, overrideSize, true);

    // Sorted by id without regard to case; equal ids keep their file order.
    std::stable_sort(t.entries, t.entries + t.count, [](const LanguageEntry& a, const LanguageEntry& b) {
        return CompareIds(a.id, b.id) < 0;
    });
    // Appended after sorting, as its empty id would otherwise move to the front. Its null text
    // stops the walk in LANG_Find, and from here on count includes it.
    t.entries[t.count] = LanguageEntry{};
    ++t.count;

    for (int32_t i = 0; i + 1 < t.count; ++i) {
        char16_t first = t.entries[i].id[0];
        // Keeps the first row for each character. The rows must have their final order by now,
        // because the index stores pointers to them.
        if (first < 256 && !t.index[first]) t.index[first] = &t.entries[i];
    }

    // With a loose file, both low modifier bits set would make LANG_Translate below return the key
    // instead of the text, and no language would match.
    inputState.modifiers = 0;

    static const struct {
        char16_t letters[3];
        int32_t number;
    } codes[] = {
        {u"EN", LANGUAGE_EN}, {u"GE", LANGUAGE_GE}, {u"FR", LANGUAGE_FR}, {u"SP", LANGUAGE_SP},
        {u"IT", LANGUAGE_IT}, {u"DU", LANGUAGE_DU}, {u"BR", LANGUAGE_BR}, {u"SW", LANGUAGE_SW},
        {u"DA", LANGUAGE_DA}, {u"RU", LANGUAGE_RU},
    };
    const char16_t* name = LANG_Translate(u"T_LANGUAGE");
    // The first two characters of the text are compared, case included. If none match, as when the
    // entry is missing and the key itself comes back, the language number is unchanged.
    for (const auto& code : codes)
        if (name[0] == code.letters[0] && name[0] && name[1] == code.letters[1]) t.language = code.number;

    LANG_BuildCaseTables();
    return ok;
}

void LANG_BuildCaseTables() {
    LanguageTable& t = languageTable;
    // Frees earlier tables first, so it can be called again. Entries stay 0 for characters without
    // a pair below.
    if (t.upperTable) MEM_Free(t.upperTable, "Uppercase Table");
    if (t.lowerTable) MEM_Free(t.lowerTable, "Lowercase Table");
    t.upperTable = static_cast<uint16_t*>(MEM_AllocZero(LANG_CASE_TABLE_SIZE * 2, "Uppercase Table"));
    t.lowerTable = static_cast<uint16_t*>(MEM_AllocZero(LANG_CASE_TABLE_SIZE * 2, "Lowercase Table"));
    if (!t.upperTable || !t.lowerTable) return;
    auto pair = [&](uint16_t lower, uint16_t upper) {
        t.upperTable[lower] = upper;
        t.lowerTable[upper] = lower;
    };
    // Pairs n neighbouring letters: the first call maps a to A, b to B and so on up to z.
    auto run = [&](uint16_t lower, uint16_t upper, int32_t n) {
        for (int32_t i = 0; i < n; ++i) pair(uint16_t(lower + i), uint16_t(upper + i));
    };
    run('a', 'A', 26);
    run(0x00E0, 0x00C0, 12); // U+00E0-U+00EB
    run(0x00ED, 0x00CD, 3);
    run(0x00F1, 0x00D1, 1);
    run(0x00F3, 0x00D3, 4);
    run(0x00F8, 0x00D8, 5);
    // Its capital lies outside the block that holds the small letter, so it cannot belong to a
    // run.
    pair(0x00FF, 0x0178);
    pair(0x0133, 0x0132);
    run(0x0430, 0x0410, 32);
    // This letter sits 50 hex above its capital, not 20 hex as in the run before it, so it needs
    // its own pair.
    pair(0x0451, 0x0401);
}

// Returns null for text that does not start with T_, which lets LANG_Translate take plain text as
// well as keys.
const LanguageEntry* LANG_Find(const char16_t* key) {
    if (!key || key[0] != 'T' || key[1] != '_') return nullptr;
    const char16_t* id = key + 2;
    // Ids are ASCII: a key whose id starts beyond the index has no entry.
    if (id[0] >= 256) return nullptr;
    const LanguageEntry* e = languageTable.index[id[0]];
    if (!e) return nullptr;
    const LanguageEntry* end = languageTable.entries + languageTable.count;
    // Starts at the first row for the character and walks its neighbours, which sorting has placed
    // together. The end marker or another first character ends the walk.
    for (; e < end && e->text && e->id[0] == id[0]; ++e)
        if (CompareIds(e->id, id) == 0) return e;
    return nullptr;
}

// A key without an entry comes back as the key, and plain text as itself, both with parameters
// expanded. While the table came from a loose file and both low modifier bits are set, keys are
// shown instead of their texts.
const char16_t* LANG_Translate(const char16_t* text) {
    if (!text) return nullptr;
    bool showKeys = languageTable.fromLooseFile && (inputState.modifiers & 3) == 3;
    if (!showKeys) {
        if (const LanguageEntry* e = LANG_Find(text)) text = e->text;
    }
    return TXT_ExpandParams(text);
}

const char16_t* TXT_ExpandParams(const char16_t* text) {
    // The input may itself lie in the expansion buffer: expand from a copy.
    static char16_t source[LANG_EXPAND_SIZE];
    int32_t n = 0;
    while (text[n] && n < LANG_EXPAND_SIZE - 1) {
        source[n] = text[n];
        ++n;
    }
    source[n] = 0;

    char16_t* out = languageTable.expansion;
    int32_t o = 0;
    auto put = [&](char16_t c) {
        // Output that does not fit is dropped, leaving room for the closing zero.
        if (o < LANG_EXPAND_SIZE - 1) out[o++] = c;
    };
    for (int32_t i = 0; source[i]; ++i) {
        char16_t c = source[i];
        // With parameter 2 holding 7, "~2 left" becomes "7 left". The inserted text is not scanned
        // again, so a tilde in a parameter stays as it is.
        if (c == '~' && source[i + 1] >= '0' && source[i + 1] <= '9') {
            const char16_t* p = languageTable.params[source[i + 1] - '0'];
            while (*p) put(*p++);
            // Steps over the digit, which has been used up with the tilde.
            ++i;
        } else if (c == '~' && source[i + 1] == '~') {
            // The pair is copied whole and skipped together, so the second tilde in "~~5" is not
            // taken as the start of parameter 5.
            put('~');
            put('~');
            ++i;
        } else {
            put(c);
        }
    }
    out[o] = 0;
    return out;
}

void TXT_SetParam(int32_t n, const char* text) {
    if (n < 0 || n >= LANG_PARAM_COUNT || !text) return;
    static char16_t wide[LANG_EXPAND_SIZE];
    int32_t i = 0;
    // The cast keeps bytes from 128 up in the range 128 to 255; a signed char would turn them into
    // large 16-bit codes.
    for (; text[i] && i < LANG_EXPAND_SIZE - 1; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[i] = 0;
    // The value may be a key, which is translated here, with the parameters as they are now. This
    // overwrites the shared expansion buffer, so a text translated earlier must be used or copied
    // before this call.
    const char16_t* result = LANG_Translate(wide);
    char16_t* slot = languageTable.params[n];
    int32_t k = 0;
    // Copied out because the result lies in the expansion buffer; a text too long for the slot is
    // cut.
    for (; result[k] && k < LANG_PARAM_SIZE - 1; ++k) slot[k] = result[k];
    slot[k] = 0;
}

// Writes the digits straight into the slot, so unlike TXT_SetParam it leaves the expansion buffer
// alone.
void TXT_SetParamNumber(int32_t n, int32_t value) {
    if (n < 0 || n >= LANG_PARAM_COUNT) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    char16_t* slot = languageTable.params[n];
    int32_t k = 0;
    for (; digits[k]; ++k) slot[k] = char16_t(digits[k]);
    slot[k] = 0;
}

void LANG_Init() {
    // The main file from the archives, else the loose file of the install folder.
    bool loose = false;
    int32_t size = 0;
    char* main = nullptr;
    if (const char* entry = LMO_LoadCID("TXT_LANGUAGE", false)) {
        size = lmoCurrentEntry.size;
        main = static_cast<char*>(MEM_Alloc(size + 1, "Language File"));
        // A private copy lets the archive buffer be released before the override file is loaded.
        if (main) std::memcpy(main, entry, size + 1);
        LMO_ReleaseBuffer();
    } else {
        main = FILE_Load(appPaths.installDir, u"Language.txt", &size);
        loose = main != nullptr;
    }
    // Also reached when the copy could not be allocated. The game is told to quit and the table
    // stays as it was.
    if (!main) {
        LOG_Fatal("Could not find main language file.");
        appWindow.quit = 1;
        return;
    }
    // The override file is optional.
    const char* over = LMO_LoadCID("TXT_LANGUAGEEX", false);
    int32_t overSize = over ? lmoCurrentEntry.size : 0;
    LANG_InitFromText(reinterpret_cast<const uint8_t*>(main), size, reinterpret_cast<const uint8_t*>(over), overSize,
                      loose);
    // Both files must stay in memory until parsing is done; the entries hold their own copies of
    // the texts, so they can go now.
    if (over) LMO_ReleaseBuffer();
    MEM_Free(main, "Language File");
}
