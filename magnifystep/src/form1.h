#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "presetfile.h"

namespace magnifystep {

// The zoom factor picker: five preset buttons, and a configuration mode in which the presets
// are edited and saved to the preset file. `Run` stores the host's installation folder in
// Tag, shows the picker modally and reads the chosen preset back from Tag once it hides.
class Form1 : public QWidget {
    Q_OBJECT

  public:
    Form1();

    // The form's free text: the preset file's folder on entry, the chosen preset on exit.
    const QString& Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // The five presets as last read from the file or saved.
    const std::array<double, kPresetCount>& Presets() const { return presets_; }

    QLabel* Label3;
    std::array<QPushButton*, kPresetCount> cmd{};
    QLabel* Label2;
    std::array<QLineEdit*, kPresetCount> Text1{};
    QPushButton* cmdOk;
    QLabel* Label1;

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Form_Load();
    void Form_Activate();
    void Form_DblClick();
    void Label2_DblClick();
    void cmd_Click(int index);
    void cmdOk_Click();
    // False when the typed character is to be discarded.
    bool Text1_KeyPress(int index, QChar key);

    void ReadPresets();
    void EnterConfigMode();
    void SavePresets();
    QString PresetFile() const;

    QString tag_;
    std::array<double, kPresetCount> presets_{};
};

}  // namespace magnifystep
