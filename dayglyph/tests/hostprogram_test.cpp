// The host program offers Dayglyph's regen method out of the box: its Insert menu has one
// item per offered regen method, captioned with the method's Description.

#include <gtest/gtest.h>

#include "automation/classregistry.h"
#include "automation/ref.h"
#include "testsupport/programrun.h"

namespace {

TEST(HostProgram, OffersCurrentDateRegen) {
    const testsupport::ProgramRun quillex =
        testsupport::runProgram(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral("--list")});
    ASSERT_EQ(quillex.status, 0) << quillex.err.toStdString();
    const QString& listing = quillex.out;
    const QString regenMethods = listing.section(QStringLiteral("Tools:"), 0, 0);
    EXPECT_TRUE(regenMethods.contains(QStringLiteral("  Todaymark.Regen\n")))
        << listing.toStdString();

    const automation::Ref regen(automation::createObject("Todaymark.Regen"));
    EXPECT_EQ(regen.get("Description").toUtf8(), "Current Date Regen");
}

}  // namespace
