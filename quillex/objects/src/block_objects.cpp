/*
 * Lists a drawing's blocks, adds a block from a name and a graphic, and answers a block's name and
 * graphics. Each call looks the drawing up again from its stored id before using it. The objects
 * handed out carry a block's id, which is checked again when they are used, so one can be held
 * after its block is deleted.
 */
#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- Blocks, Block ---------------------------------------------------------------------------

std::span<const Member<BlocksObject>> BlocksObject::members() {
    using B = BlocksObject;
    static const Member<B> table[] = {
        {.name = "Count", .get = &B::count, .property = "i", .signalled = true},
        {.name = "Item", .get = &B::item, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &B::add, .minArgs = 2, .maxArgs = 8},
    };
    return table;
}

Variant BlocksObject::count(Args& a) {
    return Variant(static_cast<std::int32_t>(s_->drawing(drawing_, a.where()).blocks().size()));
}

Variant BlocksObject::item(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const auto blocks = d.blocks();
    // A string is a block's name, even when it consists of digits; anything else is read as a
    // position.
    if (a[0].isString()) {
        const std::string name = argText(a, 0);
        if (const engine::Index b = d.findBlock(name); b != engine::kNone)
            return Variant(std::make_shared<BlockObject>(s_, drawing_, blocks[b].id));
        fail(m, "no block is named \"" + name + "\"", automation::Error::kSubscriptOutOfRange);
    }
    const std::int32_t i = argInteger(a, 0);
    // Positions start at 0: with 3 blocks, 0 to 2 are accepted, while 3 and -1 raise the error.
    // The sign is tested first because the cast would turn -1 into a huge unsigned number.
    if (i < 0 || static_cast<std::size_t>(i) >= blocks.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<BlockObject>(s_, drawing_, blocks[i].id));
}

Variant BlocksObject::add(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    std::string name = argText(a, 0);
    auto& source = objectArg<GraphicObject>(a, 1, "graphic");
    // A graphic id has meaning only within its own drawing. Without this test the lookup below
    // could find a different graphic that happens to have the same id here.
    if (source.session() != s_ || source.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index g = s_->graphic(d, source.graphicId(), m);
    engine::Index b = engine::kNone;
    try {
        b = d.addBlock(std::move(name), g);
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(std::make_shared<BlockObject>(s_, drawing_, d.block(b).id));
}

std::span<const Member<BlockObject>> BlockObject::members() {
    using B = BlockObject;
    static const Member<B> table[] = {
        {.name = "Name", .get = &B::name, .property = "s"},
        {.name = "Graphics", .get = &B::graphics, .property = "o"},
    };
    return table;
}

Variant BlockObject::name(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Index b = d.findBlock(block_);
    // Asked anew at each call, since the block may have been deleted after this object was made.
    if (b == engine::kNone) gone(m, "The block has been deleted");
    return Variant(utf16(d.block(b).name));
}

Variant BlockObject::graphics(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    if (d.findBlock(block_) == engine::kNone) gone(m, "The block has been deleted");
    return Variant(std::make_shared<GraphicsObject>(
        s_, drawing_, GraphicsOwner{GraphicsOwner::Kind::Block, {}, block_}));
}

}  // namespace quillex::objects
