#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- UndoRecord ------------------------------------------------------------------------------

std::span<const Member<UndoRecordObject>> UndoRecordObject::members() {
    using U = UndoRecordObject;
    static const Member<U> table[] = {
        {.name = "AddGraphic", .get = &U::addGraphic, .minArgs = 1, .maxArgs = 1},
        {.name = "RemoveGraphic", .get = &U::removeGraphic, .minArgs = 1, .maxArgs = 1},
        {.name = "KeepProperties", .get = &U::keepProperties, .minArgs = 1, .maxArgs = 1},
        {.name = "Close", .get = &U::close},
        {.name = "Caption", .get = &U::caption, .property = "s"},
    };
    return table;
}

Variant UndoRecordObject::addGraphic(Args& a) {
    record(a, &engine::Drawing::addToUndoRecord);
    return {};
}

// Takes the graphic out of the drawing; undoing the record puts it back.
Variant UndoRecordObject::removeGraphic(Args& a) {
    record(a, &engine::Drawing::removeUnderUndoRecord);
    return {};
}

// Keeps the graphic's properties; undoing the record gives them back.
Variant UndoRecordObject::keepProperties(Args& a) {
    record(a, &engine::Drawing::keepPropertiesUnderUndoRecord);
    return {};
}

void UndoRecordObject::record(Args& a,
                              void (engine::Drawing::*how)(engine::UndoId, engine::Index)) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    auto& g = objectArg<GraphicObject>(a, 0, "graphic");
    if (g.session() != s_ || g.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index i = s_->graphic(d, g.graphicId(), m);
    try {
        (d.*how)(record_, i);
    } catch (...) {
        rethrowFor(m);
    }
}

Variant UndoRecordObject::close(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    try {
        d.closeUndoRecord(record_);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

Variant UndoRecordObject::caption(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::UndoRecord* r = d.undoRecord(record_);
    if (!r) gone(m, "The undo record has been discarded");
    return Variant(utf16(r->caption));
}

}  // namespace quillex::objects
