/*
 * Runs the ORV, ZUN and MIV set-up sheets modally on the fixture's comm. Each Run helper builds
 * the sheet, registers the action with OnNextModal and then calls DoModal, so the action runs
 * while the sheet is open; the helper returns DoModal's result. The static helpers find pages by
 * object name, read control text, and record and compare control positions. Coils reads back the
 * coil writes logged by the simulated instrument at an address. TearDown fails the test if any
 * queued prompter answer was left unused.
 */
#pragma once
// The set-up sheets offscreen against the in-process simulated line: runs a sheet with an action
// inside, and finds its pages and controls.
#include "modal_helper.h"
#include "platform/qt_control_ids.h"
#include "setup/miv_setup_sheet.h"
#include "setup/orv_setup_sheet.h"
#include "setup/setup_page.h"
#include "setup/zun_setup_sheet.h"
#include "sim_line_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pondix::test {

class SetUpSheetFixture : public SimLineFixture {
public:
    // The timeout, in milliseconds, that tests pass to QTest::qWaitFor while waiting for a page's
    // refreshed values.
    static constexpr int kWaitMs = 5000;

protected:
    // A leftover answer queued with ExpectQuestion means the code under test never asked that
    // question.
    void TearDown() override { EXPECT_EQ(prompter.UnansweredQuestions(), 0); }

    // Returns the coil numbers written to the instrument at this address, in the order CoilWrites
    // returns them. The address must already be on the bus, because the result of At is
    // dereferenced.
    std::vector<int> Coils(int address) const {
        std::vector<int> coils;
        for (const auto& coil : bus.At(address)->CoilWrites())
            coils.push_back(coil.coil);
        return coils;
    }
    // Runs the ORV sheet; inside acts on it while it is open (and must close it).
    int RunSheet(int typeIndex, int address, bool edit,
                 std::function<void(COrvSetUpPropSheet*)> inside) {
        // DoModal blocks until the sheet closes, so the action has to be registered before it is
        // called. If the action never closes the sheet, DoModal never returns.
        COrvSetUpPropSheet sheet(comm, typeIndex, address, edit);
        OnNextModal<COrvSetUpPropSheet>(std::move(inside));
        return sheet.DoModal();
    }
    int RunZunSheet(int address, bool edit, std::function<void(CZunSetUpPropSheet*)> inside) {
        CZunSetUpPropSheet sheet(comm, address, edit);
        OnNextModal<CZunSetUpPropSheet>(std::move(inside));
        return sheet.DoModal();
    }
    int RunMivSheet(int address, bool edit, bool batchingOnly,
                    std::function<void(CMivSetUpPropSheet*)> inside) {
        CMivSetUpPropSheet sheet(comm, address, edit, batchingOnly);
        OnNextModal<CMivSetUpPropSheet>(std::move(inside));
        return sheet.DoModal();
    }
    // Finds a page by its Qt object name, such as "COrvSetUpCalibPropPage". It returns nullptr
    // when no child has that name.
    static CSetUpPropPage* Page(QWidget* sheet, const char* name) {
        return sheet->findChild<CSetUpPropPage*>(QString::fromLatin1(name));
    }
    // Tries a line edit first and then a label, so one id serves both editable values and static
    // text. If neither exists, it records a failure and returns an empty string, which then fails
    // the caller's comparison.
    static QString Text(QWidget* page, int id) {
        if (const auto* edit = FindControl<QLineEdit>(page, id))
            return edit->text();
        if (const auto* label = FindControl<QLabel>(page, id))
            return label->text();
        ADD_FAILURE() << "no text control " << id;
        return {};
    }
    // Where the shown controls of these ids stand, in the page's coordinates.
    static std::map<int, QRect> Places(QWidget* page, const std::vector<int>& ids) {
        std::map<int, QRect> places;
        // A missing id records a failure. Hidden controls are left out, so a later comparison
        // covers only controls that were shown.
        for (const int id : ids) {
            auto* control = FindControl<QWidget>(page, id);
            EXPECT_NE(control, nullptr) << id;
            if (control != nullptr && control->isVisible())
                places[id] = QRect(control->mapTo(page, QPoint(0, 0)), control->size());
        }
        return places;
    }
    // The controls shown in both stand in the same places.
    static void ExpectSamePlaces(const std::map<int, QRect>& before,
                                 const std::map<int, QRect>& now, const std::string& what) {
        // Only ids present in both snapshots are compared. A control that appeared or disappeared
        // between them is not a failure.
        for (const auto& [id, place] : now) {
            if (const auto it = before.find(id); it != before.end()) {
                EXPECT_EQ(place, it->second) << what << ": control " << id;
            }
        }
    }
    static QPushButton* Button(QWidget* page, int id) {
        // When the button is absent, this records a failure naming the id and still returns
        // nullptr.
        auto* button = FindControl<QPushButton>(page, id);
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
};

} // namespace pondix::test
