/*
 * Gives C++ callers typed methods over the host's automation objects, where the templates here and
 * the bodies in the source file turn each method into a request on the automation::Ref underneath.
 * Navigation can start at Application and run down through Drawings, Drawing, Graphics and Graphic
 * to Vertices and Properties, each step handing back a new typed reference by value. The classes
 * add no data of their own, so what they read is the host's state at the moment of the call.
 * Setters are const because they change the host's object and leave the reference as it was.
 */
#pragma once

// The host object model: one typed reference per host object.

#include <string_view>

#include "hostrefs/object.h"

namespace host {

// Declared ahead because methods return classes defined further down, as Graphic::Graphics does.
// Inside a class, a method of the same name hides the type, which is why the types are written
// with host:: in front.
class Application;
class Block;
class Blocks;
class Camera;
class Drawing;
class Drawings;
class Graphic;
class Graphics;
class PickEntry;
class PickResult;
class Properties;
class Property;
class RegenMethod;
class Tool;
class UndoRecord;
class Vertex;
class Vertices;
class View;
class Views;

class Property : public Object {
  public:
    using Object::Object;
    std::u16string Name() const;
    // The value with the index argument 0 as a 16-bit integer.
    Variant Value() const;
    // Works on a const reference too, so passing a `const Property&` does not keep the callee from
    // changing the host's value.
    void setValue(const Variant& value) const;
};

class Properties : public Object {
  public:
    using Object::Object;
    host::Property Item(const Variant& key) const;
    // Assigns by key: `Properties(key) = value`.
    void setItem(const Variant& key, const Variant& value) const;
    // Forwards however many arguments the caller gives, each in its own type, so an int and a
    // std::int16_t stay distinct. The answer becomes a Ref and is then given its type without a
    // check that the host returned that kind of object.
    template <class... A>
    host::Property Add(A&&... args) const {
        return host::Property(Ref(call("Add", std::forward<A>(args)...)));
    }
    std::int32_t Count() const;
};

class Vertex : public Object {
  public:
    using Object::Object;
    double X() const;
    double Y() const;
    double Z() const;
    void setX(const Variant& v) const;
    void setY(const Variant& v) const;
    void setZ(const Variant& v) const;
    host::Vertex Clone() const;
};

class Vertices : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::Vertex Item(const Variant& index) const;
    // X, Y, Z and any of the optional flags, with the exact types the caller passes.
    template <class... A>
    host::Vertex Add(A&&... args) const {
        return host::Vertex(Ref(call("Add", std::forward<A>(args)...)));
    }
};

class Graphic : public Object {
  public:
    using Object::Object;
    std::int32_t ID() const;
    std::u16string Type() const;
    host::Graphics Graphics() const;
    host::Vertices Vertices() const;
    host::Properties Properties() const;
    bool Selected() const;
    void setSelected(bool selected) const;
    bool Cosmetic() const;
    void setCosmetic(bool cosmetic) const;
    // Draws into `view`, passed by reference: it holds afterwards the view the host left in it.
    void Draw(Variant& view) const;
    void Regenerate() const;
    void Update() const;
    // The lock count before the call; 0 means the caller may rebuild now.
    std::int32_t LockRegen() const;
    // The counterpart of LockRegen. The argument list may be empty, and the answer is handed back
    // as the raw Variant, with no conversion applied.
    template <class... A>
    Variant UnlockRegen(A&&... args) const {
        return call("UnlockRegen", std::forward<A>(args)...);
    }
};

class Graphics : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::Graphic Item(const Variant& index) const;
    template <class... A>
    host::Graphic Add(A&&... args) const {
        return host::Graphic(Ref(call("Add", std::forward<A>(args)...)));
    }
    // Whole-number coordinates are converted to double before they reach the host, unlike with
    // Add, which keeps the caller's types.
    host::Graphic AddLineSingle(double x1, double y1, double z1, double x2, double y2,
                                double z2) const;
    template <class... A>
    host::Graphic AddText(A&&... args) const {
        return host::Graphic(Ref(call("AddText", std::forward<A>(args)...)));
    }
    template <class... A>
    void Clear(A&&... args) const {
        call("Clear", std::forward<A>(args)...);
    }
    void UnselectAll() const;

    // The iterator keeps a pointer to this reference object, so the object must outlive the loop.
    // Each element is fetched with its own Item request when the loop reaches it.
    ItemIterator<Graphics, host::Graphic> begin() const { return {this, 0}; }
    // A range-for reads Count once, at its start. With 3 graphics it asks for Item(0), Item(1) and
    // Item(2): a fourth added in the body is not visited, and removing one there leaves the last
    // index past the end.
    ItemIterator<Graphics, host::Graphic> end() const { return {this, Count()}; }
};

class Block : public Object {
  public:
    using Object::Object;
    std::u16string Name() const;
    host::Graphics Graphics() const;
};

class Blocks : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::Block Item(const Variant& index) const;
    template <class... A>
    host::Block Add(A&&... args) const {
        return host::Block(Ref(call("Add", std::forward<A>(args)...)));
    }
    // Has the same limits as the loop over Graphics, so collect the blocks first if the loop body
    // adds or removes some.
    ItemIterator<Blocks, host::Block> begin() const { return {this, 0}; }
    ItemIterator<Blocks, host::Block> end() const { return {this, Count()}; }
};

class UndoRecord : public Object {
  public:
    using Object::Object;
    void AddGraphic(const host::Graphic& graphic) const;
    void Close() const;
};

class PickEntry : public Object {
  public:
    using Object::Object;
    host::Graphic Graphic() const;
    host::Vertex Vertex() const;
    double Distance() const;
};

// Has no begin and end, so it is walked by index from Item(0) to Item(Count() - 1); with a Count
// of 0 there is no item to ask for.
class PickResult : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::PickEntry Item(const Variant& index) const;
};

class Camera : public Object {
  public:
    using Object::Object;
    host::Vertex Position() const;
    void setPosition(const host::Vertex& eye) const;
    template <class... A>
    void SetView(A&&... args) const {
        call("SetView", std::forward<A>(args)...);
    }
    void Zoom(double factor) const;
};

// A point given back through out parameters.
struct Point2 {
    // Zero until set; the View conversions fill it from the arguments the host wrote to.
    double x = 0, y = 0;
};
struct Point3 {
    double x = 0, y = 0, z = 0;
};

class View : public Object {
  public:
    using Object::Object;
    std::int32_t WindowHandle() const;
    void setWindowHandle(std::int32_t handle) const;
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double v) const;
    void setTop(double v) const;
    void setWidth(double v) const;
    void setHeight(double v) const;
    // Goes both ways as a Variant without conversion, so the caller decides how to read the kind.
    Variant ViewKind() const;
    void setViewKind(const Variant& v) const;
    bool Active() const;
    void setActive(bool v) const;
    bool AutoFit() const;
    void setAutoFit(bool v) const;
    bool RedrawEnabled() const;
    void setRedrawEnabled(bool v) const;
    // Read as a 32-bit integer but set from a Variant, which lets the caller choose the exact type
    // the host receives.
    std::int32_t SpaceMode() const;
    void setSpaceMode(const Variant& v) const;
    host::Camera Camera() const;
    void Refresh() const;
    void ZoomExtents() const;
    void Close() const;
    host::PickResult PickPoint(double x, double y) const;
    // This and the three conversions below return plain values; the by-reference arguments the
    // host fills stay inside the method.
    Point2 ScreenToView(double x, double y) const;
    Point3 ViewToScreen(double vx, double vy) const;
    Point3 WorldToView(double x, double y, double z) const;
    Point3 ViewToWorld(double vx, double vy, double depth) const;
};

class Views : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::View Item(const Variant& index) const;
    template <class... A>
    host::View Add(A&&... args) const {
        return host::View(Ref(call("Add", std::forward<A>(args)...)));
    }
};

class Drawing : public Object {
  public:
    using Object::Object;
    host::Graphics Graphics() const;
    host::Views Views() const;
    host::Blocks Blocks() const;
    host::Properties Properties() const;
    std::u16string Title() const;
    host::UndoRecord AddUndoRecord(const Variant& caption) const;
    // Undoes `count` steps; the host's further output is ignored.
    void Undo(const Variant& count) const;
    void Redo(const Variant& count) const;
    template <class... A>
    void Close(A&&... args) const {
        call("Close", std::forward<A>(args)...);
    }
    void SaveAs(const Variant& path) const;
    // Draws the drawing's extents into a .pdf, .png or .svg file: width and height in pixels
    // (a PDF's points), a side left off following the drawing's shape.
    template <class... A>
    void Export(const Variant& path, A&&... size) const {
        // The path stays first and the sizes follow in the caller's order: Export(path, 800, 600)
        // sends three arguments, Export(path) just one.
        call("Export", path, std::forward<A>(size)...);
    }
    void Activate() const;
};

class Drawings : public Object {
  public:
    using Object::Object;
    std::int32_t Count() const;
    host::Drawing Item(const Variant& index) const;
    template <class... A>
    host::Drawing Add(A&&... args) const {
        return host::Drawing(Ref(call("Add", std::forward<A>(args)...)));
    }
    template <class... A>
    host::Drawing Open(A&&... args) const {
        return host::Drawing(Ref(call("Open", std::forward<A>(args)...)));
    }
    void CloseAll() const;
};

class Application : public Object {
  public:
    using Object::Object;
    host::Drawings Drawings() const;
    host::Drawing ActiveDrawing() const;
    host::Properties Properties() const;
    std::int32_t SnapMode() const;
    void setSnapMode(const Variant& mode) const;
    std::u16string Path() const;
    void Quit() const;
};

class RegenMethod : public Object {
  public:
    using Object::Object;
    std::u16string Name() const;
};

// Placed after Application, though the forward declaration would do, since the body that builds
// the returned reference is in the source file.
class Tool : public Object {
  public:
    using Object::Object;
    host::Application Application() const;
};

}  // namespace host
