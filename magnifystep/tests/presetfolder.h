/*
 * Gives a test its own temporary folder, deleted along with the object, in which it can write,
 * read and look for the preset file, and sets the process-wide user locale that number parsing and
 * formatting depend on.
 */
#pragma once

// A temporary installation folder with the preset file, and the locale the tests read it in.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/locale.h"
#include "testsupport/qtfiles.h"

namespace magnifystep::testing {

class PresetFolder {
  public:
    explicit PresetFolder(const QLocale& locale = QLocale(QLocale::English,
                                                          QLocale::UnitedStates)) {
        platform::setUserLocale(locale);
        EXPECT_TRUE(dir_.isValid());
    }
    // Goes back to United States English whatever was set before, so a German test does not affect
    // later ones.
    ~PresetFolder() { platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QString path() const { return dir_.path(); }
    QString file() const { return dir_.path() + QStringLiteral("/MagnifySteps.ini"); }
    bool exists() const { return QFile::exists(file()); }

    void write(const QByteArray& text) const { testsupport::writeFile(file(), text); }
    QByteArray read() const { return testsupport::readFile(file()); }

  private:
    QTemporaryDir dir_;
};

}  // namespace magnifystep::testing
