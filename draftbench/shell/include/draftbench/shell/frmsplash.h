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

  private:
    LoadedForm loaded_{this};
};

// The program's logo picture, drawn at a size in pixels.
QPixmap LogoPicture(int width, int height);

}  // namespace draftbench
