// Lasting paths of the host objects that stand for an entity: a drawing, its graphics, views,
// blocks and properties. A path is made of the entity's ids, so it names the same entity from
// one call (and one connection) to the next, and an object made again from it finds the
// entity or says that it is gone.
#include <charconv>
#include <limits>

#include "classes.h"
#include "quillex/objects/host.h"

namespace quillex::objects {

namespace {

// Path elements are plain decimal text. This overload also serves positions, such as those of
// layers and vertices, while the template below unwraps typed ids and ends up here.
std::string id(std::int64_t v) {
    return std::to_string(v);
}
template <class Tag>
std::string id(engine::Id<Tag> v) {
    return id(v.value());
}

// Property keys in path elements: letters and digits stay, every other byte is _XX.
std::string escapeKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that the shift and mask give table positions from 0 to 15
    // even for bytes above 127. "A b" becomes "A_20b". The underscore is escaped too, as "_5F",
    // since it starts an escape, and a slash becomes "_2F", so a key never adds an element to the
    // path.
    for (unsigned char c : key) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The reverse of escapeKey, though more lenient: other characters standing unescaped are kept as
// they are, and the hex digits may be in lower case. On false, `key` may hold the part decoded so
// far and must not be used.
bool unescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '_') {
            key += text[i];
            continue;
        }
        unsigned value = 0;
        // An escape needs two characters after the underscore. "_4" has size 2, so at i = 0 the
        // test 2 >= 2 refuses it before the read below could run past the end.
        if (i + 2 >= text.size()) return false;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // The end test catches a half-valid escape: in "_4G" from_chars succeeds after one digit
        // but stops short of the second.
        if (ec != std::errc() || end != text.data() + i + 3) return false;
        key += static_cast<char>(value);
        // Skips the two digits; the loop's own step moves past the underscore.
        i += 2;
    }
    // An empty key is no key, so a path that ends in "Property/" is refused.
    return !key.empty();
}

// The result ends in a slash, or is empty for the application, so callers can append "Properties"
// or "Property/" and a key directly. Drawing 3 with graphic 12 gives "Drawing/3/Graphic/12/".
std::string ownerPrefix(const PropertiesOwner& owner) {
    switch (owner.kind) {
        case PropertiesOwner::Kind::Application:
            return {};
        case PropertiesOwner::Kind::Drawing:
            return "Drawing/" + id(owner.drawing) + "/";
        case PropertiesOwner::Kind::Graphic:
            break;
    }
    return "Drawing/" + id(owner.drawing) + "/Graphic/" + id(owner.graphic) + "/";
}

// The path split at '/', with numbers read as ids.
class Elements {
  public:
    explicit Elements(std::string_view path) {
        std::size_t start = 0;
        // The test is <= so that an empty last element is kept: "Drawing/" splits into "Drawing"
        // and "", and an empty path gives one empty element. The parts are views into the path, so
        // its text must outlive this object.
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            parts_.push_back(path.substr(start, end - start));
            start = end + 1;
        }
    }
    std::size_t size() const { return parts_.size(); }
    // Both `is` and `at` accept a position past the end, which lets callers test elements without
    // checking the size first.
    bool is(std::size_t i, std::string_view word) const { return i < size() && parts_[i] == word; }
    std::string_view at(std::size_t i) const { return i < size() ? parts_[i] : std::string_view(); }
    // The id at `i`, or false when it is none.
    bool number(std::size_t i, std::int32_t& out) const {
        const std::string_view s = at(i);
        // Ten characters are enough for 2147483647, the largest id, and they keep the number well
        // within 64 bits while it is parsed.
        if (s.empty() || s.size() > 10) return false;
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole element must be a number, so "12x" fails. 2147483648 has ten digits and
        // parses, but is refused by the upper limit. `out` is written only on success.
        if (ec != std::errc() || end != s.data() + s.size() || v < 0 ||
            v > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }

  private:
    std::vector<std::string_view> parts_;
};

// For a path that has no meaning, or a layer position out of range; an entity that has been
// deleted is reported through gone() instead. The path is already in this text, so
// objectAtIdentityPath need not add it.
[[noreturn]] void noSuchPath(std::string_view path) {
    throw automation::Error(automation::Error::kObjectNotSet,
                            "No object of the host has the path " + std::string(path));
}

}  // namespace

// Reads the ids of the objects that stand for an entity.
struct ObjectIdentity {
    // Builds the path that objectAt reads back, so the two must change together. An object of
    // another session gets an empty path, because its ids would name something else, or nothing,
    // in this one.
    static std::string pathOf(const Session& session, const automation::Dispatch& object) {
        if (auto* o = dynamic_cast<const DrawingsObject*>(&object))
            return o->s_.get() == &session ? "Drawings" : std::string();
        if (auto* o = dynamic_cast<const DrawingObject*>(&object))
            return o->s_.get() == &session ? drawing(o->id_) : std::string();
        // The cast also matches classes derived from GraphicObject, so every such graphic shares
        // one form of path.
        if (auto* o = dynamic_cast<const GraphicObject*>(&object))
            return o->s_.get() == &session ? graphic(o->drawing_, o->graphic_) : std::string();
        if (auto* o = dynamic_cast<const GraphicsObject*>(&object)) {
            if (o->s_.get() != &session) return {};
            switch (o->owner_.kind) {
                case GraphicsOwner::Kind::Drawing:
                    return drawing(o->drawing_) + "/Graphics";
                case GraphicsOwner::Kind::Graphic:
                    return graphic(o->drawing_, o->owner_.graphic) + "/Graphics";
                // Leaves the switch for the return below it, which handles the block's graphics.
                case GraphicsOwner::Kind::Block:
                    break;
            }
            return drawing(o->drawing_) + "/Block/" + id(o->owner_.block) + "/Graphics";
        }
        if (auto* o = dynamic_cast<const VerticesObject*>(&object))
            return o->s_.get() == &session ? graphic(o->drawing_, o->graphic_) + "/Vertices"
                                           : std::string();
        // The last element is the vertex's position, not an id of its own; objectAt checks it
        // against the current number of vertices.
        if (auto* o = dynamic_cast<const VertexObject*>(&object))
            return o->s_.get() == &session && !o->graphic_.isNone()
                       ? graphic(o->drawing_, o->graphic_) + "/Vertex/" + id(o->index_)
                       : std::string();  // a free vertex has no identity
        if (auto* o = dynamic_cast<const ViewsObject*>(&object))
            return o->s_.get() == &session ? drawing(o->drawing_) + "/Views" : std::string();
        if (auto* o = dynamic_cast<const ViewObject*>(&object))
            return o->s_.get() == &session ? view(o->drawing_, o->view_) : std::string();
        if (auto* o = dynamic_cast<const CameraObject*>(&object))
            return o->s_.get() == &session ? view(o->drawing_, o->view_) + "/Camera"
                                           : std::string();
        if (auto* o = dynamic_cast<const BlocksObject*>(&object))
            return o->s_.get() == &session ? drawing(o->drawing_) + "/Blocks" : std::string();
        if (auto* o = dynamic_cast<const BlockObject*>(&object))
            return o->s_.get() == &session ? drawing(o->drawing_) + "/Block/" + id(o->block_)
                                           : std::string();
        if (auto* o = dynamic_cast<const LayersObject*>(&object))
            return o->s_.get() == &session ? drawing(o->drawing_) + "/Layers" : std::string();
        // A layer is likewise named by its position in the drawing's table, which is what a
        // LayerObject holds.
        if (auto* o = dynamic_cast<const LayerObject*>(&object))
            return o->s_.get() == &session ? drawing(o->drawing_) + "/Layer/" + id(o->layer_)
                                           : std::string();
        if (auto* o = dynamic_cast<const PropertiesObject*>(&object))
            return o->s_.get() == &session ? ownerPrefix(o->owner_) + "Properties" : std::string();
        if (auto* o = dynamic_cast<const PropertyObject*>(&object))
            return o->s_.get() == &session
                       ? ownerPrefix(o->owner_) + "Property/" + escapeKey(o->name_)
                       : std::string();
        // An object of a class not tested above has no path; the empty string tells the caller so.
        return {};
    }

    static automation::ObjectRef objectAt(const SessionPtr& s, std::string_view path) {
        const Elements e(path);
        // The lookups below take a member name for their errors, as they do when a member is
        // called; here the path stands in its place.
        const std::string member(path);
        std::int32_t drawingNumber = 0, graphicNumber = 0, n = 0;
        if (e.size() == 1 && e.is(0, "Drawings")) return std::make_shared<DrawingsObject>(s);
        if (e.size() == 1 && e.is(0, "Properties"))
            return std::make_shared<PropertiesObject>(s, PropertiesOwner{});
        if (e.size() == 2 && e.is(0, "Property"))
            return property(s, PropertiesOwner{}, e.at(1), member);
        // The paths of the application itself are dealt with above, so from here on a path has to
        // start with "Drawing" and an id.
        if (!e.is(0, "Drawing") || !e.number(1, drawingNumber)) noSuchPath(path);
        const engine::DrawingId d{drawingNumber};
        // The drawing is looked up before the rest of the path is read, so a drawing that cannot
        // be found is reported even when the later elements are wrong as well.
        engine::Drawing& drawing = s->drawing(d, member);
        if (e.size() == 2) return std::make_shared<DrawingObject>(s, d);
        const PropertiesOwner drawingOwner{PropertiesOwner::Kind::Drawing, d, {}};
        if (e.size() == 3 && e.is(2, "Graphics"))
            return std::make_shared<GraphicsObject>(s, d, GraphicsOwner{});
        if (e.size() == 3 && e.is(2, "Views")) return std::make_shared<ViewsObject>(s, d);
        if (e.size() == 3 && e.is(2, "Blocks")) return std::make_shared<BlocksObject>(s, d);
        if (e.size() == 3 && e.is(2, "Layers")) return std::make_shared<LayersObject>(s, d);
        // A position past the last layer does not match here and runs on to noSuchPath at the end,
        // rather than being reported as deleted.
        if (e.size() == 4 && e.is(2, "Layer") && e.number(3, n) && n >= 0 &&
            static_cast<std::size_t>(n) < drawing.layers().size())
            return std::make_shared<LayerObject>(s, d, static_cast<engine::Index>(n));
        if (e.size() == 3 && e.is(2, "Properties"))
            return std::make_shared<PropertiesObject>(s, drawingOwner);
        if (e.size() == 4 && e.is(2, "Property")) return property(s, drawingOwner, e.at(3), member);
        if (e.is(2, "View") && e.number(3, n) && e.size() <= 5) {
            const engine::ViewId v{n};
            // Called only for its check that the view exists; the objects made below keep the id
            // and not the view.
            s->view(drawing, v, member);
            if (e.size() == 4) return std::make_shared<ViewObject>(s, d, v);
            if (e.is(4, "Camera")) return std::make_shared<CameraObject>(s, d, v);
        }
        // As with views, the entity is checked first. A fifth element other than "Graphics" then
        // matches nothing further and ends at noSuchPath.
        if (e.is(2, "Block") && e.number(3, n) && e.size() <= 5) {
            const engine::BlockId b{n};
            if (drawing.findBlock(b) == engine::kNone) gone(member, "The block has been deleted");
            if (e.size() == 4) return std::make_shared<BlockObject>(s, d, b);
            if (e.is(4, "Graphics"))
                return std::make_shared<GraphicsObject>(
                    s, d, GraphicsOwner{GraphicsOwner::Kind::Block, {}, b});
        }
        if (e.is(2, "Graphic") && e.number(3, graphicNumber)) {
            const engine::GraphicId g{graphicNumber};
            // Also the check that the graphic exists. The index is needed only for the vertex
            // count below, as the objects made here carry the id.
            const engine::Index index = s->graphic(drawing, g, member);
            const PropertiesOwner graphicOwner{PropertiesOwner::Kind::Graphic, d, g};
            if (e.size() == 4) return makeGraphic(s, d, g);
            if (e.size() == 5 && e.is(4, "Graphics"))
                return std::make_shared<GraphicsObject>(
                    s, d, GraphicsOwner{GraphicsOwner::Kind::Graphic, g, {}});
            if (e.size() == 5 && e.is(4, "Vertices"))
                return std::make_shared<VerticesObject>(s, d, g);
            if (e.size() == 5 && e.is(4, "Properties"))
                return std::make_shared<PropertiesObject>(s, graphicOwner);
            if (e.size() == 6 && e.is(4, "Property"))
                return property(s, graphicOwner, e.at(5), member);
            if (e.size() == 6 && e.is(4, "Vertex") && e.number(5, n)) {
                // The cast keeps the value, since number() refuses negative ones. A graphic with
                // four vertices has Vertex/0 to Vertex/3, and Vertex/4 is reported as deleted.
                if (static_cast<std::uint32_t>(n) >= drawing.vertexCount(index))
                    gone(member, "The vertex has been deleted");
                return std::make_shared<VertexObject>(s, d, g, static_cast<std::uint32_t>(n));
            }
        }
        // Reached by each path that matched no form above. noSuchPath does not return, so no value
        // is needed after it.
        noSuchPath(path);
    }

    // The nodes below a path, a page at a time. The cursor is the position to go on from: in
    // the drawing's graphic records for its graphics (so a page costs its size, however many
    // graphics there are), in the list for everything else.
    static ChildPage children(const SessionPtr& s, std::string_view path, std::string_view cursor,
                              std::size_t count) {
        // The names returned are single elements, to be joined to `path` with a slash. Singular
        // words such as "Graphic" or "Layer" are nodes for listing only: "Drawing/3/Graphic" has
        // the ids of the graphics as children, but objectAt finds no object at that path.
        const Elements e(path);
        const std::string member(path);
        std::size_t from = 0;
        if (!cursor.empty()) {
            const auto [end, ec] =
                std::from_chars(cursor.data(), cursor.data() + cursor.size(), from);
            // The cursor must be a whole non-negative number, as doneAt writes it; "12x" or "-1"
            // is refused. An empty cursor starts at 0.
            if (ec != std::errc() || end != cursor.data() + cursor.size())
                throw automation::Error::invalidCall("No page of children starts at \"" +
                                                     std::string(cursor) + "\"");
        }
        Pager page(from, count);
        std::int32_t drawingNumber = 0, n = 0;
        if (path.empty()) {
            // The root and the list of drawings look up no drawing, so they ask the session
            // themselves whether it is still alive.
            s->checkAlive(member);
            page.fixed({"Drawings", "Properties"});
            // "Drawing" and "Property" are listed only when there is something below them, whereas
            // the two fixed objects are there even when empty.
            if (s->app.drawingCount() > 0) page.fixed({"Drawing"});
            if (!s->app.properties().empty()) page.fixed({"Property"});
            return page.done();
        }
        if (e.size() == 1 && e.is(0, "Drawing")) {
            s->checkAlive(member);
            // The loop goes on after the page is full, because the pager has to count past the
            // page to know whether another one follows. The id text is made only for names that
            // are taken.
            for (std::size_t i = 0; i < s->app.drawingCount(); ++i)
                page.offer([&] { return id(s->app.drawingAt(i).id()); });
            return page.done();
        }
        if (e.size() == 1 && e.is(0, "Property")) return properties(s->app.properties(), page);
        // A path with no meaning gives an empty page here, where objectAt would throw.
        if (!e.is(0, "Drawing") || !e.number(1, drawingNumber)) return page.done();
        engine::Drawing& d = s->drawing(engine::DrawingId{drawingNumber}, member);
        if (e.size() == 2) {
            page.fixed({"Graphics", "Views", "Blocks", "Layers", "Properties"});
            if (d.graphicCount() > 0) page.fixed({"Graphic"});
            if (d.layers().size() > 0) page.fixed({"Layer"});
            if (!d.views().empty()) page.fixed({"View"});
            if (!d.blocks().empty()) page.fixed({"Block"});
            if (!d.properties().empty()) page.fixed({"Property"});
            return page.done();
        }
        if (e.size() == 3 && e.is(2, "Graphic")) {
            const auto records = d.records();
            constexpr std::uint8_t kGone =
                engine::graphicflag::kFree | engine::graphicflag::kRemoved;
            // Starts directly at the cursor, a position among the records and not a count of
            // graphics. Say the four records are 10, a removed one, 12 and 13, with two names to a
            // page: the first page takes 10 and 12 and stops at i = 3, so the next cursor is "3"
            // and the page after it holds 13.
            std::size_t i = from;
            // Free and removed records are passed over without using up room. If only such records
            // remain, a page may announce a next one that turns out to be empty.
            for (; i < records.size() && page.room(); ++i)
                if ((records[i].flags & kGone) == 0) page.add(id(records[i].id));
            return page.doneAt(i, i < records.size());
        }
        if (e.size() == 3 && e.is(2, "View")) {
            for (const auto& v : d.views()) page.offer([&] { return id(v->id); });
            return page.done();
        }
        if (e.size() == 3 && e.is(2, "Block")) {
            for (const auto& b : d.blocks()) page.offer([&] { return id(b.id); });
            return page.done();
        }
        if (e.size() == 3 && e.is(2, "Layer")) {
            for (std::size_t i = 0; i < d.layers().size(); ++i)
                page.offer([&] { return id(static_cast<std::int64_t>(i)); });
            return page.done();
        }
        if (e.size() == 3 && e.is(2, "Property")) return properties(d.properties(), page);
        if (e.size() == 4 && e.is(2, "View") && e.number(3, n)) {
            // Called for its check alone, so that a view that cannot be found is reported rather
            // than shown with a camera.
            s->view(d, engine::ViewId{n}, member);
            page.fixed({"Camera"});
            return page.done();
        }
        if (e.size() == 4 && e.is(2, "Block") && e.number(3, n)) {
            if (d.findBlock(engine::BlockId{n}) == engine::kNone)
                gone(member, "The block has been deleted");
            page.fixed({"Graphics"});
            return page.done();
        }
        // The remaining paths below a drawing, such as "Drawing/3/Layers" or a single layer, have
        // no children.
        if (!e.is(2, "Graphic") || !e.number(3, n)) return page.done();
        const engine::Index g = s->graphic(d, engine::GraphicId{n}, member);
        const engine::GraphicExtra* extra = d.extra(g);
        // A graphic may have no extra record at all, so the pointer is tested first. The listing
        // of properties further down relies on this flag before it follows the pointer.
        const bool hasProperties = extra && !extra->properties.empty();
        if (e.size() == 4) {
            page.fixed({"Graphics", "Vertices", "Properties"});
            if (d.vertexCount(g) > 0) page.fixed({"Vertex"});
            if (hasProperties) page.fixed({"Property"});
            return page.done();
        }
        if (e.size() == 5 && e.is(4, "Vertex")) {
            const std::uint32_t vertices = d.vertexCount(g);
            // Vertices are numbered without gaps, so this loop too can start at the cursor and
            // stop when the page is full.
            std::size_t i = from;
            for (; i < vertices && page.room(); ++i) page.add(id(static_cast<std::int64_t>(i)));
            return page.doneAt(i, i < vertices);
        }
        if (e.size() == 5 && e.is(4, "Property") && hasProperties)
            return properties(extra->properties, page);
        return page.done();
    }

  private:
    // Collects one page of names, counting positions from the start of the node's list.
    class Pager {
      public:
        // The pager is used in two ways. For short lists, offer() is called for the whole list and
        // done() works out the cursor; loops that start at the cursor themselves use room() and
        // add() and finish with doneAt(). Mixing the two would spoil the count that done() relies
        // on.
        Pager(std::size_t from, std::size_t count) : from_(from), count_(count) {}
        bool room() const { return page_.names.size() < count_; }
        void add(std::string name) { page_.names.push_back(std::move(name)); }
        template <class F>
        void offer(F&& name) {
            // The position advances for names that are not taken as well, so in the end it equals
            // the length of the list. `name` is called only when its result goes on the page.
            if (position_ >= from_ && room()) add(name());
            ++position_;
        }
        void fixed(std::initializer_list<const char*> names) {
            for (const char* name : names) offer([&] { return std::string(name); });
        }
        ChildPage done() {
            // With five names, a start at 2 and room for two, positions 2 and 3 are taken; next is
            // 4 and the count of 5 lies beyond it, so the cursor is "4". The following page takes
            // the last name, next becomes 5 and no cursor is set.
            const std::size_t next = from_ + page_.names.size();
            return doneAt(next, position_ > next);
        }
        // `next`: where the following page starts, when there is one.
        ChildPage doneAt(std::size_t next, bool more) {
            if (more) page_.next = std::to_string(next);
            // Moves the page out, so the pager is finished after this call.
            return std::move(page_);
        }

      private:
        std::size_t from_, count_, position_ = 0;
        ChildPage page_;
    };

    static ChildPage properties(const engine::PropertyList& list, Pager& page) {
        // The names are given escaped, so they can be joined to the path as they are and read back
        // by property().
        for (const engine::Property& p : list.items())
            page.offer([&] { return escapeKey(p.name); });
        return page.done();
    }

    static std::string drawing(engine::DrawingId d) { return "Drawing/" + id(d); }
    static std::string graphic(engine::DrawingId d, engine::GraphicId g) {
        return drawing(d) + "/Graphic/" + id(g);
    }
    static std::string view(engine::DrawingId d, engine::ViewId v) {
        return drawing(d) + "/View/" + id(v);
    }
    static automation::ObjectRef property(const SessionPtr& s, const PropertiesOwner& owner,
                                          std::string_view escaped, const std::string& member) {
        std::string key;
        // A key that cannot be decoded makes the path meaningless, while a well-formed key that is
        // not in the owner's list is reported as gone. The object made afterwards holds the
        // decoded key.
        if (!unescapeKey(escaped, key)) noSuchPath(member);
        if (!propertyList(*s, owner, member).get(key)) gone(member, "The property does not exist");
        return std::make_shared<PropertyObject>(s, owner, key);
    }
};

std::string identityPath(const automation::ObjectRef& application,
                         const automation::Dispatch& object) {
    auto* app = dynamic_cast<const ApplicationObject*>(application.get());
    // An object that is not an Application of this host gives an empty path, as an object without
    // identity does; the two functions below throw a type mismatch instead.
    return app ? ObjectIdentity::pathOf(*app->session(), object) : std::string();
}

ChildPage childrenAtIdentityPath(const automation::ObjectRef& application, std::string_view path,
                                 std::string_view cursor, std::size_t count) {
    auto* app = dynamic_cast<const ApplicationObject*>(application.get());
    // An empty reference ends up here too, because a dynamic_cast of a null pointer gives null.
    if (!app) throw automation::Error::typeMismatch("not an Application of this host");
    return ObjectIdentity::children(app->session(), path, cursor, count);
}

automation::ObjectRef objectAtIdentityPath(const automation::ObjectRef& application,
                                           std::string_view path) {
    auto* app = dynamic_cast<const ApplicationObject*>(application.get());
    if (!app) throw automation::Error::typeMismatch("not an Application of this host");
    try {
        return ObjectIdentity::objectAt(app->session(), path);
    } catch (const automation::Error& e) {
        // The path is what the caller knows the object by: say which one has gone.
        if (e.number() != automation::Error::kEntityGone) throw;
        // Number and source stay the same, so callers that test the number notice no difference.
        // Only the text grows: a description D for the path "Drawing/3/Block/7" becomes "D
        // (Drawing/3/Block/7)".
        throw automation::Error(e.number(), e.description() + " (" + std::string(path) + ")",
                                e.source());
    }
}

}  // namespace quillex::objects
