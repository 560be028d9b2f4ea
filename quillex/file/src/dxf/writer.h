#pragma once

// Writing a drawing as DXF: R2004 (AC1018) by default, with handles, owners and the objects a
// strict reader needs, styles in their own groups; or R12 (AC1009), the oldest version every
// reader takes, with what it has no group for in extended data. Groups become inserts of blocks
// (their own block when they are not an insert of one of the drawing's blocks); what DXF has no
// field for travels as extended data. writer.cpp writes the file's parts, writer_entities.cpp
// one function per entity kind.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/file/dxf.h"

namespace quillex::file::dxf {

using engine::Index;

using Handle = std::uint64_t;

class Writer {
  public:
    Writer(const engine::Drawing& drawing, const TextSink& sink, const DxfWriteOptions& options)
        : d_(drawing), sink_(sink), r12_(options.version == DxfVersion::R12) {}

    void run();

  private:
    // --- pairs (writer.cpp) -------------------------------------------------------------
    static void code(std::string& out, int c);
    static void pair(std::string& out, int c, std::string_view value);
    static void text(std::string& out, int c, std::string_view utf8, bool textCodes = false);
    static void integer(std::string& out, int c, std::int64_t v);
    static void real(std::string& out, int c, double v);
    // Degrees of an angle kept in radians: the shortest number that reads back as these
    // radians (30, not 29.999999999999996), else the nearest.
    static double degrees(double radians);
    static void point(std::string& out, int c, engine::Point3 p);
    static void hex(std::string& out, int c, Handle h);
    static void section(std::string& out, std::string_view name);

    // Names of table entries as written: in R2000 and later, mended where they hold
    // characters those versions refuse.
    class Names {
      public:
        void add(std::span<const std::string_view> names, bool blocks);
        std::string_view operator()(std::string_view name) const;

      private:
        static std::string upper(std::string_view s);
        std::unordered_map<std::string, std::string> renamed_;  // by the name in capitals
    };
    void mendNames();

    // --- file parts (writer.cpp) --------------------------------------------------------
    void assignHandles();
    void header(std::string& out) const;
    void tables(std::string& out);
    void table(std::string& out, std::string_view name, std::size_t entries, Handle head,
               std::string_view subclass = {}) const;
    // A table entry's first groups; returns its handle (0 in R12).
    Handle entry(std::string& out, std::string_view kind, std::string_view subclass, Handle head,
                 Handle own = 0);
    void linetypeTable(std::string& out);
    void layerTable(std::string& out);
    void styleTable(std::string& out);
    void appidTable(std::string& out);
    void blockRecordTable(std::string& out);
    void viewportTable(std::string& out);
    void blocks();
    void block(std::string_view blockName, int flags, Handle record, const std::string& body);
    void objects(std::string& out) const;
    std::string_view linetypeName(Index linetype) const;
    void flush(bool all);
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
    Handle next() { return nextHandle_++; }

    // --- extended data (writer.cpp) -----------------------------------------------------
    static void property(std::string& items, const engine::Property& p);
    static void extended(std::string& out, const std::string& items);
    void vertexFlags(std::string& items, Index g) const;

    // --- what every entity carries (writer.cpp) -----------------------------------------
    struct Common {
        std::string layer = "0";
        int color = 256;
        std::string_view linetype;  // empty: by layer
        bool paper = false;
        // In their own groups from R2000 on.
        std::int32_t trueColor = -1;
        int lineweight = engine::lineweight::kByLayer;
        double linetypeScale = 1;
        bool invisible = false;
        std::string items;  // extended data items
    };
    Common common(Index g, std::initializer_list<std::string_view> native);
    void styleFields(Common& c, const engine::GraphicStyle& style) const;
    // An entity's first groups, up to its subclass marker; returns its handle (0 in R12).
    Handle start(std::string& out, std::string_view kind, const Common& c,
                 std::string_view subclass);
    // A marker of a further subclass (R2000 and later).
    void subclass(std::string& out, std::string_view name) const;

    // --- the drawing's graphics (writer.cpp) --------------------------------------------
    static bool live(const engine::GraphicRecord& r);
    bool isGroup(Index g) const;
    bool isCorners(Index g) const;
    bool hasCurveVertices(Index g) const;
    static const std::string* layerOf(const engine::GraphicExtra* x);
    void gather(std::span<const Index> graphics);
    const std::string* insertedBlock(Index g) const;
    int anonymousBlock(Index g);

    // --- one function per entity kind (writer_entities.cpp) -----------------------------
    void entity(std::string& out, Index g);
    // TEXT, an attribute (ATTRIB) or an attribute's definition (ATTDEF), by `kind`.
    void textEntity(std::string& out, Index g, std::string_view kind = "TEXT");
    void textLines(std::string& out, Index g, const Common& c, std::string_view plain);
    void attributeFields(std::string& out, Index g, std::string_view kind);
    bool isReference(Index g) const;
    void referenceEntity(std::string& out, Index g);
    void curveEntity(std::string& out, Index g);
    void circleEntity(std::string& out, Index g, Common& c);
    void ellipseEntity(std::string& out, Index g, Common& c);
    void splineEntity(std::string& out, Index g, Common& c);
    void curvePolylineEntity(std::string& out, Index g, Common& c);
    void cornersEntity(std::string& out, Index g);
    // HATCH, WIPEOUT, IMAGE (writer_fills.cpp).
    void fillEntity(std::string& out, Index g, Common& c);
    std::int64_t hatchEdge(std::string& out, const engine::FillEdge& e,
                           std::span<const engine::Point3> v, engine::Point3 normal);
    void pictureEntity(std::string& out, const engine::Fill& f, std::span<const engine::Point3> v,
                       Common& c);
    static void point2(std::string& out, int c, engine::Point3 p);
    void shapeEntity(std::string& out, Index g);
    // A polyline of these object coordinates, as LWPOLYLINE (R2000 and later, when flat) or
    // POLYLINE with VERTEX entities.
    struct PolylineShape {
        std::span<const engine::Point3> vertices;
        engine::Point3 normal{0, 0, 1};
        double elevation = 0;
        bool closed = false;
        bool flat = true;
        bool entity = false;  // a POLYLINE even where it could be a LWPOLYLINE
        std::span<const double> bulges, widths;
    };
    void polylineEntity(std::string& out, Common& c, const PolylineShape& shape);
    void insertEntity(std::string& out, Index g, int anonymous);

    const engine::Drawing& d_;
    const TextSink& sink_;
    const bool r12_;
    std::string out_;  // what is not yet handed to the sink
    Names layerNames_, linetypeNames_, styleNames_, blockNames_;
    engine::Box3 extents_;  // the drawing's, found once: the header and viewport give them
    // Layers named by properties only, not in the drawing's table.
    std::set<std::string, std::less<>> propertyLayers_;
    int anonymous_ = 0;       // anonymous blocks written so far
    int anonymousCount_ = 0;  // all the file will have
    std::size_t handleBound_ = 0;

    // Handles, R2000 and later.
    Handle nextHandle_ = 1;
    Handle rootDictionary_ = 0, groupDictionary_ = 0, layoutDictionary_ = 0;
    Handle modelLayout_ = 0, paperLayout_ = 0, modelRecord_ = 0, paperRecord_ = 0;
    Handle firstBlockRecord_ = 0;      // of the drawing's blocks, in order
    Handle firstAnonymousRecord_ = 0;  // of *U1, *U2, ...
    Handle owner_ = 0;                 // the block record the entities written now belong to
    // The IMAGEDEF objects of the images written, and their dictionary.
    struct ImageDef {
        Handle handle;
        std::string file;
        double wide, high;
    };
    std::vector<ImageDef> imageDefs_;
    Handle imageDictionary_ = 0;
};

}  // namespace quillex::file::dxf
