// The programs in the user's language: under German and French the host's menus, Draftbench's
// string table, Dayglyph's page and Qt's own buttons are translated; under English every text
// is as written.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "config.h"
#include "draftbench/shell/stringtable.h"
#include "errortext.h"
#include "frmcoordtext.h"
#include "mainwindow.h"
#include "platform/translations.h"
#include "quillex/objects/host.h"

namespace {

QStringList menuCaptions(const QMainWindow& window) {
    QStringList captions;
    for (const QAction* menu : window.menuBar()->actions()) captions << menu->text();
    return captions;
}

struct Language {
    QLocale locale;
    const char* fileMenu;        // the host's and Draftbench's
    const char* cancel;          // Qt's own dialog button
    const char* dateFormat;      // Dayglyph's page caption
    const char* monthNameStyle;  // the caption of the date style with a month name
    const char* missingFile;     // the host's message for a drawing that is not there
};

class Translations : public testing::TestWithParam<Language> {
  protected:
    void TearDown() override { platform::installTranslations(QLocale(QLocale::English)); }
};

TEST_P(Translations, EveryKindOfTextFollowsTheLanguage) {
    const Language& l = GetParam();
    platform::installTranslations(l.locale);

    quillex::app::MainWindow host(automation::Ref(quillex::objects::createApplication()),
                                  quillex::app::PluginConfig{});
    EXPECT_EQ(menuCaptions(host).value(0), QString::fromUtf8(l.fileMenu));
    EXPECT_EQ(draftbench::LoadResString(1000), QString::fromUtf8(l.fileMenu));
    EXPECT_TRUE(quillex::app::openErrorText(QStringLiteral("/nonexistent/a.qxd"), QString())
                    .startsWith(QString::fromUtf8(l.missingFile)));

    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(l.cancel));

    dayglyph::frmCoordText page;
    EXPECT_EQ(page.windowTitle(), QString::fromUtf8(l.dateFormat));
    // The style's sample keeps its field order: month, day, year.
    EXPECT_EQ(page.CoordType[1]->text(), QString::fromUtf8(l.monthNameStyle));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Translations,
    testing::Values(
        Language{QLocale(QLocale::English, QLocale::UnitedStates), "&File", "Cancel", "Date Format",
                 "May 30,2002", "/nonexistent/a.qxd cannot be opened: there is no such file."},
        Language{QLocale(QLocale::German, QLocale::Germany), "&Datei", "Abbrechen", "Datumsformat",
                 "Mai 30,2002", "/nonexistent/a.qxd kann nicht geöffnet werden"},
        Language{QLocale(QLocale::French, QLocale::France), "&Fichier", "Annuler", "Format de date",
                 "mai 30,2002", "/nonexistent/a.qxd ne peut pas être ouvert"}),
    [](const testing::TestParamInfo<Language>& param) {
        return QLocale::languageToCode(param.param.locale.language()).toStdString();
    });

// English is the texts as written: the whole string table reads as its source.
TEST(TranslationsEnglish, TheStringTableIsAsWritten) {
    platform::installTranslations(QLocale(QLocale::English, QLocale::UnitedKingdom));
    for (const draftbench::StringEntry& e : draftbench::StringTable())
        EXPECT_EQ(draftbench::LoadResString(e.number), QString::fromUtf8(e.text)) << e.number;
}

}  // namespace
