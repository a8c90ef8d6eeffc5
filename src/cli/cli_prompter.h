#pragma once
// The prompter of a program without windows: every message goes to a text stream (standard error)
// and no question is ever put to anyone. A question gets the answer that gives up, so that a
// script is never left waiting.
#include "platform/prompter.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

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

// The questions of a command that asks before it acts (an upgrade, a default set-up): --yes
// answers Yes, a terminal is asked, and without either the question is refused (answered No and
// remembered). Every other message goes to the program's prompter.
class CliQuestionPrompter : public Prompter {
public:
    CliQuestionPrompter(Prompter& messages, std::istream* terminal, std::ostream& err, bool yes)
        : messages_(messages), terminal_(terminal), err_(err), yes_(yes) {}

    PromptAnswer Ask(const Prompt& prompt) override;
    std::unique_ptr<WaitCursorScope> WaitCursor() override { return messages_.WaitCursor(); }
    bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) override {
        return messages_.ChooseFile(owner, choice, path);
    }
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                   const std::string& caption) override {
        return messages_.StartProgress(owner, caption);
    }

    // A question went unanswered for want of a terminal.
    bool Refused() const { return refused_; }

private:
    Prompter& messages_;
    std::istream* terminal_;
    std::ostream& err_;
    bool yes_;
    bool refused_ = false;
};

// The messages of a command about one file: an error that does not name the file (the operating
// system's "No such file or directory") gets the file's path in front, so that the user can tell
// which file it is about. Everything else goes to the program's prompter as it is.
class FileMessagePrompter : public Prompter {
public:
    FileMessagePrompter(Prompter& messages, std::string path)
        : messages_(messages), path_(std::move(path)) {}

    PromptAnswer Ask(const Prompt& prompt) override;
    std::unique_ptr<WaitCursorScope> WaitCursor() override { return messages_.WaitCursor(); }
    bool ChooseFile(OwnerHandle owner, const FileChoice& choice, std::string& path) override {
        return messages_.ChooseFile(owner, choice, path);
    }
    std::unique_ptr<ProgressDisplay> StartProgress(OwnerHandle owner,
                                                   const std::string& caption) override {
        return messages_.StartProgress(owner, caption);
    }

private:
    Prompter& messages_;
    std::string path_;
};

// A text of the system for a console: no CR, no line ends at its end.
std::string ConsoleText(const std::string& text);

} // namespace pondix
