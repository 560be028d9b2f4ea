// Every installed program's command line: --help, --version and an unknown option, and the
// ways each says it did not do what was asked.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "testsupport/programrun.h"
#include "testsupport/qtapp.h"

namespace {

using testsupport::ProgramRun;

// Starts the installed programs as child processes and judges them from outside by exit status,
// standard output and standard error. The tests go through run(), which fixes the environment and
// working folder before it starts the program. They walk tables of cases and keep one meaning for
// the status: 0 for an answer, 2 for a command line that is refused, 1 for a well-formed request
// that could not be carried out. Expected texts are mostly fragments looked up in the stream the
// case calls for, so wording around them can change freely. No test relies on another having run.
QString firstLine(const QString& text) {
    // Text without a newline comes back whole and empty text stays empty, so a program that
    // printed nothing fails the pattern match instead of needing a check of its own.
    return text.section('\n', 0, 0);
}

// The suite's environment without a display, with `language` (VAR=value entries) in place of
// its language.
ProgramRun run(const QString& program, const QStringList& args, const QString& workDir = {},
               const QStringList& language = {}) {
    testsupport::coreApplication();
    // No display: each answer must come without one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited platform such as offscreen would let a program that starts its windows too
    // early succeed anyway, and hide the mistake.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With no language given the inherited variables stay, so tests that expect English texts take
    // their language from the suite's environment.
    if (!language.isEmpty()) {
        // All four go, because a leftover one can outrank what the case sets: LC_ALL=C would win
        // over LANG=de_DE.UTF-8.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(QString::fromLatin1(var));
        // The cut is at the first '=' only, so "LANG=de_DE.UTF-8" gives LANG and de_DE.UTF-8, and
        // a value holding '=' itself stays whole.
        for (const QString& entry : language)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    }
    return testsupport::runProgram(QStringLiteral(QX_BIN_DIR "/") + program, args, env, workDir);
}

// Shared with the manual page test: a program added here must answer the common options and also
// have a page named after it with the ending .1.
const char* const kPrograms[] = {"quillex", "draftbench", "draftbench_tour", "blocksmith",
                                 "qxregsvr"};

TEST(CommandLine, EveryProgramAnswersTheCommonOptions) {
    struct Case {
        QStringList args;
        int status;
        // Chooses the stream that must carry the answer; the other one must stay empty.
        bool onStdout;
        const char* firstLine;  // a pattern; %1 is the program's name
    };
    const Case cases[] = {
        {{"--help"}, 0, true, "^Usage: %1 "},
        {{"-h"}, 0, true, "^Usage: %1 "},
        {{"--version"}, 0, true, "^%1 \\d+\\.\\d+\\.\\d+$"},
        {{"--no-such-option"}, 2, false, "^%1: Unknown option 'no-such-option'\\.$"},
    };
    for (const char* program : kPrograms) {
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(program) + ' ' + c.args.join(' ');
            const ProgramRun r = run(QString::fromUtf8(program), c.args);
            EXPECT_EQ(r.status, c.status) << what.toStdString() << '\n' << r.err.toStdString();
            const QString& text = c.onStdout ? r.out : r.err;
            // The name goes into the pattern unescaped, which works while names hold only letters,
            // digits and underscores. For quillex the version pattern becomes "^quillex
            // \d+\.\d+\.\d+$".
            const QRegularExpression first(QString::fromUtf8(c.firstLine).arg(program));
            EXPECT_TRUE(first.match(firstLine(text)).hasMatch())
                << what.toStdString() << ": " << text.toStdString();
            // A stray warning, for instance about the missing display, fails here even when the
            // answer itself is right.
            EXPECT_TRUE((c.onStdout ? r.err : r.out).isEmpty()) << what.toStdString();
            // The pattern saw only the first line, so the newline count is what rules out further
            // lines after the version.
            if (c.args.front() == "--version") {
                EXPECT_EQ(text.count('\n'), 1) << what.toStdString();
            }
            // The first line has already matched the problem, so finding the usage anywhere in the
            // text is enough.
            if (c.status == 2) {
                EXPECT_TRUE(text.contains(QStringLiteral("Usage: ") + program))
                    << "the usage follows the problem: " << text.toStdString();
            }
        }
    }
}

// Arguments a program has no use for are refused as a usage error, before anything is done.
TEST(CommandLine, ArgumentsAProgramHasNoUseForAreRefused) {
    struct Case {
        const char* program;
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {"quillex", {"--headless", "a.qxd", "b.qxd"}, "at most one drawing"},
        {"draftbench", {"a.qxd", "b.qxd"}, "at most one drawing"},
        {"blocksmith", {"block"}, "takes no arguments"},
        {"draftbench_tour", {"model.qxd"}, "takes options only"},
        {"draftbench_tour", {}, "--output DIR"},
        {"quillex", {"--add-tool"}, "Missing value after '--add-tool'"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so that anything found in it afterwards was written by
        // this very run.
        QTemporaryDir cwd;
        const ProgramRun r = run(QString::fromUtf8(c.program), c.args, cwd.path());
        const std::string what = std::string(c.program) + ' ' + c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << what << ": " << r.err.toStdString();
        EXPECT_TRUE(QDir(cwd.path()).isEmpty()) << what << " wrote into the current folder";
    }
}

// --help and the command line's errors speak the user's language, as the windows do: Qt's own
// texts and the program's.
TEST(CommandLine, AnswersInTheUsersLanguage) {
    const QStringList german{QStringLiteral("LANG=de_DE.UTF-8")};
    const QStringList french{QStringLiteral("LANG=fr_FR.UTF-8"), QStringLiteral("LANGUAGE=fr")};
    struct Case {
        // A reference to one of the two lists above, which must outlive the table.
        const QStringList& language;
        const char* program;
        QStringList args;
        int status;
        QStringList texts;  // each on standard output for status 0, else on standard error
    };
    const Case cases[] = {
        {german,
         "quillex",
         {"--help"},
         0,
         {"Aufruf: quillex [Optionen] [file]", "Der Zeichnungshost Quillex.",
          "Ohne Fenster laufen.", "Zeigt Hilfe zu den Kommandozeilenoptionen an.",
          "Zeigt Versionsinformationen an.", "Argumente:"}},
        {french,
         "quillex",
         {"--help"},
         0,
         {"Utilisation : quillex [options] [file]", "Fonctionner sans fenêtre.",
          "Afficher l'aide sur les options", "Un dessin à ouvrir."}},
        {german,
         "quillex",
         {"--no-such-option"},
         2,
         {"quillex: Unbekannte Option 'no-such-option'.", "Aufruf: quillex"}},
        {french,
         "quillex",
         {"--no-such-option"},
         2,
         {"quillex: Option inconnue \"no-such-option\".", "Utilisation : quillex"}},
        {french,
         "quillex",
         {"--render", "a.qxd", "b.txt"},
         2,
         {"quillex: --render écrit .png, .svg ou .pdf, pas \"b.txt\"",
          "Fonctionner sans fenêtre."}},
        {german,
         "draftbench",
         {"a.qxd", "b.qxd"},
         2,
         {"draftbench: höchstens eine Zeichnung zum Öffnen angeben",
          "Ein Zeichenprogramm über der Quillex-Engine."}},
        {french, "blocksmith", {"--help"}, 0, {"Crée un bloc nommé dans le dessin"}},
        {german, "blocksmith", {"block"}, 2, {"blocksmith: nimmt keine Argumente"}},
        {german,
         "quillex",
         {"--add-regen", "Nope.Nothing"},
         1,
         {"quillex: nicht hinzugefügt: keine Klasse ist als \"Nope.Nothing\" registriert"}},
        {french,
         "quillex",
         {"--add-tool", "a;b"},
         2,
         {"quillex: \"a;b\" n'est pas un nom enregistrable : le nom contient un séparateur"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir cwd;
        const ProgramRun r = run(QString::fromUtf8(c.program), c.args, cwd.path(), c.language);
        const std::string what = c.language.join(' ').toStdString() + ' ' + c.program + ' ' +
                                 c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, c.status) << what << '\n' << r.err.toStdString();
        // Statuses 1 and 2 both explain themselves on standard error.
        const QString& text = c.status == 0 ? r.out : r.err;
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.contains(expected))
                << what << ": no \"" << expected.toStdString() << "\" in\n"
                << text.toStdString();
    }
}

// Each manual page has the sections a user looks for and names every option --help lists.
TEST(CommandLine, ManualPagesDescribeEveryOption) {
    // Captures the long name where a short one precedes it: "  -h, --help" gives "--help". The
    // required leading space keeps the usage line out, and the multiline option lets ^ match at
    // every line.
    const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?(--?[\\w-]+)"),
                                    QRegularExpression::MultilineOption);
    const QStringList sections{"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                               "EXIT STATUS", "ENVIRONMENT", "EXAMPLES",    "SEE ALSO"};
    for (const char* program : kPrograms) {
        QFile file(QStringLiteral(QX_MAN_DIR "/%1.1").arg(program));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << program << " has no manual page";
        const QString page = QString::fromUtf8(file.readAll());
        // The newlines on both sides demand a heading alone on its line and spelled in full, so a
        // mention in running text does not count.
        for (const QString& section : sections)
            EXPECT_TRUE(page.contains(QStringLiteral("\n.SH ") + section + '\n'))
                << program << ": no section " << section.toStdString();
        const ProgramRun help = run(QString::fromUtf8(program), {QStringLiteral("--help")});
        int options = 0;
        for (auto m = option.globalMatch(help.out); m.hasNext(); ++options) {
            QString name = m.next().captured(1);
            // Dashes are written \- in a page.
            name.replace('-', QStringLiteral("\\-"));
            // The name is in page spelling by now: --add-tool is looked up as \-\-add\-tool.
            EXPECT_TRUE(page.contains(name)) << program << ": " << name.toStdString();
        }
        // Guards the loop above, which would pass without checking anything if the pattern stopped
        // matching the help's layout. Two is the least possible, for --help and --version.
        EXPECT_GE(options, 2) << program << " --help lists no options: " << help.out.toStdString();
    }
}

// A request that could not be carried out ends with a nonzero status and says why.
TEST(CommandLine, WhatWasNotDoneEndsNonzero) {
    QTemporaryDir dir;
    struct Case {
        const char* program;
        QStringList args;
        const char* message;
    };
    // These command lines are well formed and fail only when carried out, hence status 1 and not
    // 2. Nothing creates missing.so in the fresh folder.
    const Case cases[] = {
        {"qxregsvr", {dir.filePath("missing.so")}, "cannot find the library"},
        {"qxregsvr", {"-u", dir.filePath("missing.so")}, "cannot find the library"},
        {"quillex", {"--add-regen", "Nope.Nothing"}, "no class is registered as \"Nope.Nothing\""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(QString::fromUtf8(c.program), c.args);
        const std::string what = std::string(c.program) + ' ' + c.args.join(' ').toStdString();
        EXPECT_EQ(r.status, 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << what << ": " << r.err.toStdString();
    }
    // A separate process does the listing, so it shows what the failed --add-regen left stored,
    // not what that run held in memory.
    const ProgramRun list = run(QStringLiteral("quillex"), {QStringLiteral("--list")});
    EXPECT_FALSE(list.out.contains(QStringLiteral("Nope.Nothing"))) << "nothing was stored";
}

}  // namespace
