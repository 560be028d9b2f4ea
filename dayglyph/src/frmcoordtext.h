#pragma once

// The date format page: a small window with the three date styles and the text height.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>

namespace dayglyph {

class frmCoordText final : public QWidget {
  public:
    frmCoordText();

    // True when the latest showing ended with Cancel.
    bool DialogCanceled() const { return dialogCanceled_; }
    // Shows the window modally with no owner and returns once it is hidden again.
    void ShowModal();
    // The first checked style option, or -1 when none is.
    int CheckedStyle() const;
    // Closed through its frame: the window is to be discarded with its values.
    bool Discarded() const { return discarded_; }
    // Hides the window and marks it for discarding once its showing is over.
    void Discard();

    QGroupBox* Frame1;
    std::array<QRadioButton*, 3> CoordType;  // indexed by date style
    QLabel* Label1;
    QLineEdit* TxtHeight;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void cmdOK_Click();
    void cmdCancel_Click();

    bool dialogCanceled_ = false;
    bool discarded_ = false;
};

}  // namespace dayglyph
