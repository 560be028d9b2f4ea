// The host program offers Dayglyph's regen method out of the box: its Insert menu has one
// item per offered regen method, captioned with the method's Description.

#include <gtest/gtest.h>

#include <QProcess>

#include "automation/classregistry.h"
#include "automation/ref.h"

namespace {

TEST(HostProgram, OffersCurrentDateRegen) {
    QProcess quillex;
    quillex.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral("--list")});
    ASSERT_TRUE(quillex.waitForFinished(30000)) << quillex.errorString().toStdString();
    EXPECT_EQ(quillex.exitCode(), 0);
    const QString listing = QString::fromUtf8(quillex.readAllStandardOutput());
    const QString regenMethods = listing.section(QStringLiteral("Tools:"), 0, 0);
    EXPECT_TRUE(regenMethods.contains(QStringLiteral("  Todaymark.Regen\n")))
        << listing.toStdString();

    const automation::Ref regen(automation::createObject("Todaymark.Regen"));
    EXPECT_EQ(regen.get("Description").toUtf8(), "Current Date Regen");
}

}  // namespace
