/*
 * Mirrors a drawing's layers in a table and turns clicks on it into undoable edits made through
 * the automation object model. follow() receives the drawing and its revision, and fill() reads
 * the layers into a snapshot, rows_, from which the cells are built. Clicks look up their layer in
 * that snapshot and pass the edit to run(), which catches a refusal, rereads the layers and
 * signals the owner. The free functions know nothing of the panel: they need only a drawing and
 * let automation::Error through to the caller.
 */
#include "layerspanel.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "automation/error.h"
#include "quillex/render/pens.h"

namespace quillex::app {

namespace {

using automation::Ref;

// A colour number as the drawing is drawn in it; colour 7, the foreground, black on the light
// panel.
QColor aciColour(int n) {
    // aciOf() compares through this function too, so a chosen pure black is matched by n = 7 at
    // the latest and is stored as a number rather than as a true colour.
    return n == 7 ? QColor(Qt::black) : QColor(render::aciColour(n));
}

QIcon swatch(const QColor& colour) {
    QPixmap p(14, 14);
    p.fill(colour);
    // drawRect with the default one-pixel pen covers one pixel more than the given width and
    // height, so 13 puts the outline on the last row and column of the 14-pixel pixmap. The
    // temporary painter ends with this statement, before the icon copies the pixmap.
    QPainter(&p).drawRect(0, 0, 13, 13);
    return QIcon(p);
}

// The ACI number whose colour this is, or 0 when none is.
int aciOf(const QColor& colour) {
    // The lowest number wins where several share a colour. The search starts at 1, which leaves 0
    // free to mean no match.
    for (int n = 1; n <= 255; ++n)
        if (aciColour(n).rgb() == colour.rgb()) return n;
    return 0;
}

}  // namespace

void editLayer(const Ref& drawing, const QString& name, const char16_t* caption,
               const std::function<void(const Ref& layer)>& edit) {
    // Looked up before the undo record is opened, so an unknown name throws without leaving a
    // record open.
    const Ref layer(Ref(drawing.get("Layers")).call("Item", name.toStdU16String()));
    Ref record(drawing.call("AddUndoRecord", caption));
    try {
        // Must come before the edit: what is kept here is the state that undo goes back to.
        record.call("KeepLayer", name.toStdU16String());
        edit(layer);
    } catch (const automation::Error&) {
        // The record is closed on failure as well, so later changes do not end up in this step;
        // the error then goes on to the caller, in the panel run().
        record.call("Close");
        throw;
    }
    record.call("Close");
}

void makeLayerCurrent(const Ref& drawing, const QString& name) {
    // The current layer is a property of the collection, not of the layer, so the callback ignores
    // the layer it is handed.
    editLayer(drawing, name, u"Current Layer", [&](const Ref&) {
        Ref(drawing.get("Layers")).put("Current", name.toStdU16String());
    });
}

QString addLayer(const Ref& drawing, QString name) {
    const Ref layers(drawing.get("Layers"));
    // Item throws for a name it cannot find, and that error is the answer "free".
    const auto taken = [&](const QString& n) {
        try {
            layers.call("Item", n.toStdU16String());
            return true;
        } catch (const automation::Error&) {
            return false;
        }
    };
    // A given name skips the loop. With Layer1 and Layer2 present, i = 3 is the first that is not
    // taken and the name becomes Layer3.
    for (int i = 1; name.isEmpty(); ++i)
        if (const QString n = QStringLiteral("Layer%1").arg(i); !taken(n)) name = n;
    return QString::fromStdU16String(
        Ref(layers.call("Add", name.toStdU16String())).get("Name").toString());
}

LayersPanel::LayersPanel(QWidget* parent) : QDockWidget(tr("Layers"), parent) {
    setObjectName(QStringLiteral("dockLayers"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(2, 2, 2, 2);
    table_ = new QTableWidget(0, ColumnCount, body);
    table_->setObjectName(QStringLiteral("tblLayers"));
    table_->setHorizontalHeaderLabels(
        {tr("Current"), tr("Name"), tr("On"), tr("Frozen"), tr("Locked"), tr("Colour")});
    table_->verticalHeader()->hide();
    // Cells work as buttons: without selection or in-place editing, a click has no effect beyond
    // the two handlers connected below.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(false);
    column->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    new_ = new QPushButton(tr("&New Layer"), body);
    new_->setObjectName(QStringLiteral("cmdNewLayer"));
    buttons->addWidget(new_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    setWidget(body);
    connect(table_, &QTableWidget::cellClicked, this, &LayersPanel::cellClicked);
    connect(table_, &QTableWidget::cellDoubleClicked, this, &LayersPanel::cellDoubleClicked);
    connect(new_, &QPushButton::clicked, this, &LayersPanel::newLayer);
}

void LayersPanel::follow(const Ref& drawing, std::uint64_t revision) {
    // With no drawing the arguments can equal the initial members (null and 0). The last test lets
    // such a call through, so that the New Layer button is disabled and the table emptied.
    if (drawing_ == drawing && revision_ == revision && drawing) return;
    drawing_ = drawing;
    revision_ = revision;
    new_->setEnabled(bool(drawing_));
    fill();
}

void LayersPanel::fill() {
    // Everything is read into locals first, so the table and rows_ are replaced together and never
    // show a half-read list.
    std::vector<Row> rows;
    QString current;
    if (drawing_) {
        try {
            const Ref layers(drawing_.get("Layers"));
            current = QString::fromStdU16String(layers.get("Current").toString());
            const std::int32_t n = layers.get("Count").toI4();
            rows.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) {
                const Ref l(layers.call("Item", i));
                rows.push_back({QString::fromStdU16String(l.get("Name").toString()),
                                l.get("On").toBool(), l.get("Frozen").toBool(),
                                l.get("Locked").toBool(), l.get("Color").toI4(),
                                l.get("TrueColor").toI4()});
            }
        } catch (const automation::Error&) {
            rows.clear();  // the drawing went while we read
        }
    }
    // The revision also moves for changes that have nothing to do with layers; an equal snapshot
    // leaves the existing cells alone.
    if (rows == rows_ && current == current_ && table_->rowCount() == int(rows.size())) return;
    rows_ = std::move(rows);
    current_ = current;
    table_->setRowCount(static_cast<int>(rows_.size()));
    const auto flag = [](bool on) {
        auto* item = new QTableWidgetItem;
        // Without Qt::ItemIsUserCheckable Qt does not flip the box by itself. The click reaches
        // cellClicked(), and the box shows what the drawing reports afterwards, even when the
        // change was refused.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return item;
    };
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const Row& row = rows_[static_cast<std::size_t>(r)];
        auto* mark =
            new QTableWidgetItem(row.name == current_ ? QStringLiteral("\u2713") : QString());
        mark->setFlags(Qt::ItemIsEnabled);
        mark->setTextAlignment(Qt::AlignCenter);
        table_->setItem(r, Current, mark);
        auto* name = new QTableWidgetItem(row.name);
        name->setFlags(Qt::ItemIsEnabled);
        name->setToolTip(tr("Double-click to make it the current layer"));
        table_->setItem(r, Name, name);
        table_->setItem(r, On, flag(row.on));
        table_->setItem(r, Frozen, flag(row.frozen));
        table_->setItem(r, Locked, flag(row.locked));
        // A negative trueColor means that the layer has none and its colour number applies. A
        // trueColor of 0x3366CC gives the text "#3366cc"; with -1 and colour 3 the text is "3".
        const QColor colour =
            row.trueColor >= 0 ? QColor(QRgb(row.trueColor)) : aciColour(row.color);
        auto* sw = new QTableWidgetItem(
            swatch(colour), row.trueColor >= 0 ? colour.name() : QString::number(row.color));
        sw->setFlags(Qt::ItemIsEnabled);
        sw->setToolTip(tr("Double-click to choose the layer's colour"));
        table_->setItem(r, Colour, sw);
    }
    // Wide enough for every name and state, however narrow the dock was made.
    table_->setMinimumWidth(table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                            table_->verticalScrollBar()->sizeHint().width());
}

void LayersPanel::run(const std::function<void()>& change) {
    if (!drawing_) return;
    try {
        change();
    } catch (const automation::Error& e) {
        emit failed(QString::fromStdString(e.description()));
    }
    // Done after a failure too, since part of the change may have been made before the error.
    fill();
    emit changed();
}

void LayersPanel::cellClicked(int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // A reference into rows_, which fill() replaces at the end of run(). It is valid while the
    // change is being made but must not be read after run() returns.
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // Writes the opposite of the state shown in the table. The caption names the result: a layer
    // that is on gets "Layer Off" and the value false.
    const auto toggle = [&](const char* property, bool now, const char16_t* caption) {
        run([&] {
            editLayer(drawing_, r.name, caption, [&](const Ref& l) { l.put(property, !now); });
        });
    };
    switch (column) {
        case Current:
            run([&] { makeLayerCurrent(drawing_, r.name); });
            return;
        case On:
            toggle("On", r.on, r.on ? u"Layer Off" : u"Layer On");
            return;
        case Frozen:
            toggle("Frozen", r.frozen, r.frozen ? u"Thaw Layer" : u"Freeze Layer");
            return;
        case Locked:
            toggle("Locked", r.locked, r.locked ? u"Unlock Layer" : u"Lock Layer");
            return;
        default:
            return;
    }
}

void LayersPanel::cellDoubleClicked(int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // The single click that precedes a double-click also reaches cellClicked(), where both of
    // these columns fall into the default case and do nothing.
    if (column == Name) run([&] { makeLayerCurrent(drawing_, rows_[std::size_t(row)].name); });
    if (column == Colour) chooseColour(row);
}

void LayersPanel::chooseColour(int row) {
    // A copy, because the modal dialog runs the event loop, in which follow() may refill rows_.
    const Row r = rows_[static_cast<std::size_t>(row)];
    // The dialog offers the first sixteen ACI colours as its custom colours.
    for (int n = 1; n <= 16; ++n) QColorDialog::setCustomColor(n - 1, aciColour(n));
    const QColor now = r.trueColor >= 0 ? QColor(QRgb(r.trueColor)) : aciColour(r.color);
    const QColor chosen = QColorDialog::getColor(now, this, tr("Layer Colour"));
    // Cancelling gives an invalid colour. Choosing the colour already shown is dropped as well, so
    // it adds no empty undo step.
    if (!chosen.isValid() || chosen.rgb() == now.rgb()) return;
    run([&] {
        editLayer(drawing_, r.name, u"Layer Colour", [&](const Ref& l) {
            // A colour number is preferred when one matches exactly. Otherwise the mask removes
            // the alpha byte, 0xFF3366CC becoming 0x3366CC, which keeps the value non-negative as
            // fill() expects of a true colour.
            if (const int aci = aciOf(chosen))
                l.put("Color", std::int32_t{aci});
            else
                l.put("TrueColor", static_cast<std::int32_t>(chosen.rgb() & 0xFFFFFF));
        });
    });
}

void LayersPanel::newLayer() {
    run([&] {
        // The name is taken from the collection's answer, so the next call finds the layer under
        // the name it was really given.
        const QString name = addLayer(drawing_, QString());
        makeLayerCurrent(drawing_, name);
    });
}

}  // namespace quillex::app
