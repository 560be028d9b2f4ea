#include "draftbench/shell/mainmodule.h"

#include <QApplication>

#include "draftbench/shell/frmsplash.h"
#include "platform/locale.h"
#include "platform/messagebox.h"

namespace draftbench {

std::unique_ptr<frmMain> Main(EngineModule& engine) {
    {
        frmSplash splash;
        splash.show();
        // Painted now: no window messages are processed until the engine is up.
        splash.repaint();
        engine.StartEngine();
    }
    auto main = std::make_unique<frmMain>(engine);
    main->show();
    return main;
}

int RunDraftbench(int argc, char** argv, EngineFactory factory) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Draftbench");
    platform::setProgramTitle("Draftbench");
    platform::installUserNumberFormat();
    EngineModule engine(std::move(factory));
    std::unique_ptr<frmMain> main = Main(engine);
    return app.exec();
}

}  // namespace draftbench
