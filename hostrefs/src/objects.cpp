/*
 * Carries out each typed method as one request to the host by member name: get reads a property,
 * put assigns it, call runs a method, and invoke serves the methods whose arguments the host
 * writes into. Scalar answers pass through toI4, toR8, toBool or toString, and object answers
 * through the helper that wraps them in a typed reference. Nothing is cached here, so two reads of
 * one property are two requests and may differ. The name strings are the contract with the host: a
 * misspelt one still compiles and shows up only when the request is made.
 */
#include "hostrefs/objects.h"

#include <array>

namespace host {

namespace {
// The literal 0 of an index argument, a 16-bit integer as automation callers pass it.
constexpr std::int16_t kZero = 0;

// Converts in two explicit steps: the Variant becomes an untyped Ref, then T's constructor takes
// that over. T is the caller's claim and is not checked here: as<host::Block> on a Variant that
// holds a graphic still builds a Block, whose members are then asked of the graphic.
template <class T>
T as(const Variant& v) {
    return T(automation::Ref(v));
}
}  // namespace

// ---- Property, Properties -----------------------------------------------------------------

std::u16string Property::Name() const {
    return get("Name").toString();
}
// An indexed read at index 0. kZero makes that index a 16-bit integer, where a bare 0 would be an
// int. The answer stays a Variant, so its type reaches the caller unchanged.
Variant Property::Value() const {
    return get("Value", kZero);
}
// put takes the new value first and the index arguments after it, so the assignment Value(0) =
// value is sent as "Value", value, 0.
void Property::setValue(const Variant& value) const {
    put("Value", value, kZero);
}

host::Property Properties::Item(const Variant& key) const {
    return as<host::Property>(get("Item", key));
}
// The value goes ahead of the key, as in setValue. Both are Variants, so swapping them would still
// compile and would assign the key under the value.
void Properties::setItem(const Variant& key, const Variant& value) const {
    put("Item", value, key);
}
// The count is brought to 32 bits to match the indexes that callers pass to Item.
std::int32_t Properties::Count() const {
    return get("Count").toI4();
}

// ---- Vertex, Vertices ---------------------------------------------------------------------

double Vertex::X() const {
    return get("X").toR8();
}
double Vertex::Y() const {
    return get("Y").toR8();
}
double Vertex::Z() const {
    return get("Z").toR8();
}
// The Variant goes through as given, so an integer coordinate is sent as an integer, while X()
// converts whatever comes back to a double. The same holds for Y and Z.
void Vertex::setX(const Variant& v) const {
    put("X", v);
}
void Vertex::setY(const Variant& v) const {
    put("Y", v);
}
void Vertex::setZ(const Variant& v) const {
    put("Z", v);
}
host::Vertex Vertex::Clone() const {
    return as<host::Vertex>(call("Clone"));
}

std::int32_t Vertices::Count() const {
    return get("Count").toI4();
}
host::Vertex Vertices::Item(const Variant& index) const {
    return as<host::Vertex>(get("Item", index));
}

// ---- Graphic, Graphics --------------------------------------------------------------------

std::int32_t Graphic::ID() const {
    return get("ID").toI4();
}
std::u16string Graphic::Type() const {
    return get("Type").toString();
}
host::Graphics Graphic::Graphics() const {
    return as<host::Graphics>(get("Graphics"));
}
host::Vertices Graphic::Vertices() const {
    return as<host::Vertices>(get("Vertices"));
}
host::Properties Graphic::Properties() const {
    return as<host::Properties>(get("Properties"));
}
bool Graphic::Selected() const {
    return get("Selected").toBool();
}
void Graphic::setSelected(bool selected) const {
    put("Selected", selected);
}
bool Graphic::Cosmetic() const {
    return get("Cosmetic").toBool();
}
void Graphic::setCosmetic(bool cosmetic) const {
    put("Cosmetic", cosmetic);
}
// The one-element span lies directly over the caller's Variant, with no copy in between. That is
// how the view the host leaves in the argument ends up in `view` on return.
void Graphic::Draw(Variant& view) const {
    invoke("Draw", automation::CallKind::Method, std::span<Variant>(&view, 1));
}
void Graphic::Regenerate() const {
    call("Regenerate");
}
void Graphic::Update() const {
    call("Update");
}
// Nested locks show in the answer: the first caller gets 0, and one that locks again before the
// release gets 1, so only the outermost caller sees 0.
std::int32_t Graphic::LockRegen() const {
    return call("LockRegen").toI4();
}

std::int32_t Graphics::Count() const {
    return get("Count").toI4();
}
host::Graphic Graphics::Item(const Variant& index) const {
    return as<host::Graphic>(get("Item", index));
}
host::Graphic Graphics::AddLineSingle(double x1, double y1, double z1, double x2, double y2,
                                      double z2) const {
    return as<host::Graphic>(call("AddLineSingle", x1, y1, z1, x2, y2, z2));
}
void Graphics::UnselectAll() const {
    call("UnselectAll");
}

// ---- Blocks, UndoRecord, picking ----------------------------------------------------------

std::u16string Block::Name() const {
    return get("Name").toString();
}
host::Graphics Block::Graphics() const {
    return as<host::Graphics>(get("Graphics"));
}

std::int32_t Blocks::Count() const {
    return get("Count").toI4();
}
host::Block Blocks::Item(const Variant& index) const {
    return as<host::Block>(get("Item", index));
}

// The argument has to be the host's object, so asVariant turns the typed reference back into a
// Variant, the opposite direction to the as helper.
void UndoRecord::AddGraphic(const host::Graphic& graphic) const {
    call("AddGraphic", graphic.asVariant());
}
void UndoRecord::Close() const {
    call("Close");
}

host::Graphic PickEntry::Graphic() const {
    // Within PickEntry the bare name Graphic means this method, so the class can only be named
    // with host:: in front.
    return as<host::Graphic>(get("Graphic"));
}
host::Vertex PickEntry::Vertex() const {
    return as<host::Vertex>(get("Vertex"));
}
double PickEntry::Distance() const {
    return get("Distance").toR8();
}

std::int32_t PickResult::Count() const {
    return get("Count").toI4();
}
host::PickEntry PickResult::Item(const Variant& index) const {
    return as<host::PickEntry>(get("Item", index));
}

// ---- Camera, View, Views ------------------------------------------------------------------

host::Vertex Camera::Position() const {
    return as<host::Vertex>(get("Position"));
}
// Sends the vertex object itself, not three numbers, so the eye has to be a Vertex obtained from
// the host.
void Camera::setPosition(const host::Vertex& eye) const {
    put("Position", eye.asVariant());
}
void Camera::Zoom(double factor) const {
    call("Zoom", factor);
}

std::int32_t View::WindowHandle() const {
    return get("WindowHandle").toI4();
}
void View::setWindowHandle(std::int32_t handle) const {
    put("WindowHandle", handle);
}
double View::Left() const {
    return get("Left").toR8();
}
double View::Top() const {
    return get("Top").toR8();
}
double View::Width() const {
    return get("Width").toR8();
}
double View::Height() const {
    return get("Height").toR8();
}
void View::setLeft(double v) const {
    put("Left", v);
}
void View::setTop(double v) const {
    put("Top", v);
}
void View::setWidth(double v) const {
    put("Width", v);
}
void View::setHeight(double v) const {
    put("Height", v);
}
Variant View::ViewKind() const {
    return get("ViewKind");
}
void View::setViewKind(const Variant& v) const {
    put("ViewKind", v);
}
bool View::Active() const {
    return get("Active").toBool();
}
void View::setActive(bool v) const {
    put("Active", v);
}
bool View::AutoFit() const {
    return get("AutoFit").toBool();
}
void View::setAutoFit(bool v) const {
    put("AutoFit", v);
}
bool View::RedrawEnabled() const {
    return get("RedrawEnabled").toBool();
}
void View::setRedrawEnabled(bool v) const {
    put("RedrawEnabled", v);
}
std::int32_t View::SpaceMode() const {
    return get("SpaceMode").toI4();
}
void View::setSpaceMode(const Variant& v) const {
    put("SpaceMode", v);
}
host::Camera View::Camera() const {
    return as<host::Camera>(get("Camera"));
}
void View::Refresh() const {
    call("Refresh");
}
void View::ZoomExtents() const {
    call("ZoomExtents");
}
void View::Close() const {
    call("Close");
}
// The hits come back as a collection, so check Count before taking Item(0).
host::PickResult View::PickPoint(double x, double y) const {
    return as<host::PickResult>(call("PickPoint", x, y));
}
// Inputs and results share one argument list: slots 0 and 1 carry the point in, and slots 2 and 3
// are where the host writes.
Point2 View::ScreenToView(double x, double y) const {
    // The out slots start as 0.0 because the host is to find doubles there; a plain 0 would make
    // them integers.
    std::array<Variant, 4> a{x, y, 0.0, 0.0};
    invoke("ScreenToView", automation::CallKind::Method, a);
    // Read after invoke returns, since the slots hold only their starting zeros before that.
    return {a[2].toR8(), a[3].toR8()};
}
// Two numbers go in and three come out, so there are five slots and the results start at slot 2.
Point3 View::ViewToScreen(double vx, double vy) const {
    std::array<Variant, 5> a{vx, vy, 0.0, 0.0, 0.0};
    invoke("ViewToScreen", automation::CallKind::Method, a);
    return {a[2].toR8(), a[3].toR8(), a[4].toR8()};
}
// Three in and three out: for the point (1, 2, 3) the array starts as 1, 2, 3, 0, 0, 0 and the
// answer is read from slots 3 to 5. An offset one too low would return the input z as the first
// result.
Point3 View::WorldToView(double x, double y, double z) const {
    std::array<Variant, 6> a{x, y, z, 0.0, 0.0, 0.0};
    invoke("WorldToView", automation::CallKind::Method, a);
    return {a[3].toR8(), a[4].toR8(), a[5].toR8()};
}
// Here slot 2 carries the depth in, while in ViewToScreen it is the first result, so the slot
// numbers of the two cannot be exchanged.
Point3 View::ViewToWorld(double vx, double vy, double depth) const {
    std::array<Variant, 6> a{vx, vy, depth, 0.0, 0.0, 0.0};
    invoke("ViewToWorld", automation::CallKind::Method, a);
    return {a[3].toR8(), a[4].toR8(), a[5].toR8()};
}

std::int32_t Views::Count() const {
    return get("Count").toI4();
}
host::View Views::Item(const Variant& index) const {
    return as<host::View>(get("Item", index));
}

// ---- Drawing, Drawings, Application -------------------------------------------------------

host::Graphics Drawing::Graphics() const {
    return as<host::Graphics>(get("Graphics"));
}
host::Views Drawing::Views() const {
    return as<host::Views>(get("Views"));
}
host::Blocks Drawing::Blocks() const {
    return as<host::Blocks>(get("Blocks"));
}
host::Properties Drawing::Properties() const {
    return as<host::Properties>(get("Properties"));
}
std::u16string Drawing::Title() const {
    return get("Title").toString();
}
// The returned record is the handle for what follows: graphics are added through it, and it is
// closed through it.
host::UndoRecord Drawing::AddUndoRecord(const Variant& caption) const {
    return as<host::UndoRecord>(call("AddUndoRecord", caption));
}
void Drawing::Undo(const Variant& count) const {
    call("Undo", count);
}
void Drawing::Redo(const Variant& count) const {
    call("Redo", count);
}
void Drawing::SaveAs(const Variant& path) const {
    call("SaveAs", path);
}
void Drawing::Activate() const {
    call("Activate");
}

std::int32_t Drawings::Count() const {
    return get("Count").toI4();
}
host::Drawing Drawings::Item(const Variant& index) const {
    return as<host::Drawing>(get("Item", index));
}
void Drawings::CloseAll() const {
    call("CloseAll");
}

host::Drawings Application::Drawings() const {
    return as<host::Drawings>(get("Drawings"));
}
// Asks the host anew on each call. Keep the returned reference when several steps must reach the
// same drawing, as another one may become active in between.
host::Drawing Application::ActiveDrawing() const {
    return as<host::Drawing>(get("ActiveDrawing"));
}
host::Properties Application::Properties() const {
    return as<host::Properties>(get("Properties"));
}
std::int32_t Application::SnapMode() const {
    return get("SnapMode").toI4();
}
// The mode keeps the caller's type on the way in, while SnapMode() reads it back as 32 bits, so
// compare the two by number.
void Application::setSnapMode(const Variant& mode) const {
    put("SnapMode", mode);
}
std::u16string Application::Path() const {
    return get("Path").toString();
}
// References obtained earlier remain as C++ objects after this, but the host they speak to has
// been told to quit.
void Application::Quit() const {
    call("Quit");
}

std::u16string RegenMethod::Name() const {
    return get("Name").toString();
}
// Leads from a tool back to the top of the object model, from where the drawings and the active
// drawing can be reached.
host::Application Tool::Application() const {
    return as<host::Application>(get("Application"));
}

}  // namespace host
