#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace draftbench {

// One text of the program's string table.
struct StringEntry {
    std::int16_t number;
    const char* text;
};

// The string table compiled into the program, in number order.
std::span<const StringEntry> StringTable();

// The text of a number; raises automation::Error 326 for a number the table does not hold.
QString LoadResString(int number);

}  // namespace draftbench
