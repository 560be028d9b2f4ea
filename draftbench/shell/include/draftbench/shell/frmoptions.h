#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <array>

#include "draftbench/shell/forms.h"

namespace draftbench {

// The Options dialog: four placeholder pages under a tab strip.
class frmOptions : public QDialog {
    Q_OBJECT
  public:
    explicit frmOptions(QWidget* owner = nullptr);
    ~frmOptions() override;

    QTabBar* tbsOptions;
    std::array<QWidget*, 4> picOptions{};
    std::array<QGroupBox*, 4> fraSample{};  // fraSample1 to fraSample4
    QPushButton *cmdOK, *cmdCancel, *cmdApply;

    void Form_Load();
    // Sees every key before the focused control does; never swallows it.
    void Form_KeyDown(int KeyCode, int Shift);
    void tbsOptions_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    LoadedForm loaded_{this};
    const QEvent* lastKeyEvent_ = nullptr;
    int lastKey_ = 0;
};

}  // namespace draftbench
