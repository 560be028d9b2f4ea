#pragma once

// A drawing: its graphics (records, vertices, children, extras), properties, blocks, undo
// records and views. Graphics are reached by index internally and by id from outside; an id
// that no longer finds a live graphic means the graphic is gone.
//
// Fast paths: every live, drawn graphic is a record with `drawn()` true, so renderers and
// loaders may walk `records()` and the vertex arrays directly instead of the tree.
//
// One class, defined in parts: records, ids, containers, vertices, views and picking in
// drawing.cpp; regeneration and extents in drawing_regen.cpp; blocks, references and layouts
// in drawing_blocks.cpp; undo in drawing_undo.cpp; tables and styles in drawing_tables.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quillex/engine/block.h"
#include "quillex/engine/curve.h"
#include "quillex/engine/geometry.h"
#include "quillex/engine/graphic.h"
#include "quillex/engine/id.h"
#include "quillex/engine/layout.h"
#include "quillex/engine/picking.h"
#include "quillex/engine/properties.h"
#include "quillex/engine/reference.h"
#include "quillex/engine/tables.h"
#include "quillex/engine/undo.h"
#include "quillex/engine/view.h"

namespace quillex::engine {

class PickIndex;

class Drawing;
// Rebuilds a parametric graphic through its regen method; supplied by the objects layer.
using RegenHandler = std::function<void(Drawing& drawing, Index graphic)>;

class Drawing {
  public:
    Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    ~Drawing();

    // Identity and document state.
    DrawingId id() const noexcept { return id_; }
    // Unique among the drawings this process makes, never reused: what caches of a drawing's
    // contents compare (an address may be another drawing's later).
    std::uint64_t instance() const noexcept { return instance_; }
    void setId(DrawingId id) noexcept { id_ = id; }
    const std::string& title() const noexcept { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The file it was read from or saved to; empty for a new drawing.
    const std::string& path() const noexcept { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    bool readOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool r) noexcept { readOnly_ = r; }
    bool modified() const noexcept { return modified_; }
    void setModified(bool m) noexcept { modified_ = m; }
    // Grows on every change; caches compare it.
    std::uint64_t revision() const noexcept { return revision_; }
    // Grows on every change but of which graphics are selected: caches of where graphics lie
    // and what they are compare it, so that a selection click rebuilds none of them.
    std::uint64_t revisionBesidesSelection() const noexcept {
        return revision_ - selectionChanges_;
    }

    // Drawing properties ("TileMode": I2, 1 model space, 0 paper space).
    PropertyList& properties() noexcept { return properties_; }
    const PropertyList& properties() const noexcept { return properties_; }
    SpaceMode tileMode() const;

    // --- graphics -------------------------------------------------------------------------
    // Room for about this many graphics and vertices, and some more for later edits.
    void reserve(std::size_t graphics, std::size_t vertices);
    // The bytes of the room reserved that the next `graphics` top-level graphics and `vertices`
    // vertices will fill, for another thread to fault in (faultIn, hugepages.h) ahead of the one
    // filling them. Only address ranges: what the drawing holds is neither read nor written.
    std::vector<std::span<const std::byte>> roomFor(std::size_t graphics,
                                                    std::size_t vertices) const;

    // A new empty graphic at the end of `where`. `id` 0 takes the next free id; a given id
    // must be positive and unused. Throws EngineError.
    Index addGraphic(Container where, std::string_view type, GraphicId id = {});
    // A two-vertex line graphic ("GRAPHIC").
    Index addLine(Container where, Point3 a, Point3 b, GraphicId id = {});
    // A text graphic ("TEXT") with its insertion point as its one vertex.
    Index addText(Container where, std::string text, Point3 at, double height, double rotation,
                  GraphicId id = {});

    // The live graphic with that id (also block graphics), or kNone.
    Index find(GraphicId id) const noexcept;
    // Also a graphic taken out by undo.
    Index findAny(GraphicId id) const noexcept;
    std::size_t graphicCount() const noexcept { return liveCount_; }

    const GraphicRecord& record(Index g) const { return records_[g]; }
    std::span<const GraphicRecord> records() const noexcept { return records_; }
    std::string_view typeName(Index g) const { return typeNames_[records_[g].type]; }
    void setType(Index g, std::string_view type);
    Container containerOf(Index g) const;
    // The top-level (or block-root) ancestor of g.
    Index root(Index g) const;

    // Children of a container, in order.
    std::span<const Index> children(Container c) const;
    // Removes every child of the container for good (with their subtrees).
    void clearChildren(Container c);
    // Removes one graphic and its subtree for good.
    void removeGraphic(Index g);
    // A deep copy of g (vertices, properties, text, children) at the end of `where`, with new
    // ids.
    Index copyGraphic(Index g, Container where);

    void setSelected(Index g, bool on);
    void setCosmetic(Index g, bool on);
    void unselectAll();
    // Selected records (of any level); none when 0.
    std::size_t selectedCount() const noexcept { return selectedCount_; }

    // Vertices of a graphic.
    std::uint32_t vertexCount(Index g) const { return records_[g].vertexCount; }
    Point3 vertex(Index g, std::uint32_t i) const;
    std::uint8_t vertexFlags(Index g, std::uint32_t i) const;
    std::span<const Point3> vertices(Index g) const {
        return {positions_.data() + records_[g].firstVertex, records_[g].vertexCount};
    }
    void addVertex(Index g, Point3 p, std::uint8_t flags = vertexflag::kDefault);
    // Room for `capacity` vertices in g without moving them again (loaders call it first).
    void reserveVertices(Index g, std::uint32_t capacity);
    // How many vertices g has room for where its vertices are.
    std::uint32_t vertexCapacity(Index g) const;
    void setVertex(Index g, std::uint32_t i, Point3 p);
    // All vertex positions and flags; a graphic's are [firstVertex, firstVertex + vertexCount).
    std::span<const Point3> vertexPositions() const noexcept { return positions_; }
    std::span<const std::uint8_t> vertexFlagArray() const noexcept { return vertexFlags_; }

    // Side data; `extra` returns nullptr when the graphic has none, `ensureExtra` makes it.
    const GraphicExtra* extra(Index g) const;
    GraphicExtra& ensureExtra(Index g);
    // The graphic's properties (made on first use).
    PropertyList& graphicProperties(Index g) { return ensureExtra(g).properties; }

    // Curves: a graphic with one draws it (from its vertices, as the curve says) instead of
    // segments between its vertices. `curve` returns nullptr when g has none.
    const Curve* curve(Index g) const;
    void setCurve(Index g, Curve curve);
    void clearCurve(Index g);
    // A new curve graphic ("GRAPHIC") with these defining vertices. Throws EngineError for
    // values that are not finite.
    Index addCurve(Container where, Curve curve, std::span<const Point3> vertices,
                   GraphicId id = {});

    // Block references: a graphic ("INSERT", or a DIMENSION, ACAD_TABLE or MULTILEADER drawn
    // by its block) that draws its block's graphics where the reference places them. Its one
    // vertex is its insertion point; its children are its attributes (texts with a "Tag"),
    // placed already. `reference` returns nullptr for any other graphic.
    Index addReference(Container where, BlockReference reference, Point3 at,
                       std::string_view type = "INSERT", GraphicId id = {});
    const BlockReference* reference(Index g) const;
    // Throws EngineError for a block the drawing lacks or values that are not finite.
    void setReference(Index g, BlockReference reference);
    // Every graphic a reference draws, placed (nested references walked through, their
    // attributes too; the reference's own children are not): `visit(graphic, placement,
    // byBlock)`, byBlock being the reference whose style a ByBlock value takes. Nothing for a
    // graphic that is no reference.
    using PlacedVisit = std::function<void(Index, const Placement&, Index)>;
    void forEachPlaced(Index reference, const PlacedVisit& visit) const;
    bool hasReferences() const noexcept { return !references_.empty(); }

    // Parametric graphics.
    bool isParametric(Index g) const;
    // Regenerates g: a parametric graphic through the regen handler (nested regeneration of
    // the same graphic is ignored), any other only refreshes its extents. Only a result that
    // differs from what the graphic held before counts as an unsaved change.
    void regenerate(Index g);
    void setRegenHandler(RegenHandler handler) { regen_ = std::move(handler); }
    // Returns the lock count before the call.
    std::int32_t lockRegen(Index g);
    void unlockRegen(Index g, std::int32_t count);
    // Extents changed after edits made through the arrays (refreshes picking).
    void update(Index g);

    // Extents: of one graphic with its children, of the drawn drawing, and as seen through a
    // projection (projects every vertex, so it is exact for any camera; the last one is kept
    // for the same revision, selection aside, and projection: fitting a view and then drawing
    // it looks at the vertices once).
    Box3 extents(Index g) const;
    Box3 extents() const;
    ViewBox viewExtents(const Projection& projection) const;
    // The four corners of a text graphic's box, about as its font fills it (lower left first,
    // anticlockwise).
    void textCorners(Index g, Point3 out[4]) const;
    // The same from the graphic's side data (its extra(g)), for callers that hold it.
    void textCorners(Index g, const GraphicExtra& x, Point3 out[4]) const;

    // --- tables and styles ----------------------------------------------------------------
    // Every drawing has layer "0", the linetypes "ByBlock", "ByLayer" and "Continuous" and the
    // text style "Standard", first in their tables; they cannot be renamed.
    const NamedTable<Layer>& layers() const noexcept { return layers_; }
    const NamedTable<Linetype>& linetypes() const noexcept { return linetypes_; }
    const NamedTable<TextStyle>& textStyles() const noexcept { return textStyles_; }
    // Throw EngineError for an empty name, one another entry has, or a layer's linetype that
    // is not in the table (or is ByBlock or ByLayer).
    Index addLayer(Layer layer);
    Index addLinetype(Linetype linetype);
    Index addTextStyle(TextStyle style);
    void replaceLayer(Index i, Layer layer);
    // The layer new graphics of the window and the object model go on (0 in a new drawing).
    Index currentLayer() const noexcept { return currentLayer_; }
    // Throws EngineError for a position not in the table.
    void setCurrentLayer(Index i);
    void replaceLinetype(Index i, Linetype linetype);
    void replaceTextStyle(Index i, TextStyle style);

    // The distinct styles of the graphics; 0 is the default GraphicStyle.
    std::span<const GraphicStyle> styles() const noexcept { return styles_; }
    // Whether the tables and styles are those of a new drawing (nothing added or changed).
    bool tablesAsNew() const;
    // The position of that style in styles(), added when new. Throws EngineError for a layer
    // or linetype not in the tables, or a linetype scale that is not positive and finite.
    std::uint32_t internStyle(const GraphicStyle& style);
    std::uint32_t styleIndex(Index g) const noexcept { return styleOf_.empty() ? 0 : styleOf_[g]; }
    const GraphicStyle& style(Index g) const noexcept { return styles_[styleIndex(g)]; }
    // Whether a drawn graphic shows: visible, on a layer that is on and thawed. What does not
    // show is neither snapped to nor picked. A child on layer 0 takes its holder's layer, so
    // it shows where its holder does.
    bool shown(Index g) const noexcept {
        const GraphicStyle& s = style(g);
        if (!s.visible) return false;
        if (s.layer == 0 && records_[g].parent != kNone) return true;
        const Layer& layer = layers_.items()[s.layer];
        return layer.on && !layer.frozen;
    }
    // Whether a click, a selection window or Select All may take it: shown, and not on a
    // locked layer (a locked layer's graphics are still snapped to).
    bool selectable(Index g) const noexcept {
        return shown(g) && !layers_.items()[style(g).layer].locked;
    }
    // Throws EngineError for a position not in styles().
    void setStyleIndex(Index g, std::uint32_t style);
    void setStyle(Index g, const GraphicStyle& style) { setStyleIndex(g, internStyle(style)); }
    // A text graphic's style, a position in textStyles() (0: "Standard").
    Index textStyle(Index g) const;
    void setTextStyle(Index g, Index style);
    // A text graphic's alignment, width, slant and paragraphs (the plain format when it has
    // none). Throws EngineError for values that are not finite, a width factor that is not
    // positive, an alignment, baseline or attachment out of range, or a negative reference
    // width or line spacing.
    const TextFormat& textFormat(Index g) const;
    void setTextFormat(Index g, TextFormat format);

    // --- blocks ---------------------------------------------------------------------------
    std::span<const Block> blocks() const noexcept { return blocks_; }
    // A new block holding a copy of `source` with its children. Throws EngineError for an
    // empty or used name.
    Index addBlock(std::string name, Index source);
    // An empty block (file loading); throws like addBlock.
    Index addEmptyBlock(std::string name);
    const Block& block(Index b) const { return blocks_.at(b); }
    Index findBlock(BlockId id) const noexcept;
    // The block of exactly that name, or kNone.
    Index findBlock(std::string_view name) const noexcept;

    // --- layouts --------------------------------------------------------------------------
    // The paper-space layouts in their tabs' order; their graphics are those whose property
    // "Layout" names the layout's block.
    const std::vector<Layout>& layouts() const noexcept { return layouts_; }
    void setLayouts(std::vector<Layout> layouts) { layouts_ = std::move(layouts); }
    // The layout of that name (any ASCII case), or nullptr.
    const Layout* findLayout(std::string_view name) const;

    // --- undo -----------------------------------------------------------------------------
    UndoId openUndoRecord(std::string caption);
    // nullptr when the record is gone.
    const UndoRecord* undoRecord(UndoId id) const noexcept;
    void addToUndoRecord(UndoId id, Index g);
    // Takes g (a top-level graphic or a child) out of the drawing under the open record:
    // undoing the record puts it back where it was. Throws EngineError like addToUndoRecord.
    void removeUnderUndoRecord(UndoId id, Index g);
    // Keeps g's properties and style (layer, colour, linetype, ...) as they are now under the
    // open record: undoing it gives them back (and regenerates g). A record that only kept
    // properties, none of which changed by the time it is closed, is dropped at the close: it would
    // undo nothing.
    void keepPropertiesUnderUndoRecord(UndoId id, Index g);
    // Keeps g's own geometry (its vertices' positions, its curve, its text's turn and height)
    // as it is now under the open record: undoing it puts it back. For a change that moves
    // the graphic in place, so that it keeps its id and its place in the drawing.
    void keepGeometryUnderUndoRecord(UndoId id, Index g);
    // Keeps layer `layer` and which layer is current as they are now under the open record:
    // undoing it gives them back. Dropped at the close, like kept properties, when neither
    // changed.
    void keepLayerUnderUndoRecord(UndoId id, Index layer);
    // Takes every selected top-level graphic out under the open record in one pass, as
    // removeUnderUndoRecord would one by one from the last; returns how many.
    std::size_t removeSelectedUnderUndoRecord(UndoId id);
    void closeUndoRecord(UndoId id);
    // Whether a record is open: edits under way that belong together.
    bool undoRecordOpen() const noexcept;
    // Undoes / redoes up to `count` records; returns how many.
    std::int32_t undo(std::int32_t count);
    std::int32_t redo(std::int32_t count);
    // Whether undo(1) / redo(1) would do anything.
    bool canUndo() const noexcept;
    bool canRedo() const noexcept { return !redoStack_.empty(); }

    // --- views ----------------------------------------------------------------------------
    ViewId addView();
    View* view(ViewId id) noexcept;
    const View* view(ViewId id) const noexcept;
    bool closeView(ViewId id);
    std::span<const std::unique_ptr<View>> views() const noexcept { return views_; }

    // --- picking --------------------------------------------------------------------------
    // The top-level graphics within `radius` of the view point, nearest first, at most
    // `limit` of them.
    std::vector<PickCandidate> pick(const Projection& projection, double vx, double vy,
                                    double radius, std::size_t limit = kPickLimit) const;
    static constexpr std::size_t kPickLimit = 8;
    // Starts indexing a drawing just filled (a load) for picking: a large one is sorted on a
    // worker thread, so that its first pick waits neither for the sort nor for a walk.
    void preparePicking() const;
    // Waits for indexing that preparePicking started (what it keeps is then all it keeps).
    void finishPreparingPicking() const;
    // The pick distance of one top-level graphic and its nearest vertex (for the index).
    PickCandidate measure(Index g, const Projection& projection, double vx, double vy) const;

  private:
    Index allocateRecord();
    GraphicId allocateId(GraphicId wanted);
    void releaseId(GraphicId id);
    std::vector<Index>& childList(Container c);
    void mapId(GraphicId id, Index g);
    void attach(Index g, Container where, std::uint32_t position);
    // Takes g out of its container, leaving the record; returns where it was.
    std::uint32_t detach(Index g);
    void checkContainer(Container c) const;
    static bool live(const GraphicRecord& r);
    bool inSubtree(Index g, Index top) const;
    void compactVertices();
    void setVertexCapacity(Index g, std::uint32_t capacity);
    template <class F>
    void forEachPoint(Index g, F&& f) const;
    // forEachPoint, and of a reference the points of what it draws.
    template <class F>
    void forEachDrawnPoint(Index g, F&& f) const;
    void walkReference(Index g, const Placement& outer, Index byBlock, int depth,
                       const PlacedVisit& visit) const;
    void checkBlockName(const std::string& name) const;
    UndoRecord* findUndo(UndoId id) noexcept;
    // The record `id`, which must be open; throws EngineError otherwise.
    UndoRecord& openRecord(UndoId id);
    // Undoes or redoes a record's layer entries and current layer.
    void swapLayers(UndoRecord& r);
    bool layersUnchanged(const UndoRecord& r) const;
    // Puts back, or takes out, a run of a record's top-level removals in one pass over the top
    // level where their positions allow; false (nothing done) otherwise.
    bool putBackRun(std::span<const UndoRecord::Entry> run);
    bool takeOutRun(std::span<UndoRecord::Entry> run);
    // The run of top-level removals that ends at entries[k] / starts at entries[k]: its first
    // position, or one past its last. Runs this long or longer go in one pass.
    static std::size_t removalRunStart(std::span<const UndoRecord::Entry> entries, std::size_t k);
    static std::size_t removalRunEnd(std::span<const UndoRecord::Entry> entries, std::size_t k);
    static constexpr std::size_t kBatchRun = 32;
    void setSubtreeFlag(Index g, std::uint8_t flag, bool on);
    void freeSubtree(Index g);
    void changed(Index g);
    // Takes a recorded graphic out (noting where it sat) or puts it back.
    void takeOut(UndoRecord::Entry& e);
    void putBack(const UndoRecord::Entry& e);
    // Swaps a property entry with the graphic's properties; the graphic, if it is there.
    Index swapProperties(UndoRecord::Entry& e);
    UndoRecord::Entry::Geometry geometryOf(Index g) const;
    void swapGeometry(UndoRecord::Entry& e);
    void regenerateAll(const std::vector<GraphicId>& graphics);
    // One entry of a record undone (Back) or done again (Again), noting graphics whose
    // properties changed for rebuilding; then, once the records are through, the drawing's
    // revision and those rebuilds.
    enum class Direction { Back, Again };
    void step(UndoRecord::Entry& e, Direction direction, std::vector<GraphicId>& rebuild);
    void stepsDone(std::int32_t done, const std::vector<GraphicId>& rebuild);
    std::uint16_t internType(std::string_view type);
    void discardRedo();

    std::uint64_t instance_;
    DrawingId id_ = {};
    std::string title_;
    std::string path_;
    bool readOnly_ = false;
    bool modified_ = false;
    std::uint64_t revision_ = 0;
    std::uint64_t selectionChanges_ = 0;  // of the revisions
    PropertyList properties_;

    std::vector<GraphicRecord> records_;
    std::vector<Index> freeRecords_;
    std::size_t liveCount_ = 0;
    std::vector<Point3> positions_;
    std::vector<std::uint8_t> vertexFlags_;
    // Vertex capacities of graphics with more room than their record's vertexRoom holds.
    std::unordered_map<Index, std::uint32_t> vertexCapacities_;
    std::size_t vertexHoles_ = 0;
    std::vector<std::vector<Index>> childLists_;
    std::vector<Index> freeChildLists_;
    std::unordered_map<Index, GraphicExtra> extras_;  // of the records flagged kExtra
    std::unordered_map<Index, Curve> curves_;         // of the records flagged kCurve
    std::unordered_map<Index, BlockReference> references_;
    std::vector<std::string> typeNames_;
    std::vector<Index> topLevel_;

    // id -> record: none while every record g holds id g + 1 or none (a drawing filled in
    // order, as loads do), then dense for ids up to a bound and a map beyond it.
    bool idsFollowRecords_ = true;
    std::vector<Index> denseIds_;
    std::unordered_map<GraphicId, Index> sparseIds_;
    std::int32_t maxId_ = 0;  // the largest id handed out

    template <class T>
    void replaceEntry(NamedTable<T>& table, Index i, T entry, std::size_t fixed);
    void checkLayer(const Layer& layer) const;
    void addFixedTableEntries();
    NamedTable<Layer> layers_;
    Index currentLayer_ = 0;
    NamedTable<Linetype> linetypes_;
    NamedTable<TextStyle> textStyles_;
    // Not noexcept, so that the table keeps each style's hash (see NoCaseHash).
    struct StyleHash {
        std::size_t operator()(const GraphicStyle& s) const;
    };
    std::vector<GraphicStyle> styles_;
    std::unordered_map<GraphicStyle, std::uint32_t, StyleHash> styleIndex_;
    // Each record's position in styles_; empty while every graphic has style 0.
    std::vector<std::uint32_t> styleOf_;

    std::vector<Block> blocks_;
    // Name -> block, so that adding or finding a block costs the same in a drawing of a million.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Index, NameHash, std::equal_to<>> blockNames_;
    std::int32_t nextBlockId_ = 1;

    std::vector<Layout> layouts_;

    std::vector<UndoRecord> undoRecords_;
    std::vector<UndoId> redoStack_;
    std::int32_t nextUndoId_ = 1;

    std::vector<std::unique_ptr<View>> views_;
    std::int32_t nextViewId_ = 1;

    RegenHandler regen_;
    struct KeptViewExtents {
        std::uint64_t revision = ~std::uint64_t{0};
        Projection projection;
        ViewBox box;
    };
    mutable KeptViewExtents viewExtents_;
    std::unique_ptr<PickIndex> pickIndex_;  // behind a pointer: its threads stay out of here
    std::size_t selectedCount_ = 0;
};

}  // namespace quillex::engine
