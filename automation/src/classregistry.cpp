/*
 * Keeps class registrations as two linked entries below Software\Classes: a ProgID key that points
 * to a class id, and a CLSID entry that holds the details and points back. Lookups load the user's
 * tree and then the machine's, resolve the given name to a class id within one tree, and read the
 * class from that same tree. Changes go to the current user's file alone, as one edit inside
 * registry::detail::modify. Adding a class first removes whatever its two names stood for, so the
 * links stay consistent.
 */
#include "automation/classregistry.h"

#include <set>

#include "automation/error.h"
#include "registry_file.h"

namespace automation {

namespace {

using registry::Root;
using registry::Value;
using registry::detail::Key;

// Layout below Software\Classes:
//   <ProgID>                          @ = description
//   <ProgID>\CLSID                    @ = {class id}
//   CLSID\{class id}                  @ = description, "ClassName"
//   CLSID\{class id}\ProgID           @ = ProgID
//   CLSID\{class id}\InprocServer32   @ = library, "ThreadingModel"
//   CLSID\{class id}\TypeLib          @ = type library, "Version", "Locale"
const std::vector<std::string> kClassesPath = {"Software", "Classes"};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The opening brace alone decides how an id is looked up, so "{abc" is treated as a class id and
// fails as one, not as a ProgID.
bool isClassIdForm(std::string_view id) {
    return !id.empty() && id.front() == '{';
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in upper case, or nothing when malformed.
std::optional<std::string> normalizeClassId(std::string_view id) {
    // 32 hex digits, 4 dashes and 2 braces make 38 characters.
    if (id.size() != 38 || id.front() != '{' || id.back() != '}') return std::nullopt;
    std::string out(id);
    for (std::size_t i = 1; i < 37; ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits after the brace at index 0 put the dashes at 9, 14,
        // 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? out[i] != '-' : !isHex(out[i])) return std::nullopt;
        // In ASCII a lower-case letter lies 32 above its capital: 'a' is 97 and 'A' is 65.
        if (out[i] >= 'a' && out[i] <= 'f') out[i] = static_cast<char>(out[i] - 32);
    }
    return out;
}

// A missing key, a missing value and a value that isn't text all give an empty string, so callers
// can pass the result of child() without a check. The empty name stands for the key's default
// value, shown as @ in the layout above.
std::string textOf(const Key* key, std::string_view name) {
    if (!key) return {};
    const auto it = key->values.find(name);
    if (it == key->values.end()) return {};
    const auto* text = it->second.ifText();
    return text ? *text : std::string();
}

const Key* classesKey(const Key& tree) {
    return registry::detail::find(tree, kClassesPath);
}

const Key* classKey(const Key& classes, std::string_view classId) {
    const Key* clsid = classes.child("CLSID");
    return clsid ? clsid->child(classId) : nullptr;
}

// The class id a ProgID or class id names in this tree, or nothing.
std::optional<std::string> resolve(const Key& classes, std::string_view id) {
    if (isClassIdForm(id)) {
        // Returned as the caller spelled it; readClass takes the stored spelling from the key.
        if (classKey(classes, id)) return std::string(id);
        return std::nullopt;
    }
    const Key* prog = classes.child(id);
    if (!prog) return std::nullopt;
    std::string classId = textOf(prog->child("CLSID"), "");
    // A ProgID whose class has no entry in this tree resolves to nothing. Callers rely on this,
    // since they dereference the class key without a null check.
    if (classId.empty() || !classKey(classes, classId)) return std::nullopt;
    return classId;
}

// The class must exist in this tree: find gets the id from resolve and list takes it from the
// CLSID children. The subkeys may be missing, which leaves their fields empty.
ClassRegistration readClass(const Key& classes, std::string_view classId) {
    const Key* key = classKey(classes, classId);
    ClassRegistration r;
    r.classId = key->name;
    r.description = textOf(key, "");
    r.className = textOf(key, "ClassName");
    r.progId = textOf(key->child("ProgID"), "");
    const Key* server = key->child("InprocServer32");
    r.library = textOf(server, "");
    r.threading = textOf(server, "ThreadingModel");
    const Key* typeLib = key->child("TypeLib");
    r.typeLibrary = textOf(typeLib, "");
    r.typeLibraryVersion = textOf(typeLib, "Version");
    if (typeLib) {
        const auto it = typeLib->values.find("Locale");
        // Undoes the unsigned cast made in add: a locale of -1 is stored as 4294967295 and comes
        // back as -1. Without a number here the field keeps its default.
        if (it != typeLib->values.end())
            if (const auto* n = it->second.ifNumber()) r.locale = static_cast<std::int32_t>(*n);
    }
    return r;
}

// Removes a class and the ProgID that points at it; true when anything went.
bool removeFrom(Key& tree, std::string_view id) {
    Key* classes = registry::detail::find(tree, kClassesPath);
    if (!classes) return false;
    const auto classId = resolve(*classes, id);
    if (!classId) {
        // A ProgID whose class entry is gone still goes.
        return !isClassIdForm(id) && classes->children.erase(std::string(id)) > 0;
    }
    // Copied out before the class entry that holds it is erased.
    const std::string progId = textOf(classKey(*classes, *classId)->child("ProgID"), "");
    if (!progId.empty()) {
        const Key* prog = classes->child(progId);
        // The ProgID goes only if it still points back here. If class A records the name X but X
        // now leads to class B, removing A leaves X alone.
        if (prog && equalsIgnoreCase(textOf(prog->child("CLSID"), ""), *classId))
            classes->children.erase(progId);
    }
    // The CLSID key is there, because resolve found the class below it.
    classes->child("CLSID")->children.erase(*classId);
    return true;
}

// The user's files come before the machine's, and this order decides which registration wins. A
// missing file adds an empty tree, while one that can't be read makes the whole lookup throw.
std::vector<Key> classTrees() {
    std::vector<Key> trees;
    for (const Root root : {Root::CurrentUser, Root::LocalMachine})
        for (const auto& file : registry::detail::filesOf(root))
            trees.push_back(registry::detail::load(file));
    return trees;
}

void setText(Key& key, std::string_view name, const std::string& text) {
    // Thrown from inside the modify callback, before anything is written, so a value that is too
    // long leaves the file as it was.
    if (text.size() > registry::kMaxTextLength)
        throw Error::invalidCall("registry value \"" + std::string(name) + "\" is too long");
    key.values.insert_or_assign(std::string(name), Value::text(text));
}

}  // namespace

namespace classes {

// The names and the library path are checked before modify is called, so a bad registration fails
// without taking the lock.
void add(const ClassRegistration& r) {
    const auto classId = normalizeClassId(r.classId);
    if (!classId)
        throw Error::invalidCall("class id \"" + r.classId +
                                 "\": expected the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    // A leading brace would make resolve take the name for a class id, a backslash separates keys
    // in a path, and "CLSID" is the key that holds all the classes.
    if (r.progId.empty() || isClassIdForm(r.progId) || r.progId.find('\\') != std::string::npos ||
        equalsIgnoreCase(r.progId, "CLSID"))
        throw Error::invalidCall("ProgID \"" + r.progId + "\" of class " + *classId +
                                 ": expected a name without backslashes");
    if (r.library.empty())
        throw Error::invalidCall("class " + r.progId + " " + *classId + ": no library path");
    registry::detail::splitPath(r.progId);  // the name limits of keys

    registry::detail::modify(registry::detail::fileOf(Root::CurrentUser), [&](Key& tree) {
        // The ProgID now names this class: drop what it or this class id named before.
        removeFrom(tree, r.progId);
        // Both calls are needed. Say X named class A and class B was known as Y: registering X for
        // B drops X and A in the first call, then Y and B in the second.
        removeFrom(tree, *classId);
        Key& classes = registry::detail::findOrAdd(tree, kClassesPath);
        Key& prog = classes.childOrAdd(r.progId);
        setText(prog, "", r.description);
        setText(prog.childOrAdd("CLSID"), "", *classId);
        Key& cls = classes.childOrAdd("CLSID").childOrAdd(*classId);
        setText(cls, "", r.description);
        setText(cls, "ClassName", r.className);
        setText(cls.childOrAdd("ProgID"), "", r.progId);
        Key& server = cls.childOrAdd("InprocServer32");
        setText(server, "", r.library);
        setText(server, "ThreadingModel", r.threading);
        Key& typeLib = cls.childOrAdd("TypeLib");
        setText(typeLib, "", r.typeLibrary);
        setText(typeLib, "Version", r.typeLibraryVersion);
        typeLib.values.insert_or_assign("Locale",
                                        Value::number(static_cast<std::uint32_t>(r.locale)));
        return true;
    });
}

// A class registered for the machine stays and can still be found. When nothing matches,
// removeFrom returns false and the file isn't rewritten.
void remove(std::string_view progIdOrClassId) {
    registry::detail::modify(registry::detail::fileOf(Root::CurrentUser),
                             [&](Key& tree) { return removeFrom(tree, progIdOrClassId); });
}

std::optional<ClassRegistration> find(std::string_view progIdOrClassId) {
    if (progIdOrClassId.empty()) return std::nullopt;
    for (const Key& tree : classTrees()) {
        const Key* classes = classesKey(tree);
        if (!classes) continue;
        // The first tree that resolves the name ends the search, so a user's registration hides
        // the machine's.
        if (const auto classId = resolve(*classes, progIdOrClassId))
            return readClass(*classes, *classId);
    }
    return std::nullopt;
}

std::vector<ClassRegistration> list() {
    std::vector<ClassRegistration> out;
    // Shared across the trees, so a class id in both the user's and the machine's files is listed
    // once, with the user's details.
    std::set<std::string, registry::detail::NameLess> seen;
    for (const Key& tree : classTrees()) {
        const Key* classes = classesKey(tree);
        const Key* clsid = classes ? classes->child("CLSID") : nullptr;
        if (!clsid) continue;
        for (const auto& [name, key] : clsid->children)
            if (seen.insert(name).second) out.push_back(readClass(*classes, name));
    }
    return out;
}

}  // namespace classes

}  // namespace automation
