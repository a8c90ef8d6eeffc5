// The prompter's real message boxes and file dialogs, offscreen: each test answers the box the
// way a user would and checks what the user saw.
#include "platform/qt_prompter.h"

#include "modal_helper.h"
#include "platform/qt_owner.h"
#include "qt_test_printers.h"
#include "resources/string_table.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QWidget>

namespace pondix {
namespace {

using test::OnNextModal;

// A progress display that ignores every call; the fixture's opener returns it.
class RecordingProgress : public ProgressDisplay {
public:
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetStatus(const std::string&) override {}
};

class QtPrompterTest : public ::testing::Test {
protected:
    // The opener records the owner and caption it is given. It writes the fields only when
    // StartProgress calls it, which happens after the fixture is fully built.
    QtPrompter prompter_{[this](OwnerHandle owner, const std::string& caption) {
        progressOwner_ = owner;
        progressCaption_ = caption;
        return std::make_unique<RecordingProgress>();
    }};
    OwnerHandle progressOwner_ = kNoOwner;
    std::string progressCaption_;
};

// A prompt's buttons, the Qt buttons and default button expected on the box, the button to click,
// and the answer Ask should return.
struct BoxCase {
    PromptButtons buttons;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton clicked;
    PromptAnswer answer;
};

TEST_F(QtPrompterTest, ButtonsAreShownAndTheClickedOneAnswers) {
    // Each button set is tried with each of its buttons, except YesNoCancel, which is tried only
    // with Cancel. In every case the default is the first button of the set.
    const BoxCase cases[] = {
        {PromptButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, PromptAnswer::Ok},
        {PromptButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Cancel, PromptAnswer::Cancel},
        {PromptButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Ok, PromptAnswer::Ok},
        {PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::Yes, PromptAnswer::Yes},
        {PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::No, PromptAnswer::No},
        {PromptButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, QMessageBox::Cancel, PromptAnswer::Cancel},
        {PromptButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Retry, PromptAnswer::Retry},
        {PromptButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Cancel, PromptAnswer::Cancel},
    };
    for (const BoxCase& c : cases) {
        bool seen = false;
        // The handler receives the next modal box, and Ask returns once the click inside it closes
        // the box.
        OnNextModal<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->standardButtons(), c.shown);
            // defaultButton returns a QPushButton pointer while button returns a QAbstractButton
            // one, so the cast lets the two be compared.
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                      box->button(c.defaultButton));
            QTest::mouseClick(box->button(c.clicked), Qt::LeftButton);
        });
        const PromptAnswer answer =
            prompter_.Ask({kNoOwner, "Question?", PromptIcon::Question, c.buttons});
        // seen shows that the answer came from the clicked box and not from Ask returning without
        // showing one.
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, c.answer) << "clicked " << c.clicked;
    }
}

TEST_F(QtPrompterTest, EscapeGivesTheCancellingAnswer) {
    const std::pair<PromptButtons, PromptAnswer> cases[] = {
        {PromptButtons::Ok, PromptAnswer::Ok},
        {PromptButtons::YesNo, PromptAnswer::No},
        {PromptButtons::RetryCancel, PromptAnswer::Cancel},
        {PromptButtons::OkCancel, PromptAnswer::Cancel},
    };
    // Escape answers with the cancelling button: No for Yes/No, Cancel where there is one, and Ok
    // for a lone Ok.
    for (const auto& [buttons, expected] : cases) {
        OnNextModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(prompter_.Ask({kNoOwner, "Leave?", PromptIcon::Warning, buttons}), expected);
    }
}

TEST_F(QtPrompterTest, BoxCarriesTextIconCaptionAndOwner) {
    QWidget owner;
    owner.show();
    // The display name is replaced for the PlatformDefault case and restored at the end, so later
    // tests see the original.
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Pondix display name"));

    struct Case {
        PromptIcon icon;
        QMessageBox::Icon qtIcon;
        PromptCaption caption;
        QString title;
    };
    // AppTitle is checked against string 129 and against the literal Pondix, so both must read the
    // same. Empty gives an empty title.
    const Case cases[] = {
        {PromptIcon::Error, QMessageBox::Critical, PromptCaption::AppTitle,
         QString::fromStdString(LoadString(129))},
        {PromptIcon::Warning, QMessageBox::Warning, PromptCaption::PlatformDefault,
         QStringLiteral("Pondix display name")},
        {PromptIcon::Question, QMessageBox::Question, PromptCaption::Empty, QString()},
        {PromptIcon::Information, QMessageBox::Information, PromptCaption::AppTitle,
         QStringLiteral("Pondix")},
        {PromptIcon::None, QMessageBox::NoIcon, PromptCaption::Empty, QString()},
    };
    // The system's texts are plain text: tags and line breaks stand as they are.
    const std::string text = "COMMUNICATION ERROR\nReceive error <b>&lt;</b>";
    // parentWidget equal to owner shows that the handle from ToOwnerHandle is turned back into the
    // owner widget.
    for (const Case& c : cases) {
        OnNextModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->text(), QString::fromStdString(text));
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.qtIcon);
            EXPECT_EQ(box->windowTitle(), c.title);
            EXPECT_EQ(box->parentWidget(), &owner);
            box->button(QMessageBox::Ok)->click();
        });
        prompter_.Ask({ToOwnerHandle(&owner), text, c.icon, PromptButtons::Ok, c.caption});
    }
    QGuiApplication::setApplicationDisplayName(displayName);
}

// A text with tabs, as the restore report has between its counts and their texts, shows its
// tabbed lines as a table, the texts in one column and the numbers right-aligned in the next, so
// that they line up in the box's proportional font; the words stay as they are, and the other
// lines stay lines of text.
TEST_F(QtPrompterTest, TabbedLinesAreShownInAlignedColumns) {
    // Only the three middle lines hold a tab. Their numbers carry leading spaces, which the table
    // cells are expected to drop.
    const std::string text = "Restore operation successful !\n\n"
                             "No. of parameters in file :\t 312\n"
                             "No. of parameters in instr :\t  12\n"
                             "No. of restored parameters:\t   7\n\n"
                             "NOTE! a <b> is no tag";
    bool seen = false;
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        // The tabs switch the box to rich text, so the plain lines must be escaped: the last
        // line's <b> still reads as it was written.
        EXPECT_EQ(box->textFormat(), Qt::RichText);
        QTextDocument document;
        // Parsing the box's HTML into a document gives the text and the table as a user would see
        // them.
        document.setHtml(box->text());
        const QStringList shown = document.toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(shown.front(), QStringLiteral("Restore operation successful !"));
        EXPECT_EQ(shown.back(), QStringLiteral("NOTE! a <b> is no tag"));
        QTextTable* table = nullptr;
        for (QTextFrame* frame : document.rootFrame()->childFrames())
            table = table != nullptr ? table : qobject_cast<QTextTable*>(frame);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows(), 3);
        ASSERT_EQ(table->columns(), 2);
        const std::pair<const char*, const char*> rows[] = {{"No. of parameters in file :", "312"},
                                                            {"No. of parameters in instr :", "12"},
                                                            {"No. of restored parameters:", "7"}};
        for (int r = 0; r < 3; ++r) {
            const QTextTableCell label = table->cellAt(r, 0);
            const QTextTableCell number = table->cellAt(r, 1);
            const auto cellText = [](const QTextTableCell& cell) {
                // The text is trimmed, so padding and the numbers' leading spaces do not count.
                return cell.firstCursorPosition().block().text().trimmed();
            };
            EXPECT_EQ(cellText(label), QString::fromLatin1(rows[r].first)) << r;
            EXPECT_EQ(cellText(number), QString::fromLatin1(rows[r].second)) << r;
            // Each number cell's first block must be right-aligned for the column to line up.
            EXPECT_TRUE(number.firstCursorPosition().blockFormat().alignment() & Qt::AlignRight)
                << r;
        }
        test::Screenshot(box, "restore_report");
        box->accept();
    });
    prompter_.Ask({kNoOwner, text, PromptIcon::Information, PromptButtons::Ok});
    EXPECT_TRUE(seen);
}

TEST_F(QtPrompterTest, WaitCursorLastsForItsScopeAndGivesWayToABox) {
    // No override cursor may be left over from earlier tests, or the final check could not tell
    // whether this test's scopes ended cleanly.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const auto outer = prompter_.WaitCursor();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        OnNextModal<QMessageBox>([](QMessageBox* box) {
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            // While the box is up, the arrow cursor is on top of the wait cursor.
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            box->button(QMessageBox::Retry)->click();
        });
        prompter_.Ask({kNoOwner, "Retry?", PromptIcon::Error, PromptButtons::RetryCancel});
        // After Ask returns, the wait cursor is back on top.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { const auto inner = prompter_.WaitCursor(); }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    // With both scopes over, no override cursor remains.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtPrompterTest, OpenChoiceOffersTheFiltersAndGivesThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file name with a space checks that the chosen path comes back whole.
    const QString file = dir.filePath(QStringLiteral("scale 7.orv"));
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();

    OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Restore set-up"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The Windows-style filter turns into Qt name filters, with *.* becoming * and the
        // trailing || ending the list.
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("ORV set-up files (*.orv)"),
                                                      QStringLiteral("All files (*)")}));
        // An initialPath that names a folder opens the dialog in that folder.
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string path;
    FileChoice choice;
    choice.title = "Restore set-up";
    choice.filter = "ORV set-up files (*.orv)|*.orv|All files (*.*)|*.*||";
    choice.initialPath = dir.path().toStdString();
    ASSERT_TRUE(prompter_.ChooseFile(kNoOwner, choice, path));
    EXPECT_EQ(QString::fromStdString(path), file);

    OnNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    path.clear();
    // A rejected dialog returns false and leaves path as it was, here empty.
    EXPECT_FALSE(prompter_.ChooseFile(kNoOwner, choice, path));
    EXPECT_TRUE(path.empty());
}

TEST_F(QtPrompterTest, SaveChoiceAddsTheDefaultExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OnNextModal<QFileDialog>([](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The field is looked up by its object name in Qt's widget-based file dialog, and the
        // ASSERT stops the handler if it is absent.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The file name of initialPath is proposed in the field.
        EXPECT_EQ(name->text(), QStringLiteral("proposed.miv"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("backup"));
        // The typed name has no extension, so defaultExtension adds .miv to the returned path.
        QTest::keyClick(name, Qt::Key_Return);
    });
    FileChoice choice;
    choice.save = true;
    choice.filter = "MIV set-up files|*.miv";
    choice.defaultExtension = "miv";
    choice.initialPath = dir.filePath(QStringLiteral("proposed.miv")).toStdString();
    std::string path;
    ASSERT_TRUE(prompter_.ChooseFile(kNoOwner, choice, path));
    EXPECT_EQ(QString::fromStdString(path), dir.filePath(QStringLiteral("backup.miv")));
}

TEST(QtNameFilters, WindowsFilterPairsBecomeQtFilters) {
    // Each filter is description and patterns joined by |. Semicolons between patterns become
    // spaces, *.* becomes *, and a parenthesis in the description is replaced by the patterns. An
    // empty field such as || ends the list, so a lone description or an empty first pattern gives
    // no filters at all.
    const std::pair<std::string, QStringList> cases[] = {
        {"Text (*.orv)|*.orv|All (*.*)|*.*", {"Text (*.orv)", "All (*)"}},
        {"Set-up files (*.orv;*.miv)|*.orv;*.miv||", {"Set-up files (*.orv *.miv)"}},
        {"Program files|*.hex; *.bin", {"Program files (*.hex *.bin)"}},
        {"Safety copies (old)|*.bak", {"Safety copies (*.bak)"}},
        {"", {}},
        {"Lonely description", {}},
        {"No patterns||Text|*.txt", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(ToQtNameFilters(filter), expected) << filter;
}

TEST_F(QtPrompterTest, ProgressComesFromTheProgramsOpener) {
    QWidget owner;
    // The owner need not be shown: the opener receives it and the caption unchanged.
    const auto progress = prompter_.StartProgress(ToOwnerHandle(&owner), "Upgrading");
    EXPECT_NE(progress, nullptr);
    EXPECT_EQ(progressOwner_, ToOwnerHandle(&owner));
    EXPECT_EQ(progressCaption_, "Upgrading");
}

} // namespace
} // namespace pondix
