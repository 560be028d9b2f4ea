// Small regen-method and tool plug-ins for the host's tests: one that behaves, and variants
// that fail or answer with the wrong types and shapes.

#include <array>

#include "automation/dispatch.h"
#include "automation/plugin.h"
#include "automation/ref.h"

namespace {

using automation::Args;
using automation::Array;
using automation::Member;
using automation::Ref;
using automation::Variant;

// Chosen when the object is made and fixed from then on. Throws and Recurse act in regen, Shape
// and Count in getPropertyInfo, and Type in onNewGraphic; the other members behave the same for
// each value.
enum class Fault { None, Throws, Shape, Type, Count, Recurse };

// Shared by all TestRegen objects in this library, so one instance can report pages that another
// one finished.
int gPageDone = 0;
// Carries the size between the separate page calls: pageControls loads it, propertyPages changes
// it, and pageControls saves it.
double gPageValue = 0;

// Makes an array of exactly `size` elements whatever the number of items. Surplus items are
// dropped and surplus elements stay empty: Size and Label with size 1 give just Size, and with
// size 3 a third, empty element.
Array vector(std::initializer_list<Variant> items, std::int32_t size) {
    Array a = Array::vector(size);
    std::int32_t i = 0;
    for (const Variant& v : items)
        if (i < size) a.at(i++) = v;
    return a;
}

// Keeps no state of a graphic in the object: each call gets the graphic as an argument and works
// on it through late-bound calls. Results go back through the return value and, where a member has
// several, through a.out().
class TestRegen : public automation::Dispatchable<TestRegen> {
  public:
    static constexpr std::string_view kTypeName = "_Regen";
    explicit TestRegen(Fault fault) : fault_(fault) {}
    static std::span<const Member<TestRegen>> members() {
        using R = TestRegen;
        // Static, because the returned span only points at the table and must stay valid after the
        // call. A new member has to be entered here to be reachable by name.
        static const Member<R> table[] = {
            {.name = "Description", .get = &R::description},
            {.name = "ClassID", .get = &R::classId},
            {.name = "GetPropertyInfo", .get = &R::getPropertyInfo, .minArgs = 4, .maxArgs = 4},
            {.name = "GetPageInfo", .get = &R::getPageInfo, .minArgs = 3, .maxArgs = 3},
            {.name = "PageControls", .get = &R::pageControls, .minArgs = 4, .maxArgs = 4},
            {.name = "PageDone", .get = &R::pageDone, .minArgs = 1, .maxArgs = 2},
            {.name = "PropertyPages", .get = &R::propertyPages, .minArgs = 1, .maxArgs = 2},
            {.name = "OnNewGraphic", .get = &R::onNewGraphic, .minArgs = 2, .maxArgs = 2},
            {.name = "Regen", .get = &R::regen, .minArgs = 1, .maxArgs = 1},
            {.name = "PageDoneCount", .get = &R::pageDoneCount},
        };
        return table;
    }

  private:
    Variant description(Args&) { return Variant(u"Test Line Regen"); }
    Variant classId(Args&) { return Variant(u"{0D7C2B4A-1111-4E2F-9C3D-5A6B7C8D9E0F}"); }
    // Describes the properties as parallel arrays, where index 0 is Size and index 1 is Label, and
    // returns how many entries count. Normally that is 2 of 3 elements, so the host has to go by
    // the count and not by the array length.
    Variant getPropertyInfo(Args& a) {
        // One element is fewer than the 2 properties reported below, which is the mismatch
        // ShapeRegen is there to produce.
        const std::int32_t size = fault_ == Fault::Shape ? 1 : 3;
        a.out(0) = vector({Variant(u"Size"), Variant(u"Label")}, size);
        a.out(1) = vector({Variant(std::int16_t{3}), Variant(std::int16_t{8})}, size);
        a.out(2) = vector({Variant(std::int16_t{1}), Variant(std::int16_t{2})}, size);
        // The default for Size is a 16-bit 3 although its declared type is the 32-bit one, so the
        // host has to convert it.
        a.out(3) = vector({Variant(std::int16_t{3}), Variant(u"x")}, size);
        // Only the count is absurd here; the arrays still have 3 elements.
        return fault_ == Fault::Count ? Variant(std::int32_t{2000000000})
                                      : Variant(std::int32_t{2});
    }
    Variant getPageInfo(Args& a) {
        a.out(1) = Variant(std::int32_t{33});
        a.out(2) = vector({Variant(u"Size page")}, 2);
        return Variant(std::int32_t{1});
    }
    // Moves the size between the graphic and the page. The last argument gives the direction: true
    // writes the page value to the property, false reads the property into the page value. It
    // answers false for a method of another name and then touches nothing.
    Variant pageControls(Args& a) {
        const Ref method(a[0]);
        const Ref graphic(a[1]);
        if (method.get("Name").toUtf8() != "QxTest.Regen") return Variant(false);
        const Ref size(Ref(graphic.get("Properties")).get("Item", u"Size"));
        if (a[3].toBool())
            size.put("Value", Variant(std::int32_t(gPageValue)), std::int32_t{0});
        else
            gPageValue = size.get("Value", std::int32_t{0}).toR8();
        return Variant(true);
    }
    Variant pageDone(Args&) {
        ++gPageDone;
        return {};
    }
    // Opens no window. It has to run between the load and the save, or the load would overwrite
    // the 7 and the graphic would keep its old size.
    Variant propertyPages(Args&) {
        gPageValue = 7;  // what the user typed
        return Variant(true);
    }
    // Gives the graphic the one vertex that regen later reads as the start of its line, so it has
    // to run before the first regeneration. When the second argument is true the graphic is left
    // as it is.
    Variant onNewGraphic(Args& a) {
        if (fault_ == Fault::Type) return Variant(u"maybe");
        if (a[1].toBool()) return Variant(true);
        const Ref g(a[0]);
        Ref(g.get("Vertices")).call("Add", 0.0, 0.0, 0.0, false, true, true, true, false);
        Ref(g.get("Properties")).put("Item", Variant(true), u"LimitVertices");
        return Variant(true);
    }
    Variant regen(Args& a) {
        // This fault and the recursive one leave before LockRegen is called, so they owe no
        // unlock.
        if (fault_ == Fault::Throws) throw automation::Error(5, "regen exploded");
        const Ref g(a[0]);
        if (fault_ == Fault::Recurse) {
            // Each regeneration makes another graphic of its kind: without end.
            Ref(g.get("Graphics")).call("Add", Variant(), u"QxTest.RecursiveRegen");
            return {};
        }
        // LockRegen both takes a lock and tells whether one was held already; 0 means the graphic
        // was free and may be rebuilt.
        const std::int32_t locked = g.call("LockRegen").toI4();
        if (locked == 0) {
            const Ref kids(g.get("Graphics"));
            // Without this each regeneration would add a further line beside the old ones.
            kids.call("Clear", std::int32_t{128});
            const Ref v(Ref(g.get("Vertices")).get("Item", std::int16_t{0}));
            const double x = v.get("X").toR8(), y = v.get("Y").toR8();
            const double size = Ref(Ref(g.get("Properties")).get("Item", u"Size"))
                                    .get("Value", std::int32_t{0})
                                    .toR8();
            // With the vertex at (0, 0) and Size 5, the line runs from (0, 0) to (5, 0).
            kids.call("AddLineSingle", x, y, 0.0, x + size, y, 0.0);
        }
        // Outside the condition, since the lock was taken in either case.
        g.call("UnlockRegen");
        return {};
    }
    Variant pageDoneCount(Args&) { return Variant(std::int32_t(gPageDone)); }

    Fault fault_;
};

// Describes a single command and carries it out. The `bad_` flag changes only the shape of the
// captions in getToolInfo.
class TestTool : public automation::Dispatchable<TestTool> {
  public:
    static constexpr std::string_view kTypeName = "_StepTool";
    explicit TestTool(bool bad) : bad_(bad) {}
    static std::span<const Member<TestTool>> members() {
        using T = TestTool;
        static const Member<T> table[] = {
            {.name = "Description", .get = &T::description},
            {.name = "GetToolInfo", .get = &T::getToolInfo, .minArgs = 6, .maxArgs = 6},
            {.name = "GetPicture", .get = &T::getPicture, .minArgs = 2, .maxArgs = 2},
            {.name = "Initialize", .get = &T::initialize, .minArgs = 1, .maxArgs = 1},
            {.name = "UpdateToolStatus", .get = &T::updateToolStatus, .minArgs = 3, .maxArgs = 3},
            {.name = "Run", .get = &T::run, .minArgs = 1, .maxArgs = 1},
        };
        return table;
    }

  private:
    Variant description(Args&) { return Variant(u"Test Tool"); }
    // Fills six arrays in which the same index belongs to the same command, and returns 1, so the
    // second entry of each is spare and must not become a command.
    Variant getToolInfo(Args& a) {
        a.out(0) = vector({Variant(u"O&ptions|&Test")}, 2);
        if (bad_) {
            a.out(1) = vector({Variant(u"Zoom Factor")}, 2);  // should have two dimensions
        } else {
            // The first index is the command and the second the position of the caption within it.
            Array captions({{0, 2}, {0, 3}});
            captions.at(0, 0) = Variant(u"Zoom Factor");
            captions.at(0, 1) = Variant(u"Standard");
            a.out(1) = Variant(captions);
        }
        a.out(2) = vector({Variant(u"Change it.")}, 2);
        a.out(3) = vector({Variant(u"Change")}, 2);
        a.out(4) = vector({Variant(true)}, 2);
        a.out(5) = vector({Variant(false)}, 2);
        return Variant(std::int32_t{1});
    }
    Variant getPicture(Args&) { return {}; }
    Variant initialize(Args& a) {
        Ref(a[0]).get("Application");  // the tool object reaches the application
        return Variant(true);
    }
    // Writes only argument 1; argument 2 keeps whatever the caller put there.
    Variant updateToolStatus(Args& a) {
        a.out(1) = Variant(true);
        return Variant(true);
    }
    // Finds the application through the object it is handed, so the new step lands in the
    // application that runs the tool.
    Variant run(Args& a) {
        const Ref app{Ref(a[0]).get("Application")};
        Ref(app.get("Properties")).put("Item", Variant(3.5), u"MagnifyStep");
        return Variant(true);
    }
    bool bad_;
};

// The fault is a template parameter because a PluginClass holds a plain function pointer without
// arguments; each instantiation is such a function.
template <Fault F>
automation::ObjectRef makeRegen() {
    return std::make_shared<TestRegen>(F);
}
template <bool Bad>
automation::ObjectRef makeTool() {
    return std::make_shared<TestTool>(Bad);
}

// Fills in what the test classes have in common. The names are passed as views, so they must
// outlive the table; string literals do.
constexpr automation::PluginClass pluginClass(std::string_view progId, std::string_view classId,
                                              std::string_view className,
                                              automation::ObjectRef (*create)()) {
    return {.progId = progId,
            .classId = classId,
            .className = className,
            .threading = "Apartment",
            .typeLibrary = "QxTest",
            .typeLibraryVersion = "1.0",
            .description = "test plug-in",
            .create = create};
}

// The class name "Regen" matters: the host refuses to regenerate through a name registered as
// another class, before loading its library.
constexpr automation::PluginClass regenClass(std::string_view progId, std::string_view classId,
                                             automation::ObjectRef (*create)()) {
    return pluginClass(progId, classId, "Regen", create);
}

// The class name appears in the error when a drawing names the tool as its regen method.
constexpr automation::PluginClass toolClass(std::string_view progId, std::string_view classId,
                                            automation::ObjectRef (*create)()) {
    return pluginClass(progId, classId, "TestTool", create);
}

// To add a variant, give it a name and an id of its own here; tests reach the classes by the first
// string.
const automation::PluginClass kClasses[] = {
    regenClass("QxTest.Regen", "{5B0E6A20-0001-4C6B-9A57-3B1D2E4F6A01}", &makeRegen<Fault::None>),
    regenClass("QxTest.ThrowingRegen", "{5B0E6A20-0002-4C6B-9A57-3B1D2E4F6A02}",
               &makeRegen<Fault::Throws>),
    regenClass("QxTest.ShapeRegen", "{5B0E6A20-0003-4C6B-9A57-3B1D2E4F6A03}",
               &makeRegen<Fault::Shape>),
    regenClass("QxTest.TypeRegen", "{5B0E6A20-0004-4C6B-9A57-3B1D2E4F6A04}",
               &makeRegen<Fault::Type>),
    regenClass("QxTest.CountRegen", "{5B0E6A20-0005-4C6B-9A57-3B1D2E4F6A05}",
               &makeRegen<Fault::Count>),
    regenClass("QxTest.RecursiveRegen", "{5B0E6A20-0008-4C6B-9A57-3B1D2E4F6A08}",
               &makeRegen<Fault::Recurse>),
    toolClass("QxTest.Tool", "{5B0E6A20-0006-4C6B-9A57-3B1D2E4F6A06}", &makeTool<false>),
    toolClass("QxTest.BadTool", "{5B0E6A20-0007-4C6B-9A57-3B1D2E4F6A07}", &makeTool<true>),
};

}  // namespace

// Stands outside the unnamed namespace, whose names have internal linkage and could not be found
// from outside the library.
QX_PLUGIN_ENTRY_POINTS(kClasses)
