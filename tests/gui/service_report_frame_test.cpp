// "File > Service report..." in the real main frame on the demonstration line: the procedure
// dialog runs the report of the main list's instruments and the frame says where it is.
#include "demo_line_frame_fixture.h"
#include "modal_helper.h"
#include "pdf_tools.h"
#include "screenshot.h"
#include "widgets/procedure_dialog.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace pondix {
namespace {

using test::DemoLineFrameTest;

TEST_F(DemoLineFrameTest, ServiceReportRunsInTheProcedureDialogAndSaysWhereItIs) {
    OpenOnDemoLine(115200, {});
    if (HasFatalFailure())
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("report"));

    const QAction* command = frame->Command(32799);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Service &report..."));

    bool sawDialog = false;
    test::OnNextModal<CProcedureDialog>([&](CProcedureDialog* dialog) {
        sawDialog = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Service report"));
        test::Screenshot(dialog, "service_report_progress");
    });
    frame->RunServiceReport(folder.toStdString());
    EXPECT_TRUE(sawDialog);

    // The six instruments the list watches, four of them with a set-up backed up.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names.size(), 6) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("report.html")));
    EXPECT_TRUE(names.contains(QStringLiteral("report.pdf")));
    const QString pdf = QDir(folder).filePath(QStringLiteral("report.pdf"));
    EXPECT_GE(test::PdfPageCount(pdf), 2) << "the traffic's lines run over the first page";
    EXPECT_TRUE(test::PdfPageText(pdf, 1).contains(QStringLiteral("120-0101")))
        << test::PdfPageText(pdf, 1).toStdString();

    const auto texts = prompter.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "The service report has been written to " +
                                QDir(folder).filePath(QStringLiteral("report.html")).toStdString() +
                                ".");
}

} // namespace
} // namespace pondix
