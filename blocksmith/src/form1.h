#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "automation/variant.h"
#include "hostrefs/objects.h"

namespace blocksmith {

// Finds the running object registered under a name; raises automation::Error when there is
// none. Never starts a program.
using AttachFunction = std::function<automation::ObjectRef(std::string_view name)>;
// The system's running-object look-up over the session bus.
AttachFunction runningObjectAttach();

// The block maker's one window: three texts and a button that adds a star to the running
// host's active drawing and makes a block of it carrying one custom property.
class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(AttachFunction attach = runningObjectAttach());

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtBlockName;
    QLabel* Label3;
    QLineEdit* txtPropName;
    QLabel* Label4;
    QLineEdit* txtPropValue;
    QPushButton* Command1;

  private:
    void Command1_Click();
    void MakeBlock();
    // True when the drawing already has a block named exactly BlockName.
    bool BlockNameTaken();

    AttachFunction attach_;

    // What the last click worked with, replaced by the next click.
    host::Application Application;
    host::Drawing Drawing;
    host::Graphic Group;
    host::Graphic Shape;
    host::Block Block;
    std::u16string BlockName;
    std::u16string PropName;
    std::u16string PropValue;
};

}  // namespace blocksmith
