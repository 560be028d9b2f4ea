/*
 * Serves one open drawing to automation scripts. A call arrives through the member table with its
 * arguments in an Args, is resolved to the engine drawing, and either returns a plain value or
 * hands out a further object built from the session and the drawing's id. Close, SaveAs and Export
 * check all their arguments before they touch a file. Their failures leave as automation errors
 * carrying the member's name.
 */
#include <QFileInfo>
#include <QGuiApplication>
#include <filesystem>

#include "automation/text.h"
#include "classes.h"
#include "convert.h"
#include "fileaccess.h"
#include "quillex/render/picture.h"

namespace quillex::objects {

std::span<const Member<DrawingObject>> DrawingObject::members() {
    using D = DrawingObject;
    // Static because the returned span points into the table after this function has ended.
    static const Member<D> table[] = {
        {.name = "Graphics", .get = &D::graphics, .property = "o"},
        {.name = "Views", .get = &D::views, .property = "o"},
        {.name = "Blocks", .get = &D::blocks, .property = "o"},
        {.name = "Properties", .get = &D::properties, .property = "o"},
        {.name = "Title", .get = &D::title, .property = "s", .signalled = true},
        {.name = "AddUndoRecord", .get = &D::addUndoRecord, .maxArgs = 1, .argTypes = "s"},
        {.name = "Undo", .get = &D::undo, .maxArgs = 2, .argTypes = "i"},
        {.name = "Redo", .get = &D::redo, .maxArgs = 2, .argTypes = "i"},
        {.name = "Close", .get = &D::close, .maxArgs = 3, .argTypes = "bs"},
        {.name = "SaveAs", .get = &D::saveAs, .minArgs = 1, .maxArgs = 1, .argTypes = "s"},
        {.name = "Activate", .get = &D::activate},
        {.name = "FullName", .get = &D::fullName, .property = "s", .signalled = true},
        {.name = "Layers", .get = &D::layers, .property = "o"},
        {.name = "Warning", .get = &D::warning, .property = "s"},
        {.name = "Export", .get = &D::exportPicture, .minArgs = 1, .maxArgs = 3, .argTypes = "sii"},
    };
    return table;
}

Variant DrawingObject::graphics(Args& a) {
    d(a.where());
    return Variant(std::make_shared<GraphicsObject>(s_, id_, GraphicsOwner{}));
}

Variant DrawingObject::views(Args& a) {
    d(a.where());
    return Variant(std::make_shared<ViewsObject>(s_, id_));
}

Variant DrawingObject::blocks(Args& a) {
    d(a.where());
    return Variant(std::make_shared<BlocksObject>(s_, id_));
}

Variant DrawingObject::layers(Args& a) {
    d(a.where());
    return Variant(std::make_shared<LayersObject>(s_, id_));
}

Variant DrawingObject::properties(Args& a) {
    d(a.where());
    return Variant(std::make_shared<PropertiesObject>(
        s_, PropertiesOwner{PropertiesOwner::Kind::Drawing, id_, {}}));
}

Variant DrawingObject::title(Args& a) {
    return Variant(utf16(d(a.where()).title()));
}

Variant DrawingObject::fullName(Args& a) {
    // The path is kept as the bytes of a file name, which need not be valid UTF-8, so it takes the
    // file name conversion and not utf16() as the title does.
    return Variant(automation::fileNameToUtf16(d(a.where()).path()));
}

Variant DrawingObject::warning(Args& a) {
    d(a.where());
    // Drawings.Open and Drawings.Add enter a text here only when reading or regenerating gave a
    // warning. A drawing without an entry yields an empty string, and find() adds none for it.
    const auto it = s_->openingWarnings.find(id_);
    return Variant(it == s_->openingWarnings.end() ? std::u16string() : utf16(it->second));
}

Variant DrawingObject::addUndoRecord(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& dr = d(m);
    const std::string caption = a.given(0) ? argText(a, 0) : std::string();
    const engine::UndoId u = dr.openUndoRecord(caption);
    return Variant(std::make_shared<UndoRecordObject>(s_, id_, u));
}

namespace {
std::int32_t stepCount(Args& a, std::string_view m) {
    // An omitted count means one step. Zero passes and is handed to the engine as it is.
    const std::int32_t count = a.given(0) ? argInteger(a, 0) : 1;
    if (count < 0) fail(m, "the count must not be negative");
    return count;
}
}  // namespace

Variant DrawingObject::undo(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& dr = d(m);
    const std::int32_t done = dr.undo(stepCount(a, m));
    // The count the engine reports goes out twice: as the result and, when a second argument was
    // passed, through that argument. It is the engine's figure, not the number asked for.
    if (a.size() > 1) a.out(1) = Variant(done);
    return Variant(done);
}

Variant DrawingObject::redo(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& dr = d(m);
    const std::int32_t done = dr.redo(stepCount(a, m));
    if (a.size() > 1) a.out(1) = Variant(done);
    return Variant(done);
}

Variant DrawingObject::close(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& dr = d(m);
    if (argBool(a, 0, false)) {
        // Without a true first argument nothing is written and the file name is ignored. An
        // omitted or Empty name means the drawing's own path, which is empty for a drawing that
        // was never saved.
        std::string path = a.given(1) && !a[1].isEmpty() ? argFileName(a, 1) : dr.path();
        if (path.empty()) fail(m, "the drawing \"" + dr.title() + "\" has no file to save to");
        // Read-only guards the drawing's own path, so saving a copy under another name still
        // works.
        if (dr.readOnly() && path == dr.path())
            fail(m, "the drawing \"" + dr.title() + "\" was opened read-only");
        // A failed save leaves the drawing open, so nothing is lost.
        writeDrawingTo(dr, path, m);
    }
    s_->closeDrawing(id_);
    return {};
}

Variant DrawingObject::saveAs(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& dr = d(m);
    const std::string path = argFileName(a, 0);
    if (path.empty()) fail(m, "no file name was given");
    // The write comes first: if it fails, path, title and flags still describe the old file.
    writeDrawingTo(dr, path, m);
    std::error_code ec;
    // The path is made absolute so that a later change of working directory does not move it. In
    // /work, "out/../plan.qxd" is stored as "/work/plan.qxd" with the title "plan.qxd". If that
    // fails, the name is kept as given.
    const auto absolute = std::filesystem::absolute(path, ec);
    dr.setPath(ec ? path : absolute.lexically_normal().string());
    dr.setTitle(std::filesystem::path(path).filename().string());
    dr.setReadOnly(false);
    dr.setModified(false);
    return {};
}

// The drawing's extents as `quillex --render` draws them: black on white, the size fitted to
// their shape unless both sides are given.
Variant DrawingObject::exportPicture(Args& a) {
    const std::string_view m = a.where();
    const engine::Drawing& dr = d(m);
    const std::string path = argFileName(a, 0);
    if (path.empty()) fail(m, "no file name was given");
    const QString name = QString::fromStdString(path);
    const auto kind = render::pictureKindOf(name);
    if (!kind) fail(m, "\"" + path + "\" is no .pdf, .png or .svg file name");
    // Zero stands for a side that was not given. A width alone is accepted, a height alone is not.
    QSize requested(a.given(1) ? argInteger(a, 1) : 0, a.given(2) ? argInteger(a, 2) : 0);
    if (requested.width() == 0 && requested.height() != 0)
        fail(m, "a height is given only with a width");
    // Zero passes here because it means "not given", so an explicit 0 acts like an omitted side.
    for (const int side : {requested.width(), requested.height()})
        if (side < 0 || side > render::Picture::kLargestSide)
            fail(m, "each side is from 1 to " + std::to_string(render::Picture::kLargestSide) +
                        " pixels");
    // Texts are laid out with the system's fonts.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        fail(m, "pictures are made only by a program with a graphical interface");
    render::Picture picture;
    // The order counts: fitPixels works on the picture whose extents were just set, and the check
    // below reads both the rectangle and the pixel size.
    picture.rect = picture.extents(dr);
    picture.fitPixels(requested);
    if (!engine::WindowMapping::shows(picture.rect, picture.pixels.width(),
                                      picture.pixels.height()))
        fail(m, "the drawing \"" + dr.title() + "\" is too small to be shown");
    try {
        // Only a PictureError is turned into an error of this member; other exceptions pass
        // through.
        picture.write(dr, *kind, path, QString::fromStdString(dr.title()));
    } catch (const render::PictureError& e) {
        fail(m, e.what());
    }
    return {};
}

Variant DrawingObject::activate(Args& a) {
    d(a.where());
    s_->app.activate(id_);
    return {};
}

}  // namespace quillex::objects
