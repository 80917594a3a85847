// fuzz-seeds:
// High-score rows from any bytes: boards and names of any length and content
// go through the pending list, the plain text, the scrambling and the address;
// the scrambled text always reads back as the plain one.
#include <stddef.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/highscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HS_ClearPending();
    // Rows separated by a zero byte: board, then name, then the next row.
    std::string bytes((const char*)data, size);
    size_t pos = 0;
    uint32_t score = 0;
    while (pos < bytes.size()) {
        const std::string board = bytes.substr(pos, bytes.find('\0', pos) - pos);
        pos += board.size() + 1;
        std::string name;
        if (pos < bytes.size()) {
            name = bytes.substr(pos, bytes.find('\0', pos) - pos);
            pos += name.size() + 1;
        }
        HS_AddPending(board.c_str(), (int32_t)score, name.empty() && (score & 1) ? nullptr : name.c_str());
        score = score * 31u + (uint32_t)board.size() - 7u;
    }
    char plain[HS_PLAIN_LIMIT + 1];
    HS_BuildPlainText(plain, sizeof plain);
    if (std::strlen(plain) > (size_t)HS_PLAIN_LIMIT) std::abort();
    char hex[2 * HS_PLAIN_LIMIT + 1];
    HS_ScrambleToHex(plain, hex, sizeof hex);
    if (std::strlen(hex) != 2 * std::strlen(plain)) std::abort();
    for (size_t i = 0; plain[i]; ++i) {
        const uint8_t b = (uint8_t)std::strtoul(std::string(hex + 2 * i, 2).c_str(), nullptr, 16);
        if ((char)(b ^ (highScoreSettings.table[i % HS_TABLE_SIZE] | 0x80)) != plain[i]) std::abort();
    }
    char url[4096];
    if (HS_BuildURL(url, sizeof url) && std::strlen(url) >= (size_t)HS_URL_LIMIT) std::abort();
    return 0;
}
