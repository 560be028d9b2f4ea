/*
 * Converts Variants into DBusValue trees and back by recursing through arrays, with object
 * references passed through the caller's ObjectPaths. The public toDBus and fromDBus start at
 * depth 0 and hand over to overloads that carry the current array depth. Outgoing values are
 * charged to the Budget as the recursion visits them, while the incoming direction checks only the
 * array depth and the form of what it is given. A Budget's counts only grow, so one instance
 * belongs to one message. Failures leave as thrown Errors, and no partial result is returned.
 */
#include "values.h"

#include <limits>

#include "automation/error.h"

namespace automation::remote {

namespace {

// Only builds the Error; callers throw it. The number reported is the configured limit, not the
// amount that was reached.
Error tooLarge(std::string_view what, std::size_t limit) {
    return Error(Error::kAutomationError, "Remote call refused: " + std::string(what) +
                                              " exceeds the limit of " + std::to_string(limit));
}

// The reason continues the sentence after the signature, so it has to start with a verb, as in
// "the D-Bus value of type v is empty".
Error noVariantForm(const DBusValue& v, std::string_view why) {
    return Error::typeMismatch("the D-Bus value of type " + signatureOf(v) + " " +
                               std::string(why));
}

DBusValue text(char type, std::u16string s) {
    DBusValue d;
    d.type = type;
    d.text = std::move(s);
    return d;
}

// D-Bus strings are UTF-8 without NUL: a NUL or an unpaired surrogate cannot be one.
bool fitsDBusString(const std::u16string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == 0) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The end test comes first so that s[i + 1] is read only when it exists. D83D followed
            // by DE00 passes and both units are skipped; D83D at the end or before a letter fails.
            if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The structure around the array tells a string from a list of numbers: fromDBus reads (aq) as a
// String but a bare aq as an array of I4.
DBusValue codeUnits(const std::u16string& s) {
    DBusValue units;
    units.type = 'a';
    units.signature = "q";
    units.items.reserve(s.size());
    for (char16_t c : s) units.items.push_back(DBusValue::ofInteger('q', c));
    DBusValue d;
    d.type = '(';
    d.items.push_back(std::move(units));
    return d;
}

DBusValue toDBus(const Variant& v, ObjectPaths& paths, Budget& budget, std::size_t depth) {
    // Runs once per visited value, arrays included, so an array of three numbers costs four.
    budget.value();
    switch (v.type()) {
        case VarType::Empty:
            return DBusValue::ofInteger('y', 0);
        case VarType::Null:
            return DBusValue::ofInteger('y', 1);
        case VarType::Error:
            return DBusValue::ofInteger('y', 10);
        case VarType::I2:
            return DBusValue::ofInteger('n', v.toI2());
        case VarType::I4:
            return DBusValue::ofInteger('i', v.toI4());
        case VarType::Boolean:
            return DBusValue::ofInteger('b', v.toBool() ? 1 : 0);
        case VarType::R8: {
            DBusValue d;
            d.type = 'd';
            d.real = v.toR8();
            return d;
        }
        case VarType::String:
            budget.text(v.ifString()->size());
            if (!fitsDBusString(*v.ifString())) return codeUnits(*v.ifString());
            return text('s', *v.ifString());
        case VarType::Object: {
            const ObjectRef object = v.toObject();
            // A null reference becomes "/", which fromDBus turns back into a null reference
            // without asking the table. Object paths are ASCII, so copying byte by byte into
            // UTF-16 is exact.
            const std::string path = object ? paths.pathOf(object) : std::string("/");
            return text('o', std::u16string(path.begin(), path.end()));
        }
        case VarType::Array:
            break;
    }
    // Only arrays get here, and depth counts the arrays around this one. With a maxDepth of 8,
    // depths 0 to 7 pass and a ninth nested array is refused.
    if (depth >= budget.limits().maxDepth)
        throw tooLarge("array nesting", budget.limits().maxDepth);
    const Array& a = v.array();
    // Refuses an oversized array before reserve allocates room for it; the elements are still
    // counted one by one below.
    if (a.size() > budget.limits().maxValues)
        throw tooLarge("number of values", budget.limits().maxValues);
    DBusValue elements;
    elements.type = 'a';
    elements.signature = "v";
    elements.items.reserve(a.size());
    for (const Variant& e : a.elements())
        elements.items.push_back(DBusValue::variant(toDBus(e, paths, budget, depth + 1)));
    // The short form has no place for bounds. An array without dimensions also takes the long
    // form, with an empty list of bounds, which boundedArray reads back as Array().
    if (a.dimensions() == 1 && a.lower(0) == 0) return elements;
    DBusValue bounds;
    bounds.type = 'a';
    bounds.signature = "(ii)";
    // An array of 1 to 2 by 0 to 2 sends the pairs (1, 2) and (0, 3), followed by its six
    // elements.
    for (std::size_t d = 0; d < a.dimensions(); ++d) {
        DBusValue pair;
        pair.type = '(';
        pair.items = {DBusValue::ofInteger('i', a.bound(d).lower),
                      DBusValue::ofInteger('i', a.bound(d).count)};
        bounds.items.push_back(std::move(pair));
    }
    DBusValue s;
    s.type = '(';
    s.items.push_back(std::move(bounds));
    s.items.push_back(std::move(elements));
    return s;
}

bool isInteger(char type) {
    return type == 'n' || type == 'q' || type == 'i' || type == 'u' || type == 'x' || type == 't';
}

// Declared ahead because boundedArray and fromDBus call each other for nested arrays.
Variant fromDBus(const DBusValue& v, ObjectPaths& paths, const Limits& limits, std::size_t depth);

Variant boundedArray(const DBusValue& v, ObjectPaths& paths, const Limits& limits,
                     std::size_t depth) {
    // A lambda, so the signature and message are built only when a check fails.
    const auto shape = [&] {
        return noVariantForm(v,
                             "is no array with bounds: that is (a(ii)av), the lower bound "
                             "and count of each of one or two dimensions and the elements");
    };
    if (v.items.size() != 2 || v.items[0].type != 'a' || v.items[1].type != 'a') throw shape();
    const DBusValue& pairs = v.items[0];
    const DBusValue& elements = v.items[1];
    if (pairs.items.size() > 2) throw shape();
    std::vector<Array::Bound> bounds;
    std::uint64_t total = 1;
    for (const DBusValue& p : pairs.items) {
        if (p.type != '(' || p.items.size() != 2 || !isInteger(p.items[0].type) ||
            !isInteger(p.items[1].type))
            throw shape();
        const std::int64_t lower = p.items[0].integer;
        const std::int64_t count = p.items[1].integer;
        // The sum is reached only once both numbers are known to fit in 32 bits, so it cannot
        // overflow 64 bits. A lower bound of 2147483647 with a count of 1 passes; with a count of
        // 2 the upper bound is out of range.
        if (lower < std::numeric_limits<std::int32_t>::min() ||
            lower > std::numeric_limits<std::int32_t>::max() || count < 0 ||
            count > std::numeric_limits<std::int32_t>::max() ||
            lower + count - 1 > std::numeric_limits<std::int32_t>::max())
            throw Error::overflow("array bounds beyond the 32-bit range");
        bounds.push_back({static_cast<std::int32_t>(lower), static_cast<std::int32_t>(count)});
        total *= static_cast<std::uint64_t>(count);
        if (total > elements.items.size()) break;
    }
    if (bounds.empty()) {
        if (!elements.items.empty()) throw shape();
        return Array();
    }
    // Must precede building the array: the claimed bounds then cannot allocate more elements than
    // were received, and the copy loop stays within them.
    if (total != elements.items.size())
        throw noVariantForm(v, "holds " + std::to_string(elements.items.size()) +
                                   " elements where its bounds make " + std::to_string(total));
    Array a(std::move(bounds));
    for (std::size_t i = 0; i < elements.items.size(); ++i)
        a.elements()[i] = fromDBus(elements.items[i], paths, limits, depth + 1);
    return a;
}

Variant fromDBus(const DBusValue& v, ObjectPaths& paths, const Limits& limits, std::size_t depth) {
    switch (v.type) {
        case 'v':
            if (v.items.size() != 1) throw noVariantForm(v, "is empty");
            // Depth stays the same, since a variant is only a wrapper and the limit counts arrays.
            return fromDBus(v.items.front(), paths, limits, depth);
        case 'y':
            if (v.integer == 0) return {};
            if (v.integer == 1) return Variant::null();
            if (v.integer == 10) return Variant::missing();
            throw Error::typeMismatch(
                "a byte stands for Empty (0), Null (1) or an omitted "
                "argument (10); numbers are n, i or d");
        case 'b':
            return v.integer != 0;
        case 'n':
            return static_cast<std::int16_t>(v.integer);
        case 'q':
        case 'i':
        case 'u':
        case 'x':
        case 't':
            // The type decides the result, not the size: a q of 5 still becomes I4. A u of
            // 4000000000 overflows, as does a t that was read as the 64-bit maximum.
            if (v.integer < std::numeric_limits<std::int32_t>::min() ||
                v.integer > std::numeric_limits<std::int32_t>::max())
                throw Error::overflow("the integer " + std::to_string(v.integer) +
                                      " does not fit in 32 bits");
            return static_cast<std::int32_t>(v.integer);
        case 'd':
            return v.real;
        case 's':
            return v.text;
        case 'o': {
            if (v.text == u"/") return ObjectRef();
            return paths.objectAt(std::string(v.text.begin(), v.text.end()));
        }
        case 'a': {
            if (depth >= limits.maxDepth) throw tooLarge("array nesting", limits.maxDepth);
            // Tested on the signature rather than the items, so an empty dictionary is refused
            // too.
            if (!v.signature.empty() && v.signature.front() == '{')
                throw noVariantForm(v, "is a dictionary, which has no Variant form");
            Array a = Array::vector(static_cast<std::int32_t>(v.items.size()));
            for (std::size_t i = 0; i < v.items.size(); ++i)
                a.elements()[i] = fromDBus(v.items[i], paths, limits, depth + 1);
            return a;
        }
        case '(':
            // Comes before the depth check because this is a string and adds no array level. An
            // empty unit list gives an empty String.
            if (v.items.size() == 1 && v.items[0].type == 'a' && v.items[0].signature == "q") {
                std::u16string s;
                s.reserve(v.items[0].items.size());
                for (const DBusValue& unit : v.items[0].items)
                    s.push_back(static_cast<char16_t>(unit.integer));
                return s;
            }
            if (depth >= limits.maxDepth) throw tooLarge("array nesting", limits.maxDepth);
            return boundedArray(v, paths, limits, depth);
        default:
            throw noVariantForm(v, "has no Variant form");
    }
}

}  // namespace

// An array's element type comes from its signature field, since an empty array has no items to
// ask; a structure's is put together from its fields. Bounds and elements together give (a(ii)av).
std::string signatureOf(const DBusValue& value) {
    switch (value.type) {
        case 'a':
            return "a" + value.signature;
        case '(': {
            std::string s = "(";
            for (const DBusValue& f : value.items) s += signatureOf(f);
            return s + ")";
        }
        default:
            return std::string(1, value.type);
    }
}

void Budget::value() {
    // Counts first, then compares, so exactly maxValues values are accepted.
    if (++values_ > limits_.maxValues) throw tooLarge("number of values", limits_.maxValues);
}

void Budget::text(std::size_t units) {
    // Adds up over all strings of the message, so many short strings can reach the limit as one
    // long one does.
    units_ += units;
    if (units_ > limits_.maxTextUnits)
        throw tooLarge("text in UTF-16 code units", limits_.maxTextUnits);
}

void Budget::depth(std::size_t depth) const {
    // Each array takes a variant and the array itself; bounded arrays a structure as well.
    if (depth > 3 * limits_.maxDepth + 4) throw tooLarge("array nesting", limits_.maxDepth);
}

// Passing the same Budget for each value of a message makes them share its limits.
DBusValue toDBus(const Variant& v, ObjectPaths& paths, Budget& budget) {
    return toDBus(v, paths, budget, 0);
}

// Of the limits only maxDepth is used here; the number of values and the text length are for a
// Budget to count while the message is read.
Variant fromDBus(const DBusValue& v, ObjectPaths& paths, const Limits& limits) {
    return fromDBus(v, paths, limits, 0);
}

}  // namespace automation::remote
