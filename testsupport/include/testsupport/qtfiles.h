#pragma once

// Whole files as bytes, for tests that name files by QString (see files.h).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// The file's bytes; empty when it is missing or cannot be read.
inline QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content with `bytes`; the test fails when that cannot be done.
inline void writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush())
        ADD_FAILURE() << "cannot write " << file.toStdString() << ": "
                      << f.errorString().toStdString();
}

}  // namespace testsupport
