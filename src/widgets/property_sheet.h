#pragma once
// The multi-page sheet every tabbed dialog of the program runs on: tabs of pages, the page's
// entering and leaving, OK and Cancel. A page is told when it becomes the shown one and when it
// is left; leaving can be refused (the page stays shown). A sheet decides what OK and Cancel mean
// by overriding OnOK and OnCancel; OK leaves the shown page first unless the sheet's OnOK leaves
// it itself, later (after a question, say).
#include <QDialog>
#include <QWidget>

#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace pondix {

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // The page becomes the shown one.
    virtual void OnSetActive() {}
    // The page is left for another page or for OK. False keeps it shown.
    virtual bool OnKillActive() { return true; }
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);

    void AddPage(CPropertyPage* page, const QString& title);
    // Takes the page out of the sheet and deletes it.
    void RemovePage(CPropertyPage* page);
    int PageCount() const;
    CPropertyPage* Page(int index) const;
    CPropertyPage* ActivePage() const;
    int ActiveIndex() const;
    // Leaves the shown page (which may refuse) and shows the page at index.
    bool SetActivePage(int index);

    QTabWidget* Tabs() const { return tabs_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // A button of the sheet's own beside OK and Cancel (not wired).
    QPushButton* AddButton(const QString& text);

    // OK: OnOK decides whether the sheet closes.
    void accept() override;
    // Cancel, Esc and the close button: OnCancel decides whether the sheet closes.
    void reject() override;

protected:
    // The sheet closes when these return true. OnOK leaves the shown page before the sheet may
    // close: by default at once.
    virtual bool OnOK() { return LeaveActivePage(); }
    virtual bool OnCancel() { return true; }
    // Tells the shown page it is left; false when it refuses (it stays the shown one).
    bool LeaveActivePage();
    // Called once, just before the sheet is first shown, with the first page active.
    virtual void OnInitSheet() {}
    void showEvent(QShowEvent* event) override;

private:
    void OnTabChanged(int index);

    QTabWidget* tabs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int activeIndex_ = -1;
    bool initialised_ = false;
    bool switching_ = false;
};

} // namespace pondix
