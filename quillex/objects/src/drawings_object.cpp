#include <filesystem>

#include "classes.h"
#include "convert.h"
#include "fileaccess.h"
#include "quillex/file/formats.h"

namespace quillex::objects {

std::span<const Member<DrawingsObject>> DrawingsObject::members() {
    using D = DrawingsObject;
    static const Member<D> table[] = {
        {.name = "Add", .get = &D::add, .maxArgs = 1, .argTypes = "s"},
        {.name = "Open", .get = &D::open, .minArgs = 1, .maxArgs = 3, .argTypes = "sb"},
        {.name = "CloseAll", .get = &D::closeAll},
        {.name = "Count", .get = &D::count, .property = "i", .signalled = true},
        {.name = "Item", .get = &D::item, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

namespace {
// Parametric graphics show what their regen method makes now; a method that is missing or
// fails leaves the children the file held. A name that is registered as a class of another
// kind is refused, and the drawing's one warning says for which graphic, naming the class.
void regenerateAll(const SessionPtr& s, engine::DrawingId id) {
    std::string refusal;
    std::size_t moreRefused = 0;
    std::vector<engine::GraphicId> parametric;
    {
        engine::Drawing* d = s->app.drawing(id);
        if (!d) return;
        const auto records = d->records();
        for (engine::Index g = 0; g < records.size(); ++g)
            if (records[g].drawn() && d->isParametric(g)) parametric.push_back(records[g].id);
    }
    std::size_t done = 0;
    for (const engine::GraphicId gid : parametric) {
        // Each regeneration may take a plug-in's time: the host answers meanwhile. The drawing
        // is open by now, so a cancel has nothing left to stop.
        if ((++done & 0xFF) == 0)
            file::tellThreadProgress(static_cast<std::int64_t>(done),
                                     static_cast<std::int64_t>(parametric.size()));
        engine::Drawing* d = s->app.drawing(id);
        if (!d) return;
        const engine::Index g = d->find(gid);
        if (g == engine::kNone) continue;
        s->regenRefusal.clear();
        try {
            engine::Application::Busy busy(s->app);
            d->regenerate(g);
        } catch (...) {
        }
        if (s->regenRefusal.empty()) continue;
        if (refusal.empty())
            refusal = std::move(s->regenRefusal);
        else
            ++moreRefused;
    }
    if (refusal.empty()) return;
    if (moreRefused == 1) refusal += "; 1 more graphic names a class that is no regen method";
    if (moreRefused > 1)
        refusal += "; " + std::to_string(moreRefused) +
                   " more graphics name classes that are no regen methods";
    if (const engine::Drawing* d = s->app.drawing(id))
        refusal = "\"" + d->title() + "\": " + refusal;
    file::warnThisThread(refusal);
}

// Keeps the warnings of one read and its regenerations for the drawing's Warning, and passes
// each on to whoever listened before (the host's window, stderr).
class KeptWarnings {
  public:
    KeptWarnings()
        : previous_(file::setThreadWarn([this](const std::string& w) {
              if (!text.empty()) text += '\n';
              text += w;
              if (previous_) previous_(w);
          })) {}
    ~KeptWarnings() { file::setThreadWarn(std::move(previous_)); }
    KeptWarnings(const KeptWarnings&) = delete;
    KeptWarnings& operator=(const KeptWarnings&) = delete;

    std::string text;

  private:
    file::Warn previous_;
};
}  // namespace

Variant DrawingsObject::add(Args& a) {
    const std::string_view m = a.where();
    s_->checkAlive(m);
    std::string templatePath;
    if (a.given(0) && !a[0].isEmpty()) templatePath = argFileName(a, 0);
    engine::DrawingId id;
    if (templatePath.empty()) {
        id = s_->app.addDrawing().id();
    } else {
        KeptWarnings warnings;
        auto d = std::make_unique<engine::Drawing>();
        readDrawingFrom(templatePath, *d, m);
        // A drawing made from a template is new: untitled, without a file.
        engine::Drawing& fresh = s_->app.adopt(std::move(d));
        fresh.setTitle(s_->app.nextUntitledTitle());
        fresh.setModified(false);
        id = fresh.id();
        regenerateAll(s_, id);
        if (!warnings.text.empty()) s_->openingWarnings[id] = std::move(warnings.text);
    }
    return Variant(std::make_shared<DrawingObject>(s_, id));
}

Variant DrawingsObject::open(Args& a) {
    const std::string_view m = a.where();
    s_->checkAlive(m);
    const std::string path = argFileName(a, 0);
    const bool readOnly = argBool(a, 1, false);
    if (path.empty()) fail(m, "no file name was given");
    KeptWarnings warnings;
    auto d = std::make_unique<engine::Drawing>();
    readDrawingFrom(path, *d, m);
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    d->setPath(ec ? path : absolute.lexically_normal().string());
    d->setTitle(std::filesystem::path(path).filename().string());
    d->setReadOnly(readOnly);
    d->setModified(false);
    const engine::DrawingId id = s_->app.adopt(std::move(d)).id();
    regenerateAll(s_, id);
    if (engine::Drawing* opened = s_->app.drawing(id)) opened->setModified(false);
    if (!warnings.text.empty()) s_->openingWarnings[id] = std::move(warnings.text);
    return Variant(std::make_shared<DrawingObject>(s_, id));
}

Variant DrawingsObject::closeAll(Args& a) {
    s_->checkAlive(a.where());
    s_->bindings.clear();
    s_->openingWarnings.clear();
    s_->app.closeAll();
    return {};
}

Variant DrawingsObject::count(Args& a) {
    s_->checkAlive(a.where());
    return Variant(static_cast<std::int32_t>(s_->app.drawingCount()));
}

Variant DrawingsObject::item(Args& a) {
    const std::string_view m = a.where();
    s_->checkAlive(m);
    const std::int32_t i = argInteger(a, 0);
    // Indices start at 0: with three drawings open, 0 to 2 are accepted. The sign is tested before
    // the cast to an unsigned type.
    if (i < 0 || static_cast<std::size_t>(i) >= s_->app.drawingCount())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<DrawingObject>(s_, s_->app.drawingAt(i).id()));
}

}  // namespace quillex::objects
