#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "draftbench/shell/forms.h"

namespace draftbench {

// The window shown while the engine starts.
class frmSplash : public QWidget {
    Q_OBJECT
  public:
    frmSplash();

    QGroupBox* fraMainFrame;
    QLabel* picLogo;
    QLabel *lblLicenseTo, *lblCompanyProduct, *lblProductName, *lblPlatform, *lblVersion,
        *lblCopyright, *lblCompany, *lblWarning;

    void Form_Load();

    // Whether the window has been painted since it was made.
    bool painted() const { return painted_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LoadedForm loaded_{this};
    bool painted_ = false;
};

// The program's logo picture, drawn at a size in pixels.
QPixmap LogoPicture(int width, int height);

}  // namespace draftbench
