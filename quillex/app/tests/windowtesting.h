#pragma once

// What the host window's test files share: a window on a fresh engine (no plug-ins), and where
// world points show in the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPoint>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>

#include "automation/ref.h"
#include "mainwindow.h"
#include "platform/settings.h"
#include "quillex/objects/host.h"
#include "testsupport/qtapp.h"

// Readable failures for titles and texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace windowtesting {

// The model-space sample drawing.
inline const QString kModel = QStringLiteral(QUILLEX_SAMPLES "/model.qxd");

// Where a world point shows in the view's window, in whole pixels.
inline QPoint pixelOf(const automation::Ref& view, double x, double y) {
    using automation::Variant;
    std::array<Variant, 6> wv{x, y, 0.0, Variant(), Variant(), Variant()};
    view.invoke("WorldToView", automation::CallKind::Method, wv);
    std::array<Variant, 5> sv{wv[3], wv[4], Variant(), Variant(), Variant()};
    view.invoke("ViewToScreen", automation::CallKind::Method, sv);
    return {static_cast<int>(std::floor(sv[2].toR8())), static_cast<int>(std::floor(sv[3].toR8()))};
}

// The view point under a window pixel.
inline std::array<double, 2> viewOf(const automation::Ref& view, QPointF p) {
    using automation::Variant;
    std::array<Variant, 4> sv{p.x(), p.y(), Variant(), Variant()};
    view.invoke("ScreenToView", automation::CallKind::Method, sv);
    return {sv[2].toR8(), sv[3].toR8()};
}

// A shown 400 x 300 window on a fresh application with `config`'s plug-ins (none unless a
// fixture names some), the program's settings (recent files, last folder) cleared.
class HostWindow : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::widgetApplication();
        QFile::remove(platform::settingsFile(QStringLiteral("Quillex")));
        app = automation::Ref(quillex::objects::createApplication());
        window = std::make_unique<quillex::app::MainWindow>(app, config);
        window->resize(400, 300);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        app.call("Quit");
    }
    // A fresh application and window, as SetUp makes them.
    void restart() {
        TearDown();
        SetUp();
    }

    automation::Ref drawing() const { return automation::Ref(app.get("ActiveDrawing")); }
    automation::Ref graphics() const { return automation::Ref(drawing().get("Graphics")); }
    int graphicCount() const { return graphics().get("Count").toI4(); }

    quillex::app::PluginConfig config;
    automation::Ref app;
    std::unique_ptr<quillex::app::MainWindow> window;
};

}  // namespace windowtesting
