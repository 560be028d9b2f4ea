#include "quillex/objects/plugins.h"

#include <array>

#include "automation/classregistry.h"
#include "automation/ref.h"
#include "classes.h"
#include "convert.h"
#include "quillex/objects/host.h"

namespace quillex::objects {

using automation::CallKind;
using automation::Ref;

namespace {
// The most properties a plug-in may declare: initialiseParametric accepts 0 to 10000 and refuses
// 10001.
constexpr std::int32_t kMaxDeclared = 10000;
// The class every regen method registers: the contract's own name.
constexpr std::string_view kRegenClass = "Regen";
// The class of the host's own application object.
constexpr std::string_view kApplicationClass = "Application";

// Calls a plug-in member; any failure becomes an error of `member` naming the plug-in.
Variant callPlugin(const Ref& plugin, const std::string& name, std::string_view call,
                   std::span<Variant> args, std::string_view member) {
    // args works both ways: the plug-in leaves its answers in the caller's array, which is read
    // after the return. An automation error keeps its number; any other exception has none to keep
    // and becomes kAutomationError.
    try {
        return plugin.invoke(call, CallKind::Method, args);
    } catch (const automation::Error& e) {
        fail(member,
             "the plug-in \"" + name + "\" failed in " + std::string(call) + ": " + e.description(),
             e.number());
    } catch (...) {
        fail(member, "the plug-in \"" + name + "\" failed in " + std::string(call),
             automation::Error::kAutomationError);
    }
}

// Converts what a plug-in answered; a wrong type is the plug-in's fault.
template <class F>
auto answer(const std::string& name, std::string_view call, std::string_view member, F&& f) {
    // The conversion must run inside f to be caught here. Whatever number the automation error
    // had, it goes on as kTypeMismatch; other exceptions pass through untouched.
    try {
        return f();
    } catch (const automation::Error& e) {
        fail(member,
             "the plug-in \"" + name + "\" answered " + std::string(call) +
                 " with an unusable value: " + e.description(),
             automation::Error::kTypeMismatch);
    }
}

// A one-dimensional array with at least `count` elements.
const automation::Array& vectorOf(const Variant& v, std::int32_t count, const std::string& name,
                                  std::string_view call, std::string_view member,
                                  std::string_view what) {
    // The order matters: the dimensions are read only from an array, and bound(0) only when there
    // is exactly one. Surplus elements are allowed and the lower bound is free, so callers must
    // index from lower(). The returned reference points into v, which has to live as long as it is
    // used.
    if (!v.isArray() || v.array().dimensions() != 1 || v.array().bound(0).count < count)
        fail(member,
             "the plug-in \"" + name + "\" answered " + std::string(call) + " with " +
                 std::string(what) + " that is not an array of at least " + std::to_string(count) +
                 " elements",
             automation::Error::kTypeMismatch);
    return v.array();
}

engine::Value declaredValue(const Variant& def, std::int32_t type, std::string_view member) {
    // The declared code, not the type of the default, picks the stored type: code 5 with an
    // integer default of 2 is stored as the r8 value 2.0. Code 0 ignores the default altogether,
    // and a code without a case leaves the choice to toValue.
    switch (type) {
        case 0:
            return {};
        case 2:
            return engine::Value::i2(def.toI2());
        case 3:
            return engine::Value::i4(def.toI4());
        case 5:
            return engine::Value::r8(def.toR8());
        case 8:
            return engine::Value::string(def.toUtf8());
        case 11:
            return engine::Value::boolean(def.toBool());
        default:
            return toValue(def, member);
    }
}
}  // namespace

automation::ObjectRef Session::regenMethod(const std::string& name, std::string_view member,
                                           std::string_view asker) {
    checkAlive(member);
    if (const auto it = regenMethods.find(name); it != regenMethods.end()) return it->second;
    if (const auto registered = automation::classes::find(name);
        registered && registered->className != kRegenClass) {
        regenRefusal = (asker.empty() ? std::string() : std::string(asker) + ": ") + "\"" + name +
                       "\" is registered as the class " + registered->className +
                       ", which is no regen method; it is not loaded";
        fail(member, regenRefusal, automation::Error::kCannotCreateObject);
    }
    automation::ObjectRef plugin;
    try {
        plugin = automation::createObject(name);
    } catch (const automation::Error& e) {
        fail(member, "cannot create the regen method \"" + name + "\": " + e.description(),
             automation::Error::kCannotCreateObject);
    }
    if (!plugin)
        fail(member, "the regen method \"" + name + "\" gave no object",
             automation::Error::kCannotCreateObject);
    regenMethods.emplace(name, plugin);
    return plugin;
}

void regenerateThroughPlugin(const SessionPtr& s, engine::Drawing& d, engine::Index g) {
    // These are copies because the plug-in runs below and may change the drawing they come from.
    // The graphic must have an extra record, as it is read without a test for null.
    const std::string method = d.extra(g)->regenMethod;
    const engine::GraphicId id = d.record(g).id;
    const engine::DrawingId drawing = d.id();
    // The member on whose behalf the regeneration runs, as set by initialiseParametric for
    // instance; errors are reported under it. Copied, since a nested call may set another.
    const std::string member = s->regenContext;
    const Ref plugin(s->regenMethod(method, member, "graphic " + std::to_string(id.value())));
    // Tested before the count goes up: at 31 the call goes ahead as level 32, at 32 it is refused
    // and the counter stays as it was.
    if (s->regenDepth >= 32) fail(member, "regenerations are nested too deeply");
    // Lowers the count again however the function is left, so an exception from the plug-in does
    // not use up a level for good.
    struct Depth {
        int& n;
        explicit Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(s->regenDepth);
    std::array<Variant, 1> args{Variant(makeGraphic(s, drawing, id))};
    callPlugin(plugin, method, "Regen", args, member);
}

void initialiseParametric(const SessionPtr& s, engine::DrawingId drawing, engine::GraphicId id,
                          const std::string& method, std::string_view member) {
    // Lasts to the end of the function, over the plug-in calls and the removal in the catch block.
    engine::Application::Busy busy(s->app);
    // Searches by id again, since by then the plug-in may have deleted the graphic or its whole
    // drawing, in which case there is nothing to remove.
    auto removeHalfMade = [&] {
        if (engine::Drawing* d = s->app.drawing(drawing))
            if (const engine::Index g = d->find(id); g != engine::kNone) d->removeGraphic(g);
    };
    try {
        const Ref plugin(s->regenMethod(method, member, "graphic " + std::to_string(id.value())));
        // The schema: names, types, ids, defaults; the result says how many are filled.
        std::array<Variant, 4> info;
        const Variant n = callPlugin(plugin, method, "GetPropertyInfo", info, member);
        const std::int32_t count =
            answer(method, "GetPropertyInfo", member, [&] { return n.toI4(); });
        if (count < 0 || count > kMaxDeclared)
            fail(member, "the plug-in \"" + method + "\" declared " + std::to_string(count) +
                             " properties");
        // All declarations are converted into this list first, so a faulty one is found before the
        // graphic is given its method or a property.
        engine::PropertyList declared;
        // With a count of 0 the arrays are not looked at, so a plug-in without properties may
        // leave them unset.
        if (count > 0) {
            const auto& names =
                vectorOf(info[0], count, method, "GetPropertyInfo", member, "names");
            const auto& types =
                vectorOf(info[1], count, method, "GetPropertyInfo", member, "types");
            const auto& defaults =
                vectorOf(info[3], count, method, "GetPropertyInfo", member, "defaults");
            for (std::int32_t i = 0; i < count; ++i) {
                answer(method, "GetPropertyInfo", member, [&] {
                    // Counted from the array's own lower bound: with lower() 1 and a count of 3
                    // the elements are 1, 2 and 3. Names, types and defaults may each have a
                    // different one.
                    const std::string name = names.at(names.lower() + i).toUtf8();
                    // The enclosing answer turns this into a type mismatch that names the plug-in.
                    if (name.empty()) throw automation::Error::invalidCall("an empty name");
                    const std::int32_t type = types.at(types.lower() + i).toI4();
                    declared.set(name,
                                 declaredValue(defaults.at(defaults.lower() + i), type, member));
                    return 0;
                });
            }
        }
        {
            // A fresh lookup, because GetPropertyInfo has run plug-in code. The method and the
            // defaults are set before OnNewGraphic, so the plug-in finds them on the graphic, and
            // the block ends the use of d and g before that call.
            engine::Drawing& d = s->drawing(drawing, member);
            const engine::Index g = s->graphic(d, id, member);
            d.ensureExtra(g).regenMethod = method;
            for (const engine::Property& p : declared.items())
                d.graphicProperties(g).set(p.name, p.value);
        }
        std::array<Variant, 2> args{Variant(makeGraphic(s, drawing, id)), Variant(false)};
        const Variant ok = callPlugin(plugin, method, "OnNewGraphic", args, member);
        // A false answer is a refusal, and the exception from fail leads to the catch block, which
        // removes the graphic.
        if (!answer(method, "OnNewGraphic", member, [&] { return ok.toBool(); }))
            fail(member, "the regen method \"" + method + "\" refused the new graphic");
        engine::Drawing& d = s->drawing(drawing, member);
        // Puts the former context back on return and on an exception. The old value is saved
        // before the assignment below, so nested calls each get their own back.
        struct Context {
            Session& s;
            std::string saved;
            ~Context() { s.regenContext = saved; }
        } context{*s, s->regenContext};
        s->regenContext = std::string(member);
        d.regenerate(s->graphic(d, id, member));
    } catch (...) {
        // Must come before rethrowFor, which leaves the function by an exception.
        removeHalfMade();
        rethrowFor(member);
    }
}

// --- the host program's helpers -------------------------------------------------------------

RegenMethodInfo describeRegenMethod(const automation::ObjectRef& application,
                                    const std::string& name) {
    auto* app = dynamic_cast<ApplicationObject*>(application.get());
    if (!app) throw automation::Error::typeMismatch("not an Application of this host");
    const std::string member = "RegenMethod";
    // Goes through the session's store, so a method that is described is also loaded for later
    // graphics.
    const Ref plugin(app->session()->regenMethod(name, member));
    RegenMethodInfo info;
    info.name = name;
    std::array<Variant, 0> none;
    // These are property reads, while callPlugin makes method calls, so the error is given the
    // plug-in's name here.
    try {
        info.description = plugin.invoke("Description", CallKind::Get, none).toString();
        info.classId = plugin.invoke("ClassID", CallKind::Get, none).toString();
    } catch (const automation::Error& e) {
        fail(member, "the plug-in \"" + name + "\" cannot describe itself: " + e.description());
    }
    return info;
}

bool runPropertyPage(const automation::ObjectRef& graphic) {
    auto* g = dynamic_cast<GraphicObject*>(graphic.get());
    const std::string member = "Graphic.Properties";
    if (!g) fail(member, "not a graphic of this host", automation::Error::kTypeMismatch);
    const SessionPtr s = g->session();
    std::string method;
    {
        engine::Drawing& d = s->drawing(g->drawingId(), member);
        const engine::Index i = s->graphic(d, g->graphicId(), member);
        const engine::GraphicExtra* e = d.extra(i);
        if (!e || e->regenMethod.empty()) fail(member, "the graphic has no regen method");
        // Copied out so that nothing refers into the drawing while the plug-in's pages run.
        method = e->regenMethod;
    }
    engine::Application::Busy busy(s->app);
    const Ref plugin(
        s->regenMethod(method, member, "graphic " + std::to_string(g->graphicId().value())));
    const Variant methodObject(std::make_shared<RegenMethodObject>(s, method));

    std::array<Variant, 3> info{Variant(graphic), Variant(std::int32_t{0}), Variant()};
    const Variant n = callPlugin(plugin, method, "GetPageInfo", info, member);
    const std::int32_t pages = answer(method, "GetPageInfo", member, [&] { return n.toI4(); });
    // Having no pages is a normal answer, not an error; from 1 to 64 are accepted.
    if (pages <= 0) return false;
    if (pages > 64)
        fail(member, "the plug-in \"" + method + "\" declared " + std::to_string(pages) + " pages");
    bool saved = false;
    // Pages count from 1, so a count of 2 gives pages 1 and 2. PageControls with false loads the
    // page, PropertyPages shows it, and PageControls with true saves it. A false from either of
    // the first two skips the rest of that page, and the loop still goes on to the next.
    for (std::int32_t page = 1; page <= pages; ++page) {
        auto done = [&] {
            std::array<Variant, 2> args{methodObject, Variant(page)};
            callPlugin(plugin, method, "PageDone", args, member);
        };
        try {
            std::array<Variant, 4> load{methodObject, Variant(graphic), Variant(page),
                                        Variant(false)};
            const Variant loaded = callPlugin(plugin, method, "PageControls", load, member);
            if (answer(method, "PageControls", member, [&] { return loaded.toBool(); })) {
                std::array<Variant, 2> show{methodObject, Variant(page)};
                const Variant ok = callPlugin(plugin, method, "PropertyPages", show, member);
                if (answer(method, "PropertyPages", member, [&] { return ok.toBool(); })) {
                    std::array<Variant, 4> save{methodObject, Variant(graphic), Variant(page),
                                                Variant(true)};
                    const Variant r = callPlugin(plugin, method, "PageControls", save, member);
                    // One page that reports a save is enough; a false from a later page does not
                    // take it back.
                    saved |= answer(method, "PageControls", member, [&] { return r.toBool(); });
                }
            }
        } catch (...) {
            // PageDone is called after a failure too, but an error of its own is dropped so that
            // the first one reaches the caller: once the inner handler has ended, throw rethrows
            // the outer exception.
            try {
                done();
            } catch (...) {
            }
            throw;
        }
        // Stands outside the try block, so a PageDone that fails is not called a second time for
        // the same page.
        done();
    }
    // Regenerates once after the last page, not once for each saved page.
    if (saved) Ref(graphic).call("Regenerate");
    return saved;
}

ToolPlugin::ToolPlugin(const automation::ObjectRef& application, const std::string& name)
    : name_(name) {
    const std::string member = "Tool";
    // A regen method or the host's own application is no tool: neither is loaded as one.
    if (const auto registered = automation::classes::find(name);
        registered &&
        (registered->className == kRegenClass || registered->className == kApplicationClass))
        fail(member,
             "\"" + name + "\" is registered as the class " + registered->className +
                 ", which is no tool; it is not loaded",
             automation::Error::kCannotCreateObject);
    try {
        plugin_ = automation::createObject(name);
    } catch (const automation::Error& e) {
        fail(member, "cannot create the tool \"" + name + "\": " + e.description(),
             automation::Error::kCannotCreateObject);
    }
    if (!plugin_)
        fail(member, "the tool \"" + name + "\" gave no object",
             automation::Error::kCannotCreateObject);
    // Kept in tool_ because UpdateToolStatus and Run pass the plug-in this same object. If
    // Initialize fails, the constructor throws and no ToolPlugin comes into being.
    tool_ = std::make_shared<ToolObject>(application);
    std::array<Variant, 1> args{Variant(tool_)};
    callPlugin(Ref(plugin_), name_, "Initialize", args, member);
}

std::u16string ToolPlugin::description() const {
    std::array<Variant, 0> none;
    // Read as a property and not called as a method, so it does not go through callPlugin and
    // needs its own handler.
    try {
        return Ref(plugin_).invoke("Description", CallKind::Get, none).toString();
    } catch (const automation::Error& e) {
        fail("Tool", "the tool \"" + name_ + "\" cannot describe itself: " + e.description());
    }
}

std::vector<ToolCommand> ToolPlugin::commands() const {
    const std::string member = "Tool";
    std::array<Variant, 6> info;
    const Variant n = callPlugin(Ref(plugin_), name_, "GetToolInfo", info, member);
    const std::int32_t count = answer(name_, "GetToolInfo", member, [&] { return n.toI4(); });
    if (count < 0 || count > 256)
        fail(member, "the tool \"" + name_ + "\" declared " + std::to_string(count) + " commands");
    std::vector<ToolCommand> out;
    // Returns before the arrays are tested, so a tool without commands need not fill them.
    if (count == 0) return out;
    const auto& names = vectorOf(info[0], count, name_, "GetToolInfo", member, "command names");
    const Variant& captions = info[1];
    // The first dimension runs over the commands, the second over the captions of one command.
    // Only the first has a required size, as the number of captions is free.
    if (!captions.isArray() || captions.array().dimensions() != 2 ||
        captions.array().bound(0).count < count)
        fail(member,
             "the tool \"" + name_ +
                 "\" answered GetToolInfo with menu captions that are not a "
                 "two-dimensional array over its commands",
             automation::Error::kTypeMismatch);
    const auto& prompts = vectorOf(info[2], count, name_, "GetToolInfo", member, "status prompts");
    const auto& tips = vectorOf(info[3], count, name_, "GetToolInfo", member, "tool tips");
    const auto& enabled = vectorOf(info[4], count, name_, "GetToolInfo", member, "enabled flags");
    const auto& updates = vectorOf(info[5], count, name_, "GetToolInfo", member, "update flags");
    const automation::Array& caps = captions.array();
    for (std::int32_t i = 0; i < count; ++i) {
        answer(name_, "GetToolInfo", member, [&] {
            ToolCommand c;
            c.name = names.at(names.lower() + i).toString();
            // Both bounds are inclusive. Empty texts are left out, so shorter rows can be padded:
            // "Tools", "Draw", "" gives two captions.
            for (std::int32_t j = caps.lower(1); j <= caps.upper(1); ++j) {
                std::u16string text = caps.at(caps.lower(0) + i, j).toString();
                if (!text.empty()) c.captions.push_back(std::move(text));
            }
            c.statusPrompt = prompts.at(prompts.lower() + i).toString();
            c.toolTip = tips.at(tips.lower() + i).toString();
            c.enabled = enabled.at(enabled.lower() + i).toBool();
            c.wantsUpdates = updates.at(updates.lower() + i).toBool();
            out.push_back(std::move(c));
            return 0;
        });
    }
    return out;
}

automation::ObjectRef ToolPlugin::picture(bool large) const {
    std::array<Variant, 2> args{Variant(large), Variant(false)};
    const Variant p = callPlugin(Ref(plugin_), name_, "GetPicture", args, "Tool");
    // An empty answer means that there is no picture and gives a null reference. Any other value
    // goes through toObject, whose failure is reported as the plug-in's.
    if (p.isEmpty()) return {};
    return answer(name_, "GetPicture", "Tool", [&] { return p.toObject(); });
}

void ToolPlugin::updateStatus(bool& enabled, bool& checked) const {
    // The present flags go in as starting values and are read back from args after the call, so a
    // flag that the plug-in leaves alone keeps its value.
    std::array<Variant, 3> args{Variant(tool_), Variant(enabled), Variant(checked)};
    callPlugin(Ref(plugin_), name_, "UpdateToolStatus", args, "Tool");
    answer(name_, "UpdateToolStatus", "Tool", [&] {
        // Both values are converted before either is stored, so an unusable second one leaves the
        // caller's two flags as they were.
        const bool e = args[1].toBool(), c = args[2].toBool();
        enabled = e;
        checked = c;
        return 0;
    });
}

bool ToolPlugin::run() const {
    std::array<Variant, 1> args{Variant(tool_)};
    const Variant r = callPlugin(Ref(plugin_), name_, "Run", args, "Tool");
    // Passes on the tool's own yes or no; a failed call arrives as an exception, not as false.
    return answer(name_, "Run", "Tool", [&] { return r.toBool(); });
}

// --- host.h ----------------------------------------------------------------------------------

std::shared_ptr<ApplicationObject> newApplicationObject();

automation::ObjectRef createApplication() {
    return newApplicationObject();
}

engine::Application* engineOf(const automation::ObjectRef& application) {
    auto* app = dynamic_cast<ApplicationObject*>(application.get());
    // Null for an empty reference or another kind of application. The pointer leads into the
    // session, so it is good only as long as the session lives.
    return app ? &app->session()->app : nullptr;
}

namespace {
// Throws where engineOf gives null, so the helpers below need no test of their own. The result is
// a reference, to be used while the application object is alive.
const SessionPtr& sessionOf(const automation::ObjectRef& application) {
    auto* app = dynamic_cast<ApplicationObject*>(application.get());
    if (!app) throw automation::Error::typeMismatch("not an Application of this host");
    return app->session();
}
}  // namespace

automation::ObjectRef drawingObject(const automation::ObjectRef& application,
                                    engine::DrawingId drawing) {
    // No lookup is made here, so an id that names no drawing is not noticed by this function.
    return std::make_shared<DrawingObject>(sessionOf(application), drawing);
}

automation::ObjectRef graphicObject(const automation::ObjectRef& application,
                                    engine::DrawingId drawing, engine::GraphicId graphic) {
    return makeGraphic(sessionOf(application), drawing, graphic);
}

automation::ObjectRef viewObject(const automation::ObjectRef& application,
                                 engine::DrawingId drawing, engine::ViewId view) {
    return std::make_shared<ViewObject>(sessionOf(application), drawing, view);
}

}  // namespace quillex::objects
