/*
 * Swaps, opens and closes the one current drawing held in the engine module, and keeps the window
 * caption and the space button in step with it. The menu commands rest on helpers that let
 * automation::Error through; the layer above them catches it and shows a message.
 */
#include <QStringLiteral>

#include "automation/text.h"
#include "draftbench/routines/failure.h"
#include "draftbench/routines/mainroutines.h"

namespace draftbench {

namespace {
constexpr int kProgramTitleText = 1057;
const QString kTitleSeparator = QStringLiteral("    -----   ");
}  // namespace

// New and Open differ only in where the drawing comes from.
void MainRoutines::replaceDrawing(const QString* sFileName) {
    EngineModule& e = engine_;
    // The view closes before the drawing it shows, and each handle is emptied once closed, so a
    // failure in Open or Add below leaves no handle to a closed object.
    if (e.CurrentView) {
        e.CurrentView.Close();
        e.CurrentView = {};
        e.CurrentDrawing.Close(false);
        e.CurrentDrawing = {};
    }
    if (sFileName)
        e.CurrentDrawing = e.EngineDrawings.Open(sFileName->toStdU16String());
    else
        e.CurrentDrawing = e.EngineDrawings.Add();
    // AttachView reports its own automation failures and returns normally, so the lines below run
    // even then.
    e.AttachView(form_.drawingArea());
    e.CurrentView.Refresh();
    // The mode is read back from the view because AttachView picks it from the drawing: 1 gives M,
    // anything else P.
    form_.setSpaceModeCaption(e.CurrentView.SpaceMode() == 1 ? QStringLiteral("M")
                                                             : QStringLiteral("P"));
    const QString title = QString::fromStdU16String(e.CurrentDrawing.Title());
    form_.setCaption(form_.LoadResString(kProgramTitleText) + kTitleSeparator + title);
}

void MainRoutines::DoNewFile() {
    replaceDrawing(nullptr);
}

void MainRoutines::DoOpenFile(const QString& sFileName) {
    replaceDrawing(&sFileName);
}

void MainRoutines::mnuFileNew_Click() {
    try {
        DoNewFile();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::mnuFileOpen_Click() {
    platform::OpenFileRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Quillex drawing Files (*.qxd)|*.qxd");
    request.mustExist = true;
    const QString chosen = form_.showOpenDialog(request);
    // An empty name ends the command before the current drawing is touched.
    if (chosen.isEmpty()) return;
    OpenChosenFile(chosen);
}

void MainRoutines::OpenChosenFile(const QString& sFileName) {
    try {
        DoOpenFile(sFileName);
    } catch (const automation::Error& e) {
        ShowMessage(QStringLiteral("Open file sub failed ") +
                    QString::fromStdString(e.description()));
    }
}

void MainRoutines::CloseFile() {
    EngineModule& e = engine_;
    if (!e.CurrentView) return;
    e.CurrentView.Close();
    e.EngineApp.Drawings().CloseAll();
    e.CurrentView = {};
    e.CurrentDrawing = {};
    form_.drawingArea().Cls();
    form_.setCaption(form_.LoadResString(kProgramTitleText));
}

void MainRoutines::mnuFileClose_Click() {
    try {
        CloseFile();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

}  // namespace draftbench
