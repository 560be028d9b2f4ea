/*
 * A click on the button runs MakeBlock, which copies the three texts, attaches to the host, draws
 * a five-point star inside a new group of the active drawing and makes a block from that group.
 * The star is drawn before the name is checked, so a duplicate name ends in a message with the new
 * group already in the drawing. MakeBlock and BlockNameTaken share the host objects and texts
 * through members. The look-up of the host is passed in as a function, so a caller can supply its
 * own.
 */
#include "form1.h"

#include <cstdint>
#include <exception>

#include "automation/remote/running.h"
#include "platform/messagebox.h"
#include "platform/textfit.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"

namespace blocksmith {

namespace {

constexpr std::string_view kHostName = "Quillex.Application";

// One corner of the star. The fractional coordinates go to the host as doubles and the whole
// ones as 16-bit integers, as the host's callers have always passed them.
struct StarVertex {
    automation::Variant x, y, z;
};

const StarVertex& starVertex(int i) {
    using I2 = std::int16_t;
    // Built on the first call and kept for later ones. Valid indexes run from 0 to kStarVertices -
    // 1; nothing here checks them.
    static const StarVertex star[] = {
        {2.35, 4.8, I2{0}},   {4.25, I2{0}, I2{0}},  {I2{0}, I2{3}, I2{0}},
        {4.75, I2{3}, I2{0}}, {I2{1}, I2{0}, I2{0}},
    };
    return star[i];
}
// Must equal the number of rows in star, since the loop in MakeBlock runs up to it.
constexpr int kStarVertices = 5;

QLabel* label(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

AttachFunction runningObjectAttach() {
    return [](std::string_view name) { return automation::getActiveObject(name); };
}

// The controls are children of the form, so Qt deletes them with it and the raw pointers need no
// clean-up.
Form1::Form1(AttachFunction attach)
    : Label1(label("Quillex must be running with an active drawing before using this "
                   "application.",
                   this)),
      Label2(label("Block Name:", this)),
      txtBlockName(new QLineEdit(QStringLiteral("MyBlock"), this)),
      Label3(label("Custom Property Name:", this)),
      txtPropName(new QLineEdit(QStringLiteral("MyProperty"), this)),
      Label4(label("Custom Property Value:", this)),
      txtPropValue(new QLineEdit(QStringLiteral("1500"), this)),
      Command1(new QPushButton(QStringLiteral("Make Block"), this)),
      attach_(std::move(attach)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    platform::setClientSizeTwips(*this, 4140, 5460);

    struct Placement {
        QWidget* control;
        const char* name;
        platform::TwipsRect twips;
    };
    const Placement placements[] = {
        {Label1, "Label1", {360, 120, 3495, 735}},
        {Label2, "Label2", {360, 1080, 3255, 375}},
        {txtBlockName, "txtBlockName", {360, 1440, 3255, 495}},
        {Label3, "Label3", {360, 2400, 3255, 375}},
        {txtPropName, "txtPropName", {360, 2760, 3255, 495}},
        {Label4, "Label4", {360, 3600, 3255, 375}},
        {txtPropValue, "txtPropValue", {360, 3960, 3255, 495}},
        {Command1, "Command1", {1320, 4800, 1215, 495}},
    };
    for (const Placement& p : placements) {
        p.control->setObjectName(QString::fromUtf8(p.name));
        platform::setGeometryTwips(*p.control, p.twips);
    }

    // Each call puts its second widget right after its first, so the pairs have to be chained in
    // this order.
    setTabOrder(Command1, txtBlockName);
    setTabOrder(txtBlockName, txtPropName);
    setTabOrder(txtPropName, txtPropValue);
    Command1->setFocus();
    // Enter presses the button while it has the focus, as Space does.
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    platform::fitToText(*this);
}

// Nothing is handled here but the duplicate name: any failure goes to the unhandled-error
// report, which ends the program; the host keeps whatever the steps before it did.
void Form1::Command1_Click() {
    // std::bad_alloc derives from std::exception, so its handler has to stand before the general
    // one, or running out of memory would be reported as kAutomationError.
    try {
        MakeBlock();
    } catch (const automation::Error& e) {
        platform::reportUnhandledError(e);
    } catch (const std::bad_alloc&) {
        platform::reportUnhandledError(
            automation::Error(automation::Error::kOutOfMemory, "Out of memory"));
    } catch (const std::exception& e) {
        platform::reportUnhandledError(
            automation::Error(automation::Error::kAutomationError, e.what()));
    }
}

void Form1::MakeBlock() {
    BlockName = txtBlockName->text().toStdU16String();
    PropName = txtPropName->text().toStdU16String();
    PropValue = txtPropValue->text().toStdU16String();

    Application = host::Application(automation::Ref(attach_(kHostName)));
    Drawing = Application.ActiveDrawing();
    Group = Drawing.Graphics().Add();
    Shape = Group.Graphics().Add();
    for (int i = 0; i < kStarVertices; ++i) {
        const StarVertex& v = starVertex(i);
        Shape.Vertices().Add(v.x, v.y, v.z);
    }
    Shape.Update();

    if (BlockNameTaken()) {
        platform::messageBox(QStringLiteral("Block with that name already exists"),
                             QStringLiteral("Blocksmith"), platform::Icon::None,
                             platform::Buttons::OK);
        return;
    }

    // The property goes on the block's first graphic, index 0, and its value is passed as a string
    // even when it looks like a number.
    Block = Drawing.Blocks().Add(BlockName, Group.asVariant());
    Block.Graphics().Item(std::int16_t{0}).Properties().Add(PropName, PropValue);
}

// Stops at the first match. Block is overwritten on the way: it ends at the match, or at the last
// block when none matches, until MakeBlock assigns the new one.
bool Form1::BlockNameTaken() {
    for (const host::Block& b : Drawing.Blocks()) {
        Block = b;
        if (Block.Name() == BlockName) return true;
    }
    return false;
}

}  // namespace blocksmith
