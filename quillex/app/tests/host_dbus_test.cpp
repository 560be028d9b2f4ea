// The host program driven from other processes over a private session bus: this test's own
// proxies, busctl and gdbus one invocation at a time, many clients at once, and senders of
// oversized messages.

#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <poll.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <csignal>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "automation/error.h"
#include "automation/ref.h"
#include "automation/remote/running.h"
#include "testsupport/hostprocess.h"
#include "testsupport/qtapp.h"

namespace {

using automation::Ref;

class HostProgram : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::coreApplication();
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(QUILLEX_PROGRAM),
                   {QStringLiteral("--headless"), QStringLiteral(QUILLEX_SAMPLES "/model.qxd")});
        ASSERT_TRUE(host.waitForStarted(10000));
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }
    QProcess host;
};

TEST_F(HostProgram, OpensAddsReadsBackAndQuits) {
    Ref app = testsupport::attachWhenUp(host);
    // The drawing named on the command line is open and active.
    Ref active(app.get("ActiveDrawing"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active.get("Title").toUtf8(), "model.qxd");

    // A second one, opened by the client; a bad path fails and the host goes on.
    Ref drawings(app.get("Drawings"));
    try {
        drawings.call("Open", u"/nonexistent/x.qxd");
        FAIL() << "opening a missing file succeeded";
    } catch (const automation::Error& e) {
        EXPECT_NE(e.description().find("/nonexistent/x.qxd"), std::string::npos) << e.description();
    }
    Ref drawing(drawings.call("Open", automation::toUtf16(QUILLEX_SAMPLES "/paper.qxd")));
    EXPECT_EQ(drawing.get("Title").toUtf8(), "paper.qxd");
    const automation::Variant tileMode =
        Ref(Ref(drawing.get("Properties")).get("Item", u"TileMode")).get("Value", std::int32_t{0});
    EXPECT_EQ(tileMode, automation::Variant(std::int16_t{0})) << automation::describe(tileMode);

    Ref graphics(drawing.get("Graphics"));
    const std::int32_t before = graphics.get("Count").toI4();
    EXPECT_EQ(before, 6);
    Ref line(graphics.call("AddLineSingle", 1.5, 2.5, 0.0, 30.25, 40.125, 0.0));
    EXPECT_EQ(graphics.get("Count").toI4(), before + 1);

    // Read back through a fresh path from the application, not the returned object.
    Ref again(Ref(Ref(app.get("ActiveDrawing")).get("Graphics")).call("Item", before));
    EXPECT_EQ(again.get("ID").toI4(), line.get("ID").toI4());
    Ref vertices(again.get("Vertices"));
    ASSERT_EQ(vertices.get("Count").toI4(), 2);
    Ref end(vertices.call("Item", std::int32_t{1}));
    EXPECT_EQ(end.get("X").toR8(), 30.25);
    EXPECT_EQ(end.get("Y").toR8(), 40.125);

    // Layers and a graphic's layer and colour, through lasting paths.
    Ref walls(Ref(drawing.get("Layers")).call("Add", u"Walls"));
    walls.put("Color", std::int32_t{3});
    again.put("Layer", u"WALLS");
    again.put("Color", std::int32_t{0});
    EXPECT_EQ(line.get("Layer").toUtf8(), "Walls");
    EXPECT_EQ(line.get("Color").toI4(), 0);
    EXPECT_EQ(Ref(Ref(drawing.get("Layers")).call("Item", u"walls")).get("Color").toI4(), 3);

    app.call("Quit");
    ASSERT_TRUE(host.waitForFinished(10000)) << "the host did not end after Quit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

// A service manager's SIGTERM, a shell's Ctrl+C or a closed terminal ends the headless host the
// way Quit does: a normal exit, not death by the signal.
TEST(HeadlessHost, EndsNormallyOnTerminationSignals) {
    testsupport::coreApplication();
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral("--headless")});
        ASSERT_TRUE(host.waitForStarted(10000));
        Ref app = testsupport::attachWhenUp(host);
        Ref(Ref(app.get("Drawings")).call("Add")).get("Title");
        ::kill(static_cast<pid_t>(host.processId()), number);
        ASSERT_TRUE(host.waitForFinished(10000)) << "the host did not end";
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0);
    }
}

// The program with its window (offscreen): the window follows a client's opening, adding and
// closing without a message of its own in the way, and Quit still ends it without a question.
TEST(HostWindow, FollowsAClientAndQuits) {
    testsupport::coreApplication();
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral(QUILLEX_SAMPLES "/model.qxd")});
    ASSERT_TRUE(host.waitForStarted(10000));
    Ref app = testsupport::attachWhenUp(host);
    Ref drawings(app.get("Drawings"));
    auto settle = [] { QThread::msleep(250); };  // past the window's look at the engine
    Ref(Ref(app.get("ActiveDrawing")).get("Graphics"))
        .call("AddLineSingle", 1.0, 1.0, 0.0, 9.0, 9.0, 0.0);
    settle();
    Ref(drawings.call("Add")).call("Activate");
    settle();
    Ref(app.get("ActiveDrawing")).call("Close", false);
    settle();
    drawings.call("Open", automation::toUtf16(QUILLEX_SAMPLES "/paper.qxd"));
    settle();
    drawings.call("CloseAll");
    settle();
    // Still answering: nothing modal is waiting in the window.
    EXPECT_EQ(drawings.get("Count").toI4(), 0);
    Ref(drawings.call("Add")).get("Title");
    app.call("Quit");
    ASSERT_TRUE(host.waitForFinished(10000)) << "the host did not end after Quit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

struct ToolRun {
    int rc = -1;
    std::string out;
    std::string err;
};

ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish";
        return r;
    }
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().trimmed().toStdString();
    r.err = p.readAllStandardError().trimmed().toStdString();
    return r;
}

// Each step is a program of its own, so a path must outlive the connection that received it.
TEST_F(HostProgram, BusctlAndGdbusDriveItOneInvocationAtATime) {
    testsupport::attachWhenUp(host);
    const QString paper = QStringLiteral(QUILLEX_SAMPLES "/paper.qxd");
    QString line;  // the path of the line added, once known
    struct Step {
        const char* what;
        std::function<QStringList()> command;  // busctl or gdbus and its arguments
        bool succeeds;
        std::function<std::string()> expected;  // in its output, or its error output on failure
    };
    const auto text = [](std::string t) { return [t] { return t; }; };
    const auto busctl = [](QStringList args) { return QStringList{"busctl", "--user"} + args; };
    const auto gdbus = [](QStringList args) {
        return QStringList{"gdbus", "call", "--session", "-d", "Quillex.Application"} + args;
    };
    const QString app = QStringLiteral("Quillex.Application");
    const auto introspectGraphics = [&] {
        return QStringList{"gdbus",
                           "introspect",
                           "--session",
                           "-d",
                           app,
                           "-o",
                           "/Quillex/Application/Drawing/2/Graphics"};
    };
    const Step steps[] = {
        {"open a drawing",
         [&] {
             return busctl({"call", app, "/Quillex/Application/Drawings",
                            "org.quillex.Automation1.Drawings", "Open", "v", "s", paper});
         },
         true, text("v o \"/Quillex/Application/Drawing/2\"")},
        {"add a line",
         [&] {
             return busctl({"call", app, "/Quillex/Application/Drawing/2/Graphics",
                            "org.quillex.Automation1.Graphics", "AddLineSingle", "vvvvvv", "d",
                            "1.5", "d", "2.5", "i", "0", "d", "30.25", "d", "40.125", "n", "0"});
         },
         true, text("v o \"/Quillex/Application/Drawing/2/Graphic/")},
        {"read its end back",
         [&] {
             return busctl(
                 {"get-property", app, line + "/Vertex/1", "org.quillex.Automation1.Vertex", "X"});
         },
         true, text("d 30.25")},
        {"read its id through the generic interface",
         [&] {
             return gdbus({"-o", line, "-m", "org.quillex.Automation1.Object.Get", "ID", "@av []"});
         },
         true, [&] { return "(<" + line.section('/', -1).toStdString() + ">,)"; }},
        {"a by-reference result",
         [&] {
             return busctl({"call", app, "/Quillex/Application/Drawing/2",
                            "org.quillex.Automation1.Object", "Call", "sav", "Undo", "2", "i", "1",
                            "i", "99"});
         },
         true, text("va{uv} i 0 1 1 i 0")},
        {"an error name and message",
         [&] {
             return gdbus({"-o", "/Quillex/Application/Drawing/2", "-m",
                           "org.quillex.Automation1.Object.Call", "NoSuch", "@av []"});
         },
         false,
         text("GDBus.Error:org.quillex.Automation1.Error.MemberNotFound: Object doesn't support "
              "this property or method: Drawing.NoSuch")},
        {"delete the line",
         [&] {
             return busctl({"call", app, line, "org.quillex.Automation1.Graphic", "Delete"});
         },
         true, text("v y 0")},
        {"its path now says it is gone",
         [&] {
             return busctl({"call", app, line, "org.quillex.Automation1.Graphic", "ID"});
         },
         false, text("The graphic has been deleted")},
        {"introspection lists the members", introspectGraphics, true,
         text("AddLineSingle(in  d arg1,")},
        {"and the curves' coordinates are numbers", introspectGraphics, true,
         text("AddCircle(in  d arg1,")},
        {"an arc's too", introspectGraphics, true, text("AddArc(in  d arg1,")},
        {"gdbus passes plain numbers where the members says so, and leaves optionals off",
         [&] {
             return gdbus({"-o", "/Quillex/Application/Drawing/2/Graphics", "-m",
                           "org.quillex.Automation1.Graphics.AddText", "'note'", "1", "2", "0",
                           "2.5"});
         },
         true, text("(<objectpath '/Quillex/Application/Drawing/2/Graphic/")},
        {"and a plain count where a member takes one",
         [&] {
             return gdbus({"-o", "/Quillex/Application/Drawing/2", "-m",
                           "org.quillex.Automation1.Drawing.Undo", "1"});
         },
         true, text("(<")},
    };
    for (const Step& step : steps) {
        QStringList command = step.command();
        const QString program = command.takeFirst();
        const ToolRun r = runTool(program, command);
        EXPECT_EQ(r.rc == 0, step.succeeds) << step.what << ": " << r.out << r.err;
        const std::string& shown = step.succeeds ? r.out : r.err;
        const std::string expected = step.expected();
        EXPECT_NE(shown.find(expected), std::string::npos)
            << step.what << ": expected " << expected << " in " << shown;
        if (line.isEmpty()) {
            const auto m = QRegularExpression(QStringLiteral("\"(/Quillex/Application/Drawing/2/"
                                                             "Graphic/[0-9]+)\""))
                               .match(QString::fromStdString(r.out));
            if (m.hasMatch()) line = m.captured(1);
        }
    }
}

// A tool that knows no path finds the whole tree of a small drawing, reads its properties in
// their own types and pages through a node's children.
TEST_F(HostProgram, ToolsWalkTheTreeAndReadTypedProperties) {
    testsupport::attachWhenUp(host);
    const QString app = QStringLiteral("Quillex.Application");
    const QString drawing = QStringLiteral("/Quillex/Application/Drawing/1");
    struct Case {
        const char* what;
        QStringList command;
        std::vector<std::string> expected;  // each in the output
    };
    const Case cases[] = {
        {"busctl tree reaches vertices and properties",
         {"busctl", "--user", "tree", app},
         {"/Quillex/Application/Drawings", drawing.toStdString() + "/Graphic/3/Vertex/3",
          drawing.toStdString() + "/Property/TileMode", drawing.toStdString() + "/Layer/0",
          "/Quillex/Application/Property/Aperture"}},
        {"gdbus introspect -r walks from the root",
         {"gdbus", "introspect", "--session", "-d", app, "-o", "/", "-r"},
         {"node /Quillex/Application/Drawing/1/Graphic/5/Vertex/1 {",
          "interface org.quillex.Automation1.Graphic {", "readonly i ID = 5;",
          "readonly s Title = 'model.qxd';"}},
        {"get-property Count",
         {"busctl", "--user", "get-property", app, drawing + "/Graphics",
          "org.quillex.Automation1.Graphics", "Count"},
         {"i 5"}},
        {"Properties.Get Title",
         {"gdbus", "call", "--session", "-d", app, "-o", drawing, "-m",
          "org.freedesktop.DBus.Properties.Get", "org.quillex.Automation1.Drawing", "Title"},
         {"(<'model.qxd'>,)"}},
        {"GetAll wraps each value once",
         {"busctl", "--user", "call", app, drawing + "/Graphic/1",
          "org.freedesktop.DBus.Properties", "GetAll", "s", "org.quillex.Automation1.Graphic"},
         {"\"ID\" i 1", "\"Type\" s \"GRAPHIC\"",
          "\"Vertices\" o \"" + drawing.toStdString() + "/Graphic/1/Vertices\""}},
        {"the object manager reports the tree",
         {"busctl", "--user", "call", app, "/", "org.freedesktop.DBus.ObjectManager",
          "GetManagedObjects"},
         {"\"" + drawing.toStdString() + "/Graphic/3/Vertex/2\"", "\"X\" d"}},
        {"a first page of two graphics, and where the next starts",
         {"busctl", "--user", "call", app, drawing + "/Graphic", "org.quillex.Automation1.Node",
          "ListChildren", "su", "", "2"},
         {"ass 2 \"1\" \"2\" \"2\""}},
        {"the last page",
         {"busctl", "--user", "call", app, drawing + "/Graphic", "org.quillex.Automation1.Node",
          "ListChildren", "su", "2", "10"},
         {"ass 3 \"3\" \"4\" \"5\" \"\""}},
        {"Quit stays a method",
         {"busctl", "--user", "introspect", app, "/Quillex/Application"},
         {".Quit                               method"}},
    };
    for (const Case& c : cases) {
        QStringList command = c.command;
        const QString program = command.takeFirst();
        const ToolRun r = runTool(program, command);
        EXPECT_EQ(r.rc, 0) << c.what << ": " << r.err;
        for (const std::string& expected : c.expected)
            EXPECT_NE(r.out.find(expected), std::string::npos)
                << c.what << ": expected " << expected << " in " << r.out.substr(0, 4000);
    }
}

// Each property's EmitsChangedSignal value in one interface of an object's introspection data.
std::map<std::string, std::string> emitsChanged(const QString& path, const QString& interface) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("Quillex.Application"), path,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    std::map<std::string, std::string> out;
    bool inside = false;
    std::string property;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attribute = [&](const char* name) {
            return xml.attributes().value(QLatin1String(name)).toString();
        };
        if (xml.name() == QLatin1String("interface")) inside = attribute("name") == interface;
        if (!inside) continue;
        if (xml.name() == QLatin1String("property")) property = attribute("name").toStdString();
        if (xml.name() == QLatin1String("annotation") && !property.empty() &&
            attribute("name") == QLatin1String("org.freedesktop.DBus.Property.EmitsChangedSignal"))
            out[property] = attribute("value").toStdString();
    }
    return out;
}

// A tool may follow the properties whose changes come as PropertiesChanged, and knows to read
// the others again.
TEST_F(HostProgram, IntrospectionSaysWhichPropertiesAnnounceTheirChanges) {
    testsupport::attachWhenUp(host);
    const QString drawing = QStringLiteral("/Quillex/Application/Drawing/1");
    struct Case {
        QString path;
        const char* type;
        std::vector<std::string> announced;
        std::vector<std::string> notAnnounced;
    };
    const Case cases[] = {
        {QStringLiteral("/Quillex/Application/Drawings"), "Drawings", {"Count"}, {}},
        {drawing, "Drawing", {"Title", "FullName"}, {"Graphics", "Layers"}},
        {drawing + "/Graphics", "Graphics", {"Count"}, {}},
        // A graphic's own graphics are of the same type, but no change of theirs is told.
        {drawing + "/Graphic/1/Graphics", "Graphics", {}, {"Count"}},
        {drawing + "/Blocks", "Blocks", {"Count"}, {}},
        {drawing + "/Layers", "Layers", {"Count"}, {}},
        {drawing + "/Graphic/1", "Graphic", {}, {"ID", "Type", "Layer"}},
        {drawing + "/Graphic/1/Vertex/0", "Vertex", {}, {"X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto values =
            emitsChanged(c.path, QStringLiteral("org.quillex.Automation1.") + c.type);
        ASSERT_FALSE(values.empty());
        for (const auto& [property, value] : values) {
            const bool announced =
                std::find(c.announced.begin(), c.announced.end(), property) != c.announced.end();
            EXPECT_EQ(value, announced ? "true" : "false") << property;
        }
        for (const auto& names : {c.announced, c.notAnnounced})
            for (const std::string& name : names) EXPECT_TRUE(values.count(name)) << name;
    }
    EXPECT_EQ(emitsChanged(drawing, QStringLiteral("org.quillex.Automation1.Object"))["TypeName"],
              "const");
}

// A drawing opened over the bus that names a class that is no regen method tells its caller so.
TEST_F(HostProgram, ACallerReadsWhatADrawingCouldNotTake) {
    testsupport::attachWhenUp(host);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qxd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"quillex-drawing","version":"1.0",
"counts":{"graphics":1,"vertices":1},"properties":[],
"graphics":[{"id":9,"type":"GRAPHIC","regen":"Quillex.Application","vertices":[[2,2,0]]}],
"blocks":[]})");
    file.close();
    const QString app = QStringLiteral("Quillex.Application");
    const ToolRun opened = runTool(QStringLiteral("busctl"),
                                   {"--user", "call", app, "/Quillex/Application/Drawings",
                                    "org.quillex.Automation1.Drawings", "Open", "v", "s", path});
    ASSERT_EQ(opened.rc, 0) << opened.err;
    const auto m = QRegularExpression(QStringLiteral("\"(/Quillex/Application/Drawing/[0-9]+)\""))
                       .match(QString::fromStdString(opened.out));
    ASSERT_TRUE(m.hasMatch()) << opened.out;
    // busctl escapes the quotes that the warning holds.
    const struct {
        QString drawing;
        std::vector<std::string> expected;
    } cases[] = {
        {m.captured(1),
         {"s \"", "hostile.qxd", "graphic 9: ", "Quillex.Application",
          "is registered as the class Application, which is no regen method"}},
        {QStringLiteral("/Quillex/Application/Drawing/1"), {"s \"\""}},
    };
    for (const auto& c : cases) {
        const ToolRun r =
            runTool(QStringLiteral("busctl"), {"--user", "get-property", app, c.drawing,
                                               "org.quillex.Automation1.Drawing", "Warning"});
        EXPECT_EQ(r.rc, 0) << r.err;
        for (const std::string& expected : c.expected)
            EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in " << r.out;
    }
}

// Over the bus as in process: gdbus with the sizes left off, busctl with a width; pdfinfo
// reads the pages back.
TEST_F(HostProgram, ExportsADrawingAsAPdfThatAReaderTakes) {
    testsupport::attachWhenUp(host);
    QTemporaryDir dir;
    const QString app = QStringLiteral("Quillex.Application");
    const QString drawing = QStringLiteral("/Quillex/Application/Drawing/1");
    const struct {
        QString file;
        QString program;
        QStringList arguments;
        QString pageSize;  // pdfinfo's, as a pattern
    } cases[] = {
        {dir.filePath("gdbus.pdf"),
         "gdbus",
         {"call", "--session", "-d", app, "-o", drawing, "-m",
          "org.quillex.Automation1.Drawing.Export", "'" + dir.filePath("gdbus.pdf") + "'"},
         R"(Page size:\s+(1920 x \d+|\d+ x 1080) pts)"},
        {dir.filePath("busctl.pdf"),
         "busctl",
         {"--user", "call", app, drawing, "org.quillex.Automation1.Drawing", "Export", "vv", "s",
          dir.filePath("busctl.pdf"), "i", "500"},
         R"(Page size:\s+500 x \d+ pts)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        const ToolRun r = runTool(c.program, c.arguments);
        ASSERT_EQ(r.rc, 0) << r.err;
        const ToolRun info = runTool(QStringLiteral("pdfinfo"), {c.file});
        EXPECT_EQ(info.rc, 0) << info.err;
        EXPECT_TRUE(
            QRegularExpression(c.pageSize).match(QString::fromStdString(info.out)).hasMatch())
            << info.out;
    }
    // A refusal crosses the bus with its reason.
    const ToolRun refused =
        runTool(QStringLiteral("gdbus"), {"call", "--session", "-d", app, "-o", drawing, "-m",
                                          "org.quillex.Automation1.Drawing.Export", "'plan.dxf'"});
    EXPECT_NE(refused.rc, 0);
    EXPECT_NE(refused.err.find("Drawing.Export: \"plan.dxf\" is no .pdf, .png or .svg"),
              std::string::npos)
        << refused.err;
}

// A monitor sees a line come under an undo record and go with its undo: the graphic added and
// removed, the collection's Count, and one Changed per batch of edits.
TEST_F(HostProgram, MonitorSeesALineAddedAndUndone) {
    Ref app = testsupport::attachWhenUp(host);
    QProcess monitor;
    monitor.start(QStringLiteral("gdbus"),
                  {QStringLiteral("monitor"), QStringLiteral("--session"), QStringLiteral("-d"),
                   QStringLiteral("Quillex.Application")});
    ASSERT_TRUE(monitor.waitForStarted(10000));
    QByteArray seen;
    while (!seen.contains("is owned by") && monitor.waitForReadyRead(10000))
        seen += monitor.readAll();
    ASSERT_TRUE(seen.contains("is owned by")) << seen.toStdString();

    Ref drawing(app.get("ActiveDrawing"));
    Ref graphics(drawing.get("Graphics"));
    Ref record(drawing.call("AddUndoRecord", u"line"));
    Ref line(graphics.call("AddLineSingle", 0.0, 0.0, 0.0, 5.0, 5.0, 0.0));
    QThread::msleep(300);  // past a look while the record is open: nothing is announced yet
    record.call("AddGraphic", line.object());
    record.call("Close");
    const std::string path =
        "/Quillex/Application/Drawing/1/Graphic/" + std::to_string(line.get("ID").toI4());
    QThread::msleep(300);
    drawing.call("Undo", std::int32_t{1});
    QThread::msleep(600);
    monitor.terminate();
    monitor.waitForFinished(5000);
    seen += monitor.readAll();
    const std::string out = seen.toStdString();

    EXPECT_NE(out.find("InterfacesAdded (objectpath '" + path +
                       "', {'org.quillex.Automation1.Graphic': {"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("InterfacesRemoved (objectpath '" + path +
                       "', ['org.quillex.Automation1.Object', "
                       "'org.quillex.Automation1.Graphic'])"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Drawing/1/Graphics: org.freedesktop.DBus.Properties.PropertiesChanged "
                       "('org.quillex.Automation1.Graphics', {'Count': <6>}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("{'Count': <5>}"), std::string::npos) << out;
    // The add with its record is one batch, the undo another.
    std::size_t changed = 0;
    for (std::size_t at = out.find("Drawing/1: org.quillex.Automation1.Object.Changed");
         at != std::string::npos;
         at = out.find("Drawing/1: org.quillex.Automation1.Object.Changed", at + 1))
        ++changed;
    EXPECT_EQ(changed, 2u) << out;
}

long residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Many objects held for a client and then let go, by Release or by the client leaving: the host
// gives the memory back to the system within a few seconds.
TEST_F(HostProgram, MemoryOfReleasedObjectsGoesBack) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, away from malloc";
#endif
    testsupport::attachWhenUp(host);
    const QString vertex = QStringLiteral("/Quillex/Application/Drawing/1/Graphic/1/Vertex/0");
    for (const bool byRelease : {true, false}) {
        SCOPED_TRACE(byRelease ? "released" : "client gone");
        const QString name = QStringLiteral("holder%1").arg(byRelease);
        // Closed only once no QDBusConnection refers to it any more.
        auto client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
        const long before = residentKiB(host.processId());
        // Sent all at once and answered in turn: each clone is an object held for the client.
        const auto all = [&](const QString& path, const char* interface, const char* member,
                             const std::vector<QString>& on) {
            std::vector<QDBusPendingCall> pending;
            for (const QString& p : on)
                pending.push_back(client->asyncCall(QDBusMessage::createMethodCall(
                    QStringLiteral("Quillex.Application"), path.isEmpty() ? p : path,
                    QLatin1String(interface), QLatin1String(member))));
            std::vector<QString> results;
            for (QDBusPendingCall& c : pending) {
                c.waitForFinished();
                const QVariant v = c.reply().arguments().value(0);
                results.push_back(
                    v.value<QDBusVariant>().variant().value<QDBusObjectPath>().path());
            }
            return results;
        };
        const std::vector<QString> held =
            all(vertex, "org.quillex.Automation1.Vertex", "Clone", std::vector<QString>(20000));
        ASSERT_TRUE(held.back().startsWith(QStringLiteral("/org/quillex/Automation1/Held/")));
        const long grown = residentKiB(host.processId());
        if (byRelease) {
            all(QString(), "org.quillex.Automation1.Object", "Release", held);
        } else {
            client.reset();
            QDBusConnection::disconnectFromBus(name);
        }
        // Three seconds after the host has seen the releases; a loaded machine may take
        // longer to let it see them (the client's leaving reaches it through the bus).
        const long growth = grown - before;
        const auto givenBack = [&] {
            return residentKiB(host.processId()) - before <= std::max(growth / 4, 4096L);
        };
        QThread::sleep(3);
        for (int wait = 0; wait < 28 && !givenBack(); ++wait) QThread::msleep(250);
        const long after = residentKiB(host.processId());
        EXPECT_LE(after - before, std::max(growth / 4, 4096L))
            << "before " << before << " KiB, holding " << grown << ", after " << after;
        client.reset();
        QDBusConnection::disconnectFromBus(name);
    }
}

// A process on the private socket that asks and never reads its answers is cut off once its
// unread replies pass the bound, with a line naming it; the host goes on for everybody else.
TEST(PrivateSocket, AClientThatStopsReadingIsDisconnected) {
    testsupport::coreApplication();
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral("--headless")});
    ASSERT_TRUE(host.waitForStarted(10000));
    Ref app = testsupport::attachWhenUp(host);
    // A graphic whose text makes each answer 1 MiB.
    Ref graphics(Ref(Ref(app.get("Drawings")).call("Add")).get("Graphics"));
    const std::u16string text(1 << 20, u'x');
    Ref note(graphics.call("AddText", text, 0.0, 0.0, 0.0, 1.0));
    const QByteArray path = QByteArrayLiteral("/Quillex/Application/Drawing/1/Graphic/") +
                            QByteArray::number(note.get("ID").toI4());

    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("Quillex.Application"), QStringLiteral("/"),
        QStringLiteral("org.quillex.Automation1.Process"), QStringLiteral("PeerAddress"));
    const QByteArray address =
        QDBusConnection::sessionBus().call(ask).arguments().value(0).toString().toUtf8();
    ASSERT_TRUE(address.startsWith("unix:")) << address.toStdString();
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* client = dbus_connection_open_private(address.constData(), &error);
    ASSERT_NE(client, nullptr) << error.message;
    // One answered call: the handshake is done.
    DBusMessage* ping =
        dbus_message_new_method_call(nullptr, "/", "org.freedesktop.DBus.Peer", "Ping");
    DBusMessage* pong = dbus_connection_send_with_reply_and_block(client, ping, 10000, &error);
    dbus_message_unref(ping);
    if (pong) dbus_message_unref(pong);
    dbus_error_free(&error);
    int fd = -1;
    ASSERT_TRUE(dbus_connection_get_socket(client, &fd));

    // 200 reads of the text, written straight to the socket; none of the answers is read.
    DBusMessage* get = dbus_message_new_method_call(nullptr, path.constData(),
                                                    "org.freedesktop.DBus.Properties", "Get");
    const char* interface = "org.quillex.Automation1.Graphic";
    const char* property = "Text";
    dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    for (dbus_uint32_t serial = 100; serial < 300; ++serial) {
        dbus_message_set_serial(get, serial);
        char* bytes = nullptr;
        int size = 0;
        ASSERT_TRUE(dbus_message_marshal(get, &bytes, &size));
        ASSERT_EQ(::write(fd, bytes, static_cast<std::size_t>(size)), size);
        dbus_free(bytes);
    }
    dbus_message_unref(get);

    QByteArray log;
    for (int i = 0; i < 300 && !log.contains("closing the private connection"); ++i)
        if (host.waitForReadyRead(100)) log += host.readAll();
    EXPECT_TRUE(log.contains("closing the private connection of process " +
                             QByteArray::number(::getpid()) + " (app_host_dbus_t"))
        << log.toStdString();
    // The socket ends after what was already written to it.
    char buffer[1 << 16];
    ssize_t got = -1;
    std::size_t total = 0;
    pollfd readable{fd, POLLIN, 0};
    while (::poll(&readable, 1, 10000) > 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
        total += static_cast<std::size_t>(got);
    EXPECT_EQ(got, 0) << "read " << total << " bytes";
    EXPECT_LT(total, std::size_t{200} << 20);
    dbus_connection_close(client);
    dbus_connection_unref(client);
    // Everybody else is still served.
    EXPECT_EQ(Ref(app.get("Drawings")).get("Count").toI4(), 1);
    app.call("Quit");
    EXPECT_TRUE(host.waitForFinished(10000));
}

// Twenty processes calling at once over the bus all finish: no call waits past its answer.
TEST_F(HostProgram, TwentyConcurrentClientsAllFinish) {
    testsupport::attachWhenUp(host);
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clients.back()->start(QStringLiteral(HOST_DBUS_CLIENT), {QStringLiteral("10000")});
    }
    for (auto& c : clients) {
        ASSERT_TRUE(c->waitForFinished(-1));
        EXPECT_EQ(c->exitCode(), 0);
        EXPECT_EQ(c->readAllStandardOutput().trimmed(), "ok");
    }
}

// One sender of a message past what libdbus buffers by default, and twenty senders of large
// messages at once, each get an answer, and the host goes on serving everybody else on the
// bus and on its private socket.
TEST_F(HostProgram, OversizedMessagesLeaveItAnswering) {
    Ref app = testsupport::attachWhenUp(host);
    struct Case {
        int senders;
        qsizetype bytes;
    };
    for (const Case c : {Case{1, (64 << 20) - 2048}, Case{20, 30 << 20}}) {
        const QByteArray payload(c.bytes, 'x');
        std::vector<QDBusPendingCall> pending;
        for (int i = 0; i < c.senders; ++i) {
            QDBusConnection sender = QDBusConnection::connectToBus(
                QDBusConnection::SessionBus, QStringLiteral("sender%1").arg(i));
            QDBusMessage m = QDBusMessage::createMethodCall(
                QStringLiteral("Quillex.Application"), QStringLiteral("/Quillex/Application"),
                QStringLiteral("org.example.Nothing"), QStringLiteral("Swallow"));
            m << payload;
            pending.push_back(sender.asyncCall(m, 300000));
        }
        for (QDBusPendingCall& p : pending) {
            p.waitForFinished();
            EXPECT_TRUE(p.isError());
            EXPECT_NE(p.error().type(), QDBusError::NoReply) << p.error().message().toStdString();
        }
        for (int i = 0; i < c.senders; ++i)
            QDBusConnection::disconnectFromBus(QStringLiteral("sender%1").arg(i));
        const ToolRun overBus = runTool(QStringLiteral(HOST_DBUS_CLIENT), {QStringLiteral("1")});
        EXPECT_EQ(overBus.out, "ok") << c.senders << " senders: " << overBus.err;
        EXPECT_EQ(app.get("Path"),
                  Ref(automation::getActiveObject("Quillex.Application")).get("Path"));
    }
}

// While one client opens a large drawing, another is answered at once, refused with what the
// host is busy with (the call and its file), never left waiting for the whole read.
TEST_F(HostProgram, AnswersOtherClientsWhileALargeDrawingOpens) {
    Ref app = testsupport::attachWhenUp(host);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("large.dxf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line("0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n");
        QByteArray chunk;
        for (int i = 0; i < 100000; ++i) chunk += line;
        f.write("0\nSECTION\n2\nENTITIES\n");
        for (int i = 0; i < 20; ++i) f.write(chunk);  // 2M lines, 72 MB
        f.write("0\nENDSEC\n0\nEOF\n");
    }
    QDBusConnection opener =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("opener"));
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    auto drawings = [](const QString& interface, const QString& member) {
        return QDBusMessage::createMethodCall(QStringLiteral("Quillex.Application"),
                                              QStringLiteral("/Quillex/Application/Drawings"),
                                              interface, member);
    };
    const QString kDrawings = QStringLiteral("org.quillex.Automation1.Drawings");
    QDBusMessage open = drawings(kDrawings, QStringLiteral("Open"));
    open << QVariant::fromValue(QDBusVariant(path));
    QDBusMessage count =
        drawings(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    count << kDrawings << QStringLiteral("Count");
    ASSERT_EQ(other.call(count, QDBus::Block, 20000).type(), QDBusMessage::ReplyMessage);
    // The calls start once the Open has surely reached the host: one sent at the same moment
    // may come first and wait for it.
    QDBusPendingCall opening = opener.asyncCall(open, 300000);
    QThread::msleep(100);
    int refused = 0;
    for (int i = 0; i < 1000 && !opening.isFinished(); ++i) {
        QElapsedTimer clock;
        clock.start();
        const QDBusMessage reply = other.call(count, QDBus::Block, 20000);
        EXPECT_LT(clock.elapsed(), 10000) << "a call waited for the read";
        if (reply.type() == QDBusMessage::ErrorMessage) {
            EXPECT_EQ(reply.errorName(),
                      QStringLiteral("org.quillex.Automation1.Error.CallRejected"))
                << reply.errorMessage().toStdString();
            EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("busy answering Open(\"") +
                                                      path + QStringLiteral("\")")))
                << reply.errorMessage().toStdString();
            ++refused;
        }
        QThread::msleep(10);
    }
    opening.waitForFinished();
    EXPECT_FALSE(opening.isError()) << opening.error().message().toStdString();
    // Once it is open, the same call is answered.
    const QDBusMessage after = other.call(count, QDBus::Block, 20000);
    EXPECT_EQ(after.type(), QDBusMessage::ReplyMessage) << after.errorMessage().toStdString();
    EXPECT_GT(refused, 0) << "no call came while the drawing was read";
    QDBusConnection::disconnectFromBus(QStringLiteral("opener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

}  // namespace
