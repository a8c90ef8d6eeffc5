#include "app/about_dialog.h"

#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pondix {
namespace {

using test::OnNextModal;

QStringList LabelTexts(const QWidget& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(AboutDialog, ShowsTheVersionOrQuestionMarks) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("1.0.0"), QStringLiteral("1.0.0")},
        {QString(), QStringLiteral("????")},
        {QStringLiteral("  "), QStringLiteral("????")},
    };
    for (const auto& [version, shown] : cases) {
        CAboutDlg dialog(nullptr, version);
        const auto* field = FindControl<QLabel>(&dialog, 1164);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), shown);
    }

    // Without a version passed in, the application's own.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4"));
    CAboutDlg fromApplication;
    EXPECT_EQ(FindControl<QLabel>(&fromApplication, 1164)->text(), QStringLiteral("2.3.4"));
    QCoreApplication::setApplicationVersion(QString());
    CAboutDlg none;
    EXPECT_EQ(FindControl<QLabel>(&none, 1164)->text(), QStringLiteral("????"));
    QCoreApplication::setApplicationVersion(before);
}

// "Pondix Version" and the number stand a blank apart, not run together.
TEST(AboutDialog, VersionStandsABlankAfterItsLabel) {
    CAboutDlg dialog(nullptr, QStringLiteral("1.0.0"));
    // Showing the dialog lays it out, so the labels' positions are real before they are measured.
    dialog.show();
    const auto* number = FindControl<QLabel>(&dialog, 1164);
    const QLabel* name = nullptr;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Pondix Version"))
            name = label;
    }
    ASSERT_TRUE(number && name);
    // Where the label's text ends: its x plus the text's width in its own font, e.g. x 10 with
    // text width 90 ends at 100, so the number must start at 100 plus a blank's width or later.
    const int textEnd = name->x() + name->fontMetrics().horizontalAdvance(name->text());
    EXPECT_GE(number->x() - textEnd, name->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

TEST(AboutDialog, CarriesCaptionIconTextsAndClosesWithOk) {
    QWidget owner;
    owner.show();
    CAboutDlg dialog(&owner, QStringLiteral("1.0.0"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Pondix"));
    EXPECT_TRUE(LabelTexts(dialog).contains(QStringLiteral("Pondix Version")));

    bool iconShown = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        iconShown = iconShown || label->pixmap().size() == QSize(32, 32);
    EXPECT_TRUE(iconShown);

    // The callback is registered before exec and runs once the dialog is shown modally; clicking
    // OK there is what lets exec return.
    OnNextModal<CAboutDlg>([](CAboutDlg* shown) {
        auto* ok = FindControl<QPushButton>(shown, 1);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

} // namespace
} // namespace pondix
