#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "draftbench/shell/forms.h"

namespace draftbench {

// The About dialog, which can start the system information tool.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* owner = nullptr);

    QLabel *picIcon, *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer;
    QPushButton *cmdOK, *cmdSysInfo;

    void Form_Load();
    void StartSysInfo();
    // Reads a text value of a registry key into KeyVal; false, with KeyVal empty, on failure.
    bool GetKeyValue(std::uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LoadedForm loaded_{this};
};

}  // namespace draftbench
