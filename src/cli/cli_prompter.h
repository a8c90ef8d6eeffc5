#pragma once
// The prompter of a program without windows: every message goes to a text stream (standard error)
// and no question is ever put to anyone. A question gets the answer that gives up, so that a
// script is never left waiting.
#include "platform/prompter.h"

#include <ostream>

namespace pondix {

class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::ostream& messages) : messages_(messages) {}

    // Writes the text, one line of it per line; Ok for a message, Cancel or No for a question.
    PromptAnswer Ask(const Prompt& prompt) override;
    std::unique_ptr<WaitCursorScope> WaitCursor() override;
    // There is nobody to choose: always cancelled.
    bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) override;
    // Progress is not shown.
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                   const std::string& caption) override;

private:
    std::ostream& messages_;
};

} // namespace pondix
