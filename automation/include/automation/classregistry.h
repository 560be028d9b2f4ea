#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"

namespace automation {

// What the registry knows about one creatable class.
struct ClassRegistration {
    std::string progId;
    std::string classId;
    std::string className;
    std::string library;  // absolute path of the shared library
    std::string threading;
    std::string typeLibrary;
    std::string typeLibraryVersion;
    std::int32_t locale = 0;
    std::string description;
};

// Classes by ProgID and class id, kept in the registry store (user root first, then system).
// Names match in any case; class ids are "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". A damaged
// registry file raises automation::Error naming the file and line.
namespace classes {
void add(const ClassRegistration& registration);  // into the user root
void remove(std::string_view progIdOrClassId);    // from the user root
std::optional<ClassRegistration> find(std::string_view progIdOrClassId);
std::vector<ClassRegistration> list();
}  // namespace classes

// Creates an object of a registered class: loads its library once per process (it stays
// loaded) and asks the library's class object for an instance. Raises automation::Error
// (number 429) naming the class and library when the class is not registered, the library is
// missing or cannot be loaded (with the loader's message), lacks DllGetClassObject, has no
// class object for it, or its factory fails; a factory's own automation::Error keeps its number.
ObjectRef createObject(std::string_view progIdOrClassId);

// Loads the library of a registered class as createObject would, without creating an object:
// a later creation then finds it loaded. Raises the same errors as createObject for a class
// that is not registered or a library that cannot be loaded.
void loadClassLibrary(std::string_view progIdOrClassId);

}  // namespace automation
