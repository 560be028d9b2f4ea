/*
 * Answers the automation members of pick results, blocks, undo records, regen methods and the
 * object given to tools. Each class publishes a table that ties member names to its functions.
 * Objects that belong to a drawing hold ids or stored pick entries, not pointers into the engine,
 * so their members first look the drawing up in the session and then the block, graphic or record
 * they need. Exceptions from the engine's changing calls go through rethrowFor with the member's
 * name.
 */
#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- PickResult, PickEntry -------------------------------------------------------------------

std::span<const Member<PickResultObject>> PickResultObject::members() {
    using P = PickResultObject;
    // Static because the returned span only points at the table; a plain local array would be gone
    // when the caller reads it.
    static const Member<P> table[] = {
        {.name = "Count", .get = &P::count},
        {.name = "Item", .get = &P::item, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

Variant PickResultObject::count(Args& a) {
    // The returned drawing is not used: the lookup is there so that a result whose drawing cannot
    // be found gives an error and not a count.
    s_->drawing(drawing_, memberName(a));
    return Variant(static_cast<std::int32_t>(entries_.size()));
}

Variant PickResultObject::item(Args& a) {
    const std::string m = memberName(a);
    s_->drawing(drawing_, m);
    const std::int32_t i = argInteger(a, 0);
    // Indexes start at 0: with three entries 0 to 2 pass, 3 and -1 fail.
    if (i < 0 || static_cast<std::size_t>(i) >= entries_.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<PickEntryObject>(s_, drawing_, entries_[i]));
}

std::span<const Member<PickEntryObject>> PickEntryObject::members() {
    using P = PickEntryObject;
    static const Member<P> table[] = {
        {.name = "Graphic", .get = &P::graphic},
        {.name = "Vertex", .get = &P::vertex},
        {.name = "Distance", .get = &P::distance},
    };
    return table;
}

Variant PickEntryObject::graphic(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    // Looked up before the object is made, so a picked graphic that has since gone is reported
    // here and not at the first use of the object.
    s_->graphic(d, e_.graphic, m);
    return Variant(makeGraphic(s_, drawing_, e_.graphic));
}

Variant PickEntryObject::vertex(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    // A vertexGraphic of 0 marks an entry without a vertex, which is answered with an empty object
    // reference, not an error.
    if (e_.vertexGraphic == 0) return Variant(automation::ObjectRef());
    s_->graphic(d, e_.vertexGraphic, m);
    return Variant(std::make_shared<VertexObject>(s_, drawing_, e_.vertexGraphic, e_.vertex));
}

Variant PickEntryObject::distance(Args& a) {
    s_->drawing(drawing_, memberName(a));
    return Variant(e_.distance2);
}

// --- Blocks, Block ---------------------------------------------------------------------------

std::span<const Member<BlocksObject>> BlocksObject::members() {
    using B = BlocksObject;
    static const Member<B> table[] = {
        {.name = "Count", .get = &B::count},
        {.name = "Item", .get = &B::item, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &B::add, .minArgs = 2, .maxArgs = 8},
    };
    return table;
}

Variant BlocksObject::count(Args& a) {
    return Variant(static_cast<std::int32_t>(s_->drawing(drawing_, memberName(a)).blocks().size()));
}

Variant BlocksObject::item(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    const auto blocks = d.blocks();
    // A string is taken as a block name, even one like "2"; other values are read as a zero-based
    // index. The name must match exactly, and the first match wins.
    if (a[0].isString()) {
        const std::string name = argText(a, 0);
        for (const engine::Block& b : blocks)
            if (b.name == name) return Variant(std::make_shared<BlockObject>(s_, drawing_, b.id));
        fail(m, "no block is named \"" + name + "\"", automation::Error::kSubscriptOutOfRange);
    }
    const std::int32_t i = argInteger(a, 0);
    if (i < 0 || static_cast<std::size_t>(i) >= blocks.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    // The object gets the block's id, not its position, so a change in the order of the list does
    // not lead it to another block.
    return Variant(std::make_shared<BlockObject>(s_, drawing_, blocks[i].id));
}

Variant BlocksObject::add(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    std::string name = argText(a, 0);
    auto& source = objectArg<GraphicObject>(a, 1, "graphic");
    // The session is compared as well as the drawing id, because an equal id in another session
    // would name another drawing.
    if (source.session() != s_ || source.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index g = s_->graphic(d, source.graphicId(), m);
    engine::Index b = engine::kNone;
    try {
        b = d.addBlock(std::move(name), g);
    } catch (...) {
        rethrowFor(m);
    }
    // addBlock gives an index, but the object is made from an id, so the id is read from the new
    // block.
    return Variant(std::make_shared<BlockObject>(s_, drawing_, d.block(b).id));
}

std::span<const Member<BlockObject>> BlockObject::members() {
    using B = BlockObject;
    static const Member<B> table[] = {
        {.name = "Name", .get = &B::name},
        {.name = "Graphics", .get = &B::graphics},
    };
    return table;
}

Variant BlockObject::name(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    // Searched by id in each call, so the name is the block's present one; kNone means that the
    // drawing no longer has it.
    const engine::Index b = d.findBlock(block_);
    if (b == engine::kNone) gone(m, "The block has been deleted");
    return Variant(utf16(d.block(b).name));
}

Variant BlockObject::graphics(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    if (d.findBlock(block_) == engine::kNone) gone(m, "The block has been deleted");
    // The middle field is for graphics owned by a graphic and has no meaning for a block.
    return Variant(std::make_shared<GraphicsObject>(
        s_, drawing_, GraphicsOwner{GraphicsOwner::Kind::Block, 0, block_}));
}

// --- UndoRecord ------------------------------------------------------------------------------

std::span<const Member<UndoRecordObject>> UndoRecordObject::members() {
    using U = UndoRecordObject;
    static const Member<U> table[] = {
        {.name = "AddGraphic", .get = &U::addGraphic, .minArgs = 1, .maxArgs = 1},
        {.name = "Close", .get = &U::close},
        {.name = "Caption", .get = &U::caption},
    };
    return table;
}

Variant UndoRecordObject::addGraphic(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    auto& g = objectArg<GraphicObject>(a, 0, "graphic");
    // Tested before the id is looked up, as the id of a graphic from elsewhere might fit an
    // unrelated graphic of this drawing.
    if (g.session() != s_ || g.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index i = s_->graphic(d, g.graphicId(), m);
    try {
        d.addToUndoRecord(record_, i);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

Variant UndoRecordObject::close(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    try {
        d.closeUndoRecord(record_);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

Variant UndoRecordObject::caption(Args& a) {
    const std::string m = memberName(a);
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::UndoRecord* r = d.undoRecord(record_);
    // The record is reported missing by a null pointer, so this must come before the caption is
    // read.
    if (!r) gone(m, "The undo record has been discarded");
    return Variant(utf16(r->caption));
}

// --- RegenMethod, Tool -----------------------------------------------------------------------

std::span<const Member<RegenMethodObject>> RegenMethodObject::members() {
    using R = RegenMethodObject;
    static const Member<R> table[] = {{.name = "Name", .get = &R::name}};
    return table;
}

Variant RegenMethodObject::name(Args& a) {
    // The name is held by the object and depends on no drawing, so the session is all there is to
    // check.
    s_->checkAlive(memberName(a));
    return Variant(utf16(name_));
}

std::span<const Member<ToolObject>> ToolObject::members() {
    using T = ToolObject;
    static const Member<T> table[] = {{.name = "Application", .get = &T::application}};
    return table;
}

Variant ToolObject::application(Args& a) {
    // The cast gives null for an application of another kind; app_ is then returned without a
    // session check.
    if (auto* ours = dynamic_cast<ApplicationObject*>(app_.get()))
        ours->session()->checkAlive(memberName(a));
    return Variant(app_);
}

}  // namespace quillex::objects
