#pragma once
// The one page class every set-up sheet shows: it lays out a page's row table (label, value, unit
// and ">>" per row) and keeps it filled from the sheet's model. In show mode it re-reads the
// set-up while it is the shown page, as the sheet's scheme says (all of it once a second, or one
// group per tick); in edit mode a ">>" opens the row's value dialog and the page's group is read
// back at once.
//
// Two pages show live values as well: a calibration page shows the gross weight and the input
// signal above its rows every 100 ms in edit mode (the set-up itself is then not re-read; a
// calibration resistor left connected is switched off, and the points not stored yet are
// marked), and the Diagnostics page shows the instrument's inputs and test outputs every 200 ms
// in both modes and ends every forcing when it is left.
//
// On a set-up file the page shows the file's model as in edit mode, with no read and no timer:
// an entry goes into the model, and the rows only the instrument can fill (measured calibration
// points, the shunt and analogue adjustments, the live values, the whole Diagnostics page) are
// disabled under a note.
#include "comm/line_requester.h"
#include "setup/calibration_live.h"
#include "setup/setup_page_rows.h"
#include "setup/setup_row_view.h"
#include "setup/setup_sheet.h"
#include "widgets/property_sheet.h"

#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pondix {

class CSetUpPropPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kShowModeRefreshMs = SetUpSheetScheme{}.showRefreshMs;
    static constexpr int kCalibrationLiveMs = 100;
    static constexpr int kDiagnosticsRefreshMs = 200;

    CSetUpPropPage(CSetUpPropSheet& sheet, const SetUpPageDef& page, QWidget* parent = nullptr);

    const SetUpPageDef& Definition() const { return page_; }

    void OnSetActive() override;
    bool OnKillActive() override;
    // Shows the model's values (re-reading the set-up first when asked), or dashes.
    void UpdatePage(bool reread, bool dashes);
    // The page's timer: in show mode a re-read of the set-up (all of it, or the cycle's group),
    // then the values or dashes; on a calibration page in edit mode the live values; on the
    // Diagnostics page its inputs and test outputs. The read runs on the line's thread and the
    // page shows it when it comes, then starts the timer again; a tick while a read is on its
    // way does nothing.
    void OnTimer();
    // The timer runs or a read of it is on its way.
    bool IsRefreshing() const;
    int RefreshInterval() const;

private:
    void OnInitDialog();
    void SetLabels();
    void OnButton(std::size_t row);
    void ShowLive(const CalibrationLive& live);
    void RefreshDiagnostics();
    // The file-mode state of the rows that need the instrument, and the note about them.
    void ShowInstrumentOnlyRows();

    void LiveTick();
    // Stops the timer and drops the read on its way, which is then never shown.
    void StopRefresh();
    PageContext Context() const;

    CSetUpPropSheet& sheet_;
    const SetUpPageDef& page_;
    bool editMode_ = false;
    bool fileMode_ = false;
    bool created_ = false;
    int cycleStep_ = 1; // the show-mode group cycle
    // What the calibration page's live reads found.
    bool liveOk_ = true;
    int calibrationStatus_ = 0;
    ResistorGuard resistor_;
    QLabel* info_ = nullptr;
    QLabel* fileNote_ = nullptr; // on a set-up file
    QTimer* timer_ = nullptr;
    LineRequester requests_;
    std::vector<SetUpRowControls> rows_;
    PageView view_;
    // The calibration page's live group, and the gross weight text the Set zero row shows.
    QLineEdit* liveGross_ = nullptr;
    QLineEdit* liveSignal_ = nullptr;
    QString grossText_;
    DiagnosticsReading diagnostics_;
};

} // namespace pondix
