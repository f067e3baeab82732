#pragma once

#include <QString>

#include <cstdint>

// A text of the language table, or its English form when the table has none.
QString GridText(int32_t id, const char* english);
