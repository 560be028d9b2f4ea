// The layers panel in the window, the LAYER command, and the command history pane's toggle.
//
// LAYER takes a layer's name to make it current, or an option and then the layer it acts on:
// New (adds the layer and makes it current), ON, OFF, Freeze, Thaw, LOck, Unlock. Options are
// typed as English letters in every language, as the other commands take them.

#include <QPlainTextEdit>
#include <QStatusBar>

#include "layerspanel.h"
#include "mainwindow.h"

namespace quillex::app {

namespace {

using automation::Ref;

struct LayerOption {
    const char* word;   // what is typed, any case
    const char* state;  // the layer's property it sets (none: New)
    bool value;
    const char16_t* caption;  // of its undo step
};

constexpr LayerOption kLayerOptions[] = {
    {"N", nullptr, false, u"New Layer"},     {"NEW", nullptr, false, u"New Layer"},
    {"ON", "On", true, u"Layer On"},         {"OFF", "On", false, u"Layer Off"},
    {"F", "Frozen", true, u"Freeze Layer"},  {"FREEZE", "Frozen", true, u"Freeze Layer"},
    {"T", "Frozen", false, u"Thaw Layer"},   {"THAW", "Frozen", false, u"Thaw Layer"},
    {"LO", "Locked", true, u"Lock Layer"},   {"LOCK", "Locked", true, u"Lock Layer"},
    {"U", "Locked", false, u"Unlock Layer"}, {"UNLOCK", "Locked", false, u"Unlock Layer"},
};

const LayerOption* layerOption(const QString& word) {
    for (const LayerOption& o : kLayerOptions)
        if (word.compare(QLatin1String(o.word), Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

}  // namespace

void MainWindow::buildLayersPanel() {
    layersPanel_ = new LayersPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, layersPanel_);
    layersPanel_->hide();
    QAction* toggle = layersPanel_->toggleViewAction();
    toggle->setText(tr("&Layers"));
    toggle->setStatusTip(tr("Show or hide the layers panel"));
    mnuView->addSeparator();
    mnuView->addAction(toggle);
    QAction* history = mnuView->addAction(tr("Command &History"));
    history->setObjectName(QStringLiteral("actCommandHistory"));
    history->setCheckable(true);
    history->setShortcut(QKeySequence(Qt::Key_F2));
    history->setStatusTip(tr("Show or hide what the command line asked and was told"));
    connect(history, &QAction::toggled, log_, &QWidget::setVisible);
    connect(layersPanel_, &LayersPanel::changed, this, [this] {
        refresh();
        updateCommands();
    });
    connect(layersPanel_, &LayersPanel::failed, this, &MainWindow::showError);
}

void MainWindow::startLayerCommand() {
    startTool(Tool::Layer, tr("LAYER Enter a layer to make current "
                              "[New/ON/OFF/Freeze/Thaw/LOck/Unlock]:"));
    picBox->setMousePointer(platform::MousePointer::Default);
    layerOption_.clear();
    layersPanel_->show();
}

void MainWindow::layerInput(const QString& text) {
    if (layerOption_.isEmpty()) {
        if (const LayerOption* o = layerOption(text)) {
            layerOption_ = QString::fromLatin1(o->word);
            prompt_->setText(o->state ? tr("LAYER Enter the layer's name:")
                                      : tr("LAYER Enter the new layer's name:"));
            return;
        }
    }
    const LayerOption* o = layerOption_.isEmpty() ? nullptr : layerOption(layerOption_);
    endTool();
    if (!o) {
        makeLayerCurrent(drawing_, text);
        statusBar()->showMessage(tr("Current layer: %1").arg(text), 5000);
    } else if (!o->state) {
        const QString name = addLayer(drawing_, text);
        makeLayerCurrent(drawing_, name);
        statusBar()->showMessage(tr("Current layer: %1").arg(name), 5000);
    } else {
        editLayer(drawing_, text, o->caption,
                  [&](const Ref& layer) { layer.put(o->state, o->value); });
        statusBar()->showMessage(tr("Layer %1 changed").arg(text), 5000);
    }
    refresh();
}

}  // namespace quillex::app
