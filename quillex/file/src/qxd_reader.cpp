// The .qxd reader over simdjson's On Demand front end, fed one piece of the document at a
// time (see pieces.h). On Demand picks its kernels when it is compiled, so the build compiles
// this file once per instruction set, each into its own namespace: QXD_READER_BUILD names it
// (see fault.h).

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "jsonout.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"
#include "quillex/engine/fill.h"

namespace quillex::file::detail {
namespace {

namespace od = simdjson::SIMDJSON_BUILTIN_IMPLEMENTATION::ondemand;
using simdjson::error_code;

// Errors that say the value has another type or form than asked for; anything else means the
// JSON around it is broken.
bool isValueError(error_code e) {
    // Callers use this split to choose the report: these three codes become a message about what
    // was expected at the value's own offset, and the rest go to grammar(). A type error left out
    // here would be reported as broken JSON.
    return e == simdjson::INCORRECT_TYPE || e == simdjson::NUMBER_ERROR ||
           e == simdjson::NUMBER_OUT_OF_RANGE;
}

// A graphic as read, before it goes into the drawing.
struct GraphicFields {
    engine::GraphicId id = {};
    std::string type = "GRAPHIC";
    // Kept in step with `type` by setPlainType() and readType(): whenever it is true, `type` holds
    // exactly "GRAPHIC". plainLine() relies on it instead of comparing texts.
    bool plainType = true;  // type holds "GRAPHIC", the common type, known without comparing
    bool hasId = false;
    bool hasType = false;
    bool cosmetic = false;
    bool hasText = false;
    std::string text;
    double height = 0;
    double rotation = 0;
    std::uint32_t style = 0;      // into the file's "styles"
    engine::Index textStyle = 0;  // into the drawing's text styles
    std::string regen;
    std::vector<engine::Point3> points;
    std::vector<std::uint8_t> flags;
    engine::PropertyList properties;
    bool hasCurve = false;
    engine::Curve curve;
    bool hasTextFormat = false;
    engine::TextFormat textFormat;
    bool hasReference = false;
    engine::BlockReference reference;
    std::string referenceBlock;
    // Where the graphic starts in the document. Faults found after its JSON has been consumed,
    // during replay or in end(), are reported here.
    std::size_t offset = 0;

    // Returns without touching the string when it already holds the common type, so a run of plain
    // graphics assigns nothing. After another type the text is put back first and the flag second.
    void setPlainType() {
        if (plainType) return;
        type.assign("GRAPHIC");
        plainType = true;
    }

    // Empties what must not carry over into the next graphic, or into the fields that follow a
    // graphic's children. The id, type, height, rotation, styles and cosmetic flag stay, because a
    // second finish() of the same graphic still needs them. A format or reference whose flag is
    // lowered keeps its old values until its reader resets it; at worst onlyVertices() then
    // answers no and the graphic takes the general Create step.
    void clearLists() {
        points.clear();
        flags.clear();
        if (!properties.empty()) properties = {};  // most graphics have none
        hasText = false;
        text.clear();
        regen.clear();
        if (hasCurve) curve = {};
        hasCurve = false;
        hasTextFormat = false;
        hasReference = false;
    }

    // Every member, so that a graphic can be told to hold nothing but its vertices (see
    // Reader::onlyVertices) whatever members come to be read.
    friend bool operator==(const GraphicFields&, const GraphicFields&) = default;
};

// One step of reading top-level graphics apart from the drawing, taken again in order on it.
struct Step {
    // CheckId repeats the test for a used id, Line adds a plain two-point line, Create makes any
    // other graphic with the fields read so far, and Finish adds the fields that followed its
    // children. Their order in the run is the order in which direct reading would have touched the
    // drawing.
    enum class Kind : std::uint8_t { CheckId, Line, Create, Finish };
    Kind kind;
    // Line, Create: a graphic container names the step that made the parent.
    engine::Container where;
    // Line: its two ends among the run's; Create, Finish: the graphic's fields among the run's.
    std::uint32_t fields;
    // A position among the run's steps, not a graphic's index; replay() turns it into one through
    // made_.
    std::uint32_t made;    // Finish: the step that made the graphic
    engine::GraphicId id;  // CheckId, Line
    std::size_t offset;    // CheckId: of the id; Line: of the graphic
};

// What a recorder leaves of one piece: record() fills it without touching the drawing and replay()
// takes its steps again on the main reader. Steps refer to `fields` and `ends` by position, so
// those vectors may grow while recording. A piece holding one plain line with an id gives two
// steps, CheckId and Line, and two entries in `ends`.
struct Run final : RecordedRun {
    std::vector<Step> steps;
    // Kept from run to run, so that the room of their lists and texts is reused.
    std::vector<GraphicFields> fields;
    // How many entries of `fields` belong to this run. Those beyond it are left over from earlier
    // runs and serve only as room.
    std::uint32_t used = 0;
    // The ends of the plain lines, most graphics of a large drawing.
    std::vector<engine::Point3> ends;
    // What this run alone added to the recorder's vertexCount_, listed numbers of curves included.
    // The main reader adds it to its own count.
    std::int64_t vertices = 0;
    // The fault that stopped the recording, held back until the steps before it have been
    // replayed.
    std::optional<Fault> fault;
    std::exception_ptr failure;  // anything else, running out of memory say

    // `fields` is left alone on purpose: setting `used` to 0 frees its entries for reuse while
    // their strings and vectors keep their memory.
    void clear() {
        steps.clear();
        used = 0;
        ends.clear();
        vertices = 0;
        fault.reset();
        failure = nullptr;
    }
    // Copies the fields into the next free entry, assigning over an old one where there is one so
    // that its buffers are reused. The position returned stays good when the vector grows, which a
    // reference would not.
    std::uint32_t keep(const GraphicFields& parsed) {
        if (used == fields.size())
            fields.push_back(parsed);
        else
            fields[used] = parsed;
        // The entry's position is the old value of `used`; the first graphic kept after clear()
        // gets 0.
        return used++;
    }
};

// Builds the drawing from pieces. open() points the one parser at a piece and notes where it lies,
// and the read functions then walk it strictly forwards. Graphics go into the drawing directly, or
// a recorder notes them as steps that the main reader replays in document order. Tables must be
// read before what names them: linetypes before layers, both before styles, and styles and text
// styles before graphics. References to blocks wait in pendingReferences_ until end().
class Reader final : public PieceReader {
  public:
    // The drawing, the limits and the progress callback are held by reference and must outlive the
    // reader. A level of child graphics takes two JSON levels, the array and the object in it;
    // three per level and 16 more leave room for the curves and fills inside the deepest graphic.
    // With maxNesting 10 the parser's depth is 46.
    Reader(engine::Drawing& drawing, const ReadOptions& options, const Progress& progress,
           std::uint64_t size, std::uint64_t firstToken)
        : size_(static_cast<std::size_t>(size)),
          firstToken_(static_cast<std::size_t>(firstToken)),
          depth_(static_cast<std::size_t>(options.limits.maxNesting) * 3 + 16),
          drawing_(drawing),
          limits_(options.limits),
          progress_(progress) {}

    // A recorder of `main`'s, for another thread.
    Reader(const Reader& main, std::size_t textStyles)
        : size_(main.size_),
          firstToken_(main.firstToken_),
          depth_(main.depth_),
          drawing_(main.drawing_),
          limits_(main.limits_),
          progress_(noProgress()),
          styleMap_(main.styleMap_),
          recorderTextStyles_(textStyles) {}

    // A null piece stands for a member that was not found. There is no value to point at then, so
    // the fault is placed at the document's first token.
    void header(const Piece* format, const Piece* version) override {
        if (format == nullptr)
            throw Fault{firstToken_,
                        "expected \"format\": \"quillex-drawing\" (this is not a Quillex drawing)"};
        // Each piece gets its own document, but both share parser_. Opening the version piece ends
        // the use of `v`, so every check of the format has to be done before that.
        od::document doc;
        od::value v = onlyMember(*format, doc);
        std::string_view text;
        if (v.get_string().get(text) || text != "quillex-drawing")
            fail(v, "expected \"format\": \"quillex-drawing\" (this is not a Quillex drawing)");
        if (version == nullptr)
            throw Fault{firstToken_, "expected \"version\": \"<major>.<minor>\" in the drawing"};
        od::document versionDoc;
        od::value vv = onlyMember(*version, versionDoc);
        checkVersion(vv);
    }

    // Sends each member to the function that reads it. Since the values go straight into the
    // drawing, a table that refers to another one by name finds only what earlier calls have put
    // there.
    void member(const Piece& piece) override {
        od::document doc;
        open(piece, doc);
        od::object top;
        check(doc.get_object().get(top));
        for (auto f : top) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value v = field.value();
            if (key.unsafe_is_equal("format") || key.unsafe_is_equal("version")) {
                continue;  // checked by header()
            } else if (key.unsafe_is_equal("counts")) {
                readCounts(v);
            } else if (key.unsafe_is_equal("properties")) {
                readDrawingProperties(v);
            } else if (key.unsafe_is_equal("graphics")) {
                // A "graphics" value handed over whole takes the same step as one handed over in
                // runs, so the once-only check and the starting counts hold either way.
                beginGraphics(offsetOf(v));
                readGraphics(v, engine::Container::topLevel(), 0);
            } else if (key.unsafe_is_equal("blocks")) {
                readBlocks(v);
            } else if (key.unsafe_is_equal("layouts")) {
                readLayouts(v);
            } else if (key.unsafe_is_equal("linetypes")) {
                readEntries(v, "linetypes",
                            [&](od::object& o, std::size_t at) { linetype(o, at); });
            } else if (key.unsafe_is_equal("layers")) {
                readEntries(v, "layers", [&](od::object& o, std::size_t at) { layer(o, at); });
            } else if (key.unsafe_is_equal("textStyles")) {
                readEntries(v, "textStyles",
                            [&](od::object& o, std::size_t at) { textStyle(o, at); });
            } else if (key.unsafe_is_equal("styles")) {
                // The initial entry for the default style has to go first; otherwise each of the
                // file's styles would sit one position too far along.
                styleMap_.clear();
                readEntries(v, "styles", [&](od::object& o, std::size_t at) { style(o, at); });
                // An empty "styles" array gets the default entry back, so that position 0 stays
                // valid. Without it readGraphic() would accept a style from 0 to -1, which is to
                // say none.
                if (styleMap_.empty()) styleMap_.push_back(0);
            } else {
                skippedUnknown_ = true;
            }
        }
        // Comes after the walk because only then is it known whether a member was skipped, here or
        // in any function called for the piece.
        validateSkipped(piece);
    }

    // Notes how many graphics and vertices came before the array, from blocks for instance.
    // mayRecord() starts its estimate from these two numbers, so they must be taken before the
    // first run is read or recorded.
    void beginGraphics(std::uint64_t offset) override {
        if (sawGraphics_)
            throw Fault{static_cast<std::size_t>(offset),
                        "expected \"graphics\" only once in a drawing"};
        sawGraphics_ = true;
        graphicsBefore_ = graphicCount_;
        verticesBefore_ = vertexCount_;
    }

    // Reads a run of top-level graphics. The main reader calls it to fill the drawing directly and
    // record() calls it on a recorder; the difference lies only in recording_, which readId(),
    // create() and finish() look at.
    void graphics(const Piece& piece) override {
        od::document doc;
        open(piece, doc);
        od::array a;
        check(doc.get_array().get(a));
        for (auto el : a) {
            od::value gv;
            check(std::move(el).get(gv));
            readGraphic(gv, engine::Container::topLevel(), 0);
        }
        validateSkipped(piece);
    }

    bool mayRecord(std::uint64_t before, std::uint64_t bytes) const override {
        // Every graphic takes at least "{}" and a separator, every vertex or listed number two
        // bytes; the counts read apart come on top of those read before the graphics.
        const std::uint64_t total = before + bytes;
        // For 3000 bytes before and 3000 in the run, total is 6000: at most 2000 graphics and 3000
        // vertices are added to the earlier counts. False means a limit could be reached in there,
        // which a recorder cannot place because its counts cover only what it has read itself.
        return graphicsBefore_ + static_cast<std::int64_t>(total / 3) <= limits_.maxGraphics &&
               verticesBefore_ + static_cast<std::int64_t>(total / 2) <= limits_.maxVertices;
    }

    // Asks the drawing about the sizes noted by readCounts(); both are 0 as long as no "counts"
    // has been read.
    std::vector<std::span<const std::byte>> roomAhead() const override {
        return drawing_.roomFor(announcedGraphics_, announcedVertices_);
    }

    // The new reader copies the style map and takes the number of text styles as they stand now,
    // so it must be made after those tables have been read. Its own counts start at 0 and its
    // progress callback is empty. It holds a reference to the drawing but does not use it while
    // recording.
    std::unique_ptr<PieceReader> recorder() const override {
        return std::make_unique<Reader>(*this, drawing_.textStyles().size());
    }

    // Reads a run of graphics into the slot's Run instead of the drawing. A filled slot is reused
    // and must hold a Run, as the cast does not check. Nothing thrown while reading leaves this
    // function: it is stored and comes out in replay(), where it falls in document order.
    void record(const Piece& piece, std::unique_ptr<RecordedRun>& slot) override {
        if (!slot) slot = std::make_unique<Run>();
        Run& run = static_cast<Run&>(*slot);
        run.clear();
        recording_ = &run;
        // A run that ended in a fault may have left the flag raised; without this the next piece
        // would be parsed a second time for nothing.
        skippedUnknown_ = false;
        // The recorder's count goes on from run to run, so the run's share is a difference. With
        // 500 counted before and 620 after, run.vertices becomes 120, also when the reading
        // stopped at a fault.
        const std::int64_t vertices = vertexCount_;
        try {
            graphics(piece);
        } catch (Fault& fault) {
            run.fault = std::move(fault);
        } catch (...) {
            run.failure = std::current_exception();
        }
        run.vertices = vertexCount_ - vertices;
        // From here on the Run belongs to the slot's owner, so the reader must not keep pointing
        // at it.
        recording_ = nullptr;
    }

    // Takes a run's steps again on the drawing. Runs must be replayed in document order, because
    // the id checks see only what the drawing already holds. Fields may be moved out of the run on
    // the way, so a run can be replayed once and then has to be recorded anew.
    void replay(RecordedRun& recorded) override {
        Run& run = static_cast<Run&>(recorded);
        // One entry per step. Entries of CheckId and Finish steps may hold leftovers of an earlier
        // run, but nothing reads them: parents and Finish steps name only Line and Create steps.
        made_.resize(run.steps.size());
        for (std::size_t i = 0; i < run.steps.size(); ++i) {
            const Step& step = run.steps[i];
            switch (step.kind) {
                case Step::Kind::CheckId:
                    // The check stands before the step that makes its graphic, so two equal ids
                    // within one run are found as well: the first graphic is in the drawing when
                    // the second id is checked.
                    checkNewId(step.id, step.offset);
                    break;
                case Step::Kind::Line: {
                    // The count continues from the main reader's, and progress is told once in
                    // 16384 graphics, as in direct reading.
                    if ((++graphicCount_ & 0x3FFF) == 0) reportProgress(step.offset);
                    engine::Container where = step.where;
                    // In a recorded step the parent is named by the step that made it. If step 1
                    // made graphic 40, made_[1] is 40 and a child with where.index 1 goes into
                    // graphic 40. The run's own step is left as it was, since `where` is a copy.
                    if (where.kind == engine::Container::Kind::Graphic)
                        where.index = made_[where.index];
                    try {
                        made_[i] = drawing_.addLine(where, run.ends[step.fields],
                                                    run.ends[step.fields + 1], step.id);
                    } catch (const engine::EngineError& e) {
                        // Only addLine() needs this translation here; create() and finish() turn
                        // the drawing's errors into faults themselves.
                        throw Fault{step.offset, e.what()};
                    }
                    break;
                }
                case Step::Kind::Create: {
                    GraphicFields& parsed = run.fields[step.fields];
                    if ((++graphicCount_ & 0x3FFF) == 0) reportProgress(parsed.offset);
                    engine::Container where = step.where;
                    if (where.kind == engine::Container::Kind::Graphic)
                        where.index = made_[where.index];
                    // recording_ is null on the replaying reader, so create() takes its direct
                    // path and puts the graphic and the fields kept for it into the drawing.
                    made_[i] = create(parsed, where);
                    break;
                }
                case Step::Kind::Finish:
                    // These are the fields that followed the graphic's children. Its Finish step
                    // was recorded after the children's steps, so they are in the drawing by now.
                    finish(run.fields[step.fields], made_[step.made]);
                    break;
            }
        }
        vertexCount_ += run.vertices;
        // Thrown only after the recorded steps went through. If an id at offset 100 is used twice
        // and the recording stopped at offset 900, the step throws first and the earlier place is
        // the one reported.
        if (run.fault) throw std::move(*run.fault);
        if (run.failure) std::rethrow_exception(run.failure);
    }

  private:
    // progress_ is a reference, so a recorder needs an object that lives as long as the program.
    // This one is empty and reportProgress() passes over it.
    static const Progress& noProgress() {
        static const Progress none;
        return none;
    }

    // --- failures ---------------------------------------------------------------------------

    [[noreturn]] void fail(od::value& v, std::string what) {
        // The offset is measured against the piece now open, so the value must come from that
        // piece and not from one opened before it.
        throw Fault{offsetOf(v), std::move(what)};
    }
    // The last value, true, marks the fault as one of grammar, which sets it apart from the faults
    // about a value's meaning that fail() throws.
    [[noreturn]] void grammar(error_code e, std::size_t offset) {
        throw Fault{offset, std::string("expected valid JSON (") + simdjson::error_message(e) + ")",
                    true};
    }
    template <class T>
    void check(simdjson::simdjson_result<T>&& r) {
        if (const auto e = r.error(); e) grammar(e, kNoOffset);
    }
    // For steps of the iteration itself, where no value was obtained that could give an offset.
    void check(error_code e) {
        if (e) grammar(e, kNoOffset);
    }
    // Turns the token's address into an offset in the document. A token 42 bytes into a piece that
    // starts at offset 5000 gives 5042. An address outside the piece gives kNoOffset instead of a
    // meaningless number.
    std::size_t offsetOf(od::value& v) {
        const std::string_view token = v.raw_json_token();
        if (token.data() >= base_ && token.data() <= base_ + pieceSize_)
            return pieceOffset_ + static_cast<std::size_t>(token.data() - base_);
        return kNoOffset;
    }

    // --- pieces -----------------------------------------------------------------------------

    void open(const Piece& piece, od::document& doc) {
        // Set before anything below can fail, because offsetOf() measures every later fault of
        // this piece from these three.
        base_ = piece.data;
        pieceSize_ = piece.size;
        pieceOffset_ = static_cast<std::size_t>(piece.offset);
        // The parser only grows: a smaller piece uses the room of a larger one before it.
        // Allocating here, ahead of iterate(), is also what gives the parser its depth_.
        if (piece.size > parser_.capacity()) {
            if (const auto e = parser_.allocate(piece.size, depth_); e != simdjson::SUCCESS)
                throw Fault{kNoOffset, std::string("cannot allocate the parser: ") +
                                           simdjson::error_message(e)};
        }
        // iterate() may read beyond the JSON's last byte, which is why the piece's capacity goes
        // along with its size. Whatever document the parser had open before is finished with this
        // call, and so are its values and string views.
        if (const auto e = parser_.iterate(piece.data, piece.size, piece.capacity).get(doc); e)
            grammar(e, pieceOffset_);
    }

    // The value of a piece's one member.
    od::value onlyMember(const Piece& piece, od::document& doc) {
        // The document belongs to the caller because the value returned reads through it; a local
        // one would be gone when the value is used.
        open(piece, doc);
        od::object o;
        check(doc.get_object().get(o));
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            // Returns from inside the loop on purpose: going on to the next field would skip the
            // value before the caller has read it.
            return field.value();
        }
        throw Fault{pieceOffset_, "expected valid JSON", true};
    }

    // Fields this version does not know were skipped by bracket matching only; the piece
    // must still be JSON.
    void validateSkipped(const Piece& piece) {
        // The second parse costs time, so it is made only for pieces in which something was
        // skipped.
        if (!skippedUnknown_) return;
        // Lowered before the parse, so that a failure does not leave it raised for the next piece.
        skippedUnknown_ = false;
        simdjson::dom::element ignored;
        // The false tells the parser not to copy the piece into a padded buffer of its own; it
        // reads in place and relies on the readable bytes that every piece has after its end.
        if (validator_.allocate(piece.size + 1, depth_ + 1) != simdjson::SUCCESS ||
            validator_.parse(piece.data, piece.size, false).get(ignored) != simdjson::SUCCESS)
            throw Fault{kNoOffset, "expected valid JSON", true};
    }

    // --- scalars ----------------------------------------------------------------------------

    // Member names are compared as written: this format's names never need escapes, and a
    // name spelled with escapes is treated as unknown.
    static od::raw_json_string keyOf(od::field& field) { return field.key(); }

    // The view points into the parser's buffer of unescaped text and is good only until the parser
    // opens another piece, so callers that keep the text copy it. `what` is the whole message for
    // a value that is not a string.
    std::string_view string(od::value& v, std::string_view what) {
        std::string_view s;
        if (const auto e = v.get_string().get(s); e) {
            if (isValueError(e)) fail(v, std::string(what));
            grammar(e, offsetOf(v));
        }
        if (static_cast<std::int64_t>(s.size()) > limits_.maxStringBytes)
            fail(v, "expected a string of at most " + std::to_string(limits_.maxStringBytes) +
                        " bytes");
        return s;
    }

    // A number, or one of the texts that stand for the doubles JSON cannot write.
    double number(od::value& v, std::string_view what) {
        double d = 0;
        const auto e = v.get_double().get(d);
        if (!e) return d;
        // Only a value that is no number at all is tried as a text. A malformed number would fail
        // as a string too, and gets its own message below.
        if (e == simdjson::INCORRECT_TYPE) {
            std::string_view s;
            if (!v.get_string().get(s)) {
                if (s == kNaN) return std::numeric_limits<double>::quiet_NaN();
                if (s == kInfinity) return std::numeric_limits<double>::infinity();
                if (s == kMinusInfinity) return -std::numeric_limits<double>::infinity();
            }
            fail(v, std::string(what));
        }
        // What is left of the value errors are numbers that cannot be represented or are badly
        // written, hence the hint about the range.
        if (isValueError(e)) fail(v, std::string(what) + " (within the range of a double)");
        grammar(e, offsetOf(v));
    }

    // Both bounds are inclusive. A fraction such as 2.5 is refused by the parser itself and gets
    // the plain message, while a whole number outside the bounds gets one that names them. Callers
    // cast the result to narrower types and rely on the bounds for that.
    std::int64_t integer(od::value& v, std::string_view what, std::int64_t lo, std::int64_t hi) {
        std::int64_t i = 0;
        const auto e = v.get_int64().get(i);
        if (e) {
            if (isValueError(e)) fail(v, std::string(what));
            grammar(e, offsetOf(v));
        }
        if (i < lo || i > hi)
            fail(v,
                 std::string(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi));
        return i;
    }

    bool boolean(od::value& v, std::string_view what) {
        bool b = false;
        if (const auto e = v.get_bool().get(b); e) {
            if (isValueError(e)) fail(v, std::string(what));
            grammar(e, offsetOf(v));
        }
        return b;
    }

    // The array reads through the same forward-only cursor as the value, so its elements have to
    // be taken in order and before the next field of the object around it.
    od::array array(od::value& v, std::string_view what) {
        od::array a;
        if (const auto e = v.get_array().get(a); e) {
            if (isValueError(e)) fail(v, std::string(what));
            grammar(e, offsetOf(v));
        }
        return a;
    }

    // [x, y, z]: a point or a vector.
    engine::Point3 readPoint(
        od::value& v, std::string_view what = "expected a point or vector: an array [x, y, z]") {
        od::array a = array(v, what);
        double xyz[3] = {0, 0, 0};
        int n = 0;
        for (auto el : a) {
            od::value cv;
            check(std::move(el).get(cv));
            // Tested before the store, so xyz is not written past its end. [1, 2, 3, 4] is
            // reported at the 4, and [1, 2] at the array as a whole.
            if (n >= 3) fail(cv, "expected three numbers in a point [x, y, z]");
            xyz[n++] = number(cv, "expected a number for a coordinate");
        }
        if (n < 3) fail(v, "expected three numbers in a point [x, y, z]");
        return {xyz[0], xyz[1], xyz[2]};
    }

    // As with array(), the object shares the value's cursor. A function that looks a field up
    // first has to call reset() before it walks the fields.
    od::object object(od::value& v, std::string_view what) {
        od::object o;
        if (const auto e = v.get_object().get(o); e) {
            if (isValueError(e)) fail(v, std::string(what));
            grammar(e, offsetOf(v));
        }
        return o;
    }

    // --- the document -----------------------------------------------------------------------

    void checkVersion(od::value& v) {
        const std::string_view text =
            string(v, "expected the version as a string \"<major>.<minor>\"");
        int major = 0, minor = 0;
        if (!parseVersion(text, major, minor))
            fail(v, "expected the version as a string \"<major>.<minor>\"");
        // Only the major number decides. A higher minor number of a known major is read, and the
        // fields it adds are skipped as unknown.
        if (major > kFormatMajor)
            fail(v, "the drawing was written in format version " + std::string(text) +
                        " by a newer program; this one reads format versions up to " +
                        std::to_string(kFormatMajor) + ".x");
        // parseVersion() accepts "0.9", which is well formed, so it is turned away here.
        if (major < 1) fail(v, "expected a format version of 1.0 or later");
    }

    // Splits at the first dot and takes digits only on both sides: "2.10" gives 2 and 10. On
    // failure the two outputs may have been written in part, so the caller must not use them.
    static bool parseVersion(std::string_view s, int& major, int& minor) {
        const auto dot = s.find('.');
        // Refuses an absent dot and an empty number on either side. A second dot needs no test
        // here, as digits() refuses it for not being a digit.
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size()) return false;
        auto digits = [](std::string_view d, int& out) {
            // Six digits reach 999999 at most, so the multiplication below cannot overflow an int.
            if (d.size() > 6) return false;
            out = 0;
            for (char c : d) {
                if (c < '0' || c > '9') return false;
                out = out * 10 + (c - '0');
            }
            return true;
        };
        return digits(s.substr(0, dot), major) && digits(s.substr(dot + 1), minor);
    }

    // Sizes announced ahead so the drawing's arrays are allocated once.
    void readCounts(od::value& v) {
        // An absent count stays 0, and counts may be given in either order: the room is reserved
        // only after the whole object has been read.
        od::object o = object(v, "expected \"counts\" to be an object");
        std::int64_t graphics = 0, vertices = 0;
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value c = field.value();
            if (key.unsafe_is_equal("graphics")) {
                graphics = countValue(c, limits_.maxGraphics, 10, "graphics");
            } else if (key.unsafe_is_equal("vertices")) {
                vertices = countValue(c, limits_.maxVertices, 6, "vertices");
            } else {
                skippedUnknown_ = true;
            }
        }
        drawing_.reserve(static_cast<std::size_t>(graphics), static_cast<std::size_t>(vertices));
        // Kept for roomAhead(), which asks for the same sizes later.
        announcedGraphics_ = static_cast<std::size_t>(graphics);
        announcedVertices_ = static_cast<std::size_t>(vertices);
    }

    // A count must be within the limit and within what the file's bytes could possibly hold.
    std::int64_t countValue(od::value& v, std::int64_t limit, std::int64_t minBytes,
                            std::string_view what) {
        // The bounds refuse only negative numbers here. The upper limits follow separately, so
        // that their messages can quote the number the file announces.
        const std::int64_t n =
            integer(v, "expected a count of " + std::string(what) + ": an integer", 0,
                    std::numeric_limits<std::int64_t>::max());
        if (n > limit)
            fail(v, "expected at most " + std::to_string(limit) + " " + std::string(what) +
                        " (the file announces " + std::to_string(n) + ")");
        // Keeps a small file from reserving a great deal of memory. For 6000 bytes the most
        // accepted is 601 graphics, at 10 bytes each, or 1001 vertices, at 6; the extra 1 covers
        // the rounding down.
        if (n > static_cast<std::int64_t>(size_ / static_cast<std::size_t>(minBytes)) + 1)
            fail(v, "expected a count of " + std::string(what) +
                        " that a file of this size can hold (the file announces " +
                        std::to_string(n) + ")");
        return n;
    }

    // The list is read completely before anything is set, so a fault halfway leaves the drawing's
    // properties as they were, and a name given twice is caught by the list.
    void readDrawingProperties(od::value& v) {
        engine::PropertyList list;
        readProperties(v, list);
        for (const auto& p : list.items()) drawing_.properties().set(p.name, p.value);
    }

    // Appends to `list`, so a second "properties" member of the same graphic adds to the first and
    // shares its limit. A value is read once and by its type, which is why "type" has to stand
    // before "value" in the file.
    void readProperties(od::value& v, engine::PropertyList& list) {
        od::array a = array(v, "expected \"properties\" to be an array of properties");
        for (auto el : a) {
            od::value pv;
            check(std::move(el).get(pv));
            // Tested before the property is read: with a limit of 100 the hundredth is taken and
            // the next one refused.
            if (static_cast<std::int64_t>(list.size()) >= limits_.maxPropertiesPerGraphic)
                fail(pv, "expected at most " + std::to_string(limits_.maxPropertiesPerGraphic) +
                             " properties");
            // Taken while the token is at hand; the faults thrown after the loop concern the whole
            // property and have no value to point at.
            const std::size_t at = offsetOf(pv);
            od::object po = object(pv,
                                   "expected a property: an object with \"name\", \"type\" "
                                   "and \"value\"");
            std::string name;
            bool hasName = false;
            engine::Value::Type type = engine::Value::Type::Empty;
            bool hasType = false;
            engine::Value value;
            bool hasValue = false;
            for (auto f : po) {
                od::field field;
                check(std::move(f).get(field));
                const od::raw_json_string key = keyOf(field);
                od::value fv = field.value();
                if (key.unsafe_is_equal("name")) {
                    name = std::string(string(fv, "expected the property's name as a string"));
                    if (name.empty()) fail(fv, "expected a property name that is not empty");
                    hasName = true;
                } else if (key.unsafe_is_equal("type")) {
                    type = propertyType(fv);
                    hasType = true;
                } else if (key.unsafe_is_equal("value")) {
                    if (!hasType) fail(fv, "expected \"type\" before \"value\" in a property");
                    value = propertyValue(fv, type);
                    hasValue = true;
                } else {
                    skippedUnknown_ = true;
                }
            }
            if (!hasName) throw Fault{at, "expected \"name\" in a property"};
            if (!hasType) throw Fault{at, "expected \"type\" in a property"};
            // A property of type Empty may leave its value out and keeps the default-made one; for
            // the other types the value is required.
            if (!hasValue && type != engine::Value::Type::Empty)
                throw Fault{
                    at, "expected \"value\" in a property of type " + std::string(typeName(type))};
            // add() answers false for a name the list already has, which is how duplicates are
            // found.
            if (!list.add(std::move(name), std::move(value)))
                throw Fault{at, "expected property names to differ (a name appears twice)"};
        }
    }

    // The one place for the types' spellings: propertyType() compares against it and messages
    // quote it. A new type needs a case here and in propertyValue(), and a place in
    // propertyType()'s list and message.
    static std::string_view typeName(engine::Value::Type t) {
        switch (t) {
            case engine::Value::Type::Empty:
                return "Empty";
            case engine::Value::Type::I2:
                return "I2";
            case engine::Value::Type::I4:
                return "I4";
            case engine::Value::Type::R8:
                return "R8";
            case engine::Value::Type::String:
                return "String";
            case engine::Value::Type::Boolean:
                return "Boolean";
        }
        return "?";
    }

    engine::Value::Type propertyType(od::value& v) {
        static constexpr std::string_view kWhat =
            "expected a property type: \"Empty\", \"I2\", \"I4\", \"R8\", \"String\" or "
            "\"Boolean\"";
        const std::string_view t = string(v, kWhat);
        using T = engine::Value::Type;
        // A linear search is enough for so short a list. The comparison is exact, so "string" in
        // lower case is refused.
        for (T type : {T::Empty, T::I2, T::I4, T::R8, T::String, T::Boolean})
            if (t == typeName(type)) return type;
        fail(v, std::string(kWhat));
    }

    // Reads the value as the type demands instead of guessing from the JSON. The narrowing casts
    // lose nothing, as integer() has already held the number to the range of the smaller type.
    engine::Value propertyValue(od::value& v, engine::Value::Type type) {
        using T = engine::Value::Type;
        switch (type) {
            case T::Empty: {
                bool isNull = false;
                // A value that is present but not null and a token that is no proper value get the
                // same message, so the parser's error and the answer are tested together.
                if (v.is_null().get(isNull) || !isNull)
                    fail(v, "expected null as the value of an Empty property");
                return {};
            }
            case T::I2:
                return engine::Value::i2(static_cast<std::int16_t>(
                    integer(v, "expected a 16-bit integer", -32768, 32767)));
            case T::I4:
                return engine::Value::i4(static_cast<std::int32_t>(integer(
                    v, "expected a 32-bit integer", std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max())));
            case T::R8:
                return engine::Value::r8(number(v, "expected a number"));
            case T::String:
                return engine::Value::string(std::string(string(v, "expected a string")));
            case T::Boolean:
                return engine::Value::boolean(boolean(v, "expected true or false"));
        }
        return {};
    }

    // --- tables (version 2.0) ---------------------------------------------------------------

    template <class Entry>
    void readEntries(od::value& v, std::string_view what, Entry&& entry) {
        od::array a = array(v, "expected \"" + std::string(what) + "\" to be an array");
        for (auto el : a) {
            od::value ev;
            check(std::move(el).get(ev));
            const std::size_t at = offsetOf(ev);
            od::object o = object(ev, "expected an object in \"" + std::string(what) + "\"");
            // The drawing refuses an entry by throwing EngineError, which knows nothing of the
            // file. Here it gets the offset of the entry that caused it.
            try {
                entry(o, at);
            } catch (const engine::EngineError& e) {
                throw Fault{at, e.what()};
            }
        }
    }

    // ByLayer, ByBlock, an ACI number (1-255) or "#RRGGBB".
    engine::Color color(od::value& v) {
        static constexpr std::string_view kWhat =
            "expected a colour: 1 to 255, \"ByLayer\", \"ByBlock\" or \"#RRGGBB\"";
        std::int64_t aci = 0;
        // A failed attempt to read an integer leaves the value unread, so it can be read as a
        // string below. That is how one member takes both 1 to 255 and the named forms.
        if (v.get_int64().get(aci) == simdjson::SUCCESS) {
            if (aci < 1 || aci > 255) fail(v, std::string(kWhat));
            return engine::Color::index(static_cast<int>(aci));
        }
        const std::string_view s = string(v, kWhat);
        if (s == "ByLayer") return engine::Color::byLayer();
        if (s == "ByBlock") return engine::Color::byBlock();
        std::uint32_t rgb = 0;
        // The length is tested first, so that s[0] exists when it is looked at.
        if (s.size() != 7 || s[0] != '#') fail(v, std::string(kWhat));
        for (const char c : s.substr(1)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) fail(v, std::string(kWhat));
            // Each digit moves the earlier ones up four bits. "#FF8000" becomes 0xFF8000, with red
            // in the highest of the three bytes; small letters count like capitals.
            rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
        }
        return engine::Color::rgb(rgb);
    }

    // Turns a name into its position in a table of the drawing. The look-up happens at once and
    // not at the end of the reading, so a table must come after the ones it names.
    template <class T>
    engine::Index named(od::value& v, const engine::NamedTable<T>& table, std::string_view what) {
        const engine::Index i =
            table.find(string(v, "expected the name of a " + std::string(what)));
        if (i == engine::kNone)
            fail(v, "expected the name of a " + std::string(what) + " given before it");
        return i;
    }

    // The range is a first sieve that makes the narrowing to 16 bits lossless; lineweight::valid()
    // then picks the standard values within it.
    std::int16_t lineweight(od::value& v) {
        const auto w = static_cast<int>(integer(v, "expected a lineweight", -3, 211));
        if (!engine::lineweight::valid(w)) fail(v, "expected a standard lineweight");
        return static_cast<std::int16_t>(w);
    }

    std::string nameOf(od::value& v, std::string_view what) {
        return std::string(string(v, "expected the " + std::string(what) + "'s name as a string"));
    }

    // Fills `entry` field by field; the name is required.
    template <class Take>
    void fields(od::object& o, std::size_t at, std::string_view what, std::string& name,
                Take&& take) {
        // The walk shared by linetypes, layers and text styles. `take` gets each field but the
        // name and answers whether it knew it; on false the value is left unread, the iteration
        // skips it and the piece is marked for validation.
        bool hasName = false;
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value fv = field.value();
            if (key.unsafe_is_equal("name")) {
                name = nameOf(fv, what);
                hasName = true;
            } else if (!take(key, fv)) {
                skippedUnknown_ = true;
            }
        }
        if (!hasName) throw Fault{at, "expected \"name\" in a " + std::string(what)};
    }

    // The entry is put together in full before the drawing sees it, so a fault in a field leaves
    // the drawing's linetypes unchanged.
    void linetype(od::object& o, std::size_t at) {
        engine::Linetype t;
        fields(o, at, "linetype", t.name, [&](const od::raw_json_string& key, od::value& v) {
            if (key.unsafe_is_equal("description")) {
                t.description = std::string(string(v, "expected the description as a string"));
            } else if (key.unsafe_is_equal("pattern")) {
                od::array a = array(v, "expected the pattern as an array of numbers");
                for (auto el : a) {
                    od::value dv;
                    check(std::move(el).get(dv));
                    t.pattern.push_back(number(dv, "expected a dash length"));
                }
            } else {
                return false;
            }
            return true;
        });
        const engine::Index found = drawing_.linetypes().find(t.name);
        // Linetypes at positions up to kLinetypeContinuous are there before the file's are added.
        // A file that describes one of them replaces it in place, which leaves the positions
        // others hold unchanged; the rest are appended. kNone is no position and is tested first.
        if (found != engine::kNone && found <= engine::kLinetypeContinuous)
            drawing_.replaceLinetype(found, std::move(t));
        else
            drawing_.addLinetype(std::move(t));
    }

    void layer(od::object& o, std::size_t at) {
        engine::Layer l;
        fields(o, at, "layer", l.name, [&](const od::raw_json_string& key, od::value& v) {
            if (key.unsafe_is_equal("color")) {
                l.color = color(v);
            } else if (key.unsafe_is_equal("linetype")) {
                // Found by name in the drawing, so the linetype must have been read before the
                // layer that uses it.
                l.linetype = named(v, drawing_.linetypes(), "linetype");
            } else if (key.unsafe_is_equal("lineweight")) {
                l.lineweight = lineweight(v);
            } else if (key.unsafe_is_equal("on")) {
                l.on = boolean(v, "expected \"on\" to be true or false");
            } else if (key.unsafe_is_equal("frozen")) {
                l.frozen = boolean(v, "expected \"frozen\" to be true or false");
            } else if (key.unsafe_is_equal("locked")) {
                l.locked = boolean(v, "expected \"locked\" to be true or false");
            } else if (key.unsafe_is_equal("plot")) {
                l.plot = boolean(v, "expected \"plot\" to be true or false");
            } else {
                return false;
            }
            return true;
        });
        // Layer "0" is the drawing's own first layer. It is overwritten at position 0, as adding
        // it would be adding a second layer of that name.
        if (l.name == "0")
            drawing_.replaceLayer(0, std::move(l));
        else
            drawing_.addLayer(std::move(l));
    }

    void textStyle(od::object& o, std::size_t at) {
        engine::TextStyle t;
        fields(o, at, "text style", t.name, [&](const od::raw_json_string& key, od::value& v) {
            if (key.unsafe_is_equal("font")) {
                t.font = std::string(string(v, "expected the font as a string"));
            } else if (key.unsafe_is_equal("bigFont")) {
                t.bigFont = std::string(string(v, "expected the big font as a string"));
            } else if (key.unsafe_is_equal("height")) {
                t.height = number(v, "expected the height as a number");
            } else if (key.unsafe_is_equal("widthFactor")) {
                t.widthFactor = number(v, "expected the width factor as a number");
            } else if (key.unsafe_is_equal("oblique")) {
                t.oblique = number(v, "expected the oblique angle in degrees");
            } else {
                return false;
            }
            return true;
        });
        // "Standard" is treated like layer "0": it replaces the text style at position 0 and is
        // not appended.
        if (t.name == "Standard")
            drawing_.replaceTextStyle(0, std::move(t));
        else
            drawing_.addTextStyle(std::move(t));
    }

    // The file's styles in order; a graphic's "style" is a position among them.
    void style(od::object& o, std::size_t) {
        // A field left out keeps the value a new GraphicStyle starts with. The layer and linetype
        // are stored as positions, so both tables must be complete enough to hold the names used
        // here.
        engine::GraphicStyle s;
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value v = field.value();
            if (key.unsafe_is_equal("layer")) {
                s.layer = named(v, drawing_.layers(), "layer");
            } else if (key.unsafe_is_equal("color")) {
                s.color = color(v);
            } else if (key.unsafe_is_equal("linetype")) {
                s.linetype = named(v, drawing_.linetypes(), "linetype");
            } else if (key.unsafe_is_equal("linetypeScale")) {
                s.linetypeScale = number(v, "expected the linetype scale as a number");
            } else if (key.unsafe_is_equal("lineweight")) {
                s.lineweight = lineweight(v);
            } else if (key.unsafe_is_equal("visible")) {
                s.visible = boolean(v, "expected \"visible\" to be true or false");
            } else {
                skippedUnknown_ = true;
            }
        }
        // Pushes exactly one entry per style of the file, whatever position the drawing answers
        // with. The file's style i is therefore entry i, which is what a graphic's "style" refers
        // to.
        styleMap_.push_back(drawing_.internStyle(s));
    }

    // --- graphics ---------------------------------------------------------------------------

    void readGraphics(od::value& v, engine::Container where, int nesting) {
        // Top-level graphics and those directly in a block have nesting 0, so a maxNesting of 2
        // allows two levels of children below them. The test also bounds the recursion between
        // this function and readGraphic().
        if (nesting > limits_.maxNesting)
            fail(v, "expected at most " + std::to_string(limits_.maxNesting) +
                        " levels of child graphics");
        od::array a = array(v, "expected \"graphics\" to be an array of graphics");
        for (auto el : a) {
            od::value gv;
            check(std::move(el).get(gv));
            readGraphic(gv, where, nesting);
        }
    }

    // Collects a graphic's fields and hands them to create(), at the end or as soon as its
    // children begin, because they need a parent to go into. Fields after the children are
    // collected again and added by finish(). If the children come before the id or type, the
    // object is rewound and read a second time with both looked up first.
    void readGraphic(od::value& v, engine::Container where, int nesting) {
        if (++graphicCount_ > limits_.maxGraphics)
            fail(v, "expected at most " + std::to_string(limits_.maxGraphics) + " graphics");
        // One set of fields per nesting level, reused from graphic to graphic.
        while (parsedLevels_.size() <= static_cast<std::size_t>(nesting))
            parsedLevels_.push_back(std::make_unique<GraphicFields>());
        // The levels are held by pointer, so this reference stays good when reading a child adds a
        // level and the vector moves. The parent's fields must survive that, as more of them may
        // follow the children.
        GraphicFields& parsed = *parsedLevels_[static_cast<std::size_t>(nesting)];
        parsed.offset = offsetOf(v);
        if ((graphicCount_ & 0x3FFF) == 0) reportProgress(parsed.offset);
        od::object o = object(v,
                              "expected a graphic: an object with \"id\", \"type\" and "
                              "\"vertices\"");
        // The entry still holds the last graphic of this level. These assignments cover what
        // clearLists() leaves alone; a field added to GraphicFields has to be reset in one of the
        // two places, or it would leak into the next graphic.
        parsed.id = {};
        parsed.setPlainType();
        parsed.hasId = parsed.hasType = false;
        parsed.cosmetic = false;
        parsed.height = parsed.rotation = 0;
        parsed.style = 0;
        parsed.textStyle = 0;
        parsed.clearLists();
        // Stays kNone until the graphic exists. While recording it holds the position of the step
        // that stands for the graphic.
        engine::Index created = engine::kNone;
        bool prefetched = false;
        // Runs twice at most: the second pass has `prefetched` set, and the condition for another
        // restart then fails.
        for (;;) {
            bool restart = false;
            for (auto f : o) {
                od::field field;
                check(std::move(f).get(field));
                const od::raw_json_string key = keyOf(field);
                od::value fv = field.value();
                if (key.unsafe_is_equal("vertices")) {
                    readVertices(fv, parsed);
                } else if (key.unsafe_is_equal("id")) {
                    // On the second pass the id has been read by look-up. If it follows the
                    // children, the graphic is in the drawing by the time the walk reaches it, and
                    // checking it again would find the graphic itself and report its id as used
                    // twice.
                    if (!prefetched) readId(fv, parsed);
                } else if (key.unsafe_is_equal("type")) {
                    if (!prefetched) readType(fv, parsed);
                } else if (key.unsafe_is_equal("graphics")) {
                    if (created == engine::kNone) {
                        // Children need their parent, and the parent its id and type.
                        if (!prefetched && (!parsed.hasId || !parsed.hasType)) {
                            // In {"graphics": [...], "id": 5} the children are met before the id.
                            // Their array is left unread and the object is started over.
                            restart = true;
                            break;
                        }
                        // Happens once per graphic; a second "graphics" member finds `created` set
                        // and adds its children to the same parent.
                        created = create(parsed, where);
                    }
                    // Children use the fields of the next level, so those of this graphic are not
                    // disturbed. While recording, `created` is a step and replay() turns it into
                    // the real parent.
                    readGraphics(fv, engine::Container::graphic(created), nesting + 1);
                } else if (key.unsafe_is_equal("text")) {
                    // Copied, because the view from string() lasts no longer than the piece.
                    parsed.text = std::string(string(fv, "expected the text as a string"));
                    parsed.hasText = true;
                } else if (key.unsafe_is_equal("height")) {
                    parsed.height = number(fv, "expected the text height as a number");
                } else if (key.unsafe_is_equal("rotation")) {
                    parsed.rotation = number(fv, "expected the text rotation as a number");
                } else if (key.unsafe_is_equal("regen")) {
                    parsed.regen =
                        std::string(string(fv, "expected the regen method's name as a string"));
                } else if (key.unsafe_is_equal("style")) {
                    // A position in the file's list, not the drawing's: with three styles read, 0
                    // to 2 are accepted. finish() translates it through styleMap_.
                    parsed.style = static_cast<std::uint32_t>(
                        integer(fv, "expected a style: a position in the drawing's \"styles\"", 0,
                                static_cast<std::int64_t>(styleMap_.size()) - 1));
                } else if (key.unsafe_is_equal("textStyle")) {
                    parsed.textStyle = static_cast<engine::Index>(integer(
                        fv, "expected a text style: a position in the drawing's \"textStyles\"", 0,
                        static_cast<std::int64_t>(textStyleCount()) - 1));
                } else if (key.unsafe_is_equal("cosmetic")) {
                    parsed.cosmetic = boolean(fv, "expected \"cosmetic\" to be true or false");
                } else if (key.unsafe_is_equal("properties")) {
                    readProperties(fv, parsed.properties);
                } else if (key.unsafe_is_equal("curve")) {
                    readCurve(fv, parsed);
                } else if (key.unsafe_is_equal("textFormat")) {
                    readTextFormat(fv, parsed);
                } else if (key.unsafe_is_equal("reference")) {
                    readReference(fv, parsed);
                } else {
                    skippedUnknown_ = true;
                }
            }
            if (!restart) break;
            bool ok = false;
            // The walk stopped in the middle of the object. Going back to its first field lets the
            // look-ups see the fields already passed.
            check(o.reset().get(ok));
            od::value fv;
            // A failed look-up leaves the iterator unusable: stop at the first one.
            for (const char* name : {"id", "type"}) {
                const auto e = o.find_field_unordered(name).get(fv);
                // An absent id or type is no error at this point: the graphic keeps the id {} and
                // the type "GRAPHIC" it started with.
                if (e == simdjson::NO_SUCH_FIELD) continue;
                if (e) grammar(e, parsed.offset);
                // The first letter is enough to tell the two names of the list apart.
                if (name[0] == 'i') {
                    readId(fv, parsed);
                } else {
                    readType(fv, parsed);
                }
            }
            // The look-ups have moved the iterator, so the second walk needs its own rewind.
            check(o.reset().get(ok));
            // The first pass may have collected lists already. In {"vertices": [a, b], "graphics":
            // [...], "id": 5} the second pass reads the vertices again, and without this the
            // graphic would get a, b, a, b.
            parsed.clearLists();
            prefetched = true;
        }
        // Without children the graphic is made here with all its fields at once. With children it
        // exists already, and create() emptied the lists, so finish() adds only what was read
        // since.
        if (created == engine::kNone) {
            create(parsed, where);
        } else {
            finish(parsed, created);  // the fields that came after the children
        }
    }

    // A recorder cannot ask the drawing, so it notes the question as a step ahead of the graphic's
    // own. Direct reading asks at once. Either way a used id is reported at the id and not at the
    // graphic.
    void readId(od::value& v, GraphicFields& parsed) {
        parsed.id = engine::GraphicId{
            static_cast<std::int32_t>(integer(v, "expected a graphic id: a positive 32-bit integer",
                                              1, std::numeric_limits<std::int32_t>::max()))};
        if (recording_)
            recording_->steps.push_back({Step::Kind::CheckId, {}, 0, 0, parsed.id, offsetOf(v)});
        else
            checkNewId(parsed.id, offsetOf(v));
        parsed.hasId = true;
    }

    // Finds duplicates only among graphics already made, which is enough because each id is
    // checked before its own graphic is added. Blocks' graphics share the same ids with the rest
    // of the drawing.
    void checkNewId(engine::GraphicId id, std::size_t at) const {
        if (drawing_.find(id) != engine::kNone)
            throw Fault{at, "expected a graphic id not used before (" + std::to_string(id.value()) +
                                " appears twice)"};
    }

    // A recorder answers with the number it was given when it was made, so that it does not read
    // the drawing while the main reader may be changing it.
    std::size_t textStyleCount() const {
        return recording_ ? recorderTextStyles_ : drawing_.textStyles().size();
    }

    void readType(od::value& v, GraphicFields& parsed) {
        // The common type is seen in the raw token, without copying it out: a token ends at
        // the next structural character, so only blanks can follow its closing quote.
        static constexpr std::string_view kPlain = "\"GRAPHIC\"";
        const std::string_view raw = v.raw_json_token();
        // The limit is tested because this path goes around string(): "GRAPHIC" has 7 bytes, and
        // under a smaller limit it must reach string() and be refused there. Behind the nine
        // characters of the quoted word only blanks may stand.
        if (raw.starts_with(kPlain) && limits_.maxStringBytes >= 7 &&
            raw.find_first_not_of(" \t\r\n", kPlain.size()) == std::string_view::npos) {
            parsed.setPlainType();
            parsed.hasType = true;
            return;
        }
        parsed.type.assign(string(v, "expected the graphic's type as a string"));
        if (parsed.type.empty()) fail(v, "expected a graphic type that is not empty");
        parsed.plainType = parsed.type == "GRAPHIC";
        parsed.hasType = true;
    }

    // Appends one entry each to `points` and `flags` per vertex. The two must stay equally long,
    // as plainLine() and finish() use one index for both.
    void readVertices(od::value& v, GraphicFields& parsed) {
        od::array a = array(v, "expected \"vertices\" to be an array of vertices");
        for (auto el : a) {
            od::value vv;
            check(std::move(el).get(vv));
            // Counted over the whole document, blocks and children included, and before the vertex
            // is stored, so the lists cannot outgrow the limit.
            if (++vertexCount_ > limits_.maxVertices)
                fail(vv, "expected at most " + std::to_string(limits_.maxVertices) + " vertices");
            static constexpr std::string_view kWhat =
                "expected a vertex: an array [x, y, z] or [x, y, z, flags]";
            od::array pa = array(vv, kWhat);
            double c[3] = {0, 0, 0};
            std::uint8_t flags = engine::vertexflag::kDefault;
            int n = 0;
            for (auto ce : pa) {
                // The common case first: a plain number.
                if (n < 3 && ce.get_double().get(c[n]) == simdjson::SUCCESS) {
                    // When the quick attempt fails, the element has not been consumed. It goes on
                    // to number(), which also takes the texts for infinities and NaN and words the
                    // error.
                    ++n;
                    continue;
                }
                od::value cv;
                check(std::move(ce).get(cv));
                if (n < 3) {
                    c[n] = number(cv, "expected a number for a vertex coordinate");
                } else if (n == 3) {
                    // The bound of 31 leaves the five lowest bits, so the cast to a byte loses
                    // nothing. [1, 2, 3, 8] stores the flags 8, while [1, 2, 3] keeps kDefault.
                    flags = static_cast<std::uint8_t>(
                        integer(cv, "expected vertex flags: an integer", 0, 31));
                } else {
                    fail(cv, "expected at most four elements in a vertex [x, y, z, flags]");
                }
                ++n;
            }
            // Reported at the vertex as a whole, since there is no element to point at where one
            // is lacking.
            if (n < 3) fail(vv, std::string(kWhat));
            parsed.points.push_back({c[0], c[1], c[2]});
            parsed.flags.push_back(flags);
        }
    }

    // {"kind": ..., and the values of that kind}: see the writer.
    void readCurve(od::value& v, GraphicFields& parsed) {
        // The null edge makes this a graphic's own curve: "fill" is accepted, and "points" and
        // "clockwise" count as unknown fields.
        readCurveInto(v, parsed.curve, nullptr);
        parsed.hasCurve = true;
    }

    // A curve's fields; with `edge`, also those of a fill's boundary edge.
    void readCurveInto(od::value& v, engine::Curve& c, engine::FillEdge* edge) {
        using engine::CurveKind;
        od::object o = object(v, "expected \"curve\" to be an object with its \"kind\"");
        // The curve may be left over from the last graphic of this level, and the lists below are
        // appended to, so it has to start empty.
        c = {};
        bool hasKind = false;
        auto point = [&](od::value& pv) { return readPoint(pv); };
        // Lists count against the vertices a file may hold, so that none grows without bound.
        auto counted = [&](od::value& at) {
            if (++vertexCount_ > limits_.maxVertices)
                fail(at, "expected at most " + std::to_string(limits_.maxVertices) + " vertices");
        };
        // Appends each number to `out` and counts it. A spline with 10 knots and 6 weights
        // therefore uses up 16 of the vertices allowed, besides its real ones.
        auto numbers = [&](od::value& lv, std::vector<double>& out) {
            od::array a = array(lv, "expected an array of numbers");
            for (auto el : a) {
                od::value nv;
                check(std::move(el).get(nv));
                counted(nv);
                out.push_back(number(nv, "expected a number"));
            }
        };
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value fv = field.value();
            if (key.unsafe_is_equal("kind")) {
                const std::string_view kind = string(fv, "expected the curve's kind as a string");
                static constexpr std::pair<std::string_view, CurveKind> kKinds[] = {
                    {"circle", CurveKind::Circle},     {"arc", CurveKind::Arc},
                    {"ellipse", CurveKind::Ellipse},   {"spline", CurveKind::Spline},
                    {"polyline", CurveKind::Polyline}, {"fill", CurveKind::Fill}};
                // Lowered again so that a second "kind" with an unknown name is refused and does
                // not pass on the strength of the first.
                hasKind = false;
                for (const auto& [name, k] : kKinds)
                    if (kind == name) c.kind = k, hasKind = true;
                if (!hasKind)
                    fail(fv,
                         "expected a curve kind: circle, arc, ellipse, spline, polyline or fill");
            } else if (key.unsafe_is_equal("radius")) {
                c.radius = number(fv, "expected the radius as a number");
            } else if (key.unsafe_is_equal("normal")) {
                c.normal = point(fv);
            } else if (key.unsafe_is_equal("major")) {
                c.major = point(fv);
            } else if (key.unsafe_is_equal("ratio")) {
                c.ratio = number(fv, "expected the axis ratio as a number");
            } else if (key.unsafe_is_equal("start")) {
                c.start = number(fv, "expected the start as a number");
            } else if (key.unsafe_is_equal("end")) {
                c.end = number(fv, "expected the end as a number");
            } else if (key.unsafe_is_equal("closed")) {
                c.closed = boolean(fv, "expected \"closed\" to be true or false");
            } else if (key.unsafe_is_equal("degree")) {
                // From 1 to 15, so it fits the byte it is stored in; the number of knots is not
                // compared with it here.
                c.degree = static_cast<std::uint8_t>(
                    integer(fv, "expected the degree as an integer from 1 to 15", 1, 15));
            } else if (key.unsafe_is_equal("flags")) {
                c.splineFlags = static_cast<std::uint16_t>(
                    integer(fv, "expected the spline flags as an integer", 0, 0xFFFF));
            } else if (key.unsafe_is_equal("knots")) {
                numbers(fv, c.knots);
            } else if (key.unsafe_is_equal("weights")) {
                numbers(fv, c.weights);
            } else if (key.unsafe_is_equal("bulges")) {
                numbers(fv, c.bulges);
            } else if (key.unsafe_is_equal("widths")) {
                numbers(fv, c.widths);
            } else if (key.unsafe_is_equal("fit")) {
                od::array a = array(fv, "expected \"fit\" to be an array of points");
                for (auto el : a) {
                    od::value pv;
                    check(std::move(el).get(pv));
                    counted(pv);
                    c.fit.push_back(point(pv));
                }
            } else if (key.unsafe_is_equal("startTangent")) {
                c.startTangent = point(fv);
            } else if (key.unsafe_is_equal("endTangent")) {
                c.endTangent = point(fv);
            } else if (key.unsafe_is_equal("fill") && !edge) {
                // Filled through `made` first and then handed over, because the curve shares its
                // fill through a pointer. The functions for points and numbers go along, so that
                // the fill's lists count against the same limit.
                auto made = std::make_shared<engine::Fill>();
                readFill(fv, *made, point, numbers);
                c.fill.fill = std::move(made);
            } else if (edge && key.unsafe_is_equal("points")) {
                // How many of the graphic's vertices belong to this edge; the points themselves
                // stand in the graphic's "vertices". finish() compares the fill's total with what
                // the graphic has.
                edge->vertices = static_cast<std::uint32_t>(integer(
                    fv, "expected the edge's count of points as an integer", 0, UINT32_MAX));
            } else if (edge && key.unsafe_is_equal("clockwise")) {
                edge->clockwise = boolean(fv, "expected \"clockwise\" to be true or false");
            } else {
                skippedUnknown_ = true;
            }
        }
        // These rules span several fields, which may come in any order, so they can be tested only
        // after the last one. An edge of kind fill fails the second test, because its "fill" is
        // not read.
        if (!hasKind) fail(v, "expected the curve's \"kind\"");
        if (c.kind == CurveKind::Fill && !c.fill.fill) fail(v, "expected the fill's \"fill\"");
        if (c.kind != CurveKind::Fill && c.fill.fill) fail(v, "expected \"fill\" only in a fill");
    }

    // {"kind": "hatch" | "wipeout" | "image", ...}: see the writer.
    template <class Point, class Numbers>
    void readFill(od::value& v, engine::Fill& f, Point& point, Numbers& numbers) {
        // The fields are written into `f` as they come. `numbers` is the caller's function and
        // counts what it reads, so pattern lines and values cannot go past the vertex limit
        // either.
        od::object o = object(v, "expected \"fill\" to be an object");
        for (auto fl : o) {
            od::field field;
            check(std::move(fl).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value fv = field.value();
            if (key.unsafe_is_equal("kind")) {
                const std::string_view kind = string(fv, "expected the fill's kind as a string");
                if (kind == "hatch")
                    f.kind = engine::FillKind::Hatch;
                else if (kind == "wipeout")
                    f.kind = engine::FillKind::Wipeout;
                else if (kind == "image")
                    f.kind = engine::FillKind::Image;
                else
                    fail(fv, "expected a fill kind: hatch, wipeout or image");
            } else if (key.unsafe_is_equal("solid")) {
                f.solid = boolean(fv, "expected \"solid\" to be true or false");
            } else if (key.unsafe_is_equal("pattern")) {
                f.pattern = std::string(string(fv, "expected the pattern's name as a string"));
            } else if (key.unsafe_is_equal("file")) {
                f.file = std::string(string(fv, "expected the picture's file as a string"));
            } else if (key.unsafe_is_equal("values")) {
                std::vector<double> values;
                numbers(fv, values);
                // The five stand by position: angle, scale, type, double and island style. One
                // more or fewer would shift their meaning, so the count must be exact.
                if (values.size() != 5) fail(fv, "expected five pattern values");
                f.patternAngle = values[0];
                f.patternScale = values[1];
                // Held to 0 to 2 before the narrowing, so a 5 becomes 2 and a -1 becomes 0. The
                // same is done for the island style below.
                f.patternType = static_cast<std::uint8_t>(std::clamp(values[2], 0.0, 2.0));
                f.patternDouble = values[3] != 0;
                f.islandStyle = static_cast<std::uint8_t>(std::clamp(values[4], 0.0, 2.0));
            } else if (key.unsafe_is_equal("normal")) {
                f.normal = point(fv);
            } else if (key.unsafe_is_equal("origin")) {
                f.origin = point(fv);
            } else if (key.unsafe_is_equal("u")) {
                f.u = point(fv);
            } else if (key.unsafe_is_equal("v")) {
                f.v = point(fv);
            } else if (key.unsafe_is_equal("size")) {
                std::vector<double> size;
                numbers(fv, size);
                // Width first, then height. The list is read through numbers() and not
                // readPoint(), as it has no third value.
                if (size.size() != 2) fail(fv, "expected the picture's size as two numbers");
                f.pixelsWide = size[0];
                f.pixelsHigh = size[1];
            } else if (key.unsafe_is_equal("lines")) {
                od::array a = array(fv, "expected \"lines\" to be an array of pattern lines");
                for (auto el : a) {
                    od::value lv;
                    check(std::move(el).get(lv));
                    std::vector<double> values;
                    numbers(lv, values);
                    if (values.size() < 5)
                        fail(lv, "expected a pattern line: angle, base x, y, offset x, y, dashes");
                    // [45, 0, 0, 1, 1, 0.5, -0.25] becomes angle 45, base (0, 0), offset (1, 1)
                    // and the dashes 0.5 and -0.25. Exactly five values are accepted too and give
                    // an empty list of dashes; fewer have been refused, so begin() + 5 is within
                    // the vector.
                    f.lines.push_back({values[0],
                                       {values[1], values[2], 0},
                                       {values[3], values[4], 0},
                                       {values.begin() + 5, values.end()}});
                }
            } else if (key.unsafe_is_equal("paths")) {
                od::array a = array(fv, "expected \"paths\" to be an array of boundaries");
                for (auto el : a) {
                    od::value pv;
                    check(std::move(el).get(pv));
                    // The path is added first and filled in place. On a fault it stays behind half
                    // filled, but then the whole reading ends.
                    readFillPath(pv, f.paths.emplace_back());
                }
            } else {
                skippedUnknown_ = true;
            }
        }
    }

    void readFillPath(od::value& v, engine::FillPath& path) {
        // A boundary without "edges" is accepted and stays empty. The edges keep their order in
        // the file, which is also the order in which they take the graphic's vertices.
        od::object o = object(v, "expected a boundary: an object with \"edges\"");
        for (auto fl : o) {
            od::field field;
            check(std::move(fl).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value fv = field.value();
            if (key.unsafe_is_equal("flags")) {
                path.flags = static_cast<std::uint32_t>(
                    integer(fv, "expected the boundary's flags as an integer", 0, UINT32_MAX));
            } else if (key.unsafe_is_equal("edges")) {
                od::array a = array(fv, "expected \"edges\" to be an array of curves");
                for (auto el : a) {
                    od::value ev;
                    check(std::move(el).get(ev));
                    // The reference stays good during the call, since reading an edge does not
                    // read another fill and so adds nothing to this list.
                    engine::FillEdge& edge = path.edges.emplace_back();
                    // (An edge takes no "fill": one of kind fill is refused for the lack.)
                    readCurveInto(ev, edge.curve, &edge);
                }
            } else {
                skippedUnknown_ = true;
            }
        }
    }

    // {"align": ..., and the values that differ from a plain text's}: see the writer. The
    // drawing checks the values when the text takes them.
    void readTextFormat(od::value& v, GraphicFields& parsed) {
        od::object o = object(v, "expected \"textFormat\" to be an object");
        engine::TextFormat& f = parsed.textFormat;
        // Only the values that differ from the defaults are written in the file, so leftovers of
        // an earlier text would pass for values of this one.
        f = {};
        auto small = [&](od::value& iv, std::string_view what, int hi) {
            return static_cast<std::uint8_t>(integer(iv, what, 0, hi));
        };
        for (auto field : o) {
            od::field kv;
            check(std::move(field).get(kv));
            const od::raw_json_string key = keyOf(kv);
            od::value fv = kv.value();
            if (key.unsafe_is_equal("align")) {
                // The bound passed to small() is what keeps the cast within the values the message
                // names; it has to move along when an alignment is added.
                f.align = static_cast<engine::TextAlign>(
                    small(fv, "expected the text's alignment as an integer from 0 to 5", 5));
            } else if (key.unsafe_is_equal("baseline")) {
                f.baseline = static_cast<engine::TextBaseline>(
                    small(fv, "expected the text's baseline as an integer from 0 to 3", 3));
            } else if (key.unsafe_is_equal("alignPoint")) {
                f.alignPoint = readPoint(fv, "expected the alignment point: an array [x, y, z]");
            } else if (key.unsafe_is_equal("widthFactor")) {
                f.widthFactor = number(fv, "expected the width factor as a number");
            } else if (key.unsafe_is_equal("oblique")) {
                f.oblique = number(fv, "expected the oblique angle as a number");
            } else if (key.unsafe_is_equal("paragraphs")) {
                f.paragraphs = boolean(fv, "expected \"paragraphs\" to be true or false");
            } else if (key.unsafe_is_equal("attachment")) {
                f.attachment = small(fv, "expected the attachment as an integer from 1 to 9", 9);
            } else if (key.unsafe_is_equal("referenceWidth")) {
                f.referenceWidth = number(fv, "expected the reference width as a number");
            } else if (key.unsafe_is_equal("lineSpacing")) {
                f.lineSpacing = number(fv, "expected the line spacing as a number");
            } else if (key.unsafe_is_equal("lineSpacingStyle")) {
                f.lineSpacingStyle =
                    small(fv, "expected the line spacing style as an integer, 1 or 2", 2);
            } else if (key.unsafe_is_equal("content")) {
                // Kept apart from the graphic's "text": finish() hands it over inside the format
                // and not with the extra data.
                f.content = std::string(string(fv, "expected the text's content as a string"));
            } else {
                skippedUnknown_ = true;
            }
        }
        parsed.hasTextFormat = true;
    }

    // {"block": name, and the values that differ from a plain reference's}: see the writer.
    void readReference(od::value& v, GraphicFields& parsed) {
        od::object o = object(v, "expected \"reference\" to be an object with its \"block\"");
        engine::BlockReference& r = parsed.reference;
        // Starts from a plain reference, which the fields of the file then change one by one.
        r = {};
        bool hasBlock = false;
        for (auto f : o) {
            od::field field;
            check(std::move(f).get(field));
            const od::raw_json_string key = keyOf(field);
            od::value fv = field.value();
            if (key.unsafe_is_equal("block")) {
                // Only the name is kept. The block may be defined later in the file, so its
                // position is looked up in end().
                parsed.referenceBlock = std::string(string(fv, "expected the block's name"));
                hasBlock = true;
            } else if (key.unsafe_is_equal("scale")) {
                r.scale = readPoint(fv);
            } else if (key.unsafe_is_equal("normal")) {
                r.normal = readPoint(fv);
            } else if (key.unsafe_is_equal("rotation")) {
                r.rotation = number(fv, "expected the reference's rotation as a number");
            } else if (key.unsafe_is_equal("columns") || key.unsafe_is_equal("rows")) {
                const bool columns = key.unsafe_is_equal("columns");
                // The bound applies to each of the two, so a reference makes at most 32767 x 32767
                // cells, a little over a billion.
                const auto n = static_cast<std::int32_t>(
                    integer(fv, "expected a count of columns or rows from 1 to 32767", 1, 32767));
                (columns ? r.columns : r.rows) = n;
            } else if (key.unsafe_is_equal("columnSpacing")) {
                r.columnSpacing = number(fv, "expected the column spacing as a number");
            } else if (key.unsafe_is_equal("rowSpacing")) {
                r.rowSpacing = number(fv, "expected the row spacing as a number");
            } else {
                skippedUnknown_ = true;
            }
        }
        if (!hasBlock) fail(v, "expected the reference's \"block\"");
        parsed.hasReference = true;
    }

    // References name blocks that may come after them: they find their blocks at the end.
    void end() override {
        // This pass gives every reference its block. The counting below needs them all set, since
        // a block may hold references that were read after the one being counted; hence the second
        // loop.
        for (PendingReference& p : pendingReferences_) {
            p.reference.block = drawing_.findBlock(p.block);
            if (p.reference.block == engine::kNone)
                throw Fault{p.offset, "expected a block named \"" + p.block +
                                          "\" in the drawing's \"blocks\", which the graphic "
                                          "refers to"};
            try {
                // The drawing may refuse the values of the reference; the fault then points at the
                // graphic, whose offset was kept for that.
                drawing_.setReference(p.graphic, p.reference);
            } catch (const engine::EngineError& e) {
                throw Fault{p.offset, e.what()};
            }
        }
        // References multiply what a file holds, as DXF inserts do: a small file must not make
        // a drawing too large to draw.
        const std::int64_t budget = std::int64_t{1'000'000} + 16 * static_cast<std::int64_t>(size_);
        // The graphics each block makes, -1 for not counted yet. It is shared by all the calls
        // below, so a block placed a thousand times is walked only once.
        std::vector<std::int64_t> sizes(drawing_.blocks().size(), -1);
        // Marks the blocks on the path now being walked, by which placedBy() notices a block that
        // contains itself.
        std::vector<char> open(drawing_.blocks().size(), 0);
        std::int64_t made = 0;
        for (const PendingReference& p : pendingReferences_) {
            // root() leads from a child graphic up to the one that stands in a container of its
            // own, so references nested in top-level graphics are counted here as well.
            if (drawing_.containerOf(drawing_.root(p.graphic)).kind !=
                engine::Container::Kind::TopLevel)
                continue;  // in a block: counted where the block is placed
            // A reference with 3 columns and 2 rows to a block of 4 graphics counts 6 x (1 + 4) =
            // 30: in each cell the block's graphics and one more for the reference.
            const engine::BlockReference& r = *drawing_.reference(p.graphic);
            made = std::min(kMost,
                            made + cellsOf(r) * (1 + placedBy(r.block, 0, sizes, open, p.offset)));
            if (made > budget)
                throw Fault{p.offset, "expected block references that make at most " +
                                          std::to_string(budget) +
                                          " graphics from a file of this size"};
        }
        pendingReferences_.clear();
    }

    // The ceiling at which placedBy() stops counting. Two such numbers still add up well within 64
    // bits, so its sums need no test for overflow.
    static constexpr std::int64_t kMost = std::int64_t{1} << 50;
    // Widened before the multiplication, so the product is formed in 64 bits.
    static std::int64_t cellsOf(const engine::BlockReference& r) {
        return std::int64_t{r.columns} * std::int64_t{r.rows};
    }

    // The graphics one reference to block b makes (saturating; a block inside itself counts
    // nothing), refusing references nested deeper than the reading allows.
    std::int64_t placedBy(engine::Index b, int depth, std::vector<std::int64_t>& sizes,
                          std::vector<char>& open, std::size_t offset) {
        // A known size is returned before anything else, so neither the depth nor the path matters
        // for a block that has been walked.
        if (sizes[b] >= 0) return sizes[b];
        // The block is already being walked further up, so it contains itself. Answering 0 ends
        // the recursion.
        if (open[b]) return 0;
        if (depth > limits_.maxNesting)
            throw Fault{offset, "expected block references nested at most " +
                                    std::to_string(limits_.maxNesting) + " deep"};
        open[b] = 1;
        std::int64_t total = 0;
        const auto roots = drawing_.children(engine::Container::block(b));
        // Child graphics are walked with a list on the heap, and only references to other blocks
        // go through recursion, whose depth was tested above.
        std::vector<engine::Index> stack(roots.begin(), roots.end());
        while (!stack.empty()) {
            const engine::Index g = stack.back();
            stack.pop_back();
            std::int64_t n = 1;
            if (const engine::BlockReference* r = drawing_.reference(g);
                r && r->block != engine::kNone) {
                const std::int64_t inner = placedBy(r->block, depth + 1, sizes, open, offset);
                // The number of cells is held to kMost / (1 + inner) before the multiplication, so
                // the product cannot pass kMost. With inner 4 and 6 cells it is 5 x 6 = 30.
                n = std::min(kMost, (1 + inner) * std::min(cellsOf(*r), kMost / (1 + inner)));
            }
            total = std::min(kMost, total + n);
            // The children of a graphic are placed with it, so they are counted too, and a
            // reference among them is followed like any other.
            const auto kids = drawing_.children(engine::Container::graphic(g));
            stack.insert(stack.end(), kids.begin(), kids.end());
        }
        // Lowered again on the way out: the mark means "on the current path", and a block used
        // twice side by side is not one inside itself.
        open[b] = 0;
        sizes[b] = total;
        return total;
    }

    // Makes the graphic from the fields read so far and returns what its children and finish()
    // name it by: its index in the drawing or, while recording, the position of its step.
    // Afterwards the lists in `parsed` are empty and ready for the fields that follow the
    // children.
    engine::Index create(GraphicFields& parsed, engine::Container where) {
        if (recording_) {
            // The two tests separate what a line's ends describe completely from all else. Such a
            // line is stored as two points, which spares a copy of all the fields for each of
            // them.
            if (plainLine(parsed) && onlyVertices(parsed)) {
                // Refers to its ends by the position of the first. After three lines `ends` holds
                // 6 points, so this step gets 6 and its ends become entries 6 and 7. The step has
                // to be added before the points, or the position would be past them.
                recording_->steps.push_back({Step::Kind::Line, where,
                                             static_cast<std::uint32_t>(recording_->ends.size()), 0,
                                             parsed.id, parsed.offset});
                recording_->ends.push_back(parsed.points[0]);
                recording_->ends.push_back(parsed.points[1]);
            } else {
                // The id and offset are left empty in the step because the copy of the fields
                // carries both. The copy must be made before clearLists() below.
                recording_->steps.push_back(
                    {Step::Kind::Create, where, recording_->keep(parsed), 0, {}, 0});
            }
            // What finish() leaves of the fields, for the fields that follow the children.
            parsed.clearLists();
            // The step just added is the last, so its position is the size less one.
            return static_cast<engine::Index>(recording_->steps.size() - 1);
        }
        try {
            engine::Index g;
            if (plainLine(parsed)) {
                g = drawing_.addLine(where, parsed.points[0], parsed.points[1], parsed.id);
                // addLine() has taken both ends already. Left in the list they would be added a
                // second time by finish(), which goes by the number of points.
                parsed.points.clear();
            } else {
                g = drawing_.addGraphic(where, parsed.type, parsed.id);
            }
            // Called for lines as well: a plain line may still have a style, a text or properties
            // that addLine() knows nothing of.
            finish(parsed, g);
            return g;
        } catch (const engine::EngineError& e) {
            throw Fault{parsed.offset, e.what()};
        }
    }

    // Two points with default flags and the common type. The size is tested before the flags are
    // looked at, and `flags` has one entry per point, so both exist by then.
    static bool plainLine(const GraphicFields& parsed) {
        return parsed.plainType && parsed.points.size() == 2 &&
               parsed.flags[0] == engine::vertexflag::kDefault &&
               parsed.flags[1] == engine::vertexflag::kDefault;
    }

    // Whether finish() would give the graphic nothing but its vertices: every other field is as
    // a graphic begins.
    bool onlyVertices(GraphicFields& parsed) {
        // These four differ from graphic to graphic without mattering to finish(), so they are
        // made equal before the comparison.
        blank_.id = parsed.id;
        blank_.hasId = parsed.hasId;
        blank_.hasType = parsed.hasType;
        blank_.offset = parsed.offset;
        // The vertices are swapped out, so that the comparison sees empty lists, and swapped back
        // after it. Nothing is copied, and the two held lists are empty again between calls, which
        // the next comparison depends on.
        std::swap(parsed.points, heldPoints_);
        std::swap(parsed.flags, heldFlags_);
        // Compares every member, so a field added to GraphicFields is taken into account without a
        // change here, provided that it starts out as in a new GraphicFields.
        const bool only = parsed == blank_;
        std::swap(parsed.points, heldPoints_);
        std::swap(parsed.flags, heldFlags_);
        return only;
    }

    // Everything but the type and id, which the graphic was made with.
    void finish(GraphicFields& parsed, engine::Index g) {
        // Called by a recorder only for fields after the children, as create() notes the earlier
        // ones in its own step. Here `g` is the position of the step that made the graphic.
        if (recording_) {
            recording_->steps.push_back(
                {Step::Kind::Finish, {}, recording_->keep(parsed), g, {}, 0});
            parsed.clearLists();
            return;
        }
        try {
            // Room for exactly the vertices read: room grown by doubling would leave holes
            // that make the drawing's arrays outgrow the counts announced, and move them.
            if (!parsed.points.empty())
                drawing_.reserveVertices(
                    g, static_cast<std::uint32_t>(drawing_.vertexCount(g) + parsed.points.size()));
            // Added to whatever the graphic has, so vertices given before and after the children
            // end up in one list, in the order of the file.
            for (std::size_t i = 0; i < parsed.points.size(); ++i)
                drawing_.addVertex(g, parsed.points[i], parsed.flags[i]);
            parsed.points.clear();
            parsed.flags.clear();
            // The extra data is made only for a graphic that has some, as most have none.
            if (parsed.hasText || !parsed.regen.empty() || !parsed.properties.empty() ||
                parsed.height != 0 || parsed.rotation != 0) {
                engine::GraphicExtra& extra = drawing_.ensureExtra(g);
                if (parsed.hasText) extra.text = std::move(parsed.text);
                // Height and rotation are written whenever there is extra data. clearLists() keeps
                // both in `parsed`, so a text that follows the children does not set them back to
                // 0.
                extra.textHeight = parsed.height;
                extra.rotation = parsed.rotation;
                if (!parsed.regen.empty()) extra.regenMethod = std::move(parsed.regen);
                for (const auto& p : parsed.properties.items())
                    extra.properties.set(p.name, p.value);
            }
            if (parsed.cosmetic) drawing_.setCosmetic(g, true);
            // Comes after the vertices have been added, since it compares with what the graphic
            // really has, and before the curve is moved away. An edge list asking for 12 points in
            // a graphic of 10 vertices is refused here.
            if (parsed.hasCurve && parsed.curve.fill.fill &&
                engine::fillVertexCount(*parsed.curve.fill.fill) != drawing_.vertexCount(g))
                throw Fault{parsed.offset,
                            "expected the fill's edges to take the graphic's vertices"};
            if (parsed.hasCurve) drawing_.setCurve(g, std::move(parsed.curve));
            // The reference is only queued: its block is known by name and may not exist yet.
            // end() resolves it, so the reading is not complete without that call.
            if (parsed.hasReference)
                pendingReferences_.push_back(
                    {g, std::move(parsed.referenceBlock), parsed.reference, parsed.offset});
            // Style 0 leaves the graphic as it was made. Any other goes through the map: with
            // styleMap_ {0, 4, 2}, style 1 of the file is style 4 of the drawing.
            if (parsed.style != 0) drawing_.setStyleIndex(g, styleMap_[parsed.style]);
            if (parsed.textStyle != 0) drawing_.setTextStyle(g, parsed.textStyle);
            if (parsed.hasTextFormat) drawing_.setTextFormat(g, std::move(parsed.textFormat));
            // Leaves the fields as create() does while recording, so the second part of a graphic
            // with children starts from the same state in both ways of reading.
            parsed.clearLists();
        } catch (const engine::EngineError& e) {
            throw Fault{parsed.offset, e.what()};
        }
    }

    // --- layouts ----------------------------------------------------------------------------

    void readLayouts(od::value& v) {
        // Collected apart and handed to the drawing in one go, so a fault in one layout leaves the
        // drawing's layouts untouched.
        std::vector<engine::Layout> layouts;
        readEntries(v, "layouts", [&](od::object& o, std::size_t) {
            engine::Layout& l = layouts.emplace_back();
            for (auto f : o) {
                od::field field;
                check(std::move(f).get(field));
                const od::raw_json_string key = keyOf(field);
                od::value fv = field.value();
                if (key.unsafe_is_equal("name")) {
                    l.name = std::string(string(fv, "expected the layout's name as a string"));
                } else if (key.unsafe_is_equal("block")) {
                    l.block = std::string(string(fv, "expected the layout's block as a string"));
                } else if (key.unsafe_is_equal("order")) {
                    l.order = static_cast<int>(integer(
                        fv, "expected the layout's tab as an integer", INT32_MIN, INT32_MAX));
                } else if (key.unsafe_is_equal("viewports")) {
                    od::array a = array(fv, "expected \"viewports\" to be an array");
                    for (auto el : a) {
                        od::value vv;
                        check(std::move(el).get(vv));
                        od::array values = array(vv, "expected a viewport: eight numbers");
                        double n[8] = {};
                        std::size_t count = 0;
                        for (auto nv : values) {
                            od::value x;
                            check(std::move(nv).get(x));
                            // Tested before the store, so a ninth number is refused and not
                            // written past the array.
                            if (count >= 8) fail(x, "expected a viewport: eight numbers");
                            n[count++] = number(x, "expected a number");
                        }
                        if (count != 8) fail(vv, "expected a viewport: eight numbers");
                        // The eight numbers are two points in the plane, each followed by two
                        // single values. [1, 2, 3, 4, 5, 6, 7, 8] becomes the point (1, 2), then 3
                        // and 4, the point (5, 6), then 7 and 8; both points get 0 as z.
                        l.viewports.push_back(
                            {{n[0], n[1], 0}, n[2], n[3], {n[4], n[5], 0}, n[6], n[7]});
                    }
                } else {
                    skippedUnknown_ = true;
                }
            }
        });
        drawing_.setLayouts(std::move(layouts));
    }

    // --- blocks -----------------------------------------------------------------------------

    void readBlocks(od::value& v) {
        od::array a = array(v, "expected \"blocks\" to be an array of blocks");
        for (auto el : a) {
            od::value bv;
            check(std::move(el).get(bv));
            const std::size_t at = offsetOf(bv);
            od::object o = object(bv, "expected a block: an object with \"name\" and \"graphics\"");
            od::value nv;
            // The name is looked up wherever it stands in the object, because the block has to
            // exist before its graphics can go into it.
            const auto e = o.find_field_unordered("name").get(nv);
            if (e == simdjson::NO_SUCH_FIELD) throw Fault{at, "expected \"name\" in a block"};
            check(e);
            std::string name(string(nv, "expected the block's name as a string"));
            if (name.empty()) fail(nv, "expected a block name that is not empty");
            engine::Index b = engine::kNone;
            try {
                // The block is made empty and filled below. A name the drawing refuses is reported
                // at the name itself.
                b = drawing_.addEmptyBlock(name);
            } catch (const engine::EngineError& err) {
                fail(nv, "expected block names to differ (" + std::string(err.what()) + ")");
            }
            bool ok = false;
            // The look-up moved the iterator, so the walk over the fields has to start over;
            // otherwise a "graphics" that stands before the name would be passed by.
            check(o.reset().get(ok));
            for (auto f : o) {
                od::field field;
                check(std::move(f).get(field));
                const od::raw_json_string key = keyOf(field);
                od::value fv = field.value();
                if (key.unsafe_is_equal("graphics")) {
                    // Nesting starts at 0 again in each block. These graphics are read straight
                    // into the drawing, and they count towards the same limits as the top-level
                    // ones.
                    readGraphics(fv, engine::Container::block(b), 0);
                } else if (!key.unsafe_is_equal("name")) {
                    // The name was read above and is recognised here, so that it does not count as
                    // an unknown field and cause a second parse.
                    skippedUnknown_ = true;
                }
            }
        }
    }

    // The callback stops the reading by answering false. That is thrown as Cancelled and not as a
    // Fault, since nothing is wrong with the document. With no callback set nothing happens.
    void reportProgress(std::size_t offset) {
        if (progress_ &&
            !progress_(static_cast<std::int64_t>(offset), static_cast<std::int64_t>(size_)))
            throw Cancelled("reading was cancelled");
    }

    // Holds one document at a time, and the buffer into which strings are unescaped. Every open()
    // takes it over from the piece before.
    od::parser parser_;
    simdjson::dom::parser validator_;
    const char* base_ = nullptr;  // the piece being read
    std::size_t pieceSize_ = 0;
    std::size_t pieceOffset_ = 0;
    std::size_t size_;  // of the whole document
    std::size_t firstToken_;
    // The most levels of JSON the parser accepts, worked out from the limit on child graphics.
    std::size_t depth_;
    engine::Drawing& drawing_;
    const Limits& limits_;
    const Progress& progress_;
    // Raised wherever a field is not recognised and lowered by validateSkipped(), or by record()
    // before a new run. It speaks of the piece now open.
    bool skippedUnknown_ = false;
    bool sawGraphics_ = false;
    // All graphics read so far, children and those in blocks included. In a recorder it covers
    // only what that recorder has read.
    std::int64_t graphicCount_ = 0;
    // Counts vertices and also the numbers and fit points listed in curves and fills.
    std::int64_t vertexCount_ = 0;
    std::int64_t graphicsBefore_ = 0, verticesBefore_ = 0;  // read before the graphics array
    std::size_t announcedGraphics_ = 0, announcedVertices_ = 0;
    std::vector<std::unique_ptr<GraphicFields>> parsedLevels_;
    // A reference that waits for its block: the graphic it belongs to, the block's name and the
    // place to report if there is no such block.
    struct PendingReference {
        engine::Index graphic;
        std::string block;
        engine::BlockReference reference;
        std::size_t offset;
    };
    std::vector<PendingReference> pendingReferences_;
    // The drawing's position of each of the file's styles; style 0 is the default.
    std::vector<std::uint32_t> styleMap_{0};
    // A recorder's: the run being read, and the drawing's text styles when it was made.
    Run* recording_ = nullptr;
    std::size_t recorderTextStyles_ = 0;
    GraphicFields blank_;  // as a graphic begins, but for what onlyVertices() sets
    // Empty except during onlyVertices(), which parks the vertices here and in heldFlags_.
    std::vector<engine::Point3> heldPoints_;
    std::vector<std::uint8_t> heldFlags_;
    // Replaying: what each step of a run made.
    std::vector<engine::Index> made_;
};

}  // namespace

namespace QXD_READER_BUILD {
// The one entry into this build's namespace; the Reader itself stays hidden behind PieceReader.
// The drawing, the options and the progress callback are kept by reference, so they must live as
// long as the reader and its recorders.
std::unique_ptr<PieceReader> makeReader(engine::Drawing& drawing, const ReadOptions& options,
                                        const Progress& progress, std::uint64_t size,
                                        std::uint64_t firstToken) {
    return std::make_unique<Reader>(drawing, options, progress, size, firstToken);
}
}  // namespace QXD_READER_BUILD

}  // namespace quillex::file::detail
