/*
 * Builds a small object tree with canned answers and records the calls made on it, so a test can
 * compare the whole sequence. The engine gets the application from factory() and walks from there
 * to the drawing, view and camera. The picture area writes its own operations into the same log,
 * which fixes their order against the host calls. The form instead keeps what it was told in plain
 * fields and answers questions from values a test can set.
 */
#pragma once

// A scripted fake host wired as Draftbench sees it (application, drawings, one drawing with
// its properties, graphics, views and camera), and a fake main window whose picture area
// logs into the same call log, so engine routines are checked call by call.

#include <QColor>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "draftbench/routines/enginemodule.h"
#include "draftbench/routines/mainform.h"
#include "testsupport/fakehost.h"

namespace draftbench::testing {

using automation::Variant;
using testsupport::FakeObject;

// The host must stay the first member, because the initializers below call it to make their
// objects. Handlers set up in the constructor capture this, so a world has to stay where it was
// built and must not be copied.
struct FakeWorld {
    testsupport::FakeHost fake;
    std::shared_ptr<FakeObject> app = fake.object("Application");
    std::shared_ptr<FakeObject> appProps = fake.object("AppProperties");
    std::shared_ptr<FakeObject> aperture = fake.object("Aperture");
    std::shared_ptr<FakeObject> drawings = fake.object("Drawings");
    std::shared_ptr<FakeObject> drawing = fake.object("Drawing");
    std::shared_ptr<FakeObject> drawingProps = fake.object("Properties");
    std::shared_ptr<FakeObject> tileMode = fake.object("Property");
    std::shared_ptr<FakeObject> graphics = fake.object("Graphics");
    std::shared_ptr<FakeObject> views = fake.object("Views");
    std::shared_ptr<FakeObject> view = fake.object("View");
    std::shared_ptr<FakeObject> camera = fake.object("Camera");
    std::shared_ptr<FakeObject> eye = fake.object("Vertex");
    std::shared_ptr<FakeObject> undo = fake.object("UndoRecord");
    std::shared_ptr<FakeObject> line = fake.object("Line");
    std::shared_ptr<FakeObject> pickResult = fake.object("PickResult");
    std::shared_ptr<FakeObject> pickEntry = fake.object("PickEntry");
    std::shared_ptr<FakeObject> picked = fake.object("Graphic");
    std::shared_ptr<FakeObject> pickedVertex = fake.object("PickedVertex");
    // Counts on for the life of the world, even when a test empties the list of clones, so names
    // stay unique.
    int clones = 0;
    std::vector<std::shared_ptr<FakeObject>> cloned;
    // View coordinates are window pixels scaled by this factor.
    double viewScale = 0.5;

    FakeWorld() {
        // Makes a handler that ignores its arguments and gives the same object on each call.
        // Drawings.Add and Drawings.Open therefore return one and the same drawing, and
        // Properties.Item gives tileMode for any key, not just "TileMode".
        auto object = [](auto o) { return [o](auto) { return Variant(o); }; };
        auto none = [](auto) { return Variant(); };
        app->on("Drawings", object(drawings))
            .on("Properties", object(appProps))
            .property("SnapMode", Variant(std::int32_t(3)))
            .on("Quit", none);
        appProps->on("Item", object(aperture));
        aperture->property("Value", Variant(std::int32_t(4)));
        drawings->on("Add", object(drawing)).on("Open", object(drawing)).on("CloseAll", none);
        drawing->on("Views", object(views))
            .on("Properties", object(drawingProps))
            .on("Graphics", object(graphics))
            .returns("Title", Variant(u"Drawing1"))
            .on("Close", none)
            .on("AddUndoRecord", object(undo))
            .on("Undo", none);
        drawingProps->on("Item", object(tileMode));
        // Together with the view's SpaceMode of 1 this starts the world in model space; a test for
        // paper space sets both to 0.
        tileMode->property("Value", Variant(std::int16_t(1)));
        graphics->on("UnselectAll", none).on("AddLineSingle", object(line));
        undo->on("AddGraphic", none).on("Close", none);
        views->on("Add", object(view));
        // These start as empty values, so what a test reads back from them was written by the code
        // under test.
        for (const char* p : {"ViewKind", "WindowHandle", "Left", "Top", "Height", "Width",
                              "Active", "RedrawEnabled", "AutoFit"})
            view->property(p, Variant());
        view->property("SpaceMode", Variant(std::int16_t(1)))
            .on("Camera", object(camera))
            .on("Refresh", none)
            .on("ZoomExtents", none)
            .on("Close", none)
            .on("PickPoint", object(pickResult))
            .on("ScreenToView",
                [this](std::span<Variant> a) {
                    // Results go back through the argument list: slots 0 and 1 are read, 2 and 3
                    // written. At the scale of 0.5, (100, 60) becomes (50, 30). The scale is read
                    // at each call, so a test may change it later.
                    a[2] = a[0].toR8() * viewScale;
                    a[3] = a[1].toR8() * viewScale;
                    return Variant();
                })
            .on("ViewToScreen",
                [this](std::span<Variant> a) {
                    // Undoes ScreenToView, so (50, 30) becomes (100, 60), with 0 as the third
                    // result. The scale must not be 0.
                    a[2] = a[0].toR8() / viewScale;
                    a[3] = a[1].toR8() / viewScale;
                    a[4] = 0.0;
                    return Variant();
                })
            .on("WorldToView",
                [](std::span<Variant> a) {
                    // Passes the three coordinates through unchanged.
                    a[3] = a[0].toR8();
                    a[4] = a[1].toR8();
                    a[5] = a[2].toR8();
                    return Variant();
                })
            .on("ViewToWorld", [](std::span<Variant> a) {
                // The offsets make a converted point recognisable: (1, 2, 3) becomes (101, 202,
                // 3). WorldToView does not take them off again, so the two are no round trip.
                a[3] = a[0].toR8() + 100;
                a[4] = a[1].toR8() + 200;
                a[5] = a[2].toR8();
                return Variant();
            });
        // Writing Position is accepted and logged but stores nothing; reading it still gives the
        // eye vertex, whose coordinates a test checks directly.
        camera->on("Position", object(eye))
            .onPut("Position", [](auto) {})
            .on("SetView", none)
            .on("Zoom", none);
        for (auto* v : {eye.get(), pickedVertex.get()})
            v->property("X", Variant(0.0)).property("Y", Variant(0.0)).property("Z", Variant(0.0));
        // A clone starts at the origin and does not copy the eye's coordinates. It is also kept in
        // the list, in the order made, so that a test can inspect the points the engine created
        // for itself.
        eye->on("Clone", [this](auto) {
            auto c = fake.object("Clone" + std::to_string(++clones));
            c->property("X", Variant(0.0)).property("Y", Variant(0.0)).property("Z", Variant(0.0));
            cloned.push_back(c);
            return Variant(c);
        });
        // A pick finds one entry at distance 0, the same whatever index is asked for. A test for a
        // miss can set Count to 0.
        pickResult->property("Count", Variant(std::int32_t(1))).on("Item", object(pickEntry));
        pickEntry->property("Distance", Variant(0.0))
            .on("Graphic", object(picked))
            .on("Vertex", object(pickedVertex));
        picked->property("Selected", Variant(false));
    }

    // The log holds objects passed as arguments, and they hold the log.
    ~FakeWorld() { fake.log().clear(); }

    // An engine whose factory gives the fake application.
    EngineFactory factory() {
        // The lambda holds a pointer to this world, so the world must outlive any engine that may
        // still call the factory.
        return [this] { return automation::ObjectRef(app); };
    }
    std::vector<std::string> lines() const {
        return const_cast<testsupport::FakeHost&>(fake).log().lines();
    }
    void clearLog() { fake.log().clear(); }
    // Adds a call made on the window's side as if the host had seen it: "picBox" and "Refresh"
    // without arguments read as "picBox.Refresh()" in lines().
    void logLocal(std::string object, std::string member, std::vector<Variant> args = {}) {
        fake.log().add(testsupport::Call{std::move(object), std::move(member),
                                         automation::CallKind::Method, std::move(args)});
    }
};

// A picture area that logs its operations as "picBox.<operation>(...)" into the host log.
class FakePictureArea : public PictureArea {
  public:
    // Keeps a reference, so the world must outlive the picture area.
    explicit FakePictureArea(FakeWorld& world) : world_(world) {}
    // Optional hook that lets a test paint as part of a refresh. It runs after the refresh is
    // logged, so whatever it draws follows "picBox.Refresh()" in the log.
    std::function<void()> onPaint;
    platform::DrawMode mode = platform::DrawMode::CopyPen;
    platform::MousePointer pointer = platform::MousePointer::Default;

    std::int32_t hWnd() const override { return 77; }
    // The order is left, top, width, height, while the engine writes height before width. The
    // start-up tests expect these exact figures and the handle 77, so change them in both places.
    platform::TwipsRect placement() const override { return {2055, 720, 4185, 4500}; }
    void Refresh() override {
        world_.logLocal("picBox", "Refresh");
        if (onPaint) onPaint();
    }
    void Cls() override { world_.logLocal("picBox", "Cls"); }
    QColor BackColor() const override { return QColor(255, 255, 255); }
    platform::DrawMode DrawMode() const override { return mode; }
    void setDrawMode(platform::DrawMode m) override {
        mode = m;
        world_.logLocal("picBox", "DrawMode", {std::int32_t(m)});
    }
    void setDrawWidth(int w) override { world_.logLocal("picBox", "DrawWidth", {std::int32_t(w)}); }
    void Line(double x1, double y1, double x2, double y2, const QColor& color) override {
        // The mask drops the alpha byte: opaque red, 0xFFFF0000, is logged as 0xFF0000 and not as
        // a negative number. The current draw mode goes last, so a log line shows how the line was
        // drawn as well as where.
        world_.logLocal("picBox", "Line",
                        {x1, y1, x2, y2, std::int32_t(color.rgb() & 0xFFFFFF), std::int32_t(mode)});
    }
    // Kept but not logged, so a pointer change does not show up in an expected call list.
    void setMousePointer(platform::MousePointer p) override { pointer = p; }

  private:
    FakeWorld& world_;
};

// The main window's side of the engine routines, recorded.
class FakeForm : public MainForm {
  public:
    explicit FakeForm(FakeWorld& world) : pic(world) {}
    FakePictureArea pic;
    QString caption = "Draftbench";
    QString spaceCaption = "M";
    // Holds the last text set for each panel number; a panel that was not written has no entry.
    std::map<int, QString> panels;
    bool lineButton = false;
    bool snapChecked = false;
    // Fills and clears share one list, so their order can be checked too.
    std::vector<std::string> palette;  // "fill <type>" / "clear"
    // Used up from the front, one for each dialog shown. When none is left the dialog returns an
    // empty string.
    std::vector<QString> dialogAnswers;
    std::vector<platform::OpenFileRequest> dialogRequests;

    PictureArea& drawingArea() override { return pic; }
    QString LoadResString(int id) const override {
        // Just this one identifier is known. Any other throws error 326 with the number in its
        // text, so a request a test did not expect does not pass unnoticed.
        if (id == 1057) return "Draftbench";
        throw automation::Error(326,
                                "Resource with identifier '" + std::to_string(id) + "' not found");
    }
    void setCaption(const QString& c) override { caption = c; }
    QString spaceModeCaption() const override { return spaceCaption; }
    void setSpaceModeCaption(const QString& c) override { spaceCaption = c; }
    void setPanelText(int panel, const QString& text) override { panels[panel] = text; }
    void setLineButtonPressed(bool p) override { lineButton = p; }
    void setSnapVertexChecked(bool c) override { snapChecked = c; }
    void FillPropertiesPalette(const host::Graphic& Gr) override {
        palette.push_back("fill " + std::string(Gr.object()->typeName()));
    }
    void ClearPropertiesPalette() override { palette.push_back("clear"); }
    QString showOpenDialog(const platform::OpenFileRequest& request) override {
        // Recorded before the answers are looked at, so a dialog without a prepared answer is
        // counted as well.
        dialogRequests.push_back(request);
        if (dialogAnswers.empty()) return {};
        QString a = dialogAnswers.front();
        dialogAnswers.erase(dialogAnswers.begin());
        return a;
    }
};

}  // namespace draftbench::testing
