/*
 * Implements the tool object the host calls through a table of named members. The host reads the
 * command's texts from GetToolInfo, takes the button picture from CopyBitmap or GetPicture, and
 * starts the command with Run. Both picture members go through LoadToolPicture, which reports a
 * failed load itself and hands back nothing. Run does the real work: it passes the host's folder
 * to the shared picker in its Tag, waits for it to hide, then writes the number found in Tag to
 * the host's property. Failures become a false or empty result, except that Run raises an error
 * when called off the user-interface thread.
 */
#include "steptool.h"

#include <QApplication>
#include <QThread>
#include <exception>

#include "automation/ref.h"
#include "hostrefs/objects.h"
#include "picker.h"
#include "picture.h"
#include "platform/clipboard.h"
#include "platform/format.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "resources.h"

namespace magnifystep {

using automation::Args;
using automation::Array;
using automation::Variant;

namespace {

// The host property that Run reads and sets. Its text equals kLibraryTitle, but the two are
// separate: changing this one changes which property is used, not the message captions.
constexpr char16_t kZoomFactorKey[] = u"MagnifyStep";

// An array of `count` Empty elements from 0.
Array emptyVector(std::int32_t count) {
    return Array::vector(count);
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Windows can be made only by a widget application, on its thread; anywhere else the toolkit
// would end the host's process.
bool onUserInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // The cast yields null both without an application object and for one that is not a
    // QApplication, so app->thread() is reached only with a valid pointer.
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

void showLibraryMessage(const QString& text) {
    // Off that thread the text is dropped, and the caller's result alone tells the host of the
    // failure.
    if (!onUserInterfaceThread()) return;
    platform::messageBox(text, QString::fromUtf16(kLibraryTitle), platform::Icon::None,
                         platform::Buttons::OK);
}

}  // namespace

std::span<const automation::Member<StepTool>> StepTool::members() {
    // Static, because the returned span points into it. The order is the slot order, so moving an
    // entry changes the contract. Equal minArgs and maxArgs fix the argument count, which the
    // methods do not check before indexing.
    static const automation::Member<StepTool> table[] = {
        {.name = "Description", .get = &StepTool::Description},
        {.name = "GetToolInfo", .get = &StepTool::GetToolInfo, .minArgs = 6, .maxArgs = 6},
        {.name = "CopyBitmap", .get = &StepTool::CopyBitmap, .minArgs = 2, .maxArgs = 2},
        {.name = "GetPicture", .get = &StepTool::GetPicture, .minArgs = 2, .maxArgs = 2},
        {.name = "Initialize", .get = &StepTool::Initialize, .minArgs = 1, .maxArgs = 1},
        {.name = "UpdateToolStatus",
         .get = &StepTool::UpdateToolStatus,
         .minArgs = 3,
         .maxArgs = 3},
        {.name = "Run", .get = &StepTool::Run, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

Variant StepTool::Description(Args&) {
    return u"Change Zoom Factor";
}

// Each array has one element more than the one command it describes; the result says how
// many are filled.
Variant StepTool::GetToolInfo(Args& a) {
    Array commandNames = emptyVector(2);
    commandNames.at(0) = u"O&ptions|&MagnifyStep";
    // The first index is the command; row 0 gets its two texts in columns 0 and 1.
    Array menuCaptions({{0, 2}, {0, 3}});
    menuCaptions.at(0, 0) = u"Zoom Factor";
    menuCaptions.at(0, 1) = u"Standard";
    Array statusPrompts = emptyVector(2);
    statusPrompts.at(0) = u"Change Zoom factor on the fly.";
    Array toolTips = emptyVector(2);
    toolTips.at(0) = u"Change Zoom Factor";
    Array enabled = emptyVector(2);
    enabled.at(0) = true;
    Array wantsUpdates = emptyVector(2);
    wantsUpdates.at(0) = false;

    // The output positions are the contract with the host, so this order must stay in step with
    // how the host reads them.
    a.out(0) = std::move(commandNames);
    a.out(1) = std::move(menuCaptions);
    a.out(2) = std::move(statusPrompts);
    a.out(3) = std::move(toolTips);
    a.out(4) = std::move(enabled);
    a.out(5) = std::move(wantsUpdates);
    // One command, not the array length of 2.
    return std::int32_t{1};
}

// The arguments are the large and monochrome flags. The catch-all also covers a flag that does not
// convert, so the host sees false rather than an exception.
Variant StepTool::CopyBitmap(Args& a) {
    try {
        const std::optional<QImage> picture = LoadToolPicture(a[0].toBool(), a[1].toBool());
        return picture && platform::putClipboardImage(*picture);
    } catch (...) {
        return false;
    }
}

// Works like CopyBitmap, but a failure of either kind ends in the empty object reference at the
// bottom.
Variant StepTool::GetPicture(Args& a) {
    try {
        const std::optional<QImage> picture = LoadToolPicture(a[0].toBool(), a[1].toBool());
        if (picture) return std::make_shared<Picture>(*picture);
    } catch (...) {
    }
    return automation::ObjectRef{};
}

// Nothing is kept from the argument; Run takes the tool from its own.
Variant StepTool::Initialize(Args& a) {
    (void)a[0];
    return true;
}

Variant StepTool::UpdateToolStatus(Args& a) {
    (void)a[0];
    a.out(1) = true;
    return true;
}

// The thread check stands before the try block, so its error reaches the host; errors raised
// inside the block end as a message and false.
Variant StepTool::Run(Args& a) {
    // Without a thread that can show the picker (or a message), the failure goes to the host.
    if (!onUserInterfaceThread())
        throw automation::Error(automation::Error::kInvalidCall,
                                "Run needs the host's user-interface thread");
    try {
        const host::Tool tool(a[0]);
        const QString folder = QString::fromStdU16String(tool.Application().Path());
        // The first reference loads the picker, so its Load handler runs before the tag is set.
        Form1& picker = Picker();
        picker.setTag(folder);
        const Variant current = tool.Application().Properties().Item(kZoomFactorKey).Value();
        picker.Label3->setText(platform::formatTwoDecimals(current.toR8()));
        platform::showModal(picker);
        const std::optional<double> chosen = platform::parseNumberText(picker.Tag());
        // Tag must now hold a number. Text that does not parse is thrown to the handler below, and
        // the host's property stays as it was.
        if (!chosen) throw automation::Error::typeMismatch();
        tool.Application().Properties().setItem(kZoomFactorKey, *chosen);
        // Destroys the window, so `picker` must not be used past this line; the next Picker() call
        // builds a new one.
        UnloadPicker();
        return true;
    } catch (const automation::Error& e) {
        showLibraryMessage(QStringLiteral("Run method ") + fromUtf8(e.description()));
    } catch (const std::exception& e) {
        showLibraryMessage(QStringLiteral("Run method ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Only automation::Error is reported here; other exceptions pass on to the catch-all of the
// calling member.
std::optional<QImage> StepTool::LoadToolPicture(bool largeImage, bool monoImage) {
    // The coloured pictures serve monochrome requests too.
    (void)monoImage;
    // Relies on the two numbers being adjacent: false gives 101, the 16 x 15 bitmap, and true
    // gives 102, the 24 x 23 one.
    const int id = kSmallPictureResource + (largeImage ? 1 : 0);
    try {
        return loadBitmapResource(id);
    } catch (const automation::Error& e) {
        showLibraryMessage(resourceText(kPictureLoadFailedText) + fromUtf8(e.description()));
        return std::nullopt;
    }
}

}  // namespace magnifystep
