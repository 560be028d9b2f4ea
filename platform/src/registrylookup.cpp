/*
 * Looks up keys and values in the registry store and reports each failure, exceptions included, as
 * nullopt. open checks that the root and the key exist, then returns an object that holds just the
 * root handle and the path. query reads the store anew on each call, so a key deleted since then
 * shows up as a missing value.
 */
#include "platform/registrylookup.h"

#include "automation/error.h"
#include "automation/registry.h"

namespace platform {
namespace {

std::optional<automation::registry::Root> toRoot(std::uint32_t handle) {
    using automation::registry::Root;
    switch (handle) {
        case kHkeyClassesRoot:
            return Root::ClassesRoot;
        case kHkeyCurrentUser:
            return Root::CurrentUser;
        case kHkeyLocalMachine:
            return Root::LocalMachine;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<RegistryKey> RegistryKey::open(std::uint32_t root, std::string_view keyPath,
                                             std::uint32_t /*accessMask: the store is read here*/) {
    const auto storeRoot = toRoot(root);
    if (!storeRoot) return std::nullopt;
    try {
        if (!automation::registry::keyExists(*storeRoot, keyPath)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;  // a damaged root file reads as a missing key
    }
    return RegistryKey(root, std::string(keyPath));
}

std::optional<RegistryValue> RegistryKey::query(std::string_view valueName,
                                                std::size_t bufferSize) const {
    std::optional<automation::registry::Value> value;
    try {
        // open makes a key only for a root that toRoot knows, so the result can be dereferenced.
        value = automation::registry::read(*toRoot(root_), path_, valueName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!value) return std::nullopt;
    RegistryValue result;
    if (const auto* text = std::get_if<std::string>(&value->data)) {
        result.type = kRegText;
        result.text = text->substr(0, text->find('\0'));
        // Measured on the stored text, before the cut at its first zero: 5 bytes need a buffer of
        // 6.
        if (text->size() + 1 > bufferSize) return std::nullopt;  // with its terminating zero
    } else {
        result.type = kRegNumber;
        result.number = std::get<std::uint32_t>(value->data);
        if (bufferSize < sizeof(std::uint32_t)) return std::nullopt;
    }
    return result;
}

}  // namespace platform
