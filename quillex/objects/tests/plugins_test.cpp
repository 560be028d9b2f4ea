/*
 * Exercises the plug-in side of the object model as a client would, calling members by name
 * through `Ref` and reading the results back as `Variant` values. Parametric graphics get their
 * contents from a regen method, tools run against the application, and classes of the wrong kind
 * have to be refused with an `Error`. Fixture tests start from a new application holding one empty
 * drawing. Tests that install a thread callback for progress or warnings put the previous one back
 * once the drawing is open, since the callback writes to a local of the test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "automation/classregistry.h"
#include "automation/ref.h"
#include "objecttesting.h"
#include "quillex/file/formats.h"
#include "quillex/objects/host.h"
#include "quillex/objects/plugins.h"

using automation::Error;
using automation::Ref;
using automation::Variant;
using automation::VarType;

namespace {

using objecttesting::get;
// Goes through the graphic's `Properties` collection and returns the `Variant` unconverted, so a
// test can compare it with a value of a given type and not just a number.
Variant prop(const Ref& g, const char16_t* key) {
    return Ref(get(g, "Properties").get("Item", key)).get("Value", std::int16_t{0});
}

// Members are initialised in the order declared and each is made from an earlier one, so their
// order matters. GoogleTest constructs the fixture anew for each test, which is why tests can
// expect exact counts in `graphics`.
class Plugins : public ::testing::Test {
  protected:
    automation::ObjectRef appObject = quillex::objects::createApplication();
    Ref app{appObject};
    Ref drawing{Ref(app.get("Drawings")).call("Add")};
    Ref graphics{drawing.get("Graphics")};
};

TEST_F(Plugins, AParametricGraphicGetsItsSchemaThenOnNewGraphicThenRegen) {
    // The empty `Variant` holds the place of the first argument, so that the regen method's name
    // lands in the second.
    const Ref g(graphics.call("Add", Variant(), u"QxTest.Regen"));
    EXPECT_EQ(g.get("Type").toUtf8(), "QxTest.Regen");
    EXPECT_EQ(Ref(g.get("RegenMethod")).get("Name").toUtf8(), "QxTest.Regen");
    // Declared type 3 with a 16-bit default: kept as the declared 32-bit type.
    EXPECT_EQ(prop(g, u"Size"), Variant(std::int32_t{3}));
    EXPECT_EQ(prop(g, u"Label"), Variant(u"x"));
    EXPECT_EQ(prop(g, u"LimitVertices"), Variant(true));  // set by OnNewGraphic
    EXPECT_EQ(get(g, "Vertices").get("Count").toI4(), 1);
    // Regen made one child line of length Size.
    const Ref kids = get(g, "Graphics");
    ASSERT_EQ(kids.get("Count").toI4(), 1);
    // Items count from 0, so with a `Count` of 1 the child is item 0, and vertex 1 is the second
    // point of its line. Its X equals `Size`, here the default 3.
    EXPECT_EQ(Ref(get(Ref(kids.get("Item", 0)), "Vertices").get("Item", 1)).get("X").toR8(), 3);

    // Regenerate rebuilds from the current properties.
    get(g, "Properties").put("Item", Variant(std::int32_t{5}), u"Size");
    g.call("Regenerate");
    // A count still at 1 shows that the earlier child was replaced and not joined by a second.
    // `kids` was fetched before the regeneration and still reflects the current children.
    ASSERT_EQ(kids.get("Count").toI4(), 1);
    EXPECT_EQ(Ref(get(Ref(kids.get("Item", 0)), "Vertices").get("Item", 1)).get("X").toR8(), 5);

    // A locked graphic is left alone by its regen method.
    EXPECT_EQ(g.call("LockRegen").toI4(), 0);
    get(g, "Properties").put("Item", Variant(std::int32_t{9}), u"Size");
    g.call("Regenerate");
    // `Size` is 9 by now, yet the line keeps the 5 of the last regeneration that was not locked.
    EXPECT_EQ(Ref(get(Ref(kids.get("Item", 0)), "Vertices").get("Item", 1)).get("X").toR8(), 5);
    g.call("UnlockRegen");
    EXPECT_EQ(g.call("LockRegen").toI4(), 0);
}

TEST_F(Plugins, ThePropertyPageRunsLoadShowSaveDoneAndRegenerates) {
    const Ref g(graphics.call("Add", Variant(), u"QxTest.Regen"));
    // The count is read through a separately created object, so it has to be shared beyond the
    // graphic's own regen object. The test compares it with the value from before, because other
    // tests in the same process may have raised it.
    const Ref probe(automation::createObject("QxTest.Regen"));
    const std::int32_t doneBefore = probe.get("PageDoneCount").toI4();
    EXPECT_TRUE(quillex::objects::runPropertyPage(g.object()));
    EXPECT_EQ(prop(g, u"Size"), Variant(std::int32_t{7}));
    EXPECT_EQ(probe.get("PageDoneCount").toI4(), doneBefore + 1);
    // Nothing here calls `Regenerate`, so a line of length 7 shows that `runPropertyPage` rebuilt
    // the graphic from the saved `Size`.
    const Ref line(get(g, "Graphics").get("Item", 0));
    EXPECT_EQ(Ref(get(line, "Vertices").get("Item", 1)).get("X").toR8(), 7);
    // A plain graphic has no page.
    EXPECT_THROW(quillex::objects::runPropertyPage(graphics.call("Add").toObject()), Error);
}

TEST_F(Plugins, MisbehavingRegenMethodsGiveErrorsAndLeaveNothingHalfMade) {
    struct Case {
        const char16_t* name;
        const char* mentions;
    };
    const Case cases[] = {
        {u"QxTest.ThrowingRegen", "regen exploded"},
        {u"QxTest.ShapeRegen", "not an array of at least 2 elements"},
        {u"QxTest.TypeRegen", "OnNewGraphic with an unusable value"},
        {u"QxTest.CountRegen", "declared 2000000000 properties"},
        {u"QxTest.Nowhere", "cannot create the regen method"},
        {u"QxTest.RecursiveRegen", "regenerations are nested too deeply"},
    };
    for (const Case& c : cases) {
        try {
            graphics.call("Add", Variant(), c.name);
            ADD_FAILURE() << automation::toUtf8(c.name) << " was accepted";
        } catch (const Error& e) {
            EXPECT_NE(e.description().find(c.mentions), std::string::npos) << e.description();
            // `rfind` with position 0 can match only at the start, so this is a prefix test: the
            // message must begin with the call that failed.
            EXPECT_EQ(e.description().rfind("Graphics.Add: ", 0), 0u) << e.description();
        }
    }
    // All six failed calls used this one collection, so a single graphic left behind by any of
    // them would show here.
    EXPECT_EQ(graphics.get("Count").toI4(), 0);
}

// Regenerating the parametric graphics of a drawing just read tells its progress as the read
// does, so that the host answers its other clients meanwhile.
TEST_F(Plugins, RegeneratingADrawingOpenedTellsItsProgress) {
    const auto path =
        std::filesystem::temp_directory_path() / ("regens_" + std::to_string(::getpid()) + ".qxd");
    {
        // The inner scope closes the stream, which writes out its buffer before `Open` reads the
        // file.
        std::ofstream out(path);
        out << R"({"format":"quillex-drawing","version":"1.0",)"
            << R"("counts":{"graphics":600,"vertices":600},"properties":[],"graphics":[)";
        for (int i = 1; i <= 600; ++i)
            out << (i > 1 ? "," : "") << R"({"id":)" << i
                << R"(,"type":"GRAPHIC","regen":"QxTest.Regen","vertices":[[0,0,0]]})";
        out << R"(],"blocks":[]})";
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    const auto previous =
        quillex::file::setThreadProgress([&](std::int64_t done, std::int64_t total) {
            told.emplace_back(done, total);
            return true;
        });
    const Ref opened(Ref(app.get("Drawings")).call("Open", Variant(path.u16string())));
    quillex::file::setThreadProgress(previous);
    std::filesystem::remove(path);
    EXPECT_EQ(get(opened, "Graphics").get("Count").toI4(), 600);
    // Reports come after every 256 graphics: 256 and 512 fit into 600, while 768 would not, and no
    // closing report is made at 600. The comparison covers everything told during `Open`, so no
    // other step may report for a drawing of this size.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{256, 600}, {512, 600}};
    EXPECT_EQ(told, expected);
}

TEST_F(Plugins, RegenMethodsDescribeThemselvesForTheInsertMenu) {
    const auto info = quillex::objects::describeRegenMethod(appObject, "QxTest.Regen");
    EXPECT_EQ(info.description, u"Test Line Regen");
    EXPECT_EQ(info.classId, u"{0D7C2B4A-1111-4E2F-9C3D-5A6B7C8D9E0F}");
}

TEST_F(Plugins, AToolDescribesItsCommandAndRunsAgainstTheApplication) {
    quillex::objects::ToolPlugin tool(appObject, "QxTest.Tool");
    EXPECT_EQ(tool.description(), u"Test Tool");
    const auto commands = tool.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, u"O&ptions|&Test");
    EXPECT_EQ(commands[0].captions, (std::vector<std::u16string>{u"Zoom Factor", u"Standard"}));
    EXPECT_EQ(commands[0].statusPrompt, u"Change it.");
    EXPECT_TRUE(commands[0].enabled);
    EXPECT_FALSE(commands[0].wantsUpdates);
    EXPECT_EQ(tool.picture(true), nullptr);
    // `enabled` starts as the opposite of what is expected, so the call has to write it. `checked`
    // starts at true and must still be true afterwards.
    bool enabled = false, checked = true;
    tool.updateStatus(enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(tool.run());
    // The tool was given `appObject`, and its effect is read through `app`, a reference to the
    // same application.
    EXPECT_EQ(Ref(get(app, "Properties").get("Item", u"MagnifyStep")).get("Value", 0),
              Variant(3.5));
}

TEST_F(Plugins, AToolWithAWrongArrayShapeIsAnError) {
    quillex::objects::ToolPlugin tool(appObject, "QxTest.BadTool");
    // Construction succeeds for this tool and the error appears only when `commands()` is called,
    // whereas a name that cannot be created fails in the constructor.
    EXPECT_THROW(tool.commands(), Error);
    EXPECT_THROW(quillex::objects::ToolPlugin(appObject, "QxTest.NoSuchTool"), Error);
}

// Asks without loading: with `RTLD_NOLOAD`, `dlopen` returns a handle only if the library is
// already in the process. Such a handle adds a reference, which `dlclose` gives back; otherwise
// the question itself would keep the library loaded.
bool libraryLoaded(const std::string& library) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// A drawing names the regen method of its graphics. A name registered as any other class is
// refused before its library is loaded, naming the graphic and the class: when the drawing
// opens, in one warning for all its graphics, and again when one is regenerated.
TEST_F(Plugins, ADrawingCannotLoadAClassThatIsNoRegenMethod) {
    struct Case {
        const char* name;
        const char* className;
    };
    const Case cases[] = {
        {"MagnifyStep.StepTool", "StepTool"},
        {"Quillex.Application", "Application"},
        {"QxTest.Tool", "TestTool"},
    };
    const auto dir =
        std::filesystem::temp_directory_path() / ("plugins_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto registered = automation::classes::find(c.name);
        ASSERT_TRUE(registered) << "the build registers every plug-in";
        // An earlier test or case may have loaded the library already. The check after the refusal
        // is therefore made only if it was absent here.
        const bool loadedBefore = libraryLoaded(registered->library);
        const auto path = dir / "hostile.qxd";
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before `Open`. Each case overwrites the same file.
        std::ofstream(path) << R"({"format":"quillex-drawing","version":"1.0",
"counts":{"graphics":3,"vertices":3},
"properties":[],
"graphics":[
{"id":9,"type":"GRAPHIC","regen":")"
                            << c.name << R"(","vertices":[[2,2,0]]},
{"id":10,"type":"GRAPHIC","regen":")"
                            << c.name << R"(","vertices":[[3,3,0]]},
{"id":11,"type":"GRAPHIC","regen":"QxTest.Tool","vertices":[[4,4,0]]}],
"blocks":[]})";
        std::vector<std::string> warnings;
        const auto previous =
            quillex::file::setThreadWarn([&](const std::string& w) { warnings.push_back(w); });
        const Ref opened(Ref(app.get("Drawings")).call("Open", Variant(path.u16string())));
        quillex::file::setThreadWarn(previous);
        // Three graphics give one warning: it names graphic 9 and counts the other two, even where
        // graphic 11 names a different class from the first two.
        ASSERT_EQ(warnings.size(), 1u);
        for (const std::string& says :
             {std::string("\"hostile.qxd\": graphic 9: \"") + c.name +
                  "\" is registered as the class " + c.className + ", which is no regen method",
              std::string("2 more graphics")})
            EXPECT_NE(warnings[0].find(says), std::string::npos) << warnings[0];
        EXPECT_EQ(opened.get("Warning").toUtf8(), warnings[0]) << "a caller reads it too";
        // The refusal does not drop the graphic: it stays in the drawing as item 0 and can still
        // be asked to regenerate.
        const Ref g(get(opened, "Graphics").get("Item", 0));
        try {
            g.call("Regenerate");
            ADD_FAILURE() << "regenerated through a class that is no regen method";
        } catch (const Error& e) {
            EXPECT_NE(e.description().find("graphic 9"), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(std::string("class ") + c.className), std::string::npos)
                << e.description();
        }
        if (!loadedBefore) {
            EXPECT_FALSE(libraryLoaded(registered->library));
        }
        opened.call("Close", Variant(false));
    }
    // A new drawing starts with an empty `Warning`, though the same application has just opened
    // drawings that had one.
    EXPECT_EQ(Ref(Ref(app.get("Drawings")).call("Add")).get("Warning").toUtf8(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(Plugins, ARegenMethodOrTheHostIsNoTool) {
    for (const char* name : {"QxTest.Regen", "Quillex.Application"}) {
        try {
            quillex::objects::ToolPlugin tool(appObject, name);
            ADD_FAILURE() << name << " was taken for a tool";
        } catch (const Error& e) {
            // The text is checked because a name that cannot be created also throws `Error`; both
            // of these classes can be created, so the refusal must be about their kind.
            EXPECT_NE(e.description().find("no tool"), std::string::npos) << e.description();
        }
    }
}

// Creates by registered name instead of using the fixture. A drawing added to `a` must not appear
// in `b`, and `b` must go on answering after `a` has quit.
TEST(EngineLibrary, EachCreationIsAFreshApplication) {
    const Ref a(automation::createObject("Quillex.Application"));
    const Ref b(automation::createObject("Quillex.Application"));
    Ref(a.get("Drawings")).call("Add");
    EXPECT_EQ(Ref(a.get("Drawings")).get("Count").toI4(), 1);
    EXPECT_EQ(Ref(b.get("Drawings")).get("Count").toI4(), 0);
    a.call("Quit");
    EXPECT_EQ(Ref(b.get("Drawings")).get("Count").toI4(), 0);
    EXPECT_FALSE(b.get("Path").toUtf8().empty());
}

}  // namespace
