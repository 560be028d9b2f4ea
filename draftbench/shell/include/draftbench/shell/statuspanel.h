#pragma once

#include <QLabel>
#include <vector>

namespace draftbench {

// A status bar panel: a sunken label whose text is cut with an ellipsis at its own edge, so a
// long text never runs into the next panel; its whole text is its tooltip.
class StatusPanel : public QLabel {
  public:
    enum class Sizing {
        Stretch,  // takes the room the other panels leave
        Sample,   // as wide as a sample text, wider when its text needs it
        Text,     // as wide as its text
    };

    StatusPanel(const QString& text, Sizing sizing, QWidget* parent,
                const QString& sample = QString());

    // Shows a text, whole as its tooltip.
    void setPanelText(const QString& text);
    // The text as the panel shows it: whole, or cut to the panel's width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The narrowest it gives way to: a letter of its text and the ellipsis.
    int narrowestWidth() const;
    Sizing sizing() const { return sizing_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect textRect() const;
    int widthFor(const QString& text) const;

    Sizing sizing_;
    QString sample_;
};

// The status bar's row of panels, side by side in their order. Room goes to the panels in
// order of importance, each as wide as its text needs while room is left: the prompt first,
// then the coordinates, the clock last. A panel that gets less shows as much of its text as
// fits and all of it as its tooltip; room left over widens the stretching panel.
class StatusRow : public QWidget {
  public:
    StatusRow(QWidget* parent, int gap);
    // Adds a panel after the others; a lower rank gets its room earlier.
    void addPanel(StatusPanel* panel, int rank);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layOut();

    struct Entry {
        StatusPanel* panel;
        int rank;
    };
    std::vector<Entry> panels_;
    int gap_;
};

}  // namespace draftbench
