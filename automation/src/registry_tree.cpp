/*
 * Holds the key tree and its text format. parse reads the text line by line, finding or adding a
 * key for each bracketed line and storing the value lines that follow in it; serialize walks the
 * tree and writes text that parse accepts. Names compare without regard to ASCII case. splitInto
 * checks key paths for both callers and files, so the same rules on names and depth hold either
 * way. Format errors are raised with the file name and, once lines are being read, the line
 * number.
 */
#include "registry_tree.h"

#include <cstdio>

#include "automation/error.h"

namespace automation::registry::detail {

namespace {

// Works on ASCII alone and ignores the locale, so the order of keys is the same on every machine.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// Takes an unsigned char because a negative char would compare below 0x20, and the bytes of UTF-8
// text would count as control characters.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char l = lowerAscii(c);
    if (l >= 'a' && l <= 'f') return 10 + (l - 'a');
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits a key path; returns what was expected when it is not a valid path.
std::string splitInto(std::string_view path, std::vector<std::string>& names) {
    // An empty path gives no names and means the root itself. The returned text is empty on
    // success; after a failure, names may be partly filled.
    names.clear();
    if (path.empty()) return {};
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Catches a leading, a doubled and a trailing backslash alike: "a\" yields "a" and then an
        // empty name.
        if (name.empty()) return "a key name between backslashes";
        if (name.size() > kMaxNameLength)
            return "key names of at most " + std::to_string(kMaxNameLength) + " bytes";
        // appendPath writes key names without escapes, so a line break in a name would split its
        // key line in the file.
        for (char c : name)
            if (isControl(static_cast<unsigned char>(c)))
                return "a key name without control characters";
        // Checked before the name is added, so exactly kMaxKeyDepth names are still accepted.
        if (names.size() == kMaxKeyDepth)
            return "keys nested at most " + std::to_string(kMaxKeyDepth) + " deep";
        names.emplace_back(name);
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
}

// Reads a quoted string starting at s[pos] == '"'; on success pos is past the closing quote.
bool readQuoted(std::string_view s, std::size_t& pos, std::string& out, std::string& expected) {
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == '"') return true;
        if (c == '\\') {
            // A backslash at the very end has nothing to escape, so it is reported as a missing
            // closing quote.
            if (pos >= s.size()) break;
            const char e = s[pos++];
            switch (e) {
                case '\\':
                    out.push_back('\\');
                    break;
                case '"':
                    out.push_back('"');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'x': {
                    // Each digit is bounds-checked on its own, so a text cut off after \x yields
                    // -1 and not a read past the end.
                    const int hi = pos < s.size() ? hexDigit(s[pos]) : -1;
                    const int lo = pos + 1 < s.size() ? hexDigit(s[pos + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        expected = "two hexadecimal digits after \\x";
                        return false;
                    }
                    // For \x41 this is 4 * 16 + 1 = 65, the letter A.
                    out.push_back(static_cast<char>(hi * 16 + lo));
                    pos += 2;
                    break;
                }
                default:
                    expected = "one of the escapes \\\\ \\\" \\n \\r \\t \\xHH";
                    return false;
            }
        } else if (isControl(static_cast<unsigned char>(c)) && c != '\t') {
            // A raw tab is let through, which matches appendQuoted: it writes tabs unescaped.
            expected = "control characters written as escapes";
            return false;
        } else {
            out.push_back(c);
        }
    }
    expected = "a closing quote";
    return false;
}

// The reverse of readQuoted: whatever is written here must read back as the same bytes. Line
// breaks need escapes because parse cuts the text into lines before it looks at quotes.
void appendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c != '\t' && isControl(static_cast<unsigned char>(c))) {
                    // Four characters and the terminator: byte 27 becomes \x1b.
                    char buf[5];
                    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void appendPath(std::string& out, const std::vector<std::string>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Joining with a plain backslash is unambiguous because splitInto never yields a name that
        // contains one.
        if (i) out.push_back('\\');
        out += path[i];
    }
}

void serializeKey(std::string& out, const Key& key, std::vector<std::string>& path) {
    // Keys below the root get their line even without values, so empty keys survive a rewrite. The
    // root gets one, written [], only when it has values of its own.
    if (!path.empty() || !key.values.empty()) {
        out.push_back('[');
        appendPath(out, path);
        out += "]\n";
        for (const auto& [name, value] : key.values) {
            // The value with the empty name is written as @, which parse turns back into an empty
            // name.
            if (name.empty())
                out.push_back('@');
            else
                appendQuoted(out, name);
            out.push_back('=');
            if (const auto* text = std::get_if<std::string>(&value.data)) {
                appendQuoted(out, *text);
            } else {
                // "dword:" takes 6 characters, the number 8 and the terminator 1, so 15 of the 16
                // are used.
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x",
                              static_cast<unsigned>(std::get<std::uint32_t>(value.data)));
                out += buf;
            }
            out.push_back('\n');
        }
        out.push_back('\n');
    }
    for (const auto& [name, child] : key.children) {
        // One path vector serves the whole recursion, so each push needs its pop before the next
        // sibling.
        path.push_back(child->name);
        serializeKey(out, *child, path);
        path.pop_back();
    }
}

}  // namespace

// Orders names by their lower-cased bytes. "App" and "APP" are equal, since neither sorts before
// the other, and so share one entry in a container ordered this way.
bool NameLess::operator()(std::string_view a, std::string_view b) const noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y;
    }
    // With equal beginnings the shorter name comes first: "app" before "apple".
    return a.size() < b.size();
}

// The result is owned by this key and lasts only as long as the child stays in the tree.
Key* Key::child(std::string_view childName) const {
    const auto it = children.find(childName);
    return it == children.end() ? nullptr : it->second.get();
}

Key& Key::childOrAdd(std::string_view childName) {
    auto it = children.find(childName);
    if (it == children.end()) {
        auto key = std::make_unique<Key>();
        key->name = std::string(childName);
        // Moving the pointer leaves the Key itself in place on the heap, so key->name is still
        // valid while the entry is built. A key keeps the spelling it was first added with.
        it = children.emplace(key->name, std::move(key)).first;
    }
    return *it->second;
}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> names;
    const std::string expected = splitInto(path, names);
    // Turns splitInto's description into an exception for callers; parse uses the description
    // directly, to add the file and line.
    if (!expected.empty())
        throw Error::invalidCall("registry key \"" + std::string(path) + "\": expected " +
                                 expected);
    return names;
}

const Key* find(const Key& root, const std::vector<std::string>& path) {
    // With an empty path the loop does not run and the root is returned.
    const Key* key = &root;
    for (const auto& name : path) {
        key = key->child(name);
        if (!key) return nullptr;
    }
    return key;
}

Key* find(Key& root, const std::vector<std::string>& path) {
    // Casting the const away is allowed because the caller passed a tree it may change.
    return const_cast<Key*>(find(static_cast<const Key&>(root), path));
}

Key& findOrAdd(Key& root, const std::vector<std::string>& path) {
    Key* key = &root;
    for (const auto& name : path) key = &key->childOrAdd(name);
    return *key;
}

// Strict by design of its checks: a line it cannot read throws, and no partial tree is returned.
// modify therefore stops before it could write back a file that was only half understood.
Key parse(std::string_view text, std::string_view fileName) {
    Key root;
    Key* current = nullptr;
    std::size_t lineNumber = 0;
    std::vector<std::string> path;
    std::string name, data, expected;

    // Reads lineNumber by reference, so the message gives the line reached when the error is made.
    // It returns the error, and the throw stays visible at each place of use.
    auto damaged = [&](std::string_view what) {
        return Error(Error::kAutomationError, "Damaged registry file " + std::string(fileName) +
                                                  ":" + std::to_string(lineNumber) + ": expected " +
                                                  std::string(what));
    };

    if (text.size() > kMaxFileSize)
        throw Error(Error::kAutomationError, "Damaged registry file " + std::string(fileName) +
                                                 ": expected at most " +
                                                 std::to_string(kMaxFileSize) + " bytes");

    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final line break this lands one past the end, which the loop condition still
        // handles.
        pos = end + 1;
        if (line.size() > kMaxLineLength)
            throw damaged("lines of at most " + std::to_string(kMaxLineLength) + " bytes");
        // Accepts files with CR LF line ends. It must come before trim, which does not count the
        // CR as a blank and would stop at it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;

        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2) throw damaged("a key line ending in \"]\"");
            const std::string_view keyPath = line.substr(1, line.size() - 2);
            expected = splitInto(keyPath, path);
            if (!expected.empty()) throw damaged(expected);
            // Adding further keys does not move this one, since each Key has its own heap
            // allocation. A path that appears twice leads to the same key, so its values are
            // merged.
            current = &findOrAdd(root, path);
            continue;
        }

        std::size_t i = 0;
        if (line.front() == '@') {
            name.clear();
            // Steps past the @. readQuoted likewise leaves i just after the closing quote, so both
            // forms go on to the same search for "=".
            i = 1;
        } else if (line.front() == '"') {
            if (!readQuoted(line, i, name, expected)) throw damaged(expected);
            if (name.size() > kMaxNameLength)
                throw damaged("value names of at most " + std::to_string(kMaxNameLength) +
                              " bytes");
        } else {
            throw damaged("a key line [path], a value line \"name\"=... or a comment");
        }
        if (!current) throw damaged("a key line [path] before the first value");
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] != '=') throw damaged("\"=\" after the value name");
        ++i;
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::string_view rest = line.substr(i);

        Value value;
        if (!rest.empty() && rest.front() == '"') {
            std::size_t j = 0;
            if (!readQuoted(rest, j, data, expected)) throw damaged(expected);
            // Trailing blanks are already trimmed, so anything left here is stray text, a comment
            // included.
            if (j != rest.size()) throw damaged("the end of the line after the closing quote");
            value.data = data;
        } else if (rest.starts_with("dword:")) {
            const std::string_view digits = rest.substr(6);
            // Eight digits fill 32 bits exactly, so the sum below cannot overflow.
            if (digits.empty() || digits.size() > 8)
                throw damaged("one to eight hexadecimal digits after dword:");
            std::uint32_t n = 0;
            for (char c : digits) {
                const int d = hexDigit(c);
                if (d < 0) throw damaged("one to eight hexadecimal digits after dword:");
                // For "1f" the steps give 1 and then 1 * 16 + 15 = 31.
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            value.data = n;
        } else {
            throw damaged("a quoted text or dword:XXXXXXXX after \"=\"");
        }
        // When a name is repeated within a key, the last line wins.
        current->values.insert_or_assign(name, std::move(value));
    }
    return root;
}

std::string serialize(const Key& root) {
    // The heading starts with #, so parse skips it. Other comments in a file are not kept in the
    // tree and disappear when modify rewrites it.
    std::string out =
        "# Quillex registry. Keys in [brackets]; text values \"...\", numbers dword:.\n\n";
    std::vector<std::string> path;
    serializeKey(out, root, path);
    return out;
}

}  // namespace automation::registry::detail
