/*
 * Declares the main window, which is both a QMainWindow and the MainForm through which the
 * routines reach it. Commands are handled here or in MainRoutines, and the routines answer through
 * the MainForm overrides, so they depend on that interface and not on this class. QMainWindow
 * stands first among the bases because Qt's meta-object compiler needs the QObject base there.
 */
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <array>
#include <memory>

#include "draftbench/routines/enginemodule.h"
#include "draftbench/routines/mainroutines.h"
#include "draftbench/shell/forms.h"
#include "draftbench/shell/statuspanel.h"
#include "platform/picturebox.h"
#include "platform/units.h"

namespace draftbench {

// A forward declaration is enough for picArea_, but the destructor must then be defined where
// PicBoxArea is complete, since unique_ptr deletes it there.
class PicBoxArea;

// Draftbench's main window: toolbar, pane titles, properties palette, splitter, drawing area
// and status bar, with the menus and the routing of their commands.
class frmMain : public QMainWindow, public MainForm {
    Q_OBJECT
  public:
    // The engine is kept by reference and must outlive the window.
    explicit frmMain(EngineModule& engine, QWidget* parent = nullptr);
    ~frmMain() override;

    MainRoutines& routines() { return routines_; }

    // Controls.
    QWidget* client = nullptr;  // the client area, where positions in twips are measured
    QToolBar* tbToolBar = nullptr;
    QWidget* picTitles = nullptr;
    std::array<QLabel*, 4> lblTitle{};  // indexes 2 and 3 are used
    QTreeWidget* tvTreeView = nullptr;
    QLabel* imgSplitter = nullptr;
    QWidget* picSplitter = nullptr;
    platform::PictureBox* picBox = nullptr;
    QPushButton* cmSpaceMode = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    // Seven slots let the panel numbers used by the routines index the array directly.
    std::array<StatusPanel*, 7> sbPanels{};  // panels 1 to 6
    QMap<QString, QIcon> imlToolbarIcons;
    QMap<QString, QAction*> tbButtons;

    // The menu and action pointers without an initializer hold no usable value until they are
    // assigned, so nothing may read them earlier.
    QMenu *mnuFile, *mnuEdit, *mnuView, *mnuInsert, *mnuTools, *mnuHelp;
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileClose, *mnuFileSave, *mnuFileSaveAs, *mnuFilePrint,
        *mnuFileExit, *mnuFileBar5;
    std::array<QAction*, 4> mnuFileMRU{};  // indexes 1 to 3
    QAction *mnuEditUndo, *mnuEditSelect, *mnuEditSelectAll;
    QAction *mnuViewToolbar, *mnuViewStatusBar, *mnuViewRefresh, *mnuViewOptions, *mnuViewCamera,
        *mnuViewZoomExtents, *mnuViewZoom_In, *mnuViewZoomOut, *RegenAll;
    QAction* mnuInsertLineSingle;
    QAction *mnuToolsSnapVertex, *mnuToolsOptions;
    QAction *mnuHelpContents, *mnuHelpSearchForHelpOn, *mnuHelpAbout;

    bool SplitterMoving = false;

    // Layout.
    void SizeControls(float& X);
    void Form_Resize();

    // Handlers.
    void Form_Load();
    void Form_Unload();
    void imgSplitter_MouseDown(int Button, int Shift, platform::TwipsPoint at);
    void imgSplitter_MouseMove(int Button, int Shift, platform::TwipsPoint at);
    void imgSplitter_MouseUp(int Button, int Shift, platform::TwipsPoint at);
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuFileExit_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrint_Click();
    void mnuEditSelectAll_Click();
    void mnuViewCamera_Click();
    void mnuViewOptions_Click();
    void mnuToolsOptions_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearchForHelpOn_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(const QString& key);

    // MainForm.
    PictureArea& drawingArea() override;
    // Hides the free function of the same name inside this class, so a member that wants the
    // string table directly must write draftbench::LoadResString.
    QString LoadResString(int id) const override;
    void setCaption(const QString& caption) override;
    // cmSpaceMode_Click uses this text as its record of the mode: M means model space, anything
    // else counts as paper.
    QString spaceModeCaption() const override;
    void setSpaceModeCaption(const QString& caption) override;
    void setPanelText(int panel, const QString& text) override;
    void setLineButtonPressed(bool pressed) override;
    void setSnapVertexChecked(bool checked) override;
    void FillPropertiesPalette(const host::Graphic& Gr) override;
    void ClearPropertiesPalette() override;
    // mnuFileOpen_Click takes an empty result as no file chosen.
    QString showOpenDialog(const platform::OpenFileRequest& request) override;

    // The palette's node with this key, or nullptr.
    QTreeWidgetItem* node(const QString& key) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void arrangeAlignedControls();
    void showHelp(std::uint32_t command);
    void addNode(const QString& parentKey, const QString& key, const QString& text);
    void updateClockPanels();

    // Declared ahead of the other private members, so it is destroyed after them and the window
    // stays listed until they are gone.
    LoadedForm loaded_{this};
    EngineModule& engine_;
    // Members are initialised in declaration order, so engine_ is ready when this is built.
    MainRoutines routines_;
    std::unique_ptr<PicBoxArea> picArea_;
    // The items are raw pointers, so an entry must leave the map when its item is deleted.
    QMap<QString, QTreeWidgetItem*> nodes_;
    QTimer clock_;
    // Where load placed the window, kept so that an unchanged window saves what it loaded.
    platform::TwipsRect placed_;
    bool unloaded_ = false;
};

}  // namespace draftbench
