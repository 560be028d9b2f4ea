/*
 * Maps resource numbers to the program's interface texts and translates them on request. The texts
 * sit in a constant table in English, marked for Qt's translation tools, and a lookup scans it and
 * passes the match through the installed translators. A number without an entry is an error, not
 * an empty text, so callers can tell a missing text from a blank one and keep what they had.
 */
#include "draftbench/shell/stringtable.h"

#include <QCoreApplication>
#include <array>
#include <string>

#include "automation/error.h"

namespace draftbench {

namespace {

// The size must match the entries: 1000 to 1058 inclusive makes 59. Too large a size would compile
// and leave trailing entries with number 0 and no text, which a lookup of 0 would then find.
// QT_TRANSLATE_NOOP marks a text for extraction but leaves it untranslated here. An "&" marks the
// mnemonic letter in menus and buttons, and is part of the key a translation is found by.
constexpr std::array<StringEntry, 59> kStrings{{
    {1000, QT_TRANSLATE_NOOP("StringTable", "&File")},
    {1001, QT_TRANSLATE_NOOP("StringTable", "&New")},
    {1002, QT_TRANSLATE_NOOP("StringTable", "&Open...")},
    {1003, QT_TRANSLATE_NOOP("StringTable", "&Close")},
    {1004, QT_TRANSLATE_NOOP("StringTable", "&Save")},
    {1005, QT_TRANSLATE_NOOP("StringTable", "Save &As...")},
    {1006, QT_TRANSLATE_NOOP("StringTable", "&Print...")},
    {1007, QT_TRANSLATE_NOOP("StringTable", "E&xit")},
    {1008, QT_TRANSLATE_NOOP("StringTable", "&Edit")},
    {1009, QT_TRANSLATE_NOOP("StringTable", "&Undo")},
    {1010, QT_TRANSLATE_NOOP("StringTable", "&Select")},
    {1011, QT_TRANSLATE_NOOP("StringTable", "Select All")},
    {1012, QT_TRANSLATE_NOOP("StringTable", "&View")},
    {1013, QT_TRANSLATE_NOOP("StringTable", "&Toolbar")},
    {1014, QT_TRANSLATE_NOOP("StringTable", "Status &Bar")},
    {1015, QT_TRANSLATE_NOOP("StringTable", "&Refresh")},
    {1016, QT_TRANSLATE_NOOP("StringTable", "&Options...")},
    {1017, QT_TRANSLATE_NOOP("StringTable", "Camera")},
    {1018, QT_TRANSLATE_NOOP("StringTable", "Zoom Extents")},
    {1019, QT_TRANSLATE_NOOP("StringTable", "Zoom In")},
    {1020, QT_TRANSLATE_NOOP("StringTable", "Zoom Out")},
    {1021, QT_TRANSLATE_NOOP("StringTable", "Insert")},
    {1022, QT_TRANSLATE_NOOP("StringTable", "Line Single")},
    {1023, QT_TRANSLATE_NOOP("StringTable", "&Tools")},
    {1024, QT_TRANSLATE_NOOP("StringTable", "&Options...")},
    {1025, QT_TRANSLATE_NOOP("StringTable", "&Help")},
    {1026, QT_TRANSLATE_NOOP("StringTable", "&Contents")},
    {1027, QT_TRANSLATE_NOOP("StringTable", "&Search For Help On...")},
    {1028, QT_TRANSLATE_NOOP("StringTable", "&About ")},
    {1029, QT_TRANSLATE_NOOP("StringTable", "New")},
    {1030, QT_TRANSLATE_NOOP("StringTable", "Open")},
    {1031, QT_TRANSLATE_NOOP("StringTable", "Save")},
    {1032, QT_TRANSLATE_NOOP("StringTable", "Undo")},
    {1033, QT_TRANSLATE_NOOP("StringTable", "Camera")},
    {1034, QT_TRANSLATE_NOOP("StringTable", "Line")},
    {1035, QT_TRANSLATE_NOOP("StringTable", "Properties")},
    {1036, QT_TRANSLATE_NOOP("StringTable", "Copyright")},
    {1037, QT_TRANSLATE_NOOP("StringTable", "Company")},
    {1038, QT_TRANSLATE_NOOP("StringTable", "Warning")},
    {1039, QT_TRANSLATE_NOOP("StringTable", "Version")},
    {1040, QT_TRANSLATE_NOOP("StringTable", "Platform")},
    {1041, QT_TRANSLATE_NOOP("StringTable", "CompanyProduct")},
    {1042, QT_TRANSLATE_NOOP("StringTable", "Product")},
    {1043, QT_TRANSLATE_NOOP("StringTable", "LicenseTo")},
    {1044, QT_TRANSLATE_NOOP("StringTable", "Options")},
    {1045, QT_TRANSLATE_NOOP("StringTable", "Sample 1")},
    {1046, QT_TRANSLATE_NOOP("StringTable", "Sample 2")},
    {1047, QT_TRANSLATE_NOOP("StringTable", "Sample 3")},
    {1048, QT_TRANSLATE_NOOP("StringTable", "Sample 4")},
    {1049, QT_TRANSLATE_NOOP("StringTable", "&Apply")},
    {1050, QT_TRANSLATE_NOOP("StringTable", "Cancel")},
    {1051, QT_TRANSLATE_NOOP("StringTable", "OK")},
    {1052, QT_TRANSLATE_NOOP("StringTable", "About Draftbench")},
    {1053, QT_TRANSLATE_NOOP("StringTable", "&System Info...")},
    {1054, QT_TRANSLATE_NOOP("StringTable", "OK")},
    {1055, QT_TRANSLATE_NOOP("StringTable", "Warning: ...")},
    {1056, QT_TRANSLATE_NOOP("StringTable", "Version")},
    {1057, QT_TRANSLATE_NOOP("StringTable", "Draftbench")},
    {1058, QT_TRANSLATE_NOOP("StringTable", "App Description")},
}};

// Error number carried by the exception for a number that is not in the table.
constexpr std::int32_t kResourceNotFound = 326;

}  // namespace

// The view points into static storage, so it stays valid while the program runs. Its texts are the
// untranslated sources.
std::span<const StringEntry> StringTable() {
    return kStrings;
}

// Translation happens at each call, so a translator installed later affects later lookups but not
// texts already set on widgets. The context "StringTable" must equal the one in the table's
// markers, or no translation is found and the English text comes back. For example, 1007 yields
// "E&xit" when no translator is installed.
QString LoadResString(int number) {
    for (const StringEntry& e : kStrings)
        if (e.number == number) return QCoreApplication::translate("StringTable", e.text);
    // Numbers 20 and 21, asked for by ApplyResourceTexts, end here; it skips the failure and keeps
    // the font.
    throw automation::Error(kResourceNotFound,
                            "Resource with identifier '" + std::to_string(number) + "' not found");
}

}  // namespace draftbench
