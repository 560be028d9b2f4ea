#include "draftbench/shell/stringtable.h"

#include <array>
#include <string>

#include "automation/error.h"

namespace draftbench {

namespace {

constexpr std::array<StringEntry, 59> kStrings{{
    {1000, "&File"},
    {1001, "&New"},
    {1002, "&Open..."},
    {1003, "&Close"},
    {1004, "&Save"},
    {1005, "Save &As..."},
    {1006, "&Print..."},
    {1007, "E&xit"},
    {1008, "&Edit"},
    {1009, "&Undo"},
    {1010, "&Select"},
    {1011, "Select All"},
    {1012, "&View"},
    {1013, "&Toolbar"},
    {1014, "Status &Bar"},
    {1015, "&Refresh"},
    {1016, "&Options..."},
    {1017, "Camera"},
    {1018, "Zoom Extents"},
    {1019, "Zoom In"},
    {1020, "Zoom Out"},
    {1021, "Insert"},
    {1022, "Line Single"},
    {1023, "&Tools"},
    {1024, "&Options..."},
    {1025, "&Help"},
    {1026, "&Contents"},
    {1027, "&Search For Help On..."},
    {1028, "&About "},
    {1029, "New"},
    {1030, "Open"},
    {1031, "Save"},
    {1032, "Undo"},
    {1033, "Camera"},
    {1034, "Line"},
    {1035, "Properties"},
    {1036, "Copyright"},
    {1037, "Company"},
    {1038, "Warning"},
    {1039, "Version"},
    {1040, "Platform"},
    {1041, "CompanyProduct"},
    {1042, "Product"},
    {1043, "LicenseTo"},
    {1044, "Options"},
    {1045, "Sample 1"},
    {1046, "Sample 2"},
    {1047, "Sample 3"},
    {1048, "Sample 4"},
    {1049, "&Apply"},
    {1050, "Cancel"},
    {1051, "OK"},
    {1052, "About Draftbench"},
    {1053, "&System Info..."},
    {1054, "OK"},
    {1055, "Warning: ..."},
    {1056, "Version"},
    {1057, "Draftbench"},
    {1058, "App Description"},
}};

constexpr std::int32_t kResourceNotFound = 326;

}  // namespace

std::span<const StringEntry> StringTable() {
    return kStrings;
}

QString LoadResString(int number) {
    for (const StringEntry& e : kStrings)
        if (e.number == number) return QString::fromUtf8(e.text);
    throw automation::Error(kResourceNotFound,
                            "Resource with identifier '" + std::to_string(number) + "' not found");
}

}  // namespace draftbench
