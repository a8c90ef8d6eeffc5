#include "cli/cli_prompter.h"

namespace pondix {

namespace {

class NoWaitCursor : public WaitCursorScope {};

class NoProgress : public ProgressDisplay {
public:
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetStatus(const std::string&) override {}
};

PromptAnswer GivingUp(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        break;
    }
    return PromptAnswer::Cancel;
}

} // namespace

PromptAnswer StreamPrompter::Ask(const Prompt& prompt) {
    // A text may carry the system's CR LF line ends; a console wants plain line ends.
    std::string text;
    for (const char c : prompt.text) {
        if (c != '\r')
            text += c;
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    messages_ << text << '\n';
    messages_.flush();
    return GivingUp(prompt.buttons);
}

std::unique_ptr<WaitCursorScope> StreamPrompter::WaitCursor() {
    return std::make_unique<NoWaitCursor>();
}

bool StreamPrompter::ChooseFile(OwnerHandle, const FileChoice&, std::string&) {
    return false;
}

std::unique_ptr<ProgressDisplay> StreamPrompter::StartProgress(OwnerHandle, const std::string&) {
    return std::make_unique<NoProgress>();
}

} // namespace pondix
