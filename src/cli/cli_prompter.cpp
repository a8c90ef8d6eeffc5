/*
 * Provides three prompters for a program without windows. StreamPrompter writes each prompt's text
 * to its stream and gives the answer that gives up, without waiting. CliQuestionPrompter and
 * FileMessagePrompter wrap another prompter and pass on whatever they do not handle themselves.
 * CliQuestionPrompter answers yes/no and retry questions from --yes or from a terminal.
 * FileMessagePrompter puts a file's path in front of error texts that lack it, and ConsoleText
 * strips CR and trailing line ends from the text written.
 */
#include "cli/cli_prompter.h"

#include <cctype>

namespace pondix {

namespace {

// A wait cursor that shows nothing, so its scope has nothing to undo.
class NoWaitCursor : public WaitCursorScope {};

class NoProgress : public ProgressDisplay {
public:
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetStatus(const std::string&) override {}
};

// Ok for a plain message and No for a yes/no question; Cancel for every question that offers it.
// An unattended run is thus never answered Yes or Retry.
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

std::string ConsoleText(const std::string& text) {
    // A text may carry the system's CR LF line ends; a console wants plain line ends.
    std::string console;
    for (const char c : text) {
        if (c != '\r')
            console += c;
    }
    // Trailing line ends are dropped so that the single '\n' the callers add is what ends the
    // text.
    while (!console.empty() && console.back() == '\n')
        console.pop_back();
    return console;
}

PromptAnswer StreamPrompter::Ask(const Prompt& prompt) {
    messages_ << ConsoleText(prompt.text) << '\n';
    messages_.flush();
    return GivingUp(prompt.buttons);
}

PromptAnswer CliQuestionPrompter::Ask(const Prompt& prompt) {
    const bool yesNo =
        prompt.buttons == PromptButtons::YesNo || prompt.buttons == PromptButtons::YesNoCancel;
    // A plain message, and a retry question when there is no terminal, go to the wrapped prompter
    // unchanged. A yes/no question with no terminal stays here so that its refusal can be
    // remembered.
    if (prompt.buttons == PromptButtons::Ok || (!yesNo && terminal_ == nullptr))
        return messages_.Ask(prompt);
    err_ << ConsoleText(prompt.text) << '\n';
    if (yesNo && yes_) {
        err_ << "Yes (--yes)" << std::endl;
        return PromptAnswer::Yes;
    }
    // Reached only by a yes/no question when neither --yes nor a terminal is given: it is answered
    // No and marked, so Refused() reports it.
    if (terminal_ == nullptr) {
        refused_ = true;
        err_.flush();
        return PromptAnswer::No;
    }
    err_ << (yesNo ? "[y/N] " : "Retry? [r/C] ") << std::flush;
    std::string answer;
    // End of input counts as an empty answer, which gives No or Cancel.
    if (!std::getline(*terminal_, answer))
        answer.clear();
    const char first = answer.empty()
                           ? '\0'
                           : static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0])));
    // Only an answer starting with y or Y is Yes, and anything else, Enter included, is No; in the
    // same way, r gives Retry and everything else Cancel.
    if (yesNo)
        return first == 'y' ? PromptAnswer::Yes : PromptAnswer::No;
    return first == 'r' ? PromptAnswer::Retry : PromptAnswer::Cancel;
}

PromptAnswer FileMessagePrompter::Ask(const Prompt& prompt) {
    // Only error prompts whose text does not already contain the path get the path put in front.
    if (prompt.icon != PromptIcon::Error || prompt.text.find(path_) != std::string::npos)
        return messages_.Ask(prompt);
    Prompt named = prompt;
    named.text = path_ + ": " + prompt.text;
    return messages_.Ask(named);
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
