/*
 * Gives callers that go by member name access to the engine. The dispatcher finds a member in the
 * class's members() table and calls a private handler, which reads its Args and returns a Variant.
 * Handlers reach the engine through the shared Session and the ids the object stores, so an object
 * can be held after its entity is gone and has no engine pointer left to dangle. Parents pass
 * their SessionPtr on to the children they create, and small owner structs let one collection
 * class serve several kinds of parent.
 */
#pragma once

// The automation objects of the host, one class per object of the object model, each a
// member table over the engine. An object holds its session and the ids of its entity.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "quillex/engine/drawing.h"
#include "session.h"

namespace quillex::objects {

// Only the name is needed here, for the friend declaration in the macro below.
struct ObjectIdentity;
using automation::Args;
using automation::Member;
using automation::Variant;
using SessionPtr = std::shared_ptr<Session>;

// What every class below declares first: its type name and member table for the dispatcher,
// and that ObjectIdentity may read its ids to name it as a lasting path.
#define QX_OBJECT_CLASS(Class, TypeName)                    \
    friend struct ObjectIdentity;                           \
    static constexpr std::string_view kTypeName = TypeName; \
    static std::span<const Member<Class>> members()

// The root has no entity id, as the session stands for the whole application. Objects it hands out
// share that session, so the session stays in memory while one of them is held, even after this
// object is released. Quitting is a separate matter: the members call checkAlive on the session
// each time.
class ApplicationObject : public automation::Dispatchable<ApplicationObject> {
  public:
    // The macro ends in the declaration of members() without a semicolon, so one has to follow it.
    // A class that uses the macro must define its own members() in a source file.
    QX_OBJECT_CLASS(ApplicationObject, "Application");
    explicit ApplicationObject(SessionPtr s) : s_(std::move(s)) {}
    ~ApplicationObject() override;
    const SessionPtr& session() const { return s_; }

  private:
    // Handlers can stay private because members() is a static member of the class and may take
    // their addresses for the table. A new handler is out of reach by name until it has an entry
    // there.
    Variant drawings(Args&);
    Variant activeDrawing(Args&);
    Variant properties(Args&);
    Variant snapMode(Args&);
    // Handlers that assign return nothing and find the new value in the Args as the last argument,
    // which is how setSnapMode reads it.
    void setSnapMode(Args&);
    Variant path(Args&);
    Variant quit(Args&);
    SessionPtr s_;
};

// Needs no id beside the session, because the collection covers the drawings of the whole
// application.
class DrawingsObject : public automation::Dispatchable<DrawingsObject> {
  public:
    QX_OBJECT_CLASS(DrawingsObject, "Drawings");
    explicit DrawingsObject(SessionPtr s) : s_(std::move(s)) {}

  private:
    Variant add(Args&);
    Variant open(Args&);
    Variant closeAll(Args&);
    Variant count(Args&);
    Variant item(Args&);
    SessionPtr s_;
};

// Keeps an id and not a pointer, since the drawing may be closed through another object in the
// meantime. Several DrawingObjects can stand for one drawing: ActiveDrawing makes a new one at
// each call. To tell whether two mean the same drawing, compare session() and id(), not the
// objects' addresses.
class DrawingObject : public automation::Dispatchable<DrawingObject> {
  public:
    QX_OBJECT_CLASS(DrawingObject, "Drawing");
    DrawingObject(SessionPtr s, engine::DrawingId id) : s_(std::move(s)), id_(id) {}
    engine::DrawingId id() const { return id_; }
    const SessionPtr& session() const { return s_; }

  private:
    // Looks the drawing up at each use, so the reference is meant for the current call and should
    // not be stored. The member name goes along for the error raised when the lookup fails.
    engine::Drawing& d(std::string_view member) { return s_->drawing(id_, member); }
    Variant graphics(Args&);
    Variant views(Args&);
    Variant blocks(Args&);
    Variant layers(Args&);
    Variant properties(Args&);
    Variant title(Args&);
    Variant fullName(Args&);
    Variant warning(Args&);
    Variant addUndoRecord(Args&);
    Variant undo(Args&);
    Variant redo(Args&);
    Variant close(Args&);
    Variant saveAs(Args&);
    Variant exportPicture(Args&);
    Variant activate(Args&);
    SessionPtr s_;
    engine::DrawingId id_;
};

class ViewsObject : public automation::Dispatchable<ViewsObject> {
  public:
    QX_OBJECT_CLASS(ViewsObject, "Views");
    ViewsObject(SessionPtr s, engine::DrawingId id) : s_(std::move(s)), drawing_(id) {}

  private:
    Variant add(Args&);
    Variant count(Args&);
    Variant item(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
};

class ViewObject : public automation::Dispatchable<ViewObject> {
  public:
    QX_OBJECT_CLASS(ViewObject, "View");
    ViewObject(SessionPtr s, engine::DrawingId d, engine::ViewId v)
        : s_(std::move(s)), drawing_(d), view_(v) {}
    engine::DrawingId drawingId() const { return drawing_; }
    engine::ViewId viewId() const { return view_; }
    const SessionPtr& session() const { return s_; }

  private:
    engine::View& v(std::string_view member);
    // The view with its bound window's current pixel size taken in first: for the members that
    // map window pixels, since the box may have changed size since the view last looked.
    engine::View& atWindowSize(std::string_view member);
    Variant windowHandle(Args&);
    void setWindowHandle(Args&);
    Variant left(Args&);
    // The field is passed as a pointer to a double member of ViewRect, so one body can serve the
    // setters of several fields, each naming its own.
    void setRect(Args&, double engine::ViewRect::*field, double value);
    void setLeft(Args&);
    Variant top(Args&);
    void setTop(Args&);
    Variant width(Args&);
    void setWidth(Args&);
    Variant height(Args&);
    void setHeight(Args&);
    Variant viewKind(Args&);
    void setViewKind(Args&);
    Variant active(Args&);
    void setActive(Args&);
    Variant autoFit(Args&);
    void setAutoFit(Args&);
    Variant redrawEnabled(Args&);
    void setRedrawEnabled(Args&);
    Variant spaceMode(Args&);
    void setSpaceMode(Args&);
    Variant camera(Args&);
    Variant refresh(Args&);
    Variant zoomExtents(Args&);
    Variant close(Args&);
    Variant pickPoint(Args&);
    Variant screenToView(Args&);
    Variant viewToScreen(Args&);
    Variant worldToView(Args&);
    Variant viewToWorld(Args&);
    Variant drawing(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::ViewId view_;
};

// A camera has no id of its own and is named by its drawing and view. It stores these ids and not
// the ViewObject, so it does not depend on that object still being held.
class CameraObject : public automation::Dispatchable<CameraObject> {
  public:
    QX_OBJECT_CLASS(CameraObject, "Camera");
    CameraObject(SessionPtr s, engine::DrawingId d, engine::ViewId v)
        : s_(std::move(s)), drawing_(d), view_(v) {}

  private:
    engine::View& v(std::string_view member);
    Variant position(Args&);
    void setPosition(Args&);
    Variant target(Args&);
    Variant up(Args&);
    Variant setView(Args&);
    Variant zoom(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::ViewId view_;
};

// Where a Graphics collection looks.
struct GraphicsOwner {
    // Tells which of the two ids below counts. BlockObject::graphics fills the struct in field
    // order as {Kind::Block, {}, block_}, leaving the graphic id zero, so a change in the order of
    // the fields must be carried over there.
    enum class Kind { Drawing, Graphic, Block } kind = Kind::Drawing;
    engine::GraphicId graphic = {};
    engine::BlockId block = {};
};

// One class serves a drawing's own graphics, those inside a graphic and those of a block. The
// drawing id is kept beside the owner for all three, because graphic and block ids are looked up
// within a drawing.
class GraphicsObject : public automation::Dispatchable<GraphicsObject> {
  public:
    QX_OBJECT_CLASS(GraphicsObject, "Graphics");
    GraphicsObject(SessionPtr s, engine::DrawingId d, GraphicsOwner owner)
        : s_(std::move(s)), drawing_(d), owner_(owner) {}
    // Only the drawing's own graphics tell when their count changes.
    bool announcesChanges() const override { return owner_.kind == GraphicsOwner::Kind::Drawing; }

  private:
    // Expects a drawing the caller has already looked up, and turns the ids in owner_ into the
    // place the engine works on. The result belongs to the current call, as the owner may be gone
    // by the next one.
    engine::Container container(engine::Drawing& d, std::string_view member);
    Variant count(Args&);
    Variant item(Args&);
    Variant add(Args&);
    Variant addLineSingle(Args&);
    Variant addCircle(Args&);  // and arcs, by their count of arguments
    Variant addArc(Args&);
    Variant addText(Args&);
    Variant clear(Args&);
    Variant unselectAll(Args&);
    Variant selectAll(Args&);
    Variant remove(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    GraphicsOwner owner_;
};

// The ids and the session are public so that other classes can check a graphic they get as an
// argument. BlocksObject::add, for one, refuses a graphic whose session or drawing differs from
// its own before it looks up the graphic id.
class GraphicObject : public automation::Dispatchable<GraphicObject> {
  public:
    QX_OBJECT_CLASS(GraphicObject, "Graphic");
    GraphicObject(SessionPtr s, engine::DrawingId d, engine::GraphicId g)
        : s_(std::move(s)), drawing_(d), graphic_(g) {}
    engine::DrawingId drawingId() const { return drawing_; }
    engine::GraphicId graphicId() const { return graphic_; }
    const SessionPtr& session() const { return s_; }

  private:
    // The drawing and the graphic's index, or the "gone" error.
    std::pair<engine::Drawing*, engine::Index> g(std::string_view member);
    Variant id(Args&);
    Variant type(Args&);
    Variant graphics(Args&);
    Variant vertices(Args&);
    Variant properties(Args&);
    Variant selected(Args&);
    void setSelected(Args&);
    Variant cosmetic(Args&);
    void setCosmetic(Args&);
    Variant draw(Args&);
    Variant regenerate(Args&);
    Variant update(Args&);
    Variant lockRegen(Args&);
    Variant unlockRegen(Args&);
    Variant regenMethod(Args&);
    Variant text(Args&);
    Variant textHeight(Args&);
    Variant remove(Args&);
    // The kind of curve the graphic draws ("" for none) and its values.
    const engine::Curve* curveOf(std::string_view member);
    Variant curveKind(Args&);
    Variant curveParameters(Args&);
    Variant curveKnots(Args&);
    Variant curveWeights(Args&);
    Variant curveFitPoints(Args&);
    Variant curveBulges(Args&);
    Variant setBulge(Args&);
    Variant setRadius(Args&);
    Variant curveWidths(Args&);
    // Block references (reference_objects.cpp).
    const engine::BlockReference* referenceOf(std::string_view member);
    Variant blockName(Args&);
    Variant xScale(Args&);
    Variant yScale(Args&);
    Variant zScale(Args&);
    Variant referenceRotation(Args&);
    Variant columns(Args&);
    Variant rows(Args&);
    Variant columnSpacing(Args&);
    Variant rowSpacing(Args&);
    // The style: layer, colour, linetype and its scale, lineweight, visibility.
    Variant layer(Args&);
    void setLayer(Args&);
    Variant color(Args&);
    void setColor(Args&);
    Variant trueColor(Args&);
    void setTrueColor(Args&);
    Variant linetype(Args&);
    void setLinetype(Args&);
    Variant linetypeScale(Args&);
    void setLinetypeScale(Args&);
    Variant lineweight(Args&);
    void setLineweight(Args&);
    Variant visible(Args&);
    void setVisible(Args&);
    // Changes the graphic's style as `edit` says.
    template <class Edit>
    void editStyle(Args& a, Edit&& edit);
    // A text's format: alignment, width, slant, paragraphs (a graphic that is no text fails).
    const engine::TextFormat& textFormatOf(std::string_view member);
    // Only declared here, so a source file that calls this template, or editStyle above, must also
    // see its definition, unless it is explicitly instantiated elsewhere.
    template <class Edit>
    void editTextFormat(Args& a, Edit&& edit);
    Variant textAlignment(Args&);
    void setTextAlignment(Args&);
    Variant textBaseline(Args&);
    void setTextBaseline(Args&);
    Variant textAlignmentPoint(Args&);
    Variant textWidthFactor(Args&);
    void setTextWidthFactor(Args&);
    Variant textOblique(Args&);
    void setTextOblique(Args&);
    Variant textStyleName(Args&);
    Variant textParagraphs(Args&);
    Variant textAttachment(Args&);
    void setTextAttachment(Args&);
    Variant textReferenceWidth(Args&);
    void setTextReferenceWidth(Args&);
    Variant textLineSpacing(Args&);
    void setTextLineSpacing(Args&);
    Variant textContent(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::GraphicId graphic_;
};

// Vertices belong to a graphic only, so a graphic id is enough here and no owner struct is needed.
class VerticesObject : public automation::Dispatchable<VerticesObject> {
  public:
    QX_OBJECT_CLASS(VerticesObject, "Vertices");
    VerticesObject(SessionPtr s, engine::DrawingId d, engine::GraphicId g)
        : s_(std::move(s)), drawing_(d), graphic_(g) {}

  private:
    Variant count(Args&);
    Variant item(Args&);
    Variant add(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::GraphicId graphic_;
};

// Has two forms, told apart by graphic_. A vertex of a graphic stores ids and a position in that
// graphic; a free vertex has graphic id 0 and carries its coordinates itself. Code that handles a
// vertex must allow for both.
class VertexObject : public automation::Dispatchable<VertexObject> {
  public:
    QX_OBJECT_CLASS(VertexObject, "Vertex");
    // A vertex of a graphic.
    VertexObject(SessionPtr s, engine::DrawingId d, engine::GraphicId g, std::uint32_t i)
        : s_(std::move(s)), drawing_(d), graphic_(g), index_(i) {}
    // A free vertex.
    VertexObject(SessionPtr s, engine::Point3 p) : s_(std::move(s)), point_(p) {}
    // Its position now (raises when it is gone).
    engine::Point3 point(std::string_view member);

  private:
    // The axis is 0 for X, 1 for Y and 2 for Z, as the three setters below pass it, so that
    // writing a coordinate is coded once.
    void set(Args& a, int axis);
    Variant x(Args&);
    Variant y(Args&);
    Variant z(Args&);
    void setX(Args& a) { set(a, 0); }
    void setY(Args& a) { set(a, 1); }
    void setZ(Args& a) { set(a, 2); }
    Variant clone(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_ = {};
    engine::GraphicId graphic_ = {};  // 0: a free vertex
    // A position among the graphic's vertices, not a lasting id. It means nothing for a free
    // vertex, where it keeps its default of 0.
    std::uint32_t index_ = 0;
    // The coordinates of a free vertex. The constructor for a graphic's vertex leaves it at its
    // default, so read positions through point() and not from this field.
    engine::Point3 point_;
};

// Whose properties a Properties collection holds.
struct PropertiesOwner {
    // The default suits the application, which is why ApplicationObject::properties can pass an
    // empty PropertiesOwner{}. An owner of kind Graphic needs the drawing id as well, since its
    // graphic is looked up in that drawing.
    enum class Kind { Application, Drawing, Graphic } kind = Kind::Application;
    engine::DrawingId drawing = {};
    engine::GraphicId graphic = {};
};

// Stores whose properties it shows, not the list itself. The list is to be fetched through
// propertyList, declared below, which raises an error once the owner is gone.
class PropertiesObject : public automation::Dispatchable<PropertiesObject> {
  public:
    QX_OBJECT_CLASS(PropertiesObject, "Properties");
    PropertiesObject(SessionPtr s, PropertiesOwner owner) : s_(std::move(s)), owner_(owner) {}

  private:
    Variant item(Args&);
    void setItem(Args&);
    Variant add(Args&);
    Variant count(Args&);
    SessionPtr s_;
    PropertiesOwner owner_;
};

// Names a property by its owner and its name. It holds no pointer into the owner's list, which may
// change or vanish while this object is held.
class PropertyObject : public automation::Dispatchable<PropertyObject> {
  public:
    QX_OBJECT_CLASS(PropertyObject, "Property");
    PropertyObject(SessionPtr s, PropertiesOwner owner, std::string name)
        : s_(std::move(s)), owner_(owner), name_(std::move(name)) {}

  private:
    Variant name(Args&);
    Variant value(Args&);
    void setValue(Args&);
    SessionPtr s_;
    PropertiesOwner owner_;
    std::string name_;
};

// The property list of an owner, or the "gone" error.
engine::PropertyList& propertyList(Session& s, const PropertiesOwner& owner,
                                   std::string_view member);

// One hit of a pick, kept as plain ids so that it can be copied freely and held after the drawing
// changes.
struct PickData {
    engine::GraphicId graphic = {};
    engine::GraphicId vertexGraphic = {};  // 0: no vertex
    // Counts only when vertexGraphic is not 0. Its own default of 0 does not tell that no vertex
    // was picked.
    std::uint32_t vertex = 0;
    double distance2 = 0;
};

// The hits are moved in once at construction, so later changes to the drawing do not alter the
// list. The ids in it may by then name graphics that no longer exist.
class PickResultObject : public automation::Dispatchable<PickResultObject> {
  public:
    QX_OBJECT_CLASS(PickResultObject, "PickResult");
    PickResultObject(SessionPtr s, engine::DrawingId d, std::vector<PickData> entries)
        : s_(std::move(s)), drawing_(d), entries_(std::move(entries)) {}

  private:
    Variant count(Args&);
    Variant item(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    std::vector<PickData> entries_;
};

// Has its own copy of the hit, so it stays usable after the PickResult it came from is released.
class PickEntryObject : public automation::Dispatchable<PickEntryObject> {
  public:
    QX_OBJECT_CLASS(PickEntryObject, "PickEntry");
    PickEntryObject(SessionPtr s, engine::DrawingId d, PickData e)
        : s_(std::move(s)), drawing_(d), e_(e) {}

  private:
    Variant graphic(Args&);
    Variant vertex(Args&);
    Variant distance(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    PickData e_;
};

class BlocksObject : public automation::Dispatchable<BlocksObject> {
  public:
    QX_OBJECT_CLASS(BlocksObject, "Blocks");
    BlocksObject(SessionPtr s, engine::DrawingId d) : s_(std::move(s)), drawing_(d) {}

  private:
    Variant count(Args&);
    Variant item(Args&);
    Variant add(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
};

// Goes by the block's id and not by its position in the collection. Its members check that the
// block still exists before they use it, because unlike a layer a block can be deleted.
class BlockObject : public automation::Dispatchable<BlockObject> {
  public:
    QX_OBJECT_CLASS(BlockObject, "Block");
    BlockObject(SessionPtr s, engine::DrawingId d, engine::BlockId b)
        : s_(std::move(s)), drawing_(d), block_(b) {}

  private:
    Variant name(Args&);
    Variant graphics(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::BlockId block_;
};

class LayersObject : public automation::Dispatchable<LayersObject> {
  public:
    QX_OBJECT_CLASS(LayersObject, "Layers");
    LayersObject(SessionPtr s, engine::DrawingId d) : s_(std::move(s)), drawing_(d) {}

  private:
    Variant count(Args&);
    Variant item(Args&);
    Variant add(Args&);
    Variant current(Args&);
    void setCurrent(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
};

// A layer, by its position in the drawing's table (layers are never taken out).
class LayerObject : public automation::Dispatchable<LayerObject> {
  public:
    QX_OBJECT_CLASS(LayerObject, "Layer");
    LayerObject(SessionPtr s, engine::DrawingId d, engine::Index layer)
        : s_(std::move(s)), drawing_(d), layer_(layer) {}

  private:
    // The reference is const, so a layer cannot be changed through it; changes go through edit,
    // which puts a whole new layer in place of the old one.
    const engine::Layer& get(std::string_view member);
    // Replaces the layer with what `edit` makes of it.
    template <class Edit>
    void edit(Args& a, Edit&& change);
    Variant name(Args&);
    void setName(Args&);
    Variant color(Args&);
    void setColor(Args&);
    Variant trueColor(Args&);
    void setTrueColor(Args&);
    Variant linetype(Args&);
    void setLinetype(Args&);
    Variant lineweight(Args&);
    void setLineweight(Args&);
    Variant on(Args&);
    void setOn(Args&);
    Variant frozen(Args&);
    void setFrozen(Args&);
    Variant locked(Args&);
    void setLocked(Args&);
    Variant plot(Args&);
    void setPlot(Args&);
    SessionPtr s_;
    engine::DrawingId drawing_;
    // Stays right when the layer is renamed, which a stored name would not, and needs no test for
    // deletion as long as layers are never removed.
    engine::Index layer_;
};

// A record belongs to one drawing, so the drawing id is kept beside the record's own. The record
// helper below accepts any Drawing method that takes an undo id and a graphic's index, which lets
// several members share the handling of the graphic argument.
class UndoRecordObject : public automation::Dispatchable<UndoRecordObject> {
  public:
    QX_OBJECT_CLASS(UndoRecordObject, "UndoRecord");
    UndoRecordObject(SessionPtr s, engine::DrawingId d, engine::UndoId u)
        : s_(std::move(s)), drawing_(d), record_(u) {}

  private:
    Variant addGraphic(Args&);
    Variant removeGraphic(Args&);
    Variant keepProperties(Args&);
    Variant keepGeometry(Args&);
    Variant transformSelected(Args&);
    Variant explode(Args&);
    Variant removeSelected(Args&);
    Variant keepLayer(Args&);
    Variant close(Args&);
    Variant caption(Args&);
    // Puts the graphic argument into the record the way `how` says.
    void record(Args& a, void (engine::Drawing::*how)(engine::UndoId, engine::Index));
    SessionPtr s_;
    engine::DrawingId drawing_;
    engine::UndoId record_;
};

// Identified by the registered name within the session. It has no drawing id, because regen
// methods are kept per session and not per drawing.
class RegenMethodObject : public automation::Dispatchable<RegenMethodObject> {
  public:
    QX_OBJECT_CLASS(RegenMethodObject, "RegenMethod");
    RegenMethodObject(SessionPtr s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}

  private:
    Variant name(Args&);
    SessionPtr s_;
    std::string name_;
};

// Keeps the Application object it was given and not a session, unlike the other classes here.
// Holding a Tool therefore keeps that very object alive.
class ToolObject : public automation::Dispatchable<ToolObject> {
  public:
    QX_OBJECT_CLASS(ToolObject, "Tool");
    explicit ToolObject(automation::ObjectRef app) : app_(std::move(app)) {}

  private:
    Variant application(Args&);
    automation::ObjectRef app_;
};

// Shared helpers of the classes.
// The layer argument i names, by name in any case or by position; an error names the member.
engine::Index layerArg(engine::Drawing& d, const Args& a, std::size_t i);
automation::ObjectRef makeGraphic(const SessionPtr& s, engine::DrawingId d, engine::GraphicId g);
// Our own object behind a Variant argument, or an error naming the member.
template <class T>
T& objectArg(const Args& a, std::size_t i, std::string_view what) {
    // A null object and an object of another class both give a null pointer from the cast and end
    // in the same error. The message counts from 1: BlocksObject::add passes i = 1 and "graphic",
    // which reads "argument 2 must be a graphic of this host". The cast tests only the class, so
    // the caller must compare session and drawing itself. The returned reference relies on the
    // argument keeping the object alive and must not be stored.
    const automation::ObjectRef o = a[i].toObject();
    T* t = dynamic_cast<T*>(o.get());
    if (!t)
        fail(a.where(),
             std::string("argument ") + std::to_string(i + 1) + " must be a " + std::string(what) +
                 " of this host",
             automation::Error::kTypeMismatch);
    return *t;
}

// Creates the properties of a new parametric graphic, calls OnNewGraphic and regenerates it.
void initialiseParametric(const SessionPtr& s, engine::DrawingId d, engine::GraphicId g,
                          const std::string& method, std::string_view member);
// The regen handler installed in the engine.
void regenerateThroughPlugin(const SessionPtr& s, engine::Drawing& d, engine::Index g);

// Draws into the window a view is bound to (nothing when unbound or redraw is off).
void refreshView(Session& s, engine::Drawing& d, engine::View& v);
void drawGraphicInView(Session& s, engine::Drawing& d, engine::View& v, engine::GraphicId g);

}  // namespace quillex::objects
