#pragma once
// The service report: what the line and its instruments are like now, written into one folder
// for the service engineer to leave behind. Each address asked is one row (an address that does
// not answer included); each instrument with a set-up is backed up into the folder; the traffic
// of the run, its response times and errors per address and its last lines close the report.
// It runs as a procedure, one address (or one backup) a step; at its end, or when the user stops
// it, the folder gets report.html and, where a PDF writer is given, report.pdf. Nothing is written
// outside the folder, which must be empty or new.
#include "procedure/procedure.h"
#include "report/service_report_html.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pondix {

class CSerialComm;

inline constexpr const char* kReportHtmlName = "report.html";
inline constexpr const char* kReportPdfName = "report.pdf";
// The lines of traffic the report ends with.
inline constexpr std::size_t kReportTrafficLines = 200;

// Lays the page out on paper and writes it as a PDF file; false when the file cannot be written.
using ReportPdfWriter = std::function<bool(const std::string& html, const std::string& path)>;

// The file name of an instrument's backup: type, address and serial number, letters, digits,
// '_' and '-' only ("ORV3_1_120-0101.orv"), so that nothing an instrument says makes a path.
std::string ReportBackupFileName(int typeIndex, int address, const std::string& serialNumber);

// "9600 baud, parity none, additional receive timeout 0 ms".
std::string ReportLineParameters(int baudRate, char parity, unsigned additionalTimeoutMs);

struct ServiceReportInput {
    std::string folder;
    std::vector<int> addresses; // in the order to ask them
    std::string programVersion;
    std::time_t time = 0;
    ReportPdfWriter writePdf; // empty: no PDF
};

class CServiceReport : public CProcedure {
public:
    CServiceReport(CSerialComm& comm, ServiceReportInput input);
    // Gives the master back its own traffic listener if the run did not.
    ~CServiceReport() override;
    CServiceReport(const CServiceReport&) = delete;
    CServiceReport& operator=(const CServiceReport&) = delete;

    std::string Caption() const override;
    std::string Message() const override;
    std::vector<ProcedureField> Fields() const override;
    std::vector<std::string> FieldTexts() const override;
    int BarRange() const override;
    int BarPosition() const override;
    bool CanStop() const override { return true; }
    StepResult Step() override;
    // Writes the report of what was read so far.
    void OnStop() override;

    const ServiceReport& Report() const { return report_; }
    // The report's page as written (empty before).
    const std::string& Html() const { return html_; }
    std::string HtmlPath() const;
    std::string PdfPath() const;

private:
    enum class Phase { Folder, Ask, Backup, Write, Done };
    class Capture;

    bool PrepareFolder();
    void AskAddress(int address);
    void BackUpPending();
    bool WriteReport();
    void ReleaseTraffic();
    void ShowError(const std::string& text);

    CSerialComm& comm_;
    ServiceReportInput input_;
    std::unique_ptr<Capture> capture_;
    bool listening_ = false;
    Phase phase_ = Phase::Folder;
    std::size_t next_ = 0; // the next address of input_.addresses to ask
    int found_ = 0;
    // The instrument whose backup comes next: its row and type.
    std::size_t pendingRow_ = 0;
    int pendingType_ = 0;
    ServiceReport report_;
    std::string html_;
};

} // namespace pondix
