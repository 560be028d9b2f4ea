#pragma once

// The layers panel: a dock listing the shown drawing's layers with their state — current, name,
// on, frozen, locked, colour — where a click toggles a state, a double-click on a name makes
// that layer current and one on a swatch picks its colour. Each change is one undo step, made
// through the object model (Drawing.Layers, UndoRecord.KeepLayer) as a script would make it.

#include <QDockWidget>
#include <QString>
#include <functional>
#include <vector>

#include "automation/ref.h"

class QTableWidget;
class QPushButton;

namespace quillex::app {

// A layer change as one undo step: keeps the layer (and which one is current), lets `edit`
// change it, closes the step. Throws automation::Error like the calls it makes.
void editLayer(const automation::Ref& drawing, const QString& name, const char16_t* caption,
               const std::function<void(const automation::Ref& layer)>& edit);
// Makes the named layer current, one undo step.
void makeLayerCurrent(const automation::Ref& drawing, const QString& name);
// A new layer; its name is the first free "Layer1", "Layer2", ... when `name` is empty.
QString addLayer(const automation::Ref& drawing, QString name);

class LayersPanel : public QDockWidget {
    Q_OBJECT
  public:
    enum Column { Current, Name, On, Frozen, Locked, Colour, ColumnCount };

    explicit LayersPanel(QWidget* parent);
    // Shows the drawing's layers (none for no drawing); rereads them only when they may have
    // changed (a new drawing or revision).
    void follow(const automation::Ref& drawing, std::uint64_t revision);
    QTableWidget* table() const { return table_; }

  signals:
    // A layer changed through the panel: the view should be drawn again.
    void changed();
    // A change was refused (the message to show).
    void failed(const QString& message);

  private:
    struct Row {
        QString name;
        bool on, frozen, locked;
        int color, trueColor;
        bool operator==(const Row&) const = default;
    };
    void fill();
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void chooseColour(int row);
    void newLayer();
    void run(const std::function<void()>& change);

    automation::Ref drawing_;
    std::uint64_t revision_ = 0;
    std::vector<Row> rows_;
    QString current_;
    QTableWidget* table_ = nullptr;
    QPushButton* new_ = nullptr;
};

}  // namespace quillex::app
