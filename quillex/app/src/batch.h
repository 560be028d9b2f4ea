#pragma once

// The host program without a window, for scripts: `--convert IN OUT` between .qxd and .dxf,
// and `--render IN OUT` to a PNG picture or an SVG or PDF drawing. Nothing is written when
// anything fails; the error names the file and the exit status is 1 (2 for a wrong command
// line). Large files show their progress on standard error.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace quillex::app {

struct BatchOptions {
    QCommandLineOption convert{
        QStringLiteral("convert"),
        QCoreApplication::translate("CommandLine",
                                    "Convert the drawing IN to OUT (.qxd or .dxf), then exit.")};
    QCommandLineOption render{
        QStringLiteral("render"),
        QCoreApplication::translate(
            "CommandLine", "Draw the drawing IN into OUT (.png, .svg or .pdf), then exit.")};
    QCommandLineOption size{
        QStringLiteral("size"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: the picture's size in pixels, W or WxH "
                                    "(default: within 1920x1080 in the shape of the drawing's "
                                    "extents)."),
        QStringLiteral("WxH")};
    QCommandLineOption background{
        QStringLiteral("background"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: the background colour, white, black or "
                                    "#rrggbb, \"none\" for transparent (default white)."),
        QStringLiteral("COLOUR")};
    QCommandLineOption foreground{
        QStringLiteral("foreground"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: the colour of the graphics (default: black "
                                    "on a light background, white on a dark one)."),
        QStringLiteral("COLOUR")};
    QCommandLineOption space{
        QStringLiteral("space"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: model or paper (default: the drawing's own)."),
        QStringLiteral("SPACE")};
    QCommandLineOption layout{
        QStringLiteral("layout"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: the paper-space layout NAME, with the model "
                                    "through its viewports (default: the model)."),
        QStringLiteral("NAME")};
    QCommandLineOption area{
        QStringLiteral("area"),
        QCoreApplication::translate("CommandLine",
                                    "With --render: the rectangle of the drawing to show, "
                                    "X1,Y1,X2,Y2 (default: the drawing's extents)."),
        QStringLiteral("X1,Y1,X2,Y2")};

    QCommandLineOption dxfVersion{
        QStringLiteral("dxf-version"),
        QCoreApplication::translate("CommandLine",
                                    "With --convert to .dxf: R2004 (default), or R12 for older "
                                    "programs."),
        QStringLiteral("VERSION")};

    void addTo(QCommandLineParser& parser) const;
    bool requested(const QCommandLineParser& parser) const;
    // Runs the conversion or rendering the command line asks for, without a display; the exit
    // status.
    int run(const QCommandLineParser& parser, int argc, char** argv) const;
};

}  // namespace quillex::app
