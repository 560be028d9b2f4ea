#include "picker.h"

#include <QCoreApplication>
#include <memory>

namespace magnifystep {

namespace {

struct PickerSlot {
    std::unique_ptr<Form1> form;
    ~PickerSlot() {
        // A window cannot outlive the application object; past it, leave it to the process's end.
        if (!QCoreApplication::instance()) (void)form.release();
    }
};

PickerSlot& slot() {
    static PickerSlot s;
    return s;
}

}  // namespace

Form1& Picker() {
    if (!slot().form) slot().form = std::make_unique<Form1>();
    return *slot().form;
}

bool PickerLoaded() {
    return slot().form != nullptr;
}

void UnloadPicker() {
    slot().form.reset();
}

}  // namespace magnifystep
