// The page members of the contract: the host loads the page from a graphic, shows it, saves
// it back and discards it, in that order, for one graphic at a time.

#include "automation/error.h"
#include "graphicprops.h"
#include "hostrefs/objects.h"
#include "pagewindow.h"
#include "params.h"
#include "platform/windowhelpers.h"
#include "regen.h"

namespace dayglyph {

using automation::Args;
using automation::Variant;

namespace {

constexpr char16_t kPlainGraphic[] = u"GRAPHIC";

// Fills the window from the graphic; what cannot be read or converted is left out.
void load(frmCoordText& w, const host::Graphic& g) {
    platform::skipOnFailure([&] {
        const Variant style = propertyValue(g, u"CoordType");
        if (style.isEmpty()) return;
        const std::int16_t k = style.toI2();
        if (k >= 0 && k < static_cast<std::int16_t>(w.CoordType.size()))
            w.CoordType[static_cast<std::size_t>(k)]->setChecked(true);
    });
    platform::skipOnFailure([&] {
        const Variant height = propertyValue(g, u"TextHeight");
        w.TxtHeight->setText(QString::fromStdU16String(height.toString()));
    });
}

// Writes the window into the graphic, stopping at the first failure; what was written stays.
bool save(const frmCoordText& w, const host::Graphic& g) {
    const int style = w.CheckedStyle();
    if (style < 0) return false;
    setPropertyValue(g, u"CoordType", Variant(static_cast<std::int16_t>(style)));
    const double height = Variant(w.TxtHeight->text().toStdU16String()).toR8();
    setPropertyValue(g, u"TextHeight", Variant(height));
    return true;
}

}  // namespace

Variant Regen::PageControls(Args& a) {
    try {
        const host::RegenMethod method(objectParam(a, 0));
        const host::Graphic g(objectParam(a, 1));
        requireParams(a, 4);
        const bool saving = booleanParam(a, 3);
        const std::u16string type = g.Type();
        const std::u16string name = method.Name();
        if (type != kPlainGraphic && type != name) return Variant(false);
        frmCoordText& w = page::ensure();
        if (saving) return Variant(save(w, g));
        load(w, g);
        return Variant(true);
    } catch (...) {
        return Variant(false);
    }
}

Variant Regen::PropertyPages(Args& a) {
    requireParams(a, 1);
    return Variant(!page::show());
}

Variant Regen::PageDone(Args& a) {
    requireParams(a, 1);
    page::discard();
    return {};
}

// The page is named after the window's caption, read from a window made for the purpose; a
// window present before is discarded with its values.
Variant Regen::GetPageInfo(Args& a) {
    requireParams(a, 1);
    Variant& stockPages = a.out(1);
    Variant& names = a.out(2);
    page::discard();
    const QString caption = page::ensure().windowTitle();
    page::discard();

    automation::Array pages = automation::Array::vector(2);
    pages.at(0) = Variant(caption.toStdU16String());
    names = Variant(std::move(pages));
    stockPages = Variant(std::int32_t{0x21});
    return Variant(std::int32_t{1});
}

}  // namespace dayglyph
