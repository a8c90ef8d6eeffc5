#pragma once
// Finding the line's settings from the search page: the finder in the procedure window (progress,
// time left, Stop, Cancel), then the settings at which something answered, one of which the user
// may take as the line parameters.
#include "selection/line_finder.h"
#include "widgets/procedure_dialog.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace pondix {

class CSerialComm;

class CLineFinderDialog : public CProcedureDialog {
    Q_OBJECT
public:
    CLineFinderDialog(CSerialComm& comm, QWidget* parent, int first, int last,
                      std::vector<LineSetting> settings = FinderSettings())
        : CProcedureDialog(std::make_unique<CLineFinder>(comm, first, last, std::move(settings)),
                           parent) {}

    const CLineFinder& Finder() const { return static_cast<const CLineFinder&>(Procedure()); }
};

// The settings found, each with what answered there. "Use this setting" asks first, then stores
// the setting as the line parameters and opens the port again with them.
class CLineSettingsFoundDialog : public QDialog {
    Q_OBJECT
public:
    CLineSettingsFoundDialog(CSerialComm& comm, std::vector<LineSettingResult> results,
                             bool complete, QWidget* parent = nullptr);

    QTreeWidget* Results() const { return tree_; }
    QPushButton* UseButton() const { return use_; }
    // Takes the setting of the chosen row, after asking; true when it was taken.
    bool OnUse();

private:
    // The setting of the row the user stands on (or of its parent row); -1 for none.
    int ChosenResult() const;

    CSerialComm& comm_;
    std::vector<LineSettingResult> results_;
    QTreeWidget* tree_ = nullptr;
    QPushButton* use_ = nullptr;
};

} // namespace pondix
