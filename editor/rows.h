// The editor's row insertion: duplicates the band of four rows holding a row.
#pragma once
#include <cstdint>

void EDT_InsertRows(int32_t row);
