#pragma once
// Message boxes, questions, the wait cursor, file choice and progress for the program. This is the
// only code that raises a QMessageBox.
#include "platform/prompter.h"

#include <QStringList>

#include <functional>

namespace pondix {

// Opens the program's progress display. The progress dialog lives in the user interface layer,
// above this one, so the program hands its opener in.
using ProgressFactory =
    std::function<std::unique_ptr<ProgressDisplay>(OwnerHandle owner, const std::string& caption)>;

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(ProgressFactory openProgress);

    // Captions: AppTitle is "Pondix" (string 129). PlatformDefault is the application's display
    // name: Qt has no caption of its own for a box, and a box titled with the program's name tells
    // the user which program asks, where a fixed word such as "Error" would also head questions.
    // Empty is an empty title.
    PromptAnswer Ask(const Prompt& prompt) override;
    std::unique_ptr<WaitCursorScope> WaitCursor() override;
    bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) override;
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                   const std::string& caption) override;

private:
    ProgressFactory openProgress_;
};

// "Text (*.orv)|*.orv|All (*.*)|*.*" -> {"Text (*.orv)", "All (*)"}: each pair of description
// and patterns (';' between patterns) becomes one Qt name filter whose brackets hold the
// patterns; "*.*" means every file, as it does on Windows.
QStringList ToQtNameFilters(const std::string& filter);

// A text whose lines hold tabs, as rich text: each run of such lines is a table with a column
// between tabs, numbers right-aligned in theirs; other lines stay lines of text. The prompter
// shows a text with tabs so, as tabs in a proportional font line nothing up.
QString TabbedTextHtml(const std::string& text);

} // namespace pondix
