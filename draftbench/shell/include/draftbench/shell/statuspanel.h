#pragma once

#include <QLabel>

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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect textRect() const;
    int widthFor(const QString& text) const;

    Sizing sizing_;
    QString sample_;
};

}  // namespace draftbench
