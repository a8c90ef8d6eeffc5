#pragma once
// The one page class every set-up sheet shows: it lays out a page's row table (label, value, unit
// and ">>" per row) and keeps it filled from the sheet's model. In show mode it re-reads the
// set-up once a second while it is the shown page; in edit mode a ">>" opens the row's value
// dialog and a new value is read back at once.
//
// Two pages show live values as well: a calibration page shows the gross weight and the input
// signal above its rows every 100 ms in edit mode (the set-up itself is then not re-read), and
// the Diagnostics page shows the instrument's inputs and test outputs every 200 ms in both modes
// and ends every forcing when it is left.
#include "setup/calibration_live.h"
#include "setup/setup_page_rows.h"
#include "setup/setup_row_view.h"
#include "widgets/property_sheet.h"

#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pondix {

class CSetUpPropSheet;

class CSetUpPropPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kShowModeRefreshMs = 1000;
    static constexpr int kCalibrationLiveMs = 100;
    static constexpr int kDiagnosticsRefreshMs = 200;

    CSetUpPropPage(CSetUpPropSheet& sheet, const SetUpPageDef& page, QWidget* parent = nullptr);

    const SetUpPageDef& Definition() const { return page_; }

    void OnSetActive() override;
    bool OnKillActive() override;
    // Shows the model's values (re-reading the set-up first when asked), or dashes.
    void UpdatePage(bool reread, bool dashes);
    // The show-mode timer: a complete re-read, then the values or dashes.
    void OnTimer();
    bool IsRefreshing() const;
    int RefreshInterval() const;

private:
    void OnInitDialog();
    void SetLabels();
    void OnButton(std::size_t row);
    void ShowLive(const CalibrationLive& live);
    void RefreshDiagnostics();

    CSetUpPropSheet& sheet_;
    const SetUpPageDef& page_;
    bool editMode_ = false;
    bool created_ = false;
    QTimer* timer_ = nullptr;
    std::vector<SetUpRowControls> rows_;
    PageView view_;
    // The calibration page's live group, and the gross weight text the Set zero row shows.
    QLineEdit* liveGross_ = nullptr;
    QLineEdit* liveSignal_ = nullptr;
    QString grossText_;
    DiagnosticsReading diagnostics_;
};

} // namespace pondix
