#pragma once

// Reading and replacing one root file. Writers hold the writers' lock of safewrite around
// read-modify-write and replace the file whole through it, so readers never see half a file
// and concurrent writers never lose each other's changes.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "registry_tree.h"

namespace automation::registry::detail {

// The file's keys; an empty tree when the file does not exist.
Key load(const std::string& file);
// Loads the file under the lock, lets `change` edit the tree, and writes it back when `change`
// returns true.
void modify(const std::string& file, const std::function<bool(Key&)>& change);

// The files of CurrentUser or LocalMachine (ClassesRoot gives CurrentUser's), the one
// written first; a read looks at them in this order.
std::vector<std::string> filesOf(Root root);
// The file written.
std::string fileOf(Root root);

// The file a build writes beside its libraries, naming the build's registry relative to them.
inline constexpr const char* kBuildRegistryMarker = "quillex-build-registry";
// LocalMachine's files for this library installed in, or built into, libraryFolder.
std::vector<std::string> systemFiles(const std::filesystem::path& libraryFolder);

}  // namespace automation::registry::detail
