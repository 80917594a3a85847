// High scores: they live on the maker's web site. The game keeps a short list
// of scores to send, shows a three-page dialog (options, confirmation, return
// to full screen) and submits by opening a web page whose address carries the
// scores as scrambled hexadecimal text.
#pragma once
#include <cstdint>

inline constexpr int32_t HS_MAX_PENDING = 10;
inline constexpr int32_t HS_TEXT_SIZE = 64;       // board and name, the end mark included
inline constexpr int32_t HS_PLAIN_LIMIT = 1023;   // characters of the submitted text
inline constexpr int32_t HS_URL_LIMIT = 512;      // what the browser call takes, the end mark included
inline constexpr int32_t HS_TABLE_SIZE = 100;

struct PendingScore {
    char board[HS_TEXT_SIZE] = {};
    char name[HS_TEXT_SIZE] = {};
    int32_t score = 0;
};

struct HighScoreState {
    PendingScore pending[HS_MAX_PENDING];
    int32_t count = 0;
    bool confirmOpen = false;
    bool restoreOpen = false;
    bool submitMode = false;  // true submit, false only view
};
extern HighScoreState highScoreState;

// The score site and the table the submitted text is scrambled with. The
// receiving site uses the same table; it keeps casual edits of the address
// out, nothing more.
struct HighScoreSettings {
    const char* site = "https://www.mothlantern.example";
    const char* gameName = "Tessavon";
    uint8_t table[HS_TABLE_SIZE] = {
        0xB0, 0xA2, 0x50, 0x5A, 0x68, 0xBE, 0xF3, 0x50, 0xE9, 0xFF, 0x38, 0xA7, 0x5F, 0xC6, 0x8C, 0x76,
        0xEA, 0x9D, 0xB8, 0x3C, 0x76, 0xF8, 0x72, 0xF1, 0x30, 0x0A, 0x02, 0xD9, 0x37, 0x63, 0xCC, 0xE3,
        0xA3, 0x28, 0xED, 0x2A, 0x8B, 0xA2, 0xB8, 0xEB, 0x04, 0x50, 0x29, 0x26, 0x13, 0x0D, 0x23, 0x1B,
        0xD4, 0x65, 0x1E, 0xF1, 0x98, 0xCF, 0x0F, 0xC1, 0x46, 0x8D, 0x8C, 0x07, 0xF9, 0x7E, 0xD0, 0x36,
        0x2E, 0x16, 0x56, 0xBD, 0x98, 0xC2, 0x6A, 0xBC, 0x5A, 0x7E, 0xE3, 0xAD, 0x9D, 0x45, 0xDB, 0x0E,
        0x48, 0xBC, 0x20, 0xFA, 0xDC, 0x25, 0xE5, 0xF6, 0xBF, 0x66, 0xAC, 0x7E, 0xAD, 0x59, 0x15, 0x91,
        0x65, 0xAD, 0xE3, 0x01,
    };
};
extern HighScoreSettings highScoreSettings;

void HS_ClearPending();
// Appends a row when fewer than 10 exist: board and name cut to 63
// characters, blanks in the name turned into "-", no name sent as "---".
void HS_AddPending(const char* board, int32_t score, const char* name);
// The plain text of the pending rows ("<game>\n0\n" and "board score name\n"
// per row, cut at 1023 characters).
void HS_BuildPlainText(char* out, int32_t size);
// (2 + the sum of the text's bytes) modulo 256.
uint8_t HS_Checksum(const char* text);
// Each byte XOR (table[i mod 100] OR 0x80), as two upper-case hex digits.
void HS_ScrambleToHex(const char* text, char* out, int32_t size);
// The address HS_Submit opens for the pending rows (the plain score page
// when there are none); false when it would not fit the browser call.
bool HS_BuildURL(char* out, int32_t size);
// Opens the high-score page, submitting and clearing the pending rows.
void HS_Submit();
// One frame of the dialog; true when it is closed. With overlay the options
// page stays drawn, locked, under the other two.
bool HS_RunPages(bool overlay);
