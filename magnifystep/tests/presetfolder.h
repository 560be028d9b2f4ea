#pragma once

// A temporary installation folder with the preset file, and the locale the tests read it in.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/locale.h"

namespace magnifystep::testing {

class PresetFolder {
  public:
    explicit PresetFolder(const QLocale& locale = QLocale(QLocale::English,
                                                          QLocale::UnitedStates)) {
        platform::setUserLocale(locale);
        EXPECT_TRUE(dir_.isValid());
    }
    ~PresetFolder() { platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QString path() const { return dir_.path(); }
    QString file() const { return dir_.path() + QStringLiteral("/MagnifySteps.ini"); }
    bool exists() const { return QFile::exists(file()); }

    void write(const QByteArray& text) const {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray read() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace magnifystep::testing
