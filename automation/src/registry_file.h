#pragma once

// Reading and replacing one root file. Writers hold the writers' lock of safewrite around
// read-modify-write and replace the file whole through it, so readers never see half a file
// and concurrent writers never lose each other's changes.

#include <functional>
#include <string>

#include "registry_tree.h"

namespace automation::registry::detail {

// The file's keys; an empty tree when the file does not exist.
Key load(const std::string& file);
// Loads the file under the lock, lets `change` edit the tree, and writes it back when `change`
// returns true.
void modify(const std::string& file, const std::function<bool(Key&)>& change);

// The file of CurrentUser or LocalMachine (ClassesRoot gives CurrentUser's).
std::string fileOf(Root root);

}  // namespace automation::registry::detail
