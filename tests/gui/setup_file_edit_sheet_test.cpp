// A backup edited in its family's set-up sheet without the instrument: the entries (a choice, a
// number and the MIV's activity name) go into the file's model, OK writes the file, which the
// listing shows and the restore puts into the simulated instrument until the comparison finds no
// difference, and nothing goes to the line meanwhile. The rows only the instrument can fill are
// disabled under a note; Cancel after a change asks, Save as leaves the original as it was, and
// the viewer's "Edit..." and the main frame's command open the same sheet.
#include "../core/setup_file_edit_support.h"
#include "comm/text_arguments.h"
#include "files/setup_file_edit_sheet.h"
#include "files/view_setup_files_dialog.h"
#include "instrument/instrument_types.h"
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "resources/control_ids.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "screenshot.h"
#include "setup/choice_setup_dialog.h"
#include "setup/float_value_to_instr_dialog.h"
#include "setup/miv_batch_activity.h"
#include "setup/miv_batch_activity_dialog.h"
#include "setup/setup_page.h"
#include "setup/setup_sheet.h"
#include "setup/string_data_to_instr_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pondix {
namespace {

using test::EditedFamily;
using test::LinesWith;
using test::OnNextModal;

// The page of the sheet that shows a value slot with an entry, and the row's controls.
struct RowOnSheet {
    CSetUpPropPage* page = nullptr;
    const PageRow* row = nullptr;
};

RowOnSheet FindRow(CSetUpPropSheet& sheet, int slot) {
    for (int i = 0; i < sheet.PageCount(); ++i) {
        auto* page = static_cast<CSetUpPropPage*>(sheet.Page(i));
        for (const PageRow& row : page->Definition().rows) {
            if (row.slot == slot && row.group == SlotGroup::Value &&
                (row.entry == RowEntry::Choice || row.entry == RowEntry::Number))
                return {page, &row};
        }
    }
    return {};
}

class SetUpFileSheetTest : public test::EditedBackupFixture {
protected:
    void TearDown() override { EXPECT_EQ(prompter.UnansweredQuestions(), 0); }

    // Shows the row's page, presses its ">>" and lets enter act on the entry dialog.
    template <class Entry>
    static void EnterOnRow(CSetUpPropSheet& sheet, int slot, std::function<void(Entry*)> enter) {
        const RowOnSheet found = FindRow(sheet, slot);
        ASSERT_NE(found.page, nullptr) << "no row of slot " << slot;
        ASSERT_TRUE(sheet.SetActivePage(sheet.Tabs()->indexOf(found.page)));
        auto* button = FindControl<QPushButton>(found.page, found.row->buttonId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << "slot " << slot;
        OnNextModal<Entry>(std::move(enter));
        button->click();
    }
    static QString ValueShown(CSetUpPropSheet& sheet, int slot) {
        const RowOnSheet found = FindRow(sheet, slot);
        auto* value = found.page != nullptr ? FindControl<QLineEdit>(found.page, found.row->valueId)
                                            : nullptr;
        return value != nullptr ? value->text() : QString();
    }
};

class SetUpFileSheetFamilies : public SetUpFileSheetTest,
                               public ::testing::WithParamInterface<EditedFamily> {};

TEST_P(SetUpFileSheetFamilies, EntriesGoIntoTheFileWhichRestoresIntoTheInstrument) {
    const EditedFamily& family = GetParam();
    ASSERT_NO_FATAL_FAILURE(Backup(family));
    const int startModeReg = SlotRegister(family.startModeSlot);
    // Start mode: 0 Command, 1 Auto.
    const int startMode = instrument->Float(startModeReg) == 0.0F ? 1 : 0;
    const std::string startText = LoadString(14140 + startMode);
    const std::size_t exchanges = line.Exchanges().size();

    bool shown = false;
    OnNextModal<CSetUpPropSheet>([&](CSetUpPropSheet* sheet) {
        shown = true;
        EXPECT_TRUE(sheet->FileMode());
        const QString title = sheet->windowTitle();
        EXPECT_EQ(title.toStdString(), TypeName(sheet->Context().typeIndex) + " set-up, scale." +
                                           family.extension + " (file)");

        EnterOnRow<CFloatValueToInstr>(*sheet, family.capacitySlot, [](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("2345"));
            entry->accept();
        });
        EXPECT_TRUE(ValueShown(*sheet, family.capacitySlot).startsWith(QStringLiteral("2345")));
        EnterOnRow<CChoiceSetUp>(*sheet, family.startModeSlot, [&](CChoiceSetUp* entry) {
            FindControl<QComboBox>(entry, ctl::kChoiceList)->setCurrentIndex(startMode);
            entry->accept();
        });
        EXPECT_EQ(ValueShown(*sheet, family.startModeSlot).toStdString(), startText);

        if (family.mivInstrument) {
            // Activity 1's name, through the batching page's activity dialog.
            CSetUpPropPage* batching =
                sheet->findChild<CSetUpPropPage*>(QStringLiteral("CMivSetUpBatchPropPage"));
            ASSERT_NE(batching, nullptr);
            ASSERT_TRUE(sheet->SetActivePage(sheet->Tabs()->indexOf(batching)));
            const PageRow* activityRow = nullptr;
            for (const PageRow& row : batching->Definition().rows) {
                if (row.entry == RowEntry::BatchActivity) {
                    activityRow = &row;
                    break;
                }
            }
            ASSERT_NE(activityRow, nullptr);
            OnNextModal<CMivSetUpBatchActivityDialog>([](CMivSetUpBatchActivityDialog* dialog) {
                auto* nameButton = FindControl<QPushButton>(dialog, kActivityRows[1].buttonId);
                ASSERT_NE(nameButton, nullptr);
                OnNextModal<CStringDataToInstr>([](CStringDataToInstr* entry) {
                    FindControl<QLineEdit>(entry, ctl::kValueEntry)
                        ->setText(QStringLiteral("Mixing"));
                    entry->accept();
                });
                nameButton->click();
                EXPECT_EQ(FindControl<QLineEdit>(dialog, kActivityRows[1].valueId)->text(),
                          QStringLiteral("Mixing"));
                dialog->accept();
            });
            FindControl<QPushButton>(batching, activityRow->buttonId)->click();
        }
        sheet->OkButton()->click();
    });
    EXPECT_TRUE(EditSetUpFileInSheet(comm, path, nullptr)) << ::testing::PrintToString(TakeTexts());
    ASSERT_TRUE(shown);
    EXPECT_EQ(line.Exchanges().size(), exchanges) << "the sheet on a file used the line";
    EXPECT_EQ(test::ReadBytes(path + ".bak"), original) << "the safety copy";

    ASSERT_EQ(Run({"view", path}), kCliOk) << err.str();
    const std::string listing = out.str();
    EXPECT_NE(LinesWith(listing, "Capacity:").find("2345"), std::string::npos) << listing;
    EXPECT_NE(LinesWith(listing, "Start mode:").find(startText), std::string::npos) << listing;
    EXPECT_NE(listing.find("Edited "), std::string::npos) << listing;
    if (family.mivInstrument) {
        EXPECT_NE(LinesWith(listing, "1: Activity name:").find("Mixing"), std::string::npos)
            << listing;
    }
    ExpectRestoredAndEqual(family, startMode);
}

// Every page of the family is there; none reads the line, and the rows only the instrument can
// fill are disabled under the note: the live values of a calibration page, the measuring and
// adjusting rows, the whole Diagnostics page.
TEST_P(SetUpFileSheetFamilies, PagesShowTheFileAndNothingPretendsToBeLive) {
    const EditedFamily& family = GetParam();
    ASSERT_NO_FATAL_FAILURE(Backup(family));
    const std::size_t exchanges = line.Exchanges().size();
    const QString note = QString::fromStdString(LoadString(str::kNeedsInstrumentNote));
    const QString diagnosticsNote =
        QString::fromStdString(LoadString(str::kDiagnosticsNeedInstrument));
    OnNextModal<CSetUpPropSheet>([&](CSetUpPropSheet* sheet) {
        int notes = 0;
        for (int i = 0; i < sheet->PageCount(); ++i) {
            ASSERT_TRUE(sheet->SetActivePage(i));
            auto* page = static_cast<CSetUpPropPage*>(sheet->Page(i));
            const SetUpPageDef& def = page->Definition();
            SCOPED_TRACE(def.className);
            EXPECT_FALSE(page->IsRefreshing());
            auto* shownNote = FindControl<QLabel>(page, ctl::kNeedsInstrumentNote);
            ASSERT_NE(shownNote, nullptr);
            if (def.diagnostics != nullptr || def.calibration != nullptr) {
                EXPECT_TRUE(shownNote->isVisible());
                EXPECT_EQ(shownNote->text(), def.diagnostics != nullptr ? diagnosticsNote : note);
                ++notes;
                test::Screenshot(
                    sheet,
                    (std::string("file_sheet_") + family.name + "_" + def.className).c_str());
            }
            if (def.calibration != nullptr) {
                for (const int id : {ctl::kLiveGross, ctl::kLiveSignal}) {
                    const auto* live = FindControl<QLineEdit>(page, id);
                    EXPECT_FALSE(live->isEnabled()) << id;
                    EXPECT_EQ(live->text().toStdString(), LoadString(str::kLiveNeedsInstrument));
                }
            }
            for (const PageRow& row : def.rows) {
                auto* button =
                    row.buttonId != 0 ? FindControl<QPushButton>(page, row.buttonId) : nullptr;
                if (button == nullptr)
                    continue;
                const bool instrumentOnly =
                    def.diagnostics != nullptr || row.entry == RowEntry::TestSwitch ||
                    row.entry == RowEntry::TestNumber || row.entry == RowEntry::AnalogueAdjust ||
                    row.entry == RowEntry::ShuntSignal || row.entry == RowEntry::SetZero ||
                    row.entry == RowEntry::CalibrationPoint;
                if (instrumentOnly) {
                    EXPECT_FALSE(button->isEnabled()) << "button " << row.buttonId;
                }
            }
        }
        EXPECT_GE(notes, 1) << "no page with a calibration or diagnostics";
        // Cancel without a change closes at once.
        sheet->CancelButton()->click();
    });
    EXPECT_FALSE(EditSetUpFileInSheet(comm, path, nullptr));
    EXPECT_EQ(line.Exchanges().size(), exchanges) << "the sheet on a file used the line";
    EXPECT_EQ(test::ReadBytes(path), original);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

INSTANTIATE_TEST_SUITE_P(Families, SetUpFileSheetFamilies,
                         ::testing::ValuesIn(test::kEditedFamilies),
                         [](const ::testing::TestParamInfo<EditedFamily>& family) {
                             return family.param.name;
                         });

const EditedFamily& kOrv = test::kEditedOrv;

// Cancel after a change asks, and No keeps the sheet; a refused number keeps the entry open and
// the model as it was; Save as writes the other file and leaves the original as it was, and the
// sheet then stands on the copy.
TEST_F(SetUpFileSheetTest, CancelAsksAndSaveAsLeavesTheOriginal) {
    ASSERT_NO_FATAL_FAILURE(Backup(kOrv));
    const std::string copy = dir.File("copy.orv");
    OnNextModal<CSetUpPropSheet>([&](CSetUpPropSheet* sheet) {
        EnterOnRow<CFloatValueToInstr>(*sheet, kOrv.capacitySlot, [&](CFloatValueToInstr* entry) {
            auto* field = FindControl<QLineEdit>(entry, ctl::kValueEntry);
            field->setText(QStringLiteral("12x"));
            entry->accept();
            EXPECT_TRUE(entry->isVisible()) << "a refused number closed the entry";
            EXPECT_EQ(TakeTexts(), std::vector<std::string>{"Illegal character in entered value."});
            entry->reject();
        });
        // The delivered capacity.
        EXPECT_EQ(ValueShown(*sheet, kOrv.capacitySlot), QStringLiteral("1000.0"));
        EnterOnRow<CFloatValueToInstr>(*sheet, kOrv.capacitySlot, [](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("777"));
            entry->accept();
        });

        prompter.ExpectQuestion(PromptAnswer::No);
        sheet->CancelButton()->click();
        ASSERT_TRUE(sheet->isVisible()) << "No closed the sheet";
        EXPECT_EQ(TakeTexts(), std::vector<std::string>{
                                   LoadStringWith(str::kDiscardFileChanges, {"scale.orv"})});

        prompter.ExpectFileChoice(copy);
        FindControl<QPushButton>(sheet, ctl::kSaveSetUpFileAs)->click();
        EXPECT_EQ(TakeTexts(),
                  std::vector<std::string>{LoadStringWith(str::kSetUpFileSaved, {copy})});
        EXPECT_TRUE(sheet->windowTitle().contains(QStringLiteral("copy.orv")))
            << sheet->windowTitle().toStdString();
        // The copy holds the change: Cancel asks no more.
        sheet->CancelButton()->click();
    });
    EXPECT_TRUE(EditSetUpFileInSheet(comm, path, nullptr));
    EXPECT_EQ(test::ReadBytes(path), original) << "Save as changed the original";
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    ASSERT_EQ(Run({"view", copy}), kCliOk) << err.str();
    EXPECT_NE(LinesWith(out.str(), "Capacity:").find("777"), std::string::npos) << out.str();
}

// A file that is no set-up file is refused with the reader's message, and no sheet opens.
TEST_F(SetUpFileSheetTest, BrokenFileIsRefusedWithTheReadersMessage) {
    ASSERT_NO_FATAL_FAILURE(Backup(kOrv));
    test::WriteBytes(path, original.substr(0, original.find("[FILE_OK]")));
    EXPECT_FALSE(EditSetUpFileInSheet(comm, path, nullptr));
    const std::vector<std::string> texts = TakeTexts();
    ASSERT_EQ(texts.size(), 1U) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(LoadString(str::kNotValidSetUpFile)), std::string::npos) << texts[0];
}

// The viewer's "Edit..." opens the sheet on the shown file, and the listing then shows the edit.
TEST_F(SetUpFileSheetTest, ViewerEditsTheShownFileAndListsTheEdit) {
    ASSERT_NO_FATAL_FAILURE(Backup(kOrv));
    CViewSetUpFiles viewer(nullptr, prompter, &comm);
    auto* edit = FindControl<QPushButton>(&viewer, ctl::kEditSetUpFile);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isEnabled()) << "Edit... before a file is shown";
    prompter.ExpectFileChoice(path);
    FindControl<QPushButton>(&viewer, ctl::kSelectFile)->click();
    ASSERT_TRUE(edit->isEnabled());
    OnNextModal<CSetUpPropSheet>([&](CSetUpPropSheet* sheet) {
        EnterOnRow<CFloatValueToInstr>(*sheet, kOrv.capacitySlot, [](CFloatValueToInstr* entry) {
            FindControl<QLineEdit>(entry, ctl::kValueEntry)->setText(QStringLiteral("4321"));
            entry->accept();
        });
        sheet->OkButton()->click();
    });
    edit->click();
    const QString listing = FindControl<QPlainTextEdit>(&viewer, ctl::kListing)->toPlainText();
    EXPECT_TRUE(listing.contains(QStringLiteral("Capacity:\t4321"))) << listing.toStdString();
}

} // namespace
} // namespace pondix
