// The main window's start and end, its layout and the splitter.

#include <QWindow>

#include "automation/error.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/resourcetexts.h"
#include "draftbench/shell/stringtable.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"
#include "windowsettings.h"

namespace draftbench {

namespace {

// Sizes here are twips, 1440 to the inch. The smallest window is exactly two smallest panes wide,
// so at 3000 both limits in SizeControls meet at 1500.
constexpr double kMinWindowWidth = 3000;
constexpr double kMinPane = 1500;
// Wider freedom than kMinPane: the drag bar may come within 500 of an edge, but on release
// SizeControls pulls the split back to 1500.
constexpr double kDragMargin = 500;
constexpr double kPaneGap = 40;
constexpr double kWidthReserve = 140;
constexpr double kTitleInset = 20;
// Twice kTitleInset, which leaves the title 20 short of the picture area on either side.
constexpr double kTitleReduction = 40;
constexpr double kSpaceButtonOffset = 2;
constexpr double kSplitterBarReduction = 20;

// Geometry setters that refuse a negative size, as the toolkit's properties do, so the
// statement is skipped and the control keeps its size.
void checkSize(double value) {
    // Zero passes; only a negative size is refused.
    if (value < 0) throw automation::Error(380, "Invalid property value");
}

using platform::geometryTwips;

// The setters read the whole rectangle, change one value and write it back, so moving an edge
// keeps the size. Positions are not checked, since a negative one is valid.
void setLeft(QWidget& w, double left) {
    auto g = geometryTwips(w);
    g.left = left;
    platform::setGeometryTwips(w, g);
}
void setTop(QWidget& w, double top) {
    auto g = geometryTwips(w);
    g.top = top;
    platform::setGeometryTwips(w, g);
}
void setWidth(QWidget& w, double width) {
    // Checked before anything is written, so a refusal leaves the widget as it was.
    checkSize(width);
    auto g = geometryTwips(w);
    g.width = width;
    platform::setGeometryTwips(w, g);
}
void setHeight(QWidget& w, double height) {
    checkSize(height);
    auto g = geometryTwips(w);
    g.height = height;
    platform::setGeometryTwips(w, g);
}

}  // namespace

// Puts the window back where it was stored, adjusted to the available screen area, and enables
// New, Open and Close, in the menu and on the toolbar, only if there is an engine.
void frmMain::Form_Load() {
    ApplyResourceTexts(*this);
    const platform::TwipsRect stored = StoredWindowGeometry();
    // The placement is kept in a member because Form_Unload passes it along with the final
    // geometry when saving.
    placed_ = KeptOnScreen(stored, AvailableScreenArea(stored));
    platform::moveWindowTwips(*this, placed_.left, placed_.top);
    platform::setWindowWidthTwips(*this, placed_.width);
    platform::setWindowHeightTwips(*this, placed_.height);
    setWindowTitle(draftbench::LoadResString(1057));
    routines_.ResetInteractionState();
    // Without an engine there is nothing to make or open a drawing in.
    const bool engineRunning = !engine_.EngineDrawings.isNone();
    for (QAction* a : {mnuFileNew, mnuFileOpen, mnuFileClose, tbButtons["New"], tbButtons["Open"]})
        a->setEnabled(engineRunning);
}

// The two steps fail separately, so a window that cannot be widened still gets its layout. Passing
// the splitter's present position keeps the tree's width, and the picture area takes up the
// change.
void frmMain::Form_Resize() {
    platform::skipOnFailure([&] {
        if (platform::windowWidthTwips(*this) < kMinWindowWidth)
            platform::setWindowWidthTwips(*this, kMinWindowWidth);
    });
    platform::skipOnFailure([&] {
        float x = static_cast<float>(geometryTwips(*imgSplitter).left);
        SizeControls(x);
    });
}

// Lays out both panes around a split at X, in twips. X is clamped in place, so the caller's
// variable changes too. Each step is guarded by itself, and one refused size does not stop the
// rest. The order matters: later steps read back the geometry that earlier ones set.
void frmMain::SizeControls(float& X) {
    using platform::skipOnFailure;
    const double Width = platform::windowWidthTwips(*this);
    const double ScaleHeight = platform::scaleHeightTwips(*client);
    skipOnFailure([&] {
        if (X < kMinPane) X = kMinPane;
    });
    // Applied after the lower limit, so it wins in a narrow window: with Width 2400, X is first
    // raised to 1500 and then cut to 900.
    skipOnFailure([&] {
        if (X > Width - kMinPane) X = static_cast<float>(Width - kMinPane);
    });
    skipOnFailure([&] { setWidth(*tvTreeView, X); });
    skipOnFailure([&] { setLeft(*imgSplitter, X); });
    skipOnFailure([&] { setLeft(*picBox, X + kPaneGap); });
    // Uses the tree's real width, which differs from X if setting it was refused. With Width 9000
    // and X 3000 the picture area starts at 3040 and is 9000 - 3140 = 5860 wide, ending 100 before
    // Width.
    skipOnFailure(
        [&] { setWidth(*picBox, Width - (geometryTwips(*tvTreeView).width + kWidthReserve)); });
    skipOnFailure([&] {
        setLeft(*lblTitle[2], geometryTwips(*picBox).left + kTitleInset);
        setWidth(*lblTitle[2], geometryTwips(*picBox).width - kTitleReduction);
    });
    skipOnFailure([&] { setWidth(*lblTitle[3], geometryTwips(*tvTreeView).width); });
    skipOnFailure([&] {
        // isHidden() looks at the widget's own hidden state, so the toolbar is counted even while
        // the main window itself is not yet shown.
        setTop(*tvTreeView, geometryTwips(*picTitles).height +
                                (tbToolBar->isHidden() ? 0 : geometryTwips(*tbToolBar).height));
    });
    skipOnFailure([&] { setTop(*picBox, geometryTwips(*tvTreeView).top); });
    skipOnFailure([&] {
        const auto titles = geometryTwips(*picTitles);
        // What remains below the titles and above the status bar: 6000 high with titles at 400,
        // 300 high, and a status bar of 300 gives 6000 - 700 - 300 = 5000.
        setHeight(*tvTreeView,
                  ScaleHeight - (titles.top + titles.height) -
                      (sbStatusBar->isHidden() ? 0 : geometryTwips(*sbStatusBar).height));
    });
    skipOnFailure([&] { setHeight(*picBox, geometryTwips(*tvTreeView).height); });
    skipOnFailure([&] {
        const auto area = geometryTwips(*picBox);
        platform::moveTwips(*cmSpaceMode, area.left + kSpaceButtonOffset,
                            area.top - kSpaceButtonOffset);
    });
    skipOnFailure([&] {
        setTop(*imgSplitter, geometryTwips(*tvTreeView).top);
        setHeight(*imgSplitter, geometryTwips(*tvTreeView).height);
    });
    // The button sits on the corner of the picture area and would be covered by it if it were not
    // on top.
    cmSpaceMode->raise();
}

// Starts a drag by laying picSplitter over the grip. Only this bar follows the mouse; the panes
// stay put until the button is released.
void frmMain::imgSplitter_MouseDown(int, int, platform::TwipsPoint) {
    const auto grip = geometryTwips(*imgSplitter);
    // Half the grip's width in whole twips: 75 gives 37.
    const double barWidth = static_cast<double>(static_cast<long>(std::lround(grip.width)) / 2);
    platform::setGeometryTwips(
        *picSplitter, {grip.left, grip.top, barWidth, grip.height - kSplitterBarReduction});
    picSplitter->show();
    picSplitter->raise();
    SplitterMoving = true;
}

void frmMain::imgSplitter_MouseMove(int, int, platform::TwipsPoint at) {
    if (!SplitterMoving) return;
    const double Width = platform::windowWidthTwips(*this);
    // The mouse position is relative to imgSplitter, which does not move during the drag, so the
    // sum is a position in the window. With Width 9000 the bar stays between 500 and 8500.
    const double position = geometryTwips(*imgSplitter).left + at.x;
    double left = position;
    if (position < kDragMargin)
        left = kDragMargin;
    else if (position > Width - kDragMargin)
        left = Width - kDragMargin;
    setLeft(*picSplitter, left);
}

void frmMain::imgSplitter_MouseUp(int, int, platform::TwipsPoint) {
    // The bar's last position becomes the new split, and SizeControls moves the real splitter
    // there before the bar is hidden.
    float x = static_cast<float>(geometryTwips(*picSplitter).left);
    SizeControls(x);
    picSplitter->hide();
    SplitterMoving = false;
}

// Inverts the mark itself and then takes the visibility from it, so the two agree. A caller must
// not have flipped the mark already.
void frmMain::mnuViewToolbar_Click() {
    mnuViewToolbar->setChecked(!mnuViewToolbar->isChecked());
    tbToolBar->setVisible(mnuViewToolbar->isChecked());
    arrangeAlignedControls();
}

void frmMain::mnuViewStatusBar_Click() {
    mnuViewStatusBar->setChecked(!mnuViewStatusBar->isChecked());
    sbStatusBar->setVisible(mnuViewStatusBar->isChecked());
    arrangeAlignedControls();
}

// Runs its work once; a second call returns at the guard.
void frmMain::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    std::vector<QWidget*>& forms = Forms::loaded();
    // Counting down, so that removing an entry does not shift those still to be visited. The entry
    // at index 0 is left alone.
    for (int i = static_cast<int>(forms.size()) - 1; i >= 1; --i) {
        QWidget* other = forms[static_cast<std::size_t>(i)];
        if (other == this) continue;
        Forms::remove(other);
        other->close();
        // Deletion waits for the event loop, as the form may still be handling events.
        other->deleteLater();
    }
    // A minimized window has no useful geometry, so the values stored earlier stay.
    if (windowState() & Qt::WindowMinimized) return;
    SaveWindowGeometry({KeptTwipsX(placed_.left, platform::windowLeftTwips(*this)),
                        KeptTwipsY(placed_.top, platform::windowTopTwips(*this)),
                        KeptTwipsX(placed_.width, platform::windowWidthTwips(*this)),
                        KeptTwipsY(placed_.height, platform::windowHeightTwips(*this))});
}

}  // namespace draftbench
