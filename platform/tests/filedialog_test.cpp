// The real file dialog in save mode: its button, the proposed name and folder, and the
// extension a bare name takes from the chosen filter.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/filedialog.h"

// Kept in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup and prints readable text in failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs `act` on the file dialog once its modal loop runs.
void whenShown(std::function<void(QFileDialog&)> act) {
    // Queued before the caller opens the dialog, so it fires from the dialog's own event loop. The
    // action is moved into the lambda because this function returns long before it runs.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(SaveDialog, SavesUnderTheNameGivenWithTheChosenFiltersExtension) {
    QTemporaryDir dir;
    platform::OpenFileRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("Quillex drawing (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf");
    request.directory = dir.path();
    request.fileName = QStringLiteral("Drawing1.qxd");
    // The filter index starts at 0. A bare "plan" becomes plan.qxd under filter 0 and plan.dxf
    // under filter 1, while "plan.qxd" keeps its own extension even under the DXF filter.
    struct Case {
        int filter;
        QString typed;  // empty: keep the proposed name
        QString saved;
    };
    const Case cases[] = {
        {0, {}, QStringLiteral("Drawing1.qxd")},
        {0, QStringLiteral("plan"), QStringLiteral("plan.qxd")},
        {1, QStringLiteral("plan"), QStringLiteral("plan.dxf")},
        {1, QStringLiteral("plan.qxd"), QStringLiteral("plan.qxd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        QString button, shownName, shownFolder;
        whenShown([&](QFileDialog& d) {
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Save As"));
            shownFolder = d.directory().absolutePath();
            // These are the object names inside Qt's own widget dialog. A lookup that finds
            // nothing gives null, which the ASSERT below catches before the pointers are used.
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* box = d.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(name && types && box);
            shownName = name->text();
            QAbstractButton* accept = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = b;
            ASSERT_NE(accept, nullptr);
            // Button texts carry an ampersand that marks the shortcut key; it is removed to
            // compare the plain word.
            button = accept->text().remove(u'&');
            // Chosen as a user does, from the keyboard.
            if (c.filter == 1) QTest::keyClick(types, Qt::Key_Down);
            // One press of Down moves the list from index 0 to 1; this check makes sure the choice
            // took effect before the dialog is accepted.
            EXPECT_EQ(types->currentIndex(), c.filter);
            if (!c.typed.isEmpty()) name->setText(c.typed);
            accept->click();
        });
        // Blocks until the queued action clicks the accept button, so the locals that the action
        // fills by reference are still alive then and can be checked afterwards.
        const QString path = platform::getSaveFileName(nullptr, request);
        EXPECT_EQ(button, QStringLiteral("Save"));
        EXPECT_EQ(shownName, QStringLiteral("Drawing1.qxd"));
        // Compared as QDir values, so that a different spelling of the same folder does not count
        // as a difference.
        EXPECT_EQ(QDir(shownFolder), QDir(dir.path()));
        EXPECT_EQ(path, dir.filePath(c.saved));
    }
}

}  // namespace
