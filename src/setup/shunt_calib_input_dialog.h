#pragma once
// A calibration value typed by hand, or measured: with the instrument's calibration resistor
// connected the entry shows the live input signal, and OK writes what it shows. The resistor is
// disconnected whichever way the dialog ends.
#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QTimer;

namespace pondix {

class CSerialComm;

class CShuntCalibInput : public QDialog {
    Q_OBJECT
public:
    static constexpr int kConnectedPollMs = 200;
    static constexpr int kStatusPollMs = 1000;

    explicit CShuntCalibInput(CSerialComm& comm, QWidget* parent = nullptr);

    void Init(int address, int reg, const std::string& caption, const std::string& initialText,
              int timeoutMs);

    float Value() const { return value_; }
    bool ShuntConnected() const { return connected_; }

    void accept() override;
    void reject() override;
    // One poll of the timer: the live signal while connected, else the status.
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnConnect();
    void Disconnect();

    CSerialComm& comm_;
    QLineEdit* entry_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* connect_ = nullptr;
    QTimer* timer_ = nullptr;
    float value_ = 0.0F;
    int address_ = 0;
    int register_ = 0;
    int timeoutMs_ = 0;
    bool signalReady_ = false;
    bool connected_ = false;
};

} // namespace pondix
