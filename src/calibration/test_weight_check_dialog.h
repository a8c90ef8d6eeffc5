#pragma once
// "Check with test weights": the check of a scale, opened from its instrument window. The user
// enters the test loads, the tolerance and the stable rule, runs the check as found and, after a
// calibration, as left; the dialog polls the scale, shows its live value, the spread and whether
// it is stable, takes each reading when it is (or by hand, marked unstable), and keeps both runs
// side by side. The record is saved as CSV and as a PDF certificate.
#include "calibration/test_weight_check.h"
#include "comm/line_requester.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace pondix {

class CSerialComm;

class CTestWeightCheckDialog : public QDialog {
    Q_OBJECT
public:
    // For the scale at the address, of the window's type index; reads the record's instrument
    // fields (serial number, program, unit) when it opens.
    CTestWeightCheckDialog(CSerialComm& comm, int address, int typeIndex, QWidget* parent);
    ~CTestWeightCheckDialog() override;

    // Starts a run with the entered loads and settings; false when an entry is refused (the
    // user has been told).
    bool StartRun(CheckRunKind kind);
    // The buttons' actions.
    void TakeByHand();
    void NextStep();
    bool SaveCsv(const std::string& path);
    bool SavePdf(const std::string& path);

    // One poll of the scale (the timer's); what it reads comes to OnSample.
    void Poll();
    void OnSample(const CheckSample& sample);
    bool Running() const { return check_ != nullptr; }
    const CTestWeightCheck* Check() const { return check_.get(); }
    const CheckRecord& Record() const { return record_; }
    // The results as the table shows them, row by row, cell by cell.
    std::vector<std::vector<std::string>> TableTexts() const;

    void done(int result) override;

private:
    void ShowStep();
    void ShowResults();
    void TakeRecordEntries();
    void ChooseAndSave(bool pdf);

    CSerialComm& comm_;
    LineRequester requests_;
    LiveFamilyRule rule_{};
    int address_;
    CheckRecord record_;
    std::unique_ptr<CTestWeightCheck> check_;
    CheckRunKind kind_ = CheckRunKind::AsFound;
    QTimer* timer_ = nullptr;

    QLineEdit* loads_ = nullptr;
    QDoubleSpinBox* tolerance_ = nullptr;
    QComboBox* toleranceUnit_ = nullptr;
    QSpinBox* stableCount_ = nullptr;
    QDoubleSpinBox* stableSpread_ = nullptr;
    QLineEdit* checkedBy_ = nullptr;
    QLineEdit* testWeights_ = nullptr;
    QPlainTextEdit* remarks_ = nullptr;
    QLabel* instruction_ = nullptr;
    QLineEdit* liveValue_ = nullptr;
    QLineEdit* spread_ = nullptr;
    QLabel* stableMark_ = nullptr;
    QPushButton* runAsFound_ = nullptr;
    QPushButton* runAsLeft_ = nullptr;
    QPushButton* byHand_ = nullptr;
    QPushButton* next_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// The certificate of the record as a PDF file; false when it cannot be written.
bool WriteCheckCertificate(const CheckRecord& record, const QString& path);

// Opens the check for the scale with the window's poll stopped (the dialog polls by itself).
void RunTestWeightCheck(CSerialComm& comm, int address, int typeIndex, QWidget* parent);

} // namespace pondix
