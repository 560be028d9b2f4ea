/*
 * Turns a root and a key path into an ordered list of files with the path to follow in each, then
 * runs every operation over that list. Reads load the files afresh and go through them in order,
 * so earlier files take precedence, while changes go to the first file through detail::modify.
 * ClassesRoot has no file of its own: it is a joint view of Software\Classes in the user's and the
 * machine's files.
 */
#include "automation/registry.h"

#include <set>

#include "automation/error.h"
#include "registry_file.h"

namespace automation::registry {

namespace {

using detail::Key;

constexpr std::string_view kClasses = "Software\\Classes";

std::vector<std::string> classesPath(std::string_view keyPath) {
    std::string full(kClasses);
    // The separator is added only when something follows it: "App\CLSID" becomes
    // "Software\Classes\App\CLSID", and an empty path names the Classes key itself.
    if (!keyPath.empty()) {
        full += '\\';
        full += keyPath;
    }
    return detail::splitPath(full);
}

// The files a read looks at, in order, and the key path within them.
struct Source {
    std::string file;
    std::vector<std::string> path;
};

std::vector<Source> sources(Root root, std::string_view keyPath) {
    switch (root) {
        case Root::ClassesRoot: {
            std::vector<Source> all;
            const auto path = classesPath(keyPath);
            for (const Root layer : {Root::CurrentUser, Root::LocalMachine})
                for (auto& file : detail::filesOf(layer)) all.push_back({std::move(file), path});
            return all;
        }
        case Root::CurrentUser:
        case Root::LocalMachine: {
            std::vector<Source> all;
            const auto path = detail::splitPath(keyPath);
            for (auto& file : detail::filesOf(root)) all.push_back({std::move(file), path});
            return all;
        }
    }
    // Reached when a number outside the enumeration was cast to Root.
    throw Error::invalidCall("unknown registry root " +
                             std::to_string(static_cast<std::uint32_t>(root)));
}

// The target of a write: ClassesRoot writes go to the user's classes.
Source target(Root root, std::string_view keyPath) {
    // The order of sources makes this the user's file for ClassesRoot. The entry is copied out
    // before the temporary list is gone.
    return sources(root, keyPath).front();
}

}  // namespace

std::optional<Value> read(Root root, std::string_view keyPath, std::string_view valueName) {
    for (const auto& source : sources(root, keyPath)) {
        const Key tree = detail::load(source.file);
        if (const Key* key = detail::find(tree, source.path)) {
            const auto it = key->values.find(valueName);
            // The search stops at a value, not at a key: a user's key without this value doesn't
            // hide the same value in a machine file.
            if (it != key->values.end()) return it->second;
        }
    }
    return std::nullopt;
}

bool keyExists(Root root, std::string_view keyPath) {
    for (const auto& source : sources(root, keyPath)) {
        const Key tree = detail::load(source.file);
        if (detail::find(tree, source.path)) return true;
    }
    return false;
}

std::vector<std::string> subkeys(Root root, std::string_view keyPath) {
    std::vector<std::string> names;
    // Merges the layers: a name found in several files is listed once, in the spelling of the
    // first file that has it.
    std::set<std::string, detail::NameLess> seen;
    for (const auto& source : sources(root, keyPath)) {
        const Key tree = detail::load(source.file);
        if (const Key* key = detail::find(tree, source.path))
            for (const auto& [name, child] : key->children)
                if (seen.insert(child->name).second) names.push_back(child->name);
    }
    return names;
}

void write(Root root, std::string_view keyPath, std::string_view valueName, const Value& value) {
    const Source to = target(root, keyPath);
    // The limits are checked before modify, so an oversized value or name never takes the lock or
    // touches the file.
    if (const auto* text = value.ifText(); text && text->size() > kMaxTextLength)
        throw Error::invalidCall("registry value \"" + std::string(valueName) +
                                 "\": text longer than " + std::to_string(kMaxTextLength) +
                                 " bytes");
    if (valueName.size() > detail::kMaxNameLength)
        throw Error::invalidCall("registry value name longer than " +
                                 std::to_string(detail::kMaxNameLength) + " bytes");
    detail::modify(to.file, [&](Key& tree) {
        // Keys missing along the path are created, and an existing value of this name is replaced.
        detail::findOrAdd(tree, to.path).values.insert_or_assign(std::string(valueName), value);
        return true;
    });
}

void removeKey(Root root, std::string_view keyPath) {
    const Source from = target(root, keyPath);
    // Must come before the path is cut below, as an empty path has no last part and end() - 1
    // would be invalid.
    if (from.path.empty()) throw Error::invalidCall("the root key cannot be removed");
    detail::modify(from.file, [&](Key& tree) {
        std::vector<std::string> parentPath(from.path.begin(), from.path.end() - 1);
        Key* parent = detail::find(tree, parentPath);
        // For A\B\C this looks up A\B and erases C from it. If either is missing the result is
        // false and the file isn't rewritten. A key of the same name in a later file stays visible
        // to reads.
        return parent && parent->children.erase(from.path.back()) > 0;
    });
}

std::string rootFile(Root root) {
    return detail::fileOf(root);
}

}  // namespace automation::registry
