#pragma once
// The "Communication traffic" window: every frame the master sends and receives as it happens,
// decoded, with how each transaction ended, and beside them the response times and errors per
// address. It captures while it is open; closed, the master has
// no listener at all.
#include "comm/traffic_capture.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace pondix {

class CSerialComm;

class CTrafficWindow : public QWidget {
    Q_OBJECT
public:
    // The window over parent: the open one raised, or a new one shown. It deletes itself when
    // closed.
    static CTrafficWindow* Open(CSerialComm& comm, QWidget* parent);

    CTrafficWindow(CSerialComm& comm, QWidget* parent);
    ~CTrafficWindow() override;

    // Brings the new lines of the capture into the list (the window's timer does it every 100 ms).
    void Refresh();
    void SetPaused(bool paused);
    bool Paused() const { return capture_.Paused(); }
    void OnClear();
    void OnCopy();
    // Asks for a file and writes the lines to it; a failure is reported.
    void OnSave();

    // The lines the window shows, oldest first.
    QStringList Lines() const;
    const TrafficCapture& Capture() const { return capture_; }
    QPushButton* PauseButton() const { return pause_; }
    // The list, and below it the line the list's cursor stands on, whole and wrapped: a long
    // reply's decoding reads there without scrolling sideways.
    QPlainTextEdit* List() const { return list_; }
    const QPlainTextEdit* Detail() const { return detail_; }
    // Beside the frames: one row per address asked, its transactions, how their attempts ended
    // and its response times, with the additional receive timeout suggested where replies came
    // close to their timeout (said as well in the note under the table).
    QTableWidget* AddressTable() const { return table_; }
    QLabel* TimeoutNote() const { return note_; }

private:
    void ShowDetail();
    void ShowAddresses();

    CSerialComm& comm_;
    TrafficCapture capture_;
    std::uint64_t shownNext_ = 0; // sequence number of the first line not yet in the list
    bool following_ = true;       // the list keeps the newest line in view
    QPlainTextEdit* list_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
    QPushButton* pause_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace pondix
