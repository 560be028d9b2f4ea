/*
 * Exercises the automation objects the way a script sees them, by member name through Ref, from
 * drawings and properties to layers, undo, views and errors. The Objects fixture starts a fresh
 * application with one drawing for each test. Where a test needs something scripts cannot do or
 * see, such as adding a hatch or resetting the changed mark, it reaches the engine under the same
 * application through engineOf. Out parameters are tested with invoke and an array, whose elements
 * are read back after the call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "automation/ref.h"
#include "objecttesting.h"
#include "quillex/engine/fill.h"
#include "quillex/objects/host.h"

using automation::CallKind;
using automation::Error;
using automation::Ref;
using automation::Variant;
using automation::VarType;

namespace {

using objecttesting::get;

// The members depend on one another in the order they are declared: the application gives the
// drawings, these give the drawing, and that gives its graphics. Reordering them would use a Ref
// before it is built.
class Objects : public ::testing::Test {
  protected:
    Ref app{quillex::objects::createApplication()};
    Ref drawings{app.get("Drawings")};
    Ref drawing{drawings.call("Add")};
    Ref graphics{drawing.get("Graphics")};
};

TEST_F(Objects, DrawingsAreTitledAndTheLastOneIsActive) {
    EXPECT_EQ(drawing.get("Title").toUtf8(), "Drawing1");
    const Ref second(drawings.call("Add"));
    EXPECT_EQ(second.get("Title").toUtf8(), "Drawing2");
    EXPECT_EQ(drawings.get("Count").toI4(), 2);
    EXPECT_EQ(Ref(app.get("ActiveDrawing")).get("Title").toUtf8(), "Drawing2");
    drawing.call("Activate");
    EXPECT_EQ(Ref(app.get("ActiveDrawing")).get("Title").toUtf8(), "Drawing1");
    // Activating the first drawing does not reorder the list: index 1, counted from 0, is still
    // the second drawing.
    EXPECT_EQ(Ref(drawings.get("Item", 1)).get("Title").toUtf8(), "Drawing2");
    drawings.call("CloseAll");
    EXPECT_EQ(drawings.get("Count").toI4(), 0);
    // With no drawing left, ActiveDrawing gives an unset object and not an error, so a script can
    // test for it.
    EXPECT_TRUE(app.get("ActiveDrawing").toObject() == nullptr);
}

// A caller that opens a drawing, or makes one from a template, reads what its file held that the
// drawing could not take; no one need listen for warnings on the thread.
TEST_F(Objects, ADrawingReadSaysWhatItLeftOut) {
    // The process id in the folder name keeps test programs that run at the same time out of each
    // other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("objects_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "body.dxf";
    // DXF text is pairs of lines, a group code and then its value. This one holds a LINE from
    // 0,0,0 to 1,1,0, which can be read, and a 3DSOLID, which cannot; one entity of each makes the
    // counts below easy to tell apart.
    std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n"
                           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                           "0\n3DSOLID\n8\n0\n70\n1\n"
                           "0\nENDSEC\n0\nEOF\n";
    // Both ways of reading a file must report the same, so the expectations are shared.
    for (const char* member : {"Open", "Add"}) {
        SCOPED_TRACE(member);
        const Ref read(drawings.call(member, Variant(path.u16string())));
        EXPECT_EQ(get(read, "Graphics").get("Count").toI4(), 1);
        EXPECT_EQ(read.get("Warning").toUtf8(),
                  "\"" + path.string() +
                      "\": 1 entity was left out, which this drawing cannot hold: 1 3DSOLID");
    }
    // The warning belongs to the drawing that was read; the fixture's own drawing, made without a
    // file, has none.
    EXPECT_EQ(drawing.get("Warning").toUtf8(), "");
    std::filesystem::remove_all(dir);
}

// A change that is saved with the drawing marks it changed, so the host asks before losing it;
// the application's settings are not part of any drawing.
TEST_F(Objects, PropertyChangesMarkTheirDrawingChanged) {
    quillex::engine::Application* engine = quillex::objects::engineOf(app.object());
    ASSERT_NE(engine, nullptr);
    // Index 0 is the fixture's drawing, the first one added to this application.
    quillex::engine::Drawing& d = engine->drawingAt(0);
    const Ref props = get(drawing, "Properties");
    // The first two cases change TileMode through the property object and through the list by key.
    // The last one changes an application setting, which must leave the drawing unmarked.
    const struct {
        std::function<void()> change;
        bool marks;
    } cases[] = {
        {[&] {
             Ref(props.get("Item", u"TileMode")).put("Value", std::int16_t{0}, std::int16_t{0});
         },
         true},
        {[&] { props.put("Item", std::int16_t{1}, u"TileMode"); }, true},
        {[&] { get(app, "Properties").put("Item", Variant(1.5), u"MagnifyStep"); }, false},
    };
    for (const auto& c : cases) {
        // Cleared before each case, or the mark left by one change would make the next one pass
        // without doing anything.
        d.setModified(false);
        c.change();
        EXPECT_EQ(d.modified(), c.marks);
    }
}

TEST_F(Objects, ApplicationStateAndProperties) {
    EXPECT_EQ(app.get("SnapMode"), Variant(std::int32_t{0}));
    // The value is put as a 16-bit integer, as scripts often pass small numbers, and read back
    // through toI4.
    app.put("SnapMode", std::int16_t{8});
    EXPECT_EQ(app.get("SnapMode").toI4(), 8);
    const Ref props = get(app, "Properties");
    EXPECT_EQ(Ref(props.get("Item", u"Aperture")).get("Value", std::int16_t{0}).toR8(), 5);
    // The key is written in lower case here and in mixed case below: property names are found in
    // any case.
    EXPECT_EQ(Ref(props.get("Item", u"magnifystep")).get("Value", std::int16_t{0}), Variant(2.0));
    // In put, the new value comes first after the member's name and the key follows it, the
    // reverse of how a script would write the assignment.
    props.put("Item", Variant(1.25), u"MagnifyStep");
    EXPECT_EQ(Ref(props.get("Item", u"MagnifyStep")).get("Value", 0), Variant(1.25));
    EXPECT_FALSE(app.get("Path").toUtf8().empty());
}

TEST_F(Objects, ApplicationSettingsTakeOnlyUsableNumbersAndKeepTheirType) {
    // The host's zoom commands and the add-ons' picking read these as numbers: a put converts
    // by the automation rules and refuses what is no usable number, leaving the old value.
    const Ref props = get(app, "Properties");
    auto value = [&](const char16_t* key) {
        return Ref(props.get("Item", std::u16string(key))).get("Value", 0);
    };
    struct Case {
        const char16_t* key;
        Variant put;
        Variant stored;  // Empty: refused
    };
    // The cases sit on both sides of the limits: 9.99e14 is taken and 1e15 is not for MagnifyStep,
    // while Aperture takes 1000 and refuses 0 and 1e9. Accepted values are converted to the
    // setting's own type, so the text 1.5 is stored as a double and the text 7 as a 32-bit
    // integer.
    const Case cases[] = {
        {u"MagnifyStep", Variant(u"abc"), Variant()},
        {u"MagnifyStep", Variant(-5.0), Variant()},
        {u"MagnifyStep", Variant(std::int32_t{0}), Variant()},
        {u"MagnifyStep", Variant(INFINITY), Variant()},
        {u"MagnifyStep", Variant(1e15), Variant()},  // a preset could not hold it either
        {u"MagnifyStep", Variant(9.99e14), Variant(9.99e14)},
        {u"MagnifyStep", Variant(), Variant()},
        {u"MagnifyStep", Variant(u"1.5"), Variant(1.5)},
        {u"magnifystep", Variant(std::int16_t{3}), Variant(3.0)},
        {u"Aperture", Variant(u"x"), Variant()},
        {u"Aperture", Variant(std::int32_t{-1}), Variant()},
        {u"Aperture", Variant(1e9), Variant()},
        {u"Aperture", Variant(std::int32_t{0}), Variant()},
        {u"Aperture", Variant(u"7"), Variant(std::int32_t{7})},
        {u"APERTURE", Variant(std::int16_t{1000}), Variant(std::int32_t{1000})},
    };
    for (const Case& c : cases) {
        const std::u16string key(c.key);
        // The error must use the setting's proper name even when the key came in other letters, so
        // the expected name is worked out from the first letter of the key. This works while the
        // table holds just these two settings.
        const std::string name = key[0] == u'A' || key[0] == u'a' ? "Aperture" : "MagnifyStep";
        // Both ways of putting: by key on the list, and on the property's Value.
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(describe(c.put) + (way ? " through Property.Value" : " by key"));
            // Read again for each way, because an accepted case changes the setting for those that
            // follow. A refusal is compared with this value and not with the default.
            const Variant before = value(c.key);
            auto put = [&] {
                if (way == 0)
                    props.put("Item", c.put, key);
                else
                    Ref(props.get("Item", key)).put("Value", c.put);
            };
            if (c.stored.isEmpty()) {
                try {
                    put();
                    // ADD_FAILURE does not throw an Error, so it is not swallowed by the catch
                    // below and the test goes on with the next case.
                    ADD_FAILURE() << "accepted";
                } catch (const Error& e) {
                    EXPECT_NE(e.description().find(name + " must be"), std::string::npos)
                        << e.description();
                }
                EXPECT_EQ(value(c.key), before);
            } else {
                put();
                EXPECT_EQ(value(c.key), c.stored);
                // The type is checked apart from the value, so that a right number stored in a
                // wrong type is still noticed.
                EXPECT_EQ(value(c.key).type(), c.stored.type());
            }
        }
    }
}

TEST_F(Objects, PropertiesKeepTheVariantTypeTheyWereGiven) {
    const Ref g(graphics.call("Add"));
    const Ref props = get(g, "Properties");
    const Variant values[] = {Variant(std::int16_t{3}),
                              Variant(std::int32_t{3}),
                              Variant(3.0),
                              Variant(u"1500"),
                              Variant(true),
                              Variant()};
    int n = 0;
    for (const Variant& v : values) {
        // Names the properties P0 to P5 by adding the counter to the character 0. This gives
        // digits for up to ten values; more would need another way of naming.
        const std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + n++));
        props.call("Add", name, v);
        EXPECT_EQ(Ref(props.get("Item", name)).get("Value", std::int16_t{0}), v) << describe(v);
    }
    // A 16-bit value put by key stays 16-bit.
    props.put("Item", Variant(std::int16_t{-7}), u"p1");
    // P1 was added with a 32-bit 3, so the put replaced the type together with the value.
    EXPECT_EQ(Ref(props.get("Item", u"P1")).get("Value", 0).type(), VarType::I2);
    // Six values were added, and the put by key changed one of them without adding a seventh.
    EXPECT_EQ(props.get("Count").toI4(), 6);
    // TileMode of a new drawing: 16-bit 1.
    EXPECT_EQ(Ref(get(drawing, "Properties").get("Item", u"TileMode")).get("Value", 0),
              Variant(std::int16_t{1}));
}

TEST_F(Objects, PropertyErrors) {
    const Ref props = get(Ref(graphics.call("Add")), "Properties");
    // The cases below need this property: the one for a used name repeats it in capitals, and the
    // one for the index reads its value.
    props.call("Add", u"Name", u"x");
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string description;
    };
    // The texts are compared whole. They start with the object and member that failed, which is
    // what a script's author gets to see, so a change of wording has to be made here too.
    const Case cases[] = {
        {"missing key", [&] { props.get("Item", u"Nope"); },
         "Properties.Item: Property not found: Nope"},
        {"used name", [&] { props.call("Add", u"NAME", 1); },
         "Properties.Add: a property named \"NAME\" already exists"},
        {"empty name", [&] { props.call("Add", u"", 1); },
         "Properties.Add: a property name must not be empty"},
        {"object value", [&] { props.call("Add", u"O", Variant(props.object())); },
         "Properties.Add: a property value must be Empty, an integer, a double, a string or a "
         "Boolean, not Object"},
        {"index other than 0", [&] { Ref(props.get("Item", u"Name")).get("Value", 1); },
         "Property.Value: a property holds one value, at index 0"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), c.description) << c.what;
        }
    }
}

TEST_F(Objects, GraphicsVerticesAndTexts) {
    const Ref line(graphics.call("AddLineSingle", 1.0, 2.0, 0.0, 4.0, 6.0, 0.0));
    EXPECT_EQ(line.get("Type").toUtf8(), "GRAPHIC");
    EXPECT_GT(line.get("ID").toI4(), 0);
    const Ref vs = get(line, "Vertices");
    EXPECT_EQ(vs.get("Count").toI4(), 2);
    // The line runs from 1,2 to 4,6, so the vertex at index 1 is its end.
    EXPECT_EQ(Ref(vs.get("Item", std::int16_t{1})).get("Y").toR8(), 6);

    // Blocksmith's shape: whole coordinates as 16-bit integers, the rest as doubles.
    const Ref group(graphics.call("Add"));
    const Ref shape(get(group, "Graphics").call("Add"));
    get(shape, "Vertices").call("Add", 2.35, 4.8, std::int16_t{0});
    get(shape, "Vertices").call("Add", std::int16_t{1}, std::int16_t{0}, std::int16_t{0});
    shape.call("Update");
    // The coordinate was passed as the 16-bit integer 1 and comes back as the double 1.0:
    // coordinates do not keep the type they were given, unlike property values.
    EXPECT_EQ(Ref(get(shape, "Vertices").get("Item", 1)).get("X"), Variant(1.0));

    const Ref text(graphics.call("AddText", u"5/30/2002", 1.0, 2.0, 0.0, 0.3, 0.0));
    EXPECT_EQ(text.get("Type").toUtf8(), "TEXT");
    text.put("Cosmetic", true);
    EXPECT_TRUE(text.get("Cosmetic").toBool());
    // The line, the group and the text make three. The shape lies inside the group and is not
    // counted at the top level.
    EXPECT_EQ(graphics.get("Count").toI4(), 3);
    // By index and by "#id".
    EXPECT_EQ(Ref(graphics.get("Item", 2)).get("ID"), text.get("ID"));
    // A key that starts with # is looked up by id and not by position, so it still finds the
    // graphic when others before it are removed.
    const std::u16string key = u"#" + automation::toUtf16(std::to_string(line.get("ID").toI4()));
    EXPECT_EQ(Ref(graphics.get("Item", key)).get("ID"), line.get("ID"));

    // A vertex changes its graphic; a clone is free.
    const Ref v0(vs.get("Item", 0));
    // The clone is taken before the put and therefore holds the old X of 1, which shows below that
    // the two are separate in both directions.
    const Ref free(v0.call("Clone"));
    v0.put("X", 10.0);
    EXPECT_EQ(Ref(vs.get("Item", 0)).get("X").toR8(), 10);
    EXPECT_EQ(free.get("X").toR8(), 1);
    free.put("X", 20.0);
    EXPECT_EQ(Ref(vs.get("Item", 0)).get("X").toR8(), 10);

    get(group, "Graphics").call("Clear", std::int32_t{128});
    EXPECT_EQ(get(group, "Graphics").get("Count").toI4(), 0);
}

// Curves are graphics like any other, with their kind and values besides.
TEST_F(Objects, CurvesShowTheirKindAndValues) {
    const Ref circle(graphics.call("AddCircle", 1.0, 2.0, 0.0, 3.0));
    EXPECT_EQ(circle.get("Type").toUtf8(), "GRAPHIC");
    EXPECT_EQ(circle.get("CurveKind").toUtf8(), "Circle");
    EXPECT_EQ(get(circle, "Vertices").get("Count").toI4(), 1);  // the centre
    const Variant values = circle.get("CurveParameters");
    ASSERT_TRUE(values.isArray());
    // Four values: the radius, then the three parts of the normal. The centre is not among them,
    // as it is the curve's single vertex.
    ASSERT_EQ(values.array().elements().size(), 4u);
    EXPECT_EQ(values.array().elements()[0], Variant(3.0));
    EXPECT_EQ(values.array().elements()[3], Variant(1.0));  // the normal's z
    const Ref arc(graphics.call("AddArc", 0.0, 0.0, 0.0, 2.0, 0.5, 1.5));
    EXPECT_EQ(arc.get("CurveKind").toUtf8(), "Arc");
    // The arc was made with radius 2 and the angles 0.5 and 1.5; the last angle comes back in the
    // third place.
    EXPECT_EQ(arc.get("CurveParameters").array().elements()[2], Variant(1.5));
    EXPECT_TRUE(arc.get("CurveBulges").array().elements().empty());
    const Ref line(graphics.call("AddLineSingle", 1.0, 2.0, 0.0, 4.0, 6.0, 0.0));
    // A straight line is a plain graphic, which answers with an empty kind instead of an error.
    EXPECT_EQ(line.get("CurveKind").toUtf8(), "");
    // A refused circle must add nothing, as the index of the hatch further down is taken from the
    // count.
    EXPECT_THROW(graphics.call("AddCircle", 0.0, 0.0, 0.0, -1.0), Error);

    // A pattern hatch (as DXF files bring them): its kind, pattern angle and scale, paths.
    quillex::engine::Drawing& d = quillex::objects::engineOf(app.object())->drawingAt(0);
    quillex::engine::Fill fill;
    fill.solid = false;
    fill.pattern = "ANSI31";
    fill.patternAngle = 0.25;
    fill.patternScale = 2;
    quillex::engine::Curve square;
    square.kind = quillex::engine::CurveKind::Polyline;
    square.closed = true;
    // The path has one edge, a closed polyline that takes 4 vertices, which must match the number
    // of corners passed to addCurve.
    fill.paths = {{.flags = 3, .edges = {{.curve = square, .vertices = 4}}}};
    quillex::engine::Curve k;
    k.kind = quillex::engine::CurveKind::Fill;
    // The curve holds its fill through a shared pointer to const, so the fill has to be complete
    // before this line.
    k.fill.fill = std::make_shared<const quillex::engine::Fill>(fill);
    const quillex::engine::Point3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    d.addCurve(quillex::engine::Container::topLevel(), k, corners);
    // The new curve is the last graphic. With the circle, the arc, the line and the hatch there
    // are four, so its index is 3.
    const Ref hatch(graphics.get("Item", graphics.get("Count").toI4() - 1));
    EXPECT_EQ(hatch.get("CurveKind").toUtf8(), "Hatch");
    const auto hatchValues = hatch.get("CurveParameters").array().elements();
    // The size is asserted and not just expected, because the lines below read elements up to
    // index 4.
    ASSERT_EQ(hatchValues.size(), 8u);
    EXPECT_EQ(hatchValues[0], Variant(0.0));  // not solid
    EXPECT_EQ(hatchValues[1], Variant(0.25));
    EXPECT_EQ(hatchValues[2], Variant(2.0));
    EXPECT_EQ(hatchValues[4], Variant(1.0));  // one boundary
}

TEST_F(Objects, SelectionAndUndo) {
    const Ref a(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    a.put("Selected", true);
    EXPECT_TRUE(a.get("Selected").toBool());
    graphics.call("UnselectAll");
    EXPECT_FALSE(a.get("Selected").toBool());

    // Makes three closed records with one line each. Together with the line from the start of the
    // test, which belongs to no record, that makes four graphics.
    for (int i = 0; i < 3; ++i) {
        const Ref rec(drawing.call("AddUndoRecord", u"Add Line Single"));
        rec.call("AddGraphic",
                 Variant(graphics.call("AddLineSingle", 0.0, double(i), 0.0, 1.0, double(i), 0.0)));
        rec.call("Close");
    }
    EXPECT_EQ(graphics.get("Count").toI4(), 4);
    // The second element receives the number of steps undone, so the arguments are in an array
    // that can be read afterwards.
    std::array<Variant, 2> args{Variant(std::int16_t{2}), Variant()};
    drawing.invoke("Undo", CallKind::Method, args);
    EXPECT_EQ(args[1], Variant(std::int32_t{2}));
    // Two of the three recorded lines are gone; the redo below brings one back, which gives three.
    EXPECT_EQ(graphics.get("Count").toI4(), 2);
    EXPECT_EQ(drawing.call("Redo", 1).toI4(), 1);
    EXPECT_EQ(graphics.get("Count").toI4(), 3);

    // A script's edit of vertices and layer, kept first, is one step that undo takes back.
    const Ref vertex(get(a, "Vertices").get("Item", std::int16_t{1}));
    get(drawing, "Layers").call("Add", u"Walls");
    // A record that keeps state takes a copy when the Keep call is made, so both calls have to
    // come before the edits. After an edit they would save the changed state and undo would have
    // nothing to go back to.
    const Ref edit(drawing.call("AddUndoRecord", u"Move"));
    edit.call("KeepGeometry", Variant(a.object()));
    edit.call("KeepProperties", Variant(a.object()));
    vertex.put("X", 5.0);
    a.put("Layer", u"Walls");
    edit.call("Close");
    EXPECT_EQ(drawing.call("Undo", 1).toI4(), 1);
    // The same vertex object serves before and after the undo, since it looks its point up again
    // at each read. The end of the line was at X 1 before the move to 5.
    EXPECT_EQ(vertex.get("X"), Variant(1.0));
    EXPECT_EQ(a.get("Layer").toUtf8(), "0");
    // Redo must restore the geometry and the layer together, just as undo took both back in one
    // step.
    EXPECT_EQ(drawing.call("Redo", 1).toI4(), 1);
    EXPECT_EQ(vertex.get("X"), Variant(5.0));
    EXPECT_EQ(a.get("Layer").toUtf8(), "Walls");
}

TEST_F(Objects, ATextsFormatIsReachableAndItsChangesAreUndone) {
    const Ref t(graphics.call("AddText", u"Room", 1.0, 2.0, 0.0, 2.5));
    EXPECT_EQ(t.get("Type").toUtf8(), "TEXT");
    // A text made without further settings has width factor 1, alignment 0 and the style Standard;
    // the undo below is checked against these values.
    EXPECT_EQ(t.get("TextWidthFactor"), Variant(1.0));
    EXPECT_EQ(t.get("TextAlignment").toI4(), 0);
    EXPECT_EQ(t.get("TextStyle").toUtf8(), "Standard");
    EXPECT_FALSE(t.get("TextParagraphs").toBool());
    // A script's change of width and slant under a record is one step that undo takes back.
    const Ref edit(drawing.call("AddUndoRecord", u"Narrow"));
    // KeepProperties alone is enough here, since the test changes the text's format and not its
    // position.
    edit.call("KeepProperties", Variant(t.object()));
    t.put("TextWidthFactor", 0.75);
    t.put("TextOblique", 15.0);
    t.put("TextAlignment", std::int32_t{1});
    edit.call("Close");
    EXPECT_EQ(t.get("TextWidthFactor"), Variant(0.75));
    // One undo covers the three puts, because they were made under a single record.
    EXPECT_EQ(drawing.call("Undo", 1).toI4(), 1);
    EXPECT_EQ(t.get("TextWidthFactor"), Variant(1.0));
    EXPECT_EQ(t.get("TextOblique"), Variant(0.0));
    EXPECT_EQ(t.get("TextAlignment").toI4(), 0);
    EXPECT_EQ(drawing.call("Redo", 1).toI4(), 1);
    EXPECT_EQ(t.get("TextOblique"), Variant(15.0));
    // Values the format cannot hold are refused, naming the member; a line has no format.
    const Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    // The text gets -1, which neither member can hold. The line gets 1.0, a value that a text
    // would accept, so its refusal comes from the object and not from the number.
    const std::pair<const Ref*, std::string_view> refused[] = {
        {&t, "TextWidthFactor"}, {&t, "TextAlignment"}, {&line, "TextOblique"}};
    for (const auto& [object, member] : refused) {
        try {
            object->put(member, object == &line ? Variant(1.0) : Variant(std::int32_t{-1}));
            ADD_FAILURE() << "accepted a bad value";
        } catch (const Error& e) {
            EXPECT_NE(e.description().find(member), std::string::npos) << e.description();
        }
    }
}

TEST_F(Objects, BlocksCopyTheGroupAndRefuseBadNames) {
    const Ref group(graphics.call("Add"));
    const Ref shape(get(group, "Graphics").call("Add"));
    get(shape, "Vertices").call("Add", 2.35, 4.8, std::int16_t{0});
    const Ref blocks = get(drawing, "Blocks");
    const Ref block(blocks.call("Add", u"MyBlock", Variant(group.object())));
    EXPECT_EQ(block.get("Name").toUtf8(), "MyBlock");
    const Ref first(get(block, "Graphics").get("Item", std::int16_t{0}));
    // The block holds a copy: its graphic has an id of its own, and the shape nested in the group
    // was copied along with it.
    EXPECT_NE(first.get("ID"), group.get("ID"));
    EXPECT_EQ(get(first, "Graphics").get("Count").toI4(), 1);
    get(first, "Properties").call("Add", u"MyProperty", u"1500");
    // The property is added to the copy in the block, which shows that graphics inside a block
    // take properties as others do. The text 1500 stays text.
    EXPECT_EQ(Ref(get(first, "Properties").get("Item", u"MyProperty")).get("Value", 0),
              Variant(u"1500"));
    // A name that is already used and an empty one. The error must name Blocks.Add, so the user
    // can tell which call failed.
    for (const char16_t* bad : {u"MyBlock", u""}) {
        try {
            blocks.call("Add", bad, Variant(group.object()));
            ADD_FAILURE() << "accepted a bad name";
        } catch (const Error& e) {
            EXPECT_NE(e.description().find("Blocks.Add"), std::string::npos);
        }
    }
    // Differs from MyBlock only in case and is accepted: block names are told apart by case here,
    // while layer names are not.
    blocks.call("Add", u"myblock", Variant(group.object()));
    EXPECT_EQ(blocks.get("Count").toI4(), 2);
}

// Layers are found by name in any case; a graphic's style names them, and what the model
// cannot hold is refused with the member's name.
TEST_F(Objects, LayersAndTheStyleOfGraphics) {
    const Ref layers = get(drawing, "Layers");
    // A new drawing already has one layer, named 0, at index 0.
    EXPECT_EQ(layers.get("Count").toI4(), 1);
    EXPECT_EQ(Ref(layers.get("Item", std::int16_t{0})).get("Name").toUtf8(), "0");
    const Ref walls(layers.call("Add", u"Walls"));
    walls.put("Color", std::int16_t{1});
    walls.put("Frozen", true);
    // The layer was added as Walls; both spellings below must find that one layer and the changes
    // made through the first object.
    EXPECT_EQ(Ref(layers.get("Item", u"WALLS")).get("Color").toI4(), 1);
    EXPECT_TRUE(Ref(layers.get("Item", u"walls")).get("Frozen").toBool());
    walls.put("TrueColor", 0x102030);
    EXPECT_EQ(walls.get("TrueColor").toI4(), 0x102030);
    EXPECT_EQ(walls.get("Linetype").toUtf8(), "Continuous");

    const Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 1.0, 0.0));
    EXPECT_EQ(line.get("Type").toUtf8(), "GRAPHIC") << "a line is still a plain graphic";
    EXPECT_EQ(line.get("Layer").toUtf8(), "0");
    EXPECT_EQ(line.get("Color").toI4(), 256) << "by layer";
    // For TrueColor, -1 means that the graphic has none of its own.
    EXPECT_EQ(line.get("TrueColor").toI4(), -1);
    line.put("Layer", u"walls");
    line.put("Color", std::int16_t{0});
    line.put("Linetype", u"ByBlock");
    line.put("LinetypeScale", 2.5);
    line.put("Lineweight", std::int16_t{35});
    line.put("Visible", false);
    // The put used lower case, and the read gives the name as the layer has it: the graphic refers
    // to the layer and does not store the text it was given.
    EXPECT_EQ(line.get("Layer").toUtf8(), "Walls");
    EXPECT_EQ(line.get("Color").toI4(), 0);
    EXPECT_EQ(line.get("Linetype").toUtf8(), "ByBlock");
    EXPECT_EQ(line.get("LinetypeScale").toR8(), 2.5);
    EXPECT_EQ(line.get("Lineweight").toI4(), 35);
    EXPECT_FALSE(line.get("Visible").toBool());
    line.put("TrueColor", 0xFF0000);
    EXPECT_EQ(line.get("TrueColor").toI4(), 0xFF0000);

    // Most of these sit just past a limit. There are two layers, so index 2 is the first bad one;
    // a graphic's colour may be 256 for by layer, so 257 is refused, whereas a layer already
    // refuses 256; and 0x1000000 is one more than 24 bits can hold. Layer 0 cannot be renamed.
    const std::function<void()> refused[] = {
        [&] { layers.call("Add", u"WALLS"); },
        [&] { layers.get("Item", u"Nope"); },
        [&] { layers.get("Item", std::int16_t{2}); },
        [&] { Ref(layers.get("Item", std::int16_t{0})).put("Name", u"Zero"); },
        [&] { walls.put("Color", std::int16_t{256}); },
        [&] { walls.put("Linetype", u"ByLayer"); },
        [&] { line.put("Layer", u"Nope"); },
        [&] { line.put("Color", std::int16_t{257}); },
        [&] { line.put("Lineweight", std::int16_t{17}); },
        [&] { line.put("LinetypeScale", 0.0); },
        [&] { line.put("TrueColor", 0x1000000); },
    };
    for (const auto& call : refused) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // The first prefix covers both Layer and Layers, so errors from the list and from a
            // single layer pass alike.
            EXPECT_TRUE(e.description().starts_with("Layer") ||
                        e.description().starts_with("Graphic."))
                << e.description();
        }
    }
    EXPECT_EQ(line.get("Layer").toUtf8(), "Walls") << "a refused change changes nothing";
}

// New graphics go on the current layer; Select All takes what one could click (nothing
// invisible, nothing on a locked, frozen or off layer); a record keeps a layer's state and the
// current layer, and removes the selection in one call, each one undo step.
TEST_F(Objects, TheCurrentLayerTheSelectionAndLayerChangesUnderUndo) {
    const Ref layers = get(drawing, "Layers");
    const Ref walls(layers.call("Add", u"Walls"));
    EXPECT_EQ(layers.get("Current").toUtf8(), "0");
    // The name is found in any case, and the read below gives it as it was first written.
    layers.put("Current", u"WALLS");
    EXPECT_EQ(layers.get("Current").toUtf8(), "Walls");
    const Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    const Ref circle(graphics.call("AddCircle", 5.0, 5.0, 0.0, 1.0));
    const Ref text(graphics.call("AddText", u"a", 0.0, 2.0, 0.0, 1.0));
    // A line, a circle and a text are made by different calls, and all three must take the current
    // layer.
    for (const Ref* g : {&line, &circle, &text}) EXPECT_EQ(g->get("Layer").toUtf8(), "Walls");
    layers.put("Current", std::int16_t{0});
    const Ref onZero(graphics.call("AddLineSingle", 0.0, 9.0, 0.0, 1.0, 9.0, 0.0));
    EXPECT_EQ(onZero.get("Layer").toUtf8(), "0");
    // Neither a missing name nor an empty one may be set as current, nor an index past the two
    // layers.
    for (const char16_t* bad : {u"Nope", u""}) EXPECT_THROW(layers.put("Current", bad), Error);
    EXPECT_THROW(layers.put("Current", std::int16_t{2}), Error);

    onZero.put("Visible", false);
    // The line, the circle and the text are taken.
    EXPECT_EQ(graphics.call("SelectAll").toI4(), 3) << "an invisible graphic is not taken";
    graphics.call("UnselectAll");
    onZero.put("Visible", true);
    walls.put("Locked", true);
    // The three graphics on Walls are now locked, which leaves the line on layer 0, visible again.
    EXPECT_EQ(graphics.call("SelectAll").toI4(), 1);
    EXPECT_FALSE(line.get("Selected").toBool());
    EXPECT_TRUE(onZero.get("Selected").toBool());
    const Ref unlock(drawing.call("AddUndoRecord", u"Layer"));
    // The layer is kept before it is unlocked, so that undo can lock it again. The record also
    // covers the change of the current layer made below.
    unlock.call("KeepLayer", u"walls");
    walls.put("Locked", false);
    layers.put("Current", u"Walls");
    unlock.call("Close");
    EXPECT_EQ(graphics.call("SelectAll").toI4(), 4);

    const Ref del(drawing.call("AddUndoRecord", u"Delete"));
    // Works on the selection that SelectAll has just made, four graphics, and reports how many it
    // removed.
    EXPECT_EQ(del.call("RemoveSelected").toI4(), 4);
    del.call("Close");
    EXPECT_EQ(graphics.get("Count").toI4(), 0);
    EXPECT_EQ(drawing.call("Undo", 1).toI4(), 1);
    EXPECT_EQ(graphics.get("Count").toI4(), 4);
    // Index 3 is where this line stood before the delete, as it was added fourth. Undo must put
    // graphics back in their old order and not at the end.
    EXPECT_EQ(Ref(graphics.call("Item", 3)).get("ID"), onZero.get("ID")) << "in its place";
    // This second undo reaches the layer record: the lock is back on, and the current layer is 0
    // as it was before the record.
    EXPECT_EQ(drawing.call("Undo", 1).toI4(), 1);
    EXPECT_TRUE(walls.get("Locked").toBool());
    EXPECT_EQ(layers.get("Current").toUtf8(), "0");
    EXPECT_THROW(Ref(drawing.call("AddUndoRecord", u"x")).call("KeepLayer", u"Nope"), Error);
}

// SetBulge makes a plain graphic a polyline curve with that segment bulged, SetRadius sizes a
// circle; what is no segment of a plain graphic, or no circle, is refused.
TEST_F(Objects, BulgesAndRadiiChangeCurvesInPlace) {
    const Ref poly(graphics.call("Add"));
    // Three vertices at X 0, 1 and 2 make two segments, numbered by the vertex they start from: 0
    // and 1.
    for (const double x : {0.0, 1.0, 2.0}) get(poly, "Vertices").call("Add", x, 0.0, 0.0);
    poly.call("SetBulge", 1, -0.5);
    EXPECT_EQ(poly.get("CurveKind").toUtf8(), "Polyline");
    // The result stays in a named Variant so that the array lives for as long as b is read.
    const Variant held = poly.call("CurveBulges");
    const auto& b = held.array().elements();
    // One bulge for each vertex, though the open polyline has just two segments; the last entry
    // belongs to the end vertex.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].toR8(), 0);
    EXPECT_EQ(b[1].toR8(), -0.5);
    const Ref circle(graphics.call("AddCircle", 0.0, 0.0, 0.0, 1.0));
    circle.call("SetRadius", 2.5);
    const Variant parameters = circle.call("CurveParameters");
    EXPECT_EQ(parameters.array().elements().at(0).toR8(), 2.5);
    // Covers a radius of 0, a radius on something that is no circle, segment numbers past both
    // ends, a bulge that is no number, and a bulge on a circle.
    const std::function<void()> refused[] = {
        [&] { circle.call("SetRadius", 0.0); },   [&] { poly.call("SetRadius", 1.0); },
        [&] { poly.call("SetBulge", 2, 1.0); },  // the last vertex starts no segment
        [&] { poly.call("SetBulge", -1, 1.0); },  [&] { poly.call("SetBulge", 0, std::nan("")); },
        [&] { circle.call("SetBulge", 0, 1.0); },
    };
    for (const auto& call : refused) EXPECT_THROW(call(), Error);
}

TEST_F(Objects, ViewConversionsWriteTheirOutParameters) {
    const Ref view(get(drawing, "Views").call("Add"));
    // With the top at 10 and a height of 10, the view's Y runs from 10 at the upper edge down to
    // 0, and X from 0 to 10.
    view.put("Left", 0.0);
    view.put("Top", 10.0);
    view.put("Width", 10.0);
    view.put("Height", 10.0);
    std::array<Variant, 4> s2v{Variant(320.0), Variant(240.0), Variant(), Variant()};
    view.invoke("ScreenToView", CallKind::Method, s2v);
    // The pixel 320, 240 lands on 5, 5, the middle of the rectangle. The view has no window, so
    // this rests on the pixel size that a new view starts with.
    EXPECT_DOUBLE_EQ(s2v[2].toR8(), 5);
    EXPECT_DOUBLE_EQ(s2v[3].toR8(), 5);
    // The results of the first conversion go in here, so the pair must lead back to the pixel it
    // started from.
    std::array<Variant, 5> v2s{s2v[2], s2v[3], Variant(), Variant(), Variant()};
    view.invoke("ViewToScreen", CallKind::Method, v2s);
    EXPECT_DOUBLE_EQ(v2s[2].toR8(), 320);
    EXPECT_DOUBLE_EQ(v2s[3].toR8(), 240);
    std::array<Variant, 6> w2v{Variant(1.0), Variant(2.0), Variant(0.0),
                               Variant(),    Variant(),    Variant()};
    view.invoke("WorldToView", CallKind::Method, w2v);
    // The view still has its first camera, under which X and Y pass through unchanged and a point
    // at Z 0 has depth 0.
    EXPECT_EQ(w2v[3], Variant(1.0));
    EXPECT_EQ(w2v[5], Variant(0.0));
    std::array<Variant, 6> v2w{Variant(1.0), Variant(2.0), Variant(0.0),
                               Variant(),    Variant(),    Variant()};
    view.invoke("ViewToWorld", CallKind::Method, v2w);
    EXPECT_EQ(v2w[4], Variant(2.0));
}

TEST_F(Objects, CameraPresetsAndZoom) {
    const Ref view(get(drawing, "Views").call("Add"));
    graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 10.0, 0.0, 0.0);
    const Ref camera = get(view, "Camera");
    const Ref eye(camera.get("Position"));
    // Position gives a free vertex, and cloning it is an easy way to get two more points that
    // belong to no graphic. Their coordinates are then overwritten below.
    const Ref target(eye.call("Clone"));
    const Ref up(eye.call("Clone"));
    eye.put("X", 1.0);
    eye.put("Y", -1.0);
    eye.put("Z", 1.0);
    for (const char* axis : {"X", "Y", "Z"}) target.put(axis, 0.0);
    up.put("X", 0.0);
    up.put("Y", 0.0);
    up.put("Z", 1.0);
    // The eye at 1,-1,1 looks at the origin with Z up, a slanted view in which the camera really
    // differs from the one it had.
    camera.call("SetView", Variant(eye.object()), Variant(target.object()), Variant(up.object()));
    view.call("ZoomExtents");
    const Ref now(camera.get("Position"));
    EXPECT_EQ(now.get("X").toR8(), 1);
    EXPECT_EQ(now.get("Y").toR8(), -1);
    // Putting back the position just read must be accepted, and it leaves the camera where it is.
    camera.put("Position", Variant(now.object()));
    const double w = view.get("Width").toR8();
    camera.call("Zoom", 0.8);
    // Compared with a tolerance, since the new width comes from floating-point arithmetic.
    EXPECT_NEAR(view.get("Width").toR8(), w * 0.8, 1e-9);
    // A camera that cannot look anywhere is refused and leaves the camera as it was.
    EXPECT_THROW(
        camera.call("SetView", Variant(eye.object()), Variant(eye.object()), Variant(up.object())),
        Error);
    // In the refused call the eye and the target were the same point, which gives no direction to
    // look in.
    EXPECT_EQ(Ref(camera.get("Position")).get("X").toR8(), 1);
}

TEST_F(Objects, PickPointFindsTheNearestGraphicAndItsVertex) {
    const Ref view(get(drawing, "Views").call("Add"));
    const Ref near(graphics.call("AddLineSingle", 0.0, 1.0, 0.0, 10.0, 1.0, 0.0));
    graphics.call("AddLineSingle", 0.0, 3.0, 0.0, 10.0, 3.0, 0.0);
    view.call("ZoomExtents");
    // Measured from 9,0, the lines at Y 1 and Y 3 are 1 and 3 units away, so both lie within the
    // radius and the test depends on the nearest one coming first.
    const Ref result(view.call("PickPoint", 9.0, 0.0, 5.0));  // a radius of 5 units
    ASSERT_GE(result.get("Count").toI4(), 1);
    const Ref first(result.get("Item", std::int16_t{0}));
    EXPECT_EQ(Ref(first.get("Graphic")).get("ID"), near.get("ID"));
    EXPECT_DOUBLE_EQ(first.get("Distance").toR8(), 1);
    // The nearer end of that line is 10,1, about 1.41 from the point, against about 9.06 for the
    // end at X 0. Distance above is to the line itself, not to this vertex.
    EXPECT_EQ(Ref(first.get("Vertex")).get("X").toR8(), 10);
}

// Removes things from the inside out, a graphic, a view, a drawing and then the application, and
// uses objects obtained earlier after each step. These must be fetched first, since they could not
// be had afterwards.
TEST_F(Objects, ObjectsOfGoneEntitiesSaySo) {
    const Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    const Ref vertex(get(line, "Vertices").get("Item", 0));
    const Ref view(get(drawing, "Views").call("Add"));
    const Ref camera = get(view, "Camera");
    const Ref other(drawings.call("Add"));
    const Ref otherGraphics = get(other, "Graphics");

    get(line, "Vertices");
    graphics.call("Remove", 0);
    EXPECT_THROW(line.get("ID"), Error);
    try {
        vertex.get("X");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), Error::kEntityGone);
        // The vertex reports that its graphic is gone, because the graphic is looked up before the
        // index is checked.
        EXPECT_EQ(e.description(), "The graphic has been deleted");
    }
    view.call("Close");
    try {
        camera.call("Zoom", 0.5);
        ADD_FAILURE();
    } catch (const Error& e) {
        // The camera has no state of its own and fails through its view.
        EXPECT_EQ(e.description(), "The view has been closed");
    }
    // Closes without saving, as the drawing has changes and no file.
    drawing.call("Close", false);
    try {
        graphics.get("Count");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "The drawing has been closed");
    }
    app.call("Quit");
    // The drawing called other was still open when the application quit, yet its objects name the
    // quit and not a closed drawing. The application object itself answers in the same way.
    const std::pair<Ref, const char*> after[] = {
        {app, "Drawings"}, {drawings, "Count"}, {other, "Title"}, {otherGraphics, "Count"}};
    for (const auto& [r, member] : after) {
        try {
            r.get(member);
            ADD_FAILURE() << member;
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), "The application has quit") << member;
        }
    }
}

TEST_F(Objects, HostileArgumentsAreErrorsNotCrashes) {
    const Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
    const Ref view(get(drawing, "Views").call("Add"));
    const Ref vs = get(line, "Vertices");
    // Each entry must end in an automation Error, whatever the cause: numbers that are not finite,
    // text where a number belongs, indexes out of range, unknown handles or an object of the wrong
    // kind.
    const std::function<void()> calls[] = {
        [&] { graphics.call("AddLineSingle", NAN, 0.0, 0.0, 1.0, 0.0, 0.0); },
        [&] { graphics.call("AddLineSingle", u"one", 0.0, 0.0, 1.0, 0.0, 0.0); },
        [&] { graphics.call("AddText", u"t", 0.0, 0.0, 0.0, INFINITY); },
        [&] { vs.call("Add", 1e308 * 10, 0.0, 0.0); },
        [&] { vs.get("Item", 2); },
        [&] { vs.get("Item", -1); },
        [&] { vs.get("Item", 1e12); },
        [&] { graphics.get("Item", u"#99999"); },
        [&] { graphics.get("Item", u"#x"); },
        [&] { drawing.call("Undo", -1); },
        [&] { drawing.call("Undo", u"lots"); },
        [&] { view.put("Width", 0.0); },
        [&] { view.put("Height", NAN); },
        // Edges past the largest number, or too close for the view's pixels.
        [&] {
            // The right edge would be at 2e308, and the largest double is about 1.8e308.
            view.put("Left", 1e308);
            view.put("Width", 1e308);
        },
        [&] {
            // Here the lower edge, top minus height, would be at -3.4e308.
            view.put("Top", -1.7e308);
            view.put("Height", 1.7e308);
        },
        [&] { view.put("Height", 5e-324); },
        [&] { view.put("Width", 1e-320); },
        [&] { view.put("SpaceMode", 7); },
        [&] { view.put("WindowHandle", 123456); },
        [&] { view.call("PickPoint", NAN, 0.0); },
        [&] { view.call("PickPoint", 0.0, 0.0, -5.0); },
        [&] { Ref(view.get("Camera")).call("Zoom", 0.0); },
        [&] {
            // Two steps, as the product of the factors is 1e600, beyond what a double can hold.
            // The case passes if either of them is refused.
            Ref(view.get("Camera")).call("Zoom", 1e300);
            Ref(view.get("Camera")).call("Zoom", 1e300);
        },
        [&] { Ref(view.get("Camera")).put("Position", u"not a vertex"); },
        [&] { line.call("Draw", Variant(line.object())); },
        [&] { line.call("UnlockRegen", -2); },
        [&] { get(drawing, "Blocks").call("Add", u"B", 5); },
        [&] { drawings.call("Open", u"/nonexistent/dir/x.qxd"); },
        [&] { drawing.call("SaveAs", u""); },
        [&] { drawing.call("Close", true); },  // no file yet: refused, drawing stays open
        [&] { graphics.call("Add", Variant(), u"No.Such.RegenMethod"); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_THROW(calls[i](), Error) << "case " << i;
    // Nothing half-made was left behind, and the drawing still works.
    EXPECT_EQ(graphics.get("Count").toI4(), 1);
    EXPECT_EQ(vs.get("Count").toI4(), 2);
    EXPECT_EQ(drawing.get("Title").toUtf8(), "Drawing1");
}

TEST_F(Objects, MembersAreInContractOrder) {
    // Compares the whole list, so a member that is added, removed or moved fails here. The order
    // is part of what callers rely on.
    const std::vector<std::string_view> expected{"Drawings", "ActiveDrawing", "Properties",
                                                 "SnapMode", "Path",          "Quit"};
    EXPECT_EQ(app.object()->memberNames(), expected);
}

}  // namespace

namespace {

TEST(ApplicationPath, IsTheProgramFolderUnlessTheEnvironmentSaysOtherwise) {
    // Removes a setting that the test run may have inherited, which would hide the default being
    // tested.
    unsetenv("QX_HOST_PATH");
    const Ref plain(quillex::objects::createApplication());
    // These objects are linked into the test program, so its folder is the host's.
    EXPECT_EQ(plain.get("Path").toUtf8(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
    setenv("QX_HOST_PATH", "/opt/quillex", 1);
    const Ref overridden(quillex::objects::createApplication());
    EXPECT_EQ(overridden.get("Path").toUtf8(), "/opt/quillex");
    // The environment is shared by the whole process, so the variable is removed again for tests
    // that run later.
    unsetenv("QX_HOST_PATH");
}

}  // namespace
