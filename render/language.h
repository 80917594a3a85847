// The language table: every "T_" key the game shows, mapped to its text in
// the current language, the ten text parameters "~0".."~9", the language
// number and the case-change tables.
#pragma once
#include <cstdint>

struct LanguageEntry {
    char16_t id[16] = {}; // the key without "T_", at most 15 characters
    char16_t* text = nullptr; // null in the end marker
};

inline constexpr int32_t LANG_PARAM_COUNT = 10;
inline constexpr int32_t LANG_PARAM_SIZE = 256;
inline constexpr int32_t LANG_EXPAND_SIZE = 8192;
inline constexpr int32_t LANG_CASE_TABLE_SIZE = 0x0451 + 1;

// Language numbers, from the first two letters of the text of "T_LANGUAGE".
enum LanguageNumber : int32_t {
    LANGUAGE_EN = 0, LANGUAGE_GE, LANGUAGE_FR, LANGUAGE_SP, LANGUAGE_IT,
    LANGUAGE_DU, LANGUAGE_BR, LANGUAGE_SW, LANGUAGE_DA, LANGUAGE_RU,
};

struct LanguageTable {
    LanguageEntry* entries = nullptr;
    int32_t count = 0;     // entries stored, the end marker included once sorted
    int32_t allocated = 0; // rows in entries
    LanguageEntry* index[256] = {}; // first entry whose id starts with that character
    uint8_t fromLooseFile = 0;
    int32_t language = 0;
    char16_t params[LANG_PARAM_COUNT][LANG_PARAM_SIZE] = {};
    char16_t expansion[LANG_EXPAND_SIZE] = {};
    uint16_t* upperTable = nullptr;
    uint16_t* lowerTable = nullptr;
};
extern LanguageTable languageTable;

// A language file being read: the bytes of an archive entry or loose file.
struct LanguageReader {
    const uint8_t* data;
    int32_t size;
    int32_t pos;
};

// Loads "TXT_LANGUAGE" (else "Language.txt" from the install folder) and the
// optional "TXT_LANGUAGEEX" that replaces some of its texts.
void LANG_Init();
// Builds the table from the bytes of the main file and the optional override
// file (null when absent): steps 2 to 9 of LANG_Init. False when reading
// stopped with a report.
bool LANG_InitFromText(const uint8_t* mainData, int32_t mainSize, const uint8_t* overrideData,
                       int32_t overrideSize, bool looseFile);
// Reads one language file's bytes into the table. False after a report.
bool LANG_ReadText(const uint8_t* data, int32_t size, bool override);
const LanguageEntry* LANG_Find(const char16_t* key);
const char16_t* LANG_Translate(const char16_t* text);
bool LANG_CheckUtf8Bom(LanguageReader& file);
int32_t LANG_ReadUtf8Char(LanguageReader& file);
void LANG_BuildCaseTables();
// Frees the table and its texts (parameters and language number stay).
void LANG_Clear();

void TXT_SetParam(int32_t n, const char* text);
void TXT_SetParamNumber(int32_t n, int32_t value);
const char16_t* TXT_ExpandParams(const char16_t* text);
