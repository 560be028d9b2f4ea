/*
 * Reads and writes the named properties kept by the application, a drawing or a graphic, through a
 * collection object and an object for a single property. Both hold the session and an owner, the
 * single property also a name, and they find the engine's list again through propertyList on each
 * call, so a closed drawing or deleted graphic raises an error instead of leaving a stale pointer.
 * Puts to Item and Value pass through putValue, which checks the application's settings, and then
 * changedOwner, which marks the owning drawing modified.
 */
#include <cmath>

#include "classes.h"
#include "convert.h"
#include "hostrefs/zoomfactor.h"

namespace quillex::objects {

engine::PropertyList& propertyList(Session& s, const PropertiesOwner& owner,
                                   std::string_view member) {
    switch (owner.kind) {
        case PropertiesOwner::Kind::Application:
            // The drawing lookup used for the other kinds makes this check itself; the application
            // has no such lookup, so it is made here.
            s.checkAlive(member);
            return s.app.properties();
        case PropertiesOwner::Kind::Drawing:
            return s.drawing(owner.drawing, member).properties();
        case PropertiesOwner::Kind::Graphic:
            break;
    }
    engine::Drawing& d = s.drawing(owner.drawing, member);
    // A graphic id is resolved within its drawing, which is why the drawing is found first.
    return d.graphicProperties(s.graphic(d, owner.graphic, member));
}

namespace {
[[noreturn]] void notFound(std::string_view m, std::string_view key) {
    fail(m, "Property not found: " + std::string(key), automation::Error::kInvalidCall);
}

// The name of the property a key selects: a name, or a 0-based index.
std::string keyName(engine::PropertyList& list, Args& a, std::string_view m) {
    if (a[0].isString()) {
        std::string key = argText(a, 0);
        const engine::Property* p = list.get(key);
        if (!p) notFound(m, key);
        // Hands back the stored spelling, not the caller's, because putValue compares names
        // exactly.
        return p->name;
    }
    const std::int32_t i = argInteger(a, 0);
    // With 3 properties, 0 to 2 pass while 3 and -1 fail; an empty list refuses every index.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return list.at(static_cast<std::size_t>(i)).name;
}

// Text of a refused value for an error message: the string 5 comes out in quotes, the number 5
// without. A value with no text form gets a general phrase, so the conversion error does not
// replace the message being built.
std::string shown(const Variant& v) {
    if (v.isEmpty()) return "Empty";
    try {
        const std::string text = v.toUtf8();
        return v.isString() ? "\"" + text + "\"" : text;
    } catch (const automation::Error&) {
        return "the value given";
    }
}

// What a put stores. The application's two settings are read as numbers by the host's zoom
// commands and by the add-ons' picking, so they keep their type and a usable value; any
// other property keeps the Variant it is given.
engine::Value putValue(const PropertiesOwner& owner, std::string_view name, const Variant& v,
                       std::string_view m) {
    if (owner.kind != PropertiesOwner::Kind::Application) return toValue(v, m);
    // Runs a conversion and, if it fails, raises the error again with the setting's name and rule
    // in front but the original error number, so callers can still tell the kinds of failure
    // apart.
    auto converted = [&](const char* rule, auto convert) {
        try {
            return convert(v);
        } catch (const automation::Error& e) {
            fail(m, std::string(name) + " must be " + rule + ": " + e.description(), e.number());
        }
    };
    if (name == "MagnifyStep") {
        constexpr const char* kRule = "a number greater than 0 and less than 1e15";
        const double x = converted(kRule, [](const Variant& given) { return given.toR8(); });
        // A value can convert to a number and still be unusable as a zoom factor, so the range is
        // tested after the conversion.
        if (!host::isZoomFactor(x))
            fail(m, "MagnifyStep must be " + std::string(kRule) + ", not " + shown(v));
        return engine::Value::r8(x);
    }
    if (name == "Aperture") {
        constexpr const char* kRule = "a whole number of pixels from 1 to 1000";
        const std::int32_t x = converted(kRule, [](const Variant& given) { return given.toI4(); });
        // 1 and 1000 pass; 0 and 1001 convert without trouble but are refused here.
        if (x < 1 || x > 1000)
            fail(m, "Aperture must be " + std::string(kRule) + ", not " + shown(v));
        return engine::Value::i4(x);
    }
    return toValue(v, m);
}

// A drawing's own properties ("TileMode") are saved with it just like its graphics' ones.
void changedOwner(Session& s, const PropertiesOwner& owner, std::string_view member) {
    // The application's properties belong to no drawing, so there is nothing to mark.
    if (owner.kind == PropertiesOwner::Kind::Application) return;
    engine::Drawing& d = s.drawing(owner.drawing, member);
    d.setModified(true);
}
}  // namespace

// --- Properties ------------------------------------------------------------------------------

std::span<const Member<PropertiesObject>> PropertiesObject::members() {
    using P = PropertiesObject;
    // Static because the returned span only points at the table, which must outlive the call.
    static const Member<P> table[] = {
        {.name = "Item", .get = &P::item, .put = &P::setItem, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &P::add, .minArgs = 2, .maxArgs = 4},
        {.name = "Count", .get = &P::count, .property = "i"},
    };
    return table;
}

Variant PropertiesObject::item(Args& a) {
    const std::string_view m = a.where();
    engine::PropertyList& list = propertyList(*s_, owner_, m);
    // The new object is bound to the name, not the position: Item(2) keeps meaning the property
    // that was at index 2 when it was asked for, even if the order changes later.
    return Variant(std::make_shared<PropertyObject>(s_, owner_, keyName(list, a, m)));
}

void PropertiesObject::setItem(Args& a) {
    const std::string_view m = a.where();
    engine::PropertyList& list = propertyList(*s_, owner_, m);
    // A put by name makes a missing property: plug-ins set their flags this way.
    std::string name;
    if (a[0].isString()) {
        name = argText(a, 0);
        if (name.empty()) fail(m, "a property name must not be empty");
        // An existing property keeps its stored spelling; the caller's is used only when the put
        // creates one.
        if (const engine::Property* p = list.get(name)) name = p->name;
    } else {
        // An index can only select an existing property, since there would be no name to create a
        // new one under.
        name = keyName(list, a, m);
    }
    // putValue runs before set, so a refused value leaves the list as it was and the drawing
    // unmarked.
    list.set(name, putValue(owner_, name, a.value(), m));
    changedOwner(*s_, owner_, m);
}

Variant PropertiesObject::add(Args& a) {
    const std::string_view m = a.where();
    engine::PropertyList& list = propertyList(*s_, owner_, m);
    std::string name = argText(a, 0);
    if (name.empty()) fail(m, "a property name must not be empty");
    engine::Value value = toValue(a[1], m);
    // Unlike a put to Item, this never overwrites: a name already taken is an error. The name is
    // copied in, not moved, because the message and the returned object still need it.
    if (!list.add(name, std::move(value)))
        fail(m, "a property named \"" + name + "\" already exists");
    changedOwner(*s_, owner_, m);
    return Variant(std::make_shared<PropertyObject>(s_, owner_, std::move(name)));
}

Variant PropertiesObject::count(Args& a) {
    return Variant(static_cast<std::int32_t>(propertyList(*s_, owner_, a.where()).size()));
}

// --- Property --------------------------------------------------------------------------------

std::span<const Member<PropertyObject>> PropertyObject::members() {
    using P = PropertyObject;
    static const Member<P> table[] = {
        {.name = "Name", .get = &P::name, .property = "s"},
        {.name = "Value", .get = &P::value, .put = &P::setValue, .maxArgs = 1},
    };
    return table;
}

namespace {
// Lets Value be read or written plainly or as Value(0). An omitted index passes; any index other
// than 0 is a subscript error.
void checkIndex(Args& a, std::size_t indexArgs, std::string_view m) {
    if (indexArgs > 0 && a.given(0) && argInteger(a, 0) != 0)
        fail(m, "a property holds one value, at index 0", automation::Error::kSubscriptOutOfRange);
}
}  // namespace

Variant PropertyObject::name(Args& a) {
    const std::string_view m = a.where();
    const engine::Property* p = propertyList(*s_, owner_, m).get(name_);
    if (!p) notFound(m, name_);
    return Variant(utf16(p->name));
}

Variant PropertyObject::value(Args& a) {
    const std::string_view m = a.where();
    checkIndex(a, a.size(), m);
    // Looked up by name each time, so a property that is no longer in the list is reported as not
    // found.
    const engine::Property* p = propertyList(*s_, owner_, m).get(name_);
    if (!p) notFound(m, name_);
    return toVariant(p->value);
}

void PropertyObject::setValue(Args& a) {
    const std::string_view m = a.where();
    // In a put the new value is the last argument and must not be counted as an index: a plain put
    // of 5 has size 1 and so 0 index arguments. Without the subtraction the 5 would be taken for
    // an index and refused.
    checkIndex(a, a.size() - 1, m);
    engine::Property* p = propertyList(*s_, owner_, m).get(name_);
    if (!p) notFound(m, name_);
    // Uses the same check as a put through Item, so the application's settings obey one rule by
    // either route.
    p->value = putValue(owner_, p->name, a.value(), m);
    changedOwner(*s_, owner_, m);
}

}  // namespace quillex::objects
